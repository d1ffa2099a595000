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
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTClassID.h"
#include "model/GTDocument.h"
#include "model/GTLink.h"
#include "model/GTLinkManager.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "platform/WQNView.h"
#include "platform/WQNViewWin.h"
#include "drawing/interaction/QNDActiveZone.h"
#include "drawing/kernel/QNDSelectionManager.h"
#include "views/GTCellEditors.h"
#include "appdata/GTTimeScale.h"
#include "views/gantt/GTGanttController.h"
#include "views/gantt/GTGanttViewData.h"
#include "views/drawings/NBDTaskDrawing.h"
#include "views/drawings/NBGanttDrawManager.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QSplitterHandle>
#include <QTest>

#include <cmath>
#include <limits>

namespace gantt_frame_test {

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
    EXPECT_EQ(m_app->GetMainFrame()->GetActiveController().Get(), frame->GetController());
    EXPECT_EQ(frame->windowTitle(),
              Active()->GetTitle() + " : Gantt Chart - " + QString::fromStdU16String(project->GetName()));
}


TEST(GanttFrameTitle, LongProjectNamesAreCutAtSeventyCharacters)
{
    const std::u16string seventy(70, u'a');
    struct Case {
        const char* name;
        std::u16string project;
        QString shown;
    } cases[] = {
        {"short", u"Bridge", "Bridge"},
        {"70 whole", seventy, QString(70, u'a')},
        {"71 cut", seventy + u"b", QString(70, u'a') + "..."},
        {"none", u"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CGTGanttFrame::MakeTitle("plan.vnp", c.project), "plan.vnp : Gantt Chart - " + c.shown);
    }
}

TEST(GanttSplitter, RatiosStayWithinTheWidthAndStoredValuesAreChecked)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct DragCase {
        const char* name;
        double x, usable, current, ratio;
    } drags[] = {
        {"inside", 250, 1000, 0.5, 0.25},
        {"past the right edge", 1200, 1000, 0.5, 1.0},
        {"past the left edge", -20, 1000, 0.5, 0.0},
        {"no usable width", 100, 0, 0.3, 0.3},
        {"negative usable width", 100, -7, 0.3, 0.3},
    };
    for (const DragCase& c : drags) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(CNBSplitterWnd::RatioOfDrag(c.x, c.usable, c.current), c.ratio);
    }
    struct StoredCase {
        const char* name;
        QByteArray bytes;
        double ratio;
    } stored[] = {
        {"a ratio", CNBSplitterWnd::StoreRatio(0.3), 0.3},
        {"above one", CNBSplitterWnd::StoreRatio(2.5), 1.0},
        {"not finite", CNBSplitterWnd::StoreRatio(nan), 0.5},
        {"infinite", CNBSplitterWnd::StoreRatio(inf), 0.5},
        {"seven bytes", CNBSplitterWnd::StoreRatio(0.3).left(7), 0.5},
        {"nine bytes", CNBSplitterWnd::StoreRatio(0.3) + QByteArray(1, '\0'), 0.5},
        {"empty", QByteArray(), 0.5},
    };
    for (const StoredCase& c : stored) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(CNBSplitterWnd::RatioFromStored(c.bytes), c.ratio);
    }
}

