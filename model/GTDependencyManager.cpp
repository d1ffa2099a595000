#include "model/GTDependencyManager.h"

#include "kernel/QNStateUndoManager.h"
#include "model/GTEventManager.h"
#include "model/GTExactCast.h"
#include "model/GTLinkManager.h"
#include "model/GTPrefetch.h"
#include "model/GTProject.h"
#include "model/GTTaskManager.h"
#include "model/GTTaskWalk.h"
#include "model/GTTreeItem.h"

#include <algorithm>
#include <unordered_set>

namespace {

bool IsLive(const CQNKernelObject* object)
{
    return object && !object->IsDeleted();
}

CGTTask* TaskOf(const CGTTreeItem* item)
{
    return item ? GTExactCast<CGTTask>(item->GetObject()) : nullptr;
}

bool HasChildren(const CGTTask* task)
{
    return task && task->GetChildCount() > 0;
}

CGTTreeItem* ItemIn(const CGTTask* task, const CGTProject* project)
{
    return project ? dynamic_cast<CGTTreeItem*>(task->FindTreeItemOf(const_cast<CGTProject*>(project))) : nullptr;
}

// The task's own item, then its linked copies.
template <class F>
void ForEachItem(const CGTTask* task, F&& f)
{
    CGTTreeItem* item = task ? task->GetItem() : nullptr;
    if (!item)
        return;
    f(item);
    for (std::int32_t i = 0; i < item->GetLinkedCount(); ++i)
        if (CGTTreeItem* copy = item->GetLinkedItem(i))
            f(copy);
}

// Every task above the task in any tree that shows it, each once, nearest first per tree.
// One tree holds a task once, so only a task with linked copies can meet one twice: linear in
// the depth either way (a deep outline asks this of every task).
std::vector<CGTTask*> AncestorTasks(const CGTTask* task)
{
    std::vector<CGTTask*> result;
    const CGTTreeItem* own = task ? task->GetItem() : nullptr;
    const bool copies = own && own->GetLinkedCount() > 0;
    std::unordered_set<const CGTTask*> seen;
    ForEachItem(task, [&](CGTTreeItem* item) {
        for (CGTTreeItem* a = item->GetParentItem(); a; a = a->GetParentItem())
            if (CGTTask* t = TaskOf(a); t && (!copies || seen.insert(t).second))
                result.push_back(t);
    });
    return result;
}

bool ByID(const CGTLink* a, const CGTLink* b)
{
    return a->GetID() < b->GetID();
}

constexpr int kMaxStepDeletions = 64;
constexpr std::size_t kKeptChanges = 1024;
// The first format whose tasks store their critical-path results.
constexpr std::int32_t kFirstVersionWithCriticalPath = 10;

} // namespace

namespace {

// Whether putting back this record leaves the graph as it was: the graph is made of the live
// tasks, the tree and the links only, so a task's own fields (dates, names, results) and the
// objects beside the graph do not touch it. Anything else counts as a change.
bool LeavesGraph(std::int32_t kind, CQNStateUndoObject* restored)
{
    // The views' rows, cells and drawings share the undo history but are no part of the graph.
    const CQNKernelObject* object = AsKernelObject(restored);
    if (!object)
        return true;
    const nb_ClassID id = object->GetClassID();
    if (id == kGTClassTask || id == kGTClassProject)
        return kind == CQNStateUndoObject::kRestoredChanged;
    // The dependency manager's record is its graph revision, which IsGraphCurrent compares.
    return id == kGTClassDependencyManager || id == kGTClassResource || id == kGTClassResourceManager
           || id == kGTClassAssignment || id == kGTClassAssignmentManager || id == kGTClassCalendarMS
           || id == kGTClassWPCalendarMS || id == kGTClassCalendarManagerMS;
}

} // namespace

bool CGTDependencyManagerUndoRedoListener::OnNotify(CQNBroadcaster*, CQNNotification* notification)
{
    auto* restored = dynamic_cast<CQNStateUndoNotification*>(notification);
    if (!restored || (restored->GetCode() != 0 && restored->GetCode() != 1))
        return false;
    // A step that moved dates only (the usual edit) keeps the graph, and with it the order
    // the critical path found; a step that touched the tree or the links has it patched.
    for (const auto& [kind, object] : restored->GetRestoreList())
        if (!LeavesGraph(kind, object)) {
            if (!m_manager.PatchAfterRestore(restored->GetRestoreList()))
                m_manager.Invalidate();
            break;
        }
    return true;
}

CGTDependencyManager::CGTDependencyManager(CQNKernelContext& context)
    : CQNKernelManager(context), m_undoListener(std::make_unique<CGTDependencyManagerUndoRedoListener>(*this))
{
    if (CQNStateUndoManager* undo = context.GetUndoManager())
        undo->AddListener(m_undoListener.get());
}

CGTDependencyManager::~CGTDependencyManager() = default;

CGTDependencyManager* CGTDependencyManager::Find(CQNKernel* kernel)
{
    auto* objects = kernel ? kernel->GetObjectManager() : nullptr;
    return objects ? GTExactCast<CGTDependencyManager>(objects->GetManagerObject(kGTClassDependencyManager))
                   : nullptr;
}

