#pragma once
// The critical path of a workspace: early and late start and finish, start and finish slack
// and the critical flag of every task, all projects together, over the standard calendar.
//
// CGTCriticalPathEngine computes on a compact graph of its own (dense node indexes, edges as
// index arrays) and touches no kernel object, so it can be tested and measured alone.
// CGTCriticalPath (below) fills that graph from the dependency manager's graph and writes the
// results back through the task manager's result setters.
//
// One run is linear in nodes + edges (each working-time question a search in summed days,
// model/GTWorkTimeIndex.h, kept from run to run while the calendar stands): the graph is ordered topologically (Kahn, an explicit queue;
// kept while the edges stay as they were) and every edge is relaxed once forward, in
// topological order, and once backward, in reverse order. A successor moves only to a
// strictly later date and a predecessor only to a strictly earlier one; each incoming (forward)
// or outgoing (backward) edge of a node is applied in edge order once all its other ends are
// final. Nothing recurses.
//
// Rules of a run:
// - The project start is the smallest design start of the project summary tasks (0 without
//   any). Start tasks (the target of no edge) begin at the project start, and no task's early
//   start lies before it (finish-to-finish, start-to-finish and negative lags would pull one
//   there); the project finish
//   is the latest early finish of a reached end task (the source of no edge); end tasks
//   finish late at the project finish.
// - Structural edges (child -> parent phase) make a phase span its children: the earliest
//   early start and the latest early finish they hand up; backward the phase hands its late
//   finish down to every child that does not already finish earlier.
// - Link edges of types 0-3 (SS, SF, FS, FF) apply their lag over working time; any other
//   type is never followed. A node that no followed edge reaches keeps its previous early
//   (or late) dates.
// - An early or late start that lies at the end of a shift is carried to the next shift's
//   start (model/GTWorkingTime.h, WorkingTimeNextStart), where the node's first work is; a
//   node without working time (a milestone) keeps it, and a phase's early start is its
//   children's. The mirror: a late finish at the start of a shift is carried back to the
//   previous shift's end (WorkingTimePrevFinish), where its last work is, unless its early
//   finish lies after that end; a task on the critical path then has late finish = early
//   finish.
// - The backward pass takes a phase's span as the working time between its early start and
//   early finish; every other node its design duration.
// - A node is critical when a slack is zero. A phase's late dates are its tasks' (the
//   children of its item, phases among them): the earliest late start and the latest late
//   finish; its slacks and flag follow from its dates as any task's. The late finish the
//   backward pass hands down to its children is the pass's own and is not shown.
// - Nodes on a cycle (a graph read from a damaged file can hold one) keep every value they
//   had and their edges count as absent; everything else is computed.

#include "kernel/QNBroadcaster.h"
#include "model/GTCalendarMSGetData.h"
#include "model/GTDependencyGraph.h"
#include "model/GTLinkType.h"
#include "model/GTWorkTimeIndex.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class CGTCalendarMS;
class CGTDependencyGraph;
struct CGTGraphItem;
class CGTLink;
class CGTTask;
class CQNKernel;
class IQNCommand;

enum EGTCriticalPathKind : std::uint8_t {
    GTCriticalPathLeaf = 0,
    GTCriticalPathMilestone = 1,
    GTCriticalPathPhase = 2,
};

// Dates are day numbers, durations, lags and slacks days of working time (24 h each).
struct SGTCriticalPathTask {
    double designStart = 0.0;
    double designDuration = 0.0;
    // Where given (> designStart), a leaf's dates span the standard calendar's working time
    // between its design start and this finish, not designDuration: a task whose workers
    // keep other calendars has a duration counted on theirs.
    double designFinish = -1.0;
    // The values of the previous run: kept where no pass reaches.
    double earlyStart = 0.0;
    double earlyFinish = 0.0;
    double lateStart = 0.0;
    double lateFinish = 0.0;
    double startSlack = 0.0;
    double finishSlack = 0.0;
    // With the flags, not after the doubles above: a row is kept per node, and the padding
    // would take 8 bytes of each.
    EGTCriticalPathKind kind = GTCriticalPathLeaf;
    bool critical = false;
    // No task on this node (a free slot of the caller's graph): no edge may name it, and it
    // has no rank and no result. Where it changes, so does the input's edgesRevision.
    bool absent = false;
};

struct SGTCriticalPathEdge {
    std::int32_t from = 0;
    std::int32_t to = 0;
    bool structural = false; // child -> the task of its parent item; type and lag unused
    std::int32_t type = GTLinkFinishStart; // EGTLinkType (model/GTLinkType.h)
    double lag = 0.0;
    friend bool operator==(const SGTCriticalPathEdge&, const SGTCriticalPathEdge&) = default;
};

struct SGTCriticalPathInput {
    std::vector<SGTCriticalPathTask> tasks;
    // A node's edges are applied in this order. Leaf results do not depend on it, except
    // that two dates with no working time between them (17:00 and the next 08:00) are
    // equally right and the order picks one.
    std::vector<SGTCriticalPathEdge> edges;
    // The summary tasks of the projects.
    std::vector<std::int32_t> summaries;
    // 0: the engine compares the edges with its last run's. Otherwise a number the caller
    // changes whenever the edges (ends, types, lags) or the node count change: the engine
    // then keeps no copy of them.
    std::uint64_t edgesRevision = 0;

