#pragma once
// The task manager (class 0x1006): the list of every live task of the workspace, in the order
// of creation, and every edit of a task (the task's own setters forward here).
//
// Entered-value edits (start, finish, duration, and the combined ones) run in one update each:
// note which of start, finish and duration the user entered (the pair of the last two gives
// the schedule mode), write the record, post the change event, let the assignments follow,
// recalculate the task through the strategy of its kind (model/GTTaskRecalcStrategy.h). The
// plain setters bracket their own change; the result setters (design, early and late dates,
// slacks, critical flag) write without a bracket: they run inside a recalculation or the
// critical path, which are inside an update. Entered numbers that are not finite are refused
// (nothing changes).
//
// The tasks an edit affects in turn follow from the model's events: the manager listens on the
// kernel event manager, marks the tasks each event affects, and at the end of the batch carries
// the change through the dependency graph (link successors, parent phases) in topological
// order, so every task is recalculated once, after everything it depends on. Tasks on a cycle
// of the graph (possible only in damaged data) are left as they are. The critical path runs
// once, at the end of the outermost update that asked for it, and writes its results into that
// update (the edit's undo step); while only tasks' values changed it recomputes just the tasks
// those reach (the events name them), a change of the tree, links or calendar reads everything.
// Copy, paste and inserted subprojects live in model/GTTaskManagerSubproject.cpp.
//
// Tasks get their ids from the kernel's counter as they are made, so the list is in ascending
// id order (loading and pasting keep that): a task's entry is found by binary search.

#include "kernel/QNCowList.h"
#include "kernel/QNKernelEventManager.h"
#include "kernel/QNKernelObject.h"
#include "kernel/QNObjectPtr.h"
#include "model/GTClassID.h"
#include "model/GTIterator.h"
#include "model/GTKeptManager.h"
#include "model/GTTask.h"
#include "model/GTTaskRecalcStrategy.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CGTCriticalPath;
struct SGTCriticalPathResult;
class CGTDependencyGraph;
class CGTEventManager;
class CGTProject;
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

// Tasks marked for recalculation, by id, each with its keep-assignments flag: a flag per id
// and the ids in marking order, so that marking a whole plan allocates nothing per task.
class CGTRecalcMarks {
public:
    // A task marked again keeps its assignments only when both marks say so.
    void Mark(std::int32_t id, bool keepAssignments);
    bool IsEmpty() const { return m_ids.empty(); }
    // The marks in ascending id order into out; none are left.
    void Take(std::vector<std::pair<std::int32_t, bool>>& out);
    void Swap(CGTRecalcMarks& other) noexcept
    {
        m_ids.swap(other.m_ids);
        m_flags.swap(other.m_flags);
    }

private:
    enum : std::uint8_t { kUnmarked = 0, kMarked = 1, kMarkedKeeping = 2 };
    std::vector<std::int32_t> m_ids;
    std::vector<std::uint8_t> m_flags; // by id
};

class CGTTaskManager : public IGTTaskManager, public CQNKernelManager, public CQNEventListener {
public:
    explicit CGTTaskManager(CQNKernelContext& context);
    ~CGTTaskManager() override;

    nb_ClassID GetClassID() const override { return kGTClassTaskManager; }
    bool IsKindOf(nb_ClassID id) const override { return id == kGTClassTaskManager; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CGTTaskManagerProp>();
    }
    void GetObjectClasses(FactoryMap& classes) override;
    // Joins the kernel event manager.
    void Init() override;
    // The task list as references.
    void Serialize(CQNArch& archive) override;
    // Copying tree items takes along the tasks they carry, their assignments (workers first)
    // and resources, and the links between copied tasks.
    void CollectRelatedObjects(std::vector<std::int32_t>& ids) override;
    // Pasted tasks join the list in paste order and are announced; an assignment whose pasted
    // resource equals an existing one moves to it and the pasted copy is deleted; then the
    // target parent item's tree places the pasted items (parameter 0 names that item). Pasted
    // items with neither a tree of their own nor a live target refuse the paste.
    void OnObjectsPasted(const std::vector<std::int32_t>& newIds,
                         const std::map<std::uint32_t, std::uint32_t>& params) override;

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

