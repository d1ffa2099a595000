#include "model/GTTaskRecalcStrategy.h"

#include "kernel/QNDateTime.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTAssignmentManager.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTCalendarMS.h"
#include "model/GTExactCast.h"
#include "model/GTLinkManager.h"
#include "model/GTResource.h"
#include "model/GTTask.h"
#include "model/GTTaskManager.h"
#include "model/GTTreeItem.h"
#include "model/GTWorkingTime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

bool GTGetTaskLinkBounds(CQNKernel* kernel, CGTTask* task, double& startBound, bool& hasStart, double& finishBound,
                         bool& hasFinish)
{
    startBound = finishBound = 0.0;
    hasStart = hasFinish = false;
    CGTLinkManager* links = CGTLinkManager::Find(kernel);
    return links && task && links->GetLinkBounds(task, startBound, hasStart, finishBound, hasFinish);
}

namespace {

bool IsWorkerAssignment(const CGTAssignment* assignment)
{
    const CGTResource* resource = assignment ? assignment->GetResourceObject() : nullptr;
    return resource && resource->IsWorker();
}

// Empties the periods straight in the record; a record that has none is not touched, so that
// an unchanged assignment records nothing.
void ClearPeriods(CGTAssignment* assignment)
{
    if (assignment && !assignment->Fields().periods.empty())
        if (auto* p = assignment->GetStateT<CGTAssignmentProp>())
            p->periods.clear();
}

} // namespace

double GTBuildWorkProfile(const CGTAssignmentList& assignments, TGTWorkProfile& profile)
{
    profile.clear();
    double total = 0.0;
    for (const CGTAssignment* a : assignments) {
        if (!IsWorkerAssignment(a))
            continue;
        for (const auto& [start, span] : a->Fields().periods) {
            const double length = span.end - start;
            // An empty period holds no work; its rate would be a division by zero.
            if (!(length > 0.0))
                continue;
            const double rate = span.amount / length;
            if (!std::isfinite(rate))
                continue;
            total += span.amount;
            profile[start] += rate;
            profile[span.end] -= rate;
        }
    }
    return total;
}

// ---- CGTTaskRecalcStrategy ----

namespace {

// The standard calendar of the workspace being recalculated, while a hold lives: working-time
// steps ask for it several times a task, and each search goes through the managers and the
// object table.
struct SHeldCalendar {
    const CQNKernelContext* context = nullptr;
    const IGTCalendarMSGeneral* calendar = nullptr;
    CGTRecalcCalendarHold* hold = nullptr; // whose days serve
};
thread_local SHeldCalendar t_heldCalendar;

// A calendar's days as its reader answers them, with the week pattern's records (and whether
// it works at all) read once: a working-time step asks for them at every day it passes, and
// each answer walks the base-calendar chain. A calendar with excepted days has its dates
// answered by the reader, as before.
class CHeldDays final : public IGTCalendarMSGetData {
public:
    explicit CHeldDays(const CGTCalendarMS& calendar)
        : m_reader(calendar.GetReader()), m_hasWorkingTime(m_reader.HasWorkingTime()),
          m_plainWeeks(!m_reader.NextExceptedDay(std::numeric_limits<std::int32_t>::min()))
    {
        for (int i = 0; i < 7; ++i)
            m_week[static_cast<std::size_t>(i)] = &m_reader.GetWeekPatternDay(i);
        m_weekWork = IGTCalendarMSGetData::GetWeekWork();
    }
    bool HasWorkingTime() const override { return m_hasWorkingTime; }
    const SGTCalendarDay* GetDayRecord(double date) const override
    {
        if (!m_plainWeeks)
            return m_reader.GetDayRecord(date);
        const auto day = GTDayNumberOf(date);
        return day ? m_week[static_cast<std::size_t>(GTWeekDayOf(*day))] : nullptr;
    }
    const SGTCalendarDay& GetWeekPatternDay(int weekDay) const override
    {
        return weekDay >= 0 && weekDay < 7 ? *m_week[static_cast<std::size_t>(weekDay)]
                                           : m_reader.GetWeekPatternDay(weekDay);
    }
    std::optional<std::int32_t> NextExceptedDay(std::int32_t day) const override
    {
        return m_plainWeeks ? std::nullopt : m_reader.NextExceptedDay(day);
    }
    std::optional<std::int32_t> PrevExceptedDay(std::int32_t day) const override
    {
        return m_plainWeeks ? std::nullopt : m_reader.PrevExceptedDay(day);
    }
    double GetWeekWork() const override { return m_weekWork; }

private:
    CGTCalendarMSDataReader m_reader;
    bool m_hasWorkingTime;
    bool m_plainWeeks; // no excepted day in the calendar or its bases
    std::array<const SGTCalendarDay*, 7> m_week{};
    double m_weekWork = 0.0;
};

// The held days of the context, or null.
const IGTCalendarMSGetData* HeldDays(const CQNKernelContext& context)
{
    return t_heldCalendar.context == &context && t_heldCalendar.hold ? t_heldCalendar.hold->GetDays() : nullptr;
}

const IGTCalendarMSGeneral* StandardCalendarOf(const CQNKernelContext& context)
{
    auto* objects = context.GetObjectManager();
    auto* calendars =
        objects ? GTExactCast<CGTCalendarManagerMS>(objects->GetManagerObject(kGTClassCalendarManagerMS)) : nullptr;
    return calendars ? calendars->GetFirstCalendar() : nullptr;
}

} // namespace

