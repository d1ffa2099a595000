// MS Project XML export of a workspace of 10,000 tasks (100 phases of 99 tasks, each task
// linked finish-to-start to the one before it in its phase, one worker of ten on every task):
// the whole file written. Counters give the file size and the bytes per second.
#include "format/NBFormatManager.h"
#include "exchange/MSProjectXmlArch.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNText.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTAssignmentManager.h"
#include "model/GTLinkManager.h"
#include "model/GTModelKernel.h"
#include "model/GTProjectManager.h"
#include "model/GTResourceManager.h"
#include "model/GTTask.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Builds one project of 10,000 tasks and times writing it to an XML file. The constructor fills
// the kernel through its managers inside a single update, and the benchmark then exports the
// unchanged workspace to the same path in every round. `undo` is declared before `kernel`, which
// is given its address, and so outlives it. The process id in the file name keeps concurrent runs
// apart.
struct Workspace {
    CQNStateUndoManager undo;
    std::unique_ptr<CQNKernel> kernel = CreateProjectKernel(&undo);
    CNBFormatManager formats;
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("bench_msp_export_" + std::to_string(getpid()) + ".xml");

    // T must be the class registered under `id`, since the result of the cast is dereferenced as
    // it is.
    template <class T>
    T& Manager(nb_ClassID id)
    {
        return *dynamic_cast<T*>(kernel->GetObjectManager()->GetManagerObject(id));
    }

    Workspace()
    {
        auto& projects = Manager<CGTProjectManager>(kGTClassProjectManager);
        auto& links = Manager<CGTLinkManager>(kGTClassLinkManager);
        auto& resources = Manager<CGTResourceManager>(kGTClassResourceManager);
        auto& assignments = Manager<CGTAssignmentManager>(kGTClassAssignmentManager);
        CQNUpdateBracket<CQNKernel> update(*kernel);
        CGTProject* project = projects.CreateProject();
        std::vector<CGTResource*> workers;
        for (int r = 0; r < 10; ++r) {
            workers.push_back(resources.CreateResource(GTResourceWorker, false));
            workers.back()->SetName(u"Worker " + qn::AsciiToUtf16(std::to_string(r)));
        }
        int n = 0;
        for (int p = 0; p < 100; ++p) {
            IGTTask* phase = project->GetSummary()->InsertChild(-1);
            phase->SetName(u"Phase " + qn::AsciiToUtf16(std::to_string(p)));
            // Reset for each phase, so no link crosses from one phase to the next: 98 links a
            // phase, 9,800 in all.
            IGTTask* previous = nullptr;
            // `n` runs on across phases, so task 5 of phase 2 is number 2 * 99 + 5 = 203 and goes
            // to worker 3. Each worker ends up with 990 of the 9,900 assignments.
            for (int t = 0; t < 99; ++t, ++n) {
                IGTTask* task = phase->InsertChild(-1);
                task->SetName(u"Task " + qn::AsciiToUtf16(std::to_string(n)));
                task->SetDuration(1.0 / 3.0, GTDurationDays);
                if (previous)
                    links.AddLink(previous, task, GTLinkFinishStart, 0.0, GTDurationDays, false);
                assignments.AddAssignment(workers[static_cast<size_t>(n % 10)], task, 100);
                previous = task;
            }
        }
    }
    ~Workspace()
    {
        // The overload with an error code does not throw on a failed removal, which would end the
        // program from a destructor.
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
};

Workspace& Shared()
{
    // The library may call the benchmark several times to settle the iteration count; the static
    // makes the workspace only once, and its destructor removes the file at exit.
    static Workspace workspace;
    return workspace;
}

void BM_ExportMSProjectXml10000Tasks(benchmark::State& state)
{
    Workspace& w = Shared();
    const std::u16string path = qn::Utf8ToUtf16(w.file.string());
    for (auto _ : state) {
        if (!ExportMSProjectXmlFile(path, w.kernel.get(), &w.formats))
            state.SkipWithError("the export failed");
    }
    const auto bytes = static_cast<double>(std::filesystem::file_size(w.file));
    state.counters["MB"] = bytes / 1e6;
    // One file's size times the number of rounds, which kIsRate divides by the elapsed time. This
    // holds because every round writes the same workspace.
    state.counters["bytes_per_second"] =
        benchmark::Counter(bytes * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExportMSProjectXml10000Tasks)->Unit(benchmark::kMillisecond);

} // namespace
