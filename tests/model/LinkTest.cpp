/*
 * Small plans are edited through the link manager, and the codes, lists, events and undo counts it
 * leaves are checked, from making a link to loading and pasting one. Most edits run inside an
 * update bracket, which makes them one undo step and delivers their events when it closes, unless
 * a link check asks for them sooner. The same links are held three ways: the manager's list, a
 * per-task index and the edges of the dependency graph. Many tests therefore end by comparing the
 * kept graph with one built afresh, or the index with a scan of the list, often once more after an
 * undo.
 */
#include "tests/model/LinkWorkspace.h"
#include "tests/model/LinkIndexScan.h"
#include "tests/model/SmallListChurn.h"

#include "model/GTCalendarMS.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

// The rows run in order on one workspace, so each answer rests on the links accepted before it. D
// to B is a cycle only because B>C and C>D already stand, and the second B to C is refused
// although its type differs, since a pair can hold one link whatever the type. B>C, C>D and B>D
// are the three links counted at the end.
TEST(LinkValidation, CodesInTheOrderTheChecksRun)
{
    LinkWorkspace w;
    struct Step {
        const char* name;
        CGTTask* LinkWorkspace::*from;
        CGTTask* LinkWorkspace::*to;
        std::int32_t type;
        std::int32_t expected;
    } steps[] = {
        {"first link", &LinkWorkspace::b, &LinkWorkspace::c, GTLinkFinishStart, GTLinkValid},
        {"same pair, other type", &LinkWorkspace::b, &LinkWorkspace::c, GTLinkStartStart, GTLinkExists},
        {"chain on", &LinkWorkspace::c, &LinkWorkspace::d, GTLinkFinishStart, GTLinkValid},
        {"closing the chain", &LinkWorkspace::d, &LinkWorkspace::b, GTLinkFinishStart, GTLinkCycle},
        {"skipping along the chain", &LinkWorkspace::b, &LinkWorkspace::d, GTLinkFinishStart, GTLinkValid},
        {"to itself", &LinkWorkspace::a1, &LinkWorkspace::a1, GTLinkFinishStart, GTLinkCycle},
        {"to its own phase", &LinkWorkspace::a1, &LinkWorkspace::a, GTLinkFinishStart, GTLinkCycle},
        {"phase to its child", &LinkWorkspace::a, &LinkWorkspace::a2, GTLinkFinishStart, GTLinkCycle},
        {"across projects", &LinkWorkspace::b, &LinkWorkspace::x, GTLinkFinishStart, GTLinkRefused},
        {"reverse of an existing link", &LinkWorkspace::c, &LinkWorkspace::b, GTLinkFinishStart, GTLinkCycle},
    };
    for (const Step& s : steps)
        EXPECT_EQ(w.Link(w.*s.from, w.*s.to, s.type), s.expected) << s.name;
    EXPECT_EQ(w.Link(w.p1->GetSummary(), w.p2->GetSummary()), GTLinkRefused) << "summary to summary";
    // A missing end has its own code on either side, distinct from the refusal that a link across
    // projects gets.
    EXPECT_EQ(w.Link(nullptr, w.b), GTLinkMissingTask);
    EXPECT_EQ(w.Link(w.b, nullptr), GTLinkMissingTask);
    EXPECT_EQ(w.links().GetLinkCount(), 3u);
    // Each accepted link was its own undo step; refusals left nothing behind.
    EXPECT_EQ(w.undo.GetUndoCount(), 3);
}

// B reaches A2 by two paths, through C and through D. A check that took meeting a task twice for a
// cycle would wrongly refuse the shortcut from top to bottom; only a path from the successor back
// to the predecessor counts.
TEST(LinkValidation, DiamondIsNotACycleButItsReverseIs)
{
    LinkWorkspace w;
    CGTTask *c1 = w.c, *c2 = w.d, *top = w.b, *bottom = w.a2;
    ASSERT_EQ(w.Link(top, c1), GTLinkValid);
    ASSERT_EQ(w.Link(top, c2), GTLinkValid);
    ASSERT_EQ(w.Link(c1, bottom), GTLinkValid);
    ASSERT_EQ(w.Link(c2, bottom), GTLinkValid);
    // ValidateLink only answers and makes no link, so both directions can be asked of the same
    // diamond.
    EXPECT_EQ(w.links().ValidateLink(bottom, top, GTLinkFinishStart, nullptr), GTLinkCycle);
    EXPECT_EQ(w.links().ValidateLink(top, bottom, GTLinkFinishStart, nullptr), GTLinkValid);
}

// The kept critical path's order answers a single link's check; an undo puts edges back against
// the order the last run left (it turned a chain round), and the check must still see each cycle.
TEST(LinkValidation, AnUndoneReversalStillRefusesTheCyclesItsLinksClose)
{
    LinkWorkspace w;
    ASSERT_EQ(w.Link(w.b, w.c), GTLinkValid);
    ASSERT_EQ(w.Link(w.c, w.d), GTLinkValid);
    // With the history emptied, the reversal below is the one step on it, and a single undo brings
    // back B>C>D.
    w.undo.ClearAll();
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        // Both old links must go before the new ones are made: with B>C and C>D still standing,
        // D>C and C>B would each be refused as a cycle.
        w.links().RemoveLink(w.b, w.c, GTLinkFinishStart);
        w.links().RemoveLink(w.c, w.d, GTLinkFinishStart);
        ASSERT_EQ(w.Link(w.d, w.c), GTLinkValid);
        ASSERT_EQ(w.Link(w.c, w.b), GTLinkValid);
    }
    ASSERT_TRUE(w.undo.Undo());
    // The graph is B>C>D again, while the last run ordered D before C before B. By that order D to
    // B looks like a forward link, so a check that trusted the order alone would accept it and
    // close the cycle.
    EXPECT_EQ(w.links().ValidateLink(w.d, w.b, GTLinkFinishStart, nullptr), GTLinkCycle);
    EXPECT_EQ(w.links().ValidateLink(w.c, w.b, GTLinkFinishStart, nullptr), GTLinkCycle);
    EXPECT_EQ(w.links().ValidateLink(w.b, w.d, GTLinkFinishStart, nullptr), GTLinkValid);
    EXPECT_EQ(w.links().ValidateLink(w.a1, w.b, GTLinkFinishStart, nullptr), GTLinkValid);
}

