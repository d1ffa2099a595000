/*
 * Builds the pages of the report wizard and strings them together for one showing. PreparePages
 * drops the old pages, makes one per item of the wizard's data and marks the first and the last. A
 * page finds its item by its parameter kind: FillPage copies the item into the controls, and
 * SavePage copies the controls back into the data object it is given. A page whose item is missing
 * stores nothing. The sheet owns the pages through m_own while the base sheet keeps plain pointers
 * to them, so a page has to leave the base before it is destroyed.
 */
#include "dialogs/reports/GTReportSheet.h"

#include "appdata/GTReportWizardData.h"
#include "appdata/GTTexts.h"
#include "dialogs/common/GTPropertyPage.h"
#include "dialogs/reports/GTReportPictures.h"
#include "reports/GTRParam.h"
#include "reports/GTRTexts.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <cmath>

namespace {

// A page with its picture on the left; the controls go on the right.
class CGTReportPage : public CGTPropertyPage {
public:
    // The kind serves twice: as the key of the page's data item and as the number of its sidebar
    // picture.
    CGTReportPage(QString caption, int kind) : CGTPropertyPage(std::move(caption)), m_kind(kind) {}

protected:
    template <class T>
    T* Item() const
    {
        // Null when the sheet has no data, when the data is of another class or when the item is
        // not found, so callers test the result before using it.
        auto* data = dynamic_cast<CGTReportWizardDlgData*>(GetSheetDlgData());
        return data ? data->Item<T>(m_kind) : nullptr;
    }
    // The same lookup in a data object handed in. SavePage uses this one, because it must write to
    // its argument and not to whatever the sheet holds.
    template <class T>
    static T* Item(CNBDlgData* data, int kind)
    {
        auto* wizard = dynamic_cast<CGTReportWizardDlgData*>(data);
        return wizard ? wizard->Item<T>(kind) : nullptr;
    }

    // Fixes the frame common to the wizard's pages and leaves the right-hand column to
    // BuildControls. FillPage and SavePage use the controls made there, so they depend on this
    // having run.
    void OnInitDialog(QWidget& window) override
    {
        auto* row = new QHBoxLayout(&window);
        auto* picture = new QLabel(&window);
        picture->setPixmap(DrawWizardPicture(m_kind));
        picture->setAlignment(Qt::AlignTop);
        row->addWidget(picture);
        auto* controls = new QVBoxLayout;
        // The stretch gives spare width to the controls; the picture keeps its own.
        row->addLayout(controls, 1);
        BuildControls(window, *controls);
    }
    virtual void BuildControls(QWidget& window, QVBoxLayout& controls) = 0;

    int m_kind;
};

// A list of checkable entries of which one at least stays checked.
class CGTCheckList : public QListWidget {
public:
    explicit CGTCheckList(QWidget* parent) : QListWidget(parent)
    {
        // The signal comes after the check state has changed, so KeepOneChecked can only put a
        // check back, not prevent its removal.
        connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { KeepOneChecked(item); });
    }
    void Add(const QString& text, bool checked, int id)
    {
        // Without the blocker the first row added unchecked would be checked again at once, being
        // the only row. The rule therefore guards later changes, not the filling: a list may start
        // with no row checked.
        QSignalBlocker quiet(this);
        auto* item = new QListWidgetItem(text, this);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        // The id travels with the row, so saving does not depend on the row's position.
        item->setData(Qt::UserRole, id);
    }
    bool IsChecked(int row) const { return item(row)->checkState() == Qt::Checked; }
    int IdAt(int row) const { return item(row)->data(Qt::UserRole).toInt(); }
    void CheckAll()
    {
        for (int row = 0; row < count(); ++row)
            item(row)->setCheckState(Qt::Checked);
    }

private:
    // With A and B checked, unchecking A finds B and stops; unchecking B then finds nothing, and B
    // is checked again.
    void KeepOneChecked(QListWidgetItem* changed)
    {
        if (changed->checkState() == Qt::Checked)
            return;
        for (int row = 0; row < count(); ++row)
            if (IsChecked(row))
                return;
        // This raises itemChanged once more; the nested call returns at its first test, since the
        // item is now checked.
        changed->setCheckState(Qt::Checked);
    }
};

// The list under its heading.
CGTCheckList* AddCheckList(QWidget& window, QVBoxLayout& controls, const QString& heading)
{
    auto* label = new QLabel(heading, &window);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    controls.addWidget(label);
    auto* list = new CGTCheckList(&window);
    // The list takes the spare height, so whatever is added below it stays at the bottom of the
    // page.
    controls.addWidget(list, 1);
    return list;
}

