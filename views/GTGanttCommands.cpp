// The Gantt chart's task commands and their enabling: inserting, linking, phases shown or
// hidden, zoom and time scale, the task dialogs, other projects inserted as linked copies and
// the critical-path highlight. The loops of Delete, Move, Indent, Outdent, Show/Hide Subtasks
// and Milestone run in the frame over what GetSelectedItems gives.

#include "views/GTGanttController.h"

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
#include "views/NBDTaskDrawing.h"
#include "views/NBGanttDrawManager.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Finish-to-start, lag 0 days, given in the unit.
constexpr std::int32_t kFinishToStart = 2;
constexpr std::int32_t kLagUnitDays = 2;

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

template <class T>
T* ManagerOf(CGTDocument* document, nb_ClassID id)
{
    CQNKernel* kernel = KernelOf(document);
    return kernel ? dynamic_cast<T*>(kernel->GetObjectManager()->GetManagerObject(id)) : nullptr;
}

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
    grid->RebuildRowsNow();
    const std::int32_t row = ShownRowOf(item);
    if (row >= 0 && grid->SetFocusCell(row, GTTaskColumnName, true, true))
        return;
    const int last = grid->GetLayoutRowCount() - 1;
    if (last >= grid->GetFixedRowCount())
        grid->SetFocusCell(last, GTTaskColumnName, true, true);
}

void CGTGanttController::ReselectRows(std::int32_t focusRow, const std::vector<std::int32_t>& rows)
{
    CQNGridControl* grid = GetGridControl();
    if (!grid)
        return;
    grid->RebuildRowsNow();
    grid->ClearSelection();
    if (focusRow >= grid->GetFixedRowCount() && focusRow < grid->GetLayoutRowCount())
        grid->SetFocusCell(focusRow, GTTaskColumnName, false, true);
    for (std::int32_t row : rows)
        if (row >= grid->GetFixedRowCount() && row < grid->GetLayoutRowCount())
            grid->AddRange(CQNGridSelectionRange{row, GTTaskColumnName, row, GTTaskColumnName, true});
}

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
    if (CQNGridControl* grid = GetGridControl(); grid && grid->GetSortColumn() != -1)
        grid->RebuildRowsNow();
}

// ---- Select All, zoom, time scale, columns ----------------------------------------------

bool CGTGanttController::CanSelectAll() const
{
    CQNGridControl* grid = GetGridControl();
    return IsIdle() && !IsGridEditing() && grid && grid->GetLayoutRowCount() > grid->GetFixedRowCount();
}

void CGTGanttController::SelectAll()
{
    if (CQNGridControl* grid = GetGridControl(); grid && IsIdle()) {
        grid->SelectAll();
        grid->InvalidateView();
    }
}

bool CGTGanttController::CanZoomIn() const
{
    int level = 0;
    CGTTimeScale* scale = GetProjectTimeScale();
    return IsIdle() && scale && scale->CanZoomIn(level);
}

bool CGTGanttController::CanZoomOut() const
{
    int level = 0;
    CGTTimeScale* scale = GetProjectTimeScale();
    return IsIdle() && scale && scale->CanZoomOut(level);
}

void CGTGanttController::ZoomIn()
{
    if (CGTTimeScale* scale = CanZoomIn() ? GetProjectTimeScale() : nullptr) {
        scale->ZoomIn();
        AfterZoom();
    }
}

void CGTGanttController::ZoomOut()
{
    if (CGTTimeScale* scale = CanZoomOut() ? GetProjectTimeScale() : nullptr) {
        scale->ZoomOut();
        AfterZoom();
    }
}

void CGTGanttController::AfterZoom()
{
    CGTTreeItem* focus = GetFocusItem();
    RelayoutAllBars();
    if (CNBGanttDrawManager* manager = GetDrawManager())
        manager->UpdateDocumentSize();
    IGTTreeItem* shown = focus ? focus : FirstItem();
    if (!shown && m_project && m_project->GetTreeItemManager())
        shown = m_project->GetTreeItemManager()->GetRootItem();
    ScrollToItem(shown);
}

CGTTreeItem* CGTGanttController::FirstItem() const
{
    const CGTGanttControllerFields* maps = ReadMaps();
    return maps && !maps->items.empty() ? maps->items.begin()->second.item : nullptr;
}

