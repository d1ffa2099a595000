// The grid's keyboard: arrows move the focus cell (Shift extends the selection from the
// process-wide anchor), Space, F2 and typed characters start in-place edits, Enter moves
// down or asks the owner for a new row. A character typed without a focus cell (an empty grid,
// or after a press below the last row) asks the owner for a new row too and starts the edit of
// a cell in it (the pressed column's), so the typed text becomes the new row's value rather
// than being lost.
//
// One key press reaches the grid as up to three calls: the arrow call (arrow keys only), the
// character call (keys that give a character), then key down. A character that starts an
// edit also arrives as the key down of the same press (the letter 'q' and F2 share the code
// 113), so the character call marks the press handled and key down drops it. The mark never
// outlives its press: key down always clears it, and the first calls of a press start clean.
//
// Page Up and Page Down move the focus by the height of the scrolling area and scroll the view
// by as much, so the focus keeps its place on the screen; Home and End go to the row's first
// and last shown column, with Ctrl to the first and the last row as well.

#include "controls/grid/QNGridControlCustom.h"
#include "controls/grid/QNGridExtendedDataHub.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::int32_t kModShift = 1;
constexpr std::int32_t kModCtrl = 2;
constexpr std::int32_t kModAlt = 4;
constexpr std::int32_t kKeyEnter = 13;
constexpr std::int32_t kKeySpace = 32;
constexpr std::int32_t kKeyPageUp = 33;
constexpr std::int32_t kKeyPageDown = 34;
constexpr std::int32_t kKeyEnd = 35;
constexpr std::int32_t kKeyHome = 36;
constexpr std::int32_t kKeyF2 = 113;

// Every character a text can hold starts an edit, so the first one typed is part of the
// value ("#1 pour", "-20"); the space starts one from key down, like F2.
bool StartsEdit(std::int32_t c)
{
    if (c >= 256)
        return true;
    return c > 32 && c != 127 && !(c >= 0x80 && c < 0xA0);
}

} // namespace

std::int32_t CQNGridControlCustom::OnKeyDown(std::int32_t key, std::int32_t modifiers)
{
    int row = -1;
    int position = -1;
    GetFocusCell(row, position);
    // '!' to '$' share their codes with the page keys, Home and End.
    const bool character = std::exchange(m_pressGaveCharacter, false);
    if (std::exchange(m_keyHandled, false))
        return 1;
    if (!character && key >= kKeyPageUp && key <= kKeyHome)
        return OnNavigationKey(key, modifiers);
    if (modifiers & kModCtrl)
        return 0;
    if (!IsValidCell(row, position)) {
        if (key == kKeyEnter && m_dataHub)
            m_dataHub->RequestNewRow(0);
        return 1;
    }
    if (key == kKeySpace || key == kKeyF2) {
        BeginInplaceEdit(row, position, 0);
        return 1;
    }
    if (key == kKeyEnter) {
        if (m_enterMovesDown) {
            if (row < GetLayoutRowCount() - 1)
                SetFocusCell(row + 1, position, true, true);
            else if (m_dataHub)
                m_dataHub->RequestNewRow(0);
        }
        return 1;
    }
    return 0;
}

std::int32_t CQNGridControlCustom::OnChar(std::int32_t character, std::int32_t modifiers)
{
    m_keyHandled = false;
    m_pressGaveCharacter = true;
    int row = -1;
    int position = -1;
    GetFocusCell(row, position);
    if (modifiers & kModCtrl)
        return 0;
    if (!StartsEdit(character))
        return 0;
    if (!IsValidCell(row, position)) {
        // Where Enter would add a row, typing adds it and becomes its value: the column
        // pressed below the rows, else the new row's focus column, else the first editable one.
        const int pressed = std::exchange(m_belowRowsPosition, -1);
        if (!m_dataHub)
            return 0;
        const int rowsBefore = GetLayoutRowCount();
        m_dataHub->RequestNewRow(0);
        GetFocusCell(row, position);
        if (row < GetFixedRowCount()) {
            if (GetLayoutRowCount() <= rowsBefore)
                return 0; // no row was added: the character has no cell to go to
            row = GetLayoutRowCount() - 1; // the owner appends
        }
        if (pressed >= 0)
            position = pressed;
        else if (!IsValidCell(row, position))
            position = GetFixedColumnCount();
        if (!IsValidCell(row, position) || row < GetFixedRowCount())
            return 0;
        SetFocusCell(row, position, true);
    }
    m_keyHandled = true;
    BeginInplaceEdit(row, position, character);
    return 1;
}

void CQNGridControlCustom::NotePressBelowRows(double x, double y)
{
    m_belowRowsPosition = -1;
    int position = -1;
    int row = -1;
    ColumnFromPoint(x, position);
    if (position < GetFixedColumnCount() || RowFromPoint(y, row) || y <= GetFixedRowsHeight() + GetScrollY())
        return;
    m_belowRowsPosition = position;
}

void CQNGridControlCustom::OnArrowLeft(std::int32_t modifiers)
{
    m_keyHandled = false;
    int row = -1;
    int position = -1;
    GetFocusCell(row, position);
    if (row < 0) {
        row = GetFixedRowCount();
        position = GetDisplayColumnCount() - 1;
    } else {
        position = position - 1 >= GetFixedColumnCount() ? position - 1 : -1;
    }
    if (position >= 0)
        MoveFocusTo(row, position, modifiers);
}

void CQNGridControlCustom::OnArrowRight(std::int32_t modifiers)
{
    m_keyHandled = false;
    int row = -1;
    int position = -1;
    GetFocusCell(row, position);
    if (row < 0) {
        row = GetFixedRowCount();
        position = GetFixedColumnCount();
    } else {
        position = position + 1 < GetDisplayColumnCount() ? position + 1 : -1;
    }
    if (position >= 0 && position < GetDisplayColumnCount())
        MoveFocusTo(row, position, modifiers);
}

