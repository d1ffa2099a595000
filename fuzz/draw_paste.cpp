// Clipboard bytes of another process pasted as drawing objects into a draw kernel that
// already holds a zone in its layer and a style. A refused paste leaves the diagram, the
// styles and the undo history as they were; an accepted one is one undo step, every style
// chain ends, undo and redo run, and the table stores and loads again.
#include "fuzz/FuzzDrawKernel.h"
#include "kernel/QNArch.h"
#include "kernel/QNStateUndoManager.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::DrawKernelWithZone w;
    CQNStateUndoManager& undo = w.kernel.GetUndoManager();
    undo.ClearAll();

    std::vector<std::int32_t> pasted;
    bool accepted = false;
    {
        CQNArch in(static_cast<const void*>(data), size, true);
        accepted = w.kernel.PasteObjects(in, &pasted);
    }
    // A payload of no objects is taken and changes nothing, as a refused one.
    if (!accepted || pasted.empty()) {
        Check(w.Untouched());
        Check(undo.GetUndoCount() == 0);
        return 0;
    }
    Check(w.manager->GetUpdateCount() == 0);
    Check(undo.GetUndoCount() == 1);
    w.CheckStyleChains();
    Check(undo.Undo());
    Check(undo.Redo());
    w.CheckStyleChains();
    w.CheckStoresAndLoadsAgain();
    return 0;
}
