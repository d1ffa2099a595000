#include "model/GTCalendarMSData.h"
#include "model/GTCriticalPath.h"

#include <benchmark/benchmark.h>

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

} // namespace
