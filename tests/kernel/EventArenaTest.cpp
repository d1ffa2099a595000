// The event arena against a plain record of what is alive: random makes and deletes of every
// size keep each event's bytes, never hand out overlapping memory, and give blocks back.
#include "kernel/QNEventArena.h"
#include "kernel/QNKernelEventManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <thread>
#include <vector>

namespace event_arena_test {

struct Made {
    std::size_t size;
    unsigned char fill;
};

bool Holds(const void* memory, const Made& made)
{
    const auto* bytes = static_cast<const unsigned char*>(memory);
    return std::all_of(bytes, bytes + made.size, [&](unsigned char b) { return b == made.fill; });
}

enum : std::int32_t { kProbe = 7 };

class Probe : public CQNKernelEventBase {
public:
    explicit Probe(int* alive) : m_alive(alive) { ++*m_alive; }
    ~Probe() override { --*m_alive; }
    CQNEventEnum GetID() const override { return CQNEventEnum(kProbe); }
    std::unique_ptr<CQNKernelEventBase> Clone() const override { return std::make_unique<Probe>(m_alive); }

private:
    int* m_alive;
};

struct Counter : CQNEventListener {
    std::vector<const CQNEventT<CQNEventEnum>*> seen;
    int OnEvent(CQNEventT<CQNEventEnum>* event) override
    {
        seen.push_back(event);
        return 0;
    }
};

} // namespace event_arena_test

using namespace event_arena_test;

TEST(EventArena, RandomMakesAndDeletesKeepEveryEventsBytesApart)
{
    std::mt19937 random(20261215);
    std::uniform_int_distribution<std::size_t> size(1, CQNEventArena::kMaxSize + 64);
    std::map<void*, Made> alive; // by address: neighbours must not overlap
    const std::size_t blocksBefore = CQNEventArena::GetBlockCount();
    unsigned char fill = 0;
    for (int step = 0; step < 40000; ++step) {
        // Runs of makes, then runs of deletes in random order, as updates come and go.
        const bool filling = (step / 2000) % 2 == 0;
        const bool make = alive.empty() || (filling ? random() % 4 != 0 : random() % 4 == 0);
        if (make) {
            const Made made{size(random), ++fill};
            void* memory = CQNEventArena::Allocate(made.size);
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
            ASSERT_TRUE(Holds(at->first, at->second)) << "step " << step;
            CQNEventArena::Free(at->first, at->second.size);
            alive.erase(at);
        }
    }
    for (const auto& [memory, made] : alive) {
        EXPECT_TRUE(Holds(memory, made));
        CQNEventArena::Free(memory, made.size);
    }
    // At most the block being filled stays.
    EXPECT_LE(CQNEventArena::GetBlockCount(), blocksBefore + 1);
}

TEST(EventArena, AnEventKeptForLongHoldsOnlyItsOwnBlock)
{
    if (!CQNEventArena::IsPooling())
        GTEST_SKIP() << "events come from the heap in this build";
    constexpr std::size_t kSize = 64;
    const std::size_t perBlock = CQNEventArena::kBlockSize / kSize;
    std::vector<void*> made;
    for (std::size_t i = 0; i < 4 * perBlock; ++i)
        made.push_back(CQNEventArena::Allocate(kSize));
    const std::size_t full = CQNEventArena::GetBlockCount();
    void* kept = made.front();
    for (std::size_t i = 1; i < made.size(); ++i)
        CQNEventArena::Free(made[i], kSize);
    // Of the five blocks the first (kept alive) and the one being filled stay.
    EXPECT_EQ(CQNEventArena::GetBlockCount(), full - 3);
    CQNEventArena::Free(kept, kSize);
    EXPECT_EQ(CQNEventArena::GetBlockCount(), full - 4);
}

TEST(EventArena, EventsOfALargeUpdateReachEveryListenerAndLeaveNoBlocks)
{
    int alive = 0;
    CQNKernelEventManager model(false, true);
    CQNSecondEventManager views(true, false);
    model.SetSecondEventManager(&views);
    Counter modelSide, viewSide;
    model.AddListener(&modelSide);
    views.AddListener(&viewSide);
    const std::size_t blocksBefore = CQNEventArena::GetBlockCount();
    std::vector<const CQNKernelEventBase*> posted;
    for (int i = 0; i < 20000; ++i) {
        auto event = std::make_unique<Probe>(&alive);
        posted.push_back(event.get());
        model.PostEvent(std::move(event));
    }
    EXPECT_EQ(alive, 40000); // each with its clone for the view side
    model.DispatchEvents();
    views.DispatchEvents();
    EXPECT_TRUE(std::equal(posted.begin(), posted.end(), modelSide.seen.begin(), modelSide.seen.end()));
    EXPECT_EQ(viewSide.seen.size(), posted.size());
    EXPECT_EQ(alive, 0);
    EXPECT_LE(CQNEventArena::GetBlockCount(), blocksBefore + 1);
}

TEST(EventArena, AnEventMayOutliveTheThreadThatMadeIt)
{
    int alive = 0;
    const std::size_t blocksBefore = CQNEventArena::GetBlockCount();
    std::unique_ptr<CQNKernelEventBase> kept;
    std::thread maker([&] {
        for (int i = 0; i < 1000; ++i)
            kept = std::make_unique<Probe>(&alive);
    });
    maker.join();
    EXPECT_EQ(alive, 1);
    kept.reset();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(CQNEventArena::GetBlockCount(), blocksBefore);
}
