#include "model/GTLinkCycleChecker.h"

#include "model/GTDependencyManager.h"
#include "model/GTLink.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"

namespace {

CGTProject* OwnProject(const CGTTask* task)
{
    const CGTTreeItem* item = task ? task->GetItem() : nullptr;
    return item ? item->GetOwnerProject() : nullptr;
}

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
        const std::vector<std::uint32_t>& out = graph.GetOutEdges(top.node);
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
