/*
 * Runs the grid's change bracket and keeps the layout that geometry, hit testing, scrolling and
 * selection read. Changes set layout flags or mark the full list dirty; the end of the outermost
 * update turns those marks into column lefts, row tops and a content size. Rows are numbered
 * twice, in the full list and in the layout of shown rows, and callers must know which number they
 * hold. Cells made from the data hub take a separate path: comparing epochs finds the stale rows,
 * and FillRows has the hub write them, joining a running update or opening a quiet one.
 */
#include "controls/grid/QNGridControlCustom.h"

#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlColumnHeader.h"
#include "controls/grid/QNGridControlStateManager.h"
#include "controls/grid/QNGridControlView.h"
#include "controls/styles/QNGridControlStyleManager.h"
#include "kernel/QNStateUndoManager.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

CQNGridControlCustom::CQNGridControlCustom(CQNContext_RTTIObject& context)
    : CQNGridControlHeaderManager(context),
      m_view(std::make_unique<CQNGridControlView>(*this)),
      m_states(std::make_unique<CQNGridControlStateManager>(*this))
{
    // Registering comes last, when the view and the state manager exist: from here on brackets
    // opened through the context reach this grid, and closing one repaints through the view.
    GetGridContext().SetGrid(this);
}

CQNGridControlCustom::~CQNGridControlCustom()
{
    // An open editor must not store into a row of a grid that is going away.
    if (CQNCustomInplaceEdit* editor = GetEdit()) {
        // The qualified call runs the base's cancel and not the grid's own CancelEdit override.
        CQNSubstrateInplaceEdit::CancelEdit();
        // The editor holds the grid as its host, so the link is cut before the grid is gone.
        editor->SetHost(nullptr);
    }
    // Another grid may have registered itself in the same context since; its registration must
    // stay.
    if (GetGridContext().GetGrid() == this)
        GetGridContext().SetGrid(nullptr);
}

void CQNGridControlCustom::BeginUpdate()
{
    // Both the grid object and the updater declare this operation. Sending it to the updater gives
    // the two faces one nesting count, so a bracket opened through either is the same bracket.
    CQNUpdaterBase::BeginUpdate();
}

void CQNGridControlCustom::EndUpdate()
{
    CQNUpdaterBase::EndUpdate();
}

void CQNGridControlCustom::CancelUpdate()
{
    CQNUpdaterBase::CancelUpdate();
}

void CQNGridControlCustom::OnBeginUpdate()
{
    // Layout flags belong to one outermost update. A mark set before the bracket opens is dropped
    // here, which is why FillRows puts the earlier marks back after its own update.
    std::uint8_t* flags = GetLayoutFlags();
    flags[0] = flags[1] = flags[2] = 0;
    if (CQNStateUndoManager* undo = GetGridContext().GetUndoManager())
        undo->BeginUpdate();
}

void CQNGridControlCustom::OnEndUpdate()
{
    // The order matters: the content size is taken from the right edge of the columns and the
    // bottom edge of the rows, so both must be laid out first.
    RecalcColumns(false);
    RebuildRows(false);
    UpdateContentSize(false);
    // Cells written on read are written for a paint that is running already.
    if (!m_fillingQuietly)
        InvalidateView();
    // The undo update closes last, so that whatever the layout steps above record still belongs to
    // the same undo step.
    if (CQNStateUndoManager* undo = GetGridContext().GetUndoManager())
        undo->EndUpdate();
}

void CQNGridControlCustom::OnCancelUpdate()
{
    // The rollback comes first, so that the forced rebuild below walks the restored objects and
    // not the cancelled ones.
    if (CQNStateUndoManager* undo = GetGridContext().GetUndoManager())
        undo->CancelUpdate();
    // The rollback put cells back that may no longer match their rows' data.
    MarkAllRowsStale();
    // The rollback destroyed the objects the update made: no list may keep them.
    RebuildRows(true);
    InvalidateView();
}

CQNGridControlRow* CQNGridControlCustom::GetRow(int fullIndex) const
{
    if (fullIndex < 0 || fullIndex >= static_cast<int>(m_fullRows.size()))
        return nullptr;
    return m_fullRows[static_cast<std::size_t>(fullIndex)];
}

void CQNGridControlCustom::NoteRowsRestored(bool fullList)
{
    // The mark is only ever raised here: a restore that does not concern the full list leaves an
    // earlier dirty mark standing.
    if (fullList)
        m_fullListDirty = true;
    // The restore changed records without noting places in the lists, so the next rebuild may not
    // splice and has to walk the rows.
    m_rowsSpliceable = false;
    GetGridContext().SetLayoutFlag(kGridRowsLayoutDirty);
    GetGridContext().SetLayoutFlag(kGridContentSizeDirty);
}

