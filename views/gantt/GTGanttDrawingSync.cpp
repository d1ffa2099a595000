/*
 * Carries user actions between the Gantt drawing, the task grid, the model and the dialog panes.
 * Draw-kernel events come in through one table of handlers; a drag handler finds the bar's tree
 * item, turns the bar's position into a date and writes it to the task inside a kernel update,
 * redrawing the bar itself where the model may have nothing to report. Selection travels both
 * ways: the side being changed has its listener switched off meanwhile, and m_selectionFromGrid
 * remembers which side chose last. View notices keep the two vertical scroll positions equal and
 * widen the drawing's content and the time scale's range together.
 */
#include "views/gantt/GTGanttDrawingSync.h"

#include "appdata/GTApplicationData.h"
#include "appdata/GTDialogControllers.h"
#include "appdata/GTTaskData.h"
#include "appdata/GTTexts.h"
#include "appdata/QNPopupMenuController.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlNode.h"
#include "controls/grid/QNGridControlRow.h"
#include "drawing/kernel/QNDDrawView.h"
#include "drawing/kernel/QNDSelectionManager.h"
#include "format/NBFormatManager.h"
#include "framework/QNDurationUnit.h"
#include "framework/QNMessageBox.h"
#include "framework/QNStyle.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTAssignment.h"
#include "model/GTAssignmentManager.h"
#include "model/GTCalendarMS.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTClassID.h"
#include "model/GTDocument.h"
#include "model/GTLink.h"
#include "model/GTLinkManager.h"
#include "model/GTResource.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"
#include "views/gantt/GTBkgrDraw.h"
#include "views/gantt/GTGanttController.h"
#include "views/GTModelManagers.h"
#include "views/drawings/NBDGanttLink.h"
#include "views/drawings/NBDTaskDrawing.h"
#include "views/drawings/NBDrawKernel.h"
#include "views/drawings/NBGanttDrawManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

CGTGanttDrawingSync::CGTGanttDrawingSync(CGTGanttController& owner) : m_owner(owner)
{
    BuildDrawEventMap();
}

std::int32_t CGTGanttDrawingSync::AlignDrawingToGrid()
{
    ScrollDrawingToGrid();
    return 1;
}

// Copies only the vertical position: the drawing keeps its own horizontal one, since the grid's
// columns and the time axis scroll independently. Does nothing until both grid and drawing exist.
void CGTGanttDrawingSync::ScrollDrawingToGrid()
{
    CQNGridControl* grid = m_owner.GetGridControl();
    CNBGanttDrawManager* manager = m_owner.GetDrawManager();
    if (!grid || !manager)
        return;
    const CQNPoint own = manager->GetView().GetScrollPosition();
    const CQNPoint rows = grid->GetFrameworkView().GetScrollPosition();
    // Equal positions end the exchange. A scroll notice from either view aligns the other, so
    // without this test the two could keep answering each other.
    if (own.y != rows.y)
        manager->GetView().ScrollTo(own.x, rows.y);
}

// The time scale takes the day even when there is no drawing yet; the repaint is needed only for a
// chart that already exists.
void CGTGanttDrawingSync::SetWeekStartOn(std::int32_t day)
{
    if (CGTTimeScale* timeScale = m_owner.GetProjectTimeScale())
        timeScale->SetFirstWeekday(day);
    if (CNBGanttDrawManager* manager = m_owner.GetDrawManager())
        manager->InvalidateRect(nullptr);
}

