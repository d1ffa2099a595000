/*
 * Produces the family of task list reports, which differ only in their filter, texts and whether
 * they take a date period. Generate first calls BuildRows, which walks each chosen project's tree,
 * keeps the tasks that PassesFilter accepts together with the phases above them, and lets
 * SortSiblings reorder them within their parents. It then writes one table per project from
 * m_rows, with AddTaskRow filling the cells. The concrete reports are stamped out by a macro at
 * the end. Column indexes are shared by the setup, the looks, the sort keys and the cell switch,
 * so they must change together.
 */
#include "reports/GTReportTaskBase.h"

#include "kernel/QNKernel.h"
#include "kernel/QNStringManager.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTClassID.h"
#include "model/GTProject.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"
#include "reports/GTRParamManager.h"
#include "reports/GTRResourceSource.h"
#include "reports/GTRTexts.h"
#include "reports/GTReportManager.h"
#include "reports/NBRRoot.h"
#include "reports/NBRTable.h"
#include "reports/NBRTableCell.h"
#include "reports/NBRTableRow.h"
#include "reports/NBRText.h"
#include "reports/NBReportStoreManager.h"

#include <algorithm>
#include <cmath>

namespace qn {

namespace {

// Tolerance for completion, which is a fraction from 0 to 1. A task at 0.9999999 counts as
// completed, so rounding left over from a calculation does not keep it in progress.
constexpr double kEpsilon = 1e-6;

const QNStringId& s_captionName = GTText::GanttGridColumnName;
const QNStringId& s_captionDuration = GTText::GanttGridColumnDuration;
const QNStringId& s_captionStart = GTText::GanttGridColumnStart;
const QNStringId& s_captionFinish = GTText::GanttGridColumnFinish;
const QNStringId& s_captionComplete = GTText::GanttGridColumnComplete;
const QNStringId& s_captionDeadline = GTText::GanttGridColumnDeadline;
const QNStringId& s_captionCost = GTText::GanttGridColumnCost;
const QNStringId& s_captionBaseCost = GTText::GanttGridColumnBaseCost;
const QNStringId& s_captionResources = GTText::CaptionForResourceName;

struct ColumnLook {
    int width;
    int align;
};
// Width and alignment per column, in the order of the column enum. GetColumnWidth and
// GetColumnAlign are the bounds-checked way in.
constexpr ColumnLook kColumns[CGTReportTaskBase::kColumnCount] = {
    {40, 0}, {220, 1}, {70, 0}, {90, 2}, {90, 2}, {60, 0}, {90, 2}, {100, 0}, {100, 0}, {200, 1},
};

struct ReportTexts {
    QNStringId name, shortName, description;
};

// The key must be a string literal, because the parts are joined at compile time: "TaskAll" gives
// the ids ReportTaskAllName, ReportTaskAllShortName and ReportTaskAllDescription.
#define GT_REPORT_TEXTS(key, name, shortName, description)                                                              \
    ReportTexts { {"Report" key "Name", name}, {"Report" key "ShortName", shortName}, {"Report" key "Description", description} }

const ReportTexts s_all = GT_REPORT_TEXTS("TaskAll", u"All tasks", u"all_tasks", u"Show list of all tasks without any filters");
const ReportTexts s_allPeriod = GT_REPORT_TEXTS("TaskAllPeriod", u"Tasks for period", u"period_tasks", u"Show list of tasks for period");
const ReportTexts s_begin = GT_REPORT_TEXTS("TaskBegin", u"Unstarted tasks", u"unstarted_tasks", u"Show list of unstarted tasks");
const ReportTexts s_beginPeriod = GT_REPORT_TEXTS("TaskBeginPeriod", u"Unstarted tasks for period", u"unstarted_period_tasks",
                                                  u"Show list of unstarted tasks for period");
const ReportTexts s_end = GT_REPORT_TEXTS("TaskEnd", u"Completed tasks", u"completed_tasks", u"Show list of completed tasks");
const ReportTexts s_endPeriod = GT_REPORT_TEXTS("TaskEndPeriod", u"Completed tasks for period", u"completed_period_tasks",
                                                u"Show list of completed tasks for period");
const ReportTexts s_process = GT_REPORT_TEXTS("TaskProcess", u"Tasks In Progress", u"process_tasks",
                                              u"Show list of tasks which have completeness greater than zero");
const ReportTexts s_processPeriod = GT_REPORT_TEXTS("TaskProcessPeriod", u"Tasks In Progress for period", u"progress_period_tasks",
                                                    u"Show list of tasks which have completeness greater than zero for period");
const ReportTexts s_firstLevel = GT_REPORT_TEXTS("TaskFirstLevel", u"Top Level Tasks", u"top_level_tasks", u"Top Level Tasks");

#undef GT_REPORT_TEXTS

} // namespace

// HasPeriod decides whether the date period is offered. A report whose filter calls InPeriod has
// to answer true there.
std::vector<int> CGTReportTaskBase::GetParamKinds() const
{
    if (HasPeriod())
        return {kGTRParamDatePeriod, kGTRParamProjects, kGTRParamColumns};
    return {kGTRParamProjects, kGTRParamColumns};
}

// Entry i describes column i everywhere else: the sort column, GetColumnWidth and the switches in
// SortSiblings and AddTaskRow use the same index. Moving an entry here means moving it in the enum
// and in kColumns.
ReportColumnSetup CGTReportTaskBase::GetColumnSetup() const
{
    return {
        {false, u"#"},
        {true, s_captionName.Text()},
        {true, s_captionDuration.Text()},
        {true, s_captionStart.Text()},
        {true, s_captionFinish.Text()},
        {true, s_captionComplete.Text()},
        {true, s_captionDeadline.Text()},
        {true, s_captionCost.Text()},
        {true, s_captionBaseCost.Text()},
        {true, s_captionResources.Text()},
    };
}

// An index outside the table gives width 0 instead of reading past kColumns.
int CGTReportTaskBase::GetColumnWidth(int column)
{
    return column >= 0 && column < kColumnCount ? kColumns[column].width : 0;
}

int CGTReportTaskBase::GetColumnAlign(int column)
{
    return column >= 0 && column < kColumnCount ? kColumns[column].align : 1;
}

// Together with IsTaskInProgress and IsTaskCompleted this splits the range of completion without
// gap or overlap: up to the tolerance, strictly between, and from one minus the tolerance.
// Changing a bound in one of them means changing its neighbour.
bool CGTReportTaskBase::IsTaskUnstarted(const IGTTask& task)
{
    return task.GetComplete() <= kEpsilon;
}

// Both ends are strict, so a completed task is not in progress: 0.5 passes, 1.0 does not.
bool CGTReportTaskBase::IsTaskInProgress(const IGTTask& task)
{
    const double complete = task.GetComplete();
    return complete > kEpsilon && complete < 1.0 - kEpsilon;
}

bool CGTReportTaskBase::IsTaskCompleted(const IGTTask& task)
{
    return task.GetComplete() >= 1.0 - kEpsilon;
}

// Dates are day numbers with the time as the fraction, and the period is widened to whole days:
// from the midnight that begins its first day to the midnight that ends its last. For a period of
// 100.4 to 102.2 a task passes if it starts before 103 and finishes after 100. One starting at
// 102.75 is in; one finishing at exactly 100.0 is out.
bool CGTReportTaskBase::IsTaskInPeriod(const IGTTask& task, double start, double finish)
{
    // The scheduled dates: the entered ones may be unset or overruled by links.
    return task.GetDesignStart() < std::trunc(finish) + 1.0 && task.GetDesignFinish() > std::trunc(start);
}

// Without a date period parameter no task passes, rather than all of them.
bool CGTReportTaskBase::InPeriod(const IGTTask& task)
{
    IGTRParamDatePeriod* period = GetDatePeriodParam();
    return period && IsTaskInPeriod(task, period->GetStart(), period->GetFinish());
}

// Names are joined with "; " in the order the source gives them. The result is both the cell text
// and the sort key of the resources column; it is empty when there is no manager or source.
std::u16string CGTReportTaskBase::ResourceNames(const IGTTask& task) const
{
    std::u16string joined;
    const IGTRResourceSource* resources = GetManager() ? GetManager()->GetResourceSource() : nullptr;
    if (!resources)
        return joined;
    for (const std::u16string& name : resources->GetAssignedResourceNames(task)) {
        if (!joined.empty())
            joined += u"; ";
        joined += name;
    }
    return joined;
}

// Rebuilds m_rows from scratch, one entry per project found. It relies on the iterator giving a
// parent before its children, since the path of ancestors is built up from the items already
// visited.
void CGTReportTaskBase::BuildRows()
{
    m_rows.clear();
    auto* columns = FindParam<IGTRParamColums>(kGTRParamColumns);
    auto* projects = FindParam<IGTRParamProjects>(kGTRParamProjects);
    if (!projects)
        return;
    const int sortColumn = columns ? columns->GetSortColumn() : -1;
    const bool descending = columns && columns->IsDescending();

    struct Frame {
        IGTTreeItem* item;
        bool listed;
    };
    std::vector<Frame> path; // the ancestors of the current item, root excluded
    for (int p = 0; p < projects->GetCount(); ++p) {
        // A chosen project that can no longer be found, or has no tree, is passed over and gets no
        // table.
        IGTProject* project = GTRFindProject(GetKernel(), projects->GetAt(p));
        IGTTreeItemManager* tree = project ? project->GetTreeItemManager() : nullptr;
        if (!tree)
            continue;
        // The entry is added before any task is tested, so a project in which nothing passes still
        // gets its title and header. The reference holds only until the next emplace_back on
        // m_rows, which comes with the next project.
        ProjectRows& entry = m_rows.emplace_back(ProjectRows{project, {}});
        path.clear();
        for (IteratorT<IGTTreeItem> it = tree->GetItems(nullptr, EntersInsertedProjects()); !it.IsEnd(); it.Next()) {
            IGTTreeItem* item = it.GetCurrent();
            IGTTreeItem* parent = item->GetParent();
            // Drops finished branches until the item's parent is on top. With A and B on the path,
            // where B is a child of A, a further child of A removes B and leaves A.
            while (!path.empty() && path.back().item != parent)
                path.pop_back();
            // The level is normally the number of ancestors on the path, 0 for a top item. If the
            // path is empty although the parent has a parent of its own, the path cannot tell the
            // depth and the item's own level is taken.
            const std::int32_t level = path.empty() && parent && parent->GetParent() ? item->GetLevel()
                                                                                       : static_cast<std::int32_t>(path.size());
            // The task must be tested first, because the filters defined at the end dereference it
            // without a check.
            const bool passes = item->GetTask() && PassesFilter(item, level);
            if (passes) {
                // Phases above that failed their own test come in now, ahead of this item,
                // which keeps the rows in visiting order.
                for (size_t i = 0; i < path.size(); ++i) {
                    Frame& frame = path[i];
                    IGTTask* task = frame.item->GetTask();
                    // The listed flag makes a phase appear once, however many of its descendants
                    // pass. Ancestors without a task, or that are not phases, are left out.
                    if (!frame.listed && task && task->IsPhase()) {
                        // Counts back from the item's level to that of the ancestor. For an item
                        // at level 2 with two ancestors, i = 0 gives 2 - 2 = 0 and i = 1 gives 2 -
                        // 1 = 1.
                        entry.rows.push_back({frame.item, level - static_cast<std::int32_t>(path.size() - i)});
                        frame.listed = true;
                    }
                }
                entry.rows.push_back({item, level});
            }
            // Items that failed are pushed as well, since a passing descendant may need them; the
            // flag records that they have no row yet.
            path.push_back({item, passes});
        }
        if (sortColumn >= 0)
            SortSiblings(entry, sortColumn, descending);
    }
}

void CGTReportTaskBase::SortSiblings(ProjectRows& entry, int sortColumn, bool descending) const
{
    // Each listed row's nearest listed ancestor, from the levels of the rows in visiting
    // order; then every sibling group is sorted on its own and the tree walked again.
    // Ties: the row visited later comes first (rows without a deadline keep their order).
    const size_t n = entry.rows.size();
    // Each row lands in exactly one group. Rows at levels 0, 1, 1, 0 give group 0 the rows 1 and
    // 2, and the top group, index 4, the rows 0 and 3.
    std::vector<std::vector<size_t>> children(n + 1); // index n: the project's top
    std::vector<size_t> open;
    for (size_t r = 0; r < n; ++r) {
        // The open rows have strictly rising levels. Closing those at the same or a deeper level
        // leaves the nearest listed ancestor on top, even when levels between the two are not
        // listed.
        while (!open.empty() && entry.rows[open.back()].level >= entry.rows[r].level)
            open.pop_back();
        children[open.empty() ? n : open.back()].push_back(r);
        open.push_back(r);
    }

    struct Key {
        std::u16string text;
        double number = 0.0;
        bool present = true;
    };
    // Keys are worked out once per row before sorting; otherwise every comparison would fetch the
    // values again and, for resources, join the names anew.
    std::vector<Key> keys(n);
    const bool textKey = sortColumn == kName || sortColumn == kResources;
    for (size_t r = 0; r < n; ++r) {
        const IGTTask* task = entry.rows[r].item->GetTask();
        if (!task)
            continue;
        Key& key = keys[r];
        switch (sortColumn) {
        case kName: key.text = task->GetName(); break;
        case kDuration: key.number = task->GetDesignDuration(); break;
        case kStart: key.number = task->GetDesignStart(); break;
        case kFinish: key.number = task->GetDesignFinish(); break;
        case kComplete: key.number = task->GetComplete(); break;
        case kDeadline:
            // Only the deadline can be absent. Such rows are set apart below instead of being
            // compared by their placeholder 0.
            key.present = task->HasDeadline();
            key.number = key.present ? task->GetDeadline() : 0.0;
            break;
        case kCost: key.number = task->GetCost(); break;
        case kBaseCost: key.number = task->GetBaseCost(); break;
        case kResources: key.text = ResourceNames(*task); break;
        default: break;
        }
    }
    // Descending order swaps the operands, so equal keys stay equal and the stable sort leaves
    // them in the order it was given.
    auto before = [&](size_t a, size_t b) {
        const Key& x = descending ? keys[b] : keys[a];
        const Key& y = descending ? keys[a] : keys[b];
        return textKey ? x.text < y.text : x.number < y.number;
    };
    for (std::vector<size_t>& group : children) {
        if (group.size() < 2)
            continue;
        std::vector<size_t> missing; // no deadline: first when ascending, last when descending
        std::vector<size_t> keyed;
        // Collecting from the back puts later rows first, and the stable sort preserves that among
        // equals. Rows 4, 7, 9 with keys 2, 1, 2 are collected as 9, 7, 4 and sorted ascending to
        // 7, 9, 4.
        for (auto it = group.rbegin(); it != group.rend(); ++it)
            (keys[*it].present ? keyed : missing).push_back(*it);
        // Undoes the backward collection, so the rows without a deadline return to visiting order.
        std::reverse(missing.begin(), missing.end());
        std::stable_sort(keyed.begin(), keyed.end(), before);
        group.clear();
        if (!descending)
            group.insert(group.end(), missing.begin(), missing.end());
        group.insert(group.end(), keyed.begin(), keyed.end());
        if (descending)
            group.insert(group.end(), missing.begin(), missing.end());
    }

    std::vector<Row> sorted;
    sorted.reserve(n);
    // An explicit stack instead of recursion, starting with the top group. Each row is written
    // before its children, so a subtree moves as a whole with its parent.
    std::vector<std::pair<size_t, size_t>> walk{{n, 0}}; // group, next child
    while (!walk.empty()) {
        // Both names refer into the top element of the stack. The child counter must therefore be
        // advanced before the push_back below, which may move the elements and leave these
        // references dangling.
        auto& [group, next] = walk.back();
        if (next == children[group].size()) {
            walk.pop_back();
            continue;
        }
        const size_t r = children[group][next++];
        sorted.push_back(entry.rows[r]);
        walk.push_back({r, 0});
    }
    entry.rows = std::move(sorted);
}

// The rows are rebuilt on each call, so the output follows the parameters as they stand now.
// Without a columns parameter nothing is written.
void CGTReportTaskBase::Generate(INBRReportStoreManager& store)
{
    BuildRows();
    auto* columns = FindParam<IGTRParamColums>(kGTRParamColumns);
    if (!columns)
        return;
    for (const ProjectRows& entry : m_rows) {
        INBRTable& table = *store.GetRoot()->AddTable(-1);
        table.SetCellSpacing(2);

        INBRTableRow& titleRow = *table.AddRow(-1);
        titleRow.SetHeading(true);
        INBRTableCell& title = *titleRow.AddCell(-1);
        title.SetText(u"  " + entry.project->GetName());
        title.GetFirstText()->SetBold(true);
        title.SetColSpan(columns->CountShown());

        INBRTableRow& header = *table.AddRow(-1);
        header.SetHeading(true);
        // The loop runs over all columns and skips the hidden ones, so i remains the real column
        // index that the width and the sort column are matched against.
        for (int i = 0; i < columns->GetCount(); ++i) {
            IGTRColumnInfo* column = columns->GetAt(i);
            if (!column->IsShown())
                continue;
            INBRTableCell& cell = *header.AddCell(-1);
            cell.SetWidth(GetColumnWidth(i));
            cell.SetAlign(2);
            cell.SetText(column->GetName());
            if (i == columns->GetSortColumn())
                cell.GetFirstText()->SetBold(true);
        }
        // All durations in one table are shown in the unit of the project's summary task, which
        // makes rows entered in different units comparable.
        const int durationUnit = DurationUnitOf(*entry.project);
        // Numbers follow the final, sorted order and start again at 1 in each project. Phases
        // brought in for their children are numbered too.
        int n = 0;
        for (const Row& row : entry.rows)
            AddTaskRow(table, ++n, row, durationUnit);
    }
}

// Unit code 2 is the fallback for a project without a summary task.
int CGTReportTaskBase::DurationUnitOf(const IGTProject& project)
{
    const IGTTask* summary = project.GetSummaryTask();
    return summary ? summary->GetDurationUnit() : 2;
}

// Gives null when there is no kernel or object manager, or when the managed object is of another
// type, so the caller has to test the result.
const IGTCalendarManagerMS* CGTReportTaskBase::Calendars() const
{
    CQNKernel* kernel = GetKernel();
    return kernel && kernel->GetObjectManager()
               ? dynamic_cast<IGTCalendarManagerMS*>(
                     kernel->GetObjectManager()->GetManagerObject(kGTClassCalendarManagerMS))
               : nullptr;
}

void CGTReportTaskBase::AddTaskRow(INBRTable& table, int n, const Row& row, int durationUnit)
{
    auto* columns = FindParam<IGTRParamColums>(kGTRParamColumns);
    const IGTTask* task = row.item->GetTask();
    INBRTableRow& line = *table.AddRow(-1);
    for (int i = 0; i < columns->GetCount(); ++i) {
        if (!columns->GetAt(i)->IsShown())
            continue;
        INBRTableCell& cell = *line.AddCell(-1);
        INBRText& text = *cell.GetFirstText();
        if (task && task->IsPhase())
            text.SetBold(true);
        cell.SetWidth(GetColumnWidth(i));
        cell.SetAlign(GetColumnAlign(i));
        // The cell has been added and sized by now, so a row without a task still keeps its
        // columns aligned with the header.
        if (!task)
            continue;
        switch (i) {
        case kNumber: text.GetValue().SetInteger(n, {}, 3); break;
        case kName: {
            // The indent is repeated level + 1 times: once at level 0, three times at level 2. It
            // shows the hierarchy, as the table itself is flat.
            std::u16string name = u" ";
            for (std::int32_t l = 0; l <= row.level; ++l)
                name += u"##SPACE## ##SPACE##";
            cell.SetText(name + task->GetName() + u" ");
            break;
        }
        case kDuration: {
            double duration = task->GetDesignDurationInUnit();
            // Units are converted by way of days, using the calendar manager's own factors. The
            // step is skipped when the task already uses the table's unit.
            if (const IGTCalendarManagerMS* calendars = Calendars(); calendars && task->GetDurationUnit() != durationUnit)
                duration = calendars->DaysToUnit(calendars->UnitToDays(duration, task->GetDurationUnit()), durationUnit);
            text.GetValue().SetDuration(duration, durationUnit);
            break;
        }
        case kStart: text.GetValue().SetDate(task->GetDesignStart()); break;
        case kFinish: text.GetValue().SetDate(task->GetDesignFinish()); break;
        // Completion is kept as a fraction, so 0.25 is written as 25 percent.
        case kComplete: text.GetValue().SetPercent(task->GetComplete() * 100.0, 1); break;
        case kDeadline:
            if (task->HasDeadline())
                text.GetValue().SetDate(task->GetDeadline());
            else
                cell.SetText(u"--");
            break;
        case kCost: text.GetValue().SetCost(task->GetCost()); break;
        case kBaseCost: text.GetValue().SetCost(task->GetBaseCost()); break;
        case kResources: cell.SetText(u" " + ResourceNames(*task) + u" "); break;
        default: break;
        }
    }
}

// The test is pasted into PassesFilter, so it may use the names item, task and level. They are
// marked maybe_unused because a test such as true needs none of them. The task is dereferenced
// unchecked, which is why BuildRows tests for one before it calls the filter.
#define GT_DEFINE_TASK_REPORT(Class, id, bitmap, texts, period, test)                                                  \
    int Class::GetId() const { return id; }                                                                            \
    int Class::GetBitmapId() const { return bitmap; }                                                                  \
    int Class::GetShortNameKey() const { return texts.shortName; }                                                     \
    int Class::GetNameKey() const { return texts.name; }                                                               \
    int Class::GetDescriptionKey() const { return texts.description; }                                                 \
    bool Class::HasPeriod() const { return period; }                                                                   \
    bool Class::PassesFilter([[maybe_unused]] IGTTreeItem* item, [[maybe_unused]] std::int32_t level)                  \
    {                                                                                                                  \
        [[maybe_unused]] const IGTTask& task = *item->GetTask();                                                       \
        return test;                                                                                                   \
    }

// The fifth argument must be true wherever the test calls InPeriod, since it makes GetParamKinds
// list the date period. The last report passes only level 0, so no phases are ever added above its
// rows.
GT_DEFINE_TASK_REPORT(CGTReportTaskAll, GTReportTaskAll, 1134, s_all, false, true)
GT_DEFINE_TASK_REPORT(CGTReportTaskAllPeriod, GTReportTaskAllPeriod, 1138, s_allPeriod, true, InPeriod(task))
GT_DEFINE_TASK_REPORT(CGTReportTaskBegin, GTReportTaskBegin, 1135, s_begin, false, IsTaskUnstarted(task))
GT_DEFINE_TASK_REPORT(CGTReportTaskBeginPeriod, GTReportTaskBeginPeriod, 1139, s_beginPeriod, true, IsTaskUnstarted(task) && InPeriod(task))
GT_DEFINE_TASK_REPORT(CGTReportTaskEnd, GTReportTaskEnd, 1136, s_end, false, IsTaskCompleted(task))
GT_DEFINE_TASK_REPORT(CGTReportTaskEndPeriod, GTReportTaskEndPeriod, 1140, s_endPeriod, true, IsTaskCompleted(task) && InPeriod(task))
GT_DEFINE_TASK_REPORT(CGTReportTaskProcess, GTReportTaskProcess, 1137, s_process, false, IsTaskInProgress(task))
GT_DEFINE_TASK_REPORT(CGTReportTaskProcessPeriod, GTReportTaskProcessPeriod, 1141, s_processPeriod, true, IsTaskInProgress(task) && InPeriod(task))
GT_DEFINE_TASK_REPORT(CGTReportTaskFirstLevel, GTReportTaskFirstLevel, 1142, s_firstLevel, false, level == 0)

#undef GT_DEFINE_TASK_REPORT

} // namespace qn
