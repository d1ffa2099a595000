// The grid's mouse state machine: the manager, the hit test and the eleven states.
#include "controls/grid/QNGridControlState.h"

#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlColumnHeader.h"
#include "controls/grid/QNGridControlCustom.h"
#include "controls/grid/QNGridControlNode.h"
#include "controls/grid/QNGridNotificationMessage.h"
#include "graphics/TMBrush.h"
#include "graphics/TMGraphics.h"
#include "framework/QNView.h"

#include <algorithm>
#include <cmath>

namespace {

// Serves two places that must agree: FindTarget turns the pointer's x into a tree level with it,
// and the drag marker is indented by it. With the tree cell starting at 100, level 1 reaches up to
// x 115 and level 2 up to 130.
constexpr double kTreeIndent = 15.0;
// Inclusive distance to an edge. The hover test and the press on a row divider both use it, so the
// press picks the same side of the edge as the hover did.
constexpr double kDividerTolerance = 3.0;
// Compared as squared distance from the press point: a move of 3 across and 4 down gives 25, which
// is no longer below 25 and starts the drag.
constexpr double kDragStart = 5.0;
// The two minimum sizes are added to the start edge of the row or column, so sizing clamps a
// coordinate and not a length.
constexpr double kMinRowHeight = 7.0;
constexpr double kMinColumnWidth = 10.0;

bool HasShiftOrCtrl(std::int32_t modifiers) { return (modifiers & (QN_MOD_SHIFT | QN_MOD_CTRL)) != 0; }

// Returns the owner's answer, whose meaning depends on the code sent. Records are passed by
// address and are locals of the calling handler, so the owner must not keep the pointer after the
// call.
std::intptr_t Notify(CQNGridControlCustom& grid, GridNotifyCode code, std::intptr_t object, std::intptr_t value)
{
    return grid.NotifyOwner(static_cast<int>(code), object, value);
}

template <class T>
std::intptr_t Address(T* record)
{
    return reinterpret_cast<std::intptr_t>(record);
}

// The valid cell under the point (fixed cells included); -1, -1 off the cells.
CQNGridCell CellUnder(const CQNGridControlCustom& grid, double x, double y)
{
    CQNGridCell cell;
    // CellFromPoint fills the position before the row, the reverse of the order that IsValidCell
    // and most grid calls here take.
    grid.CellFromPoint(x, y, cell.position, cell.row, true);
    if (!grid.IsValidCell(cell.row, cell.position))
        return {};
    return cell;
}

// Highlight colour of the view at the alpha of drag and sizing feedback.
CTMBrush FeedbackBrush(const CQNGridControlCustom& grid)
{
    // Fallback for a grid without a view service.
    TM_COLOR c = TM_COLOR::Rgb(0, 120, 215);
    if (IQNViewService* service = grid.GetViewService())
        c = service->GetSystemColor(1);
    return CTMBrush(TM_BRUSH_SOLID, TM_COLOR::FromArgb(2, 150, c.Red(), c.Green(), c.Blue()));
}

void FillRect(ITMGraphics& graphics, const CQNRect& r, const CTMBrush& brush)
{
    // Empty or inverted rectangles draw nothing. The sizing feedback relies on this when its band
    // lies wholly behind the fixed part.
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    graphics.BeginPath();
    graphics.AddRectangle(r.left, r.top, r.right - r.left, r.bottom - r.top);
    graphics.FillPath(brush);
}

// The anchor is read through a static call and belongs to no particular grid. It is the cell of
// the last press, or -1, -1 when that press missed the cells.
CQNGridCell Anchor()
{
    CQNGridCell cell;
    CQNGridControlCustom::GetAnchorCell(cell.row, cell.position);
    return cell;
}

} // namespace

// ---- state base ----------------------------------------------------------------------------

CQNGridControlCustom& CQNGridControlState::Grid() const { return m_manager.GetGrid(); }

CQNGridPointerRecord& CQNGridControlState::Pointer() const { return CQNGridControlStateManager::Pointer(); }

// Changes the state and then replays the event in the new one, so the event that ends one state is
// also the first the next one sees. If the new state refuses to be entered, the event is dropped.
// The replay runs through the manager, so a replayed press also starts a new notification hold.
void CQNGridControlState::GoTo(int id, std::int32_t modifiers, double x, double y, bool asPress)
{
    if (!m_manager.SetState(id))
        return;
    if (asPress)
        m_manager.OnLeftButtonDown(modifiers, x, y);
    else
        m_manager.OnMouseMove(modifiers, x, y);
}

// The common start of a press: takes the keyboard focus, records the press point and the anchor,
// closes an open editor and forgets an earlier press below the rows. The anchor is stored even
// when unset, which is how a later state can tell that the press hit no cell.
CQNGridCell CQNGridControlState::PressAt(double x, double y)
{
    CQNGridControlCustom& grid = Grid();
    grid.GetFrameworkView().SetFocus();
    Pointer().press = CQNPoint(x, y);
    const CQNGridCell cell = CellUnder(grid, x, y);
    CQNGridControlCustom::SetAnchorCell(cell.row, cell.position);
    grid.EndInplaceEdit();
    grid.ForgetPressBelowRows();
    return cell;
}

// Also sent for a point off the cells; the owner then gets row and position -1.
void CQNGridControlState::RequestContextMenu(std::int32_t modifiers, double x, double y)
{
    const CQNGridCell cell = CellUnder(Grid(), x, y);
    CQNGridPointerEvent event{cell.row, cell.position, modifiers, x, y};
    Notify(Grid(), GridNotifyCode::ContextMenuRequested, Address(&event), 0);
}

// The right press of states that do not bring their own. A press on a selected cell leaves the
// selection alone; elsewhere the selection is cleared and the focus follows the pressed cell, or
// is cleared off the cells. The notification hold stays on here and is lifted by the manager on
// button up or mouse leave.
bool CQNGridControlState::OnRightButtonDown(std::int32_t, double x, double y)
{
    CQNGridControlCustom& grid = Grid();
    const CQNGridCell cell = PressAt(x, y);
    if (!cell.IsSet() || !grid.IsCellSelected(cell.row, cell.position)) {
        grid.ClearSelection();
        int focusRow = -1, focusColumn = -1;
        grid.GetFocusCell(focusRow, focusColumn);
        if (cell.IsSet() && (focusRow != cell.row || focusColumn != cell.position))
            grid.SetFocusCell(cell.row, cell.position, false);
        else if (!cell.IsSet())
            grid.ClearFocusCell();
    }
    grid.InvalidateView();
    return true;
}

bool CQNGridControlState::OnRightButtonUp(std::int32_t modifiers, double x, double y)
{
    RequestContextMenu(modifiers, x, y);
    return true;
}

// ---- manager -------------------------------------------------------------------------------

CQNGridControlStateManager::CQNGridControlStateManager(CQNGridControlCustom& grid) : m_grid(grid) {}

CQNGridControlStateManager::~CQNGridControlStateManager() = default;