TEST(LinkValidation, PhasesCountThroughTheirLeavesAndParents)
{
    LinkWorkspace w;
    // Phase A -> B: a link from B into anything below A climbs back to A.
    ASSERT_EQ(w.Link(w.a, w.b), GTLinkValid);
    EXPECT_EQ(w.Link(w.b, w.a1), GTLinkCycle);
    // A link into a phase whose leaf already reaches the predecessor.
    LinkWorkspace v;
    ASSERT_EQ(v.Link(v.a2, v.c), GTLinkValid);
    EXPECT_EQ(v.Link(v.c, v.a), GTLinkCycle);
    // The phase as such is no obstacle: A2 leads to C but not to D, so D may still lead into A.
    EXPECT_EQ(v.Link(v.d, v.a), GTLinkValid);
}

TEST(LinkValidation, ChangesQueuedInTheOpenUpdateCount)
{
    LinkWorkspace w;
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        // The graph is current before the update, so the new task and link reach it only
        // when the check delivers the queued events.
        w.deps().GetGraph();
        // Adding Y turns the leaf B into a phase. The last check below needs this: C to B would
        // enter the phase, go down to Y and return to C over Y>C.
        CGTTask* y = LinkWorkspace::Add(w.b, u"Y");
        ASSERT_EQ(w.Link(y, w.c), GTLinkValid);
        EXPECT_EQ(w.Link(w.c, y), GTLinkCycle);
        EXPECT_EQ(w.Link(w.c, w.b), GTLinkCycle) << "Y lies below B";
    }
    // The new task and the accepted link share the bracket's single step, and the two refusals add
    // none.
    EXPECT_EQ(w.undo.GetUndoCount(), 1);
    EXPECT_EQ(w.KeptEdges(), w.FreshEdges());
}

// SetType answers GTLinkExists for a change it did make, as the type read back afterwards shows,
// so here a caller must not take that code for a refusal. Setting the type the link already has
// gives GTLinkValid and raises no event, which is why two calls leave a count of one.
TEST(LinkEdits, TypeChangeAnswersThreeAndIsNotCheckedForCycles)
{
    LinkWorkspace w;
    ASSERT_EQ(w.Link(w.b, w.c), GTLinkValid);
    CGTLink* link = w.links().FindLinkBetween(w.b, w.c);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->SetType(GTLinkFinishStart), GTLinkValid) << "unchanged";
    EXPECT_EQ(link->SetType(GTLinkStartStart), GTLinkExists);
    EXPECT_EQ(link->GetType(), GTLinkStartStart);
    EXPECT_EQ(w.log.Count(CGTEventLinkUpdateType::kID), 1);
}

TEST(LinkEdits, LagEventsFollowDaysAndUnit)
{
    LinkWorkspace w;
    ASSERT_EQ(w.Link(w.b, w.c, GTLinkFinishStart, 1.0), GTLinkValid);
    CGTLink* link = w.links().FindLinkBetween(w.b, w.c);
    // Emptied after the link is made, so that the counts below come from the lag calls alone. They
    // add up over the calls: zero after the first, one after the second.
    w.log.ids.clear();
    link->SetLag(1.0, GTDurationDays);
    EXPECT_EQ(w.log.Count(CGTEventLinkUpdateLag::kID), 0) << "same days, same unit";
    // SetLag takes its number in days whatever the unit, so the lag stays 1.0 and only the unit
    // changes. That alone is enough for an event.
    link->SetLag(1.0, GTDurationHours);
    EXPECT_EQ(w.log.Count(CGTEventLinkUpdateLag::kID), 1) << "same days, other unit";
    EXPECT_EQ(link->GetLagUnit(), GTDurationHours);
    // A lag given in a unit is kept in days: 8 working hours are one working day of 1/3.
    link->SetLagInUnit(8.0, GTDurationHours);
    EXPECT_NEAR(link->GetLag(), 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(link->GetLagInUnit(), 8.0, 1e-9);
    // The last argument says that the lag is counted in its unit: 2 working days of 1/3 are kept
    // as 2/3. With false, as in the other AddLink calls here, the number is taken as days and kept
    // as it is.
    EXPECT_EQ(w.links().AddLink(w.c, w.d, GTLinkFinishStart, 2.0, GTDurationDays, true), GTLinkValid);
    EXPECT_NEAR(w.links().FindLinkBetween(w.c, w.d)->GetLag(), 2.0 / 3.0, 1e-12);
}

TEST(LinkEdits, ALagNotFiniteOrBeyondTheDateRangeIsRefused)
{
    // Each value gets a workspace of its own, and the pair is tried twice in it: the refused lag
    // must leave no link behind, or the good lag that follows would be answered with GTLinkExists.
    for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e9, -1e9}) {
        SCOPED_TRACE(bad);
        LinkWorkspace w;
        EXPECT_EQ(w.links().AddLink(w.b, w.c, GTLinkFinishStart, bad, GTDurationDays, false), GTLinkRefused);
        EXPECT_EQ(w.links().FindLinkBetween(w.b, w.c), nullptr);
        ASSERT_EQ(w.Link(w.b, w.c, GTLinkFinishStart, 1.0), GTLinkValid);
        CGTLink* link = w.links().FindLinkBetween(w.b, w.c);
        w.log.ids.clear();
        link->SetLag(bad, GTDurationDays);
        // The limit also holds after conversion: 1e9 hours, at 8 hours to 1/3 of a day, is still
        // about 41.7 million days. These setters show a refusal only by what stays the same,
        // namely the old lag and an empty event log.
        link->SetLagInUnit(bad, GTDurationHours);
        EXPECT_EQ(link->GetLag(), 1.0);
        EXPECT_TRUE(w.log.ids.empty());
    }
}