bool CGTGanttController::CanEditTimescale() const
{
    return IsIdle() && m_project;
}

void CGTGanttController::EditTimescale()
{
    CGTTimeScale* scale = GetProjectTimeScale();
    auto* dialog = Dialog<IGTTimeScaleDlgController>(GTDlgTimeScale);
    if (!CanEditTimescale() || !scale || !dialog)
        return;
    dialog->SetData(scale);
    if (dialog->ShowModal() != 1)
        return;
    // No fallback to the project's root here: the chart stays where it is.
    CGTTreeItem* focus = GetFocusItem();
    if (IGTTreeItem* shown = focus ? focus : FirstItem())
        ScrollToItem(shown);
    RelayoutAllBars();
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

bool CGTGanttController::CanLinkTasks() const
{
    return IsIdle() && GetSelectedItems().size() >= 2;
}

void CGTGanttController::LinkTasks()
{
    CGTLinkManager* links = CGTLinkManager::Find(KernelOf(m_document));
    const std::vector<CGTTreeItem*> items = GetSelectedItems();
    if (!IsIdle() || !links || items.size() < 2)
        return;
    // One batch: its cycle checks share one pass over the graph, and the chart's rows and
    // connectors follow once when the update ends, not once per link.
    std::vector<SGTNewLink> batch;
    batch.reserve(items.size() - 1);
    for (size_t i = 1; i < items.size(); ++i) {
        auto* from = dynamic_cast<CGTTask*>(items[i - 1]->GetTask());
        auto* to = dynamic_cast<CGTTask*>(items[i]->GetTask());
        if (from && to && !links->FindLinkBetween(from, to))
            batch.push_back({from, to, kFinishToStart, 0.0, kLagUnitDays, true});
    }
    CQNUpdateBracket<CQNKernel> update(*KernelOf(m_document));
    links->CreateLinks(batch);
}

void CGTGanttController::UnlinkTasks()
{
    auto* links = ManagerOf<IGTLinkManager>(m_document, kGTClassLinkManager);
    const std::vector<CGTTreeItem*> items = GetSelectedItems();
    if (!IsIdle() || !links || items.size() < 2)
        return;
    std::unordered_set<const IGTTask*> selected;
    for (CGTTreeItem* item : items)
        if (IGTTask* task = item->GetTask())
            selected.insert(task);
    struct Gone {
        IGTTask* from;
        IGTTask* to;
        std::int32_t type;
    };
    // Each link between two selected tasks is found once, from its predecessor.
    std::vector<Gone> gone;
    for (const IGTTask* task : selected)
        for (auto it = links->GetLinksFrom(const_cast<IGTTask*>(task)); !it.IsEnd(); it.Next())
            if (IGTLink* link = it.GetCurrent(); link && selected.count(link->GetTo()))
                gone.push_back({link->GetFrom(), link->GetTo(), link->GetType()});
    if (gone.empty())
        return;
    CQNUpdateBracket<CQNKernel> update(*KernelOf(m_document));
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
    for (auto it = projects->GetProjects(); !it.IsEnd(); it.Next())
        if (IGTProject* other = it.GetCurrent(); other && other != project)
            if (links->CheckSubproject(other, summary, 0) == 0)
                candidates.push_back(other);
    return candidates;
}

} // namespace

bool CGTGanttController::CanInsertProjectToProject() const
{
    return IsIdle() && m_project && !ProjectsInsertableInto(m_document, m_project).empty();
}