// Column choice and sorting. Both controls carry the index of the entry in GetEntries, because the
// combo box leaves out columns that cannot be sorted. If only the third of three columns is
// sortable, it is combo row 1 but keeps index 2.
class CGTReportColumnPage final : public CGTReportPage {
public:
    CGTReportColumnPage() : CGTReportPage(QStringLiteral("Column list"), qn::kGTRParamColumns) {}

    void BuildControls(QWidget& window, QVBoxLayout& controls) override
    {
        m_list = AddCheckList(window, controls, QString::fromStdU16String(GTText::CaptionForColumnName.Text()));
        controls.addWidget(new QLabel(QStringLiteral("Sorting by column:"), &window));
        auto* row = new QHBoxLayout;
        m_sort = new QComboBox(&window);
        m_descending = new QCheckBox(QStringLiteral("By descent"), &window);
        row->addWidget(m_sort, 1);
        row->addWidget(m_descending);
        controls.addLayout(row);
    }
    void FillPage() override
    {
        // Both controls are emptied before the item is looked up, so a second fill adds no
        // duplicates and a missing item leaves no old rows behind.
        m_list->clear();
        m_sort->clear();
        // The dashes stand for no sorting and carry -1. They stay selected when the item's sort
        // column matches none of the sortable entries.
        m_sort->addItem(QStringLiteral("-----"), -1);
        m_sort->setCurrentIndex(0);
        auto* columns = Item<CGTReportParamDOColumns>();
        if (!columns)
            return;
        for (int i = 0; i < int(columns->GetEntries().size()); ++i) {
            const CGTReportParamDOColumns::Entry& entry = columns->GetEntries()[std::size_t(i)];
            const QString name = QString::fromStdU16String(entry.name);
            m_list->Add(name, entry.shown, i);
            if (entry.sortable) {
                m_sort->addItem(name, i);
                // The entry was appended just now, so it is the last one in the combo box.
                if (i == columns->GetSortColumn())
                    m_sort->setCurrentIndex(m_sort->count() - 1);
            }
        }
        m_descending->setChecked(columns->IsDescending());
    }
    bool SavePage(CNBDlgData* data) override
    {
        // A missing item is no failure: there is nothing to store, and the page still lets the
        // save go on.
        if (auto* columns = Item<CGTReportParamDOColumns>(data, m_kind)) {
            for (int row = 0; row < m_list->count(); ++row)
                columns->SetColumnShown(m_list->IdAt(row), m_list->IsChecked(row));
            // An empty combo box has the current index -1 and no data to read; that case is stored
            // as no sorting too.
            columns->SetSortColumn(m_sort->currentIndex() >= 0 ? m_sort->currentData().toInt() : -1);
            columns->SetDescending(m_descending->isChecked());
        }
        return true;
    }

private:
    // The widgets belong to the page's window. A QPointer turns null when its widget is destroyed,
    // so the page never holds a dangling pointer to one.
    QPointer<CGTCheckList> m_list;
    QPointer<QComboBox> m_sort;
    QPointer<QCheckBox> m_descending;
};

// Projects or resources.
class CGTReportSelectionPage : public CGTReportPage {
public:
    CGTReportSelectionPage(QString caption, int kind, QString heading)
        : CGTReportPage(std::move(caption), kind), m_heading(std::move(heading))
    {
    }

    void BuildControls(QWidget& window, QVBoxLayout& controls) override
    {
        m_list = AddCheckList(window, controls, m_heading);
        auto* row = new QHBoxLayout;
        // The options go in before the stretch and the button after it, which puts them at
        // opposite ends of the row.
        BuildOptions(window, *row);
        row->addStretch(1);
        auto* all = new QPushButton(QStringLiteral("Select All"), &window);
        // In a Qt dialog an auto-default button can be pressed by Enter; here that would check
        // every row by accident.
        all->setAutoDefault(false);
        // The list is also the context object of the connection, so the slot goes away with the
        // list.
        QObject::connect(all, &QPushButton::clicked, m_list, [list = m_list] { list->CheckAll(); });
        row->addWidget(all);
        controls.addLayout(row);
    }
    void FillPage() override
    {
        m_list->clear();
        auto* selection = Item<CGTReportParamDOObjSelectItem>();
        if (!selection)
            return;
        // A row is checked by the entry's id, so the choice survives a change in the order of the
        // entries.
        for (const auto& entry : selection->GetEntries())
            m_list->Add(QString::fromStdU16String(entry.name), selection->IsChosen(entry.id), entry.id);
    }
    bool SavePage(CNBDlgData* data) override
    {
        auto* selection = Item<CGTReportParamDOObjSelectItem>(data, m_kind);
        if (!selection)
            return true;
        // The choice is rebuilt from nothing, which is how unchecked entries drop out. The item is
        // marked modified at each save, even when the same entries are chosen again.
        selection->MarkModified();
        selection->ClearChosen();
        for (int row = 0; row < m_list->count(); ++row)
            if (m_list->IsChecked(row))
                selection->AddChosen(m_list->IdAt(row));
        return true;
    }

protected:
    // Hook for controls to the left of Select All. It runs while the base class builds its
    // controls, before anything is filled.
    virtual void BuildOptions(QWidget&, QHBoxLayout&) {}

private:
    QString m_heading;
    QPointer<CGTCheckList> m_list;
};

