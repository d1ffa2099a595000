// Layout, hit testing, selection, sorting and filtering of the grid view.
#include "GridFixture.h"

#include "controls/grid/QNGridNotificationMessage.h"

#include <algorithm>

using namespace qn::test;

namespace {

// Keeps the codes in the order they arrive, so a test can compare a whole sequence such as {25,
// 16} and not just a count.
class CodeRecorder : public CQNListener {
public:
    bool OnNotify(CQNBroadcaster*, CQNNotification* n) override
    {
        // The kind is checked before the cast below: a notification of another class is passed
        // over rather than read as a grid message.
        if (n->IsKindOf(&QN_CLASS_RECORD(CQNGridNotificationMessage)))
            codes.push_back(static_cast<int>(static_cast<CQNGridNotificationMessage*>(n)->GetNotifyCode()));
        return false;
    }
    int Count(int code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }
    std::vector<int> codes;
};

// A header row (20 high) and rows of 20 under the root, columns 50, 51, 52 wide with the
// first fixed; cell (r, c) reads "r.c".
struct ViewFixture : GridFixture {
    // Data row r is nodes[r]. With the header at layout row 0 it lies at layout row r + 1 as long
    // as nothing is sorted, filtered or collapsed.
    explicit ViewFixture(int rows, int columns = 3, int fixed = 1)
    {
        // The columns must come before the rows, because the loop writes to cell c of each new row
        // without testing it for null.
        AddColumns(columns, fixed);
        Grid().BeginUpdate();
        for (int r = 0; r < rows; ++r) {
            // Index -1 appends, so the tree order is 0, 1, 2 and so on.
            CQNGridControlNode* node = Grid().InsertNode(&Root(), -1);
            nodes.push_back(node);
            for (int c = 0; c < columns; ++c)
                static_cast<CQNGridControlCell*>(node->GetRow()->GetChild(c))
                    ->SetText(Utf16Number(r) + u"." + Utf16Number(c));
        }
        Grid().EndUpdate();
        // Listening starts after the rows are in, so the reports of building the fixture do not
        // reach the recorder.
        Grid().AddListener(&recorder);
    }
    // Layout rows by their first cell's text ("H" for the header row).
    std::string LayoutTexts()
    {
        std::string out;
        for (const CQNGridLayoutRow& entry : Grid().GetLayoutRows()) {
            const auto* cell = static_cast<CQNGridControlCell*>(entry.row->GetChild(0));
            // A row without a first cell also reads "H". Copying the characters one by one into a
            // narrow string is enough for the fixture's digits and points.
            const std::u16string t = entry.row == Grid().GetHeaderRow() || !cell ? u"H" : cell->GetText();
            out += std::string(t.begin(), t.end()) + " ";
        }
        return out;
    }
    std::vector<CQNGridControlNode*> nodes;
    CodeRecorder recorder;
};

// An owner whose answers are fixed by the test: it sorts and filters by the fields below, whatever
// the rows contain.
class ScriptedComparator : public CQNRowsComparator {
public:
    int Compare(CQNGridControlRow*, CQNGridControlRow*, int) override { return answer; }
    bool IsSortable(int) override { return sortable; }
    bool IsFilterActive() override { return filter; }
    bool IsRowShown(CQNGridControlRow* row, int) override
    {
        // With the filter on, rows of odd index stay. Data rows count from 1 behind the header, so
        // of four rows "0.0" (index 1) and "2.0" (index 3) remain.
        const bool shown = !filter || row->GetIndex() % 2 == 1;
        // The grid learns of a rejection only through this call, made while it is asking about the
        // row. Without a grid set, rows are still hidden but nothing is flagged.
        if (!shown && grid)
            grid->SetRowsFiltered();
        return shown;
    }
    CQNGridControl* grid = nullptr;
    // 0 leaves the decision to the cell texts, 2 says "before" for every pair, and 1 or 7 say "not
    // before" for every pair.
    int answer = 0;
    bool sortable = true;
    bool filter = false;
};

} // namespace

