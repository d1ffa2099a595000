/*
 * Carries out the Gantt chart's commands, from zooming, linking and row drops to inserting,
 * deleting, moving and folding tasks and switching their flags. The queries tell whether a command
 * may run now; the actions that change the plan test their own conditions again and do not rely on
 * a query asked earlier. An action typically turns the grid's focus or selection into tree items,
 * changes the model through them, their tasks or a manager, then restores focus, selection or
 * scroll position. Where an update bracket is used, work on grid rows waits until it has closed,
 * because the chart's rows follow when the update ends.
 */
#include "views/gantt/GTGanttCommands.h"

#include "appdata/GTApplicationData.h"
#include "appdata/GTDialogControllers.h"
#include "appdata/GTTaskData.h"
#include "appdata/GTTexts.h"
#include "appdata/NBDialogFactory.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlNode.h"
#include "controls/grid/QNGridControlRow.h"
#include "controls/grid/QNGridKernel.h"
#include "framework/QNMessageBox.h"
#include "format/NBFormatManager.h"
#include "kernel/QNKernel.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTClassID.h"
#include "model/GTDocument.h"
#include "model/GTLink.h"
#include "model/GTLinkManager.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "model/GTResourceManager.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"
#include "views/gantt/GTGanttController.h"
#include "views/gantt/GTGanttSelectionKeeper.h"
#include "views/GTModelManagers.h"
#include "views/drawings/NBDTaskDrawing.h"
#include "views/drawings/NBGanttDrawManager.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

namespace {

// Finish-to-start, lag 0 days, given in the unit.
constexpr std::int32_t kFinishToStart = 2;
constexpr std::int32_t kLagUnitDays = 2;

// Null when there is no application data, so callers test the result before they use it.
template <class T>
T* Dialog(int id)
{
    CGTApplicationData* data = GetApplicationData();
    return data ? data->GetDialogFactory().Get<T>(id) : nullptr;
}

CQNKernel* KernelOf(CGTDocument* document)
{
    return document ? document->GetKernel() : nullptr;
}

// For nodes held by the items map, which may have been deleted or have no row; to be asked before
// the row is used.
bool IsLiveNode(const CQNGridControlNode* node)
{
    return node && !node->IsDeleted() && node->GetRow();
}

// Goes from the row to its data object, then to the task and its tree item. A row whose data
// object is not a CGTTaskData gives null, and the last cast passes a null on unchanged.
CGTTreeItem* ItemOfRow(const CQNGridControlRow* row)
{
    const auto* data = row ? dynamic_cast<const CGTTaskData*>(row->GetDataObject()) : nullptr;
    IGTTreeItem* item = data ? data->GetTask().GetTreeItem() : nullptr;
    return dynamic_cast<CGTTreeItem*>(item);
}

} // namespace

// ---- Select All, zoom, time scale, columns ----------------------------------------------

bool CGTGanttCommands::CanZoomIn() const
{
    // Needed only for the call; its value is not read afterwards.
    int level = 0;
    CGTTimeScale* scale = m_owner.GetProjectTimeScale();
    return m_owner.IsIdle() && scale && scale->CanZoomIn(level);
}

bool CGTGanttCommands::CanZoomOut() const
{
    int level = 0;
    CGTTimeScale* scale = m_owner.GetProjectTimeScale();
    return m_owner.IsIdle() && scale && scale->CanZoomOut(level);
}

void CGTGanttCommands::ZoomIn()
{
    // The query is folded into the pointer: when zooming in is not possible now, scale is null and
    // nothing is laid out again.
    if (CGTTimeScale* scale = CanZoomIn() ? m_owner.GetProjectTimeScale() : nullptr) {
        scale->ZoomIn();
        AfterZoom();
    }
}

void CGTGanttCommands::ZoomOut()
{
    if (CGTTimeScale* scale = CanZoomOut() ? m_owner.GetProjectTimeScale() : nullptr) {
        scale->ZoomOut();
        AfterZoom();
    }
}

// Shared end of both zooms. The bars are laid out on the new scale first, then the draw manager
// updates the document size, and scrolling comes last so that it works on the new layout.
void CGTGanttCommands::AfterZoom()
{
    CGTTreeItem* focus = m_owner.TaskGrid().GetFocusItem();
    m_owner.Bars().RelayoutAllBars();
    if (CNBGanttDrawManager* manager = m_owner.GetDrawManager())
        manager->UpdateDocumentSize();
    // What to scroll to, in falling order: the focus task, the first item of the map, the
    // project's root item. The root matters for a project with no entries in the map.
    IGTTreeItem* shown = focus ? focus : FirstItem();
    if (!shown && m_owner.m_project && m_owner.m_project->GetTreeItemManager())
        shown = m_owner.m_project->GetTreeItemManager()->GetRootItem();
    m_owner.TaskGrid().ScrollToItem(shown);
}

