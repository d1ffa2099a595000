/*
 * Exercises CGTViewController and CGTActiveController through a subclass that appends a line to a
 * shared log from its overrides. One comparison of the log therefore checks which callbacks ran,
 * how often and in what order. The fixture supplies the document workspace, the log and an active
 * controller, and the tests create their controllers as locals, which die before the fixture's
 * members. Tests about listening call Poke() and then read the log at once, so they rely on
 * delivery having finished when it returns.
 */
#include "views/GTViewController.h"

#include "model/GTNotificationDocumentMessage.h"
#include "views/GTActiveController.h"
#include "tests/model/DocumentWorkspace.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

struct ProbeEvent : CQNEventT<CQNEventEnum> {
    CQNEventEnum GetID() const override { return CQNEventEnum(0x7001); }
};

// Accepts filters below 10; logs activation, filtering, model events and notifications.
struct Probe : CGTViewController {
    Probe(Log& log, std::string name, CGTDocument* document = nullptr, bool registerUndo = false,
          bool subscribe = false)
        : CGTViewController(document, registerUndo, subscribe), m_log(log), m_name(std::move(name))
    {
    }
    void OnActivate() override { m_log.push_back(m_name + " activate"); }
    void OnDeactivate() override { m_log.push_back(m_name + " deactivate"); }
    void ApplyFilter() override { m_log.push_back(m_name + " filter " + std::to_string(GetFilter())); }
    // Accepts 5 and refuses 12. It would accept -1 as well, so clearing through a Probe cannot
    // show whether the base asks here first.
    bool AcceptsFilter(std::int32_t id) override { return id < 10; }
    int OnEvent(Event* event) override
    {
        m_log.push_back(m_name + " event " + std::to_string(event->GetID()));
        return 0;
    }
    bool OnNotify(CQNBroadcaster*, CQNNotification* notification) override
    {
        const bool document = notification->IsKindOf(CGTNotificationDocumentMessage::StaticClassID());
        m_log.push_back(m_name + (document ? " document message" : " notification"));
        return true;
    }

    // Held by reference, so the log must outlive the probe.
    Log& m_log;
    std::string m_name;
};

struct ViewControllerFixture : ::testing::Test {
    // Declared before the workspace, which takes it in its constructor and is destroyed before it.
    qn::test::TestApplicationSettings settings;
    DocumentWorkspace w{settings};
    Log log;
    CGTActiveController active;

    // A model event batch and a document broadcast, as the controllers hear them.
    void Poke()
    {
        w.kernel().GetSecondEventManager()->QueueEvent(std::make_unique<ProbeEvent>(), true);
        // Lives on the stack, so a listener may use the pointer only during the broadcast.
        CGTNotificationDocumentMessage message;
        w.doc->BroadcastNotification(&message);
    }
};

TEST_F(ViewControllerFixture, ActivatingAnotherDeactivatesTheOldOneFirst)
{
    Probe a(log, "A");
    Probe b(log, "B");
    active.Activate(&a);
    active.Activate(&b);
    EXPECT_EQ(active.Get(), &b);
    // The displaced controller still reaches the active controller it was activated in, and sees
    // its successor there.
    EXPECT_EQ(a.GetActive(), &b);
    // Deactivating a frame whose controller is not the active one changes nothing.
    a.Deactivate();
    EXPECT_EQ(active.Get(), &b);
    b.Deactivate();
    EXPECT_EQ(active.Get(), nullptr);
    active.Activate(&a);
    active.Activate(nullptr);
    EXPECT_EQ(active.Get(), nullptr);
    EXPECT_EQ(log, (Log{"A activate", "A deactivate", "B activate", "B deactivate", "A activate", "A deactivate"}));
}

