#pragma once
// The dependency graph of a workspace: which task must follow which. Two kinds of edges join
// tasks:
//   - link edges: a link P -> S gives the edge P -> S carrying the link; when S is a phase the
//     edges go to every leaf task below S instead (unless P itself lies below S);
//   - structural edges: every task -> the task of its parent item (and of the parents of its
//     item's linked copies), carrying no link.
// So a walk along outgoing edges from a task reaches everything that follows it and its phases.
//
// Layout, for linear passes (topological order, critical path, cycle search): nodes sit in a
// vector under dense indexes 0 .. GetNodeCount() - 1; a removed node leaves an empty slot
// (GetNodeTask answers null) that a later node reuses. Each node lists its outgoing and
// incoming edges as edge slots in edge-number order (the order the edges were made). Edge
// numbers count from 0 and are never reused while the graph lives; slots are. The edges of
// one link are chained through their slots, so that the edges a link carries are found
// without a pass over every edge (an undo of one link asks where its edges were).
//
//     for (std::uint32_t n = 0; n < graph.GetNodeCount(); ++n)
//         for (std::uint32_t e : graph.GetOutEdges(n)) {
//             const CGTGraphItem& edge = graph.GetEdge(e); // edge.targetNode, edge.link (null: structural)
//         }
//
// Memory: a node keeps its first few edges of each side in place (most tasks have a parent
// and a link or two each way), and an edge holds its end nodes, not their tasks
// (GetNodeTask answers them): both are held per task and per link of a large plan.
//
// The graph is owned by the dependency manager (model/GTDependencyManager.h) and is not part
// of any snapshot: the manager rebuilds it after loading, undo, redo and a cancelled update.

#include "kernel/QNCowListPositions.h"

#include <cstdint>
#include <span>
#include <tuple>
#include <vector>

class CGTTask;
class CGTLink;

struct CGTGraphItem {
    CGTLink* link = nullptr; // null for a structural edge
    std::uint32_t sourceNode = 0;
    std::uint32_t targetNode = 0;
    std::uint32_t number = 0;
    // The neighbouring edges of the same link (UINT32_MAX: none).
    std::uint32_t prevOfLink = UINT32_MAX;
    std::uint32_t nextOfLink = UINT32_MAX;
    bool alive = false;
};

// The edge slots of one side of a node, in order: up to kInPlace of them in the list itself,
// all of them on the heap past that.
class CGTEdgeList {
public:
    static constexpr std::uint32_t kInPlace = 4;

    CGTEdgeList() = default;
    CGTEdgeList(const CGTEdgeList&) = delete;
    CGTEdgeList& operator=(const CGTEdgeList&) = delete;
    CGTEdgeList(CGTEdgeList&& other) noexcept { Take(other); }
    CGTEdgeList& operator=(CGTEdgeList&& other) noexcept
    {
        if (this != &other) {
            Free();
            Take(other);
        }
        return *this;
    }
    ~CGTEdgeList() { Free(); }

    std::span<const std::uint32_t> View() const { return {Data(), m_size}; }
    std::uint32_t Size() const { return m_size; }
    bool IsEmpty() const { return m_size == 0; }
    std::uint32_t Front() const { return Data()[0]; }
    std::uint32_t Back() const { return Data()[m_size - 1]; }
    void PushBack(std::uint32_t slot)
    {
        if (m_size == m_capacity)
            Grow(m_capacity * 2);
        Data()[m_size++] = slot;
    }
    // Room for that many slots in all.
    void Reserve(std::uint32_t count)
    {
        if (count > m_capacity)
            Grow(count);
    }
    // Drops the first entry that is slot; the others keep their order.
    void Erase(std::uint32_t slot);
    // The heap room cut to what the list holds (back in place when it fits there).
    void ShrinkToFit();

private:
    bool OnHeap() const { return m_capacity > kInPlace; }
    std::uint32_t* Data() { return OnHeap() ? m_heap : m_inPlace; }
    const std::uint32_t* Data() const { return OnHeap() ? m_heap : m_inPlace; }
    void Grow(std::uint32_t capacity);
    void Free();
    void Take(CGTEdgeList& other) noexcept;

    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = kInPlace;
    // The heap block is owned by the list (freed in Free) whenever m_capacity > kInPlace.
    union {
        std::uint32_t m_inPlace[kInPlace] = {};
        std::uint32_t* m_heap;
    };
};

class CGTDependencyGraph {
public:
    static constexpr std::uint32_t kNoNode = UINT32_MAX;
    static constexpr std::uint32_t kNoEdge = UINT32_MAX;

    CGTDependencyGraph() = default;
    CGTDependencyGraph(const CGTDependencyGraph&) = delete;
    CGTDependencyGraph& operator=(const CGTDependencyGraph&) = delete;
    virtual ~CGTDependencyGraph() = default;

