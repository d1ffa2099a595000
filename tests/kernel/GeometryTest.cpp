/*
 * Pins down the arithmetic of the geometry types: how rectangles put their edges in order, how
 * they are measured, hit-tested, grown and intersected, and how they become integer rectangles.
 * The expected values fix edge cases such as shared borders, zero width and out-of-range numbers,
 * which callers may depend on.
 */
#include "kernel/QNGeometry.h"

#include <gtest/gtest.h>

namespace {

TEST(Geometry, RectanglesAreNormalisedWhateverTheirSource)
{
    const CQNRect expected(0, 5, 10, 20);
    const CQNRect fromValues(10, 20, 0, 5);
    EXPECT_EQ(fromValues.left, 0);
    EXPECT_EQ(fromValues.top, 5);
    EXPECT_EQ(fromValues.right, 10);
    EXPECT_EQ(fromValues.bottom, 20);
    EXPECT_EQ(CQNRect(CQNPoint(10, 5), CQNPoint(0, 20)), expected);
    // A negative size reaches left and up from the point: 10 - 10 = 0 and 20 - 15 = 5.
    EXPECT_EQ(CQNRect(CQNPoint(10, 20), CQNSize(-10, -15)), expected);

    // Setting the fields directly bypasses the ordering, so this rectangle stays reversed until it
    // is copied, assigned or normalised.
    CQNRect raw;
    raw.left = 10;
    raw.right = 0;
    raw.top = 20;
    raw.bottom = 5;
    CQNRect assigned;
    assigned = raw;
    EXPECT_EQ(assigned, expected) << "assignment normalises";
    const CQNRect copied(raw);
    EXPECT_EQ(copied, expected) << "copying normalises";
    raw.Normalize();
    EXPECT_EQ(raw, expected);
}

TEST(Geometry, RectangleMeasures)
{
    const CQNRect r(0, 5, 10, 20);
    EXPECT_EQ(r.Width(), 10);
    EXPECT_EQ(r.Height(), 15);
    EXPECT_EQ(r.GetCenter(), CQNPoint(5, 12.5));
    EXPECT_EQ(r.Size(), CQNSize(10, 15));
}

TEST(Geometry, DoublePairsCompareExactly)
{
    EXPECT_TRUE(IsEqualDoublePair(CQNPoint(0.1, 0.2), CQNPoint(0.1, 0.2)));
    // In doubles 0.1 + 0.2 is slightly more than 0.3, so a comparison with a tolerance would fail
    // here.
    EXPECT_FALSE(IsEqualDoublePair(CQNPoint(0.1 + 0.2, 0), CQNPoint(0.3, 0)));
    EXPECT_TRUE(IsEqualDoublePair(CQNSize(2, 3), CQNSize(2, 3)));
}

// The function returns a value rounded to eleven decimals. Computing it as 180 / pi would change
// results in the last digits and fail this test.
TEST(Geometry, DegreesPerRadianKeepsItsRounding)
{
    EXPECT_EQ(GetDegreesPerRadian(), 57.29577951309);
    EXPECT_NE(GetDegreesPerRadian(), 57.29577951308232);
}

} // namespace

namespace {

// The tolerance lies between the two distances tried: 1e-9 outside an edge still counts as inside,
// 1e-7 does not.
TEST(GeometryRectOps, PointInsideIncludesEdgesWithinTolerance)
{
    const CQNRect r(0, 0, 10, 5);
    const struct {
        double x, y;
        bool inside;
    } cases[] = {
        {0, 0, true},          {10, 5, true},          {-1e-9, 2, true},        {10 + 1e-9, 2, true},
        {-1e-7, 2, false},     {5, 5 + 1e-7, false},   {5, 2.5, true},          {11, 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.PtInRect(c.x, c.y), c.inside) << c.x << ", " << c.y;
}

TEST(GeometryRectOps, TouchingRectanglesIntersect)
{
    const CQNRect r(0, 0, 10, 10);
    EXPECT_TRUE(r.Intersects(CQNRect(10, 0, 20, 10))) << "sharing the right edge";
    EXPECT_TRUE(r.Intersects(CQNRect(10, 10, 20, 20))) << "sharing a corner";
    EXPECT_FALSE(r.Intersects(CQNRect(10.5, 0, 20, 10)));
    EXPECT_TRUE(r.Intersects(CQNRect(2, 2, 3, 3)));
}

TEST(GeometryRectOps, InflateEmptyAndIntersectWith)
{
    CQNRect r(0, 0, 10, 10);
    r.Inflate(1, 2, 3, 4);
    EXPECT_EQ(r, CQNRect(-1, -2, 13, 14));
    // A single amount applies to all four sides, and a negative one shrinks: left goes from -1 to
    // 0, right from 13 to 12.
    r.Inflate(-1);
    EXPECT_EQ(r, CQNRect(0, -1, 12, 13));
    EXPECT_TRUE(CQNRect(1, 1, 1, 5).IsEmpty());
    EXPECT_TRUE(CQNRect(1, 1, 5, 1).IsEmpty());
    EXPECT_FALSE(CQNRect(1, 1, 1.5, 5).IsEmpty());

    CQNRect a(0, 0, 10, 10);
    EXPECT_TRUE(a.IntersectWith(CQNRect(5, -5, 20, 5)));
    EXPECT_EQ(a, CQNRect(5, 0, 10, 5));
    CQNRect b(0, 0, 10, 10);
    // An argument without width is refused even though it lies within b, yet a result without
    // width is accepted below, where the two only touch at x = 10.
    EXPECT_FALSE(b.IntersectWith(CQNRect(3, 3, 3, 8))) << "the other has no width";
    EXPECT_FALSE(b.IntersectWith(CQNRect(20, 20, 30, 30)));
    EXPECT_EQ(b, CQNRect(0, 0, 10, 10)) << "unchanged when refused";
    EXPECT_TRUE(b.IntersectWith(CQNRect(10, 0, 20, 10))) << "touching meets";
    EXPECT_EQ(b, CQNRect(10, 0, 10, 10));
}

// Fractions are dropped, so -1.9 becomes -1 and not -2. Values beyond the int range stop at its
// limits instead of overflowing.
TEST(GeometryRectOps, IntegerRectangleTruncatesTowardZero)
{
    EXPECT_EQ(ToIntRect(CQNRect(1.9, -1.9, 10.5, 20.99)), (CQNIntRect{1, -1, 10, 20}));
    EXPECT_EQ(ToIntRect(CQNRect(-1e12, 0, 1e12, 0)).left, -2147483647 - 1);
    EXPECT_EQ(ToIntRect(CQNRect(-1e12, 0, 1e12, 0)).right, 2147483647);
}

} // namespace