// One record for all managers in the process, created on first use. The states pass points and
// hits to each other through it, so its contents are those of the last mouse event in whichever
// grid received it.
CQNGridPointerRecord& CQNGridControlStateManager::Pointer()
{
    static CQNGridPointerRecord record;
    return record;
}

// Creates a state on first request and keeps it as long as the manager lives. Its fields therefore
// survive from one visit to the next, and Enter has to reset what must not carry over. An id out
// of range gives null.
CQNGridControlState* CQNGridControlStateManager::GetState(int id)
{
    if (id < 0 || id >= kGridStateCount)
        return nullptr;
    std::unique_ptr<CQNGridControlState>& state = m_states[static_cast<std::size_t>(id)];
    if (!state) {
        switch (id) {
        case kGridStateNothing: state = std::make_unique<CQNGridControlStateNothing>(*this); break;
        case kGridStateRowDivide: state = std::make_unique<CQNGridControlStateRowDivide>(*this); break;
        // Row and column sizing are two objects of one class, told apart by the flag.
        case kGridStateRowSizing: state = std::make_unique<CQNGridControlStateSizing>(*this, true); break;
        case kGridStateColDivide: state = std::make_unique<CQNGridControlStateColDivide>(*this); break;
        case kGridStateColSizing: state = std::make_unique<CQNGridControlStateSizing>(*this, false); break;
        case kGridStateMouseDown: state = std::make_unique<CQNGridControlStateMouseDown>(*this); break;
        case kGridStateSelectCell: state = std::make_unique<CQNGridControlStateSelectCell>(*this); break;
        case kGridStateDragColumn: state = std::make_unique<CQNGridControlStateDragColumn>(*this); break;
        case kGridStateDragRow: state = std::make_unique<CQNGridControlStateDragRow>(*this); break;
        case kGridStateDragUser: state = std::make_unique<CQNGridControlStateDragUser>(*this); break;
        default: state = std::make_unique<CQNGridControlStateOverText>(*this); break;
        }
    }
    return state.get();
}

// The idle state becomes current on first use without a call to its Enter.
CQNGridControlState* CQNGridControlStateManager::Current()
{
    if (!m_current) {
        m_current = GetState(kGridStateNothing);
        m_currentId = kGridStateNothing;
    }
    return m_current;
}

// Asks the new state first: Enter runs while the old state is still current and may refuse, in
// which case the old one stays and has not been told to leave. Asking for the current state
// succeeds without Enter or Leave.
bool CQNGridControlStateManager::SetState(int id)
{
    CQNGridControlState* state = GetState(id);
    if (!state)
        return false;
    CQNGridControlState* current = Current();
    bool entered = true;
    if (state != current) {
        entered = state->Enter();
        if (entered) {
            current->Leave();
            m_current = state;
            m_currentId = id;
        }
    }
    // Set on refusal and on re-entry as well, so the cursor matches the state that is really
    // current.
    m_grid.GetFrameworkView().SetCursorType(m_current->GetCursor());
    return entered;
}

// Counterpart of the hold begun by the two press handlers. Mouse leave calls it too, so a press
// whose button up does not arrive here still ends its hold.
void CQNGridControlStateManager::ReleaseSelectionHold()
{
    m_grid.HoldNotifications(false);
    m_grid.FlushSelectionChange();
}

bool CQNGridControlStateManager::OnMouseMove(std::int32_t modifiers, double x, double y)
{
    // Stored before dispatch because Enter gets no coordinates: sizing and the over-text state
    // read the point from here when a move brings them in.
    Pointer().last = CQNPoint(x, y);
    return Current()->OnMouseMove(modifiers, x, y);
}

bool CQNGridControlStateManager::OnLeftButtonUp(std::int32_t modifiers, double x, double y)
{
    Pointer().last = CQNPoint(x, y);
    const bool handled = Current()->OnLeftButtonUp(modifiers, x, y);
    // Comes after the state's handler, so selection changes made by the button up are covered by
    // this flush.
    ReleaseSelectionHold();
    return handled;
}

bool CQNGridControlStateManager::OnLeftButtonDown(std::int32_t modifiers, double x, double y)
{
    Pointer().last = CQNPoint(x, y);
    // Must precede the dispatch, as the handler changes the selection. The idle state lifts the
    // hold at the end of its own press; otherwise it lasts until button up or mouse leave.
    m_grid.HoldNotifications(true);
    return Current()->OnLeftButtonDown(modifiers, x, y);
}

bool CQNGridControlStateManager::OnRightButtonDown(std::int32_t modifiers, double x, double y)
{
    Pointer().last = CQNPoint(x, y);
    m_grid.HoldNotifications(true);
    return Current()->OnRightButtonDown(modifiers, x, y);
}

bool CQNGridControlStateManager::OnRightButtonUp(std::int32_t modifiers, double x, double y)
{
    Pointer().last = CQNPoint(x, y);
    const bool handled = Current()->OnRightButtonUp(modifiers, x, y);
    ReleaseSelectionHold();
    return handled;
}

bool CQNGridControlStateManager::OnDoubleClick(std::int32_t modifiers, double x, double y)
{
    Pointer().last = CQNPoint(x, y);
    return Current()->OnDoubleClick(modifiers, x, y);
}

bool CQNGridControlStateManager::OnMouseLeave(std::int32_t modifiers, double x, double y)
{
    const bool handled = Current()->OnMouseLeave(modifiers, x, y);
    ReleaseSelectionHold();
    return handled;
}

void CQNGridControlStateManager::Paint(ITMGraphics& graphics)
{
    // Uses the field and not Current(), so painting before the first mouse event creates no state.
    if (m_current)
        m_current->Paint(graphics);
}

