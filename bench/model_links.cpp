// Links on large workspaces: adding links one by one (each validated by the cycle check and
// each its own update, so the graph is kept step by step), the same links in one update one by
// one (each check delivers the events queued before it) and as one batch (one pass over the
// graph checks them all), one cycle check that has to walk a chain of 100,000 linked tasks, and
// the undo and redo of a link edit with the graph's upkeep (patched, or built again as before).
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTDependencyManager.h"
#include "model/GTLinkManager.h"
#include "model/GTModelKernel.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "model/GTTaskManager.h"
#include "model/GTTreeItem.h"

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
// links run mostly forward and near); every tenth runs backwards: those are the ones the check
// refuses or lets through only after a search (in a batch, over the tasks between the link's
// ends in the order it keeps).
std::vector<std::pair<CGTTask*, CGTTask*>> NearLinks(const Workspace& w, std::int64_t linkCount)
{
    const std::size_t taskCount = w.tasks.size();
    std::mt19937 random(11);
    std::vector<std::pair<CGTTask*, CGTTask*>> pairs;
    for (std::int64_t i = 0; i < linkCount; ++i) {
        const std::size_t from = random() % (taskCount - 1);
        const std::size_t to = std::min<std::size_t>(from + 1 + random() % 100, taskCount - 1);
        if (i % 10 == 0)
            pairs.emplace_back(w.tasks[to], w.tasks[from]);
        else
            pairs.emplace_back(w.tasks[from], w.tasks[to]);
    }
    return pairs;
}

enum class LinkWay { OwnUpdates, OneUpdate, Batch };

void AddNearLinks(benchmark::State& state, LinkWay way)
{
    const std::int64_t linkCount = state.range(1);
    std::int64_t added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<Workspace>(state.range(0));
        const auto pairs = NearLinks(*w, linkCount);
        std::vector<SGTNewLink> batch;
        for (const auto& [from, to] : pairs)
            batch.push_back({from, to, GTLinkFinishStart, 0.0, 2, false});
        state.ResumeTiming();
        added = 0;
        if (way == LinkWay::Batch) {
            for (std::int32_t code : w->links->CreateLinks(batch))
                added += code == GTLinkValid;
        } else {
            std::unique_ptr<CQNUpdateBracket<CQNKernel>> update;
            if (way == LinkWay::OneUpdate)
                update = std::make_unique<CQNUpdateBracket<CQNKernel>>(*w->kernel);
            for (const auto& [from, to] : pairs)
                added += w->links->AddLink(from, to, GTLinkFinishStart, 0.0, 2, false) == GTLinkValid;
        }
        state.PauseTiming();
        benchmark::DoNotOptimize(w->deps->IsGraphCurrent());
        w.reset();
        state.ResumeTiming();
    }
    state.counters["links_added"] = static_cast<double>(added);
    state.SetItemsProcessed(state.iterations() * linkCount);
}

void BM_AddLinksOneByOne(benchmark::State& state)
{
    AddNearLinks(state, LinkWay::OwnUpdates);
}
BENCHMARK(BM_AddLinksOneByOne)->Args({10000, 20000})->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AddLinksOneByOneInOneUpdate(benchmark::State& state)
{
    AddNearLinks(state, LinkWay::OneUpdate);
}
BENCHMARK(BM_AddLinksOneByOneInOneUpdate)->Args({10000, 20000})->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AddLinksAsBatch(benchmark::State& state)
{
    AddNearLinks(state, LinkWay::Batch);
}
BENCHMARK(BM_AddLinksAsBatch)->Args({10000, 20000})->Args({30000, 60000})->Args({100000, 200000})->Unit(benchmark::kMillisecond)->Iterations(1);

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

// Tasks 0 -> 1, 2 -> 3, ... linked in one update.
void LinkPairs(Workspace& w)
{
    CQNUpdateBracket<CQNKernel> update(*w.kernel);
    for (std::size_t i = 0; i + 1 < w.tasks.size(); i += 2)
        w.links->AddLink(w.tasks[i], w.tasks[i + 1], GTLinkFinishStart, 0.0, 2, false);
}

// Undo and redo of adding one link to a chain of n tasks, then the graph ready for the next
// edit: patched from the restored link, or (rebuilt = 1, the former way) built again whole.
void BM_UndoRedoLinkEdit(benchmark::State& state)
{
    const std::int64_t count = state.range(0);
    const bool rebuilt = state.range(1) != 0;
    Workspace w(count);
    LinkPairs(w);
    w.links->AddLink(w.tasks[1], w.tasks[2], GTLinkFinishStart, 0.0, 2, false);
    w.deps->GetGraph();
    for (auto _ : state) {
        for (bool undo : {true, false}) {
            if (undo ? !w.undo.Undo() : !w.undo.Redo())
                state.SkipWithError("nothing to undo or redo");
            if (rebuilt)
                w.deps->Invalidate();
            benchmark::DoNotOptimize(w.deps->GetGraph().GetEdgeCount());
        }
    }
}
BENCHMARK(BM_UndoRedoLinkEdit)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

// A link between two tasks and its undo, over and over, on n tasks linked in pairs;
// with indent = 1 each round first indents a task and undoes that (untimed). Whatever an undone
// indent leaves behind (records, listeners, a fragmented heap) shows as the rounds with it
// growing slower than those without.
void BM_LinkTwoAfterIndentUndo(benchmark::State& state)
{
    const std::int64_t count = state.range(0);
    const bool indent = state.range(1) != 0;
    Workspace w(count);
    LinkPairs(w);
    w.undo.ClearAll();
    w.deps->GetGraph();
    const std::size_t at = w.tasks.size() / 3;
    for (auto _ : state) {
        state.PauseTiming();
        if (indent) {
            {
                CQNUpdateBracket<CQNKernel> update(*w.kernel);
                w.tasks[at]->GetItem()->ShiftRight();
            }
            w.undo.Undo();
        }
        state.ResumeTiming();
        {
            CQNUpdateBracket<CQNKernel> update(*w.kernel);
            w.links->AddLink(w.tasks[at + 1], w.tasks[at + 4], GTLinkFinishStart, 0.0, 2, false);
        }
        state.PauseTiming();
        w.undo.Undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LinkTwoAfterIndentUndo)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

} // namespace
