/*
 * Runs the task table beside the Gantt chart: it places tree items as grid nodes, fills their
 * cells when needed, and answers the grid's notifications. The controller's maps link an item's id
 * to its node and bar, and a row's data object leads back from the row to its task. Changes mark
 * rows stale first, and their texts are worked out later from the column table. Selection and
 * scrolling are passed to the drawing sync, while rebuilt, expanded or resized rows lower or set
 * the controller's first stale row before the bars are repositioned. Saving writes the maps as
 * ids, and loading resolves them again.
 */
#include "views/gantt/GTGanttTaskGrid.h"

#include "appdata/GTApplicationData.h"
#include "appdata/GTTaskData.h"
#include "appdata/GTTexts.h"
#include "appdata/GTViewKind.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlNode.h"
#include "controls/grid/QNGridControlRow.h"
#include "controls/grid/QNGridKernel.h"
#include "controls/grid/QNGridNotificationMessage.h"
#include "drawing/kernel/QNDDrawView.h"
#include "format/NBFormatManager.h"
#include "framework/QNMessageBox.h"
#include "kernel/QNArch.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTDocument.h"
#include "model/GTExactCast.h"
#include "model/GTLink.h"
#include "model/GTProject.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"
#include "reports/GTRTexts.h"
#include "views/gantt/GTGanttController.h"
#include "views/gantt/GTGanttSelectionKeeper.h"
#include "views/gantt/GTGanttTaskColumns.h"
#include "views/drawings/NBDGanttLink.h"
#include "views/drawings/NBDTaskDrawing.h"
#include "views/drawings/NBDrawKernel.h"
#include "views/drawings/NBGanttDrawManager.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace {

// Gives the task's own tree item, which for a linked copy belongs to the other project;
// ItemOfTaskRow gives the item in this one. A missing row, other row data or a task without an
// item ends in null.
CGTTreeItem* ItemOfRow(const CQNGridControlRow* row)
{
    const auto* data = row ? dynamic_cast<const CGTTaskData*>(row->GetDataObject()) : nullptr;
    IGTTreeItem* item = data ? data->GetTask().GetTreeItem() : nullptr;
    return dynamic_cast<CGTTreeItem*>(item);
}

const CGTTaskData* TaskRowOf(const CQNGridControlRow* row)
{
    return row ? dynamic_cast<const CGTTaskData*>(row->GetDataObject()) : nullptr;
}

// A row index is valid for the full list and the row is alive.
bool IsLive(const CQNGridControlNode* node)
{
    return node && !node->IsDeleted();
}

bool IsLiveNode(const CQNGridControlNode* node)
{
    // Stricter than IsLive: callers go on to use the node's row without checking it again.
    return node && !node->IsDeleted() && node->GetRow();
}

} // namespace

// The view receives this object twice, for two of its roles, before the constructor body has run.
CGTGanttTaskGrid::CGTGanttTaskGrid(CGTGanttController& owner) : m_owner(owner), m_view(owner, *this, *this)
{
    BuildColumns();
}

// The view is attached before the grid control is asked for, as the set-up below works on that
// control.
void CGTGanttTaskGrid::Attach(CQNGridKernel* gridKernel)
{
    m_view.Attach(gridKernel);
    if (CQNGridControl* grid = GetGridControl()) {
        grid->GetFrameworkView().SetScrollBars(false, true);
        GTCellEditorMap editors;
        // The map is keyed by column number, and columns without an editor factory get no entry.
        for (int c = 0; c < GTTaskColumnCount; ++c)
            if (kGTTaskColumns[c].editor)
                editors[c] = kGTTaskColumns[c].editor(grid, m_owner.Formats());
        m_view.SetEditors(std::move(editors));
    }
}

void CGTGanttTaskGrid::SetupView(double headerHeight)
{
    m_view.SetupColumns(GTTaskColumnName, m_columns, headerHeight);
}

void CGTGanttTaskGrid::ApplyFilter()
{
    m_view.ApplyFilter();
}

bool CGTGanttTaskGrid::AcceptsFilter(std::int32_t filterId) const
{
    return m_view.AcceptsFilter(filterId, GTViewTasks);
}

bool CGTGanttTaskGrid::IsFilterActive()
{
    return AcceptsFilter(m_owner.GetFilter());
}

void CGTGanttTaskGrid::BuildColumns()
{
    // Cleared first so that a second call does not double the columns. The captions are resolved
    // to text here, so a later change of the texts needs another call.
    m_columns.clear();
    for (const SGTTaskColumn& column : kGTTaskColumns)
        m_columns.push_back({column.width, column.caption.Text()});
}

