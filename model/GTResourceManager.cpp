/*
 * Owns the ordered resource list, applies every setter of a resource, and computes cost, work and
 * load from the assignments. Setters go through Edit, which changes a copy of the fields and, if
 * something changed, writes it back and runs a follow-up step inside one update bracket. Cost and
 * work are sums over the assignment manager's per-assignment amounts. Load is found by a sweep
 * over the dates at which assignment periods begin and end: IsOverloaded needs just the verdict,
 * while GetLoadPeriods turns the collected steps into consecutive periods.
 */
#include "model/GTResourceManager.h"

#include "kernel/QNArch.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTAssignmentManager.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTEventManager.h"
#include "model/GTModelKernel.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"

#include <algorithm>
#include <cmath>

namespace {

// Load changes closer than this fall into one step of the sweep.
constexpr double kLoadGroupEps = 0.000001;

} // namespace

std::size_t CResAlgTraits::Count(const CGTResourceManager* manager)
{
    return manager->GetResourceCount();
}

CGTResource* CResAlgTraits::Element(const CGTResourceManager* manager, std::size_t index)
{
    return manager->GetResourceAt(index);
}

void CGTResourceManager::Init()
{
    // Without a kernel or an event manager the object still works as a list, but does not listen
    // to events.
    if (CQNKernel* kernel = GetKernel())
        if (CQNKernelEventManager* events = kernel->GetKernelEventManager())
            events->AddListener(this);
}

void CGTResourceManager::Serialize(CQNArch& archive)
{
    GTSkipOldManagerList(archive, GetKernel());
}

void CGTResourceManager::GetObjectClasses(FactoryMap& classes)
{
    classes[kGTClassResource] = &MakeModelObject<CGTResource>;
}

CGTAssignmentManager* CGTResourceManager::GetAssignmentManager() const
{
    auto* objects = GetContext().GetObjectManager();
    return objects ? dynamic_cast<CGTAssignmentManager*>(objects->GetManagerObject(kGTClassAssignmentManager))
                   : nullptr;
}

CGTCalendarManagerMS* CGTResourceManager::GetCalendarManager() const
{
    auto* objects = GetContext().GetObjectManager();
    return objects ? dynamic_cast<CGTCalendarManagerMS*>(objects->GetManagerObject(kGTClassCalendarManagerMS))
                   : nullptr;
}

void CGTResourceManager::OnBeginLoad()
{
    // Remembered so that OnEndLoad can tell a load that brought resources from one that brought
    // none or was rolled back.
    m_countBeforeLoad = GetResourceCount();
}

// The two counts decide: 5 before and 8 after means resources arrived, while 5 and 5 means there
// is nothing to complete. When it runs, the completion covers the whole list and not just the new
// entries.
void CGTResourceManager::OnEndLoad()
{
    // A failed load has been rolled back before this: it must not leave new calendars behind.
    if (GetResourceCount() != m_countBeforeLoad)
        AddMissingCalendars();
}

void CGTResourceManager::AddMissingCalendars()
{
    CGTCalendarManagerMS* calendars = GetCalendarManager();
    if (!calendars)
        return;
    for (std::size_t i = 0; i < GetResourceCount(); ++i) {
        CGTResource* resource = GetResourceAt(i);
        // Materials get a calendar here too; the type is not looked at. SetResourceCalendar also
        // gives the new calendar the resource's name.
        if (resource && !resource->GetCalendar())
            SetResourceCalendar(resource, calendars->CreateCalendar());
    }
}

void CGTResourceManager::CollectRelatedObjects(std::vector<std::int32_t>& ids)
{
    auto* objects = GetContext().GetObjectManager();
    if (!objects)
        return;
    // Collected apart from ids, which is being iterated and must not grow meanwhile. Adding the
    // calendars' ids makes a copied resource take its calendar with it.
    std::vector<std::int32_t> added;
    for (std::int32_t id : ids)
        if (auto* resource = dynamic_cast<CGTResource*>(objects->FindObject(id)))
            if (CGTCalendarMS* calendar = resource->GetCalendar())
                added.push_back(calendar->GetID());
    ids.insert(ids.end(), added.begin(), added.end());
}

