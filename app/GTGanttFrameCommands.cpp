// The Gantt chart window's commands: the table from command id to the chart's task commands
// and their enabling.

#include "app/GTGanttFrame.h"
#include "appdata/GTCommandIds.h"
#include "appdata/GTTexts.h"
#include "controls/grid/QNGridControl.h"
#include "platform/QNQtText.h"
#include "views/gantt/GTGanttCommands.h"
#include "views/gantt/GTGanttController.h"

#include <QAction>
#include <QString>

#include <functional>
#include <vector>

namespace {

// One command of the chart: what it runs and when it is enabled (checked: its check mark).
struct GanttCommand {
    int id;
    // Gets the frame as well as the controller, for commands that the frame carries out itself.
    std::function<void(CGTGanttFrame&, CGTGanttController&)> run;
    // Answers whether the command is enabled. Tests without a check mark leave checked alone, so
    // the caller has to start it at false.
    std::function<bool(CGTGanttController&, bool& checked)> enabled;
};

// A task command and its enabling.
template <bool (CGTGanttCommands::*Test)() const>
bool CanTask(CGTGanttController& controller, bool&)
{
    // The test is a template argument, so each use makes a plain function that fits the enabled
    // member; the unnamed reference is the check mark, which stays untouched.
    return (controller.Commands().*Test)();
}

// The counterpart of CanTask for running: wraps a command without arguments so that it fits the
// run member. Commands that take an argument, such as ShowSubtasks(true), need a lambda instead.
template <void (CGTGanttCommands::*Run)()>
void Task(CGTGanttFrame&, CGTGanttController& controller)
{
    (controller.Commands().*Run)();
}

// The table is built on the first call and shared by all Gantt frames. Its entries hold no frame
// or controller; both are passed in at each call.
const std::vector<GanttCommand>& Commands()
{
    using C = CGTGanttController;
    using K = CGTGanttCommands;
    using F = CGTGanttFrame;
    // Delete goes through the frame's OnDeleteTasks rather than straight to the task commands, so
    // the menu obeys the same focus test as the key. Some commands share a test: inserting a task
    // and adding one at the end both ask CanInsertTask.
    static const std::vector<GanttCommand> commands = {
        {ID_EDIT_SELECT_ALL, [](F&, C& c) { c.TaskGrid().SelectAll(); },
         [](C& c, bool&) { return c.TaskGrid().CanSelectAll(); }},
        {ID_ZOOM_IN, Task<&K::ZoomIn>, CanTask<&K::CanZoomIn>},
        {ID_ZOOM_OUT, Task<&K::ZoomOut>, CanTask<&K::CanZoomOut>},
        {ID_TIMESCALE, Task<&K::EditTimescale>, CanTask<&K::CanEditTimescale>},
        {ID_COLUMN_CUSTOMIZATION, [](F&, C& c) { c.TaskGrid().CustomizeColumns(); },
         [](C& c, bool&) { return c.TaskGrid().CanCustomizeColumns(); }},
        {ID_TASK_LINK, Task<&K::LinkTasks>, CanTask<&K::CanLinkTasks>},
        {ID_TASK_UNLINK, Task<&K::UnlinkTasks>, CanTask<&K::CanLinkTasks>},
        {ID_INSERT_PROJECT_TO_PROJECT, Task<&K::InsertProjectToProject>, CanTask<&K::CanInsertProjectToProject>},
        {ID_TASK_INSERT, Task<&K::InsertTask>, CanTask<&K::CanInsertTask>},
        {ID_TASK_ADD_TO_END, Task<&K::AddTaskToEnd>, CanTask<&K::CanInsertTask>},
        {ID_TASK_ADD_SUBTASK, Task<&K::AddSubtask>, CanTask<&K::CanEditTask>},
        {ID_TASK_DELETE, [](F& f, C&) { f.OnDeleteTasks(); }, CanTask<&K::CanDeleteTasks>},
        {ID_TASK_MOVE_UP, Task<&K::MoveUp>, CanTask<&K::CanMoveUp>},
        {ID_TASK_MOVE_DOWN, Task<&K::MoveDown>, CanTask<&K::CanMoveDown>},
        {ID_TASK_INDENT, Task<&K::Indent>, CanTask<&K::CanIndent>},
        {ID_TASK_OUTDENT, Task<&K::Outdent>, CanTask<&K::CanOutdent>},
        {ID_TASK_SHOW_SUBTASKS, [](F&, C& c) { c.Commands().ShowSubtasks(true); },
         CanTask<&K::CanShowSubtasks>},
        {ID_TASK_HIDE_SUBTASKS, [](F&, C& c) { c.Commands().ShowSubtasks(false); },
         CanTask<&K::CanHideSubtasks>},
        {ID_TASK_SHOW_ALL_SUBTASKS, Task<&K::ShowAllSubtasks>, CanTask<&K::CanShowAllSubtasks>},
        {ID_TASK_HIDE_ALL_SUBTASKS, Task<&K::HideAllSubtasks>, CanTask<&K::CanShowAllSubtasks>},
        {ID_TASK_GOTO, Task<&K::GoToSelectedTask>, CanTask<&K::CanEditTask>},
        {ID_TASK_MILESTONE, Task<&K::ToggleMilestone>,
         [](C& c, bool& checked) { return c.Commands().GetMilestoneState(checked); }},
        {ID_TASK_DEADLINE, Task<&K::ToggleDeadline>,
         [](C& c, bool& checked) { return c.Commands().GetDeadlineState(checked); }},
        {ID_TASK_INFORMATION, [](F&, C& c) { c.Commands().ShowTaskDialog(GTTaskInfoPageGeneral); },
         CanTask<&K::CanEditTask>},
        {ID_TASK_ASSIGN_RESOURCES, [](F&, C& c) { c.Commands().ShowTaskDialog(GTTaskInfoPageResources); },
         CanTask<&K::CanAssignResources>},
        {ID_TASK_PREDECESSORS, [](F&, C& c) { c.Commands().ShowTaskDialog(GTTaskInfoPagePredecessors); },
         CanTask<&K::CanEditTask>},
        {ID_TASK_NOTES, [](F&, C& c) { c.Commands().ShowTaskDialog(GTTaskInfoPageNotes); },
         CanTask<&K::CanEditTask>},
        {ID_SHOW_CRITICAL_PATH, Task<&K::ToggleCriticalPath>,
         [](C& c, bool& checked) { return checked = c.Commands().IsCriticalPathShown(), true; }},
        {ID_EDIT_COPY, [](F&, C& c) { c.Clipboard().CopyTasks(); },
         [](C& c, bool&) { return c.Clipboard().CanCopy(); }},
        {ID_EDIT_CUT, [](F&, C& c) { c.Clipboard().CutTasks(); }, [](C& c, bool&) { return c.Clipboard().CanCopy(); }},
        {ID_EDIT_PASTE, [](F&, C& c) { c.Clipboard().PasteTasks(); },
         [](C& c, bool&) { return c.Clipboard().CanPaste(); }},
        {ID_FIT_ALL_COLUMNS,
         [](F&, C& c) {
             // The enabling test of this command is true without looking at the grid, so a missing
             // grid is dealt with here.
             if (CQNGridControl* grid = c.GetGridControl())
                 grid->FitColumnsToText();
         },
         [](C&, bool&) { return true; }},
    };
    return commands;
}

// Searches from the top and answers null for an id the chart does not handle. The pointer stays
// valid, as the table is static and never changed.
const GanttCommand* FindCommand(int id)
{
    for (const GanttCommand& command : Commands())
        if (command.id == id)
            return &command;
    return nullptr;
}

} // namespace