CGTRecalcCalendarHold::CGTRecalcCalendarHold(const CQNKernelContext& context)
    : CGTRecalcCalendarHold(context, t_heldCalendar.context == &context ? t_heldCalendar.calendar
                                                                        : StandardCalendarOf(context))
{
}

CGTRecalcCalendarHold::CGTRecalcCalendarHold(const CQNKernelContext& context, const IGTCalendarMSGeneral* calendar)
    : m_previousContext(t_heldCalendar.context), m_previousCalendar(t_heldCalendar.calendar),
      m_previousHold(t_heldCalendar.hold), m_calendar(calendar)
{
    const bool same = t_heldCalendar.context == &context && t_heldCalendar.calendar == calendar && t_heldCalendar.hold;
    t_heldCalendar = {&context, calendar, same ? t_heldCalendar.hold : this};
}

CGTRecalcCalendarHold::~CGTRecalcCalendarHold()
{
    t_heldCalendar = {m_previousContext, m_previousCalendar, m_previousHold};
}

const IGTCalendarMSGetData* CGTRecalcCalendarHold::GetDays()
{
    if (!m_daysMade) {
        m_daysMade = true;
        // Its own steps are the working-time functions over its reader; another kind of
        // calendar keeps answering them itself.
        if (const auto* calendar = dynamic_cast<const CGTCalendarMS*>(m_calendar))
            m_days = std::make_unique<CHeldDays>(*calendar);
    }
    return m_days.get();
}

CGTTaskManager* CGTTaskRecalcStrategy::GetTaskManager() const
{
    return m_tasks.Get(m_context);
}

void CGTTaskRecalcStrategy::SetDesign(double start, double finish, double duration) const
{
    if (CGTTaskManager* tasks = GetTaskManager()) {
        tasks->SetTaskDesignStart(m_task, start);
        tasks->SetTaskDesignFinish(m_task, finish);
        tasks->SetTaskDesignDuration(m_task, duration);
    }
}

const IGTCalendarMSGeneral* CGTTaskRecalcStrategy::GetCalendar() const
{
    if (t_heldCalendar.context == &m_context)
        return t_heldCalendar.calendar;
    const CGTCalendarManagerMS* calendars = m_calendars.Get(m_context);
    return calendars ? calendars->GetFirstCalendar() : nullptr;
}

bool CGTTaskRecalcStrategy::GetLinkBounds(double& startBound, bool& hasStart, double& finishBound,
                                          bool& hasFinish) const
{
    // The link manager is kept and the calendar held, not searched for every task.
    startBound = finishBound = 0.0;
    hasStart = hasFinish = false;
    CGTLinkManager* links = m_links.Get(m_context);
    return links && m_task && links->GetLinkBounds(m_task, GetCalendar(), startBound, hasStart, finishBound, hasFinish);
}

double CGTTaskRecalcStrategy::Next(double date) const
{
    if (const IGTCalendarMSGetData* days = HeldDays(m_context))
        return WorkingTimeNext(*days, date);
    const IGTCalendarMSGeneral* calendar = GetCalendar();
    return calendar ? calendar->NextWorkingMoment(date) : date;
}

double CGTTaskRecalcStrategy::NextStart(double date) const
{
    if (const IGTCalendarMSGetData* days = HeldDays(m_context))
        return WorkingTimeNextStart(*days, date);
    const IGTCalendarMSGeneral* calendar = GetCalendar();
    if (const auto* own = dynamic_cast<const CGTCalendarMS*>(calendar))
        return WorkingTimeNextStart(own->GetReader(), date);
    return calendar ? calendar->NextWorkingMoment(date) : date;
}

