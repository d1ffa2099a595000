// The grid's mouse state machine on a 100,000-row tree grid: hovering 10,000 points (a hit
// test each, dividers included) and a drag selection sweeping 1,000 rows, each move
// replacing the selection and scrolling the focus into view.
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlColumnHeader.h"
#include "controls/grid/QNGridControlStateManager.h"
#include "controls/grid/QNGridKernel.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

// 10,000 parents with 9 children each, all expanded: 100,000 rows of 20, ten columns.
struct BigGrid {
    // Builds everything in a single update, columns before rows, and sets the client size last.
    // The column widths add up to 9 x 150 + 240 = 1,590, and each column is made resizable.
    BigGrid()
    {
        kernel.Init();
        CQNGridControl& g = Grid();
        g.ResetLayout();
        g.BeginUpdate();
        g.ShowHeader(true);
        g.SetFixedColumnCount(1);
        for (int c = 0; c < 10; ++c)
            g.GetColumn(g.AddColumn(c == 1 ? 240.0 : 150.0, u"Column"))->SetResizable(true);
        for (int p = 0; p < 10000; ++p) {
            CQNGridControlNode* parent = g.InsertNode(g.GetRoot(), -1);
            for (int k = 0; k < 9; ++k)
                g.InsertNode(parent, -1);
        }
        g.EndUpdate();
        g.SetClientSize(1920.0, 1080.0);
    }
    CQNGridControl& Grid() { return *kernel.GetGridControl(); }
    CQNGridKernel kernel{nullptr};
};

BigGrid& Shared()
{
    static BigGrid grid;
    return grid;
}

void BM_Hover10000Points(benchmark::State& state)
{
    CQNGridControl& g = Shared().Grid();
    // About the middle of the content: 100,000 rows of 20 are 2,000,000 high.
    g.SetScrollPosition(300.0, 1'000'000.0);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(0.0, 1920.0);
    std::uniform_real_distribution<double> y(0.0, 1080.0);
    std::vector<std::pair<double, double>> points;
    // The points are content coordinates, so the scroll offset is added to each. The fixed seed
    // repeats the same points in each run, and drawing them here keeps that cost out of the loop.
    for (int i = 0; i < 10000; ++i)
        points.emplace_back(300.0 + x(random), 1'000'000.0 + y(random));
    CQNGridControlStateManager& states = g.GetStateManager();
    for (auto _ : state) {
        for (const auto& [px, py] : points)
            states.OnMouseMove(0, px, py);
        // Puts the state machine back to rest, so the next sweep does not begin in the state the
        // last point left.
        states.SetState(kGridStateNothing);
    }
    g.SetScrollPosition(0.0, 0.0);
}
BENCHMARK(BM_Hover10000Points)->Unit(benchmark::kMillisecond);

void BM_DragSelect1000Rows(benchmark::State& state)
{
    CQNGridControl& g = Shared().Grid();
    CQNGridControlStateManager& states = g.GetStateManager();
    for (auto _ : state) {
        // The previous drag left the view scrolled down, and each drag has to begin at the top.
        g.SetScrollPosition(0.0, 0.0);
        states.OnMouseMove(0, 400.0, 30.0);
        states.OnLeftButtonDown(0, 400.0, 30.0);
        // A step equals one row height, so y goes 50, 70 and on to 20,030 and each move reaches a
        // new row. The button is released at that last point.
        for (int i = 1; i <= 1000; ++i)
            states.OnMouseMove(0, 400.0, 30.0 + 20.0 * i);
        states.OnLeftButtonUp(0, 400.0, 30.0 + 20.0 * 1000);
    }
    std::vector<int> rows;
    g.GetSelectedRows(rows);
    state.counters["selected"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_DragSelect1000Rows)->Unit(benchmark::kMillisecond);

} // namespace

