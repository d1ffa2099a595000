#pragma once
// The grid view: the header manager with the grid's update bracket, its view settings and
// the full row list. Every change of a grid object runs between BeginUpdate and EndUpdate;
// brackets nest and the outermost end is one undo step of the kernel's undo manager.
//
//   begin (outermost):  clears the three layout flags, opens an update on the undo manager
//   commit (outermost): recomputes columns and rows, repaints, closes the undo update
//   cancel (outermost): cancels the undo update (the snapshots roll back) and rebuilds rows
// While a closing hook runs the bracket is busy (suspended): updates opened or closed by the
// hooks themselves do nothing.
//
// Layout, geometry, hit testing, painting, selection and in-place editing come with the
// view; the seams they fill are the virtual operations marked "view" below.

#include "controls/grid/QNGridControlHeaderManager.h"
#include "controls/grid/QNGridControlRow.h"
#include "controls/grid/QNGridExtendedDataHub.h"
#include "controls/grid/QNGridControlSelectManager.h"
#include "graphics/TMFont.h"
#include "framework/QNSubstrateInplaceEdit.h"
#include "framework/QNView.h"
#include "kernel/QNGeometry.h"
#include "kernel/QNUpdaterBase.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CQNGridControlStateManager;
class CQNGridControlStyleManager;
class CQNGridControlView;
class CQNGridControlCell;
class CQNGridExtendedDataHub;
class IQNViewService;
class ITMGraphics;

struct CQNGridControlCustomFields {
    bool horizontalLines = true; // flag 1
    bool verticalLines = true;   // flag 2
    bool sizingInFixedOnly = false; // flag 3
    bool spareFlag4 = false;     // flag 4
    bool rowSizing = false;      // flag 5
    bool noFocusFrame = false;   // flag 6; not stored
    bool wholeRowHighlight = false;
    bool wholeColumnHighlight = false;
    double defaultRowHeight = 20.0;
    std::int32_t spareNumber = 0;
    std::int32_t focusColumn = -1;
    bool operator==(const CQNGridControlCustomFields&) const = default;
};
using CQNGridControlCustomProp = TQNPropT<CQNGridControlHeaderManagerProp, CQNGridControlCustomFields>;

// Row numbers (full index or layout place) kept lazily: a splice does not renumber the rows
// below it. Places before `from` store their number; places at or after it store their number
// less `shift`. A later splice first brings the rows between it and `from` into the form of the
// side they end up on, so it costs the rows between two splices, not every row below.
struct CQNGridLazyNumbers {
    std::size_t from = 0;
    int shift = 0;

    // What an entry put at the place stores.
    int StoredFor(std::size_t place) const
    {
        return static_cast<int>(place) - (place >= from ? shift : 0);
    }
    // The entry's place from its stored number, when isAt(place) confirms it; -1 otherwise.
    template <typename IsAt>
    int PlaceOf(int stored, std::size_t size, IsAt&& isAt) const
    {
        if (stored >= 0 && static_cast<std::size_t>(stored) < size && isAt(static_cast<std::size_t>(stored)))
            return stored;
        const long long at = static_cast<long long>(stored) + shift;
        return shift != 0 && at >= 0 && static_cast<std::size_t>(at) < size && isAt(static_cast<std::size_t>(at))
                   ? static_cast<int>(at)
                   : -1;
    }
    // Before places [first, last) of a list of size entries become count new ones (the caller
    // numbers them with StoredFor afterwards): adjust(place, delta) adds delta to the number
    // stored at that place.
    template <typename Adjust>
    void Splice(std::size_t first, std::size_t last, std::size_t count, std::size_t size, Adjust&& adjust)
    {
        const int moved = static_cast<int>(count) - static_cast<int>(last - first);
        if (moved == 0)
            return;
        if (shift != 0) {
            if (from >= last)
                for (std::size_t i = last; i < std::min(from, size); ++i)
                    adjust(i, -shift);
            else
                for (std::size_t i = from; i < first; ++i)
                    adjust(i, shift);
        }
        shift += moved;
        from = first + count;
    }
    void Reset() { shift = 0; }
};