// The nodes should come with the highest row number first; another order still works but costs
// full searches.
void CGTGanttTaskGrid::RemoveGridNodes(const std::vector<CQNGridControlNode*>& nodes)
{
    CQNUpdateBracket<CQNGridControl> update(GetGridControl());
    // Removed highest row first, a parent's children go from its last towards its first:
    // each is searched for from where the one before it stood, so a parent's removals walk
    // its list once.
    std::unordered_map<const CQNGridControlNode*, int> lastPlace;
    // With five children of which places 4 and 2 go, the first search starts and ends at 4. The
    // second starts at min(4, 3) = 3 and steps down to 2.
    for (CQNGridControlNode* node : nodes) {
        // A node removed with its removed parent is gone already.
        if (!IsLive(node))
            continue;
        CQNGridControlNode* parent = node->GetParent();
        if (!parent)
            continue;
        // Read again for each node, since the removals before it have shortened the list.
        const int count = parent->GetChildCount();
        const auto known = lastPlace.find(parent);
        int at = known == lastPlace.end() ? count - 1 : std::min(known->second, count - 1);
        while (at >= 0 && parent->GetChildNode(at) != node)
            --at;
        // Out of row order after all: a search of the whole list.
        if (at < 0)
            at = node->GetIndexInParent();
        if (at < 0)
            continue;
        // Stored before the removal: the place now holds the next sibling, if any, and the next
        // search clamps it to the shorter list.
        lastPlace[parent] = at;
        parent->RemoveChild(at);
    }
}

// Null means that the parent has no live node at the moment, which MakeNode and FillRow each
// handle in their own way.
CQNGridControlNode* CGTGanttTaskGrid::ParentNodeOf(const CGTTreeItem* item) const
{
    CQNGridControl* grid = GetGridControl();
    const IGTTreeItem* parent = item ? item->GetParent() : nullptr;
    if (!grid || !parent)
        return nullptr;
    // The top project root has no row of its own, so its children hang under the grid's root. A
    // project root that has a parent itself is looked up like any other item.
    if (parent->IsProjectRoot() && !parent->GetParent())
        return grid->GetRoot();
    const CGTGanttControllerFields* maps = m_owner.ReadMaps();
    const SGTGanttItemEntry* entry = maps ? maps->items.find(parent->GetID()) : nullptr;
    return entry && IsLive(entry->node) ? entry->node : nullptr;
}

CQNGridControlNode* CGTGanttTaskGrid::MakeNode(CGTTreeItem* item)
{
    CQNGridControl* grid = GetGridControl();
    if (!grid || !item)
        return nullptr;
    // A parent without a row yet: appended under the root; the item's refill moves it.
    CQNGridControlNode* node = nullptr;
    // Siblings may not have their nodes yet, so the index is clamped: an item with index 5 under a
    // parent with 3 children is inserted at 3.
    if (CQNGridControlNode* parent = ParentNodeOf(item))
        node = parent->InsertChild(std::min(item->GetIndex(), parent->GetChildCount()));
    else if (grid->GetRoot())
        node = grid->GetRoot()->InsertChild(-1);
    // The row data ties the row to its task; the fonts, the sorting and the way back from a row to
    // its item all depend on it.
    if (node && node->GetRow())
        node->GetRow()->SetDataObject(m_owner.RowDataOf(item->GetTask()));
    return node;
}

SGTTaskCell CGTGanttTaskGrid::CellValues(CGTTreeItem& item, IGTTask& task) const
{
    // The result refers to the item and the task and copies the rest, so it is meant for use at
    // once and not for keeping.
    return {item, task, m_owner.Formats(), task.IsPhase(), task.IsMilestone(), task.GetDurationUnit()};
}

// Returns the item's index if the node already stood there, kPlaceUnchecked for a change of dates
// only, and -1 if the node was moved, has no parent node or cannot be filled. A caller can use the
// index to tell a settled row from a moved one.
std::int32_t CGTGanttTaskGrid::FillRow(CQNGridControlNode* node, CGTTreeItem* item,
                                       std::vector<const CQNGridControlNode*>& moved, bool datesOnly)
{
    if (!item || !item->GetObjectFlag() || !IsLive(node))
        return -1;
    ++m_owner.m_fillCount;
    // Placement under the parent's node at the item's index.
    std::int32_t placedAt = datesOnly ? kPlaceUnchecked : -1;
    CQNGridControlNode* parentNode = datesOnly ? nullptr : ParentNodeOf(item);
    if (parentNode) {
        // The item's index is a search of its parent's children: asked once.
        const std::int32_t at = item->GetIndex();
        // The parent is compared first, as the place means nothing under another parent.
        if (node->GetParent() != parentNode || parentNode->GetChildNode(at) != node) {
            // Both parents are noted, because the children of the old and the new one shift. The
            // old parent must be read before MoveTo replaces it.
            moved.push_back(node->GetParent());
            moved.push_back(parentNode);
            node->MoveTo(parentNode, std::min(at, parentNode->GetChildCount()));
        } else {
            placedAt = at;
        }
    }
    if (CQNGridControlRow* row = node->GetRow()) {
        row->SetMinHeight(kMinRowHeight);
        // No text is made here; StaleRowCells works the cells out when the row is wanted, so
        // repeated changes to a row do not each format it.
        MarkRowStale(node);
    }
    return placedAt;
}

