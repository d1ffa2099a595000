// Arbitrary bytes read as a grid kernel's object table, into a kernel that already holds a
// small grid. A refused table leaves the grid as it was; an accepted one stores and loads
// again, and every row of the full list has a live cell list without gaps.
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridKernel.h"
#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CQNGridKernel kernel;
    kernel.Init();
    CQNGridControl* grid = kernel.GetGridControl();
    grid->BeginUpdate();
    grid->ShowHeader(true);
    grid->AddColumn(40, u"A");
    grid->AddColumn(40, u"B");
    grid->GetRoot()->InsertChild(-1)->InsertChild(-1);
    grid->EndUpdate();

    CQNArch in(static_cast<const void*>(data), size, true);
    if (!kernel.SerializeObjects(in)) {
        Check(grid->GetFullRowCount() == 3);
        Check(grid->GetColumnCount() == 2);
        return 0;
    }
    for (CQNGridControlRow* row : grid->GetFullRows()) {
        Check(row->IsAlive());
        for (int c = 0; c < row->GetChildCount(); ++c)
            Check(row->GetChild(c) != nullptr);
    }
    for (int p = 0; p < grid->GetDisplayColumnCount(); ++p)
        Check(grid->GetColumnAtPosition(p) != nullptr);

    auto file = CQNMemoryFile::MakeGrowable(4096, 4096);
    {
        CQNArch out(*file, false);
        Check(kernel.SerializeObjects(out));
        out.Flush();
    }
    CQNGridKernel again;
    again.Init();
    CQNArch back(static_cast<const void*>(file->GetBuffer()), static_cast<std::size_t>(file->Tell()), true);
    Check(again.SerializeObjects(back));
    Check(again.GetGridControl()->GetFullRowCount() == grid->GetFullRowCount());
    return 0;
}
