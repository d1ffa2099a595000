#include "views/GTCellEditors.h"

#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlColumnHeader.h"

GTCellEditorMap MakeTaskGridEditors(CQNSubstrateInplaceEdit* grid, INBFormatManager* formats)
{
    using T = CGTTaskData;
    GTCellEditorMap editors;
    editors[GTTaskColumnName] = MakeTaskNameEditor(grid, &T::GetName, &T::SetName);
    editors[GTTaskColumnDuration] = MakeTaskDurationEditor(grid, &T::GetDuration, &T::SetDuration, formats);
    editors[GTTaskColumnComplete] =
        MakeTaskNumberEditor(grid, &T::GetComplete, &T::SetComplete, formats, {0.0, 100.0, 0.0, NBNumberPercent});
    editors[GTTaskColumnBaseCost] = MakeTaskNumberEditor(grid, &T::GetBaseCost, &T::SetBaseCost, formats,
                                                         {0.0, 9000000000.0, 2.0, NBNumberCost});
    editors[GTTaskColumnStart] = MakeTaskTimeEditor(grid, &T::GetStart, &T::SetStart);
    editors[GTTaskColumnFinish] = MakeTaskTimeEditor(grid, &T::GetFinish, &T::SetFinish);
    return editors;
}

void DetachCellEditors(CQNGridControl* grid, const GTCellEditorMap& editors)
{
    if (!grid || grid->IsDeleted())
        return;
    if (grid->IsInplaceEditOpen())
        grid->CancelInplaceEdit();
    for (const auto& entry : editors)
        if (CQNGridControlColumnHeader* column = grid->GetColumn(entry.first);
            column && column->GetInplaceEdit() == entry.second.get())
            column->SetInplaceEdit(nullptr);
}
