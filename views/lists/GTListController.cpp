/*
 * Keeps a grid with one row per model object in step with the document, and runs the list's
 * commands, printing, clipboard and filing. Model events only set bits per object id in m_marks;
 * the end of a batch, a rebuild or a load then calls ApplyPendingUpdates, which deletes, inserts
 * and fills rows in that order. The controller's state maps object ids to grid nodes, and NodeOf
 * reads it for the other methods. Commands change the model and leave the rows to the events that
 * follow. Derived lists supply the cell texts, editors and sort values through overrides such as
 * FillCells, MakeEditors and SortValue.
 */
#include "views/lists/GTListController.h"

#include "appdata/GTApplicationData.h"
#include "appdata/GTDialogControllers.h"
#include "appdata/GTTexts.h"
#include "appdata/NBDialogFactory.h"
#include "appdata/QNFilter.h"
#include "appdata/QNPopupMenuController.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlColumnHeader.h"
#include "controls/grid/QNGridControlNode.h"
#include "controls/grid/QNGridControlRow.h"
#include "controls/grid/QNGridKernel.h"
#include "controls/grid/QNGridNotificationMessage.h"
#include "controls/styles/QNGridControlStyle.h"
#include "format/NBFormatManager.h"
#include "framework/QNInplaceEditBaseData.h"
#include "framework/QNMessageBox.h"
#include "kernel/QNArch.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTClassID.h"
#include "model/GTDocument.h"
#include "views/GTClipboardPayload.h"

#include <algorithm>
#include <cstdio>

namespace {

// A node kept in the row map can be deleted while its entry remains, so callers test it here
// before using its row. A true result also means GetRow() is not null, which is why they
// dereference it unchecked.
bool IsLiveNode(const CQNGridControlNode* node)
{
    return node && !node->IsDeleted() && node->GetRow();
}

} // namespace

// Turns the event list into a look-up from event id to mark bits for OnEvent. If an id is listed
// twice, the later entry replaces the earlier one. The filter listener added here is removed in
// the destructor.
CGTListController::CGTListController(CGTDocument* document, std::vector<Column> columns, std::vector<EventBit> events)
    : CGTViewController(document, true, true), m_grid(*this, *this, *this), m_columns(std::move(columns))
{
    for (const EventBit& e : events)
        m_eventBits[e.id] = e.bit;
    if (CGTApplicationData* app = GetApplicationData())
        app->GetFilterManager().AddListener(this);
}

CGTListController::~CGTListController()
{
    if (CGTApplicationData* app = GetApplicationData())
        app->GetFilterManager().RemoveListener(this);
    // The full detach needs a grid that still stands. If the grid is gone or already marked
    // deleted, only the editors are let go.
    if (CQNGridControl* grid = GetGridControl(); grid && !grid->IsDeleted())
        m_grid.Detach();
    else
        m_grid.DetachEditors();
}

void CGTListController::AttachGridKernel(CQNGridKernel* gridKernel)
{
    m_grid.Attach(gridKernel);
    // The editors are made for a particular grid, so they come after the attach and are left out
    // when the attach yields no grid.
    if (CQNGridControl* grid = GetGridControl())
        m_grid.SetEditors(MakeEditors(*grid));
}

CNBFormatManager* CGTListController::Formats() const
{
    return m_document ? dynamic_cast<CNBFormatManager*>(m_document->GetFormatManager()) : nullptr;
}

// Returns null when there is no document or kernel, when the id is unknown, or when the object
// found is not a kernel object. FillRow and derived lists rely on that to skip objects that have
// gone.
IQNKernelObject* CGTListController::FindModelObject(std::int32_t objectId) const
{
    CQNKernel* kernel = m_document ? m_document->GetKernel() : nullptr;
    auto* objects = kernel ? kernel->GetObjectManager() : nullptr;
    return objects ? dynamic_cast<IQNKernelObject*>(objects->FindObject(objectId)) : nullptr;
}

void CGTListController::SetupView()
{
    // Passes on width and caption only. Alignment and the read-only flag belong to the cells, and
    // InsertRow sets them on each new row.
    std::vector<CGTGridView::Column> columns;
    for (const Column& column : m_columns)
        columns.push_back({column.width, column.caption});
    m_grid.SetupColumns(1, columns);
}

