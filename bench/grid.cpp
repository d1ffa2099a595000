// A grid of rows x 10 cells built in one update, a change of the default style, and undoing
// both; with the heap bytes each cell costs while the grid stands. And the grid's own share of
// a one-row command in a tree of phases: insert, indent, remove, collapse, and their undo.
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

// Both benchmarks work on the grid through its kernel and keep a stopwatch beside the library's,
// so that each phase gets its own counter. The first builds and drops a kernel in each iteration;
// the second builds one large tree before its loop and undoes every command, so each iteration
// meets the same tree. An update counts as one undo step, and the number of Undo calls has to
// match the steps made before them.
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
        // Read before the kernel exists, so the difference taken later also holds the kernel, the
        // columns and the recorded undo step.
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
        // At 10,000 rows the divisor is 10,000 x 10 = 100,000 cells, though only the first cell of
        // a row has text. The value is overwritten in each iteration, not summed, so it is not
        // divided by n below.
        bytesPerCell = static_cast<double>(LiveBytes() - before) / (static_cast<double>(rows) * kColumns);

        t = std::chrono::steady_clock::now();
        auto* size = dynamic_cast<IQNStyleAttribVariant*>(kernel->GetDefaultStyle()->GetAttrib(QND_ATTR_FONT_SIZE));
        size->SetUInt(11);
        styleMs += MsSince(t);

        t = std::chrono::steady_clock::now();
        // The style change was made outside the update and is a step of its own: the first call
        // takes it back, the second removes the build.
        kernel->GetUndoManager().Undo();
        kernel->GetUndoManager().Undo();
        undoMs += MsSince(t);
        // The count includes one row beyond the inserted ones, so a grid without data rows reports
        // 1.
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

// Phases of 10 rows under the root; each command works near the top, where it moves most.
void BM_GridOneRowCommands(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    auto kernel = std::make_unique<CQNGridKernel>();
    kernel->Init();
    CQNGridControl* grid = kernel->GetGridControl();
    grid->BeginUpdate();
    grid->ShowHeader(true);
    for (int c = 0; c < 10; ++c)
        grid->AddColumn(60, u"Column");
    CQNGridControlRoot* root = grid->GetRoot();
    for (int r = 0; r < rows / 10; ++r) {
        CQNGridControlNode* phase = root->InsertChild(-1);
        for (int t = 0; t < 9; ++t)
            phase->InsertChild(-1);
    }
    grid->EndUpdate();
    // Drops the build from the history, so that Undo has only the five commands of an iteration to
    // work on.
    kernel->GetUndoManager().ClearAll();
    auto inUpdate = [grid](auto&& change) {
        grid->BeginUpdate();
        change();
        grid->EndUpdate();
    };
    double commandMs = 0, undoMs = 0;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        inUpdate([&] { root->GetChildNode(1)->InsertChild(2); });
        // The indices count after the insertion above: child 4 becomes the first child of child 3,
        // the sibling before it. Both nodes are looked up before the move begins.
        inUpdate([&] { root->GetChildNode(1)->GetChildNode(4)->MoveTo(root->GetChildNode(1)->GetChildNode(3), 0); });
        inUpdate([&] { root->GetChildNode(2)->RemoveChild(5); });
        root->GetChildNode(3)->SetExpanded(false);
        root->GetChildNode(3)->SetExpanded(true);
        commandMs += MsSince(t);
        t = std::chrono::steady_clock::now();
        // The collapse and the expansion are steps of their own.
        for (int i = 0; i < 5; ++i)
            kernel->GetUndoManager().Undo();
        undoMs += MsSince(t);
        if (grid->GetFullRowCount() != rows + 1)
            state.SkipWithError("undo left the rows changed");
    }
    const double n = static_cast<double>(state.iterations());
    // Five commands ran per iteration, so a total of 10 ms over 5 iterations gives 10 / 5 / 5 =
    // 0.4 ms per command.
    state.counters["commands_ms"] = commandMs / n / 5.0;
    state.counters["undo_ms"] = undoMs / n / 5.0;
}
BENCHMARK(BM_GridOneRowCommands)->Arg(10000)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
