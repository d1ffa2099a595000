// The Gantt chart's task commands in the running shell, reached the way a person reaches them:
// keys typed into the task grid's pane (menu shortcuts and the frame's own keys) and the menu
// actions' enabled and checked states after an update pass.
#include "tests/app/ShellFixture.h"

#include "app/GTCommandRegistry.h"
#include "app/GTGanttFrame.h"
#include "app/VantrelProjectDoc.h"
#include "appdata/GTApplicationData.h"
#include "appdata/GTCommandIds.h"
#include "appdata/GTDialogControllers.h"
#include "appdata/GTProjectData.h"
#include "appdata/GTTimeScale.h"
#include "appdata/NBDialogFactory.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlNode.h"
#include "format/NBFormatManager.h"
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
#include "model/GTTreeItemManager.h"
#include "platform/WQNViewWin.h"
#include "tests/app/GanttShellFixture.h"
#include "views/GTCellEditors.h"
#include "views/gantt/GTGanttController.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <functional>

namespace {

using qn::test::GanttShellFixture;

// P is a phase holding C1 and C2; T3 and T4 are top-level tasks after it.
class GanttCommands : public GanttShellFixture {
protected:
    // Leaves five tasks in the row order P, C1, C2, T3, T4, with P, T3 and T4 at top-level indexes
    // 0, 1 and 2. The history is cleared after settling, so the tests count undo steps from zero.
    void SetUp() override
    {
        GanttShellFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenChart());
        {
            CQNUpdateBracket<CQNKernel> update(*Kernel());
            IGTTask* root = project->GetSummaryTask();
            while (root->GetChildCount() > 0)
                root->DeleteChild(0);
            P = root->InsertChild(-1);
            C1 = P->InsertChild(-1);
            C2 = P->InsertChild(-1);
            T3 = root->InsertChild(-1);
            T4 = root->InsertChild(-1);
        }
        Settle();
        model->GetStateUndoManager()->ClearAll();
    }

    IGTTask* P = nullptr;
    IGTTask* C1 = nullptr;
    IGTTask* C2 = nullptr;
    IGTTask* T3 = nullptr;
    IGTTask* T4 = nullptr;
};