// ---------------------------------------------------------------------------------------
// Model events: marking only

int CGTListController::OnBeginEvents(const CQNEventListener::EventList&)
{
    // Marks belong to one batch; bits left from an earlier one would be applied again to rows
    // already brought up to date.
    m_marks.clear();
    return 0;
}

int CGTListController::OnEvent(CQNEventListener::Event* event)
{
    if (!event)
        return -1;
    // Returns -1 for an event this list did not ask for and 0 for one it knows, even when the
    // event carries no positive object id and so marks nothing.
    const auto it = m_eventBits.find(static_cast<std::int32_t>(event->GetID()));
    if (it == m_eventBits.end())
        return -1;
    if (const std::int32_t id = EventObjectID(*event); id > 0)
        Mark(id, it->second);
    return 0;
}

void CGTListController::Mark(std::int32_t objectId, std::uint32_t bits)
{
    // Bits gather over the batch: an object that is added and then changed carries both bits and
    // is handled once at the end.
    m_marks[objectId] |= bits;
}

int CGTListController::OnEndEvents(const CQNEventListener::EventList& events)
{
    // This test must come before ApplyPendingUpdates, which empties the marks.
    if (MarksModified() && !events.empty() && m_document)
        m_document->SetModified(true);
    ApplyPendingUpdates();
    return 0;
}

// ---------------------------------------------------------------------------------------
// The end-of-batch pass

CQNGridControlNode* CGTListController::NodeOf(std::int32_t objectId) const
{
    // Null means the object has no usable row, either because it was never filed or because its
    // node has been deleted. Callers treat both cases alike.
    const CGTListControllerFields* rows = ReadRows();
    const SGTListRowEntry* entry = rows ? rows->rows.find(objectId) : nullptr;
    return entry && IsLiveNode(entry->node) ? entry->node : nullptr;
}

// Brings the rows up to date with m_marks and leaves the marks empty. It runs after a batch of
// events, and also after RebuildRows and AfterLoad have filled the marks themselves.
void CGTListController::ApplyPendingUpdates()
{
    // A deleted controller keeps no marks, so nothing stale is applied if it comes back.
    if (IsDeleted()) {
        m_marks.clear();
        return;
    }
    CQNGridControl* grid = GetGridControl();
    bool rowsChanged = false;
    std::vector<std::int32_t> added;
    {
        CQNUpdateBracket<CQNGridControl> update(grid);
        // Deletions go first. An object both added and deleted in one batch has no row to remove
        // here, and the two later passes skip it because of its kDeleted bit.
        for (const auto& [id, bits] : m_marks)
            if (bits & kDeleted) {
                DeleteRow(id);
                rowsChanged = true;
            }
        for (const auto& [id, bits] : m_marks)
            if ((bits & kAdded) && !(bits & kDeleted)) {
                added.push_back(id);
                // InsertRow sets a further bit on this same id while the loop runs. That is sound
                // because the id is already a key, so the map gains no element.
                InsertRow(id);
                rowsChanged = true;
            }
    }
    {
        CQNUpdateBracket<CQNGridControl> update(grid);
        // Fills rows with any bit besides added and deleted. A new row gets here through the
        // kChanged bit that InsertRow set: kAdded alone would be masked out, while kAdded |
        // kChanged leaves kChanged.
        for (const auto& [id, bits] : m_marks)
            if ((bits & ~(kAdded | kDeleted)) && !(bits & kDeleted))
                FillRow(id);
        m_marks.clear();
        if (grid)
            grid->MarkFullListDirty();
    }
    // Inserting or deleting shifts the rows below, so the numbers in column 0 are written again
    // for the whole list. A batch of plain changes skips this.
    if (rowsChanged)
        RenumberRows();
    // Comes after the rows are filled, and looks at the added ids only, not at changed ones.
    ShowFilterMessage(added);
    if (grid)
        grid->InvalidateView();
    UpdatePaneDialogs();
}

