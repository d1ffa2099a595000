#include "model/GTLinkCycleChecker.h"

#include "kernel/QNAssert.h"

#include "model/GTDependencyManager.h"
#include "model/GTLink.h"
#include "model/GTPrefetch.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "model/GTTaskManager.h"
#include "model/GTTaskWalk.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"

#include <algorithm>
#include <cstdint>

namespace {

CGTProject* OwnProject(const CGTTask* task)
{
    const CGTTreeItem* item = task ? task->GetItem() : nullptr;
    return item ? item->GetOwnerProject() : nullptr;
}

// Appends the graph nodes of the leaves below the task (the task itself when it has none).
void AppendLeafNodes(const CGTDependencyGraph& graph, CGTTask* task, std::vector<std::uint32_t>& nodes)
{
    GTWalkTasksBelow(task, [&](CGTTask* t) {
        if (t->GetChildCount() > 0)
            return true;
        if (const std::uint32_t node = graph.FindNode(t); node != CGTDependencyGraph::kNoNode)
            nodes.push_back(node);
        return false;
    });
}

constexpr std::uint32_t kNoExtra = UINT32_MAX;

} // namespace

// ---- CGTLinkCycleCheckerBase -----------------------------------------------------------------

CGTDependencyManager* CGTLinkCycleCheckerBase::GetDependencyManager() const
{
    return CGTDependencyManager::Find(GetCheckerContext().GetKernel());
}

void CGTLinkCycleCheckerBase::SearchBegin(const CGTDependencyGraph& graph)
{
    if (m_mark.size() < graph.GetNodeCount())
        m_mark.resize(graph.GetNodeCount(), 0);
    // Marks of earlier checks are below 2 x epoch; start over before the counter wraps.
    if (++m_epoch >= UINT32_MAX / 2 - 1) {
        std::fill(m_mark.begin(), m_mark.end(), 0);
        m_epoch = 1;
    }
}

std::int32_t CGTLinkCycleCheckerBase::Search(const CGTDependencyGraph& graph, CGTTask* target, CGTTask* start,
                                             const std::vector<CGTTask*>& path)
{
    if (m_mark.size() < graph.GetNodeCount())
        m_mark.resize(graph.GetNodeCount(), 0);
    const std::uint32_t onPath = m_epoch * 2;
    const std::uint32_t finished = onPath + 1;
    for (CGTTask* task : path)
        if (const std::uint32_t n = graph.FindNode(task); n != CGTDependencyGraph::kNoNode && m_mark[n] != finished)
            m_mark[n] = onPath;
    const std::uint32_t targetNode = graph.FindNode(target);
    const std::uint32_t startNode = graph.FindNode(start);
    if (startNode == CGTDependencyGraph::kNoNode)
        return 0; // no edges leave it
    if (m_mark[startNode] == onPath)
        return 1;
    if (m_mark[startNode] == finished)
        return 0; // searched through already, nothing found
    m_stack.clear();
    m_mark[startNode] = onPath;
    m_stack.push_back({startNode, 0});
    while (!m_stack.empty()) {
        Frame& top = m_stack.back();
        const std::span<const std::uint32_t> out = graph.GetOutEdges(top.node);
        if (top.next < out.size()) {
            const std::uint32_t next = graph.GetEdge(out[top.next++]).targetNode;
            if (next == targetNode || m_mark[next] == onPath)
                return 1;
            if (m_mark[next] == finished)
                continue;
            m_mark[next] = onPath;
            m_stack.push_back({next, 0}); // invalidates top
            continue;
        }
        m_mark[top.node] = finished;
        m_stack.pop_back();
    }
    return 0;
}

std::int32_t CGTLinkCycleCheckerBase::CheckLeaves(CGTTask* from, CGTTask* node)
{
    // The leaves below node in tree order, walked with a stack.
    std::vector<CGTTask*> stack{node};
    const std::vector<CGTTask*> path{from};
    while (!stack.empty()) {
        CGTTask* task = stack.back();
        stack.pop_back();
        if (!task)
            continue;
        if (task->GetChildCount() > 0) {
            for (std::int32_t i = task->GetChildCount(); i-- > 0;)
                stack.push_back(dynamic_cast<CGTTask*>(task->GetChild(i)));
            continue;
        }
        if (HasCycle(from, task, path) != 0)
            return 1;
    }
    return 0;
}

