/*
 * Draws one printed page of a grid, a drawing to its right, or either alone. PrintPage turns the
 * page number into a cell of a table of pagesAcross by pagesDown pages and passes a page rectangle
 * along: DrawFrame draws borders, title and page number and shrinks the rectangle by what they
 * take, DrawContent fills what is left, and the legend comes last. The column breaks run along one
 * axis on which the grid comes first and the drawing begins at the grid's width. Transforms and
 * clips are pushed and popped in pairs, so a page leaves none behind.
 */
#include "views/print/GTPagePrinter.h"

#include "appdata/GTApplicationData.h"
#include "appdata/GTPrintingProperties.h"
#include "appdata/GTTexts.h"
#include "controls/grid/QNGridControl.h"
#include "drawing/kernel/QNDDrawManager.h"
#include "framework/QNApplication.h"
#include "graphics/TMGraphics.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

constexpr std::uint32_t kCentred = TM_TEXT_HCENTER | TM_TEXT_VCENTER;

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
    // The clip is set after the translation, so it is in the view's own coordinates, like
    // everything draw does. With part.left 300 and x 20 the shift is -280, and view position 300
    // lands at 20.
    g.PushTransform();
    g.Translate(x - part.left, y - part.top);
    g.PushClipRect(part.left, part.top, part.Width(), part.Height());
    draw(part);
    g.PopClip();
    g.PopTransform();
}

struct LegendSample {
    // Points to the text's id, whose text is fetched at each draw, although the table of samples
    // is built only once.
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
    // The legend fills the 40 units above bottom: its two rows start at bottom - 40 and bottom -
    // 20, and each sample is 10 high.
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
        // Labels are not measured but get a fixed width of 100. The phase label runs from left +
        // 50 to left + 150, just short of the next sample at left + 160.
        DrawText(g, CQNRect(x + s.labelDx, y, x + s.labelDx + 100.0, y + 10.0), s.label->Text(), font,
                 TM_TEXT_VCENTER);
    }
}

// Where page column or row i ends; before is where the first one starts.
double BreakAt(const std::vector<double>& breaks, std::int32_t i, double before)
{
    // With breaks {400, 750} and before 0, i = -1 gives 0, i = 0 gives 400, and both 1 and 2 give
    // 750. An index past the end therefore makes an empty range instead of a read outside the
    // vector.
    return i < 0 ? before : i < static_cast<std::int32_t>(breaks.size()) ? breaks[static_cast<std::size_t>(i)]
                                                                          : (breaks.empty() ? before : breaks.back());
}

// The title or the regular font of the application; the default font without one.
const CTMFont& PrintFont(bool title)
{
    // Static, because the function returns a reference that has to outlive the call.
    static const CTMFont defaultFont;
    CGTApplicationData* app = GetApplicationData();
    const CTMFont* font = !app ? nullptr
                          : title ? app->GetFontSource().GetTitleFont(true)
                                  : app->GetFontSource().GetRegularFont(true);
    return font ? *font : defaultFont;
}

// View units onto printer dots, undone by ~PrinterUnits.
struct PrinterUnits {
    explicit PrinterUnits(ITMGraphics& g) : g(g)
    {
        const CQNPrinterInfo& printer = GetQNApplication()->GetPrinterInfo();
        // Pushed even when a resolution is missing, because the destructor pops in either case.
        g.PushTransform();
        // A zero resolution would divide by zero or scale everything to nothing, so the page then
        // stays unscaled. With 96 dpi on screen and 600 on the printer the factor is 6.25: 96 view
        // units cover 600 dots.
        if (printer.screenDpiX > 0.0 && printer.screenDpiY > 0.0 && printer.printerDpiX > 0.0 &&
            printer.printerDpiY > 0.0) {
            g.Scale(printer.printerDpiX / printer.screenDpiX, printer.printerDpiY / printer.screenDpiY);
            g.SetFontDpi(printer.screenDpiY);
        }
    }
    ~PrinterUnits()
    {
        g.SetFontDpi(0.0);
        g.PopTransform();
    }
    // A copy would pop the transform a second time.
    PrinterUnits(const PrinterUnits&) = delete;
    PrinterUnits& operator=(const PrinterUnits&) = delete;
    ITMGraphics& g;
};

} // namespace

