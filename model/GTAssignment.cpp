/*
 * Holds what ties a task to a resource: the two references, the use, the work and the man-hour
 * periods. Reads go through Fields, while the setters write nothing themselves and pass the change
 * to the assignment manager found through the context. Serialize is the exception and fills the
 * state directly when loading. The iterator at the end walks a copy of the periods in either
 * direction.
 */
#include "model/GTAssignment.h"

#include "kernel/QNArch.h"
#include "model/GTAssignmentManager.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTResource.h"
#include "model/GTTask.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::int32_t kFirstVersionWithWork = 5;

bool Near(double a, double b)
{
    // The plain comparison comes first for equal infinities, whose difference is NaN and would
    // fail the tolerance test.
    return a == b || std::fabs(a - b) <= kGTPeriodEps;
}

} // namespace

bool GTSamePeriods(const TGTManHourPeriods& a, const TGTManHourPeriods& b)
{
    if (a.size() != b.size())
        return false;
    // Starts are the keys of the container and must match exactly; only ends and amounts get the
    // tolerance.
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || !Near(i->second.end, j->second.end) || !Near(i->second.amount, j->second.amount))
            return false;
    return true;
}

const CGTAssignmentFields& CGTAssignment::Fields() const
{
    // Stands in when there is no state, so callers get a valid reference and see no task, no
    // resource and no periods.
    static const CGTAssignmentFields empty;
    const auto* prop = ReadStateT<CGTAssignmentProp>();
    return prop ? static_cast<const CGTAssignmentFields&>(*prop) : empty;
}

CGTAssignmentManager* CGTAssignment::GetAssignmentManager() const
{
    auto* objects = GetContext().GetObjectManager();
    return objects ? dynamic_cast<CGTAssignmentManager*>(objects->GetManagerObject(kGTClassAssignmentManager))
                   : nullptr;
}

CGTTask* CGTAssignment::GetTaskObject() const
{
    CGTTask* task = Fields().task.Get();
    // A reference can still lead to a task that is no longer alive; callers then see no task, the
    // same as for an empty reference.
    return task && task->IsAlive() ? task : nullptr;
}

CGTResource* CGTAssignment::GetResourceObject() const
{
    auto* resource = dynamic_cast<CGTResource*>(Fields().resource.Get());
    return resource && resource->IsAlive() ? resource : nullptr;
}

void CGTAssignment::Init()
{
    if (CGTAssignmentManager* manager = GetAssignmentManager())
        manager->RegisterAssignment(this);
}

void CGTAssignment::OnStateRestored(std::int32_t kind)
{
    // An assignment restored as deleted must stay out of the manager's index.
    if (kind == kRestoredDeleted)
        return;
    if (CGTAssignmentManager* manager = GetAssignmentManager())
        manager->FileInIndex(this);
}