// Finds what lies under a point and leaves the details in the shared record. With kGridHitNothing
// it is a hover test: an edge counts within the tolerance and if it is the nearest one. With a
// divider kind it searches for the closest divider of that kind. The hit names the cell whose
// right or bottom edge is the divider, which may be the neighbour of the cell under the point.
int CQNGridControlStateManager::HitTest(double x, double y, int kind)
{
    CQNGridPointerRecord& pointer = Pointer();
    // Cleared before the first return, because callers read the hit afterwards and would otherwise
    // see the one of an earlier test.
    pointer.hit = pointer.second = {};
    pointer.hitKind = kGridHitNothing;
    if (m_grid.IsInplaceEditOpen())
        return kGridHitNothing;
    const CQNGridControlCustom& grid = m_grid;
    const CQNGridCell under = CellUnder(grid, x, y);
    CQNRect rect;
    if (under.IsSet() && grid.GetCellRect(under.row, under.position, rect)) {
        const double toLeft = std::abs(x - rect.left);
        const double toRight = std::abs(rect.right - x);
        const double toTop = std::abs(y - rect.top);
        const double toBottom = std::abs(rect.bottom - y);
        // A search accepts up to half the cell, so a point between two edges falls to the nearer
        // one. For a cell from 100 to 180, x 130 goes to the left edge and x 150 to the right
        // edge.
        const double tolX = kind == kGridHitNothing ? kDividerTolerance : rect.Width() / 2.0;
        const double tolY = kind == kGridHitNothing ? kDividerTolerance : rect.Height() / 2.0;
        const bool columnSearch = kind == kGridHitColumnDivider;
        const bool rowSearch = kind == kGridHitRowDivider;
        // The divider left of a cell belongs to the previous shown column.
        int previous = under.position - 1;
        const auto& columns = grid.GetLayoutColumns();
        // Hidden columns have no width and no divider of their own. If position 2 is hidden, the
        // left edge of position 3 belongs to position 1.
        while (previous >= 0 && columns[previous].width <= 0.0)
            --previous;
        int found = kGridHitCell;
        pointer.hit = under;
        // For a cell spanning x 100 to 180 and y 20 to 40, the point 102, 30 is 2 from the left
        // and 10 from top and bottom, so it hits the previous column's divider. The comparisons
        // are strict: a point equally near to two edges at a corner stays a cell hit. A column
        // search left of the middle of the first shown column has no divider to return and can
        // yield a row divider or the cell, so callers must check the result.
        if (toLeft <= tolX && previous >= 0 && (columnSearch || (toLeft < toTop && toLeft < toBottom))) {
            pointer.hit = {under.row, previous};
            found = kGridHitColumnDivider;
        } else if (toRight <= tolX && (columnSearch || (toRight < toTop && toRight < toBottom))) {
            found = kGridHitColumnDivider;
        } else if (toTop <= tolY && under.row > 0 && (rowSearch || (toTop < toLeft && toTop < toRight))) {
            pointer.hit = {under.row - 1, under.position};
            found = kGridHitRowDivider;
        } else if (toBottom <= tolY && (rowSearch || (toBottom < toLeft && toBottom < toRight))) {
            found = kGridHitRowDivider;
        }
        // Keeps the cell actually under the point, since the hit may have moved to the left or
        // upper neighbour.
        if (found != kGridHitCell)
            pointer.second = under;
        pointer.hitKind = found;
        return found;
    }
    // Off the cells: just below the last row or right of the last column is still a divider.
    const double reach = kind == kGridHitNothing ? kDividerTolerance : HUGE_VAL;
    const int lastRow = grid.GetLayoutRowCount() - 1;
    int position = -1;
    int row = -1;
    const double bottom = grid.GetContentBottom();
    const double right = grid.GetContentRight();
    // On hover a bottom of 200 reaches to y 203; in a search any y below it counts. The x must
    // still fall on a column. This strip is tested without regard to the kind searched for, one
    // more reason for callers to compare the returned kind.
    if (lastRow >= 0 && y > bottom && y <= bottom + reach && grid.ColumnFromPoint(x, position) && position >= 0) {
        pointer.hit = {lastRow, position};
        pointer.hitKind = kGridHitRowDivider;
        return kGridHitRowDivider;
    }
    if (x > right && x <= right + reach && grid.RowFromPoint(y, row) && row >= 0) {
        const auto& columns = grid.GetLayoutColumns();
        int last = static_cast<int>(columns.size()) - 1;
        // Trailing hidden columns are skipped so that the divider belongs to the last column the
        // user sees.
        while (last >= 0 && columns[last].width <= 0.0)
            --last;
        if (last >= 0) {
            pointer.hit = {row, last};
            pointer.hitKind = kGridHitColumnDivider;
            return kGridHitColumnDivider;
        }
    }
    return kGridHitNothing;
}

// ---- 0: idle -------------------------------------------------------------------------------

bool CQNGridControlStateNothing::OnMouseMove(std::int32_t, double x, double y)
{
    // Hovering chooses the next state: over-text for editable text in a selected cell, or one of
    // the divider states. A true result without a state change means the point hit something that
    // offers no action.
    CQNGridControlCustom& grid = Grid();
    const int kind = m_manager.HitTest(x, y, kGridHitNothing);
    const CQNGridCell hit = Pointer().hit;
    if (kind == kGridHitCell) {
        CQNRect text;
        // The order of the chain matters: the text rectangle starts out as the cell rectangle, and
        // the point is tested against what GetCellTextRect leaves in it.
        if (m_manager.IsOverTextEnabled() && grid.IsCellSelected(hit.row, hit.position) &&
            grid.CanEditCell(hit.row, hit.position) && grid.GetCellRect(hit.row, hit.position, text) &&
            grid.GetCellTextRect(hit.row, hit.position, text) && text.PtInRect(x, y))
            m_manager.SetState(kGridStateOverText);
        return true;
    }
    if (kind != kGridHitColumnDivider && kind != kGridHitRowDivider)
        return false;
    const CQNGridControlCustomFields* settings = grid.ReadSettings();
    // Subtracting the scroll offset gives the position in the view. Sizing is refused when the
    // point lies outside both the fixed columns and the fixed rows; being in one of them is
    // enough. With scroll 100 and fixed width 40, x 130 is at 30 and still allowed.
    if (settings && settings->sizingInFixedOnly && x - grid.GetScrollX() > grid.GetFixedColumnsWidth() &&
        y - grid.GetScrollY() > grid.GetFixedRowsHeight())
        return false;
    if (kind == kGridHitColumnDivider) {
        CQNGridControlColumnHeader* column = grid.GetColumnAtPosition(hit.position);
        if (column && column->IsResizable())
            m_manager.SetState(kGridStateColDivide);
        return true;
    }
    CQNGridControlRow* row = grid.GetLayoutRow(hit.row);
    // Unlike columns, rows need settings that switch sizing on, and fixed rows are excluded.
    if (settings && settings->rowSizing && row && row->IsResizable() && hit.row >= grid.GetFixedRowCount())
        m_manager.SetState(kGridStateRowDivide);
    return true;
}

