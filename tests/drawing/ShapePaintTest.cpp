// Painting of shape drawings: the shadow, pens and brushes from the style, arrowheads, the
// selection frame and the point markers; and two offscreen pictures (every arrowhead row,
// every shape kind with its shadow) written as PNGs.

#include "tests/support/RecordingGraphics.h"
#include "ShapeFixture.h"

#include "drawing/shapes/QNDFigureTable.h"
#include "platform/TMGdiPlusDraw.h"
#include "tests/support/TestSupport.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

using namespace qn::test;

namespace {

// Writes an integer attribute into the drawing's own style. The bracket stays open until the
// function returns, so the write happens inside an update. An attribute that does not offer the
// variant interface is skipped silently, and a wrong id then shows up only as a failed expectation
// in the calling test.
void SetInt(CQNDShapeDrawing* d, std::int32_t id, std::int32_t value)
{
    CQNUpdateBracket<CQNDObject> update(*d);
    if (auto* a = dynamic_cast<IQNStyleAttribVariant*>(d->GetOwnStyle()->GetAttrib(id, true, true)))
        a->SetInt(value);
}

void SetDouble(CQNDShapeDrawing* d, std::int32_t id, double value)
{
    CQNUpdateBracket<CQNDObject> update(*d);
    if (auto* a = dynamic_cast<IQNStyleAttribVariant*>(d->GetOwnStyle()->GetAttrib(id, true, true)))
        a->SetDouble(value);
}

// Colours go through their own attribute interface, so SetInt and SetDouble cannot stand in for
// this helper; both cast to the variant interface instead.
void SetColor(CQNDShapeDrawing* d, std::int32_t id, TM_COLOR color)
{
    CQNUpdateBracket<CQNDObject> update(*d);
    if (auto* a = dynamic_cast<IQNStyleAttribColor*>(d->GetOwnStyle()->GetAttrib(id, true, true)))
        a->Set(color);
}

// The drawing is created in the constructor body, after the nullptr initialiser of d has run. Its
// 100 x 50 frame is deliberately not square in the arithmetic below: unit x is multiplied by 100
// and unit y by 50, so swapped axes change the expected numbers.
struct PaintFixture : ShapeFixture {
    // A 100 x 50 drawing at (0, 0).
    PaintFixture() { d = Drawing({0, 0, 100, 50}); }
    // Holds one update on the manager around the whole callback, so several appends and a rotation
    // count as a single change and are complete before the test paints.
    void Edit(const std::function<void(CQNDShapeDrawing&)>& edit)
    {
        CQNUpdateBracket<CQNDObject> update(Manager());
        edit(*d);
    }
    CQNDShapeDrawing* d = nullptr;
    RecordingGraphics g;
};

TEST(ShapePaint, ShadowIsEveryFigureAgainShiftedByDistanceAndDirection)
{
    PaintFixture f;
    f.Edit([](CQNDShapeDrawing& d) { d.AppendRectangle(0, 0, 1, 1); });
    SetInt(f.d, QND_ATTR_SHADOW_OFFSET, 5);
    // The shift runs along 0.7854 minus the shadow angle, in radians. With 1.57 that leaves about
    // -0.785, and a distance of 5 gives (5 * 0.708, 5 * -0.707) = (3.54, -3.53): right and up,
    // since y grows downwards.
    SetDouble(f.d, QND_ATTR_SHADOW_ANGLE, 1.57);
    f.d->DrawContent(f.g);
    const auto ops = f.g.Ops();
    // The range built below reads seven entries, so a shorter recording has to stop the test here.
    // Only the start of the list is compared, because the ordinary painting of the figure follows
    // the shadow.
    ASSERT_GE(ops.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(ops.begin(), ops.begin() + 7),
              (std::vector<std::string>{"PushTransform", "Translate", "BeginPath", "AddRectangle", "StartFigure",
                                        "FillPath", "PopTransform"}));
    const auto shift = f.g.CallsOf("Translate")[0].args;
    EXPECT_NEAR(shift[0], 3.54, 0.005);
    EXPECT_NEAR(shift[1], -3.53, 0.005);
    // The shadow's brush: the shadow colours and kind of the default style (solid black).
    EXPECT_EQ(f.g.CallsOf("FillPath")[0].brush->GetType(), TM_BRUSH_SOLID);
    // Depth 0 shows that the push before the shadow's translation was matched by a pop; otherwise
    // whatever is painted next would be shifted too.
    EXPECT_EQ(f.g.TransformDepth(), 0);
    // Without a distance there is no shadow.
    SetInt(f.d, QND_ATTR_SHADOW_OFFSET, 0);
    // The recorder accumulates calls over paints. Without clearing it, the Translate of the first
    // paint would still be counted.
    f.g.Clear();
    f.d->DrawContent(f.g);
    EXPECT_EQ(f.g.Count("Translate"), 0);
}

TEST(ShapePaint, ShadowDirectionFollowsTheRotationOfTheDrawing)
{
    PaintFixture f;
    f.Edit([](CQNDShapeDrawing& d) {
        d.AppendRectangle(0, 0, 1, 1);
        d.SetAngle(0.5);
    });
    SetInt(f.d, QND_ATTR_SHADOW_OFFSET, 10);
    // With a shadow angle of 0 only the rotation of 0.5 is taken off the base direction: 0.7854 -
    // 0.5 = 0.2854, so a distance of 10 shifts by about (9.60, 2.82). The shift is thus expressed
    // in the turned coordinates of the drawing.
    SetDouble(f.d, QND_ATTR_SHADOW_ANGLE, 0.0);
    f.d->DrawContent(f.g);
    const auto shift = f.g.CallsOf("Translate")[0].args;
    EXPECT_NEAR(shift[0], 10 * std::cos(0.785398163375 - 0.5), 1e-9);
    EXPECT_NEAR(shift[1], 10 * std::sin(0.785398163375 - 0.5), 1e-9);
}

TEST(ShapePaint, LiveCopyPaintsEveryColourHalfTransparent)
{
    PaintFixture f;
    f.Edit([](CQNDShapeDrawing& d) { d.AppendLine({0, 0}, {1, 1}); });
    SetColor(f.d, QND_ATTR_LINE_COLOR, TM_COLOR::FromArgb(2, 255, 255, 0, 0));
    f.d->DrawContent(f.g);
    EXPECT_EQ(f.g.CallsOf("StrokePath")[0].pen->GetColor(), TM_COLOR::FromArgb(2, 255, 255, 0, 0));
    // The first paint is the baseline with alpha 255. As a live copy the same pen must come out
    // with alpha 128, half of 255 rounded up, while red, green and blue stay as they were.
    f.d->SetLiveCopy(true);
    f.g.Clear();
    f.d->DrawContent(f.g);
    EXPECT_EQ(f.g.CallsOf("StrokePath")[0].pen->GetColor(), TM_COLOR::FromArgb(2, 128, 255, 0, 0));
}

TEST(ShapePaint, ClosedFiguresFillAndOpenOnesStroke)
{
    // Each case lists the complete sequence of calls, so an extra one fails it as well. That also
    // pins down that the default style paints no shadow: a shadow would put PushTransform and
    // Translate in front.
    struct Case {
        const char* name;
        bool closed;
        int lineStyle;
        std::vector<std::string> ops;
    } cases[] = {
        {"closed with a pen", true, 1, {"BeginPath", "AddRectangle", "StartFigure", "FillAndStrokePath"}},
        {"closed without a pen width", true, 0, {"BeginPath", "AddRectangle", "StartFigure", "FillPath"}},
        {"open, no arrowheads", false, 1, {"BeginPath", "AddLine", "AddLine", "StartFigure", "StrokePath"}},
    };
    for (const Case& c : cases) {
        PaintFixture f;
        f.Edit([&](CQNDShapeDrawing& d) {
            // The flag only picks what is built. A rectangle makes a filled figure by itself,
            // without a call to StartNewFigure; the two joined lines stay open and share one path,
            // hence two AddLine calls and a single stroke.
            if (c.closed) {
                d.AppendRectangle(0, 0, 1, 1);
            } else {
                d.AppendLine({0, 0}, {1, 0});
                d.AppendLine({1, 0}, {1, 1});
            }
        });
        SetInt(f.d, QND_ATTR_LINE_STYLE, c.lineStyle);
        f.d->DrawContent(f.g);
        EXPECT_EQ(f.g.Ops(), c.ops) << c.name;
    }
}

TEST(ShapePaint, ArrowheadsSitAtTheEndsPointingBackIntoTheLine)
{
    PaintFixture f;
    // In the 100 x 50 frame this line runs from (0, 25) to (100, 25), so the heads have their tips
    // at x = 0 and x = 100.
    f.Edit([](CQNDShapeDrawing& d) { d.AppendLine({0, 0.5}, {1, 0.5}); });
    SetInt(f.d, QND_ATTR_ARROW_START, 2);
    SetInt(f.d, QND_ATTR_ARROW_END, 2);
    SetColor(f.d, QND_ATTR_LINE_COLOR, TM_COLOR::FromArgb(2, 255, 0, 0, 200));
    f.d->DrawContent(f.g);
    const auto fills = f.g.CallsOf("FillPath");
    // The open line is stroked, not filled, so the two fills belong to the heads, one for each
    // end.
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].brush->GetColor1(), TM_COLOR::FromArgb(2, 255, 0, 0, 200)); // the pen's colour
    const auto lines = f.g.CallsOf("AddLine");
    ASSERT_EQ(lines.size(), 5u); // the line, then two sides of each head
    // The start head points right (angle 0), the end head left (180 degrees).
    EXPECT_NEAR(lines[1].args[0], 0, 1e-9);
    EXPECT_NEAR(lines[1].args[2], 9.06, 0.005);
    EXPECT_NEAR(lines[3].args[0], 100, 1e-9);
    EXPECT_NEAR(lines[3].args[2], 100 - 9.06, 0.005);
}

