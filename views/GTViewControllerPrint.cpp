// The print path every view controller shares: pagination, the scale search and the page.
//
// Units: the page is laid out in view units (pixels of the screen at 100 %); margins and the
// border width are tenths of a millimetre turned into view units at the screen's resolution.
// PrintPage maps view units onto printer dots itself.
#include "views/GTViewController.h"

#include "appdata/GTApplicationData.h"
#include "appdata/GTTexts.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlColumnHeader.h"
#include "controls/grid/QNGridControlRow.h"
#include "drawing/kernel/QNDDrawManager.h"
#include "framework/QNApplication.h"
#include "framework/QNMessageBox.h"
#include "graphics/TMGraphics.h"
#include "model/GTDocument.h"
#include "views/GTPrintPageBreaks.h"
#include "views/GTPrintingProperties.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

// An inch has 254 tenths of a millimetre: a margin of 100 on a 96 dpi screen is 100 * 96 / 254,
// about 37.8 view units.
constexpr double kTenthMmToInch = 1.0 / 254.0;
constexpr double kStripHeight = 20.0;  // title and page-number strips
constexpr double kLegendHeight = 50.0;
constexpr double kDrawingOverlap = 20.0; // consecutive drawing-only page rows share this much
// A remainder up to this size counts as nothing, so rounding residue opens no extra page.
constexpr double kEpsilon = 1e-6;
constexpr std::uint32_t kWarningOk = 0x301;
constexpr std::uint32_t kCentred = TM_TEXT_HCENTER | TM_TEXT_VCENTER;

void ShowPrintMessage(const QNStringId& text)
{
    ShowMessageBox(text.Text(), GTText::ApplicationName.Text(), kWarningOk);
}

// Row 0 when the grid shows its header; a grid without one repeats nothing.
double HeaderHeightOf(const CQNGridControl& grid)
{
    const CQNGridControlRow* header = grid.GetFixedRowCount() > 0 ? grid.GetRow(0) : nullptr;
    return header ? header->GetHeight() : 0.0;
}

// Fit-to ratio; an empty extent does not limit the scale.
double Ratio(double room, double extent)
{
    // Infinity lets std::min pick the other direction's ratio; when both are infinite, Paginate
    // falls back to scale 1.
    return extent > 0.0 ? room / extent : std::numeric_limits<double>::infinity();
}

void StrokeRect(ITMGraphics& g, double left, double top, double right, double bottom, const CTMPen& pen)
{
    g.BeginPath();
    g.AddRectangle(left, top, right - left, bottom - top);
    g.StartFigure(true);
    g.StrokePath(pen);
}

void StrokeLine(ITMGraphics& g, double x1, double y1, double x2, double y2, const CTMPen& pen)
{
    g.BeginPath();
    g.AddLine(x1, y1, x2, y2);
    g.StrokePath(pen);
}

void DrawText(ITMGraphics& g, const CQNRect& box, const std::u16string& text, const CTMFont& font, std::uint32_t flags)
{
    g.DrawString(box.left, box.top, box.Width(), box.Height(), text.c_str(), static_cast<int>(text.size()), font,
                 CTMBrush(), flags);
}

// Draws the part of a view through draw, translated so that part's top left lands at (x, y),
// clipped to it.
template <class Draw>
void DrawPartAt(ITMGraphics& g, const CQNRect& part, double x, double y, Draw draw)
{
    // The clip is set after the translation, so it is given in the part's own coordinates. A part
    // starting at 300 that must land at x = 40 is moved by -260. Both pushes are undone in reverse
    // order.
    g.PushTransform();
    g.Translate(x - part.left, y - part.top);
    g.PushClipRect(part.left, part.top, part.Width(), part.Height());
    draw(part);
    g.PopClip();
    g.PopTransform();
}

// One shape of the legend with its caption; dx and dy count from the legend's left edge and from
// its upper sample row, labelDx from the sample itself.
struct LegendSample {
    const QNStringId* label;
    double dx, dy;
    std::vector<CQNPoint> path; // relative to the sample's origin, closed
    double labelDx;
};

