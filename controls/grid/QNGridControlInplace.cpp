// The grid as the host of in-place editors: which cells may be edited, where the editor
// goes, and the grid update and owner notifications around a commit.

#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlColumnHeader.h"
#include "controls/grid/QNGridControlCustom.h"
#include "controls/grid/QNGridControlRow.h"
#include "controls/grid/QNGridNotificationMessage.h"

void CQNGridControlColumnHeader::SetInplaceEdit(CQNCustomInplaceEdit* editor)
{
    // Setting the editor the column already holds opens no update, but the registration at the end
    // still runs.
    const Prop* r = Read();
    if (!r)
        return;
    if (r->inplaceEdit != editor) {
        CQNUpdateBracket<CQNGridControlColumnHeader> update(*this);
        if (Prop* p = Write())
            p->inplaceEdit = editor;
    }
    if (auto* grid = dynamic_cast<CQNGridControlCustom*>(GetHeaderManager()))
        grid->RegisterEditor(editor);
}

CQNCustomInplaceEdit* CQNGridControlColumnHeader::GetInplaceEdit() const
{
    const Prop* r = Read();
    return r ? static_cast<CQNCustomInplaceEdit*>(r->inplaceEdit) : nullptr;
}

void CQNGridControlCell::SetInplaceEdit(CQNCustomInplaceEdit* editor)
{
    // Clearing the editor of a cell without extras skips Extras(), as there is nothing to clear.
    if (editor || m_extras)
        Extras().inplaceEdit = editor;
    if (CQNGridControlRow* row = GetRow())
        if (CQNGridControlCustom* grid = row->GetGrid())
            grid->RegisterEditor(editor);
}

// View units to the host window's client coordinates.
CQNRect CQNGridControlCustom::ViewToClient(const CQNRect& rect) const
{
    // Without a host only the scroll offset is taken off: a left edge of 120 with the view
    // scrolled by 100 becomes 20.
    CQNRect client = rect;
    if (HasHost())
        GetFrameworkView().ViewToClientRect(client);
    else
        client = CQNRect(rect.left - m_scrollX, rect.top - m_scrollY, rect.right - m_scrollX, rect.bottom - m_scrollY);
    return client;
}

CQNView* CQNGridControlCustom::GetEditView() { return &GetFrameworkView(); }

bool CQNGridControlCustom::CanEditCell(int row, int position)
{
    CQNRect rect;
    CQNGridControlCell* cell = nullptr;
    return CanEditCell(row, position, rect, cell);
}

// Callers may use rect and cell only when this returns true: a read-only cell, for one, is already
// in cell when the answer is false.
bool CQNGridControlCustom::CanEditCell(int row, int position, CQNRect& rect, CQNGridControlCell*& cell)
{
    cell = nullptr;
    if (!IsValidCell(row, position))
        return false;
    CQNRect cellRect;
    if (!GetCellRect(row, position, cellRect))
        return false;
    const CQNRect client = ViewToClient(GetClientViewRect());
    CQNRect visible = ViewToClient(cellRect);
    if (!visible.IntersectWith(client))
        return false;
    // The data object checked below is what BeginInplaceEdit hands to the editor, so a row without
    // one cannot be edited.
    CQNGridControlRow* gridRow = GetLayoutRow(row);
    if (!gridRow)
        return false;
    if (!gridRow->GetContainer() || gridRow->IsHeldByGridView())
        return false;
    if (!gridRow->GetDataObject())
        return false;
    CQNGridControlColumnHeader* column = GetColumnAtPosition(position);
    if (!column)
        return false;
    // Cells are stored by column index, not by screen position: with the display order {2, 0, 1},
    // position 0 edits cell 2.
    cell = gridRow->GetCell(column->GetColumnIndex());
    if (!cell || cell->IsReadOnly())
        return false;
    if (!cell->GetInplaceEdit() && !column->GetInplaceEdit())
        return false;
    // The editor covers the text area only, and of it only what the client area shows.
    CQNRect text = cellRect;
    if (!GetCellTextRect(row, position, text))
        return false;
    // A second test is needed because a cell can be partly in view while its text area is scrolled
    // out.
    rect = ViewToClient(text);
    if (!rect.IntersectWith(client))
        return false;
    return true;
}

void CQNGridControlCustom::BeginInplaceEdit(int row, int position, std::int32_t character, double x, double y)
{
    // An edit already open stays as it is; the new request is dropped.
    if (GetEdit())
        return;
    CQNRect rect;
    CQNGridControlCell* cell = nullptr;
    if (!CanEditCell(row, position, rect, cell))
        return;
    // The cell's own editor goes before the column's. CanEditCell has already made sure that one
    // of them exists and that the position has a column.
    CQNCustomInplaceEdit* editor = cell->GetInplaceEdit();
    if (!editor)
        editor = GetColumnAtPosition(position)->GetInplaceEdit();
    RegisterEditor(editor); // an editor set before the cell joined its grid has no host yet
    // Stored before the edit starts, because the notifications and the repaint of the cell read
    // the place from here.
    m_editRow = row;
    m_editPosition = position;
    CQNInplaceEditBaseData* data = GetLayoutRow(row)->GetDataObject();
    // A -1 in either coordinate means there is no press point. Only this path passes the typed
    // character on.
    if (x == -1.0 || y == -1.0)
        BeginEdit(editor, data, rect, character);
    else
    {
        // The point is made relative to the editor's corner: a press at client (130, 48) in an
        // editor at (100, 40) gives (30, 8).
        const CQNRect point = ViewToClient(CQNRect(x, y, x, y));
        BeginEditAt(editor, data, rect, CQNPoint(point.left - rect.left, point.top - rect.top));
    }
    if (GetEdit() == editor)
        editor->SetFont(GetGridFont());
}

// AfterEndEdit closes the update opened here, so the two calls must stay paired.
void CQNGridControlCustom::BeforeEndEdit() { BeginUpdate(); }

void CQNGridControlCustom::OnCommitting(CQNCustomInplaceEdit*)
{
    NotifyOwner(static_cast<int>(GridNotifyCode::InplaceEditCommitting), m_editRow, m_editPosition);
}

void CQNGridControlCustom::OnCommitted(CQNCustomInplaceEdit*)
{
    NotifyOwner(static_cast<int>(GridNotifyCode::InplaceEditCommitted), m_editRow, m_editPosition);
}

void CQNGridControlCustom::AfterEndEdit()
{
    // The repaint needs the edited cell's place, so it comes before the reset to -1.
    InvalidateEditCell();
    m_editRow = m_editPosition = -1;
    EndUpdate();
}

void CQNGridControlCustom::CancelEdit()
{
    if (!GetEdit())
        return;
    CQNSubstrateInplaceEdit::CancelEdit();
    InvalidateEditCell();
    m_editRow = m_editPosition = -1;
}

void CQNGridControlCustom::InvalidateEditCell()
{
    CQNRect rect;
    if (GetCellRect(m_editRow, m_editPosition, rect))
        InvalidateViewRect(rect.Inflate(2.0));
}

void CQNGridControlCustom::RestoreFocus() { GetFrameworkView().SetFocus(); }