    // Shows the project's whole tree under the task as linked copies and recalculates the
    // task and the project's tasks; the new copy's task (the project's summary), or null when
    // refused (a missing task or project, or the link manager's subproject check).
    CGTTask* InsertSubproject(CGTTask* task, std::int32_t position, CGTProject* project);

    // Plain setters: each skips an unchanged value, else one update with its event.
    void SetTaskName(CGTTask* task, std::u16string_view name);
    void SetTaskNote(CGTTask* task, std::u16string_view note);
    void SetTaskHyperlink(CGTTask* task, std::u16string_view text, std::int32_t type);
    // Refused (false) for a phase; true when set or already so. Recalculates the task.
    bool SetTaskMilestone(CGTTask* task, bool milestone);
    void SetTaskComplete(CGTTask* task, double fraction);
    void SetTaskBaseCost(CGTTask* task, double cost);
    void SetTaskCost(CGTTask* task, double cost);
    void SetTaskHasDeadline(CGTTask* task, bool hasDeadline);
    void SetTaskDeadline(CGTTask* task, double date);

    // Completion by date and cost in a period (model/GTTaskManagerAssignments.cpp). They follow
    // the work-rate profile of the task's workers; a task without working workers follows the
    // standard calendar between its scheduled dates. Answers are always finite.
    double BuildWorkProfile(CGTTask* task, TGTWorkProfile& profile) const;
    // The completion the task has at the date becomes its completion (0..1).
    void SetTaskCompleteDate(CGTTask* task, double date);
    // The date up to which the task is done at its current completion.
    double GetTaskCompleteDate(CGTTask* task) const;
    // base: the share of the fixed cost by working time; else the assignments' costs.
    double GetTaskCostInPeriod(CGTTask* task, double from, double to, bool base) const;
    // As GetTaskCostInPeriod; a phase sums the tasks below it (phases passed over).
    double GetCostInPeriod(CGTTask* task, double from, double to, bool base) const;
    double GetResourceCostInPeriod(CGTTask* task, double from, double to) const
    {
        return GetCostInPeriod(task, from, to, false);
    }
    double GetBaseCostInPeriod(CGTTask* task, double from, double to) const
    {
        return GetCostInPeriod(task, from, to, true);
    }

    // Entered-value edits: note the field, write, post, recalculate; one update each. An
    // unchanged value with an unchanged entered-field pair does nothing.
    void SetTaskStart(CGTTask* task, double start);
    void SetTaskFinish(CGTTask* task, double finish);
    // A negative duration counts as 0. Days of 24 hours; the unit is the display unit.
    void SetTaskDuration(CGTTask* task, double days, std::int32_t unit);
    void SetTaskDurationInUnit(CGTTask* task, double value, std::int32_t unit);
    // Start-driven afterwards (entered pair duration after start).
    void SetTaskStartAndDuration(CGTTask* task, double start, double days, std::int32_t unit);
    // Start and finish fixed afterwards; a finish before the start becomes the start.
    void SetTaskStartAndFinish(CGTTask* task, double start, double finish);
    // Moves the task's scheduled start by days, keeping its scheduled duration.
    void MoveTaskBy(CGTTask* task, double days);