void CGTResourceManager::OnObjectsPasted(const std::vector<std::int32_t>& newIds,
                                         const std::map<std::uint32_t, std::uint32_t>&)
{
    auto* objects = GetContext().GetObjectManager();
    // Announcing is all this method does, so without an event manager there is nothing left to do.
    CGTEventManager* events = CGTEventManager::Find(GetKernel());
    if (!objects || !events)
        return;
    // A pasted duplicate the task manager's paste deleted again is not announced.
    for (std::int32_t id : newIds)
        if (auto* resource = dynamic_cast<CGTResource*>(objects->FindObject(id)); resource && !resource->IsDeleted())
            events->PostResourceAdd(resource);
}

// ---- list ----

std::size_t CGTResourceManager::GetResourceCount() const
{
    const auto* p = ReadStateT<CGTResourceManagerProp>();
    return p ? p->resources.size() : 0;
}

CGTResource* CGTResourceManager::GetResourceAt(std::size_t index) const
{
    const auto* p = ReadStateT<CGTResourceManagerProp>();
    // Null stands for an index past the end as well as for an entry that does not resolve.
    return p && index < p->resources.size() ? p->resources[index].Get() : nullptr;
}

std::int32_t CGTResourceManager::GetResourceIndex(const CGTResource* resource) const
{
    const auto* p = ReadStateT<CGTResourceManagerProp>();
    // Unlike the project manager's index, which is the count for an unlisted project, this one is
    // -1 for a null or unlisted resource and for a missing record alike. Callers test for a
    // negative value.
    if (!resource || !p)
        return -1;
    std::int32_t index = 0;
    for (const auto& ref : p->resources) {
        if (ref.GetID() == resource->GetID())
            return index;
        ++index;
    }
    return -1;
}

IteratorT<IGTResource> CGTResourceManager::GetResources() const
{
    return IteratorT<IGTResource>(
        std::make_unique<CGTInterfaceAlgT<IGTResource, CResAlgFull>>(CResAlgFull(this, GTIterForward)));
}

IteratorT<IGTResource> CGTResourceManager::GetResourcesReverse() const
{
    return IteratorT<IGTResource>(
        std::make_unique<CGTInterfaceAlgT<IGTResource, CResAlgFull>>(CResAlgFull(this, GTIterBackward)));
}

void CGTResourceManager::RegisterResource(CGTResource* resource)
{
    // Makes a repeated call harmless: a resource keeps its first place in the list and is not
    // entered twice.
    if (!resource || GetResourceIndex(resource) >= 0)
        return;
    if (auto* p = GetStateT<CGTResourceManagerProp>())
        p->resources.push_back(CQNObjectPtrT<CGTResource>(resource));
}

void CGTResourceManager::UnlistResource(CGTResource* resource)
{
    // A null resource gives -1 as well, so it is turned away before the pointer is used.
    const std::int32_t index = GetResourceIndex(resource);
    if (index < 0)
        return;
    if (auto* p = GetStateT<CGTResourceManagerProp>())
        p->resources.erase(static_cast<std::size_t>(index));
    // Marked after the entry is gone, so the resource is unlisted by the time its calendar is
    // removed. No event is posted here; RemoveResource adds the update bracket and the event.
    resource->MarkDeleted();
}

