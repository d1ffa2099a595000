/*
 * Turns a numbered line style into a pen. The dash table holds whole tenths of a millimetre; the
 * first request for a dashed style makes a pixel copy of it, which later requests share.
 * GetLineStyleDashes hands out a view of one row, and CreateLinePen copies that row into the pen,
 * so the pen doesn't depend on the table.
 */
#include "graphics/TMPen.h"

#include <array>

namespace {

constexpr int kFirstDashedStyle = 2;
constexpr int kLastDashedStyle = 16;
constexpr int kDashesPerStyle = 12;
using DashRow = std::array<double, kDashesPerStyle>;

// Dash and gap lengths in tenths of a millimetre, line styles 2-16.
constexpr std::array<DashRow, kLastDashedStyle - kFirstDashedStyle + 1> kDashTable = {{
    {80, 30, 80, 30, 80, 30, 80, 30, 80, 30, 80, 30},
    {40, 30, 10, 30, 40, 30, 10, 30, 40, 30, 10, 30},
    {40, 10, 10, 10, 10, 10, 40, 10, 10, 10, 10, 10},
    {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
    {40, 10, 40, 10, 10, 10, 40, 10, 40, 10, 10, 10},
    {50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50},
    {5, 20, 5, 20, 5, 20, 5, 20, 5, 20, 5, 20},
    {100, 20, 20, 20, 20, 20, 100, 20, 20, 20, 20, 20},
    {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5},
    {30, 20, 30, 20, 30, 20, 30, 20, 30, 20, 30, 20},
    {50, 20, 5, 20, 50, 20, 5, 20, 50, 20, 5, 20},
    {50, 10, 5, 10, 5, 10, 50, 10, 5, 10, 5, 10},
    {100, 10, 100, 10, 100, 10, 100, 10, 100, 10, 100, 10},
    {5, 40, 5, 40, 5, 40, 5, 40, 5, 40, 5, 40},
    {100, 20, 5, 20, 100, 20, 5, 20, 100, 20, 5, 20},
}};

// Tenths of a millimetre to pixels at 96 dpi.
constexpr double kTenthMmToPixel = 0.3779527559055118;

// Scaled once per process; a function-local static keeps that true whatever calls first.
const auto& ScaledDashTable()
{
    static const auto table = [] {
        auto t = kDashTable;
        // Works on a copy because the source table is constexpr; a stored 80 becomes about 30.24
        // pixels.
        for (auto& row : t)
            for (double& d : row)
                d *= kTenthMmToPixel;
        return t;
    }();
    return table;
}

} // namespace

std::span<const double> GetLineStyleDashes(int lineStyle)
{
    if (lineStyle < kFirstDashedStyle || lineStyle > kLastDashedStyle)
        return {};
    // Style 2 is row 0 and style 16 is row 14. The span stays valid after the return because the
    // table is static.
    return ScaledDashTable()[size_t(lineStyle - kFirstDashedStyle)];
}

CTMPen& CreateLinePen(CTMPen& pen, int lineStyle, const TM_COLOR& color, double width)
{
    // Replacing the whole pen also drops any dash list left from an earlier use.
    pen = CTMPen(color, width, TM_DASH_SOLID);
    if (lineStyle <= 0) {
        pen.SetWidth(0.0);
    } else if (auto dashes = GetLineStyleDashes(lineStyle); !dashes.empty()) {
        // Style 1 and styles above 16 get an empty span, skip this branch and stay solid.
        pen.SetStyle(TM_DASH_CUSTOM);
        pen.SetDashes({dashes.begin(), dashes.end()});
    }
    return pen;
}
