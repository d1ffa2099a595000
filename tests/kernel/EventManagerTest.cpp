/*
 * Checks how an event manager queues, delivers and deletes events, and how it copes with listeners
 * that post, leave or die while it is delivering. Log turns each callback into a short string, so
 * a whole dispatch can be compared as one list: "before", the batch size, the events, "after". Ev
 * keeps a count of living events, which shows whether dropped and delivered ones were deleted. A
 * manager takes two flags: the first refuses events posted during delivery, the second delivers
 * them in further passes of the same dispatch. Passing true as the second argument of QueueEvent
 * dispatches at once.
 */
#include "kernel/QNEventManager.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

enum TestEventEnum : int { kA = 1, kB = 2 };

class Ev : public CQNEventT<TestEventEnum> {
public:
    // The counter is optional; a test that does not look at lifetimes leaves it null and the event
    // goes uncounted.
    explicit Ev(TestEventEnum id, int* alive = nullptr) : m_id(id), m_alive(alive)
    {
        if (m_alive)
            ++*m_alive;
    }
    ~Ev() override
    {
        if (m_alive)
            --*m_alive;
    }
    TestEventEnum GetID() const override { return m_id; }

private:
    TestEventEnum m_id;
    int* m_alive;
};

using Manager = CQNEventManagerT<TestEventEnum>;

class Log : public CQNEventListenerT<TestEventEnum> {
public:
    std::vector<std::string> seen;
    // Lets a test act in the middle of a delivery. It may be empty, and calling an empty
    // std::function throws, hence the check in OnEvent.
    std::function<void(Event*)> onEvent;
    int OnBeforeDispatch() override { return Note("before"); }
    int OnAfterDispatch() override { return Note("after"); }
    int OnBeginEvents(const EventList& batch) override { return Note("batch" + std::to_string(batch.size())); }
    int OnEvent(Event* e) override
    {
        Note("ev" + std::to_string(e->GetID()));
        if (onEvent)
            onEvent(e);
        return 0;
    }

private:
    int Note(std::string s)
    {
        seen.push_back(std::move(s));
        return 0;
    }
};

// The listener is added twice but hears each event once. Nothing is delivered until the third
// event asks for a dispatch, so the three arrive as one batch.
TEST(EventManager, OneBatchInPostingOrder)
{
    Manager m;
    Log l;
    m.AddListener(&l);
    m.AddListener(&l);
    m.QueueEvent(std::make_unique<Ev>(kA));
    m.QueueEvent(std::make_unique<Ev>(kB));
    m.QueueEvent(std::make_unique<Ev>(kA), true);
    EXPECT_EQ(l.seen, (std::vector<std::string>{"before", "batch3", "ev1", "ev2", "ev1", "after"}));
}

TEST(EventManager, EmptyDispatchStillFramesAnEmptyBatch)
{
    Manager m;
    Log l;
    m.AddListener(&l);
    m.DispatchEvents();
    EXPECT_EQ(l.seen, (std::vector<std::string>{"before", "batch0", "after"}));
}

// The listener answers the first event with a second one while the dispatch is running. With
// repeating on, that answer forms a batch of its own inside the same "before" and "after"; the
// other two settings never deliver it. The answer must be deleted in the end under each setting,
// so the live count is 0 throughout.
TEST(EventManager, PostingDuringDeliveryByConfiguration)
{
    struct Case {
        const char* name;
        bool refuse, repeat;
        std::vector<std::string> expected;
        int leftAlive;
    } cases[] = {
        {"repeat: a second pass", false, true, {"before", "batch1", "ev1", "batch1", "ev2", "after"}, 0},
        {"no repeat: dropped at the end", false, false, {"before", "batch1", "ev1", "after"}, 0},
        {"refused at once", true, false, {"before", "batch1", "ev1", "after"}, 0},
    };
    for (const Case& c : cases) {
        int alive = 0;
        Manager m(c.refuse, c.repeat);
        Log l;
        l.onEvent = [&](CQNEventT<TestEventEnum>* e) {
            if (e->GetID() == kA)
                m.QueueEvent(std::make_unique<Ev>(kB, &alive));
        };
        m.AddListener(&l);
        m.QueueEvent(std::make_unique<Ev>(kA, &alive), true);
        EXPECT_EQ(l.seen, c.expected) << c.name;
        EXPECT_EQ(alive, c.leftAlive) << c.name;
        EXPECT_EQ(m.GetQueuedCount(), 0u) << c.name;
    }
}

