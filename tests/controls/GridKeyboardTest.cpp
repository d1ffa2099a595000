// The grid's keyboard: focus moves, Shift ranges from the shared anchor, edits started by
// Space, F2 and typing, and Enter.
#include "GridEditFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace qn::test;

namespace {

// Presses keys on a small grid and checks where the focus, the selection, the shared anchor and
// the editor end up. The tables build a new fixture for each case, so no focus or log entry passes
// from one case to the next. The anchor is different: it is reached through static calls and
// belongs to no single grid. Tests that count log entries clear the log after setting up, so that
// only the key press is counted.
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;
// Modifier values for the third argument of Press. The first argument is the key code and the
// second the typed character, 0 for a key that types nothing.
constexpr int kShift = 1;
constexpr int kCtrl = 2;

// Four rows under the header (layout rows 1-4), positions 0 (fixed), 1 and 2.
TEST(GridKeyboard, ArrowsMoveTheFocus)
{
    struct Case {
        const char* name;
        // Cell that has the focus before the press; -1 skips SetFocusCell, so the case starts
        // without a focus.
        int row;
        int position;
        int key;
        const char* focus;
    } cases[] = {
        {"left", 1, 2, kLeft, "1,1"},
        {"left never enters a fixed column", 1, 1, kLeft, "1,1"},
        {"right", 1, 1, kRight, "1,2"},
        {"right stops at the last position", 1, 2, kRight, "1,2"},
        {"up", 3, 1, kUp, "2,1"},
        {"up from the first row: the header row takes no focus", 1, 1, kUp, "1,1"},
        {"down", 1, 1, kDown, "2,1"},
        {"down stops at the last row", 4, 2, kDown, "4,2"},
        {"up without a focus: last row", -1, -1, kUp, "4,1"},
        {"down without a focus: first row after the header", -1, -1, kDown, "1,1"},
        {"left without a focus: last position", -1, -1, kLeft, "1,2"},
        {"right without a focus: first position after the fixed ones", -1, -1, kRight, "1,1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridEditFixture f;
        if (c.row >= 0)
            f.Grid().SetFocusCell(c.row, c.position, true, true);
        f.Press(c.key);
        EXPECT_EQ(f.Focus(), c.focus);
        EXPECT_EQ(f.Grid().GetEdit(), nullptr);
    }
}

TEST(GridKeyboard, ShiftDownExtendsTheSelectionFromTheAnchor)
{
    GridEditFixture f;
    f.Grid().SetFocusCell(1, 1, true, true);
    // The first press has to fix the anchor at 1,1, the cell the focus leaves. The second only
    // moves the focus from 2,1 to 3,1, so the range grows to rows 1-3.
    f.Press(kDown, 0, kShift);
    f.Press(kDown, 0, kShift);
    EXPECT_EQ(f.Focus(), "3,1");
    for (int row = 1; row <= 4; ++row)
        EXPECT_EQ(f.Grid().IsCellSelected(row, 1), row <= 3) << row;
    int anchorRow = -1;
    int anchorPosition = -1;
    CQNGridControlCustom::GetAnchorCell(anchorRow, anchorPosition);
    EXPECT_EQ(anchorRow, 1);
    EXPECT_EQ(anchorPosition, 1);

    // A move without Shift drops the anchor and the range.
    f.Press(kDown);
    // The plain move starts from the focus at 3,1, not from the anchor at 1,1.
    EXPECT_EQ(f.Focus(), "4,1");
    CQNGridControlCustom::GetAnchorCell(anchorRow, anchorPosition);
    EXPECT_EQ(anchorRow, -1);
    EXPECT_FALSE(f.Grid().IsCellSelected(1, 1));
    EXPECT_FALSE(f.Grid().IsCellSelected(3, 1));
    EXPECT_TRUE(f.Grid().IsCellSelected(4, 1));
}

TEST(GridKeyboard, AnchorLeftByAnotherGridIsNotUsed)
{
    GridEditFixture f;
    // This grid ends at row 4 and position 2, so a range from 40,7 would reach outside it. The
    // Shift range has to start at the focus cell 2,1 instead.
    CQNGridControlCustom::SetAnchorCell(40, 7); // a cell of some larger grid
    f.Grid().SetFocusCell(2, 1, true, true);
    f.Press(kDown, 0, kShift);
    EXPECT_EQ(f.Focus(), "3,1");
    EXPECT_TRUE(f.Grid().IsCellSelected(2, 1));
    EXPECT_TRUE(f.Grid().IsCellSelected(3, 1));
    EXPECT_FALSE(f.Grid().IsCellSelected(4, 1));
}

TEST(GridKeyboard, KeysThatStartAnEdit)
{
    struct Case {
        const char* name;
        int key;
        int character;
        int modifiers;
        // The entry ends with the character given to the editor, not the key code: 'A' with 'a'
        // gives 97, and 0x3B1 gives 945 although its key code is 0. F2 and Space give 0.
        const char* opened; // the editor's show entry, or "" for none
    } cases[] = {
        {"F2", 113, 0, 0, "editor show 52,41-100,58 key 0"},
        {"space", 32, ' ', 0, "editor show 52,41-100,58 key 0"},
        {"digit", '7', '7', 0, "editor show 52,41-100,58 key 55"},
        {"letter", 'A', 'a', 0, "editor show 52,41-100,58 key 97"},
        {"letter beyond Latin-1", 0, 0x3B1, 0, "editor show 52,41-100,58 key 945"},
        {"ctrl and a letter", 'A', 'a', kCtrl, ""},
        {"ctrl and F2", 113, 0, kCtrl, ""},
        {"minus", '-', '-', 0, "editor show 52,41-100,58 key 45"},
        {"punctuation", '#', '#', 0, "editor show 52,41-100,58 key 35"},
        {"delete character", 127, 127, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridEditFixture f;
        f.Grid().SetFocusCell(2, 1, true, true);
        f.log.clear();
        f.Press(c.key, c.character, c.modifiers);
        if (*c.opened) {
            // The show entry is the middle one of three. The ASSERT ends the test before log[1]
            // could be read from a shorter log.
            ASSERT_EQ(f.log.size(), 3u);
            EXPECT_EQ(f.log[1], c.opened);
            EXPECT_EQ(f.EditCell(), "2,1");
        } else {
            EXPECT_TRUE(f.log.empty());
            EXPECT_EQ(f.Grid().GetEdit(), nullptr);
        }
    }
}

TEST(GridKeyboard, EnterMovesDownAndAsksForANewRowAtTheEnd)
{
    struct Case {
        const char* name;
        int row; // -1: no focus
        bool movesDown;
        const char* focus;
        // On the last row the owner is asked but adds nothing, so the focus stays at 4,1. With
        // moving down switched off, Enter neither moves nor asks.
        bool asked;
    } cases[] = {
        {"middle row", 2, true, "3,1", false},
        {"last row", 4, true, "4,1", true},
        {"no focus", -1, true, "-1,-1", true},
        {"moving down switched off", 2, false, "2,1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridEditFixture f;
        f.Grid().SetEnterMovesDown(c.movesDown);
        if (c.row >= 0)
            f.Grid().SetFocusCell(c.row, 1, true, true);
        f.log.clear();
        f.Press(13, 13);
        EXPECT_EQ(f.Focus(), c.focus);
        EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "new row 0"), c.asked ? 1 : 0);
        EXPECT_EQ(f.Grid().GetEdit(), nullptr);
    }
}

// Without a focus cell a typed character asks for a new row, as Enter does; an owner that
// adds none leaves every row alone.
TEST(GridKeyboard, TypingWithoutAFocusAsksForANewRowAndEditsNoOtherRow)
{
    GridEditFixture f;
    f.log.clear();
    f.Press('X', 'x');
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "new row 0"), 1);
    EXPECT_EQ(f.Grid().GetEdit(), nullptr);
}