void CGTDependencyManager::Init()
{
    if (CQNKernel* kernel = GetKernel())
        if (CQNKernelEventManager* events = kernel->GetKernelEventManager())
            events->AddListener(this);
}

CGTLinkManager* CGTDependencyManager::GetLinkManager() const
{
    return m_links.Get(GetContext());
}

bool CGTDependencyManager::IsGraphCurrent() const
{
    const auto* p = ReadStateT<CGTDependencyManagerProp>();
    return m_built && p && p->revision == m_graphRevision;
}

void CGTDependencyManager::NoteGraphChanged()
{
    // Only a change made while an update is still open can be rolled back by a cancel; the
    // record's revision tells the graph that it happened. Undo and redo are told by the
    // state-undo manager's notification.
    CQNKernel* kernel = GetKernel();
    if (!kernel || kernel->GetUpdateCount() == 0)
        return;
    auto* p = GetStateT<CGTDependencyManagerProp>();
    if (!p)
        return;
    p->revision = m_nextRevision++;
    m_graphRevision = p->revision;
}

void CGTDependencyManager::NoteSettled()
{
    CQNKernel* kernel = GetKernel();
    if (IsGraphCurrent() && (!kernel || kernel->GetUpdateCount() == 0 || kernel->IsDispatching()))
        m_settledGraphRevision = m_graph.GetRevision();
}

// ---- building ------------------------------------------------------------------------------

void CGTDependencyManager::ConnectTask(CGTTask* task)
{
    if (!IsLive(task))
        return;
    m_graph.AddNode(task);
    CGTTreeItem* item = task->GetItem();
    if (!item)
        return;
    if (CGTTask* parent = TaskOf(item->GetParentItem()))
        m_graph.AddEdge(task, parent, nullptr);
    for (std::int32_t i = 0; i < item->GetLinkedCount(); ++i) {
        CGTTreeItem* copy = item->GetLinkedItem(i);
        if (CGTTask* parent = copy ? TaskOf(copy->GetParentItem()) : nullptr)
            m_graph.AddEdge(task, parent, nullptr); // a parent task met twice keeps one edge
    }
}

void CGTDependencyManager::AddLinkEdges(CGTTask* from, CGTTask* to, CGTLink* link,
                                        std::vector<CGTDependencyGraph::NewEdge>* batch)
{
    const auto add = [&](CGTTask* target) {
        if (batch)
            batch->push_back({from, target, link});
        else
            m_graph.AddEdge(from, target, link);
    };
    // Most links end at a leaf: one edge, no stack.
    if (!to)
        return;
    if (!HasChildren(to) || IsTaskBelow(from, to)) {
        add(to);
        return;
    }
    // Down to the leaves with a stack (a phase may be as deep as the tree), children in order.
    std::vector<CGTTask*> stack{to};
    while (!stack.empty()) {
        CGTTask* node = stack.back();
        stack.pop_back();
        if (!node)
            continue;
        if (!HasChildren(node) || IsTaskBelow(from, node)) {
            add(node);
            continue;
        }
        for (std::int32_t i = node->GetChildCount(); i-- > 0;)
            stack.push_back(dynamic_cast<CGTTask*>(node->GetChild(i)));
    }
}

bool CGTDependencyManager::EdgeGoesTo(const CGTTask* from, const CGTTask* to, const CGTTask* target) const
{
    if (!from || !to || !target)
        return false;
    const bool stopsAtTarget = !HasChildren(target) || IsTaskBelow(from, target);
    if (to == target)
        return stopsAtTarget;
    if (!HasChildren(to) || IsTaskBelow(from, to))
        return false;
    const CGTTreeItem* toItem = to->GetItem();
    const CGTTreeItem* item = toItem ? ItemIn(target, toItem->GetOwnerProject()) : nullptr;
    if (!item)
        return false;
    // Every phase between the link's successor and the target must pass the edges on down.
    const CGTTreeItem* a = item->GetParentItem();
    for (; a && a != toItem; a = a->GetParentItem())
        if (IsTaskBelow(from, TaskOf(a)))
            return false;
    return a == toItem && stopsAtTarget;
}

void CGTDependencyManager::RemoveLinkEdges(CGTTask* from, CGTTask* to)
{
    if (!from || !to)
        return;
    if (from->IsDeleted() || to->IsDeleted()) {
        if (from->IsDeleted())
            m_graph.RemoveNode(from);
        if (to->IsDeleted())
            m_graph.RemoveNode(to);
        return;
    }
    std::vector<CGTTask*> stack{to};
    while (!stack.empty()) {
        CGTTask* node = stack.back();
        stack.pop_back();
        if (!node)
            continue;
        if (!HasChildren(node) || IsTaskBelow(from, node)) {
            const CGTGraphItem* edge = m_graph.FindEdge(from, node);
            if (!edge || !edge->link)
                continue; // structural edges are the tree's, not the link's
            m_graph.RemoveEdge(from, node);
            ReconnectPair(from, node);
            continue;
        }
        for (std::int32_t i = node->GetChildCount(); i-- > 0;)
            stack.push_back(dynamic_cast<CGTTask*>(node->GetChild(i)));
    }
}