// Sets focus and selection for the press and then normally moves on to the pressed state, which
// decides between click and drag. A press off the cells clears the selection and stays idle.
bool CQNGridControlStateNothing::OnLeftButtonDown(std::int32_t modifiers, double x, double y)
{
    CQNGridControlCustom& grid = Grid();
    const CQNGridCell anchor = PressAt(x, y);
    if (!anchor.IsSet()) {
        grid.ClearSelection();
        // Has to follow PressAt, which forgets such a note.
        grid.NotePressBelowRows(x, y);
    } else {
        const bool shift = (modifiers & QN_MOD_SHIFT) != 0;
        const bool ctrl = (modifiers & QN_MOD_CTRL) != 0;
        int focusRow = -1, focusColumn = -1;
        grid.GetFocusCell(focusRow, focusColumn);
        const bool onFocus = anchor.row == focusRow && anchor.position == focusColumn;
        // A plain press on a selected row does not clear the selection yet, so that several
        // selected rows can be dragged together. If no drag follows, the button up reduces the
        // selection.
        if (!grid.IsRowSelected(anchor.row) && !shift && !ctrl)
            grid.ClearSelection();
        // Shift on the focus cell itself has no range to span and is handled like a press without
        // Shift.
        if (!shift || onFocus) {
            if (ctrl && grid.IsRowSelected(anchor.row)) {
                // Ctrl on a selected row takes that row out.
                std::vector<int> rows;
                // The list must be read before the selection is cleared. With rows 2, 3 and 5
                // selected, Ctrl on row 3 adds back 2 and 5. The focus cell is not moved.
                grid.GetSelectedRows(rows);
                grid.ClearSelection();
                for (int row : rows)
                    if (row != anchor.row)
                        grid.AddCell(row, 0);
            } else {
                grid.SetFocusCell(anchor.row, anchor.position, false);
            }
        } else if (focusRow > 0 && focusColumn > 0) {
            // Shift spans from the focus cell to the pressed one: focus at 2, 1 and a press at 5,
            // 3 select everything between. A focus in row 0 or column 0 does not start a range.
            // The focus then moves to the pressed cell, where the next Shift press begins.
            grid.ClearSelection();
            CQNGridSelectionRange range{focusRow, focusColumn, anchor.row, anchor.position, true};
            grid.AddRange(range);
            grid.SetFocusCell(anchor.row, anchor.position, false);
        } else {
            // The qualified name calls the select manager's own version directly, past any
            // override in the grid.
            grid.CQNGridControlSelectManager::SetFocusCell(anchor.row, anchor.position, false);
        }
        CQNRect rect;
        // The expand button sits after the text inset, where painting puts it.
        if (grid.GetCellRect(anchor.row, anchor.position, rect) && grid.ToggleNodeAt(x, y, rect.left + 2.0)) {
            // After a toggle the owner decides whether the press goes on. On zero the state stays
            // idle, so this press can become neither a drag nor a caption click.
            CQNGridPointerEvent event{anchor.row, anchor.position, modifiers, x, y};
            if (Notify(grid, GridNotifyCode::NodeButtonPressed, Address(&event), 0) != 0)
                m_manager.SetState(kGridStateMouseDown);
        } else {
            m_manager.SetState(kGridStateMouseDown);
        }
    }
    // Lifts the hold the manager has just set, so the selection change is reported with the press
    // and does not wait for the button up.
    grid.HoldNotifications(false);
    grid.FlushSelectionChange();
    grid.InvalidateView();
    return true;
}

// Tests the whole row where the base version tests the cell. On a selected row the selection is
// kept for the menu and the focus alone moves; on any other cell that one cell is selected.
bool CQNGridControlStateNothing::OnRightButtonDown(std::int32_t, double x, double y)
{
    CQNGridControlCustom& grid = Grid();
    const CQNGridCell anchor = PressAt(x, y);
    if (anchor.IsSet() && grid.IsRowSelected(anchor.row)) {
        grid.CQNGridControlSelectManager::SetFocusCell(anchor.row, anchor.position, false);
    } else {
        grid.ClearSelection();
        if (!anchor.IsSet()) {
            grid.ClearFocusCell();
        } else {
            grid.AddRange({anchor.row, anchor.position, anchor.row, anchor.position, true});
            int focusRow = -1, focusColumn = -1;
            grid.GetFocusCell(focusRow, focusColumn);
            if (focusRow != anchor.row || focusColumn != anchor.position)
                grid.SetFocusCell(anchor.row, anchor.position, false);
        }
    }
    grid.HoldNotifications(false);
    grid.FlushSelectionChange();
    grid.InvalidateView();
    return true;
}

// Repeats the parts of PressAt it needs, then makes the clicked cell the focus cell. With any
// modifier held it stops after the selection work: neither the owner's notification nor the editor
// follows.
bool CQNGridControlStateNothing::OnDoubleClick(std::int32_t modifiers, double x, double y)
{
    CQNGridControlCustom& grid = Grid();
    Pointer().press = CQNPoint(x, y);
    const CQNGridCell anchor = CellUnder(grid, x, y);
    CQNGridControlCustom::SetAnchorCell(anchor.row, anchor.position);
    grid.EndInplaceEdit();
    if (!(modifiers & QN_MOD_CTRL))
        grid.ClearSelection();
    CQNGridCell focus;
    grid.GetFocusCell(focus.row, focus.position);
    if (anchor != focus && modifiers == 0) {
        grid.SetFocusCell(anchor.row, anchor.position, false);
        // The cell double clicked is the focus cell now: it is the one edited.
        grid.GetFocusCell(focus.row, focus.position);
    }
    CQNRect rect;
    if (modifiers != 0 || !anchor.IsSet() || !grid.GetCellRect(anchor.row, anchor.position, rect))
        return true;
    // A double click on an expand button has toggled the node twice and means nothing
    // more; one on the cell itself is the owner's, and an unanswered one edits the cell.
    if (grid.ToggleNodeAt(x, y, rect.left + 2.0))
        return true;
    CQNGridPointerEvent event{anchor.row, anchor.position, 0, x, y};
    // Zero means the owner did not handle it. The editor opens on the focus cell as read back
    // after the change, and x, y tell it where the click was.
    if (Notify(grid, GridNotifyCode::CellDoubleClicked, Address(&event), 0) == 0 && focus.IsSet())
        grid.BeginInplaceEditAt(focus.row, focus.position, x, y);
    return true;
}

// ---- 1: row divider ------------------------------------------------------------------------

bool CQNGridControlStateRowDivide::OnMouseMove(std::int32_t modifiers, double x, double y)
{
    const int kind = m_manager.HitTest(x, y, kGridHitNothing);
    // The test refreshes the shared hit on each move, and a press just below the last row depends
    // on it.
    if (kind == kGridHitRowDivider && Pointer().hit.row >= Grid().GetFixedRowCount())
        return true;
    // Replaying the move lets the idle state enter another hover state at once, such as the column
    // divider next to this one.
    GoTo(kGridStateNothing, modifiers, x, y);
    return true;
}

// Works out which row is to be sized and hands it over in the anchor, which the sizing state reads
// in Enter. The anchor must therefore be set before the state change.
bool CQNGridControlStateRowDivide::OnLeftButtonDown(std::int32_t, double x, double y)
{
    CQNGridControlCustom& grid = Grid();
    Pointer().press = CQNPoint(x, y);
    CQNGridCell cell = CellUnder(grid, x, y);
    if (!cell.IsSet()) {
        // Just below the last row: the hover found the divider there.
        if (Pointer().hitKind != kGridHitRowDivider || !Pointer().hit.IsSet())
            return false;
        cell = Pointer().hit;
    } else {
        CQNRect rect;
        // With a row from 100 to 120, a press at 102 is 2 below the top and sizes the row above,
        // while one at 118 is near the bottom and sizes this row.
        if (grid.GetRowRect(cell.row, rect) && y - rect.top <= kDividerTolerance && cell.row > 0)
            --cell.row; // the divider on the top edge belongs to the row above
    }
    CQNGridControlCustom::SetAnchorCell(cell.row, cell.position);
    m_manager.SetState(kGridStateRowSizing);
    return true;
}

