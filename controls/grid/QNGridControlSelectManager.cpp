/*
 * Keeps the selection as a list of ranges and answers row and cell queries from two indexes
 * derived from it: merged row intervals for whole-row ranges, list positions for ranges with valid
 * columns. Additions pass through AddRange, which normalizes, stores, indexes, repaints and then
 * reports. Edits to ranges already stored end in RebuildIndex, because merged intervals cannot be
 * taken apart. Compound operations save the hold flag, set it and put it back, so their inner
 * steps report once and a hold set by the caller survives.
 */
#include "controls/grid/QNGridControlSelectManager.h"

#include <algorithm>
#include <iterator>
#include <utility>

void CQNGridSelectionRange::Normalize()
{
    if (firstRow > lastRow)
        std::swap(firstRow, lastRow);
    // Columns of a whole-row range stay as given: Contains and the comparison ignore them.
    if (columnsValid && firstColumn > lastColumn)
        std::swap(firstColumn, lastColumn);
}

bool CQNGridControlSelectManager::CanSetFocus(int, int, int&, int&, bool)
{
    return true;
}

void CQNGridControlSelectManager::InvalidateRange(const CQNGridSelectionRange&) {}

void CQNGridControlSelectManager::NoteChange()
{
    m_changePending = true;
    if (!m_held)
        FlushSelectionChange();
}

void CQNGridControlSelectManager::FlushSelectionChange()
{
    if (!m_changePending)
        return;
    // Cleared before the call, so a change made inside OnSelectionChanged marks itself pending
    // again instead of being wiped afterwards.
    m_changePending = false;
    OnSelectionChanged();
}

// The range must already be the last element of m_ranges, since a cell range is recorded by that
// position.
void CQNGridControlSelectManager::IndexRange(const CQNGridSelectionRange& range)
{
    if (range.columnsValid) {
        m_cellRanges.push_back(m_ranges.size() - 1);
        return;
    }
    int first = range.firstRow;
    int last = range.lastRow;
    // Merge with every interval that overlaps or touches [first, last].
    auto it = m_rowIntervals.upper_bound(first);
    // One step back is enough: stored intervals neither overlap nor touch, so only the nearest
    // earlier one can reach first - 1. With 2-4 and 8-9 stored, adding 5-7 steps back to 2-4,
    // grows to 2-7, then takes in 8-9 because 8 <= 7 + 1, leaving 2-9.
    if (it != m_rowIntervals.begin() && std::prev(it)->second >= first - 1)
        --it;
    while (it != m_rowIntervals.end() && it->first <= last + 1) {
        first = std::min(first, it->first);
        last = std::max(last, it->second);
        it = m_rowIntervals.erase(it);
    }
    m_rowIntervals.emplace(first, last);
}

void CQNGridControlSelectManager::RebuildIndex()
{
    m_rowIntervals.clear();
    m_cellRanges.clear();
    std::vector<CQNGridSelectionRange> ranges;
    // The list is emptied and refilled one range at a time so that IndexRange sees each range as
    // the last one; the order is kept.
    ranges.swap(m_ranges);
    for (const CQNGridSelectionRange& r : ranges) {
        m_ranges.push_back(r);
        IndexRange(r);
    }
}

int CQNGridControlSelectManager::AddRange(CQNGridSelectionRange range)
{
    range.Normalize();
    if (m_rowMode)
        range.columnsValid = false;
    m_ranges.push_back(range);
    IndexRange(range);
    InvalidateRange(range);
    NoteChange();
    return static_cast<int>(m_ranges.size()) - 1;
}

void CQNGridControlSelectManager::AddRows(std::vector<int> rows)
{
    if (rows.empty())
        return;
    // Runs are found by comparing neighbours, which needs sorted rows without repeats: 5, 3, 4, 4,
    // 9 becomes 3, 4, 5, 9 and gives the ranges 3-5 and 9-9.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const bool held = m_held;
    m_held = true;
    std::size_t i = 0;
    while (i < rows.size()) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        // AddRow's validity test at both ends of a run: the valid rows form one interval.
        int first = rows[i];
        int last = rows[j];
        while (first <= last && !IsValidCell(first, 0))
            ++first;
        while (last >= first && !IsValidCell(last, 0))
            --last;
        if (first <= last)
            AddRange({first, 0, last, 0, false});
        i = j + 1;
    }
    m_held = held;
    // Flushing rather than noting a change: when no row was valid and nothing was pending, nothing
    // is reported.
    if (!m_held)
        FlushSelectionChange();
}

CQNGridSelectionRange CQNGridControlSelectManager::ReplaceLastRange(CQNGridSelectionRange range)
{
    range.Normalize();
    if (m_rowMode)
        range.columnsValid = false;
    if (m_ranges.empty()) {
        AddRange(range);
        return CQNGridSelectionRange{};
    }
    const CQNGridSelectionRange old = m_ranges.back();
    // An equal range neither repaints nor reports.
    if (old == range)
        return old;
    InvalidateRange(old);
    InvalidateRange(range);
    m_ranges.back() = range;
    RebuildIndex();
    NoteChange();
    return old;
}

void CQNGridControlSelectManager::GetFocusCell(int& row, int& column) const
{
    // An invalid stored focus is hidden, not erased, so it shows again if its cell becomes valid.
    if (m_focusRow >= 0 && m_focusColumn >= 0 && IsValidCell(m_focusRow, m_focusColumn)) {
        row = m_focusRow;
        column = m_focusColumn;
    } else {
        row = column = -1;
    }
}

