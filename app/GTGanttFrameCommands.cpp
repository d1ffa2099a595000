// The Gantt chart window's commands: the table from command id to the controller's operation
// and enabling, and the loops over the selected tasks that the window runs itself.

#include "app/GTGanttFrame.h"
#include "app/VantrelProjectDoc.h"
#include "appdata/GTCommandIds.h"
#include "appdata/GTTexts.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlNode.h"
#include "kernel/QNKernel.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTDocument.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "platform/QNQtText.h"
#include "views/GTGanttController.h"
#include "views/GTGanttSelectionKeeper.h"

#include <QAction>
#include <QString>

#include <algorithm>
#include <functional>
#include <unordered_set>
#include <vector>

namespace {

// One command of the chart: what it runs and when it is enabled (checked: its check mark).
struct GanttCommand {
    int id;
    std::function<void(CGTGanttFrame&, CGTGanttController&)> run;
    std::function<bool(CGTGanttController&, bool& checked)> enabled;
};

template <bool (CGTGanttController::*Test)() const>
bool Can(CGTGanttController& controller, bool&)
{
    return (controller.*Test)();
}

template <void (CGTGanttController::*Run)()>
void Call(CGTGanttFrame&, CGTGanttController& controller)
{
    (controller.*Run)();
}

const std::vector<GanttCommand>& Commands()
{
    using C = CGTGanttController;
    using F = CGTGanttFrame;
    static const std::vector<GanttCommand> commands = {
        {ID_EDIT_SELECT_ALL, Call<&C::SelectAll>, Can<&C::CanSelectAll>},
        {ID_ZOOM_IN, Call<&C::ZoomIn>, Can<&C::CanZoomIn>},
        {ID_ZOOM_OUT, Call<&C::ZoomOut>, Can<&C::CanZoomOut>},
        {ID_TIMESCALE, Call<&C::EditTimescale>, Can<&C::CanEditTimescale>},
        {ID_COLUMN_CUSTOMIZATION, Call<&C::CustomizeColumns>, Can<&C::CanCustomizeColumns>},
        {ID_TASK_LINK, Call<&C::LinkTasks>, Can<&C::CanLinkTasks>},
        {ID_TASK_UNLINK, Call<&C::UnlinkTasks>, Can<&C::CanLinkTasks>},
        {ID_INSERT_PROJECT_TO_PROJECT, Call<&C::InsertProjectToProject>, Can<&C::CanInsertProjectToProject>},
        {ID_TASK_INSERT, Call<&C::InsertTask>, Can<&C::CanInsertTask>},
        {ID_TASK_ADD_TO_END, Call<&C::AddTaskToEnd>, Can<&C::CanInsertTask>},
        {ID_TASK_ADD_SUBTASK, Call<&C::AddSubtask>, Can<&C::CanEditTask>},
        {ID_TASK_DELETE, [](F& f, C&) { f.OnDeleteTasks(); }, Can<&C::CanDeleteTasks>},
        {ID_TASK_MOVE_UP, [](F& f, C&) { f.OnMoveUp(); }, Can<&C::CanMoveUp>},
        {ID_TASK_MOVE_DOWN, [](F& f, C&) { f.OnMoveDown(); }, Can<&C::CanMoveDown>},
        {ID_TASK_INDENT, [](F& f, C&) { f.OnIndent(); }, Can<&C::CanIndent>},
        {ID_TASK_OUTDENT, [](F& f, C&) { f.OnOutdent(); }, Can<&C::CanOutdent>},
        {ID_TASK_SHOW_SUBTASKS, [](F& f, C&) { f.OnShowSubtasks(true); }, Can<&C::CanShowSubtasks>},
        {ID_TASK_HIDE_SUBTASKS, [](F& f, C&) { f.OnShowSubtasks(false); }, Can<&C::CanHideSubtasks>},
        {ID_TASK_SHOW_ALL_SUBTASKS, [](F& f, C&) { f.OnShowAllSubtasks(); }, Can<&C::CanShowAllSubtasks>},
        {ID_TASK_HIDE_ALL_SUBTASKS, Call<&C::HideAllSubtasks>, Can<&C::CanShowAllSubtasks>},
        {ID_TASK_GOTO, Call<&C::GoToSelectedTask>, Can<&C::CanEditTask>},
        {ID_TASK_MILESTONE, [](F& f, C&) { f.OnMilestone(); },
         [](C& c, bool& checked) { return c.GetMilestoneState(checked); }},
        {ID_TASK_DEADLINE, Call<&C::ToggleDeadline>, [](C& c, bool& checked) { return c.GetDeadlineState(checked); }},
        {ID_TASK_INFORMATION, [](F&, C& c) { c.ShowTaskDialog(GTTaskInfoPageGeneral); }, Can<&C::CanEditTask>},
        {ID_TASK_ASSIGN_RESOURCES, [](F&, C& c) { c.ShowTaskDialog(GTTaskInfoPageResources); },
         Can<&C::CanAssignResources>},
        {ID_TASK_PREDECESSORS, [](F&, C& c) { c.ShowTaskDialog(GTTaskInfoPagePredecessors); }, Can<&C::CanEditTask>},
        {ID_TASK_NOTES, [](F&, C& c) { c.ShowTaskDialog(GTTaskInfoPageNotes); }, Can<&C::CanEditTask>},
        {ID_SHOW_CRITICAL_PATH, Call<&C::ToggleCriticalPath>,
         [](C& c, bool& checked) { return checked = c.IsCriticalPathShown(), true; }},
        {ID_EDIT_COPY, Call<&C::CopyTasks>, Can<&C::CanCopy>},
        {ID_EDIT_CUT, Call<&C::CutTasks>, Can<&C::CanCopy>},
        {ID_EDIT_PASTE, [](F&, C& c) { c.PasteTasks(); }, Can<&C::CanPaste>},
        {ID_FIT_ALL_COLUMNS,
         [](F&, C& c) {
             if (CQNGridControl* grid = c.GetGridControl())
                 grid->FitColumnsToText();
         },
         [](C&, bool&) { return true; }},
    };
    return commands;
}

const GanttCommand* FindCommand(int id)
{
    for (const GanttCommand& command : Commands())
        if (command.id == id)
            return &command;
    return nullptr;
}

} // namespace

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
    if (commandId == ID_TASK_INSERT)
        action.setText(FromU16(GTText::TaskInsert.Text()));
    else if (commandId == ID_TASK_DELETE)
        action.setText(FromU16(GTText::TaskDelete.Text()));
    CGTGanttController* controller = GetController();
    bool checked = false;
    action.setEnabled(controller && command->enabled(*controller, checked));
    if (action.isCheckable())
        action.setChecked(controller && checked);
    return true;
}

