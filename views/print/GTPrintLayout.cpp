#include "views/print/GTPrintLayout.h"

#include "views/print/GTPrintPageBreaks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kDrawingOverlap = 20.0; // consecutive drawing-only page rows share this much
constexpr double kEpsilon = 1e-6;

// The spans with what a filling of the pages reads of them.
struct SpanRuns {
    SpanRuns(const GTPrintSpan* spans, std::size_t n) : spans(spans), n(n), sums(n + 1, 0.0), runEnds(n + 1, n)
    {
        for (std::size_t k = 0; k < n; ++k)
            sums[k + 1] = sums[k] + spans[k].extent;
        for (std::size_t k = n; k-- > 0;)
            runEnds[k] = spans[k].splittable ? k : runEnds[k + 1];
    }

    // The end of the run of whole spans from k on that fit limit one after the other (the
    // span at k fits): the largest end whose sum fits, by a doubling then halving search.
    std::size_t FitRun(std::size_t k, double limit) const
    {
        const std::size_t runEnd = runEnds[k];
        const auto fits = [&](std::size_t end) { return sums[end] - sums[k] <= limit; };
        std::size_t lo = k + 1;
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
        return lo;
    }

    const GTPrintSpan* spans;
    std::size_t n;
    std::vector<double> sums;           // sums[k]: the extents of spans before k
    std::vector<std::size_t> runEnds;   // runEnds[k]: the first splittable span at or after k (n when none)
};

enum class Filled { Fits, TooMany, Stuck };

// One filling of the pages at scale gives what every pass at that scale needs: pass i reads
// what page i would need to hold the span that opened page i + 1 (wants[i]).
Filled FillPages(const SpanRuns& runs, double scale, double d, double b, double c, std::int32_t pageCount,
                 std::vector<double>& wants)
{
    std::fill(wants.begin(), wants.end(), 0.0);
    std::int64_t j = 0;
    double u = b;
    const auto room = [&] { return (j == 0 ? (d - c) / scale : d / scale) - u; };
    std::size_t k = 0;
    // Past page pageCount no more pages need counting: the answer is "too many".
    while (k < runs.n && j < pageCount) {
        const GTPrintSpan& span = runs.spans[k];
        if (span.splittable) {
            double rest = span.extent;
            ++k;
            if (rest <= room()) {
                u += rest;
                continue;
            }
            // Cut page by page; a fresh page without room would cut for ever.
            const bool progress = d / scale - b > 0.0;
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
            wants[static_cast<std::size_t>(j)] = u + span.extent;
            ++j;
            u = b + span.extent;
            ++k;
            continue;
        }
        const std::size_t end = runs.FitRun(k, room());
        u += runs.sums[end] - runs.sums[k];
        k = end;
    }
    const std::int64_t needed = (k >= runs.n && u < c) ? j + 1 : j;
    return k >= runs.n && needed < pageCount ? Filled::Fits : Filled::TooMany;
}

// Fit-to ratio; an empty extent does not limit the scale.
double Ratio(double room, double extent)
{
    return extent > 0.0 ? room / extent : std::numeric_limits<double>::infinity();
}

// What the content of one page may fill: the printable area less the strips, every page's
// borders and the repeated header.
CQNRect PageRoom(const GTPrintLayoutRequest& request)
{
    CQNRect page = request.printable;
    page.Normalize();
    if (request.numberStrip)
        page.bottom -= kGTPrintStripHeight;
    if (request.titleStrip)
        page.top += kGTPrintStripHeight;
    if (request.legendStrip)
        page.bottom -= kGTPrintLegendHeight;
    if (request.borders == EGTPrintBorders::EveryPage) {
        page.left += request.borderWidth;
        page.right -= request.borderWidth;
        page.top += request.borderHeight;
        page.bottom -= request.borderHeight;
    }
    if (request.hasGrid)
        page.top += request.header;
    return page;
}

