/*
 * Shows the selected tasks' general fields in a docked pane and writes them back through the task
 * information data. The constructor has m_fields make the controls and hooks them up; FillControls
 * copies the data in, SaveData copies it out, and Layout places everything by row. Two flags tie
 * these together: m_edited records user input since the last fill or save, and m_saving turns away
 * a save that starts inside another. A fill sets the enabling by task kind, so it has to follow
 * EnableControls(true), which enables the fields regardless of kind.
 */
#include "dialogs/panes/GTDlgTaskGeneralPane.h"

#include "dialogs/task/GTTaskInfoDlgController.h"
#include "format/NBFormatManager.h"

#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QResizeEvent>

namespace {

// Pixel metrics for Layout: a row's top is 8 + row * kRowHeight, so row 2 starts at 60 and row 11
// at 294.
constexpr int kLeft = 8;
constexpr int kFieldLeft = 92;
constexpr int kRowHeight = 26;
constexpr int kFieldHeight = 22;
constexpr int kMargin = 15;    // right margin of the wide fields
// kSpinMargin equals kMargin + kSpinWidth (15 + 18), which makes a spin button end at the same
// right edge as the wide fields. Change the three together.
constexpr int kSpinMargin = 33; // right margin of the spin edits, where their buttons start
constexpr int kSpinWidth = 18;

} // namespace

CGTDlgTaskGeneralPane::CGTDlgTaskGeneralPane(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("taskGeneralPane"));
    // The ids follow the member order of CGTTaskGeneralFields::Ids, not the order on screen: 211
    // is the name, 218 and 219 the duration and its button, 212 the milestone box, 217 the total,
    // 215 the deadline box and 216 its picker. A swapped pair would still compile and only misname
    // the widgets.
    m_fields.Make(*this, {211, 218, 219, 220, 221, 212, 222, 223, 217, 213, 214, 215, 216});
    CGTTaskGeneralFields& f = m_fields;
    const char* const groups[3] = {"Info", "Costs", "Dates"};
    const int separatorIds[3] = {1024, 1026, 1025};
    // Layout finds a heading again by its object name "group0" to "group2" and its line by the
    // same index in m_separators, so names and indices must stay in step.
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QString::fromLatin1(groups[i]), this);
        label->setObjectName(QStringLiteral("group%1").arg(i));
        m_separators[size_t(i)] = new QFrame(this);
        m_separators[size_t(i)]->setObjectName(QStringLiteral("c%1").arg(separatorIds[i]));
        m_separators[size_t(i)]->setFrameShape(QFrame::HLine);
        m_separators[size_t(i)]->setFrameShadow(QFrame::Sunken);
    }
    const char* const labels[] = {"Name:", "Duration:", "Complete:", "Baseline:", "Total:", "Start:", "Finish:"};
    for (const char* text : labels) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        // The object name is the caption without its colon ("Name:" becomes "Name"). Layout looks
        // the labels up by that name, so a changed caption needs the same change there.
        label->setObjectName(QString::fromLatin1(text).chopped(1));
    }
    // Make sets both boxes right to left; here the check mark goes back to the left of its text.
    f.m_milestone->setLayoutDirection(Qt::LeftToRight);
    f.m_deadlineBox->setLayoutDirection(Qt::LeftToRight);

    // clicked comes from the user and not from setChecked, so filling the pane does not trigger a
    // save here.
    QObject::connect(f.m_milestone, &QCheckBox::clicked, this, [this] { SaveData(); });
    QObject::connect(f.m_deadlineBox, &QCheckBox::clicked, this, [this] { SaveData(); });
    for (QWidget* field : {static_cast<QWidget*>(f.m_name.data()), static_cast<QWidget*>(f.m_duration->GetWidget()),
                           static_cast<QWidget*>(f.m_complete->GetWidget()),
                           static_cast<QWidget*>(f.m_baseCost->GetWidget()), static_cast<QWidget*>(f.m_start->GetWidget()),
                           static_cast<QWidget*>(f.m_finish->GetWidget()),
                           static_cast<QWidget*>(f.m_deadline->GetWidget())})
        field->installEventFilter(this);
    // textEdited, unlike textChanged, stays silent when code sets the text, so a fill does not
    // count as typing.
    for (QLineEdit* edit : {f.m_name.data(), static_cast<QLineEdit*>(f.m_duration->GetWidget()),
                            static_cast<QLineEdit*>(f.m_complete->GetWidget()),
                            static_cast<QLineEdit*>(f.m_baseCost->GetWidget())})
        QObject::connect(edit, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    for (CNBDateTimeCtrl* date : {f.m_start.get(), f.m_finish.get(), f.m_deadline.get()})
        QObject::connect(date->GetWidget(), &QDateEdit::userDateChanged, this, [this] { m_edited = true; });
    // Text that a spin button changes through code raises no textEdited. The buttons are therefore
    // watched too, and eventFilter marks the edit on the mouse press.
    for (CNBSpinEdit* spin : {static_cast<CNBSpinEdit*>(f.m_duration.get()), static_cast<CNBSpinEdit*>(f.m_complete.get()),
                              static_cast<CNBSpinEdit*>(f.m_baseCost.get())})
        if (CNBSpinBut* button = spin->GetSpinButton())
            button->installEventFilter(this);
    Layout(width());
}

