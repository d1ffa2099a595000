// Grid styles: lookup through parents, typed setters, makers, copying and change
// propagation.
#include "GridFixture.h"

#include "framework/QNTableWalk.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using qn::test::GridFixture;

namespace {

// Counts style notifications and ignores other kinds of message. The count is never reset, so a
// test either starts from a fresh counter or takes the difference between two readings.
class NotificationCounter : public CQNListener {
public:
    bool OnNotify(CQNBroadcaster*, CQNNotification* n) override
    {
        if (n->IsKindOf(&QN_CLASS_RECORD(CQNGridControlStyleNotification)))
            ++count;
        return false;
    }
    int count = 0;
};

struct StyleFixture : ::testing::Test {
    // The second argument decides what base means. With inherit true, base becomes the new style's
    // parent; with false, the new style is a copy of base and takes base's own parent, as the
    // CopyFrom test shows. A null base gives a style without a parent.
    CQNGridControlStyle* NewStyle(CQNGridControlStyle* base, bool inherit = true)
    {
        f.Grid().BeginUpdate();
        CQNGridControlStyle* s = f.kernel.GetStyleManager()->CreateStyle(base, inherit);
        f.Grid().EndUpdate();
        return s;
    }
    CQNGridControlStyle* Default() { return f.kernel.GetDefaultStyle(); }
    // The lookup climbs to the parents, so for a style without its own attribute this hands back
    // an ancestor's, and a write through it changes that ancestor. The result is null when the id
    // is missing or the attribute is not a variant.
    IQNStyleAttribVariant* Variant(IQNStyle* s, std::int32_t id) { return dynamic_cast<IQNStyleAttribVariant*>(s->GetAttrib(id)); }
    GridFixture f;
};

TEST_F(StyleFixture, LookupClimbsTheChainAndCreatesOwnAttributesOfTheSameClass)
{
    CQNGridControlStyle* row = NewStyle(Default());
    CQNGridControlStyle* cell = NewStyle(row);
    EXPECT_TRUE(cell->OwnAttribs().empty());
    // Neither cell nor row owns id 5, so the search goes up two levels and returns the default
    // style's object itself, not a copy.
    EXPECT_EQ(cell->GetAttrib(5), Default()->GetAttrib(5));
    EXPECT_EQ(cell->GetAttrib(5, true, false), nullptr) << "own only finds nothing inherited";
    // The second argument limits the search to the style's own attributes and the third creates a
    // missing one, with its class taken from the nearest ancestor that has the id.
    IQNStyleAttrib* own = cell->GetAttrib(7, true, true);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, Default()->GetAttrib(7));
    EXPECT_NE(dynamic_cast<IQNStyleAttribVariant*>(own), nullptr) << "the ancestor's class";
    EXPECT_EQ(dynamic_cast<IQNStyleAttribVariant*>(own)->GetValue().GetKind(), kQNVariantEmpty)
        << "the class's initial value, not the ancestor's";
    EXPECT_EQ(cell->GetAttrib(7, true, true), own) << "made once";
    // The default style already owns id 7, so asking for creation finds the present object and
    // makes no second one.
    EXPECT_EQ(Default()->GetAttrib(7, true, true), Default()->GetAttrib(7));
    CQNGridControlStyle* orphan = NewStyle(nullptr);
    EXPECT_EQ(orphan->GetAttrib(7, true, true), nullptr) << "no parent, nothing to copy the class from";
}

// One step of a sequence, not an independent case: each setter runs on the value the step before
// it left behind.
struct SetterCase {
    const char* name;
    void (*set)(IQNStyleAttribVariant&);
    EQNVariantKind kind;
    double value;
    bool recorded;
    bool heard; // a write that leaves an equal record is told but makes no undo step
};

