#include "reports/workbook/QNExcelSheet.h"

#include "reports/workbook/BiffRecords.h"
#include "reports/workbook/LEStore.h"

#include <algorithm>
#include <array>

namespace qn {

namespace {

// Blank cells that carry a merged range's format across its area, in one row.
struct FillSpan {
    int firstColumn;
    int lastColumn;
    int xf;
};
using FillMap = std::map<int, std::vector<FillSpan>>;

constexpr int kRowsPerBlock = 32;
// Column widths are in 1/256 of a character; 255 characters is the format's maximum.
constexpr int kMaxColumnWidthUnits = 255 * 256;

void WriteBlankRun(CLEStore& out, int row, int firstColumn, const std::vector<uint16_t>& xfs)
{
    if (xfs.size() == 1) {
        out.WriteRecordHeader(biff::kBlank, 6);
        out.WriteU16(uint16_t(row));
        out.WriteU16(uint16_t(firstColumn));
        out.WriteU16(xfs.front());
        return;
    }
    out.WriteRecordHeader(biff::kMulBlank, 2 * xfs.size() + 6);
    out.WriteU16(uint16_t(row));
    out.WriteU16(uint16_t(firstColumn));
    for (uint16_t xf : xfs)
        out.WriteU16(xf);
    out.WriteU16(uint16_t(firstColumn + int(xfs.size()) - 1));
}

// The row's cells and the merge fill, in column order. A column that has a cell of its own
// keeps it: two records for one cell make a damaged file.
void WriteRowCells(CLEStore& out, const CQNExcelRow& row, const std::vector<FillSpan>* spans)
{
    const auto& cells = row.Cells();
    if (!spans) {
        for (const auto& [column, cell] : cells)
            cell->Write(out, row.SharesTexts());
        return;
    }
    std::array<int, kExcelMaxColumns> fill;
    fill.fill(-1);
    int last = 0;
    for (const FillSpan& s : *spans) {
        for (int c = s.firstColumn; c <= s.lastColumn; ++c) {
            if (fill[size_t(c)] < 0)
                fill[size_t(c)] = s.xf;
        }
        last = std::max(last, s.lastColumn);
    }
    if (!cells.empty())
        last = std::max(last, cells.rbegin()->first);

    auto cell = cells.begin();
    std::vector<uint16_t> run;
    for (int c = 0; c <= last;) {
        if (cell != cells.end() && cell->first == c) {
            cell->second->Write(out, row.SharesTexts());
            ++cell;
            ++c;
            continue;
        }
        if (fill[size_t(c)] < 0) {
            ++c;
            continue;
        }
        const int first = c;
        run.clear();
        while (c <= last && fill[size_t(c)] >= 0 && !(cell != cells.end() && cell->first == c))
            run.push_back(uint16_t(fill[size_t(c++)]));
        WriteBlankRun(out, row.GetRowIndex(), first, run);
    }
}

} // namespace

CQNExcelRow* CQNExcelSheet::GetExcelRow(int row)
{
    if (row < 0 || row >= kExcelMaxRows)
        return nullptr;
    auto it = m_rows.lower_bound(row);
    if (it == m_rows.end() || it->first != row)
        it = m_rows.emplace_hint(it, row, std::make_unique<CQNExcelRow>(this, row));
    return it->second.get();
}

IQNExcelCell* CQNExcelSheet::GetCell(int column, int row)
{
    if (column < 0 || column >= kExcelMaxColumns)
        return nullptr;
    CQNExcelRow* r = GetExcelRow(row);
    return r ? r->GetExcelCell(column) : nullptr;
}

bool CQNExcelSheet::AddMerge(int firstColumn, int firstRow, int lastColumn, int lastRow)
{
    if (firstColumn < 0 || firstRow < 0 || firstColumn > lastColumn || firstRow > lastRow
        || lastColumn >= kExcelMaxColumns || lastRow >= kExcelMaxRows)
        return false;
    m_merges.push_back({firstColumn, firstRow, lastColumn, lastRow});
    return true;
}

bool CQNExcelSheet::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= kExcelMaxColumns)
        return false;
    m_columnWidths[column] = uint16_t(std::clamp(width, 0, 0xFFFF));
    return true;
}

bool CQNExcelSheet::SetRowHeight(int row, int height)
{
    CQNExcelRow* r = GetExcelRow(row);
    if (!r)
        return false;
    r->SetHeight(height);
    return true;
}

std::u16string_view CQNExcelSheet::GetWrittenName() const
{
    std::u16string_view name = m_name;
    if (name.size() <= kMaxNameLength)
        return name;
    size_t length = kMaxNameLength;
    if (name[length - 1] >= 0xD800 && name[length - 1] <= 0xDBFF)
        --length;
    return name.substr(0, length);
}

void CQNExcelSheet::PrepareForWriting()
{
    for (const Merge& m : m_merges) {
        GetExcelRow(m.firstRow)->GetExcelCell(m.firstColumn);
        for (int r = m.firstRow + 1; r <= m.lastRow; ++r)
            GetExcelRow(r);
    }
}