void CQNGridControlCustom::MarkRowStale(CQNGridControlRow& row)
{
    // A row is stale when its epoch differs from the grid's, not when it is lower. At epoch 0 the
    // unsigned subtraction wraps to the largest value, which still differs.
    if (m_dataHub && m_dataHub->FillsRowsOnRead())
        row.SetFilledEpoch(m_fillEpoch - 1);
}

void CQNGridControlCustom::MarkAllRowsStale()
{
    // Moving the grid's epoch makes every row filled so far stale at once, without touching a row.
    // With the grid at 4 and rows filled at 4, the step to 5 leaves them all unequal until
    // FillRows stamps them with 5.
    if (m_dataHub && m_dataHub->FillsRowsOnRead())
        ++m_fillEpoch;
}

void CQNGridControlCustom::FillStaleRow(CQNGridControlRow& row)
{
    if (!IsRowStale(row))
        return;
    // Only rows bound to the owner's data are made from it (not the header row).
    if (!row.GetDataObject()) {
        // A row without a data object has nothing to be filled from; stamping it as current keeps
        // later reads from coming back here.
        row.SetFilledEpoch(m_fillEpoch);
        return;
    }
    CQNGridControlRow* one = &row;
    FillRows(&one, 1);
}

void CQNGridControlCustom::FillStaleRows()
{
    if (!m_dataHub || !m_dataHub->FillsRowsOnRead())
        return;
    // Rows not yet listed would be missed, so a dirty full list is rebuilt before it is walked.
    if (m_fullListDirty)
        RebuildRows(false);
    // The stale rows are gathered first so that one call of FillRows, and so at most one update
    // with one relayout, covers them all.
    std::vector<CQNGridControlRow*> stale;
    for (CQNGridControlRow* row : m_fullRows)
        if (row && row->IsAlive() && IsRowStale(*row) && row->GetDataObject())
            stale.push_back(row);
    if (!stale.empty())
        FillRows(stale.data(), stale.size());
}

// Asks the hub what each stale row's cells would hold and passes the answers to the caller. No
// epoch is stamped, so the rows remain stale and a later read still fills them.
void CQNGridControlCustom::CollectStaleCells(std::vector<CQNGridControlRow::SFilledCell>& cells)
{
    if (!m_dataHub || !m_dataHub->FillsRowsOnRead())
        return;
    if (m_fullListDirty)
        RebuildRows(false);
    std::vector<SQNGridCellFill> fills;
    for (const CQNGridControlRow* row : m_fullRows)
        if (row && row->IsAlive() && IsRowStale(*row) && row->GetDataObject()) {
            // One buffer serves all rows, so it must be emptied before the hub adds the next row's
            // cells.
            fills.clear();
            m_dataHub->StaleRowCells(*row, fills);
            row->CollectFilledCells(fills, cells);
        }
    const auto byId = [](const CQNGridControlRow::SFilledCell& a, const CQNGridControlRow::SFilledCell& b) {
        return a.id < b.id;
    };
    // The whole vector is ordered, including anything the caller had in it before. Cells often
    // arrive in id order, and the check then saves the sort.
    if (!std::is_sorted(cells.begin(), cells.end(), byId))
        std::sort(cells.begin(), cells.end(), byId);
}

