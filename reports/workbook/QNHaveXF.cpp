/*
 * Packs a format's fields into fixed byte positions, so only equal formats share a key.
 */
#include "reports/workbook/QNHaveXF.h"

namespace qn {

std::string CQNExcelXF::Key() const
{
    std::string key(20, '\0');
    // Low byte first: 0xFFF5 at 4 stores 0xF5, then 0xFF.
    auto put = [&key](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            key[at + size_t(i)] = char(uint8_t(value >> (8 * i)));
    };
    put(0, m_font, 2);
    put(2, m_format, 2);
    put(4, m_typeProtection, 2);
    put(6, m_alignment, 1);
    put(7, m_rotation, 1);
    put(8, m_indent, 1);
    put(9, m_usedFlags, 1);
    put(10, m_borderLines, 4);
    put(14, m_borderColors, 4);
    // Fills the last two bytes; a field left out would merge formats differing only there.
    put(18, m_patternColors, 2);
    return key;
}

} // namespace qn
