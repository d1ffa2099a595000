/*
 * Builds two reports on who works on what. The first lists every chosen resource's assignments per
 * project: Generate filters and sorts them and hands them to AddAssignmentRow, and the row
 * builders all ask IsColumnShown, so titles, headers and rows agree on the visible columns. The
 * second leaves the table layout to its base class and supplies only the filters and the cell
 * contents; its resource cells feed the period sums that its total cells print later. Both read
 * work from the resource source in days and convert it through the calendar manager.
 */
#include "kernel/QNKernelObject.h"
#include "kernel/QNStringManager.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTClassID.h"
#include "model/GTModelKernel.h"
#include "model/GTProject.h"
#include "model/GTTask.h"
#include "reports/GTRParamManager.h"
#include "reports/GTReportManager.h"
#include "reports/GTReportTaskBase.h"
#include "reports/GTReport_WhoDoesWhatThen.h"
#include "reports/GTReport_WhoDoesWork.h"
#include "reports/NBRRoot.h"
#include "reports/NBRTable.h"
#include "reports/NBRTableCell.h"
#include "reports/NBRTableRow.h"
#include "reports/NBRText.h"
#include "reports/NBReportStoreManager.h"

#include <algorithm>

namespace qn {

namespace {

const QNStringId s_whoName("ReportWhoDoesWhatName", u"Who Does What...");
const QNStringId s_whoShortName("ReportWhoDoesWhatShortName", u"who_does_what");
const QNStringId s_whoDescription("ReportWhoDoesWhatDescription", u"Who Does What...");
const QNStringId s_whenName("ReportWhoDoesWhatWhenName", u"Who Does What When...");
const QNStringId s_whenShortName("ReportWhoDoesWhatWhenShortName", u"WhoDoesWhatWhen");
const QNStringId s_whenDescription("ReportWhoDoesWhatWhenDescription", u"Who Does What When...");

const QNStringId s_columnTaskName("ReportWhoDoesWhatColumnTaskName", u"Task Name");
const QNStringId s_columnUnits("ReportWhoDoesWhatColumnUnits", u"Units");
const QNStringId s_columnWork("ReportWhoDoesWhatColumnWork", u"Work");
const QNStringId s_columnActual("ReportWhoDoesWhatColumnActual", u"Actual");
const QNStringId s_columnRemaining("ReportWhoDoesWhatColumnRemaining", u"Remaining");
const QNStringId s_columnStart("ReportWhoDoesWhatColumnStart", u"Start");
const QNStringId s_columnFinish("ReportWhoDoesWhatColumnFinish", u"Finish");

struct ColumnLook {
    int width;
    int align;
};
// Indexed by column number, in the same order as the captions in GetColumnSetup; change both
// together, or a caption lands on a column sized for another. With all columns shown the widths
// add up to 705.
constexpr ColumnLook kColumns[CGTReport_WhoDoesWork::kColumnCount] = {
    {25, 0}, {300, 1}, {50, 0}, {50, 0}, {70, 0}, {70, 0}, {70, 2}, {70, 2},
};

// Gives null when there is no kernel, no object manager, or the managed object is not a calendar
// manager, so callers need a fallback for the conversion.
IGTCalendarManagerMS* CalendarsOf(CQNKernel* kernel)
{
    if (!kernel || !kernel->GetObjectManager())
        return nullptr;
    return dynamic_cast<IGTCalendarManagerMS*>(kernel->GetObjectManager()->GetManagerObject(kGTClassCalendarManagerMS));
}

double ActualWork(const IGTTask& task, double work) { return task.GetComplete() * work; }
double RemainingWork(const IGTTask& task, double work) { return (1.0 - task.GetComplete()) * work; }

} // namespace

// ---- report 11 ----

int CGTReport_WhoDoesWork::GetShortNameKey() const { return s_whoShortName; }
int CGTReport_WhoDoesWork::GetNameKey() const { return s_whoName; }
int CGTReport_WhoDoesWork::GetDescriptionKey() const { return s_whoDescription; }

std::vector<int> CGTReport_WhoDoesWork::GetParamKinds() const
{
    return {kGTRParamProjects, kGTRParamResources, kGTRParamColumns, kGTRParamDatePeriod};
}

ReportColumnSetup CGTReport_WhoDoesWork::GetColumnSetup() const
{
    return {
        {false, u"#"},
        {true, s_columnTaskName.Text()},
        {true, s_columnUnits.Text()},
        {true, s_columnWork.Text()},
        {true, s_columnActual.Text()},
        {true, s_columnRemaining.Text()},
        {true, s_columnStart.Text()},
        {true, s_columnFinish.Text()},
    };
}

// A missing columns parameter, or one with too few entries, counts as shown; a column is hidden
// only when its own entry says so. The index must not be negative, which AddColumnCell tests
// before calling.
bool CGTReport_WhoDoesWork::IsColumnShown(int index)
{
    auto* columns = FindParam<IGTRParamColums>(kGTRParamColumns);
    return !columns || index >= columns->GetCount() || columns->GetAt(index)->IsShown();
}

// Index -1 asks for the width of the whole table, summed over the shown columns: hiding Units
// turns 705 into 655. Any other index out of range gives 0.
int CGTReport_WhoDoesWork::GetColumnWidth(int index)
{
    if (index >= 0 && index < kColumnCount)
        return kColumns[index].width;
    if (index != -1)
        return 0;
    int sum = 0;
    for (int i = 0; i < kColumnCount; ++i)
        if (IsColumnShown(i))
            sum += kColumns[i].width;
    return sum;
}

// Returns null for a hidden or unknown column, and the caller must skip it. No empty cell is
// added, so later cells move left just as they do in the header row.
INBRTableCell* CGTReport_WhoDoesWork::AddColumnCell(INBRTableRow& row, int index)
{
    if (index < 0 || index >= kColumnCount || !IsColumnShown(index))
        return nullptr;
    INBRTableCell& cell = *row.AddCell(-1);
    cell.SetAlign(kColumns[index].align);
    cell.SetWidth(kColumns[index].width);
    if (index == kTaskName)
        cell.SetWrap(true);
    cell.GetFirstText()->SetSize(3);
    return &cell;
}

// Covers the task's whole design span, not the chosen date period, so a task only partly inside
// the period still shows its full work.
double CGTReport_WhoDoesWork::Work(const IGTRResourceSource& source, const GTRAssignment& assignment, int unit)
{
    if (!assignment.task)
        return 0.0;
    // Not use x scheduled duration: with workers on different calendars the task's span is
    // the union of their working time, more than any one of them works.
    IGTTask& task = *assignment.task;
    const double days =
        source.GetWorkForTask(assignment.resource, task.GetDesignStart(), task.GetDesignFinish(), task);
    // The kernel is reached by casting the task interface across to its kernel object. If that
    // fails, or there is no calendar manager, the amount stays in days.
    const auto* object = dynamic_cast<const CQNKernelObject*>(&task);
    IGTCalendarManagerMS* calendars = object ? CalendarsOf(object->GetKernel()) : nullptr;
    return calendars ? calendars->DaysToUnit(days, unit) : days;
}

void CGTReport_WhoDoesWork::AddTitleRow(INBRTable& table, const std::u16string& text)
{
    // The title spans the columns that are shown, not a fixed eight, so that hiding columns
    // does not leave a title wider than the rows below it.
    int shown = 0;
    for (int i = 0; i < kColumnCount; ++i)
        shown += IsColumnShown(i) ? 1 : 0;
    INBRTableCell& cell = *table.AddRow(-1)->AddCell(-1);
    cell.SetColSpan(std::max(shown, 1));
    cell.SetWidth(GetColumnWidth(-1));
    cell.SetAlign(1);
    cell.SetText(text);
    cell.GetFirstText()->SetBold(true);
}

// Captions come from the columns parameter, so a column without an entry there is shown with an
// empty caption.
void CGTReport_WhoDoesWork::AddColumnHeaderRow(INBRTable& table)
{
    auto* columns = FindParam<IGTRParamColums>(kGTRParamColumns);
    INBRTableRow& row = *table.AddRow(-1);
    for (int i = 0; i < kColumnCount; ++i) {
        if (!IsColumnShown(i))
            continue;
        INBRTableCell& cell = *row.AddCell(-1);
        cell.SetAlign(2);
        cell.SetWidth(kColumns[i].width);
        const IGTRColumnInfo* info = columns && i < columns->GetCount() ? columns->GetAt(i) : nullptr;
        cell.SetText(info ? info->GetName() : std::u16string());
        cell.GetFirstText()->SetSize(3);
        if (columns && i == columns->GetSortColumn())
            cell.GetFirstText()->SetBold(true);
    }
}

// The work arrives already converted to the unit, so the printed figures are the ones the sort
// compared. For a resource whose type is not 1 no row is added.
void CGTReport_WhoDoesWork::AddAssignmentRow(INBRTable& table, const GTRResource& resource,
                                             const GTRAssignment& assignment, double work, int unit,
                                             int number)
{
    if (resource.type != 1 || !assignment.task)
        return;
    IGTTask& task = *assignment.task;
    INBRTableRow& row = *table.AddRow(-1);
    for (int i = 0; i < kColumnCount; ++i) {
        INBRTableCell* cell = AddColumnCell(row, i);
        if (!cell)
            continue;
        CNBRValue& value = cell->GetFirstText()->GetValue();
        switch (i) {
        case kNumber: value.SetInteger(number, {}, 3); break;
        case kTaskName: cell->GetFirstText()->SetText(task.GetName()); break;
        case kUnits: value.SetPercent(assignment.use, 1); break;
        case kWork: value.SetDuration(work, unit); break;
        case kActual: value.SetDuration(ActualWork(task, work), unit); break;
        case kRemaining: value.SetDuration(RemainingWork(task, work), unit); break;
        case kStart: value.SetDate(task.GetDesignStart()); break;
        case kFinish: value.SetDate(task.GetDesignFinish()); break;
        default: break;
        }
    }
}

// Everything goes into one table: a project title, then for each resource a title, a header row
// and its assignments. The header is written even when no assignment passes the filter.
void CGTReport_WhoDoesWork::Generate(INBRReportStoreManager& store)
{
    auto* projects = FindParam<IGTRParamProjects>(kGTRParamProjects);
    auto* resources = FindParam<IGTRParamResources>(kGTRParamResources);
    auto* columns = FindParam<IGTRParamColums>(kGTRParamColumns);
    if (!projects || !resources || !columns)
        return;
    IGTRParamDatePeriod* period = GetDatePeriodParam();
    // Without a date period both limits are 0, and only a task whose span includes 0 passes the
    // overlap test below.
    const double from = period ? period->GetStart() : 0.0;
    const double to = period ? period->GetFinish() : 0.0;
    const int sortColumn = columns->GetSortColumn();
    const bool descending = columns->IsDescending();
    const IGTRResourceSource* source = GetManager() ? GetManager()->GetResourceSource() : nullptr;

    INBRTable& table = *store.GetRoot()->AddTable(-1);
    table.SetWidth(GetColumnWidth(-1));

    // Each row's work is read once; the sort compares it many times.
    struct Listed {
        GTRAssignment assignment;
        double work;
    };
    auto value = [&](const Listed& row) -> double {
        IGTTask& task = *row.assignment.task;
        switch (sortColumn) {
        case kUnits: return row.assignment.use;
        case kWork: return row.work;
        case kActual: return ActualWork(task, row.work);
        case kRemaining: return RemainingWork(task, row.work);
        case kStart: return task.GetDesignStart();
        case kFinish: return task.GetDesignFinish();
        default: return 0.0;
        }
    };
    // Descending order swaps the operands instead of negating the result. Negation would put two
    // equal rows each before the other, which breaks the strict ordering std::stable_sort
    // requires; with the swap, two rows of 8 keep their order either way.
    auto before = [&](const Listed& x, const Listed& y) {
        const Listed& a = descending ? y : x;
        const Listed& b = descending ? x : y;
        if (sortColumn == kTaskName)
            return a.assignment.task->GetName() < b.assignment.task->GetName();
        return value(a) < value(b);
    };
    // The number column is no sort key: the rows then keep the source's order, and numbers are
    // handed out after sorting, so they run from 1 in either case.
    const bool sorted = sortColumn >= kTaskName && sortColumn <= kFinish;

    std::vector<Listed> list;
    for (int p = 0; p < projects->GetCount(); ++p) {
        IGTProject* project = GTRFindProject(GetKernel(), projects->GetAt(p));
        if (!project)
            continue;
        AddTitleRow(table, project->GetName());
        const int unit = CGTReportTaskBase::DurationUnitOf(*project);
        for (int r = 0; r < resources->GetCount(); ++r) {
            // A null source yields no resource, so past the check below the source can be
            // dereferenced without another test.
            const std::optional<GTRResource> resource = source ? source->FindResource(resources->GetAt(r)) : std::nullopt;
            if (!resource)
                continue;
            AddTitleRow(table, u"   " + resource->name);
            list.clear();
            for (const GTRAssignment& a : source->GetAssignmentsOfResource(resource->id)) {
                IGTTask* task = a.task;
                // Both ends count: a task from 10 to 20 is listed for a period from 20 to 30. The
                // tree item test leaves out tasks that have no item in this project.
                if (task && !task->IsPhase() && to >= task->GetDesignStart() && from <= task->GetDesignFinish()
                    && task->FindTreeItemOf(project))
                    list.push_back({a, Work(*source, a, unit)});
            }
            // Stable, so that equal rows keep the assignment order from run to run.
            if (sorted)
                std::stable_sort(list.begin(), list.end(), before);
            AddColumnHeaderRow(table);
            int number = 0;
            for (const Listed& row : list)
                AddAssignmentRow(table, *resource, row.assignment, row.work, unit, ++number);
        }
    }
}

// ---- report 14 ----

int CGTReport_WhoDoesWhatThen::GetShortNameKey() const { return s_whenShortName; }
int CGTReport_WhoDoesWhatThen::GetNameKey() const { return s_whenName; }
int CGTReport_WhoDoesWhatThen::GetDescriptionKey() const { return s_whenDescription; }

bool CGTReport_WhoDoesWhatThen::IncludeResource(const GTRResource& resource)
{
    return resource.type == 1;
}

// Tests against the whole chosen period, not one column, so a listed task may have blank cells in
// some periods. Without a date period no task is listed.
bool CGTReport_WhoDoesWhatThen::IncludeTask(IGTTask& task)
{
    IGTRParamDatePeriod* period = GetDatePeriodParam();
    return !task.IsPhase() && period
           && CGTReportTaskBase::IsTaskInPeriod(task, period->GetStart(), period->GetFinish());
}

// Work is shown in hours, or as a space when there is none. Without a calendar manager a day
// counts as 8 hours, so 2.5 days give 20.
void CGTReport_WhoDoesWhatThen::SetWork(INBRTableCell& cell, double days)
{
    if (days == 0.0) {
        cell.SetText(u" ");
        return;
    }
    IGTCalendarManagerMS* calendars = CalendarsOf(GetKernel());
    const double hours = calendars ? calendars->DaysToUnit(days, 1) : days * 8.0;
    cell.GetFirstText()->GetValue().SetDuration(hours, 1);
}

// Runs once per period and once more for the overall record, whose sum is therefore built from the
// source's figures for the whole range, not from the period columns.
void CGTReport_WhoDoesWhatThen::FillResourceCell(ReportPeriod& period, INBRTableCell& cell, IGTProject* project,
                                                 const GTRResource& resource)
{
    const IGTRResourceSource* source = GetResources();
    const double end = PeriodEnd(period);
    const double work = source ? source->GetWork(resource.id, period.start, end, project) : 0.0;
    period.sums[KeyOf(project)] += work;
    SetWork(cell, work);
    // Non-zero work can only have come from a source, so the pointer needs no second test here.
    if (work != 0.0 && source->IsOverloaded(resource.id, period.start, end))
        cell.GetFirstText()->SetColor(255);
}

// The totals are fed by the resource cells alone; adding a task's share here as well would count
// it twice.
void CGTReport_WhoDoesWhatThen::FillTaskCell(ReportPeriod& period, INBRTableCell& cell, const GTRResource& resource,
                                             IGTTask& task)
{
    const IGTRResourceSource* source = GetResources();
    SetWork(cell, source ? source->GetWorkForTask(resource.id, period.start, PeriodEnd(period), task) : 0.0);
}

// Needs FillResourceCell to have run for all listed resources of this table, since it prints
// whatever the sum holds by then.
void CGTReport_WhoDoesWhatThen::FillTotalCell(ReportPeriod& period, int key, INBRTableCell& cell)
{
    SetWork(cell, period.sums[key]);
}

} // namespace qn
