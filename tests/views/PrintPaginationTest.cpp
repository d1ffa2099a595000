// Pagination and page printing of the view controllers: a grid-only and a drawing-only test
// view and the Gantt chart, on a printer whose dots are view units (254 dpi for printer and
// screen: a tenth of a millimetre is one unit), so that every break can be worked out by hand.
#include "views/GTViewController.h"

#include "appdata/GTPrintingProperties.h"
#include "appdata/GTTexts.h"
#include "framework/QNApplication.h"
#include "framework/QNMessageBox.h"
#include "kernel/QNText.h"
#include "tests/controls/GridFixture.h"
#include "tests/support/RecordingGraphics.h"
#include "tests/support/ScopedHook.h"
#include "tests/views/GanttWorkspace.h"
#include "views/print/GTPrintLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace qn::test;

namespace {

// The scale search as the rules state it, pass by pass over every span.
double ReferenceScale(double scale, double d, double b, double c, int P, const std::vector<GTPrintSpan>& spans)
{
    for (const GTPrintSpan& s : spans)
        if (!s.splittable && d / scale < s.extent)
            scale = d / s.extent;
    for (int i = 0; i < P; ++i) {
        int j = 0;
        double u = b;
        double g = 0.0;
        const auto room = [&] { return (j == 0 ? (d - c) / scale : d / scale) - u; };
        for (const GTPrintSpan& s : spans) {
            if (s.extent <= room()) {
                u += s.extent;
            } else if (s.splittable) {
                double rest = s.extent;
                do {
                    rest -= room();
                    ++j;
                    u = b;
                } while (rest > room());
                u = b + rest;
            } else {
                if (j == i)
                    g = u + s.extent;
                ++j;
                u = b + s.extent;
            }
        }
        const int needed = u < c ? j + 1 : j;
        if (needed < P)
            break;
        if (g > 1e-6)
            scale = d / g;
    }
    return scale;
}

// A view with a grid, a drawing of a given extent, or neither.
struct PrintProbe : CGTViewController {
    explicit PrintProbe(CGTDocument* document) : CGTViewController(document, false, false) {}
    CQNRect GetPrintDrawingExtent(const CGTPrintingProperties&) const override { return drawing; }
    CQNRect drawing;
};

struct PrinterScope {
    CQNPrinterInfo saved = GetQNApplication()->GetPrinterInfo();
    // widthDots x heightDots, one dot per view unit and per tenth of a millimetre.
    PrinterScope(double width, double height)
    {
        CQNPrinterInfo& info = GetQNApplication()->GetPrinterInfo();
        info.printerDpiX = info.printerDpiY = info.screenDpiX = info.screenDpiY = 254.0;
        info.widthDots = width;
        info.heightDots = height;
    }
    ~PrinterScope() { GetQNApplication()->GetPrinterInfo() = saved; }
};

// The settings of an 800 x 600 page with nothing around the content unless a case asks.
void Plain(CGTPrintingProperties& p)
{
    p.leftMargin = p.topMargin = p.rightMargin = p.bottomMargin = 0.0;
    p.SetTitleMode(CGTPrintingProperties::PartNone);
    p.SetLegendMode(CGTPrintingProperties::PartNone);
    p.SetPrintPageNumbers(false);
    p.SetBorderMode(CGTPrintingProperties::PartNone);
    p.SetBorderWidth(10.0);
}

struct PaginationFixture : ::testing::Test {
    GanttWorkspace ws; // its document's settings serve the probes too
    PrinterScope printer{800.0, 600.0}; // after the application data, which presets A4
    std::unique_ptr<GridFixture> grid;
    std::unique_ptr<CNBDrawKernel> drawKernel = std::make_unique<CNBDrawKernel>(ws.w.doc->GetStateUndoManager());
    PrintProbe probe{ws.w.doc.get()};

    PaginationFixture()
    {
        drawKernel->InitDefaultStyle();
        Plain(settings());
    }
    CGTPrintingProperties& settings() { return *ws.views.GetPrintingProperties(); }