// Writes the given rows by one of two routes: straight into whatever update or restore is running,
// or, when the undo manager is idle and has no pending writes, in an update of its own with the
// manager disabled. Callers make sure that the data hub is set.
void CQNGridControlCustom::FillRows(CQNGridControlRow* const* rows, std::size_t count)
{
    const auto fill = [&] {
        for (std::size_t i = 0; i < count; ++i) {
            // The stamp goes before the fill: the hub reads cells of the row it writes, and a row
            // still stale at that moment would start its own fill again.
            rows[i]->SetFilledEpoch(m_fillEpoch);
            m_dataHub->FillStaleRow(*rows[i]);
        }
    };
    // Every condition here means that someone else's work is open or waiting. The quiet flag is
    // among them because closing the quiet update can itself read stale cells, and that nested
    // fill must not open a second quiet update.
    CQNStateUndoManager* undo = GetGridContext().GetUndoManager();
    // Inside an update (or a restore) the writes join it: an undo of them marks the rows stale.
    // Writes of others waiting for the next update must not be committed with the fill.
    if (!undo || undo->GetUpdateCount() > 0 || undo->GetPhase() != CQNStateUndoManager::Phase::Idle ||
        undo->IsUndoing() || undo->IsRedoing() || undo->GetDirtyCount() > 0 || GetUpdateCount() > 0 ||
        m_fillingQuietly) {
        fill();
        return;
    }
    // A disabled manager records the update's writes as committed and files no step.
    std::uint8_t* flags = GetLayoutFlags();
    // Opening the update clears the layout flags and closing it consumes them, so marks set
    // earlier are saved here for whoever has still to act on them.
    const std::uint8_t kept[3] = {flags[0], flags[1], flags[2]};
    const bool enabled = undo->IsEnabled();
    undo->Disable();
    m_fillingQuietly = true;
    BeginUpdate();
    fill();
    EndUpdate();
    // The flag falls only after EndUpdate, because OnEndUpdate reads it to leave out the repaint.
    m_fillingQuietly = false;
    // A manager that was disabled when the fill began must stay disabled.
    if (enabled)
        undo->Enable();
    // The old marks are merged into the present ones, not written over them: saved marks 1, 0, 1
    // and present marks 0, 1, 0 give 1, 1, 1.
    for (int i = 0; i < 3; ++i)
        flags[i] = static_cast<std::uint8_t>(flags[i] | kept[i]);
}

double CQNGridControlCustom::GetDefaultRowHeight() const
{
    const Prop* p = ReadStateT<Prop>();
    return p ? p->defaultRowHeight : 20.0;
}

void CQNGridControlCustom::OnColumnInserted(int index)
{
    CQNUpdateBracket<CQNGridControlCustom> update(*this);
    // Each row needs a cell for the new column, so the full list has to be complete before the
    // loop. A row missing from it would end up one cell short and its later cells would stand
    // under the wrong columns.
    if (m_fullListDirty)
        RebuildRows(true);
    for (CQNGridControlRow* row : m_fullRows)
        row->InsertCell(index);
    GetGridContext().SetLayoutFlag(kGridColumnLayoutDirty);
    GetGridContext().SetLayoutFlag(kGridContentSizeDirty);
    InvalidateView();
}

void CQNGridControlCustom::OnColumnRemoved(int index)
{
    CQNUpdateBracket<CQNGridControlCustom> update(*this);
    // The list is rebuilt whatever its mark says, so that the loop below takes the cell out of the
    // rows as they now stand in the tree.
    RebuildRows(true);
    for (CQNGridControlRow* row : m_fullRows)
        row->RemoveCell(index);
    GetGridContext().SetLayoutFlag(kGridColumnLayoutDirty);
    GetGridContext().SetLayoutFlag(kGridContentSizeDirty);
    InvalidateView();
}

void CQNGridControlCustom::OnColumnsChanged()
{
    GetGridContext().SetLayoutFlag(kGridColumnLayoutDirty);
    InvalidateView();
}

void CQNGridControlCustom::ShowHeader(bool shown)
{
    if (IsHeaderShown() == shown)
        return;
    CQNUpdateBracket<CQNGridControlCustom> update(*this);
    CQNGridControlHeaderManager::ShowHeader(shown);
    GetLayoutFlags()[kGridContentSizeDirty] = 0;
    // The header row comes into the layout or leaves it.
    GetGridContext().SetLayoutFlag(kGridRowsLayoutDirty);
}

void CQNGridControlCustom::InvalidateLayout()
{
    GetGridContext().SetLayoutFlag(kGridColumnLayoutDirty);
    GetGridContext().SetLayoutFlag(kGridContentSizeDirty);
    InvalidateView();
}

CQNGridControlStyleManager* CQNGridControlCustom::GetStyleManager() const
{
    CQNObjectManager_RTTIObject* table = GetTable();
    return table ? dynamic_cast<CQNGridControlStyleManager*>(
                       table->GetManagerObject(&QN_CLASS_RECORD(CQNGridControlStyleManager)))
                 : nullptr;
}