int CQNGridControlSelectManager::GetFocusRow() const
{
    int row = -1;
    int column = -1;
    GetFocusCell(row, column);
    return row;
}

bool CQNGridControlSelectManager::SetFocusCell(int row, int column, bool clearFirst)
{
    int oldRow = -1;
    int oldColumn = -1;
    GetFocusCell(oldRow, oldColumn);
    // CanSetFocus may rewrite row and column, so the request is kept to recognize a refused "no
    // cell" (-1, -1), which still clears the selection if there was a valid focus.
    const int askedRow = row;
    const int askedColumn = column;
    if (!CanSetFocus(oldRow, oldColumn, row, column, clearFirst)) {
        if (askedRow < 0 && askedColumn < 0 && oldRow >= 0)
            ClearSelection();
        return false;
    }
    const bool held = m_held;
    m_held = true; // clearing, adding and moving report as one change
    // Must precede the focus assignment below, as clearing also resets the focus.
    if (clearFirst)
        ClearSelection();
    const bool added = AddCell(row, column) >= 0;
    m_focusRow = added ? row : -1;
    m_focusColumn = added ? column : -1;
    m_held = held;
    // Reported even when the cell was invalid and the focus ended at -1.
    NoteChange();
    return added;
}

void CQNGridControlSelectManager::SelectAll()
{
    const bool held = m_held;
    m_held = true;
    ClearSelection();
    // Set after ClearSelection, which resets the flag.
    m_selectAll = true;
    m_held = held;
    NoteChange();
}

void CQNGridControlSelectManager::ClearSelection()
{
    m_focusRow = m_focusColumn = -1;
    m_ranges.clear();
    m_rowIntervals.clear();
    m_cellRanges.clear();
    m_selectAll = false;
    NoteChange();
}

int CQNGridControlSelectManager::AddCell(int row, int column)
{
    if (!IsValidCell(row, column))
        return -1;
    return AddRange({row, column, row, column, true});
}

int CQNGridControlSelectManager::AddRow(int row)
{
    // Column 0 stands for the whole row in the validity test.
    if (!IsValidCell(row, 0))
        return -1;
    return AddRange({row, 0, row, 0, false});
}

bool CQNGridControlSelectManager::GetSelectedRows(std::vector<int>& rows) const
{
    rows.clear();
    if (m_selectAll)
        return true;
    std::vector<std::pair<int, int>> spans;
    spans.reserve(m_ranges.size());
    for (const CQNGridSelectionRange& r : m_ranges)
        spans.emplace_back(r.firstRow, r.lastRow);
    std::sort(spans.begin(), spans.end());
    const int fixed = GetFixedRowCount();
    int next = fixed; // rows below next are already listed (or fixed)
    // Sorted spans and next keep overlaps from listing a row twice: 2-5 and 4-7 with one fixed row
    // give 2 to 5, then start again at 6.
    for (const auto& [first, last] : spans)
        for (int row = std::max(first, next); row <= last; ++row) {
            if (!IsValidCell(row, 0))
                break; // rows past the layout's end: the rest of the span is invalid too
            rows.push_back(row);
            next = row + 1;
        }
    return !rows.empty();
}

bool CQNGridControlSelectManager::GetSelectedColumns(std::vector<int>& columns) const
{
    columns.clear();
    if (m_selectAll)
        return true;
    std::vector<std::pair<int, int>> spans;
    for (const CQNGridSelectionRange& r : m_ranges)
        spans.emplace_back(r.firstColumn, r.lastColumn);
    std::sort(spans.begin(), spans.end());
    bool any = false;
    int next = 0;
    for (const auto& [first, last] : spans)
        for (int column = any ? std::max(first, next) : first; column <= last; ++column) {
            columns.push_back(column);
            next = column + 1;
            any = true;
        }
    return !columns.empty();
}

void CQNGridControlSelectManager::SetRowMode(bool rowMode)
{
    if (m_rowMode == rowMode)
        return;
    m_rowMode = rowMode;
    // This flag decides which index a range belongs to, hence the rebuild.
    for (CQNGridSelectionRange& r : m_ranges)
        r.columnsValid = !rowMode;
    RebuildIndex();
}

bool CQNGridControlSelectManager::IsRowSelected(int row) const
{
    if (m_selectAll)
        return true;
    if (!IsValidCell(row, 0))
        return false;
    // A row counts as selected when any cell range crosses it, not just when it is selected whole.
    return IsCellSelected(row, -1) || std::any_of(m_cellRanges.begin(), m_cellRanges.end(), [&](std::size_t i) {
               return row >= m_ranges[i].firstRow && row <= m_ranges[i].lastRow;
           });
}

bool CQNGridControlSelectManager::IsCellSelected(int row, int column) const
{
    if (m_selectAll)
        return true;
    auto it = m_rowIntervals.upper_bound(row);
    // The interval before upper_bound is the last one starting at or before row, so it alone can
    // contain it.
    if (it != m_rowIntervals.begin() && std::prev(it)->second >= row)
        return true;
    return std::any_of(m_cellRanges.begin(), m_cellRanges.end(),
                       [&](std::size_t i) { return m_ranges[i].Contains(row, column); });
}
