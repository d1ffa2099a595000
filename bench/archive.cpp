// Archive throughput: 1,000,000 small records (id, two dates, flags, done flag, short name)
// stored and loaded through a growable memory file and through a disk file.
#include "kernel/QNArch.h"
#include "kernel/QNFile.h"
#include "kernel/QNMemoryFile.h"
#include "kernel/QNText.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Times the archive class storing and loading a million records in memory and on disk. One shared
// table feeds StoreAll, which writes a count and then each record's fields, and LoadAll reads them
// back in the same order, so the two must change together. The store benchmarks open a new archive
// in each round. The load benchmarks store the data once, load it once untimed, and then time
// repeated loads into the same vector.
constexpr uint32_t kRecords = 1000000;

struct Record {
    uint32_t id = 0;
    double start = 0;
    double finish = 0;
    int32_t flags = 0;
    bool done = false;
    std::u16string name;
};

// Built on the first call and reused afterwards. Record 7, for example, has start 45003.5, finish
// 45004.5, flags 0, done false and the name "Task 7".
const std::vector<Record>& Records()
{
    static const std::vector<Record> records = [] {
        std::vector<Record> r(kRecords);
        for (uint32_t i = 0; i < kRecords; ++i)
            r[i] = Record{i, 45000.0 + i * 0.5, 45001.0 + i * 0.5, int32_t(i % 7), i % 3 == 0,
                          qn::AsciiToUtf16("Task " + std::to_string(i))};
        return r;
    }();
    return records;
}

void StoreAll(CQNArch& a)
{
    const auto& records = Records();
    a.WriteUInt(static_cast<uint32_t>(records.size()));
    for (const Record& r : records) {
        a.WriteUInt(r.id).WriteDouble(r.start).WriteDouble(r.finish).WriteInt(r.flags).WriteBool(r.done);
        a.WriteWString(r.name);
    }
}

uint64_t LoadAll(CQNArch& a, std::vector<Record>& out)
{
    uint32_t count = 0;
    // The second argument adds up a record's fields: 4 for the id, 8 and 8 for the dates, 4 for
    // the flags, 1 for done and 4 for the name, 29 in all. When the count can't be read, `out`
    // keeps its old contents.
    if (!a.ReadCount(count, 4 + 8 + 8 + 4 + 1 + 4))
        return 0;
    out.resize(count);
    // The ids add up to 499,999,500,000, too much for 32 bits.
    uint64_t sum = 0;
    for (Record& r : out) {
        a.ReadUInt(r.id).ReadDouble(r.start).ReadDouble(r.finish).ReadInt(r.flags).ReadBool(r.done);
        a.ReadWString(r.name);
        sum += r.id;
    }
    return sum;
}

std::u16string TempPath()
{
    const char* base = std::getenv("TMPDIR");
    return qn::AsciiToUtf16(std::string(base && *base ? base : "/tmp") + "/bench_archive.bin");
}

void BM_ArchiveStoreMemory(benchmark::State& state)
{
    // Builds the table before the loop, so that its cost is not timed.
    Records();
    int64_t bytes = 0;
    for (auto _ : state) {
        // A new file each round, so its growth is part of the measured time.
        auto file = CreateQNMemoryFile(5120, 5120);
        CQNArch archive(*file, false);
        StoreAll(archive);
        bytes = archive.Tell();
        benchmark::DoNotOptimize(file->GetBuffer());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ArchiveStoreMemory)->Unit(benchmark::kMillisecond);

void BM_ArchiveLoadMemory(benchmark::State& state)
{
    auto file = CreateQNMemoryFile(5120, 5120);
    {
        CQNArch archive(*file, false);
        StoreAll(archive);
    }
    // Taken after the inner scope has destroyed the archive, when the file's position marks the
    // end of the data.
    const auto size = static_cast<size_t>(file->Tell());
    std::vector<Record> out;
    {
        // Warm the target once, so that the loop measures the archive and not the first
        // allocation of a million strings.
        CQNArch archive(static_cast<const void*>(file->GetBuffer()), size, true);
        LoadAll(archive, out);
    }
    for (auto _ : state) {
        CQNArch archive(static_cast<const void*>(file->GetBuffer()), size, true);
        benchmark::DoNotOptimize(LoadAll(archive, out));
        if (archive.IsFailed())
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}
BENCHMARK(BM_ArchiveLoadMemory)->Unit(benchmark::kMillisecond);

void BM_ArchiveStoreDisk(benchmark::State& state)
{
    Records();
    const std::u16string path = TempPath();
    int64_t bytes = 0;
    for (auto _ : state) {
        CQNArch archive(path.c_str(), false);
        StoreAll(archive);
        // Flushed before the failure check, so that the check comes after the data has been pushed
        // out.
        archive.Flush();
        bytes = archive.Tell();
        if (archive.IsFailed())
            state.SkipWithError("store failed");
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    std::remove(qn::Utf16ToUtf8(path).c_str());
}
BENCHMARK(BM_ArchiveStoreDisk)->Unit(benchmark::kMillisecond);

void BM_ArchiveLoadDisk(benchmark::State& state)
{
    const std::u16string path = TempPath();
    int64_t size = 0;
    {
        CQNArch archive(path.c_str(), false);
        StoreAll(archive);
        size = archive.Tell();
    }
    std::vector<Record> out;
    {
        // An untimed load, which leaves `out` with a million records whose strings the timed
        // rounds can reuse.
        CQNArch archive(path.c_str(), true);
        LoadAll(archive, out);
    }
    for (auto _ : state) {
        CQNArch archive(path.c_str(), true);
        benchmark::DoNotOptimize(LoadAll(archive, out));
        if (archive.IsFailed())
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(state.iterations() * size);
    std::remove(qn::Utf16ToUtf8(path).c_str());
}
BENCHMARK(BM_ArchiveLoadDisk)->Unit(benchmark::kMillisecond);

} // namespace
