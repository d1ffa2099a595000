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
#include "kernel/QNGeometry.h"
#include "kernel/QNUpdaterBase.h"

#include <map>
#include <vector>

class CQNGridControlStyleManager;
class CQNGridControlCell;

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
    void SetScrollPosition(double x, double y) { m_scrollX = x; m_scrollY = y; }
    double GetScrollX() const { return m_scrollX; }
    double GetScrollY() const { return m_scrollY; }
    void SetClientSize(double width, double height) { m_clientWidth = width; m_clientHeight = height; }

    // ---- selection (layout coordinates unless byIndex is false) ----
    int GetFixedRowCount() const override { return GetHeaderRowCount(); }
    bool IsValidCell(int row, int column) const override;
    bool CanSetFocus(int oldRow, int oldColumn, int& row, int& column, bool keepLook) override;
    void SelectAll() override;
    bool GetSelectedRows(std::vector<int>& rows) const override;
    // Full-list row index and column index unless layoutCoordinates; FocusCellChanged when
    // the focus moved.
    bool SetFocusCell(int row, int column, bool select, bool layoutCoordinates);
    virtual void OnFocusCellChanged() {}
    bool SetFocusCell(int row, int column, bool clearFirst) override;
    void SaveSelection();
    // The saved rows still in the layout, added as coalesced ranges with one report, then
    // the saved focus.
    void RestoreSelection();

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
};
