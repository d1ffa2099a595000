// The Gantt chart's background: the header's label boxes, hatching of non-working days,
// major lines, today's line, row lines and selected rows, on the screen and on paper.

#include "appdata/GTTimeScale.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlRow.h"
#include "controls/grid/QNGridKernel.h"
#include "drawing/kernel/QNDDrawView.h"
#include "kernel/QNDateTime.h"
#include "model/GTCalendarMS.h"
#include "platform/WQNView.h"
#include "platform/WQNViewWin.h"
#include "tests/drawing/RecordingViewHost.h"
#include "tests/model/ModelKernel.h"
#include "tests/support/RecordingGraphics.h"
#include "tests/support/TestSupport.h"
#include "tests/views/GanttKernelFixture.h"
#include "views/gantt/GTBkgrDraw.h"
#include "views/drawings/NBDGanttLink.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using qn::test::GanttKernel;
using qn::test::GraphicsCall;
using qn::test::RecordingGraphics;
using qn::test::TempDir;

constexpr double kHeader = 40.0;
constexpr double kRow = 20.0;

double Today()
{
    CQNDateTime today;
    today.SetToday();
    return today.GetDayNumber();
}

double Date(int year, int month, int day)
{
    CQNDateTime d;
    d.year = year;
    d.month = month;
    d.day = day;
    return d.GetDayNumber();
}

// One stroke or fill of a path: the path's single line or rectangle, and what painted it.
struct Painted {
    std::string op;           // StrokePath, FillPath or FillAndStrokePath
    std::vector<double> path; // AddLine (x1, y1, x2, y2) or AddRectangle (x, y, w, h)
    std::optional<CTMPen> pen;
    std::optional<CTMBrush> brush;
};

std::vector<Painted> PaintedPaths(const RecordingGraphics& g)
{
    std::vector<Painted> out;
    std::vector<double> path;
    for (const GraphicsCall& c : g.Calls()) {
        if (c.op == "BeginPath")
            path.clear();
        else if (c.op == "AddLine" || c.op == "AddRectangle")
            path = c.args;
        else if (c.op == "StrokePath" || c.op == "FillPath" || c.op == "FillAndStrokePath")
            out.push_back({c.op, path, c.pen, c.brush});
    }
    return out;
}

bool IsRowPen(const Painted& p)
{
    return p.op == "StrokePath" && p.pen && p.pen->GetColor() == TM_COLOR::Rgb(222, 222, 222);
}
bool IsMajorPen(const Painted& p) { return p.pen && p.pen->GetStyle() == TM_DASH_DASHDOT; }
bool IsTodayPen(const Painted& p) { return p.pen && p.pen->GetColor() == TM_COLOR::Rgb(8, 8, 228); }
bool IsHatch(const Painted& p) { return p.op == "FillPath" && p.brush && p.brush->GetType() == TM_BRUSH_HATCH; }

// y of every horizontal row line, in order.
std::vector<double> RowLines(const RecordingGraphics& g)
{
    std::vector<double> ys;
    for (const Painted& p : PaintedPaths(g))
        if (IsRowPen(p) && p.path.size() == 4 && p.path[1] == p.path[3])
            ys.push_back(p.path[1]);
    return ys;
}

// Notes the raised cells it is asked to draw; the window is white, the highlight blue.
class RaisedCells : public IQNViewService {
public:
    TM_COLOR GetSystemColor(std::int32_t index) override
    {
        return index == 1 ? TM_COLOR::Rgb(0, 120, 215) : TM_COLOR::Rgb(255, 255, 255);
    }
    void DrawMarkerRect(ITMGraphics&, const CQNRect&, const CTMPen*, const CTMBrush*) override {}
    void DrawDottedRect(ITMGraphics&, const CQNRect&) override {}
    void DrawDragMark(ITMGraphics&, const CQNRect&, std::int32_t) override {}
    void DrawExpander(ITMGraphics&, const CQNRect&, bool) override {}
    void DrawRaisedFrame(ITMGraphics&, const CQNRect& rect) override { cells.push_back(rect); }
    std::vector<CQNRect> cells;
};

class HostWithCells : public qn::test::RecordingViewHost {
public:
    using RecordingViewHost::RecordingViewHost;
    IQNViewService* GetViewService() override { return &service; }
    RaisedCells service;
};

