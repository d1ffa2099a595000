/*
 * Turns an assignment's use, stored work and task dates into a start and a finish, then cuts the
 * stretch between them into one period per working shift and sums the work. The factory hands out
 * a shared strategy, the caller resets it and enables decorators, and Recalculate runs SpreadWork,
 * which calls ComputeDates. There the enabled decorators pass one context along, each seeing and
 * possibly replacing what earlier ones left. Results go into the assignment's state record, with
 * events posted on request. Strategies and decorators are kept between calls, so leftover settings
 * count until Reset.
 */
#include "model/GTAssignmentRecalcStrategy.h"

#include "model/GTAssignmentManager.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTEventManager.h"
#include "model/GTResource.h"
#include "model/GTTask.h"
#include "model/GTTaskRecalcStrategy.h"

#include <algorithm>
#include <cmath>

namespace {

CGTCalendarManagerMS* Calendars(CQNKernelContext& context)
{
    // The result is null when there is no object manager or the object found is of another type;
    // callers test for it.
    auto* objects = context.GetObjectManager();
    return objects ? dynamic_cast<CGTCalendarManagerMS*>(objects->GetManagerObject(kGTClassCalendarManagerMS))
                   : nullptr;
}

// The calendar a worker's dates move on: its own, or the standard calendar while it has none.
const CGTCalendarMS* WorkerCalendar(CQNKernelContext& context, const CGTResource& resource)
{
    if (const CGTCalendarMS* calendar = resource.GetCalendar())
        return calendar;
    CGTCalendarManagerMS* calendars = Calendars(context);
    return calendars ? calendars->GetFirstCalendar() : nullptr;
}

double Add(const CGTCalendarMS* calendar, double start, double work)
{
    // Without a calendar the date comes back unchanged, so the span computed from it has zero
    // length.
    double out = start;
    if (calendar)
        calendar->AddWork(start, work, out, nullptr);
    return out;
}

double Subtract(const CGTCalendarMS* calendar, double finish, double work)
{
    double out = finish;
    if (calendar)
        calendar->SubtractWork(finish, work, out, nullptr);
    return out;
}

// The working time a worker needs at its use for its stored work; 0 at a use of 0 or below.
double NeededTime(const CGTAssignment& assignment)
{
    // Use is a percentage: work of 5 at a use of 50 needs 5 * 100 / 50 = 10 days of working time,
    // at 200 only 2.5. The test also keeps a zero use out of the division.
    const double use = assignment.Fields().use;
    return use > 0.0 ? assignment.Fields().work * 100.0 / use : 0.0;
}

} // namespace

// ---- decorators ----

bool CGTAssignRecalcDecorGeneral::Recalculate(SGTAssignRecalcContext& ctx)
{
    CGTAssignment* a = ctx.assignment;
    CGTTask* task = a ? a->GetTaskObject() : nullptr;
    CGTResource* resource = a ? a->GetResourceObject() : nullptr;
    if (!task || !resource)
        return false;
    ctx.hasStart = ctx.hasFinish = true;
    // A material takes the task's design dates as they are, and its use counts as the quantity of
    // work, not as a percentage.
    if (!resource->IsWorker()) {
        ctx.start = task->GetDesignStart();
        ctx.finish = task->GetDesignFinish();
        ctx.hasWork = true;
        ctx.work = a->Fields().use;
        return true;
    }
    ctx.start = task->GetStart();
    ctx.finish = task->GetFinish();
    const CGTCalendarMS* calendar = WorkerCalendar(*m_context, *resource);
    const double d = NeededTime(*a);
    std::int32_t mode = ctx.mode;
    // When the schedule mode is not followed, the date last entered on the task decides which end
    // stays fixed. With neither entered, the mode is none and both task dates are kept, whatever
    // the stored work would need.
    if (!m_followScheduleMode) {
        const std::int32_t last = task->GetLastEnteredDate();
        mode = last == GTEnteredStart ? GTScheduleStartDriven
               : last == GTEnteredFinish ? GTScheduleFinishDriven
                                         : GTScheduleNone;
    }
    if (mode == GTScheduleFinishDriven) {
        // The fixed end is first moved to a working moment, then the other end is derived from it,
        // so the task's own opposite date is replaced.
        ctx.finish = calendar ? calendar->PrevWorkingMoment(ctx.finish) : ctx.finish;
        ctx.start = Subtract(calendar, ctx.finish, d);
    } else if (mode == GTScheduleStartDriven) {
        ctx.start = calendar ? calendar->NextWorkingMoment(ctx.start) : ctx.start;
        ctx.finish = Add(calendar, ctx.start, d);
    }
    return true;
}