// The drawing follows the grid's selection: a selection made in the grid clears the
// drawing's own.
void CGTGanttDrawingSync::SyncDrawing(bool selectionChanged)
{
    if (m_owner.IsDocumentBusy())
        return;
    // The panes are filled from the grid's selection, so this does not depend on a drawing being
    // there.
    if (selectionChanged)
        PushSelectionToPanes();
    // Must be set before the line format pane is filled below, which reads it to choose between
    // grid rows and bars.
    m_selectionFromGrid = true;
    CNBGanttDrawManager* manager = m_owner.GetDrawManager();
    if (!manager)
        return;
    // Deselecting with the listener on could come back as a selection change, and
    // OnDrawSelectionChanged would then clear the very grid selection that is being followed.
    m_owner.CQNDDrawKernelEventListener::Enable(false);
    // Each bar's selected flag goes with the list: a flag left set makes the next drag on
    // that bar a no-op until it is clicked.
    if (CQNDSelectionManager* selection = manager->GetSelectionManager())
        selection->DeselectAll();
    manager->InvalidateRect(nullptr);
    m_owner.CQNDDrawKernelEventListener::Enable(true);
    // Comes last, when the flag names the grid and the bars are deselected, so the pane receives
    // the styles of the selected rows.
    if (selectionChanged)
        PushSelectionToLineFormatPane();
}

// One handler per event id: a second assignment to the same id would replace the first. A new
// drawing event needs an entry here and a handler of the same signature.
void CGTGanttDrawingSync::BuildDrawEventMap()
{
    m_drawEventMap[DKE_RESIZE_DRAWING] = &CGTGanttDrawingSync::OnBarResized;
    m_drawEventMap[DKE_MOUSE_RIGHT_UP] = &CGTGanttDrawingSync::OnDrawingRightClick;
    m_drawEventMap[DKE_TASK_DEADLINE_UPDATE] = &CGTGanttDrawingSync::OnDeadlineDragged;
    m_drawEventMap[DKE_TASK_COMPLETE_UPDATE] = &CGTGanttDrawingSync::OnDrawTaskCompleteDrag;
    m_drawEventMap[DKE_MOVE_DRAWING] = &CGTGanttDrawingSync::OnDrawDrawingsMoved;
    m_drawEventMap[DKE_CHANGE_SELECTION] = &CGTGanttDrawingSync::OnDrawSelectionChanged;
    m_drawEventMap[DKE_END_USER_DRAG] = &CGTGanttDrawingSync::OnDrawEndUserDrag;
}

// A null event or an id without an entry in the map answers -1; otherwise the handler's own result
// is passed on.
int CGTGanttDrawingSync::OnDrawKernelEvent(CQNDDrawKernelEventListener::Event* event)
{
    const auto it = event ? m_drawEventMap.find(static_cast<std::int32_t>(event->GetID())) : m_drawEventMap.end();
    return it == m_drawEventMap.end() ? -1 : (this->*(it->second))(event);
}

// Takes a drag of the bar's right end: origin plus the event's new width is the finish, while the
// start stays as scheduled. The finish is held to a minimum, then the progress date is cut back to
// it if it lies beyond.
int CGTGanttDrawingSync::OnBarResized(CQNDDrawKernelEventListener::Event* event)
{
    auto* e = dynamic_cast<CQNDDrawKernelEventResizeDrawing*>(event);
    auto* bar = e ? dynamic_cast<CNBDTaskDrawing*>(e->GetDrawing()) : nullptr;
    CGTTreeItem* item = m_owner.Bars().FindItemOfDrawing(bar);
    IGTTask* task = item ? item->GetTask() : nullptr;
    CGTTimeScale* timeScale = m_owner.GetProjectTimeScale();
    if (!task || !timeScale || !m_owner.m_document)
        return 0;
    const double start = task->GetDesignStart();
    double finish = m_owner.Bars().SnapDate(bar->GetOrigin().x + e->GetWidth());
    double stepStart = 0.0;
    double stepEnd = 0.0;
    // Never before the end of the step that holds the start.
    if (timeScale->FindTick(start, stepStart, stepEnd))
        finish = std::max(finish, stepEnd);
    else
        finish = std::max(finish, start);
    // Read before the dates are written, so the limit below works on the progress as it stood.
    // With progress up to day 15 and a new finish on day 12, the completed part ends on day 12.
    const double complete = task->GetCompleteDate();
    {
        CQNUpdateBracket<CQNKernel> update(*m_owner.m_document->GetKernel());
        task->SetStartAndFinish(start, finish);
        task->SetCompleteDate(std::min(finish, complete));
    }
    // An end dropped on a day off leaves the scheduled dates as they were, and no dates
    // notice comes: the bar goes back to them here.
    if (!m_owner.IsDeleted() && m_owner.Bars().FindItemOfDrawing(bar) == item) {
        // Reached only if the controller still lives and the bar still belongs to the same item:
        // closing the update above can run a whole batch, which may delete rows or pair bars anew.
        CQNUpdateBracket<CNBGanttDrawManager> drawUpdate(m_owner.GetDrawManager());
        m_owner.Bars().UpdateTaskDrawing(bar, item);
    }
    return 0;
}

