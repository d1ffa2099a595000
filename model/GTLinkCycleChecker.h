#pragma once
// The link cycle checker (class 0x1021, one object per workspace, made by the link manager
// when it is registered). Before a link is made or re-pointed it says whether the link would
// join a task to itself, to an ancestor or descendant, or close a cycle in the dependency
// graph; before a project's tree is inserted under a task it says whether the two trees are
// already related.
//
// Both checks first have the kernel's event manager deliver every queued event, so the graph
// and the managers include every change made so far in the open update.
//
// A batch of links is checked in one pass: the graph with the edges of every link of the batch
// is split into strongly connected components (Tarjan), which tells the tasks that reach a
// cycle. A link none of whose successor's leaves reaches one closes no cycle at its turn, nor
// in any order; only the others are searched one by one, in order, over the graph with the
// edges of the links passed so far (those without such a search included: they can lie on no
// path that a search may take). When that graph is acyclic the searches keep a topological
// order of it (mended after each backward edge, only between the edge's ends), so each search
// walks only the tasks between a link's ends in that order, not all that the successor reaches.
// A batch of one link, while the graph is as the last critical path ordered it and holds no
// cycle, needs no such pass: its ranks bound a search from both ends of the link at once.
//
// The search walks outgoing edges (structural edges to parents included) depth first with an
// explicit stack and three states per node: unseen, on the current path (met again: a cycle),
// finished (nothing to find below: skipped). So a diamond is searched once and a chain as
// long as the workspace does not grow the call stack.

#include "kernel/QNKernelObject.h"
#include "model/GTClassID.h"

#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class CGTTask;
class CGTLink;
class CGTProject;
class IGTTask;
class IGTProject;
class CGTDependencyManager;
class CGTDependencyGraph;

class IGTLinkCycleChecker {
public:
    virtual ~IGTLinkCycleChecker() = default;
    // 5 when the project or the task is missing, 1 when the project's tree may not go under
    // the task, else 0. The position is not used.
    virtual std::int32_t CheckSubproject(IGTProject* project, IGTTask* task, std::int32_t position) = 0;
    // 1 when the link from -> to is not allowed, else 0. Type and link are not used.
    virtual std::int32_t CheckLink(CGTTask* from, CGTTask* to, std::int32_t type, CGTLink* link) = 0;
    // Links to be made one after the other, each made when it passes and makes says so: per
    // link CheckLink's answer at its turn (the links made before it counted). byAddress lists
    // the links' positions in the order of their predecessors' addresses, as the caller has
    // it (GTOrderByAddress); when empty, the checker works it out.
    virtual std::vector<std::int32_t> CheckLinks(const std::vector<std::pair<CGTTask*, CGTTask*>>& links,
                                                 const std::vector<bool>& makes,
                                                 const std::vector<std::uint32_t>& byAddress) = 0;
    // The projects of the link's two tasks are related (the same, one inserted into the
    // other, or both into a third).
    virtual bool IsLinkInsideTree(CGTLink* link) = 0;
};

class CGTLinkCycleCheckerBase {
public:
    virtual ~CGTLinkCycleCheckerBase() = default;
    virtual CQNKernelContext& GetCheckerContext() const = 0;
    virtual bool AcceptTask(const CGTTask* task) const = 0;
    // 1 when a walk along outgoing edges from start meets target, or meets a task again on
    // its own path; else 0. The path starts with the tasks in path.
    virtual std::int32_t HasCycle(CGTTask* target, CGTTask* start, const std::vector<CGTTask*>& path) = 0;

    // The leaf check: for every leaf below node (node itself when it has no children), the
    // search from that leaf to from; the first non-zero answer.
    std::int32_t CheckLeaves(CGTTask* from, CGTTask* node);
    // The project that relates the projects of a's and b's own items, or null.
    CGTProject* FindCommonProject(const CGTTask* a, const CGTTask* b) const;
    // Adds every project whose tree is x itself or inserted into x; true when one was there.
    bool CollectHostProjects(CGTProject* x, std::set<CGTProject*>& projects) const;

protected:
    CGTDependencyManager* GetDependencyManager() const;
    // The search over the graph; the marks last until the next SearchBegin.
    void SearchBegin(const CGTDependencyGraph& graph);
    std::int32_t Search(const CGTDependencyGraph& graph, CGTTask* target, CGTTask* start,
                        const std::vector<CGTTask*>& path);

private:
    std::vector<std::uint32_t> m_mark; // per node: epoch*2 (on path) or epoch*2+1 (finished)
    std::uint32_t m_epoch = 0;
    struct Frame {
        std::uint32_t node;
        std::uint32_t next; // index into its outgoing edges
    };
    std::vector<Frame> m_stack;
};

struct CGTLinkCycleCheckerExFields {
    bool operator==(const CGTLinkCycleCheckerExFields&) const = default;
};
using CGTLinkCycleCheckerExProp = CQNStateRecordT<CGTLinkCycleCheckerExFields>;