double CGTTaskRecalcStrategy::Prev(double date) const
{
    if (const IGTCalendarMSGetData* days = HeldDays(m_context))
        return WorkingTimePrev(*days, date);
    const IGTCalendarMSGeneral* calendar = GetCalendar();
    return calendar ? calendar->PrevWorkingMoment(date) : date;
}

double CGTTaskRecalcStrategy::Add(double start, double work) const
{
    double out = start;
    if (const IGTCalendarMSGetData* days = HeldDays(m_context)) {
        WorkingTimeAdd(*days, start, work, out, nullptr);
        return out;
    }
    const IGTCalendarMSGeneral* calendar = GetCalendar();
    if (!calendar)
        return start + work;
    calendar->AddWork(start, work, out, nullptr);
    return out;
}

double CGTTaskRecalcStrategy::Subtract(double date, double work) const
{
    double out = date;
    if (const IGTCalendarMSGetData* days = HeldDays(m_context)) {
        WorkingTimeSubtract(*days, date, work, out, nullptr);
        return out;
    }
    const IGTCalendarMSGeneral* calendar = GetCalendar();
    if (!calendar)
        return date - work;
    calendar->SubtractWork(date, work, out, nullptr);
    return out;
}

double CGTTaskRecalcStrategy::Between(double from, double to) const
{
    double out = 0.0;
    if (const IGTCalendarMSGetData* days = HeldDays(m_context)) {
        WorkingTimeBetween(*days, from, to, out, nullptr);
        return out;
    }
    const IGTCalendarMSGeneral* calendar = GetCalendar();
    if (!calendar)
        return std::max(0.0, to - from);
    calendar->GetWorkBetween(from, to, out, nullptr);
    return out;
}

double CGTTaskRecalcStrategy::DayEnd(double date) const
{
    if (const IGTCalendarMSGetData* days = HeldDays(m_context))
        return WorkingTimeDayEnd(*days, date);
    const IGTCalendarMSGeneral* calendar = GetCalendar();
    return calendar ? calendar->GetDayEnd(date) : date - std::trunc(date);
}

// ---- CGTTaskRecalcStrategyTM ----

void CGTTaskRecalcStrategyTM::Recalculate()
{
    if (!m_task || !IsApplicable())
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    const CGTRecalcCalendarHold calendar(m_context, GetCalendar());
    CGTAssignmentList assignments;
    if (CollectAssignments(assignments)) {
        RecalcFromAssignments(assignments);
    } else {
        RecalcDates();
        // Materials are spread over the scheduled dates; without a worker nothing else would
        // move them when the dates move, and their cost would stay on the old dates.
        if (!assignments.empty())
            if (CGTAssignmentManager* manager = GetAssignmentManager())
                manager->RecalcMaterialAssignments(assignments);
    }
    RecalcCost(assignments);
}

CGTAssignmentManager* CGTTaskRecalcStrategyTM::GetAssignmentManager() const
{
    return m_assignments.Get(m_context);
}

bool CGTTaskRecalcStrategyTM::CollectAssignments(CGTAssignmentList& assignments) const
{
    assignments.clear();
    const CGTAssignmentManager* manager = GetAssignmentManager();
    if (!manager || !m_task)
        return false;
    manager->CollectAssignments(m_task, assignments);
    // Workers come first.
    return !assignments.empty() && IsWorkerAssignment(assignments.front());
}

void CGTTaskRecalcStrategyTM::RecalcCost(const CGTAssignmentList& assignments)
{
    // Most tasks have no assignment: the manager is looked up only for those that have.
    const CGTAssignmentManager* manager = assignments.empty() ? nullptr : GetAssignmentManager();
    double cost = 0.0;
    for (const CGTAssignment* a : assignments) {
        if (!a || !a->GetResourceObject())
            continue;
        if (IsWorkerAssignment(a)) {
            // A worker costs what it works between its first and last period; without periods
            // there is nothing between them.
            if (a->Fields().periods.empty() || !manager)
                continue;
            double s = 0.0, f = 0.0;
            if (a->GetStart(s) && a->GetFinish(f))
                cost += manager->GetCostInPeriod(a, s, f);
        } else {
            cost += a->GetUseCost();
        }
    }
    // A sum that overflows is not written: the task keeps its last cost.
    if (std::isfinite(cost))
        if (CGTTaskManager* tasks = GetTaskManager())
            tasks->SetTaskCost(m_task, cost);
}

// ---- CGTTaskRecalcStrategyTask ----

bool CGTTaskRecalcStrategyTask::IsApplicable() const
{
    return m_task->IsTask();
}

