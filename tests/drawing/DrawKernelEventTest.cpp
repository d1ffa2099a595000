// The draw manager's event queue: posting, flushing, re-entrancy, order and deletion.

#include "drawing/interaction/QNDDrawKernelEvent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

// Counts its own destruction, so a test sees that the queue deleted it.
class CountedEvent : public CQNDDrawKernelEventT<DKE_CLICK_ON_FREE_SPACE> {
public:
    // The counter is borrowed and written in the destructor, so it must outlive the event. The
    // tests therefore declare it before the queue, which may still hold events when it is
    // destroyed.
    explicit CountedEvent(int* deleted) : m_deleted(deleted) {}
    ~CountedEvent() override { ++*m_deleted; }

private:
    int* m_deleted;
};

// Writes every call as a word: "begin2", "event4", "end2", "before", "after".
class Recorder : public CQNDDrawKernelEventListener {
public:
    int OnBeginEvents(const EventList& events) override
    {
        calls.push_back("begin" + std::to_string(events.size()));
        return 0;
    }
    int OnEvent(Event* event) override
    {
        calls.push_back("event" + std::to_string(event->GetID()));
        // Runs after the word is written, so whatever a test does to the queue from inside the
        // callback shows up in the log behind this event.
        if (onEvent)
            onEvent(event);
        return 0;
    }
    int OnEndEvents(const EventList& events) override
    {
        calls.push_back("end" + std::to_string(events.size()));
        return 0;
    }
    int OnBeforeDispatch() override
    {
        calls.push_back("before");
        return 0;
    }
    int OnAfterDispatch() override
    {
        calls.push_back("after");
        return 0;
    }
    std::vector<std::string> calls;
    std::function<void(Event*)> onEvent;
};

TEST(DrawKernelEventQueue, PostsBeforeAFlushArriveAsOneBatchInPostingOrder)
{
    CQNDDrawKernelEventQueue queue;
    Recorder listener;
    queue.AddListener(&listener);
    // With false the event only waits in the queue; with true, as in later tests, the queue is
    // flushed within the call.
    queue.PostEvent(std::make_unique<CQNDDrawKernelEventChangeSelection>(), false);
    queue.PostEvent(std::make_unique<CQNDDrawKernelEventStartDragNDrop>(), false);
    EXPECT_TRUE(listener.calls.empty());
    queue.Flush();
    // One frame surrounds the whole batch: before and after once, begin and end once with the
    // batch size 2, and the two IDs, 11 and 16, between them in posting order.
    EXPECT_THAT(listener.calls, ElementsAre("before", "begin2", "event11", "event16", "end2", "after"));
}

TEST(DrawKernelEventQueue, PostDuringAFlushIsNeitherQueuedNorDelivered)
{
    CQNDDrawKernelEventQueue queue;
    Recorder listener;
    int deleted = 0;
    int posts = 0;
    listener.onEvent = [&](CQNDDrawKernelEvent*) {
        // Only the first event posts again, so a queue that did deliver the second one would fail
        // the checks instead of calling this handler without end.
        if (posts++ == 0)
            queue.PostEvent(std::make_unique<CountedEvent>(&deleted), true);
    };
    queue.AddListener(&listener);
    queue.PostEvent(std::make_unique<CQNDDrawKernelEventChangeSelection>(), true);

    EXPECT_EQ(deleted, 1); // discarded at once
    EXPECT_EQ(queue.GetQueuedCount(), 0u);
    listener.calls.clear();
    queue.Flush();
    // A later flush with nothing waiting still runs the full frame, and the zero sizes show that
    // the discarded post was not kept for it.
    EXPECT_THAT(listener.calls, ElementsAre("before", "begin0", "end0", "after"));
}

TEST(DrawKernelEventQueue, NestedFlushReturnsAtOnce)
{
    CQNDDrawKernelEventQueue queue;
    Recorder listener;
    listener.onEvent = [&](CQNDDrawKernelEvent*) {
        EXPECT_TRUE(queue.IsFlushing());
        queue.Flush();
    };
    queue.AddListener(&listener);
    queue.PostEvent(std::make_unique<CQNDDrawKernelEventChangeSelection>(), true);
    // A single frame shows that the inner Flush neither started a second round nor delivered the
    // current event again.
    EXPECT_THAT(listener.calls, ElementsAre("before", "begin1", "event11", "end1", "after"));
    EXPECT_FALSE(queue.IsFlushing());
}

TEST(DrawKernelEventQueue, ListenerAddedTwiceIsCalledOnce)
{
    CQNDDrawKernelEventQueue queue;
    Recorder listener;
    queue.AddListener(&listener);
    queue.AddListener(&listener);
    queue.PostEvent(std::make_unique<CQNDDrawKernelEventChangeSelection>(), true);
    EXPECT_THAT(listener.calls, ElementsAre("before", "begin1", "event11", "end1", "after"));
}