    // ---- reading ----
    std::uint32_t GetNodeCount() const { return static_cast<std::uint32_t>(m_nodes.size()); }
    // Null for an empty slot.
    CGTTask* GetNodeTask(std::uint32_t node) const { return node < m_nodeTasks.size() ? m_nodeTasks[node] : nullptr; }
    std::uint32_t FindNode(const CGTTask* task) const;
    bool HasNode(const CGTTask* task) const { return FindNode(task) != kNoNode; }
    // Valid until the graph changes.
    std::span<const std::uint32_t> GetOutEdges(std::uint32_t node) const;
    std::span<const std::uint32_t> GetInEdges(std::uint32_t node) const;
    // How many incoming edges of the node carry a link (a phase's many structural edges from
    // its children need not be looked through to find none).
    std::uint32_t GetLinkInCount(std::uint32_t node) const { return node < m_nodes.size() ? m_nodes[node].linkIn : 0; }
    const CGTGraphItem& GetEdge(std::uint32_t slot) const { return m_edges[slot]; }
    // The tasks at a live edge's ends.
    CGTTask* GetSource(const CGTGraphItem& edge) const { return m_nodeTasks[edge.sourceNode]; }
    CGTTask* GetTarget(const CGTGraphItem& edge) const { return m_nodeTasks[edge.targetNode]; }
    // Edge slots (live or free); GetEdge(slot).alive tells which.
    std::uint32_t GetEdgeSlotCount() const { return static_cast<std::uint32_t>(m_edges.size()); }
    std::size_t GetEdgeCount() const { return m_edges.size() - m_freeEdges.size(); }
    std::size_t GetLiveNodeCount() const { return m_nodes.size() - m_freeNodes.size(); }
    // The edge source -> target, or null.
    const CGTGraphItem* FindEdge(const CGTTask* source, const CGTTask* target) const;
    // The slot of one edge carrying the link, or kNoEdge; the others follow through
    // nextOfLink. The cost is the link's own edges.
    std::uint32_t FirstEdgeOfLink(const CGTLink* link) const;
    std::uint32_t GetNextNumber() const { return m_nextNumber; }
    // Counts every change of nodes or edges: while it stands, so do the layout and every
    // edge's ends and link.
    std::uint64_t GetRevision() const { return m_revision; }
    // What changed after a revision, in order: nodes made or removed (their index) and edges
    // made or removed (slot, number and ends; a slot whose edge went since holds another number
    // or none). False when the graph no longer knows (a clear since, or a log given back): a
    // reader then reads it all.
    struct Change {
        std::uint32_t node = kNoNode; // kNoNode for an edge
        std::uint32_t slot = kNoEdge;
        std::uint32_t number = 0;
        std::uint32_t sourceNode = kNoNode; // an edge's ends
        std::uint32_t targetNode = kNoNode;
        bool removed = false;
        friend bool operator==(const Change&, const Change&) = default;
    };
    bool GetChangesSince(std::uint64_t revision, std::vector<Change>& out) const;

    // (source id, target id, link id or -1) of every edge, sorted: two graphs with the same
    // content give the same list whatever their edge numbers.
    std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> GetEdgeKeys() const;

    // ---- changing ----
    // The task's node, made when missing.
    std::uint32_t AddNode(CGTTask* task);
    // Nothing when an edge source -> target exists, whatever its link.
    bool AddEdge(CGTTask* source, CGTTask* target, CGTLink* link);
    // The edges one by one as AddEdge adds them (same numbers, same lists), each node's lists
    // grown once for the batch rather than an allocation per doubling: a batch of links
    // touches most nodes of a large plan.
    struct NewEdge {
        CGTTask* source = nullptr;
        CGTTask* target = nullptr;
        CGTLink* link = nullptr;
    };
    void AddEdges(const std::vector<NewEdge>& edges);
    void RemoveEdge(const CGTTask* source, const CGTTask* target);
    // Every edge out of the task's node, in list order.
    void RemoveOutEdges(const CGTTask* task);
    // The node and every edge in which it is source or target.
    void RemoveNode(const CGTTask* task);
    // Empties the graph; the edge numbers keep counting.
    void Clear();
    // Room for a whole build, so that building a large graph does not rehash as it grows.
    void Reserve(std::size_t nodes, std::size_t edges);
    // Room for that many edges more (linked of them carrying links), where the graph would
    // otherwise grow as they come.
    void ReserveMoreEdges(std::size_t more, std::size_t linked = 0);
    // Gives back the room that growing edge by edge left past an eighth more than the graph
    // holds (an import makes a plan that way): slots, numbers and lists stay as they are.
    void GiveBackGrowth();

private:
    struct Node {
        CGTEdgeList out;
        CGTEdgeList in;
        std::uint32_t linkIn = 0;
    };
    // Key -> a slot of m_nodes or m_edges, by linear probing with erasure by backward shift.
    // A cell holds the slot and the upper half of the key's hash, and the key is read from the
    // slot's node or edge only on a matching hash: 8 bytes a cell where key and slot took 16,
    // and these tables hold a cell or more per task and per edge of a large plan. Keys are
    // unique: Insert takes one not held, Erase names the slot that holds it. A table fills up
    // to loadQuarters quarters of its cells before it doubles.
    class SlotIndex {
    public:
        static constexpr std::uint32_t kNone = UINT32_MAX;
        explicit SlotIndex(std::uint32_t loadQuarters = 2) : m_loadQuarters(loadQuarters) {}
        static std::uint32_t Tag(std::uint64_t key)
        {
            return static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 32);
        }
        // Empties the table with room for count keys.
        void Reset(std::size_t count);
        // The slot whose key has that tag and passes same(slot), or kNone.
        template <class Same>
        std::uint32_t Find(std::uint32_t tag, Same same) const
        {
            if (m_cells.empty())
                return kNone;
            for (std::size_t i = Home(tag);; i = Next(i)) {
                const Cell cell = m_cells[i];
                if (cell.slot == kNone)
                    return kNone;
                if (cell.tag == tag && same(cell.slot))
                    return cell.slot;
            }
        }
        void Insert(std::uint32_t tag, std::uint32_t slot);
        void Erase(std::uint32_t tag, std::uint32_t slot);
        std::size_t GetCellCount() const { return m_cells.size(); }
        // The keys it holds before it grows.
        std::size_t GetRoom() const { return m_cells.size() * m_loadQuarters / 4; }
        // The cells a table of count keys starts with.
        std::size_t CellsFor(std::size_t count) const;