// The bar dragged past the right edge gives the grid everything; the share is stored when the
// frame closes and the next frame opens with it.
TEST_F(GanttFrames, SplitterShareSurvivesReopeningAFrame)
{
    Press(Qt::Key_N);
    ASSERT_EQ(Frames().size(), 1u);
    CGTGanttFrame* frame = Frames()[0];
    const std::int32_t project = frame->GetProjectId();
    CNBSplitterWnd* splitter = frame->GetSplitter();
    QApplication::processEvents();
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint from = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(handle, from + QPoint(splitter->width() + 200, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, from + QPoint(splitter->width() + 200, 0));
    EXPECT_DOUBLE_EQ(splitter->GetRatio(), 1.0);

    splitter->SetRatio(0.3);
    // Another window keeps the workspace open.
    Active()->ShowView(GTViewProjects);
    frame->close();
    QApplication::processEvents();
    EXPECT_TRUE(Frames().empty());
    EXPECT_TRUE(Stored("Settings", "SplitKoefMain"));
    Active()->ShowView(GTViewTasks, project);
    ASSERT_EQ(Frames().size(), 1u);
    EXPECT_DOUBLE_EQ(Frames()[0]->GetSplitter()->GetRatio(), 0.3);
    // Asking again brings the same window forward.
    Active()->ShowView(GTViewTasks, project);
    EXPECT_EQ(Frames().size(), 1u);
}

// Deleting the shown project closes its window; undoing the deletion brings the same view
// back; undoing a project's creation closes the window that showed it.
TEST_F(GanttFrames, DeletingOrUndoingAProjectClosesItsFrame)
{
    Press(Qt::Key_N);
    CVantrelProjectDoc& document = *Active();
    CGTDocument& model = *document.GetModelDocument();
    IGTProject* project = ProjectsOf(document).GetProjects().GetCurrent();
    CGTGanttViewData* view = Frames()[0]->GetGanttViewData();
    {
        CQNUpdateBracket<CQNKernel> update(*model.GetKernel());
        ProjectsOf(document).DeleteProject(project);
    }
    QApplication::processEvents();
    EXPECT_TRUE(Frames().empty());
    ASSERT_TRUE(model.Undo());
    document.ShowView(GTViewTasks, project->GetID());
    ASSERT_EQ(Frames().size(), 1u);
    EXPECT_EQ(Frames()[0]->GetGanttViewData(), view);

    IGTProject* added = nullptr;
    {
        CQNUpdateBracket<CQNKernel> update(*model.GetKernel());
        added = ProjectsOf(document).AddProject();
    }
    document.ShowView(GTViewTasks, added->GetID());
    ASSERT_EQ(Frames().size(), 2u);
    ASSERT_TRUE(model.Undo());
    QApplication::processEvents();
    ASSERT_EQ(Frames().size(), 1u);
    EXPECT_EQ(Frames()[0]->GetProjectId(), project->GetID());
}

// Insert adds a task only in the active window, and Ctrl+C typed while a cell is edited goes
// to the edit, which keeps Delete too.
TEST_F(GanttFrames, KeysReachTheEditOrTheActiveFrameOnly)
{
    Press(Qt::Key_N);
    CVantrelProjectDoc& document = *Active();
    IGTProject* first = ProjectsOf(document).GetProjects().GetCurrent();
    IGTProject* second = nullptr;
    {
        CQNUpdateBracket<CQNKernel> update(*document.GetModelDocument()->GetKernel());
        second = ProjectsOf(document).AddProject();
    }
    document.ShowView(GTViewTasks, second->GetID());
    ASSERT_EQ(Frames().size(), 2u);
    CGTGanttFrame* active = ActiveFrame();
    ASSERT_NE(active, nullptr);
    ASSERT_EQ(active->GetProjectId(), second->GetID());
    CGTGanttFrame* other = Frames()[0] == active ? Frames()[1] : Frames()[0];
    auto childCount = [](IGTProject* p) { return p->GetSummaryTask()->GetChildCount(); };
    const int firstBefore = childCount(first);

    // A key sent to the pane of the window that is not active changes nothing.
    QTest::keyClick(other->GetGridPane(), Qt::Key_Insert);
    EXPECT_EQ(childCount(first), firstBefore);
    EXPECT_EQ(childCount(second), 0);
    QTest::keyClick(active->GetGridPane(), Qt::Key_Insert);
    EXPECT_EQ(childCount(second), 1);
    EXPECT_EQ(childCount(first), firstBefore);

    // Edit the new task's name: the editor keeps Ctrl+C and Delete.
    CQNGridControl* grid = active->GetController()->GetGridControl();
    grid->RebuildRowsNow();
    ASSERT_GE(grid->GetLayoutRowCount(), 2);
    grid->SetFocusCell(1, GTTaskColumnName, true, true);
    active->GetGridPane()->setFocus();
    QTest::keyClick(active->GetGridPane(), Qt::Key_F2);
    ASSERT_TRUE(grid->IsInplaceEditOpen());
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor, active->GetGridPane());
    QApplication::clipboard()->clear();
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    IGTTask* task = second->GetSummaryTask()->GetChild(0);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdU16String(task->GetName()));
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_TRUE(grid->IsInplaceEditOpen());
    EXPECT_EQ(childCount(second), 1);
    grid->CancelInplaceEdit();

    // Without an edit, Delete in the active window deletes the selected task.
    grid->SetFocusCell(1, GTTaskColumnName, true, true);
    QTest::keyClick(active->GetGridPane(), Qt::Key_Delete);
    EXPECT_EQ(childCount(second), 0);
}

