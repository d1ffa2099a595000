// Vector drawings: playing the list on the graphics surface, outline and bounds, resizing,
// storing with the kernel, cloning, hit tests, and an offscreen picture.
#include "DrawKernelFixture.h"
#include "VectorFixture.h"

#include "drawing/kernel/QNDStyle.h"
#include "drawing/vector/QNDVectorDrawing.h"
#include "platform/TMGdiPlusDraw.h"
#include "platform/TMQtImage.h"
#include "tests/support/RecordingGraphics.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using qn::test::DrawKernelFixture;
using qn::test::GraphicsCall;
using qn::test::ListBuilder;
using qn::test::RecordingGraphics;

// Builds lists of VF records with ListBuilder, plays them on a RecordingGraphics and compares the
// calls that arrive there, by name and arguments. A list consists of sections between SBegin and
// SEnd; pen, brush, shadow and font records set the state that the geometry or text after them is
// drawn with, and what they leave out comes from the drawing's style. Play records a run and Of
// picks one kind of call out of it. The same lists then serve the tests of outline, resizing,
// storing, cloning and hit testing, and the last test paints one on a real bitmap.
constexpr TM_COLOR kRed = TM_COLOR::Rgb(255, 0, 0);
constexpr TM_COLOR kGreen = TM_COLOR::Rgb(0, 160, 0);
constexpr TM_COLOR kBlue = TM_COLOR::Rgb(0, 0, 255);
constexpr TM_COLOR kWhite = TM_COLOR::Rgb(255, 255, 255);

struct VectorKernel : DrawKernelFixture {
    // Origin and size are set in the update that creates the drawing. Null comes back if the
    // kernel makes no vector drawing, which one test checks for explicitly.
    CQNDVectorDrawing* Vector(CQNPoint origin = {0, 0}, CQNSize size = {100, 100})
    {
        CQNUpdateBracket<CQNDObject> update(Manager());
        auto* d = dynamic_cast<CQNDVectorDrawing*>(Manager().CreateDrawing(&QN_CLASS_RECORD(CQNDVectorDrawing)));
        if (d) {
            d->SetOrigin(origin);
            d->SetSize(size);
        }
        return d;
    }
    // Puts the colour into the drawing's own style, creating the attribute if needed. A failed
    // assertion ends only this helper, and the calling test goes on.
    void SetColor(CQNDDrawing& d, std::int32_t id, const TM_COLOR& color)
    {
        CQNUpdateBracket<CQNDObject> update(Manager());
        auto* a = dynamic_cast<IQNStyleAttribColor*>(d.GetOwnStyle()->GetAttrib(id, true, true));
        ASSERT_TRUE(a);
        a->Set(color);
    }
    void SetDouble(CQNDDrawing& d, std::int32_t id, double value)
    {
        CQNUpdateBracket<CQNDObject> update(Manager());
        auto* a = dynamic_cast<IQNStyleAttribVariant*>(d.GetOwnStyle()->GetAttrib(id, true, true));
        ASSERT_TRUE(a);
        a->SetDouble(value);
    }
};

std::vector<GraphicsCall> Play(CQNDVectorDrawing& d)
{
    RecordingGraphics g;
    d.DrawContent(g);
    // Whatever a list contains, each transform pushed while playing it must have been popped by
    // the end.
    EXPECT_EQ(g.TransformDepth(), 0);
    return g.Calls();
}

// Keeps the calls in playing order, which lets tests take index 0 for a shadow and 1 for the line
// after it. The calls are copied, so passing a temporary result of Play is fine.
std::vector<GraphicsCall> Of(const std::vector<GraphicsCall>& calls, const std::string& op)
{
    std::vector<GraphicsCall> out;
    for (const auto& c : calls)
        if (c.op == op)
            out.push_back(c);
    return out;
}

TEST(VectorDrawing, KernelMakesVectorDrawingsWithAllEightHandles)
{
    VectorKernel k;
    CQNDVectorDrawing* d = k.Vector();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->IsKindOf(&QN_CLASS_RECORD(CQNDDrawing)));
    EXPECT_EQ(d->GetZoneCount(), 8u);
    for (std::size_t i = 0; i < d->GetZoneCount(); ++i)
        EXPECT_TRUE(d->GetZone(i)->IsEnabled()) << i;
}

