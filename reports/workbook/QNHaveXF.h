#pragma once
// The cell format record (XF) and the cell's own copy of it.

#include <cstdint>
#include <string>

namespace qn {

// One XF record as written (20 bytes). Field layout follows BIFF8:
//   m_alignment: horizontal bits 0-2, wrap bit 3, vertical bits 4-6
//   m_usedFlags: 0x04 number format, 0x08 font, 0x10 alignment, 0x20 border, 0x40 fill
//   m_borderLines: left style bits 0-3, right 4-7, top 8-11, bottom 12-15,
//                  left colour 16-22, right colour 23-29
//   m_borderColors: top colour bits 0-6, bottom colour 7-13, fill pattern 26-31
//   m_patternColors: foreground bits 0-6, background 7-13
struct CQNExcelXF {
    uint16_t m_font = 0;
    uint16_t m_format = 0;
    uint16_t m_typeProtection = 0;
    uint8_t m_alignment = 0x20; // general, bottom
    uint8_t m_rotation = 0;
    uint8_t m_indent = 0;
    uint8_t m_usedFlags = 0;
    uint32_t m_borderLines = 0;
    uint32_t m_borderColors = 0;
    uint16_t m_patternColors = 64 | (65 << 7); // system window text / window background

    bool operator==(const CQNExcelXF&) const = default;

    // The 20 bytes as written, usable as a lookup key.
    std::string Key() const;
};

inline constexpr uint8_t kXFUsedNumberFormat = 0x04;
inline constexpr uint8_t kXFUsedFont = 0x08;
inline constexpr uint8_t kXFUsedAlignment = 0x10;
inline constexpr uint8_t kXFUsedBorder = 0x20;
inline constexpr uint8_t kXFUsedFill = 0x40;

// Every cell without a format of its own uses XF 15; a cell's own format starts as a copy.
inline constexpr int kDefaultCellXF = 15;

// A cell's own format: -1 until a formatting setter first runs, then the index the record
// resolves to when the workbook is written.
class CQNHaveXF {
public:
    bool HasOwnXF() const { return m_hasOwnXF; }
    int GetXFIndex() const { return m_hasOwnXF ? m_xfIndex : kDefaultCellXF; }
    const CQNExcelXF& GetXF() const { return m_xf; }

protected:
    CQNExcelXF& OwnXF(const CQNExcelXF& defaultXF)
    {
        if (!m_hasOwnXF) {
            m_xf = defaultXF;
            m_xfIndex = kDefaultCellXF;
            m_hasOwnXF = true;
        }
        return m_xf;
    }
    void SetResolvedXF(int index) { m_xfIndex = index; }

    CQNExcelXF m_xf;
    int m_xfIndex = -1;
    bool m_hasOwnXF = false;
};

} // namespace qn