// Adds the division of the report to the project list. The check box shows the opposite of the
// stored flag: checked means not combined.
class CGTReportProjectsPage final : public CGTReportSelectionPage {
public:
    CGTReportProjectsPage()
        : CGTReportSelectionPage(QStringLiteral("Select Project(s)"), qn::kGTRParamProjects,
                                 QString::fromStdU16String(GTText::ProjectGridColumnName.Text()))
    {
    }
    void BuildOptions(QWidget& window, QHBoxLayout& row) override
    {
        m_divide = new QCheckBox(QStringLiteral("Divide report by projects"), &window);
        row.addWidget(m_divide);
    }
    void FillPage() override
    {
        // The base part fills the list and looks up the same item under its other type; the check
        // box is set here even when the base finds nothing.
        CGTReportSelectionPage::FillPage();
        auto* projects = Item<CGTReportParamDOProjects>();
        const bool allowed = projects && projects->IsDivisionAllowed();
        m_divide->setEnabled(allowed);
        // Testing allowed first also keeps a null item from being used. Where division is not
        // allowed the box is unchecked as well as disabled.
        m_divide->setChecked(allowed && !projects->IsCombined());
    }
    bool SavePage(CNBDlgData* data) override
    {
        CGTReportSelectionPage::SavePage(data);
        auto* projects = Item<CGTReportParamDOProjects>(data, m_kind);
        // Without the test for division, the unchecked disabled box would overwrite the stored
        // flag with combined.
        if (projects && projects->IsDivisionAllowed())
            projects->SetCombined(!m_divide->isChecked());
        return true;
    }

private:
    QPointer<QCheckBox> m_divide;
};

class CGTReportResourcesPage final : public CGTReportSelectionPage {
public:
    CGTReportResourcesPage()
        : CGTReportSelectionPage(QStringLiteral("Select Resource(s)"), qn::kGTRParamResources,
                                 QString::fromStdU16String(GTText::CaptionForResourceName.Text()))
    {
    }
};

// Start and finish of the period. The data holds them as day numbers with the time of day in the
// fraction, while the pickers know whole days only.
class CGTReportDatePeriodPage final : public CGTReportPage {
public:
    CGTReportDatePeriodPage() : CGTReportPage(QStringLiteral("Period of date"), qn::kGTRParamDatePeriod) {}

    void BuildControls(QWidget& window, QVBoxLayout& controls) override
    {
        controls.addWidget(new QLabel(QStringLiteral("Enter initial and final dates for generating a report"), &window));
        m_begin = new QDateEdit(&window);
        m_end = new QDateEdit(&window);
        m_begin->setCalendarPopup(true);
        m_end->setCalendarPopup(true);
        controls.addWidget(new QLabel(QStringLiteral("Begin Date:"), &window));
        controls.addWidget(m_begin);
        controls.addWidget(new QLabel(QStringLiteral("End Date:"), &window));
        controls.addWidget(m_end);
        controls.addStretch(1);
    }
    void FillPage() override
    {
        if (auto* period = Item<CGTReportParamDODatePeriod>()) {
            m_begin->setDate(DateOf(period->GetStart()));
            m_end->setDate(DateOf(period->GetFinish()));
        }
    }
    bool SavePage(CNBDlgData* data) override
    {
        // No order between the two dates is enforced.
        if (auto* period = Item<CGTReportParamDODatePeriod>(data, m_kind)) {
            // The old value goes in with the picked date, so that Picked can tell an untouched
            // date from a new one.
            period->SetStart(Picked(period->GetStart(), m_begin->date()));
            period->SetFinish(Picked(period->GetFinish(), m_end->date()));
        }
        return true;
    }

private:
    // Whole days, as the pickers show them.
    static QDate DateOf(double dayNumber) { return kDayZero.addDays(qint64(std::floor(dayNumber))); }
    // A date left as it was keeps its time of day, so a period is not cut short by a visit.
    static double Picked(double old, const QDate& date) { return DateOf(old) == date ? old : double(kDayZero.daysTo(date)); }
    // Day number 0. So 2.75 is 1 January 1900 at 18:00 and the picker shows 1 January; left alone
    // it is saved as 2.75, while picking 2 January saves 3.0.
    static inline const QDate kDayZero{1899, 12, 30};