void CQNGridControlCustom::OnArrowUp(std::int32_t modifiers)
{
    m_keyHandled = false;
    int row = -1;
    int position = -1;
    GetFocusCell(row, position);
    if (row < 0) {
        row = GetLayoutRowCount() - 1;
        position = GetFixedColumnCount();
    } else {
        // The header row may take the focus only when the selection lets fixed rows have it.
        row = row >= GetFixedRowCount() ? row - 1 : -1;
    }
    if (row >= 0)
        MoveFocusTo(row, position, modifiers);
}

void CQNGridControlCustom::OnArrowDown(std::int32_t modifiers)
{
    m_keyHandled = false;
    int row = -1;
    int position = -1;
    GetFocusCell(row, position);
    if (row < 0) {
        row = GetFixedRowCount();
        position = GetFixedColumnCount();
    } else {
        row = row > 0 && row < GetLayoutRowCount() - 1 ? row + 1 : -1;
    }
    if (row >= 0)
        MoveFocusTo(row, position, modifiers);
}

std::int32_t CQNGridControlCustom::OnNavigationKey(std::int32_t key, std::int32_t modifiers)
{
    const bool ctrl = (modifiers & kModCtrl) != 0;
    const bool page = key == kKeyPageUp || key == kKeyPageDown;
    if ((ctrl && page) || (modifiers & kModAlt))
        return 0;
    const int firstRow = GetFixedRowCount();
    const int lastRow = GetLayoutRowCount() - 1;
    const int firstPosition = GetFixedColumnCount();
    int lastPosition = GetDisplayColumnCount() - 1;
    // Columns narrowed to nothing are passed over, as the eye passes over them.
    const std::vector<CQNGridLayoutColumn>& columns = GetLayoutColumns();
    while (lastPosition > firstPosition && lastPosition < static_cast<int>(columns.size()) &&
           columns[static_cast<std::size_t>(lastPosition)].width <= 0.0)
        --lastPosition;
    if (lastRow < firstRow || lastPosition < firstPosition)
        return 1;
    int row = -1;
    int position = -1;
    GetFocusCell(row, position);
    if (row < firstRow) {
        row = firstRow;
        position = firstPosition;
    }
    if (key == kKeyHome || key == kKeyEnd) {
        position = key == kKeyHome ? firstPosition : lastPosition;
        if (ctrl)
            row = key == kKeyHome ? firstRow : lastRow;
        MoveFocusTo(row, position, modifiers);
        return 1;
    }
    const int target = PageRow(row, key == kKeyPageDown);
    double fromTop = 0.0;
    double toTop = 0.0;
    if (target != row && GetLayoutRowAt(row, fromTop) && GetLayoutRowAt(target, toTop))
        ScrollViewTo(GetScrollX(), GetScrollY() + (toTop - fromTop));
    MoveFocusTo(target, position, modifiers);
    return 1;
}

int CQNGridControlCustom::PageRow(int row, bool down) const
{
    const int firstRow = GetFixedRowCount();
    const int lastRow = GetLayoutRowCount() - 1;
    double top = 0.0;
    const CQNGridControlRow* from = GetLayoutRowAt(row, top);
    if (!from)
        return row;
    // The rows that fit below the header, but always at least one.
    const double page = GetClientViewRect().Height() - GetFixedRowsHeight();
    const double y = down ? top + std::max(page, from->GetHeight()) : top - std::max(page, 1.0);
    int target = -1;
    RowFromPoint(y, target, true);
    if (down)
        return target > row ? target : lastRow;
    // Up, the row cut by the page's edge is not wholly in the page: the one below it is.
    double targetTop = 0.0;
    if (GetLayoutRowAt(target, targetTop) && targetTop < y - 1e-6)
        ++target;
    return std::max(std::min(target, row - 1), firstRow);
}

void CQNGridControlCustom::MoveFocusTo(int row, int position, std::int32_t modifiers)
{
    if (row < 0 || row >= GetLayoutRowCount() || position < 0 || position >= GetDisplayColumnCount())
        return;
    const bool shift = (modifiers & kModShift) != 0;
    // A cell that may not take the focus (the header row) leaves focus and selection as they
    // are: clearing them first would lose the focus, and the next Up would jump to the end.
    int focusRow = -1;
    int focusPosition = -1;
    GetFocusCell(focusRow, focusPosition);
    int targetRow = row;
    int targetPosition = position;
    if (!CanSetFocus(focusRow, focusPosition, targetRow, targetPosition, !shift))
        return;
    int anchorRow = -1;
    int anchorPosition = -1;
    GetAnchorCell(anchorRow, anchorPosition);
    if (shift) {
        // The anchor is shared by every grid: one left by another grid (or none) is replaced
        // by this grid's focus cell, so a range never names cells this grid does not have.
        if (!IsValidCell(anchorRow, anchorPosition)) {
            anchorRow = focusRow;
            anchorPosition = focusPosition;
            SetAnchorCell(anchorRow, anchorPosition);
        }
    } else if (anchorRow >= 0 || anchorPosition >= 0) {
        SetAnchorCell(-1, -1);
    }
    // Clearing, the range and the focus report as one selection change.
    const bool held = AreNotificationsHeld();
    HoldNotifications(true);
    ClearSelection();
    if (shift && IsValidCell(anchorRow, anchorPosition))
        AddRange({anchorRow, anchorPosition, row, position, true});
    SetFocusCell(row, position, !shift, true);
    HoldNotifications(held);
    if (!held)
        FlushSelectionChange();
    InvalidateView();
}
