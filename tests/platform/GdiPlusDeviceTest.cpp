/*
 * Exercises the drawing surface on the devices it can paint to: a widget, a printer, an image and
 * a bitmap. Most checks paint a small scene and read pixels back, while printing is judged by the
 * file it leaves. The longest test paints each scene twice, once through the image's surface and
 * once through a painter left without a clip, and demands identical images. Others check pixel
 * conversion, shared buffers and a clip pushed under rotation.
 */
#include "platform/TMGdiPlusDraw.h"
#include "platform/TMQtImage.h"
#include "tests/platform/RenderFixture.h"
#include "tests/support/TestSupport.h"

#include <QPaintEvent>
#include <QPixmap>
#include <QPrinter>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

const TM_COLOR kBlue = TM_COLOR::Rgb(0, 0, 255);

// A window that paints itself through the graphics surface, as the view hosts do.
class PaintedWidget : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        // The surface borrows the widget's painter. Being declared later, it is destroyed first
        // and can restore the painter while that is still active.
        CTMGdiPlusDraw g(painter, false);
        g.BeginPath();
        g.AddRectangle(4, 4, 8, 8);
        g.FillPath(CTMBrush(TM_BRUSH_SOLID, kBlue));
    }
};

TEST(GdiPlusDevice, PaintsAWidget)
{
    PaintedWidget widget;
    widget.resize(20, 20);
    // Grabbing renders the widget through paintEvent without showing it on screen. On a
    // high-density display the image is larger than 20 pixels, hence the ratio in the width check.
    const QImage image = widget.grab().toImage();
    ASSERT_EQ(image.width(), 20 * image.devicePixelRatio());
    EXPECT_EQ(image.pixel(8, 8), 0xFF0000FFu);
    EXPECT_EQ(image.pixel(2, 2), 0xFFFFFFFFu);
}

TEST(GdiPlusDevice, PrintsToAPrinter)
{
    qn::test::TempDir dir;
    const auto file = dir / "page.pdf";
    {
        // The inner scope ends both surface and printer before the file is examined, since the PDF
        // is complete only once painting has finished.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(file.string()));
        CTMGdiPlusDraw g(&printer);
        EXPECT_TRUE(g.IsPrinting());
        g.BeginPath();
        g.AddRectangle(100, 100, 1000, 500);
        g.FillPath(CTMBrush(TM_BRUSH_SOLID, kBlue));
        g.DrawString(100, 700, 2000, 200, u"Printed", -1, CTMFont(u"Arial", 12), CTMBrush(), 0);
    }
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_GT(std::filesystem::file_size(file), 500u);
}

TEST(GdiPlusDevice, BitmapResourcesComeFromTheProgramResources)
{
    InstallBitmapResourceLoader();
    CTMBitmapPtr missing;
    EXPECT_FALSE(missing.LoadFromResource(999999));
    EXPECT_EQ(missing.GetWidth(), 0);
    EXPECT_EQ(missing.GetHeight(), 0);
    // Removes the process-wide loader again, so later tests do not inherit it.
    SetBitmapResourceLoader(nullptr);
}

TEST(GdiPlusDevice, ImagesCopyIntoBitmapsAsStraightArgb)
{
    QImage image(3, 1, QImage::Format_ARGB32_Premultiplied);
    // setPixel stores the value as it stands in this format, so the half transparent red has to be
    // premultiplied first. The copy then undoes this and yields 0x80FF0000.
    image.setPixel(0, 0, qPremultiply(0x80FF0000u));
    image.setPixel(1, 0, 0xFF00FF00u);
    image.setPixel(2, 0, 0u);
    TMBMContext bitmap;
    ASSERT_TRUE(CopyImageToBitmap(image, bitmap));
    EXPECT_EQ(bitmap.GetBits(), (std::vector<uint32_t>{0x80FF0000u, 0xFF00FF00u, 0u}));
    // A null image is refused and also clears the bitmap, which held three pixels a moment before.
    EXPECT_FALSE(CopyImageToBitmap(QImage(), bitmap));
    EXPECT_FALSE(bitmap.IsValid());
    // Wrapping shares the buffer: drawing into the wrapper changes the context.
    ASSERT_TRUE(bitmap.Create(2, 2));
    QImage wrapped = WrapBitmap(bitmap);
    wrapped.setPixel(1, 1, 0xFF123456u);
    EXPECT_EQ(bitmap.GetPixel(1, 1), 0xFF123456u);
    EXPECT_EQ(wrapped.logicalDpiY(), 96);
}

