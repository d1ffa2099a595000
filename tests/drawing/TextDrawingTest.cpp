// Text drawings: the text child every drawing keeps its text in, undo of texts, when a text
// anchored at a point needs painting, and the style a drawing inherits from.

#include "DrawManagerFixture.h"

#include "drawing/kernel/QNDStyleManager.h"
#include "drawing/shapes/QNDTextDrawing.h"

#include <gtest/gtest.h>

using namespace qn::test;

namespace {

// Sets texts and text flags on drawings and checks what the drawings report about content,
// placement, painting and parent style. SetTextFlags writes the flags into the drawing's own
// style, and its callers hold an update open around it; a failed ASSERT_NE leaves only the helper,
// not the test. Those flags decide whether a text counts as placed at its origin, which in turn
// decides whether a text of zero size is painted at all.
void SetTextFlags(CQNDDrawing& drawing, std::uint32_t flags)
{
    auto* a = dynamic_cast<IQNStyleAttribVariant*>(
        drawing.GetOwnStyle()->CreateAttrib(QND_ATTR_TEXT_FLAGS, &QN_CLASS_RECORD(CQNDStyleAttribVariant)));
    ASSERT_NE(a, nullptr);
    a->SetUInt(flags);
}

} // namespace

TEST(TextDrawing, SettingATextMakesTheTextChildAndNullErasesIt)
{
    DrawManagerFixture f;
    CPaintBox* box = f.Box("box", {0, 0, 40, 20});
    EXPECT_EQ(box->GetTextLength(), 0u);
    EXPECT_EQ(box->GetText(), u"");
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        // The box keeps no text itself: this creates a child it owns, and the box's getters report
        // that child's text.
        box->SetText(u"Design");
    }
    auto* text = dynamic_cast<CQNDTextDrawing*>(box->FindTextChild());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetOwner(), box);
    EXPECT_EQ(box->GetText(), u"Design");
    EXPECT_EQ(box->GetTextLength(), 6u);
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        box->SetText(nullptr);
    }
    EXPECT_EQ(box->FindTextChild(), text) << "the child stays";
    EXPECT_EQ(box->GetTextLength(), 0u);
    EXPECT_EQ(box->GetText(), u"");
}

TEST(TextDrawing, UndoRestoresThePreviousTextAndPlacement)
{
    DrawManagerFixture f;
    CPaintBox* box = f.Box("box", {0, 0, 40, 20});
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        box->SetText(u"before");
    }
    auto* text = dynamic_cast<CQNDTextDrawing*>(box->FindTextChild());
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->IsPlacedAtOrigin());
    // Leaves the next update as the only step that can be undone.
    f.Undo().ClearAll();
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        // Flags and text change in one update, so one undo must restore both. The placement has to
        // follow the flags back and forth as well, not stay at what it was when last set.
        SetTextFlags(*text, 0x20000);
        text->SetText(u"after");
    }
    EXPECT_TRUE(text->IsPlacedAtOrigin());
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(box->GetText(), u"before");
    EXPECT_FALSE(text->IsPlacedAtOrigin());
    ASSERT_TRUE(f.Undo().Redo());
    EXPECT_EQ(box->GetText(), u"after");
    EXPECT_TRUE(text->IsPlacedAtOrigin());
}

TEST(TextDrawing, TextAnchoredAtAPointIsPaintedOnlyWhenPlacedThereAndInTheRepaintedArea)
{
    // Each of the bits 0x10000, 0x40000 and 0x80000 places the text, while the low bits do not.
    // The text sits at (10, 10), which an area starting at (50, 50) misses.
    struct Case {
        const char* name;
        std::uint32_t flags;
        const char16_t* text;
        CQNRect area;
        bool inUpdateRegion;
        bool needed;
    } cases[] = {
        {"no placement bits", 0, u"T", {0, 0, 100, 100}, true, false},
        {"placed, empty text", 0x10000, u"", {0, 0, 100, 100}, true, false},
        {"placed, origin outside the area", 0x10000, u"T", {50, 50, 100, 100}, true, false},
        {"placed, outside the window's region", 0x40000, u"T", {0, 0, 100, 100}, false, false},
        {"placed and inside", 0x80000, u"T", {0, 0, 100, 100}, true, true},
        {"other flag bits only", 0x0F, u"T", {0, 0, 100, 100}, true, false},
    };
    for (const Case& c : cases) {
        DrawManagerFixture f;
        CQNDTextDrawing* text = nullptr;
        {
            CQNUpdateBracket<CQNDObject> update(f.Manager());
            text = dynamic_cast<CQNDTextDrawing*>(f.Manager().CreateDrawing(&QN_CLASS_RECORD(CQNDTextDrawing)));
            ASSERT_NE(text, nullptr);
            text->SetOrigin({10, 10});
            // A size of zero is what makes this a text anchored at a point; with a size the flags
            // would not matter, as the next test shows.
            text->SetSize({0, 0});
            SetTextFlags(*text, c.flags);
            text->SetText(c.text);
        }
        f.host.pointInUpdateRegion = c.inUpdateRegion;
        EXPECT_EQ(text->IsPaintNeeded(&c.area), c.needed) << c.name;
    }
}

TEST(TextDrawing, TextWithAnAreaIsPaintedAsEveryDrawing)
{
    DrawManagerFixture f;
    CQNDTextDrawing* text = nullptr;
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        text = dynamic_cast<CQNDTextDrawing*>(f.Manager().CreateDrawing(&QN_CLASS_RECORD(CQNDTextDrawing)));
        text->SetOrigin({10, 10});
        text->SetSize({30, 10});
    }
    // The text covers (10, 10) to (40, 20) and has neither flags nor content, yet overlapping the
    // area is enough.
    const CQNRect inside(0, 0, 20, 20), outside(100, 100, 200, 200);
    EXPECT_TRUE(text->IsPaintNeeded(&inside));
    EXPECT_FALSE(text->IsPaintNeeded(&outside));
    EXPECT_EQ(text->Clone(), nullptr) << "no draw manager supplies clones";
}

TEST(DrawingStyleContainer, ParentStyleIsTheOwnStylesParentOrTheAppliedStyle)
{
    DrawManagerFixture f;
    CPaintBox* box = f.Box("box", {0, 0, 10, 10});
    CQNDStyle* defaultStyle = f.kernel.GetDefaultStyle();
    EXPECT_EQ(box->GetParentStyleContainer(), defaultStyle);
    CQNDStyle* own = nullptr;
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        // Asking for the own style can create it, hence the update. The new style has the default
        // style as its parent, so the answer below does not change.
        own = box->GetOwnStyle();
    }
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(box->GetParentStyleContainer(), defaultStyle);
    CQNDStyle* shared = nullptr;
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        // The shared style itself descends from the default style, so the last check shows that
        // the nearest parent is returned and not the root.
        shared = f.kernel.GetStyleManager()->CreateStyle(defaultStyle, true);
        own->SetParent(shared);
    }
    EXPECT_EQ(box->GetParentStyleContainer(), shared);
}