void CGTAssignment::Serialize(CQNArch& archive)
{
    auto* objects = GetContext().GetObjectManager();
    if (!objects)
        return;
    if (archive.IsStoring()) {
        const CGTAssignmentFields& f = Fields();
        objects->WriteObjectRef(archive, f.task);
        objects->WriteObjectRef(archive, f.resource);
        archive.WriteDouble(f.use);
        archive.WriteDouble(f.work);
        // The loader reads this same order: the count, then start, end and amount for each period.
        // A change here needs a new format version and a matching branch below.
        archive.WriteUInt(static_cast<std::uint32_t>(f.periods.size()));
        for (const auto& [start, span] : f.periods) {
            archive.WriteDouble(start);
            archive.WriteDouble(span.end);
            archive.WriteDouble(span.amount);
        }
        return;
    }
    auto* prop = GetStateT<CGTAssignmentProp>();
    if (!prop)
        return;
    CGTAssignmentFields& f = *prop;
    objects->ReadObjectRef(archive, f.task);
    objects->ReadObjectRef(archive, f.resource);
    // The numbers and periods are collected in locals and reach the state only after the last
    // check, so a failed load leaves those three fields as they were.
    double use = 0.0, work = 0.0;
    archive.ReadDouble(use);
    TGTManHourPeriods periods;
    const std::int32_t version = objects->GetStoredFormatVersion();
    // Version 4 data ends after the use, so work stays 0 and the periods stay empty. A negative
    // version is read like the newest layout.
    if (version < 0 || version >= kFirstVersionWithWork) {
        archive.ReadDouble(work);
        std::uint32_t count = 0;
        // 24 is the stored size of one period, three doubles of 8 bytes.
        if (!archive.ReadCount(count, 24))
            return;
        for (std::uint32_t i = 0; i < count && !archive.IsFailed(); ++i) {
            double start = 0.0, end = 0.0, amount = 0.0;
            archive.ReadDouble(start);
            archive.ReadDouble(end);
            archive.ReadDouble(amount);
            // Every sweep and share divides by a period's length and sums its amount: a period
            // that is not finite or ends before it starts would poison them.
            if (!archive.IsFailed()
                && (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(amount) || end < start)) {
                archive.SetFailure(EQNArchFailure::BadValue);
                return;
            }
            // Of two periods with the same start the later one wins. The finite check above also
            // keeps NaN, which has no place in an ordering, out of the keys.
            periods[start] = SGTManHourSpan{end, amount};
        }
    }
    if (archive.IsFailed())
        return;
    if (!std::isfinite(use) || !std::isfinite(work)) {
        archive.SetFailure(EQNArchFailure::BadValue);
        return;
    }
    f.use = use;
    f.work = work;
    f.periods = std::move(periods);
}

void CGTAssignment::SetUse(double use)
{
    if (CGTAssignmentManager* m = GetAssignmentManager())
        m->SetAssignmentUse(this, use);
}

void CGTAssignment::SetResource(IGTResource* resource)
{
    // Null or a resource of another class fails the cast and the call does nothing, so this cannot
    // be used to detach the resource.
    auto* r = dynamic_cast<CGTResource*>(resource);
    CGTAssignmentManager* m = GetAssignmentManager();
    if (r && m)
        m->SetAssignmentResource(this, r);
}

IGTResource* CGTAssignment::GetResource() const
{
    return GetResourceObject();
}

void CGTAssignment::SetTask(IGTTask* task)
{
    auto* t = dynamic_cast<CGTTask*>(task);
    CGTAssignmentManager* m = GetAssignmentManager();
    if (t && m)
        m->SetAssignmentTask(this, t);
}

IGTTask* CGTAssignment::GetTask() const
{
    return GetTaskObject();
}

void CGTAssignment::SetManHour(double value, EGTDurationUnit unit)
{
    CGTAssignmentManager* m = GetAssignmentManager();
    if (!m)
        return;
    const CGTResource* resource = GetResourceObject();
    CGTCalendarManagerMS* calendars = m->GetCalendarManager();
    // Work is kept in days for workers, so the value is converted before it is stored. For other
    // resources, or without a calendar manager, the unit is ignored and the number is stored as
    // given.
    if (resource && resource->IsWorker() && calendars)
        value = calendars->UnitToDays(value, unit);
    m->SetAssignmentManHour(this, value);
}

double CGTAssignment::GetManHour(EGTDurationUnit unit) const
{
    const double work = Fields().work;
    const CGTResource* resource = GetResourceObject();
    // The reverse of SetManHour: days are the stored form and need no calendar, and the amount for
    // a resource that is not a worker has no time unit to convert.
    if (unit == GTDurationDays || !resource || !resource->IsWorker())
        return work;
    CGTAssignmentManager* m = GetAssignmentManager();
    CGTCalendarManagerMS* calendars = m ? m->GetCalendarManager() : nullptr;
    return calendars ? calendars->DaysToUnit(work, unit) : work;
}

bool CGTAssignment::GetStart(double& start) const
{
    const CGTTask* task = GetTaskObject();
    const auto& periods = Fields().periods;
    // Periods count only when IsTask holds for the task; otherwise the design start is used even
    // if periods exist. Without a live task the result is 0.0, still reported as true.
    if (task && task->IsTask() && !periods.empty())
        start = periods.begin()->first;
    else
        start = task ? task->GetDesignStart() : 0.0;
    return true;
}

