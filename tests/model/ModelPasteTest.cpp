// Copy and paste of tasks, projects and resources through the object store: new objects with
// new ids, references between them re-linked, references to anything else dropped, placed
// and announced once, in one undo step.

#include "model/GTCriticalPath.h"
#include "model/GTDependencyManager.h"
#include "model/GTEvents.h"
#include "model/GTLink.h"
#include "tests/model/LinkIndexScan.h"
#include "tests/model/LinkWorkspace.h"
#include "tests/model/PasteWorkspace.h"
#include "tests/support/NonFiniteOverwrites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

// Checks pasting by text and counts: objects are copied out of a plan as bytes, pasted into the
// same or another plan, and the result is compared as tree outlines, link strings, object counts
// and logged event ids. Plan builds the two projects the tests work on, and Staffed puts resources
// and assignments on top of it. The plan's setup ends with Forget, so the undo steps and events
// counted later belong to the paste. Several tests follow an accepted paste through undo and redo,
// while a refused paste must leave the model as it was.
std::string Tree(const CGTProject* project)
{
    // Outline gives the project's name, a colon and the tree, so "P2:{Z(1)}" becomes "{Z(1)}". The
    // cut is at the first colon, so a project name with a colon in it would leave part of the name
    // in the result.
    const std::string outline = ModelKernel::Outline(*project);
    return outline.substr(outline.find(':') + 1);
}

// A null task reads as "-", so a link that lost one of its ends shows up in a compared string
// instead of being dereferenced.
std::string Name(const CGTTask* task)
{
    return task ? Narrow(task->GetName()) : "-";
}

// P1 { A { A1 }, B, C, D } with links A->B and B->D; P2 { Z }.
struct Plan : PasteWorkspace {
    CGTProject *p1, *p2;
    CGTTask *a, *a1, *b, *c, *d, *z;
    Plan()
    {
        p1 = projects().CreateProject();
        p2 = projects().CreateProject();
        {
            // One update covers the names and the tasks; the links are added after it has closed,
            // when the tasks are in place.
            CQNUpdateBracket<CQNKernel> update(*kernel);
            p1->SetName(u"P1");
            p2->SetName(u"P2");
            a = Add(p1->GetSummary(), u"A");
            a1 = Add(a, u"A1");
            b = Add(p1->GetSummary(), u"B");
            c = Add(p1->GetSummary(), u"C");
            d = Add(p1->GetSummary(), u"D");
            z = Add(p2->GetSummary(), u"Z");
        }
        // The order of these two calls matters to the tests: A->B is link 0 and B->D is link 1, so
        // the first pasted link is found at index 2.
        links().AddLink(a, b, GTLinkFinishStart, 0.0, GTDurationDays, false);
        links().AddLink(b, d, GTLinkFinishStart, 0.0, GTDurationDays, false);
        // Without this the steps and events of the setup would be counted along with those of the
        // paste under test.
        Forget();
    }
    CGTTreeItem* Root(CGTProject* project) { return project->GetTree()->GetRoot(); }
    // "From>To" of every live link, in list order.
    std::string Links()
    {
        // Each link is followed by a space, the last one too, which is why the expected strings
        // end in a blank. Deleted links can still be in the list and are passed over, so an undone
        // paste reads as "A>B B>D " again.
        std::string out;
        for (std::size_t i = 0; i < links().GetLinkCount(); ++i)
            if (const CGTLink* link = links().GetLinkAt(i); link && !link->IsDeleted())
                out += Name(link->GetFromTask()) + ">" + Name(link->GetToTask()) + " ";
        return out;
    }
};

TEST(TaskPaste, InternalLinkSurvivesAndLinkToAnUncopiedTaskIsDropped)
{
    Plan w;
    // B->D is between copied tasks; A->B leads to a task that is not copied.
    const auto bytes = w.CopyItems({w.b, w.c, w.d});
    // Counted after the copy and before the paste, so that the differences below come from the
    // paste alone.
    const std::size_t tasksBefore = w.tasks().GetTaskCount();
    const std::size_t objectsBefore = w.objects().GetObjectCount();
    ASSERT_TRUE(w.GanttPaste(bytes, PasteWorkspace::Under(w.Root(w.p2), 0)));

    // Position 0 puts the three tasks ahead of Z in their copied order, and Z moves from row 1 to
    // row 4. P1 must read as before, since a copy takes nothing away from its source.
    EXPECT_EQ(Tree(w.p2), "{B(1) C(2) D(3) Z(4)}");
    EXPECT_EQ(Tree(w.p1), "{A(1){A1(2)} B(3) C(4) D(5)}");
    // The third entry is the pasted B->D. A pasted A->B would have shown as one more entry, with A
    // or "-" as its start.
    EXPECT_EQ(w.Links(), "A>B B>D B>D ");
    auto* pastedB = static_cast<CGTTask*>(w.Root(w.p2)->GetChildItem(0)->GetTask());
    auto* pastedD = static_cast<CGTTask*>(w.Root(w.p2)->GetChildItem(2)->GetTask());
    const CGTLink* copied = w.links().GetLinkAt(2);
    // The names alone can't tell the copy from the original, as both links read "B>D"; the ends
    // are therefore compared by pointer with the tasks now under P2.
    EXPECT_EQ(copied->GetFromTask(), pastedB);
    EXPECT_EQ(copied->GetToTask(), pastedD);
    EXPECT_NE(pastedB, w.b);
    EXPECT_EQ(w.tasks().GetTaskCount(), tasksBefore + 3);
    // Task and item must point at each other, and the item must belong to the tree of P2, not to
    // the tree it was copied from.
    EXPECT_EQ(pastedB->GetItem(), w.Root(w.p2)->GetChildItem(0));
    EXPECT_EQ(pastedB->GetItem()->GetManager(), w.p2->GetTree());
    // Announced once each: the items after they were placed.
    EXPECT_EQ(w.log.Count(CGTEventTreeItemAdd::kID), 3);
    EXPECT_EQ(w.log.Count(CGTEventTaskAdd::kID), 3);
    EXPECT_EQ(w.log.Count(CGTEventLinkAdd::kID), 1);
    // The dependency graph was rebuilt at the end of the paste and holds the copied link.
    auto& deps = w.Manager<CGTDependencyManager>(kGTClassDependencyManager);
    EXPECT_TRUE(deps.IsGraphCurrent());
    std::vector<CGTTaskLink> successors;
    // Looks for the pasted link itself among the successors, because a structural edge or the
    // original B->D would not prove that the copy reached the graph.
    deps.GetSuccessorLinks(pastedB, successors);
    EXPECT_TRUE(std::any_of(successors.begin(), successors.end(),
                            [&](const CGTTaskLink& l) { return l.task == pastedD && l.link == copied; }));

    EXPECT_EQ(w.undo.GetUndoCount(), 1);
    ASSERT_TRUE(w.undo.Undo());
    EXPECT_EQ(Tree(w.p2), "{Z(1)}");
    EXPECT_EQ(w.Links(), "A>B B>D ");
    EXPECT_EQ(w.tasks().GetTaskCount(), tasksBefore);
    // Redo has to bring back the link as well as the tree, in the same place of the link list.
    ASSERT_TRUE(w.undo.Redo());
    EXPECT_EQ(Tree(w.p2), "{B(1) C(2) D(3) Z(4)}");
    EXPECT_EQ(w.Links(), "A>B B>D B>D ");
    ASSERT_TRUE(w.undo.Undo());
    // The object count is compared only once the history is cleared, since the redo step just made
    // by Undo can still hold the pasted objects.
    w.undo.ClearAll();
    EXPECT_EQ(w.objects().GetObjectCount(), objectsBefore);
}