// First in the order of the items map, which is looked up by item id, so it need not be the top
// row of the grid.
CGTTreeItem* CGTGanttCommands::FirstItem() const
{
    const CGTGanttControllerFields* maps = m_owner.ReadMaps();
    return maps && !maps->items.empty() ? maps->items.begin()->second.item : nullptr;
}

bool CGTGanttCommands::CanEditTimescale() const
{
    return m_owner.IsIdle() && m_owner.m_project;
}

void CGTGanttCommands::EditTimescale()
{
    CGTTimeScale* scale = m_owner.GetProjectTimeScale();
    auto* dialog = Dialog<IGTTimeScaleDlgController>(GTDlgTimeScale);
    if (!CanEditTimescale() || !scale || !dialog)
        return;
    // The dialog is handed the project's scale object. Any result other than 1 leaves the chart as
    // it is, with neither a scroll nor a new layout.
    dialog->SetData(scale);
    if (dialog->ShowModal() != 1)
        return;
    // No fallback to the project's root here: the chart stays where it is.
    CGTTreeItem* focus = m_owner.TaskGrid().GetFocusItem();
    if (IGTTreeItem* shown = focus ? focus : FirstItem())
        m_owner.TaskGrid().ScrollToItem(shown);
    m_owner.Bars().RelayoutAllBars();
}

// ---- links ---------------------------------------------------------------------------------

bool CGTGanttCommands::CanLinkTasks() const
{
    return m_owner.IsIdle() && m_owner.TaskGrid().HasTwoSelectedItems();
}

void CGTGanttCommands::LinkTasks()
{
    CGTLinkManager* links = CGTLinkManager::Find(KernelOf(m_owner.m_document));
    const std::vector<CGTTreeItem*> items = m_owner.TaskGrid().GetSelectedItems();
    if (!m_owner.IsIdle() || !links || items.size() < 2)
        return;
    // One batch: its cycle checks share one pass over the graph, and the chart's rows and
    // connectors follow once when the update ends, not once per link.
    std::vector<SGTNewLink> batch;
    batch.reserve(items.size() - 1);
    // Links the selection as a chain, each task to the next in the order GetSelectedItems gives:
    // A, B, C make A to B and B to C, hence the size less one reserved above.
    for (size_t i = 1; i < items.size(); ++i) {
        auto* from = dynamic_cast<CGTTask*>(items[i - 1]->GetTask());
        auto* to = dynamic_cast<CGTTask*>(items[i]->GetTask());
        // A pair already linked is passed over, and the chain goes on with the next pair, so
        // running the command twice does not ask for the same links again.
        if (from && to && !links->FindLinkBetween(from, to))
            batch.push_back({from, to, kFinishToStart, 0.0, kLagUnitDays, true});
    }
    CQNUpdateBracket<CQNKernel> update(*KernelOf(m_owner.m_document));
    links->CreateLinks(batch);
}

void CGTGanttCommands::UnlinkTasks()
{
    auto* links = GTModelManager<IGTLinkManager>(m_owner.m_document, kGTClassLinkManager);
    const std::vector<CGTTreeItem*> items = m_owner.TaskGrid().GetSelectedItems();
    if (!m_owner.IsIdle() || !links || items.size() < 2)
        return;
    // Serves both as the list of predecessors to walk and as the quick test of whether a link's
    // other end is selected too.
    std::unordered_set<const IGTTask*> selected;
    for (CGTTreeItem* item : items)
        if (IGTTask* task = item->GetTask())
            selected.insert(task);
    // Holds a link's ends and type rather than the link itself. The walk over the links is
    // finished before the first deletion, and no pointer to a deleted link is kept.
    struct Gone {
        IGTTask* from;
        IGTTask* to;
        std::int32_t type;
    };
    // Each link between two selected tasks is found once, from its predecessor.
    std::vector<Gone> gone;
    // With A, B and C selected and the links A to B and B to D, only A to B is collected: D is not
    // in the set, so its link stays.
    for (const IGTTask* task : selected)
        for (auto it = links->GetLinksFrom(const_cast<IGTTask*>(task)); !it.IsEnd(); it.Next())
            if (IGTLink* link = it.GetCurrent(); link && selected.count(link->GetTo()))
                gone.push_back({link->GetFrom(), link->GetTo(), link->GetType()});
    // Leaves before the bracket, so a selection without links of its own opens no update.
    if (gone.empty())
        return;
    CQNUpdateBracket<CQNKernel> update(*KernelOf(m_owner.m_document));
    for (const Gone& link : gone)
        links->DeleteLink(link.from, link.to, link.type);
}