void CGTTaskRecalcStrategyTask::RecalcDates()
{
    const CGTTaskFields& f = m_task->Fields();
    double s = f.start, e = f.finish, d = f.duration;
    double sb = 0.0, fb = 0.0;
    bool hasSb = false, hasFb = false;
    GetLinkBounds(sb, hasSb, fb, hasFb);
    // Bounds compare strictly: a date equal to its bound stays where it is.
    switch (m_task->GetScheduleMode()) {
    case GTScheduleFinishDriven:
        e = Prev(e);
        if (hasFb && e < fb)
            e = fb;
        s = Subtract(e, d);
        if (hasSb && s < sb) {
            s = Next(sb);
            e = Add(s, d);
        }
        break;
    case GTScheduleStartDriven:
        s = Next(s);
        if (hasSb && s < sb)
            s = Next(sb);
        e = Add(s, d);
        if (hasFb && e < fb) {
            e = fb; // a finish on its bound is not snapped to working time
            s = Subtract(fb, d);
        }
        break;
    case GTScheduleFixed: {
        s = Next(s);
        e = Prev(e);
        if (e < s)
            e = s;
        d = Between(s, e);
        bool applied = false;
        if (hasSb && s < sb) {
            s = Next(sb);
            e = Add(s, d);
            applied = true;
        }
        if (hasFb && e < fb) {
            e = fb;
            s = Subtract(fb, d);
            applied = true;
        }
        if (!applied)
            d = Between(s, e);
        break;
    }
    default:
        SetDesign(s, e, d); // the entered values as they stand
        return;
    }
    // A start at the end of a shift (a predecessor's finish, an entered Friday 17:00) does
    // its first work at the next shift: that is the start. The finish and the working time
    // between them stay; a task without working time stays where it ends, as a milestone.
    if (d > kGTWorkEps)
        s = NextStart(s);
    SetDesign(s, e, d);
}

void CGTTaskRecalcStrategyTask::RecalcFromAssignments(const CGTAssignmentList& assignments)
{
    CGTAssignmentManager* manager = GetAssignmentManager();
    if (!manager)
        return;
    double sb = 0.0, fb = 0.0;
    bool hasSb = false, hasFb = false;
    GetLinkBounds(sb, hasSb, fb, hasFb);
    bool any = false;
    double s = 0.0, e = 0.0;
    for (CGTAssignment* a : assignments) {
        if (!IsWorkerAssignment(a))
            continue;
        if (!m_keepAssignments)
            manager->RecalcWorkerAssignmentWithin(a, false, sb, hasSb, fb, hasFb);
        // An assignment without periods does no work and sets no date: its start and finish
        // would only echo the task's own.
        if (a->Fields().periods.empty())
            continue;
        double as = 0.0, af = 0.0;
        if (!a->GetStart(as) || !a->GetFinish(af))
            continue;
        s = any ? std::min(s, as) : as;
        e = any ? std::max(e, af) : af;
        any = true;
    }
    if (!any)
        return; // no worker works: the scheduled values stay
    m_task->SetDesignStart(s);
    m_task->SetDesignFinish(e);
    // The duration is the calendar time in which somebody works on the task; the periods are
    // cut to shifts, so breaks and nights between them do not count.
    TGTWorkProfile profile;
    GTBuildWorkProfile(assignments, profile);
    double d = 0.0, rate = 0.0;
    for (auto it = profile.begin(); it != profile.end(); ++it) {
        rate += it->second;
        const auto next = std::next(it);
        if (next != profile.end() && rate > kGTTaskEps)
            d += next->first - it->first;
    }
    m_task->SetDesignDuration(d);
    manager->RecalcMaterialAssignments(assignments);
}

// ---- CGTTaskRecalcStrategyMilstone ----

bool CGTTaskRecalcStrategyMilstone::IsApplicable() const
{
    return m_task->IsMilestone();
}

void CGTTaskRecalcStrategyMilstone::RecalcDates()
{
    double x = m_task->GetStart();
    double sb = 0.0, fb = 0.0;
    bool hasSb = false, hasFb = false;
    if (GetLinkBounds(sb, hasSb, fb, hasFb)) {
        if (hasSb && x < sb)
            x = sb;
        if (hasFb && x < fb)
            x = fb;
    }
    // A milestone at the end of a working day stays there rather than moving to the next
    // morning; any other moment snaps forward to working time.
    const double timeOfDay = x - std::trunc(x);
    if (timeOfDay < 0.0 || timeOfDay > 1.0) {
        x = Next(x);
    } else {
        const double dayEnd = DayEnd(x);
        if (std::fabs(dayEnd - timeOfDay) > kGTTaskEps)
            x = Next(x);
    }
    SetDesign(x, x, 0.0);
}

