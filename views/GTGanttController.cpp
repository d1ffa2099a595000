/*
 * Keeps a grid of tasks and the Gantt chart beside it in step with one project of the document.
 * Model events mostly just leave marks per tree item and per link; when the batch ends,
 * ApplyPendingUpdates turns these marks into rows, bars and connectors, with removals first, then
 * creation, then refills. The maps from items and links to their views sit in a state object, read
 * through ReadMaps and written through GetCurrentState, while row centres and the map from bar to
 * item are caches rebuilt after undo. Drags on the chart go the other way: they are snapped to the
 * time scale and written to the task inside a kernel update. AttachKernels has to come before
 * SetupView, which needs its grid and editors.
 */
#include "views/GTGanttController.h"

#include "appdata/GTApplicationData.h"
#include "appdata/GTProjectData.h"
#include "appdata/GTTaskData.h"
#include "appdata/GTTexts.h"
#include "appdata/GTViewKind.h"
#include "appdata/QNPopupMenuController.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlColumnHeader.h"
#include "controls/grid/QNGridControlNode.h"
#include "controls/grid/QNGridControlRow.h"
#include "controls/grid/QNGridKernel.h"
#include "controls/grid/QNGridNotificationMessage.h"
#include "drawing/kernel/QNDDrawView.h"
#include "drawing/kernel/QNDSelectionManager.h"
#include "format/NBFormatManager.h"
#include "framework/QNMessageBox.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTAssignment.h"
#include "model/GTAssignmentManager.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTClassID.h"
#include "model/GTDocument.h"
#include "model/GTEvents.h"
#include "model/GTLink.h"
#include "model/GTLinkManager.h"
#include "model/GTNotificationDocumentMessage.h"
#include "model/GTProject.h"
#include "model/GTResource.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"
#include "reports/GTRTexts.h"
#include "views/GTBkgrDraw.h"
#include "appdata/GTPrintingProperties.h"
#include "views/NBDGanttLink.h"
#include "views/NBDTaskDrawing.h"
#include "views/NBDrawKernel.h"
#include "views/NBGanttDrawManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// A null row, or a child that is not a cell, gives null, so a caller has one result to test.
CQNGridControlCell* CellOf(CQNGridControlRow* row, int column)
{
    return row ? dynamic_cast<CQNGridControlCell*>(row->GetChild(column)) : nullptr;
}

// Null means "not a task row". Callers rely on that: such a row passes the filter, compares as 0,
// gets the regular font and has no centre recorded.
const CGTTaskData* TaskRowOf(const CQNGridControlRow* row)
{
    return row ? dynamic_cast<const CGTTaskData*>(row->GetDataObject()) : nullptr;
}

// A row index is valid for the full list and the row is alive.
bool IsLive(const CQNGridControlNode* node)
{
    return node && !node->IsDeleted();
}

// These ids are registered with the Ignore handler instead of being left out of the map, so
// OnEvent answers 0 for them and not the -1 of an unknown event.
const std::int32_t kResultEvents[] = {
    CGTEventTaskUpdateDesignStartDate::kID,   CGTEventTaskUpdateDesignFinishDate::kID,
    CGTEventTaskUpdateDesignDuration::kID,    CGTEventTaskUpdateDesignEarlyStart::kID,
    CGTEventTaskUpdateDesignEarlyFinish::kID, CGTEventTaskUpdateDesignLateStart::kID,
    CGTEventTaskUpdateDesignLateFinish::kID,  CGTEventTaskUpdateDesignESEFSlack::kID,
    CGTEventTaskUpdateDesignLSLFSlack::kID,   CGTEventTaskUpdateDesignIsCriticalPath::kID};

} // namespace

// ---------------------------------------------------------------------------------------
// Construction

CGTGanttController::CGTGanttController(CGTDocument* document, CGTTaskDataManager* taskRows,
                                       CGTProjectDataManager* projectRows)
    : CGTViewController(document, true, true), m_taskRows(taskRows), m_projectRows(projectRows)
{
    // Both handler maps are filled before this object starts to listen, so an event that arrives
    // right after registration already finds its handler.
    BuildEventMap();
    BuildDrawEventMap();
    // Null kernels put the pointers, the painter and the editors in their empty state.
    // GetGridControl and GetDrawManager answer null until a later call brings real kernels, which
    // is why their callers test the result.
    AttachKernels(nullptr, nullptr);
    if (CGTApplicationData* app = GetApplicationData()) {
        app->AddListener(this);
        app->GetFilterManager().AddListener(this);
    }
    BuildColumns();
    if (document)
        if (CQNStateUndoManager* undo = document->GetStateUndoManager())
            undo->AddListener(this);
}

// Takes back what the constructor, AttachKernels and SetupView handed out. The grid and the draw
// manager hold plain pointers to this controller and to objects it owns, so these have to be
// withdrawn before the members are destroyed.
CGTGanttController::~CGTGanttController()
{
    if (CGTApplicationData* app = GetApplicationData()) {
        app->RemoveListener(this);
        app->GetFilterManager().RemoveListener(this);
    }
    if (m_document)
        if (CQNStateUndoManager* undo = m_document->GetStateUndoManager())
            undo->RemoveListener(this);
    if (CQNGridControl* grid = GetGridControl()) {
        grid->RemoveListener(this);
        // The grid has one place for a comparator and one for a data hub. Each is cleared on
        // condition that it still holds this controller, so one set since by another object stays
        // in place.
        if (grid->GetRowsComparator() == this)
            grid->SetRowsComparator(nullptr);
        if (grid->GetExtendedDataHub() == this)
            grid->SetExtendedDataHub(nullptr);
    }
    // The columns point at editors owned by m_editors, so they must let go before that container
    // is destroyed.
    DetachEditors();
    if (CNBGanttDrawManager* manager = GetDrawManager()) {
        manager->RemoveListener(this);
        // The painter belongs to m_background and dies with this object; the same test as for the
        // comparator leaves another painter alone.
        if (manager->GetBackgroundPainter() == m_background.get())
            manager->SetBackgroundPainter(nullptr);
        // The rule is a lambda that captured this, so the manager must not keep it any longer than
        // the controller lives.
        manager->SetCriticalOutlineRule(nullptr);
    }
    if (m_document)
        m_document->RemoveListener(this);
}

// Captions are resolved to text here and kept in m_columns; SetupView later adds the columns to
// the grid from that list.
void CGTGanttController::BuildColumns()
{
    struct Def {
        const QNStringId& caption;
        std::int32_t width;
    };
    // The position in this array is the column number that FillRow and Compare use: Start is 2,
    // BaseCost is 8, IsCP is 15. Moving an entry means changing both of them. The count must match
    // GTTaskColumnCount exactly: a surplus entry does not compile, nor does a missing one, because
    // caption is a reference.
    const Def defs[GTTaskColumnCount] = {
        {GTText::GanttGridColumnNum, 40},        {GTText::GanttGridColumnName, 220},
        {GTText::GanttGridColumnStart, 90},      {GTText::GanttGridColumnFinish, 90},
        {GTText::GanttGridColumnDuration, 70},   {GTText::GanttGridColumnComplete, 70},
        {GTText::GanttGridColumnDeadline, 70},   {GTText::GanttGridColumnCost, 80},
        {GTText::GanttGridColumnBaseCost, 80},   {GTText::GanttGridColumnEarlyStart, 80},
        {GTText::GanttGridColumnEarlyFinish, 80}, {GTText::GanttGridColumnLateStart, 80},
        {GTText::GanttGridColumnLateFinish, 80}, {GTText::GanttGridColumnStartSlack, 80},
        {GTText::GanttGridColumnFinishSlack, 80}, {GTText::GanttGridColumnIsCP, 40},
    };
    m_columns.clear();
    for (const Def& def : defs)
        m_columns.push_back({def.width, def.caption.Text()});
}

// Switches to another pair of kernels, either of which may be null. Painter, outline rule,
// listeners and editors are set up again for the new pair, but the editors reach the columns
// later, in SetupView or RestoreAfterLoad.
void CGTGanttController::AttachKernels(CNBDrawKernel* drawKernel, CQNGridKernel* gridKernel)
{
    // The columns of the grid held so far let go of the editors before they are deleted.
    DetachEditors();
    // From here on GetGridControl and GetDrawManager answer for the new kernels, so work on the
    // old grid has to be finished above this point.
    m_drawKernel = drawKernel;
    m_gridKernel = gridKernel;
    m_background.reset();
    if (CNBGanttDrawManager* manager = GetDrawManager()) {
        InstallBackgroundPainter();
        // The rule looks the task up each time it is asked, so the outline follows the current
        // critical flag and m_showCritical without a stored copy. A bar with no item, or with a
        // deleted one, gets no outline.
        manager->SetCriticalOutlineRule([this](const CNBDTaskDrawing& bar) {
            if (!m_showCritical)
                return false;
            CGTTreeItem* item = FindItemOfDrawing(&bar);
            IGTTask* task = item && !item->IsDeleted() ? item->GetTask() : nullptr;
            return task && task->IsCritical();
        });
        // The queue is asked first, because a second registration would have one drag handled
        // twice.
        if (!manager->GetEventQueue().HasListener(this))
            manager->GetEventQueue().AddListener(this);
        manager->AddListener(this);
        manager->GetView().SetPrintingDelegate(this);
    }
    m_editors.clear();
    if (CQNGridControl* grid = GetGridControl()) {
        grid->GetFrameworkView().SetScrollBars(false, true);
        grid->AddListener(this);
        grid->GetFrameworkView().SetPrintingDelegate(this);
        m_editors = MakeTaskGridEditors(grid, Formats());
    }
}

// Works on the grid held at the moment, so it must run before m_gridKernel changes and before
// m_editors is emptied.
void CGTGanttController::DetachEditors()
{
    DetachCellEditors(GetGridControl(), m_editors);
}

// Lays out an empty grid: the layout is reset, the columns are added, and then editors and header
// cells are attached to the columns that now exist. Calling it again starts from the reset and so
// does not double the columns.
void CGTGanttController::SetupView()
{
    CQNGridControl* grid = GetGridControl();
    if (!grid)
        return;
    grid->SetExtendedDataHub(this);
    grid->SetRowsComparator(this);
    CQNUpdateBracket<CQNGridControl> update(grid);
    grid->SetTreeColumn(GTTaskColumnName);
    grid->ResetLayout();
    grid->SetInnerDividersOnly(true);
    grid->SetFixedColumnCount(1);
    grid->ShowHeader(true);
    if (CQNGridControlRow* header = grid->GetHeaderRow())
        header->SetHeight(kHeaderHeight);
    // The chart's top band gets the height of the grid's header, so bars start level with the
    // first row. RecomputeRowCentres counts on this when it starts its sum at the header's height.
    if (CNBGanttDrawManager* manager = GetDrawManager())
        manager->SetTopBandHeight(kHeaderHeight);
    // AddColumn returns the number of the new column, which is used at once to fetch its header; a
    // column without a header is passed over.
    for (const Column& column : m_columns)
        if (CQNGridControlColumnHeader* header = grid->GetColumn(grid->AddColumn(column.width, column.caption)))
            header->SetResizable(true);
    // Editors are keyed by column number, so this step has to follow the loop that adds the
    // columns.
    for (auto& entry : m_editors)
        if (CQNGridControlColumnHeader* column = grid->GetColumn(entry.first))
            column->SetInplaceEdit(entry.second.get());
    if (CQNGridControlRow* header = grid->GetHeaderRow())
        for (int c = 0; c < header->GetChildCount(); ++c)
            if (CQNGridControlObject* cell = header->GetChild(c)) {
                // These are the same two fields that FillRow sets on body cells: 3 goes into the
                // horizontal alignment and 2 into the vertical one.
                cell->SetFlagField(3, 3, 0);
                cell->SetFlagField(12, 3, 2);
            }
}