void CQNGridControlCustom::Serialize(CQNArch& archive)
{
    CQNGridControlHeaderManager::Serialize(archive);
    if (archive.IsStoring()) {
        // Without a record the defaults are written, so the stored sequence has the same fields in
        // either case.
        const CQNGridControlCustomFields none;
        const Prop* p = ReadStateT<Prop>();
        const CQNGridControlCustomFields& f = p ? static_cast<const CQNGridControlCustomFields&>(*p) : none;
        archive.WriteBool(f.horizontalLines);
        archive.WriteBool(f.verticalLines);
        archive.WriteBool(f.sizingInFixedOnly);
        archive.WriteBool(f.spareFlag4);
        archive.WriteBool(f.rowSizing);
        archive.WriteBool(f.wholeRowHighlight);
        archive.WriteBool(f.wholeColumnHighlight);
        archive.WriteDouble(f.defaultRowHeight);
        archive.WriteInt(f.spareNumber);
        archive.WriteInt(f.focusColumn);
        return;
    }
    Prop* p = GetStateT<Prop>();
    if (!p)
        return;
    // The reads must keep the order and types of the writes above: seven flags, the row height,
    // then two integers. A field added on one side alone shifts all that follow it.
    archive.ReadBool(p->horizontalLines);
    archive.ReadBool(p->verticalLines);
    archive.ReadBool(p->sizingInFixedOnly);
    archive.ReadBool(p->spareFlag4);
    archive.ReadBool(p->rowSizing);
    // This flag is not stored, so a load resets it and does not keep the value from before.
    p->noFocusFrame = false;
    archive.ReadBool(p->wholeRowHighlight);
    archive.ReadBool(p->wholeColumnHighlight);
    archive.ReadDouble(p->defaultRowHeight);
    archive.ReadInt(p->spareNumber);
    archive.ReadInt(p->focusColumn);
}

// ---- layout --------------------------------------------------------------------------------

void CQNGridControlCustom::RecalcColumns(bool force)
{
    // Lays the columns side by side in display order. Widths 50, 0 and 30 give lefts 0, 50 and 50,
    // and the index receives the keys 0 and 50, the latter for position 2.
    std::uint8_t* flags = GetLayoutFlags();
    if (!force && !flags[kGridColumnLayoutDirty])
        return;
    m_layoutColumns.clear();
    m_columnIndex.clear();
    double left = 0.0;
    const int count = GetDisplayColumnCount();
    for (int position = 0; position < count; ++position) {
        CQNGridControlColumnHeader* column = GetColumnAtPosition(position);
        // A missing column or a negative width counts as 0 but still gets an entry, so
        // m_layoutColumns can be indexed by display position without gaps.
        const double width = column ? std::max(0.0, column->GetWidth()) : 0.0;
        m_layoutColumns.push_back({column, left, width});
        // A zero-width column would take the key of the column after it and hide it from
        // hit tests: only columns with a width are filed.
        if (width > 0.0)
            m_columnIndex[left] = {position, width};
        left += width;
    }
    flags[kGridColumnLayoutDirty] = 0;
}

void CQNGridControlCustom::ClearLayoutRows()
{
    // Rows outlive their place in the layout, so each is told that it is no longer shown before
    // the list forgets it.
    for (const CQNGridLayoutRow& entry : m_layoutRows)
        if (entry.row)
            entry.row->SetVisibleIndex(-1);
    m_layoutRows.clear();
    // With the shift at 0 a stored number is the place itself again, which suits a layout refilled
    // from the top.
    m_layoutNumbers.Reset();
}

void CQNGridControlCustom::AddVisibleRow(CQNGridControlRow* row, double& top)
{
    // The index is taken before the entry is appended, so it is the new row's own place. A row of
    // height 20 added at top 40 leaves top at 60 for the next one.
    const int index = static_cast<int>(m_layoutRows.size());
    const double height = row->GetHeight();
    m_layoutRows.push_back({row, top, row->GetID()});
    row->SetVisibleIndex(m_layoutNumbers.StoredFor(static_cast<std::size_t>(index)));
    top += height;
}

std::size_t CQNGridControlCustom::LayoutPositionOf(int fullIndex) const
{
    // The binary search needs the layout in ascending full index. For shown rows with full indexes
    // 0, 2 and 5, index 3 gives position 2 and index 6 gives 3, one past the end.
    const auto at = std::lower_bound(m_layoutRows.begin(), m_layoutRows.end(), fullIndex,
                                     [this](const CQNGridLayoutRow& entry, int index) { return FullIndexOf(*entry.row) < index; });
    return static_cast<std::size_t>(std::distance(m_layoutRows.begin(), at));
}

