/*
 * Paints what lies beneath the chart's bars, one pass per repaint. DrawBackground settles
 * geometry, pens and tier labels into a Paint, which the part methods read as const while drawing
 * through the kept layer. Their order is fixed, since later parts paint over earlier ones: window
 * fill and header cells, minor tier with its hatching, major tier, today's line, then the task
 * rows. Between paints only the borrowed grid, manager and time scale and the layer are kept, so
 * scroll position, selection and date are read afresh each time.
 */
#include "views/gantt/GTBkgrDraw.h"

#include "appdata/GTTimeScale.h"
#include "controls/grid/QNGridControlCustom.h"
#include "controls/grid/QNGridControlRow.h"
#include "drawing/kernel/QNDDrawView.h"
#include "graphics/TMBrush.h"
#include "graphics/TMFont.h"
#include "graphics/TMGraphics.h"
#include "graphics/TMPen.h"
#include "kernel/QNDateTime.h"
#include "platform/TMGdiPlusDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr TM_COLOR kBlack = TM_COLOR::Rgb(0, 0, 0);
constexpr TM_COLOR kWhiteOpaque = TM_COLOR::Rgb(255, 255, 255);
constexpr int kNonWorkingHatch = 3; // the 25 percent dots
constexpr double kLabelIndent = 5.0;
constexpr double kLabelHeight = 20.0;

// A value other than left or centre falls to the far edge, so an unexpected setting still yields a
// usable flag.
std::uint32_t AlignFlags(std::int32_t align)
{
    switch (align) {
    case GTTimeScaleAlignLeft: return 0;
    case GTTimeScaleAlignCenter: return TM_TEXT_HCENTER;
    default: return TM_TEXT_HFAR;
    }
}

void FillRect(ITMGraphics& g, const CQNRect& rect, const CTMBrush& brush)
{
    g.BeginPath();
    g.AddRectangle(rect.left, rect.top, rect.Width(), rect.Height());
    g.StartFigure(true);
    g.FillPath(brush);
}

// A label in its box, cut at the box's edges.
void DrawLabel(ITMGraphics& g, const std::u16string& text, double x, double y, double w, const CTMFont& font,
               const CTMBrush& brush, std::uint32_t align)
{
    // A cell narrower than the indent has no room: separators at 100 and 104 give a box starting
    // at 105 that is -1 wide, and the label is dropped.
    if (text.empty() || w <= 0.0)
        return;
    // The text is one unwrapped line, so without the clip a long label would run into the next
    // cell.
    g.PushClipRect(x, y, w, kLabelHeight);
    g.DrawString(x, y, w, kLabelHeight, text.c_str(), -1, font, brush, align | TM_TEXT_NO_WRAP);
    g.PopClip();
}

// For other units the minor tier neither asks the scale about non-working spans nor fills bands.
bool CountsForHatching(GTTimeScaleUnits unit)
{
    return unit == GTTimeScaleDay || unit == GTTimeScaleHour || unit == GTTimeScaleMinute;
}

} // namespace

CGTBkgrDraw::CGTBkgrDraw(CQNGridControlCustom* grid, CQNDDrawManager* manager)
    : m_grid(grid), m_manager(manager), m_layer(std::make_unique<CTMPaintLayer>())
{
}

// Defined here, where CTMPaintLayer is a complete type: the header only forward-declares it, and
// the unique_ptr has to delete it.
CGTBkgrDraw::~CGTBkgrDraw() = default;

void CGTBkgrDraw::DrawLine(ITMGraphics& g, double x1, double y1, double x2, double y2, const CTMPen& pen)
{
    g.BeginPath();
    g.AddLine(x1, y1, x2, y2);
    g.StartFigure(false);
    g.StrokePath(pen);
}

// The white line is shifted in x only, so this suits vertical separators; on a horizontal one the
// white would cover nearly all of the grey.
void CGTBkgrDraw::DrawEtchedLine(ITMGraphics& g, double x1, double y1, double x2, double y2)
{
    g.BeginPath();
    g.AddLine(x1, y1, x2, y2);
    g.StartFigure(true);
    g.StrokePath(CTMPen(TM_COLOR::Rgb(128, 128, 128), 1.0));
    g.BeginPath();
    g.AddLine(x1 + 1.0, y1, x2 + 1.0, y2);
    g.StartFigure(true);
    g.StrokePath(CTMPen(kWhiteOpaque, 1.0));
}

