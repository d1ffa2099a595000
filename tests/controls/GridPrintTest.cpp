// Printing geometry of the grid: the scale that fits the content onto the pages, the part
// each page shows, and printing through the host window.
#include "GridHostFixture.h"

#include "framework/QNApplication.h"
#include "framework/QNDocument.h"
#include "tests/support/RecordingGraphics.h"
#include "tests/support/TestSupport.h"

#include <QPrinter>

#include <filesystem>

using namespace qn::test;

namespace {

// No header: the content is columns of the given widths and rows of 20.
struct PrintGrid : GridFixture {
    // Columns and rows go in under one update, so the grid is complete when the constructor
    // returns. The content is then the sum of the widths by 20 times the row count: {1000, 1000}
    // and 10 rows make 2000 by 200.
    PrintGrid(std::initializer_list<double> widths, int rows)
    {
        Grid().BeginUpdate();
        for (double w : widths)
            Grid().AddColumn(w, u"C");
        for (int r = 0; r < rows; ++r)
            Grid().InsertNode(&Root(), -1);
        Grid().EndUpdate();
    }
};

// Margins are left at their defaults, and the expected scales below hold for a print rectangle
// that fills the whole page.
CQNPrintingProperties Pages(int across, int down)
{
    CQNPrintingProperties settings;
    settings.pagesAcross = across;
    settings.pagesDown = down;
    return settings;
}

} // namespace

// The scale is 0.8 times the smaller of the two ratios of page extent to content extent. For 80
// rows, 800 * 0.8 / 1600 gives 0.4 while the width would allow 8, so the height decides. For a
// width of 500, 1000 * 0.8 / 500 gives 1.6. An axis without content sets no limit, and with
// neither axis filled the scale is 1.
TEST(GridPrint, ScaleFitsTheContentAtEightyPerCentOfThePages)
{
    struct Case {
        const char* name;
        std::initializer_list<double> widths;
        int rows;
        int across;
        int down;
        double scale;
    } cases[] = {
        {"content twice the page width", {1000.0, 1000.0}, 10, 1, 1, 0.4},
        {"two pages across take the same content", {1000.0, 1000.0}, 10, 2, 1, 0.8},
        {"the height limits a tall grid", {100.0}, 80, 1, 1, 0.4},
        {"small content is enlarged", {500.0}, 5, 1, 1, 1.6},
        {"an empty grid prints at its own size", {}, 0, 1, 1, 1.0},
        {"columns but no rows", {2000.0}, 0, 1, 1, 0.4},
    };
    for (const Case& c : cases) {
        PrintGrid f(c.widths, c.rows);
        f.Grid().BeginPrinting(1000.0, 800.0, Pages(c.across, c.down));
        EXPECT_DOUBLE_EQ(f.Grid().GetPrintScale(), c.scale) << c.name;
        // An empty extent would be a divisor of zero, so the last two cases also guard against an
        // infinite or NaN scale.
        EXPECT_TRUE(std::isfinite(f.Grid().GetPrintScale())) << c.name;
    }
}

TEST(GridPrint, MarginsNarrowThePrintRectangle)
{
    PrintGrid f({1000.0, 1000.0}, 10);
    CQNPrintingProperties settings = Pages(1, 1);
    settings.leftMargin = 50.0;
    settings.topMargin = 40.0;
    settings.rightMargin = 150.0;
    settings.bottomMargin = 60.0;
    f.Grid().BeginPrinting(1000.0, 800.0, settings);
    // Right and bottom margins are taken off the page size: 1000 - 150 = 850 and 800 - 60 = 740.
    EXPECT_EQ(f.Grid().GetPrintRect(), CQNRect(50.0, 40.0, 850.0, 740.0));
    // The remaining 800 of width decides here; the height would allow 700 * 0.8 / 200 = 2.8.
    EXPECT_DOUBLE_EQ(f.Grid().GetPrintScale(), 800.0 * 0.8 / 2000.0);
}