// A task grid with a 40 high header and rows 20 high.
void BuildTaskGrid(CQNGridKernel& grid, int rows)
{
    grid.Init();
    CQNGridControl& g = *grid.GetGridControl();
    g.BeginUpdate();
    g.ShowHeader(true);
    g.GetHeaderRow()->SetHeight(kHeader);
    g.AddColumn(100.0, u"Name");
    for (int i = 0; i < rows; ++i)
        g.InsertNode(g.GetRoot(), -1);
    g.EndUpdate();
}

// The task grid, a Gantt kernel shown in a recording host of 400 x 300, and a time scale
// (week over day) starting on a Monday.
struct Chart {
    explicit Chart(int rows = 30)
    {
        BuildTaskGrid(grid, rows);
        host.AddListener(&kernel.Manager().GetView());
        scale.SetOrigin(Date(2026, 3, 16));
        painter.emplace(grid.GetGridControl(), &kernel.Manager());
        painter->SetTimeScale(&scale);
    }
    ~Chart() { host.RemoveListener(&kernel.Manager().GetView()); }

    CQNGridControl& Grid() { return *grid.GetGridControl(); }
    double Day() const { return scale.DateToOffset(scale.GetOrigin() + 1.0); }
    // Paints the area; on the screen the host is scrolled to y0 = area.top.
    RecordingGraphics Paint(const CQNRect& area, bool printing = false)
    {
        if (!printing)
            host.ScrollTo(area.left, area.top);
        RecordingGraphics g;
        g.SetPrinting(printing);
        CQNRect client = host.GetClientRect();
        kernel.Manager().GetView().ClientToViewRect(client);
        painter->DrawBackground(g, area, client);
        EXPECT_EQ(g.ClipDepth(), 0);
        return g;
    }

    GanttKernel kernel;
    CQNGridKernel grid;
    HostWithCells host{400.0, 300.0};
    CGTTimeScale scale;
    std::optional<CGTBkgrDraw> painter; // once the grid has its control
};

} // namespace

TEST(GTBkgrDraw, HeaderLabelBoxesAndTheFirstRowLine)
{
    for (double y0 : {0.0, 100.0}) {
        SCOPED_TRACE(y0);
        Chart c;
        const RecordingGraphics g = c.Paint({0, y0, 400, y0 + 300});
        int major = 0;
        int minor = 0;
        for (const GraphicsCall& s : g.CallsOf("DrawString")) {
            ASSERT_EQ(s.args.size(), 4u);
            EXPECT_EQ(s.args[3], 20.0);
            if (s.args[1] == y0 + 3.0) {
                ++major;
                EXPECT_EQ(s.flags & (TM_TEXT_HCENTER | TM_TEXT_HFAR), 0u); // left, the default
            } else if (s.args[1] == y0 + 22.5) {
                ++minor;
                EXPECT_EQ(s.flags & (TM_TEXT_HCENTER | TM_TEXT_HFAR), TM_TEXT_HCENTER);
                EXPECT_DOUBLE_EQ(s.args[2], c.Day() - 5.0); // one day, less the indent
            } else {
                ADD_FAILURE() << "label at y " << s.args[1];
            }
        }
        EXPECT_GE(major, 2);
        EXPECT_GE(minor, 14);
        // The back end never cuts text at its box: each label is clipped to its own.
        const std::vector<GraphicsCall>& calls = g.Calls();
        for (std::size_t i = 1; i < calls.size(); ++i)
            if (calls[i].op == "DrawString") {
                EXPECT_EQ(calls[i - 1].op, "PushClipRect");
                EXPECT_EQ(calls[i - 1].args, calls[i].args);
            }
        // On the screen the two tiers are raised cells at the top of the visible area.
        EXPECT_EQ(c.host.service.cells,
                  (std::vector<CQNRect>{{0, y0 + 1, 400, y0 + 18.5}, {-2, y0 + 20.5, 400, y0 + 37}}));
        if (y0 == 0.0) {
            const std::vector<double> rows = RowLines(g);
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(rows.front(), 39.0 + kRow);
        }
    }
}

