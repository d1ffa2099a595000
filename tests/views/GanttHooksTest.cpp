// What the Gantt chart answers its drawing, grid and time scale: bar resizes and deadline
// drags become one model edit each, right clicks open the time-scale menu only on the band,
// the origin's move scrolls the drawing, the cell fonts and the row past the last one.

#include "GanttWorkspace.h"

#include "appdata/QNPopupMenuController.h"
#include "drawing/kernel/QNDDrawView.h"
#include "platform/WQNView.h"
#include "platform/WQNViewWin.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using qn::test::GanttWorkspace;

// Hands the event over to the drawing. The tests look at the model straight afterwards, so they
// count on it being handled before this returns.
void Post(GanttWorkspace& g, std::unique_ptr<CQNDDrawKernelEvent> event)
{
    g.Drawing().PostEvent(std::move(event), true);
}

// The right end of the bar dragged to a day past the start's day (minor steps of one day).
TEST(GanttHooks, ABarResizeSnapsTheFinishToTheNearerTickNeverBeforeTheStartsStep)
{
    struct Case {
        const char* name;
        double dragTo;   // days after the start's midnight
        double finish;   // days after the start's midnight
    } cases[] = {
        {"a third past a tick: back to it", 3.3, 3.0},
        {"two thirds: on to the next", 2.7, 3.0},
        {"halfway: the later tick", 3.5, 4.0},
        {"left of the start: the end of the start's step", -2.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GanttWorkspace g;
        IGTTask* task = g.AddTasks({u"A"})[0];
        CNBDTaskDrawing* bar = g.Bar(task);
        ASSERT_NE(bar, nullptr);
        // The design start may have a time of day; without it, whole numbers added to day fall on
        // the ticks at midnight.
        const double day = std::floor(task->GetDesignStart());
        // The event carries a width, so the target is measured from the bar's left edge. For the
        // drag to -2.0 the width is negative, and the finish still lands at the end of the first
        // day.
        const double width = g.controller->DateToX(day + c.dragTo) - bar->GetOrigin().x;
        Post(g, std::make_unique<CQNDDrawKernelEventResizeDrawing>(bar, width, bar->GetSize().cy));
        EXPECT_NEAR(task->GetFinish(), day + c.finish, 1e-6);
        EXPECT_TRUE(g.w.doc->HasUndo());
    }
}

TEST(GanttHooks, ABarResizePullsALaterCompletionBackToTheNewFinish)
{
    GanttWorkspace g;
    IGTTask* task = g.AddTasks({u"A"})[0];
    // Five days, fully complete: the completion lies at the old finish. Cutting the bar back to
    // day 2 would leave it past the end if it were not pulled back too.
    task->SetDurationInUnit(5.0, GTDurationDays);
    task->SetComplete(1.0);
    const double day = std::floor(task->GetDesignStart());
    CNBDTaskDrawing* bar = g.Bar(task);
    const double width = g.controller->DateToX(day + 2.0) - bar->GetOrigin().x;
    Post(g, std::make_unique<CQNDDrawKernelEventResizeDrawing>(bar, width, bar->GetSize().cy));
    EXPECT_NEAR(task->GetFinish(), day + 2.0, 1e-6);
    // Dates count in days, so the tolerance of 1e-6 is less than a tenth of a second.
    EXPECT_LE(task->GetCompleteDate(), day + 2.0 + 1e-6);
}

TEST(GanttHooks, ADeadlineDragSetsTheSnappedDate)
{
    GanttWorkspace g;
    IGTTask* task = g.AddTasks({u"A"})[0];
    const double day = std::floor(task->GetDesignStart());
    CNBDTaskDrawing* bar = g.Bar(task);
    // The event carries just the bar, so the dragged position is put there first. It lies 4.2 days
    // after midnight, and the nearer tick is 4.0.
    bar->SetDeadline(g.controller->DateToX(day + 4.2), true);
    Post(g, std::make_unique<CNBDDrawKernelEventTaskDeadlineUpdate>(bar));
    EXPECT_NEAR(task->GetDeadline(), day + 4.0, 1e-6);
}

// Records the kinds of menu asked for instead of showing them. The list is static because the
// maker creates the object and hands it over, so the test has no instance to ask.
struct MenuLog : IQNPopupMenuController {
    static std::vector<int>& Kinds()
    {
        static std::vector<int> kinds;
        return kinds;
    }
    void ShowPopupMenu(int kind, void*, int, int) override { Kinds().push_back(kind); }
};

TEST(GanttHooks, ARightClickOpensTheTimeScaleMenuOnlyOnTheBand)
{
    SetPopupMenuControllerMaker([] { return std::make_unique<MenuLog>(); });
    ResetPopupMenuController();
    struct Case {
        // The last two rows of the band's test lie close together: 40 still opens the menu, 41 no
        // longer does.
        double y;
        std::vector<int> menus;
    } cases[] = {{10.0, {4}}, {40.0, {4}}, {41.0, {}}, {200.0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        MenuLog::Kinds().clear();
        GanttWorkspace g;
        Post(g, std::make_unique<CQNDDrawKernelEventMouseRightUp>(30.0, c.y, nullptr));
        EXPECT_EQ(MenuLog::Kinds(), c.menus);
    }
    // The maker applies to the whole process; without this, tests run later would get the logging
    // controller.
    SetPopupMenuControllerMaker(nullptr);
    ResetPopupMenuController();
}

TEST(GanttHooks, AnOriginMovedOneStepLaterScrollsTheDrawingByItsWidth)
{
    GanttWorkspace g;
    g.AddTasks({u"A"});
    CWQNViewWin window;
    window.resize(400, 200);
    window.show();
    QApplication::processEvents();
    // Attached after the window is shown, so the drawing has a view to scroll. Taken off again at
    // the end, because the window is destroyed before the workspace.
    window.GetView()->AddListener(&g.Drawing().GetView());
    g.Drawing().UpdateDocumentSize();
    CGTTimeScale* scale = g.controller->GetProjectTimeScale();
    ASSERT_NE(scale, nullptr);
    const double before = g.Drawing().GetView().GetScrollPosition().x;
    // Measured before the origin moves, since the move changes the scale this is read from.
    const double step = scale->DateToX(scale->GetOrigin() + 1.0) - scale->DateToX(scale->GetOrigin());
    scale->SetOrigin(scale->GetOrigin() + 1.0);
    EXPECT_NEAR(g.Drawing().GetView().GetScrollPosition().x - before, step, 1e-6);
    window.GetView()->RemoveListener(&g.Drawing().GetView());
}

TEST(GanttHooks, CellFontsMarkTheSummaryAndThePhases)
{
    GanttWorkspace g;
    const auto top = g.AddTasks({u"Phase", u"Task"});
    // The child is what turns "Phase" into a phase; "Task" has none and keeps the regular font.
    g.AddTasks({u"Child"}, top[0]);
    const CQNFontDataSrc& fonts = g.app.GetFontSource();
    auto fontOf = [&](IGTTask* t) { return g.controller->TaskGrid().QueryCellFont(g.Entry(t)->node->GetRow()->GetIndex(), 1, false); };
    EXPECT_EQ(fontOf(top[0]), fonts.GetBoldFont(false));
    EXPECT_EQ(fontOf(top[1]), fonts.GetRegularFont(false));
    EXPECT_EQ(g.controller->TaskGrid().QueryCellFont(0, 1, true), fonts.GetRegularFont(true)) << "the header row";
}

TEST(GanttHooks, EnterPastTheLastRowAppendsATask)
{
    GanttWorkspace g;
    g.AddTasks({u"A"});
    g.controller->TaskGrid().RequestNewRow(1);
    EXPECT_EQ(g.project->GetSummary()->GetChildCount(), 1) << "only status 0 asks for a row";
    g.controller->TaskGrid().RequestNewRow(0);
    ASSERT_EQ(g.project->GetSummary()->GetChildCount(), 2);
    EXPECT_EQ(g.Grid().GetRoot()->GetChildCount(), 2);
    // Starting from -1, a call that fills in nothing fails both checks. The header is row 0 and A
    // row 1, so the new task is row 2.
    int row = -1;
    int column = -1;
    g.Grid().GetFocusCell(row, column);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, GTTaskColumnName);
}

} // namespace
