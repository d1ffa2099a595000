/*
 * Carries out the Gantt chart's commands on the model and its grid: zoom, links, subprojects,
 * inserting, deleting, moving, folding and task flags. The Can and Get...State functions answer
 * whether a command is available; the commands repeat the checks they depend on instead of relying
 * on that answer. Edits that belong together share one kernel update, and the chart's rows follow
 * when it ends. Only then are focus and selection put back, by item or by shown row number,
 * because rows may have moved.
 */
#include "views/GTGanttCommands.h"

#include "appdata/GTApplicationData.h"
#include "appdata/GTDialogControllers.h"
#include "appdata/NBDialogFactory.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlNode.h"
#include "controls/grid/QNGridControlRow.h"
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
#include "views/GTGanttController.h"
#include "views/GTGanttSelectionKeeper.h"
#include "views/NBDTaskDrawing.h"
#include "views/NBGanttDrawManager.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

namespace {

// Finish-to-start, lag 0 days, given in the unit.
constexpr std::int32_t kFinishToStart = 2;
// Equal to kFinishToStart in number only: this is the code of the unit, passed along with a lag of
// 0.0.
constexpr std::int32_t kLagUnitDays = 2;

// Null when no application data is set, so callers test the dialog before they use it.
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

// Null for a missing document or kernel and also when the object under the id is of another type,
// so one test at the caller covers all three.
template <class T>
T* ManagerOf(CGTDocument* document, nb_ClassID id)
{
    CQNKernel* kernel = KernelOf(document);
    return kernel ? dynamic_cast<T*>(kernel->GetObjectManager()->GetManagerObject(id)) : nullptr;
}

// The item map can hold a node that is marked deleted or has no row, so this test comes before the
// row is used.
bool IsLiveNode(const CQNGridControlNode* node)
{
    return node && !node->IsDeleted() && node->GetRow();
}

} // namespace

bool CGTGanttController::IsGridEditing() const
{
    CQNGridControl* grid = GetGridControl();
    return grid && grid->IsInplaceEditOpen();
}

// Answers the row's index among the visible rows, or -1 when the item is null, is not in the map,
// has no live node or has a hidden row. Callers can pass -1 on, since it fails their range checks.
std::int32_t CGTGanttController::ShownRowOf(const CGTTreeItem* item) const
{
    const CGTGanttControllerFields* maps = ReadMaps();
    const SGTGanttItemEntry* entry = item && maps ? maps->items.find(item->GetID()) : nullptr;
    if (!entry || !IsLiveNode(entry->node))
        return -1;
    const CQNGridControlRow* row = entry->node->GetRow();
    return row->IsVisible() ? row->GetVisibleIndex() : -1;
}

void CGTGanttController::FocusItem(CGTTreeItem* item)
{
    CQNGridControl* grid = GetGridControl();
    if (!item || !grid)
        return;
    // Rebuilt first, so that an item a command has just made or moved has its row and a current
    // index.
    grid->RebuildRowsNow();
    const std::int32_t row = ShownRowOf(item);
    if (row >= 0 && grid->SetFocusCell(row, GTTaskColumnName, true, true))
        return;
    // The item has no visible row or refused the focus, so the last row takes it. With 11 layout
    // rows and 1 fixed row that is row 10; with the fixed row alone, last is 0 and nothing is
    // focused.
    const int last = grid->GetLayoutRowCount() - 1;
    if (last >= grid->GetFixedRowCount())
        grid->SetFocusCell(last, GTTaskColumnName, true, true);
}

