/*
 * Turns changes of the model into typed events and queues them with the kernel. Callers reach the
 * manager through Find, then call the method for their change; it builds the event from its
 * arguments and hands it to Post, which passes ownership to the kernel's event manager. The
 * pointer that comes back only observes the queued event. No state is kept here between calls, and
 * no model object is changed, so the caller makes the change itself and supplies whatever old
 * values the event needs.
 */
#include "model/GTEventManager.h"

#include "model/GTExactCast.h"

// Looks the manager up by its class id among the kernel's manager objects. Callers must be ready
// for null.
CGTEventManager* CGTEventManager::Find(CQNKernel* kernel)
{
    // The lookup below goes through both pointers, so a null kernel, or one without an object
    // manager, has to answer null first.
    if (!kernel || !kernel->GetObjectManager())
        return nullptr;
    return GTExactCast<CGTEventManager>(kernel->GetObjectManager()->GetManagerObject(kGTClassEventManager));
}

// The shared last step of the posting methods. TEvent is deduced from the unique_ptr, so each of
// them gets its own event type back without a cast. The template is defined in this source file,
// so its uses must stay here unless the definition moves to a header.
template <class TEvent>
TEvent* CGTEventManager::Post(std::unique_ptr<TEvent> event)
{
    CQNKernel* kernel = GetKernel();
    CQNKernelEventManager* events = kernel ? kernel->GetKernelEventManager() : nullptr;
    // With no kernel or no event manager nothing is queued: the event is destroyed when this
    // function returns and the caller gets null, so a result must be tested before it is used.
    if (!QN_ASSERT(events))
        return nullptr;
    // Taken before the move, because the unique_ptr is empty afterwards and could no longer name
    // the event.
    TEvent* posted = event.get();
    events->PostEvent(std::move(event), false);
    // Owned by the queue from here on. The pointer serves to reach the event just after posting
    // and must not be deleted or kept past the dispatch, which deletes its events.
    return posted;
}

CGTEventResourceAdd* CGTEventManager::PostResourceAdd(CGTResource* resource)
{
    return Post(std::make_unique<CGTEventResourceAdd>(resource));
}

CGTEventResourceDel* CGTEventManager::PostResourceDel(CGTResource* resource)
{
    return Post(std::make_unique<CGTEventResourceDel>(resource));
}

// The general resource change. Standard cost, type and cost accrual have event types of their own
// below, and posting one of those does not post this one as well.
CGTEventResourceUpdate* CGTEventManager::PostResourceUpdate(CGTResource* resource)
{
    return Post(std::make_unique<CGTEventResourceUpdate>(resource));
}

CGTEventResourceUpdateStdCost* CGTEventManager::PostResourceUpdateStdCost(CGTResource* resource)
{
    return Post(std::make_unique<CGTEventResourceUpdateStdCost>(resource));
}

CGTEventResourceUpdateType* CGTEventManager::PostResourceUpdateType(CGTResource* resource)
{
    return Post(std::make_unique<CGTEventResourceUpdateType>(resource));
}

CGTEventResourceUpdateCostAccrual* CGTEventManager::PostResourceUpdateCostAccrual(CGTResource* resource)
{
    return Post(std::make_unique<CGTEventResourceUpdateCostAccrual>(resource));
}

CGTEventAssignmentAdd* CGTEventManager::PostAssignmentAdd(CGTAssignment* assignment)
{
    return Post(std::make_unique<CGTEventAssignmentAdd>(assignment));
}

// Task, resource and use are passed beside the assignment, so the caller must read them while the
// assignment still has them, before it is taken apart.
CGTEventAssignmentDel* CGTEventManager::PostAssignmentDel(CGTAssignment* assignment, CGTTask* task, CGTResource* resource, double use)
{
    return Post(std::make_unique<CGTEventAssignmentDel>(assignment, task, resource, use));
}

// New task first, old task second, the reverse of the link methods below. Both are CGTTask
// pointers, so swapped arguments compile without a word.
CGTEventAssignmentUpdateTask* CGTEventManager::PostAssignmentUpdateTask(CGTAssignment* assignment, CGTTask* newTask, CGTTask* oldTask)
{
    return Post(std::make_unique<CGTEventAssignmentUpdateTask>(assignment, newTask, oldTask));
}

// The new value comes first here too: a use raised from 0.5 to 1.0 is posted as (assignment, 1.0,
// 0.5).
CGTEventAssignmentUpdateUse* CGTEventManager::PostAssignmentUpdateUse(CGTAssignment* assignment, double newUse, double oldUse)
{
    return Post(std::make_unique<CGTEventAssignmentUpdateUse>(assignment, newUse, oldUse));
}

