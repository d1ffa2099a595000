// Drawing styles and their attributes: the default style, inheritance through parents,
// change notification, undo, deletion, and the stored form.
#include "DrawKernelFixture.h"

#include "drawing/kernel/QNDStyleManager.h"
#include "drawing/shapes/QNDTextDrawing.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

using qn::test::CTestDrawing;
using qn::test::DrawKernelFixture;
using qn::test::LoadKernel;
using qn::test::StoreKernel;

namespace {

// Checks drawing styles in a real kernel: where a style finds its attributes, who hears a change,
// what goes into the undo history and what survives storing, loading and pasting. A lookup goes
// from a style up its parents to the default style, while a change goes down the same chain as a
// notification to the styles and listeners below. Tests therefore change an attribute at the top
// and read or count at the bottom. Structural changes are made inside an update bracket, which has
// to close before the result is undone, stored or copied. Store and paste tests use two separate
// kernels, so that ids and pointers of the first cannot pass for those of the second.
struct StyleFixture : DrawKernelFixture {
    CQNDStyleManager& Styles() { return *kernel.GetStyleManager(); }
    CQNDStyle& Default() { return *kernel.GetDefaultStyle(); }
    // Without a base the new style hangs directly under the default style. The bracket closes on
    // return, so the creation is finished before the caller goes on.
    CQNDStyle* Inheriting(CQNDStyle* base = nullptr)
    {
        CQNUpdateBracket<CQNDObject> update(Manager());
        return Styles().CreateStyle(base ? base : &Default(), true);
    }
    // Answers null both when the attribute is missing and when it has another face, so callers
    // that are not sure of it test the result first. With the default flags the attribute found
    // may belong to an ancestor, and setting it then changes that ancestor.
    template <class Face>
    Face* Attrib(IQNStyle& style, std::int32_t id, bool ownOnly = false, bool create = false)
    {
        return dynamic_cast<Face*>(style.GetAttrib(id, ownOnly, create));
    }
};

// Listens to a style and counts what reaches it.
struct StyleListener : CQNListener {
    bool OnNotify(CQNBroadcaster*, CQNNotification* n) override
    {
        // Other notifications pass uncounted, so the exact counts in the tests speak of style
        // changes alone.
        if (n->IsKindOf(&QN_CLASS_RECORD(CQNDStyleNotification)))
            ++heard;
        return false;
    }
    int heard = 0;
};

TEST(DrawDefaultStyle, HoldsTheTwentyOneAttributesWithTheirValues)
{
    StyleFixture f;
    const TM_COLOR black = MakeArgbColor(0xFF000000u);
    const TM_COLOR white = MakeArgbColor(0xFFFFFFFFu);
    // A row with a colour is checked by colour and its kind and number are ignored; a row with a
    // null colour is checked as a variant.
    struct Case {
        std::int32_t id;
        const TM_COLOR* color; // null for a variant
        std::int32_t kind;     // variant kind
        double number;
    } cases[] = {
        {QND_ATTR_LINE_COLOR, &black, 0, 0},        {QND_ATTR_SELECT_COLOR, &black, 0, 0},
        {QND_ATTR_LINE_WIDTH, nullptr, 6, 1.0},      {QND_ATTR_LINE_STYLE, nullptr, 5, 1},
        {QND_ATTR_FILL_COLOR, &black, 0, 0},         {QND_ATTR_FILL_BACK_COLOR, &white, 0, 0},
        {QND_ATTR_FILL_KIND, nullptr, 5, 1},         {QND_ATTR_SHADOW_COLOR, &black, 0, 0},
        {QND_ATTR_SHADOW_BACK_COLOR, &black, 0, 0},  {QND_ATTR_SHADOW_FILL_KIND, nullptr, 5, 1},
        {QND_ATTR_SHADOW_OFFSET, nullptr, 0, 0},     {QND_ATTR_SHADOW_ANGLE, nullptr, 6, 1.57},
        {QND_ATTR_FONT_FACE, nullptr, 4, 0},         {QND_ATTR_FONT_SIZE, nullptr, 5, 8},
        {QND_ATTR_FONT_STYLE, nullptr, 0, 0},        {QND_ATTR_FONT_UNIT, nullptr, 5, 3},
        {QND_ATTR_TEXT_FLAGS, nullptr, 0, 0},        {QND_ATTR_TEXT_COLOR, &black, 0, 0},
        {QND_ATTR_FLAGS, nullptr, 0, 0},             {QND_ATTR_ARROW_START, nullptr, 0, 0},
        {QND_ATTR_ARROW_END, nullptr, 0, 0},
    };
    // Together with the lookup of each row this pins the set from both sides: an attribute without
    // a row fails here, a row without an attribute fails in the loop.
    EXPECT_EQ(f.Default().OwnAttribs().size(), std::size(cases));
    for (const Case& c : cases) {
        // Own only and without creating, so a missing attribute shows up as null instead of being
        // made by the question.
        IQNStyleAttrib* a = f.Default().GetAttrib(c.id, true, false);
        ASSERT_NE(a, nullptr) << c.id;
        EXPECT_EQ(a->GetId(), c.id);
        if (c.color) {
            auto* color = dynamic_cast<IQNStyleAttribColor*>(a);
            ASSERT_NE(color, nullptr) << c.id;
            EXPECT_EQ(a->GetAttribClass(), &QN_CLASS_RECORD(CQNDStyleAttribColor));
            EXPECT_EQ(color->Get(), *c.color) << c.id;
            // Checked apart from the value, so the test does not rest on colour equality taking
            // the kind into account.
            EXPECT_EQ(color->Get().kind, 2) << c.id;
            continue;
        }
        auto* variant = dynamic_cast<IQNStyleAttribVariant*>(a);
        ASSERT_NE(variant, nullptr) << c.id;
        EXPECT_EQ(variant->GetValue().GetKind(), c.kind) << c.id;
        EXPECT_DOUBLE_EQ(variant->GetValue().ToDouble(), c.number) << c.id;
    }
    EXPECT_EQ(std::u16string(f.Attrib<IQNStyleAttribVariant>(f.Default(), QND_ATTR_FONT_FACE)->GetValue().GetString()),
              u"Arial");
    // Setting up the default style must leave nothing that a user could undo.
    EXPECT_EQ(f.Undo().GetUndoCount(), 0);
    EXPECT_EQ(f.Styles().GetCurrentStyle()->GetClassID(), &QN_CLASS_RECORD(CQNDCurrentStyle));
}

// An ordinary lookup climbs the parents; own only stops at the style itself, and with create it
// fills the gap there.
TEST(DrawStyles, InheritingStyleFindsAncestorsUnlessOwnOnly)
{
    StyleFixture f;
    CQNDStyle* style = f.Inheriting();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->GetParent(), &f.Default());
    // The style starts without attributes, so the font face found next can come from nowhere but
    // the default style.
    EXPECT_TRUE(style->OwnAttribs().empty());
    auto* face = f.Attrib<IQNStyleAttribVariant>(*style, QND_ATTR_FONT_FACE);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(std::u16string(face->GetValue().GetString()), u"Arial");
    EXPECT_EQ(style->GetAttrib(QND_ATTR_FONT_FACE, true, false), nullptr);

