/*
 * Owns the list of assignment ids and answers which assignments belong to a task, a resource or a
 * project. The list lives in the manager's state record, while the two lookup tables by task and
 * by resource lie outside it and are rebuilt after a load or a state restore. A setter posts its
 * event, writes the assignment's record and then has a strategy object recalculate the assignment,
 * all inside one update bracket. Changes made elsewhere arrive as a batch of events: OnBeginEvents
 * empties the work sets, OnEvent deletes or queues assignments, and OnEndEvents recalculates what
 * was queued.
 */
#include "model/GTAssignmentManager.h"

#include "kernel/QNArch.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTEventManager.h"
#include "model/GTModelKernel.h"
#include "model/GTProject.h"
#include "model/GTResource.h"
#include "model/GTResourceManager.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"

#include <algorithm>
#include <cmath>

namespace {

// Documents stored in formats 0 to 4 get their work filled in by OnEndLoad; from format 5 on the
// loaded work is kept.
constexpr std::int32_t kFirstVersionWithWork = 5;

// The finite test is needed for infinity, which would pass the comparison with zero; NaN fails
// both. Zero is accepted.
bool ValidAmount(double value)
{
    return std::isfinite(value) && value >= 0.0;
}

// Keeps ids ascending and without duplicates, so filing the same assignment twice changes nothing:
// 7 put into {3, 9} gives {3, 7, 9}, and a second 7 is ignored.
void InsertSorted(std::vector<std::int32_t>& ids, std::int32_t id)
{
    const auto at = std::lower_bound(ids.begin(), ids.end(), id);
    if (at == ids.end() || *at != id)
        ids.insert(at, id);
}

} // namespace

// ---- walks ----

CAssignmentAlgList::CAssignmentAlgList(const CGTAssignmentManager* manager, std::vector<CGTAssignment*> items,
                                       EGTIterDirection direction)
    : m_manager(manager), m_items(std::make_shared<const std::vector<CGTAssignment*>>(std::move(items))),
      m_direction(direction >= 0 ? 1 : -1)
{
    // A backward walk over an empty list starts at -1, which is already its end position.
    m_position = m_direction > 0 ? 0 : Count() - 1;
}

CGTAssignment* CAssignmentAlgList::Get() const
{
    // The end test must come first, since the position may stand at -1 or at Count(), neither of
    // which may index the vector.
    return IsEnd() ? nullptr : (*m_items)[static_cast<std::size_t>(m_position)];
}

bool CAssignmentAlgList::IsEqual(const IteratorAlgorithmT<CGTAssignment>& other) const
{
    const auto* same = dynamic_cast<const CAssignmentAlgList*>(&other);
    // The cast alone would accept a walk of another derived kind, so the exact types are compared
    // too: a walk by task never equals one by resource, even at the same position.
    return same && typeid(*same) == typeid(*this) && same->m_manager == m_manager && same->m_position == m_position;
}

void CAssignmentAlgList::Step(std::int32_t by)
{
    // The position may go one slot beyond either end and no further. With three items it stays
    // within -1 to 3, so a step back from the end lands on the last item again however often the
    // walk was pushed past it.
    m_position = std::clamp(m_position + by, -1, Count());
}

namespace {

// Wraps a walk over CGTAssignment so that callers see the interface type. The items are collected
// before the walk is made, so assignments listed later do not show up in it.
template <class TAlg>
IteratorT<IGTAssignment> MakeWalk(const CGTAssignmentManager* manager, std::vector<CGTAssignment*> items,
                                  EGTIterDirection direction)
{
    return IteratorT<IGTAssignment>(std::make_unique<CGTInterfaceAlgT<IGTAssignment, TAlg>>(
        TAlg(manager, std::move(items), direction)));
}

} // namespace

// ---- manager steps ----

CGTAssignmentManager::CGTAssignmentManager(CQNKernelContext& context) : CQNKernelManager(context) {}

CGTAssignmentManager::~CGTAssignmentManager() = default;

void CGTAssignmentManager::Init()
{
    // Without this registration the event handlers below would not be called, and assignments
    // would outlive their deleted tasks and resources.
    if (CQNKernel* kernel = GetKernel())
        if (CQNKernelEventManager* events = kernel->GetKernelEventManager())
            events->AddListener(this);
}

void CGTAssignmentManager::Serialize(CQNArch& archive)
{
    GTSkipOldManagerList(archive, GetKernel());
}

void CGTAssignmentManager::GetObjectClasses(FactoryMap& classes)
{
    // CreateAssignment makes its objects through the object manager by this class id, so the id
    // has to be known there.
    classes[kGTClassAssignment] = &MakeModelObject<CGTAssignment>;
}

void CGTAssignmentManager::OnBeginLoad()
{
    // Newly registered assignments are appended, so this count marks where the load's own ones
    // begin: with 10 listed before and 4 loaded, OnEndLoad converts indexes 10 to 13.
    m_countBeforeLoad = GetAssignmentCount();
}