CGTProject* CGTLinkCycleCheckerBase::FindCommonProject(const CGTTask* a, const CGTTask* b) const
{
    CGTProject* pa = OwnProject(a);
    CGTProject* pb = OwnProject(b);
    if (!pa || !pb)
        return nullptr;
    if (pa == pb)
        return pa;
    std::set<CGTProject*> seen{pa, pb};
    for (CGTProject* p : {pa, pb}) {
        const CGTTreeItem* root = p->GetTree() ? p->GetTree()->GetRoot() : nullptr;
        for (std::int32_t i = 0; root && i < root->GetLinkedCount(); ++i) {
            const CGTTreeItem* copy = root->GetLinkedItem(i);
            CGTProject* host = copy ? copy->GetOwnerProject() : nullptr;
            if (host && !seen.insert(host).second)
                return host;
        }
    }
    return nullptr;
}

bool CGTLinkCycleCheckerBase::CollectHostProjects(CGTProject* x, std::set<CGTProject*>& projects) const
{
    auto* objects = GetCheckerContext().GetObjectManager();
    auto* manager =
        objects ? dynamic_cast<CGTProjectManager*>(objects->GetManagerObject(kGTClassProjectManager)) : nullptr;
    if (!manager || !x)
        return false;
    bool met = false;
    for (auto it = manager->GetProjects(); !it.IsEnd(); it.Next()) {
        auto* p = static_cast<CGTProject*>(it.GetCurrent());
        CGTTask* summary = p ? p->GetSummary() : nullptr;
        if (summary && summary->FindTreeItemOf(x) && !projects.insert(p).second)
            met = true;
    }
    return met;
}

// ---- CGTLinkCycleCheckerEx -------------------------------------------------------------------

void CGTLinkCycleCheckerEx::DeliverQueuedEvents()
{
    // Changes made earlier in the open update reach the graph before it is searched.
    CQNKernel* kernel = GetKernel();
    CQNKernelEventManager* events = kernel ? kernel->GetKernelEventManager() : nullptr;
    if (events && events->GetQueuedCount() > 0)
        events->DispatchEvents();
}

std::int32_t CGTLinkCycleCheckerEx::HasCycle(CGTTask* target, CGTTask* start, const std::vector<CGTTask*>& path)
{
    CGTDependencyManager* dependencies = GetDependencyManager();
    if (!dependencies)
        return 0;
    const CGTDependencyGraph& graph = dependencies->GetGraph();
    // A search of its own starts with fresh marks; inside a link check the marks are shared.
    if (!m_checking)
        SearchBegin(graph);
    return Search(graph, target, start, path);
}

std::int32_t CGTLinkCycleCheckerEx::CheckLink(CGTTask* from, CGTTask* to, std::int32_t, CGTLink*)
{
    DeliverQueuedEvents();
    if (!QN_ASSERT(from && to))
        return 1;
    if (from == to)
        return 1;
    CGTDependencyManager* dependencies = GetDependencyManager();
    if (!dependencies)
        return 0;
    if (dependencies->IsTaskBelow(from, to) || dependencies->IsTaskBelow(to, from))
        return 1;
    // One set of marks for every leaf: a task searched through from one leaf cannot reach the
    // predecessor from another either.
    SearchBegin(dependencies->GetGraph());
    m_checking = true;
    const std::int32_t result = CheckLeaves(from, to);
    m_checking = false;
    return result;
}

void CGTLinkCycleCheckerEx::ClearExtraEdges(std::uint32_t nodeCount)
{
    m_extraHead.assign(nodeCount, kNoExtra);
    m_extra.clear();
}

void CGTLinkCycleCheckerEx::AddExtraEdges(std::uint32_t fromNode, const std::vector<std::uint32_t>& leaves)
{
    if (fromNode >= m_extraHead.size())
        return; // a task without a node: nothing leads to it
    for (std::uint32_t leaf : leaves) {
        m_extra.push_back({leaf, m_extraHead[fromNode]});
        m_extraHead[fromNode] = static_cast<std::uint32_t>(m_extra.size() - 1);
    }
}

bool CGTLinkCycleCheckerEx::NextTarget(const CGTDependencyGraph& graph, WalkFrame& frame,
                                       std::uint32_t& target) const
{
    const std::span<const std::uint32_t> out = graph.GetOutEdges(frame.node);
    if (frame.nextOut < out.size()) {
        target = graph.GetEdge(out[frame.nextOut++]).targetNode;
        return true;
    }
    if (frame.nextExtra == kNoExtra)
        return false;
    target = m_extra[frame.nextExtra].target;
    frame.nextExtra = m_extra[frame.nextExtra].next;
    return true;
}