// ---- rows dropped in the grid ------------------------------------------------------------

void CGTGanttCommands::OnRowsDropped(const std::vector<CQNGridControlRow*>& rows, std::int32_t index,
                                      std::int32_t targetId)
{
    CQNGridControl* grid = m_owner.GetGridControl();
    IGTProject* project = m_owner.m_project;
    CQNGridKernel* gridKernel = m_owner.GetGridKernel();
    if (!grid || !project || !gridKernel || !m_owner.m_document || m_owner.IsDocumentBusy())
        return;
    // Made before anything moves and declared outside the inner block, so it is destroyed after
    // the update has closed and the message box, if shown, has been answered.
    GanttSelectionKeeper keeper(m_owner);
    // An id that finds no object, or one that is not a node, gives null; no target item follows
    // from it and the drop is ignored.
    auto* target = dynamic_cast<CQNGridControlNode*>(gridKernel->GetObjectManager().FindObject(targetId));
    IGTTreeItem* targetItem = nullptr;
    if (target == grid->GetRoot())
        targetItem = project->GetTreeItemManager() ? project->GetTreeItemManager()->GetRootItem() : nullptr;
    else if (target)
        targetItem = ItemOfRow(target->GetRow());
    if (!targetItem)
        return;
    // Keeps the order of the dropped rows, which is the order they are moved in, and takes an item
    // only once even if several rows lead to it.
    std::vector<CGTTreeItem*> items;
    for (const CQNGridControlRow* row : rows)
        if (CGTTreeItem* item = ItemOfRow(row); item && std::find(items.begin(), items.end(), item) == items.end())
            items.push_back(item);
    // An item moves with an ancestor that moves too.
    std::erase_if(items, [&](const CGTTreeItem* item) {
        return std::any_of(items.begin(), items.end(),
                           [&](const CGTTreeItem* other) { return other != item && item->IsDescendantOf(other); });
    });
    // A row dropped under itself or its own subtree goes nowhere.
    std::erase_if(items, [&](const CGTTreeItem* item) { return item == targetItem || targetItem->IsDescendantOf(item); });
    // The drop place is remembered as the child standing there, not as a number, since each move
    // may shift the numbers. An index below zero, or at or past the child count, leaves it null
    // and the items are appended.
    IGTTreeItem* atDrop = index >= 0 && index < targetItem->GetChildCount() ? targetItem->GetChild(index) : nullptr;
    bool refused = false;
    {
        CQNUpdateBracket<CQNKernel> update(*m_owner.m_document->GetKernel());
        for (CGTTreeItem* item : items) {
            // An item of another project than the target's is left where it is, while the rest of
            // the drop still goes on.
            if (item->GetProject() != targetItem->GetProject()) {
                refused = true;
                continue;
            }
            if (atDrop && atDrop != item) {
                // Read anew for each item. When the item stands above the drop place under the
                // same parent, taking it out moves that place up by one, hence at - 1. With
                // children A B C D and A, B dropped before D: D is at 3, A goes to 2 giving B C A
                // D; D is still at 3, B goes to 2 giving C A B D.
                const std::int32_t at = atDrop->GetIndex();
                item->ChangeParent(targetItem, item->GetParent() == targetItem && item->GetIndex() < at ? at - 1 : at);
            } else if (!atDrop) {
                item->ChangeParent(targetItem, -1);
            }
        }
    }
    // Shown once however many items were refused, and only after the bracket has closed, so the
    // update is not held open while the user reads it.
    if (refused)
        ShowMessageBox(GTText::MessageTaskDragWarning.Text(), GTText::MessageWarning.Text(), 0x300);
}

// ---- other projects ------------------------------------------------------------------------