void CGTAssignmentManager::OnEndLoad()
{
    // References were re-linked only now: the index is made from the resolved records.
    RebuildIndex();
    // The index is rebuilt for every load, but the conversion below is for old formats alone. A
    // negative stored version also skips it.
    auto* objects = GetContext().GetObjectManager();
    if (!objects || objects->GetStoredFormatVersion() < 0 || objects->GetStoredFormatVersion() >= kFirstVersionWithWork)
        return;
    // Only what this load listed (none after a failed load, which is rolled back by now).
    for (std::size_t i = m_countBeforeLoad; i < GetAssignmentCount(); ++i) {
        CGTAssignment* a = GetAssignmentAt(i);
        if (!a)
            continue;
        // The work has to be set before the recalculation, which then runs on the new value.
        // Events are switched off for this conversion.
        InitAssignmentWork(a);
        RecalcAssignment(a, false, false);
    }
}

void CGTAssignmentManager::OnStateRestored(std::int32_t)
{
    // A restore brings back the id list but not the lookup tables, which are plain members, so
    // they are made anew from the restored records.
    RebuildIndex();
}

CGTCalendarManagerMS* CGTAssignmentManager::GetCalendarManager() const
{
    // Null when there is no object manager or no such calendar manager; callers have to cope with
    // that, as GetCostInPeriod does by staying in days.
    auto* objects = GetContext().GetObjectManager();
    return objects ? dynamic_cast<CGTCalendarManagerMS*>(objects->GetManagerObject(kGTClassCalendarManagerMS))
                   : nullptr;
}

CGTAssignmentRecalcStrategyFactory& CGTAssignmentManager::GetStrategyFactory()
{
    // Made on first use and then kept, so the recalculations share one factory.
    if (!m_factory)
        m_factory = std::make_unique<CGTAssignmentRecalcStrategyFactory>(GetKernelContext());
    return *m_factory;
}

// ---- list and index ----

std::size_t CGTAssignmentManager::GetAssignmentCount() const
{
    const auto* p = ReadStateT<CGTAssignmentManagerProp>();
    return p ? p->assignments.size() : 0;
}

CGTAssignment* CGTAssignmentManager::GetAssignmentAt(std::size_t index) const
{
    // Null is returned for an index out of range and also for a listed id whose object is missing
    // or not alive. Loops up to GetAssignmentCount() therefore have to test each result.
    const auto* p = ReadStateT<CGTAssignmentManagerProp>();
    if (!p || index >= p->assignments.size())
        return nullptr;
    auto* objects = GetContext().GetObjectManager();
    auto* a = objects ? dynamic_cast<CGTAssignment*>(objects->FindObject(p->assignments[index])) : nullptr;
    return a && a->IsAlive() ? a : nullptr;
}

std::size_t CGTAssignmentManager::IndexOfAssignment(std::int32_t id) const
{
    // Bisects first: for id 7 in {3, 7, 12} the bounds go from 0..3 to 0..1 to 1..1, and slot 1
    // matches. Only when that misses is the list read from the front, and SIZE_MAX means that both
    // searches failed.
    const auto* p = ReadStateT<CGTAssignmentManagerProp>();
    if (!p)
        return SIZE_MAX;
    const auto& list = p->assignments;
    // Ids ascend along the list; a linear look where that does not hold.
    std::size_t lo = 0, hi = list.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (list[mid] < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < list.size() && list[lo] == id)
        return lo;
    std::size_t index = 0;
    for (std::int32_t listed : list) {
        if (listed == id)
            return index;
        ++index;
    }
    return SIZE_MAX;
}

void CGTAssignmentManager::RegisterAssignment(CGTAssignment* assignment)
{
    // An id already listed is not added again, so registering twice leaves one entry.
    if (!assignment || IndexOfAssignment(assignment->GetID()) != SIZE_MAX)
        return;
    if (auto* p = GetStateT<CGTAssignmentManagerProp>())
        p->assignments.push_back(assignment->GetID());
    // Files nothing for a reference that is not set yet; CreateAssignment files the assignment
    // again once it has written the task and the resource.
    FileInIndex(assignment);
}

void CGTAssignmentManager::FileInIndex(const CGTAssignment* assignment)
{
    if (!assignment)
        return;
    // Filing only adds. After a move to another task or resource the id also stays under its
    // former key, and ReadEntry leaves it out of the result by comparing the field with the key. A
    // reference with a negative id is not filed.
    const CGTAssignmentFields& f = assignment->Fields();
    if (f.task.GetID() >= 0)
        InsertSorted(m_byTask[f.task.GetID()], assignment->GetID());
    if (f.resource.GetID() >= 0)
        InsertSorted(m_byResource[f.resource.GetID()], assignment->GetID());
}

