// The grid inside its framework view: scroll position and client area from the host, the
// drawing and scroll delegates, invalidation, the content size, column fitting and the
// neighbours of rows and columns.
#include "controls/grid/QNGridControlView.h"

#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlColumnHeader.h"
#include "controls/grid/QNGridControlCustom.h"
#include "controls/grid/QNGridControlStateManager.h"
#include "controls/grid/QNGridNotificationMessage.h"
#include "graphics/TMGraphics.h"

#include <algorithm>

// ---- the view ------------------------------------------------------------------------------

CQNGridControlView::CQNGridControlView(CQNGridControlCustom& grid) : m_grid(grid) { SetPrintingDelegate(&grid); }

void CQNGridControlView::Draw(ITMGraphics* graphics, const CQNRect& rect) { m_grid.Draw(graphics, rect); }

// The base class attaches first, so the grid's OnViewAttached runs with the framework's part
// already done.
void CQNGridControlView::OnAttach()
{
    CQNView::OnAttach();
    m_grid.OnViewAttached();
}

// During printing the page's rectangle stands in for the window. GetClientViewRect and the scroll
// handlers ask the view for its client area, so they follow the page without a test of their own.
// The qualified base call at the end keeps this override from calling itself.
CQNRect CQNGridControlView::GetClientRect()
{
    ITMGraphics* graphics = GetGraphics();
    if (graphics && graphics->IsPrinting())
        return m_grid.GetPrintRect();
    return CQNView::GetClientRect();
}

std::uint8_t CQNGridControlView::GetScrollBars() { return m_grid.GetScrollBars(); }
double CQNGridControlView::OnHScrollProposed(std::int32_t step, double position)
{
    return m_grid.OnHScrollProposed(step, position);
}
double CQNGridControlView::OnVScrollProposed(std::int32_t step, double position)
{
    return m_grid.OnVScrollProposed(step, position);
}
void CQNGridControlView::OnHScrolled(std::int32_t step, double position) { m_grid.OnHScrolled(step, position); }
void CQNGridControlView::OnVScrolled(std::int32_t step, double position) { m_grid.OnVScrolled(step, position); }

std::int32_t CQNGridControlView::OnMouseEnter(double x, double y, std::int32_t m) { return m_grid.OnMouseEnter(x, y, m); }
std::int32_t CQNGridControlView::OnMouseLeave(double x, double y, std::int32_t m) { return m_grid.OnMouseLeave(x, y, m); }
std::int32_t CQNGridControlView::OnMouseMove(double x, double y, std::int32_t m) { return m_grid.OnMouseMove(x, y, m); }
std::int32_t CQNGridControlView::OnLButtonDblClk(double x, double y, std::int32_t m)
{
    return m_grid.OnLButtonDblClk(x, y, m);
}
std::int32_t CQNGridControlView::OnLButtonDown(double x, double y, std::int32_t m) { return m_grid.OnLButtonDown(x, y, m); }
std::int32_t CQNGridControlView::OnLButtonUp(double x, double y, std::int32_t m) { return m_grid.OnLButtonUp(x, y, m); }
std::int32_t CQNGridControlView::OnRButtonDown(double x, double y, std::int32_t m) { return m_grid.OnRButtonDown(x, y, m); }
std::int32_t CQNGridControlView::OnRButtonUp(double x, double y, std::int32_t m) { return m_grid.OnRButtonUp(x, y, m); }
std::int32_t CQNGridControlView::OnMButtonDown(double x, double y, std::int32_t m) { return m_grid.OnMButtonDown(x, y, m); }
std::int32_t CQNGridControlView::OnMButtonUp(double x, double y, std::int32_t m) { return m_grid.OnMButtonUp(x, y, m); }

