// Painting cost of a full-HD chart: 10,000 small rounded boxes, each filled, outlined and
// labelled, into a 1920 x 1080 bitmap through the graphics surface.

#include "bench/BenchApplication.h"
#include "platform/TMGdiPlusDraw.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {


// A box with corners of radius r, as the drawings build them: arcs joined by lines.
void AddRoundedBox(ITMGraphics& g, double x, double y, double w, double h, double r)
{
    constexpr double half = std::numbers::pi / 2;
    g.AddArc(x, y, 2 * r, 2 * r, std::numbers::pi, half);
    g.AddArc(x + w - 2 * r, y, 2 * r, 2 * r, -half, half);
    g.AddArc(x + w - 2 * r, y + h - 2 * r, 2 * r, 2 * r, 0, half);
    g.AddArc(x, y + h - 2 * r, 2 * r, 2 * r, half, half);
    g.StartFigure(true);
}

void PaintChart(benchmark::State& state, bool antiAlias, bool labels)
{
    EnsureApplication();
    TMBMContext bitmap;
    bitmap.Create(1920, 1080);
    std::vector<std::u16string> names;
    for (int i = 0; i < 10000; ++i)
        names.push_back(u"Task " + std::u16string(1, char16_t(u'A' + i % 26)) + u"-" +
                        std::u16string(1, char16_t(u'0' + i % 10)));
    const CTMFont font(u"Arial", 8.0);
    const CTMPen pen(TM_COLOR::Rgb(40, 40, 90), 1.0);
    const CTMBrush fill(TM_BRUSH_SOLID, TM_COLOR::Rgb(180, 200, 255));
    const CTMBrush ink(TM_BRUSH_SOLID, TM_COLOR());
    for (auto _ : state) {
        CTMGdiPlusDraw g(bitmap);
        g.SetAntiAlias(antiAlias);
        // 100 columns x 100 rows of 17 x 9 boxes, overlapping the screen's edges a little.
        for (int i = 0; i < 10000; ++i) {
            const double x = (i % 100) * 19.2, y = (i / 100) * 10.8;
            g.BeginPath();
            AddRoundedBox(g, x + 1, y + 1, 17, 9, 3);
            g.FillAndStrokePath(pen, fill);
            if (labels)
                g.DrawString(x + 1, y + 1, 17, 9, names[size_t(i)].c_str(), int(names[size_t(i)].size()), font, ink,
                             TM_TEXT_HCENTER | TM_TEXT_VCENTER | TM_TEXT_NO_WRAP);
        }
        benchmark::DoNotOptimize(bitmap.Data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}

void BM_RoundedBoxesWithLabels(benchmark::State& state) { PaintChart(state, true, true); }
void BM_RoundedBoxesWithLabelsAliased(benchmark::State& state) { PaintChart(state, false, true); }
void BM_RoundedBoxesOnly(benchmark::State& state) { PaintChart(state, true, false); }

BENCHMARK(BM_RoundedBoxesWithLabels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundedBoxesWithLabelsAliased)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundedBoxesOnly)->Unit(benchmark::kMillisecond);

} // namespace