TEST(LinkEdits, RepointingIsValidatedAndMovesTheEdges)
{
    LinkWorkspace w;
    ASSERT_EQ(w.Link(w.b, w.c), GTLinkValid);
    ASSERT_EQ(w.Link(w.c, w.d), GTLinkValid);
    // The two pointers keep the names of their first ends while the links move: bc goes B>C, B>D,
    // C>D, and cd goes C>D, C>B, A1>B. Re-pointing changes the link object in place, so the
    // pointers stay good throughout, and a pair becomes free as soon as its link has moved away.
    CGTLink* bc = w.links().FindLinkBetween(w.b, w.c);
    EXPECT_EQ(bc->SetTo(w.d), GTLinkValid);
    EXPECT_EQ(w.links().FindLinkBetween(w.b, w.c), nullptr);
    EXPECT_EQ(w.links().FindLinkBetween(w.b, w.d), bc);
    CGTLink* cd = w.links().FindLinkBetween(w.c, w.d);
    EXPECT_EQ(cd->SetFrom(w.b), GTLinkExists) << "B->D is taken";
    EXPECT_EQ(cd->SetTo(w.b), GTLinkValid);
    EXPECT_EQ(bc->SetFrom(w.c), GTLinkValid);
    EXPECT_EQ(bc->SetTo(w.b), GTLinkExists);
    EXPECT_EQ(cd->SetFrom(w.a1), GTLinkValid);
    EXPECT_EQ(w.KeptEdges(), w.FreshEdges());
    // Now C->D and A1->B: re-pointing A1->B at A1's own phase is refused, and so is a missing
    // task; a refusal leaves the link and the undo history as they were.
    const int steps = w.undo.GetUndoCount();
    EXPECT_EQ(cd->SetTo(w.a), GTLinkCycle);
    EXPECT_EQ(cd->SetFrom(nullptr), GTLinkMissingTask);
    EXPECT_EQ(cd->GetFromTask(), w.a1);
    EXPECT_EQ(cd->GetToTask(), w.b);
    EXPECT_EQ(w.undo.GetUndoCount(), steps);
    // An edge reads source>target:link, with a dash for the edge from a child to its parent, which
    // no link made. The two links add exactly two edges to the seven parent edges, so nothing may
    // be left of the ends they had on the way.
    const std::vector<std::string> expected = {"A1>A:-", "A1>B:A1>B", "A2>A:-", "A>Project1:-", "B>Project1:-",
                                               "C>D:C>D",  "C>Project1:-", "D>Project1:-", "X>Project2:-"};
    EXPECT_EQ(w.KeptEdges(), expected);
}

TEST(LinkCleanUp, DeletingATaskRemovesItsLinksInTheSameUndoStep)
{
    LinkWorkspace w;
    ASSERT_EQ(w.Link(w.b, w.c), GTLinkValid);
    ASSERT_EQ(w.Link(w.c, w.d), GTLinkValid);
    ASSERT_EQ(w.Link(w.a1, w.d), GTLinkValid);
    // Brings the graph up to date first, so that the deletions have to change an existing graph.
    w.deps().GetGraph();
    const auto before = w.KeptEdges();
    const int steps = w.undo.GetUndoCount();
    // The bracket closes when the lambda returns, so each deletion is one undo step that holds the
    // task and the links it takes along.
    auto remove = [&w](CGTTask* task) {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        task->Delete();
    };
    remove(w.c);
    EXPECT_EQ(w.undo.GetUndoCount(), steps + 1);
    // Deleting C takes B>C and C>D; A1>D touches neither end and stays until phase A goes.
    EXPECT_EQ(w.links().GetLinkCount(), 1u);
    EXPECT_EQ(w.links().FindLinkBetween(w.b, w.c), nullptr);
    EXPECT_EQ(w.KeptEdges(), w.FreshEdges());
    // Deleting the phase takes the links of the tasks below it too.
    remove(w.a);
    EXPECT_EQ(w.links().GetLinkCount(), 0u);
    w.undo.Undo();
    w.undo.Undo();
    EXPECT_EQ(w.links().GetLinkCount(), 3u);
    EXPECT_NE(w.links().FindLinkBetween(w.c, w.d), nullptr);
    EXPECT_EQ(w.Edges(w.deps().GetGraph()), before);
    // The undos ran backwards, phase A first and then C, so one redo repeats the deletion of C
    // alone and leaves A1>D as the single link.
    w.undo.Redo();
    EXPECT_EQ(w.links().GetLinkCount(), 1u);
    EXPECT_EQ(w.Edges(w.deps().GetGraph()), w.FreshEdges());
}

