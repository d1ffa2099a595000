// The grid's mouse state machine driven by Qt mouse events on its host window, checked by
// the notifications its owner hears.
#include "GridHostFixture.h"

using namespace qn::test;

// Sends mouse events to a hosted grid at points worked out from cell rectangles, then checks the
// mouse state, the notifications the owner counted and the resulting sizes, orders and selections.
// A move comes before the press where a divider or text state is wanted, because hovering enters
// the state and the press acts on it. The owner's answers array, indexed by notification code,
// sets what the grid hears back when it asks about a drag or a drop, so it must be filled before
// the gesture. Clearing the owner between hover and press leaves only the gesture's own
// notifications to count.
TEST(GridMouse, ColumnDividerSizesTheColumnWithTenUnitsAtLeast)
{
    struct Case {
        const char* name;
        double pressOffset;   // from the column's right edge (left + width)
        double releaseOffset; // likewise
        double width;         // expected, from 51
        bool reported;
    } cases[] = {
        {"press exactly on the edge changes nothing", 0.0, 0.0, 51.0, false},
        {"press two units left of the edge narrows by two", -2.0, -2.0, 49.0, true},
        {"drag to the right widens", 0.0, 15.0, 66.0, true},
        {"drag left of the column keeps ten units", 0.0, -80.0, 10.0, true},
    };
    for (const Case& c : cases) {
        HostedGrid f;
        const CQNRect header = f.Cell(0, 1);
        // A cell rectangle ends one unit short of left + width, so the divider lies at right + 1.
        const double edge = header.right + 1.0;
        const double y = (header.top + header.bottom) / 2.0;
        f.Move(edge + c.pressOffset, y);
        EXPECT_EQ(f.State(), kGridStateColDivide) << c.name;
        f.owner.Clear();
        f.Drag(edge + c.pressOffset, y, {{edge + c.releaseOffset, y}});
        // The width follows the pointer's place, not the distance dragged: pressing and releasing
        // at -2 without moving still gives 51 - 2 = 49. A release at +15 gives 66, and at -80 the
        // result of -29 is raised to 10.
        EXPECT_DOUBLE_EQ(f.Grid().GetColumn(1)->GetWidth(), c.width) << c.name;
        EXPECT_EQ(f.owner.Count(GridNotifyCode::ColumnWidthChanged), c.reported ? 1 : 0) << c.name;
        if (c.reported) {
            // The notification's object is the index of the sized column.
            EXPECT_EQ(f.owner.LastObject(GridNotifyCode::ColumnWidthChanged), 1) << c.name;
        }
        EXPECT_EQ(f.State(), kGridStateNothing) << c.name;
    }
}

TEST(GridMouse, RowDividerSizesTheRowWithSevenUnitsAtLeast)
{
    struct Case {
        const char* name;
        double releaseOffset; // from the divider under layout row 2
        double height;        // expected, from 20
        bool reported;
    } cases[] = {
        {"release where pressed changes nothing", 0.0, 20.0, false},
        {"drag down by ten", 10.0, 30.0, true},
        {"drag above the row's top keeps seven units", -40.0, 7.0, true},
    };
    for (const Case& c : cases) {
        HostedGrid f;
        // The dividers are found in the fixed column only (flag 3 after ResetLayout).
        const double divider = f.Cell(3, 0).top;
        const double x = 20.0;
        f.Move(x, divider);
        EXPECT_EQ(f.State(), kGridStateRowDivide) << c.name;
        f.owner.Clear();
        f.Drag(x, divider, {{x, divider + c.releaseOffset}});
        // Dragging by 10 gives 20 + 10 = 30. Dragging by -40 would give -20, which is raised to 7.
        // A height that stays at 20 is not reported.
        EXPECT_DOUBLE_EQ(f.Grid().GetLayoutRow(2)->GetHeight(), c.height) << c.name;
        EXPECT_EQ(f.owner.Count(GridNotifyCode::RowHeightChanged), c.reported ? 1 : 0) << c.name;
        if (c.reported) {
            EXPECT_EQ(f.owner.LastObject(GridNotifyCode::RowHeightChanged), 2) << c.name;
        }
    }
}

