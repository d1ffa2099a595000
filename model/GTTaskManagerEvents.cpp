// The task manager as a listener of the model's events: marking the tasks an event affects,
// carrying the change through the dependency graph, and the critical path at the end of the
// outermost update.
#include "model/GTTaskManager.h"

#include "kernel/QNAssert.h"
#include "kernel/QNKernelProperty.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTAssignment.h"
#include "model/GTAssignmentManager.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTCriticalPath.h"
#include "model/GTDependencyManager.h"
#include "model/GTEventManager.h"
#include "model/GTExactCast.h"
#include "model/GTLink.h"
#include "model/GTPrefetch.h"
#include "model/GTResource.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

bool Live(const CGTTask* task)
{
    return task && !task->IsDeleted();
}

CGTTask* TaskOf(const CGTTreeItem* item)
{
    return item ? GTExactCast<CGTTask>(item->GetObject()) : nullptr;
}

// What a task hands on to the tasks that follow it: its scheduled dates to link successors
// and its parent phase, its cost and completion to its parent phase.
struct SHandedOn {
    double designStart = 0.0;
    double designFinish = 0.0;
    double designDuration = 0.0;
    double complete = 0.0;
    double cost = 0.0;
    double baseCost = 0.0;

    static SHandedOn Of(const CGTTask& task)
    {
        const CGTTaskFields& f = task.Fields();
        return {f.designStart, f.designFinish, f.designDuration, f.complete, f.cost, f.baseCost};
    }
    // The setters post only for a move beyond 1e-6: the same tolerance tells a move here.
    bool Same(const SHandedOn& o) const
    {
        const auto near = [](double a, double b) { return std::fabs(a - b) <= kGTTaskEps; };
        return near(designStart, o.designStart) && near(designFinish, o.designFinish)
               && near(designDuration, o.designDuration) && near(complete, o.complete) && near(cost, o.cost)
               && near(baseCost, o.baseCost);
    }
};

// A region ordered from the seeds past that many nodes is taken lowest index first.
constexpr std::size_t kIndexOrderSeeds = 1024;

constexpr std::int32_t kPropHoursPerDay = 258;
constexpr std::int32_t kPropDaysPerMonth = 260;

// What tasks handed on, by task: entries in the order they were settled, each task holding
// the place of its own (model/GTTask.h), so that a dispatch (a forced one per link added, too)
// starts empty in O(1) and a move of every task neither hashes nor fills a table per task.
// A place is believed only where its entry names the task.
class SettledTable {
public:
    const SHandedOn* Find(const CGTTask* task) const
    {
        const std::uint32_t place = task->GetSettledPlace();
        return place < m_entries.size() && m_entries[place].task == task ? &m_entries[place].value : nullptr;
    }
    void Set(CGTTask* task, const SHandedOn& value)
    {
        const std::uint32_t place = task->GetSettledPlace();
        if (place < m_entries.size() && m_entries[place].task == task) {
            m_entries[place].value = value;
            return;
        }
        // Past a small edit's size the table grows once, to every task the graph holds: each
        // doubling of a move of the whole plan would copy its entries into fresh pages again.
        // Room never written is never touched.
        if (m_entries.size() == m_entries.capacity() && m_entries.size() >= kKeptEntries)
            m_entries.reserve(std::max(2 * m_entries.size(), m_most));
        task->SetSettledPlace(static_cast<std::uint32_t>(m_entries.size()));
        m_entries.push_back({task, value});
    }
    // The most tasks a dispatch may settle (the graph's nodes), for the growth above.
    void ExpectAtMost(std::size_t count) { m_most = count; }
    // Gives back the entries of a dispatch past a small edit's size (a load's or a large edit's).
    void Release()
    {
        if (m_entries.capacity() > kKeptEntries)
            std::vector<Entry>().swap(m_entries);
        m_entries.clear();
    }
    void Clear() { m_entries.clear(); }

private:
    static constexpr std::size_t kKeptEntries = 1024;
    std::size_t m_most = 0;
    struct Entry {
        const CGTTask* task;
        SHandedOn value;
    };
    std::vector<Entry> m_entries;
};