// The scale that fits the content on the pages asked for, or the actual size; 0 or less
// when nothing fits.
double FitScale(const GTPrintLayoutRequest& r, double W, double H)
{
    const bool outer = r.borders == EGTPrintBorders::Outer;
    const double drawingWidth = r.drawingExtent.right - r.drawingExtent.left;
    const double drawingHeight = r.drawingExtent.bottom - r.drawingExtent.top;
    const double bw = outer ? 2.0 * r.borderWidth : 0.0;
    const double bh = outer ? 2.0 * r.borderHeight : 0.0;
    double scale = 1.0;
    if (r.hasGrid && r.fit) {
        scale = std::min(Ratio(r.pagesAcross * W - bw, drawingWidth + r.gridExtent.Width()),
                         Ratio(r.pagesDown * H - bh, r.header * (r.pagesDown - 1) + r.gridExtent.Height()));
        std::vector<GTPrintSpan> acrossSpans = r.columns;
        acrossSpans.push_back({std::max(0.0, drawingWidth), true});
        GTFitPrintScale(scale, W, 0.0, outer ? r.borderWidth : 0.0, r.pagesAcross, acrossSpans.data(),
                        static_cast<std::int32_t>(acrossSpans.size()));
        GTFitPrintScale(scale, H, r.header, outer ? r.borderHeight : 0.0, r.pagesDown, r.rows.data(),
                        static_cast<std::int32_t>(r.rows.size()));
    } else if (!r.hasGrid && r.hasDrawing && r.fit) {
        scale = std::min(Ratio(r.pagesAcross * W - bw, drawingWidth), Ratio(r.pagesDown * H - bh, drawingHeight));
    }
    // Nothing to fit leaves the actual size.
    return std::isfinite(scale) ? scale : 1.0;
}

// A diagram's boxes along one axis, from the printed extent's start.
void BoxIntervals(const GTPrintLayoutRequest& r, std::vector<GTPrintInterval>& across,
                  std::vector<GTPrintInterval>& down)
{
    if (r.hasGrid || !r.hasDrawing || r.borders == EGTPrintBorders::Outer)
        return; // outer borders keep their own arithmetic
    for (const CQNRect& box : r.boxes) {
        across.push_back({box.left - r.drawingExtent.left, box.right - r.drawingExtent.left});
        down.push_back({box.top - r.drawingExtent.top, box.bottom - r.drawingExtent.top});
    }
}

// Column breaks: the grid's columns from x = 0, then the drawing. A page after the first
// starts with the key columns (keyWidth) when they are repeated.
EGTPrintRefusal BreakColumns(const GTPrintLayoutRequest& r, double pageW, const std::vector<GTPrintInterval>& boxes,
                             GTPrintLayout& layout)
{
    const bool outer = r.borders == EGTPrintBorders::Outer;
    const double scale = layout.scale;
    const double drawingWidth = r.drawingExtent.right - r.drawingExtent.left;
    const double keys = layout.keyWidth;
    layout.pagesAcross = 1;
    double e = outer ? r.borderWidth / scale : 0.0;
    double x = 0.0;
    for (std::size_t k = 0; k < r.columns.size(); ++k) {
        const GTPrintSpan& column = r.columns[k];
        if (pageW < column.extent)
            return EGTPrintRefusal::ColumnTooWide;
        if (pageW - e < column.extent) {
            ++layout.pagesAcross;
            layout.columnBreaks.push_back(x);
            e = keys + column.extent;
        } else {
            e += column.extent;
        }
        x += column.extent;
    }
    if (!r.hasGrid)
        layout.pagesAcross = 0;
    if (!r.hasDrawing || !(drawingWidth > kEpsilon) || r.drawingLeftOut) {
        layout.columnBreaks.push_back(x);
        return EGTPrintRefusal::None;
    }
    if (!boxes.empty()) {
        layout.columnBreaks = GTBreaksBetweenBoxes(drawingWidth, pageW, boxes);
        layout.pagesAcross = static_cast<std::int32_t>(layout.columnBreaks.size());
        return EGTPrintRefusal::None;
    }
    for (double g = drawingWidth; g > kEpsilon;) {
        // The first drawing page continues the grid's last page when that has room left; a
        // drawing alone always opens its first page (a left border is no page).
        if (!(e > kEpsilon && layout.pagesAcross > 0))
            ++layout.pagesAcross;
        const double step = pageW - e;
        e = 0.0;
        x += step;
        g -= step;
        if (outer && g < 0.0) {
            x -= r.borderWidth / scale;
            g += r.borderWidth / scale;
        }
        layout.columnBreaks.push_back(x);
    }
    return EGTPrintRefusal::None;
}

