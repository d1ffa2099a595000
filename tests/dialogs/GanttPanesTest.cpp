// The note pane, the project pane and Column Customization in the running program: the main
// frame docks the real panes, the Gantt chart pushes its selection into the note pane, and its
// Column Customization command restores the grid's column order.
#include "app/GTCommandRegistry.h"
#include "app/GTGanttFrame.h"
#include "app/MainFrm.h"
#include "app/VantrelProjectApp.h"
#include "app/VantrelProjectDoc.h"
#include "appdata/GTApplicationData.h"
#include "appdata/GTCommandIds.h"
#include "appdata/GTNoteDlgController.h"
#include "appdata/GTProjectDlgController.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlColumnHeader.h"
#include "dialogs/common/GTDialogRegistration.h"
#include "dialogs/panes/GTDlgNoteForAll.h"
#include "dialogs/panes/GTDlgProjectPane.h"
#include "framework/QNAppProperty.h"
#include "kernel/QNKernel.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTDocument.h"
#include "model/GTProject.h"
#include "model/GTTask.h"
#include "platform/WQNPlatformServices.h"
#include "tests/dialogs/DialogInput.h"
#include "tests/dialogs/DialogScript.h"
#include "tests/support/TestSupport.h"
#include "views/gantt/GTGanttController.h"

#include <QAction>
#include <QDockWidget>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QSettings>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace gantt_panes_test {

// Fixture that starts the whole program for each test, with its main frame, docked panes and one
// new Gantt chart, and shuts it down again. Modal dialogs are answered by steps queued in script
// before the action that opens them.
class GanttPanes : public ::testing::Test {
public:
    void SetUp() override
    {
        // Drops properties an earlier test may have left. Like the settings path below, this comes
        // before the application is created, so that its settings go to the temporary directory.
        ReleaseAppProperties();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(dir.path().string()));
        InstallFrameworkPlatformServices();
        // Closing the program's windows must not end the QApplication that the other tests share.
        QApplication::setQuitOnLastWindowClosed(false);
        // The script has to be in place before InitInstance, which shows the start-up screen and
        // would otherwise wait for a user.
        script = std::make_unique<DialogScript>();
        script->Then([](QDialog& d) { d.reject(); }); // the start-up screen
        app = std::make_unique<CVantrelProjectApp>(QStringList{});
        app->SetSplashTime(20);
        CVantrelProjectApp::Hooks hooks;
        SetProgramDialogs(hooks, *app); // as the program's start does
        app->SetHooks(std::move(hooks));
        // A failure here skips the test body, but gtest still calls TearDown.
        ASSERT_TRUE(app->InitInstance());
        app->GetMainFrame()->resize(1200, 700);
        app->GetCommands().Action(ID_FILE_NEW)->trigger();
        QApplication::processEvents();
        // The cast gives null when the active window is no Gantt chart, and the ASSERT stops the
        // test before the pointer is used.
        frame = dynamic_cast<CGTGanttFrame*>(app->GetMainFrame()->GetMdiArea()->activeSubWindow());
        ASSERT_NE(frame, nullptr);
        controller = frame->GetController();
        model = app->GetActiveDocument()->GetModelDocument();
    }
    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        // The application goes before the script, in the reverse order of their creation.
        app.reset();
        script.reset();
        ReleaseAppProperties();
    }

    template <class Pane>
    Pane* DockedPane(int paneId)
    {
        // Gives null both for a pane that is not docked and for one whose widget has another type,
        // so callers assert on the result once.
        QDockWidget* dock = app->GetMainFrame()->GetPane(paneId);
        return dock ? dynamic_cast<Pane*>(dock->widget()) : nullptr;
    }
    void Select(const std::vector<IGTTask*>& tasks)
    {
        // Lets the chart catch up with tasks just inserted, since ItemOfTask looks for their grid
        // items. The second call below lets the new selection reach the note pane.
        QApplication::processEvents();
        std::vector<CGTTreeItem*> items;
        for (IGTTask* task : tasks)
            items.push_back(controller->ItemOfTask(task));
        controller->TaskGrid().SelectItems(items, items.empty() ? nullptr : items.front());
        QApplication::processEvents();
    }

    // Declared first and so removed last, once the application can no longer write its settings
    // there.
    qn::test::TempDir dir;
    std::unique_ptr<DialogScript> script;
    std::unique_ptr<CVantrelProjectApp> app;
    // These three point into objects the application owns and are no longer valid once TearDown
    // has reset app.
    CGTGanttFrame* frame = nullptr;
    CGTGanttController* controller = nullptr;
    CGTDocument* model = nullptr;
};

