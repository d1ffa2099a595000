// The network diagram window in the running shell: opened by its View command, laid out on
// activation (asking first when it shows an older layout), its header bars clicked with the
// mouse, zoomed by its keys, and a picture of it to look at.
#include "tests/app/ShellFixture.h"

#include "app/GTCommandRegistry.h"
#include "app/GTGanttFrame.h"
#include "app/GTOnePaneFrames.h"
#include "app/VantrelProjectDoc.h"
#include "appdata/GTCommandIds.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTCalendarUnits.h"
#include "model/GTClassID.h"
#include "model/GTDocument.h"
#include "model/GTLinkManager.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "platform/WQNMessageBox.h"
#include "platform/WQNView.h"
#include "platform/WQNViewWin.h"
#include "views/netdiagram/GTNetDiagramController.h"
#include "views/drawings/NBDGanttLink.h"
#include "views/drawings/NBDNDItemDrawing.h"
#include "views/drawings/NBDrawKernel.h"
#include "views/drawings/NBGanttDrawManager.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>

#include <cstdlib>
#include <filesystem>

namespace {

using qn::test::ShellFixture;

class NetDiagramFrames : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        SetMessageBoxRunner([this](QMessageBox& box) {
            m_messages.push_back(box.text());
            return m_answer;
        });
        ASSERT_TRUE(Start());
        CMainFrame* main = m_app->GetMainFrame();
        main->resize(1400, 900);
        Press(Qt::Key_N, Qt::ControlModifier);
        model = m_app->GetActiveDocument()->GetModelDocument();
        // The new workspace's one task goes: the tests lay out tasks of their own.
        {
            CQNUpdateBracket<CQNKernel> update(*model->GetKernel());
            Project()->GetSummaryTask()->DeleteChild(0);
        }
        model->GetStateUndoManager()->ClearAll();
        m_messages.clear();
    }

    // Ctrl+Alt+N, and room for the diagram in the window.
    void OpenDiagram()
    {
        Press(Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_NE(Frame(), nullptr);
        Frame()->resize(1300, 820);
        QApplication::processEvents();
    }

    void Press(int key, Qt::KeyboardModifiers modifiers, QWidget* target = nullptr)
    {
        CMainFrame* main = m_app->GetMainFrame();
        QApplication::setActiveWindow(main);
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        QTest::keyClick(target ? target : main, Qt::Key(key), modifiers);
        QApplication::processEvents();
    }

    CGTProject* Project()
    {
        auto* projects = dynamic_cast<CGTProjectManager*>(
            model->GetKernel()->GetObjectManager()->GetManagerObject(kGTClassProjectManager));
        return dynamic_cast<CGTProject*>(projects->GetProjects().GetCurrent());
    }
    CGTLinkManager& Links()
    {
        return *dynamic_cast<CGTLinkManager*>(model->GetKernel()->GetObjectManager()->GetManagerObject(kGTClassLinkManager));
    }
    // A, B, C, D with A -> B -> C, A -> C and A -> D.
    void AddTasks()
    {
        {
            CQNUpdateBracket<CQNKernel> update(*model->GetKernel());
            for (const char16_t* name : {u"Survey the site", u"Lay the foundations", u"Raise the walls",
                                         u"Order the roof tiles from the supplier"}) {
                IGTTask* task = Project()->GetSummaryTask()->InsertChild(-1);
                task->SetName(name);
                task->SetDuration(2.0, GTDurationDays);
                tasks.push_back(task);
            }
        }
        for (auto [a, b] : {std::pair{0, 1}, {1, 2}, {0, 2}, {0, 3}})
            Links().AddLink(tasks[a], tasks[b], GTLinkFinishStart, 0.0, GTDurationDays, false);
    }
    CGTNetDiagramFrame* Frame() const
    {
        for (QMdiSubWindow* window : m_app->GetMainFrame()->GetMdiArea()->subWindowList())
            if (auto* frame = dynamic_cast<CGTNetDiagramFrame*>(window))
                return frame;
        return nullptr;
    }
    CGTNetDiagramController& Controller() { return *Frame()->GetController(); }
    CNBDNDItemDrawing* Box(int i) { return Controller().GetItem(tasks[i]->GetID())->box; }
    // A left click at a point of the diagram (document units).
    void Click(CQNPoint at)
    {
        CWQNViewWin* pane = Frame()->GetPane();
        const CQNPoint scroll = pane->GetView()->GetScrollPosition();
        const double zoom = Controller().GetDrawManager()->GetZoomX();
        const QPointF p(at.x * zoom - scroll.x, at.y * zoom - scroll.y);
        QWidget* client = pane->viewport();
        auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent e(type, p, client->mapToGlobal(p), button, held, Qt::NoModifier);
            QApplication::sendEvent(client, &e);
        };
        send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    void ActivateGantt()
    {
        for (QMdiSubWindow* window : m_app->GetMainFrame()->GetMdiArea()->subWindowList())
            if (dynamic_cast<CGTGanttFrame*>(window))
                m_app->GetMainFrame()->GetMdiArea()->setActiveSubWindow(window);
        QApplication::processEvents();
    }

    CGTDocument* model = nullptr;
    std::vector<IGTTask*> tasks;
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;
};

} // namespace