void DrawLegend(ITMGraphics& g, double left, double bottom, const CTMFont& font, const CTMPen& pen)
{
    static const LegendSample samples[] = {
        {&GTText::CaptionForPhase, 10, 0, {{0, 0}, {30, 0}, {30, 10}, {25, 5}, {5, 5}, {0, 10}}, 40},
        {&GTText::CaptionForTask, 10, 20, {{0, 0}, {30, 0}, {30, 10}, {0, 10}}, 40},
        {&GTText::CaptionForDeadline, 160, 0,
         {{2.5, 0}, {7.5, 0}, {7.5, 5}, {10, 5}, {5, 10}, {0, 5}, {2.5, 5}, {2.5, 0}}, 20},
        {&GTText::CaptionForMilestone, 160, 20, {{5, 0}, {10, 5}, {5, 10}, {0, 5}}, 20},
        {&GTText::CaptionForLink, 290, 0, {{0, 5}, {5, 5}, {5, 0}, {10, 5}, {5, 10}, {5, 5}}, 20},
    };
    // Two sample rows, 0 and 20 below this line and 10 high, end 10 above bottom and so stay
    // inside the 50 units of the strip.
    const double b = bottom - 40.0;
    for (const LegendSample& s : samples) {
        const double x = left + s.dx;
        const double y = b + s.dy;
        std::vector<CQNPoint> points;
        for (const CQNPoint& p : s.path)
            points.emplace_back(x + p.x, y + p.y);
        g.BeginPath();
        g.AddLines(points.data(), static_cast<int>(points.size()));
        g.StartFigure(true);
        g.FillAndStrokePath(pen, CTMBrush());
        // The label box is 100 wide, which the sample offsets leave room for: the sample at 10 has
        // its label from 50 to 150, and the next sample starts at 160.
        DrawText(g, CQNRect(x + s.labelDx, y, x + s.labelDx + 100.0, y + 10.0), s.label->Text(), font,
                 TM_TEXT_VCENTER);
    }
}

} // namespace

// The result may refer to fallback itself, so the caller must keep that object alive as long as it
// uses the settings; Paginate and PrintPage hold it as a local for this reason.
const CGTPrintingProperties& CGTViewController::GetPrintSettings(const CGTPrintingProperties& fallback) const
{
    const auto* settings = m_document ? dynamic_cast<const CGTPrintingProperties*>(m_document->GetPrintingProperties())
                                      : nullptr;
    return settings ? *settings : fallback;
}

// Adjusts scale in place so that the spans, laid one after the other, go onto pageCount pages. A
// page of pageExtent view units holds pageExtent / scale units of content; startOffset is content
// space already taken at the start of every page, and border is page space taken from the first
// page. Whole spans move to the next page when they do not fit, splittable ones are cut.
void CGTViewController::ComputePrintScale(double& scale, double pageExtent, double startOffset, double border,
                                          std::int32_t pageCount, const GTPrintSpan* spans, std::int32_t spanCount)
{
    const double d = pageExtent;
    const double b = startOffset;
    const double c = border;
    const std::size_t n = spans && spanCount > 0 ? static_cast<std::size_t>(spanCount) : 0;
    // No whole span may be larger than a page: with a page of 700, a span of 1000 brings scale 1
    // down to 0.7. The filling below relies on this when it moves a span to a fresh page.
    for (std::size_t k = 0; k < n; ++k)
        if (!spans[k].splittable && d / scale < spans[k].extent)
            scale = d / spans[k].extent;

    // sums[k]: the extents of spans before k. A run of whole spans that fits the room is taken
    // in one step: the largest end whose sum fits, found by a doubling then halving search.
    std::vector<double> sums(n + 1, 0.0);
    for (std::size_t k = 0; k < n; ++k)
        sums[k + 1] = sums[k] + spans[k].extent;
    // runEnds[k]: the first splittable span at or after k (n when none).
    std::vector<std::size_t> runEnds(n + 1, n);
    // Walks backwards so that each entry can take over its successor's: for whole, whole,
    // splittable the result is 2, 2, 2, 3.
    for (std::size_t k = n; k-- > 0;)
        runEnds[k] = spans[k].splittable ? k : runEnds[k + 1];

    // One filling of the pages at the current scale gives what every pass at that scale
    // needs: pass i reads what page i would need to hold the span that opened page i + 1
    // (wants[i]). A pass that leaves the scale as it was reuses the filling.
    const std::size_t passes = pageCount > 0 ? static_cast<std::size_t>(pageCount) : 0;
    std::vector<double> wants(passes, 0.0);
    // Only TooMany lets the search go on with another scale; Stuck means that a fresh page has no
    // room at this scale, and ends it like Fits.
    enum class Filled { Fits, TooMany, Stuck };
    const auto fill = [&]() {
        std::fill(wants.begin(), wants.end(), 0.0);
        std::int64_t j = 0;
        double u = b;
        // What is left on page j in content units; u is the part already used. Only page 0 gives
        // up the border.
        const auto room = [&] { return (j == 0 ? (d - c) / scale : d / scale) - u; };
        std::size_t k = 0;
        // Past page pageCount no more pages need counting: the answer is "too many".
        while (k < n && j < pageCount) {
            const GTPrintSpan& span = spans[k];
            if (span.splittable) {
                double rest = span.extent;
                ++k;
                // The span is counted as used up before the cutting starts, so running out of
                // pages inside it leaves j at pageCount, which is reported as too many.
                if (rest <= room()) {
                    u += rest;
                    continue;
                }
                // Cut page by page; a fresh page without room would cut for ever.
                const bool progress = d / scale - b > 0.0;
                // With 100 units per page, no offset or border and 60 used, a rest of 250 shrinks
                // to 210, 110 and 10 and ends on page 3 with 10 used. Cutting leaves wants at 0,
                // so such a page proposes no scale.
                while (j < pageCount) {
                    rest -= room();
                    ++j;
                    u = b;
                    if (rest <= room()) {
                        u = b + rest;
                        break;
                    }
                    if (!progress)
                        return Filled::Stuck;
                }
                continue;
            }
            if (span.extent > room()) {
                // Page j would have to hold what it has plus this span: 600 used and a span of 200
                // make 800.
                wants[static_cast<std::size_t>(j)] = u + span.extent;
                ++j;
                u = b + span.extent;
                ++k;
                continue;
            }
            // The whole spans from k on that fit the room one after the other.
            const double limit = room();
            const std::size_t runEnd = runEnds[k];
            const auto fits = [&](std::size_t end) { return sums[end] - sums[k] <= limit; };
            // Extents of 10 and a limit of 55, in a long run from k = 0: ends 2 and 4 fit, 8 does
            // not, then halving rejects 6 and accepts 5, so five spans are taken for 50 units. At
            // the end of the run hi equals lo and no halving follows. The sums must not decrease,
            // so extents must not be negative.
            std::size_t lo = k + 1; // the span at k fits
            std::size_t hi = lo;
            for (std::size_t step = 1;; step *= 2) {
                hi = std::min(runEnd, lo + step);
                if (hi == lo || !fits(hi))
                    break;
                lo = hi;
            }
            while (hi - lo > 1) {
                const std::size_t mid = lo + (hi - lo) / 2;
                (fits(mid) ? lo : hi) = mid;
            }
            u += sums[lo] - sums[k];
            k = lo;
        }
        // j counts from 0, so spans ending on j = 2 need three pages and pass for a pageCount of
        // 3. A last page with less than the border's amount used counts as one more.
        const std::int64_t needed = (k >= n && u < c) ? j + 1 : j;
        return k >= n && needed < pageCount ? Filled::Fits : Filled::TooMany;
    };

    Filled filled = Filled::TooMany;
    bool current = false;
    // Each pass looks at one page's want: a page of 700 that wants 800 sets the scale to 0.875,
    // and the pages are filled again at that scale before the next pass. A want of 0 leaves scale
    // and filling alone. After pageCount passes the last scale stands, and Paginate counts its
    // pages anew with it.
    for (std::size_t pass = 0; pass < passes; ++pass) {
        if (!current) {
            filled = fill();
            current = true;
        }
        if (filled != Filled::TooMany)
            return;
        const double want = wants[pass];
        if (want > kEpsilon) {
            const double next = d / want;
            current = next == scale;
            scale = next;
        }
    }
}