// Makes the row and its map entry but writes no texts; the fill pass of ApplyPendingUpdates does
// that. An object that already has a live row is left alone, so marking it as added again makes no
// second row.
void CGTListController::InsertRow(std::int32_t objectId)
{
    CQNGridControl* grid = GetGridControl();
    CGTListControllerProp* state = WriteRows();
    if (IsDocumentBusy() || !grid || !grid->GetRoot() || !state || NodeOf(objectId))
        return;
    CQNGridControlNode* node = grid->GetRoot()->InsertChild(-1);
    CQNGridControlRow* row = node ? node->GetRow() : nullptr;
    if (!row)
        return;
    // Replaces an entry whose node is no longer live; NodeOf returned null for it above, so the id
    // may still be in the map.
    state->rows.insert_or_assign(objectId, SGTListRowEntry{node});
    for (int c = 0; c < static_cast<int>(m_columns.size()); ++c)
        if (auto* cell = dynamic_cast<CQNGridControlCell*>(row->GetChild(c))) {
            const Column& column = m_columns[static_cast<std::size_t>(c)];
            cell->SetFlagField(3, static_cast<std::uint32_t>(column.align), 0);
            cell->SetFlags(kGridCellReadOnly, column.readOnly);
        }
    row->SetDataObject(RowDataOf(objectId));
    // Requests the fill. Without this bit a row marked only as added would stay empty.
    m_marks[objectId] |= kChanged;
    if (grid->GetSortColumn() != -1)
        grid->RebuildRowsNow();
}

// Drops the map entry even when its node is already deleted. The node is copied out first because
// the entry pointer refers into the map and must not be used after the erase.
void CGTListController::DeleteRow(std::int32_t objectId)
{
    CGTListControllerProp* state = WriteRows();
    const SGTListRowEntry* entry = state ? state->rows.find(objectId) : nullptr;
    if (IsDocumentBusy() || !entry)
        return;
    CQNGridControlNode* node = entry->node;
    state->rows.erase(objectId);
    if (node && !node->IsDeleted())
        if (CQNGridControlNode* parent = node->GetParent())
            parent->RemoveChild(node->GetIndexInParent());
}

// Does nothing for an object without a live row or one no longer in the model. Column 0 is written
// here for all lists; the remaining cells come from the derived list's FillCells.
void CGTListController::FillRow(std::int32_t objectId)
{
    CQNGridControlNode* node = NodeOf(objectId);
    if (IsDocumentBusy() || !node || !FindModelObject(objectId))
        return;
    ++m_fillCount;
    CQNGridControlRow& row = *node->GetRow();
    SetCellText(row, 0, FormatIndex(row.GetIndex()));
    FillCells(row, objectId);
    row.SetMinHeight(kMinRowHeight);
}

void CGTListController::SetCellText(CQNGridControlRow& row, int column, const std::u16string& text)
{
    if (auto* cell = dynamic_cast<CQNGridControlCell*>(row.GetChild(column)))
        cell->SetText(text);
}

// The buffer holds 16 characters and the terminator. The longest 32-bit value, -2147483648, takes
// 11, so nothing is cut. The clamp turns an error result from snprintf into an empty text. The
// characters are plain ASCII and widen to UTF-16 one by one.
std::u16string CGTListController::FormatIndex(int index)
{
    char buffer[17];
    const int n = std::snprintf(buffer, sizeof buffer, "%i", index);
    return std::u16string(buffer, buffer + std::max(0, std::min(n, 16)));
}

void CGTListController::RenumberRows()
{
    CQNGridControl* grid = GetGridControl();
    if (!grid)
        return;
    CQNUpdateBracket<CQNGridControl> update(grid);
    // Fixed rows are left out, but they count in the index: with one fixed row the first object
    // shows 1.
    const int count = grid->GetFullRowCount();
    for (int i = grid->GetFixedRowCount(); i < count; ++i)
        if (CQNGridControlRow* row = grid->GetRow(i))
            SetCellText(*row, 0, FormatIndex(i));
}

