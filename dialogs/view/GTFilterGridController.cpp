/*
 * Moves one filter's conditions at a time between the working copy and the grid. SelectFilter
 * makes a row object and a grid row for each condition, the cell editors change the row objects,
 * and StoreRows writes them back to the record before SaveToData passes the copy on. A first value
 * of -1 in m_current means no filter is shown, and m_rowsStored tells whether the rows need no
 * more folding back. Build has to come before LoadFromData, which hands the format manager only to
 * editors that exist.
 */
#include "dialogs/view/GTFilterGridController.h"

#include "appdata/GTApplicationData.h"
#include "appdata/GTTexts.h"
#include "appdata/GTViewKind.h"
#include "controls/edit/NBInplaceEditForCost.h"
#include "controls/edit/NBInplaceEditForDuration.h"
#include "controls/edit/NBInplaceEditForName.h"
#include "controls/edit/NBInplaceEditForNumber.h"
#include "controls/edit/NBInplaceEditForStringList.h"
#include "controls/edit/NBInplaceEditForTime.h"
#include "controls/edit/NBInplaceEditForType.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlColumnHeader.h"
#include "controls/grid/QNGridControlStateManager.h"
#include "controls/grid/QNGridKernel.h"
#include "format/NBFormatTexts.h"
#include "framework/QNFontDataSrc.h"
#include "kernel/QNDateTime.h"
#include "kernel/QNUpdateBracket.h"
#include "views/GTCellEditors.h"

#include <algorithm>

namespace {

// Null when there is no row or the child is of another class, so callers test the result before
// they use it.
CQNGridControlCell* CellOf(CQNGridControlRow* row, int cell)
{
    return row ? dynamic_cast<CQNGridControlCell*>(row->GetChild(cell)) : nullptr;
}

constexpr double kColumnWidths[] = {100.0, 70.0, 165.0};

} // namespace

CGTFilterGridController::CGTFilterGridController() = default;

// Members are destroyed in reverse order, so the editors and row objects go while the kernel and
// its grid still exist. An open edit is therefore cancelled first, and the grid is made to forget
// this object as listener and comparator.
CGTFilterGridController::~CGTFilterGridController()
{
    if (CQNGridControl* grid = GetGridControl()) {
        if (grid->IsInplaceEditOpen())
            grid->CancelInplaceEdit();
        grid->RemoveListener(this);
        grid->SetRowsComparator(nullptr);
    }
}

// Null until Build has run, which is why the methods below test for a grid before they touch its
// rows.
CQNGridControl* CGTFilterGridController::GetGridControl() const
{
    return m_kernel ? m_kernel->GetGridControl() : nullptr;
}