TEST(GridSelection, AddRangeKeepsRangesNormalised)
{
    struct Case {
        const char* name;
        bool rowMode;
        // The values read first row, first column, last row, last column, then whether the columns
        // count. {5, 3, 2, 1, true} thus runs from cell (5, 3) back to cell (2, 1).
        CQNGridSelectionRange in;
        CQNGridSelectionRange stored;
    } cases[] = {
        {"reversed cell range", false, {5, 3, 2, 1, true}, {2, 1, 5, 3, true}},
        {"row mode drops columns", true, {5, 3, 2, 1, true}, {2, 1, 5, 3, false}},
        {"whole rows keep their columns unsorted", false, {5, 3, 2, 1, false}, {2, 3, 5, 1, false}},
    };
    for (const Case& c : cases) {
        // A new grid for each case, so the last range is the one just added.
        ViewFixture f(8);
        f.Grid().SetRowMode(c.rowMode);
        f.Grid().AddRange(c.in);
        const CQNGridSelectionRange& r = f.Grid().GetRanges().back();
        EXPECT_EQ(r.firstRow, c.stored.firstRow) << c.name;
        EXPECT_EQ(r.lastRow, c.stored.lastRow) << c.name;
        EXPECT_EQ(r.firstColumn, c.stored.firstColumn) << c.name;
        EXPECT_EQ(r.lastColumn, c.stored.lastColumn) << c.name;
        EXPECT_EQ(r.columnsValid, c.stored.columnsValid) << c.name;
    }
}

TEST(GridSelection, OverlappingRangesListEachRowOnceWithoutTheHeader)
{
    ViewFixture f(8);
    f.Grid().AddRange({1, 0, 3, 0, false});
    // Rows 2 to 6 in columns 1 and 2. Rows 2 and 3 are also in the first range and must still be
    // listed once.
    f.Grid().AddRange({2, 1, 6, 2, true});
    f.Grid().AddRange({0, 0, 0, 0, false}); // the header row is never reported
    std::vector<int> rows;
    EXPECT_TRUE(f.Grid().GetSelectedRows(rows));
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // Cell (5, 2) lies in the cell range and (5, 0) is left of it, while (3, 0) is selected
    // through the whole-row range.
    EXPECT_TRUE(f.Grid().IsCellSelected(5, 2));
    EXPECT_FALSE(f.Grid().IsCellSelected(5, 0));
    EXPECT_TRUE(f.Grid().IsCellSelected(3, 0));
    // A row counts as selected even when only some of its cells are: row 6 is covered in columns 1
    // and 2 alone.
    EXPECT_TRUE(f.Grid().IsRowSelected(6));
    EXPECT_FALSE(f.Grid().IsRowSelected(7));
}

