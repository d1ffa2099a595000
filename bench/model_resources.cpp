// Resources over a large project: 10,000 one-day tasks, each with a full-time assignment of
// worker A and one of worker B. Changing A's calendar respreads A's 10,000 assignments (B's
// are left alone) and recomputes the 10,000 tasks from their workers' periods, all in one
// update; finding every assignment of a task by resource goes through the index.
#include "bench/BenchModel.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTAssignmentManager.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTModelKernel.h"
#include "model/GTProjectManager.h"
#include "model/GTResourceManager.h"
#include "model/GTTask.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Measures how assignments behave when many tasks share two workers. The workspace creates both
// workers, then inserts the tasks, writes their dates and assigns both workers to each, all inside
// one update that closes when the constructor returns. Two benchmarks build it ahead of their
// loops and time a calendar change or a pass of lookups; the third times the building itself. The
// raw pointers in the workspace lead into the kernel, so they are of no use once it is reset.
constexpr double kMonday = 39146.0; // 2007-03-05

struct Workspace {
    CQNStateUndoManager undo;
    std::unique_ptr<CQNKernel> kernel = CreateProjectKernel(&undo);
    CGTResourceManager* resources = Manager<CGTResourceManager>(*kernel, kGTClassResourceManager);
    CGTAssignmentManager* assignments = Manager<CGTAssignmentManager>(*kernel, kGTClassAssignmentManager);
    CGTCalendarManagerMS* calendars = Manager<CGTCalendarManagerMS>(*kernel, kGTClassCalendarManagerMS);
    CGTResource* a = nullptr;
    CGTResource* b = nullptr;
    std::vector<CGTTask*> tasks;

    explicit Workspace(std::int64_t count)
    {
        CGTProject* project = Manager<CGTProjectManager>(*kernel, kGTClassProjectManager)->CreateProject();
        a = resources->CreateResource(GTResourceWorker, true);
        b = resources->CreateResource(GTResourceWorker, true);
        CQNUpdateBracket<CQNKernel> update(*kernel);
        // Task 7 falls in week 7 / 5 = 1 on weekday 7 % 5 = 2, the Wednesday nine days after
        // kMonday. Task 200 is back on the first Monday, so 10,000 tasks lie 50 to a day.
        for (std::int64_t i = 0; i < count; ++i) {
            auto* task = static_cast<CGTTask*>(project->GetSummary()->InsertChild(-1));
            // Weekdays of 40 weeks, one working day each.
            const double day = kMonday + 7.0 * static_cast<double>((i / 5) % 40) + static_cast<double>(i % 5);
            auto* p = task->GetStateT<CGTTaskProp>();
            // The dates go straight into the task's state, with each design value equal to its
            // plain one. They run from 8:00 to 17:00, nine hours, while the duration of a third of
            // a day is eight.
            p->start = p->designStart = day + 8.0 / 24.0;
            p->finish = p->designFinish = day + 17.0 / 24.0;
            p->duration = p->designDuration = 1.0 / 3.0;
            tasks.push_back(task);
            assignments->CreateAssignment(a, task, 100);
            assignments->CreateAssignment(b, task, 100);
        }
    }
    ~Workspace() { kernel.reset(); }
};

void BM_ChangeWorkerCalendar(benchmark::State& state)
{
    Workspace w(state.range(0));
    CGTCalendarMS* calendar = w.a->GetCalendar();
    bool excepted = false;
    for (auto _ : state) {
        // Flips on each pass, so that a pass never sets the value the one before it left. The day
        // is the Monday two weeks after kMonday, on which tasks 10, 210, 410 and so on lie.
        excepted = !excepted;
        w.calendars->SetExceptedDay(calendar, kMonday + 14, excepted);
    }
    state.counters["assignments"] = static_cast<double>(w.assignments->AssignmentsOfResource(w.a).size());
}
BENCHMARK(BM_ChangeWorkerCalendar)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FindAssignmentOfEveryTask(benchmark::State& state)
{
    Workspace w(state.range(0));
    for (auto _ : state) {
        // Counts the hits so that the lookups have a result the optimizer must keep. One iteration
        // is a whole pass over the tasks, not a single lookup.
        std::size_t found = 0;
        for (CGTTask* task : w.tasks)
            found += w.assignments->FindAssignmentOf(w.b, task) != nullptr;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FindAssignmentOfEveryTask)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_AssignEveryTask(benchmark::State& state)
{
    for (auto _ : state) {
        Workspace w(state.range(0));
        benchmark::DoNotOptimize(w.assignments->GetAssignmentCount());
        state.PauseTiming();
        // Frees the kernel with the clock stopped; the reset in the destructor then finds a null
        // pointer and does nothing.
        w.kernel.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AssignEveryTask)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