void CGTLinkCycleCheckerEx::MarkNodesReachingCycles(const CGTDependencyGraph& graph,
                                                    const std::vector<std::uint32_t>& roots)
{
    const std::uint32_t n = graph.GetNodeCount();
    m_reachesCycle.assign(n, 0);
    std::vector<std::int32_t> index(n, -1);
    std::vector<std::int32_t> low(n, 0);
    std::vector<std::uint8_t> onStack(n, 0);
    std::vector<std::uint32_t> stack;
    std::int32_t counter = 0;
    const auto open = [&](std::uint32_t v) {
        index[v] = low[v] = counter++;
        stack.push_back(v);
        onStack[v] = 1;
        m_walk.push_back(StartWalk(v));
    };
    for (std::uint32_t root : roots) {
        if (index[root] >= 0)
            continue;
        m_walk.clear();
        open(root);
        while (!m_walk.empty()) {
            WalkFrame& frame = m_walk.back();
            const std::uint32_t v = frame.node;
            std::uint32_t w = 0;
            if (NextTarget(graph, frame, w)) {
                if (w == v)
                    m_reachesCycle[v] = 1;
                else if (index[w] < 0)
                    open(w); // invalidates frame
                else if (onStack[w])
                    low[v] = std::min(low[v], index[w]);
                continue;
            }
            m_walk.pop_back();
            if (low[v] == index[v]) {
                // Every component after this one is done (Tarjan finds them in reverse
                // topological order): a single node reaches a cycle through them or not at all.
                std::size_t bottom = stack.size() - 1;
                while (stack[bottom] != v)
                    --bottom;
                bool reaches = stack.size() - bottom > 1 || m_reachesCycle[v];
                WalkFrame again = StartWalk(v);
                for (std::uint32_t t = 0; !reaches && NextTarget(graph, again, t);)
                    reaches = m_reachesCycle[t] != 0;
                for (std::size_t i = bottom; i < stack.size(); ++i) {
                    onStack[stack[i]] = 0;
                    m_reachesCycle[stack[i]] = reaches ? 1 : 0;
                }
                stack.resize(bottom);
            }
            if (!m_walk.empty())
                low[m_walk.back().node] = std::min(low[m_walk.back().node], low[v]);
        }
    }
}

bool CGTLinkCycleCheckerEx::ReachesOrCycles(const CGTDependencyGraph& graph, const std::vector<std::uint32_t>& leaves,
                                            std::uint32_t fromNode)
{
    const std::uint32_t onPath = BeginSearchMarks(graph.GetNodeCount());
    const std::uint32_t finished = onPath + 1;
    // As CheckLink: the predecessor counts as on every path, and the leaves share their marks.
    if (fromNode < m_searchMark.size())
        m_searchMark[fromNode] = onPath;
    for (std::uint32_t leaf : leaves) {
        if (m_searchMark[leaf] == onPath)
            return true;
        if (m_searchMark[leaf] == finished)
            continue;
        m_searchMark[leaf] = onPath;
        m_walk.assign(1, StartWalk(leaf));
        while (!m_walk.empty()) {
            WalkFrame& frame = m_walk.back();
            std::uint32_t w = 0;
            if (NextTarget(graph, frame, w)) {
                if (m_searchMark[w] == onPath)
                    return true;
                if (m_searchMark[w] != finished) {
                    m_searchMark[w] = onPath;
                    m_walk.push_back(StartWalk(w)); // invalidates frame
                }
                continue;
            }
            m_searchMark[frame.node] = finished;
            m_walk.pop_back();
        }
    }
    return false;
}

