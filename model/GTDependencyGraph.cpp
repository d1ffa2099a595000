/*
 * Keeps a directed graph of tasks in which nodes and edges are numbered slots, and freed slots are
 * handed out again. Three hash tables lead from a task to its node, from an ordered node pair to
 * its edge and from a link to the first edge of its chain; the slot arrays stay the authority and
 * the tables can be rebuilt from them. Additions and removals of nodes and edges raise m_revision
 * and enter a bounded log, from which GetChangesSince brings a reader up to date. CGTRankReorder
 * works beside the graph: it repairs a caller's topological ranks around one edge instead of
 * computing them all again.
 */
#include "model/GTDependencyGraph.h"

#include "kernel/QNProbing.h"
#include "model/GTLink.h"
#include "model/GTPlanArrays.h"
#include "model/GTTask.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

static_assert(sizeof(CGTGraphItem) == 32, "an edge is held per link of a large plan");
static_assert(sizeof(CGTEdgeList) == 24, "two lists are held per task");

// Capacity must be at least m_size, as that many items are copied. The copy comes before Free
// because Data() may still point into the block that Free deletes.
void CGTEdgeList::Grow(std::uint32_t capacity)
{
    auto* heap = new std::uint32_t[capacity];
    if (m_size > 0)
        std::memcpy(heap, Data(), m_size * sizeof(std::uint32_t));
    Free();
    m_heap = heap;
    m_capacity = capacity;
}

// Leaves m_size alone, which Grow relies on: it frees the old block while the list still counts
// its items.
void CGTEdgeList::Free()
{
    if (OnHeap())
        delete[] m_heap;
    m_capacity = kInPlace;
}

// Overwrites m_heap without deleting it, so a block this list owns must be freed before the call.
// The other list ends up empty and in place, and so no longer owns the block that was handed over.
void CGTEdgeList::Take(CGTEdgeList& other) noexcept
{
    m_size = other.m_size;
    m_capacity = other.m_capacity;
    if (other.OnHeap())
        m_heap = other.m_heap;
    else
        std::memcpy(m_inPlace, other.m_inPlace, sizeof(m_inPlace));
    other.m_size = 0;
    other.m_capacity = kInPlace;
}

// Closes the gap by shifting the later items down, so the remaining edges keep their order. A slot
// that is not in the list changes nothing.
void CGTEdgeList::Erase(std::uint32_t slot)
{
    std::uint32_t* data = Data();
    std::uint32_t* const end = data + m_size;
    std::uint32_t* const at = std::find(data, end, slot);
    if (at == end)
        return;
    std::copy(at + 1, end, at);
    --m_size;
}

void CGTEdgeList::ShrinkToFit()
{
    if (!OnHeap() || m_size == m_capacity)
        return;
    // The old block is remembered here because it is read in both branches and deleted only after
    // the items are out of it.
    std::uint32_t* const heap = m_heap;
    if (m_size <= kInPlace) {
        std::memcpy(m_inPlace, heap, m_size * sizeof(std::uint32_t));
        m_capacity = kInPlace;
    } else {
        m_heap = new std::uint32_t[m_size];
        std::memcpy(m_heap, heap, m_size * sizeof(std::uint32_t));
        m_capacity = m_size;
    }
    delete[] heap;
}

// Different tasks can share a tag, so the candidate's task pointer decides the match.
std::uint32_t CGTDependencyGraph::FindNode(const CGTTask* task) const
{
    return m_taskIndex.Find(TagOf(task), [&](std::uint32_t node) { return m_nodeTasks[node] == task; });
}

// The pair is ordered: an edge from s to t is not found when asked for t to s.
std::uint32_t CGTDependencyGraph::FindPair(std::uint32_t s, std::uint32_t t) const
{
    return m_pairs.Find(SlotIndex::Tag(PairKey(s, t)), [&](std::uint32_t slot) {
        return m_edges[slot].sourceNode == s && m_edges[slot].targetNode == t;
    });
}