bool CGTAssignRecalcDecorSetSFD::Recalculate(SGTAssignRecalcContext& ctx)
{
    CGTAssignment* a = ctx.assignment;
    CGTResource* resource = a ? a->GetResourceObject() : nullptr;
    if (!resource || !resource->IsWorker())
        return false;
    const CGTCalendarMS* calendar = WorkerCalendar(*m_context, *resource);
    const double d = NeededTime(*a);
    // With both dates given they are kept exactly and the work follows from them: a use of 50 over
    // 10 days of working time gives 50 * 10 * 0.01 = 5. With one date, the stored work stays the
    // measure and the other date is derived.
    if (m_hasStart && m_hasFinish) {
        ctx.hasStart = ctx.hasFinish = ctx.hasWork = true;
        ctx.start = m_start;
        ctx.finish = m_finish;
        double between = 0.0;
        if (calendar)
            calendar->GetWorkBetween(m_start, m_finish, between, nullptr);
        ctx.work = a->Fields().use * between * 0.01;
    } else if (m_hasStart) {
        ctx.hasStart = ctx.hasFinish = true;
        ctx.start = m_start;
        ctx.finish = Add(calendar, m_start, d);
    } else if (m_hasFinish) {
        ctx.hasStart = ctx.hasFinish = true;
        ctx.finish = m_finish;
        ctx.start = Subtract(calendar, m_finish, d);
    }
    return true;
}

bool CGTAssignRecalcDecorCheckLink::Recalculate(SGTAssignRecalcContext& ctx)
{
    CGTAssignment* a = ctx.assignment;
    CGTResource* resource = a ? a->GetResourceObject() : nullptr;
    if (!resource || !resource->IsWorker())
        return false;
    bool hasStartBound = m_hasStartBound, hasFinishBound = m_hasFinishBound;
    double startBound = m_startBound, finishBound = m_finishBound;
    // Bounds given by the caller replace the link lookup entirely; even a single one means the
    // task's links are not asked.
    if (!hasStartBound && !hasFinishBound) {
        startBound = finishBound = -1.0;
        GTGetTaskLinkBounds(m_context->GetKernel(), a->GetTaskObject(), startBound, hasStartBound, finishBound,
                            hasFinishBound);
        if (!hasStartBound && !hasFinishBound)
            return true;
    }
    // Dates left in the context by earlier decorators come before those the assignment reports
    // itself.
    double s = 0.0, f = 0.0;
    if (ctx.hasStart)
        s = ctx.start;
    else
        a->GetStart(s);
    if (ctx.hasFinish)
        f = ctx.finish;
    else
        a->GetFinish(f);
    const double use = a->Fields().use;
    // Work in the context, as set for two given dates, outranks the stored work, so a shift keeps
    // the length just requested.
    const double d = ctx.hasWork ? (use > 0.0 ? ctx.work * 100.0 / use : 0.0) : NeededTime(*a);
    const CGTCalendarMS* calendar = WorkerCalendar(*m_context, *resource);
    bool changed = false;
    // The start bound is applied first, and the finish is tested after that shift. With 3 days
    // needed, dates 10 to 13, bounds 12 and 16 and no free time between, the first step gives 12
    // to 15 and the second 13 to 16.
    if (hasStartBound && s < startBound) {
        s = startBound;
        f = Add(calendar, s, d);
        changed = true;
    }
    if (hasFinishBound && f < finishBound) {
        f = finishBound;
        s = Subtract(calendar, f, d);
        changed = true;
    }
    // The context is written only after a shift, and the result tells whether one happened.
    if (changed) {
        ctx.hasStart = ctx.hasFinish = true;
        ctx.start = s;
        ctx.finish = f;
    }
    return changed;
}

// ---- strategies ----

void CGTAssignmentRecalcStrategyBase::Reset()
{
    // A strategy serves many assignments in turn, so events, dates and bounds from the previous
    // one must be dropped here. Disabling also clears the flags for given dates and bounds; the
    // numbers may stay, as they are read only under those flags.
    m_postEvents = false;
    for (auto& [index, decorator] : m_decorators)
        decorator->Disable();
}

CGTAssignRecalcDecorBase* CGTAssignmentRecalcStrategyBase::GetDecorator(EGTAssignRecalcDecor index)
{
    // The lookup inserts an empty slot on first use, and the reference fills it in place. A new
    // decorator starts disabled.
    auto& slot = m_decorators[index];
    if (!slot) {
        switch (index) {
        case GTDecorGeneral:
            slot = std::make_unique<CGTAssignRecalcDecorGeneral>(*m_context);
            break;
        case GTDecorSetSFD:
            slot = std::make_unique<CGTAssignRecalcDecorSetSFD>(*m_context);
            break;
        case GTDecorCheckLink:
            slot = std::make_unique<CGTAssignRecalcDecorCheckLink>(*m_context);
            break;
        }
    }
    return slot.get();
}

