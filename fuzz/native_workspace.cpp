// A native workspace file read with the model's items alone.
#include "fuzz/FuzzNativeWorkspace.h"

namespace {

struct NoViews {
    static constexpr bool kFirstStoreSettles = true;
    IGTDocumentViews* get() { return nullptr; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::native::LoadEditAndSchedule<NoViews>(data, size);
}