bool CGTDependencyManager::RemoveEdgesOfLink(CGTLink* link)
{
    std::vector<std::pair<CGTTask*, CGTTask*>> ends;
    for (std::uint32_t e = m_graph.FirstEdgeOfLink(link); e != CGTDependencyGraph::kNoEdge;
         e = m_graph.GetEdge(e).nextOfLink)
        ends.emplace_back(m_graph.GetSource(m_graph.GetEdge(e)), m_graph.GetTarget(m_graph.GetEdge(e)));
    for (const auto& [source, target] : ends) {
        m_graph.RemoveEdge(source, target);
        ReconnectPair(source, target);
    }
    return !ends.empty();
}

void CGTDependencyManager::ReconnectPair(CGTTask* from, CGTTask* target)
{
    // Another link of the same predecessor may give the same edge (one into the phase above
    // the removed link's successor): the first such link in list order carries it.
    CGTLinkManager* links = GetLinkManager();
    if (!links)
        return;
    const std::span<CGTLink* const> fromLinks = links->GetLinksFromTask(from);
    std::vector<CGTLink*> candidates(fromLinks.begin(), fromLinks.end());
    std::sort(candidates.begin(), candidates.end(), ByID);
    for (CGTLink* link : candidates)
        if (IsLive(link) && IsLive(link->GetToTask()) && EdgeGoesTo(from, link->GetToTask(), target)) {
            m_graph.AddEdge(from, target, link);
            return;
        }
}

void CGTDependencyManager::ConnectFromPhaseLinks(CGTTask* task)
{
    CGTLinkManager* links = GetLinkManager();
    if (!links || !IsLive(task))
        return;
    const std::span<CGTLink* const> toLinks = links->GetLinksToTask(task);
    std::vector<CGTLink*> candidates(toLinks.begin(), toLinks.end());
    for (CGTTask* phase : AncestorTasks(task)) {
        const std::span<CGTLink* const> into = links->GetLinksToTask(phase);
        candidates.insert(candidates.end(), into.begin(), into.end());
    }
    std::sort(candidates.begin(), candidates.end(), ByID);
    for (CGTLink* link : candidates) {
        CGTTask* from = link->GetFromTask();
        if (IsLive(link) && IsLive(from) && EdgeGoesTo(from, link->GetToTask(), task))
            m_graph.AddEdge(from, task, link);
    }
}

void CGTDependencyManager::DropLinkEdgesInto(CGTTreeItem* item)
{
    CGTTask* phase = TaskOf(item);
    if (!phase || !item || item->GetChildCount() == 0)
        return;
    const std::uint32_t node = m_graph.FindNode(phase);
    if (node == CGTDependencyGraph::kNoNode || m_graph.GetLinkInCount(node) == 0)
        return;
    std::vector<CGTTask*> sources;
    for (std::uint32_t e : m_graph.GetInEdges(node)) {
        const CGTGraphItem& edge = m_graph.GetEdge(e);
        // A predecessor below the phase keeps its edge to the phase itself.
        if (edge.link && !IsTaskBelow(m_graph.GetSource(edge), phase))
            sources.push_back(m_graph.GetSource(edge));
    }
    for (CGTTask* source : sources)
        m_graph.RemoveEdge(source, phase);
}

bool CGTDependencyManager::BuildGraph(bool force)
{
    if (!force && IsGraphCurrent())
        return true;
    m_graph.Clear();
    auto* objects = GetContext().GetObjectManager();
    auto* tasks = objects ? dynamic_cast<CGTTaskManager*>(objects->GetManagerObject(kGTClassTaskManager)) : nullptr;
    CGTLinkManager* links = GetLinkManager();
    // An edge to its parent per task and, mostly, one per link.
    const std::size_t taskCount = tasks ? tasks->GetTaskCount() : 0;
    m_graph.Reserve(taskCount, taskCount + (links ? links->GetLinkCount() : 0));
    if (tasks)
        for (std::size_t i = 0, n = tasks->GetTaskCount(); i < n; ++i)
            ConnectTask(tasks->GetTaskAt(i));
    // The same pass builds the link manager's per-task lists when they are behind (an open).
    if (links) {
        std::vector<CGTDependencyGraph::NewEdge> batch;
        batch.reserve(links->GetLinkCount());
        links->ForEachLink([&](CGTLink* link) {
            if (IsLive(link->GetFromTask()) && IsLive(link->GetToTask()))
                AddLinkEdges(link->GetFromTask(), link->GetToTask(), link, &batch);
        });
        m_graph.AddEdges(batch);
    }
    m_built = true;
    const auto* p = ReadStateT<CGTDependencyManagerProp>();
    m_graphRevision = p ? p->revision : 0;
    NoteGraphChanged();
    NoteSettled();
    return true;
}

void CGTDependencyManager::ReconnectSource(CGTTask* task)
{
    m_graph.RemoveOutEdges(task);
    // As BuildGraph makes them: the structural edges first, then the links in list order (the
    // first link that gives an edge carries it).
    ConnectTask(task);
    if (CGTLinkManager* links = GetLinkManager()) {
        // Making edges changes the graph only, never the link lists.
        const std::span<CGTLink* const> from = links->GetLinksFromTask(task);
        for (CGTLink* link : from)
            if (IsLive(link) && IsLive(link->GetToTask()))
                AddLinkEdges(task, link->GetToTask(), link);
    }
}