// A press that the grid handled must not swallow the press after it: entering data is
// Enter, then typing.
TEST(GridKeyboard, NextPressAfterAHandledKeyStillCounts)
{
    GridEditFixture f;
    f.Grid().SetFocusCell(1, 1, true, true);
    f.Press(13, 13);
    f.Press('5', '5');
    EXPECT_EQ(f.EditCell(), "2,1");
    EXPECT_EQ(f.editor.text, "5");

    f.editor.OnEditKey(0, 13);
    // Layout row 0 is the header, so layout row 2 is the owner's rows[1].
    EXPECT_EQ(f.rows[1].name, u"5");
    f.Press(113);
    EXPECT_EQ(f.EditCell(), "2,1") << "F2 opens the focus cell";
    f.editor.OnEditKey(0, 27);
    f.Press('7', '7');
    EXPECT_EQ(f.editor.text, "7") << "the character after F2 and Escape starts the next edit";
    f.Grid().CancelEdit();

    // Typing 'q' (whose key code is F2's) opens one editor: its own key down is dropped.
    f.log.clear();
    f.editor.commitOnHide = false;
    f.Press('Q', 'q');
    f.Grid().CancelEdit();
    f.Press(13, 13);
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "editor load"), 1);
    // The cancelled edit left the focus at 2,1, so this Enter moves it one row, to 3,1.
    EXPECT_EQ(f.Focus(), "3,1") << "the Enter after it moves down";
}

} // namespace
