#include "model/GTCalendarMSData.h"
#include "model/GTCalendarUnits.h"
#include "model/GTWorkingTime.h"

#include <benchmark/benchmark.h>

namespace {

constexpr double kStart = 46370.0 + 9.0 / 24.0; // Monday 2026-12-14 09:00

// Work amounts: 1 working day, 1 month, 10 years (8 hours a day, 20 days a month).
double Amount(int64_t which)
{
    switch (which) {
    case 0:
        return UnitToDays(1.0, GTDurationDays, 8, 40, 20);
    case 1:
        return UnitToDays(1.0, GTDurationMonths, 8, 40, 20);
    default:
        return UnitToDays(120.0, GTDurationMonths, 8, 40, 20);
    }
}

CGTCalendarMSData StandardCalendar(int exceptedDays)
{
    CGTCalendarMSData data;
    GTFillStandardCalendar(data);
    // Holidays spread over the ten years ahead, on every week day in turn.
    for (int i = 0; i < exceptedDays; ++i)
        data.SetExceptedDay(kStart + 3 + 37 * i, true);
    return data;
}

void BM_AddWork(benchmark::State& state)
{
    const CGTCalendarMSData data = StandardCalendar(static_cast<int>(state.range(1)));
    const CGTCalendarMSDataReader calendar(data, nullptr);
    const double work = Amount(state.range(0));
    double out = 0.0;
    for (auto _ : state) {
        WorkingTimeAdd(calendar, kStart, work, out, nullptr);
        benchmark::DoNotOptimize(out);
    }
}
// Args: amount (0 one day, 1 one month, 2 ten years), excepted days.
BENCHMARK(BM_AddWork)->ArgsProduct({{0, 1, 2}, {0, 100}});

void BM_SubtractWork(benchmark::State& state)
{
    const CGTCalendarMSData data = StandardCalendar(static_cast<int>(state.range(1)));
    const CGTCalendarMSDataReader calendar(data, nullptr);
    const double work = Amount(state.range(0));
    double end = 0.0;
    WorkingTimeAdd(calendar, kStart, work, end, nullptr);
    double out = 0.0;
    for (auto _ : state) {
        WorkingTimeSubtract(calendar, end, work, out, nullptr);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_SubtractWork)->ArgsProduct({{0, 1, 2}, {0, 100}});

void BM_WorkBetween(benchmark::State& state)
{
    const CGTCalendarMSData data = StandardCalendar(static_cast<int>(state.range(1)));
    const CGTCalendarMSDataReader calendar(data, nullptr);
    double end = 0.0;
    WorkingTimeAdd(calendar, kStart, Amount(state.range(0)), end, nullptr);
    double out = 0.0;
    for (auto _ : state) {
        WorkingTimeBetween(calendar, kStart, end, out, nullptr);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_WorkBetween)->ArgsProduct({{0, 1, 2}, {0, 100}});

// With an interval map every interval is handed out, so the walk goes day by day: the cost
// the week skipping saves.
void BM_AddWorkWithIntervals(benchmark::State& state)
{
    const CGTCalendarMSData data = StandardCalendar(static_cast<int>(state.range(1)));
    const CGTCalendarMSDataReader calendar(data, nullptr);
    const double work = Amount(state.range(0));
    double out = 0.0;
    for (auto _ : state) {
        TGTWorkIntervalMap intervals;
        WorkingTimeAdd(calendar, kStart, work, out, &intervals);
        benchmark::DoNotOptimize(intervals);
    }
}
BENCHMARK(BM_AddWorkWithIntervals)->ArgsProduct({{0, 2}, {0, 100}});

} // namespace