// Both points lie on a divider, first the one below cell 2,2 and then the one to its right. Column
// 2 and row 2 are outside the fixed column and the header, so neither point may enter a divide
// state.
TEST(GridMouse, InnerDividersAreNotFoundOutsideTheFixedArea)
{
    HostedGrid f;
    const CQNRect cell = f.Cell(2, 2);
    f.Move(cell.left + 20.0, cell.bottom + 1.0);
    EXPECT_EQ(f.State(), kGridStateNothing);
    f.Move(cell.right + 1.0, cell.top + 10.0);
    EXPECT_EQ(f.State(), kGridStateNothing);
}

TEST(GridMouse, DraggedColumnLandsBehindTheColumnWhoseEdgeItIsDroppedOn)
{
    HostedGrid f;
    const CQNRect dragged = f.Cell(0, 3);
    const CQNRect target = f.Cell(0, 1);
    const double y = (dragged.top + dragged.bottom) / 2.0;
    // The first move of 10 units gets the drag started and the second carries it to the right edge
    // of column 1. Column 3 then goes directly behind column 1, which pushes column 2 to the end.
    f.Drag(dragged.left + 20.0, y, {{dragged.left + 30.0, y}, {target.right + 1.0, y}});
    EXPECT_EQ(f.owner.Count(GridNotifyCode::DragStarting), 1);
    EXPECT_EQ(f.Grid().GetDisplayOrder(), (std::vector<int>{0, 1, 3, 2}));
    EXPECT_EQ(f.State(), kGridStateNothing);
}

TEST(GridMouse, FixedColumnIsNotDragged)
{
    HostedGrid f;
    const CQNRect fixed = f.Cell(0, 0);
    const double y = (fixed.top + fixed.bottom) / 2.0;
    // The first move covers 20 units, more than a drag needs to start, so the unchanged order is
    // not just the result of too short a movement.
    f.Drag(fixed.left + 20.0, y, {{fixed.left + 40.0, y}, {f.Cell(0, 2).right + 1.0, y}});
    EXPECT_EQ(f.Grid().GetDisplayOrder(), (std::vector<int>{0, 1, 2, 3}));
}

TEST(GridMouse, HeaderClicksCycleTheSortOfASortableColumn)
{
    HostedGrid f;
    AllSortable comparator;
    f.Grid().SetRowsComparator(&comparator);
    const CQNRect header = f.Cell(0, 2);
    const double x = (header.left + header.right) / 2.0;
    const double y = (header.top + header.bottom) / 2.0;
    const int states[] = {CQNGridControlHeaderManager::kSortAscending, CQNGridControlHeaderManager::kSortDescending,
                          CQNGridControlHeaderManager::kUnsorted};
    // One grid takes all three clicks, because each click steps on from the state the previous one
    // left.
    for (int expected : states) {
        f.owner.Clear();
        f.Click(x, y);
        EXPECT_EQ(f.Grid().GetSortState(), expected);
        // The third click returns to the unsorted state: the rows are rebuilt once more, but no
        // sort is reported.
        EXPECT_EQ(f.owner.Count(GridNotifyCode::RowsSorted), expected == CQNGridControlHeaderManager::kUnsorted ? 0 : 1);
        EXPECT_EQ(f.owner.Count(GridNotifyCode::RowsRebuilt), 1);
    }
    EXPECT_EQ(f.Grid().GetSortColumn(), -1);
}

TEST(GridMouse, HeaderClickWithoutComparatorDoesNotSortByTheColumn)
{
    HostedGrid f;
    const CQNRect header = f.Cell(0, 2);
    f.Click(header.left + 10.0, header.top + 5.0);
    // Only column 2 is ruled out as the sort column; the test leaves open which value is returned
    // instead.
    EXPECT_NE(f.Grid().GetSortColumn(), 2);
    EXPECT_TRUE(f.Grid().IsTreeShown());
}

