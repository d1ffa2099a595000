// Keyboard work on a 100,000-row grid: a Shift+Down press that extends the selection by one
// row, a plain Down press, and an in-place edit committed through the grid update (the
// stored value rewrites the cell's text, recorded as one undo step), beside the same cell
// change in a bare grid update.
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlColumnHeader.h"
#include "controls/grid/QNGridKernel.h"
#include "framework/QNInplaceEditBaseData.h"
#include "framework/QNCustomInplaceEdit.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The benchmarks call the grid's key and character handlers directly on one shared grid. RowData
// ties a row to its editable cell: the grid hands it to the editor as the edited object, and
// TextEditor writes to that cell when the edit is committed. The editor shows and loads nothing
// itself. Focus and cell texts persist from one benchmark to the next, so those that depend on the
// focus set it first.
class RowData : public CQNInplaceEditBaseData {
public:
    CQNGridControlCell* cell = nullptr;
};

// Stores a fixed text into the edited row's cell.
class TextEditor : public CQNCustomInplaceEdit {
public:
    void ShowAtPoint(const CQNRect&, const CQNPoint&) override {}
    void ShowWithKey(const CQNRect&, std::int32_t) override {}
    void HideEditor() override {}
    void LoadValue() override {}
    void StoreValue() override
    {
        if (auto* row = dynamic_cast<RowData*>(GetEditedObject()))
            row->cell->SetText(flip ? u"edited" : u"again");
        // Alternating makes each commit write a text different from the last one: again, edited,
        // again.
        flip = !flip;
    }
    bool flip = false;
};

struct EditGrid {
    static constexpr int kRows = 100000;
    // Sized once, before the body runs: the rows are given raw pointers to these elements, so the
    // vector must not grow afterwards.
    EditGrid() : data(kRows)
    {
        kernel.Init();
        CQNGridControl& g = Grid();
        g.BeginUpdate();
        g.ShowHeader(true);
        g.SetFixedColumnCount(1);
        for (int c = 0; c < 6; ++c)
            g.AddColumn(120.0, u"Column");
        for (int r = 0; r < kRows; ++r) {
            CQNGridControlNode* node = g.InsertNode(g.GetRoot(), -1);
            auto* cell = static_cast<CQNGridControlCell*>(node->GetRow()->GetChild(1));
            // Column 1 is the one that gets the editor below, so its cells lose the read-only
            // flag.
            cell->SetFlags(kGridCellReadOnly, false);
            data[r].cell = cell;
            node->GetRow()->SetDataObject(&data[r]);
        }
        g.EndUpdate();
        g.SetClientSize(1920.0, 1080.0);
        g.GetColumn(1)->SetInplaceEdit(&editor);
    }
    CQNGridControl& Grid() { return *kernel.GetGridControl(); }

    CQNGridKernel kernel;
    std::vector<RowData> data;
    TextEditor editor;
};

// Built on the first call and then reused. The benchmarks call this before their loops, so filling
// 100,000 rows is not timed.
EditGrid& Shared()
{
    static EditGrid grid;
    return grid;
}

void BM_ShiftDownPress(benchmark::State& state)
{
    EditGrid& f = Shared();
    f.Grid().SetFocusCell(1, 1, true, true);
    for (auto _ : state) {
        f.Grid().OnArrowDown(1);
        f.Grid().OnKeyDown(40, 1);
        int row = -1;
        int position = -1;
        f.Grid().GetFocusCell(row, position);
        // Row 0 is the header, so the data rows are 1 to 100,000. Going back to row 1 at 99,999
        // leaves the next press a row to move to.
        if (row >= EditGrid::kRows - 1)
            f.Grid().SetFocusCell(1, 1, true, true);
    }
}
BENCHMARK(BM_ShiftDownPress)->Unit(benchmark::kMicrosecond);

void BM_DownPress(benchmark::State& state)
{
    EditGrid& f = Shared();
    f.Grid().SetFocusCell(1, 1, true, true);
    for (auto _ : state) {
        f.Grid().OnArrowDown(0);
        f.Grid().OnKeyDown(40, 0);
        int row = -1;
        int position = -1;
        f.Grid().GetFocusCell(row, position);
        if (row >= EditGrid::kRows - 1)
            f.Grid().SetFocusCell(1, 1, true, true);
    }
}
BENCHMARK(BM_DownPress)->Unit(benchmark::kMicrosecond);

void BM_TypeAndCommitAnEdit(benchmark::State& state)
{
    EditGrid& f = Shared();
    f.Grid().SetFocusCell(EditGrid::kRows / 2, 1, true, true);
    for (auto _ : state) {
        f.Grid().OnChar('5', 0);
        f.Grid().OnKeyDown('5', 0);
        f.Grid().EndEdit();
    }
    // Grid row 50,000 belongs to data[49999]. The cells start without text, so text found there
    // shows that StoreValue has run.
    if (f.Grid().GetEdit() || f.data[EditGrid::kRows / 2 - 1].cell->GetText() == u"")
        state.SkipWithError("the edit did not open");
}
BENCHMARK(BM_TypeAndCommitAnEdit)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {
void BM_PlainCellTextInUpdate(benchmark::State& state)
{
    EditGrid& f = Shared();
    bool flip = false;
    for (auto _ : state) {
        f.Grid().BeginUpdate();
        // Goes straight to the cell, with no focus, key handling or editor involved, and uses
        // another row than the one the edit benchmark checks.
        f.data[10].cell->SetText(flip ? u"a" : u"b");
        flip = !flip;
        f.Grid().EndUpdate();
    }
}
BENCHMARK(BM_PlainCellTextInUpdate)->Unit(benchmark::kMicrosecond);
} // namespace
