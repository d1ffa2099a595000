// Building and thinning out one large project: inserting tasks in one update and one update
// each, deleting every second one, with the undo-history bytes each step leaves.
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTModelKernel.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "model/GTTaskManager.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <vector>

namespace {

// Measures the time and heap memory of growing and thinning a task tree. Each iteration builds a
// fresh Project with the clock stopped, empties its undo history and reads the heap level, then
// runs the timed inserts or deletes and reads the level again before the project is freed. The
// difference therefore holds the change in the model together with the undo records, and the order
// of these steps must stay as it is. Whether the work shares one update or takes one per task is
// chosen by a benchmark argument.
std::int64_t LiveBytes()
{
    // Signed, so that a difference of two readings can go below zero when more was freed than
    // allocated.
    return static_cast<std::int64_t>(mallinfo2().uordblks);
}

struct Project {
    CQNStateUndoManager undo;
    std::unique_ptr<CQNKernel> kernel = CreateProjectKernel(&undo);
    CGTProject* project = nullptr;
    std::vector<CGTTask*> tasks;

    Project()
    {
        auto* projects = dynamic_cast<CGTProjectManager*>(kernel->GetObjectManager()->GetManagerObject(kGTClassProjectManager));
        project = projects->CreateProject();
    }
    ~Project() { kernel.reset(); }

    void Insert(std::int64_t count, bool oneUpdate, bool atTop)
    {
        CGTTask* summary = project->GetSummary();
        // Room for all new pointers is made at once, so the vector does not reallocate between
        // inserts.
        tasks.reserve(tasks.size() + static_cast<std::size_t>(count));
        // Position 0 puts each task above the earlier ones, so with atTop the vector runs in the
        // opposite order to the rows.
        auto insert = [&] { tasks.push_back(static_cast<CGTTask*>(summary->InsertChild(atTop ? 0 : -1))); };
        if (oneUpdate) {
            // Closes at the end of this branch, so the work done on closing the update falls
            // inside the caller's timing.
            CQNUpdateBracket<CQNKernel> update(*kernel);
            for (std::int64_t i = 0; i < count; ++i)
                insert();
        } else {
            for (std::int64_t i = 0; i < count; ++i)
                insert();
        }
    }
};

void BM_InsertTasks(benchmark::State& state)
{
    const std::int64_t count = state.range(0);
    const bool oneUpdate = state.range(1) != 0;
    const bool atTop = state.range(2) != 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto p = std::make_unique<Project>();
        p->undo.ClearAll();
        const std::int64_t before = LiveBytes();
        state.ResumeTiming();
        p->Insert(count, oneUpdate, atTop);
        state.PauseTiming();
        bytes = LiveBytes() - before;
        p.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_task"] = static_cast<double>(bytes) / static_cast<double>(count);
    state.SetItemsProcessed(state.iterations() * count);
}
// count, one update, at the top
// (Inserting at the top one update at a time shifts every row each time, by its nature.)
BENCHMARK(BM_InsertTasks)->Args({100000, 1, 0})->Args({10000, 0, 0})->Args({100000, 0, 0})->Args({100000, 1, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DeleteEverySecondTask(benchmark::State& state)
{
    const std::int64_t count = state.range(0);
    const bool oneUpdate = state.range(1) != 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto p = std::make_unique<Project>();
        p->Insert(count, true, false);
        p->undo.ClearAll();
        const std::int64_t before = LiveBytes();
        state.ResumeTiming();
        {
            // Held by pointer because the bracket is optional yet has to span the loop. The block
            // around it ends before the clock stops, so closing the update is timed too.
            std::unique_ptr<CQNUpdateBracket<CQNKernel>> update;
            if (oneUpdate)
                update = std::make_unique<CQNUpdateBracket<CQNKernel>>(*p->kernel);
            // Deletes indexes 0, 2, 4 and so on: 50,000 of 100,000. The counters below divide by
            // count / 2, which matches this for even counts; with three tasks, two would go but
            // one would be counted.
            for (std::size_t i = 0; i < p->tasks.size(); i += 2)
                p->tasks[i]->Delete();
        }
        state.PauseTiming();
        bytes = LiveBytes() - before;
        p.reset();
        state.ResumeTiming();
    }
    state.counters["undo_bytes_per_deleted"] = static_cast<double>(bytes) / static_cast<double>(count / 2);
    state.SetItemsProcessed(state.iterations() * count / 2);
}
// Deleting one update at a time renumbers the rows below each deleted one, by their nature.
BENCHMARK(BM_DeleteEverySecondTask)->Args({100000, 1})->Args({2000, 0})->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