// Row breaks down a grid, header row included; e and k as BreakRows keeps them.
EGTPrintRefusal BreakGridRows(const GTPrintLayoutRequest& r, double pageH, GTPrintLayout& layout, double& y,
                              double& e, double& k)
{
    const bool outer = r.borders == EGTPrintBorders::Outer;
    layout.pagesDown = 1;
    y = r.header;
    for (const GTPrintSpan& row : r.rows) {
        // Every page repeats the header above its rows.
        if (pageH - r.header < row.extent)
            return EGTPrintRefusal::RowTooTall;
        if (outer && r.borderHeight / layout.scale <= pageH - e)
            k = y;
        if (pageH - r.header - e < row.extent) {
            ++layout.pagesDown;
            layout.rowBreaks.push_back(y);
            e = row.extent;
        } else {
            e += row.extent;
        }
        y += row.extent;
    }
    return EGTPrintRefusal::None;
}

// Row breaks down a drawing alone: pages overlap a little unless they end between boxes.
EGTPrintRefusal BreakDrawingRows(const GTPrintLayoutRequest& r, double pageH, const std::vector<GTPrintInterval>& boxes,
                                 GTPrintLayout& layout, double& y, double& k)
{
    const bool outer = r.borders == EGTPrintBorders::Outer;
    const double scale = layout.scale;
    layout.pagesDown = 0;
    const double stepDown = pageH - kDrawingOverlap;
    double g = r.drawingExtent.bottom - r.drawingExtent.top;
    if (g > kEpsilon && !(stepDown > (outer ? r.borderHeight / scale : 0.0)))
        return EGTPrintRefusal::RowTooTall;
    if (!boxes.empty() && g > kEpsilon) {
        layout.rowBreaks = GTBreaksBetweenBoxes(g, stepDown, boxes);
        layout.pagesDown = static_cast<std::int32_t>(layout.rowBreaks.size());
        y = layout.rowBreaks.back();
        g = 0.0;
    }
    while (g > kEpsilon) {
        ++layout.pagesDown;
        k = pageH;
        y += stepDown;
        g -= stepDown;
        if (outer && g < 0.0) {
            y -= r.borderHeight / scale;
            g += r.borderHeight / scale;
        }
        layout.rowBreaks.push_back(y);
    }
    return EGTPrintRefusal::None;
}

EGTPrintRefusal BreakRows(const GTPrintLayoutRequest& r, double pageH, const std::vector<GTPrintInterval>& boxes,
                          GTPrintLayout& layout)
{
    const bool outer = r.borders == EGTPrintBorders::Outer;
    double e = outer ? r.borderHeight / layout.scale : 0.0;
    double y = 0.0;
    double k = 0.0;
    const EGTPrintRefusal refusal =
        r.hasGrid ? BreakGridRows(r, pageH, layout, y, e, k) : BreakDrawingRows(r, pageH, boxes, layout, y, k);
    if (refusal != EGTPrintRefusal::None)
        return refusal;
    // The bottom border wants a page row of its own when the last one has no room for it.
    if (outer && r.borderHeight / layout.scale > pageH - e) {
        layout.rowBreaks.push_back(k);
        ++layout.pagesDown;
    }
    layout.rowBreaks.push_back(y);
    return EGTPrintRefusal::None;
}

// The key columns' width, when every other column fits a page beside them and they leave
// room: else 0 (nothing repeated).
double KeyWidth(const GTPrintLayoutRequest& r, double pageW)
{
    const auto keys = static_cast<std::size_t>(std::clamp<std::int32_t>(r.keyColumns, 0, std::int32_t(r.columns.size())));
    if (keys == 0 || keys == r.columns.size())
        return 0.0;
    double width = 0.0;
    for (std::size_t k = 0; k < keys; ++k)
        width += r.columns[k].extent;
    for (std::size_t k = keys; k < r.columns.size(); ++k)
        if (width + r.columns[k].extent > pageW)
            return 0.0;
    return width;
}