void CGTAssignmentManager::RebuildIndex()
{
    // Clearing first gets rid of entries under former keys. Listed ids without a live object come
    // back as null and are passed over by FileInIndex.
    m_byTask.clear();
    m_byResource.clear();
    for (std::size_t i = 0; i < GetAssignmentCount(); ++i)
        FileInIndex(GetAssignmentAt(i));
}

namespace {

// The live assignments an index entry names whose field still points at the key; entries that
// no longer do are dropped on the way.
template <class TField>
std::vector<CGTAssignment*> ReadEntry(const CQNObjectManager_RTTITyped* objects,
                                      std::unordered_map<std::int32_t, std::vector<std::int32_t>>& index,
                                      std::int32_t key, TField field)
{
    std::vector<CGTAssignment*> out;
    const auto it = index.find(key);
    if (it == index.end() || !objects)
        return out;
    std::vector<std::int32_t>& ids = it->second;
    // Compacts the entry in place: 'kept' never runs ahead of the reading position, so no unread
    // id is overwritten. If 8 is gone from {4, 8, 9}, the entry ends as {4, 9}.
    std::size_t kept = 0;
    for (std::int32_t id : ids) {
        auto* a = dynamic_cast<CGTAssignment*>(objects->FindObject(id));
        if (!a)
            continue; // gone for good (a cancelled creation)
        // The id is kept before the tests below, so an assignment that is deleted or now points
        // elsewhere is missing from the result but stays in the index. Only ids without an object
        // are removed.
        ids[kept++] = id;
        // A deleted assignment may come back by a cancelled update without a restore call.
        if (a->IsAlive() && field(a->Fields()).GetID() == key)
            out.push_back(a);
    }
    ids.resize(kept);
    return out;
}

} // namespace

std::vector<CGTAssignment*> CGTAssignmentManager::AssignmentsOfTask(const CGTTask* task) const
{
    if (!task)
        return {};
    // Though const, this call may shrink the index entry it reads. The result is a separate vector
    // in ascending id order, so callers may change assignments while looping over it.
    return ReadEntry(GetContext().GetObjectManager(), m_byTask, task->GetID(),
                     [](const CGTAssignmentFields& f) -> const CQNObjectPtr& { return f.task; });
}

std::vector<CGTAssignment*> CGTAssignmentManager::AssignmentsOfResource(const CGTResAssignObject* resource) const
{
    if (!resource)
        return {};
    return ReadEntry(GetContext().GetObjectManager(), m_byResource, resource->GetID(),
                     [](const CGTAssignmentFields& f) -> const CQNObjectPtr& { return f.resource; });
}

std::vector<CGTAssignment*> CGTAssignmentManager::AssignmentsOfProject(const IGTProject* project,
                                                                        bool linkedCopies) const
{
    std::vector<CGTAssignment*> out;
    if (!project)
        return out;
    // There is no index by project, so this goes through the whole list and costs time in
    // proportion to all assignments, not just those of the project.
    for (std::size_t i = 0; i < GetAssignmentCount(); ++i) {
        CGTAssignment* a = GetAssignmentAt(i);
        if (a && IsInProject(*a, project, linkedCopies))
            out.push_back(a);
    }
    return out;
}

bool CGTAssignmentManager::IsInProject(const CGTAssignment& assignment, const IGTProject* project, bool linkedCopies)
{
    const CGTTask* task = assignment.GetTaskObject();
    IGTTreeItem* item = task && project ? task->FindTreeItemOf(const_cast<IGTProject*>(project)) : nullptr;
    // A task can have a tree item in the project that is not its own item. Such a linked copy
    // counts only when linkedCopies is set; otherwise the item found must be the task's own.
    return item && (linkedCopies || item == static_cast<IGTTreeItem*>(task->GetItem()));
}

void CGTAssignmentManager::CollectAssignments(const CGTTask* task, std::vector<CGTAssignment*>& out) const
{
    // Puts workers first and everything else after them, each group in id order: material 3 with
    // workers 5 and 8 gives 5, 8, 3. RecalcMaterialAssignments reads from the tail and relies on
    // the materials being there.
    out.clear();
    std::vector<CGTAssignment*> others;
    for (CGTAssignment* a : AssignmentsOfTask(task)) {
        const CGTResource* resource = a->GetResourceObject();
        (resource && resource->IsWorker() ? out : others).push_back(a);
    }
    out.insert(out.end(), others.begin(), others.end());
}

IteratorT<IGTAssignment> CGTAssignmentManager::GetAssignments() const
{
    std::vector<CGTAssignment*> all;
    all.reserve(GetAssignmentCount());
    for (std::size_t i = 0; i < GetAssignmentCount(); ++i)
        if (CGTAssignment* a = GetAssignmentAt(i))
            all.push_back(a);
    return MakeWalk<CAssignmentAlgFull>(this, std::move(all), GTIterForward);
}

