#include "TestModel.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

using kt::Model;
using kt::Thing;
using kt::ThingProp;

class StateUndo : public ::testing::Test {
protected:
    Model m;
    CQNStateUndoManager& undo = m.undo;
};

TEST_F(StateUndo, CreationUndoesToDeletedAndRedoesWithValues)
{
    Thing* t = m.Create(7);
    ASSERT_EQ(undo.GetUndoCount(), 1);
    ASSERT_TRUE(undo.Undo());
    EXPECT_TRUE(t->IsDeleted());
    EXPECT_EQ(t->ReadState(), nullptr);
    ASSERT_TRUE(undo.Redo());
    EXPECT_FALSE(t->IsDeleted());
    EXPECT_EQ(t->Value(), 7);
    EXPECT_EQ(t->restoredKinds, (std::vector<std::int32_t>{3, 1}));
}

TEST_F(StateUndo, ChangesOfOneUpdateAreOneCommand)
{
    Thing* t = m.Create(1);
    {
        CQNUpdateBracket<CQNKernel> update(*m.kernel);
        t->SetValue(2);
        t->SetValue(3);
    }
    EXPECT_EQ(undo.GetUndoCount(), 2);
    auto* macro = dynamic_cast<CQNMacroCommand*>(undo.GetUndoCommand());
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(macro->GetCount(), 1u);
    undo.Undo();
    EXPECT_EQ(t->Value(), 1);
    EXPECT_EQ(t->restoredKinds, (std::vector<std::int32_t>{2}));
}

TEST_F(StateUndo, ChangeSetBackGivesNoUndoStep)
{
    Thing* t = m.Create(1);
    {
        CQNUpdateBracket<CQNKernel> update(*m.kernel);
        t->SetValue(5);
        t->SetValue(1);
    }
    EXPECT_EQ(undo.GetUndoCount(), 1);
}

TEST_F(StateUndo, DeletionKeepsObjectAndUndoRevivesIt)
{
    Thing* t = m.Create(4);
    const std::int32_t id = t->GetID();
    {
        CQNUpdateBracket<CQNKernel> update(*m.kernel);
        t->GetStateT<ThingProp>()->value = 9; // written, then deleted in the same update
        t->MarkDeleted();
    }
    EXPECT_EQ(m.objects().FindObject(id), t);
    EXPECT_FALSE(t->IsAlive());
    undo.Undo();
    EXPECT_TRUE(t->IsAlive());
    EXPECT_EQ(t->Value(), 4);
    EXPECT_EQ(undo.GetRestoreList().size(), 1u);
    EXPECT_EQ(undo.GetRestoreList()[0].first, 1);
    undo.Redo();
    EXPECT_FALSE(t->IsAlive());
}

TEST_F(StateUndo, CancelRemovesNewObjectsAndRestoresChanged)
{
    Thing* old = m.Create(1);
    const std::size_t objects = m.objects().GetObjectCount();
    {
        CQNUpdateBracket<CQNKernel> update(*m.kernel);
        m.objects().CreateObject(kt::kThingID);
        old->SetValue(8);
        update.Cancel();
    }
    EXPECT_EQ(m.objects().GetObjectCount(), objects);
    EXPECT_EQ(old->Value(), 1);
    EXPECT_EQ(undo.GetUndoCount(), 1);
    old->SetValue(2);
    EXPECT_EQ(undo.GetUndoCount(), 2);
}

TEST_F(StateUndo, ObjectMadeOutsideUpdateIsNeverRecorded)
{
    auto* t = static_cast<Thing*>(m.objects().CreateObject(kt::kThingID));
    EXPECT_EQ(t->GetUndoManager(), nullptr);
    t->SetValue(3);
    EXPECT_EQ(undo.GetUndoCount(), 0);
    EXPECT_EQ(t->Value(), 3);
}

