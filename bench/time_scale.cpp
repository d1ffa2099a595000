/*
 * Measures two lookups of the time scale, the tick around a date and the offset of a date. Both
 * benchmarks build the same chart outside the timed loop and then run through all its dates in
 * each pass, so the reported time is for 100,000 calls.
 */
#include "appdata/GTTimeScale.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr double kOrigin = 46370.0; // 2026-12-14
constexpr int kCalls = 100000;

// The dates of a 100,000-task chart spread over three years from its start, in random order,
// on a chart zoomed to quarter hours.
struct MinuteChart {
    CGTTimeScale timeScale;
    std::vector<double> dates;

    MinuteChart()
    {
        timeScale.ApplyZoomLevel(kGTTimeScaleZoomLevelCount - 1);
        timeScale.SetOrigin(kOrigin);
        // A fixed seed gives both benchmarks the same dates.
        std::mt19937 random(7);
        // Starts 30 days before the origin, so dates left of the chart's start are looked up too.
        std::uniform_real_distribution<double> spread(-30.0, 3 * 365.0);
        dates.resize(kCalls);
        for (double& d : dates)
            d = kOrigin + spread(random);
    }
};

void BM_FindTickMinutes(benchmark::State& state)
{
    MinuteChart chart;
    for (auto _ : state) {
        double sum = 0.0;
        for (double d : chart.dates) {
            double start = 0.0;
            double end = 0.0;
            chart.timeScale.FindTick(d, start, end);
            sum += start + end;
        }
        // Using the sum keeps the compiler from dropping the calls.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_FindTickMinutes)->Unit(benchmark::kMillisecond);

void BM_DateToOffsetMinutes(benchmark::State& state)
{
    MinuteChart chart;
    for (auto _ : state) {
        double sum = 0.0;
        for (double d : chart.dates)
            sum += chart.timeScale.DateToOffset(d);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_DateToOffsetMinutes)->Unit(benchmark::kMillisecond);

} // namespace
