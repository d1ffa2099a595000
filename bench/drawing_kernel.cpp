// The draw kernel at Gantt size: 10,000 bars in two layers plus 10,000 link-sized connectors.
// Painting one 1920 x 1080 viewport, moving every bar in one bracket and repainting, and
// idle hit tests (through the draw manager's index, and the full scan it replaces).
#include "bench/BenchApplication.h"
#include "graphics/TMBMContext.h"
#include "drawing/kernel/QNDDrawManager.h"
#include "drawing/kernel/QNDDrawing.h"
#include "drawing/kernel/QNDrawKernel.h"
#include "kernel/QNStateUndoManager.h"
#include "platform/TMGdiPlusDraw.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <vector>

// Times painting, moving and hit-testing on a grid of 10,000 bars and 10,000 links. Diagram
// registers a factory that maps the class records to makers, then has the draw manager create
// every drawing by its record. Each benchmark builds its own Diagram before its loop, so
// construction is not timed. The benchmarks that paint call EnsureApplication first, while the hit
// tests run without it.
QN_DECLARE_CLASS_RECORD(CBenchBar);
QN_DECLARE_CLASS_RECORD(CBenchLink);
QN_DECLARE_CLASS_RECORD(CBenchBarFactory);

namespace {

class CBenchBar : public CQNDDrawing {
public:
    QN_RTTI_CLASS(CBenchBar)
    using CQNDDrawing::CQNDDrawing;
    // The pen and brush are static, made at the first paint, so later paints pay only for the
    // path. The rectangle starts at 0, 0 because the content is drawn relative to the drawing's
    // own origin.
    void DrawContent(ITMGraphics& g) override
    {
        static const CTMPen pen(TM_COLOR::Rgb(40, 40, 90), 1.0);
        static const CTMBrush fill(TM_BRUSH_SOLID, TM_COLOR::Rgb(180, 200, 255));
        const CQNSize s = GetSize();
        g.BeginPath();
        g.AddRectangle(0, 0, s.cx, s.cy);
        g.FillAndStrokePath(pen, fill);
    }
};

class CBenchLink : public CBenchBar {
public:
    QN_RTTI_CLASS(CBenchLink)
    using CBenchBar::CBenchBar;
};

class CBenchBarFactory : public CQNDManager {
public:
    QN_RTTI_CLASS(CBenchBarFactory)
    using CQNDManager::CQNDManager;
    // CreateDrawing is given a class record, so a new drawing class in this benchmark needs its
    // entry here as well as its record.
    void RegisterClasses(FactoryMap& classes) override
    {
        classes[&QN_CLASS_RECORD(CBenchBar)] = &MakeObject<CBenchBar>;
        classes[&QN_CLASS_RECORD(CBenchLink)] = &MakeObject<CBenchLink>;
    }
};


// `bars` holds plain pointers to drawings the draw manager made; nothing here deletes them, and
// they are of use only while `kernel` lives.
struct Diagram {
    CQNDrawKernel kernel;
    std::vector<CQNDDrawing*> bars;

