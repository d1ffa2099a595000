#include "tests/model/LinkWorkspace.h"
#include "tests/model/SmallListChurn.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <random>
#include <set>
#include <span>
#include <tuple>
#include <vector>

namespace {

TEST(DependencyGraph, EdgeBasics)
{
    LinkWorkspace w; // tasks only as addresses
    CGTDependencyGraph g;
    EXPECT_TRUE(g.AddEdge(w.b, w.c, nullptr));
    EXPECT_FALSE(g.AddEdge(w.b, w.c, reinterpret_cast<CGTLink*>(&w))) << "one edge per pair, the first kept";
    EXPECT_EQ(g.FindEdge(w.b, w.c)->link, nullptr);
    EXPECT_TRUE(g.AddEdge(w.b, w.d, nullptr));
    EXPECT_TRUE(g.AddEdge(w.c, w.d, nullptr));
    const std::uint32_t b = g.FindNode(w.b);
    ASSERT_EQ(g.GetOutEdges(b).size(), 2u);
    EXPECT_LT(g.GetEdge(g.GetOutEdges(b)[0]).number, g.GetEdge(g.GetOutEdges(b)[1]).number);
    EXPECT_EQ(g.GetInEdges(g.FindNode(w.d)).size(), 2u);
    g.RemoveNode(w.c);
    EXPECT_EQ(g.GetEdgeCount(), 1u);
    EXPECT_EQ(g.GetNodeTask(g.FindNode(w.c) == CGTDependencyGraph::kNoNode ? 1 : 0), nullptr);
    EXPECT_EQ(g.GetInEdges(g.FindNode(w.d)).size(), 1u);
    // A freed slot is reused; numbers keep counting.
    const std::uint32_t next = g.GetNextNumber();
    EXPECT_TRUE(g.AddEdge(w.a, w.c, nullptr));
    EXPECT_EQ(g.FindEdge(w.a, w.c)->number, next);
    EXPECT_EQ(g.GetNodeCount(), 4u);
    g.RemoveEdge(w.b, w.d);
    EXPECT_EQ(g.FindEdge(w.b, w.d), nullptr);
    g.Clear();
    EXPECT_EQ(g.GetEdgeCount(), 0u);
    EXPECT_EQ(g.GetNodeCount(), 0u);
}

// A node's edge list against a plain vector, through the moves between its room in place and
// on the heap: growth, erasures from any place, room made ahead, shrinking back in place, and
// lists moved into empty, in-place and heap lists (the node table moves them as it grows).
TEST(DependencyGraph, EdgeListAnswersAsAPlainVectorInPlaceAndOnTheHeap)
{
    constexpr std::size_t kLists = 4;
    std::vector<CGTEdgeList> lists(kLists);
    std::vector<std::vector<std::uint32_t>> expected(kLists);
    std::mt19937 random(29);
    for (int step = 0; step < 20000; ++step) {
        const std::size_t i = random() % kLists;
        CGTEdgeList& list = lists[i];
        std::vector<std::uint32_t>& plain = expected[i];
        switch (random() % 8) {
        case 0:
        case 1:
        case 2: {
            // Repeated values too: Erase drops the first.
            const auto slot = static_cast<std::uint32_t>(random() % 12);
            list.PushBack(slot);
            plain.push_back(slot);
            break;
        }
        case 3:
        case 4: {
            const auto slot = static_cast<std::uint32_t>(random() % 12);
            list.Erase(slot);
            if (const auto it = std::find(plain.begin(), plain.end(), slot); it != plain.end())
                plain.erase(it);
            break;
        }
        case 5:
            list.Reserve(static_cast<std::uint32_t>(random() % 20));
            break;
        case 6:
            list.ShrinkToFit();
            break;
        case 7:
            MoveListInto(lists, expected, i, random() % kLists, random);
            break;
        }
        for (std::size_t k = 0; k < kLists; ++k) {
            const std::span<const std::uint32_t> view = lists[k].View();
            ASSERT_EQ(std::vector<std::uint32_t>(view.begin(), view.end()), expected[k]) << "step " << step;
            ASSERT_EQ(lists[k].Size(), expected[k].size()) << "step " << step;
            if (!expected[k].empty()) {
                ASSERT_EQ(lists[k].Front(), expected[k].front()) << "step " << step;
                ASSERT_EQ(lists[k].Back(), expected[k].back()) << "step " << step;
            }
        }
    }
}

// The graph's lookups (node by task, edge by its two ends) against a plain map, through
// edges added twice, removed, nodes removed with their edges, room made for more edges
// (the pair table made again), room given back (the tables made again smaller) and clears.
TEST(DependencyGraph, LookupsAnswerAsAPlainMapThroughRandomEdits)
{
    constexpr int kTasks = 120;
    std::vector<std::max_align_t> storage(kTasks); // tasks only as addresses
    const auto task = [&](int i) { return reinterpret_cast<CGTTask*>(&storage[static_cast<std::size_t>(i)]); };
    const auto link = [&](int i) { return reinterpret_cast<CGTLink*>(&storage[static_cast<std::size_t>(i)]); };
    CGTDependencyGraph g;
    std::map<std::pair<int, int>, int> edges; // ends -> the link of the first edge added
    std::set<int> nodes;
    std::mt19937 random(7);
    for (int step = 0; step < 4000; ++step) {
        const int a = static_cast<int>(random() % kTasks);
        const int b = static_cast<int>(random() % kTasks);
        const unsigned op = random() % 100;
        if (op < 60) {
            const bool added = edges.emplace(std::make_pair(a, b), b).second;
            ASSERT_EQ(g.AddEdge(task(a), task(b), link(b)), added) << "step " << step;
            nodes.insert({a, b});
        } else if (op < 85) {
            g.RemoveEdge(task(a), task(b));
            edges.erase({a, b});
        } else if (op < 93) {
            g.RemoveNode(task(a));
            std::erase_if(edges, [&](const auto& e) { return e.first.first == a || e.first.second == a; });
            nodes.erase(a);
        } else if (op < 97) {
            g.ReserveMoreEdges(random() % 300);
        } else if (op < 99) {
            g.GiveBackGrowth();
        } else {
            g.Clear();
            edges.clear();
            nodes.clear();
        }
        ASSERT_EQ(g.GetEdgeCount(), edges.size()) << "step " << step;
        ASSERT_EQ(g.GetLiveNodeCount(), nodes.size()) << "step " << step;
        for (const auto& [ends, via] : edges) {
            const CGTGraphItem* edge = g.FindEdge(task(ends.first), task(ends.second));
            ASSERT_TRUE(edge && edge->alive) << "step " << step << ": " << ends.first << ">" << ends.second;
            ASSERT_EQ(edge->link, link(via));
            ASSERT_EQ(g.GetNodeTask(edge->sourceNode), task(ends.first));
            ASSERT_EQ(g.GetNodeTask(edge->targetNode), task(ends.second));
        }
        for (int i = 0; i < 10; ++i) {
            const int x = static_cast<int>(random() % kTasks);
            const int y = static_cast<int>(random() % kTasks);
            ASSERT_EQ(g.FindEdge(task(x), task(y)) != nullptr, edges.count({x, y}) == 1) << "step " << step;
            ASSERT_EQ(g.HasNode(task(x)), nodes.count(x) == 1) << "step " << step;
        }
        // The edges a link carries, found through its chain, are those the map gives it.
        for (int i = 0; i < 10; ++i) {
            const int via = static_cast<int>(random() % kTasks);
            std::set<std::pair<int, int>> expected, chained;
            for (const auto& [ends, carried] : edges)
                if (carried == via)
                    expected.insert(ends);
            std::size_t walked = 0;
            for (std::uint32_t e = g.FirstEdgeOfLink(link(via)); e != CGTDependencyGraph::kNoEdge;
                 e = g.GetEdge(e).nextOfLink) {
                const CGTGraphItem& edge = g.GetEdge(e);
                ASSERT_TRUE(edge.alive && edge.link == link(via)) << "step " << step;
                ASSERT_LE(++walked, edges.size()) << "step " << step << ": the chain loops";
                const auto at = [&](CGTTask* t) {
                    return static_cast<int>(reinterpret_cast<std::max_align_t*>(t) - storage.data());
                };
                chained.emplace(at(g.GetSource(edge)), at(g.GetTarget(edge)));
            }
            ASSERT_EQ(chained, expected) << "step " << step << " link " << via;
        }
    }
}

// A batch of edges leaves the graph as adding them one by one does: the same numbers, lists
// and link chains, a pair met twice (in the batch or before it) kept once, the first link.
TEST(DependencyGraph, BatchOfEdgesAddsAsOneByOne)
{
    constexpr int kTasks = 60;
    std::vector<std::max_align_t> storage(kTasks); // tasks only as addresses
    const auto task = [&](int i) { return reinterpret_cast<CGTTask*>(&storage[static_cast<std::size_t>(i)]); };
    const auto link = [&](int i) { return reinterpret_cast<CGTLink*>(&storage[static_cast<std::size_t>(i)]); };
    const auto listed = [](const CGTDependencyGraph& g, std::span<const std::uint32_t> slots) {
        std::vector<std::tuple<std::uint32_t, const CGTTask*, const CGTTask*, const CGTLink*>> out;
        for (std::uint32_t slot : slots) {
            const CGTGraphItem& edge = g.GetEdge(slot);
            out.emplace_back(edge.number, g.GetSource(edge), g.GetTarget(edge), edge.link);
        }
        return out;
    };
    CGTDependencyGraph single, batched;
    std::mt19937 random(13);
    for (int step = 0; step < 300; ++step) {
        std::vector<CGTDependencyGraph::NewEdge> batch(random() % 40);
        for (CGTDependencyGraph::NewEdge& edge : batch) {
            const int a = static_cast<int>(random() % kTasks);
            const int b = static_cast<int>(random() % kTasks);
            edge = {task(a), task(b), random() % 3 == 0 ? nullptr : link(static_cast<int>(random() % 8))};
            single.AddEdge(edge.source, edge.target, edge.link);
        }
        batched.AddEdges(batch);
        if (random() % 8 == 0) // as after an import: the lists and tables cut to what they hold
            batched.GiveBackGrowth();
        if (random() % 4 == 0) { // removals between batches, so that slots are reused
            const int a = static_cast<int>(random() % kTasks);
            single.RemoveNode(task(a));
            batched.RemoveNode(task(a));
        }
        ASSERT_EQ(batched.GetEdgeCount(), single.GetEdgeCount()) << "step " << step;
        ASSERT_EQ(batched.GetNextNumber(), single.GetNextNumber()) << "step " << step;
        for (int i = 0; i < kTasks; ++i) {
            const std::uint32_t s = single.FindNode(task(i));
            const std::uint32_t b = batched.FindNode(task(i));
            ASSERT_EQ(listed(batched, batched.GetOutEdges(b)), listed(single, single.GetOutEdges(s))) << "step " << step;
            ASSERT_EQ(listed(batched, batched.GetInEdges(b)), listed(single, single.GetInEdges(s))) << "step " << step;
            ASSERT_EQ(batched.GetLinkInCount(b), single.GetLinkInCount(s)) << "step " << step;
        }
        for (int l = 0; l < 8; ++l) {
            std::set<std::uint32_t> a, b;
            for (std::uint32_t e = single.FirstEdgeOfLink(link(l)); e != CGTDependencyGraph::kNoEdge;
                 e = single.GetEdge(e).nextOfLink)
                a.insert(single.GetEdge(e).number);
            for (std::uint32_t e = batched.FirstEdgeOfLink(link(l)); e != CGTDependencyGraph::kNoEdge;
                 e = batched.GetEdge(e).nextOfLink)
                b.insert(batched.GetEdge(e).number);
            ASSERT_EQ(b, a) << "step " << step << " link " << l;
        }
    }
}

// What the graph lists as changed after a revision is every node and edge added or removed
// since, in order, through reused slots, clears and more changes than it keeps; where it cannot
// tell it says so, and only for a revision older than a clear or thousands of changes.
TEST(DependencyGraph, ChangesSinceARevisionAreListedInOrder)
{
    constexpr int kTasks = 200;
    std::vector<std::max_align_t> storage(kTasks); // tasks only as addresses
    const auto task = [&](int i) { return reinterpret_cast<CGTTask*>(&storage[static_cast<std::size_t>(i)]); };
    using Change = CGTDependencyGraph::Change;
    constexpr std::uint32_t kNoNode = CGTDependencyGraph::kNoNode;
    CGTDependencyGraph g;
    std::vector<std::pair<std::uint64_t, Change>> log; // what changed, after which revision
    std::uint64_t clearedAt = 0;
    int forgotten = 0;
    const auto edgeChange = [&](const CGTGraphItem& edge, bool removed) {
        return Change{kNoNode, static_cast<std::uint32_t>(&edge - &g.GetEdge(0)), edge.number, edge.sourceNode,
                      edge.targetNode, removed};
    };
    // The live edges of a node, as the graph will log their removal: outgoing, then incoming,
    // each from the back of its list.
    const auto removalsOf = [&](std::uint32_t node, std::uint64_t before) {
        const std::span<const std::uint32_t> out = g.GetOutEdges(node);
        const std::span<const std::uint32_t> in = g.GetInEdges(node);
        for (auto it = out.rbegin(); it != out.rend(); ++it)
            log.emplace_back(before, edgeChange(g.GetEdge(*it), true));
        for (auto it = in.rbegin(); it != in.rend(); ++it)
            if (g.GetEdge(*it).sourceNode != node)
                log.emplace_back(before, edgeChange(g.GetEdge(*it), true));
    };
    std::mt19937 random(17);
    for (int step = 0; step < 12000; ++step) {
        const int a = static_cast<int>(random() % kTasks);
        const int b = static_cast<int>(random() % kTasks);
        const unsigned op = random() % 100;
        const std::uint64_t before = g.GetRevision();
        if (op < 80) {
            const bool newA = !g.HasNode(task(a));
            const bool newB = a != b && !g.HasNode(task(b));
            if (g.AddEdge(task(a), task(b), nullptr)) {
                if (newA)
                    log.emplace_back(before, Change{g.FindNode(task(a)), CGTDependencyGraph::kNoEdge, 0, kNoNode, kNoNode, false});
                if (newB)
                    log.emplace_back(before, Change{g.FindNode(task(b)), CGTDependencyGraph::kNoEdge, 0, kNoNode, kNoNode, false});
                log.emplace_back(before, edgeChange(*g.FindEdge(task(a), task(b)), false));
            }
        } else if (op < 95) {
            if (const CGTGraphItem* edge = g.FindEdge(task(a), task(b)))
                log.emplace_back(before, edgeChange(*edge, true));
            g.RemoveEdge(task(a), task(b));
        } else if (op < 99) {
            if (const std::uint32_t node = g.FindNode(task(a)); node != kNoNode) {
                removalsOf(node, before);
                log.emplace_back(before, Change{node, CGTDependencyGraph::kNoEdge, 0, kNoNode, kNoNode, true});
            }
            g.RemoveNode(task(a));
        } else if (random() % 50 == 0) {
            g.Clear();
            log.clear();
            clearedAt = g.GetRevision();
        }
        if (step % 50 != 0)
            continue;
        // A few revisions back: the entries made after it.
        for (const std::size_t back : {std::size_t{0}, std::size_t{1}, std::size_t{30}, std::size_t{1500}, std::size_t{6000}}) {
            if (back > log.size())
                continue;
            const std::uint64_t since = back == 0 ? g.GetRevision() : log[log.size() - back].first;
            std::vector<Change> expected;
            for (const auto& [revision, e] : log)
                if (revision >= since)
                    expected.push_back(e);
            std::vector<Change> listed;
            const bool known = g.GetChangesSince(since, listed);
            forgotten += !known;
            if (since >= clearedAt && back <= 2000) {
                ASSERT_TRUE(known) << "step " << step << " back " << back;
            }
            if (!known)
                continue;
            ASSERT_EQ(listed.size(), expected.size()) << "step " << step << " back " << back;
            for (std::size_t i = 0; i < listed.size(); ++i)
                ASSERT_TRUE(listed[i] == expected[i]) << "step " << step << " back " << back << " entry " << i;
        }
    }
    EXPECT_GT(forgotten, 0) << "the walk never went past what the graph keeps";
}

TEST(DependencyGraph, LinksIntoAPhaseGoToItsLeaves)
{
    LinkWorkspace w;
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        LinkWorkspace::Add(w.a, u"A3");
    }
    ASSERT_EQ(w.Link(w.b, w.a), GTLinkValid);
    w.deps().GetGraph();
    const std::vector<std::string> three = {"A1>A:-", "A2>A:-", "A3>A:-", "A>Project1:-", "B>A1:B>A",
                                            "B>A2:B>A", "B>A3:B>A", "B>Project1:-", "C>Project1:-",
                                            "D>Project1:-", "X>Project2:-"};
    EXPECT_EQ(w.KeptEdges(), three);
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        LinkWorkspace::Add(w.a, u"A4");
    }
    const auto four = w.KeptEdges();
    EXPECT_EQ(four, w.FreshEdges());
    EXPECT_EQ(std::count(four.begin(), four.end(), "B>A4:B>A"), 1);
    // A leaf that becomes a phase hands its link edges to its child.
    ASSERT_EQ(w.Link(w.d, w.c), GTLinkValid);
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        LinkWorkspace::Add(w.c, u"C1");
    }
    const auto kept = w.KeptEdges();
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "D>C1:D>C"), 1);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "D>C:D>C"), 0);
    EXPECT_EQ(kept, w.FreshEdges());
    // ... and takes them back when its last child goes.
    w.c->DeleteChild(0);
    EXPECT_EQ(w.KeptEdges(), w.FreshEdges());
    EXPECT_NE(w.deps().GetGraph().FindEdge(w.d, w.c), nullptr);
}