// What one paint of the background goes by: the areas, where the header lies, and the
// pens and brushes of its parts.
struct CGTBkgrDraw::Paint {
    // Members initialise in the order they are declared, so window must stay ahead of the brushes
    // and hdr ahead of half. With H = 41, hdr is 40 and half is 19, which makes 2 * (half + 1)
    // equal hdr again.
    Paint(const CQNRect& docRect, const CQNRect& viewRect, bool printing, IQNViewService* service, double H)
        : U(docRect), V(viewRect), printing(printing), window(service ? service->GetSystemColor(0) : kWhiteOpaque),
          windowBrush(TM_BRUSH_SOLID, window, window), nonWorkingBrush(TM_BRUSH_HATCH, TM_COLOR::Rgb(220, 220, 220), window),
          selectionBrush(TM_BRUSH_SOLID, SelectionTint(service), SelectionTint(service)), hdr(H - 1.0), half(hdr / 2.0 - 1.0)
    {
        nonWorkingBrush.SetHatchIndex(kNonWorkingHatch);
        // The selected rows are tinted only below the header.
        if (V.bottom - V.top > hdr)
            V.top += hdr;
        else
            V = CQNRect();
    }

    static TM_COLOR SelectionTint(IQNViewService* service)
    {
        const TM_COLOR highlight = service ? service->GetSystemColor(1) : TM_COLOR::Rgb(0, 120, 215);
        const std::uint32_t rgb = highlight.ToArgb();
        // Only the three low bytes of the highlight are used: the fallback colour gives 0, 120 and
        // 215, and its top byte is dropped.
        return TM_COLOR::FromArgb(2, 30, std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
    }

    // The top of the visible area (printed: of the page) and what follows from it.
    void SetTop(double top)
    {
        // Has to run before any part is drawn, as bodyTop and the page flags follow from it. With
        // hdr = 40 and a top of 500, the screen gets bodyTop 540, while a printed page counts as a
        // later one and gets 500.
        y0 = top;
        // On the screen this means "not scrolled down"; the tolerance absorbs rounding in the top.
        firstPageRow = std::fabs(y0) < 1e-6;
        laterPage = printing && !firstPageRow;
        bodyTop = y0 + (laterPage ? 0.0 : hdr);
    }

    const CQNRect& U; // the area to repaint
    // Stays empty when the client area is no taller than the header, so the clip DrawRows makes
    // from it lets no tint through.
    CQNRect V;        // the client area less the header
    const bool printing;
    const TM_COLOR window;
    const CTMBrush windowBrush;
    const CTMBrush textBrush{TM_BRUSH_SOLID, kBlack, kBlack};
    CTMBrush nonWorkingBrush;
    const CTMBrush selectionBrush;
    const CTMPen majorPen{kBlack, 1.0, TM_DASH_DASHDOT};
    const CTMPen rowPen{TM_COLOR::Rgb(222, 222, 222), 1.0};
    const CTMPen printPen{kBlack, 1.0};
    const CTMPen todayPen{TM_COLOR::Rgb(8, 8, 228), 1.0, TM_DASH_DOT};
    const CTMFont labelFont{u"Arial", 8.0, 0, TM_UNIT_POINT};
    // Without a task grid there is no header height to match and no rows to line up.
    const double hdr;
    const double half;
    double y0 = 0.0;
    bool firstPageRow = true;
    bool laterPage = false; // a printed page below the first row of pages carries no header
    double bodyTop = 0.0;
    GTTimeScaleLabelRow majorRow;
    GTTimeScaleLabelRow minorRow;
};

void CGTBkgrDraw::DrawBackground(ITMGraphics& g, const CQNRect& docRect, const CQNRect& viewRect)
{
    if (!m_manager)
        return;
    CQNDDrawView& view = m_manager->GetView();
    Paint p(docRect, viewRect, g.IsPrinting(), view.GetViewService(), m_grid ? m_grid->GetFixedRowsHeight() : 0.0);
    // On the screen the top comes from the scroll position, not from the repainted area, which may
    // begin further down while the header stays where it is.
    p.SetTop(p.printing ? p.U.top : view.GetScrollPosition().y);
    // Built once, before drawing starts, because the two tiers and the hatching share these rows.
    if (m_timeScale)
        m_timeScale->BuildHeaderLabels(p.majorRow, p.minorRow, p.U.left, p.U.right);
    // Filling the hatched bands and stroking the row lines cost most of a repaint, and most
    // edits of tasks change none of this: it is drawn again only when its calls differ.
    m_layer->Paint(g, [&](ITMGraphics& layer) {
        // The frame comes first because its window fill would wipe out anything drawn earlier.
        // With no time scale it is also the last thing drawn: the task rows are left out too.
        DrawHeaderFrame(layer, p);
        if (!m_timeScale)
            return;
        DrawMinorTier(layer, p);
        DrawMajorTier(layer, p);
        DrawToday(layer, p);
        if (m_grid)
            DrawRows(layer, p);
    });
}

void CGTBkgrDraw::DrawHeaderFrame(ITMGraphics& g, const Paint& p) const
{
    const CQNRect& U = p.U;
    CQNDDrawView& view = m_manager->GetView();
    CQNRect fill = U;
    // The screen fill takes the whole client area, converted in place to view units; a printed
    // page fills just its own area.
    if (!p.printing) {
        fill = view.GetClientRect();
        view.ClientToViewRect(fill);
    }
    fill.Normalize();
    FillRect(g, fill, p.windowBrush);

    const double y0 = p.y0;
    const double half = p.half;
    if (!p.printing) {
        if (IQNViewService* service = view.GetViewService()) {
            // With y0 = 0 and half = 19 the upper cell spans 1 to 19 and the lower one 21 to 38.
            service->DrawRaisedFrame(g, CQNRect(U.left, y0 + 1.0, U.right, y0 + half));
            service->DrawRaisedFrame(g, CQNRect(U.left - 2.0, y0 + half + 2.0, U.right, y0 + 2.0 * half));
        }
    } else if (p.firstPageRow) {
        // Lines at 0, 20 and 40 for half = 19. Plain values do without y0, which is practically
        // zero on these pages.
        for (double y : {0.0, half + 1.0, 2.0 * (half + 1.0)})
            DrawLine(g, U.left, y, U.right, y, p.printPen);
    }
}

// Each entry is the left edge of its own cell and the right edge of the one before, so the last
// entry only closes a cell.
void CGTBkgrDraw::DrawMinorTier(ITMGraphics& g, const Paint& p) const
{
    const CGTTimeScale& scale = *m_timeScale;
    const GTTimeScaleLabelRow& minorRow = p.minorRow;
    const bool hatch = CountsForHatching(scale.GetMinorUnit());
    const std::uint32_t minorAlign = AlignFlags(scale.GetMinorAlign());
    const double y0 = p.y0;
    const double half = p.half;
    const double hatchTop = p.laterPage ? p.U.top : y0 + p.hdr + 1.0;
    for (std::size_t i = 0; i < minorRow.size(); ++i) {
        const GTTimeScaleLabel& label = minorRow[i];
        if (i > 0) {
            if (!p.printing)
                DrawEtchedLine(g, label.x, y0 + half, label.x, y0 + 2.0 * half);
            else if (p.firstPageRow)
                DrawLine(g, label.x, y0 + half + 1.0, label.x, y0 + 2.0 * (half + 1.0), p.printPen);
            // A span is known only once its right edge is reached, so each step hatches the cell
            // that has just ended.
            const GTTimeScaleLabel& previous = minorRow[i - 1];
            if (hatch && scale.IsNonWorking(previous.date, label.date)) {
                CQNRect band(previous.x, hatchTop, label.x, p.U.bottom);
                band.Normalize();
                FillRect(g, band, p.nonWorkingBrush);
            }
        }
        // The last entry has no right neighbour to measure a width from, so its text is not drawn.
        if (i + 1 < minorRow.size() && !p.laterPage) {
            const double x = label.x + kLabelIndent;
            DrawLabel(g, label.text, x, y0 + half + 4.0, minorRow[i + 1].x - x, p.labelFont, p.textBrush, minorAlign);
        }
    }
}

void CGTBkgrDraw::DrawMajorTier(ITMGraphics& g, const Paint& p) const
{
    const GTTimeScaleLabelRow& majorRow = p.majorRow;
    const std::uint32_t majorAlign = AlignFlags(m_timeScale->GetMajorAlign());
    const double y0 = p.y0;
    // Major lines start below the header only while it is at the top of the chart.
    const double majorTop = y0 + (p.firstPageRow ? p.hdr : 0.0);
    for (std::size_t i = 0; i < majorRow.size(); ++i) {
        const GTTimeScaleLabel& label = majorRow[i];
        if (i > 0) {
            DrawLine(g, label.x, majorTop, label.x, p.U.bottom, p.majorPen);
            // Comes after the tick line, which on a scrolled screen starts at y0 and so crosses
            // the header; the separator paints over it in the upper cell.
            if (!p.printing)
                DrawEtchedLine(g, label.x, y0 + 1.0, label.x, y0 + p.half - 2.0);
            else
                DrawLine(g, label.x, y0 + 1.0, label.x, y0 + p.half, p.printPen);
        }
        if (i + 1 < majorRow.size() && !p.laterPage) {
            const double x = label.x + kLabelIndent;
            DrawLabel(g, label.text, x, y0 + 3.0, majorRow[i + 1].x - x, p.labelFont, p.textBrush, majorAlign);
        }
    }
}

void CGTBkgrDraw::DrawToday(ITMGraphics& g, const Paint& p) const
{
    CQNDateTime today;
    today.SetToday();
    const double todayX = m_timeScale->DateToOffset(today.GetDayNumber());
    // The left test is against 0, not U.left: a negative offset draws nothing, while a day left of
    // the repainted area merely emits a line outside it.
    if (todayX >= 0.0 && todayX <= p.U.right)
        DrawLine(g, todayX, p.bodyTop, todayX, p.U.bottom, p.todayPen);
}

void CGTBkgrDraw::DrawRows(ITMGraphics& g, const Paint& p) const
{
    const CQNRect& U = p.U;
    const CQNRect& V = p.V;
    const double bodyTop = p.bodyTop;
    // Task rows: the grid's layout rows after its header rows, hdr - H above the grid's own
    // edges. Rows wholly above the repainted area and the body's top paint nothing, so the
    // walk starts at the row the grid finds there (one earlier for a line on the edge).
    const std::vector<CQNGridLayoutRow>& rows = m_grid->GetLayoutRows();
    const int count = static_cast<int>(rows.size());
    int first = 0;
    // Header rows lead the layout, so the walk passes them by index; a null row also ends it.
    while (first < count && rows[first].row && rows[first].row->GetIndex() < m_grid->GetFixedRowCount())
        ++first;
    if (first >= count)
        return;
    // Header rows ending at 41 with hdr = 40 give a shift of -1: a grid row from 41 to 61 is drawn
    // from 40 to 60.
    const double shift = p.hdr - rows[first].top;
    const double from = std::max(bodyTop, U.top - 1.0) - shift; // in the grid's coordinates
    int start = first;
    int found = -1;
    // If the lookup finds nothing while the point is still within the content, start stays at the
    // first task row: a longer walk with the same picture. Past the content's bottom there is
    // nothing to draw.
    if (from > rows[first].top && m_grid->RowFromPoint(from, found, true) && found > first)
        start = found - 1;
    else if (from > rows[first].top && found < 0 && from > m_grid->GetContentBottom())
        return;
    for (int i = start; i < count; ++i) {
        const CQNGridControlRow* row = rows[i].row;
        if (!row || !row->IsVisible())
            continue;
        const double top = rows[i].top + shift;
        // Relies on row tops ascending: once one lies below the area, so do the rest.
        if (top > U.bottom)
            break;
        const double y = top + row->GetHeight();
        if (m_grid->IsRowSelected(i)) {
            if (p.printing)
                continue;
            if (y >= bodyTop || (U.bottom - U.top) + bodyTop > top) {
                // A selected row may be partly scrolled under the header; the clip cuts its tint
                // there. It must be popped before the next row, whose line is drawn unclipped.
                g.PushClipRect(V.left, V.top, V.Width(), V.Height());
                g.BeginPath();
                g.AddRectangle(U.left, top, U.Width(), y - top);
                g.StartFigure(true);
                g.FillAndStrokePath(p.rowPen, p.selectionBrush);
                DrawLine(g, U.left, y, U.right, y, p.rowPen);
                g.PopClip();
            }
        } else if (y >= bodyTop) {
            DrawLine(g, U.left, y, U.right, y, p.rowPen);
        }
    }
}