    // Create on an own-only miss: a new own attribute of the ancestor's class, made once,
    // holding the class's initial value.
    IQNStyleAttrib* own;
    {
        // Creating the attribute changes the kernel, so it happens in a bracket that is closed
        // before the attribute is examined.
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        own = style->GetAttrib(QND_ATTR_FILL_COLOR, true, true);
    }
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetAttribClass(), &QN_CLASS_RECORD(CQNDStyleAttribColor));
    EXPECT_EQ(dynamic_cast<IQNStyleAttribColor*>(own)->Get(), TM_COLOR());
    // Asking again with create set returns the same object; a second attribute with the same id
    // would make later lookups ambiguous.
    EXPECT_EQ(style->GetAttrib(QND_ATTR_FILL_COLOR, true, true), own);
    EXPECT_EQ(f.Default().GetAttrib(30, false, true), nullptr); // no parent, no ancestor
}

// The chain is default to child to grandchild, with other as a second branch under the default.
// One change at the top has to arrive once at each level and in both branches.
TEST(DrawStyles, ChangeReachesEveryStyleAndListenerBelow)
{
    StyleFixture f;
    CQNDStyle* child = f.Inheriting();
    CQNDStyle* grandchild = f.Inheriting(child);
    CQNDStyle* other = f.Inheriting();
    StyleListener onChild, onGrandchild, onOther;
    child->AddListener(&onChild);
    grandchild->AddListener(&onGrandchild);
    other->AddListener(&onOther);
    CTestDrawing* drawing = f.Drawing({0, 0}, {1, 1});
    // A drawing can listen to a style just as the plain listeners do; it keeps what it hears in a
    // list.
    grandchild->AddListener(drawing);

    f.Attrib<IQNStyleAttribVariant>(f.Default(), QND_ATTR_LINE_WIDTH)->SetDouble(2.5);
    EXPECT_EQ(onChild.heard, 1);
    EXPECT_EQ(onGrandchild.heard, 1);
    EXPECT_EQ(onOther.heard, 1);
    EXPECT_EQ(drawing->heard.size(), 1u);
    // The grandchild has no line width of its own, so it reads the new 2.5 through child from the
    // default style.
    EXPECT_DOUBLE_EQ(f.Attrib<IQNStyleAttribVariant>(*grandchild, QND_ATTR_LINE_WIDTH)->GetValue().ToDouble(), 2.5);

    // Moving the parent moves the listening: the old parent's changes no longer arrive.
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        EXPECT_TRUE(grandchild->SetParent(other));
    }
    // Taken after the move, because the change of parent may itself notify the grandchild and is
    // not what is counted here.
    const int before = onGrandchild.heard;
    f.Attrib<IQNStyleAttribVariant>(f.Default(), QND_ATTR_LINE_WIDTH)->SetDouble(3.0); // via other
    // This gives the former parent a line width of its own and changes it. The grandchild now
    // hangs under other, so of the two changes just the one to the default style adds to its
    // count.
    f.Attrib<IQNStyleAttribVariant>(*child, QND_ATTR_LINE_WIDTH, true, true)->SetDouble(4.0);
    EXPECT_EQ(onGrandchild.heard, before + 1);
}