bool CGTDependencyManager::DropGoneLinkEdges(CGTLinkManager& links, CGTLink* link)
{
    if (IsLive(link))
        return false;
    std::vector<std::pair<CGTTask*, CGTTask*>> ends;
    for (std::uint32_t e = m_graph.FirstEdgeOfLink(link); e != CGTDependencyGraph::kNoEdge;
         e = m_graph.GetEdge(e).nextOfLink)
        ends.emplace_back(m_graph.GetSource(m_graph.GetEdge(e)), m_graph.GetTarget(m_graph.GetEdge(e)));
    // Where another link of the predecessor gives the same edge, that one carries it now, in
    // its place among the predecessor's edges: those are made again in order.
    for (const auto& [source, target] : ends)
        for (CGTLink* other : links.GetLinksFromTask(source))
            if (other != link && IsLive(other) && IsLive(other->GetToTask()) &&
                EdgeGoesTo(source, other->GetToTask(), target))
                return false;
    for (const auto& [source, target] : ends)
        m_graph.RemoveEdge(source, target);
    return true;
}

bool CGTDependencyManager::PatchAfterRestore(const std::vector<std::pair<std::int32_t, CQNStateUndoObject*>>& restored)
{
    CGTLinkManager* links = GetLinkManager();
    if (!m_built || m_graph.GetRevision() != m_settledGraphRevision || !links)
        return false;
    std::vector<CGTLink*> restoredLinks;
    std::vector<CGTTask*> created, deleted, itemTasks;
    std::size_t createdItems = 0, deletedItems = 0;
    for (const auto& [kind, object] : restored) {
        // The views' objects are no part of the graph.
        CQNKernelObject* kernelObject = AsKernelObject(object);
        if (!kernelObject)
            continue;
        // A step of a large edit restores mostly tasks' fields and tree items: those skip the
        // cross casts.
        if (typeid(*kernelObject) == typeid(CGTTreeItem)) {
            auto* item = static_cast<CGTTreeItem*>(kernelObject);
            // An item that kept its parent and object changed only its children's list.
            if (kind == CQNStateUndoObject::kRestoredChanged && item->KeptItsPlace())
                continue;
        }
        if (CGTTask* task = GTExactCast<CGTTask>(kernelObject)) {
            if (kind == CQNStateUndoObject::kRestoredCreated)
                created.push_back(task);
            else if (kind == CQNStateUndoObject::kRestoredDeleted)
                deleted.push_back(task);
            continue;
        }
        const nb_ClassID id = kernelObject->GetClassID();
        if (id == kGTClassProject && kind != CQNStateUndoObject::kRestoredChanged)
            return false;
        if (id == kGTClassLink) {
            if (auto* link = dynamic_cast<CGTLink*>(kernelObject))
                restoredLinks.push_back(link);
        } else if (id == kGTClassTask) {
            auto* task = dynamic_cast<CGTTask*>(kernelObject);
            if (task && kind == CQNStateUndoObject::kRestoredCreated)
                created.push_back(task);
            else if (task && kind == CQNStateUndoObject::kRestoredDeleted)
                deleted.push_back(task);
        } else if (id == kGTClassTreeItem) {
            auto* item = GTExactCast<CGTTreeItem>(kernelObject);
            if (!item)
                continue; // one that kept its place was passed over above
            if (kind == CQNStateUndoObject::kRestoredDeleted) {
                ++deletedItems; // a deleted item reads nothing: its task tells
                continue;
            }
            if (kind == CQNStateUndoObject::kRestoredCreated)
                ++createdItems;
            if (!item->IsMaster() || item->GetLinkedCount() > 0)
                return false;
            if (CGTTask* task = TaskOf(item))
                itemTasks.push_back(task);
        }
    }
    // Every task comes and goes with its own item; an item on its own is a linked copy's.
    if (createdItems != created.size() || deletedItems != deleted.size())
        return false;

    std::unordered_set<CGTTask*> sources;      // tasks whose outgoing edges are made again
    std::vector<CGTTask*> changedParents;       // tasks whose list of children changed
    std::vector<CGTTask*> moved;                // tasks under another parent than before
    const auto parentTask = [](const CGTTask* task) {
        const CGTTreeItem* item = task ? task->GetItem() : nullptr;
        return item ? TaskOf(item->GetParentItem()) : nullptr;
    };
    const auto oldParents = [&](const CGTTask* task, std::vector<CGTTask*>& out) {
        for (std::uint32_t e : m_graph.GetOutEdges(m_graph.FindNode(task)))
            if (!m_graph.GetEdge(e).link)
                out.push_back(m_graph.GetTarget(m_graph.GetEdge(e)));
    };
    // The links' predecessors before (the sources of the edges they carry) and now. In a step
    // of links alone, a link that went (a make undone, a deletion redone) takes out just its
    // edges, unless another link of its predecessor gives one of them: the rest of the
    // predecessor's edges stand as they were.
    const bool linksOnly = created.empty() && deleted.empty() && itemTasks.empty();
    for (CGTLink* link : restoredLinks) {
        if (linksOnly && DropGoneLinkEdges(*links, link))
            continue;
        for (std::uint32_t e = m_graph.FirstEdgeOfLink(link); e != CGTDependencyGraph::kNoEdge;
             e = m_graph.GetEdge(e).nextOfLink)
            sources.insert(m_graph.GetSource(m_graph.GetEdge(e)));
        if (IsLive(link) && IsLive(link->GetFromTask()))
            sources.insert(link->GetFromTask());
    }
    for (CGTTask* task : deleted) {
        oldParents(task, changedParents);
        m_graph.RemoveNode(task);
    }
    for (CGTTask* task : itemTasks) {
        if (!IsLive(task) || !m_graph.HasNode(task))
            continue; // deleted, or made again below
        CGTTask* now = parentTask(task);
        std::size_t structural = 0;
        bool same = true;
        for (std::uint32_t e : m_graph.GetOutEdges(m_graph.FindNode(task)))
            if (const CGTGraphItem& edge = m_graph.GetEdge(e); !edge.link) {
                ++structural;
                same = same && m_graph.GetTarget(edge) == now;
            }
        if (same && structural == (now ? 1u : 0u))
            continue;
        oldParents(task, changedParents);
        if (now)
            changedParents.push_back(now);
        moved.push_back(task);
        sources.insert(task);
    }
    for (CGTTask* task : created) {
        if (!IsLive(task))
            continue;
        m_graph.AddNode(task);
        sources.insert(task);
        if (CGTTask* parent = parentTask(task))
            changedParents.push_back(parent);
    }
    ReconnectAfterMoves(moved, changedParents, sources);
    const auto* p = ReadStateT<CGTDependencyManagerProp>();
    m_graphRevision = p ? p->revision : 0;
    NoteSettled();
    return true;
}

