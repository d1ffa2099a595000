// Shapes: outline hits, rectangle intersections and inside counts of every kind, in unit
// coordinates scaled by a 100 x 100 frame; setters, clones and undo.

#include "ShapeFixture.h"

#include "tests/support/RecordingGraphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

using namespace qn::test;

namespace {

constexpr double kPi = std::numbers::pi;

// Names the sample shapes the tables below refer to. A new entry needs a case in MakeShape, which
// otherwise returns nullptr for it.
enum class Kind { Line, HorizontalLine, Rectangle, Ellipse, FlatEllipse, QuarterArc, Bezier, FlatTopBezier };

// Every kind in unit coordinates of the frame (0, 0, 100, 100).
CQNDShape* MakeShape(ShapeFixture& f, Kind kind)
{
    switch (kind) {
    case Kind::Line: return f.Line(0, 0, 1, 1);
    case Kind::HorizontalLine: return f.Line(0, 0.5, 1, 0.5);
    // The fixture's Rectangle takes two corners, so this one spans 10 to 90 both ways in the
    // frame. Ellipse and Arc take a corner and a size instead.
    case Kind::Rectangle: return f.Rectangle(0.1, 0.1, 0.9, 0.9);
    // Centre (50, 25) with radii 50 and 25 in the frame.
    case Kind::Ellipse: return f.Ellipse(0, 0, 1, 0.5);
    // A height of 0 collapses the ellipse to the segment from (0, 50) to (100, 50), the case in
    // which one radius is zero.
    case Kind::FlatEllipse: return f.Ellipse(0, 0.5, 1, 0);
    // The quarter from 3 o'clock clockwise to 6 o'clock of the circle (50, 50) r 50.
    case Kind::QuarterArc: return f.Arc(0, 0, 1, 1, 0, kPi / 2);
    // An arch hanging down: (0, 0) to (100, 0) through (50, 75).
    case Kind::Bezier: return f.Bezier({0, 0}, {0, 1}, {1, 1}, {1, 0});
    // Rises monotonically from y 0 to y 160, flattening at the top; the derivative of y
    // vanishes only beyond the curve's end (s 1.13 and 8.9).
    case Kind::FlatTopBezier: return f.Bezier({0, 0}, {0.3, 1}, {0.6, 1.5}, {1, 1.6});
    }
    return nullptr;
}

// The point is in frame coordinates, while the shape is stored in unit ones. The tolerance is the
// full width of the band around the outline, so a tolerance of 8 reaches 4 to either side.
struct HitCase {
    const char* name;
    Kind kind;
    CQNPoint point;
    double tolerance;
    bool hit;
};

// Distances are measured at right angles to the outline: (50, 53) is 3 / 1.414 = 2.1 from the
// diagonal and hits, (50, 60) is 7.1 away and misses. The bounding box grown by 4 limits lines as
// well, so (103, 103) is still inside and (106, 106) is not. The limit is strict: (50, 94) is
// exactly 4 below the rectangle's edge at 90 and misses.
const HitCase kHitCases[] = {
    {"line: on the diagonal", Kind::Line, {50, 50}, 8, true},
    {"line: 3 off vertically", Kind::Line, {50, 53}, 8, true},
    {"line: 10 off", Kind::Line, {50, 60}, 8, false},
    {"line: past its end within the grown box", Kind::Line, {103, 103}, 8, true},
    {"line: past the grown box", Kind::Line, {106, 106}, 8, false},
    {"horizontal line: anywhere in the box", Kind::HorizontalLine, {30, 53}, 8, true},
    {"horizontal line: beyond its end by less than half the tolerance", Kind::HorizontalLine, {103, 50}, 8, true},
    {"horizontal line: below the box", Kind::HorizontalLine, {30, 55}, 8, false},
    {"rectangle: on the left edge", Kind::Rectangle, {10, 50}, 8, true},
    {"rectangle: 3 inside the right edge", Kind::Rectangle, {87, 50}, 8, true},
    {"rectangle: interior", Kind::Rectangle, {50, 50}, 8, false},
    {"rectangle: exactly half the tolerance away (strict)", Kind::Rectangle, {50, 94}, 8, false},
    {"rectangle: on the edge's line beyond its extent", Kind::Rectangle, {10, 95}, 8, false},
    {"ellipse: rightmost point", Kind::Ellipse, {100, 25}, 8, true},
    {"ellipse: topmost point", Kind::Ellipse, {50, 0}, 8, true},
    {"ellipse: 3 inside the outline", Kind::Ellipse, {97, 25}, 8, true},
    {"ellipse: centre", Kind::Ellipse, {50, 25}, 8, false},
    {"flat ellipse: near the segment it collapses to", Kind::FlatEllipse, {50, 52}, 8, true},
    {"flat ellipse: away from it", Kind::FlatEllipse, {50, 56}, 8, false},
    {"arc: its start at 3 o'clock", Kind::QuarterArc, {100, 50}, 8, true},
    {"arc: its end at 6 o'clock", Kind::QuarterArc, {50, 100}, 8, true},
    {"arc: half way", Kind::QuarterArc, {50 + 50 * std::cos(kPi / 4), 50 + 50 * std::sin(kPi / 4)}, 8, true},
    {"arc: on the circle at 9 o'clock, off the arc", Kind::QuarterArc, {0, 50}, 8, false},
    {"arc: on the circle at 12 o'clock, off the arc", Kind::QuarterArc, {50, 0}, 8, false},
    {"bezier: lowest point", Kind::Bezier, {50, 75}, 8, true},
    {"bezier: 3 below it", Kind::Bezier, {50, 78}, 8, true},
    {"bezier: 5 below it", Kind::Bezier, {50, 80}, 8, false},
    {"bezier: its start", Kind::Bezier, {0, 0}, 1, true},
};

TEST(ShapeHitTest, EachKindIsHitOnItsOutlineWithinHalfTheTolerance)
{
    for (const HitCase& c : kHitCases) {
        // A fresh fixture for each case keeps shapes of earlier cases out of the next one.
        ShapeFixture f;
        CQNDShape* shape = MakeShape(f, c.kind);
        ASSERT_NE(shape, nullptr) << c.name;
        EXPECT_EQ(shape->HitTest(c.point, 100, 100, c.tolerance), c.hit) << c.name;
    }
}

// The rectangle is given as left, top, right and bottom in the coordinates of the frame.
struct RectCase {
    const char* name;
    Kind kind;
    CQNRect rect;
    bool meets;
};

// Touching counts here, unlike the strict limit of the hit test: {90, 90, 95, 95} shares just the
// corner (90, 90) with the rectangle shape and meets it. What matters for the arc is its outline,
// not its area: the corners of {40, 40, 60, 60} are 14.1 from the centre, well within the radius
// of 50, so the outline is never reached.
const RectCase kRectCases[] = {
    {"line crossing the rectangle", Kind::Line, {40, 45, 60, 55}, true},
    {"line with its end in the rectangle", Kind::Line, {95, 95, 120, 120}, true},
    {"rectangle beside the line", Kind::Line, {70, 10, 90, 30}, false},
    // The line through the segment crosses this rectangle; the segment does not reach it.
    {"rectangle on the line's continuation", Kind::Line, {150, 140, 160, 160}, false},
    {"rectangle shape: far corner inside", Kind::Rectangle, {85, 85, 95, 95}, true},
    {"rectangle shape: touching", Kind::Rectangle, {90, 90, 95, 95}, true},
    {"rectangle shape: outside", Kind::Rectangle, {0, 0, 5, 5}, false},
    {"ellipse: box overlaps", Kind::Ellipse, {90, 40, 120, 60}, true},
    {"ellipse: below its box", Kind::Ellipse, {40, 60, 60, 70}, false},
    {"arc: edges straddle its start", Kind::QuarterArc, {90, 40, 110, 60}, true},
    {"arc: edges straddle the circle off the arc", Kind::QuarterArc, {-10, 40, 10, 60}, false},
    {"arc: rectangle inside the circle", Kind::QuarterArc, {40, 40, 60, 60}, false},
    {"bezier: rectangle around its lowest point", Kind::Bezier, {45, 70, 55, 80}, true},
    {"bezier: rectangle under the arch, clear of it", Kind::Bezier, {40, 20, 60, 40}, false},
    {"bezier: rectangle holding its start", Kind::Bezier, {-5, -5, 5, 5}, true},
    // Both ends of the curve lie at the same distance from the rectangle's left edge.
    {"bezier: edge crossed by a symmetric piece", Kind::Bezier, {49, 60, 51, 90}, true},
};

TEST(ShapeIntersectsRect, EachKindMeetsTheRectanglesItsOutlineReaches)
{
    // IntersectsRect takes the whole frame as a rectangle, where HitTest and InsideCount take only
    // its width and height.
    const CQNRect frame(0, 0, 100, 100);
    for (const RectCase& c : kRectCases) {
        ShapeFixture f;
        CQNDShape* shape = MakeShape(f, c.kind);
        EXPECT_EQ(shape->IntersectsRect(c.rect, frame), c.meets) << c.name;
    }
}

TEST(ShapeIntersectsRect, DegenerateLineMeetsOnlyRectanglesHoldingItsPoint)
{
    ShapeFixture f;
    // Both ends map to (50, 50), so the line has no direction and a test against its slope has
    // nothing to work with; what remains is whether the rectangle contains the point.
    CQNDShapeLine* dot = f.Line(0.5, 0.5, 0.5, 0.5);
    const CQNRect frame(0, 0, 100, 100);
    EXPECT_FALSE(dot->IntersectsRect({0, 0, 10, 10}, frame));
    EXPECT_TRUE(dot->IntersectsRect({45, 45, 55, 55}, frame));
}

// The count is the shape's contribution for a ray running from the point towards smaller x.
struct InsideCase {
    const char* name;
    Kind kind;
    CQNPoint point;
    int count;
};

// The ray from (80, 50) meets the diagonal at x = 50 and counts 1; from (20, 50) that crossing
// lies on the wrong side. At height 75 the quarter arc is crossed at x = 93.3, while the circle's
// other crossing at 6.7 is off the arc and not counted. The arch is crossed at height 50 at x =
// 11.5 and 88.5, giving 2, 1 or 0 depending on the point. A rectangle reports inside or outside
// rather than edges: (95, 50) is right of both sides and still gives 0.
const InsideCase kInsideCases[] = {
    {"line: crossing left of the point", Kind::Line, {80, 50}, 1},
    {"line: crossing right of the point", Kind::Line, {20, 50}, 0},
    {"line: below the point's height", Kind::Line, {50, 150}, 0},
    {"horizontal line at the ray's height", Kind::HorizontalLine, {80, 50}, 0},
    {"rectangle: inside", Kind::Rectangle, {50, 50}, 1},
    {"rectangle: outside", Kind::Rectangle, {95, 50}, 0},
    {"ellipse: inside", Kind::Ellipse, {50, 25}, 1},
    {"ellipse: outside", Kind::Ellipse, {50, 55}, 0},
    {"flat ellipse has no inside", Kind::FlatEllipse, {50, 50}, 0},
    {"arc: ray crosses the arc", Kind::QuarterArc, {120, 75}, 1},
    {"arc: ray crosses the circle off the arc", Kind::QuarterArc, {120, 25}, 0},
    {"arc: point left of the arc", Kind::QuarterArc, {60, 75}, 0},
    {"bezier: right of both legs", Kind::Bezier, {120, 50}, 2},
    {"bezier: between its legs", Kind::Bezier, {50, 50}, 1},
    {"bezier: left of both legs", Kind::Bezier, {-10, 50}, 0},
    // A ray just above the curve's top: the cubic's continuation past s = 1 rises higher,
    // but that is not the curve.
    {"bezier: ray above the curve's end", Kind::FlatTopBezier, {200, 161}, 0},
    {"bezier: ray through the rising curve", Kind::FlatTopBezier, {200, 80}, 1},
};

TEST(ShapeInsideCount, EachKindCountsItsCrossingsOfTheRayToTheLeft)
{
    for (const InsideCase& c : kInsideCases) {
        ShapeFixture f;
        CQNDShape* shape = MakeShape(f, c.kind);
        EXPECT_EQ(shape->InsideCount(c.point, 100, 100), c.count) << c.name;
    }
}

// A frame without width or height leaves the ellipse and the arc with zero radii, which cannot be
// divided by. The arc's frame loses only its width, so one zero scale is enough to give 0.
TEST(ShapeInsideCount, ZeroFrameScaleCountsNothing)
{
    ShapeFixture f;
    EXPECT_EQ(f.Ellipse(0, 0, 1, 1)->InsideCount({0, 0}, 0, 0), 0);
    EXPECT_EQ(f.Arc(0, 0, 1, 1, 0, kPi)->InsideCount({0, 0}, 0, 100), 0);
}

TEST(ShapeArc, AngleTestFollowsTheSweepInBothDirectionsAndAnyTurn)
{
    ShapeFixture f;
    // The last two arguments are the start and the sweep, not the end: this arc runs from -45 to
    // +45 degrees. The angle 2 pi + 0.1 is the same direction as 0.1 and so lies on it.
    CQNDShapeArc* clockwise = f.Arc(0, 0, 1, 1, -kPi / 4, kPi / 2);
    EXPECT_TRUE(clockwise->IsAngleOnArc(0));
    EXPECT_TRUE(clockwise->IsAngleOnArc(2 * kPi + 0.1)); // a whole turn later
    EXPECT_FALSE(clockwise->IsAngleOnArc(kPi));
    // A negative sweep runs the other way, from 0 back to -90 degrees, so -45 is on the arc and
    // +45 is not.
    CQNDShapeArc* counter = f.Arc(0, 0, 1, 1, 0, -kPi / 2);
    EXPECT_TRUE(counter->IsAngleOnArc(-kPi / 4));
    EXPECT_FALSE(counter->IsAngleOnArc(kPi / 4));
    // The sweep of 7.0 is more than a full turn of about 6.283, so any angle is on the arc,
    // whatever the start.
    CQNDShapeArc* whole = f.Arc(0, 0, 1, 1, 1.0, 7.0);
    EXPECT_TRUE(whole->IsAngleOnArc(-2.5));
}

TEST(ShapeArc, HitTestAgreesWithTheTrueAnglesTheArcIsDrawnWith)
{
    // An ellipse 200 x 50 about (100, 25) and its arc from 0 to 45 degrees as true angles:
    // the ellipse point at the parametric 60 degrees lies on the ray at about 23 degrees, so
    // on the drawn arc; the point on the ray at 50 degrees is past its end.
    ShapeFixture f;
    CQNDShapeArc* arc = f.Arc(0, 0, 2, 0.5, 0, kPi / 4);
    const double a = 100, b = 25;
    // As a parametric angle 60 degrees gives the point (150, 46.7), whose true angle is atan(21.65
    // / 50), about 23.4 degrees. Comparing the parametric 60 with the arc's end at 45 would
    // wrongly turn it down.
    const double t60 = 60 * kPi / 180;
    EXPECT_TRUE(arc->HitTest({100 + a * std::cos(t60), 25 + b * std::sin(t60)}, 100, 100, 4));
    const double t50 = 50 * kPi / 180;
    // The polar form of the ellipse gives the distance from the centre along a true angle: about
    // 31.9 at 50 degrees, so the point (120.5, 49.5). The arc ends near (124.3, 49.3), 3.7 away,
    // and a tolerance of 4 reaches only 2.
    const double r50 = a * b / std::hypot(b * std::cos(t50), a * std::sin(t50));
    EXPECT_FALSE(arc->HitTest({100 + r50 * std::cos(t50), 25 + r50 * std::sin(t50)}, 100, 100, 4));
}

TEST(ShapeGeometry, SettersStoreNormalisedRectanglesAndEllipsesAsGiven)
{
    ShapeFixture f;
    CQNDShapeRectangle* rect = f.Make<CQNDShapeRectangle>();
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        // SetRect takes a corner and a size. The negative size runs from 0.75 back to 0.25 and
        // from 0.5 back to 0.25, and the stored rectangle has the smaller values first.
        rect->SetRect(0.75, 0.5, -0.5, -0.25);
    }
    EXPECT_EQ(rect->GetRect(), CQNRect(0.25, 0.25, 0.75, 0.5));
    EXPECT_EQ(rect->GetStartPoint(), CQNPoint(0, 0));
    // The ellipse is not reordered: the start stays at (0.8, 0.6) and the end is start plus size,
    // (0.3, 0.2), to the left of and above it. The end is compared with a tolerance for rounding
    // because 0.8 - 0.5 is not exact in binary.
    CQNDShapeEllipse* ellipse = f.Ellipse(0.8, 0.6, -0.5, -0.4);
    EXPECT_EQ(ellipse->GetStartPoint(), CQNPoint(0.8, 0.6));
    EXPECT_DOUBLE_EQ(ellipse->GetEndPoint().x, 0.3);
    EXPECT_DOUBLE_EQ(ellipse->GetEndPoint().y, 0.2);
    // The arc is normalised like the rectangle: from (1, 1) with size (-1, -1) it becomes (0, 0,
    // 1, 1).
    CQNDShapeArc* arc = f.Arc(1, 1, -1, -1, 0, 1);
    EXPECT_EQ(arc->GetRect(), CQNRect(0, 0, 1, 1));
    EXPECT_EQ(arc->GetStartPoint(), CQNPoint(0, 0));
}

