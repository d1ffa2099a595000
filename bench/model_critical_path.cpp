#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTCalendarMSData.h"
#include "model/GTCriticalPath.h"
#include "model/GTLink.h"
#include "model/GTLinkManager.h"
#include "model/GTModelKernel.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "bench/RandomNetwork.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>

namespace {

constexpr double kStart = 46370.0 + 8.0 / 24.0; // Monday 2026-12-14 08:00
constexpr double kHour = 1.0 / 24.0;

// One project: a summary task, a phase for every ten tasks, the leaves spread over the
// phases, and two links per task between leaves, each to a leaf at most 300 places later in
// the leaves' order (so the graph stays acyclic), of every type, a third without lag.
SGTCriticalPathInput RandomWorkspace(std::int32_t taskCount)
{
    std::mt19937 random(20261214);
    SGTCriticalPathInput input;
    const std::int32_t summary = input.AddTask(kStart, 0.0, GTCriticalPathPhase);
    input.summaries.push_back(summary);
    const std::int32_t phaseCount = taskCount / 10;
    std::vector<std::int32_t> phases;
    for (std::int32_t i = 0; i < phaseCount; ++i) {
        phases.push_back(input.AddTask(kStart, 0.0, GTCriticalPathPhase));
        input.AddStructural(phases.back(), summary);
    }
    std::vector<std::int32_t> leaves;
    std::uniform_int_distribution<int> hours(0, 40);
    while (static_cast<std::int32_t>(input.tasks.size()) < taskCount) {
        const auto leafIndex = static_cast<std::int32_t>(leaves.size());
        const double duration = hours(random) * kHour;
        leaves.push_back(input.AddTask(kStart, duration, duration == 0.0 ? GTCriticalPathMilestone : GTCriticalPathLeaf));
        // Neighbouring leaves share a phase, so phases span stretches of the network.
        input.AddStructural(leaves.back(), phases[(leafIndex / 9) % phaseCount]);
    }
    const auto leafCount = static_cast<std::int32_t>(leaves.size());
    std::uniform_int_distribution<std::int32_t> from(0, leafCount - 2);
    std::uniform_int_distribution<std::int32_t> step(1, 300);
    std::uniform_int_distribution<int> type(0, 3);
    std::uniform_int_distribution<int> lag(-8, 16);
    for (std::int32_t i = 0; i < 2 * taskCount; ++i) {
        const std::int32_t a = from(random);
        const std::int32_t b = std::min(leafCount - 1, a + step(random));
        const int l = lag(random);
        input.AddLink(leaves[a], leaves[b], type(random), l <= 8 ? l * kHour : 0.0);
    }
    return input;
}

void BM_CriticalPathFullRun(benchmark::State& state)
{
    CGTCalendarMSData data;
    GTFillStandardCalendar(data);
    const CGTCalendarMSDataReader calendar(data, nullptr);
    const SGTCriticalPathInput input = RandomWorkspace(static_cast<std::int32_t>(state.range(0)));
    CGTCriticalPathEngine engine;
    SGTCriticalPathOutput output;
    for (auto _ : state) {
        engine.Run(calendar, input, output);
        benchmark::DoNotOptimize(output.projectFinish);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(input.tasks.size()));
    state.counters["links"] = static_cast<double>(2 * state.range(0));
}
// Tasks (phases included); links are twice as many.
BENCHMARK(BM_CriticalPathFullRun)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same shape of network as a workspace: one project, phases of nine tasks, two links per
// task made through the link manager (ordered by predecessor, so each cycle check stays short).
struct Workspace {
    CQNStateUndoManager undo;
    std::unique_ptr<CQNKernel> kernel = CreateProjectKernel(&undo);

