/*
 * Edits a resource's name, type, cost, group and e-mail in a column of labelled fields.
 * FillControls loads the data into the widgets and into m_cost and m_unit, which hold the real
 * cost while the cost field shows only formatted text. Typing updates m_cost and picking a list
 * entry updates m_unit; leaving a text field, pressing Enter or choosing a type or unit runs
 * SaveData, which stores everything between BeginApply and EndApply. Two flags keep this from
 * feeding back: m_filling mutes the cost handlers during a fill, and m_saving stops a nested
 * store.
 */
#include "dialogs/panes/GTDlgResourcePane.h"

#include "appdata/GTResourcePaneDlgController.h"
#include "appdata/GTTexts.h"
#include "format/NBComboEditBase.h"
#include "format/NBFormatManager.h"
#include "platform/QNQtText.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QResizeEvent>

#include <algorithm>

namespace {

constexpr int kLeft = 8;
constexpr int kFieldLeft = 60;
constexpr int kTop = 8;
constexpr int kRowHeight = 28;
constexpr int kFieldHeight = 22;
constexpr int kMargin = 15; // right margin of every field
constexpr int kRateListItems = 6;

} // namespace

CGTDlgResourcePane::CGTDlgResourcePane(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("resourcePane"));
    const char* const labels[] = {"Name:", "Type:", "Cost:", "Group:", "E-Mail:"};
    for (const char* text : labels) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        // The name is the text without its colon, "E-Mail:" becoming "E-Mail"; Layout looks the
        // label up by it, so both lists must match.
        label->setObjectName(QString::fromLatin1(text).chopped(1));
    }
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("c1022"));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("c1023"));
    m_costField = new QComboBox(this);
    m_costField->setObjectName(QStringLiteral("c1024"));
    m_costField->setEditable(true);
    // Otherwise Enter would add the typed amount to the list of units.
    m_costField->setInsertPolicy(QComboBox::NoInsert);
    m_costField->setCompleter(nullptr); // a completion would replace the typed amount
    m_group = new QLineEdit(this);
    m_group->setObjectName(QStringLiteral("c1494"));
    m_email = new QLineEdit(this);
    m_email->setObjectName(QStringLiteral("c1025"));

    for (QLineEdit* edit : {m_name.data(), m_group.data(), m_email.data()}) {
        edit->installEventFilter(this);
        QObject::connect(edit, &QLineEdit::returnPressed, this, [this] { SaveData(); });
    }
    QObject::connect(m_costField->lineEdit(), &QLineEdit::returnPressed, this, [this] { SaveData(); });
    QObject::connect(m_costField->lineEdit(), &QLineEdit::textEdited, this,
                     [this](const QString& text) { OnCostEdited(text); });
    // QComboBox emits activated only for a choice by the user, so setting the index during a fill
    // does not store anything. The same holds for the type below.
    QObject::connect(m_costField, &QComboBox::activated, this, [this](int index) { OnUnitPicked(index); });
    QObject::connect(m_type, &QComboBox::activated, this, [this] { SaveData(); });
    EnableControls(false);
    Layout(width());
}

CGTDlgResourcePane::~CGTDlgResourcePane() = default;

CGTResourcePaneDlgController* CGTDlgResourcePane::Controller() const
{
    return dynamic_cast<CGTResourcePaneDlgController*>(GetController());
}

CGTResourcePaneDlgData* CGTDlgResourcePane::Data() const
{
    CGTResourcePaneDlgController* controller = Controller();
    return controller ? controller->GetData() : nullptr;
}

bool CGTDlgResourcePane::eventFilter(QObject* watched, QEvent* event)
{
    // A context menu of the field keeps the edit going.
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        SaveData();
    // The event is not consumed: the field still has to handle its own loss of focus.
    return QWidget::eventFilter(watched, event);
}

bool CGTDlgResourcePane::ShowsRate() const
{
    const CGTResourcePaneDlgData* data = Data();
    // Decides between a cost per time unit and a plain amount, for the list entries as well as the
    // text. A selection whose values differ in state 1 is shown with a rate too.
    return data
           && (data->type.Get() == GTResourceWorker || data->GetState(1) == ValueStateSelectionDiffers);
}