// Works by row number, not by item: what is selected afterwards is whatever now stands in those
// rows.
void CGTGanttController::ReselectRows(std::int32_t focusRow, const std::vector<std::int32_t>& rows)
{
    CQNGridControl* grid = GetGridControl();
    if (!grid)
        return;
    grid->RebuildRowsNow();
    grid->ClearSelection();
    // The numbers were taken before the change, so they may lie past the end of a grid that has
    // become shorter. A -1 from ShownRowOf falls below the fixed rows and is skipped too, here and
    // in the loop.
    if (focusRow >= grid->GetFixedRowCount() && focusRow < grid->GetLayoutRowCount())
        grid->SetFocusCell(focusRow, GTTaskColumnName, false, true);
    for (std::int32_t row : rows)
        if (row >= grid->GetFixedRowCount() && row < grid->GetLayoutRowCount())
            grid->AddRange(CQNGridSelectionRange{row, GTTaskColumnName, row, GTTaskColumnName, true});
}

// The nodes are collected before the caller expands or collapses any of them, so the item map is
// not being walked while the grid changes. They come in the map's order, not in row order.
std::vector<CQNGridControlNode*> CGTGanttController::PhaseNodes() const
{
    std::vector<CQNGridControlNode*> nodes;
    if (const CGTGanttControllerFields* maps = ReadMaps())
        for (const auto& [id, entry] : maps->items) {
            IGTTask* task = entry.item && !entry.item->IsDeleted() ? entry.item->GetTask() : nullptr;
            if (task && task->IsPhase() && IsLiveNode(entry.node))
                nodes.push_back(entry.node);
        }
    return nodes;
}

void CGTGanttController::ResortIfSorted()
{
    // -1 means no sort column, and then nothing is rebuilt here.
    if (CQNGridControl* grid = GetGridControl(); grid && grid->GetSortColumn() != -1)
        grid->RebuildRowsNow();
}

// ---- Select All, zoom, time scale, columns ----------------------------------------------

bool CGTGanttController::CanSelectAll() const
{
    CQNGridControl* grid = GetGridControl();
    // Fixed rows do not count: a grid with 1 fixed row and 1 layout row has nothing to select.
    return IsIdle() && !IsGridEditing() && grid && grid->GetLayoutRowCount() > grid->GetFixedRowCount();
}

void CGTGanttController::SelectAll()
{
    if (CQNGridControl* grid = GetGridControl(); grid && IsIdle()) {
        grid->SelectAll();
        grid->InvalidateView();
    }
}

bool CGTGanttCommands::CanZoomIn() const
{
    // The call wants a variable for the level, but only its yes or no is used here.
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
    // The limit is tested again here, so a call at the last zoom level neither changes the scale
    // nor lays out the bars.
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

void CGTGanttCommands::AfterZoom()
{
    CGTTreeItem* focus = m_owner.GetFocusItem();
    // The bars are laid out on the new scale before the document size is updated and the chart
    // scrolls; scrolling first would aim at the old positions.
    m_owner.RelayoutAllBars();
    if (CNBGanttDrawManager* manager = m_owner.GetDrawManager())
        manager->UpdateDocumentSize();
    // The chart is kept on the focus item, else on the first item of the map, else on the
    // project's root when the chart has no items.
    IGTTreeItem* shown = focus ? focus : FirstItem();
    if (!shown && m_owner.m_project && m_owner.m_project->GetTreeItemManager())
        shown = m_owner.m_project->GetTreeItemManager()->GetRootItem();
    m_owner.ScrollToItem(shown);
}

// First in the order of the item map, which is not checked against the shown rows.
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
    dialog->SetData(scale);
    // Only the answer 1 goes on; any other leaves the bars and the scroll position alone.
    if (dialog->ShowModal() != 1)
        return;
    // No fallback to the project's root here: the chart stays where it is.
    CGTTreeItem* focus = m_owner.GetFocusItem();
    if (IGTTreeItem* shown = focus ? focus : FirstItem())
        m_owner.ScrollToItem(shown);
    m_owner.RelayoutAllBars();
}

bool CGTGanttController::CanCustomizeColumns() const
{
    return IsIdle() && GetGridControl();
}

