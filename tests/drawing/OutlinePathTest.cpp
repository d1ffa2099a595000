// Outline paths: what a point or a rectangle touches, widening, bounds, text boxes.
#include "drawing/shapes/QNDPath.h"

#include "graphics/TMGraphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(OutlinePath, UnfilledLineHitsWithinHalfThePenWidth)
{
    struct Case {
        const char* name;
        double x, y;
        bool hits;
    } const cases[] = {
        {"on the line", 5.0, 0.0, true},
        {"inside the pen's half width", 5.0, 1.5, true},
        {"beyond the pen's half width", 5.0, 3.0, false},
        {"above, inside", 5.0, -1.5, true},
        {"past the flat end", 11.0, 0.0, false},
    };
    for (const Case& c : cases) {
        CQNDPath path(4.0, false, true);
        path.AddLine(0.0, 0.0, 10.0, 0.0);
        EXPECT_EQ(path.HitTestPoint(c.x, c.y), c.hits) << c.name;
        EXPECT_TRUE(path.IsWidened()) << c.name;
    }
}

TEST(OutlinePath, FilledPathCountsItsInsideAndItsOutline)
{
    CQNDPath thin(0.0, true, false);
    thin.AddRectangle(0.0, 0.0, 10.0, 10.0);
    EXPECT_TRUE(thin.HitTestPoint(5.0, 5.0));
    EXPECT_FALSE(thin.HitTestPoint(10.5, 5.0));
    EXPECT_FALSE(thin.IsWidened()); // a filled path is never widened in place

    CQNDPath wide(2.0, true, false);
    wide.AddRectangle(0.0, 0.0, 10.0, 10.0);
    EXPECT_TRUE(wide.HitTestPoint(5.0, 5.0));
    EXPECT_TRUE(wide.HitTestPoint(10.5, 5.0));
    EXPECT_FALSE(wide.HitTestPoint(11.5, 5.0));
}

TEST(OutlinePath, FillModeDecidesTheInsideOfOverlappingFigures)
{
    // Two nested rectangles: the inner one is a hole under even-odd, inside under winding.
    for (const bool alternate : {false, true}) {
        CQNDPath path(0.0, true, alternate);
        path.AddRectangle(0.0, 0.0, 20.0, 20.0);
        path.AddRectangle(5.0, 5.0, 10.0, 10.0);
        EXPECT_EQ(path.HitTestPoint(10.0, 10.0), !alternate) << (alternate ? "alternate" : "winding");
        EXPECT_TRUE(path.HitTestPoint(2.0, 2.0));
    }
}

TEST(OutlinePath, RectTouchingOnlyTheWidenedOutlineHits)
{
    CQNDPath path(4.0, false, true);
    path.AddLine(0.0, 0.0, 10.0, 0.0);
    EXPECT_TRUE(path.HitTestRect(4.0, 1.0, 2.0, 3.0));   // overlaps the band y in [-2, 2]
    EXPECT_FALSE(path.HitTestRect(4.0, 2.5, 2.0, 3.0));  // wholly below it
    EXPECT_TRUE(path.IsWidened());
}

TEST(OutlinePath, WhatIsAddedAfterWideningJoinsTheWidenedArea)
{
    CQNDPath path(2.0, false, true);
    path.AddLine(0.0, 0.0, 10.0, 0.0);
    ASSERT_FALSE(path.HitTestPoint(50.0, 50.0));
    path.AddRectangle(40.0, 40.0, 20.0, 20.0);
    // The rectangle is not widened again: its inside counts as area now.
    EXPECT_TRUE(path.HitTestPoint(50.0, 50.0));
}

TEST(OutlinePath, BoundsOfFiguresAndOfAnEmptyPath)
{
    CQNDPath empty(1.0, true, false);
    EXPECT_EQ(empty.GetBounds(), CQNRect());

    CQNDPath path(1.0, true, false);
    path.AddEllipse(10.0, 20.0, 30.0, 40.0);
    path.AddLine(0.0, 5.0, 2.0, 5.0);
    EXPECT_EQ(path.GetBounds(), CQNRect(0.0, 5.0, 40.0, 60.0));

    CQNDPath line(1.0, false, true);
    line.AddLine(1.0, 2.0, 9.0, 2.0);
    EXPECT_EQ(line.GetBounds(), CQNRect(1.0, 2.0, 9.0, 2.0));
}