TEST(ShapePaint, CurveHeadsFollowTheirControlPoints)
{
    PaintFixture f;
    // Leaves its start straight down, arrives at its end from straight above.
    f.Edit([](CQNDShapeDrawing& d) { d.AppendBezier({0, 0}, {0, 1}, {1, 1}, {1, 0}); });
    SetInt(f.d, QND_ATTR_ARROW_START, 1);
    SetInt(f.d, QND_ATTR_ARROW_END, 1);
    f.d->DrawContent(f.g);
    const auto lines = f.g.CallsOf("AddLine");
    // The curve itself is recorded as AddBezier, so the AddLine calls are the sides of the heads
    // alone: indices 0 and 1 for the start, 2 and 3 for the end.
    ASSERT_EQ(lines.size(), 4u);
    // Angle 90 at the start: the head's sides reach down (y grows).
    EXPECT_NEAR(lines[0].args[3], 9.06, 0.005);
    // Angle 90 at the end as well (from (100, 0) toward (100, 50)).
    EXPECT_NEAR(lines[2].args[3], 9.06, 0.005);
}

TEST(ShapePaint, SelectionFrameAndPointMarkersByTheToolMode)
{
    PaintFixture f;
    f.Edit([](CQNDShapeDrawing& d) { d.AppendLine({0, 0}, {1, 1}); });
    f.Manager().Select(f.d);
    f.d->DrawContent(f.g);
    ASSERT_EQ(f.host.markers.size(), 1u);
    // The frame of the drawing, (0, 0, 100, 50), grown by 2 on each side. It is recorded by the
    // host and not by the graphics object, which is why the two are checked and cleared
    // separately.
    EXPECT_EQ(f.host.markers[0].rect, CQNRect(-2, -2, 102, 52));
    EXPECT_EQ(f.host.markers[0].brush.GetColor1(), TM_COLOR::FromArgb(2, 48, 0, 128, 0));
    EXPECT_EQ(f.host.markers[0].pen.GetColor(), TM_COLOR::FromArgb(1, 0, 0, 255, 0));
    EXPECT_EQ(f.g.Count("FillAndStrokePath"), 0) << "no markers without a tool";

    f.Manager().SetPendingToolMode(1);
    // Zoom 2 halves the sizes in view units that are fixed on the screen: the marker pen becomes 1
    // / 2 = 0.5 wide and the diamond's radius 4 / 2 = 2.
    f.Manager().SetZoom(2.0, 2.0);
    f.g.Clear();
    f.host.markers.clear();
    f.d->DrawContent(f.g);
    ASSERT_EQ(f.host.markers.size(), 1u);
    // With a tool armed the frame's brush has alpha 0, so the inside of the frame is no longer
    // tinted.
    EXPECT_EQ(f.host.markers[0].brush.GetColor1(), TM_COLOR::FromArgb(2, 0, 255, 255, 255));
    const auto markers = f.g.CallsOf("FillAndStrokePath");
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_DOUBLE_EQ(markers[0].pen->GetWidth(), 0.5); // one screen pixel at zoom 2
    EXPECT_EQ(markers[0].brush->GetColor1(), TM_COLOR(0x00FF00u));
    // Each diamond's first side starts r = 4 / zoom left of its centre.
    const auto lines = f.g.CallsOf("AddLine");
    std::vector<CQNPoint> centres;
    // Index 0 is the drawn line itself; after it each diamond takes four sides, so the diamonds
    // start at 1 and 5. Adding the radius of 2 to the first x gives the centre. The centres lie 2
    // outside the line's ends (0, 0) and (100, 50) on both axes.
    for (std::size_t i = 1; i < lines.size(); i += 4)
        centres.push_back({lines[i].args[0] + 2.0, lines[i].args[1]});
    EXPECT_EQ(centres, (std::vector<CQNPoint>{{-2, -2}, {102, 52}}));
    f.Manager().SetPendingToolMode(0);
}