// Binds the time scale of a project to this view; null takes the scale away from the painter. It
// creates no rows: those come from RebuildAllItems. Setting the project already held does nothing,
// so the scale's listener is not added again.
void CGTGanttController::SetProject(IGTProject* project)
{
    if (project == m_project)
        return;
    // Has to be stored before GetProjectTimeScale is called, since that method looks the scale up
    // by m_project.
    m_project = project;
    if (!project) {
        SetBackgroundTimeScale(nullptr);
        return;
    }
    CGTTimeScale* timeScale = GetProjectTimeScale();
    if (!timeScale)
        return;
    SetBackgroundTimeScale(timeScale);
    if (m_document)
        if (CQNKernel* kernel = m_document->GetKernel())
            if (auto* calendars = dynamic_cast<IGTCalendarManagerMS*>(
                    kernel->GetObjectManager()->GetManagerObject(kGTClassCalendarManagerMS)))
                timeScale->SetCalendar(calendars->GetStandardCalendar());
    static_cast<CGTTimeScaleEventManager&>(*timeScale).AddListener(this);
    // This is a first range, taken from the summary task. WidenDrawingContent replaces it with the
    // dates that the widened chart covers.
    if (IGTTask* summary = project->GetSummaryTask()) {
        timeScale->SetRangeStart(summary->GetStart());
        timeScale->SetRangeEnd(summary->GetFinish());
    }
    timeScale->UpdateView();
    if (CGTApplicationData* app = GetApplicationData())
        timeScale->SetFirstWeekday(static_cast<std::int32_t>(app->GetWeekStartOn()));
}

// Null while no grid kernel is attached. The chart's counterpart below follows the same rule, so
// either half of the view can be missing.
CQNGridControl* CGTGanttController::GetGridControl() const
{
    return m_gridKernel ? m_gridKernel->GetGridControl() : nullptr;
}

CNBGanttDrawManager* CGTGanttController::GetDrawManager() const
{
    return m_drawKernel ? m_drawKernel->GetGanttDrawManager() : nullptr;
}

// The time scale lives inside the project's data row, so the pointer lasts no longer than that row
// and is looked up anew on each use. Null comes back without a project, a data manager or a row;
// DateToX and SnapDate then pass their argument through unchanged.
CGTTimeScale* CGTGanttController::GetProjectTimeScale() const
{
    if (!m_project || !m_projectRows)
        return nullptr;
    CGTProjectData* row = m_projectRows->GetProjectData(m_project);
    return row ? &row->GetAttrib().GetTimeScale() : nullptr;
}

// Null when there is no document or its manager is of another type; FillRow then writes empty
// texts for dates, durations and costs.
CNBFormatManager* CGTGanttController::Formats() const
{
    return m_document ? dynamic_cast<CNBFormatManager*>(m_document->GetFormatManager()) : nullptr;
}

CGTTaskData* CGTGanttController::RowDataOf(const IGTTask* task) const
{
    return m_taskRows ? m_taskRows->GetTaskData(task) : nullptr;
}

// ---------------------------------------------------------------------------------------
// Model events: marking only

void CGTGanttController::BuildEventMap()
{
    // Assigning by id means that a later registration of the same id replaces the earlier one.
    auto on = [this](std::int32_t id, ModelHandler handler) { m_eventMap[id] = handler; };
    // The task's own fields. The scheduled results (design dates, early and late dates,
    // slacks, critical flag) arrive once per update in the dates notice, and so does an
    // entered start or finish: a row and a bar show only the dates it led to. The entered
    // duration stays: its unit shows without any date moving.
    for (std::int32_t id : {CGTEventTaskUpdateName::kID, CGTEventTaskUpdateDuration::kID,
                            CGTEventTaskUpdateComplete::kID, CGTEventTaskUpdateCost::kID,
                            CGTEventTaskUpdateBaseCost::kID, CGTEventTaskUpdateSetMiletone::kID,
                            CGTEventTaskUpdateResetMiletone::kID, CGTEventTaskUpdateDeadline::kID})
        on(id, &CGTGanttController::OnTaskChanged);
    for (std::int32_t id : kResultEvents)
        on(id, &CGTGanttController::Ignore);
    for (std::int32_t id : {CGTEventTaskUpdateStartDate::kID, CGTEventTaskUpdateFinishDate::kID})
        on(id, &CGTGanttController::Ignore);
    on(static_cast<std::int32_t>(CGTEventTaskDatesChanged::kID), &CGTGanttController::OnTaskDatesChanged);
    on(CGTEventTreeItemAdd::kID, &CGTGanttController::OnItemAdded);
    on(CGTEventTreeItemDel::kID, &CGTGanttController::OnItemDeleted);
    on(CGTEventTreeItemChangeParent::kID, &CGTGanttController::OnItemParentChanged);
    // Moves up or down leave no mark themselves. The renumbering event registered below is the one
    // that marks an item and sets the row geometry dirty.
    for (std::int32_t id :
         {CGTEventTreeItemMoveUp::kID, CGTEventTreeItemMoveDown::kID, CGTEventTreeItemLinksForAddTreeItems::kID})
        on(id, &CGTGanttController::Ignore);
    on(CGTEventTreeItemShiftLeft::kID, &CGTGanttController::OnItemShiftedLeft);
    on(CGTEventTreeItemShiftRight::kID, &CGTGanttController::OnItemShiftedRight);
    on(CGTEventTreeItemChangeTreePos::kID, &CGTGanttController::OnItemRenumbered);
    on(CGTEventLinkAdd::kID, &CGTGanttController::OnLinkAdded);
    on(CGTEventLinkDel::kID, &CGTGanttController::OnLinkDeleted);
    for (std::int32_t id : {CGTEventLinkUpdateFrom::kID, CGTEventLinkUpdateTo::kID, CGTEventLinkUpdateType::kID})
        on(id, &CGTGanttController::OnLinkChanged);
    for (std::int32_t id :
         {CGTEventAssignmentAdd::kID, CGTEventAssignmentUpdateResource::kID, CGTEventAssignmentUpdateUse::kID})
        on(id, &CGTGanttController::OnAssignmentChanged);
    on(CGTEventAssignmentDel::kID, &CGTGanttController::OnAssignmentDeleted);
    on(CGTEventAssignmentUpdateTask::kID, &CGTGanttController::OnAssignmentMoved);
    for (std::int32_t id : {CGTEventResourceUpdate::kID, CGTEventResourceUpdateType::kID})
        on(id, &CGTGanttController::OnResourceChanged);
    for (std::int32_t id : {CGTEventCalendarMSAdd::kID, CGTEventCalendarMSDel::kID, CGTEventCalendarMSUpdate::kID})
        on(static_cast<std::int32_t>(id), &CGTGanttController::OnCalendarChanged);
}

// Answers 0 for an event with a handler and -1 for null or an unknown id. Most handlers record
// marks for OnEndEvents to work off; the calendar handler has no item to mark and asks for a
// repaint at once.
int CGTGanttController::OnEvent(CQNEventListener::Event* event)
{
    if (!event)
        return -1;
    const auto it = m_eventMap.find(static_cast<std::int32_t>(event->GetID()));
    if (it == m_eventMap.end())
        return -1;
    (this->*(it->second))(*event);
    return 0;
}

// Marks of the previous batch are dropped here and not after they were applied:
// ApplyPendingUpdates leaves them in place. Without this step, old marks would be worked off again
// with the new ones.
int CGTGanttController::OnBeginEvents(const CQNEventListener::EventList&)
{
    ClearPendingMarks();
    return 0;
}

int CGTGanttController::OnEndEvents(const CQNEventListener::EventList&)
{
    ApplyPendingUpdates();
    return 0;
}

void CGTGanttController::ClearPendingMarks()
{
    m_itemMarks.clear();
    m_linkMarks.clear();
}

// The item's tree decides, not its task. A task from an inserted subproject has one item in its
// own project and another one here, and just the latter counts.
bool CGTGanttController::BelongsHere(const IGTTreeItem* item) const
{
    if (!item || !m_project)
        return false;
    const IGTTreeItemManager* tree = item->GetTreeItemManager();
    return tree && tree->GetProject() == m_project;
}

// Adds bits to the one mark kept per item id, so an item renamed, renumbered and given new dates
// in one batch is refilled once. Null items and items of other projects leave no mark, which lets
// handlers pass on whatever the event carries.
void CGTGanttController::MarkItem(const IGTTreeItem* item, std::uint32_t bits)
{
    if (!BelongsHere(item))
        return;
    // Events may supply a const interface pointer, while the mark keeps a writable concrete one
    // for the later pass.
    auto* concrete = dynamic_cast<CGTTreeItem*>(const_cast<IGTTreeItem*>(item));
    if (!concrete)
        return;
    Mark& mark = m_itemMarks[concrete->GetID()];
    mark.item = concrete;
    mark.bits |= bits;
}

// Finds the item that stands for the task in the project shown, which can differ from the task's
// own item. Null means the task has no row in this view.
CGTTreeItem* CGTGanttController::ItemOfTask(const IGTTask* task) const
{
    if (!task || !m_project)
        return nullptr;
    return dynamic_cast<CGTTreeItem*>(task->FindTreeItemOf(m_project));
}

void CGTGanttController::MarkTask(const IGTTask* task, std::uint32_t bits)
{
    MarkItem(ItemOfTask(task), bits);
}

// Unlike MarkItem, this makes no check of the project. CreateMarkedLinks and ReconnectLinks test
// both ends later, when the whole batch is known.
void CGTGanttController::MarkLink(CGTLink* link, std::uint32_t bits)
{
    if (!link)
        return;
    LinkMark& mark = m_linkMarks[link->GetID()];
    mark.link = link;
    mark.bits |= bits;
}

void CGTGanttController::OnTaskChanged(CQNEventListener::Event& event)
{
    MarkTask(static_cast<CGTEventTask&>(event).GetTask(), kRefill);
}

// The chart's shading of non-working time reads the calendars as it paints: an edited
// calendar repaints the chart, whether or not a task moved.
void CGTGanttController::OnCalendarChanged(CQNEventListener::Event&)
{
    if (CNBGanttDrawManager* manager = m_drawKernel ? GetDrawManager() : nullptr)
        manager->InvalidateRect(nullptr);
}

