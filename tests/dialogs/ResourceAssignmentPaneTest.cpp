// The docked resource assignment pane driven through real Qt events: the units column of a
// selection, in-place edits written to every selected task in one undo step, how an edit ends
// (Enter, Delete, Escape, a refused value), the messages in place of the list, and, in the
// whole program, Delete in the list unassigning instead of deleting the chart's tasks.
#include "app/GTCommandRegistry.h"
#include "app/GTGanttFrame.h"
#include "app/MainFrm.h"
#include "app/VantrelProjectApp.h"
#include "app/VantrelProjectDoc.h"
#include "appdata/GTApplicationData.h"
#include "appdata/GTCommandIds.h"
#include "appdata/GTDialogControllers.h"
#include "appdata/GTResourceAssignmentDlgController.h"
#include "appdata/NBDialogFactory.h"
#include "controls/grid/QNGridControl.h"
#include "dialogs/common/GTDialogRegistration.h"
#include "dialogs/panes/GTDlgResourceAssignmentPane.h"
#include "framework/QNAppProperty.h"
#include "framework/QNApplication.h"
#include "model/GTDocument.h"
#include "platform/WQNPlatformServices.h"
#include "tests/dialogs/DialogProgram.h"
#include "tests/dialogs/DialogScript.h"
#include "tests/dialogs/TaskInfoWorkspace.h"
#include "tests/support/TestSupport.h"
#include "views/gantt/GTGanttController.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QSettings>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <string>