TEST_F(StyleFixture, TypedSettersCompareByTheirOwnReading)
{
    // Order matters here. The attribute starts empty, which reads as 0, so UInt 0 is no change.
    // UInt 1 is written, and the Int, Double and Bool setters then read that value as 1 and leave
    // its kind alone. Moving or removing a row changes the starting value of those after it.
    const SetterCase cases[] = {
        {"UInt 0 on the empty attribute 15 keeps it empty", [](IQNStyleAttribVariant& a) { a.SetUInt(0); }, kQNVariantEmpty, 0, false, false},
        {"UInt 1 makes it unsigned", [](IQNStyleAttribVariant& a) { a.SetUInt(1); }, kQNVariantUInt, 1, true, true},
        {"Int 1 on an unsigned 1 keeps kind 5", [](IQNStyleAttribVariant& a) { a.SetInt(1); }, kQNVariantUInt, 1, false, false},
        {"Double 1 on an unsigned 1 keeps kind 5", [](IQNStyleAttribVariant& a) { a.SetDouble(1.0); }, kQNVariantUInt, 1, false, false},
        {"Bool true on an unsigned 1 keeps kind 5", [](IQNStyleAttribVariant& a) { a.SetBool(true); }, kQNVariantUInt, 1, false, false},
        {"UInt 0 writes an unsigned 0", [](IQNStyleAttribVariant& a) { a.SetUInt(0); }, kQNVariantUInt, 0, true, true},
        {"Float 2.5", [](IQNStyleAttribVariant& a) { a.SetFloat(2.5f); }, kQNVariantFloat, 2.5, true, true},
        {"Int -3", [](IQNStyleAttribVariant& a) { a.SetInt(-3); }, kQNVariantInt, -3, true, true},
        {"Char on an int writes", [](IQNStyleAttribVariant& a) { a.SetChar('a'); }, kQNVariantChar, 0, true, true},
        {"string from another buffer always writes", [](IQNStyleAttribVariant& a) { a.SetString(u"x"); }, kQNVariantString, 0, true, true},
        {"the same text again from another buffer writes again", [](IQNStyleAttribVariant& a) { a.SetString(u"x"); }, kQNVariantString, 0, false, true},
    };
    IQNStyleAttribVariant* attrib = Variant(Default(), 15);
    ASSERT_NE(attrib, nullptr);
    NotificationCounter counter;
    Default()->AddListener(&counter);
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the undo history first makes HasUndo answer for this one setter call alone.
        f.Undo().ClearAll();
        const int heard = counter.count;
        c.set(*attrib);
        EXPECT_EQ(attrib->GetValue().GetKind(), c.kind);
        // Strings and characters are checked by kind only; the 0 in their rows is a filler, not an
        // expected number.
        if (c.kind != kQNVariantString && c.kind != kQNVariantChar) {
            EXPECT_DOUBLE_EQ(attrib->GetValue().ToDouble(), c.value);
        }
        EXPECT_EQ(f.Undo().HasUndo(), c.recorded);
        EXPECT_EQ(counter.count - heard, c.heard ? 1 : 0);
    }
}

TEST_F(StyleFixture, SameColourRecordsNothing)
{
    auto* line = dynamic_cast<IQNStyleAttribColor*>(Default()->GetAttrib(1));
    ASSERT_NE(line, nullptr);
    f.Undo().ClearAll();
    // Attribute 1 starts out as this very colour, so the write is dropped before it reaches the
    // undo history.
    line->Set(TM_COLOR::Rgb(222, 222, 222));
    EXPECT_FALSE(f.Undo().HasUndo());
    // The channels are the same 222, 222, 222, but the kind is 2 instead of 1, and that alone
    // makes the colours unequal.
    line->Set(TM_COLOR::FromArgb(2, 255, 222, 222, 222));
    EXPECT_TRUE(f.Undo().HasUndo()) << "another kind is another colour";
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(line->Get().kind, 1);
}