// Either view may be null: DrawContent leaves out the part whose view is missing.
CGTPagePrinter::CGTPagePrinter(const GTPrintLayout& layout, CQNGridControl* grid, CQNDDrawManager* drawManager,
                               bool legend, std::u16string title)
    : m_layout(layout), m_grid(grid), m_drawManager(drawManager), m_legend(legend), m_title(std::move(title))
{
}

// pageNumber counts from 1, and lower numbers draw nothing. When the title has its own page, page
// 1 holds only the title and n starts again at 1 on page 2, so the title page is not counted in
// the printed page numbers.
void CGTPagePrinter::PrintPage(std::int32_t pageNumber, const CGTPrintingProperties& settings,
                               ITMGraphics& g) const
{
    if (pageNumber < 1)
        return;
    // Lives to the end of the method, so the early return after the title page restores the
    // graphics too.
    const PrinterUnits units(g);
    // A copy, because DrawFrame moves its edges inwards while the layout's rectangle must stay
    // whole for the next page.
    CQNRect page = m_layout.printable;
    page.Normalize();
    std::int32_t n = pageNumber;
    if (settings.GetTitleMode() == CGTPrintingProperties::PartOwnPage) {
        if (n == 1) {
            DrawText(g, page, m_title, PrintFont(true), kCentred);
            return;
        }
        --n;
    }
    const std::int32_t cell = CellOfPage(n);
    const std::int32_t across = m_layout.pagesAcross;
    // Without columns there is nothing to divide by. Setting r to pagesDown skips frame and
    // content and leaves only the legend to consider.
    const std::int32_t c = across > 0 ? cell % across : 0;
    const std::int32_t r = across > 0 ? cell / across : m_layout.pagesDown;
    if (r < m_layout.pagesDown) {
        DrawFrame(g, settings, n, c, r, page);
        DrawContent(g, settings, c, r, page);
    }
    DrawLegendIfDue(g, settings, c, r, page);
}

// Cells count row by row from 0. With 3 pages across, 2 down and printedPages {0, 1, 4}, page 3 is
// cell 4 (column 1, row 1). Page 4 is past the list and gets cell 6, which is row 2, below the
// table, where the legend's own page is drawn. An empty list means that no cell is skipped.
std::int32_t CGTPagePrinter::CellOfPage(std::int32_t n) const
{
    const std::vector<std::int32_t>& printed = m_layout.printedPages;
    const std::int32_t cell = n - 1;
    if (printed.empty())
        return cell;
    return cell < static_cast<std::int32_t>(printed.size()) ? printed[static_cast<std::size_t>(cell)]
                                                            : m_layout.pagesAcross * m_layout.pagesDown;
}