    std::int32_t AddTask(double designStart, double designDuration, EGTCriticalPathKind kind = GTCriticalPathLeaf);
    void AddStructural(std::int32_t child, std::int32_t parent);
    void AddLink(std::int32_t from, std::int32_t to, std::int32_t type, double lag);
};

struct SGTCriticalPathResult {
    double earlyStart = 0.0;
    double earlyFinish = 0.0;
    double lateStart = 0.0;
    double lateFinish = 0.0;
    double startSlack = 0.0;
    double finishSlack = 0.0;
    // The late dates the backward pass worked with: a phase's above are its tasks', these
    // what it hands down to them.
    double passLateStart = 0.0;
    double passLateFinish = 0.0;
    bool critical = false;
    bool criticalChanged = false; // against the input's flag: only these need announcing
    bool onCycle = false;         // kept as it was; nothing of it needs writing
    bool reachedForward = false;  // early dates computed (else kept)
    bool reachedBackward = false; // late dates computed (else kept)
};

struct SGTCriticalPathOutput {
    std::vector<SGTCriticalPathResult> tasks; // by node index
    std::vector<std::int32_t> startTasks;     // ascending node index
    std::vector<std::int32_t> endTasks;       // ascending node index
    double projectStart = 0.0;
    double projectFinish = 0.0;
    std::int32_t cycleNodeCount = 0;
};

// Reusable: keeps its work arrays between runs, so repeated runs over a graph of the same
// size allocate little.
class CGTCriticalPathEngine {
public:
    CGTCriticalPathEngine();
    ~CGTCriticalPathEngine();
    CGTCriticalPathEngine(const CGTCriticalPathEngine&) = delete;
    CGTCriticalPathEngine& operator=(const CGTCriticalPathEngine&) = delete;

