// Task-list report 2 ("all_tasks") over a workspace of 10,000 tasks (100 phases of 99 tasks,
// names in falling order so the sort has work): the rows built, sorted by name or not, and
// the report tree filled; and the whole report written as HTML, workbook and RTF.

#include "format/NBFormatManager.h"
#include "format/NBStringResDecoder.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNText.h"
#include "model/GTModelKernel.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "reports/GTReportManager.h"
#include "reports/GTReportTaskBase.h"
#include "reports/GTRParamManager.h"
#include "reports/NBROutput.h"
#include "reports/NBRShellOpener.h"
#include "reports/NBReportStoreManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Answers each open request with success and starts nothing, so a timed report run brings up no
// viewer.
struct NoOpener final : qn::INBRShellOpener {
    bool OpenFile(const std::filesystem::path&, qn::ENBRShellVerb) override { return true; }
};

// One project, one report and the folder its files go to. Member order matters: the kernel gets
// the address of undo, and the manager gets pointers to the kernel, the opener, the decoder and
// the formats, so all of these are declared before it.
struct Workspace {
    CQNStateUndoManager undo;
    std::unique_ptr<CQNKernel> kernel = CreateProjectKernel(&undo);
    CNBFormatManager formats;
    CNBStringResDecoder decoder;
    NoOpener opener;
    // The process id keeps two runs at the same time apart. BM_TaskListRun deletes every entry of
    // this folder, so nothing else may be kept in it.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("bench_reports_" + std::to_string(getpid()));
    qn::CGTReportOutputs outputs;
    std::unique_ptr<qn::CGTReportManager> manager;
    // Obtained from the manager and not released here; it must not be used after the manager is
    // reset.
    qn::CGTReportTaskBase* report = nullptr;

    // Each phase takes one number and its 99 tasks the next ones down: "Phase 10000" holds "Task
    // 9999" to "Task 9901", then comes "Phase 9900", and the last task is "Task 1".
    Workspace()
    {
        std::filesystem::create_directories(folder);
        auto& projects = *dynamic_cast<CGTProjectManager*>(kernel->GetObjectManager()->GetManagerObject(kGTClassProjectManager));
        CGTProject* project = projects.CreateProject();
        int counter = 10000;
        kernel->BeginUpdate();
        for (int p = 0; p < 100; ++p) {
            IGTTask* phase = project->GetSummary()->InsertChild(-1);
            phase->SetName(u"Phase " + qn::AsciiToUtf16(std::to_string(counter--)));
            for (int t = 0; t < 99; ++t)
                phase->InsertChild(-1)->SetName(u"Task " + qn::AsciiToUtf16(std::to_string(counter--)));
        }
        kernel->EndUpdate();
        // The measured code starts without the undo history of 10,000 inserts.
        undo.ClearAll();
        manager = std::make_unique<qn::CGTReportManager>(kernel.get(), qn::Utf8ToUtf16(folder.string()), &opener, &decoder);
        manager->SetFormatManager(&formats);
        outputs.RegisterWith(*manager);
        report = dynamic_cast<qn::CGTReportTaskBase*>(manager->GetReport(qn::GTReportTaskAll));
        dynamic_cast<qn::IGTRParamProjects*>(report->GetParamManager()->Find(qn::kGTRParamProjects))->Add(project->GetID());
    }
    ~Workspace()
    {
        // Reset by hand, because members are destroyed only after this body: the manager has to go
        // before its folder does, while the objects it points to still live.
        manager.reset();
        // With an error code remove_all reports a failure instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // Column -1 stands for no sorting. The setting stays on the shared report, so each benchmark
    // sets its own before its loop.
    void SortByName(bool sorted)
    {
        auto* columns = dynamic_cast<qn::IGTRParamColums*>(report->GetParamManager()->Find(qn::kGTRParamColumns));
        columns->SetSortColumn(sorted ? qn::CGTReportTaskBase::kName : -1);
    }
};

// Built at the first call and kept until the process ends, so the benchmarks share one project,
// and what one of them sets is still set for the next.
Workspace& Shared()
{
    static Workspace workspace;
    return workspace;
}

void BM_TaskListRows(benchmark::State& state)
{
    Workspace& w = Shared();
    w.SortByName(state.range(0) != 0);
    for (auto _ : state) {
        w.report->BuildRows();
        benchmark::DoNotOptimize(w.report->GetRows().data());
    }
    state.SetLabel(state.range(0) ? "sorted by name" : "tree order");
}
BENCHMARK(BM_TaskListRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TaskListGenerate(benchmark::State& state)
{
    Workspace& w = Shared();
    w.SortByName(true);
    qn::INBRReportStoreManager& store = *w.manager->GetReportStore();
    for (auto _ : state) {
        // Each pass fills an empty store; the clearing is part of the measured time.
        store.Clear();
        w.report->Generate(store);
    }
}
BENCHMARK(BM_TaskListGenerate)->Unit(benchmark::kMillisecond);

void BM_TaskListRun(benchmark::State& state)
{
    Workspace& w = Shared();
    w.SortByName(true);
    const int kind = static_cast<int>(state.range(0));
    w.manager->SetOutputKind(kind);
    for (auto _ : state) {
        if (!w.report->Run())
            state.SkipWithError("the report was not written");
        // Empties the folder so that reports do not pile up from pass to pass. This runs inside
        // the timed loop and counts in the result.
        for (const auto& entry : std::filesystem::directory_iterator(w.folder))
            std::filesystem::remove(entry.path());
    }
    // The manager is shared, so the kind goes back to HTML; the label below reads the local copy,
    // not the manager.
    w.manager->SetOutputKind(qn::INBROutput::kHtml);
    state.SetLabel(kind == qn::INBROutput::kExcel ? "xls" : kind == qn::INBROutput::kRtf ? "rtf" : "html");
}
BENCHMARK(BM_TaskListRun)
    ->Arg(qn::INBROutput::kHtml)
    ->Arg(qn::INBROutput::kExcel)
    ->Arg(qn::INBROutput::kRtf)
    ->Unit(benchmark::kMillisecond);

} // namespace