TEST(VectorDrawing, OnlySectionsThatOpenWithTheirBeginRecordPlay)
{
    struct Case {
        const char* name;
        bool secondOpensWithBegin;
        int strokes;
    } const cases[] = {{"with VF_SBEGIN", true, 2}, {"without VF_SBEGIN", false, 1}};
    for (const Case& c : cases) {
        VectorKernel k;
        CQNDVectorDrawing* d = k.Vector();
        ListBuilder b(*d);
        b.LineSection({{0, 0}, {10, 0}});
        if (c.secondOpensWithBegin)
            b.SBegin();
        // Without SBegin this geometry stands outside a section and is passed over, which leaves
        // the one stroke of the first section.
        b.GBegin(false, true).GStart(0, 5).Line(10, 5).GEnd().SEnd();
        EXPECT_EQ(int(Of(Play(*d), "StrokePath").size()), c.strokes) << c.name;
    }
}

TEST(VectorDrawing, ListWithoutSectionEndDrawsNothingNotEvenTheFrame)
{
    VectorKernel k;
    CQNDVectorDrawing* d = k.Vector();
    ListBuilder(*d).SBegin().GBegin(true, true).GStart(0, 0).Line(10, 10).GEnd();
    // Selection would normally add a frame, so an empty record shows that the whole play was given
    // up, not just the unfinished section.
    d->Select();
    EXPECT_TRUE(Play(*d).empty());
}

TEST(VectorDrawing, GeometryWithNeitherFillNorStrokeAddsAndDrawsNothing)
{
    VectorKernel k;
    CQNDVectorDrawing* d = k.Vector();
    ListBuilder(*d).SBegin().GBegin(false, false).GStart(0, 0).Line(10, 10).Rect(0, 0, 5, 5).GEnd().SEnd();
    const auto calls = Play(*d);
    EXPECT_TRUE(Of(calls, "AddLine").empty());
    EXPECT_TRUE(Of(calls, "StrokePath").empty());
    EXPECT_TRUE(Of(calls, "FillPath").empty());
    // Either form will do: no outline item at all, or one whose outline is empty.
    EXPECT_TRUE(d->GetOutlineItems().empty() || d->GetOutlineItems().front().outline.IsEmpty());
}

TEST(VectorDrawing, GeometryPlaysEachDrawingRecordFromTheCurrentPoint)
{
    VectorKernel k;
    CQNDVectorDrawing* d = k.Vector();
    ListBuilder b(*d);
    b.SBegin().Pen(kRed, 2.0, 0).Brush(1, kBlue).GBegin(true, true).GStart(10, 10).Line(90, 10).Line(90, 60);
    // The polyline brings all its points with it, so the current point is not added in front of
    // them.
    b.Add<VF_POLYLINE>().points = {{90, 60}, {10, 60}, {10, 10}};
    b.Ellipse(30, 40, 20, 20); // corners in any order: width and height are their distances
    auto& arc = b.Add<VF_ARC>();
    arc.corner1 = {50, 50};
    arc.corner2 = {0, 0};
    arc.start = 0.5;
    arc.sweep = 1.0;
    b.GEnd().SEnd();
    const auto calls = Play(*d);
    const auto lines = Of(calls, "AddLine");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].args, (std::vector<double>{10, 10, 90, 10}));
    EXPECT_EQ(lines[1].args, (std::vector<double>{90, 10, 90, 60}));
    EXPECT_EQ(Of(calls, "AddLines").at(0).args, (std::vector<double>{90, 60, 10, 60, 10, 10}));
    // Width and height are |20 - 30| = 10 and |20 - 40| = 20, but the position stays the first
    // corner given, (30, 40). The arc's corners, by contrast, are put in order: (50, 50) and (0,
    // 0) come out as 0, 0, 50, 50.
    EXPECT_EQ(Of(calls, "AddEllipse").at(0).args, (std::vector<double>{30, 40, 10, 20}));
    EXPECT_EQ(Of(calls, "AddArc").at(0).args, (std::vector<double>{0, 0, 50, 50, 0.5, 1.0}));
    const auto fills = Of(calls, "FillPath");
    const auto strokes = Of(calls, "StrokePath");
    // All records between GBegin and GEnd collect in one path, which is filled once and stroked
    // once.
    ASSERT_EQ(fills.size(), 1u);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(fills[0].brush->GetColor1(), kBlue);
    EXPECT_EQ(*strokes[0].pen, CTMPen(kRed, 2.0, TM_DASH_SOLID));
}