TEST(LinkCleanUp, MovingASubtreeCutsItsLinksToTheRest)
{
    LinkWorkspace w;
    ASSERT_EQ(w.Link(w.a1, w.b), GTLinkValid);
    ASSERT_EQ(w.Link(w.c, w.a2), GTLinkValid);
    ASSERT_EQ(w.Link(w.b, w.c), GTLinkValid);
    w.deps().GetGraph();
    {
        // A1 moves under D: its link to B crosses the cut; A2 stays where it was.
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        w.d->GetItem()->GetManager()->SetItemParent(w.a1->GetItem(), w.d->GetItem(), -1);
    }
    // Only the link with one end inside the moved subtree and the other outside is cut. C>A2 stays
    // because A2 did not move with its sibling, and B>C because neither end moved.
    EXPECT_EQ(w.links().FindLinkBetween(w.a1, w.b), nullptr);
    EXPECT_NE(w.links().FindLinkBetween(w.c, w.a2), nullptr);
    EXPECT_NE(w.links().FindLinkBetween(w.b, w.c), nullptr);
    EXPECT_EQ(w.Edges(w.deps().GetGraph()), w.FreshEdges());
    // The cut belongs to the step of the move, so one undo restores both the old parent and the
    // link.
    w.undo.Undo();
    EXPECT_NE(w.links().FindLinkBetween(w.a1, w.b), nullptr);
    EXPECT_EQ(w.Edges(w.deps().GetGraph()), w.FreshEdges());
}

// The link a move cuts leaves the list at the end of the move's pass; its edge must go in
// that same pass, or the recalculation that follows meets it as a cycle through the new parent.
TEST(LinkCleanUp, AMoveUnderItsPredecessorLeavesNoEdgeOfTheCutLinkForTheRestOfThePass)
{
    LinkWorkspace w;
    // Looks at the graph from inside the event pass, since a check made after the update could
    // find the stale edge already gone. Edge slots can be empty, hence the test for alive, and
    // parent edges carry no link, hence the null test before the link is asked whether it is
    // deleted.
    struct DeadLinkEdges : CQNEventListener {
        LinkWorkspace* w = nullptr;
        std::vector<std::string> seen; // edges of deleted links, at the end of each pass
        int OnEndEvents(const EventList&) override
        {
            const CGTDependencyGraph& graph = w->deps().GetGraph();
            for (std::uint32_t e = 0; e < graph.GetEdgeSlotCount(); ++e)
                if (const CGTGraphItem& edge = graph.GetEdge(e); edge.alive && edge.link && edge.link->IsDeleted())
                    seen.push_back(LinkWorkspace::Name(graph.GetSource(edge)) + ">" +
                                   LinkWorkspace::Name(graph.GetTarget(edge)));
            return 0;
        }
    } dead;
    dead.w = &w;
    struct Case {
        const char* name;
        CGTTask* moved;
        CGTTask* parent; // the predecessor of the moved task's link
    } cases[] = {
        {"a leaf under its predecessor just above it", w.c, w.b},
        {"a phase under its predecessor further down", w.a, w.d},
    };
    // In the first case C moves under its predecessor B, which adds the parent edge C>B. If the
    // edge of the cut link B>C were still there, the two would form a cycle. The undo at the end
    // of the round puts B>C back, so the second case runs with that link in place.
    for (const Case& c : cases) {
        ASSERT_EQ(w.Link(c.parent, c.moved), GTLinkValid) << c.name;
        w.deps().GetGraph();
        dead.seen.clear();
        w.kernel->GetKernelEventManager()->AddListener(&dead); // after the model's managers
        {
            CQNUpdateBracket<CQNKernel> update(*w.kernel);
            c.parent->GetItem()->GetManager()->SetItemParent(c.moved->GetItem(), c.parent->GetItem(), -1);
        }
        // The listener comes off before the undo, so that the undo's own passes are not recorded.
        // It must also come off while it exists: it is a local declared after the workspace and is
        // destroyed before it.
        w.kernel->GetKernelEventManager()->RemoveListener(&dead);
        EXPECT_EQ(w.links().FindLinkBetween(c.parent, c.moved), nullptr) << c.name;
        // The message is built only when the expectation fails, and then the vector has a first
        // element to show.
        EXPECT_TRUE(dead.seen.empty()) << c.name << ": " << dead.seen.front();
        EXPECT_EQ(w.KeptEdges(), w.FreshEdges()) << c.name;
        w.undo.Undo();
        EXPECT_NE(w.links().FindLinkBetween(c.parent, c.moved), nullptr) << c.name;
        EXPECT_EQ(w.KeptEdges(), w.FreshEdges()) << c.name;
    }
}

