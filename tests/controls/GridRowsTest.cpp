// Rows, cells and the row tree.
#include "GridFixture.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>

using qn::test::GridFixture;

namespace {

// The three columns exist before a test inserts its first row, so each row starts with three
// cells. The header takes full row index 0, which puts the first inserted row at 1.
struct RowsFixture : ::testing::Test {
    RowsFixture() { f.AddColumns(3, 1); }
    // An index of -1 appends. The update is closed before the node is returned because new rows
    // enter the row list only when an update ends; callers can therefore ask for indexes and
    // counts straight away.
    CQNGridControlNode* Insert(CQNGridControlNode* parent, int index = -1)
    {
        f.Grid().BeginUpdate();
        CQNGridControlNode* node = parent->InsertChild(index);
        f.Grid().EndUpdate();
        return node;
    }
    // The cast is unchecked and GetChild answers null past the last column, so the column must be
    // one the row has.
    CQNGridControlCell* Cell(CQNGridControlNode* node, int column)
    {
        return static_cast<CQNGridControlCell*>(node->GetRow()->GetChild(column));
    }
    GridFixture f;
};

TEST_F(RowsFixture, NewRowHasDefaultHeightAndOneReadOnlyLeftCellPerColumn)
{
    CQNGridControlNode* node = Insert(&f.Root());
    CQNGridControlRow* row = node->GetRow();
    EXPECT_DOUBLE_EQ(row->GetHeight(), 20.0);
    ASSERT_EQ(row->GetChildCount(), 3);
    for (int c = 0; c < 3; ++c) {
        CQNGridControlCell* cell = Cell(node, c);
        // The two low bits hold the horizontal alignment, so 0x41 & 3 gives the 1 expected below,
        // and 0x40 is the one other bit set.
        EXPECT_EQ(cell->GetFlags(), 0x41u);
        EXPECT_TRUE(cell->IsReadOnly());
        EXPECT_EQ(cell->GetHAlign(), 1u);
        EXPECT_EQ(cell->GetText(), u"");
        EXPECT_EQ(cell->GetColumnIndex(), c);
        EXPECT_EQ(cell->GetRow(), row);
    }
    // An index past the last cell answers null, which lets callers probe without checking the
    // count first.
    EXPECT_EQ(row->GetChild(3), nullptr);
    EXPECT_EQ(row->GetIndex(), 1);
    EXPECT_EQ(f.Grid().GetRow(0), f.Grid().GetHeaderRow());
}

TEST_F(RowsFixture, FlagFieldsWriteAlignmentsAndBits)
{
    CQNGridControlCell* cell = Cell(Insert(&f.Root()), 0);
    f.Grid().BeginUpdate();
    cell->SetFlags(kGridCellReadOnly, false);
    // The arguments are mask, value and shift. Mask 3 with shift 0 covers the horizontal
    // alignment; mask 12 with shift 2 covers the vertical one, where the value 2 is stored as 8.
    cell->SetFlagField(3, 3, 0);
    cell->SetFlagField(12, 2, 2);
    f.Grid().EndUpdate();
    EXPECT_FALSE(cell->IsReadOnly());
    EXPECT_EQ(cell->GetHAlign(), 3u);
    EXPECT_EQ(cell->GetVAlign(), 2u);
    // Writing the two fields must leave the bits outside their masks alone.
    EXPECT_FALSE(cell->IsChecked());
}

TEST_F(RowsFixture, HeaderCellsAnswerTheCaptions)
{
    CQNGridControlRow* header = f.Grid().GetHeaderRow();
    auto* cell = static_cast<CQNGridControlCell*>(header->GetChild(2));
    f.Grid().BeginUpdate();
    cell->SetText(u"stored");
    f.Grid().EndUpdate();
    // A header cell reads its text from the column, so text set on the cell itself never shows
    // through.
    EXPECT_EQ(cell->GetText(), u"C2");
}

struct HeightCase {
    const char* name;
    double minHeight; // applied first with SetMinHeight, NaN for none
    double set;
    double expected;
    int notifications;
};

// Counts height messages and keeps the old height that came with the last one. A test attaches it
// to a single row, after the setup changes, so that the count covers just the call being tested.
class HeightCounter : public CQNListener {
public:
    bool OnNotify(CQNBroadcaster*, CQNNotification* n) override
    {
        // The class is tested before the cast, since the listener may hear notifications of other
        // kinds; code 1 is the height change.
        if (n->IsKindOf(&QN_CLASS_RECORD(CQNNotificationMessage)) && static_cast<CQNNotificationMessage*>(n)->GetCode() == 1) {
            ++count;
            // The second message value is the address of a double. The number is copied out here,
            // so nothing depends on how long that address stays good.
            old = *reinterpret_cast<double*>(static_cast<CQNNotificationMessage*>(n)->GetSecond());
        }
        return false;
    }
    int count = 0;
    // No case has a height of -1, so a message that never came cannot pass for one that carried
    // 20.
    double old = -1;
};

TEST_F(RowsFixture, SetHeightKeepsToTheLimits)
{
    const HeightCase cases[] = {
        {"below the minimum", 20, 10, 20, 0},
        {"no upper bound", 20, 500, 500, 1},
        {"change within 1e-6 is none", -1, 20 + 5e-7, 20, 0},
        {"plain change", -1, 33, 33, 1},
    };
    for (const HeightCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a row of its own, which starts at the default height of 20 that the
        // old-height check below relies on.
        CQNGridControlRow* row = Insert(&f.Root())->GetRow();
        f.Grid().BeginUpdate();
        // Both -1 and NaN fail this comparison, so either one leaves the row with the minimum it
        // was created with.
        if (c.minHeight >= 0)
            row->SetMinHeight(c.minHeight);
        f.Grid().EndUpdate();
        HeightCounter counter;
        // The listener joins after the minimum has been set and that update has ended, so a height
        // change caused by the minimum is not counted.
        row->AddListener(&counter);
        f.Grid().BeginUpdate();
        row->SetHeight(c.set);
        f.Grid().EndUpdate();
        // The comparison allows only a few units in the last place, so 20 + 5e-7 would fail it:
        // the tiny change must be dropped, not merely go unannounced.
        EXPECT_DOUBLE_EQ(row->GetHeight(), c.expected);
        EXPECT_EQ(counter.count, c.notifications);
        if (c.notifications) {
            EXPECT_DOUBLE_EQ(counter.old, 20.0) << "the old height travels with the message";
        }
    }
}

TEST_F(RowsFixture, RaisingTheMinimumGrowsTheRow)
{
    CQNGridControlRow* row = Insert(&f.Root())->GetRow();
    f.Grid().BeginUpdate();
    // The lower limit is lifted first so that a height of 6 can be stored. The growth to 20 at the
    // end then comes from the last SetMinHeight and not from the default height.
    row->SetMinHeight(-1);
    row->SetHeight(6);
    row->SetMinHeight(20);
    f.Grid().EndUpdate();
    EXPECT_DOUBLE_EQ(row->GetHeight(), 20.0);
}

// Styles form a chain: the cell's own style inherits the row's own style, which inherits the
// kernel's default style. An object without its own style answers the nearest one above it.
TEST_F(RowsFixture, StyleIdZeroMeansTheDefaultStyleAndOwnStylesInheritIt)
{
    CQNGridControlRow* row = Insert(&f.Root())->GetRow();
    CQNGridControlStyle* def = f.kernel.GetDefaultStyle();
    f.Grid().BeginUpdate();
    row->SetStyleId(0);
    f.Grid().EndUpdate();
    EXPECT_EQ(row->GetStyle(), def);
    EXPECT_FALSE(row->HasOwnStyle());
    f.Grid().BeginUpdate();
    // The first call creates the style and so changes the row, which is why it sits inside an
    // update. The later call finds the style already there and needs none.
    IQNStyle* own = row->GetOwnStyle();
    f.Grid().EndUpdate();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(row->HasOwnStyle());
    EXPECT_EQ(own->GetParent(), def);
    EXPECT_EQ(row->GetStyle(), own);
    EXPECT_EQ(row->GetOwnStyle(), own) << "made once";
    // A cell that follows its row reads the row's style, and its own style inherits it.
    CQNGridControlCell* cell = static_cast<CQNGridControlCell*>(row->GetChild(1));
    EXPECT_EQ(cell->GetStyle(), own);
    // With true the cell answers just its own style, without falling back to the row, and it has
    // none yet.
    EXPECT_EQ(cell->GetStyle(true), nullptr);
    f.Grid().BeginUpdate();
    IQNStyle* cellOwn = cell->GetOwnStyle();
    f.Grid().EndUpdate();
    EXPECT_EQ(cellOwn->GetParent(), own);
}

TEST_F(RowsFixture, RowsAndCellsOnTheDefaultStyleDoNotListenToIt)
{
    // Twenty rows with three cells each would add 80 listeners if every row and cell registered
    // itself with the default style.
    for (int i = 0; i < 20; ++i)
        Insert(&f.Root());
    CQNGridControlStyle* def = f.kernel.GetDefaultStyle();
    // The grid control, plus nothing per row or cell.
    EXPECT_LE(def->GetListenerCount(), 2u);
    EXPECT_TRUE(def->HasListener(&f.Grid()));
    CQNGridControlRow* row = f.Root().GetChildNode(0)->GetRow();
    f.Grid().BeginUpdate();
    auto* own = static_cast<CQNGridControlStyle*>(row->GetOwnStyle());
    f.Grid().EndUpdate();
    // Changes travel down the chain: the default style tells the own style, which tells its row.
    // Only a row with its own style therefore pays for a listener.
    EXPECT_TRUE(own->HasListener(row));
    EXPECT_TRUE(def->HasListener(own)) << "a change of the default style reaches the own style";
}

// The tree is a chain of three nodes, which with the header makes 4 full rows. Removing the top
// one must take the whole chain out, leaving only the header, and a single undo must bring back
// structure, text and row count together.
TEST_F(RowsFixture, RemovingANodeAndUndoingBringsTheSubtreeBack)
{
    CQNGridControlNode* a = Insert(&f.Root());
    CQNGridControlNode* b = Insert(a);
    Insert(b);
    f.Grid().BeginUpdate();
    static_cast<CQNGridControlCell*>(b->GetRow()->GetChild(2))->SetText(u"keep");
    f.Grid().EndUpdate();
    // The description is taken after the text edit and before the removal, so it is the state that
    // one undo step must reach.
    const std::string before = qn::test::DescribeTree(f.Grid());
    EXPECT_EQ(f.Grid().GetFullRowCount(), 4);

    f.Grid().BeginUpdate();
    f.Root().RemoveChild(0);
    f.Grid().EndUpdate();
    // The pointers taken earlier are still used after the removal and after the undo: the node is
    // marked deleted and later revived as the same object, not replaced by a copy.
    EXPECT_TRUE(a->IsDeleted());
    EXPECT_TRUE(a->GetRow()->IsDeleted());
    EXPECT_EQ(f.Grid().GetFullRowCount(), 1);
    EXPECT_EQ(a->GetChildCount(), 0) << "a deleted node's record reads as null";

    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_FALSE(a->IsDeleted());
    EXPECT_EQ(qn::test::DescribeTree(f.Grid()), before);
    EXPECT_EQ(f.Grid().GetFullRowCount(), 4);
}

struct MoveCase {
    const char* name;
    int from;        // index of the moved child of the root
    int to;          // target index
    bool intoFirst;  // move under the first child instead of the root
    std::vector<int> expected; // the root's children, by their original index
};

// The target index counts the children as they stand before the move. Moving 0 to 2 takes the node
// out and puts it before the child that was at 2, giving {1, 0, 2} and not {1, 2, 0}. A refused
// move leaves the tree exactly as it was.
TEST_F(RowsFixture, MoveNodeReordersAndRefusesLoops)
{
    const MoveCase cases[] = {
        {"forward lands before the target", 0, 2, false, {1, 0, 2}},
        {"backward", 2, 0, false, {2, 0, 1}},
        {"same place", 1, 1, false, {0, 1, 2}},
        {"past the count is refused", 0, 4, false, {0, 1, 2}},
        {"under another node", 2, 0, true, {0, 1}},
        {"into its own subtree is refused", 0, 0, true, {0, 1, 2}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        f.Grid().BeginUpdate();
        // Each case starts from three new children, since an earlier move may have reordered or
        // nested the previous ones.
        f.Root().RemoveAllChildren();
        std::vector<CQNGridControlNode*> nodes;
        for (int i = 0; i < 3; ++i)
            nodes.push_back(f.Root().InsertChild(-1));
        f.Grid().EndUpdate();
        // In the last case the moved node is itself the target, the shortest possible loop.
        CQNGridControlNode* target = c.intoFirst ? nodes[0] : &f.Root();
        f.Grid().BeginUpdate();
        nodes[static_cast<std::size_t>(c.from)]->MoveTo(target, c.to);
        f.Grid().EndUpdate();
        // Children are recognised by pointer and written as their original numbers. A node that
        // moved below another is no longer a child of the root and drops out, hence {0, 1} when
        // child 2 goes under child 0.
        std::vector<int> order;
        for (int i = 0; i < f.Root().GetChildCount(); ++i)
            for (int k = 0; k < 3; ++k)
                if (f.Root().GetChildNode(i) == nodes[static_cast<std::size_t>(k)])
                    order.push_back(k);
        EXPECT_EQ(order, c.expected);
        for (CQNGridControlNode* n : nodes)
            EXPECT_LE(n->GetLevel(), 2);
    }
}

TEST_F(RowsFixture, TreeQueries)
{
    CQNGridControlNode* a = Insert(&f.Root());
    CQNGridControlNode* b = Insert(a);
    // Inserting at 0 puts c ahead of b although it was made later; the row order checked at the
    // end follows the tree, not the time of creation.
    CQNGridControlNode* c = Insert(a, 0);
    EXPECT_EQ(f.Root().GetLevel(), 0);
    EXPECT_EQ(b->GetLevel(), 2);
    EXPECT_EQ(c->GetIndexInParent(), 0);
    EXPECT_EQ(b->GetIndexInParent(), 1);
    // The root has no parent, so it answers -1 instead of a place.
    EXPECT_EQ(f.Root().GetIndexInParent(), -1);
    EXPECT_TRUE(b->IsUnder(a));
    // A node counts as under itself, which is what callers get when they use this test to refuse a
    // move into its own subtree.
    EXPECT_TRUE(b->IsUnder(b));
    EXPECT_FALSE(a->IsUnder(b));
    EXPECT_EQ(f.Grid().GetNodeOfRow(b->GetRow()), b);
    // The header row belongs to the root, so looking up its node gives the root and not null.
    EXPECT_EQ(f.Grid().GetNodeOfRow(f.Grid().GetHeaderRow()), &f.Root());
    EXPECT_EQ(f.Grid().GetNodeOfRow(nullptr), nullptr);
    // Tree order: a, c, b.
    EXPECT_EQ(a->GetRow()->GetIndex(), 1);
    EXPECT_EQ(c->GetRow()->GetIndex(), 2);
    EXPECT_EQ(b->GetRow()->GetIndex(), 3);
    EXPECT_EQ(f.Grid().GetRow(4), nullptr);
}

// The column has to reach three kinds of row: the header, a row already listed, and a row created
// earlier in the same update that is not in the list yet. The new cell comes last in each, at
// index 3.
TEST_F(RowsFixture, AddingAColumnGivesEveryRowACell)
{
    CQNGridControlNode* a = Insert(&f.Root());
    f.Grid().BeginUpdate();
    CQNGridControlNode* b = a->InsertChild(-1); // listed only when the update ends
    f.Grid().AddColumn(10, u"late");
    f.Grid().EndUpdate();
    for (CQNGridControlRow* row : {f.Grid().GetHeaderRow(), a->GetRow(), b->GetRow()}) {
        ASSERT_EQ(row->GetChildCount(), 4);
        EXPECT_EQ(static_cast<CQNGridControlCell*>(row->GetChild(3))->GetColumnIndex(), 3);
    }
}

// A cell names its row and its place in the row's list as the list stands: after a column
// put in before it, the undo and redo of that, its node removed and brought back, a reload.
TEST_F(RowsFixture, ACellNamesItsRowAndPlaceAsTheRowListsIt)
{
    CQNGridControlNode* node = Insert(&f.Root());
    CQNGridControlRow* row = node->GetRow();
    CQNGridControlCell* cell = Cell(node, 1);
    f.Grid().BeginUpdate();
    cell->SetText(u"mine");
    f.Grid().EndUpdate();
    // Reads both answers anew at each call, so a remembered row or index in the cell would be
    // caught.
    const auto place = [&] { return std::pair(cell->GetRow(), cell->GetColumnIndex()); };
    // The edit is passed as a plain function pointer, so the lambdas handed in cannot capture and
    // receive the fixture and node as arguments. A null edit only checks the place, for steps made
    // by undo or redo.
    const auto step = [&](void (*edit)(GridFixture&, CQNGridControlNode*), const char* name,
                          std::pair<CQNGridControlRow*, int> expected) {
        SCOPED_TRACE(name);
        if (edit) {
            f.Grid().BeginUpdate();
            edit(f, node);
            f.Grid().EndUpdate();
        }
        EXPECT_EQ(place(), expected);
    };
    // The new column goes in at 0, so the cell moves from place 1 to 2 without being touched
    // itself.
    step([](GridFixture& g, CQNGridControlNode*) { g.Grid().InsertColumn(0, 30.0, u"first"); }, "column before it",
         {row, 2});
    ASSERT_TRUE(f.Undo().Undo());
    step(nullptr, "that undone", {row, 1});
    ASSERT_TRUE(f.Undo().Redo());
    step(nullptr, "redone", {row, 2});
    // Once its node is gone the cell belongs to no row, and answers null and -1 rather than its
    // former place.
    step([](GridFixture& g, CQNGridControlNode*) { g.Root().RemoveChild(0); }, "node removed", {nullptr, -1});
    ASSERT_TRUE(f.Undo().Undo());
    step(nullptr, "removal undone", {row, 2});

    // Loading builds new objects, so the cell is looked up by place: 2, because the inserted
    // column is still there.
    GridFixture read;
    ASSERT_TRUE(qn::test::LoadGrid(read.kernel, qn::test::StoreGrid(f.kernel)));
    CQNGridControlRow* loaded = read.Root().GetChildNode(0)->GetRow();
    auto* loadedCell = static_cast<CQNGridControlCell*>(loaded->GetChild(2));
    EXPECT_EQ(loadedCell->GetText(), u"mine");
    EXPECT_EQ(loadedCell->GetRow(), loaded);
    EXPECT_EQ(loadedCell->GetColumnIndex(), 2);
    // Storing what was loaded must give the same size again, so a round trip neither drops nor
    // adds data.
    EXPECT_EQ(qn::test::StoreGrid(read.kernel).size(), qn::test::StoreGrid(f.kernel).size());
}

// The widths painting measured stay with their cells while cells come and go in the row: a
// cell never answers another's width, nor one of the cell of the same place in another row,
// and a new cell answers none until painted.
TEST_F(RowsFixture, PaintedTextWidthsStayWithTheirCells)
{
    CQNGridControlRow* row = Insert(&f.Root())->GetRow();
    CQNGridControlRow* other = Insert(&f.Root())->GetRow();
    std::map<const CQNGridControlCell*, double> painted; // the last width set per cell
    // The fixed seed repeats the same sequence on every run, so a failing step can be reproduced.
    std::mt19937 random(1217);
    for (int step = 0; step < 300; ++step) {
        const int count = row->GetChildCount();
        // Of the four choices, 0 inserts a cell, 1 removes one, and 2 and 3 set a width. The
        // bounds keep the row between 1 and 12 cells, so there is a cell to measure at each step.
        const unsigned pick = random() % 4;
        f.Grid().BeginUpdate();
        if (pick == 0 && count < 12)
            row->InsertCell(static_cast<int>(random() % static_cast<unsigned>(count + 1)));
        else if (pick == 1 && count > 1)
            row->RemoveCell(static_cast<int>(random() % static_cast<unsigned>(count)));
        f.Grid().EndUpdate();
        if (pick >= 2 && row->GetChildCount() > 0) {
            const int c = static_cast<int>(random() % static_cast<unsigned>(row->GetChildCount()));
            auto* cell = static_cast<CQNGridControlCell*>(row->GetChild(c));
            // Each step uses another width and none is 0, so a width that slipped to a
            // neighbouring cell cannot match by chance or look like an unpainted cell.
            const double width = 1.0 + step;
            cell->SetTextExtent(width);
            painted[cell] = width;
        }
        // All cells are checked after each step, not just the one touched, because an insert or
        // removal shifts the places of the others.
        for (int c = 0; c < row->GetChildCount(); ++c) {
            auto* cell = static_cast<CQNGridControlCell*>(row->GetChild(c));
            const auto held = painted.find(cell);
            ASSERT_EQ(cell->GetTextExtent(), held == painted.end() ? 0.0 : held->second)
                << "step " << step << ", cell " << c;
        }
    }
    // This row was never measured, so any width here would have leaked from the same place in the
    // first row.
    for (int c = 0; c < other->GetChildCount(); ++c)
        EXPECT_EQ(static_cast<CQNGridControlCell*>(other->GetChild(c))->GetTextExtent(), 0.0);
}

// Each node is the only child of the one before, 20000 levels deep. Code that called itself once
// per level could run out of stack here when the update ends, when the level is read, or in
// Reattach, which is called last for that reason.
TEST_F(RowsFixture, DeepChainsNeedNoRecursion)
{
    f.Grid().BeginUpdate();
    CQNGridControlNode* node = &f.Root();
    for (int i = 0; i < 20000; ++i)
        node = node->InsertChild(-1);
    f.Grid().EndUpdate();
    EXPECT_EQ(f.Grid().GetFullRowCount(), 20001);
    EXPECT_EQ(node->GetLevel(), 20000);
    f.Root().Reattach();
}

// Both row lists as the grid answers them: every full row with its index, level, shown flag
// and layout place, every layout row with its top, and the content's bottom.
std::string RowLists(CQNGridControl& grid)
{
    // One line per row makes the two lists comparable as plain text, and a mismatch shows the rows
    // that differ.
    std::ostringstream out;
    for (int i = 0; i < grid.GetFullRowCount(); ++i) {
        CQNGridControlRow* row = grid.GetRow(i);
        const CQNGridControlNode* node = grid.GetNodeOfRow(row);
        out << "full " << i << " row " << row->GetID() << " index " << row->GetIndex() << " level "
            << (node ? node->GetLevel() : -1) << " shown " << row->IsVisible() << " at " << row->GetVisibleIndex() << "\n";
    }
    for (int i = 0; i < grid.GetLayoutRowCount(); ++i) {
        // The layout call fills this in; starting at -1 makes a top that was not set visible in
        // the text.
        double top = -1.0;
        const CQNGridControlRow* row = grid.GetLayoutRowAt(i, top);
        out << "layout " << i << " row " << row->GetID() << " top " << top << "\n";
    }
    out << "bottom " << grid.GetContentBottom() << "\n";
    return out.str();
}

// Rows answer the places the lists hold them at: rows a splice moved are renumbered when
// read, so a read right after one must see the move.
std::string PlacesNotAsListed(CQNGridControl& grid)
{
    // Mismatches are collected instead of stopping at the first, so an empty string means that the
    // lists agree and any other shows the whole damage at once.
    std::ostringstream out;
    int laidOut = 0;
    for (int i = 0; i < grid.GetFullRowCount(); ++i) {
        CQNGridControlRow* row = grid.GetRow(i);
        if (row->GetIndex() != i)
            out << "full row " << i << " answers " << row->GetIndex() << "\n";
        // A negative place means that the row is not laid out, as for a row under a collapsed node
        // or one of no height.
        if (const int place = row->GetVisibleIndex(); place >= 0) {
            ++laidOut;
            if (grid.GetLayoutRow(place) != row)
                out << "full row " << i << " claims layout place " << place << "\n";
        }
    }
    // The first loop goes from row to place and this one from place to row; together with the
    // count below they show that the two match one to one.
    for (int i = 0; i < grid.GetLayoutRowCount(); ++i)
        if (grid.GetLayoutRow(i)->GetVisibleIndex() != i)
            out << "layout row " << i << " answers " << grid.GetLayoutRow(i)->GetVisibleIndex() << "\n";
    if (laidOut != grid.GetLayoutRowCount())
        out << laidOut << " rows claim a layout place of " << grid.GetLayoutRowCount() << "\n";
    return out.str();
}

// Random inserts, removals, moves, collapses and blocks of them, with undo and redo between:
// after each step every row answers its place, and the lists equal what a rebuild from the
// tree gives (after every step, or only now and then so that splices follow splices).
TEST_F(RowsFixture, RandomTreeEditsWithUndoAndRedoLeaveTheRowsAsARebuildLaysThem)
{
    struct Case {
        unsigned seed;
        // With 1 the lists are compared with a rebuild after each step. With 9 that happens at
        // steps 0, 9, 18 and so on, so an error has several splices in which to build up before a
        // rebuild would wipe it out.
        int rebuildEvery;
        // Some blocks are a subtree pasted whole: many nodes noted, one splice.
        bool pastes;
    };
    for (const Case c : {Case{1, 1, false}, Case{2, 1, false}, Case{3, 1, false}, Case{4, 1, false}, Case{5, 9, true},
                         Case{6, 9, true}, Case{7, 40, true}, Case{8, 1, true}}) {
        const unsigned seed = c.seed;
        SCOPED_TRACE(seed);
        GridFixture g;
        g.AddColumns(2, 1);
        CQNGridControl& grid = g.Grid();
        std::mt19937 random(seed);
        // Gives a number from 0 to n - 1, and 0 for an empty range, so the remainder never divides
        // by zero.
        const auto pick = [&](int n) { return n > 0 ? static_cast<int>(random() % static_cast<unsigned>(n)) : 0; };
        // Undo lets go of the nodes it took back: each pick is made from the tree as it stands.
        const auto anyLiveNode = [&]() -> CQNGridControlNode* {
            std::vector<CQNGridControlNode*> nodes{&g.Root()};
            for (std::size_t i = 0; i < nodes.size(); ++i)
                for (int k = 0; k < nodes[i]->GetChildCount(); ++k)
                    nodes.push_back(nodes[i]->GetChildNode(k));
            return nodes[static_cast<std::size_t>(pick(static_cast<int>(nodes.size())))];
        };
        // One random edit, to be called inside an update: two chances in six to insert, one to
        // remove, two to move and one to toggle a node.
        const auto edit = [&] {
            CQNGridControlNode* node = anyLiveNode();
            switch (pick(6)) {
            case 0:
            case 1: {
                // The index runs from -1, which appends, to the child count. With 3 children,
                // pick(5) - 1 gives -1 to 3.
                CQNGridControlNode* child = node->InsertChild(pick(node->GetChildCount() + 2) - 1);
                // Rows of other heights, and one of none, which is listed but never laid out.
                if (const int kind = pick(8); kind == 0) {
                    // The minimum has to be lifted first, or it would hold the row above 0.
                    child->GetRow()->SetMinHeight(-1.0);
                    child->GetRow()->SetHeight(0.0);
                } else if (kind < 4) {
                    child->GetRow()->SetHeight(20.0 + 5.0 * kind);
                }
                break;
            }
            case 2:
                if (node->GetChildCount() > 0)
                    node->RemoveChild(pick(node->GetChildCount()));
                break;
            case 3:
            case 4: {
                CQNGridControlNode* parent = anyLiveNode();
                // The root cannot be moved. The chosen parent may be the node itself or lie below
                // it; such a move is refused, and the lists must come through that unharmed too.
                if (node != &g.Root())
                    node->MoveTo(parent, pick(parent->GetChildCount() + 1));
                break;
            }
            default:
                if (node != &g.Root())
                    grid.SetNodeExpanded(node, !node->IsExpanded());
                break;
            }
        };
        for (int step = 0; step < 400; ++step) {
            // The first 40 steps are single edits, so there is a tree and some history before
            // blocks, undo and redo begin. After that, five draws in ten are single edits, two are
            // blocks, and one each is an expand, an undo and a redo.
            const int what = step < 40 ? 0 : pick(10);
            if (what <= 4) {
                grid.BeginUpdate();
                edit();
                grid.EndUpdate();
            } else if (what <= 6 && c.pastes && pick(2) == 0) {
                grid.BeginUpdate();
                CQNGridControlNode* parent = anyLiveNode();
                CQNGridControlNode* pasted = parent->InsertChild(pick(parent->GetChildCount() + 1));
                // The inner loop fills each new child until it has two of its own, so a paste adds
                // 1 + 20 + 40 = 61 nodes in one update.
                for (int i = 0; i < 20; ++i)
                    for (CQNGridControlNode* child = pasted->InsertChild(-1); child->GetChildCount() < 2;)
                        child->InsertChild(-1);
                grid.EndUpdate();
            } else if (what <= 6) {
                // A block: a few edits, or more than are worth a splice each.
                const int count = pick(3) == 0 ? 20 : 2 + pick(3);
                grid.BeginUpdate();
                for (int i = 0; i < count; ++i)
                    edit();
                grid.EndUpdate();
            } else if (what == 7) {
                grid.SetNodeExpanded(anyLiveNode(), pick(2) == 0);
            } else if (what == 8) {
                // The result is not checked, here or for redo, since there may be nothing to take
                // back or repeat at this point.
                g.Undo().Undo();
            } else {
                g.Undo().Redo();
            }
            SCOPED_TRACE(step);
            // This runs before the rebuild and also on steps that skip it; a rebuild would
            // renumber the rows and hide a stale place.
            ASSERT_EQ(PlacesNotAsListed(grid), "");
            if (step % c.rebuildEvery != 0)
                continue;
            // The text must be taken first, as the rebuild replaces the lists that it describes.
            const std::string kept = RowLists(grid);
            grid.RebuildRowsNow();
            ASSERT_EQ(kept, RowLists(grid));
        }
    }
}

} // namespace