// Works from the outside in: printable area, the content room of one page, the scale, then the
// breaks. A break is the content coordinate at which a page ends, with the drawing's columns
// continuing after the grid's. PrintPage works from the members set here, so a pagination must
// come before it, and a change of settings, printer or rows needs a new one.
void CGTViewController::Paginate(CQNGridControl* grid, CQNDDrawManager* drawManager, std::int32_t& pageCount)
{
    // Set before any of the early returns, so a refused pagination reports no pages.
    pageCount = 0;
    // Plain pointers kept for PrintPage: grid and drawing must live until the last page is
    // printed.
    m_printedGrid = grid;
    m_printedDrawManager = drawManager;
    m_columnBreaks.clear();
    m_rowBreaks.clear();
    m_printedPages.clear();
    m_pagesAcross = m_pagesDown = 0;
    m_printScale = 1.0;
    const CGTPrintingProperties fallback(m_document);
    const CGTPrintingProperties& settings = GetPrintSettings(fallback);
    const CQNPrinterInfo& printer = GetQNApplication()->GetPrinterInfo();

    // Printable area in view units.
    const double sx = printer.screenDpiX * kTenthMmToInch;
    const double sy = printer.screenDpiY * kTenthMmToInch;
    // Converts printer dots to view units: 4960 dots at 600 dpi are 793.6 units on a 96 dpi
    // screen.
    const double toViewX = printer.printerDpiX > 0.0 ? printer.screenDpiX / printer.printerDpiX : 0.0;
    const double toViewY = printer.printerDpiY > 0.0 ? printer.screenDpiY / printer.printerDpiY : 0.0;
    m_printableArea.left = settings.leftMargin * sx;
    m_printableArea.top = settings.topMargin * sy;
    m_printableArea.right = printer.widthDots * toViewX - settings.rightMargin * sx;
    m_printableArea.bottom = printer.heightDots * toViewY - settings.bottomMargin * sy;

    // Must be set before GetPrintDrawingExtent is asked, as an override may read the grid extent.
    m_gridExtent = grid ? CQNRect(0.0, 0.0, grid->GetContentRight(), grid->GetContentBottom()) : CQNRect();
    m_drawingExtent = GetPrintDrawingExtent(settings);
    const double drawingWidth = m_drawingExtent.right - m_drawingExtent.left;
    const double drawingHeight = m_drawingExtent.bottom - m_drawingExtent.top;

    // The page rectangle: what the content of one page may fill.
    CQNRect page = m_printableArea;
    page.Normalize();
    // The strips come off this local copy while m_printableArea stays whole; PrintPage takes
    // title, page number and borders off it again, so a change to one of these must be made in
    // both places.
    if (settings.GetPrintPageNumbers())
        page.bottom -= kStripHeight;
    if (settings.GetTitleMode() == CGTPrintingProperties::PartEveryPage)
        page.top += kStripHeight;
    if (HasPrintLegend() && settings.GetLegendMode() == CGTPrintingProperties::PartEveryPage)
        page.bottom -= kLegendHeight;
    m_borderWidth = settings.GetBorderWidth() * sx;
    m_borderHeight = settings.GetBorderWidth() * sy;
    const std::int32_t borderMode = settings.GetBorderMode();
    // In this mode the border runs around the whole set of pages, so it takes room from the
    // outermost pages only and cannot simply come off the page rectangle.
    const bool outerBorders = borderMode == CGTPrintingProperties::PartOwnPage;
    if (borderMode == CGTPrintingProperties::PartEveryPage) {
        page.left += m_borderWidth;
        page.right -= m_borderWidth;
        page.top += m_borderHeight;
        page.bottom -= m_borderHeight;
    }
    const double header = grid ? HeaderHeightOf(*grid) : 0.0;
    if (grid)
        page.top += header;
    const double W = page.Width();
    const double H = page.Height();

    // Pages that leave no room (margins, strips or borders wider than the paper) would cut
    // nothing off per step: refused like a column or row too large.
    const auto stop = [](const QNStringId& message) { ShowPrintMessage(message); };
    // With outer borders a single page may have to carry both of them, hence twice the width. The
    // negated comparison also refuses a NaN.
    if (!(W > 0.0) || (outerBorders && !(W > 2.0 * m_borderWidth)))
        return stop(GTText::MessagePrintColumnTooWide);
    if (!(H > 0.0) || (outerBorders && !(H > 2.0 * m_borderHeight)))
        return stop(GTText::MessagePrintRowTooTall);

    std::vector<GTPrintSpan> columns;
    std::vector<GTPrintSpan> rows;
    if (grid) {
        for (const CQNGridLayoutColumn& column : grid->GetLayoutColumns())
            columns.push_back({column.width, false});
        const std::vector<CQNGridLayoutRow>& layout = grid->GetLayoutRows();
        // Starts below the fixed rows, whose header is accounted for separately; rows that are not
        // visible take no room on paper.
        for (std::size_t i = static_cast<std::size_t>(std::max(0, grid->GetFixedRowCount())); i < layout.size(); ++i)
            if (layout[i].row && layout[i].row->IsVisible())
                rows.push_back({layout[i].row->GetHeight(), false});
    }

    double scale = 1.0;
    const bool fit = settings.scalingMode == 1;
    // Clamped to at least one page, so the ratios below never work with zero or negative room.
    const std::int32_t across = std::clamp(settings.pagesAcross, 1, CGTPrintingProperties::kMaxPages);
    const std::int32_t down = std::clamp(settings.pagesDown, 1, CGTPrintingProperties::kMaxPages);
    const double bw = outerBorders ? 2.0 * m_borderWidth : 0.0;
    const double bh = outerBorders ? 2.0 * m_borderHeight : 0.0;
    if (grid && fit) {
        // A first guess as if everything could be cut anywhere: two pages of 700 for 2000 units
        // give 0.7. The grid extent holds the header once, so it is added for the remaining down -
        // 1 pages. ComputePrintScale then allows for columns and rows that must stay whole.
        scale = std::min(Ratio(across * W - bw, drawingWidth + m_gridExtent.Width()),
                         Ratio(down * H - bh, header * (down - 1) + m_gridExtent.Height()));
        std::vector<GTPrintSpan> acrossSpans = columns;
        // The drawing follows the columns as a single span that may be cut anywhere.
        acrossSpans.push_back({std::max(0.0, drawingWidth), true});
        ComputePrintScale(scale, W, 0.0, outerBorders ? m_borderWidth : 0.0, across, acrossSpans.data(),
                          static_cast<std::int32_t>(acrossSpans.size()));
        // Runs on the scale the columns left, with the header as the offset that every page starts
        // with.
        ComputePrintScale(scale, H, header, outerBorders ? m_borderHeight : 0.0, down, rows.data(),
                          static_cast<std::int32_t>(rows.size()));
    } else if (!grid && drawManager && fit) {
        // A drawing alone has no columns or rows to keep whole, so the ratio is enough.
        scale = std::min(Ratio(across * W - bw, drawingWidth), Ratio(down * H - bh, drawingHeight));
    }
    // Nothing to fit leaves the actual size.
    if (!std::isfinite(scale))
        scale = 1.0;
    if (!(scale > 0.0))
        return stop(GTText::MessagePrintColumnTooWide);
    m_printScale = scale;
    // The page measured in content units: 700 view units at scale 0.5 hold 1400.
    const double pageW = W / scale;
    const double pageH = H / scale;

    // A diagram's pages end between its boxes (outer borders keep their own arithmetic).
    std::vector<GTPrintInterval> boxesAcross, boxesDown;
    if (!grid && drawManager && !outerBorders)
        for (const CQNRect& box : GetPrintBoxes()) {
            // Measured from the drawing's top left, because the breaks count from 0 there.
            boxesAcross.push_back({box.left - m_drawingExtent.left, box.right - m_drawingExtent.left});
            boxesDown.push_back({box.top - m_drawingExtent.top, box.bottom - m_drawingExtent.top});
        }

    // Column breaks: grid columns from x = 0, then the drawing.
    m_pagesAcross = 1;
    // e is what the current page has used, beginning with the left outer border, and x is the
    // position in the content. Three columns of 300 on pages of 700 give a break at 600 and leave
    // e at 300 and x at 900.
    double e = outerBorders ? m_borderWidth / scale : 0.0;
    double x = 0.0;
    for (const GTPrintSpan& column : columns) {
        if (pageW < column.extent)
            return stop(GTText::MessagePrintColumnTooWide);
        if (pageW - e < column.extent) {
            ++m_pagesAcross;
            m_columnBreaks.push_back(x);
            e = column.extent;
        } else {
            e += column.extent;
        }
        x += column.extent;
    }
    // Without a grid no page has been opened yet; the drawing below opens its own.
    if (!grid)
        m_pagesAcross = 0;
    // Without a drawing to print, the end of the last column closes the last page.
    if (!drawManager || !(drawingWidth > kEpsilon) || settings.GetPrintRange() == CGTPrintingProperties::RangeColumns) {
        m_columnBreaks.push_back(x);
    } else if (!boxesAcross.empty()) {
        m_columnBreaks = GTBreaksBetweenBoxes(drawingWidth, pageW, boxesAcross);
        m_pagesAcross = static_cast<std::int32_t>(m_columnBreaks.size());
        x = m_columnBreaks.back();
    } else {
        // After a grid column of 300, a drawing of 1000 on pages of 700 first fills the remaining
        // 400 up to a break at 700, then takes a second page up to 1400. The last break may thus
        // lie beyond the drawing's end.
        double g = drawingWidth;
        while (g > kEpsilon) {
            // The first drawing page continues the grid's last page when that has room left;
            // a drawing alone always opens its first page (a left border is no page).
            if (!(e > kEpsilon && m_pagesAcross > 0))
                ++m_pagesAcross;
            const double step = pageW - e;
            e = 0.0;
            x += step;
            g -= step;
            // The drawing ends on this page, but the right border must fit too. With a border of
            // 10 and 4 units to spare, g goes from -4 to 6 and another page follows; with 20 to
            // spare it stays below 0 and the loop ends.
            if (outerBorders && g < 0.0) {
                x -= m_borderWidth / scale;
                g += m_borderWidth / scale;
            }
            m_columnBreaks.push_back(x);
        }
    }

    // Row breaks: grid coordinates, header row included.
    e = outerBorders ? m_borderHeight / scale : 0.0;
    double y = 0.0;
    double k = 0.0;
    if (grid) {
        m_pagesDown = 1;
        // Row positions include the header, so the first data row starts at its height.
        y = header;
        for (const GTPrintSpan& row : rows) {
            // Every page repeats the header above its rows.
            if (pageH - header < row.extent)
                return stop(GTText::MessagePrintRowTooTall);
            // k remembers the start of the latest row at which the bottom border would still have
            // fitted on the page; it serves as a page end if the border finds no room after the
            // last row.
            if (outerBorders && m_borderHeight / scale <= pageH - e)
                k = y;
            // With pageH 500, a header of 20 and rows of 200, the third row finds only 80 left:
            // the break goes to 420 and the row opens the next page.
            if (pageH - header - e < row.extent) {
                ++m_pagesDown;
                m_rowBreaks.push_back(y);
                e = row.extent;
            } else {
                e += row.extent;
            }
            y += row.extent;
        }
    } else {
        m_pagesDown = 0;
        const double stepDown = pageH - kDrawingOverlap;
        double g = drawingHeight;
        // The loop below takes stepDown off and may give one border back, so a step that is not
        // larger than the border would never bring it to an end.
        if (g > kEpsilon && !(stepDown > (outerBorders ? m_borderHeight / scale : 0.0)))
            return stop(GTText::MessagePrintRowTooTall);
        if (!boxesDown.empty() && g > kEpsilon) {
            m_rowBreaks = GTBreaksBetweenBoxes(drawingHeight, stepDown, boxesDown);
            m_pagesDown = static_cast<std::int32_t>(m_rowBreaks.size());
            y = m_rowBreaks.back();
            // The boxes have settled the breaks, so the loop that cuts by page size must not run.
            g = 0.0;
        }
        while (g > kEpsilon) {
            ++m_pagesDown;
            k = pageH;
            y += stepDown;
            g -= stepDown;
            if (outerBorders && g < 0.0) {
                y -= m_borderHeight / scale;
                g += m_borderHeight / scale;
            }
            m_rowBreaks.push_back(y);
        }
    }
    // No room for the bottom border under the last content: an earlier page end at k is put in,
    // and what follows it moves to one more page.
    if (outerBorders && m_borderHeight / scale > pageH - e) {
        m_rowBreaks.push_back(k);
        ++m_pagesDown;
    }
    // Closes the last page of a grid. A drawing cut in the loop has this value as its last break
    // already, so there may be more row breaks than m_pagesDown, which is the count to go by.
    m_rowBreaks.push_back(y);

    if (!boxesAcross.empty())
        m_printedPages = GTPagesWithBoxes(m_columnBreaks, m_rowBreaks, boxesAcross, boxesDown);
    else if (grid && !drawManager)
        m_printedPages = PagesWithText(*grid);
    // An empty list means that every cell of the page matrix is printed. Two rows of three pages
    // make 6, and a title page and a legend page of their own bring that to 8; PrintPage expects
    // the title first and the legend last.
    pageCount = m_printedPages.empty() ? m_pagesDown * m_pagesAcross : static_cast<std::int32_t>(m_printedPages.size());
    if (settings.GetTitleMode() == CGTPrintingProperties::PartOwnPage)
        ++pageCount;
    if (HasPrintLegend() && settings.GetLegendMode() == CGTPrintingProperties::PartOwnPage)
        ++pageCount;
}

