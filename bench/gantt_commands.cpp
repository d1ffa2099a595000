// The Gantt chart's commands on large selections, end to end through the chart (model change,
// end-of-batch pass over rows, bars and connectors, the undo record): Select All then Delete
// on 10,000 tasks, Link Tasks on 10,000 selected tasks, and Copy then Paste of 2,000 tasks
// whose rows and bars carry their own styles. Each iteration's change is undone untimed.
// A flat list (every task under the summary, no phases) at 10,000 and 100,000 tasks: adding
// it with the chart open, moving every task, deleting it; a row lookup that is linear in the
// list shows as a hundredfold step between the outer sizes.
#include "bench/BenchApplication.h"
#include "bench/RandomNetwork.h"
#include "controls/grid/QNGridControlRow.h"
#include "drawing/kernel/QNDDrawing.h"
#include "model/GTLinkManager.h"
#include "platform/WQNClipboardController.h"
#include "tests/views/GanttWorkspace.h"

#include <benchmark/benchmark.h>

#include <memory>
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
        g.controller->TaskGrid().SelectAll();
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
        chart.g.controller->Commands().DeleteSelectedTasks();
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
        chart.g.controller->Commands().LinkTasks();
        state.PauseTiming();
        chart.Undo(state);
        state.ResumeTiming();
    }
}

// The same links as Link Tasks, made one by one in one update as the command used to: each
// link's check delivers the events queued before it, and the chart follows each time.
void LinkSelectedTasksOneByOne(benchmark::State& state)
{
    EnsureApplication();
    Chart chart(state.range(0));
    auto* links = CGTLinkManager::Find(&chart.g.w.kernel());
    for (auto _ : state) {
        chart.SelectAll();
        const std::vector<CGTTreeItem*> items = chart.g.controller->TaskGrid().GetSelectedItems();
        {
            CQNUpdateBracket<CQNKernel> update(chart.g.w.kernel());
            for (std::size_t i = 1; i < items.size(); ++i)
                links->AddLink(items[i - 1]->GetTask(), items[i]->GetTask(), GTLinkFinishStart, 0.0, 2, true);
        }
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
        chart.g.controller->Clipboard().CopyTasks();
        chart.Grid().ClearSelection();
        chart.Grid().ClearFocusCell();
        if (!chart.g.controller->Clipboard().PasteTasks())
            state.SkipWithError("paste refused");
        state.PauseTiming();
        chart.Undo(state);
        state.ResumeTiming();
    }
}

// Every task straight under the project's summary, added in one update with the chart open.
struct FlatChart {
    qn::test::GanttWorkspace g;
    std::vector<CGTTask*> tasks;

    CQNGridControl& Grid() { return *g.controller->GetGridControl(); }
    void Add(std::int64_t count)
    {
        CQNUpdateBracket<CQNKernel> update(g.w.kernel());
        CGTTask* summary = g.project->GetSummary();
        for (std::int64_t i = 0; i < count; ++i)
            tasks.push_back(static_cast<CGTTask*>(summary->InsertChild(-1)));
    }
};

void AddFlatList(benchmark::State& state)
{
    EnsureApplication();
    for (auto _ : state) {
        state.PauseTiming();
        auto chart = std::make_unique<FlatChart>();
        state.ResumeTiming();
        chart->Add(state.range(0));
        state.PauseTiming();
        chart.reset();
        state.ResumeTiming();
    }
}

void MoveEveryTaskOfFlatList(benchmark::State& state)
{
    EnsureApplication();
    FlatChart chart;
    chart.Add(state.range(0));
    chart.g.w.doc->GetUndoManager()->ClearAll();
    std::int64_t done = 0;
    for (auto _ : state) {
        {
            CQNUpdateBracket<CQNKernel> update(chart.g.w.kernel());
            const double days = done % 2 == 0 ? 1.0 : -1.0;
            for (CGTTask* task : chart.tasks)
                task->MoveBy(days);
        }
        ++done;
        state.PauseTiming();
        chart.g.w.doc->GetUndoManager()->ClearAll();
        state.ResumeTiming();
    }
}

void DeleteFlatList(benchmark::State& state)
{
    EnsureApplication();
    FlatChart chart;
    chart.Add(state.range(0));
    chart.g.w.doc->GetUndoManager()->ClearAll();
    for (auto _ : state) {
        chart.Grid().RebuildRowsNow();
        chart.g.controller->TaskGrid().SelectAll();
        chart.g.controller->Commands().DeleteSelectedTasks();
        state.PauseTiming();
        if (chart.g.project->GetSummary()->GetChildCount() != 0)
            state.SkipWithError("tasks left");
        if (!chart.g.w.doc->Undo())
            state.SkipWithError("nothing to undo");
        chart.g.w.doc->GetUndoManager()->ClearAll();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(AddFlatList)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(MoveEveryTaskOfFlatList)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DeleteFlatList)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SelectAllThenDelete)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(LinkSelectedTasks)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(LinkSelectedTasksOneByOne)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(CopyThenPasteWithStyles)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(5);