// Takes only the work before the change; the new figure has to be had from the assignment.
CGTEventAssignmentUpdateManHour* CGTEventManager::PostAssignmentUpdateManHour(CGTAssignment* assignment, double oldWork)
{
    return Post(std::make_unique<CGTEventAssignmentUpdateManHour>(assignment, oldWork));
}

CGTEventAssignmentUpdateManHourPeriods* CGTEventManager::PostAssignmentUpdateManHourPeriods(CGTAssignment* assignment)
{
    return Post(std::make_unique<CGTEventAssignmentUpdateManHourPeriods>(assignment));
}

CGTEventLinkAdd* CGTEventManager::PostLinkAdd(CGTLink* link)
{
    return Post(std::make_unique<CGTEventLinkAdd>(link));
}

// Both ends are passed explicitly, so they must be fetched before the link is detached from its
// tasks.
CGTEventLinkDel* CGTEventManager::PostLinkDel(CGTLink* link, CGTTask* predecessor, CGTTask* successor)
{
    return Post(std::make_unique<CGTEventLinkDel>(link, predecessor, successor));
}

// From here on the link methods take the old value first and the new one second.
CGTEventLinkUpdateFrom* CGTEventManager::PostLinkUpdateFrom(CGTLink* link, CGTTask* oldPredecessor, CGTTask* newPredecessor)
{
    return Post(std::make_unique<CGTEventLinkUpdateFrom>(link, oldPredecessor, newPredecessor));
}

CGTEventLinkUpdateTo* CGTEventManager::PostLinkUpdateTo(CGTLink* link, CGTTask* oldSuccessor, CGTTask* newSuccessor)
{
    return Post(std::make_unique<CGTEventLinkUpdateTo>(link, oldSuccessor, newSuccessor));
}

// A lag going from 0 to 2 is posted as (link, 0.0, 2.0). Both are doubles, so the order is not
// checked by the compiler.
CGTEventLinkUpdateLag* CGTEventManager::PostLinkUpdateLag(CGTLink* link, double oldLag, double newLag)
{
    return Post(std::make_unique<CGTEventLinkUpdateLag>(link, oldLag, newLag));
}

CGTEventLinkUpdateType* CGTEventManager::PostLinkUpdateType(CGTLink* link, std::int32_t oldType, std::int32_t newType)
{
    return Post(std::make_unique<CGTEventLinkUpdateType>(link, oldType, newType));
}

CGTEventTaskAdd* CGTEventManager::PostTaskAdd(CGTTask* task)
{
    return Post(std::make_unique<CGTEventTaskAdd>(task));
}

CGTEventTaskDel* CGTEventManager::PostTaskDel(CGTTask* task)
{
    return Post(std::make_unique<CGTEventTaskDel>(task));
}

CGTEventTaskUpdateName* CGTEventManager::PostTaskUpdateName(CGTTask* task)
{
    return Post(std::make_unique<CGTEventTaskUpdateName>(task));
}

CGTEventTaskUpdateNote* CGTEventManager::PostTaskUpdateNote(CGTTask* task)
{
    return Post(std::make_unique<CGTEventTaskUpdateNote>(task));
}

// The task date and duration methods pass the task alone. A caller that needs the earlier value
// later must save it before the change, since no old value is handed over here.
CGTEventTaskUpdateStartDate* CGTEventManager::PostTaskUpdateStartDate(CGTTask* task)
{
    return Post(std::make_unique<CGTEventTaskUpdateStartDate>(task));
}

CGTEventTaskUpdateFinishDate* CGTEventManager::PostTaskUpdateFinishDate(CGTTask* task)
{
    return Post(std::make_unique<CGTEventTaskUpdateFinishDate>(task));
}

CGTEventTaskUpdateDuration* CGTEventManager::PostTaskUpdateDuration(CGTTask* task)
{
    return Post(std::make_unique<CGTEventTaskUpdateDuration>(task));
}

CGTEventTaskUpdateDesignStartDate* CGTEventManager::PostTaskUpdateDesignStartDate(CGTTask* task)
{
    return Post(std::make_unique<CGTEventTaskUpdateDesignStartDate>(task));
}

CGTEventTaskUpdateDesignFinishDate* CGTEventManager::PostTaskUpdateDesignFinishDate(CGTTask* task)
{
    return Post(std::make_unique<CGTEventTaskUpdateDesignFinishDate>(task));
}

CGTEventTaskUpdateDesignDuration* CGTEventManager::PostTaskUpdateDesignDuration(CGTTask* task)
{
    return Post(std::make_unique<CGTEventTaskUpdateDesignDuration>(task));
}

