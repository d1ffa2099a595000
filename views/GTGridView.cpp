/*
 * Hooks a view controller, its row comparator and its data hub onto a borrowed grid, and takes
 * them off again. Attach comes first and empties the editor map, so editors are handed over after
 * it; SetupColumns or BindRows then puts them on the columns by index. The grid control is looked
 * up through the kernel on every use, and without one the grid steps are skipped. The filter id
 * lives in the owner: IsRowShown judges a single row by it, while ApplyFilter and OnFilterNotify
 * make the grid rebuild its rows.
 */
#include "views/GTGridView.h"

#include "appdata/GTApplicationData.h"
#include "appdata/GTDialogControllers.h"
#include "appdata/NBDialogFactory.h"
#include "appdata/QNFilter.h"
#include "appdata/QNPopupMenuController.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlColumnHeader.h"
#include "controls/grid/QNGridControlRow.h"
#include "controls/grid/QNGridKernel.h"
#include "controls/grid/QNGridNotificationMessage.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTClassID.h"
#include "model/GTDocument.h"
#include "views/GTViewController.h"

CGTGridView::CGTGridView(CGTViewController& owner, CQNRowsComparator& comparator, CQNGridExtendedDataHub& hub)
    : m_owner(owner), m_comparator(comparator), m_hub(hub)
{
}

void CGTGridView::Attach(CQNGridKernel* gridKernel)
{
    // The columns of the grid held so far let go of the editors before they are deleted.
    DetachEditors();
    // A set handed over by SetEditors before Attach is lost here, so the new grid's editors must
    // come after it.
    m_editors.clear();
    m_gridKernel = gridKernel;
    if (CQNGridControl* grid = GetGridControl()) {
        grid->AddListener(&m_owner);
        grid->GetFrameworkView().SetPrintingDelegate(&m_owner);
    }
}

void CGTGridView::Detach()
{
    if (CQNGridControl* grid = GetGridControl()) {
        grid->RemoveListener(&m_owner);
        // Comparator, hub and printing delegate come off only while they are still this view's;
        // one that was put on the grid by someone else since then stays.
        if (grid->GetRowsComparator() == &m_comparator)
            grid->SetRowsComparator(nullptr);
        if (grid->GetExtendedDataHub() == &m_hub)
            grid->SetExtendedDataHub(nullptr);
        if (grid->GetFrameworkView().GetPrintingDelegate() == &m_owner)
            grid->GetFrameworkView().SetPrintingDelegate(nullptr);
    }
    DetachEditors();
}

CQNGridControl* CGTGridView::GetGridControl() const
{
    return m_gridKernel ? m_gridKernel->GetGridControl() : nullptr;
}

void CGTGridView::DetachEditors()
{
    DetachCellEditors(GetGridControl(), m_editors);
}

void CGTGridView::SetupColumns(std::int32_t treeColumn, const std::vector<Column>& columns, double headerHeight)
{
    CQNGridControl* grid = GetGridControl();
    if (!grid)
        return;
    grid->SetExtendedDataHub(&m_hub);
    grid->SetRowsComparator(&m_comparator);
    // The bracket lives until the method returns, so the layout reset, the new columns and the
    // header changes fall within one update.
    CQNUpdateBracket<CQNGridControl> update(grid);
    grid->SetTreeColumn(treeColumn);
    grid->ResetLayout();
    grid->SetInnerDividersOnly(true);
    grid->SetFixedColumnCount(1);
    grid->ShowHeader(true);
    if (CQNGridControlRow* header = grid->GetHeaderRow(); header && headerHeight > 0.0)
        header->SetHeight(headerHeight);
    for (const Column& column : columns)
        if (CQNGridControlColumnHeader* header =
                grid->GetColumn(grid->AddColumn(static_cast<double>(column.width), column.caption)))
            header->SetResizable(true);
    // The map's key is a column index, so this must follow the adding of the columns; an editor
    // whose index has no column is passed over. The column gets a plain pointer and the map keeps
    // the editor.
    for (auto& entry : m_editors)
        if (CQNGridControlColumnHeader* column = grid->GetColumn(entry.first))
            column->SetInplaceEdit(entry.second.get());
    if (CQNGridControlRow* header = grid->GetHeaderRow())
        for (int c = 0; c < header->GetChildCount(); ++c)
            if (CQNGridControlObject* cell = header->GetChild(c)) {
                cell->SetFlagField(3, 3, 0);
                cell->SetFlagField(12, 3, 2);
            }
}

// Repeats the steps of SetupColumns that hand the grid pointers to this view's objects, and leaves
// the columns and their widths as the load made them.
void CGTGridView::BindRows()
{
    CQNGridControl* grid = GetGridControl();
    if (!grid)
        return;
    for (auto& entry : m_editors)
        if (CQNGridControlColumnHeader* column = grid->GetColumn(entry.first))
            column->SetInplaceEdit(entry.second.get());
    grid->SetRowsComparator(&m_comparator);
    grid->SetExtendedDataHub(&m_hub);
}