    // Result setters (no bracket: callers hold the update). Within 1e-6 counts as unchanged;
    // an unchanged critical flag writes nothing either. The design values post their event;
    // the critical path's (early and late dates, slacks, critical flag) only join the
    // update's dates notice: a run over a large plan writes several a task, the views
    // follow the notice, and nothing reads them one by one.
    void SetTaskDesignStart(CGTTask* task, double date);
    void SetTaskDesignFinish(CGTTask* task, double date);
    void SetTaskDesignDuration(CGTTask* task, double days);
    void SetTaskEarlyStart(CGTTask* task, double date);
    void SetTaskEarlyFinish(CGTTask* task, double date);
    void SetTaskLateStart(CGTTask* task, double date);
    void SetTaskLateFinish(CGTTask* task, double date);
    void SetTaskStartSlack(CGTTask* task, double days);
    void SetTaskFinishSlack(CGTTask* task, double days);
    void SetTaskCritical(CGTTask* task, bool critical);
    // The critical path's results flagged in moved (IGTCriticalPathResults::EMoved), as the
    // setters above one by one, with one write of the record and one note.
    void SetTaskPathResults(CGTTask* task, const SGTCriticalPathResult& result, unsigned moved);

    // Makes field (1 start, 2 finish, 3 duration) the last entered one, the old last the
    // previous; false (nothing changes) when it already was the last.
    bool NoteEnteredField(CGTTask* task, std::int32_t field);
    // One recalculation of the task by the strategy of its kind, in one update; while a
    // CGTDeferredRecalc is alive, queued instead (see there).
    void RecalcTask(CGTTask* task, bool keepAssignments);
    CGTTaskRecalcStrategyFactory& GetRecalcStrategyFactory();
    // The critical path of the whole workspace (model/GTCriticalPath.h), written through the
    // result setters inside the caller's update (its own when none is open).
    void CalcCriticalPath();
    // After an open: the stored results stand as the critical path's last run where a run
    // over everything would write nothing (CGTCriticalPath::Adopt); writes nothing.
    void AdoptCriticalPath();
    // Runs so far (each run counts, also one that found nothing to change).
    std::uint64_t GetCriticalPathRunCount() const { return m_criticalPathRuns; }
    // The last critical path's rank of every node of the graph while the graph is as that run
    // found it and the ranks order all of its nodes (model/GTCriticalPath.h); else null.
    const std::vector<std::int32_t>* GetGraphOrderOfAll(const CGTDependencyGraph& graph);

    // Listener side: the model's events mark the tasks they affect; at the end of each batch
    // of the outermost update's dispatch the marked tasks and whatever follows them are
    // recalculated, each once. Deliveries forced inside an open update (a link's cycle check,
    // a new project) only collect the marks: a thousand links added in one update are
    // carried through once, at its end.
    int OnBeginEvents(const EventList& events) override;
    int OnEvent(CQNEventT<CQNEventEnum>* event) override;
    int OnEndEvents(const EventList& events) override;
    int OnBeginDispatch() override;
    // Runs the critical path when the dispatch that ends closes the outermost update and any
    // dispatch of that update asked for it; then posts the update's CGTEventTaskDatesChanged
    // (model/GTEvents.h) when any task's schedule moved.
    int OnEndDispatch() override;
    // Queues the task for recalculation (see above). A task marked again keeps the flag of
    // its first mark; null and deleted tasks are ignored.
    void MarkTask(CGTTask* task, bool keepAssignments);

private:
    // The critical path, made and listening on first use; null without a kernel.
    CGTCriticalPath* MadeCriticalPath();
    std::size_t IndexOfTask(const CGTTask* task) const;
    void RemoveFromList(CGTTask* task);
    CGTEventManager* Events() const;
    // Double setters without a bracket: write when beyond 1e-6 (true), then post and list
    // the task in the dates notice, or only list it.
    bool WriteResult(CGTTask* task, double CGTTaskFields::*field, double value);
    // Whether a result is written: finite and moved.
    static bool ResultMoves(const CGTTaskFields& now, double CGTTaskFields::*field, double value);
    template <class TPost>
    void SetResult(CGTTask* task, double CGTTaskFields::*field, double value, TPost post);
    void SetPathResult(CGTTask* task, double CGTTaskFields::*field, double value);
    // Bracketed double setters.
    template <class TPost>
    void SetPlain(CGTTask* task, double CGTTaskFields::*field, double value, TPost post);
    // The result setters list every task whose schedule moved for the update's dates notice.
    void NoteDatesChanged(CGTTask* task);
    void PostDatesNotice();