TEST(DrawKernelEventQueue, DisabledOrSuspendedListenersHearNothingAndSuspensionEnds)
{
    struct Case {
        const char* name;
        bool enabled;
        bool suspended;
        // Five calls make up one served event: before, begin, event, end and after.
        std::size_t calls;
    };
    const Case cases[] = {
        {"served", true, false, 5},
        {"disabled", false, false, 0},
        {"suspended", true, true, 0},
        {"both", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQNDDrawKernelEventQueue queue;
        Recorder listener;
        queue.AddListener(&listener);
        listener.Enable(c.enabled);
        listener.Suspend(c.suspended);
        queue.PostEvent(std::make_unique<CQNDDrawKernelEventChangeSelection>(), true);
        EXPECT_EQ(listener.calls.size(), c.calls);
        // Suspension lasts for one dispatch: the listener misses that one, and the flush itself
        // lifts the suspension, so nobody has to call Suspend(false).
        EXPECT_FALSE(listener.IsSuspended());
    }
}

TEST(DrawKernelEventQueue, DeliveredAndUndeliveredEventsAreDeleted)
{
    int deleted = 0;
    {
        // The inner scope ends the queue's life before the last check. The first event is deleted
        // by its flush even with no listener; the second waits until the queue's destructor takes
        // it, which brings the count from 1 to 2.
        CQNDDrawKernelEventQueue queue;
        queue.PostEvent(std::make_unique<CountedEvent>(&deleted), true); // no listener at all
        EXPECT_EQ(deleted, 1);
        queue.PostEvent(std::make_unique<CountedEvent>(&deleted), false);
        EXPECT_EQ(deleted, 1);
    }
    EXPECT_EQ(deleted, 2); // still queued when the queue went
}

TEST(DrawKernelEventQueue, DestroyedListenerLeavesTheQueue)
{
    CQNDDrawKernelEventQueue queue;
    {
        // The listener dies before the queue that was given its address, so its going has to take
        // it off the queue's list before the next post is dispatched.
        Recorder listener;
        queue.AddListener(&listener);
    }
    queue.PostEvent(std::make_unique<CQNDDrawKernelEventChangeSelection>(), true); // must not crash
    SUCCEED();
}

TEST(DrawKernelEvents, EachEventIsKindOfItsOwnTypeOnly)
{
    // The events stand in the same order as the IDs below, since the two lists are compared index
    // by index; a new event needs its ID at the same place.
    std::vector<std::unique_ptr<CQNDDrawKernelEvent>> events;
    events.push_back(std::make_unique<CQNDDrawKernelEventResizeDrawing>(nullptr, 1, 2));
    events.push_back(std::make_unique<CQNDDrawKernelEventMoveDrawing>());
    events.push_back(std::make_unique<CQNDDrawKernelEventBeforeEndMoving>(0, 0, 0, nullptr));
    events.push_back(std::make_unique<CQNDDrawKernelEventMovingDrawing>());
    events.push_back(std::make_unique<CQNDDrawKernelEventClickOnFreeSpace>(0, 0));
    events.push_back(std::make_unique<CQNDDrawKernelEventChangeSelection>());
    events.push_back(std::make_unique<CQNDDrawKernelEventEndUserDrag>(nullptr, nullptr, 0, 0));
    events.push_back(std::make_unique<CQNDDrawKernelEventMouseRightUp>(0, 0, nullptr));
    events.push_back(std::make_unique<CQNDDrawKernelEventAddRelation>(nullptr, nullptr));
    events.push_back(std::make_unique<CQNDDrawKernelEventStartDragNDrop>());
    const std::vector<std::int32_t> ids = {0, 1, 2, 3, 4, 11, 12, 13, 14, 16};
    ASSERT_EQ(events.size(), ids.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i]->GetID(), ids[i]);
        // Runs one past either end of the IDs and through the unused 5 to 10 and 15, so each event
        // must answer true exactly once, for its own ID.
        for (std::int32_t type = -1; type <= 17; ++type)
            EXPECT_EQ(events[i]->IsKindOf(static_cast<CQNDDrawKernelEventEnum>(type)), type == ids[i])
                << "event " << ids[i] << " asked for " << type;
    }
}

TEST(DrawKernelEvents, VetoWritesThePostersByte)
{
    // The byte belongs to the poster and the event keeps only its address, which is how Veto can
    // work on a const event and how the poster reads the answer afterwards.
    std::uint8_t veto = 0;
    const CQNDDrawKernelEventBeforeEndMoving event(3, 4, 1, &veto);
    event.Veto();
    EXPECT_EQ(veto, 1);
    const CQNDDrawKernelEventBeforeEndMoving orphan(3, 4, 1, nullptr);
    orphan.Veto(); // no byte: nothing to write, nothing to crash
}

} // namespace
