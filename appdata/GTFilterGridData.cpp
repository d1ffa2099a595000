/*
 * Backs the rows of the condition grid: it makes start conditions, turns a condition into the
 * texts of its three cells and stores what the cell editors enter. Each CGTFilterGridData edits
 * its own copy of a condition, so a change reaches the filter only when someone takes GetCondition
 * back. Changing the column replaces the whole condition through GTResetFilterCondition and then
 * notifies the owner. The value setters change one value and stamp its value type, which the cell
 * text and the later trimming of the condition go by.
 */
#include "appdata/GTFilterGridData.h"

#include "appdata/GTTexts.h"
#include "format/NBFormatManager.h"
#include "kernel/QNDateTime.h"

#include <cstdio>

EGTFilterValueEditor GTFilterValueEditor(std::int32_t valueType)
{
    // Plain integers and numbers get no editor. Integer is also what GTFilterValueType answers for
    // an unknown column, so such a row offers no value editor either.
    switch (valueType) {
    case GTFilterValueText: return EGTFilterValueEditor::Text;
    case GTFilterValueDate: return EGTFilterValueEditor::Date;
    case GTFilterValueDuration: return EGTFilterValueEditor::Duration;
    case GTFilterValuePercentage: return EGTFilterValueEditor::Percentage;
    case GTFilterValueCost: return EGTFilterValueEditor::Cost;
    case GTFilterValueYesNo: return EGTFilterValueEditor::YesNo;
    case GTFilterValueResourceType: return EGTFilterValueEditor::ResourceType;
    case GTFilterValueCostRate: return EGTFilterValueEditor::CostRate;
    default: return EGTFilterValueEditor::None;
    }
}

SGTFilterCondition GTNewFilterCondition()
{
    SGTFilterCondition condition;
    // Column, operator and value type are fixed here without a table lookup, which holds as long
    // as column 1 is a text column in every filter type.
    condition.columnId = 1;
    condition.condition = 6;
    condition.valueType = GTFilterValueText;
    condition.costUnit = 1;
    condition.costFlag = true;
    return condition;
}

SGTFilterCondition GTResetFilterCondition(std::int32_t type, std::int32_t columnId, double today)
{
    SGTFilterCondition condition;
    condition.columnId = columnId;
    // Column 2 of a task filter is a comparison, so it starts as "<" with today's day number.
    // Column 9 is an equality column and falls to the default, "=", with integer 0, meaning No. An
    // unknown column also gets "=".
    switch (GTFilterOpFamily(type, columnId)) {
    case GTFilterOpComparison: condition.condition = 0; break;
    case GTFilterOpText: condition.condition = 6; break;
    default: condition.condition = 2; break;
    }
    // Start values for a cost rate, set whatever the column is; for other value types they have no
    // effect, as GTKeepFilterValue drops them.
    condition.costUnit = 1;
    condition.costFlag = true;
    condition.valueType = GTFilterValueType(type, columnId);
    if (condition.valueType == GTFilterValueDate)
        condition.number = today;
    return condition;
}

std::u16string GTFilterColumnText(const SGTFilterGroup* group, std::int32_t columnId)
{
    if (!group)
        return {};
    const auto it = group->columns.find(columnId);
    return it == group->columns.end() ? std::u16string() : it->second.caption;
}

std::u16string GTFilterValueCellText(const SGTFilterCondition& condition, const INBFormatManager* formats)
{
    auto ascii = [](const char* format, auto value) {
        // snprintf cuts longer output to 63 characters and the terminator, so a huge number is
        // shortened, not written past the buffer. Copying char by char into UTF-16 is right
        // because these formats produce plain ASCII.
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, format, value);
        return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
    };
    switch (condition.valueType) {
    case GTFilterValueInteger: return ascii("%d", condition.integer);
    // The width of 5 pads on the left: 3.14159 gives " 3.14" and 12.5 gives "12.50".
    case GTFilterValueNumber: return ascii("%5.2f", condition.number);
    case GTFilterValueText: return condition.text;
    case GTFilterValueDate: {
        std::u16string text;
        FormatDate(text, QNDateStyleShort, condition.number);
        return text;
    }
    case GTFilterValueYesNo: return condition.integer != 0 ? GTText::CaptionForYes.Text() : GTText::CaptionForNo.Text();
    default: break;
    }
    // The kinds above need no format manager and have already returned, so a row without one still
    // shows its dates, texts and yes/no values.
    if (!formats)
        return {};
    switch (condition.valueType) {
    case GTFilterValueDuration: return formats->FormatDuration(condition.durationAmount, condition.durationUnit);
    case GTFilterValueResourceType: return formats->FormatResourceType(condition.integer);
    case GTFilterValueCostRate: return formats->FormatCostRate(condition.costAmount, condition.costUnit);
    case GTFilterValueCost: return formats->FormatCost(condition.number);
    case GTFilterValuePercentage: return formats->FormatPercent(condition.number);
    default: return {};
    }
}