// A person's first steps: a click below the last row, Enter for a new task, its name typed,
// then Ctrl+Z: every key through the real window, and the edit undone.
TEST_F(GanttFrames, ATaskAddedBelowTheLastRowIsNamedAndUndone)
{
    Press(Qt::Key_N);
    ASSERT_EQ(Frames().size(), 1u);
    CGTGanttFrame* frame = Frames()[0];
    IGTProject* project = ProjectsOf(*Active()).GetProjects().GetCurrent();
    IGTTask* summary = project->GetSummaryTask();
    ASSERT_EQ(summary->GetChildCount(), 1);
    CQNGridControl* grid = frame->GetController()->GetGridControl();
    QWidget* client = frame->GetGridPane()->viewport();
    QApplication::processEvents();
    CQNRect cell;
    ASSERT_TRUE(grid->GetCellRect(grid->GetLayoutRowCount() - 1, 1, cell));
    const QPoint below(static_cast<int>(cell.left + cell.Width() / 2 - grid->GetScrollX()),
                       static_cast<int>(cell.bottom + 2 * cell.Height() - grid->GetScrollY()));
    QTest::mouseClick(client, Qt::LeftButton, Qt::NoModifier, below);
    QApplication::processEvents();
    auto type = [](const char* keys) {
        for (const char* c = keys; *c; ++c)
            QTest::keyClick(QApplication::focusWidget(), *c);
    };
    auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, modifiers);
        QApplication::processEvents();
    };
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    key(Qt::Key_Return);
    ASSERT_EQ(summary->GetChildCount(), 2);
    IGTTask* added = summary->GetChild(1);
    const std::u16string name = added->GetName();
    
    type("Beta");
    key(Qt::Key_Return);
    EXPECT_EQ(added->GetName(), u"Beta");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(added->GetName(), name);
    EXPECT_EQ(summary->GetChildCount(), 2);
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(added->GetName(), u"Beta");
}

// Typing straight into the empty space below the last row, without pressing Enter first,
// makes a new task whose pressed cell takes the typed text: a name or a duration.
TEST_F(GanttFrames, TypingBelowTheLastRowFillsTheNewTasksCell)
{
    struct Case {
        const char* name;
        int column;
        const char* typed;
        const char16_t* expectedName; // null: the new task's default name
        double expectedDays;          // < 0: the default duration
    };
    const Case cases[] = {
        {"name", GTTaskColumnName, "Design", u"Design", -1.0},
        {"duration", GTTaskColumnDuration, "3", nullptr, 3.0},
    };
    Press(Qt::Key_N);
    ASSERT_EQ(Frames().size(), 1u);
    CGTGanttFrame* frame = Frames()[0];
    IGTTask* summary = ProjectsOf(*Active()).GetProjects().GetCurrent()->GetSummaryTask();
    CQNGridControl* grid = frame->GetController()->GetGridControl();
    QWidget* client = frame->GetGridPane()->viewport();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::processEvents();
        const int before = summary->GetChildCount();
        CQNRect cell;
        ASSERT_TRUE(grid->GetCellRect(grid->GetLayoutRowCount() - 1, c.column, cell));
        const QPoint below(static_cast<int>(cell.left + cell.Width() / 2 - grid->GetScrollX()),
                           static_cast<int>(cell.bottom + 1.5 * cell.Height() - grid->GetScrollY()));
        QTest::mouseClick(client, Qt::LeftButton, Qt::NoModifier, below);
        QApplication::processEvents();
        QWidget* keyboard = QApplication::focusWidget();
        ASSERT_NE(keyboard, nullptr);
        for (const char* k = c.typed; *k; ++k)
            QTest::keyClick(QApplication::focusWidget(), *k);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_EQ(summary->GetChildCount(), before + 1);
        IGTTask* added = summary->GetChild(before);
        if (c.expectedName) {
            EXPECT_EQ(added->GetName(), c.expectedName);
        } else {
            EXPECT_NE(added->GetName().find(u"Task"), std::u16string::npos);
        }
        if (c.expectedDays >= 0.0) {
            EXPECT_EQ(added->GetDesignDurationInUnit(), c.expectedDays);
        }
        EXPECT_FALSE(grid->IsInplaceEditOpen()) << "the edit was committed";
        EXPECT_EQ(QApplication::focusWidget(), keyboard) << "the grid keeps the keyboard";
    }
}

// Every new window opens inside the visible part of the MDI area: a second workspace's, and
// one whose stored placement no longer fits; a placement that fits is kept.
TEST_F(GanttFrames, NewFramesOpenInsideTheVisibleArea)
{
    QMdiArea* area = m_app->GetMainFrame()->GetMdiArea();
    auto inside = [&](const char* what) {
        const QRect visible = area->viewport()->rect();
        for (CGTGanttFrame* frame : Frames())
            EXPECT_TRUE(visible.contains(frame->geometry())) << what << ": " << frame->geometry().x() << ","
                                                             << frame->geometry().y() << " " << frame->width() << "x"
                                                             << frame->height();
    };
    Press(Qt::Key_N);
    Press(Qt::Key_N);
    ASSERT_EQ(Frames().size(), 2u);
    inside("a second workspace");

    const QRect visible = area->viewport()->rect();
    ActiveFrame()->setGeometry(visible.right() - 100, 20, 500, 300);
    ActiveFrame()->close(); // the workspace goes with its last window, the placement is stored
    QApplication::processEvents();
    ASSERT_EQ(Frames().size(), 1u);
    Press(Qt::Key_N);
    ASSERT_EQ(Frames().size(), 2u);
    inside("a stored placement out of reach");

    const QRect fits(30, 40, 500, 300);
    ActiveFrame()->setGeometry(fits);
    ActiveFrame()->close();
    QApplication::processEvents();
    Press(Qt::Key_N);
    ASSERT_EQ(Frames().size(), 2u);
    EXPECT_EQ(ActiveFrame()->geometry(), fits);
}

