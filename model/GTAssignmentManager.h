#pragma once
// The assignment manager (class 0x1014): the workspace's assignments in order of creation,
// their creation, deletion and edits, their recalculation (model/GTAssignmentRecalcStrategy.h)
// and the work and cost of an assignment between two dates.
//
// Each setter compares first (exactly) and does nothing for an unchanged value; otherwise:
// update, event with the old value, record, recalculation, end of update. As a listener it
// deletes the assignments of a deleted task or resource, resets those of a resource whose type
// changed and respreads those whose calendar changed; these run while the kernel dispatches,
// so they join the update being closed (one undo step).
//
// The assignments of a task and of a resource come from an index kept beside the list (not
// undone, not stored): entries are assignment ids, checked on every read (alive, still of that
// task or resource), so deletions, cancelled updates and stale entries need no upkeep; what
// can add an assignment to a task or resource (creation, set task/resource, undo and redo,
// load and paste) files it.

#include "kernel/QNCowList.h"
#include "kernel/QNKernelEventManager.h"
#include "kernel/QNKernelObject.h"
#include "model/GTAssignment.h"
#include "model/GTAssignmentRecalcStrategy.h"
#include "model/GTClassID.h"
#include "model/GTIterator.h"

#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

class CGTCalendarMS;
class CGTCalendarManagerMS;
class CGTProject;
class CGTResource;
class CGTTask;
class IGTProject;

struct CGTAssignmentManagerFields {
    CQNCowList<std::int32_t> assignments; // ids, ascending (listed as they are made)
    bool operator==(const CGTAssignmentManagerFields&) const = default;
};
using CGTAssignmentManagerProp = CQNStateRecordT<CGTAssignmentManagerFields>;

class IGTAssignmentManager : public virtual IQNKernelObject {
public:
    virtual IGTAssignment* AddAssignment(IGTResource* resource, IGTTask* task, double use) = 0;
    virtual void DeleteAssignment(IGTResource* resource, IGTTask* task) = 0;
    virtual IGTAssignment* FindAssignment(IGTResource* resource, IGTTask* task) const = 0;
    virtual IteratorT<IGTAssignment> GetAssignments() const = 0;
    virtual IteratorT<IGTAssignment> GetAssignmentsReverse() const = 0;
    virtual IteratorT<IGTAssignment> GetAssignmentsOfTask(IGTTask* task) const = 0;
    virtual IteratorT<IGTAssignment> GetAssignmentsOfTaskReverse(IGTTask* task) const = 0;
    virtual IteratorT<IGTAssignment> GetAssignmentsOfResource(IGTResource* resource) const = 0;
    virtual IteratorT<IGTAssignment> GetAssignmentsOfResourceReverse(IGTResource* resource) const = 0;
    virtual IteratorT<IGTAssignment> GetAssignmentsOfProject(IGTProject* project, bool linkedCopies) const = 0;
    virtual IteratorT<IGTAssignment> GetAssignmentsOfProjectReverse(IGTProject* project, bool linkedCopies) const = 0;
};

class CGTAssignmentManager;

// A walk over a fixed list of assignments taken when the walk begins (every assignment, or
// those of a task, a resource or a project, in list order).
class CAssignmentAlgList : public IteratorAlgorithmT<CGTAssignment> {
public:
    CAssignmentAlgList(const CGTAssignmentManager* manager, std::vector<CGTAssignment*> items,
                       EGTIterDirection direction);
    void Next() override { Step(m_direction); }
    void Prev() override { Step(-m_direction); }
    bool IsEnd() const override { return m_position < 0 || m_position >= Count(); }
    CGTAssignment* Get() const override;
    bool IsEqual(const IteratorAlgorithmT<CGTAssignment>& other) const override;

private:
    void Step(std::int32_t by);
    std::int32_t Count() const { return static_cast<std::int32_t>(m_items->size()); }

    const CGTAssignmentManager* m_manager;
    std::shared_ptr<const std::vector<CGTAssignment*>> m_items;
    std::int32_t m_direction;
    std::int32_t m_position;
};

#define GT_ASSIGNMENT_ALG(Name)                                                                       \
    class Name : public CAssignmentAlgList {                                                          \
    public:                                                                                           \
        using CAssignmentAlgList::CAssignmentAlgList;                                                 \
        std::unique_ptr<IteratorAlgorithmT<CGTAssignment>> Clone() const override                     \
        {                                                                                             \
            return std::make_unique<Name>(*this);                                                     \
        }                                                                                             \
    };
GT_ASSIGNMENT_ALG(CAssignmentAlgFull)
GT_ASSIGNMENT_ALG(CAssignmentAlgByTask)
GT_ASSIGNMENT_ALG(CAssignmentAlgByResource)
GT_ASSIGNMENT_ALG(CAssignmentAlgByProject)
#undef GT_ASSIGNMENT_ALG

class CGTAssignmentManager : public IGTAssignmentManager, public CQNKernelManager, public CQNEventListener {
public:
    explicit CGTAssignmentManager(CQNKernelContext& context);
    ~CGTAssignmentManager() override;

    nb_ClassID GetClassID() const override { return kGTClassAssignmentManager; }
    bool IsKindOf(nb_ClassID id) const override { return id == kGTClassAssignmentManager; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CGTAssignmentManagerProp>();
    }
    void Init() override;
    // Writes nothing; very old files carry a list of ids, skipped.
    void Serialize(CQNArch& archive) override;
    void GetObjectClasses(FactoryMap& classes) override;
    void OnBeginLoad() override;
    // Rebuilds the index; assignments read from files older than version 5 have no work or
    // periods: they are initialised and spread.
    void OnEndLoad() override;
    void OnStateRestored(std::int32_t kind) override;

