// The Gantt chart's task grid: the grid's notifications, rows dragged inside the grid, the
// selection as tree items, and the row view state of the native file.

#include "views/GTGanttController.h"

#include "appdata/GTTaskData.h"
#include "appdata/GTTexts.h"
#include "appdata/QNPopupMenuController.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlNode.h"
#include "controls/grid/QNGridControlRow.h"
#include "controls/grid/QNGridKernel.h"
#include "controls/grid/QNGridNotificationMessage.h"
#include "drawing/kernel/QNDDrawView.h"
#include "framework/QNMessageBox.h"
#include "kernel/QNArch.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTDocument.h"
#include "model/GTLink.h"
#include "model/GTProject.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"
#include "views/GTGanttSelectionKeeper.h"
#include "views/NBDGanttLink.h"
#include "views/NBDTaskDrawing.h"
#include "views/NBDrawKernel.h"
#include "views/NBGanttDrawManager.h"

#include <algorithm>

namespace {

// This gives the item the task itself belongs to, whichever project that is, whereas ItemOfTaskRow
// looks for the item in the shown project. The drop methods use this one because they compare and
// move the real items. A row that holds no task gives null.
CGTTreeItem* ItemOfRow(const CQNGridControlRow* row)
{
    const auto* data = row ? dynamic_cast<const CGTTaskData*>(row->GetDataObject()) : nullptr;
    IGTTreeItem* item = data ? data->GetTask().GetTreeItem() : nullptr;
    return dynamic_cast<CGTTreeItem*>(item);
}

} // namespace

// Both views get the same listener, and OnViewNotify tells them apart by the sender. A view that
// does not exist yet is passed over, so this has to run once the grid and the draw manager are
// there.
void CGTGanttController::ListenToViews()
{
    if (CQNGridControl* grid = GetGridControl())
        grid->GetFrameworkView().AddListener(this);
    if (CNBGanttDrawManager* manager = GetDrawManager())
        manager->GetView().AddListener(this);
}

// True means the notice was dealt with, even if there was nothing to do; codes not listed return
// false. Some cases also answer the grid by setting the message's value.
bool CGTGanttController::OnGridNotify(CQNGridNotificationMessage& message)
{
    CQNGridControl* grid = GetGridControl();
    switch (message.GetNotifyCode()) {
    case GridNotifyCode::SelectionChanged: {
        std::vector<int> rows;
        if (grid)
            grid->GetSelectedRows(rows);
        // The drawing is synced only when the rows differ from the last known ones.
        // OnDrawSelectionChanged stores its rows in the same field, which keeps a selection made
        // on the drawing from being sent back to it.
        if (rows != m_lastGridSelection) {
            m_lastGridSelection = std::move(rows);
            SyncDrawing(true);
        }
        return true;
    }
    case GridNotifyCode::SelectionRepainted:
        SyncDrawing(false);
        return true;
    case GridNotifyCode::RowHeightChanged:
        OnRowHeightChanged(static_cast<std::int32_t>(message.GetObject()));
        return true;
    case GridNotifyCode::NodeExpanded:
        OnNodeExpanded(static_cast<std::int32_t>(message.GetObject()), message.GetValue() != 0);
        return true;
    case GridNotifyCode::RowDropQuery:
        // The value is touched only to refuse. An allowed drop keeps whatever answer the grid had
        // put in the message.
        if (const auto* drop = message.GetRecord<CQNGridRowDrop>(); drop && !AcceptsRowDrop(*drop))
            message.SetValue(0);
        return true;
    case GridNotifyCode::RowsDropped:
        if (const auto* drop = message.GetRecord<CQNGridRowDrop>()) {
            if (drop->rows)
                OnRowsDropped(*drop->rows, drop->insertIndex, drop->targetParentId);
            // The drop is reported as taken even when OnRowsDropped moves nothing, so the value
            // does not tell whether the tree changed.
            message.SetValue(1);
        }
        return true;
    case GridNotifyCode::RowsRebuilt:
        OnRowsRebuilt();
        return true;
    case GridNotifyCode::ContextMenuRequested: {
        const auto* event = message.GetRecord<CQNGridPointerEvent>();
        IQNPopupMenuController* menus = GetPopupMenuController();
        if (!event || !menus || !grid)
            return true;
        // Rows from 0 up to the fixed count are the header. A negative row, as for a click outside
        // the rows, is not, and gets menu 0 like a task row.
        const bool header = event->row >= 0 && event->row < grid->GetFixedRowCount();
        menus->ShowPopupMenu(header ? 3 : 0, grid, static_cast<int>(event->x), static_cast<int>(event->y));
        return true;
    }
    default:
        return false;
    }
}

