// An edit that moves every task of a plan in one update, and its undo and redo: the start
// tasks of the network (the leaves no link leads to) move a week later, or back, and every
// other task follows through its links. Two networks: a chain through every leaf, and two
// random forward links per task (bench/RandomNetwork.h). Phases of nine leaves under one
// summary task. The undo history is cleared outside the timing now and then.
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTCalendarUnits.h"
#include "model/GTEvents.h"
#include "model/GTLink.h"
#include "model/GTLinkManager.h"
#include "model/GTModelKernel.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "bench/RandomNetwork.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <random>
#include <vector>

namespace {

enum Shape : std::int64_t { kChain = 0, kRandom = 1 };

struct Plan {
    CQNStateUndoManager undo;
    std::unique_ptr<CQNKernel> kernel = CreateProjectKernel(&undo);
    std::vector<CGTTask*> leaves;
    std::vector<CGTTask*> startTasks;

    Plan(std::int64_t count, Shape shape)
    {
        auto* projects =
            dynamic_cast<CGTProjectManager*>(kernel->GetObjectManager()->GetManagerObject(kGTClassProjectManager));
        CGTLinkManager* links = CGTLinkManager::Find(kernel.get());
        std::mt19937 random(20261214);
        CGTTask* summary = projects->CreateProject()->GetSummary();
        CQNUpdateBracket<CQNKernel> update(*kernel);
        leaves = AddPhasesOfNine(summary, count, random);
        const auto leafCount = static_cast<std::int32_t>(leaves.size());
        std::vector<char> linkedTo(leaves.size(), 0);
        if (shape == kChain) {
            for (std::int32_t i = 1; i < leafCount; ++i)
                links->AddLink(leaves[i - 1], leaves[i], GTLinkFinishStart, 0.0, GTDurationDays, false);
            std::fill(linkedTo.begin() + 1, linkedTo.end(), 1);
        } else {
            for (const auto& [a, b, t] : RandomForwardLinks(leafCount, 2 * count, random))
                if (links->AddLink(leaves[a], leaves[b], t, 0.0, GTDurationDays, false) == GTLinkValid)
                    linkedTo[b] = 1;
        }
        for (std::size_t i = 0; i < leaves.size(); ++i)
            if (!linkedTo[i])
                startTasks.push_back(leaves[i]);
        update.End();
        undo.ClearAll();
    }
    ~Plan() { kernel.reset(); }

    // One update; a week later on even steps, back on odd ones.
    void Move(std::int64_t step)
    {
        CQNUpdateBracket<CQNKernel> update(*kernel);
        const double days = step % 2 == 0 ? 7.0 : -7.0;
        for (CGTTask* task : startTasks)
            task->MoveBy(days);
    }
};

// Counts the tasks whose scheduled start moved (one event per move).
struct MovedStarts : CQNEventListener {
    std::int64_t count = 0;
    int OnEvent(CQNEventT<CQNEventEnum>* event) override
    {
        count += event->GetID() == CGTEventTaskUpdateDesignStartDate::kID;
        return 0;
    }
};

// Minor page faults so far: each page a large edit touches first costs one.
std::int64_t PageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void SetCounters(benchmark::State& state, const Plan& plan, const MovedStarts& moved, std::int64_t edits,
                 std::int64_t faults)
{
    state.counters["start_tasks"] = static_cast<double>(plan.startTasks.size());
    state.counters["starts_moved_per_edit"] = edits ? static_cast<double>(moved.count) / static_cast<double>(edits) : 0.0;
    state.counters["faults_per_edit"] = edits ? static_cast<double>(faults) / static_cast<double>(edits) : 0.0;
}

void BM_MovePlan(benchmark::State& state)
{
    Plan plan(state.range(0), static_cast<Shape>(state.range(1)));
    MovedStarts moved;
    plan.kernel->GetKernelEventManager()->AddListener(&moved);
    std::int64_t edits = 0;
    std::int64_t faults = 0;
    for (auto _ : state) {
        const std::int64_t before = PageFaults();
        plan.Move(edits++);
        faults += PageFaults() - before;
        if (edits % 20 == 0) {
            state.PauseTiming();
            plan.undo.ClearAll();
            state.ResumeTiming();
        }
    }
    SetCounters(state, plan, moved, edits, faults);
    plan.kernel->GetKernelEventManager()->RemoveListener(&moved);
}

// Each iteration times one undo (or one redo) of the move; the other half of the pair runs
// outside the timing, so the workspace swings between the two schedules.
void UndoOrRedo(benchmark::State& state, bool timeRedo)
{
    Plan plan(state.range(0), static_cast<Shape>(state.range(1)));
    plan.Move(0);
    MovedStarts moved;
    plan.kernel->GetKernelEventManager()->AddListener(&moved);
    std::int64_t steps = 0;
    std::int64_t faults = 0;
    for (auto _ : state) {
        if (timeRedo) {
            state.PauseTiming();
            plan.undo.Undo();
            state.ResumeTiming();
            const std::int64_t before = PageFaults();
            plan.undo.Redo();
            faults += PageFaults() - before;
        } else {
            const std::int64_t before = PageFaults();
            plan.undo.Undo();
            faults += PageFaults() - before;
            state.PauseTiming();
            plan.undo.Redo();
            state.ResumeTiming();
        }
        ++steps;
    }
    SetCounters(state, plan, moved, 2 * steps, 2 * faults);
    plan.kernel->GetKernelEventManager()->RemoveListener(&moved);
}

void BM_MovePlanUndo(benchmark::State& state)
{
    UndoOrRedo(state, false);
}

void BM_MovePlanRedo(benchmark::State& state)
{
    UndoOrRedo(state, true);
}

// The edit that follows an undo: the undo put back dates only, so the dependency graph and
// the order the critical path found may serve the edit as they are.
void BM_MovePlanAfterUndo(benchmark::State& state)
{
    Plan plan(state.range(0), static_cast<Shape>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        plan.Move(0);
        plan.undo.Undo();
        state.ResumeTiming();
        plan.Move(0);
        state.PauseTiming();
        plan.undo.ClearAll();
        state.ResumeTiming();
    }
    state.counters["start_tasks"] = static_cast<double>(plan.startTasks.size());
}

// Tasks (phases included), shape.
void PlanSizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"tasks", "random"});
    for (std::int64_t shape : {kChain, kRandom})
        for (std::int64_t count : {10000, 100000})
            b->Args({count, shape});
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_MovePlan)->Apply(PlanSizes);
BENCHMARK(BM_MovePlanUndo)->Apply(PlanSizes);
BENCHMARK(BM_MovePlanRedo)->Apply(PlanSizes);
BENCHMARK(BM_MovePlanAfterUndo)->Apply(PlanSizes);

} // namespace
