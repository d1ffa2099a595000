#pragma once
// The dependency manager (class 0x1015) keeps the workspace's dependency graph
// (model/GTDependencyGraph.h) current through the model's events, by small steps while tasks,
// tree items and links change, and by a full build after loading, pasting and a cancelled
// update. After an undo or redo the graph is patched from the restored links, tasks and tree
// items (one that put back only the fields of tasks, projects, resources, assignments or
// calendars keeps it as it is); a restore that made or removed projects or touched linked
// copies has it built again. It answers the incoming links of a task for the link bounds, and
// whether one task lies below another.
//
// The graph is kept out of the undo history: the manager's snapshot record holds only a
// revision number, written whenever the graph changes inside an update. When a rollback brings
// back another revision the graph no longer matches the model and is built again before its
// next use. Every query builds the graph first when needed.

#include "kernel/QNBroadcaster.h"
#include "kernel/QNKernelObject.h"
#include "model/GTClassID.h"
#include "model/GTDependencyGraph.h"
#include "model/GTKeptManager.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class CGTTask;
class CGTLink;
class CGTTreeItem;
class CGTDependencyManager;

struct CGTDependencyManagerFields {
    std::uint64_t revision = 0;
    bool operator==(const CGTDependencyManagerFields&) const = default;
};
using CGTDependencyManagerProp = CQNStateRecordT<CGTDependencyManagerFields>;

// One neighbour of a task in the graph: the task at the other end and the link the edge
// carries (null for the structural edge to a parent).
struct CGTTaskLink {
    CGTTask* task = nullptr;
    CGTLink* link = nullptr;
};

// One incoming link of a task, for the link bounds.
struct CGTPredecessorInfo {
    CGTTask* task = nullptr;
    std::int32_t type = -1;
    double lag = 0.0; // days
};

class IGTDependencyManager {
public:
    virtual ~IGTDependencyManager() = default;
    // One entry per outgoing (incoming) edge in edge-number order; true when any.
    virtual bool GetSuccessorLinks(CGTTask* task, std::vector<CGTTaskLink>& out) = 0;
    virtual bool GetPredecessorLinks(CGTTask* task, std::vector<CGTTaskLink>& out) = 0;
    // Tasks (not phases) with a parent item that no edge enters.
    virtual bool GetStartTasks(std::vector<CGTTask*>& out) = 0;
    // Tasks (not phases) that no edge leaves.
    virtual bool GetEndTasks(std::vector<CGTTask*>& out) = 0;
};

// Patches the graph after an undo or redo (the state-undo manager's notifications 0 and 1) that
// put back anything the graph is made of, or marks it for a build.
class CGTDependencyManagerUndoRedoListener : public CQNListener {
public:
    explicit CGTDependencyManagerUndoRedoListener(CGTDependencyManager& manager) : m_manager(manager) {}
    bool OnNotify(CQNBroadcaster* sender, CQNNotification* notification) override;

private:
    CGTDependencyManager& m_manager;
};

class CGTDependencyManager : public CQNKernelManager, public CQNEventListener, public IGTDependencyManager {
public:
    explicit CGTDependencyManager(CQNKernelContext& context);
    ~CGTDependencyManager() override;

    nb_ClassID GetClassID() const override { return kGTClassDependencyManager; }
    bool IsKindOf(nb_ClassID id) const override { return id == kGTClassDependencyManager; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CGTDependencyManagerProp>();
    }
    // Joins the kernel event manager.
    void Init() override;
    // The graph is never stored.
    void Serialize(CQNArch&) override {}
    void OnEndLoad() override { AfterLoad(); }
    // Kept for OnEndLoad, which adds what a paste made to the graph there is.
    void OnObjectsPasted(const std::vector<std::int32_t>& newIds,
                         const std::map<std::uint32_t, std::uint32_t>& params) override;

    int OnBeginEvents(const EventList& events) override;
    int OnEvent(CQNEventT<CQNEventEnum>* event) override;
    int OnEndEvents(const EventList& events) override;

    // IGTDependencyManager
    bool GetSuccessorLinks(CGTTask* task, std::vector<CGTTaskLink>& out) override;
    bool GetPredecessorLinks(CGTTask* task, std::vector<CGTTaskLink>& out) override;
    bool GetStartTasks(std::vector<CGTTask*>& out) override;
    bool GetEndTasks(std::vector<CGTTask*>& out) override;