bool CGTGridView::IsGridEditing() const
{
    CQNGridControl* grid = GetGridControl();
    return grid && grid->IsInplaceEditOpen();
}

bool CGTGridView::CanCustomizeColumns() const
{
    return m_owner.IsIdle() && GetGridControl();
}

void CGTGridView::CustomizeColumns()
{
    CGTApplicationData* app = GetApplicationData();
    auto* dialog = app ? app->GetDialogFactory().Get<IGTGridColumnsCustomizeDlgController>(GTDlgGridColumnsCustomize)
                       : nullptr;
    // The condition is tested again here, so calling this while the document prints or without a
    // grid does nothing.
    if (!CanCustomizeColumns() || !dialog)
        return;
    dialog->SetGrid(GetGridControl(), 0);
    dialog->ShowModal();
}

void CGTGridView::ApplyFilter()
{
    CQNGridControl* grid = GetGridControl();
    if (!grid)
        return;
    // The edit ends before the rebuild, which may filter out the very row being edited.
    grid->EndInplaceEdit();
    grid->RebuildRowsNow();
    grid->InvalidateView();
}

bool CGTGridView::AcceptsFilter(std::int32_t filterId, EGTViewKind kind) const
{
    // A negative id means no filter; SetFilter lets -1 through without asking here.
    if (filterId < 0)
        return false;
    CGTApplicationData* app = GetApplicationData();
    const CQNFilter* filter = app ? app->GetFilterManager().GetFilter(filterId) : nullptr;
    return filter && filter->GetType() == kind;
}

bool CGTGridView::IsRowShown(const CQNGridControlRow* row) const
{
    const auto* data = row ? dynamic_cast<const CQNFilterUserData*>(row->GetDataObject()) : nullptr;
    if (!data || !m_comparator.IsFilterActive())
        return true;
    CGTApplicationData* app = GetApplicationData();
    const CQNFilter* filter = app ? app->GetFilterManager().GetFilter(m_owner.GetFilter()) : nullptr;
    // An id the filter manager no longer knows hides nothing.
    if (!filter)
        return true;
    CGTDocument* document = m_owner.GetDocument();
    CQNKernel* kernel = document ? document->GetKernel() : nullptr;
    const auto* calendars = kernel ? dynamic_cast<IGTCalendarManagerMS*>(
                                         kernel->GetObjectManager()->GetManagerObject(kGTClassCalendarManagerMS))
                                   : nullptr;
    CQNFilterContextDuration context(calendars);
    const bool shown = filter->Test(*data, &context);
    // Set whether or not the row passed: the grid learns that a filter ran, not that a row was
    // hidden.
    if (CQNGridControl* grid = GetGridControl())
        grid->SetRowsFiltered();
    return shown;
}

void CGTGridView::OnFilterNotify(const CQNFilterNotificationMessage& message)
{
    if (message.GetFilterID() != m_owner.GetFilter() || m_owner.GetFilter() < 0)
        return;
    // Code 1 goes through the owner's SetFilter, which stores -1 and re-filters by itself; code 2
    // keeps the id and just rebuilds the rows.
    if (message.GetCode() == 1)
        m_owner.SetFilter(-1);
    else if (message.GetCode() == 2)
        if (CQNGridControl* grid = GetGridControl())
            grid->RebuildRowsNow();
}

void CGTGridView::ShowContextMenu(const CQNGridNotificationMessage& message, int rowMenu) const
{
    CQNGridControl* grid = GetGridControl();
    const auto* event = message.GetRecord<CQNGridPointerEvent>();
    IQNPopupMenuController* menus = GetPopupMenuController();
    if (!event || !menus || !grid)
        return;
    // With one fixed row, row 0 counts as header; row -1 and the data rows get rowMenu.
    const bool header = event->row >= 0 && event->row < grid->GetFixedRowCount();
    menus->ShowPopupMenu(header ? 3 : rowMenu, grid, static_cast<int>(event->x), static_cast<int>(event->y));
}

void CGTGridView::FocusLastRowIfSorted()
{
    CQNGridControl* grid = GetGridControl();
    // Layout rows include the fixed ones: with one fixed row, a count of 1 means no data row and
    // the focus stays, while a count of 5 puts it on row 4.
    if (!grid || grid->GetSortColumn() == -1 || grid->GetLayoutRowCount() <= grid->GetFixedRowCount())
        return;
    grid->ClearSelection();
    grid->SetFocusCell(grid->GetLayoutRowCount() - 1, grid->GetNextColumn(0, true), true, true);
}