bool CGTAssignment::GetFinish(double& finish) const
{
    const CGTTask* task = GetTaskObject();
    const auto& periods = Fields().periods;
    // Takes the end of the period that starts last, which is the latest end as long as periods do
    // not overlap.
    if (task && task->IsTask() && !periods.empty())
        finish = periods.rbegin()->second.end;
    else
        finish = task ? task->GetDesignFinish() : 0.0;
    return true;
}

double CGTAssignment::GetUseCost() const
{
    const CGTResource* resource = GetResourceObject();
    if (!resource)
        return 0.0;
    const double use = Fields().use;
    // A worker's use is a percentage and a material's use is a plain quantity. At a standard cost
    // of 20, a worker with use 50 costs 10, and a material with use 3 costs 60.
    switch (resource->GetType()) {
    case GTResourceMaterial:
        return use * resource->GetStandardCost();
    case GTResourceWorker:
        return use * resource->GetStandardCost() * 0.01;
    }
    return 0.0;
}

IteratorT<SGTManHourPeriod> CGTAssignment::GetPeriods() const
{
    return IteratorT<SGTManHourPeriod>(std::make_unique<CIteratorAlgManHourPeriods>(this, GTIterForward));
}

IteratorT<SGTManHourPeriod> CGTAssignment::GetPeriodsReverse() const
{
    return IteratorT<SGTManHourPeriod>(std::make_unique<CIteratorAlgManHourPeriods>(this, GTIterBackward));
}

// ---- period walk ----

CIteratorAlgManHourPeriods::CIteratorAlgManHourPeriods(const CGTAssignment* assignment, EGTIterDirection direction)
    : m_assignment(assignment), m_direction(direction >= 0 ? 1 : -1)
{
    // The walk runs over its own copy, so changing the assignment's periods meanwhile neither
    // invalidates the position nor shows up in the walk.
    auto periods = std::make_shared<std::vector<SGTManHourPeriod>>();
    if (assignment)
        for (const auto& [start, span] : assignment->Fields().periods)
            periods->push_back(SGTManHourPeriod{start, span.end, span.amount});
    // With 3 periods a backward walk starts at index 2. With none it starts at -1 and a forward
    // walk at 0, and both are at the end at once; the signed cast makes that -1 possible.
    m_position = m_direction > 0 ? 0 : static_cast<std::int64_t>(periods->size()) - 1;
    m_periods = std::move(periods);
}

bool CIteratorAlgManHourPeriods::IsEnd() const
{
    return m_position < 0 || m_position >= static_cast<std::int64_t>(m_periods->size());
}

SGTManHourPeriod* CIteratorAlgManHourPeriods::Get() const
{
    if (IsEnd())
        return nullptr;
    // The caller gets a pointer to this copy, so writing through it does not alter the list. The
    // next Get overwrites what it points to.
    m_current = (*m_periods)[static_cast<std::size_t>(m_position)];
    return &m_current;
}

bool CIteratorAlgManHourPeriods::IsEqual(const IteratorAlgorithmT<SGTManHourPeriod>& other) const
{
    const auto* same = dynamic_cast<const CIteratorAlgManHourPeriods*>(&other);
    // Compares the place in the walk, not the copied periods, so iterators made before and after
    // an edit can be equal.
    return same && same->m_assignment == m_assignment && same->m_direction == m_direction
           && same->m_position == m_position;
}

void CIteratorAlgManHourPeriods::Step(std::int32_t by)
{
    const auto count = static_cast<std::int64_t>(m_periods->size());
    // One place beyond either end is the furthest the position goes, so a single step back returns
    // to a period: with 3 periods, stepping on from 3 stays at 3, and -1 then gives 2. The step is
    // in list order; the direction is not applied here.
    m_position = std::clamp<std::int64_t>(m_position + by, -1, count);
}