// Closing a workspace's last window closes the workspace, asking first when it changed: Cancel
// keeps both, No closes it. Closing one of two windows keeps it.
TEST_F(GanttFrames, ClosingTheLastFrameClosesTheWorkspace)
{
    std::vector<int> answers;
    m_dialogScript = [&](QDialog&) {
        const int answer = answers.empty() ? int(QMessageBox::Cancel) : answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        return answer;
    };
    Press(Qt::Key_N);
    CVantrelProjectDoc* document = Active();
    IGTProject* second = nullptr;
    {
        CQNUpdateBracket<CQNKernel> update(*document->GetModelDocument()->GetKernel());
        second = ProjectsOf(*document).AddProject();
    }
    document->ShowView(GTViewTasks, second->GetID());
    ASSERT_EQ(Frames().size(), 2u);
    m_dialogs.clear();

    ActiveFrame()->close();
    QApplication::processEvents();
    ASSERT_EQ(Frames().size(), 1u);
    EXPECT_EQ(m_app->GetDocuments().size(), 1u);
    EXPECT_TRUE(m_dialogs.empty());

    answers = {int(QMessageBox::Cancel)};
    Frames()[0]->close();
    QApplication::processEvents();
    EXPECT_EQ(Frames().size(), 1u);
    EXPECT_EQ(m_app->GetDocuments().size(), 1u);
    EXPECT_EQ(m_dialogs, std::vector<QString>{"SavePrompt"});

    answers = {int(QMessageBox::No)};
    Frames()[0]->close();
    QApplication::processEvents();
    EXPECT_TRUE(Frames().empty());
    EXPECT_TRUE(m_app->GetDocuments().empty());
    EXPECT_EQ(m_dialogs.size(), 2u);
}

// Mouse work on the drawing of a new workspace's chart with three one-day tasks, the first
// of them on a day boundary.
class GanttDrawingMouse : public GanttFrames {
protected:
    void SetUp() override
    {
        GanttFrames::SetUp();
        Press(Qt::Key_N);
        ASSERT_EQ(Frames().size(), 1u);
        frame = Frames()[0];
        model = Active()->GetModelDocument();
        project = ProjectsOf(*Active()).GetProjects().GetCurrent();
        {
            CQNUpdateBracket<CQNKernel> update(*model->GetKernel());
            for (int i = 0; i < 2; ++i)
                project->GetSummaryTask()->InsertChild(-1);
        }
        for (int i = 0; i < 3; ++i)
            tasks.push_back(project->GetSummaryTask()->GetChild(i));
        model->GetStateUndoManager()->ClearAll();
        m_messages.clear();
        QApplication::processEvents();
    }

    CNBDTaskDrawing* Bar(IGTTask* task)
    {
        const SGTGanttItemEntry* entry = frame->GetController()->FindItemEntry(task);
        return entry ? dynamic_cast<CNBDTaskDrawing*>(entry->bar) : nullptr;
    }
    // The bar's centre in the drawing pane's client pixels.
    QPointF Centre(IGTTask* task)
    {
        CNBDTaskDrawing* bar = Bar(task);
        const CQNPoint scroll = frame->GetDrawingPane()->GetView()->GetScrollPosition();
        return QPointF(bar->GetOrigin().x + bar->GetSize().cx / 2 - scroll.x,
                       bar->GetOrigin().y + bar->GetSize().cy / 2 - scroll.y);
    }
    double DayWidth() { return frame->GetController()->DateToX(1.0) - frame->GetController()->DateToX(0.0); }
    // Tasks appended to the plan, each linked finish-to-start to the one before, with no undo.
    void AddLinkedChain(int count)
    {
        auto& links = *dynamic_cast<IGTLinkManager*>(
            model->GetKernel()->GetObjectManager()->GetManagerObject(kGTClassLinkManager));
        {
            CQNUpdateBracket<CQNKernel> update(*model->GetKernel());
            for (int i = 0; i < count; ++i)
                tasks.push_back(project->GetSummaryTask()->InsertChild(-1));
            for (std::size_t i = 1; i < tasks.size(); ++i)
                links.AddLink(tasks[i - 1], tasks[i], GTLinkFinishStart, 0.0, GTDurationDays, false);
        }
        QApplication::processEvents();
        model->GetStateUndoManager()->ClearAll();
    }
    // Where the task's bar starts on the chart, from the task's own start.
    double SnappedLeft(IGTTask* task)
    {
        CGTGanttController& chart = *frame->GetController();
        return chart.DateToX(chart.GetProjectTimeScale()->SnapStart(task->GetDesignStart()));
    }
    // A click just inside where the task starts, on its bar's row, selects that task alone and
    // finds its bar placed there.
    void ClickWhereItStarts(IGTTask* task)
    {
        const CQNPoint scroll = frame->GetDrawingPane()->GetView()->GetScrollPosition();
        const double y = Bar(task)->GetOrigin().y + CNBDTaskDrawing::kBarHeight / 2.0;
        Click(QPointF(SnappedLeft(task) + 3.0 - scroll.x, y - scroll.y));
        const std::vector<CGTTreeItem*> items = frame->GetController()->TaskGrid().GetSelectedItems();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0]->GetTask(), task);
        EXPECT_EQ(Bar(task)->GetOrigin().x, SnappedLeft(task));
    }
    void Drag(QPointF from, QPointF to)
    {
        QWidget* client = frame->GetDrawingPane()->viewport();
        auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent e(type, at, client->mapToGlobal(at), button, held, Qt::NoModifier);
            QApplication::sendEvent(client, &e);
        };
        send(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 8; ++step)
            send(QEvent::MouseMove, from + (to - from) * step / 8.0, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    void Click(QPointF at) { Drag(at, at); }

    CGTGanttFrame* frame = nullptr;
    CGTDocument* model = nullptr;
    IGTProject* project = nullptr;
    std::vector<IGTTask*> tasks;
};

