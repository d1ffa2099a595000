// The drawing tools' part: Shift snapping, the freehand stroke turned into curve segments, the
// shape drawings a release builds, the dragging of points, and a drawing built with a tool
// going through the stored form.

#include "ShapeFixture.h"

#include "drawing/shapes/QNDShapeTools.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qn::test;

namespace {

// Calls the drawing tools' functions directly with coordinates instead of mouse events, then
// checks the frame, figures and points of the drawing that results. Freehand input goes through
// the Stroke helper, which takes a CQNDStrokeFitter from Start to Finish, and the finished fit is
// what QNDBuildCurve turns into a drawing. Shapes hold their points in units of the drawing's
// frame, (0, 0) and (1, 1) being opposite corners, so a check either names unit values or maps
// them back through the frame. Tests that need a kernel build their own ShapeFixture, so no state
// passes from one test to the next.
TEST(ShapeTool, ShiftSnapsLinesToAxesAndDiagonalsAndBoxesToSquares)
{
    // Both snaps start from (0, 0). The longer distance survives and keeps its sign: (-10, 4)
    // gives the line end (-10, 0) and the square corner (-10, 10). For lines, ratios of 0.3 and
    // 0.4 fall to the axis and 0.8 goes to the diagonal; where it turns between them is left open
    // here.
    struct Case {
        CQNPoint point, line, square;
    } cases[] = {
        {{10, 3}, {10, 0}, {10, 10}},
        {{10, 8}, {10, 10}, {10, 10}},
        {{-3, -10}, {0, -10}, {-10, -10}},
        {{-10, 4}, {-10, 0}, {-10, 10}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QNDSnapLineEnd({0, 0}, c.point), c.line) << c.point.x << "," << c.point.y;
        EXPECT_EQ(QNDSquareCorner({0, 0}, c.point), c.square) << c.point.x << "," << c.point.y;
    }
}

// The points must not be empty, because front() is read unconditionally. Finish comes last, so
// callers receive a completed fit, by value.
CQNDStrokeFitter Stroke(const std::vector<CQNPoint>& points)
{
    CQNDStrokeFitter s;
    s.Start(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        s.Add(points[i]);
    s.Finish();
    return s;
}

TEST(ShapeTool, StraightStrokeIsOneStraightSegment)
{
    std::vector<CQNPoint> points;
    // The y values alternate between 0 and 0.5, a jitter the fit has to absorb. As 50 is even, the
    // stroke still ends exactly at (100, 0).
    for (int i = 0; i <= 50; ++i)
        points.push_back({2.0 * i, 0.5 * (i % 2)});
    const auto stroke = Stroke(points);
    const auto segments = stroke.GetSegments();
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].start, CQNPoint(0, 0));
    EXPECT_EQ(segments[0].end, CQNPoint(100, 0));
    // With no corner to steer them, the controls sit at one and two thirds of the chord, which
    // makes the Bezier a straight line.
    EXPECT_NEAR(segments[0].control1.x, 100.0 / 3, 1e-9);
    EXPECT_NEAR(segments[0].control2.x, 200.0 / 3, 1e-9);
    EXPECT_FALSE(stroke.IsTooShort());
}

TEST(ShapeTool, CornerOfAStrokeBecomesAJointWithControlsAlongItsNeighbours)
{
    std::vector<CQNPoint> points;
    for (int i = 0; i <= 20; ++i)
        points.push_back({5.0 * i, 0});
    // Starts at 1 because the loop above already added the corner (100, 0).
    for (int i = 1; i <= 20; ++i)
        points.push_back({100, 5.0 * i});
    const auto stroke = Stroke(points);
    // Start, corner and end: three joints give two segments.
    ASSERT_EQ(stroke.GetJoints().size(), 3u);
    EXPECT_EQ(stroke.GetJoints()[1], CQNPoint(100, 0));
    const auto s = stroke.GetSegments();
    ASSERT_EQ(s.size(), 2u);
    // Parallel to (0, 0) -> (100, 100), 0.4 * 100 away on either side of the corner.
    const double d = 40 / std::sqrt(2.0);
    // d is about 28.28, so the controls around the corner are (71.72, -28.28) and (128.28, 28.28).
    // They lie on one line through (100, 0), which makes the curve pass the joint smoothly.
    EXPECT_NEAR(s[0].control2.x, 100 - d, 1e-9);
    EXPECT_NEAR(s[0].control2.y, -d, 1e-9);
    EXPECT_NEAR(s[1].control1.x, 100 + d, 1e-9);
    EXPECT_NEAR(s[1].control1.y, d, 1e-9);
    // The ends' controls lie half way toward the corner's.
    EXPECT_NEAR(s[0].control1.x, (100 - d) / 2, 1e-9);
    EXPECT_NEAR(s[1].control2.y, (100 + d) / 2, 1e-9);
    EXPECT_EQ(s[1].end, CQNPoint(100, 100));
}