void CGTDependencyManager::ReconnectAfterMoves(const std::vector<CGTTask*>& moved, const std::vector<CGTTask*>& parents,
                                               std::unordered_set<CGTTask*>& sources)
{
    CGTLinkManager* links = GetLinkManager();
    if (!links)
        return;
    const auto parentTask = [](const CGTTask* task) {
        const CGTTreeItem* item = task ? task->GetItem() : nullptr;
        return item ? TaskOf(item->GetParentItem()) : nullptr;
    };
    // A link into a phase goes to the leaves below it: the links into every task above a
    // changed list of children may give other edges now.
    std::unordered_set<const CGTTask*> above;
    for (CGTTask* parent : parents)
        for (CGTTask* t = parent; IsLive(t) && above.insert(t).second; t = parentTask(t))
            for (CGTLink* link : links->GetLinksToTask(t))
                if (IsLive(link) && IsLive(link->GetFromTask()))
                    sources.insert(link->GetFromTask());
    // A link the move cut (an indent's link from the new parent) is out of the lists already,
    // its delete event queued for the next pass: its predecessor is made again now, or its
    // edge stays for this pass as a cycle through the new parent that the recalculation meets.
    const auto cutInto = [&](const CGTTask* t) {
        const std::uint32_t node = m_graph.FindNode(t);
        if (node == CGTDependencyGraph::kNoNode)
            return;
        for (std::uint32_t e : m_graph.GetInEdges(node))
            if (const CGTGraphItem& edge = m_graph.GetEdge(e);
                edge.link && !IsLive(edge.link) && IsLive(m_graph.GetSource(edge)))
                sources.insert(m_graph.GetSource(edge));
    };
    // A task at or below a moved one may stop (or start) lying below the successor of its
    // links, and a moved one has another parent edge.
    for (CGTTask* task : moved) {
        if (!IsLive(task))
            continue;
        sources.insert(task);
        cutInto(task);
        GTWalkTasksBelow(task, [&](CGTTask* t) {
            cutInto(t);
            if (!links->GetLinksFromTask(t).empty())
                sources.insert(t);
            return true;
        });
    }
    for (CGTTask* task : sources)
        if (IsLive(task))
            ReconnectSource(task);
}

const CGTDependencyGraph& CGTDependencyManager::GetGraph()
{
    BuildGraph(false);
    return m_graph;
}

void CGTDependencyManager::OnObjectsPasted(const std::vector<std::int32_t>& newIds,
                                           const std::map<std::uint32_t, std::uint32_t>&)
{
    m_pastedIds = newIds;
}

void CGTDependencyManager::AfterLoad()
{
    // A paste onto a graph that matched the model before changes the graph as the redo of that
    // paste would: the restore's patch adds the new tasks and links. Anything it cannot patch
    // (projects, linked copies) and an open are built whole.
    std::vector<std::int32_t> pasted;
    pasted.swap(m_pastedIds);
    bool patched = false;
    if (auto* objects = GetContext().GetObjectManager(); !pasted.empty() && objects && IsGraphCurrent()) {
        std::vector<std::pair<std::int32_t, CQNStateUndoObject*>> made;
        made.reserve(pasted.size());
        for (std::int32_t id : pasted)
            if (auto* object = dynamic_cast<CQNKernelObject*>(objects->FindObject(id)))
                made.emplace_back(CQNStateUndoObject::kRestoredCreated, object);
        patched = PatchAfterRestore(made);
        if (patched) {
            NoteGraphChanged();
            NoteSettled();
        }
    }
    if (!patched)
        BuildGraph(true);
    // Data older than format 10 (a file, or clipboard data after a paste) holds no early and
    // late dates, slacks or critical flags: the critical path fills them in, inside the load's
    // update. A load that failed has been rolled back by now (no update is open) and leaves
    // the workspace as it was.
    auto* objects = GetContext().GetObjectManager();
    CQNKernel* kernel = GetKernel();
    const std::int32_t version = objects ? objects->GetStoredFormatVersion() : -1;
    if (version < 0 || version >= kFirstVersionWithCriticalPath || !kernel || kernel->GetUpdateCount() == 0)
        return;
    if (auto* tasks = dynamic_cast<CGTTaskManager*>(objects->GetManagerObject(kGTClassTaskManager)))
        tasks->CalcCriticalPath();
}