// The edit sequence of the random link walk that left a scheduled plan apart from a full
// recalculation: a phase whose task links into another phase is moved below a leaf of that
// phase. The link now runs from a task to a phase above it and is dropped in the pass after
// the move; its edges, made for the tree before the move, must go with it.
TEST(DependencyGraph, AMoveBelowTheSuccessorPhaseTakesTheDroppedLinksEdgesAway)
{
    LinkWorkspace w;
    CGTTask* c1 = nullptr;
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        c1 = LinkWorkspace::Add(w.c, u"C1");
    }
    ASSERT_EQ(w.Link(c1, w.a), GTLinkValid);
    ASSERT_EQ(w.Link(c1, w.d), GTLinkValid);
    const auto before = w.KeptEdges();
    EXPECT_EQ(std::count(before.begin(), before.end(), "C1>A1:C1>A"), 1);
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        w.c->GetItem()->GetManager()->SetItemParent(w.c->GetItem(), w.a2->GetItem(), -1);
    }
    EXPECT_EQ(w.links().FindLinkBetween(c1, w.a), nullptr);
    const auto after = w.KeptEdges();
    EXPECT_EQ(after, w.FreshEdges());
    // A deleted link names no tasks: "->-".
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const std::string& e) { return e.ends_with(":->-"); }), 0)
        << "no edge of the dropped link is left";
}