// ---- 2 and 4: sizing -----------------------------------------------------------------------

CQNGridControlStateSizing::CQNGridControlStateSizing(CQNGridControlStateManager& manager, bool rows)
    : CQNGridControlStateDivider(manager), m_rows(rows)
{
}

// Rows take their index from the anchor, columns from the hover's hit. Without a rectangle for it
// the state refuses, and the divider state stays current. The lowest value is a coordinate: a row
// starting at 100 cannot end above 107, and a column starting at 50 not before 60.
bool CQNGridControlStateSizing::Enter()
{
    CQNGridControlCustom& grid = Grid();
    CQNRect rect;
    if (m_rows) {
        m_index = Anchor().row;
        if (!grid.GetRowRect(m_index, rect))
            return false;
        m_start = rect.top;
        m_lowest = m_start + kMinRowHeight;
        m_current = std::max(m_lowest, Pointer().last.y);
    } else {
        // The column of the divider the hover found.
        m_index = Pointer().hit.position;
        if (!Pointer().hit.IsSet() || !grid.GetColumnRect(m_index, rect))
            return false;
        m_start = rect.left;
        m_lowest = m_start + kMinColumnWidth;
        m_current = std::max(m_lowest, Pointer().last.x);
    }
    grid.InvalidateView();
    return true;
}

// The line is painted 2 thick from its position; the strip from 1 before to 3 after covers it with
// a margin.
void CQNGridControlStateSizing::InvalidateLine(double position)
{
    const CQNRect client = Grid().GetClientViewRect();
    if (m_rows)
        Grid().InvalidateViewRect(CQNRect(client.left, position - 1.0, client.right, position + 3.0));
    else
        Grid().InvalidateViewRect(CQNRect(position - 1.0, client.top, position + 3.0, client.bottom));
}

bool CQNGridControlStateSizing::OnMouseMove(std::int32_t, double x, double y)
{
    Grid().EndInplaceEdit();
    const double position = std::max(m_lowest, m_rows ? y : x);
    // While the pointer is beyond the minimum the clamped position stays the same and nothing is
    // repainted.
    if (position != m_current) {
        InvalidateLine(m_current);
        InvalidateLine(position);
        m_current = position;
    }
    return true;
}

// Takes the size from the release point, clamped like the line. For a column starting at 50, a
// release at 148 gives 98 and one at 55 gives the minimum of 10. If the size is unchanged, there
// is neither an update nor a notification.
bool CQNGridControlStateSizing::OnLeftButtonUp(std::int32_t, double x, double y)
{
    CQNGridControlCustom& grid = Grid();
    grid.InvalidateView();
    const double size = std::max(m_lowest, m_rows ? y : x) - m_start;
    if (m_rows) {
        CQNGridControlRow* row = grid.GetLayoutRow(m_index);
        if (row && size != row->GetHeight()) {
            CQNUpdateBracket<CQNGridControlCustom> update(grid);
            row->SetHeight(size);
            // Ended by hand so that the owner is notified after the update is closed and not
            // inside it.
            update.End();
            Notify(grid, GridNotifyCode::RowHeightChanged, m_index, 0);
        }
    } else {
        CQNGridControlColumnHeader* column = grid.GetColumnAtPosition(m_index);
        if (column && size != column->GetWidth()) {
            CQNUpdateBracket<CQNGridControlCustom> update(grid);
            column->SetWidth(size);
            update.End();
            // Reports the column's own index, not its position; the two differ once columns have
            // been moved.
            Notify(grid, GridNotifyCode::ColumnWidthChanged, column->GetColumnIndex(), 0);
        }
    }
    m_manager.SetState(kGridStateNothing);
    return true;
}

void CQNGridControlStateSizing::Paint(ITMGraphics& graphics)
{
    CQNGridControlCustom& grid = Grid();
    const CQNRect client = grid.GetClientViewRect();
    const CTMBrush brush = FeedbackBrush(grid);
    if (m_rows) {
        FillRect(graphics, CQNRect(client.left, m_current, client.right, m_current + 2.0), brush);
        // The band runs from the row's top to the line but does not cover the fixed rows. With a
        // start of 10, fixed rows ending at 30 and the line at 20, top and bottom both become 30
        // and no band is drawn.
        const double top = std::max(m_start, client.top + grid.GetFixedRowsHeight());
        FillRect(graphics, CQNRect(client.left, top, client.right, std::max(top, m_current)), brush);
    } else {
        FillRect(graphics, CQNRect(m_current, client.top, m_current + 2.0, client.bottom), brush);
        const double left = std::max(m_start, client.left + grid.GetFixedColumnsWidth());
        FillRect(graphics, CQNRect(left, client.top, std::max(left, m_current), client.bottom), brush);
    }
}

// ---- 3: column divider ---------------------------------------------------------------------

bool CQNGridControlStateColDivide::OnMouseMove(std::int32_t modifiers, double x, double y)
{
    // Keeps the shared hit current while hovering. The press does no test of its own, and column
    // sizing takes its column from this hit.
    const int kind = m_manager.HitTest(x, y, kGridHitNothing);
    if (kind == kGridHitColumnDivider && Pointer().hit.IsSet())
        return true;
    GoTo(kGridStateNothing, modifiers, x, y);
    return true;
}

bool CQNGridControlStateColDivide::OnLeftButtonDown(std::int32_t, double x, double y)
{
    Pointer().press = CQNPoint(x, y);
    m_manager.SetState(kGridStateColSizing);
    return true;
}

// ---- 5: pressed ----------------------------------------------------------------------------

bool CQNGridControlStateMouseDown::Enter()
{
    const CQNGridCell anchor = Anchor();
    if (!anchor.IsSet())
        return false;
    CQNGridControlCustom& grid = Grid();
    CQNGridControlRow* row = grid.GetLayoutRow(anchor.row);
    // A press needs a real cell behind it. GetCell takes a column index, so the anchor's position
    // is converted first.
    return row && row->GetCell(grid.GetColumnIndexAt(anchor.position));
}

// Reduces the selection to the focus cell, unless Shift or Ctrl asks to keep it. The focus is read
// first so that clearing the selection cannot affect it.
void CQNGridControlStateMouseDown::ReselectFocus(std::int32_t modifiers)
{
    if (HasShiftOrCtrl(modifiers))
        return;
    CQNGridControlCustom& grid = Grid();
    int row = -1, column = -1;
    grid.GetFocusCell(row, column);
    grid.ClearSelection();
    if (row >= 0)
        grid.SetFocusCell(row, column, false);
}

