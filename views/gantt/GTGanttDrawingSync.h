#pragma once
// The Gantt chart's drawing kept in step with its task grid: one vertical scroll for both
// views, the content and time range that grow while the user scrolls sideways, the selections
// of grid and drawing following each other and reaching the panes, and the user's drags on
// the drawing (bar ends, completion, deadlines, moves and links) turned into model edits.
//
// A part of its CGTGanttController, which stays the listener of both views and of the draw
// kernel's events and hands them here.

#include "drawing/interaction/QNDDrawKernelEvent.h"

#include <cstdint>
#include <map>

class CGTGanttController;
class CQNBroadcaster;
class CQNNotification;

class CGTGanttDrawingSync {
public:
    explicit CGTGanttDrawingSync(CGTGanttController& owner);
    CGTGanttDrawingSync(const CGTGanttDrawingSync&) = delete;
    CGTGanttDrawingSync& operator=(const CGTGanttDrawingSync&) = delete;

    // Scroll, size and key notifications of the two views; false when not one of them.
    bool OnViewNotify(CQNBroadcaster* sender, CQNNotification* notification);
    std::int32_t AlignDrawingToGrid();
    void ScrollDrawingToGrid();
    void SetWeekStartOn(std::int32_t day);
    // The drawing follows the grid's selection: a selection made in the grid clears the
    // drawing's own.
    void SyncDrawing(bool selectionChanged);
    void PushSelectionToPanes();
    void PushSelectionToLineFormatPane();
    bool IsSelectionFromGrid() const { return m_selectionFromGrid; }

    // The draw kernel's events by id; -1 for an event it leaves alone.
    int OnDrawKernelEvent(CQNDDrawKernelEventListener::Event* event);
    int OnBarResized(CQNDDrawKernelEventListener::Event* event);
    int OnDeadlineDragged(CQNDDrawKernelEventListener::Event* event);
    int OnDrawingRightClick(CQNDDrawKernelEventListener::Event* event);
    int OnDrawSelectionChanged(CQNDDrawKernelEventListener::Event* event);
    int OnDrawDrawingsMoved(CQNDDrawKernelEventListener::Event* event);
    int OnDrawEndUserDrag(CQNDDrawKernelEventListener::Event* event);
    int OnDrawTaskCompleteDrag(CQNDDrawKernelEventListener::Event* event);
    void ShowLinkResult(std::int32_t result);

private:
    using DrawHandler = int (CGTGanttDrawingSync::*)(CQNDDrawKernelEventListener::Event*);

    void BuildDrawEventMap();

    CGTGanttController& m_owner;
    std::map<std::int32_t, DrawHandler> m_drawEventMap;
    bool m_selectionFromGrid = true;
};
