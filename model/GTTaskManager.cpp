/*
 * Keeps the task list in its own snapshot record and carries out the edits of single tasks. An
 * entered date or duration is checked, written inside an update bracket together with a note of
 * which field was entered, announced by an event, passed to an OnTask...Set hook and then
 * recalculated by the strategy chosen for the task. The setters for calculated results open no
 * bracket, so their caller must hold the update. They write only what moved and gather the tasks
 * in m_datesChanged, which PostDatesNotice sends out as one event. CGTDeferredRecalc holds
 * recalculations back, so that a task touched several times is calculated once at the end.
 */
#include "model/GTTaskManager.h"

#include "kernel/QNArch.h"
#include "kernel/QNCompare.h"
#include "kernel/QNDateTime.h"
#include "kernel/QNKernelProperty.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTAssignment.h"
#include "model/GTAssignmentManager.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTCriticalPath.h"
#include "model/GTDependencyManager.h"
#include "model/GTEventManager.h"
#include "model/GTLink.h"
#include "model/GTLinkManager.h"
#include "model/GTProject.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_set>
#include <vector>

// With Element, gives access by index to the manager's list. Both go through getters that tolerate
// a missing record, so a manager without one counts as empty.
std::size_t CTaskAlgTraits::Count(const CGTTaskManager* manager)
{
    return manager->GetTaskCount();
}

CGTTask* CTaskAlgTraits::Element(const CGTTaskManager* manager, std::size_t index)
{
    return manager->GetTaskAt(index);
}

// The object manager is asked for kGTClassTask in CreateTask; this entry ties that class id to the
// function that makes a CGTTask.
void CGTTaskManager::GetObjectClasses(FactoryMap& classes)
{
    classes[kGTClassTask] = &MakeModelObject<CGTTask>;
}

void CGTTaskManager::Init()
{
    // Without a kernel or its event manager the listener is quietly not registered; the rest of
    // the manager does not depend on it here.
    if (CQNKernel* kernel = GetKernel())
        if (CQNKernelEventManager* events = kernel->GetKernelEventManager())
            events->AddListener(this);
}

void CGTTaskManager::Serialize(CQNArch& archive)
{
    auto* objects = GetContext().GetObjectManager();
    if (!objects)
        return;
    // Storing only reads the record. Loading takes a writable one and replaces the whole list, so
    // entries from before the load do not survive.
    if (archive.IsStoring()) {
        objects->WriteObjectRefs(archive, ReadStateT<CGTTaskManagerProp>()->tasks);
        return;
    }
    std::vector<CGTTaskRef> tasks;
    objects->ReadObjectRefs(archive, tasks);
    if (auto* p = GetStateT<CGTTaskManagerProp>())
        p->tasks = CQNCowList<CGTTaskRef>(tasks.begin(), tasks.end());
}

std::size_t CGTTaskManager::GetTaskCount() const
{
    const auto* p = ReadStateT<CGTTaskManagerProp>();
    return p ? p->tasks.size() : 0;
}

CGTTask* CGTTaskManager::GetTaskAt(std::size_t index) const
{
    const auto* p = ReadStateT<CGTTaskManagerProp>();
    // An index past the end gives null, not a failure, so callers must test the result.
    return p && index < p->tasks.size() ? p->tasks[index].Get() : nullptr;
}

IteratorT<CGTTask> CGTTaskManager::GetTaskList(bool tasksOnly) const
{
    if (tasksOnly)
        return IteratorT<CGTTask>(std::make_unique<CTaskAlgorithmTaskOnly>(this, GTIterForward));
    return IteratorT<CGTTask>(std::make_unique<CTaskAlgorithm>(this, GTIterForward));
}

IteratorT<IGTTask> CGTTaskManager::GetTasks(bool tasksOnly) const
{
    // The interface variants wrap the same list algorithms in an adapter that hands out IGTTask;
    // the tasksOnly choice picks the algorithm type, not a test at each step.
    if (tasksOnly)
        return IteratorT<IGTTask>(std::make_unique<CGTInterfaceAlgT<IGTTask, CTaskAlgorithmTaskOnly>>(
            CTaskAlgorithmTaskOnly(this, GTIterForward)));
    return IteratorT<IGTTask>(
        std::make_unique<CGTInterfaceAlgT<IGTTask, CTaskAlgorithm>>(CTaskAlgorithm(this, GTIterForward)));
}