TEST(VectorDrawing, PenStylesBeyondTheFiveDashesDrawDashDot)
{
    struct Case {
        uint32_t stored;
        int drawn;
    } const cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 3}, {7, 3}, {0xFFFFFFFFu, 3}};
    for (const Case& c : cases) {
        VectorKernel k;
        CQNDVectorDrawing* d = k.Vector();
        ListBuilder(*d).SBegin().Pen(kRed, 1.5, c.stored).GBegin(false, true).GStart(0, 0).Line(5, 5).GEnd().SEnd();
        const auto strokes = Of(Play(*d), "StrokePath");
        ASSERT_EQ(strokes.size(), 1u) << c.stored;
        EXPECT_EQ(strokes[0].pen->GetStyle(), c.drawn) << c.stored;
        EXPECT_EQ(strokes[0].pen->GetWidth(), 1.5);
    }
}

TEST(VectorDrawing, BrushKindsMapToNoneSolidAndHatches)
{
    struct Case {
        uint32_t kind;
        int type;
        // Hatch kinds start at 2, so the hatch index is the kind less 2: 5 gives 3 and 49 gives
        // 47. From 50 on the brush is solid again.
        int hatch;
    } const cases[] = {
        {0, TM_BRUSH_NONE, 0},   {1, TM_BRUSH_SOLID, 0},  {2, TM_BRUSH_HATCH, 0},  {5, TM_BRUSH_HATCH, 3},
        {49, TM_BRUSH_HATCH, 47}, {50, TM_BRUSH_SOLID, 0}, {60, TM_BRUSH_SOLID, 0},
    };
    for (const Case& c : cases) {
        VectorKernel k;
        CQNDVectorDrawing* d = k.Vector();
        ListBuilder(*d).SBegin().Brush(c.kind, kRed, kBlue).GBegin(true, false).GStart(0, 0).Rect(0, 0, 5, 5).GEnd().SEnd();
        const auto fills = Of(Play(*d), "FillPath");
        // Kind 0 is expected here too: the fill call is still made, with a brush that paints
        // nothing.
        ASSERT_EQ(fills.size(), 1u) << c.kind;
        EXPECT_EQ(fills[0].brush->GetType(), c.type) << c.kind;
        if (c.type == TM_BRUSH_HATCH) {
            EXPECT_EQ(fills[0].brush->GetHatchIndex(), c.hatch) << c.kind;
        }
        EXPECT_EQ(fills[0].brush->GetColor2(), kBlue);
    }
}

TEST(VectorDrawing, ShadowIsDrawnFirstAlongItsDirection)
{
    VectorKernel k;
    CQNDVectorDrawing* d = k.Vector();
    ListBuilder b(*d);
    b.SBegin().Pen(kRed, 1.0, 0).Brush(1, kBlue);
    auto& shadow = b.Add<VF_SHADOW>();
    shadow.kind = 4;
    shadow.color1 = kGreen;
    shadow.direction = 0.0;
    shadow.distance = 5.0;
    b.GBegin(true, true).GStart(0, 0).Rect(0, 0, 10, 10).GEnd().SEnd();
    const auto calls = Play(*d);
    // The calls that build the path are left out, so the list shows just the order of transforms,
    // fills and strokes.
    std::vector<std::string> ops;
    for (const auto& c : calls)
        if (c.op != "BeginPath" && c.op != "AddRectangle" && c.op != "StartFigure")
            ops.push_back(c.op);
    // The shadow is filled and stroked inside its own transform, which is taken off again before
    // the real shape is drawn over it.
    EXPECT_EQ(ops, (std::vector<std::string>{"PushTransform", "Translate", "FillPath", "StrokePath",
                                             "PopTransform", "FillPath", "StrokePath"}));
    const auto move = Of(calls, "Translate").at(0).args;
    // A direction of 0 does not mean along x: the shadow moves along a base angle of 45 degrees,
    // here by about 3.54 on both axes.
    EXPECT_NEAR(move[0], 5.0 * std::cos(0.785398163397448279), 1e-12);
    EXPECT_NEAR(move[1], 5.0 * std::sin(0.785398163397448279), 1e-12);
    const auto fills = Of(calls, "FillPath");
    EXPECT_EQ(fills[0].brush->GetType(), TM_BRUSH_HATCH);
    // The shadow's kind 4 arrives as hatch index 4, without the 2 that is taken off a brush kind.
    EXPECT_EQ(fills[0].brush->GetHatchIndex(), 4);
    EXPECT_EQ(fills[0].brush->GetColor1(), kGreen);
}