// The nodes waiting in a walk along ranks, lowest rank first (the lower node first on equal
// ranks): a bit per rank and the node of each rank set. A walk that moves every task takes
// each node once in rank order, which a heap paid log n moves for; here the next one is the
// next bit set. Successors rank after the node that reaches them, so the scan runs forwards
// (a lower rank taken in moves it back). A rank met again (a mended order may give one twice)
// waits in a small heap beside the bits.
class RankQueue {
public:
    bool Empty() const { return m_count == 0 && m_again.empty(); }
    void Push(std::int32_t rank, std::uint32_t node)
    {
        const auto at = static_cast<std::size_t>(rank);
        if (at >= m_room) {
            // Nodes are read only where their bit is set: the room is not cleared, so a small
            // walk of a large plan touches the pages of the ranks it reaches only.
            const std::size_t room = std::max(at + 1, 2 * m_room);
            auto nodes = std::make_unique_for_overwrite<std::uint32_t[]>(room);
            std::copy(m_nodes.get(), m_nodes.get() + m_room, nodes.get());
            m_nodes = std::move(nodes);
            m_room = room;
            m_bits.resize((room + 63) / 64, 0);
        }
        const std::uint64_t bit = std::uint64_t{1} << (at % 64);
        if (m_bits[at / 64] & bit) {
            m_again.emplace_back(rank, node);
            std::push_heap(m_again.begin(), m_again.end(), std::greater<>());
            return;
        }
        m_nodes[at] = node;
        m_bits[at / 64] |= bit;
        m_word = std::min(m_word, at / 64);
        ++m_count;
    }
    // The node of the lowest rank waiting; not on an empty queue.
    std::uint32_t Pop()
    {
        std::size_t at = SIZE_MAX;
        if (m_count > 0) {
            while (m_bits[m_word] == 0)
                ++m_word;
            at = m_word * 64 + static_cast<std::size_t>(std::countr_zero(m_bits[m_word]));
        }
        if (!m_again.empty()
            && (at == SIZE_MAX || std::pair(static_cast<std::size_t>(m_again.front().first), m_again.front().second)
                                      < std::pair(at, m_nodes[at]))) {
            std::pop_heap(m_again.begin(), m_again.end(), std::greater<>());
            const std::uint32_t node = m_again.back().second;
            m_again.pop_back();
            return node;
        }
        const std::uint32_t node = m_nodes[at];
        m_bits[m_word] &= m_bits[m_word] - 1;
        if (--m_count == 0)
            m_word = SIZE_MAX;
        return node;
    }

private:
    std::vector<std::uint64_t> m_bits;
    std::unique_ptr<std::uint32_t[]> m_nodes; // by rank, read only where the bit is set
    std::size_t m_room = 0;
    std::size_t m_word = SIZE_MAX; // no set bit below this word
    std::size_t m_count = 0;
    std::vector<std::pair<std::int32_t, std::uint32_t>> m_again;
};

} // namespace

// Work arrays of the propagation, indexed by graph node and kept between batches; an entry
// counts only when its stamp is the current batch's, so a batch costs what it reaches.
struct CGTTaskManager::Propagation {
    enum : std::uint8_t { kDirty = 1, kKeep = 2, kDone = 4, kSeed = 8 };

    std::uint32_t epoch = 0;
    std::vector<std::uint32_t> stamp;
    std::vector<std::int32_t> degree;
    std::vector<std::uint8_t> state;
    std::vector<std::uint32_t> region; // the nodes the seeds reach, in discovery order
    std::vector<std::uint32_t> queue;  // topological order as it is found
    // What every task recalculated in this dispatch handed on afterwards: the design events
    // its recalculation posted come back in the next pass, and its successors have already
    // been carried. A task that moved again since then is carried again.
    SettledTable settled;
    // The marks being carried through; kept, so that their flags by id are not made anew.
    CGTRecalcMarks marks;
    // Every dispatch starts with none settled.
    void ResetSettled() { settled.Clear(); }
    // After a dispatch: the table and the walk's lists of one that reached a large part of
    // the plan go back to the heap; the per-node stamps stay for the next edit.
    void EndDispatch()
    {
        settled.Release();
        for (std::vector<std::uint32_t>* list : {&region, &queue})
            if (list->capacity() > kKeptList)
                std::vector<std::uint32_t>().swap(*list);
        ReleaseMend();
    }
    static constexpr std::size_t kKeptList = 4096;
    // The batch being delivered, and how far: a task event asks for its task and record a
    // few events ahead (a large edit's events name thousands of tasks, each a cache miss).
    const CGTTaskManager::EventList* batch = nullptr;
    std::size_t delivered = 0;
    void PrefetchAhead()
    {
        if (!batch)
            return;
        GTPrefetchAhead(delivered++, batch->size(), [this](std::size_t i) -> const CGTTask* {
            CQNEventT<CQNEventEnum>* event = (*batch)[i];
            return event && event->IsKindOf(CGTEventTask::kID) ? static_cast<CGTEventTask*>(event)->GetTask() : nullptr;
        });
    }
    // A node's task some steps before the walk comes to it.
    static void PrefetchNode(const CGTDependencyGraph& graph, const std::vector<std::uint32_t>& order, std::size_t at)
    {
        GTPrefetchAhead(at, order.size(), [&](std::size_t i) { return graph.GetNodeTask(order[i]); });
    }
    // Cycle search over the nodes left when the topological walk stalls.
    std::vector<std::int32_t> index, low;
    std::vector<std::uint32_t> sccStack, callNode, callEdge;
    std::vector<std::uint8_t> onStack;