// Writes the dropped deadline marker to the task as a snapped date. The task's start and finish
// are not set here.
int CGTGanttDrawingSync::OnDeadlineDragged(CQNDDrawKernelEventListener::Event* event)
{
    auto* e = dynamic_cast<CNBDDrawKernelEventTaskDeadlineUpdate*>(event);
    INBDTaskDrawing* bar = e ? e->GetDrawing() : nullptr;
    CGTTreeItem* item = m_owner.Bars().FindItemOfDrawing(bar);
    IGTTask* task = item ? item->GetTask() : nullptr;
    auto* drawing = dynamic_cast<CNBDTaskDrawing*>(bar);
    if (!task || !drawing || !m_owner.m_document)
        return 0;
    // The offset counts from the bar's origin, not from the chart's: a bar at x 200 with offset 50
    // gives the date at x 250, which is then snapped.
    const double date = m_owner.Bars().SnapDate(drawing->GetOrigin().x + bar->GetDeadlineOffset());
    CQNUpdateBracket<CQNKernel> update(*m_owner.m_document->GetKernel());
    task->SetDeadline(date);
    return 0;
}

// Opens the menu for the band at the top of the chart only. A click below the band answers 0, one
// inside it answers 1 even if there is no menu controller.
int CGTGanttDrawingSync::OnDrawingRightClick(CQNDDrawKernelEventListener::Event* event)
{
    auto* e = dynamic_cast<CQNDDrawKernelEventMouseRightUp*>(event);
    CNBGanttDrawManager* manager = m_owner.GetDrawManager();
    CQNGridControl* grid = m_owner.GetGridControl();
    if (!e || !manager)
        return 0;
    // The band stays at the top of the window while the chart scrolls under it, so the click is
    // compared in client coordinates. The menu call below still gets the event's own coordinates.
    CQNPoint client(e->GetX(), e->GetY());
    manager->GetView().ViewToClient(client);
    CQNGridControlRow* header = grid ? grid->GetHeaderRow() : nullptr;
    // The grid's header row sets the band's height, so both sides agree; without a grid or header
    // the fixed height stands in.
    const double band = header ? header->GetHeight() : CGTGanttController::kHeaderHeight;
    if (client.y > band)
        return 0;
    if (IQNPopupMenuController* menus = GetPopupMenuController())
        menus->ShowPopupMenu(4, manager, static_cast<int>(e->GetX()), static_cast<int>(e->GetY()));
    return 1;
}

