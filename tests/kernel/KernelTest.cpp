/*
 * Exercises the kernel's update cycle and the object manager's lookups. Events posted inside an
 * update go to the kernel event manager and are delivered when the outermost update ends; the
 * second event manager then delivers clones of them in one batch. A listener on each side writes
 * to one shared log, so the tests can compare the order of the two sides as well as the batch
 * sizes. Cancelled updates must leave neither events nor objects behind. The object table and the
 * id remap are compared with ordered maps, and managers are looked up by class id and by kind.
 */
#include "TestModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using kt::Model;
using kt::Thing;

// Ids of this test's own, clear of the kernel's property event (1) and the model's families.
constexpr CQNEventEnum kChanged = CQNEventEnum(101);
constexpr CQNEventEnum kFollowUp = CQNEventEnum(102);

// Carries nothing but its id. A clone is a separate object, so the tests compare ids and not
// addresses.
class TestEvent : public CQNKernelEventBase {
public:
    explicit TestEvent(CQNEventEnum id) : m_id(id) {}
    CQNEventEnum GetID() const override { return m_id; }
    std::unique_ptr<CQNKernelEventBase> Clone() const override { return std::make_unique<TestEvent>(m_id); }

private:
    CQNEventEnum m_id;
};

// Writes what it hears into a shared log: "name:begin", "name:batch3", "name:end".
class LogListener : public CQNEventListener {
public:
    // Keeps a reference to the log, which therefore has to outlive the listener.
    LogListener(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    int OnBeginDispatch() override { return Log("begin"); }
    int OnEndDispatch() override
    {
        // The hook runs before "end" is logged, so anything it posts is posted while this dispatch
        // is still being closed.
        if (onEnd)
            onEnd();
        return Log("end");
    }
    int OnBeginEvents(const EventList& batch) override { return Log("batch" + std::to_string(batch.size())); }
    int OnEvent(Event* e) override
    {
        // Single events leave no line in the log; the log shows batch sizes, and a test that wants
        // the events themselves sets this hook.
        if (onEvent)
            onEvent(e);
        return 0;
    }
    std::function<void(Event*)> onEvent;
    std::function<void()> onEnd;

private:
    int Log(const std::string& what)
    {
        m_log.push_back(m_name + ":" + what);
        return 0;
    }
    std::string m_name;
    std::vector<std::string>& m_log;
};

// "model" listens to the kernel event manager and "view" to the second one. The log is declared
// before both listeners because they are built with a reference to it and must be destroyed first.
class Kernel : public ::testing::Test {
protected:
    Model m;
    CQNKernel& kernel = *m.kernel;
    std::vector<std::string> log;
    LogListener model{"model", log};
    LogListener view{"view", log};