    bool Visit(std::uint32_t node)
    {
        if (stamp[node] == epoch)
            return false;
        stamp[node] = epoch;
        degree[node] = 0;
        state[node] = 0;
        region.push_back(node);
        return true;
    }

    void Begin(std::size_t nodeCount)
    {
        if (stamp.size() < nodeCount) {
            stamp.resize(nodeCount, 0);
            degree.resize(nodeCount, 0);
            state.resize(nodeCount, 0);
        }
        if (++epoch == 0) {
            // After 2^32 batches the stamps start over.
            std::fill(stamp.begin(), stamp.end(), 0);
            epoch = 1;
        }
        region.clear();
        queue.clear();
    }

    // Marks kDone on every region node that lies on a cycle of the nodes not yet done
    // (Tarjan with an explicit call stack); answers how many.
    std::size_t MarkCycles(const CGTDependencyGraph& graph);

    // The last critical path's ranks, mended where edges added since run against them (an
    // indent's new phase edge): only the nodes ranked between such an edge's ends take new
    // ranks (Pearce and Kelly), so the walk stays with what the edit reaches. False where
    // they cannot serve: an end without a rank (a deleted task's), a cycle.
    std::vector<std::int32_t> mended;
    bool MendRanks(const CGTDependencyGraph& graph, const std::vector<std::int32_t>& ranks, std::uint64_t revision,
                   const std::function<bool(std::uint32_t)>& keepsTask);

private:
    CGTRankReorder reorder;
    // Beyond that many nodes to move (a task ranked after all the run's, whose successors it
    // now leads), ordering what the seeds reach costs no more.
    static constexpr std::size_t kMendMost = 4096;

public:
    // A mend holds a copy of the ranks only for its dispatch.
    void ReleaseMend()
    {
        std::vector<std::int32_t>().swap(mended);
        reorder.Release();
    }
};

bool CGTTaskManager::Propagation::MendRanks(const CGTDependencyGraph& graph, const std::vector<std::int32_t>& ranks,
                                            std::uint64_t revision, const std::function<bool(std::uint32_t)>& keepsTask)
{
    std::vector<CGTDependencyGraph::Change> changes;
    if (!graph.GetChangesSince(revision, changes))
        return false;
    // The run's ranks doubled: the odd ones between are free for tasks it did not rank.
    mended.resize(std::max<std::size_t>(ranks.size(), graph.GetNodeCount()));
    for (std::size_t node = 0; node < mended.size(); ++node)
        mended[node] = node < ranks.size() && ranks[node] >= 0 ? 2 * ranks[node] : -1;
    // Past every rank the run gave (at most one per node it knew).
    auto fresh = static_cast<std::int32_t>(2 * ranks.size());
    std::vector<std::int32_t> given; // odd ranks handed out (a mend keeps the set of ranks)
    const auto rankOfNew = [&](std::uint32_t node) {
        // Right after its last ranked predecessor, else right before its first successor:
        // the edges it has now were added since and are checked below, and a place near its
        // neighbours keeps their mends small.
        std::int32_t before = -1;
        std::int32_t after = std::numeric_limits<std::int32_t>::max();
        for (std::uint32_t e : graph.GetInEdges(node))
            before = std::max(before, mended[graph.GetEdge(e).sourceNode]);
        for (std::uint32_t e : graph.GetOutEdges(node))
            if (const std::int32_t rank = mended[graph.GetEdge(e).targetNode]; rank >= 0)
                after = std::min(after, rank);
        const std::int32_t odd = before >= 0 ? before + 1 : after != std::numeric_limits<std::int32_t>::max() ? after - 1 : -1;
        if (odd < 0 || odd % 2 == 0 || std::find(given.begin(), given.end(), odd) != given.end())
            return fresh++;
        given.push_back(odd);
        return odd;
    };
    for (const CGTDependencyGraph::Change& change : changes) {
        if (change.removed)
            continue; // nothing removed breaks an order
        if (change.node != CGTDependencyGraph::kNoNode) {
            if (mended[change.node] < 0 || !keepsTask(change.node))
                mended[change.node] = rankOfNew(change.node);
            continue;
        }
        const CGTGraphItem& edge = graph.GetEdge(change.slot);
        if (!edge.alive || edge.number != change.number)
            continue; // gone since, or its slot taken by a later edge the log names too
        const std::int32_t from = mended[edge.sourceNode];
        const std::int32_t to = mended[edge.targetNode];
        if (from < 0 || to < 0)
            return false;
        if (from > to && !reorder.Reorder(graph, mended, edge.sourceNode, edge.targetNode, kMendMost, true))
            return false;
    }
    return true;
}