TEST(LinkCleanUp, ACancelledUpdateLeavesNeitherLinkNorEdge)
{
    LinkWorkspace w;
    w.deps().GetGraph();
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        CGTTask* y = LinkWorkspace::Add(w.b, u"Y");
        ASSERT_EQ(w.Link(y, w.c), GTLinkValid); // delivers the queued events: the graph knows Y
        ASSERT_EQ(w.Link(w.c, w.d), GTLinkValid);
        update.Cancel();
    }
    EXPECT_EQ(w.links().GetLinkCount(), 0u);
    EXPECT_EQ(w.links().FindLinkBetween(w.c, w.d), nullptr);
    // The graph took in Y and its link during the update and is not told of the rollback. It must
    // therefore count itself as out of date, so that the next GetGraph call does not hand out
    // edges of tasks that are gone.
    EXPECT_FALSE(w.deps().IsGraphCurrent()) << "the graph saw the cancelled tasks";
    const auto edges = w.Edges(w.deps().GetGraph());
    EXPECT_EQ(edges, w.FreshEdges());
    // Looking at the first letter is enough: Y had an edge to its parent B and one to C, and both
    // start at Y.
    EXPECT_EQ(std::count_if(edges.begin(), edges.end(), [](const std::string& e) { return e[0] == 'Y'; }), 0);
}

TEST(LinkWalks, PerTaskWalksGiveTheTasksLinksInListOrder)
{
    LinkWorkspace w;
    ASSERT_EQ(w.Link(w.b, w.c), GTLinkValid);
    ASSERT_EQ(w.Link(w.a1, w.c), GTLinkValid);
    ASSERT_EQ(w.Link(w.c, w.d), GTLinkValid);
    // Takes the iterator by value and runs it to its end. Each link adds a trailing space, which
    // the expected strings carry too.
    auto names = [](IteratorT<IGTLink> it) {
        std::string out;
        for (; !it.IsEnd(); it.Next()) {
            auto* link = static_cast<CGTLink*>(it.GetCurrent());
            out += LinkWorkspace::Name(link->GetFromTask()) + ">" + LinkWorkspace::Name(link->GetToTask()) + " ";
        }
        return out;
    };
    EXPECT_EQ(names(w.links().GetLinks()), "B>C A1>C C>D ");
    EXPECT_EQ(names(w.links().GetLinksReverse()), "C>D A1>C B>C ");
    EXPECT_EQ(names(w.links().GetLinksTo(w.c)), "B>C A1>C ");
    EXPECT_EQ(names(w.links().GetLinksFrom(w.c)), "C>D ");
    EXPECT_EQ(names(w.links().GetLinksOf(w.c)), "B>C A1>C C>D ");
    EXPECT_EQ(names(w.links().GetLinksOfReverse(w.c)), "C>D A1>C B>C ");
    EXPECT_EQ(names(w.links().GetLinksFrom(w.d)), "");
    EXPECT_EQ(w.links().FindLink(w.a1, w.c), w.links().FindLinkBetween(w.a1, w.c));
    EXPECT_EQ(w.links().FindLink(nullptr, w.c), nullptr);
    // The type is part of what DeleteLink matches: the pair has a finish-to-start link, so asking
    // for a start-to-start one leaves the list as it was.
    w.links().DeleteLink(w.a1, w.c, GTLinkStartStart);
    EXPECT_EQ(w.links().GetLinkCount(), 3u) << "another type deletes nothing";
    w.links().DeleteLink(w.a1, w.c, GTLinkFinishStart);
    EXPECT_EQ(names(w.links().GetLinksTo(w.c)), "B>C ");
}