void CGTListController::RefreshAllRows()
{
    {
        CQNUpdateBracket<CQNGridControl> update(GetGridControl());
        // The ids are copied first so that the filling, which calls into derived code, does not
        // run while the map is being walked.
        std::vector<std::int32_t> ids;
        if (const CGTListControllerFields* rows = ReadRows())
            for (const auto& [id, entry] : rows->rows)
                ids.push_back(id);
        for (std::int32_t id : ids)
            FillRow(id);
    }
    if (CQNGridControl* grid = GetGridControl())
        grid->InvalidateView();
    UpdatePaneDialogs();
}

// Throws away all rows and makes them again from the model. Map and grid are emptied in one update
// so that no entry outlives its node.
void CGTListController::RebuildRows()
{
    CQNGridControl* grid = GetGridControl();
    CGTListControllerProp* state = WriteRows();
    if (!grid || !grid->GetRoot() || !state || IsDocumentBusy())
        return;
    {
        CQNUpdateBracket<CQNGridControl> update(grid);
        state->rows.clear();
        grid->GetRoot()->RemoveAllChildren();
    }
    // Pending marks are dropped because every current object is about to be marked as added, and
    // its fresh row is filled from the model's present state.
    m_marks.clear();
    for (std::int32_t id : ModelObjectIds())
        m_marks[id] = kAdded;
    ApplyPendingUpdates();
}

// Tells the user when a new object is hidden by the active filter. One message covers the batch:
// the loop stops at the first hidden row, however many were added. A negative filter id means
// there is nothing to report.
void CGTListController::ShowFilterMessage(const std::vector<std::int32_t>& added)
{
    if (GetFilter() < 0)
        return;
    for (std::int32_t id : added)
        if (CQNGridControlNode* node = NodeOf(id); node && !node->GetRow()->IsVisible()) {
            ShowMessageBox(GTText::FilterAddInvisibleMsgBoxText.Text(), GTText::FilterAddInvisibleMsgBoxTitle.Text(),
                           0x40);
            return;
        }
}

// ---------------------------------------------------------------------------------------
// Selection and panes

std::vector<std::int32_t> CGTListController::GetSelectedIds() const
{
    std::vector<std::int32_t> ids;
    CQNGridControl* grid = GetGridControl();
    const CGTListControllerFields* rows = ReadRows();
    std::vector<int> selected;
    if (!grid || !rows || !grid->GetSelectedRows(selected))
        return ids;
    // The node's row names its object: a reverse look-up over the few selected rows.
    std::map<const CQNGridControlRow*, std::int32_t> objectOfRow;
    // Entries without a live node are left out, so a selected row can only lead to an object whose
    // row still stands.
    for (const auto& [id, entry] : rows->rows)
        if (IsLiveNode(entry.node))
            objectOfRow[entry.node->GetRow()] = id;
    // Selected indexes are positions in the layout. Fixed rows, hidden rows and rows without a
    // data object name no object and are skipped, and an id is listed once, in the order of the
    // selection.
    for (int index : selected) {
        const CQNGridControlRow* row = index >= grid->GetFixedRowCount() ? grid->GetLayoutRow(index) : nullptr;
        const auto it = row && row->IsVisible() && row->GetDataObject() ? objectOfRow.find(row) : objectOfRow.end();
        if (it != objectOfRow.end() && std::find(ids.begin(), ids.end(), it->second) == ids.end())
            ids.push_back(it->second);
    }
    return ids;
}

void CGTListController::UpdatePaneDialogs()
{
    // Only the active view may fill the shared panes; a list in the background would overwrite
    // what the active one shows.
    if (CGTViewController::GetActive() != this || IsDocumentBusy())
        return;
    PushPanes(GetSelectedIds(), true);
}

// ---------------------------------------------------------------------------------------
// Filters, sorting, notifications

void CGTListController::ApplyFilter()
{
    m_grid.ApplyFilter();
}

bool CGTListController::AcceptsFilter(std::int32_t filterId)
{
    return m_grid.AcceptsFilter(filterId, FilterKind());
}

bool CGTListController::IsRowShown(CQNGridControlRow* row, int)
{
    return m_grid.IsRowShown(row);
}