void CQNGridControlCustom::ReplaceLayoutRows(std::size_t first, std::size_t last, const std::vector<CQNGridControlRow*>& rows)
{
    // Swaps a run of layout rows without laying out the rest. With four rows of height 20 at tops
    // 0, 20, 40 and 60, replacing [1, 2) by two rows of 20 gives top 20, oldBottom 40 and bottom
    // 60, so the rows that stood at 40 and 60 move by 20.
    const std::size_t size = m_layoutRows.size();
    // Both edges are read before anything is changed: they come from the old entries, or from the
    // old content bottom when the run reaches the end of the layout.
    const double top = first < size ? m_layoutRows[first].top : GetContentBottom();
    const double oldBottom = last < size ? m_layoutRows[last].top : GetContentBottom();
    for (std::size_t i = first; i < last; ++i)
        m_layoutRows[i].row->SetVisibleIndex(-1);
    std::vector<CQNGridLayoutRow> shown;
    double bottom = top;
    for (CQNGridControlRow* row : rows)
        if (row->IsVisible())
            if (const double height = row->GetHeight(); height != 0.0) {
                shown.push_back({row, bottom, row->GetID()});
                bottom += height;
            }
    // The places of the rows after them follow when read.
    m_layoutNumbers.Splice(first, last, shown.size(), size, [this](std::size_t i, int delta) {
        // Splice names rows by their old places, so it has to run before the erase and insert
        // below change what m_layoutRows holds at each place.
        CQNGridControlRow* row = m_layoutRows[i].row;
        row->SetVisibleIndex(row->GetStoredVisibleIndex() + delta);
    });
    const auto at = m_layoutRows.begin() + static_cast<std::ptrdiff_t>(first);
    // An equal count is copied over in place, which spares moving the entries behind the run.
    if (shown.size() == last - first) {
        std::copy(shown.begin(), shown.end(), at);
    } else {
        m_layoutRows.erase(at, m_layoutRows.begin() + static_cast<std::ptrdiff_t>(last));
        m_layoutRows.insert(m_layoutRows.begin() + static_cast<std::ptrdiff_t>(first), shown.begin(), shown.end());
    }
    // The new rows are numbered once they are in place and Splice has set its new boundary, since
    // StoredFor depends on that boundary and on the shift.
    for (std::size_t i = first; i < first + shown.size(); ++i)
        m_layoutRows[i].row->SetVisibleIndex(m_layoutNumbers.StoredFor(i));
    if (const double dy = bottom - oldBottom; dy != 0.0)
        for (std::size_t i = first + shown.size(); i < m_layoutRows.size(); ++i)
            m_layoutRows[i].top += dy;
}

CQNGridControlRow* CQNGridControlCustom::GetLayoutRow(int visibleIndex) const
{
    return visibleIndex >= 0 && visibleIndex < GetLayoutRowCount() ? m_layoutRows[visibleIndex].row : nullptr;
}

CQNGridControlRow* CQNGridControlCustom::GetLayoutRowAt(int visibleIndex, double& top) const
{
    if (visibleIndex < 0 || visibleIndex >= GetLayoutRowCount())
        return nullptr;
    top = m_layoutRows[visibleIndex].top;
    return m_layoutRows[visibleIndex].row;
}

double CQNGridControlCustom::GetFixedRowsHeight() const
{
    double height = 0.0;
    // The header manager's fixed count may exceed the rows listed so far, so it is capped. Fixed
    // rows left out of the layout add no height.
    const int fixed = std::min(GetFixedRowCount(), GetFullRowCount());
    for (int i = 0; i < fixed; ++i)
        if (m_fullRows[i] && m_fullRows[i]->GetVisibleIndex() >= 0)
            height += m_fullRows[i]->GetHeight();
    return height;
}

double CQNGridControlCustom::GetFixedColumnsWidth() const
{
    double width = 0.0;
    const int fixed = std::min<int>(GetFixedColumnCount(), static_cast<int>(m_layoutColumns.size()));
    for (int i = 0; i < fixed; ++i)
        width += m_layoutColumns[i].width;
    return width;
}

double CQNGridControlCustom::GetContentRight() const
{
    return m_layoutColumns.empty() ? 0.0 : m_layoutColumns.back().left + m_layoutColumns.back().width;
}

double CQNGridControlCustom::GetContentBottom() const
{
    if (m_layoutRows.empty())
        return 0.0;
    // The layout keeps tops but not heights. The height is read from the row, so after a height
    // change this edge is new while the tops below the changed row still await a relayout.
    return m_layoutRows.back().top + m_layoutRows.back().row->GetHeight();
}