TEST_F(NetDiagramFrames, TheViewCommandNeedsATaskAndOpensALaidOutDiagram)
{
    QAction* command = m_app->GetCommands().Action(ID_VIEW_NETWORK_DIAGRAM);
    m_app->GetCommands().UpdateAll();
    EXPECT_FALSE(command->isEnabled());
    AddTasks();
    m_app->GetCommands().UpdateAll();
    EXPECT_TRUE(command->isEnabled());
    OpenDiagram();
    EXPECT_EQ(m_app->GetMainFrame()->GetActiveController().Get(), Frame()->GetController());
    // Empty before: laid out without a question.
    EXPECT_TRUE(m_messages.empty());
    // Columns 287 apart, or as much more as the boxes widened to show their dates whole.
    const double pitch = Frame()->GetController()->GetColumnPitch();
    const double width = Box(1)->GetSize().cx;
    EXPECT_EQ(pitch - width, 287.0 - 230.0);
    EXPECT_EQ(Box(2)->GetOrigin(), CQNPoint(2 * pitch, 0.0));
    EXPECT_EQ(Box(3)->GetOrigin(), CQNPoint(pitch, 2 * 180.0));

    // A look at it: boxes in columns, arrows between them.
    QApplication::processEvents();
    const QImage image = Frame()->GetPane()->viewport()->grab().toImage();
    qn::test::TempDir temp;
    const char* keep = std::getenv("VANTREL_VIEW_PICTURES");
    const std::filesystem::path folder = keep && *keep ? std::filesystem::path(keep) : temp.path();
    ASSERT_TRUE(image.save(QString::fromStdString((folder / "network_diagram.png").string())));
    const CQNPoint scroll = Frame()->GetPane()->GetView()->GetScrollPosition();
    auto at = [&](double x, double y) { return QColor(image.pixel(int(x - scroll.x), int(y - scroll.y))); };
    // Title band of C, a section of D, and the gap between A's and B's columns crossed by
    // the arrow A -> B at the height of A's right edge.
    EXPECT_EQ(at(2 * pitch + 10, 3).rgb(), QColor(223, 223, 223).rgb());
    EXPECT_EQ(at(pitch + 60, 360 + 45).rgb(), QColor(255, 255, 255).rgb());
    int dark = 0;
    for (int x = int(width) + 2; x < int(pitch) - 2; ++x)
        for (int y = 0; y < 140; ++y)
            dark += at(x, y).lightness() < 200;
    EXPECT_GT(dark, 20);
}

TEST_F(NetDiagramFrames, HeaderClicksOpenAndCloseSectionsOutsideTheHistory)
{
    AddTasks();
    const std::int32_t steps = model->GetStateUndoManager()->GetUndoCount();
    OpenDiagram();
    CNBDNDItemDrawing* box = Box(1);
    const CQNPoint o = box->GetOrigin();
    struct Step {
        double headerY; // of the clicked bar, relative to the box
        double height;
        double datesBarY;
    } clicks[] = {
        {25, 140, 70}, // the first click turns the zone on: the section stays
        {25, 100, 30},
        {35, 100, 30},
        {35, 40, 30},
        {25, 80, 70},
    };
    for (const Step& s : clicks) {
        Click({o.x + 100, o.y + s.headerY});
        EXPECT_EQ(box->GetSize().cy, s.height) << s.headerY;
        EXPECT_EQ(box->GetDatesZone()->GetBoundingRect().top - o.y, s.datesBarY) << s.headerY;
    }
    EXPECT_EQ(model->GetStateUndoManager()->GetUndoCount(), steps);
    EXPECT_EQ(Controller().GetDrawKernel()->GetUndoManager().GetUndoCount(), 0);
    // Undo is not offered here.
    m_app->GetCommands().UpdateAll();
    EXPECT_FALSE(m_app->GetCommands().Action(ID_EDIT_UNDO)->isEnabled());
}