TEST(ShapePaint, ControlMarkerIsALineToItsEndAndADot)
{
    PaintFixture f;
    f.d->DrawControlMarker(f.g, {10, 10}, {30, 40}, 1.0);
    EXPECT_EQ(f.g.Ops(), (std::vector<std::string>{"BeginPath", "AddLine", "AddEllipse", "StartFigure",
                                                   "FillAndStrokePath"}));
    // The dot surrounds the first point: a corner at 8 and a size of 4 put its centre at 8 + 2 =
    // 10 on both axes. Line and dot share one path and are painted by one call.
    EXPECT_EQ(f.g.CallsOf("AddEllipse")[0].args, (std::vector<double>{8, 8, 4, 4}));
}

// ---- pictures ------------------------------------------------------------------------------

std::filesystem::path PictureFolder(const TempDir& temp)
{
    // A variable that is set but empty counts as unset. The named folder is not created here, so a
    // missing one makes the save fail and the test with it.
    if (const char* dir = std::getenv("VANTREL_SHAPE_PICTURES"); dir && *dir)
        return dir;
    return temp.path();
}

// The picture in view units scaled by 3, on white.
struct Picture {
    // The size is in pixels, so callers multiply their view units by 3 themselves. The fill is
    // needed because QImage leaves the memory of a new image uninitialised.
    Picture(int w, int h) : image(w, h, QImage::Format_ARGB32_Premultiplied) { image.fill(Qt::white); }
    QImage image;
};