std::size_t CGTTaskManager::Propagation::MarkCycles(const CGTDependencyGraph& graph)
{
    const std::size_t n = stamp.size();
    index.assign(n, -1);
    low.assign(n, 0);
    onStack.assign(n, 0);
    sccStack.clear();
    const auto open = [&](std::uint32_t v) { return stamp[v] == epoch && !(state[v] & kDone); };
    std::vector<std::uint32_t> found;
    std::int32_t counter = 0;
    for (std::uint32_t root : region) {
        if (!open(root) || index[root] >= 0)
            continue;
        index[root] = low[root] = counter++;
        sccStack.push_back(root);
        onStack[root] = 1;
        callNode.assign(1, root);
        callEdge.assign(1, 0);
        while (!callNode.empty()) {
            const std::uint32_t v = callNode.back();
            const std::span<const std::uint32_t> out = graph.GetOutEdges(v);
            if (callEdge.back() < out.size()) {
                const std::uint32_t w = graph.GetEdge(out[callEdge.back()++]).targetNode;
                if (!open(w))
                    continue;
                if (w == v) {
                    found.push_back(v);
                } else if (index[w] < 0) {
                    index[w] = low[w] = counter++;
                    sccStack.push_back(w);
                    onStack[w] = 1;
                    callNode.push_back(w);
                    callEdge.push_back(0);
                } else if (onStack[w]) {
                    low[v] = std::min(low[v], index[w]);
                }
                continue;
            }
            callNode.pop_back();
            callEdge.pop_back();
            if (low[v] == index[v]) {
                std::size_t bottom = sccStack.size() - 1;
                while (sccStack[bottom] != v)
                    --bottom;
                const bool cycle = sccStack.size() - bottom > 1;
                for (std::size_t i = bottom; i < sccStack.size(); ++i) {
                    onStack[sccStack[i]] = 0;
                    if (cycle)
                        found.push_back(sccStack[i]);
                }
                sccStack.resize(bottom);
            }
            if (!callNode.empty())
                low[callNode.back()] = std::min(low[callNode.back()], low[v]);
        }
    }
    std::vector<std::uint32_t> fresh;
    for (std::uint32_t v : found)
        if (!(state[v] & kDone)) {
            state[v] |= kDone;
            fresh.push_back(v);
        }
    // The nodes after a cycle: the edges out of it count as given.
    for (std::uint32_t v : fresh)
        for (std::uint32_t e : graph.GetOutEdges(v)) {
            const std::uint32_t w = graph.GetEdge(e).targetNode;
            if (open(w) && --degree[w] == 0)
                queue.push_back(w);
        }
    return fresh.size();
}

// A task marked twice keeps its assignments only when both marks say so: a link or a lost
// assignment must re-place it even when an assignment change in the same batch asked it to
// follow its assignments.
void CGTRecalcMarks::Mark(std::int32_t id, bool keepAssignments)
{
    if (id < 0)
        return;
    const auto at = static_cast<std::size_t>(id);
    if (at >= m_flags.size())
        m_flags.resize(std::max(at + 1, 2 * m_flags.size()), kUnmarked);
    std::uint8_t& flag = m_flags[at];
    if (flag == kUnmarked)
        m_ids.push_back(id);
    if (flag == kUnmarked || !keepAssignments)
        flag = keepAssignments && flag != kMarked ? kMarkedKeeping : kMarked;
}

void CGTRecalcMarks::Take(std::vector<std::pair<std::int32_t, bool>>& out)
{
    out.clear();
    out.reserve(m_ids.size());
    // Many marks read the flags in order; a few are sorted.
    if (m_ids.size() > m_flags.size() / 16) {
        for (std::size_t id = 0; id < m_flags.size(); ++id)
            if (m_flags[id] != kUnmarked) {
                out.emplace_back(static_cast<std::int32_t>(id), m_flags[id] == kMarkedKeeping);
                m_flags[id] = kUnmarked;
            }
    } else {
        std::sort(m_ids.begin(), m_ids.end());
        for (const std::int32_t id : m_ids) {
            std::uint8_t& flag = m_flags[static_cast<std::size_t>(id)];
            out.emplace_back(id, flag == kMarkedKeeping);
            flag = kUnmarked;
        }
    }
    m_ids.clear();
}

