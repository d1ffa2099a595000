/*
 * Keeps a row's cells sorted by column, creating them on request, and writes the ROW record that
 * describes their extent and height.
 */
#include "reports/workbook/QNExcelRow.h"

#include "reports/workbook/BiffRecords.h"
#include "reports/workbook/LEStore.h"

namespace qn {

// Even a read creates the cell, which is later written and can raise GetLastColumn. The
// lower_bound result doubles as the insertion hint.
CQNExcelCell* CQNExcelRow::GetExcelCell(int column)
{
    if (column < 0 || column >= kExcelMaxColumns)
        return nullptr;
    auto it = m_cells.lower_bound(column);
    if (it == m_cells.end() || it->first != column)
        it = m_cells.emplace_hint(it, column, std::make_unique<CQNExcelCell>(this, column, m_row));
    return it->second.get();
}

int CQNExcelRow::GetLastColumn() const
{
    return m_cells.empty() ? 0 : m_cells.rbegin()->first;
}

void CQNExcelRow::SetHeight(int points)
{
    if (points < 0)
        m_height = kDefaultHeight;
    else
        m_height = uint16_t(points > kMaxHeightPoints ? kMaxHeightPoints : points);
}

void CQNExcelRow::WriteRowRecord(CLEStore& out, int lastColumn) const
{
    const bool defaultHeight = m_height == kDefaultHeight;
    out.WriteRecordHeader(biff::kRow, 16);
    out.WriteU16(uint16_t(m_row));
    out.WriteU16(uint16_t(GetFirstColumn()));
    out.WriteU16(uint16_t(lastColumn + 1));
    // Points become twips: 15 gives 300, and the maximum of 409 gives 8180, well below the 0x8000
    // default-height bit.
    out.WriteU16(defaultHeight ? 0x8000 : uint16_t((m_height * 20) & 0x7FFF));
    out.WriteU16(0);
    out.WriteU16(0);
    out.WriteU32(defaultHeight ? 0x100 : 0x140); // 0x40: the height was set
}

} // namespace qn