TEST_F(StyleFixture, RectanglesPointsAndSizesCompareEveryCoordinate)
{
    f.Grid().BeginUpdate();
    auto* rect = dynamic_cast<IQNStyleAttribRect*>(Default()->CreateAttrib(300, &QN_CLASS_RECORD(CQNGridControlStyleAttribRect)));
    auto* point = dynamic_cast<IQNStyleAttribPoint*>(Default()->CreateAttrib(301, &QN_CLASS_RECORD(CQNGridControlStyleAttribPoint)));
    auto* size = dynamic_cast<IQNStyleAttribSize*>(Default()->CreateAttrib(302, &QN_CLASS_RECORD(CQNGridControlStyleAttribSize)));
    f.Grid().EndUpdate();
    ASSERT_TRUE(rect && point && size);
    EXPECT_TRUE(rect->Get() == CQNRect());
    rect->Set(CQNRect(1, 2, 3, 4));
    // The first Set was a real change and left an undo step, which would hide whether the repeated
    // Set records one.
    f.Undo().ClearAll();
    rect->Set(CQNRect(1, 2, 3, 4));
    EXPECT_FALSE(f.Undo().HasUndo());
    // Only the last coordinate differs, 5 instead of 4, so a comparison that stopped at the first
    // three would miss this change.
    rect->Set(CQNRect(1, 2, 3, 5));
    EXPECT_TRUE(f.Undo().HasUndo());
    point->Set({1, 2});
    size->Set({3, 4});
    EXPECT_EQ(point->Get(), CQNPoint(1, 2));
    EXPECT_EQ(size->Get(), CQNSize(3, 4));
    // Stored and read back with the rest of the default style.
    GridFixture target;
    ASSERT_TRUE(qn::test::LoadGrid(target.kernel, qn::test::StoreGrid(f.kernel)));
    auto* loaded = dynamic_cast<IQNStyleAttribRect*>(target.kernel.GetDefaultStyle()->GetAttrib(300));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->Get() == CQNRect(1, 2, 3, 5));
    // The 19 attributes of a fresh default style plus the three created here make 22.
    EXPECT_EQ(target.kernel.GetDefaultStyle()->OwnAttribs().size(), 22u);
}

TEST_F(StyleFixture, StoredDefaultStyleReplacesTheStartUpAttributes)
{
    f.Grid().BeginUpdate();
    // The target grid starts with its own attribute 17. If loading merged into the start-up set
    // instead of replacing it, 17 would survive there and the count would be 19, not 18.
    Default()->RemoveAttrib(17);
    Variant(Default(), 14)->SetUInt(12);
    f.Grid().EndUpdate();
    GridFixture target;
    ASSERT_TRUE(qn::test::LoadGrid(target.kernel, qn::test::StoreGrid(f.kernel)));
    CQNGridControlStyle* loaded = target.kernel.GetDefaultStyle();
    EXPECT_EQ(loaded->OwnAttribs().size(), 18u);
    EXPECT_EQ(loaded->GetAttrib(17), nullptr);
    EXPECT_EQ(Variant(loaded, 14)->GetValue().GetKind(), kQNVariantUInt);
    EXPECT_EQ(Variant(loaded, 14)->GetValue().ToInt(), 12);
    EXPECT_EQ(Variant(loaded, 15)->GetValue().GetKind(), kQNVariantEmpty) << "stored as kind 0";
}