TEST(DependencyGraph, NeighboursStartsAndEnds)
{
    LinkWorkspace w;
    ASSERT_EQ(w.Link(w.b, w.c), GTLinkValid);
    std::vector<CGTTaskLink> next;
    ASSERT_TRUE(w.deps().GetSuccessorLinks(w.b, next));
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[0].task, w.p1->GetSummary()) << "the structural edge came first";
    EXPECT_EQ(next[0].link, nullptr);
    EXPECT_EQ(next[1].task, w.c);
    EXPECT_EQ(next[1].link, w.links().FindLinkBetween(w.b, w.c));
    ASSERT_TRUE(w.deps().GetPredecessorLinks(w.c, next));
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].task, w.b);

    std::vector<CGTTask*> tasks;
    ASSERT_TRUE(w.deps().GetStartTasks(tasks));
    std::vector<std::string> names;
    for (CGTTask* t : tasks)
        names.push_back(LinkWorkspace::Name(t));
    // Summary tasks have no parent; phases are entered by their children's edges.
    EXPECT_EQ(names, (std::vector<std::string>{"A1", "A2", "B", "D", "X"}));
    ASSERT_TRUE(w.deps().GetEndTasks(tasks));
    names.clear();
    for (CGTTask* t : tasks)
        names.push_back(LinkWorkspace::Name(t));
    EXPECT_EQ(names, (std::vector<std::string>{"Project1", "Project2"}));
}