TEST(VectorDrawing, MissingAttributesComeFromTheStyle)
{
    VectorKernel k;
    CQNDVectorDrawing* d = k.Vector();
    k.SetColor(*d, QND_ATTR_LINE_COLOR, kGreen);
    k.SetColor(*d, QND_ATTR_SELECT_COLOR, kRed);
    k.SetColor(*d, QND_ATTR_FILL_COLOR, kBlue);
    k.SetDouble(*d, QND_ATTR_SHADOW_OFFSET, 3.0);
    k.SetDouble(*d, QND_ATTR_SHADOW_ANGLE, 0.785398163397448279);
    // The list has no pen, brush or shadow record, so all three have to come from the style values
    // above.
    ListBuilder(*d).SBegin().GBegin(true, true).GStart(0, 0).Line(10, 0).GEnd().SEnd();

    auto calls = Play(*d);
    auto strokes = Of(calls, "StrokePath");
    ASSERT_EQ(strokes.size(), 2u); // shadow, then the line
    EXPECT_EQ(strokes[1].pen->GetColor().ToArgb(), kGreen.ToArgb());
    EXPECT_EQ(Of(calls, "FillPath").back().brush->GetColor1().ToArgb(), kBlue.ToArgb());
    // The style's shadow: distance 3 straight along x (the direction term cancels the base).
    const auto move = Of(calls, "Translate").at(0).args;
    EXPECT_NEAR(move[0], 3.0, 1e-12);
    EXPECT_NEAR(move[1], 0.0, 1e-12);

    // Selected, without a VF_PEN: the lines and the frame take the selection colour.
    d->Select();
    // The same records are played again; only the selection has changed.
    calls = Play(*d);
    strokes = Of(calls, "StrokePath");
    // The shadow, the line and then the selection frame.
    ASSERT_EQ(strokes.size(), 3u);
    EXPECT_EQ(strokes[1].pen->GetColor().ToArgb(), kRed.ToArgb());
    EXPECT_EQ(strokes[2].pen->GetColor().ToArgb(), kRed.ToArgb());
    // The frame surrounds the picture, here the line from (0, 0) to (10, 0), and not the drawing's
    // box of 100 x 100.
    EXPECT_EQ(Of(calls, "AddRectangle").back().args, (std::vector<double>{0, 0, 10, 0}));
}

TEST(VectorDrawing, TextIsPlacedByItsBox)
{
    struct Case {
        const char* name;
        double x2, y2;
        bool bounded;
        const char* op;
        double height;
    } const cases[] = {
        {"zero-width box: at the corner", 10, 40, true, "DrawStringAt", 0},
        {"box, bounded height", 60, 40, true, "DrawString", 20},
        {"box, unbounded height", 60, 40, false, "DrawString", 100000},
    };
    for (const Case& c : cases) {
        VectorKernel k;
        CQNDVectorDrawing* d = k.Vector();
        ListBuilder b(*d);
        b.SBegin();
        auto& font = b.Add<VF_FONT>();
        font.face = u"Arial";
        font.size = 12;
        font.style = TM_FONT_BOLD;
        font.textFlags = TM_TEXT_NO_WRAP;
        auto& colors = b.Add<VF_TEXTCOLORS>();
        colors.foreground = kRed;
        colors.background = kBlue;
        b.Text(10, 20, c.x2, c.y2, u"Label", c.bounded).SEnd();
        const auto calls = Play(*d);
        const auto drawn = Of(calls, c.op);
        ASSERT_EQ(drawn.size(), 1u) << c.name;
        EXPECT_EQ(drawn[0].text, u"Label");
        EXPECT_EQ(drawn[0].args.at(0), 10.0) << c.name;
        EXPECT_EQ(drawn[0].args.at(1), 20.0) << c.name;
        EXPECT_EQ(*drawn[0].font, CTMFont(u"Arial", 12, TM_FONT_BOLD)) << c.name;
        EXPECT_EQ(drawn[0].brush->GetColor1(), kRed) << c.name;
        // Drawing at a point takes no height, so that argument and the flags are checked only for
        // text drawn in a box.
        if (std::string(c.op) == "DrawString") {
            EXPECT_EQ(drawn[0].args.at(3), c.height) << c.name;
            EXPECT_EQ(drawn[0].flags, uint32_t(TM_TEXT_NO_WRAP));
        }
    }
}

