// The grid kernel: ownership of its undo manager, Init, the default style and the update
// bracket.
#include "GridFixture.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using qn::test::GridFixture;

namespace {

// Builds grids on a given or an own undo manager and checks what setup leaves behind and how
// update brackets turn into undo steps. The fixture supplies the kernel with its registered grid
// control, root node and undo manager. Changes made between BeginUpdate and the matching outermost
// EndUpdate reach the undo manager together, and the row list is rebuilt to match. The header
// counts as a row, so a grid without nodes has a full row count of 1.
TEST(GridKernel, GivenUndoManagerIsClearedByInitAndOutlivesTheKernel)
{
    CQNStateUndoManager document;
    document.BeginUpdate();
    document.EndUpdate();
    {
        GridFixture f(&document);
        EXPECT_EQ(&f.Undo(), &document);
        // Construction leaves objects tracked but no steps, so an undo in the document cannot take
        // the grid apart.
        EXPECT_FALSE(document.HasUndo()) << "building a grid is never undoable";
        EXPECT_FALSE(document.HasRedo());
        EXPECT_GT(document.GetTrackedCount(), 0u);
    }
    // The block has ended and the fixture with it. Objects still tracked here would leave the
    // manager pointing at destroyed ones.
    EXPECT_EQ(document.GetTrackedCount(), 0u) << "the kernel's objects left the document's manager";
}

TEST(GridKernel, OwnUndoManagerWhenNoneIsGiven)
{
    GridFixture f;
    ASSERT_NE(f.kernel.GetGridControl(), nullptr);
    EXPECT_FALSE(f.Undo().HasUndo());
    // The fixture's kernel already holds its grid control, as the first check shows, so this call
    // must return false.
    EXPECT_FALSE(f.kernel.RegisterGridControl()) << "a second registration is refused";
}

// One expected attribute. In a colour row kind and number are fillers that are not compared,
// whereas in a variant row kQNVariantEmpty is a real expectation: the attribute exists but holds
// no value.
struct DefaultAttribCase {
    std::int32_t id;
    EQNVariantKind kind; // for variant attributes
    double number;
    bool isColor;
    TM_COLOR color;
};

TEST(GridKernel, InitFillsTheDefaultStyle)
{
    GridFixture f;
    CQNGridControlStyle* style = f.kernel.GetDefaultStyle();
    ASSERT_NE(style, nullptr);
    // The table below lists ids 1 to 19, so this count rules out any further attribute. A new
    // default needs both a row there and a higher number here.
    EXPECT_EQ(style->OwnAttribs().size(), 19u);
    const DefaultAttribCase cases[] = {
        {1, kQNVariantEmpty, 0, true, TM_COLOR::Rgb(222, 222, 222)},
        {2, kQNVariantEmpty, 0, true, TM_COLOR::Rgb(0, 0, 0)},
        {3, kQNVariantDouble, 1.0, false, {}},
        {4, kQNVariantUInt, 1, false, {}},
        {5, kQNVariantEmpty, 0, true, TM_COLOR::Rgb(255, 255, 255)},
        {6, kQNVariantEmpty, 0, true, TM_COLOR::Rgb(0, 0, 0)},
        {7, kQNVariantUInt, 1, false, {}},
        {8, kQNVariantEmpty, 0, true, TM_COLOR::Rgb(0, 0, 0)},
        {9, kQNVariantEmpty, 0, true, TM_COLOR::Rgb(0, 0, 0)},
        {10, kQNVariantUInt, 1, false, {}},
        {11, kQNVariantEmpty, 0, false, {}},
        {12, kQNVariantDouble, 1.57, false, {}},
        {13, kQNVariantString, 0, false, {}},
        {14, kQNVariantUInt, 8, false, {}},
        {15, kQNVariantEmpty, 0, false, {}},
        {16, kQNVariantUInt, 3, false, {}},
        {17, kQNVariantEmpty, 0, false, {}},
        {18, kQNVariantEmpty, 0, true, TM_COLOR::Rgb(0, 0, 0)},
        {19, kQNVariantEmpty, 0, false, {}},
    };
    for (const DefaultAttribCase& c : cases) {
        SCOPED_TRACE(c.id);
        IQNStyleAttrib* attrib = style->GetAttrib(c.id, true, false);
        ASSERT_NE(attrib, nullptr);
        EXPECT_EQ(attrib->GetId(), c.id);
        if (c.isColor) {
            // The cast is the type check: it gives null when the attribute is not a colour.
            auto* color = dynamic_cast<IQNStyleAttribColor*>(attrib);
            ASSERT_NE(color, nullptr);
            EXPECT_TRUE(color->Get() == c.color);
            EXPECT_EQ(color->Get().kind, 1);
            continue;
        }
        auto* variant = dynamic_cast<IQNStyleAttribVariant*>(attrib);
        ASSERT_NE(variant, nullptr);
        EXPECT_EQ(variant->GetValue().GetKind(), c.kind);
        EXPECT_DOUBLE_EQ(variant->GetValue().ToDouble(), c.number);
    }
    // The loop sees only the kind of attribute 13 and its conversion to 0, so the text needs a
    // check of its own.
    EXPECT_EQ(dynamic_cast<IQNStyleAttribVariant*>(style->GetAttrib(13))->GetValue().GetString(), u"Arial");
}

TEST(GridUpdate, NestedBracketsAreOneUndoStep)
{
    GridFixture f;
    f.AddColumns(2);
    ASSERT_TRUE(f.Undo().HasUndo());
    // Adding the columns has left undo steps; without clearing them the count of 1 below would not
    // be that of the bracket alone.
    f.Undo().ClearAll();
    CQNGridControl& grid = f.Grid();
    grid.BeginUpdate();
    CQNGridControlNode* a = f.Root().InsertChild(-1);
    grid.BeginUpdate();
    CQNGridControlNode* b = a->InsertChild(-1);
    static_cast<CQNGridControlCell*>(b->GetRow()->GetChild(1))->SetText(u"x");
    grid.EndUpdate();
    // The inner end only takes the count from 2 to 1.
    EXPECT_EQ(grid.GetUpdateCount(), 1);
    EXPECT_FALSE(f.Undo().HasUndo()) << "nothing is recorded before the outermost end";
    grid.EndUpdate();
    EXPECT_EQ(f.Undo().GetUndoCount(), 1);
    // The header, a, and its child b.
    EXPECT_EQ(grid.GetFullRowCount(), 3);
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(f.Root().GetChildCount(), 0);
    EXPECT_EQ(grid.GetFullRowCount(), 1) << "the rows are rebuilt after undo";
    ASSERT_TRUE(f.Undo().Redo());
    EXPECT_EQ(grid.GetFullRowCount(), 3);
}

TEST(GridUpdate, CancelRollsBackAndTheNextBracketCommits)
{
    GridFixture f;
    f.AddColumns(1);
    CQNGridControl& grid = f.Grid();
    const int undoSteps = f.Undo().GetUndoCount();
    grid.BeginUpdate();
    grid.BeginUpdate();
    f.Root().InsertChild(-1);
    // Cancels in the inner bracket, where the node was inserted. The outer one still has to be
    // closed with EndUpdate, and that normal end must not commit the node.
    grid.CancelUpdate();
    grid.EndUpdate();
    EXPECT_EQ(f.Root().GetChildCount(), 0);
    EXPECT_EQ(grid.GetFullRowCount(), 1) << "no row of the cancelled bracket stays listed";
    EXPECT_EQ(f.Undo().GetUndoCount(), undoSteps);
    // A cancel must not carry over: this fresh bracket keeps its node and adds exactly one step.
    grid.BeginUpdate();
    f.Root().InsertChild(-1);
    grid.EndUpdate();
    EXPECT_EQ(f.Root().GetChildCount(), 1);
    EXPECT_EQ(f.Undo().GetUndoCount(), undoSteps + 1);
}

} // namespace
