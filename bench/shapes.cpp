// Shape drawings: building N of them, hit-testing a diagram of N through the draw manager, and
// the outline walk of one long curve.
#include "drawing/kernel/QNDDrawManager.h"
#include "drawing/kernel/QNDrawKernel.h"
#include "drawing/shapes/QNDShapeDrawing.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// N drawings of 60 x 40 in rows: a closed rectangle and a curve each.
std::vector<CQNDShapeDrawing*> Build(CQNDrawKernel& kernel, int n)
{
    std::vector<CQNDShapeDrawing*> out;
    CQNDDrawManager& m = *kernel.GetDrawManager();
    CQNUpdateBracket<CQNDObject> update(m);
    for (int i = 0; i < n; ++i) {
        auto* d = dynamic_cast<CQNDShapeDrawing*>(m.CreateDrawing(&QN_CLASS_RECORD(CQNDShapeDrawing)));
        d->SetOrigin({(i % 100) * 80.0, (i / 100) * 50.0});
        d->SetSize({60, 40});
        d->AppendRectangle(0.1, 0.1, 0.4, 0.8);
        d->AppendBezier({0.5, 1}, {0.6, 0}, {0.9, 0}, {1, 1});
        out.push_back(d);
    }
    return out;
}

void BM_BuildShapeDrawings(benchmark::State& state)
{
    for (auto _ : state) {
        CQNDrawKernel kernel;
        kernel.InitDefaultStyle();
        benchmark::DoNotOptimize(Build(kernel, static_cast<int>(state.range(0))).size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildShapeDrawings)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A pointer moving over the diagram: each move is one hit test of the draw manager.
void BM_HitTestShapeDiagram(benchmark::State& state)
{
    CQNDrawKernel kernel;
    kernel.InitDefaultStyle();
    const int n = static_cast<int>(state.range(0));
    Build(kernel, n);
    CQNDDrawManager& m = *kernel.GetDrawManager();
    m.HitTest({0, 0}); // builds the hit index once, as the first move after a load does
    int i = 0;
    for (auto _ : state) {
        const int k = i++ % n;
        benchmark::DoNotOptimize(m.HitTest({(k % 100) * 80.0 + 45, (k / 100) * 50.0 + 12}));
    }
}
BENCHMARK(BM_HitTestShapeDiagram)->Arg(1000)->Arg(10000)->Arg(100000);

// The walk keeps samples within 1 unit: a curve 2000 units long near its far end.
void BM_LongCurveHitTest(benchmark::State& state)
{
    CQNDrawKernel kernel;
    kernel.InitDefaultStyle();
    CQNDDrawManager& m = *kernel.GetDrawManager();
    CQNDShapeBezier* curve = nullptr;
    {
        CQNUpdateBracket<CQNDObject> update(m);
        curve = dynamic_cast<CQNDShapeBezier*>(kernel.GetObjectManager().CreateObject(&QN_CLASS_RECORD(CQNDShapeBezier)));
        curve->SetBezier({0, 0}, {0, 1}, {1, 1}, {1, 0});
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(curve->HitTest({990, 10}, 1000, 1000, 4));
}
BENCHMARK(BM_LongCurveHitTest);

} // namespace