TEST(DependencyGraph, PredecessorsOfATaskBelowAPhaseIncludeTheLinksIntoThePhase)
{
    LinkWorkspace w;
    ASSERT_EQ(w.Link(w.b, w.a, GTLinkStartStart, 1.0), GTLinkValid);
    ASSERT_EQ(w.Link(w.c, w.a1, GTLinkFinishFinish, 0.5), GTLinkValid);
    std::vector<CGTPredecessorInfo> preds;
    ASSERT_EQ(w.deps().GetPredecessorsOf(w.a1, preds), 2u);
    EXPECT_EQ(preds[0].task, w.b);
    EXPECT_EQ(preds[0].type, GTLinkStartStart);
    EXPECT_EQ(preds[0].lag, 1.0);
    EXPECT_EQ(preds[1].task, w.c);
    EXPECT_EQ(preds[1].lag, 0.5);
    EXPECT_EQ(w.deps().GetPredecessorsOf(w.d, preds), 0u);
    EXPECT_TRUE(w.deps().IsTaskBelow(w.a1, w.a));
    EXPECT_TRUE(w.deps().IsTaskBelow(w.a1, w.p1->GetSummary()));
    EXPECT_FALSE(w.deps().IsTaskBelow(w.a, w.a1));
    EXPECT_FALSE(w.deps().IsTaskBelow(w.a1, w.a1));
    EXPECT_FALSE(w.deps().IsTaskBelow(w.x, w.p1->GetSummary()));
}

