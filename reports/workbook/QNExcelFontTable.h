#pragma once
// The workbook's fonts. BIFF8 has no font record index 4: table positions 0-3 are record
// indices 0-3, position 4 onward record index 5 onward.

#include <cstdint>
#include <string>
#include <vector>

namespace qn {

struct CQNExcelFont {
    static constexpr size_t kMaxNameLength = 34;

    uint16_t m_color = 0x7FFF;
    std::u16string m_name = u"Arial"; // at most kMaxNameLength units
    double m_size = 10.0;              // points
    bool m_bold = false;
    bool m_italic = false;
    bool m_autoColor = true;
    int m_underline = 0;  // written as 8 bits
    int m_escapement = 0; // 0 none, 1 superscript, 2 subscript
    bool m_strikeout = false;
    uint16_t m_weight = 400; // 400 normal, 700 bold

    bool operator==(const CQNExcelFont&) const = default;
};

class CQNExcelFontTable {
public:
    // Starts with the five default fonts (record indices 0, 1, 2, 3 and 5).
    CQNExcelFontTable();

    // Record index of an equal font from record index 5 on, appended when there is none.
    int FindOrAdd(const CQNExcelFont& font);
    // The font of a record index; an unknown index gives the default font.
    const CQNExcelFont& GetFont(int recordIndex) const;

    const std::vector<CQNExcelFont>& Fonts() const { return m_fonts; }

    static int RecordIndexOfPosition(size_t position)
    {
        return position < 4 ? int(position) : int(position) + 1;
    }

private:
    std::vector<CQNExcelFont> m_fonts;
};

} // namespace qn