void CGTGanttController::CustomizeColumns()
{
    auto* dialog = Dialog<IGTGridColumnsCustomizeDlgController>(GTDlgGridColumnsCustomize);
    if (!CanCustomizeColumns() || !dialog)
        return;
    dialog->SetGrid(GetGridControl(), 0);
    dialog->ShowModal();
}

// ---- links ---------------------------------------------------------------------------------

bool CGTGanttCommands::CanLinkTasks() const
{
    return m_owner.IsIdle() && m_owner.GetSelectedItems().size() >= 2;
}

void CGTGanttCommands::LinkTasks()
{
    CGTLinkManager* links = CGTLinkManager::Find(KernelOf(m_owner.m_document));
    const std::vector<CGTTreeItem*> items = m_owner.GetSelectedItems();
    if (!m_owner.IsIdle() || !links || items.size() < 2)
        return;
    // One batch: its cycle checks share one pass over the graph, and the chart's rows and
    // connectors follow once when the update ends, not once per link.
    std::vector<SGTNewLink> batch;
    // The early return above guarantees two items or more; with none, size() - 1 would wrap round
    // to a huge number. Each neighbouring pair gives at most one link, so A, B, C give A to B and
    // B to C.
    batch.reserve(items.size() - 1);
    for (size_t i = 1; i < items.size(); ++i) {
        auto* from = dynamic_cast<CGTTask*>(items[i - 1]->GetTask());
        auto* to = dynamic_cast<CGTTask*>(items[i]->GetTask());
        // A pair is skipped when an end has no task or the two are already linked. The chain does
        // not close over a gap: for A, an item without a task, and C, both pairs fall out and A is
        // not linked to C.
        if (from && to && !links->FindLinkBetween(from, to))
            batch.push_back({from, to, kFinishToStart, 0.0, kLagUnitDays, true});
    }
    CQNUpdateBracket<CQNKernel> update(*KernelOf(m_owner.m_document));
    links->CreateLinks(batch);
}

void CGTGanttCommands::UnlinkTasks()
{
    auto* links = ManagerOf<IGTLinkManager>(m_owner.m_document, kGTClassLinkManager);
    const std::vector<CGTTreeItem*> items = m_owner.GetSelectedItems();
    if (!m_owner.IsIdle() || !links || items.size() < 2)
        return;
    // Holds the selected tasks so that the far end of a link can be looked up quickly.
    std::unordered_set<const IGTTask*> selected;
    for (CGTTreeItem* item : items)
        if (IGTTask* task = item->GetTask())
            selected.insert(task);
    // Names a link by its ends and type, which is what DeleteLink takes. Nothing is deleted while
    // the link lists are still being walked.
    struct Gone {
        IGTTask* from;
        IGTTask* to;
        std::int32_t type;
    };
    // Each link between two selected tasks is found once, from its predecessor.
    std::vector<Gone> gone;
    // Not only neighbours count, unlike in LinkTasks. With A, B, C selected and links A to B, A to
    // C and C to D, the first two go and the last stays, because D is not selected.
    for (const IGTTask* task : selected)
        for (auto it = links->GetLinksFrom(const_cast<IGTTask*>(task)); !it.IsEnd(); it.Next())
            if (IGTLink* link = it.GetCurrent(); link && selected.count(link->GetTo()))
                gone.push_back({link->GetFrom(), link->GetTo(), link->GetType()});
    if (gone.empty())
        return;
    // links came from ManagerOf, which answers null without a kernel, so the kernel exists here.
    CQNUpdateBracket<CQNKernel> update(*KernelOf(m_owner.m_document));
    for (const Gone& link : gone)
        links->DeleteLink(link.from, link.to, link.type);
}

// ---- other projects ------------------------------------------------------------------------