// The item of the row's task in this project: a task of another project shown here as a
// linked copy is the copy's item.
CGTTreeItem* CGTGanttController::ItemOfTaskRow(const CQNGridControlRow* row) const
{
    const auto* data = row ? dynamic_cast<const CGTTaskData*>(row->GetDataObject()) : nullptr;
    return data ? ItemOfTask(&data->GetTask()) : nullptr;
}

// The focus can stand on a header row or on a row that is hidden; both give null, as does a row
// without a task.
CGTTreeItem* CGTGanttController::GetFocusItem() const
{
    CQNGridControl* grid = GetGridControl();
    if (!grid)
        return nullptr;
    const int row = grid->GetFocusRow();
    const CQNGridControlRow* focus = row >= grid->GetFixedRowCount() ? grid->GetLayoutRow(row) : nullptr;
    return focus && focus->IsVisible() ? ItemOfTaskRow(focus) : nullptr;
}

// The items come in row order from top to bottom, whatever order the user clicked them in. Header
// rows, hidden rows and rows without an item are left out, so the result can be shorter than the
// grid's selection.
std::vector<CGTTreeItem*> CGTGanttController::GetSelectedItems() const
{
    std::vector<CGTTreeItem*> items;
    CQNGridControl* grid = GetGridControl();
    std::vector<int> rows;
    if (!grid || !grid->GetSelectedRows(rows))
        return items;
    // Sorting also brings repeated rows together, which is why comparing with the last item below
    // is enough. Rows 7, 3, 3 become 3, 3, 7 and give two items.
    std::sort(rows.begin(), rows.end());
    for (int index : rows) {
        CQNGridControlRow* row = index >= grid->GetFixedRowCount() ? grid->GetLayoutRow(index) : nullptr;
        if (CGTTreeItem* item = row && row->IsVisible() ? ItemOfTaskRow(row) : nullptr)
            if (items.empty() || items.back() != item)
                items.push_back(item);
    }
    return items;
}

// This is the way back from GetSelectedItems: each item's row is found through the maps. The old
// selection is cleared even if none of the items has a visible row, so the grid may end up with
// nothing selected.
void CGTGanttController::SelectItems(const std::vector<CGTTreeItem*>& items, CGTTreeItem* focus)
{
    CQNGridControl* grid = GetGridControl();
    const CGTGanttControllerFields* maps = ReadMaps();
    if (!grid || !maps)
        return;
    // An entry can outlast its node's deletion, so the node is tested before its row is used.
    // Visible rows give their index and everything else gives -1, which both callers below skip.
    auto layoutRowOf = [&](const CGTTreeItem* item) {
        const SGTGanttItemEntry* entry = item ? maps->items.find(item->GetID()) : nullptr;
        CQNGridControlRow* row = entry && entry->node && !entry->node->IsDeleted() ? entry->node->GetRow() : nullptr;
        return row && row->IsVisible() ? row->GetVisibleIndex() : -1;
    };
    grid->ClearSelection();
    const int column = GTTaskColumnName;
    for (const CGTTreeItem* item : items)
        if (const int row = layoutRowOf(item); row >= 0)
            grid->AddRange(CQNGridSelectionRange{row, column, row, column, true});
    // The focus is set after the ranges. An item without a visible row does not move it.
    if (const int row = layoutRowOf(focus); row >= 0)
        grid->SetFocusCell(row, column, false, true);
}