TEST_F(StyleFixture, SetParentMovesTheListeningAndRefusesLoops)
{
    CQNGridControlStyle* a = NewStyle(Default());
    CQNGridControlStyle* b = NewStyle(Default());
    CQNGridControlStyle* child = NewStyle(a);
    NotificationCounter counter;
    child->AddListener(&counter);
    EXPECT_TRUE(child->SetParent(a));
    EXPECT_EQ(counter.count, 0) << "the present parent changes nothing";
    EXPECT_TRUE(child->SetParent(b));
    EXPECT_EQ(counter.count, 1);
    f.Grid().BeginUpdate();
    // Asking for creation gives a its own attribute 14. Without that, the write would land on the
    // default style and reach child by way of b.
    dynamic_cast<IQNStyleAttribVariant*>(a->GetAttrib(14, true, true))->SetUInt(12);
    f.Grid().EndUpdate();
    EXPECT_EQ(counter.count, 1) << "the old parent no longer reaches it";
    // This change travels from the default style through b to child. It counts once, because child
    // listens only to its present parent.
    dynamic_cast<IQNStyleAttribVariant*>(Default()->GetAttrib(14))->SetUInt(9);
    EXPECT_EQ(counter.count, 2) << "changes anywhere up the chain arrive";
    EXPECT_TRUE(a->SetParent(child)) << "a -> child -> b -> default: no loop";
    // At this point a's chain is a, child, b, default. Taking a as parent would lead b back to
    // itself, so the call returns false.
    EXPECT_FALSE(b->SetParent(a)) << "b would be its own ancestor";
    // The default style is the end of child's chain, so it is refused for the same reason and
    // stays without a parent.
    EXPECT_FALSE(Default()->SetParent(child));
    EXPECT_EQ(Default()->GetParent(), nullptr);
}

TEST_F(StyleFixture, CopyFromTakesNameParentAndAttributesButNoLoop)
{
    CQNGridControlStyle* source = NewStyle(Default());
    f.Grid().BeginUpdate();
    source->SetName(u"source");
    dynamic_cast<IQNStyleAttribColor*>(source->GetAttrib(5, true, true))->Set(TM_COLOR::Rgb(1, 2, 3));
    f.Grid().EndUpdate();
    CQNGridControlStyle* copy = NewStyle(source, false);
    EXPECT_EQ(copy->GetName(), u"source");
    EXPECT_EQ(copy->GetParent(), Default());
    // An own-only search without creation, so finding the attribute proves it was copied and not
    // inherited.
    auto* fill = dynamic_cast<IQNStyleAttribColor*>(copy->GetAttrib(5, true, false));
    ASSERT_NE(fill, nullptr);
    EXPECT_TRUE(fill->Get() == TM_COLOR::Rgb(1, 2, 3));
    // The copy holds separate attribute objects, so editing one style leaves the other as it was.
    EXPECT_NE(copy->GetAttrib(5), source->GetAttrib(5));
    EXPECT_TRUE(Default()->HasListener(copy)) << "a copied parent is heard, not only named";
    // A style whose parent is the copy: copying it into the copy would close a loop.
    CQNGridControlStyle* below = NewStyle(copy);
    f.Grid().BeginUpdate();
    // below has no attributes of its own and its parent is copy. The attributes are still taken
    // over, which empties copy and drops its fill, while the parent is skipped and copy stays
    // under the default style.
    copy->CopyFrom(*below);
    f.Grid().EndUpdate();
    EXPECT_EQ(copy->GetParent(), Default());
    EXPECT_TRUE(copy->OwnAttribs().empty());
}

TEST_F(StyleFixture, MergeFromSkipsIdsNoStyleOfTheChainHas)
{
    CQNGridControlStyle* target = NewStyle(Default());
    CQNGridControlStyle* other = NewStyle(nullptr);
    f.Grid().BeginUpdate();
    // other has no parent to supply a class, so its attributes must be created with an explicit
    // class record.
    dynamic_cast<IQNStyleAttribVariant*>(other->CreateAttrib(30, &QN_CLASS_RECORD(CQNGridControlStyleAttribVariant)))->SetUInt(5);
    dynamic_cast<IQNStyleAttribVariant*>(other->CreateAttrib(14, &QN_CLASS_RECORD(CQNGridControlStyleAttribVariant)))->SetUInt(11);
    // Id 30 is unknown to both target and the default style, so it is dropped. Id 14 is found in
    // the default style, so target gets its own attribute with 11 while the default keeps 8.
    target->MergeFrom(*other);
    f.Grid().EndUpdate();
    EXPECT_EQ(target->GetAttrib(30), nullptr);
    ASSERT_EQ(target->OwnAttribs().size(), 1u);
    EXPECT_EQ(Variant(target, 14)->GetValue().ToInt(), 11);
    EXPECT_EQ(Variant(Default(), 14)->GetValue().ToInt(), 8);
}