// One event carries a whole list of tasks. Those without an item in this project drop out in
// MarkItem.
void CGTGanttController::OnTaskDatesChanged(CQNEventListener::Event& event)
{
    for (CGTTask* task : static_cast<CGTEventTaskDatesChanged&>(event).GetTasks())
        MarkTask(task, kRefill);
}

// Marks the new item for creation. If it is the root of an inserted subproject, it also marks the
// links that lie wholly inside that subproject, since those existed before and bring no add event
// of their own here.
void CGTGanttController::OnItemAdded(CQNEventListener::Event& event)
{
    CGTTreeItem* item = static_cast<CGTEventTreeItem&>(event).GetTreeItem();
    MarkItem(item, kCreate);
    // A project's root shown here (an inserted subproject): its links come with it.
    if (!item || !item->IsProjectRoot() || !BelongsHere(item) || !m_document)
        return;
    // The inserted item and the task's own item are different: the second lies in the subproject's
    // own tree, and that tree names the project whose links are wanted.
    IGTTask* task = item->GetTask();
    IGTTreeItem* own = task ? task->GetTreeItem() : nullptr;
    const IGTTreeItemManager* ownTree = own ? own->GetTreeItemManager() : nullptr;
    IGTProject* other = ownTree ? ownTree->GetProject() : nullptr;
    auto* links = dynamic_cast<CGTLinkManager*>(m_document->GetKernel()->GetObjectManager()->GetManagerObject(kGTClassLinkManager));
    if (!other || !links)
        return;
    // Walks all links of the document and takes those with both ends in the subproject. Whether
    // both ends have an item in this view is tested in CreateMarkedLinks, after the batch has
    // added the items.
    for (IteratorT<IGTLink> it = links->GetLinks(); !it.IsEnd(); it.Next()) {
        IGTLink* link = it.GetCurrent();
        if (link && link->GetFrom() && link->GetTo() && link->GetFrom()->FindTreeItemOf(other) &&
            link->GetTo()->FindTreeItemOf(other))
            MarkLink(dynamic_cast<CGTLink*>(link), kCreate);
    }
}

// Marks an item for removal and keeps the task that the event names. The mark is looked up at the
// end and not created, because a null item, or one of another project, has none.
void CGTGanttController::OnItemDeleted(CQNEventListener::Event& event)
{
    auto& e = static_cast<CGTEventTreeItemDel&>(event);
    CGTTreeItem* item = e.GetTreeItem();
    // A deleted item may have left its tree already: its entry here says where it was.
    const CGTGanttControllerFields* maps = ReadMaps();
    // The map entry replaces the test in BelongsHere, which asks the item for its tree; MarkItem
    // is the way for items that have no entry yet.
    if (item && maps && maps->items.find(item->GetID())) {
        Mark& mark = m_itemMarks[item->GetID()];
        mark.item = item;
        mark.bits |= kDelete;
    } else {
        MarkItem(item, kDelete);
    }
    // A deleted item answers no task: keep the one it carried for the links' check.
    if (const auto it = item ? m_itemMarks.find(item->GetID()) : m_itemMarks.end(); it != m_itemMarks.end())
        it->second.task = e.GetTask();
}

// The old parent is refilled along with the item: its row and bar depend on IsPhase, which can
// change when a child leaves.
void CGTGanttController::OnItemParentChanged(CQNEventListener::Event& event)
{
    auto& e = static_cast<CGTEventTreeItemChangeParent&>(event);
    CGTTreeItem* item = e.GetTreeItem();
    if (item && !item->IsDeleted())
        MarkItem(item, kRefill);
    CGTTreeItem* old = e.GetOldParent();
    if (old && !old->IsDeleted())
        MarkItem(old, kRefill);
}

// The parent is read after the shift, so these are the children of the item's new level, with the
// item among them. All are refilled, as their places and numbers may have changed.
void CGTGanttController::OnItemShiftedLeft(CQNEventListener::Event& event)
{
    CGTTreeItem* item = static_cast<CGTEventTreeItem&>(event).GetTreeItem();
    IGTTreeItem* parent = item ? item->GetParent() : nullptr;
    if (!parent)
        return;
    for (std::int32_t i = 0; i < parent->GetChildCount(); ++i)
        MarkItem(parent->GetChild(i), kRefill);
}

// Marks the parent that the item has after the shift, whose cells and bar kind depend on IsPhase.
// A null parent is dropped in MarkItem.
void CGTGanttController::OnItemShiftedRight(CQNEventListener::Event& event)
{
    CGTTreeItem* item = static_cast<CGTEventTreeItem&>(event).GetTreeItem();
    if (item)
        MarkItem(item->GetParent(), kRefill);
}

// A new position also moves other rows, so besides the item's mark the dirty flag makes
// ApplyPendingUpdates compute the row centres before any bar is laid out.
void CGTGanttController::OnItemRenumbered(CQNEventListener::Event& event)
{
    MarkItem(static_cast<CGTEventTreeItem&>(event).GetTreeItem(), kRefill);
    m_rowGeometryDirty = true;
}

void CGTGanttController::OnLinkAdded(CQNEventListener::Event& event)
{
    MarkLink(static_cast<CGTEventLink&>(event).GetLink(), kCreate);
}

void CGTGanttController::OnLinkDeleted(CQNEventListener::Event& event)
{
    MarkLink(static_cast<CGTEventLink&>(event).GetLink(), kDelete);
}

void CGTGanttController::OnLinkChanged(CQNEventListener::Event& event)
{
    MarkLink(static_cast<CGTEventLink&>(event).GetLink(), kRefill);
}

void CGTGanttController::OnAssignmentChanged(CQNEventListener::Event& event)
{
    if (CGTAssignment* assignment = static_cast<CGTEventAssignment&>(event).GetAssignment())
        MarkTask(assignment->GetTask(), kRefill);
}

// The task is taken from the event and not from the deleted assignment, and a task that went in
// the same batch is left out.
void CGTGanttController::OnAssignmentDeleted(CQNEventListener::Event& event)
{
    CGTTask* task = static_cast<CGTEventAssignmentDel&>(event).GetTask();
    if (task && !task->IsDeleted())
        MarkTask(task, kRefill);
}

// Both tasks are refilled, the one that gained the assignment and the one that lost it.
void CGTGanttController::OnAssignmentMoved(CQNEventListener::Event& event)
{
    auto& e = static_cast<CGTEventAssignmentUpdateTask&>(event);
    MarkTask(e.GetNewTask(), kRefill);
    MarkTask(e.GetOldTask(), kRefill);
}

// A resource has no row in this view. Its change reaches the chart through the tasks it is
// assigned to, so each of those is marked for a refill.
void CGTGanttController::OnResourceChanged(CQNEventListener::Event& event)
{
    CGTResource* resource = static_cast<CGTEventResource&>(event).GetResource();
    if (!resource || !m_document)
        return;
    auto* assignments = dynamic_cast<IGTAssignmentManager*>(
        m_document->GetKernel()->GetObjectManager()->GetManagerObject(kGTClassAssignmentManager));
    if (!assignments)
        return;
    for (IteratorT<IGTAssignment> it = assignments->GetAssignmentsOfResource(resource); !it.IsEnd(); it.Next())
        if (IGTAssignment* a = it.GetCurrent())
            MarkTask(a->GetTask(), kRefill);
}

// ---------------------------------------------------------------------------------------
// The end-of-batch pass

CGTGanttControllerProp* CGTGanttController::GetCurrentState()
{
    // This is the way to write the maps; ReadMaps is the way to read them. A write may move the
    // data, so pointers got from ReadMaps have to be fetched again after it. A deleted controller
    // gives null, and ApplyPendingUpdates returns early in that case, so its steps use the result
    // untested.
    return IsDeleted() ? nullptr : GetStateT<CGTGanttControllerProp>();
}

// True when each end's task has an item in the project shown. A link that reaches into another
// project therefore gets no connector here.
bool CGTGanttController::BothEndsHere(const IGTLink* link) const
{
    return link && ItemOfTask(link->GetFrom()) && ItemOfTask(link->GetTo());
}

// Works off the marks of one batch, and the order of the steps matters. Connectors go before the
// bars they join, items are created before the links that need their bars, centres are computed
// before bars are laid out, and connectors are joined again once the bars are in place.
void CGTGanttController::ApplyPendingUpdates()
{
    if (IsDeleted())
        return;
    CQNUpdateBracket<CNBGanttDrawManager> drawUpdate(GetDrawManager());
    std::vector<CGTTreeItem*> newItems;
    {
        // Removals and new rows have a grid update of their own, which is closed before the row
        // centres below are read from the grid.
        CQNUpdateBracket<CQNGridControl> gridUpdate(GetGridControl());
        DeleteStaleConnectors();
        DeleteMarkedItems();
        CreateMarkedItems(newItems);
        CreateMarkedLinks();
    }
    {
        CQNUpdateBracket<CQNGridControl> gridUpdate(GetGridControl());
        // LayoutTaskBar takes the height of a bar from m_rowCentres, so the centres must be
        // current before the refresh. Without a renumbering in the batch they are left alone.
        if (m_rowGeometryDirty)
            RecomputeRowCentres();
        RefreshMarkedItems();
        ReconnectLinks();
    }
    // The panes and the selection belong to the active view; another view syncs later, in its own
    // OnActivate.
    if (CGTViewController::GetActive() == this)
        SyncDrawing(true);
    // Comes after the second grid update, when new rows have their data and place, because it asks
    // whether they are visible.
    ShowFilterMessage(newItems);
}

// Removes the connectors of deleted links and of links that lost an end in this batch. The first
// half finds such links and adds delete marks; the second half works off all delete marks.
void CGTGanttController::DeleteStaleConnectors()
{
    const CGTGanttControllerFields* maps = ReadMaps();
    if (!maps)
        return;
    // A link can lose an end with no link event (its task's item left the project, as when
    // an inserted subproject goes): check the links of tasks whose items were deleted, and
    // the links the batch marked, never every link of the chart.
    if (!maps->links.empty() && m_document) {
        auto* links = dynamic_cast<IGTLinkManager*>(
            m_document->GetKernel()->GetObjectManager()->GetManagerObject(kGTClassLinkManager));
        // Suspects are gathered in a list first, because MarkLink writes to m_linkMarks and must
        // not do so while that map is being walked.
        std::vector<CGTLink*> suspects;
        for (const auto& [id, mark] : m_linkMarks)
            suspects.push_back(mark.link);
        // The task comes from the mark, where OnItemDeleted put it, since a deleted item no longer
        // names one.
        if (links)
            for (const auto& [id, mark] : m_itemMarks) {
                IGTTask* task = mark.task;
                if (!(mark.bits & kDelete) || !task)
                    continue;
                for (IteratorT<IGTLink> it = links->GetLinksOf(task); !it.IsEnd(); it.Next())
                    suspects.push_back(dynamic_cast<CGTLink*>(it.GetCurrent()));
            }
        // A suspect needs a connector here to count at all; after that, being deleted or missing
        // an end is enough. A link may stand in the list twice, which just sets the same bit
        // again.
        for (CGTLink* link : suspects)
            if (link && maps->links.find(link->GetID()) && (link->IsDeleted() || !BothEndsHere(link)))
                MarkLink(link, kDelete);
    }
    for (const auto& [id, mark] : m_linkMarks) {
        if (!(mark.bits & kDelete))
            continue;
        // The maps are read again for each link, because the erase at the end of the previous
        // round was a write.
        const SGTGanttLinkEntry* entry = ReadMaps()->links.find(id);
        if (!entry)
            continue;
        // The connector goes first, as the entry that holds the pointer to it is erased in the
        // next step.
        DeleteConnector(entry->connector);
        GetCurrentState()->links.erase(id);
    }
}