TEST(VectorDrawing, RasterDrawsItsImageOrOnlyItsShadow)
{
    auto image = std::make_shared<TMBMContext>();
    // The bitmap is 4 x 4 on purpose: the cases expect 8 x 6, the natural size in the record, so
    // the pixel size must not decide.
    ASSERT_TRUE(image->Create(4, 4));
    struct Case {
        const char* name;
        bool withImage, stretched, clipped;
        double rotation;
        // Unstretched images take the destination's corner and the natural size; stretched ones
        // fill the destination, 40 - 10 = 30 by 60 - 20 = 40. Clipping appends the clip's four
        // values as they stand. A rotated image is drawn at (0, 0), because the transform carries
        // its position.
        std::vector<double> drawImage; // empty: no image drawn
    } const cases[] = {
        {"natural size", true, false, false, 0.0, {10, 20, 8, 6}},
        {"stretched", true, true, false, 0.0, {10, 20, 30, 40}},
        {"clipped", true, false, true, 0.0, {10, 20, 8, 6, 12, 22, 15, 24}},
        {"rotated at the origin", true, false, false, 0.5, {0, 0, 8, 6}},
        {"without image", false, false, false, 0.0, {}},
    };
    for (const Case& c : cases) {
        VectorKernel k;
        CQNDVectorDrawing* d = k.Vector();
        // Gives the style a shadow distance, so that a shadow fill is expected in every case, even
        // without an image.
        k.SetDouble(*d, QND_ATTR_SHADOW_OFFSET, 2.0);
        ListBuilder b(*d);
        b.SBegin();
        auto& r = b.Add<VF_RASTER>();
        r.destination = {10, 20, 40, 60};
        r.naturalWidth = 8;
        r.naturalHeight = 6;
        r.stretched = c.stretched;
        r.clipped = c.clipped;
        r.clip = {12, 22, 15, 24};
        r.rotation = c.rotation;
        if (c.withImage)
            r.SetImage(image);
        b.SEnd();
        const auto calls = Play(*d);
        const auto images = Of(calls, "DrawImage");
        ASSERT_EQ(images.size(), c.drawImage.empty() ? 0u : 1u) << c.name;
        if (!images.empty()) {
            EXPECT_EQ(images[0].args, c.drawImage) << c.name;
        }
        EXPECT_EQ(Of(calls, "FillPath").size(), 1u) << c.name; // the shadow
        EXPECT_EQ(Of(calls, "Rotate").size(), c.rotation != 0.0 ? 1u : 0u) << c.name;
    }
}

