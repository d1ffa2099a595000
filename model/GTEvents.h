#pragma once
// The model's change events. Ids are 0x10000 + 0x100 x family + code (families 1 resource,
// 2 assignment, 3 link, 4 task, 5 calendar, 6 project, 7 tree item; code 00 the family, 01 add,
// 02 delete, 03 update, 08 for tasks, higher codes specific updates). The codes are hex
// literals whose digits read as decimal numbers, so no code holds a digit A-F: listeners key
// handler tables by these numbers, so they never change.
//
// An event is at most three levels below CQNKernelEventBase (family, update class, specific
// update); IsKindOf answers true for its own id and the ids of the classes above it up to the
// family. The first field is the object concerned, not owned: deleted model objects stay in
// memory while the undo history can bring them back, so the pointer is good while the event
// lives. Events are built and posted by CGTEventManager (model/GTEventManager.h).

#include "kernel/QNKernelEventManager.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CGTResource;
class CGTAssignment;
class CGTLink;
class CGTTask;
class CGTCalendarMS;
class CGTProject;
class CGTTreeItem;

// The id of a family, or of a code within it.
constexpr CQNEventEnum GTEventID(int family, int code)
{
    return CQNEventEnum(0x10000 + 0x100 * family + code);
}

#define GT_EVENT_IDENTITY(Name, Base, Id)                                                             \
public:                                                                                               \
    static constexpr CQNEventEnum kID = CQNEventEnum(Id);                                             \
    CQNEventEnum GetID() const override { return kID; }                                               \
    bool IsKindOf(CQNEventEnum id) const override { return id == kID || Base::IsKindOf(id); }

#define GT_EVENT_CLONE(Name)                                                                          \
    std::unique_ptr<CQNKernelEventBase> Clone() const override { return std::make_unique<Name>(*this); }

// A family class: the object pointer and the family id. Resource, assignment and link
// families are never made, so they have no clone.
#define GT_EVENT_FAMILY(Name, ObjectType, Getter, Id, ...)                                            \
    class Name : public CQNKernelEventBase {                                                          \
    public:                                                                                           \
        explicit Name(ObjectType* object) : m_object(object) {}                                       \
        ObjectType* Getter() const { return m_object; }                                               \
        static constexpr CQNEventEnum kID = CQNEventEnum(Id);                                         \
        CQNEventEnum GetID() const override { return kID; }                                           \
        bool IsKindOf(CQNEventEnum id) const override { return id == GetID() || id == kID; }          \
        __VA_ARGS__                                                                                   \
                                                                                                      \
    private:                                                                                          \
        ObjectType* m_object;                                                                         \
    };

// An event that carries only the object.
#define GT_EVENT_PLAIN(Name, Base, Id)                                                                \
    class Name : public Base {                                                                        \
    public:                                                                                           \
        using Base::Base;                                                                             \
        GT_EVENT_IDENTITY(Name, Base, Id)                                                             \
        GT_EVENT_CLONE(Name)                                                                          \
    };

// An event with two more fields of one type, in the order given.
#define GT_EVENT_PAIR(Name, Base, Id, ObjectType, FieldType, First, Second)                          \
    class Name : public Base {                                                                        \
    public:                                                                                           \
        Name(ObjectType* object, FieldType first, FieldType second)                                   \
            : Base(object), m_first(first), m_second(second)                                          \
        {                                                                                             \
        }                                                                                             \
        FieldType First() const { return m_first; }                                                   \
        FieldType Second() const { return m_second; }                                                 \
        GT_EVENT_IDENTITY(Name, Base, Id)                                                             \
        GT_EVENT_CLONE(Name)                                                                          \
    private:                                                                                          \
        FieldType m_first;                                                                            \
        FieldType m_second;                                                                           \
    };

