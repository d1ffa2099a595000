// Print pagination of a Gantt chart of 100,000 rows (phases of nine) fit to 10 x 100 pages:
// the scale search across and down, the column and row breaks. The scale search alone on
// 100,000 rows is compared with a search that passes over every span in every pass (what the
// pagination did before), for 100 and 1,000 pages down.
#include "appdata/GTPrintingProperties.h"
#include "bench/BenchApplication.h"
#include "bench/RandomNetwork.h"
#include "framework/QNApplication.h"
#include "tests/views/GanttWorkspace.h"
#include "views/print/GTPrintLayout.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

struct Chart {
    qn::test::GanttWorkspace g;

    Chart()
    {
        std::mt19937 random(20261215);
        {
            CQNUpdateBracket<CQNKernel> update(g.w.kernel());
            AddPhasesOfNine(g.project->GetSummary(), 100000, random);
        }
        g.w.doc->GetUndoManager()->ClearAll();
        // A4 on a 600 dpi printer, seen from a 96 dpi screen.
        CQNPrinterInfo& printer = GetQNApplication()->GetPrinterInfo();
        printer.printerDpiX = printer.printerDpiY = 600.0;
        printer.screenDpiX = printer.screenDpiY = 96.0;
        printer.widthDots = 4960.0;
        printer.heightDots = 7016.0;
        CGTPrintingProperties& settings = *g.views.GetPrintingProperties();
        settings.scalingMode = 1;
        settings.pagesAcross = 10;
        settings.pagesDown = 100;
    }
};

Chart& TheChart()
{
    static Chart* chart = [] {
        EnsureApplication();
        return new Chart; // kept for the process: building it costs far more than a run
    }();
    return *chart;
}

void PaginateGantt(benchmark::State& state)
{
    Chart& chart = TheChart();
    std::int32_t pages = 0;
    for (auto _ : state) {
        chart.g.controller->GetPageCount(pages);
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
    state.counters["rows"] = static_cast<double>(chart.g.Grid().GetLayoutRowCount() - 1);
}
BENCHMARK(PaginateGantt)->Unit(benchmark::kMillisecond);

// Rows of 20 under a header of 40, the first estimate a little too large: the search runs
// many passes.
std::vector<GTPrintSpan> Rows()
{
    return std::vector<GTPrintSpan>(100000, GTPrintSpan{20.0, false});
}

double FirstScale(int pages) { return pages * 1000.0 / (100000 * 20.0) * 1.05; }

void ScaleSearch(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    const std::vector<GTPrintSpan> rows = Rows();
    for (auto _ : state) {
        double scale = FirstScale(pages);
        GTFitPrintScale(scale, 1000.0, 40.0, 0.0, pages, rows.data(), static_cast<std::int32_t>(rows.size()));
        benchmark::DoNotOptimize(scale);
    }
}
BENCHMARK(ScaleSearch)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Every pass over every span.
void ScaleSearchOverEverySpan(benchmark::State& state)
{
    const int P = static_cast<int>(state.range(0));
    const std::vector<GTPrintSpan> spans = Rows();
    const double d = 1000.0, b = 40.0, c = 0.0;
    for (auto _ : state) {
        double scale = FirstScale(P);
        for (int i = 0; i < P; ++i) {
            int j = 0;
            double u = b, g = 0.0;
            for (const GTPrintSpan& s : spans) {
                const double room = (j == 0 ? (d - c) / scale : d / scale) - u;
                if (s.extent <= room) {
                    u += s.extent;
                } else {
                    if (j == i)
                        g = u + s.extent;
                    ++j;
                    u = b + s.extent;
                }
            }
            if ((u < c ? j + 1 : j) < P)
                break;
            if (g > 1e-6)
                scale = d / g;
        }
        benchmark::DoNotOptimize(scale);
    }
}
BENCHMARK(ScaleSearchOverEverySpan)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