TEST(DrawStyles, ParentThatWouldCloseALoopIsRefused)
{
    StyleFixture f;
    CQNDStyle* a = f.Inheriting();
    CQNDStyle* b = f.Inheriting(a);
    CQNUpdateBracket<CQNDObject> update(f.Manager());
    // b already hangs under a, so this would give a to b to a, and a lookup climbing the parents
    // would never reach the default style. A style as its own parent is the shortest such loop.
    EXPECT_FALSE(a->SetParent(b));
    EXPECT_FALSE(a->SetParent(a));
    // A refused call leaves the old parent in place.
    EXPECT_EQ(a->GetParent(), &f.Default());
}

TEST(DrawStyleAttribs, EqualValuesWriteNothingAndChangesAreOneUndoStep)
{
    StyleFixture f;
    auto* size = f.Attrib<IQNStyleAttribVariant>(f.Default(), QND_ATTR_FONT_SIZE);
    StyleListener listener;
    f.Default().AddListener(&listener);
    // Steps and heard are running totals over the rows, not counts per row. The font size starts
    // at 8, so the totals go 0, 1, 1: only the change from 8 to 9 is recorded and announced.
    struct Case {
        const char* name;
        std::uint32_t value;
        int steps;
        int heard;
    } cases[] = {{"same value", 8, 0, 0}, {"new value", 9, 1, 1}, {"again", 9, 1, 1}};
    for (const Case& c : cases) {
        size->SetUInt(c.value);
        EXPECT_EQ(f.Undo().GetUndoCount(), c.steps) << c.name;
        EXPECT_EQ(listener.heard, c.heard) << c.name;
    }
    // A stored unsigned 9 read as an int is equal: the kind stays.
    size->SetInt(9);
    EXPECT_EQ(size->GetValue().GetKind(), 5);
    // One undo leads straight back to 8. Had the SetInt above been recorded as a change, this undo
    // would have stopped at 9.
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(size->GetValue().GetUInt(), 8u);

    CQNDStyle* style = f.Inheriting();
    IQNStyleAttrib* created;
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        // The class is named in the call, so unlike GetAttrib with create this needs no ancestor
        // to take the class from.
        created = style->CreateAttrib(300, &QN_CLASS_RECORD(CQNDStyleAttribRect));
    }
    auto* rect = dynamic_cast<IQNStyleAttribRect*>(created);
    ASSERT_NE(rect, nullptr);
    rect->Set(CQNRect(1, 2, 3, 4));
    // Taken after the first Set, so that only the two calls that follow are measured.
    const auto steps = f.Undo().GetUndoCount();
    rect->Set(CQNRect(1, 2, 3, 4));
    EXPECT_EQ(f.Undo().GetUndoCount(), steps);
    // Just the last number differs, which a comparison that skipped part of the rectangle would
    // miss.
    rect->Set(CQNRect(1, 2, 3, 5));
    EXPECT_EQ(f.Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(rect->Get(), CQNRect(1, 2, 3, 5));
}

