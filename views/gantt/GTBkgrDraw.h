#pragma once
// The background of the Gantt chart's drawing, painted before the bars and links: the window
// fill, the two-tier time-scale header with its separators and labels, the hatching of
// non-working days (hours, minutes) when the minor tier is that fine, the major tick lines,
// today's line and one light line under each task row, with the grid's selected rows tinted.
//
// Who calls what: the Gantt chart controller makes one painter over its task grid and its
// draw manager when it attaches them, installs it with SetBackgroundPainter and deletes it
// after uninstalling; showing a project sets the project's time scale (null: none shown).
// The draw manager's paint calls DrawBackground first. The painter only reads: the grid's
// layout rows and selection, the time scale, the draw manager's view (client rectangle,
// scroll position, system colours).
//
// Geometry (document units of the chart): with H the height of the grid's header rows,
// hdr = H - 1 and half = hdr / 2 - 1; task rows start at y = hdr, so the line under a task
// row lies one unit above the grid's row edge. On the screen the header sits at the top of
// the visible area as raised cells; printed, it is drawn with plain lines, and only on pages
// whose top is y = 0.
//
// Cost: labels are built only across the repainted area, and rows are visited from the first
// one the repainted area reaches (the grid's row lookup) to the first one below it. On the
// screen the whole background is kept as a picture (CTMPaintLayer) and drawn again only when
// its drawing calls differ from the last paint's: a scroll, a resize, a time-scale or
// calendar change, rows added, removed or selected, a new day. Printing always draws.

#include "drawing/kernel/QNDDrawManager.h"

#include <memory>

class CGTTimeScale;
class CTMPaintLayer;
class CQNGridControlCustom;
class CTMPen;

class CGTBkgrDraw : public IQNDBackgroundDrawListener {
public:
    // Both borrowed; they outlive the painter. Without a grid no rows are drawn.
    CGTBkgrDraw(CQNGridControlCustom* grid, CQNDDrawManager* manager);
    ~CGTBkgrDraw() override;

    void SetTimeScale(const CGTTimeScale* scale) { m_timeScale = scale; }
    const CGTTimeScale* GetTimeScale() const { return m_timeScale; }

    // docRect: the area to repaint (document units); viewRect: the client area in view units.
    void DrawBackground(ITMGraphics& graphics, const CQNRect& docRect, const CQNRect& viewRect) override;

    // One open line, stroked.
    static void DrawLine(ITMGraphics& graphics, double x1, double y1, double x2, double y2, const CTMPen& pen);
    // A grey line with a white one 1 to its right: a separator cut into a raised cell.
    static void DrawEtchedLine(ITMGraphics& graphics, double x1, double y1, double x2, double y2);

private:
    struct Paint; // what one paint goes by (views/GTBkgrDraw.cpp)

    // The window fill and the header's cells (raised on the screen, lines on the first
    // printed row of pages).
    void DrawHeaderFrame(ITMGraphics& g, const Paint& p) const;
    // The minor tier: separators, labels and the hatching of non-working spans.
    void DrawMinorTier(ITMGraphics& g, const Paint& p) const;
    // The major tier: separators and labels, and its tick lines down the chart.
    void DrawMajorTier(ITMGraphics& g, const Paint& p) const;
    void DrawToday(ITMGraphics& g, const Paint& p) const;
    // The line under each task row, the selected rows tinted.
    void DrawRows(ITMGraphics& g, const Paint& p) const;

    CQNGridControlCustom* m_grid;
    CQNDDrawManager* m_manager;
    const CGTTimeScale* m_timeScale = nullptr;
    std::unique_ptr<CTMPaintLayer> m_layer;
};