void CGTAssignmentRecalcStrategyBase::UseGeneral(bool followScheduleMode)
{
    // The cast relies on GetDecorator making exactly this class for this index; the other two
    // methods below do the same.
    auto* general = static_cast<CGTAssignRecalcDecorGeneral*>(GetDecorator(GTDecorGeneral));
    general->m_followScheduleMode = followScheduleMode;
    general->Enable();
}

void CGTAssignmentRecalcStrategyBase::UseCheckLink(bool hasStartBound, bool hasFinishBound, double startBound,
                                                   double finishBound)
{
    auto* check = static_cast<CGTAssignRecalcDecorCheckLink*>(GetDecorator(GTDecorCheckLink));
    // Only the bounds passed as present are stored, so earlier ones survive until the decorator is
    // disabled. With none stored, the decorator looks up the task's links itself.
    check->Enable();
    if (hasStartBound) {
        check->m_hasStartBound = true;
        check->m_startBound = startBound;
    }
    if (hasFinishBound) {
        check->m_hasFinishBound = true;
        check->m_finishBound = finishBound;
    }
}

void CGTAssignmentRecalcStrategyBase::UseSetSFD(bool hasStart, bool hasFinish, double start, double finish)
{
    auto* sfd = static_cast<CGTAssignRecalcDecorSetSFD*>(GetDecorator(GTDecorSetSFD));
    // Setting both flags, even over two calls, switches the decorator from deriving a date to
    // deriving the work.
    sfd->Enable();
    if (hasStart) {
        sfd->m_hasStart = true;
        sfd->m_start = start;
    }
    if (hasFinish) {
        sfd->m_hasFinish = true;
        sfd->m_finish = finish;
    }
}

void CGTAssignmentRecalcStrategyBase::ComputeDates()
{
    CGTAssignment* a = m_assignment;
    CGTTask* task = a ? a->GetTaskObject() : nullptr;
    SGTAssignRecalcContext ctx;
    ctx.mode = task ? task->GetScheduleMode() : GTScheduleNone;
    ctx.assignment = a;
    // The map iterates in ascending index, so given dates override those of the task, and link
    // bounds see the outcome of both. The decorators' return values are not used here.
    for (auto& [index, decorator] : m_decorators)
        if (decorator->IsEnabled())
            decorator->Recalculate(ctx);
    const double use = a ? a->Fields().use : 0.0;
    const double w = use > 0.0 ? ctx.work * 100.0 / use : 0.0;
    CGTCalendarMS* calendar = GetCalendar();
    // Two known dates win over any work in the context; the work only serves to derive a missing
    // date.
    if (ctx.hasStart && ctx.hasFinish) {
        m_start = ctx.start;
        m_finish = ctx.finish;
    } else if (ctx.hasStart && ctx.hasWork) {
        m_start = ctx.start;
        m_finish = Add(calendar, m_start, w);
    } else if (ctx.hasFinish && ctx.hasWork) {
        m_finish = ctx.finish;
        m_start = Subtract(calendar, m_finish, w);
    }
}

void CGTAssignmentRecalcStrategyBase::ClearPeriods()
{
    // Only the periods go; the stored work is left alone.
    if (m_assignment)
        if (auto* p = m_assignment->GetStateT<CGTAssignmentProp>())
            p->periods.clear();
}

CGTCalendarMS* CGTAssignmentRecalcStrategyBase::GetCalendar() const
{
    const CGTResource* resource = m_assignment ? m_assignment->GetResourceObject() : nullptr;
    // A worker without a calendar of its own falls through to the first calendar, the one
    // materials use, matching WorkerCalendar above.
    if (resource && resource->IsWorker())
        if (CGTCalendarMS* calendar = resource->GetCalendar())
            return calendar;
    CGTCalendarManagerMS* calendars = Calendars(*m_context);
    return calendars ? calendars->GetFirstCalendar() : nullptr;
}

