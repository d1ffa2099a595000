// The record pool against a plain record of what is alive: random makes and deletes of every
// size keep each record's bytes, never hand out overlapping memory, reuse freed places and give
// chunks back.
#include "kernel/QNRecordPool.h"
#include "kernel/QNStateUndoObject.h"
#include "tests/kernel/PoolChurn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <random>
#include <vector>

namespace record_pool_test {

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
    const std::size_t chunksBefore = CQNRecordPool::GetChunkCount();
    ChurnKeepsEveryBlocksBytesApart<CQNRecordPool>(20261217);
    // Each size keeps at most the chunk it is filled from.
    EXPECT_LE(CQNRecordPool::GetChunkCount(), chunksBefore + CQNRecordPool::kMaxSize / 16);
}

// A release gives back every slab whose chunks all went spare, and only those: records that
// live on keep their places, and the last pool user leaving releases the pool.
TEST(RecordPool, ReleaseGivesBackTheSlabsNoRecordUses)
{
    if (!CQNRecordPool::IsPooling())
        GTEST_SKIP() << "records come from the global heap in this build";
    CQNRecordPool::Release();
    const std::size_t spare = CQNRecordPool::GetSpareChunkCount();
    const std::size_t idle = CQNRecordPool::GetIdleBytes();
    constexpr std::size_t kSize = 256;
    constexpr std::size_t kPerChunk = CQNRecordPool::kChunkSize / kSize;
    std::vector<void*> made;
    void* kept = nullptr;
    {
        CQNRecordPoolUser user;
        for (std::size_t i = 0; i < (spare + 24) * kPerChunk; ++i)
            made.push_back(CQNRecordPool::Allocate(kSize));
        kept = CQNRecordPool::Allocate(64);
        for (void* memory : made)
            CQNRecordPool::Free(memory, kSize);
        EXPECT_GT(CQNRecordPool::GetSpareChunkCount(), spare + 8);
        CQNRecordPool::Free(kept, 64);
        // A record made now lands in a slab the pool still holds.
        kept = CQNRecordPool::Allocate(kSize);
    }
    // The slab of the record kept stays, with its other chunks spare.
    EXPECT_GT(CQNRecordPool::GetIdleBytes(), idle);
    CQNRecordPool::Free(kept, kSize);
    CQNRecordPool::Release();
    EXPECT_EQ(CQNRecordPool::GetSpareChunkCount(), spare);
    EXPECT_EQ(CQNRecordPool::GetIdleBytes(), idle);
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