IteratorT<IGTTask> CGTTaskManager::GetTasksReverse(bool tasksOnly) const
{
    if (tasksOnly)
        return IteratorT<IGTTask>(std::make_unique<CGTInterfaceAlgT<IGTTask, CTaskAlgorithmTaskOnly>>(
            CTaskAlgorithmTaskOnly(this, GTIterBackward)));
    return IteratorT<IGTTask>(
        std::make_unique<CGTInterfaceAlgT<IGTTask, CTaskAlgorithm>>(CTaskAlgorithm(this, GTIterBackward)));
}

// Finds the position by id, comparing the ids held in the references without fetching the tasks.
// SIZE_MAX means not listed, also for a null task.
std::size_t CGTTaskManager::IndexOfTask(const CGTTask* task) const
{
    const auto* p = ReadStateT<CGTTaskManagerProp>();
    if (!p || !task)
        return SIZE_MAX;
    const auto& tasks = p->tasks;
    // Ids ascend along the list (tasks are listed as they are made): binary search, with a
    // linear look where the order does not hold.
    const std::int32_t id = task->GetID();
    std::size_t lo = 0, hi = tasks.size();
    // Narrows to the first entry whose id is not below the wanted one. With ids 3, 5, 9 and id 5:
    // mid 1 gives hi 1, mid 0 gives lo 1, and entry 1 matches.
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (tasks[mid].GetID() < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < tasks.size() && tasks[lo].GetID() == id)
        return lo;
    // Reached when the binary search misses, which also happens for each task that really is
    // absent; such a lookup costs a walk over the whole list.
    std::size_t index = 0;
    for (const CGTTaskRef& ref : tasks) {
        if (ref.GetID() == id)
            return index;
        ++index;
    }
    return SIZE_MAX;
}

void CGTTaskManager::RemoveFromList(CGTTask* task)
{
    // The index is looked up before the writable record is taken, so a task that is not listed
    // causes no recorded change.
    const std::size_t index = IndexOfTask(task);
    if (index == SIZE_MAX)
        return;
    if (auto* p = GetStateT<CGTTaskManagerProp>())
        p->tasks.erase(index);
}

// Makes the object, lists it, posts the add event and ties it to the item, in that order. It opens
// no update itself; InsertChildTask calls it inside its own bracket. Null comes back when the
// object cannot be made, and then nothing has been listed.
CGTTask* CGTTaskManager::CreateTask(CGTTreeItem* item)
{
    auto* objects = GetContext().GetObjectManager();
    auto* task = objects ? dynamic_cast<CGTTask*>(objects->CreateObject(kGTClassTask)) : nullptr;
    if (!task)
        return nullptr;
    if (auto* p = GetStateT<CGTTaskManagerProp>())
        p->tasks.push_back(CGTTaskRef(task));
    if (CGTEventManager* events = CGTEventManager::Find(GetKernel()))
        events->PostTaskAdd(task);
    task->AttachToTreeItem(item);
    return task;
}

// Removes a task and the tasks under its item. The subtree is collected in full before the first
// removal, because the walk needs the items and their tasks intact. It opens no update of its own;
// DeleteChildTask provides one.
void CGTTaskManager::DeleteTaskTree(CGTTask* task)
{
    if (!task || task->IsDeleted())
        return;
    CGTTreeItem* item = task->GetItem();
    CGTEventManager* events = CGTEventManager::Find(GetKernel());
    // The tasks below, by identity, then the task itself.
    std::set<CGTTask*> below;
    // The set keeps a task that several items carry from being removed and announced twice. The
    // task itself is left out here, since it is removed separately after the others.
    if (item && item->GetManager())
        for (auto it = item->GetManager()->GetItems(item, false); !it.IsEnd(); it.Next())
            if (auto* t = dynamic_cast<CGTTask*>(it.GetCurrent()->GetTask()); t && t != task)
                below.insert(t);
    // The task leaves the list while its record can still be read, and is marked deleted before
    // its event is posted.
    const auto remove = [&](CGTTask* t) {
        RemoveFromList(t);
        t->MarkDeleted();
        if (events)
            events->PostTaskDel(t);
    };
    for (CGTTask* t : below)
        remove(t);
    remove(task);
    // The item goes last, once its tasks are unlisted and marked.
    if (item && item->GetManager())
        item->GetManager()->DeleteItem(item);
}

