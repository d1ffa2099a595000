// Building, hit-testing, storing and loading a layer of N zones in a draw kernel.
#include "drawing/interaction/QNDActiveZone.h"
#include "drawing/kernel/QNDDrawManager.h"
#include "drawing/kernel/QNDrawKernel.h"
#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// N zones of 10 x 10 in a row, added to the current layer and the top-level storage in one
// update bracket (one undo step).
void Build(CQNDrawKernel& kernel, int n)
{
    CQNDDrawManager& manager = *kernel.GetDrawManager();
    CQNDLayer* layer = manager.GetCurrentLayer();
    CQNUpdateBracket<CQNDObject> update(manager);
    for (int i = 0; i < n; ++i) {
        auto* zone = dynamic_cast<CQNDActiveZone*>(
            kernel.GetObjectManager().CreateObject(&QN_CLASS_RECORD(CQNDActiveZone)));
        zone->SetOrigin({i * 10.0, 0});
        zone->SetSize({10, 10});
        layer->Add(zone);
        manager.Add(zone);
    }
}

void BM_BuildLayer(benchmark::State& state)
{
    for (auto _ : state) {
        CQNDrawKernel kernel;
        kernel.InitDefaultStyle();
        Build(kernel, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(kernel.GetDrawManager()->Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildLayer)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The bottom zone: every zone above it is asked first.
void BM_HitTestBottom(benchmark::State& state)
{
    CQNDrawKernel kernel;
    kernel.InitDefaultStyle();
    Build(kernel, static_cast<int>(state.range(0)));
    CQNDLayer* layer = kernel.GetDrawManager()->GetCurrentLayer();
    for (auto _ : state)
        benchmark::DoNotOptimize(layer->HitTest({5, 5}));
}
BENCHMARK(BM_HitTestBottom)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_StoreAndLoad(benchmark::State& state)
{
    CQNDrawKernel source;
    source.InitDefaultStyle();
    Build(source, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto file = CQNMemoryFile::MakeGrowable(1 << 20, 1 << 20);
        {
            CQNArch archive(*file, false);
            source.SerializeObjects(archive);
            archive.Flush();
        }
        CQNDrawKernel target;
        target.InitDefaultStyle();
        CQNArch archive(static_cast<const void*>(file->GetBuffer()), static_cast<std::size_t>(file->Tell()), true);
        benchmark::DoNotOptimize(target.SerializeObjects(archive));
    }
}
BENCHMARK(BM_StoreAndLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
