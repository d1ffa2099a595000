#include "reports/workbook/QNExcelFontTable.h"

#include "kernel/QNAssert.h"

namespace qn {

CQNExcelFontTable::CQNExcelFontTable() : m_fonts(5) {}

int CQNExcelFontTable::FindOrAdd(const CQNExcelFont& font)
{
    // The first four are the built-in style fonts and are never shared with cells.
    for (size_t i = 4; i < m_fonts.size(); ++i) {
        if (m_fonts[i] == font)
            return RecordIndexOfPosition(i);
    }
    m_fonts.push_back(font);
    return RecordIndexOfPosition(m_fonts.size() - 1);
}

const CQNExcelFont& CQNExcelFontTable::GetFont(int recordIndex) const
{
    const int position = recordIndex < 4 ? recordIndex : recordIndex - 1;
    if (!QN_ASSERT(recordIndex != 4 && position >= 0 && size_t(position) < m_fonts.size()))
        return m_fonts.front();
    return m_fonts[size_t(position)];
}

} // namespace qn