TEST(GTBkgrDraw, WithoutATaskGridOnlyFillsAndLabels)
{
    Chart c;
    CGTBkgrDraw alone(nullptr, &c.kernel.Manager());
    alone.SetTimeScale(&c.scale);
    RecordingGraphics g;
    alone.DrawBackground(g, {0, 0, 400, 300}, {0, 0, 400, 300});
    EXPECT_TRUE(RowLines(g).empty());
    ASSERT_FALSE(PaintedPaths(g).empty());
    EXPECT_EQ(PaintedPaths(g).front().op, "FillPath"); // the window's fill first
    EXPECT_FALSE(g.CallsOf("DrawString").empty());
}

TEST(GTBkgrDraw, HatchesNonWorkingDaysOnlyOnADayTier)
{
    ModelKernel model;
    struct Case {
        const char* name;
        GTTimeScaleUnits minor;
        bool calendar;
        int bands;
    };
    const Case cases[] = {
        {"days with a calendar: both weekend days of two weeks", GTTimeScaleDay, true, 4},
        {"days without a calendar", GTTimeScaleDay, false, 0},
        {"weeks", GTTimeScaleWeek, true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Chart c;
        if (k.calendar)
            c.scale.SetCalendar(model.calendars().GetStandardCalendar());
        c.scale.SetMinorUnit(k.minor);
        c.scale.UpdateScale();
        c.scale.SetOrigin(c.scale.GetOrigin());
        const double day = c.Day();
        const CQNRect area(0, 0, 14 * day, 300);
        std::vector<double> lefts;
        for (const Painted& p : PaintedPaths(c.Paint(area))) {
            if (!IsHatch(p))
                continue;
            lefts.push_back(p.path[0]);
            EXPECT_DOUBLE_EQ(p.path[1], 40.0); // below the header
            EXPECT_DOUBLE_EQ(p.path[3], 300.0 - 40.0);
        }
        ASSERT_EQ(static_cast<int>(lefts.size()), k.bands);
        if (k.bands == 4) { // Saturdays and Sundays after a Monday origin
            EXPECT_EQ(lefts, (std::vector<double>{5 * day, 6 * day, 12 * day, 13 * day}));
        }
    }
}

TEST(GTBkgrDraw, WhereMajorLinesTodayAndHeaderRunOnScreenAndPaper)
{
    struct Case {
        const char* name;
        bool printing;
        double top;
        double bodyTop;   // where the major and today lines start
        double majorTop;  // the major lines alone (below the header only at the chart's top)
        bool header;      // labels and header lines
        double hatchTop;
    };
    const Case cases[] = {
        {"screen at the top", false, 0, 39, 39, true, 40},
        {"screen scrolled down", false, 200, 239, 200, true, 240},
        {"first row of pages", true, 0, 39, 39, true, 40},
        {"a later row of pages", true, 500, 500, 500, false, 500},
    };
    ModelKernel model;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Chart c(60);
        c.scale.SetCalendar(model.calendars().GetStandardCalendar());
        c.scale.SetOrigin(Today() - 9.0);
        const double day = c.Day();
        const CQNRect area(0, k.top, 21 * day, k.top + 300);
        const RecordingGraphics g = c.Paint(area, k.printing);
        std::vector<double> majorTops;
        std::vector<double> todayTops;
        std::vector<double> hatchTops;
        int headerLines = 0;
        for (const Painted& p : PaintedPaths(g)) {
            if (IsMajorPen(p))
                majorTops.push_back(p.path[1]);
            if (IsTodayPen(p))
                todayTops.push_back(p.path[1]);
            if (IsHatch(p))
                hatchTops.push_back(p.path[1]);
            // The printed header's three rules and its minor separators, in solid black.
            const bool black = p.pen && p.pen->GetColor() == TM_COLOR::Rgb(0, 0, 0) &&
                               p.pen->GetStyle() == TM_DASH_SOLID;
            if (k.printing && black && p.path.size() == 4 && p.path[1] >= k.top + 19.5)
                ++headerLines;
        }
        ASSERT_FALSE(majorTops.empty());
        for (double y : majorTops)
            EXPECT_EQ(y, k.majorTop);
        ASSERT_EQ(todayTops.size(), 1u);
        EXPECT_EQ(todayTops[0], k.bodyTop);
        ASSERT_FALSE(hatchTops.empty());
        for (double y : hatchTops)
            EXPECT_EQ(y, k.hatchTop);
        EXPECT_EQ(!g.CallsOf("DrawString").empty(), k.header);
        if (k.printing) {
            EXPECT_EQ(headerLines > 0, k.header);
        }
        // The first row line under the body's top.
        const std::vector<double> rows = RowLines(g);
        ASSERT_FALSE(rows.empty());
        EXPECT_GE(rows.front(), k.bodyTop);
        EXPECT_LE(rows.front(), k.bodyTop + kRow);
    }
}

