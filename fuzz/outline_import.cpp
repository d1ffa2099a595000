// Arbitrary bytes as a text outline, read in both depth modes into a fresh workspace.
// Whatever the input: no crash or read outside a buffer, no update left open; a refused file
// adds nothing, a read one at least one project, and writes out and reads back into the same
// tree.
#include "exchange/GTOutlineArch.h"
#include "tests/model/ModelKernel.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (int mode : {0, 1}) {
        ModelKernel first;
        CGTOutlineArch reader(first.kernel.get());
        const bool read = reader.ImportText(bytes, mode).ok();
        Check(first.kernel->GetUpdateCount() == 0);
        if (!read) {
            Check(first.projects().GetProjectCount() == 0);
            continue;
        }
        Check(first.projects().GetProjectCount() >= 1);
        const std::string written = CGTOutlineArch(first.kernel.get()).ExportText(false);

        ModelKernel second;
        Check(CGTOutlineArch(second.kernel.get()).ImportText(written, 0).ok());
        Check(second.projects().GetProjectCount() == first.projects().GetProjectCount());
    }
    return 0;
}