TEST(ShapePicture, EveryArrowheadRowOnALine)
{
    TempDir temp;
    ShapeFixture f;
    constexpr int kColumns = 8;
    constexpr double kCellW = 42, kCellH = 24;
    std::vector<CQNDShapeDrawing*> drawings;
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        for (int kind = 0; kind < kFigureRowCount; ++kind) {
            // Kinds fill the grid row by row: kind 10 lands in column 2 of row 1, at (4 + 2 * 42,
            // 4 + 24) = (88, 28). The frame is 8 smaller than its cell both ways, which keeps
            // neighbours apart.
            const double x = 4 + (kind % kColumns) * kCellW;
            const double y = 4 + (kind / kColumns) * kCellH;
            CQNDShapeDrawing* d = f.Drawing({x, y, x + kCellW - 8, y + kCellH - 8});
            d->AppendLine({0, 0.5}, {1, 0.5});
            // The packed colours hold blue above green above red: 0xFF902000 is red 0x00, green
            // 0x20, blue 0x90, which is what the pixel check below expects. The last two values
            // put the same head on both ends.
            ShapeStyleValues v{0xFF902000u, 1, 1, 0xFF902000u, 0xFFFFFFFFu, 1, kind, kind};
            d->ApplyStyleValues(&v);
            drawings.push_back(d);
        }
    }
    // The height has room for 8 rows of 8 cells, so up to 64 kinds fit; a longer figure table
    // needs a taller picture.
    Picture picture(3 * int(8 + kColumns * kCellW), 3 * int(8 + 8 * kCellH));
    {
        CTMGdiPlusDraw g(&picture.image);
        g.SetAntiAlias(true);
        // This factor must agree with the picture's size and with the pixel lookup below, which
        // both multiply by 3.
        g.Scale(3, 3);
        for (CQNDShapeDrawing* d : drawings)
            d->Paint(g, nullptr);
    }
    const auto file = PictureFolder(temp) / "shape_arrowheads.png";
    ASSERT_TRUE(picture.image.save(QString::fromStdString(file.string())));
    // Row 2 (a filled head) fills the inside of its triangle in the line colour; row 0 leaves
    // the same spot white.
    auto at = [&](int kind, double fx, double fy) {
        // The lookup repeats the grid arithmetic above and measures from the line's left end. For
        // kind 2 and the offset (6, 2) the spot is (88 + 6, 12 + 2), so pixel (282, 42), beside
        // the thin line but within the head.
        const double x = 4 + (kind % kColumns) * kCellW;
        const double y = 4 + (kind / kColumns) * kCellH + (kCellH - 8) / 2;
        return QColor(picture.image.pixel(int(3 * (x + fx)), int(3 * (y + fy))));
    };
    EXPECT_EQ(at(2, 6, 2).rgb(), QColor(0x00, 0x20, 0x90).rgb());
    EXPECT_EQ(at(0, 6, 2).rgb(), QColor(Qt::white).rgb());
}