// ---- queries -------------------------------------------------------------------------------

bool CGTDependencyManager::GetSuccessorLinks(CGTTask* task, std::vector<CGTTaskLink>& out)
{
    out.clear();
    const CGTDependencyGraph& graph = GetGraph();
    for (std::uint32_t e : graph.GetOutEdges(graph.FindNode(task)))
        out.push_back({graph.GetTarget(graph.GetEdge(e)), graph.GetEdge(e).link});
    return !out.empty();
}

bool CGTDependencyManager::GetPredecessorLinks(CGTTask* task, std::vector<CGTTaskLink>& out)
{
    out.clear();
    const CGTDependencyGraph& graph = GetGraph();
    for (std::uint32_t e : graph.GetInEdges(graph.FindNode(task)))
        out.push_back({graph.GetSource(graph.GetEdge(e)), graph.GetEdge(e).link});
    return !out.empty();
}

bool CGTDependencyManager::GetStartTasks(std::vector<CGTTask*>& out)
{
    out.clear();
    const CGTDependencyGraph& graph = GetGraph();
    auto* objects = GetContext().GetObjectManager();
    auto* tasks = objects ? dynamic_cast<CGTTaskManager*>(objects->GetManagerObject(kGTClassTaskManager)) : nullptr;
    if (!tasks)
        return false;
    for (std::size_t i = 0, n = tasks->GetTaskCount(); i < n; ++i) {
        CGTTask* task = tasks->GetTaskAt(i);
        if (!IsLive(task) || !task->GetItem() || !task->GetItem()->GetParentItem())
            continue;
        if (graph.GetInEdges(graph.FindNode(task)).empty())
            out.push_back(task);
    }
    return !out.empty();
}

bool CGTDependencyManager::GetEndTasks(std::vector<CGTTask*>& out)
{
    out.clear();
    const CGTDependencyGraph& graph = GetGraph();
    auto* objects = GetContext().GetObjectManager();
    auto* tasks = objects ? dynamic_cast<CGTTaskManager*>(objects->GetManagerObject(kGTClassTaskManager)) : nullptr;
    if (!tasks)
        return false;
    for (std::size_t i = 0, n = tasks->GetTaskCount(); i < n; ++i) {
        CGTTask* task = tasks->GetTaskAt(i);
        if (IsLive(task) && graph.GetOutEdges(graph.FindNode(task)).empty())
            out.push_back(task);
    }
    return !out.empty();
}

std::size_t CGTDependencyManager::GetPredecessorsOf(CGTTask* task, std::vector<CGTPredecessorInfo>& out)
{
    out.clear();
    CGTLinkManager* links = GetLinkManager();
    if (!links || !task)
        return 0;
    if (links->GetLinkCount() == 0)
        return 0; // a workspace being built (an import) asks this of every task it makes
    const std::span<CGTLink* const> direct = links->GetLinksToTask(task);
    // Links into a phase above the task bound it when the task shows below that phase in
    // the phase's own project. Every recalculation asks this: the list is only made when a
    // phase adds to it.
    std::vector<CGTLink*> found;
    const auto addPhase = [&](CGTTask* phase) {
        const std::span<CGTLink* const> into = links->GetLinksToTask(phase);
        if (into.empty())
            return;
        const CGTTreeItem* phaseItem = phase->GetItem();
        const CGTTreeItem* item = phaseItem ? ItemIn(task, phaseItem->GetOwnerProject()) : nullptr;
        if (!item || item == phaseItem || !item->IsDescendantOf(phaseItem))
            return;
        if (found.empty())
            found.assign(direct.begin(), direct.end());
        found.insert(found.end(), into.begin(), into.end());
    };
    const CGTTreeItem* own = task->GetItem();
    if (own && own->GetLinkedCount() == 0) {
        for (const CGTTreeItem* a = own->GetParentItem(); a; a = a->GetParentItem())
            if (CGTTask* phase = TaskOf(a))
                addPhase(phase);
    } else {
        for (CGTTask* phase : AncestorTasks(task))
            addPhase(phase);
    }
    // The index keeps each list in id order: sorting is needed only when phases added links.
    bool ordered = found.empty();
    for (std::size_t i = 1; ordered && i < direct.size(); ++i)
        ordered = direct[i - 1]->GetID() < direct[i]->GetID();
    if (!ordered) {
        if (found.empty())
            found.assign(direct.begin(), direct.end());
        std::sort(found.begin(), found.end(), ByID);
        found.erase(std::unique(found.begin(), found.end()), found.end());
    }
    for (CGTLink* link : ordered ? direct : std::span<CGTLink* const>(found))
        if (IsLive(link))
            out.push_back({link->GetFromTask(), link->GetType(), link->GetLag()});
    return out.size();
}