IteratorT<IGTAssignment> CGTAssignmentManager::GetAssignmentsReverse() const
{
    // The vector is filled in list order here too; the direction passed below is what turns the
    // walk round.
    std::vector<CGTAssignment*> all;
    for (std::size_t i = 0; i < GetAssignmentCount(); ++i)
        if (CGTAssignment* a = GetAssignmentAt(i))
            all.push_back(a);
    return MakeWalk<CAssignmentAlgFull>(this, std::move(all), GTIterBackward);
}

IteratorT<IGTAssignment> CGTAssignmentManager::GetAssignmentsOfTask(IGTTask* task) const
{
    // A null task, or one that is not a CGTTask, fails the cast and gives an empty walk.
    return MakeWalk<CAssignmentAlgByTask>(this, AssignmentsOfTask(dynamic_cast<CGTTask*>(task)), GTIterForward);
}

IteratorT<IGTAssignment> CGTAssignmentManager::GetAssignmentsOfTaskReverse(IGTTask* task) const
{
    return MakeWalk<CAssignmentAlgByTask>(this, AssignmentsOfTask(dynamic_cast<CGTTask*>(task)), GTIterBackward);
}

IteratorT<IGTAssignment> CGTAssignmentManager::GetAssignmentsOfResource(IGTResource* resource) const
{
    return MakeWalk<CAssignmentAlgByResource>(this, AssignmentsOfResource(dynamic_cast<CGTResAssignObject*>(resource)),
                                              GTIterForward);
}

IteratorT<IGTAssignment> CGTAssignmentManager::GetAssignmentsOfResourceReverse(IGTResource* resource) const
{
    return MakeWalk<CAssignmentAlgByResource>(this, AssignmentsOfResource(dynamic_cast<CGTResAssignObject*>(resource)),
                                              GTIterBackward);
}

IteratorT<IGTAssignment> CGTAssignmentManager::GetAssignmentsOfProject(IGTProject* project, bool linkedCopies) const
{
    return MakeWalk<CAssignmentAlgByProject>(this, AssignmentsOfProject(dynamic_cast<CGTProject*>(project), linkedCopies),
                                             GTIterForward);
}

IteratorT<IGTAssignment> CGTAssignmentManager::GetAssignmentsOfProjectReverse(IGTProject* project,
                                                                             bool linkedCopies) const
{
    return MakeWalk<CAssignmentAlgByProject>(this, AssignmentsOfProject(dynamic_cast<CGTProject*>(project), linkedCopies),
                                             GTIterBackward);
}

// ---- creation and deletion ----

IGTAssignment* CGTAssignmentManager::AddAssignment(IGTResource* resource, IGTTask* task, double use)
{
    auto* r = dynamic_cast<CGTResAssignObject*>(resource);
    auto* t = dynamic_cast<CGTTask*>(task);
    // If the pair is already joined, the existing assignment is returned and the given use is not
    // applied to it.
    return r && t ? CreateAssignment(r, t, use) : nullptr;
}

void CGTAssignmentManager::DeleteAssignment(IGTResource* resource, IGTTask* task)
{
    auto* r = dynamic_cast<CGTResAssignObject*>(resource);
    auto* t = dynamic_cast<CGTTask*>(task);
    if (r && t)
        DeleteAssignmentOf(r, t);
}

IGTAssignment* CGTAssignmentManager::FindAssignment(IGTResource* resource, IGTTask* task) const
{
    auto* r = dynamic_cast<CGTResAssignObject*>(resource);
    auto* t = dynamic_cast<CGTTask*>(task);
    return r && t ? FindAssignmentOf(r, t) : nullptr;
}

CGTAssignment* CGTAssignmentManager::FindAssignmentOf(const CGTResAssignObject* resource, const CGTTask* task) const
{
    if (!resource || !task)
        return nullptr;
    // Should several assignments join the same pair, for instance after one was moved by
    // SetAssignmentTask, the one with the lowest id is returned, because the index entry is
    // ascending.
    for (CGTAssignment* a : AssignmentsOfTask(task))
        if (a->Fields().resource.GetID() == resource->GetID())
            return a;
    return nullptr;
}

CGTAssignment* CGTAssignmentManager::CreateAssignment(CGTResAssignObject* resource, CGTTask* task, double use)
{
    if (!resource || !task || resource->IsDeleted() || task->IsDeleted())
        return nullptr;
    // This comes before the use is checked, so an existing assignment is returned even when the
    // use passed in is not valid.
    if (CGTAssignment* existing = FindAssignmentOf(resource, task))
        return existing;
    // A use that is not a finite amount would reach every period and cost.
    if (!ValidAmount(use))
        return nullptr;
    CQNKernel* kernel = GetKernel();
    auto* objects = GetContext().GetObjectManager();
    if (!kernel || !objects)
        return nullptr;
    // Keeps creation, the field writes and the first recalculation within one update.
    CQNUpdateBracket<CQNKernel> update(*kernel);
    auto* a = dynamic_cast<CGTAssignment*>(objects->CreateObject(kGTClassAssignment));
    if (!a)
        return nullptr;
    if (CGTEventManager* events = CGTEventManager::Find(kernel))
        events->PostAssignmentAdd(a);
    if (auto* p = a->GetStateT<CGTAssignmentProp>()) {
        p->resource = resource;
        p->task = task;
        p->use = use;
    }
    // The task and resource are known only from here on, so the filing done at registration could
    // not cover them.
    FileInIndex(a);
    // Work is derived from the use and the task's duration first, because the recalculation starts
    // from it.
    InitAssignmentWork(a);
    RecalcAssignment(a, false, false);
    return a;
}

