// A workspace of one project with many tasks under a few phases and its Gantt view (item 330:
// the task grid's and the drawing's object tables and the row state), saved to memory and
// opened into fresh content, where the view is read, resolved and its bars placed again.
#include "tests/model/DocumentWorkspace.h"
#include "views/GTDocumentViews.h"
#include "views/gantt/GTGanttViewManager.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

qn::test::TestApplicationSettings& Settings()
{
    static qn::test::TestApplicationSettings settings;
    return settings;
}

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_gantt_views";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Phases of 100 tasks each.
std::vector<std::uint8_t> SavedWorkspace(std::int64_t tasks)
{
    CGTDocumentViews views;
    DocumentWorkspace w(Settings(), &views);
    CGTProject* project = w.projects().CreateProject();
    {
        CQNUpdateBracket<CQNKernel> update(w.kernel());
        IGTTask* phase = nullptr;
        for (std::int64_t i = 0; i < tasks; ++i) {
            if (i % 100 == 0)
                phase = project->GetSummary()->InsertChild(-1);
            phase->InsertChild(-1);
        }
    }
    return w.Save();
}

void BM_SaveWorkspaceWithItsGanttView(benchmark::State& state)
{
    App();
    CGTDocumentViews views;
    DocumentWorkspace w(Settings(), &views);
    if (!w.Load(SavedWorkspace(state.range(0))))
        state.SkipWithError("the workspace did not load");
    for (auto _ : state)
        benchmark::DoNotOptimize(w.Save());
}
BENCHMARK(BM_SaveWorkspaceWithItsGanttView)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_OpenWorkspaceWithItsGanttView(benchmark::State& state)
{
    App();
    const std::vector<std::uint8_t> bytes = SavedWorkspace(state.range(0));
    state.counters["bytes"] = static_cast<double>(bytes.size());
    for (auto _ : state) {
        CGTDocumentViews views;
        DocumentWorkspace w(Settings(), &views);
        if (!w.Load(bytes))
            state.SkipWithError("the workspace did not load");
        benchmark::DoNotOptimize(views.GetGanttViews()->GetViewCount());
    }
}
BENCHMARK(BM_OpenWorkspaceWithItsGanttView)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The open alone: the workspace it opened is destroyed outside the timing.
void BM_OpenWorkspaceWithItsGanttViewOnly(benchmark::State& state)
{
    App();
    const std::vector<std::uint8_t> bytes = SavedWorkspace(state.range(0));
    state.counters["bytes"] = static_cast<double>(bytes.size());
    for (auto _ : state) {
        auto views = std::make_unique<CGTDocumentViews>();
        auto w = std::make_unique<DocumentWorkspace>(Settings(), views.get());
        if (!w->Load(bytes))
            state.SkipWithError("the workspace did not load");
        benchmark::DoNotOptimize(views->GetGanttViews()->GetViewCount());
        state.PauseTiming();
        w.reset();
        views.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWorkspaceWithItsGanttViewOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