TEST(VectorDrawing, OutlineItemsGroupGeometryByPenWidth)
{
    VectorKernel k;
    CQNDVectorDrawing* d = k.Vector();
    ListBuilder b(*d);
    // Width 3: one filled rectangle (the item's filled path) and a filled two-record geometry
    // (an extra path); width 1 from the style: an unfilled line.
    b.SBegin().Pen(kRed, 3.0, 0).GBegin(true, true).GStart(0, 0).Rect(10, 10, 50, 30).GEnd();
    // This geometry is filled but not stroked, and has two records. It becomes an extra path
    // spanning both, from (60, 10) to (80, 50).
    b.GBegin(true, false).GStart(0, 0).Rect(60, 10, 70, 20).Ellipse(60, 40, 80, 50).GEnd().SEnd();
    b.SBegin().GBegin(false, true).GStart(5, 100).Line(95, 100).GEnd().SEnd();
    d->RebuildOutline(true);
    const auto& items = d->GetOutlineItems();
    ASSERT_EQ(items.size(), 1u); // the later section keeps the current outline width 3
    EXPECT_EQ(items[0].width, 3.0);
    // Filled geometry and the unfilled line are kept in separate paths of one item, so their
    // bounds are checked one by one. The picture's bounds are the union of all of them: x from 5
    // to 95, y from 10 to 100.
    EXPECT_EQ(items[0].filled.GetBounds(), CQNRect(10, 10, 50, 30));
    ASSERT_EQ(items[0].extras.size(), 1u);
    EXPECT_EQ(items[0].extras[0]->GetBounds(), CQNRect(60, 10, 80, 50));
    EXPECT_EQ(items[0].outline.GetBounds(), CQNRect(5, 100, 95, 100));
    EXPECT_EQ(d->GetPictureBounds(), CQNRect(5, 10, 95, 100));

    // A first section without a pen takes the style's line width.
    VectorKernel k2;
    CQNDVectorDrawing* plain = k2.Vector();
    ListBuilder(*plain).LineSection({{0, 0}, {10, 0}});
    plain->RebuildOutline(true);
    ASSERT_EQ(plain->GetOutlineItems().size(), 1u);
    EXPECT_EQ(plain->GetOutlineItems()[0].width, 1.0);
}

TEST(VectorDrawing, ResizeScalesThePictureByTheSizeRatio)
{
    VectorKernel k;
    CQNDVectorDrawing* d = k.Vector({0, 0}, {100, 50});
    ListBuilder(*d).LineSection({{10, 10}, {100, 50}});
    const CQNRect before = d->GetPictureBounds();
    // The factors are 200 / 100 = 2 for x and 50 / 50 = 1 for y, so (10, 10) goes to (20, 10) and
    // (100, 50) to (200, 50).
    d->ResizeTo({200, 50});
    EXPECT_EQ(d->GetSize(), CQNSize(200, 50));
    // LineSection leaves the start point at record 2 and the first line at record 3. The casts are
    // unchecked, so these indices have to follow any change to the records it writes.
    EXPECT_EQ(static_cast<VF_GSTART*>(d->GetRecord(2))->start, CQNPoint(20, 10));
    EXPECT_EQ(static_cast<VF_LINE*>(d->GetRecord(3))->end, CQNPoint(200, 50));
    EXPECT_EQ(d->GetOutlineItems()[0].outline.GetBounds(), CQNRect(20, 10, 200, 50));
    EXPECT_EQ(d->GetPictureBounds(), before); // kept until the next load or copy
}

TEST(VectorDrawing, ResizeFromAZeroExtentKeepsThatAxis)
{
    VectorKernel k;
    CQNDVectorDrawing* d = k.Vector({0, 0}, {100, 50});
    ListBuilder(*d).LineSection({{10, 10}, {100, 50}});
    {
        CQNUpdateBracket<CQNDObject> update(k.Manager());
        // SetSize changes the box and leaves the records alone, whereas ResizeTo scales them. This
        // is how the drawing gets a zero width with its points intact.
        d->SetSize({0, 50});
    }
    // There is no ratio from a width of 0, so x stays 100; y goes from 50 to 50 * 100 / 50 = 100.
    d->ResizeTo({100, 100});
    const CQNPoint end = static_cast<VF_LINE*>(d->GetRecord(3))->end;
    EXPECT_EQ(end, CQNPoint(100, 100)); // x kept, y doubled
    // Going to a height of 0 does not scale either. The points would otherwise collapse to y = 0
    // and no later resize could bring them apart again.
    d->ResizeTo({100, 0});
    EXPECT_EQ(static_cast<VF_LINE*>(d->GetRecord(3))->end, CQNPoint(100, 100));
}