TEST_F(GanttPanes, TheChartsSelectionFillsTheNotePaneAndItsNoteGoesToEveryTask)
{
    auto* notes = DockedPane<CGTDlgNoteForAll>(CMainFrame::PaneNotes);
    auto* projectPane = DockedPane<CGTDlgProjectPane>(CMainFrame::PaneProject);
    ASSERT_NE(notes, nullptr);
    ASSERT_NE(projectPane, nullptr);
    CNBDialogFactory& factory = app->GetData()->GetDialogFactory();
    EXPECT_EQ(notes->GetController(), factory.GetController(GTDlgNotePane));
    EXPECT_EQ(projectPane->GetController(), factory.GetController(GTDlgProjectPane));

    IGTTask* summary = controller->GetProject()->GetSummaryTask();
    IGTTask *first = nullptr, *second = nullptr;
    {
        // Groups the changes into one kernel update that ends with the block, before anything is
        // selected.
        CQNUpdateBracket<CQNKernel> update(*model->GetKernel());
        first = summary->InsertChild(-1);
        first->SetName(u"Survey");
        first->SetNote(u"Ask the harbour office.");
        second = summary->InsertChild(-1);
        second->SetName(u"Design");
    }
    // Forgets the undo steps of creating the tasks, so that the count checked later covers the
    // note alone.
    model->GetStateUndoManager()->ClearAll();
    auto& edit = *notes->findChild<QPlainTextEdit*>(QStringLiteral("c1002"));
    Select({first, second});
    EXPECT_TRUE(edit.isEnabled());
    // Only the first task has a note; with both selected the pane shows that one.
    EXPECT_EQ(edit.toPlainText(), "Ask the harbour office.");

    // Docked panes can share a tab, so the note pane is brought to the front before it takes the
    // focus.
    app->GetMainFrame()->GetPane(CMainFrame::PaneNotes)->raise();
    edit.setFocus();
    edit.selectAll();
    QTest::keyClicks(&edit, "Both by Friday.");
    // A click on another row of the chart selects only the second task.
    Select({second});
    // The typed text is written when the selection changes, and to the two tasks that were
    // selected while it was typed, not just to the newly chosen one.
    EXPECT_EQ(first->GetNote(), u"Both by Friday.");
    EXPECT_EQ(second->GetNote(), u"Both by Friday.");
    // Two tasks changed, but a single undo step covers both.
    EXPECT_EQ(model->GetStateUndoManager()->GetUndoCount(), 1);
    EXPECT_EQ(edit.toPlainText(), "Both by Friday.");

    // A project pane stays empty under a Gantt chart.
    EXPECT_FALSE(projectPane->findChild<QLineEdit*>(QStringLiteral("c1112"))->isEnabled());
    SaveScreenshot(*app->GetMainFrame(), "gantt-with-note-pane");
    app->GetMainFrame()->GetPane(CMainFrame::PaneProject)->raise();
    SaveScreenshot(*app->GetMainFrame(), "gantt-with-project-pane");
}

TEST_F(GanttPanes, AnotherChartActivatedEmptiesTheNotePaneAndComingBackFillsIt)
{
    auto* notes = DockedPane<CGTDlgNoteForAll>(CMainFrame::PaneNotes);
    ASSERT_NE(notes, nullptr);
    auto& edit = *notes->findChild<QPlainTextEdit*>(QStringLiteral("c1002"));
    IGTTask* task = nullptr;
    {
        CQNUpdateBracket<CQNKernel> update(*model->GetKernel());
        task = controller->GetProject()->GetSummaryTask()->InsertChild(-1);
        task->SetNote(u"Crane first.");
    }
    Select({task});
    ASSERT_EQ(edit.toPlainText(), "Crane first.");

    // A second new document brings its own chart to the front, one with nothing selected, so the
    // pane has no note to show.
    app->GetCommands().Action(ID_FILE_NEW)->trigger();
    QApplication::processEvents();
    ASSERT_NE(app->GetMainFrame()->GetMdiArea()->activeSubWindow(), frame);
    EXPECT_FALSE(edit.isEnabled());
    EXPECT_EQ(edit.toPlainText(), "");

    // The first chart has kept its selection, so activating it is enough to fill the pane without
    // selecting the task again.
    app->GetMainFrame()->GetMdiArea()->setActiveSubWindow(frame);
    QApplication::processEvents();
    EXPECT_TRUE(edit.isEnabled());
    EXPECT_EQ(edit.toPlainText(), "Crane first.");
}