// page goes in as the printable area and comes out as the room left for content, so the order of
// the steps decides the nesting: borders outside, then the title strip, then the page number
// strip.
void CGTPagePrinter::DrawFrame(ITMGraphics& g, const CGTPrintingProperties& settings, std::int32_t n, std::int32_t c,
                               std::int32_t r, CQNRect& page) const
{
    const double bw = m_layout.borderWidth;
    const double bh = m_layout.borderHeight;
    const CTMPen verticalPen(TM_COLOR::Rgb(0, 0, 0), bw);
    const CTMPen horizontalPen(TM_COLOR::Rgb(0, 0, 0), bh);
    const std::int32_t borderMode = settings.GetBorderMode();
    const bool every = borderMode == CGTPrintingProperties::PartEveryPage;
    // For borders, PartOwnPage means one border around the whole table: with 3 pages across,
    // column 0 gets the left line and column 2 the right one.
    const bool outer = borderMode == CGTPrintingProperties::PartOwnPage;
    if (every || (outer && c == 0)) {
        // A pen bw wide centred at bw / 2 covers exactly the strip that is then taken off the
        // page.
        StrokeLine(g, page.left + bw / 2, page.top, page.left + bw / 2, page.bottom, verticalPen);
        page.left += bw;
    }
    if (every || (outer && c == m_layout.pagesAcross - 1)) {
        StrokeLine(g, page.right - bw / 2, page.top, page.right - bw / 2, page.bottom, verticalPen);
        page.right -= bw;
    }
    if (every || (outer && r == 0)) {
        // The side lines have already narrowed the page, so this line runs between them without
        // overlap.
        StrokeLine(g, page.left, page.top + bh / 2, page.right, page.top + bh / 2, horizontalPen);
        page.top += bh;
    }
    if (every || (outer && r == m_layout.pagesDown - 1)) {
        StrokeLine(g, page.left, page.bottom - bh / 2, page.right, page.bottom - bh / 2, horizontalPen);
        page.bottom -= bh;
    }
    const CTMFont& titleFont = PrintFont(true);
    if (settings.GetTitleMode() == CGTPrintingProperties::PartEveryPage) {
        DrawText(g, CQNRect(page.left, page.top, page.right, page.top + kGTPrintStripHeight), m_title,
                 titleFont, kCentred);
        page.top += kGTPrintStripHeight;
    }
    if (settings.GetPrintPageNumbers()) {
        // Summed in 64 bits, since a large first page number plus n could overflow 32. A first
        // number of 5 gives 5 on n = 1.
        const std::int64_t number = std::int64_t{settings.GetFirstPageNumber()} + n - 1;
        std::u16string text = GTText::CaptionForPage.Text();
        for (char ch : std::to_string(number))
            text += static_cast<char16_t>(ch);
        text.resize(std::min<std::size_t>(text.size(), 256));
        DrawText(g, CQNRect(page.left, page.bottom - kGTPrintStripHeight, page.right, page.bottom), text, titleFont,
                 kCentred);
        StrokeLine(g, page.left, page.bottom - kGTPrintStripHeight, page.right, page.bottom - kGTPrintStripHeight,
                   CTMPen(TM_COLOR::Rgb(0, 0, 0), 1.0));
        page.bottom -= kGTPrintStripHeight;
    }
}

void CGTPagePrinter::DrawContent(ITMGraphics& g, const CGTPrintingProperties& settings, std::int32_t c, std::int32_t r,
                                 const CQNRect& page) const
{
    // Column c covers x0 to x1, from the previous break to its own. Rows start at the header's
    // height instead of 0, because the header is repeated on the pages and is not part of the
    // rows.
    const double x0 = BreakAt(m_layout.columnBreaks, c - 1, 0.0);
    const double x1 = BreakAt(m_layout.columnBreaks, c, 0.0);
    const double y0 = BreakAt(m_layout.rowBreaks, r - 1, m_layout.header);
    const double y1 = BreakAt(m_layout.rowBreaks, r, m_layout.header);
    const bool scaled = settings.scalingMode == 1;
    if (scaled) {
        // Scales about the page's top left corner, which stays in place: with page.left 20 and
        // scale 0.5, x = 120 comes out at 70. Frame and legend are drawn outside this transform
        // and keep their size.
        g.PushTransform();
        g.Translate(page.left, page.top);
        g.Scale(m_layout.scale, m_layout.scale);
        g.Translate(-page.left, -page.top);
    }
    // A later page of grid columns starts with the key columns; its own columns follow them.
    CQNRect rest = page;
    if (const double keys = m_layout.KeyWidthOn(c); m_grid && keys > 0.0) {
        DrawGridPart(g, page, 0.0, keys, y0, y1);
        rest.left += keys;
    }
    // Both conditions hold on a page where the grid ends and the drawing begins; each part then
    // draws its own share of x0 .. x1.
    if (m_grid && x0 < m_layout.gridExtent.Width())
        DrawGridPart(g, rest, x0, x1, y0, y1);
    if (m_drawManager && x1 > m_layout.gridExtent.Width())
        DrawDrawingPart(g, rest, x0, x1, y0, y1);
    if (scaled)
        g.PopTransform();
}

