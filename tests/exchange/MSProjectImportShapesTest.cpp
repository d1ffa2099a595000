// MS Project XML import of plans whose shape strains the model: an outline thousands of
// levels deep, one task with thousands of predecessors, and random plans whose schedule must
// be the one a full reschedule gives. The results, not the time.
#include "tests/exchange/MSProjectWorkspace.h"

#include "kernel/QNUpdateBracket.h"
#include "model/GTTaskManager.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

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
    EXPECT_EQ(Date(successor->GetDesignStart()), "2026-01-12 08:00"); // the Monday after its Friday finish
    EXPECT_EQ(Date(successor->GetDesignFinish()), "2026-01-12 17:00");
    EXPECT_EQ(Date(summary->GetDesignFinish()), "2026-01-12 17:00");
}

// A random plan: outline levels that rise by one at most, milestones, some constraint dates,
// links of every type from earlier tasks (phases among them) with lags and leads.
std::string RandomPlan(std::mt19937& random, int taskCount)
{
    const char* const durations[] = {"PT0H0M0S", "PT4H0M0S", "PT8H0M0S", "PT12H0M0S", "PT40H0M0S"};
    const char* const lags[] = {"0", "4800", "-2400", "28800"};
    std::string tasks;
    int level = 1;
    for (int uid = 1; uid <= taskCount; ++uid) {
        level = uid == 1 ? 1 : std::uniform_int_distribution<int>(1, level + 1)(random);
        const std::string start = "2026-01-" + std::to_string(5 + static_cast<int>(random() % 10)) +
                                  (random() % 2 ? "T08:00:00" : "T13:00:00");
        const std::string duration = durations[random() % std::size(durations)];
        std::string more = "<Start>" + start + "</Start>";
        if (duration == "PT0H0M0S")
            more += "<Milestone>1</Milestone>";
        switch (random() % 6) {
        case 0:
            more += "<ConstraintType>4</ConstraintType><ConstraintDate>" + start + "</ConstraintDate>";
            break;
        case 1:
            more += "<ConstraintType>3</ConstraintType><ConstraintDate>2026-01-20T17:00:00</ConstraintDate>";
            break;
        default:
            break;
        }
        for (int link = static_cast<int>(random() % 3); uid > 1 && link > 0; --link)
            more += "<PredecessorLink><PredecessorUID>" + std::to_string(1 + random() % (uid - 1)) +
                    "</PredecessorUID><Type>" + std::to_string(random() % 4) + "</Type><LinkLag>" +
                    lags[random() % std::size(lags)] + "</LinkLag><LagFormat>7</LagFormat></PredecessorLink>";
        tasks += "<Task><UID>" + std::to_string(uid) + "</UID><Name>T" + std::to_string(uid) + "</Name><OutlineLevel>" +
                 std::to_string(level) + "</OutlineLevel><Duration>" + duration +
                 "</Duration><DurationFormat>7</DurationFormat>" + more + "</Task>";
    }
    return Document(kStart + ("<Tasks>" + tasks + "</Tasks>"));
}

// The import builds the tree and the links first and schedules once, at its end: what it
// leaves must be what recalculating every task again, one by one until nothing moves, and a
// critical path over the result give.
TEST(MSProjectImportShapes, ARandomPlanIsScheduledAsAFullRescheduleWouldScheduleIt)
{
    std::mt19937 random(35);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        MSProjectWorkspace w;
        auto& tasks = w.Manager<CGTTaskManager>(kGTClassTaskManager);
        const std::uint64_t runsBefore = tasks.GetCriticalPathRunCount();
        ASSERT_TRUE(w.Import(RandomPlan(random, 40)));
        EXPECT_EQ(tasks.GetCriticalPathRunCount(), runsBefore + 1);
        const auto fields = [&] {
            std::vector<CGTTaskFields> all;
            for (std::size_t i = 0; i < tasks.GetTaskCount(); ++i)
                all.push_back(tasks.GetTaskAt(i)->Fields());
            return all;
        };
        const std::vector<CGTTaskFields> imported = fields();
        {
            CQNUpdateBracket<CQNKernel> update(*w.kernel);
            for (std::size_t pass = 0; pass <= tasks.GetTaskCount(); ++pass) {
                const std::vector<CGTTaskFields> before = fields();
                for (std::size_t i = 0; i < tasks.GetTaskCount(); ++i)
                    tasks.RecalcTask(tasks.GetTaskAt(i), false);
                if (fields() == before)
                    break;
            }
            tasks.CalcCriticalPath();
        }
        const std::vector<CGTTaskFields> rescheduled = fields();
        ASSERT_EQ(rescheduled.size(), imported.size());
        for (std::size_t i = 0; i < imported.size(); ++i) {
            SCOPED_TRACE(U8(tasks.GetTaskAt(i)->GetName()));
            EXPECT_EQ(Date(rescheduled[i].designStart), Date(imported[i].designStart));
            EXPECT_EQ(Date(rescheduled[i].designFinish), Date(imported[i].designFinish));
            EXPECT_TRUE(rescheduled[i] == imported[i]);
        }
    }
}

} // namespace ms_project_import_shapes_test
