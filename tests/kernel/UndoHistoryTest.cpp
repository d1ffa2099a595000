// Random edit sequences against a reference history of whole states.
#include "TestModel.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using kt::Model;
using kt::Thing;
using kt::ThingProp;

using AliveState = std::map<std::int32_t, kt::ThingFields>;

// Deleted things are left out, so undoing a creation compares equal to the state before it even if
// the object still exists as a dead one. The map holds field values, which lets whole states be
// compared with ==.
AliveState Alive(Model& m)
{
    AliveState alive;
    for (const auto& [id, entry] : m.State())
        if (entry.first)
            alive[id] = entry.second;
    return alive;
}

// The object table also holds objects that are not things, which the cast filters out. The list is
// valid only until the next edit creates or deletes something, so the caller rebuilds it for each
// edit.
std::vector<Thing*> AliveThings(Model& m)
{
    std::vector<Thing*> things;
    for (const auto& [id, object] : m.objects().GetObjects())
        if (auto* t = dynamic_cast<Thing*>(object); t && t->IsAlive())
            things.push_back(t);
    return things;
}

// withoutHistory: now and then an update commits without an undo step (as a load does); the
// history then starts again from its state.
void RunRandomHistory(unsigned seed, bool withoutHistory)
{
    {
        Model m;
        const std::size_t limit = seed == 3 ? 5 : 0; // one run under a level limit
        ASSERT_TRUE(m.undo.SetLimit(static_cast<std::int32_t>(limit)));
        // A fixed seed makes mt19937 give the same sequence on every run, so the seed and step
        // printed by a failed check are enough to reproduce it.
        std::mt19937 random(seed);
        // The starting state is entry 0, so the history holds one state more than there are undo
        // steps.
        std::vector<AliveState> history{Alive(m)};
        std::size_t at = 0; // history[at] is the state now
        for (int step = 0; step < 600; ++step) {
            // Out of ten values, six make an update, two undo and two redo.
            const int op = static_cast<int>(random() % 10);
            if (op < 6) {
                // One update of a few random edits, sometimes cancelled.
                const AliveState before = Alive(m);
                const bool cancel = random() % 8 == 0;
                // Without withoutHistory the second draw is skipped, so the same seed leads to
                // different edits in the two tests.
                const bool bare = withoutHistory && random() % 10 == 0;
                {
                    // The bracket has its own scope because the update closes in its destructor;
                    // the state read after the scope is the committed or cancelled result.
                    CQNUpdateBracket<CQNKernel> update(*m.kernel);
                    if (bare)
                        m.undo.CommitWithoutHistory();
                    const int edits = 1 + static_cast<int>(random() % 4);
                    for (int e = 0; e < edits; ++e) {
                        std::vector<Thing*> things = AliveThings(m);
                        const int kind = static_cast<int>(random() % 6);
                        // With nothing alive a thing must be created, since the other kinds take a
                        // remainder by the size of the list.
                        if (kind == 0 || things.empty()) {
                            auto* t = static_cast<Thing*>(m.objects().CreateObject(kt::kThingID));
                            // Only the values 0 to 4 occur, so an edit often writes the value
                            // already there and an update may change nothing.
                            t->GetStateT<ThingProp>()->value = static_cast<int>(random() % 5);
                        } else if (kind == 1) {
                            things[random() % things.size()]->MarkDeleted();
                        } else {
                            Thing* t = things[random() % things.size()];
                            t->GetStateT<ThingProp>()->value = static_cast<int>(random() % 5);
                            if (kind == 2)
                                t->GetStateT<ThingProp>()->name += 'x';
                        }
                    }
                    if (cancel)
                        update.Cancel();
                }
                const AliveState after = Alive(m);
                // Cancel is tested before bare: a cancelled update must leave the history alone
                // even if it was also to commit without history.
                if (cancel) {
                    ASSERT_EQ(after, before) << "seed " << seed << " step " << step;
                } else if (bare) {
                    history.assign(1, after);
                    at = 0;
                } else if (after != before) {
                    // A new step discards what could be redone. With five states and at = 2, the
                    // resize keeps states 0 to 2, the new state becomes entry 3 and at becomes 3.
                    // An update that changed nothing does not get here and keeps the redo steps.
                    history.resize(at + 1);
                    history.push_back(after);
                    ++at;
                    // Under the limit of 5 the seventh state makes six steps, so the oldest state
                    // goes and at falls from 6 back to 5.
                    if (limit && history.size() - 1 > limit) {
                        history.erase(history.begin());
                        --at;
                    }
                }
                ASSERT_EQ(static_cast<std::size_t>(m.undo.GetUndoCount()), at) << "seed " << seed << " step " << step;
            } else if (op < 8) {
                // At the oldest state Undo returns false and at stays, so the check then demands
                // that the failed call changed nothing. Redo is treated alike at the newest state.
                if (m.undo.Undo())
                    --at;
                ASSERT_EQ(Alive(m), history[at]) << "seed " << seed << " step " << step;
            } else {
                if (m.undo.Redo())
                    ++at;
                ASSERT_EQ(Alive(m), history[at]) << "seed " << seed << " step " << step;
            }
        }
        // Once the history is forgotten, a live object holds its committed and current
        // records (one shared record if not written since a commit without history) and a
        // deleted one none.
        m.undo.ClearAll();
        for (const auto& [id, object] : m.objects().GetObjects())
            if (auto* t = dynamic_cast<Thing*>(object)) {
                const std::size_t expected =
                    !t->IsAlive() ? 0u : t->GetCurrentRecord() == t->GetCommittedRecord() ? 1u : 2u;
                EXPECT_EQ(t->GetRecordCount(), expected) << "object " << id;
                // When each commit went through the history, the shared record must not occur, so
                // the looser count above is tightened to exactly two.
                if (!withoutHistory) {
                    EXPECT_EQ(t->GetRecordCount(), t->IsAlive() ? 2u : 0u) << "object " << id;
                }
            }
    }
}

TEST(UndoHistory, RandomEditsUndoAndRedoToRecordedStates)
{
    for (unsigned seed : {1u, 2u, 3u})
        RunRandomHistory(seed, false);
}

TEST(UndoHistory, RandomEditsWithCommitsWithoutHistoryUndoAndRedoToRecordedStates)
{
    for (unsigned seed : {1u, 2u, 3u, 4u})
        RunRandomHistory(seed, true);
}

} // namespace