bool CQNGridControlCustom::GetCellPosition(int visibleRow, int position, double& left, double& top, bool noScroll) const
{
    if (visibleRow < 0 || visibleRow >= GetLayoutRowCount() || position < 0 ||
        position >= static_cast<int>(m_layoutColumns.size()))
        return false;
    left = m_layoutColumns[position].left;
    top = m_layoutRows[visibleRow].top;
    // Layout positions are content coordinates. Fixed columns and rows must stand still on screen,
    // so the scroll is added to theirs: a fixed column at left 0 with a scroll of 30 is found at
    // 30.
    if (!noScroll) {
        if (position < GetFixedColumnCount())
            left += GetScrollX();
        if (visibleRow < GetFixedRowCount())
            top += GetScrollY();
    }
    return true;
}

bool CQNGridControlCustom::GetCellRect(int visibleRow, int position, CQNRect& rect, bool noScroll) const
{
    double left = 0.0;
    double top = 0.0;
    if (!IsValidCell(visibleRow, position) || !GetCellPosition(visibleRow, position, left, top, noScroll)) {
        rect = CQNRect();
        return false;
    }
    // The right and bottom edges lie inside the cell: a column at left 50 with width 30 covers 50
    // to 79.
    rect = CQNRect(left, top, left + m_layoutColumns[position].width - 1.0,
                   top + m_layoutRows[visibleRow].row->GetHeight() - 1.0);
    return true;
}

bool CQNGridControlCustom::GetRangeRect(const CQNGridSelectionRange& range, CQNRect& rect, bool noScroll) const
{
    int firstColumn = range.firstColumn;
    int lastColumn = range.lastColumn;
    if (!range.columnsValid) {
        // A whole-row range spans every column.
        firstColumn = 0;
        // In a layout without columns this becomes -1, which GetCellRect refuses, so the range
        // comes back empty.
        lastColumn = static_cast<int>(m_layoutColumns.size()) - 1;
    } else if (firstColumn > lastColumn) {
        std::swap(firstColumn, lastColumn);
    }
    CQNRect first;
    CQNRect last;
    // The range may have been dragged in either direction, so its corners are ordered first. Both
    // corner cells must be in the layout, otherwise the rectangle is emptied and the answer is
    // false.
    if (!GetCellRect(std::min(range.firstRow, range.lastRow), firstColumn, first, noScroll) ||
        !GetCellRect(std::max(range.firstRow, range.lastRow), lastColumn, last, noScroll)) {
        rect = CQNRect();
        return false;
    }
    rect = CQNRect(first.left, first.top, last.right, last.bottom);
    return true;
}

// ---- hit testing ---------------------------------------------------------------------------

CQNGridControlRow* CQNGridControlCustom::RowFromPoint(double y, int& visibleIndex, bool raw) const
{
    visibleIndex = -1;
    // y is in view coordinates: fixed rows stand still at their layout position plus the
    // scroll offset.
    const double scrollY = GetScrollY();
    // With a scroll of 30 and fixed rows 20 high, the fixed band covers 30 to 50 in view
    // coordinates. A y of 45 falls in it and becomes 15, which hits the fixed row and not the row
    // scrolled beneath it.
    if (!raw && y < GetFixedRowsHeight() + scrollY)
        y -= scrollY;
    // Layout rows are sorted by top; a row without height covers no point.
    const auto after = std::upper_bound(m_layoutRows.begin(), m_layoutRows.end(), y + 1e-6,
                                        [](double v, const CQNGridLayoutRow& r) { return v < r.top; });
    // The search finds the first row starting after y, so the row before it is the candidate. For
    // tops 0, 20 and 40, y = 20 finds the row at 40 and steps back to index 1. The small tolerance
    // gives a point on a border to the lower row despite rounding.
    int index = static_cast<int>(std::distance(m_layoutRows.begin(), after)) - 1;
    while (index >= 0 && m_layoutRows[static_cast<std::size_t>(index)].row->GetHeight() <= 0.0)
        --index;
    if (index < 0)
        return nullptr;
    const CQNGridLayoutRow& hit = m_layoutRows[static_cast<std::size_t>(index)];
    // A point below the last row still finds that row as its candidate; the check against its
    // bottom edge refuses it.
    if (y > hit.top + hit.row->GetHeight())
        return nullptr;
    visibleIndex = index;
    return hit.row;
}

