#pragma once
// The running shell with a new workspace's Gantt chart open, and the means to drive it as a
// person does: rows selected, keys typed into the task grid's pane, menu actions read after an
// update pass, undo steps counted.

#include "tests/app/ShellFixture.h"

#include "app/GTCommandRegistry.h"
#include "app/GTGanttFrame.h"
#include "app/MainFrm.h"
#include "app/VantrelProjectDoc.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlNode.h"
#include "kernel/QNKernel.h"
#include "kernel/QNStateUndoManager.h"
#include "model/GTClassID.h"
#include "model/GTDocument.h"
#include "model/GTLinkManager.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "platform/WQNViewWin.h"
#include "views/gantt/GTGanttController.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QTest>

#include <vector>

namespace qn::test {

class GanttShellFixture : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ASSERT_TRUE(Start());
        m_app->GetMainFrame()->resize(1400, 800);
    }

    // New workspace; its first project's chart is the current window.
    void OpenChart()
    {
        CMainFrame* main = m_app->GetMainFrame();
        QApplication::setActiveWindow(main);
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        QTest::keyClick(main, Qt::Key_N, Qt::ControlModifier);
        QApplication::processEvents();
        frame = dynamic_cast<CGTGanttFrame*>(main->GetMdiArea()->activeSubWindow());
        ASSERT_NE(frame, nullptr);
        controller = frame->GetController();
        ASSERT_NE(controller, nullptr);
        grid = controller->GetGridControl();
        model = m_app->GetActiveDocument()->GetModelDocument();
        project = controller->GetProject();
        ASSERT_NE(project, nullptr);
    }

    CQNKernel* Kernel() const { return model->GetKernel(); }
    template <class T>
    T& Manager(nb_ClassID id) const
    {
        return *dynamic_cast<T*>(Kernel()->GetObjectManager()->GetManagerObject(id));
    }
    CGTProjectManager& Projects() const { return Manager<CGTProjectManager>(kGTClassProjectManager); }
    CGTLinkManager& Links() const { return Manager<CGTLinkManager>(kGTClassLinkManager); }

    // Rows laid out and the commands' states brought up to date.
    void Settle()
    {
        QApplication::processEvents();
        grid->RebuildRowsNow();
        m_app->GetCommands().UpdateAll();
    }
    QAction* Action(int id)
    {
        Settle();
        return m_app->GetCommands().Action(id);
    }

    // Selects the tasks' rows (in the order given) with the focus on one of them.
    void Select(const std::vector<IGTTask*>& tasks, IGTTask* focus)
    {
        Settle();
        std::vector<CGTTreeItem*> items;
        for (IGTTask* task : tasks)
            items.push_back(controller->ItemOfTask(task));
        if (tasks.empty())
            grid->ClearFocusCell();
        controller->TaskGrid().SelectItems(items, focus ? controller->ItemOfTask(focus) : nullptr);
    }
    std::vector<int> SelectedRows() const
    {
        std::vector<int> rows;
        grid->GetSelectedRows(rows);
        return rows;
    }
    CQNGridControlNode* Node(IGTTask* task) const
    {
        const SGTGanttItemEntry* entry = controller->FindItemEntry(task);
        return entry ? entry->node : nullptr;
    }

    // A key typed into the task grid's pane of the active main window.
    void Key(int key, Qt::KeyboardModifiers modifiers)
    {
        CMainFrame* main = m_app->GetMainFrame();
        QApplication::setActiveWindow(main);
        frame->GetGridPane()->setFocus();
        QTest::keyClick(frame->GetGridPane(), Qt::Key(key), modifiers);
        Settle();
    }

    // The steps on the undo stack.
    int UndoSteps() const { return model->GetStateUndoManager()->GetUndoCount(); }

    CGTGanttFrame* frame = nullptr;
    CGTGanttController* controller = nullptr;
    CQNGridControl* grid = nullptr;
    CGTDocument* model = nullptr;
    IGTProject* project = nullptr;
};

} // namespace qn::test