// The two halves are independent: the grid is brought to the item's row if it has one, and the
// drawing is then moved sideways to the task's start.
void CGTGanttController::ScrollToItem(IGTTreeItem* item)
{
    CQNGridControl* grid = GetGridControl();
    CNBGanttDrawManager* manager = GetDrawManager();
    if (!item || !grid)
        return;
    const CGTGanttControllerFields* maps = ReadMaps();
    const SGTGanttItemEntry* entry = maps ? maps->items.find(item->GetID()) : nullptr;
    // The project's root has no row: the chart goes to the project's start.
    if (entry && entry->node && !entry->node->IsDeleted()) {
        // One collapsed ancestor is enough to hide the row, so the whole chain up to the grid's
        // root is opened.
        for (CQNGridControlNode* parent = entry->node->GetParent(); parent && parent != grid->GetRoot();
             parent = parent->GetParent())
            if (!parent->IsExpanded())
                grid->SetNodeExpanded(parent, true);
        // Opening nodes changes which rows exist and their indices. The rebuild has to happen
        // before the row and its visible index are read, or the wrong row could be selected.
        grid->RebuildRowsNow();
        if (CQNGridControlRow* row = entry->node->GetRow(); row && row->IsVisible()) {
            grid->ClearSelection();
            grid->SetFocusCell(row->GetVisibleIndex(), GTTaskColumnName, true, true);
            grid->ScrollToCell(row->GetVisibleIndex(), GTTaskColumnName, true);
        }
    }
    IGTTask* task = item->GetTask();
    if (!manager || !task)
        return;
    const CQNPoint at = manager->GetView().GetScrollPosition();
    // The start is placed a tenth of the view's width from the left edge, so that a little time
    // before it stays in sight. With a view 1000 wide and a start at 500, the drawing scrolls to
    // 400.
    const double x = DateToX(task->GetDesignStart()) - manager->GetView().GetClientRect().Width() / 10.0;
    manager->GetView().ScrollTo(x, at.y);
    // The scroll above kept the drawing's old height, while the grid may have moved to show the
    // row. This brings the two level again.
    ScrollDrawingToGrid();
}

void CGTGanttController::RefreshAllRows()
{
    {
        CQNGridControl* grid = GetGridControl();
        if (grid)
            grid->BeginUpdate();
        if (const CGTGanttControllerFields* maps = ReadMaps()) {
            // The entries are copied first so that FillRow is free to touch the maps without
            // upsetting the loop.
            const std::vector<SGTGanttItemEntry> entries = [&] {
                std::vector<SGTGanttItemEntry> out;
                for (const auto& [id, entry] : maps->items)
                    out.push_back(entry);
                return out;
            }();
            for (const SGTGanttItemEntry& entry : entries)
                FillRow(entry.node, entry.item);
        }
        if (grid) {
            grid->EndUpdate();
            grid->InvalidateView();
        }
    }
    // The drawing is synced after the grid's update has ended, when the rows hold their new
    // contents.
    SyncDrawing(true);
}

void CGTGanttController::OnRowsRebuilt()
{
    CQNGridControl* grid = GetGridControl();
    // Every row below the header counts as stale after a rebuild, so RepositionBars starts from
    // the first of them.
    m_firstStaleRow = grid ? grid->GetFixedRowCount() : 0;
    // Rows are rebuilt after edits (the model marks those), for a row expanded or collapsed
    // (marked there), and when the user only looks around: that leaves the workspace as saved.
    RepositionBars();
    CNBGanttDrawManager* manager = GetDrawManager();
    if (!grid || !manager)
        return;
    // No bar of a row that is gone stays painted below the last row.
    const double bottom = grid->GetContentBottom();
    // The visible area is converted to the view's coordinates because the bottom of the rows is
    // measured there. Rows ending at 300 in a view showing 100 to 700 give a strip from 300 to
    // 700; rows that reach past the view need none.
    CQNRect visible = manager->GetView().GetClientRect();
    manager->GetView().ClientToViewRect(visible);
    if (bottom < visible.bottom) {
        const CQNRect strip(visible.left, bottom, visible.right, visible.bottom);
        manager->InvalidateRect(&strip);
    }
}

void CGTGanttController::OnNodeExpanded(std::int32_t row, bool)
{
    // The field holds the topmost stale row, and -1 means none. With 8 stored, row 5 lowers it to
    // 5 and row 9 leaves it, so earlier rows still waiting are not forgotten.
    if (row > 0 && (m_firstStaleRow == -1 || m_firstStaleRow > row))
        m_firstStaleRow = row;
    // The rows' open state is saved with the workspace.
    if (m_document)
        m_document->SetModified(true);
    RepositionBars();
    CQNGridControl* grid = GetGridControl();
    CNBGanttDrawManager* manager = GetDrawManager();
    if (grid && manager) {
        // Here the grid follows the drawing: it takes over the drawing's height and keeps its own
        // horizontal position.
        const CQNPoint own = grid->GetFrameworkView().GetScrollPosition();
        grid->GetFrameworkView().ScrollTo(own.x, manager->GetView().GetScrollPosition().y);
    }
}

void CGTGanttController::OnRowHeightChanged(std::int32_t row)
{
    if (CNBGanttDrawManager* manager = GetDrawManager())
        manager->InvalidateRect(nullptr);
    // Repositioning starts one row above the changed one: row 5 gives 4, and row 0 stays at 0.
    m_firstStaleRow = std::max(row - 1, 0);
    RepositionBars();
}