CGTTask* CGTTaskManager::InsertChildTask(CGTTask* task, std::int32_t position)
{
    CGTTreeItem* item = task ? task->GetItem() : nullptr;
    if (!item || task->IsDeleted() || !item->GetManager())
        return nullptr;
    // A position outside 0 to the child count appends: with 3 children, -1 and 7 both become 3.
    if (position < 0 || position > item->GetChildCount())
        position = item->GetChildCount();
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    // Must come before the child is inserted: afterwards the task has a child and counts as a
    // phase, and SetTaskMilestone refuses phases, so the flag would stay set.
    SetTaskMilestone(task, false);
    CGTTreeItem* newItem = item->GetManager()->InsertChild(item, position);
    CGTTask* child = newItem ? CreateTask(newItem) : nullptr;
    if (!child)
        return nullptr;
    // Duration first, start second: the last two entered fields end as start, then duration, which
    // leaves the new task start-driven with a length of one day.
    SetTaskDurationInUnit(child, 1.0, GTDurationDays);
    // A top-level task (level 0): asked of the parent, not by walking a deep tree's ancestors.
    if (!item->GetParentItem()) {
        CGTProject* project = newItem->GetOwnerProject();
        // A child directly under the root begins at the project start, or at the parent's design
        // start when there is no project. Deeper children begin at the parent's design start.
        SetTaskStart(child, project ? project->GetStart() : task->GetDesignStart());
    } else {
        SetTaskStart(child, task->GetDesignStart());
    }
    return child;
}

void CGTTaskManager::DeleteChildTask(CGTTask* task, std::int32_t index)
{
    if (!task || index < 0 || index >= task->GetChildCount())
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    auto* child = dynamic_cast<CGTTask*>(task->GetChild(index));
    if (!child)
        return;
    // A child whose own item has no parent belongs to another tree, so deleting it by
    // DeleteTaskTree would take that whole tree with it.
    if (!child->IsRootTask()) {
        DeleteTaskTree(child);
    } else if (CGTTreeItem* item = task->GetItem(); item && item->GetManager()) {
        // The root of an inserted subproject: only the linked entry goes.
        item->GetManager()->RemoveChildOfMaster(item, index);
    }
}

namespace {

// An absolute tolerance of one millionth, used for dates, costs and fractions alike. For a day
// number that is about 0.09 seconds. A comparison with NaN is false, so callers test Finite first.
bool Near(double a, double b)
{
    return std::fabs(a - b) <= kGTTaskEps;
}

// Tested before the record is read, because a deleted task answers with an empty record whose
// defaults would pass for real values.
bool Editable(const CGTTask* task)
{
    return task && !task->IsDeleted();
}

// Entered numbers come from the user, files and scripts: a value that is not finite would
// never compare equal again and poison every date computed from it, so it is refused.
bool Finite(double a, double b = 0.0)
{
    return std::isfinite(a) && std::isfinite(b);
}

} // namespace

// May be null, so callers test it; the change itself is made either way and only the event is left
// out.
CGTEventManager* CGTTaskManager::Events() const
{
    return m_events.Get(GetContext());
}

// ---- plain setters ----

void CGTTaskManager::SetTaskName(CGTTask* task, std::u16string_view name)
{
    if (!Editable(task) || task->GetName() == name)
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    task->GetStateT<CGTTaskProp>()->name = name;
    // A task whose project interface is a CGTProject announces the project's name as well, after
    // its own event.
    if (CGTEventManager* events = Events()) {
        events->PostTaskUpdateName(task);
        if (auto* project = dynamic_cast<CGTProject*>(task->GetProjectInterface()))
            events->PostProjectUpdateName(project);
    }
}