void CGTAssignmentManager::RemoveAssignment(CGTAssignment* assignment)
{
    if (!assignment)
        return;
    // An assignment no longer listed is left alone, so deleting it a second time posts no second
    // event.
    const std::size_t index = IndexOfAssignment(assignment->GetID());
    if (index == SIZE_MAX)
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    const CGTAssignmentFields& f = assignment->Fields();
    // Posted while the record still holds its task, resource and use, which the event hands on.
    // The lookup tables are not touched here: ReadEntry passes over the deleted assignment.
    if (CGTEventManager* events = CGTEventManager::Find(GetKernel()))
        events->PostAssignmentDel(assignment, f.task.Get(), dynamic_cast<CGTResource*>(f.resource.Get()), f.use);
    if (auto* p = GetStateT<CGTAssignmentManagerProp>())
        p->assignments.erase(index);
    assignment->MarkDeleted();
}

void CGTAssignmentManager::DeleteAssignmentOf(CGTResAssignObject* resource, CGTTask* task)
{
    RemoveAssignment(FindAssignmentOf(resource, task));
}

void CGTAssignmentManager::DeleteAll(const std::vector<CGTAssignment*>& assignments)
{
    // The loop runs over the caller's own vector, so removing ids from the manager's list does not
    // disturb it.
    for (CGTAssignment* a : assignments)
        RemoveAssignment(a);
}

// ---- setters ----

void CGTAssignmentManager::SetAssignmentUse(CGTAssignment* assignment, double use)
{
    // An unchanged, negative or non-finite use is dropped silently, with no event and no
    // recalculation.
    if (!assignment || assignment->IsDeleted() || assignment->Fields().use == use || !ValidAmount(use))
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    // Read before the write, since the event carries both the new and the old value.
    const double old = assignment->Fields().use;
    if (CGTEventManager* events = CGTEventManager::Find(GetKernel()))
        events->PostAssignmentUpdateUse(assignment, use, old);
    assignment->GetStateT<CGTAssignmentProp>()->use = use;
    RecalcAssignment(assignment, true, true);
}

void CGTAssignmentManager::SetAssignmentResource(CGTAssignment* assignment, CGTResAssignObject* resource)
{
    // A null resource is refused, so an assignment can be moved to another resource but not
    // detached through this method.
    if (!assignment || assignment->IsDeleted() || !resource || assignment->Fields().resource.Get() == resource)
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    auto* old = dynamic_cast<CGTResource*>(assignment->Fields().resource.Get());
    if (CQNKernelEventManager* events = GetKernel()->GetKernelEventManager())
        events->PostEvent(std::make_unique<CGTEventAssignmentUpdateResource>(
            assignment, dynamic_cast<CGTResource*>(resource), old));
    assignment->GetStateT<CGTAssignmentProp>()->resource = resource;
    // Files the assignment under the new resource; the entry under the old one stays and is
    // filtered out when read.
    FileInIndex(assignment);
    // Unlike a change of use or work, a move to another resource or task asks for a recalculation
    // that does not follow the schedule mode.
    RecalcAssignment(assignment, true, false);
}

void CGTAssignmentManager::SetAssignmentTask(CGTAssignment* assignment, CGTTask* task)
{
    if (!assignment || assignment->IsDeleted() || !task || assignment->Fields().task.Get() == task)
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    // The old task must be fetched before the record is overwritten, as the event reports it.
    CGTTask* old = assignment->Fields().task.Get();
    if (CGTEventManager* events = CGTEventManager::Find(GetKernel()))
        events->PostAssignmentUpdateTask(assignment, task, old);
    assignment->GetStateT<CGTAssignmentProp>()->task = task;
    FileInIndex(assignment);
    RecalcAssignment(assignment, true, false);
}

void CGTAssignmentManager::SetAssignmentManHour(CGTAssignment* assignment, double days)
{
    // The value is in the stored unit, days for a worker and the quantity for a material; no
    // conversion takes place here.
    if (!assignment || assignment->IsDeleted() || assignment->Fields().work == days || !ValidAmount(days))
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    const double old = assignment->Fields().work;
    if (CGTEventManager* events = CGTEventManager::Find(GetKernel()))
        events->PostAssignmentUpdateManHour(assignment, old);
    assignment->GetStateT<CGTAssignmentProp>()->work = days;
    RecalcAssignment(assignment, true, true);
}

