// Selecting one task in a workspace of 10,000 tasks (each with an assignment of one of ten
// workers) while the task pane is open: the pane's controller fills the general fields and
// the pane shows them. The sheet's fill of the same selection also builds the predecessor
// candidates (every task of the project) and the assignment rows; it is kept for comparison,
// since the pane needs neither.
#include "bench/BenchApplication.h"
#include "bench/BenchModel.h"
#include "dialogs/panes/GTDlgTaskGeneralPane.h"
#include "dialogs/task/GTTaskInfoDlgController.h"
#include "format/NBFormatManager.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTAssignmentManager.h"
#include "model/GTModelKernel.h"
#include "model/GTProjectManager.h"
#include "model/GTResourceManager.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kTasks = 10000;
constexpr int kWorkers = 10;

struct Workspace {
    CQNStateUndoManager undo;
    std::unique_ptr<CQNKernel> kernel = CreateProjectKernel(&undo);
    CNBFormatManager formats;
    std::vector<CGTTask*> tasks;

    Workspace()
    {
        auto* resources = Manager<CGTResourceManager>(*kernel, kGTClassResourceManager);
        auto* assignments = Manager<CGTAssignmentManager>(*kernel, kGTClassAssignmentManager);
        CGTProject* project = Manager<CGTProjectManager>(*kernel, kGTClassProjectManager)->CreateProject();
        CQNUpdateBracket<CQNKernel> update(*kernel);
        std::vector<CGTResource*> workers;
        for (int i = 0; i < kWorkers; ++i)
            workers.push_back(resources->CreateResource(GTResourceWorker, true));
        for (int i = 0; i < kTasks; ++i) {
            auto* task = static_cast<CGTTask*>(project->GetSummary()->InsertChild(-1));
            tasks.push_back(task);
            assignments->CreateAssignment(workers[size_t(i % kWorkers)], task, 100);
        }
    }
    ~Workspace() { kernel.reset(); }

    // Alternates between two tasks, so every selection is a change.
    std::vector<IGTTreeItem*> Selection(std::int64_t round) const
    {
        return {tasks[round % 2 ? kTasks / 2 : kTasks / 3]->GetTreeItem()};
    }
};

void BM_SelectOneTaskWithThePaneOpen(benchmark::State& state)
{
    EnsureApplication();
    Workspace w;
    CGTTaskInfoDlgController controller(true);
    controller.ResetData();
    CGTDlgTaskGeneralPane pane;
    pane.resize(260, 360);
    controller.AttachDialog(&pane);
    std::int64_t round = 0;
    for (auto _ : state)
        controller.SetSelection(w.Selection(round++), w.kernel.get(), &w.formats);
    controller.AttachDialog(nullptr);
}
BENCHMARK(BM_SelectOneTaskWithThePaneOpen)->Unit(benchmark::kMillisecond);

void BM_SheetFillOfOneTask(benchmark::State& state)
{
    Workspace w;
    CGTTaskInfoDlgController controller(false);
    controller.ResetData();
    std::int64_t round = 0;
    for (auto _ : state)
        controller.SetSelection(w.Selection(round++), w.kernel.get(), &w.formats);
    state.counters["candidates"] = double(controller.GetData()->linkCandidates.size());
}
BENCHMARK(BM_SheetFillOfOneTask)->Unit(benchmark::kMillisecond);

} // namespace