TEST_F(NetDiagramFrames, ZoomKeysStepAndComeBack)
{
    AddTasks();
    OpenDiagram();
    CNBGanttDrawManager* manager = Controller().GetDrawManager();
    for (int i = 0; i < 3; ++i)
        Press(Qt::Key_Equal, Qt::ControlModifier, Frame()->GetPane());
    EXPECT_DOUBLE_EQ(manager->GetZoomX(), 1.1 * 1.1 * 1.1);
    for (int i = 0; i < 3; ++i)
        Press(Qt::Key_Minus, Qt::ControlModifier, Frame()->GetPane());
    EXPECT_EQ(manager->GetZoomX(), 1.0);
    EXPECT_EQ(manager->GetZoomY(), 1.0);
}

TEST_F(NetDiagramFrames, AChangedModelAsksBeforeLayingOutAgain)
{
    AddTasks();
    OpenDiagram();
    const CQNPoint before = Box(3)->GetOrigin();
    // D now follows C: out of date. Back to the diagram: No keeps the boxes.
    ActivateGantt();
    Links().AddLink(tasks[2], tasks[3], GTLinkFinishStart, 0.0, GTDurationDays, false);
    ASSERT_TRUE(model->IsNetDiagramOutOfDate());
    m_answer = QMessageBox::No;
    m_app->GetActiveDocument()->ShowView(GTViewNetworkDiagram);
    QApplication::processEvents();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Update Network Diagram?");
    EXPECT_EQ(Box(3)->GetOrigin(), before);
    EXPECT_FALSE(model->IsNetDiagramOutOfDate());
    // Up to date: no question. Then out of date again, and Yes lays it out.
    ActivateGantt();
    m_app->GetActiveDocument()->ShowView(GTViewNetworkDiagram);
    QApplication::processEvents();
    EXPECT_EQ(m_messages.size(), 1u);
    ActivateGantt();
    model->SetNetDiagramOutOfDate(true);
    m_answer = QMessageBox::Yes;
    m_app->GetActiveDocument()->ShowView(GTViewNetworkDiagram);
    QApplication::processEvents();
    EXPECT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(Box(3)->GetOrigin(), CQNPoint(3 * Frame()->GetController()->GetColumnPitch(), 0.0));
}

// The View menu's entries zoom as the keys do, and rest while the workspace prints.
TEST_F(NetDiagramFrames, ZoomMenuEntriesStepAndRestWhilePrinting)
{
    AddTasks();
    OpenDiagram();
    CGTCommandRegistry& commands = m_app->GetCommands();
    CNBGanttDrawManager* manager = Controller().GetDrawManager();
    QAction* in = commands.Action(ID_ZOOM_IN);
    QAction* out = commands.Action(ID_ZOOM_OUT);
    const auto run = [&](QAction* action) {
        commands.UpdateAll();
        if (action->isEnabled())
            action->trigger();
        QApplication::processEvents();
    };
    for (int i = 0; i < 2; ++i)
        run(in);
    EXPECT_DOUBLE_EQ(manager->GetZoomX(), 1.1 * 1.1);
    for (int i = 0; i < 3; ++i)
        run(out);
    EXPECT_DOUBLE_EQ(manager->GetZoomY(), 1.0 / 1.1);
    run(in);
    EXPECT_EQ(manager->GetZoomX(), 1.0);

    model->SetPrinting(true);
    commands.UpdateAll();
    EXPECT_FALSE(in->isEnabled());
    EXPECT_FALSE(out->isEnabled());
    in->trigger();
    EXPECT_EQ(manager->GetZoomX(), 1.0);
    model->SetPrinting(false);
    commands.UpdateAll();
    EXPECT_TRUE(in->isEnabled());
}

// The one-pane windows open as large as the Gantt chart's, inside the visible area.
TEST_F(NetDiagramFrames, OnePaneFramesOpenLikeTheGanttChart)
{
    AddTasks();
    QMdiArea* area = m_app->GetMainFrame()->GetMdiArea();
    QSize gantt;
    for (QMdiSubWindow* window : area->subWindowList())
        if (dynamic_cast<CGTGanttFrame*>(window))
            gantt = window->size();
    ASSERT_TRUE(gantt.isValid());
    const struct {
        Qt::Key key;
        EGTViewKind kind;
    } views[] = {
        {Qt::Key_N, GTViewNetworkDiagram},
        {Qt::Key_J, GTViewProjects},
        {Qt::Key_R, GTViewResources},
    };
    for (const auto& view : views) {
        Press(view.key, Qt::ControlModifier | Qt::AltModifier);
        auto* frame = dynamic_cast<CGTOnePaneFrame*>(area->currentSubWindow());
        ASSERT_NE(frame, nullptr) << view.kind;
        EXPECT_EQ(frame->GetViewKind(), view.kind);
        EXPECT_EQ(frame->size(), gantt) << view.kind;
        EXPECT_TRUE(area->viewport()->rect().contains(frame->geometry())) << view.kind;
    }
}
