/*
 * Builds the Task Information sheet and moves values between the controls of its General and Notes
 * pages and the task data of the sheet's controller. FillPage loads the controls and SavePage
 * writes them back. A value stored in the data can reach the model at once, so the General page
 * reads all its controls before it stores the first value, and stores in a fixed order. The sheet
 * holds its four pages as members and registers them with the base class, which must let go of
 * them before they are destroyed.
 */
#include "dialogs/task/GTDlgTaskInfo.h"

#include "dialogs/task/GTTaskInfoDlgController.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// A group label followed by an etched line across the rest of the row.
void AddGroup(QGridLayout& grid, QWidget& parent, int row, const QString& caption)
{
    auto* box = new QHBoxLayout;
    box->addWidget(new QLabel(caption, &parent));
    auto* line = new QFrame(&parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    box->addWidget(line, 1);
    grid.addLayout(box, row, 0, 1, 4);
}

// No spacing, so the spin control sits against its edit. The box has no parent until the caller
// adds it to the grid.
QHBoxLayout* WithSpin(QWidget* edit, QWidget* spin)
{
    auto* box = new QHBoxLayout;
    box->setSpacing(0);
    box->addWidget(edit, 1);
    box->addWidget(spin);
    return box;
}

// The notes edit puts the caret after the text when it gains the focus.
class CGTNoteEdit final : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        // The base class handles the focus first, so the caret move below comes last.
        QTextEdit::focusInEvent(event);
        moveCursor(QTextCursor::End);
    }
};

} // namespace

// --- page base ---

CGTTaskInfoDlgController* CGTTaskInfoPageBase::Controller() const
{
    // Null without a controller or with one of another class; Formats passes that null on and its
    // callers hand it to the fields.
    return dynamic_cast<CGTTaskInfoDlgController*>(GetSheetController());
}

CGTTaskInfoDlgData* CGTTaskInfoPageBase::Data() const
{
    return dynamic_cast<CGTTaskInfoDlgData*>(GetSheetDlgData());
}

INBFormatManager* CGTTaskInfoPageBase::Formats() const
{
    CGTTaskInfoDlgController* controller = Controller();
    return controller ? controller->GetFormatManager() : nullptr;
}

// --- General ---

CGTTaskGeneralPage::CGTTaskGeneralPage() : CGTTaskInfoPageBase(QStringLiteral("General")) {}
CGTTaskGeneralPage::~CGTTaskGeneralPage() = default;