CGTDlgTaskGeneralPane::~CGTDlgTaskGeneralPane() = default;

CGTTaskInfoDlgController* CGTDlgTaskGeneralPane::Controller() const
{
    return dynamic_cast<CGTTaskInfoDlgController*>(GetController());
}

// Null when no controller is set or it is of another type; SaveData then has nothing to store and
// still reports success.
CGTTaskInfoDlgData* CGTDlgTaskGeneralPane::Data() const
{
    CGTTaskInfoDlgController* controller = Controller();
    return controller ? controller->GetData() : nullptr;
}

// Leaving a watched field saves whether or not m_edited is set. Untouched spin edits do no harm
// then, because their Read methods answer the data's own value. The event is passed on, so the
// field still handles it.
bool CGTDlgTaskGeneralPane::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        SaveData();
    else if (event->type() == QEvent::MouseButtonPress && dynamic_cast<CNBSpinBut*>(watched))
        m_edited = true;
    return QWidget::eventFilter(watched, event);
}

// A key event the focused field does not accept climbs to its parent, which is how Enter gets
// here.
void CGTDlgTaskGeneralPane::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        SaveData();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CGTDlgTaskGeneralPane::SavePendingEdits()
{
    // Without the m_saving test, a selection pushed in the middle of a save would start a second
    // one.
    if (m_edited && !m_saving)
        SaveData();
}

bool CGTDlgTaskGeneralPane::SaveData()
{
    CGTTaskInfoDlgData* data = Data();
    if (!data)
        return true;
    if (m_saving || !data->IsValid())
        return true;
    // Both flags change before the first store, since a store can lead back into FillControls or
    // SavePendingEdits while this method is still running.
    m_saving = true;
    m_edited = false;
    CGTTaskGeneralFields& f = m_fields;
    // Everything is read before anything is stored: each store reaches the model at once, and
    // the chart may fill the pane again in between.
    const std::u16string name = f.m_name->text().toStdU16String();
    // The Read methods compare with the data and with the texts of the last fill, so they too must
    // run before the first Set changes either.
    const eStateTask kind = f.ReadKind(*data);
    const bool hasDeadline = f.m_deadlineBox->isChecked();
    const double start = f.m_start->GetDate();
    const double finish = f.m_finish->GetDate();
    const auto [duration, unit] = f.ReadDuration(*data);
    const double deadline = f.m_deadline->GetDate();
    const double complete = f.ReadComplete(*data);
    const double baseCost = f.ReadBaseCost(*data);
    data->name.Set(name);
    data->kind.Set(kind);
    data->hasDeadline.Set(hasDeadline);
    data->start.Set(start);
    data->finish.Set(finish);
    data->durationUnit.Set(unit);
    // With the box unchecked the picker's day is not written, and the stored deadline is left
    // alone.
    if (hasDeadline)
        data->deadline.Set(deadline);
    data->complete.Set(complete);
    data->baseCost.Set(baseCost);
    data->duration.Set(duration);
    m_saving = false;
    return true;
}

void CGTDlgTaskGeneralPane::FillControls(CNBDlgData* base)
{
    auto* data = dynamic_cast<CGTTaskInfoDlgData*>(base);
    if (!data)
        return;
    CGTTaskGeneralFields& f = m_fields;
    // The kind decides what can be edited. A phase keeps only the name and the deadline controls,
    // a milestone adds its box, the start and the base cost, and a plain task has them all.
    const eStateTask kind = data->kind.Get();
    CGTTaskInfoDlgController* controller = Controller();
    INBFormatManager* formats = controller ? controller->GetFormatManager() : nullptr;
    f.m_name->setText(QString::fromStdU16String(data->name.Get()));
    f.m_milestone->setChecked(kind == StateTaskMilestone);
    f.m_milestone->setEnabled(kind != StateTaskPhase);
    f.m_deadlineBox->setChecked(data->hasDeadline.Get());
    f.m_start->SetDate(data->start.Get());
    f.m_start->GetWidget()->setEnabled(kind != StateTaskPhase);
    f.m_finish->SetDate(data->finish.Get());
    f.m_finish->GetWidget()->setEnabled(kind == StateTaskTask);
    f.m_deadline->SetDate(data->deadline.Get());
    f.m_deadline->GetWidget()->setEnabled(data->hasDeadline.Get());
    if (formats) {
        // The formats go in before Fill, because Fill records the texts the edits then show and
        // the Read methods later compare against them.
        f.SetFormatManager(formats);
        f.Fill(*data, formats);
        f.m_duration->Enable(kind == StateTaskTask);
        f.m_complete->Enable(kind == StateTaskTask);
        f.m_baseCost->Enable(kind != StateTaskPhase);
    }
    // Cleared last: setting a date above can raise userDateChanged, which marks the pane as edited
    // although the user did nothing.
    m_edited = false;
}

