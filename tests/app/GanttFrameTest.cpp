// The Gantt chart windows in the running shell: made by New and Open, titled after the
// project, the splitter's share kept, keys taken only where they belong, closed when their
// project goes, and mouse drags on the drawing.
#include "tests/app/ShellFixture.h"

#include "app/GTGanttFrame.h"
#include "app/NBSplitterWnd.h"
#include "app/VantrelProjectDoc.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlNode.h"
#include "controls/grid/QNGridControlRow.h"
#include "kernel/QNKernel.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTClassID.h"
#include "model/GTDocument.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "platform/WQNView.h"
#include "platform/WQNViewWin.h"
#include "views/GTGanttController.h"
#include "views/GTGanttViewData.h"
#include "views/NBDTaskDrawing.h"
#include "views/NBGanttDrawManager.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

using qn::test::ShellFixture;

CGTProjectManager& ProjectsOf(CVantrelProjectDoc& document)
{
    CQNKernel* kernel = document.GetModelDocument()->GetKernel();
    return *dynamic_cast<CGTProjectManager*>(kernel->GetObjectManager()->GetManagerObject(kGTClassProjectManager));
}

class GanttFrames : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ASSERT_TRUE(Start());
        m_dialogs.clear();
        CMainFrame* main = m_app->GetMainFrame();
        main->resize(1400, 800);
    }

    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier, QWidget* target = nullptr)
    {
        CMainFrame* main = m_app->GetMainFrame();
        QApplication::setActiveWindow(main);
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        QTest::keyClick(target ? target : main, Qt::Key(key), modifiers);
        QApplication::processEvents();
    }

    std::vector<CGTGanttFrame*> Frames() const
    {
        std::vector<CGTGanttFrame*> frames;
        for (QMdiSubWindow* window : m_app->GetMainFrame()->GetMdiArea()->subWindowList())
            if (auto* frame = dynamic_cast<CGTGanttFrame*>(window))
                frames.push_back(frame);
        return frames;
    }
    CGTGanttFrame* ActiveFrame() const
    {
        return dynamic_cast<CGTGanttFrame*>(m_app->GetMainFrame()->GetMdiArea()->activeSubWindow());
    }
    CVantrelProjectDoc* Active() const { return m_app->GetActiveDocument(); }
};

TEST_F(GanttFrames, NewShowsTheFirstProjectInAGanttFrame)
{
    Press(Qt::Key_N);
    ASSERT_EQ(Frames().size(), 1u);
    CGTGanttFrame* frame = Frames()[0];
    IGTProject* project = ProjectsOf(*Active()).GetProjects().GetCurrent();
    EXPECT_EQ(frame->GetProjectId(), project->GetID());
    EXPECT_EQ(frame->GetDocument(), Active());
    ASSERT_NE(frame->GetController(), nullptr);
    EXPECT_EQ(CGTViewController::GetActive(), frame->GetController());
    EXPECT_EQ(frame->windowTitle(),
              Active()->GetTitle() + " : Gantt Chart - " + QString::fromStdU16String(project->GetName()));
}

} // namespace
