// The grid inside its host window: content size, scrolling, painting through the host,
// column fitting, neighbours, cell images.
#include "GridHostFixture.h"

#include "graphics/TMBMContext.h"
#include "tests/support/RecordingGraphics.h"

#include <QImage>

#include <filesystem>
#include <functional>

using namespace qn::test;

namespace {

// Notifications a framework view broadcasts to its listeners.
class ScrollLog : public CQNListener {
public:
    bool OnNotify(CQNBroadcaster*, CQNNotification* n) override
    {
        if (n->GetClassID() == CQNNotificationScroll::StaticClassID())
            kinds.push_back(n->GetKind());
        return false;
    }
    // Scrolled notifications (kinds 3 and 4) heard; proposals are the host's.
    int Scrolled(int kind) const { return static_cast<int>(std::count(kinds.begin(), kinds.end(), kind)); }
    std::vector<int> kinds;
};

} // namespace

TEST(GridHost, AttachedGridHandsTheHostItsContentSize)
{
    HostedGrid f;
    CWQNView& host = *f.window.GetView();
    CQNGridControl& g = f.Grid();
    EXPECT_EQ(host.GetContentRect(), CQNRect(0, 0, g.GetContentRight(), g.GetContentBottom()));
    EXPECT_DOUBLE_EQ(g.GetContentRight(), 50.0 + 51.0 + 52.0 + 53.0);
    const double before = g.GetContentBottom();
    g.InsertNode(&f.Root(), -1);
    EXPECT_DOUBLE_EQ(host.GetContentRect().bottom, before + 20.0) << "a new row grows the content";
}

TEST(GridHost, ScrollPositionAndClientAreaComeFromTheHost)
{
    HostedGrid f(40);
    CWQNView& host = *f.window.GetView();
    CQNGridControl& g = f.Grid();
    host.ScrollTo(0, 100);
    EXPECT_DOUBLE_EQ(g.GetScrollY(), 100.0);
    const CQNRect client = host.GetClientRect();
    EXPECT_EQ(g.GetClientViewRect(), CQNRect(0, 100, client.Width(), 100 + client.Height()));
    // The header row stands still: a point at the top of the client area hits it.
    int row = -1;
    g.RowFromPoint(105.0, row);
    EXPECT_EQ(row, 0);
}

TEST(GridHost, ScrollingToACellMovesTheHostAndTellsTheViewsListeners)
{
    HostedGrid f(40);
    CWQNView& host = *f.window.GetView();
    CQNGridControl& g = f.Grid();
    ScrollLog log;
    g.GetFrameworkView().AddListener(&log);
    g.ScrollToCell(40, 2, true);
    EXPECT_GT(host.GetScrollPosition().y, 0.0);
    EXPECT_GE(log.Scrolled(4), 1);
    EXPECT_EQ(log.Scrolled(3), 0) << "a data column in view keeps the horizontal position";
    CQNRect cell;
    ASSERT_TRUE(g.GetCellRect(40, 2, cell));
    EXPECT_LE(cell.bottom, g.GetClientViewRect().bottom);
    // Already in view: nothing moves, nothing is told.
    log.kinds.clear();
    g.ScrollToCell(40, 2, true);
    EXPECT_EQ(log.Scrolled(3) + log.Scrolled(4), 0);
    g.GetFrameworkView().RemoveListener(&log);
}

TEST(GridHost, HostPaintsTheGridScrolledWithItsHeaderInPlace)
{
    HostedGrid f(40);
    CWQNView& host = *f.window.GetView();
    CQNGridControl& g = f.Grid();
    g.SetFocusCell(3, 2, true);
    host.ScrollTo(0, 40);
    const QImage shot = f.window.viewport()->grab().toImage();
    const std::filesystem::path png = std::filesystem::temp_directory_path() / "grid_host.png";
    shot.save(QString::fromStdString(png.string()));
    // The header band stays at the top of the client area: a header item, not the window
    // background; below the content's right edge the background shows.
    const QColor header = shot.pixelColor(80, 10);
    const QColor background = shot.pixelColor(300, 100);
    EXPECT_NE(header, background);
    EXPECT_EQ(background, QColor(Qt::white));
    // The selected row (layout row 3, content y 60..79) now shows at client y 20..39, tinted.
    EXPECT_NE(shot.pixelColor(150, 30), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(150, 50), QColor(Qt::white));
}

TEST(GridHost, ScrollProposalsRepaintTheFixedBandAndKeepThePosition)
{
    HostedGrid f(40);
    CWQNView& host = *f.window.GetView();
    host.ScrollTo(0, 60);
    EXPECT_DOUBLE_EQ(f.Grid().OnVScrollProposed(1, 20.0), 20.0);
    EXPECT_DOUBLE_EQ(f.Grid().OnHScrollProposed(1, 0.0), 0.0);
}

