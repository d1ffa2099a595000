#pragma once
// The pages of a printed view as plain numbers: the page's room and the spans of the view
// (grid columns and rows, the drawing's extent, a diagram's boxes) in; the scale and the page
// breaks out. Nothing here reads a grid, a drawing, the settings or the printer:
// CGTViewController::Paginate gathers the request, and the page printer (views/GTPagePrinter.h)
// draws what the breaks cut.
//
// Units: view units (pixels of the screen at 100 %) throughout; the breaks are in the
// unscaled view: x across the grid's columns and then the drawing, y down the grid with its
// header row (a drawing alone from 0).

#include "kernel/QNGeometry.h"

#include <cstdint>
#include <vector>

// One span of the print scale search: a column or row extent, and whether a page break may
// cut it.
struct GTPrintSpan {
    double extent = 0.0;
    bool splittable = false;
};

// Lowers scale until every whole span fits one page and the spans, filled page by page (each
// page starting at startOffset, the first one border narrower), need fewer than pageCount
// pages, or pageCount passes have run. Each pass lowers the scale so that the page of its
// number holds the span that opened the next page. A pass visits the pages, not every span:
// runs of whole spans are measured through their prefix sums.
void GTFitPrintScale(double& scale, double pageExtent, double startOffset, double border, std::int32_t pageCount,
                     const GTPrintSpan* spans, std::int32_t spanCount);

enum class EGTPrintBorders { None, EveryPage, Outer };

struct GTPrintLayoutRequest {
    CQNRect printable;           // the paper less its margins
    bool titleStrip = false;     // a title above every page's content
    bool numberStrip = false;    // a page number below it
    bool legendStrip = false;    // the legend of bar shapes below it
    EGTPrintBorders borders = EGTPrintBorders::None;
    double borderWidth = 0.0;    // of the left and right borders
    double borderHeight = 0.0;   // of the top and bottom ones
    bool fit = false;            // fit to pagesAcross x pagesDown, else actual size
    std::int32_t pagesAcross = 1;
    std::int32_t pagesDown = 1;

    bool hasGrid = false;
    double header = 0.0;              // the grid's header row, repeated above every page's rows
    CQNRect gridExtent;               // the grid's content
    std::vector<GTPrintSpan> columns; // the grid's columns, left to right
    // The leading columns that tell the rows apart (row number, name): every later page of
    // grid columns repeats them at its left, as every page repeats the header row.
    std::int32_t keyColumns = 0;
    std::vector<GTPrintSpan> rows;    // its visible rows below the header, top to bottom

    bool hasDrawing = false;
    bool drawingLeftOut = false;  // only the grid's columns are printed
    CQNRect drawingExtent;        // the printed part of the drawing, in the drawing's units
    // The boxes of a drawing printed without a grid, in the drawing's units: its pages end
    // between them, and pages no box meets are left out. None: the pages end where the page
    // size says.
    std::vector<CQNRect> boxes;
};

enum class EGTPrintRefusal { None, ColumnTooWide, RowTooTall };

struct GTPrintLayout {
    // Set when something cannot be printed; then there are no pages.
    EGTPrintRefusal refusal = EGTPrintRefusal::None;
    double scale = 1.0;  // view units to page units
    std::int32_t pagesAcross = 0;
    std::int32_t pagesDown = 0;
    std::vector<double> columnBreaks; // x where page column k ends
    std::vector<double> rowBreaks;    // y where page row k ends
    // The page cells (row * across + column) that are printed, in order; empty: every one.
    std::vector<std::int32_t> printedPages;

    // What the request said and the page printer draws by.
    CQNRect printable;
    CQNRect gridExtent;
    CQNRect drawingExtent;
    double header = 0.0;
    double keyWidth = 0.0;    // the key columns repeated on later pages of grid columns; 0: none
    double borderWidth = 0.0;
    double borderHeight = 0.0;

    // The key columns' width on page column c: on the pages after the first that show grid
    // columns.
    double KeyWidthOn(std::int32_t c) const
    {
        if (c <= 0 || keyWidth <= 0.0 || c > static_cast<std::int32_t>(columnBreaks.size()))
            return 0.0;
        return columnBreaks[static_cast<std::size_t>(c - 1)] < gridExtent.Width() ? keyWidth : 0.0;
    }

    std::int32_t ContentPageCount() const
    {
        return printedPages.empty() ? pagesAcross * pagesDown : static_cast<std::int32_t>(printedPages.size());
    }
};

// The title and page-number strips and the legend strip take this much of a page.
inline constexpr double kGTPrintStripHeight = 20.0;
inline constexpr double kGTPrintLegendHeight = 50.0;

GTPrintLayout GTLayOutPrint(const GTPrintLayoutRequest& request);