CGTTaskManager::CGTTaskManager(CQNKernelContext& context)
    : CQNKernelManager(context), m_propagation(std::make_unique<Propagation>())
{
}

CGTTaskManager::~CGTTaskManager() = default;

void CGTTaskManager::MarkTask(CGTTask* task, bool keepAssignments)
{
    if (!Live(task))
        return;
    m_recalc.Mark(task->GetID(), keepAssignments);
}

void CGTTaskManager::MarkLinkSuccessor(CGTTask* task)
{
    if (!Live(task))
        return;
    if (task->IsPhase()) {
        CGTTreeItem* item = task->GetItem();
        if (CGTTreeItemManager* tree = item ? item->GetManager() : nullptr)
            for (auto it = tree->GetItems(item, true); !it.IsEnd(); it.Next())
                if (auto* t = dynamic_cast<CGTTask*>(it.GetCurrent()->GetTask()); t && !t->IsPhase())
                    MarkTask(t, false);
    }
    MarkTask(task, false);
}

int CGTTaskManager::OnBeginDispatch()
{
    // The critical-path request is not cleared here: a delivery forced inside an open update
    // leaves it for the dispatch that closes the update.
    m_propagation->ResetSettled();
    return 0;
}

int CGTTaskManager::OnEndDispatch()
{
    m_propagation->EndDispatch();
    CQNKernel* kernel = GetKernel();
    if (IsDeleted() || !kernel || !kernel->IsDispatching())
        return 0;
    if (m_criticalPathNeeded) {
        m_criticalPathNeeded = false;
        CalcCriticalPath();
    }
    PostDatesNotice();
    return 0;
}

int CGTTaskManager::OnBeginEvents(const EventList& events)
{
    // The marks of deliveries forced earlier in the update are still waiting.
    m_propagation->batch = &events;
    m_propagation->delivered = 0;
    return 0;
}

