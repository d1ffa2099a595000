/*
 * Checks the view service's colours and drawing, the modified state of documents and the loading
 * of bitmap resources. The ViewService fixture takes the service from a real window and hands it a
 * recording graphics object, so the drawing tests read back pens, brushes and coordinates instead
 * of pixels. The recording grows until Clear is called, so an index such as [1] counts calls since
 * the last clear. The two plain tests at the end use no window.
 */
#include "platform/WQNDocument.h"
#include "platform/WQNPlatformServices.h"
#include "platform/WQNView.h"
#include "platform/WQNWndWin.h"
#include "tests/support/RecordingGraphics.h"

#include <gtest/gtest.h>

namespace {

class ViewService : public ::testing::Test {
protected:
    CWQNWndWin window;
    // Members are initialised in declaration order, so window has to stand before service, which
    // is reached through it.
    IQNViewService& service = *window.GetView()->GetViewService();
    qn::test::RecordingGraphics g;
};

} // namespace

TEST_F(ViewService, SystemColorsComeFromThePaletteAndOtherIndexesComeBackAsValues)
{
    const QPalette palette = window.viewport()->palette();
    const QColor highlight = palette.color(QPalette::Highlight);
    EXPECT_EQ(service.GetSystemColor(1), TM_COLOR::Rgb(highlight.red(), highlight.green(), highlight.blue()));
    EXPECT_EQ(service.GetSystemColor(0x00123456), TM_COLOR(0x00123456u));
}

TEST_F(ViewService, MarkerRectangleDefaultsToTranslucentBlue)
{
    // Null for pen and brush selects the defaults. The rectangle goes in as two corners and is
    // recorded as x, y, width, height: 11 - 1 and 12 - 2 give 10 by 10.
    service.DrawMarkerRect(g, CQNRect(1, 2, 11, 12), nullptr, nullptr);
    const auto fills = g.CallsOf("FillAndStrokePath");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].pen->GetColor(), TM_COLOR::FromArgb(2, 70, 0, 0, 50));
    EXPECT_EQ(fills[0].brush->GetColor1(), TM_COLOR::FromArgb(2, 70, 0, 0, 150));
    EXPECT_EQ(g.CallsOf("AddRectangle")[0].args, (std::vector<double>{1, 2, 10, 10}));

    const CTMPen red(TM_COLOR::Rgb(255, 0, 0), 2.0);
    service.DrawMarkerRect(g, CQNRect(1, 2, 11, 12), &red, nullptr);
    EXPECT_EQ(g.CallsOf("FillAndStrokePath")[1].pen, red);
}

TEST_F(ViewService, DottedRectangleIsLightGreyDots)
{
    service.DrawDottedRect(g, CQNRect(0, 0, 5, 5));
    const auto strokes = g.CallsOf("StrokePath");
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].pen->GetStyle(), TM_DASH_DOT);
    EXPECT_EQ(strokes[0].pen->GetColor(), TM_COLOR::Rgb(200, 200, 200));
}

TEST_F(ViewService, ExpanderIsAPlusWhenCollapsedAndAMinusWhenExpanded)
{
    service.DrawExpander(g, CQNRect(0, 0, 20, 20), false);
    const auto plus = g.CallsOf("AddLine");
    ASSERT_EQ(plus.size(), 2u);
    // Both strokes cross at the cell's centre (10, 10) and reach 2 to each side, inside a box that
    // starts at (20 - 8) / 2 = 6.
    EXPECT_EQ(plus[0].args, (std::vector<double>{8, 10, 12, 10}));
    EXPECT_EQ(plus[1].args, (std::vector<double>{10, 8, 10, 12}));
    EXPECT_EQ(g.CallsOf("AddRectangle")[0].args, (std::vector<double>{6, 6, 8, 8})) << "at most 8 by 8, centred";
    g.Clear();
    service.DrawExpander(g, CQNRect(0, 0, 4, 20), true);
    EXPECT_EQ(g.Count("AddLine"), 1);
    EXPECT_EQ(g.CallsOf("AddRectangle")[0].args, (std::vector<double>{0, 8, 4, 4})) << "no larger than the cell";
}

TEST_F(ViewService, RaisedFrameIsLightTopLeftAndDarkBottomRight)
{
    // The corners are passed in reverse on purpose: the recorded rectangle must still start at (0,
    // 0) with a positive size.
    service.DrawRaisedFrame(g, CQNRect(10, 10, 0, 0));
    const auto strokes = g.CallsOf("StrokePath");
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0].pen->GetColor(), TM_COLOR::Rgb(250, 250, 250));
    EXPECT_EQ(strokes[1].pen->GetColor(), TM_COLOR::Rgb(100, 100, 100));
    EXPECT_EQ(g.CallsOf("AddRectangle")[0].args, (std::vector<double>{0, 0, 10, 10}));
}

TEST_F(ViewService, DragMarkDrawsOneFrameOfTheStripCentred)
{
    // A 16 wide frame centred in 40 starts at (40 - 16) / 2 = 12 and ends at 28, which is the
    // clip. The whole strip is drawn from 12 - 16 = -4, so frame 1 lands in that clip.
    service.DrawDragMark(g, CQNRect(0, 0, 40, 40), 1);
    const auto images = g.CallsOf("DrawImage");
    ASSERT_EQ(images.size(), 1u);
    // The strip holds two 16 x 16 frames; frame 1 is shifted left by one frame under a
    // clip of one frame.
    EXPECT_EQ(images[0].args, (std::vector<double>{12 - 16, 12, 32, 16, 12, 12, 28, 28}));
    g.Clear();
    service.DrawDragMark(g, CQNRect(0, 0, 40, 40), 5);
    EXPECT_EQ(g.Count("DrawImage"), 0) << "only frames 0 and 1 exist";
}

TEST(PlatformDocument, ModifiedWhenEitherFlagIsSet)
{
    CWQNDocument doc;
    EXPECT_FALSE(doc.IsModified()) << "no framework document yet";
    ASSERT_TRUE(doc.OnNewDocument());
    CQNDocument* framework = doc.GetFrameworkDocument();
    ASSERT_NE(framework, nullptr);
    EXPECT_FALSE(doc.IsModified());
    framework->SetModified(true);
    EXPECT_TRUE(doc.IsModified());
    framework->SetModified(false);
    // The framework's flag is off again by now, so only the window's own flag can make the
    // document modified.
    doc.SetModifiedFlag(true);
    EXPECT_TRUE(doc.IsModified());

    ASSERT_TRUE(doc.OnOpenDocument(u"/tmp/plan.vnp"));
    EXPECT_EQ(doc.GetFrameworkDocument(), framework) << "the framework document is kept";
    EXPECT_FALSE(doc.IsModified()) << "opening clears the window's flag";
    EXPECT_EQ(doc.GetPathName(), u"/tmp/plan.vnp");
}

TEST(PlatformServices, BitmapResourcesLoadTheOwnImagesOnceInstalled)
{
    InstallFrameworkPlatformServices();
    CTMBitmapPtr strip;
    ASSERT_TRUE(strip.LoadFromResource(30996));
    EXPECT_EQ(strip.GetWidth(), 32);
    EXPECT_EQ(strip.GetHeight(), 16);
    CTMBitmapPtr missing;
    EXPECT_FALSE(missing.LoadFromResource(1));
}