// One task's links in the index against a plain vector, through the moves between the word
// alone (none, one link) and a block: inserts anywhere, removals of a link listed twice,
// clears that keep the block, room made ahead, and lists moved into others.
TEST(LinkWalks, ATasksLinksAnswerAsAPlainVectorInTheWordAndInABlock)
{
    constexpr std::size_t kLists = 4;
    // The elements serve as ten distinct, well aligned addresses that are compared and never read
    // here. With so few of them, the same link soon stands in a list more than once.
    std::vector<std::max_align_t> storage(10); // links only as addresses
    const auto link = [&](std::size_t i) { return reinterpret_cast<CGTLink*>(&storage[i]); };
    std::vector<CGTTaskLinks> lists(kLists);
    std::vector<std::vector<CGTLink*>> expected(kLists);
    std::mt19937 random(31);
    for (int step = 0; step < 20000; ++step) {
        const std::size_t i = random() % kLists;
        CGTTaskLinks& list = lists[i];
        std::vector<CGTLink*>& plain = expected[i];
        // Out of ten draws, five add a link, two remove one, and clearing, reserving and moving
        // get one each. Lists thus keep growing past one link and falling back to none, which
        // crosses the border between word and block in both directions.
        switch (random() % 10) {
        case 0:
        case 1:
        case 2:
        case 3: {
            // The position may equal the size, so inserting at the end is covered as well.
            const std::size_t at = random() % (plain.size() + 1);
            CGTLink* added = link(random() % storage.size());
            list.Insert(at, added);
            plain.insert(plain.begin() + static_cast<std::ptrdiff_t>(at), added);
            break;
        }
        case 4:
        case 5: {
            CGTLink* removed = link(random() % storage.size());
            // Remove must take out each occurrence of the link, as std::erase does for the plain
            // vector.
            list.Remove(removed);
            std::erase(plain, removed);
            break;
        }
        case 6:
            list.Clear();
            plain.clear();
            break;
        case 7:
            // The plain vector has no counterpart step, because making room must not change what
            // the list holds.
            list.Reserve(random() % 6);
            break;
        case 8:
            list.PushBack(link(0));
            plain.push_back(link(0));
            break;
        case 9:
            // The target is drawn from all four lists, so it can be the source itself.
            MoveListInto(lists, expected, i, random() % kLists, random);
            break;
        }
        // All the lists are compared after each step, not just the one drawn, since a move touches
        // two and no step may disturb the others. Back is asked only of a list that has links.
        for (std::size_t k = 0; k < kLists; ++k) {
            const std::span<CGTLink* const> view = lists[k].View();
            ASSERT_EQ(std::vector<CGTLink*>(view.begin(), view.end()), expected[k]) << "step " << step;
            ASSERT_EQ(lists[k].IsEmpty(), expected[k].empty()) << "step " << step;
            if (!expected[k].empty()) {
                ASSERT_EQ(lists[k].Back(), expected[k].back()) << "step " << step;
            }
        }
    }
}
// Random link and tree edits (some in cancelled updates), undos, redos and loads of a stored
// copy: after each, every task's links from the index equal a scan of the list.
TEST(LinkWalks, RandomEditsUndosAndRedosKeepTheIndexEqualToAScanOfTheList)
{
    std::size_t mostLinks = 0;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        LinkWorkspace w;
        std::mt19937 random(seed);
        int named = 0, loads = 0;
        for (int step = 0; step < 250; ++step) {
            std::vector<CGTTask*> tasks;
            // The tasks are gathered again at each step because deletions, undos and loads change
            // them. A task without a parent item, such as a project's summary, is left out, so the
            // edits below never delete or move one.
            for (std::size_t i = 0; i < w.tasks().GetTaskCount(); ++i)
                if (CGTTask* t = w.tasks().GetTaskAt(i); !t->IsDeleted() && t->GetItem() && t->GetItem()->GetParentItem())
                    tasks.push_back(t);
            if (tasks.size() < 3) {
                CQNUpdateBracket<CQNKernel> update(*w.kernel);
                tasks.push_back(LinkWorkspace::Add(w.p1->GetSummary(), u"T"));
                tasks.push_back(LinkWorkspace::Add(w.p2->GetSummary(), u"U"));
            }
            const auto pick = [&]() { return tasks[random() % tasks.size()]; };
            // Needs at least one link, or the remainder would be taken by zero; each use below
            // checks the count first.
            const auto anyLink = [&]() { return w.links().GetLinkAt(random() % w.links().GetLinkCount()); };
            // A draw whose condition fails goes on to the last branch: 4 and 5 without links, and
            // 10 without links or after two loads, end up as undos just like 11.
            const int op = static_cast<int>(random() % 12);
            // Each draw is a statement of its own: the order in which a call's arguments are
            // worked out is the compiler's, and every compiler must play the same edits.
            if (op <= 2) {
                CGTTask* from = pick();
                CGTTask* to = pick();
                const auto type = static_cast<std::int32_t>(random() % 4);
                w.Link(from, to, type);
            } else if (op == 3) {
                std::vector<SGTNewLink> batch;
                // Counts down to zero inclusive, so a batch holds one to four links.
                for (int i = static_cast<int>(random() % 4); i >= 0; --i) {
                    CGTTask* from = pick();
                    batch.push_back({from, pick(), GTLinkFinishStart, 0.0, GTDurationDays, false});
                }
                w.links().CreateLinks(batch);
            } else if (op == 4 && w.links().GetLinkCount() > 0) {
                CGTLink* link = anyLink();
                if (random() % 2)
                    link->SetFrom(pick());
                else
                    link->SetTo(pick());
            } else if (op == 5 && w.links().GetLinkCount() > 0) {
                CGTLink* link = anyLink();
                w.links().DeleteLink(link->GetFromTask(), link->GetToTask(), link->GetType());
            } else if (op == 6) {
                CQNUpdateBracket<CQNKernel> update(*w.kernel);
                const std::u16string name = u"N" + std::u16string(1, char16_t(u'a' + named++ % 26));
                CGTTask* made = LinkWorkspace::Add(pick(), name.c_str());
                w.Link(pick(), made);
            } else if (op == 7) {
                CQNUpdateBracket<CQNKernel> update(*w.kernel);
                pick()->Delete();
            } else if (op == 8) {
                CQNUpdateBracket<CQNKernel> update(*w.kernel);
                CGTTreeItem* item = pick()->GetItem();
                CGTTreeItem* parent = pick()->GetItem();
                // The new parent can be the item itself or lie below it. The answer is not looked
                // at: whether the move is made or refused, the index must match the list.
                item->GetManager()->SetItemParent(item, parent, -1);
            } else if (op == 9) {
                // Links made, re-pointed and deleted, then the whole update cancelled.
                {
                    CQNUpdateBracket<CQNKernel> update(*w.kernel);
                    CGTTask* from = pick();
                    w.Link(from, pick());
                    if (w.links().GetLinkCount() > 0)
                        anyLink()->SetTo(pick());
                    // Counted again, because the link asked for above may have been refused and
                    // the list may still be empty.
                    if (w.links().GetLinkCount() > 0) {
                        CGTLink* link = anyLink();
                        w.links().DeleteLink(link->GetFromTask(), link->GetToTask(), link->GetType());
                    }
                    update.Cancel();
                }
                // The rollback tells nobody: an undo before anything reads the index again.
                if (random() % 2 && w.undo.GetUndoCount() > 0)
                    w.undo.Undo();
            } else if (op == 10 && loads < 2 && w.links().GetLinkCount() > 0) {
                // A load adds the stored copy beside the plan already there, roughly doubling it,
                // so two loads a seed keep the scans affordable.
                ++loads;
                ASSERT_TRUE(w.Load(w.Store())) << "step " << step;
            } else if (w.undo.GetUndoCount() > 0) {
                for (int i = static_cast<int>(random() % 3); i >= 0; --i)
                    w.undo.Undo();
                if (random() % 2)
                    w.undo.Redo();
            }
            mostLinks = std::max(mostLinks, w.links().GetLinkCount());
            // A failed assertion inside leaves only that function, so the loop goes on; the step
            // and the draw in the text tell which edit came first.
            LinkTest::ExpectIndexAsScanned(w, "step " + std::to_string(step) + " op " + std::to_string(op));
        }
        EXPECT_GT(loads, 0);
    }
    EXPECT_GE(mostLinks, 8u) << "the edits reached links worth checking";
}