namespace {

// The projects that may go into the project: neither holds the other, at any depth.
std::vector<IGTProject*> ProjectsInsertableInto(CGTDocument* document, IGTProject* project)
{
    std::vector<IGTProject*> candidates;
    auto* projects = ManagerOf<IGTProjectManager>(document, kGTClassProjectManager);
    CGTLinkManager* links = CGTLinkManager::Find(KernelOf(document));
    IGTTask* summary = project ? project->GetSummaryTask() : nullptr;
    if (!projects || !links || !summary)
        return candidates;
    // An answer of 0 from CheckSubproject admits the project; any other code leaves it out. The
    // project itself is skipped before the check.
    for (auto it = projects->GetProjects(); !it.IsEnd(); it.Next())
        if (IGTProject* other = it.GetCurrent(); other && other != project)
            if (links->CheckSubproject(other, summary, 0) == 0)
                candidates.push_back(other);
    return candidates;
}

} // namespace

bool CGTGanttCommands::CanInsertProjectToProject() const
{
    IGTProject* project = m_owner.m_project;
    // Checks every project of the document on each call, so the cost of asking grows with their
    // number.
    return m_owner.IsIdle() && project && !ProjectsInsertableInto(m_owner.m_document, project).empty();
}

void CGTGanttCommands::InsertProjectToProject()
{
    if (!m_owner.IsIdle() || !m_owner.m_project)
        return;
    CGTTreeItem* focus = m_owner.GetFocusItem();
    auto* dialog = Dialog<IGTSelectProjectDlgController>(GTDlgSelectProject);
    const std::vector<IGTProject*> candidates = ProjectsInsertableInto(m_owner.m_document, m_owner.m_project);
    if (!dialog || candidates.empty())
        return;
    dialog->SetData(candidates, focus != nullptr);
    dialog->ShowModal();
    auto* chosen = dynamic_cast<CGTProject*>(dialog->IsAccepted() ? dialog->GetProject() : nullptr);
    // Only a project that was offered is accepted, which keeps the check made by
    // ProjectsInsertableInto in force for the dialog's answer.
    if (!chosen || std::find(candidates.begin(), candidates.end(), dialog->GetProject()) == candidates.end())
        return;
    IGTTreeItemManager* tree = m_owner.m_project->GetTreeItemManager();
    IGTTreeItem* target = tree ? tree->GetRootItem() : nullptr;
    // The default place is the end of the root's children. It stays in force without a focus item,
    // or when the focus item has no parent and is not to hold the project as a subtask.
    std::int32_t position = target ? target->GetChildCount() : 0;
    if (focus && dialog->IsAsSubtask()) {
        target = focus;
        position = focus->GetChildCount();
    } else if (focus && focus->GetParent()) {
        // As a sibling the project takes the focus item's own index: with the focus at 2 it goes
        // in at 2, ahead of the focus item.
        target = focus->GetParent();
        position = focus->GetIndex();
    }
    if (IGTTask* task = target ? target->GetTask() : nullptr)
        task->InsertSubproject(position, chosen);
}

// ---- inserting -----------------------------------------------------------------------------

bool CGTGanttCommands::CanInsertTask() const
{
    return m_owner.IsIdle() && !m_owner.IsGridEditing();
}

void CGTGanttCommands::InsertTask()
{
    if (!m_owner.m_project || m_owner.IsDocumentBusy())
        return;
    CGTTreeItem* focus = m_owner.GetFocusItem();
    // A focus item with a parent puts the new task at its own place under that parent. Otherwise
    // the task goes to the end of the project's summary task.
    IGTTreeItem* parent = focus ? focus->GetParent() : nullptr;
    IGTTask* under = parent ? parent->GetTask() : m_owner.m_project->GetSummaryTask();
    if (!under)
        return;
    IGTTask* task = nullptr;
    {
        CQNUpdateBracket<CQNKernel> update(*KernelOf(m_owner.m_document));
        // A non-null parent implies a focus item, so its index can be read. With the focus at
        // index 2 the new task is inserted at 2.
        task = under->InsertChild(parent ? focus->GetIndex() : under->GetChildCount());
    }
    // The update has ended, so the new task's row can be found. Without a focus item beforehand,
    // the focus is not moved.
    if (task && focus)
        m_owner.FocusItem(m_owner.ItemOfTask(task));
    m_owner.ResortIfSorted();
}