void CGTTaskManager::SetTaskNote(CGTTask* task, std::u16string_view note)
{
    // Every change of the note, also from one text to another, is its own update with its
    // event: written outside an update it would ride along with an unrelated undo step.
    if (!Editable(task) || task->GetNote() == note)
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    task->GetStateT<CGTTaskProp>()->note = note;
    if (CGTEventManager* events = Events())
        events->PostTaskUpdateNote(task);
}

void CGTTaskManager::SetTaskHyperlink(CGTTask* task, std::u16string_view text, std::int32_t type)
{
    // Text and type are compared together, so a new type with the same text still counts as a
    // change.
    if (!Editable(task) || (task->GetHyperlink() == text && task->GetHyperlinkType() == type))
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    auto* p = task->GetStateT<CGTTaskProp>();
    p->hyperlink = text;
    p->hyperlinkType = type;
    if (CGTEventManager* events = Events())
        events->PostTaskUpdateHyperlink(task);
}

bool CGTTaskManager::SetTaskMilestone(CGTTask* task, bool milestone)
{
    // A phase is refused before the flag is compared, so false comes back even when the flag
    // already has the wanted value.
    if (!Editable(task) || task->IsPhase())
        return false;
    if (task->Fields().milestone == milestone)
        return true;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    task->GetStateT<CGTTaskProp>()->milestone = milestone;
    if (CGTEventManager* events = Events()) {
        if (milestone)
            events->PostTaskUpdateSetMiletone(task);
        else
            events->PostTaskUpdateResetMiletone(task);
    }
    // Keeps the event and the recalculation in the same update as the flag. Unlike the setters for
    // entered dates and durations, it passes false for keepAssignments.
    RecalcTask(task, false);
    return true;
}

// The shared path for single numbers that need no recalculation: the field and the event to post
// come in as member pointers. A value within 1e-6 of the stored one is dropped before an update is
// opened, so a complete of 0.5000005 over 0.5 leaves no trace.
template <class TPost>
void CGTTaskManager::SetPlain(CGTTask* task, double CGTTaskFields::*field, double value, TPost post)
{
    if (!Editable(task) || !Finite(value) || Near(task->Fields().*field, value))
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    static_cast<CGTTaskFields&>(*task->GetStateT<CGTTaskProp>()).*field = value;
    if (CGTEventManager* events = Events())
        (events->*post)(task);
}

void CGTTaskManager::SetTaskComplete(CGTTask* task, double fraction)
{
    SetPlain(task, &CGTTaskFields::complete, fraction, &CGTEventManager::PostTaskUpdateComplete);
}

void CGTTaskManager::SetTaskBaseCost(CGTTask* task, double cost)
{
    SetPlain(task, &CGTTaskFields::baseCost, cost, &CGTEventManager::PostTaskUpdateBaseCost);
}

void CGTTaskManager::SetTaskCost(CGTTask* task, double cost)
{
    SetPlain(task, &CGTTaskFields::cost, cost, &CGTEventManager::PostTaskUpdateCost);
}

void CGTTaskManager::SetTaskDeadline(CGTTask* task, double date)
{
    // Stricter than the finite test in SetPlain: the value must also be a valid day number. The
    // hasDeadline flag is not touched by setting the date.
    if (!IsQNDayNumber(date))
        return;
    SetPlain(task, &CGTTaskFields::deadline, date, &CGTEventManager::PostTaskUpdateDeadline);
}

void CGTTaskManager::SetTaskHasDeadline(CGTTask* task, bool hasDeadline)
{
    if (!Editable(task) || task->Fields().hasDeadline == hasDeadline)
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    // The stored deadline date stays, so switching the flag off and on again brings the same date
    // back.
    task->GetStateT<CGTTaskProp>()->hasDeadline = hasDeadline;
    if (CGTEventManager* events = Events())
        events->PostTaskUpdateDeadline(task);
}

// ---- result setters ----

bool CGTTaskManager::ResultMoves(const CGTTaskFields& now, double CGTTaskFields::*field, double value)
{
    // A result that is not finite is never near the old one: it would be written on every pass.
    return Finite(value) && !Near(now.*field, value);
}

