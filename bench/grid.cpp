// A grid of rows x 10 cells built in one update, a change of the default style, and undoing
// both; with the heap bytes each cell costs while the grid stands.
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridKernel.h"
#include "controls/styles/QNGridControlStyleManager.h"
#include "kernel/QNStateUndoManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <malloc.h>
#include <string>

namespace {

std::int64_t LiveBytes()
{
    return static_cast<std::int64_t>(mallinfo2().uordblks);
}

double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_GridBuildStyleUndo(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    constexpr int kColumns = 10;
    double buildMs = 0, styleMs = 0, undoMs = 0, bytesPerCell = 0;
    for (auto _ : state) {
        const std::int64_t before = LiveBytes();
        auto kernel = std::make_unique<CQNGridKernel>();
        kernel->Init();
        CQNGridControl* grid = kernel->GetGridControl();

        auto t = std::chrono::steady_clock::now();
        grid->BeginUpdate();
        grid->ShowHeader(true);
        for (int c = 0; c < kColumns; ++c)
            grid->AddColumn(60, u"Column");
        CQNGridControlRoot* root = grid->GetRoot();
        for (int r = 0; r < rows; ++r) {
            CQNGridControlRow* row = root->InsertChild(-1)->GetRow();
            static_cast<CQNGridControlCell*>(row->GetChild(0))->SetText(u"Task");
        }
        grid->EndUpdate();
        buildMs += MsSince(t);
        bytesPerCell = static_cast<double>(LiveBytes() - before) / (static_cast<double>(rows) * kColumns);

        t = std::chrono::steady_clock::now();
        auto* size = dynamic_cast<IQNStyleAttribVariant*>(kernel->GetDefaultStyle()->GetAttrib(QND_ATTR_FONT_SIZE));
        size->SetUInt(11);
        styleMs += MsSince(t);

        t = std::chrono::steady_clock::now();
        kernel->GetUndoManager().Undo();
        kernel->GetUndoManager().Undo();
        undoMs += MsSince(t);
        if (grid->GetFullRowCount() != 1)
            state.SkipWithError("undo left rows behind");
        kernel.reset();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["build_ms"] = buildMs / n;
    state.counters["style_ms"] = styleMs / n;
    state.counters["undo_ms"] = undoMs / n;
    state.counters["bytes_per_cell"] = bytesPerCell;
}
BENCHMARK(BM_GridBuildStyleUndo)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
