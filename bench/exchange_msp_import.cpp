// MS Project XML import of a large plan: 10,000 tasks (1,000 phases of nine tasks each) and
// 20,000 links between the tasks, with a duration, a start and a note each, into a fresh
// workspace. The file is written once; each iteration imports it into a new kernel.
#include "format/NBFormatManager.h"
#include "exchange/MSProjectXmlImport.h"
#include "kernel/QNKernel.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNText.h"
#include "model/GTModelKernel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

constexpr int kTasks = 10000;
constexpr int kLinks = 20000;

std::string PlanPath()
{
    return (std::filesystem::temp_directory_path() / ("bench_msp_import_" + std::to_string(::getpid()) + ".xml"))
        .string();
}

void WritePlan(const std::string& path)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<Project xmlns=\"http://schemas.microsoft.com/project\">\n"
                      "\t<Title>Large plan</Title>\n\t<StartDate>2026-01-05T08:00:00</StartDate>\n\t<Tasks>\n";
    std::vector<int> leaves;
    std::vector<std::string> links(kTasks + 1);
    for (int uid = 1; uid <= kTasks; ++uid)
        if (uid % 10 != 1)
            leaves.push_back(uid);
    // Each task's predecessors are among the few leaves before it: no cycle, no link to a
    // phase of its own.
    int made = 0;
    for (int offset = 1; made < kLinks; ++offset)
        for (size_t i = static_cast<size_t>(offset); i < leaves.size() && made < kLinks; ++i, ++made)
            links[static_cast<size_t>(leaves[i])] +=
                "\t\t\t<PredecessorLink><PredecessorUID>" + std::to_string(leaves[i - static_cast<size_t>(offset)]) +
                "</PredecessorUID><Type>" + (offset == 1 ? "1" : "3") + "</Type><LinkLag>" +
                (offset == 1 ? "0" : "4800") + "</LinkLag><LagFormat>7</LagFormat></PredecessorLink>\n";
    for (int uid = 1; uid <= kTasks; ++uid) {
        const bool phase = uid % 10 == 1;
        xml += "\t\t<Task>\n\t\t\t<UID>" + std::to_string(uid) + "</UID>\n\t\t\t<ID>" + std::to_string(uid) +
               "</ID>\n\t\t\t<Name>Task " + std::to_string(uid) + "</Name>\n\t\t\t<OutlineLevel>" +
               (phase ? "1" : "2") +
               "</OutlineLevel>\n\t\t\t<Start>2026-01-05T08:00:00</Start>\n"
               "\t\t\t<Duration>PT16H0M0S</Duration>\n\t\t\t<DurationFormat>7</DurationFormat>\n"
               "\t\t\t<Notes><![CDATA[A note of task " +
               std::to_string(uid) + "]]></Notes>\n" + links[static_cast<size_t>(uid)] + "\t\t</Task>\n";
    }
    xml += "\t</Tasks>\n</Project>\n";
    std::ofstream(path, std::ios::binary).write(xml.data(), static_cast<std::streamsize>(xml.size()));
}

void BM_ImportLargePlan(benchmark::State& state)
{
    const std::string path = PlanPath();
    WritePlan(path);
    const std::u16string wide = qn::Utf8ToUtf16(path);
    MSProjectXmlImportOptions options;
    options.logFlag = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto undo = std::make_unique<CQNStateUndoManager>();
        std::unique_ptr<CQNKernel> kernel = CreateProjectKernel(undo.get());
        CNBFormatManager format;
        state.ResumeTiming();
        const MSProjectXmlImportResult result = ImportMSProjectXmlFile(wide, kernel.get(), &format, options);
        if (!result.imported)
            state.SkipWithError("import failed");
        state.PauseTiming();
        kernel.reset();
        undo.reset();
        state.ResumeTiming();
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_ImportLargePlan)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
