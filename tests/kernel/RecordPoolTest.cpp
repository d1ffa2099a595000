// The record pool against a plain record of what is alive: random makes and deletes of every
// size keep each record's bytes, never hand out overlapping memory, reuse freed places and give
// chunks back.
#include "kernel/QNRecordPool.h"
#include "kernel/QNStateUndoObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace record_pool_test {

struct Made {
    std::size_t size;
    unsigned char fill;
};

bool Holds(const void* memory, const Made& made)
{
    const auto* bytes = static_cast<const unsigned char*>(memory);
    return std::all_of(bytes, bytes + made.size, [&](unsigned char b) { return b == made.fill; });
}

struct BigFields {
    char bytes[CQNRecordPool::kMaxSize + 8] = {};
    bool operator==(const BigFields&) const = default;
};
struct SmallFields {
    int value = 0;
    bool operator==(const SmallFields&) const = default;
};

} // namespace record_pool_test

using namespace record_pool_test;

TEST(RecordPool, RandomMakesAndDeletesKeepEveryRecordsBytesApart)
{
    std::mt19937 random(20261217);
    std::uniform_int_distribution<std::size_t> size(1, CQNRecordPool::kMaxSize + 64);
    std::map<void*, Made> alive; // by address: neighbours must not overlap
    const std::size_t chunksBefore = CQNRecordPool::GetChunkCount();
    unsigned char fill = 0;
    for (int step = 0; step < 40000; ++step) {
        // Runs of makes, then runs of deletes in random order, as edits and cleared histories come.
        const bool filling = (step / 2000) % 2 == 0;
        const bool make = alive.empty() || (filling ? random() % 4 != 0 : random() % 4 == 0);
        if (make) {
            const Made made{size(random), ++fill};
            void* memory = CQNRecordPool::Allocate(made.size);
            ASSERT_NE(memory, nullptr);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(memory) % alignof(std::max_align_t), 0u);
            std::memset(memory, made.fill, made.size);
            const auto [at, added] = alive.emplace(memory, made);
            ASSERT_TRUE(added);
            if (at != alive.begin()) {
                const auto before = std::prev(at);
                ASSERT_LE(static_cast<char*>(before->first) + before->second.size, static_cast<char*>(memory));
            }
            if (const auto after = std::next(at); after != alive.end()) {
                ASSERT_LE(static_cast<char*>(memory) + made.size, static_cast<char*>(after->first));
            }
        } else {
            auto at = alive.begin();
            std::advance(at, static_cast<std::ptrdiff_t>(random() % alive.size()));
            ASSERT_TRUE(Holds(at->first, at->second)) << "bytes overwritten while alive";
            CQNRecordPool::Free(at->first, at->second.size);
            alive.erase(at);
        }
    }
    for (const auto& [memory, made] : alive) {
        ASSERT_TRUE(Holds(memory, made));
        CQNRecordPool::Free(memory, made.size);
    }
    // Each size keeps at most the chunk it is filled from.
    EXPECT_LE(CQNRecordPool::GetChunkCount(), chunksBefore + CQNRecordPool::kMaxSize / 16);
}

TEST(RecordPool, FreedPlaceServesTheNextRecordOfItsSize)
{
    if (!CQNRecordPool::IsPooling())
        GTEST_SKIP() << "records come from the global heap in this build";
    // Enough records to fill several chunks, half freed in a scattered order: as many made
    // again take freed places in the chunks held, so no chunk is added.
    constexpr std::size_t kSize = 200;
    std::vector<void*> made;
    for (int i = 0; i < 2000; ++i)
        made.push_back(CQNRecordPool::Allocate(kSize));
    const std::size_t chunks = CQNRecordPool::GetChunkCount();
    std::mt19937 random(7);
    std::shuffle(made.begin(), made.end(), random);
    for (std::size_t i = 0; i < 1000; ++i)
        CQNRecordPool::Free(made[i], kSize);
    for (std::size_t i = 0; i < 1000; ++i)
        made[i] = CQNRecordPool::Allocate(kSize);
    EXPECT_EQ(CQNRecordPool::GetChunkCount(), chunks);
    for (void* memory : made)
        CQNRecordPool::Free(memory, kSize);
    EXPECT_LT(CQNRecordPool::GetChunkCount(), chunks);
}

TEST(RecordPool, RecordsOfEverySizeComeAndGoThroughTheirClass)
{
    // A record larger than the pool's sizes and a small one, made and deleted through the
    // record base as the undo history does.
    using Big = CQNStateRecordT<BigFields>;
    using Small = CQNStateRecordT<SmallFields>;
    std::vector<std::unique_ptr<CQNStateUndoObjectData>> records;
    for (int i = 0; i < 1000; ++i) {
        records.push_back(std::make_unique<Big>());
        auto small = std::make_unique<Small>();
        small->value = i;
        records.push_back(std::move(small));
    }
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(static_cast<const Small&>(*records[2 * i + 1]).value, i);
    records.clear();
}
