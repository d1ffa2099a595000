/*
 * Makes the general task fields and converts between their texts and the task data. Make comes
 * first, then SetFormatManager, then Fill, which also remembers the spin edits' texts. The Read
 * methods compare with those texts to tell a changed field from an untouched one. Nothing is
 * stored here; the owning view writes the values it reads.
 */
#include "dialogs/panes/GTTaskGeneralFields.h"

#include "format/NBFormatManager.h"

#include <QDateEdit>
#include <QFocusEvent>

namespace {

constexpr double kMaxBaseCost = 9000000000.0;

QString Name(int id)
{
    return QStringLiteral("c%1").arg(id);
}

// The caller owns the returned edit object, while the button belongs to the Qt parent and is only
// observed through the QPointer. SetBuddy ties the two together.
template <class Edit>
std::unique_ptr<Edit> MakeSpin(QWidget& parent, int id, int spinId, QPointer<CNBSpinBut>& spin)
{
    auto edit = std::make_unique<Edit>();
    edit->CreateIn(&parent, id, true, false, false);
    edit->GetWidget()->setObjectName(Name(id));
    edit->GetWidget()->show();
    spin = new CNBSpinBut(&parent);
    spin->setObjectName(Name(spinId));
    spin->setFixedWidth(18);
    spin->show();
    edit->SetBuddy(spin);
    return edit;
}

} // namespace

// Created without a host and then given its parent. Setting a parent hides a widget in Qt, hence
// the show() afterwards.
std::unique_ptr<CNBDateTimeCtrl> MakeDialogDatePicker(QWidget& parent, int id)
{
    auto date = std::make_unique<CNBDateTimeCtrl>();
    date->CreateInHost(nullptr, true);
    QDateEdit* widget = date->GetWidget();
    widget->setParent(&parent);
    widget->setObjectName(Name(id));
    widget->show();
    return date;
}

void CGTCaretEndLineEdit::focusInEvent(QFocusEvent* event)
{
    // The base goes first because it may select the whole text, for instance on Tab; the selection
    // is then dropped and the caret moved without making a new one.
    QLineEdit::focusInEvent(event);
    deselect();
    end(false);
}

CGTTaskGeneralFields::CGTTaskGeneralFields() = default;
CGTTaskGeneralFields::~CGTTaskGeneralFields() = default;

void CGTTaskGeneralFields::Make(QWidget& parent, const Ids& ids)
{
    m_name = new CGTCaretEndLineEdit(&parent);
    m_name->setObjectName(Name(ids.name));
    m_duration = MakeSpin<CNBSpinEditDuration>(parent, ids.duration, ids.durationSpin, m_durationSpin);
    m_complete = MakeSpin<CNBSpinEditNumber>(parent, ids.complete, ids.completeSpin, m_completeSpin);
    m_baseCost = MakeSpin<CNBSpinEditNumber>(parent, ids.baseCost, ids.baseCostSpin, m_baseCostSpin);
    // Limits are in displayed units: completion is a fraction in the data but a percentage here.
    m_complete->m_minimum = 0.0;
    m_complete->m_maximum = 100.0;
    m_baseCost->m_minimum = 0.0;
    m_baseCost->m_maximum = kMaxBaseCost;
    m_milestone = new QCheckBox(QStringLiteral("Milestone:"), &parent);
    m_milestone->setObjectName(Name(ids.milestone));
    m_milestone->setLayoutDirection(Qt::RightToLeft);
    m_total = new QLineEdit(&parent);
    m_total->setObjectName(Name(ids.total));
    m_total->setReadOnly(true);
    m_start = MakeDialogDatePicker(parent, ids.start);
    m_finish = MakeDialogDatePicker(parent, ids.finish);
    m_deadlineBox = new QCheckBox(QStringLiteral("Deadline:"), &parent);
    m_deadlineBox->setObjectName(Name(ids.deadlineBox));
    m_deadlineBox->setLayoutDirection(Qt::RightToLeft);
    m_deadline = MakeDialogDatePicker(parent, ids.deadline);
}

void CGTTaskGeneralFields::SetFormatManager(INBFormatManager* formats)
{
    if (!IsMade())
        return;
    m_duration->SetFormatManager(formats);
    m_complete->SetFormatManager(formats, NBNumberPercent);
    m_baseCost->SetFormatManager(formats, NBNumberCost);
}

void CGTTaskGeneralFields::Fill(const CGTTaskInfoDlgData& data, INBFormatManager* formats)
{
    if (!IsMade())
        return;
    m_name->setText(QString::fromStdU16String(data.name.Get()));
    m_milestone->setChecked(data.kind.Get() == StateTaskMilestone);
    m_deadlineBox->setChecked(data.hasDeadline.Get());
    m_start->SetDate(data.start.Get());
    m_finish->SetDate(data.finish.Get());
    m_deadline->SetDate(data.deadline.Get());
    if (formats)
        m_total->setText(QString::fromStdU16String(formats->FormatCost(data.cost.Get())));
    m_duration->SetValue(data.duration.Get(), data.durationUnit.Get());
    m_complete->SetValue(data.complete.Get() * 100.0);
    m_baseCost->SetValue(data.baseCost.Get());
    // Taken after the values are set, so these are the texts as formatted. A fill that skipped
    // this would make untouched fields look edited.
    m_filledDuration = m_duration->GetWidget()->text();
    m_filledComplete = m_complete->GetWidget()->text();
    m_filledBaseCost = m_baseCost->GetWidget()->text();
}

eStateTask CGTTaskGeneralFields::ReadKind(const CGTTaskInfoDlgData& data) const
{
    if (m_milestone->isChecked())
        return StateTaskMilestone;
    // Unchecking turns a milestone into a task, but a phase, whose box is unchecked as well, stays
    // a phase.
    return data.kind.Get() == StateTaskMilestone ? StateTaskTask : data.kind.Get();
}

double CGTTaskGeneralFields::ReadComplete(const CGTTaskInfoDlgData& data)
{
    // If 0.333 is shown as "33", leaving the field untouched gives back 0.333 and not 0.33.
    if (m_complete->GetWidget()->text() == m_filledComplete)
        return data.complete.Get();
    // When the text does not parse, UpdateText restores the last value's text and GetValue answers
    // that value.
    if (!m_complete->ParseText())
        m_complete->UpdateText();
    // Times 0.01, not over 100: the two differ in the last bit for some values.
    return m_complete->GetValue() * 0.01;
}

double CGTTaskGeneralFields::ReadBaseCost(const CGTTaskInfoDlgData& data)
{
    if (m_baseCost->GetWidget()->text() == m_filledBaseCost)
        return data.baseCost.Get();
    if (!m_baseCost->ParseText())
        m_baseCost->UpdateText();
    return m_baseCost->GetValue();
}

std::pair<double, eStdTime> CGTTaskGeneralFields::ReadDuration(const CGTTaskInfoDlgData& data)
{
    // Value and unit are kept as a pair: the data's own for an untouched text, otherwise both from
    // the edit.
    if (m_duration->GetWidget()->text() == m_filledDuration)
        return {data.duration.Get(), data.durationUnit.Get()};
    // The value first: reading the text is what takes the unit typed ("16h").
    const double value = m_duration->GetValue();
    return {value, static_cast<eStdTime>(m_duration->GetUnit())};
}
