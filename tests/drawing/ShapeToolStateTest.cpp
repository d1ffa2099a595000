// The shape tool states driven through the draw manager's mouse input: a drag with an armed
// tool builds a shape drawing and selects it, a short one builds nothing, Esc drops a stroke,
// and a press on a selected drawing's control point drags that point.

#include "ShapeFixture.h"

#include "drawing/interaction/QNDStateManager.h"
#include "drawing/shapes/QNDShapeToolStates.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qn::test;

namespace {

enum : std::int32_t { kMove = 2, kDown = 4, kUp = 6 };

// Adds the input side to the shape fixture: tests feed mouse events to the manager and then look
// at the drawings and the state number that result.
struct ToolFixture : ShapeFixture {
    void Mouse(std::int32_t kind, CQNPoint p, std::int32_t modifiers = 0) { Manager().OnViewMouse(kind, p, modifiers); }
    // Press at a, move through the points, release at the last.
    void Drag(CQNPoint a, const std::vector<CQNPoint>& through, std::int32_t modifiers = 0)
    {
        // The move to the press point comes first, so the manager has seen the pointer there
        // before the button goes down.
        Mouse(kMove, a, modifiers);
        Mouse(kDown, a, modifiers);
        for (const CQNPoint& p : through)
            Mouse(kMove, p, modifiers);
        // The release repeats the last point of the list, so the list must not be empty.
        Mouse(kUp, through.back(), modifiers);
    }
    // Collects the shape drawings from the object table. Objects that are no longer alive are left
    // out, so a drawing whose creation was undone does not count even while the table still lists
    // it.
    std::vector<CQNDShapeDrawing*> ShapeDrawings()
    {
        std::vector<CQNDShapeDrawing*> out;
        for (const auto& [id, object] : Table().GetObjects())
            if (auto* d = dynamic_cast<CQNDShapeDrawing*>(object); d && d->IsAlive())
                out.push_back(d);
        return out;
    }
    std::int32_t State() { return Manager().GetStateManagerObject().GetStateNumber(); }
};

TEST(ShapeToolState, DragWithEachToolBuildsItsDrawingAndSelectsIt)
{
    // The size follows from the drag from (50, 60) to (150, 100): 100 x 40. With Shift the shorter
    // side takes the length of the longer one, giving 100 x 100. The rectangle tool builds four
    // lines and not a rectangle shape, hence the line class and the count of 4.
    struct Case {
        const char* name;
        std::int32_t tool;
        std::int32_t modifiers;
        CQNSize size;
        const ClassID* firstShape;
        unsigned shapes;
    } cases[] = {
        {"line", kQNDToolLine, 0, {100, 40}, &QN_CLASS_RECORD(CQNDShapeLine), 1},
        {"rectangle", kQNDToolRectangle, 0, {100, 40}, &QN_CLASS_RECORD(CQNDShapeLine), 4},
        {"ellipse", kQNDToolEllipse, 0, {100, 40}, &QN_CLASS_RECORD(CQNDShapeEllipse), 1},
        {"square with Shift", kQNDToolRectangle, 1, {100, 100}, &QN_CLASS_RECORD(CQNDShapeLine), 4},
    };
    for (const Case& c : cases) {
        // Each case starts with its own manager and undo history, so the single Undo below
        // concerns this drag alone.
        ToolFixture f;
        f.Manager().SetPendingToolMode(c.tool);
        // The points in between must leave no trace; origin and size depend on the press and the
        // release.
        f.Drag({50, 60}, {{60, 70}, {120, 90}, {150, 100}}, c.modifiers);
        const auto drawings = f.ShapeDrawings();
        ASSERT_EQ(drawings.size(), 1u) << c.name;
        CQNDShapeDrawing* d = drawings[0];
        EXPECT_EQ(d->GetOrigin(), CQNPoint(50, 60)) << c.name;
        EXPECT_EQ(d->GetSize(), c.size) << c.name;
        CQNDShapeFigure* figure = d->GetFigure(0).Get();
        EXPECT_EQ(figure->GetShapeCount(), c.shapes) << c.name;
        EXPECT_TRUE(figure->GetShape(0).Get()->IsKindOf(c.firstShape)) << c.name;
        EXPECT_TRUE(d->IsSelected()) << c.name;
        // Back to idle, which the handed-on move turns into hovering where the release lies
        // on the new drawing's outline.
        EXPECT_LE(f.State(), kQNDStateMouseOn) << c.name;
        // The whole drag is one undo step.
        ASSERT_TRUE(f.Undo().Undo()) << c.name;
        EXPECT_TRUE(f.ShapeDrawings().empty()) << c.name;
    }
}

TEST(ShapeToolState, ReleaseNearThePressBuildsNothing)
{
    ToolFixture f;
    f.Manager().SetPendingToolMode(kQNDToolLine);
    // The release is (5, 6) from the press, about 7.8 units, which is too short a stroke to become
    // a drawing.
    f.Drag({50, 60}, {{52, 62}, {55, 66}});
    EXPECT_TRUE(f.ShapeDrawings().empty());
    EXPECT_EQ(f.State(), kQNDStateNothing);
}

TEST(ShapeToolState, EscapeDropsTheStrokeBeingDrawn)
{
    ToolFixture f;
    f.Manager().SetPendingToolMode(kQNDToolCurve);
    // The events are sent one by one because Drag would release the button, and Esc has to arrive
    // while the stroke is still being drawn.
    f.Mouse(kMove, {50, 60});
    f.Mouse(kDown, {50, 60});
    for (int i = 1; i <= 10; ++i)
        f.Mouse(kMove, {50.0 + 10 * i, 60});
    EXPECT_EQ(f.State(), kQNDStateSplineTo);
    f.Manager().OnViewKey(1, 27, 0); // Esc released
    EXPECT_EQ(f.State(), kQNDStateNothing);
    // The button still comes up after Esc. This release must not finish the dropped stroke, even
    // though it is 100 units from the press.
    f.Mouse(kUp, {150, 60});
    EXPECT_TRUE(f.ShapeDrawings().empty());
}

TEST(ShapeToolState, CurveToolTurnsTheStrokeIntoCurveSegments)
{
    ToolFixture f;
    f.Manager().SetPendingToolMode(kQNDToolCurve);
    // Sixty points, 5 units apart, run right, down and back left along three sides of a square.
    // The corners split the stroke, so three shapes are expected instead of one for each point.
    std::vector<CQNPoint> stroke;
    for (int i = 1; i <= 20; ++i)
        stroke.push_back({50.0 + 5 * i, 60});
    for (int i = 1; i <= 20; ++i)
        stroke.push_back({150, 60.0 + 5 * i});
    for (int i = 1; i <= 20; ++i)
        stroke.push_back({150.0 - 5 * i, 160});
    f.Drag({50, 60}, stroke);
    const auto drawings = f.ShapeDrawings();
    ASSERT_EQ(drawings.size(), 1u);
    CQNDShapeFigure* figure = drawings[0]->GetFigure(0).Get();
    ASSERT_EQ(figure->GetShapeCount(), 3u);
    EXPECT_TRUE(figure->GetShape(0).Get()->IsKindOf(&QN_CLASS_RECORD(CQNDShapeBezier)));
    EXPECT_TRUE(drawings[0]->IsSelected());
}

TEST(ShapeToolState, PressOnAControlPointOfTheSelectedDrawingDragsIt)
{
    ToolFixture f;
    CQNDShapeDrawing* d = f.Drawing({100, 100, 200, 200});
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        // In the frame from 100 to 200 the first control point (0.2, 0.5) lies at (120, 150),
        // exactly where the drag below presses.
        d->AppendBezier({0, 1}, {0.2, 0.5}, {0.8, 0.5}, {1, 1});
    }
    // The drawing must be selected before the press: the line tool is armed too, and it is the
    // selection that lets the press take hold of the control point instead of starting a line.
    f.Manager().Select(d);
    f.Manager().SetPendingToolMode(kQNDToolLine);
    f.Drag({120, 150}, {{125, 140}, {130, 130}}); // the first control point, dragged up
    EXPECT_EQ(f.ShapeDrawings().size(), 1u) << "no line was drawn";
    auto* curve = dynamic_cast<CQNDShapeBezier*>(d->GetFigure(0).Get()->GetShape(0).Get());
    // The frame is read after the drag and the point mapped through it, so the check holds in view
    // coordinates even if moving the point changed the drawing's own frame.
    const CQNRect frame(d->GetViewOrigin(), d->GetSize());
    const CQNPoint moved = QNDMapUnitPoint(curve->GetControlPoint1(), frame);
    EXPECT_NEAR(moved.x, 130, 1e-9);
    EXPECT_NEAR(moved.y, 130, 1e-9);
    EXPECT_EQ(f.State(), kQNDStateMouseOn);
}

TEST(ShapeToolState, ClickWithoutMovingSelectsTheDrawingUnderThePress)
{
    ToolFixture f;
    CQNDShapeDrawing* d = f.Drawing({100, 100, 200, 200});
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        // At half the height of the frame the line runs along y = 150, so the click at (150, 150)
        // is right on it.
        d->AppendLine({0, 0.5}, {1, 0.5});
    }
    f.Manager().SetPendingToolMode(kQNDToolEllipse);
    f.Mouse(kMove, {150, 150});
    f.Mouse(kDown, {150, 150});
    // Press and release share one point, so the armed ellipse tool builds nothing and the click
    // selects what lies under it; the count of 1 below is the drawing made above.
    f.Mouse(kUp, {150, 150});
    EXPECT_TRUE(d->IsSelected());
    EXPECT_EQ(f.ShapeDrawings().size(), 1u);
}

} // namespace