CGTResource* CGTResourceManager::CreateResource(EGTResourceType type, bool withCalendar)
{
    CQNKernel* kernel = GetKernel();
    auto* objects = GetContext().GetObjectManager();
    if (!kernel || !objects)
        return nullptr;
    CQNUpdateBracket<CQNKernel> update(*kernel);
    // The object's Init already puts it into the list and gives it its default name, so neither is
    // done here.
    auto* resource = dynamic_cast<CGTResource*>(objects->CreateObject(kGTClassResource));
    if (!resource)
        return nullptr;
    // Written straight into the record: the resource has not been announced yet, so a separate
    // type event would come before the one that introduces it.
    if (auto* p = resource->GetStateT<CGTResourceProp>())
        p->type = type;
    // Posted before the calendar is set, because SetResourceCalendar posts an update event that
    // should follow the addition.
    if (CGTEventManager* events = CGTEventManager::Find(kernel))
        events->PostResourceAdd(resource);
    if (withCalendar)
        if (CGTCalendarManagerMS* calendars = GetCalendarManager())
            SetResourceCalendar(resource, calendars->CreateCalendar());
    return resource;
}

void CGTResourceManager::DeleteResource(IGTResource* resource)
{
    // A null pointer or another implementation of the interface becomes null in the cast, which
    // RemoveResource ignores.
    RemoveResource(dynamic_cast<CGTResource*>(resource));
}

void CGTResourceManager::RemoveResource(CGTResource* resource)
{
    // An unlisted resource, for example one removed before, causes neither an update nor a second
    // event.
    if (!resource || GetResourceIndex(resource) < 0)
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    UnlistResource(resource);
    // The resource is passed on after it was marked deleted: marking keeps the object, so that
    // undo can bring it back.
    if (CGTEventManager* events = CGTEventManager::Find(GetKernel()))
        events->PostResourceDel(resource);
}

// ---- setters ----

template <class TEdit, class TAfter>
void CGTResourceManager::Edit(CGTResource* resource, TEdit&& edit, TAfter&& after)
{
    if (!resource || resource->IsDeleted())
        return;
    // The edit gets a copy and returns whether it differs from before. Comparing first means that
    // setting an equal value opens no update and posts nothing.
    CGTResourceFields fields = resource->Fields();
    if (!edit(fields))
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    // The assignment goes through the fields' base type, so just the resource's values in the
    // record are replaced.
    static_cast<CGTResourceFields&>(*resource->GetStateT<CGTResourceProp>()) = std::move(fields);
    // Runs while the bracket is open, so a follow-up change such as renaming the calendar belongs
    // to the same update. The event manager can be null, which is why the callbacks test it.
    after(CGTEventManager::Find(GetKernel()));
}

void CGTResourceManager::SetResourceCalendar(CGTResource* resource, CGTCalendarMS* calendar)
{
    Edit(
        resource,
        [&](CGTResourceFields& f) {
            if (f.calendar.Get() == calendar)
                return false;
            f.calendar = calendar;
            return true;
        },
        [&](CGTEventManager* events) {
            // The calendar takes the resource's name before the event is posted, so a listener
            // finds both in agreement. A null calendar clears the reference and leaves nothing to
            // rename.
            if (calendar)
                calendar->SetName(resource->GetName());
            if (events)
                events->PostResourceUpdate(resource);
        });
}

void CGTResourceManager::SetResourceName(CGTResource* resource, std::u16string name)
{
    Edit(
        resource,
        [&](CGTResourceFields& f) {
            if (f.name == name)
                return false;
            // Copied and not moved, because the follow-up step below still needs the text for the
            // calendar.
            f.name = name;
            return true;
        },
        [&](CGTEventManager* events) {
            if (CGTCalendarMS* calendar = resource->GetCalendar())
                calendar->SetName(name);
            if (events)
                events->PostResourceUpdate(resource);
        });
}

namespace {

// Builds the edit step for a plain field: compare, assign, report. The returned function keeps a
// reference to the value, so the value has to outlive the call to Edit; the setters pass their own
// parameters or locals, which do.
template <class TField>
auto SetTo(TField CGTResourceFields::*field, const TField& value)
{
    return [field, &value](CGTResourceFields& f) {
        if (f.*field == value)
            return false;
        f.*field = value;
        return true;
    };
}

} // namespace

void CGTResourceManager::SetResourceNote(CGTResource* resource, std::u16string note)
{
    Edit(resource, SetTo(&CGTResourceFields::note, note), [&](CGTEventManager* e) {
        if (e)
            e->PostResourceUpdate(resource);
    });
}