// An image's surface keeps a clip of the image's bounds while nothing else clips it (Qt
// strokes smoothed lines far faster so). It must paint exactly what an unclipped painter
// does: over the whole image, at any pixel ratio, and again after a clip is popped or an
// image is drawn with its own clip.
TEST(GdiPlusDevice, AnImageDrawsWhatAnUnclippedPainterDraws)
{
    using Script = std::function<void(ITMGraphics&, double w, double h)>;
    const CTMPen grey(TM_COLOR::Rgb(222, 222, 222), 1.0);
    // The alpha of 100 makes overlaps visible: a pixel painted twice, or with different coverage,
    // would differ between the two images.
    const CTMPen glass(TM_COLOR::FromArgb(2, 100, 10, 20, 200), 1.0);
    const CTMPen dashed(TM_COLOR::Rgb(0, 0, 0), 1.0, TM_DASH_DASHDOT);
    const CTMBrush blue(TM_BRUSH_SOLID, kBlue);
    auto line = [](ITMGraphics& g, double x1, double y1, double x2, double y2, const CTMPen& pen) {
        g.BeginPath();
        g.AddLine(x1, y1, x2, y2);
        g.StrokePath(pen);
    };
    auto rect = [](ITMGraphics& g, double x, double y, double w, double h, const CTMBrush& brush) {
        g.BeginPath();
        g.AddRectangle(x, y, w, h);
        g.FillPath(brush);
    };
    TMBMContext tile;
    ASSERT_TRUE(tile.Create(6, 6));
    std::fill(tile.Data(), tile.Data() + 36, 0xFF20A040u);
    const struct {
        const char* name;
        Script script;
    } cases[] = {
        {"row and column lines reaching the far edges",
         [&](ITMGraphics& g, double w, double h) {
             // With a width of 61 the horizontal lines run to 66, past the right edge. The last
             // vertical one starts above the image at x = 60, which is the final column, where the
             // grey line below crosses it again.
             for (double y = 3.0; y < h + 4.0; y += 7.0)
                 line(g, 0.0, y, w + 5.0, y, grey);
             for (double x = 5.0; x < w + 4.0; x += 11.0)
                 line(g, x, -3.0, x, h - 1.0, glass);
             line(g, w - 1.0, 0.0, w - 1.0, h - 1.0, grey);
             line(g, 0.0, h - 1.0, w - 1.0, h - 1.0, grey);
         }},
        {"dashes, a slant and a fill past the corner",
         [&](ITMGraphics& g, double w, double h) {
             line(g, 2.0, h / 2.0, w + 3.0, h / 2.0, dashed);
             line(g, -4.0, 1.0, w + 2.0, h - 2.0, glass);
             // On the 61 x 47 canvas the rectangle starts at (51.5, 39.75) and ends outside, which
             // tests partly covered pixels together with the cut at the far corner.
             rect(g, w - 9.5, h - 7.25, 20.0, 20.0, blue);
         }},
        {"a popped clip lets painting reach the far corner again",
         [&](ITMGraphics& g, double w, double h) {
             // The fill reaches only the 10 x 10 clip. The line and the text afterwards lie beyond
             // it, so they would be missing if the pop left the small clip in force.
             g.PushClipRect(4.0, 4.0, 10.0, 10.0);
             rect(g, 0.0, 0.0, w, h, blue);
             g.PopClip();
             line(g, 0.0, h - 1.0, w, h - 1.0, grey);
             g.DrawString(w - 30.0, h - 16.0, 40.0, 16.0, u"Wg", -1, CTMFont(u"Arial", 9.0), blue, 0);
         }},
        {"an image drawn with its own clip leaves none",
         [&](ITMGraphics& g, double w, double h) {
             const CQNRect clip(2.0, 2.0, 5.0, 5.0);
             // The image's own clip shows only part of the tile. The line and fill that follow lie
             // at the far side, where a leftover clip would hide them.
             g.DrawImage(1.0, 1.0, tile, &clip);
             line(g, w - 2.0, 0.0, w - 2.0, h, glass);
             rect(g, w - 4.0, h - 4.0, 4.0, 4.0, blue);
         }},
    };
    for (const double ratio : {1.0, 2.0})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at pixel ratio " << ratio);
            const int w = 61, h = 47;
            auto canvas = [&] {
                // The pixel size grows with the ratio while the scripts keep using logical units:
                // at ratio 2 the image is 122 x 94 pixels for the same 61 x 47 scene.
                QImage image(int(w * ratio), int(h * ratio), QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                image.fill(Qt::white);
                return image;
            };
            QImage expected = canvas();
            {
                // A painter clipped from outside gets no clip of the image's bounds; a push
                // and a pop leave it without any.
                QPainter painter(&expected);
                painter.setClipRect(0, 0, 1, 1);
                CTMGdiPlusDraw g(painter, false);
                g.SetAntiAlias(true);
                g.PushClipRect(0.0, 0.0, 1.0, 1.0);
                g.PopClip();
                c.script(g, w, h);
            }
            QImage painted = canvas();
            {
                // This surface is built on the image itself, and its scope ends before the
                // comparison so that painting is complete.
                CTMGdiPlusDraw g(&painted);
                g.SetAntiAlias(true);
                c.script(g, w, h);
            }
            EXPECT_TRUE(painted == expected);
        }
}

class GdiPlusClip : public qn::test::RenderTest {};

TEST_F(GdiPlusClip, RotatedClipFollowsTheRotation)
{
    Open(60, 60);
    m_graphics->RotateAt(45, 30, 30);
    m_graphics->PushClipRect(15, 15, 30, 30); // a diamond on the device
    // Turning back makes the world upright again, so the rectangle covers the whole canvas and
    // only the clip limits it. The clip has to stay as it was when pushed: its half diagonal is 15
    // times the root of 2, about 21.2, so its top is near y = 8.8. Pixel (16, 16) is 14 away on
    // both axes, and 28 exceeds 21.2.
    m_graphics->RotateAt(-45, 30, 30);
    m_graphics->BeginPath();
    m_graphics->AddRectangle(0, 0, 60, 60);
    m_graphics->FillPath(CTMBrush(TM_BRUSH_SOLID, kBlue));
    Finish();
    EXPECT_EQ(Pixel(30, 30), 0xFF0000FFu);
    EXPECT_EQ(Pixel(30, 10), 0xFF0000FFu) << "the diamond's top reaches 30 - 21";
    EXPECT_EQ(Pixel(16, 16), qn::test::kWhite) << "the square's corner is outside the diamond";
}

} // namespace