TEST_F(StateUndo, NewEditAfterUndoClearsRedoAndItsRecords)
{
    Thing* t = m.Create(0);
    t->SetValue(1);
    // History: the creation and one change. After undo, undo and a new edit it has the same
    // shape again, so it must hold the same number of records.
    const std::size_t baseline = m.RecordCount();
    t->SetValue(2);
    undo.Undo();
    undo.Undo();
    t->SetValue(3);
    EXPECT_FALSE(undo.HasRedo());
    EXPECT_EQ(undo.GetUndoCount(), 2);
    EXPECT_EQ(m.RecordCount(), baseline);
}

TEST_F(StateUndo, RedoShowsItsOwnValues)
{
    Thing* t = m.Create(0);
    t->SetValue(1);
    t->SetValue(2);
    undo.Undo();
    undo.Undo();
    EXPECT_EQ(t->Value(), 0);
    undo.Redo();
    EXPECT_EQ(t->Value(), 1);
    undo.Redo();
    EXPECT_EQ(t->Value(), 2);
    // Edits after a redo never reach the recorded records.
    t->SetValue(5);
    undo.Undo();
    undo.Undo();
    EXPECT_EQ(t->Value(), 1);
    undo.Redo();
    EXPECT_EQ(t->Value(), 2);
}

TEST_F(StateUndo, ObjectMadeAndDeletedInOneUpdateLeavesNothing)
{
    const std::size_t objects = m.objects().GetObjectCount();
    {
        CQNUpdateBracket<CQNKernel> update(*m.kernel);
        auto* t = static_cast<Thing*>(m.objects().CreateObject(kt::kThingID));
        t->GetStateT<ThingProp>()->value = 1;
        t->MarkDeleted();
    }
    EXPECT_EQ(m.objects().GetObjectCount(), objects);
    EXPECT_EQ(undo.GetUndoCount(), 0);
}

TEST_F(StateUndo, LevelLimitFreesRecordsOfDroppedCommands)
{
    Thing* t = m.Create(0);
    ASSERT_TRUE(undo.SetLimit(2));
    t->SetValue(1);
    t->SetValue(2); // from here on every step drops one
    const std::size_t steady = m.RecordCount();
    for (int v = 3; v < 20; ++v)
        t->SetValue(v);
    EXPECT_EQ(undo.GetUndoCount(), 2);
    EXPECT_EQ(m.RecordCount(), steady);
}