// Writes without opening an update and tells whether anything was written, so that events and
// notices follow real changes only.
bool CGTTaskManager::WriteResult(CGTTask* task, double CGTTaskFields::*field, double value)
{
    if (!Editable(task) || !ResultMoves(task->Fields(), field, value))
        return false;
    static_cast<CGTTaskFields&>(*task->GetStateT<CGTTaskProp>()).*field = value;
    return true;
}

// Used for cost and the design values: each change posts its own event and also puts the task on
// the dates notice.
template <class TPost>
void CGTTaskManager::SetResult(CGTTask* task, double CGTTaskFields::*field, double value, TPost post)
{
    if (!WriteResult(task, field, value))
        return;
    if (CGTEventManager* events = Events())
        (events->*post)(task);
    NoteDatesChanged(task);
}

// Path values post no event of their own; the task is only listed, and views hear of it through
// the single notice from PostDatesNotice.
void CGTTaskManager::SetPathResult(CGTTask* task, double CGTTaskFields::*field, double value)
{
    if (WriteResult(task, field, value))
        NoteDatesChanged(task);
}

// Lists a task once per notice without searching the list: the task carries the number of the
// notice that already holds it. When a new update begins the number goes up, say from 4 to 5, and
// tasks still carrying 4 count as unlisted without being touched.
void CGTTaskManager::NoteDatesChanged(CGTTask* task)
{
    CQNKernel* kernel = GetKernel();
    if (!kernel)
        return;
    if (kernel->GetUpdateSerial() != m_datesUpdate) {
        // Tasks listed under an earlier update are not read: a cancel may have destroyed them.
        m_datesChanged.clear();
        m_datesUpdate = kernel->GetUpdateSerial();
        ++m_datesNotice;
    }
    if (task->GetDatesNotice() == m_datesNotice)
        return;
    task->SetDatesNotice(m_datesNotice);
    m_datesChanged.push_back(task);
}

void CGTTaskManager::PostDatesNotice()
{
    CQNKernel* kernel = GetKernel();
    // The pointers may be followed only under the update that gathered them; under a later one the
    // list is dropped unread.
    if (!kernel || m_datesChanged.empty() || kernel->GetUpdateSerial() != m_datesUpdate) {
        m_datesChanged.clear();
        return;
    }
    // The event gets its own shared list, so m_datesChanged can be cleared and refilled at once.
    // Tasks deleted since they were listed are left out.
    auto tasks = std::make_shared<std::vector<CGTTask*>>();
    tasks->reserve(m_datesChanged.size());
    for (CGTTask* task : m_datesChanged)
        if (!task->IsDeleted())
            tasks->push_back(task);
    m_datesChanged.clear();
    // Also needed when more dates change under the same update: the serial is then unchanged,
    // NoteDatesChanged does not raise the number, and tasks already sent would not be listed
    // again.
    ++m_datesNotice; // the next update lists its tasks afresh
    if (CGTEventManager* events = Events(); events && !tasks->empty())
        events->PostTaskDatesChanged(std::move(tasks));
}

void CGTTaskManager::SetTaskDesignStart(CGTTask* task, double date)
{
    SetResult(task, &CGTTaskFields::designStart, date, &CGTEventManager::PostTaskUpdateDesignStartDate);
}

void CGTTaskManager::SetTaskDesignFinish(CGTTask* task, double date)
{
    SetResult(task, &CGTTaskFields::designFinish, date, &CGTEventManager::PostTaskUpdateDesignFinishDate);
}

void CGTTaskManager::SetTaskDesignDuration(CGTTask* task, double days)
{
    SetResult(task, &CGTTaskFields::designDuration, days, &CGTEventManager::PostTaskUpdateDesignDuration);
}

void CGTTaskManager::SetTaskEarlyStart(CGTTask* task, double date)
{
    SetPathResult(task, &CGTTaskFields::earlyStart, date);
}

void CGTTaskManager::SetTaskEarlyFinish(CGTTask* task, double date)
{
    SetPathResult(task, &CGTTaskFields::earlyFinish, date);
}

void CGTTaskManager::SetTaskLateStart(CGTTask* task, double date)
{
    SetPathResult(task, &CGTTaskFields::lateStart, date);
}

void CGTTaskManager::SetTaskLateFinish(CGTTask* task, double date)
{
    SetPathResult(task, &CGTTaskFields::lateFinish, date);
}