TEST(DependencyGraph, UndoAndRedoOfLinkEditsGiveTheFreshGraph)
{
    LinkWorkspace w;
    ASSERT_EQ(w.Link(w.b, w.c), GTLinkValid);
    ASSERT_EQ(w.Link(w.c, w.a), GTLinkValid);
    w.deps().GetGraph();
    const auto withBoth = w.KeptEdges();
    w.links().DeleteLink(w.c, w.a, GTLinkFinishStart);
    const auto withOne = w.KeptEdges();
    EXPECT_EQ(withOne, w.FreshEdges());
    w.undo.Undo();
    EXPECT_TRUE(w.deps().IsGraphCurrent()) << "patched, not left for a build";
    EXPECT_EQ(w.Edges(w.deps().GetGraph()), withBoth);
    w.undo.Redo();
    EXPECT_EQ(w.Edges(w.deps().GetGraph()), withOne);
    // Between undo steps the upkeep goes on step by step again.
    ASSERT_EQ(w.Link(w.d, w.a), GTLinkValid);
    EXPECT_EQ(w.KeptEdges(), w.FreshEdges());
}

// One link edit undone, then redone: the graph is patched from the edges the restored links
// carried, and must be what a fresh build gives; a date move made after it must ripple through
// the plan as it does in a workspace that never went through the undo.
TEST(DependencyGraph, UndoAndRedoOfOneLinkEditLeaveTheGraphAndScheduleOfAFreshBuild)
{
    using Dates = std::map<std::string, std::tuple<double, double, bool>>;
    const auto datesOf = [](LinkWorkspace& w) {
        Dates dates;
        for (std::size_t i = 0; i < w.tasks().GetTaskCount(); ++i)
            if (const CGTTask* t = w.tasks().GetTaskAt(i); !t->IsDeleted())
                dates[LinkWorkspace::Name(t)] = {t->GetDesignStart(), t->GetDesignFinish(), t->IsCritical()};
        return dates;
    };
    // B > C > D; A (a phase) and X stand apart.
    const auto base = [](LinkWorkspace& w) {
        ASSERT_EQ(w.Link(w.b, w.c), GTLinkValid);
        ASSERT_EQ(w.Link(w.c, w.d), GTLinkValid);
        w.undo.ClearAll();
        w.deps().GetGraph();
    };
    const auto move = [](LinkWorkspace& w) {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        w.b->MoveBy(3.0);
        w.a1->MoveBy(2.0);
    };
    struct Case {
        const char* name;
        void (*edit)(LinkWorkspace&);
    };
    const Case cases[] = {
        {"link added", [](LinkWorkspace& w) { w.Link(w.b, w.d); }},
        {"link into a phase added", [](LinkWorkspace& w) { w.Link(w.d, w.a); }},
        {"link retargeted", [](LinkWorkspace& w) { w.links().FindLinkBetween(w.b, w.c)->SetTo(w.d); }},
        {"link retargeted into a phase", [](LinkWorkspace& w) { w.links().FindLinkBetween(w.c, w.d)->SetTo(w.a); }},
        {"link given another predecessor", [](LinkWorkspace& w) { w.links().FindLinkBetween(w.b, w.c)->SetFrom(w.a1); }},
        {"link deleted", [](LinkWorkspace& w) { w.links().DeleteLink(w.c, w.d, GTLinkFinishStart); }},
        {"task deleted with its links",
         [](LinkWorkspace& w) {
             CQNUpdateBracket<CQNKernel> update(*w.kernel);
             w.c->Delete();
         }},
    };
    for (const Case& c : cases) {
        for (const bool redo : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (redo ? ", redone" : ", undone"));
            LinkWorkspace w;
            base(w);
            const auto edgesBefore = w.FreshEdges();
            const Dates datesBefore = datesOf(w);
            c.edit(w);
            ASSERT_EQ(w.undo.GetUndoCount(), 1);
            const auto edgesAfter = w.FreshEdges();
            const Dates datesAfter = datesOf(w);
            ASSERT_NE(edgesAfter, edgesBefore) << "the edit changed the graph";
            ASSERT_TRUE(w.undo.Undo());
            EXPECT_TRUE(w.deps().IsGraphCurrent()) << "patched, not left for a build";
            EXPECT_EQ(w.KeptEdges(), edgesBefore);
            EXPECT_EQ(datesOf(w), datesBefore);
            if (redo) {
                ASSERT_TRUE(w.undo.Redo());
                EXPECT_TRUE(w.deps().IsGraphCurrent()) << "patched, not left for a build";
                EXPECT_EQ(w.KeptEdges(), edgesAfter);
                EXPECT_EQ(datesOf(w), datesAfter);
            }
            move(w);
            EXPECT_EQ(w.KeptEdges(), w.FreshEdges());
            LinkWorkspace fresh;
            base(fresh);
            if (redo)
                c.edit(fresh);
            move(fresh);
            EXPECT_EQ(datesOf(w), datesOf(fresh));
        }
    }
}

