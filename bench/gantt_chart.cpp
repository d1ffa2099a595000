// Repainting one full-HD screen of a Gantt chart with 10,000 task bars and 20,000 links
// beside a task grid of 10,000 rows: background (header, hatching, row lines, today) and
// the drawings over it. The cost should follow what the screen shows, so the top, the
// middle and the end of the chart cost the same; the kernel's walk over every drawing is
// kept for comparison.

#include "bench/BenchApplication.h"
#include "appdata/GTTimeScale.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlRow.h"
#include "controls/grid/QNGridKernel.h"
#include "kernel/QNDateTime.h"
#include "kernel/QNUpdateBracket.h"
#include "platform/TMGdiPlusDraw.h"
#include "views/gantt/GTBkgrDraw.h"
#include "views/drawings/NBDGanttLink.h"
#include "views/drawings/NBDTaskDrawing.h"
#include "views/drawings/NBDrawKernel.h"
#include "views/drawings/NBGanttDrawManager.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kTasks = 10000;
constexpr double kRowHeight = 20.0;
constexpr double kHeader = 40.0;
constexpr double kScreenWidth = 1920.0;
constexpr double kScreenHeight = 1080.0;


std::u16string Text(int n)
{
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

struct Chart {
    Chart()
    {
        CQNDateTime today;
        today.SetToday();
        scale.SetOrigin(today.GetDayNumber() - 2000.0);
        day = scale.DateToOffset(scale.GetOrigin() + 1.0);

        grid.Init();
        CQNGridControl& g = *grid.GetGridControl();
        g.BeginUpdate();
        g.ShowHeader(true);
        g.GetHeaderRow()->SetHeight(kHeader);
        g.AddColumn(200.0, u"Name");
        for (int i = 0; i < kTasks; ++i)
            g.InsertNode(g.GetRoot(), -1);
        g.EndUpdate();

        kernel.InitDefaultStyle();
        CNBGanttDrawManager& m = Manager();
        {
            CQNUpdateBracket<CQNDObject> update(m);
            for (int i = 0; i < kTasks; ++i) {
                CNBDTaskDrawing* bar = m.CreateTaskDrawing();
                bar->SetKind(i % 10 == 0 ? INBDTaskDrawing::kSummary : INBDTaskDrawing::kTask);
                const double start = (i % 400) * day;
                bar->SetBounds(start, start + (3 + i % 8) * day, RowCentre(i));
                bar->SetCompleteX(start + day, -1);
                bar->SetLabel(u"Task " + Text(i));
                bars.push_back(bar);
            }
            for (int i = 0; i + 1 < kTasks; ++i) {
                m.CreateGanttLink(1 + i % 4, bars[i], bars[i + 1]);
                m.CreateGanttLink(INBDGanttLink::kFinishToStart, bars[i], bars[(i + 7) % kTasks]);
            }
            m.CreateGanttLink(INBDGanttLink::kFinishToStart, bars[kTasks - 1], bars[0]);
            m.CreateGanttLink(INBDGanttLink::kFinishToStart, bars[kTasks - 1], bars[6]);
        }
        kernel.GetUndoManager().ClearAll();
        background = std::make_unique<CGTBkgrDraw>(grid.GetGridControl(), &m);
        background->SetTimeScale(&scale);
        m.SetBackgroundPainter(background.get());
    }
    ~Chart() { Manager().SetBackgroundPainter(nullptr); }

    static double RowCentre(int i) { return kHeader - 1.0 + i * kRowHeight + kRowHeight / 2.0; }
    CNBGanttDrawManager& Manager() { return *kernel.GetGanttDrawManager(); }
    // The screen whose top is the given row, about as far right as its bars start.
    CQNRect Screen(int row) const
    {
        const double left = (row % 400) * day - 200.0;
        const double top = RowCentre(row) - kRowHeight / 2.0;
        return {left, top, left + kScreenWidth, top + kScreenHeight};
    }

    CGTTimeScale scale;
    double day = 0.0;
    CQNGridKernel grid;
    CNBDrawKernel kernel;
    std::vector<CNBDTaskDrawing*> bars;
    std::unique_ptr<CGTBkgrDraw> background;
};

Chart& Shared()
{
    static Chart* chart = new Chart; // kept to the end, like the application
    return *chart;
}

// One screen's repaint: the manager's own paint, or the kernel's, which asks every drawing.
void PaintScreen(Chart& c, TMBMContext& bitmap, const CQNRect& screen, bool fullWalk)
{
    CTMGdiPlusDraw g(bitmap);
    g.Translate(-screen.left, -screen.top);
    if (fullWalk) {
        c.background->DrawBackground(g, screen, screen);
        c.Manager().CQNDDrawManager::PaintDrawings(g, &screen);
    } else {
        c.Manager().Paint(g, &screen);
    }
}

void Repaint(benchmark::State& state, int row, bool fullWalk)
{
    EnsureApplication();
    Chart& c = Shared();
    TMBMContext bitmap;
    bitmap.Create(static_cast<int>(kScreenWidth), static_cast<int>(kScreenHeight));
    const CQNRect screen = c.Screen(row);
    auto paint = [&] { PaintScreen(c, bitmap, screen, fullWalk); };
    paint(); // measures the labels on the screen
    for (auto _ : state) {
        paint();
        benchmark::DoNotOptimize(bitmap.Data());
    }
}

void BM_GanttRepaintTop(benchmark::State& state) { Repaint(state, 0, false); }
void BM_GanttRepaintMiddle(benchmark::State& state) { Repaint(state, kTasks / 2, false); }
void BM_GanttRepaintEnd(benchmark::State& state) { Repaint(state, kTasks - 50, false); }
// The kernel's own paint: every drawing of the chart asked whether it meets the screen.
void BM_GanttRepaintMiddleEveryDrawing(benchmark::State& state) { Repaint(state, kTasks / 2, true); }
BENCHMARK(BM_GanttRepaintTop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GanttRepaintMiddle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GanttRepaintEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GanttRepaintMiddleEveryDrawing)->Unit(benchmark::kMillisecond);

// An edit between repaints: one bar moves (its links follow), the screen repaints and the
// pointer, resting on the chart, is hit-tested once. Either the paint or the hit test files
// the drawings afresh in the hit index after the edit.
void MoveAndRepaint(benchmark::State& state, bool fullWalk)
{
    EnsureApplication();
    Chart& c = Shared();
    TMBMContext bitmap;
    bitmap.Create(static_cast<int>(kScreenWidth), static_cast<int>(kScreenHeight));
    const int row = kTasks / 2 + 10;
    const CQNRect screen = c.Screen(kTasks / 2);
    const CQNPoint pointer{screen.left + 300.0, screen.top + 300.0};
    CNBDTaskDrawing* bar = c.bars[row];
    const double start = bar->GetOrigin().x;
    double step = c.day;
    for (auto _ : state) {
        {
            CQNUpdateBracket<CQNDObject> update(c.Manager());
            bar->SetBounds(start + step, start + step + 5 * c.day, Chart::RowCentre(row));
        }
        step = step > 0 ? 0 : c.day;
        PaintScreen(c, bitmap, screen, fullWalk);
        benchmark::DoNotOptimize(c.Manager().HitTest(pointer));
        benchmark::DoNotOptimize(bitmap.Data());
    }
}
void BM_GanttMoveOneBarAndRepaint(benchmark::State& state) { MoveAndRepaint(state, false); }
void BM_GanttMoveOneBarAndRepaintEveryDrawing(benchmark::State& state) { MoveAndRepaint(state, true); }
BENCHMARK(BM_GanttMoveOneBarAndRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GanttMoveOneBarAndRepaintEveryDrawing)->Unit(benchmark::kMillisecond);

// The background alone, scrolled to the middle: labels across the screen and the rows on it.
void BM_GanttBackgroundMiddle(benchmark::State& state)
{
    EnsureApplication();
    Chart& c = Shared();
    TMBMContext bitmap;
    bitmap.Create(static_cast<int>(kScreenWidth), static_cast<int>(kScreenHeight));
    const CQNRect screen = c.Screen(kTasks / 2);
    for (auto _ : state) {
        CTMGdiPlusDraw g(bitmap);
        g.Translate(-screen.left, -screen.top);
        c.background->DrawBackground(g, screen, screen);
        benchmark::DoNotOptimize(bitmap.Data());
    }
}
BENCHMARK(BM_GanttBackgroundMiddle)->Unit(benchmark::kMillisecond);

} // namespace