void CGTGanttFrame::TranslateClipboardKey(int key, Qt::KeyboardModifiers modifiers)
{
    CGTGanttController* controller = GetController();
    if (!controller)
        return;
    const bool paste = key == Qt::Key_V || (key == Qt::Key_Insert && modifiers == Qt::ShiftModifier);
    if (paste) {
        if (controller->CanPaste())
            controller->PasteTasks();
    } else if (key == Qt::Key_X) {
        controller->CutTasks();
    } else if (controller->CanCopy()) {
        controller->CopyTasks();
    }
}

namespace {

// The kernel of the frame's workspace, or null.
CQNKernel* KernelOf(CVantrelProjectDoc& document)
{
    CGTDocument* model = document.GetModelDocument();
    return model ? model->GetKernel() : nullptr;
}

// Runs step on each selected item (from the last up when reverse) inside one kernel update, so
// the command is one undo step, and selects the same tasks again afterwards.
void MoveSelected(CGTGanttController* controller, CQNKernel* kernel, bool reverse,
                  const std::function<void(CGTTreeItem&)>& step)
{
    if (!controller || !kernel || controller->IsDocumentBusy())
        return;
    std::vector<CGTTreeItem*> items = controller->GetSelectedItems();
    if (items.empty())
        return;
    if (reverse)
        std::reverse(items.begin(), items.end());
    GanttSelectionKeeper keep(*controller);
    {
        CQNUpdateBracket<CQNKernel> update(*kernel);
        for (CGTTreeItem* item : items)
            if (!item->IsDeleted())
                step(*item);
    }
    if (CQNGridControl* grid = controller->GetGridControl())
        grid->RebuildRowsNow();
}

} // namespace