// Turns the press into a drag once the pointer has moved far enough. The owner is told the press
// cell and press point, not the current ones, and its answer selects the kind of drag.
bool CQNGridControlStateMouseDown::OnMouseMove(std::int32_t modifiers, double x, double y)
{
    const CQNPoint press = Pointer().press;
    const double dx = x - press.x;
    const double dy = y - press.y;
    if (dx * dx + dy * dy < kDragStart * kDragStart)
        return true;
    CQNGridControlCustom& grid = Grid();
    const CQNGridCell anchor = Anchor();
    CQNGridDragStart start{anchor.row, anchor.position, press.x, press.y};
    const std::intptr_t answer = Notify(grid, GridNotifyCode::DragStarting, Address(&start), 1);
    const bool inHeader = anchor.row < grid.GetFixedRowCount();
    const bool fixedColumn = anchor.position < grid.GetFixedColumnCount();
    // Answer 2 is the owner's own drag from any cell, and 3 drags rows from anywhere below the
    // header. Answer 1 goes by place: a movable header drags its column, a fixed column drags
    // rows, and other cells start a selection. Anything else, such as answer 1 on a fixed column's
    // header, starts no drag.
    int next = kGridStateNothing;
    if (answer == 2)
        next = kGridStateDragUser;
    else if (answer == 3 && !inHeader)
        next = kGridStateDragRow;
    else if (answer == 1 && inHeader && !fixedColumn)
        next = kGridStateDragColumn;
    else if (answer == 1 && !inHeader)
        next = fixedColumn ? kGridStateDragRow : kGridStateSelectCell;
    // A drag the grid cannot start ends the press: the owner is asked once per press.
    if (next == kGridStateNothing || !m_manager.SetState(next)) {
        GoTo(kGridStateNothing, modifiers, x, y);
        if (answer == 1 && inHeader)
            ReselectFocus(modifiers);
        return true;
    }
    if (next == kGridStateSelectCell)
        ReselectFocus(modifiers);
    // The move that started the drag is its first step.
    m_manager.OnMouseMove(modifiers, x, y);
    return true;
}

// Button up without a drag is a click. A caption sorts, then the selection is settled, and the
// replayed move lets the idle state pick its hover state.
bool CQNGridControlStateMouseDown::OnLeftButtonUp(std::int32_t modifiers, double x, double y)
{
    CQNGridControlCustom& grid = Grid();
    const CQNGridCell anchor = Anchor();
    if (anchor.row >= 0 && anchor.row < grid.GetFixedRowCount()) {
        // A click on a caption sorts by its column when the owner allows it.
        const int column = grid.GetColumnIndexAt(anchor.position);
        auto* tree = dynamic_cast<CQNGridControl*>(&grid);
        CQNRowsComparator* comparator = tree ? tree->GetRowsComparator() : nullptr;
        // A grid that is no tree, has no comparator, or whose comparator declines the column
        // passes -1.
        grid.SortByColumn(comparator && comparator->IsSortable(column) ? column : -1);
    }
    if (HasShiftOrCtrl(modifiers)) {
        grid.SetRowMode(!grid.IsRowSelected(anchor.row));
    } else {
        // Here a selection of several rows, kept at the press in case of a drag, shrinks to the
        // clicked cell.
        grid.ClearSelection();
        grid.SetFocusCell(anchor.row, anchor.position, false);
    }
    GoTo(kGridStateNothing, modifiers, x, y);
    return true;
}

// ---- 6: selecting cells --------------------------------------------------------------------

bool CQNGridControlStateSelectCell::Enter()
{
    // The object is reused, so without the reset a new drag beginning on the cell where the last
    // one ended would ignore its first move.
    m_last = {};
    return true;
}

bool CQNGridControlStateSelectCell::OnMouseMove(std::int32_t, double x, double y)
{
    CQNGridControlCustom& grid = Grid();
    const CQNGridCell cell = CellUnder(grid, x, y);
    // Moves within the same cell do no work, and a pointer off the cells leaves the last range
    // standing.
    if (!cell.IsSet() || cell == m_last)
        return true;
    const CQNGridCell anchor = Anchor();
    // The range is rebuilt from the anchor for each new cell, so it can shrink too: from anchor 2,
    // 1 a move to 5, 3 and back to 3, 2 leaves rows 2 to 3 and columns 1 to 2.
    grid.ClearSelection();
    grid.AddRange({anchor.row, anchor.position, cell.row, cell.position, true});
    // Moving the focus scrolls the cell into view: the only scrolling of a drag.
    grid.SetFocusCell(cell.row, cell.position, false);
    m_last = cell;
    return true;
}

bool CQNGridControlStateSelectCell::OnLeftButtonUp(std::int32_t modifiers, double x, double y)
{
    GoTo(kGridStateNothing, modifiers, x, y);
    return true;
}

bool CQNGridControlStateSelectCell::OnMouseLeave(std::int32_t, double, double)
{
    // Ends the drag and keeps what has been selected so far. No move is replayed because the
    // pointer is outside.
    m_manager.SetState(kGridStateNothing);
    return true;
}

// ---- 7: dragging a column ------------------------------------------------------------------

bool CQNGridControlStateDragColumn::Enter()
{
    // Fixed columns cannot be dragged. The target is the position of the column behind which the
    // dragged one would go; -1 means no valid place.
    if (Anchor().position < Grid().GetFixedColumnCount())
        return false;
    m_target = -1;
    Grid().InvalidateView();
    return true;
}

void CQNGridControlStateDragColumn::InvalidateMarker(int position)
{
    CQNRect rect;
    if (position >= 0 && Grid().GetColumnRect(position, rect)) {
        const CQNRect client = Grid().GetClientViewRect();
        // One unit wider on both sides than the marker that Paint draws around the target's right
        // edge.
        Grid().InvalidateViewRect(CQNRect(rect.right - 4.0, client.top, rect.right + 4.0, client.bottom));
    }
}

bool CQNGridControlStateDragColumn::OnMouseMove(std::int32_t, double x, double y)
{
    CQNGridControlCustom& grid = Grid();
    // Must run before the target is reset, or the old marker would stay on screen.
    InvalidateMarker(m_target);
    m_target = -1;
    if (m_manager.HitTest(x, y, kGridHitColumnDivider) != kGridHitColumnDivider || !Pointer().hit.IsSet())
        return true;
    // With column 4 dragged and two fixed columns, targets 3 and 4 are ignored as no move and 0 as
    // lying among the fixed ones, while 1 is accepted and puts the column first behind them.
    const int target = Pointer().hit.position;
    const int dragged = Anchor().position;
    // Behind itself or behind its left neighbour changes nothing; before the last fixed
    // column would move the fixed ones.
    if (target == dragged || target == dragged - 1 || target < grid.GetFixedColumnCount() - 1)
        return true;
    m_target = target;
    InvalidateMarker(m_target);
    return true;
}

// Uses the target of the last move and not the release point; without a target the column stays
// where it is.
bool CQNGridControlStateDragColumn::OnLeftButtonUp(std::int32_t, double, double)
{
    CQNGridControlCustom& grid = Grid();
    grid.InvalidateView();
    if (m_target >= 0)
        if (CQNGridControlColumnHeader* column = grid.GetColumnAtPosition(Anchor().position))
            column->MoveToPosition(m_target);
    m_target = -1;
    m_manager.SetState(kGridStateNothing);
    return true;
}