void CGTGanttController::InsertProjectToProject()
{
    if (!IsIdle() || !m_project)
        return;
    CGTTreeItem* focus = GetFocusItem();
    auto* dialog = Dialog<IGTSelectProjectDlgController>(GTDlgSelectProject);
    const std::vector<IGTProject*> candidates = ProjectsInsertableInto(m_document, m_project);
    if (!dialog || candidates.empty())
        return;
    dialog->SetData(candidates, focus != nullptr);
    dialog->ShowModal();
    auto* chosen = dynamic_cast<CGTProject*>(dialog->IsAccepted() ? dialog->GetProject() : nullptr);
    if (!chosen || std::find(candidates.begin(), candidates.end(), dialog->GetProject()) == candidates.end())
        return;
    IGTTreeItem* target = m_project->GetTreeItemManager() ? m_project->GetTreeItemManager()->GetRootItem() : nullptr;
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

bool CGTGanttController::CanInsertTask() const
{
    return IsIdle() && !IsGridEditing();
}

void CGTGanttController::InsertTask()
{
    if (!m_project || IsDocumentBusy())
        return;
    CGTTreeItem* focus = GetFocusItem();
    IGTTreeItem* parent = focus ? focus->GetParent() : nullptr;
    IGTTask* under = parent ? parent->GetTask() : m_project->GetSummaryTask();
    if (!under)
        return;
    IGTTask* task = nullptr;
    {
        CQNUpdateBracket<CQNKernel> update(*KernelOf(m_document));
        task = under->InsertChild(parent ? focus->GetIndex() : under->GetChildCount());
    }
    if (task && focus)
        FocusItem(ItemOfTask(task));
    ResortIfSorted();
}

bool CGTGanttController::CanEditTask() const
{
    return IsIdle() && GetFocusItem() && !IsGridEditing();
}

void CGTGanttController::AddSubtask()
{
    CGTTreeItem* focus = GetFocusItem();
    IGTTask* task = focus ? focus->GetTask() : nullptr;
    if (!task || IsDocumentBusy())
        return;
    {
        CQNUpdateBracket<CQNKernel> update(*KernelOf(m_document));
        task->InsertChild(focus->GetChildCount());
    }
    FocusItem(focus);
    ResortIfSorted();
}

void CGTGanttController::GoToSelectedTask()
{
    if (CGTTreeItem* focus = IsIdle() ? GetFocusItem() : nullptr)
        ScrollToItem(focus);
}

void CGTGanttController::ShowTaskDialog(EGTTaskInfoPage page)
{
    auto* dialog = Dialog<IGTTaskInfoDlgController>(GTDlgTaskInfo);
    CQNKernel* kernel = KernelOf(m_document);
    if (!IsIdle() || !dialog || !kernel)
        return;
    const std::vector<CGTTreeItem*> items = GetSelectedItems();
    dialog->SetSelection(std::vector<IGTTreeItem*>(items.begin(), items.end()), kernel, Formats());
    // The sheet hears the model while it is open (its own edits included).
    CQNEventListener* listener = dialog->GetEventListener();
    if (listener)
        kernel->GetSecondEventManager()->AddListener(listener);
    dialog->ShowPage(page);
    if (listener)
        kernel->GetSecondEventManager()->RemoveListener(listener);
}

bool CGTGanttController::CanAssignResources() const
{
    auto* resources = ManagerOf<CGTResourceManager>(m_document, kGTClassResourceManager);
    return CanEditTask() && resources && resources->GetResourceCount() > 0;
}

// ---- deleting, moving, phases --------------------------------------------------------------

bool CGTGanttController::CanDeleteTasks() const
{
    CQNGridControl* grid = GetGridControl();
    std::vector<int> rows;
    return IsIdle() && grid && grid->GetSelectedRows(rows) && !IsGridEditing();
}

void CGTGanttController::DeleteSelectedTasks()
{
    CQNKernel* kernel = KernelOf(m_document);
    if (!kernel || IsDocumentBusy())
        return;
    const std::vector<CGTTreeItem*> items = GetSelectedItems();
    if (items.empty())
        return;
    {
        // From the last row up, so an index read is never shifted by an earlier deletion.
        CQNUpdateBracket<CQNKernel> update(*kernel);
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (IGTTreeItem* parent = (*it)->IsDeleted() ? nullptr : (*it)->GetParent())
                if (IGTTask* task = parent->GetTask())
                    task->DeleteChild((*it)->GetIndex());
    }
    if (CQNGridControl* grid = GetGridControl())
        grid->ClearSelection();
}

bool CGTGanttController::CanMoveUp() const
{
    const CGTTreeItem* focus = GetFocusItem();
    return IsIdle() && !IsGridEditing() && focus && focus->GetIndex() > 0;
}

bool CGTGanttController::CanMoveDown() const
{
    const CGTTreeItem* focus = GetFocusItem();
    const IGTTreeItem* parent = focus ? focus->GetParent() : nullptr;
    return IsIdle() && !IsGridEditing() && parent && focus->GetIndex() < parent->GetChildCount() - 1;
}

bool CGTGanttController::CanIndent() const
{
    const CGTTreeItem* focus = GetFocusItem();
    return IsIdle() && !IsGridEditing() && focus && focus->GetParent() && focus->GetIndex() > 0;
}

bool CGTGanttController::CanOutdent() const
{
    const CGTTreeItem* focus = GetFocusItem();
    const IGTTreeItem* parent = focus ? focus->GetParent() : nullptr;
    return IsIdle() && !IsGridEditing() && parent && parent->GetParent();
}

namespace {

// The focus task's phase row: its node when the task is a phase with a row.
CQNGridControlNode* PhaseNodeOf(const CGTGanttController& controller, const CGTTreeItem* item)
{
    IGTTask* task = item ? item->GetTask() : nullptr;
    const CGTGanttControllerFields* maps = controller.ReadMaps();
    const SGTGanttItemEntry* entry = task && task->IsPhase() && maps ? maps->items.find(item->GetID()) : nullptr;
    return entry && IsLiveNode(entry->node) ? entry->node : nullptr;
}

} // namespace

bool CGTGanttController::CanShowSubtasks() const
{
    const CQNGridControlNode* node = PhaseNodeOf(*this, GetFocusItem());
    return IsIdle() && !IsGridEditing() && node && !node->IsExpanded();
}

bool CGTGanttController::CanHideSubtasks() const
{
    const CQNGridControlNode* node = PhaseNodeOf(*this, GetFocusItem());
    return IsIdle() && !IsGridEditing() && node && node->IsExpanded();
}

bool CGTGanttController::CanShowAllSubtasks() const
{
    CQNGridControl* grid = GetGridControl();
    return IsIdle() && !IsGridEditing() && grid && grid->IsTreeShown();
}

void CGTGanttController::HideAllSubtasks()
{
    CQNGridControl* grid = GetGridControl();
    CQNStateUndoManager* undo = m_document ? m_document->GetStateUndoManager() : nullptr;
    if (!grid || !undo || IsDocumentBusy())
        return;
    CQNUpdateBracket<CQNStateUndoManager> step(*undo);
    for (CQNGridControlNode* node : PhaseNodes())
        grid->SetNodeExpanded(node, false);
}

bool CGTGanttController::GetMilestoneState(bool& checked) const
{
    const CGTTreeItem* focus = GetFocusItem();
    const IGTTask* task = focus ? focus->GetTask() : nullptr;
    checked = task && task->IsMilestone();
    return IsIdle() && !IsGridEditing() && task && !task->IsPhase();
}

bool CGTGanttController::GetDeadlineState(bool& checked) const
{
    const CGTTreeItem* focus = GetFocusItem();
    const IGTTask* task = focus ? focus->GetTask() : nullptr;
    checked = task && task->HasDeadline();
    return IsIdle() && !IsGridEditing() && task;
}

void CGTGanttController::ToggleDeadline()
{
    if (IsDocumentBusy())
        return;
    // No bracket: each setter is an undo step of its own.
    for (CGTTreeItem* item : GetSelectedItems()) {
        IGTTask* task = item->IsDeleted() ? nullptr : item->GetTask();
        if (!task)
            continue;
        task->SetHasDeadline(!task->HasDeadline());
        if (task->HasDeadline())
            task->SetDeadline(task->GetDesignFinish());
    }
}

void CGTGanttController::ToggleCriticalPath()
{
    m_showCritical = !m_showCritical;
    if (const CGTGanttControllerFields* maps = ReadMaps())
        for (const auto& [id, entry] : maps->items) {
            IGTTask* task = entry.item && !entry.item->IsDeleted() ? entry.item->GetTask() : nullptr;
            if (entry.bar)
                entry.bar->SetCritical(m_showCritical && task && task->IsCritical());
        }
    if (CNBGanttDrawManager* manager = m_drawKernel ? GetDrawManager() : nullptr)
        manager->InvalidateRect(nullptr);
}