    // Edges naming a node out of range are a caller's error: reported and left out.
    void Run(const IGTCalendarMSGetData& calendar, const SGTCriticalPathInput& input, SGTCriticalPathOutput& output);
    // After a Run (or Update) with the same nodes and edges: the input rows of the changed
    // nodes hold new values (or the caller's results for them were put back to an older,
    // consistent state); every other row and the calendar's working time are as then.
    // Recomputes the changed nodes and what they reach, each at most once per pass, in
    // topological order, and stops where a node comes out as it was; output holds the same
    // results a Run would compute, and touched names the nodes whose results were recomputed
    // (ascending). False, with output and touched unspecified, when the change needs a Run:
    // no Run before, another node count, the project start or the calendar's working time
    // moved, or a node became a phase or stopped being one. A moved project finish recomputes
    // every late date.
    bool Update(const IGTCalendarMSGetData& calendar, const SGTCriticalPathInput& input,
                const std::vector<std::int32_t>& changed, SGTCriticalPathOutput& output,
                std::vector<std::int32_t>& touched);
    // After a Run or Update over another graph: nodes or edges were added, removed or changed
    // (ends, types, lags). previous names for each node of the input its node in that run (-1
    // for a new one); changed and the rows are as for Update. The graph is ordered again
    // (linear in nodes + edges, no working-time arithmetic), every node keeps the values it
    // had, and only the nodes whose edge lists changed, the new and the changed nodes and
    // what they reach are recomputed; output is indexed by the new nodes. False, with output
    // and touched unspecified, when either graph holds a cycle or the change needs a Run for
    // a reason Update gives.
    bool UpdateGraph(const IGTCalendarMSGetData& calendar, const SGTCriticalPathInput& input,
                     const std::vector<std::int32_t>& previous, const std::vector<std::int32_t>& changed,
                     SGTCriticalPathOutput& output, std::vector<std::int32_t>& touched);
    // After a run over an acyclic graph, with the nodes numbered as then (new ones only at the
    // end, a node may become absent or present): the rows and edge lists of the nodes listed
    // (ascending) changed, and edges holds every edge of the new graph with an end among them,
    // in input order; every other node keeps its edges, and its row but for changed (as for
    // Update). The kept order is patched instead of made again: a node that went leaves its
    // rank free, a new one takes a free rank between its predecessors and its first successor
    // (the order keeps one free every kRankGap ranks), and an edge against the order reorders
    // the region between its ends. Only the listed and changed nodes and what they reach are
    // recomputed. The order is patched in place (a reorder moves only the ranks it swaps) and
    // the cost is the listed nodes' lists and what they reach; where no free rank lies near a
    // new node's place, the rest is renumbered in one pass over the arrays. False, with nothing
    // changed, where the order cannot take the change (a cycle, an edge between two new
    // nodes): UpdateGraph orders again; or, with the engine needing a Run, for a reason Update
    // gives.
    bool PatchGraph(const IGTCalendarMSGetData& calendar, const SGTCriticalPathInput& input,
                    const std::vector<std::int32_t>& nodes, const std::vector<SGTCriticalPathEdge>& edges,
                    const std::vector<std::int32_t>& changed, SGTCriticalPathOutput& output,
                    std::vector<std::int32_t>& touched);
    // The last run's nodes off cycles, in topological order, -1 at a free rank.
    const std::vector<std::int32_t>& GetOrder() const { return m_order; }
    // The nodes in that order (its ranks less the free ones).
    std::size_t GetOrderedCount() const { return m_order.size() - m_freeRanks; }
    // Changes whenever that order does (a patch that only changed lists along it keeps it).
    std::uint64_t GetOrderSerial() const { return m_orderSerial; }
    // After an Update or a PatchGraph, and no run since: the results of the nodes it touched
    // (dates, reached flags, slacks, critical flags), the changed nodes' durations and the
    // project finish put back as they were before it, so that an undo that puts the caller's
    // tasks back costs no pass over them. The order, the lists and the phase flags stay the new
    // graph's: the caller hands the next run the listed nodes again, and the changed nodes
    // whose rows the engine does not hold (HoldsRow). False, with nothing changed, where there
    // is nothing to put back.
    bool PutBackLastUpdate(SGTCriticalPathOutput& output);
    // Whether a node's duration and phase flag, as the engine holds them, are the row's.
    bool HoldsRow(std::int32_t node, const SGTCriticalPathTask& row);
    // Whether a Run over the input would read its edges: while they stand (by edgesRevision)
    // and the order was not patched, it keeps the order it built, and a caller may give its
    // edges back until then.
    bool NeedsEdges(const SGTCriticalPathInput& input) const;
    // Whether the input's edges, grouped by source, are those the order was built from under
    // the same edgesRevision (ends, types and lags; any link type past 3 as any other): a
    // caller that gave its edges back reads them again and keeps the revision where they are.
    // False where it cannot tell (a patched order, a cycle).
    bool HoldsEdges(const SGTCriticalPathInput& input) const;

private:
    // One end of an edge as the other end sees it. The lists hold a slot for each end of every
    // edge, so a slot is 8 bytes: how holds the kind's code in its low bits and the lag's place
    // in m_lags above them (most lags are 0, and a plan has few others).
    struct Slot {
        std::int32_t node;
        std::uint32_t how;
    };
    static constexpr std::int32_t kStructural = INT32_MIN;
    static constexpr std::int32_t kUnfollowed = -1; // a link type no link knows
    static constexpr std::uint32_t kKindBits = 3;
    // The slot of an edge's other end (node); its lag kept in m_lags.
    Slot EdgeSlot(std::int32_t node, const SGTCriticalPathEdge& edge);
    static std::uint32_t KindCode(const SGTCriticalPathEdge& edge);
    // Codes past the link types: a structural edge, a link of no known type.
    static constexpr std::uint32_t kStructuralCode = kGTLinkTypeCount;
    static constexpr std::uint32_t kUnfollowedCode = kGTLinkTypeCount + 1;
    static_assert(kUnfollowedCode < (1u << kKindBits));
    // The link type (EGTLinkType), kStructural or kUnfollowed.
    static std::int32_t KindOf(Slot slot)
    {
        const std::uint32_t code = slot.how & ((1u << kKindBits) - 1);
        return code < kStructuralCode ? static_cast<std::int32_t>(code)
               : code == kStructuralCode ? kStructural
                                         : kUnfollowed;
    }
    double LagOf(Slot slot) const { return m_lags[slot.how >> kKindBits]; }
    // m_onCycle's values: a node left out of the order lies on a cycle or holds no task.
    static constexpr std::uint8_t kOnCycle = 1;
    static constexpr std::uint8_t kAbsent = 2;
    // A newly built order leaves every kRankGap-th rank free (rank 0 too), for the tasks made
    // later; a new node scans at most kFreeRankScan ranks below its first successor for one.
    static constexpr std::int32_t kRankGap = 32;
    static constexpr std::int32_t kFreeRankScan = 4096;

    // m_onCycle cleared but for the absent nodes; their count.
    std::int32_t MarkAbsent(const SGTCriticalPathInput& input);
    // The lists by node again from those by rank: only a build and UpdateGraph's comparison
    // use them, and they are given back after (DropNodeSlots), as is the build's scratch.
    void NodeSlotsFromRanks();
    void DropNodeSlots();
    // The m_old arrays given back: each is as large as the graph, and a graph edit that needs
    // them fills them again.
    void DropOldArrays();