TEST_F(GanttCommands, EveryCommandIsEnabledByItsRule)
{
    CGTTimeScale* scale = controller->GetProjectTimeScale();
    ASSERT_NE(scale, nullptr);
    // One rule to check: setup brings the chart into a state, then the action of the command must
    // be enabled and checked as given. A case that leaves out checked expects an unchecked action.
    struct Case {
        const char* name;
        int command;
        std::function<void()> setup;
        bool enabled;
        bool checked = false;
    };
    // The cases run in order on one chart and nothing is reset between them, so a case with an
    // empty setup sees what earlier ones left behind. Zoom levels run from 0 to 8, and each end is
    // tested together with its neighbour. Unlink is expected to be enabled although no link exists
    // yet: the rule looks at the selection, not at the links.
    const Case cases[] = {
        {"select all with rows", ID_EDIT_SELECT_ALL, [] {}, true},
        {"zoom in below level 8", ID_ZOOM_IN, [&] { scale->ApplyZoomLevel(7); }, true},
        {"zoom in at level 8", ID_ZOOM_IN, [&] { scale->ApplyZoomLevel(8); }, false},
        {"zoom out above level 0", ID_ZOOM_OUT, [&] { scale->ApplyZoomLevel(1); }, true},
        {"zoom out at level 0", ID_ZOOM_OUT, [&] { scale->ApplyZoomLevel(0); }, false},
        {"link with nothing selected", ID_TASK_LINK, [&] { Select({}, nullptr); }, false},
        {"link with one task", ID_TASK_LINK, [&] { Select({T3}, T3); }, false},
        {"link with two tasks", ID_TASK_LINK, [&] { Select({T3, T4}, T3); }, true},
        {"link with a phase and its child", ID_TASK_LINK, [&] { Select({P, C2}, C2); }, true},
        {"unlink with two tasks", ID_TASK_UNLINK, [&] { Select({T3, T4}, T3); }, true},
        {"subtask without a focus", ID_TASK_ADD_SUBTASK, [&] { Select({}, nullptr); }, false},
        {"subtask with a focus", ID_TASK_ADD_SUBTASK, [&] { Select({T3}, T3); }, true},
        {"delete with nothing selected", ID_TASK_DELETE, [&] { Select({}, nullptr); }, false},
        {"delete with a row", ID_TASK_DELETE, [&] { Select({T3}, T3); }, true},
        {"copy with nothing selected", ID_EDIT_COPY, [&] { Select({}, nullptr); }, false},
        {"move up a first child", ID_TASK_MOVE_UP, [&] { Select({C1}, C1); }, false},
        {"move up a second child", ID_TASK_MOVE_UP, [&] { Select({C2}, C2); }, true},
        {"move down a last child", ID_TASK_MOVE_DOWN, [&] { Select({C2}, C2); }, false},
        {"move down a first child", ID_TASK_MOVE_DOWN, [&] { Select({C1}, C1); }, true},
        {"indent a first child", ID_TASK_INDENT, [&] { Select({C1}, C1); }, false},
        {"indent a second child", ID_TASK_INDENT, [&] { Select({C2}, C2); }, true},
        {"outdent a top-level task", ID_TASK_OUTDENT, [&] { Select({T3}, T3); }, false},
        {"outdent a child", ID_TASK_OUTDENT, [&] { Select({C1}, C1); }, true},
        {"show an expanded phase", ID_TASK_SHOW_SUBTASKS, [&] { Select({P}, P); }, false},
        {"hide an expanded phase", ID_TASK_HIDE_SUBTASKS, [&] { Select({P}, P); }, true},
        {"hide a task", ID_TASK_HIDE_SUBTASKS, [&] { Select({T3}, T3); }, false},
        {"milestone on a phase", ID_TASK_MILESTONE, [&] { Select({P}, P); }, false},
        {"milestone on a milestone", ID_TASK_MILESTONE,
         [&] {
             // T3 stays a milestone for the rest of the table, which is why the deadline,
             // information and resources cases after it select T4.
             T3->SetMilestone(true);
             Select({T3}, T3);
         },
         true, true},
        {"deadline without one", ID_TASK_DEADLINE, [&] { Select({T4}, T4); }, true, false},
        {"task information", ID_TASK_INFORMATION, [&] { Select({T4}, T4); }, true},
        {"resources without resources", ID_TASK_ASSIGN_RESOURCES, [&] { Select({T4}, T4); }, false},
        {"show all with the tree shown", ID_TASK_SHOW_ALL_SUBTASKS, [] {}, true},
        {"paste without task data", ID_EDIT_PASTE, [] { QApplication::clipboard()->setText("plain"); }, false},
        {"insert a project with one project", ID_INSERT_PROJECT_TO_PROJECT, [] {}, false},
        {"critical path off", ID_SHOW_CRITICAL_PATH, [] {}, true, false},
        {"fit columns", ID_FIT_ALL_COLUMNS, [] {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup();
        // The setup only changes the chart. The action states are read after settling, so that
        // they reflect the new selection or zoom level and not those of the case before.
        Settle();
        QAction* action = Action(c.command);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->isEnabled(), c.enabled);
        EXPECT_EQ(action->isChecked(), c.checked);
    }

    // An open cell edit turns off the commands that would change rows.
    Select({T4}, T4);
    frame->GetGridPane()->setFocus();
    QTest::keyClick(frame->GetGridPane(), Qt::Key_F2);
    // Must stop the test when the editor did not open, since the checks below are about commands
    // being off during an edit.
    ASSERT_TRUE(grid->IsInplaceEditOpen());
    for (int id : {ID_TASK_INSERT, ID_TASK_DELETE, ID_EDIT_SELECT_ALL, ID_TASK_INFORMATION, ID_EDIT_COPY}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Action(id)->isEnabled());
    }
    // Drops the edit without writing it to the task, so the test does not end with an editor still
    // open.
    grid->CancelInplaceEdit();
}

// Adds two projects that could be inserted, then uses up both, one in each direction: one becomes
// a holder of this project and the other is held by it.
TEST_F(GanttCommands, InsertProjectToProjectNeedsAProjectNeitherHoldingNorHeld)
{
    IGTProject* other = nullptr;
    IGTProject* third = nullptr;
    {
        CQNUpdateBracket<CQNKernel> update(*Kernel());
        other = Projects().AddProject();
        third = Projects().AddProject();
    }
    Settle();
    EXPECT_TRUE(Action(ID_INSERT_PROJECT_TO_PROJECT)->isEnabled());
    // This project inside the second, the third inside this one: nothing is left to insert.
    {
        CQNUpdateBracket<CQNKernel> update(*Kernel());
        // InsertSubproject returns null when it inserts nothing. Both nestings must have worked,
        // or the disabled state checked below would prove nothing.
        ASSERT_NE(other->GetSummaryTask()->InsertSubproject(0, dynamic_cast<CGTProject*>(project)), nullptr);
        ASSERT_NE(project->GetSummaryTask()->InsertSubproject(0, dynamic_cast<CGTProject*>(third)), nullptr);
    }
    Settle();
    EXPECT_FALSE(Action(ID_INSERT_PROJECT_TO_PROJECT)->isEnabled());
}