// The graph the paste leaves, read inside its update (before the events' upkeep), after it,
// after its undo and after its redo: each the graph a full build makes of the same model.
TEST(TaskPaste, TheGraphAfterAPasteItsUndoAndRedoIsTheFullBuildsGraph)
{
    // The tasks to copy and the target are given as functions because every case builds its own
    // Plan, and the pointers exist only then.
    const struct Case {
        const char* name;
        std::function<std::vector<CGTTask*>(Plan&)> copied;
        std::function<CGTTreeItem*(Plan&)> target;
    } cases[] = {
        {"a link between pasted tasks, one to a task left behind",
         [](Plan& w) { return std::vector<CGTTask*>{w.b, w.c, w.d}; }, [](Plan& w) { return w.Root(w.p2); }},
        {"a phase with its link to a leaf, under a leaf that becomes a phase",
         [](Plan& w) { return std::vector<CGTTask*>{w.a, w.a1, w.b}; }, [](Plan& w) { return w.z->GetItem(); }},
        {"under a successor: the link into it goes to the pasted leaves",
         [](Plan& w) { return std::vector<CGTTask*>{w.a, w.a1, w.c}; }, [](Plan& w) { return w.d->GetItem(); }},
        {"under a leaf of a linked phase", [](Plan& w) { return std::vector<CGTTask*>{w.b, w.d}; },
         [](Plan& w) { return w.a1->GetItem(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plan w;
        // Adds a link into the phase A, so the links are C->A, A->B and B->D. With it, pasting
        // under A1 or copying A meets a phase that has links on both sides.
        w.links().AddLink(w.c, w.a, GTLinkFinishStart, 0.0, GTDurationDays, false);
        auto& deps = w.Manager<CGTDependencyManager>(kGTClassDependencyManager);
        // The result is not used; the graph is asked for here so that it has been read once for
        // this model before the paste has to deal with it.
        deps.GetGraph();
        w.Forget();
        const auto bytes = w.CopyItems(c.copied(w));
        // The edges, and the tasks with a node (one on its own has no edge to show it).
        const auto named = [](const CGTDependencyGraph& graph) {
            std::vector<std::string> out = LinkWorkspace::Edges(graph);
            // Nodes are listed apart from the edges with a "node " prefix. Both lists are sorted
            // on their own, so the order of slots in the graph does not count, while a missing or
            // doubled node or edge still makes the texts differ.
            std::vector<std::string> nodes;
            for (std::uint32_t n = 0; n < graph.GetNodeCount(); ++n)
                if (const CGTTask* task = graph.GetNodeTask(n))
                    nodes.push_back("node " + Name(task));
            std::sort(nodes.begin(), nodes.end());
            out.insert(out.end(), nodes.begin(), nodes.end());
            return out;
        };
        // The check for a current graph comes before the read, so the text describes what the
        // paste, undo or redo left and not a graph made on request.
        const auto kept = [&]() {
            EXPECT_TRUE(deps.IsGraphCurrent());
            return named(deps.GetGraph());
        };
        // A full build replaces the kept graph, so whatever runs after this call starts from the
        // newly built one.
        const auto fresh = [&]() {
            deps.BuildGraph(true);
            return named(deps.GetGraph());
        };
        std::vector<std::string> inside;
        {
            // The kernel update is declared last and so closes first, inside the undo update.
            // Paste is called directly, because the graph has to be read while both are still
            // open.
            CQNUpdateBracket<CQNStateUndoManager> undoUpdate(w.undo);
            CQNUpdateBracket<CQNKernel> kernelUpdate(*w.kernel);
            ASSERT_TRUE(w.Paste(bytes, PasteWorkspace::Under(c.target(w), 0)));
            inside = kept();
        }
        // Stored before fresh() builds over the graph, so it can be compared with the build here
        // and with the state after the redo later.
        const auto pasted = kept();
        EXPECT_EQ(inside, pasted);
        EXPECT_EQ(pasted, fresh());
        ASSERT_TRUE(w.undo.Undo());
        EXPECT_EQ(kept(), fresh());
        ASSERT_TRUE(w.undo.Redo());
        // Held in a local for the same reason as pasted: the redo must give the first paste's
        // graph and also agree with a full build.
        const auto redone = kept();
        EXPECT_EQ(redone, pasted);
        EXPECT_EQ(redone, fresh());
    }
}

// The per-task link lists after pastes into a plan with links, whether the lists were current
// when the paste began (they take the pasted links as they are placed) or behind (built again
// from the list), through undo and redo, and after a paste that is refused.
TEST(TaskPaste, ThePerTaskLinkListsHoldThePastedLinks)
{
    // Read means the lists were asked for just before the paste; Behind means a link was added and
    // its update cancelled, which leaves them out of step with the link list.
    enum class Before { Read, Behind };
    struct Case {
        const char* name;
        Before before;
        bool refused;
    };
    const Case cases[] = {
        {"lists current", Before::Read, false},
        {"lists behind after a cancelled edit", Before::Behind, false},
        {"refused paste with the lists current", Before::Read, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plan w;
        // B->D comes along; A->B leads to a task left behind and is dropped.
        const auto bytes = w.CopyItems({w.b, w.c, w.d});
        // The cancelled link C->D must not appear afterwards: the link string checked further down
        // has no "C>D" in it.
        if (c.before == Before::Behind) {
            CQNUpdateBracket<CQNKernel> update(*w.kernel);
            w.links().AddLink(w.c, w.d, GTLinkFinishStart, 0.0, GTDurationDays, false);
            update.Cancel();
        } else {
            // Called for its effect on the lists alone; the links it returns are not needed.
            w.links().GetLinksFromTask(w.a);
        }
        CGTTreeItem* target = w.Root(w.p2);
        // The refusal comes from the target, not from the data: the bytes are the same as in the
        // other cases, but the item they are aimed at belongs to a task that has been deleted.
        if (c.refused) {
            target = w.z->GetItem();
            CQNUpdateBracket<CQNKernel> update(*w.kernel);
            w.z->Delete();
        }
        ASSERT_EQ(w.GanttPaste(bytes, PasteWorkspace::Under(target, 0)), !c.refused);
        // Compares the per-task lists with a scan of the links. It runs after a refused paste too,
        // where the lists must not have kept anything of it.
        LinkTest::ExpectIndexAsScanned(w, "pasted");
        // Twice, so that the second paste finds the lists as the first left them.
        if (!c.refused) {
            ASSERT_TRUE(w.GanttPaste(bytes, PasteWorkspace::Under(target, 0)));
            // Two original links and one B->D from each paste; the dropped A->B adds nothing
            // either time.
            EXPECT_EQ(w.Links(), "A>B B>D B>D B>D ");
            LinkTest::ExpectIndexAsScanned(w, "pasted again");
            // Takes back the second paste only, so the lists must lose its link and keep the one
            // from the first.
            ASSERT_TRUE(w.undo.Undo());
            LinkTest::ExpectIndexAsScanned(w, "undone");
            ASSERT_TRUE(w.undo.Redo());
            LinkTest::ExpectIndexAsScanned(w, "redone");
        }
        // An ordinary link after the pastes shows that the lists go on taking new links, also when
        // the paste before was refused.
        w.links().AddLink(w.a, w.c, GTLinkFinishStart, 0.0, GTDurationDays, false);
        LinkTest::ExpectIndexAsScanned(w, "linked after");
    }
}

TEST(TaskPaste, PositionPlacesThePastedTasksInPasteOrder)
{
    // P2 starts with Z alone, so position 0 is before it, and both -1 and 7 end up after it: a
    // position past the last child appends instead of failing. B stays ahead of C in every case,
    // so the second task is not put in front of the first.
    const struct Case {
        const char* name;
        std::function<PasteWorkspace::Params(Plan&)> params;
        const char* tree;
    } cases[] = {
        {"first", [](Plan& w) { return PasteWorkspace::Under(w.Root(w.p2), 0); }, "{B(1) C(2) Z(3)}"},
        {"append", [](Plan& w) { return PasteWorkspace::Under(w.Root(w.p2), -1); }, "{Z(1) B(2) C(3)}"},
        {"beyond the end", [](Plan& w) { return PasteWorkspace::Under(w.Root(w.p2), 7); }, "{Z(1) B(2) C(3)}"},
        {"no position",
         [](Plan& w) {
             // Made by hand and not with Under, so that the parameters name the target item but
             // carry no position; the result is the same as for -1.
             return PasteWorkspace::Params{{0u, static_cast<std::uint32_t>(w.Root(w.p2)->GetID())}};
         },
         "{Z(1) B(2) C(3)}"},
        {"under a task", [](Plan& w) { return PasteWorkspace::Under(w.z->GetItem(), 0); }, "{Z(1){B(2) C(3)}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plan w;
        ASSERT_TRUE(w.GanttPaste(w.CopyItems({w.b, w.c}), c.params(w)));
        EXPECT_EQ(Tree(w.p2), c.tree);
        // Both tasks and their placing make one undo step, wherever they land.
        EXPECT_EQ(w.undo.GetUndoCount(), 1);
    }
}

TEST(TaskPaste, APastedPhaseKeepsItsChildrenAndTheSamePayloadPastesTwice)
{
    Plan w;
    // The same bytes are used for both pastes, so a paste must neither use them up nor depend on
    // the ids in them being free.
    const auto bytes = w.CopyItems({w.a, w.a1});
    ASSERT_TRUE(w.GanttPaste(bytes, PasteWorkspace::Under(w.z->GetItem(), -1)));
    ASSERT_TRUE(w.GanttPaste(bytes, PasteWorkspace::Under(w.Root(w.p2), 0)));
    // The first paste put A under Z, the second put another A before Z. The rows run depth first
    // through both: A 1, A1 2, Z 3, then the copy under Z at 4 and 5.
    EXPECT_EQ(Tree(w.p2), "{A(1){A1(2)} Z(3){A(4){A1(5)}}}");
    EXPECT_NE(w.Root(w.p2)->GetChildItem(0)->GetTask(), w.z->GetItem()->GetChildItem(0)->GetTask());
    // Two pastes are two steps; they are not joined because they carry the same data.
    EXPECT_EQ(w.undo.GetUndoCount(), 2);
}

TEST(TaskPaste, PastingIntoAnInsertedSubprojectShowsInEveryProjectThatContainsIt)
{
    Plan w;
    // Shows P2 under D, so Z now has two items: its own in P2 and a linked copy in P1 at row 7.
    ASSERT_NE(w.tasks().InsertSubproject(w.d, 0, w.p2), nullptr);
    w.Forget();
    // Aimed at the copy of Z inside P1: placed under Z itself, and copied under its copy.
    CGTTreeItem* shownZ = w.z->GetItem()->GetLinkedItem(0);
    ASSERT_TRUE(w.GanttPaste(w.CopyItems({w.a, w.a1}), PasteWorkspace::Under(shownZ, 0)));
    // Although the target was the copy in P1, the new tasks are children of the real Z in P2, and
    // P1 shows them at rows 8 and 9.
    EXPECT_EQ(Tree(w.p2), "{Z(1){A(2){A1(3)}}}");
    EXPECT_EQ(Tree(w.p1), "{A(1){A1(2)} B(3) C(4) D(5){P2(6){Z(7){A(8){A1(9)}}}}}");
    CGTTreeItem* pasted = w.z->GetItem()->GetChildItem(0);
    // P1 is the one other place where P2 is shown, so the pasted item has exactly one linked copy,
    // and that copy must hang under the shown Z.
    ASSERT_EQ(pasted->GetLinkedCount(), 1);
    EXPECT_EQ(pasted->GetLinkedItem(0)->GetParentItem(), shownZ);
    EXPECT_EQ(w.undo.GetUndoCount(), 1);
    ASSERT_TRUE(w.undo.Undo());
    // One undo clears the new rows from both trees. The subproject stays, since its insertion is
    // no longer in the history after Forget.
    EXPECT_EQ(Tree(w.p1), "{A(1){A1(2)} B(3) C(4) D(5){P2(6){Z(7)}}}");
}

TEST(TaskPaste, PasteIntoAnotherWorkspaceMakesNewTasks)
{
    Plan source;
    Plan target;
    // The two plans are built by the same steps in separate kernels, so the ids in the bytes may
    // well be in use in the target; the paste has to make new objects and not find the target's
    // own A and B.
    ASSERT_TRUE(target.GanttPaste(source.CopyItems({source.a, source.a1, source.b}),
                                  PasteWorkspace::Under(target.Root(target.p2), 0)));
    EXPECT_EQ(Tree(target.p2), "{A(1){A1(2)} B(3) Z(4)}");
    // A->B comes along because both its ends were copied. B->D does not, as D stayed behind, and
    // it must not attach itself to the target's own D.
    EXPECT_EQ(target.Links(), "A>B B>D A>B ");
    EXPECT_EQ(Tree(source.p2), "{Z(1)}");
}

TEST(ProjectPaste, APastedProjectIsAnnouncedOnceWithEachOfItsItems)
{
    Plan w;
    // The order of the ids is the project, then its root item, then the items below. The loop does
    // not yield the root, so it is put in at index 1 afterwards.
    std::vector<std::int32_t> ids{w.p1->GetID()};
    for (auto it = w.p1->GetTree()->GetItems(nullptr, true); !it.IsEnd(); it.Next())
        ids.push_back(it.GetCurrent()->GetID());
    ids.insert(ids.begin() + 1, w.Root(w.p1)->GetID());
    const auto bytes = w.Copy(ids);
    const std::int32_t before = w.projects().GetProjectCount();
    {
        // No target is passed, as a project has no parent item to go under. The update makes the
        // paste one undo step.
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        ASSERT_TRUE(w.Paste(bytes));
    }
    ASSERT_EQ(w.projects().GetProjectCount(), before + 1);
    CGTProject* copy = w.projects().GetProjectAt(static_cast<std::size_t>(before));
    EXPECT_NE(copy, w.p1);
    // The outlines include the project's name, so name, tree shape and row numbers are compared at
    // once.
    EXPECT_EQ(ModelKernel::Outline(*copy), ModelKernel::Outline(*w.p1));
    EXPECT_EQ(w.log.Count(CGTEventProjectAdd::kID), 1);
    EXPECT_EQ(w.log.Count(CGTEventTreeItemAdd::kID), 6); // the root and five items
    EXPECT_EQ(w.log.Count(CGTEventLinkAdd::kID), 2);
    // The copy's summary task must sit on the copy's own root item, not on that of P1.
    EXPECT_EQ(copy->GetSummary()->GetItem(), copy->GetTree()->GetRoot());
    EXPECT_EQ(w.undo.GetUndoCount(), 1);
    ASSERT_TRUE(w.undo.Undo());
    EXPECT_EQ(w.projects().GetProjectCount(), before);
}

TEST(CalendarPaste, APastedCalendarIsAnnouncedAndBasedOnTheStandardCalendar)
{
    Plan source;
    CGTCalendarMS* base = source.calendars().CreateCalendar();
    CGTCalendarMS* night = source.calendars().CreateCalendar();
    source.calendars().SetCalendarName(night, u"Night");
    source.calendars().SetCalendarBase(night, base);
    // Only the second calendar is copied; the one it is based on stays in the source, so its
    // reference leads to nothing in the bytes.
    const auto bytes = source.Copy({night->GetID()});

    Plan target;
    ASSERT_TRUE(target.GanttPaste(bytes, {}));
    // A plan starts with one calendar, so the pasted one is at index 1. Its lost base is replaced
    // by the target's first calendar.
    ASSERT_EQ(target.calendars().GetCalendarCount(), 2u);
    CGTCalendarMS* pasted = target.calendars().GetCalendarAt(1);
    EXPECT_EQ(pasted->GetName(), u"Night");
    EXPECT_EQ(pasted->GetBaseCalendar(), target.calendars().GetFirstCalendar());
    EXPECT_EQ(target.log.Count(CGTEventCalendarMSAdd::kID), 1);
    EXPECT_EQ(target.undo.GetUndoCount(), 1);
    ASSERT_TRUE(target.undo.Undo());
    EXPECT_EQ(target.calendars().GetCalendarCount(), 1u);
}

// ---- refused pastes ----

// Ways clipboard data can be wrong, each made by editing the source's records before the copy.
struct Damage {
    const char* name;
    // Returns the ids to copy and the paste parameters for the plan's second project.
    std::function<std::vector<std::int32_t>(Plan&)> prepare;
    // When false the paste gets empty parameters, either because the case is about a missing
    // target or because a whole project is pasted.
    bool underTarget = true;
    // Edits the copied bytes where no edit of the source can make the damage.
    std::function<void(Plan&, PasteWorkspace::Bytes&)> patch = {};
};

// In a record that starts with the 32-bit values of head, the value at the given place
// becomes value; the record must be found once.
void PatchRecord(PasteWorkspace::Bytes& bytes, const std::vector<std::int32_t>& head, std::size_t place,
                 std::int32_t value)
{
    // The pattern is the head values as they lie in memory, so a record is found only if the
    // archive writes its 32-bit values in the same byte order and without gaps.
    PasteWorkspace::Bytes pattern(head.size() * 4);
    std::memcpy(pattern.data(), head.data(), pattern.size());
    const auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    ASSERT_NE(at, bytes.end());
    // The second search starts one byte after the first match, so overlapping matches count too. A
    // failed ASSERT leaves this function only, not the test that called it.
    ASSERT_EQ(std::search(at + 1, bytes.end(), pattern.begin(), pattern.end()), bytes.end());
    // The place counts 32-bit values, not bytes: place 2 is byte 8 of the record. It has to be
    // below the number of head values, or the write lands outside the part that was matched.
    std::memcpy(&*(at + static_cast<std::ptrdiff_t>(place * 4)), &value, 4);
}

// B->D loses its first task, so the paste drops it; D's own reference names that link, and
// D's item carries C instead: no pasted item carries D.
void NameTheDroppedLinkAsDsItem(Plan& w, PasteWorkspace::Bytes& bytes)
{
    const CGTLink* bd = w.links().GetLinkAt(1);
    const CGTTreeItem* item = w.d->GetItem();
    // The bytes still carry the source's ids, so the records can be located with ids read from the
    // source plan.
    const std::int32_t b = w.b->GetID(), d = w.d->GetID(), link = bd->GetID();
    // Three records change. The link's start becomes -1 in place of B, D's item reference becomes
    // the id of that link, and the item that carried D now carries C. The three heads differ, so
    // no edit hides the record the next one looks for.
    PatchRecord(bytes, {kGTClassLink, link, b, d}, 2, -1);
    PatchRecord(bytes, {kGTClassTask, d, item->GetID()}, 2, link);
    PatchRecord(bytes, {kGTClassTreeItem, item->GetID(), item->GetManager()->GetID(), item->GetParentItem()->GetID(), d},
                4, w.c->GetID());
}

// Gives the project, its root and the items, but no task ids: the copy adds the tasks that belong
// to the items.
std::vector<std::int32_t> ProjectIds(Plan& w)
{
    std::vector<std::int32_t> ids{w.p1->GetID(), w.Root(w.p1)->GetID()};
    for (CGTTask* t : {w.a, w.a1, w.b, w.c, w.d})
        ids.push_back(t->GetItem()->GetID());
    return ids;
}

// Runs the edit inside one kernel update, which closes when the function returns and so before the
// source is copied.
void Edit(Plan& w, const std::function<void()>& edit)
{
    CQNUpdateBracket<CQNKernel> update(*w.kernel);
    edit();
}

// Gives write access to the item's stored state. Parent and children can be set separately this
// way, which is how the cases make the two sides contradict each other; the tree's own methods are
// not involved.
CGTTreeItemProp& Record(CGTTask* task)
{
    return *task->GetItem()->GetStateT<CGTTreeItemProp>();
}

TEST(TaskPaste, DamagedOrUnplaceablePastesChangeNothing)
{
    const Damage cases[] = {
        {"parents in a loop",
         [](Plan& w) {
             // B and C are each other's parent and child. Both sides agree, so comparing parent
             // with child finds nothing wrong; only the walk up, B to C to B, shows that neither
             // reaches the target.
             Edit(w, [&] {
                 Record(w.b).parent.Set(w.c->GetItem());
                 Record(w.b).children = {CGTTreeItemRef(w.c->GetItem())};
                 Record(w.c).parent.Set(w.b->GetItem());
                 Record(w.c).children = {CGTTreeItemRef(w.b->GetItem())};
             });
             return std::vector<std::int32_t>{w.b->GetItem()->GetID(), w.c->GetItem()->GetID()};
         }},
        {"a child that names another parent",
         [](Plan& w) {
             // B claims C as a child while C still names the root as its parent.
             Edit(w, [&] { Record(w.b).children = {CGTTreeItemRef(w.c->GetItem())}; });
             return std::vector<std::int32_t>{w.b->GetItem()->GetID(), w.c->GetItem()->GetID()};
         }},
        {"a parent that does not list its child",
         [](Plan& w) {
             // The opposite of the case before: A1 still names A as its parent, but A lists no
             // children.
             Edit(w, [&] { Record(w.a).children = {}; });
             return std::vector<std::int32_t>{w.a->GetItem()->GetID(), w.a1->GetItem()->GetID()};
         }},
        {"a child listed twice",
         [](Plan& w) {
             Edit(w, [&] {
                 // A1 names A correctly, yet a walk over A's children would reach it twice.
                 Record(w.a).children = {CGTTreeItemRef(w.a1->GetItem()), CGTTreeItemRef(w.a1->GetItem())};
             });
             return std::vector<std::int32_t>{w.a->GetItem()->GetID(), w.a1->GetItem()->GetID()};
         }},
        {"an item without its task", [](Plan& w) { return std::vector<std::int32_t>{w.b->GetItem()->GetID()}; }},
        {"no target", [](Plan& w) { return std::vector<std::int32_t>{w.b->GetItem()->GetID()}; }, false},
        {"tasks whose task names a dropped link as its item",
         [](Plan& w) {
             return std::vector<std::int32_t>{w.b->GetItem()->GetID(), w.c->GetItem()->GetID(), w.d->GetItem()->GetID()};
         },
         true, NameTheDroppedLinkAsDsItem},
        {"a project whose task names a dropped link as its item", ProjectIds, false, NameTheDroppedLinkAsDsItem},
    };
    for (const Damage& c : cases) {
        // Each case runs through GanttPaste and through Paste alone, so a refusal must clean up
        // with and without the surrounding updates.
        for (const bool nested : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (nested ? " (Gantt nesting)" : " (store alone)"));
            // Made anew for both runs, because prepare changes the records of the plan it is
            // given.
            Plan source;
            std::vector<std::int32_t> ids = c.prepare(source);
            PasteWorkspace::Bytes bytes = source.Copy(ids);
            if (std::string(c.name) == "an item without its task") {
                // Copied as the store writes it, without the task the task manager adds.
                auto file = CreateQNMemoryFile(0, 4096);
                CQNArch out(*file, false);
                ASSERT_TRUE(source.objects().StoreObjects(out, &ids));
                // Takes the bytes up to the write position, not the whole buffer, which can be
                // larger than what was stored.
                bytes.assign(file->GetBuffer(), file->GetBuffer() + file->Tell());
            }
            if (c.patch)
                c.patch(source, bytes);
            // The paste goes into a second, untouched plan; the damaged source is not used as the
            // target.
            Plan w;
            const std::string outline = w.Outline();
            const std::size_t objects = w.objects().GetObjectCount();
            const PasteWorkspace::Params params =
                c.underTarget ? PasteWorkspace::Under(w.Root(w.p2), 0) : PasteWorkspace::Params{};
            // From here on nothing may remain of the attempt: no object, no undo step and no event
            // in either log. The update counts must be 0 again, as an update left open would hold
            // back later work on this kernel.
            EXPECT_FALSE(nested ? w.GanttPaste(bytes, params) : w.Paste(bytes, params));
            EXPECT_EQ(w.Outline(), outline);
            EXPECT_EQ(w.objects().GetObjectCount(), objects);
            EXPECT_EQ(w.undo.GetUndoCount(), 0);
            EXPECT_TRUE(w.log.ids.empty());
            EXPECT_TRUE(w.second.ids.empty());
            EXPECT_EQ(w.kernel->GetUpdateCount(), 0);
            EXPECT_EQ(w.undo.GetUpdateCount(), 0);
        }
    }
}

TEST(TaskPaste, DataCutShortInsideTheGanttNestingLeavesNothingBehind)
{
    Plan w;
    auto bytes = w.CopyItems({w.a, w.a1, w.b, w.c});
    const std::size_t objects = w.objects().GetObjectCount();
    const std::string outline = w.Outline();
    // Cuts off the last byte, then half, then all but 12 bytes. The same plan takes all three, so
    // whatever one refusal left behind would also show in the rounds after it.
    for (const std::size_t keep : {bytes.size() - 1, bytes.size() / 2, std::size_t{12}}) {
        SCOPED_TRACE(keep);
        const PasteWorkspace::Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
        EXPECT_FALSE(w.GanttPaste(cut, PasteWorkspace::Under(w.Root(w.p2), 0)));
        EXPECT_EQ(w.objects().GetObjectCount(), objects);
        EXPECT_EQ(w.Outline(), outline);
        EXPECT_EQ(w.undo.GetUndoCount(), 0);
        EXPECT_TRUE(w.log.ids.empty());
    }
    // The kernel still works afterwards.
    ASSERT_TRUE(w.GanttPaste(bytes, PasteWorkspace::Under(w.Root(w.p2), 0)));
    // The complete bytes now land as if nothing had been tried before, with rows counted from 1
    // and no stray items.
    EXPECT_EQ(Tree(w.p2), "{A(1){A1(2)} B(3) C(4) Z(5)}");
}

TEST(TaskPaste, ATargetThatIsDeletedRefusesThePaste)
{
    Plan w;
    const auto bytes = w.CopyItems({w.b});
    CGTTreeItem* target = w.z->GetItem();
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        w.z->Delete();
    }
    // Drops the step of the deletion itself, so the undo count of 0 below speaks for the refused
    // paste.
    w.Forget();
    EXPECT_FALSE(w.GanttPaste(bytes, PasteWorkspace::Under(target, 0)));
    EXPECT_EQ(Tree(w.p2), "{}");
    EXPECT_EQ(w.undo.GetUndoCount(), 0);
}

TEST(ProjectPaste, AProjectTreeOfTheWrongShapeIsRefused)
{
    Plan source;
    Edit(source, [&] {
        // B becomes a child of A in A's list, while B's own record and the root's list still place
        // it under the root. In a project paste the tree comes with the data, so its shape is
        // checked without a target.
        Record(source.a).children = {CGTTreeItemRef(source.a1->GetItem()), CGTTreeItemRef(source.b->GetItem())};
    });
    const auto bytes = source.Copy(ProjectIds(source));
    Plan w;
    const std::int32_t before = w.projects().GetProjectCount();
    const std::size_t objects = w.objects().GetObjectCount();
    EXPECT_FALSE(w.GanttPaste(bytes, {}));
    EXPECT_EQ(w.projects().GetProjectCount(), before);
    EXPECT_EQ(w.objects().GetObjectCount(), objects);
    EXPECT_EQ(w.undo.GetUndoCount(), 0);
    EXPECT_TRUE(w.log.ids.empty());
}

// ---- resources that come with pasted tasks ----

struct Staffed : Plan {
    CGTResource* Worker(const char16_t* name, double cost)
    {
        CGTResource* r = resources().CreateResource(GTResourceWorker, true);
        r->SetName(name);
        r->SetStandardCost(cost);
        return r;
    }
    void Assign(CGTResource* r, CGTTask* task) { assignments().AddAssignment(r, task, 100.0); }
    CGTResource* ResourceOf(CGTTask* task)
    {
        // Looks at the first assignment only, which is enough as the tests give a task one
        // resource at most; a task without any yields null.
        const auto list = assignments().AssignmentsOfTask(task);
        return list.empty() ? nullptr : list.front()->GetResourceObject();
    }
    // The first child of P2 is a pasted task only after a paste at position 0. Before that, or
    // after an append, it is Z.
    CGTTask* PastedFirst() { return static_cast<CGTTask*>(Root(p2)->GetChildItem(0)->GetTask()); }
    std::size_t LiveResources()
    {
        // The resource list can hold deleted entries, so its size alone would not tell how many
        // resources are in use.
        std::size_t n = 0;
        for (std::size_t i = 0; i < resources().GetResourceCount(); ++i)
            n += !resources().GetResourceAt(i)->IsDeleted();
        return n;
    }
};

TEST(ResourcePaste, AnAssignmentMovesToAnExistingEqualResourceAndThePastedCopyIsGone)
{
    Staffed source;
    source.Assign(source.Worker(u"Ann", 10.0), source.b);
    const auto bytes = source.CopyItems({source.b});

    Staffed target;
    // Equal to the source's resource in name, type and cost, but an object of its own in another
    // kernel, so a match has to rest on the values.
    CGTResource* ann = target.Worker(u"Ann", 10.0);
    target.Forget();
    const std::size_t objects = target.objects().GetObjectCount();
    ASSERT_TRUE(target.GanttPaste(bytes, PasteWorkspace::Under(target.Root(target.p2), 0)));
    EXPECT_EQ(target.ResourceOf(target.PastedFirst()), ann);
    EXPECT_EQ(target.resources().GetResourceCount(), 1u);
    // The pasted resource and its calendar existed for a moment inside the update, but listeners
    // must not hear of them.
    EXPECT_EQ(target.log.Count(CGTEventResourceAdd::kID), 0);
    EXPECT_EQ(target.log.Count(CGTEventCalendarMSAdd::kID), 0);
    EXPECT_EQ(target.undo.GetUndoCount(), 1);

    // Made and deleted in one update, the copy and its calendar are destroyed: undo and redo
    // bring back neither.
    const std::size_t afterPaste = target.objects().GetObjectCount();
    EXPECT_EQ(afterPaste, objects + 3); // the item, the task and the assignment
    ASSERT_TRUE(target.undo.Undo());
    EXPECT_EQ(Tree(target.p2), "{Z(1)}");
    // Undo removes the assignment and keeps the target's own resource, which was there before the
    // paste.
    EXPECT_EQ(target.resources().GetResourceCount(), 1u);
    ASSERT_TRUE(target.undo.Redo());
    EXPECT_EQ(target.ResourceOf(target.PastedFirst()), ann);
    EXPECT_EQ(target.resources().GetResourceCount(), 1u);
    // Redo gives exactly the count from after the paste; a resource copy coming back would raise
    // it.
    EXPECT_EQ(target.objects().GetObjectCount(), afterPaste);
    EXPECT_EQ(target.calendars().GetCalendarCount(), 2u); // the standard one and Ann's
}

TEST(ResourcePaste, AResourceThatDiffersIsPastedAsANewOne)
{
    // In every case the target's resource starts out equal and one property is then changed. The
    // cost case moves 10.0 to the next double above it, about 1.8e-15 more, so costs are compared
    // exactly and not within a tolerance.
    const struct Case {
        const char* name;
        std::function<void(CGTResource&)> change;
    } cases[] = {
        {"name", [](CGTResource& r) { r.SetName(u"Bob"); }},
        {"cost in the last bit", [](CGTResource& r) { r.SetStandardCost(std::nextafter(10.0, 11.0)); }},
        {"group", [](CGTResource& r) { r.SetGroup(u"Crew"); }},
        {"type", [](CGTResource& r) { r.SetType(GTResourceMaterial); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Staffed source;
        source.Assign(source.Worker(u"Ann", 10.0), source.b);
        const auto bytes = source.CopyItems({source.b});
        Staffed target;
        CGTResource* other = target.Worker(u"Ann", 10.0);
        c.change(*other);
        target.Forget();
        ASSERT_TRUE(target.GanttPaste(bytes, PasteWorkspace::Under(target.Root(target.p2), 0)));
        ASSERT_EQ(target.resources().GetResourceCount(), 2u);
        CGTResource* pasted = target.resources().GetResourceAt(1);
        // The assignment must follow the new resource at index 1 and not the similar one that was
        // there first.
        EXPECT_EQ(target.ResourceOf(target.PastedFirst()), pasted);
        EXPECT_EQ(pasted->GetName(), u"Ann");
        EXPECT_EQ(target.log.Count(CGTEventResourceAdd::kID), 1);
        ASSERT_TRUE(target.undo.Undo());
        EXPECT_EQ(target.resources().GetResourceCount(), 1u);
    }
}

TEST(ResourcePaste, TwoEqualPastedResourcesWithoutAMatchAreBothKept)
{
    Staffed source;
    // Two separate resources with the same values, one for each task.
    source.Assign(source.Worker(u"Ann", 10.0), source.b);
    source.Assign(source.Worker(u"Ann", 10.0), source.c);
    const auto bytes = source.CopyItems({source.b, source.c});
    Staffed target;
    ASSERT_TRUE(target.GanttPaste(bytes, PasteWorkspace::Under(target.Root(target.p2), 0)));
    // Pasted resources are matched against those the target had before, not against each other;
    // otherwise the second would have been folded into the first and one would remain.
    EXPECT_EQ(target.LiveResources(), 2u);
    CGTResource* first = target.ResourceOf(static_cast<CGTTask*>(target.Root(target.p2)->GetChildItem(0)->GetTask()));
    CGTResource* second = target.ResourceOf(static_cast<CGTTask*>(target.Root(target.p2)->GetChildItem(1)->GetTask()));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->IsDeleted());
    EXPECT_FALSE(second->IsDeleted());
}

TEST(ResourcePaste, CopyingATaskTakesItsAssignmentsAndResourcesOnce)
{
    Staffed w;
    CGTResource* ann = w.Worker(u"Ann", 10.0);
    w.Assign(ann, w.b);
    w.Assign(ann, w.c);
    // Starts with the two items alone; the call appends what belongs to them to the same vector.
    std::vector<std::int32_t> ids{w.b->GetItem()->GetID(), w.c->GetItem()->GetID()};
    w.tasks().CollectRelatedObjects(ids);
    const auto ofB = w.assignments().AssignmentsOfTask(w.b);
    const auto ofC = w.assignments().AssignmentsOfTask(w.c);
    ASSERT_EQ(ofB.size(), 1u);
    ASSERT_EQ(ofC.size(), 1u);
    // The order is part of the check: both items, then B with its assignment and the resource,
    // then C with its assignment. The resource is reached again through C but is not listed a
    // second time, which leaves seven ids.
    const std::vector<std::int32_t> expected{
        w.b->GetItem()->GetID(), w.c->GetItem()->GetID(), w.b->GetID(), ofB[0]->GetID(), ann->GetID(),
        w.c->GetID(), ofC[0]->GetID()};
    EXPECT_EQ(ids, expected);
}

// Copied bytes with one number overwritten by NaN or infinity (another process's damaged
// clipboard): at every offset the paste is refused with nothing changed, or it lands and an
// edit and a critical-path run end with finite dates. Every offset that held a date is refused.
TEST(TaskPaste, ANonFiniteNumberAtAnyOffsetIsRefusedOrSchedulesNormally)
{
    Staffed source;
    {
        CQNUpdateBracket<CQNKernel> update(*source.kernel);
        // Gives B a start and a duration, so that the copied bytes hold dates other than zero to
        // overwrite.
        source.b->SetStart(45292.0 + 8.0 / 24.0);
        source.b->SetDuration(1.0, GTDurationDays);
    }
    source.Assign(source.Worker(u"Ann", 10.0), source.b);
    const PasteWorkspace::Bytes bytes = source.CopyItems({source.a, source.a1, source.b});
    std::vector<double> dates;
    // Gathers the date values to look for in the bytes. Zero is left out, because a run of zero
    // bytes can stand in many places that hold no date.
    for (const CGTTask* t : {source.a, source.a1, source.b})
        for (double d : {t->GetStart(), t->GetDesignStart(), t->GetDesignFinish()})
            if (d != 0.0)
                dates.push_back(d);
    ASSERT_FALSE(dates.empty());

    std::size_t dateOffsets = 0;
    qn::test::ForEachNonFiniteOverwrite(bytes, dates, [&](const PasteWorkspace::Bytes& damaged, bool isDate) {
        // Counts the overwrites that hit a date, for the check after the loop.
        dateOffsets += isDate;
        // A new plan for each overwrite, as an accepted paste changes the plan and would spoil the
        // next comparison.
        Staffed w;
        const std::size_t objects = w.objects().GetObjectCount();
        if (!w.GanttPaste(damaged, PasteWorkspace::Under(w.Root(w.p2), 0))) {
            EXPECT_EQ(w.objects().GetObjectCount(), objects);
            EXPECT_EQ(w.undo.GetUndoCount(), 0);
            return;
        }
        // Reached only when the paste was accepted, which must not happen if the number
        // overwritten was a date.
        EXPECT_FALSE(isDate) << "a non-finite date was pasted";
        {
            CQNUpdateBracket<CQNKernel> update(*w.kernel);
            // The edit and the critical-path run share one update, and the dates are read after it
            // has closed. The first pasted task is A, which leads the copied items.
            w.PastedFirst()->SetDuration(2.0 / 3.0, GTDurationDays);
            CGTCriticalPath path(*w.kernel);
            CGTCriticalPathResultsT<CGTTaskManager> results(w.tasks());
            path.Run(results);
        }
        // Goes over the plan's own tasks as well as the pasted ones, since a bad number could
        // spread from one to the other through the calculation.
        for (IteratorT<IGTTask> it = w.tasks().GetTasks(false); !it.IsEnd(); it.Next()) {
            EXPECT_TRUE(std::isfinite(it.GetCurrent()->GetDesignStart()));
            EXPECT_TRUE(std::isfinite(it.GetCurrent()->GetEarlyStart()));
        }
    });
    // If no overwrite had been marked as a date, the check inside the callback would have passed
    // without testing anything.
    EXPECT_GT(dateOffsets, 0u);
}

// Writes real copies as the fuzz corpus of the model paste when VANTREL_PASTE_CORPUS names a
// folder (tests/data/fuzz/model_paste); else skipped.
TEST(TaskPaste, WritesTheFuzzCorpusWhenAsked)
{
    const char* folder = std::getenv("VANTREL_PASTE_CORPUS");
    if (!folder)
        GTEST_SKIP() << "VANTREL_PASTE_CORPUS not set";
    const auto write = [folder](const char* name, const PasteWorkspace::Bytes& bytes) {
        // Binary mode keeps the bytes unchanged on every platform. The folder must exist already,
        // since the stream creates the file but not the folders above it.
        std::ofstream out(std::filesystem::path(folder) / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    Staffed w;
    // Only B has a resource, so "staffed_task" includes an assignment and "one_task", which is C,
    // does not.
    w.Assign(w.Worker(u"Ann", 10.0), w.b);
    write("phase_and_linked_tasks", w.CopyItems({w.a, w.a1, w.b, w.c, w.d}));
    write("one_task", w.CopyItems({w.c}));
    write("staffed_task", w.CopyItems({w.b}));
    // Here the root is placed before the loop runs, which gives the same order of project, root
    // and items as in the project paste test.
    std::vector<std::int32_t> ids{w.p1->GetID(), w.Root(w.p1)->GetID()};
    for (auto it = w.p1->GetTree()->GetItems(nullptr, true); !it.IsEnd(); it.Next())
        ids.push_back(it.GetCurrent()->GetID());
    write("project", w.Copy(ids));
}

} // namespace
