// The Gantt chart's drawing beside the task grid: what a bar shows, one vertical scroll for
// both views, the content and time range that grow while the user scrolls sideways, the
// selections of grid and drawing following each other, and the user's drags on the drawing.

#include "views/GTGanttController.h"

#include "appdata/GTApplicationData.h"
#include "appdata/GTDialogControllers.h"
#include "appdata/GTTexts.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlRow.h"
#include "drawing/kernel/QNDDrawView.h"
#include "drawing/kernel/QNDSelectionManager.h"
#include "format/NBFormatManager.h"
#include "framework/QNMessageBox.h"
#include "framework/QNStyle.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTAssignment.h"
#include "model/GTAssignmentManager.h"
#include "model/GTCalendarMS.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTClassID.h"
#include "model/GTDocument.h"
#include "model/GTLinkManager.h"
#include "model/GTResource.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"
#include "views/NBDTaskDrawing.h"
#include "views/NBGanttDrawManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The lookup goes from document to kernel to object manager, and a missing step gives null. So
// does an object filed under the id that is not a TManager, because of the dynamic_cast. Callers
// can pass a null document and need only test the result.
template <class TManager>
TManager* ManagerOf(CGTDocument* document, nb_ClassID id)
{
    CQNKernel* kernel = document ? document->GetKernel() : nullptr;
    auto* objects = kernel ? kernel->GetObjectManager() : nullptr;
    return objects ? dynamic_cast<TManager*>(objects->GetManagerObject(id)) : nullptr;
}

// One decimal is written even for whole numbers: 50 becomes "50.0" and 37.5 stays "37.5". snprintf
// ends the text within the buffer whatever the value, and the characters are then widened one by
// one to UTF-16.
std::u16string Fixed1(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

} // namespace

// ---------------------------------------------------------------------------------------
// What a bar shows

std::u16string CGTGanttController::BuildBarLabel(const IGTTask& task) const
{
    // The label starts with the date for a milestone and stays empty for other tasks; the
    // resources follow in the order of the assignments. A worker W at 50 and a material M with a
    // use of 3 give "W[50.0%]; M[3.0]".
    std::u16string label;
    if (task.IsMilestone())
        if (CNBFormatManager* formats = Formats())
            label = formats->FormatDate(task.GetDesignStart());
    // Without an assignment manager the milestone's date is still a usable label, so it is
    // returned and not dropped.
    auto* assignments = ManagerOf<IGTAssignmentManager>(m_document, kGTClassAssignmentManager);
    if (!assignments)
        return label;
    for (IteratorT<IGTAssignment> it = assignments->GetAssignmentsOfTask(const_cast<IGTTask*>(&task)); !it.IsEnd();
         it.Next()) {
        const IGTAssignment* assignment = it.GetCurrent();
        const IGTResource* resource = assignment ? assignment->GetResource() : nullptr;
        // This test comes before the separator is added, so an assignment without a resource
        // leaves no stray "; " behind.
        if (!resource)
            continue;
        // The milestone's date counts as a first entry here: it too is parted from the first
        // resource by the separator.
        if (!label.empty())
            label += u"; ";
        label += resource->GetName();
        const double use = assignment->GetUse();
        if (resource->GetType() == GTResourceWorker) {
            // A worker at full use is shown by name alone. The tolerance keeps a value such as
            // 99.9999999, left over from arithmetic, from being written out as "[100.0%]".
            if (std::abs(use - 100.0) > 1e-6)
                label += u"[" + Fixed1(use) + u"%]";
        } else {
            // For other resources the use is a plain number without a percent sign, and 100 is no
            // special case, so it is written too.
            label += u"[" + Fixed1(use) + u"]";
        }
    }
    return label;
}

// ---------------------------------------------------------------------------------------
// Scrolling and sizes

