// The Gantt chart's commands on large selections, end to end through the chart (model change,
// end-of-batch pass over rows, bars and connectors, the undo record): Select All then Delete
// on 10,000 tasks, Link Tasks on 10,000 selected tasks, and Copy then Paste of 2,000 tasks
// whose rows and bars carry their own styles. Each iteration's change is undone untimed.
#include "bench/BenchApplication.h"
#include "bench/RandomNetwork.h"
#include "controls/grid/QNGridControlRow.h"
#include "drawing/kernel/QNDDrawing.h"
#include "platform/WQNClipboardController.h"
#include "tests/views/GanttWorkspace.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

struct Chart {
    qn::test::GanttWorkspace g;
    std::vector<CGTTask*> leaves;

    explicit Chart(std::int64_t tasks)
    {
        std::mt19937 random(20261215);
        {
            CQNUpdateBracket<CQNKernel> update(g.w.kernel());
            leaves = AddPhasesOfNine(g.project->GetSummary(), tasks, random);
        }
        g.w.doc->GetUndoManager()->ClearAll();
        Grid().RebuildRowsNow();
    }
    CQNGridControl& Grid() { return *g.controller->GetGridControl(); }
    void SelectAll()
    {
        Grid().RebuildRowsNow();
        g.controller->SelectAll();
    }
    void Undo(benchmark::State& state)
    {
        if (!g.w.doc->Undo())
            state.SkipWithError("nothing to undo");
        g.w.doc->GetUndoManager()->ClearAll();
    }
};

void SelectAllThenDelete(benchmark::State& state)
{
    EnsureApplication();
    Chart chart(state.range(0));
    for (auto _ : state) {
        chart.SelectAll();
        chart.g.controller->DeleteSelectedTasks();
        state.PauseTiming();
        if (chart.g.project->GetSummary()->GetChildCount() != 0)
            state.SkipWithError("tasks left");
        chart.Undo(state);
        state.ResumeTiming();
    }
}

void LinkSelectedTasks(benchmark::State& state)
{
    EnsureApplication();
    Chart chart(state.range(0));
    for (auto _ : state) {
        chart.SelectAll();
        chart.g.controller->LinkTasks();
        state.PauseTiming();
        chart.Undo(state);
        state.ResumeTiming();
    }
}

void CopyThenPasteWithStyles(benchmark::State& state)
{
    EnsureApplication();
    InstallClipboardController();
    Chart chart(state.range(0));
    // Every row and every bar has a style of its own.
    for (CGTTask* leaf : chart.leaves) {
        const SGTGanttItemEntry* entry = chart.g.controller->FindItemEntry(leaf);
        if (!entry || !entry->node)
            continue;
        entry->node->GetRow()->GetOwnStyle()->SetName(u"row");
        if (auto* bar = dynamic_cast<CQNDDrawing*>(entry->bar))
            bar->GetOwnStyle()->SetName(u"bar");
    }
    chart.g.w.doc->GetUndoManager()->ClearAll();
    for (auto _ : state) {
        chart.SelectAll();
        chart.g.controller->CopyTasks();
        chart.Grid().ClearSelection();
        chart.Grid().ClearFocusCell();
        if (!chart.g.controller->PasteTasks())
            state.SkipWithError("paste refused");
        state.PauseTiming();
        chart.Undo(state);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(SelectAllThenDelete)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(LinkSelectedTasks)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(CopyThenPasteWithStyles)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(5);