TEST_F(GanttPanes, DeleteInTheNoteEditsTheNoteAndLeavesTheTasks)
{
    auto* notes = DockedPane<CGTDlgNoteForAll>(CMainFrame::PaneNotes);
    ASSERT_NE(notes, nullptr);
    auto& edit = *notes->findChild<QPlainTextEdit*>(QStringLiteral("c1002"));
    IGTTask* summary = controller->GetProject()->GetSummaryTask();
    IGTTask* task = nullptr;
    {
        CQNUpdateBracket<CQNKernel> update(*model->GetKernel());
        task = summary->InsertChild(-1);
        task->SetNote(u"xCrane");
    }
    Select({task});
    // Counted before the key press, to show that Delete reached the text and removed no selected
    // task.
    const int tasks = summary->GetChildCount();
    app->GetMainFrame()->GetPane(CMainFrame::PaneNotes)->raise();
    // Key focus and shortcuts work only in the active window, which the test has to set itself.
    QApplication::setActiveWindow(app->GetMainFrame());
    edit.setFocus();
    // With the cursor at the start, Delete takes the "x" and turns "xCrane" into "Crane".
    edit.moveCursor(QTextCursor::Start);
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.toPlainText(), "Crane");
    EXPECT_EQ(summary->GetChildCount(), tasks);
    // Moving the focus out of the pane makes it write the edited note to the task, here without a
    // change of selection.
    frame->GetGridPane()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(task->GetNote(), u"Crane");
}

// Command 32801 on a Gantt chart: its grid's columns, reordered and one hidden, restored.
TEST_F(GanttPanes, ColumnCustomizationBringsTheGridsColumnsBackInIndexOrder)
{
    CQNGridControl* grid = controller->GetGridControl();
    ASSERT_GE(grid->GetColumnCount(), 5);
    // Disturbs the layout in two ways: column 4 moves to position 2, and position -1 hides column
    // 3.
    grid->MoveColumn(4, 2);
    grid->MoveColumn(3, -1);
    // The dialog is expected to list the columns by index, not by their order on screen, and to
    // leave out 0 and 1. Each caption is indented by two spaces.
    std::vector<QString> captions;
    for (int index = 2; index < grid->GetColumnCount(); ++index)
        captions.push_back(QStringLiteral("  ") + QString::fromStdU16String(grid->GetColumn(index)->GetCaption()));

    script->Then([&](QDialog& d) {
        auto& list = Child<QListWidget>(d, "c1080");
        ASSERT_EQ(list.count(), int(captions.size()));
        for (int i = 0; i < list.count(); ++i)
            EXPECT_EQ(list.item(i)->text(), captions[size_t(i)]);
        // List entry 1 stands for column 2 + 1 = 3, the hidden one.
        EXPECT_EQ(list.item(1)->checkState(), Qt::Unchecked);
        Click(d, "Select All");
        Click(d, "OK");
    });
    // Refreshes the enabled state of the commands, which the check on the action reads.
    app->GetCommands().UpdateAll();
    QAction* customize = app->GetCommands().Action(ID_COLUMN_CUSTOMIZATION);
    ASSERT_TRUE(customize->isEnabled());
    // Returns only when the dialog has closed, so the step queued above has run by the time the
    // order is checked.
    customize->trigger();

    std::vector<int> all;
    for (int index = 0; index < grid->GetColumnCount(); ++index)
        all.push_back(index);
    // The order is 0, 1, 2 and so on: column 3 is visible again and column 4 is back behind it,
    // though the dialog was only told to select all.
    EXPECT_EQ(grid->GetDisplayOrder(), all);
}

} // namespace gantt_panes_test