TEST(VectorDrawing, StoresAndLoadsWithTheKernel)
{
    VectorKernel k;
    CQNDVectorDrawing* d = k.Vector({5, 6}, {100, 80});
    ListBuilder b(*d);
    b.SBegin().Pen(kRed, 2.0, 1).Brush(5, kBlue).GBegin(true, true).GStart(10, 10).Rect(10, 10, 90, 70).GEnd().SEnd();
    b.SBegin().Text(10, 10, 90, 20, u"gone after loading").SEnd();
    const auto bytes = qn::test::StoreKernel(k.kernel);

    VectorKernel other;
    ASSERT_TRUE(qn::test::LoadKernel(other.kernel, bytes));
    CQNDVectorDrawing* loaded = nullptr;
    for (std::size_t i = 0; i < other.Manager().Count(); ++i)
        if (auto* v = dynamic_cast<CQNDVectorDrawing*>(other.Manager().At(i)))
            loaded = v;
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetOrigin(), CQNPoint(5, 6));
    EXPECT_EQ(loaded->GetListCount(), d->GetListCount());
    EXPECT_EQ(loaded->GetZoneCount(), 8u); // the stored handles, none made twice
    EXPECT_EQ(qn::test::StoreList(*loaded), qn::test::StoreList(*d) /* the text is never stored */);
    // The loaded drawing has its picture bounds without a call to RebuildOutline, and they follow
    // the rectangle, not the drawing's size of 100 x 80.
    EXPECT_EQ(loaded->GetPictureBounds(), CQNRect(10, 10, 90, 70));

    // A damaged list inside the table refuses the whole load.
    auto damaged = bytes;
    const auto tail = qn::test::StoreList(*d);
    // The list stored alone gives the same bytes as inside the kernel's data, which is how its
    // place is found there.
    const auto at = std::search(damaged.begin(), damaged.end(), tail.begin(), tail.end());
    // Has to stop the test, since the offsets below would run past the end if nothing was found.
    ASSERT_NE(at, damaged.end());
    // Sets the four bytes to 0xFF, a count far beyond the records that follow, so the loader must
    // fail instead of accepting part of the list.
    std::fill(at + 76, at + 80, 0xFF); // the record count
    VectorKernel third;
    EXPECT_FALSE(qn::test::LoadKernel(third.kernel, damaged));
}

TEST(VectorDrawing, CloneCopiesThePictureAndTakesItsBoundsAsSize)
{
    VectorKernel k;
    CQNDVectorDrawing* d = k.Vector({7, 8}, {300, 300});
    ListBuilder(*d).LineSection({{10, 20}, {60, 20}, {60, 50}});
    CQNDVectorDrawing* copy = d->Clone();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, d);
    EXPECT_EQ(copy->GetListCount(), d->GetListCount());
    EXPECT_EQ(copy->GetOrigin(), CQNPoint(7, 8));
    // The size comes from the picture's bounds, 60 - 10 by 50 - 20, and not from the original's
    // 300 x 300, while the origin is taken over.
    EXPECT_EQ(copy->GetSize(), CQNSize(50, 30));
    EXPECT_EQ(copy->GetPictureBounds(), CQNRect(10, 20, 60, 50));
    // Changes the original after cloning: a copy that shared its records would show (0, 0) too.
    static_cast<VF_LINE*>(d->GetRecord(3))->end = {0, 0};
    EXPECT_EQ(static_cast<VF_LINE*>(copy->GetRecord(3))->end, CQNPoint(60, 20));
}