TEST(LinkBounds, EachBoundIsTheLatestCandidateOfItsKind)
{
    LinkWorkspace w;
    const CGTCalendarMS* calendar = w.calendars().GetFirstCalendar();
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        // B finishes later, C later only with its lag.
        w.b->GetStateT<CGTTaskProp>()->designFinish = 101.5;
        // C finishes before B, yet 2/3 of a day of work from 101.25 ends later than no work from
        // 101.5. The bound on D must therefore come from C, which shows that candidates are
        // compared after their lag is added.
        w.c->GetStateT<CGTTaskProp>()->designFinish = 101.25;
        w.a->GetStateT<CGTTaskProp>()->designStart = 100.5;
    }
    ASSERT_EQ(w.Link(w.b, w.d, GTLinkFinishStart, 0.0), GTLinkValid);
    ASSERT_EQ(w.Link(w.c, w.d, GTLinkFinishStart, 2.0 / 3.0), GTLinkValid);
    double expectB = 0, expectC = 0;
    calendar->AddWork(101.5, 0.0, expectB, nullptr);
    calendar->AddWork(101.25, 2.0 / 3.0, expectC, nullptr);
    ASSERT_GT(expectC, expectB);
    double start = 0, finish = 0;
    // The flags start as the opposite of what is expected, so the call has to write both, the
    // false one too.
    bool hasStart = false, hasFinish = true;
    EXPECT_TRUE(w.links().GetLinkBounds(w.d, start, hasStart, finish, hasFinish));
    EXPECT_TRUE(hasStart);
    EXPECT_FALSE(hasFinish);
    EXPECT_DOUBLE_EQ(start, expectC);

    // A start-to-finish link alone bounds only the finish; a link into a phase bounds the
    // tasks below it.
    ASSERT_EQ(w.Link(w.a, w.b, GTLinkStartFinish), GTLinkValid);
    EXPECT_TRUE(w.links().GetLinkBounds(w.b, start, hasStart, finish, hasFinish));
    EXPECT_FALSE(hasStart);
    EXPECT_TRUE(hasFinish);
    double expectA = 0;
    calendar->AddWork(100.5, 0.0, expectA, nullptr);
    EXPECT_DOUBLE_EQ(finish, expectA);
    // A>B leaves the phase, and a link going out puts no bound on the tasks below it; only C>A,
    // made next, reaches A1.
    EXPECT_FALSE(w.links().GetLinkBounds(w.a1, start, hasStart, finish, hasFinish));
    ASSERT_EQ(w.Link(w.c, w.a, GTLinkStartStart), GTLinkValid);
    EXPECT_TRUE(w.links().GetLinkBounds(w.a1, start, hasStart, finish, hasFinish));
    EXPECT_TRUE(hasStart);
    std::vector<CGTPredecessorInfo> preds;
    // A2 has no link of its own: its one predecessor comes from the link into its phase and keeps
    // that link's type.
    EXPECT_EQ(w.deps().GetPredecessorsOf(w.a2, preds), 1u);
    EXPECT_EQ(preds[0].task, w.c);
    EXPECT_EQ(preds[0].type, GTLinkStartStart);
}

TEST(LinkStore, LinksRoundTripAndTheGraphIsBuiltAfterLoading)
{
    LinkWorkspace source;
    ASSERT_EQ(source.Link(source.b, source.c, GTLinkStartFinish, 0.5), GTLinkValid);
    ASSERT_EQ(source.Link(source.c, source.a, GTLinkFinishFinish, -0.25), GTLinkValid);
    // Keeps the lag of -0.25 days and changes the unit alone, so the unit read back must come from
    // the stored record. Both lags are exact in binary, which allows comparing them with equality.
    source.links().FindLinkBetween(source.c, source.a)->SetLag(-0.25, GTDurationHours);
    const std::vector<std::uint8_t> bytes = source.Store();
    ASSERT_FALSE(bytes.empty());

    LinkWorkspace target; // loads beside its own projects
    const std::size_t own = target.links().GetLinkCount();
    ASSERT_TRUE(target.Load(bytes));
    ASSERT_EQ(target.links().GetLinkCount(), own + 2);
    // Loaded links are added after those already in the list, in the order they were stored, so
    // the old count is the index of the first.
    CGTLink* first = target.links().GetLinkAt(own);
    CGTLink* second = target.links().GetLinkAt(own + 1);
    EXPECT_EQ(LinkWorkspace::Name(first->GetFromTask()) + LinkWorkspace::Name(first->GetToTask()), "BC");
    EXPECT_EQ(first->GetType(), GTLinkStartFinish);
    EXPECT_EQ(first->GetLag(), 0.5);
    EXPECT_EQ(second->GetType(), GTLinkFinishFinish);
    EXPECT_EQ(second->GetLag(), -0.25);
    EXPECT_EQ(second->GetLagUnit(), GTDurationHours);
    EXPECT_TRUE(target.deps().IsGraphCurrent());
    EXPECT_EQ(target.KeptEdges(), target.FreshEdges());
    // The target has tasks B and C of its own, so the lookup goes by the ends of the loaded link
    // and not by the workspace's members.
    EXPECT_EQ(target.links().FindLinkBetween(first->GetFromTask(), first->GetToTask()), first);
}