void CGTGanttCommands::AddTaskToEnd()
{
    if (!m_owner.m_project || m_owner.IsDocumentBusy())
        return;
    IGTTask* summary = m_owner.m_project->GetSummaryTask();
    if (!summary)
        return;
    IGTTask* task = summary->InsertChild(-1);
    // No bracket is opened here, and the entry is looked up straight after the insertion. If the
    // chart has no live row for the task yet, the task stays and the focus is not moved.
    const SGTGanttItemEntry* entry = m_owner.FindItemEntry(task);
    CQNGridControl* grid = m_owner.GetGridControl();
    if (!entry || !grid || !IsLiveNode(entry->node))
        return;
    CQNGridControlRow* row = entry->node->GetRow();
    if (row->IsVisible())
        grid->SetFocusCell(row->GetVisibleIndex(), GTTaskColumnName, true, true);
}

bool CGTGanttCommands::CanEditTask() const
{
    return m_owner.IsIdle() && m_owner.GetFocusItem() && !m_owner.IsGridEditing();
}

void CGTGanttCommands::AddSubtask()
{
    CGTTreeItem* focus = m_owner.GetFocusItem();
    IGTTask* task = focus ? focus->GetTask() : nullptr;
    if (!task || m_owner.IsDocumentBusy())
        return;
    {
        CQNUpdateBracket<CQNKernel> update(*KernelOf(m_owner.m_document));
        // The child count is the index after the last child: with 3 children the new one goes in
        // at 3.
        task->InsertChild(focus->GetChildCount());
    }
    // The focus returns to the parent task, not to the new subtask, so repeating the command adds
    // another child to the same task.
    m_owner.FocusItem(focus);
    m_owner.ResortIfSorted();
}

void CGTGanttCommands::GoToSelectedTask()
{
    if (CGTTreeItem* focus = m_owner.IsIdle() ? m_owner.GetFocusItem() : nullptr)
        m_owner.ScrollToItem(focus);
}

void CGTGanttCommands::ShowTaskDialog(EGTTaskInfoPage page)
{
    auto* dialog = Dialog<IGTTaskInfoDlgController>(GTDlgTaskInfo);
    CQNKernel* kernel = KernelOf(m_owner.m_document);
    if (!m_owner.IsIdle() || !dialog || !kernel)
        return;
    const std::vector<CGTTreeItem*> items = m_owner.GetSelectedItems();
    // Copied element by element, because a vector of CGTTreeItem pointers does not convert to a
    // vector of interface pointers.
    dialog->SetSelection(std::vector<IGTTreeItem*>(items.begin(), items.end()), kernel, m_owner.Formats());
    // The sheet hears the model while it is open (its own edits included).
    CQNEventListener* listener = dialog->GetEventListener();
    // Added and removed around ShowPage as a pair. A return between the two would leave the kernel
    // calling the dialog's listener after the command has ended.
    if (listener)
        kernel->GetSecondEventManager()->AddListener(listener);
    dialog->ShowPage(page);
    if (listener)
        kernel->GetSecondEventManager()->RemoveListener(listener);
}

bool CGTGanttCommands::CanAssignResources() const
{
    auto* resources = ManagerOf<CGTResourceManager>(m_owner.m_document, kGTClassResourceManager);
    return CanEditTask() && resources && resources->GetResourceCount() > 0;
}

// ---- deleting, moving, phases --------------------------------------------------------------

bool CGTGanttCommands::CanDeleteTasks() const
{
    CQNGridControl* grid = m_owner.GetGridControl();
    std::vector<int> rows;
    // Filled by GetSelectedRows, though only the call's answer is needed here.
    return m_owner.IsIdle() && grid && grid->GetSelectedRows(rows) && !m_owner.IsGridEditing();
}

