/*
 * Checks how line styles, fill kinds and hatch numbers become pens, brushes and bit masks.
 * CreateLinePen and CreateFillBrush take a plain number and fill the object passed in, choosing
 * between none, solid, a table row and, for brushes, a gradient. Most cases sit at the edges of
 * those number ranges, because out-of-range numbers get a defined fallback that differs by
 * function.
 */
#include "graphics/TMBrush.h"
#include "graphics/TMPen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

namespace {

const TM_COLOR kRed = TM_COLOR::Rgb(255, 0, 0);
const TM_COLOR kBlue = TM_COLOR::Rgb(0, 0, 255);

// Style 0 and below give width 0, 1 is solid, and 2 to 16 select a dash row by style - 2. Larger
// styles fall back to a solid line of the requested width.
TEST(LinePen, StylesMapToWidthAndDashes)
{
    struct Case {
        const char* name;
        int lineStyle;
        int dashStyle;
        double width;
        size_t dashes;
    } cases[] = {
        {"below zero: no line", -3, TM_DASH_SOLID, 0.0, 0},
        {"zero: no line", 0, TM_DASH_SOLID, 0.0, 0},
        {"one: solid", 1, TM_DASH_SOLID, 2.5, 0},
        {"first dashed row", 2, TM_DASH_CUSTOM, 2.5, 12},
        {"last dashed row", 16, TM_DASH_CUSTOM, 2.5, 12},
        {"beyond the table: solid", 17, TM_DASH_SOLID, 2.5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTMPen pen;
        CreateLinePen(pen, c.lineStyle, kRed, 2.5);
        EXPECT_EQ(pen.GetStyle(), c.dashStyle);
        EXPECT_EQ(pen.GetWidth(), c.width);
        EXPECT_EQ(pen.GetColor(), kRed) << "the colour is kept even without a line";
        EXPECT_EQ(pen.GetDashes().size(), c.dashes);
    }
}

TEST(LinePen, DashTableIsScaledOnceToPixels)
{
    CTMPen first, second;
    CreateLinePen(first, 2, kRed, 1.0);
    // The second pen shows that the shared table is not scaled again with each pen. Otherwise its
    // first dash would be about 30.236 * 0.378 = 11.43 instead of 30.236.
    CreateLinePen(second, 2, kRed, 1.0);
    ASSERT_EQ(first.GetDashes().size(), 12u);
    EXPECT_DOUBLE_EQ(first.GetDashes()[0], 80 * 0.3779527559055118); // 30.236...
    EXPECT_DOUBLE_EQ(first.GetDashes()[1], 30 * 0.3779527559055118); // 11.338...
    EXPECT_EQ(first.GetDashes(), second.GetDashes());
    CTMPen dotted;
    // Style 10 uses row 8, and its last entry confirms that the whole row is scaled and not just
    // the front.
    CreateLinePen(dotted, 10, kRed, 1.0);
    EXPECT_DOUBLE_EQ(dotted.GetDashes()[11], 5 * 0.3779527559055118);
}

// Kinds 2 to 38 select pattern kind - 2, so 11 gives pattern 9 and 38 gives 36. The pointers are
// compared, not the bytes: the brush refers to the table itself, so the rows must stay in place
// while brushes use them.
TEST(FillBrush, KindsMapToTypes)
{
    struct Case {
        const char* name;
        int kind;
        int type;
        const uint8_t* pattern;
    } cases[] = {
        {"0: none", 0, TM_BRUSH_NONE, nullptr},
        {"1: solid", 1, TM_BRUSH_SOLID, nullptr},
        {"2: first pattern", 2, TM_BRUSH_PATTERN, GetFillPattern(0)},
        {"11: checkerboard", 11, TM_BRUSH_PATTERN, GetFillPattern(9)},
        {"38: last pattern", 38, TM_BRUSH_PATTERN, GetFillPattern(36)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTMBrush brush;
        CreateFillBrush(brush, c.kind, kRed, kBlue);
        EXPECT_EQ(brush.GetType(), c.type);
        EXPECT_EQ(brush.GetPattern(), c.pattern);
        if (c.type == TM_BRUSH_PATTERN) {
            EXPECT_EQ(brush.GetPatternSize(), CQNSize(8, 8));
        }
    }
    CTMBrush none;
    // A brush of kind 0 ignores the given colours and keeps default ones.
    CreateFillBrush(none, 0, kRed, kBlue);
    EXPECT_EQ(none.GetColor1(), TM_COLOR());
    EXPECT_EQ(none.GetColor2(), TM_COLOR());
}

// The gradient line runs through the middle of the bounds: 39 goes from left to right at y = 50 /
// 2 = 25, 41 from top to bottom at x = 100 / 2 = 50. Kinds 40 and 42 swap the end points, while
// the colours keep their order.
TEST(FillBrush, GradientsRunAcrossTheBounds)
{
    const CQNRect bounds(0, 0, 100, 50);
    struct Case {
        int kind;
        CQNPoint start, end;
    } cases[] = {
        {39, {0, 25}, {100, 25}},
        {40, {100, 25}, {0, 25}},
        {41, {50, 0}, {50, 50}},
        {42, {50, 50}, {50, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        CTMBrush brush;
        CreateFillBrush(brush, c.kind, kRed, kBlue, &bounds);
        EXPECT_EQ(brush.GetType(), TM_BRUSH_GRADIENT);
        EXPECT_EQ(brush.GetStartPoint(), c.start);
        EXPECT_EQ(brush.GetEndPoint(), c.end);
        EXPECT_EQ(brush.GetColor1(), kRed);
        EXPECT_EQ(brush.GetColor2(), kBlue);
    }
}

// Gradients need bounds to place their end points and give the default brush without them. That
// brush is solid with its own two colours, so the red and blue passed in do not appear.
TEST(FillBrush, KindsOutsideTheTableGiveTheDefaultBrush)
{
    const CTMBrush fallback;
    EXPECT_EQ(fallback.GetType(), TM_BRUSH_SOLID);
    EXPECT_EQ(fallback.GetColor1(), TM_COLOR());
    EXPECT_EQ(fallback.GetColor2(), TM_COLOR::Rgb(255, 255, 255));
    const CQNRect bounds(0, 0, 10, 10);
    for (int kind : {39, 40, 41, 42}) {
        CTMBrush brush;
        EXPECT_EQ(CreateFillBrush(brush, kind, kRed, kBlue), fallback) << "gradient " << kind << " without bounds";
    }
    // Bounds are supplied here, so the number alone causes the fallback.
    for (int kind : {-1, 43, 1000}) {
        CTMBrush brush;
        EXPECT_EQ(CreateFillBrush(brush, kind, kRed, kBlue, &bounds), fallback) << kind;
    }
}

TEST(FillBrush, PatternTableRows)
{
    // Spot checks at both ends and in the middle of the table.
    const uint8_t first[8] = {0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    const uint8_t checker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    const uint8_t last[8] = {0xDF, 0xFF, 0xFD, 0xFF, 0xDF, 0xFF, 0xFD, 0xFF};
    EXPECT_TRUE(std::equal(first, first + 8, GetFillPattern(0)));
    EXPECT_TRUE(std::equal(checker, checker + 8, GetFillPattern(9)));
    EXPECT_TRUE(std::equal(last, last + 8, GetFillPattern(36)));
    EXPECT_EQ(GetFillPattern(-1), nullptr);
    EXPECT_EQ(GetFillPattern(37), nullptr);
}

// Counts the set bits in the 64 of each mask: 3 / 64 is about 5 %, 32 / 64 is 50 % and 58 / 64
// about 91 %.
TEST(HatchMask, DensitiesRiseFromFiveToNinetyPercent)
{
    const int expected[kHatchDensityCount] = {3, 6, 13, 16, 19, 26, 32, 38, 45, 48, 51, 58};
    for (int i = 0; i < kHatchDensityCount; ++i) {
        int on = 0;
        for (int row = 0; row < 8; ++row)
            on += std::popcount(GetHatchMask(i)[row]);
        EXPECT_EQ(on, expected[i]) << "hatch " << i;
    }
    // Numbers on both sides of the range return the very row of mask 6, so callers never get null
    // here, unlike with GetFillPattern.
    EXPECT_EQ(GetHatchMask(-1), GetHatchMask(6)) << "out of range: 50 %";
    EXPECT_EQ(GetHatchMask(12), GetHatchMask(6));
}

} // namespace