// Records are found by id both among those the object points at (committed, current) and
// among those only the history names; a released id and ids never filed find nothing.
TEST_F(StateUndo, RecordLookupAnswersEveryIdTheObjectHolds)
{
    Thing* t = m.Create(0); // record 1 committed, 2 current
    t->SetValue(1);         // 2 committed, 3 current
    t->SetValue(2);         // 3 committed, 4 current
    undo.Undo();            // 2 committed again, 4 (named by nothing else) current with 2's values
    ASSERT_EQ(t->GetCommittedRecord()->GetSnapshotID(), 2);
    ASSERT_EQ(t->GetCurrentRecord()->GetSnapshotID(), 4);
    struct Case {
        const char* name;
        std::int32_t id;
        int value; // -1: no record
    } const cases[] = {
        {"below every id", -1, -1},
        {"zero", 0, -1},
        {"creation, named by the history only", 1, 0},
        {"committed", 2, 1},
        {"redo target, named by the history only", 3, 2},
        {"current, written over by the undo", 4, 1},
        {"never filed", 5, -1},
    };
    for (const Case& c : cases) {
        const auto* record = static_cast<const ThingProp*>(t->GetSnapshotRecord(c.id));
        if (c.value < 0) {
            EXPECT_EQ(record, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(record->GetSnapshotID(), c.id) << c.name;
        EXPECT_EQ(record->value, c.value) << c.name;
    }
    EXPECT_EQ(t->GetRecordCount(), 4u);
}

// The record list against a plain ordered set over random histories: records come with
// growing ids and go in any order, past the two held inline and back.
TEST(StateRecordList, FindsAndFreesLikeAnOrderedSet)
{
    struct Record {
        Record(std::int32_t id, int& live) : id(id), live(live) { ++live; }
        ~Record() { --live; }
        std::int32_t GetSnapshotID() const { return id; }
        std::int32_t id;
        int& live;
    };
    std::mt19937 random(20261215);
    for (int history = 0; history < 200; ++history) {
        int live = 0;
        {
            CQNStateRecordListT<Record> list;
            std::set<std::int32_t> expected;
            std::int32_t next = 1;
            for (int step = 0; step < 60; ++step) {
                const auto probe = static_cast<std::int32_t>(random() % static_cast<unsigned>(next + 1));
                if (random() % 3 != 0 || expected.empty()) {
                    list.push_back(std::make_unique<Record>(next, live));
                    expected.insert(next++);
                } else {
                    list.erase(probe);
                    expected.erase(probe);
                }
                ASSERT_EQ(list.size(), expected.size());
                ASSERT_EQ(live, static_cast<int>(expected.size()));
                for (std::int32_t id = 0; id <= next; ++id) {
                    const Record* found = list.find(id);
                    ASSERT_EQ(found != nullptr, expected.count(id) == 1) << "history " << history << ", id " << id;
                    if (found) {
                        ASSERT_EQ(found->id, id);
                    }
                }
                if (random() % 20 == 0) {
                    list.clear();
                    expected.clear();
                    ASSERT_EQ(live, 0);
                }
            }
        }
        ASSERT_EQ(live, 0) << "history " << history;
    }
}

TEST_F(StateUndo, DeletedObjectHoldsNoRecordsOnceHistoryForgetsIt)
{
    Thing* t = m.Create(1);
    {
        CQNUpdateBracket<CQNKernel> update(*m.kernel);
        t->MarkDeleted();
    }
    EXPECT_GT(t->GetRecordCount(), 0u);
    undo.ClearAll();
    EXPECT_EQ(t->GetRecordCount(), 0u);
    EXPECT_FALSE(t->IsAlive());
}

// A deleted object keeps its own record for the undo that brings it back to write over:
// whatever is written after, every undo and redo still finds the values of its step, and
// once the history is forgotten a deleted object holds no record.
TEST_F(StateUndo, RecordsOfDeletedObjectsAreReusedWithoutChangingTheHistory)
{
    struct Op {
        char what; // D delete, S set value, U undo, R redo
        int value; // S: the value written; then the value read after the op (-1: deleted)
        int expected;
    };
    struct Case {
        const char* name;
        bool loaded; // made in an update without history: current and committed shared
        int limit;   // undo levels, 0 for no limit
        std::vector<Op> ops;
    } const cases[] = {
        {"deleted, brought back and written", false, 0,
         {{'D', 0, -1}, {'U', 0, 4}, {'S', 8, 8}, {'U', 0, 4}, {'R', 0, 8}, {'U', 0, 4}, {'U', 0, -1}, {'R', 0, 4},
          {'R', 0, 8}}},
        {"deletion undone and redone in turn", false, 0,
         {{'S', 5, 5}, {'D', 0, -1}, {'U', 0, 5}, {'R', 0, -1}, {'U', 0, 5}, {'R', 0, -1}, {'U', 0, 5}, {'U', 0, 4}}},
        {"creation undone, redone and written", false, 0,
         {{'U', 0, -1}, {'R', 0, 4}, {'S', 6, 6}, {'U', 0, 4}, {'U', 0, -1}, {'R', 0, 4}, {'R', 0, 6}}},
        {"loaded, then deleted and brought back", true, 0,
         {{'D', 0, -1}, {'U', 0, 4}, {'S', 9, 9}, {'U', 0, 4}, {'R', 0, 9}}},
        {"the creation's step dropped by the limit, the deletion undone", false, 1,
         {{'D', 0, -1}, {'U', 0, 4}, {'R', 0, -1}}},
    };
    for (const Case& c : cases) {
        kt::Model model;
        CQNStateUndoManager& history = model.undo;
        if (c.limit > 0) {
            ASSERT_TRUE(history.SetLimit(c.limit));
        }
        Thing* t = nullptr;
        {
            CQNUpdateBracket<CQNKernel> update(*model.kernel);
            if (c.loaded)
                history.CommitWithoutHistory();
            t = static_cast<Thing*>(model.objects().CreateObject(kt::kThingID));
            t->GetStateT<ThingProp>()->value = 4;
        }
        for (std::size_t i = 0; i < c.ops.size(); ++i) {
            const Op& op = c.ops[i];
            switch (op.what) {
            case 'D': {
                CQNUpdateBracket<CQNKernel> update(*model.kernel);
                t->MarkDeleted();
                break;
            }
            case 'S': t->SetValue(op.value); break;
            case 'U': EXPECT_TRUE(history.Undo()) << c.name << " op " << i; break;
            case 'R': EXPECT_TRUE(history.Redo()) << c.name << " op " << i; break;
            }
            EXPECT_EQ(t->IsAlive() ? t->Value() : -1, op.expected) << c.name << " op " << i;
        }
        history.ClearAll();
        const std::size_t held = !t->IsAlive() ? 0u : t->GetCurrentRecord() == t->GetCommittedRecord() ? 1u : 2u;
        EXPECT_EQ(t->GetRecordCount(), held) << c.name;
    }
}

// A load: what it makes and writes becomes the committed state with no step of its own, the
// history before it goes, and the edits after it undo back to what it left.
TEST_F(StateUndo, UpdateWithoutHistoryFilesNoStepAndLaterEditsUndoToIt)
{
    Thing* kept = m.Create(1);
    m.Create(2);
    undo.Undo(); // the second thing waits for redo
    const std::size_t objects = m.objects().GetObjectCount();
    Thing* loaded = nullptr;
    {
        CQNUpdateBracket<CQNKernel> update(*m.kernel);
        undo.CommitWithoutHistory();
        loaded = static_cast<Thing*>(m.objects().CreateObject(kt::kThingID));
        loaded->GetStateT<ThingProp>()->value = 7;
        kept->SetValue(3);
    }
    EXPECT_FALSE(undo.HasUndo());
    EXPECT_FALSE(undo.HasRedo());
    EXPECT_EQ(m.objects().GetObjectCount(), objects); // one made, the one only redo could bring back gone
    EXPECT_EQ(loaded->Value(), 7);
    EXPECT_EQ(kept->Value(), 3);

    // A record a reader holds stays the one the next write changes.
    const ThingProp* seen = loaded->ReadStateT<ThingProp>();
    loaded->SetValue(8);
    EXPECT_EQ(seen->value, 8);
    kept->SetValue(4);
    ASSERT_TRUE(undo.Undo());
    ASSERT_TRUE(undo.Undo());
    EXPECT_FALSE(undo.HasUndo());
    EXPECT_EQ(loaded->Value(), 7);
    EXPECT_EQ(kept->Value(), 3);
    ASSERT_TRUE(undo.Redo());
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(loaded->Value(), 8);
    EXPECT_EQ(kept->Value(), 4);
}

TEST_F(StateUndo, CancelledUpdateWithoutHistoryRollsBackAndTheNextOneRecords)
{
    Thing* t = m.Create(1);
    const std::size_t objects = m.objects().GetObjectCount();
    {
        CQNUpdateBracket<CQNKernel> update(*m.kernel);
        undo.CommitWithoutHistory();
        m.objects().CreateObject(kt::kThingID);
        t->SetValue(5);
        update.Cancel();
    }
    EXPECT_EQ(m.objects().GetObjectCount(), objects);
    EXPECT_EQ(t->Value(), 1);
    EXPECT_EQ(undo.GetUndoCount(), 1);
    t->SetValue(2);
    EXPECT_EQ(undo.GetUndoCount(), 2);
}

// An update without history finds the objects it made by their slots, not in the dirty list:
// with slots freed before it (which it must not reuse), with objects made before the call
// (which are listed), with one made and deleted inside it, committed or cancelled.
TEST(StateUndoWithoutHistory, ObjectsMadeInsideAreCommittedOrRolledBackWhereverTheySit)
{
    struct Case {
        const char* name;
        bool slotsFreedBefore;
        bool madeBeforeTheCall;
        bool cancel;
    } const cases[] = {
        {"plain", false, false, false},
        {"freed slots", true, false, false},
        {"made before the call", false, true, false},
        {"freed slots, made before, cancelled", true, true, true},
        {"cancelled", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m;
        Thing* kept = m.Create(1);
        if (c.slotsFreedBefore) {
            for (int i = 0; i < 3; ++i)
                m.Create(9);
            for (int i = 0; i < 3; ++i)
                m.undo.Undo();
            m.undo.ClearRedo(); // destroys them: their slots are free
        }
        const std::size_t objects = m.objects().GetObjectCount();
        const auto make = [&](int value) {
            auto* thing = static_cast<Thing*>(m.objects().CreateObject(kt::kThingID));
            thing->GetStateT<ThingProp>()->value = value;
            return thing;
        };
        Thing* before = nullptr;
        Thing* after = nullptr;
        {
            CQNUpdateBracket<CQNKernel> update(*m.kernel);
            if (c.madeBeforeTheCall)
                before = make(2);
            m.undo.CommitWithoutHistory();
            after = make(3);
            make(4)->MarkDeleted();
            kept->SetValue(5);
            if (c.cancel)
                update.Cancel();
        }
        EXPECT_EQ(m.undo.GetDirtyCount(), 0u);
        if (c.cancel) {
            EXPECT_EQ(m.objects().GetObjectCount(), objects);
            EXPECT_EQ(kept->Value(), 1);
            EXPECT_EQ(m.undo.GetUndoCount(), 1); // the history before it stays
            continue;
        }
        EXPECT_FALSE(m.undo.HasUndo());
        EXPECT_EQ(m.objects().GetObjectCount(), objects + (c.madeBeforeTheCall ? 2 : 1));
        EXPECT_EQ(after->Value(), 3);
        // What the update left is committed: later edits undo back to it, and an object made
        // by the next update is recorded again.
        after->SetValue(6);
        if (before)
            before->SetValue(7);
        Thing* next = m.Create(8);
        while (m.undo.Undo()) {
        }
        EXPECT_EQ(after->Value(), 3);
        EXPECT_EQ(kept->Value(), 5);
        if (before) {
            EXPECT_EQ(before->Value(), 2);
        }
        EXPECT_TRUE(next->IsDeleted());
    }
}

TEST_F(StateUndo, ClearingRedoDestroysObjectsOnlyItCouldRecreate)
{
    const std::size_t objects = m.objects().GetObjectCount();
    m.Create(1);
    undo.Undo();
    EXPECT_EQ(m.objects().GetObjectCount(), objects + 1); // kept for redo
    undo.ClearRedo();
    EXPECT_EQ(m.objects().GetObjectCount(), objects);

    // The same through a new edit, which discards the redo history as it files its step.
    Thing* kept = m.Create(1);
    m.Create(2);
    undo.Undo();
    kept->SetValue(5);
    EXPECT_EQ(m.objects().GetObjectCount(), objects + 1);
}

TEST_F(StateUndo, UndoAllThenRedoAllGivesIdenticalState)
{
    Thing* a = m.Create(1);
    Thing* b = m.Create(2);
    {
        CQNUpdateBracket<CQNKernel> update(*m.kernel);
        a->SetValue(10);
        b->MarkDeleted();
        m.objects().CreateObject(kt::kThingID);
    }
    a->SetValue(11);
    {
        CQNUpdateBracket<CQNKernel> update(*m.kernel);
        b->SetValue(99); // deleted: no record to write
        a->GetStateT<ThingProp>()->name = "renamed";
    }
    const auto final = m.State();
    const int steps = undo.GetUndoCount();
    while (undo.Undo()) {
    }
    for (const auto& [id, entry] : m.State())
        EXPECT_FALSE(entry.first) << "object " << id << " still alive after undoing everything";
    for (int i = 0; i < steps; ++i)
        undo.Redo();
    EXPECT_EQ(m.State(), final);
}

TEST_F(StateUndo, NotificationListsRestoredObjects)
{
    struct Listener : CQNListener {
        std::vector<std::int32_t> codes;
        std::size_t listed = 0;
        int plainCalls = 0;
        bool OnNotify(CQNBroadcaster*, CQNNotification* n) override
        {
            if (!n) {
                ++plainCalls;
                return false;
            }
            if (n->IsKindOf(&QN_CLASS_RECORD(CQNStateUndoNotification))) {
                auto* s = static_cast<CQNStateUndoNotification*>(n);
                codes.push_back(s->GetCode());
                listed = s->GetRestoreList().size();
            }
            return false;
        }
    } listener;
    undo.AddListener(&listener);
    Thing* a = m.Create(1);
    Thing* b = m.Create(1);
    {
        CQNUpdateBracket<CQNKernel> update(*m.kernel);
        a->SetValue(2);
        b->SetValue(2);
    }
    undo.Undo();
    undo.Redo();
    EXPECT_EQ(listener.codes, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(listener.listed, 2u);
    EXPECT_EQ(listener.plainCalls, 2);
}

TEST_F(StateUndo, RecordingVisitsOnlyWrittenObjects)
{
    std::vector<Thing*> things;
    {
        CQNUpdateBracket<CQNKernel> update(*m.kernel);
        for (int i = 0; i < 50; ++i)
            things.push_back(static_cast<Thing*>(m.objects().CreateObject(kt::kThingID)));
    }
    EXPECT_EQ(undo.GetDirtyCount(), 0u);
    int sum = 0;
    for (Thing* t : things)
        sum += t->Value();
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(undo.GetDirtyCount(), 0u); // reads mark nothing
    things[3]->SetValue(1);
    auto* macro = dynamic_cast<CQNMacroCommand*>(undo.GetUndoCommand());
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(macro->GetCount(), 1u);
}

#ifdef QN_DEBUG_CHECKS
TEST_F(StateUndo, WriteThatBypassesGetStateIsCaught)
{
    Thing* t = m.Create(1);
    qn::test::SoftAssertCatcher catcher;
    const_cast<ThingProp*>(t->ReadStateT<ThingProp>())->value = 5;
    m.Create(2);
    EXPECT_EQ(catcher.count(), 1);
}
#endif

TEST_F(StateUndo, UndoOfDestroyedObjectDoesNothing)
{
    Thing* t = m.Create(1);
    t->SetValue(2);
    delete t; // as a kernel destroying its objects would
    EXPECT_TRUE(undo.Undo());
    EXPECT_TRUE(undo.GetRestoreList().empty());
}

TEST_F(StateUndo, StepsOfDestroyedObjectLeaveTheObjectMadeInItsPlaceAlone)
{
    Thing* t = m.Create(1);
    t->SetValue(2);
    delete t;
    Thing* u = m.Create(5); // tracked where the destroyed one was
    u->SetValue(6);
    undo.Undo();
    undo.Undo();
    EXPECT_FALSE(u->IsAlive());
    // The destroyed object's steps find nothing to restore.
    EXPECT_TRUE(undo.Undo());
    EXPECT_TRUE(undo.GetRestoreList().empty());
    EXPECT_TRUE(undo.Undo());
    EXPECT_TRUE(undo.GetRestoreList().empty());
    EXPECT_FALSE(u->IsAlive());
    while (undo.Redo()) {
    }
    EXPECT_TRUE(u->IsAlive());
    EXPECT_EQ(u->Value(), 6);
}

} // namespace
