// MS Project XML import into a fresh workspace: a large plan of 10,000 or 100,000 tasks
// (phases of nine tasks each) and twice as many links between the tasks, with a duration, a
// start and a note each; and a deep tree, every task the only child of the one before. Each
// file is written once; each iteration imports it into a new kernel.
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

std::string PlanPath()
{
    return (std::filesystem::temp_directory_path() / ("bench_msp_import_" + std::to_string(::getpid()) + ".xml"))
        .string();
}

constexpr const char* kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<Project xmlns=\"http://schemas.microsoft.com/project\">\n"
                              "\t<Title>Large plan</Title>\n\t<StartDate>2026-01-05T08:00:00</StartDate>\n\t<Tasks>\n";

std::string LargePlan(int taskCount)
{
    const int linkCount = 2 * taskCount;
    std::string xml = kHead;
    std::vector<int> leaves;
    std::vector<std::string> links(static_cast<std::size_t>(taskCount) + 1);
    for (int uid = 1; uid <= taskCount; ++uid)
        if (uid % 10 != 1)
            leaves.push_back(uid);
    // Each task's predecessors are among the few leaves before it: no cycle, no link to a
    // phase of its own.
    int made = 0;
    for (int offset = 1; made < linkCount; ++offset)
        for (size_t i = static_cast<size_t>(offset); i < leaves.size() && made < linkCount; ++i, ++made)
            links[static_cast<size_t>(leaves[i])] +=
                "\t\t\t<PredecessorLink><PredecessorUID>" + std::to_string(leaves[i - static_cast<size_t>(offset)]) +
                "</PredecessorUID><Type>" + (offset == 1 ? "1" : "3") + "</Type><LinkLag>" +
                (offset == 1 ? "0" : "4800") + "</LinkLag><LagFormat>7</LagFormat></PredecessorLink>\n";
    for (int uid = 1; uid <= taskCount; ++uid) {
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
    return xml;
}

// Task n at outline level n: each the only child of the one before.
std::string DeepTree(int depth)
{
    std::string xml = kHead;
    for (int uid = 1; uid <= depth; ++uid)
        xml += "\t\t<Task><UID>" + std::to_string(uid) + "</UID><ID>" + std::to_string(uid) + "</ID><Name>Level " +
               std::to_string(uid) + "</Name><OutlineLevel>" + std::to_string(uid) +
               "</OutlineLevel><Start>2026-01-05T08:00:00</Start><Duration>PT8H0M0S</Duration>"
               "<DurationFormat>7</DurationFormat></Task>\n";
    xml += "\t</Tasks>\n</Project>\n";
    return xml;
}

void Import(benchmark::State& state, const std::string& xml)
{
    const std::string path = PlanPath();
    std::ofstream(path, std::ios::binary).write(xml.data(), static_cast<std::streamsize>(xml.size()));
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
    state.counters["file_bytes"] = static_cast<double>(xml.size());
}

void BM_ImportLargePlan(benchmark::State& state)
{
    Import(state, LargePlan(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ImportLargePlan)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportDeepTree(benchmark::State& state)
{
    Import(state, DeepTree(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ImportDeepTree)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