void CQNExcelSheet::Write(CLEStore& out, bool selected)
{
    m_bofPosition = out.Tell();
    biff::WriteBof(out, biff::kBofWorksheet);

    // COLINFO per run of neighbouring columns with the same width.
    for (auto it = m_columnWidths.begin(); it != m_columnWidths.end();) {
        const int first = it->first;
        const uint16_t width = it->second;
        int last = first;
        ++it;
        while (it != m_columnWidths.end() && it->first == last + 1 && it->second == width) {
            last = it->first;
            ++it;
        }
        out.WriteRecordHeader(biff::kColInfo, 12);
        out.WriteU16(uint16_t(first));
        out.WriteU16(uint16_t(last));
        // Report pixels to 1/256 of a character of the default font.
        out.WriteU16(uint16_t(std::min(int(width) * 536 / 11, kMaxColumnWidthUnits)));
        out.WriteU16(uint16_t(kDefaultCellXF)); // a column's format must be a cell format
        out.WriteU16(0);
        out.WriteU16(0);
    }

    // Merge fill, by row. Every row of a merge exists (PrepareForWriting).
    FillMap fills;
    for (const Merge& m : m_merges) {
        const CQNExcelCell* topLeft = GetExcelRow(m.firstRow)->GetExcelCell(m.firstColumn);
        const int xf = topLeft ? topLeft->GetXFIndex() : kDefaultCellXF;
        if (m.firstColumn < m.lastColumn)
            fills[m.firstRow].push_back({m.firstColumn + 1, m.lastColumn, xf});
        for (int r = m.firstRow + 1; r <= m.lastRow; ++r)
            fills[r].push_back({m.firstColumn, m.lastColumn, xf});
    }
    auto spansOf = [&fills](int row) -> const std::vector<FillSpan>* {
        auto it = fills.find(row);
        return it == fills.end() ? nullptr : &it->second;
    };
    auto lastColumnOf = [](const CQNExcelRow& row, const std::vector<FillSpan>* spans) {
        int last = row.GetLastColumn();
        if (spans) {
            for (const FillSpan& s : *spans)
                last = std::max(last, s.lastColumn);
        }
        return last;
    };

    // DIMENSIONS
    int lastColumn = 1;
    uint32_t firstRow = 0;
    uint32_t lastRow = 1;
    if (!m_rows.empty()) {
        lastColumn = 0;
        for (const auto& [index, row] : m_rows)
            lastColumn = std::max(lastColumn, lastColumnOf(*row, spansOf(index)));
        firstRow = uint32_t(m_rows.begin()->first);
        lastRow = uint32_t(m_rows.rbegin()->first);
    }
    out.WriteRecordHeader(biff::kDimensions, 14);
    out.WriteU32(firstRow);
    out.WriteU32(lastRow + 1);
    out.WriteU16(0);
    out.WriteU16(uint16_t(lastColumn + 1));
    out.WriteU16(0);

    // Rows in blocks of 32 row indices counted from the first row, each block: its ROW
    // records, then the rows' cells, then a DBCELL pointing back at both.
    std::vector<const CQNExcelRow*> block;
    std::vector<size_t> cellStarts;
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        const int blockStart = int(firstRow) + (it->first - int(firstRow)) / kRowsPerBlock * kRowsPerBlock;
        block.clear();
        for (; it != m_rows.end() && it->first < blockStart + kRowsPerBlock; ++it)
            block.push_back(it->second.get());

        const size_t firstRowPosition = out.Tell();
        for (const CQNExcelRow* row : block)
            row->WriteRowRecord(out, lastColumnOf(*row, spansOf(row->GetRowIndex())));
        cellStarts.clear();
        for (const CQNExcelRow* row : block) {
            cellStarts.push_back(out.Tell());
            WriteRowCells(out, *row, spansOf(row->GetRowIndex()));
        }
        const size_t dbCellPosition = out.Tell();
        out.WriteRecordHeader(biff::kDbCell, 4 + 2 * block.size());
        out.WriteU32(uint32_t(dbCellPosition - firstRowPosition));
        // The first row's cells are counted from the end of the first ROW record, every
        // further row's from the previous row's first cell.
        for (size_t i = 0; i < cellStarts.size(); ++i) {
            const size_t from = i == 0 ? firstRowPosition + biff::kRowRecordSize : cellStarts[i - 1];
            out.WriteU16(uint16_t(cellStarts[i] - from));
        }
    }

    // WINDOW2: only the selected sheet is selected; several selected sheets open as a
    // group, where an edit in one changes them all.
    out.WriteRecordHeader(biff::kWindow2, 18);
    out.WriteU16(selected ? 0x06B6 : 0x00B6);
    for (int i = 0; i < 6; ++i)
        out.WriteU16(0);
    out.WriteU32(0);

    for (size_t at = 0; at < m_merges.size(); at += kMaxMergesPerRecord) {
        const size_t count = std::min(kMaxMergesPerRecord, m_merges.size() - at);
        out.WriteRecordHeader(biff::kMergedCells, 8 * count + 2);
        out.WriteU16(uint16_t(count));
        for (size_t i = at; i < at + count; ++i) {
            out.WriteU16(uint16_t(m_merges[i].firstRow));
            out.WriteU16(uint16_t(m_merges[i].lastRow));
            out.WriteU16(uint16_t(m_merges[i].firstColumn));
            out.WriteU16(uint16_t(m_merges[i].lastColumn));
        }
    }

    out.WriteRecordHeader(biff::kEof, 0);
}

} // namespace qn