int CGTTaskManager::OnEvent(CQNEventT<CQNEventEnum>* event)
{
    if (!event)
        return -1;
    m_propagation->PrefetchAhead();
    if (event->IsKindOf(CGTEventResource::kID)) {
        HandleResourceEvent(event);
        return 0;
    }
    if (event->IsKindOf(CGTEventAssignment::kID)) {
        HandleAssignmentEvent(event);
        return 0;
    }
    switch (static_cast<std::int32_t>(event->GetID())) {
    case CGTEventTaskAdd::kID:
    case CGTEventTaskDel::kID:
        NeedCriticalPathOfGraph(static_cast<CGTEventTask*>(event)->GetTask());
        return 0;
    case CGTEventTaskUpdateName::kID:
        return 0;
    case CGTEventTaskUpdateStartDate::kID:
    case CGTEventTaskUpdateFinishDate::kID:
    case CGTEventTaskUpdateDuration::kID:
    case CGTEventTaskUpdateDesignStartDate::kID:
    case CGTEventTaskUpdateDesignFinishDate::kID:
    case CGTEventTaskUpdateDesignDuration::kID:
    case CGTEventTaskUpdateComplete::kID:
    case CGTEventTaskUpdateCost::kID:
    case CGTEventTaskUpdateBaseCost::kID: {
        CGTTask* task = static_cast<CGTEventTask*>(event)->GetTask();
        if (!Live(task)) {
            NeedCriticalPathOfGraph(task); // a deleted task is only missing from the graph
            return 0;
        }
        NeedCriticalPath(task);
        const SHandedOn* settled = m_propagation->settled.Find(task);
        if (settled && settled->Same(SHandedOn::Of(*task)))
            return 0; // posted by this dispatch's own propagation, which carried it on already
        MarkTask(task, false);
        m_markSuccessors.push_back(task->GetID());
        return 0;
    }
    case CGTEventTreeItemChangeParent::kID: {
        auto* e = static_cast<CGTEventTreeItemChangeParent*>(event);
        if (CGTTask* old = TaskOf(e->GetOldParent()))
            MarkTask(old, !old->IsPhase());
        MarkTask(TaskOf(e->GetNewParent()), false);
        if (CGTTreeItem* item = e->GetTreeItem(); item && !item->IsDeleted())
            if (CGTTask* moved = TaskOf(item))
                MarkTask(moved, !moved->IsPhase());
        NeedCriticalPathOfGraph();
        return 0;
    }
    case CGTEventLinkAdd::kID: {
        CGTLink* link = static_cast<CGTEventLinkAdd*>(event)->GetLink();
        CGTTask* to = link ? link->GetToTask() : nullptr;
        if (Live(to) && to->IsPhase()) {
            if (CGTTask* from = link->GetFromTask())
                m_markLinkSuccessors.push_back(from->GetID());
        }
        else
            MarkTask(to, false);
        NeedCriticalPathOfGraph();
        return 0;
    }
    case CGTEventLinkDel::kID:
        MarkLinkSuccessor(static_cast<CGTEventLinkDel*>(event)->GetSuccessor());
        NeedCriticalPathOfGraph();
        return 0;
    case CGTEventLinkUpdateFrom::kID:
    case CGTEventLinkUpdateLag::kID:
    case CGTEventLinkUpdateType::kID: {
        CGTLink* link = static_cast<CGTEventLink*>(event)->GetLink();
        MarkLinkSuccessor(link ? link->GetToTask() : nullptr);
        NeedCriticalPathOfGraph();
        if (m_criticalPath && link)
            m_criticalPath->NoteLinkChanged(link->GetID());
        return 0;
    }
    case CGTEventLinkUpdateTo::kID: {
        auto* e = static_cast<CGTEventLinkUpdateTo*>(event);
        MarkLinkSuccessor(e->GetOldSuccessor());
        MarkLinkSuccessor(e->GetNewSuccessor());
        NeedCriticalPathOfGraph();
        return 0;
    }
    case CGTEventCalendarMSUpdate::kID: {
        const CGTCalendarMS* calendar = static_cast<CGTEventCalendarMSUpdate*>(event)->GetCalendar();
        if (calendar && calendar->IsKindOf(kGTClassWPCalendarMS))
            m_standardCalendarChanged = true;
        NeedCriticalPath(nullptr);
        return 0;
    }
    case kQNEventUpdateKernelProp: {
        const std::int32_t id = static_cast<CQNEventUpdateKernelProp*>(event)->GetPropertyID();
        if (id < kPropHoursPerDay || id > kPropDaysPerMonth)
            return 0;
        for (std::size_t i = 0, n = GetTaskCount(); i < n; ++i)
            MarkTask(GetTaskAt(i), true);
        NeedCriticalPath(nullptr);
        return 0;
    }
    default:
        return -1;
    }
}

int CGTTaskManager::OnEndEvents(const EventList&)
{
    m_propagation->batch = nullptr;
    CQNKernel* kernel = GetKernel();
    if (!kernel || !kernel->IsDispatching())
        return 0; // a forced delivery inside an open update: the marks wait for its end
    if (m_standardCalendarChanged) {
        // Tasks with a worker follow their worker's calendar: the assignment manager respreads
        // those, and their assignment events mark the task in a later pass.
        auto* objects = GetContext().GetObjectManager();
        auto* assignments = objects ? dynamic_cast<CGTAssignmentManager*>(
                                          objects->GetManagerObject(kGTClassAssignmentManager))
                                    : nullptr;
        for (std::size_t i = 0, n = GetTaskCount(); i < n; ++i) {
            CGTTask* task = GetTaskAt(i);
            bool worker = false;
            if (assignments && task)
                for (CGTAssignment* a : assignments->AssignmentsOfTask(task))
                    if (const CGTResource* r = a ? a->GetResourceObject() : nullptr; r && r->IsWorker()) {
                        worker = true;
                        break;
                    }
            if (!worker)
                MarkTask(task, false);
        }
        m_standardCalendarChanged = false;
    }
    Propagate();
    return 0;
}

