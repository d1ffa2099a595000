// Report writers: a task-list-like report of a title and a table of 10,000 rows x 8 columns
// (an indented name, numbers with units, a blank, a header row), built once and written as
// HTML, RTF and an Excel workbook. Each iteration writes the whole file.

#include "kernel/QNText.h"
#include "reports/NBROutputExcel.h"
#include "reports/NBROutputHTML.h"
#include "reports/NBROutputRTF.h"
#include "reports/NBRRoot.h"
#include "reports/NBRTable.h"
#include "reports/NBRTableCell.h"
#include "reports/NBRTableRow.h"
#include "reports/NBRText.h"
#include "reports/NBReportStoreManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Times filling a report tree and writing it out in three formats. Fill adds the title, header and
// rows to a store through the pointers its root hands out. The write benchmarks fill one store
// ahead of the loop and pass it to the same writer again and again, so the filling stays out of
// their figures; BM_FillTree measures that part by itself.
constexpr int kRows = 10000;
constexpr int kColumns = 8;

void Fill(qn::CNBReportStoreManager& store, int rows)
{
    qn::INBRRoot& root = *store.GetRoot();
    root.SetTitle(u"All tasks");
    qn::INBRText& title = *root.AddText();
    title.SetText(u"All tasks");
    title.SetHeading(2);
    qn::INBRTable& table = *root.AddTable();
    qn::INBRTableRow& header = *table.AddRow();
    for (int c = 0; c < kColumns; ++c) {
        qn::INBRTableCell* cell = header.AddCell();
        cell->SetText(u"Column " + qn::AsciiToUtf16(std::to_string(c)));
        // Widths are set on the header cells alone: 200 for the first column and 80 for the other
        // seven, 760 in all.
        cell->SetWidth(c == 0 ? 200 : 80);
        cell->SetAlign(2);
        cell->GetFirstText()->SetBold(true);
    }
    for (int r = 0; r < rows; ++r) {
        qn::INBRTableRow& row = *table.AddRow();
        // The two ##SPACE## marks are the indent of the name.
        row.AddCell()->SetText(u"##SPACE####SPACE##Task " + qn::AsciiToUtf16(std::to_string(r)));
        for (int c = 1; c < kColumns; ++c) {
            qn::INBRTableCell* cell = row.AddCell();
            cell->SetAlign(0);
            if (c == kColumns - 1)
                cell->SetText(u" ");
            else
                cell->GetFirstText()->GetValue().SetNumber(r * 0.5 + c, 1, c % 2 ? u"d" : u"%", 3);
        }
    }
}

// The process id in the name keeps runs at the same time from writing over each other's file. The
// name has no extension, as PathOf is given that separately.
std::u16string BenchBase()
{
    const auto path = std::filesystem::temp_directory_path() / ("bench_report_" + std::to_string(getpid()));
    return qn::Utf8ToUtf16(path.string());
}

// The extension serves only to find the file again for removal, so it must match what Writer puts
// on the name, or the file stays in the temporary directory.
template <typename Writer>
void BM_WriteReport(benchmark::State& state, const char16_t* extension)
{
    qn::CNBReportStoreManager store(nullptr);
    Fill(store, int(state.range(0)));
    Writer writer;
    writer.SetFileName(BenchBase());
    for (auto _ : state) {
        const qn::Result<void> written = store.Write(writer);
        if (!written.ok())
            state.SkipWithError(written.error().message.c_str());
    }
    // One removal is enough because the iterations share one file name. If no file was written,
    // remove answers false and does not throw.
    std::filesystem::remove(qn::INBROutput::PathOf(writer.GetFileName(), extension));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_WriteHtml(benchmark::State& state) { BM_WriteReport<qn::CNBROutputHTML>(state, u".html"); }
void BM_WriteRtf(benchmark::State& state) { BM_WriteReport<qn::CNBROutputRTF>(state, u".rtf"); }
void BM_WriteXls(benchmark::State& state) { BM_WriteReport<qn::CNBROutputExcel>(state, u".xls"); }

// Filling the tree itself, as a report does before writing.
void BM_FillTree(benchmark::State& state)
{
    for (auto _ : state) {
        // The store lives inside the loop, so its destruction is timed along with the filling.
        qn::CNBReportStoreManager store(nullptr);
        Fill(store, int(state.range(0)));
        benchmark::DoNotOptimize(store.GetRoot());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_FillTree)->Arg(kRows)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteHtml)->Arg(kRows)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRtf)->Arg(kRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteXls)->Arg(kRows)->Arg(100000)->Unit(benchmark::kMillisecond);
