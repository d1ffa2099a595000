// A whole native workspace file over arbitrary bytes, read into fresh workspace content.
// Whatever the input: no out-of-bounds access, no huge allocation and no hang; a refused file
// leaves no update open, no projects or history behind and the application's settings
// untouched; in a file that loads, an edit and a critical-path run end with finite dates, and
// the result stores into a form that loads back and stores to the same bytes.
#include "tests/model/DocumentWorkspace.h"

#include <cmath>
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
    IteratorT<IGTTask> edited = first.tasks().GetTasks(true);
    if (!edited.IsEnd()) {
        CQNUpdateBracket<CQNKernel> update(first.kernel());
        edited.GetCurrent()->SetDuration(2.0 / 3.0, GTDurationDays);
    }
    first.RunCriticalPath();
    Check(first.kernel().GetUpdateCount() == 0);
    for (IteratorT<IGTTask> it = first.tasks().GetTasks(false); !it.IsEnd(); it.Next()) {
        const IGTTask* task = it.GetCurrent();
        Check(std::isfinite(task->GetDesignStart()) && std::isfinite(task->GetDesignFinish()));
        Check(std::isfinite(task->GetEarlyStart()) && std::isfinite(task->GetLateFinish()));
    }
    const std::vector<std::uint8_t> stored = first.Save();
    Check(!stored.empty());
    DocumentWorkspace second(settings);
    Check(second.Load(stored));
    Check(second.Save() == stored);
    return 0;
}