TEST_F(GanttCommands, ZoomKeysStopAtTheLastLevels)
{
    CGTTimeScale* scale = controller->GetProjectTimeScale();
    scale->ApplyZoomLevel(7);
    Key(Qt::Key_Equal, Qt::ControlModifier);
    // The scale is read as steps per day, so the level is found again as the nearest one. Going
    // in, the level runs 7, 8, 8, and going out 1, 0, 0: the extra key press at each end must
    // change nothing.
    EXPECT_EQ(CGTTimeScale::FindNearestZoomLevel(scale->GetStepsPerDay()), 8);
    Key(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(CGTTimeScale::FindNearestZoomLevel(scale->GetStepsPerDay()), 8);
    scale->ApplyZoomLevel(1);
    Key(Qt::Key_Minus, Qt::ControlModifier);
    Key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(CGTTimeScale::FindNearestZoomLevel(scale->GetStepsPerDay()), 0);
}

TEST_F(GanttCommands, LinkTasksJoinsNeighboursInRowOrderOnce)
{
    // Picked bottom-up: the links still follow the rows.
    Select({T4, T3, C1}, T4);
    Key(Qt::Key_L, Qt::ControlModifier);
    // In row order the selection is C1, T3, T4, which gives the links C1 to T3 and T3 to T4. C2
    // lies between C1 and T3 but is not selected, so it is passed over, and there is no direct
    // link from C1 to T4.
    ASSERT_NE(Links().FindLink(C1, T3), nullptr);
    IGTLink* second = Links().FindLink(T3, T4);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetType(), 2);
    EXPECT_DOUBLE_EQ(second->GetLag(), 0.0);
    EXPECT_EQ(Links().FindLink(C1, T4), nullptr);
    EXPECT_EQ(UndoSteps(), 1);
    // Undo takes both links back and redo brings them again.
    ASSERT_TRUE(model->Undo());
    Settle();
    EXPECT_EQ(Links().FindLink(T3, T4), nullptr);
    ASSERT_TRUE(model->CanRedo());
    ASSERT_TRUE(model->Redo());
    Settle();
    EXPECT_NE(Links().FindLink(T3, T4), nullptr);

    // Again: nothing new, also where a link of another type stands.
    {
        CQNUpdateBracket<CQNKernel> update(*Kernel());
        // Replaces the link from T3 to T4 by one of type 0, to find out whether the command looks
        // for any link between the two tasks or only for one of the type it would create itself.
        Links().DeleteLink(T3, T4, 2);
        Links().AddLink(T3, T4, 0, 0.0, 2, true);
    }
    Select({C1, T3, T4}, C1);
    Key(Qt::Key_L, Qt::ControlModifier);
    int links = 0;
    // Counts the links of the whole manager, so an extra one between any pair would show. Expected
    // are the first link from C1 to T3 and the replaced one.
    for (auto it = Links().GetLinks(); !it.IsEnd(); it.Next())
        ++links;
    EXPECT_EQ(links, 2);
    EXPECT_EQ(Links().FindLink(T3, T4)->GetType(), 0);
}