namespace {

// The projects that may go into the project: neither holds the other, at any depth.
std::vector<IGTProject*> ProjectsInsertableInto(CGTDocument* document, IGTProject* project)
{
    // Stays empty when a manager or the summary task is missing, which callers treat the same as
    // having no candidate. A result of 0 from CheckSubproject is what admits a project.
    std::vector<IGTProject*> candidates;
    auto* projects = GTModelManager<IGTProjectManager>(document, kGTClassProjectManager);
    CGTLinkManager* links = CGTLinkManager::Find(KernelOf(document));
    IGTTask* summary = project ? project->GetSummaryTask() : nullptr;
    if (!projects || !links || !summary)
        return candidates;
    for (auto it = projects->GetProjects(); !it.IsEnd(); it.Next())
        if (IGTProject* other = it.GetCurrent(); other && other != project)
            if (links->CheckSubproject(other, summary, 0) == 0)
                candidates.push_back(other);
    return candidates;
}

} // namespace

bool CGTGanttCommands::CanInsertProjectToProject() const
{
    // The candidate list is built on each call, one CheckSubproject per other project, and built
    // again when the command runs.
    IGTProject* project = m_owner.m_project;
    return m_owner.IsIdle() && project && !ProjectsInsertableInto(m_owner.m_document, project).empty();
}

void CGTGanttCommands::InsertProjectToProject()
{
    if (!m_owner.IsIdle() || !m_owner.m_project)
        return;
    CGTTreeItem* focus = m_owner.TaskGrid().GetFocusItem();
    auto* dialog = Dialog<IGTSelectProjectDlgController>(GTDlgSelectProject);
    const std::vector<IGTProject*> candidates = ProjectsInsertableInto(m_owner.m_document, m_owner.m_project);
    if (!dialog || candidates.empty())
        return;
    // The second argument tells the dialog whether there is a focus task, without which the choice
    // "as subtask" has nothing to refer to.
    dialog->SetData(candidates, focus != nullptr);
    dialog->ShowModal();
    // The answer is accepted only if it is a CGTProject and one of the candidates handed in, so
    // the check against projects holding each other also covers what the dialog returns.
    auto* chosen = dynamic_cast<CGTProject*>(dialog->IsAccepted() ? dialog->GetProject() : nullptr);
    if (!chosen || std::find(candidates.begin(), candidates.end(), dialog->GetProject()) == candidates.end())
        return;
    IGTTreeItemManager* tree = m_owner.m_project->GetTreeItemManager();
    IGTTreeItem* target = tree ? tree->GetRootItem() : nullptr;
    // Three places are possible: the end of the project's top level when nothing is focused, the
    // end of the focus task's children when it goes in as a subtask, or else the focus task's own
    // position. With the focus at index 1 of a phase, the project is inserted at 1 in that phase.
    std::int32_t position = target ? target->GetChildCount() : 0;
    if (focus && dialog->IsAsSubtask()) {
        target = focus;
        position = focus->GetChildCount();
    } else if (focus && focus->GetParent()) {
        target = focus->GetParent();
        position = focus->GetIndex();
    }
    if (IGTTask* task = target ? target->GetTask() : nullptr)
        task->InsertSubproject(position, chosen);
}

// ---- inserting -----------------------------------------------------------------------------

bool CGTGanttCommands::CanInsertTask() const
{
    return m_owner.IsIdle() && !m_owner.TaskGrid().IsGridEditing();
}

void CGTGanttCommands::InsertTask()
{
    if (!m_owner.m_project || m_owner.IsDocumentBusy())
        return;
    CGTTreeItem* focus = m_owner.TaskGrid().GetFocusItem();
    IGTTreeItem* parent = focus ? focus->GetParent() : nullptr;
    // With a focus that has a parent, the new task takes the focus task's index among its
    // siblings; otherwise it goes to the end of the summary task's children.
    IGTTask* under = parent ? parent->GetTask() : m_owner.m_project->GetSummaryTask();
    if (!under)
        return;
    // Declared outside the block because the new task is focused only after the bracket has
    // closed, when the chart has had its chance to give it a row.
    IGTTask* task = nullptr;
    {
        CQNUpdateBracket<CQNKernel> update(*KernelOf(m_owner.m_document));
        task = under->InsertChild(parent ? focus->GetIndex() : under->GetChildCount());
    }
    if (task && focus)
        m_owner.TaskGrid().FocusItem(m_owner.ItemOfTask(task));
    m_owner.TaskGrid().ResortIfSorted();
}

