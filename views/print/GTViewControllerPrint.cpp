// The print path every view controller shares: it gathers what the view shows into a print
// layout request, and prints the pages through the page printer.
//
// Units: the page is laid out in view units (pixels of the screen at 100 %); margins and the
// border width are tenths of a millimetre turned into view units at the screen's resolution.
#include "views/GTViewController.h"

#include "appdata/GTPrintingProperties.h"
#include "appdata/GTTexts.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlColumnHeader.h"
#include "controls/grid/QNGridControlRow.h"
#include "framework/QNApplication.h"
#include "framework/QNMessageBox.h"
#include "model/GTDocument.h"
#include "views/print/GTPagePrinter.h"

#include <algorithm>

namespace {

// An inch is 254 tenths of a millimetre, so this times the screen's dots per inch gives view units
// per tenth: at 96 dpi a margin of 254 becomes 96 units.
constexpr double kTenthMmToInch = 1.0 / 254.0;
constexpr std::uint32_t kWarningOk = 0x301;
constexpr int kNumberColumn = 0;
constexpr int kNameColumn = 1;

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

EGTPrintBorders BordersOf(const CGTPrintingProperties& settings)
{
    switch (settings.GetBorderMode()) {
    case CGTPrintingProperties::PartEveryPage: return EGTPrintBorders::EveryPage;
    case CGTPrintingProperties::PartOwnPage: return EGTPrintBorders::Outer;
    default: return EGTPrintBorders::None;
    }
}

// The paper less the margins, and the page settings, in view units.
void ReadPage(const CGTPrintingProperties& settings, GTPrintLayoutRequest& request)
{
    const CQNPrinterInfo& printer = GetQNApplication()->GetPrinterInfo();
    const double sx = printer.screenDpiX * kTenthMmToInch;
    const double sy = printer.screenDpiY * kTenthMmToInch;
    // Printer dots become view units through the ratio of the resolutions: 4800 dots at 600 dpi on
    // a 96 dpi screen are 768 units. The test keeps a printer without a resolution from dividing
    // by zero.
    const double toViewX = printer.printerDpiX > 0.0 ? printer.screenDpiX / printer.printerDpiX : 0.0;
    const double toViewY = printer.printerDpiY > 0.0 ? printer.screenDpiY / printer.printerDpiY : 0.0;
    request.printable = CQNRect(settings.leftMargin * sx, settings.topMargin * sy,
                                printer.widthDots * toViewX - settings.rightMargin * sx,
                                printer.heightDots * toViewY - settings.bottomMargin * sy);
    request.titleStrip = settings.GetTitleMode() == CGTPrintingProperties::PartEveryPage;
    request.numberStrip = settings.GetPrintPageNumbers();
    request.borders = BordersOf(settings);
    // One width setting serves both directions, but each is converted with its own resolution, so
    // the border keeps its physical thickness where the two differ.
    request.borderWidth = settings.GetBorderWidth() * sx;
    request.borderHeight = settings.GetBorderWidth() * sy;
    request.fit = settings.scalingMode == 1;
    // The fit multiplies the page's room by these counts, so a zero would bring the scale down to
    // zero and the print would be refused.
    request.pagesAcross = std::clamp(settings.pagesAcross, 1, CGTPrintingProperties::kMaxPages);
    request.pagesDown = std::clamp(settings.pagesDown, 1, CGTPrintingProperties::kMaxPages);
}

// The grid's header, columns and visible rows.
void ReadGrid(const CQNGridControl& grid, GTPrintLayoutRequest& request)
{
    request.hasGrid = true;
    request.header = HeaderHeightOf(grid);
    request.gridExtent = CQNRect(0.0, 0.0, grid.GetContentRight(), grid.GetContentBottom());
    // Every view's grid has the row number as column 0 and the name as column 1: where they
    // lead the displayed columns, they are the keys later pages repeat.
    bool leading = true;
    // The keys are counted as a prefix: the first visible column that is neither number nor name
    // ends the run for good. Columns of no width do not end it and are counted in. Indices 0, 1, 5
    // give 2 key columns; 5, 0, 1 give none; 0, a hidden 7, 1, 5 give 3.
    for (const CQNGridLayoutColumn& column : grid.GetLayoutColumns()) {
        request.columns.push_back({column.width, false});
        const int index = column.column ? column.column->GetColumnIndex() : -1;
        leading = leading && (index == kNumberColumn || index == kNameColumn || !(column.width > 0.0));
        if (leading)
            request.keyColumns = static_cast<std::int32_t>(request.columns.size());
    }
    const std::vector<CQNGridLayoutRow>& layout = grid.GetLayoutRows();
    // The fixed rows are skipped because the header travels in request.header, which the layout
    // adds to every page; listing it here too would count it twice.
    for (std::size_t i = static_cast<std::size_t>(std::max(0, grid.GetFixedRowCount())); i < layout.size(); ++i)
        if (layout[i].row && layout[i].row->IsVisible())
            request.rows.push_back({layout[i].row->GetHeight(), false});
}

} // namespace

bool CGTViewController::HasDataRow(const CQNGridControl* grid)
{
    return grid && grid->GetFullRowCount() > grid->GetFixedRowCount();
}

// Returns a reference, possibly to the argument itself, so the caller must keep fallback alive as
// long as it uses the result. The fallback serves when there is no document or its properties are
// of another type.
const CGTPrintingProperties& CGTViewController::GetPrintSettings(const CGTPrintingProperties& fallback) const
{
    const auto* settings = m_document ? dynamic_cast<const CGTPrintingProperties*>(m_document->GetPrintingProperties())
                                      : nullptr;
    return settings ? *settings : fallback;
}