// Answers true for scroll, delegate and key notices of the two views, even when there is nothing
// to do for them, and false for any other sender or kind.
bool CGTGanttDrawingSync::OnViewNotify(CQNBroadcaster* sender, CQNNotification* notification)
{
    CQNGridControl* grid = m_owner.GetGridControl();
    CNBGanttDrawManager* manager = m_owner.GetDrawManager();
    if (!grid || !manager || !notification)
        return false;
    CQNView& gridView = grid->GetFrameworkView();
    CQNDDrawView& drawView = manager->GetView();
    const bool fromGrid = sender == &gridView;
    const bool fromDrawing = sender == &drawView;
    if (!fromGrid && !fromDrawing)
        return false;

    if (notification->IsKindOf(&QN_CLASS_RECORD(CQNNotificationScroll))) {
        auto& n = static_cast<CQNNotificationScroll&>(*notification);
        const CQNPoint at = drawView.GetScrollPosition();
        switch (n.GetKind()) {
        case 2: {
            // The header and the top band stay put: the strip under them is repainted.
            const double d = std::max(at.y - n.position, 0.0);
            CQNGridControlRow* header = grid->GetHeaderRow();
            // The band grows by the distance scrolled towards the top. With a 40 high header, the
            // drawing at 100 and a notice position of 70, d is 30 and the top 70 of both views are
            // repainted; in the other direction d is 0 and the band alone is.
            const double band = (header ? header->GetHeight() : CGTGanttController::kHeaderHeight) + d;
            for (CQNView* view : {static_cast<CQNView*>(&gridView), static_cast<CQNView*>(&drawView)}) {
                const CQNRect client = view->GetClientRect();
                view->InvalidateRect(CQNRect(client.left, client.top, client.right, client.top + band));
            }
            break;
        }
        case 4:
            // The view that scrolled leads and the other takes its vertical position, keeping its
            // own horizontal one.
            if (fromGrid) {
                AlignDrawingToGrid();
            } else {
                const CQNPoint own = gridView.GetScrollPosition();
                if (own.y != at.y)
                    gridView.ScrollTo(own.x, at.y);
            }
            break;
        case 3:
            if (fromDrawing && (n.step == 1 || n.step == 2)) {
                // Keeps one window width of content to the left of the position and two from it to
                // the right, growing only. With w 800, position 100 and content from 0 to 1500,
                // the left becomes -700 and the right 1700.
                const double w = drawView.GetClientRect().Width();
                CQNRect content = drawView.GetContentRect();
                bool changed = false;
                if (n.position - w < content.left) {
                    content.left = n.position - w;
                    changed = true;
                }
                if (n.position + 2.0 * w > content.right) {
                    content.right = n.position + 2.0 * w;
                    changed = true;
                }
                if (changed) {
                    drawView.SetContentRect(content);
                    // The time scale's range must cover the same span as the content rectangle, so
                    // both ends are converted back to dates.
                    if (CGTTimeScale* timeScale = m_owner.GetProjectTimeScale()) {
                        timeScale->SetRangeStart(timeScale->OffsetToDate(content.left));
                        timeScale->SetRangeEnd(timeScale->OffsetToDate(content.right));
                    }
                }
            }
            break;
        default:
            break;
        }
        return true;
    }
    if (notification->IsKindOf(&QN_CLASS_RECORD(CQNNotificationViewDelegate))) {
        auto& n = static_cast<CQNNotificationViewDelegate&>(*notification);
        if (n.GetKind() != 9 || !fromDrawing)
            return true;
        // Rebuilds the content from the controller's stored bounds rather than the view's present
        // rectangle, so room added by earlier scrolling is not piled up. With width 500, scroll
        // position 200 and bounds from 0 to 1000, the content runs from -500 to 2000.
        const double w = n.width;
        const CQNPoint at = drawView.GetScrollPosition();
        CQNRect content = m_owner.m_contentBounds;
        content.top = std::min(content.top, 0.0);
        content.left = std::min(at.x, content.left) - w;
        content.right = std::max(at.x, content.right) + 2.0 * w;
        // At least as deep as the grid's content, so the drawing can follow the grid down to its
        // last row even where no bar reaches that far.
        content.bottom = std::max(content.bottom, grid->GetContentBottom());
        if (CGTTimeScale* timeScale = m_owner.GetProjectTimeScale()) {
            timeScale->SetRangeStart(timeScale->OffsetToDate(content.left));
            timeScale->SetRangeEnd(timeScale->OffsetToDate(content.right));
        }
        drawView.SetContentRect(content);
        return true;
    }
    if (notification->IsKindOf(&QN_CLASS_RECORD(CQNNotificationKey))) {
        auto& n = static_cast<CQNNotificationKey&>(*notification);
        if (fromDrawing && n.GetKind() == 2 && n.key == 13)
            m_owner.Commands().AddTaskToEnd();
        return true;
    }
    return false;
}