void CGTGanttCommands::AddTaskToEnd()
{
    if (!m_owner.m_project || m_owner.IsDocumentBusy())
        return;
    IGTTask* summary = m_owner.m_project->GetSummaryTask();
    if (!summary)
        return;
    // Here -1 asks for the end. There is no bracket around the call, as the entry of the new task
    // is looked up right after it; if the chart has no live node for it yet, the task stays but
    // gets no focus.
    IGTTask* task = summary->InsertChild(-1);
    const SGTGanttItemEntry* entry = m_owner.FindItemEntry(task);
    CQNGridControl* grid = m_owner.GetGridControl();
    if (!entry || !grid || !IsLiveNode(entry->node))
        return;
    CQNGridControlRow* row = entry->node->GetRow();
    // The focus cell is addressed by visible index, so a row that is not shown, for example
    // because of a filter, is not focused.
    if (row->IsVisible())
        grid->SetFocusCell(row->GetVisibleIndex(), GTTaskColumnName, true, true);
}

bool CGTGanttCommands::CanEditTask() const
{
    return m_owner.IsIdle() && m_owner.TaskGrid().GetFocusItem() && !m_owner.TaskGrid().IsGridEditing();
}

void CGTGanttCommands::AddSubtask()
{
    CGTTreeItem* focus = m_owner.TaskGrid().GetFocusItem();
    IGTTask* task = focus ? focus->GetTask() : nullptr;
    if (!task || m_owner.IsDocumentBusy())
        return;
    {
        CQNUpdateBracket<CQNKernel> update(*KernelOf(m_owner.m_document));
        // The child count as index appends the subtask after the existing children.
        task->InsertChild(focus->GetChildCount());
    }
    // The focus goes to the parent, not to the new subtask, so repeating the command adds siblings
    // instead of nesting deeper each time.
    m_owner.TaskGrid().FocusItem(focus);
    m_owner.TaskGrid().ResortIfSorted();
}

void CGTGanttCommands::GoToSelectedTask()
{
    if (CGTTreeItem* focus = m_owner.IsIdle() ? m_owner.TaskGrid().GetFocusItem() : nullptr)
        m_owner.TaskGrid().ScrollToItem(focus);
}

void CGTGanttCommands::ShowTaskDialog(EGTTaskInfoPage page)
{
    auto* dialog = Dialog<IGTTaskInfoDlgController>(GTDlgTaskInfo);
    CQNKernel* kernel = KernelOf(m_owner.m_document);
    if (!m_owner.IsIdle() || !dialog || !kernel)
        return;
    const std::vector<CGTTreeItem*> items = m_owner.TaskGrid().GetSelectedItems();
    // The selection is copied into a vector of the interface type, because a vector of CGTTreeItem
    // pointers does not convert to one of IGTTreeItem pointers.
    dialog->SetSelection(std::vector<IGTTreeItem*>(items.begin(), items.end()), kernel, m_owner.Formats());
    // The sheet hears the model while it is open (its own edits included).
    CQNEventListener* listener = dialog->GetEventListener();
    if (listener)
        kernel->GetSecondEventManager()->AddListener(listener);
    // The listener is registered just for the length of this call, so it must not return before
    // the sheet is closed. The same pointer is used for adding and removing, which keeps the two
    // paired.
    dialog->ShowPage(page);
    if (listener)
        kernel->GetSecondEventManager()->RemoveListener(listener);
}

bool CGTGanttCommands::CanAssignResources() const
{
    auto* resources = GTModelManager<CGTResourceManager>(m_owner.m_document, kGTClassResourceManager);
    return CanEditTask() && resources && resources->GetResourceCount() > 0;
}

// ---- deleting, moving, phases --------------------------------------------------------------

bool CGTGanttCommands::CanDeleteTasks() const
{
    CQNGridControl* grid = m_owner.GetGridControl();
    // Filled by the call but not read; only the returned answer counts here.
    std::vector<int> rows;
    return m_owner.IsIdle() && grid && grid->GetSelectedRows(rows) && !m_owner.TaskGrid().IsGridEditing();
}

