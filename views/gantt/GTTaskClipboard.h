#pragma once
// The Gantt chart's Copy, Cut and Paste: whole task subtrees with the styles of their rows
// and bars, through the clipboard format of tasks.

class CGTGanttController;

class CGTTaskClipboard {
public:
    explicit CGTTaskClipboard(CGTGanttController& owner) : m_owner(owner) {}
    CGTTaskClipboard(const CGTTaskClipboard&) = delete;
    CGTTaskClipboard& operator=(const CGTTaskClipboard&) = delete;

    bool CanCopy() const;
    bool CanPaste() const;
    void CopyTasks();
    // Before the focus task, else after the last top-level task; one undo step. A payload
    // that fails any check changes nothing.
    bool PasteTasks();
    void CutTasks();

private:
    CGTGanttController& m_owner;
};