void CGTGanttCommands::DeleteSelectedTasks()
{
    CQNKernel* kernel = KernelOf(m_owner.m_document);
    if (!kernel || m_owner.IsDocumentBusy())
        return;
    const std::vector<CGTTreeItem*> items = m_owner.GetSelectedItems();
    if (items.empty())
        return;
    {
        // From the last row up, so an index read is never shifted by an earlier deletion.
        CQNUpdateBracket<CQNKernel> update(*kernel);
        // An item that has already gone, for instance together with a selected parent, is skipped
        // by the deleted test. An item without a parent is left in place, as deletion goes through
        // the parent's task.
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (IGTTreeItem* parent = (*it)->IsDeleted() ? nullptr : (*it)->GetParent())
                if (IGTTask* task = parent->GetTask())
                    task->DeleteChild((*it)->GetIndex());
    }
    // The selection is kept by rows, and other tasks may have moved into the deleted ones' places.
    if (CQNGridControl* grid = m_owner.GetGridControl())
        grid->ClearSelection();
}

bool CGTGanttCommands::CanMoveUp() const
{
    const CGTTreeItem* focus = m_owner.GetFocusItem();
    // Looks at the focus item alone. MoveUp works on the whole selection and decides for each item
    // whether it can move.
    return m_owner.IsIdle() && !m_owner.IsGridEditing() && focus && focus->GetIndex() > 0;
}

bool CGTGanttCommands::CanMoveDown() const
{
    const CGTTreeItem* focus = m_owner.GetFocusItem();
    const IGTTreeItem* parent = focus ? focus->GetParent() : nullptr;
    // The last child cannot go further: with 4 children, index 3 answers false.
    return m_owner.IsIdle() && !m_owner.IsGridEditing() && parent && focus->GetIndex() < parent->GetChildCount() - 1;
}

bool CGTGanttCommands::CanIndent() const
{
    const CGTTreeItem* focus = m_owner.GetFocusItem();
    // Index 0 has no sibling above it to go under.
    return m_owner.IsIdle() && !m_owner.IsGridEditing() && focus && focus->GetParent() && focus->GetIndex() > 0;
}

bool CGTGanttCommands::CanOutdent() const
{
    const CGTTreeItem* focus = m_owner.GetFocusItem();
    const IGTTreeItem* parent = focus ? focus->GetParent() : nullptr;
    // A task directly under the root has a parent but no grandparent, so there is no level left to
    // move out to.
    return m_owner.IsIdle() && !m_owner.IsGridEditing() && parent && parent->GetParent();
}

namespace {

// Runs step on each selected item (from the last up when reverse) inside one kernel update, so
// the command is one undo step, and selects the same tasks again afterwards.
void MoveSelected(CGTGanttController& controller, bool reverse, const std::function<void(CGTTreeItem&)>& step)
{
    CQNKernel* kernel = KernelOf(controller.GetDocument());
    if (!kernel || controller.IsDocumentBusy())
        return;
    std::vector<CGTTreeItem*> items = controller.GetSelectedItems();
    if (items.empty())
        return;
    if (reverse)
        std::reverse(items.begin(), items.end());
    // Made before anything moves and outside the inner block, so it lives until the update has
    // ended and the rows are rebuilt.
    GanttSelectionKeeper keep(controller);
    {
        CQNUpdateBracket<CQNKernel> update(*kernel);
        // A step may affect items later in the list, so each is tested for deletion when its turn
        // comes.
        for (CGTTreeItem* item : items)
            if (!item->IsDeleted())
                step(*item);
    }
    // Done while keep is still alive, so that the rows stand in their new order when it goes.
    if (CQNGridControl* grid = controller.GetGridControl())
        grid->RebuildRowsNow();
}

} // namespace