    explicit Workspace(std::int32_t taskCount)
    {
        auto* projects = dynamic_cast<CGTProjectManager*>(kernel->GetObjectManager()->GetManagerObject(kGTClassProjectManager));
        auto* links = CGTLinkManager::Find(kernel.get());
        std::mt19937 random(20261214);
        std::uniform_int_distribution<int> hours(1, 40);
        std::vector<CGTTask*> leaves;
        {
            CQNUpdateBracket<CQNKernel> update(*kernel);
            CGTProject* project = projects->CreateProject();
            CGTTask* summary = project->GetSummary();
            summary->GetStateT<CGTTaskProp>()->designStart = kStart;
            for (std::int32_t made = 1; made < taskCount;) {
                auto* phase = static_cast<CGTTask*>(summary->InsertChild(-1));
                ++made;
                for (int i = 0; i < 9 && made < taskCount; ++i, ++made) {
                    auto* leaf = static_cast<CGTTask*>(phase->InsertChild(-1));
                    leaf->GetStateT<CGTTaskProp>()->designDuration = hours(random) * kHour;
                    leaves.push_back(leaf);
                }
            }
        }
        const auto leafCount = static_cast<std::int32_t>(leaves.size());
        CQNUpdateBracket<CQNKernel> update(*kernel);
        for (const auto& [a, b, t] : RandomForwardLinks(leafCount, 2 * taskCount, random))
            links->AddLink(leaves[a], leaves[b], t, 0.0, 2, false);
    }
    ~Workspace() { kernel.reset(); }
};

// Stores into the task's record, as the task manager's result setters do.
struct RecordSetters {
    static void Store(CGTTask* task, double CGTTaskFields::*field, double value)
    {
        static_cast<CGTTaskFields&>(*task->GetStateT<CGTTaskProp>()).*field = value;
    }
    void SetTaskEarlyStart(CGTTask* t, double v) { Store(t, &CGTTaskFields::earlyStart, v); }
    void SetTaskEarlyFinish(CGTTask* t, double v) { Store(t, &CGTTaskFields::earlyFinish, v); }
    void SetTaskLateStart(CGTTask* t, double v) { Store(t, &CGTTaskFields::lateStart, v); }
    void SetTaskLateFinish(CGTTask* t, double v) { Store(t, &CGTTaskFields::lateFinish, v); }
    void SetTaskStartSlack(CGTTask* t, double v) { Store(t, &CGTTaskFields::startSlack, v); }
    void SetTaskFinishSlack(CGTTask* t, double v) { Store(t, &CGTTaskFields::finishSlack, v); }
    void SetTaskCritical(CGTTask* t, bool v) { t->GetStateT<CGTTaskProp>()->critical = v; }
};

// A run over a workspace whose results are already in place: reading the tasks and the
// graph, computing, comparing; nothing to write (the usual case for most tasks of an edit).
void BM_CriticalPathOfWorkspace(benchmark::State& state)
{
    Workspace workspace(static_cast<std::int32_t>(state.range(0)));
    CGTCriticalPath path(*workspace.kernel);
    RecordSetters setters;
    CGTCriticalPathResultsT<RecordSetters> results(setters);
    {
        CQNUpdateBracket<CQNKernel> update(*workspace.kernel);
        path.Run(results);
    }
    for (auto _ : state) {
        CQNUpdateBracket<CQNKernel> update(*workspace.kernel);
        path.Run(results);
    }
}
// Tasks (phases included); links are twice as many.
BENCHMARK(BM_CriticalPathOfWorkspace)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The first run of a fresh critical path over the same workspace (after an open): the graph
// read, ordered and indexed from nothing, the results already in place.
void BM_CriticalPathOfWorkspaceCold(benchmark::State& state)
{
    Workspace workspace(static_cast<std::int32_t>(state.range(0)));
    RecordSetters setters;
    CGTCriticalPathResultsT<RecordSetters> results(setters);
    {
        CGTCriticalPath path(*workspace.kernel);
        CQNUpdateBracket<CQNKernel> update(*workspace.kernel);
        path.Run(results);
    }
    for (auto _ : state) {
        CGTCriticalPath path(*workspace.kernel);
        CQNUpdateBracket<CQNKernel> update(*workspace.kernel);
        path.Run(results);
    }
}
BENCHMARK(BM_CriticalPathOfWorkspaceCold)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// An edit that changes the graph and its undo, through the model's own upkeep (dependency
// graph, propagation, the task manager's critical path): a task inserted into a phase in the
// middle of the plan and linked to its predecessor there; the undo (counter undo_ms) takes
// both back.
void BM_InsertLinkedTaskAndUndo(benchmark::State& state)
{
    Workspace workspace(static_cast<std::int32_t>(state.range(0)));
    CQNKernel& kernel = *workspace.kernel;
    auto* projects = dynamic_cast<CGTProjectManager*>(kernel.GetObjectManager()->GetManagerObject(kGTClassProjectManager));
    CGTTask* summary = projects->GetProjectAt(0)->GetSummary();
    auto* phase = dynamic_cast<CGTTask*>(summary->GetChild(summary->GetChildCount() / 2));
    auto* before = dynamic_cast<CGTTask*>(phase->GetChild(0));
    CGTLinkManager* links = CGTLinkManager::Find(&kernel);
    workspace.undo.ClearAll();
    double undoSeconds = 0.0;
    for (auto _ : state) {
        {
            CQNUpdateBracket<CQNKernel> update(kernel);
            auto* made = static_cast<CGTTask*>(phase->InsertChild(1));
            links->AddLink(before, made, 2, 0.0, 2, false);
        }
        const auto start = std::chrono::steady_clock::now();
        workspace.undo.Undo();
        undoSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        workspace.undo.ClearAll();
        state.ResumeTiming();
    }
    state.counters["undo_ms"] = benchmark::Counter(undoSeconds * 1000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_InsertLinkedTaskAndUndo)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