void CGTGanttCommands::DeleteSelectedTasks()
{
    CQNKernel* kernel = KernelOf(m_owner.m_document);
    if (!kernel || m_owner.IsDocumentBusy())
        return;
    const std::vector<CGTTreeItem*> items = m_owner.TaskGrid().GetSelectedItems();
    if (items.empty())
        return;
    {
        // From the last row up, so an index read is never shifted by an earlier deletion.
        CQNUpdateBracket<CQNKernel> update(*kernel);
        // Deletion state is tested before the parent is asked for, so an item that went with
        // another one is skipped. The index is read at the moment of deletion: with siblings 1 and
        // 3 selected, 3 goes first and 1 is still right.
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (IGTTreeItem* parent = (*it)->IsDeleted() ? nullptr : (*it)->GetParent())
                if (IGTTask* task = parent->GetTask())
                    task->DeleteChild((*it)->GetIndex());
    }
    // Cleared after the update, since the selected positions may by then belong to other tasks.
    if (CQNGridControl* grid = m_owner.GetGridControl())
        grid->ClearSelection();
}

bool CGTGanttCommands::CanMoveUp() const
{
    const CGTTreeItem* focus = m_owner.TaskGrid().GetFocusItem();
    return m_owner.IsIdle() && !m_owner.TaskGrid().IsGridEditing() && focus && focus->GetIndex() > 0;
}

bool CGTGanttCommands::CanMoveDown() const
{
    // The last sibling cannot go further: of three children, indexes 0 and 1 pass and 2 does not.
    const CGTTreeItem* focus = m_owner.TaskGrid().GetFocusItem();
    const IGTTreeItem* parent = focus ? focus->GetParent() : nullptr;
    return m_owner.IsIdle() && !m_owner.TaskGrid().IsGridEditing() && parent &&
           focus->GetIndex() < parent->GetChildCount() - 1;
}

bool CGTGanttCommands::CanIndent() const
{
    // A task is indented under the sibling above it, so the first child, at index 0, has nowhere
    // to go.
    const CGTTreeItem* focus = m_owner.TaskGrid().GetFocusItem();
    return m_owner.IsIdle() && !m_owner.TaskGrid().IsGridEditing() && focus && focus->GetParent() &&
           focus->GetIndex() > 0;
}

bool CGTGanttCommands::CanOutdent() const
{
    // The parent must have a parent itself. A task directly under the root item fails this, as it
    // is already at the outermost level.
    const CGTTreeItem* focus = m_owner.TaskGrid().GetFocusItem();
    const IGTTreeItem* parent = focus ? focus->GetParent() : nullptr;
    return m_owner.IsIdle() && !m_owner.TaskGrid().IsGridEditing() && parent && parent->GetParent();
}

namespace {

// Runs step on each selected item (from the last up when reverse) inside one kernel update, so
// the command is one undo step, and selects the same tasks again afterwards.
void MoveSelected(CGTGanttController& controller, bool reverse, const std::function<void(CGTTreeItem&)>& step)
{
    CQNKernel* kernel = KernelOf(controller.GetDocument());
    if (!kernel || controller.IsDocumentBusy())
        return;
    std::vector<CGTTreeItem*> items = controller.TaskGrid().GetSelectedItems();
    if (items.empty())
        return;
    if (reverse)
        std::reverse(items.begin(), items.end());
    // Made before the first step, while the selection is still the user's, and destroyed last,
    // after the rows have been rebuilt below.
    GanttSelectionKeeper keep(controller);
    {
        CQNUpdateBracket<CQNKernel> update(*kernel);
        for (CGTTreeItem* item : items)
            if (!item->IsDeleted())
                step(*item);
    }
    // Done while the selection keeper still exists, so that the rows stand in their new order when
    // it does its work.
    if (CQNGridControl* grid = controller.GetGridControl())
        grid->RebuildRowsIfChanged();
}

} // namespace

void CGTGanttCommands::MoveUp()
{
    // A selected block already at the top stays as it is: a task under a selected task that
    // could not move does not move either, or the block would come out reversed.
    std::unordered_set<const IGTTreeItem*> stuck;
    // With siblings A B C and A, B selected, A is at 0 and becomes stuck, then B finds A above it
    // and becomes stuck too; without the set B would pass A. With B and C selected, B moves up
    // giving B A C, then C finds A above it, which is not stuck, giving B C A.
    MoveSelected(m_owner, false, [&stuck](CGTTreeItem& item) {
        const IGTTreeItem* parent = item.GetParent();
        const std::int32_t index = item.GetIndex();
        if (!parent || index <= 0 || stuck.count(parent->GetChild(index - 1)))
            stuck.insert(&item);
        else
            item.MoveUp();
    });
}

