// The network diagram's box and style: the title's shortening, the box's geometry and
// header zones, its style, its repaint margin and what it paints.

#include "drawing/kernel/QNDStyle.h"
#include "drawing/kernel/QNDStyleManager.h"
#include "kernel/QNUpdateBracket.h"
#include "tests/support/RecordingGraphics.h"
#include "views/drawings/NBDNDItemDrawing.h"
#include "views/drawings/NBDrawKernel.h"
#include "views/drawings/NBGanttDrawManager.h"
#include "views/drawings/NBNDStyle.h"

#include <gtest/gtest.h>

#include <string>

using qn::test::RecordingGraphics;

namespace {

// Each test builds its own, so no style or box is shared between tests. The default style is set
// up in the constructor, before the manager is used, because the box style has it as its parent.
struct Kernel {
    CNBDrawKernel kernel{nullptr};
    Kernel() { kernel.InitDefaultStyle(); }
    CNBGanttDrawManager& Manager() { return *kernel.GetGanttDrawManager(); }
    CNBDNDItemDrawing* Box()
    {
        // The bracket outlives the creation and closes on return, so a test gets its box after the
        // update has ended.
        CQNUpdateBracket<CQNDObject> update(Manager());
        return Manager().CreateNDItemDrawing();
    }
};

// An attribute that is missing or not a color gives a default TM_COLOR instead of a null
// dereference.
TM_COLOR ColorOf(CQNDStyle& style, std::int32_t id)
{
    auto* attrib = dynamic_cast<IQNStyleAttribColor*>(style.GetAttrib(id, true));
    return attrib ? attrib->Get() : TM_COLOR();
}

// -1 marks an attribute that is missing or of another kind. None of the values expected below is
// -1, so such a case fails its check.
std::int32_t IntOf(CQNDStyle& style, std::int32_t id)
{
    auto* attrib = dynamic_cast<IQNStyleAttribVariant*>(style.GetAttrib(id, true));
    return attrib ? attrib->GetValue().ToInt() : -1;
}

} // namespace

