/*
 * Builds one table of the workers booked beyond full time, with the tasks behind the overload
 * under each name. Generate writes the header row, then asks the manager's resource source for
 * each resource's load periods and hands them to AddResourceRows. That reduces the periods to a
 * list of distinct tasks through OverloadedTasks, orders them with Less and writes them cell by
 * cell. The columns parameter steers both the sort and the visible cells, and one column index
 * links captions, widths, visibility and sort keys.
 */
#include "reports/GTReportResOverload.h"

#include "kernel/QNStringManager.h"
#include "model/GTProject.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"
#include "reports/GTRParamManager.h"
#include "reports/GTRTexts.h"
#include "reports/GTReportManager.h"
#include "reports/NBRRoot.h"
#include "reports/NBRTable.h"
#include "reports/NBRTableCell.h"
#include "reports/NBRTableRow.h"
#include "reports/NBRText.h"
#include "reports/NBReportStoreManager.h"

#include <algorithm>
#include <unordered_set>

namespace qn {

namespace {

const QNStringId s_name("ReportResOverloadName", u"Overallocated resources");
const QNStringId s_shortName("ReportResOverloadShortName", u"Overallocated_resources");
const QNStringId s_description("ReportResOverloadDescription", u"Overallocated resources");
// These are references to the shared GTText captions, not copies. Binding them reads nothing from
// the GTText objects; the text is fetched when GetColumnSetup calls Text().
const QNStringId& s_captionName = GTText::GanttGridColumnName;
const QNStringId& s_captionStart = GTText::GanttGridColumnStart;
const QNStringId& s_captionFinish = GTText::GanttGridColumnFinish;
const QNStringId s_captionUnits("ReportResOverloadResourcePercentUse", u"Units");
const QNStringId& s_captionProject = GTText::ProjectGridColumnName;

// Indexed by Column, so the order must follow the enum. A column added there without a width here
// would get 0.
constexpr int kWidths[CGTReportResOverload::kColumnCount] = {220, 90, 90, 70, 220};

} // namespace

int CGTReportResOverload::GetShortNameKey() const { return s_shortName; }
int CGTReportResOverload::GetNameKey() const { return s_name; }
int CGTReportResOverload::GetDescriptionKey() const { return s_description; }

// The order must follow Column: Generate takes entry i as the caption of column i, and
// IsColumnShown looks up the parameter's columns by the same index.
ReportColumnSetup CGTReportResOverload::GetColumnSetup() const
{
    return {
        {true, s_captionName.Text()},  {true, s_captionStart.Text()},   {true, s_captionFinish.Text()},
        {true, s_captionUnits.Text()}, {true, s_captionProject.Text()},
    };
}

// Without a columns parameter every column counts as hidden, so no header or task cells are
// written. An index outside the parameter's own list is hidden too.
bool CGTReportResOverload::IsColumnShown(int index)
{
    auto* columns = FindParam<IGTRParamColums>(kGTRParamColumns);
    return columns && index >= 0 && index < columns->GetCount() && columns->GetAt(index)->IsShown();
}

// IsColumnShown has already turned away negative indexes; the test against kColumnCount protects
// kWidths when the parameter lists more columns than this report has.
INBRTableCell* CGTReportResOverload::AddColumnCell(INBRTableRow& row, int index)
{
    if (!IsColumnShown(index) || index >= kColumnCount)
        return nullptr;
    INBRTableCell* cell = row.AddCell(-1);
    cell->SetWidth(kWidths[index]);
    return cell;
}

INBRTableCell* CGTReportResOverload::AddTextCell(INBRTableRow& row, int index, const std::u16string& text)
{
    INBRTableCell* cell = AddColumnCell(row, index);
    if (cell)
        cell->SetText(text);
    return cell;
}

INBRTableCell* CGTReportResOverload::AddDateCell(INBRTableRow& row, int index, double date)
{
    INBRTableCell* cell = AddColumnCell(row, index);
    if (cell)
        cell->GetFirstText()->GetValue().SetDate(date);
    return cell;
}

// Units are a fraction of full time, so 1.5 is written as 150 percent.
INBRTableCell* CGTReportResOverload::AddUnitsCell(INBRTableRow& row, int index, double units)
{
    INBRTableCell* cell = AddColumnCell(row, index);
    if (cell)
        cell->GetFirstText()->GetValue().SetPercent(units * 100.0, 1);
    return cell;
}

// The project is reached through the task's tree item and that item's tree. A break anywhere in
// this chain gives an empty name, which also sorts before other names.
std::u16string CGTReportResOverload::ProjectNameOf(const IGTTask& task)
{
    IGTTreeItem* item = task.GetTreeItem();
    IGTTreeItemManager* tree = item ? item->GetTreeItemManager() : nullptr;
    IGTProject* project = tree ? tree->GetProject() : nullptr;
    return project ? project->GetName() : std::u16string();
}

// A strict comparison: equal entries are not less in either direction. Descending order swaps the
// operands rather than negating the result, because a negated test would call equal entries less
// than each other. An unknown or absent sort column makes all entries equal.
bool CGTReportResOverload::Less(const Entry& x, const Entry& y)
{
    auto* columns = FindParam<IGTRParamColums>(kGTRParamColumns);
    const int c = columns ? columns->GetSortColumn() : -1;
    const bool swap = columns && columns->IsDescending();
    const Entry& a = swap ? y : x;
    const Entry& b = swap ? x : y;
    switch (c) {
    case kName: return a.first->GetName() < b.first->GetName();
    case kStart: return a.first->GetDesignStart() < b.first->GetDesignStart();
    case kFinish: return a.first->GetDesignFinish() < b.first->GetDesignFinish();
    case kUnits: return a.second < b.second;
    case kProject: return ProjectNameOf(*a.first) < ProjectNameOf(*b.first);
    default: return false;
    }
}

// Both ends of the date range are inclusive: a load period ending exactly at start, or beginning
// exactly at finish, still counts.
std::vector<CGTReportResOverload::Entry> CGTReportResOverload::OverloadedTasks(const std::vector<GTRLoadPeriod>& periods,
                                                                              double start, double finish)
{
    std::vector<Entry> tasks;
    std::unordered_set<const IGTTask*> seen;
    for (const GTRLoadPeriod& p : periods) {
        // Units of exactly 1.0 are full time and are skipped. The skip comes before any task is
        // marked as seen, so a task met first in a normal period can still be listed from a later
        // overloaded one.
        if (!(p.units > 1.0) || p.start > finish || p.end < start)
            continue;
        // Only the first insertion succeeds, which fixes the units shown. If a task has 0.5 in the
        // first overloaded period and 0.8 in the next, the row shows 0.5.
        for (const auto& [task, units] : p.tasks)
            if (task && seen.insert(task).second)
                tasks.emplace_back(task, units);
    }
    return tasks;
}

void CGTReportResOverload::AddResourceRows(INBRTable& table, const GTRResource& resource,
                                           const std::vector<GTRLoadPeriod>& periods)
{
    IGTRParamDatePeriod* period = GetDatePeriodParam();
    const std::vector<Entry> tasks =
        OverloadedTasks(periods, period ? period->GetStart() : 0.0, period ? period->GetFinish() : 0.0);
    // Leaving before the title row is added keeps resources without overloaded tasks out of the
    // table altogether.
    if (tasks.empty())
        return;
    auto* columns = FindParam<IGTRParamColums>(kGTRParamColumns);
    std::vector<Entry> rows;
    if (!columns || columns->GetSortColumn() < 0) {
        rows = tasks;
    } else {
        // Each entry goes before the first row that is not less than it: a binary search
        // finds that place when the rows are ordered, which insertion keeps them.
        rows.reserve(tasks.size());
        for (const Entry& entry : tasks) {
            // Since the place found is before any equal row, ties come out in reverse of their
            // arrival. With units 0.5, 1.0 (A) already placed, a new 1.0 (B) goes between them,
            // giving 0.5, B, A.
            auto at = std::partition_point(rows.begin(), rows.end(), [&](const Entry& r) { return Less(r, entry); });
            rows.insert(at, entry);
        }
    }

    INBRTableCell& title = *table.AddRow(-1)->AddCell(-1);
    // The title spans the visible columns, so it stays as wide as the task rows below it.
    title.SetColSpan(columns ? columns->CountShown() : 1);
    title.SetText(resource.name);
    title.GetFirstText()->SetColor(255);
    for (const auto& [task, units] : rows) {
        INBRTableRow& row = *table.AddRow(-1);
        AddTextCell(row, kName, task->GetName());
        if (INBRTableCell* cell = AddDateCell(row, kStart, task->GetDesignStart()))
            cell->SetAlign(2);
        if (INBRTableCell* cell = AddDateCell(row, kFinish, task->GetDesignFinish()))
            cell->SetAlign(2);
        if (INBRTableCell* cell = AddUnitsCell(row, kUnits, units))
            cell->SetAlign(0);
        AddTextCell(row, kProject, ProjectNameOf(*task));
    }
}

void CGTReportResOverload::Generate(INBRReportStoreManager& store)
{
    INBRTable& table = *store.GetRoot()->AddTable(-1);
    INBRTableRow& header = *table.AddRow(-1);
    auto* columns = FindParam<IGTRParamColums>(kGTRParamColumns);
    const ReportColumnSetup setup = GetColumnSetup();
    for (int i = 0; i < kColumnCount; ++i) {
        if (INBRTableCell* cell = AddTextCell(header, i, setup[static_cast<size_t>(i)].second)) {
            cell->SetAlign(2);
            if (columns && columns->GetSortColumn() == i)
                cell->GetFirstText()->SetBold(true);
        }
    }
    // The header is already written by now, so a report without a manager or resource source still
    // shows its captions.
    const IGTRResourceSource* source = GetManager() ? GetManager()->GetResourceSource() : nullptr;
    if (!source)
        return;
    // One vector serves all resources; its contents are used only after GetLoadPeriods has
    // answered true for the current one.
    std::vector<GTRLoadPeriod> periods;
    for (const GTRResource& resource : source->GetResources())
        if (source->GetLoadPeriods(resource.id, periods))
            AddResourceRows(table, resource, periods);
}

} // namespace qn