    void BuildSlots(const SGTCriticalPathInput& input);
    // PatchGraph's two ways of writing its change: over the listed nodes' lists, the ranks a
    // reorder moved and the free ranks the new nodes take, or renumbering every rank (each new
    // node just before its first successor).
    // A new node of PatchGraph: the places of its last predecessor (-1: none) and of its first
    // successor (past the last: none), and the rank it takes in place (-1: none yet).
    struct NewNode {
        std::int32_t before; // its first successor's place
        std::int32_t node;
        std::int32_t after;  // its last predecessor's place
        std::int32_t rank;
        friend bool operator<(const NewNode& a, const NewNode& b) { return std::pair(a.before, a.node) < std::pair(b.before, b.node); }
    };
    void PatchInPlace(const SGTCriticalPathInput& input, const std::vector<std::int32_t>& nodes,
                      const std::vector<NewNode>& added, SGTCriticalPathOutput& output);
    // Each new node's rank in place: a free one between its neighbours' places, the nearest
    // below its first successor's, or past the last rank without a successor; false where one
    // finds none within kFreeRankScan ranks.
    bool PlaceAdded(const SGTCriticalPathInput& input, std::vector<NewNode>& added);
    // A rank whose node went: its lists left unused, out of the end ranks.
    void FreeRank(std::size_t rank);
    // Makes the order just built by Kahn (dense) keep a free rank every kRankGap ranks.
    void SpreadOrder();
    void PatchByCopy(const SGTCriticalPathInput& input, const std::vector<std::int32_t>& nodes,
                     const std::vector<NewNode>& added, SGTCriticalPathOutput& output);
    // The rank lists written again without unused slots.
    void PackRankLists();
    // After m_order changed.
    void NewOrder();
    // The ranks a reorder of PatchGraph moved (m_patchMoved) taken to their places, where no
    // node came or went; the slots naming them renamed.
    void MoveRanks();
    // A node's place in PatchGraph's list, -1 for none.
    std::int32_t PatchListedAt(std::int32_t v) const { return m_patchAt[static_cast<std::size_t>(v)]; }
    // After the order is built: the ranks, and what the graph was made from.
    void KeepGraph(const SGTCriticalPathInput& input, std::int32_t nodeCount);
    // The per-rank arrays the passes read and write, one slot a rank.
    void SizeRankArrays(std::size_t ranks);
    // The nodes off cycles without incoming (start) and outgoing (end) edges, ascending.
    void ListStartAndEnd(std::int32_t nodeCount, SGTCriticalPathOutput& output) const;
    void Order(std::int32_t nodeCount);
    void MarkCycles(std::int32_t nodeCount);
    void BuildRanks(std::int32_t nodeCount);
    void Forward(CGTWorkTimeIndex& calendar, double projectStart, double& projectFinish);
    void Backward(CGTWorkTimeIndex& calendar, double projectFinish);
    // One node of each pass, from its neighbours' final dates (the passes' only arithmetic).
    void ForwardNode(CGTWorkTimeIndex& calendar, std::size_t rank, double projectStart);
    void BackwardNode(CGTWorkTimeIndex& calendar, std::size_t rank, double projectFinish);
    double Span(CGTWorkTimeIndex& calendar, std::size_t rank);
    double Duration(CGTWorkTimeIndex& calendar, const SGTCriticalPathTask& in);
    static double ProjectStart(const SGTCriticalPathInput& input);
    double ProjectFinish() const;
    void WriteResult(CGTWorkTimeIndex& calendar, std::int32_t node, const SGTCriticalPathTask& in,
                     SGTCriticalPathResult& out);
    void RollUpPhase(CGTWorkTimeIndex& calendar, std::size_t rank, const SGTCriticalPathInput& input,
                     SGTCriticalPathOutput& output);
    // The work of an Update: its marks started, the changed nodes queued (false when one
    // became a phase or stopped being one), then both passes over what the queues reach.
    void BeginUpdate();
    void QueueForward(std::int32_t rank);
    void QueueBackward(std::int32_t rank);
    // The next rank a pass takes from its queue (-1: none left); at is where a walk over the
    // marks stands.
    std::int32_t NextQueued(bool forward, std::int32_t& at);
    void Touch(std::int32_t rank);
    bool QueueChanged(const SGTCriticalPathInput& input, const std::vector<std::int32_t>& changed, bool& endMoved);
    // keepBefore: the touched nodes' results before it are kept for PutBackLastUpdate.
    void Propagate(const SGTCriticalPathInput& input, SGTCriticalPathOutput& output,
                   std::vector<std::int32_t>& touched, bool endMoved, bool keepBefore = false);