bool CGTDependencyManager::IsTaskBelow(const CGTTask* a, const CGTTask* b) const
{
    if (!a || !b || a == b)
        return false;
    bool below = false;
    ForEachItem(a, [&](CGTTreeItem* item) {
        if (below)
            return;
        const CGTTreeItem* other = ItemIn(b, item->GetOwnerProject());
        below = other && other != item && item->IsDescendantOf(other);
    });
    return below;
}

// ---- events --------------------------------------------------------------------------------

int CGTDependencyManager::OnBeginEvents(const EventList&)
{
    m_toConnect.clear();
    // A large batch's lists go back to the heap; a small edit's are kept.
    if (m_changedLinks.capacity() > kKeptChanges) {
        std::vector<ChangedLink>().swap(m_changedLinks);
        std::vector<std::uint32_t>().swap(m_changedPlace);
    }
    m_changedLinks.clear();
    m_moved.clear();
    m_moveParents.clear();
    m_rebuildAtEnd = false;
    m_changed = false;
    m_deletedInBatch = 0;
    // A graph out of step with the model is built whole before its next use; small steps
    // on it would be wasted.
    m_upkeep = IsGraphCurrent();
    return 0;
}

void CGTDependencyManager::OnChangeParent(CGTTreeItem* item, CGTTreeItem* oldParent, CGTTreeItem* newParent)
{
    CGTTask* task = item && !item->IsDeleted() ? TaskOf(item) : nullptr;
    const bool oldLive = IsLive(oldParent);
    const bool newLive = IsLive(newParent);
    if (task && oldLive && newLive) {
        // A subtree moved: the edges its tasks took from links into their former phases
        // would stay behind. They are made again at the end of the batch, from the tree as it
        // then stands; a linked copy's many parents are left to a full build.
        if (!item->IsMaster() || item->GetLinkedCount() > 0) {
            m_rebuildAtEnd = true;
            return;
        }
        m_moved.push_back(task);
        for (CGTTreeItem* parent : {oldParent, newParent})
            if (CGTTask* parentTask = TaskOf(parent))
                m_moveParents.push_back(parentTask);
        return;
    }
    if (oldLive) {
        CGTTask* oldTask = TaskOf(oldParent);
        if (oldParent->GetChildCount() == 0 && oldTask)
            m_toConnect.push_back(oldTask);
        if (task && oldTask) {
            if (task->IsDeleted() || oldTask->IsDeleted()) {
                if (task->IsDeleted())
                    m_graph.RemoveNode(task);
                if (oldTask->IsDeleted())
                    m_graph.RemoveNode(oldTask);
            } else {
                m_graph.RemoveEdge(task, oldTask);
            }
        }
    }
    if (task && newLive) {
        DropLinkEdgesInto(newParent);
        m_graph.AddEdge(task, TaskOf(newParent), nullptr);
        m_toConnect.push_back(task);
    }
}

int CGTDependencyManager::OnEvent(CQNEventT<CQNEventEnum>* event)
{
    if (!m_upkeep || m_rebuildAtEnd)
        return 0; // the build at the end of the batch covers the rest
    const auto id = static_cast<std::int32_t>(event->GetID());
    switch (id) {
    case CGTEventTaskAdd::kID: {
        CGTTask* task = static_cast<CGTEventTaskAdd*>(event)->GetTask();
        if (!IsLive(task))
            break;
        if (CGTTreeItem* item = task->GetItem(); item && item->GetParentItem())
            DropLinkEdgesInto(item->GetParentItem());
        ConnectTask(task);
        m_toConnect.push_back(task);
        m_changed = true;
        break;
    }
    case CGTEventTaskDel::kID:
        // Each removal looks through the parent's list of incoming edges: past a handful of
        // deletions in one batch, one full build at its end costs less.
        if (++m_deletedInBatch > kMaxStepDeletions)
            m_rebuildAtEnd = true;
        else
            m_graph.RemoveNode(static_cast<CGTEventTaskDel*>(event)->GetTask());
        m_changed = true;
        break;
    case CGTEventTreeItemChangeParent::kID: {
        auto* e = static_cast<CGTEventTreeItemChangeParent*>(event);
        OnChangeParent(e->GetTreeItem(), e->GetOldParent(), e->GetNewParent());
        m_changed = true;
        break;
    }
    case CGTEventTreeItemDel::kID: {
        CGTTreeItem* parent = static_cast<CGTEventTreeItemDel*>(event)->GetParent();
        if (IsLive(parent) && parent->GetChildCount() == 0)
            if (CGTTask* task = TaskOf(parent))
                m_toConnect.push_back(task);
        break;
    }
    case CGTEventLinkAdd::kID:
        ChangeOf(static_cast<CGTEventLinkAdd*>(event)->GetLink()).flags |= 1;
        break;
    case CGTEventLinkDel::kID: {
        auto* e = static_cast<CGTEventLinkDel*>(event);
        ChangedLink& entry = ChangeOf(e->GetLink());
        // The tasks the link joined before this batch.
        if (!(entry.flags & 4))
            entry.oldFrom = e->GetPredecessor();
        if (!(entry.flags & 8))
            entry.oldTo = e->GetSuccessor();
        entry.flags |= 2;
        break;
    }
    case CGTEventLinkUpdateFrom::kID: {
        auto* e = static_cast<CGTEventLinkUpdateFrom*>(event);
        ChangedLink& entry = ChangeOf(e->GetLink());
        if (!(entry.flags & 4))
            entry.oldFrom = e->GetOldPredecessor();
        entry.flags |= 4;
        break;
    }
    case CGTEventLinkUpdateTo::kID: {
        auto* e = static_cast<CGTEventLinkUpdateTo*>(event);
        ChangedLink& entry = ChangeOf(e->GetLink());
        if (!(entry.flags & 8))
            entry.oldTo = e->GetOldSuccessor();
        entry.flags |= 8;
        break;
    }
    default:
        break;
    }
    return 0;
}