void CGTTaskManager::Propagate()
{
    // Taken out first: a mark made while these are processed waits for the next batch.
    Propagation& p = *m_propagation;
    CGTRecalcMarks& marks = p.marks;
    std::vector<std::int32_t> successorsOf, linkSuccessorsOf;
    marks.Swap(m_recalc);
    successorsOf.swap(m_markSuccessors);
    linkSuccessorsOf.swap(m_markLinkSuccessors);
    if (marks.IsEmpty() && successorsOf.empty() && linkSuccessorsOf.empty())
        return;
    auto* objects = GetContext().GetObjectManager();
    std::vector<std::pair<std::int32_t, bool>> recalc;
    if (!objects) {
        marks.Take(recalc);
        return;
    }
    // One search for the standard calendar serves every task below.
    const CGTRecalcCalendarHold calendar(GetKernelContext());
    const auto taskOf = [objects](std::int32_t id) {
        CGTTask* task = GTExactCast<CGTTask>(objects->FindObject(id));
        return Live(task) ? task : nullptr;
    };
    CGTDependencyManager* dependencies = CGTDependencyManager::Find(GetKernel());
    if (!dependencies) {
        marks.Take(recalc);
        for (const auto& [id, keep] : recalc)
            if (CGTTask* task = taskOf(id))
                task->RecalcIfAlive(keep);
        return;
    }
    const CGTDependencyGraph& graph = dependencies->GetGraph();
    const auto markTargets = [&](const std::vector<std::int32_t>& ids, bool linksOnly) {
        for (std::int32_t id : ids) {
            CGTTask* task = taskOf(id);
            const std::uint32_t node = task ? graph.FindNode(task) : CGTDependencyGraph::kNoNode;
            if (node == CGTDependencyGraph::kNoNode)
                continue;
            for (std::uint32_t e : graph.GetOutEdges(node))
                if (const CGTGraphItem& edge = graph.GetEdge(e); !linksOnly || edge.link)
                    if (CGTTask* target = graph.GetTarget(edge); Live(target))
                        marks.Mark(target->GetID(), false);
        }
    };
    // Each event of a task lists it again (a move posts several): marking its successors once
    // marks the same.
    for (std::vector<std::int32_t>* ids : {&successorsOf, &linkSuccessorsOf}) {
        std::sort(ids->begin(), ids->end());
        ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
    }
    markTargets(successorsOf, false);
    markTargets(linkSuccessorsOf, true);
    marks.Take(recalc);

    p.Begin(graph.GetNodeCount());
    p.settled.ExpectAtMost(graph.GetNodeCount());
    // Each node once, after every node before it: recalculated when it was marked or something
    // before it moved; what it hands on decides whether the nodes after it follow.
    const auto recalculate = [&](std::uint32_t v) {
        if (!(p.state[v] & Propagation::kDirty))
            return false;
        CGTTask* task = graph.GetNodeTask(v);
        if (!Live(task))
            return false;
        const SHandedOn before = SHandedOn::Of(*task);
        // Live, and ours: straight to the recalculation, not through the task's manager lookup.
        RecalcTask(task, (p.state[v] & Propagation::kKeep) != 0);
        const SHandedOn after = SHandedOn::Of(*task);
        p.settled.Set(task, after);
        return !before.Same(after);
    };

    // While the graph is as the last critical path found it, its order serves: only the tasks
    // that are marked or follow one that moved are visited, nearest first. It takes the nodes
    // by index wherever the edges allow, as the tasks lie in memory, so a walk that reaches
    // most of the plan goes through it forwards.
    const std::vector<std::int32_t>* rank = m_criticalPath ? m_criticalPath->GetGraphNodeRanks(graph) : nullptr;
    if (std::uint64_t revision = 0; !rank && m_criticalPath)
        if (const std::vector<std::int32_t>* run = m_criticalPath->GetRunGraphNodeRanks(graph, revision);
            run && p.MendRanks(graph, *run, revision, [&](std::uint32_t node) { return m_criticalPath->KeepsRunTask(graph, node); }))
            rank = &p.mended;

    if (rank) {
        RankQueue next;
        const auto reach = [&](std::uint32_t node, std::uint8_t flags) {
            // Tasks on a cycle (or deleted) have no rank: they keep their dates.
            if ((*rank)[node] < 0)
                return;
            if (p.Visit(node)) {
                next.Push((*rank)[node], node);
                // Only what the graph holds the address of (reading an object to find its
                // record would wait for it): the task, the links into it.
                GTPrefetchObject(graph.GetNodeTask(node));
                for (std::uint32_t e : graph.GetInEdges(node))
                    GTPrefetchObject(graph.GetEdge(e).link);
            }
            p.state[node] |= flags;
        };
        for (const auto& [id, keep] : recalc) {
            CGTTask* task = taskOf(id);
            if (!task)
                continue;
            const std::uint32_t node = graph.FindNode(task);
            if (node == CGTDependencyGraph::kNoNode)
                task->RecalcIfAlive(keep);
            else
                reach(node, Propagation::kSeed | Propagation::kDirty | (keep ? Propagation::kKeep : 0));
        }
        while (!next.Empty()) {
            const std::uint32_t v = next.Pop();
            if (recalculate(v))
                for (std::uint32_t e : graph.GetOutEdges(v))
                    reach(graph.GetEdge(e).targetNode, Propagation::kDirty);
        }
        return;
    }

    // The marked tasks; one the graph does not know has nothing to carry on.
    for (const auto& [id, keep] : recalc) {
        CGTTask* task = taskOf(id);
        if (!task)
            continue;
        const std::uint32_t node = graph.FindNode(task);
        if (node == CGTDependencyGraph::kNoNode) {
            task->RecalcIfAlive(keep);
            continue;
        }
        p.Visit(node);
        p.state[node] = Propagation::kSeed | Propagation::kDirty | (keep ? Propagation::kKeep : 0);
    }
    // Everything they reach, and how many edges of that region enter each node.
    for (std::size_t i = 0; i < p.region.size(); ++i)
        for (std::uint32_t e : graph.GetOutEdges(p.region[i]))
            p.Visit(graph.GetEdge(e).targetNode);
    for (std::uint32_t v : p.region)
        for (std::uint32_t e : graph.GetOutEdges(v))
            ++p.degree[graph.GetEdge(e).targetNode];
    for (std::uint32_t v : p.region)
        if (p.degree[v] == 0)
            p.queue.push_back(v);

    // A large region (a batch of links over the whole plan) is taken lowest index first among
    // the nodes ready, as their memory lies, where first come first served takes it level by
    // level; a small one keeps the queue's order.
    const bool byIndex = p.region.size() >= kIndexOrderSeeds;
    const auto take = [&](std::size_t& head) {
        if (!byIndex) {
            Propagation::PrefetchNode(graph, p.queue, head);
            return p.queue[head++];
        }
        std::pop_heap(p.queue.begin(), p.queue.end(), std::greater<>());
        const std::uint32_t v = p.queue.back();
        p.queue.pop_back();
        return v;
    };
    if (byIndex)
        std::make_heap(p.queue.begin(), p.queue.end(), std::greater<>());
    std::size_t done = 0;
    for (std::size_t head = 0;;) {
        while (head < p.queue.size()) {
            const std::uint32_t v = take(head);
            p.state[v] |= Propagation::kDone;
            ++done;
            const bool moved = recalculate(v);
            for (std::uint32_t e : graph.GetOutEdges(v)) {
                const std::uint32_t w = graph.GetEdge(e).targetNode;
                if (moved)
                    p.state[w] |= Propagation::kDirty;
                if (--p.degree[w] == 0) {
                    p.queue.push_back(w);
                    if (byIndex)
                        std::push_heap(p.queue.begin(), p.queue.end(), std::greater<>());
                }
            }
        }
        if (done >= p.region.size())
            break;
        // The walk stalled on a cycle (only damaged data holds one): its tasks keep their
        // dates and the rest goes on as if its edges were not there.
        const std::size_t onCycle = p.MarkCycles(graph);
        if (!QN_ASSERT(onCycle > 0))
            break;
        if (byIndex)
            std::make_heap(p.queue.begin(), p.queue.end(), std::greater<>());
        done += onCycle;
    }
}