void CGTDlgTaskGeneralPane::EnableControls(bool on)
{
    CGTTaskGeneralFields& f = m_fields;
    if (!f.m_name)
        return;
    for (QWidget* field : {static_cast<QWidget*>(f.m_name.data()), static_cast<QWidget*>(f.m_total.data()),
                           static_cast<QWidget*>(f.m_milestone.data()), static_cast<QWidget*>(f.m_deadlineBox.data()),
                           static_cast<QWidget*>(f.m_start->GetWidget()), static_cast<QWidget*>(f.m_finish->GetWidget()),
                           static_cast<QWidget*>(f.m_deadline->GetWidget())})
        field->setEnabled(on);
    for (CNBSpinEdit* spin : {static_cast<CNBSpinEdit*>(f.m_duration.get()), static_cast<CNBSpinEdit*>(f.m_complete.get()),
                              static_cast<CNBSpinEdit*>(f.m_baseCost.get())})
        spin->Enable(on);
    if (!on) {
        // clear() raises no textEdited, so emptying the fields does not leave a pending edit that
        // would later be saved as blanks.
        for (QLineEdit* edit : {f.m_name.data(), static_cast<QLineEdit*>(f.m_duration->GetWidget()),
                                static_cast<QLineEdit*>(f.m_complete->GetWidget()),
                                static_cast<QLineEdit*>(f.m_baseCost->GetWidget()), f.m_total.data()})
            edit->clear();
        f.m_milestone->setChecked(false);
        f.m_deadlineBox->setChecked(false);
        // No day of another task or workspace stays in view.
        for (CNBDateTimeCtrl* date : {f.m_start.get(), f.m_finish.get(), f.m_deadline.get()})
            date->ShowBlank();
    }
    // Only direct children, so labels inside a composite field are not touched.
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        label->setEnabled(on);
    for (const QPointer<QFrame>& separator : m_separators)
        separator->setEnabled(on);
}

void CGTDlgTaskGeneralPane::resizeEvent(QResizeEvent* event)
{
    Layout(event->size().width());
    QWidget::resizeEvent(event);
}

// Runs from the constructor and on each resize. In a pane 300 wide, a wide field gets 300 - 15 -
// 92 = 193 and a spin edit 300 - 33 - 92 = 175, followed by its 18 pixel button; both rows end at
// 285. The lower limit of 10 keeps widths positive when the pane is very narrow.
void CGTDlgTaskGeneralPane::Layout(int cx)
{
    CGTTaskGeneralFields& f = m_fields;
    if (!f.m_name)
        return;
    auto label = [this](const char* name, int row) {
        if (auto* l = findChild<QLabel*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly))
            l->setGeometry(kLeft, 8 + row * kRowHeight, kFieldLeft - kLeft - 4, kFieldHeight);
    };
    auto wide = [cx](QWidget* w, int row, int left = kFieldLeft) {
        w->setGeometry(left, 8 + row * kRowHeight, std::max(10, cx - kMargin - left), kFieldHeight);
    };
    auto spin = [cx](CNBSpinEdit& edit, int row) {
        const int top = 8 + row * kRowHeight;
        edit.GetWidget()->setGeometry(kFieldLeft, top, std::max(10, cx - kSpinMargin - kFieldLeft), kFieldHeight);
        if (CNBSpinBut* button = edit.GetSpinButton())
            button->setGeometry(cx - kSpinMargin, top, kSpinWidth, kFieldHeight);
    };
    auto group = [this, cx](int index, int row) {
        const int top = 8 + row * kRowHeight;
        if (auto* l = findChild<QLabel*>(QStringLiteral("group%1").arg(index), Qt::FindDirectChildrenOnly))
            l->setGeometry(kLeft, top, 44, kFieldHeight);
        // The line starts at 56, right of the heading, and sits at half the row's field height.
        m_separators[size_t(index)]->setGeometry(kLeft + 48, top + kFieldHeight / 2, std::max(10, cx - kMargin - kLeft - 48), 2);
    };
    label("Name", 0);
    wide(f.m_name, 0);
    group(0, 1);
    label("Duration", 2);
    spin(*f.m_duration, 2);
    label("Complete", 3);
    spin(*f.m_complete, 3);
    f.m_milestone->setGeometry(kLeft, 8 + 4 * kRowHeight, 120, kFieldHeight);
    group(1, 5);
    label("Baseline", 6);
    spin(*f.m_baseCost, 6);
    label("Total", 7);
    wide(f.m_total, 7);
    group(2, 8);
    label("Start", 9);
    wide(f.m_start->GetWidget(), 9);
    label("Finish", 10);
    wide(f.m_finish->GetWidget(), 10);
    f.m_deadlineBox->setGeometry(kLeft, 8 + 11 * kRowHeight, kFieldLeft - kLeft - 4, kFieldHeight);
    wide(f.m_deadline->GetWidget(), 11);
}