std::int32_t CQNGridControlView::OnKeyDown(std::int32_t key, std::int32_t m) { return m_grid.OnKeyDown(key, m); }
std::int32_t CQNGridControlView::OnKeyRelease(std::int32_t key, std::int32_t m) { return m_grid.OnKeyRelease(key, m); }
std::int32_t CQNGridControlView::OnChar(std::int32_t character, std::int32_t m) { return m_grid.OnChar(character, m); }
void CQNGridControlView::OnArrowLeft(std::int32_t m) { m_grid.OnArrowLeft(m); }
void CQNGridControlView::OnArrowRight(std::int32_t m) { m_grid.OnArrowRight(m); }
void CQNGridControlView::OnArrowUp(std::int32_t m) { m_grid.OnArrowUp(m); }
void CQNGridControlView::OnArrowDown(std::int32_t m) { m_grid.OnArrowDown(m); }

// ---- the grid's side -----------------------------------------------------------------------

namespace {
// The anchor is kept once for the process, not per grid: a pair set through one grid is what
// another reads until it sets its own. Neither accessor checks the values against the layout, and
// -1, -1 stands for no anchor.
int s_anchorRow = -1;
int s_anchorPosition = -1;
} // namespace

void CQNGridControlCustom::GetAnchorCell(int& row, int& position)
{
    row = s_anchorRow;
    position = s_anchorPosition;
}

void CQNGridControlCustom::SetAnchorCell(int row, int position)
{
    s_anchorRow = row;
    s_anchorPosition = position;
}

// Needs m_view to be set. HasHost is the test that tolerates a null view.
CQNView& CQNGridControlCustom::GetFrameworkView() const { return *m_view; }

// Both the view and its host controller must be there. Everything below that reads from or
// repaints through the host asks this first; without a host the grid falls back to its own scroll
// and client fields, and invalidation does nothing.
bool CQNGridControlCustom::HasHost() const { return m_view && m_view->GetHostController(); }

// With a host, the host's scroll position counts and m_scrollX is not read, so changing that field
// does not move a hosted grid. GetScrollY works the same way.
double CQNGridControlCustom::GetScrollX() const { return HasHost() ? m_view->GetScrollPosition().x : m_scrollX; }

double CQNGridControlCustom::GetScrollY() const { return HasHost() ? m_view->GetScrollPosition().y : m_scrollY; }

// The visible part of the content in view units, which include the scroll offset. Without a host,
// a scroll position of 30, 50 and a client area of 200 by 100 give 30, 50, 230, 150. With a host,
// the client rectangle is converted in place on the local copy.
CQNRect CQNGridControlCustom::GetClientViewRect() const
{
    if (!HasHost())
        return CQNRect(m_scrollX, m_scrollY, m_scrollX + m_clientWidth, m_scrollY + m_clientHeight);
    CQNRect rect = m_view->GetClientRect();
    m_view->ClientToViewRect(rect);
    return rect;
}

// A service set on the grid itself takes precedence over the host's. With neither, the answer is
// null, so callers have to test it.
IQNViewService* CQNGridControlCustom::GetViewService() const
{
    if (m_viewService)
        return m_viewService;
    return HasHost() ? m_view->GetViewService() : nullptr;
}

// Passes the content's extent to the host, only when the dirty flag is set or force is given. The
// flag is cleared without a host too, so a size settled before there is a host reaches a later one
// only through force or a new dirty mark.
void CQNGridControlCustom::UpdateContentSize(bool force)
{
    std::uint8_t* flags = GetLayoutFlags();
    if (!force && !flags[kGridContentSizeDirty])
        return;
    if (HasHost())
        m_view->SetContentRect(CQNRect(0.0, 0.0, GetContentRight(), GetContentBottom()));
    flags[kGridContentSizeDirty] = 0;
}

void CQNGridControlCustom::Draw(ITMGraphics* graphics, const CQNRect& rect)
{
    // While an update is open the layout is stale and Paint draws nothing: the update's end
    // invalidates the whole view. Invalidating again from inside a paint would make the host
    // paint forever.
    if (graphics)
        Paint(*graphics, &rect);
}