void CGTTaskGeneralPage::OnInitDialog(QWidget& window)
{
    // Make comes first: the layout and the connections below use the controls it creates.
    m_fields.Make(window, {1007, 1008, 1091, 1090, 1092, 1010, 1020, 1093, 1016, 1012, 1013, 1014, 1015});
    CGTTaskGeneralFields& f = m_fields;
    auto* grid = new QGridLayout(&window);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Name:"), &window), 0, 0);
    grid->addWidget(f.m_name, 0, 1, 1, 3);
    AddGroup(*grid, window, 1, QStringLiteral("Info"));
    grid->addWidget(new QLabel(QStringLiteral("Duration:"), &window), 2, 0);
    grid->addLayout(WithSpin(f.m_duration->GetWidget(), f.m_durationSpin), 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Percent Complete:"), &window), 2, 2);
    grid->addLayout(WithSpin(f.m_complete->GetWidget(), f.m_completeSpin), 2, 3);
    // The alignment keeps the box at its natural width, so a click in the empty part of the cell
    // does not toggle it. The absolute flag holds it on the left in right-to-left layouts too.
    grid->addWidget(f.m_milestone, 3, 0, 1, 2, Qt::AlignLeft | Qt::AlignAbsolute);
    AddGroup(*grid, window, 4, QStringLiteral("Costs"));
    grid->addWidget(new QLabel(QStringLiteral("Baseline:"), &window), 5, 0);
    grid->addLayout(WithSpin(f.m_baseCost->GetWidget(), f.m_baseCostSpin), 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("Total:"), &window), 5, 2);
    grid->addWidget(f.m_total, 5, 3);
    AddGroup(*grid, window, 6, QStringLiteral("Dates"));
    grid->addWidget(new QLabel(QStringLiteral("Start:"), &window), 7, 0);
    grid->addWidget(f.m_start->GetWidget(), 7, 1);
    grid->addWidget(new QLabel(QStringLiteral("Finish:"), &window), 7, 2);
    grid->addWidget(f.m_finish->GetWidget(), 7, 3);
    grid->addWidget(f.m_deadlineBox, 8, 0, Qt::AlignLeft | Qt::AlignAbsolute);
    grid->addWidget(f.m_deadline->GetWidget(), 8, 1);
    grid->setRowStretch(9, 1);

    f.SetFormatManager(Formats());

    // The clicked signal comes from the user and not from setChecked, so filling the page does not
    // run this. A milestone has no duration or progress to enter.
    QObject::connect(f.m_milestone, &QCheckBox::clicked, &window, [this](bool checked) {
        m_fields.m_duration->Enable(!checked);
        m_fields.m_complete->Enable(!checked);
        SetModified();
    });
    QObject::connect(f.m_deadlineBox, &QCheckBox::clicked, &window, [this](bool checked) {
        m_fields.m_deadline->GetWidget()->setEnabled(checked);
        SetModified();
    });
    // Unlike clicked and textEdited, dateChanged also fires when the program sets a date; FillPage
    // therefore clears the modified mark at its end.
    for (CNBDateTimeCtrl* date : {f.m_start.get(), f.m_finish.get(), f.m_deadline.get()})
        QObject::connect(date->GetWidget(), &QDateEdit::dateChanged, &window, [this] { SetModified(); });
    for (QLineEdit* edit : {f.m_name.data(), static_cast<QLineEdit*>(f.m_duration->GetWidget()),
                            static_cast<QLineEdit*>(f.m_complete->GetWidget()),
                            static_cast<QLineEdit*>(f.m_baseCost->GetWidget()), f.m_total.data()})
        QObject::connect(edit, &QLineEdit::textEdited, &window, [this] { SetModified(); });
}

void CGTTaskGeneralPage::FillPage()
{
    CGTTaskInfoDlgData* data = Data();
    if (!GetWindow() || !data)
        return;
    CGTTaskGeneralFields& f = m_fields;
    f.SetFormatManager(Formats());
    const bool deadline = data->hasDeadline.Get();
    // Without a deadline the picker shows the finish, as the pane's does: left at its empty
    // date, a tick then OK stored that date.
    f.Fill(*data, Formats());
    f.m_deadline->GetWidget()->setEnabled(deadline);

    const eStateTask kind = data->kind.Get();
    // For tasks of different kinds the data holds the first task's kind. A phase at the front must
    // not lock the controls for the others, so the phase rules apply only when the kinds agree.
    const bool phase = kind == StateTaskPhase && data->GetState(5) != ValueStateSelectionDiffers;
    f.m_milestone->setEnabled(!phase);
    f.m_start->GetWidget()->setEnabled(!phase);
    f.m_finish->GetWidget()->setEnabled(!phase);
    f.m_duration->Enable(!phase && kind != StateTaskMilestone);
    f.m_complete->Enable(!phase && kind != StateTaskMilestone);
    f.m_baseCost->Enable(!phase);
    if (!phase)
        f.m_deadlineBox->setEnabled(true);
    // Has to stay last: setting the dates above has already marked the page as modified.
    SetModified(false);
}