    // A new grid: header row of 40, columns and data rows of the given sizes.
    CQNGridControl& BuildGrid(const std::vector<double>& widths, const std::vector<double>& heights)
    {
        grid = std::make_unique<GridFixture>(ws.w.doc->GetStateUndoManager());
        CQNGridControl& g = grid->Grid();
        g.BeginUpdate();
        g.ShowHeader(true);
        for (double w : widths)
            g.AddColumn(w, u"C");
        for (double h : heights)
            g.InsertNode(&grid->Root(), -1)->GetRow()->SetHeight(h);
        g.EndUpdate();
        g.BeginUpdate();
        g.GetRow(0)->SetHeight(40.0);
        g.EndUpdate();
        return g;
    }

    int Paginate(CQNGridControl* g, CQNDDrawManager* m)
    {
        std::int32_t pages = -1;
        probe.Paginate(g, m, pages);
        return pages;
    }
};

std::string Breaks(const std::vector<double>& breaks)
{
    std::string out;
    for (double b : breaks)
        out += (out.empty() ? "" : " ") + std::to_string(static_cast<long long>(std::llround(b)));
    return out;
}

TEST(PrintScale, SameScaleAsPassingOverEverySpan)
{
    struct Case {
        const char* name;
        double scale, d, b, c;
        int pages;
        std::vector<GTPrintSpan> spans;
    } cases[] = {
        {"three columns on two pages", 1600.0 / 1500.0, 800, 0, 0, 2, {{500, false}, {500, false}, {500, false}}},
        {"a column wider than the page", 1.0, 800, 0, 0, 3, {{200, false}, {1000, false}, {100, false}}},
        {"grid then a splittable chart", 0.5, 800, 0, 0, 3, {{300, false}, {250, false}, {4000, true}}},
        {"rows under a header", 0.9, 560, 40, 0, 4, std::vector<GTPrintSpan>(90, {20, false})},
        {"outer border on the first page", 1.0, 560, 40, 30, 2, std::vector<GTPrintSpan>(40, {25, false})},
        {"nothing to place", 1.0, 800, 0, 0, 5, {}},
        {"one page asked", 2.0, 800, 0, 0, 1, {{500, false}, {700, false}, {50, true}}},
        // d / (d / g) falls just short of g: later passes keep the scale they were given.
        {"equal rows, a scale that stops moving", 0.525, 1000, 40, 0, 100,
         std::vector<GTPrintSpan>(10000, {20, false})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double scale = c.scale;
        GTFitPrintScale(scale, c.d, c.b, c.c, c.pages, c.spans.data(), static_cast<std::int32_t>(c.spans.size()));
        EXPECT_EQ(scale, ReferenceScale(c.scale, c.d, c.b, c.c, c.pages, c.spans));
    }
    // Random columns and rows in quarter units (sums are exact), a chart span now and then.
    std::mt19937 random(20261215);
    for (int round = 0; round < 300; ++round) {
        std::vector<GTPrintSpan> spans(random() % 200);
        for (GTPrintSpan& s : spans) {
            s.splittable = random() % 50 == 0;
            s.extent = (random() % 800) / 4.0;
        }
        const int pages = 1 + static_cast<int>(random() % 12);
        const double start = (random() % 3) * 10.0;
        const double border = (random() % 2) * 7.5;
        double total = 0.0;
        for (const GTPrintSpan& s : spans)
            total += s.extent;
        const double initial = total > 0.0 ? pages * 800.0 / total : 1.0;
        double scale = initial;
        GTFitPrintScale(scale, 800.0, start, border, pages, spans.data(), static_cast<std::int32_t>(spans.size()));
        ASSERT_EQ(scale, ReferenceScale(initial, 800.0, start, border, pages, spans)) << "round " << round;
    }
}

TEST_F(PaginationFixture, GridPagesAtActualSizeAndFitTo)
{
    struct Case {
        const char* name;
        std::vector<double> widths;
        int rows;
        int scaling, across, down;
        int pages;
        double scale;
        const char* columnBreaks;
        const char* rowBreaks;
    } cases[] = {
        // 800 wide; 600 high less the 40 of the header, and the header again above the rows.
        {"actual size", {300, 300, 300}, 30, 0, 1, 1, 4, 1.0, "600 900", "560 640"},
        {"fit 1 x 1 on a wide grid", {400, 400, 400, 400, 400}, 10, 1, 1, 1, 1, 0.4, "2000", "240"},
        // The first estimate 16/15 leaves the third column alone on a third page: the search
        // widens the first page to hold two columns.
        {"fit 2 x 1 on three columns", {500, 500, 500}, 5, 1, 2, 1, 2, 0.8, "1000 1500", "140"},
        {"fit 1 x 2 on tall rows", {100}, 100, 1, 1, 2, 2, 1120.0 / 2080.0, "100", "1040 2040"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQNGridControl& g = BuildGrid(c.widths, std::vector<double>(static_cast<std::size_t>(c.rows), 20.0));
        settings().scalingMode = c.scaling;
        settings().pagesAcross = c.across;
        settings().pagesDown = c.down;
        EXPECT_EQ(Paginate(&g, nullptr), c.pages);
        EXPECT_DOUBLE_EQ(probe.GetPrintScale(), c.scale);
        EXPECT_EQ(Breaks(probe.GetColumnBreaks()), c.columnBreaks);
        EXPECT_EQ(Breaks(probe.GetRowBreaks()), c.rowBreaks);
        EXPECT_EQ(ws.Boxes(), 0);
    }
}

struct LastMessage {
    static std::u16string& Text()
    {
        static std::u16string text;
        return text;
    }
    static int Present(const std::u16string& text, const std::u16string&, std::uint32_t)
    {
        Text() = text;
        return QN_ANSWER_OK;
    }
};

TEST_F(PaginationFixture, WhatCannotBePrintedStopsWithNoPagesAndSaysWhy)
{
    const qn::test::ScopedHook<QNMessageBoxPresenter> presenter(&SetMessageBoxPresenter, &LastMessage::Present);
    const std::u16string tooWide = GTText::MessagePrintColumnTooWide.Text();
    const std::u16string tooTall = GTText::MessagePrintRowTooTall.Text();
    struct Case {
        const char* name;
        std::vector<double> widths;
        std::vector<double> heights;
        double drawingHeight; // a drawing-only view when not 0
        void (*set)(CGTPrintingProperties&);
        bool wide;
    } cases[] = {
        {"a column wider than the page", {300, 900}, {20}, 0, [](CGTPrintingProperties&) {}, true},
        // 600 less the header leaves 560, and the rows of a page sit under the header again.
        {"a row taller than a page under its header", {300}, {20, 530}, 0, [](CGTPrintingProperties&) {}, false},
        {"margins wider than the paper", {300}, {20}, 0,
         [](CGTPrintingProperties& p) { p.leftMargin = 500; p.rightMargin = 400; }, true},
        {"margins taller than the paper", {300}, {20}, 0,
         [](CGTPrintingProperties& p) { p.topMargin = 300; p.bottomMargin = 300; }, false},
        {"outer borders meeting across the page", {300}, {20}, 0,
         [](CGTPrintingProperties& p) { p.SetBorderMode(2); p.SetBorderWidth(400); }, true},
        {"a drawing page no taller than the overlap of pages", {}, {}, 500,
         [](CGTPrintingProperties& p) { p.topMargin = 290; p.bottomMargin = 295; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plain(settings());
        c.set(settings());
        LastMessage::Text().clear();
        CQNGridControl* g = c.drawingHeight > 0 ? nullptr : &BuildGrid(c.widths, c.heights);
        probe.drawing = CQNRect(0, 0, 700, c.drawingHeight);
        EXPECT_EQ(Paginate(g, g ? nullptr : drawKernel->GetGanttDrawManager()), 0);
        EXPECT_EQ(LastMessage::Text(), c.wide ? tooWide : tooTall);
    }
}

TEST_F(PaginationFixture, NothingToPrintGivesNoPagesButTheTitlePage)
{
    struct Case {
        const char* name;
        int titleMode;
        int scaling;
        bool drawManager;
        int pages;
    } cases[] = {
        {"neither grid nor drawing", 1, 0, false, 0},
        {"neither, with a title page", 2, 0, false, 1},
        // An empty drawing fit to pages divides nothing by nothing: actual size.
        {"an empty drawing fit to pages", 0, 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings().SetTitleMode(c.titleMode);
        settings().scalingMode = c.scaling;
        probe.drawing = CQNRect();
        EXPECT_EQ(Paginate(nullptr, c.drawManager ? drawKernel->GetGanttDrawManager() : nullptr), c.pages);
        EXPECT_EQ(probe.GetPrintScale(), 1.0);
        EXPECT_EQ(Breaks(probe.GetColumnBreaks()), "0");
        EXPECT_EQ(probe.GetPagesAcross() * probe.GetPagesDown(), 0);
    }
    EXPECT_EQ(ws.Boxes(), 0);
}

TEST_F(PaginationFixture, OuterBordersTakeRoomOnTheOuterPagesOfADrawing)
{
    settings().SetBorderMode(CGTPrintingProperties::PartOwnPage); // width 10
    struct Case {
        const char* name;
        double width, height;
        int across;
        const char* columnBreaks;
        const char* rowBreaks;
    } cases[] = {
        // The left border narrows the first page to 790; the right one fits after the end.
        {"right border fits the last page", 1580, 500, 2, "790 1580", "570 570"},
        // The drawing ends within the right border's width of the page end: the last break
        // moves back by it, and one more page column holds the rest with the border.
        {"right border needs one more page", 1585, 500, 3, "790 1580 2370", "570 570"},
        // Drawing pages overlap by 20 down; the right border moves the only break back.
        {"two pages down", 700, 1000, 1, "780", "580 1150 1150"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        probe.drawing = CQNRect(0, 0, c.width, c.height);
        const int pages = Paginate(nullptr, drawKernel->GetGanttDrawManager());
        EXPECT_EQ(probe.GetPagesAcross(), c.across);
        EXPECT_EQ(pages, c.across * probe.GetPagesDown());
        EXPECT_EQ(Breaks(probe.GetColumnBreaks()), c.columnBreaks);
        EXPECT_EQ(Breaks(probe.GetRowBreaks()), c.rowBreaks);
    }
}

TEST_F(PaginationFixture, EveryPagesRowsFitItsHeightUnderTheHeader)
{
    std::vector<double> heights;
    for (int i = 0; i < 120; ++i)
        heights.push_back(15.0 + (i * 37 % 11) * 9.0);
    CQNGridControl& g = BuildGrid({200, 300}, heights);
    struct Case {
        const char* name;
        int scaling, down, border;
    } cases[] = {
        {"actual size", 0, 1, 0},
        {"fit 1 x 3", 1, 3, 0},
        {"actual size, outer borders", 0, 1, 2},
        {"fit 1 x 4, borders on every page", 1, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings().scalingMode = c.scaling;
        settings().pagesDown = c.down;
        settings().SetBorderMode(c.border);
        ASSERT_GT(Paginate(&g, nullptr), 0);
        if (c.scaling) {
            EXPECT_EQ(probe.GetPagesDown(), c.down);
        }
        // The page's content height in view units: 600 less the header, less borders.
        const double border = c.border == 1 ? 20.0 : 0.0;
        const double room = (600.0 - 40.0 - border) / probe.GetPrintScale() - 40.0;
        const std::vector<double>& breaks = probe.GetRowBreaks();
        ASSERT_EQ(static_cast<int>(breaks.size()), probe.GetPagesDown());
        double y = 40.0;
        std::size_t row = 0;
        for (double end : breaks) {
            double used = 0.0;
            while (row < heights.size() && y + heights[row] <= end + 1e-9) {
                used += heights[row];
                y += heights[row++];
            }
            EXPECT_NEAR(y, end, 1e-9) << "a break inside a row";
            EXPECT_LE(used, room + 1e-9);
        }
        EXPECT_EQ(row, heights.size());
    }
}

// Text drawn on a page, in order, "|"-separated.
std::string Texts(const RecordingGraphics& g)
{
    std::string out;
    for (const GraphicsCall& call : g.CallsOf("DrawString"))
        out += (out.empty() ? "" : "|") + std::string(call.text.begin(), call.text.end());
    return out;
}

TEST_F(PaginationFixture, GanttPrintRangesChooseTheChartPart)
{
    std::vector<IGTTask*> tasks = ws.AddTasks({u"Design", u"Build"});
    IGTTask* summary = ws.project->GetSummaryTask();
    const double start = summary->GetStart();
    CGTGanttController& gantt = *ws.controller;
    const double gridWidth = ws.Grid().GetContentRight();
    ASSERT_GT(gridWidth, 0.0);

    std::int32_t pages = 0;
    settings().SetPrintRange(CGTPrintingProperties::RangeColumns);
    gantt.GetPageCount(pages);
    EXPECT_EQ(gantt.GetDrawingExtent().Width(), 0.0);
    EXPECT_DOUBLE_EQ(gantt.GetColumnBreaks().back(), gridWidth);

    settings().SetRangeFrom(start + 3.0);
    settings().SetRangeTo(start + 10.0);
    gantt.GetPageCount(pages);
    EXPECT_DOUBLE_EQ(gantt.GetDrawingExtent().left, gantt.DateToX(start + 3.0));
    EXPECT_DOUBLE_EQ(gantt.GetDrawingExtent().right, gantt.DateToX(start + 10.0));
    EXPECT_EQ(gantt.GetDrawingExtent().bottom, gantt.GetGridExtent().bottom);

    // All: the project's scheduled days and one more day on either side (days are the minor
    // unit): the day before the start's, the day after the finish's. Scheduled, not entered:
    // made on a weekend, the work starts on the Monday.
    settings().SetPrintRange(CGTPrintingProperties::RangeAll);
    gantt.GetPageCount(pages);
    EXPECT_DOUBLE_EQ(gantt.GetDrawingExtent().left, gantt.DateToX(std::floor(summary->GetDesignStart()) - 1.0));
    EXPECT_DOUBLE_EQ(gantt.GetDrawingExtent().right, gantt.DateToX(std::floor(summary->GetDesignFinish()) + 2.0));
    EXPECT_GT(gantt.GetColumnBreaks().back(), gridWidth);
    EXPECT_EQ(pages, gantt.GetPagesAcross() * gantt.GetPagesDown());
    (void)tasks;
}

// A grid wider than a page: its later page starts with the row number and name columns, so
// its rows can be read, and ends between two columns. The title names the project while the
// settings keep the default title.
TEST_F(PaginationFixture, LaterGridPagesRepeatTheRowKeysAndNameTheProject)
{
    ws.AddTasks({u"Design", u"Build"});
    ws.project->SetName(u"Harbour wall");
    CGTGanttController& gantt = *ws.controller;
    settings().SetPrintRange(CGTPrintingProperties::RangeColumns);
    settings().SetTitleMode(CGTPrintingProperties::PartEveryPage);
    const std::vector<CQNGridLayoutColumn>& columns = ws.Grid().GetLayoutColumns();
    ASSERT_GE(columns.size(), 4u);
    ASSERT_EQ(columns[0].column->GetColumnIndex(), 0);
    ASSERT_EQ(columns[1].column->GetColumnIndex(), 1);
    const double keys = columns[0].width + columns[1].width;
    // The page holds all but the last column shown.
    std::size_t last = columns.size() - 1;
    while (last > 2 && !(columns[last].width > 0.0))
        --last;
    GetQNApplication()->GetPrinterInfo().widthDots = columns[last].left + 1.0;
    std::int32_t pages = 0;
    gantt.GetPageCount(pages);
    ASSERT_EQ(gantt.GetPagesAcross(), 2);
    EXPECT_DOUBLE_EQ(gantt.GetColumnBreaks()[0], columns[last].left);
    EXPECT_DOUBLE_EQ(gantt.GetPrintLayout().KeyWidthOn(1), keys);
    EXPECT_EQ(gantt.GetPrintLayout().KeyWidthOn(0), 0.0);

    RecordingGraphics second;
    second.SetPrinting(true);
    gantt.PrintPage(2, &second);
    const std::string texts = Texts(second);
    EXPECT_EQ(texts.substr(0, 12), "Harbour wall") << texts;
    EXPECT_NE(texts.find("Design"), std::string::npos) << texts;
    EXPECT_NE(texts.find("Build"), std::string::npos) << texts;
    // The keys' captions, then the page's own column's.
    const std::string own = qn::Utf16ToUtf8(columns[last].column->GetCaption());
    const std::size_t name = ("|" + texts + "|").find("|Name|");
    EXPECT_NE(name, std::string::npos) << texts;
    EXPECT_GT(("|" + texts + "|").find("|" + own + "|"), name) << texts;
    EXPECT_EQ(second.TransformDepth(), 0);
    EXPECT_EQ(second.ClipDepth(), 0);

    // A title of the user's own stays.
    settings().SetTitleText(u"Bridge");
    gantt.GetPageCount(pages);
    RecordingGraphics titled;
    titled.SetPrinting(true);
    gantt.PrintPage(1, &titled);
    EXPECT_EQ(Texts(titled).substr(0, 6), "Bridge");
}

TEST_F(PaginationFixture, TitleAndLegendPagesAroundTheContent)
{
    ws.AddTasks({u"Design", u"Build", u"Test"});
    settings().SetTitleMode(CGTPrintingProperties::PartOwnPage);
    settings().SetTitleText(u"Bridge");
    settings().SetLegendMode(CGTPrintingProperties::PartOwnPage);
    settings().SetPrintPageNumbers(true);
    settings().SetFirstPageNumber(1);
    CGTGanttController& gantt = *ws.controller;
    std::int32_t pages = 0;
    gantt.GetPageCount(pages);
    const int content = gantt.GetPagesAcross() * gantt.GetPagesDown();
    ASSERT_GT(content, 0);
    EXPECT_EQ(pages, content + 2);

    RecordingGraphics title;
    title.SetPrinting(true);
    gantt.PrintPage(1, &title);
    EXPECT_EQ(Texts(title), "Bridge");
    EXPECT_EQ(title.Count("StrokePath") + title.Count("FillPath") + title.Count("FillAndStrokePath"), 0);

    RecordingGraphics first;
    first.SetPrinting(true);
    gantt.PrintPage(2, &first);
    EXPECT_NE(Texts(first).find("Page 1"), std::string::npos) << Texts(first);
    EXPECT_EQ(Texts(first).find("Bridge"), std::string::npos);
    EXPECT_EQ(first.TransformDepth(), 0);
    EXPECT_EQ(first.ClipDepth(), 0);

    RecordingGraphics legend;
    legend.SetPrinting(true);
    gantt.PrintPage(pages, &legend);
    EXPECT_EQ(Texts(legend), "Phase|Task|Deadline|Milestone|Link");
    EXPECT_EQ(legend.Count("FillAndStrokePath"), 5);
}

TEST_F(PaginationFixture, PagesCarryTitleNumberLegendStripAndOuterBorders)
{
    ws.AddTasks({u"Design", u"Build"});
    settings().SetTitleMode(CGTPrintingProperties::PartEveryPage);
    settings().SetTitleText(u"Bridge");
    settings().SetLegendMode(CGTPrintingProperties::PartEveryPage);
    settings().SetPrintPageNumbers(true);
    settings().SetFirstPageNumber(7);
    settings().SetBorderMode(CGTPrintingProperties::PartOwnPage);
    settings().SetBorderWidth(10.0);
    // A page as wide as the grid: the chart goes onto the next page columns.
    GetQNApplication()->GetPrinterInfo().widthDots = ws.Grid().GetContentRight() + 10.0;
    CGTGanttController& gantt = *ws.controller;
    std::int32_t pages = 0;
    gantt.GetPageCount(pages);
    ASSERT_GE(gantt.GetPagesAcross(), 2);
    ASSERT_EQ(gantt.GetPagesDown(), 1);

    const auto borders = [](const RecordingGraphics& g) {
        int n = 0;
        for (const GraphicsCall& call : g.CallsOf("StrokePath"))
            n += call.pen && call.pen->GetWidth() == 10.0;
        return n;
    };
    RecordingGraphics first;
    first.SetPrinting(true);
    gantt.PrintPage(1, &first);
    // The grid's page: title and number, no legend; left, top and bottom borders (one row).
    EXPECT_EQ(Texts(first).substr(0, 6), "Bridge");
    EXPECT_NE(Texts(first).find("Page 7"), std::string::npos);
    EXPECT_EQ(Texts(first).find("Phase"), std::string::npos);
    EXPECT_EQ(borders(first), 3);

    RecordingGraphics last;
    last.SetPrinting(true);
    gantt.PrintPage(pages, &last);
    // A chart page: the legend strip, and the right border instead of the left one.
    EXPECT_NE(Texts(last).find("Page " + std::to_string(6 + pages)), std::string::npos);
    EXPECT_NE(Texts(last).find("Phase|Task|Deadline|Milestone|Link"), std::string::npos);
    EXPECT_EQ(borders(last), 3);
    EXPECT_EQ(last.TransformDepth(), 0);
    EXPECT_EQ(last.ClipDepth(), 0);
}

} // namespace
