// One entered-value edit in a large workspace, end to end: the setter, the recalculation of the
// task, the recalculation of everything that follows it (link successors, phases), the critical
// path and the undo record of the update. The durations step through 997 values (prime to the
// task count) so that every edit changes its task; the undo history is cleared outside the
// timing now and then so that it does not grow without bound, and the steps it held are
// counted (one per edit when every edit changed something).
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTCalendarUnits.h"
#include "model/GTEvents.h"
#include "model/GTLink.h"
#include "model/GTLinkManager.h"
#include "model/GTModelKernel.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "model/GTTaskManager.h"
#include "bench/RandomNetwork.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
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

// Phases of nine leaves under one summary task, and two links per task between leaves, each
// to a leaf at most 300 places later (so the network stays acyclic), of every type, made in
// one update. Leaves last one to forty hours.
struct LinkedWorkspace {
    CQNStateUndoManager undo;
    std::unique_ptr<CQNKernel> kernel = CreateProjectKernel(&undo);
    std::vector<CGTTask*> leaves;
    std::size_t linkCount = 0;

    explicit LinkedWorkspace(std::int64_t count)
    {
        auto* projects =
            dynamic_cast<CGTProjectManager*>(kernel->GetObjectManager()->GetManagerObject(kGTClassProjectManager));
        CGTLinkManager* links = CGTLinkManager::Find(kernel.get());
        std::mt19937 random(20261214);
        CGTTask* summary = projects->CreateProject()->GetSummary();
        CQNUpdateBracket<CQNKernel> update(*kernel);
        leaves = AddPhasesOfNine(summary, count, random);
        const auto leafCount = static_cast<std::int32_t>(leaves.size());
        for (const auto& [a, b, t] : RandomForwardLinks(leafCount, 2 * count, random))
            linkCount += links->AddLink(leaves[a], leaves[b], t, 0.0, GTDurationDays, false) == GTLinkValid;
        update.End();
        undo.ClearAll();
    }
    ~LinkedWorkspace() { kernel.reset(); }
};

// Edits one task after another (stepping through them by a prime) until the state is done,
// clearing the undo history outside the timing every clearEvery edits; sets the items and the
// undo steps recorded per edit, and answers the number of edits.
template <class TEdit>
std::int64_t RunEdits(benchmark::State& state, const std::vector<CGTTask*>& tasks, CQNStateUndoManager& undo,
                      std::int64_t clearEvery, TEdit edit)
{
    std::size_t index = 0;
    std::int64_t edits = 0, steps = 0;
    for (auto _ : state) {
        edit(tasks[index], edits);
        index = (index + 7919) % tasks.size();
        ++edits;
        if (edits % clearEvery == 0) {
            state.PauseTiming();
            steps += undo.GetUndoCount();
            undo.ClearAll();
            state.ResumeTiming();
        }
    }
    steps += undo.GetUndoCount();
    state.SetItemsProcessed(edits);
    state.counters["undo_steps_per_edit"] = static_cast<double>(steps) / static_cast<double>(edits);
    return edits;
}

void BM_DurationEdit(benchmark::State& state)
{
    Workspace w(state.range(0));
    RunEdits(state, w.tasks, w.undo, 1000, [](CGTTask* task, std::int64_t edits) {
        task->SetDuration(1.0 + static_cast<double>(edits % 997) / 997.0, GTDurationDays);
    });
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

// Counts the tasks whose scheduled start moved (one event per move).
struct MovedStarts : CQNEventListener {
    std::int64_t count = 0;
    int OnEvent(CQNEventT<CQNEventEnum>* event) override
    {
        count += event->GetID() == CGTEventTaskUpdateDesignStartDate::kID;
        return 0;
    }
};

// The same edit in a linked network: the task's successors follow, their phases span them,
// and the critical path runs over the whole workspace once per edit.
void BM_DurationEditLinked(benchmark::State& state)
{
    LinkedWorkspace w(state.range(0));
    MovedStarts moved;
    w.kernel->GetKernelEventManager()->AddListener(&moved);
    CGTTaskManager* tasks =
        dynamic_cast<CGTTaskManager*>(w.kernel->GetObjectManager()->GetManagerObject(kGTClassTaskManager));
    const std::uint64_t runsBefore = tasks->GetCriticalPathRunCount();
    const std::int64_t edits = RunEdits(state, w.leaves, w.undo, 100, [](CGTTask* task, std::int64_t edits) {
        task->SetDurationInUnit(1.0 + static_cast<double>(edits % 997) / 100.0, GTDurationHours);
    });
    state.counters["links"] = static_cast<double>(w.linkCount);
    state.counters["starts_moved_per_edit"] = static_cast<double>(moved.count) / static_cast<double>(edits);
    state.counters["critical_path_runs_per_edit"] =
        static_cast<double>(tasks->GetCriticalPathRunCount() - runsBefore) / static_cast<double>(edits);
}
BENCHMARK(BM_DurationEditLinked)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