// Nodes without a row or already deleted are passed over, so callers need not check them.
void CGTGanttTaskGrid::MarkRowStale(CQNGridControlNode* node)
{
    CQNGridControl* grid = GetGridControl();
    if (grid && IsLive(node) && node->GetRow())
        grid->MarkRowStale(*node->GetRow());
}

// Works out what the cells should hold without touching the row; FillStaleRow writes it. A row
// without a live item in this project adds nothing to the list.
void CGTGanttTaskGrid::StaleRowCells(const CQNGridControlRow& row, std::vector<SQNGridCellFill>& cells) const
{
    CGTTreeItem* item = ItemOfTaskRow(&row);
    IGTTask* task = item && item->GetObjectFlag() ? item->GetTask() : nullptr;
    if (!task)
        return;
    const SGTTaskCell cell = CellValues(*item, *task);
    cells.reserve(cells.size() + GTTaskColumnCount);
    for (int c = 0; c < GTTaskColumnCount; ++c) {
        const SGTTaskColumn& column = kGTTaskColumns[c];
        // The mask names the flag bits to change and the bits give their new values. A start cell
        // of a phase gets the read-only bit and 3 for centring in both.
        SQNGridCellFill fill{c, column.text(cell)};
        // A negative answer leaves the read-only bit out of the mask, so the cell's present flag
        // stays.
        if (const int readOnly = column.readOnly(cell); readOnly >= 0) {
            fill.mask |= kGridCellReadOnly;
            fill.bits |= readOnly ? std::uint32_t{kGridCellReadOnly} : 0u;
        }
        if (column.hAlign) {
            fill.mask |= 3u;
            fill.bits |= column.hAlign & 3u;
        }
        // The vertical alignment sits in the two bits above the horizontal one: a value of 1
        // becomes 1 << 2 = 4. Zero leaves the cell's alignment alone.
        if (column.vAlign) {
            fill.mask |= 12u;
            fill.bits |= (column.vAlign << 2) & 12u;
        }
        cells.push_back(std::move(fill));
    }
}

// Compares with cells still held as plain values before asking for a cell to write to, so an
// unchanged row of an opened plan costs no cell objects.
void CGTGanttTaskGrid::FillStaleRow(CQNGridControlRow& row)
{
    std::vector<SQNGridCellFill> cells;
    StaleRowCells(row, cells);
    for (const SQNGridCellFill& fill : cells) {
        // A cell an opened plan kept as values stays so while they are what it would be given.
        if (const CQNGridUnmadeCell unmade = row.GetUnmadeCell(fill.column))
            if (fill.Apply(unmade->flags) == unmade->flags && unmade->text == fill.text)
                continue;
        CQNGridControlCell* gridCell = row.GetWrittenCell(fill.column);
        if (!gridCell)
            continue;
        gridCell->SetText(fill.text);
        gridCell->SetFlagField(fill.mask, fill.bits, 0);
    }
}

bool CGTGanttTaskGrid::IsRowShown(CQNGridControlRow* row, int)
{
    return m_view.IsRowShown(row);
}

void CGTGanttTaskGrid::OnRowsFiltered()
{
    if (CQNGridControl* grid = GetGridControl())
        grid->InvalidateView();
}

// The row number counts the full list and not the shown rows, hence GetRow and not GetLayoutRow.
// Header rows and rows without task data get the regular font.
const CTMFont* CGTGanttTaskGrid::QueryCellFont(std::int32_t fullRow, std::int32_t, bool alternate)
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
    const IGTTreeItem* own = task.GetTreeItem();
    // Tested before the phase check, so an item without a parent gets bold italic even if its task
    // is a phase as well.
    if (own && !own->GetParent())
        return fonts.GetBoldItalicFont(alternate);
    if (task.IsPhase())
        return fonts.GetBoldFont(alternate);
    return fonts.GetRegularFont(alternate);
}