TEST(GridHost, FittingColumnsTakesTheWidestPaintedTextAndSkipsUnmeasuredColumns)
{
    HostedGrid f;
    CQNGridControl& g = f.Grid();
    // Painting measures the texts of the cells it draws: here the first two columns only.
    RecordingGraphics graphics;
    const CQNRect firstTwo(0.0, 0.0, 100.0, 200.0);
    g.Paint(graphics, &firstTwo);
    double widest = 0.0;
    for (int r = 1; r < g.GetLayoutRowCount(); ++r)
        widest = std::max(widest, static_cast<CQNGridControlCell*>(g.GetLayoutRow(r)->GetChild(1))->GetTextExtent());
    ASSERT_GT(widest, 1.0);
    const double emptyColumn = g.GetColumn(3)->GetWidth();
    f.owner.Clear();
    g.FitColumnsToText();
    EXPECT_DOUBLE_EQ(g.GetColumn(1)->GetWidth(), widest);
    EXPECT_DOUBLE_EQ(g.GetColumn(3)->GetWidth(), emptyColumn) << "no text measured, width kept";
    EXPECT_DOUBLE_EQ(g.GetColumn(0)->GetWidth(), 50.0) << "fixed columns are not fitted";
    EXPECT_EQ(f.owner.Count(GridNotifyCode::ColumnWidthChanged), 1);
    EXPECT_EQ(f.owner.LastObject(GridNotifyCode::ColumnWidthChanged), 1);
}

