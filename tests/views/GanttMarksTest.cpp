// The marks the chart draws over its bars follow the plan as it is now: the deadline marker
// its date at every scale, the critical outline the toggle and the schedule after every step
// that could leave it behind.

#include "GanttWorkspace.h"

#include "appdata/GTTimeScale.h"
#include "model/GTCalendarUnits.h"
#include "model/GTLinkManager.h"

#include <gtest/gtest.h>

namespace gantt_marks_test {

using qn::test::GanttWorkspace;

double DeadlineX(const CNBDTaskDrawing& bar) { return bar.GetOrigin().x + bar.GetDeadlineOffset(); }

TEST(GanttMarks, TheDeadlineMarkerStaysOnItsDateAtEveryZoom)
{
    GanttWorkspace g;
    IGTTask* task = g.AddTasks({u"Roof"})[0];
    task->SetDurationInUnit(3.0, GTDurationDays);
    task->SetHasDeadline(true);
    task->SetDeadline(task->GetDesignFinish() + 9.0);
    CNBDTaskDrawing* bar = g.Bar(task);
    ASSERT_NE(bar, nullptr);
    CGTTimeScale* scale = g.controller->GetProjectTimeScale();
    ASSERT_NE(scale, nullptr);
    const auto expectOnDate = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_NEAR(DeadlineX(*bar), scale->DateToOffset(scale->SnapEnd(task->GetDeadline())), 1e-6);
    };
    expectOnDate("drawn");
    const double before = DeadlineX(*bar);
    g.controller->Commands().ZoomOut();
    expectOnDate("zoomed out");
    EXPECT_NE(DeadlineX(*bar), before);
    g.controller->Commands().ZoomOut();
    expectOnDate("zoomed out twice");
    g.controller->Commands().ZoomIn();
    g.controller->Commands().ZoomIn();
    g.controller->Commands().ZoomIn();
    expectOnDate("zoomed in past the start");
}

// Dig -> Pour in a chain beside a short Fence: the chain is critical. Every step below changes
// what is critical, or the toggle, or the flag a bar carries from where it was stored.
TEST(GanttMarks, CriticalOutlinesShowExactlyWhileTheToggleIsOnAndTheTaskIsCritical)
{
    GanttWorkspace g;
    const auto tasks = g.AddTasks({u"Dig", u"Pour", u"Fence"});
    IGTTask* dig = tasks[0];
    IGTTask* pour = tasks[1];
    IGTTask* fence = tasks[2];
    dig->SetDurationInUnit(2.0, GTDurationDays);
    pour->SetDurationInUnit(3.0, GTDurationDays);
    fence->SetDurationInUnit(1.0, GTDurationDays);
    g.w.links().AddLink(dig, pour, GTLinkFinishStart, 0.0, GTDurationDays, false);
    g.w.doc->GetUndoManager()->ClearAll();
    ASSERT_TRUE(dig->IsCritical());
    ASSERT_FALSE(fence->IsCritical());

    const auto expectOutlines = [&](const char* step, bool onDig, bool onPour, bool onFence) {
        SCOPED_TRACE(step);
        EXPECT_EQ(g.Drawing().ShowsCriticalOutline(*g.Bar(dig)), onDig);
        EXPECT_EQ(g.Drawing().ShowsCriticalOutline(*g.Bar(pour)), onPour);
        EXPECT_EQ(g.Drawing().ShowsCriticalOutline(*g.Bar(fence)), onFence);
    };
    expectOutlines("toggle off", false, false, false);
    g.controller->Commands().ToggleCriticalPath();
    expectOutlines("toggle on", true, true, false);

    fence->SetDurationInUnit(10.0, GTDurationDays); // longer than the chain
    expectOutlines("fence takes the path", false, false, true);
    ASSERT_TRUE(g.w.doc->Undo());
    expectOutlines("undone", true, true, false);
    g.controller->Commands().ToggleCriticalPath();
    ASSERT_TRUE(g.w.doc->Redo());
    expectOutlines("redone with the toggle off", false, false, false);
    g.controller->Commands().ToggleCriticalPath();
    expectOutlines("toggle on again", false, false, true);
    g.controller->Commands().ToggleCriticalPath();

    // A flag a bar brought from a file saved with the toggle on shows nothing while it is off.
    g.Bar(fence)->SetCritical(true);
    expectOutlines("stored flag, toggle off", false, false, false);
}

} // namespace gantt_marks_test
