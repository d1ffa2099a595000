#pragma once
// The task manager (class 0x1006): the list of every live task of the workspace, in the order
// of creation, and the edits of tasks. This holds the structural operations (creating,
// inserting and deleting tasks) and the plain setters of names, notes and the milestone flag;
// the entered-value edits and the recalculation belong with the scheduling.
//
// Tasks get their ids from the kernel's counter as they are made, so the list is in ascending
// id order (loading and pasting keep that): a task's entry is found by binary search.

#include "kernel/QNCowList.h"
#include "kernel/QNKernelObject.h"
#include "kernel/QNObjectPtr.h"
#include "model/GTClassID.h"
#include "model/GTIterator.h"
#include "model/GTTask.h"

class CGTTreeItem;

using CGTTaskRef = CQNObjectPtrT<CGTTask>;

struct CGTTaskManagerFields {
    CQNCowList<CGTTaskRef> tasks;
    bool operator==(const CGTTaskManagerFields&) const = default;
};
using CGTTaskManagerProp = CQNStateRecordT<CGTTaskManagerFields>;

class IGTTaskManager : public virtual IQNKernelObject {
public:
    // Both walks give every task; the flag is kept for callers that pass it.
    virtual IteratorT<IGTTask> GetTasks(bool tasksOnly) const = 0;
    virtual IteratorT<IGTTask> GetTasksReverse(bool tasksOnly) const = 0;
};

class CGTTaskManager;
struct CTaskAlgTraits {
    static std::size_t Count(const CGTTaskManager* manager);
    static CGTTask* Element(const CGTTaskManager* manager, std::size_t index);
};
class CTaskAlgorithm : public CGTListAlgT<CGTTask, CGTTaskManager, CTaskAlgTraits> {
public:
    using CGTListAlgT::CGTListAlgT;
    std::unique_ptr<IteratorAlgorithmT<CGTTask>> Clone() const override { return std::make_unique<CTaskAlgorithm>(*this); }
};
class CTaskAlgorithmTaskOnly : public CTaskAlgorithm {
public:
    using CTaskAlgorithm::CTaskAlgorithm;
    std::unique_ptr<IteratorAlgorithmT<CGTTask>> Clone() const override
    {
        return std::make_unique<CTaskAlgorithmTaskOnly>(*this);
    }
};

class CGTTaskManager : public IGTTaskManager, public CQNKernelManager {
public:
    explicit CGTTaskManager(CQNKernelContext& context) : CQNKernelManager(context) {}

    nb_ClassID GetClassID() const override { return kGTClassTaskManager; }
    bool IsKindOf(nb_ClassID id) const override { return id == kGTClassTaskManager; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CGTTaskManagerProp>();
    }
    void GetObjectClasses(FactoryMap& classes) override;
    // The task list as references.
    void Serialize(CQNArch& archive) override;

    IteratorT<IGTTask> GetTasks(bool tasksOnly) const override;
    IteratorT<IGTTask> GetTasksReverse(bool tasksOnly) const override;
    IteratorT<CGTTask> GetTaskList(bool tasksOnly) const;

    std::size_t GetTaskCount() const;
    CGTTask* GetTaskAt(std::size_t index) const;

    // A new task on the item: listed, announced, attached. Callers hold the update.
    CGTTask* CreateTask(CGTTreeItem* item);
    // Marks the task and every task below it deleted (children's before the task's own
    // events) and deletes its tree item. Callers hold the update.
    void DeleteTaskTree(CGTTask* task);
    // A new child of the task at the position (-1 or beyond the end appends): one day long,
    // starting at the project start under a summary task, else at the parent's design start.
    CGTTask* InsertChildTask(CGTTask* task, std::int32_t position);
    void DeleteChildTask(CGTTask* task, std::int32_t index);

    void SetTaskName(CGTTask* task, std::u16string_view name);
    void SetTaskNote(CGTTask* task, std::u16string_view note);
    // Refused (false) for a phase; true when set or already so.
    bool SetTaskMilestone(CGTTask* task, bool milestone);
    void SetTaskStart(CGTTask* task, double start);
    void SetTaskDurationInUnit(CGTTask* task, double value, std::int32_t unit);

private:
    std::size_t IndexOfTask(const CGTTask* task) const;
    void RemoveFromList(CGTTask* task);
};
