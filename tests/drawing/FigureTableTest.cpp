// The figure table of arrowheads: its rows and what DrawPredefinedFigure draws of them.

#include "tests/support/RecordingGraphics.h"

#include "drawing/shapes/QNDFigureTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace qn::test;

namespace figure_table_test {

// Checks the stored arrowhead figures in two stages: first the rows as GetPredefinedFigure returns
// them, then the calls DrawPredefinedFigure makes when it turns a row into paths. Drawing is
// recorded by a RecordingGraphics, so the tests read back operations, coordinates, brushes and
// pens instead of pixels. Table points are in figure units with the direction along positive x;
// they are scaled by kFigureUnit, turned by the angle and placed at the anchor before they reach
// the graphics. The tests share only constants and can run in any order.
const TM_COLOR kRed = TM_COLOR::Rgb(200, 0, 0);

struct Pt {
    int x, y;
};

// An expected row, written out by hand so that a change in the table cannot change the expectation
// too. As the drawing tests below show, draw kind 1 fills the polygon, 2 strokes it closed, 3
// strokes open lines, 4 fills a dot and 5 strokes a ring; a dot or ring row may carry further
// points for an outline.
struct TellingRow {
    int row;
    int drawKind;
    std::vector<Pt> points;
};

// The rows whose points are part of the program's stored look.
const TellingRow kTellingRows[] = {
    {1, 3, {{0, 0}, {30, 30}, {30, -30}}},
    {2, 1, {{0, 0}, {30, 30}, {30, -30}}},
    {3, 3, {{0, 0}, {50, 30}, {50, -30}}},
    {4, 1, {{0, 0}, {50, 30}, {50, -30}}},
    {5, 1, {{0, 0}, {50, 30}, {45, 0}, {50, -30}}},
    {7, 2, {{0, 0}, {30, 17}, {50, 30}, {30, 17}, {0, 0}, {30, -17}, {50, -30}, {30, -17}}},
    {10, 3, {{13, 10}, {13, 26}, {13, -26}}},
    {12, 4, {{25, 25}}},
    {13, 5, {{25, 25}}},
    {14, 1, {{0, 0}, {10, -25}, {40, -25}, {40, 10}, {40, 25}, {10, 25}}},
    {16, 3, {{0, 0}, {60, -30}, {60, 30}}},
    {19, 2, {{0, 0}, {30, 30}, {30, -30}}},
    {24, 1, {{0, 0}, {22, 22}, {34, 10}, {22, -22}}},
    {28, 3, {{13, 10}, {13, 28}, {13, -28}, {50, 28}, {50, -28}}},
    {33, 3, {{30, 10}, {30, 25}, {30, -25}, {0, 0}}},
    {47, 5, {{25, 55}, {0, 0}, {40, 10}, {10, -25}, {40, 10}, {10, 25}, {40, 10}}},
    {52, 4, {{25, 25}, {40, 10}, {70, 25}, {70, -25}}},
};

TEST(FigureTable, TellingRowsHoldTheirPoints)
{
    for (const TellingRow& t : kTellingRows) {
        const QNDFigureRow row = GetPredefinedFigure(t.row);
        EXPECT_EQ(row.drawKind, t.drawKind) << "row " << t.row;
        // Stops the test on a wrong count, because the loop below indexes row.points by the
        // expected size.
        ASSERT_EQ(row.count, static_cast<int>(t.points.size())) << "row " << t.row;
        for (std::size_t i = 0; i < t.points.size(); ++i) {
            EXPECT_EQ(row.points[i][0], t.points[i].x) << "row " << t.row << " point " << i;
            EXPECT_EQ(row.points[i][1], t.points[i].y) << "row " << t.row << " point " << i;
        }
    }
}

// The expected pairs are indexed by row number. There are 62 of them, so a larger kFigureRowCount
// needs new pairs here first, or the loop would read past the array.
TEST(FigureTable, EveryRowHasItsKindAndCountAndStaysInBounds)
{
    // kind/count of rows 0-61.
    const int kinds[62][2] = {
        {0, 0},  {3, 3},  {1, 3},  {3, 3},  {1, 3},  {1, 4},  {1, 4},  {2, 8},  {1, 10}, {3, 3},  {3, 3},
        {3, 3},  {4, 1},  {5, 1},  {1, 6},  {2, 6},  {3, 3},  {1, 3},  {2, 3},  {2, 3},  {2, 3},  {2, 4},
        {2, 4},  {2, 10}, {1, 4},  {2, 4},  {1, 4},  {2, 4},  {3, 5},  {2, 9},  {2, 10}, {3, 4},  {3, 4},
        {3, 4},  {2, 12}, {2, 18}, {3, 4},  {3, 6},  {1, 8},  {2, 8},  {2, 10}, {2, 11}, {2, 16}, {1, 3},
        {1, 3},  {2, 3},  {2, 3},  {5, 7},  {4, 7},  {5, 8},  {4, 8},  {5, 4},  {4, 4},  {5, 7},  {4, 7},
        {5, 12}, {4, 12}, {5, 17}, {4, 17}, {5, 5},  {4, 5},  {0, 0}};
    for (int kind = 0; kind < kFigureRowCount; ++kind) {
        const QNDFigureRow row = GetPredefinedFigure(kind);
        EXPECT_EQ(row.drawKind, kinds[kind][0]) << "row " << kind;
        EXPECT_EQ(row.count, kinds[kind][1]) << "row " << kind;
        for (int i = 0; i < row.count; ++i) {
            EXPECT_TRUE(row.points[i][0] >= 0 && row.points[i][0] <= 85) << "row " << kind;
            EXPECT_TRUE(row.points[i][1] >= -30 && row.points[i][1] <= 60) << "row " << kind;
        }
        // Slots past the count must be zero, so a count that is too small shows up as leftover
        // points: a row of 3 is checked from slot 3 on. The pointer test skips rows that have no
        // points array.
        for (int i = row.count; i < kMaxFigurePoints && row.points; ++i)
            EXPECT_TRUE(row.points[i][0] == 0 && row.points[i][1] == 0) << "row " << kind;
        // A filled figure starts at (0, 0), which scaling and turning leave in place, so its path
        // begins exactly at the anchor for every angle.
        if (row.drawKind == 1) {
            EXPECT_TRUE(row.points[0][0] == 0 && row.points[0][1] == 0) << "filled row " << kind;
        }
    }
}

// The tolerance is half of the last digit of the expected values, which are written with two
// decimals.
bool Near(double a, double b) { return std::fabs(a - b) < 0.005; }

// Row 2 has its corners at (30, 30) and (30, -30), and 30 units scale to about 9.06. At angle 0
// the first corner is therefore (109.06, 59.06). At 90 a point (x, y) turns to (-y, x), which puts
// that corner at (90.94, 59.06); with y growing downwards this is a clockwise turn.
TEST(FigureTable, FilledArrowheadAtAngleZeroAndTurnedClockwise)
{
    struct Case {
        int angle;
        double x1, y1, x2, y2;
    } cases[] = {
        {0, 109.06, 59.06, 109.06, 40.94},
        {90, 90.94, 59.06, 109.06, 59.06},
    };
    for (const Case& c : cases) {
        RecordingGraphics g;
        DrawPredefinedFigure(&g, 100, 50, 2, c.angle, kRed, CTMPen(TM_COLOR(), 1.0));
        // Two lines join the three points and no third one is added for the closing side. The
        // exact list also guarantees the calls that are indexed below.
        ASSERT_EQ(g.Ops(), (std::vector<std::string>{"BeginPath", "AddLine", "AddLine", "FillPath"})) << c.angle;
        const auto lines = g.CallsOf("AddLine");
        const auto& a = lines[0].args;
        const auto& b = lines[1].args;
        EXPECT_TRUE(Near(a[0], 100) && Near(a[1], 50)) << c.angle;
        EXPECT_TRUE(Near(a[2], c.x1) && Near(a[3], c.y1)) << c.angle << ": " << a[2] << ", " << a[3];
        EXPECT_TRUE(Near(b[2], c.x2) && Near(b[3], c.y2)) << c.angle << ": " << b[2] << ", " << b[3];
        const CTMBrush brush = *g.CallsOf("FillPath")[0].brush;
        EXPECT_EQ(brush.GetType(), TM_BRUSH_SOLID);
        EXPECT_EQ(brush.GetColor1(), kRed);
        EXPECT_EQ(brush.GetColor2(), TM_COLOR::Rgb(0, 0, 0));
    }
}

TEST(FigureTable, DotTouchesTheAnchorAlongTheDirection)
{
    RecordingGraphics g;
    DrawPredefinedFigure(&g, 100, 50, 12, 0, kRed, CTMPen(TM_COLOR(), 1.0));
    ASSERT_EQ(g.Count("AddEllipse"), 1);
    const auto e = g.CallsOf("AddEllipse")[0].args;
    // The radius is 25 figure units, about 7.55. The ellipse arguments are left, top, width and
    // height, so the dot spans x from 100 to about 115.1 and is centred on y = 50.
    const double r = 25 * kFigureUnit;
    EXPECT_NEAR(r, 7.55, 0.005);
    EXPECT_NEAR(e[0], 100 + r - r, 1e-9); // centre r along the direction: the edge at the anchor
    EXPECT_NEAR(e[1], 50 - r, 1e-9);
    EXPECT_NEAR(e[2], 2 * r, 1e-9);
    EXPECT_EQ(g.Count("FillPath"), 1);
    EXPECT_EQ(g.Count("StrokePath"), 0);
}

// Each line segment is a stroke of its own, so the count tells open from closed shapes: three
// points give two strokes when open and three when closed. Row 47 gives one for the ring plus six
// for its outline.
TEST(FigureTable, StrokesPerDrawKind)
{
    struct Case {
        int kind;
        int strokes;
        int fills;
        int ellipses;
    } cases[] = {
        {1, 2, 0, 0},  // open arrowhead: two strokes from the anchor
        {19, 3, 0, 0}, // outlined arrowhead: the closed triangle
        {13, 1, 0, 1}, // ring alone
        {52, 3, 1, 1}, // dot, then the triangle of points 1-3
        {47, 7, 0, 1}, // ring, then the closed outline of points 1-6
    };
    for (const Case& c : cases) {
        RecordingGraphics g;
        DrawPredefinedFigure(&g, 10, 10, c.kind, 30, kRed, CTMPen(TM_COLOR(), 2.0));
        EXPECT_EQ(g.Count("StrokePath"), c.strokes) << c.kind;
        EXPECT_EQ(g.Count("FillPath"), c.fills) << c.kind;
        EXPECT_EQ(g.Count("AddEllipse"), c.ellipses) << c.kind;
        // The colour argument decides, not the colour of the pen handed in.
        for (const auto& stroke : g.CallsOf("StrokePath"))
            EXPECT_EQ(stroke.pen->GetColor(), kRed) << c.kind; // strokes in the given colour
    }
}

TEST(FigureTable, KindsWithoutARowDrawNothing)
{
    // Rows 0 and 61 exist in the table but have draw kind 0 and no points; the other numbers lie
    // outside 0 to 61. Both cases must leave the recording empty.
    for (int kind : {0, 61, -1, 62, 1000}) {
        RecordingGraphics g;
        DrawPredefinedFigure(&g, 10, 10, kind, 0, kRed, CTMPen());
        EXPECT_TRUE(g.Calls().empty()) << kind;
    }
    DrawPredefinedFigure(nullptr, 10, 10, 2, 0, kRed, CTMPen()); // no graphics: nothing
}

} // namespace figure_table_test
