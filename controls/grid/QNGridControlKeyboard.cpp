// The grid's keyboard: arrows move the focus cell (Shift extends the selection from the
// process-wide anchor), Space, F2 and typed characters start in-place edits, Enter moves
// down or asks the owner for a new row. A character typed after a press below the last row
// asks the owner for a new row and starts the edit of the pressed column's cell in it, so the
// typed text becomes the new row's value rather than being lost.
//
// One key press reaches the grid as up to three calls: the arrow call (arrow keys only), the
// character call (keys that give a character), then key down. A character that starts an
// edit also arrives as the key down of the same press (the letter 'q' and F2 share the code
// 113), so the character call marks the press handled and key down drops it. The mark never
// outlives its press: key down always clears it, and the first calls of a press start clean.

#include "controls/grid/QNGridControlCustom.h"
#include "controls/grid/QNGridExtendedDataHub.h"

#include <utility>

namespace {

constexpr std::int32_t kModShift = 1;
constexpr std::int32_t kModCtrl = 2;
constexpr std::int32_t kKeyEnter = 13;
constexpr std::int32_t kKeySpace = 32;
constexpr std::int32_t kKeyF2 = 113;

// Letters and digits of Latin-1, and every character beyond it, start an edit.
bool StartsEdit(std::int32_t c)
{
    if (c >= 256)
        return true;
    // A minus starts a number below zero (a lag), or one the cell refuses with a message.
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-')
        return true;
    return c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7;
}

} // namespace

std::int32_t CQNGridControlCustom::OnKeyDown(std::int32_t key, std::int32_t modifiers)
{
    int row = -1;
    int position = -1;
    GetFocusCell(row, position);
    if (std::exchange(m_keyHandled, false))
        return 1;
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
    int row = -1;
    int position = -1;
    GetFocusCell(row, position);
    if (modifiers & kModCtrl)
        return 0;
    if (!StartsEdit(character))
        return 0;
    if (!IsValidCell(row, position)) {
        const int pressed = std::exchange(m_belowRowsPosition, -1);
        if (pressed < 0 || !m_dataHub)
            return 0;
        m_dataHub->RequestNewRow(0);
        GetFocusCell(row, position);
        if (!IsValidCell(row, pressed) || row < GetFixedRowCount())
            return 0;
        position = pressed;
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
