#include "kernel/QNBroadcaster.h"
#include "kernel/QNNotification.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

class Recorder : public CQNListener {
public:
    std::function<bool(Recorder&, CQNNotification*)> onNotify;
    int calls = 0;
    bool busySeen = false;

    bool OnNotify(CQNBroadcaster*, CQNNotification* n) override
    {
        ++calls;
        busySeen = IsNotifying();
        return onNotify ? onNotify(*this, n) : false;
    }
};

// Three listeners in one array, so their addresses (the set's order) increase.
struct Three {
    Recorder r[3];
};

TEST(Broadcaster, AttachmentIsTwoWayAndIdempotent)
{
    CQNBroadcaster b;
    Recorder l;
    b.AddListener(&l);
    l.AddBroadcaster(&b);
    b.AddListener(nullptr);
    EXPECT_EQ(b.GetListenerCount(), 1u);
    EXPECT_EQ(l.GetBroadcasters().size(), 1u);
    Recorder other;
    b.RemoveListener(&other); // not attached: nothing
    b.RemoveListener(&l);
    EXPECT_EQ(b.GetListenerCount(), 0u);
    EXPECT_TRUE(l.GetBroadcasters().empty());
}

TEST(Broadcaster, SendStopsAtFirstHandledBroadcastReachesAll)
{
    CQNBroadcaster b;
    EXPECT_FALSE(b.SendNotification(nullptr));
    Three t;
    for (Recorder& r : t.r)
        b.AddListener(&r);
    t.r[1].onNotify = [](Recorder&, CQNNotification*) { return true; };
    EXPECT_TRUE(b.SendNotification(nullptr));
    EXPECT_EQ(t.r[0].calls, 1);
    EXPECT_EQ(t.r[1].calls, 1);
    EXPECT_EQ(t.r[2].calls, 0);
    b.BroadcastNotification(nullptr);
    EXPECT_EQ(t.r[0].calls, 2);
    EXPECT_EQ(t.r[1].calls, 2);
    EXPECT_EQ(t.r[2].calls, 1);
}

TEST(Broadcaster, DisabledListenersAreSkipped)
{
    CQNBroadcaster b;
    Recorder l;
    l.onNotify = [](Recorder&, CQNNotification*) { return true; };
    l.Enable(false);
    b.AddListener(&l);
    EXPECT_FALSE(b.SendNotification(nullptr));
    EXPECT_EQ(l.calls, 0);
}

TEST(Broadcaster, ListenerAddedDuringSendingWaitsForNextOne)
{
    CQNBroadcaster b;
    Recorder first, late;
    first.onNotify = [&](Recorder&, CQNNotification*) {
        b.AddListener(&late);
        return false;
    };
    b.AddListener(&first);
    b.BroadcastNotification(nullptr);
    EXPECT_EQ(late.calls, 0);
    b.BroadcastNotification(nullptr);
    EXPECT_EQ(late.calls, 1);
}

TEST(Broadcaster, ListenerRemovedOrDestroyedDuringSendingIsNotCalled)
{
    CQNBroadcaster b;
    auto t = std::make_unique<Three>();
    for (Recorder& r : t->r)
        b.AddListener(&r);
    // The first listener detaches the second and destroys the third (held separately).
    auto victim = std::make_unique<Recorder>();
    int victimCalls = 0;
    victim->onNotify = [&](Recorder&, CQNNotification*) {
        ++victimCalls;
        return false;
    };
    b.RemoveListener(&t->r[2]);
    b.AddListener(victim.get());
    const bool victimAfterFirst = victim.get() > &t->r[0];
    t->r[0].onNotify = [&](Recorder&, CQNNotification*) {
        b.RemoveListener(&t->r[1]);
        victim.reset();
        return false;
    };
    b.BroadcastNotification(nullptr);
    EXPECT_EQ(t->r[1].calls, 0);
    EXPECT_EQ(victimCalls, victimAfterFirst ? 0 : 1);
    EXPECT_EQ(b.GetListenerCount(), 1u);
}

TEST(Broadcaster, ListenerDestroyingItselfInsideOnNotify)
{
    CQNBroadcaster b;
    auto* self = new Recorder;
    self->onNotify = [](Recorder& r, CQNNotification*) {
        delete &r;
        return false;
    };
    b.AddListener(self);
    b.BroadcastNotification(nullptr);
    EXPECT_EQ(b.GetListenerCount(), 0u);
}

TEST(Broadcaster, DestroyingEitherSideDetachesBoth)
{
    auto b1 = std::make_unique<CQNBroadcaster>();
    CQNBroadcaster b2;
    {
        Recorder l;
        b1->AddListener(&l);
        b2.AddListener(&l);
    }
    EXPECT_EQ(b1->GetListenerCount(), 0u);
    EXPECT_EQ(b2.GetListenerCount(), 0u);
    Recorder l;
    b1->AddListener(&l);
    b1.reset();
    EXPECT_TRUE(l.GetBroadcasters().empty());
}

TEST(Broadcaster, AnObjectThatIsBothNeverListensToItself)
{
    struct Both : CQNResponder {
        int calls = 0;
        bool OnNotify(CQNBroadcaster*, CQNNotification*) override
        {
            ++calls;
            return false;
        }
    };
    auto both = std::make_unique<Both>();
    both->AddListener(both.get());
    both->AddBroadcaster(both.get());
    EXPECT_EQ(both->GetListenerCount(), 0u);
    EXPECT_TRUE(both->GetBroadcasters().empty());
    both->BroadcastNotification(nullptr);
    EXPECT_EQ(both->calls, 0);
    // Others attach both ways as before, and the object's end detaches them.
    Recorder heard;
    CQNBroadcaster teller;
    both->AddListener(&heard);
    teller.AddListener(both.get());
    both->BroadcastNotification(nullptr);
    teller.BroadcastNotification(nullptr);
    EXPECT_EQ(heard.calls, 1);
    EXPECT_EQ(both->calls, 1);
    both.reset();
    EXPECT_TRUE(heard.GetBroadcasters().empty());
    EXPECT_EQ(teller.GetListenerCount(), 0u);
}

TEST(Broadcaster, IsNotifyingOnlyInsideOwnCall)
{
    CQNBroadcaster b;
    Recorder l;
    b.AddListener(&l);
    EXPECT_FALSE(l.IsNotifying());
    b.BroadcastNotification(nullptr);
    EXPECT_TRUE(l.busySeen);
    EXPECT_FALSE(l.IsNotifying());
}

TEST(Notification, MessageClassesAnswerTheirRecords)
{
    CQNNotificationMessage m(3, 7, 9);
    EXPECT_TRUE(m.IsKindOf(&QN_CLASS_RECORD(CQNNotification)));
    EXPECT_FALSE(m.IsKindOf(&QN_CLASS_RECORD(CQNNotificationMouse)));
    EXPECT_EQ(m.GetCode(), 3);
    struct Responder : CQNResponder {
        bool OnNotify(CQNBroadcaster*, CQNNotification*) override { return false; }
    } responder;
    EXPECT_TRUE(responder.IsKindOf(&QN_CLASS_RECORD(CQNListener)));
    EXPECT_TRUE(responder.IsKindOf(&QN_CLASS_RECORD(CQNBroadcaster)));
}

} // namespace
