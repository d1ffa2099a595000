// Workbook writing: a task-report-like sheet of N rows x 8 columns (a name, numbers with
// unit formats and borders, like the Excel report writer fills them), built and written.

#include "kernel/QNText.h"
#include "reports/workbook/QNExcelStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Cells are addressed by column first, then row. Column 0 holds the name; the others take their
// format by c % 4, so columns 1 and 5 show percent and column 4 shows days. Row 3, column 2 holds
// 3 * 0.5 + 2 = 3.5.
void FillSheet(qn::IQNExcelStore& store, int rows)
{
    qn::IQNExcelSheet* sheet = store.GetSheet(0);
    const char16_t* formats[] = {u"0.0\" d\"", u"0.0\" %\"", u"\"$ \"0.00", u"0"};
    for (int r = 0; r < rows; ++r) {
        qn::IQNExcelCell* name = sheet->GetCell(0, r);
        name->SetString(u"Task " + qn::AsciiToUtf16(std::to_string(r)));
        name->SetBorder(15, 1, true);
        name->SetHAlign(1);
        for (int c = 1; c < 8; ++c) {
            qn::IQNExcelCell* cell = sheet->GetCell(c, r);
            cell->SetNumberFormat(formats[c % 4]);
            cell->SetNumber(r * 0.5 + c);
            cell->SetBorder(15, 1, true);
            cell->SetHAlign(3);
        }
    }
    for (int c = 0; c < 8; ++c)
        sheet->SetColumnWidth(c, c == 0 ? 200 : 80);
}

// The process id in the name keeps parallel runs from writing the same file.
std::u16string BenchPath()
{
    const auto path = std::filesystem::temp_directory_path() / ("bench_workbook_" + std::to_string(getpid()) + ".xls");
    return qn::Utf8ToUtf16(path.string());
}

void BM_WorkbookBuildStream(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const std::u16string path = BenchPath();
    for (auto _ : state) {
        // The concrete class, not the interface CreateExcelStore hands out, since BuildStream is
        // called on it directly.
        auto store = std::make_unique<qn::CQNExcelStore>(path);
        FillSheet(*store, rows);
        benchmark::DoNotOptimize(store->BuildStream());
        // Destroying the workbook writes the file, which the other benchmark measures.
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    // Each pass wrote to the same path, so one removal after the loop is enough.
    std::filesystem::remove(qn::Utf16ToUtf8(path));
    // Counts cells: 10,000 rows make 80,000 items per pass.
    state.SetItemsProcessed(state.iterations() * rows * 8);
}
BENCHMARK(BM_WorkbookBuildStream)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);

void BM_WorkbookWriteFile(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const std::u16string path = BenchPath();
    for (auto _ : state) {
        auto store = qn::CreateExcelStore(path);
        FillSheet(*store, rows);
        // Closing explicitly gives a status to check. Filling, closing and destroying the store
        // are all timed.
        if (!store->Close().ok())
            state.SkipWithError("the workbook was not written");
    }
    std::filesystem::remove(qn::Utf16ToUtf8(path));
    state.SetItemsProcessed(state.iterations() * rows * 8);
}
BENCHMARK(BM_WorkbookWriteFile)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);

} // namespace