// The answer tells whether the id is one of the chart's, not whether anything ran: a known id
// gives true even without a controller.
bool CGTGanttFrame::OnFrameCommand(int commandId)
{
    const GanttCommand* command = FindCommand(commandId);
    if (!command)
        return false;
    if (CGTGanttController* controller = GetController())
        command->run(*this, *controller);
    return true;
}

bool CGTGanttFrame::UpdateFrameCommand(int commandId, QAction& action)
{
    const GanttCommand* command = FindCommand(commandId);
    if (!command)
        return false;
    // The texts are set before the enabling is worked out, so a disabled action gets them too.
    if (commandId == ID_TASK_INSERT)
        action.setText(FromU16(GTText::TaskInsert.Text()));
    else if (commandId == ID_TASK_DELETE)
        action.setText(FromU16(GTText::TaskDelete.Text()));
    CGTGanttController* controller = GetController();
    bool checked = false;
    // This call also fills in checked, so it must come before the check mark is set. Without a
    // controller the test is skipped and checked stays false, leaving the action disabled and
    // unmarked.
    action.setEnabled(controller && command->enabled(*controller, checked));
    if (action.isCheckable())
        action.setChecked(controller && checked);
    return true;
}

// TranslateKey has already dealt with plain Insert and Delete, so what arrives is Ctrl+C, Ctrl+V,
// Ctrl+X, Ctrl+Insert or Shift+Insert. The modifiers must come masked to Shift, Ctrl and Alt,
// because they are compared exactly.
void CGTGanttFrame::TranslateClipboardKey(int key, Qt::KeyboardModifiers modifiers)
{
    CGTGanttController* controller = GetController();
    if (!controller)
        return;
    CGTTaskClipboard& clipboard = controller->Clipboard();
    // Shift+Insert makes this true. Ctrl+Insert does not, is not X either, and so ends in the copy
    // branch below.
    const bool paste = key == Qt::Key_V || (key == Qt::Key_Insert && modifiers == Qt::ShiftModifier);
    if (paste) {
        if (clipboard.CanPaste())
            clipboard.PasteTasks();
    } else if (key == Qt::Key_X) {
        clipboard.CutTasks();
    } else if (clipboard.CanCopy()) {
        // Reached by Ctrl+C and Ctrl+Insert.
        clipboard.CopyTasks();
    }
}