// Reads the selection from the grid, whichever side made it. A selection made in the drawing must
// therefore be carried over to the grid rows before this is called. An empty selection is passed
// on too, which lets the panes drop what they showed.
void CGTGanttDrawingSync::PushSelectionToPanes()
{
    CGTApplicationData* app = GetApplicationData();
    if (!app || !m_owner.m_document)
        return;
    CNBDialogFactory& factory = app->GetDialogFactory();
    auto* taskPane = factory.Get<IGTTaskInfoDlgController>(GTDlgTaskPane);
    auto* notePane = factory.Get<IGTNoteDlgController>(GTDlgNotePane);
    auto* assignmentPane = factory.Get<IGTResourceAssignmentDlgController>(GTDlgResourceAssignment);
    // The selection is gathered (every row after Select All) only for a pane to show it.
    if (!taskPane && !notePane && !assignmentPane)
        return;
    std::vector<IGTTreeItem*> items;
    for (CGTTreeItem* item : m_owner.TaskGrid().GetSelectedItems())
        items.push_back(item);
    IQNKernel* kernel = m_owner.m_document->GetKernel();
    if (taskPane)
        taskPane->SetSelection(items, kernel, m_owner.Formats());
    if (notePane)
        notePane->SetSelection(items, kernel);
    if (assignmentPane)
        assignmentPane->SetSelection(items, kernel, true, false);
}

// Hands the pane the style holders of the last selection: row styles if the grid made it, bar
// styles if the drawing did. With nothing selected the pane receives an empty list.
void CGTGanttDrawingSync::PushSelectionToLineFormatPane()
{
    CGTApplicationData* app = GetApplicationData();
    auto* pane = app ? app->GetDialogFactory().Get<IGTLineDlgController>(GTDlgLineFormat) : nullptr;
    if (!pane)
        return;
    std::vector<IQNStyleContainer*> holders;
    if (m_selectionFromGrid) {
        CQNGridControl* grid = m_owner.GetGridControl();
        std::vector<int> rows;
        if (grid && grid->GetSelectedRows(rows))
            for (int index : rows)
                if (CQNGridControlRow* row = grid->GetLayoutRow(index))
                    holders.push_back(&row->GetStyleContainer());
    } else if (CNBGanttDrawManager* manager = m_owner.GetDrawManager()) {
        // Only task bars count here; a selected connector or other drawing is passed over.
        if (CQNDSelectionManager* selection = manager->GetSelectionManager())
            for (std::size_t i = 0; i < selection->Count(); ++i)
                if (dynamic_cast<CNBDTaskDrawing*>(selection->At(i)))
                    if (auto* holder = dynamic_cast<IQNStyleContainer*>(selection->At(i)))
                        holders.push_back(holder);
    }
    pane->SetSelection(m_owner.m_document, holders);
}

