// The event arena against a plain record of what is alive: random makes and deletes of every
// size keep each event's bytes, never hand out overlapping memory, and give blocks back.
#include "kernel/QNEventArena.h"
#include "kernel/QNKernelEventManager.h"
#include "tests/kernel/PoolChurn.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace event_arena_test {

enum : std::int32_t { kProbe = 7 };

// Counts its living instances through a counter shared with its clones, so an event that is leaked
// or never delivered leaves the count above zero.
class Probe : public CQNKernelEventBase {
public:
    explicit Probe(int* alive) : m_alive(alive) { ++*m_alive; }
    ~Probe() override { --*m_alive; }
    CQNEventEnum GetID() const override { return CQNEventEnum(kProbe); }
    std::unique_ptr<CQNKernelEventBase> Clone() const override { return std::make_unique<Probe>(m_alive); }

private:
    int* m_alive;
};

// Keeps addresses for comparison only; the events are deleted after delivery, so the stored
// pointers must not be followed.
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
    // Counts are compared with this starting value, as earlier tests may have left a block behind.
    const std::size_t blocksBefore = CQNEventArena::GetBlockCount();
    ChurnKeepsEveryBlocksBytesApart<CQNEventArena>(20261215);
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
    // One 64-byte event from the first block is enough to hold that whole block, while the blocks
    // filled after it can go.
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
        // The address is taken before the move, which leaves the unique_ptr empty.
        posted.push_back(event.get());
        model.PostEvent(std::move(event));
    }
    EXPECT_EQ(alive, 40000); // each with its clone for the view side
    model.DispatchEvents();
    views.DispatchEvents();
    // Checks identity and order by address. The view side received clones at other addresses, so
    // there only the number can be compared.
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
        // Each assignment deletes the event made before it, so one of the thousand is left when
        // the thread ends.
        for (int i = 0; i < 1000; ++i)
            kept = std::make_unique<Probe>(&alive);
    });
    maker.join();
    EXPECT_EQ(alive, 1);
    kept.reset();
    EXPECT_EQ(alive, 0);
    // No extra block is allowed here: the one the finished thread was filling must be gone too,
    // although its last event was freed by another thread.
    EXPECT_EQ(CQNEventArena::GetBlockCount(), blocksBefore);
}
