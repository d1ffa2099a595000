// The task grid's rows after a command and after its undo equal the rows of a grid built from
// scratch over the same project: what is kept up to date row by row must not drift from what a
// full build gives.

#include "tests/views/GanttWorkspace.h"

#include "platform/WQNClipboardController.h"
#include "views/gantt/GTGanttCommands.h"
#include "views/gantt/GTGanttTaskGrid.h"
#include "views/gantt/GTTaskClipboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace {

using qn::test::GanttWorkspace;

// One line per shown row: level, full index, visible index, height, top and every cell's text
// and flags.
std::string ShownRows(CQNGridControl& grid)
{
    // A plain text picture of the rows, so that a failed comparison prints the very row and cell
    // that differ. The loop starts after the fixed rows, which leaves the header out.
    std::ostringstream out;
    for (int i = grid.GetFixedRowCount(); i < grid.GetLayoutRowCount(); ++i) {
        double top = 0.0;
        // GetLayoutRowAt hands the row's top back through its second argument; printing it shows a
        // wrong height further up even where the row's own cells are right.
        CQNGridControlRow* row = grid.GetLayoutRowAt(i, top);
        CQNGridControlNode* node = grid.GetNodeOfRow(row);
        // A row without a node is written with level -1 and as not expanded, so a lost node shows
        // up as a difference.
        out << i << " level " << (node ? node->GetLevel() : -1) << " visible " << row->GetVisibleIndex()
            << " top " << top << " height " << row->GetHeight() << " expanded " << (node && node->IsExpanded()) << ":";
        for (int c = 0; c < row->GetChildCount(); ++c) {
            const CQNGridControlCell* cell = row->GetCell(c);
            // A missing cell is written as "-" with flags 0, which keeps it apart from a cell that
            // exists with empty text.
            const std::u16string text = cell ? cell->GetText() : u"-";
            out << " [" << std::string(text.begin(), text.end()) << "/" << (cell ? cell->GetFlags() : 0) << "]";
        }
        out << "\n";
    }
    // Goes over the full list of rows, not just the layout. It adds text for rows whose stored
    // index is off, so a consistent grid adds nothing here and a stale number makes the two texts
    // differ.
    for (int i = 0; i < grid.GetFullRowCount(); ++i)
        if (grid.GetRow(i)->GetIndex() != i)
            out << "full row " << i << " knows itself as " << grid.GetRow(i)->GetIndex() << "\n";
    out << "bottom " << grid.GetContentBottom() << "\n";
    return out.str();
}

// The rows a new chart over the same project shows, its phases collapsed as in the chart under
// test.
std::string FreshRows(GanttWorkspace& g)
{
    // The kernels are declared before the controller that is attached to them, so they are
    // destroyed after it. The controller reads the same document and row tables as the chart under
    // test, but has a grid and a drawing of its own.
    CQNGridKernel gridKernel(nullptr);
    gridKernel.Init();
    CNBDrawKernel drawKernel(nullptr);
    drawKernel.InitDefaultStyle();
    CGTGanttController fresh(g.w.doc.get(), g.views.GetTaskRows(), g.views.GetProjectRows());
    fresh.AttachKernels(&drawKernel, &gridKernel);
    fresh.SetupView();
    fresh.SetProject(g.project);
    fresh.RebuildAllItems();
    // Sorting again by the same column steps to its next state, so the loop below repeats the call
    // until column and state both match. If the chart under test has no sort column, the new
    // grid's own column is stepped until its sorting is gone.
    CQNGridControl& grid = *gridKernel.GetGridControl();
    // Ordered by the same column the same way.
    while (grid.GetSortColumn() != g.Grid().GetSortColumn() || grid.GetSortState() != g.Grid().GetSortState())
        grid.SortByColumn(g.Grid().GetSortColumn() >= 0 ? g.Grid().GetSortColumn() : grid.GetSortColumn());
    grid.RebuildRowsNow();
    // Both charts show one project, so an item has the same id in both maps. Ids without an item
    // or a node on either side are skipped. Only collapsed nodes are carried over, which relies on
    // a new grid starting with its nodes expanded.
    for (const auto& [id, entry] : g.controller->ReadMaps()->items) {
        const SGTGanttItemEntry* mine = entry.item ? fresh.ReadMaps()->items.find(id) : nullptr;
        if (mine && mine->node && entry.node && !entry.node->IsExpanded())
            grid.SetNodeExpanded(mine->node, false);
    }
    return ShownRows(grid);
}

