// A whole native workspace file over arbitrary bytes, read into fresh workspace content.
// Whatever the input: no out-of-bounds access and no huge allocation; a refused file leaves no
// update open, no projects or history behind and the application's settings untouched; a file
// that loads stores into a form that loads back and stores to the same bytes.
#include "tests/model/DocumentWorkspace.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qn::test::TestApplicationSettings settings;
    DocumentWorkspace first(settings);
    const bool loaded = first.Load(std::vector<std::uint8_t>(data, data + size));
    Check(first.kernel().GetUpdateCount() == 0);
    Check(!first.doc->HasUndo() && !first.doc->HasRedo());
    if (!loaded) {
        Check(settings.weekStartChanges == 0 && settings.calendarChanges == 0);
        Check(first.projects().GetProjectCount() == 0);
        return 0;
    }
    const std::vector<std::uint8_t> stored = first.Save();
    Check(!stored.empty());
    DocumentWorkspace second(settings);
    Check(second.Load(stored));
    Check(second.Save() == stored);
    return 0;
}
