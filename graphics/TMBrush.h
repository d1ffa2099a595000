#pragma once
// CTMBrush: a brush description, a plain copyable value. The graphics back end builds its
// own brush from it for each fill.
//
// Types: 0 none (fills nothing), 1 solid in colour 1, 2 hatch (hatch index 0-11: densities
// 5 % to 90 % of colour 1 over colour 2; other indexes 50 %), 3 linear gradient from colour 1
// at the start point to colour 2 at the end point, repeating beyond them, 5 an 8 x 8
// two-colour pattern (one byte per row, top bit the leftmost pixel; a 0 bit paints colour
// 1, a 1 bit colour 2).

#include "graphics/TMColor.h"
#include "kernel/QNGeometry.h"

#include <cstdint>

enum TMBrushTypeEnum : int {
    TM_BRUSH_NONE = 0,
    TM_BRUSH_SOLID = 1,
    TM_BRUSH_HATCH = 2,
    TM_BRUSH_GRADIENT = 3,
    TM_BRUSH_PATTERN = 5,
};

inline constexpr int kHatchDensityCount = 12;
inline constexpr int kFillPatternCount = 37;

class CTMBrush {
public:
    // Solid black, colour 2 white.
    CTMBrush() = default;
    CTMBrush(int type, uint32_t packed1, uint32_t packed2)
        : m_color1(packed1), m_color2(packed2), m_type(type)
    {
    }
    CTMBrush(int type, const TM_COLOR& color1, const TM_COLOR& color2 = kWhite)
        : m_color1(color1), m_color2(color2), m_type(type)
    {
    }
    // Linear gradient.
    CTMBrush(const CQNPoint& start, const CQNPoint& end, const TM_COLOR& color1, const TM_COLOR& color2)
        : m_color1(color1), m_color2(color2), m_type(TM_BRUSH_GRADIENT), m_start(start), m_end(end)
    {
    }
    // Two-colour pattern over 8 row bytes that outlive the brush (the built-in table).
    CTMBrush(const uint8_t* pattern, const CQNSize& size, const TM_COLOR& color1, const TM_COLOR& color2)
        : m_color1(color1), m_color2(color2), m_type(TM_BRUSH_PATTERN), m_pattern(pattern),
          m_patternSize(size)
    {
    }

    static constexpr TM_COLOR kWhite = TM_COLOR::FromArgb(1, 0x00, 0xFF, 0xFF, 0xFF);

    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    const TM_COLOR& GetColor1() const { return m_color1; }
    const TM_COLOR& GetColor2() const { return m_color2; }
    void SetColors(const TM_COLOR& c1, const TM_COLOR& c2)
    {
        m_color1 = c1;
        m_color2 = c2;
    }
    int GetHatchIndex() const { return m_hatchIndex; }
    void SetHatchIndex(int index) { m_hatchIndex = index; }
    const CQNPoint& GetStartPoint() const { return m_start; }
    const CQNPoint& GetEndPoint() const { return m_end; }
    const uint8_t* GetPattern() const { return m_pattern; }
    const CQNSize& GetPatternSize() const { return m_patternSize; }

    friend bool operator==(const CTMBrush&, const CTMBrush&) = default;

private:
    TM_COLOR m_color1;
    TM_COLOR m_color2 = kWhite;
    int m_type = TM_BRUSH_SOLID;
    int m_hatchIndex = 0;
    CQNPoint m_start;
    CQNPoint m_end;
    const uint8_t* m_pattern = nullptr; // not owned
    CQNSize m_patternSize;
};

// The 37 built-in fill patterns: 8 row bytes each, top row first. Null outside 0-36.
const uint8_t* GetFillPattern(int index);

// The 8 x 8 mask of a hatch density (index 0-11, others 50 %): one byte per row, top bit
// leftmost, a 1 bit paints the foreground (colour 1).
const uint8_t* GetHatchMask(int hatchIndex);

// Fill kinds of the drawing and grid styles: 0 none, 1 solid, 2-38 the patterns 0-36,
// 39-42 gradients across the bounds (left to right, right to left, top to bottom, bottom
// to top); 39-42 without bounds, negative kinds and kinds above 42 give the default brush.
CTMBrush& CreateFillBrush(CTMBrush& brush, int fillKind, const TM_COLOR& color1, const TM_COLOR& color2,
                          const CQNRect* bounds = nullptr);