void CGTTaskManager::SetTaskStartSlack(CGTTask* task, double days)
{
    SetPathResult(task, &CGTTaskFields::startSlack, days);
}

void CGTTaskManager::SetTaskFinishSlack(CGTTask* task, double days)
{
    SetPathResult(task, &CGTTaskFields::finishSlack, days);
}

void CGTTaskManager::SetTaskCritical(CGTTask* task, bool critical)
{
    // An unchanged flag is left alone: every view would otherwise repaint every row after
    // every run of the critical path.
    if (!Editable(task) || task->Fields().critical == critical)
        return;
    task->GetStateT<CGTTaskProp>()->critical = critical;
    NoteDatesChanged(task);
}

// Takes over the results of one path run in a single write. Bits in moved name the values worth
// looking at; a value without its bit is ignored even if it differs.
void CGTTaskManager::SetTaskPathResults(CGTTask* task, const SGTCriticalPathResult& result, unsigned moved)
{
    if (!Editable(task))
        return;
    using R = IGTCriticalPathResults;
    const CGTTaskFields& now = task->Fields();
    // In the order of IGTCriticalPathResults::Dates.
    static constexpr double CGTTaskFields::*kFields[] = {
        &CGTTaskFields::earlyStart, &CGTTaskFields::earlyFinish, &CGTTaskFields::lateStart,
        &CGTTaskFields::lateFinish, &CGTTaskFields::startSlack,  &CGTTaskFields::finishSlack,
    };
    const auto dates = R::Dates(result);
    // Checks only that the counts agree. The order must be kept by hand, because entry i of
    // kFields receives value i of Dates.
    static_assert(std::size(kFields) == std::tuple_size_v<decltype(dates)>);
    // As the setters: a value only where it moved, the flag where it changed.
    unsigned writes = 0;
    // Decides first and writes later, so that a task with no real change never takes a writable
    // record. If early start moved by 1e-8 and late start by 1, only the late start bit remains.
    for (std::size_t i = 0; i < dates.size(); ++i)
        if ((moved & dates[i].first) && ResultMoves(now, kFields[i], dates[i].second))
            writes |= dates[i].first;
    if ((moved & R::kCritical) && now.critical != result.critical)
        writes |= R::kCritical;
    if (!writes)
        return;
    CGTTaskProp& p = *task->GetStateT<CGTTaskProp>();
    for (std::size_t i = 0; i < dates.size(); ++i)
        if (writes & dates[i].first)
            static_cast<CGTTaskFields&>(p).*kFields[i] = dates[i].second;
    if (writes & R::kCritical)
        p.critical = result.critical;
    NoteDatesChanged(task);
}

// ---- entered values ----

bool CGTTaskManager::NoteEnteredField(CGTTask* task, std::int32_t field)
{
    // Keeps the last two different fields entered. With last start and previous duration, entering
    // finish gives last finish and previous start, and duration drops out. Entering the same field
    // again changes nothing, since both places would otherwise hold it. The caller must hold the
    // update.
    if (!Editable(task) || task->GetLastEnteredField() == field)
        return false;
    auto* p = task->GetStateT<CGTTaskProp>();
    p->previousEntered = p->lastEntered;
    p->lastEntered = field;
    return true;
}

void CGTTaskManager::SetTaskStart(CGTTask* task, double start)
{
    if (!Editable(task) || !IsQNDayNumber(start))
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    const bool changed = NoteEnteredField(task, GTEnteredStart);
    // An equal date ends the edit only if start was already the last field. Otherwise the pair of
    // entered fields has changed, and the task must be recalculated even with the same date.
    if (!changed && Near(task->GetStart(), start))
        return;
    task->GetStateT<CGTTaskProp>()->start = start;
    if (CGTEventManager* events = Events())
        events->PostTaskUpdateStartDate(task);
    // Runs after the new start is stored and before the recalculation. Its answer is not needed
    // here; MoveTaskBy uses it.
    OnTaskStartSet(task, start);
    RecalcTask(task, true);
}