    private:
        struct Cell {
            std::uint32_t slot = kNone;
            std::uint32_t tag = 0;
        };
        std::size_t Home(std::uint32_t tag) const { return tag >> m_shift; }
        std::size_t Next(std::size_t i) const { return (i + 1) & (m_cells.size() - 1); }
        void Put(std::uint32_t tag, std::uint32_t slot);

        std::vector<Cell> m_cells;
        std::size_t m_count = 0;
        int m_shift = 28;
        std::uint32_t m_loadQuarters;
    };

    static std::uint64_t PairKey(std::uint32_t s, std::uint32_t t) { return (std::uint64_t(s) << 32) | t; }
    static std::uint32_t TagOf(const void* key) { return SlotIndex::Tag(reinterpret_cast<std::uintptr_t>(key)); }
    std::uint32_t FindPair(std::uint32_t s, std::uint32_t t) const;
    void EraseEdgeSlot(std::uint32_t slot);
    bool AddEdgeBetween(std::uint32_t s, std::uint32_t t, CGTLink* link);
    // The pair table made again with room for that many edges.
    void RoomForPairs(std::size_t pairs);
    // The link table made again with room for that many links.
    void RoomForLinks(std::size_t links);

    // Flat tables, no node per entry: a batch of links used to pay an allocation per edge.
    std::vector<Node> m_nodes;
    // By node, null for a free slot: apart from the lists, for walks that read only the tasks.
    std::vector<CGTTask*> m_nodeTasks;
    std::vector<std::uint32_t> m_freeNodes;
    SlotIndex m_taskIndex; // task -> node
    std::vector<CGTGraphItem> m_edges;
    std::vector<std::uint32_t> m_freeEdges;
    SlotIndex m_pairs;     // (source node, target node) -> slot
    // link -> its first edge's slot. Fuller than the others: it is read once per link made or
    // removed, never by a pass, and half empty it took 8 bytes more for each link of a plan.
    SlotIndex m_linkEdges{3};
    // The changes with the revision each made, complete after m_logFrom; the last few
    // thousand only.
    std::vector<std::pair<std::uint64_t, Change>> m_log;
    std::uint64_t m_logFrom = 0;
    void Log(const Change& change);
    std::size_t m_pairRoom = 0; // pairs the table took at its last Reset (it may have grown since)
    std::size_t m_linkCount = 0; // links in m_linkEdges
    std::size_t m_linkRoom = 0;  // links the table holds without growing, as of its last Reset
    std::uint32_t m_nextNumber = 0;
    std::uint64_t m_revision = 0;
};

// Ranks of a graph's nodes (indexed by node, -1 for none, each rank held once) mended for an
// edge source -> target that runs against them (Pearce and Kelly): what the target reaches and
// what reaches the source, between their ranks, take the ranks they held together, the latter
// first, each set in its old order. The cost is that region, not the graph. False, with the
// ranks untouched, on a cycle, where a search passes `most` nodes, or (refuseUnranked) where
// it meets a node without a rank.
class CGTRankReorder {
public:
    bool Reorder(const CGTDependencyGraph& graph, std::vector<std::int32_t>& rank, std::uint32_t source,
                 std::uint32_t target, std::size_t most = SIZE_MAX, bool refuseUnranked = false);
    // Its scratch, between uses that are far apart.
    void Release();

private:
    std::vector<std::uint32_t> m_seen; // stamps of one reorder's searches
    std::uint32_t m_stamp = 0;
    std::vector<std::uint32_t> m_ahead, m_behind, m_found;
    std::vector<std::int32_t> m_ranks;
};
