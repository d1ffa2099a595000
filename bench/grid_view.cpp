// A 100,000-row, 10-column tree grid as a view: painting one 1920 x 1080 viewport into an
// image, scrolling by a page and painting again, hit-testing 10,000 points, and undoing an
// edit while every row is selected (the selection is saved and restored around the undo).
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlColumnHeader.h"
#include "controls/grid/QNGridKernel.h"
#include "kernel/QNStateUndoManager.h"
#include "platform/TMGdiPlusDraw.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>

namespace {

// Measures the view on one grid that is built on the first Shared call and kept for all
// benchmarks. The painting benchmarks make sure of a Qt application before they touch the grid;
// the platform is set before the application object is constructed, because Qt reads it then, and
// argc and argv are static because Qt keeps referring to them. Fill gives each cell its own text,
// so painting has real strings to draw. Benchmarks that scroll away from the top go back there at
// the end, since the next one meets the same grid.
void EnsureGuiApplication()
{
    static int argc = 1;
    static char name[] = "bench_grid_view";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication app(argc, argv);
    }
}

// Widens character by character, which is enough because to_string yields only ASCII digits and a
// sign.
std::u16string Text(int n)
{
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

// 10,000 parents with 9 children each, all expanded: 100,000 rows.
struct BigGrid {
    BigGrid()
    {
        kernel.Init();
        CQNGridControl& g = *kernel.GetGridControl();
        g.BeginUpdate();
        g.ShowHeader(true);
        g.SetFixedColumnCount(1);
        for (int c = 0; c < 10; ++c)
            g.AddColumn(c == 1 ? 240.0 : 150.0, u"Column " + Text(c));
        int id = 0;
        for (int p = 0; p < 10000; ++p) {
            CQNGridControlNode* parent = g.InsertNode(g.GetRoot(), -1);
            // Ids run in row order: parent p gets 10p and its children 10p + 1 to 10p + 9, so
            // parent 2 is 20 and its children are 21 to 29.
            Fill(parent, id++);
            for (int k = 0; k < 9; ++k)
                Fill(g.InsertNode(parent, -1), id++);
        }
        g.EndUpdate();
        g.SetClientSize(1920.0, 1080.0);
    }
    // Needs the columns to exist already: a row has its cells as soon as it is inserted, even
    // inside an open update. Column 3 of id 21 gets the text Task 21.3.
    static void Fill(CQNGridControlNode* node, int id)
    {
        CQNGridControlRow* row = node->GetRow();
        for (int c = 0; c < row->GetChildCount(); ++c)
            static_cast<CQNGridControlCell*>(row->GetChild(c))->SetText(u"Task " + Text(id) + u"." + Text(c));
    }
    CQNGridControl& Grid() { return *kernel.GetGridControl(); }
    CQNGridKernel kernel;
};

BigGrid& Shared()
{
    static BigGrid grid;
    return grid;
}

void BM_PaintViewport(benchmark::State& state)
{
    EnsureGuiApplication();
    CQNGridControl& g = Shared().Grid();
    g.SetScrollPosition(0.0, 0.0);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Made anew for each frame and destroyed before the image it draws on, so its setup and
        // teardown count in the frame's time.
        CTMGdiPlusDraw graphics(&image);
        g.Paint(graphics, nullptr);
    }
}
BENCHMARK(BM_PaintViewport)->Unit(benchmark::kMillisecond);

void BM_ScrollPageAndPaint(benchmark::State& state)
{
    EnsureGuiApplication();
    CQNGridControl& g = Shared().Grid();
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    double y = 0.0;
    for (auto _ : state) {
        // Pages overlap by 20, so y moves by 1,060. After 943 steps it is 999,580; the next would
        // give 1,000,640 and starts again at 0.
        y += 1080.0 - 20.0;
        if (y > 1'000'000.0)
            y = 0.0;
        g.SetScrollPosition(0.0, y);
        CTMGdiPlusDraw graphics(&image);
        g.Paint(graphics, nullptr);
    }
    g.SetScrollPosition(0.0, 0.0);
}
BENCHMARK(BM_ScrollPageAndPaint)->Unit(benchmark::kMillisecond);

void BM_HitTest10000Points(benchmark::State& state)
{
    CQNGridControl& g = Shared().Grid();
    g.SetScrollPosition(300.0, 500'000.0);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(0.0, 1920.0);
    std::uniform_real_distribution<double> y(0.0, 1080.0);
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 10000; ++i)
        points.emplace_back(300.0 + x(random), 500'000.0 + y(random));
    for (auto _ : state) {
        int found = 0;
        for (const auto& [px, py] : points) {
            // Reset for each point, so a miss cannot be counted with the row of an earlier hit.
            int position = -1;
            int row = -1;
            g.CellFromPoint(px, py, position, row, true);
            found += row >= 0;
        }
        benchmark::DoNotOptimize(found);
    }
    g.SetScrollPosition(0.0, 0.0);
}
BENCHMARK(BM_HitTest10000Points)->Unit(benchmark::kMillisecond);

void BM_SelectAllThenUndoAnEdit(benchmark::State& state)
{
    CQNGridControl& g = Shared().Grid();
    using Clock = std::chrono::steady_clock;
    double selectMs = 0, editMs = 0, undoMs = 0;
    auto ms = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    for (auto _ : state) {
        const auto t0 = Clock::now();
        g.SelectAll();
        const auto t1 = Clock::now();
        g.BeginUpdate();
        static_cast<CQNGridControlCell*>(g.GetLayoutRow(5)->GetChild(2))->SetText(u"edited");
        g.EndUpdate();
        const auto t2 = Clock::now();
        // Takes back the edit alone, so the cell has its old text again and SetText makes a real
        // change in the next iteration.
        Shared().kernel.GetUndoManager().Undo();
        const auto t3 = Clock::now();
        selectMs += ms(t0, t1);
        editMs += ms(t1, t2);
        undoMs += ms(t2, t3);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["select_ms"] = selectMs / n;
    state.counters["edit_ms"] = editMs / n;
    state.counters["undo_ms"] = undoMs / n;
}
BENCHMARK(BM_SelectAllThenUndoAnEdit)->Unit(benchmark::kMillisecond);

} // namespace