bool CGTTaskGeneralPage::SavePage(CNBDlgData* base)
{
    auto* data = dynamic_cast<CGTTaskInfoDlgData*>(base);
    // A page whose window was never made has no controls to read and reports failure; data of
    // another class is passed over as nothing to store.
    if (!GetWindow())
        return false;
    if (!data)
        return true;
    CGTTaskGeneralFields& f = m_fields;
    // Everything is read before anything is stored: a store reaches the model at once.
    const std::u16string name = f.m_name->text().toStdU16String();
    const eStateTask kind = f.ReadKind(*data);
    const bool hasDeadline = f.m_deadlineBox->isChecked();
    const double start = f.m_start->GetDate();
    const double finish = f.m_finish->GetDate();
    const double deadline = f.m_deadline->GetDate();
    const auto [duration, unit] = f.ReadDuration(*data);
    const double complete = f.ReadComplete(*data);
    const double baseCost = f.ReadBaseCost(*data);
    // The order is behaviour: the model keeps which of start, finish and duration came last.
    data->name.Set(name);
    data->kind.Set(kind);
    // Goes before the deadline itself. When the flag is switched on, the controller gives the
    // tasks a deadline derived from their finish, and a date stored afterwards replaces it.
    data->hasDeadline.Set(hasDeadline);
    data->start.Set(start);
    data->finish.Set(finish);
    // Without a deadline the picker shows a substitute date, which must not be stored.
    if (hasDeadline)
        data->deadline.Set(deadline);
    // The controller writes duration and unit as a pair whenever one of them changes. Going from 2
    // days to 3 weeks, it writes 3 days first and 3 weeks after the next line.
    data->duration.Set(duration);
    data->durationUnit.Set(unit);
    data->complete.Set(complete);
    data->baseCost.Set(baseCost);
    return true;
}

// --- Notes ---

CGTTaskNotePage::CGTTaskNotePage() : CGTTaskInfoPageBase(QStringLiteral("Notes")) {}
CGTTaskNotePage::~CGTTaskNotePage() = default;

void CGTTaskNotePage::OnInitDialog(QWidget& window)
{
    auto* layout = new QVBoxLayout(&window);
    m_note = new CGTNoteEdit(&window);
    m_note->setObjectName(QStringLiteral("c1002"));
    // The note is loaded and saved as plain text, so pasted formatting would be lost on saving
    // anyway.
    m_note->setAcceptRichText(false);
    m_note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(m_note);
    // textChanged also fires for setPlainText. m_filling tells the loading of a note from typing,
    // so opening the page does not count as an edit.
    QObject::connect(m_note, &QTextEdit::textChanged, &window, [this] {
        if (!m_filling)
            SetModified();
    });
}

void CGTTaskNotePage::FillPage()
{
    CGTTaskInfoDlgData* data = Data();
    if (!GetWindow() || !data)
        return;
    m_filling = true;
    m_note->setPlainText(QString::fromStdU16String(data->note.Get()));
    m_filling = false;
}

bool CGTTaskNotePage::SavePage(CNBDlgData* base)
{
    if (!GetWindow())
        return false;
    if (auto* data = dynamic_cast<CGTTaskInfoDlgData*>(base))
        data->note.Set(m_note->toPlainText().toStdU16String());
    return true;
}

// --- sheet ---

CGTDlgTaskInfo::CGTDlgTaskInfo() : CGTPropertySheet(QStringLiteral("Task Information"), 0)
{
    // The order of these calls fixes the tab indexes that the controller's start page refers to.
    AddPage(&m_general);
    AddPage(&m_resources);
    AddPage(&m_links);
    AddPage(&m_notes);
}

CGTDlgTaskInfo::~CGTDlgTaskInfo()
{
    // The page members are destroyed before the base class, so they are taken out here, last page
    // first.
    RemovePage(&m_notes);
    RemovePage(&m_links);
    RemovePage(&m_resources);
    RemovePage(&m_general);
}

void CGTDlgTaskInfo::PreparePages()
{
    // With a controller of another class the active page stays as it was.
    if (auto* controller = dynamic_cast<CGTTaskInfoDlgController*>(GetController()))
        SetActivePage(controller->GetStartPage());
}
