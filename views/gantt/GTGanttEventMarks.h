#pragma once
// The first half of the Gantt chart's event cycle: each model event of a batch only ORs update
// bits into its controller's pending mark of a tree item or a link (refill, create, delete);
// the controller's end-of-batch pass applies them. An edited calendar repaints the chart at
// once, as the chart reads the calendars while it paints.

#include "kernel/QNKernelEventManager.h"

#include <cstdint>
#include <map>

class CGTGanttController;
class CGTLink;
class IGTTask;
class IGTTreeItem;

class CGTGanttEventMarks {
public:
    explicit CGTGanttEventMarks(CGTGanttController& owner);
    CGTGanttEventMarks(const CGTGanttEventMarks&) = delete;
    CGTGanttEventMarks& operator=(const CGTGanttEventMarks&) = delete;

    // Marks what the event names; -1 for an event the chart does not hear.
    int OnEvent(CQNEventListener::Event& event);
    // Items of other projects are left alone.
    void MarkItem(const IGTTreeItem* item, std::uint32_t bits);
    void MarkTask(const IGTTask* task, std::uint32_t bits);
    void MarkLink(CGTLink* link, std::uint32_t bits);

private:
    using ModelHandler = void (CGTGanttEventMarks::*)(CQNEventListener::Event&);

    void BuildEventMap();
    void OnTaskChanged(CQNEventListener::Event& event);
    void OnTaskDatesChanged(CQNEventListener::Event& event);
    void OnItemAdded(CQNEventListener::Event& event);
    void OnItemDeleted(CQNEventListener::Event& event);
    void OnItemParentChanged(CQNEventListener::Event& event);
    void OnItemShiftedLeft(CQNEventListener::Event& event);
    void OnItemShiftedRight(CQNEventListener::Event& event);
    void OnItemMoved(CQNEventListener::Event& event);
    void OnItemRenumbered(CQNEventListener::Event& event);
    void OnLinkAdded(CQNEventListener::Event& event);
    void OnLinkDeleted(CQNEventListener::Event& event);
    void OnLinkChanged(CQNEventListener::Event& event);
    void OnAssignmentChanged(CQNEventListener::Event& event);
    void OnAssignmentDeleted(CQNEventListener::Event& event);
    void OnAssignmentMoved(CQNEventListener::Event& event);
    void OnResourceChanged(CQNEventListener::Event& event);
    void OnCalendarChanged(CQNEventListener::Event& event);
    void Ignore(CQNEventListener::Event&) {}

    CGTGanttController& m_owner;
    std::map<std::int32_t, ModelHandler> m_eventMap;
};
