/*
 * Pins down the geometry and colours of the drawing surface by painting small scenes and reading
 * single pixels, counts or bounds. A test opens a white canvas, sets smoothing and transforms,
 * builds a path, then fills or strokes it before checking the result. The path survives painting
 * and can be painted again, whereas transforms and clips live on stacks that have to be balanced.
 * Where pixels would be too coarse, the path's own end points are compared instead. Brushes,
 * dashes, images, and invalid or empty input are covered too.
 */
#include "tests/platform/RenderFixture.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace gdi_plus_draw_test {

using qn::test::kBlack;
using qn::test::kWhite;
using qn::test::RenderTest;

const TM_COLOR kRed = TM_COLOR::Rgb(255, 0, 0);
const TM_COLOR kBlue = TM_COLOR::Rgb(0, 0, 255);
// Pixels read back as 0xAARRGGBB, so opaque red and blue need these forms next to the TM_COLOR
// values.
const uint32_t kRedArgb = 0xFFFF0000u;
const uint32_t kBlueArgb = 0xFF0000FFu;

class GdiPlusDraw : public RenderTest {};

TEST_F(GdiPlusDraw, OnePixelLineOnWholeCoordinatesIsOneCrispRow)
{
    struct Case {
        const char* name;
        bool antiAlias;
        bool vertical;
    } cases[] = {
        {"horizontal, smoothed", true, false},
        {"vertical, smoothed", true, true},
        {"horizontal, aliased", false, false},
        {"vertical, aliased", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(40, 40);
        m_graphics->SetAntiAlias(c.antiAlias);
        m_graphics->BeginPath();
        if (c.vertical)
            m_graphics->AddLine(5, 2, 5, 30);
        else
            m_graphics->AddLine(2, 5, 30, 5);
        m_graphics->StrokePath(CTMPen(TM_COLOR(), 1.0));
        Finish(c.name);
        // Swaps the coordinates for vertical lines, so one set of checks serves both directions:
        // `along` follows the line and `across` selects the neighbouring rows or columns.
        auto at = [&](int along, int across) { return c.vertical ? Pixel(across, along) : Pixel(along, across); };
        for (int along = 0; along < 40; ++along) {
            ASSERT_EQ(at(along, 4), kWhite) << along;
            ASSERT_EQ(at(along, 6), kWhite) << along;
            // The end pixels 2 and 30 are left out here because smoothing changes them; they are
            // checked separately below.
            if (along > 2 && along < 30) {
                ASSERT_EQ(at(along, 5), kBlack) << along;
            }
        }
        // The flat ends stop on the end points: smoothed, the end pixels are half covered.
        EXPECT_EQ(at(2, 5) == kBlack, !c.antiAlias);
        EXPECT_NE(at(2, 5), kWhite);
        // Whole coordinates name pixel centres, so the line covers half of pixel 2 and half of
        // pixel 30. Without smoothing, pixel 2 is painted fully and pixel 30 not at all.
        EXPECT_EQ(at(30, 5) == kWhite, !c.antiAlias);
    }
}

TEST_F(GdiPlusDraw, ArcAnglesAreTrueAnglesOnTheEllipse)
{
    // Ellipse 200 x 100 about (100, 50); 45 degrees ends where the ray at 45 degrees meets
    // it, (144.7, 94.7), not at the parametric 45 degrees (170.7, 85.4).
    Open(210, 110);
    m_graphics->SetAntiAlias(true);
    m_graphics->BeginPath();
    m_graphics->AddArc(0, 0, 200, 100, 0.0, std::numbers::pi / 4);
    // Read before stroking, so the exact end point is compared as well as the pixels.
    const CQNPoint end = m_graphics->GetLastPoint();
    m_graphics->StrokePath(CTMPen(TM_COLOR(), 3.0));
    Finish();
    // Setting x = y in x²/100² + y²/50² = 1 gives x² = 2000, so the end lies about 44.7 from the
    // centre on both axes.
    const double onRay = std::sqrt(2000.0); // x = y on the ellipse, from the centre
    EXPECT_NEAR(end.x, 100 + onRay, 1e-9);
    EXPECT_NEAR(end.y, 50 + onRay, 1e-9);
    EXPECT_TRUE(Painted(199, 50)) << "starts at 3 o'clock";
    // Seen from the centre, this pixel is at (51, 43), an angle of about 40 degrees. The next one
    // is at (39, 46), about 50 degrees, so the two bracket the end of the arc.
    EXPECT_TRUE(Painted(151, 93)) << "the ray at 40 degrees is on the arc";
    EXPECT_FALSE(Painted(139, 96)) << "the ray at 50 degrees is past its end";
    EXPECT_FALSE(Painted(100, 99)) << "no more than the sweep";
}

TEST_F(GdiPlusDraw, ArcSweepsAndJoinsTheOpenFigure)
{
    // Angles are radians from 3 o'clock and grow clockwise on the screen, so a positive quarter
    // ends at the bottom, (50, 100). A sweep of 7.0 exceeds a full turn of about 6.28 and is cut
    // to one turn, which ends where it began.
    struct Case {
        const char* name;
        double start, sweep;
        CQNPoint end;
    } cases[] = {
        {"quarter", 0, std::numbers::pi / 2, {50, 100}},
        {"backwards quarter", 0, -std::numbers::pi / 2, {50, 0}},
        {"from the top, clockwise", -std::numbers::pi / 2, std::numbers::pi, {50, 100}},
        {"more than a turn is a turn", 0, 7.0, {100, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The canvas is smaller than the circle because only path coordinates are examined, not
        // pixels.
        Open(10, 10);
        m_graphics->BeginPath();
        m_graphics->AddArc(0, 0, 100, 100, c.start, c.sweep);
        EXPECT_NEAR(m_graphics->GetLastPoint().x, c.end.x, 1e-9);
        EXPECT_NEAR(m_graphics->GetLastPoint().y, c.end.y, 1e-9);
        // The surface tracks its last point apart from Qt's path, and the two have to agree or the
        // next joined segment would start in the wrong place.
        const QPointF qtEnd = m_graphics->GetPath().currentPosition();
        EXPECT_NEAR(qtEnd.x(), c.end.x, 1e-6);
        EXPECT_NEAR(qtEnd.y(), c.end.y, 1e-6);
    }
    // A line before the arc is joined to it: one figure, bridged to the arc's start.
    Open(10, 10);
    m_graphics->BeginPath();
    m_graphics->AddLine(0, 0, 10, 0);
    m_graphics->AddArc(0, 0, 100, 100, 0, std::numbers::pi / 2);
    const QPainterPath& path = m_graphics->GetPath();
    // Each separate figure starts with a move, so a count of one proves that the arc continued the
    // line's figure.
    int moves = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        moves += path.elementAt(i).isMoveTo();
    EXPECT_EQ(moves, 1);
}

TEST_F(GdiPlusDraw, ThirtyDegreeCornerIsMitred)
{
    // Two 10-wide segments meeting at (50, 100) at 30 degrees: the miter tip reaches 19.3
    // from the corner along the outer bisector (ratio 3.86, inside the limit of 10); a
    // bevel would stop at 1.3.
    Open(160, 130);
    m_graphics->SetAntiAlias(true);
    m_graphics->BeginPath();
    const double a = 30.0 * std::numbers::pi / 180.0;
    const CQNPoint corner(50, 100);
    // The corner has to be the middle point of one polyline, since separate segments would have
    // ends there and no join. The second arm rises to about (136.6, 50).
    const CQNPoint points[] = {{150, 100}, corner, {50 + 100 * std::cos(a), 100 - 100 * std::sin(a)}};
    m_graphics->AddLines(points, 3);
    m_graphics->StrokePath(CTMPen(TM_COLOR(), 10.0));
    Finish();
    // The arms enclose the directions from 0 to 30 degrees upwards, so the outer bisector points
    // the opposite way from 15 degrees: left and slightly down, with y growing downwards.
    const double bx = -std::cos(a / 2), by = std::sin(a / 2); // outer bisector
    auto along = [&](double d) { return QPoint(int(std::floor(corner.x + d * bx)), int(std::floor(corner.y + d * by))); };
    // The three distances bracket the miter length of 19.3: 10 and 16 lie within it, 22 beyond.
    const QPoint inside = along(10.0), nearTip = along(16.0), beyond = along(22.0);
    EXPECT_EQ(Pixel(inside.x(), inside.y()), kBlack) << "inside the miter";
    EXPECT_TRUE(Painted(nearTip.x(), nearTip.y())) << "the narrow end of the miter";
    EXPECT_FALSE(Painted(beyond.x(), beyond.y())) << "past the miter tip";
    EXPECT_FALSE(Painted(150, 100 - 10)) << "flat caps add nothing past the end";
}

TEST_F(GdiPlusDraw, PenOfWidthZeroDrawsNothingAtAll)
{
    Open(40, 40);
    m_graphics->SetAntiAlias(true);
    m_graphics->BeginPath();
    m_graphics->AddRectangle(5, 5, 30, 30);
    // A pen without width suppresses the fill of the combined call as well, not just the outline.
    m_graphics->FillAndStrokePath(CTMPen(kRed, 0.0), CTMBrush(TM_BRUSH_SOLID, kBlue));
    m_graphics->StrokePath(CTMPen(kRed, 0.0));
    CTMPen noLine;
    // A line kind of 0 has the same effect even though a width of 3 is given.
    CreateLinePen(noLine, 0, kRed, 3.0);
    m_graphics->FillAndStrokePath(noLine, CTMBrush(TM_BRUSH_SOLID, kBlue));
    Finish();
    EXPECT_EQ(CountPainted(0, 0, 40, 40), 0);
}

TEST_F(GdiPlusDraw, FillAndStrokeFillsThenOutlines)
{
    Open(40, 40);
    m_graphics->BeginPath();
    m_graphics->AddRectangle(5, 5, 30, 30);
    m_graphics->FillAndStrokePath(CTMPen(kRed, 1.0), CTMBrush(TM_BRUSH_SOLID, kBlue));
    Finish();
    EXPECT_EQ(Pixel(20, 20), kBlueArgb);
    EXPECT_EQ(Pixel(5, 20), kRedArgb) << "the outline on top of the fill";
    // The outline is centred on the edge at 5 + 30 = 35 and is one pixel wide, so column 35 is red
    // and column 36 stays white.
    EXPECT_EQ(Pixel(35, 20), kRedArgb);
    EXPECT_EQ(Pixel(36, 20), kWhite);
}

TEST_F(GdiPlusDraw, PatternKindElevenIsACheckerboardOfBothColours)
{
    struct Case {
        const char* name;
        bool antiAlias;
        double scale;
    } cases[] = {{"aliased", false, 1}, {"smoothed", true, 1}, {"scaled by two", false, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(40, 40);
        m_graphics->SetAntiAlias(c.antiAlias);
        m_graphics->Scale(c.scale, c.scale);
        CTMBrush brush;
        // Colour 2, here blue, goes to the set bits of the pattern and colour 1 to the clear ones.
        CreateFillBrush(brush, 11, kRed, kBlue);
        m_graphics->BeginPath();
        m_graphics->AddRectangle(0, 0, 16, 16);
        m_graphics->FillPath(brush);
        Finish(c.name);
        // Row bytes AA 55: a set bit (colour 2) on even x of even rows.
        // Smoothed, the outermost pixels are partly covered (the square's edges run through
        // the middle of pixels 0 and 16).
        const int cell = int(c.scale);
        const int from = c.antiAlias ? 1 : 0;
        // At a scale of 2 the filled square is 32 pixels wide, and these bounds examine its first
        // 16, which already hold 8 x 8 cells.
        for (int y = from; y < 16; ++y)
            for (int x = from; x < 16; ++x) {
                // The cells grow with the scale. At a scale of 2, pixel (2, 0) is in cell (1, 0),
                // whose sum is odd, so it is red, while (0, 0) and (1, 1) share the blue cell (0,
                // 0).
                const bool set = ((x / cell) + (y / cell)) % 2 == 0;
                ASSERT_EQ(Pixel(x, y), set ? kBlueArgb : kRedArgb) << x << "," << y;
            }
        EXPECT_EQ(Pixel(16 * cell + 1, 1), kWhite);
    }
}

TEST_F(GdiPlusDraw, HatchDensitiesStayOnTheDevicePixelGrid)
{
    struct Case {
        int index;
        // Index 99 is expected to give the same 32 pixels as index 6, so an index this large still
        // yields a usable hatch.
        int foreground; // of 64 pixels
    } cases[] = {{0, 3}, {6, 32}, {11, 58}, {99, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        Open(16, 16);
        m_graphics->Translate(3, 5); // hatches ignore the world transform
        CTMBrush brush(TM_BRUSH_HATCH, kRed, kBlue);
        brush.SetHatchIndex(c.index);
        m_graphics->BeginPath();
        // Offsets the translation, so the rectangle covers the 16 x 16 canvas exactly and the
        // first tile starts at pixel (0, 0).
        m_graphics->AddRectangle(-3, -5, 16, 16);
        m_graphics->FillPath(brush);
        Finish();
        EXPECT_EQ(CountWhere([](uint32_t p) { return p == kRedArgb; }, 0, 0, 8, 8), c.foreground);
        // The two counts have to add up to 64, which rules out blended pixels as well as wrong
        // densities.
        EXPECT_EQ(CountWhere([](uint32_t p) { return p == kBlueArgb; }, 0, 0, 8, 8), 64 - c.foreground);
        // The tile repeats every 8 device pixels.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(Pixel(x, y), Pixel(x + 8, y + 8));
    }
}

TEST_F(GdiPlusDraw, GradientsRepeatBeyondTheirEnds)
{
    Open(60, 10);
    m_graphics->BeginPath();
    m_graphics->AddRectangle(0, 0, 60, 10);
    m_graphics->FillPath(CTMBrush(CQNPoint(0, 0), CQNPoint(20, 0), kRed, kBlue));
    Finish();
    // One sample close to each end of the 20-pixel gradient, to be compared with the same places
    // one and two periods further on.
    const uint32_t near = Pixel(2, 5), far = Pixel(18, 5);
    EXPECT_GT(qRed(near), qBlue(near));
    EXPECT_GT(qBlue(far), qRed(far));
    auto close = [](uint32_t a, uint32_t b) {
        return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
               std::abs(qBlue(a) - qBlue(b)) <= 2;
    };
    // Pixel 22 is 20 pixels after pixel 2 and has to look the same. A mirrored gradient would show
    // the far colour there instead, so this tells repeating from reflecting.
    EXPECT_TRUE(close(Pixel(22, 5), near));
    EXPECT_TRUE(close(Pixel(42, 5), near));
    EXPECT_TRUE(close(Pixel(38, 5), far));
    // Start and end on the same point yields no brush: nothing is filled.
    Open(10, 10);
    m_graphics->BeginPath();
    m_graphics->AddRectangle(0, 0, 10, 10);
    m_graphics->FillPath(CTMBrush(CQNPoint(3, 3), CQNPoint(3, 3), kRed, kBlue));
    Finish("degenerate");
    EXPECT_EQ(CountPainted(0, 0, 10, 10), 0);
}

TEST_F(GdiPlusDraw, PathsFillByWinding)
{
    // Two overlapping rectangles wound alike: the overlap stays filled (alternate filling
    // would leave a hole).
    Open(40, 40);
    m_graphics->BeginPath();
    m_graphics->AddRectangle(0, 0, 30, 30);
    // The rectangles share the square from 10 to 30, which holds both blue samples. Pixel (35, 5)
    // is to the right of the first and above the second, so it belongs to neither.
    m_graphics->AddRectangle(10, 10, 30, 30);
    m_graphics->AddEllipse(12, 12, 10, 10);
    m_graphics->FillPath(CTMBrush(TM_BRUSH_SOLID, kBlue));
    Finish();
    EXPECT_EQ(Pixel(20, 20), kBlueArgb);
    EXPECT_EQ(Pixel(17, 17), kBlueArgb) << "inside the ellipse as well";
    EXPECT_EQ(Pixel(35, 5), kWhite);
}

TEST_F(GdiPlusDraw, LinesJoinTheOpenFigureAndClosedShapesStandAlone)
{
    Open(40, 40);
    m_graphics->BeginPath();
    // Two separate lines of one figure: the gap between them is bridged, so the figure
    // encloses the square between them.
    m_graphics->AddLine(5, 5, 30, 5);
    // This line starts at (30, 30), so the bridge from (30, 5) forms the right side of the square.
    // Filling closes the left side, and pixel (17, 17) ends up inside.
    m_graphics->AddLine(30, 30, 5, 30);
    EXPECT_EQ(m_graphics->GetLastPoint(), CQNPoint(5, 30));
    m_graphics->FillPath(CTMBrush(TM_BRUSH_SOLID, kBlue));
    // Starts a fresh path, so the later stroke does not outline the square that was just filled.
    m_graphics->BeginPath();
    m_graphics->AddRectangle(32, 0, 5, 5);
    // After a rectangle, the last point is its lower left corner, the final one visited, and not
    // the upper left corner where it began.
    EXPECT_EQ(m_graphics->GetLastPoint(), CQNPoint(32, 5));
    m_graphics->AddLine(34, 10, 34, 20); // after a rectangle a line starts a new figure
    m_graphics->StrokePath(CTMPen(kRed, 1.0));
    Finish();
    EXPECT_EQ(Pixel(17, 17), kBlueArgb);
    EXPECT_EQ(Pixel(34, 15), kRedArgb);
    EXPECT_EQ(Pixel(34, 7), kWhite) << "no bridge from the rectangle to the line";
}

TEST_F(GdiPlusDraw, StrokeBeforeAnyPathDrawsNothing)
{
    Open(20, 20);
    EXPECT_FALSE(m_graphics->IsPathOpen());
    // Without BeginPath the line is dropped rather than opening a path by itself, so the last
    // point remains the default one.
    m_graphics->AddLine(0, 10, 20, 10);
    m_graphics->StrokePath(CTMPen(kRed, 3.0));
    m_graphics->FillPath(CTMBrush());
    EXPECT_EQ(m_graphics->GetLastPoint(), CQNPoint());
    m_graphics->PopTransform(); // empty stacks: no effect
    m_graphics->PopClip();
    Finish();
    EXPECT_EQ(CountPainted(0, 0, 20, 20), 0);
}

TEST_F(GdiPlusDraw, DashStylesCountInPenWidths)
{
    struct Case {
        const char* name;
        int style;
        std::vector<double> custom;
        // The style's units are multiplied by the pen width of 2: a dash of 3 on and 1 off becomes
        // 6 and 2 pixels. An odd custom list is repeated to make it even, so {2, 1, 1} continues
        // with on and off exchanged and gives 4, 2, 2, 4, 2, 2. A negative length voids the whole
        // list and leaves a solid line of 40.
        std::vector<int> runs; // alternating on/off lengths in pixels from x = 0, width 2
    } cases[] = {
        {"dash", TM_DASH_DASH, {}, {6, 2, 6, 2}},
        {"dot", TM_DASH_DOT, {}, {2, 2, 2, 2}},
        {"dash dot", TM_DASH_DASHDOT, {}, {6, 2, 2, 2, 6}},
        {"dash dot dot", TM_DASH_DASHDOTDOT, {}, {6, 2, 2, 2, 2, 2, 6}},
        {"custom", TM_DASH_CUSTOM, {4, 1}, {8, 2, 8, 2}},
        {"custom, odd length repeats", TM_DASH_CUSTOM, {2, 1, 1}, {4, 2, 2, 4, 2, 2}},
        {"custom, invalid: solid", TM_DASH_CUSTOM, {2, -1}, {40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(60, 10);
        CTMPen pen(TM_COLOR(), 2.0, c.style);
        pen.SetDashes(c.custom);
        m_graphics->BeginPath();
        m_graphics->AddLine(0, 4.5, 40, 4.5);
        m_graphics->StrokePath(pen);
        Finish(c.name);
        int x = 0;
        bool on = true;
        // x keeps counting across the runs while `on` alternates, so an early error in length also
        // shows in the later runs. Only the listed runs are checked, not the rest of the line.
        for (int run : c.runs) {
            for (int i = 0; i < run; ++i, ++x)
                ASSERT_EQ(Painted(x, 4), on) << "x " << x;
            on = !on;
        }
    }
}

TEST_F(GdiPlusDraw, ClipIsKeptInDeviceSpaceAndStacks)
{
    Open(60, 60);
    m_graphics->PushClipRect(10, 10, 30, 30);
    m_graphics->Translate(5, 5);
    m_graphics->PushClipRect(0, 0, 20, 50); // device (5, 5)-(25, 55), met with the first
    m_graphics->Translate(100, 100);         // moving the world does not move the clip
    // The three translations cancel out, 5 + 100 - 105 = 0, so the rectangle covers the whole
    // canvas and only the clips limit the fill.
    m_graphics->Translate(-105, -105);
    m_graphics->BeginPath();
    m_graphics->AddRectangle(0, 0, 60, 60);
    m_graphics->FillPath(CTMBrush(TM_BRUSH_SOLID, kBlue));
    // The clips meet in x from 10 to 25 and y from 10 to 40, which is 15 by 30 pixels.
    EXPECT_EQ(CountPainted(0, 0, 60, 60), 15 * 30);
    EXPECT_EQ(PaintedBounds(), QRect(10, 10, 15, 30));
    m_graphics->PopClip();
    // The path is still open after the first fill, so it can be painted again under the outer
    // clip, which the pop has brought back at its full 30 x 30.
    m_graphics->FillPath(CTMBrush(TM_BRUSH_SOLID, kRed));
    EXPECT_EQ(CountWhere([](uint32_t p) { return p == kRedArgb; }, 0, 0, 60, 60), 30 * 30);
    m_graphics->PopClip();
    m_graphics->FillPath(CTMBrush(TM_BRUSH_SOLID, kRed));
    Finish();
    EXPECT_EQ(CountPainted(0, 0, 60, 60), 60 * 60);
}

// A fill inside a clip (a background repainted in a strip) is cut to the clip before it is
// drawn: the pixels in the clip are the whole shape's, to the bit, whatever the brush, the
// smoothing and the world transform, and none outside it changes.
TEST_F(GdiPlusDraw, AFillInAClipPaintsTheClipAsTheWholeFillDoes)
{
    struct Case {
        const char* name;
        bool antiAlias;
        double scale;
        // The shift is applied outside the scale and is therefore in device pixels. In the flipped
        // case, y = 29.6 lands on 60 - 1.3 * 29.6 = 21.52, so that edge runs through the clip's
        // rows 20 to 22 while the other sides lie outside.
        QPointF shift;
        QRectF rect; // world
        QRect clip;  // device
    } cases[] = {
        {"a band down the picture through a strip", true, 1.0, {0.0, 0.0}, {10.3, -50.0, 7.3, 500.0}, {0, 20, 80, 3}},
        {"scaled by a fraction, out on every side", true, 1.37, {0.4, 0.25}, {-20.0, -20.0, 200.0, 200.0}, {13, 17, 21, 9}},
        {"two sides inside the clip", true, 1.0, {0.0, 0.0}, {30.5, 10.25, 100.0, 100.0}, {20, 5, 30, 30}},
        {"aliased and scaled", false, 2.5, {0.0, 0.0}, {3.3, -7.0, 11.1, 90.0}, {0, 31, 80, 2}},
        {"flipped both ways, one side in the clip", true, -1.3, {80.0, 60.0}, {5.2, 29.6, 11.7, 130.4}, {0, 20, 80, 3}},
        {"outside the clip", true, 1.0, {0.0, 0.0}, {60.0, 40.0, 5.0, 5.0}, {0, 0, 20, 20}},
    };
    CTMBrush hatch(TM_BRUSH_HATCH, kRed, kBlue);
    // This index has half of its pixels in each colour, so a shift of the hatch by the cut would
    // be noticed.
    hatch.SetHatchIndex(6);
    const std::pair<const char*, CTMBrush> brushes[] = {
        {"solid", CTMBrush(TM_BRUSH_SOLID, kBlue)},
        {"hatch", hatch},
        {"gradient", CTMBrush(CQNPoint(0, 0), CQNPoint(9, 4), kRed, kBlue)},
    };
    for (const Case& c : cases)
        for (const auto& named : brushes) {
            const CTMBrush& brush = named.second; // a lambda may not capture a structured binding in clang 14
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(named.first);
            // Each run opens a new canvas and repeats the same steps, so the two differ only in
            // the clip.
            const auto paint = [&](bool clipped) {
                Open(80, 60);
                if (clipped)
                    m_graphics->PushClipRect(c.clip.x(), c.clip.y(), c.clip.width(), c.clip.height());
                // Smoothing and transforms are set after the clip is pushed, so the clip's numbers
                // are plain device pixels.
                m_graphics->SetAntiAlias(c.antiAlias);
                m_graphics->Translate(c.shift.x(), c.shift.y());
                m_graphics->Scale(c.scale, c.scale);
                m_graphics->BeginPath();
                m_graphics->AddRectangle(c.rect.x(), c.rect.y(), c.rect.width(), c.rect.height());
                m_graphics->FillPath(brush);
                if (clipped)
                    m_graphics->PopClip();
                Finish(clipped ? "clipped" : "whole");
                std::vector<std::uint32_t> pixels;
                for (int y = 0; y < 60; ++y)
                    for (int x = 0; x < 80; ++x)
                        pixels.push_back(clipped || c.clip.contains(x, y) ? Pixel(x, y) : kWhite);
                return pixels;
            };
            const std::vector<std::uint32_t> whole = paint(false);
            const std::vector<std::uint32_t> clipped = paint(true);
            ASSERT_EQ(clipped.size(), whole.size());
            for (std::size_t i = 0; i < whole.size(); ++i)
                ASSERT_EQ(clipped[i], whole[i]) << "at " << i % 80 << ", " << i / 80;
        }
}

TEST_F(GdiPlusDraw, DrawImageWithAClipLeavesNoClipBehind)
{
    TMBMContext image;
    ASSERT_TRUE(image.Create(20, 20));
    std::fill(image.Data(), image.Data() + 400, kRedArgb);
    Open(40, 40);
    m_graphics->PushClipRect(0, 0, 10, 10);
    // The rectangle gives edges rather than a size: from 15 to 18 on both axes is 3 x 3, the 9
    // pixels counted below. They lie outside the pushed clip and are painted all the same.
    const CQNRect clip(15, 15, 18, 18);
    m_graphics->DrawImage(10, 10, image, &clip);
    EXPECT_EQ(CountPainted(0, 0, 40, 40), 9) << "the image's clip replaced the pushed one";
    m_graphics->BeginPath();
    m_graphics->AddRectangle(0, 0, 40, 40);
    m_graphics->FillPath(CTMBrush(TM_BRUSH_SOLID, kBlue));
    EXPECT_EQ(Pixel(39, 39), kBlueArgb) << "no clip afterwards, even inside a pushed one";
    // The earlier push is still on the stack although its clip no longer applies, so it has to be
    // popped to keep the calls balanced.
    m_graphics->PopClip();
    Finish();
}

TEST_F(GdiPlusDraw, ImagesLandOnWholePixels)
{
    TMBMContext image;
    ASSERT_TRUE(image.Create(2, 2, TM_PF_ARGB32));
    // In row order: red and blue on top, green and black below. Four different colours reveal a
    // swapped axis as well as a shifted image.
    const uint32_t colours[] = {kRedArgb, kBlueArgb, 0xFF00FF00u, kBlack};
    std::copy(colours, colours + 4, image.Data());
    Open(20, 20);
    // Even with smoothing on, an unscaled image must not be blended into neighbouring pixels.
    m_graphics->SetAntiAlias(true);
    m_graphics->DrawImage(5, 7, image);
    m_graphics->DrawImage(10, 10, 4, 4, image); // scaled twice
    CTMBitmapPtr none;
    m_graphics->DrawImage(0, 0, none); // nothing to draw
    Finish();
    EXPECT_EQ(Pixel(5, 7), kRedArgb);
    EXPECT_EQ(Pixel(6, 7), kBlueArgb);
    EXPECT_EQ(Pixel(5, 8), 0xFF00FF00u);
    EXPECT_EQ(Pixel(6, 8), kBlack);
    EXPECT_EQ(Pixel(4, 7), kWhite);
    EXPECT_EQ(Pixel(7, 9), kWhite);
    // Scaling may mix the colours, so only full opacity is checked here.
    EXPECT_EQ(Pixel(10, 10) >> 24, 0xFFu);
    // The 2 x 2 image and the 4 x 4 copy make 20 pixels. The total also shows that neither spills
    // over its edges and that the empty bitmap drew nothing.
    EXPECT_EQ(CountPainted(0, 0, 20, 20), 4 + 16);
}

TEST_F(GdiPlusDraw, TransformsApplyBeforeWhatWasThere)
{
    // A 4 x 4 square at the origin, after each transform; expected: a pixel inside and one
    // outside the result.
    struct Case {
        const char* name;
        std::function<void(ITMGraphics&)> transform;
        // The newest transform acts on the shape first. After moving by 20 and then scaling by 2,
        // the square spans 20 to 28 instead of starting at 40. Rotating by 90 degrees after the
        // move sends it to x from 16 to 20 and y from 20 to 24, so (18, 22) is inside and (22, 22)
        // is not.
        QPoint inside, outside;
    } cases[] = {
        {"translate", [](ITMGraphics& g) { g.Translate(20, 10); }, {21, 11}, {1, 1}},
        {"scale", [](ITMGraphics& g) { g.Scale(3, 2); }, {10, 6}, {13, 6}},
        {"translate then scale", [](ITMGraphics& g) { g.Translate(20, 20); g.Scale(2, 2); }, {26, 26}, {19, 21}},
        {"rotate 90 degrees clockwise", [](ITMGraphics& g) { g.Translate(20, 20); g.Rotate(90); }, {18, 22}, {22, 22}},
        {"rotate about a point", [](ITMGraphics& g) { g.RotateAt(180, 10, 10); }, {18, 18}, {1, 1}},
        {"push and pop restore", [](ITMGraphics& g) { g.PushTransform(); g.Translate(30, 30); g.PopTransform(); },
         {1, 1}, {31, 31}},
        {"non-finite factors are ignored",
         [](ITMGraphics& g) {
             // Such a value must not get into the matrix, where it would spoil all later drawing.
             // The square is expected to stay at the origin.
             g.Scale(std::nan(""), 2);
             g.Translate(INFINITY, 0);
             g.Rotate(-INFINITY);
         },
         {1, 1}, {6, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(40, 40);
        c.transform(*m_graphics);
        m_graphics->BeginPath();
        m_graphics->AddRectangle(0, 0, 4, 4);
        m_graphics->FillPath(CTMBrush(TM_BRUSH_SOLID, kBlue));
        Finish(c.name);
        EXPECT_EQ(Pixel(c.inside.x(), c.inside.y()), kBlueArgb);
        EXPECT_EQ(Pixel(c.outside.x(), c.outside.y()), kWhite);
    }
}

TEST_F(GdiPlusDraw, TranslucentColoursComeBackAsStraightArgb)
{
    Open(10, 10);
    const uint8_t alpha = 0x80;
    m_graphics->BeginPath();
    m_graphics->AddRectangle(0, 0, 10, 10);
    // Kind 2 keeps alpha; kind 1 with the same bytes is opaque.
    m_graphics->FillPath(CTMBrush(TM_BRUSH_SOLID, MakeArgbColor(0x000000FFu, &alpha)));
    // The surface paints into the bitmap, so it has to be gone before the bitmap is created anew.
    m_graphics.reset();
    m_bitmap.Create(10, 10); // transparent canvas
    // The canvas is transparent this time, so the stored pixel is the brush colour itself. Over
    // white, the alpha would have been blended away.
    m_graphics = std::make_unique<CTMGdiPlusDraw>(m_bitmap);
    m_graphics->BeginPath();
    m_graphics->AddRectangle(0, 0, 5, 10);
    m_graphics->FillPath(CTMBrush(TM_BRUSH_SOLID, MakeArgbColor(0x000000FFu, &alpha)));
    m_graphics->BeginPath();
    m_graphics->AddRectangle(5, 0, 5, 10);
    m_graphics->FillPath(CTMBrush(TM_BRUSH_SOLID, TM_COLOR::FromArgb(1, 0x80, 255, 0, 0)));
    Finish();
    const auto bits = m_bitmap.GetBits();
    // The low byte of the colour passed in is red, so 0x000000FF with alpha 0x80 reads back as
    // 0x80FF0000. Index 9 is the last pixel of the first row, painted with the opaque kind.
    EXPECT_EQ(bits[0], 0x80FF0000u);
    EXPECT_EQ(bits[9], 0xFFFF0000u);
}

TEST_F(GdiPlusDraw, SurfaceOnAWidgetAndOnAnImageDevice)
{
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.translate(5, 5); // the caller's own transform stays under ours
        {
            // The inner scope ends the surface while the painter is still alive, so its restored
            // transform can be checked afterwards.
            CTMGdiPlusDraw g(painter, false);
            EXPECT_FALSE(g.IsPrinting());
            g.BeginPath();
            g.AddLine(0, 0, 10, 0);
            g.StrokePath(CTMPen(kRed, 1.0));
        }
        EXPECT_EQ(painter.transform(), QTransform::fromTranslate(5, 5)) << "painter state restored";
    }
    // The line at y = 0 lands on row 5 because the caller's shift of (5, 5) still applies beneath
    // the surface's own transform.
    EXPECT_EQ(image.pixel(5, 5), kRedArgb);
    EXPECT_EQ(image.pixel(5, 4), kWhite);
    CTMGdiPlusDraw onDevice(&image);
    EXPECT_EQ(onDevice.GetDpiY(), image.logicalDpiY());
}

TEST_F(GdiPlusDraw, InvalidTargetsDrawNothingAndDoNotCrash)
{
    // A bitmap that was never created has no pixels to paint on, yet each call below has to return
    // normally.
    TMBMContext empty;
    CTMGdiPlusDraw g(empty);
    g.BeginPath();
    g.AddRectangle(0, 0, 10, 10);
    g.FillAndStrokePath(CTMPen(), CTMBrush());
    g.PushClipRect(0, 0, 1, 1);
    g.PopClip();
    double width = -1;
    g.DrawStringAt(0, 0, u"x", 1, CTMFont(), nullptr, &width);
    TMFontMetrics metrics;
    // Without a device there is nothing to measure with, so the call reports an error instead of
    // leaving the caller to trust the metrics.
    EXPECT_NE(g.GetFontMetrics(CTMFont(), &metrics), TM_OK);
    SUCCEED();
}

} // namespace gdi_plus_draw_test