void CGTTaskManager::NeedCriticalPath(const CGTTask* task)
{
    m_criticalPathNeeded = true;
    if (!m_criticalPath)
        return; // the first run reads everything
    if (task)
        m_criticalPath->NoteTaskChanged(task->GetID());
    else
        m_criticalPath->NoteWholeChanged();
}

void CGTTaskManager::NeedCriticalPathOfGraph(const CGTTask* task)
{
    m_criticalPathNeeded = true;
    if (m_criticalPath)
        m_criticalPath->NoteGraphChanged(task ? task->GetID() : -1);
}

const std::vector<std::int32_t>* CGTTaskManager::GetGraphOrderOfAll(const CGTDependencyGraph& graph)
{
    return m_criticalPath ? m_criticalPath->GetGraphOrderOfAll(graph) : nullptr;
}

CGTCriticalPath* CGTTaskManager::MadeCriticalPath()
{
    CQNKernel* kernel = GetKernel();
    if (!kernel || IsDeleted())
        return nullptr;
    if (!m_criticalPath) {
        m_criticalPath = std::make_unique<CGTCriticalPath>(*kernel);
        m_criticalPath->TakeNotes();
    }
    return m_criticalPath.get();
}

void CGTTaskManager::AdoptCriticalPath()
{
    if (CGTCriticalPath* criticalPath = MadeCriticalPath())
        criticalPath->Adopt();
}

void CGTTaskManager::CalcCriticalPath()
{
    if (!MadeCriticalPath())
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    CGTCriticalPathResultsT<CGTTaskManager> results(*this);
    m_criticalPath->Run(results);
    ++m_criticalPathRuns;
}