    // Edges by source and by target, each node's list in edge order (compressed rows), only
    // edges in range whose ends lie on no cycle; held only while a build or UpdateGraph needs
    // them (the passes read the lists by rank).
    std::vector<std::int32_t> m_outBegin, m_inBegin;
    std::vector<Slot> m_out, m_in;
    std::vector<std::int32_t> m_order; // topological order of the nodes off cycles, -1: free
    std::size_t m_freeRanks = 0;
    std::vector<std::int32_t> m_degree;
    std::vector<std::uint8_t> m_onCycle;
    bool m_nodeSlotsStale = false; // the lists by rank were patched: a Run orders again
    // The passes run over the nodes renumbered by rank (place in m_order): slots that name
    // ranks, dates in small arrays, so that each pass reads memory in order.
    struct Dates {
        double start;
        double finish;
    };
    // Whether a rank's dates were computed in this run (else they are the previous run's), both
    // passes' flags in a byte of their own: beside the dates they would pad them by 8 bytes.
    static constexpr std::uint8_t kEarlyReached = 1;
    static constexpr std::uint8_t kLateReached = 2;
    bool Reached(std::size_t rank, std::uint8_t pass) const { return (m_reached[rank] & pass) != 0; }
    void SetReached(std::size_t rank, std::uint8_t pass, bool reached)
    {
        m_reached[rank] = static_cast<std::uint8_t>(reached ? m_reached[rank] | pass : m_reached[rank] & ~pass);
    }
    std::vector<std::int32_t> m_rankOf; // node -> rank, -1 on a cycle
    // A rank's slots are [begin, end) of its array; a list a patch made longer moves to the
    // array's end, and the slots it left stay unused until the arrays are packed.
    struct SlotRange {
        std::int32_t begin;
        std::int32_t end;
    };
    std::vector<SlotRange> m_rankInSpan, m_rankOutSpan;
    std::vector<Slot> m_rankIn, m_rankOut;
    std::size_t m_rankUnused = 0; // in both arrays
    std::vector<Dates> m_early, m_late;
    std::vector<std::uint8_t> m_reached;
    std::vector<double> m_duration;
    std::vector<std::uint8_t> m_phase;
    std::vector<double> m_span; // < 0: not yet computed
    std::vector<std::int32_t> m_endRanks; // ranks without outgoing edges
    // The slots' lags, each value once by its bits ([0] is 0.0); given back when a Run builds
    // the lists again, since until then an old slot may be compared with a new one.
    std::vector<double> m_lags{0.0};
    std::unordered_map<std::uint64_t, std::uint32_t> m_lagPlace;
    // Update's work lists (heaps of ranks) and per-rank marks of the current Update.
    std::vector<std::int32_t> m_forwardQueue, m_backwardQueue, m_touchedRanks;
    std::vector<std::uint32_t> m_queuedForward, m_queuedBackward, m_touchedMark;
    // How a queue is held: a list until its pass begins, then a heap, or (past one rank in
    // kWalkShare queued) only the marks, walked in the pass's order.
    enum class QueueWalk : std::uint8_t { kList, kHeap, kMarks };
    QueueWalk m_forwardWalk = QueueWalk::kList, m_backwardWalk = QueueWalk::kList;
    static constexpr std::size_t kWalkShare = 32;
    std::uint32_t m_updateStamp = 0;
    std::uint64_t m_orderSerial = 0;
    bool m_ready = false; // the arrays hold a Run's results for m_graphNodeCount nodes
    bool m_acyclic = false; // and no node of that graph lies on a cycle
    // What PutBackLastUpdate puts back: the touched nodes' results before the last Update or
    // PatchGraph (by node), and the project finish then; kept only until the next run.
    std::vector<std::pair<std::int32_t, SGTCriticalPathResult>> m_before;
    std::vector<std::pair<std::int32_t, double>> m_beforeDurations; // of the changed nodes
    double m_beforeFinish = 0.0;
    bool m_beforeKept = false;
    bool m_finishPutBack = false; // the next Update finds the project finish again
    // UpdateGraph's copy of the last run's graph and values (by that run's nodes and ranks),
    // also a patch's copy source and PackRankLists' scratch: held only during that call.
    std::vector<std::int32_t> m_oldInBegin, m_oldOutBegin, m_oldRankOf;
    std::vector<SlotRange> m_oldInSpan, m_oldOutSpan;
    std::vector<Slot> m_oldIn, m_oldOut;
    std::vector<Dates> m_oldEarly, m_oldLate;
    std::vector<std::uint8_t> m_oldReached;
    std::vector<double> m_oldDuration;
    std::vector<std::uint8_t> m_oldPhase;
    std::vector<SGTCriticalPathResult> m_oldResults;
    // PatchGraph's work: the listed nodes' new lists (by place in the list), the new order
    // and each new rank's old one (-1: new).
    std::vector<std::int32_t> m_patchAt, m_patchInBegin, m_patchOutBegin, m_patchOrder, m_patchFrom, m_patchRank;
    std::vector<Slot> m_patchIn, m_patchOut;
    std::vector<std::int32_t> m_patchPos, m_patchAtPos; // old rank -> place, and back
    std::vector<std::int32_t> m_patchMoved; // entries of both a reorder moved off the identity
    std::vector<std::uint32_t> m_patchSeen;
    std::uint32_t m_patchStamp = 0;
    // The edges the slots, the order and the cycle marks were made from (or the caller's
    // number for them).
    std::vector<SGTCriticalPathEdge> m_graphEdges;
    std::uint64_t m_edgesRevision = 0;
    std::int32_t m_graphNodeCount = -1;
    // Iterative strongly-connected-components walk.
    std::vector<std::int32_t> m_index, m_low, m_stack, m_callNode, m_callEdge;
    std::vector<std::uint8_t> m_onStack;
    CGTWorkTimeIndex m_workTime;
};

