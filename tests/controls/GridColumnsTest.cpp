// Columns, the display order, fixed columns, sorting state and the header.
#include "GridFixture.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using qn::test::GridFixture;

namespace {

// Builds small grids in code and checks how column index, display position, width, fixed count,
// sort state and header visibility respond to calls on the grid. An index identifies a column,
// while a position says where it is shown; -1 stands for hidden or not found. Tests make their own
// GridFixture, whose AddColumns gives column i the caption "C" plus i and a width of 50 + i, which
// is where expected values such as 51.0 come from. Structural changes are bracketed by BeginUpdate
// and EndUpdate, and undo checks compare step counts taken before and after a call.
TEST(GridColumns, AddColumnAppendsAtTheMatchingPosition)
{
    GridFixture f;
    CQNGridControl& g = f.Grid();
    g.BeginUpdate();
    EXPECT_EQ(g.AddColumn(40, u"Name"), 0);
    EXPECT_EQ(g.AddColumn(41, u"Start"), 1);
    EXPECT_EQ(g.AddColumn(42, u"Finish"), 2);
    g.EndUpdate();
    EXPECT_EQ(g.GetColumn(2)->GetPosition(), 2);
    EXPECT_EQ(g.GetColumn(2)->GetCaption(), u"Finish");
    EXPECT_DOUBLE_EQ(g.GetColumn(1)->GetWidth(), 41.0);
    EXPECT_EQ(g.GetColumn(3), nullptr);
    EXPECT_EQ(g.GetColumn(-1), nullptr);
    EXPECT_EQ(g.GetColumnIndexAt(3), -1);
    EXPECT_EQ(g.GetColumnAtPosition(1), g.GetColumn(1));
}

// One row of the move table: expected lists column indices from left to right, so a hidden column
// is missing from it.
struct MoveColumnCase {
    const char* name;
    int fixed;
    std::vector<std::pair<int, int>> moves; // (index, position) in order
    std::vector<int> expected;
};

TEST(GridColumns, MoveColumnKeepsTheDisplayOrder)
{
    // With one fixed column, moving index 3 to position 0 gives {0, 3, 1, 2, 4}: column 0 keeps
    // its place and the moved one takes the first position after it.
    const MoveColumnCase cases[] = {
        {"4 to 1", 0, {{4, 1}}, {0, 1, 4, 2, 3}},
        {"1 to 3", 0, {{1, 3}}, {0, 2, 3, 1, 4}},
        {"hide 2", 0, {{2, -1}}, {0, 1, 3, 4}},
        {"hidden column shown past the end goes last", 0, {{2, -1}, {2, 99}}, {0, 1, 3, 4, 2}},
        {"shown column past the end goes last", 0, {{1, 99}}, {0, 2, 3, 4, 1}},
        {"last column at the end stays", 0, {{4, 5}}, {0, 1, 2, 3, 4}},
        {"fixed column to 3 refused", 1, {{0, 3}}, {0, 1, 2, 3, 4}},
        {"fixed column hidden refused", 1, {{0, -1}}, {0, 1, 2, 3, 4}},
        {"fixed column to 0 stays", 1, {{0, 0}}, {0, 1, 2, 3, 4}},
        {"moved into the fixed area lands behind it", 1, {{3, 0}}, {0, 3, 1, 2, 4}},
        {"unknown index refused", 0, {{7, 1}, {-1, 0}}, {0, 1, 2, 3, 4}},
    };
    for (const MoveColumnCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh grid for each case keeps moves from one row out of the next.
        GridFixture f;
        f.AddColumns(5, c.fixed);
        for (auto [index, position] : c.moves)
            f.Grid().MoveColumn(index, position);
        EXPECT_EQ(f.Grid().GetDisplayOrder(), c.expected);
    }
}

TEST(GridColumns, InsertingBeforeOthersKeepsThemShownWithTheirCells)
{
    GridFixture f;
    f.AddColumns(3);
    f.Grid().BeginUpdate();
    // The row exists before the insertion, so the later child count shows that existing rows gain
    // a cell too.
    CQNGridControlNode* node = f.Root().InsertChild(-1);
    f.Grid().EndUpdate();
    f.Grid().MoveColumn(2, 0);
    ASSERT_EQ(f.Grid().GetDisplayOrder(), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(f.Grid().InsertColumn(1, 30, u"new"), 1);
    // Inserting at index 1 renumbers old 1 to 2 and old 2 to 3, turning {0, 2, 1} into {0, 3, 2};
    // the new column then appears at position 1.
    EXPECT_EQ(f.Grid().GetDisplayOrder(), (std::vector<int>{0, 1, 3, 2}));
    EXPECT_EQ(f.Grid().GetColumnAtPosition(2)->GetCaption(), u"C2");
    EXPECT_EQ(f.Grid().GetColumn(1)->GetCaption(), u"new");
    ASSERT_EQ(node->GetRow()->GetChildCount(), 4);
    // Cells follow index order, not display order, so C2 is child 3 although it is shown at
    // position 2.
    EXPECT_EQ(static_cast<CQNGridControlCell*>(f.Grid().GetHeaderRow()->GetChild(3))->GetText(), u"C2");
}

TEST(GridColumns, HiddenColumnKeepsItsWidth)
{
    GridFixture f;
    f.AddColumns(3);
    CQNGridControlColumnHeader* column = f.Grid().GetColumn(1);
    column->MoveToPosition(-1);
    EXPECT_EQ(column->GetPosition(), -1);
    // The width reads as zero only while the column is hidden; showing it again brings back 51.
    EXPECT_DOUBLE_EQ(column->GetWidth(), 0.0);
    column->MoveToPosition(1);
    EXPECT_DOUBLE_EQ(column->GetWidth(), 51.0);
}

// Counts notification messages with code 0, checking the kind before the cast because other
// notifications may arrive.
class WidthCounter : public CQNListener {
public:
    bool OnNotify(CQNBroadcaster*, CQNNotification* n) override
    {
        if (n->IsKindOf(&QN_CLASS_RECORD(CQNNotificationMessage)) && static_cast<CQNNotificationMessage*>(n)->GetCode() == 0)
            ++count;
        return false;
    }
    int count = 0;
};

TEST(GridColumns, SetWidthIsSilentWhenUnchangedAndUndoable)
{
    GridFixture f;
    f.AddColumns(2);
    CQNGridControlColumnHeader* column = f.Grid().GetColumn(0);
    WidthCounter counter;
    column->AddListener(&counter);
    const int steps = f.Undo().GetUndoCount();
    // Column 0 is already 50 wide, so this call must neither notify nor add an undo step.
    column->SetWidth(50.0);
    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(f.Undo().GetUndoCount(), steps);
    column->SetWidth(80.0);
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(f.Undo().GetUndoCount(), steps + 1);
    // The update's end laid the columns out again with the new width.
    EXPECT_EQ(f.kernel.GetContext().GetLayoutFlags()[kGridColumnLayoutDirty], 0);
    EXPECT_DOUBLE_EQ(f.Grid().GetLayoutColumns().at(0).width, 80.0);
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_DOUBLE_EQ(column->GetWidth(), 50.0);
}

TEST(GridColumns, SortStateCycles)
{
    GridFixture f;
    f.AddColumns(4);
    CQNGridControl& g = f.Grid();
    // Repeated sorting on one column goes through states 0 and 1, then clears the sort column to
    // -1 with state 2.
    const std::pair<int, int> expected[] = {{2, 0}, {2, 1}, {-1, 2}};
    for (auto [column, state] : expected) {
        g.SortByColumn(2);
        EXPECT_EQ(g.GetSortColumn(), column);
        EXPECT_EQ(g.GetSortState(), state);
    }
    g.SortByColumn(3);
    EXPECT_EQ(g.GetSortColumn(), 3);
    EXPECT_EQ(g.GetSortState(), 0);
}

TEST(GridColumns, HeaderRowCountFollowsShowHeader)
{
    GridFixture f;
    CQNGridControl& g = f.Grid();
    EXPECT_EQ(g.GetHeaderRowCount(), 0);
    g.ShowHeader(true);
    EXPECT_EQ(g.GetHeaderRowCount(), 1);
    const int steps = f.Undo().GetUndoCount();
    g.ShowHeader(true);
    EXPECT_EQ(f.Undo().GetUndoCount(), steps) << "no change, no step";
    g.ShowHeader(false);
    EXPECT_EQ(g.GetHeaderRowCount(), 0);
}

TEST(GridColumns, FixedCountIsCappedByTheColumns)
{
    GridFixture f;
    f.Grid().SetFixedColumnCount(3);
    EXPECT_EQ(f.Grid().GetFixedColumnCount(), 0);
    // Three fixed columns are requested before the two columns are added, and the count ends at 2.
    f.AddColumns(2, 3);
    EXPECT_EQ(f.Grid().GetFixedColumnCount(), 2);
}

} // namespace