    // Asks for the critical path at the end of the update: for the task's change (null: for
    // a change of the calendar or anything else that reaches every task), or for a change of
    // the tree, the tasks or the links, which the path compares with its last graph.
    void NeedCriticalPath(const CGTTask* task);
    // With a task made or deleted, which the path looks at even where the graph kept its node.
    void NeedCriticalPathOfGraph(const CGTTask* task = nullptr);

    struct Propagation;
    // A link's successor changed its inputs: a phase's leaves follow (their bounds include the
    // links into the phase), then the phase.
    void MarkLinkSuccessor(CGTTask* task);
    // Recalculates the marked tasks and everything that follows them, in topological order.
    void Propagate();

    // Resource-family and assignment-family events (model/GTTaskManagerAssignments.cpp).
    void HandleResourceEvent(CQNEventT<CQNEventEnum>* event);
    void HandleAssignmentEvent(CQNEventT<CQNEventEnum>* event);

    // Hooks through which the worker assignments follow an entered-value edit
    // (model/GTTaskManagerAssignments.cpp). OnTaskStartSet answers whether the task has a
    // worker assignment.
    bool OnTaskStartSet(CGTTask* task, double start);
    void OnTaskFinishSet(CGTTask* task, double finish);
    void OnTaskDurationSet(CGTTask* task, double days);
    void OnTaskStartAndDurationSet(CGTTask* task, double start, double days);
    void OnTaskStartAndFinishSet(CGTTask* task, double start, double finish);

    std::unique_ptr<CGTTaskRecalcStrategyFactory> m_strategies;
    // The setters post through it.
    CGTKeptManager<CGTEventManager> m_events{kGTClassEventManager};
    // Marked tasks by id, with their keep-assignments flag. Ids, not pointers: marks
    // collected in an update that is then cancelled may name tasks the cancel destroyed.
    CGTRecalcMarks m_recalc;
    // Tasks whose graph successors (all, or only those reached through a link) join the marks
    // when they are processed, once the graph has taken every change before.
    std::vector<std::int32_t> m_markSuccessors;
    std::vector<std::int32_t> m_markLinkSuccessors;
    bool m_standardCalendarChanged = false;
    bool m_criticalPathNeeded = false;
    std::unique_ptr<Propagation> m_propagation;
    std::unique_ptr<CGTCriticalPath> m_criticalPath;
    std::uint64_t m_criticalPathRuns = 0;
    // The dates notice being collected: its number (tasks listed carry it), the kernel's
    // update serial it belongs to (a list of a cancelled update is dropped unread), the tasks.
    std::uint64_t m_datesNotice = 0;
    std::uint64_t m_datesUpdate = 0;
    std::vector<CGTTask*> m_datesChanged;
    // Recalculations waiting for the outermost CGTDeferredRecalc: each task once, with the
    // flag of its last request, in the order of first requests.
    friend class CGTDeferredRecalc;
    int m_recalcDeferrals = 0;
    std::vector<std::pair<CGTTask*, bool>> m_deferredRecalc;
};

// Setting up one task through several entered-value setters (an import) would recalculate it
// after each: while this lives, they only queue it, and it is recalculated once when the
// outermost one ends. Meant for a few tasks at a time (a task and its parent).
class CGTDeferredRecalc {
public:
    explicit CGTDeferredRecalc(CGTTaskManager* manager);
    ~CGTDeferredRecalc();
    CGTDeferredRecalc(const CGTDeferredRecalc&) = delete;
    CGTDeferredRecalc& operator=(const CGTDeferredRecalc&) = delete;

private:
    CGTTaskManager* m_manager;
};