// The span views the node's own list, so adding or removing an edge at this node can invalidate
// it. Loops that erase edges read the list afresh each time instead.
std::span<const std::uint32_t> CGTDependencyGraph::GetOutEdges(std::uint32_t node) const
{
    return node < m_nodes.size() ? m_nodes[node].out.View() : std::span<const std::uint32_t>();
}

std::span<const std::uint32_t> CGTDependencyGraph::GetInEdges(std::uint32_t node) const
{
    return node < m_nodes.size() ? m_nodes[node].in.View() : std::span<const std::uint32_t>();
}

// The result points into m_edges and may dangle once that array is reallocated; the slot number is
// what stays valid while the edge lives.
const CGTGraphItem* CGTDependencyGraph::FindEdge(const CGTTask* source, const CGTTask* target) const
{
    const std::uint32_t s = FindNode(source);
    const std::uint32_t t = FindNode(target);
    if (s == kNoNode || t == kNoNode)
        return nullptr;
    const std::uint32_t slot = FindPair(s, t);
    return slot == kNoEdge ? nullptr : &m_edges[slot];
}

// The other edges of the same link are reached from this one through nextOfLink.
std::uint32_t CGTDependencyGraph::FirstEdgeOfLink(const CGTLink* link) const
{
    return link ? m_linkEdges.Find(TagOf(link), [&](std::uint32_t slot) { return m_edges[slot].link == link; })
                : kNoEdge;
}

