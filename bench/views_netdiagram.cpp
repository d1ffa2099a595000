// The network diagram laid out from the model: 10,000 tasks (phases of nine) with 20,000
// links, the first time (every box and arrow made) and again (every box placed, filled and
// moved, the arrows kept), and a chain of 100,000 tasks, which a recursive walk could not lay
// out at all.
#include "bench/BenchApplication.h"
#include "bench/RandomNetwork.h"
#include "model/GTLinkManager.h"
#include "tests/model/DocumentWorkspace.h"
#include "views/netdiagram/GTNetDiagramController.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

// A workspace without the other views (no Gantt chart follows the edits), and its diagram.
struct Workspace {
    qn::test::TestApplicationSettings settings;
    DocumentWorkspace w{settings};
    CGTProject* project = w.projects().CreateProject();
    CGTNetDiagramViewData diagram{*w.doc};

    CGTNetDiagramController& Diagram() { return *diagram.GetController(); }

    void AddNetwork()
    {
        std::mt19937 random(20261215);
        CQNUpdateBracket<CQNKernel> update(w.kernel());
        const std::vector<CGTTask*> leaves = AddPhasesOfNine(project->GetSummary(), 10000, random);
        const auto leafCount = static_cast<std::int32_t>(leaves.size());
        for (const auto& [a, b, t] : RandomForwardLinks(leafCount, 20000, random))
            w.links().AddLink(leaves[a], leaves[b], t, 0.0, GTDurationDays, false);
    }
    void AddChain(std::int32_t count)
    {
        std::vector<IGTTask*> tasks;
        {
            CQNUpdateBracket<CQNKernel> update(w.kernel());
            for (std::int32_t i = 0; i < count; ++i)
                tasks.push_back(project->GetSummary()->InsertChild(-1));
        }
        CQNUpdateBracket<CQNKernel> update(w.kernel());
        for (std::int32_t i = 1; i < count; ++i)
            w.links().AddLink(tasks[i - 1], tasks[i], GTLinkFinishStart, 0.0, GTDurationDays, false);
    }
};

void BM_NetDiagramFirstLayout10k(benchmark::State& state)
{
    EnsureApplication();
    Workspace ws;
    ws.AddNetwork();
    for (auto _ : state) {
        state.PauseTiming();
        auto diagram = std::make_unique<CGTNetDiagramViewData>(*ws.w.doc);
        state.ResumeTiming();
        diagram->GetController()->Relayout();
        state.PauseTiming();
        state.counters["boxes"] = static_cast<double>(diagram->GetController()->GetItemCount());
        diagram.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NetDiagramFirstLayout10k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NetDiagramRelayout10k(benchmark::State& state)
{
    EnsureApplication();
    Workspace ws;
    ws.AddNetwork();
    ws.Diagram().Relayout();
    for (auto _ : state)
        ws.Diagram().Relayout();
    state.counters["boxes"] = static_cast<double>(ws.Diagram().GetItemCount());
}
BENCHMARK(BM_NetDiagramRelayout10k)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NetDiagramChain100k(benchmark::State& state)
{
    EnsureApplication();
    Workspace ws;
    ws.AddChain(100000);
    for (auto _ : state)
        ws.Diagram().Relayout();
    state.counters["boxes"] = static_cast<double>(ws.Diagram().GetItemCount());
}
BENCHMARK(BM_NetDiagramChain100k)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