void CGTGanttFrame::OnMoveUp()
{
    // A selected block already at the top stays as it is: a task under a selected task that
    // could not move does not move either, or the block would come out reversed.
    std::unordered_set<const IGTTreeItem*> stuck;
    MoveSelected(GetController(), KernelOf(m_document), false, [&stuck](CGTTreeItem& item) {
        const IGTTreeItem* parent = item.GetParent();
        const std::int32_t index = item.GetIndex();
        if (!parent || index <= 0 || stuck.count(parent->GetChild(index - 1)))
            stuck.insert(&item);
        else
            item.MoveUp();
    });
}

void CGTGanttFrame::OnMoveDown()
{
    std::unordered_set<const IGTTreeItem*> stuck; // as for Move Up, at the bottom
    MoveSelected(GetController(), KernelOf(m_document), true, [&stuck](CGTTreeItem& item) {
        const IGTTreeItem* parent = item.GetParent();
        const std::int32_t index = item.GetIndex();
        if (!parent || index >= parent->GetChildCount() - 1 || stuck.count(parent->GetChild(index + 1)))
            stuck.insert(&item);
        else
            item.MoveDown();
    });
}

void CGTGanttFrame::OnIndent()
{
    MoveSelected(GetController(), KernelOf(m_document), false, [](CGTTreeItem& item) {
        if (item.GetIndex() > 0)
            item.ShiftRight();
    });
}

void CGTGanttFrame::OnOutdent()
{
    CGTGanttController* controller = GetController();
    CQNKernel* kernel = KernelOf(m_document);
    if (!controller || !kernel || controller->IsDocumentBusy())
        return;
    // Rows as the grid shows them (a collapsed phase hides rows, so tree positions would not do).
    const std::int32_t focusRow = controller->ShownRowOf(controller->GetFocusItem());
    const std::vector<CGTTreeItem*> items = controller->GetSelectedItems();
    std::vector<std::int32_t> rows;
    for (const CGTTreeItem* item : items)
        rows.push_back(controller->ShownRowOf(item));
    bool moved = false;
    {
        CQNUpdateBracket<CQNKernel> update(*kernel);
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (IGTTreeItem* parent = (*it)->GetParent(); parent && parent->GetParent()) {
                (*it)->ShiftLeft();
                moved = true;
            }
    }
    if (moved)
        controller->ReselectRows(focusRow, rows);
}

void CGTGanttFrame::OnShowSubtasks(bool show)
{
    CGTGanttController* controller = GetController();
    CQNGridControl* grid = controller ? controller->GetGridControl() : nullptr;
    const CGTGanttControllerFields* maps = controller ? controller->ReadMaps() : nullptr;
    if (!grid || !maps || controller->IsDocumentBusy())
        return;
    for (CGTTreeItem* item : controller->GetSelectedItems()) {
        const SGTGanttItemEntry* entry = maps->items.find(item->GetID());
        IGTTask* task = item->GetTask();
        if (entry && entry->node && !entry->node->IsDeleted() && task && task->IsPhase())
            grid->SetNodeExpanded(entry->node, show);
    }
}

void CGTGanttFrame::OnShowAllSubtasks()
{
    CGTGanttController* controller = GetController();
    CQNGridControl* grid = controller ? controller->GetGridControl() : nullptr;
    if (!grid || controller->IsDocumentBusy())
        return;
    for (CQNGridControlNode* node : controller->PhaseNodes())
        grid->SetNodeExpanded(node, true);
}

void CGTGanttFrame::OnMilestone()
{
    CGTGanttController* controller = GetController();
    if (!controller || controller->IsDocumentBusy())
        return;
    // No bracket: each task's flag is an undo step of its own; a phase refuses it.
    for (CGTTreeItem* item : controller->GetSelectedItems())
        if (IGTTask* task = item->IsDeleted() ? nullptr : item->GetTask())
            task->SetMilestone(!task->IsMilestone());
}
