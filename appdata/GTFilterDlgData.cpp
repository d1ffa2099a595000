/*
 * Holds the table that defines which columns the dialog can filter per filter type, with the
 * operators and the value type of each. The lookups GTFilterValueType and GTFilterOpFamily and the
 * groups built by the constructor all read this one table, so they cannot disagree about a column.
 * GTFilterConditionText and GTKeepFilterValue work on a condition alone and do not consult it.
 */
#include "appdata/GTFilterDlgData.h"

#include "appdata/GTTexts.h"
#include "reports/GTRTexts.h"

namespace {

// The caption is a reference to a text id, not a text; the text is fetched when MakeGroup runs, so
// groups made earlier keep the captions they were built with.
struct ColumnDef {
    std::int32_t type;
    std::int32_t columnId;
    const QNStringId& caption;
    std::int32_t family;
    std::int32_t valueType;
};

// The dialog's vocabulary: per filter type its columns in the order the column lists show them.
const ColumnDef kColumns[] = {
    {GTViewProjects, 1, GTText::ProjectGridColumnName, GTFilterOpText, GTFilterValueText},
    {GTViewProjects, 2, GTText::ProjectGridColumnStartDate, GTFilterOpComparison, GTFilterValueDate},
    {GTViewProjects, 3, GTText::ProjectGridColumnCompany, GTFilterOpText, GTFilterValueText},
    {GTViewProjects, 4, GTText::ProjectGridColumnAuthor, GTFilterOpText, GTFilterValueText},
    {GTViewTasks, 1, GTText::GanttGridColumnName, GTFilterOpText, GTFilterValueText},
    {GTViewTasks, 2, GTText::GanttGridColumnStart, GTFilterOpComparison, GTFilterValueDate},
    {GTViewTasks, 3, GTText::GanttGridColumnFinish, GTFilterOpComparison, GTFilterValueDate},
    {GTViewTasks, 4, GTText::GanttGridColumnDuration, GTFilterOpComparison, GTFilterValueDuration},
    {GTViewTasks, 5, GTText::GanttGridColumnComplete, GTFilterOpComparison, GTFilterValuePercentage},
    {GTViewTasks, 6, GTText::GanttGridColumnDeadline, GTFilterOpComparison, GTFilterValueDate},
    {GTViewTasks, 7, GTText::GanttGridColumnCost, GTFilterOpComparison, GTFilterValueCost},
    {GTViewTasks, 8, GTText::GanttGridColumnBaseCost, GTFilterOpComparison, GTFilterValueCost},
    {GTViewTasks, 9, GTText::DlgFilterIsHaveDeadline, GTFilterOpEquality, GTFilterValueYesNo},
    {GTViewResources, 1, GTText::ResourceGridColumnName, GTFilterOpText, GTFilterValueText},
    {GTViewResources, 2, GTText::ResourceGridColumnType, GTFilterOpEquality, GTFilterValueResourceType},
    {GTViewResources, 3, GTText::ResourceGridColumnCost, GTFilterOpComparison, GTFilterValueCostRate},
    {GTViewResources, 4, GTText::ResourceGridColumnGroup, GTFilterOpText, GTFilterValueText},
    {GTViewResources, 5, GTText::ResourceGridColumnEMail, GTFilterOpText, GTFilterValueText},
    {GTViewResources, 6, GTText::ResourceGridColumnNote, GTFilterOpText, GTFilterValueText},
};

// Both parts of the pair are needed because column ids start again at 1 for each type: column 2 is
// a date for projects and tasks but the resource type for resources.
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
    // The columns land in a map, so whoever walks a group gets them by ascending id. The table
    // rows of each type ascend as well; a row inserted out of order would not show in its table
    // position.
    for (const ColumnDef& column : kColumns)
        if (column.type == type)
            group.columns[column.columnId] = {column.family, column.caption.Text()};
    return group;
}

} // namespace

std::int32_t GTFilterValueType(std::int32_t type, std::int32_t columnId)
{
    const ColumnDef* column = FindColumn(type, columnId);
    // An unknown pair cannot be told from a real integer column by this result; GTFilterOpFamily,
    // with its separate GTFilterOpNone, can make that distinction.
    return column ? column->valueType : GTFilterValueInteger;
}

std::int32_t GTFilterOpFamily(std::int32_t type, std::int32_t columnId)
{
    const ColumnDef* column = FindColumn(type, columnId);
    return column ? column->family : GTFilterOpNone;
}

std::u16string GTFilterConditionText(std::int32_t code)
{
    // The code numbers are stored in the conditions and passed on to the filter items, so they
    // must keep their meaning. Their order is not the order of the signs' strength: "<=" is 4,
    // after "<>" at 3.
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

SGTFilterCondition GTKeepFilterValue(const SGTFilterCondition& condition)
{
    // Starts from defaults and copies back what counts, so leftovers cannot make two equal
    // conditions differ. A condition from GTNewFilterCondition has costUnit 1 and costFlag true
    // although its type is text; the kept one has 0 and false, with column 1, operator 6 and the
    // text unchanged.
    SGTFilterCondition kept;
    kept.columnId = condition.columnId;
    kept.condition = condition.condition;
    kept.valueType = condition.valueType;
    switch (condition.valueType) {
    case GTFilterValueInteger:
    case GTFilterValueYesNo:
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
    // An unlisted value type keeps its column, operator and type but no value.
    default: break;
    }
    return kept;
}

CGTFilterDlgData::CGTFilterDlgData()
{
    m_groups.push_back(MakeGroup(GTViewProjects, GTText::DlgFilterProjectGroup));
    m_groups.push_back(MakeGroup(GTViewTasks, GTText::DlgFilterTaskGroup));
    m_groups.push_back(MakeGroup(GTViewResources, GTText::DlgFilterResourceGroup));
}