TEST(GridPrint, PageIndexGivesItsPlaceAndNeighbours)
{
    // Pages are numbered from 0, row by row. Page 4 of 3 by 2 is column 1 of row 1, so its offset
    // is 1 * 1000 across and 1 * 800 down.
    struct Case {
        int page;
        double offsetX;
        double offsetY;
        bool above, left, right, below;
    } cases[] = {
        {0, 0.0, 0.0, false, false, true, true},
        {2, 2000.0, 0.0, false, true, false, true},
        {4, 1000.0, 800.0, true, true, true, false},
        {5, 2000.0, 800.0, true, true, false, false},
    };
    PrintGrid f({1000.0}, 10);
    f.Grid().BeginPrinting(1000.0, 800.0, Pages(3, 2));
    for (const Case& c : cases) {
        // The offset and the neighbour flags describe the page prepared last, so this call has to
        // come before they are read.
        f.Grid().PreparePrintPage(c.page);
        EXPECT_EQ(f.Grid().GetPrintOffset(), CQNPoint(c.offsetX, c.offsetY)) << "page " << c.page;
        EXPECT_EQ(f.Grid().HasPageAbove(), c.above) << "page " << c.page;
        EXPECT_EQ(f.Grid().HasPageLeft(), c.left) << "page " << c.page;
        EXPECT_EQ(f.Grid().HasPageRight(), c.right) << "page " << c.page;
        EXPECT_EQ(f.Grid().HasPageBelow(), c.below) << "page " << c.page;
    }
}

// The result tells whether the rectangles meet. When they do not, the output still receives the
// input rectangle unchanged, not an empty one.
TEST(GridPrint, ClipToPrintRect)
{
    PrintGrid f({100.0}, 1);
    f.Grid().BeginPrinting(1000.0, 800.0, Pages(1, 1));
    struct Case {
        const char* name;
        CQNRect in;
        bool meets;
        CQNRect out;
    } cases[] = {
        {"inside stays", {10, 10, 20, 20}, true, {10, 10, 20, 20}},
        {"across the edge is cut", {900, 700, 1100, 900}, true, {900, 700, 1000, 800}},
        {"outside does not meet", {1100, 10, 1200, 20}, false, {1100, 10, 1200, 20}},
    };
    for (const Case& c : cases) {
        CQNRect out;
        EXPECT_EQ(f.Grid().ClipToPrintRect(c.in, out), c.meets) << c.name;
        EXPECT_EQ(out, c.out) << c.name;
    }
}

TEST(GridPrint, HostPagesCountFromOneAndShowTheirPart)
{
    HostedGrid f;
    CQNDocument document(nullptr);
    document.GetPrintingProperties()->pagesAcross = 2;
    document.GetPrintingProperties()->pagesDown = 1;
    // GetPageCount is given no settings, so the document has to be attached first; 2 across by 1
    // down makes 2.
    f.window.SetFrameworkDocument(&document);
    CQNGridControl& g = f.Grid();
    std::int32_t count = 0;
    g.GetPageCount(count);
    EXPECT_EQ(count, 2);
    g.BeginPrinting(1000.0, 800.0, *document.GetPrintingProperties());
    for (int page : {1, 2}) {
        RecordingGraphics graphics;
        graphics.SetPrinting(true);
        // The host counts pages from 1 while PreparePrintPage counts from 0, so page 2 is shifted
        // left by one page width of 1000.
        g.PrintPage(page, &graphics);
        const auto translations = graphics.CallsOf("Translate");
        ASSERT_EQ(translations.size(), 1u);
        EXPECT_DOUBLE_EQ(translations[0].args[0], -1000.0 * (page - 1)) << "page " << page;
        // Whatever clip or transform a page pushes must be popped again, or it would carry over
        // into the next page.
        EXPECT_EQ(graphics.ClipDepth(), 0);
        EXPECT_EQ(graphics.TransformDepth(), 0);
    }
    // While the host prints, the client rectangle is the print rectangle.
    RecordingGraphics printing;
    printing.SetPrinting(true);
    f.window.GetView()->SetGraphics(&printing);
    EXPECT_EQ(g.GetFrameworkView().GetClientRect(), g.GetPrintRect());
    // The view holds a plain pointer to a local object, so it is cleared before that object goes
    // out of scope.
    f.window.GetView()->SetGraphics(nullptr);
    EXPECT_NE(g.GetFrameworkView().GetClientRect(), g.GetPrintRect());
    // The document is declared after the fixture and is destroyed before it, so the window must
    // let go of it here.
    f.window.SetFrameworkDocument(nullptr);
}

TEST(GridPrint, PrintingThroughTheHostWritesAPdf)
{
    HostedGrid f(60);
    TempDir dir;
    const std::string path = (dir / "grid.pdf").string();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    ASSERT_TRUE(f.window.PrintView(printer));
    EXPECT_GT(f.Grid().GetPrintScale(), 0.0);
    // file_size throws when the file does not exist, so a missing PDF fails the test as well as an
    // empty one.
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}