TEST(ShapeTool, ShortScribbleMakesNoCurve)
{
    const auto stroke = Stroke({{0, 0}, {3, 0}, {6, 0}});
    EXPECT_TRUE(stroke.IsTooShort());
    ShapeFixture f;
    // A stroke of 6 units is refused by the builder itself, so a caller has to expect null.
    EXPECT_EQ(QNDBuildCurve(f.Manager(), stroke, QNDDefaultToolStyle()), nullptr);
}

TEST(ShapeTool, ReleaseBuildsTheToolsShapeOverTheDraggedRectangle)
{
    // The line is dragged from bottom right to top left and must still get the origin (50, 60) and
    // the size 100 x 40. The short drag covers 5 units on either axis, about 7.07 in length, and
    // makes nothing.
    struct Case {
        const char* name;
        std::int32_t tool;
        CQNPoint press, end;
        bool made;
        unsigned shapes;
        bool closed;
    } cases[] = {
        {"line", kQNDToolLine, {150, 100}, {50, 60}, true, 1, false},
        {"rectangle", kQNDToolRectangle, {50, 60}, {150, 100}, true, 4, true},
        {"ellipse", kQNDToolEllipse, {50, 60}, {150, 100}, true, 1, true},
        {"drag shorter than 10", kQNDToolLine, {50, 60}, {55, 65}, false, 0, false},
        {"no tool", kQNDToolNone, {50, 60}, {150, 100}, false, 0, false},
    };
    for (const Case& c : cases) {
        ShapeFixture f;
        CQNDShapeDrawing* d = QNDBuildToolShape(f.Manager(), c.tool, c.press, c.end, QNDDefaultToolStyle());
        ASSERT_EQ(d != nullptr, c.made) << c.name;
        // A refused drag has passed the check above and has no drawing to look at.
        if (!d)
            continue;
        EXPECT_EQ(d->GetOrigin(), CQNPoint(50, 60)) << c.name;
        EXPECT_EQ(d->GetSize(), CQNSize(100, 40)) << c.name;
        CQNDShapeFigure* figure = d->GetFigure(0).Get();
        EXPECT_EQ(figure->GetShapeCount(), c.shapes) << c.name;
        EXPECT_EQ(figure->IsClosed(), c.closed) << c.name;
        EXPECT_DOUBLE_EQ(d->GetOverhang(), 12) << c.name;
    }
    ShapeFixture f;
    CQNDShapeDrawing* line = QNDBuildToolShape(f.Manager(), kQNDToolLine, {150, 100}, {50, 60}, QNDDefaultToolStyle());
    CQNDShape* shape = line->GetFigure(0).Get()->GetShape(0).Get();
    // The frame is put in order but the direction of the drag is kept: the press at (150, 100) is
    // the far corner, unit (1, 1), and the release is (0, 0).
    EXPECT_EQ(shape->GetStartPoint(), CQNPoint(1, 1));
    EXPECT_EQ(shape->GetEndPoint(), CQNPoint(0, 0));
}

TEST(ShapeTool, ReleaseIsOneUndoStep)
{
    ShapeFixture f;
    CQNDShapeDrawing* d = QNDBuildToolShape(f.Manager(), kQNDToolRectangle, {0, 0}, {50, 50}, QNDDefaultToolStyle());
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(f.Undo().Undo());
    // The undone drawing is marked deleted but not destroyed, so d can still be read.
    EXPECT_TRUE(d->IsDeleted());
    EXPECT_FALSE(f.Undo().HasUndo());
}