namespace resource_assignment_pane_test {

// Drives the docked pane against a small project of tasks and resources, with a real controller
// between them. Each fixture test sets up assignments, pushes a selection into the controller,
// then sends keys, clicks or commands to the pane and reads the result back from the list's cells,
// the assignment manager and the undo stack. The list shows what the last push or edit left, so
// assignments written directly to the model need a new push to appear. The closing test leaves the
// fixture aside and starts the whole program, where the chart itself pushes its selection.
class AssignmentPane : public ::testing::Test, public TaskInfoWorkspace {
public:
    void SetUp() override
    {
        controller.ResetData();
        chart = new QWidget(&main);
        // Takes the place of the chart as central widget. With NoFocus neither Tab nor a click
        // gives it the keyboard, so it can't take the focus away from the list.
        chart->setFocusPolicy(Qt::NoFocus);
        main.setCentralWidget(chart);
        // Qt's parent chain owns these widgets: the window owns the dock and the dock owns the
        // pane. The raw pointers in the fixture only observe them and must not be deleted.
        dock = new QDockWidget(QStringLiteral("Assign Resources"), &main);
        pane = new CGTDlgResourceAssignmentPane(dock);
        pane->setMinimumSize(200, 350); // as the main frame sizes its panes
        dock->setWidget(pane);
        main.addDockWidget(Qt::RightDockWidgetArea, dock);
        controller.AttachDialog(pane);
        main.resize(560, 420);
        main.show();
        main.activateWindow();
        // Qt gives a widget keyboard focus only in an active window, and several tests depend on
        // the list or its editor gaining or losing focus, so setup waits here.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    }
    // Detaches while the pane still exists. Members are destroyed in reverse order, so main goes
    // before controller and takes the pane with it; without this call the controller would outlive
    // a dialog it is still attached to.
    void TearDown() override { controller.AttachDialog(nullptr); }

    // The Gantt chart's push (notGantt false) or another view's.
    void Select(std::initializer_list<CGTTask*> tasks, bool notGantt = false)
    {
        controller.SetSelection(Items(tasks), kernel.get(), true, notGantt);
    }
    void Assign(CGTResource* resource, CGTTask* task, double units)
    {
        // The bracket closes when the function returns, so two calls make two separate updates.
        // Tests that count undo steps call undo.ClearAll() after their setup to drop these writes.
        CQNUpdateBracket<CQNKernel> update(*kernel);
        assignments().AddAssignment(resource, task, units);
    }
    // The units of the resource on the task, -1 without an assignment.
    double Use(CGTResource* resource, CGTTask* task)
    {
        // Returning -1 rather than 0 keeps "not assigned" apart from an assignment with zero
        // units, which is what the tests for typing 0 rely on.
        IGTAssignment* assignment = assignments().FindAssignment(resource, task);
        return assignment ? assignment->GetUse() : -1.0;
    }
    CMyListCtrl& List() { return *pane->GetList(); }
    int RowOf(const CGTResource* resource)
    {
        // Rows are found by the name shown in column 1 and the first match wins, so a test must
        // not look up a resource whose name another row shares.
        for (int row = 0; row < List().rowCount(); ++row)
            if (List().item(row, 1)->text().toStdU16String() == resource->GetName())
                return row;
        // ADD_FAILURE marks the test as failed but carries on, which a function returning a value
        // needs; the fatal ASSERT macros only compile in void functions. The caller receives -1.
        ADD_FAILURE() << "no row";
        return -1;
    }
    std::string UnitsOf(const CGTResource* resource)
    {
        // Column 0 holds the units as displayed, such as "50 %". A missing row yields "?", which
        // matches none of the expected texts, so the comparison fails too instead of reading an
        // invalid row.
        const int row = RowOf(resource);
        return row < 0 ? "?" : List().item(row, 0)->text().toStdString();
    }
    // The row selected and the keyboard in the list, as after a click on the name.
    void FocusRow(const CGTResource* resource)
    {
        List().setFocus();
        List().setCurrentCell(RowOf(resource), 1);
    }
    // Types into the list: the first digit opens the editor, the rest goes to it.
    void TypeUnits(const CGTResource* resource, const QString& text)
    {
        FocusRow(resource);
        // For "75" the list gets "7" and the editor gets "5". With a single character such as "0",
        // mid(1) is empty and the editor receives no further key. The edit is left open so that
        // each test can choose how to end it.
        QTest::keyClicks(&List(), text.left(1));
        ASSERT_NE(List().GetEditor(), nullptr);
        QTest::keyClicks(List().GetEditor(), text.mid(1));
    }

    CGTResourceAssignmentDlgController controller;
    QMainWindow main;
    QWidget* chart = nullptr;
    QDockWidget* dock = nullptr;
    CGTDlgResourceAssignmentPane* pane = nullptr;
};

TEST_F(AssignmentPane, TheUnitsColumnShowsWhatTheSelectedTasksShare)
{
    // The units are set on the tasks directly and shown is the exact cell text. A value on only
    // one task counts as a difference, so 50 and -1 give "---", while -1 on both gives an empty
    // cell.
    struct Case {
        const char* name;
        CGTResource* resource;
        double onB, onC; // -1: not assigned
        std::string shown;
    };
    const Case cases[] = {
        {"the same on both", worker, 50.0, 50.0, "50 %"},
        {"on one of them", worker, 50.0, -1.0, "---"},
        {"different units", worker, 50.0, 100.0, "---"},
        {"a material", material, 3.0, 3.0, "3"},
        {"on neither", worker, -1.0, -1.0, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The cases share one fixture, so both assignments are removed first; otherwise the units
        // of one case would show up in the next. On the first pass there is nothing to delete.
        for (CGTTask* task : {b, c})
            assignments().DeleteAssignment(test.resource, task);
        if (test.onB >= 0.0)
            Assign(test.resource, b, test.onB);
        if (test.onC >= 0.0)
            Assign(test.resource, c, test.onC);
        // The push comes after the writes because it is what fills the rows from the model.
        Select({b, c});
        EXPECT_EQ(UnitsOf(test.resource), test.shown);
        EXPECT_FALSE(pane->GetMessage()->isVisible());
    }
}

TEST_F(AssignmentPane, TypedUnitsGoToEverySelectedTaskInOneUndoStep)
{
    Assign(worker, b, 50.0);
    Assign(worker, c, 100.0);
    // Forgets the two setup writes. Only then does the failing second Undo() at the end prove that
    // the edit of both tasks was a single step.
    undo.ClearAll();
    Select({b, c});
    TypeUnits(worker, "75");
    // Checks the handover from list to editor: the digit that opened the editor must be neither
    // lost nor entered twice.
    EXPECT_EQ(List().GetEditor()->text(), "75");
    QTest::keyClick(List().GetEditor(), Qt::Key_Return);
    EXPECT_EQ(Use(worker, b), 75.0);
    EXPECT_EQ(Use(worker, c), 75.0);
    EXPECT_EQ(UnitsOf(worker), "75 %");
    EXPECT_EQ(List().SelectedRow(), RowOf(worker)) << "the edited row stays selected";

    // The tasks started with different units, so this shows that undo gives each task its own old
    // value back, 50 and 100, and not one common value.
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Use(worker, b), 50.0);
    EXPECT_EQ(Use(worker, c), 100.0);
    EXPECT_FALSE(undo.Undo());
}

// How an edit of the worker's row ends, with W at 50 on B and C.
TEST_F(AssignmentPane, HowAnEditEndsDecidesWhatIsWritten)
{
    // Each act performs the whole edit on the fixture, including the key or focus change that ends
    // it. The expected value is compared with Use(), hence -1 for an assignment that is gone.
    struct Case {
        const char* name;
        std::function<void(AssignmentPane&)> act;
        double expected; // -1: unassigned
    };
    // Typing 0 removes the assignment instead of storing zero units. Delete in an open editor also
    // unassigns, and doesn't just erase a character of the "8". Losing the focus commits like
    // Enter, so 60 is written, while Escape drops the typed 80 and leaves 50.
    const Case cases[] = {
        {"zero typed", [](AssignmentPane& t) { t.TypeUnits(t.worker, "0"); QTest::keyClick(t.List().GetEditor(), Qt::Key_Return); }, -1.0},
        {"Delete while editing", [](AssignmentPane& t) { t.TypeUnits(t.worker, "8"); QTest::keyClick(t.List().GetEditor(), Qt::Key_Delete); }, -1.0},
        {"Delete on the row", [](AssignmentPane& t) { t.FocusRow(t.worker); QTest::keyClick(&t.List(), Qt::Key_Delete); }, -1.0},
        {"Escape", [](AssignmentPane& t) { t.TypeUnits(t.worker, "80"); QTest::keyClick(t.List().GetEditor(), Qt::Key_Escape); }, 50.0},
        {"the same text", [](AssignmentPane& t) { t.FocusRow(t.worker); QTest::keyClick(&t.List(), Qt::Key_F2); QTest::keyClick(t.List().GetEditor(), Qt::Key_Return); }, 50.0},
        {"focus elsewhere", [](AssignmentPane& t) { t.TypeUnits(t.worker, "60"); t.main.setFocus(); QApplication::processEvents(); }, 60.0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        for (CGTTask* task : {b, c})
            assignments().DeleteAssignment(worker, task);
        // Both tasks go back to 50 before each case, since most of the cases change or remove the
        // assignments.
        Assign(worker, b, 50.0);
        Assign(worker, c, 50.0);
        undo.ClearAll();
        Select({b, c});
        test.act(*this);
        EXPECT_EQ(List().GetEditor(), nullptr);
        EXPECT_EQ(Use(worker, b), test.expected);
        EXPECT_EQ(Use(worker, c), test.expected);
        // Delete is also the chart's key for removing tasks, so a surviving tree item on both
        // tasks shows that the key went no further than the assignment.
        EXPECT_EQ(b->GetTreeItem() != nullptr && c->GetTreeItem() != nullptr, true) << "no task deleted";
    }
}

TEST_F(AssignmentPane, ANegativeOrAmbiguousValueIsRefusedWithAMessage)
{
    Assign(worker, b, 50.0);
    Assign(material, b, 2.0);
    Assign(material, c, 5.0);
    undo.ClearAll();
    Select({b, c});
    for (const CGTResource* resource : {static_cast<const CGTResource*>(worker), static_cast<const CGTResource*>(material)}) {
        // "-5" is refused for its sign and "1,5" because the comma could be a decimal or a
        // grouping mark. Both are tried on a percentage and on a material quantity.
        for (const char* typed : {"-5", "1,5"}) {
            SCOPED_TRACE(typed);
            DialogScript script;
            // The answer has to be in place before Return is sent, because the message box opens
            // while that key is being handled. A new script for each value lets the check below
            // count exactly one box.
            script.AnswerBox(QMessageBox::Ok);
            FocusRow(resource);
            // The editor opens with F2 here: a minus is no digit.
            QTest::keyClick(&List(), Qt::Key_F2);
            ASSERT_NE(List().GetEditor(), nullptr);
            // F2 opens the editor on the existing cell, so its text is cleared to make the typed
            // value the whole content.
            List().GetEditor()->clear();
            QTest::keyClicks(List().GetEditor(), QString::fromLatin1(typed));
            QTest::keyClick(List().GetEditor(), Qt::Key_Return);
            ASSERT_EQ(script.Boxes().size(), 1u);
            EXPECT_EQ(script.Boxes().front(), "Invalid value!");
        }
    }
    // The worker is still on B only, so the cell still shows the mixed mark.
    EXPECT_EQ(UnitsOf(worker), "---");
    EXPECT_EQ(Use(material, c), 5.0);
    EXPECT_FALSE(undo.Undo()) << "nothing was written";
}

TEST_F(AssignmentPane, EnterAssignsTheDefaultUnitsOfTheResourceType)
{
    // Neither resource is assigned yet. Return without an open editor then assigns the current
    // row's resource to both tasks: 100 for a worker, shown as a percentage, and 1 for a material,
    // shown as a plain number.
    Select({b, c});
    FocusRow(worker);
    QTest::keyClick(&List(), Qt::Key_Return);
    FocusRow(material);
    QTest::keyClick(&List(), Qt::Key_Return);
    for (CGTTask* task : {b, c}) {
        EXPECT_EQ(Use(worker, task), 100.0);
        EXPECT_EQ(Use(material, task), 1.0);
    }
    EXPECT_EQ(UnitsOf(worker), "100 %");
    EXPECT_EQ(UnitsOf(material), "1");
}

TEST_F(AssignmentPane, TheMessageNamesTheFirstReasonThereIsNothingToAssignTo)
{
    struct Case {
        const char* name;
        std::vector<CGTTask*> tasks;
        bool notGantt;
        const char* message; // null: the list
    };
    // The order of the checks matters. The phase comes second in its selection and is still
    // reported, and the other view has no tasks either but gets the message about switching views.
    // Texts are compared letter by letter, so a change of wording in the pane has to be made here
    // as well.
    const Case cases[] = {
        {"a phase among tasks", {b, a}, false, "Phase selected. You cannot assign resources to a phase. To assign resoures please selected a task."},
        {"another view", {}, true, "To assign resouces, please, switch to the Gantt view."},
        {"nothing selected", {}, false, "No task selected. To assign resoures please selected a task."},
        {"tasks", {b, c}, false, nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // An empty push between the cases keeps the list or message of one case from passing for
        // the result of the next.
        controller.SetSelection(Items({}), kernel.get(), true, false);
        std::vector<IGTTreeItem*> items;
        for (CGTTask* task : test.tasks)
            items.push_back(task->GetTreeItem());
        controller.SetSelection(items, kernel.get(), true, test.notGantt);
        QApplication::processEvents();
        if (test.message) {
            EXPECT_TRUE(pane->GetMessage()->isVisible());
            EXPECT_EQ(pane->GetMessage()->text().toStdString(), test.message);
            EXPECT_FALSE(List().isEnabled());
            EXPECT_EQ(List().rowCount(), 0);
        } else {
            EXPECT_FALSE(pane->GetMessage()->isVisible());
            EXPECT_TRUE(List().isEnabled());
            // One row each for the workspace's worker and material; the list shows resources
            // whether or not they are assigned.
            EXPECT_EQ(List().rowCount(), 2);
        }
    }
    // The factory's reset empties the list and asks for a task again.
    controller.InvalidateData();
    // The last case left two enabled rows, so an empty, disabled list here can only come from the
    // reset.
    EXPECT_EQ(List().rowCount(), 0);
    EXPECT_FALSE(List().isEnabled());
    EXPECT_EQ(pane->GetMessage()->text().toStdString(), "No task selected. To assign resoures please selected a task.");
}

TEST_F(AssignmentPane, ADoubleClickBelowTheRowsAddsAWorker)
{
    Select({b});
    // Five pixels above the viewport's bottom edge. The pane's minimum height of 350 leaves free
    // space there under the two rows, so the click hits no cell.
    const QPoint below(20, List().viewport()->height() - 5);
    QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, below);
    ASSERT_EQ(List().rowCount(), 3);
    EXPECT_EQ(List().item(2, 0)->text(), "");
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(controller.GetData()->rows.size(), 3u) << "rows refill on the next push";
    Select({b});
    EXPECT_EQ(List().rowCount(), 2);
}

TEST_F(AssignmentPane, TheMenuOffersAssignOnAnEmptyRowAndUnassignOnAnAssignedOne)
{
    Assign(worker, b, 50.0);
    Select({b});
    FocusRow(worker);
    EXPECT_FALSE(pane->IsCommandEnabled(ID_RESASSIGN_ASSIGN));
    EXPECT_TRUE(pane->IsCommandEnabled(ID_RESASSIGN_UNASSIGN));
    pane->OnCommand(ID_RESASSIGN_UNASSIGN);
    EXPECT_EQ(Use(worker, b), -1.0);
    // No new selection was pushed: the command itself must refresh the row and keep it current for
    // the two commands to swap their state.
    EXPECT_TRUE(pane->IsCommandEnabled(ID_RESASSIGN_ASSIGN));
    EXPECT_FALSE(pane->IsCommandEnabled(ID_RESASSIGN_UNASSIGN));
    pane->OnCommand(ID_RESASSIGN_ADD_MATERIAL);
    EXPECT_EQ(List().rowCount(), 3);
}

// Makes no checks of its own; it saves one picture with the list filled and one with the phase
// message in its place.
TEST_F(AssignmentPane, Screenshot)
{
    Assign(worker, b, 50.0);
    Assign(worker, c, 50.0);
    Assign(material, b, 4.0);
    Select({b, c});
    FocusRow(worker);
    main.resizeDocks({dock}, {260}, Qt::Horizontal);
    SaveScreenshot(main, "resource-assignment-pane-docked");
    Select({a});
    SaveScreenshot(main, "resource-assignment-pane-phase");
}

// The program with its own panes: Delete typed into the list goes to the list, not to the
// main window's Delete Task(s).
TEST(ResourceAssignmentProgram, DeleteInTheListUnassignsAndKeepsTheTasks)
{
    DialogProgram program;
    DialogScript script;
    CVantrelProjectApp app({});
    CGTGanttFrame* frame = program.Start(app, script);
    ASSERT_NE(frame, nullptr);
    CMainFrame* main = app.GetMainFrame();
    QApplication::setActiveWindow(main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    CGTGanttController* chart = frame->GetController();
    CGTDocument* document = app.GetActiveDocument()->GetModelDocument();
    CQNKernel* kernel = document->GetKernel();
    auto& resources = *dynamic_cast<CGTResourceManager*>(kernel->GetObjectManager()->GetManagerObject(kGTClassResourceManager));
    auto& assignments =
        *dynamic_cast<CGTAssignmentManager*>(kernel->GetObjectManager()->GetManagerObject(kGTClassAssignmentManager));
    CGTTask* summary = dynamic_cast<CGTProject*>(chart->GetProject())->GetSummary();
    CGTTask* first = nullptr;
    CGTTask* second = nullptr;
    CGTResource* crew = nullptr;
    {
        // One bracket covers the tasks, the resource and its assignments, and the inner scope
        // closes it before events are processed and the chart is asked for its rows.
        CQNUpdateBracket<CQNKernel> update(*kernel);
        first = ModelKernel::Add(summary, u"Dig");
        second = ModelKernel::Add(summary, u"Pour");
        crew = resources.CreateResource(GTResourceWorker, true);
        crew->SetName(u"Crew");
        assignments.AddAssignment(crew, first, 100.0);
        assignments.AddAssignment(crew, second, 100.0);
    }
    QApplication::processEvents();
    // Brings the grid up to date with the two new tasks before they are selected in it.
    chart->GetGridControl()->RebuildRowsNow();
    chart->TaskGrid().SelectItems({chart->ItemOfTask(first), chart->ItemOfTask(second)}, chart->ItemOfTask(first));
    QApplication::processEvents();

    QDockWidget* dock = main->GetPane(CMainFrame::PaneAssignResources);
    ASSERT_NE(dock, nullptr);
    dock->show();
    dock->raise();
    auto* pane = dynamic_cast<CGTDlgResourceAssignmentPane*>(dock->widget());
    ASSERT_NE(pane, nullptr);
    CMyListCtrl& list = *pane->GetList();
    // The test pushes nothing into the pane's controller itself, so a row for Crew can only have
    // come through the program's own wiring from the chart's selection.
    ASSERT_EQ(list.rowCount(), 1) << "the chart pushed its selection";
    EXPECT_EQ(list.item(0, 0)->text(), "100 %");
    list.setFocus();
    list.setCurrentCell(0, 1);
    QApplication::processEvents();
    const auto* factory = &app.GetData()->GetDialogFactory();
    // The precondition for the Delete below: the program's own controller for this pane must
    // report that the keyboard is in it.
    EXPECT_TRUE(factory->Get<IGTResourceAssignmentDlgController>(GTDlgResourceAssignment)->HasFocus());

    // Counted beforehand instead of expecting 2, so the check doesn't depend on what else the new
    // project holds.
    const int tasks = summary->GetChildCount();
    QTest::keyClick(&list, Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(summary->GetChildCount(), tasks);
    EXPECT_FALSE(first->IsDeleted());
    EXPECT_FALSE(second->IsDeleted());
    EXPECT_EQ(assignments.FindAssignment(crew, first), nullptr);
    EXPECT_EQ(assignments.FindAssignment(crew, second), nullptr);
    EXPECT_EQ(list.item(0, 0)->text(), "") << "the chart's push refilled the list";

    // The context menu's commands run in the pane.
    list.setCurrentCell(0, 1);
    // Refreshes the enabled state of the actions for the row just made current; without it the
    // checks below could read a state from before the unassignment.
    app.GetCommands().UpdateAll();
    EXPECT_FALSE(app.GetCommands().Action(ID_RESASSIGN_UNASSIGN)->isEnabled());
    QAction* assign = app.GetCommands().Action(ID_RESASSIGN_ASSIGN);
    ASSERT_TRUE(assign->isEnabled());
    // Goes through the program's registered action, so it also covers the route from the main
    // window to the pane, which calling OnCommand on the pane directly skips.
    assign->trigger();
    ASSERT_NE(assignments.FindAssignment(crew, second), nullptr);
    EXPECT_EQ(assignments.FindAssignment(crew, second)->GetUse(), 100.0);
    chart->TaskGrid().SelectItems({}, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(pane->GetMessage()->text().toStdString(), "No task selected. To assign resoures please selected a task.");
    // Clears the modified mark left by the edits, so the program can exit without unsaved changes
    // to ask about.
    document->SetModified(false);
    app.ExitInstance();
}

} // namespace resource_assignment_pane_test