TEST(GridHost, NeighboursOfRowsAndColumns)
{
    HostedGrid f; // layout rows 0 (header) .. 4, display positions 0 (fixed) .. 3
    CQNGridControl& g = f.Grid();
    struct Case {
        const char* name;
        int answer;
        int expected;
    } cases[] = {
        {"next column", g.GetNextColumn(1, true), 2},
        {"next column past the end", g.GetNextColumn(3, true), -1},
        {"previous column", g.GetPrevColumn(2, true, true), 1},
        {"previous column stops at the fixed ones", g.GetPrevColumn(1, true, true), -1},
        {"previous column into the fixed ones", g.GetPrevColumn(1, true, false), 0},
        {"next row", g.GetNextRow(1, true), 2},
        {"no next row from the header", g.GetNextRow(0, true), -1},
        {"no next row at the end", g.GetNextRow(4, true), -1},
        {"previous row", g.GetPrevRow(3, true, true), 2},
        {"previous row of the first data row is the header", g.GetPrevRow(1, true, true), 0},
        {"no previous row of the header", g.GetPrevRow(0, true, false), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, c.expected) << c.name;
    // By index: the column moved to the front of the scrolling ones answers by its index.
    g.GetColumn(3)->MoveToPosition(0);
    EXPECT_EQ(g.GetNextColumn(0, false), 3);
    EXPECT_EQ(g.GetNextColumn(3, false), 1);
}

TEST(GridHost, CellImagesLieSideBySideAndSingleImagesCentred)
{
    HostedGrid f;
    CQNGridControl& g = f.Grid();
    TMBMContext image;
    ASSERT_TRUE(image.Create(10, 8));
    auto* cell = static_cast<CQNGridControlCell*>(g.GetLayoutRow(1)->GetChild(2));
    cell->SetImages({&image, &image, &image, &image, &image, &image});
    cell->SetSingleImage(1, &image);
    RecordingGraphics graphics;
    g.Paint(graphics, nullptr);
    const CQNRect rect = f.Cell(1, 2);
    const double left = rect.left + 2.0; // text inset
    const double right = rect.right - 2.0;
    std::vector<double> xs;
    std::vector<std::vector<double>> single;
    for (const GraphicsCall& call : graphics.CallsOf("DrawImage")) {
        if (call.args.size() >= 4 && call.args[1] >= rect.top && call.args[1] <= rect.bottom) {
            if (call.args.size() == 4)
                xs.push_back(call.args[0]);
            else
                single.push_back(call.args);
        }
    }
    // Image i at left + 10 i + (i + 1), only while it ends before the right edge (51 wide).
    std::vector<double> expected;
    for (int i = 0; left + 10.0 * i + (i + 1) + 10.0 < right; ++i)
        expected.push_back(left + 10.0 * i + (i + 1));
    EXPECT_EQ(xs, expected);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_DOUBLE_EQ(single[0][0], left + (right - left - 10.0) / 2.0 - 2.0);
    EXPECT_DOUBLE_EQ(single[0][1], rect.top + (rect.Height() - 8.0) / 2.0 - 2.0);
}

namespace {

// A host that hosts itself and writes down what its children invalidate (client pixels).
class RecordingHost : public CQNView {
public:
    RecordingHost() { SetHostController(this); }
    CQNRect GetClientRect() override { return CQNRect(0, 0, 300, 200); }
    CQNPoint GetScrollPosition() override { return scroll; }
    void ScrollTo(double x, double y) override { scroll = CQNPoint(x, y); }
    void InvalidateRect(const CQNRect& rect) override { rects.push_back(rect); }
    void Invalidate() override { ++whole; }
    void SetContentRect(const CQNRect& rect) override { content = rect; }
    CQNRect GetContentRect() override { return content; }
    // A view forwards its controller face to its host: being its own host, this one answers
    // everything a child may ask.
    void SetScrollBars(bool, bool) override {}
    IQNViewService* GetViewService() override { return nullptr; }
    ITMGraphics* GetGraphics() override { return nullptr; }
    IQNDocument* GetDocument() override { return nullptr; }
    bool HasGraphics() override { return false; }
    void SetFocus() override {}
    std::int32_t GetCursorType() override { return 1; }
    void SetCursorType(std::int32_t) override {}
    CQNPoint scroll;
    CQNRect content;
    std::vector<CQNRect> rects;
    int whole = 0;
};

// Header (20 high), columns 50 (fixed), 51, 52, rows of 20.
struct GridOnRecordingHost : GridFixture {
    GridOnRecordingHost()
    {
        AddColumns(3, 1);
        Grid().BeginUpdate();
        for (int r = 0; r < 30; ++r)
            Grid().InsertNode(&Root(), -1);
        Grid().EndUpdate();
        host.AddListener(&Grid().GetFrameworkView());
        host.rects.clear();
    }
    ~GridOnRecordingHost() { host.RemoveListener(&Grid().GetFrameworkView()); }
    RecordingHost host;
};

} // namespace

TEST(GridHost, CellsRowsAndColumnsInvalidateTheirOwnArea)
{
    GridOnRecordingHost f;
    CQNGridControl& g = f.Grid();
    f.host.scroll = CQNPoint(10, 40);
    struct Case {
        const char* name;
        std::function<void()> invalidate;
        CQNRect expected; // client pixels
    } cases[] = {
        // Cell (3, 1): view (50, 60)-(100, 79), inflated by 2, minus the scroll.
        {"cell", [&] { g.InvalidateCell(3, 1, true); }, CQNRect(38, 18, 92, 41)},
        // Row 3 across the client area, inflated by 3.
        {"row", [&] { g.InvalidateRow(3, true); }, CQNRect(-3, 17, 303, 43)},
        // The header row stands still: at the top of the client area.
        {"fixed row", [&] { g.InvalidateRow(0, true); }, CQNRect(-3, -3, 303, 23)},
        // Column 2 (left 101, 52 wide) down the client area.
        {"column", [&] { g.InvalidateColumn(2, true); }, CQNRect(88, -3, 146, 203)},
        // By full-list row and column index: the same cell as the first case.
        {"cell by index", [&] { g.InvalidateCell(3, 1, false); }, CQNRect(38, 18, 92, 41)},
    };
    for (const Case& c : cases) {
        f.host.rects.clear();
        c.invalidate();
        ASSERT_EQ(f.host.rects.size(), 1u) << c.name;
        EXPECT_EQ(f.host.rects[0], c.expected) << c.name;
    }
}

TEST(GridHost, ScrollProposalsInvalidateTheFixedBandWidenedTowardsTheOrigin)
{
    GridOnRecordingHost f;
    CQNGridControl& g = f.Grid();
    f.host.scroll = CQNPoint(30, 100);
    struct Case {
        const char* name;
        bool horizontal;
        double proposed;
        CQNRect expected;
    } cases[] = {
        {"away from the origin", false, 140.0, CQNRect(0, 0, 300, 21)},
        {"towards the origin", false, 60.0, CQNRect(0, 0, 300, 61)},
        {"columns away", true, 80.0, CQNRect(0, 0, 51, 200)},
        {"columns towards", true, 0.0, CQNRect(0, 0, 81, 200)},
    };
    for (const Case& c : cases) {
        f.host.rects.clear();
        const double kept = c.horizontal ? g.OnHScrollProposed(1, c.proposed) : g.OnVScrollProposed(1, c.proposed);
        EXPECT_DOUBLE_EQ(kept, c.proposed) << c.name;
        ASSERT_EQ(f.host.rects.size(), 1u) << c.name;
        EXPECT_EQ(f.host.rects[0], c.expected) << c.name;
    }
}

TEST(GridHost, OuterUpdateRepaintsOnceAndSetsTheContent)
{
    GridOnRecordingHost f;
    CQNGridControl& g = f.Grid();
    f.host.whole = 0;
    g.BeginUpdate();
    for (int i = 0; i < 10; ++i)
        g.InsertNode(&f.Root(), -1);
    EXPECT_EQ(f.host.whole, 0) << "nothing repaints inside the update";
    g.EndUpdate();
    EXPECT_GE(f.host.whole, 1);
    EXPECT_EQ(f.host.content, CQNRect(0, 0, 50 + 51 + 52, 20 + 40 * 20));
}
