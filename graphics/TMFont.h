#pragma once
// CTMFont: a font description (face, size, style bits, unit), a plain copyable value. The
// back end resolves it to a real font of the target device (and caches that); a face that
// is not installed falls back the way the system's font matching does.

#include <string>

enum TMFontStyleEnum : int {
    TM_FONT_REGULAR = 0,
    TM_FONT_BOLD = 1,
    TM_FONT_ITALIC = 2,
    TM_FONT_BOLDITALIC = 3,
    TM_FONT_UNDERLINE = 4,
    TM_FONT_STRIKEOUT = 8,
};

// Size units: the size counts in these (3, points, is what every style uses).
enum TMFontUnitEnum : int {
    TM_UNIT_WORLD = 0,
    TM_UNIT_DISPLAY = 1,
    TM_UNIT_PIXEL = 2,
    TM_UNIT_POINT = 3,
    TM_UNIT_INCH = 4,
    TM_UNIT_DOCUMENT = 5, // 1/300 inch
    TM_UNIT_MILLIMETER = 6,
};

class CTMFont {
public:
    CTMFont() = default;
    CTMFont(std::u16string face, double size, int style = TM_FONT_REGULAR, int unit = TM_UNIT_POINT)
        : m_face(std::move(face)), m_size(size), m_style(style), m_unit(unit)
    {
    }

    const std::u16string& GetFace() const { return m_face; }
    double GetSize() const { return m_size; }
    int GetStyle() const { return m_style; }
    int GetUnit() const { return m_unit; }

    // The size in points for a device of the given resolution (world and display units
    // count as device pixels). Non-finite or non-positive sizes give 0.
    double GetSizeInPoints(double dpi) const;

    friend bool operator==(const CTMFont&, const CTMFont&) = default;

private:
    std::u16string m_face = u"Arial";
    double m_size = 8.0;
    int m_style = TM_FONT_REGULAR;
    int m_unit = TM_UNIT_POINT;
};