TEST(DependencyGraph, DeletingManyTasksAtOnceLeavesTheFreshGraph)
{
    LinkWorkspace w;
    std::vector<CGTTask*> children;
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        for (int i = 0; i < 100; ++i)
            children.push_back(LinkWorkspace::Add(w.c, u"K"));
    }
    ASSERT_EQ(w.Link(w.b, w.c), GTLinkValid);
    ASSERT_EQ(w.Link(children[5], w.d), GTLinkValid);
    w.deps().GetGraph();
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        for (int i = 0; i < 90; ++i)
            children[static_cast<std::size_t>(i)]->Delete();
    }
    EXPECT_EQ(w.KeptEdges(), w.FreshEdges());
    EXPECT_EQ(w.links().GetLinkCount(), 1u);
    w.undo.Undo();
    EXPECT_EQ(w.links().GetLinkCount(), 2u);
    EXPECT_EQ(LinkWorkspace::Edges(w.deps().GetGraph()), w.FreshEdges());
}

namespace DependencyGraphTest {

// Every live link into the task or into a task above it, in id order, as the link bounds
// must read them: made from the whole list of links, not from the index.
std::vector<std::tuple<CGTTask*, std::int32_t, double>> ListedPredecessors(LinkWorkspace& w, const CGTTask* task)
{
    std::vector<CGTLink*> into;
    for (std::size_t i = 0; i < w.links().GetLinkCount(); ++i) {
        CGTLink* link = w.links().GetLinkAt(i);
        if (!link || link->IsDeleted() || !link->GetToTask())
            continue;
        const CGTTreeItem* target = link->GetToTask()->GetItem();
        const CGTTreeItem* item = task->GetItem();
        if (link->GetToTask() == task || (item && target && item->IsDescendantOf(target)))
            into.push_back(link);
    }
    std::sort(into.begin(), into.end(), [](const CGTLink* a, const CGTLink* b) { return a->GetID() < b->GetID(); });
    std::vector<std::tuple<CGTTask*, std::int32_t, double>> out;
    for (const CGTLink* link : into)
        out.emplace_back(link->GetFromTask(), link->GetType(), link->GetLag());
    return out;
}

void ExpectPredecessorsAsListed(LinkWorkspace& w, const std::vector<CGTTask*>& tasks, int step)
{
    std::vector<CGTPredecessorInfo> found;
    for (CGTTask* task : tasks) {
        if (task->IsDeleted())
            continue;
        w.deps().GetPredecessorsOf(task, found);
        std::vector<std::tuple<CGTTask*, std::int32_t, double>> got;
        for (const CGTPredecessorInfo& p : found)
            got.emplace_back(p.task, p.type, p.lag);
        ASSERT_EQ(got, ListedPredecessors(w, task)) << "step " << step << " task " << LinkWorkspace::Name(task);
    }
}

} // namespace DependencyGraphTest