void CGTGanttCommands::MoveUp()
{
    // A selected block already at the top stays as it is: a task under a selected task that
    // could not move does not move either, or the block would come out reversed.
    std::unordered_set<const IGTTreeItem*> stuck;
    // Runs from the top down. In A, B, C with B and C selected, B passes A and then C passes A,
    // giving B, C, A. With A and B selected, A is stuck at 0 and B stays because the sibling above
    // it is stuck; otherwise they would swap.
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
    // Runs from the last item up. In A, B, C with A and B selected, B passes C and then A passes
    // C, giving C, A, B. From the top down, A would pass B and B would pass A again, leaving the
    // order as it was.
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
    // Runs from the top down, reading each index after the earlier items have moved. With B and C
    // selected below A, both go under A; from the last up, C would go under B first and end one
    // level too deep.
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
    const std::int32_t focusRow = m_owner.ShownRowOf(m_owner.GetFocusItem());
    const std::vector<CGTTreeItem*> items = m_owner.GetSelectedItems();
    std::vector<std::int32_t> rows;
    // A selected item whose row is hidden gives -1, which ReselectRows later skips.
    for (const CGTTreeItem* item : items)
        rows.push_back(m_owner.ShownRowOf(item));
    bool moved = false;
    {
        CQNUpdateBracket<CQNKernel> update(*kernel);
        // Items directly under the root have no grandparent and are left where they are, while the
        // rest of the selection still moves.
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (IGTTreeItem* parent = (*it)->GetParent(); parent && parent->GetParent()) {
                (*it)->ShiftLeft();
                moved = true;
            }
    }
    // Selects the same row numbers as before, so rows 4 and 5 are selected again whatever tasks
    // they now show. When nothing moved, the selection is not touched.
    if (moved)
        m_owner.ReselectRows(focusRow, rows);
}

namespace {

// The focus task's phase row: its node when the task is a phase with a row.
CQNGridControlNode* PhaseNodeOf(const CGTGanttController& controller, const CGTTreeItem* item)
{
    // Null for no focus item, a task that is not a phase, or a phase without a live row. Both
    // CanShowSubtasks and CanHideSubtasks then answer false; otherwise the node's expanded state
    // decides between them.
    IGTTask* task = item ? item->GetTask() : nullptr;
    const CGTGanttControllerFields* maps = controller.ReadMaps();
    const SGTGanttItemEntry* entry = task && task->IsPhase() && maps ? maps->items.find(item->GetID()) : nullptr;
    return entry && IsLiveNode(entry->node) ? entry->node : nullptr;
}

} // namespace

bool CGTGanttCommands::CanShowSubtasks() const
{
    const CQNGridControlNode* node = PhaseNodeOf(m_owner, m_owner.GetFocusItem());
    return m_owner.IsIdle() && !m_owner.IsGridEditing() && node && !node->IsExpanded();
}

bool CGTGanttCommands::CanHideSubtasks() const
{
    const CQNGridControlNode* node = PhaseNodeOf(m_owner, m_owner.GetFocusItem());
    return m_owner.IsIdle() && !m_owner.IsGridEditing() && node && node->IsExpanded();
}

bool CGTGanttCommands::CanShowAllSubtasks() const
{
    CQNGridControl* grid = m_owner.GetGridControl();
    return m_owner.IsIdle() && !m_owner.IsGridEditing() && grid && grid->IsTreeShown();
}

void CGTGanttCommands::ShowSubtasks(bool show)
{
    CQNGridControl* grid = m_owner.GetGridControl();
    const CGTGanttControllerFields* maps = m_owner.ReadMaps();
    if (!grid || !maps || m_owner.IsDocumentBusy())
        return;
    for (CGTTreeItem* item : m_owner.GetSelectedItems()) {
        const SGTGanttItemEntry* entry = maps->items.find(item->GetID());
        IGTTask* task = item->GetTask();
        // Selected tasks that are not phases are passed over, so a mixed selection still works.
        // The node need not have a row here, unlike in IsLiveNode.
        if (entry && entry->node && !entry->node->IsDeleted() && task && task->IsPhase())
            grid->SetNodeExpanded(entry->node, show);
    }
}