int CGTListController::Compare(CQNGridControlRow* a, CQNGridControlRow* b, int column)
{
    // Returns 2 when a sorts before b: values 3.0 and 5.0 give 2, and swapped they give 1. The
    // result 0 means that there is no sort value for the pair, and the grid then goes by the cell
    // texts.
    double va = 0.0;
    double vb = 0.0;
    if (!a || !b || !SortValue(*a, column, va) || !SortValue(*b, column, vb))
        return 0;
    return va < vb ? 2 : 1;
}

void CGTListController::RequestNewRow(std::int32_t status)
{
    if (status == 0)
        AddNew();
    m_grid.FocusLastRowIfSorted();
}

void CGTListController::OnDelete()
{
    ResetState();
}

bool CGTListController::OnNotify(CQNBroadcaster* sender, CQNNotification* notification)
{
    if (!notification)
        return false;
    // The record check makes each static_cast valid. Grid and filter messages end here; other
    // kinds go on to the base class.
    if (notification->IsKindOf(&QN_CLASS_RECORD(CQNGridNotificationMessage)))
        return OnGridNotify(*static_cast<CQNGridNotificationMessage*>(notification));
    if (notification->IsKindOf(&QN_CLASS_RECORD(CQNFilterNotificationMessage))) {
        m_grid.OnFilterNotify(*static_cast<CQNFilterNotificationMessage*>(notification));
        return true;
    }
    return CGTViewController::OnNotify(sender, notification);
}

bool CGTListController::OnGridNotify(CQNGridNotificationMessage& message)
{
    switch (message.GetNotifyCode()) {
    case GridNotifyCode::SelectionChanged:
        UpdatePaneDialogs();
        break;
    case GridNotifyCode::QueryCellFont:
        // The message carries the query in its object field, and the font goes back as a pointer
        // in its value. Without application data the value stays as the grid sent it.
        if (auto* query = reinterpret_cast<CQNGridCellQuery*>(message.GetObject()))
            if (CGTApplicationData* app = GetApplicationData())
                message.SetValue(reinterpret_cast<std::intptr_t>(app->GetFontSource().GetRegularFont(query->printing)));
        break;
    case GridNotifyCode::RowDropQuery:
        message.SetValue(0);
        break;
    case GridNotifyCode::ContextMenuRequested:
        m_grid.ShowContextMenu(message, PopupKind());
        break;
    default: break;
    }
    // Codes without a case count as handled too, so the base class sees no grid message.
    return true;
}

// ---------------------------------------------------------------------------------------
// Printing

void CGTListController::GetPageCount(std::int32_t& count)
{
    Paginate(GetGridControl(), nullptr, count);
}

// Resets the dialogs for the time of printing; OnEndPrinting fills the panes again from the
// selection.
void CGTListController::OnBeginPrinting()
{
    CGTViewController::OnBeginPrinting();
    if (CGTApplicationData* app = GetApplicationData())
        app->GetDialogFactory().ResetAll();
}

void CGTListController::OnEndPrinting()
{
    CGTViewController::OnEndPrinting();
    UpdatePaneDialogs();
}

// ---------------------------------------------------------------------------------------
// Commands

bool CGTListController::CanSelectAll() const
{
    CQNGridControl* grid = GetGridControl();
    return IsIdle() && !IsGridEditing() && grid && grid->GetFullRowCount() > grid->GetFixedRowCount();
}

void CGTListController::SelectAll()
{
    CQNGridControl* grid = GetGridControl();
    if (!grid || !IsIdle())
        return;
    {
        CQNUpdateBracket<CQNGridControl> update(grid);
        grid->ClearSelection();
        // Rows past the shown ones are refused: rows a filter hides stay unselected.
        const int last = std::min(grid->GetFullRowCount(), grid->GetLayoutRowCount()) - 1;
        // With 1 fixed row, 10 rows in all and 6 in the layout, last is 5 and rows 1 to 5 are
        // selected. When the filter hides every object, last falls below the first object row and
        // no range is added.
        if (last >= grid->GetFixedRowCount())
            grid->AddRange(CQNGridSelectionRange{grid->GetFixedRowCount(), 0, last,
                                                 static_cast<int>(m_columns.size()) - 1, true});
        grid->SetFocusCell(grid->GetFixedRowCount(), 1, false, true);
    }
    grid->InvalidateView();
}

