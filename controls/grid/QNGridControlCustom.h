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
#include "controls/grid/QNGridControlSelectManager.h"
#include "drawing/graphics/TMFont.h"
#include "framework/QNSubstrateInplaceEdit.h"
#include "kernel/QNGeometry.h"
#include "kernel/QNUpdaterBase.h"

#include <cstdint>
#include <map>
#include <vector>

class CQNGridControlStyleManager;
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

// One shown row of the layout and its top (content coordinates).
struct CQNGridLayoutRow {
    CQNGridControlRow* row = nullptr;
    double top = 0.0;
};
// One column of the layout (display order) and its left; hidden columns have width 0.
struct CQNGridLayoutColumn {
    CQNGridControlColumnHeader* column = nullptr;
    double left = 0.0;
    double width = 0.0;
};

class CQNGridControlCustom : public CQNGridControlHeaderManager,
                             public CQNGridControlSelectManager,
                             public CQNSubstrateInplaceEdit,
                             public CQNUpdaterBase {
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
    // Row by full index (0: the header row); null outside the list.
    CQNGridControlRow* GetRow(int fullIndex) const;
    int GetFullRowCount() const { return static_cast<int>(m_fullRows.size()); }
    const std::vector<CQNGridControlRow*>& GetFullRows() const { return m_fullRows; }
    void MarkFullListDirty() { m_fullListDirty = true; }
    bool IsFullListDirty() const { return m_fullListDirty; }
    virtual void RebuildRows(bool force) = 0;
    void RebuildRowsNow() { RebuildRows(true); }
    // Column layout and its position index, when the column-layout flag is set or forced.
    virtual void RecalcColumns(bool force);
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
    // and the client rectangle in view units from (0, 0).
    // A move cancels the open in-place edit: its window would no longer sit over its cell.
    void SetScrollPosition(double x, double y);
    double GetScrollX() const { return m_scrollX; }
    double GetScrollY() const { return m_scrollY; }
    void SetClientSize(double width, double height) { m_clientWidth = width; m_clientHeight = height; }
    // The client area in view units.
    CQNRect GetClientViewRect() const
    {
        return CQNRect(m_scrollX, m_scrollY, m_scrollX + m_clientWidth, m_scrollY + m_clientHeight);
    }

    // ---- painting (view units; the graphics is already translated by minus the scroll) ----
    // The standard drawing services of the host (header items, expanders, system colours).
    void SetViewService(IQNViewService* service) { m_viewService = service; }
    IQNViewService* GetViewService() const { return m_viewService; }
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
    const CTMFont& GetGridFont() const { return m_font; }
    void SetSelectionColor(std::int32_t color) { m_selectionColor = color; }
    // True while a layout flag or the full-list mark is set: painting waits for the layout.
    bool IsLayoutStale();

    // Scrolls so that the cell is in view (fixed rows and columns never move their axis).
    // Layout row and display position unless byIndex is false (full-list row, column index).
    virtual void ScrollToCell(int row, int column, bool layoutCoordinates);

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

    // ---- view seams (empty here) ----
    void InvalidateView() override {}
    virtual void InvalidateRow(CQNGridControlRow*) {}
    virtual void InvalidateCell(CQNGridControlCell*) {}
    void InvalidateLayout() override;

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

    // ---- keyboard (one press: the arrow call, the character call, then key down) ----
    std::int32_t OnKeyDown(std::int32_t key, std::int32_t modifiers);
    std::int32_t OnChar(std::int32_t character, std::int32_t modifiers);
    void OnArrowLeft(std::int32_t modifiers);
    void OnArrowRight(std::int32_t modifiers);
    void OnArrowUp(std::int32_t modifiers);
    void OnArrowDown(std::int32_t modifiers);
    // Focus to the cell; Shift (1) selects the range from the anchor, otherwise the cell.
    void MoveFocusTo(int row, int position, std::int32_t modifiers);
    void SetExtendedDataHub(CQNGridExtendedDataHub* hub) { m_dataHub = hub; }
    CQNGridExtendedDataHub* GetExtendedDataHub() const { return m_dataHub; }
    void SetEnterMovesDown(bool on) { m_enterMovesDown = on; }
    bool GetEnterMovesDown() const { return m_enterMovesDown; }
    // The corner of a Shift range: one cell for every grid of the process, shared by the
    // keyboard and the mouse; -1, -1 for none.
    static void GetAnchorCell(int& row, int& position)
    {
        row = s_anchorRow;
        position = s_anchorPosition;
    }
    static void SetAnchorCell(int row, int position)
    {
        s_anchorRow = row;
        s_anchorPosition = position;
    }

protected:
    void OnBeginUpdate() override;
    void OnEndUpdate() override;
    void OnCancelUpdate() override;

    // Appends a row to the layout at top and advances top by its height.
    void AddVisibleRow(CQNGridControlRow* row, double& top);
    void ClearLayoutRows();

    std::vector<CQNGridControlRow*> m_fullRows;
    bool m_fullListDirty = false;

private:
    struct CRowPos {
        int index;
        double height;
    };
    struct CColumnPos {
        int position;
        double width;
    };
    std::vector<CQNGridLayoutRow> m_layoutRows;
    std::map<double, CRowPos> m_rowIndex;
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
    bool m_enterMovesDown = true;
    CQNGridExtendedDataHub* m_dataHub = nullptr; // not owned
    inline static int s_anchorRow = -1;
    inline static int s_anchorPosition = -1;
    void InvalidateEditCell();
    // Character advances by font face and size: texts are measured at every paint.
    struct CAdvanceCache {
        CTMFont font;
        std::vector<double> widths; // by UTF-16 code unit below 0x2000; -1 unknown
    };
    std::vector<CAdvanceCache> m_advances;
    double MeasureText(ITMGraphics& graphics, const std::u16string& text, const CTMFont& font);
    // Layout rows whose band meets [top, bottom] (content coordinates): [first, end).
    void RowsInBand(double top, double bottom, int& first, int& end) const;
    void PositionsInBand(double left, double right, int& first, int& end) const;
};