CQNGridControlColumnHeader* CQNGridControlCustom::ColumnFromPoint(double x, int& position, bool raw) const
{
    position = -1;
    const double scrollX = GetScrollX();
    if (!raw && x <= GetFixedColumnsWidth() + scrollX)
        x -= scrollX;
    // The map key is the column's left, so the entry before the first greater key holds the
    // candidate. An index that is empty or starts to the right of x has none.
    auto it = m_columnIndex.upper_bound(x + 1e-6);
    if (it == m_columnIndex.begin())
        return nullptr;
    --it;
    if (x > it->first + it->second.width)
        return nullptr;
    position = it->second.position;
    return m_layoutColumns[position].column;
}

void CQNGridControlCustom::CellFromPoint(double x, double y, int& position, int& visibleRow, bool includeFixed) const
{
    ColumnFromPoint(x, position);
    RowFromPoint(y, visibleRow);
    if (position < 0 || visibleRow < 0 ||
        (!includeFixed && (position < GetFixedColumnCount() || visibleRow < GetFixedRowCount()))) {
        // Both results are reset together, so a caller never sees a column without a row or the
        // reverse.
        position = visibleRow = -1;
    }
}

// ---- selection -----------------------------------------------------------------------------

bool CQNGridControlCustom::IsValidCell(int row, int column) const
{
    return row >= 0 && row < GetLayoutRowCount() && column >= 0 && column < static_cast<int>(m_layoutColumns.size());
}

bool CQNGridControlCustom::CanSetFocus(int, int, int& row, int& column, bool)
{
    // A configured focus column overrides the requested one: its column index is turned into a
    // display position and handed back through the reference. An index that names no column leaves
    // the request as it was.
    const CQNGridControlCustomFields* settings = ReadSettings();
    if (settings && settings->focusColumn >= 0)
        if (CQNGridControlColumnHeader* held = GetColumn(settings->focusColumn))
            column = held->GetPosition();
    const int firstRow = GetHeaderRowCount();
    if (!IsValidCell(row, column) || row < firstRow || !GetLayoutRow(row) || column < 0)
        return false;
    // The cell is scrolled into view as part of granting the focus, so the call has a visible
    // effect and is not a mere query.
    ScrollToCell(row, column, true);
    return true;
}

void CQNGridControlCustom::InvalidateRange(const CQNGridSelectionRange&)
{
    InvalidateView();
    OnSelectionRepainted();
}

void CQNGridControlCustom::ScrollToCell(int row, int column, bool layoutCoordinates)
{
    if (!layoutCoordinates) {
        // The inputs are a column index and a full-list row here. Either one that is unknown or
        // not shown becomes -1, and GetCellRect then ends the call without scrolling.
        CQNGridControlColumnHeader* header = GetColumn(column);
        column = header ? header->GetPosition() : -1;
        CQNGridControlRow* fullRow = GetRow(row);
        row = fullRow ? fullRow->GetVisibleIndex() : -1;
    }
    CQNRect cell;
    if (!GetCellRect(row, column, cell))
        return;
    const CQNRect view = GetClientViewRect();
    const double width = GetFixedColumnsWidth();
    const double height = GetFixedRowsHeight();
    const double sx = GetScrollX();
    const double sy = GetScrollY();
    double x = sx;
    double y = sy;
    // Fixed columns are in view at any scroll, so they never move this axis. With scroll 0, a view
    // right edge of 100 and a cell right edge of 199, x becomes 100.
    if (column >= GetFixedColumnCount()) {
        if (cell.right > view.right)
            x = cell.right - view.right + sx + 1.0;
        // The cell must also clear the fixed columns, which cover the left of the view. This test
        // comes second, so the left edge wins when both apply.
        if (view.left + width > cell.left)
            x = cell.left - width;
    }
    if (row >= GetFixedRowCount()) {
        if (cell.bottom > view.bottom)
            y = cell.bottom - view.bottom + sy + 1.0;
        if (view.top + height > cell.top)
            y = cell.top - height;
    }
    ScrollViewTo(x, y);
}

void CQNGridControlCustom::ScrollViewTo(double x, double y)
{
    // The old position is read before the view scrolls, because with a host the getters would
    // answer the new one afterwards and the comparisons below would be wrong.
    const double sx = GetScrollX();
    const double sy = GetScrollY();
    if (!HasHost()) {
        m_scrollX = x;
        m_scrollY = y;
        return;
    }
    m_view->ScrollTo(x, y);
    // The host clamps into the content; listeners hear the position asked for.
    if (std::abs(x - sx) > 1e-6) {
        CQNNotificationScroll scrolled(3);
        scrolled.position = scrolled.result = x;
        m_view->BroadcastNotification(&scrolled);
    }
    if (std::abs(y - sy) > 1e-6) {
        CQNNotificationScroll scrolled(4);
        scrolled.position = scrolled.result = y;
        m_view->BroadcastNotification(&scrolled);
    }
}