double CQNGridControlCustom::OnHScrollProposed(std::int32_t, double position)
{
    // The open editor is closed before the content moves beneath it.
    CancelInplaceEdit();
    // GetScrollX must still give the old position here, because the difference tells how far the
    // pixels will move. Going from 120 to 80 with fixed columns 60 wide repaints 60 + 1 + 40 = 101
    // units: the columns' true place and the copy shifted right by 40. Going from 120 to 200 the
    // difference is clamped to 0 and 61 units are enough. The strip is in client coordinates,
    // hence InvalidateRect and not InvalidateViewRect.
    if (HasHost()) {
        // The host moves the pixels it has: the fixed columns moved with them.
        const double towardsOrigin = std::max(0.0, GetScrollX() - position);
        const CQNRect client = m_view->GetClientRect();
        m_view->InvalidateRect(
            CQNRect(client.left, client.top, client.left + GetFixedColumnsWidth() + 1.0 + towardsOrigin, client.bottom));
    }
    return position;
}

double CQNGridControlCustom::OnVScrollProposed(std::int32_t, double position)
{
    CancelInplaceEdit();
    // The same repair for the fixed rows, as a strip across the full client width. Going from 300
    // to 250 with fixed rows 20 high repaints 20 + 1 + 50 = 71 units from the top.
    if (HasHost()) {
        const double towardsOrigin = std::max(0.0, GetScrollY() - position);
        const CQNRect client = m_view->GetClientRect();
        m_view->InvalidateRect(
            CQNRect(client.left, client.top, client.right, client.top + GetFixedRowsHeight() + 1.0 + towardsOrigin));
    }
    return position;
}

// The handlers from here on reorder the arguments, since the state manager takes the modifiers
// first, and turn its bool into the 1 or 0 the view returns.
std::int32_t CQNGridControlCustom::OnMouseLeave(double x, double y, std::int32_t m)
{
    return m_states->OnMouseLeave(m, x, y) ? 1 : 0;
}
std::int32_t CQNGridControlCustom::OnMouseMove(double x, double y, std::int32_t m)
{
    return m_states->OnMouseMove(m, x, y) ? 1 : 0;
}
std::int32_t CQNGridControlCustom::OnLButtonDblClk(double x, double y, std::int32_t m)
{
    return m_states->OnDoubleClick(m, x, y) ? 1 : 0;
}
std::int32_t CQNGridControlCustom::OnLButtonDown(double x, double y, std::int32_t m)
{
    return m_states->OnLeftButtonDown(m, x, y) ? 1 : 0;
}
std::int32_t CQNGridControlCustom::OnLButtonUp(double x, double y, std::int32_t m)
{
    return m_states->OnLeftButtonUp(m, x, y) ? 1 : 0;
}
std::int32_t CQNGridControlCustom::OnRButtonDown(double x, double y, std::int32_t m)
{
    return m_states->OnRightButtonDown(m, x, y) ? 1 : 0;
}
std::int32_t CQNGridControlCustom::OnRButtonUp(double x, double y, std::int32_t m)
{
    return m_states->OnRightButtonUp(m, x, y) ? 1 : 0;
}

// ---- invalidation --------------------------------------------------------------------------

void CQNGridControlCustom::InvalidateView()
{
    if (HasHost())
        m_view->Invalidate();
}

// Takes view units, as GetRowRect, GetColumnRect and GetClientViewRect give them, not client
// coordinates.
void CQNGridControlCustom::InvalidateViewRect(const CQNRect& rect)
{
    if (HasHost())
        m_view->InvalidateViewRect(rect);
}

// Answers in view units, across the content's width and not the window's. InvalidateRow passes -1
// for a row it cannot find and relies on GetLayoutRowAt giving null for it.
bool CQNGridControlCustom::GetRowRect(int visibleRow, CQNRect& rect) const
{
    double top = 0.0;
    CQNGridControlRow* row = GetLayoutRowAt(visibleRow, top);
    if (!row) {
        rect = CQNRect();
        return false;
    }
    // Fixed rows stay put on the screen, so in view units they travel with the scroll position: a
    // row with layout top 0 lies at 300 when the grid is scrolled down by 300. Other rows keep
    // their layout top.
    if (visibleRow < GetFixedRowCount())
        top += GetScrollY();
    rect = CQNRect(0.0, top, GetContentRight(), top + row->GetHeight());
    return true;
}

