#include "model/GTTaskRecalcStrategy.h"

#include "kernel/QNUpdateBracket.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTLinkManager.h"
#include "model/GTTask.h"

#include <algorithm>
#include <cmath>

bool GTGetTaskLinkBounds(CQNKernel* kernel, CGTTask* task, double& startBound, bool& hasStart, double& finishBound,
                         bool& hasFinish)
{
    startBound = finishBound = 0.0;
    hasStart = hasFinish = false;
    CGTLinkManager* links = CGTLinkManager::Find(kernel);
    return links && task && links->GetLinkBounds(task, startBound, hasStart, finishBound, hasFinish);
}

// ---- CGTTaskRecalcStrategy ----

const IGTCalendarMSGeneral* CGTTaskRecalcStrategy::GetCalendar() const
{
    auto* objects = m_context.GetObjectManager();
    auto* calendars =
        objects ? dynamic_cast<CGTCalendarManagerMS*>(objects->GetManagerObject(kGTClassCalendarManagerMS)) : nullptr;
    return calendars ? calendars->GetFirstCalendar() : nullptr;
}

bool CGTTaskRecalcStrategy::GetLinkBounds(double& startBound, bool& hasStart, double& finishBound,
                                          bool& hasFinish) const
{
    return GTGetTaskLinkBounds(GetKernel(), m_task, startBound, hasStart, finishBound, hasFinish);
}

double CGTTaskRecalcStrategy::Next(double date) const
{
    const IGTCalendarMSGeneral* calendar = GetCalendar();
    return calendar ? calendar->NextWorkingMoment(date) : date;
}

double CGTTaskRecalcStrategy::Prev(double date) const
{
    const IGTCalendarMSGeneral* calendar = GetCalendar();
    return calendar ? calendar->PrevWorkingMoment(date) : date;
}

double CGTTaskRecalcStrategy::Add(double start, double work) const
{
    const IGTCalendarMSGeneral* calendar = GetCalendar();
    if (!calendar)
        return start + work;
    double out = start;
    calendar->AddWork(start, work, out, nullptr);
    return out;
}

double CGTTaskRecalcStrategy::Subtract(double date, double work) const
{
    const IGTCalendarMSGeneral* calendar = GetCalendar();
    if (!calendar)
        return date - work;
    double out = date;
    calendar->SubtractWork(date, work, out, nullptr);
    return out;
}

double CGTTaskRecalcStrategy::Between(double from, double to) const
{
    const IGTCalendarMSGeneral* calendar = GetCalendar();
    if (!calendar)
        return std::max(0.0, to - from);
    double out = 0.0;
    calendar->GetWorkBetween(from, to, out, nullptr);
    return out;
}

// ---- CGTTaskRecalcStrategyTM ----

void CGTTaskRecalcStrategyTM::Recalculate()
{
    if (!m_task || !IsApplicable())
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    CGTAssignmentList assignments;
    if (CollectAssignments(assignments))
        RecalcFromAssignments(assignments);
    else
        RecalcDates();
    RecalcCost(assignments);
}

bool CGTTaskRecalcStrategyTM::CollectAssignments(CGTAssignmentList& assignments) const
{
    // The workspace keeps no assignments yet: the list stays empty and holds no worker.
    (void)assignments;
    return false;
}

void CGTTaskRecalcStrategyTM::RecalcCost(const CGTAssignmentList& assignments)
{
    // Assignment costs (worker cost in its work period, material use cost) join the sum once
    // assignments exist; until then a task's cost is 0.
    double cost = 0.0;
    (void)assignments;
    m_task->SetCost(cost);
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
        break; // the entered values as they stand
    }
    m_task->SetDesignStart(s);
    m_task->SetDesignFinish(e);
    m_task->SetDesignDuration(d);
}

void CGTTaskRecalcStrategyTask::RecalcFromAssignments(const CGTAssignmentList& assignments)
{
    // Dates from the worker assignments' work periods come with the assignments; until
    // then no task holds a worker and this is never reached.
    (void)assignments;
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
        const IGTCalendarMSGeneral* calendar = GetCalendar();
        const double dayEnd = calendar ? calendar->GetDayEnd(x) : timeOfDay;
        if (std::fabs(dayEnd - timeOfDay) > kGTTaskEps)
            x = Next(x);
    }
    m_task->SetDesignStart(x);
    m_task->SetDesignFinish(x);
    m_task->SetDesignDuration(0.0);
}

void CGTTaskRecalcStrategyMilstone::RecalcFromAssignments(const CGTAssignmentList& assignments)
{
    // The assignments' work is emptied here once assignments exist; the dates are the
    // milestone's own either way.
    (void)assignments;
    RecalcDates();
}

// ---- CGTTaskRecalcStrategyPhase ----

bool CGTTaskRecalcStrategyPhase::IsApplicable() const
{
    return m_task->IsPhase();
}

void CGTTaskRecalcStrategyPhase::RecalcDates()
{
    bool first = true;
    double s = 0.0, e = 0.0, d = 0.0;
    const std::int32_t count = m_task->GetChildCount();
    for (std::int32_t i = 0; i < count; ++i) {
        const IGTTask* child = m_task->GetChild(i);
        if (!child)
            continue;
        // A phase's duration is the sum of its children's, not the length of its span: a
        // task child counts with its entered duration.
        const double value = child->IsTask() ? child->GetDuration() : child->GetDesignDuration();
        if (first) {
            s = child->GetDesignStart();
            e = child->GetDesignFinish();
            d = value;
            first = false;
            continue;
        }
        s = std::min(s, child->GetDesignStart());
        e = std::max(e, child->GetDesignFinish());
        d += value;
    }
    if (first)
        return; // no child: nothing to span
    m_task->SetDesignStart(s);
    m_task->SetDesignFinish(e);
    m_task->SetDesignDuration(d);
}

void CGTTaskRecalcStrategyPhase::RecalcCost(const CGTAssignmentList& assignments)
{
    (void)assignments;
    double cost = 0.0, base = 0.0, total = 0.0, weighted = 0.0;
    const std::int32_t count = m_task->GetChildCount();
    for (std::int32_t i = 0; i < count; ++i) {
        const IGTTask* child = m_task->GetChild(i);
        if (!child)
            continue;
        cost += child->GetCost();
        base += child->GetBaseCost();
        total += child->GetDesignDuration();
        weighted += child->GetComplete() * child->GetDesignDuration();
    }
    m_task->SetCost(cost);
    m_task->SetBaseCost(base);
    m_task->SetComplete(std::fabs(total) <= kGTTaskEps ? 0.0 : weighted / total);
}

void CGTTaskRecalcStrategyPhase::RecalcFromAssignments(const CGTAssignmentList& assignments)
{
    // The assignments' periods are emptied here once assignments exist.
    (void)assignments;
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