// Where the results go: the task manager's result setters, which store them inside the
// caller's update. CGTCriticalPath calls a date or slack setter only for a value that moved by
// more than 1e-6, and the critical setter only for a flag that changed, so an unchanged
// workspace posts nothing and the views refresh only the rows that changed.
class IGTCriticalPathResults {
public:
    // Which results of a task moved, for SetTaskResults.
    enum EMoved : unsigned {
        kEarlyStart = 1u << 0,
        kEarlyFinish = 1u << 1,
        kLateStart = 1u << 2,
        kLateFinish = 1u << 3,
        kStartSlack = 1u << 4,
        kFinishSlack = 1u << 5,
        kCritical = 1u << 6,
    };
    // A result's dates and slacks with their flags, in the setters' order.
    static std::array<std::pair<unsigned, double>, 6> Dates(const SGTCriticalPathResult& r)
    {
        return {{{kEarlyStart, r.earlyStart},
                 {kEarlyFinish, r.earlyFinish},
                 {kLateStart, r.lateStart},
                 {kLateFinish, r.lateFinish},
                 {kStartSlack, r.startSlack},
                 {kFinishSlack, r.finishSlack}}};
    }
    virtual ~IGTCriticalPathResults() = default;
    // The moved results of one task, as the setters below one by one in this order.
    virtual void SetTaskResults(CGTTask* task, const SGTCriticalPathResult& result, unsigned moved)
    {
        using Setter = void (IGTCriticalPathResults::*)(CGTTask*, double);
        static constexpr Setter kSetters[] = {
            &IGTCriticalPathResults::SetTaskEarlyStart, &IGTCriticalPathResults::SetTaskEarlyFinish,
            &IGTCriticalPathResults::SetTaskLateStart,  &IGTCriticalPathResults::SetTaskLateFinish,
            &IGTCriticalPathResults::SetTaskStartSlack, &IGTCriticalPathResults::SetTaskFinishSlack,
        };
        const auto dates = Dates(result);
        for (std::size_t i = 0; i < dates.size(); ++i)
            if (moved & dates[i].first)
                (this->*kSetters[i])(task, dates[i].second);
        if (moved & kCritical)
            SetTaskCritical(task, result.critical);
    }
    virtual void SetTaskEarlyStart(CGTTask* task, double date) = 0;
    virtual void SetTaskEarlyFinish(CGTTask* task, double date) = 0;
    virtual void SetTaskLateStart(CGTTask* task, double date) = 0;
    virtual void SetTaskLateFinish(CGTTask* task, double date) = 0;
    virtual void SetTaskStartSlack(CGTTask* task, double days) = 0;
    virtual void SetTaskFinishSlack(CGTTask* task, double days) = 0;
    virtual void SetTaskCritical(CGTTask* task, bool critical) = 0;
};

// The results through any object that has those setters (the task manager).
template <class TSetters>
class CGTCriticalPathResultsT final : public IGTCriticalPathResults {
public:
    explicit CGTCriticalPathResultsT(TSetters& setters) : m_setters(setters) {}
    // A task's results in one call where the setters take them so (the task manager: one
    // write of its record and one note a task rather than one a value).
    void SetTaskResults(CGTTask* task, const SGTCriticalPathResult& result, unsigned moved) override
    {
        if constexpr (requires { m_setters.SetTaskPathResults(task, result, moved); })
            m_setters.SetTaskPathResults(task, result, moved);
        else
            IGTCriticalPathResults::SetTaskResults(task, result, moved);
    }
    void SetTaskEarlyStart(CGTTask* task, double date) override { m_setters.SetTaskEarlyStart(task, date); }
    void SetTaskEarlyFinish(CGTTask* task, double date) override { m_setters.SetTaskEarlyFinish(task, date); }
    void SetTaskLateStart(CGTTask* task, double date) override { m_setters.SetTaskLateStart(task, date); }
    void SetTaskLateFinish(CGTTask* task, double date) override { m_setters.SetTaskLateFinish(task, date); }
    void SetTaskStartSlack(CGTTask* task, double days) override { m_setters.SetTaskStartSlack(task, days); }
    void SetTaskFinishSlack(CGTTask* task, double days) override { m_setters.SetTaskFinishSlack(task, days); }
    void SetTaskCritical(CGTTask* task, bool critical) override { m_setters.SetTaskCritical(task, critical); }

private:
    TSetters& m_setters;
};

// The critical path of one kernel's workspace. Run reads the dependency manager's graph
// (node index = the graph's node; a free node, or one whose task is deleted, is an absent
// row), the projects' summary tasks and the standard calendar, computes, and writes what
// changed through the results. The caller holds the update the results belong to (the one
// whose dispatch asked for the run), so they join the edit's undo step. Keep one object per
// kernel: its arrays are reused run after run.
//
// Taking notes, it listens to the kernel's undo manager: the tasks and links an undo or redo
// puts back count as noted, and a cancelled update's rollback (which tells nobody) makes the
// next run read everything. After a graph change it reads what the graph's log of changes
// since its last run names (the nodes made or removed, the ends of edges made or removed),
// with the noted tasks and links, as long as the log is short; the engine then patches its
// order. An undo back to where the last run began puts that run's results back in the engine
// (its order stays), and a task the undo puts back as the kept path has it is not noted: the
// next run then costs what it changes, not what the undo restored.
class CGTCriticalPath : public CQNListener {
public:
    explicit CGTCriticalPath(CQNKernel& kernel) : m_kernel(kernel) {}
    bool OnNotify(CQNBroadcaster* sender, CQNNotification* notification) override;