void CGTGanttCommands::MoveDown()
{
    std::unordered_set<const IGTTreeItem*> stuck; // as for Move Up, at the bottom
    // Runs from the last item up. With siblings A B C and A, B selected, B moves first giving A C
    // B, then A passes C giving C A B. In the other order A would pass B, and B would then pass A
    // back.
    MoveSelected(m_owner, true, [&stuck](CGTTreeItem& item) {
        const IGTTreeItem* parent = item.GetParent();
        const std::int32_t index = item.GetIndex();
        if (!parent || index >= parent->GetChildCount() - 1 || stuck.count(parent->GetChild(index + 1)))
            stuck.insert(&item);
        else
            item.MoveDown();
    });
}

void CGTGanttCommands::Indent()
{
    // Taken from the top down. With siblings A B C and B, C selected, B goes under A, so C then
    // has A above it and ends up beside B rather than under it. The index is read for each item at
    // its turn, after the earlier shifts.
    MoveSelected(m_owner, false, [](CGTTreeItem& item) {
        if (item.GetIndex() > 0)
            item.ShiftRight();
    });
}

void CGTGanttCommands::Outdent()
{
    CQNKernel* kernel = KernelOf(m_owner.m_document);
    if (!kernel || m_owner.IsDocumentBusy())
        return;
    // Rows as the grid shows them (a collapsed phase hides rows, so tree positions would not do).
    const std::int32_t focusRow = m_owner.TaskGrid().ShownRowOf(m_owner.TaskGrid().GetFocusItem());
    const std::vector<CGTTreeItem*> items = m_owner.TaskGrid().GetSelectedItems();
    std::vector<std::int32_t> rows;
    for (const CGTTreeItem* item : items)
        rows.push_back(m_owner.TaskGrid().ShownRowOf(item));
    bool moved = false;
    {
        CQNUpdateBracket<CQNKernel> update(*kernel);
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (IGTTreeItem* parent = (*it)->GetParent(); parent && parent->GetParent()) {
                (*it)->ShiftLeft();
                // Tasks already at the outermost level are skipped. If that was the whole
                // selection, nothing changed and the selection is left alone.
                moved = true;
            }
    }
    if (moved)
        m_owner.TaskGrid().ReselectRows(focusRow, rows);
}

namespace {

// The focus task's phase row: its node when the task is a phase with a row.
CQNGridControlNode* PhaseNodeOf(const CGTGanttController& controller, const CGTTreeItem* item)
{
    // Null unless the item's task is a phase, the item has an entry in the map, and the entry's
    // node is live. The two queries below therefore test just the pointer and its expanded state.
    IGTTask* task = item ? item->GetTask() : nullptr;
    const CGTGanttControllerFields* maps = controller.ReadMaps();
    const SGTGanttItemEntry* entry = task && task->IsPhase() && maps ? maps->items.find(item->GetID()) : nullptr;
    return entry && IsLiveNode(entry->node) ? entry->node : nullptr;
}

} // namespace

bool CGTGanttCommands::CanShowSubtasks() const
{
    // Looks at the focus task alone, while the command itself works on the whole selection.
    const CQNGridControlNode* node = PhaseNodeOf(m_owner, m_owner.TaskGrid().GetFocusItem());
    return m_owner.IsIdle() && !m_owner.TaskGrid().IsGridEditing() && node && !node->IsExpanded();
}

bool CGTGanttCommands::CanHideSubtasks() const
{
    const CQNGridControlNode* node = PhaseNodeOf(m_owner, m_owner.TaskGrid().GetFocusItem());
    return m_owner.IsIdle() && !m_owner.TaskGrid().IsGridEditing() && node && node->IsExpanded();
}

bool CGTGanttCommands::CanShowAllSubtasks() const
{
    CQNGridControl* grid = m_owner.GetGridControl();
    return m_owner.IsIdle() && !m_owner.TaskGrid().IsGridEditing() && grid && grid->IsTreeShown();
}

void CGTGanttCommands::ShowSubtasks(bool show)
{
    CQNGridControl* grid = m_owner.GetGridControl();
    const CGTGanttControllerFields* maps = m_owner.ReadMaps();
    if (!grid || !maps || m_owner.IsDocumentBusy())
        return;
    for (CGTTreeItem* item : m_owner.TaskGrid().GetSelectedItems()) {
        // The node is checked for deletion but need not have a row, which is less than PhaseNodeOf
        // asks for. Selected tasks that are not phases are passed over.
        const SGTGanttItemEntry* entry = maps->items.find(item->GetID());
        IGTTask* task = item->GetTask();
        if (entry && entry->node && !entry->node->IsDeleted() && task && task->IsPhase())
            grid->SetNodeExpanded(entry->node, show);
    }
}