TEST(ShapePicture, EveryShapeKindWithItsShadow)
{
    TempDir temp;
    ShapeFixture f;
    std::vector<CQNDShapeDrawing*> drawings;
    // Builds and styles one drawing inside a single update and keeps it in the list that is
    // painted later. The returned pointer lets the test check or select a particular drawing.
    auto make = [&](CQNRect frame, const std::function<void(CQNDShapeDrawing&)>& build, int arrows = 0) {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        CQNDShapeDrawing* d = f.Drawing(frame);
        build(*d);
        ShapeStyleValues v{0xFF202020u, 1, 2, 0xFF40D0F0u, 0xFFFFFFFFu, 1, arrows, arrows};
        d->ApplyStyleValues(&v);
        drawings.push_back(d);
        return d;
    };
    CQNDShapeDrawing* rect = make({20, 20, 80, 60}, [](CQNDShapeDrawing& d) { d.AppendRectangle(0, 0, 1, 1); });
    make({100, 20, 180, 60}, [](CQNDShapeDrawing& d) { d.AppendEllipse(0, 0, 1, 1); });
    make({200, 20, 260, 80}, [](CQNDShapeDrawing& d) {
        d.AppendArc(0, 0, 1, 1, 0, 4.0);
        d.StartNewFigure(true);
    });
    make({20, 90, 100, 150}, [](CQNDShapeDrawing& d) { d.AppendBezier({0, 0}, {0, 1}, {1, 1}, {1, 0}); }, 4);
    make({120, 90, 180, 150}, [](CQNDShapeDrawing& d) {
        d.AppendLine({0.5, 0}, {1, 1});
        d.AppendLine({1, 1}, {0, 1});
        d.StartNewFigure(true);
    });
    CQNDShapeDrawing* selected =
        make({200, 100, 270, 140}, [](CQNDShapeDrawing& d) { d.AppendLine({0, 1}, {1, 0}); }, 2);
    for (CQNDShapeDrawing* d : drawings) {
        // The attributes are written to each drawing's own style, so one call would not reach the
        // others.
        SetInt(d, QND_ATTR_SHADOW_OFFSET, 5);
        SetColor(d, QND_ATTR_SHADOW_COLOR, TM_COLOR::FromArgb(2, 255, 150, 150, 150));
    }
    f.Manager().Select(selected);
    // The frames end at 270 and 150, so 20 view units remain at the right and bottom for shadows
    // and the selection frame.
    Picture picture(3 * 290, 3 * 170);
    {
        CTMGdiPlusDraw g(&picture.image);
        g.SetAntiAlias(true);
        g.Scale(3, 3);
        for (CQNDShapeDrawing* d : drawings)
            d->Paint(g, nullptr);
    }
    const auto file = PictureFolder(temp) / "shape_shadows.png";
    ASSERT_TRUE(picture.image.save(QString::fromStdString(file.string())));
    // The rectangle's shadow shows right of it and its fill inside; (3.54, -3.53) moves the
    // shadow right and up, so nothing of it shows below the rectangle.
    ASSERT_EQ(rect->GetOrigin(), CQNPoint(20, 20));
    auto pixel = [&](double x, double y) { return QColor(picture.image.pixel(int(3 * x), int(3 * y))).rgb(); };
    // The rectangle ends at x = 80 and its shadow at about 83.5, so 82 lies in the strip where
    // only the shadow shows.
    EXPECT_EQ(pixel(82, 40), QColor(150, 150, 150).rgb());
    EXPECT_EQ(pixel(50, 40), QColor(0xF0, 0xD0, 0x40).rgb());
    EXPECT_EQ(pixel(50, 62), QColor(Qt::white).rgb());
}

} // namespace