// The threshold is the straight-line distance from the press. Three across and four down give
// sqrt(9 + 16) = 5 and start a drag, although neither direction reaches five by itself.
TEST(GridMouse, DragStartsFiveUnitsFromThePressNotFour)
{
    struct Case {
        const char* name;
        double dx;
        double dy;
        int asked;
    } cases[] = {
        {"four units across", 4.0, 0.0, 0},
        {"four units down", 0.0, 4.0, 0},
        {"five units across", 5.0, 0.0, 1},
        {"three across and four down make five", 3.0, 4.0, 1},
    };
    for (const Case& c : cases) {
        HostedGrid f;
        // The owner refuses each drag, so the test can also check that a refusal ends the press.
        f.owner.answers[static_cast<int>(GridNotifyCode::DragStarting)] = 0;
        const CQNRect cell = f.Cell(2, 2);
        const double x = cell.left + 20.0;
        const double y = cell.top + 8.0;
        f.Move(x, y);
        f.Press(x, y);
        f.owner.Clear();
        f.Move(x + c.dx, y + c.dy, true);
        EXPECT_EQ(f.owner.Count(GridNotifyCode::DragStarting), c.asked) << c.name;
        if (c.asked) {
            // Answered 0: the press is over and further moves do not ask again.
            EXPECT_EQ(f.State(), kGridStateNothing) << c.name;
            // Three times the offset, for example 15 units instead of 5, is far past the
            // threshold, so only the ended press can keep the grid from asking again.
            f.Move(x + 3 * c.dx, y + 3 * c.dy, true);
            EXPECT_EQ(f.owner.Count(GridNotifyCode::DragStarting), 1) << c.name;
            EXPECT_EQ(f.owner.Count(GridNotifyCode::SelectionChanged), 0) << c.name << ": no drag selection";
        } else {
            EXPECT_EQ(f.State(), kGridStateMouseDown) << c.name;
        }
        f.Release(x + c.dx, y + c.dy);
    }
}

TEST(GridMouse, DragStartingRecordCarriesThePress)
{
    HostedGrid f;
    const CQNRect cell = f.Cell(3, 2);
    CQNGridDragStart seen;
    struct Peek : CQNListener {
        CQNGridDragStart* out = nullptr;
        bool OnNotify(CQNBroadcaster*, CQNNotification* n) override
        {
            auto* m = dynamic_cast<CQNGridNotificationMessage*>(n);
            // The record is copied while the notification is being delivered, so the checks after
            // the drag do not rely on the grid's record still existing.
            if (m && m->GetNotifyCode() == GridNotifyCode::DragStarting)
                *out = *m->GetRecord<CQNGridDragStart>();
            return false;
        }
    } peek;
    peek.out = &seen;
    f.Grid().AddListener(&peek);
    f.Drag(cell.left + 10.0, cell.top + 5.0, {{cell.left + 30.0, cell.top + 5.0}});
    EXPECT_EQ(seen.row, 3);
    EXPECT_EQ(seen.position, 2);
    // The pointer had moved on to left + 30 when the drag began, so left + 10 shows that the
    // record holds the press point.
    EXPECT_DOUBLE_EQ(seen.x, cell.left + 10.0);
    // peek is declared after the fixture and is therefore destroyed before it, so it is taken off
    // the grid while both still exist.
    f.Grid().RemoveListener(&peek);
}

TEST(GridMouse, PressReportsOneSelectionChangeAndDragSelectsARange)
{
    HostedGrid f;
    // Right of the tree column's expand button area.
    const CQNRect from = f.Cell(1, 1);
    const CQNRect to = f.Cell(3, 2);
    f.Move(from.left + 30.0, from.top + 5.0);
    f.owner.Clear();
    f.Press(from.left + 30.0, from.top + 5.0);
    EXPECT_EQ(f.owner.Count(GridNotifyCode::SelectionChanged), 1);
    f.Move(to.left + 10.0, to.top + 5.0, true);
    EXPECT_EQ(f.State(), kGridStateSelectCell);
    f.Release(to.left + 10.0, to.top + 5.0);
    std::vector<int> rows;
    f.Grid().GetSelectedRows(rows);
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 3}));
    int row = -1, column = -1;
    f.Grid().GetFocusCell(row, column);
    // The focus follows the pointer to the end of the range and does not stay at the pressed cell
    // 1,1.
    EXPECT_EQ(row, 3);
    EXPECT_EQ(column, 2);
}