void CGTResourceManager::SetResourceGroup(CGTResource* resource, std::u16string group)
{
    Edit(resource, SetTo(&CGTResourceFields::group, group), [&](CGTEventManager* e) {
        if (e)
            e->PostResourceUpdate(resource);
    });
}

void CGTResourceManager::SetResourceEMail(CGTResource* resource, std::u16string email)
{
    Edit(resource, SetTo(&CGTResourceFields::email, email), [&](CGTEventManager* e) {
        if (e)
            e->PostResourceUpdate(resource);
    });
}

void CGTResourceManager::SetResourceType(CGTResource* resource, EGTResourceType type)
{
    // An enum parameter can carry any number of its underlying type. Letting an unknown one in
    // would store a resource that is neither worker nor material, and Serialize would refuse it
    // when reading it back.
    if (type != GTResourceMaterial && type != GTResourceWorker)
        return;
    // The field is a plain 32-bit integer, and SetTo needs a value of exactly the field's type
    // that is still alive while Edit runs.
    const std::int32_t value = type;
    Edit(resource, SetTo(&CGTResourceFields::type, value), [&](CGTEventManager* e) {
        if (e)
            e->PostResourceUpdateType(resource);
    });
}

void CGTResourceManager::SetResourceStandardCost(CGTResource* resource, double cost)
{
    // An infinite or NaN rate would spread into every cost computed from it. NaN also differs from
    // itself, so each repeated call would count as a change.
    if (!std::isfinite(cost))
        return;
    Edit(resource, SetTo(&CGTResourceFields::standardCost, cost), [&](CGTEventManager* e) {
        if (e)
            e->PostResourceUpdateStdCost(resource);
    });
}

void CGTResourceManager::SetResourceStandardCostUnit(CGTResource* resource, EGTDurationUnit unit)
{
    // The limits rely on the units being numbered in a row from minutes to months.
    if (unit < GTDurationMinutes || unit > GTDurationMonths)
        return;
    const std::int32_t value = unit;
    // Only the unit changes; the rate is not converted, so 80 per day becomes 80 per month. That
    // alters the cost, hence the same event as for a new rate.
    Edit(resource, SetTo(&CGTResourceFields::standardCostUnit, value), [&](CGTEventManager* e) {
        if (e)
            e->PostResourceUpdateStdCost(resource);
    });
}

void CGTResourceManager::SetResourceCostAccrual(CGTResource* resource, std::uint32_t accrual)
{
    Edit(resource, SetTo(&CGTResourceFields::costAccrual, accrual), [&](CGTEventManager* e) {
        if (e)
            e->PostResourceUpdateCostAccrual(resource);
    });
}

// ---- cost, work and load ----

namespace {

using TPeriodAmount = double (CGTAssignmentManager::*)(const CGTAssignment*, double, double) const;

// One amount (work or cost) between two dates summed over a resource's assignments; with a
// project, only the assignments on its tasks.
double SumOverAssignments(const CGTAssignmentManager* assignments, const CGTResource* resource, TPeriodAmount amount,
                          double from, double to, IGTProject* project = nullptr, bool linkedCopies = false)
{
    // A missing resource or assignment manager gives a sum of 0. Without a project there is no
    // filter and linkedCopies has no effect.
    double sum = 0.0;
    if (resource && assignments)
        for (const CGTAssignment* a : assignments->AssignmentsOfResource(resource))
            if (!project || CGTAssignmentManager::IsInProject(*a, project, linkedCopies))
                sum += (assignments->*amount)(a, from, to);
    return sum;
}

double AmountOnTask(const CGTAssignmentManager* assignments, const CGTResource* resource, TPeriodAmount amount,
                    double from, double to, IGTTask* task)
{
    if (!resource || !assignments)
        return 0.0;
    // At most one assignment is evaluated, the one that joins this resource with this task. If
    // there is none, the amount is 0.
    const CGTAssignment* a = assignments->FindAssignmentOf(resource, dynamic_cast<CGTTask*>(task));
    return a ? (assignments->*amount)(a, from, to) : 0.0;
}

} // namespace