// This is asked while rows are being dragged and changes nothing. It refuses only a drop that
// would put an item into itself or its own subtree. A drop onto the root cannot do that and is
// accepted, as is one whose target cannot be found.
bool CGTGanttController::AcceptsRowDrop(const CQNGridRowDrop& drop) const
{
    if (!drop.rows || !m_gridKernel || !m_project)
        return true;
    CQNGridControl* grid = GetGridControl();
    auto* target = dynamic_cast<CQNGridControlNode*>(m_gridKernel->GetObjectManager().FindObject(drop.targetParentId));
    if (!grid || !target || target == grid->GetRoot())
        return true;
    const CGTTreeItem* targetItem = ItemOfRow(target->GetRow());
    for (const CQNGridControlRow* row : *drop.rows) {
        // One such row refuses the whole drop, while OnRowsDropped leaves out the rows concerned
        // and moves the rest.
        const CGTTreeItem* item = ItemOfRow(row);
        if (item && targetItem && (item == targetItem || targetItem->IsDescendantOf(item)))
            return false;
    }
    return true;
}

void CGTGanttController::OnRowsDropped(const std::vector<CQNGridControlRow*>& rows, std::int32_t index,
                                       std::int32_t targetId)
{
    CQNGridControl* grid = GetGridControl();
    if (!grid || !m_project || !m_gridKernel || !m_document || IsDocumentBusy())
        return;
    // The keeper is made before anything moves and, being declared ahead of the update bracket, is
    // destroyed after it has closed. The early return below ends it as well.
    GanttSelectionKeeper keeper(*this);
    auto* target = dynamic_cast<CQNGridControlNode*>(m_gridKernel->GetObjectManager().FindObject(targetId));
    IGTTreeItem* targetItem = nullptr;
    // The grid's root node stands for the project's root item, which has no row of its own to look
    // it up by.
    if (target == grid->GetRoot())
        targetItem = m_project->GetTreeItemManager() ? m_project->GetTreeItemManager()->GetRootItem() : nullptr;
    else if (target)
        targetItem = ItemOfRow(target->GetRow());
    if (!targetItem)
        return;
    std::vector<CGTTreeItem*> items;
    // Several dropped rows can lead to the same item, which must be moved only once.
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
    // The child now at the drop position serves as the anchor, since its index shifts as items
    // move but the child itself does not change. No such child, as with a negative index or one
    // past the end, means the items are appended.
    IGTTreeItem* atDrop = index >= 0 && index < targetItem->GetChildCount() ? targetItem->GetChild(index) : nullptr;
    bool refused = false;
    {
        CQNUpdateBracket<CQNKernel> update(*m_document->GetKernel());
        for (CGTTreeItem* item : items) {
            // Items do not cross from one project to another. Such an item is skipped while the
            // others still move, and the user is told once at the end.
            if (item->GetProject() != targetItem->GetProject()) {
                refused = true;
                continue;
            }
            // An item that is itself the anchor already stands at the drop position and is left
            // there.
            if (atDrop && atDrop != item) {
                // The anchor's index is read anew for each item because the moves before it may
                // have shifted it. An item that stands earlier under the same parent leaves a gap
                // when taken out, hence the minus one: moving A before D in A, B, C, D turns 3
                // into 2 and gives B, C, A, D. Several items land one after another before the
                // anchor and so keep their order.
                const std::int32_t at = atDrop->GetIndex();
                item->ChangeParent(targetItem, item->GetParent() == targetItem && item->GetIndex() < at ? at - 1 : at);
            } else if (!atDrop) {
                item->ChangeParent(targetItem, -1);
            }
        }
    }
    // The box waits until the bracket has closed, so no update stays open behind it.
    if (refused)
        ShowMessageBox(GTText::MessageTaskDragWarning.Text(), GTText::MessageWarning.Text(), 0x300);
}

