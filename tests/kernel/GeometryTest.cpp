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
    EXPECT_EQ(CQNRect(CQNPoint(10, 20), CQNSize(-10, -15)), expected);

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
    EXPECT_FALSE(IsEqualDoublePair(CQNPoint(0.1 + 0.2, 0), CQNPoint(0.3, 0)));
    EXPECT_TRUE(IsEqualDoublePair(CQNSize(2, 3), CQNSize(2, 3)));
}

TEST(Geometry, DegreesPerRadianKeepsItsRounding)
{
    EXPECT_EQ(GetDegreesPerRadian(), 57.29577951309);
    EXPECT_NE(GetDegreesPerRadian(), 57.29577951308232);
}

} // namespace
