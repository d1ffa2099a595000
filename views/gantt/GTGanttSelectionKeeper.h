#pragma once
// Keeps a Gantt chart's selection across a change of its rows: the selected items and the
// focus item are taken when made and selected again, wherever their rows are then, when it
// goes. Items deleted meanwhile are left out.
//
//     { GanttSelectionKeeper keep(controller); ...move rows... }

#include "model/GTTreeItem.h"
#include "views/gantt/GTGanttController.h"

#include <vector>

class GanttSelectionKeeper {
public:
    explicit GanttSelectionKeeper(CGTGanttController& controller)
        : m_controller(controller), m_items(controller.TaskGrid().GetSelectedItems()),
          m_focus(controller.TaskGrid().GetFocusItem())
    {
    }
    ~GanttSelectionKeeper()
    {
        std::erase_if(m_items, [](const CGTTreeItem* item) { return IsGone(item); });
        m_controller.TaskGrid().SelectItems(m_items, IsGone(m_focus) ? nullptr : m_focus);
    }
    GanttSelectionKeeper(const GanttSelectionKeeper&) = delete;
    GanttSelectionKeeper& operator=(const GanttSelectionKeeper&) = delete;

private:
    static bool IsGone(const CGTTreeItem* item) { return !item || item->IsDeleted(); }

    CGTGanttController& m_controller;
    std::vector<CGTTreeItem*> m_items;
    CGTTreeItem* m_focus;
};
