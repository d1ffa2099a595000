#pragma once
// CTMPen: a pen description, a plain copyable value. The graphics back end builds its own
// pen from it for each stroke.
//
// Dash styles: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 the custom dash list
// (dash and gap lengths alternating, in multiples of the pen width). Width 0 draws nothing.

#include "graphics/TMColor.h"

#include <span>
#include <vector>

enum TMDashStyleEnum : int {
    TM_DASH_SOLID = 0,
    TM_DASH_DASH = 1,
    TM_DASH_DOT = 2,
    TM_DASH_DASHDOT = 3,
    TM_DASH_DASHDOTDOT = 4,
    TM_DASH_CUSTOM = 5,
};

class CTMPen {
public:
    CTMPen() = default;
    CTMPen(const TM_COLOR& color, double width, int style = TM_DASH_SOLID)
        : m_style(style), m_width(width), m_color(color)
    {
    }

    int GetStyle() const { return m_style; }
    void SetStyle(int style) { m_style = style; }
    double GetWidth() const { return m_width; }
    void SetWidth(double width) { m_width = width; }
    const TM_COLOR& GetColor() const { return m_color; }
    void SetColor(const TM_COLOR& color) { m_color = color; }
    const std::vector<double>& GetDashes() const { return m_dashes; }
    void SetDashes(std::vector<double> dashes) { m_dashes = std::move(dashes); }

    friend bool operator==(const CTMPen&, const CTMPen&) = default;

private:
    int m_style = TM_DASH_SOLID;
    double m_width = 1.0;
    TM_COLOR m_color;
    std::vector<double> m_dashes;
};

// Line styles of the drawing and grid styles: 0 or below no line (width 0, colour kept),
// 1 solid, 2-16 the dash table's rows as a custom dash list. Styles above 16 draw solid.
CTMPen& CreateLinePen(CTMPen& pen, int lineStyle, const TM_COLOR& color, double width);

// The dash table row of a line style 2-16 as handed to the back end: the stored tenths of
// a millimetre scaled once by 96 / 254. Empty for any other style.
std::span<const double> GetLineStyleDashes(int lineStyle);