double CGTResourceManager::GetCost(const CGTResource* resource, double from, double to) const
{
    // The member pointer selects the amount that is summed, so cost and work share the same loop
    // and the same rules for empty input.
    return SumOverAssignments(GetAssignmentManager(), resource, &CGTAssignmentManager::GetCostInPeriod, from, to);
}

double CGTResourceManager::GetCostForTask(const CGTResource* resource, double from, double to, IGTTask* task) const
{
    return AmountOnTask(GetAssignmentManager(), resource, &CGTAssignmentManager::GetCostInPeriod, from, to, task);
}

double CGTResourceManager::GetCostForTasks(const CGTResource* resource, double from, double to, IGTProject* project,
                                           bool linkedCopies) const
{
    // The test is needed because SumOverAssignments takes a null project as "no filter" and would
    // return the resource's total over all projects.
    return project ? SumOverAssignments(GetAssignmentManager(), resource, &CGTAssignmentManager::GetCostInPeriod, from,
                                        to, project, linkedCopies)
                   : 0.0;
}

double CGTResourceManager::GetWork(const CGTResource* resource, double from, double to) const
{
    return SumOverAssignments(GetAssignmentManager(), resource, &CGTAssignmentManager::GetWorkInPeriod, from, to);
}

double CGTResourceManager::GetWorkForTask(const CGTResource* resource, double from, double to, IGTTask* task) const
{
    return AmountOnTask(GetAssignmentManager(), resource, &CGTAssignmentManager::GetWorkInPeriod, from, to, task);
}

double CGTResourceManager::GetWorkForTasks(const CGTResource* resource, double from, double to, IGTProject* project,
                                           bool linkedCopies) const
{
    return project ? SumOverAssignments(GetAssignmentManager(), resource, &CGTAssignmentManager::GetWorkInPeriod, from,
                                        to, project, linkedCopies)
                   : 0.0;
}

// Turns each assignment period into a rise at its start and an equal fall at its end, then adds
// them up in date order. Take 10..12 with amount 1 (rate 0.5) and 11..13 with amount 1.5 (rate
// 0.75): the sum is 0.5 from 10, 1.25 from 11, 0.75 from 12 and 0 from 13, so the worker is
// overloaded from 11 on. With collect given, each of these steps is recorded with the tasks active
// in it.
bool CGTResourceManager::CalcOverload(const CGTResource* resource, double from, double to, TGTLoadMap* collect) const
{
    const CGTAssignmentManager* assignments = GetAssignmentManager();
    // Load is defined for workers alone; a material is never overloaded.
    if (!resource || !resource->IsWorker() || !assignments)
        return false;
    struct Change {
        double delta;
        IGTTask* task;
    };
    // Sorted by date, and able to hold several changes at the same date, which is the normal case
    // for periods that touch or start together.
    std::multimap<double, Change> changes;
    for (const CGTAssignment* a : assignments->AssignmentsOfResource(resource)) {
        CGTTask* task = a->GetTaskObject();
        // An assignment without a task, or on a phase, adds nothing to the load.
        if (!task || task->IsPhase())
            continue;
        for (const auto& [start, span] : a->Fields().periods) {
            // Clips the period to the window; a period outside it ends up with cs at or after ce
            // and is skipped.
            const double cs = std::max(from, start);
            const double ce = std::min(span.end, to);
            // cs < ce implies a period of positive length: the rate divides by it.
            if (!(cs < ce))
                continue;
            // The rate comes from the whole period, not the clipped part, so the window does not
            // distort it. Amount 2 over 10..14 gives 0.5, also when a window from 12 leaves just
            // 12..14.
            const double rate = span.amount / (span.end - start);
            changes.emplace(cs, Change{rate, task});
            changes.emplace(ce, Change{-rate, task});
        }
    }
    double sum = 0.0;
    bool overloaded = false;
    std::set<IGTTask*> active;
    for (auto it = changes.begin(); it != changes.end();) {
        const double t0 = it->first;
        std::set<IGTTask*> started, ended;
        // The group is measured from its first date and not from the previous change, so a chain
        // of close changes cannot stretch it. Changes at 0, 0.0000008 and 0.0000016 after t0 form
        // two groups, the third one starting its own.
        for (; it != changes.end() && it->first <= t0 + kLoadGroupEps; ++it) {
            sum += it->second.delta;
            if (collect)
                (it->second.delta < 0 ? ended : started).insert(it->second.task);
        }
        if (collect) {
            // Ended first, then started: a task whose next period begins where its last one
            // ended (touching shifts) stays in the set while its load still counts.
            for (IGTTask* task : ended)
                active.erase(task);
            for (IGTTask* task : started)
                active.insert(task);
        }
        // Tested after the whole group is added, so a full period ending where another full one
        // begins gives 1.0 and not a brief 2.0. Exactly 1.0 is full but allowed; 0.6 and 0.5
        // together, 1.1, is an overload.
        overloaded = overloaded || sum - 1.0 > kLoadGroupEps;
        // Adding and subtracting rates such as 0.1 and 0.2 can leave a tiny remainder, which is
        // stored as 0 so that an idle stretch reads as idle. The running sum itself is not
        // altered.
        if (collect)
            (*collect)[t0] = SGTLoadStep{std::abs(sum) < 1e-12 ? 0.0 : sum, active};
        else if (overloaded)
            break;
    }
    return overloaded;
}