std::vector<std::int32_t> CGTLinkCycleCheckerEx::CheckLinks(const std::vector<std::pair<CGTTask*, CGTTask*>>& links,
                                                            const std::vector<bool>& makes,
                                                            const std::vector<std::uint32_t>& byAddress)
{
    DeliverQueuedEvents();
    std::vector<std::int32_t> result(links.size(), 0);
    CGTDependencyManager* dependencies = GetDependencyManager();
    if (!dependencies || links.empty())
        return result;
    const CGTDependencyGraph& graph = dependencies->GetGraph();
    const auto made = [&](std::size_t i) { return i < makes.size() && makes[i]; };
    // The tree's refusals; the rest take their edges into the pass. The leaves of every
    // link's successor lie in one list (a list per link was an allocation per link): link i's
    // are leafNodes[leafBegin[i] .. leafBegin[i + 1]), handed on through a reused copy.
    std::vector<std::uint32_t> leafNodes, leafBegin(links.size() + 1, 0), copy, one(1);
    const auto leaves = [&](std::size_t i) -> const std::vector<std::uint32_t>& {
        copy.assign(leafNodes.begin() + leafBegin[i], leafNodes.begin() + leafBegin[i + 1]);
        return copy;
    };
    // Each link's tree check and its tasks' nodes (a successor with children: its leaves'
    // nodes, walked afterwards) are taken in the order of the predecessors' addresses, so
    // that a batch in any order walks its tasks' memory forwards (as CreateLinks does).
    std::vector<std::uint32_t> fromNodes(links.size(), CGTDependencyGraph::kNoNode);
    std::vector<std::uint32_t> toNodes(links.size(), CGTDependencyGraph::kNoNode);
    std::vector<std::uint8_t> toHasChildren(links.size(), 0);
    const std::vector<std::uint32_t> ownOrder = byAddress.size() == links.size()
        ? std::vector<std::uint32_t>()
        : GTOrderByAddress(links.size(), [&](std::size_t k) { return links[k].first; });
    for (const std::uint32_t i : ownOrder.empty() ? byAddress : ownOrder) {
        const auto [from, to] = links[i];
        if (!QN_ASSERT(from && to) || from == to || dependencies->IsTaskBelow(from, to)
            || dependencies->IsTaskBelow(to, from)) {
            result[i] = 1;
            continue;
        }
        fromNodes[i] = graph.FindNode(from);
        toHasChildren[i] = to->GetChildCount() > 0;
        if (!toHasChildren[i])
            toNodes[i] = graph.FindNode(to);
    }
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (result[i] == 0 && toHasChildren[i])
            AppendLeafNodes(graph, links[i].second, leafNodes);
        else if (result[i] == 0 && toNodes[i] != CGTDependencyGraph::kNoNode)
            leafNodes.push_back(toNodes[i]);
        leafBegin[i + 1] = static_cast<std::uint32_t>(leafNodes.size());
    }
    // A single link over a graph that holds no cycle closes one only through itself: the
    // order the critical path left answers it without a pass over what the leaves reach.
    if (links.size() == 1 && result[0] == 0)
        if (const std::vector<std::int32_t>* rank = FindOrderOfAll(graph))
            if (const std::optional<bool> reaches = ReachesInRanks(graph, *rank, leafNodes, fromNodes[0])) {
                result[0] = *reaches ? 1 : 0;
                return result;
            }
    ClearExtraEdges(graph.GetNodeCount());
    m_extra.reserve(leafNodes.size()); // at most an edge per leaf: no copy at each doubling
    for (std::size_t i = 0; i < links.size(); ++i)
        if (result[i] == 0)
            AddExtraEdges(fromNodes[i], leaves(i));
    // Every leaf of the batch is a root.
    MarkNodesReachingCycles(graph, leafNodes);
    std::vector<std::uint8_t> nearCycle(links.size(), 0);
    bool anyNear = false;
    for (std::size_t i = 0; i < links.size(); ++i)
        for (std::uint32_t k = leafBegin[i]; k < leafBegin[i + 1]; ++k)
            if (result[i] == 0 && m_reachesCycle[leafNodes[k]]) {
                nearCycle[i] = 1;
                anyNear = true;
                break;
            }
    if (!anyNear)
        return result;
    ClearExtraEdges(graph.GetNodeCount());
    for (std::size_t i = 0; i < links.size(); ++i)
        if (result[i] == 0 && !nearCycle[i] && made(i))
            AddExtraEdges(fromNodes[i], leaves(i));
    if (!OrderNodes(graph)) {
        // A cycle the batch does not close: the links near it are searched one by one.
        for (std::size_t i = 0; i < links.size(); ++i) {
            if (!nearCycle[i])
                continue;
            if (ReachesOrCycles(graph, leaves(i), fromNodes[i]))
                result[i] = 1;
            else if (made(i))
                AddExtraEdges(fromNodes[i], leaves(i));
        }
        return result;
    }
    // The graph is acyclic: a topological order kept up to date link by link bounds each
    // search to the tasks between a backward link's ends in that order.
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (!nearCycle[i] || fromNodes[i] >= m_position.size())
            continue; // nothing leads to a task without a node
        if (ReachesInOrder(graph, leaves(i), fromNodes[i])) {
            result[i] = 1;
            continue;
        }
        if (!made(i))
            continue;
        for (std::uint32_t k = leafBegin[i]; k < leafBegin[i + 1]; ++k) {
            one[0] = leafNodes[k];
            AddExtraEdges(fromNodes[i], one);
            KeepOrderAfterEdge(graph, fromNodes[i], leafNodes[k]);
        }
    }
    return result;
}