// Removing marks the style and its attributes as deleted but keeps the objects, so the same
// pointers can be asked afterwards and come back to life on undo.
TEST(DrawStyles, RemovedStyleStopsListeningAndDeletesItsAttributesUntilUndo)
{
    StyleFixture f;
    CQNDStyle* style = f.Inheriting();
    IQNStyleAttrib* own;
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        own = style->GetAttrib(QND_ATTR_LINE_COLOR, true, true);
    }
    // The attribute interface is cast across to the object behind it, which is what knows whether
    // it is deleted.
    auto* ownObject = dynamic_cast<CQNDObject*>(own);
    ASSERT_NE(ownObject, nullptr);
    StyleListener below;
    style->AddListener(&below);
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        f.Styles().RemoveStyle(style);
    }
    EXPECT_TRUE(style->IsDeleted());
    EXPECT_TRUE(ownObject->IsDeleted());
    // The count leaves out the default style: it is 0 here and 1 again once the removal is undone.
    EXPECT_EQ(f.Styles().GetStyleCount(), 0u);
    f.Attrib<IQNStyleAttribVariant>(f.Default(), QND_ATTR_LINE_WIDTH)->SetDouble(2.0);
    // The listener is still attached to the removed style, but that style no longer hears its
    // parent and has nothing to pass on.
    EXPECT_EQ(below.heard, 0);

    ASSERT_TRUE(f.Undo().Undo()); // the width
    ASSERT_TRUE(f.Undo().Undo()); // the removal
    EXPECT_FALSE(style->IsDeleted());
    EXPECT_FALSE(ownObject->IsDeleted());
    EXPECT_EQ(f.Styles().GetStyleCount(), 1u);
    // The undo has put the width back to 1.0, so 2.0 is a real change again. An equal value would
    // send nothing and the check below would prove nothing.
    f.Attrib<IQNStyleAttribVariant>(f.Default(), QND_ATTR_LINE_WIDTH)->SetDouble(2.0);
    // The total is exactly 1, so the two undo steps themselves sent no style notification to this
    // listener.
    EXPECT_EQ(below.heard, 1);
}

TEST(DrawStyles, PenOfTheDefaultStyle)
{
    StyleFixture f;
    CTMPen pen;
    f.Default().MakePen(pen, QND_ATTR_LINE_COLOR, QND_ATTR_LINE_STYLE, QND_ATTR_LINE_WIDTH, true);
    EXPECT_EQ(pen.GetWidth(), 1.0);
    // With the last argument true, the opaque black line colour comes out at alpha 128 while its
    // red stays 0.
    EXPECT_EQ(pen.GetColor().Alpha(), 128);
    EXPECT_EQ(pen.GetColor().Red(), 0);
    CTMFont font;
    f.Default().MakeFont(font, QND_ATTR_FONT_FACE, QND_ATTR_FONT_SIZE, QND_ATTR_FONT_STYLE, QND_ATTR_FONT_UNIT);
    EXPECT_EQ(font.GetFace(), u"Arial");
}

