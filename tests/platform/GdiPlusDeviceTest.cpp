#include "platform/TMGdiPlusDraw.h"
#include "platform/TMQtImage.h"
#include "tests/platform/RenderFixture.h"
#include "tests/support/TestSupport.h"

#include <QPaintEvent>
#include <QPixmap>
#include <QPrinter>
#include <QWidget>

#include <filesystem>

namespace {

const TM_COLOR kBlue = TM_COLOR::Rgb(0, 0, 255);

// A window that paints itself through the graphics surface, as the view hosts do.
class PaintedWidget : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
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
    SetBitmapResourceLoader(nullptr);
}

TEST(GdiPlusDevice, ImagesCopyIntoBitmapsAsStraightArgb)
{
    QImage image(3, 1, QImage::Format_ARGB32_Premultiplied);
    image.setPixel(0, 0, qPremultiply(0x80FF0000u));
    image.setPixel(1, 0, 0xFF00FF00u);
    image.setPixel(2, 0, 0u);
    TMBMContext bitmap;
    ASSERT_TRUE(CopyImageToBitmap(image, bitmap));
    EXPECT_EQ(bitmap.GetBits(), (std::vector<uint32_t>{0x80FF0000u, 0xFF00FF00u, 0u}));
    EXPECT_FALSE(CopyImageToBitmap(QImage(), bitmap));
    EXPECT_FALSE(bitmap.IsValid());
    // Wrapping shares the buffer: drawing into the wrapper changes the context.
    ASSERT_TRUE(bitmap.Create(2, 2));
    QImage wrapped = WrapBitmap(bitmap);
    wrapped.setPixel(1, 1, 0xFF123456u);
    EXPECT_EQ(bitmap.GetPixel(1, 1), 0xFF123456u);
    EXPECT_EQ(wrapped.logicalDpiY(), 96);
}

class GdiPlusClip : public qn::test::RenderTest {};

TEST_F(GdiPlusClip, RotatedClipFollowsTheRotation)
{
    Open(60, 60);
    m_graphics->RotateAt(45, 30, 30);
    m_graphics->PushClipRect(15, 15, 30, 30); // a diamond on the device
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
