// The resource sheet of 10,000 resources shown in a pane: deleting the first resource through
// the sheet's command up to the repainted pane (the rows below it all renumbered), and sorting
// the sheet by cost (the standard costs compared, not the texts).
#include "appdata/GTApplicationData.h"
#include "bench/BenchApplication.h"
#include "controls/grid/QNGridControl.h"
#include "framework/QNMessageBox.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTResource.h"
#include "model/GTResourceManager.h"
#include "platform/WQNView.h"
#include "platform/WQNViewPlane.h"
#include "platform/WQNViewWin.h"
#include "tests/model/DocumentWorkspace.h"
#include "views/GTDocumentViews.h"
#include "views/lists/GTResourceController.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// Makes the application data current for its lifetime and clears the pointer at the end, so that
// it never points to a destroyed object.
struct AppDataScope {
    explicit AppDataScope(CGTApplicationData& app) { SetApplicationData(&app); }
    ~AppDataScope() { SetApplicationData(nullptr); }
};

// Member order is the set-up order: the application data is current before the views and the
// document are built, and stays so until both are destroyed.
struct Sheet {
    qn::test::TestApplicationSettings settings;
    CGTApplicationData app{false};
    AppDataScope scope{app};
    CGTDocumentViews views;
    DocumentWorkspace w{settings, &views};
    std::unique_ptr<CWQNViewWin> pane;

    Sheet()
    {
        std::mt19937 random(20261215);
        std::uniform_real_distribution<double> cost(0.0, 5000.0);
        auto& resources = w.Manager<CGTResourceManager>(kGTClassResourceManager);
        {
            CQNUpdateBracket<CQNKernel> update(w.kernel());
            for (int i = 0; i < 10000; ++i) {
                // Every third resource is a material, starting with the first: 3,334 materials and
                // 6,666 workers.
                IGTResource* resource = resources.AddResource(i % 3 ? GTResourceWorker : GTResourceMaterial, false);
                resource->SetStandardCost(cost(random));
            }
        }
        w.doc->GetUndoManager()->ClearAll();
        pane = std::make_unique<CWQNViewWin>();
        pane->SetFrameworkDocument(w.doc.get());
        // Connects the grid's view to the pane, so that the repaints measured below reach the
        // sheet.
        pane->GetView()->AddListener(&Grid().GetFrameworkView());
        pane->resize(1200, 800);
        pane->show();
        pane->repaint();
    }
    ~Sheet()
    {
        // Undoes the connection while the pane and the grid both still exist.
        pane->GetView()->RemoveListener(&Grid().GetFrameworkView());
        pane.reset();
    }
    CGTResourceController& Controller() { return *views.GetResourceSheet()->GetResourceController(); }
    CQNGridControl& Grid() { return *Controller().GetGridControl(); }
};

// Timed are only the delete command and the repaint after it. Selecting the row before and
// restoring it afterwards happen with the clock stopped.
void DeleteFirstResource(benchmark::State& state)
{
    EnsureApplication();
    Sheet sheet;
    CQNGridControl& grid = sheet.Grid();
    for (auto _ : state) {
        state.PauseTiming();
        grid.ClearSelection();
        // The first row under the fixed heading rows; DeleteSelected works on this selection.
        grid.SetFocusCell(grid.GetFixedRowCount(), 1, true, true);
        state.ResumeTiming();
        sheet.Controller().DeleteSelected();
        sheet.pane->repaint();
        state.PauseTiming();
        // Brings the resource back, so each pass deletes from the full 10,000. Clearing the
        // history then keeps it from growing over the passes.
        sheet.w.doc->Undo();
        sheet.w.doc->GetUndoManager()->ClearAll();
        sheet.pane->repaint();
        state.ResumeTiming();
    }
    state.counters["rows"] = grid.GetLayoutRowCount() - grid.GetFixedRowCount();
}

void SortByCost(benchmark::State& state)
{
    EnsureApplication();
    Sheet sheet;
    for (auto _ : state) {
        // Each call turns the order round: every pass sorts all rows again.
        sheet.Grid().SortByColumn(3);
        sheet.pane->repaint();
    }
}

} // namespace

BENCHMARK(DeleteFirstResource)->Unit(benchmark::kMillisecond)->Iterations(20);
// The number of passes is set here, not chosen by the library; with 20, the two sort directions
// get ten each.
BENCHMARK(SortByCost)->Unit(benchmark::kMillisecond)->Iterations(20);