TEST_F(StyleFixture, MakersReadTheChain)
{
    CTMPen pen;
    // The last argument set to true gives alpha 0x80; the next test passes false and gets 0xFF for
    // the same colour. 0xDE is the 222 of attribute 1.
    Default()->MakePen(pen, 1, 4, 3, true);
    EXPECT_EQ(pen.GetColor().ToArgb(), 0x80DEDEDEu);
    EXPECT_DOUBLE_EQ(pen.GetWidth(), 1.0);
    EXPECT_EQ(pen.GetStyle(), TM_DASH_SOLID);
    CTMBrush brush;
    Default()->MakeBrush(brush, 5, 6, 7, false);
    EXPECT_EQ(brush.GetType(), TM_BRUSH_SOLID);
    EXPECT_EQ(brush.GetColor1().ToArgb(), 0xFFFFFFFFu);
    CTMFont font;
    // The new style owns nothing, so all four parts of the font come from its parent.
    NewStyle(Default())->MakeFont(font, 13, 14, 15, 16);
    EXPECT_EQ(font, CTMFont(u"Arial", 8, 0, 3));
}

TEST_F(StyleFixture, MissingAttributesFallBackToTheDefaultValues)
{
    f.Grid().BeginUpdate();
    // With no attributes and no parent, the makers have nothing to read. Their built-in values
    // match those of a fresh default style, so pen and font come out as before.
    Default()->RemoveAll();
    f.Grid().EndUpdate();
    EXPECT_EQ(Default()->GetAttrib(1), nullptr);
    CTMPen pen;
    Default()->MakePen(pen, 1, 4, 3, false);
    EXPECT_EQ(pen.GetColor().ToArgb(), 0xFFDEDEDEu);
    EXPECT_DOUBLE_EQ(pen.GetWidth(), 1.0);
    CTMFont font;
    Default()->MakeFont(font, 13, 14, 15, 16);
    EXPECT_EQ(font, CTMFont(u"Arial", 8, 0, 3));
    // The whole removal happened inside one update, so a single undo brings back all 19
    // attributes.
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(Default()->OwnAttribs().size(), 19u);
}

TEST_F(StyleFixture, RemoveStyleAndUndo)
{
    CQNGridControlStyle* s = NewStyle(Default());
    CQNGridControlStyleManager* manager = f.kernel.GetStyleManager();
    // The default style is not counted; only the style just created is.
    EXPECT_EQ(manager->GetStyleCount(), 1u);
    f.Grid().BeginUpdate();
    manager->RemoveStyle(s);
    // Removing a removed style again must do nothing, or the count and the single undo below would
    // be wrong.
    manager->RemoveStyle(s);
    f.Grid().EndUpdate();
    // Removal only marks the style. The object stays in memory, which is why s can still be read
    // here and comes back as the same pointer after undo.
    EXPECT_TRUE(s->IsDeleted());
    EXPECT_EQ(manager->GetStyleCount(), 0u);
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_FALSE(s->IsDeleted());
    EXPECT_EQ(manager->GetStyleAt(0), s);
}

TEST_F(StyleFixture, PastedStyleWithoutItsParentTakesTheDefaultStyle)
{
    CQNGridControlStyle* parent = NewStyle(Default());
    CQNGridControlStyle* child = NewStyle(parent);
    CQNGridControlStyle* alone = NewStyle(parent);
    f.Grid().BeginUpdate();
    // The list holds the ids pasted together. child keeps its parent because that id is in the
    // same list; alone is pasted without it and falls back to the default style.
    f.kernel.GetStyleManager()->AfterPaste({parent->GetID(), child->GetID()});
    f.kernel.GetStyleManager()->AfterPaste({alone->GetID()});
    f.Grid().EndUpdate();
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_EQ(alone->GetParent(), Default());
    std::vector<std::int32_t> ids{child->GetID()};
    // The list grows in place by the parents it needs. The default style, though parent's own
    // parent, is not added.
    f.kernel.GetStyleManager()->CollectDependencies(ids);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{child->GetID(), parent->GetID()}));
}

