// Links on large workspaces: adding links one by one (each validated by the cycle check and
// each its own update, so the graph is kept step by step) and one cycle check that has to walk
// a chain of 100,000 linked tasks.
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTDependencyManager.h"
#include "model/GTLinkManager.h"
#include "model/GTModelKernel.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "model/GTTaskManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

struct Workspace {
    CQNStateUndoManager undo;
    std::unique_ptr<CQNKernel> kernel = CreateProjectKernel(&undo);
    std::vector<CGTTask*> tasks;
    CGTLinkManager* links = nullptr;
    CGTDependencyManager* deps = nullptr;

    explicit Workspace(std::int64_t count)
    {
        auto* objects = kernel->GetObjectManager();
        auto* projects = dynamic_cast<CGTProjectManager*>(objects->GetManagerObject(kGTClassProjectManager));
        links = dynamic_cast<CGTLinkManager*>(objects->GetManagerObject(kGTClassLinkManager));
        deps = dynamic_cast<CGTDependencyManager*>(objects->GetManagerObject(kGTClassDependencyManager));
        CGTTask* summary = projects->CreateProject()->GetSummary();
        {
            CQNUpdateBracket<CQNKernel> update(*kernel);
            tasks.reserve(static_cast<std::size_t>(count));
            for (std::int64_t i = 0; i < count; ++i)
                tasks.push_back(static_cast<CGTTask*>(summary->InsertChild(-1)));
        }
        undo.ClearAll();
        deps->GetGraph();
    }
    ~Workspace() { kernel.reset(); }
};

// 20,000 links among 10,000 tasks, each from a task to one of the next hundred (a plan's
// links run mostly forward and near); every one is checked against the graph kept so far.
void BM_AddLinksOneByOne(benchmark::State& state)
{
    const std::int64_t taskCount = state.range(0);
    const std::int64_t linkCount = state.range(1);
    std::int64_t added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<Workspace>(taskCount);
        std::mt19937 random(11);
        std::vector<std::pair<CGTTask*, CGTTask*>> pairs;
        for (std::int64_t i = 0; i < linkCount; ++i) {
            const std::size_t from = random() % static_cast<std::size_t>(taskCount - 1);
            const std::size_t to = std::min<std::size_t>(from + 1 + random() % 100, w->tasks.size() - 1);
            // Every tenth link runs backwards: those are the ones the check refuses or lets
            // through only after a full search.
            if (i % 10 == 0)
                pairs.emplace_back(w->tasks[to], w->tasks[from]);
            else
                pairs.emplace_back(w->tasks[from], w->tasks[to]);
        }
        state.ResumeTiming();
        added = 0;
        for (const auto& [from, to] : pairs)
            added += w->links->AddLink(from, to, GTLinkFinishStart, 0.0, 2, false) == GTLinkValid;
        state.PauseTiming();
        benchmark::DoNotOptimize(w->deps->IsGraphCurrent());
        w.reset();
        state.ResumeTiming();
    }
    state.counters["links_added"] = static_cast<double>(added);
    state.SetItemsProcessed(state.iterations() * linkCount);
}
BENCHMARK(BM_AddLinksOneByOne)->Args({10000, 20000})->Unit(benchmark::kMillisecond)->Iterations(1);

// A chain T0 -> T1 -> ... -> T(n-1); checking T(n-1) -> T0 walks the whole chain.
void BM_CheckAgainstChain(benchmark::State& state)
{
    const std::int64_t count = state.range(0);
    Workspace w(count);
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        for (std::size_t i = 0; i + 1 < w.tasks.size(); ++i)
            w.links->AddLink(w.tasks[i], w.tasks[i + 1], GTLinkFinishStart, 0.0, 2, false);
    }
    w.undo.ClearAll();
    w.deps->GetGraph();
    std::int32_t code = 0;
    for (auto _ : state)
        code = w.links->ValidateLink(w.tasks.back(), w.tasks.front(), GTLinkFinishStart, nullptr);
    state.counters["code"] = code;
}
BENCHMARK(BM_CheckAgainstChain)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