    Diagram()
    {
        kernel.InitDefaultStyle();
        CQNDDrawManager& m = *kernel.GetDrawManager();
        {
            CQNUpdateBracket<CQNDObject> update(m);
            kernel.GetObjectManager().RegisterManagerClass(&QN_CLASS_RECORD(CBenchBarFactory),
                                                           &MakeObject<CBenchBarFactory>);
        }
        CQNUpdateBracket<CQNDObject> update(m);
        CQNDLayer* links = m.GetCurrentLayer();
        CQNDLayer* top = m.NewLayer();
        // Rows of 20 units; bars 60 wide, one link-sized drawing under each bar.
        for (int i = 0; i < 10000; ++i) {
            const double x = (i % 50) * 80.0, y = (i / 50) * 20.0;
            m.SetCurrentLayer(links);
            CQNDDrawing* link = m.CreateDrawing(&QN_CLASS_RECORD(CBenchLink));
            link->SetOrigin({x + 60, y + 8});
            link->SetSize({20, 2});
            // Even bars join the links' layer and odd ones go to the new layer, which gives 15,000
            // drawings in one and 5,000 in the other. Bar 123 has x 1840 and y 40, so it spans
            // 1840 to 1900 in the new layer, and its link fills the gap up to the next column at
            // 1920.
            m.SetCurrentLayer(i % 2 ? top : links);
            CQNDDrawing* bar = m.CreateDrawing(&QN_CLASS_RECORD(CBenchBar));
            bar->SetOrigin({x, y + 2});
            bar->SetSize({60, 14});
            bars.push_back(bar);
        }
        kernel.GetUndoManager().ClearAll();
    }
};

void BM_PaintViewport(benchmark::State& state)
{
    EnsureApplication();
    Diagram d;
    TMBMContext bitmap;
    bitmap.Create(1920, 1080);
    // Holds 24 columns and 54 rows, so 1,296 of the 10,000 bars lie inside it, with as many links.
    const CQNRect area(0, 0, 1920, 1080);
    for (auto _ : state) {
        CTMGdiPlusDraw g(bitmap);
        d.kernel.GetDrawManager()->Paint(g, &area);
        benchmark::DoNotOptimize(bitmap.Data());
    }
}
BENCHMARK(BM_PaintViewport)->Unit(benchmark::kMillisecond);

void BM_MoveAllBarsAndRepaint(benchmark::State& state)
{
    EnsureApplication();
    Diagram d;
    TMBMContext bitmap;
    bitmap.Create(1920, 1080);
    const CQNRect area(0, 0, 1920, 1080);
    CQNDDrawManager& m = *d.kernel.GetDrawManager();
    double step = 1.0;
    for (auto _ : state) {
        {
            CQNUpdateBracket<CQNDObject> update(m);
            for (CQNDDrawing* bar : d.bars)
                bar->MoveBy({step, 0});
        }
        // Flipping the sign moves the bars one unit right and then back, so they never drift out
        // of the viewport.
        step = -step;
        CTMGdiPlusDraw g(bitmap);
        m.Paint(g, &area);
        benchmark::DoNotOptimize(bitmap.Data());
    }
}
BENCHMARK(BM_MoveAllBarsAndRepaint)->Unit(benchmark::kMillisecond);

// Points spread over the whole diagram (50 columns of 80, 200 rows of 20 units).
CQNPoint HitPoint(int i) { return {(i * 37 % 4000) * 1.0, (i * 53 % 4000) * 1.0}; }

// Nothing is edited in the loop, so an index built by the first hit test can serve the rest. The
// points repeat after 4,000, so each round goes through them two and a half times.
void BM_IdleHitTests(benchmark::State& state)
{
    Diagram d;
    CQNDDrawManager& m = *d.kernel.GetDrawManager();
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i)
            benchmark::DoNotOptimize(m.HitTest(HitPoint(i)));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_IdleHitTests)->Unit(benchmark::kMillisecond);

// The same through every layer's full list, for comparison.
void BM_IdleHitTestsFullScan(benchmark::State& state)
{
    Diagram d;
    CQNDDrawManager& m = *d.kernel.GetDrawManager();
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            CQNDActiveZone* hit = nullptr;
            // Goes from the highest layer index down to 0 and stops at the first hit; testing
            // before the decrement keeps the unsigned counter from wrapping inside the body. The
            // qualified call runs the storage's own HitTest, even if the layer overrides it.
            for (std::size_t k = m.GetLayerCount(); k-- > 0 && !hit;)
                hit = m.GetLayer(k)->CQNDDrawingStorage::HitTest(HitPoint(i));
            benchmark::DoNotOptimize(hit);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_IdleHitTestsFullScan)->Unit(benchmark::kMillisecond);

// The first hit test after an edit rebuilds the index.
void BM_HitTestAfterAnEdit(benchmark::State& state)
{
    Diagram d;
    CQNDDrawManager& m = *d.kernel.GetDrawManager();
    double step = 1.0;
    for (auto _ : state) {
        {
            CQNUpdateBracket<CQNDObject> update(m);
            // Only bar 0 moves, while the tested point, 37, 53, lies in bar 100, so the edit does
            // not change what is under the point. The time covers the edit as well as the hit
            // test.
            d.bars[0]->MoveBy({step, 0});
        }
        step = -step;
        benchmark::DoNotOptimize(m.HitTest(HitPoint(1)));
    }
}
BENCHMARK(BM_HitTestAfterAnEdit)->Unit(benchmark::kMillisecond);

} // namespace

#define R(Name) &QN_CLASS_RECORD(Name)
QN_DEFINE_CLASS_RECORD(CBenchBar, R(CQNDDrawing));
// The record names CQNDConnector as its base, while the C++ class inherits CBenchBar and with it
// DrawContent.
QN_DEFINE_CLASS_RECORD(CBenchLink, R(CQNDConnector));
QN_DEFINE_CLASS_RECORD(CBenchBarFactory, R(CQNDManager));
#undef R