void CGTFilterGridController::Build()
{
    if (m_built)
        return;
    m_built = true;
    m_kernel = std::make_unique<CQNGridKernel>(nullptr);
    m_kernel->Init();
    CQNGridControl* grid = GetGridControl();
    {
        CQNUpdateBracket<CQNGridControl> update(grid);
        grid->ResetLayout();
        grid->GetStateManager().EnableOverText(true);
        grid->ShowHeader(true);
        grid->ShowTree(false);
        const QNStringId* captions[] = {&GTText::DlgFilterColumnCaption, &GTText::DlgFilterOperationCaption,
                                        &GTText::DlgFilterValueCaption};
        for (int i = 0; i < 3; ++i)
            if (CQNGridControlColumnHeader* column = grid->GetColumn(grid->AddColumn(kColumnWidths[i], captions[i]->Text())))
                column->SetResizable(true);
        if (CQNGridControlRow* header = grid->GetHeaderRow())
            for (int c = 0; c < header->GetChildCount(); ++c)
                if (CQNGridControlObject* cell = header->GetChild(c)) {
                    cell->SetFlagField(3, kGridCellAlignCentre, 0);
                    cell->SetFlagField(12, 3, 2);
                }
        grid->SetRowsComparator(this);
    }

    // Serves seven of the editors: the three column lists, the three operator lists and the yes/no
    // list. They differ only in the row's getter and setter and in the items added.
    auto list = [grid](auto getter, auto setter) {
        return MakeCellEditor<CNBInplaceEditForStringList, Row>(grid, getter, setter);
    };
    for (auto& columns : m_columnLists)
        columns = list(&Row::GetColumnId, &Row::SetColumnId);
    // The column lists show each group's columns in the dialog's order.
    const CGTFilterDlgData vocabulary;
    // A default-constructed data object already supplies the groups, so the lists need no loaded
    // filters. The filter type is used directly as the array index and must stay within 0 to 2.
    for (const SGTFilterGroup& group : vocabulary.GetGroups())
        for (const auto& [id, column] : group.columns)
            m_columnLists[static_cast<std::size_t>(group.filterType)]->AddItem(id, column.caption);
    for (auto& operators : m_operatorLists)
        operators = list(&Row::GetConditionCode, &Row::SetConditionCode);
    // Codes 2 and 3 appear in both the equality and the comparison list with the same text. A
    // condition stores only the code; which list edits it follows from the row's type and column.
    for (int code : {2, 3})
        m_operatorLists[GTFilterOpEquality]->AddItem(code, GTFilterConditionText(code));
    for (int code = 0; code <= 5; ++code)
        m_operatorLists[GTFilterOpComparison]->AddItem(code, GTFilterConditionText(code));
    for (int code = 6; code <= 8; ++code)
        m_operatorLists[GTFilterOpText]->AddItem(code, GTFilterConditionText(code));

    m_duration = MakeDurationEditor<Row>(grid, &Row::GetDuration, &Row::SetDuration, nullptr);
    m_costRate = MakeCellEditor<CNBInplaceEditForCost, Row>(grid, &Row::GetCostRate, &Row::SetCostRate);
    m_date = MakeTimeEditor<Row>(grid, &Row::GetDate, &Row::SetDate);
    m_resourceType = MakeCellEditor<CNBInplaceEditForType, Row>(grid, &Row::GetResourceType, &Row::SetResourceType);
    m_resourceType->AddItem(0, GTText::FormatManagerResourceTypeMaterial.Text());
    m_resourceType->AddItem(1, GTText::FormatManagerResourceTypeWorker.Text());
    m_text = MakeNameEditor<Row>(grid, &Row::GetTextValue, &Row::SetTextValue);
    m_percentage = MakeNumberEditor<Row>(grid, &Row::GetPercentage, &Row::SetPercentage, nullptr,
                                         {0.0, 100.0, 0.0, NBNumberPercent});
    m_cost = MakeNumberEditor<Row>(grid, &Row::GetCost, &Row::SetCost, nullptr, {0.0, 9000000000.0, 2.0, NBNumberCost});
    m_yesNo = list(&Row::GetYesNo, &Row::SetYesNo);
    m_yesNo->AddItem(0, GTText::CaptionForNo.Text());
    m_yesNo->AddItem(1, GTText::CaptionForYes.Text());

    grid->AddListener(this);
}

void CGTFilterGridController::LoadFromData(const CGTFilterDlgData* data)
{
    if (!data)
        return;
    m_formats = data->GetFormatManager();
    if (m_built) {
        m_duration->SetFormatManager(m_formats);
        m_percentage->SetFormatManager(m_formats, NBNumberPercent);
        m_costRate->SetFormatManager(m_formats);
        m_cost->SetFormatManager(m_formats, NBNumberCost);
    }
    // The rows shown belong to the copy being replaced.
    m_current.first = -1;
    RemoveAllRows();
    // Nothing is left to fold back, so until the next SelectFilter a save skips StoreRows.
    m_rowsStored = true;
    m_copy.Load(*data);
}

void CGTFilterGridController::ClearWorkingCopy()
{
    m_current.first = -1;
    RemoveAllRows();
    m_rowsStored = true;
    m_copy.Clear();
}

