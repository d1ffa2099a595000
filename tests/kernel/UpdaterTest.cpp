/*
 * Checks nested update brackets and the links between a broadcaster and its listeners. A recording
 * subclass turns hook calls into letters, so a sequence of calls can be compared with the hooks it
 * should cause.
 */
#include "kernel/ObserverBroadcaster.h"
#include "kernel/QNUpdaterBase.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace updater_test {

class Recorder : public CQNUpdaterBase {
public:
    std::string hooks;

protected:
    void OnBeginUpdate() override { hooks += 'b'; }
    void OnEndUpdate() override
    {
        // The letter is added before the nested bracket. If that bracket were not inert, its own
        // hooks would add letters or call this one again without end.
        hooks += 'e';
        BeginUpdate(); // brackets opened by a closing hook are inert
        EndUpdate();
    }
    void OnCancelUpdate() override { hooks += 'c'; }
};

TEST(Updater, HooksRunOnceAtTheOutermostLevel)
{
    // In "BBCE" the inner cancel only lowers the level to 1 and is remembered; the last E reaches
    // 0 and runs the cancel hook. "BCBE" shows that the next bracket starts without that mark.
    struct Case {
        const char* name;
        const char* calls; // B begin, E end, C cancel
        const char* hooks;
    } cases[] = {
        {"nested brackets", "BBEE", "be"},
        {"inner cancel cancels the whole bracket", "BBCE", "bc"},
        {"outer cancel", "BBEC", "bc"},
        {"next bracket commits again", "BCBE", "bcbe"},
    };
    for (const Case& c : cases) {
        Recorder r;
        for (const char* p = c.calls; *p; ++p) {
            if (*p == 'B')
                r.BeginUpdate();
            else if (*p == 'E')
                r.EndUpdate();
            else
                r.CancelUpdate();
        }
        EXPECT_EQ(r.hooks, c.hooks) << c.name;
        EXPECT_EQ(r.GetUpdateCount(), 0) << c.name;
        EXPECT_FALSE(r.IsCancelled()) << c.name;
    }
}

TEST(Updater, UnbalancedEndIsCaughtAndIgnored)
{
    qn::test::SoftAssertCatcher catcher;
    Recorder r;
    r.EndUpdate();
    r.CancelUpdate();
    EXPECT_EQ(catcher.count(), 2);
    EXPECT_TRUE(r.hooks.empty());
    r.BeginUpdate();
    r.EndUpdate();
    EXPECT_EQ(r.hooks, "be");
}

struct Tag {};

TEST(ObserverList, DestroyingEitherSideClearsTheLink)
{
    auto list = std::make_unique<CObserverBroadcaster<Tag>>();
    CObserverListener<Tag> kept;
    {
        CObserverListener<Tag> gone;
        list->Add(&gone);
        list->Add(&kept);
        // Adding the same listener twice must leave one entry, hence the size of 2.
        list->Add(&kept);
        EXPECT_EQ(list->GetObservers().size(), 2u);
    }
    EXPECT_EQ(list->GetObservers().size(), 1u);
    list.reset();
    EXPECT_EQ(kept.GetObserverList(), nullptr);
}

} // namespace updater_test