TEST_F(StyleFixture, DefaultStyleChangeReachesTheGridOnce)
{
    f.AddColumns(3);
    f.Grid().BeginUpdate();
    for (int i = 0; i < 100; ++i)
        f.Root().InsertChild(-1);
    f.Grid().EndUpdate();
    NotificationCounter counter;
    f.Grid().AddListener(&counter); // the grid's own listeners hear no style chatter
    const std::size_t listeners = Default()->GetListenerCount();
    Variant(Default(), 14)->SetUInt(10);
    EXPECT_EQ(Default()->GetListenerCount(), listeners);
    // A hundred rows and three columns exist by now, so a bound of two shows that rows and cells
    // do not each listen to the default style.
    EXPECT_LE(listeners, 2u);
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(Variant(Default(), 14)->GetValue().ToInt(), 8);
}

// A load's repair finds the live styles by id through the table's index, casting once per
// class: on random tables of rows, cells, own styles and shared styles, some removed, it
// answers what a plain walk of the table with a cast of every object answers, in its order.
TEST(GridStyleWalk, LiveStylesFoundOncePerClassEqualThoseOfAPlainWalk)
{
    for (unsigned seed = 1; seed <= 4; ++seed) {
        GridFixture g;
        g.AddColumns(3);
        CQNGridControlStyleManager& styles = *g.kernel.GetStyleManager();
        // The default style sits at index 0, so there is always a base to pick, and the removal
        // step can spare it by drawing from index 1 upwards.
        std::vector<CQNGridControlStyle*> made{g.kernel.GetDefaultStyle()};
        std::vector<CQNGridControlNode*> nodes;
        std::mt19937 random(seed);
        for (int step = 0; step < 200; ++step) {
            g.Grid().BeginUpdate();
            switch (random() % 4) {
            case 0:
                nodes.push_back(g.Root().InsertChild(-1));
                break;
            case 1:
                made.push_back(styles.CreateStyle(made[random() % made.size()], random() % 2 == 0));
                break;
            case 2:
                // Removed styles stay in the list, so a later step may remove one again or use it
                // as a base, which widens the mix of tables tried.
                if (made.size() > 1)
                    styles.RemoveStyle(made[1 + random() % (made.size() - 1)]);
                break;
            default:
                if (!nodes.empty())
                    if (CQNGridControlCell* cell = nodes[random() % nodes.size()]->GetRow()->GetCell(random() % 3))
                        cell->GetOwnStyle();
            }
            g.Grid().EndUpdate();
        }
        std::vector<CQNGridControlStyle*> plain;
        // One caster serves the whole walk, so answers it remembers from earlier objects are
        // checked against a real cast on later ones.
        TQNCastByClass<CQNGridControlRow> asRow;
        for (const auto& [id, object] : g.kernel.GetObjectManager().GetObjects()) {
            if (auto* style = dynamic_cast<CQNGridControlStyle*>(object); style && style->IsAlive())
                plain.push_back(style);
            auto* o = dynamic_cast<CQNGridControlObject*>(object);
            // Objects of other classes make o null, and then both sides must answer null.
            EXPECT_EQ(asRow(o), dynamic_cast<CQNGridControlRow*>(o)) << "seed " << seed << ", id " << id;
        }
        // Guards against an empty comparison: two lists with next to nothing in them would match
        // without proving much.
        EXPECT_GT(plain.size(), 2u) << "seed " << seed;
        EXPECT_EQ(QNLiveStylesOf<CQNGridControlStyle>(g.kernel.GetObjectManager()), plain) << "seed " << seed;
    }
}

} // namespace
