// Updates that write hundreds of objects in random order: their steps restore the states copied
// before, and undo and redo restore the objects in registration order (redo) or its reverse
// (undo), whatever order the update wrote them in.
#include "TestModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace state_undo_large_step {

using kt::Model;
using kt::Thing;
using kt::ThingProp;

using AliveState = std::map<std::int32_t, kt::ThingFields>;

struct Registry {
    std::map<const CQNStateUndoObject*, std::size_t> order; // creation count, newest wins
    std::vector<Thing*> alive;
    std::size_t made = 0;

    Thing* Make(Model& m, int value)
    {
        auto* t = static_cast<Thing*>(m.objects().CreateObject(kt::kThingID));
        t->GetStateT<ThingProp>()->value = value;
        order[t] = made++;
        return t;
    }
    void Refresh(Model& m)
    {
        alive.clear();
        for (const auto& [id, object] : m.objects().GetObjects())
            if (auto* t = dynamic_cast<Thing*>(object); t && t->IsAlive())
                alive.push_back(t);
    }
};

// True when the restore list runs in creation order (descending for an undo).
bool InRegistrationOrder(const Registry& r, const CQNStateRestoreList& restored, bool undo)
{
    std::vector<std::size_t> order;
    for (const auto& [kind, object] : restored)
        order.push_back(r.order.at(object));
    return undo ? std::is_sorted(order.rbegin(), order.rend()) : std::is_sorted(order.begin(), order.end());
}

void RunLargeSteps(unsigned seed, std::int32_t limit)
{
    Model m;
    ASSERT_TRUE(m.undo.SetLimit(limit));
    std::mt19937 random(seed);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    Registry r;
    {
        CQNUpdateBracket<CQNKernel> update(*m.kernel);
        // More objects than one digit of the registration count orders.
        for (int i = 0; i < 2100; ++i)
            r.Make(m, i % 7);
    }
    m.undo.ClearAll();
    std::vector<AliveState> history{m.Alive()};
    std::size_t at = 0;
    const auto expectedUndoCount = [&] { return static_cast<std::int32_t>(at); };
    for (int step = 0; step < 120; ++step) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
        const std::size_t op = pick(10);
        if (op < 5) {
            const AliveState before = m.Alive();
            const bool cancel = pick(6) == 0;
            {
                CQNUpdateBracket<CQNKernel> update(*m.kernel);
                r.Refresh(m);
                std::shuffle(r.alive.begin(), r.alive.end(), random);
                const std::size_t writes = std::min(r.alive.size(), 200 + pick(500));
                for (std::size_t i = 0; i < writes; ++i) {
                    Thing* t = r.alive[i];
                    switch (pick(12)) {
                    case 0: t->MarkDeleted(); break;
                    case 1: t->GetStateT<ThingProp>()->name += 'x'; break;
                    default: t->GetStateT<ThingProp>()->value = static_cast<int>(pick(5)); break;
                    }
                }
                for (std::size_t i = pick(40); i > 0; --i) {
                    Thing* t = r.Make(m, static_cast<int>(pick(5)));
                    if (pick(5) == 0)
                        t->MarkDeleted();
                }
                if (cancel)
                    update.Cancel();
            }
            const AliveState after = m.Alive();
            if (cancel) {
                ASSERT_EQ(after, before);
            } else if (after != before) {
                history.resize(at + 1);
                history.push_back(after);
                ++at;
                if (limit && history.size() - 1 > static_cast<std::size_t>(limit)) {
                    history.erase(history.begin());
                    --at;
                }
            }
        } else if (op < 7) {
            if (m.undo.Undo()) {
                --at;
                ASSERT_TRUE(InRegistrationOrder(r, m.undo.GetRestoreList(), true));
            }
            ASSERT_EQ(m.Alive(), history[at]);
        } else if (op < 9) {
            if (m.undo.Redo()) {
                ++at;
                ASSERT_TRUE(InRegistrationOrder(r, m.undo.GetRestoreList(), false));
            }
            ASSERT_EQ(m.Alive(), history[at]);
        } else {
            m.undo.ClearAll();
            history = {history[at]};
            at = 0;
        }
        ASSERT_EQ(m.undo.GetUndoCount(), expectedUndoCount());
        ASSERT_EQ(m.undo.GetUndoCount() + m.undo.GetRedoCount(), static_cast<std::int32_t>(history.size() - 1));
    }
    // The history forgotten, a live object holds its committed and current records, a
    // deleted one none.
    m.undo.ClearAll();
    for (const auto& [id, object] : m.objects().GetObjects())
        if (auto* t = dynamic_cast<Thing*>(object)) {
            EXPECT_EQ(t->GetRecordCount(), t->IsAlive() ? 2u : 0u) << "object " << id;
        }
}

TEST(StateUndoLargeStep, RandomLargeUpdatesUndoAndRedoToCopiedStatesInRegistrationOrder)
{
    for (unsigned seed : {11u, 12u})
        RunLargeSteps(seed, 0);
    RunLargeSteps(13u, 4);
}

// An update begun while undo was switched off has no macro to collect its changes: each
// object's change then lands on the undo stack by itself.
TEST(StateUndoLargeStep, UpdateBegunWithUndoOffFilesAStepPerObject)
{
    Model m;
    Thing* a = m.Create(1);
    Thing* b = m.Create(1);
    m.undo.ClearAll();
    m.undo.Disable();
    {
        CQNUpdateBracket<CQNKernel> update(*m.kernel);
        m.undo.Enable();
        a->GetStateT<ThingProp>()->value = 2;
        b->GetStateT<ThingProp>()->value = 3;
    }
    ASSERT_EQ(m.undo.GetUndoCount(), 2);
    ASSERT_TRUE(m.undo.Undo());
    EXPECT_EQ(a->Value(), 2);
    EXPECT_EQ(b->Value(), 1);
    ASSERT_TRUE(m.undo.Undo());
    EXPECT_EQ(a->Value(), 1);
}

} // namespace state_undo_large_step
