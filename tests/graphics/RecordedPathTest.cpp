/*
 * Checks how a recorded path is replayed onto a graphics object, plus two small helpers of the
 * graphics interface. Each element holds a point, an anchor mode and a kind. DrawPath turns the
 * point into device coordinates from the box origin and size, tracks the current point, adds the
 * segments and picks one final fill or stroke, or none. The recording graphics logs the calls with
 * their arguments, so the tests compare operations and numbers instead of pixels.
 */
#include "graphics/TMGraphics.h"
#include "tests/support/RecordingGraphics.h"

#include <gtest/gtest.h>

namespace {

using qn::test::RecordingGraphics;

// A scaled coordinate is origin + value * size, so mode 0 gives 100 + 0.5 * 50 = 125 and 200 +
// 0.25 * 20 = 205. A pinned one is added to an edge unscaled: mode 8 gives 150 - 3 = 147 and 220 -
// 4 = 216. Offsets from the right or bottom are negative to point into the box.
TEST(RecordedPath, AnchorModesPinCoordinatesToEdges)
{
    // Box at (100, 200), size (50, 20); the element's point is (0.5, 0.25) or (3, 4).
    struct Case {
        int anchor;
        CQNPoint point;
        CQNPoint expected;
    } cases[] = {
        {0, {0.5, 0.25}, {125, 205}}, // both scaled by the size
        {1, {3, 4}, {103, 280}},      // x from the left, y scaled
        {2, {0.5, 4}, {125, 204}},    // x scaled, y from the top
        {3, {-3, 0.5}, {147, 210}},   // x from the right
        {4, {0.5, -4}, {125, 216}},   // y from the bottom
        {5, {3, 4}, {103, 204}},      // left and top
        {6, {3, -4}, {103, 216}},     // left and bottom
        {7, {-3, 4}, {147, 204}},     // right and top
        {8, {-3, -4}, {147, 216}},    // right and bottom
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.anchor);
        TMRecordedPath path;
        // The kind 3 element sets the current point to the box origin, so the line starts at (100,
        // 200) and its end alone depends on the mode under test.
        path.elements = {{{0, 0}, 5, 0}, {{0, 0}, 5, 3}, {c.point, c.anchor, 4}};
        RecordingGraphics g;
        const CTMPen pen;
        g.DrawPath(&path, {100, 200}, {50, 20}, &pen, nullptr);
        const auto lines = g.CallsOf("AddLine");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].args, (std::vector<double>{100, 200, c.expected.x, c.expected.y}));
    }
}

// A curve takes the current point and three elements of kinds 5, 6 and 7 in a row. If the sequence
// breaks, none of its points is used and the stray 7 is skipped too, as is the unknown kind 42.
// The final line therefore starts at (4, 4), where the complete curve ended.
TEST(RecordedPath, BezierNeedsItsTwoFollowers)
{
    TMRecordedPath path;
    path.elements = {
        {{0, 0}, 5, 0}, {{1, 1}, 5, 3}, {{2, 2}, 5, 5}, {{3, 3}, 5, 6}, {{4, 4}, 5, 7}, // complete
        {{5, 5}, 5, 5}, {{6, 6}, 5, 7},                                                // missing the 6
        {{9, 9}, 5, 42},                                                              // unknown kind
        {{7, 7}, 5, 4},
    };
    RecordingGraphics g;
    const CTMPen pen;
    g.DrawPath(&path, {0, 0}, {1, 1}, &pen, nullptr);
    EXPECT_EQ(g.Ops(), (std::vector<std::string>{"DrawPath", "BeginPath", "AddBezier", "AddLine", "StrokePath"}));
    EXPECT_EQ(g.CallsOf("AddBezier")[0].args, (std::vector<double>{1, 1, 2, 2, 3, 3, 4, 4}));
    EXPECT_EQ(g.CallsOf("AddLine")[0].args, (std::vector<double>{4, 4, 7, 7}))
        << "the incomplete curve leaves the current point";
}