bool CGTGanttController::OnViewNotify(CQNBroadcaster* sender, CQNNotification* notification)
{
    CQNGridControl* grid = GetGridControl();
    CNBGanttDrawManager* manager = GetDrawManager();
    if (!grid || !manager || !notification)
        return false;
    CQNView& gridView = grid->GetFrameworkView();
    CQNDDrawView& drawView = manager->GetView();
    // Both views report to this one listener, so the sender's address is what tells them apart. A
    // notice from elsewhere returns false and is left to others.
    const bool fromGrid = sender == &gridView;
    const bool fromDrawing = sender == &drawView;
    if (!fromGrid && !fromDrawing)
        return false;

    if (notification->IsKindOf(&QN_CLASS_RECORD(CQNNotificationScroll))) {
        auto& n = static_cast<CQNNotificationScroll&>(*notification);
        // This is the drawing's position even when the grid sent the notice; the cases below rely
        // on that.
        const CQNPoint at = drawView.GetScrollPosition();
        switch (n.GetKind()) {
        case 2: {
            // The header and the top band stay put: the strip under them is repainted.
            const double d = std::max(at.y - n.position, 0.0);
            CQNGridControlRow* header = grid->GetHeaderRow();
            // The strip is the header's height plus the distance d by which the new position lies
            // above the drawing's present one. With the drawing at 100, a new position of 70 and a
            // header of 40, it is 70 high. For a position further down, d is 0 and just the
            // header's height is repainted.
            const double band = (header ? header->GetHeight() : kHeaderHeight) + d;
            for (CQNView* view : {static_cast<CQNView*>(&gridView), static_cast<CQNView*>(&drawView)}) {
                const CQNRect client = view->GetClientRect();
                view->InvalidateRect(CQNRect(client.left, client.top, client.right, client.top + band));
            }
            break;
        }
        case 4:
            // The view that moved leads and the other follows in y alone; each keeps its own
            // horizontal position.
            if (fromGrid) {
                AlignDrawingToGrid();
            } else {
                const CQNPoint own = gridView.GetScrollPosition();
                // A grid that already stands level is left alone, so a notice coming back from a
                // scroll made here ends at this test.
                if (own.y != at.y)
                    gridView.ScrollTo(own.x, at.y);
            }
            break;
        case 3:
            if (fromDrawing && (n.step == 1 || n.step == 2)) {
                const double w = drawView.GetClientRect().Width();
                CQNRect content = drawView.GetContentRect();
                bool changed = false;
                // One view width is kept free left of the position, and two to its right, the
                // first of which is the visible part. With a width of 800, content from -800 to
                // 2400 and a position of 900, the left edge is far enough, but 900 + 1600 = 2500
                // moves the right edge to 2500. The content grows here and does not shrink.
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
                    // The time range is taken from the same two edges as the content, so that the
                    // scale covers the dates the user can now scroll to. Changing one without the
                    // other would leave space without dates.
                    if (CGTTimeScale* timeScale = GetProjectTimeScale()) {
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
        const double w = n.width;
        const CQNPoint at = drawView.GetScrollPosition();
        // The size is worked out from the stored bounds, not from the view's present content, so
        // width added by earlier sideways scrolling is not carried along. The scroll position
        // enters the minimum and maximum so that it stays inside. Bounds of 0 to 1000, a width of
        // 800 and a position of 3000 give -800 to 4600.
        CQNRect content = m_contentBounds;
        content.top = std::min(content.top, 0.0);
        content.left = std::min(at.x, content.left) - w;
        content.right = std::max(at.x, content.right) + 2.0 * w;
        // The drawing must reach at least as far down as the rows, or it could not follow the grid
        // to its last row.
        content.bottom = std::max(content.bottom, grid->GetContentBottom());
        if (CGTTimeScale* timeScale = GetProjectTimeScale()) {
            timeScale->SetRangeStart(timeScale->OffsetToDate(content.left));
            timeScale->SetRangeEnd(timeScale->OffsetToDate(content.right));
        }
        drawView.SetContentRect(content);
        return true;
    }
    if (notification->IsKindOf(&QN_CLASS_RECORD(CQNNotificationKey))) {
        auto& n = static_cast<CQNNotificationKey&>(*notification);
        if (fromDrawing && n.GetKind() == 2 && n.key == 13)
            m_commands.AddTaskToEnd();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Selections

void CGTGanttController::PushSelectionToPanes()
{
    // The items are read from the grid's rows, also when the user selected on the drawing.
    // OnDrawSelectionChanged therefore has to bring the grid up to date before it calls this. An
    // empty selection is passed on as an empty list.
    CGTApplicationData* app = GetApplicationData();
    if (!app || !m_document)
        return;
    std::vector<IGTTreeItem*> items;
    for (CGTTreeItem* item : GetSelectedItems())
        items.push_back(item);
    CNBDialogFactory& factory = app->GetDialogFactory();
    IQNKernel* kernel = m_document->GetKernel();
    if (auto* pane = factory.Get<IGTTaskInfoDlgController>(GTDlgTaskPane))
        pane->SetSelection(items, kernel, Formats());
    if (auto* pane = factory.Get<IGTNoteDlgController>(GTDlgNotePane))
        pane->SetSelection(items, kernel);
    if (auto* pane = factory.Get<IGTResourceAssignmentDlgController>(GTDlgResourceAssignment))
        pane->SetSelection(items, kernel, true, false);
}

// The styles come from the side where the user last selected, as m_selectionFromGrid records: the
// rows when it was the grid, the bars when it was the drawing. The pane therefore formats either
// text rows or bars, not a mix. With nothing suitable selected it gets an empty list.
void CGTGanttController::PushSelectionToLineFormatPane()
{
    CGTApplicationData* app = GetApplicationData();
    auto* pane = app ? app->GetDialogFactory().Get<IGTLineDlgController>(GTDlgLineFormat) : nullptr;
    if (!pane)
        return;
    std::vector<IQNStyleContainer*> holders;
    if (m_selectionFromGrid) {
        CQNGridControl* grid = GetGridControl();
        std::vector<int> rows;
        if (grid && grid->GetSelectedRows(rows))
            for (int index : rows)
                if (auto* holder = dynamic_cast<IQNStyleContainer*>(grid->GetLayoutRow(index)))
                    holders.push_back(holder);
    } else if (CNBGanttDrawManager* manager = GetDrawManager()) {
        // The first cast lets task bars through and drops other selected objects; the second gets
        // the bar's style interface.
        if (CQNDSelectionManager* selection = manager->GetSelectionManager())
            for (std::size_t i = 0; i < selection->Count(); ++i)
                if (dynamic_cast<CNBDTaskDrawing*>(selection->At(i)))
                    if (auto* holder = dynamic_cast<IQNStyleContainer*>(selection->At(i)))
                        holders.push_back(holder);
    }
    pane->SetSelection(m_document, holders);
}

// Bars are matched to rows by height on the screen, not through the tree items: the row under a
// drawing's vertical middle is the one selected. This works only while the bars stand level with
// their rows.
int CGTGanttController::OnDrawSelectionChanged(CQNDDrawKernelEventListener::Event*)
{
    CQNGridControl* grid = GetGridControl();
    CNBGanttDrawManager* manager = GetDrawManager();
    if (!grid || !manager)
        return 0;
    m_selectionFromGrid = false;
    // The grid's own selection notices caused here are not heard.
    CQNListener::Enable(false);
    // The old rows go first, so an empty selection on the drawing leaves the grid empty as well.
    grid->ClearSelection();
    bool first = true;
    if (CQNDSelectionManager* selection = manager->GetSelectionManager())
        for (std::size_t i = 0; i < selection->Count(); ++i) {
            auto* drawing = dynamic_cast<CQNDDrawing*>(selection->At(i));
            if (!drawing)
                continue;
            // The middle is used because an edge could touch the neighbouring row. An origin of 40
            // and a height of 20 ask for the row at 50.
            const double y = drawing->GetOrigin().y + drawing->GetSize().cy / 2.0;
            int row = -1;
            // The height is held between 0 and just above the last row's bottom. The inner maximum
            // matters for a grid without content, where the upper limit would be -1 and std::clamp
            // must not get a limit below the lower one. If no row is found, the -1 set above makes
            // the next test skip the drawing.
            grid->RowFromPoint(std::clamp(y, 0.0, std::max(grid->GetContentBottom() - 1.0, 0.0)), row, true);
            if (row < grid->GetFixedRowCount())
                continue;
            // The first row found takes the focus, and the later ones are added to it as ranges of
            // one cell.
            if (first)
                grid->SetFocusCell(row, GTTaskColumnName, true, true);
            else
                grid->AddRange(CQNGridSelectionRange{row, GTTaskColumnName, row, GTTaskColumnName, true});
            first = false;
        }
    // Selection changes still held back are sent now, while this listener is off. The rows are
    // then stored as the last known selection, so that a later notice with the same rows finds no
    // difference in OnGridNotify and does not sync the drawing again.
    grid->FlushSelectionChange();
    std::vector<int> rows;
    grid->GetSelectedRows(rows);
    m_lastGridSelection = std::move(rows);
    manager->InvalidateRect(nullptr);
    CQNListener::Enable(true);
    PushSelectionToPanes();
    PushSelectionToLineFormatPane();
    return 0;
}

// ---------------------------------------------------------------------------------------
// Drags on the drawing

int CGTGanttController::OnDrawTaskCompleteDrag(CQNDDrawKernelEventListener::Event* event)
{
    auto* e = dynamic_cast<CNBDDrawKernelEventTaskCompleteUpdate*>(event);
    INBDTaskDrawing* bar = e ? e->GetDrawing() : nullptr;
    auto* drawing = dynamic_cast<CNBDTaskDrawing*>(bar);
    CGTTreeItem* item = FindItemOfDrawing(bar);
    IGTTask* task = item ? item->GetTask() : nullptr;
    if (!task || !drawing || !m_document)
        return 0;
    // The complete mark is measured from the bar's left edge, so the bar's origin is added before
    // the position is turned into a date.
    const double date = SnapDate(drawing->GetOrigin().x + bar->GetCompleteX());
    const double before = task->GetComplete();
    {
        CQNUpdateBracket<CQNKernel> update(*m_document->GetKernel());
        task->SetCompleteDate(date);
    }
    // A short drag can snap back to the old value. Nothing in the task has changed then, so the
    // bar, which still shows the dragged mark, is redrawn from the task here. The comparison waits
    // until the update bracket has closed.
    if (task->GetComplete() == before)
        UpdateTaskDrawing(bar, item);
    return 0;
}

int CGTGanttController::OnDrawDrawingsMoved(CQNDDrawKernelEventListener::Event* event)
{
    auto* e = dynamic_cast<CQNDDrawKernelEventMoveDrawing*>(event);
    CGTTimeScale* timeScale = GetProjectTimeScale();
    if (!e || !m_document || !timeScale)
        return 0;
    auto* calendars = ManagerOf<IGTCalendarManagerMS>(m_document, kGTClassCalendarManagerMS);
    const IGTCalendarMS* calendar = calendars ? calendars->GetStandardCalendar() : nullptr;
    // One bracket spans the whole loop, so that bars dragged together are changed within a single
    // update.
    CQNUpdateBracket<CQNKernel> update(*m_document->GetKernel());
    for (const CDrawKernelDataEventEntry& moved : e->GetEntries()) {
        auto* bar = dynamic_cast<CNBDTaskDrawing*>(moved.drawing);
        CGTTreeItem* item = FindItemOfDrawing(bar);
        IGTTask* task = item ? item->GetTask() : nullptr;
        if (!task)
            continue;
        // The stored start is snapped because the dropped date is snapped too; otherwise the
        // remainder would count as movement. A start of 10.3 that snaps to 10, dropped at 12, is
        // moved by 2 and not by 1.7.
        const double start = timeScale->SnapStart(task->GetDesignStart());
        const double date = SnapDate(bar->GetOrigin().x);
        if (!task->IsPhase()) {
            // The task stays where it is, but the bar was moved by hand and has to be put back.
            if (date == start)
                UpdateTaskDrawing(bar, item);
            else
                task->MoveBy(date - start);
            continue;
        }
        // A phase moves what it holds by the working time between the two dates.
        double work = 0.0;
        // Work is measured from the earlier date to the later, and the sign is restored
        // afterwards: a phase dragged from 12 back to 10 is measured from 10 to 12 and gets a
        // negative amount.
        if (calendar)
            calendar->GetWorkBetween(std::min(start, date), std::max(start, date), work, nullptr);
        if (date < start)
            work = -work;
        // A phase dragged across nothing but non-working time has no work to shift by, so its bar
        // goes back. This test also guarantees a calendar for the AddWork calls below.
        if (work == 0.0 || !calendar) {
            UpdateTaskDrawing(bar, item);
            continue;
        }
        IGTTreeItemManager* tree = item->GetTreeItemManager();
        if (!tree)
            continue;
        // The tasks are collected before the first is changed, so the tree is not edited while its
        // iterator is running. Phases inside are left out and get no date of their own here.
        std::vector<IGTTask*> shifted;
        for (IteratorT<IGTTreeItem> it = tree->GetItems(item, true); !it.IsEnd(); it.Next())
            if (IGTTask* inner = it.GetCurrent() ? it.GetCurrent()->GetTask() : nullptr; inner && !inner->IsPhase())
                shifted.push_back(inner);
        for (IGTTask* inner : shifted) {
            // Starting from the present value means that a task keeps its start if AddWork gives
            // no result.
            double newStart = inner->GetDesignStart();
            calendar->AddWork(inner->GetDesignStart(), work, newStart, nullptr);
            // The duration is read before the start changes and written back afterwards, because
            // the new start may fall differently in the calendar. A milestone has no duration to
            // restore.
            const double duration = inner->GetDesignDuration();
            inner->SetStart(newStart);
            if (!inner->IsMilestone())
                inner->SetDuration(duration, inner->GetDurationUnit());
        }
    }
    return 0;
}

int CGTGanttController::OnDrawEndUserDrag(CQNDDrawKernelEventListener::Event* event)
{
    // A drag from one bar to another links their tasks. One that ends on empty space has no
    // target, and one that touches something other than a task bar finds no item; both leave the
    // model alone.
    auto* e = dynamic_cast<CQNDDrawKernelEventEndUserDrag*>(event);
    if (!e || !e->GetTarget() || !m_document)
        return 0;
    CGTTreeItem* source = FindItemOfDrawing(dynamic_cast<CNBDTaskDrawing*>(e->GetSource()));
    CGTTreeItem* target = FindItemOfDrawing(dynamic_cast<CNBDTaskDrawing*>(e->GetTarget()));
    auto* links = ManagerOf<IGTLinkManager>(m_document, kGTClassLinkManager);
    if (!source || !target || !links)
        return 0;
    // The result outlives the bracket so that the message box opens after the update has closed,
    // and the document is not held in an open update while the user reads.
    std::int32_t result = 0;
    {
        CQNUpdateBracket<CQNKernel> update(*m_document->GetKernel());
        result = links->AddLink(source->GetTask(), target->GetTask(), 2, 0.0, 2, true);
    }
    ShowLinkResult(result);
    return 0;
}

// Codes 1 to 5 pick a message by position: 3 reads entry 2, the link that already exists. Any
// other code, 0 included, shows nothing.
void CGTGanttController::ShowLinkResult(std::int32_t result)
{
    // The table holds references to string ids, not texts. The text is fetched each time a message
    // is shown, though the table itself is built once.
    struct Message {
        const QNStringId& caption;
        const QNStringId& text;
    };
    // The order of the entries is the order of the result codes, so an entry added or moved here
    // must match both the codes and the range test below.
    static const Message kMessages[] = {
        {GTText::MsgBoxLinkCycleHeader, GTText::MsgBoxLinkCycleMsg},
        {GTText::MsgBoxLinkDifferentProjectsHeader, GTText::MsgBoxLinkDifferentProjectsMsg},
        {GTText::MsgBoxLinkAlreadyExistsHeader, GTText::MsgBoxLinkAlreadyExistsMsg},
        {GTText::MsgBoxLinkIncorrectParamHeader, GTText::MsgBoxLinkIncorrectParamMsg},
        {GTText::MsgBoxLinkLinkInternalErrorHeader, GTText::MsgBoxLinkLinkInternalErrorMsg},
    };
    if (result < 1 || result > 5)
        return;
    const Message& m = kMessages[result - 1];
    ShowMessageBox(m.text.Text(), m.caption.Text(), 0x100);
}