void CGTAssignmentRecalcStrategyBase::SpreadWork()
{
    CGTAssignment* a = m_assignment;
    if (!a || a->IsDeleted())
        return;
    TGTManHourPeriods old;
    // The copy must be taken before the periods are cleared; it is needed only to decide whether
    // an event is due.
    if (m_postEvents)
        old = a->Fields().periods;
    ClearPeriods();
    const double u = GetUnits();
    // The periods are already gone at this point, so zero units end with no periods and the old
    // work.
    if (u == 0.0)
        return;
    ComputeDates();
    CGTCalendarMS* calendar = GetCalendar();
    TGTManHourPeriods periods;
    double total = 0.0;
    // Dates that are not finite or a calendar without working time give no periods; the day
    // walk below needs a bounded span.
    if (calendar && calendar->HasWorkingTime() && std::isfinite(m_start) && std::isfinite(m_finish)
        && std::isfinite(u)) {
        const double start = m_start, finish = m_finish;
        // Dates count in days with the time as fraction. For 10.5 to 11.5, a daily shift of 0.25
        // to 0.75 and units of 0.5, day 10 gives 10.5 to 10.75 and day 11 gives 11.25 to 11.5,
        // each with 0.125, in total 0.25.
        for (double day = std::trunc(start); day < finish; day += 1.0) {
            if (!calendar->IsWorkingDate(day))
                continue;
            const int count = calendar->GetDateShiftCount(day);
            for (int i = 0; i < count; ++i) {
                const SGTShift shift = calendar->GetDateShift(day, i);
                double from = day + shift.from, to = day + shift.to;
                if (to <= start)
                    continue;
                // Stopping here relies on the shifts of a day coming in ascending order.
                if (from > finish)
                    break;
                from = std::max(from, start);
                to = std::min(to, finish);
                const double amount = u * (to - from);
                periods.emplace(from, SGTManHourSpan{to, amount});
                total += amount;
            }
        }
    }
    // Amounts so large that their sum overflows are not kept: no infinity reaches the record.
    if (!std::isfinite(total))
        return;
    // Read before the record is written, since the event carries the old value.
    const double oldWork = a->Fields().work;
    auto* p = a->GetStateT<CGTAssignmentProp>();
    if (!p)
        return;
    p->periods = std::move(periods);
    if (m_postEvents) {
        if (CGTEventManager* events = CGTEventManager::Find(m_context->GetKernel())) {
            // Differences within the tolerance post no event, though the new total is still
            // stored.
            if (std::fabs(oldWork - total) > kGTPeriodEps)
                events->PostAssignmentUpdateManHour(a, oldWork);
            if (!GTSamePeriods(old, p->periods))
                events->PostAssignmentUpdateManHourPeriods(a);
        }
    }
    // The work becomes the sum of the periods, so it can differ from the value the dates were
    // derived from. If no period came out, for instance without a calendar, it becomes 0, unlike
    // the exit for zero units.
    p->work = total;
}

double CGTAssignmentRecalcStrategyWT::GetUnits() const
{
    // A use of 50 means half a day of work per day of working time.
    return m_assignment ? m_assignment->Fields().use * 0.01 : 0.0;
}

void CGTAssignmentRecalcStrategyMT::Recalculate()
{
    // Cleared first because the strategy is shared: without a task, a calendar or working time,
    // the rate of the previous assignment would otherwise be spread.
    m_rate = 0.0;
    const CGTTask* task = m_assignment ? m_assignment->GetTaskObject() : nullptr;
    const CGTCalendarMS* calendar = GetCalendar();
    if (task && calendar) {
        double time = 0.0;
        calendar->GetWorkBetween(task->GetDesignStart(), task->GetDesignFinish(), time, nullptr);
        // No working time between the dates: no rate, so no division by it.
        if (std::fabs(time) > kGTPeriodEps)
            m_rate = m_assignment->Fields().use / time;
    }
    SpreadWork();
}

// ---- factory ----

std::int32_t CGTAssignmentRecalcStrategyFactory::GetStrategyIndex(const CGTAssignment* assignment)
{
    const CGTResource* resource = assignment ? assignment->GetResourceObject() : nullptr;
    const CGTTask* task = assignment ? assignment->GetTaskObject() : nullptr;
    // A missing resource counts as a material, and a missing task or an unknown kind as 0, so the
    // index stays within 0 to 5. A material on a phase gives 3 + 1 = 4.
    const std::int32_t base = resource && resource->IsWorker() ? 0 : 3;
    const std::int32_t kind = task ? task->GetKind() : 0;
    return base + (kind >= 0 && kind <= 2 ? kind : 0);
}

CGTAssignmentRecalcStrategyBase* CGTAssignmentRecalcStrategyFactory::GetStrategy(CGTAssignment* assignment)
{
    const std::int32_t index = GetStrategyIndex(assignment);
    auto& slot = m_strategies[index];
    if (!slot) {
        switch (index) {
        case 0:
            slot = std::make_unique<CGTAssignmentRecalcStrategyWT>(*m_context);
            break;
        case 1:
            slot = std::make_unique<CGTAssignmentRecalcStrategyWP>(*m_context);
            break;
        case 2:
            slot = std::make_unique<CGTAssignmentRecalcStrategyWM>(*m_context);
            break;
        case 3:
            slot = std::make_unique<CGTAssignmentRecalcStrategyMT>(*m_context);
            break;
        case 4:
            slot = std::make_unique<CGTAssignmentRecalcStrategyMP>(*m_context);
            break;
        default:
            slot = std::make_unique<CGTAssignmentRecalcStrategyMM>(*m_context);
            break;
        }
    }
    // Assignments with the same index share one object, so fetching it again redirects the earlier
    // pointer too. Finish with one assignment before asking for the next. The settings are not
    // reset here.
    slot->SetAssignment(assignment);
    return slot.get();
}
