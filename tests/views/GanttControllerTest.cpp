// The Gantt chart's end-of-batch pass over a real workspace: refills, insertions with a
// filter, deletions, undo of the pairing, resource updates and the entry without a node.

#include "GanttWorkspace.h"

#include "appdata/GTFilterCatalogue.h"
#include "appdata/GTViewKind.h"
#include "appdata/QNFilter.h"
#include "exchange/MSProjectXmlArch.h"
#include "format/NBFormatManager.h"
#include "model/GTAssignmentManager.h"
#include "model/GTLinkType.h"
#include "model/GTResource.h"
#include "model/GTResourceManager.h"
#include "views/drawings/NBDGanttLink.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using qn::test::GanttWorkspace;

// A task added under another shows up right after its parent, so the four rows read in depth-first
// order although Frame and Roof came in a second call. The reverse lookup from bar to tree item is
// checked for the two top-level tasks.
TEST(GanttController, BuildsOneRowAndBarPerTaskInTreeOrder)
{
    GanttWorkspace g;
    const auto tasks = g.AddTasks({u"Design", u"Build"});
    g.AddTasks({u"Frame", u"Roof"}, tasks[1]);
    EXPECT_EQ(g.RowNames(), "Design|Build|Frame|Roof");
    for (IGTTask* task : tasks) {
        ASSERT_NE(g.Bar(task), nullptr);
        EXPECT_EQ(static_cast<IGTTreeItem*>(g.controller->Bars().FindItemOfDrawing(g.Bar(task))), task->GetTreeItem());
    }
    // Build was added as a plain task and became a phase when it got children, so its bar's kind
    // has to follow the tree and not stay as it was at insertion.
    EXPECT_EQ(g.Bar(tasks[1])->GetKind(), INBDTaskDrawing::kSummary);
}

TEST(GanttController, SeveralEditsOfOneTaskInOneBatchRefillItsRowOnce)
{
    GanttWorkspace g;
    const auto tasks = g.AddTasks({u"A", u"B", u"C"});
    // The count is taken after the tasks are in, so that the difference measured below comes from
    // the edits alone.
    const auto before = g.controller->GetFillCount();
    {
        // The bracket must close before the count is read, since the chart does its refilling at
        // the end of the batch. Four edits, two of them to the name, then cost one fill, and the
        // row shows the last name set.
        CQNUpdateBracket<CQNKernel> update(g.w.kernel());
        tasks[1]->SetName(u"B2");
        tasks[1]->SetBaseCost(250.0);
        tasks[1]->SetComplete(0.5);
        tasks[1]->SetName(u"B3");
    }
    EXPECT_EQ(g.controller->GetFillCount() - before, 1);
    EXPECT_EQ(g.RowNames(), "A|B3|C");
}

TEST(GanttController, ADurationEditRefillsTheTaskAndMovesItsBar)
{
    // On a Monday: three working days from a Thursday or Friday would span a weekend.
    constexpr double kMonday = 46426; // 8 Feb 2027
    GanttWorkspace g;
    const auto tasks = g.AddTasks({u"A"});
    // Dates are day numbers with the time as a fraction, so 8.0 / 24 is 08:00. From this Monday
    // three days run to Wednesday without touching a weekend, and the bar's width can be compared
    // by plain multiplication.
    tasks[0]->SetStart(kMonday + 8.0 / 24);
    CNBDTaskDrawing* bar = g.Bar(tasks[0]);
    ASSERT_NE(bar, nullptr);
    // The width is read before the edit and serves as the length of one day, because a new task
    // lasts one day. The same bar pointer is read again afterwards, so the edit must resize the
    // bar in place and not swap it for another.
    const double width = bar->GetSize().cx;
    tasks[0]->SetDurationInUnit(3.0, GTDurationDays);
    EXPECT_NEAR(bar->GetSize().cx, 3.0 * width, 1e-6);
    EXPECT_GT(bar->GetOrigin().y, CGTGanttController::kHeaderHeight) << "the bar sits on its row";
}