    // False, with nothing computed or written, without a dependency manager or a standard
    // calendar. After a run, while only the tasks noted below changed, a run recomputes those
    // and what they reach; anything else (or a note of the whole) makes it read everything.
    bool Run(IGTCriticalPathResults& results);
    // After a whole workspace was read (an open): a run over everything whose results are
    // only compared with the tasks' stored ones. Where none would be written, the stored
    // results stand as the last run's, so that the first edit recomputes only what it reaches
    // and the ranks serve at once; else (a file written elsewhere) nothing is kept and the
    // next run reads everything, as without it. Writes nothing. Needs TakeNotes.
    bool Adopt();

    // From now on the owner notes every change (as the task manager does from the model's
    // events), so that a run may recompute only what the notes reach; without it each run
    // reads everything.
    void TakeNotes();
    // What changed since the last run: a task's dates, duration or kind, or all its values put
    // back by an undo or redo; the graph (tasks made or deleted, links, the tree), which a run
    // compares with the last one's to recompute what the change reaches; or anything else (a
    // calendar), which makes the run read everything.
    void NoteTaskChanged(std::int32_t taskId);
    // With the id of a task made or deleted: a run then looks at its node even where the graph
    // did not change (a deleted task's node still there).
    void NoteGraphChanged(std::int32_t taskId = -1);
    // A link's type or lag, which the graph does not hold.
    void NoteLinkChanged(std::int32_t linkId);
    void NoteWholeChanged() { m_wholeChanged = true; }

    // The last run: its tasks by node index (null for none) and what it computed (start and
    // end sets, project start and finish, tasks on cycles).
    const std::vector<CGTTask*>& GetTasks() const { return m_tasks; }
    const SGTCriticalPathOutput& GetOutput() const { return m_output; }
    // The last run's topological rank of every node of the dependency graph (-1 for a node on
    // a cycle or of a deleted task), so that a pass over a few tasks can take them in order
    // without ordering the graph itself. After the graph changed since that run (an edit
    // before its run, an undo) the ranks still serve while they order every live node of the
    // graph as it is now: the same tasks on the same nodes, every edge to a higher rank (as
    // when edges were only removed, or added along the order); checked once per graph
    // revision, in one pass over the nodes and edges. Else null.
    const std::vector<std::int32_t>* GetGraphNodeRanks(const CGTDependencyGraph& graph);
    // The same ranks only while they order every node of the graph (none lies on a cycle or
    // is a deleted task's), so that every edge of the graph leads to a higher rank; else null.
    const std::vector<std::int32_t>* GetGraphOrderOfAll(const CGTDependencyGraph& graph);
    // The last run's ranks unchecked against the graph as it is now, with the graph revision
    // that run read (its log since names what could break the order), while the run ordered
    // every task it read over every edge of its graph; else null.
    const std::vector<std::int32_t>* GetRunGraphNodeRanks(const CGTDependencyGraph& graph, std::uint64_t& revision);
    // Whether a node named in that log holds the task the run read there (or none).
    bool KeepsRunTask(const CGTDependencyGraph& graph, std::uint32_t node) const { return NodeKeepsRunTask(graph, node); }

private:
    // linksKept: no link changed since the last run read them all (their type and lag are
    // not read again while the graph stands).
    bool Collect(bool linksKept = false);
    // The run over the noted tasks; false when it needs the whole (nothing written then).
    bool RunChanged(const CGTCalendarMS& calendar, IGTCriticalPathResults& results);
    // The run after the graph changed: everything read again, only what the change and the
    // noted tasks reach computed (or all of it where the engine asks for that).
    bool RunGraphChanged(const CGTCalendarMS& calendar, IGTCriticalPathResults& results);
    // The same where the graph's log since the last run is short: only the nodes it names (and
    // the noted tasks and links) are read, and the engine patches its order. False, with
    // nothing read or written, where it cannot.
    bool RunGraphPatched(const CGTCalendarMS& calendar, IGTCriticalPathResults& results);
    // The nodes the log and the notes name (m_listed) and their edges (m_patchEdges).
    bool PatchListed(const CGTDependencyGraph& graph);
    // The listed nodes' tasks and rows read again, what they were kept for UnpatchRows.
    void PatchRows(const CGTDependencyGraph& graph);
    void UnpatchRows();
    void ReadSummaries(const CGTDependencyGraph& graph);
    void ForgetNotes();
    // At an undo: the last run's results put back where the undo history is as that run found
    // it, and what that run was given noted again.
    void PutBackLastRun();
    // After a run over a few tasks: the ids of the tasks it was given, those of the patched
    // graph's nodes (listed) apart.
    void KeepLastRunIds(bool listed);
    // The task's row as it is now, and whether the last run's results stand for it.
    bool ResultsStandFor(const CGTTask& task, std::size_t index, SGTCriticalPathTask& now) const;
    // Whether a task an undo or redo put back holds what the last run read of it and what it
    // computed for it (within the setters' tolerance), with both passes reaching it: it then
    // needs no note. Without read, only a task the put-back of the last run found in step.
    bool RestoredInStep(const CGTTask& task, bool read = true) const;
    void RunWhole(const CGTCalendarMS& calendar, IGTCriticalPathResults& results);
    void Write(std::size_t index, const SGTCriticalPathTask& was, IGTCriticalPathResults& results);
    // The results of the nodes an update recomputed (m_touched), where they moved.
    void WriteTouched(IGTCriticalPathResults& results);
    // Compares the last run's results with those of a run over everything (checked builds).
    bool MatchesWholeRun();

