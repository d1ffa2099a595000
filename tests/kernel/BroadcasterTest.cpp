/*
 * Checks the two-way attachment between CQNBroadcaster and CQNListener: it can be made from either
 * side, and detaching or destroying one side clears it from the other. The first tests fix how a
 * notification travels, in address order and up to the first listener that handles it or on to
 * all, and what happens when listeners come, go or die while it is under way. The later tests
 * build large attachment sets, with reserved room or by random steps, and compare them with plain
 * standard containers that serve as the model.
 */
#include "kernel/QNBroadcaster.h"
#include "kernel/QNNotification.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

// A listener whose reaction each test supplies as a function. Without one it returns false, which
// means not handled, so a sending goes on to the next listener.
class Recorder : public CQNListener {
public:
    std::function<bool(Recorder&, CQNNotification*)> onNotify;
    int calls = 0;
    bool busySeen = false;

    bool OnNotify(CQNBroadcaster*, CQNNotification* n) override
    {
        // Both members are set before onNotify runs, because the reaction may destroy this
        // recorder and no member may be touched after that.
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
    // The same pair attached again from the other side, which must not count twice. The null
    // listener after it is ignored as well.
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
    // The middle listener handles everything. SendNotification then stops there and leaves the
    // counts at 1, 1, 0, while the broadcast ignores the answer and raises them to 2, 2, 1.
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
    // Would report the notification as handled if it were called, so the false below shows that
    // the disabled listener was passed over.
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
        // Runs in both broadcasts. The first attaches late, which is not told yet; the second
        // repeats the attachment without effect and reaches late once.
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
    // Kept outside the victim so that it can still be read after the victim is destroyed.
    int victimCalls = 0;
    victim->onNotify = [&](Recorder&, CQNNotification*) {
        ++victimCalls;
        return false;
    };
    // Takes the third array member out so that the separately allocated victim is the third
    // listener.
    b.RemoveListener(&t->r[2]);
    b.AddListener(victim.get());
    // The victim's place in the order depends on where the heap put it. Above the first listener
    // it is destroyed before its turn and gets 0 calls; below, it is told first and gets 1. The
    // comparison is made now because the reaction resets the pointer.
    const bool victimAfterFirst = victim.get() > &t->r[0];
    t->r[0].onNotify = [&](Recorder&, CQNNotification*) {
        b.RemoveListener(&t->r[1]);
        victim.reset();
        return false;
    };
    b.BroadcastNotification(nullptr);
    EXPECT_EQ(t->r[1].calls, 0);
    EXPECT_EQ(victimCalls, victimAfterFirst ? 0 : 1);
    // Only the first listener is left: the second was detached and the victim detached itself when
    // destroyed.
    EXPECT_EQ(b.GetListenerCount(), 1u);
}

TEST(Broadcaster, ListenerDestroyingItselfInsideOnNotify)
{
    CQNBroadcaster b;
    // Allocated with new because the reaction deletes it. The broadcaster must not use the
    // listener again after OnNotify returns.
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
        // One listener on two broadcasters, so its end has to clear an entry in each of them.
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
    // CQNResponder is a listener and a broadcaster in one object, which makes attaching it to
    // itself possible to ask for.
    struct Both : CQNResponder {
        int calls = 0;
        bool OnNotify(CQNBroadcaster*, CQNNotification*) override
        {
            ++calls;
            return false;
        }
    };
    auto both = std::make_unique<Both>();
    // Self-attachment is asked for from both sides and ignored by both, so a broadcast by this
    // object does not come back to it.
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
    // The object leaves in both roles at once: heard loses a broadcaster and teller loses a
    // listener.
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
    // Recorded inside OnNotify, the only place in this test where the answer should be true; the
    // checks around the broadcast expect false.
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
    // A responder answers to both of its bases, so a kind test must follow each of the two
    // inheritance paths.
    EXPECT_TRUE(responder.IsKindOf(&QN_CLASS_RECORD(CQNListener)));
    EXPECT_TRUE(responder.IsKindOf(&QN_CLASS_RECORD(CQNBroadcaster)));
}

// The attachment sets against plain ordered sets over random histories: a draw manager hears
// tens of thousands of drawings and a shared style tells as many, so the sets grow well past
// the few entries most objects hold (their index rebuilt several times over), shrink again and
// lose peers that are destroyed.
// Room reserved ahead (a load counts its attachments first), before any attachment or after
// some, more or less than then attached: the sets find, tell, order and drop their peers as
// sets grown one attachment at a time do.
TEST(Broadcaster, ReservedSetsBehaveAsGrownOnes)
{
    // Room is reserved, some peers attach, room is reserved again and the rest attach. In {4, 0,
    // 0, 100} the sets outgrow their room, in {1000, 700, 3000, 900} much of it stays empty, and
    // in {40, 10, 0, 40} a later request for 0 must not disturb the 10 already attached.
    struct Case {
        std::size_t reserveFirst;
        std::size_t attachFirst;
        std::size_t reserveThen;
        std::size_t attachInAll;
    } const cases[] = {{3, 0, 0, 3}, {2, 2, 5, 5}, {40, 10, 0, 40}, {0, 20, 600, 500}, {1000, 700, 3000, 900}, {4, 0, 0, 100}};
    for (const Case& c : cases) {
        // Two sets are tested side by side: the listeners of told and the broadcasters of hearer.
        // Each index adds one peer to both.
        CQNBroadcaster told;
        Recorder hearer;
        std::vector<std::unique_ptr<Recorder>> listeners(c.attachInAll);
        std::vector<std::unique_ptr<CQNBroadcaster>> broadcasters(c.attachInAll);
        told.ReserveListeners(c.reserveFirst);
        hearer.ReserveBroadcasters(c.reserveFirst);
        const auto attach = [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) {
                listeners[i] = std::make_unique<Recorder>();
                told.AddListener(listeners[i].get());
                broadcasters[i] = std::make_unique<CQNBroadcaster>();
                broadcasters[i]->AddListener(&hearer);
            }
        };
        attach(0, c.attachFirst);
        told.ReserveListeners(c.reserveThen);
        hearer.ReserveBroadcasters(c.reserveThen);
        attach(c.attachFirst, c.attachInAll);
        std::vector<const CQNListener*> kept;
        // Every third peer leaves, starting at index 1; with 3 attached, 0 and 2 stay. The kept
        // list grows by index, which is the order of joining.
        for (std::size_t i = 0; i < c.attachInAll; ++i)
            if (i % 3 == 1) {
                told.RemoveListener(listeners[i].get());
                // Detaches from the broadcaster's side, yet it is hearer's own set that must lose
                // the entry.
                broadcasters[i]->RemoveListener(&hearer);
            } else {
                kept.push_back(listeners[i].get());
            }
        EXPECT_EQ(told.GetListenerCount(), kept.size()) << c.attachInAll;
        EXPECT_EQ(hearer.GetBroadcasterCount(), kept.size()) << c.attachInAll;
        std::vector<const CQNListener*> inJoinOrder;
        told.ForEachListenerInJoinOrder([&](CQNListener* l) { inJoinOrder.push_back(l); });
        // Removals from the middle must close up without changing the order of those that stay.
        EXPECT_EQ(inJoinOrder, kept) << c.attachInAll;
        for (std::size_t i = 0; i < c.attachInAll; ++i) {
            EXPECT_EQ(told.HasListener(listeners[i].get()), i % 3 != 1) << c.attachInAll << " at " << i;
            EXPECT_EQ(broadcasters[i]->HasListener(&hearer), i % 3 != 1) << c.attachInAll << " at " << i;
        }
        told.BroadcastNotification(nullptr);
        for (std::size_t i = 0; i < c.attachInAll; ++i)
            EXPECT_EQ(listeners[i]->calls, i % 3 != 1 ? 1 : 0) << c.attachInAll << " at " << i;
        // Destroying either side still detaches both.
        listeners.clear();
        // Empties the other set: the listeners cleared before were the peers of told, these are
        // the peers of hearer.
        broadcasters.clear();
        EXPECT_EQ(told.GetListenerCount(), 0u);
        EXPECT_EQ(hearer.GetBroadcasterCount(), 0u);
    }
}