// ---- resources (family 1) ----
GT_EVENT_FAMILY(CGTEventResource, CGTResource, GetResource, 0x10100)
GT_EVENT_PLAIN(CGTEventResourceAdd, CGTEventResource, 0x10101)
GT_EVENT_PLAIN(CGTEventResourceDel, CGTEventResource, 0x10102)
GT_EVENT_PLAIN(CGTEventResourceUpdate, CGTEventResource, 0x10103)
GT_EVENT_PLAIN(CGTEventResourceUpdateStdCost, CGTEventResourceUpdate, 0x10104)
GT_EVENT_PLAIN(CGTEventResourceUpdateType, CGTEventResourceUpdate, 0x10105)
GT_EVENT_PLAIN(CGTEventResourceUpdateCostAccrual, CGTEventResourceUpdate, 0x10106)

// ---- assignments (family 2) ----
GT_EVENT_FAMILY(CGTEventAssignment, CGTAssignment, GetAssignment, 0x10200)
GT_EVENT_PLAIN(CGTEventAssignmentAdd, CGTEventAssignment, 0x10201)
// The values are read just before the deletion.
class CGTEventAssignmentDel : public CGTEventAssignment {
public:
    CGTEventAssignmentDel(CGTAssignment* assignment, CGTTask* task, CGTResource* resource, double use)
        : CGTEventAssignment(assignment), m_task(task), m_resource(resource), m_use(use)
    {
    }
    CGTTask* GetTask() const { return m_task; }
    CGTResource* GetResource() const { return m_resource; }
    double GetUse() const { return m_use; }
    GT_EVENT_IDENTITY(CGTEventAssignmentDel, CGTEventAssignment, 0x10202)
    GT_EVENT_CLONE(CGTEventAssignmentDel)
private:
    CGTTask* m_task;
    CGTResource* m_resource;
    double m_use;
};
GT_EVENT_PLAIN(CGTEventAssignmentUpdate, CGTEventAssignment, 0x10203)
GT_EVENT_PAIR(CGTEventAssignmentUpdateTask, CGTEventAssignmentUpdate, 0x10204, CGTAssignment, CGTTask*, GetNewTask,
              GetOldTask)
GT_EVENT_PAIR(CGTEventAssignmentUpdateResource, CGTEventAssignmentUpdate, 0x10205, CGTAssignment, CGTResource*,
              GetNewResource, GetOldResource)
GT_EVENT_PAIR(CGTEventAssignmentUpdateUse, CGTEventAssignmentUpdate, 0x10206, CGTAssignment, double, GetNewUse,
              GetOldUse)
// Only the old work (days); listeners read the new one from the assignment.
class CGTEventAssignmentUpdateManHour : public CGTEventAssignmentUpdate {
public:
    CGTEventAssignmentUpdateManHour(CGTAssignment* assignment, double oldWork)
        : CGTEventAssignmentUpdate(assignment), m_oldWork(oldWork)
    {
    }
    double GetOldWork() const { return m_oldWork; }
    GT_EVENT_IDENTITY(CGTEventAssignmentUpdateManHour, CGTEventAssignmentUpdate, 0x10207)
    GT_EVENT_CLONE(CGTEventAssignmentUpdateManHour)
private:
    double m_oldWork;
};
GT_EVENT_PLAIN(CGTEventAssignmentUpdateManHourPeriods, CGTEventAssignmentUpdate, 0x10208)

// ---- links (family 3) ----
GT_EVENT_FAMILY(CGTEventLink, CGTLink, GetLink, 0x10300)
GT_EVENT_PLAIN(CGTEventLinkAdd, CGTEventLink, 0x10301)
GT_EVENT_PAIR(CGTEventLinkDel, CGTEventLink, 0x10302, CGTLink, CGTTask*, GetPredecessor, GetSuccessor)
GT_EVENT_PLAIN(CGTEventLinkUpdate, CGTEventLink, 0x10303)
GT_EVENT_PAIR(CGTEventLinkUpdateFrom, CGTEventLinkUpdate, 0x10304, CGTLink, CGTTask*, GetOldPredecessor,
              GetNewPredecessor)