GTPrintLayout Refused(const GTPrintLayout& layout, EGTPrintRefusal refusal)
{
    GTPrintLayout refused;
    refused.refusal = refusal;
    refused.printable = layout.printable;
    refused.gridExtent = layout.gridExtent;
    refused.drawingExtent = layout.drawingExtent;
    refused.header = layout.header;
    refused.borderWidth = layout.borderWidth;
    refused.borderHeight = layout.borderHeight;
    return refused;
}

} // namespace

void GTFitPrintScale(double& scale, double pageExtent, double startOffset, double border, std::int32_t pageCount,
                     const GTPrintSpan* spans, std::int32_t spanCount)
{
    const double d = pageExtent;
    const std::size_t n = spans && spanCount > 0 ? static_cast<std::size_t>(spanCount) : 0;
    for (std::size_t k = 0; k < n; ++k)
        if (!spans[k].splittable && d / scale < spans[k].extent)
            scale = d / spans[k].extent;

    const SpanRuns runs(spans, n);
    // A pass that leaves the scale as it was reuses the last filling.
    const std::size_t passes = pageCount > 0 ? static_cast<std::size_t>(pageCount) : 0;
    std::vector<double> wants(passes, 0.0);
    Filled filled = Filled::TooMany;
    bool current = false;
    for (std::size_t pass = 0; pass < passes; ++pass) {
        if (!current) {
            filled = FillPages(runs, scale, d, startOffset, border, pageCount, wants);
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

GTPrintLayout GTLayOutPrint(const GTPrintLayoutRequest& request)
{
    GTPrintLayout layout;
    layout.printable = request.printable;
    layout.gridExtent = request.gridExtent;
    layout.drawingExtent = request.drawingExtent;
    layout.header = request.hasGrid ? request.header : 0.0;
    layout.borderWidth = request.borderWidth;
    layout.borderHeight = request.borderHeight;

    // Pages that leave no room (margins, strips or borders wider than the paper) would cut
    // nothing off per step: refused like a column or row too large.
    const CQNRect page = PageRoom(request);
    const double W = page.Width();
    const double H = page.Height();
    const bool outer = request.borders == EGTPrintBorders::Outer;
    if (!(W > 0.0) || (outer && !(W > 2.0 * request.borderWidth)))
        return Refused(layout, EGTPrintRefusal::ColumnTooWide);
    if (!(H > 0.0) || (outer && !(H > 2.0 * request.borderHeight)))
        return Refused(layout, EGTPrintRefusal::RowTooTall);

    layout.scale = FitScale(request, W, H);
    if (!(layout.scale > 0.0))
        return Refused(layout, EGTPrintRefusal::ColumnTooWide);
    const double pageW = W / layout.scale;
    const double pageH = H / layout.scale;

    std::vector<GTPrintInterval> boxesAcross, boxesDown;
    BoxIntervals(request, boxesAcross, boxesDown);
    layout.keyWidth = KeyWidth(request, pageW);
    EGTPrintRefusal refusal = BreakColumns(request, pageW, boxesAcross, layout);
    // Fit to pages: the pages asked for win over the repeated keys.
    if (refusal == EGTPrintRefusal::None && layout.keyWidth > 0.0 && request.fit &&
        layout.pagesAcross > request.pagesAcross) {
        layout.keyWidth = 0.0;
        layout.columnBreaks.clear();
        refusal = BreakColumns(request, pageW, boxesAcross, layout);
    }
    if (refusal != EGTPrintRefusal::None)
        return Refused(layout, refusal);
    if (const EGTPrintRefusal refusal = BreakRows(request, pageH, boxesDown, layout); refusal != EGTPrintRefusal::None)
        return Refused(layout, refusal);
    if (!boxesAcross.empty())
        layout.printedPages = GTPagesWithBoxes(layout.columnBreaks, layout.rowBreaks, boxesAcross, boxesDown);
    return layout;
}