// Compares the grid as the commands left it with one built now from the project. The call itself
// reads the rows, so where a test places it decides whether stale rows are written before the next
// step or stay stale until later.
void ExpectRowsAsBuiltFromScratch(GanttWorkspace& g, const char* when)
{
    SCOPED_TRACE(when);
    g.Grid().RebuildRows(false);
    EXPECT_EQ(ShownRows(g.Grid()), FreshRows(g));
}

TEST(GanttGridRows, AfterEachCommandAndItsUndoTheRowsEqualAFreshBuild)
{
    // The tasks as the fixture makes them: A, Phase (P1, P2 with P2a), B, C, D.
    enum Task { A, Phase, P1, P2, B, C, D, P2a };
    // Makes a prepare step. The enum value is the index into the task list that prepare receives,
    // so the two must keep the same order.
    const auto collapse = [](Task which) {
        return [which](GanttWorkspace& g, const std::vector<IGTTask*>& tasks) {
            g.Grid().SetNodeExpanded(g.controller->FindItemEntry(tasks[which])->node, false);
        };
    };
    // Selects several tasks and passes the first one as the second argument of SelectItems; the
    // list must not be empty, since front() is taken from it.
    const auto select = [](std::vector<Task> which) {
        return [which](GanttWorkspace& g, const std::vector<IGTTask*>& tasks) {
            std::vector<CGTTreeItem*> items;
            for (Task t : which)
                items.push_back(g.controller->ItemOfTask(tasks[t]));
            g.controller->TaskGrid().SelectItems(items, items.front());
        };
    };
    struct Case {
        const char* name;
        // An index into the seven tasks of the order list further down, which leaves out P2a: 5
        // stands for C, although C is the seventh row shown. With -1 the selection stays as
        // prepare left it, or run makes its own.
        int selected; // the row of the task the command works on
        // Gets no task list, so the steps that edit the model find their tasks by position under
        // the summary.
        std::function<void(GanttWorkspace&, CGTGanttCommands&)> run;
        // Before the command, outside its undo: the state it works in.
        std::function<void(GanttWorkspace&, const std::vector<IGTTask*>&)> prepare = {};
    } cases[] = {
        {"insert above the first task", 0, [](GanttWorkspace&, CGTGanttCommands& c) { c.InsertTask(); }},
        {"insert inside a phase", 3, [](GanttWorkspace&, CGTGanttCommands& c) { c.InsertTask(); }},
        {"delete a task", 2, [](GanttWorkspace&, CGTGanttCommands& c) { c.DeleteSelectedTasks(); }},
        {"delete a phase with its tasks", 1, [](GanttWorkspace&, CGTGanttCommands& c) { c.DeleteSelectedTasks(); }},
        {"indent a task", 5, [](GanttWorkspace&, CGTGanttCommands& c) { c.Indent(); }},
        {"indent the task after a phase", 4, [](GanttWorkspace&, CGTGanttCommands& c) { c.Indent(); }},
        {"outdent a phase's task", 3, [](GanttWorkspace&, CGTGanttCommands& c) { c.Outdent(); }},
        {"outdent a phase's first task", P1, [](GanttWorkspace&, CGTGanttCommands& c) { c.Outdent(); }},
        {"collapse a phase", 1, [](GanttWorkspace&, CGTGanttCommands& c) { c.ShowSubtasks(false); }},
        {"milestone", 2, [](GanttWorkspace&, CGTGanttCommands& c) { c.ToggleMilestone(); }},
        {"move a task up", 5, [](GanttWorkspace&, CGTGanttCommands& c) { c.MoveUp(); }},
        {"move a task down over a phase", 0, [](GanttWorkspace&, CGTGanttCommands& c) { c.MoveDown(); }},
        {"move a phase's task up", 3, [](GanttWorkspace&, CGTGanttCommands& c) { c.MoveUp(); }},
        {"link two tasks", -1,
         [](GanttWorkspace& g, CGTGanttCommands& c) {
             // Children 0 and 2 of the summary are A and B; Phase is child 1.
             g.controller->TaskGrid().SelectItems({g.controller->ItemOfTask(g.project->GetSummary()->GetChild(0)),
                                                   g.controller->ItemOfTask(g.project->GetSummary()->GetChild(2))},
                                                  nullptr);
             c.LinkTasks();
         }},
        // Rows whose dates move are left to be written when read: the comparison reads them
        // after the command, after its undo and after its redo.
        {"a duration that moves the linked tasks after it", -1,
         [](GanttWorkspace& g, CGTGanttCommands&) {
             IGTTask* summary = g.project->GetSummary();
             // Links and duration go into one update because the loop calls Undo once and then
             // expects the rows from before all three edits.
             CQNUpdateBracket<CQNKernel> update(g.w.kernel());
             g.w.links().AddLink(summary->GetChild(0), summary->GetChild(2), GTLinkFinishStart, 0.0, GTDurationDays,
                                 false);
             // B leads on to P1, which stands above it in the grid, so the change of A's duration
             // moves a row further down and then one further up.
             g.w.links().AddLink(summary->GetChild(2), summary->GetChild(1)->GetChild(0), GTLinkFinishStart, 0.0,
                                 GTDurationDays, false);
             summary->GetChild(0)->SetDurationInUnit(4.0, GTDurationDays);
         }},
        {"a renamed task", 3, [](GanttWorkspace& g, CGTGanttCommands&) {
             g.project->GetSummary()->GetChild(1)->GetChild(1)->SetName(u"Renamed");
         }},
        {"a task made inside a collapsed phase", -1,
         [](GanttWorkspace& g, CGTGanttCommands&) {
             CQNUpdateBracket<CQNKernel> update(g.w.kernel());
             // The new task goes into P2, itself hidden under the collapsed Phase. Its row is not
             // among the shown ones; its effect is seen in the indexes of the full list.
             g.project->GetSummary()->GetChild(1)->GetChild(1)->InsertChild(0)->SetName(u"Inside");
         },
         collapse(Phase)},
        {"delete the task below a collapsed phase", B, [](GanttWorkspace&, CGTGanttCommands& c) { c.DeleteSelectedTasks(); },
         collapse(Phase)},
        {"indent the task below a collapsed phase into it", B, [](GanttWorkspace&, CGTGanttCommands& c) { c.Indent(); },
         collapse(Phase)},
        {"outdent a task of a phase whose own phase is collapsed", P1,
         [](GanttWorkspace&, CGTGanttCommands& c) { c.Outdent(); }, collapse(P2)},
        {"delete the collapsed phase", -1, [](GanttWorkspace&, CGTGanttCommands& c) { c.DeleteSelectedTasks(); },
         [](GanttWorkspace& g, const std::vector<IGTTask*>& tasks) {
             // Collapsed first, then selected: the delete has to take along the phase's tasks,
             // though none of their rows is shown.
             g.Grid().SetNodeExpanded(g.controller->FindItemEntry(tasks[Phase])->node, false);
             g.controller->TaskGrid().SelectItems({g.controller->ItemOfTask(tasks[Phase])},
                                                  g.controller->ItemOfTask(tasks[Phase]));
         }},
        {"delete the last task", D, [](GanttWorkspace&, CGTGanttCommands& c) { c.DeleteSelectedTasks(); }},
        {"move the last task up", D, [](GanttWorkspace&, CGTGanttCommands& c) { c.MoveUp(); }},
        {"move the first task down", A, [](GanttWorkspace&, CGTGanttCommands& c) { c.MoveDown(); }},
        {"insert with the rows sorted by name", C, [](GanttWorkspace&, CGTGanttCommands& c) { c.InsertTask(); },
         [](GanttWorkspace& g, const std::vector<IGTTask*>&) { g.Grid().SortByColumn(GTTaskColumnName); }},
        {"indent a block of tasks", -1, [](GanttWorkspace&, CGTGanttCommands& c) { c.Indent(); }, select({B, C, D})},
        {"outdent a phase's only task", -1, [](GanttWorkspace&, CGTGanttCommands& c) { c.Outdent(); }, select({P2a})},
        {"delete a block of tasks across a phase", -1,
         [](GanttWorkspace&, CGTGanttCommands& c) { c.DeleteSelectedTasks(); }, select({A, P1, P2a, C})},
        // The rows moved by an earlier command are renumbered only when read.
        {"insert at the top after an insert lower down", A, [](GanttWorkspace&, CGTGanttCommands& c) { c.InsertTask(); },
         [](GanttWorkspace& g, const std::vector<IGTTask*>& tasks) {
             // This first insert belongs to the preparation. The history is cleared after it, so
             // the undo takes back the second insert and leaves this one in place.
             g.controller->TaskGrid().SelectItems({g.controller->ItemOfTask(tasks[C])}, g.controller->ItemOfTask(tasks[C]));
             g.controller->Commands().InsertTask();
         }},
        {"delete inside a phase after a delete lower down", P1, [](GanttWorkspace&, CGTGanttCommands& c) { c.DeleteSelectedTasks(); },
         [](GanttWorkspace& g, const std::vector<IGTTask*>& tasks) {
             // C is deleted below the phase, and then P1 inside it by the command under test: the
             // second delete starts above the rows the first one moved.
             g.controller->TaskGrid().SelectItems({g.controller->ItemOfTask(tasks[C])}, g.controller->ItemOfTask(tasks[C]));
             g.controller->Commands().DeleteSelectedTasks();
         }},
        // Rows renumbered by an insert in the same update as an edit of their own, a second
        // insert or a move: each row is written once from what its task holds at the end.
        {"an insert above a task renamed in the same update", -1,
         [](GanttWorkspace& g, CGTGanttCommands&) {
             IGTTask* summary = g.project->GetSummary();
             CQNUpdateBracket<CQNKernel> update(g.w.kernel());
             summary->InsertChild(0)->SetName(u"New");
             // The positions have moved by then: after New the children are New, A, Phase, B, C,
             // D, so child 3 is B.
             summary->GetChild(3)->SetName(u"Renamed");
         }},
        {"inserts above and below a phase in one update", -1,
         [](GanttWorkspace& g, CGTGanttCommands&) {
             IGTTask* summary = g.project->GetSummary();
             CQNUpdateBracket<CQNKernel> update(g.w.kernel());
             // Goes from A, Phase, B to A, Phase, Below, B, and with the next line to Above, A,
             // Phase, Below, B. That makes Phase child 2 when a task is inserted into it, so these
             // lines depend on their order.
             summary->InsertChild(2)->SetName(u"Below");
             summary->InsertChild(0)->SetName(u"Above");
             summary->GetChild(2)->InsertChild(0)->SetName(u"Inside");
         }},
        {"move a phase down", 1, [](GanttWorkspace&, CGTGanttCommands& c) { c.MoveDown(); }},
        {"delete a block of tasks across a collapsed phase", -1,
         [](GanttWorkspace&, CGTGanttCommands& c) { c.DeleteSelectedTasks(); },
         [select, collapse](GanttWorkspace& g, const std::vector<IGTTask*>& tasks) {
             // Phase is collapsed before the selection is made, so A, Phase and C are picked from
             // the rows as they are then shown.
             collapse(Phase)(g, tasks);
             select({A, Phase, C})(g, tasks);
         }},
        {"insert at the top of a scrolled grid", A, [](GanttWorkspace&, CGTGanttCommands& c) { c.InsertTask(); },
         [](GanttWorkspace& g, const std::vector<IGTTask*>&) {
             // Scrolls to the last row, so the insert happens above the part in view.
             g.Grid().ScrollToCell(g.Grid().GetLayoutRowCount() - 1, GTTaskColumnName, true);
         }},
        // The paste brings the styled row's style into the grid, with rows left stale by an
        // edit before it: they are written when read, the pasted row keeps its style.
        {"paste a phase whose row has its own style", D,
         [](GanttWorkspace& g, CGTGanttCommands&) {
             // ASSERT_TRUE leaves just this lambda when the paste fails; the test goes on with its
             // comparisons.
             ASSERT_TRUE(g.controller->Clipboard().PasteTasks());
             int styled = 0;
             for (CQNGridControlRow* row : g.Grid().GetFullRows())
                 styled += row->HasOwnStyle() ? 1 : 0;
             // One is the copied phase, the other its pasted copy; P1, P2 and the rest have no
             // style of their own.
             EXPECT_EQ(styled, 2);
         },
         [](GanttWorkspace& g, const std::vector<IGTTask*>& tasks) {
             // Gives the row a style of its own before the copy is made, so that the clipboard has
             // it to carry.
             g.controller->FindItemEntry(tasks[Phase])->node->GetRow()->GetOwnStyle()->SetName(u"styled");
             g.controller->TaskGrid().SelectItems({g.controller->ItemOfTask(tasks[Phase])},
                                                  g.controller->ItemOfTask(tasks[Phase]));
             g.controller->Clipboard().CopyTasks();
             CQNUpdateBracket<CQNKernel> update(g.w.kernel());
             tasks[A]->SetDurationInUnit(3.0, GTDurationDays);
         }},
    };
    // Needed before the case that copies and pastes; one call serves both passes.
    InstallClipboardController();
    // Rows read after the command (painted) and rows first read only after its undo.
    for (const bool readAfterCommand : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(readAfterCommand ? "read after the command" : "first read after its undo");
            // A workspace for each case and pass, so rows, styles or a sort order left by one case
            // do not reach the next.
            GanttWorkspace g;
            // A, Phase (P1, P2 with P2a), B, C, D.
            std::vector<IGTTask*> top;
            std::vector<IGTTask*> children;
            std::vector<IGTTask*> grandchildren;
            {
                CQNUpdateBracket<CQNKernel> update(g.w.kernel());
                top = g.AddTasks({u"A", u"Phase", u"B", u"C", u"D"});
                children = g.AddTasks({u"P1", u"P2"}, top[1]);
                grandchildren = g.AddTasks({u"P2a"}, children[1]);
            }
            if (c.prepare)
                c.prepare(g, {top[0], top[1], children[0], children[1], top[2], top[3], top[4], grandchildren[0]});
            // Comes after prepare, so that CanUndo answers for the command alone and Undo cannot
            // reach back into the preparation.
            g.w.doc->GetUndoManager()->ClearAll();
            // Shows that both grids agree at the start; a difference found later then comes from
            // the command, its undo or its redo.
            ExpectRowsAsBuiltFromScratch(g, "before");
            if (c.selected >= 0) {
                // The first seven enum values in their order, so a case may give its selected task
                // as a number or by name: 4 and B are the same.
                std::vector<IGTTask*> order{top[0], top[1], children[0], children[1], top[2], top[3], top[4]};
                CGTTreeItem* item = g.controller->ItemOfTask(order[static_cast<std::size_t>(c.selected)]);
                g.controller->TaskGrid().SelectItems({item}, item);
            }
            // Taken after the preparation, so that a collapsed phase or a sort order is part of
            // the state the undo must bring back.
            const std::string before = ShownRows(g.Grid());
            c.run(g, g.controller->Commands());
            if (readAfterCommand)
                ExpectRowsAsBuiltFromScratch(g, "after the command");
            // A command that records nothing ends here, with no undo or redo to compare.
            if (g.w.doc->CanUndo()) {
                ASSERT_TRUE(g.w.doc->Undo());
                ExpectRowsAsBuiltFromScratch(g, "after its undo");
                // The comparison before this one shows that the grid agrees with the project; this
                // one shows that the undo brought the rows back to what they were.
                EXPECT_EQ(ShownRows(g.Grid()), before);
                ASSERT_TRUE(g.w.doc->Redo());
                ExpectRowsAsBuiltFromScratch(g, "after its redo");
            }
        }
    }
}