    QPointer<QDateEdit> m_begin;
    QPointer<QDateEdit> m_end;
};

// The time interval and the task level: one radio button per value, 0 for the first.
class CGTReportChoicePage final : public CGTReportPage {
public:
    // The order of the choices is the stored value, so moving a text changes what existing values
    // mean. In the time intervals, for example, Weeks is 1.
    CGTReportChoicePage(QString caption, int kind, QString prompt, QStringList choices)
        : CGTReportPage(std::move(caption), kind), m_prompt(std::move(prompt)), m_choices(std::move(choices))
    {
    }

    void BuildControls(QWidget& window, QVBoxLayout& controls) override
    {
        controls.addWidget(new QLabel(m_prompt, &window));
        m_group = new QButtonGroup(&window);
        for (int i = 0; i < m_choices.size(); ++i) {
            auto* button = new QRadioButton(m_choices[i], &window);
            m_group->addButton(button, i);
            controls.addWidget(button);
        }
        controls.addStretch(1);
    }
    void FillPage() override
    {
        // A value with no button of that id checks nothing.
        if (auto* value = Item<CGTReportParamDOIntValue>())
            if (QAbstractButton* button = m_group->button(value->GetValue()))
                button->setChecked(true);
    }
    bool SavePage(CNBDlgData* data) override
    {
        auto* value = Item<CGTReportParamDOIntValue>(data, m_kind);
        // Of the two kinds this page serves, the time interval accepts a missing item, while the
        // task level reports that the save failed.
        if (!value)
            return m_kind != qn::kGTRParamLevelTasks;
        // The group answers -1 when no button is checked; the stored value is then kept.
        if (m_group->checkedId() >= 0)
            value->SetValue(m_group->checkedId());
        return true;
    }

private:
    QString m_prompt;
    QStringList m_choices;
    QPointer<QButtonGroup> m_group;
};

} // namespace

CGTReportSheet::CGTReportSheet()
{
    SetWizardMode(true);
}

CGTReportSheet::~CGTReportSheet()
{
    // This has to happen here: m_own is destroyed before the base class, which would be left with
    // pointers to dead pages.
    DropPages();
}

void CGTReportSheet::DropPages()
{
    // First the base forgets the pages, then they are destroyed. The other way round it would be
    // asked to remove dangling pointers.
    for (const auto& page : m_own)
        RemovePage(page.get());
    m_own.clear();
}

CGTPropertyPage* CGTReportSheet::MakePage(int kind)
{
    std::unique_ptr<CGTPropertyPage> page;
    switch (kind) {
    case qn::kGTRParamColumns: page = std::make_unique<CGTReportColumnPage>(); break;
    case qn::kGTRParamProjects: page = std::make_unique<CGTReportProjectsPage>(); break;
    case qn::kGTRParamResources: page = std::make_unique<CGTReportResourcesPage>(); break;
    case qn::kGTRParamDatePeriod: page = std::make_unique<CGTReportDatePeriodPage>(); break;
    case qn::kGTRParamTimeInterval:
        page = std::make_unique<CGTReportChoicePage>(
            QStringLiteral("Time interval"), kind, QStringLiteral("Enter time interval by:"),
            QStringList{"Days", "Weeks", "Months", "Quarters", "Half years", "Years"});
        break;
    case qn::kGTRParamLevelTasks:
        page = std::make_unique<CGTReportChoicePage>(
            QStringLiteral("Level tasks"), kind, QStringLiteral("Enter level of tasks:"),
            QStringList{"Only projects", "Level 1", "Level 2", "Level 3", "All"});
        break;
    // Returns before the push below, so m_own never receives a null page.
    default: return nullptr;
    }
    // Growing the vector moves the owning pointers, not the pages, so page pointers returned
    // earlier stay valid until DropPages.
    m_own.push_back(std::move(page));
    return m_own.back().get();
}

void CGTReportSheet::PreparePages()
{
    // The pages of the last showing go; the report may have changed.
    DropPages();
    // Without a controller or with data of another class the sheet stays without pages.
    auto* data = GetController() ? dynamic_cast<CGTReportWizardDlgData*>(GetController()->GetDlgData()) : nullptr;
    if (!data)
        return;
    for (const auto& [kind, item] : data->GetItems()) {
        // The item's own kind chooses the page, not the key it is stored under. A kind without a
        // page is passed over.
        if (CGTPropertyPage* page = MakePage(item->GetKind()))
            AddPage(page);
    }
    // An empty sheet has no page to mark. With a single page both calls go to that page, the last
    // mark second.
    if (GetPageCount() > 0) {
        GetPage(0)->SetWizardPosition(GTWizardFirst);
        GetPage(GetPageCount() - 1)->SetWizardPosition(GTWizardLast);
    }
}