TEST(Broadcaster, RandomAttachmentsMatchPlainSetsSmallAndLarge)
{
    // Notes, in the order told, who heard a sending.
    struct Heard : CQNListener {
        // Null during the random steps and set only for the final check, where all listeners of a
        // case write into one list.
        std::vector<const CQNListener*>* reached = nullptr;
        bool OnNotify(CQNBroadcaster*, CQNNotification*) override
        {
            if (reached)
                reached->push_back(this);
            return false;
        }
    };
    struct Case {
        std::size_t broadcasters;
        std::size_t listeners;
    } const cases[] = {{3, 3}, {4, 40}, {4, 300}, {300, 4}, {1, 2000}, {2000, 1}};
    for (const Case& c : cases) {
        const std::size_t listenerCount = c.listeners;
        // Seeded from the sizes of the case, 3003 for {3, 3}, so a failing history repeats on the
        // next run.
        std::mt19937 random(static_cast<unsigned>(c.broadcasters * 1000 + c.listeners));
        std::vector<std::unique_ptr<CQNBroadcaster>> broadcasters(c.broadcasters);
        std::vector<std::unique_ptr<Heard>> listeners(c.listeners);
        for (auto& b : broadcasters)
            b = std::make_unique<CQNBroadcaster>();
        for (auto& l : listeners)
            l = std::make_unique<Heard>();
        std::set<std::pair<const CQNBroadcaster*, const CQNListener*>> expected;
        // Each broadcaster's listeners in the order they joined (a stored form keeps it).
        std::map<const CQNBroadcaster*, std::vector<const CQNListener*>> joined;
        for (int step = 0; step < 3000; ++step) {
            auto& b = broadcasters[random() % broadcasters.size()];
            auto& l = listeners[random() % listeners.size()];
            // Of ten values, 0 to 2 attach from the broadcaster, 3 to 5 attach from the listener,
            // 6 to 8 detach, and 9 replaces a listener or a broadcaster with a new one.
            const unsigned op = random() % 10;
            if (op < 6) {
                if (op < 3)
                    b->AddListener(l.get());
                else
                    l->AddBroadcaster(b.get());
                // The insertion fails for a pair that is already attached, so a repeated
                // attachment keeps its first place in the join order.
                if (expected.insert({b.get(), l.get()}).second)
                    joined[b.get()].push_back(l.get());
            } else if (op < 9) {
                b->RemoveListener(l.get());
                expected.erase({b.get(), l.get()});
                std::erase(joined[b.get()], l.get());
                // A listener that heard many and now hears few moves into a smaller set.
                l->CompactBroadcasters();
            } else if (random() % 2) {
                // The model forgets the old listener before it is destroyed. A later object may
                // get the same address and would otherwise inherit its attachments.
                std::erase_if(expected, [&](const auto& pair) { return pair.second == l.get(); });
                for (auto& [_, order] : joined)
                    std::erase(order, l.get());
                l = std::make_unique<Heard>();
            } else {
                std::erase_if(expected, [&](const auto& pair) { return pair.first == b.get(); });
                joined.erase(b.get());
                b = std::make_unique<CQNBroadcaster>();
            }
        }
        std::map<const CQNBroadcaster*, std::vector<const CQNListener*>> toldBy;
        std::map<const CQNListener*, std::vector<CQNBroadcaster*>> heardBy;
        // The set is sorted by broadcaster and then by listener, so each list built here comes out
        // in address order. The binary search and the comparisons below rely on that.
        for (const auto& [b, l] : expected) {
            toldBy[b].push_back(l);
            heardBy[l].push_back(const_cast<CQNBroadcaster*>(b));
        }
        for (const auto& b : broadcasters) {
            const std::vector<const CQNListener*>& told = toldBy[b.get()];
            EXPECT_EQ(b->GetListenerCount(), told.size()) << listenerCount;
            // A broadcast reaches every attached listener once, in address order.
            std::vector<const CQNListener*> reached;
            for (const auto& l : listeners) {
                EXPECT_EQ(b->HasListener(l.get()), std::binary_search(told.begin(), told.end(), l.get()));
                // Set on attached and unattached listeners alike, so a notification to a wrong one
                // would show in the list too.
                l->reached = &reached;
            }
            b->BroadcastNotification(nullptr);
            EXPECT_EQ(reached, told) << listenerCount;
            std::vector<const CQNListener*> inJoinOrder;
            b->ForEachListenerInJoinOrder([&](CQNListener* l) { inJoinOrder.push_back(l); });
            EXPECT_EQ(inJoinOrder, joined[b.get()]) << listenerCount;
        }
        for (const auto& l : listeners) {
            std::vector<CQNBroadcaster*> heard = heardBy[l.get()];
            // The listener's side is checked as well: its broadcasters come in address order and
            // match the same model.
            EXPECT_EQ(l->GetBroadcasters(), heard) << listenerCount;
            EXPECT_EQ(l->GetBroadcasterCount(), heard.size());
        }
    }
}

} // namespace