TEST(ShapeGeometry, CloneIsANewObjectOfTheSameClassAndGeometry)
{
    ShapeFixture f;
    // The coordinates within each shape all differ, so a clone that drops or swaps a value cannot
    // compare equal by chance.
    std::vector<CQNDShape*> shapes = {f.Line(0.1, 0.2, 0.3, 0.4), f.Rectangle(0.1, 0.2, 0.3, 0.4),
                                      f.Ellipse(0.1, 0.2, 0.3, 0.4), f.Arc(0.1, 0.2, 0.3, 0.4, 0.5, 0.6),
                                      f.Bezier({0.1, 0.2}, {0.3, 0.4}, {0.5, 0.6}, {0.7, 0.8})};
    for (CQNDShape* shape : shapes) {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        CQNDShape* copy = shape->Clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, shape);
        EXPECT_EQ(copy->GetClassID(), shape->GetClassID());
        // The comparison is between the states' contents, so it covers what ReadState reports for
        // each class without naming the fields here.
        EXPECT_TRUE(copy->ReadState()->IsEqual(*shape->ReadState())) << shape->GetClassID()->GetName();
    }
}

TEST(ShapeGeometry, AddToPathScalesEachKindIntoOnePathCall)
{
    ShapeFixture f;
    RecordingGraphics g;
    // The frame of 100 x 50 scales x and y differently: (0.1, 0.2) becomes (10, 10) and (0.3, 0.4)
    // becomes (30, 20). The rectangle's corners turn into a corner and a size, (10, 10, 20, 10),
    // while the ellipse already holds a size and gives (10, 10, 30, 20). The arc's angles are
    // passed on unscaled.
    f.Line(0.1, 0.2, 0.3, 0.4)->AddToPath(&g, 100, 50);
    f.Rectangle(0.1, 0.2, 0.3, 0.4)->AddToPath(&g, 100, 50);
    f.Ellipse(0.1, 0.2, 0.3, 0.4)->AddToPath(&g, 100, 50);
    f.Arc(0.1, 0.2, 0.3, 0.4, 0.5, 0.6)->AddToPath(&g, 100, 50);
    f.Bezier({0.1, 0.2}, {0.3, 0.4}, {0.5, 0.6}, {0.7, 0.8})->AddToPath(&g, 100, 50);
    f.Line(0, 0, 1, 1)->AddToPath(nullptr, 100, 50); // nothing, no crash
    ASSERT_EQ(g.Ops(), (std::vector<std::string>{"AddLine", "AddRectangle", "AddEllipse", "AddArc", "AddBezier"}));
    const auto& calls = g.Calls();
    // Products such as 0.3 * 100 may be off in the last digit, so the values are compared within
    // 1e-9. The sizes are compared first because the loop indexes both vectors by the length of a.
    auto near = [](const std::vector<double>& a, const std::vector<double>& b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::fabs(a[i] - b[i]) > 1e-9)
                return false;
        return true;
    };
    EXPECT_TRUE(near(calls[0].args, {10, 10, 30, 20}));
    EXPECT_TRUE(near(calls[1].args, {10, 10, 20, 10}));
    EXPECT_TRUE(near(calls[2].args, {10, 10, 30, 20}));
    EXPECT_TRUE(near(calls[3].args, {10, 10, 30, 20, 0.5, 0.6}));
    EXPECT_TRUE(near(calls[4].args, {10, 10, 30, 20, 50, 30, 70, 40}));
}