    void SetUp() override
    {
        kernel.GetKernelEventManager()->AddListener(&model);
        kernel.GetSecondEventManager()->AddListener(&view);
    }
    // Posts to the kernel event manager alone; what "view" hears arrives there as clones.
    void Post(CQNEventEnum id) { kernel.GetKernelEventManager()->PostEvent(std::make_unique<TestEvent>(id)); }
};

TEST_F(Kernel, NestedUpdatesGiveOneDispatchAndOneUndoStep)
{
    // Made outside the bracket, so their creation is not part of the update under test; the log is
    // cleared and the undo steps are counted afterwards.
    Thing* a = m.Create(0);
    Thing* b = m.Create(0);
    log.clear();
    const int steps = m.undo.GetUndoCount();
    {
        CQNUpdateBracket<CQNKernel> outer(kernel);
        a->SetValue(1);
        Post(kChanged);
        {
            CQNUpdateBracket<CQNKernel> inner(kernel);
            b->SetValue(1);
            Post(kChanged);
        }
        // The inner bracket has closed, but the outer one is still open, so nothing may have been
        // delivered.
        EXPECT_TRUE(log.empty());
    }
    // One post from each depth gives a batch of two, and the model side finishes before the view
    // side begins.
    EXPECT_EQ(log, (std::vector<std::string>{"model:begin", "model:batch2", "model:end", "view:begin",
                                             "view:batch2", "view:end"}));
    EXPECT_EQ(m.undo.GetUndoCount(), steps + 1);
    // One Undo has to take back both values, the one set in the outer and the one set in the inner
    // bracket.
    m.undo.Undo();
    EXPECT_EQ(a->Value(), 0);
    EXPECT_EQ(b->Value(), 0);
}

TEST_F(Kernel, ListenerBracketsDuringDeliveryAreInertAndJoinTheStep)
{
    Thing* a = m.Create(0);
    Thing* b = m.Create(0);
    // Starts at -1, a value the kernel should not report, so the 0 expected below also proves that
    // the handler ran.
    int countSeen = -1;
    model.onEvent = [&](CQNEventListener::Event*) {
        // During delivery the count is already 0 and this call does not raise it, so the matching
        // EndUpdate starts no second dispatch.
        kernel.BeginUpdate();
        b->SetValue(5); // recorded into the update being closed
        countSeen = kernel.GetUpdateCount();
        kernel.EndUpdate();
    };
    const int steps = m.undo.GetUndoCount();
    {
        CQNUpdateBracket<CQNKernel> update(kernel);
        a->SetValue(1);
        Post(kChanged);
    }
    EXPECT_EQ(countSeen, 0);
    EXPECT_EQ(kernel.GetUpdateCount(), 0);
    EXPECT_EQ(m.undo.GetUndoCount(), steps + 1);
    // Undoing the single new step resets b as well, which shows that the handler's write was
    // recorded together with a's.
    m.undo.Undo();
    EXPECT_EQ(b->Value(), 0);
}

TEST_F(Kernel, HandlerPostingCausesFurtherPassAndOneCloneBatch)
{
    model.onEvent = [&](CQNEventListener::Event* e) {
        // Answers kChanged alone. Posting again on kFollowUp would ask for a further pass on every
        // pass.
        if (e->GetID() == kChanged)
            Post(kFollowUp);
    };
    std::vector<CQNEventEnum> viewIds;
    view.onEvent = [&](CQNEventListener::Event* e) { viewIds.push_back(e->GetID()); };
    {
        CQNUpdateBracket<CQNKernel> update(kernel);
        Post(kChanged);
    }
    // kChanged goes out in the first pass and the kFollowUp it causes in the second, so the model
    // side logs two batches of one between a single begin and end. The view side waits for both
    // passes and gets the two clones together.
    EXPECT_EQ(log, (std::vector<std::string>{"model:begin", "model:batch1", "model:batch1", "model:end",
                                             "view:begin", "view:batch2", "view:end"}));
    EXPECT_EQ(viewIds, (std::vector<CQNEventEnum>{kChanged, kFollowUp}));
}

// A model listener that writes results when the model's dispatch ends (after its last pass):
// the view side hears them in its one batch, after the pass's events and in posting order; the
// model side never does, and nothing of them waits for the next update.
TEST_F(Kernel, PostsFromTheModelsDispatchEndReachOnlyTheViewSide)
{
    std::vector<CQNEventEnum> modelIds, viewIds;
    model.onEvent = [&](CQNEventListener::Event* e) { modelIds.push_back(e->GetID()); };
    view.onEvent = [&](CQNEventListener::Event* e) { viewIds.push_back(e->GetID()); };
    model.onEnd = [&] {
        Post(kFollowUp);
        Post(kChanged);
    };
    {
        CQNUpdateBracket<CQNKernel> update(kernel);
        Post(kChanged);
    }
    EXPECT_EQ(modelIds, (std::vector<CQNEventEnum>{kChanged}));
    EXPECT_EQ(viewIds, (std::vector<CQNEventEnum>{kChanged, kFollowUp, kChanged}));
    // The batch of three is one clone from the pass and two from the hook at the dispatch end. The
    // model side logs no second batch, so those two posts started no further pass.
    EXPECT_EQ(log, (std::vector<std::string>{"model:begin", "model:batch1", "model:end", "view:begin",
                                             "view:batch3", "view:end"}));
    EXPECT_EQ(kernel.GetKernelEventManager()->GetQueuedCount(), 0u);
    EXPECT_EQ(kernel.GetSecondEventManager()->GetQueuedCount(), 0u);
}

TEST_F(Kernel, SecondTierPostsWaitForNextUpdate)
{
    // Posts while the view side is dispatching, when the model side has already finished its
    // passes for this update.
    view.onEvent = [&](CQNEventListener::Event* e) {
        if (e->GetID() == kChanged)
            Post(kFollowUp);
    };
    {
        CQNUpdateBracket<CQNKernel> update(kernel);
        Post(kChanged);
    }
    // The event itself stays queued on the model side, but no clone of it waits on the view side.
    EXPECT_EQ(kernel.GetKernelEventManager()->GetQueuedCount(), 1u);
    EXPECT_EQ(kernel.GetSecondEventManager()->GetQueuedCount(), 0u);
    log.clear();
    // An empty update is enough to deliver what was left over.
    kernel.BeginUpdate();
    kernel.EndUpdate();
    // The log reads model:begin, model:batch1, model:end, view:begin, view:batch0, view:end, so
    // index 1 is the model's batch and index 4 the view's.
    EXPECT_EQ(log[1], "model:batch1");
    EXPECT_EQ(log[4], "view:batch0"); // the clone was refused while the view side dispatched
}

TEST_F(Kernel, CancelledUpdateDiscardsEventsAndRollsBack)
{
    // Created with value 1 before the update, so cancelling has to bring back the 1 and not remove
    // the object.
    Thing* a = m.Create(1);
    log.clear();
    {
        CQNUpdateBracket<CQNKernel> update(kernel);
        a->SetValue(2);
        Post(kChanged);
        update.Cancel();
    }
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(a->Value(), 1);
    // Both queues have to be empty too; otherwise the next update would deliver events about work
    // that was rolled back.
    EXPECT_EQ(kernel.GetKernelEventManager()->GetQueuedCount(), 0u);
    EXPECT_EQ(kernel.GetSecondEventManager()->GetQueuedCount(), 0u);
}

TEST_F(Kernel, InnerCancelActsAsEnd)
{
    Thing* a = m.Create(1);
    {
        CQNUpdateBracket<CQNKernel> outer(kernel);
        {
            CQNUpdateBracket<CQNKernel> inner(kernel);
            a->SetValue(2);
            // Rolls nothing back: the count goes from 2 to 1, the outer update stays open and the
            // value 2 survives. The Undo below returns to 1, so the change was recorded as an
            // ordinary step.
            inner.Cancel();
        }
        EXPECT_EQ(kernel.GetUpdateCount(), 1);
    }
    EXPECT_EQ(a->Value(), 2);
    m.undo.Undo();
    EXPECT_EQ(a->Value(), 1);
}

TEST(ObjectManager, IdsComeFromTheCounterStartingAtZero)
{
    Model m; // the manager took id 0
    EXPECT_NE(m.objects().GetManagerObject(kt::kThingManagerID), nullptr);
    EXPECT_EQ(m.objects().GetManagerObject(kt::kThingManagerID)->GetID(), 0);
    Thing* t = m.Create();
    EXPECT_EQ(t->GetID(), 1);
}

// For a class with a manager, CreateObject answers the manager already there, and registeredCalls
// stays at 1. For an object class it makes a new object and runs its init once. A class id nobody
// registered gives null.
TEST(ObjectManager, CreateAnswersManagerOrMakesObjectWithInit)
{
    Model m;
    CQNObjectT<nb_ClassID>* manager = m.objects().GetManagerObject(kt::kThingManagerID);
    EXPECT_EQ(m.objects().CreateObject(kt::kThingManagerID), manager);
    EXPECT_EQ(static_cast<kt::ThingManager*>(manager)->registeredCalls, 1);
    Thing* t = m.Create();
    EXPECT_EQ(t->initCalls, 1);
    EXPECT_EQ(m.objects().CreateObject(nb_ClassID(0x7777)), nullptr);
}

TEST(ObjectManager, RegisteringAManagerClassTwiceIsRefused)
{
    Model m;
    // The count is compared afterwards, so a refused registration may not leave a manager object
    // in the table.
    const std::size_t before = m.objects().GetObjectCount();
    EXPECT_FALSE(m.objects().RegisterManagerClass(kt::kThingManagerID, &MakeModelObject<kt::ThingManager>));
    // An object class that is already served cannot be registered as a manager class either.
    EXPECT_FALSE(m.objects().RegisterManagerClass(kt::kThingID, &MakeModelObject<kt::ThingManager>));
    EXPECT_EQ(m.objects().GetObjectCount(), before);
}

TEST(ObjectManager, GetManagerByIdByKindAndMiss)
{
    Model m;
    auto* manager = m.objects().GetManager(kt::kThingManagerID);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(m.objects().GetManager(nb_ClassID(0x5555)), nullptr);

    // A manager that is also a kind of 0x2000: found by the scan, then from the cache.
    struct Wide : kt::ThingManager {
        using ThingManager::ThingManager;
        // Reports 0x3000 as its class, so a request for 0x2000 can succeed through IsKindOf alone.
        nb_ClassID GetClassID() const override { return nb_ClassID(0x3000); }
        bool IsKindOf(nb_ClassID id) const override { return id == 0x3000 || id == 0x2000; }
        void GetObjectClasses(FactoryMap&) override {}
    };
    {
        // Registering makes the manager object, so it is done inside an update.
        CQNUpdateBracket<CQNKernel> update(*m.kernel);
        ASSERT_TRUE(m.objects().RegisterManagerClass(nb_ClassID(0x3000), &MakeModelObject<Wide>));
    }
    CQNManager_RTTITyped* wide = m.objects().GetManager(nb_ClassID(0x3000));
    EXPECT_EQ(m.objects().GetManager(nb_ClassID(0x2000)), wide);
    EXPECT_EQ(m.objects().GetManager(nb_ClassID(0x2000)), wide);
}

TEST(ObjectManager, CurrentAndStoredIdsAreLookedUpApart)
{
    Model m;
    Thing* a = m.Create();
    Thing* b = m.Create();
    // Stored id = a's current id, remapped to b: the two lookups must not mix.
    m.objects().GetIDRemap().insert(a->GetID(), b->GetID());
    // The manager has id 0, so a is 1 and b is 2, and the remap holds 1 to 2. FindObject(1)
    // ignores the remap and answers a; FindStoredObject(1) goes through it and answers b.
    EXPECT_EQ(m.objects().FindObject(a->GetID()), a);
    EXPECT_EQ(m.objects().FindStoredObject(a->GetID()), b);
    // A stored id without a remap entry finds nothing, even where a current object has it.
    EXPECT_EQ(m.objects().FindStoredObject(b->GetID()), nullptr);
    EXPECT_EQ(m.objects().FindObject(501), nullptr);
}

TEST(ObjectManager, DestroyedObjectsAreNotFoundByTheirIds)
{
    Model m;
    Thing* kept = m.Create();
    std::int32_t cancelled = -1;
    {
        CQNUpdateBracket<CQNKernel> update(*m.kernel);
        // Just the id is kept, because the object does not outlive the cancelled update.
        cancelled = m.objects().CreateObject(kt::kThingID)->GetID();
        update.Cancel();
    }
    EXPECT_EQ(m.objects().FindObject(cancelled), nullptr);
    EXPECT_EQ(m.objects().FindObject(kept->GetID()), kept);
    Thing* later = m.Create();
    // Cancelling does not give the id back to the counter, so an id remembered from the cancelled
    // update cannot come to name another object.
    EXPECT_NE(later->GetID(), cancelled);
    EXPECT_EQ(m.objects().FindObject(later->GetID()), later);
    // Read before the delete, after which the object can no longer be asked.
    const std::int32_t keptId = kept->GetID();
    delete kept; // as the kernel destroying its objects would
    EXPECT_EQ(m.objects().FindObject(keptId), nullptr);
    EXPECT_EQ(m.objects().FindObject(later->GetID()), later);
}

// The object table against a plain ordered map over random makes and destructions: the walk
// in id order, the count, find and lower_bound agree after every step.
TEST(ObjectManager, TableAnswersLikeAnOrderedMapOfItsObjects)
{
    Model m;
    std::mt19937 random(20261215);
    // Begins with the objects the model already has, such as its manager, since the table holds
    // these too.
    std::map<std::int32_t, CQNObjectT<nb_ClassID>*> expected(m.objects().GetObjects().begin(),
                                                              m.objects().GetObjects().end());
    std::vector<Thing*> things;
    for (int step = 0; step < 400; ++step) {
        // Three steps in five create an object, so over 400 steps the table grows by about 80
        // while destructions keep opening gaps. With nothing left to destroy, the step creates.
        if (random() % 5 < 3 || things.empty()) {
            Thing* thing = m.Create();
            things.push_back(thing);
            expected.emplace(thing->GetID(), thing);
        } else {
            const std::size_t pick = random() % things.size();
            // The map entry goes first because its key is read from the object about to be
            // deleted.
            expected.erase(things[pick]->GetID());
            delete things[pick]; // as the kernel destroying its objects would
            things.erase(things.begin() + static_cast<std::ptrdiff_t>(pick));
        }
        const auto table = m.objects().GetObjects();
        ASSERT_EQ(table.size(), expected.size());
        ASSERT_EQ(m.objects().GetObjectCount(), expected.size());
        ASSERT_TRUE(std::equal(table.begin(), table.end(), expected.begin(), expected.end()));
        // The range runs from negative ids past the next id to be given out, so it covers live
        // ids, gaps left by destroyed objects and ids not yet used.
        const std::int32_t past = m.objects().PeekNextID() + 2;
        for (std::int32_t id = -2; id <= past; ++id) {
            const auto found = table.find(id);
            const auto want = expected.find(id);
            ASSERT_EQ(found == table.end(), want == expected.end()) << "id " << id;
            if (want != expected.end()) {
                ASSERT_EQ(found->second, want->second) << "id " << id;
            }
            // lower_bound has to step over gaps: with ids 1 and 4 alive, asking for 2 must answer
            // 4.
            const auto from = table.lower_bound(id);
            const auto wantFrom = expected.lower_bound(id);
            ASSERT_EQ(from == table.end(), wantFrom == expected.end()) << "id " << id;
            if (wantFrom != expected.end()) {
                ASSERT_EQ(from->first, wantFrom->first) << "id " << id;
            }
        }
    }
}

// Files store ids ascending; a paste lists them in the copier's order. Either way every entry
// is found, a repeated stored id is refused and keeps its first entry.
TEST(ObjectManager, IdRemapFindsEveryEntryInAnyOrderAndRefusesRepeats)
{
    const struct Case {
        const char* name;
        std::vector<std::int32_t> stored; // inserted in this order, each mapped to 1000 + its place
        std::vector<bool> accepted;
    } cases[] = {
        {"ascending", {1, 2, 5, 9}, {true, true, true, true}},
        {"ascending with a repeat", {1, 2, 2, 3}, {true, true, false, true}},
        {"descending", {9, 5, 2, 1}, {true, true, true, true}},
        {"one out of order, then ascending again", {1, 5, 3, 7, 8}, {true, true, true, true, true}},
        {"repeats of early and late entries after the order broke",
         {1, 5, 3, 1, 5, 3},
         {true, true, true, false, false, false}},
        {"zero and large ids", {0, 2147483647, 7}, {true, true, true}},
        {"ascending far from zero, with gaps", {70000, 70001, 70005, 70005, 70009}, {true, true, true, false, true}},
        {"a gap far wider than the count, then repeats from both sides of it",
         {3, 5, 9000000, 9000001, 5, 9000000, 7},
         {true, true, true, true, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQNIDRemap remap;
        std::map<std::int32_t, std::int32_t> expected;
        std::vector<CQNIDRemap::Entry> arrival;
        for (std::size_t i = 0; i < c.stored.size(); ++i) {
            // The place counts refused entries too: in 1, 2, 2, 3 the repeat would have been 1002,
            // so stored 3 maps to 1003 while stored 2 keeps 1001.
            const std::int32_t current = 1000 + static_cast<std::int32_t>(i);
            EXPECT_EQ(remap.insert(c.stored[i], current), c.accepted[i]) << "entry " << i;
            if (c.accepted[i]) {
                expected.emplace(c.stored[i], current);
                // Keeps the order of insertion, which the sorted map loses.
                arrival.emplace_back(c.stored[i], current);
            }
        }
        EXPECT_EQ(remap.size(), expected.size());
        for (const auto& [stored, current] : expected) {
            const auto it = remap.find(stored);
            ASSERT_NE(it, remap.end()) << "stored " << stored;
            EXPECT_EQ(it->second, current) << "stored " << stored;
        }
        // None of these ids occurs in any case. 4 and 6 fall between small ids, 70003 into a gap
        // and 8999999 just below a stored id. The least int is written as a difference because
        // 2147483648 does not fit in an int.
        for (std::int32_t missing : {-2147483647 - 1, -1, 4, 6, 1000, 70003, 8999999})
            EXPECT_EQ(remap.find(missing), remap.end()) << "stored " << missing;
        // Iteration gives the accepted entries in order of arrival, while ToMap gives them sorted:
        // for 9, 5, 2, 1 the first entry is 9 here and 1 there.
        const std::vector<CQNIDRemap::Entry> entries(remap.begin(), remap.end());
        EXPECT_EQ(entries, arrival);
        EXPECT_EQ(remap.ToMap(), expected);
        remap.clear();
        EXPECT_TRUE(remap.empty());
        EXPECT_TRUE(remap.insert(1, 2)); // ascending again after a clear
        EXPECT_EQ(remap.find(1)->second, 2);
    }
}

TEST(ObjectManager, ManagerOfCancelledUpdateIsForgotten)
{
    Model m;
    {
        CQNUpdateBracket<CQNKernel> update(*m.kernel);
        ASSERT_TRUE(m.objects().RegisterManagerClass(nb_ClassID(0x4000), &MakeModelObject<kt::ThingManager>));
        // The lookup before the cancel matters: an answer remembered from it would point to a
        // destroyed manager afterwards.
        EXPECT_NE(m.objects().GetManager(nb_ClassID(0x4000)), nullptr);
        update.Cancel(); // the manager object was made in this update: it is destroyed
    }
    EXPECT_EQ(m.objects().GetManager(nb_ClassID(0x4000)), nullptr);
    // Managers made before the cancelled update must stay.
    EXPECT_NE(m.objects().GetManager(kt::kThingManagerID), nullptr);
}

TEST(ObjectManager, SingleInstanceClassAnswersExistingObject)
{
    Model m;
    Thing* first = m.Create();
    // From here on the class counts as single-instance, so CreateObject answers the Thing that
    // exists and makes no second one.
    m.objects().AddManagerClass(kt::kThingID);
    EXPECT_EQ(m.objects().CreateObject(kt::kThingID), first);
}

} // namespace
