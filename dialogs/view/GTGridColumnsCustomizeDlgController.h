#pragma once
// Column Customization (dialog 0): which columns of a view's grid are shown. The first two
// columns of every grid are fixed: they are neither offered nor hidden.
//
// The command gives the grid (SetGrid, borrowed for one showing) and runs ShowModal. The data
// then holds one entry per optional column, key k for column index k + 2. OK saves the ticks
// into the data and applies them: the shown columns stand after the two fixed ones in their
// index order, whatever order they were shown in before; the others are hidden. The whole
// apply is one grid update, so the grid lays out and repaints once.

#include "appdata/GTDialogControllers.h"
#include "appdata/NBDialogData.h"

#include <cstdint>
#include <map>
#include <string>

struct GTGridColumnEntry {
    std::u16string caption;
    bool shown = false;
};

// Uses no value states: the dialog edits the entries.
class CGTGridColumnsCustomizeDlgData : public CNBDlgData {
public:
    std::map<std::int32_t, GTGridColumnEntry> entries;
};

class CGTGridColumnsCustomizeDlgController : public IGTGridColumnsCustomizeDlgController {
public:
    // Keeps the grid and fills the data from it; flags are not used.
    void SetGrid(CQNGridControl* grid, int flags) override;
    // Forgets the grid when the dialog closes: the grid belongs to a view that may go.
    int ShowModal() override;
    // Shows and orders the grid's columns by the data.
    void Apply() override;
    std::unique_ptr<CNBDlgData> CreateData() override;

    CGTGridColumnsCustomizeDlgData* GetData() const
    {
        return dynamic_cast<CGTGridColumnsCustomizeDlgData*>(GetDlgData());
    }
    CQNGridControl* GetGrid() const { return m_grid; }

private:
    CQNGridControl* m_grid = nullptr; // borrowed
};