    CQNKernel& m_kernel;
    CGTCriticalPathEngine m_engine;
    SGTCriticalPathInput m_input;
    SGTCriticalPathOutput m_output;
    std::vector<CGTTask*> m_tasks;
    std::vector<std::int32_t> m_taskIds; // by node index, -1 for none: a task gone may be freed
    std::vector<std::int32_t> m_nodeIndex; // graph node -> node index (the same), -1 for no task
    std::size_t m_presentCount = 0;        // rows with a task
    std::vector<std::int32_t> m_indexById; // task id -> node index, -1 for none
    // The graph the input's edges were made from (null before any).
    const CGTDependencyGraph* m_graph = nullptr;
    std::uint64_t m_graphRevision = 0;
    bool m_readEveryEdge = false; // every edge of that graph joined two of the run's tasks
    // The input's edges are given back after a run over everything (the engine keeps its own
    // lists) and read again from the graph where a run needs them.
    bool m_edgesGivenBack = false;
    void ReadEdges(const CGTDependencyGraph& graph);
    bool m_edgesStale = false;    // a patch moved the graph on without the input's edges
    std::uint64_t m_edgesRevision = 0; // the input's edgesRevision, counted here
    bool m_ran = false;        // a run has read the graph at m_graphRevision
    // Noted since the last run; a run over the whole needs no list.
    bool m_takesNotes = false;
    bool m_wholeChanged = true;
    bool m_graphChanged = false;
    std::vector<std::int32_t> m_changedIds;
    std::vector<std::int32_t> m_graphTaskIds, m_changedLinkIds;
    // A patched run's work: the graph's changes, the nodes and edges it reads, and what the
    // rows were before it (a patch the engine refuses is taken back).
    std::vector<CGTDependencyGraph::Change> m_graphChanges;
    std::vector<std::int32_t> m_listed;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> m_patchSlots;
    std::vector<SGTCriticalPathEdge> m_patchEdges;
    struct SavedRow {
        CGTTask* task;
        std::int32_t node;
        std::int32_t taskId;
        SGTCriticalPathTask row;
    };
    static constexpr std::size_t kKeptSavedRows = 1024; // the room kept past a patched run
    std::vector<SavedRow> m_savedRows;
    std::vector<std::pair<std::size_t, std::int32_t>> m_savedIds;
    std::size_t m_savedCount = 0;
    std::size_t m_savedPresent = 0;
    // The last run's tasks, rows and index by id, and each node's index in it (-1: new).
    std::vector<CGTTask*> m_previousTasks;
    std::vector<SGTCriticalPathTask> m_previousRows;
    std::vector<std::int32_t> m_previousIndexById, m_previous;
    std::vector<std::int32_t> m_changedNodes, m_touched;
    // The task ids the last run over a few tasks was given (listed and changed), and the undo
    // history as it found it (the step it wrote into is filed after it).
    std::vector<std::int32_t> m_lastRunIds, m_lastRunChangedIds;
    std::int32_t m_runUndoCount = -1;
    const IQNCommand* m_runUndoTop = nullptr;
    std::vector<std::uint8_t> m_changedMark; // by node index
    // The tasks the put-back of the last run found in step, marked for the rest of the undo's
    // notification (by node index).
    std::vector<std::uint32_t> m_standMark;
    std::uint32_t m_standStamp = 0;
    std::uint64_t m_rollbacks = 0;          // the undo manager's count at the last run
    bool m_ranksReady = false; // m_graphNodeRank holds that run's ranks
    std::uint64_t m_ranksOrderSerial = 0; // the engine's order they were made from
    std::vector<std::int32_t> m_graphNodeRank;
    // Whether those ranks order the graph at another revision, as last checked.
    std::uint64_t m_ranksCheckedRevision = 0;
    bool m_ranksChecked = false;
    bool m_ranksOrderChecked = false;
    // The ranks of the run, by the graph's nodes as the run found them.
    void MakeGraphNodeRanks();
    bool RanksOrder(const CGTDependencyGraph& graph);
    // The same through what the graph added since the run; false when it cannot tell.
    bool RanksOrderAdded(const CGTDependencyGraph& graph, bool& order);
    // The ranks between the ends of an edge source -> target that runs against them made to
    // follow it, at the cost of that region's nodes the ends reach; false on a cycle (the
    // ranks then order nothing).
    CGTRankReorder m_reorder;
    bool RanksOrderAll(const CGTDependencyGraph& graph) const;
    // The node holds no live task, or the task the run knew there.
    bool NodeKeepsRunTask(const CGTDependencyGraph& graph, std::uint32_t node) const;
    // The node index of a task id, -1 for none.
    std::int32_t IndexOfId(std::int32_t id) const
    {
        return id >= 0 && static_cast<std::size_t>(id) < m_indexById.size() ? m_indexById[static_cast<std::size_t>(id)] : -1;
    }
    // The edge's source has a rank and its target a higher one.
    bool RankedBefore(const CGTGraphItem& edge) const;
};
