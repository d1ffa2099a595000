#pragma once
// A whole native workspace file over arbitrary bytes, read into fresh workspace content made
// with the view items a Views holder lends (none, or the views' own). Whatever the input: no
// out-of-bounds access, no huge allocation and no hang; a refused file leaves no update open,
// no projects or history behind and the application's settings untouched; in a file that
// loads, an edit and a critical-path run end with finite dates, and the result stores into a
// form that loads back and, from then on, stores to the same bytes.
#include "tests/model/DocumentWorkspace.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace fuzz::native {

inline void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Views: default-constructible, get() lends the workspace its view items (it outlives the
// workspace made with them); kFirstStoreSettles when the first stored form already stores to
// the same bytes (the views settle their time scales' ranges on the first reopen).
template <class Views>
int LoadEditAndSchedule(const std::uint8_t* data, std::size_t size)
{
    qn::test::TestApplicationSettings settings;
    Views firstViews;
    DocumentWorkspace first(settings, firstViews.get());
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
    Views secondViews;
    DocumentWorkspace second(settings, secondViews.get());
    Check(second.Load(stored));
    const std::vector<std::uint8_t> settled = second.Save();
    if constexpr (Views::kFirstStoreSettles) {
        Check(settled == stored);
    } else {
        Views thirdViews;
        DocumentWorkspace third(settings, thirdViews.get());
        Check(third.Load(settled));
        Check(third.Save() == settled);
    }
    return 0;
}

} // namespace fuzz::native
