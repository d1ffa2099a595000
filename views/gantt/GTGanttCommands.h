#pragma once
// The Gantt chart's task commands and their enabling: inserting, deleting, moving, indenting
// and outdenting, linking, phases shown or hidden, milestones and deadlines, zoom and time
// scale, the task dialogs, other projects inserted as linked copies and the critical-path
// highlight. The chart window's command table calls these.
//
// Each command does nothing without a project or while the document prints; each Can*
// answers the command's enabling. Commands that change several tasks open one kernel update
// around all of them (one undo step); Milestone and Deadline call one setter per task. "No
// edit": no cell of the task grid is being edited.

#include "appdata/GTDialogControllers.h"

#include <cstdint>
#include <vector>

class CGTGanttController;
class CGTTreeItem;
class CQNGridControlRow;

class CGTGanttCommands {
public:
    explicit CGTGanttCommands(CGTGanttController& owner) : m_owner(owner) {}
    CGTGanttCommands(const CGTGanttCommands&) = delete;
    CGTGanttCommands& operator=(const CGTGanttCommands&) = delete;

    bool CanZoomIn() const;
    bool CanZoomOut() const;
    void ZoomIn();
    void ZoomOut();
    // The item of the items map's first entry, or null.
    CGTTreeItem* FirstItem() const;
    bool CanEditTimescale() const;
    void EditTimescale();
    bool CanLinkTasks() const;
    // Consecutive selected tasks in row order, finish-to-start, lag 0; an existing link of any
    // type between two of them is kept.
    void LinkTasks();
    // The links whose both ends are selected; walks only the selected tasks' own links.
    void UnlinkTasks();
    bool CanInsertProjectToProject() const;
    void InsertProjectToProject();
    bool CanInsertTask() const;
    // Above the focus task (the focus follows), else at the end of the project.
    void InsertTask();
    // Appends a task to the project's summary task and puts the focus on its name.
    void AddTaskToEnd();
    bool CanEditTask() const;
    // At the end of the focus task's children; the focus stays on the parent.
    void AddSubtask();
    void GoToSelectedTask();
    // The task sheet at a page.
    void ShowTaskDialog(EGTTaskInfoPage page);
    bool CanAssignResources() const;
    bool CanDeleteTasks() const;
    void DeleteSelectedTasks();
    bool CanMoveUp() const;
    bool CanMoveDown() const;
    // The selected tasks one place up or down among their siblings, the selection kept.
    void MoveUp();
    void MoveDown();
    bool CanIndent() const;
    bool CanOutdent() const;
    void Indent();
    // The same shown rows are selected again afterwards.
    void Outdent();
    bool CanShowSubtasks() const;
    bool CanHideSubtasks() const;
    bool CanShowAllSubtasks() const;
    // The selected phases' rows expanded or collapsed.
    void ShowSubtasks(bool show);
    void ShowAllSubtasks();
    // Collapses every phase's row as one undo step.
    void HideAllSubtasks();
    // Enabled, with the check state of the focus task.
    bool GetMilestoneState(bool& checked) const;
    bool GetDeadlineState(bool& checked) const;
    // Each selected task's milestone flag turned over; a phase refuses it.
    void ToggleMilestone();
    void ToggleDeadline();
    bool IsCriticalPathShown() const;
    void ToggleCriticalPath();
    // Moves the items of rows dropped in the grid under the target node's item at index, as
    // one undo step; a task of another project is refused with a message.
    void OnRowsDropped(const std::vector<CQNGridControlRow*>& rows, std::int32_t index, std::int32_t targetId);

private:
    // Bars laid out on the new scale, the chart scrolled to the focus task.
    void AfterZoom();

    CGTGanttController& m_owner;
};