// Random edits, each its own update; after each the kept graph must equal a fresh build, and
// after undo and redo the rebuilt one must too.
TEST(DependencyGraph, RandomEditsKeepTheGraphEqualToAFreshBuild)
{
    LinkWorkspace w;
    std::mt19937 random(7);
    std::vector<CGTTask*> tasks{w.a, w.a1, w.a2, w.b, w.c, w.d};
    auto pick = [&]() { return tasks[random() % tasks.size()]; };
    int named = 0;
    std::size_t mostLinks = 0;
    w.deps().GetGraph();
    for (int step = 0; step < 400; ++step) {
        tasks.erase(std::remove_if(tasks.begin(), tasks.end(), [](CGTTask* t) { return t->IsDeleted(); }),
                    tasks.end());
        if (tasks.size() < 3) {
            CQNUpdateBracket<CQNKernel> update(*w.kernel);
            tasks.push_back(LinkWorkspace::Add(w.p1->GetSummary(), u"T"));
        }
        const int op = static_cast<int>(random() % 11);
        bool undone = false;
        if (op <= 2) {
            CQNUpdateBracket<CQNKernel> update(*w.kernel);
            const std::u16string name = u"N" + std::u16string(1, char16_t(u'a' + named++ % 26));
            tasks.push_back(LinkWorkspace::Add(pick(), name.c_str()));
        } else if (op <= 5) {
            // Drawn one by one (the order of evaluating arguments is the compiler's), in the
            // order that gave the sequence this test was tuned on.
            const auto type = static_cast<std::int32_t>(random() % 4);
            CGTTask* to = pick();
            CGTTask* from = pick();
            w.Link(from, to, type);
        } else if (op == 6 && w.links().GetLinkCount() > 0) {
            CGTLink* link = w.links().GetLinkAt(random() % w.links().GetLinkCount());
            if (random() % 2)
                link->SetFrom(pick());
            else
                link->SetTo(pick());
        } else if (op == 7 && w.links().GetLinkCount() > 0) {
            CGTLink* link = w.links().GetLinkAt(random() % w.links().GetLinkCount());
            w.links().DeleteLink(link->GetFromTask(), link->GetToTask(), link->GetType());
        } else if (op == 8) {
            CQNUpdateBracket<CQNKernel> update(*w.kernel);
            pick()->Delete();
        } else if (op == 9) {
            // Re-parenting (refused under itself or a descendant), or an outdent or indent,
            // which moves several items in one update; now and then a link goes in the same
            // update, so that its edges leave a tree that has changed.
            CQNUpdateBracket<CQNKernel> update(*w.kernel);
            CGTTreeItem* item = pick()->GetItem();
            const int how = static_cast<int>(random() % 4);
            if (how == 0)
                item->ShiftLeft();
            else if (how == 1)
                item->ShiftRight();
            else
                item->GetManager()->SetItemParent(item, pick()->GetItem(), -1);
            if (random() % 2 == 0 && w.links().GetLinkCount() > 0) {
                CGTLink* link = w.links().GetLinkAt(random() % w.links().GetLinkCount());
                w.links().DeleteLink(link->GetFromTask(), link->GetToTask(), link->GetType());
            }
        } else if (w.undo.GetUndoCount() > 0) {
            w.undo.Undo();
            if (random() % 2)
                w.undo.Redo();
            undone = true;
        }
        mostLinks = std::max(mostLinks, w.links().GetLinkCount());
        if (undone) {
            tasks.clear();
            for (std::size_t i = 0; i < w.tasks().GetTaskCount(); ++i)
                if (CGTTask* t = w.tasks().GetTaskAt(i); t->GetItem() && t->GetItem()->GetParentItem()
                                                        && t->GetItem()->GetOwnerProject() == w.p1)
                    tasks.push_back(t);
            const auto rebuilt = LinkWorkspace::Edges(w.deps().GetGraph());
            ASSERT_EQ(rebuilt, w.FreshEdges()) << "step " << step;
        } else {
            ASSERT_TRUE(w.deps().IsGraphCurrent()) << "step " << step;
            ASSERT_EQ(LinkWorkspace::Edges(w.deps().GetGraph()), w.FreshEdges()) << "step " << step << " op " << op;
        }
        DependencyGraphTest::ExpectPredecessorsAsListed(w, tasks, step);
    }
    EXPECT_GE(mostLinks, 5u) << "the edits reached links worth checking";
}