// Rows still shown are folded in first, which also ends an open cell edit. They stay on screen and
// m_rowsStored stays false, so later edits are folded in again by the next save.
void CGTFilterGridController::SaveToData(CGTFilterDlgData* data)
{
    if (!m_rowsStored)
        StoreRows();
    if (data)
        m_copy.Save(*data);
}

std::optional<GTFilterKey> CGTFilterGridController::GetCurrentKey() const
{
    if (m_current.first == -1)
        return std::nullopt;
    return m_current;
}

void CGTFilterGridController::EndEdit()
{
    CQNGridControl* grid = GetGridControl();
    if (grid && grid->IsInplaceEditOpen())
        grid->EndInplaceEdit();
}

void CGTFilterGridController::StoreRows()
{
    if (m_current.first == -1)
        return;
    // Ending the edit has to come before the rows are read, or a value still being typed would be
    // missing from the record.
    EndEdit();
    std::vector<SGTFilterCondition>& conditions = m_copy.Record(m_current).conditions;
    // The record's list is replaced as a whole, so deleted and added rows need no tracking. This
    // also means that calling it with a current filter but no rows empties that filter's
    // conditions.
    conditions.clear();
    for (const auto& row : m_rows)
        conditions.push_back(row->GetCondition());
}

void CGTFilterGridController::RemoveAllRows()
{
    CQNGridControl* grid = GetGridControl();
    if (grid) {
        // The open edit is cancelled, not ended, so its value is lost. Callers that want to keep
        // it call StoreRows or EndEdit first.
        if (grid->IsInplaceEditOpen())
            grid->CancelInplaceEdit();
        CQNUpdateBracket<CQNGridControl> update(grid);
        grid->ClearSelection();
        while (grid->GetRoot()->GetChildCount() > 0)
            grid->RemoveNode(grid->GetRoot(), grid->GetRoot()->GetChildCount() - 1);
    }
    // The grid rows hold plain pointers to these objects, so the objects go only after the grid
    // rows.
    m_rows.clear();
}

void CGTFilterGridController::SelectFilter(const GTFilterKey& key)
{
    // This runs before m_current changes, because StoreRows writes to the filter that m_current
    // names. After DeleteCurrentFilter the flag is still false, but StoreRows returns at once
    // because no filter is current.
    if (!m_rowsStored) {
        StoreRows();
        RemoveAllRows();
    }
    m_rowsStored = false;
    m_current = key;
    // A copy of the list, so building the rows does not depend on the record staying untouched.
    const std::vector<SGTFilterCondition> conditions = m_copy.Record(key).conditions;
    CQNGridControl* grid = GetGridControl();
    CQNUpdateBracket<CQNGridControl> update(grid);
    for (const SGTFilterCondition& condition : conditions)
        AddRow(condition);
    if (grid)
        grid->ClearSelection();
}

void CGTFilterGridController::Reset()
{
    m_rowsStored = true;
    // Folding back comes before the removal, which destroys the row objects. The current key is
    // kept; ClearCurrent is what forgets it.
    StoreRows();
    RemoveAllRows();
}

// Appends at the end of both the grid and m_rows, so that a row has the same index in each;
// DeleteSelectedConditions relies on this. The record is not touched until StoreRows runs.
void CGTFilterGridController::AddRow(const SGTFilterCondition& condition)
{
    CQNGridControl* grid = GetGridControl();
    CQNGridControlRow* gridRow = nullptr;
    if (grid)
        if (CQNGridControlNode* node = grid->InsertNode(grid->GetRoot(), -1))
            gridRow = node->GetRow();
    auto row = std::make_unique<Row>(condition, m_current.first, m_formats, &m_copy.GetGroups(), this, gridRow);
    if (gridRow) {
        // The plain pointer stays valid when the unique_ptr moves into m_rows, since the object
        // itself does not move.
        gridRow->SetDataObject(row.get());
        for (int cell = 0; cell < 3; ++cell)
            if (CQNGridControlCell* c = CellOf(gridRow, cell)) {
                c->SetFlags(kGridCellReadOnly, false);
                c->SetFlagField(3, cell == 2 ? kGridCellAlignLeft : kGridCellAlignCentre, 0);
                c->SetFlagField(12, 3, 2);
            }
    }
    m_rows.push_back(std::move(row));
    SetRowEditors(*m_rows.back());
    SetRowTexts(*m_rows.back());
}