CGTEventTaskUpdateComplete* CGTEventManager::PostTaskUpdateComplete(CGTTask* task)
{
    return Post(std::make_unique<CGTEventTaskUpdateComplete>(task));
}

CGTEventTaskUpdateCost* CGTEventManager::PostTaskUpdateCost(CGTTask* task)
{
    return Post(std::make_unique<CGTEventTaskUpdateCost>(task));
}

CGTEventTaskUpdateBaseCost* CGTEventManager::PostTaskUpdateBaseCost(CGTTask* task)
{
    return Post(std::make_unique<CGTEventTaskUpdateBaseCost>(task));
}

// Setting and resetting are two event types rather than one with a flag, so a listener interested
// in both must handle both.
CGTEventTaskUpdateSetMiletone* CGTEventManager::PostTaskUpdateSetMiletone(CGTTask* task)
{
    return Post(std::make_unique<CGTEventTaskUpdateSetMiletone>(task));
}

CGTEventTaskUpdateResetMiletone* CGTEventManager::PostTaskUpdateResetMiletone(CGTTask* task)
{
    return Post(std::make_unique<CGTEventTaskUpdateResetMiletone>(task));
}

CGTEventTaskUpdateDeadline* CGTEventManager::PostTaskUpdateDeadline(CGTTask* task)
{
    return Post(std::make_unique<CGTEventTaskUpdateDeadline>(task));
}

CGTEventTaskUpdateHyperlink* CGTEventManager::PostTaskUpdateHyperlink(CGTTask* task)
{
    return Post(std::make_unique<CGTEventTaskUpdateHyperlink>(task));
}

// One event for a whole batch of tasks, in place of one event per task. The list is shared and
// const: holders of the pointer read the same vector, and its tasks are not copied.
CGTEventTaskDatesChanged* CGTEventManager::PostTaskDatesChanged(std::shared_ptr<const std::vector<CGTTask*>> tasks)
{
    // Moving the shared_ptr hands over this reference without touching the count; the parameter is
    // empty afterwards.
    return Post(std::make_unique<CGTEventTaskDatesChanged>(std::move(tasks)));
}

// This method and the six after it post one computed value each, so a task whose early start and
// early finish both changed needs two calls.
CGTEventTaskUpdateDesignEarlyStart* CGTEventManager::PostTaskUpdateDesignEarlyStart(CGTTask* task)
{
    return Post(std::make_unique<CGTEventTaskUpdateDesignEarlyStart>(task));
}

CGTEventTaskUpdateDesignEarlyFinish* CGTEventManager::PostTaskUpdateDesignEarlyFinish(CGTTask* task)
{
    return Post(std::make_unique<CGTEventTaskUpdateDesignEarlyFinish>(task));
}

CGTEventTaskUpdateDesignLateStart* CGTEventManager::PostTaskUpdateDesignLateStart(CGTTask* task)
{
    return Post(std::make_unique<CGTEventTaskUpdateDesignLateStart>(task));
}

CGTEventTaskUpdateDesignLateFinish* CGTEventManager::PostTaskUpdateDesignLateFinish(CGTTask* task)
{
    return Post(std::make_unique<CGTEventTaskUpdateDesignLateFinish>(task));
}

CGTEventTaskUpdateDesignESEFSlack* CGTEventManager::PostTaskUpdateDesignESEFSlack(CGTTask* task)
{
    return Post(std::make_unique<CGTEventTaskUpdateDesignESEFSlack>(task));
}

CGTEventTaskUpdateDesignLSLFSlack* CGTEventManager::PostTaskUpdateDesignLSLFSlack(CGTTask* task)
{
    return Post(std::make_unique<CGTEventTaskUpdateDesignLSLFSlack>(task));
}

CGTEventTaskUpdateDesignIsCriticalPath* CGTEventManager::PostTaskUpdateDesignIsCriticalPath(CGTTask* task)
{
    return Post(std::make_unique<CGTEventTaskUpdateDesignIsCriticalPath>(task));
}

CGTEventCalendarMSAdd* CGTEventManager::PostCalendarMSAdd(CGTCalendarMS* calendar)
{
    return Post(std::make_unique<CGTEventCalendarMSAdd>(calendar));
}

CGTEventCalendarMSDel* CGTEventManager::PostCalendarMSDel(CGTCalendarMS* calendar)
{
    return Post(std::make_unique<CGTEventCalendarMSDel>(calendar));
}

CGTEventCalendarMSUpdate* CGTEventManager::PostCalendarMSUpdate(CGTCalendarMS* calendar)
{
    return Post(std::make_unique<CGTEventCalendarMSUpdate>(calendar));
}