// One shown row of the layout and its top (content coordinates).
struct CQNGridLayoutRow {
    CQNGridControlRow* row = nullptr;
    double top = 0.0;
    // The row's object id, kept here so that a reader of the layout tells a row from one made
    // since at its address without reading the row.
    std::int32_t rowId = -1;
};
// One column of the layout (display order) and its left; hidden columns have width 0.
struct CQNGridLayoutColumn {
    CQNGridControlColumnHeader* column = nullptr;
    double left = 0.0;
    double width = 0.0;
};

// The grid is the delegate of its framework view (GetFrameworkView): the view routes drawing,
// printing, scrolling, mouse and keyboard notifications of its host to the faces below.
class CQNGridControlCustom : public CQNGridControlHeaderManager,
                             public CQNGridControlSelectManager,
                             public CQNSubstrateInplaceEdit,
                             public CQNUpdaterBase,
                             public IQNDrawingDelegate,
                             public IQNPrintingDelegate,
                             public IQNScrollDelegate,
                             public IQNMouseDelegate,
                             public IQNKeyboardDelegate {
public:
    QN_RTTI_CLASS(CQNGridControlCustom)
    using Prop = CQNGridControlCustomProp;

    explicit CQNGridControlCustom(CQNContext_RTTIObject& context);
    ~CQNGridControlCustom() override;

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }

    // The grid update (both faces: the grid object's and the updater's).
    void BeginUpdate() override;
    void EndUpdate() override;
    void CancelUpdate() override;
    // True while a closing hook runs: brackets are ignored meanwhile.
    bool IsUpdateSuspended() const { return IsInEnd(); }

    // ---- rows ----
    // The row's place in the full list and in the layout (-1 when not listed): what
    // CQNGridControlRow::GetIndex and GetVisibleIndex answer.
    int FullIndexOf(const CQNGridControlRow& row) const
    {
        return m_fullNumbers.PlaceOf(row.GetStoredIndex(), m_fullRows.size(),
                                     [&](std::size_t at) { return m_fullRows[at] == &row; });
    }
    int LayoutIndexOf(const CQNGridControlRow& row) const
    {
        return m_layoutNumbers.PlaceOf(row.GetStoredVisibleIndex(), m_layoutRows.size(),
                                       [&](std::size_t at) { return m_layoutRows[at].row == &row; });
    }
    // Row by full index (0: the header row); null outside the list.
    CQNGridControlRow* GetRow(int fullIndex) const;
    int GetFullRowCount() const { return static_cast<int>(m_fullRows.size()); }
    const std::vector<CQNGridControlRow*>& GetFullRows() const { return m_fullRows; }
    // Rows are walked again from the tree at the next rebuild (no splice of what changed).
    void MarkFullListDirty()
    {
        m_fullListDirty = true;
        m_rowsSpliceable = false;
    }
    // Undo or redo put back a record the rows are laid out from (outside any update): the
    // next RebuildRows lays them out again, the full list too when fullList.
    void NoteRowsRestored(bool fullList);
    bool IsFullListDirty() const { return m_fullListDirty; }
    virtual void RebuildRows(bool force) = 0;
    void RebuildRowsNow() { RebuildRows(true); }
    // Column layout and its position index, when the column-layout flag is set or forced.
    virtual void RecalcColumns(bool force);

    // ---- cells written on read (only while the data hub FillsRowsOnRead) ----
    // A stale row's cells are written by the hub when the row's cells are first read again
    // (paint, print, edit, store): a change costs what is shown, not every row it touched.
    void MarkRowStale(CQNGridControlRow& row);
    // After undo, redo or a cancelled update: the cells they put back are made again. Also
    // when a value any row shows may have changed (rows renumbered by one inserted above).
    void MarkAllRowsStale();
    bool IsRowStale(const CQNGridControlRow& row) const
    {
        return row.GetFilledEpoch() != m_fillEpoch && m_dataHub && m_dataHub->FillsRowsOnRead();
    }
    // Outside any update of the undo manager the written cells become the committed state
    // without an undo step (the history stays as it is; undo and redo mark every row stale,
    // so what they restore is made again from the owner's data); inside one they join it.
    void FillStaleRow(CQNGridControlRow& row);
    // Every stale row of the full list, in one update.
    void FillStaleRows();
    // What FillStaleRows would change, ascending by id, written nowhere: a store writes the
    // stale rows as a read would see them and leaves them stale (a save is not an edit).
    void CollectStaleCells(std::vector<CQNGridControlRow::SFilledCell>& cells);
    double GetDefaultRowHeight() const;

    // ---- layout (content coordinates, view units) ----
    int GetLayoutRowCount() const { return static_cast<int>(m_layoutRows.size()); }
    virtual CQNGridControlRow* GetLayoutRow(int visibleIndex) const;
    // The row and its top; null (top untouched) outside the layout.
    CQNGridControlRow* GetLayoutRowAt(int visibleIndex, double& top) const;
    const std::vector<CQNGridLayoutRow>& GetLayoutRows() const { return m_layoutRows; }
    const std::vector<CQNGridLayoutColumn>& GetLayoutColumns() const { return m_layoutColumns; }
    double GetFixedRowsHeight() const;
    double GetFixedColumnsWidth() const;
    double GetContentRight() const;
    double GetContentBottom() const;
    // Left of the column and top of the row; fixed ones moved by the scroll unless noScroll.
    bool GetCellPosition(int visibleRow, int position, double& left, double& top, bool noScroll = false) const;
    bool GetCellRect(int visibleRow, int position, CQNRect& rect, bool noScroll = false) const;
    bool GetRangeRect(const CQNGridSelectionRange& range, CQNRect& rect, bool noScroll = false) const;

    // ---- hit testing (view coordinates; logarithmic through the position indexes) ----
    CQNGridControlRow* RowFromPoint(double y, int& visibleIndex, bool raw = false) const;
    CQNGridControlColumnHeader* ColumnFromPoint(double x, int& position, bool raw = false) const;
    // Display position and layout row under the point; -1, -1 outside, and for fixed cells
    // unless includeFixed.
    void CellFromPoint(double x, double y, int& position, int& visibleRow, bool includeFixed) const;

    // What the view host shows: the scroll position (content point at the client's top left)
    // and the client rectangle in view units. While the framework view has a host, both come
    // from the host; without one, from the values set here.
    void SetScrollPosition(double x, double y) { m_scrollX = x; m_scrollY = y; }
    double GetScrollX() const;
    double GetScrollY() const;
    void SetClientSize(double width, double height) { m_clientWidth = width; m_clientHeight = height; }
    // The client area in view units.
    CQNRect GetClientViewRect() const;

    // ---- the framework view ----
    // Attach it to a host view (host.AddListener(&grid.GetFrameworkView())); owned by the grid.
    CQNView& GetFrameworkView() const;
    bool HasHost() const;
    // Hands the host the content rectangle (0, 0, content right, content bottom) when the
    // content-size flag is set, or always with force.
    void UpdateContentSize(bool force);
    // The view attached to a host.
    virtual void OnViewAttached() { UpdateContentSize(true); }
    // Drawing delegate: paints the area (view units) unless the layout is stale.
    void Draw(ITMGraphics* graphics, const CQNRect& rect) override;
    // Scroll delegate: a proposal cancels the open in-place edit and repaints the fixed band
    // that the host's blit would leave behind; the position is kept.
    double OnHScrollProposed(std::int32_t step, double position) override;
    double OnVScrollProposed(std::int32_t step, double position) override;
    // Mouse delegate: each kind goes to the state manager (view units).
    std::int32_t OnMouseLeave(double x, double y, std::int32_t modifiers) override;
    std::int32_t OnMouseMove(double x, double y, std::int32_t modifiers) override;
    std::int32_t OnLButtonDblClk(double x, double y, std::int32_t modifiers) override;
    std::int32_t OnLButtonDown(double x, double y, std::int32_t modifiers) override;
    std::int32_t OnLButtonUp(double x, double y, std::int32_t modifiers) override;
    std::int32_t OnRButtonDown(double x, double y, std::int32_t modifiers) override;
    std::int32_t OnRButtonUp(double x, double y, std::int32_t modifiers) override;
    CQNGridControlStateManager& GetStateManager() const { return *m_states; }

    // ---- printing (QNGridControlPrint.cpp) ----
    // Printing delegate: pages across times pages down of the document's page settings.
    void GetPageCount(std::int32_t& count) override;
    // Print rectangle and scale for the whole content.
    void OnBeginPrinting() override;
    // The host numbers pages from 1: page n is page index n - 1 of PreparePrintPage.
    void PrintPage(std::int32_t page, ITMGraphics* graphics) override;
    // The print rectangle, scale and page-neighbour flags from a page size and the page
    // settings (margins in the units of the page size).
    void BeginPrinting(double pageWidth, double pageHeight, const CQNPrintingProperties& settings);
    // Offset and neighbour flags of the page index (0 for the first page).
    void PreparePrintPage(std::int32_t pageIndex);
    const CQNRect& GetPrintRect() const { return m_printRect; }
    double GetPrintScale() const { return m_printScale; }
    CQNPoint GetPrintOffset() const { return CQNPoint(m_printOffsetX, m_printOffsetY); }
    // Pages above, left, right and below the current one.
    bool HasPageAbove() const { return m_pageAbove; }
    bool HasPageLeft() const { return m_pageLeft; }
    bool HasPageRight() const { return m_pageRight; }
    bool HasPageBelow() const { return m_pageBelow; }
    // True with out = rect when both corners lie in the print rectangle; otherwise out is the
    // intersection and the answer whether they meet.
    bool ClipToPrintRect(const CQNRect& rect, CQNRect& out) const;

    // ---- in-place edit, as the mouse states use it ----
    virtual bool IsInplaceEditOpen() const { return GetEdit() != nullptr; }
    // Commits the open edit.
    virtual void EndInplaceEdit() { EndEdit(); }
    virtual void CancelInplaceEdit() { CancelEdit(); }
    virtual bool CanEditCell(int row, int position);
    // Opens the editor of the cell (layout row, display position) at the point (view units).
    virtual void BeginInplaceEditAt(int row, int position, double x, double y)
    {
        BeginInplaceEdit(row, position, 0, x, y);
    }

    // The anchor of range selection (layout row, display position): one cell for the whole
    // process, shared by every grid, by the keyboard and by the mouse; -1, -1 at first.
    static void GetAnchorCell(int& row, int& position);
    static void SetAnchorCell(int row, int position);

    // ---- painting (view units; the graphics is already translated by minus the scroll) ----
    // The standard drawing services of the host (header items, expanders, system colours).
    void SetViewService(IQNViewService* service) { m_viewService = service; }
    // The service set here, else the host's; null without either.
    IQNViewService* GetViewService() const;
    // Paints the clip (the visible rectangle when null); waits while the layout is stale.
    void Paint(ITMGraphics& graphics, const CQNRect* clip);
    // Layout rows [firstRow, endRow) by display positions [firstPos, endPos).
    void DrawCells(ITMGraphics& graphics, int firstRow, int endRow, int firstPos, int endPos, const CQNRect& clip);
    virtual void DrawCell(ITMGraphics& graphics, CQNRect rect, int row, int column, CQNGridControlCell* cell,
                          bool fixed);
    void DrawSelection(ITMGraphics& graphics, const CQNRect& rect);
    // Insets of the text inside a cell; the tree grid adds the indentation.
    virtual bool GetCellTextRect(int visibleRow, int position, CQNRect& rect);
    // Images of a cell and the tree's expand button; moves rect's left past them.
    virtual void DrawCellImages(ITMGraphics& graphics, CQNGridControlCell* cell, CQNRect& rect);
    // True and the node toggled when the point hits an expand button; the grid view has none.
    virtual bool ToggleNodeAt(double /*x*/, double /*y*/, double /*left*/) { return false; }
    const CTMFont& GetGridFont() const { return m_font; }
    void SetSelectionColor(std::int32_t color) { m_selectionColor = color; }
    // True while a layout flag or the full-list mark is set: painting waits for the layout.
    bool IsLayoutStale();

    // Scrolls so that the cell is in view (fixed rows and columns never move their axis).
    // Layout row and display position unless byIndex is false (full-list row, column index).
    virtual void ScrollToCell(int row, int column, bool layoutCoordinates);
    // Scrolls to the content point (view units); listeners hear each axis that was asked to move.
    void ScrollViewTo(double x, double y);

    // ---- selection (layout coordinates unless byIndex is false) ----
    int GetFixedRowCount() const override { return GetHeaderRowCount(); }
    bool IsValidCell(int row, int column) const override;
    bool CanSetFocus(int oldRow, int oldColumn, int& row, int& column, bool keepLook) override;
    // Repaints the range and tells the owner (SelectionRepainted).
    void InvalidateRange(const CQNGridSelectionRange& range) override;
    void SelectAll() override;
    bool GetSelectedRows(std::vector<int>& rows) const override;
    // Full-list row index and column index unless layoutCoordinates; FocusCellChanged when
    // the focus moved.
    bool SetFocusCell(int row, int column, bool select, bool layoutCoordinates);
    virtual void OnFocusCellChanged() {}
    // No focus cell any more (FocusCellChanged when there was one).
    void ClearFocusCell();
    // Sends a grid notification to the owner; answers the value as the owner left it.
    virtual std::intptr_t NotifyOwner(int code, std::intptr_t object, std::intptr_t value) { (void)code; (void)object; return value; }
    bool SetFocusCell(int row, int column, bool clearFirst) override;
    void SaveSelection();
    // The saved rows still in the layout, added as coalesced ranges with one report, then
    // the saved focus.
    void RestoreSelection();

    // Inside one update: flags 1 to 5 and the whole-row highlight on, default row height 20,
    // the full list marked for rebuilding. Owners call it once before adding columns.
    void ResetLayout();
    // Flag 3 (dividers only in the header row and the fixed columns), written straight into
    // the current record: no update, no undo step, no relayout.
    void SetInnerDividersOnly(bool on);

    // ---- settings of the record ----
    const CQNGridControlCustomFields* ReadSettings() const { return ReadStateT<Prop>(); }

    // ---- header manager faces ----
    void OnColumnInserted(int index) override;
    void OnColumnRemoved(int index) override;
    void OnColumnsChanged() override;
    void ShowHeader(bool shown) override;

    CQNGridControlStyleManager* GetStyleManager() const;

    // ---- invalidation (through the framework view's host; nothing without one) ----
    void InvalidateView() override;
    virtual void InvalidateRow(CQNGridControlRow* row);
    virtual void InvalidateCell(CQNGridControlCell* cell);
    // Layout coordinates unless layoutCoordinates is false (full-list row, column index).
    void InvalidateCell(int row, int column, bool layoutCoordinates);
    void InvalidateRow(int row, bool layoutCoordinates);
    void InvalidateColumn(int column, bool layoutCoordinates);
    // rect in view units.
    void InvalidateViewRect(const CQNRect& rect);
    void InvalidateLayout() override;
    // The row band (content's left to right) and the column band (content's top to bottom);
    // fixed ones moved by the scroll position. False outside the layout.
    bool GetRowRect(int visibleRow, CQNRect& rect) const;
    bool GetColumnRect(int position, CQNRect& rect) const;

    // Widest measured text of each shown column after the fixed ones becomes its width
    // (ColumnWidthChanged each); grids without a fixed column are left alone.
    void FitColumnsToText();
    // Neighbours in display order and in the layout; -1 past either end. Column indexes and
    // full-list rows unless layoutCoordinates.
    int GetNextColumn(int column, bool layoutCoordinates) const;
    int GetPrevColumn(int column, bool layoutCoordinates, bool skipFixed) const;
    int GetNextRow(int row, bool layoutCoordinates) const;
    int GetPrevRow(int row, bool layoutCoordinates, bool skipFixed) const;

    void Serialize(CQNArch& archive) override;

    // ---- in-place editing (the grid is the editors' host) ----
    // The text rectangle of an editable cell in client coordinates, cut to the client area,
    // and the cell; false for an invalid, header-row, read-only or hidden cell, a row without
    // data object and a cell without editor.
    bool CanEditCell(int row, int position, CQNRect& rect, CQNGridControlCell*& cell);
    // Opens the cell's editor (its own, else its column's) unless one is open. character: the
    // first input (0 for none); x, y: the click point in view units, -1 without one.
    void BeginInplaceEdit(int row, int position, std::int32_t character, double x = -1.0, double y = -1.0);
    // Layout row and display position of the open edit; -1, -1 when none is open.
    void GetEditCell(int& row, int& position) const
    {
        row = m_editRow;
        position = m_editPosition;
    }
    // A commit runs inside one grid update, so the stored value and whatever the model
    // changes with it are one undo step; the owner hears InplaceEditCommitting before the
    // value is stored and InplaceEditCommitted after.
    void BeforeEndEdit() override;
    void OnCommitting(CQNCustomInplaceEdit* editor) override;
    void OnCommitted(CQNCustomInplaceEdit* editor) override;
    void AfterEndEdit() override;
    void RestoreFocus() override;
    void CancelEdit() override;
    // The editors' windows live in the window of the grid's framework view.
    CQNView* GetEditView() override;

    // ---- keyboard (one press: the arrow call, the character call, then key down) ----
    std::int32_t OnKeyDown(std::int32_t key, std::int32_t modifiers) override;
    std::int32_t OnChar(std::int32_t character, std::int32_t modifiers) override;
    void OnArrowLeft(std::int32_t modifiers) override;
    void OnArrowRight(std::int32_t modifiers) override;
    void OnArrowUp(std::int32_t modifiers) override;
    void OnArrowDown(std::int32_t modifiers) override;
    // Focus to the cell; Shift (1) selects the range from the anchor, otherwise the cell.
    void MoveFocusTo(int row, int position, std::int32_t modifiers);
    // Page Up, Page Down, Home and End (Ctrl+Home, Ctrl+End), from key down; 0 for a key
    // combination left to others.
    std::int32_t OnNavigationKey(std::int32_t key, std::int32_t modifiers);
    void SetExtendedDataHub(CQNGridExtendedDataHub* hub) { m_dataHub = hub; }
    CQNGridExtendedDataHub* GetExtendedDataHub() const { return m_dataHub; }
    void SetEnterMovesDown(bool on) { m_enterMovesDown = on; }
    // A press in the empty space below the last row, over an editable (non-fixed) column,
    // remembers that column: a character typed next, while no cell has the focus, asks the
    // extended data hub for a new row and edits that cell of it with the character. Any other
    // press forgets it.
    void NotePressBelowRows(double x, double y);
    void ForgetPressBelowRows() { m_belowRowsPosition = -1; }
    bool GetEnterMovesDown() const { return m_enterMovesDown; }