TEST(TruncateText, ShortensLongTitlesAtWords)
{
    // The limit of 27 includes the three dots, which leaves 24 for text. In the second case
    // "aaaaaa bbbbbb cc ddd" takes 20 and " eeee" would make it 25, so the cut falls after "ddd".
    // The first text is exactly 27 long and gets no dots.
    struct Case {
        const char* name;
        std::u16string text;
        std::u16string shown;
    } cases[] = {
        {"27 characters stay whole", u"Design the foundation plans", u"Design the foundation plans"},
        {"four of six words fit in 24", u"aaaaaa bbbbbb cc ddd eeee ffff", u"aaaaaa bbbbbb cc ddd..."},
        {"one long word is cut at 24", u"abcdefghijklmnopqrstuvwxyz123456789", u"abcdefghijklmnopqrstuvwx..."},
        {"blanks before the cut go", u"abc  defghijklmnopqrstuvwxyz123", u"abc..."},
        {"a word ending on 24 does not fit", u"abcdefghijklmnopqrstuvw xyz1234", u"abcdefghijklmnopqrstuvw..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TruncateText(c.text, 27), c.shown) << c.name;
}

TEST(NBNDStyle, EveryKernelHasOneWithItsDefaults)
{
    // Two kernels side by side show that the style belongs to one manager and is not shared
    // between them.
    Kernel a;
    Kernel b;
    CNBNDStyle* style = a.Manager().GetNDStyle();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(a.Manager().GetNDStyleId(), style->GetID());
    EXPECT_NE(b.Manager().GetNDStyle(), style);
    EXPECT_EQ(style->GetParent(), a.kernel.GetDefaultStyle());
    struct Color {
        std::int32_t id;
        std::uint8_t r, g, b;
    } colors[] = {{NB_ATTR_ND_FRAME_COLOR, 192, 192, 192},     {NB_ATTR_ND_TITLE_COLOR, 223, 223, 223},
                  {NB_ATTR_ND_HEADER_COLOR, 239, 239, 239},    {NB_ATTR_ND_SECTION_COLOR, 255, 255, 255},
                  {NB_ATTR_ND_TEXT_COLOR, 111, 111, 111},      {NB_ATTR_ND_EXPANDER_LINE_COLOR, 111, 111, 111},
                  {NB_ATTR_ND_SELECTION_COLOR, 46, 255, 32}};
    for (const Color& c : colors)
        EXPECT_EQ(ColorOf(*style, c.id), NBOpaqueColor(c.r, c.g, c.b)) << c.id;
    EXPECT_EQ(IntOf(*style, NB_ATTR_ND_FILL_KIND), 1);
    EXPECT_EQ(IntOf(*style, NB_ATTR_ND_TITLE_FONT_SIZE), 10);
    EXPECT_EQ(IntOf(*style, NB_ATTR_ND_TEXT_FONT_SIZE), 8);
    EXPECT_EQ(IntOf(*style, NB_ATTR_ND_HEADER_FONT_SIZE), 8);
    // A second reset finds the same style again.
    const std::int32_t id = style->GetID();
    a.Manager().ResetInteraction();
    EXPECT_EQ(a.Manager().GetNDStyle(), style);
    // Boxes refer to their style by id, so the id has to survive the reset as well as the pointer.
    EXPECT_EQ(a.Manager().GetNDStyleId(), id);
}

TEST(NBDNDItemDrawing, NewBoxShowsBothSectionsUnderTwoHeaderZones)
{
    Kernel k;
    CNBDNDItemDrawing* box = k.Box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetSize(), CQNSize(230, 140));
    EXPECT_TRUE(box->IsTaskInfoShown());
    EXPECT_TRUE(box->IsCPMDataShown());
    EXPECT_EQ(box->GetStyleId(), k.Manager().GetNDStyleId());
    CQNDTriggerActiveZone* info = box->GetTaskInfoZone();
    CQNDTriggerActiveZone* dates = box->GetDatesZone();
    ASSERT_TRUE(info && dates);
    EXPECT_FALSE(info->IsOn());
    EXPECT_FALSE(dates->IsOn());
    // Rectangles are left, top, right, bottom. From the top: title 0 to 20, this bar to 30, task
    // info to 70, dates bar to 80, dates to 140.
    EXPECT_EQ(info->GetBoundingRect(), CQNRect(0, 20, 230, 30));
    EXPECT_EQ(dates->GetBoundingRect(), CQNRect(0, 70, 230, 80));
    // The zones follow the box.
    {
        CQNUpdateBracket<CQNDObject> update(k.Manager());
        box->SetOrigin({287, 180});
    }
    // With the origin at (287, 180), y 255 is 75 inside the box, within the dates bar, and 205 is
    // 25, within the task info bar.
    EXPECT_EQ(k.Manager().HitTest({300, 255}), dates);
    EXPECT_EQ(k.Manager().HitTest({300, 205}), info);
}

TEST(NBDNDItemDrawing, RepaintsTwoWindowPixelsAround)
{
    // The margin in diagram units is 2 divided by the zoom: at zoom 2 it is 1, so 10 to 20 becomes
    // 9 to 21.
    struct Case {
        double zoom;
        double grow;
    } cases[] = {{1.0, 2.0}, {2.0, 1.0}, {0.5, 4.0}};
    Kernel k;
    CNBDNDItemDrawing* box = k.Box();
    for (const Case& c : cases) {
        k.Manager().SetZoom(c.zoom, c.zoom);
        // WidenArea changes its argument, so every zoom starts from a fresh rectangle.
        CQNRect rect(10, 10, 20, 20);
        box->WidenArea(rect);
        EXPECT_EQ(rect, CQNRect(10 - c.grow, 10 - c.grow, 20 + c.grow, 20 + c.grow)) << c.zoom;
    }
}

TEST(NBDNDItemDrawing, PaintsTitleLabelsAndClippedValues)
{
    Kernel k;
    CNBDNDItemDrawing* box = k.Box();
    box->SetName(u"aaaaaa bbbbbb cc ddd eeee ffff");
    box->SetStart(u"12/01/2026");
    // Unlike the title, a value is handed to DrawString whole; only the clip of its cell cuts it.
    box->SetEarlyFinish(u"a value far too long for its column");
    // An empty value must not take its label with it: "Cost" is still expected below.
    box->SetCost(u"");
    RecordingGraphics g;
    box->DrawContent(g);
    std::vector<std::u16string> texts;
    for (const auto& call : g.CallsOf("DrawString"))
        texts.push_back(call.text);
    for (const std::u16string& expected :
         {std::u16string(u"aaaaaa bbbbbb cc ddd..."), std::u16string(u"Task Info Data"),
          std::u16string(u"Early / Late  Dates"), std::u16string(u"Start"), std::u16string(u"12/01/2026"),
          std::u16string(u"Cost"), std::u16string(u"ES"), std::u16string(u"LSL"),
          std::u16string(u"a value far too long for its column")})
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << std::string(expected.begin(), expected.end());
    // Each value is clipped to its column (57 wide); the title to its band.
    const auto clips = g.CallsOf("PushClipRect");
    // Stops the test here, since front() and back() need at least one clip.
    ASSERT_FALSE(clips.empty());
    // Clips are x, y, width, height. The first cell starts right under the task info bar at 30 and
    // ends at 55 + 57 = 112, inside the left half of 115. The title's clip comes last.
    EXPECT_EQ(clips.front().args, (std::vector<double>{55, 30, 57, 20}));
    EXPECT_EQ(clips.back().args, (std::vector<double>{0, 0, 230, 20}));
    EXPECT_EQ(g.ClipDepth(), 0);
    EXPECT_EQ(g.TransformDepth(), 0);
    // Both sections closed: the dates bar is the bottom of the box, with rounded corners.
    box->GetTaskInfoZone()->OnClick({});
    // Each zone gets two clicks: it starts off while its section is shown, and after the pair the
    // section is closed.
    box->GetTaskInfoZone()->OnClick({});
    box->GetDatesZone()->OnClick({});
    box->GetDatesZone()->OnClick({});
    // What remains is the title of 20 and two bars of 10; the width stays.
    EXPECT_EQ(box->GetSize(), CQNSize(230, 40));
    // Drops the calls of the first painting, so the arcs counted below belong to the closed box
    // alone.
    g.Clear();
    box->DrawContent(g);
    const auto arcs = g.CallsOf("AddArc");
    ASSERT_EQ(arcs.size(), 4u); // the title's top corners, the bar's bottom ones
    // The dates bar now starts at 30 and is 10 high, so an arc 10 high starts at 30 and ends on
    // the box's bottom edge at 40.
    EXPECT_EQ(arcs[2].args, (std::vector<double>{0, 30 + 10 - 10, 10, 10, -3.13, -1.58}));
}
