// Interaction over many drawings: a rubber band sweeping over N drawings, and a live drag
// of N selected drawings (copies made, dragged and deleted).
#include "drawing/interaction/QNDKernelStates.h"
#include "drawing/interaction/QNDStateManager.h"
#include "drawing/interaction/QNDWYSIWYGManager.h"
#include "drawing/kernel/QNDDrawManager.h"
#include "drawing/kernel/QNDDrawing.h"
#include "drawing/kernel/QNDSelectionManager.h"
#include "drawing/kernel/QNDrawKernel.h"

#include <benchmark/benchmark.h>

#include <cmath>

QN_DECLARE_CLASS_RECORD(CBenchBox);
QN_DECLARE_CLASS_RECORD(CBenchBoxFactory);

namespace {

class CBenchBox : public CQNDDrawing {
public:
    QN_RTTI_CLASS(CBenchBox)
    using CQNDDrawing::CQNDDrawing;
    void DrawContent(ITMGraphics&) override {}
};

class CBenchBoxFactory : public CQNDManager {
public:
    QN_RTTI_CLASS(CBenchBoxFactory)
    using CQNDManager::CQNDManager;
    void RegisterClasses(FactoryMap& classes) override { classes[&QN_CLASS_RECORD(CBenchBox)] = &MakeObject<CBenchBox>; }
};

// N boxes of 10 x 10 on a grid of 100 columns, 20 units apart.
struct Diagram {
    explicit Diagram(int n)
    {
        kernel.InitDefaultStyle();
        CQNDDrawManager& m = *kernel.GetDrawManager();
        CQNUpdateBracket<CQNDObject> update(m);
        kernel.GetObjectManager().RegisterManagerClass(&QN_CLASS_RECORD(CBenchBoxFactory),
                                                       &MakeObject<CBenchBoxFactory>);
        for (int i = 0; i < n; ++i) {
            CQNDDrawing* d = m.CreateDrawing(&QN_CLASS_RECORD(CBenchBox));
            d->SetOrigin({(i % 100) * 20.0, (i / 100) * 20.0});
            d->SetSize({10, 10});
        }
        extent = CQNRect(0, 0, 2000, std::ceil(n / 100.0) * 20.0);
    }
    CQNDrawKernel kernel;
    CQNRect extent;
};

// One move of the band alternates between all drawings and the top half: half of the
// selection leaves and comes back on every move.
void BM_RubberBandMove(benchmark::State& state)
{
    Diagram d(static_cast<int>(state.range(0)));
    CQNDDrawManager& m = *d.kernel.GetDrawManager();
    CQNDStateManager& machine = m.GetStateManagerObject();
    CQNDState::PressPoint() = {-1, -1};
    machine.SetState(kQNDStateSelecting);
    bool all = true;
    for (auto _ : state) {
        const double bottom = all ? d.extent.bottom : d.extent.bottom / 2;
        machine.GetState()->MouseMove(0, {d.extent.right, bottom});
        all = !all;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    machine.SetState(kQNDStateNothing);
}
BENCHMARK(BM_RubberBandMove)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// BeginLiveMove with N selected, ten moves of every copy, EndLiveMove.
void BM_LiveDragOfSelection(benchmark::State& state)
{
    Diagram d(static_cast<int>(state.range(0)));
    CQNDDrawManager& m = *d.kernel.GetDrawManager();
    m.GetWYSIWYGManager();
    m.SelectAll();
    for (auto _ : state) {
        m.BeginLiveMove(nullptr);
        CQNDWYSIWYGManager& live = *m.GetWYSIWYGManager();
        for (int step = 0; step < 10; ++step)
            for (std::size_t i = 0; i < live.Count(); ++i)
                live.At(i)->MoveByNotify({1, 1});
        m.EndLiveMove();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LiveDragOfSelection)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

QN_DEFINE_CLASS_RECORD(CBenchBox, &QN_CLASS_RECORD(CQNDDrawing));
QN_DEFINE_CLASS_RECORD(CBenchBoxFactory, &QN_CLASS_RECORD(CQNDManager));
