// A saved workspace of 10,000 tasks opened by the running program into its Gantt window, and a
// page scrolled down in it and painted: what a person waits for after File Open and after each
// Page Down on the chart. Preferences go to a temporary folder; dialogs are answered at once.
#include "bench/BenchApplication.h"
#include "app/GTGanttFrame.h"
#include "app/MainFrm.h"
#include "app/VantrelProjectApp.h"
#include "app/VantrelProjectDoc.h"
#include "framework/QNAppProperty.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTDocument.h"
#include "model/GTProject.h"
#include "model/GTTask.h"
#include "platform/WQNDialogRunner.h"
#include "platform/WQNMessageBox.h"
#include "platform/WQNPlatformServices.h"
#include "platform/WQNViewWin.h"
#include "views/GTGanttController.h"

#include <benchmark/benchmark.h>

#include <QDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace {

struct Program {
    QTemporaryDir folder;
    std::unique_ptr<CVantrelProjectApp> app;
    QString file;

    Program()
    {
        EnsureApplication();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
        InstallFrameworkPlatformServices();
        QApplication::setQuitOnLastWindowClosed(false);
        SetDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
        SetMessageBoxRunner([](QMessageBox&) { return QMessageBox::No; });
        app = std::make_unique<CVantrelProjectApp>(QStringList{});
        app->SetSplashTime(20);
        app->InitInstance();
        app->GetMainFrame()->resize(1600, 1000);
    }

    // A workspace of phases of 100 tasks, saved once.
    void Save(int tasks)
    {
        CVantrelProjectDoc* doc = app->NewDocument();
        CGTDocument* model = doc->GetModelDocument();
        IGTProject* project = Frame() ? Frame()->GetController()->GetProject() : nullptr;
        if (!project)
            return;
        {
            CQNUpdateBracket<CQNKernel> update(*model->GetKernel());
            IGTTask* phase = nullptr;
            for (int i = 0; i < tasks; ++i) {
                if (i % 100 == 0)
                    phase = project->GetSummaryTask()->InsertChild(-1);
                phase->InsertChild(-1);
            }
        }
        file = folder.filePath(QString("plan-%1.vnp").arg(tasks));
        doc->SaveToPath(file.toStdU16String());
        app->CloseAllDocuments();
        QApplication::processEvents();
    }

    CGTGanttFrame* Frame() const
    {
        return dynamic_cast<CGTGanttFrame*>(app->GetMainFrame()->GetMdiArea()->activeSubWindow());
    }
};

Program& TheProgram()
{
    static Program* program = new Program; // kept for the process, as the application is
    return *program;
}

void BM_OpenIntoTheGanttWindow(benchmark::State& state)
{
    Program& p = TheProgram();
    p.Save(static_cast<int>(state.range(0)));
    state.counters["bytes"] = static_cast<double>(QFileInfo(p.file).size());
    for (auto _ : state) {
        if (!p.app->OpenDocumentFile(p.file) || !p.Frame()) {
            state.SkipWithError("the workspace did not open into its Gantt window");
            break;
        }
        QApplication::processEvents(); // laid out and painted
        state.PauseTiming();
        p.app->CloseAllDocuments();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenIntoTheGanttWindow)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PageDownInTheGanttWindow(benchmark::State& state)
{
    Program& p = TheProgram();
    p.Save(10000);
    CGTGanttFrame* frame = p.app->OpenDocumentFile(p.file) ? p.Frame() : nullptr;
    if (!frame) {
        state.SkipWithError("the workspace did not open into its Gantt window");
        return;
    }
    QApplication::processEvents();
    QScrollBar* bar = frame->GetDrawingPane()->verticalScrollBar();
    for (auto _ : state) {
        if (bar->value() >= bar->maximum()) {
            state.PauseTiming();
            bar->triggerAction(QAbstractSlider::SliderToMinimum);
            QApplication::processEvents();
            state.ResumeTiming();
        }
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        frame->GetGridPane()->viewport()->repaint();
        frame->GetDrawingPane()->viewport()->repaint();
    }
    p.app->CloseAllDocuments();
    QApplication::processEvents();
}
BENCHMARK(BM_PageDownInTheGanttWindow)->Unit(benchmark::kMillisecond);

} // namespace