// Answers 2 if the first key is smaller and 1 otherwise, so keys 3.0 and 5.0 give 2. With 0 it
// makes no decision, and the grid falls back to the cell texts; that covers columns without a sort
// key and rows without task data.
int CGTGanttTaskGrid::Compare(CQNGridControlRow* a, CQNGridControlRow* b, int column)
{
    const CGTTaskData* ra = TaskRowOf(a);
    const CGTTaskData* rb = TaskRowOf(b);
    const auto key = column >= 0 && column < GTTaskColumnCount ? kGTTaskColumns[column].sortKey : nullptr;
    if (!ra || !rb || !key)
        return 0;
    return key(*ra) < key(*rb) ? 2 : 1;
}

void CGTGanttTaskGrid::OnPastLastRow(std::int32_t status)
{
    if (status != 0)
        return;
    // The task must exist before the focus moves: in a sorted grid the new row need not be the
    // last one.
    m_owner.Commands().AddTaskToEnd();
    m_view.FocusLastRowIfSorted();
}

// Gives the index among the shown rows, or -1 for an item that has no live row or whose row is
// hidden.
std::int32_t CGTGanttTaskGrid::ShownRowOf(const CGTTreeItem* item) const
{
    const CGTGanttControllerFields* maps = m_owner.ReadMaps();
    const SGTGanttItemEntry* entry = item && maps ? maps->items.find(item->GetID()) : nullptr;
    if (!entry || !IsLiveNode(entry->node))
        return -1;
    const CQNGridControlRow* row = entry->node->GetRow();
    return row->IsVisible() ? row->GetVisibleIndex() : -1;
}

void CGTGanttTaskGrid::FocusItem(CGTTreeItem* item)
{
    CQNGridControl* grid = GetGridControl();
    if (!item || !grid)
        return;
    // Pending row changes are applied first, as the shown index would otherwise belong to the old
    // layout.
    grid->RebuildRowsIfChanged();
    const std::int32_t row = ShownRowOf(item);
    if (row >= 0 && grid->SetFocusCell(row, GTTaskColumnName, true, true))
        return;
    // If the item is not shown or its cell refuses the focus, the last row takes it, unless the
    // grid has nothing but fixed rows.
    const int last = grid->GetLayoutRowCount() - 1;
    if (last >= grid->GetFixedRowCount())
        grid->SetFocusCell(last, GTTaskColumnName, true, true);
}

// Selects by row number and not by item, so whatever tasks stand in those rows now are chosen.
// SelectItems is the one that follows the items.
void CGTGanttTaskGrid::ReselectRows(std::int32_t focusRow, const std::vector<std::int32_t>& rows)
{
    CQNGridControl* grid = GetGridControl();
    if (!grid)
        return;
    grid->RebuildRowsIfChanged();
    grid->ClearSelection();
    // Numbers outside the present rows are dropped: with 1 fixed row and 5 rows in the layout, 1
    // to 4 are accepted.
    if (focusRow >= grid->GetFixedRowCount() && focusRow < grid->GetLayoutRowCount())
        grid->SetFocusCell(focusRow, GTTaskColumnName, false, true);
    for (std::int32_t row : rows)
        if (row >= grid->GetFixedRowCount() && row < grid->GetLayoutRowCount())
            grid->AddRange(CQNGridSelectionRange{row, GTTaskColumnName, row, GTTaskColumnName, true});
}

// The nodes come in the order of the item map, which is not the order of the rows.
std::vector<CQNGridControlNode*> CGTGanttTaskGrid::PhaseNodes() const
{
    std::vector<CQNGridControlNode*> nodes;
    if (const CGTGanttControllerFields* maps = m_owner.ReadMaps())
        for (const auto& [id, entry] : maps->items) {
            IGTTask* task = entry.item && !entry.item->IsDeleted() ? entry.item->GetTask() : nullptr;
            if (task && task->IsPhase() && IsLiveNode(entry.node))
                nodes.push_back(entry.node);
        }
    return nodes;
}

// Brings the remembered rows up to the grid's present selection, so that the next SelectionChanged
// with the same rows does not sync the chart again.
void CGTGanttTaskGrid::RememberSelection()
{
    m_lastGridSelection.clear();
    if (CQNGridControl* grid = GetGridControl())
        grid->GetSelectedRows(m_lastGridSelection);
}

void CGTGanttTaskGrid::ResortIfSorted()
{
    // A sort column of -1 means that the rows stand in tree order, and changed values cannot move
    // them.
    if (CQNGridControl* grid = GetGridControl(); grid && grid->GetSortColumn() != -1)
        grid->RebuildRowsNow();
}

bool CGTGanttTaskGrid::CanSelectAll() const
{
    CQNGridControl* grid = GetGridControl();
    // An open cell editor blocks the command, and so does a grid with nothing below its fixed
    // rows.
    return m_owner.IsIdle() && !IsGridEditing() && grid && grid->GetLayoutRowCount() > grid->GetFixedRowCount();
}

