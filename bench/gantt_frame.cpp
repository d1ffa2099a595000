// A saved workspace of 10,000 tasks opened by the running program into its Gantt window, and a
// page scrolled down in it and painted: what a person waits for after File Open and after each
// Page Down on the chart. Preferences go to a temporary folder; dialogs are answered at once.
#include "bench/BenchProgram.h"
#include "platform/WQNViewWin.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QScrollBar>

namespace {

using Program = BenchProgram;
Program& TheProgram() { return BenchProgram::Get(); }

void BM_OpenIntoTheGanttWindow(benchmark::State& state)
{
    Program& p = TheProgram();
    p.Save(static_cast<int>(state.range(0)));
    state.counters["bytes"] = static_cast<double>(QFileInfo(p.file).size());
    p.TimeOpenings(state);
}
BENCHMARK(BM_OpenIntoTheGanttWindow)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PageDownInTheGanttWindow(benchmark::State& state)
{
    Program& p = TheProgram();
    p.Save(10000);
    CGTGanttFrame* frame = p.app->OpenDocumentFile(p.file) ? p.Frame() : nullptr;
    if (!frame) {
        state.SkipWithError("the workspace did not open into its Gantt window");
        return;
    }
    QApplication::processEvents();
    QScrollBar* bar = frame->GetDrawingPane()->verticalScrollBar();
    for (auto _ : state) {
        if (bar->value() >= bar->maximum()) {
            state.PauseTiming();
            bar->triggerAction(QAbstractSlider::SliderToMinimum);
            QApplication::processEvents();
            state.ResumeTiming();
        }
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        RepaintPanes(*frame);
    }
    p.app->CloseAllDocuments();
    QApplication::processEvents();
}
BENCHMARK(BM_PageDownInTheGanttWindow)->Unit(benchmark::kMillisecond);

} // namespace