const std::vector<std::int32_t>* CGTLinkCycleCheckerEx::FindOrderOfAll(const CGTDependencyGraph& graph) const
{
    auto* objects = GetKernelContext().GetObjectManager();
    auto* tasks = objects ? dynamic_cast<CGTTaskManager*>(objects->GetManagerObject(kGTClassTaskManager)) : nullptr;
    const std::vector<std::int32_t>* rank = tasks ? tasks->GetGraphOrderOfAll(graph) : nullptr;
    return rank && rank->size() == graph.GetNodeCount() ? rank : nullptr;
}

std::optional<bool> CGTLinkCycleCheckerEx::ReachesInRanks(const CGTDependencyGraph& graph,
                                                          const std::vector<std::int32_t>& rank,
                                                          const std::vector<std::uint32_t>& leaves,
                                                          std::uint32_t fromNode)
{
    if (fromNode >= rank.size())
        return false; // nothing leads to a task without a node
    // Every edge leads to a higher rank: a path from a leaf to the predecessor stays between
    // their ranks, so each side searches only there.
    const std::int32_t high = rank[fromNode];
    std::int32_t low = high;
    for (std::uint32_t leaf : leaves) {
        if (leaf == fromNode)
            return true;
        low = std::min(low, rank[leaf]);
    }
    if (low < 0 || high < 0)
        return std::nullopt;
    const std::uint32_t forward = BeginSearchMarks(graph.GetNodeCount());
    const std::uint32_t backward = forward + 1;
    m_found.clear();
    m_foundBack.clear();
    for (std::uint32_t leaf : leaves)
        if (rank[leaf] < high && m_searchMark[leaf] != forward) {
            m_searchMark[leaf] = forward;
            m_found.push_back(leaf);
        }
    m_searchMark[fromNode] = backward;
    m_foundBack.push_back(fromNode);
    // Breadth first from both ends, the side with fewer nodes waiting first: a side that runs
    // out has met all it can reach, and a path would have brought it to the other's marks.
    std::size_t nextForward = 0, nextBackward = 0;
    while (nextForward < m_found.size() && nextBackward < m_foundBack.size()) {
        if (m_found.size() - nextForward <= m_foundBack.size() - nextBackward) {
            for (std::uint32_t e : graph.GetOutEdges(m_found[nextForward++])) {
                const std::uint32_t w = graph.GetEdge(e).targetNode;
                if (m_searchMark[w] == backward)
                    return true;
                if (rank[w] < 0)
                    return std::nullopt;
                if (rank[w] < high && m_searchMark[w] != forward) {
                    m_searchMark[w] = forward;
                    m_found.push_back(w);
                }
            }
        } else {
            for (std::uint32_t e : graph.GetInEdges(m_foundBack[nextBackward++])) {
                const std::uint32_t w = graph.GetEdge(e).sourceNode;
                if (m_searchMark[w] == forward)
                    return true;
                if (rank[w] < 0)
                    return std::nullopt;
                if (rank[w] > low && m_searchMark[w] != backward) {
                    m_searchMark[w] = backward;
                    m_foundBack.push_back(w);
                }
            }
        }
    }
    return false;
}

bool CGTLinkCycleCheckerEx::OrderNodes(const CGTDependencyGraph& graph)
{
    // Kahn's order over the graph's edges and the extra ones.
    const std::uint32_t n = graph.GetNodeCount();
    std::vector<std::uint32_t> inDegree(n, 0);
    for (std::uint32_t v = 0; v < n; ++v) {
        WalkFrame frame = StartWalk(v);
        for (std::uint32_t w = 0; NextTarget(graph, frame, w);)
            ++inDegree[w];
    }
    m_atPosition.clear();
    m_atPosition.reserve(n);
    for (std::uint32_t v = 0; v < n; ++v)
        if (inDegree[v] == 0)
            m_atPosition.push_back(v);
    for (std::size_t k = 0; k < m_atPosition.size(); ++k) {
        WalkFrame frame = StartWalk(m_atPosition[k]);
        for (std::uint32_t w = 0; NextTarget(graph, frame, w);)
            if (--inDegree[w] == 0)
                m_atPosition.push_back(w);
    }
    if (m_atPosition.size() != n)
        return false;
    m_position.assign(n, 0);
    for (std::uint32_t k = 0; k < n; ++k)
        m_position[m_atPosition[k]] = k;
    return true;
}