// Gathers the request, lays it out and builds the printer that PrintPage uses. On a refusal it
// shows a message and leaves a page count of 0 and no printer.
void CGTViewController::Paginate(CQNGridControl* grid, CQNDDrawManager* drawManager, std::int32_t& pageCount)
{
    pageCount = 0;
    // The old printer refers to m_layout, which is replaced below, so it goes first. This also
    // keeps a refused print from drawing with the printer of an earlier one.
    m_pagePrinter.reset();
    const CGTPrintingProperties fallback(m_document);
    const CGTPrintingProperties& settings = GetPrintSettings(fallback);
    GTPrintLayoutRequest request;
    ReadPage(settings, request);
    const bool legend = HasPrintLegend();
    request.legendStrip = legend && settings.GetLegendMode() == CGTPrintingProperties::PartEveryPage;
    if (grid)
        ReadGrid(*grid, request);
    // The drawing's extent may depend on the grid's.
    m_layout = GTPrintLayout();
    // GetPrintDrawingExtent is not handed the request, so the grid's extent has to be in the fresh
    // layout before that call; the real layout overwrites it afterwards.
    m_layout.gridExtent = request.gridExtent;
    request.hasDrawing = drawManager != nullptr;
    request.drawingExtent = GetPrintDrawingExtent(settings);
    request.drawingLeftOut = settings.GetPrintRange() == CGTPrintingProperties::RangeColumns;
    if (!grid && drawManager)
        request.boxes = GetPrintBoxes();

    m_layout = GTLayOutPrint(request);
    switch (m_layout.refusal) {
    case EGTPrintRefusal::ColumnTooWide: return ShowPrintMessage(GTText::MessagePrintColumnTooWide);
    case EGTPrintRefusal::RowTooTall: return ShowPrintMessage(GTText::MessagePrintRowTooTall);
    case EGTPrintRefusal::None: break;
    }
    // Only a grid printed alone may drop pages by its text, since with a drawing a page of empty
    // columns can still show part of the drawing.
    if (grid && !drawManager)
        m_layout.printedPages = PagesWithText(*grid);
    // The default title is the program's name; the view's own name says more.
    std::u16string title = settings.GetTitleText();
    if (title == GTText::ApplicationName.Text())
        if (std::u16string own = GetPrintTitle(); !own.empty())
            title = std::move(own);
    // The printer keeps a reference to m_layout, not a copy, so the layout must stay in place
    // until the next Paginate.
    m_pagePrinter = std::make_unique<CGTPagePrinter>(m_layout, grid, drawManager, legend, std::move(title));
    // Pages of their own for title and legend come on top of the content cells: 3 across by 2 down
    // with both makes 8. PrintPage numbers its pages by the same total.
    pageCount = m_layout.ContentPageCount();
    if (settings.GetTitleMode() == CGTPrintingProperties::PartOwnPage)
        ++pageCount;
    if (legend && settings.GetLegendMode() == CGTPrintingProperties::PartOwnPage)
        ++pageCount;
}

// Finds the page columns in which some visible row below the header has text, and lists their
// cells for every page row. A column counts only for the page it starts on, so key columns
// repeated on a later page do not by themselves keep that page.
std::vector<std::int32_t> CGTViewController::PagesWithText(const CQNGridControl& grid) const
{
    std::vector<char> used(static_cast<std::size_t>(std::max(0, m_layout.pagesAcross)), 0);
    const std::vector<CQNGridLayoutRow>& rows = grid.GetLayoutRows();
    const auto fixed = static_cast<std::size_t>(std::max(0, grid.GetFixedRowCount()));
    for (const CQNGridLayoutColumn& column : grid.GetLayoutColumns()) {
        if (!column.column || !(column.width > 0.0))
            continue;
        // The number of breaks at or before the column's left edge is its page: with breaks 300
        // and 550, a column starting at 300 is on page 1, not 0.
        const auto it = std::upper_bound(m_layout.columnBreaks.begin(), m_layout.columnBreaks.end(), column.left);
        const auto page = static_cast<std::size_t>(it - m_layout.columnBreaks.begin());
        // One column with text settles a page, so the cells of its other columns need not be read.
        if (page >= used.size() || used[page])
            continue;
        const int index = column.column->GetColumnIndex();
        for (std::size_t i = fixed; i < rows.size() && !used[page]; ++i) {
            const CQNGridControlRow* row = rows[i].row;
            const CQNGridControlCell* cell = row && row->IsVisible() ? row->GetCell(index) : nullptr;
            used[page] = cell && !cell->GetText().empty();
        }
    }
    // An empty list means that every page is printed. That is right when all page columns have
    // text, and when none has, it prints the blank grid instead of nothing.
    if (std::find(used.begin(), used.end(), 0) == used.end() || std::find(used.begin(), used.end(), 1) == used.end())
        return {};
    std::vector<std::int32_t> pages;
    // Going row by row gives the cell numbers in ascending order: 3 across, 2 down with page
    // columns 0 and 2 used gives 0, 2, 3, 5.
    for (std::int32_t r = 0; r < m_layout.pagesDown; ++r)
        for (std::int32_t c = 0; c < m_layout.pagesAcross; ++c)
            if (used[static_cast<std::size_t>(c)])
                pages.push_back(r * m_layout.pagesAcross + c);
    return pages;
}

void CGTViewController::PrintPage(std::int32_t page, ITMGraphics* graphics)
{
    // Without a successful Paginate before it there is no printer, and the call draws nothing.
    if (!graphics || !m_pagePrinter)
        return;
    const CGTPrintingProperties fallback(m_document);
    // The settings are fetched again for each page while the breaks stay those of the last
    // Paginate, so a change of settings needs a new Paginate before printing goes on.
    m_pagePrinter->PrintPage(page, GetPrintSettings(fallback), *graphics);
}
