// A painter run through a kept picture (CTMPaintLayer) leaves the very pixels it would have
// drawn itself, and the picture is drawn again whenever the painter's calls or the surface's
// state differ from the last paint.

#include "platform/TMGdiPlusDraw.h"
#include "platform/TMQtImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace paint_layer_test {

// What the painter reads: a change of any of these must show.
struct Scene {
    double bandX = 30.0;
    TM_COLOR fill = TM_COLOR::Rgb(250, 250, 240);
    std::u16string text = u"Mon 16";
};

// Something like the chart's background: a fill that leaves the canvas's edge alone, a
// hatched band, a clipped label, a dashed line and a translucent tint.
void PaintScene(ITMGraphics& g, const Scene& s)
{
    g.BeginPath();
    g.AddRectangle(4.0, 3.0, 80.0, 70.5);
    g.FillPath(CTMBrush(TM_BRUSH_SOLID, s.fill));
    CTMBrush hatch(TM_BRUSH_HATCH, TM_COLOR::Rgb(220, 220, 220), s.fill);
    hatch.SetHatchIndex(3);
    g.BeginPath();
    g.AddRectangle(s.bandX, 20.0, 17.3, 50.0);
    g.FillPath(hatch);
    g.PushClipRect(6.0, 5.0, 40.0, 12.0);
    g.DrawString(6.0, 5.0, 40.0, 12.0, s.text.c_str(), -1, CTMFont(u"Arial", 8.0), CTMBrush(), TM_TEXT_NO_WRAP);
    g.PopClip();
    g.BeginPath();
    g.AddLine(10.5, 20.0, 70.0, 66.0);
    g.StrokePath(CTMPen(TM_COLOR::Rgb(0, 0, 200), 1.0, TM_DASH_DASHDOT));
    g.BeginPath();
    g.AddRectangle(12.0, 40.0, 50.0, 9.0);
    g.FillPath(CTMBrush(TM_BRUSH_SOLID, TM_COLOR::FromArgb(2, 40, 0, 120, 215)));
}

// What the surface is before the painter runs: its transform, smoothing, clip and size.
struct Surface {
    int width = 90;
    int height = 80;
    double dx = 0.0;
    double scale = 1.0;
    bool antiAlias = true;
    bool clipped = false;
    bool printing = false;
};

// A canvas holding an earlier picture that the painter covers only in part.
void FillCanvas(TMBMContext& canvas, const Surface& s, std::uint32_t seed)
{
    ASSERT_TRUE(canvas.Create(s.width, s.height));
    for (int i = 0; i < s.width * s.height; ++i)
        canvas.Data()[i] = 0xFF000000u | ((std::uint32_t(i) * 2654435761u + seed) & 0x00FFFFFFu);
}

void Render(TMBMContext& canvas, const Surface& s, const std::function<void(ITMGraphics&)>& paint)
{
    CTMGdiPlusDraw g(canvas);
    g.SetAntiAlias(s.antiAlias);
    g.SetPrinting(s.printing);
    g.Scale(s.scale, s.scale);
    g.Translate(-s.dx, 0.0);
    if (s.clipped)
        g.PushClipRect(2.0, 10.0, 30.0, 40.0); // across the fill's left edge
    paint(g);
    if (s.clipped)
        g.PopClip();
}

void ExpectSamePixels(const TMBMContext& a, const TMBMContext& b)
{
    ASSERT_EQ(a.GetWidth(), b.GetWidth());
    ASSERT_EQ(a.GetHeight(), b.GetHeight());
    int differing = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            differing += a.GetPixel(x, y) != b.GetPixel(x, y);
    EXPECT_EQ(differing, 0);
}

