/*
 * Replays a recorded path into a box on any ITMGraphics and measures text arguments. Each
 * element's point is first placed in the box by its anchor, then passed to the matching path
 * operation. What was drawn and whether a figure was closed decide at the end between stroking,
 * filling, both or nothing.
 */
#include "graphics/TMGraphics.h"

namespace {

// Each axis picks its own rule, so anchor 1 pins x but scales y, while 5 pins both. In a box
// starting at x = 10 and 200 wide, x = 5 under anchor 1 gives 15, -5 under anchor 3 gives 205, and
// 0.5 under anchor 2 gives 110.
CQNPoint AnchorPoint(const TMPathElement& e, const CQNPoint& o, const CQNSize& s)
{
    double x, y;
    switch (e.anchor) {
    case 1: case 5: case 6: x = o.x + e.point.x; break;
    case 3: case 7: case 8: x = e.point.x + o.x + s.cx; break;
    default: x = o.x + s.cx * e.point.x; break;
    }
    switch (e.anchor) {
    case 2: case 5: case 7: y = e.point.y + o.y; break;
    case 4: case 6: case 8: y = e.point.y + s.cy + o.y; break;
    default: y = e.point.y * s.cy + o.y; break;
    }
    return {x, y};
}

// Kinds 6 and 7 are left out because a 5 consumes them; met on their own they are skipped.
bool StartsStep(int kind) { return (kind >= 0 && kind <= 5) || kind == 8; }

} // namespace

void ReplayRecordedPath(ITMGraphics& g, const TMRecordedPath& path, CQNPoint origin, CQNSize size,
                        const CTMPen* pen, const CTMBrush* brush)
{
    const auto& el = path.elements;
    CQNPoint current;
    bool drawn = false;
    // Both flags cover the whole replay: no later element resets them, not even a new begin path.
    bool closed = false;
    for (size_t i = 0; i < el.size(); ++i) {
        const TMPathElement& e = el[i];
        if (!StartsStep(e.kind))
            continue;
        const CQNPoint p = AnchorPoint(e, origin, size);
        switch (e.kind) {
        case 0: g.BeginPath(); break;
        case 1: g.StartFigure(false); break;
        case 2:
            g.StartFigure(true);
            closed = true;
            break;
        // Only the remembered point moves; starting a separate figure takes an element of kind 1.
        case 3: current = p; break;
        case 4:
            g.AddLine(current.x, current.y, p.x, p.y);
            current = p;
            drawn = true;
            break;
        case 5:
            if (i + 2 < el.size() && el[i + 1].kind == 6 && el[i + 2].kind == 7) {
                const CQNPoint c2 = AnchorPoint(el[i + 1], origin, size);
                const CQNPoint end = AnchorPoint(el[i + 2], origin, size);
                g.AddBezier(current.x, current.y, p.x, p.y, c2.x, c2.y, end.x, end.y);
                current = end;
                // Skips the second control point; the loop's own step then passes the end point.
                i += 2;
            }
            drawn = true;
            break;
        case 8:
            g.AddEllipse(current.x, current.y, p.x, p.y);
            current = p;
            drawn = true;
            break;
        default: break;
        }
    }
    // An open path is never filled: with pen and brush it is only stroked, and with a brush alone
    // nothing is painted.
    if (pen && !brush) {
        if (drawn)
            g.StrokePath(*pen);
    } else if (pen && brush) {
        if (drawn) {
            if (closed)
                g.FillAndStrokePath(*pen, *brush);
            else
                g.StrokePath(*pen);
        }
    } else if (brush && closed) {
        g.FillPath(*brush);
    }
}

int TMTextLength(const char16_t* text, int length)
{
    if (!text)
        return 0;
    if (length >= 0)
        return length;
    int n = 0;
    // The limit keeps the count within int when no terminating zero turns up.
    while (text[n] != 0 && n < (1 << 30))
        ++n;
    return n;
}