// Deletes the drawing unless it is deleted already, and drops it from the reverse map in either
// case, so that no later lookup finds an item by a dead bar.
void CGTGanttController::DeleteBar(INBDTaskDrawing* bar)
{
    auto* drawing = dynamic_cast<CNBDTaskDrawing*>(bar);
    if (CNBGanttDrawManager* manager = GetDrawManager(); drawing && manager && !drawing->IsDeleted())
        manager->Delete(drawing);
    m_itemOfBar.erase(bar);
}

// Deletes bars and map entries at once but gathers the rows, so that all row indices are read
// before the first row goes.
void CGTGanttController::DeleteMarkedItems()
{
    std::vector<std::pair<int, CQNGridControlNode*>> nodes;
    for (const auto& [id, mark] : m_itemMarks) {
        if (!(mark.bits & kDelete))
            continue;
        const CGTGanttControllerFields* maps = ReadMaps();
        const SGTGanttItemEntry* entry = maps ? maps->items.find(id) : nullptr;
        if (!entry)
            continue;
        // A copy, because the entry itself is erased below while its bar and node are still
        // needed.
        const SGTGanttItemEntry gone = *entry;
        DeleteBar(gone.bar);
        if (IsLive(gone.node) && gone.node->GetRow())
            nodes.emplace_back(gone.node->GetRow()->GetIndex(), gone.node);
        GetCurrentState()->items.erase(id);
    }
    // Highest row first: removing a node never shifts one still to be removed.
    std::stable_sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<CQNGridControlNode*> ordered;
    for (const auto& entry : nodes)
        ordered.push_back(entry.second);
    RemoveGridNodes(ordered);
}

// Expects the nodes with the highest row first, as both callers sort them. With children A, B, C
// at places 0, 1, 2 and the nodes C and A to go, removing C at 2 leaves A at 0, so the places read
// once stay good.
void CGTGanttController::RemoveGridNodes(const std::vector<CQNGridControlNode*>& nodes)
{
    CQNUpdateBracket<CQNGridControl> update(GetGridControl());
    // Each parent's children are placed once: removing the highest row first never shifts a
    // sibling still to go (a place found stale is read again), so a flat list of thousands is
    // not searched once per row.
    std::unordered_map<const CQNGridControlNode*, std::unordered_map<const CQNGridControlNode*, int>> places;
    for (CQNGridControlNode* node : nodes) {
        // A node removed with its removed parent is gone already.
        if (!IsLive(node))
            continue;
        CQNGridControlNode* parent = node->GetParent();
        if (!parent)
            continue;
        auto& known = places[parent];
        auto at = known.find(node);
        // A remembered place is checked against the node before use. If it does not fit, all
        // places under this parent are read again.
        if (at == known.end() || parent->GetChildNode(at->second) != node) {
            known.clear();
            for (int i = 0; i < parent->GetChildCount(); ++i)
                known.emplace(parent->GetChildNode(i), i);
            at = known.find(node);
        }
        if (at != known.end())
            parent->RemoveChild(at->second);
    }
}

// Finds the row under which an item belongs. The root of the project shown has no row, so its
// children go under the grid's root, while the root of an inserted subproject has a parent and is
// looked up like other items. Null means there is no grid, no parent or no live row for the parent
// yet.
CQNGridControlNode* CGTGanttController::ParentNodeOf(const CGTTreeItem* item) const
{
    CQNGridControl* grid = GetGridControl();
    const IGTTreeItem* parent = item ? item->GetParent() : nullptr;
    if (!grid || !parent)
        return nullptr;
    if (parent->IsProjectRoot() && !parent->GetParent())
        return grid->GetRoot();
    const CGTGanttControllerFields* maps = ReadMaps();
    const SGTGanttItemEntry* entry = maps ? maps->items.find(parent->GetID()) : nullptr;
    return entry && IsLive(entry->node) ? entry->node : nullptr;
}

// Makes a bar, a row and a map entry for each item marked as new, but leaves the texts and the
// final place to the refresh step. With a filter set, the new items are also handed back for
// ShowFilterMessage.
void CGTGanttController::CreateMarkedItems(std::vector<CGTTreeItem*>& newItems)
{
    CQNGridControl* grid = GetGridControl();
    CNBGanttDrawManager* manager = GetDrawManager();
    CQNUpdateBracket<CQNGridControl> update(grid);
    for (auto& [id, mark] : m_itemMarks) {
        // An item both added and deleted within one batch gets neither row nor bar.
        if (!(mark.bits & kCreate) || (mark.bits & kDelete))
            continue;
        CGTTreeItem* item = mark.item;
        if (GetFilter() >= 0)
            newItems.push_back(item);
        // The mark turns into a refill, so RefreshMarkedItems fills the new row and lays out the
        // new bar in the same pass.
        mark.bits = kRefill;
        SGTGanttItemEntry entry;
        entry.item = item;
        // Without a chart the entry is still made, with a null bar; the bar methods accept null
        // and do nothing.
        entry.bar = manager ? manager->CreateTaskDrawingInterface() : nullptr;
        entry.node = MakeNode(item);
        if (entry.bar)
            m_itemOfBar[entry.bar] = item;
        GetCurrentState()->items.insert_or_assign(id, entry);
    }
}

CQNGridControlNode* CGTGanttController::MakeNode(CGTTreeItem* item)
{
    CQNGridControl* grid = GetGridControl();
    if (!grid || !item)
        return nullptr;
    // A parent without a row yet: appended under the root; the item's refill moves it.
    CQNGridControlNode* node = nullptr;
    // Siblings may be missing yet, so the index is capped: an item with index 5 whose parent has 2
    // rows is inserted at 2. The refresh puts it in its proper place when the other rows exist.
    if (CQNGridControlNode* parent = ParentNodeOf(item))
        node = parent->InsertChild(std::min(item->GetIndex(), parent->GetChildCount()));
    else if (grid->GetRoot())
        node = grid->GetRoot()->InsertChild(-1);
    // The row's data object is how the filter, the sort, the fonts and the row centres get from a
    // row to its task.
    if (node && node->GetRow())
        node->GetRow()->SetDataObject(RowDataOf(item->GetTask()));
    return node;
}

// Runs after the items are created, since a connector needs the bars of both ends. An entry is
// stored just when a connector was really made.
void CGTGanttController::CreateMarkedLinks()
{
    CNBGanttDrawManager* manager = GetDrawManager();
    if (!manager)
        return;
    for (const auto& [id, mark] : m_linkMarks) {
        if (!(mark.bits & kCreate) || (mark.bits & kDelete) || !mark.link || mark.link->IsDeleted())
            continue;
        // A link that already has a connector is passed over, so a repeated add event does not
        // draw it twice.
        if (!BothEndsHere(mark.link) || ReadMaps()->links.find(id))
            continue;
        if (INBDGanttLink* connector = MakeConnector(mark.link))
            GetCurrentState()->links.insert_or_assign(id, SGTGanttLinkEntry{mark.link, connector});
    }
}

// Works in two rounds: first the rows are filled and roughly placed, then places are corrected and
// bars updated. The second round is needed because a row's final index can be reached only when
// its siblings sit under the same parent.
void CGTGanttController::RefreshMarkedItems()
{
    std::vector<SGTGanttItemEntry> refreshed; // copies: a write may free the map's nodes
    const CGTGanttControllerFields* maps = ReadMaps();
    if (!maps)
        return;
    for (const auto& [id, mark] : m_itemMarks) {
        if (!(mark.bits & 0x1F) || (mark.bits & kDelete))
            continue;
        const SGTGanttItemEntry* entry = maps->items.find(id);
        if (!entry)
            continue;
        if (!IsLive(entry->node) && GetGridControl()) {
            // An entry without a row (made without a grid, or read so from a file).
            SGTGanttItemEntry mended = *entry;
            mended.node = MakeNode(mended.item);
            GetCurrentState()->items.insert_or_assign(id, mended);
            // The write above may have replaced the map, so both the map and the entry are fetched
            // again before use.
            maps = ReadMaps();
            entry = maps->items.find(id);
        }
        FillRow(entry->node, entry->item);
        if (IsLive(entry->node) && entry->node->GetRow())
            InvalidateRowBand(entry->node->GetRow()->GetIndex());
        refreshed.push_back(*entry);
    }
    for (const SGTGanttItemEntry& entry : refreshed) {
        if (IsLive(entry.node))
            if (CQNGridControlNode* parent = entry.node->GetParent()) {
                // Asking the place for its node, not the node for its place (a scan).
                const std::int32_t index = std::min(entry.item->GetIndex(), parent->GetChildCount() - 1);
                // The index is capped at the last child: an item with index 4 under a parent with
                // 3 rows is checked against place 2. A row already in its place is not moved.
                if (index >= 0 && parent->GetChildNode(index) != entry.node)
                    entry.node->MoveTo(parent, index);
            }
        // Comes after the fill, so that the bar is updated from the same state of the task as its
        // row.
        UpdateTaskDrawing(entry.bar, entry.item);
    }
}

// Gives each marked connector its kind and ends again, which covers changed links as well as those
// created in this batch, whose marks are still set.
void CGTGanttController::ReconnectLinks()
{
    const CGTGanttControllerFields* maps = ReadMaps();
    if (!maps)
        return;
    for (const auto& [id, mark] : m_linkMarks) {
        if (mark.bits & kDelete)
            continue;
        const SGTGanttLinkEntry* entry = maps->links.find(id);
        if (entry && entry->connector && BothEndsHere(mark.link))
            ConnectConnector(entry->connector, mark.link);
    }
}

// Tells the user that the active filter hides something just added. It returns after the first
// hidden item, so a batch of many gives one message.
void CGTGanttController::ShowFilterMessage(const std::vector<CGTTreeItem*>& newItems)
{
    if (GetFilter() < 0)
        return;
    const CGTGanttControllerFields* maps = ReadMaps();
    for (CGTTreeItem* item : newItems) {
        const SGTGanttItemEntry* entry = maps ? maps->items.find(item->GetID()) : nullptr;
        if (!entry || !IsLive(entry->node) || !entry->node->GetRow())
            continue;
        if (!entry->node->GetRow()->IsVisible()) {
            ShowMessageBox(GTText::FilterAddInvisibleMsgBoxText.Text(), GTText::FilterAddInvisibleMsgBoxTitle.Text(),
                           0x101);
            return;
        }
    }
}

