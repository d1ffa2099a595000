// MS Project XML import of plans whose shape strains the model: an outline thousands of
// levels deep, and one task with thousands of predecessors. The results, not the time.
#include "tests/exchange/MSProjectWorkspace.h"

#include <gtest/gtest.h>

#include <string>

namespace ms_project_import_shapes_test {

using namespace qn::test::msp;

constexpr const char* kStart = "<StartDate>2026-01-05T08:00:00</StartDate>"; // a Monday

std::string Task(int uid, int level, const std::string& duration, const std::string& more = "")
{
    return "<Task><UID>" + std::to_string(uid) + "</UID><Name>T" + std::to_string(uid) + "</Name><OutlineLevel>" +
           std::to_string(level) + "</OutlineLevel><Start>2026-01-05T08:00:00</Start><Duration>" + duration +
           "</Duration><DurationFormat>7</DurationFormat>" + more + "</Task>";
}

IGTTask* Summary(MSProjectWorkspace& w)
{
    IGTProjectManager& projects = w.projects();
    EXPECT_EQ(projects.GetProjectCount(), 1);
    auto it = projects.GetProjects();
    return projects.GetProjectCount() == 1 ? it.GetCurrent()->GetTreeItemManager()->GetRootItem()->GetTask() : nullptr;
}

TEST(MSProjectImportShapes, AnOutlineThousandsOfLevelsDeepNestsEveryTask)
{
    constexpr int kDepth = 3000;
    std::string tasks;
    for (int uid = 1; uid <= kDepth; ++uid)
        tasks += Task(uid, uid, "PT8H0M0S");
    MSProjectWorkspace w;
    ASSERT_TRUE(w.Import(Document(kStart + ("<Tasks>" + tasks + "</Tasks>"))));

    IGTTask* task = Summary(w);
    ASSERT_NE(task, nullptr);
    IGTTask* leaf = nullptr;
    for (int level = 1; level <= kDepth; ++level) {
        ASSERT_EQ(task->GetChildCount(), 1) << "level " << level;
        task = task->GetChild(0);
        ASSERT_EQ(U8(task->GetName()), "T" + std::to_string(level));
        leaf = task;
    }
    EXPECT_EQ(task->GetChildCount(), 0);
    EXPECT_FALSE(leaf->IsPhase());
    EXPECT_EQ(Date(leaf->GetDesignStart()), "2026-01-05 08:00");
    EXPECT_EQ(Date(leaf->GetDesignFinish()), "2026-01-05 17:00");
    // Every phase spans its one child: the leaf's day, all the way up.
    task = Summary(w);
    for (int level = 1; level < kDepth; ++level) {
        task = task->GetChild(0);
        ASSERT_TRUE(task->IsPhase()) << "level " << level;
        ASSERT_EQ(Date(task->GetDesignStart()), "2026-01-05 08:00") << "level " << level;
        ASSERT_EQ(Date(task->GetDesignFinish()), "2026-01-05 17:00") << "level " << level;
    }
}

TEST(MSProjectImportShapes, ATaskWithThousandsOfPredecessorsFollowsTheLatest)
{
    constexpr int kPredecessors = 3000;
    constexpr int kLongest = 1777; // the one predecessor of five working days
    std::string tasks, links;
    for (int uid = 1; uid <= kPredecessors; ++uid) {
        tasks += Task(uid, 1, uid == kLongest ? "PT40H0M0S" : "PT" + std::to_string(1 + uid % 16) + "H0M0S");
        // Finish-to-start, some with a lead that never reaches past the longest.
        links += "<PredecessorLink><PredecessorUID>" + std::to_string(uid) + "</PredecessorUID><Type>1</Type>" +
                 (uid % 3 == 0 ? "<LinkLag>-2400</LinkLag><LagFormat>7</LagFormat>" : "") + "</PredecessorLink>";
    }
    tasks += Task(kPredecessors + 1, 1, "PT8H0M0S", links);
    MSProjectWorkspace w;
    ASSERT_TRUE(w.Import(Document(kStart + ("<Tasks>" + tasks + "</Tasks>"))));

    IGTTask* summary = Summary(w);
    ASSERT_NE(summary, nullptr);
    ASSERT_EQ(summary->GetChildCount(), kPredecessors + 1);
    EXPECT_EQ(dynamic_cast<CGTLinkManager&>(w.links()).GetLinkCount(), static_cast<std::size_t>(kPredecessors));
    IGTTask* longest = summary->GetChild(kLongest - 1);
    IGTTask* successor = summary->GetChild(kPredecessors);
    EXPECT_EQ(Date(longest->GetDesignFinish()), "2026-01-09 17:00");
    EXPECT_EQ(successor->GetDesignStart(), longest->GetDesignFinish());
    EXPECT_EQ(Date(successor->GetDesignFinish()), "2026-01-12 17:00");
    EXPECT_EQ(Date(summary->GetDesignFinish()), "2026-01-12 17:00");
}

} // namespace ms_project_import_shapes_test