TEST(LinkStore, OldRecordsKeepUnitDaysAndTheirType)
{
    LinkWorkspace w;
    CGTLink* link = nullptr;
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        link = dynamic_cast<CGTLink*>(w.objects().CreateObject(kGTClassLink));
    }
    ASSERT_NE(link, nullptr);
    struct Case {
        const char* name;
        std::int32_t version;
        bool withUnit;
        bool ok;
        double lag;
    } cases[] = {
        {"version 2: no unit", 2, false, true, 1.5},
        {"version 3: unit stored", 3, true, true, 2.5},
        {"lag not a number", 3, true, false, std::nan("")},
        {"lag infinite", 3, true, false, -HUGE_VAL},
        {"lag longer than the date range", 3, true, false, 1e9},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> data;
        // Appends raw bytes to build a record by hand: two values of 4 bytes, the lag of 8, the
        // unit of 4 if present, then the type of 4. That is 20 bytes for version 2 and 24 for
        // version 3.
        auto put = [&data](const void* p, std::size_t n) {
            data.insert(data.end(), static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + n);
        };
        const std::int32_t none = -1;
        const std::uint32_t unit = 1, type = 3;
        put(&none, 4);
        put(&none, 4);
        put(&c.lag, 8);
        if (c.withUnit)
            put(&unit, 4);
        put(&type, 4);
        // Must be set before Serialize, which cannot tell the layouts apart from the bytes: a
        // version 2 record read as version 3 would take the type 3 for the unit and then run out
        // of data.
        w.objects().SetStoredFormatVersion(c.version);
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        CQNArch in(static_cast<const void*>(data.data()), data.size(), true);
        link->Serialize(in);
        EXPECT_EQ(!in.IsFailed(), c.ok) << c.name;
        if (!c.ok)
            continue;
        EXPECT_EQ(link->GetLag(), c.lag) << c.name;
        EXPECT_EQ(link->GetLagUnit(), c.withUnit ? 1 : 2) << c.name;
        EXPECT_EQ(link->GetType(), 3) << c.name;
    }
    w.objects().SetStoredFormatVersion(-1);
}

TEST(LinkPaste, ALinkPastedWithoutItsTasksIsDropped)
{
    LinkWorkspace w;
    ASSERT_EQ(w.Link(w.b, w.c), GTLinkValid);
    CGTLink* link = w.links().FindLinkBetween(w.b, w.c);
    auto file = CreateQNMemoryFile(0, 4096);
    {
        CQNArch out(*file, false);
        // Only the link's ID is copied, so the copy holds neither B nor C.
        ASSERT_TRUE(w.objects().CopyObjects(out, {link->GetID()}));
    }
    // Tell gives the length written, which can be less than the size of the buffer.
    const std::vector<std::uint8_t> bytes(file->GetBuffer(), file->GetBuffer() + file->Tell());
    w.log.ids.clear();
    std::map<std::int32_t, std::int32_t> remap;
    CQNArch in(static_cast<const void*>(bytes.data()), bytes.size(), true);
    // The paste as a whole succeeds: dropping a link without ends is not a failure, and it shows
    // only in the unchanged count and the missing add event.
    ASSERT_TRUE(w.objects().PasteObjects(in, remap, {}));
    EXPECT_EQ(w.links().GetLinkCount(), 1u);
    EXPECT_EQ(w.log.Count(CGTEventLinkAdd::kID), 0);
    // A dropped link could still linger among the objects and be stored with them, so the
    // workspace is stored and loaded again to look for links without ends.
    const std::vector<std::uint8_t> stored = w.Store();
    LinkWorkspace again;
    ASSERT_TRUE(again.Load(stored));
    for (std::size_t i = 0; i < again.links().GetLinkCount(); ++i) {
        EXPECT_NE(again.links().GetLinkAt(i)->GetFromTask(), nullptr);
        EXPECT_NE(again.links().GetLinkAt(i)->GetToTask(), nullptr);
    }
}

TEST(CycleChecker, SubprojectChecksAndLinksInsideTrees)
{
    LinkWorkspace w;
    IGTLinkCycleChecker* checker = w.links().GetCycleChecker();
    ASSERT_NE(checker, nullptr);
    // The answer is 5 when the project or the task is missing, 1 when the task already belongs to
    // that project, and 0 when the other project may go there.
    EXPECT_EQ(w.links().CheckSubproject(nullptr, w.b, 0), 5);
    EXPECT_EQ(w.links().CheckSubproject(w.p1, nullptr, 0), 5);
    EXPECT_EQ(w.links().CheckSubproject(w.p1, w.b, 0), 1) << "its own task";
    EXPECT_EQ(w.links().CheckSubproject(w.p2, w.b, 0), 0);
    ASSERT_EQ(w.Link(w.b, w.c), GTLinkValid);
    EXPECT_TRUE(w.links().IsLinkInsideTree(w.links().FindLinkBetween(w.b, w.c)));
    // One checker per workspace, made once.
    EXPECT_EQ(dynamic_cast<IGTLinkCycleChecker*>(w.objects().CreateObject(kGTClassLinkCycleCheckerEx)), checker);
}

} // namespace