std::uint32_t CGTLinkCycleCheckerEx::BeginSearchMarks(std::uint32_t nodeCount)
{
    if (m_searchMark.size() < nodeCount)
        m_searchMark.resize(nodeCount, 0);
    if (++m_searchEpoch >= UINT32_MAX / 2 - 1) {
        std::fill(m_searchMark.begin(), m_searchMark.end(), 0);
        m_searchEpoch = 1;
    }
    return m_searchEpoch * 2;
}

void CGTLinkCycleCheckerEx::WalkBefore(const CGTDependencyGraph& graph, std::uint32_t start, std::uint32_t bound,
                                       std::uint32_t seen)
{
    // Every node reachable from start lies after it in the order: the walk stays in the
    // stretch from start up to the bound.
    m_found.clear();
    if (m_searchMark[start] == seen || m_position[start] > bound)
        return;
    m_searchMark[start] = seen;
    m_found.push_back(start);
    for (std::size_t k = 0; k < m_found.size(); ++k) {
        WalkFrame frame = StartWalk(m_found[k]);
        for (std::uint32_t w = 0; NextTarget(graph, frame, w);)
            if (m_position[w] <= bound && m_searchMark[w] != seen) {
                m_searchMark[w] = seen;
                m_found.push_back(w);
            }
    }
}

bool CGTLinkCycleCheckerEx::ReachesInOrder(const CGTDependencyGraph& graph, const std::vector<std::uint32_t>& leaves,
                                           std::uint32_t fromNode)
{
    const std::uint32_t seen = BeginSearchMarks(graph.GetNodeCount());
    for (std::uint32_t leaf : leaves) {
        if (leaf == fromNode)
            return true;
        WalkBefore(graph, leaf, m_position[fromNode], seen);
        if (m_searchMark[fromNode] == seen)
            return true;
    }
    return false;
}

void CGTLinkCycleCheckerEx::KeepOrderAfterEdge(const CGTDependencyGraph& graph, std::uint32_t fromNode,
                                               std::uint32_t toNode)
{
    const std::uint32_t low = m_position[toNode];
    const std::uint32_t high = m_position[fromNode];
    if (low > high)
        return; // already in order
    // The nodes of the stretch reached from the new edge's end move behind the rest of it,
    // each part in its old order.
    const std::uint32_t seen = BeginSearchMarks(graph.GetNodeCount());
    WalkBefore(graph, toNode, high, seen);
    std::vector<std::uint32_t> moved;
    std::uint32_t next = low;
    for (std::uint32_t k = low; k <= high; ++k) {
        const std::uint32_t v = m_atPosition[k];
        if (m_searchMark[v] == seen)
            moved.push_back(v);
        else
            m_atPosition[next++] = v;
    }
    for (std::uint32_t v : moved)
        m_atPosition[next++] = v;
    for (std::uint32_t k = low; k <= high; ++k)
        m_position[m_atPosition[k]] = k;
}

bool CGTLinkCycleCheckerEx::IsLinkInsideTree(CGTLink* link)
{
    if (!link)
        return false;
    const CGTLinkFields& fields = link->Fields();
    return FindCommonProject(fields.from.Get(), fields.to.Get()) != nullptr;
}

std::int32_t CGTLinkCycleCheckerEx::CheckSubproject(IGTProject* project, IGTTask* task, std::int32_t)
{
    DeliverQueuedEvents();
    auto* r = dynamic_cast<CGTProject*>(project);
    auto* s = dynamic_cast<CGTTask*>(task);
    if (!r || !s)
        return 5;
    if (FindCommonProject(r->GetSummary(), s))
        return 1;
    std::set<CGTProject*> projects;
    CollectHostProjects(r, projects);
    if (CollectHostProjects(OwnProject(s), projects))
        return 1;
    return 0;
}