// ---- stored form ---------------------------------------------------------------------------

TEST(DrawStyleStore, LoadReplacesTheDefaultStylesAttributesAndKeepsChains)
{
    StyleFixture a;
    CQNDStyle* style = a.Inheriting();
    {
        CQNUpdateBracket<CQNDObject> update(a.Manager());
        // Removed before storing, so that the stored default style differs from the one every
        // fresh kernel starts with.
        a.Default().RemoveAttrib(QND_ATTR_TEXT_FLAGS);
        style->SetName(u"bars");
        dynamic_cast<IQNStyleAttribColor*>(style->GetAttrib(QND_ATTR_FILL_COLOR, true, true))
            ->Set(MakeArgbColor(0x80112233u));
    }
    StyleFixture b;
    // Collected before the load, because afterwards the default style's map holds the loaded
    // attributes. The old objects can still be asked whether they are deleted.
    std::vector<CQNDObject*> startUp;
    for (const auto& [id, ref] : b.Default().OwnAttribs())
        startUp.push_back(ref.Get());
    ASSERT_TRUE(LoadKernel(b.kernel, StoreKernel(a.kernel)));

    for (CQNDObject* old : startUp)
        EXPECT_TRUE(old->IsDeleted());
    // The 21 start-up attributes less the one removed in the first kernel. Merging the file into
    // the existing set would leave 21.
    EXPECT_EQ(b.Default().OwnAttribs().size(), 20u);
    EXPECT_EQ(b.Default().GetAttrib(QND_ATTR_TEXT_FLAGS, true, false), nullptr);
    ASSERT_EQ(b.Styles().GetStyleCount(), 1u);
    CQNDStyle* loaded = b.Styles().GetStyleAt(0);
    EXPECT_EQ(loaded->GetName(), u"bars");
    EXPECT_EQ(loaded->GetParent(), &b.Default());
    // Own only, so the default style's black fill cannot answer in place of a lost attribute.
    auto* fill = b.Attrib<IQNStyleAttribColor>(*loaded, QND_ATTR_FILL_COLOR, true);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->Get(), MakeArgbColor(0x80112233u));
    EXPECT_EQ(fill->Get().kind, 2);
    // The loaded style hears its loaded parent.
    StyleListener listener;
    loaded->AddListener(&listener);
    // The listening is not a stored value that can be compared, so it is proved by a change: the
    // loaded parent is altered and the message must arrive once.
    b.Attrib<IQNStyleAttribVariant>(b.Default(), QND_ATTR_LINE_WIDTH)->SetDouble(5.0);
    EXPECT_EQ(listener.heard, 1);
}