    // Builds when forced, never built, or out of step with the model. Always true.
    bool BuildGraph(bool force);
    // The current graph, built first when needed.
    const CGTDependencyGraph& GetGraph();
    // Incoming links of the task, those into every phase above it included; the count.
    std::size_t GetPredecessorsOf(CGTTask* task, std::vector<CGTPredecessorInfo>& out);
    // A lies below B: B (its own item or a linked copy in the project of A's item, or of one
    // of A's linked copies) is an ancestor of that item of A.
    bool IsTaskBelow(const CGTTask* a, const CGTTask* b) const;
    // Forced build (after a paste onto a current graph: the pasted tasks and links added to
    // it); then, for data older than format 10, the critical path.
    void AfterLoad();
    // Whether the graph matches the model right now (no build pending).
    bool IsGraphCurrent() const;
    // Marks the graph for a full build before its next use.
    void Invalidate() { m_built = false; }
    // After a plan was made task by task (an import): the graph's room past what it holds.
    void GiveBackGrowth() { m_graph.GiveBackGrowth(); }
    // Brings the graph, as it was before an undo or redo, to the restored links and tree: the
    // outgoing edges of every task whose edges may differ are made again. False (nothing done)
    // when the graph did not match the model before, or the restore made or removed projects
    // or touched linked copies.
    bool PatchAfterRestore(const std::vector<std::pair<std::int32_t, CQNStateUndoObject*>>& restored);

    static CGTDependencyManager* Find(CQNKernel* kernel);

private:
    struct ChangedLink {
        CGTLink* link = nullptr;
        std::uint32_t flags = 0; // 1 added, 2 deleted, 4 predecessor changed, 8 successor changed
        CGTTask* oldFrom = nullptr;
        CGTTask* oldTo = nullptr;
    };
    // The batch's entry of the link, made at its first change.
    ChangedLink& ChangeOf(CGTLink* link);

    void ConnectTask(CGTTask* task);
    // The link's edges; into the batch, when given, for CGTDependencyGraph::AddEdges.
    void AddLinkEdges(CGTTask* from, CGTTask* to, CGTLink* link,
                      std::vector<CGTDependencyGraph::NewEdge>* batch = nullptr);
    void RemoveLinkEdges(CGTTask* from, CGTTask* to);
    // The edges the graph holds for a deleted link, found by the link, not by the tree: a
    // move may have put its predecessor below its successor since they were made. Each is
    // carried again by another link of its predecessor that gives it. False where the graph
    // holds none.
    bool RemoveEdgesOfLink(CGTLink* link);
    void DropLinkEdgesInto(CGTTreeItem* item);
    // A leaf task takes the edges of the links into it and into the phases above it.
    void ConnectFromPhaseLinks(CGTTask* task);
    // Whether the edges of a link from -> to include from -> target.
    bool EdgeGoesTo(const CGTTask* from, const CGTTask* to, const CGTTask* target) const;
    // After removing the link edge from -> target: another link of from that gives the same
    // edge carries it again.
    void ReconnectPair(CGTTask* from, CGTTask* target);
    void OnChangeParent(CGTTreeItem* item, CGTTreeItem* oldParent, CGTTreeItem* newParent);
    // The graph changed inside an update: the record gets a fresh revision.
    void NoteGraphChanged();
    // The graph matches the model and no cancel can take that back (no update open, or the
    // closing dispatch): an undo or redo may patch it.
    void NoteSettled();
    // Makes the task's outgoing edges again, as a full build would.
    void ReconnectSource(CGTTask* task);
    // The edges of a link that an undo or redo took away, taken out of the graph; false (none
    // taken) for a live link, or where another link of its predecessor gives one of them.
    bool DropGoneLinkEdges(class CGTLinkManager& links, CGTLink* link);
    // After tasks moved to other parents (moved) and lists of children changed (parents):
    // makes again the outgoing edges of the sources given and of every task whose edges the
    // move may have changed (those of links into a task above a changed list, those of links
    // from a task at or below a moved one).
    void ReconnectAfterMoves(const std::vector<CGTTask*>& moved, const std::vector<CGTTask*>& parents,
                             std::unordered_set<CGTTask*>& sources);
    bool IsUpkeepActive() const;
    class CGTLinkManager* GetLinkManager() const;

    CGTDependencyGraph m_graph;
    bool m_built = false;
    std::uint64_t m_graphRevision = 0; // the record revision the graph reflects
    std::uint64_t m_nextRevision = 1;
    std::uint64_t m_settledGraphRevision = UINT64_MAX; // the graph's own revision when settled
    bool m_upkeep = false;       // the graph was current when the batch began
    bool m_changed = false;      // the batch changed the graph
    bool m_rebuildAtEnd = false; // many tasks went, or a linked copy moved, in the batch
    int m_deletedInBatch = 0;
    std::vector<CGTTask*> m_toConnect;
    std::vector<std::int32_t> m_pastedIds; // a paste's new objects, until its OnEndLoad
    // Tasks moved between two live parents in the batch, and those parents.
    std::vector<CGTTask*> m_moved, m_moveParents;
    // The links changed in the batch, in the order of their first change (the order their
    // edges are made again in), and each one's place there by link id: no entry of its own
    // on the heap per link. A place is believed only where its entry names the link.
    std::vector<ChangedLink> m_changedLinks;
    std::vector<std::uint32_t> m_changedPlace;
    std::unique_ptr<CGTDependencyManagerUndoRedoListener> m_undoListener;
    CGTKeptManager<class CGTLinkManager> m_links{kGTClassLinkManager};
};