void CQNGridControlCustom::SelectAll()
{
    // Clearing, selecting everything and placing the focus report as one change.
    const bool held = AreNotificationsHeld();
    HoldNotifications(true);
    CQNGridControlSelectManager::SelectAll();
    CQNGridControlSelectManager::SetFocusCell(GetFixedRowCount(), GetFixedColumnCount(), false);
    HoldNotifications(held);
    if (!held)
        FlushSelectionChange();
    InvalidateView();
}

bool CQNGridControlCustom::GetSelectedRows(std::vector<int>& rows) const
{
    const bool any = CQNGridControlSelectManager::GetSelectedRows(rows);
    // A true answer with no rows listed stands for the whole grid, so the rows are spelled out.
    // With one fixed row and four layout rows the list becomes 1, 2, 3.
    if (any && rows.empty())
        for (int row = GetFixedRowCount(); row < GetLayoutRowCount(); ++row)
            rows.push_back(row);
    return any;
}

bool CQNGridControlCustom::SetFocusCell(int row, int column, bool clearFirst)
{
    int oldRow = -1;
    int oldColumn = -1;
    GetFocusCell(oldRow, oldColumn);
    const bool moved = CQNGridControlSelectManager::SetFocusCell(row, column, clearFirst);
    if (moved) {
        int newRow = -1;
        int newColumn = -1;
        // The focus is read back and not taken from the arguments, since CanSetFocus can put
        // another column in place of the requested one. Landing on the old cell again raises no
        // change.
        GetFocusCell(newRow, newColumn);
        if (newRow != oldRow || newColumn != oldColumn)
            OnFocusCellChanged();
    }
    return moved;
}

bool CQNGridControlCustom::SetFocusCell(int row, int column, bool select, bool layoutCoordinates)
{
    if (!layoutCoordinates) {
        CQNGridControlColumnHeader* header = GetColumn(column);
        column = header ? header->GetPosition() : -1;
        CQNGridControlRow* fullRow = GetRow(row);
        row = fullRow ? fullRow->GetVisibleIndex() : -1;
    }
    return SetFocusCell(row, column, select);
}

void CQNGridControlCustom::ClearFocusCell()
{
    if (m_focusRow < 0 && m_focusColumn < 0)
        return;
    m_focusRow = m_focusColumn = -1;
    InvalidateView();
    OnFocusCellChanged();
}

void CQNGridControlCustom::SaveSelection()
{
    // Layout places are saved, not row objects. If rows are reordered before RestoreSelection, the
    // same places are selected again, with whichever rows stand there by then.
    GetSelectedRows(m_savedRows);
    m_savedFocusRow = m_focusRow;
    m_savedFocusColumn = m_focusColumn;
}

void CQNGridControlCustom::RestoreSelection()
{
    std::vector<int> rows;
    rows.reserve(m_savedRows.size());
    for (int row : m_savedRows)
        if (row < GetLayoutRowCount())
            rows.push_back(row);
    AddRows(std::move(rows));
    if (m_savedFocusRow >= 0)
        SetFocusCell(m_savedFocusRow, m_savedFocusColumn, false);
}

// ---- settings ------------------------------------------------------------------------------

void CQNGridControlCustom::ResetLayout()
{
    CQNUpdateBracket<CQNGridControlCustom> update(*this);
    // An open editor belongs to a cell of the layout being reset, so it is closed without storing
    // its text.
    CancelEdit();
    if (Prop* p = GetStateT<Prop>()) {
        p->horizontalLines = p->verticalLines = p->sizingInFixedOnly = p->spareFlag4 = p->rowSizing = true;
        p->noFocusFrame = false;
        p->wholeRowHighlight = true;
        p->defaultRowHeight = 20.0;
    }
    // The full-list mark and the rows flag go together: the rows are walked again from the tree
    // when the outermost bracket closes. The whole-column highlight and the focus column keep
    // their values.
    MarkFullListDirty();
    GetGridContext().SetLayoutFlag(kGridRowsLayoutDirty);
}

void CQNGridControlCustom::SetInnerDividersOnly(bool on)
{
    // Views set it while they build the grid, as a plain option of the current record.
    if (auto* p = const_cast<Prop*>(ReadStateT<Prop>()))
        p->sizingInFixedOnly = on;
}