TEST(EventManager, SuspendedSkipsOneDispatchDisabledUntilEnabled)
{
    Manager m;
    Log suspended, disabled;
    m.AddListener(&suspended);
    m.AddListener(&disabled);
    suspended.Suspend();
    disabled.Enable(false);
    m.DispatchEvents();
    EXPECT_TRUE(suspended.seen.empty());
    // The dispatch that passed over the listener also lifted its suspension, so the next one
    // reaches it without a further call.
    EXPECT_FALSE(suspended.IsSuspended());
    m.DispatchEvents();
    // An empty dispatch makes three entries: "before", "batch0" and "after".
    EXPECT_EQ(suspended.seen.size(), 3u);
    EXPECT_TRUE(disabled.seen.empty());
}

TEST(EventManager, DestroyedListenerIsForgottenEvenMidDispatch)
{
    Manager m;
    auto first = std::make_unique<Log>();
    auto second = std::make_unique<Log>();
    Log* secondRaw = second.get();
    // The second listener is destroyed while the event is still on its way to it; the manager must
    // drop it before its turn comes.
    first->onEvent = [&](CQNEventT<TestEventEnum>*) { second.reset(); };
    m.AddListener(first.get());
    m.AddListener(secondRaw);
    m.QueueEvent(std::make_unique<Ev>(kA), true);
    // The pointer no longer leads to a living object here and serves merely as an address to look
    // up.
    EXPECT_FALSE(m.HasListener(secondRaw));
    first.reset();
    m.DispatchEvents(); // no listeners left: nothing to call
}

// A listener that leaves during its batch gets none of the batch's later events, also when it
// comes back at once (a new attachment is served from the next step); another listener
// leaving changes nothing for it.
TEST(EventManager, LeavingMidBatchEndsTheBatchForThatListenerOnly)
{
    // A listener that detaches itself misses the rest of the batch and the closing "after" as
    // well. If it attaches again at once, it still misses both later events but does get "after",
    // which is the next step. Removing the other listener leaves its own list complete.
    enum class Leave { Itself, ItselfAndBack, TheOther };
    struct Case {
        const char* name;
        Leave leave;
        std::vector<std::string> seen;
    } const cases[] = {
        {"detaches itself", Leave::Itself, {"before", "batch3", "ev1"}},
        {"detaches and attaches again", Leave::ItselfAndBack, {"before", "batch3", "ev1", "after"}},
        {"removes the other listener", Leave::TheOther, {"before", "batch3", "ev1", "ev2", "ev2", "after"}},
    };
    for (const Case& c : cases) {
        Manager m(true, false);
        Log listener, other;
        m.AddListener(&listener);
        m.AddListener(&other);
        listener.onEvent = [&](CQNEventT<TestEventEnum>* e) {
            // Acts on the first event alone, so the two that follow show who is still being
            // served.
            if (e->GetID() != kA)
                return;
            if (c.leave == Leave::TheOther) {
                m.RemoveListener(&other);
                return;
            }
            m.RemoveListener(&listener);
            if (c.leave == Leave::ItselfAndBack)
                m.AddListener(&listener);
        };
        for (TestEventEnum id : {kA, kB, kB})
            m.QueueEvent(std::make_unique<Ev>(id));
        m.DispatchEvents();
        EXPECT_EQ(listener.seen, c.seen) << c.name;
    }
}