TEST_F(GanttDrawingMouse, AMoveSnapsToWholeStepsAsOneUndoStep)
{
    IGTTask* task = tasks[0];
    const double start = task->GetDesignStart();
    const double x = Bar(task)->GetOrigin().x;
    // Two steps and a bit: two days later, undone in one step.
    Drag(Centre(task), Centre(task) + QPointF(2.2 * DayWidth(), 0));
    EXPECT_GT(task->GetDesignStart(), start + 1.5);
    EXPECT_NEAR(Bar(task)->GetOrigin().x, frame->GetController()->DateToX(std::floor(task->GetDesignStart())), 1.0);
    ASSERT_TRUE(model->Undo());
    EXPECT_DOUBLE_EQ(task->GetDesignStart(), start);
    EXPECT_FALSE(model->CanUndo());

    // Under half a step: the bar goes back and the task stays.
    Drag(Centre(task), Centre(task) + QPointF(0.3 * DayWidth(), 0));
    EXPECT_DOUBLE_EQ(task->GetDesignStart(), start);
    EXPECT_DOUBLE_EQ(Bar(task)->GetOrigin().x, x);
}

// A phase dragged by a working day moves what it holds by a working day, durations kept.
TEST_F(GanttDrawingMouse, APhaseMovesItsTasksByWorkingTime)
{
    IGTTask* phase = tasks[0];
    IGTTask* inner = nullptr;
    {
        CQNUpdateBracket<CQNKernel> update(*model->GetKernel());
        inner = phase->InsertChild(-1);
    }
    QApplication::processEvents();
    ASSERT_TRUE(phase->IsPhase());
    const double start = inner->GetDesignStart();
    const double duration = inner->GetDesignDuration();
    model->GetStateUndoManager()->ClearAll();
    Drag(Centre(phase), Centre(phase) + QPointF(1.2 * DayWidth(), 0));
    // One working day on: the end of the day it started on, or later.
    EXPECT_GT(inner->GetDesignStart(), start + 0.3);
    EXPECT_DOUBLE_EQ(inner->GetDesignDuration(), duration);
    ASSERT_TRUE(model->Undo());
    EXPECT_DOUBLE_EQ(inner->GetDesignStart(), start);
}

TEST_F(GanttDrawingMouse, DraggingOntoAnotherBarLinksAndACycleIsRefused)
{
    auto& links = *dynamic_cast<IGTLinkManager*>(
        model->GetKernel()->GetObjectManager()->GetManagerObject(kGTClassLinkManager));
    Drag(Centre(tasks[0]), Centre(tasks[1]));
    IGTLink* link = links.FindLink(tasks[0], tasks[1]);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetType(), 2);
    EXPECT_TRUE(m_messages.empty());
    // Back from the successor onto its predecessor: a cycle, refused with its message.
    Drag(Centre(tasks[1]), Centre(tasks[0]));
    EXPECT_EQ(links.FindLink(tasks[1], tasks[0]), nullptr);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "You are trying to create a cycle of tasks. Try to select another link type.");
}