void CGTGanttTaskGrid::SelectAll()
{
    if (CQNGridControl* grid = GetGridControl(); grid && m_owner.IsIdle()) {
        grid->SelectAll();
        grid->InvalidateView();
    }
}

// True tells the grid that the message was dealt with; unknown codes return false. Answers to
// queries go back in the message's value.
bool CGTGanttTaskGrid::OnGridNotify(CQNGridNotificationMessage& message)
{
    CQNGridControl* grid = GetGridControl();
    switch (message.GetNotifyCode()) {
    case GridNotifyCode::SelectionChanged: {
        std::vector<int> rows;
        if (grid)
            grid->GetSelectedRows(rows);
        // The grid may report a selection that has not changed. The new rows are stored before the
        // sync, so a report raised during the sync with the same rows ends here.
        if (rows != m_lastGridSelection) {
            m_lastGridSelection = std::move(rows);
            m_owner.DrawingSync().SyncDrawing(true);
        }
        return true;
    }
    case GridNotifyCode::SelectionRepainted:
        m_owner.DrawingSync().SyncDrawing(false);
        return true;
    case GridNotifyCode::RowHeightChanged:
        OnRowHeightChanged(static_cast<std::int32_t>(message.GetObject()));
        return true;
    case GridNotifyCode::NodeExpanded:
        OnNodeExpanded(static_cast<std::int32_t>(message.GetObject()), message.GetValue() != 0);
        return true;
    case GridNotifyCode::RowDropQuery:
        // A refusal is written as 0, while an accepted drop leaves the value as the grid set it.
        if (const auto* drop = message.GetRecord<CQNGridRowDrop>(); drop && !AcceptsRowDrop(*drop))
            message.SetValue(0);
        return true;
    case GridNotifyCode::RowsDropped:
        // The value becomes 1 whenever a drop record came along, even if it holds no rows to move.
        if (const auto* drop = message.GetRecord<CQNGridRowDrop>()) {
            if (drop->rows)
                m_owner.Commands().OnRowsDropped(*drop->rows, drop->insertIndex, drop->targetParentId);
            message.SetValue(1);
        }
        return true;
    case GridNotifyCode::RowsRebuilt:
        OnRowsRebuilt(static_cast<std::int32_t>(message.GetObject()));
        return true;
    case GridNotifyCode::ContextMenuRequested:
        m_view.ShowContextMenu(message, 0);
        return true;
    case GridNotifyCode::QueryCellFont:
        // The message carries the query's address as an integer, and the font's address goes back
        // the same way. The font must therefore outlive the message.
        if (auto* query = reinterpret_cast<CQNGridCellQuery*>(message.GetObject()))
            message.SetValue(
                reinterpret_cast<std::intptr_t>(QueryCellFont(query->fullRow, query->column, query->printing)));
        return true;
    case GridNotifyCode::RowsFiltered:
        OnRowsFiltered();
        return true;
    case GridNotifyCode::RowsSorted:
        return true;
    default:
        return false;
    }
}

// The item of the row's task in this project: a task of another project shown here as a
// linked copy is the copy's item.
CGTTreeItem* CGTGanttTaskGrid::ItemOfTaskRow(const CQNGridControlRow* row) const
{
    const auto* data = row ? dynamic_cast<const CGTTaskData*>(row->GetDataObject()) : nullptr;
    return data ? m_owner.ItemOfTask(&data->GetTask()) : nullptr;
}

CGTTreeItem* CGTGanttTaskGrid::GetFocusItem() const
{
    CQNGridControl* grid = GetGridControl();
    if (!grid)
        return nullptr;
    const int row = grid->GetFocusRow();
    // Fixed rows and hidden rows count as no focus, so callers get null and not a heading or a
    // filtered task.
    const CQNGridControlRow* focus = row >= grid->GetFixedRowCount() ? grid->GetLayoutRow(row) : nullptr;
    return focus && focus->IsVisible() ? ItemOfTaskRow(focus) : nullptr;
}

std::vector<CGTTreeItem*> CGTGanttTaskGrid::GetSelectedItems() const
{
    std::vector<CGTTreeItem*> items;
    CQNGridControl* grid = GetGridControl();
    std::vector<int> rows;
    if (!grid || !grid->GetSelectedRows(rows))
        return items;
    // The sort puts the items in the order shown and brings rows of the same item together, so
    // comparing with the last one is enough to drop repeats.
    std::sort(rows.begin(), rows.end());
    for (int index : rows) {
        CQNGridControlRow* row = index >= grid->GetFixedRowCount() ? grid->GetLayoutRow(index) : nullptr;
        if (CGTTreeItem* item = row && row->IsVisible() ? ItemOfTaskRow(row) : nullptr)
            if (items.empty() || items.back() != item)
                items.push_back(item);
    }
    return items;
}

