#pragma once
// A workspace for the task information dialogs: one project P { A { A1, A2 }, B, C } with a
// worker W and a material M, and the controller of the sheet or the pane over it.

#include "dialogs/task/GTTaskInfoDlgController.h"
#include "format/NBFormatManager.h"
#include "model/GTLinkManager.h"
#include "tests/model/ResourceModel.h"

#include <string>
#include <vector>

struct TaskInfoWorkspace : ResourceModel {
    CGTTask *a = nullptr, *a1 = nullptr, *a2 = nullptr, *b = nullptr, *c = nullptr;
    CGTResource* worker = nullptr;
    CGTResource* material = nullptr;
    CNBFormatManager formats;

    TaskInfoWorkspace()
    {
        {
            CQNUpdateBracket<CQNKernel> update(*kernel);
            a = Add(project->GetSummary(), u"A");
            a1 = Add(a, u"A1");
            a2 = Add(a, u"A2");
            b = Add(project->GetSummary(), u"B");
            c = Add(project->GetSummary(), u"C");
            worker = Worker();
            worker->SetName(u"W");
            material = Material();
            material->SetName(u"M");
        }
        undo.ClearAll();
    }

    CGTLinkManager& links() { return Manager<CGTLinkManager>(kGTClassLinkManager); }

    static std::vector<IGTTreeItem*> Items(std::initializer_list<CGTTask*> tasks)
    {
        std::vector<IGTTreeItem*> items;
        for (CGTTask* task : tasks)
            items.push_back(task->GetTreeItem());
        return items;
    }
    // The controller filled with the tasks, as the commands and the Gantt chart do.
    void Select(CGTTaskInfoDlgController& controller, std::initializer_list<CGTTask*> tasks)
    {
        controller.SetSelection(Items(tasks), kernel.get(), &formats);
    }
    // "From>To:type" of every link, in list order.
    std::vector<std::string> LinkList()
    {
        std::vector<std::string> out;
        for (auto it = links().GetLinks(); !it.IsEnd(); it.Next()) {
            IGTLink* link = it.GetCurrent();
            out.push_back(Narrow(link->GetFrom()->GetName()) + ">" + Narrow(link->GetTo()->GetName()) + ":"
                          + std::to_string(link->GetType()));
        }
        return out;
    }
};

// A controller registered as the factory would: with its first data object.
struct RegisteredController {
    explicit RegisteredController(bool pane = false) : controller(pane) { controller.ResetData(); }
    CGTTaskInfoDlgData& Data() { return *controller.GetData(); }
    CGTTaskInfoDlgController controller;
};