void CGTTaskManager::SetTaskFinish(CGTTask* task, double finish)
{
    if (!Editable(task) || !IsQNDayNumber(finish))
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    const bool changed = NoteEnteredField(task, GTEnteredFinish);
    if (!changed && Near(task->GetFinish(), finish))
        return;
    task->GetStateT<CGTTaskProp>()->finish = finish;
    if (CGTEventManager* events = Events())
        events->PostTaskUpdateFinishDate(task);
    OnTaskFinishSet(task, finish);
    RecalcTask(task, true);
}

void CGTTaskManager::SetTaskDuration(CGTTask* task, double days, std::int32_t unit)
{
    if (!Editable(task) || !IsQNDaySpan(days))
        return;
    // A negative length becomes zero, before the comparison, so -2 on a task of zero length counts
    // as unchanged.
    if (days < 0.0)
        days = 0.0;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    const bool changed = NoteEnteredField(task, GTEnteredDuration);
    // The unit counts as part of the value: the same length in another unit is stored and
    // announced.
    if (!changed && Near(task->GetDuration(), days) && task->GetDurationUnit() == unit)
        return;
    auto* p = task->GetStateT<CGTTaskProp>();
    p->duration = days;
    p->durationUnit = unit;
    if (CGTEventManager* events = Events())
        events->PostTaskUpdateDuration(task);
    OnTaskDurationSet(task, days);
    RecalcTask(task, true);
}

void CGTTaskManager::SetTaskDurationInUnit(CGTTask* task, double value, std::int32_t unit)
{
    if (!Editable(task) || !Finite(value))
        return;
    auto* objects = GetContext().GetObjectManager();
    auto* calendars =
        objects ? dynamic_cast<CGTCalendarManagerMS*>(objects->GetManagerObject(kGTClassCalendarManagerMS)) : nullptr;
    // The calendar manager turns the value into days. Without one the number is taken as days
    // already, while the unit is stored as given.
    SetTaskDuration(task, calendars ? calendars->UnitToDays(value, unit) : value, unit);
}

void CGTTaskManager::SetTaskStartAndDuration(CGTTask* task, double start, double days, std::int32_t unit)
{
    // Both values are checked before either is written, so a bad duration cannot leave a changed
    // start behind.
    if (!Editable(task) || !IsQNDayNumber(start) || !IsQNDaySpan(days))
        return;
    if (days < 0.0)
        days = 0.0;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    // Both notes run, in this order: the pair ends as (duration, start), start-driven.
    const bool startNoted = NoteEnteredField(task, GTEnteredStart);
    const bool durationNoted = NoteEnteredField(task, GTEnteredDuration);
    if (!startNoted && !durationNoted && Near(task->GetStart(), start)
        && CompareDoubles(task->GetDuration(), days) == 0.0 && task->GetDurationUnit() == unit)
        return;
    auto* p = task->GetStateT<CGTTaskProp>();
    p->start = start;
    p->duration = days;
    p->durationUnit = unit;
    if (CGTEventManager* events = Events()) {
        events->PostTaskUpdateStartDate(task);
        events->PostTaskUpdateDuration(task);
    }
    // One hook call and one recalculation for the pair; separate setters would calculate once with
    // the new start and the old duration.
    OnTaskStartAndDurationSet(task, start, days);
    RecalcTask(task, true);
}

void CGTTaskManager::SetTaskStartAndFinish(CGTTask* task, double start, double finish)
{
    if (!Editable(task) || !IsQNDayNumber(start) || !IsQNDayNumber(finish))
        return;
    // A finish before the start is pulled up to it: 10 and 8 become 10 and 10, a task of no
    // length.
    if (finish < start)
        finish = start;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    // Both notes run, in this order: the pair ends as (start, finish), both fixed.
    const bool finishNoted = NoteEnteredField(task, GTEnteredFinish);
    const bool startNoted = NoteEnteredField(task, GTEnteredStart);
    if (!finishNoted && !startNoted && CompareDoubles(task->GetStart(), start) == 0.0
        && CompareDoubles(task->GetFinish(), finish) == 0.0)
        return;
    auto* p = task->GetStateT<CGTTaskProp>();
    p->start = start;
    p->finish = finish;
    if (CGTEventManager* events = Events()) {
        events->PostTaskUpdateStartDate(task);
        events->PostTaskUpdateFinishDate(task);
    }
    OnTaskStartAndFinishSet(task, start, finish);
    RecalcTask(task, true);
}