// Stops at the second different item and builds no list, which makes it cheaper than
// GetSelectedItems for a yes or no question.
bool CGTGanttTaskGrid::HasTwoSelectedItems() const
{
    CQNGridControl* grid = GetGridControl();
    std::vector<int> rows;
    if (!grid || !grid->GetSelectedRows(rows))
        return false;
    // In any order: two shown rows of different items make two, whatever lies between.
    const CGTTreeItem* first = nullptr;
    for (int index : rows) {
        CQNGridControlRow* row = index >= grid->GetFixedRowCount() ? grid->GetLayoutRow(index) : nullptr;
        if (const CGTTreeItem* item = row && row->IsVisible() ? ItemOfTaskRow(row) : nullptr) {
            if (first && item != first)
                return true;
            first = item;
        }
    }
    return false;
}

void CGTGanttTaskGrid::SelectItems(const std::vector<CGTTreeItem*>& items, CGTTreeItem* focus)
{
    CQNGridControl* grid = GetGridControl();
    const CGTGanttControllerFields* maps = m_owner.ReadMaps();
    if (!grid || !maps)
        return;
    // Items without a shown row give -1 and are left out, for example those under a collapsed
    // parent.
    auto layoutRowOf = [&](const CGTTreeItem* item) {
        const SGTGanttItemEntry* entry = item ? maps->items.find(item->GetID()) : nullptr;
        CQNGridControlRow* row = entry && entry->node && !entry->node->IsDeleted() ? entry->node->GetRow() : nullptr;
        return row && row->IsVisible() ? row->GetVisibleIndex() : -1;
    };
    // One report of the new selection, not one per row: each report syncs the chart's.
    const bool held = grid->AreNotificationsHeld();
    grid->HoldNotifications(true);
    grid->ClearSelection();
    const int column = GTTaskColumnName;
    for (const CGTTreeItem* item : items)
        if (const int row = layoutRowOf(item); row >= 0)
            grid->AddRange(CQNGridSelectionRange{row, column, row, column, true});
    // An item to focus that has no shown row leaves the focus cell untouched.
    if (const int row = layoutRowOf(focus); row >= 0)
        grid->SetFocusCell(row, column, false, true);
    // Puts back the state found on entry. If a caller was already holding the reports, it stays in
    // charge of them and the flush is left to it.
    grid->HoldNotifications(held);
    if (!held)
        grid->FlushSelectionChange();
}