// Rows share the editors: the cell gets a borrowed pointer, picked afresh from the row's type and
// column. The range checks guard the array indexes, so an unknown type or an operator family
// outside 0 to 2 gives a cell no editor.
CNBInplaceEditBase* CGTFilterGridController::GetCellEditor(const CGTFilterGridData& row, int cell) const
{
    if (!m_built)
        return nullptr;
    const std::int32_t type = row.GetFilterType();
    const std::int32_t column = row.GetColumnId();
    switch (cell) {
    case 0:
        return type >= GTViewProjects && type <= GTViewResources ? m_columnLists[static_cast<std::size_t>(type)].get()
                                                                 : nullptr;
    case 1: {
        const std::int32_t family = GTFilterOpFamily(type, column);
        return family >= 0 && family <= 2 ? m_operatorLists[static_cast<std::size_t>(family)].get() : nullptr;
    }
    case 2:
        switch (GTFilterValueEditor(GTFilterValueType(type, column))) {
        case EGTFilterValueEditor::Text: return m_text.get();
        case EGTFilterValueEditor::Date: return m_date.get();
        case EGTFilterValueEditor::Duration: return m_duration.get();
        case EGTFilterValueEditor::Percentage: return m_percentage.get();
        case EGTFilterValueEditor::Cost: return m_cost.get();
        case EGTFilterValueEditor::YesNo: return m_yesNo.get();
        case EGTFilterValueEditor::ResourceType: return m_resourceType.get();
        case EGTFilterValueEditor::CostRate: return m_costRate.get();
        case EGTFilterValueEditor::None: return nullptr;
        }
        return nullptr;
    default: return nullptr;
    }
}

void CGTFilterGridController::SetRowEditors(Row& row)
{
    CQNGridControl* grid = GetGridControl();
    CQNUpdateBracket<CQNGridControl> update(grid);
    for (int cell = 0; cell < 3; ++cell)
        if (CQNGridControlCell* c = CellOf(row.GetRow(), cell))
            c->SetInplaceEdit(GetCellEditor(row, cell));
}

void CGTFilterGridController::SetRowTexts(Row& row)
{
    CQNGridControl* grid = GetGridControl();
    CQNUpdateBracket<CQNGridControl> update(grid);
    for (int cell = 0; cell < 3; ++cell)
        if (CQNGridControlCell* c = CellOf(row.GetRow(), cell))
            c->SetText(row.GetText(cell));
}

// The column decides both the operator list and the value editor, so all three cells are set
// again, not just the one that was edited.
void CGTFilterGridController::OnColumnChanged(CGTFilterGridData& row)
{
    SetRowEditors(row);
    SetRowTexts(row);
}

double CGTFilterGridController::GetToday() const
{
    // The user's own calendar day: a date condition set just after midnight means today
    // where the user is, not in UTC.
    CQNDateTime today;
    // Without a clock set through SetClock, the system time is used.
    today.SetToday(m_clock ? m_clock() : std::time(nullptr));
    return today.GetDayNumber();
}

// The new record is made first; SelectFilter then folds back the rows of the filter shown until
// now and shows the new one.
GTFilterKey CGTFilterGridController::AddFilter(std::int32_t type)
{
    const GTFilterKey key = m_copy.AddFilter(type);
    SelectFilter(key);
    return key;
}

std::optional<GTFilterKey> CGTFilterGridController::AddCopy(const GTFilterKey& source)
{
    // The source may be the filter on screen, whose latest edits are only in its rows. Without
    // this the copy would be made from the older record.
    StoreRows();
    const std::optional<GTFilterKey> key = m_copy.AddCopy(source);
    if (key)
        SelectFilter(*key);
    return key;
}