void CGTGanttCommands::ShowAllSubtasks()
{
    CQNGridControl* grid = m_owner.GetGridControl();
    if (!grid || m_owner.IsDocumentBusy())
        return;
    for (CQNGridControlNode* node : m_owner.TaskGrid().PhaseNodes())
        grid->SetNodeExpanded(node, true);
}

void CGTGanttCommands::HideAllSubtasks()
{
    CQNGridControl* grid = m_owner.GetGridControl();
    CQNStateUndoManager* undo = m_owner.m_document ? m_owner.m_document->GetStateUndoManager() : nullptr;
    if (!grid || !undo || m_owner.IsDocumentBusy())
        return;
    // Opened on the state undo manager rather than on the kernel: folding changes the view's
    // state, not the plan. The bracket joins the folding of the phases into one step.
    CQNUpdateBracket<CQNStateUndoManager> step(*undo);
    for (CQNGridControlNode* node : m_owner.TaskGrid().PhaseNodes())
        grid->SetNodeExpanded(node, false);
}

// Gives two answers: checked is whether the mark is set, the return value whether the command is
// available. The mark is filled in even when the command is not; a phase cannot be made a
// milestone here.
bool CGTGanttCommands::GetMilestoneState(bool& checked) const
{
    const CGTTreeItem* focus = m_owner.TaskGrid().GetFocusItem();
    const IGTTask* task = focus ? focus->GetTask() : nullptr;
    checked = task && task->IsMilestone();
    return m_owner.IsIdle() && !m_owner.TaskGrid().IsGridEditing() && task && !task->IsPhase();
}

// Works as for the milestone, except that a phase may have a deadline too.
bool CGTGanttCommands::GetDeadlineState(bool& checked) const
{
    const CGTTreeItem* focus = m_owner.TaskGrid().GetFocusItem();
    const IGTTask* task = focus ? focus->GetTask() : nullptr;
    checked = task && task->HasDeadline();
    return m_owner.IsIdle() && !m_owner.TaskGrid().IsGridEditing() && task;
}

// Each task's flag is flipped by its own value, so a mixed selection stays mixed: on and off
// become off and on.
void CGTGanttCommands::ToggleMilestone()
{
    if (m_owner.IsDocumentBusy())
        return;
    // No bracket: each task's flag is an undo step of its own; a phase refuses it.
    for (CGTTreeItem* item : m_owner.TaskGrid().GetSelectedItems())
        if (IGTTask* task = item->IsDeleted() ? nullptr : item->GetTask())
            task->SetMilestone(!task->IsMilestone());
}

void CGTGanttCommands::ToggleDeadline()
{
    if (m_owner.IsDocumentBusy())
        return;
    // No bracket: each setter is an undo step of its own.
    for (CGTTreeItem* item : m_owner.TaskGrid().GetSelectedItems()) {
        IGTTask* task = item->IsDeleted() ? nullptr : item->GetTask();
        if (!task)
            continue;
        // The flag is read again after setting it, so a date is given only to a task that really
        // has a deadline now. That date starts at the task's design finish; switching the deadline
        // off does not touch it here.
        task->SetHasDeadline(!task->HasDeadline());
        if (task->HasDeadline())
            task->SetDeadline(task->GetDesignFinish());
    }
}

bool CGTGanttCommands::IsCriticalPathShown() const
{
    return m_owner.m_showCritical;
}

void CGTGanttCommands::ToggleCriticalPath()
{
    // A setting of this chart, not of the plan, so no document check and no update bracket are
    // needed.
    m_owner.m_showCritical = !m_owner.m_showCritical;
    if (const CGTGanttControllerFields* maps = m_owner.ReadMaps())
        for (const auto& [id, entry] : maps->items) {
            // Bars are set when switching off as well, which clears the marks made before. An
            // entry without a living item or task counts as not critical.
            IGTTask* task = entry.item && !entry.item->IsDeleted() ? entry.item->GetTask() : nullptr;
            if (entry.bar)
                entry.bar->SetCritical(m_owner.m_showCritical && task && task->IsCritical());
        }
    // The draw manager is asked for only when there is a draw kernel. One repaint after the loop
    // serves the bars together.
    if (CNBGanttDrawManager* manager = m_owner.m_drawKernel ? m_owner.GetDrawManager() : nullptr)
        manager->InvalidateRect(nullptr);
}
