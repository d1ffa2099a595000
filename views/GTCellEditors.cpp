/*
 * Unhooks a view's editors from its grid, so that the map can delete them without leaving a column
 * pointing at a dead one.
 */
#include "views/GTCellEditors.h"

#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlColumnHeader.h"

void DetachCellEditors(CQNGridControl* grid, const GTCellEditorMap& editors)
{
    if (!grid || grid->IsDeleted())
        return;
    // Before the columns lose their editors.
    if (grid->IsInplaceEditOpen())
        grid->CancelInplaceEdit();
    for (const auto& entry : editors)
        if (CQNGridControlColumnHeader* column = grid->GetColumn(entry.first);
            column && column->GetInplaceEdit() == entry.second.get())
            column->SetInplaceEdit(nullptr);
}