void CGTAssignmentManager::InitAssignmentWork(CGTAssignment* assignment)
{
    CGTResource* resource = assignment ? assignment->GetResourceObject() : nullptr;
    if (!resource)
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    // For a material the work is simply its quantity, that is, the use.
    double work = assignment->Fields().use;
    if (resource->IsWorker()) {
        // A worker without a calendar is given a new one here, so this method can change the
        // resource as well as the assignment.
        if (!resource->GetCalendar())
            if (CGTCalendarManagerMS* calendars = GetCalendarManager())
                resource->SetCalendarObject(calendars->CreateCalendar());
        const CGTTask* task = assignment->GetTaskObject();
        // The use is a percentage: a 4-day task at 50 gives 4 x 50 x 0.01 = 2 days. Without a task
        // the work is 0.
        work = (task ? task->GetDesignDuration() : 0.0) * assignment->Fields().use * 0.01;
    }
    // Guards against a product that overflows or a duration that is not finite, which would
    // otherwise spread into periods and costs.
    if (!std::isfinite(work))
        work = 0.0;
    // The record is opened for writing only when the value differs, so a repeated call leaves the
    // state as it was.
    if (assignment->Fields().work != work)
        assignment->GetStateT<CGTAssignmentProp>()->work = work;
}

// ---- work and cost between dates ----

double CGTAssignmentManager::GetWorkInPeriod(const CGTAssignment* assignment, double from, double to) const
{
    if (!assignment)
        return 0.0;
    const CGTTask* task = assignment->GetTaskObject();
    // A phase yields no work of its own, whatever periods its assignment holds.
    if (task && task->IsPhase())
        return 0.0;
    const TGTManHourPeriods& periods = assignment->Fields().periods;
    // Finds the first period starting at or after 'from'. One step back is enough as long as
    // periods do not overlap, since then only the nearest earlier one can reach past 'from'.
    auto it = periods.lower_bound(from);
    if (it != periods.begin())
        --it; // a period begun before 'from' may reach into the range
    double sum = 0.0;
    // Adds the share of each period that lies in the range. For a period from 10 to 12 with amount
    // 1 and a range from 11 to 15, the overlap is 11 to 12, which adds 1 x 1 / 2 = 0.5.
    for (; it != periods.end() && it->first < to; ++it) {
        const double cs = std::max(from, it->first);
        const double ce = std::min(it->second.end, to);
        // cs < ce only for a period of positive length: an empty one adds nothing.
        if (cs < ce)
            sum += (ce - cs) * it->second.amount / (it->second.end - it->first);
    }
    return sum;
}

double CGTAssignmentManager::GetCostInPeriod(const CGTAssignment* assignment, double from, double to) const
{
    if (!assignment)
        return 0.0;
    const CGTResource* resource = assignment->GetResourceObject();
    if (!resource)
        return 0.0;
    const double w = GetWorkInPeriod(assignment, from, to);
    if (resource->IsWorker()) {
        CGTCalendarManagerMS* calendars = GetCalendarManager();
        // Work is held in days while the cost may be per another unit, so it is converted first;
        // without a calendar manager it stays in days. The use is not multiplied in again, as the
        // work already reflects it.
        const double inUnit = calendars ? calendars->DaysToUnit(w, resource->GetStandardCostUnit()) : w;
        return resource->GetStandardCost() * inUnit;
    }
    // A material shares its cost out in proportion to its work; with no work there is nothing
    // to share by, and no cost falls into any period.
    const double work = assignment->Fields().work;
    if (work == 0.0)
        return 0.0;
    // With use 10, cost 3 and work 10, a range holding 4 of the work costs 10 x 3 x 4 / 10 = 12.
    return assignment->Fields().use * resource->GetStandardCost() * w / work;
}

// ---- task-date hooks ----

bool CGTAssignmentManager::MoveWorkerAssignments(CGTTask* task, bool hasStart, double start, bool hasFinish,
                                                 double finish)
{
    std::vector<CGTAssignment*> list;
    CollectAssignments(task, list);
    bool anyWorker = false;
    for (CGTAssignment* a : list) {
        const CGTResource* resource = a->GetResourceObject();
        if (resource && resource->IsWorker()) {
            anyWorker = true;
            RecalcAssignmentSetSFD(a, hasStart, start, hasFinish, finish);
        }
    }
    // False tells the caller that no worker assignment was there to take the dates; materials are
    // not moved here.
    return anyWorker;
}

bool CGTAssignmentManager::OnTaskStartSet(CGTTask* task, double start)
{
    // The 0.0 is a placeholder: the false flag before it says that no finish is given.
    return MoveWorkerAssignments(task, true, start, false, 0.0);
}

bool CGTAssignmentManager::OnTaskFinishSet(CGTTask* task, double finish)
{
    return MoveWorkerAssignments(task, false, 0.0, true, finish);
}