void CGTTaskRecalcStrategyMilstone::RecalcFromAssignments(const CGTAssignmentList& assignments)
{
    // A milestone takes no time: its assignments do no work. The dates are its own.
    for (CGTAssignment* a : assignments) {
        ClearPeriods(a);
        if (a)
            a->SetManHour(0.0, GTDurationDays);
    }
    RecalcDates();
}

// ---- CGTTaskRecalcStrategyPhase ----

bool CGTTaskRecalcStrategyPhase::IsApplicable() const
{
    return m_task->IsPhase();
}

namespace {

// What a phase reads of each child, in child order (children without a task left out).
struct SChildValues {
    bool isTask;
    double duration, designDuration, designStart, designFinish, cost, baseCost, complete;
};

// A phase of a flat plan can hold thousands of children and is recalculated on every edit
// below it: each child's values are read from its record at once, not getter by getter.
template <class TVisit>
void ForEachChild(const CGTTask& phase, TVisit visit)
{
    const CGTTreeItem* item = phase.GetItem();
    const std::int32_t count = item ? item->GetChildCount() : 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const CGTTreeItem* childItem = item->GetChildItem(i);
        IGTTask* child = childItem ? childItem->GetTask() : nullptr;
        if (!child)
            continue;
        if (const CGTTask* task = GTExactCast<CGTTask>(child)) {
            const CGTTaskFields& f = task->Fields();
            visit(SChildValues{task->IsTask(), f.duration, f.designDuration, f.designStart, f.designFinish, f.cost,
                               f.baseCost, f.complete});
        } else {
            visit(SChildValues{child->IsTask(), child->GetDuration(), child->GetDesignDuration(),
                               child->GetDesignStart(), child->GetDesignFinish(), child->GetCost(),
                               child->GetBaseCost(), child->GetComplete()});
        }
    }
}

} // namespace

void CGTTaskRecalcStrategyPhase::RecalcDates()
{
    bool first = true;
    double s = 0.0, e = 0.0, d = 0.0;
    ForEachChild(*m_task, [&](const SChildValues& child) {
        // A phase's duration is the sum of its children's, not the length of its span: a
        // task child counts with its entered duration.
        const double value = child.isTask ? child.duration : child.designDuration;
        if (first) {
            s = child.designStart;
            e = child.designFinish;
            d = value;
            first = false;
            return;
        }
        s = std::min(s, child.designStart);
        e = std::max(e, child.designFinish);
        d += value;
    });
    if (first)
        return; // no child: nothing to span
    // Children each at the longest duration sum past it; the file would refuse the phase.
    SetDesign(s, e, std::clamp(d, -kQNMaxDaySpan, kQNMaxDaySpan));
}

void CGTTaskRecalcStrategyPhase::RecalcCost(const CGTAssignmentList& assignments)
{
    (void)assignments;
    double cost = 0.0, base = 0.0, total = 0.0, weighted = 0.0;
    ForEachChild(*m_task, [&](const SChildValues& child) {
        cost += child.cost;
        base += child.baseCost;
        total += child.designDuration;
        weighted += child.complete * child.designDuration;
    });
    if (CGTTaskManager* tasks = GetTaskManager()) {
        tasks->SetTaskCost(m_task, cost);
        tasks->SetTaskBaseCost(m_task, base);
        tasks->SetTaskComplete(m_task, std::fabs(total) <= kGTTaskEps ? 0.0 : weighted / total);
    }
}

void CGTTaskRecalcStrategyPhase::RecalcFromAssignments(const CGTAssignmentList& assignments)
{
    // A phase is scheduled by its children; its own assignments keep their work but spread
    // none of it.
    for (CGTAssignment* a : assignments)
        ClearPeriods(a);
    RecalcDates();
}

// ---- CGTTaskRecalcStrategyFactory ----

CGTTaskRecalcStrategyTM* CGTTaskRecalcStrategyFactory::GetStrategy(const CGTTask* task)
{
    if (!task)
        return nullptr;
    const std::int32_t kind = task->GetKind();
    auto found = m_strategies.find(kind);
    if (found != m_strategies.end())
        return found->second.get();
    std::unique_ptr<CGTTaskRecalcStrategyTM> made;
    switch (kind) {
    case GTTaskKindTask:
        made = std::make_unique<CGTTaskRecalcStrategyTask>(m_context);
        break;
    case GTTaskKindPhase:
        made = std::make_unique<CGTTaskRecalcStrategyPhase>(m_context);
        break;
    case GTTaskKindMilestone:
        made = std::make_unique<CGTTaskRecalcStrategyMilstone>(m_context);
        break;
    default:
        return nullptr;
    }
    return m_strategies.emplace(kind, std::move(made)).first->second.get();
}