    int OnBeginEvents(const EventList& events) override;
    int OnEvent(CQNEventT<CQNEventEnum>* event) override;
    int OnEndEvents(const EventList& events) override;

    // IGTAssignmentManager
    IGTAssignment* AddAssignment(IGTResource* resource, IGTTask* task, double use) override;
    void DeleteAssignment(IGTResource* resource, IGTTask* task) override;
    IGTAssignment* FindAssignment(IGTResource* resource, IGTTask* task) const override;
    IteratorT<IGTAssignment> GetAssignments() const override;
    IteratorT<IGTAssignment> GetAssignmentsReverse() const override;
    IteratorT<IGTAssignment> GetAssignmentsOfTask(IGTTask* task) const override;
    IteratorT<IGTAssignment> GetAssignmentsOfTaskReverse(IGTTask* task) const override;
    IteratorT<IGTAssignment> GetAssignmentsOfResource(IGTResource* resource) const override;
    IteratorT<IGTAssignment> GetAssignmentsOfResourceReverse(IGTResource* resource) const override;
    IteratorT<IGTAssignment> GetAssignmentsOfProject(IGTProject* project, bool linkedCopies) const override;
    IteratorT<IGTAssignment> GetAssignmentsOfProjectReverse(IGTProject* project, bool linkedCopies) const override;

    CGTAssignment* CreateAssignment(CGTResAssignObject* resource, CGTTask* task, double use);
    void RemoveAssignment(CGTAssignment* assignment);
    void DeleteAssignmentOf(CGTResAssignObject* resource, CGTTask* task);
    CGTAssignment* FindAssignmentOf(const CGTResAssignObject* resource, const CGTTask* task) const;
    // Appends the assignment unless its id is listed.
    void RegisterAssignment(CGTAssignment* assignment);
    // Refused (nothing happens) for a use that is negative or not finite.
    void SetAssignmentUse(CGTAssignment* assignment, double use);
    void SetAssignmentResource(CGTAssignment* assignment, CGTResAssignObject* resource);
    void SetAssignmentTask(CGTAssignment* assignment, CGTTask* task);
    // Refused for work that is negative or not finite.
    void SetAssignmentManHour(CGTAssignment* assignment, double days);
    void InitAssignmentWork(CGTAssignment* assignment);
    double GetWorkInPeriod(const CGTAssignment* assignment, double from, double to) const;
    double GetCostInPeriod(const CGTAssignment* assignment, double from, double to) const;

    // Task-date hooks: the worker assignments of the task take the new dates.
    bool OnTaskStartSet(CGTTask* task, double start);
    bool OnTaskFinishSet(CGTTask* task, double finish);
    bool OnTaskStartAndFinishSet(CGTTask* task, double start, double finish);
    void OnTaskDurationSet(CGTTask* task, double duration);
    void OnTaskStartAndDurationSet(CGTTask* task, double start, double duration);
    bool MoveWorkerAssignments(CGTTask* task, bool hasStart, double start, bool hasFinish, double finish);

    void RecalcAssignment(CGTAssignment* assignment, bool postEvents, bool followScheduleMode);
    bool RecalcWorkerAssignmentWithin(CGTAssignment* assignment, bool postEvents, double startBound,
                                      bool hasStartBound, double finishBound, bool hasFinishBound);
    void RecalcAssignmentSetSFD(CGTAssignment* assignment, bool hasStart, double start, bool hasFinish,
                                double finish);
    // From the end of the list backwards while the resource is a material.
    void RecalcMaterialAssignments(const std::vector<CGTAssignment*>& assignments);

    // The task's assignments, workers first, each group in list order.
    void CollectAssignments(const CGTTask* task, std::vector<CGTAssignment*>& out) const;
    // The live assignments of a task or a resource, in list order, from the index.
    std::vector<CGTAssignment*> AssignmentsOfTask(const CGTTask* task) const;
    std::vector<CGTAssignment*> AssignmentsOfResource(const CGTResAssignObject* resource) const;
    std::vector<CGTAssignment*> AssignmentsOfProject(const IGTProject* project, bool linkedCopies) const;
    // Whether the assignment's task has a tree item in the project's tree (its own item, or
    // with the flag also a linked copy).
    static bool IsInProject(const CGTAssignment& assignment, const IGTProject* project, bool linkedCopies);

    std::size_t GetAssignmentCount() const;
    CGTAssignment* GetAssignmentAt(std::size_t index) const;
    CGTAssignmentRecalcStrategyFactory& GetStrategyFactory();
    CGTCalendarManagerMS* GetCalendarManager() const;

    // Called by assignments whose task or resource may have changed outside the setters
    // (undo, redo, a load).
    void FileInIndex(const CGTAssignment* assignment);

private:
    std::size_t IndexOfAssignment(std::int32_t id) const;
    void RebuildIndex();
    // Deletes every assignment the list gives, one at a time.
    void DeleteAll(const std::vector<CGTAssignment*>& assignments);

    std::unique_ptr<CGTAssignmentRecalcStrategyFactory> m_factory;
    // Event-batch sets, by object identity.
    std::set<CGTCalendarMS*> m_changedCalendars;
    std::set<CGTAssignment*> m_toRecalc;
    std::vector<CGTAssignment*> m_toRecalcOrder;
    // task or resource id -> assignment ids, ascending.
    mutable std::unordered_map<std::int32_t, std::vector<std::int32_t>> m_byTask;
    mutable std::unordered_map<std::int32_t, std::vector<std::int32_t>> m_byResource;
    std::size_t m_countBeforeLoad = 0;
};