bool CGTAssignmentManager::OnTaskStartAndFinishSet(CGTTask* task, double start, double finish)
{
    return MoveWorkerAssignments(task, true, start, true, finish);
}

namespace {

// The earliest finish of working 'duration' from 'start' over the task's workers' calendars;
// false when the task has no worker assignment.
bool EarliestWorkerFinish(const std::vector<CGTAssignment*>& list, CGTCalendarManagerMS* calendars, double start,
                          double duration, double& finish)
{
    bool any = false;
    for (const CGTAssignment* a : list) {
        const CGTResource* resource = a->GetResourceObject();
        if (!resource || !resource->IsWorker())
            continue;
        const CGTCalendarMS* calendar = resource->GetCalendar();
        // A worker without a calendar is reckoned on the first calendar. If there is none at all,
        // the finish stays at the start.
        if (!calendar && calendars)
            calendar = calendars->GetFirstCalendar();
        double f = start;
        if (calendar)
            calendar->AddWork(start, duration, f, nullptr);
        // The first worker sets the value and later ones can only lower it: finishes of 14 and 12
        // give 12. 'any' keeps the caller's initial value out of the comparison.
        finish = any ? std::min(finish, f) : f;
        any = true;
    }
    return any;
}

} // namespace

void CGTAssignmentManager::OnTaskDurationSet(CGTTask* task, double duration)
{
    if (!task)
        return;
    // A new duration alone is measured from the task's current design start.
    OnTaskStartAndDurationSet(task, task->GetDesignStart(), duration);
}

void CGTAssignmentManager::OnTaskStartAndDurationSet(CGTTask* task, double start, double duration)
{
    std::vector<CGTAssignment*> list;
    CollectAssignments(task, list);
    double finish = 0.0;
    // All workers get the same start and the same finish, the earliest one found, even if their
    // own calendars would end later. A task without workers is left untouched.
    if (EarliestWorkerFinish(list, GetCalendarManager(), start, duration, finish))
        MoveWorkerAssignments(task, true, start, true, finish);
}

// ---- recalculation entry points ----

void CGTAssignmentManager::RecalcAssignment(CGTAssignment* assignment, bool postEvents, bool followScheduleMode)
{
    // An assignment lacking its task or its resource cannot be recalculated and is skipped.
    if (!assignment || !assignment->GetTaskObject() || !assignment->GetResourceObject())
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    CGTAssignmentRecalcStrategyBase* strategy = GetStrategyFactory().GetStrategy(assignment);
    // Reset goes before the other calls so that no option from an earlier recalculation carries
    // over into this one; Recalculate comes last, once all options are set.
    strategy->Reset();
    strategy->UseGeneral(followScheduleMode);
    strategy->UseCheckLink(false, false, 0.0, 0.0);
    strategy->SetPostEvents(postEvents);
    strategy->Recalculate();
}

bool CGTAssignmentManager::RecalcWorkerAssignmentWithin(CGTAssignment* assignment, bool postEvents,
                                                        double startBound, bool hasStartBound, double finishBound,
                                                        bool hasFinishBound)
{
    const CGTResource* resource = assignment ? assignment->GetResourceObject() : nullptr;
    // Materials, and assignments without a resource or task, are refused with false, which tells
    // the caller that nothing was recalculated.
    if (!resource || !resource->IsWorker() || !assignment->GetTaskObject())
        return false;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    CGTAssignmentRecalcStrategyBase* strategy = GetStrategyFactory().GetStrategy(assignment);
    strategy->Reset();
    strategy->UseGeneral(true);
    // Each bound counts only if its flag is set, so a start limit can be given without a finish
    // limit. With neither, this option is not requested.
    if (hasStartBound || hasFinishBound)
        strategy->UseCheckLink(hasStartBound, hasFinishBound, startBound, finishBound);
    strategy->SetPostEvents(postEvents);
    strategy->Recalculate();
    return true;
}

void CGTAssignmentManager::RecalcAssignmentSetSFD(CGTAssignment* assignment, bool hasStart, double start,
                                                  bool hasFinish, double finish)
{
    const CGTResource* resource = assignment ? assignment->GetResourceObject() : nullptr;
    if (!resource || !assignment->GetTaskObject())
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    CGTAssignmentRecalcStrategyBase* strategy = GetStrategyFactory().GetStrategy(assignment);
    strategy->Reset();
    // Takes the place of the general mode used by the other entry points: the given dates drive
    // this recalculation, and each flag says whether its date applies.
    strategy->UseSetSFD(hasStart, hasFinish, start, finish);
    if (resource->IsWorker())
        strategy->UseCheckLink(false, false, 0.0, 0.0);
    strategy->SetPostEvents(true);
    strategy->Recalculate();
}