void CGTGanttTaskGrid::ScrollToItem(IGTTreeItem* item)
{
    CQNGridControl* grid = GetGridControl();
    CNBGanttDrawManager* manager = m_owner.GetDrawManager();
    if (!item || !grid)
        return;
    const CGTGanttControllerFields* maps = m_owner.ReadMaps();
    const SGTGanttItemEntry* entry = maps ? maps->items.find(item->GetID()) : nullptr;
    // The project's root has no row: the chart goes to the project's start.
    if (entry && entry->node && !entry->node->IsDeleted()) {
        // A row inside a collapsed parent is not shown, so the collapsed parents are opened up to
        // the grid's root.
        for (CQNGridControlNode* parent = entry->node->GetParent(); parent && parent != grid->GetRoot();
             parent = parent->GetParent())
            if (!parent->IsExpanded())
                grid->SetNodeExpanded(parent, true);
        // The opened parents change the layout, and the shown index used below is right only after
        // the rebuild.
        grid->RebuildRowsIfChanged();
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
    // Leaves a tenth of the view's width before the task's start: with a width of 1000 and a start
    // at x = 640 the chart scrolls to 540.
    const double x = m_owner.Bars().DateToX(task->GetDesignStart()) - manager->GetView().GetClientRect().Width() / 10.0;
    manager->GetView().ScrollTo(x, at.y);
    // The chart was moved sideways only; its height now follows the grid, which has scrolled to
    // the row.
    m_owner.DrawingSync().ScrollDrawingToGrid();
}

void CGTGanttTaskGrid::RefreshAllRows()
{
    if (CQNGridControl* grid = GetGridControl()) {
        // The rows are only marked here, and their texts are made again when they are filled.
        grid->MarkAllRowsStale();
        grid->InvalidateView();
    }
    m_owner.DrawingSync().SyncDrawing(true);
}

void CGTGanttTaskGrid::OnRowsRebuilt(std::int32_t firstChanged)
{
    CQNGridControl* grid = GetGridControl();
    const std::int32_t first = std::max(grid ? grid->GetFixedRowCount() : 0, firstChanged);
    // A negative value means that no row is stale. Otherwise the smaller row wins, so that no
    // pending row is lost: with 7 waiting and 4 reported, 4 stays.
    m_owner.m_firstStaleRow = m_owner.m_firstStaleRow >= 0 ? std::min(m_owner.m_firstStaleRow, first) : first;
    // Rows are rebuilt after edits (the model marks those), for a row expanded or collapsed
    // (marked there), and when the user only looks around: that leaves the workspace as saved.
    m_owner.Bars().RepositionBars();
    CNBGanttDrawManager* manager = m_owner.GetDrawManager();
    if (!grid || !manager)
        return;
    // No bar of a row that is gone stays painted below the last row.
    const double bottom = grid->GetContentBottom();
    // The client rectangle is turned into view coordinates so that it can be compared with the
    // bottom of the grid's rows.
    CQNRect visible = manager->GetView().GetClientRect();
    manager->GetView().ClientToViewRect(visible);
    // With rows ending at 400 and the view reaching to 600, the strip from 400 to 600 is
    // repainted; if the rows fill the view there is nothing to clear.
    if (bottom < visible.bottom) {
        const CQNRect strip(visible.left, bottom, visible.right, visible.bottom);
        manager->InvalidateRect(&strip);
    }
}

void CGTGanttTaskGrid::OnNodeExpanded(std::int32_t row, bool)
{
    // The mark only moves up the list here: -1 or a later row is replaced, an earlier one stays.
    // Row 0 does not set it.
    if (row > 0 && (m_owner.m_firstStaleRow == -1 || m_owner.m_firstStaleRow > row))
        m_owner.m_firstStaleRow = row;
    // The rows' open state is saved with the workspace.
    if (m_owner.m_document)
        m_owner.m_document->SetModified(true);
    m_owner.Bars().RepositionBars();
    CQNGridControl* grid = GetGridControl();
    CNBGanttDrawManager* manager = m_owner.GetDrawManager();
    if (grid && manager) {
        // The grid takes over the chart's vertical position and keeps its own horizontal one, so
        // rows and bars stay level after the row count changed.
        const CQNPoint own = grid->GetFrameworkView().GetScrollPosition();
        grid->GetFrameworkView().ScrollTo(own.x, manager->GetView().GetScrollPosition().y);
    }
}

void CGTGanttTaskGrid::OnRowHeightChanged(std::int32_t row)
{
    if (CNBGanttDrawManager* manager = m_owner.GetDrawManager())
        manager->InvalidateRect(nullptr);
    // Starts one row above the resized one and not below 0, so a change in row 5 places the bars
    // again from row 4.
    m_owner.m_firstStaleRow = std::max(row - 1, 0);
    m_owner.Bars().RepositionBars();
}

// Refuses a drop that would put an item into itself or its own subtree, as the tree would then
// contain a loop. If the target or the rows cannot be determined, the drop is accepted here.
bool CGTGanttTaskGrid::AcceptsRowDrop(const CQNGridRowDrop& drop) const
{
    if (!drop.rows || !m_view.GetGridKernel() || !m_owner.m_project)
        return true;
    CQNGridControl* grid = GetGridControl();
    CQNGridKernel* gridKernel = m_view.GetGridKernel();
    auto* target = dynamic_cast<CQNGridControlNode*>(gridKernel->GetObjectManager().FindObject(drop.targetParentId));
    if (!grid || !target || target == grid->GetRoot())
        return true;
    const CGTTreeItem* targetItem = ItemOfRow(target->GetRow());
    // One unfit row refuses the whole drop: if phase A holds task B, dragging A and another task
    // onto B is turned down.
    for (const CQNGridControlRow* row : *drop.rows) {
        const CGTTreeItem* item = ItemOfRow(row);
        if (item && targetItem && (item == targetItem || targetItem->IsDescendantOf(item)))
            return false;
    }
    return true;
}

// Stores the project's id, then a counted list of item, bar and node ids, then a counted list of
// link and connector ids. Loading must read them in the same order. A false result on loading can
// mean a failed archive or just entries that did not resolve.
bool CGTGanttTaskGrid::SerializeRowViewState(CQNArch& archive)
{
    if (archive.IsStoring()) {
        const CGTGanttControllerFields* maps = m_owner.ReadMaps();
        archive.WriteUInt(m_owner.m_project ? static_cast<std::uint32_t>(m_owner.m_project->GetID()) : 0);
        archive.WriteUInt(maps ? static_cast<std::uint32_t>(maps->items.size()) : 0);
        if (maps)
            for (const auto& [id, entry] : maps->items) {
                archive.WriteUInt(static_cast<std::uint32_t>(id));
                const auto* bar = dynamic_cast<const CQNDObject*>(entry.bar);
                // A missing bar is written as 0 so that the record keeps its three numbers; the
                // node and the connector are treated alike.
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

    // The remembered row places and the lookup from bar to item describe the old entries, so both
    // are dropped before the maps are replaced.
    m_owner.Bars().ForgetPlacedRows();
    m_owner.m_itemOfBarStale = true;
    CQNKernel* kernel = m_owner.m_document ? m_owner.m_document->GetKernel() : nullptr;
    auto* objects = kernel ? kernel->GetObjectManager() : nullptr;
    CNBDrawKernel* drawKernel = m_owner.m_drawKernel;
    CQNGridKernel* gridKernel = m_view.GetGridKernel();
    // Ids can be resolved only with the document's, the drawing's and the grid's objects at hand;
    // without one of them the load is marked as failed.
    if (!objects || !drawKernel || !gridKernel) {
        archive.SetFailure(EQNArchFailure::BadValue);
        return false;
    }
    auto model = [&](std::uint32_t id) { return objects->FindStoredObject(static_cast<std::int32_t>(id)); };
    std::uint32_t projectId = 0;
    archive.ReadUInt(projectId);
    // The project is set before the current state is fetched and before BelongsHere tests the
    // items against it.
    m_owner.SetProject(dynamic_cast<IGTProject*>(model(projectId)));
    bool whole = true;
    CGTGanttControllerProp* state = m_owner.GetCurrentState();
    if (!state) {
        archive.SetFailure(EQNArchFailure::BadValue);
        return false;
    }
    state->items.clear();
    state->links.clear();
    std::uint32_t count = 0;
    // The 12 matches the three 32-bit ids of one record; the link list below passes 8 for its two.
    if (!archive.ReadCount(count, 12))
        return false;
    std::vector<std::pair<std::int32_t, SGTGanttItemEntry>> items;
    items.reserve(count);
    for (std::uint32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        std::uint32_t itemId = 0, barId = 0, nodeId = 0;
        archive.ReadUInt(itemId);
        archive.ReadUInt(barId);
        archive.ReadUInt(nodeId);
        // A record cut short is not filed. Leaving here also means that the state's maps stay
        // empty, as they are filled only after the loop.
        if (archive.IsFailed())
            return false;
        SGTGanttItemEntry entry;
        entry.item = GTExactCast<CGTTreeItem>(model(itemId));
        entry.bar = GTExactCast<CNBDTaskDrawing>(drawKernel->FindStoredObject(static_cast<std::int32_t>(barId)));
        entry.node = GTExactCast<CQNGridControlNode>(
            gridKernel->GetObjectManager().FindStoredObject(static_cast<std::int32_t>(nodeId)));
        // Only what resolves to the right kinds is filed; the rest is made again. The exact
        // classes the view makes are checked first: a cross cast per entry cost a tenth of
        // opening a large plan.
        if (!entry.item || !entry.bar || !entry.node || !m_owner.BelongsHere(entry.item)) {
            whole = false;
            // The entry will not be filed, so its bar is removed too; otherwise it would stay in
            // the drawing with no item leading to it.
            m_owner.Bars().DeleteBar(entry.bar);
            continue;
        }
        // The key is the id of the object found and not the number read, so that later lookups by
        // GetID match.
        items.emplace_back(entry.item->GetID(), entry);
    }
    // The map is built in one step from the collected list, which spares an insertion per item.
    state->items = CQNCowMap<std::int32_t, SGTGanttItemEntry>::FromEntries(std::move(items));
    if (!archive.ReadCount(count, 8))
        return false;
    std::vector<std::pair<std::int32_t, SGTGanttLinkEntry>> links;
    links.reserve(count);
    for (std::uint32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        std::uint32_t linkId = 0, connectorId = 0;
        archive.ReadUInt(linkId);
        archive.ReadUInt(connectorId);
        if (archive.IsFailed())
            return false;
        SGTGanttLinkEntry entry;
        entry.link = GTExactCast<CGTLink>(model(linkId));
        entry.connector =
            GTExactCast<CNBDGanttLink>(drawKernel->FindStoredObject(static_cast<std::int32_t>(connectorId)));
        // Unlike items, links are not tested for belonging to the project; they need just a link
        // and a connector of the right classes.
        if (!entry.link || !entry.connector) {
            whole = false;
            m_owner.Bars().DeleteConnector(entry.connector);
            continue;
        }
        links.emplace_back(entry.link->GetID(), entry);
    }
    state->links = CQNCowMap<std::int32_t, SGTGanttLinkEntry>::FromEntries(std::move(links));
    // False without a failed archive tells the caller that some rows or links were left out and
    // have to be made again.
    return whole;
}