// Leaving the view cancels the drag: the target is dropped and no column moves.
bool CQNGridControlStateDragColumn::OnMouseLeave(std::int32_t, double, double)
{
    m_target = -1;
    m_manager.SetState(kGridStateNothing);
    Grid().InvalidateView();
    return true;
}

void CQNGridControlStateDragColumn::Paint(ITMGraphics& graphics)
{
    CQNGridControlCustom& grid = Grid();
    const CTMBrush brush = FeedbackBrush(grid);
    const CQNRect client = grid.GetClientViewRect();
    CQNRect rect;
    if (grid.GetColumnRect(Anchor().position, rect))
        FillRect(graphics, CQNRect(rect.left, client.top, rect.right, client.bottom), brush);
    if (m_target >= 0 && grid.GetColumnRect(m_target, rect))
        FillRect(graphics, CQNRect(rect.right - 3.0, client.top, rect.right + 3.0, client.bottom), brush);
}

// ---- 8: dragging rows ----------------------------------------------------------------------

bool CQNGridControlStateDragRow::Enter()
{
    CQNGridControlCustom& grid = Grid();
    // The dragged rows are those selected when the drag starts, held as row pointers so that they
    // stay identified when indexes change.
    m_rows.clear();
    std::vector<int> selected;
    grid.GetSelectedRows(selected);
    for (int index : selected)
        if (CQNGridControlRow* row = grid.GetLayoutRow(index))
            m_rows.push_back(row);
    m_parent = nullptr;
    m_index = -1;
    m_dividerRow = -1;
    grid.InvalidateView();
    return true;
}

// Turns the pointer into a drop place: y picks the divider between two rows, x picks how deep in
// the tree. The fields are cleared first and set together at the very end, so each early return
// means that nothing can be dropped here.
void CQNGridControlStateDragRow::FindTarget(double x, double y)
{
    m_parent = nullptr;
    m_index = -1;
    m_dividerRow = -1;
    auto* tree = dynamic_cast<CQNGridControl*>(&Grid());
    if (!tree)
        return;
    const int kind = m_manager.HitTest(x, y, kGridHitRowDivider);
    const CQNGridCell hit = Pointer().hit;
    const int fixedRows = tree->GetFixedRowCount();
    const CQNGridCell under = CellUnder(*tree, x, y);
    // Drops in the header are refused, and so is the divider directly below it, whose hit is the
    // last fixed row.
    if (!hit.IsSet() || kind != kGridHitRowDivider || hit.row < fixedRows || (under.IsSet() && under.row < fixedRows))
        return;
    const int a = hit.row;
    CQNRect cell;
    // Layout rectangles go by position, while the tree column is known by its index.
    const int treePosition = tree->GetPositionOfColumn(tree->GetTreeColumn());
    CQNGridControlNode* node = tree->GetNodeAt(a, true);
    if (!node || !tree->GetCellRect(a, treePosition, cell))
        return;
    const int depth = node->GetLevel();
    CQNGridControlNode* next = tree->GetNodeAt(a + 1, true);
    // The new node goes between the node above and the next one, so it cannot be shallower than
    // the next, nor deeper than a child of the one above. With level 3 above and level 2 next,
    // levels 2 to 4 are open. For a cell starting at 100, x below 130 means level 2, below 145
    // level 3, and below 160 level 4.
    const int firstLevel = next ? std::min(next->GetLevel(), depth + 1) : 1;
    CQNGridControlNode* parent = nullptr;
    int index = -1;
    for (int level = std::max(1, firstLevel); level <= depth + 1; ++level) {
        if (x >= cell.left + kTreeIndent * level)
            continue;
        parent = node;
        // Climbs from the node above to the nearest ancestor shallower than the wanted level. For
        // level 2 under a node of level 3 that is its ancestor of level 1; for level 4 it is the
        // node itself.
        while (parent && parent->GetLevel() >= level)
            parent = parent->GetParent();
        if (!parent)
            return;
        // If the next node is a child of that parent, the drop goes right before it. Otherwise the
        // parent's children end above the divider, or are not shown there, and the drop is
        // appended.
        index = next && next->GetParent() == parent ? next->GetIndexInParent() : parent->GetChildCount();
        break;
    }
    // The pointer is right of all the levels offered: the drop becomes the first child of the node
    // above.
    if (!parent) {
        parent = node;
        index = 0;
    }
    // Into its own subtree a node cannot go.
    for (CQNGridControlRow* row : m_rows) {
        CQNGridControlNode* dragged = tree->GetNodeOfRow(row);
        // The root is left out of the check, because counting it would rule out drops throughout
        // the tree.
        if (dragged && dragged != tree->GetRoot() && parent->IsUnder(dragged))
            return;
    }
    CQNGridRowDrop query{x, y, &m_rows, index, parent->GetID()};
    // Asked during the drag for each place that passes the checks; zero refuses it, and no marker
    // appears there.
    if (Notify(*tree, GridNotifyCode::RowDropQuery, Address(&query), 1) == 0)
        return;
    m_parent = parent;
    m_index = index;
    m_dividerRow = a;
}

bool CQNGridControlStateDragRow::OnMouseMove(std::int32_t, double x, double y)
{
    CQNGridControlNode* parent = m_parent;
    const int index = m_index;
    FindTarget(x, y);
    // FindTarget overwrites the fields, so the old values are compared to repaint when the target
    // changes and not on each move.
    if (parent != m_parent || index != m_index)
        Grid().InvalidateView();
    return true;
}

// Moves the nodes of the dragged rows to the target, in the order of the row list. Rows without a
// node and the root are skipped.
void CQNGridControlStateDragRow::MoveRows()
{
    auto* tree = dynamic_cast<CQNGridControl*>(&Grid());
    if (!tree || !m_parent)
        return;
    std::vector<CQNGridControlNode*> nodes;
    for (CQNGridControlRow* row : m_rows) {
        auto* node = row ? row->GetNode() : nullptr;
        if (node && node != tree->GetRoot())
            nodes.push_back(node);
    }
    // The node the dropped ones go before: the one at the insertion index that is not moved.
    CQNGridControlNode* before = nullptr;
    // The insertion index may point at a node that is itself being moved and so cannot mark the
    // place. With children A, B, C, D, index 1 and B and D dragged, the marker is C. If no unmoved
    // child follows, the nodes go to the end.
    for (int i = std::max(0, m_index); i < m_parent->GetChildCount(); ++i) {
        CQNGridControlNode* child = m_parent->GetChildNode(i);
        if (std::find(nodes.begin(), nodes.end(), child) == nodes.end()) {
            before = child;
            break;
        }
    }
    CQNUpdateBracket<CQNGridControl> update(*tree);
    for (CQNGridControlNode* node : nodes) {
        // Worked out again for each node, since every move can shift the siblings. Going before
        // the same fixed node keeps the dragged ones in order.
        const int index = before ? before->GetIndexInParent() : m_parent->GetChildCount();
        tree->MoveNode(node, m_parent, index);
    }
    // Full-list indexes follow the tree at once.
    tree->MarkFullListDirty();
}

