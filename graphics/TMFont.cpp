/*
 * Converts a font size to points by its unit, at 72 points to the inch: 25.4 millimetres or 300
 * document units give 72.
 */
#include "graphics/TMFont.h"

#include <cmath>

double CTMFont::GetSizeInPoints(double dpi) const
{
    if (!std::isfinite(m_size) || m_size <= 0.0)
        return 0.0;
    switch (m_unit) {
    case TM_UNIT_POINT: return m_size;
    case TM_UNIT_INCH: return m_size * 72.0;
    case TM_UNIT_DOCUMENT: return m_size * 72.0 / 300.0;
    case TM_UNIT_MILLIMETER: return m_size * 72.0 / 25.4;
    // Without a usable resolution, one unit counts as one point.
    default: return dpi > 0.0 ? m_size * 72.0 / dpi : m_size;
    }
}