bool CGTListController::CanDelete() const
{
    CQNGridControl* grid = GetGridControl();
    std::vector<int> rows;
    return IsIdle() && !IsGridEditing() && grid && grid->GetSelectedRows(rows) && !rows.empty();
}

bool CGTListController::CanPaste() const
{
    return IsIdle() && IsClipboardPayloadAvailable(ClipboardFormat());
}

void CGTListController::FitColumnsToText()
{
    if (CQNGridControl* grid = GetGridControl())
        grid->FitColumnsToText();
}

void CGTListController::FocusRowOf(std::int32_t objectId)
{
    CQNGridControl* grid = GetGridControl();
    CQNGridControlNode* node = NodeOf(objectId);
    // A row hidden by a filter cannot take the focus, so the focus stays where it was. The same
    // holds for an id without a row.
    if (!grid || !node || !node->GetRow()->IsVisible())
        return;
    const int row = node->GetRow()->GetVisibleIndex();
    if (row >= grid->GetFixedRowCount() && row < grid->GetLayoutRowCount())
        grid->SetFocusCell(row, 1, true, true);
}

void CGTListController::AddNew()
{
    if (IsDocumentBusy())
        return;
    // The new object can take the focus only if its row has been made by the time AddModelObject
    // returns.
    FocusRowOf(AddModelObject());
}

void CGTListController::DeleteSelected()
{
    CQNGridControl* grid = GetGridControl();
    if (!grid || !IsIdle())
        return;
    std::vector<int> selected;
    grid->GetSelectedRows(selected);
    // Positions and ids are both read before the model changes, since the deletion removes the
    // rows they are taken from.
    const std::vector<std::int32_t> ids = GetSelectedIds();
    if (selected.empty())
        return;
    const int first = *std::min_element(selected.begin(), selected.end());
    DeleteModelObjects(ids);
    grid->ClearSelection();
    // The focus stays where the first deleted row was, or on the new last row.
    const int last = grid->GetLayoutRowCount() - 1;
    // With object rows 1 to 8 and rows 3 and 5 deleted, last is 6 and the focus goes to row 3.
    // With rows 7 and 8 deleted, last is again 6 and the focus goes there. An empty list gets no
    // focus.
    if (last >= grid->GetFixedRowCount())
        grid->SetFocusCell(std::min(first, last), 1, true, true);
}

// Writes the selected objects, the row styles that are not the default, and the pairs {object id,
// style id}, in that order. Paste must read them in the same order. The ids are those of the
// copying document.
void CGTListController::Copy()
{
    CQNKernel* kernel = m_document ? m_document->GetKernel() : nullptr;
    if (!CanDelete() || !kernel || !GetGridKernel())
        return;
    std::vector<std::int32_t> ids;
    std::vector<std::int32_t> styles;
    GTIdPairs pairs;
    const CQNGridControlStyle* defaultStyle = GetGridKernel()->GetDefaultStyle();
    const std::int32_t defaultStyleId = defaultStyle ? defaultStyle->GetID() : -1;
    for (std::int32_t id : GetSelectedIds()) {
        // The derived list decides which ids go along with a selected one, so ids may hold more
        // than the rows' own objects.
        CollectCopyIds(id, ids);
        CQNGridControlNode* node = NodeOf(id);
        auto* style = node ? dynamic_cast<CQNGridControlStyle*>(node->GetRow()->GetStyle()) : nullptr;
        if (style && style->GetID() != defaultStyleId) {
            styles.push_back(style->GetID());
            pairs.emplace_back(id, style->GetID());
        }
    }
    if (ids.empty())
        return;
    std::sort(pairs.begin(), pairs.end());
    WriteClipboardPayload(ClipboardFormat(), [&](CQNArch& out) {
        // The chain stops at the first block that fails. StoreIdPairs yields no result to test, so
        // the comma expression supplies true after it.
        return kernel->GetObjectManager()->CopyObjects(out, ids) &&
               GetGridKernel()->GetObjectManager().CopyObjects(out, styles) && (StoreIdPairs(out, pairs), true);
    });
}

