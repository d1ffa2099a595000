// Reports 12 (cash flow on tasks), 14 (who does what when) and 15 (cash flow on resources) by
// week over a year: 10,000 tasks (100 phases of 99) spread over the year, 500 workers, each
// task assigned to one worker full time, read through the workspace's resource source.

#include "bench/BenchModel.h"
#include "format/NBFormatManager.h"
#include "format/NBStringResDecoder.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTAssignmentManager.h"
#include "model/GTModelKernel.h"
#include "model/GTProjectManager.h"
#include "model/GTResourceManager.h"
#include "model/GTTask.h"
#include "reports/GTRModelReportSource.h"
#include "reports/GTRParamManager.h"
#include "reports/GTReport.h"
#include "reports/GTReportManager.h"
#include "reports/NBRShellOpener.h"
#include "reports/NBReportStoreManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// Times the generation of three period reports over one shared plan. The workspace builds the
// plan, connects a report manager to it through the model source and sets the parameters of each
// report once; the benchmark then only picks a report by its id and generates it into the
// manager's own store. Since the three runs share the workspace, a change made by one would be
// seen by the next.
constexpr double kSunday = 46026.0; // 2026-01-04

// Answers true without opening anything, so a request to show a report starts no other program and
// still counts as done.
struct NoOpener final : qn::INBRShellOpener {
    bool OpenFile(const std::filesystem::path&, qn::ENBRShellVerb) override { return true; }
};

// The manager is given pointers to the kernel, opener, decoder, source and formats. It is declared
// last, after the things it points to, and the destructor releases it first.
struct Workspace {
    CQNStateUndoManager undo;
    std::unique_ptr<CQNKernel> kernel = CreateProjectKernel(&undo);
    CNBFormatManager formats;
    CNBStringResDecoder decoder;
    NoOpener opener;
    std::unique_ptr<qn::CGTRModelReportSource> source;
    std::unique_ptr<qn::CGTReportManager> manager;

    Workspace()
    {
        auto* resources = Manager<CGTResourceManager>(*kernel, kGTClassResourceManager);
        auto* assignments = Manager<CGTAssignmentManager>(*kernel, kGTClassAssignmentManager);
        CGTProject* project = Manager<CGTProjectManager>(*kernel, kGTClassProjectManager)->CreateProject();
        std::vector<CGTResource*> workers;
        {
            CQNUpdateBracket<CQNKernel> update(*kernel);
            for (int r = 0; r < 500; ++r) {
                CGTResource* worker = resources->CreateResource(GTResourceWorker, true);
                // Costs run from 10 to 16 and repeat every seven workers.
                worker->SetStandardCost(10.0 + r % 7);
                workers.push_back(worker);
            }
            // Runs on across the phases, from 0 to 9,899: 100 phases of 99 tasks, which make
            // 10,000 with the phases themselves.
            int n = 0;
            for (int p = 0; p < 100; ++p) {
                IGTTask* phase = project->GetSummary()->InsertChild(-1);
                for (int t = 0; t < 99; ++t, ++n) {
                    auto* task = static_cast<CGTTask*>(phase->InsertChild(-1));
                    // As 7 and 360 have no common factor, 360 tasks in a row start on 360
                    // different days. Task 52 gives 364 % 360 = 4 and starts five days after
                    // kSunday.
                    task->SetStart(kSunday + 1 + (n * 7) % 360);
                    task->SetDurationInUnit(3, 2);
                    // Worker 0 gets tasks 0, 500, 1,000 and so on. The first 400 workers end up
                    // with 20 tasks, the last 100 with 19.
                    assignments->CreateAssignment(workers[static_cast<size_t>(n % 500)], task, 100);
                }
            }
        }
        undo.ClearAll();
        source = std::make_unique<qn::CGTRModelReportSource>(*kernel);
        manager = std::make_unique<qn::CGTReportManager>(kernel.get(), u"", &opener, &decoder, source.get());
        manager->SetFormatManager(&formats);
        for (int id : {qn::GTReportCostPeriod, qn::GTReportWhoDoesWhatThen, qn::GTReportResCostPeriod}) {
            qn::IGTReport& report = *manager->GetReport(id);
            // The first three kinds are used without a test, so each report in the list must have
            // them. The task level is tested, as a report may lack it.
            auto find = [&](int kind) { return report.GetParamManager()->Find(kind); };
            dynamic_cast<qn::IGTRParamProjects*>(find(qn::kGTRParamProjects))->Add(project->GetID());
            auto* period = dynamic_cast<qn::IGTRParamDatePeriod*>(find(qn::kGTRParamDatePeriod));
            period->SetStart(kSunday);
            // From a Sunday to the Saturday 363 days later, which is 364 days or 52 whole weeks.
            period->SetFinish(kSunday + 363);
            dynamic_cast<qn::IGTRParamTimeInterval*>(find(qn::kGTRParamTimeInterval))->SetInterval(1);
            if (auto* level = dynamic_cast<qn::IGTRParamLevelTasks*>(find(qn::kGTRParamLevelTasks)))
                level->SetLevel(4);
        }
    }
    ~Workspace() { manager.reset(); }
};

Workspace& Shared()
{
    // Built on the first call and kept until the program ends. That call comes before the timed
    // loop, so the building is not measured, and later runs reuse the result.
    static Workspace workspace;
    return workspace;
}

void BM_ResourceReportByWeek(benchmark::State& state)
{
    Workspace& w = Shared();
    const int id = static_cast<int>(state.range(0));
    qn::IGTReport& report = *w.manager->GetReport(id);
    qn::INBRReportStoreManager& store = *w.manager->GetReportStore();
    for (auto _ : state) {
        // Empties the store of the previous pass, so output does not pile up; this clearing is
        // part of the measured time.
        store.Clear();
        report.Generate(store);
    }
    state.SetLabel("report " + std::to_string(id));
}
BENCHMARK(BM_ResourceReportByWeek)->Arg(qn::GTReportCostPeriod)->Arg(qn::GTReportWhoDoesWhatThen)->Arg(qn::GTReportResCostPeriod)->Unit(benchmark::kMillisecond);

} // namespace