protected:
    void OnBeginUpdate() override;
    void OnEndUpdate() override;
    void OnCancelUpdate() override;

    // Appends a row to the layout at top and advances top by its height.
    void AddVisibleRow(CQNGridControlRow* row, double& top);
    void ClearLayoutRows();
    // The first layout position whose row lies at or after the full index (the layout keeps
    // the full list's order while the tree is shown).
    std::size_t LayoutPositionOf(int fullIndex) const;
    // Layout rows [first, last) become the given rows that show (visible, not of height 0);
    // the tops of the rows after them move by the change of height (a pass over the layout
    // alone); their places follow when read.
    void ReplaceLayoutRows(std::size_t first, std::size_t last, const std::vector<CQNGridControlRow*>& rows);

    std::vector<CQNGridControlRow*> m_fullRows;
    CQNGridLazyNumbers m_fullNumbers;
    bool m_fullListDirty = false;
    // Every change since the last rebuild was noted where it happened: the lists may be
    // spliced there instead of walked again.
    bool m_rowsSpliceable = false;

private:
    struct CColumnPos {
        int position;
        double width;
    };
    std::vector<CQNGridLayoutRow> m_layoutRows;
    CQNGridLazyNumbers m_layoutNumbers;
    std::vector<CQNGridLayoutColumn> m_layoutColumns;
    std::map<double, CColumnPos> m_columnIndex;
    double m_scrollX = 0.0;
    double m_scrollY = 0.0;
    double m_clientWidth = 0.0;
    double m_clientHeight = 0.0;
    bool m_inFocusChange = false;
    IQNViewService* m_viewService = nullptr;
    CTMFont m_font{u"Arial", 10.0};
    std::int32_t m_selectionColor = -1;
    double m_focusFrameWidth = 2.0;
    int m_editRow = -1;
    int m_editPosition = -1;
    // Set by a character call that the grid took, to drop the key-down call of the same
    // press; key down always clears it, so it never reaches the next press.
    bool m_keyHandled = false;
    // Set by the character call, cleared by key down: the press gave a character, so its code
    // is that character's, not a key's.
    bool m_pressGaveCharacter = false;
    bool m_enterMovesDown = true;
    CQNGridExtendedDataHub* m_dataHub = nullptr; // not owned
    std::uint32_t m_fillEpoch = 0; // a row filled in another epoch is stale
    bool m_fillingQuietly = false;
    // Runs the hub's fills of the rows, each row's epoch set first (a fill reads its cells).
    void FillRows(CQNGridControlRow* const* rows, std::size_t count);
    int m_belowRowsPosition = -1; // display position of the last press below the rows
    void InvalidateEditCell();
    CQNRect ViewToClient(const CQNRect& rect) const;
    std::unique_ptr<CQNGridControlView> m_view;
    std::unique_ptr<CQNGridControlStateManager> m_states;
    CQNRect m_printRect;
    double m_printScale = 0.0;
    double m_printOffsetX = 0.0;
    double m_printOffsetY = 0.0;
    bool m_pageAbove = false;
    bool m_pageLeft = false;
    bool m_pageRight = false;
    bool m_pageBelow = false;
    std::int32_t m_pagesAcross = 1;
    std::int32_t m_pagesDown = 1;
    // Character advances by font face and size: texts are measured at every paint.
    struct CAdvanceCache {
        CTMFont font;
        std::vector<double> widths; // by UTF-16 code unit below 0x2000; -1 unknown
    };
    std::vector<CAdvanceCache> m_advances;
    double MeasureText(ITMGraphics& graphics, const std::u16string& text, const CTMFont& font);
    // Layout rows whose band meets [top, bottom] (content coordinates): [first, end).
    void RowsInBand(double top, double bottom, int& first, int& end) const;
    // The layout row a page above or below the row: the one at the row's top moved by the height
    // under the fixed rows, at least one row on; the first or last row past either end.
    int PageRow(int row, bool down) const;
    void PositionsInBand(double left, double right, int& first, int& end) const;
};