void CGTListController::Cut()
{
    if (!CanDelete())
        return;
    Copy();
    DeleteSelected();
}

bool CGTListController::Paste()
{
    CQNKernel* kernel = m_document ? m_document->GetKernel() : nullptr;
    CQNStateUndoManager* undo = m_document ? m_document->GetStateUndoManager() : nullptr;
    CQNGridControl* grid = GetGridControl();
    if (!IsIdle() || !kernel || !undo || !grid)
        return false;
    return ReadClipboardPayload(ClipboardFormat(), [&](CQNArch& in) {
        // Everything is read before the model's events go out: a payload that fails anywhere
        // is cancelled whole, and no view has seen any of it.
        CQNUpdateBracket<CQNStateUndoManager> step(*undo);
        // The undo step is opened first and encloses the kernel update, so the objects and the
        // styles set on their rows are undone together.
        CQNUpdateBracket<CQNKernel> update(*kernel);
        // Both maps lead from the id in the payload to the id of the object made here.
        std::map<std::int32_t, std::int32_t> objects;
        std::map<std::int32_t, std::int32_t> styles;
        GTIdPairs pairs;
        bool ok = kernel->GetObjectManager()->PasteObjects(in, objects, {});
        if (ok) {
            CQNUpdateBracket<CQNGridControl> gridUpdate(*grid);
            ok = GetGridKernel()->GetObjectManager().PasteObjects(in, styles, {});
        }
        ok = ok && LoadIdPairs(in, pairs);
        if (!ok) {
            // Cancelled from the inside out: first the kernel update, then the undo step around
            // it.
            update.Cancel();
            step.Cancel();
            return false;
        }
        // Ended by hand rather than at the end of the scope, because NodeOf below finds a row only
        // after the model's events have gone out.
        update.End(); // the new objects' rows are made now

        std::vector<std::int32_t> pasted;
        // The payload may also hold objects that have no row in this list; only those that do are
        // passed to OnPasted.
        for (const auto& [stored, made] : objects)
            if (IsListObject(made))
                pasted.push_back(made);
        {
            CQNUpdateBracket<CQNGridControl> gridUpdate(*grid);
            std::map<std::int32_t, int> shared;
            // Counts how many pairs name each stored style. Pairs {4, 20}, {5, 20} and {6, 21}
            // give 2 for style 20, which is set by id on both rows, and 1 for style 21, which
            // becomes its row's own.
            for (const auto& pair : pairs)
                ++shared[pair.second];
            for (const auto& [storedObject, storedStyle] : pairs) {
                // A pair that names no pasted object or style is left out.
                const std::int32_t made = PastedId(objects, storedObject);
                CQNGridControlNode* node = IsListObject(made) ? NodeOf(made) : nullptr;
                const std::int32_t style = PastedId(styles, storedStyle);
                auto* object =
                    dynamic_cast<CQNGridControlStyle*>(GetGridKernel()->GetObjectManager().FindObject(style));
                if (!node || !object || style < 0)
                    continue;
                // A style that several rows share is theirs by id: as one row's own style it
                // would leave with that row.
                if (shared[storedStyle] > 1)
                    node->GetRow()->SetStyleId(style);
                else
                    node->GetRow()->SetStyle(object);
            }
        }
        OnPasted(pasted);
        grid->InvalidateView();
        return true;
    });
}

// ---------------------------------------------------------------------------------------
// Serialization

