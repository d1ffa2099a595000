#pragma once
// The kernel manager (class 0x1019) through which the model builds and posts every change
// event. Posters find it by class id, then, inside an open update: read the values the event
// reports as old, post, write the new values, close the update. Each Post* makes the event,
// queues it on the kernel's event manager without dispatching (a clone goes to the second
// event manager) and answers it; the queue owns it from then on.
//
// The manager owns no objects, makes no classes and stores nothing.

#include "kernel/QNKernelObject.h"
#include "model/GTClassID.h"
#include "model/GTEvents.h"

struct CGTEventManagerFields {
    bool operator==(const CGTEventManagerFields&) const = default;
};
using CGTEventManagerProp = CQNStateRecordT<CGTEventManagerFields>;

class CGTEventManager : public CQNKernelManager {
public:
    explicit CGTEventManager(CQNKernelContext& context) : CQNKernelManager(context) {}

    nb_ClassID GetClassID() const override { return kGTClassEventManager; }
    bool IsKindOf(nb_ClassID id) const override { return id == kGTClassEventManager; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CGTEventManagerProp>();
    }

    // The event manager of the kernel, or null when none is registered.
    static CGTEventManager* Find(CQNKernel* kernel);

    CGTEventResourceAdd* PostResourceAdd(CGTResource* resource);
    CGTEventResourceDel* PostResourceDel(CGTResource* resource);
    CGTEventResourceUpdate* PostResourceUpdate(CGTResource* resource);
    CGTEventResourceUpdateStdCost* PostResourceUpdateStdCost(CGTResource* resource);
    CGTEventResourceUpdateType* PostResourceUpdateType(CGTResource* resource);
    CGTEventResourceUpdateCostAccrual* PostResourceUpdateCostAccrual(CGTResource* resource);
    CGTEventAssignmentAdd* PostAssignmentAdd(CGTAssignment* assignment);
    CGTEventAssignmentDel* PostAssignmentDel(CGTAssignment* assignment, CGTTask* task, CGTResource* resource, double use);
    CGTEventAssignmentUpdateTask* PostAssignmentUpdateTask(CGTAssignment* assignment, CGTTask* newTask, CGTTask* oldTask);
    CGTEventAssignmentUpdateUse* PostAssignmentUpdateUse(CGTAssignment* assignment, double newUse, double oldUse);
    CGTEventAssignmentUpdateManHour* PostAssignmentUpdateManHour(CGTAssignment* assignment, double oldWork);
    CGTEventAssignmentUpdateManHourPeriods* PostAssignmentUpdateManHourPeriods(CGTAssignment* assignment);
    CGTEventLinkAdd* PostLinkAdd(CGTLink* link);
    CGTEventLinkDel* PostLinkDel(CGTLink* link, CGTTask* predecessor, CGTTask* successor);
    CGTEventLinkUpdateFrom* PostLinkUpdateFrom(CGTLink* link, CGTTask* oldPredecessor, CGTTask* newPredecessor);
    CGTEventLinkUpdateTo* PostLinkUpdateTo(CGTLink* link, CGTTask* oldSuccessor, CGTTask* newSuccessor);
    CGTEventLinkUpdateLag* PostLinkUpdateLag(CGTLink* link, double oldLag, double newLag);
    CGTEventLinkUpdateType* PostLinkUpdateType(CGTLink* link, std::int32_t oldType, std::int32_t newType);
    CGTEventTaskAdd* PostTaskAdd(CGTTask* task);
    CGTEventTaskDel* PostTaskDel(CGTTask* task);
    CGTEventTaskUpdateName* PostTaskUpdateName(CGTTask* task);
    CGTEventTaskUpdateNote* PostTaskUpdateNote(CGTTask* task);
    CGTEventTaskUpdateStartDate* PostTaskUpdateStartDate(CGTTask* task);
    CGTEventTaskUpdateFinishDate* PostTaskUpdateFinishDate(CGTTask* task);
    CGTEventTaskUpdateDuration* PostTaskUpdateDuration(CGTTask* task);
    CGTEventTaskUpdateDesignStartDate* PostTaskUpdateDesignStartDate(CGTTask* task);
    CGTEventTaskUpdateDesignFinishDate* PostTaskUpdateDesignFinishDate(CGTTask* task);
    CGTEventTaskUpdateDesignDuration* PostTaskUpdateDesignDuration(CGTTask* task);
    CGTEventTaskUpdateComplete* PostTaskUpdateComplete(CGTTask* task);
    CGTEventTaskUpdateCost* PostTaskUpdateCost(CGTTask* task);
    CGTEventTaskUpdateBaseCost* PostTaskUpdateBaseCost(CGTTask* task);
    CGTEventTaskUpdateSetMiletone* PostTaskUpdateSetMiletone(CGTTask* task);
    CGTEventTaskUpdateResetMiletone* PostTaskUpdateResetMiletone(CGTTask* task);
    CGTEventTaskUpdateDeadline* PostTaskUpdateDeadline(CGTTask* task);
    CGTEventTaskUpdateHyperlink* PostTaskUpdateHyperlink(CGTTask* task);
    CGTEventTaskUpdateDesignEarlyStart* PostTaskUpdateDesignEarlyStart(CGTTask* task);
    CGTEventTaskUpdateDesignEarlyFinish* PostTaskUpdateDesignEarlyFinish(CGTTask* task);
    CGTEventTaskUpdateDesignLateStart* PostTaskUpdateDesignLateStart(CGTTask* task);
    CGTEventTaskUpdateDesignLateFinish* PostTaskUpdateDesignLateFinish(CGTTask* task);
    CGTEventTaskUpdateDesignESEFSlack* PostTaskUpdateDesignESEFSlack(CGTTask* task);
    CGTEventTaskUpdateDesignLSLFSlack* PostTaskUpdateDesignLSLFSlack(CGTTask* task);
    CGTEventTaskUpdateDesignIsCriticalPath* PostTaskUpdateDesignIsCriticalPath(CGTTask* task);
    CGTEventTaskDatesChanged* PostTaskDatesChanged(std::shared_ptr<const std::vector<CGTTask*>> tasks);
    CGTEventCalendarMSAdd* PostCalendarMSAdd(CGTCalendarMS* calendar);
    CGTEventCalendarMSDel* PostCalendarMSDel(CGTCalendarMS* calendar);
    CGTEventCalendarMSUpdate* PostCalendarMSUpdate(CGTCalendarMS* calendar);
    CGTEventProjectAdd* PostProjectAdd(CGTProject* project);
    CGTEventProjectDel* PostProjectDel(CGTProject* project, std::int32_t projectId);
    CGTEventProjectUpdateStartDate* PostProjectUpdateStartDate(CGTProject* project);
    CGTEventProjectUpdateFinishDate* PostProjectUpdateFinishDate(CGTProject* project);
    CGTEventProjectUpdateName* PostProjectUpdateName(CGTProject* project);
    CGTEventProjectUpdateAutor* PostProjectUpdateAutor(CGTProject* project);
    CGTEventProjectUpdateCompany* PostProjectUpdateCompany(CGTProject* project);
    CGTEventTreeItemAdd* PostTreeItemAdd(CGTTreeItem* item);
    CGTEventTreeItemDel* PostTreeItemDel(CGTTreeItem* item, CGTTask* task, CGTTreeItem* parent);
    CGTEventTreeItemChangeParent* PostTreeItemChangeParent(CGTTreeItem* item, CGTTreeItem* oldParent, CGTTreeItem* newParent);
    CGTEventTreeItemMoveUp* PostTreeItemMoveUp(CGTTreeItem* item);
    CGTEventTreeItemMoveDown* PostTreeItemMoveDown(CGTTreeItem* item);
    CGTEventTreeItemShiftLeft* PostTreeItemShiftLeft(CGTTreeItem* item);
    CGTEventTreeItemShiftRight* PostTreeItemShiftRight(CGTTreeItem* item);
    CGTEventTreeItemChangeTreePos* PostTreeItemChangeTreePos(CGTTreeItem* item, std::int32_t oldRow);
    CGTEventTreeItemLinksForDelTreeItems* PostTreeItemLinksForDelTreeItems(std::vector<std::int32_t> linkIds);
    CGTEventTreeItemLinksForAddTreeItems* PostTreeItemLinksForAddTreeItems(std::vector<std::int32_t> linkIds);
private:
    template <class TEvent>
    TEvent* Post(std::unique_ptr<TEvent> event);
};