CGTFilterGridData::CGTFilterGridData(const SGTFilterCondition& condition, std::int32_t filterType,
                                     INBFormatManager* formats, const std::vector<SGTFilterGroup>* groups,
                                     IGTFilterGridRowOwner* owner, CQNGridControlRow* row)
    : m_condition(condition), m_filterType(filterType), m_formats(formats), m_groups(groups), m_owner(owner), m_row(row)
{
}

const SGTFilterGroup* CGTFilterGridData::Group() const
{
    // Searched anew on each call and not cached, so the row holds no pointer to an element of the
    // groups vector, which belongs to the owner.
    if (!m_groups)
        return nullptr;
    for (const SGTFilterGroup& group : *m_groups)
        if (group.filterType == m_filterType)
            return &group;
    return nullptr;
}

std::u16string CGTFilterGridData::GetText(int cell) const
{
    switch (cell) {
    case 0: return GTFilterColumnText(Group(), m_condition.columnId);
    case 1: return GTFilterConditionText(m_condition.condition);
    case 2: return GTFilterValueCellText(m_condition, m_formats);
    default: return {};
    }
}

void CGTFilterGridData::SetColumnId(int columnId)
{
    // Committing the list on the same column keeps the value the user gave.
    if (columnId == m_condition.columnId)
        return;
    // The old operator and value are discarded together, since an operator such as "Begins" has no
    // place on a date column. Without an owner a date starts at day 0.
    m_condition = GTResetFilterCondition(m_filterType, columnId, m_owner ? m_owner->GetToday() : 0.0);
    // Told last, so that the owner, reading the row from the callback, finds the new column's
    // condition.
    if (m_owner)
        m_owner->OnColumnChanged(*this);
}

void CGTFilterGridData::GetDuration(double& amount, int& unit) const
{
    amount = m_condition.durationAmount;
    unit = m_condition.durationUnit;
}

void CGTFilterGridData::SetDuration(double amount, int unit, int zero)
{
    m_condition.durationAmount = amount;
    m_condition.durationUnit = unit;
    m_condition.durationExtra = zero;
    // Without the matching value type the stored amount would be neither shown nor kept on save;
    // the other value setters set theirs for the same reason.
    m_condition.valueType = GTFilterValueDuration;
}

void CGTFilterGridData::GetCostRate(double& amount, int& unit, bool& flag) const
{
    amount = m_condition.costAmount;
    unit = m_condition.costUnit;
    flag = m_condition.costFlag;
}

void CGTFilterGridData::SetCostRate(double amount, int unit, bool flag)
{
    m_condition.costAmount = amount;
    m_condition.costUnit = unit;
    m_condition.costFlag = flag;
    m_condition.valueType = GTFilterValueCostRate;
}

void CGTFilterGridData::SetDate(double date)
{
    // Dates, percentages and costs share this one field, so setting one overwrites the others; the
    // value type tells which of them the number is.
    m_condition.number = date;
    m_condition.valueType = GTFilterValueDate;
}

void CGTFilterGridData::SetResourceType(int type)
{
    m_condition.integer = type;
    m_condition.valueType = GTFilterValueResourceType;
}

void CGTFilterGridData::SetTextValue(const std::u16string& text)
{
    m_condition.text = text;
    m_condition.valueType = GTFilterValueText;
}

void CGTFilterGridData::SetPercentage(double value)
{
    m_condition.number = value;
    m_condition.valueType = GTFilterValuePercentage;
}

void CGTFilterGridData::SetCost(double value)
{
    m_condition.number = value;
    m_condition.valueType = GTFilterValueCost;
}

void CGTFilterGridData::SetYesNo(int value)
{
    m_condition.integer = value;
    m_condition.valueType = GTFilterValueYesNo;
}