void CGTListController::SerializeRows(CQNArch& archive)
{
    // Filed as a count and then one pair per entry: object id and node id, with 0 for an entry
    // without a node. The loading branch reads the same sequence.
    if (archive.IsStoring()) {
        const CGTListControllerFields* rows = ReadRows();
        archive.WriteUInt(rows ? static_cast<std::uint32_t>(rows->rows.size()) : 0u);
        if (rows)
            for (const auto& [id, entry] : rows->rows) {
                archive.WriteUInt(static_cast<std::uint32_t>(id));
                archive.WriteUInt(entry.node ? static_cast<std::uint32_t>(entry.node->GetID()) : 0u);
            }
        return;
    }
    CGTListControllerProp* state = WriteRows();
    CQNKernel* kernel = m_document ? m_document->GetKernel() : nullptr;
    auto* objects = kernel ? kernel->GetObjectManager() : nullptr;
    CQNGridControl* grid = GetGridControl();
    if (!state || !objects || !GetGridKernel() || !grid) {
        // Rows cannot be resolved without the model's objects and the grid, so the whole archive
        // is marked as failed rather than left half read.
        archive.SetFailure(EQNArchFailure::BadValue);
        return;
    }
    state->rows.clear();
    std::uint32_t count = 0;
    if (!archive.ReadCount(count, 8))
        return;
    std::vector<std::pair<std::int32_t, CQNGridControlNode*>> filed;
    for (std::uint32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        std::uint32_t objectId = 0;
        std::uint32_t nodeId = 0;
        archive.ReadUInt(objectId);
        archive.ReadUInt(nodeId);
        if (archive.IsFailed())
            return;
        // The object is looked up by its id in the file and filed below under the id it has now.
        // The nodes come from the grid kernel, which must therefore be loaded before the rows.
        auto* object = dynamic_cast<IQNKernelObject*>(objects->FindStoredObject(static_cast<std::int32_t>(objectId)));
        auto* node = dynamic_cast<CQNGridControlNode*>(GetGridKernel()->FindObject(static_cast<std::int32_t>(nodeId)));
        // Only pairs of an object of this list and a live row node of this grid are filed.
        if (!object || !IsListObject(object->GetID()) || !IsLiveNode(node) || node->GetParent() != grid->GetRoot() ||
            ReadRows()->rows.find(object->GetID()))
            continue;
        WriteRows()->rows.insert_or_assign(object->GetID(), SGTListRowEntry{node});
    }
    // A row node no pair names shows nothing: it goes.
    if (CQNGridControlNode* root = grid->GetRoot()) {
        std::vector<CQNGridControlNode*> named;
        for (const auto& [id, entry] : ReadRows()->rows)
            named.push_back(entry.node);
        CQNUpdateBracket<CQNGridControl> update(grid);
        // Runs from the last child to the first, so removing one does not shift the indexes still
        // to be visited.
        for (int i = root->GetChildCount(); i-- > 0;) {
            auto* child = dynamic_cast<CQNGridControlNode*>(root->GetChild(i));
            if (child && std::find(named.begin(), named.end(), child) == named.end())
                root->RemoveChild(i);
        }
    }
}

// Gives each live row its data object again, since the file holds only ids. Sorting and selection
// need it: GetSelectedIds passes over rows that have none.
void CGTListController::BindRows()
{
    if (!GetGridControl())
        return;
    if (const CGTListControllerFields* rows = ReadRows())
        for (const auto& [id, entry] : rows->rows)
            if (IsLiveNode(entry.node))
                entry.node->GetRow()->SetDataObject(RowDataOf(id));
    m_grid.BindRows();
}

// Finishes a load once the grid and the row map are in place. Rows from the file are bound first;
// then objects without a row are marked as added and go through the normal pass. For an old file
// that means all of them.
void CGTListController::AfterLoad(bool oldFile)
{
    // An old file stored no grid: the view's own set-up stands, made once.
    if (oldFile && GetGridControl() && GetGridControl()->GetColumnCount() == 0)
        SetupView();
    BindRows();
    if (oldFile) {
        m_marks.clear();
        for (std::int32_t id : ModelObjectIds())
            m_marks[id] = kAdded;
        ApplyPendingUpdates();
    } else {
        // An object the file left without a row gets one.
        m_marks.clear();
        for (std::int32_t id : ModelObjectIds())
            if (!NodeOf(id))
                m_marks[id] = kAdded;
        if (!m_marks.empty())
            ApplyPendingUpdates();
    }
    // ApplyPendingUpdates renumbers only when it inserted or deleted rows. When the file had a row
    // for each object it did not run at all, so the numbers are written here in either case.
    RenumberRows();
}