TEST(ShapeTool, CurveDrawingIsFittedToTheStroke)
{
    // Three sides of a square, from (100, 100) by way of (200, 100) and (200, 200) to (100, 200).
    // Its two corners split the stroke into three segments.
    std::vector<CQNPoint> points;
    for (int i = 0; i <= 20; ++i)
        points.push_back({100 + 5.0 * i, 100});
    for (int i = 1; i <= 20; ++i)
        points.push_back({200, 100 + 5.0 * i});
    for (int i = 1; i <= 20; ++i)
        points.push_back({200 - 5.0 * i, 200});
    ShapeFixture f;
    CQNDShapeDrawing* d = QNDBuildCurve(f.Manager(), Stroke(points), QNDDefaultToolStyle());
    ASSERT_NE(d, nullptr);
    CQNDShapeFigure* figure = d->GetFigure(0).Get();
    ASSERT_EQ(figure->GetShapeCount(), 3u);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_TRUE(figure->GetShape(i).Get()->IsKindOf(&QN_CLASS_RECORD(CQNDShapeBezier)));
    // The ends are where the stroke began and ended, in view units.
    auto list = d->HitPoints({100, 100});
    ASSERT_FALSE(list->entries.empty());
    EXPECT_EQ(list->entries[0].kind, kQNDPointFigureStart);
    EXPECT_NEAR(list->entries[0].point.x, 100, 1e-9);
    const CQNRect frame(d->GetViewOrigin(), d->GetSize());
    // Inequalities, since a fitted curve can swing out past its joints and make the frame larger
    // than the stroke.
    EXPECT_LE(frame.left, 100);
    EXPECT_GE(frame.right, 200);
}

TEST(ShapeTool, DraggedCurveEndTakesItsControlPointAlong)
{
    ShapeFixture f;
    CQNDShapeDrawing* d = f.Drawing({0, 0, 100, 100});
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        // In view units the end is (100, 100) and its control point is (100, 50).
        d->AppendBezier({0, 0}, {0, 0.5}, {1, 0.5}, {1, 1});
    }
    auto hits = d->HitPoints({100, 100});
    ASSERT_EQ(hits->GetCount(), 1u);
    QNDMoveActivePoints(*d, hits->entries, {150, 120});
    auto* curve = dynamic_cast<CQNDShapeBezier*>(d->GetFigure(0).Get()->GetShape(0).Get());
    // Read after the move: the frame may have changed with the point, and unit values mean nothing
    // without the current one.
    const CQNRect frame(d->GetViewOrigin(), d->GetSize());
    auto view = [&](const CQNPoint& u) { return QNDMapUnitPoint(u, frame); };
    EXPECT_NEAR(view(curve->GetEndPoint()).x, 150, 1e-9);
    EXPECT_NEAR(view(curve->GetEndPoint()).y, 120, 1e-9);
    EXPECT_NEAR(view(curve->GetControlPoint2()).x, 150, 1e-9); // was (100, 50), moved by (50, 20)
    EXPECT_NEAR(view(curve->GetControlPoint2()).y, 70, 1e-9);
    EXPECT_NEAR(view(curve->GetStartPoint()).x, 0, 1e-9);
}

TEST(ShapeTool, DrawingBuiltWithAToolIsStoredAndLoaded)
{
    ShapeFixture f;
    ShapeStyleValues style = QNDDefaultToolStyle();
    style.arrowEnd = 2;
    CQNDShapeDrawing* d = QNDBuildToolShape(f.Manager(), kQNDToolRectangle, {20, 30}, {120, 90}, style);
    ASSERT_NE(d, nullptr);
    const auto bytes = StoreKernel(f.kernel);
    ShapeFixture g;
    ASSERT_TRUE(LoadKernel(g.kernel, bytes));
    CQNDShapeDrawing* loaded = nullptr;
    // Deleted objects can still be in the table, so the search takes a living drawing.
    for (const auto& [id, object] : g.kernel.GetObjectManager().GetObjects())
        if (auto* s = dynamic_cast<CQNDShapeDrawing*>(object); s && s->IsAlive())
            loaded = s;
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetOrigin(), CQNPoint(20, 30));
    EXPECT_EQ(loaded->GetSize(), CQNSize(100, 60));
    ASSERT_EQ(loaded->GetFigureCount(), d->GetFigureCount());
    CQNDShapeFigure* figure = loaded->GetFigure(0).Get();
    ASSERT_EQ(figure->GetShapeCount(), 4u);
    EXPECT_TRUE(figure->IsClosed());
    // In a rectangle begun at (0, 0), the third edge starts at the opposite corner whichever way
    // round it runs.
    EXPECT_EQ(figure->GetShape(2).Get()->GetStartPoint(), CQNPoint(1, 1));
    // The tool's style came along with it.
    auto* arrow = dynamic_cast<IQNStyleAttribVariant*>(loaded->GetStyle(false)->GetAttrib(QND_ATTR_ARROW_END));
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->GetValue().ToInt(), 2);
    // And it is hit and painted like the original.
    EXPECT_EQ(loaded->HitTest({70, 60}), loaded);
}

} // namespace