TEST_F(ViewControllerFixture, EitherGoingFirstLeavesTheOtherSound)
{
    Probe b(log, "B");
    {
        Probe a(log, "A");
        active.Activate(&a);
    }
    // Destroying the active probe must clear the pointer, or activating B would call into a dead
    // object.
    EXPECT_EQ(active.Get(), nullptr);
    active.Activate(&b);
    EXPECT_EQ(log, (Log{"A activate", "B activate"}));

    // The main frame goes before the controllers of its windows.
    Probe c(log, "C");
    {
        CGTActiveController frames;
        frames.Activate(&c);
    }
    EXPECT_EQ(c.GetActive(), nullptr);
    c.Deactivate();
    // C is deactivated once in total, although both the end of its active controller and the
    // explicit Deactivate() could have triggered it.
    EXPECT_EQ(log, (Log{"A activate", "B activate", "C activate", "C deactivate"}));
}

TEST_F(ViewControllerFixture, RefusedFilterKeepsThePreviousOneAndClearingAlwaysRefilters)
{
    Probe a(log, "A");
    EXPECT_EQ(a.GetFilter(), -1);
    a.SetFilter(5);
    a.SetFilter(12);
    // The refused 12 leaves 5 in place and adds no filter line to the log.
    EXPECT_EQ(a.GetFilter(), 5);
    a.SetFilter(-1);
    a.SetFilter(-1);
    EXPECT_EQ(log, (Log{"A filter 5", "A filter -1", "A filter -1"}));

    // The base accepts no filter.
    CGTViewController plain(nullptr, false, false);
    plain.SetFilter(3);
    EXPECT_EQ(plain.GetFilter(), -1);
}

TEST_F(ViewControllerFixture, SubscribedControllerHearsModelEventsAndDocumentMessages)
{
    Probe quiet(log, "quiet", w.doc.get(), false, false);
    Probe a(log, "A", w.doc.get(), false, true);
    Poke();
    EXPECT_EQ(log, (Log{"A event " + std::to_string(0x7001), "A document message"}));
}

TEST_F(ViewControllerFixture, UndoOfCreationSilencesTheControllerUntilRedo)
{
    std::unique_ptr<Probe> a;
    {
        // The block closes the update before Undo() runs, while the pointer declared outside it
        // keeps the probe alive.
        CQNUpdateBracket<CQNKernel> update(w.kernel());
        a = std::make_unique<Probe>(log, "A", w.doc.get(), true, true);
    }
    ASSERT_TRUE(w.doc->GetStateUndoManager()->IsTracked(a.get()));
    ASSERT_TRUE(w.doc->Undo());
    Poke();
    // Undo does not destroy the probe, which the test owns, so an empty log means it has stopped
    // listening.
    EXPECT_TRUE(log.empty());

    ASSERT_TRUE(w.doc->Redo());
    Poke();
    EXPECT_EQ(log, (Log{"A event " + std::to_string(0x7001), "A document message"}));

    // Drops the lines logged after Redo, so that the last check sees only what follows
    // ResetState().
    log.clear();
    a->ResetState();
    Poke();
    EXPECT_TRUE(log.empty());
}

TEST_F(ViewControllerFixture, DocumentIsBusyWhileAViewPrints)
{
    Probe a(log, "A", w.doc.get());
    std::int32_t pages = 0;
    a.GetPageCount(pages);
    EXPECT_EQ(pages, 1);
    a.OnBeginPrinting();
    EXPECT_TRUE(a.IsDocumentBusy());
    EXPECT_FALSE(w.doc->IsEditable());
    a.OnEndPrinting();
    EXPECT_FALSE(a.IsDocumentBusy());

    // Nothing to print: no pages (only a title page of its own would print).
    a.Paginate(nullptr, nullptr, pages);
    // The variable still held 1 from GetPageCount(), so 0 shows that Paginate() wrote it.
    EXPECT_EQ(pages, 0);
    EXPECT_EQ(a.GetPagesAcross(), 0);
    EXPECT_EQ(a.GetPrintScale(), 1.0);

    // A controller without a document prints without one.
    CGTViewController plain(nullptr, true, true);
    // Both flags are set with a null document, so construction and printing must each cope without
    // one.
    plain.OnBeginPrinting();
    EXPECT_FALSE(plain.IsDocumentBusy());
    EXPECT_TRUE(plain.IsKindOf(CQNListener::StaticClassID()));
    EXPECT_STREQ(plain.GetClassID()->GetName(), "CQNListener");
}

} // namespace