CGTDependencyManager::ChangedLink& CGTDependencyManager::ChangeOf(CGTLink* link)
{
    const std::int32_t id = link ? link->GetID() : -1;
    if (id < 0) {
        for (ChangedLink& entry : m_changedLinks)
            if (entry.link == link)
                return entry;
    } else {
        const auto at = static_cast<std::size_t>(id);
        if (at >= m_changedPlace.size())
            m_changedPlace.resize(std::max(at + 1, 2 * m_changedPlace.size()), UINT32_MAX);
        const std::uint32_t place = m_changedPlace[at];
        if (place < m_changedLinks.size() && m_changedLinks[place].link == link)
            return m_changedLinks[place];
        m_changedPlace[at] = static_cast<std::uint32_t>(m_changedLinks.size());
    }
    m_changedLinks.push_back(ChangedLink{link});
    return m_changedLinks.back();
}

int CGTDependencyManager::OnEndEvents(const EventList&)
{
    if (!m_upkeep)
        return 0;
    if (m_rebuildAtEnd) {
        BuildGraph(true); // settles
        return 0;
    }
    for (CGTTask* task : m_toConnect)
        if (IsLive(task) && !HasChildren(task))
            ConnectFromPhaseLinks(task);
    if (!m_moved.empty()) {
        // The links' edges are made again from their predecessors, before and now, with the
        // tree as it stands: removing them one by one would walk the tree they were made in.
        std::unordered_set<CGTTask*> sources;
        for (const ChangedLink& change : m_changedLinks) {
            CGTLink* link = change.link;
            if (IsLive(change.oldFrom))
                sources.insert(change.oldFrom);
            if (IsLive(link) && IsLive(link->GetFromTask()))
                sources.insert(link->GetFromTask());
        }
        ReconnectAfterMoves(m_moved, m_moveParents, sources);
        NoteGraphChanged();
        NoteSettled();
        return 0;
    }
    const std::vector<ChangedLink>& changes = m_changedLinks;
    for (const ChangedLink& change : changes) {
        if (!(change.flags & 2))
            continue;
        // Edges of tasks deleted meanwhile went with their nodes. The tree may have moved
        // since the edges were made (a move below the successor drops the link in the pass
        // after it): the graph's own list of the link's edges says which they are.
        if (IsLive(change.oldFrom) && IsLive(change.oldTo) && !RemoveEdgesOfLink(change.link))
            RemoveLinkEdges(change.oldFrom, change.oldTo);
    }
    // A batch of new links (Link Tasks on a large selection) makes its edges without growing
    // the graph's tables and lists step by step: they are added together, in order, before
    // anything reads the graph again.
    std::vector<CGTDependencyGraph::NewEdge> batch;
    batch.reserve(changes.size());
    for (std::size_t k = 0, n = changes.size(); k < n; ++k) {
        // The links come in the order they were made, their tasks in any order: each link and
        // its record, then its two tasks (named by the record) are asked for some links ahead.
        GTPrefetchAhead(k + kGTPrefetchAhead, n, [&](std::size_t j) { return changes[j].link; });
        if (const std::size_t j = k + kGTPrefetchAhead; j < n && IsLive(changes[j].link)) {
            GTPrefetchObject(changes[j].link->GetFromTask());
            GTPrefetchObject(changes[j].link->GetToTask());
        }
        const ChangedLink& change = changes[k];
        CGTLink* link = change.link;
        if (change.flags & 2 || !IsLive(link))
            continue;
        CGTTask* from = link->GetFromTask();
        CGTTask* to = link->GetToTask();
        if (!(change.flags & 1) && (change.flags & (4 | 8))) {
            CGTTask* oldFrom = change.flags & 4 ? change.oldFrom : from;
            CGTTask* oldTo = change.flags & 8 ? change.oldTo : to;
            if (IsLive(oldFrom) && IsLive(oldTo)) {
                // The link is already re-pointed: its old edges may not come back through it.
                m_graph.AddEdges(batch);
                batch.clear();
                RemoveLinkEdges(oldFrom, oldTo);
            }
        }
        if (IsLive(from) && IsLive(to))
            AddLinkEdges(from, to, link, &batch);
    }
    m_graph.AddEdges(batch);
    if (m_changed || !m_toConnect.empty() || !changes.empty())
        NoteGraphChanged();
    NoteSettled();
    return 0;
}