bool CGTDlgResourcePane::SaveData()
{
    CGTResourcePaneDlgData* data = Data();
    if (!data)
        return false;
    // A store can trigger another one, for example when it makes a field lose the focus; the inner
    // call returns at once and leaves the work to the outer one.
    if (m_saving || !data->IsValid())
        return true;
    m_saving = true;
    // Everything is read before anything is stored: the end of the store may refill the pane.
    const std::u16string name = m_name->text().toStdU16String();
    const int typeIndex = m_type->currentIndex();
    // Taken from the parsed value, not from the field, whose text also holds formatting.
    const double cost = m_cost;
    const auto unit = static_cast<EGTDurationUnit>(m_unit);
    const std::u16string group = m_group->text().toStdU16String();
    const std::u16string email = m_email->text().toStdU16String();
    CGTResourcePaneDlgController* controller = Controller();
    controller->BeginApply();
    data->name.Set(name);
    // Without a format manager the list is empty: the type stays as it is.
    if (typeIndex >= 0)
        data->type.Set(typeIndex != 0 ? GTResourceWorker : GTResourceMaterial);
    data->standardCost.Set(cost);
    data->costUnit.Set(unit);
    data->group.Set(group);
    data->email.Set(email);
    controller->EndApply();
    // Cleared only after EndApply, so a refill at the end of the store is still covered.
    m_saving = false;
    return true;
}

void CGTDlgResourcePane::FillCostList()
{
    CGTResourcePaneDlgController* controller = Controller();
    const INBFormatManager* formats = controller ? controller->GetFormatManager() : nullptr;
    if (!formats)
        return;
    if (ShowsRate()) {
        // Each entry carries its unit as item data, which OnUnitPicked reads back and findData
        // uses to select the current one.
        for (int unit = GTDurationMinutes; unit <= GTDurationMonths; ++unit)
            m_costField->addItem(
                FromU16(CNBComboEditBase::CostUnitEntry(*formats, formats->GetUnitSymbol(unit, false))), unit);
        m_costField->setMaxVisibleItems(kRateListItems);
        m_costField->setCurrentIndex(m_costField->findData(m_unit));
    } else {
        // A material's cost has no time unit: its one entry keeps the unit as it is.
        m_costField->addItem(FromU16(CNBComboEditBase::CostUnitEntry(*formats, GTText::ResourcePaneUnit.Text())), -1);
        m_costField->setMaxVisibleItems(1);
        m_costField->setCurrentIndex(0);
    }
}

void CGTDlgResourcePane::RebuildCostText()
{
    CGTResourcePaneDlgController* controller = Controller();
    const INBFormatManager* formats = controller ? controller->GetFormatManager() : nullptr;
    if (!formats || !Data())
        return;
    const std::u16string text = ShowsRate() ? formats->FormatCostRate(m_cost, m_unit) : formats->FormatCost(m_cost);
    // Setting the text from code does not emit textEdited, so OnCostEdited does not parse the
    // formatted text again.
    m_costField->setEditText(FromU16(text));
    m_shownCost = m_cost;
}

void CGTDlgResourcePane::OnCostEdited(const QString& text)
{
    if (m_filling)
        return;
    // Each text is read on its own: a text without a readable amount leaves the value the
    // field was filled with, not the one a half-typed text gave ("1," on the way to "1,5").
    m_cost = m_shownCost;
    // With 25 shown, typing "abc" leaves 25, as there is no digit or point to read. Typing "30"
    // passes the text to the parser, and emptying the field afterwards gives 25 again, because the
    // shown cost does not change while typing.
    const std::u16string typed = text.toStdU16String();
    if (typed.find_first_of(u"0123456789.") == std::u16string::npos)
        return;
    CGTResourcePaneDlgController* controller = Controller();
    const INBFormatManager* formats = controller ? controller->GetFormatManager() : nullptr;
    CNBComboEditBase::ParseCostAmount(typed, formats ? formats->GetCurrencySymbol() : std::u16string(), m_cost);
}