// A drawing names its shared style by id, which a load renumbers with the style. A paste
// that brings the style names the pasted one; a paste without it leaves the default style.
TEST(DrawStyleStore, DrawingsFollowTheirSharedStyleThroughLoadAndPaste)
{
    StyleFixture a;
    CQNDStyle* style = a.Inheriting();
    CQNDDrawing* styled = nullptr;
    CQNDDrawing* plain = nullptr;
    {
        CQNUpdateBracket<CQNDObject> update(a.Manager());
        styled = a.Manager().CreateDrawing(&QN_CLASS_RECORD(CQNDTextDrawing));
        plain = a.Manager().CreateDrawing(&QN_CLASS_RECORD(CQNDTextDrawing));
        ASSERT_NE(styled, nullptr);
        ASSERT_NE(plain, nullptr);
        // The two drawings are told apart after a load or paste by their height: styled stays at y
        // 0, plain stands at y 20.
        plain->SetOrigin({0, 20});
        styled->SetStyleId(style->GetID());
    }
    // Ids are renumbered, so a drawing is searched by its position. Ids of objects that are no
    // drawings fall out at the cast, and drawings that are not alive are skipped.
    const auto loadedFrom = [](CQNDrawKernel& kernel, const std::vector<std::int32_t>& ids, bool styled) {
        for (std::int32_t id : ids)
            if (auto* d = dynamic_cast<CQNDDrawing*>(kernel.GetObjectManager().FindObject(id)))
                if (d->IsAlive() && d->GetOrigin().y == (styled ? 0.0 : 20.0))
                    return d;
        // The cast gives both returns the same type; a bare nullptr would stop the compiler from
        // deducing the lambda's result.
        return static_cast<CQNDDrawing*>(nullptr);
    };

    StyleFixture b;
    b.Inheriting(); // the loaded objects take other ids than they had
    b.Inheriting();
    ASSERT_TRUE(LoadKernel(b.kernel, StoreKernel(a.kernel)));
    std::vector<std::int32_t> all;
    for (const auto& [id, object] : b.Table().GetObjects())
        all.push_back(id);
    // The two styles made above are gone: a load replaces the styles that were there.
    ASSERT_EQ(b.Styles().GetStyleCount(), 1u);
    CQNDStyle* loadedStyle = b.Styles().GetStyleAt(0);
    // Secures the premise of the test. If both ids were equal, a drawing that kept its old id
    // would pass the next checks unnoticed.
    ASSERT_NE(loadedStyle->GetID(), style->GetID());
    CQNDDrawing* loadedStyled = loadedFrom(b.kernel, all, true);
    CQNDDrawing* loadedPlain = loadedFrom(b.kernel, all, false);
    ASSERT_NE(loadedStyled, nullptr);
    ASSERT_NE(loadedPlain, nullptr);
    EXPECT_EQ(loadedStyled->GetStyleId(), loadedStyle->GetID());
    EXPECT_EQ(loadedStyled->GetStyle(false), loadedStyle);
    // Id 0 stands for no shared style, and GetStyle then answers the default style.
    EXPECT_EQ(loadedPlain->GetStyleId(), 0);
    EXPECT_EQ(loadedPlain->GetStyle(false), &b.Default());

    struct Case {
        const char* name;
        bool withStyle;
    };
    for (const Case& c : {Case{"with its style", true}, Case{"without its style", false}}) {
        std::vector<std::int32_t> copied{styled->GetID()};
        if (c.withStyle)
            copied.push_back(style->GetID());
        auto file = CQNMemoryFile::MakeGrowable(4096, 4096);
        {
            CQNArch archive(*file, false);
            ASSERT_TRUE(a.kernel.CopyObjects(archive, copied)) << c.name;
            // Must come before the file is read: the paste below takes the file's position as the
            // length of the copy.
            archive.Flush();
        }
        StyleFixture target;
        // Like the style in the first kernel it is the first one made, so an id carried over
        // unchanged could happen to name it.
        CQNDStyle* there = target.Inheriting(); // a style the pasted drawing must not take
        std::vector<std::int32_t> pasted;
        {
            // Reads the Tell() bytes that were written, not the whole buffer, which may have grown
            // larger.
            CQNArch archive(static_cast<const void*>(file->GetBuffer()), static_cast<std::size_t>(file->Tell()), true);
            ASSERT_TRUE(target.kernel.PasteObjects(archive, &pasted)) << c.name;
        }
        CQNDDrawing* copy = loadedFrom(target.kernel, pasted, true);
        ASSERT_NE(copy, nullptr) << c.name;
        CQNDStyle* pastedStyle = nullptr;
        for (std::int32_t id : pasted)
            if (auto* s = dynamic_cast<CQNDStyle*>(target.Table().FindObject(id)))
                pastedStyle = s;
        EXPECT_EQ(pastedStyle != nullptr, c.withStyle) << c.name;
        // With its style the copy names the new id of the pasted one; without it the id falls back
        // to 0 and does not keep the number from the source kernel.
        EXPECT_EQ(copy->GetStyleId(), pastedStyle ? pastedStyle->GetID() : 0) << c.name;
        EXPECT_NE(copy->GetStyle(false), there) << c.name;
    }
}