bool CQNGridControlCustom::GetColumnRect(int position, CQNRect& rect) const
{
    const auto& columns = GetLayoutColumns();
    // This check also catches the -1 that callers pass for an unknown column, before it can index
    // the vector.
    if (position < 0 || position >= static_cast<int>(columns.size())) {
        rect = CQNRect();
        return false;
    }
    double left = columns[position].left;
    // As with fixed rows: a fixed column at left 0, 40 wide, covers 120 to 160 when the scroll
    // position is 120.
    if (position < GetFixedColumnCount())
        left += GetScrollX();
    rect = CQNRect(left, 0.0, left + columns[position].width, GetContentBottom());
    return true;
}

void CQNGridControlCustom::InvalidateCell(int row, int column, bool layoutCoordinates)
{
    // Without layoutCoordinates the arguments are indexes into all rows and columns. They become
    // visible row and display position here, with -1 for whatever does not exist.
    if (!layoutCoordinates) {
        CQNGridControlColumnHeader* header = GetColumn(column);
        column = header ? header->GetPosition() : -1;
        CQNGridControlRow* fullRow = GetRow(row);
        row = fullRow ? fullRow->GetVisibleIndex() : -1;
    }
    CQNRect rect;
    if (GetCellRect(row, column, rect))
        InvalidateViewRect(rect.Inflate(2.0, 2.0, 2.0, 2.0));
}

void CQNGridControlCustom::InvalidateRow(int row, bool layoutCoordinates)
{
    if (!layoutCoordinates) {
        CQNGridControlRow* fullRow = GetRow(row);
        row = fullRow ? fullRow->GetVisibleIndex() : -1;
    }
    CQNRect rect;
    if (!GetRowRect(row, rect))
        return;
    // The sides come from the client area, so the blank space beside the last column is repainted
    // too. With content 400 wide in a client area from 0 to 600, the strip runs from -3 to 603
    // after the margin.
    const CQNRect client = GetClientViewRect();
    rect.left = client.left;
    rect.right = client.right;
    InvalidateViewRect(rect.Inflate(3.0, 3.0, 3.0, 3.0));
}

void CQNGridControlCustom::InvalidateColumn(int column, bool layoutCoordinates)
{
    if (!layoutCoordinates) {
        CQNGridControlColumnHeader* header = GetColumn(column);
        column = header ? header->GetPosition() : -1;
    }
    CQNRect rect;
    if (!GetColumnRect(column, rect))
        return;
    // Top and bottom come from the client area, so the space below the last row is included.
    const CQNRect client = GetClientViewRect();
    rect.top = client.top;
    rect.bottom = client.bottom;
    InvalidateViewRect(rect.Inflate(3.0, 3.0, 3.0, 3.0));
}

void CQNGridControlCustom::InvalidateRow(CQNGridControlRow* row)
{
    // A row with a negative visible index has no place in the layout, so there is nothing to
    // repaint.
    if (row && row->GetVisibleIndex() >= 0)
        InvalidateRow(row->GetVisibleIndex(), true);
}

void CQNGridControlCustom::InvalidateCell(CQNGridControlCell* cell)
{
    CQNGridControlRow* row = cell ? cell->GetRow() : nullptr;
    // The cell knows its column index, not where the column is displayed, so the header has to
    // supply the position.
    CQNGridControlColumnHeader* column = cell ? GetColumn(cell->GetColumnIndex()) : nullptr;
    if (row && column)
        InvalidateCell(row->GetVisibleIndex(), column->GetPosition(), true);
}

// ---- columns fitted to their texts ---------------------------------------------------------

