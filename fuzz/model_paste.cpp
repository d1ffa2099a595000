// Clipboard bytes of another process pasted into a small workspace as tasks, projects and
// resources are: once plainly (a copied project), once under a task of an existing project
// (copied tasks), both inside the Gantt chart's undo and kernel updates. Whatever the bytes:
// no crash, no unbounded allocation, no hang. A refused paste leaves the object count, the
// undo history and every update as they were; an accepted one leaves a workspace in which an
// edit and a critical-path run end with finite dates, and undo takes the paste back.
#include "model/GTCriticalPath.h"
#include "tests/model/PasteWorkspace.h"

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

struct Target : PasteWorkspace {
    CGTProject* project = nullptr;
    CGTTask* phase = nullptr;
    Target()
    {
        project = projects().CreateProject();
        {
            CQNUpdateBracket<CQNKernel> update(*kernel);
            phase = Add(project->GetSummary(), u"Phase");
            CGTTask* first = Add(phase, u"First");
            CGTTask* second = Add(phase, u"Second");
            first->SetDuration(1.0, GTDurationDays);
            links().AddLink(first, second, GTLinkFinishStart, 0.5, GTDurationDays, false);
        }
        Forget();
    }
    void CheckClosed()
    {
        Check(kernel->GetUpdateCount() == 0);
        Check(undo.GetUpdateCount() == 0);
        Check(!objects().IsLoading());
    }
    void EditAndSchedule()
    {
        IteratorT<IGTTask> it = tasks().GetTasks(true);
        {
            CQNUpdateBracket<CQNKernel> update(*kernel);
            if (!it.IsEnd())
                it.GetCurrent()->SetDuration(2.0 / 3.0, GTDurationDays);
            CGTCriticalPath path(*kernel);
            CGTCriticalPathResultsT<CGTTaskManager> results(tasks());
            path.Run(results);
        }
        for (IteratorT<IGTTask> t = tasks().GetTasks(false); !t.IsEnd(); t.Next()) {
            const IGTTask* task = t.GetCurrent();
            Check(std::isfinite(task->GetDesignStart()) && std::isfinite(task->GetDesignFinish()));
            Check(std::isfinite(task->GetEarlyStart()) && std::isfinite(task->GetLateFinish()));
        }
    }
};

void PasteOnce(const PasteWorkspace::Bytes& bytes, bool underParent)
{
    Target w;
    const std::size_t objects = w.objects().GetObjectCount();
    const PasteWorkspace::Params params =
        underParent ? PasteWorkspace::Under(w.phase->GetItem(), 1) : PasteWorkspace::Params{};
    const bool pasted = w.GanttPaste(bytes, params);
    w.CheckClosed();
    if (!pasted) {
        Check(w.objects().GetObjectCount() == objects);
        Check(w.undo.GetUndoCount() == 0);
        return;
    }
    Check(w.undo.GetUndoCount() == 1);
    Check(w.undo.Undo());
    w.CheckClosed();
    Check(w.undo.Redo());
    w.CheckClosed();
    w.EditAndSchedule();
    w.CheckClosed();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const PasteWorkspace::Bytes bytes(data, data + size);
    PasteOnce(bytes, false);
    PasteOnce(bytes, true);
    return 0;
}