TEST(DrawStyleStore, LoadedParentLoopIsCut)
{
    StyleFixture a;
    CQNDStyle* x = a.Inheriting();
    CQNDStyle* y = a.Inheriting(x);
    {
        CQNUpdateBracket<CQNDObject> update(a.Manager());
        // SetParent refuses a loop, so the loop is made with SetLoadedParent: y hangs under x, and
        // now x under y.
        x->SetLoadedParent(y); // what a damaged file could say
    }
    StyleFixture b;
    ASSERT_TRUE(LoadKernel(b.kernel, StoreKernel(a.kernel)));
    // The loop is cut by giving a new parent, not by dropping a style, so both are still there.
    ASSERT_EQ(b.Styles().GetStyleCount(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        CQNDStyle* s = b.Styles().GetStyleAt(i);
        EXPECT_TRUE(s->HasAncestorOrSelf(&b.Default())) << i; // every chain ends in the default
        // Neither style was given a font face, so finding one shows that the lookup climbs all the
        // way and ends.
        EXPECT_NE(s->GetAttrib(QND_ATTR_FONT_FACE), nullptr);
    }
}

} // namespace

namespace {

TEST(DrawStylePaste, PastedStyleWithoutItsParentTakesTheDefaultStyle)
{
    StyleFixture a;
    CQNDStyle* style = a.Inheriting();
    {
        CQNUpdateBracket<CQNDObject> update(a.Manager());
        style->SetName(u"copied");
        dynamic_cast<IQNStyleAttribVariant*>(style->GetAttrib(QND_ATTR_LINE_WIDTH, true, true))->SetDouble(7.0);
    }
    auto file = CQNMemoryFile::MakeGrowable(4096, 4096);
    {
        CQNArch archive(*file, false);
        // Only the style's id is passed. Its own attribute goes along by itself, while its parent,
        // the default style, is not asked for.
        ASSERT_TRUE(a.kernel.CopyObjects(archive, {style->GetID()}));
        archive.Flush();
    }

    StyleFixture b;
    std::vector<std::int32_t> pasted;
    {
        CQNArch archive(static_cast<const void*>(file->GetBuffer()), static_cast<std::size_t>(file->Tell()), true);
        ASSERT_TRUE(b.kernel.PasteObjects(archive, &pasted));
    }
    ASSERT_EQ(pasted.size(), 2u); // the style and its own attribute
    // The style comes first in the list of pasted ids and its attribute after it.
    auto* copy = dynamic_cast<CQNDStyle*>(b.Table().GetObjects().at(pasted[0]));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), u"copied");
    EXPECT_EQ(copy->GetParent(), &b.Default());
    // Own only: the 7.0 must have travelled with the style, as the default style here has 1.0.
    EXPECT_DOUBLE_EQ(b.Attrib<IQNStyleAttribVariant>(*copy, QND_ATTR_LINE_WIDTH, true)->GetValue().ToDouble(), 7.0);
    EXPECT_NE(b.Attrib<IQNStyleAttribVariant>(*copy, QND_ATTR_FONT_FACE), nullptr);
    // The whole paste is a single undo step, however many objects it brought, so the one undo
    // below takes the style away again.
    EXPECT_EQ(b.Undo().GetUndoCount(), 1);
    ASSERT_TRUE(b.Undo().Undo());
    EXPECT_FALSE(copy->IsAlive());
}