GT_EVENT_PAIR(CGTEventLinkUpdateTo, CGTEventLinkUpdate, 0x10305, CGTLink, CGTTask*, GetOldSuccessor, GetNewSuccessor)
GT_EVENT_PAIR(CGTEventLinkUpdateLag, CGTEventLinkUpdate, 0x10306, CGTLink, double, GetOldLag, GetNewLag)
GT_EVENT_PAIR(CGTEventLinkUpdateType, CGTEventLinkUpdate, 0x10307, CGTLink, std::int32_t, GetOldType, GetNewType)

// ---- tasks (family 4); update events never carry the old value ----
GT_EVENT_FAMILY(CGTEventTask, CGTTask, GetTask, 0x10400, GT_EVENT_CLONE(CGTEventTask))
GT_EVENT_PLAIN(CGTEventTaskAdd, CGTEventTask, 0x10401)
GT_EVENT_PLAIN(CGTEventTaskDel, CGTEventTask, 0x10402)
GT_EVENT_PLAIN(CGTEventTaskUpdate, CGTEventTask, 0x10408)
GT_EVENT_PLAIN(CGTEventTaskUpdateName, CGTEventTaskUpdate, 0x10409)
GT_EVENT_PLAIN(CGTEventTaskUpdateNote, CGTEventTaskUpdate, 0x10410)
GT_EVENT_PLAIN(CGTEventTaskUpdateStartDate, CGTEventTaskUpdate, 0x10411)
GT_EVENT_PLAIN(CGTEventTaskUpdateFinishDate, CGTEventTaskUpdate, 0x10412)
GT_EVENT_PLAIN(CGTEventTaskUpdateDuration, CGTEventTaskUpdate, 0x10413)
GT_EVENT_PLAIN(CGTEventTaskUpdateDesignStartDate, CGTEventTaskUpdate, 0x10414)
GT_EVENT_PLAIN(CGTEventTaskUpdateDesignFinishDate, CGTEventTaskUpdate, 0x10415)
GT_EVENT_PLAIN(CGTEventTaskUpdateDesignDuration, CGTEventTaskUpdate, 0x10416)
GT_EVENT_PLAIN(CGTEventTaskUpdateComplete, CGTEventTaskUpdate, 0x10417)
GT_EVENT_PLAIN(CGTEventTaskUpdateCost, CGTEventTaskUpdate, 0x10418)
GT_EVENT_PLAIN(CGTEventTaskUpdateBaseCost, CGTEventTaskUpdate, 0x10419)
GT_EVENT_PLAIN(CGTEventTaskUpdateSetMiletone, CGTEventTaskUpdate, 0x10420)
GT_EVENT_PLAIN(CGTEventTaskUpdateResetMiletone, CGTEventTaskUpdate, 0x10421)
GT_EVENT_PLAIN(CGTEventTaskUpdateDeadline, CGTEventTaskUpdate, 0x10422)
GT_EVENT_PLAIN(CGTEventTaskUpdateHyperlink, CGTEventTaskUpdate, 0x10423)
GT_EVENT_PLAIN(CGTEventTaskUpdateDesignEarlyStart, CGTEventTaskUpdate, 0x10424)
GT_EVENT_PLAIN(CGTEventTaskUpdateDesignEarlyFinish, CGTEventTaskUpdate, 0x10425)
GT_EVENT_PLAIN(CGTEventTaskUpdateDesignLateStart, CGTEventTaskUpdate, 0x10426)
GT_EVENT_PLAIN(CGTEventTaskUpdateDesignLateFinish, CGTEventTaskUpdate, 0x10427)
GT_EVENT_PLAIN(CGTEventTaskUpdateDesignESEFSlack, CGTEventTaskUpdate, 0x10428)
GT_EVENT_PLAIN(CGTEventTaskUpdateDesignLSLFSlack, CGTEventTaskUpdate, 0x10429)
GT_EVENT_PLAIN(CGTEventTaskUpdateDesignIsCriticalPath, CGTEventTaskUpdate, 0x10432)