// A list's page columns that hold only columns without text in any row print nothing but
// headers: they are left out. All of them, when no column has text.
std::vector<std::int32_t> CGTViewController::PagesWithText(const CQNGridControl& grid) const
{
    std::vector<char> used(static_cast<std::size_t>(std::max(0, m_pagesAcross)), 0);
    const std::vector<CQNGridLayoutRow>& rows = grid.GetLayoutRows();
    const auto fixed = static_cast<std::size_t>(std::max(0, grid.GetFixedRowCount()));
    for (const CQNGridLayoutColumn& column : grid.GetLayoutColumns()) {
        if (!column.column || !(column.width > 0.0))
            continue;
        // upper_bound places a column that starts exactly at a break on the page after it: with
        // breaks 600 and 900, a left edge of 600 gives page 1.
        const auto it = std::upper_bound(m_columnBreaks.begin(), m_columnBreaks.end(), column.left);
        const auto page = static_cast<std::size_t>(it - m_columnBreaks.begin());
        if (page >= used.size() || used[page])
            continue;
        const int index = column.column->GetColumnIndex();
        // Fixed rows are skipped because their captions would make every page count as used; the
        // scan stops at the first visible cell with text.
        for (std::size_t i = fixed; i < rows.size() && !used[page]; ++i) {
            const CQNGridControlRow* row = rows[i].row;
            const CQNGridControlCell* cell = row && row->IsVisible() ? row->GetCell(index) : nullptr;
            used[page] = cell && !cell->GetText().empty();
        }
    }
    // If all page columns are used, or none, the empty result tells the caller to print every
    // page.
    if (std::find(used.begin(), used.end(), 0) == used.end() || std::find(used.begin(), used.end(), 1) == used.end())
        return {};
    std::vector<std::int32_t> pages;
    // Numbered across first, then down, the way PrintPage takes a cell apart. With three page
    // columns of which 0 and 2 are used, two rows give 0, 2, 3, 5.
    for (std::int32_t r = 0; r < m_pagesDown; ++r)
        for (std::int32_t c = 0; c < m_pagesAcross; ++c)
            if (used[static_cast<std::size_t>(c)])
                pages.push_back(r * m_pagesAcross + c);
    return pages;
}

