/*
 * Carries the user's column choice from a grid into dialog data and back. SetGrid reads captions
 * and visibility, ShowModal runs the dialog, and Apply turns the ticks into column positions.
 * These steps share the borrowed grid pointer, which is dropped once ShowModal returns: Apply does
 * nothing after that, and each new showing needs SetGrid first.
 */
#include "dialogs/view/GTGridColumnsCustomizeDlgController.h"

#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlColumnHeader.h"
#include "kernel/QNUpdateBracket.h"

namespace {

constexpr int kFixedColumns = 2;

} // namespace

std::unique_ptr<CNBDlgData> CGTGridColumnsCustomizeDlgController::CreateData()
{
    return std::make_unique<CGTGridColumnsCustomizeDlgData>();
}

void CGTGridColumnsCustomizeDlgController::SetGrid(CQNGridControl* grid, int)
{
    m_grid = grid;
    CGTGridColumnsCustomizeDlgData* data = GetData();
    if (!data)
        return;
    // Cleared before the null check, so a null grid leaves no entries from an earlier one.
    data->entries.clear();
    if (!grid)
        return;
    for (int index = kFixedColumns; index < grid->GetColumnCount(); ++index)
        if (const CQNGridControlColumnHeader* column = grid->GetColumn(index))
            data->entries[index - kFixedColumns] = {column->GetCaption(), column->GetPosition() >= 0};
}

int CGTGridColumnsCustomizeDlgController::ShowModal()
{
    const int result = IGTGridColumnsCustomizeDlgController::ShowModal();
    m_grid = nullptr;
    return result;
}

void CGTGridColumnsCustomizeDlgController::Apply()
{
    CGTGridColumnsCustomizeDlgData* data = GetData();
    if (!data || !m_grid)
        return;
    // Every move is a grid update of its own: one bracket lays out and repaints once.
    CQNUpdateBracket<CQNGridControl> update(*m_grid);
    for (int index = 0; index < kFixedColumns; ++index)
        if (CQNGridControlColumnHeader* column = m_grid->GetColumn(index))
            column->MoveToPosition(index);
    int column = kFixedColumns;
    int position = kFixedColumns;
    for (const auto& [key, entry] : data->entries) {
        CQNGridControlColumnHeader* header = m_grid->GetColumn(column++);
        if (!header)
            continue;
        // Position -1 hides a column and uses up no slot: ticks of yes, no, yes give positions 2,
        // -1, 3.
        header->MoveToPosition(entry.shown ? position : -1);
        if (entry.shown)
            ++position;
    }
}
