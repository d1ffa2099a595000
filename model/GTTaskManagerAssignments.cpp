/*
 * Turns a task's completion into a date and back, works out its cost within a period, and connects
 * tasks with the assignment manager. Completion is measured in work where the assignments give a
 * profile of it, and otherwise in working time of the standard calendar. Period costs come from
 * the assignments or, for base cost, from an even spread over the scheduled duration. Resource and
 * assignment events only mark tasks here; the recalculation comes later, when the marks are
 * carried through. The hooks at the end pass date and duration settings on to the assignment
 * manager.
 */
#include "model/GTTaskManager.h"

#include "model/GTAssignmentManager.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTEvents.h"
#include "model/GTResource.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"

#include <algorithm>
#include <cmath>

namespace {

// Days of work below which two amounts of work count as the same (about 0.1 ms).
constexpr double kWorkEps = 1e-9;

// Looked up afresh on each call and null when the kernel has no object manager or no such manager,
// so callers test the result before using it.
CGTAssignmentManager* Assignments(CQNKernelContext& context)
{
    auto* objects = context.GetObjectManager();
    return objects ? dynamic_cast<CGTAssignmentManager*>(objects->GetManagerObject(kGTClassAssignmentManager))
                   : nullptr;
}

const CGTCalendarMS* StandardCalendar(CQNKernelContext& context)
{
    auto* objects = context.GetObjectManager();
    auto* calendars =
        objects ? dynamic_cast<CGTCalendarManagerMS*>(objects->GetManagerObject(kGTClassCalendarManagerMS)) : nullptr;
    return calendars ? calendars->GetFirstCalendar() : nullptr;
}

// Working time between two dates on the standard calendar; 0 when it answers false. Without
// a calendar every moment counts.
double WorkBetween(const CGTCalendarMS* calendar, double from, double to)
{
    if (!calendar)
        return std::max(0.0, to - from);
    double work = 0.0;
    if (!calendar->GetWorkBetween(from, to, work, nullptr))
        return 0.0;
    return work;
}

// The date reached from start after the given work. The calendar's answer is not tested: out
// begins as start, so start comes back if the calendar writes nothing.
double AddWork(const CGTCalendarMS* calendar, double start, double work)
{
    if (!calendar)
        return start + work;
    double out = start;
    calendar->AddWork(start, work, out, nullptr);
    return out;
}

double Finite(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace

// ---- completion by date and cost in a period ----

double CGTTaskManager::BuildWorkProfile(CGTTask* task, TGTWorkProfile& profile) const
{
    // Cleared before the checks, so a caller never reads an earlier task's profile when this
    // returns 0.
    profile.clear();
    const CGTAssignmentManager* assignments = Assignments(GetKernelContext());
    if (!task || !assignments)
        return 0.0;
    std::vector<CGTAssignment*> list;
    assignments->CollectAssignments(task, list);
    return GTBuildWorkProfile(list, profile);
}

// Walks the work profile up to the date and stores the share of the total work done by then. The
// profile holds changes of rate by time: with +1 at day 0, +1 at day 2 and -2 at day 4 the total
// is 6, and a date of 3 gives 2 * 1 + 1 * 2 = 4, so completion is 4 / 6.
void CGTTaskManager::SetTaskCompleteDate(CGTTask* task, double date)
{
    if (!task || task->IsDeleted() || !std::isfinite(date))
        return;
    TGTWorkProfile profile;
    const double total = BuildWorkProfile(task, profile);
    double complete = 0.0;
    if (profile.empty() || !(total > 0.0)) {
        // No worker works: the standard calendar's working time between the scheduled dates.
        const double start = task->GetDesignStart();
        // A date at or before the start leaves completion at 0. With a duration of 10 days and 4
        // working days passed the result is 0.4.
        if (start < date) {
            const double duration = task->GetDesignDuration();
            // A task without duration (a milestone) is done once its moment has passed.
            complete = duration > 0.0 ? WorkBetween(StandardCalendar(GetKernelContext()), start, date) / duration : 1.0;
        }
    } else {
        double done = 0.0, rate = 0.0;
        for (auto it = profile.begin(); it != profile.end(); ++it) {
            rate += it->second;
            const auto next = std::next(it);
            // The last entry only closes the stretch before it; no work follows it.
            if (next == profile.end())
                break;
            // The stretch that holds the date is cut off there, and the next one then has no
            // length left, which ends the walk.
            const double x = std::min(next->first, date);
            if (!(it->first < x))
                break;
            done += (x - it->first) * rate;
        }
        complete = done / total;
    }
    SetTaskComplete(task, std::clamp(Finite(complete, 0.0), 0.0, 1.0));
}

// The inverse of SetTaskCompleteDate for a task with a work profile: it uses up the completed
// share of the work, stretch by stretch, until the date is found.
double CGTTaskManager::GetTaskCompleteDate(CGTTask* task) const
{
    if (!task || task->IsDeleted())
        return 0.0;
    const double c = task->GetComplete();
    const double start = task->GetDesignStart();
    const double finish = task->GetDesignFinish();
    // Near 0 and near 1 the scheduled dates are returned as they are, so rounding in the walk
    // cannot shift them.
    if (std::fabs(c) <= kGTTaskEps)
        return start;
    if (std::fabs(c - 1.0) <= kGTTaskEps)
        return finish;
    // A phase is interpolated over plain elapsed time, without calendar or profile.
    if (task->IsPhase())
        return start + (finish - start) * c;
    TGTWorkProfile profile;
    const double total = BuildWorkProfile(task, profile);
    if (profile.empty() || !(total > 0.0))
        return Finite(AddWork(StandardCalendar(GetKernelContext()), start, task->GetDesignDuration() * c), start);
    // Work left within kWorkEps counts as done: rounding must not carry a completion that
    // ends exactly with a period over the following break.
    double target = total * c;
    double result = start;
    if (target <= kWorkEps)
        return result;
    double rate = 0.0;
    for (auto it = profile.begin(); it != profile.end(); ++it) {
        const double p = it->first;
        rate += it->second;
        const auto next = std::next(it);
        if (next == profile.end())
            return result;
        const double x = next->first;
        result = x;
        const double segment = (x - p) * rate;
        // With the profile of +1 at day 0, +1 at day 2 and -2 at day 4, a completion of 4 / 6
        // makes target 4. The first stretch takes 2, the second holds 4, and the date is 2 + 2 * 2
        // / 4 = 3. A break has rate 0, so its segment is 0 and it is passed over.
        if (target - segment > kWorkEps) {
            target -= segment;
            continue;
        }
        // segment >= target - kWorkEps > 0: the date falls inside this stretch or at its end.
        return p + (x - p) * std::min(1.0, target / segment);
    }
    return result;
}

double CGTTaskManager::GetTaskCostInPeriod(CGTTask* task, double from, double to, bool base) const
{
    if (!task || task->IsDeleted())
        return 0.0;
    // Base cost is spread evenly over the scheduled working time, so the period is first cut to
    // the scheduled dates. A base cost of 1000 over 10 days gives 300 for a period holding 3
    // working days.
    if (base) {
        from = std::max(from, task->GetDesignStart());
        to = std::min(to, task->GetDesignFinish());
        const double duration = task->GetDesignDuration();
        if (!(from < to) || !(duration > 0.0))
            return 0.0;
        const double w = WorkBetween(StandardCalendar(GetKernelContext()), from, to);
        return Finite(task->GetBaseCost() * w / duration, 0.0);
    }
    const CGTAssignmentManager* assignments = Assignments(GetKernelContext());
    if (!assignments)
        return 0.0;
    std::vector<CGTAssignment*> list;
    assignments->CollectAssignments(task, list);
    double cost = 0.0;
    for (const CGTAssignment* a : list)
        cost += assignments->GetCostInPeriod(a, from, to);
    return Finite(cost, 0.0);
}

// A phase is answered by summing the tasks below it.
double CGTTaskManager::GetCostInPeriod(CGTTask* task, double from, double to, bool base) const
{
    if (!task || task->IsDeleted())
        return 0.0;
    if (!task->IsPhase())
        return GetTaskCostInPeriod(task, from, to, base);
    // The phase's own base cost is the roll-up of its children's: only the tasks below count.
    CGTTreeItem* item = task->GetItem();
    CGTTreeItemManager* tree = item ? item->GetManager() : nullptr;
    if (!tree)
        return 0.0;
    double cost = 0.0;
    for (auto it = tree->GetTaskItems(item, true); !it.IsEnd(); it.Next()) {
        auto* below = dynamic_cast<CGTTask*>(it.GetCurrent()->GetTask());
        // Phases below are skipped as well, since their tasks would otherwise be counted twice.
        if (below && below != task && !below->IsPhase())
            cost += GetTaskCostInPeriod(below, from, to, base);
    }
    return Finite(cost, 0.0);
}

// ---- resource and assignment events ----

void CGTTaskManager::HandleResourceEvent(CQNEventT<CQNEventEnum>* event)
{
    const auto id = static_cast<std::int32_t>(event->GetID());
    if (id != CGTEventResourceUpdateStdCost::kID && id != CGTEventResourceUpdateCostAccrual::kID)
        return;
    // The cost of every task the resource works on changes with its rate.
    const CGTResource* resource = static_cast<CGTEventResource*>(event)->GetResource();
    const CGTAssignmentManager* assignments = Assignments(GetKernelContext());
    if (!resource || !assignments)
        return;
    // Only the cost changes, so the tasks are marked to keep their assignments as placed.
    for (CGTAssignment* a : assignments->AssignmentsOfResource(resource))
        MarkTask(a->GetTaskObject(), true);
}

void CGTTaskManager::HandleAssignmentEvent(CQNEventT<CQNEventEnum>* event)
{
    // keep = true: the assignment manager has placed the assignment already; the task
    // follows it. A task that lost an assignment re-places the rest within its bounds.
    switch (static_cast<std::int32_t>(event->GetID())) {
    case CGTEventAssignmentAdd::kID:
    case CGTEventAssignmentUpdateResource::kID:
    case CGTEventAssignmentUpdateUse::kID:
    case CGTEventAssignmentUpdateManHour::kID:
    case CGTEventAssignmentUpdateManHourPeriods::kID:
        if (CGTAssignment* a = static_cast<CGTEventAssignment*>(event)->GetAssignment())
            MarkTask(a->GetTaskObject(), true);
        break;
    case CGTEventAssignmentDel::kID:
        // The event itself names the task that lost the assignment.
        MarkTask(static_cast<CGTEventAssignmentDel*>(event)->GetTask(), false);
        break;
    case CGTEventAssignmentUpdateTask::kID: {
        auto* moved = static_cast<CGTEventAssignmentUpdateTask*>(event);
        // Both tasks are marked. Should they be the same one, the mark without keep wins in either
        // order, and the task is placed anew.
        MarkTask(moved->GetNewTask(), true);
        MarkTask(moved->GetOldTask(), false);
        break;
    }
    default:
        break;
    }
}

// ---- assignment hooks ----

bool CGTTaskManager::OnTaskStartSet(CGTTask* task, double start)
{
    CGTAssignmentManager* assignments = Assignments(GetKernelContext());
    // The only hook with an answer: false also when there is no assignment manager.
    return assignments && assignments->OnTaskStartSet(task, start);
}

void CGTTaskManager::OnTaskFinishSet(CGTTask* task, double finish)
{
    // Without an assignment manager this and the hooks below do nothing.
    if (CGTAssignmentManager* assignments = Assignments(GetKernelContext()))
        assignments->OnTaskFinishSet(task, finish);
}

void CGTTaskManager::OnTaskDurationSet(CGTTask* task, double days)
{
    if (CGTAssignmentManager* assignments = Assignments(GetKernelContext()))
        assignments->OnTaskDurationSet(task, days);
}

void CGTTaskManager::OnTaskStartAndDurationSet(CGTTask* task, double start, double days)
{
    if (CGTAssignmentManager* assignments = Assignments(GetKernelContext()))
        assignments->OnTaskStartAndDurationSet(task, start, days);
}

void CGTTaskManager::OnTaskStartAndFinishSet(CGTTask* task, double start, double finish)
{
    if (CGTAssignmentManager* assignments = Assignments(GetKernelContext()))
        assignments->OnTaskStartAndFinishSet(task, start, finish);
}