// Bars moved up by a phase closed above them, and again by the undo of its opening, are found
// where they are drawn: a drag from one onto another links them, a click selects its task. The
// phase holds enough rows to move the bars into other cells of the drawing's hit index.
TEST_F(GanttDrawingMouse, BarsMovedByAPhaseClosedAboveAreFoundWhereTheyAreDrawn)
{
    auto& links = *dynamic_cast<IGTLinkManager*>(
        model->GetKernel()->GetObjectManager()->GetManagerObject(kGTClassLinkManager));
    {
        CQNUpdateBracket<CQNKernel> update(*model->GetKernel());
        for (int i = 0; i < 8; ++i)
            tasks[0]->InsertChild(-1);
    }
    QApplication::processEvents();
    model->GetStateUndoManager()->ClearAll();
    CQNGridControl* grid = frame->GetController()->GetGridControl();
    CQNGridControlNode* phase = frame->GetController()->FindItemEntry(tasks[0])->node;
    const double top = Bar(tasks[1])->GetOrigin().y;
    grid->SetNodeExpanded(phase, false);
    QApplication::processEvents();
    ASSERT_LT(Bar(tasks[1])->GetOrigin().y, top - CQNDHitIndex::kCellSize);
    Drag(Centre(tasks[1]), Centre(tasks[2]));
    EXPECT_NE(links.FindLink(tasks[1], tasks[2]), nullptr);

    grid->SetNodeExpanded(phase, true);
    QApplication::processEvents();
    ASSERT_TRUE(model->Undo());
    QApplication::processEvents();
    ASSERT_FALSE(phase->IsExpanded());
    Click(Centre(tasks[2]));
    const std::vector<CGTTreeItem*> items = frame->GetController()->TaskGrid().GetSelectedItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->GetTask(), tasks[2]);
}

// A reschedule of a long chain leaves what the bars below the window need only when shown (their
// handles, their filing for hit tests, their links' routes) for later: scrolled to, the last bar
// is clicked where its task now starts, and again after an undo made while it was out of sight.
TEST_F(GanttDrawingMouse, BarsMovedOutOfSightAreFoundWhereTheirTasksNowStart)
{
    AddLinkedChain(120);
    CGTGanttController& chart = *frame->GetController();
    IGTTask* last = tasks.back();
    // Scrolled to the last row and to its task's start, the click lands where the task starts.
    const auto clickLast = [&] {
        chart.TaskGrid().ScrollToItem(static_cast<CGTTask*>(last)->GetItem());
        QApplication::processEvents();
        CQNView& view = *frame->GetDrawingPane()->GetView();
        view.ScrollTo(SnappedLeft(last) - 100.0, view.GetScrollPosition().y);
        QApplication::processEvents();
        ClickWhereItStarts(last);
    };
    const double start = last->GetDesignStart();
    {
        CQNUpdateBracket<CQNKernel> update(*model->GetKernel());
        tasks[0]->SetDurationInUnit(tasks[0]->GetDesignDurationInUnit() + 3.0, GTDurationDays);
    }
    QApplication::processEvents();
    ASSERT_GT(last->GetDesignStart(), start + 2.0);
    // Else nothing below is read late here.
    ASSERT_GT(chart.GetDrawManager()->GetWaitingCount(), 0u);
    clickLast();

    chart.TaskGrid().ScrollToItem(static_cast<CGTTask*>(tasks[0])->GetItem());
    QApplication::processEvents();
    ASSERT_TRUE(model->Undo());
    QApplication::processEvents();
    ASSERT_DOUBLE_EQ(last->GetDesignStart(), start);
    clickLast();
}

// A reschedule whose update also scrolls the window down to the bars it moves: the bars are
// placed while the window still shows the top, and shown at the bottom once the update ends.
// The last one is clicked where its task now starts, also after an undo made from there.
TEST_F(GanttDrawingMouse, BarsMovedWhileTheWindowScrollsToThemAreFoundWhereTheirTasksNowStart)
{
    AddLinkedChain(120);
    CGTGanttController& chart = *frame->GetController();
    CQNView& view = *frame->GetDrawingPane()->GetView();
    IGTTask* last = tasks.back();
    const double start = last->GetDesignStart();
    const double top = view.GetScrollPosition().y;
    {
        CQNUpdateBracket<CQNKernel> update(*model->GetKernel());
        tasks[0]->SetDurationInUnit(tasks[0]->GetDesignDurationInUnit() + 3.0, GTDurationDays);
        chart.TaskGrid().ScrollToItem(static_cast<CGTTask*>(last)->GetItem());
    }
    QApplication::processEvents();
    ASSERT_GT(last->GetDesignStart(), start + 2.0);
    ASSERT_GT(view.GetScrollPosition().y, top + CQNDHitIndex::kCellSize);
    // Else no bar was left to be placed late here.
    ASSERT_GT(chart.GetDrawManager()->GetWaitingCount(), 0u);
    view.ScrollTo(SnappedLeft(last) - 100.0, view.GetScrollPosition().y);
    QApplication::processEvents();
    ClickWhereItStarts(last);

    ASSERT_TRUE(model->Undo());
    QApplication::processEvents();
    ASSERT_DOUBLE_EQ(last->GetDesignStart(), start);
    view.ScrollTo(SnappedLeft(last) - 100.0, view.GetScrollPosition().y);
    QApplication::processEvents();
    ClickWhereItStarts(last);
}