CGTEventProjectAdd* CGTEventManager::PostProjectAdd(CGTProject* project)
{
    return Post(std::make_unique<CGTEventProjectAdd>(project));
}

// The id is passed as a plain number beside the pointer, so the project can be identified without
// reading the object being deleted.
CGTEventProjectDel* CGTEventManager::PostProjectDel(CGTProject* project, std::int32_t projectId)
{
    return Post(std::make_unique<CGTEventProjectDel>(project, projectId));
}

CGTEventProjectUpdateStartDate* CGTEventManager::PostProjectUpdateStartDate(CGTProject* project)
{
    return Post(std::make_unique<CGTEventProjectUpdateStartDate>(project));
}

CGTEventProjectUpdateFinishDate* CGTEventManager::PostProjectUpdateFinishDate(CGTProject* project)
{
    return Post(std::make_unique<CGTEventProjectUpdateFinishDate>(project));
}

CGTEventProjectUpdateName* CGTEventManager::PostProjectUpdateName(CGTProject* project)
{
    return Post(std::make_unique<CGTEventProjectUpdateName>(project));
}

CGTEventProjectUpdateAutor* CGTEventManager::PostProjectUpdateAutor(CGTProject* project)
{
    return Post(std::make_unique<CGTEventProjectUpdateAutor>(project));
}

CGTEventProjectUpdateCompany* CGTEventManager::PostProjectUpdateCompany(CGTProject* project)
{
    return Post(std::make_unique<CGTEventProjectUpdateCompany>(project));
}

CGTEventTreeItemAdd* CGTEventManager::PostTreeItemAdd(CGTTreeItem* item)
{
    return Post(std::make_unique<CGTEventTreeItemAdd>(item));
}

// The item's task and parent come from the caller, who must note them before the item leaves the
// tree.
CGTEventTreeItemDel* CGTEventManager::PostTreeItemDel(CGTTreeItem* item, CGTTask* task, CGTTreeItem* parent)
{
    return Post(std::make_unique<CGTEventTreeItemDel>(item, task, parent));
}

// Old parent first, then the new one, as with the links.
CGTEventTreeItemChangeParent* CGTEventManager::PostTreeItemChangeParent(CGTTreeItem* item, CGTTreeItem* oldParent, CGTTreeItem* newParent)
{
    return Post(std::make_unique<CGTEventTreeItemChangeParent>(item, oldParent, newParent));
}

CGTEventTreeItemMoveUp* CGTEventManager::PostTreeItemMoveUp(CGTTreeItem* item)
{
    return Post(std::make_unique<CGTEventTreeItemMoveUp>(item));
}

CGTEventTreeItemMoveDown* CGTEventManager::PostTreeItemMoveDown(CGTTreeItem* item)
{
    return Post(std::make_unique<CGTEventTreeItemMoveDown>(item));
}

CGTEventTreeItemShiftLeft* CGTEventManager::PostTreeItemShiftLeft(CGTTreeItem* item)
{
    return Post(std::make_unique<CGTEventTreeItemShiftLeft>(item));
}

CGTEventTreeItemShiftRight* CGTEventManager::PostTreeItemShiftRight(CGTTreeItem* item)
{
    return Post(std::make_unique<CGTEventTreeItemShiftRight>(item));
}

// Only the row before the move is passed; an item that went from row 3 to row 7 is posted with 3.
CGTEventTreeItemChangeTreePos* CGTEventManager::PostTreeItemChangeTreePos(CGTTreeItem* item, std::int32_t oldRow)
{
    return Post(std::make_unique<CGTEventTreeItemChangeTreePos>(item, oldRow));
}

// Links are named by id, not by pointer, so the list stays valid as data even when the links
// themselves are gone. It is taken by value and moved on: a caller that passes a temporary or
// moves its own vector pays for no copy.
CGTEventTreeItemLinksForDelTreeItems* CGTEventManager::PostTreeItemLinksForDelTreeItems(std::vector<std::int32_t> linkIds)
{
    return Post(std::make_unique<CGTEventTreeItemLinksForDelTreeItems>(std::move(linkIds)));
}

// The counterpart for added items, with the same argument type but a separate event type, so the
// two cannot be mixed up by a listener.
CGTEventTreeItemLinksForAddTreeItems* CGTEventManager::PostTreeItemLinksForAddTreeItems(std::vector<std::int32_t> linkIds)
{
    return Post(std::make_unique<CGTEventTreeItemLinksForAddTreeItems>(std::move(linkIds)));
}