// Empties the view and fills it again from the model. Filling uses the normal batch path: items
// and links get creation marks as if they had just been added. Without a project, the view stays
// empty.
void CGTGanttController::RebuildAllItems()
{
    if (m_document)
        if (CQNStateUndoManager* undo = m_document->GetStateUndoManager()) {
            // The brackets cover the removal alone and close before the marks are applied below;
            // ApplyPendingUpdates opens its own for the drawing and the grid.
            CQNUpdateBracket<CQNStateUndoManager> update(*undo);
            CQNUpdateBracket<CNBGanttDrawManager> drawUpdate(GetDrawManager());
            CQNUpdateBracket<CQNGridControl> gridUpdate(GetGridControl());
            if (const CGTGanttControllerFields* maps = ReadMaps()) {
                for (const auto& [id, entry] : maps->links)
                    DeleteConnector(entry.connector);
                std::vector<std::pair<int, CQNGridControlNode*>> nodes;
                for (const auto& [id, entry] : maps->items) {
                    DeleteBar(entry.bar);
                    if (IsLive(entry.node) && entry.node->GetRow())
                        nodes.emplace_back(entry.node->GetRow()->GetIndex(), entry.node);
                }
                // Rows and bars were gathered above because clearing the maps drops the entries.
                // The nodes themselves belong to the grid and are removed from it afterwards.
                CGTGanttControllerProp* state = GetCurrentState();
                state->links.clear();
                state->items.clear();
                std::stable_sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
                std::vector<CQNGridControlNode*> ordered;
                for (const auto& entry : nodes)
                    ordered.push_back(entry.second);
                RemoveGridNodes(ordered);
            }
            // Takes away rows that stand in the grid without an entry in the maps.
            if (CQNGridControl* grid = GetGridControl(); grid && grid->GetRoot())
                grid->GetRoot()->RemoveAllChildren();
        }
    m_itemOfBar.clear();
    ClearPendingMarks();
    if (!m_project)
        return;
    IGTTreeItemManager* tree = m_project->GetTreeItemManager();
    // The items already in the tree are marked directly, since they bring no add event. Each is
    // stored as a fresh mark with nothing but the creation bit.
    if (tree)
        for (IteratorT<IGTTreeItem> it = tree->GetItems(tree->GetRootItem(), true); !it.IsEnd(); it.Next())
            if (auto* item = dynamic_cast<CGTTreeItem*>(it.GetCurrent()))
                m_itemMarks[item->GetID()] = Mark{item, kCreate};
    if (m_document)
        if (auto* links = dynamic_cast<IGTLinkManager*>(
                m_document->GetKernel()->GetObjectManager()->GetManagerObject(kGTClassLinkManager)))
            for (IteratorT<IGTLink> it = links->GetLinks(); !it.IsEnd(); it.Next())
                if (auto* link = dynamic_cast<CGTLink*>(it.GetCurrent()); link && BothEndsHere(link))
                    m_linkMarks[link->GetID()] = LinkMark{link, kCreate};
    m_rowGeometryDirty = true;
    ApplyPendingUpdates();
}

// Sets again what the view needs after loading: editors, row data, comparator and data hub. With
// rebuild, columns and rows are also made anew from the model; without it, the rows stay as they
// are.
void CGTGanttController::RestoreAfterLoad(bool rebuild)
{
    if (rebuild)
        SetupView();
    if (CQNGridControl* grid = GetGridControl()) {
        for (auto& entry : m_editors)
            if (CQNGridControlColumnHeader* column = grid->GetColumn(entry.first))
                column->SetInplaceEdit(entry.second.get());
        if (const CGTGanttControllerFields* maps = ReadMaps())
            for (const auto& [id, entry] : maps->items)
                // A file may pair an item with no node: the next refill makes its row.
                if (IsLive(entry.node) && entry.node->GetRow() && entry.item)
                    entry.node->GetRow()->SetDataObject(RowDataOf(entry.item->GetTask()));
        grid->SetRowsComparator(this);
        grid->SetExtendedDataHub(this);
    }
    // The maps may hold other bars than the cache, so the next lookup by bar builds the reverse
    // map again.
    m_itemOfBarStale = true;
    if (rebuild)
        RebuildAllItems();
    // Row 0 as the first stale row makes RepositionBars cover the whole list; a negative value
    // would make it return at once.
    m_firstStaleRow = 0;
    RepositionBars();
}

// ---------------------------------------------------------------------------------------
// Rows and bars

void CGTGanttController::FillRow(CQNGridControlNode* node, CGTTreeItem* item)
{
    if (!item || !item->GetObjectFlag() || !IsLive(node))
        return;
    // Counts rows that passed the checks above, so skipped calls do not add to it.
    ++m_fillCount;
    // Placement under the parent's node at the item's index.
    CQNGridControlNode* parentNode = ParentNodeOf(item);
    // Without a parent node the row stays where it is and just its cells are filled.
    if (parentNode) {
        const std::int32_t index = std::min(item->GetIndex(), parentNode->GetChildCount());
        if (node->GetParent() != parentNode || parentNode->GetChildNode(item->GetIndex()) != node)
            node->MoveTo(parentNode, index);
    }
    CQNGridControlRow* row = node->GetRow();
    if (!row)
        return;
    row->SetMinHeight(kMinRowHeight);
    IGTTask* task = item->GetTask();
    if (!task)
        return;
    const bool phase = task->IsPhase();
    const bool milestone = task->IsMilestone();
    CNBFormatManager* formats = Formats();
    auto date = [&](double d) { return formats ? formats->FormatDate(d) : std::u16string(); };
    auto duration = [&](double v, std::int32_t unit) {
        return formats ? formats->FormatDuration(v, unit) : std::u16string();
    };
    auto cost = [&](double v) { return formats ? formats->FormatCost(v) : std::u16string(); };
    // Writes one cell and skips a column the row does not have. readOnly is 1 to lock, 0 to unlock
    // and -1 to leave the flag as it is; an alignment of 0 likewise leaves that field unchanged.
    auto set = [&](int column, const std::u16string& text, int readOnly, std::uint32_t hAlign, std::uint32_t vAlign = 0) {
        CQNGridControlCell* cell = CellOf(row, column);
        if (!cell)
            return;
        cell->SetText(text);
        if (readOnly >= 0)
            cell->SetFlags(kGridCellReadOnly, readOnly != 0);
        if (hAlign)
            cell->SetFlagField(3, hAlign, 0);
        if (vAlign)
            cell->SetFlagField(12, vAlign, 2);
    };
    // Copying char by char is enough to widen the text, as the formats used here give plain ASCII.
    // snprintf cuts longer output at 63 characters and ends it with a zero, so the length is
    // always found inside the buffer.
    auto number = [](double v, const char* format) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, format, v);
        return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
    };
    // For a phase, columns 9 to 15 are blank, and they are read-only for all tasks. Start and base
    // cost are locked for a phase; finish, duration and completion are locked for a phase and for
    // a milestone. A completion of 0.25 is shown as 25.0%.
    const std::int32_t unit = task->GetDurationUnit();
    set(0, number(item->GetTreePos(), "%.0f"), -1, 2);
    set(1, task->GetName(), 0, 0, 1);
    set(2, date(task->GetDesignStart()), phase, 3);
    set(3, date(task->GetDesignFinish()), phase || milestone, 3);
    set(4, duration(task->GetDesignDurationInUnit(), unit), phase || milestone, 2);
    set(5, number(task->GetComplete() * 100.0, "%.1f") + u"%", phase || milestone, 2);
    set(6, task->HasDeadline() ? date(task->GetDeadline()) : u"NA", -1, 3);
    set(7, cost(task->GetCost()), -1, 2);
    set(8, cost(task->GetBaseCost()), phase, 2);
    set(9, phase ? u"" : date(task->GetEarlyStart()), 1, 3);
    set(10, phase ? u"" : date(task->GetEarlyFinish()), 1, 3);
    set(11, phase ? u"" : date(task->GetLateStart()), 1, 3);
    set(12, phase ? u"" : date(task->GetLateFinish()), 1, 3);
    set(13, phase ? u"" : duration(task->GetStartSlackInUnit(unit), unit), 1, 3);
    set(14, phase ? u"" : duration(task->GetFinishSlackInUnit(unit), unit), 1, 3);
    set(15, phase ? u"" : (task->IsCritical() ? u"X" : u""), 1, 3);
}

// Brings one bar up to date with its task: kind, place, label, completion, deadline and critical
// flag. It can be called again at will, as it sets values and adds nothing.
void CGTGanttController::UpdateTaskDrawing(INBDTaskDrawing* bar, CGTTreeItem* item)
{
    IGTTask* task = item ? item->GetTask() : nullptr;
    if (!bar || !task)
        return;
    // A task that is both milestone and phase is drawn as a milestone, because that is tested
    // first.
    bar->SetKind(task->IsMilestone() ? INBDTaskDrawing::kMilestone
                                     : task->IsPhase() ? INBDTaskDrawing::kSummary : INBDTaskDrawing::kTask);
    CGTTimeScale* timeScale = GetProjectTimeScale();
    LayoutTaskBar(bar, item, timeScale);
    if (!task->IsPhase())
        bar->SetLabel(BuildBarLabel(*task));
    // Runs after LayoutTaskBar and so has the last word on the completion mark of tasks other than
    // milestones.
    if (!task->IsMilestone()) {
        double complete = task->GetCompleteDate();
        // A completion date that equals the start snaps to the start of its time step, any other
        // one to the end. Snapping to the end in both cases could show progress on a task that has
        // none.
        if (timeScale)
            complete = std::abs(complete - task->GetDesignStart()) <= 1e-6 ? timeScale->SnapStart(complete)
                                                                           : timeScale->SnapEnd(complete);
        bar->SetCompleteX(timeScale ? timeScale->DateToOffset(complete) : complete, -1.0);
    }
    // LayoutTaskBar places the deadline when there is a scale and does nothing without one. In
    // that case the flag is still passed on, with 0 as the place.
    if (!timeScale)
        bar->SetDeadline(0.0, task->HasDeadline());
    bar->SetCritical(m_showCritical && task->IsCritical());
}

