// The coalesced dates notice of an update: one CGTEventTaskDatesChanged on the views' side per
// update that moved any schedule, listing exactly the tasks whose schedule values moved (the
// critical path's results post no event of their own: the notice is the views' only word).
#include "tests/model/TaskPlan.h"

#include "model/GTLinkManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

using namespace plan;

namespace {

// What the views hear: the notices.
struct ViewSide : CGTTaskDatesListener {
    std::vector<std::vector<CGTTask*>> notices;

    void OnTaskDatesChanged(const std::vector<CGTTask*>& tasks) override { notices.push_back(tasks); }
};

// A chain of leaves under two phases, linked finish to start.
struct Chain : TaskPlan {
    std::vector<CGTTask*> leaves;
    ViewSide views;

    Chain()
    {
        CGTLinkManager* links = CGTLinkManager::Find(kernel.get());
        CQNUpdateBracket<CQNKernel> update(*kernel);
        for (int phase = 0; phase < 2; ++phase) {
            CGTTask* parent = Add(summary, u"Phase");
            for (int i = 0; i < 5; ++i) {
                CGTTask* leaf = Add(parent, u"Leaf");
                leaf->SetStart(At(kMon, 8));
                leaf->SetDuration(kDay8h, GTDurationDays);
                if (!leaves.empty())
                    links->AddLink(leaves.back(), leaf, GTLinkFinishStart, 0.0, GTDurationDays, false);
                leaves.push_back(leaf);
            }
        }
        update.End();
        undo.ClearAll();
        kernel->GetSecondEventManager()->AddListener(&views);
    }
    ~Chain() { kernel->GetSecondEventManager()->RemoveListener(&views); }

    // Every live task's schedule values: design dates, early and late dates, slacks, flag.
    std::map<const CGTTask*, std::vector<double>> Schedules()
    {
        std::map<const CGTTask*, std::vector<double>> all;
        for (std::size_t i = 0; i < tasks().GetTaskCount(); ++i) {
            const CGTTask* t = tasks().GetTaskAt(i);
            const CGTTaskFields& f = t->Fields();
            all[t] = {f.designStart, f.designFinish, f.designDuration, f.earlyStart, f.earlyFinish, f.lateStart,
                      f.lateFinish, f.startSlack, f.finishSlack, f.critical ? 1.0 : 0.0};
        }
        return all;
    }
    // The live tasks whose schedule moved beyond the setters' tolerance since before.
    std::set<const CGTTask*> MovedSince(const std::map<const CGTTask*, std::vector<double>>& before)
    {
        std::set<const CGTTask*> moved;
        for (const auto& [task, now] : Schedules()) {
            const auto was = before.find(task);
            if (was == before.end() || !std::equal(now.begin(), now.end(), was->second.begin(),
                                                   [](double a, double b) { return std::fabs(a - b) <= kGTTaskEps; }))
                moved.insert(task);
        }
        return moved;
    }

    std::set<const CGTTask*> LastNotice() const
    {
        return views.notices.empty() ? std::set<const CGTTask*>{}
                                     : std::set<const CGTTask*>(views.notices.back().begin(), views.notices.back().end());
    }
};

TEST(TaskDatesNotice, OneNoticePerUpdateNamesEveryMovedTaskOnce)
{
    Chain w;
    const auto before = w.Schedules();
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        w.leaves.front()->MoveBy(7.0);
        w.leaves[3]->SetDuration(2 * kDay8h, GTDurationDays);
    }
    ASSERT_EQ(w.views.notices.size(), 1u);
    const std::vector<CGTTask*>& listed = w.views.notices.front();
    EXPECT_EQ(std::set<CGTTask*>(listed.begin(), listed.end()).size(), listed.size()) << "each task once";
    EXPECT_EQ(w.LastNotice(), w.MovedSince(before));
    // The whole chain moved, the phases and the summary with it.
    for (CGTTask* leaf : w.leaves)
        EXPECT_TRUE(w.LastNotice().count(leaf));
    EXPECT_TRUE(w.LastNotice().count(w.summary));
}

TEST(TaskDatesNotice, EditsThatMoveNothingPostNone)
{
    Chain w;
    w.leaves[2]->SetName(u"Renamed");
    w.leaves[2]->SetNote(u"A note");
    EXPECT_TRUE(w.views.notices.empty());
    w.undo.Undo();
    EXPECT_TRUE(w.views.notices.empty()) << "undo restores; the views hear it from the undo manager";
}

TEST(TaskDatesNotice, ACancelledUpdateLeavesNothingForTheNext)
{
    Chain w;
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        CGTTask* made = Chain::Add(w.summary, u"Gone");
        made->SetStart(At(kTue, 8));
        made->SetDuration(3 * kDay8h, GTDurationDays);
        w.leaves.back()->MoveBy(3.0);
        update.Cancel();
    }
    EXPECT_TRUE(w.views.notices.empty());
    const auto before = w.Schedules();
    w.leaves.back()->SetDuration(2 * kDay8h, GTDurationDays);
    ASSERT_EQ(w.views.notices.size(), 1u);
    EXPECT_EQ(w.LastNotice(), w.MovedSince(before));
    for (const CGTTask* task : w.LastNotice())
        EXPECT_FALSE(task->IsDeleted());
}

TEST(TaskDatesNotice, TasksDeletedInTheUpdateAreLeftOut)
{
    Chain w;
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        w.leaves.front()->MoveBy(7.0);
        w.leaves[4]->Delete();
    }
    ASSERT_EQ(w.views.notices.size(), 1u);
    EXPECT_FALSE(w.LastNotice().count(w.leaves[4]));
    EXPECT_TRUE(w.LastNotice().count(w.leaves[1]));
}

} // namespace
