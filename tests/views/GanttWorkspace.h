#pragma once
// One project's Gantt chart over a workspace document made as the shell makes one: the
// document's views (task and project rows), the application data with a filter manager, a
// grid kernel and a draw kernel on the document's undo manager, and the controller attached
// to both. Message boxes are counted, never shown.

#include "appdata/GTApplicationData.h"
#include "appdata/GTTaskData.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlNode.h"
#include "controls/grid/QNGridControlRow.h"
#include "controls/grid/QNGridKernel.h"
#include "framework/QNMessageBox.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTTreeItem.h"
#include "tests/model/DocumentWorkspace.h"
#include "tests/support/ScopedHook.h"
#include "views/GTDocumentViews.h"
#include "views/gantt/GTGanttController.h"
#include "views/drawings/NBDTaskDrawing.h"
#include "views/drawings/NBDrawKernel.h"
#include "views/drawings/NBGanttDrawManager.h"

#include <memory>
#include <string>
#include <vector>

namespace qn::test {

struct MessageBoxCount {
    static int& Count()
    {
        static int count = 0;
        return count;
    }
    static int Present(const std::u16string&, const std::u16string&, std::uint32_t)
    {
        ++Count();
        return QN_ANSWER_OK;
    }
};

struct GanttWorkspace {
    TestApplicationSettings settings;
    CGTApplicationData app{false};
    CGTDocumentViews views;
    DocumentWorkspace w{settings, &views};
    CGTProject* project = nullptr;
    std::unique_ptr<CQNGridKernel> gridKernel;
    std::unique_ptr<CNBDrawKernel> drawKernel;
    std::unique_ptr<CGTGanttController> controller;
    qn::test::ScopedHook<QNMessageBoxPresenter> presenter{&SetMessageBoxPresenter, &MessageBoxCount::Present};

    // withGrid false: the chart has a drawing only, as before its grid is attached.
    explicit GanttWorkspace(bool withGrid = true)
    {
        SetApplicationData(&app);
        MessageBoxCount::Count() = 0;
        project = w.projects().CreateProject();
        CQNStateUndoManager* undo = w.doc->GetStateUndoManager();
        if (withGrid) {
            gridKernel = std::make_unique<CQNGridKernel>(undo);
            gridKernel->Init();
        }
        drawKernel = std::make_unique<CNBDrawKernel>(undo);
        drawKernel->InitDefaultStyle();
        {
            CQNUpdateBracket<CQNKernel> update(w.kernel());
            controller = std::make_unique<CGTGanttController>(w.doc.get(), views.GetTaskRows(), views.GetProjectRows());
            controller->AttachKernels(drawKernel.get(), gridKernel.get());
            controller->SetupView();
            controller->SetProject(project);
            controller->RebuildAllItems();
        }
        w.doc->GetUndoManager()->ClearAll();
    }
    ~GanttWorkspace()
    {
        controller.reset();
        SetApplicationData(nullptr);
    }

    // Tasks appended to the project's summary task, in one update.
    std::vector<IGTTask*> AddTasks(const std::vector<std::u16string>& names, IGTTask* parent = nullptr)
    {
        std::vector<IGTTask*> out;
        CQNUpdateBracket<CQNKernel> update(w.kernel());
        IGTTask* under = parent ? parent : project->GetSummary();
        for (const auto& name : names) {
            IGTTask* task = under->InsertChild(-1);
            task->SetName(name);
            out.push_back(task);
        }
        return out;
    }

    CQNGridControl& Grid() { return *gridKernel->GetGridControl(); }
    CNBGanttDrawManager& Drawing() { return *drawKernel->GetGanttDrawManager(); }
    int Boxes() const { return MessageBoxCount::Count(); }

    // The names in the grid's rows, in layout order, "|"-separated; hidden rows are left out.
    std::string RowNames()
    {
        std::string out;
        for (int i = 0; i < Grid().GetLayoutRowCount(); ++i) {
            CQNGridControlRow* row = Grid().GetLayoutRow(i);
            auto* data = row ? dynamic_cast<CGTTaskData*>(row->GetDataObject()) : nullptr;
            if (!data)
                continue;
            auto* cell = dynamic_cast<CQNGridControlCell*>(row->GetChild(1));
            const std::u16string text = cell ? cell->GetText() : u"?";
            out += (out.empty() ? "" : "|") + std::string(text.begin(), text.end());
        }
        return out;
    }
    const SGTGanttItemEntry* Entry(const IGTTask* task) { return controller->FindItemEntry(task); }
    CNBDTaskDrawing* Bar(const IGTTask* task)
    {
        const SGTGanttItemEntry* entry = Entry(task);
        return entry ? dynamic_cast<CNBDTaskDrawing*>(entry->bar) : nullptr;
    }
};

} // namespace qn::test