// A row dragged by its number onto a place under another task moves it there in one step; a
// phase dragged under its own child goes nowhere and leaves no step.
TEST_F(GanttDrawingMouse, RowDragsMoveTasksButNeverUnderThemselves)
{
    CQNGridControl* grid = frame->GetController()->GetGridControl();
    IGTTask* child = nullptr;
    {
        CQNUpdateBracket<CQNKernel> update(*model->GetKernel());
        child = tasks[0]->InsertChild(-1);
    }
    QApplication::processEvents();
    model->GetStateUndoManager()->ClearAll();
    grid->RebuildRowsNow();
    // Rows: 1 the phase, 2 its child, 3 and 4 the other tasks.
    QWidget* client = frame->GetGridPane()->viewport();
    auto at = [&](int row, int position, double dx, double dy) {
        CQNRect cell;
        EXPECT_TRUE(grid->GetCellRect(row, position, cell));
        return QPointF(cell.left + dx - grid->GetScrollX(), cell.top + dy - grid->GetScrollY());
    };
    auto drag = [&](QPointF from, QPointF to) {
        auto send = [&](QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent e(type, p, client->mapToGlobal(p), button, held, Qt::NoModifier);
            QApplication::sendEvent(client, &e);
        };
        send(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 8; ++step)
            send(QEvent::MouseMove, from + (to - from) * step / 8.0, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    };
    auto parentOf = [&](IGTTask* task) -> IGTTask* {
        IGTTreeItem* item = task->FindTreeItemOf(project);
        IGTTreeItem* parent = item ? item->GetParent() : nullptr;
        return parent ? parent->GetTask() : nullptr;
    };
    const int nameColumn = 1;
    CQNRect name;
    ASSERT_TRUE(grid->GetCellRect(2, nameColumn, name));

    // Task 3 (row 4) under the child's bottom edge, indented like the child: into the phase
    // (the tree indents 15 pixels a level).
    drag(at(4, 0, 5, 8), at(2, nameColumn, 20, name.Height() - 2));
    EXPECT_EQ(parentOf(tasks[2]), tasks[0]);
    ASSERT_TRUE(model->CanUndo());
    ASSERT_TRUE(model->Undo());
    EXPECT_EQ(parentOf(tasks[2]), project->GetSummaryTask());
    model->GetStateUndoManager()->ClearAll();
    grid->RebuildRowsNow();

    // The phase under its own child, indented deeper than the child.
    drag(at(1, 0, 5, 8), at(2, nameColumn, 50, name.Height() - 2));
    EXPECT_EQ(parentOf(child), tasks[0]);
    EXPECT_EQ(parentOf(tasks[0]), project->GetSummaryTask());
    EXPECT_EQ(tasks[0]->FindTreeItemOf(project)->GetIndex(), 0);
    EXPECT_FALSE(model->CanUndo());
}

TEST_F(GanttDrawingMouse, SelectionsFollowEachOther)
{
    CQNGridControl* grid = frame->GetController()->GetGridControl();
    Click(Centre(tasks[2]));
    std::vector<int> rows;
    grid->GetSelectedRows(rows);
    ASSERT_EQ(rows.size(), 1u);
    const std::vector<CGTTreeItem*> items = frame->GetController()->TaskGrid().GetSelectedItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->GetTask(), tasks[2]);
    EXPECT_FALSE(frame->GetController()->DrawingSync().IsSelectionFromGrid());

    // A selection made in the grid empties the drawing's.
    grid->SetFocusCell(1, GTTaskColumnName, true, true);
    EXPECT_TRUE(frame->GetController()->DrawingSync().IsSelectionFromGrid());
    CQNDSelectionManager* selection = frame->GetController()->GetDrawManager()->GetSelectionManager();
    EXPECT_TRUE(!selection || selection->Count() == 0);
}


// A bar dragged once drags again at once: the first drag leaves no bar marked selected that
// the selection no longer lists.
TEST_F(GanttDrawingMouse, ABarDraggedTwiceMovesBothTimes)
{
    IGTTask* task = tasks[0];
    const double start = task->GetDesignStart();
    Drag(Centre(task), Centre(task) + QPointF(2.2 * DayWidth(), 0));
    const double once = task->GetDesignStart();
    ASSERT_GT(once, start + 1.5);
    Drag(Centre(task), Centre(task) + QPointF(2.2 * DayWidth(), 0));
    EXPECT_GT(task->GetDesignStart(), once + 1.5) << "the second drag moved the task too";
}