// Rows hidden under a collapsed phase are not read while an edit moves their dates: they show
// their tasks as they are once the phase opens, and again after the edit's undo.
TEST(GanttGridRows, RowsHiddenUnderACollapsedPhaseShowTheirTasksWhenItOpens)
{
    GanttWorkspace g;
    std::vector<IGTTask*> top;
    std::vector<IGTTask*> children;
    {
        CQNUpdateBracket<CQNKernel> update(g.w.kernel());
        top = g.AddTasks({u"A", u"Phase", u"B"});
        children = g.AddTasks({u"P1", u"P2"}, top[1]);
        // A leads to P1 and P1 to P2, so one edit of A moves the dates of both hidden rows.
        g.w.links().AddLink(top[0], children[0], GTLinkFinishStart, 0.0, GTDurationDays, false);
        g.w.links().AddLink(children[0], children[1], GTLinkFinishStart, 0.0, GTDurationDays, false);
    }
    // The node is held across the edit and two undos, which relies on none of them making the
    // phase's row anew.
    CQNGridControlNode* phase = g.controller->FindItemEntry(top[1])->node;
    g.Grid().SetNodeExpanded(phase, false);
    ExpectRowsAsBuiltFromScratch(g, "collapsed");
    g.w.doc->GetUndoManager()->ClearAll();
    // A lies outside the phase, so the edit itself touches no hidden row; the dates of P1 and P2
    // change through the links.
    top[0]->SetDurationInUnit(6.0, GTDurationDays);
    ExpectRowsAsBuiltFromScratch(g, "after the edit, collapsed");
    g.Grid().SetNodeExpanded(phase, true);
    ExpectRowsAsBuiltFromScratch(g, "opened after the edit");
    // Opening a node is an undo step of its own, made after the edit. It therefore comes off
    // first, and this also collapses the phase again.
    ASSERT_TRUE(g.w.doc->Undo()); // the opening
    ASSERT_TRUE(g.w.doc->Undo()); // the edit
    ASSERT_FALSE(phase->IsExpanded());
    ExpectRowsAsBuiltFromScratch(g, "after the undo, collapsed");
    // The undo moved P1 and P2 back while they were hidden, so their rows have to be brought up to
    // date a second time.
    g.Grid().SetNodeExpanded(phase, true);
    ExpectRowsAsBuiltFromScratch(g, "opened after the undo");
}

} // namespace