// An entered start or finish shows through the dates it leads to: the rows and bars of the
// task and of the task linked after it follow.
TEST(GanttController, StartAndFinishEditsMoveTheRowsAndBarsOfTheTasksTheyShift)
{
    struct Case {
        const char* name;
        void (*edit)(IGTTask*);
    };
    // A shift of 7.0 is one whole week: the new date falls on the same weekday at the same time,
    // so no weekend changes the outcome.
    const Case cases[] = {
        {"start", [](IGTTask* t) { t->SetStart(t->GetDesignStart() + 7.0); }},
        {"finish", [](IGTTask* t) { t->SetFinish(t->GetDesignFinish() + 7.0); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GanttWorkspace g;
        const auto tasks = g.AddTasks({u"A", u"B"});
        ASSERT_EQ(g.w.links().AddLink(tasks[0], tasks[1], GTLinkFinishStart, 0.0, GTDurationDays, false), 0);
        // Read after the link is made and before the edit, so that any later start is the work of
        // the edit and not of the link itself.
        const double followerStart = tasks[1]->GetDesignStart();
        k.edit(tasks[0]);
        // Without this check the loop below could pass on a follower that never moved, since it
        // compares the row and bar with whatever the model holds.
        EXPECT_GT(tasks[1]->GetDesignStart(), followerStart);
        auto* formats = dynamic_cast<CNBFormatManager*>(g.w.doc->GetFormatManager());
        CGTTimeScale* scale = g.controller->GetProjectTimeScale();
        ASSERT_TRUE(formats && scale);
        for (IGTTask* task : tasks) {
            const SGTGanttItemEntry* entry = g.Entry(task);
            ASSERT_TRUE(entry && entry->node && entry->node->GetRow());
            // The third cell of the row is the one that shows the start date. The cast gives null
            // for any other kind of cell, which the next assertion catches.
            auto* cell = dynamic_cast<CQNGridControlCell*>(entry->node->GetRow()->GetChild(2));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->GetText(), formats->FormatDate(task->GetDesignStart()));
            // The bar does not begin at the raw date: the time scale first snaps the start, and
            // the snapped date is turned into a horizontal position. The expectation takes the
            // same two steps.
            EXPECT_NEAR(g.Bar(task)->GetOrigin().x, g.controller->DateToX(scale->SnapStart(task->GetDesignStart())), 1e-6);
        }
    }
}

// Walls follow Foundations, which end on Friday at 17:00: its Start, Early Start and Late
// Start cells show Monday, the day its work begins, and its one day starts and ends on it.
TEST(GanttController, ASuccessorOfAFridayFinishShowsMondayInItsStartCells)
{
    constexpr double kMonday = 46426; // 8 Feb 2027
    constexpr double kNextMonday = kMonday + 7;
    GanttWorkspace g;
    const auto tasks = g.AddTasks({u"Foundations", u"Walls"});
    {
        // All dates and durations are set in one batch and the link is added after it, so
        // scheduling the link starts from the final durations: Foundations from Monday 08:00 for
        // five days, Walls for one.
        CQNUpdateBracket<CQNKernel> update(g.w.kernel());
        for (IGTTask* task : tasks)
            task->SetStart(kMonday + 8.0 / 24);
        tasks[0]->SetDurationInUnit(5.0, GTDurationDays);
        tasks[1]->SetDurationInUnit(1.0, GTDurationDays);
    }
    ASSERT_EQ(g.w.links().AddLink(tasks[0], tasks[1], GTLinkFinishStart, 0.0, GTDurationDays, false), 0);
    auto* formats = dynamic_cast<CNBFormatManager*>(g.w.doc->GetFormatManager());
    ASSERT_NE(formats, nullptr);
    // Any missing entry, node, row or cell yields a question mark, so a broken chart fails the
    // text comparison instead of dereferencing null.
    auto text = [&](const IGTTask* task, int column) {
        const SGTGanttItemEntry* entry = g.Entry(task);
        auto* cell = entry && entry->node && entry->node->GetRow()
                         ? dynamic_cast<CQNGridControlCell*>(entry->node->GetRow()->GetChild(column))
                         : nullptr;
        return cell ? cell->GetText() : u"?";
    };
    constexpr int kLateStartColumn = GTTaskColumnEarlyStart + 2;
    // Day 46426 plus 4 is the Friday, and 17.0 / 24 is 17:00: five working days counted from
    // Monday, with Monday as the first.
    EXPECT_EQ(text(tasks[0], GTTaskColumnFinish), formats->FormatDate(kMonday + 4 + 17.0 / 24));
    const struct {
        int column;
        double date;
    } cells[] = {
        {GTTaskColumnStart, kNextMonday + 8.0 / 24},
        {GTTaskColumnFinish, kNextMonday + 17.0 / 24},
        {GTTaskColumnEarlyStart, kNextMonday + 8.0 / 24},
        {kLateStartColumn, kNextMonday + 8.0 / 24},
    };
    for (const auto& cell : cells) {
        SCOPED_TRACE(cell.column);
        EXPECT_EQ(text(tasks[1], cell.column), formats->FormatDate(cell.date));
    }
}

// A house extension: Shell { Foundations (5 days), Walls (1 day), Permit (1 day, free) }, then
// Roof (2 days) after Walls. Foundations' Late Finish cell is its Friday 17:00 finish, and the
// phase's row shows its tasks' late dates, the slacks those dates give and its critical flag,
// the same values the export writes.
TEST(GanttController, APhaseRowShowsItsTasksLateDatesSlackAndFlag)
{
    constexpr double kMonday = 46426; // 8 Feb 2027
    constexpr double kNextMonday = kMonday + 7;
    GanttWorkspace g;
    const auto top = g.AddTasks({u"Shell", u"Roof"});
    IGTTask* shell = top[0];
    IGTTask* roof = top[1];
    IGTTask *foundations = nullptr, *walls = nullptr, *permit = nullptr;
    {
        // The phase gets its children and all four tasks their start and durations in one batch.
        // The child pointers are used before the bracket closes, so InsertChild has to return
        // usable tasks while the update is still open.
        CQNUpdateBracket<CQNKernel> update(g.w.kernel());
        foundations = shell->InsertChild(-1);
        walls = shell->InsertChild(-1);
        permit = shell->InsertChild(-1);
        foundations->SetName(u"Foundations");
        walls->SetName(u"Walls");
        permit->SetName(u"Permit");
        for (IGTTask* task : {foundations, walls, permit, roof})
            task->SetStart(kMonday + 8.0 / 24);
        foundations->SetDurationInUnit(5.0, GTDurationDays);
        walls->SetDurationInUnit(1.0, GTDurationDays);
        permit->SetDurationInUnit(1.0, GTDurationDays);
        roof->SetDurationInUnit(2.0, GTDurationDays);
    }
    ASSERT_EQ(g.w.links().AddLink(foundations, walls, GTLinkFinishStart, 0.0, GTDurationDays, false), 0);
    // With both links in place Foundations takes Monday 8 to Friday 12, Walls Monday 15, and Roof
    // Tuesday 16 to Wednesday 17, which ends the project. Permit has no link, so it may finish as
    // late as that Wednesday.
    ASSERT_EQ(g.w.links().AddLink(walls, roof, GTLinkFinishStart, 0.0, GTDurationDays, false), 0);
    auto* formats = dynamic_cast<CNBFormatManager*>(g.w.doc->GetFormatManager());
    ASSERT_NE(formats, nullptr);
    auto text = [&](const IGTTask* task, int column) {
        const SGTGanttItemEntry* entry = g.Entry(task);
        auto* cell = entry && entry->node && entry->node->GetRow()
                         ? dynamic_cast<CQNGridControlCell*>(entry->node->GetRow()->GetChild(column))
                         : nullptr;
        return cell ? cell->GetText() : u"?";
    };
    // These columns follow Early Start one by one, so their numbers are offsets from it. A column
    // inserted among them would shift those after it, and the offsets would have to change too.
    constexpr int kEarlyFinish = GTTaskColumnEarlyStart + 1, kLateStart = GTTaskColumnEarlyStart + 2,
                  kLateFinish = GTTaskColumnEarlyStart + 3, kStartSlack = GTTaskColumnEarlyStart + 4,
                  kFinishSlack = GTTaskColumnEarlyStart + 5, kCritical = GTTaskColumnEarlyStart + 6;
    const auto date = [&](double d) { return formats->FormatDate(d); };
    // Friday 17:00 and Monday 08:00 are the same moment in working time, as no work lies between
    // them. A finish has to be shown as the earlier of the two.
    EXPECT_EQ(text(foundations, kLateFinish), date(kMonday + 4 + 17.0 / 24)) << "not the Monday after";
    EXPECT_EQ(text(walls, kLateFinish), date(kNextMonday + 17.0 / 24));
    // The phase takes its earliest late start from Foundations and its latest late finish from
    // Permit. Its own tasks end on Monday 15 with Walls, and Wednesday 17 is two working days
    // later, hence a finish slack of 2 days beside a start slack of 0.
    const struct {
        const char* name;
        int column;
        std::u16string shown;
    } cells[] = {
        {"early start", GTTaskColumnEarlyStart, date(kMonday + 8.0 / 24)},
        {"early finish", kEarlyFinish, date(kNextMonday + 17.0 / 24)},
        {"late start: Foundations'", kLateStart, date(kMonday + 8.0 / 24)},
        {"late finish: Permit's, with the project", kLateFinish, date(kNextMonday + 2 + 17.0 / 24)},
        {"start slack", kStartSlack, formats->FormatDuration(0.0, GTDurationDays)},
        {"finish slack", kFinishSlack, formats->FormatDuration(2.0, GTDurationDays)},
        {"critical", kCritical, u"X"},
    };
    for (const auto& cell : cells) {
        SCOPED_TRACE(cell.name);
        EXPECT_EQ(text(shell, cell.column), cell.shown);
    }
    EXPECT_TRUE(shell->IsCritical());
    // This compares the model's numbers directly, whereas the cells above are compared as
    // formatted text.
    EXPECT_EQ(shell->GetLateStart(), foundations->GetLateStart());
}

// Three tasks inserted in one batch, two of which the filter hides: one message at most.
TEST(GanttController, HiddenInsertionsShowOneFilterMessage)
{
    struct Case {
        const char* name;
        bool filter;
        int boxes;
        const char* shown;
    } cases[] = {
        {"filter hides two", true, 1, "KEEP"},
        {"no filter", false, 0, "KEEP|drop1|drop2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GanttWorkspace g;
        if (c.filter) {
            CQNFilter& filter = g.app.GetFilterManager().CreateFilter();
            filter.SetType(GTViewTasks);
            // The item made by these arguments must be a string item, because the cast below is a
            // static one and checks nothing. Other arguments would need another cast.
            auto item = GTCreateFilterItem(1, 1);
            ASSERT_NE(item, nullptr);
            item->SetCondition(QNFilterContains);
            static_cast<CQNFilterItemString*>(item.get())->SetValue(u"KEEP");
            // The filter takes ownership here and leaves the local pointer empty, so the condition
            // and the value have to be set before this call.
            filter.AddItem(std::move(item));
            // The filter has to be in force before the tasks are added, as it is the insertion of
            // hidden tasks that brings up the message.
            g.controller->SetFilter(filter.GetID());
            ASSERT_EQ(g.controller->GetFilter(), filter.GetID());
        }
        g.AddTasks({u"KEEP", u"drop1", u"drop2"});
        // Two hidden tasks still give one box, not two, and without a filter there is none.
        EXPECT_EQ(g.Boxes(), c.boxes);
        EXPECT_EQ(g.RowNames(), c.shown);
    }
}

TEST(GanttController, DeletingAPhaseRemovesItsRowsAndKeepsTheOthers)
{
    GanttWorkspace g;
    const auto top = g.AddTasks({u"A", u"Phase", u"Z"});
    const auto children = g.AddTasks({u"P1", u"P2", u"P3"}, top[1]);
    g.AddTasks({u"P2a"}, children[1]);
    ASSERT_EQ(g.RowNames(), "A|Phase|P1|P2|P2a|P3|Z");
    {
        CQNUpdateBracket<CQNKernel> update(g.w.kernel());
        // Child indices start at 0, so 1 is Phase, between A and Z. Its four descendants go with
        // it, P2a two levels down included, and seven rows become two.
        g.project->GetSummary()->DeleteChild(1);
    }
    EXPECT_EQ(g.RowNames(), "A|Z");
    // The grid's own tree and the controller's map are checked apart from the row names, since a
    // leftover node or entry could remain in one of them.
    EXPECT_EQ(g.Grid().GetRoot()->GetChildCount(), 2);
    EXPECT_EQ(g.controller->ReadMaps()->items.size(), 2u);
    for (IGTTask* task : {top[0], top[2]})
        EXPECT_NE(g.Bar(task), nullptr);
}

TEST(GanttController, UndoOfAnInsertionRestoresTheMaps)
{
    GanttWorkspace g;
    const auto first = g.AddTasks({u"A", u"B"});
    // With the history emptied, the step recorded below is the sole one that Undo can take back.
    g.w.doc->GetUndoManager()->ClearAll();
    // This is a copy by value. ReadMaps gives access to the live maps, which the edit and the undo
    // change, so a kept pointer would compare the maps with themselves.
    const CGTGanttControllerFields before = *g.controller->ReadMaps();
    std::vector<IGTTask*> added;
    {
        // One step: a task and its link.
        CQNUpdateBracket<CQNKernel> update(g.w.kernel());
        added = g.AddTasks({u"C"});
        g.w.links().AddLink(first[1], added[0], GTLinkFinishStart, 0.0, GTDurationDays, false);
    }
    const CGTGanttControllerFields after = *g.controller->ReadMaps();
    ASSERT_EQ(after.items.size(), before.items.size() + 1);
    ASSERT_EQ(after.links.size(), before.links.size() + 1);
    // One Undo has to remove both the task and its link, and the maps must then equal the copy as
    // a whole, not just in size.
    ASSERT_TRUE(g.w.doc->Undo());
    EXPECT_TRUE(*g.controller->ReadMaps() == before);
    EXPECT_EQ(g.RowNames(), "A|B");
    ASSERT_TRUE(g.w.doc->Redo());
    EXPECT_TRUE(*g.controller->ReadMaps() == after);
    EXPECT_EQ(g.RowNames(), "A|B|C");
    // The bar found again after redo is the item's own.
    EXPECT_EQ(static_cast<IGTTreeItem*>(g.controller->Bars().FindItemOfDrawing(g.Bar(added[0]))), added[0]->GetTreeItem());
}

// The bars' reverse lookup is made when first asked, then kept in step in place for a few new
// bars and made again after larger changes: after each edit every bar finds its own item, and
// the bar of an item gone finds none.
TEST(GanttController, EveryBarFindsItsOwnItemAfterEachEdit)
{
    // Index 1 is the second of the four tasks, B. The helper is shared by three cases, two of
    // which go on to undo the deletion or to insert after it.
    const auto deleteSecond = [](GanttWorkspace& g) {
        CQNUpdateBracket<CQNKernel> update(g.w.kernel());
        g.project->GetSummary()->DeleteChild(1);
    };
    const auto names = [](int count) { return std::vector<std::u16string>(static_cast<std::size_t>(count), u"N"); };
    struct Case {
        const char* name;
        std::function<void(GanttWorkspace&)> edit;
    } const cases[] = {
        {"one inserted", [&](GanttWorkspace& g) { g.AddTasks({u"N"}); }},
        {"many inserted at once", [&](GanttWorkspace& g) { g.AddTasks(names(40)); }},
        {"inserted one at a time past the room kept",
         [&](GanttWorkspace& g) {
             // Each call is a batch of its own, so the lookup meets forty small changes in turn.
             // The case above sends the same forty tasks as a single large one.
             for (int i = 0; i < 40; ++i)
                 g.AddTasks({u"N"});
         }},
        {"deleted", deleteSecond},
        {"deletion undone",
         [&](GanttWorkspace& g) {
             deleteSecond(g);
             // A fatal assertion inside a lambda leaves the lambda and not the test, so the checks
             // after the edit still run and report as well.
             ASSERT_TRUE(g.w.doc->Undo());
         }},
        {"insertion undone and redone",
         [&](GanttWorkspace& g) {
             g.AddTasks({u"N"});
             ASSERT_TRUE(g.w.doc->Undo());
             ASSERT_TRUE(g.w.doc->Redo());
         }},
        {"deleted, then inserted",
         [&](GanttWorkspace& g) {
             deleteSecond(g);
             g.AddTasks({u"N"});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GanttWorkspace g;
        const auto tasks = g.AddTasks({u"A", u"B", u"C", u"D"});
        g.w.doc->GetUndoManager()->ClearAll();
        // The pairs of bar and item are noted before the edit, because afterwards the maps no
        // longer tell which bars used to exist.
        std::vector<std::pair<const INBDTaskDrawing*, const CGTTreeItem*>> before;
        for (const auto& [id, entry] : g.controller->ReadMaps()->items)
            before.emplace_back(entry.bar, entry.item);
        // Asked once, so that the edit finds the lookup made.
        ASSERT_EQ(g.controller->Bars().FindItemOfDrawing(before[0].first), before[0].second);
        c.edit(g);
        const CGTGanttControllerFields& maps = *g.controller->ReadMaps();
        for (const auto& [id, entry] : maps.items)
            EXPECT_EQ(g.controller->Bars().FindItemOfDrawing(entry.bar), entry.item);
        for (const auto& [bar, item] : before) {
            const SGTGanttItemEntry* now = maps.items.find(item->GetID());
            // The old bar counts as gone in two cases: its item has left the map, or the item is
            // there with another bar, as may happen after an undo. In both, the old pointer must
            // find nothing.
            if (!now || now->bar != bar) {
                EXPECT_EQ(g.controller->Bars().FindItemOfDrawing(bar), nullptr);
            }
        }
    }
}

TEST(GanttController, AResourceUpdateRefillsTheRowsOfItsTasksOnly)
{
    struct Case {
        const char* name;
        std::vector<int> assignedTo;
    } cases[] = {
        {"one task", {1}},
        {"two tasks", {0, 2}},
        {"no task", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GanttWorkspace g;
        const auto tasks = g.AddTasks({u"A", u"B", u"C"});
        auto& resources = g.w.Manager<CGTResourceManager>(kGTClassResourceManager);
        auto& assignments = g.w.Manager<CGTAssignmentManager>(kGTClassAssignmentManager);
        IGTResource* resource = resources.AddResource(GTResourceWorker, false);
        for (int t : c.assignedTo)
            assignments.AddAssignment(resource, tasks[t], 100.0);
        // Assigning the resource may refill rows as well, so the baseline is read after the
        // assignments.
        const auto before = g.controller->GetFillCount();
        resource->SetName(u"Renamed");
        // One fill is expected for each assigned task: with tasks 0 and 2 assigned the count grows
        // by 2, and with none it stays where it was.
        EXPECT_EQ(g.controller->GetFillCount() - before, static_cast<std::int64_t>(c.assignedTo.size()));
    }
}

TEST(GanttController, EventsTheChartDoesNotShowChangeNothing)
{
    GanttWorkspace g;
    const auto tasks = g.AddTasks({u"A", u"B"});
    const auto before = g.controller->GetFillCount();
    tasks[0]->SetNote(u"a note");
    tasks[0]->SetHyperlink(u"https://example.org", 0);
    EXPECT_EQ(g.controller->GetFillCount(), before);
}

// An entry may pair an item with no grid node (made while the chart had no grid, or read so
// from a file): nothing dereferences it, and the next refill makes the row.
TEST(GanttController, AnEntryWithoutANodeGetsItsRowAtTheNextRefill)
{
    // The argument false gives a workspace without a grid, so entries are made with a bar and a
    // null node.
    GanttWorkspace g(false);
    const auto tasks = g.AddTasks({u"A", u"B"});
    const SGTGanttItemEntry* entry = g.Entry(tasks[0]);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->node, nullptr);
    EXPECT_NE(entry->bar, nullptr);

    g.gridKernel = std::make_unique<CQNGridKernel>(g.w.doc->GetStateUndoManager());
    g.gridKernel->Init();
    {
        CQNUpdateBracket<CQNKernel> update(g.w.kernel());
        // The grid is attached to a controller that already has entries, and the view is set up on
        // it before the restore, all in one batch.
        g.controller->AttachKernels(g.drawKernel.get(), g.gridKernel.get());
        g.controller->SetupView();
        g.controller->RestoreAfterLoad(false);
    }
    g.controller->Bars().RelayoutAllBars();
    // Neither the restore nor the relayout makes rows for the two entries without nodes, so the
    // grid is still empty here.
    EXPECT_EQ(g.RowNames(), "");

    tasks[0]->SetName(u"A2");
    // The rename refills A alone. B has not been edited since the grid came, so it still has no
    // row.
    EXPECT_EQ(g.RowNames(), "A2");
    ASSERT_NE(g.Entry(tasks[0])->node, nullptr);
    EXPECT_EQ(g.Entry(tasks[0])->node->GetRow()->GetDataObject(), g.views.GetTaskRows()->GetTaskData(tasks[0]));
}

// Gives null both for a null link and for a link without an entry, so callers can assert on the
// result directly.
INBDGanttLink* ConnectorOf(GanttWorkspace& g, IGTLink* link)
{
    const SGTGanttLinkEntry* entry = link ? g.controller->ReadMaps()->links.find(link->GetID()) : nullptr;
    return entry ? entry->connector : nullptr;
}

TEST(GanttController, ConnectorsFollowTheirLinks)
{
    GanttWorkspace g;
    const auto tasks = g.AddTasks({u"A", u"B", u"C"});
    ASSERT_EQ(g.w.links().AddLink(tasks[0], tasks[1], GTLinkFinishStart, 0.0, GTDurationDays, false), 0);
    IGTLink* link = g.w.links().FindLink(tasks[0], tasks[1]);
    INBDGanttLink* connector = ConnectorOf(g, link);
    ASSERT_NE(connector, nullptr);
    EXPECT_EQ(connector->GetLinkType(), INBDGanttLink::kFinishToStart);
    EXPECT_EQ(connector->GetStartDrawing(), g.Bar(tasks[0]));
    EXPECT_EQ(connector->GetEndDrawing(), g.Bar(tasks[1]));

    link->SetType(GTLinkStartStart);
    // A change of type keeps the same connector and alters its kind in place, so pointers to it
    // stay good across the edit.
    EXPECT_EQ(ConnectorOf(g, link), connector);
    EXPECT_EQ(connector->GetLinkType(), INBDGanttLink::kStartToStart);

    // A link is named by its two tasks and its type, so the deletion has to pass the new type and
    // not the one the link was made with.
    g.w.links().DeleteLink(tasks[0], tasks[1], GTLinkStartStart);
    EXPECT_TRUE(g.controller->ReadMaps()->links.empty());
    // The connector is asked after its link has gone: removal marks the drawing as deleted, and
    // the object can still be read at this point.
    EXPECT_TRUE(dynamic_cast<CQNDDrawing*>(connector)->IsDeleted());
}

// Links of another project get no connector here, until that project is inserted as a
// subproject; deleting the subproject (no link event) takes the connector away again.
TEST(GanttController, ConnectorsOfAnotherProjectComeAndGoWithItsSubproject)
{
    GanttWorkspace g;
    g.AddTasks({u"A"});
    CGTProject* other = g.w.projects().CreateProject();
    std::vector<IGTTask*> b;
    {
        CQNUpdateBracket<CQNKernel> update(g.w.kernel());
        b.push_back(other->GetSummary()->InsertChild(-1));
        b.push_back(other->GetSummary()->InsertChild(-1));
    }
    ASSERT_EQ(g.w.links().AddLink(b[0], b[1], GTLinkFinishStart, 0.0, GTDurationDays, false), 0);
    EXPECT_TRUE(g.controller->ReadMaps()->links.empty()) << "both ends are in the other project";
    EXPECT_EQ(g.controller->ReadMaps()->items.size(), 1u);

    IGTTask* holder = nullptr;
    {
        CQNUpdateBracket<CQNKernel> update(g.w.kernel());
        holder = g.project->GetSummary()->InsertSubproject(0, other);
    }
    ASSERT_NE(holder, nullptr);
    // The link was made before the subproject came in, so its connector has to be found from the
    // inserted tasks, with no link event to announce it.
    EXPECT_EQ(g.controller->ReadMaps()->links.size(), 1u);
    // Four items: A, the task that holds the subproject, and the other project's two tasks.
    EXPECT_EQ(g.controller->ReadMaps()->items.size(), 4u);

    {
        CQNUpdateBracket<CQNKernel> update(g.w.kernel());
        // The subproject was inserted at index 0 and pushed A to index 1, so child 0 is the
        // holder.
        g.project->GetSummary()->DeleteChild(0);
    }
    EXPECT_TRUE(g.controller->ReadMaps()->links.empty());
    EXPECT_EQ(g.controller->ReadMaps()->items.size(), 1u);
}

TEST(GanttController, SortsDurationsByTheirNumberAlone)
{
    GanttWorkspace g;
    const auto tasks = g.AddTasks({u"Weeks", u"Days"});
    tasks[0]->SetDurationInUnit(2.0, GTDurationWeeks);
    tasks[1]->SetDurationInUnit(3.0, GTDurationDays);
    auto row = [&](IGTTask* t) { return g.Entry(t)->node->GetRow(); };
    // The units are ignored: 2 weeks sorts before 3 days because 2 is less than 3. Compare answers
    // 2 when the first row comes before the second and 1 when it does not.
    EXPECT_EQ(g.controller->TaskGrid().Compare(row(tasks[0]), row(tasks[1]), GTTaskColumnDuration), 2);
    EXPECT_EQ(g.controller->TaskGrid().Compare(row(tasks[1]), row(tasks[0]), GTTaskColumnDuration), 1);
    // The names differ, yet the answer is 0, which is neither of the two ordering answers: Compare
    // gives no order of its own for this column.
    EXPECT_EQ(g.controller->TaskGrid().Compare(row(tasks[0]), row(tasks[1]), GTTaskColumnName), 0);
    EXPECT_EQ(g.controller->TaskGrid().Compare(row(tasks[0]), row(tasks[0]), GTTaskColumnStart), 1) << "equal is not before";
}

TEST(GanttController, LinkTypesMapToConnectorKinds)
{
    // The last two pairs lie just outside the types 0 to 3, one on either side, and both give kind
    // 0, which none of the four valid types maps to.
    const std::pair<int, int> cases[] = {{0, 3}, {1, 4}, {2, 1}, {3, 2}, {4, 0}, {-1, 0}};
    for (const auto& [type, kind] : cases)
        EXPECT_EQ(CGTGanttBars::LinkTypeToConnectorKind(type), kind) << type;
}

// Every link type round-trips through its MS Project code, and its connector joins the edges
// of the dates the type reads and binds.
TEST(GanttController, EveryLinkTypeRoundTripsThroughItsCodeAndRoute)
{
    // The expected kind is worked out from the two ends alone, apart from the mapping under test.
    // A type that reads the finish of the first task and binds the start of the second must give
    // finish to start.
    const auto route = [](EGTLinkEnd reads, EGTLinkEnd binds) {
        if (reads == GTLinkEndStart)
            return binds == GTLinkEndStart ? INBDGanttLink::kStartToStart : INBDGanttLink::kStartToFinish;
        return binds == GTLinkEndStart ? INBDGanttLink::kFinishToStart : INBDGanttLink::kFinishToFinish;
    };
    for (std::int32_t type = 0; type < kGTLinkTypeCount; ++type) {
        SCOPED_TRACE(type);
        const SGTLinkTypeInfo* link = GTFindLinkType(type);
        ASSERT_NE(link, nullptr);
        // Types run from 0 without gaps, and looking one up must return the record that carries
        // the same number.
        EXPECT_EQ(link->type, type);
        // The type goes out as its XML code and is looked up by that code. Two types sharing a
        // code would make one of them come back as the other.
        const SGTLinkTypeInfo* read = GTFindLinkTypeByMsProjectCode(CMSProjectXmlArch::LinkTypeToXml(type));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->type, type);
        EXPECT_EQ(CGTGanttBars::LinkTypeToConnectorKind(type), route(link->reads, link->binds));
        EXPECT_FALSE(link->text.empty());
    }
    // The count itself is the first number past the valid types, so it checks the upper bound. The
    // lookup by code must likewise give null for a code that no type has.
    EXPECT_EQ(GTFindLinkType(kGTLinkTypeCount), nullptr);
    EXPECT_EQ(GTFindLinkTypeByMsProjectCode(-1), nullptr);
}

} // namespace