void CGTDlgResourcePane::OnUnitPicked(int index)
{
    if (index < 0 || m_filling)
        return;
    bool ok = false;
    const int unit = m_costField->itemData(index).toInt(&ok);
    // The single entry of a material carries -1 and fails this range check, so picking it leaves
    // the unit alone.
    if (ok && unit >= GTDurationMinutes && unit <= GTDurationMonths)
        m_unit = unit;
    // The list has put its entry's text into the field by now: the amount comes back.
    RebuildCostText();
    SaveData();
}

void CGTDlgResourcePane::FillControls(CNBDlgData* base)
{
    auto* data = dynamic_cast<CGTResourcePaneDlgData*>(base);
    if (!data || !m_name)
        return;
    // Set for the whole fill, so that changes made here are not taken for the user's input.
    m_filling = true;
    CGTResourcePaneDlgController* controller = Controller();
    const INBFormatManager* formats = controller ? controller->GetFormatManager() : nullptr;
    m_name->setText(FromU16(data->name.Get()));
    m_type->clear();
    m_costField->clear();
    // Cost and unit have to be set before FillCostList and RebuildCostText, which read them.
    m_cost = data->standardCost.Get();
    m_shownCost = m_cost;
    m_unit = data->costUnit.Get();
    if (formats) {
        // The order matters: SaveData reads index 0 as material and any higher one as worker.
        m_type->addItem(FromU16(formats->FormatResourceType(GTResourceMaterial)));
        m_type->addItem(FromU16(formats->FormatResourceType(GTResourceWorker)));
        m_type->setCurrentIndex(data->type.Get() != GTResourceMaterial ? 1 : 0);
        FillCostList();
    }
    m_group->setText(FromU16(data->group.Get()));
    m_email->setText(FromU16(data->email.Get()));
    // Runs after FillCostList, because selecting an entry puts that entry's text into the editable
    // field; this replaces it with the amount.
    RebuildCostText();
    m_filling = false;
}

void CGTDlgResourcePane::EnableControls(bool on)
{
    if (!m_name)
        return;
    for (QWidget* field : {static_cast<QWidget*>(m_name.data()), static_cast<QWidget*>(m_type.data()),
                           static_cast<QWidget*>(m_costField.data()), static_cast<QWidget*>(m_group.data()),
                           static_cast<QWidget*>(m_email.data())})
        field->setEnabled(on);
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        label->setEnabled(on);
    if (on)
        return;
    // Clearing the fields is not an edit, so the cost handlers are muted as during a fill.
    m_filling = true;
    m_name->clear();
    m_group->clear();
    m_email->clear();
    m_type->clear();
    m_costField->clear();
    m_costField->clearEditText();
    m_filling = false;
    if (CGTResourcePaneDlgController* controller = Controller())
        controller->DropFormatManager();
}

void CGTDlgResourcePane::resizeEvent(QResizeEvent* event)
{
    Layout(event->size().width());
    QWidget::resizeEvent(event);
}

void CGTDlgResourcePane::Layout(int cx)
{
    if (!m_name)
        return;
    const char* const labels[] = {"Name", "Type", "Cost", "Group", "E-Mail"};
    QWidget* const fields[] = {m_name, m_type, m_costField, m_group, m_email};
    for (int row = 0; row < 5; ++row) {
        const int top = kTop + row * kRowHeight;
        if (auto* label = findChild<QLabel*>(QString::fromLatin1(labels[row]), Qt::FindDirectChildrenOnly))
            label->setGeometry(kLeft, top, kFieldLeft - kLeft - 4, kFieldHeight);
        // At a width of 300 a field is 300 - 15 - 60 = 225 wide; a very narrow pane still gives
        // 10.
        fields[row]->setGeometry(kFieldLeft, top, std::max(10, cx - kMargin - kFieldLeft), kFieldHeight);
    }
}