// The coalesced notice of an update: every task whose schedule moved in it (design start,
// finish or duration, early or late dates, slacks, critical flag), each once, in the order of
// their first change, deleted tasks left out. Posted once at the end of the update's last
// pass, after the critical path, beside the per-field design events above (the critical
// path's results post no event of their own: the notice is their only one); it reaches the second
// event manager only (the views' side), so that a view repaints once per update, not once
// per field. It is no task-family event: IsKindOf(CGTEventTask::kID) is false. The list is
// shared between the event and its clones.
class CGTEventTaskDatesChanged : public CQNKernelEventBase {
public:
    explicit CGTEventTaskDatesChanged(std::shared_ptr<const std::vector<CGTTask*>> tasks) : m_tasks(std::move(tasks)) {}
    const std::vector<CGTTask*>& GetTasks() const { return *m_tasks; }
    static constexpr CQNEventEnum kID = GTEventID(4, 0x90);
    CQNEventEnum GetID() const override { return kID; }
    bool IsKindOf(CQNEventEnum id) const override { return id == kID; }
    GT_EVENT_CLONE(CGTEventTaskDatesChanged)
private:
    std::shared_ptr<const std::vector<CGTTask*>> m_tasks;
};

// What a view implements to hear the notice: attached to the kernel's second event manager,
// it answers CGTEventTaskDatesChanged with OnTaskDatesChanged and passes on everything else
// (answers -1), so a view that wants the per-field events as well overrides OnOtherEvent.
class CGTTaskDatesListener : public CQNEventListener {
public:
    int OnEvent(CQNEventT<CQNEventEnum>* event) override
    {
        if (event && event->GetID() == CGTEventTaskDatesChanged::kID) {
            OnTaskDatesChanged(static_cast<CGTEventTaskDatesChanged*>(event)->GetTasks());
            return 0;
        }
        return OnOtherEvent(event);
    }
    virtual void OnTaskDatesChanged(const std::vector<CGTTask*>& tasks) = 0;
    virtual int OnOtherEvent(CQNEventT<CQNEventEnum>*) { return -1; }
};

// ---- calendars (family 5) ----
GT_EVENT_FAMILY(CGTEventCalendarMS, CGTCalendarMS, GetCalendar, 0x10500, GT_EVENT_CLONE(CGTEventCalendarMS))
GT_EVENT_PLAIN(CGTEventCalendarMSAdd, CGTEventCalendarMS, 0x10501)
GT_EVENT_PLAIN(CGTEventCalendarMSDel, CGTEventCalendarMS, 0x10502)
GT_EVENT_PLAIN(CGTEventCalendarMSUpdate, CGTEventCalendarMS, 0x10503)

// ---- projects (family 6) ----
GT_EVENT_FAMILY(CGTEventProject, CGTProject, GetProject, 0x10600, GT_EVENT_CLONE(CGTEventProject))
GT_EVENT_PLAIN(CGTEventProjectAdd, CGTEventProject, 0x10601)
// Keeps the project's id, which listeners need once the project is gone.
class CGTEventProjectDel : public CGTEventProject {
public:
    CGTEventProjectDel(CGTProject* project, std::int32_t projectId) : CGTEventProject(project), m_projectId(projectId) {}
    std::int32_t GetProjectID() const { return m_projectId; }
    GT_EVENT_IDENTITY(CGTEventProjectDel, CGTEventProject, 0x10602)
    GT_EVENT_CLONE(CGTEventProjectDel)
private:
    std::int32_t m_projectId;
};
GT_EVENT_PLAIN(CGTEventProjectUpdate, CGTEventProject, 0x10603)
GT_EVENT_PLAIN(CGTEventProjectUpdateStartDate, CGTEventProjectUpdate, 0x10604)
GT_EVENT_PLAIN(CGTEventProjectUpdateFinishDate, CGTEventProjectUpdate, 0x10605)
GT_EVENT_PLAIN(CGTEventProjectUpdateName, CGTEventProjectUpdate, 0x10606)
GT_EVENT_PLAIN(CGTEventProjectUpdateAutor, CGTEventProjectUpdate, 0x10607)
GT_EVENT_PLAIN(CGTEventProjectUpdateCompany, CGTEventProjectUpdate, 0x10608)