TEST(GridMouse, ShiftClickExtendsFromTheFocusCell)
{
    HostedGrid f;
    const CQNRect first = f.Cell(1, 2);
    const CQNRect last = f.Cell(4, 2);
    f.Click(first.left + 10.0, first.top + 5.0);
    // The plain click before this put the focus on row 1, and the range runs from there to row 4.
    f.Click(last.left + 10.0, last.top + 5.0, Qt::ShiftModifier);
    std::vector<int> rows;
    f.Grid().GetSelectedRows(rows);
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 3, 4}));
}

TEST(GridMouse, RightClickOutsideTheSelectionSelectsTheCellAndAsksForAMenu)
{
    HostedGrid f;
    f.Grid().AddRow(1);
    f.Grid().AddRow(2);
    const CQNRect inside = f.Cell(2, 2);
    // The last two arguments are the button that caused the event and the buttons held after it.
    // That is why the release names the right button first and then NoButton.
    f.Send(QEvent::MouseButtonPress, inside.left + 5.0, inside.top + 5.0, Qt::RightButton, Qt::RightButton);
    f.Send(QEvent::MouseButtonRelease, inside.left + 5.0, inside.top + 5.0, Qt::RightButton, Qt::NoButton);
    std::vector<int> rows;
    f.Grid().GetSelectedRows(rows);
    EXPECT_EQ(rows, (std::vector<int>{1, 2})) << "inside the selection it is kept";
    EXPECT_EQ(f.owner.Count(GridNotifyCode::ContextMenuRequested), 1);

    const CQNRect outside = f.Cell(4, 2);
    f.Send(QEvent::MouseButtonPress, outside.left + 5.0, outside.top + 5.0, Qt::RightButton, Qt::RightButton);
    f.Send(QEvent::MouseButtonRelease, outside.left + 5.0, outside.top + 5.0, Qt::RightButton, Qt::NoButton);
    f.Grid().GetSelectedRows(rows);
    // Row 4 was not selected, so the right click replaces rows 1 and 2 instead of adding to them.
    EXPECT_EQ(rows, (std::vector<int>{4}));

    // Off the cells the menu request carries -1, -1.
    CQNGridPointerEvent seen;
    struct Peek : CQNListener {
        CQNGridPointerEvent* out = nullptr;
        bool OnNotify(CQNBroadcaster*, CQNNotification* n) override
        {
            auto* m = dynamic_cast<CQNGridNotificationMessage*>(n);
            if (m && m->GetNotifyCode() == GridNotifyCode::ContextMenuRequested)
                *out = *m->GetRecord<CQNGridPointerEvent>();
            return false;
        }
    } peek;
    peek.out = &seen;
    f.Grid().AddListener(&peek);
    f.Send(QEvent::MouseButtonPress, 350.0, 200.0, Qt::RightButton, Qt::RightButton);
    f.Send(QEvent::MouseButtonRelease, 350.0, 200.0, Qt::RightButton, Qt::NoButton);
    // Starting at 0 makes sure that a -1 read below was written by GetFocusCell.
    int row = 0, column = 0;
    f.Grid().GetFocusCell(row, column);
    EXPECT_EQ(row, -1) << "off the cells the focus goes";
    EXPECT_TRUE(f.Grid().GetRanges().empty());
    EXPECT_EQ(seen.row, -1);
    EXPECT_EQ(seen.position, -1);
    EXPECT_DOUBLE_EQ(seen.x, 350.0);
    f.Grid().RemoveListener(&peek);
}

TEST(GridMouse, PressOnAnExpandButtonTogglesWithoutSelecting)
{
    HostedGrid f;
    CQNGridControl& g = f.Grid();
    // The child gives A something to expand or collapse, so its button can be pressed.
    g.InsertNode(f.nodes[0], -1); // A gets a child
    ASSERT_TRUE(f.nodes[0]->IsExpanded());
    const CQNRect cell = f.Cell(1, 1);
    f.owner.Clear();
    f.Click(cell.left + 2.0 + 7.0, cell.top + 10.0);
    EXPECT_FALSE(f.nodes[0]->IsExpanded());
    EXPECT_EQ(f.owner.Count(GridNotifyCode::NodeButtonPressed), 1);
    EXPECT_EQ(f.owner.Count(GridNotifyCode::NodeExpanded), 1);
    EXPECT_EQ(f.State(), kGridStateNothing);
}