TEST(GridSelection, SelectAllReportsOnceAndFocusesTheFirstDataCell)
{
    ViewFixture f(5);
    f.recorder.codes.clear();
    f.Grid().SelectAll();
    EXPECT_EQ(f.recorder.Count(static_cast<int>(GridNotifyCode::SelectionChanged)), 1);
    // Starting from -1 shows that the call really wrote both values.
    int row = -1;
    int column = -1;
    f.Grid().GetFocusCell(row, column);
    EXPECT_EQ(row, 1);
    // Column 0 is the fixture's fixed column, so the first data cell is (1, 1) and not (1, 0).
    EXPECT_EQ(column, 1);
    std::vector<int> rows;
    f.Grid().GetSelectedRows(rows);
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(GridSelection, ReplacingTheLastRangeWithAnEqualOneIsSilent)
{
    ViewFixture f(5);
    // Rows 1 to 2. The first replacement below gives them as 2 to 1 with other columns, which is
    // equal once the rows are sorted; the second reaches row 3 and is a real change.
    f.Grid().AddRange({1, 0, 2, 0, false});
    f.recorder.codes.clear();
    // Whole-row ranges compare by rows only.
    f.Grid().ReplaceLastRange({2, 2, 1, 1, false});
    EXPECT_TRUE(f.recorder.codes.empty());
    f.Grid().ReplaceLastRange({1, 0, 3, 0, false});
    EXPECT_EQ(f.recorder.Count(static_cast<int>(GridNotifyCode::SelectionChanged)), 1);
}

TEST(GridSelection, FocusStaysOffTheHeaderRow)
{
    ViewFixture f(5);
    // Gives the refused request below a focus to preserve: it has to stay at row 2, with no report
    // sent.
    ASSERT_TRUE(f.Grid().SetFocusCell(2, 1, true));
    f.recorder.codes.clear();
    EXPECT_FALSE(f.Grid().SetFocusCell(0, 1, true));
    EXPECT_EQ(f.Grid().GetFocusRow(), 2);
    EXPECT_TRUE(f.recorder.codes.empty());
    // A refused request for no cell clears the selection.
    EXPECT_FALSE(f.Grid().SetFocusCell(-1, -1, true));
    EXPECT_EQ(f.Grid().GetFocusRow(), -1);
    EXPECT_TRUE(f.Grid().GetRanges().empty());
}

TEST(GridSelection, UndoRestoresTheRowsWithOneReport)
{
    ViewFixture f(300);
    // Selects 240 rows one at a time, enough for a report per row to stand out against the limit
    // of 3 below.
    for (int row = 10; row < 250; ++row)
        f.Grid().AddRow(row);
    f.Grid().SetFocusCell(10, 1, false);
    std::vector<int> before;
    // Read after the focus move, so this is the selection that undo has to bring back.
    f.Grid().GetSelectedRows(before);
    f.Grid().BeginUpdate();
    // nodes[3] is layout row 4, outside the selected rows 10 to 249. The update bracket makes the
    // edit a step that one Undo call takes back.
    static_cast<CQNGridControlCell*>(f.nodes[3]->GetRow()->GetChild(1))->SetText(u"edited");
    f.Grid().EndUpdate();
    f.recorder.codes.clear();
    ASSERT_TRUE(f.Undo().Undo());
    std::vector<int> after;
    f.Grid().GetSelectedRows(after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(f.Grid().GetFocusRow(), 10);
    // Clearing, the restored rows and the focus: not one report per row.
    EXPECT_LE(f.recorder.Count(static_cast<int>(GridNotifyCode::SelectionChanged)), 3);
}

TEST(GridLayout, RowsAndColumnsLieEndToEnd)
{
    ViewFixture f(3);
    CQNGridControl& g = f.Grid();
    ASSERT_EQ(g.GetLayoutRowCount(), 4);
    EXPECT_EQ(g.GetLayoutRow(0), g.GetHeaderRow());
    // Four rows of 20, the header included.
    EXPECT_DOUBLE_EQ(g.GetContentBottom(), 80.0);
    EXPECT_DOUBLE_EQ(g.GetContentRight(), 50.0 + 51.0 + 52.0);
    EXPECT_DOUBLE_EQ(g.GetFixedRowsHeight(), 20.0);
    EXPECT_DOUBLE_EQ(g.GetFixedColumnsWidth(), 50.0);
    CQNRect rect;
    ASSERT_TRUE(g.GetCellRect(2, 1, rect));
    // The right and bottom edges are inclusive: column 1 starts at 50 and is 51 wide, so it ends
    // at 100; row 2 starts at 40 and ends at 59.
    EXPECT_EQ(rect, CQNRect(50.0, 40.0, 100.0, 59.0));
    // Valid rows are 0 to 3. A failed call also empties the rectangle, so the values of the
    // previous cell do not linger.
    EXPECT_FALSE(g.GetCellRect(4, 0, rect));
    EXPECT_EQ(rect, CQNRect());
}

TEST(GridLayout, HitTestsHonourTheFixedBands)
{
    ViewFixture f(40);
    CQNGridControl& g = f.Grid();
    // Points are given in content coordinates. At this offset the header covers y from 200 to 220
    // and the fixed column x from 30 to 80. Elsewhere the row is y / 20: 250 gives row 12, and 260
    // is the top of row 13.
    g.SetScrollPosition(30.0, 200.0);
    struct Case {
        const char* name;
        double x, y;
        bool includeFixed;
        int position, row;
    } cases[] = {
        // The header row stands still at its layout place plus the scroll offset.
        {"header while scrolled", 120.0, 205.0, true, 2, 0},
        {"header excluded", 120.0, 205.0, false, -1, -1},
        {"fixed column while scrolled", 40.0, 250.0, true, 0, 12},
        {"scrolled data cell", 120.0, 250.0, false, 2, 12},
        {"row boundary belongs to the lower row", 120.0, 260.0, false, 2, 13},
        {"past the last row", 120.0, 5000.0, true, -1, -1},
        {"past the last column", 500.0, 250.0, true, -1, -1},
    };
    for (const Case& c : cases) {
        // Both start at 0, a valid cell, so a miss passes only if the call itself writes -1.
        int position = 0;
        int row = 0;
        g.CellFromPoint(c.x, c.y, position, row, c.includeFixed);
        EXPECT_EQ(position, c.position) << c.name;
        EXPECT_EQ(row, c.row) << c.name;
    }
}

TEST(GridLayout, ZeroWidthColumnDoesNotHideTheNextOne)
{
    ViewFixture f(2, 4, 0);
    // Columns 1 and 2 now both start at x = 50. The point 50.5 must go to column 2, the one with
    // an extent there.
    f.Grid().GetColumn(1)->SetWidth(0.0);
    ASSERT_DOUBLE_EQ(f.Grid().GetLayoutColumns().at(1).width, 0.0);
    int position = -1;
    f.Grid().ColumnFromPoint(50.5, position, true);
    EXPECT_EQ(position, 2);
    f.Grid().ColumnFromPoint(20.0, position, true);
    EXPECT_EQ(position, 0);
}

TEST(GridTree, ExpandingRebuildsThenReports)
{
    ViewFixture f(2);
    f.Grid().BeginUpdate();
    f.Grid().InsertNode(f.nodes[0], -1);
    f.Grid().EndUpdate();
    // Sets the flag directly, so the rows are rebuilt by hand before counting: the header and two
    // nodes, without the child.
    f.nodes[0]->SetExpandedFlag(false);
    f.Grid().RebuildRowsNow();
    EXPECT_EQ(f.Grid().GetLayoutRowCount(), 3);
    f.recorder.codes.clear();
    f.Grid().SetNodeExpanded(f.nodes[0], true);
    // 25 is what a plain rebuild sends. Its coming first means that a listener handling 16 already
    // finds the new layout.
    EXPECT_EQ(f.recorder.codes, (std::vector<int>{25, 16}));
    EXPECT_EQ(f.Grid().GetLayoutRowCount(), 4);
}

// A row counts as shown exactly while every node above it is expanded: collapsing a node that
// was laid out expanded hides its whole subtree, not only the rows the layout walks.
TEST(GridTree, CollapsingHidesEveryRowBelowTheNode)
{
    ViewFixture f(2);
    f.Grid().BeginUpdate();
    CQNGridControlNode* child = f.Grid().InsertNode(f.nodes[0], -1);
    CQNGridControlNode* grandchild = f.Grid().InsertNode(child, -1);
    f.Grid().EndUpdate();
    f.Grid().RebuildRowsNow();
    // One digit per node in the order parent, child, grandchild, second root node; "1001" means
    // that only the two root nodes are shown.
    const auto shown = [&] {
        std::string out;
        for (CQNGridControlNode* node : {f.nodes[0], child, grandchild, f.nodes[1]})
            out += node->GetRow()->IsVisible() ? "1" : "0";
        return out;
    };
    ASSERT_EQ(shown(), "1111");
    f.Grid().SetNodeExpanded(f.nodes[0], false);
    EXPECT_EQ(shown(), "1001");
    EXPECT_EQ(grandchild->GetRow()->GetVisibleIndex(), -1);
    // The child is collapsed while it is hidden itself. Its flag must survive the parent's
    // expansion, which then shows the child but not the grandchild: "1101".
    f.Grid().SetNodeExpanded(child, false);
    f.Grid().SetNodeExpanded(f.nodes[0], true);
    EXPECT_EQ(shown(), "1101");
    f.Grid().SetNodeExpanded(child, true);
    EXPECT_EQ(shown(), "1111");
}

TEST(GridSort, CyclesThroughTheOwnersOrderAndBack)
{
    ViewFixture f(4);
    ScriptedComparator comparator;
    comparator.grid = &f.Grid();
    f.Grid().SetRowsComparator(&comparator);
    // No opinion: the texts decide.
    f.Grid().SortByColumn(1);
    EXPECT_EQ(f.LayoutTexts(), "H 0.0 1.0 2.0 3.0 ");
    f.recorder.codes.clear();
    // The second call on the same column reverses the order and the third ends the sort, which
    // gives column -1 and the tree order again.
    f.Grid().SortByColumn(1);
    EXPECT_EQ(f.LayoutTexts(), "H 3.0 2.0 1.0 0.0 ");
    EXPECT_EQ(f.recorder.codes, (std::vector<int>{23, 25}));
    EXPECT_FALSE(f.Grid().IsTreeShown());
    f.Grid().SortByColumn(1);
    EXPECT_EQ(f.Grid().GetSortColumn(), -1);
    EXPECT_EQ(f.LayoutTexts(), "H 0.0 1.0 2.0 3.0 ");
    EXPECT_TRUE(f.Grid().IsTreeShown());
}

TEST(GridSort, InconsistentComparatorLosesNoRows)
{
    // "Always before" breaks the ordering contract; a stable sort keeps every row once and
    // rows the owner calls equal ("never before") in tree order.
    for (int answer : {2, 1, 7}) {
        ViewFixture f(200);
        ScriptedComparator comparator;
        comparator.answer = answer;
        f.Grid().SetRowsComparator(&comparator);
        f.Grid().SortByColumn(1);
        std::vector<CQNGridControlRow*> rows;
        for (const CQNGridLayoutRow& entry : f.Grid().GetLayoutRows())
            rows.push_back(entry.row);
        ASSERT_EQ(rows.size(), 201u) << answer;
        // Sorting the row pointers puts equal ones side by side, so std::unique finds any row laid
        // out twice. With the count of 201 (200 rows and the header) that also rules out a lost
        // row.
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(std::unique(rows.begin(), rows.end()), rows.end()) << answer;
        if (answer != 2) {
            // The 14 characters are "H " and three entries of four. Comparing the texts character
            // by character would put 10.0 ahead of 2.0, so this tells tree order from text order.
            EXPECT_EQ(f.LayoutTexts().substr(0, 14), "H 0.0 1.0 2.0 ") << answer;
        }
    }
}

TEST(GridFilter, ReportsOnlyWhenARowWasRejected)
{
    ViewFixture f(4);
    ScriptedComparator comparator;
    comparator.grid = &f.Grid();
    comparator.sortable = false;
    f.Grid().SetRowsComparator(&comparator);
    f.Grid().RebuildRowsNow();
    // No filter is active yet, so the rebuild sends 25 alone; once rows are rejected, 24 precedes
    // it.
    EXPECT_EQ(f.recorder.codes, (std::vector<int>{25}));
    comparator.filter = true;
    f.recorder.codes.clear();
    f.Grid().RebuildRowsNow();
    EXPECT_EQ(f.recorder.codes, (std::vector<int>{24, 25}));
    EXPECT_EQ(f.LayoutTexts(), "H 0.0 2.0 ");
}

TEST(GridSettings, ResetLayoutTurnsOnTheViewFlagsAndInnerDividersNeedNoUpdate)
{
    ViewFixture f(2);
    CQNGridControl& g = f.Grid();
    // The divider setting is made outside an update bracket and must leave this count as it is.
    const int steps = f.Undo().GetUndoCount();
    g.SetInnerDividersOnly(true);
    EXPECT_TRUE(g.ReadSettings()->sizingInFixedOnly);
    EXPECT_EQ(f.Undo().GetUndoCount(), steps);
    g.ResetLayout();
    const CQNGridControlCustomFields& s = *g.ReadSettings();
    EXPECT_TRUE(s.horizontalLines && s.verticalLines && s.sizingInFixedOnly && s.spareFlag4 && s.rowSizing);
    EXPECT_FALSE(s.noFocusFrame);
    EXPECT_TRUE(s.wholeRowHighlight);
    EXPECT_FALSE(s.wholeColumnHighlight);
    EXPECT_DOUBLE_EQ(s.defaultRowHeight, 20.0);
    EXPECT_EQ(g.GetLayoutRowCount(), 3);
}

TEST(GridScroll, FocusMovesScrollTheCellIntoView)
{
    struct Case {
        const char* name;
        int row, column;
        double scrollX, scrollY;
    } cases[] = {
        {"already in view: nothing moves", 2, 1, 0.0, 0.0},
        {"below the client area", 30, 1, 0.0, 30 * 20.0 + 19.0 - 200.0 + 1.0},
        {"right of the client area", 3, 2, 50.0 + 51.0 + 52.0 - 1.0 - 120.0 + 1.0, 0.0},
    };
    for (const Case& c : cases) {
        ViewFixture f(40);
        f.Grid().SetClientSize(120.0, 200.0);
        ASSERT_TRUE(f.Grid().SetFocusCell(c.row, c.column, true)) << c.name;
        EXPECT_DOUBLE_EQ(f.Grid().GetScrollX(), c.scrollX) << c.name;
        EXPECT_DOUBLE_EQ(f.Grid().GetScrollY(), c.scrollY) << c.name;
    }
}
