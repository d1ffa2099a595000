// A project's Gantt chart of 10,000 tasks (phases of nine) and 20,000 links kept in step with
// the model, end to end: the setter, the rescheduling and critical path, the chart's
// end-of-batch pass (rows refilled and moved, bars laid out, connectors re-routed) and the
// undo record. One duration edit, and one edit that moves every task.
// The same edits without a chart are the baseline: the difference is the chart's share.
#include "bench/BenchApplication.h"
#include "bench/RandomNetwork.h"
#include "model/GTLinkManager.h"
#include "tests/views/GanttWorkspace.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {


struct Chart {
    qn::test::GanttWorkspace g;
    std::vector<CGTTask*> leaves;

    explicit Chart(bool withChart) : g(true)
    {
        if (!withChart) {
            g.controller.reset();
        }
        std::mt19937 random(20261215);
        {
            CQNUpdateBracket<CQNKernel> update(g.w.kernel());
            leaves = AddPhasesOfNine(g.project->GetSummary(), 10000, random);
            const auto leafCount = static_cast<std::int32_t>(leaves.size());
            for (const auto& [a, b, t] : RandomForwardLinks(leafCount, 20000, random))
                g.w.links().AddLink(leaves[a], leaves[b], t, 0.0, GTDurationDays, false);
        }
        g.w.doc->GetUndoManager()->ClearAll();
    }
};

void ClearHistorySometimes(Chart& chart, std::int64_t done)
{
    if (done % 64 == 63) {
        chart.g.w.doc->GetUndoManager()->ClearAll();
    }
}

std::int64_t Fills(const Chart& chart)
{
    return chart.g.controller ? chart.g.controller->GetFillCount() : 0;
}

// Rows refilled per edit: each changed row once.
void ReportFills(benchmark::State& state, const Chart& chart, std::int64_t before)
{
    state.counters["rows per edit"] =
        static_cast<double>(Fills(chart) - before) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}

void DurationEdit(benchmark::State& state)
{
    EnsureApplication();
    Chart chart(state.range(0) != 0);
    const std::int64_t fillsBefore = Fills(chart);
    std::int64_t done = 0;
    std::size_t at = 0;
    for (auto _ : state) {
        at = (at + 997) % chart.leaves.size();
        chart.leaves[at]->SetDurationInUnit(static_cast<double>(1 + done % 40), GTDurationHours);
        ++done;
        state.PauseTiming();
        ClearHistorySometimes(chart, done);
        state.ResumeTiming();
    }
    ReportFills(state, chart, fillsBefore);
}

// Every leaf moved a day later, then back, in one update: each row and bar changes once.
void MoveEveryTask(benchmark::State& state)
{
    EnsureApplication();
    Chart chart(state.range(0) != 0);
    const std::int64_t fillsBefore = Fills(chart);
    std::int64_t done = 0;
    for (auto _ : state) {
        {
            CQNUpdateBracket<CQNKernel> update(chart.g.w.kernel());
            const double days = done % 2 == 0 ? 1.0 : -1.0;
            for (CGTTask* leaf : chart.leaves)
                leaf->MoveBy(days);
        }
        ++done;
        state.PauseTiming();
        ClearHistorySometimes(chart, done);
        state.ResumeTiming();
    }
    ReportFills(state, chart, fillsBefore);
}

} // namespace

// Argument 1: with the chart; 0: the model alone.
BENCHMARK(DurationEdit)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(MoveEveryTask)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(10);