TEST(GridMouse, RowDropAsksTheOwnerAndMovesEveryDraggedRowWhenItDoesNot)
{
    struct Case {
        const char* name;
        // Value the owner gives back for RowsDropped. With 1 the grid leaves the order alone, and
        // since this owner moves nothing, it stays ABCD. With 0 the grid moves A and B behind D
        // itself.
        std::intptr_t answer;
        const char* order;
    } cases[] = {
        {"the owner moved them", 1, "ABCD"},
        {"the grid moves them, both of them", 0, "CDAB"},
    };
    for (const Case& c : cases) {
        HostedGrid f;
        // With the answer 3 the drag carries the selected rows; with 0 it would be refused.
        f.owner.answers[static_cast<int>(GridNotifyCode::DragStarting)] = 3;
        f.owner.answers[static_cast<int>(GridNotifyCode::RowsDropped)] = c.answer;
        f.Grid().AddRow(1);
        f.Grid().AddRow(2);
        const CQNRect a = f.Cell(1, 1);
        const CQNRect d = f.Cell(4, 1);
        // Below the middle of the last row, left of its text: after D under the root.
        f.Drag(a.left + 30.0, a.top + 8.0, {{a.left + 30.0, a.top + 30.0}, {a.left + 5.0, d.bottom - 3.0}});
        ASSERT_EQ(f.owner.Count(GridNotifyCode::RowsDropped), 1) << c.name;
        ASSERT_FALSE(f.owner.drops.empty());
        const CQNGridRowDrop& drop = f.owner.drops.back();
        // The index counts the root's children before the dragged rows are taken out: A to D are 0
        // to 3, so "after D" is 4 although only C and D stay in place.
        EXPECT_EQ(drop.insertIndex, 4) << c.name;
        EXPECT_EQ(drop.targetParentId, f.Root().GetID()) << c.name;
        EXPECT_EQ(f.RootOrder(), c.order) << c.name;
        EXPECT_EQ(f.State(), kGridStateNothing) << c.name;
    }
}

TEST(GridMouse, RowDropBetweenRowsGoesBeforeTheNextOne)
{
    HostedGrid f;
    f.owner.answers[static_cast<int>(GridNotifyCode::DragStarting)] = 3;
    f.Grid().AddRow(4); // D
    const CQNRect d = f.Cell(4, 1);
    const CQNRect a = f.Cell(1, 1);
    // The drop point is three units above the bottom of A, in its lower half, so D goes between A
    // and B.
    f.Drag(d.left + 30.0, d.top + 8.0, {{d.left + 30.0, d.top - 10.0}, {a.left + 5.0, a.bottom - 3.0}});
    EXPECT_EQ(f.RootOrder(), "ADBC");
    // The full list follows the tree at once.
    EXPECT_EQ(f.Grid().GetRow(2), f.nodes[3]->GetRow());
}

TEST(GridMouse, RefusedDropTargetIsNotDroppedOn)
{
    HostedGrid f;
    f.owner.answers[static_cast<int>(GridNotifyCode::DragStarting)] = 3;
    f.owner.answers[static_cast<int>(GridNotifyCode::RowDropQuery)] = 0;
    f.Grid().AddRow(1);
    const CQNRect a = f.Cell(1, 1);
    const CQNRect d = f.Cell(4, 1);
    f.Drag(a.left + 30.0, a.top + 8.0, {{a.left + 30.0, a.top + 30.0}, {a.left + 5.0, d.bottom - 3.0}});
    // The owner may be asked several times during one drag, so only a lower bound is checked.
    EXPECT_GE(f.owner.Count(GridNotifyCode::RowDropQuery), 1);
    EXPECT_EQ(f.owner.Count(GridNotifyCode::RowsDropped), 0);
    EXPECT_EQ(f.RootOrder(), "ABCD");
}

TEST(GridMouse, NodeIsNotDroppedIntoItsOwnSubtree)
{
    HostedGrid f;
    f.owner.answers[static_cast<int>(GridNotifyCode::DragStarting)] = 3;
    // The new child takes layout row 2 and pushes B, C and D down by one.
    f.Grid().InsertNode(f.nodes[0], -1); // A's child, layout row 2
    f.Grid().AddRow(1);
    const CQNRect a = f.Cell(1, 1);
    const CQNRect child = f.Cell(2, 1);
    // Right of the child's indentation: the target would be the child itself.
    f.Drag(a.left + 30.0, a.top + 8.0, {{a.left + 30.0, a.top + 30.0}, {child.left + 40.0, child.bottom - 3.0}});
    EXPECT_EQ(f.owner.Count(GridNotifyCode::RowsDropped), 0);
    EXPECT_EQ(f.RootOrder(), "ABCD");
}