// Two listeners that answer each other forever (a value that never compares equal to itself
// again did that): the dispatch reports it once and ends with nothing left queued.
TEST(EventManager, ARepeatingDispatchEndsAtThePassLimitWithOneReport)
{
    // Has to exist before the dispatch starts, so that the report made at the pass limit is caught
    // and counted.
    qn::test::SoftAssertCatcher reports;
    int alive = 0;
    std::size_t delivered = 0;
    {
        Manager m(false, true);
        Log ping, pong;
        ping.onEvent = [&](CQNEventT<TestEventEnum>* e) {
            ++delivered;
            if (e->GetID() == kA)
                m.QueueEvent(std::make_unique<Ev>(kB, &alive));
        };
        pong.onEvent = [&](CQNEventT<TestEventEnum>* e) {
            if (e->GetID() == kB)
                m.QueueEvent(std::make_unique<Ev>(kA, &alive));
        };
        m.AddListener(&ping);
        m.AddListener(&pong);
        m.QueueEvent(std::make_unique<Ev>(kA, &alive), true);
        EXPECT_FALSE(m.IsDispatching());
        EXPECT_EQ(m.GetQueuedCount(), 0u);
        // Even a dispatch cut short at the limit closes with "after", so listeners can rely on the
        // pair.
        EXPECT_EQ(ping.seen.back(), "after");
    }
    EXPECT_EQ(reports.count(), 1);
    EXPECT_EQ(delivered, Manager::kPassLimit);
    EXPECT_EQ(alive, 0);
}

// A dispatch far larger than an edit's gives its buffers back at its end; the dispatches after
// it, large or small, each deliver their own events once, in order, and delete them.
TEST(EventManager, DispatchesAfterALargeOneDeliverOnlyTheirOwnEvents)
{
    const struct {
        const char* name;
        bool repeat;
        std::vector<int> sizes; // events posted before each dispatch
    } cases[] = {
        {"large then small", false, {20000, 3, 0, 5}},
        {"small then large then small", false, {2, 9000, 1}},
        {"repeating: each event of a large pass posts one more", true, {6000, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int alive = 0;
        Manager m(false, c.repeat);
        Log l;
        int posted = 0; // answers posted in the current dispatch
        l.onEvent = [&](CQNEventT<TestEventEnum>* e) {
            // Only kA is answered, and with kB, so a repeating dispatch ends after its second
            // pass.
            if (c.repeat && e->GetID() == kA) {
                m.QueueEvent(std::make_unique<Ev>(kB, &alive));
                ++posted;
            }
        };
        m.AddListener(&l);
        for (const int size : c.sizes) {
            l.seen.clear();
            posted = 0;
            // Even positions are kA and odd ones kB. A pass of 6000 thus holds 3000 kA, and their
            // answers make a second batch of 3000; a pass of 4 leads to one of 2.
            for (int i = 0; i < size; ++i)
                m.QueueEvent(std::make_unique<Ev>(i % 2 ? kB : kA, &alive));
            m.DispatchEvents();
            std::vector<std::string> expected{"before", "batch" + std::to_string(size)};
            for (int i = 0; i < size; ++i)
                expected.push_back(i % 2 ? "ev2" : "ev1");
            // Known only after the dispatch, because the listener counts its answers while it
            // runs.
            if (posted > 0) {
                expected.push_back("batch" + std::to_string(posted));
                expected.insert(expected.end(), static_cast<std::size_t>(posted), "ev2");
            }
            expected.push_back("after");
            EXPECT_EQ(l.seen, expected);
            EXPECT_EQ(alive, 0);
            EXPECT_EQ(m.GetQueuedCount(), 0u);
        }
    }
}

// Discarding deletes the queued event without calling the listener. The next dispatch then frames
// an empty batch, whose size is the second entry, right after "before".
TEST(EventManager, DiscardDeletesUndelivered)
{
    int alive = 0;
    Manager m;
    Log l;
    m.AddListener(&l);
    m.QueueEvent(std::make_unique<Ev>(kA, &alive));
    m.DiscardEvents();
    EXPECT_EQ(alive, 0);
    m.DispatchEvents();
    EXPECT_EQ(l.seen[1], "batch0");
}

} // namespace
