// The native file of a large workspace: 100,000 tasks under one project and 100,000
// finish-to-start links (a chain through every task plus one link from the first task to
// the last), saved through the temporary file and rename, and opened into fresh content
// (object store, remapping, the model's load hooks and the one update around them).
#include "tests/model/DocumentWorkspace.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr std::int64_t kTasks = 100000;

qn::test::TestApplicationSettings& Settings()
{
    static qn::test::TestApplicationSettings settings;
    return settings;
}

// The file lives in the temporary folder for the run and goes with the process.
struct BenchFile {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("bench_model_document_" + std::to_string(::getpid()) + ".vnp");
    ~BenchFile()
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

const std::filesystem::path& FilePath()
{
    static const BenchFile file;
    return file.path;
}

DocumentWorkspace& Large()
{
    static std::unique_ptr<DocumentWorkspace> w = [] {
        auto made = std::make_unique<DocumentWorkspace>(Settings());
        CGTProject* project = made->projects().CreateProject();
        std::vector<IGTTask*> tasks;
        tasks.reserve(kTasks);
        {
            CQNUpdateBracket<CQNKernel> update(made->kernel());
            for (std::int64_t i = 0; i < kTasks; ++i) {
                IGTTask* task = project->GetSummary()->InsertChild(-1);
                task->SetDuration(1.0 / 3.0, GTDurationDays);
                tasks.push_back(task);
            }
        }
        {
            CQNUpdateBracket<CQNKernel> update(made->kernel());
            for (std::int64_t i = 1; i < kTasks; ++i)
                made->links().AddLink(tasks[i - 1], tasks[i], GTLinkFinishStart, 0.0, GTDurationDays, false);
            made->links().AddLink(tasks.front(), tasks.back(), GTLinkFinishStart, 0.0, GTDurationDays, false);
        }
        made->doc->ClearUndo();
        return made;
    }();
    return *w;
}

void BM_SaveWorkspace(benchmark::State& state)
{
    DocumentWorkspace& w = Large();
    for (auto _ : state) {
        w.doc->SetModified(true);
        const qn::Result<void> saved = w.doc->SaveNative(FilePath().u16string());
        if (!saved.ok())
            state.SkipWithError(saved.error().message.c_str());
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(FilePath()));
    state.counters["tasks"] = static_cast<double>(w.tasks().GetTaskCount());
}

void BM_OpenWorkspace(benchmark::State& state)
{
    if (!std::filesystem::exists(FilePath()))
        (void)Large().doc->SaveNative(FilePath().u16string());
    std::int32_t projects = 0;
    for (auto _ : state) {
        DocumentWorkspace w(Settings());
        const qn::Result<void> opened = w.doc->OpenNative(FilePath().u16string());
        if (!opened.ok())
            state.SkipWithError(opened.error().message.c_str());
        projects = w.projects().GetProjectCount();
        state.PauseTiming(); // closing the workspace is not part of opening it
        w.doc.reset();
        state.ResumeTiming();
    }
    state.counters["projects"] = projects;
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(FilePath()));
}

BENCHMARK(BM_SaveWorkspace)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenWorkspace)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
