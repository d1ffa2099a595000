// Arbitrary bytes read as a draw kernel's object table, into a kernel that already holds a
// zone in its layer and a style. A refused table leaves the diagram as it was; an accepted
// one has no empty entries in its lists, every style chain ends, and it stores and loads
// again.
#include "fuzz/FuzzDrawKernel.h"
#include "kernel/QNArch.h"

#include <cstddef>
#include <cstdint>

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::DrawKernelWithZone w;
    CQNDrawKernel& kernel = w.kernel;
    CQNDDrawManager* manager = w.manager;

    CQNArch in(static_cast<const void*>(data), size, true);
    if (!kernel.SerializeObjects(in)) {
        Check(w.Untouched());
        return 0;
    }
    for (std::size_t i = 0; i < manager->GetLayerCount(); ++i) {
        CQNDLayer* l = manager->GetLayer(i);
        Check(l != nullptr);
        for (std::size_t k = 0; k < l->Count(); ++k)
            Check(l->At(k) != nullptr);
    }
    for (std::size_t k = 0; k < manager->Count(); ++k)
        Check(manager->At(k) != nullptr);
    w.CheckStyleChains();

    w.CheckStoresAndLoadsAgain();
    return 0;
}