// Draws the header strip for these columns at the top of the page and the rows y0 .. y1 below it,
// so the header shows on later pages too. Edges stop one unit short of x1 and y1, where the next
// page takes over.
void CGTPagePrinter::DrawGridPart(ITMGraphics& g, const CQNRect& page, double x0, double x1, double y0,
                                  double y1) const
{
    const CTMPen framePen;
    const double header = m_layout.header;
    const CQNRect& ge = m_layout.gridExtent;
    const CQNRect head(ge.left + x0, ge.top, ge.left + x1 - 1.0, ge.top + header - 1.0);
    DrawPartAt(g, head, page.left, page.top, [&](const CQNRect& part) {
        m_grid->Draw(&g, part);
        StrokeRect(g, part.left, part.top, part.right, part.bottom, framePen);
    });
    const CQNRect body(ge.left + x0, ge.top + y0, std::min(ge.left + x1 - 1.0, ge.right),
                       std::min(ge.top + y1 - 1.0, ge.bottom));
    DrawPartAt(g, body, page.left, page.top + header, [&](const CQNRect& part) {
        m_grid->Draw(&g, part);
        // The rectangle reaches up over the header, but the clip ends at part.top, so its top edge
        // does not show here. The bottom edge is raised by one to stay inside the clip.
        StrokeRect(g, part.left, part.top - header, part.right, part.bottom - 1.0, framePen);
    });
}

// Converts x0 .. x1 from the shared axis to the drawing's own coordinates by taking off the grid's
// width.
void CGTPagePrinter::DrawDrawingPart(ITMGraphics& g, const CQNRect& page, double x0, double x1, double y0,
                                     double y1) const
{
    const CTMPen framePen;
    const double header = m_layout.header;
    const double gridWidth = m_layout.gridExtent.Width();
    const CQNRect& de = m_layout.drawingExtent;
    double left = x0 - gridWidth + de.left;
    const double right = x1 - gridWidth + de.left;
    double shift = 0.0;
    // The page begins inside the grid, so the drawing starts further right. With a grid 400 wide
    // and x0 = 300, shift is 100: the drawing's left edge lands 100 units into the page, right
    // after the last grid column.
    if (left < de.left) {
        shift = de.left - left;
        left = de.left;
    }
    const double at = page.left + shift;
    double top = page.top;
    // Beside a grid, the top strip of the drawing is repeated on each page like the grid's header,
    // and the body moves down by the same height to keep rows level. A drawing alone has no such
    // strip.
    if (m_grid) {
        const CQNRect strip(left, de.top, right, std::min(de.top + header, m_layout.gridExtent.bottom));
        DrawPartAt(g, strip, at, top, [&](const CQNRect& part) { m_drawManager->Paint(g, &part); });
        top += header;
    }
    double bottom = de.top + y1 - 1.0;
    // Keeps the drawing from running on below the last grid row.
    if (m_grid)
        bottom = std::min(bottom, m_layout.gridExtent.bottom);
    const CQNRect body(left, de.top + y0, right, bottom);
    DrawPartAt(g, body, at, top, [&](const CQNRect& part) {
        m_drawManager->Paint(g, &part);
        if (m_grid)
            StrokeRect(g, part.left, part.top - header, part.right, part.bottom, framePen);
    });
}

// page is what DrawFrame left over, so a legend strip sits above the page number. On the legend's
// own page DrawFrame has not run, and the legend stands at the bottom of the full printable area.
void CGTPagePrinter::DrawLegendIfDue(ITMGraphics& g, const CGTPrintingProperties& settings, std::int32_t c,
                                     std::int32_t r, const CQNRect& page) const
{
    if (!m_legend)
        return;
    const std::int32_t legendMode = settings.GetLegendMode();
    // The strip appears only on pages that show some of the drawing, that is, whose column ends
    // beyond the grid's width.
    const bool strip = legendMode == CGTPrintingProperties::PartEveryPage && m_drawManager &&
                       c < m_layout.pagesAcross && r < m_layout.pagesDown &&
                       BreakAt(m_layout.columnBreaks, c, 0.0) > m_layout.gridExtent.Width();
    const bool ownPage = legendMode == CGTPrintingProperties::PartOwnPage && r >= m_layout.pagesDown;
    if (!strip && !ownPage)
        return;
    const CTMPen framePen;
    if (strip)
        StrokeLine(g, page.left, page.bottom - kGTPrintLegendHeight, page.right, page.bottom - kGTPrintLegendHeight,
                   framePen);
    DrawLegend(g, page.left, page.bottom, PrintFont(false), framePen);
}