// Does the geometry alone: bounds, deadline and completion mark, from dates snapped to the time
// scale. RelayoutAllBars uses it to move bars without touching kind or label.
void CGTGanttController::LayoutTaskBar(INBDTaskDrawing* bar, CGTTreeItem* item, CGTTimeScale* timeScale)
{
    IGTTask* task = item ? item->GetTask() : nullptr;
    if (!bar || !task || !timeScale)
        return;
    const double start = timeScale->SnapStart(task->GetDesignStart());
    const double finish = timeScale->SnapEnd(task->GetDesignFinish());
    double xs = timeScale->DateToOffset(start);
    const double xf = timeScale->DateToOffset(finish);
    // If snapping moved the finish, the milestone's left edge moves to the snapped finish too.
    // Both edges then fall on one x and the symbol has no width.
    if (task->IsMilestone() && finish != task->GetDesignFinish())
        xs = timeScale->DateToOffset(finish);
    // An item whose row is not in the grid's current layout has no centre and gets 0.0;
    // RepositionBars corrects it once a centre exists.
    const auto centre = m_rowCentres.find(item);
    bar->SetBounds(xs, xf, centre == m_rowCentres.end() ? 0.0 : centre->second);
    // The bar keeps its deadline relative to its start: placed again from the date whenever
    // the bar or the scale moves.
    const double deadline = task->HasDeadline() ? timeScale->DateToOffset(timeScale->SnapEnd(task->GetDeadline())) : 0.0;
    bar->SetDeadline(deadline, task->HasDeadline());
    if (task->GetComplete() > 0.0)
        bar->SetCompleteX(timeScale->DateToOffset(timeScale->SnapEnd(task->GetCompleteDate())), -1.0);
    else if (!task->IsMilestone())
        bar->SetCompleteX(xs, -1.0); // back to none: the handle's place is not undone with the task
}

// Walks the layout rows from the top and sums their heights. With a header of 40 and rows of 20
// and 30, the centres are 50 and 75.
void CGTGanttController::RecomputeRowCentres()
{
    m_rowGeometryDirty = false;
    CQNGridControl* grid = GetGridControl();
    if (!m_project || !grid)
        return;
    m_rowCentres.clear();
    CQNGridControlRow* header = grid->GetHeaderRow();
    double y = header ? header->GetHeight() : 0.0;
    for (int i = 0; i < grid->GetLayoutRowCount(); ++i) {
        CQNGridControlRow* row = grid->GetLayoutRow(i);
        // The header's height is already in the starting value of y, so counting it here would
        // push all bars down by one header.
        if (!row || row == header)
            continue;
        const double h = row->GetHeight();
        if (const CGTTaskData* data = TaskRowOf(row))
            if (CGTTreeItem* item = ItemOfTask(&data->GetTask()))
                m_rowCentres[item] = y + h * 0.5;
        // Rows without a task take up space as well, so y grows for them even though no centre is
        // stored.
        y += h;
    }
}

// Moves bars after the row layout changed, from m_firstStaleRow downwards; a negative value means
// that nothing is stale. Only the vertical place and the shown flag change, so no dates are read.
void CGTGanttController::RepositionBars()
{
    if (m_firstStaleRow < 0)
        return;
    RecomputeRowCentres();
    if (const CGTGanttControllerFields* maps = ReadMaps())
        for (const auto& [id, entry] : maps->items) {
            if (!entry.bar || !IsLive(entry.node) || !entry.node->GetRow())
                continue;
            CQNGridControlRow* row = entry.node->GetRow();
            // Rows above the first stale one have not moved, so their bars are left alone.
            if (row->GetIndex() < m_firstStaleRow)
                continue;
            entry.bar->SetShown(row->IsVisible());
            const auto centre = m_rowCentres.find(entry.item);
            // A bar whose row has no centre keeps its old height; SetShown has already been given
            // the row's visibility.
            if (centre != m_rowCentres.end())
                entry.bar->SetCentreY(centre->second);
        }
    ScrollDrawingToGrid();
    m_firstStaleRow = -1;
    if (m_project)
        if (CNBGanttDrawManager* manager = GetDrawManager())
            manager->UpdateDocumentSize();
}

// Lays out all bars again by the current scale and the centres at hand, so RecomputeRowCentres has
// to run first if rows have changed. Label widths are reset on the way and must be measured anew.
void CGTGanttController::RelayoutAllBars()
{
    CGTTimeScale* timeScale = GetProjectTimeScale();
    if (const CGTGanttControllerFields* maps = ReadMaps())
        for (const auto& [id, entry] : maps->items) {
            if (auto* drawing = dynamic_cast<CNBDTaskDrawing*>(entry.bar))
                drawing->ResetLabelWidth();
            LayoutTaskBar(entry.bar, entry.item, timeScale);
        }
}

// Repaints the strip of the chart beside one row. The argument counts rows of the full list while
// GetRowRect wants the visible index: with two hidden rows above, full row 7 is visible row 5.
void CGTGanttController::InvalidateRowBand(std::int32_t fullRow)
{
    CQNGridControl* grid = GetGridControl();
    CNBGanttDrawManager* manager = GetDrawManager();
    CQNGridControlRow* row = grid ? grid->GetRow(fullRow) : nullptr;
    if (!manager || !row || !row->IsVisible())
        return;
    CQNRect band;
    if (!grid->GetRowRect(row->GetVisibleIndex(), band))
        return;
    CQNRect client = manager->GetView().GetClientRect();
    manager->GetView().ClientToViewRect(client);
    // Left and right come from the chart, top and bottom from the grid. That fits because
    // ScrollDrawingToGrid keeps both at the same vertical scroll position.
    CQNRect rect(client.left, band.top, client.right, band.bottom);
    manager->InvalidateRect(&rect);
}

// Adds a task as the last child of the summary task and puts the focus in its name cell.
void CGTGanttController::AddTaskToEnd()
{
    if (!m_project || IsDocumentBusy())
        return;
    IGTTask* summary = m_project->GetSummaryTask();
    if (!summary)
        return;
    // The row is made when the event batch of this insertion ends. If that has not happened by the
    // time the call returns, there is no entry yet and the focus step is left out.
    IGTTask* task = summary->InsertChild(-1);
    const SGTGanttItemEntry* entry = FindItemEntry(task);
    CQNGridControl* grid = GetGridControl();
    if (!entry || !grid || !IsLive(entry->node) || !entry->node->GetRow())
        return;
    CQNGridControlRow* row = entry->node->GetRow();
    // A new row hidden by the filter has no visible place to take the focus.
    if (row->IsVisible())
        grid->SetFocusCell(row->GetVisibleIndex(), GTTaskColumnName, true, true);
}

// ---------------------------------------------------------------------------------------
// Lookups

void CGTGanttController::RebuildReverseMap()
{
    // Derives the map from bar to item from the entries. Entries without a bar are left out, since
    // a null key would stand for several items at once.
    m_itemOfBar.clear();
    if (const CGTGanttControllerFields* maps = ReadMaps())
        for (const auto& [id, entry] : maps->items)
            if (entry.bar)
                m_itemOfBar[entry.bar] = entry.item;
    m_itemOfBarStale = false;
}

// Rebuilds the cache on demand: undo and loading merely set the stale flag, and the cost falls on
// the first lookup after them. An unknown bar gives null.
CGTTreeItem* CGTGanttController::FindItemOfDrawing(const INBDTaskDrawing* bar)
{
    if (!bar)
        return nullptr;
    if (m_itemOfBarStale)
        RebuildReverseMap();
    const auto it = m_itemOfBar.find(bar);
    return it == m_itemOfBar.end() ? nullptr : it->second;
}

// The result points into the state maps, so it must not be kept across a write through
// GetCurrentState.
const SGTGanttItemEntry* CGTGanttController::FindItemEntry(const IGTTask* task) const
{
    CGTTreeItem* item = ItemOfTask(task);
    const CGTGanttControllerFields* maps = ReadMaps();
    return item && maps ? maps->items.find(item->GetID()) : nullptr;
}

double CGTGanttController::DateToX(double date) const
{
    CGTTimeScale* timeScale = GetProjectTimeScale();
    return timeScale ? timeScale->DateToOffset(date) : date;
}

// Moves a chart position to the nearer edge of its time step. For a step from 10 to 11, a date of
// 10.4 gives 10, and 10.5 gives 11, as a tie goes to the end. Without a step the date comes back
// unsnapped, and without a scale x itself does.
double CGTGanttController::SnapDate(double x) const
{
    CGTTimeScale* timeScale = GetProjectTimeScale();
    if (!timeScale)
        return x;
    const double date = timeScale->OffsetToDate(x);
    double start = 0.0;
    double end = 0.0;
    if (!timeScale->FindTick(date, start, end))
        return date;
    return date - start < end - date ? start : end;
}