TEST(PaintLayer, KeptPictureGivesTheDirectPixelsAndIsDrawnAgainOnEveryChange)
{
    // What the canvas holds before a paint, against the one before the last paint.
    enum class Canvas { Same, OnePixelUnderAnEdge, Other };
    struct Step {
        const char* name;
        std::function<void(Scene&, Surface&)> change;
        Canvas canvas;
        bool reused;
        bool edgesReused; // the partly covered pixels copied back too
    };
    const auto none = [](Scene&, Surface&) {};
    const Step steps[] = {
        {"first paint", none, Canvas::Other, false, false},
        {"nothing changed", none, Canvas::Other, true, false},
        {"nothing changed on the same canvas", none, Canvas::Same, true, true},
        {"a pixel under an edge differs", none, Canvas::OnePixelUnderAnEdge, true, false},
        {"that pixel as it was", none, Canvas::Same, true, false},
        {"a band moves", [](Scene& s, Surface&) { s.bandX += 0.4; }, Canvas::Same, false, false},
        {"a label changes", [](Scene& s, Surface&) { s.text = u"Tue 17"; }, Canvas::Same, false, false},
        {"a colour changes", [](Scene& s, Surface&) { s.fill = TM_COLOR::Rgb(255, 255, 255); }, Canvas::Same, false,
         false},
        {"nothing changed again", none, Canvas::Same, true, true},
        {"clipped by the caller", [](Scene&, Surface& f) { f.clipped = true; }, Canvas::Same, true, false},
        {"clipped the same way", none, Canvas::Same, true, true},
        {"unclipped", [](Scene&, Surface& f) { f.clipped = false; }, Canvas::Same, true, false},
        {"scrolled", [](Scene&, Surface& f) { f.dx = 7.0; }, Canvas::Same, false, false},
        {"zoomed", [](Scene&, Surface& f) { f.scale = 1.25; }, Canvas::Same, false, false},
        {"without smoothing", [](Scene&, Surface& f) { f.antiAlias = false; }, Canvas::Same, false, false},
        {"resized", [](Scene&, Surface& f) { f.width = 120; }, Canvas::Other, false, false},
        {"printing", [](Scene&, Surface& f) { f.printing = true; }, Canvas::Same, false, false},
    };
    CTMPaintLayer layer;
    Scene scene;
    Surface surface;
    std::uint32_t seed = 1;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(scene, surface);
        if (step.canvas == Canvas::Other)
            ++seed;
        TMBMContext kept, direct;
        FillCanvas(kept, surface, seed);
        FillCanvas(direct, surface, seed);
        if (step.canvas == Canvas::OnePixelUnderAnEdge) {
            // The fill's left edge covers the column x = 4 by half.
            kept.Data()[30 * surface.width + 4] ^= 0x00010000u;
            direct.Data()[30 * surface.width + 4] ^= 0x00010000u;
        }
        Render(kept, surface, [&](ITMGraphics& g) {
            layer.Paint(g, [&](ITMGraphics& inner) { PaintScene(inner, scene); });
        });
        Render(direct, surface, [&](ITMGraphics& g) { PaintScene(g, scene); });
        EXPECT_EQ(layer.WasReused(), step.reused);
        EXPECT_EQ(layer.EdgesWereReused(), step.edgesReused);
        ExpectSamePixels(kept, direct);
    }
}

TEST(PaintLayer, PainterWithAnImageIsDrawnDirectlyEveryTime)
{
    TMBMContext image;
    ASSERT_TRUE(image.Create(4, 4));
    std::fill(image.Data(), image.Data() + 16, 0xFF00FF00u);
    CTMPaintLayer layer;
    const Surface surface;
    for (int run = 0; run < 2; ++run) {
        TMBMContext kept, direct;
        FillCanvas(kept, surface, 7);
        FillCanvas(direct, surface, 7);
        auto paint = [&](ITMGraphics& g) {
            PaintScene(g, Scene());
            // The picture's pixels are not part of the calls: it could change unseen.
            g.DrawImage(50.0, 50.0, image);
        };
        Render(kept, surface, [&](ITMGraphics& g) { layer.Paint(g, paint); });
        Render(direct, surface, paint);
        EXPECT_FALSE(layer.WasReused());
        ExpectSamePixels(kept, direct);
        image.Data()[5] = 0xFFFF0000u;
    }
}

} // namespace paint_layer_test
