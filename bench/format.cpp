// The texts of a 10,000-row grid: every row shows a duration, a cost and a percentage, and a
// commit reads a duration text back.
#include "format/NBDurationEdit.h"
#include "format/NBFormatManager.h"
#include "format/NBNumberText.h"

#include <benchmark/benchmark.h>

namespace {

// Times duration, cost, percentage and plain number formatting, and duration parsing, in passes of
// kRows rows; each pass folds its results into one sum handed to DoNotOptimize, so the compiler
// cannot drop the calls.
constexpr int kRows = 10000;

void BM_FormatRowTexts(benchmark::State& state)
{
    CNBFormatManager manager;
    for (auto _ : state) {
        size_t length = 0;
        for (int row = 0; row < kRows; ++row) {
            // The second argument cycles through 0 to 4: row 7 formats 1.75 with 2.
            length += manager.FormatDuration(row * 0.25, row % 5).size();
            length += manager.FormatCost(row * 12.5).size();
            length += manager.FormatPercent(row % 101).size();
        }
        benchmark::DoNotOptimize(length);
    }
    // An item is a whole row, so three formatted texts count as one.
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FormatRowTexts);

void BM_ParseDurationTexts(benchmark::State& state)
{
    CNBDurationEdit edit;
    const std::u16string texts[] = {u"12 h", u"1.5mo", u"3 m", u"2 d", u".5 w", u"49999.9 d"};
    for (auto _ : state) {
        double sum = 0.0;
        for (int row = 0; row < kRows; ++row) {
            // The 6 must match the number of texts, or the index would overrun or skip some; row 7
            // takes 1.5mo.
            edit.SetText(texts[row % 6]);
            edit.ParseText();
            sum += edit.GetValue();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ParseDurationTexts);

void BM_PlainNumberFormat(benchmark::State& state)
{
    for (auto _ : state) {
        size_t length = 0;
        for (int row = 0; row < kRows; ++row)
            length += NBFormatNumber(u"%.1f", row * 0.3).size();
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PlainNumberFormat);

} // namespace
