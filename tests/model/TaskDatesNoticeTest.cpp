// The coalesced dates notice of an update: one CGTEventTaskDatesChanged on the views' side per
// update that moved any schedule, listing exactly the tasks the per-field events named.
#include "tests/model/TaskPlan.h"

#include "model/GTLinkManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace plan;

namespace {

// What the views hear: the notices, and the tasks each per-field schedule event named.
struct ViewSide : CGTTaskDatesListener {
    std::vector<std::vector<CGTTask*>> notices;
    std::set<const CGTTask*> fieldEvents;

    void OnTaskDatesChanged(const std::vector<CGTTask*>& tasks) override { notices.push_back(tasks); }
    int OnOtherEvent(CQNEventT<CQNEventEnum>* event) override
    {
        static const std::int32_t kScheduleIds[] = {
            CGTEventTaskUpdateDesignStartDate::kID,  CGTEventTaskUpdateDesignFinishDate::kID,
            CGTEventTaskUpdateDesignDuration::kID,   CGTEventTaskUpdateDesignEarlyStart::kID,
            CGTEventTaskUpdateDesignEarlyFinish::kID, CGTEventTaskUpdateDesignLateStart::kID,
            CGTEventTaskUpdateDesignLateFinish::kID, CGTEventTaskUpdateDesignESEFSlack::kID,
            CGTEventTaskUpdateDesignLSLFSlack::kID,  CGTEventTaskUpdateDesignIsCriticalPath::kID};
        const auto id = static_cast<std::int32_t>(event->GetID());
        if (std::find(std::begin(kScheduleIds), std::end(kScheduleIds), id) != std::end(kScheduleIds))
            fieldEvents.insert(static_cast<CGTEventTask*>(event)->GetTask());
        return 0;
    }
    void Clear()
    {
        notices.clear();
        fieldEvents.clear();
    }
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

    std::set<const CGTTask*> LastNotice() const
    {
        return views.notices.empty() ? std::set<const CGTTask*>{}
                                     : std::set<const CGTTask*>(views.notices.back().begin(), views.notices.back().end());
    }
};

TEST(TaskDatesNotice, OneNoticePerUpdateNamesEveryMovedTaskOnce)
{
    Chain w;
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        w.leaves.front()->MoveBy(7.0);
        w.leaves[3]->SetDuration(2 * kDay8h, GTDurationDays);
    }
    ASSERT_EQ(w.views.notices.size(), 1u);
    const std::vector<CGTTask*>& listed = w.views.notices.front();
    EXPECT_EQ(std::set<CGTTask*>(listed.begin(), listed.end()).size(), listed.size()) << "each task once";
    EXPECT_EQ(w.LastNotice(), w.views.fieldEvents);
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
    w.leaves.back()->SetDuration(2 * kDay8h, GTDurationDays);
    ASSERT_EQ(w.views.notices.size(), 1u);
    EXPECT_EQ(w.LastNotice(), w.views.fieldEvents);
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