// Carries the drawing's selection to the grid by position: rows and bars share the vertical axis,
// so the row under a bar's middle is the bar's row. The panes are filled last, from the finished
// grid selection.
int CGTGanttDrawingSync::OnDrawSelectionChanged(CQNDDrawKernelEventListener::Event*)
{
    CQNGridControl* grid = m_owner.GetGridControl();
    CNBGanttDrawManager* manager = m_owner.GetDrawManager();
    if (!grid || !manager)
        return 0;
    m_selectionFromGrid = false;
    // The grid's own selection notices caused here are not heard.
    m_owner.CQNListener::Enable(false);
    grid->ClearSelection();
    bool first = true;
    if (CQNDSelectionManager* selection = manager->GetSelectionManager())
        for (std::size_t i = 0; i < selection->Count(); ++i) {
            auto* drawing = dynamic_cast<CQNDDrawing*>(selection->At(i));
            if (!drawing)
                continue;
            // The middle keeps clear of row borders: a bar at y 60 that is 20 high asks for the
            // row at 70.
            const double y = drawing->GetOrigin().y + drawing->GetSize().cy / 2.0;
            int row = -1;
            grid->RowFromPoint(std::clamp(y, 0.0, std::max(grid->GetContentBottom() - 1.0, 0.0)), row, true);
            // Drops both a miss, where row is still -1, and the fixed rows at the top. In the
            // lookup above, the inner max keeps the upper limit at 0 for an empty grid, because
            // std::clamp needs limits in order.
            if (row < grid->GetFixedRowCount())
                continue;
            // The first bar that has a row sets the focus cell, and later ones add ranges to it.
            // Skipped bars leave the flag alone, so a miss at the start does not cost the focus.
            if (first)
                grid->SetFocusCell(row, GTTaskColumnName, true, true);
            else
                grid->AddRange(CQNGridSelectionRange{row, GTTaskColumnName, row, GTTaskColumnName, true});
            first = false;
        }
    // Flushed while the listener is still off; a change left pending until after it is switched on
    // would be heard as a selection made in the grid.
    grid->FlushSelectionChange();
    m_owner.TaskGrid().RememberSelection();
    manager->InvalidateRect(nullptr);
    m_owner.CQNListener::Enable(true);
    PushSelectionToPanes();
    PushSelectionToLineFormatPane();
    return 0;
}

int CGTGanttDrawingSync::OnDrawTaskCompleteDrag(CQNDDrawKernelEventListener::Event* event)
{
    auto* e = dynamic_cast<CNBDDrawKernelEventTaskCompleteUpdate*>(event);
    INBDTaskDrawing* bar = e ? e->GetDrawing() : nullptr;
    auto* drawing = dynamic_cast<CNBDTaskDrawing*>(bar);
    CGTTreeItem* item = m_owner.Bars().FindItemOfDrawing(bar);
    IGTTask* task = item ? item->GetTask() : nullptr;
    if (!task || !drawing || !m_owner.m_document)
        return 0;
    // The completion position counts from the bar's origin, as the deadline's does, so the origin
    // is added before snapping.
    const double date = m_owner.Bars().SnapDate(drawing->GetOrigin().x + bar->GetCompleteX());
    const double before = task->GetComplete();
    {
        CQNUpdateBracket<CQNKernel> update(*m_owner.m_document->GetKernel());
        task->SetCompleteDate(date);
    }
    // Unchanged progress means the model has no new value to draw, for instance when the drop
    // snaps back to the old date. The dragged bar is then put right here.
    if (task->GetComplete() == before)
        m_owner.Bars().UpdateTaskDrawing(bar, item);
    return 0;
}