TEST(OutlinePath, ArcAnglesAreTrueDegreesClockwiseOnScreen)
{
    // A quarter from 0 to 90 degrees on a circle of radius 10 about (10, 10): from the
    // right-hand point down to the bottom point.
    CQNDPath path(1.0, false, true);
    path.AddArc(0.0, 0.0, 20.0, 20.0, 0.0, 90.0);
    const CQNRect b = path.GetBounds();
    EXPECT_NEAR(b.left, 10.0, 1e-6);
    EXPECT_NEAR(b.top, 10.0, 1e-6);
    EXPECT_NEAR(b.right, 20.0, 1e-6);
    EXPECT_NEAR(b.bottom, 20.0, 1e-6);
}

TEST(OutlinePath, PolylinesAndBeziersJoinTheOpenFigure)
{
    const TMPointF points[] = {{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}};
    CQNDPath path(2.0, false, true);
    path.AddLines(points, 3);
    path.AddBezier(20.0, 10.0, 25.0, 10.0, 25.0, 20.0, 30.0, 20.0);
    // The gap from (10, 10) to (20, 10) is bridged by a straight segment.
    EXPECT_TRUE(path.HitTestPoint(15.0, 10.0));
    EXPECT_TRUE(path.HitTestPoint(29.0, 19.8)); // near the curve's end
    EXPECT_FALSE(path.HitTestPoint(6.0, 4.0)); // nothing closes the figure back to (0, 0)
}

TEST(OutlinePath, NonFiniteCoordinatesAddNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    CQNDPath path(1.0, true, false);
    path.AddRectangle(nan, 0.0, 10.0, 10.0);
    path.AddLine(0.0, 0.0, inf, 0.0);
    const TMPointF bad[] = {{0.0f, 0.0f}, {std::numeric_limits<float>::infinity(), 0.0f}};
    path.AddLines(bad, 2);
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_EQ(path.GetStatus(), TM_INVALID_PARAMETER);
    EXPECT_FALSE(path.HitTestPoint(nan, nan));
}

TEST(OutlinePath, TextAddsItsMeasuredBox)
{
    const CTMFont font(u"Arial", 12.0);
    CQNDPath free(1.0, true, false);
    free.AddText(u"Hello world", font, 10.0, 20.0, 0.0, 0.0, true, 0);
    const CQNRect unconstrained = free.GetBounds();
    EXPECT_EQ(unconstrained.left, 10.0);
    EXPECT_EQ(unconstrained.top, 20.0);
    EXPECT_GT(unconstrained.Width(), 30.0);
    EXPECT_GT(unconstrained.Height(), 8.0);

    // In a narrow box the words wrap: narrower, taller, never wider than the box.
    CQNDPath boxed(1.0, true, false);
    boxed.AddText(u"Hello world", font, 10.0, 20.0, unconstrained.Width() * 0.7, 1000.0, true, 0);
    const CQNRect wrapped = boxed.GetBounds();
    EXPECT_LE(wrapped.Width(), unconstrained.Width() * 0.7);
    EXPECT_GT(wrapped.Height(), unconstrained.Height() * 1.5);

    // A bounded box cuts the height; an unbounded one does not.
    CQNDPath low(1.0, true, false);
    low.AddText(u"Hello world", font, 0.0, 0.0, unconstrained.Width() * 0.7, 5.0, true, 0);
    EXPECT_LE(low.GetBounds().Height(), 5.0);
    CQNDPath unbounded(1.0, true, false);
    unbounded.AddText(u"Hello world", font, 0.0, 0.0, unconstrained.Width() * 0.7, 5.0, false, 0);
    EXPECT_GT(unbounded.GetBounds().Height(), 5.0);

    // The text ends at its terminating zero; an empty text measures nothing.
    CQNDPath cut(1.0, true, false);
    cut.AddText(std::u16string(u"Hello\0 world, and much more after the zero", 42), font, 10.0, 20.0, 0.0, 0.0,
                true, 0);
    EXPECT_LT(cut.GetBounds().Width(), unconstrained.Width());
    CQNDPath none(1.0, true, false);
    none.AddText(u"", font, 10.0, 20.0, 0.0, 0.0, true, 0);
    EXPECT_TRUE(none.IsEmpty());
}

} // namespace
