#pragma once
// The running program for the window benchmarks: the application with its main window,
// preferences in a temporary folder, every dialog and message box answered at once, and
// workspaces saved once into that folder to be opened into their Gantt window.

#include "bench/BenchApplication.h"
#include "appdata/GTDocumentOperations.h"
#include "exchange/MSProjectXmlArch.h"
#include "app/GTGanttFrame.h"
#include "app/MainFrm.h"
#include "app/VantrelProjectApp.h"
#include "app/VantrelProjectDoc.h"
#include "format/NBStringResDecoder.h"
#include "framework/QNAppProperty.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTDocument.h"
#include "model/GTLinkManager.h"
#include "model/GTProject.h"
#include "model/GTTask.h"
#include "platform/WQNDialogRunner.h"
#include "platform/WQNMessageBox.h"
#include "platform/WQNPlatformServices.h"
#include "views/gantt/GTGanttController.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

// Both panes of the window painted now, as the user sees them after a command.
inline void RepaintPanes(CGTGanttFrame& frame)
{
    frame.GetGridPane()->viewport()->repaint();
    frame.GetDrawingPane()->viewport()->repaint();
}

struct BenchProgram {
    QTemporaryDir folder;
    // The documents' imports and exports, as the program's main makes them (reports unopened).
    CNBStringResDecoder decoder;
    std::unique_ptr<CGTDocumentOperations> operations;
    std::unique_ptr<CVantrelProjectApp> app;
    QString file;

    BenchProgram()
    {
        EnsureApplication();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
        InstallFrameworkPlatformServices();
        QApplication::setQuitOnLastWindowClosed(false);
        // A save prompt is answered No, so that an edited workspace closes.
        SetDialogRunner([](QDialog& dialog) {
            return qobject_cast<QMessageBox*>(&dialog) ? int(QMessageBox::No) : int(QDialog::Rejected);
        });
        // Its text goes to the error stream, so that a benchmark that fails says why.
        SetMessageBoxRunner([](QMessageBox& box) {
            std::fprintf(stderr, "message: %s\n", qPrintable(box.text()));
            return QMessageBox::No;
        });
        app = std::make_unique<CVantrelProjectApp>(QStringList{});
        CVantrelProjectApp::Hooks hooks;
        hooks.makeOperations = [this](CGTApplicationData&) {
            operations = std::make_unique<CGTDocumentOperations>(folder.path().toStdU16String(), nullptr, decoder);
            return operations.get();
        };
        app->SetHooks(std::move(hooks));
        app->SetSplashTime(20);
        app->InitInstance();
        app->GetMainFrame()->resize(1600, 1000);
    }

    // The one process-wide program (kept for the process, as the application is).
    static BenchProgram& Get()
    {
        static auto* program = new BenchProgram;
        return *program;
    }

    // A workspace of phases of 100 unlinked tasks, saved once.
    void Save(int tasks)
    {
        file = folder.filePath(QString("plan-%1.vnp").arg(tasks));
        SaveNew(file, [tasks](IGTProject& project, CGTDocument&) {
            IGTTask* phase = nullptr;
            for (int i = 0; i < tasks; ++i) {
                if (i % 100 == 0)
                    phase = project.GetSummaryTask()->InsertChild(-1);
                phase->InsertChild(-1);
            }
        });
    }

    // A linked plan: phases of ten rows (the phase and nine tasks of one to forty hours), and
    // each task the successor of two earlier tasks by finish-to-start links.
    void SaveLinkedPlan(int tasks)
    {
        file = folder.filePath(QString("linked-%1.vnp").arg(tasks));
        if (QFileInfo::exists(file))
            return;
        SaveNew(file, [tasks](IGTProject& project, CGTDocument& model) {
            std::mt19937 random(20261215);
            std::uniform_int_distribution<int> hours(1, 40);
            std::vector<CGTTask*> leaves;
            IGTTask* phase = nullptr;
            for (int made = 1; made < tasks; ++made) {
                if (made % 10 == 1) {
                    phase = project.GetSummaryTask()->InsertChild(-1);
                    continue;
                }
                IGTTask* leaf = phase->InsertChild(-1);
                leaf->SetDurationInUnit(hours(random), GTDurationHours);
                leaves.push_back(static_cast<CGTTask*>(leaf));
            }
            std::vector<SGTNewLink> links;
            for (std::size_t i = 1; i < leaves.size(); ++i) {
                std::uniform_int_distribution<std::size_t> back(1, std::min<std::size_t>(i, 30));
                const std::size_t a = back(random), b = back(random);
                links.push_back({leaves[i - a], leaves[i], GTLinkFinishStart});
                if (b != a)
                    links.push_back({leaves[i - b], leaves[i], GTLinkFinishStart});
            }
            if (auto* manager = CGTLinkManager::Find(model.GetKernel()))
                manager->CreateLinks(links);
        });
    }

    // The linked plan's MS Project XML, exported once from the saved plan opened in its window.
    bool SaveLinkedPlanXml(int tasks)
    {
        SaveLinkedPlan(tasks);
        const QString saved = file;
        file = folder.filePath(QString("linked-%1.xml").arg(tasks));
        if (QFileInfo::exists(file))
            return true;
        CGTGanttFrame* frame = app->OpenDocumentFile(saved) ? Frame() : nullptr;
        CQNKernel* kernel = frame ? frame->GetDocument()->GetModelDocument()->GetKernel() : nullptr;
        const bool exported = kernel && ExportMSProjectXmlFile(file.toStdU16String(), kernel, nullptr);
        app->CloseAllDocuments();
        QApplication::processEvents();
        return exported;
    }

    // Each iteration opens `file` into its Gantt window, laid out and painted; closing it is
    // not timed.
    void TimeOpenings(benchmark::State& state)
    {
        for (auto _ : state) {
            if (!app->OpenDocumentFile(file) || !Frame()) {
                state.SkipWithError("the workspace did not open into its Gantt window");
                break;
            }
            const QPointer<CGTGanttFrame> opened = Frame();
            QApplication::processEvents();
            if (opened)
                RepaintPanes(*opened);
            state.PauseTiming();
            app->CloseAllDocuments();
            QApplication::processEvents();
            state.ResumeTiming();
        }
    }

    CGTGanttFrame* Frame() const
    {
        return dynamic_cast<CGTGanttFrame*>(app->GetMainFrame()->GetMdiArea()->activeSubWindow());
    }

private:
    template <class Fill>
    void SaveNew(const QString& path, Fill fill)
    {
        CVantrelProjectDoc* doc = app->NewDocument();
        CGTDocument* model = doc->GetModelDocument();
        IGTProject* project = Frame() ? Frame()->GetController()->GetProject() : nullptr;
        if (!project)
            return;
        {
            CQNUpdateBracket<CQNKernel> update(*model->GetKernel());
            fill(*project, *model);
        }
        doc->SaveToPath(path.toStdU16String());
        app->CloseAllDocuments();
        QApplication::processEvents();
    }
};