// Sorting makes the result independent of slot order, so graphs built in different orders can be
// compared. An edge without a link gets -1 as its third key.
std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> CGTDependencyGraph::GetEdgeKeys() const
{
    std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> keys;
    keys.reserve(GetEdgeCount());
    for (const CGTGraphItem& e : m_edges)
        if (e.alive)
            keys.emplace_back(GetSource(e)->GetID(), GetTarget(e)->GetID(), e.link ? e.link->GetID() : -1);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// A task already known returns its node without a new revision or log entry. A reused node starts
// with empty edge lists because RemoveNode drained them.
std::uint32_t CGTDependencyGraph::AddNode(CGTTask* task)
{
    if (!task)
        return kNoNode;
    if (const std::uint32_t known = FindNode(task); known != kNoNode)
        return known;
    ++m_revision;
    std::uint32_t node;
    if (!m_freeNodes.empty()) {
        node = m_freeNodes.back();
        m_freeNodes.pop_back();
    } else {
        node = static_cast<std::uint32_t>(m_nodes.size());
        GTRoomForOneMore(m_nodes);
        GTRoomForOneMore(m_nodeTasks);
        m_nodes.emplace_back();
        m_nodeTasks.push_back(nullptr);
    }
    m_nodeTasks[node] = task;
    m_taskIndex.Insert(TagOf(task), node);
    // A change with kNoEdge as its slot concerns a node; edge changes carry kNoNode in the first
    // place instead.
    Log({node, kNoEdge, 0, kNoNode, kNoNode, false});
    return node;
}

void CGTDependencyGraph::Log(const Change& change)
{
    // Past a small edit's worth the older half goes: a reader that far behind reads it all, and
    // a build does not keep an entry per node and edge.
    constexpr std::size_t kKept = 4096;
    if (m_log.size() >= kKept) {
        const std::size_t drop = m_log.size() / 2;
        // The revision of the last dropped entry becomes the oldest one a reader may start from.
        // With 4096 entries, 2048 go and m_logFrom is taken from entry 2047; a reader at exactly
        // that revision has missed nothing.
        m_logFrom = m_log[drop - 1].first;
        m_log.erase(m_log.begin(), m_log.begin() + static_cast<std::ptrdiff_t>(drop));
    }
    m_log.emplace_back(m_revision, change);
}

// False means that the log no longer reaches back to the given revision and the caller has to read
// the whole graph. The out list is emptied in either case.
bool CGTDependencyGraph::GetChangesSince(std::uint64_t revision, std::vector<Change>& out) const
{
    out.clear();
    if (revision < m_logFrom)
        return false;
    // Revisions only grow along the log.
    auto it = std::upper_bound(m_log.begin(), m_log.end(), revision,
                               [](std::uint64_t r, const auto& entry) { return r < entry.first; });
    for (; it != m_log.end(); ++it)
        out.push_back(it->second);
    return true;
}

// Both tasks become nodes even when the edge itself is then refused because the pair already has
// one.
bool CGTDependencyGraph::AddEdge(CGTTask* source, CGTTask* target, CGTLink* link)
{
    if (!source || !target)
        return false;
    const std::uint32_t s = AddNode(source);
    const std::uint32_t t = AddNode(target);
    return AddEdgeBetween(s, t, link);
}

// Works in three steps: all nodes first, then room for the lists and tables, then the edges. The
// nodes must come first because the counts per node are sized by m_nodes. Entries lacking a source
// or target are skipped.
void CGTDependencyGraph::AddEdges(const std::vector<NewEdge>& edges)
{
    if (edges.empty())
        return;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ends;
    ends.reserve(edges.size());
    for (const NewEdge& edge : edges)
        if (edge.source && edge.target)
            ends.emplace_back(AddNode(edge.source), AddNode(edge.target));
    // The counts per node cost a pass over the nodes: worth it for a batch that touches many.
    if (ends.size() >= 64) {
        std::vector<std::uint32_t> moreOut(m_nodes.size(), 0), moreIn(m_nodes.size(), 0);
        for (const auto& [s, t] : ends) {
            ++moreOut[s];
            ++moreIn[t];
        }
        // An edge already there makes the room a little more than needed.
        for (const auto& [s, t] : ends) {
            // Taking the count and leaving zero reserves once per node: a source with three new
            // edges gets room for all three at its first appearance, and the later two find 0.
            if (const std::uint32_t more = std::exchange(moreOut[s], 0))
                m_nodes[s].out.Reserve(m_nodes[s].out.Size() + more);
            if (const std::uint32_t more = std::exchange(moreIn[t], 0))
                m_nodes[t].in.Reserve(m_nodes[t].in.Size() + more);
        }
    }
    ReserveMoreEdges(ends.size(), static_cast<std::size_t>(std::count_if(
                                      edges.begin(), edges.end(), [](const NewEdge& e) { return e.source && e.target && e.link; })));
    std::size_t k = 0;
    for (const NewEdge& edge : edges)
        if (edge.source && edge.target) {
            // ends holds only the entries with both tasks, so k advances under the same condition
            // that filled it.
            AddEdgeBetween(ends[k].first, ends[k].second, edge.link);
            ++k;
        }
}

// At most one edge exists per ordered pair: a second one is refused even if it comes from another
// link. Both node numbers must be valid, as they index m_nodes directly.
bool CGTDependencyGraph::AddEdgeBetween(std::uint32_t s, std::uint32_t t, CGTLink* link)
{
    if (FindPair(s, t) != kNoEdge)
        return false;
    std::uint32_t slot;
    if (!m_freeEdges.empty()) {
        slot = m_freeEdges.back();
        m_freeEdges.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(m_edges.size());
        GTRoomForOneMore(m_edges);
        m_edges.emplace_back();
    }
    ++m_revision;
    m_pairs.Insert(SlotIndex::Tag(PairKey(s, t)), slot);
    // The slot may have served an earlier edge, but the number is new each time, so the two can be
    // told apart in the log.
    m_edges[slot] = CGTGraphItem{link, s, t, m_nextNumber++, kNoEdge, kNoEdge, true};
    Log({kNoNode, slot, m_edges[slot].number, s, t, false});
    if (link) {
        // Second in the link's chain when it has one, so that the table keeps its entry.
        if (const std::uint32_t first = FirstEdgeOfLink(link); first != kNoEdge) {
            // With a chain A, B the new edge C gives A, C, B. The reference is safe to hold here
            // because m_edges has already grown.
            CGTGraphItem& head = m_edges[first];
            m_edges[slot].prevOfLink = first;
            m_edges[slot].nextOfLink = head.nextOfLink;
            if (head.nextOfLink != kNoEdge)
                m_edges[head.nextOfLink].prevOfLink = slot;
            head.nextOfLink = slot;
        } else {
            m_linkEdges.Insert(TagOf(link), slot);
            ++m_linkCount;
        }
    }
    // Appending keeps both lists in edge-number order: numbers only grow.
    m_nodes[s].out.PushBack(slot);
    m_nodes[t].in.PushBack(slot);
    if (link)
        ++m_nodes[t].linkIn;
    return true;
}

// The slot must hold a live edge. It is taken out of both node lists, the link's chain and the
// pair table before it is blanked, since each of those steps still reads its fields.
void CGTDependencyGraph::EraseEdgeSlot(std::uint32_t slot)
{
    ++m_revision;
    CGTGraphItem& e = m_edges[slot];
    m_nodes[e.sourceNode].out.Erase(slot);
    m_nodes[e.targetNode].in.Erase(slot);
    if (e.link) {
        --m_nodes[e.targetNode].linkIn;
        if (e.nextOfLink != kNoEdge)
            m_edges[e.nextOfLink].prevOfLink = e.prevOfLink;
        if (e.prevOfLink != kNoEdge) {
            m_edges[e.prevOfLink].nextOfLink = e.nextOfLink;
        } else {
            // The table names the head of the chain, so when the head goes its successor is
            // entered under the same tag. Only when there is no successor does the link itself
            // stop counting.
            m_linkEdges.Erase(TagOf(e.link), slot);
            if (e.nextOfLink != kNoEdge)
                m_linkEdges.Insert(TagOf(e.link), e.nextOfLink);
            else
                --m_linkCount;
        }
    }
    m_pairs.Erase(SlotIndex::Tag(PairKey(e.sourceNode, e.targetNode)), slot);
    Log({kNoNode, slot, e.number, e.sourceNode, e.targetNode, true});
    e = CGTGraphItem{};
    m_freeEdges.push_back(slot);
}

void CGTDependencyGraph::RemoveEdge(const CGTTask* source, const CGTTask* target)
{
    const std::uint32_t s = FindNode(source);
    const std::uint32_t t = FindNode(target);
    if (s == kNoNode || t == kNoNode)
        return;
    if (const std::uint32_t slot = FindPair(s, t); slot != kNoEdge)
        EraseEdgeSlot(slot);
}

// Leaves the node and its incoming edges in place. The loop ends because each EraseEdgeSlot
// removes the edge from this very list.
void CGTDependencyGraph::RemoveOutEdges(const CGTTask* task)
{
    const std::uint32_t n = FindNode(task);
    if (n == kNoNode)
        return;
    while (!m_nodes[n].out.IsEmpty())
        EraseEdgeSlot(m_nodes[n].out.Front());
}

// The edges go before the node, because EraseEdgeSlot updates the nodes at both ends and a reused
// node must start with empty lists.
void CGTDependencyGraph::RemoveNode(const CGTTask* task)
{
    const std::uint32_t n = FindNode(task);
    if (n == kNoNode)
        return;
    while (!m_nodes[n].out.IsEmpty())
        EraseEdgeSlot(m_nodes[n].out.Back());
    while (!m_nodes[n].in.IsEmpty())
        EraseEdgeSlot(m_nodes[n].in.Back());
    ++m_revision;
    // A null task marks the node as free; GiveBackGrowth skips such nodes when it fills the task
    // table again.
    m_nodeTasks[n] = nullptr;
    m_nodes[n].linkIn = 0;
    m_taskIndex.Erase(TagOf(task), n);
    m_freeNodes.push_back(n);
    Log({n, kNoEdge, 0, kNoNode, kNoNode, true});
}

// Resetting the task table drops its entries and nothing here puts them back, hence the test for a
// graph without live nodes.
void CGTDependencyGraph::Reserve(std::size_t nodes, std::size_t edges)
{
    m_nodes.reserve(nodes);
    m_nodeTasks.reserve(nodes);
    m_edges.reserve(edges);
    // Only an empty graph is given room here (a build): the tables start at that size.
    if (GetLiveNodeCount() == 0)
        m_taskIndex.Reset(nodes);
    if (GetEdgeCount() == 0)
        RoomForPairs(edges);
}

void CGTDependencyGraph::ReserveMoreEdges(std::size_t more, std::size_t linked)
{
    // The link table at once too (its room rounds up to a power of two): a batch of 100,000
    // links otherwise rehashes it at each doubling.
    if (const std::size_t links = m_linkCount + linked; links > m_linkRoom)
        RoomForLinks(links);
    // Only where the tables would grow anyway, and at least twofold (the edges an eighth), so
    // that a run of small batches keeps their own amortised growth.
    const std::size_t pairs = GetEdgeCount() + more;
    // A graph with 1000 edges and room for 1000 that receives 10 more gets room for 2000, so the
    // next small batches do not rebuild the table.
    if (pairs > m_pairRoom)
        RoomForPairs(std::max(pairs, 2 * GetEdgeCount()));
    // Freed slots are used up first: 100 slots of which 4 are free need 106 for 10 more edges.
    const std::size_t slots = m_edges.size() + (more > m_freeEdges.size() ? more - m_freeEdges.size() : 0);
    if (slots > m_edges.capacity())
        m_edges.reserve(std::max(slots, GTGrownRoom(m_edges.capacity())));
}

// Rebuilds the table from the live edges, so it costs a pass over all edge slots whatever the
// requested room.
void CGTDependencyGraph::RoomForPairs(std::size_t pairs)
{
    m_pairs.Reset(pairs);
    m_pairRoom = pairs;
    for (std::uint32_t slot = 0, n = GetEdgeSlotCount(); slot < n; ++slot)
        if (const CGTGraphItem& e = m_edges[slot]; e.alive)
            m_pairs.Insert(SlotIndex::Tag(PairKey(e.sourceNode, e.targetNode)), slot);
}

void CGTDependencyGraph::RoomForLinks(std::size_t links)
{
    m_linkEdges.Reset(links);
    // What the table holds before it grows by itself: a later small batch that stays below
    // that does not make it again.
    m_linkRoom = m_linkEdges.GetRoom();
    // The table names the first edge of each link's chain.
    for (std::uint32_t slot = 0, n = GetEdgeSlotCount(); slot < n; ++slot)
        if (const CGTGraphItem& e = m_edges[slot]; e.alive && e.link && e.prevOfLink == kNoEdge)
            m_linkEdges.Insert(TagOf(e.link), slot);
}

namespace {
// The room past an eighth more than the list holds (the eighth spares the next edits a
// regrowth) given back.
template <class T>
void GiveBackRoom(std::vector<T>& list)
{
    // A list of 800 items keeps room for 916 and is left alone up to a capacity of 1016, so a list
    // only slightly too large is not moved for little gain.
    const std::size_t keep = list.size() + list.size() / 8 + 16;
    if (list.capacity() <= keep + list.size() / 8)
        return;
    std::vector<T> kept;
    kept.reserve(keep);
    std::move(list.begin(), list.end(), std::back_inserter(kept));
    list.swap(kept);
}
} // namespace

// Node numbers, edge slots and the revision stay as they are, but the arrays may move, so pointers
// and spans obtained earlier must not be used afterwards.
void CGTDependencyGraph::GiveBackGrowth()
{
    GiveBackRoom(m_nodes);
    GiveBackRoom(m_nodeTasks);
    GiveBackRoom(m_freeNodes);
    GiveBackRoom(m_edges);
    GiveBackRoom(m_freeEdges);
    for (Node& node : m_nodes) {
        node.out.ShrinkToFit();
        node.in.ShrinkToFit();
    }
    // A table is made again only where it is larger than a fresh one for its keys.
    if (m_taskIndex.GetCellCount() > m_taskIndex.CellsFor(GetLiveNodeCount())) {
        m_taskIndex.Reset(GetLiveNodeCount());
        for (std::uint32_t node = 0, n = GetNodeCount(); node < n; ++node)
            if (m_nodeTasks[node])
                m_taskIndex.Insert(TagOf(m_nodeTasks[node]), node);
    }
    if (m_pairs.GetCellCount() > m_pairs.CellsFor(GetEdgeCount()))
        RoomForPairs(GetEdgeCount());
    if (m_linkEdges.GetCellCount() > m_linkEdges.CellsFor(m_linkCount))
        RoomForLinks(m_linkCount);
}

// The log restarts at the new revision, so readers from before the call are told to read
// everything again. m_nextNumber is not reset: edges added later still get numbers larger than any
// before.
void CGTDependencyGraph::Clear()
{
    ++m_revision;
    m_log.clear();
    m_logFrom = m_revision;
    m_nodes.clear();
    m_nodeTasks.clear();
    m_freeNodes.clear();
    m_taskIndex.Reset(0);
    m_edges.clear();
    m_freeEdges.clear();
    RoomForPairs(0);
    m_linkCount = 0;
    RoomForLinks(0);
}

// Gives the smallest power of two, at least 16, that holds count keys within the load limit. With
// a limit of three quarters, 100 keys need 134 cells, rounded up to 256.
std::size_t CGTDependencyGraph::SlotIndex::CellsFor(std::size_t count) const
{
    return std::bit_ceil(std::max<std::size_t>(16, (4 * count + m_loadQuarters - 1) / m_loadQuarters));
}

// Forgets all entries, so callers that still need them insert them again. The shift follows the
// table size: 16 cells give 28, which leaves 4 bits of a 32-bit value.
void CGTDependencyGraph::SlotIndex::Reset(std::size_t count)
{
    const std::size_t cells = CellsFor(count);
    m_cells.assign(cells, Cell{});
    m_shift = 32 - std::countr_zero(cells);
    m_count = 0;
}

// Neither counts the entry nor looks for a duplicate, and it needs at least one empty cell to stop
// at; Insert sees to the room and the count.
void CGTDependencyGraph::SlotIndex::Put(std::uint32_t tag, std::uint32_t slot)
{
    std::size_t i = Home(tag);
    while (m_cells[i].slot != kNone)
        i = Next(i);
    m_cells[i] = Cell{slot, tag};
}

void CGTDependencyGraph::SlotIndex::Insert(std::uint32_t tag, std::uint32_t slot)
{
    if (4 * (m_count + 1) > m_loadQuarters * m_cells.size()) {
        // The tags alone place the cells again: no key is read.
        const std::vector<Cell> old = std::move(m_cells);
        const std::size_t count = m_count;
        // Asking for as many keys as there were cells forces a larger table: at a limit of three
        // quarters, the 13th key in 16 cells leads to 32. A table without cells gets its first 16
        // here too.
        Reset(std::max(count + 1, old.size()));
        for (const Cell& cell : old)
            if (cell.slot != kNone)
                Put(cell.tag, cell.slot);
        // Reset has set the count to zero and Put does not raise it, so the old count is restored.
        m_count = count;
    }
    Put(tag, slot);
    ++m_count;
}

// Walks from the tag's home cell and compares slots, not tags, since several entries can share a
// tag. Reaching an empty cell means the entry is absent.
void CGTDependencyGraph::SlotIndex::Erase(std::uint32_t tag, std::uint32_t slot)
{
    if (m_cells.empty())
        return;
    std::size_t hole = Home(tag);
    for (;; hole = Next(hole)) {
        if (m_cells[hole].slot == kNone)
            return;
        if (m_cells[hole].slot == slot)
            break;
    }
    // Simply emptying the cell would end the searches of entries placed beyond it too early, so
    // the hole is closed using each cell's home position.
    QNCloseProbeHole(m_cells, hole, [](const Cell& cell) { return cell.slot == kNone; },
                     [this](const Cell& cell) { return Home(cell.tag); });
    --m_count;
}

// Restores rank order for an edge from source to target, provided the other edges between ranked
// nodes already rise in rank. Say A, B, C have ranks 1, 2, 3 with A before B, and C must now
// precede A: A and B lie ahead, C behind, and the ranks become C 1, A 2, B 3. False is returned
// for an unranked end, a cycle or a search larger than allowed, with the ranks unchanged.
bool CGTRankReorder::Reorder(const CGTDependencyGraph& graph, std::vector<std::int32_t>& rank, std::uint32_t source,
                             std::uint32_t target, std::size_t most, bool refuseUnranked)
{
    const auto rankOf = [&rank](std::uint32_t node) { return node < rank.size() ? rank[node] : -1; };
    const std::int32_t low = rankOf(target);
    const std::int32_t high = rankOf(source);
    if (low < 0 || high < 0)
        return false;
    if (m_seen.size() < rank.size())
        m_seen.resize(rank.size(), 0);
    // A new stamp makes all earlier marks stale without clearing them. When the counter wraps to 0
    // the marks are wiped, because 0 is also the value of a never visited node.
    if (++m_stamp == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_stamp = 1;
    }
    // What follows the target up to the source's rank, and what leads to the source down to
    // the target's.
    m_seen[source] = m_seen[target] = m_stamp;
    const auto search = [&](std::uint32_t start, bool forward, std::vector<std::uint32_t>& out) {
        out.clear();
        m_found.assign(1, start);
        while (!m_found.empty()) {
            const std::uint32_t v = m_found.back();
            m_found.pop_back();
            out.push_back(v);
            // The limit applies to each direction separately, so up to twice that many nodes can
            // be moved.
            if (out.size() > most)
                return false;
            for (const std::uint32_t e : forward ? graph.GetOutEdges(v) : graph.GetInEdges(v)) {
                const CGTGraphItem& edge = graph.GetEdge(e);
                const std::uint32_t w = forward ? edge.targetNode : edge.sourceNode;
                if (forward && w == source)
                    return false; // a cycle
                const std::int32_t r = rankOf(w);
                if (r < 0) {
                    if (refuseUnranked)
                        return false;
                    continue;
                }
                // Nodes outside the two ranks need no visit: as edges rise in rank, a path that
                // has passed the source's rank cannot come back to it.
                if (r >= low && r <= high && m_seen[w] != m_stamp) {
                    m_seen[w] = m_stamp;
                    m_found.push_back(w);
                }
            }
        }
        return true;
    };
    // Both searches must succeed before any rank is written, which is why a refusal leaves the
    // order intact.
    if (!search(target, true, m_ahead) || !search(source, false, m_behind))
        return false;
    const auto byRank = [&rank](std::uint32_t a, std::uint32_t b) { return rank[a] < rank[b]; };
    std::sort(m_ahead.begin(), m_ahead.end(), byRank);
    std::sort(m_behind.begin(), m_behind.end(), byRank);
    m_ranks.clear();
    for (const std::vector<std::uint32_t>* part : {&m_behind, &m_ahead})
        for (const std::uint32_t v : *part)
            m_ranks.push_back(rank[v]);
    // The nodes found share out the ranks they already had, those behind first and then those
    // ahead, each group in its former order. Nodes outside the two groups keep their ranks.
    std::sort(m_ranks.begin(), m_ranks.end());
    std::size_t next = 0;
    for (const std::vector<std::uint32_t>* part : {&m_behind, &m_ahead})
        for (const std::uint32_t v : *part)
            rank[v] = m_ranks[next++];
    return true;
}

void CGTRankReorder::Release()
{
    // Swapping with an empty vector gives the memory back, which clear() would not. The stamp can
    // restart because the next Reorder fills the marks with zeros.
    std::vector<std::uint32_t>().swap(m_seen);
    m_stamp = 0;
}