// A paste into a kernel with styles of its own: a pasted parent chain that closes a loop (what
// a damaged copy could say) is cut, each pasted style hears its parent, and the styles that
// were there hear a change once, as before the paste.
TEST(DrawStylePaste, PastedStylesAreRepairedAndTheStylesThereKeepTheirListening)
{
    StyleFixture a;
    CQNDStyle* x = a.Inheriting();
    CQNDStyle* y = a.Inheriting(x);
    {
        CQNUpdateBracket<CQNDObject> update(a.Manager());
        x->SetLoadedParent(y);
    }
    auto file = CQNMemoryFile::MakeGrowable(4096, 4096);
    {
        CQNArch archive(*file, false);
        // Both styles of the loop are copied, so each finds its parent in the copy and the loop
        // would be complete again after the paste.
        ASSERT_TRUE(a.kernel.CopyObjects(archive, {x->GetID(), y->GetID()}));
        archive.Flush();
    }

    StyleFixture b;
    CQNDStyle* kept = b.Inheriting();
    CQNDStyle* keptChild = b.Inheriting(kept);
    std::vector<std::int32_t> pasted;
    {
        CQNArch archive(static_cast<const void*>(file->GetBuffer()), static_cast<std::size_t>(file->Tell()), true);
        ASSERT_TRUE(b.kernel.PasteObjects(archive, &pasted));
    }
    std::vector<CQNDStyle*> styles;
    // The cast picks out the styles, whatever other objects the paste may have listed.
    for (std::int32_t id : pasted)
        if (auto* style = dynamic_cast<CQNDStyle*>(b.Table().GetObjects().at(id)))
            styles.push_back(style);
    ASSERT_EQ(styles.size(), 2u);
    for (CQNDStyle* style : styles) {
        // Bounded: a loop left whole would never reach the default style.
        const CQNDStyle* s = style;
        // With two pasted styles a repaired chain needs at most two steps to the default style, so
        // eight are ample.
        for (int step = 0; step < 8 && s && s != &b.Default(); ++step)
            s = dynamic_cast<const CQNDStyle*>(s->GetParent());
        EXPECT_EQ(s, &b.Default()) << style->GetID();
    }
    // Attached after the paste, so that messages sent while pasting are not counted.
    StyleListener onPasted[2], onKept, onKeptChild;
    styles[0]->AddListener(&onPasted[0]);
    styles[1]->AddListener(&onPasted[1]);
    kept->AddListener(&onKept);
    keptChild->AddListener(&onKeptChild);
    b.Attrib<IQNStyleAttribVariant>(b.Default(), QND_ATTR_LINE_WIDTH)->SetDouble(2.5);
    EXPECT_EQ(onPasted[0].heard, 1);
    EXPECT_EQ(onPasted[1].heard, 1);
    // Exactly one: none would mean that the paste cost an existing style its listening, two that
    // it was hooked to its parent a second time.
    EXPECT_EQ(onKept.heard, 1);
    EXPECT_EQ(onKeptChild.heard, 1);
}

// Writes real copies as the fuzz corpus of the draw-kernel paste when
// VANTREL_DRAW_PASTE_CORPUS names a folder (tests/data/fuzz/draw_paste); else skipped.
TEST(DrawStylePaste, WritesTheFuzzCorpusWhenAsked)
{
    const char* folder = std::getenv("VANTREL_DRAW_PASTE_CORPUS");
    if (!folder)
        GTEST_SKIP() << "VANTREL_DRAW_PASTE_CORPUS not set";
    StyleFixture f;
    CQNDStyle* parent = f.Inheriting();
    CQNDStyle* style = f.Inheriting(parent);
    CQNDActiveZone* zone = nullptr;
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        style->SetName(u"copied");
        dynamic_cast<IQNStyleAttribVariant*>(style->GetAttrib(QND_ATTR_LINE_WIDTH, true, true))->SetDouble(7.0);
        zone = dynamic_cast<CQNDActiveZone*>(f.kernel.GetObjectManager().CreateObject(&QN_CLASS_RECORD(CQNDActiveZone)));
        // The zone is made as a bare object here, so it is put into the current layer and the
        // manager's top level by hand.
        f.Manager().GetCurrentLayer()->Add(zone);
        f.Manager().Add(zone);
    }
    // A failed assertion leaves just this lambda: that file is not written, but the calls after it
    // still run.
    const auto write = [&](const char* name, const std::vector<std::int32_t>& ids) {
        auto file = CQNMemoryFile::MakeGrowable(4096, 4096);
        CQNArch archive(*file, false);
        ASSERT_TRUE(f.kernel.CopyObjects(archive, ids));
        archive.Flush();
        // The folder must exist already, since opening the stream creates a file but no
        // directories. Binary mode keeps the bytes as they are.
        std::ofstream out(std::filesystem::path(folder) / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file->GetBuffer()), static_cast<std::streamsize>(file->Tell()));
    };
    write("style_with_parent", {style->GetID()});
    write("zone", {zone->GetID()});
    write("zone_and_style", {zone->GetID(), parent->GetID()});
}

} // namespace