void CGTGanttCommands::ShowAllSubtasks()
{
    CQNGridControl* grid = m_owner.GetGridControl();
    if (!grid || m_owner.IsDocumentBusy())
        return;
    for (CQNGridControlNode* node : m_owner.PhaseNodes())
        grid->SetNodeExpanded(node, true);
}

void CGTGanttCommands::HideAllSubtasks()
{
    CQNGridControl* grid = m_owner.GetGridControl();
    CQNStateUndoManager* undo = m_owner.m_document ? m_owner.m_document->GetStateUndoManager() : nullptr;
    if (!grid || !undo || m_owner.IsDocumentBusy())
        return;
    // The bracket is on the state undo manager, not the kernel, because folding changes the view
    // and not the model. It also makes all the folds one step.
    CQNUpdateBracket<CQNStateUndoManager> step(*undo);
    for (CQNGridControlNode* node : m_owner.PhaseNodes())
        grid->SetNodeExpanded(node, false);
}

bool CGTGanttCommands::GetMilestoneState(bool& checked) const
{
    const CGTTreeItem* focus = m_owner.GetFocusItem();
    const IGTTask* task = focus ? focus->GetTask() : nullptr;
    // Set whatever the return value is: checked tells how to draw the mark, the return value
    // whether the command can be used. A phase answers false there.
    checked = task && task->IsMilestone();
    return m_owner.IsIdle() && !m_owner.IsGridEditing() && task && !task->IsPhase();
}

bool CGTGanttCommands::GetDeadlineState(bool& checked) const
{
    const CGTTreeItem* focus = m_owner.GetFocusItem();
    const IGTTask* task = focus ? focus->GetTask() : nullptr;
    checked = task && task->HasDeadline();
    // Phases are allowed here, unlike for the milestone mark.
    return m_owner.IsIdle() && !m_owner.IsGridEditing() && task;
}

// Each task's own flag is flipped, so a mixed selection stays mixed: with A on and B off, A ends
// off and B on.
void CGTGanttCommands::ToggleMilestone()
{
    if (m_owner.IsDocumentBusy())
        return;
    // No bracket: each task's flag is an undo step of its own; a phase refuses it.
    for (CGTTreeItem* item : m_owner.GetSelectedItems())
        if (IGTTask* task = item->IsDeleted() ? nullptr : item->GetTask())
            task->SetMilestone(!task->IsMilestone());
}

void CGTGanttCommands::ToggleDeadline()
{
    if (m_owner.IsDocumentBusy())
        return;
    // No bracket: each setter is an undo step of its own.
    for (CGTTreeItem* item : m_owner.GetSelectedItems()) {
        IGTTask* task = item->IsDeleted() ? nullptr : item->GetTask();
        if (!task)
            continue;
        task->SetHasDeadline(!task->HasDeadline());
        // Asked again after the setter, so the date is given only when the flag is really on now.
        // A new deadline starts at the task's design finish; switching one off leaves the date
        // alone here.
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
    // Flipped before the loop, which reads the new value: once it is off, each bar gets false
    // whatever its task says.
    m_owner.m_showCritical = !m_owner.m_showCritical;
    if (const CGTGanttControllerFields* maps = m_owner.ReadMaps())
        for (const auto& [id, entry] : maps->items) {
            // A bar whose item is deleted or has no task is set to not critical rather than
            // skipped, so it keeps no old mark.
            IGTTask* task = entry.item && !entry.item->IsDeleted() ? entry.item->GetTask() : nullptr;
            if (entry.bar)
                entry.bar->SetCritical(m_owner.m_showCritical && task && task->IsCritical());
        }
    // The draw manager is asked for only when a draw kernel exists. A null rectangle stands for
    // the whole view, since any bar may have changed.
    if (CNBGanttDrawManager* manager = m_owner.m_drawKernel ? m_owner.GetDrawManager() : nullptr)
        manager->InvalidateRect(nullptr);
}
