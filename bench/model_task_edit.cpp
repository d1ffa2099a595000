// One entered-value edit in a large workspace, end to end: the setter, the recalculation of the
// task and the undo record of the update. The durations step through 997 values (prime to the
// task count) so that every edit changes its task; the undo history is cleared outside the
// timing now and then so that it does not grow without bound, and the steps it held are
// counted (one per edit when every edit changed something).
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTCalendarUnits.h"
#include "model/GTModelKernel.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "model/GTTaskManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct Workspace {
    CQNStateUndoManager undo;
    std::unique_ptr<CQNKernel> kernel = CreateProjectKernel(&undo);
    std::vector<CGTTask*> tasks;

    explicit Workspace(std::int64_t count)
    {
        auto* projects =
            dynamic_cast<CGTProjectManager*>(kernel->GetObjectManager()->GetManagerObject(kGTClassProjectManager));
        CGTTask* summary = projects->CreateProject()->GetSummary();
        tasks.reserve(static_cast<std::size_t>(count));
        CQNUpdateBracket<CQNKernel> update(*kernel);
        // Phases of ten tasks each, so that the tree is not flat.
        CGTTask* phase = nullptr;
        for (std::int64_t i = 0; i < count; ++i) {
            if (i % 10 == 0)
                phase = static_cast<CGTTask*>(summary->InsertChild(-1));
            tasks.push_back(static_cast<CGTTask*>(phase->InsertChild(-1)));
        }
        update.End();
        undo.ClearAll();
    }
    ~Workspace() { kernel.reset(); }
};

void BM_DurationEdit(benchmark::State& state)
{
    Workspace w(state.range(0));
    std::size_t index = 0;
    std::int64_t edits = 0, steps = 0;
    for (auto _ : state) {
        CGTTask* task = w.tasks[index];
        index = (index + 7919) % w.tasks.size();
        task->SetDuration(1.0 + static_cast<double>(edits % 997) / 997.0, GTDurationDays);
        ++edits;
        if (edits % 1000 == 0) {
            state.PauseTiming();
            steps += w.undo.GetUndoCount();
            w.undo.ClearAll();
            state.ResumeTiming();
        }
    }
    steps += w.undo.GetUndoCount();
    state.SetItemsProcessed(edits);
    state.counters["undo_steps_per_edit"] = static_cast<double>(steps) / static_cast<double>(edits);
}
BENCHMARK(BM_DurationEdit)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_DurationEditUndoRedo(benchmark::State& state)
{
    Workspace w(state.range(0));
    CGTTask* task = w.tasks[w.tasks.size() / 2];
    for (auto _ : state) {
        task->SetDuration(3.0, GTDurationDays);
        w.undo.Undo();
        w.undo.Redo();
        w.undo.Undo();
    }
}
BENCHMARK(BM_DurationEditUndoRedo)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