bool CGTResourceManager::IsOverloaded(const CGTResource* resource, double from, double to) const
{
    // Passing no map lets the sweep stop at the first overload and spares it the sets of tasks.
    return CalcOverload(resource, from, to, nullptr);
}

bool CGTResourceManager::GetLoadPeriods(const CGTResource* resource, std::vector<SGTLoadPeriod>& periods) const
{
    // Done before the checks, so a null resource or a material gives an empty list and not the
    // caller's old content.
    periods.clear();
    if (!resource || !resource->IsWorker())
        return false;
    // The window becomes the span of all projects, taken from their summary tasks: 100..120 and
    // 90..110 give 90..120. Without a project it stays 0..0, which no period can enter, so the
    // list comes out empty.
    double from = 0.0, to = 0.0;
    auto* objects = GetContext().GetObjectManager();
    auto* projects = objects ? dynamic_cast<CGTProjectManager*>(objects->GetManagerObject(kGTClassProjectManager))
                             : nullptr;
    for (std::int32_t i = 0; projects && i < projects->GetProjectCount(); ++i) {
        CGTProject* project = projects->GetProjectAt(static_cast<std::size_t>(i));
        CGTTask* summary = project ? project->GetSummary() : nullptr;
        if (!summary)
            continue;
        const double s = summary->GetDesignStart();
        const double f = summary->GetDesignFinish();
        // Both values at 0 mean that no project has set the window yet. Without this start, the
        // minimum below would keep from at 0 for projects with positive dates.
        if (from == 0.0 && to == 0.0) {
            from = s;
            to = f;
        }
        from = std::min(from, s);
        to = std::max(to, f);
    }
    TGTLoadMap map;
    // The window has to be complete by now, since periods are clipped to it.
    const bool overloaded = CalcOverload(resource, from, to, &map);
    for (auto it = map.begin(); it != map.end(); ++it) {
        const auto next = std::next(it);
        // A step lasts until the next one begins, and the last until the end of the window. Steps
        // at 10, 11, 12 and 13 with the window ending at 20 give 10..11, 11..12, 12..13 and
        // 13..20, the last with load 0. Idle stretches after the first change are thus listed,
        // while the time before it is not.
        periods.push_back(SGTLoadPeriod{it->first, next == map.end() ? to : next->first, it->second.load,
                                        it->second.tasks});
    }
    return overloaded;
}