// Moves the dropped bars' tasks in one update, so a drag of many bars is handled as one batch. An
// ordinary task shifts by the difference of dates; a phase shifts the tasks under it by working
// time.
int CGTGanttDrawingSync::OnDrawDrawingsMoved(CQNDDrawKernelEventListener::Event* event)
{
    auto* e = dynamic_cast<CQNDDrawKernelEventMoveDrawing*>(event);
    CGTTimeScale* timeScale = m_owner.GetProjectTimeScale();
    if (!e || !m_owner.m_document || !timeScale)
        return 0;
    auto* calendars = GTModelManager<IGTCalendarManagerMS>(m_owner.m_document, kGTClassCalendarManagerMS);
    const IGTCalendarMS* calendar = calendars ? calendars->GetStandardCalendar() : nullptr;
    CQNUpdateBracket<CQNKernel> update(*m_owner.m_document->GetKernel());
    for (const CDrawKernelDataEventEntry& moved : e->GetEntries()) {
        auto* bar = dynamic_cast<CNBDTaskDrawing*>(moved.drawing);
        CGTTreeItem* item = m_owner.Bars().FindItemOfDrawing(bar);
        IGTTask* task = item ? item->GetTask() : nullptr;
        if (!task)
            continue;
        // Both dates are snapped so that they compare like with like. If a start of 10.4 snaps to
        // 10.0 and the bar lands on 12.0, the task moves by 2.0 and keeps its place within the
        // step; a drop on 10.0 only redraws the bar.
        const double start = timeScale->SnapStart(task->GetDesignStart());
        const double date = m_owner.Bars().SnapDate(bar->GetOrigin().x);
        if (!task->IsPhase()) {
            if (date == start)
                m_owner.Bars().UpdateTaskDrawing(bar, item);
            else
                task->MoveBy(date - start);
            continue;
        }
        // A phase moves what it holds by the working time between the two dates.
        double work = 0.0;
        // The earlier date goes first, and the sign is put back afterwards: a phase dragged from
        // day 12 to day 10 gets the work between 10 and 12, negated.
        if (calendar)
            calendar->GetWorkBetween(std::min(start, date), std::max(start, date), work, nullptr);
        if (date < start)
            work = -work;
        // A phase dragged across nothing but non-working time, or without a standard calendar, has
        // no shift to apply, so its bar returns to its place.
        if (work == 0.0 || !calendar) {
            m_owner.Bars().UpdateTaskDrawing(bar, item);
            continue;
        }
        IGTTreeItemManager* tree = item->GetTreeItemManager();
        if (!tree)
            continue;
        // The tasks are gathered before any is changed, so the tree iterator is finished when
        // dates are written. Nested phases are left out; only the tasks that are not phases are
        // moved.
        std::vector<IGTTask*> shifted;
        for (IteratorT<IGTTreeItem> it = tree->GetItems(item, true); !it.IsEnd(); it.Next())
            if (IGTTask* inner = it.GetCurrent() ? it.GetCurrent()->GetTask() : nullptr; inner && !inner->IsPhase())
                shifted.push_back(inner);
        for (IGTTask* inner : shifted) {
            // Starts out as the present start, so the task stays where it is should AddWork leave
            // the value untouched.
            double newStart = inner->GetDesignStart();
            calendar->AddWork(inner->GetDesignStart(), work, newStart, nullptr);
            // Read before the start is set and written back after it, so the move keeps the task's
            // length. A milestone has no length to restore.
            const double duration = inner->GetDesignDuration();
            inner->SetStart(newStart);
            if (!inner->IsMilestone())
                inner->SetDuration(duration, inner->GetDurationUnit());
        }
    }
    return 0;
}

// Dragging from one bar to another links their tasks, finish to start with no lag. A drop on empty
// space has no target and is ignored, as is an end that has no tree item.
int CGTGanttDrawingSync::OnDrawEndUserDrag(CQNDDrawKernelEventListener::Event* event)
{
    auto* e = dynamic_cast<CQNDDrawKernelEventEndUserDrag*>(event);
    if (!e || !e->GetTarget() || !m_owner.m_document)
        return 0;
    CGTTreeItem* source = m_owner.Bars().FindItemOfDrawing(dynamic_cast<CNBDTaskDrawing*>(e->GetSource()));
    CGTTreeItem* target = m_owner.Bars().FindItemOfDrawing(dynamic_cast<CNBDTaskDrawing*>(e->GetTarget()));
    auto* links = GTModelManager<IGTLinkManager>(m_owner.m_document, kGTClassLinkManager);
    if (!source || !target || !links)
        return 0;
    std::int32_t result = 0;
    {
        CQNUpdateBracket<CQNKernel> update(*m_owner.m_document->GetKernel());
        result = links->AddLink(source->GetTask(), target->GetTask(), GTLinkFinishStart, 0.0, GTDurationDays, true);
    }
    // Shown after the block has closed the update, so the document is not held in an open update
    // while the user reads the message.
    ShowLinkResult(result);
    return 0;
}

// A result code without an entry among the link messages shows nothing.
void CGTGanttDrawingSync::ShowLinkResult(std::int32_t result)
{
    const GTText::LinkCheckMessage* m = GTText::FindLinkCheckMessage(result);
    if (!m)
        return;
    ShowMessageBox(m->text.Text(), m->caption.Text(), 0x100);
}