// The preceding kind 3 element gives the position and the kind 8 element the size, so the ellipse
// needs a current point set before it.
TEST(RecordedPath, EllipseTakesCurrentPointAndSize)
{
    TMRecordedPath path;
    path.elements = {{{0, 0}, 5, 0}, {{10, 20}, 5, 3}, {{30, 40}, 5, 8}};
    RecordingGraphics g;
    const CTMBrush brush;
    const CTMPen pen;
    g.DrawPath(&path, {0, 0}, {1, 1}, &pen, &brush);
    // Anchor 5 keeps the values as offsets from the origin.
    EXPECT_EQ(g.CallsOf("AddEllipse")[0].args, (std::vector<double>{10, 20, 30, 40}));
}

// A pen alone needs a drawn segment. With both tools the path is filled only if it was also
// closed, and otherwise just stroked. A brush alone depends on the closing element, even with no
// segment drawn.
TEST(RecordedPath, WhatIsDrawnAtTheEnd)
{
    const CTMPen pen;
    const CTMBrush brush;
    struct Case {
        const char* name;
        bool withPen, withBrush, drawSomething, closeFigure;
        const char* finalOp; // nullptr: nothing
    } cases[] = {
        {"pen, drawn", true, false, true, false, "StrokePath"},
        {"pen, nothing drawn", true, false, false, true, nullptr},
        {"pen and brush, closed", true, true, true, true, "FillAndStrokePath"},
        {"pen and brush, open", true, true, true, false, "StrokePath"},
        {"pen and brush, nothing drawn", true, true, false, true, nullptr},
        {"brush, closed", false, true, true, true, "FillPath"},
        {"brush, closed without drawing", false, true, false, true, "FillPath"},
        {"brush, open", false, true, true, false, nullptr},
        {"neither", false, false, true, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMRecordedPath path;
        path.elements = {{{0, 0}, 0, 0}, {{0, 0}, 0, 3}};
        // Anchor 0 scales by the box size, so this line runs from (0, 0) to (10, 10).
        if (c.drawSomething)
            path.elements.push_back({{1, 1}, 0, 4});
        if (c.closeFigure)
            path.elements.push_back({{0, 0}, 0, 2});
        RecordingGraphics g;
        g.DrawPath(&path, {0, 0}, {10, 10}, c.withPen ? &pen : nullptr, c.withBrush ? &brush : nullptr);
        const auto ops = g.Ops();
        // The list is not empty even when nothing is painted, because the DrawPath call itself is
        // logged first.
        const std::string last = ops.back();
        if (c.finalOp)
            EXPECT_EQ(last, c.finalOp);
        else
            EXPECT_TRUE(last != "StrokePath" && last != "FillPath" && last != "FillAndStrokePath") << last;
    }
}

// The call is logged, but no BeginPath follows, so a null path returns before it touches the
// current path.
TEST(RecordedPath, NullPathDrawsNothing)
{
    RecordingGraphics g;
    const CTMPen pen;
    g.DrawPath(nullptr, {0, 0}, {1, 1}, &pen, nullptr);
    EXPECT_EQ(g.Ops(), std::vector<std::string>{"DrawPath"});
}

TEST(GraphicsInterface, RectangleOverloadsNormalise)
{
    RecordingGraphics g;
    g.BeginPath();
    // The corners are given in reverse. The smaller values become the origin and the differences
    // the size: 30 - 10 = 20 wide and 40 - 5 = 35 high.
    g.AddRectangle(CQNPoint(30, 40), CQNPoint(10, 5));
    CQNRect r;
    r.left = 8;
    r.right = 2; // written directly, so not normalised yet
    r.top = 1;
    r.bottom = 3;
    // This overload sorts the caller's rectangle itself, so pass a copy if the original edges are
    // still needed. The recorded size is 8 - 2 = 6 by 3 - 1 = 2.
    g.AddRectangle(r);
    EXPECT_EQ(r, CQNRect(2, 1, 8, 3)) << "normalised in place";
    const auto rects = g.CallsOf("AddRectangle");
    EXPECT_EQ(rects[0].args, (std::vector<double>{10, 5, 20, 35}));
    EXPECT_EQ(rects[1].args, (std::vector<double>{2, 1, 6, 2}));
}

// A negative length means "count up to the terminator", while another length is returned as given.
// Null text has length 0 and must be checked before counting.
TEST(GraphicsInterface, TextLengthRunsToTheTerminator)
{
    EXPECT_EQ(TMTextLength(u"abc", -1), 3);
    EXPECT_EQ(TMTextLength(u"abc", 2), 2);
    EXPECT_EQ(TMTextLength(nullptr, -1), 0);
}

} // namespace