// Saving writes the project's id, then a count with item, bar and node ids, then a count with link
// and connector ids. Loading reads them in exactly that order, so a change on one side needs the
// same on the other. A missing object is written as 0.
bool CGTGanttController::SerializeRowViewState(CQNArch& archive)
{
    if (archive.IsStoring()) {
        const CGTGanttControllerFields* maps = ReadMaps();
        archive.WriteUInt(m_project ? static_cast<std::uint32_t>(m_project->GetID()) : 0);
        // Without maps both counts are still written, as 0, because the reading side expects them
        // in any case.
        archive.WriteUInt(maps ? static_cast<std::uint32_t>(maps->items.size()) : 0);
        if (maps)
            for (const auto& [id, entry] : maps->items) {
                archive.WriteUInt(static_cast<std::uint32_t>(id));
                // The entry holds an interface, and the id belongs to the drawing object behind
                // it, so a cast is needed to reach it.
                const auto* bar = dynamic_cast<const CQNDObject*>(entry.bar);
                archive.WriteUInt(bar ? static_cast<std::uint32_t>(bar->GetID()) : 0);
                archive.WriteUInt(entry.node ? static_cast<std::uint32_t>(entry.node->GetID()) : 0);
            }
        archive.WriteUInt(maps ? static_cast<std::uint32_t>(maps->links.size()) : 0);
        if (maps)
            for (const auto& [id, entry] : maps->links) {
                archive.WriteUInt(static_cast<std::uint32_t>(id));
                const auto* connector = dynamic_cast<const CQNDObject*>(entry.connector);
                archive.WriteUInt(connector ? static_cast<std::uint32_t>(connector->GetID()) : 0);
            }
        return true;
    }

    // What was worked out from the former bars is dropped before anything is read, so it does not
    // survive a load that fails halfway.
    m_rowCentres.clear();
    m_itemOfBarStale = true;
    CQNKernel* kernel = m_document ? m_document->GetKernel() : nullptr;
    auto* objects = kernel ? kernel->GetObjectManager() : nullptr;
    if (!objects || !m_drawKernel || !m_gridKernel) {
        archive.SetFailure(EQNArchFailure::BadValue);
        return false;
    }
    auto model = [&](std::uint32_t id) { return objects->FindStoredObject(static_cast<std::int32_t>(id)); };
    std::uint32_t projectId = 0;
    archive.ReadUInt(projectId);
    // The project is set before the current state is asked for, and the entries read below go into
    // that state.
    SetProject(dynamic_cast<IGTProject*>(model(projectId)));
    bool whole = true;
    CGTGanttControllerProp* state = GetCurrentState();
    if (!state) {
        archive.SetFailure(EQNArchFailure::BadValue);
        return false;
    }
    state->items.clear();
    std::uint32_t count = 0;
    // A record is three 32-bit values, hence 12 bytes; the links below have two, hence 8. These
    // sizes must follow any change to what is written.
    if (!archive.ReadCount(count, 12))
        return false;
    for (std::uint32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        std::uint32_t itemId = 0, barId = 0, nodeId = 0;
        archive.ReadUInt(itemId);
        archive.ReadUInt(barId);
        archive.ReadUInt(nodeId);
        // A record cut short is given up here, before ids that were not read are looked up.
        if (archive.IsFailed())
            return false;
        SGTGanttItemEntry entry;
        entry.item = dynamic_cast<CGTTreeItem*>(model(itemId));
        entry.bar = dynamic_cast<INBDTaskDrawing*>(m_drawKernel->FindStoredObject(static_cast<std::int32_t>(barId)));
        entry.node = dynamic_cast<CQNGridControlNode*>(m_gridKernel->FindObject(static_cast<std::int32_t>(nodeId)));
        // Only what resolves to the right kinds is filed; the rest is made again.
        if (!entry.item || !entry.bar || !entry.node || !BelongsHere(entry.item)) {
            // Reading goes on with the next record. The bar is deleted because without an entry
            // nothing would tie it to a row any more, and a new one is to be made for the item.
            whole = false;
            DeleteBar(entry.bar);
            continue;
        }
        // The key is the id the item has now, not the number read from the archive. A second
        // record for the same item replaces the first.
        state->items.insert_or_assign(entry.item->GetID(), entry);
    }
    state->links.clear();
    if (!archive.ReadCount(count, 8))
        return false;
    for (std::uint32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        std::uint32_t linkId = 0, connectorId = 0;
        archive.ReadUInt(linkId);
        archive.ReadUInt(connectorId);
        if (archive.IsFailed())
            return false;
        SGTGanttLinkEntry entry;
        entry.link = dynamic_cast<CGTLink*>(model(linkId));
        entry.connector =
            dynamic_cast<INBDGanttLink*>(m_drawKernel->FindStoredObject(static_cast<std::int32_t>(connectorId)));
        // Links follow the same rule: if either end of the pair is missing, the connector is
        // removed and the entry left out.
        if (!entry.link || !entry.connector) {
            whole = false;
            DeleteConnector(entry.connector);
            continue;
        }
        state->links.insert_or_assign(entry.link->GetID(), entry);
    }
    // False here does not mean a failed archive: the records were read, but some were left out and
    // need to be made again.
    return whole;
}