void CGTAssignmentManager::RecalcMaterialAssignments(const std::vector<CGTAssignment*>& assignments)
{
    // Reads from the tail and stops at the first entry that is not a material, so the list must
    // have its materials last, as CollectAssignments arranges; a material standing before a worker
    // would not be reached.
    for (auto it = assignments.rbegin(); it != assignments.rend(); ++it) {
        CGTAssignment* a = *it;
        const CGTResource* resource = a ? a->GetResourceObject() : nullptr;
        if (!resource || !resource->IsMaterial())
            break;
        if (!a->GetTaskObject())
            continue;
        CQNUpdateBracket<CQNKernel> update(*GetKernel());
        CGTAssignmentRecalcStrategyBase* strategy = GetStrategyFactory().GetStrategy(a);
        strategy->Reset();
        strategy->UseGeneral(false);
        strategy->SetPostEvents(true);
        strategy->Recalculate();
    }
}

// ---- events ----

int CGTAssignmentManager::OnBeginEvents(const EventList&)
{
    // Starts the batch empty, so nothing queued earlier is recalculated again at its end.
    m_changedCalendars.clear();
    m_toRecalc.clear();
    m_toRecalcOrder.clear();
    return 0;
}

int CGTAssignmentManager::OnEvent(CQNEventT<CQNEventEnum>* event)
{
    if (!event)
        return 0;
    switch (static_cast<std::int32_t>(event->GetID())) {
    case CGTEventResourceDel::kID:
        DeleteAll(AssignmentsOfResource(static_cast<CGTEventResourceDel*>(event)->GetResource()));
        break;
    case CGTEventResourceUpdateType::kID: {
        CGTResource* resource = static_cast<CGTEventResourceUpdateType*>(event)->GetResource();
        if (!resource)
            break;
        for (CGTAssignment* a : AssignmentsOfResource(resource)) {
            // The old use meant something else, so it is replaced by a full-time 100 percent for a
            // worker or a quantity of 1 otherwise.
            SetAssignmentUse(a, resource->IsWorker() ? 100.0 : 1.0);
            // The stored work is in the old type's terms as well and is derived again: 3 days for
            // a worker on a 3-day task (3 x 100 x 0.01), or 1 for a material.
            InitAssignmentWork(a);
            // The set keeps an assignment from being queued twice, while the vector preserves the
            // order in which assignments were queued.
            if (m_toRecalc.insert(a).second)
                m_toRecalcOrder.push_back(a);
        }
        break;
    }
    case CGTEventTaskDel::kID:
        DeleteAll(AssignmentsOfTask(static_cast<CGTEventTaskDel*>(event)->GetTask()));
        break;
    case CGTEventCalendarMSUpdate::kID:
        // Only noted here: if several calendars change in one batch, the affected workers are
        // looked up once, in OnEndEvents.
        if (CGTCalendarMS* calendar = static_cast<CGTEventCalendarMSUpdate*>(event)->GetCalendar())
            m_changedCalendars.insert(calendar);
        break;
    default:
        break;
    }
    return 0;
}

int CGTAssignmentManager::OnEndEvents(const EventList&)
{
    if (!m_changedCalendars.empty()) {
        CGTCalendarManagerMS* calendars = GetCalendarManager();
        CGTCalendarMS* standard = calendars ? calendars->GetFirstCalendar() : nullptr;
        const bool standardChanged = standard && m_changedCalendars.count(standard);
        auto* objects = GetContext().GetObjectManager();
        auto* resources =
            objects ? dynamic_cast<CGTResourceManager*>(objects->GetManagerObject(kGTClassResourceManager)) : nullptr;
        // Resource by resource through the index: only the assignments of workers whose
        // calendar (or its standard base) changed are visited.
        for (std::size_t i = 0; resources && i < resources->GetResourceCount(); ++i) {
            CGTResource* resource = resources->GetResourceAt(i);
            CGTCalendarMS* calendar = resource && resource->IsWorker() ? resource->GetCalendar() : nullptr;
            if (!calendar)
                continue;
            // A resource follows a change to its own calendar, or a change to the standard one
            // when its calendar is based directly on it. Other base calendars are not considered
            // here.
            const bool follows = m_changedCalendars.count(calendar)
                                 || (standardChanged && calendar->GetData().m_baseCalendar == standard->GetID());
            if (!follows)
                continue;
            for (CGTAssignment* a : AssignmentsOfResource(resource))
                if (m_toRecalc.insert(a).second)
                    m_toRecalcOrder.push_back(a);
        }
    }
    // The queue is moved to a local and the members are emptied before the loop, so events raised
    // by the recalculations can start or fill a new batch without altering the list being walked.
    const std::vector<CGTAssignment*> order = std::move(m_toRecalcOrder);
    m_toRecalcOrder.clear();
    m_toRecalc.clear();
    m_changedCalendars.clear();
    // An assignment may have been queued and then deleted within the same batch, so it is checked
    // again before its recalculation.
    for (CGTAssignment* a : order)
        if (a->IsAlive())
            RecalcAssignment(a, true, true);
    return 0;
}
