/*
 * Measures the text conversions: about a megabyte of mixed UTF-8 turned into UTF-16 and back, and
 * a double formatted and parsed again.
 */
#include "kernel/QNNumber.h"
#include "kernel/QNText.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Appends whole 23-byte pieces holding sequences of one to four bytes, so no character is cut:
// asking for 1,048,576 bytes gives 1,048,593.
std::string MixedText(size_t bytes)
{
    std::string s;
    const std::string piece = "Task \xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE7\xA8\x8B \xF0\x9F\x93\x85 ";
    while (s.size() < bytes)
        s += piece;
    return s;
}

void BM_Utf8ToUtf16(benchmark::State& state)
{
    const std::string text = MixedText(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(qn::Utf8ToUtf16(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Utf8ToUtf16)->Arg(1 << 20);

void BM_Utf16ToUtf8(benchmark::State& state)
{
    const std::u16string text = qn::Utf8ToUtf16(MixedText(static_cast<size_t>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(qn::Utf16ToUtf8(text));
    // Two bytes for each UTF-16 unit.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}
BENCHMARK(BM_Utf16ToUtf8)->Arg(1 << 20);

void BM_FormatParseDouble(benchmark::State& state)
{
    double v = 0.1;
    for (auto _ : state) {
        const auto text = qn::FormatDouble(v);
        benchmark::DoNotOptimize(qn::ParseDouble(text));
        // Moves on so that each pass formats another number.
        v += 1.37;
    }
}
BENCHMARK(BM_FormatParseDouble);

} // namespace