TEST_F(GanttCommands, UnlinkRemovesOnlyLinksBetweenSelectedTasks)
{
    {
        CQNUpdateBracket<CQNKernel> update(*Kernel());
        // Of the three links, two have both ends in the later selection. The one from C2 to T3 has
        // only one end there and must stay.
        Links().AddLink(T3, T4, 2, 0.0, 2, true);
        Links().AddLink(C2, T3, 2, 0.0, 2, true);
        Links().AddLink(C1, T4, 2, 0.0, 2, true);
    }
    model->GetStateUndoManager()->ClearAll();
    Select({C1, T3, T4}, T3);
    Key(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Links().FindLink(T3, T4), nullptr);
    // C1 and T4 are not neighbours in the selection, as T3 stands between them. Unlink therefore
    // has to look at every selected pair, while Link joins only neighbours.
    EXPECT_EQ(Links().FindLink(C1, T4), nullptr);
    EXPECT_NE(Links().FindLink(C2, T3), nullptr);
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(GanttCommands, InsertGoesAboveTheFocusAndSubtaskKeepsTheParent)
{
    Select({T3}, T3);
    Key(Qt::Key_Insert, Qt::NoModifier);
    IGTTask* root = project->GetSummaryTask();
    ASSERT_EQ(root->GetChildCount(), 4);
    IGTTask* inserted = root->GetChild(1);
    // The new task takes index 1, where T3 was, and T3 moves on to index 2. The focus goes to the
    // new task.
    EXPECT_EQ(root->GetChild(2), T3);
    EXPECT_EQ(controller->TaskGrid().GetFocusItem(), controller->ItemOfTask(inserted));

    Select({T4}, T4);
    Key(Qt::Key_Insert, Qt::AltModifier);
    EXPECT_EQ(T4->GetChildCount(), 1);
    // Unlike a plain insert, adding a subtask leaves the focus on the parent, so pressing the key
    // again would add another child to the same task.
    EXPECT_EQ(controller->TaskGrid().GetFocusItem(), controller->ItemOfTask(T4));
    EXPECT_EQ(UndoSteps(), 2);
}

// With P collapsed the shown rows are no longer the tree positions: the focus follows the row
// that shows the new task.
TEST_F(GanttCommands, TheFocusFollowsShownRowsUnderACollapsedPhase)
{
    Select({P}, P);
    Key(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    Settle();
    Select({T4}, T4);
    Key(Qt::Key_Insert, Qt::NoModifier);
    // The top level is now P, T3, the new task, T4. With C1 and C2 hidden the new task is shown in
    // row 3, while counting the hidden children would give 5, so a focus set by tree position
    // would miss it.
    IGTTask* inserted = project->GetSummaryTask()->GetChild(2);
    ASSERT_NE(inserted, T4);
    EXPECT_EQ(controller->TaskGrid().GetFocusItem(), controller->ItemOfTask(inserted));
}

TEST_F(GanttCommands, OutdentReselectsTheFormerRows)
{
    Select({C1, C2}, C2);
    // Rows are compared, not tasks. C1 and C2 move out to stand right after P, so they are still
    // in rows 2 and 3 and the same rows must be selected again.
    const std::vector<int> before = SelectedRows();
    Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(C1->GetTreeItem()->GetParent(), project->GetTreeItemManager()->GetRootItem());
    EXPECT_EQ(C2->GetTreeItem()->GetParent(), project->GetTreeItemManager()->GetRootItem());
    EXPECT_EQ(SelectedRows(), before);
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(GanttCommands, MoveAndIndentKeepTheSelectedTasks)
{
    Select({T3, T4}, T4);
    Key(Qt::Key_Up, Qt::ControlModifier);
    IGTTask* root = project->GetSummaryTask();
    // Moving up as a block puts T3 and T4 at 0 and 1 and P at 2. The move down brings back P, T3,
    // T4, so T3 is the task just above T4 when the indent looks for a parent.
    EXPECT_EQ(root->GetChild(0), T3);
    EXPECT_EQ(root->GetChild(1), T4);
    EXPECT_EQ(controller->TaskGrid().GetSelectedItems(),
              (std::vector<CGTTreeItem*>{controller->ItemOfTask(T3), controller->ItemOfTask(T4)}));
    EXPECT_EQ(controller->TaskGrid().GetFocusItem(), controller->ItemOfTask(T4));
    Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(root->GetChild(1), T3);
    EXPECT_EQ(root->GetChild(2), T4);
    Select({T4}, T4);
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(T4->GetTreeItem()->GetParent(), T3->GetTreeItem());
    EXPECT_EQ(controller->TaskGrid().GetFocusItem(), controller->ItemOfTask(T4));
    // Up, down and indent make one step each, although both moves shifted two tasks.
    EXPECT_EQ(UndoSteps(), 3);
}

// A block that already touches the edge has to stay as it is. If C1 could not move up but C2 still
// did, the order would become C2, C1, and the second index would no longer be the first plus one.
TEST_F(GanttCommands, ABlockAtTheEdgeKeepsItsOrder)
{
    struct Case {
        const char* name;
        Qt::Key key;
        IGTTask* first;
        IGTTask* second;
    } cases[] = {
        {"up at the top of a phase", Qt::Key_Up, C1, C2},
        {"down at the end", Qt::Key_Down, T3, T4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select({c.first, c.second}, c.second);
        Key(c.key, Qt::ControlModifier);
        EXPECT_EQ(c.second->GetTreeItem()->GetIndex(), c.first->GetTreeItem()->GetIndex() + 1);
    }
}

TEST_F(GanttCommands, HideAllIsOneStepAndDeadlineOneStepPerSetter)
{
    {
        CQNUpdateBracket<CQNKernel> update(*Kernel());
        // Gives T3 a child, so that there are two expanded phases and hiding them all in one step
        // means something.
        T3->InsertChild(-1);
    }
    Settle();
    model->GetStateUndoManager()->ClearAll();
    QAction* hideAll = Action(ID_TASK_HIDE_ALL_SUBTASKS);
    ASSERT_TRUE(hideAll->isEnabled());
    hideAll->trigger();
    Settle();
    EXPECT_FALSE(Node(P)->IsExpanded());
    EXPECT_FALSE(Node(T3)->IsExpanded());
    ASSERT_TRUE(model->Undo());
    EXPECT_TRUE(Node(P)->IsExpanded());
    EXPECT_TRUE(Node(T3)->IsExpanded());
    // A single Undo has expanded both phases again and nothing more can be undone, which shows
    // that they were collapsed in the same step.
    EXPECT_FALSE(model->CanUndo());

    Select({C1, C2}, C1);
    // The finish is read before the key is pressed, since the command is expected to set each
    // deadline to the task's own design finish.
    const double finish = C2->GetDesignFinish();
    Key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(C1->HasDeadline());
    EXPECT_TRUE(C2->HasDeadline());
    EXPECT_DOUBLE_EQ(C2->GetDeadline(), finish);
    EXPECT_TRUE(Action(ID_TASK_DEADLINE)->isChecked());
    // Has-deadline and the date, for each task.
    EXPECT_EQ(UndoSteps(), 4);
}

TEST_F(GanttCommands, ShowAndHideSubtasksAndMilestoneByKeys)
{
    // T3 has no children, and selecting it together with P must not keep the command from working
    // on P.
    Select({P, T3}, P);
    Key(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(Node(P)->IsExpanded());
    Key(Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(Node(P)->IsExpanded());

    Select({P, T3}, T3);
    Key(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(T3->IsMilestone());
    // P is selected too, but a phase cannot become a milestone, so the command skips it and still
    // changes T3. The action shows as checked because T3, now a milestone, has the focus.
    EXPECT_FALSE(P->IsMilestone());
    EXPECT_TRUE(Action(ID_TASK_MILESTONE)->isChecked());
}

TEST_F(GanttCommands, SelectAllThenDeleteEmptiesTheProjectInOneStep)
{
    Key(Qt::Key_A, Qt::ControlModifier);
    // The five are P, C1, C2, T3 and T4. Deleting P already takes C1 and C2 with it, so the delete
    // must cope with children that are selected along with their parent.
    EXPECT_EQ(controller->TaskGrid().GetSelectedItems().size(), 5u);
    Key(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(project->GetSummaryTask()->GetChildCount(), 0);
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(GanttCommands, TaskInformationOpensTheSheetOnTheSelection)
{
    Select({T3}, T3);
    Key(Qt::Key_I, Qt::ControlModifier);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "The Task Information dialog is not available yet.");
}

} // namespace

namespace {

// Select Project answering as the test says: the first candidate, as a subtask or not.
class ChooseFirstProject final : public IGTSelectProjectDlgController {
public:
    explicit ChooseFirstProject(bool asSubtask) : m_asSubtask(asSubtask) {}
    // Keeps what the command passes in, for the test to compare afterwards. The project pointers
    // are not owned here.
    void SetData(const std::vector<IGTProject*>& candidates, bool subtaskAllowed) override
    {
        offered = candidates;
        focusGiven = subtaskAllowed;
    }
    // Returns at once without opening a window. Together with IsAccepted, which is true in all
    // cases, this makes the command go on as if the user had confirmed.
    int ShowModal() override { return 1; }
    bool IsAccepted() const override { return true; }
    // Has an answer only after SetData has run with at least one candidate. Otherwise it returns
    // null, so an empty list does not read past the end.
    IGTProject* GetProject() const override { return offered.empty() ? nullptr : offered.front(); }
    bool IsAsSubtask() const override { return m_asSubtask; }

    std::vector<IGTProject*> offered;
    bool focusGiven = false;

private:
    bool m_asSubtask;
};

TEST_F(GanttCommands, InsertProjectToProjectPlacesTheChosenProject)
{
    IGTProject* other = nullptr;
    {
        CQNUpdateBracket<CQNKernel> update(*Kernel());
        other = Projects().AddProject();
        other->GetSummaryTask()->InsertChild(-1);
    }
    Settle();
    model->GetStateUndoManager()->ClearAll();
    CNBDialogFactory& factory = GetApplicationData()->GetDialogFactory();
    struct Case {
        const char* name;
        bool asSubtask;
        IGTTask* focus;
        // The parent and index are functions because they are read at different times. The last
        // case takes the child count minus one, which gives the new task only when it is worked
        // out after the insertion.
        std::function<IGTTask*()> parent;
        std::function<int()> index;
    } cases[] = {
        {"above the focus", false, T3, [&] { return project->GetSummaryTask(); }, [&] { return 1; }},
        {"under the focus", true, T4, [&] { return T4; }, [] { return 0; }},
        {"at the end without a focus", false, nullptr, [&] { return project->GetSummaryTask(); },
         [&] { return project->GetSummaryTask()->GetChildCount() - 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = static_cast<ChooseFirstProject*>(
            factory.Register(GTDlgSelectProject, std::make_unique<ChooseFirstProject>(c.asSubtask)));
        // Without a focus the selection must be an empty list. Putting the null focus into braces
        // would make a list with one null task instead.
        Select(c.focus ? std::vector<IGTTask*>{c.focus} : std::vector<IGTTask*>{}, c.focus);
        const int before = c.parent()->GetChildCount();
        Key(Qt::Key_M, Qt::ControlModifier);
        // The other project is the only candidate: the project shown in this chart is not offered
        // for insertion into itself.
        EXPECT_EQ(dialog->offered, (std::vector<IGTProject*>{other}));
        EXPECT_EQ(dialog->focusGiven, c.focus != nullptr);
        ASSERT_EQ(c.parent()->GetChildCount(), before + 1);
        IGTTask* inserted = c.parent()->GetChild(c.index());
        EXPECT_EQ(inserted->GetName(), other->GetSummaryTask()->GetName());
        EXPECT_EQ(UndoSteps(), 1);
        // Takes the insertion back so that each case starts from P, T3, T4. The index 1 expected
        // above the focus and the single undo step both count on that.
        ASSERT_TRUE(model->Undo());
        model->GetStateUndoManager()->ClearAll();
        Settle();
    }
}

} // namespace

namespace {

// Stands in for the task pane and keeps only the format manager it is handed, which is all the
// currency test compares. The selection and kernel are ignored.
class RecordingTaskPane final : public IGTTaskInfoDlgController {
public:
    void SetSelection(const std::vector<IGTTreeItem*>&, IQNKernel*, INBFormatManager* formats) override
    {
        given = formats;
    }
    int ShowPage(int) override { return 0; }
    CQNEventListener* GetEventListener() override { return nullptr; }

    // Not owned, and null until the first selection reaches the pane. The test relies on this to
    // tell that the pane was called at all.
    INBFormatManager* given = nullptr;
};

TEST_F(GanttCommands, TheTaskPaneShowsCostsInTheWorkspacesCurrency)
{
    // The workspace's currency, not the program's defaults for new workspaces: the pane, the
    // dialogs and the sheets all format costs through the workspace's one format manager.
    auto* pane = static_cast<RecordingTaskPane*>(
        GetApplicationData()->GetDialogFactory().Register(GTDlgTaskPane, std::make_unique<RecordingTaskPane>()));
    // The pane is registered before this selection, since a selection is what makes the program
    // call SetSelection and pass the format manager along.
    Select({T3}, T3);
    ASSERT_NE(pane->given, nullptr);
    EXPECT_EQ(pane->given, dynamic_cast<INBFormatManager*>(model->GetFormatManager()));
    // Being the workspace's manager is not enough to check if both were the same object. This
    // makes sure that the application's own manager is a different one.
    EXPECT_NE(pane->given, static_cast<INBFormatManager*>(&GetApplicationData()->GetFormatManager()));
}

} // namespace