// ---- tree items (family 7) ----
GT_EVENT_FAMILY(CGTEventTreeItem, CGTTreeItem, GetTreeItem, 0x10700, GT_EVENT_CLONE(CGTEventTreeItem))
GT_EVENT_PLAIN(CGTEventTreeItemAdd, CGTEventTreeItem, 0x10701)
// The task the item carried and its parent, read before the deletion.
class CGTEventTreeItemDel : public CGTEventTreeItem {
public:
    CGTEventTreeItemDel(CGTTreeItem* item, CGTTask* task, CGTTreeItem* parent)
        : CGTEventTreeItem(item), m_task(task), m_parent(parent)
    {
    }
    CGTTask* GetTask() const { return m_task; }
    CGTTreeItem* GetParent() const { return m_parent; }
    GT_EVENT_IDENTITY(CGTEventTreeItemDel, CGTEventTreeItem, 0x10702)
    GT_EVENT_CLONE(CGTEventTreeItemDel)
private:
    CGTTask* m_task;
    CGTTreeItem* m_parent;
};
GT_EVENT_PAIR(CGTEventTreeItemChangeParent, CGTEventTreeItem, 0x10703, CGTTreeItem, CGTTreeItem*, GetOldParent,
              GetNewParent)
GT_EVENT_PLAIN(CGTEventTreeItemMoveUp, CGTEventTreeItem, 0x10704)
GT_EVENT_PLAIN(CGTEventTreeItemMoveDown, CGTEventTreeItem, 0x10705)
GT_EVENT_PLAIN(CGTEventTreeItemShiftLeft, CGTEventTreeItem, 0x10706)
GT_EVENT_PLAIN(CGTEventTreeItemShiftRight, CGTEventTreeItem, 0x10707)
// Posted once per renumbering: the item is the first whose row number changed (oldRow its
// number before); any item after it in depth-first order may have a new number too.
class CGTEventTreeItemChangeTreePos : public CGTEventTreeItem {
public:
    CGTEventTreeItemChangeTreePos(CGTTreeItem* item, std::int32_t oldRow) : CGTEventTreeItem(item), m_oldRow(oldRow) {}
    std::int32_t GetOldRow() const { return m_oldRow; }
    GT_EVENT_IDENTITY(CGTEventTreeItemChangeTreePos, CGTEventTreeItem, 0x10708)
    GT_EVENT_CLONE(CGTEventTreeItemChangeTreePos)
private:
    std::int32_t m_oldRow;
};
// The ids of the links both of whose tasks a tree operation removed or added; no object.
#define GT_EVENT_LINK_LIST(Name, Id)                                                                  \
    class Name : public CGTEventTreeItem {                                                            \
    public:                                                                                           \
        explicit Name(std::vector<std::int32_t> linkIds)                                              \
            : CGTEventTreeItem(nullptr), m_linkIds(std::move(linkIds))                                \
        {                                                                                             \
        }                                                                                             \
        const std::vector<std::int32_t>& GetLinkIDs() const { return m_linkIds; }                     \
        GT_EVENT_IDENTITY(Name, CGTEventTreeItem, Id)                                                 \
        GT_EVENT_CLONE(Name)                                                                          \
    private:                                                                                          \
        std::vector<std::int32_t> m_linkIds;                                                          \
    };
GT_EVENT_LINK_LIST(CGTEventTreeItemLinksForDelTreeItems, 0x10709)
GT_EVENT_LINK_LIST(CGTEventTreeItemLinksForAddTreeItems, 0x10710)

#undef GT_EVENT_LINK_LIST
#undef GT_EVENT_PAIR
#undef GT_EVENT_PLAIN
#undef GT_EVENT_FAMILY
#undef GT_EVENT_CLONE
#undef GT_EVENT_IDENTITY