TEST(GTBkgrDraw, TodayLineOnlyWithinTheChartAndTheArea)
{
    struct Case {
        const char* name;
        double todayInDays; // today's distance from the origin
        bool line;
    };
    const Case cases[] = {
        {"left of the origin", -1, false},
        {"on the area", 3, true},
        {"right of the area", 30, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Chart c;
        c.scale.SetOrigin(Today() - k.todayInDays);
        const double x = c.scale.DateToOffset(Today());
        std::vector<double> lines;
        for (const Painted& p : PaintedPaths(c.Paint({0, 0, 14 * c.Day(), 300})))
            if (IsTodayPen(p)) {
                lines.push_back(p.path[0]);
                EXPECT_EQ(p.pen->GetStyle(), TM_DASH_DOT);
            }
        EXPECT_EQ(lines, k.line ? std::vector<double>{x} : std::vector<double>{});
    }
}

TEST(GTBkgrDraw, SelectedRowIsTintedOnScreenAndBlankOnPaper)
{
    for (bool printing : {false, true}) {
        SCOPED_TRACE(printing);
        Chart c;
        c.Grid().AddRow(2); // the second task row: 59 to 79
        const RecordingGraphics g = c.Paint({0, 0, 400, 300}, printing);
        const std::vector<double> rows = RowLines(g);
        const bool lineUnder = std::count(rows.begin(), rows.end(), 79.0) > 0;
        std::vector<Painted> tints;
        for (const Painted& p : PaintedPaths(g))
            if (p.op == "FillAndStrokePath")
                tints.push_back(p);
        EXPECT_EQ(lineUnder, !printing);
        EXPECT_TRUE(std::count(rows.begin(), rows.end(), 59.0) > 0); // the row above keeps its line
        if (printing) {
            EXPECT_TRUE(tints.empty());
            continue;
        }
        ASSERT_EQ(tints.size(), 1u);
        EXPECT_EQ(tints[0].path, (std::vector<double>{0, 59, 400, 20}));
        EXPECT_EQ(tints[0].brush->GetColor1().Alpha(), 30);
        EXPECT_EQ(tints[0].brush->GetColor1().kind, 2);
        // Clipped to the visible area below the header.
        const auto clips = g.CallsOf("PushClipRect");
        ASSERT_FALSE(clips.empty());
        EXPECT_EQ(clips.back().args, (std::vector<double>{0, 39, 400, 261}));
    }
}

// The rows are walked from the first one the area reaches; the lines must be those of a
// plain walk over every row from the first, wherever the area starts.
TEST(GTBkgrDraw, RowLinesFromTheFirstReachedRowMatchAWalkOverEveryRow)
{
    Chart c(1000);
    const double contentBottom = 39.0 + 1000 * kRow;
    auto reference = [&](const CQNRect& area, double bodyTop) {
        std::vector<double> ys;
        for (int i = 0; i < 1000; ++i) {
            const double top = 39.0 + i * kRow;
            if (top > area.bottom)
                break;
            if (top + kRow >= bodyTop)
                ys.push_back(top + kRow);
        }
        return ys;
    };
    for (double top : {0.0, 18.0, 19.0, 20.0, 39.0, 58.0, 59.0, 60.0, 7000.0, 7019.0, 7020.0, 7021.5,
                       contentBottom - 300.0, contentBottom - 20.0, contentBottom + 5.0}) {
        for (bool printing : {false, true}) {
            SCOPED_TRACE(std::to_string(top) + (printing ? " printed" : " on screen"));
            const CQNRect area(0, top, 400, top + 300);
            const double bodyTop = top + (printing && top != 0.0 ? 0.0 : 39.0);
            EXPECT_EQ(RowLines(c.Paint(area, printing)), reference(area, bodyTop));
        }
    }
}

namespace {

// Keeps the chart's document from (0, 0) on, as the chart does, so view units are client
// pixels while unscrolled.
class ChartFromOrigin : public CQNListener {
public:
    bool OnNotify(CQNBroadcaster*, CQNNotification* n) override
    {
        auto* m = dynamic_cast<CQNDrawKernelNotificationMessage*>(n);
        if (CQNRect* rect = m ? m->GetRect() : nullptr) {
            rect->left = 0.0;
            rect->top = 0.0;
        }
        return false;
    }
};

// A chart in a real view window: header, hatching, today, six bars and five links, the row
// of docs selected.
struct PictureChart {
    PictureChart()
    {
        BuildTaskGrid(grid, 12);
        scale.SetCalendar(model.calendars().GetStandardCalendar());
        scale.SetOrigin(Today() - 10.0);
        day = scale.DateToOffset(scale.GetOrigin() + 1.0);
        painter.emplace(grid.GetGridControl(), &f.Manager());
        painter->SetTimeScale(&scale);
        CNBGanttDrawManager& m = f.Manager();
        m.SetBackgroundPainter(&*painter);
        m.AddListener(&origin);
        m.SetTopBandHeight(kHeader);
        {
            CQNUpdateBracket<CQNDObject> update(m);
            CNBDTaskDrawing* phase = f.Bar(1 * day, 12 * day, row(0), INBDTaskDrawing::kSummary);
            CNBDTaskDrawing* design = f.Bar(1 * day, 4 * day, row(1));
            CNBDTaskDrawing* build = f.Bar(6 * day, 11 * day, row(2));
            CNBDTaskDrawing* test = f.Bar(7 * day, 9 * day, row(3));
            CNBDTaskDrawing* docs = f.Bar(2 * day, 5 * day, row(4));
            CNBDTaskDrawing* release = f.Bar(12 * day, 12 * day, row(5), INBDTaskDrawing::kMilestone);
            phase->SetCompleteX(5 * day, -1);
            design->SetCompleteX(4 * day, -1);
            build->SetCompleteX(8 * day, -1);
            build->SetCritical(true);
            build->SetDeadline(13 * day, true);
            design->SetLabel(u"Design");
            build->SetLabel(u"Build");
            release->SetLabel(u"Release");
            m.CreateGanttLink(INBDGanttLink::kFinishToStart, design, build);
            m.CreateGanttLink(INBDGanttLink::kStartToStart, build, test);
            m.CreateGanttLink(INBDGanttLink::kFinishToFinish, test, docs);
            m.CreateGanttLink(INBDGanttLink::kStartToFinish, docs, design);
            m.CreateGanttLink(INBDGanttLink::kFinishToStart, build, release);
        }
        grid.GetGridControl()->AddRow(5); // the row of docs is selected
        window.resize(static_cast<int>(16 * day), 320);
        window.show();
        QApplication::processEvents();
        window.GetView()->AddListener(&m.GetView());
        m.UpdateDocumentSize();
        QApplication::processEvents();
    }
    ~PictureChart()
    {
        window.GetView()->RemoveListener(&f.Manager().GetView());
        f.Manager().RemoveListener(&origin);
        f.Manager().SetBackgroundPainter(nullptr);
    }

    QImage Grab() { return window.viewport()->grab().toImage(); }
    double row(int i) const { return 39.0 + i * kRow + kRow / 2; }

    ModelKernel model;
    GanttKernel f;
    CQNGridKernel grid;
    CGTTimeScale scale;
    double day = 0.0;
    std::optional<CGTBkgrDraw> painter; // once the grid has its control
    ChartFromOrigin origin;
    CWQNViewWin window;
};

} // namespace

// The whole chart in a real view window: header, hatching, today, bars and the four links.
TEST(GanttChartPicture, BarsLinksHeaderAndToday)
{
    TempDir temp;
    PictureChart chart;
    const QImage image = chart.Grab();
    const CGTTimeScale& scale = chart.scale;
    const double day = chart.day;
    auto row = [&chart](int i) { return chart.row(i); };

    // VANTREL_VIEW_PICTURES keeps the picture for a look.
    const char* keep = std::getenv("VANTREL_VIEW_PICTURES");
    const std::filesystem::path folder = keep && *keep ? std::filesystem::path(keep) : temp.path();
    ASSERT_TRUE(image.save(QString::fromStdString((folder / "gantt_chart.png").string())));
    const double dpr = image.devicePixelRatio();
    auto at = [&](double x, double y) { return QColor(image.pixel(int(x * dpr), int(y * dpr))); };
    // The header's raised cells are not the window's white; the body's empty space is.
    EXPECT_NE(at(3 * day + 2, 10).rgb(), QColor(Qt::white).rgb());
    EXPECT_EQ(at(3 * day + 2, row(8)).rgb(), QColor(Qt::white).rgb());
    // Today's blue dotted line crosses the body somewhere near the middle of its height.
    const double todayX = scale.DateToOffset(Today());
    int blue = 0;
    for (int y = 60; y < 300; ++y) {
        const QColor c = at(todayX, y);
        blue += c.blue() > 150 && c.red() < 120;
    }
    EXPECT_GT(blue, 20);
    // The days without work are hatched with grey dots, the working days are not.
    for (int d = 0; d < 14; ++d) {
        CQNDateTime date;
        date.SetDayNumber(scale.GetOrigin() + d);
        const bool weekend = date.dayOfWeek == 0 || date.dayOfWeek == 6;
        int grey = 0;
        for (int dx = -4; dx < 4; ++dx)
            for (int dy = -4; dy < 4; ++dy) {
                const QColor c = at((d + 0.5) * day + dx, row(10) + dy);
                grey += c.red() < 250 && c.red() == c.green() && c.green() == c.blue();
            }
        EXPECT_EQ(grey > 0, weekend) << "day " << d;
    }
    // Each link ends in a filled arrow head: the one into the milestone, left of its diamond.
    const QColor head = at(12 * day - 8, row(5));
    EXPECT_LT(head.red() + head.green() + head.blue(), 3 * 100);
}

// The screen keeps the chart's background as a picture between paints: after each change the
// window shows what a painter that never painted before shows.
TEST(GanttChartPicture, KeptBackgroundShowsEachChangeAsAFreshPainterDoes)
{
    PictureChart chart;
    CNBGanttDrawManager& m = chart.f.Manager();
    IGTCalendarMS* calendar = chart.model.calendars().GetStandardCalendar();
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"nothing", [] {}},
        {"a weekday without work", [&] { calendar->SetWeekDayWorking(3, false); }},
        {"the weekday works again", [&] { calendar->SetWeekDayWorking(3, true); }},
        {"the origin moves", [&] { chart.scale.SetOrigin(chart.scale.GetOrigin() - 2.0); }},
        {"a row added", [&] {
             CQNGridControl& g = *chart.grid.GetGridControl();
             g.BeginUpdate();
             g.InsertNode(g.GetRoot(), -1);
             g.EndUpdate();
         }},
        {"made smaller", [&] { chart.window.resize(int(6 * chart.day), 120); }},
        {"scrolled", [&] { chart.window.GetView()->ScrollTo(3 * chart.day, 30.0); }},
        {"another row selected", [&] { chart.grid.GetGridControl()->AddRow(2); }},
        {"zoomed out", [&] { chart.scale.ZoomOut(); }},
    };
    // The window fill covers the top row and the left column of pixels by half, over what the
    // window showed before: they change from paint to paint and are left out.
    auto grab = [&chart] {
        const QImage image = chart.Grab();
        return image.copy(1, 1, image.width() - 1, image.height() - 1);
    };
    QImage before = grab();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        QApplication::processEvents();
        const QImage kept = grab();
        CGTBkgrDraw fresh(chart.grid.GetGridControl(), &m);
        fresh.SetTimeScale(&chart.scale);
        m.SetBackgroundPainter(&fresh);
        const QImage drawn = grab();
        m.SetBackgroundPainter(&*chart.painter);
        EXPECT_TRUE(kept == drawn);
        // Each change shows, or a picture that missed it would pass unseen.
        EXPECT_EQ(drawn == before, std::string(step.name) == "nothing");
        before = drawn;
    }
}