void CQNGridControlCustom::FitColumnsToText()
{
    const int fixed = GetFixedColumnCount();
    if (fixed < 1)
        return;
    const int count = GetDisplayColumnCount();
    // The loop starts where the column whose index equals the fixed count is displayed, and runs
    // on in display order. If that column has no position, the -1 ends the loop at once.
    for (int position = GetPositionOfColumn(fixed); position >= 0 && position < count; ++position) {
        CQNGridControlColumnHeader* column = GetColumnAtPosition(position);
        // A column of zero width stays collapsed and is not opened by fitting.
        if (!column || column->GetWidth() <= 0.0)
            continue;
        const int index = column->GetColumnIndex();
        double widest = 0.0;
        // Visible rows count even when scrolled out of sight. Extents of 35, 80.5 and 0 give a
        // width of 80.5, so a column can shrink as well as grow.
        for (CQNGridControlRow* row : m_fullRows) {
            if (!row || !row->IsVisible())
                continue;
            if (CQNGridControlCell* cell = row->GetCell(index))
                widest = std::max(widest, cell->GetTextExtent());
        }
        // Cells never painted have no extent: the column keeps its width.
        if (widest <= 1.0)
            continue;
        CQNUpdateBracket<CQNGridControlCustom> update(*this);
        column->SetWidth(widest);
        // The update is closed before the owner is told, so the notification goes out after this
        // column's change is complete.
        update.End();
        NotifyOwner(static_cast<int>(GridNotifyCode::ColumnWidthChanged), index, 0);
    }
    InvalidateView();
}

// ---- neighbours ----------------------------------------------------------------------------

int CQNGridControlCustom::GetNextColumn(int column, bool layoutCoordinates) const
{
    // The step is made in display order and then translated back. With columns shown as 0, 2, 1,
    // the one after column 2 is column 1. The last position has no successor.
    const int position = layoutCoordinates ? column : GetPositionOfColumn(column);
    if (position < 0 || position + 1 >= GetDisplayColumnCount())
        return -1;
    return layoutCoordinates ? position + 1 : GetColumnIndexAt(position + 1);
}

int CQNGridControlCustom::GetPrevColumn(int column, bool layoutCoordinates, bool skipFixed) const
{
    const int position = layoutCoordinates ? column : GetPositionOfColumn(column);
    const int first = skipFixed ? GetFixedColumnCount() : 0;
    // A position equal to the column count is accepted, so a caller can step back from one past
    // the end: 5 of 5 columns gives 4. With skipFixed and two fixed columns, position 3 gives 2
    // and position 2 gives -1.
    if (position < 0 || position - 1 < first || position > GetDisplayColumnCount())
        return -1;
    return layoutCoordinates ? position - 1 : GetColumnIndexAt(position - 1);
}

int CQNGridControlCustom::GetNextRow(int row, bool layoutCoordinates) const
{
    // The neighbour is the next row in the layout, so rows without a visible index are passed
    // over, and starting from such a row gives -1.
    int visible = row;
    if (!layoutCoordinates) {
        CQNGridControlRow* fullRow = GetRow(row);
        visible = fullRow ? fullRow->GetVisibleIndex() : -1;
    }
    // Row 0 is the header row: it has no next row to move to.
    if (visible <= 0 || visible + 1 >= GetLayoutRowCount())
        return -1;
    return layoutCoordinates ? visible + 1 : GetLayoutRow(visible + 1)->GetIndex();
}

int CQNGridControlCustom::GetPrevRow(int row, bool layoutCoordinates, bool skipFixed) const
{
    int visible = row;
    if (!layoutCoordinates) {
        CQNGridControlRow* fullRow = GetRow(row);
        visible = fullRow ? fullRow->GetVisibleIndex() : -1;
    }
    const int lowest = skipFixed ? GetFixedRowCount() : 1;
    // The last test matters when skipFixed is given and there are no fixed rows: the lowest is
    // then 0, row 0 passes the first test, and without this one GetLayoutRow would be asked for
    // row -1. Without skipFixed, row 1 still leads to the header row 0.
    if (visible < lowest || visible >= GetLayoutRowCount() || visible - 1 < 0)
        return -1;
    return layoutCoordinates ? visible - 1 : GetLayoutRow(visible - 1)->GetIndex();
}