class CGTLinkCycleCheckerEx : public IGTLinkCycleChecker, public CGTLinkCycleCheckerBase, public CQNKernelObject {
public:
    explicit CGTLinkCycleCheckerEx(CQNKernelContext& context) : CQNKernelObject(context) {}

    nb_ClassID GetClassID() const override { return kGTClassLinkCycleCheckerEx; }
    bool IsKindOf(nb_ClassID id) const override { return id == kGTClassLinkCycleCheckerEx; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CGTLinkCycleCheckerExProp>();
    }
    void Serialize(CQNArch&) override {}

    CQNKernelContext& GetCheckerContext() const override { return GetKernelContext(); }
    bool AcceptTask(const CGTTask*) const override { return true; }
    std::int32_t HasCycle(CGTTask* target, CGTTask* start, const std::vector<CGTTask*>& path) override;

    std::int32_t CheckSubproject(IGTProject* project, IGTTask* task, std::int32_t position) override;
    std::int32_t CheckLink(CGTTask* from, CGTTask* to, std::int32_t type, CGTLink* link) override;
    std::vector<std::int32_t> CheckLinks(const std::vector<std::pair<CGTTask*, CGTTask*>>& links,
                                         const std::vector<bool>& makes,
                                         const std::vector<std::uint32_t>& byAddress) override;
    bool IsLinkInsideTree(CGTLink* link) override;

private:
    // Edges of the batch beside the graph's: per node a chain through m_extra.
    struct ExtraEdge {
        std::uint32_t target;
        std::uint32_t next;
    };
    // A node being walked: its next graph edge, then its next extra edge.
    struct WalkFrame {
        std::uint32_t node;
        std::uint32_t nextOut;
        std::uint32_t nextExtra;
    };
    WalkFrame StartWalk(std::uint32_t node) const { return {node, 0, m_extraHead[node]}; }
    // The next node after the frame's node; false when none is left.
    bool NextTarget(const CGTDependencyGraph& graph, WalkFrame& frame, std::uint32_t& target) const;
    void ClearExtraEdges(std::uint32_t nodeCount);
    void AddExtraEdges(std::uint32_t fromNode, const std::vector<std::uint32_t>& leaves);
    // Per node whether a cycle can be reached from it, over the graph and the extra edges,
    // for the nodes reachable from the roots (others stay 0).
    void MarkNodesReachingCycles(const CGTDependencyGraph& graph, const std::vector<std::uint32_t>& roots);
    // Whether a walk from the leaves meets the node from or a cycle, over the graph and the
    // extra edges.
    bool ReachesOrCycles(const CGTDependencyGraph& graph, const std::vector<std::uint32_t>& leaves,
                         std::uint32_t fromNode);
    // A topological order of the graph and the extra edges (position per node, node per
    // position); false when they hold a cycle.
    bool OrderNodes(const CGTDependencyGraph& graph);
    // Fresh search marks; the mark of a node met.
    std::uint32_t BeginSearchMarks(std::uint32_t nodeCount);
    // Marks, and lists in m_found, the nodes reachable from start no later than bound in the
    // order (none when start itself is later or already marked).
    void WalkBefore(const CGTDependencyGraph& graph, std::uint32_t start, std::uint32_t bound, std::uint32_t seen);
    // Whether a walk from the leaves meets the node from; the order must be current.
    bool ReachesInOrder(const CGTDependencyGraph& graph, const std::vector<std::uint32_t>& leaves,
                        std::uint32_t fromNode);
    // Mends the order after the extra edge from -> to was added (it closes no cycle).
    void KeepOrderAfterEdge(const CGTDependencyGraph& graph, std::uint32_t fromNode, std::uint32_t toNode);
    // The last critical path's ranks while they order the whole graph as it stands, or null.
    const std::vector<std::int32_t>* FindOrderOfAll(const CGTDependencyGraph& graph) const;
    // Whether a walk from the leaves meets the node from, over the graph alone, in the order
    // of rank (every edge leads to a higher one); nullopt when a node met has no rank.
    std::optional<bool> ReachesInRanks(const CGTDependencyGraph& graph, const std::vector<std::int32_t>& rank,
                                       const std::vector<std::uint32_t>& leaves, std::uint32_t fromNode);
    void DeliverQueuedEvents();
    std::vector<std::uint32_t> m_position;
    std::vector<std::uint32_t> m_atPosition;
    std::vector<std::uint32_t> m_found;
    std::vector<std::uint32_t> m_foundBack;
    std::vector<std::uint32_t> m_extraHead;
    std::vector<ExtraEdge> m_extra;
    std::vector<std::uint8_t> m_reachesCycle;
    std::vector<WalkFrame> m_walk;
    std::vector<std::uint32_t> m_searchMark; // per node: epoch*2 (on path) or epoch*2+1 (finished)
    std::uint32_t m_searchEpoch = 0;
    bool m_checking = false; // inside CheckLink: the leaf searches share their marks
};