TEST(VectorDrawing, HitTestsUseTheDrawingsBox)
{
    VectorKernel k;
    CQNDVectorDrawing* d = k.Vector({100, 100}, {50, 40});
    ListBuilder(*d).LineSection({{0, 0}, {5, 0}});
    // The box runs from (100, 100) to (150, 140), while the picture fills only a few units at its
    // corner. A hit therefore depends on the box, edges included, and not on the lines.
    struct Case {
        const char* name;
        CQNPoint point;
        bool hits;
    } const cases[] = {
        {"inside, far from any line", {140, 130}, true},
        {"on the edge", {150, 140}, true},
        {"outside", {151, 130}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d->HitTest(c.point) == d, c.hits) << c.name;

    std::vector<CQNDActiveZone*> found;
    d->CollectZonesInRect(found, CQNRect(0, 0, 100, 100));
    EXPECT_EQ(found, std::vector<CQNDActiveZone*>{d}); // touching counts
    // Emptied first, so that the check after the next call sees only what that call found.
    found.clear();
    d->CollectZonesInRect(found, CQNRect(0, 0, 99, 99));
    EXPECT_TRUE(found.empty());

    {
        CQNUpdateBracket<CQNDObject> update(k.Manager());
        // A hidden drawing is neither hit nor collected, although its box has not changed.
        d->Hide();
    }
    EXPECT_EQ(d->HitTest({140, 130}), nullptr);
    d->CollectZonesInRect(found, CQNRect(0, 0, 200, 200));
    EXPECT_TRUE(found.empty());
}

TEST(VectorDrawing, SelectedDrawingWidensItsRepaintArea)
{
    VectorKernel k;
    CQNDVectorDrawing* d = k.Vector();
    CQNRect r(0, 0, 10, 10);
    d->WidenArea(r);
    EXPECT_EQ(r, CQNRect(0, 0, 10, 10));
    d->Select();
    d->WidenArea(r);
    // Selection widens the area by 1 to the left and top and by 5 to the right and bottom;
    // unselected, the area stayed as it was.
    EXPECT_EQ(r, CQNRect(-1, -1, 15, 15));
}

// The hand-made picture of the store / load / scale / play round: kept as a PNG under
// VANTREL_RENDER_DIR for looking at.
TEST(VectorDrawing, HandMadePictureStoresLoadsScalesAndPaints)
{
    VectorKernel k;
    CQNDVectorDrawing* d = k.Vector({0, 0}, {100, 75});
    ListBuilder b(*d);
    b.SBegin().Pen(kRed, 2.0, 0).Brush(1, kBlue).GBegin(true, true).GStart(10, 10).Line(90, 10).Line(90, 40);
    b.Line(10, 40).Line(10, 10).GEnd().SEnd();
    b.SBegin().Pen(kGreen, 1.0, 7).Brush(5, kGreen, kWhite).GBegin(true, true).GStart(0, 0).Ellipse(20, 48, 80, 70);
    b.GEnd().SEnd();
    auto bytes = qn::test::StoreList(*d);
    CQNDVectorFormat again;
    ASSERT_TRUE(qn::test::LoadList(again, bytes));
    // Removes the original records, so whatever is painted below has come through the stored
    // bytes.
    d->ClearRecords();
    d->CopyFrom(again);
    d->ResizeTo({200, 150}); // scales the picture by 2

    TMBMContext bitmap;
    ASSERT_TRUE(bitmap.Create(220, 170));
    // Fills the bitmap with opaque white, which the checks below rely on as the background colour.
    std::fill(bitmap.Data(), bitmap.Data() + 220 * 170, 0xFFFFFFFFu);
    {
        // The surface lives in its own scope and is gone before the pixels are saved or read.
        CTMGdiPlusDraw graphics(bitmap);
        d->Paint(graphics, nullptr);
    }
    // Without the variable no file is written, and the checks below are the same either way.
    if (const char* dir = std::getenv("VANTREL_RENDER_DIR")) {
        QDir().mkpath(dir);
        WrapBitmap(bitmap).save(QString::fromLocal8Bit(dir) + "/VectorDrawing.HandMadePicture.png");
    }
    // Pixels are 0xAARRGGBB. At twice the size the rectangle covers (20, 20) to (180, 80) and the
    // ellipse (40, 96) to (160, 140), so (100, 50) lies inside the first and (100, 90) in the gap
    // between the two.
    EXPECT_EQ(bitmap.GetPixel(100, 50), 0xFF0000FFu);  // blue inside the rectangle
    EXPECT_EQ(bitmap.GetPixel(100, 20), 0xFFFF0000u);  // red top edge, scaled to y = 20
    EXPECT_EQ(bitmap.GetPixel(180, 50), 0xFFFF0000u);  // red right edge at x = 180
    EXPECT_EQ(bitmap.GetPixel(100, 90), 0xFFFFFFFFu);  // white between the two shapes
    int green = 0, white = 0;
    // Row 118 runs through the middle of the ellipse, whose edge is at x = 40 and x = 160 there.
    // Staying between 60 and 139 keeps the green outline out of the count, so the green must come
    // from the hatch.
    for (int x = 60; x < 140; ++x) {
        const uint32_t p = bitmap.GetPixel(x, 118);
        // Counts exact colours only; a pixel blended from green and white adds to neither count.
        green += p == 0xFF00A000u;
        white += p == 0xFFFFFFFFu;
    }
    EXPECT_GT(green, 0); // the hatch shows both colours inside the ellipse
    EXPECT_GT(white, 0);
}

} // namespace