// Creating and reconnecting a connector both go through this table, so they agree on the kind.
// Type 0 gives 3 and type 2 gives 1; a type not listed gives 0.
std::int32_t CGTGanttController::LinkTypeToConnectorKind(std::int32_t linkType)
{
    switch (linkType) {
    case 0: return 3;
    case 1: return 4;
    case 2: return 1;
    case 3: return 2;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------------------
// View hooks

void CGTGanttController::ApplyFilter()
{
    CQNGridControl* grid = GetGridControl();
    if (!grid)
        return;
    // An open cell editor is closed before the rows are rebuilt, since its row may be the one that
    // the filter hides.
    grid->EndInplaceEdit();
    grid->RebuildRowsNow();
    grid->InvalidateView();
    if (CNBGanttDrawManager* manager = GetDrawManager())
        manager->InvalidateRect(nullptr);
}

// A filter has to exist and be made for tasks. Negative ids stand for "no filter" and are refused
// here.
bool CGTGanttController::AcceptsFilter(std::int32_t filterId)
{
    if (filterId < 0)
        return false;
    CGTApplicationData* app = GetApplicationData();
    const CQNFilter* filter = app ? app->GetFilterManager().GetFilter(filterId) : nullptr;
    return filter && filter->GetType() == GTViewTasks;
}

// Decides for the grid whether a row passes the filter. When there is nothing to decide by, such
// as no task in the row, no active filter or an unknown filter id, the row is shown.
bool CGTGanttController::IsRowShown(CQNGridControlRow* row, int)
{
    if (!row)
        return true;
    const CGTTaskData* data = TaskRowOf(row);
    if (!data || !IsFilterActive())
        return true;
    CGTApplicationData* app = GetApplicationData();
    const CQNFilter* filter = app ? app->GetFilterManager().GetFilter(GetFilter()) : nullptr;
    if (!filter)
        return true;
    const IGTCalendarManagerMS* calendars = m_document ? dynamic_cast<IGTCalendarManagerMS*>(
        m_document->GetKernel()->GetObjectManager()->GetManagerObject(kGTClassCalendarManagerMS)) : nullptr;
    // The context hands the calendars to the filter test; they are null when there is no document.
    CQNFilterContextDuration context(calendars);
    const bool shown = filter->Test(*data, &context);
    // Reported for each tested row, whether it passed or not.
    if (CQNGridControl* grid = GetGridControl())
        grid->SetRowsFiltered();
    return shown;
}

void CGTGanttController::OnRowsFiltered()
{
    if (CQNGridControl* grid = GetGridControl())
        grid->InvalidateView();
}

void CGTGanttController::OnActivate()
{
    SyncDrawing(true);
}

void CGTGanttController::OnDeactivate()
{
    if (CGTApplicationData* app = GetApplicationData())
        app->GetDialogFactory().ResetAll();
}

std::int32_t CGTGanttController::AlignDrawingToGrid()
{
    ScrollDrawingToGrid();
    return 1;
}

// Takes over the vertical position of the grid and keeps the chart's own horizontal one. Equal
// positions are left alone, which saves a needless scroll.
void CGTGanttController::ScrollDrawingToGrid()
{
    CQNGridControl* grid = GetGridControl();
    CNBGanttDrawManager* manager = GetDrawManager();
    if (!grid || !manager)
        return;
    const CQNPoint own = manager->GetView().GetScrollPosition();
    const CQNPoint rows = grid->GetFrameworkView().GetScrollPosition();
    if (own.y != rows.y)
        manager->GetView().ScrollTo(own.x, rows.y);
}

void CGTGanttController::SetWeekStartOn(std::int32_t day)
{
    if (CGTTimeScale* timeScale = GetProjectTimeScale())
        timeScale->SetFirstWeekday(day);
    if (CNBGanttDrawManager* manager = GetDrawManager())
        manager->InvalidateRect(nullptr);
}

// The drawing follows the grid's selection: a selection made in the grid clears the
// drawing's own.
void CGTGanttController::SyncDrawing(bool selectionChanged)
{
    if (IsDocumentBusy())
        return;
    if (selectionChanged)
        PushSelectionToPanes();
    m_selectionFromGrid = true;
    CNBGanttDrawManager* manager = GetDrawManager();
    if (!manager)
        return;
    // Events are off while the chart's selection is cleared; otherwise the change would come back
    // through OnDrawSelectionChanged as if the user had made it. The switch is static and so not
    // limited to this view, and no return may be placed before it is turned on again.
    CQNDDrawKernelEventListener::Enable(false);
    // Each bar's selected flag goes with the list: a flag left set makes the next drag on
    // that bar a no-op until it is clicked.
    if (CQNDSelectionManager* selection = manager->GetSelectionManager())
        selection->DeselectAll();
    manager->InvalidateRect(nullptr);
    CQNDDrawKernelEventListener::Enable(true);
    if (selectionChanged)
        PushSelectionToLineFormatPane();
}

// Picks the font by the kind of row: fixed rows and rows without a task are regular, the root task
// of a project is bold italic, and other phases are bold.
const CTMFont* CGTGanttController::QueryCellFont(std::int32_t fullRow, std::int32_t, bool alternate)
{
    CGTApplicationData* app = GetApplicationData();
    if (!app)
        return nullptr;
    const CQNFontDataSrc& fonts = app->GetFontSource();
    CQNGridControl* grid = GetGridControl();
    if (!grid || fullRow < grid->GetFixedRowCount())
        return fonts.GetRegularFont(alternate);
    const CGTTaskData* data = TaskRowOf(grid->GetRow(fullRow));
    if (!data)
        return fonts.GetRegularFont(alternate);
    const IGTTask& task = data->GetTask();
    // The task's own item is asked here, not the item in this project, so the root task of an
    // inserted subproject is bold italic as well, although its row has a parent here.
    const IGTTreeItem* own = task.GetTreeItem();
    if (own && !own->GetParent())
        return fonts.GetBoldItalicFont(alternate);
    if (task.IsPhase())
        return fonts.GetBoldFont(alternate);
    return fonts.GetRegularFont(alternate);
}

// Gives 2 when the value of a is below that of b and 1 otherwise, equal values included; 0 means
// the rows cannot be compared, as for columns outside 2 to 8. Values of 3 and 5 give 2.
int CGTGanttController::Compare(CQNGridControlRow* a, CQNGridControlRow* b, int column)
{
    const CGTTaskData* ra = TaskRowOf(a);
    const CGTTaskData* rb = TaskRowOf(b);
    if (!ra || !rb || column < 2 || column > 8)
        return 0;
    auto value = [column](const CGTTaskData& r) {
        const IGTTask& t = r.GetTask();
        switch (column) {
        case 2: return t.GetDesignStart();
        case 3: return t.GetDesignFinish();
        case 4: return r.GetDuration().value; // the number only: units are not converted
        case 5: return r.GetComplete();
        case 6: return t.GetDeadline();
        case 7: return t.GetCost();
        default: return t.GetBaseCost();
        }
    };
    return value(*ra) < value(*rb) ? 2 : 1;
}

void CGTGanttController::OnPastLastRow(std::int32_t status)
{
    if (status != 0)
        return;
    AddTaskToEnd();
    CQNGridControl* grid = GetGridControl();
    // Without a sort column, the focus set by AddTaskToEnd stands. With one, the selection is
    // cleared and the focus goes to the last row of the layout.
    if (!grid || grid->GetSortColumn() == -1 || grid->GetLayoutRowCount() <= grid->GetFixedRowCount())
        return;
    grid->ClearSelection();
    grid->SetFocusCell(grid->GetLayoutRowCount() - 1, grid->GetNextColumn(0, true), true, true);
}

// Shifts the horizontal scroll position by the distance between the old and the new origin on the
// scale. With a distance d of 70, a position of 200 becomes 130.
void CGTGanttController::OnOriginChanged(double previousOrigin)
{
    CGTTimeScale* timeScale = GetProjectTimeScale();
    CNBGanttDrawManager* manager = GetDrawManager();
    if (!timeScale || !manager)
        return;
    const double d = timeScale->DateToX(previousOrigin) - timeScale->DateToX(timeScale->GetOrigin());
    const CQNPoint at = manager->GetView().GetScrollPosition();
    manager->GetView().ScrollTo(at.x - d, at.y);
    manager->InvalidateRect(nullptr);
}

// ---------------------------------------------------------------------------------------
// State undo, notifications, printing

void CGTGanttController::OnDelete()
{
    // The grid and the drawing are marked as deleted together with the controller; the checks keep
    // each from being marked a second time.
    ResetState();
    if (CQNGridControl* grid = GetGridControl(); grid && !grid->IsDeleted())
        grid->MarkDeleted();
    if (CNBGanttDrawManager* manager = GetDrawManager(); manager && !manager->IsDeleted())
        manager->MarkDeleted();
}

void CGTGanttController::OnStateRestored(std::int32_t kind)
{
    // The restored maps may name other bars. The flag is set before the base class runs, so a
    // lookup made from there already sees a fresh map.
    m_itemOfBarStale = true;
    CGTViewController::OnStateRestored(kind);
}

// Sorts incoming notices by their class: grid messages first, then those of the base view, then
// document, drawing, filter, application and undo. What fits none of these goes to the base class.
bool CGTGanttController::OnNotify(CQNBroadcaster* sender, CQNNotification* notification)
{
    if (!notification)
        return false;
    if (notification->IsKindOf(&QN_CLASS_RECORD(CQNGridNotificationMessage))) {
        auto* m = static_cast<CQNGridNotificationMessage*>(notification);
        switch (m->GetNotifyCode()) {
        case GridNotifyCode::QueryCellFont:
            // The query arrives as a pointer packed in the message, and the font goes back the
            // same way, as an integer value.
            if (auto* query = reinterpret_cast<CQNGridCellQuery*>(m->GetObject()))
                m->SetValue(reinterpret_cast<std::intptr_t>(QueryCellFont(query->fullRow, query->column, query->printing)));
            return true;
        case GridNotifyCode::RowsFiltered:
            OnRowsFiltered();
            return true;
        case GridNotifyCode::RowsSorted:
            return true;
        default:
            return OnGridNotify(*m);
        }
    }
    // A notice the view has handled ends here, but just a key notice is reported as consumed.
    if (OnViewNotify(sender, notification))
        return notification->IsKindOf(&QN_CLASS_RECORD(CQNNotificationKey));
    if (notification->IsKindOf(&QN_CLASS_RECORD(CGTNotificationDocumentMessage))) {
        if (static_cast<CQNNotificationMessage*>(notification)->GetCode() == CGTNotificationDocumentMessage::kPropertiesChanged)
            RefreshAllRows();
        return false;
    }
    if (notification->IsKindOf(&QN_CLASS_RECORD(CQNDrawKernelNotificationMessage))) {
        // The rectangle belongs to the sender and is widened in place; that is how the result gets
        // back.
        if (CQNRect* proposed = static_cast<CQNDrawKernelNotificationMessage*>(notification)->GetRect())
            WidenDrawingContent(*proposed);
        return false;
    }
    if (notification->IsKindOf(&QN_CLASS_RECORD(CQNFilterNotificationMessage))) {
        auto* m = static_cast<CQNFilterNotificationMessage*>(notification);
        // Notices about other filters change nothing in this view, but are still answered with
        // true. For the filter in use, code 1 drops it and code 2 tests the rows again.
        if (m->GetFilterID() == GetFilter()) {
            if (m->GetCode() == 1)
                SetFilter(-1);
            else if (m->GetCode() == 2)
                if (CQNGridControl* grid = GetGridControl())
                    grid->RebuildRowsNow();
        }
        return true;
    }
    if (notification->IsKindOf(&QN_CLASS_RECORD(CGTNotificationApplicationMessage))) {
        auto* m = static_cast<CGTNotificationApplicationMessage*>(notification);
        if (m->GetCode() == 0)
            SetWeekStartOn(m->GetValue());
        return false;
    }
    if (notification->IsKindOf(&QN_CLASS_RECORD(CQNStateUndoNotification))) {
        const std::int32_t code = static_cast<CQNNotificationMessage*>(notification)->GetCode();
        if (code == 0 || code == 1) {
            m_itemOfBarStale = true;
            // The project can itself be deleted by the undone step, and in that case there is
            // nothing to lay out.
            if (!IsDeleted() && !(m_project && dynamic_cast<CQNKernelObject*>(m_project) &&
                                  dynamic_cast<CQNKernelObject*>(m_project)->IsDeleted())) {
                // The rows as undo left them (a phase expanded again, rows back): bars laid
                // out on stale row centres would move, and each move would be a new step.
                if (CQNGridControl* grid = GetGridControl())
                    grid->RebuildRowsNow();
                // Must stand between the rebuilt rows and the layout of the bars: it reads the
                // first and feeds the second.
                RecomputeRowCentres();
                RelayoutAllBars();
            }
            if (CGTApplicationData* app = GetApplicationData())
                app->GetDialogFactory().ResetAll();
        }
        return false;
    }
    (void)sender;
    return CGTViewController::OnNotify(sender, notification);
}

// The drawing's content runs from the top of the rows (its band included) to the grid's
// bottom, and a client width left and two right beyond the bars, so the chart scrolls past
// them; the time scale covers the same dates.
void CGTGanttController::WidenDrawingContent(CQNRect& proposed)
{
    CNBGanttDrawManager* manager = GetDrawManager();
    if (!manager)
        return;
    // The bounds are kept as they came, before they are widened below.
    m_contentBounds = proposed;
    const double w = manager->GetView().GetClientRect().Width();
    const CQNPoint at = manager->GetView().GetScrollPosition();
    proposed.top = std::min(proposed.top, 0.0);
    // With a client width of 800, a scroll position of 100 and bars from 50 to 2000, the content
    // runs from -750 to 3600. Including the scroll position keeps the present view inside the
    // content, even away from the bars.
    proposed.left = std::min(at.x, proposed.left) - w;
    proposed.right = std::max(at.x, proposed.right) + 2.0 * w;
    if (CQNGridControl* grid = GetGridControl())
        proposed.bottom = grid->GetContentBottom();
    if (CGTTimeScale* timeScale = GetProjectTimeScale()) {
        timeScale->SetRangeStart(timeScale->OffsetToDate(proposed.left));
        timeScale->SetRangeEnd(timeScale->OffsetToDate(proposed.right));
    }
}

void CGTGanttController::GetPageCount(std::int32_t& count)
{
    Paginate(GetGridControl(), GetDrawManager(), count);
}

// The height comes from the grid and the width from the chosen dates. An empty rectangle is
// returned for another kind of range, or when there is no summary task.
CQNRect CGTGanttController::GetPrintDrawingExtent(const CGTPrintingProperties& settings) const
{
    CQNRect extent = GetGridExtent();
    switch (settings.GetPrintRange()) {
    case CGTPrintingProperties::RangeAll: {
        IGTTask* summary = m_project ? m_project->GetSummaryTask() : nullptr;
        if (!summary)
            return CQNRect();
        // The scheduled span: the entered dates stay where the project was made.
        double start = summary->GetDesignStart();
        double finish = summary->GetDesignFinish();
        if (const CGTTimeScale* timeScale = GetProjectTimeScale()) {
            // Start and finish are moved outwards by one minor step of the scale, which leaves a
            // margin beside the first and last bars. ShiftDate changes its last argument in place.
            timeScale->ShiftDate(timeScale->GetMinorUnit(), -timeScale->GetMinorCount(), start);
            timeScale->ShiftDate(timeScale->GetMinorUnit(), timeScale->GetMinorCount(), finish);
        }
        extent.left = DateToX(start);
        extent.right = DateToX(finish);
        return extent;
    }
    // Dates chosen by the user are taken as they are, without a margin.
    case CGTPrintingProperties::RangeDates:
        extent.left = DateToX(settings.GetRangeFrom());
        extent.right = DateToX(settings.GetRangeTo());
        return extent;
    default: return CQNRect();
    }
}

void CGTGanttController::OnBeginPrinting()
{
    CGTViewController::OnBeginPrinting();
    if (CGTApplicationData* app = GetApplicationData())
        app->GetDialogFactory().ResetAll();
}

void CGTGanttController::OnEndPrinting()
{
    CGTViewController::OnEndPrinting();
    SyncDrawing(true);
}

// ---------------------------------------------------------------------------------------
// Drawing events

void CGTGanttController::BuildDrawEventMap()
{
    m_drawEventMap[DKE_RESIZE_DRAWING] = &CGTGanttController::OnBarResized;
    m_drawEventMap[DKE_MOUSE_RIGHT_UP] = &CGTGanttController::OnDrawingRightClick;
    m_drawEventMap[DKE_TASK_DEADLINE_UPDATE] = &CGTGanttController::OnDeadlineDragged;
    m_drawEventMap[DKE_TASK_COMPLETE_UPDATE] = &CGTGanttController::OnDrawTaskCompleteDrag;
    m_drawEventMap[DKE_MOVE_DRAWING] = &CGTGanttController::OnDrawDrawingsMoved;
    m_drawEventMap[DKE_CHANGE_SELECTION] = &CGTGanttController::OnDrawSelectionChanged;
    m_drawEventMap[DKE_END_USER_DRAG] = &CGTGanttController::OnDrawEndUserDrag;
}

// Passes on the handler's own result, unlike OnEvent, so a handler can answer 1, as
// OnDrawingRightClick does. Null and events without a handler give -1.
int CGTGanttController::OnDrawKernelEvent(CQNDDrawKernelEventListener::Event* event)
{
    if (!event)
        return -1;
    const auto it = m_drawEventMap.find(static_cast<std::int32_t>(event->GetID()));
    if (it == m_drawEventMap.end())
        return -1;
    return (this->*(it->second))(event);
}

// Turns a dragged bar edge into a new finish date; the start stays as scheduled. The result goes
// to the model, and the bar is then drawn from the task and not from the drag.
int CGTGanttController::OnBarResized(CQNDDrawKernelEventListener::Event* event)
{
    auto* e = dynamic_cast<CQNDDrawKernelEventResizeDrawing*>(event);
    auto* bar = e ? dynamic_cast<CNBDTaskDrawing*>(e->GetDrawing()) : nullptr;
    CGTTreeItem* item = FindItemOfDrawing(bar);
    IGTTask* task = item ? item->GetTask() : nullptr;
    CGTTimeScale* timeScale = GetProjectTimeScale();
    if (!task || !timeScale || !m_document)
        return 0;
    const double start = task->GetDesignStart();
    // The new right edge is the bar's left edge plus the dragged width. The limit below keeps at
    // least one step: with a start of 10.3 in the step from 10 to 11, a drag back to 9 gives 11.
    double finish = SnapDate(bar->GetOrigin().x + e->GetWidth());
    double stepStart = 0.0;
    double stepEnd = 0.0;
    // Never before the end of the step that holds the start.
    if (timeScale->FindTick(start, stepStart, stepEnd))
        finish = std::max(finish, stepEnd);
    else
        finish = std::max(finish, start);
    // Read before the dates change, so that the completion date the user had is the one that gets
    // capped at the new finish.
    const double complete = task->GetCompleteDate();
    {
        // Both changes form one kernel update. The inner block ends it before the bar is looked at
        // again, so that its effects on the view can come first.
        CQNUpdateBracket<CQNKernel> update(*m_document->GetKernel());
        task->SetStartAndFinish(start, finish);
        task->SetCompleteDate(std::min(finish, complete));
    }
    // An end dropped on a day off leaves the scheduled dates as they were, and no dates
    // notice comes: the bar goes back to them here.
    if (!IsDeleted() && FindItemOfDrawing(bar) == item) {
        // The conditions above are tested anew because the update may have deleted this controller
        // or given the bar's item another bar.
        CQNUpdateBracket<CNBGanttDrawManager> drawUpdate(GetDrawManager());
        UpdateTaskDrawing(bar, item);
    }
    return 0;
}

int CGTGanttController::OnDeadlineDragged(CQNDDrawKernelEventListener::Event* event)
{
    auto* e = dynamic_cast<CNBDDrawKernelEventTaskDeadlineUpdate*>(event);
    INBDTaskDrawing* bar = e ? e->GetDrawing() : nullptr;
    CGTTreeItem* item = FindItemOfDrawing(bar);
    IGTTask* task = item ? item->GetTask() : nullptr;
    auto* drawing = dynamic_cast<CNBDTaskDrawing*>(bar);
    if (!task || !drawing || !m_document)
        return 0;
    // The bar keeps its deadline as an offset from its own left edge, so the origin is added to
    // get a position on the chart.
    const double date = SnapDate(drawing->GetOrigin().x + bar->GetDeadlineOffset());
    CQNUpdateBracket<CQNKernel> update(*m_document->GetKernel());
    task->SetDeadline(date);
    return 0;
}

// Opens a menu for a right click in the top band and answers 1; a click further down gives 0.
int CGTGanttController::OnDrawingRightClick(CQNDDrawKernelEventListener::Event* event)
{
    auto* e = dynamic_cast<CQNDDrawKernelEventMouseRightUp*>(event);
    CNBGanttDrawManager* manager = GetDrawManager();
    CQNGridControl* grid = GetGridControl();
    if (!e || !manager)
        return 0;
    // The event's position is in view coordinates and moves with scrolling, while the band is
    // fixed at the top of the window. The test therefore needs client coordinates; the menu still
    // gets the original ones.
    CQNPoint client(e->GetX(), e->GetY());
    manager->GetView().ViewToClient(client);
    CQNGridControlRow* header = grid ? grid->GetHeaderRow() : nullptr;
    const double band = header ? header->GetHeight() : kHeaderHeight;
    if (client.y > band)
        return 0;
    if (IQNPopupMenuController* menus = GetPopupMenuController())
        menus->ShowPopupMenu(4, manager, static_cast<int>(e->GetX()), static_cast<int>(e->GetY()));
    return 1;
}

// ---------------------------------------------------------------------------------------
// Link connectors and the background painter

CQNDDrawing* CGTGanttController::BarOfTask(const IGTTask* task) const
{
    const SGTGanttItemEntry* entry = FindItemEntry(task);
    return entry ? dynamic_cast<CQNDDrawing*>(entry->bar) : nullptr;
}

// Makes a connector between the bars of both tasks, and null when either has none, as happens
// without a chart. The caller stores the result in the maps.
INBDGanttLink* CGTGanttController::MakeConnector(CGTLink* link)
{
    CNBGanttDrawManager* manager = GetDrawManager();
    CQNDDrawing* from = link ? BarOfTask(link->GetFrom()) : nullptr;
    CQNDDrawing* to = link ? BarOfTask(link->GetTo()) : nullptr;
    if (!manager || !from || !to)
        return nullptr;
    return manager->CreateGanttLinkInterface(LinkTypeToConnectorKind(link->GetType()), from, to);
}

// The link must not be null; ReconnectLinks makes sure of that through BothEndsHere. If one bar is
// missing, the connector keeps its former ends.
void CGTGanttController::ConnectConnector(INBDGanttLink* connector, CGTLink* link)
{
    CQNDDrawing* from = BarOfTask(link->GetFrom());
    CQNDDrawing* to = BarOfTask(link->GetTo());
    if (connector && from && to)
        connector->SetLink(LinkTypeToConnectorKind(link->GetType()), from, to);
}

// Leaves out a connector whose drawing is deleted already. The map entry is not touched, so the
// caller has to remove it.
void CGTGanttController::DeleteConnector(INBDGanttLink* connector)
{
    auto* drawing = dynamic_cast<CQNDDrawing*>(connector);
    CNBGanttDrawManager* manager = GetDrawManager();
    if (drawing && manager && !drawing->IsDeleted())
        manager->Delete(drawing);
}

// Makes a painter for the current grid and chart, owned by m_background, and lends it to the
// manager. It gets the scale of the current project, which may be null until SetProject supplies
// one.
void CGTGanttController::InstallBackgroundPainter()
{
    CNBGanttDrawManager* manager = GetDrawManager();
    if (!manager)
        return;
    m_background = std::make_unique<CGTBkgrDraw>(GetGridControl(), manager);
    manager->SetBackgroundPainter(m_background.get());
    SetBackgroundTimeScale(GetProjectTimeScale());
}

void CGTGanttController::SetBackgroundTimeScale(CGTTimeScale* timeScale)
{
    if (m_background)
        m_background->SetTimeScale(timeScale);
}