// The bar's right end dragged onto a Saturday after the task already ends on Friday: the
// task keeps its finish and the bar shows it, not the place the drag asked for.
TEST_F(GanttDrawingMouse, ABarsEndDroppedOnADayOffShowsTheScheduledFinish)
{
    IGTTask* task = tasks[0];
    auto dragEnd = [&](double date) {
        CNBDTaskDrawing* bar = Bar(task);
        CQNDActiveZone* handle = bar ? bar->FindZoneOfClass(QNDHandleClass(kQNDHandleRight)) : nullptr;
        ASSERT_NE(handle, nullptr);
        const CQNPoint scroll = frame->GetDrawingPane()->GetView()->GetScrollPosition();
        const CQNPoint at = handle->GetViewOrigin();
        const QPointF from(at.x + handle->GetSize().cx / 2 - scroll.x, at.y + handle->GetSize().cy / 2 - scroll.y);
        Drag(from, QPointF(frame->GetController()->DateToX(date) - scroll.x, from.y()));
    };
    // Day 0 of the day numbers is a Saturday.
    const double day = std::floor(task->GetDesignStart());
    const double friday = day + std::fmod(6.0 - std::fmod(day, 7.0) + 7.0, 7.0);
    Click(Centre(task));
    dragEnd(friday + 0.6);
    const double finish = task->GetDesignFinish();
    ASSERT_EQ(std::floor(finish), friday);
    const double right = Bar(task)->GetOrigin().x + Bar(task)->GetSize().cx;
    dragEnd(friday + 1.6);
    EXPECT_DOUBLE_EQ(task->GetDesignFinish(), finish);
    EXPECT_NEAR(Bar(task)->GetOrigin().x + Bar(task)->GetSize().cx, right, 0.5);
}

// Line and page steps near either end of the drawing's scroll bar widen the chart (to a client
// width left of the position, two right of it) and the time scale follows; dragging the thumb
// to the end does not.
TEST_F(GanttDrawingMouse, StepsNearEitherEndWidenTheChartButTheThumbDoesNot)
{
    CWQNViewWin* pane = frame->GetDrawingPane();
    CQNView* view = pane->GetView();
    CGTTimeScale* scale = frame->GetController()->GetProjectTimeScale();
    ASSERT_TRUE(view && scale);
    QScrollBar* bar = pane->horizontalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    auto partCentre = [&](QStyle::SubControl part) {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Horizontal;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        option.upsideDown = bar->invertedAppearance();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar).center();
    };
    auto click = [&](QStyle::SubControl part) {
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, partCentre(part));
        QApplication::processEvents();
    };
    auto dragThumbTo = [&](int x) {
        const QPoint from = partCentre(QStyle::SC_ScrollBarSlider);
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 8; ++step) {
            const QPointF at(from.x() + (x - from.x()) * step / 8.0, from.y());
            QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(bar, &move);
        }
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, from.y()));
        QApplication::processEvents();
    };
    const double w = view->GetClientRect().Width();

    const struct Case {
        const char* name;
        bool right;
        QStyle::SubControl back, forth;
    } cases[] = {
        {"line steps right", true, QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine},
        {"page steps right", true, QStyle::SC_ScrollBarSubPage, QStyle::SC_ScrollBarAddPage},
        {"line steps left", false, QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine},
        {"page steps left", false, QStyle::SC_ScrollBarAddPage, QStyle::SC_ScrollBarSubPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CQNRect before = view->GetContentRect();
        dragThumbTo(c.right ? bar->width() + 50 : -50);
        ASSERT_EQ(bar->value(), c.right ? bar->maximum() : bar->minimum());
        EXPECT_EQ(view->GetContentRect(), before);

        // Each step keeps a client width left of the position and two right of it.
        for (QStyle::SubControl part : {c.back, c.forth}) {
            const CQNRect was = view->GetContentRect();
            click(part);
            const double x = view->GetScrollPosition().x;
            EXPECT_DOUBLE_EQ(view->GetContentRect().left, std::min(was.left, x - w));
            EXPECT_DOUBLE_EQ(view->GetContentRect().right, std::max(was.right, x + 2.0 * w));
        }
        const CQNRect after = view->GetContentRect();
        if (c.right)
            EXPECT_GT(after.right, before.right);
        else
            EXPECT_LT(after.left, before.left);
        EXPECT_NEAR(scale->GetRangeStart(), scale->OffsetToDate(after.left), 1e-9);
        EXPECT_NEAR(scale->GetRangeEnd(), scale->OffsetToDate(after.right), 1e-9);
    }
}

// The menu's shortcuts still work while a pane of the chart has the keyboard.
TEST_F(GanttFrames, MenuShortcutsReachTheMenuFromThePanes)
{
    Press(Qt::Key_N);
    ASSERT_EQ(Frames().size(), 1u);
    CGTGanttFrame* frame = Frames()[0];
    frame->GetGridPane()->setFocus();
    QApplication::processEvents();
    m_dialogs.clear();
    QTest::keyClick(frame->GetGridPane(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(m_dialogs.size(), 1u);
}

} // namespace gantt_frame_test
