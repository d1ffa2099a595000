#pragma once
// The focus cell and the selected cells of one grid, in layout coordinates (row = index of a
// shown row, layout row 0 being the header row while it is shown; column = display position).
// Plain view state: neither undone nor stored. The grid view answers the pure operations and
// overrides the repainting ones.
//
// Every change (AddRange, ReplaceLastRange when it changed something, SetFocusCell,
// ClearSelection, SelectAll) marks a change pending and, unless notifications are held,
// reports it at once through OnSelectionChanged. While held, FlushSelectionChange reports the
// pending change once.
//
// Ranges are kept in the order they were added; whole-row ranges are also indexed as merged
// row intervals so that row and cell tests do not scan every range.

#include <cstdint>
#include <map>
#include <vector>

struct CQNGridSelectionRange {
    std::int32_t firstRow = -1;
    std::int32_t firstColumn = -1;
    std::int32_t lastRow = -1;
    std::int32_t lastColumn = -1;
    bool columnsValid = false;

    // First row <= last row; the columns in order when they are valid.
    void Normalize();
    bool Contains(int row, int column) const
    {
        return row >= firstRow && row <= lastRow &&
               (!columnsValid || (column >= firstColumn && column <= lastColumn));
    }
    // Whole-row ranges compare by their rows only.
    friend bool operator==(const CQNGridSelectionRange& a, const CQNGridSelectionRange& b)
    {
        if (a.columnsValid != b.columnsValid || a.firstRow != b.firstRow || a.lastRow != b.lastRow)
            return false;
        return !a.columnsValid || (a.firstColumn == b.firstColumn && a.lastColumn == b.lastColumn);
    }
};

class CQNGridControlSelectManager {
public:
    CQNGridControlSelectManager() = default;
    CQNGridControlSelectManager(const CQNGridControlSelectManager&) = delete;
    CQNGridControlSelectManager& operator=(const CQNGridControlSelectManager&) = delete;

    virtual int GetFixedRowCount() const = 0;
    virtual bool IsValidCell(int row, int column) const = 0;
    // May move the requested cell; false refuses the move.
    virtual bool CanSetFocus(int oldRow, int oldColumn, int& row, int& column, bool keepLook);
    virtual void InvalidateRange(const CQNGridSelectionRange& range);
    // The range it replaced, or one with first row -1 when there was none.
    virtual CQNGridSelectionRange ReplaceLastRange(CQNGridSelectionRange range);
    virtual ~CQNGridControlSelectManager() = default;
    // -1, -1 when there is none or it is no longer a valid cell.
    virtual void GetFocusCell(int& row, int& column) const;
    virtual int GetFocusRow() const;
    virtual bool SetFocusCell(int row, int column, bool clearFirst);
    virtual bool SetFocusRow(int row) { return SetFocusCell(row, 0, true); }
    virtual void SelectAll();
    virtual void ClearSelection();
    virtual int AddCell(int row, int column);
    virtual int AddRow(int row);
    virtual int AddRange(CQNGridSelectionRange range);
    // Ascending, each once, only valid rows at or after the fixed rows. True when the list is
    // not empty; under select all true with an empty list.
    virtual bool GetSelectedRows(std::vector<int>& rows) const;
    virtual bool GetSelectedColumns(std::vector<int>& columns) const;
    virtual void SetRowMode(bool rowMode);
    virtual void OnSelectionChanged() = 0;
    virtual void OnSelectionRepainted() = 0;

    bool IsRowSelected(int row) const;
    bool IsCellSelected(int row, int column) const;
    void FlushSelectionChange();

    // Adds whole-row ranges for the rows (any order, repeats allowed), coalesced into runs of
    // consecutive rows, and reports the change once.
    void AddRows(std::vector<int> rows);

    const std::vector<CQNGridSelectionRange>& GetRanges() const { return m_ranges; }
    bool IsSelectAll() const { return m_selectAll; }
    bool IsRowMode() const { return m_rowMode; }
    bool AreNotificationsHeld() const { return m_held; }
    void HoldNotifications(bool hold) { m_held = hold; }

protected:
    // Marks a change and reports it unless notifications are held.
    void NoteChange();
    // The focus as stored, valid or not.
    int m_focusRow = -1;
    int m_focusColumn = -1;
    std::vector<int> m_savedRows;
    int m_savedFocusRow = -1;
    int m_savedFocusColumn = -1;

private:
    void IndexRange(const CQNGridSelectionRange& range);
    void RebuildIndex();

    std::vector<CQNGridSelectionRange> m_ranges;
    // Whole-row ranges as disjoint, merged intervals: first row -> last row.
    std::map<int, int> m_rowIntervals;
    // Indexes into m_ranges of the ranges with valid columns.
    std::vector<std::size_t> m_cellRanges;
    bool m_changePending = false;
    bool m_held = false;
    bool m_selectAll = false;
    bool m_rowMode = false;
};