TEST(GridMouse, LeavingDuringACellSelectionEndsIt)
{
    HostedGrid f;
    const CQNRect from = f.Cell(1, 1);
    f.Move(from.left + 30.0, from.top + 5.0);
    f.Press(from.left + 30.0, from.top + 5.0);
    f.Move(from.left + 30.0, from.top + 25.0, true);
    ASSERT_EQ(f.State(), kGridStateSelectCell);
    // The leave is passed straight to the state manager, with the button still down and no release
    // sent.
    f.Grid().GetStateManager().OnMouseLeave(0, 0.0, 0.0);
    EXPECT_EQ(f.State(), kGridStateNothing);
    std::vector<int> rows;
    f.Grid().GetSelectedRows(rows);
    // Ending the selection keeps what was selected so far, rows 1 and 2.
    EXPECT_EQ(rows, (std::vector<int>{1, 2}));
}

TEST(GridMouse, ClickOnHoveredTextFocusesThatCellAlone)
{
    HostedGrid f;
    EXPECT_TRUE(f.Grid().GetStateManager().IsOverTextEnabled()) << "on unless an owner turns it off";
    // Rows 1 and 2 are selected first so that the click has something to clear. If it only moved
    // the focus, row 1 would still be selected.
    f.Grid().AddRow(1);
    f.Grid().AddRow(2);
    const CQNRect cell = f.Cell(2, 2);
    // The in-place edit host decides which cells are editable; the state is entered here
    // as the idle hover enters it over an editable cell's text.
    f.Move(cell.left + 10.0, cell.top + 8.0);
    ASSERT_TRUE(f.Grid().GetStateManager().SetState(kGridStateOverText));
    EXPECT_EQ(f.window.GetView()->GetCursorType(), 6);
    f.Press(cell.left + 10.0, cell.top + 8.0);
    f.Release(cell.left + 10.0, cell.top + 8.0);
    EXPECT_EQ(f.State(), kGridStateNothing);
    std::vector<int> rows;
    f.Grid().GetSelectedRows(rows);
    EXPECT_EQ(rows, std::vector<int>{2});
    int row = -1, column = -1;
    f.Grid().GetFocusCell(row, column);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 2);
}

TEST(GridMouse, PressOnHoveredTextThatMovesSelectsInstead)
{
    HostedGrid f;
    const CQNRect from = f.Cell(1, 2);
    const CQNRect to = f.Cell(3, 2);
    f.Move(from.left + 10.0, from.top + 8.0);
    ASSERT_TRUE(f.Grid().GetStateManager().SetState(kGridStateOverText));
    f.Press(from.left + 10.0, from.top + 8.0);
    // Moving with the button down turns the text press into a cell selection that starts at the
    // pressed cell, so row 1 is part of the range.
    f.Move(to.left + 10.0, to.top + 8.0, true);
    EXPECT_EQ(f.State(), kGridStateSelectCell);
    f.Release(to.left + 10.0, to.top + 8.0);
    std::vector<int> rows;
    f.Grid().GetSelectedRows(rows);
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 3}));
}

TEST(GridMouse, HoverOffTheTextLeavesTheTextState)
{
    HostedGrid f;
    const CQNRect cell = f.Cell(2, 2);
    f.Move(cell.left + 10.0, cell.top + 8.0);
    ASSERT_TRUE(f.Grid().GetStateManager().SetState(kGridStateOverText));
    f.Move(cell.left + 12.0, cell.top + 8.0);
    EXPECT_EQ(f.State(), kGridStateOverText) << "still on the same text";
    // The point is 20 units, one row height, below the first one and so over row 3. Leaving the
    // text has to reset both the state and the cursor.
    f.Move(cell.left + 10.0, cell.top + 28.0);
    EXPECT_EQ(f.State(), kGridStateNothing);
    EXPECT_EQ(f.window.GetView()->GetCursorType(), 1);
}