// Random edits of links and of the tree (phases made and emptied, subtrees moved and deleted,
// several edits in one update), then random walks through the undo history: the graph patched
// after each undo or redo, from the graph the previous one left, must equal the fresh build
// recorded when that state was first reached.
TEST(DependencyGraph, UndoAndRedoPatchTheGraphToEveryRecordedState)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        LinkWorkspace w;
        std::mt19937 random(seed);
        const auto live = [&]() {
            std::vector<CGTTask*> tasks;
            for (std::size_t i = 0; i < w.tasks().GetTaskCount(); ++i)
                if (CGTTask* t = w.tasks().GetTaskAt(i); !t->IsDeleted() && t->GetItem() && t->GetItem()->GetParentItem()
                                                         && t->GetItem()->GetOwnerProject() == w.p1)
                    tasks.push_back(t);
            return tasks;
        };
        std::vector<std::vector<std::string>> states{w.FreshEdges()}; // by undo count
        int named = 0, patches = 0;
        const auto edit = [&]() {
            // One undo step, also when a task is added first so that there are some to pick.
            CQNUpdateBracket<CQNKernel> step(*w.kernel);
            std::vector<CGTTask*> tasks = live();
            while (tasks.size() < 3)
                tasks.push_back(LinkWorkspace::Add(w.p1->GetSummary(), u"T"));
            const auto pick = [&]() { return tasks[random() % tasks.size()]; };
            const int op = static_cast<int>(random() % 9);
            if (op <= 1) {
                const std::u16string name = u"N" + std::u16string(1, char16_t(u'a' + named++ % 26));
                CGTTask* parent = random() % 3 == 0 ? w.p1->GetSummary() : pick();
                CQNUpdateBracket<CQNKernel> update(*w.kernel);
                CGTTask* made = LinkWorkspace::Add(parent, name.c_str());
                if (random() % 2)
                    w.Link(pick(), made);
            } else if (op <= 3) {
                std::vector<SGTNewLink> batch;
                for (int i = static_cast<int>(random() % 3); i >= 0; --i) {
                    CGTTask* from = pick();
                    batch.push_back({from, pick(), static_cast<std::int32_t>(random() % 4), 0.0, GTDurationDays, false});
                }
                w.links().CreateLinks(batch);
            } else if (op == 4 && w.links().GetLinkCount() > 0) {
                CGTLink* link = w.links().GetLinkAt(random() % w.links().GetLinkCount());
                if (random() % 3 == 0)
                    w.links().DeleteLink(link->GetFromTask(), link->GetToTask(), link->GetType());
                else if (random() % 2)
                    link->SetFrom(pick());
                else
                    link->SetTo(pick());
            } else if (op == 5) {
                CQNUpdateBracket<CQNKernel> update(*w.kernel);
                pick()->Delete();
            } else if (op <= 7) {
                // Moving a subtree (refused under itself or a descendant), sometimes to the top.
                CQNUpdateBracket<CQNKernel> update(*w.kernel);
                CGTTreeItem* item = pick()->GetItem();
                CGTTreeItem* parent = random() % 4 == 0 ? w.p1->GetSummary()->GetItem() : pick()->GetItem();
                item->GetManager()->SetItemParent(item, parent, -1);
            } else {
                CQNUpdateBracket<CQNKernel> update(*w.kernel);
                pick()->MoveBy(1.0);
                if (w.links().GetLinkCount() > 0) {
                    CGTLink* link = w.links().GetLinkAt(random() % w.links().GetLinkCount());
                    w.links().DeleteLink(link->GetFromTask(), link->GetToTask(), link->GetType());
                }
            }
        };
        for (int round = 0; round < 40; ++round) {
            for (int i = static_cast<int>(random() % 4); i >= 0; --i) {
                const std::size_t at = static_cast<std::size_t>(w.undo.GetUndoCount());
                edit();
                const std::size_t now = static_cast<std::size_t>(w.undo.GetUndoCount());
                ASSERT_TRUE(now == at || now == at + 1) << at << " " << now;
                states.resize(at + 1);
                if (now == at + 1)
                    states.push_back(w.FreshEdges());
                else
                    ASSERT_EQ(LinkWorkspace::Edges(w.deps().GetGraph()), states[at]) << "round " << round;
            }
            for (int i = static_cast<int>(random() % 6); i >= 0; --i) {
                const bool back = random() % 3 != 0;
                if (back ? !w.undo.Undo() : !w.undo.Redo())
                    continue;
                ASSERT_TRUE(w.deps().IsGraphCurrent()) << "round " << round << " patched, not left for a build";
                ++patches;
                ASSERT_EQ(LinkWorkspace::Edges(w.deps().GetGraph()),
                          states[static_cast<std::size_t>(w.undo.GetUndoCount())])
                    << "round " << round << (back ? " undo" : " redo");
            }
        }
        EXPECT_GT(patches, 40);
    }
}

// Undo and redo of steps that moved dates only keep the graph as it is (and with it the order
// the critical path found); steps that touched links have it patched. A random mix of both:
// after every undo or redo the graph is current and equals a fresh build.
TEST(DependencyGraph, UndoOfDateEditsKeepsTheGraphExact)
{
    LinkWorkspace w;
    std::mt19937 random(11);
    std::vector<CGTTask*> tasks{w.a1, w.a2, w.b, w.c, w.d};
    auto pick = [&]() { return tasks[random() % tasks.size()]; };
    w.deps().GetGraph();
    int kept = 0, patched = 0;
    for (int step = 0; step < 300; ++step) {
        const int op = static_cast<int>(random() % 8);
        if (op <= 2) {
            pick()->MoveBy(static_cast<double>(random() % 5) - 2.0);
        } else if (op == 3) {
            pick()->SetDuration(1.0 + static_cast<double>(random() % 4), GTDurationDays);
        } else if (op == 4) {
            // Drawn one by one, in the order that gave the sequence this test was tuned on.
            const auto type = static_cast<std::int32_t>(random() % 4);
            CGTTask* to = pick();
            CGTTask* from = pick();
            w.Link(from, to, type);
        } else if (op == 5 && w.links().GetLinkCount() > 0) {
            CGTLink* link = w.links().GetLinkAt(random() % w.links().GetLinkCount());
            w.links().DeleteLink(link->GetFromTask(), link->GetToTask(), link->GetType());
        } else if (w.undo.GetUndoCount() > 0) {
            const std::uint64_t revision = w.deps().GetGraph().GetRevision();
            w.undo.Undo();
            if (random() % 2)
                w.undo.Redo();
            ASSERT_TRUE(w.deps().IsGraphCurrent()) << "step " << step;
            if (w.deps().GetGraph().GetRevision() == revision)
                ++kept;
            else
                ++patched;
            const auto keptEdges = LinkWorkspace::Edges(w.deps().GetGraph());
            ASSERT_EQ(keptEdges, w.FreshEdges()) << "step " << step;
        }
    }
    EXPECT_GT(kept, 0) << "date-only steps were undone";
    EXPECT_GT(patched, 0) << "link steps were undone";
}

} // namespace