// Turns the page number into a column and row of the page matrix, then draws from the outside in:
// borders, title, page number, the content slice between two breaks, the legend. The page
// rectangle shrinks with each piece, so the order of these steps fixes where everything lands.
void CGTViewController::PrintPage(std::int32_t pageNumber, ITMGraphics* graphics)
{
    if (!graphics || pageNumber < 1)
        return;
    ITMGraphics& g = *graphics;
    const CGTPrintingProperties fallback(m_document);
    const CGTPrintingProperties& settings = GetPrintSettings(fallback);
    const CQNPrinterInfo& printer = GetQNApplication()->GetPrinterInfo();

    // View units onto printer dots; text keeps its screen size relative to the content.
    g.PushTransform();
    // From here on one view unit covers, for example, 600 / 96 = 6.25 printer dots. The font dpi
    // is put back to 0 and the transform popped at both exits that follow.
    if (printer.screenDpiX > 0.0 && printer.screenDpiY > 0.0 && printer.printerDpiX > 0.0 && printer.printerDpiY > 0.0) {
        g.Scale(printer.printerDpiX / printer.screenDpiX, printer.printerDpiY / printer.screenDpiY);
        g.SetFontDpi(printer.screenDpiY);
    }
    const CTMFont defaultFont;
    CGTApplicationData* app = GetApplicationData();
    const CTMFont* titleFont = app ? app->GetFontSource().GetTitleFont(true) : nullptr;
    const CTMFont* regularFont = app ? app->GetFontSource().GetRegularFont(true) : nullptr;
    if (!titleFont)
        titleFont = &defaultFont;
    if (!regularFont)
        regularFont = &defaultFont;
    const CTMPen framePen;
    // The border has its own thickness per axis, since the screen's horizontal and vertical
    // resolutions may differ.
    const CTMPen verticalPen(TM_COLOR::Rgb(0, 0, 0), m_borderWidth);
    const CTMPen horizontalPen(TM_COLOR::Rgb(0, 0, 0), m_borderHeight);
    const std::u16string title = settings.GetTitleText();

    CQNRect page = m_printableArea;
    page.Normalize();
    std::int32_t n = pageNumber;
    if (settings.GetTitleMode() == CGTPrintingProperties::PartOwnPage) {
        if (n == 1) {
            DrawText(g, page, title, *titleFont, kCentred);
            g.SetFontDpi(0.0);
            g.PopTransform();
            return;
        }
        // The title page is not counted, so the first content page is 1 again for the cell and for
        // the printed number.
        --n;
    }
    // Past the printed cells: the legend's own page.
    std::int32_t cell = n - 1;
    // With the list 0, 2, 3, 5, the third content page is cell 3, which for three pages across is
    // column 0 of row 1. Past the list, the product gives a row equal to m_pagesDown, which no
    // content page has.
    if (!m_printedPages.empty())
        cell = cell < static_cast<std::int32_t>(m_printedPages.size()) ? m_printedPages[static_cast<std::size_t>(cell)]
                                                                       : m_pagesAcross * m_pagesDown;
    const std::int32_t c = m_pagesAcross > 0 ? cell % m_pagesAcross : 0;
    const std::int32_t r = m_pagesAcross > 0 ? cell / m_pagesAcross : m_pagesDown;
    const double gridWidth = m_gridExtent.Width();
    const double header = m_printedGrid ? HeaderHeightOf(*m_printedGrid) : 0.0;
    const std::int32_t borderMode = settings.GetBorderMode();
    // Gives the end of page i. Page -1 yields the start of the content, and an index past the list
    // yields the last break, so neighbouring pages always meet at the same value.
    const auto breakAt = [](const std::vector<double>& breaks, std::int32_t i, double before) {
        return i < 0 ? before : i < static_cast<std::int32_t>(breaks.size()) ? breaks[static_cast<std::size_t>(i)]
                                                                              : (breaks.empty() ? before : breaks.back());
    };

    if (r < m_pagesDown) {
        const bool every = borderMode == CGTPrintingProperties::PartEveryPage;
        const bool outer = borderMode == CGTPrintingProperties::PartOwnPage;
        // Outer borders appear on the edge pages only. The line runs through the middle of the
        // border, half its width inside the page, so that the stroke covers just the strip then
        // taken off.
        if (every || (outer && c == 0)) {
            StrokeLine(g, page.left + m_borderWidth / 2, page.top, page.left + m_borderWidth / 2, page.bottom, verticalPen);
            page.left += m_borderWidth;
        }
        if (every || (outer && c == m_pagesAcross - 1)) {
            StrokeLine(g, page.right - m_borderWidth / 2, page.top, page.right - m_borderWidth / 2, page.bottom,
                       verticalPen);
            page.right -= m_borderWidth;
        }
        if (every || (outer && r == 0)) {
            StrokeLine(g, page.left, page.top + m_borderHeight / 2, page.right, page.top + m_borderHeight / 2,
                       horizontalPen);
            page.top += m_borderHeight;
        }
        if (every || (outer && r == m_pagesDown - 1)) {
            StrokeLine(g, page.left, page.bottom - m_borderHeight / 2, page.right, page.bottom - m_borderHeight / 2,
                       horizontalPen);
            page.bottom -= m_borderHeight;
        }
        if (settings.GetTitleMode() == CGTPrintingProperties::PartEveryPage) {
            DrawText(g, CQNRect(page.left, page.top, page.right, page.top + kStripHeight), title, *titleFont, kCentred);
            page.top += kStripHeight;
        }
        if (settings.GetPrintPageNumbers()) {
            // With a first number of 5, the second content page prints 6. The sum is made in 64
            // bits, so a large first number cannot overflow.
            const std::int64_t number = std::int64_t{settings.GetFirstPageNumber()} + n - 1;
            std::u16string text = GTText::CaptionForPage.Text();
            for (char ch : std::to_string(number))
                text += static_cast<char16_t>(ch);
            text.resize(std::min<std::size_t>(text.size(), 256));
            DrawText(g, CQNRect(page.left, page.bottom - kStripHeight, page.right, page.bottom), text, *titleFont,
                     kCentred);
            StrokeLine(g, page.left, page.bottom - kStripHeight, page.right, page.bottom - kStripHeight,
                       CTMPen(TM_COLOR::Rgb(0, 0, 0), 1.0));
            page.bottom -= kStripHeight;
        }

        // The slice of content for this page: with column breaks 600 and 900, page column 1 shows
        // 600 to 900. Rows begin at the header's height because the header is drawn separately on
        // every page.
        const double x0 = breakAt(m_columnBreaks, c - 1, 0.0);
        const double x1 = breakAt(m_columnBreaks, c, 0.0);
        const double y0 = breakAt(m_rowBreaks, r - 1, header);
        const double y1 = breakAt(m_rowBreaks, r, header);
        const bool scaled = settings.scalingMode == 1;
        if (scaled) {
            g.PushTransform();
            // Scales about the page's top left corner, which stays in place; borders, title and
            // page number are already drawn at full size.
            g.Translate(page.left, page.top);
            g.Scale(m_printScale, m_printScale);
            g.Translate(-page.left, -page.top);
        }
        CQNGridControl* grid = m_printedGrid;
        if (grid && x0 < gridWidth) {
            const CQNRect& ge = m_gridExtent;
            const CQNRect head(ge.left + x0, ge.top, ge.left + x1 - 1.0, ge.top + header - 1.0);
            DrawPartAt(g, head, page.left, page.top, [&](const CQNRect& part) {
                grid->Draw(&g, part);
                StrokeRect(g, part.left, part.top, part.right, part.bottom, framePen);
            });
            // Cut off at the grid's own edges, since a page that the drawing shares has its break
            // beyond the last column.
            const CQNRect body(ge.left + x0, ge.top + y0, std::min(ge.left + x1 - 1.0, ge.right),
                               std::min(ge.top + y1 - 1.0, ge.bottom));
            DrawPartAt(g, body, page.left, page.top + header, [&](const CQNRect& part) {
                grid->Draw(&g, part);
                StrokeRect(g, part.left, part.top - header, part.right, part.bottom - 1.0, framePen);
            });
        }
        CQNDDrawManager* manager = m_printedDrawManager;
        if (manager && x1 > gridWidth) {
            const CQNRect& de = m_drawingExtent;
            // Columns count on from the grid into the drawing, so the grid's width comes off. For
            // a grid of 300 on a first page up to 700, left would be -300: the drawing starts at
            // its own left edge, shifted 300 to the right beside the grid.
            double left = x0 - gridWidth + de.left;
            const double right = x1 - gridWidth + de.left;
            double shift = 0.0;
            if (left < de.left) {
                shift = de.left - left;
                left = de.left;
            }
            const double at = page.left + shift;
            double top = page.top;
            if (grid) {
                // The top of the drawing, as high as the grid's header, is repeated on every page
                // so that it stays level with the header; the body follows below it.
                const CQNRect strip(left, de.top, right, std::min(de.top + header, m_gridExtent.bottom));
                DrawPartAt(g, strip, at, top, [&](const CQNRect& part) { manager->Paint(g, &part); });
                top += header;
            }
            double bottom = de.top + y1 - 1.0;
            if (grid)
                bottom = std::min(bottom, m_gridExtent.bottom);
            const CQNRect body(left, de.top + y0, right, bottom);
            DrawPartAt(g, body, at, top, [&](const CQNRect& part) {
                manager->Paint(g, &part);
                if (grid)
                    StrokeRect(g, part.left, part.top - header, part.right, part.bottom, framePen);
            });
        }
        // The legend is laid out in page units, so the content scale must be gone before it is
        // drawn.
        if (scaled)
            g.PopTransform();
    }

    const std::int32_t legendMode = settings.GetLegendMode();
    // The strip appears only on content pages whose columns reach into the drawing; the separate
    // legend page is the one whose row lies past the page matrix.
    const bool legendStrip = legendMode == CGTPrintingProperties::PartEveryPage && m_printedDrawManager &&
                             c < m_pagesAcross && r < m_pagesDown && breakAt(m_columnBreaks, c, 0.0) > gridWidth;
    const bool legendPage = legendMode == CGTPrintingProperties::PartOwnPage && r >= m_pagesDown;
    if (HasPrintLegend() && (legendStrip || legendPage)) {
        if (legendStrip)
            StrokeLine(g, page.left, page.bottom - kLegendHeight, page.right, page.bottom - kLegendHeight, framePen);
        DrawLegend(g, page.left, page.bottom, *regularFont, framePen);
    }
    g.SetFontDpi(0.0);
    g.PopTransform();
}