// Shifts a task from its calculated design start, not from the start last entered, as the two can
// differ. A design start of 100 moved by 2.5 gives 102.5, and that target must be a valid day
// number before anything is changed.
void CGTTaskManager::MoveTaskBy(CGTTask* task, double days)
{
    if (!Editable(task) || days == 0.0 || !IsQNDaySpan(days) || !IsQNDayNumber(task->GetDesignStart() + days))
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    const double start = task->GetDesignStart() + days;
    if (OnTaskStartSet(task, start)) {
        // The worker assignments moved and carry work: the task follows them, start-driven.
        NoteEnteredField(task, GTEnteredDuration);
        // After both notes the pair is last start, previous duration, whatever it was before.
        NoteEnteredField(task, GTEnteredStart);
        if (CompareDoubles(task->GetStart(), start) != 0.0) {
            task->GetStateT<CGTTaskProp>()->start = start;
            if (CGTEventManager* events = Events())
                events->PostTaskUpdateStartDate(task);
        }
        RecalcTask(task, true);
        task->GetStateT<CGTTaskProp>()->duration = task->GetDesignDuration();
        return;
    }
    // Read before the move, because SetTaskStart recalculates the task and may change its design
    // duration. The old length is then entered again, which fixes it for the new place.
    const double duration = task->GetDesignDuration();
    SetTaskStart(task, start);
    SetTaskDuration(task, duration, task->GetDurationUnit());
}

// ---- recalculation ----

CGTTaskRecalcStrategyFactory& CGTTaskManager::GetRecalcStrategyFactory()
{
    // Built at the first recalculation and kept for the manager's lifetime.
    if (!m_strategies)
        m_strategies = std::make_unique<CGTTaskRecalcStrategyFactory>(GetKernelContext());
    return *m_strategies;
}

// Runs the strategy that fits the task, or queues the task while a CGTDeferredRecalc is alive. The
// setters call it inside their own update; the bracket here covers direct calls and queued ones.
void CGTTaskManager::RecalcTask(CGTTask* task, bool keepAssignments)
{
    if (!Editable(task))
        return;
    if (m_recalcDeferrals > 0) {
        // A task is queued once and keeps its place, and the latest keepAssignments wins: A true,
        // B true, A false ends as A false, B true.
        const auto queued = std::find_if(m_deferredRecalc.begin(), m_deferredRecalc.end(),
                                         [task](const auto& entry) { return entry.first == task; });
        if (queued != m_deferredRecalc.end())
            queued->second = keepAssignments;
        else
            m_deferredRecalc.emplace_back(task, keepAssignments);
        return;
    }
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    CGTTaskRecalcStrategyTM* strategy = GetRecalcStrategyFactory().GetStrategy(task);
    if (!strategy)
        return;
    strategy->SetTask(task);
    strategy->SetKeepAssignments(keepAssignments);
    strategy->Recalculate();
    // The task is cleared so that the strategy keeps no pointer to it between runs.
    strategy->SetTask(nullptr);
}


// Counts, so scopes can be nested; a null manager makes the object do nothing.
CGTDeferredRecalc::CGTDeferredRecalc(CGTTaskManager* manager) : m_manager(manager)
{
    if (m_manager)
        ++m_manager->m_recalcDeferrals;
}

CGTDeferredRecalc::~CGTDeferredRecalc()
{
    // Only the end of the outermost scope runs the queue. The count is lowered first, otherwise
    // RecalcTask would put each task straight back.
    if (!m_manager || --m_manager->m_recalcDeferrals > 0)
        return;
    // The queue is moved into a local list before the loop, since a recalculation that opens a
    // deferral of its own would use the member list while it is being walked. Tasks deleted in the
    // meantime are skipped by RecalcTask.
    std::vector<std::pair<CGTTask*, bool>> queued;
    queued.swap(m_manager->m_deferredRecalc);
    for (const auto& [task, keepAssignments] : queued)
        m_manager->RecalcTask(task, keepAssignments);
}