TEST(ShapeGeometry, SetterIsOneUndoStep)
{
    ShapeFixture f;
    CQNDShapeBezier* curve = f.Bezier({0, 0}, {0, 1}, {1, 1}, {1, 0});
    // Creating the curve may leave steps of its own; clearing them makes the bracket below the
    // only thing Undo can take back.
    f.Undo().ClearAll();
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        curve->SetControlPoint1({0.5, 0.5});
        curve->SetEndPoint({2, 2});
    }
    // One Undo has to restore both points, which shows that the two setters in the bracket share
    // one step.
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(curve->GetControlPoint1(), CQNPoint(0, 1));
    EXPECT_EQ(curve->GetEndPoint(), CQNPoint(1, 0));
    ASSERT_TRUE(f.Undo().Redo());
    EXPECT_EQ(curve->GetControlPoint1(), CQNPoint(0.5, 0.5));
    EXPECT_EQ(curve->GetEndPoint(), CQNPoint(2, 2));
}

TEST(ShapeGeometry, BezierExtendBoundsSamplesTheCurveInTheFrame)
{
    ShapeFixture f;
    CQNDShapeBezier* arch = f.Bezier({0, 0}, {0, 1}, {1, 1}, {1, 0});
    // The bounds start as a single point and are only extended, so their initial value matters: it
    // has to lie on or inside the expected result. The control points map to y = 110, yet the
    // bottom must be 85 = 10 + 75, because the curve itself hangs down no further than that.
    CQNRect bounds(10, 10, 10, 10);
    arch->ExtendBounds(bounds, {10, 10, 110, 110});
    EXPECT_DOUBLE_EQ(bounds.left, 10);
    EXPECT_DOUBLE_EQ(bounds.right, 110);
    EXPECT_DOUBLE_EQ(bounds.top, 10);
    EXPECT_DOUBLE_EQ(bounds.bottom, 85); // the sample at s = 0.5
}

} // namespace
