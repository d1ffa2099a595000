#pragma once
// The figure table: the arrowheads (open, outlined and filled heads, bars, dots, rings,
// forks) that decorate the two ends of an open shape figure. Rows are indexed by the kind kept
// in the style attributes QND_ATTR_ARROW_START and QND_ATTR_ARROW_END; rows 0 and 61 draw
// nothing, and so does any kind outside 0-61.
//
// Figure units: the anchor (0, 0) is the end point of the line, x points along the given
// direction (from the line's end into the line), y 90 degrees clockwise from it on screen.
// One figure unit is 16/53 view units, whatever the pen width and the zoom.
//
// Draw kinds: 1 filled polygon (starts at the anchor), 2 closed outline, 3 fan of strokes
// from point 0, 4 dot (radius X0, centre Y0 along the direction) then the closed outline of
// the other points, 5 the same with a ring instead of a dot.

#include "graphics/TMColor.h"
#include "graphics/TMPen.h"

#include <cstdint>

class ITMGraphics;

inline constexpr int kFigureRowCount = 62;
inline constexpr int kMaxFigurePoints = 20;
// View units per figure unit.
inline constexpr double kFigureUnit = 0.30188679245283023;

struct QNDFigureRow {
    std::int32_t drawKind = 0;
    std::int32_t count = 0;
    const std::int16_t (*points)[2] = nullptr; // count pairs (x, y)
};

// The row of a kind; a row that draws nothing for kinds outside the table.
QNDFigureRow GetPredefinedFigure(int kind);

// Draws row kind with its anchor at (x, y) in the graphics' current coordinates, turned by
// angle (whole degrees, clockwise on screen): strokes with the pen, fills with a solid brush
// of the colour (its second colour black).
void DrawPredefinedFigure(ITMGraphics* graphics, double x, double y, int kind, int angle, TM_COLOR colour,
                          CTMPen pen);
