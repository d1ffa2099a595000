/*
 * Defines which columns the filter dialog offers and how each may be compared. The table kColumns
 * drives this: the lookups by filter type and column id read value type and operator family from
 * it, and the dialog data builds its project, task and resource groups from the same rows, so the
 * two cannot disagree. Two independent helpers turn a condition code into text and reduce a
 * condition to the fields its value type uses.
 */
#include "dialogs/GTFilterDlgData.h"

#include "appdata/GTTexts.h"
#include "reports/GTRTexts.h"

namespace {

// One column of one filter type. The caption is a reference to the text's id, so the text itself
// is fetched only when a group is made.
struct ColumnDef {
    std::int32_t type;
    // Unique only within its filter type: 2 is the start date for projects and tasks but the
    // resource type for resources. Lookups therefore need both numbers.
    std::int32_t columnId;
    const QNStringId& caption;
    // The set of operators the column allows, separate from valueType: a date and a cost are both
    // compared by size but hold different values.
    std::int32_t family;
    std::int32_t valueType;
};

// The dialog's vocabulary: per filter type its columns in the order the column lists show them.
const ColumnDef kColumns[] = {
    {GTFilterProject, 1, GTText::ProjectGridColumnName, GTFilterOpText, GTFilterValueText},
    {GTFilterProject, 2, GTText::ProjectGridColumnStartDate, GTFilterOpComparison, GTFilterValueDate},
    {GTFilterProject, 3, GTText::ProjectGridColumnCompany, GTFilterOpText, GTFilterValueText},
    {GTFilterProject, 4, GTText::ProjectGridColumnAuthor, GTFilterOpText, GTFilterValueText},
    {GTFilterTask, 1, GTText::GanttGridColumnName, GTFilterOpText, GTFilterValueText},
    {GTFilterTask, 2, GTText::GanttGridColumnStart, GTFilterOpComparison, GTFilterValueDate},
    {GTFilterTask, 3, GTText::GanttGridColumnFinish, GTFilterOpComparison, GTFilterValueDate},
    {GTFilterTask, 4, GTText::GanttGridColumnDuration, GTFilterOpComparison, GTFilterValueDuration},
    {GTFilterTask, 5, GTText::GanttGridColumnComplete, GTFilterOpComparison, GTFilterValuePercentage},
    {GTFilterTask, 6, GTText::GanttGridColumnDeadline, GTFilterOpComparison, GTFilterValueDate},
    {GTFilterTask, 7, GTText::GanttGridColumnCost, GTFilterOpComparison, GTFilterValueCost},
    {GTFilterTask, 8, GTText::GanttGridColumnBaseCost, GTFilterOpComparison, GTFilterValueCost},
    {GTFilterTask, 9, GTText::DlgFilterIsHaveDeadline, GTFilterOpEquality, GTFilterValueYesNo},
    {GTFilterResource, 1, GTText::ResourceGridColumnName, GTFilterOpText, GTFilterValueText},
    {GTFilterResource, 2, GTText::ResourceGridColumnType, GTFilterOpEquality, GTFilterValueResourceType},
    {GTFilterResource, 3, GTText::ResourceGridColumnCost, GTFilterOpComparison, GTFilterValueCostRate},
    {GTFilterResource, 4, GTText::ResourceGridColumnGroup, GTFilterOpText, GTFilterValueText},
    {GTFilterResource, 5, GTText::ResourceGridColumnEMail, GTFilterOpText, GTFilterValueText},
    {GTFilterResource, 6, GTText::ResourceGridColumnNote, GTFilterOpText, GTFilterValueText},
};

// Returns a pointer into the static table, which stays valid for the whole run, or null for an
// unknown pair.
const ColumnDef* FindColumn(std::int32_t type, std::int32_t columnId)
{
    for (const ColumnDef& column : kColumns)
        if (column.type == type && column.columnId == columnId)
            return &column;
    return nullptr;
}

SGTFilterGroup MakeGroup(std::int32_t type, const QNStringId& caption)
{
    SGTFilterGroup group;
    group.filterType = type;
    group.caption = caption.Text();
    // Columns are filed under their id, not their position in the table. For the task type this
    // picks up ids 1 to 9.
    for (const ColumnDef& column : kColumns)
        if (column.type == type)
            group.columns[column.columnId] = {column.family, column.caption.Text()};
    return group;
}

} // namespace

// A task's column 5 gives the percentage type. An unknown pair gives the integer type, which no
// row of the table uses, so that answer marks a pair the table lacks.
std::int32_t GTFilterValueType(std::int32_t type, std::int32_t columnId)
{
    const ColumnDef* column = FindColumn(type, columnId);
    return column ? column->valueType : GTFilterValueInteger;
}

// An unknown pair allows no operators. Related columns can differ: a task's deadline (6) is
// compared by size, while having a deadline (9) can only be tested for equality.
std::int32_t GTFilterOpFamily(std::int32_t type, std::int32_t columnId)
{
    const ColumnDef* column = FindColumn(type, columnId);
    return column ? column->family : GTFilterOpNone;
}

// Codes 0 to 5 are fixed symbols; 6 to 8 come from the program's texts. Any other code gives an
// empty string.
std::u16string GTFilterConditionText(std::int32_t code)
{
    switch (code) {
    case 0: return u"<";
    case 1: return u">";
    case 2: return u"=";
    case 3: return u"<>";
    case 4: return u"<=";
    case 5: return u">=";
    case 6: return GTText::DlgFilterOpBegin.Text();
    case 7: return GTText::DlgFilterOpEnd.Text();
    case 8: return GTText::DlgFilterOpContains.Text();
    default: return {};
    }
}

// Starts from a fresh condition and copies only what the value type uses, so input left from an
// earlier choice of type is dropped. A duration condition with amount 5 and a leftover text "abc"
// keeps the 5 and its unit, and loses the text.
SGTFilterCondition GTKeepFilterValue(const SGTFilterCondition& condition)
{
    SGTFilterCondition kept;
    kept.columnId = condition.columnId;
    kept.condition = condition.condition;
    kept.valueType = condition.valueType;
    switch (condition.valueType) {
    case GTFilterValueInteger:
    case GTFilterValueYesNo:
    // These three types share one field, so valueType must travel along to tell what the integer
    // means.
    case GTFilterValueResourceType: kept.integer = condition.integer; break;
    case GTFilterValueText: kept.text = condition.text; break;
    case GTFilterValueDuration:
        kept.durationAmount = condition.durationAmount;
        kept.durationUnit = condition.durationUnit;
        kept.durationExtra = condition.durationExtra;
        break;
    case GTFilterValueCostRate:
        kept.costAmount = condition.costAmount;
        kept.costUnit = condition.costUnit;
        kept.costFlag = condition.costFlag;
        break;
    case GTFilterValueNumber:
    case GTFilterValueDate:
    case GTFilterValueCost:
    case GTFilterValuePercentage: kept.number = condition.number; break;
    // An unknown value type keeps its column, condition and type, but no value.
    default: break;
    }
    return kept;
}

// The groups are stored in the order project, task, resource; code that picks one by position
// depends on it.
CGTFilterDlgData::CGTFilterDlgData()
{
    m_groups.push_back(MakeGroup(GTFilterProject, GTText::DlgFilterProjectGroup));
    m_groups.push_back(MakeGroup(GTFilterTask, GTText::DlgFilterTaskGroup));
    m_groups.push_back(MakeGroup(GTFilterResource, GTText::DlgFilterResourceGroup));
}