void CGTFilterGridController::DeleteCurrentFilter()
{
    if (m_current.first == -1)
        return;
    EndEdit();
    m_copy.Delete(m_current);
    // Cleared once the record is deleted, so that a later StoreRows cannot write rows back under
    // the deleted key.
    m_current.first = -1;
    RemoveAllRows();
}

void CGTFilterGridController::AddCondition()
{
    if (m_current.first == -1)
        return;
    CQNGridControl* grid = GetGridControl();
    CQNUpdateBracket<CQNGridControl> update(grid);
    AddRow(GTNewFilterCondition());
    if (grid)
        grid->ClearSelection();
}

void CGTFilterGridController::DeleteSelectedConditions()
{
    CQNGridControl* grid = GetGridControl();
    if (!grid)
        return;
    std::vector<int> selected;
    if (!grid->GetSelectedRows(selected) || selected.empty())
        return;
    EndEdit();
    // The layout rows' objects, found before any row goes.
    std::vector<std::size_t> indexes;
    // Selected numbers count layout rows, not conditions, so each is matched through its grid row.
    // A selected row that belongs to no condition, such as the header, matches nothing and is
    // skipped.
    for (int layoutRow : selected) {
        CQNGridControlRow* gridRow = grid->GetLayoutRow(layoutRow);
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            if (gridRow && m_rows[i]->GetRow() == gridRow)
                indexes.push_back(i);
    }
    CQNUpdateBracket<CQNGridControl> update(grid);
    grid->ClearSelection();
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    // Going from the highest index down keeps the remaining ones valid. For indexes 1 and 3,
    // removing 1 first would move row 3 to 2, and the next step would hit the wrong row.
    // Duplicates are dropped above for the same reason.
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
        grid->RemoveNode(grid->GetRoot(), static_cast<int>(*it));
        m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(*it));
    }
}

void CGTFilterGridController::ClearConditions()
{
    EndEdit();
    // The record is emptied at once, without waiting for StoreRows; the filter stays current and
    // can take new conditions.
    if (m_current.first != -1)
        m_copy.Record(m_current).conditions.clear();
    RemoveAllRows();
}

bool CGTFilterGridController::HasRows() const
{
    return !m_rows.empty();
}

bool CGTFilterGridController::HasSelectedRows() const
{
    CQNGridControl* grid = GetGridControl();
    if (!grid || m_rows.empty())
        return false;
    std::vector<int> selected;
    if (!grid->GetSelectedRows(selected))
        return false;
    // Fixed rows come first in the layout numbering. With one fixed row, a selection of row 0
    // alone does not count, while one of rows 0 and 2 does.
    return std::any_of(selected.begin(), selected.end(), [&](int r) { return r >= grid->GetFixedRowCount(); });
}

bool CGTFilterGridController::OnNotify(CQNBroadcaster*, CQNNotification* notification)
{
    auto* m = dynamic_cast<CQNGridNotificationMessage*>(notification);
    if (!m)
        return false;
    switch (m->GetNotifyCode()) {
    case GridNotifyCode::InplaceEditCommitted:
        // The message carries a layout row number. All three texts of the matching row are set
        // again, as an edit in one cell can change what the others show.
        if (CQNGridControl* grid = GetGridControl())
            if (CQNGridControlRow* gridRow = grid->GetLayoutRow(static_cast<int>(m->GetObject())))
                for (const auto& row : m_rows)
                    if (row->GetRow() == gridRow)
                        SetRowTexts(*row);
        return false;
    case GridNotifyCode::QueryCellFont:
        if (CGTApplicationData* app = GetApplicationData())
            if (auto* query = reinterpret_cast<CQNGridCellQuery*>(m->GetObject()))
                m->SetValue(reinterpret_cast<std::intptr_t>(app->GetFontSource().GetRegularFont(query->printing)));
        return false;
    case GridNotifyCode::DragStarting: m->SetValue(0); return false;
    default: return false;
    }
}