bool CQNGridControlStateDragRow::OnLeftButtonUp(std::int32_t, double x, double y)
{
    CQNGridControlCustom& grid = Grid();
    grid.InvalidateView();
    if (m_parent) {
        CQNGridRowDrop drop{x, y, &m_rows, m_index, m_parent->GetID()};
        // A nonzero answer means the owner has dealt with the drop itself; the tree is changed
        // here on zero alone.
        if (Notify(grid, GridNotifyCode::RowsDropped, Address(&drop), 0) == 0)
            MoveRows();
    }
    m_parent = nullptr;
    m_index = -1;
    m_manager.SetState(kGridStateNothing);
    return true;
}

// Leaving the view drops the target, so nothing is moved and the owner gets no drop notification.
bool CQNGridControlStateDragRow::OnMouseLeave(std::int32_t, double, double)
{
    m_parent = nullptr;
    m_manager.SetState(kGridStateNothing);
    Grid().InvalidateView();
    return true;
}

void CQNGridControlStateDragRow::Paint(ITMGraphics& graphics)
{
    CQNGridControlCustom& grid = Grid();
    const CTMBrush brush = FeedbackBrush(grid);
    const CQNRect client = grid.GetClientViewRect();
    CQNRect rect;
    // Highlights the row that was pressed, even if more rows are being dragged.
    if (grid.GetRowRect(Anchor().row, rect))
        FillRect(graphics, CQNRect(client.left, rect.top, client.right, rect.bottom), brush);
    auto* tree = dynamic_cast<CQNGridControl*>(&grid);
    CQNRect column;
    if (tree && m_parent && grid.GetRowRect(m_dividerRow, rect) &&
        grid.GetColumnRect(grid.GetPositionOfColumn(tree->GetTreeColumn()), column)) {
        // The marker starts at the level the dropped nodes will have, one below the parent: for a
        // parent of level 1 and a column starting at 100, it begins at 130.
        const double left = column.left + kTreeIndent * (m_parent->GetLevel() + 1);
        FillRect(graphics, CQNRect(left, rect.bottom - 2.0, client.right, rect.bottom + 2.0), brush);
    }
}

// ---- 9: the owner's drag -------------------------------------------------------------------

bool CQNGridControlStateDragUser::OnMouseMove(std::int32_t, double, double)
{
    const CQNGridCell anchor = Anchor();
    // The null graphics pointer tells the owner that this is a move. Paint sends the same code
    // with a pointer, and the owner is expected to draw then.
    CQNGridDragOver over{{anchor.row, anchor.position}, nullptr};
    CQNGridPoint point{Pointer().last.x, Pointer().last.y};
    Notify(Grid(), GridNotifyCode::UserDragOver, Address(&over), Address(&point));
    return true;
}

// The owner gets the pressed cell and the drop point, and its answer is not used: the grid itself
// changes nothing.
bool CQNGridControlStateDragUser::OnLeftButtonUp(std::int32_t, double, double)
{
    const CQNGridCell anchor = Anchor();
    CQNGridCellPosition press{anchor.row, anchor.position};
    CQNGridPoint point{Pointer().last.x, Pointer().last.y};
    Notify(Grid(), GridNotifyCode::UserDragDrop, Address(&press), Address(&point));
    // The drag is over with its drop; the owner may start another state of its own.
    m_manager.SetState(kGridStateNothing);
    return true;
}

void CQNGridControlStateDragUser::Paint(ITMGraphics& graphics)
{
    const CQNGridCell anchor = Anchor();
    CQNGridDragOver over{{anchor.row, anchor.position}, &graphics};
    CQNGridPoint point{Pointer().last.x, Pointer().last.y};
    Notify(Grid(), GridNotifyCode::UserDragOver, Address(&over), Address(&point));
}

// ---- 10: over a cell's text ----------------------------------------------------------------

bool CQNGridControlStateOverText::Enter()
{
    CQNGridControlCustom& grid = Grid();
    // Enter has no coordinates of its own, so it tests the point the manager stored before the
    // move was dispatched.
    const CQNGridCell cell = CellUnder(grid, Pointer().last.x, Pointer().last.y);
    CQNRect rect;
    if (!cell.IsSet() || !grid.GetCellRect(cell.row, cell.position, rect) ||
        !grid.GetCellTextRect(cell.row, cell.position, rect))
        return false;
    m_cell = cell;
    // A snapshot taken on entry; later moves are tested against it without asking the grid for the
    // text rectangle again.
    m_textRect = rect;
    m_pressed = false;
    return true;
}

bool CQNGridControlStateOverText::OnMouseMove(std::int32_t modifiers, double x, double y)
{
    if (m_pressed) {
        // A press on the text that moves is a selection press after all.
        m_pressed = false;
        // Replays the original press in the idle state and then the current move. The drag
        // distance is thus measured from where the button went down, as if this state had not been
        // in between.
        GoTo(kGridStateNothing, modifiers, Pointer().press.x, Pointer().press.y, true);
        m_manager.OnMouseMove(modifiers, x, y);
        return true;
    }
    if (CellUnder(Grid(), x, y) == m_cell && m_textRect.PtInRect(x, y))
        return true;
    GoTo(kGridStateNothing, modifiers, x, y);
    return true;
}

// With Shift, Ctrl or Alt the press belongs to selection and is replayed in the idle state. A
// plain one is merely noted: focus and selection stay untouched until the button up or a move
// shows what it was.
bool CQNGridControlStateOverText::OnLeftButtonDown(std::int32_t modifiers, double x, double y)
{
    if (modifiers & (QN_MOD_SHIFT | QN_MOD_CTRL | QN_MOD_ALT)) {
        GoTo(kGridStateNothing, modifiers, x, y, true);
        return true;
    }
    Pointer().press = CQNPoint(x, y);
    const CQNGridCell cell = CellUnder(Grid(), x, y);
    CQNGridControlCustom::SetAnchorCell(cell.row, cell.position);
    m_pressed = true;
    return true;
}

bool CQNGridControlStateOverText::OnDoubleClick(std::int32_t modifiers, double x, double y)
{
    m_pressed = false;
    // The idle state must be current before the call below, or the double click would come back to
    // this method.
    m_manager.SetState(kGridStateNothing);
    return m_manager.OnDoubleClick(modifiers, x, y);
}

// Opens the editor when the press also began on this text. The flag is saved and cleared before
// the state change, so a later visit does not start with an old press.
bool CQNGridControlStateOverText::OnLeftButtonUp(std::int32_t, double x, double y)
{
    CQNGridControlCustom& grid = Grid();
    const bool pressed = m_pressed;
    m_pressed = false;
    m_manager.SetState(kGridStateNothing);
    const CQNGridCell anchor = Anchor();
    if (!pressed || !anchor.IsSet())
        return true;
    // The focus moves to the cell before its editor opens there.
    grid.SetFocusCell(anchor.row, anchor.position, true);
    grid.BeginInplaceEditAt(anchor.row, anchor.position, x, y);
    return true;
}
