#include "model/GTCriticalPath.h"

#include "kernel/QNKernelProperty.h"
#include "model/GTCalendarMSData.h"
#include "model/GTEvents.h"
#include "model/GTModelKernel.h"
#include "model/GTWorkingTime.h"
#include "tests/model/CalendarFixtures.h"
#include "tests/model/LinkWorkspace.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <random>
#include <set>
#include <string>

namespace {

constexpr double kTol = 1e-6;
constexpr double kWorkDay = 1.0 / 3.0;
// A value no run computes: what a task held before the run.
constexpr double kOld = 12345.0;

// Monday of the test week plus days and hours.
constexpr double At(int day, double hour)
{
    return kMonday + day + hour / 24.0;
}

// The engine on the standard calendar (Monday to Friday, 08:00-12:00 and 13:00-17:00).
class CriticalPath : public ::testing::Test {
protected:
    CriticalPath() { GTFillStandardCalendar(m_data); }

    // A project summary task starting Monday 08:00 (or later by whole days).
    std::int32_t Summary(int day = 0)
    {
        const std::int32_t s = in.AddTask(At(day, 8), 0.0, GTCriticalPathPhase);
        in.summaries.push_back(s);
        return s;
    }
    std::int32_t Child(std::int32_t parent, double duration, EGTCriticalPathKind kind = GTCriticalPathLeaf)
    {
        const std::int32_t t = in.AddTask(At(2, 8), duration, kind);
        in.AddStructural(t, parent);
        return t;
    }
    // Marks a task as a phase (it has children).
    void Phase(std::int32_t t) { in.tasks[t].kind = GTCriticalPathPhase; }
    // A summary starting on the given day and that many phases, each under one drawn from those
    // made before it.
    std::vector<std::int32_t> RandomPhases(std::mt19937& random, int day, int count)
    {
        std::vector<std::int32_t> phases{Summary(day)};
        for (int i = 0; i < count; ++i) {
            phases.push_back(Child(phases[random() % phases.size()], 0.0));
            Phase(phases.back());
        }
        return phases;
    }
    // Two places a < b among count leaves: links drawn forward keep a network acyclic.
    static std::pair<std::size_t, std::size_t> ForwardPair(std::mt19937& random, std::size_t count)
    {
        const std::size_t a = random() % (count - 1);
        const std::size_t b = a + 1 + random() % (count - 1 - a);
        return {a, b};
    }

    void Run() { engine.Run(m_calendar, in, out); }
    // The next run starts from the results, as the task manager's would.
    void KeepResults()
    {
        for (std::size_t t = 0; t < in.tasks.size(); ++t) {
            in.tasks[t].earlyStart = out.tasks[t].earlyStart;
            in.tasks[t].earlyFinish = out.tasks[t].earlyFinish;
            in.tasks[t].lateStart = out.tasks[t].lateStart;
            in.tasks[t].lateFinish = out.tasks[t].lateFinish;
            in.tasks[t].critical = out.tasks[t].critical;
        }
    }
    const SGTCriticalPathResult& R(std::int32_t t) const { return out.tasks[t]; }
    // Each task's rank in the engine's order (-1: none).
    std::vector<std::int32_t> Ranks() const
    {
        std::vector<std::int32_t> rank(in.tasks.size(), -1);
        for (std::size_t r = 0; r < engine.GetOrder().size(); ++r)
            if (engine.GetOrder()[r] >= 0)
                rank[static_cast<std::size_t>(engine.GetOrder()[r])] = static_cast<std::int32_t>(r);
        return rank;
    }
    // out holds what a fresh engine computes from in, and the kept order sorts every edge.
    void ExpectAsAFreshEngine()
    {
        CGTCriticalPathEngine fresh;
        SGTCriticalPathOutput expected;
        fresh.Run(m_calendar, in, expected);
        ASSERT_EQ(out.tasks.size(), expected.tasks.size());
        EXPECT_EQ(out.startTasks, expected.startTasks);
        EXPECT_EQ(out.endTasks, expected.endTasks);
        EXPECT_EQ(out.projectFinish, expected.projectFinish);
        for (std::size_t t = 0; t < in.tasks.size(); ++t) {
            if (in.tasks[t].absent)
                continue;
            SCOPED_TRACE(t);
            const SGTCriticalPathResult& a = out.tasks[t];
            const SGTCriticalPathResult& b = expected.tasks[t];
            ASSERT_EQ(std::tie(a.earlyStart, a.earlyFinish, a.lateStart, a.lateFinish, a.startSlack, a.finishSlack, a.critical),
                      std::tie(b.earlyStart, b.earlyFinish, b.lateStart, b.lateFinish, b.startSlack, b.finishSlack, b.critical));
        }
        const std::vector<std::int32_t> rank = Ranks();
        for (std::size_t t = 0; t < in.tasks.size(); ++t)
            ASSERT_EQ(rank[t] < 0, in.tasks[t].absent) << t;
        for (const SGTCriticalPathEdge& edge : in.edges)
            ASSERT_LT(rank[static_cast<std::size_t>(edge.from)], rank[static_cast<std::size_t>(edge.to)]);
    }

    CGTCalendarMSData m_data;
    CGTCalendarMSDataReader m_calendar{m_data, nullptr};
    SGTCriticalPathInput in;
    SGTCriticalPathOutput out;
    CGTCriticalPathEngine engine;
};

TEST_F(CriticalPath, TasksWithoutLinksStartAtTheProjectStart)
{
    const std::int32_t s = Summary();
    const std::int32_t a = Child(s, kWorkDay); // design start Wednesday: a start task still starts Monday
    const std::int32_t b = Child(s, 2 * kWorkDay);
    Run();

    EXPECT_NEAR(out.projectStart, At(0, 8), kTol);
    EXPECT_NEAR(out.projectFinish, At(1, 17), kTol);
    EXPECT_EQ(out.startTasks, (std::vector<std::int32_t>{a, b}));
    EXPECT_EQ(out.endTasks, (std::vector<std::int32_t>{s}));

    EXPECT_NEAR(R(a).earlyStart, At(0, 8), kTol);
    EXPECT_NEAR(R(a).earlyFinish, At(0, 17), kTol);
    EXPECT_NEAR(R(a).lateStart, At(1, 8), kTol);
    EXPECT_NEAR(R(a).lateFinish, At(1, 17), kTol);
    EXPECT_NEAR(R(a).startSlack, kWorkDay, kTol);
    EXPECT_NEAR(R(a).finishSlack, kWorkDay, kTol);
    EXPECT_FALSE(R(a).critical);

    EXPECT_NEAR(R(b).earlyStart, At(0, 8), kTol);
    EXPECT_NEAR(R(b).earlyFinish, At(1, 17), kTol);
    EXPECT_NEAR(R(b).startSlack, 0.0, kTol);
    EXPECT_NEAR(R(b).finishSlack, 0.0, kTol);
    EXPECT_TRUE(R(b).critical);

    EXPECT_NEAR(R(s).earlyStart, At(0, 8), kTol);
    EXPECT_NEAR(R(s).earlyFinish, At(1, 17), kTol);
    EXPECT_NEAR(R(s).lateStart, At(0, 8), kTol);
    EXPECT_NEAR(R(s).lateFinish, At(1, 17), kTol);
    EXPECT_TRUE(R(s).critical);
}

// A (one day) linked to B; the successor's early dates by type and lag.
TEST_F(CriticalPath, LinkTypesApplyTheirLagOverWorkingTime)
{
    struct Case {
        const char* name;
        std::int32_t type;
        double lag;
        double successorDuration;
        double earlyStart;
        double earlyFinish;
        bool successorCritical;
        bool predecessorCritical = true;
    };
    const Case cases[] = {
        // A zero lag keeps the date, 17:00, where no work is left: B starts Tuesday morning.
        {"finish-to-start", GTLinkFinishStart, 0.0, kWorkDay, At(1, 8), At(1, 17), true},
        {"finish-to-start plus an hour", GTLinkFinishStart, 1.0 / 24, kWorkDay, At(1, 9), At(2, 9), true},
        {"finish-to-start minus an hour", GTLinkFinishStart, -1.0 / 24, kWorkDay, At(0, 16), At(1, 16), true},
        {"start-to-start plus an hour", GTLinkStartStart, 1.0 / 24, kWorkDay, At(0, 9), At(1, 9), true},
        // The finish is the predecessor's plus the lag, the start one duration before it.
        {"finish-to-finish", GTLinkFinishFinish, 0.0, kWorkDay / 2, At(0, 13), At(0, 17), true},
        {"finish-to-finish plus an hour", GTLinkFinishFinish, 1.0 / 24, kWorkDay / 2, At(0, 14), At(1, 9),
         true},
        // Would end when A starts, so begin the Friday before: no task starts before the project.
        {"start-to-finish", GTLinkStartFinish, 0.0, kWorkDay / 2, At(0, 8), At(0, 12), false},
        // B would start the Thursday before; from Monday it finishes Wednesday, and so does the project.
        {"finish-to-finish of a longer task", GTLinkFinishFinish, 0.0, 3 * kWorkDay, At(0, 8), At(2, 17),
         true, false},
        {"finish-to-start with a lag of minus two days", GTLinkFinishStart, -2 * kWorkDay, kWorkDay,
         At(0, 8), At(0, 17), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        in = {};
        const std::int32_t s = Summary();
        const std::int32_t a = Child(s, kWorkDay);
        const std::int32_t b = Child(s, c.successorDuration);
        in.AddLink(a, b, c.type, c.lag);
        Run();
        EXPECT_NEAR(R(b).earlyStart, c.earlyStart, kTol);
        EXPECT_NEAR(R(b).earlyFinish, c.earlyFinish, kTol);
        EXPECT_EQ(R(b).critical, c.successorCritical);
        EXPECT_EQ(R(a).critical, c.predecessorCritical);
        EXPECT_NEAR(out.projectFinish, std::max(R(a).earlyFinish, R(b).earlyFinish), kTol);
    }
}

TEST_F(CriticalPath, ALeafWithADesignFinishSpansItsDesignDates)
{
    // A's duration was counted on two workers' calendars (16 hours); on the standard calendar
    // its design dates span one day, and so must its early dates.
    const std::int32_t s = Summary();
    const std::int32_t a = Child(s, 2 * kWorkDay);
    in.tasks[a].designStart = At(0, 8);
    in.tasks[a].designFinish = At(0, 17);
    const std::int32_t b = Child(s, kWorkDay);
    in.AddLink(a, b, GTLinkFinishStart, 0.0);
    Run();
    EXPECT_NEAR(R(a).earlyFinish, At(0, 17), kTol);
    EXPECT_NEAR(R(b).earlyStart, At(1, 8), kTol);
    EXPECT_NEAR(R(b).earlyFinish, At(1, 17), kTol);
    EXPECT_NEAR(out.projectFinish, At(1, 17), kTol);
    EXPECT_TRUE(R(a).critical);
    EXPECT_TRUE(R(b).critical);
}

TEST_F(CriticalPath, SuccessorOfTwoLinksStartsAfterTheLaterWhicheverComesFirst)
{
    for (const bool laterFirst : {false, true}) {
        SCOPED_TRACE(laterFirst ? "later link first" : "earlier link first");
        in = {};
        const std::int32_t s = Summary();
        const std::int32_t early = Child(s, kWorkDay);
        const std::int32_t late = Child(s, 2 * kWorkDay);
        const std::int32_t c = Child(s, kWorkDay);
        if (laterFirst) {
            in.AddLink(late, c, GTLinkFinishStart, 0.0);
            in.AddLink(early, c, GTLinkFinishStart, 0.0);
        } else {
            in.AddLink(early, c, GTLinkFinishStart, 0.0);
            in.AddLink(late, c, GTLinkFinishStart, 0.0);
        }
        Run();
        EXPECT_NEAR(R(c).earlyStart, At(2, 8), kTol);
        EXPECT_NEAR(R(c).earlyFinish, At(2, 17), kTol);
        EXPECT_TRUE(R(late).critical);
        EXPECT_FALSE(R(early).critical);
        EXPECT_NEAR(R(early).finishSlack, kWorkDay, kTol);
    }
}

TEST_F(CriticalPath, TaskWithTwoSuccessorsTakesTheEarliestLateFinish)
{
    const std::int32_t s = Summary();
    const std::int32_t a = Child(s, kWorkDay);
    const std::int32_t shortSucc = Child(s, kWorkDay);
    const std::int32_t longSucc = Child(s, 2 * kWorkDay);
    in.AddLink(a, shortSucc, GTLinkFinishStart, 0.0);
    in.AddLink(a, longSucc, GTLinkFinishStart, 0.0);
    Run();

    EXPECT_NEAR(out.projectFinish, At(2, 17), kTol);
    // The phase imposes Wednesday 17:00, the short successor Tuesday 17:00 (before its
    // Wednesday 08:00 start), the long one Monday 17:00 (before Tuesday 08:00).
    EXPECT_NEAR(R(a).lateFinish, At(0, 17), kTol);
    EXPECT_NEAR(R(a).lateStart, At(0, 8), kTol);
    EXPECT_TRUE(R(a).critical);
    EXPECT_TRUE(R(longSucc).critical);
    EXPECT_NEAR(R(shortSucc).startSlack, kWorkDay, kTol);
    EXPECT_FALSE(R(shortSucc).critical);
}

TEST_F(CriticalPath, TwoProjectsShareOneStartAndOneFinish)
{
    const std::int32_t s1 = Summary(1); // Tuesday
    const std::int32_t a = Child(s1, kWorkDay);
    const std::int32_t s2 = Summary(0); // Monday: the earlier start wins
    const std::int32_t b = Child(s2, 2 * kWorkDay);
    Run();

    EXPECT_NEAR(out.projectStart, At(0, 8), kTol);
    EXPECT_NEAR(out.projectFinish, At(1, 17), kTol);
    EXPECT_NEAR(R(a).earlyStart, At(0, 8), kTol);
    EXPECT_NEAR(R(a).lateFinish, At(1, 17), kTol);
    EXPECT_NEAR(R(a).finishSlack, kWorkDay, kTol);
    EXPECT_FALSE(R(a).critical);
    EXPECT_FALSE(R(s1).critical);
    EXPECT_TRUE(R(b).critical);
    EXPECT_TRUE(R(s2).critical);
}

TEST_F(CriticalPath, MilestoneOnTheLongestChainIsCritical)
{
    const std::int32_t s = Summary();
    const std::int32_t a = Child(s, kWorkDay);
    const std::int32_t m = Child(s, 0.0, GTCriticalPathMilestone);
    const std::int32_t b = Child(s, kWorkDay);
    const std::int32_t side = Child(s, kWorkDay);
    in.AddLink(a, m, GTLinkFinishStart, 0.0);
    in.AddLink(m, b, GTLinkFinishStart, 0.0);
    Run();

    EXPECT_NEAR(R(m).earlyStart, At(0, 17), kTol);
    EXPECT_NEAR(R(m).earlyFinish, R(m).earlyStart, kTol);
    EXPECT_TRUE(R(m).critical);
    EXPECT_TRUE(R(b).critical);
    EXPECT_FALSE(R(side).critical);
}

TEST_F(CriticalPath, LinkOfUnknownTypeIsNeverFollowed)
{
    for (const std::int32_t type : {-1, 4, 99, INT32_MIN}) {
        SCOPED_TRACE(type);
        in = {};
        const std::int32_t s = Summary();
        const std::int32_t a = Child(s, kWorkDay);
        const std::int32_t b = Child(s, 3 * kWorkDay);
        in.tasks[b].earlyStart = kOld;
        in.tasks[b].earlyFinish = kOld + 1;
        in.AddLink(a, b, type, 0.0);
        Run();
        // Not a start task (it is a target), yet no edge reaches it.
        EXPECT_FALSE(R(b).reachedForward);
        EXPECT_EQ(R(b).earlyStart, kOld);
        EXPECT_EQ(R(b).earlyFinish, kOld + 1);
        // Nor does it stretch its phase.
        EXPECT_NEAR(R(s).earlyFinish, At(0, 17), kTol);
        EXPECT_TRUE(R(b).reachedBackward);
    }
}

TEST_F(CriticalPath, PhaseSpansItsChildrenAndHandsItsLateFinishDown)
{
    const std::int32_t s = Summary();
    const std::int32_t q = Child(s, kWorkDay);
    const std::int32_t p = Child(s, 0.0);
    Phase(p);
    const std::int32_t c1 = Child(p, kWorkDay);
    const std::int32_t c2 = Child(p, kWorkDay / 4);
    const std::int32_t after = Child(s, kWorkDay);
    // Links into a phase reach its leaves; links out of it start at the phase.
    in.AddLink(q, c1, GTLinkFinishStart, 0.0);
    in.AddLink(q, c2, GTLinkStartStart, 1.0 / 24);
    in.AddLink(p, after, GTLinkStartStart, 0.0);
    Run();

    // The earliest start and latest finish of the children, as they end.
    EXPECT_NEAR(R(p).earlyStart, At(0, 9), kTol);
    EXPECT_NEAR(R(p).earlyFinish, At(1, 17), kTol);
    EXPECT_NEAR(R(after).earlyStart, At(0, 9), kTol);
    EXPECT_NEAR(out.projectFinish, At(1, 17), kTol);
    // Its late dates are its children's: C1's late start (it starts late on Tuesday
    // morning, critical) and the latest late finish.
    EXPECT_NEAR(R(p).lateFinish, At(1, 17), kTol);
    EXPECT_NEAR(R(p).lateStart, At(1, 8), kTol);
    EXPECT_NEAR(R(c2).lateFinish, At(1, 17), kTol);
    EXPECT_NEAR(R(c2).lateStart, At(1, 15), kTol);
    EXPECT_TRUE(R(c1).critical);
    EXPECT_FALSE(R(c2).critical);
    EXPECT_TRUE(R(p).critical);
    // Linked from the phase's start, the successor is still free to finish with the project.
    EXPECT_NEAR(R(after).lateStart, At(1, 8), kTol);
}

// A house extension: Preparation { Survey, Permit }, Structure { Walls }, Finishing { Paint },
// linked task to task (Permit -> Walls -> Paint), and Extras { Garden } off the path. Only
// Finishing ends with the project; the other phases end before it and nothing links out of
// them, yet each holds a critical task: each is critical, in a run and in an update.
TEST_F(CriticalPath, APhaseHoldingACriticalTaskIsCritical)
{
    const std::int32_t s = Summary();
    const auto phase = [&] {
        const std::int32_t p = Child(s, 0.0);
        Phase(p);
        return p;
    };
    const std::int32_t preparation = phase();
    const std::int32_t survey = Child(preparation, kWorkDay);
    const std::int32_t permit = Child(preparation, 3 * kWorkDay);
    const std::int32_t structure = phase();
    const std::int32_t walls = Child(structure, 2 * kWorkDay);
    const std::int32_t finishing = phase();
    const std::int32_t paint = Child(finishing, kWorkDay);
    const std::int32_t extras = phase();
    const std::int32_t garden = Child(extras, kWorkDay);
    in.AddLink(permit, walls, GTLinkFinishStart, 0.0);
    in.AddLink(walls, paint, GTLinkFinishStart, 0.0);
    const auto expect = [&](const std::vector<std::pair<std::int32_t, bool>>& flags) {
        for (const auto& [task, critical] : flags) {
            SCOPED_TRACE(task);
            EXPECT_EQ(R(task).critical, critical);
        }
    };
    Run();
    expect({{s, true},
            {preparation, true},
            {survey, false},
            {permit, true},
            {structure, true},
            {walls, true},
            {finishing, true},
            {paint, true},
            {extras, false},
            {garden, false}});
    // A phase's late dates are its tasks': Preparation may start late no later than Permit
    // and finish late when Survey may; its slacks are read from those dates.
    EXPECT_NEAR(R(preparation).lateStart, R(permit).lateStart, kTol);
    EXPECT_NEAR(R(preparation).lateFinish, R(survey).lateFinish, kTol);
    EXPECT_NEAR(R(preparation).startSlack, 0.0, kTol);
    EXPECT_GT(R(preparation).finishSlack, kTol);
    EXPECT_NEAR(R(structure).lateStart, R(walls).lateStart, kTol);
    EXPECT_NEAR(R(structure).lateFinish, R(walls).lateFinish, kTol);
    EXPECT_NEAR(R(extras).lateStart, R(garden).lateStart, kTol);
    EXPECT_NEAR(R(extras).startSlack, R(garden).startSlack, kTol);

    // The next update starts from these values, as the task manager's would.
    const auto keep = [&] { KeepResults(); };
    // A garden longer than the whole path: the update moves the flags of the phases too.
    keep();
    in.tasks[garden].designDuration = 10 * kWorkDay;
    std::vector<std::int32_t> touched;
    ASSERT_TRUE(engine.Update(m_calendar, in, {garden}, out, touched));
    expect({{s, true},
            {preparation, false},
            {permit, false},
            {structure, false},
            {finishing, false},
            {extras, true},
            {garden, true}});
    EXPECT_TRUE(R(preparation).criticalChanged);
    EXPECT_TRUE(R(extras).criticalChanged);
    EXPECT_THAT(touched, ::testing::IsSupersetOf({preparation, structure, finishing, extras}));
    ExpectAsAFreshEngine();

    // Longer walls bring the path level with the garden: Permit turns critical by its late
    // dates alone, and Preparation, whose dates stay, with it.
    keep();
    in.tasks[walls].designDuration = 6 * kWorkDay;
    ASSERT_TRUE(engine.Update(m_calendar, in, {walls}, out, touched));
    EXPECT_NEAR(out.projectFinish, R(garden).earlyFinish, kTol);
    expect({{preparation, true}, {permit, true}, {structure, true}, {finishing, true}, {extras, true}, {survey, false}});
    EXPECT_THAT(touched, ::testing::Contains(preparation));
    ExpectAsAFreshEngine();
}

// The fourteen-activity construction project of Hillier and Lieberman's "Introduction to
// Operations Research" (activities A to N, durations in weeks, finish-to-start links): the
// project takes 44 weeks, the critical path is A B C E F J L N, and the slacks are D 4, G 4,
// H 4, I 2, K 1, M 4, every other 0. Here one week of the book is one working day.
TEST_F(CriticalPath, TextbookConstructionProjectTakesFortyFourDays)
{
    struct Activity {
        char name;
        int duration;
        const char* predecessors;
        int slack;
    };
    const Activity activities[] = {
        {'A', 2, "", 0},    {'B', 4, "A", 0},  {'C', 10, "B", 0}, {'D', 6, "C", 4},  {'E', 4, "C", 0},
        {'F', 5, "E", 0},   {'G', 7, "D", 4},  {'H', 9, "EG", 4}, {'I', 7, "C", 2},  {'J', 8, "FI", 0},
        {'K', 4, "J", 1},   {'L', 5, "J", 0},  {'M', 2, "H", 4},  {'N', 6, "KL", 0},
    };
    const std::int32_t s = Summary();
    std::int32_t node[26] = {};
    for (const Activity& a : activities)
        node[a.name - 'A'] = Child(s, a.duration * kWorkDay);
    for (const Activity& a : activities) {
        for (const char* p = a.predecessors; *p; ++p)
            in.AddLink(node[*p - 'A'], node[a.name - 'A'], GTLinkFinishStart, 0.0);
    }
    Run();

    double length = 0.0;
    WorkingTimeBetween(m_calendar, out.projectStart, out.projectFinish, length, nullptr);
    EXPECT_NEAR(length, 44 * kWorkDay, kTol);
    for (const Activity& a : activities) {
        SCOPED_TRACE(std::string(1, a.name));
        const SGTCriticalPathResult& r = R(node[a.name - 'A']);
        EXPECT_NEAR(r.startSlack, a.slack * kWorkDay, kTol);
        EXPECT_NEAR(r.finishSlack, a.slack * kWorkDay, kTol);
        EXPECT_EQ(r.critical, a.slack == 0);
    }
}

TEST_F(CriticalPath, TasksOnACycleKeepTheirValuesAndTheRestIsComputed)
{
    const std::int32_t s = Summary();
    const std::int32_t a = Child(s, kWorkDay);
    const std::int32_t b = Child(s, kWorkDay);
    const std::int32_t c = Child(s, kWorkDay);
    const std::int32_t self = Child(s, kWorkDay);
    const std::int32_t after = Child(s, kWorkDay); // downstream of the cycle
    const std::int32_t free = Child(s, 2 * kWorkDay);
    in.AddLink(a, b, GTLinkFinishStart, 0.0);
    in.AddLink(b, c, GTLinkFinishStart, 0.0);
    in.AddLink(c, a, GTLinkFinishStart, 0.0);
    in.AddLink(self, self, GTLinkFinishStart, 0.0);
    in.AddLink(c, after, GTLinkFinishStart, 0.0);
    for (const std::int32_t t : {a, b, c, self}) {
        in.tasks[t].earlyStart = kOld;
        in.tasks[t].lateFinish = kOld + 1;
        in.tasks[t].startSlack = 7.0;
        in.tasks[t].critical = true;
    }
    Run();

    EXPECT_EQ(out.cycleNodeCount, 4);
    for (const std::int32_t t : {a, b, c, self}) {
        EXPECT_TRUE(R(t).onCycle);
        EXPECT_EQ(R(t).earlyStart, kOld);
        EXPECT_EQ(R(t).lateFinish, kOld + 1);
        EXPECT_EQ(R(t).startSlack, 7.0);
        EXPECT_TRUE(R(t).critical);
        EXPECT_FALSE(R(t).criticalChanged);
    }
    // The cycle's edges count as absent: its successor starts at the project start.
    EXPECT_NEAR(R(after).earlyStart, At(0, 8), kTol);
    EXPECT_NEAR(R(free).earlyFinish, At(1, 17), kTol);
    EXPECT_NEAR(R(s).earlyFinish, At(1, 17), kTol);
    EXPECT_TRUE(R(free).critical);
    EXPECT_FALSE(R(after).critical);
}

TEST_F(CriticalPath, CriticalFlagChangeIsReportedOnlyWhenItMoves)
{
    const std::int32_t s = Summary();
    const std::int32_t a = Child(s, kWorkDay);
    const std::int32_t b = Child(s, 2 * kWorkDay);
    Run();
    EXPECT_TRUE(R(b).criticalChanged);
    EXPECT_TRUE(R(s).criticalChanged);
    EXPECT_FALSE(R(a).criticalChanged);

    // Feed the results back: an unchanged workspace changes no flag.
    for (std::size_t t = 0; t < in.tasks.size(); ++t) {
        in.tasks[t].earlyStart = out.tasks[t].earlyStart;
        in.tasks[t].critical = out.tasks[t].critical;
    }
    Run();
    for (const SGTCriticalPathResult& r : out.tasks)
        EXPECT_FALSE(r.criticalChanged);

    // A longer A takes B's place on the critical path.
    in.tasks[a].designDuration = 3 * kWorkDay;
    Run();
    EXPECT_TRUE(R(a).criticalChanged);
    EXPECT_TRUE(R(b).criticalChanged);
    EXPECT_FALSE(R(b).critical);
    EXPECT_FALSE(R(s).criticalChanged);
}

TEST_F(CriticalPath, CalendarWithoutWorkingTimeMakesEveryTaskCritical)
{
    m_data = CGTCalendarMSData{}; // no working week day
    const std::int32_t s = Summary();
    const std::int32_t a = Child(s, kWorkDay);
    const std::int32_t b = Child(s, 2 * kWorkDay);
    in.AddLink(a, b, GTLinkFinishStart, 1.0 / 24);
    Run();
    for (const std::int32_t t : {s, a, b}) {
        EXPECT_NEAR(R(t).earlyFinish, At(0, 8), kTol);
        EXPECT_NEAR(R(t).lateStart, At(0, 8), kTol);
        EXPECT_EQ(R(t).startSlack, 0.0);
        EXPECT_TRUE(R(t).critical);
    }
}

// The mirror of the start rule: a late finish that falls at the start of a working period (a
// successor's late start, a lag counted back to a morning) is the end of the previous one, so
// a task on the critical path finishes late where it finishes early. A, then B after it by
// the link; C (one day) after B where asked; L a longer task beside them where asked.
TEST_F(CriticalPath, ALateFinishAtTheStartOfAWorkingPeriodIsTheEndOfThePreviousOne)
{
    struct Dates {
        double es, ef, ls, lf;
    };
    const struct Case {
        const char* name;
        double lengthA, lengthB; // working days; 0: a milestone
        std::int32_t type;
        double lag;
        int holiday;       // a day off (days from Monday), -1 for none
        bool tail;         // C follows B
        double longLength; // L's working days, 0 for none
        Dates a, b;
        bool critical; // A's and B's
    } cases[] = {
        {"finish-to-start", 1, 1, GTLinkFinishStart, 0, -1, false, 0,
         {At(0, 8), At(0, 17), At(0, 8), At(0, 17)}, {At(1, 8), At(1, 17), At(1, 8), At(1, 17)}, true},
        {"finish-to-start on Friday, before the weekend", 5, 1, GTLinkFinishStart, 0, -1, false, 0,
         {At(0, 8), At(4, 17), At(0, 8), At(4, 17)}, {At(7, 8), At(7, 17), At(7, 8), At(7, 17)}, true},
        {"finish-to-start before a day off", 4, 1, GTLinkFinishStart, 0, 4, false, 0,
         {At(0, 8), At(3, 17), At(0, 8), At(3, 17)}, {At(7, 8), At(7, 17), At(7, 8), At(7, 17)}, true},
        {"finish-to-start, a day's lag", 1, 1, GTLinkFinishStart, kWorkDay, -1, false, 0,
         {At(0, 8), At(0, 17), At(0, 8), At(0, 17)}, {At(2, 8), At(2, 17), At(2, 8), At(2, 17)}, true},
        {"finish-to-finish, a day's lag", 1, 1, GTLinkFinishFinish, kWorkDay, -1, false, 0,
         {At(0, 8), At(0, 17), At(0, 8), At(0, 17)}, {At(1, 8), At(1, 17), At(1, 8), At(1, 17)}, true},
        {"start-to-start, a morning's lag", 1, 1, GTLinkStartStart, kWorkDay / 2, -1, false, 0,
         {At(0, 8), At(0, 17), At(0, 8), At(0, 17)}, {At(0, 13), At(1, 12), At(0, 13), At(1, 12)}, true},
        {"start-to-finish, two days' lag", 1, 1, GTLinkStartFinish, 2 * kWorkDay, -1, false, 0,
         {At(0, 8), At(0, 17), At(0, 8), At(0, 17)}, {At(1, 8), At(1, 17), At(1, 8), At(1, 17)}, true},
        {"a milestone on Friday evening before Monday's task", 5, 0, GTLinkFinishStart, 0, -1, true, 0,
         {At(0, 8), At(4, 17), At(0, 8), At(4, 17)}, {At(4, 17), At(4, 17), At(4, 17), At(4, 17)}, true},
        {"a milestone on the project's first morning keeps it", 0, 1, GTLinkFinishStart, 0, -1, false, 0,
         {At(0, 8), At(0, 8), At(0, 8), At(0, 8)}, {At(0, 8), At(0, 17), At(0, 8), At(0, 17)}, true},
        {"with slack, the evening before the successor's late start", 1, 1, GTLinkFinishStart, 0, -1, false, 4,
         {At(0, 8), At(0, 17), At(2, 8), At(2, 17)}, {At(1, 8), At(1, 17), At(3, 8), At(3, 17)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        in = {};
        CGTCalendarMSData days;
        GTFillStandardCalendar(days);
        if (c.holiday >= 0)
            days.SetExceptedDay(At(c.holiday, 0), true);
        const auto kind = [](double length) { return length > 0 ? GTCriticalPathLeaf : GTCriticalPathMilestone; };
        const std::int32_t s = Summary();
        const std::int32_t a = Child(s, c.lengthA * kWorkDay, kind(c.lengthA));
        const std::int32_t b = Child(s, c.lengthB * kWorkDay, kind(c.lengthB));
        in.AddLink(a, b, c.type, c.lag);
        if (c.tail)
            in.AddLink(b, Child(s, kWorkDay), GTLinkFinishStart, 0.0);
        if (c.longLength > 0)
            Child(s, c.longLength * kWorkDay);
        CGTCalendarMSDataReader calendar{days, nullptr};
        CGTCriticalPathEngine fresh;
        fresh.Run(calendar, in, out);
        for (const auto& [task, expected, name] : {std::tuple{a, c.a, "A"}, std::tuple{b, c.b, "B"}}) {
            SCOPED_TRACE(name);
            EXPECT_NEAR(R(task).earlyStart, expected.es, kTol);
            EXPECT_NEAR(R(task).earlyFinish, expected.ef, kTol);
            EXPECT_NEAR(R(task).lateStart, expected.ls, kTol);
            EXPECT_NEAR(R(task).lateFinish, expected.lf, kTol);
            EXPECT_EQ(R(task).critical, c.critical);
            if (c.critical) {
                EXPECT_NEAR(R(task).startSlack, 0.0, kTol);
                EXPECT_NEAR(R(task).finishSlack, 0.0, kTol);
            } else {
                EXPECT_NEAR(R(task).finishSlack, 2 * kWorkDay, kTol);
            }
        }
    }
}

// Long tasks and lags over a calendar with holidays: the run reads the calendar's days and
// excepted days once and must still land where the working-time walks do.
TEST_F(CriticalPath, HolidaysCountAsTheCalendarSays)
{
    for (int i = 0; i < 40; ++i)
        m_data.SetExceptedDay(kMonday + 3 + 37 * i, true); // every week day in turn, none working
    m_data.SetExceptedDay(kMonday - 30, true);            // one before the project
    const std::int32_t s = Summary();
    std::vector<std::int32_t> chain;
    for (int i = 0; i < 30; ++i) {
        chain.push_back(Child(s, (15 + i % 11) * kWorkDay)); // three to five weeks
        if (i > 0)
            in.AddLink(chain[i - 1], chain[i], GTLinkFinishStart, (i % 3 - 1) * kWorkDay);
    }
    const std::int32_t side = Child(s, kWorkDay);
    Run();

    auto add = [&](double date, double work) {
        double out = 0.0;
        WorkingTimeAdd(m_calendar, date, work, out, nullptr);
        return out;
    };
    double start = At(0, 8);
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        if (i > 0) // a start at a day's end is the next working morning
            start = WorkingTimeNextStart(m_calendar, add(R(chain[i - 1]).earlyFinish, (i % 3 - 1) * kWorkDay));
        EXPECT_NEAR(R(chain[i]).earlyStart, start, kTol);
        EXPECT_NEAR(R(chain[i]).earlyFinish, add(start, in.tasks[chain[i]].designDuration), kTol);
        // Walked back over the same holidays, the late dates meet the early ones.
        EXPECT_NEAR(R(chain[i]).startSlack, 0.0, kTol);
        EXPECT_NEAR(R(chain[i]).finishSlack, 0.0, kTol);
    }
    double slack = 0.0;
    WorkingTimeBetween(m_calendar, At(0, 17), out.projectFinish, slack, nullptr);
    EXPECT_NEAR(R(side).finishSlack, slack, kTol);
    EXPECT_NEAR(R(chain[0]).lateStart, At(0, 8), kTol);
}

TEST_F(CriticalPath, EmptyWorkspaceAndStrayEdges)
{
    Run();
    EXPECT_TRUE(out.tasks.empty());
    EXPECT_TRUE(out.startTasks.empty());
    EXPECT_EQ(out.projectStart, 0.0);

    const std::int32_t s = Summary();
    const std::int32_t a = Child(s, kWorkDay);
    in.AddLink(a, 7, GTLinkFinishStart, 0.0); // names no node: a caller's error
    qn::test::SoftAssertCatcher catcher;
    Run();
    EXPECT_EQ(catcher.count(), 1);
    EXPECT_NEAR(R(a).earlyFinish, At(0, 17), kTol);
    EXPECT_EQ(out.endTasks, (std::vector<std::int32_t>{s}));
}

// The schedule as the depth-first passes compute it: each task is re-propagated every time
// it moves, recursively. Exponential on dense networks, kept here for small graphs only.
class DepthFirstReference {
public:
    DepthFirstReference(const IGTCalendarMSGetData& calendar, const SGTCriticalPathInput& in)
        : m_calendar(calendar), m_in(in), m_r(in.tasks.size()), m_fwd(in.tasks.size()), m_bwd(in.tasks.size()),
          m_span(in.tasks.size(), -1.0), m_out(in.tasks.size()), m_into(in.tasks.size())
    {
        for (std::size_t e = 0; e < in.edges.size(); ++e) {
            m_out[in.edges[e].from].push_back(e);
            m_into[in.edges[e].to].push_back(e);
        }
    }

    std::vector<SGTCriticalPathResult> Run()
    {
        double projectStart = 0.0;
        for (std::size_t i = 0; i < m_in.summaries.size(); ++i) {
            const double d = m_in.tasks[m_in.summaries[i]].designStart;
            projectStart = i == 0 || d < projectStart ? d : projectStart;
        }
        m_start = projectStart;
        for (std::size_t t = 0; t < m_r.size(); ++t) {
            if (m_into[t].empty()) {
                m_r[t].earlyStart = projectStart;
                m_r[t].earlyFinish = Add(projectStart, m_in.tasks[t].designDuration);
                m_fwd[t] = true;
                Forward(t);
            }
        }
        for (std::size_t t = 0; t < m_r.size(); ++t) {
            if (m_out[t].empty()) {
                m_r[t].lateFinish = m_finish;
                m_r[t].lateStart = Sub(m_finish, Span(t));
                m_bwd[t] = true;
                Backward(t);
            }
        }
        for (SGTCriticalPathResult& r : m_r) {
            WorkingTimeBetween(m_calendar, r.earlyStart, r.lateStart, r.startSlack, nullptr);
            WorkingTimeBetween(m_calendar, r.earlyFinish, r.lateFinish, r.finishSlack, nullptr);
            r.critical = std::fabs(r.startSlack) <= 1e-6 || std::fabs(r.finishSlack) <= 1e-6;
        }
        return m_r;
    }

private:
    double Add(double d, double w) const
    {
        double out = d;
        WorkingTimeAdd(m_calendar, d, w, out, nullptr);
        return out;
    }
    double Sub(double d, double w) const
    {
        double out = d;
        WorkingTimeSubtract(m_calendar, d, w, out, nullptr);
        return out;
    }
    double Span(std::size_t t)
    {
        if (m_in.tasks[t].kind != GTCriticalPathPhase)
            return m_in.tasks[t].designDuration;
        if (!m_bwd[t] || m_span[t] < 0.0)
            WorkingTimeBetween(m_calendar, m_r[t].earlyStart, m_r[t].earlyFinish, m_span[t], nullptr);
        return m_span[t];
    }
    void Forward(std::size_t t)
    {
        if (m_out[t].empty()) {
            m_finish = std::max(m_finish, m_r[t].earlyFinish);
            return;
        }
        for (const std::size_t e : m_out[t]) {
            const SGTCriticalPathEdge& edge = m_in.edges[e];
            SGTCriticalPathResult& s = m_r[edge.to];
            const SGTCriticalPathResult& p = m_r[t];
            const double duration = m_in.tasks[edge.to].designDuration;
            bool moved = false;
            if (edge.structural) {
                if (!m_fwd[edge.to]) {
                    s.earlyStart = p.earlyStart;
                    s.earlyFinish = p.earlyFinish;
                    m_fwd[edge.to] = moved = true;
                } else {
                    if (p.earlyStart < s.earlyStart)
                        s.earlyStart = p.earlyStart, moved = true;
                    if (p.earlyFinish > s.earlyFinish)
                        s.earlyFinish = p.earlyFinish, moved = true;
                }
            } else if (edge.type == 0 || edge.type == 2) {
                const double start = Add(edge.type == 0 ? p.earlyStart : p.earlyFinish, edge.lag);
                if (!m_fwd[edge.to] || s.earlyStart < start) {
                    s.earlyStart = start;
                    s.earlyFinish = Add(start, duration);
                    m_fwd[edge.to] = moved = true;
                }
            } else if (edge.type == 1 || edge.type == 3) {
                const double finish = Add(edge.type == 1 ? p.earlyStart : p.earlyFinish, edge.lag);
                if (!m_fwd[edge.to] || s.earlyFinish < finish) {
                    s.earlyFinish = finish;
                    s.earlyStart = Sub(finish, duration);
                    m_fwd[edge.to] = moved = true;
                }
            }
            // No task starts before the project.
            if (moved && !edge.structural && s.earlyStart < m_start) {
                s.earlyStart = m_start;
                s.earlyFinish = Add(m_start, duration);
            }
            if (moved)
                Forward(edge.to);
        }
    }
    void Backward(std::size_t t)
    {
        for (const std::size_t e : m_into[t]) {
            const SGTCriticalPathEdge& edge = m_in.edges[e];
            SGTCriticalPathResult& p = m_r[edge.from];
            const SGTCriticalPathResult& s = m_r[t];
            bool moved = false;
            if (edge.structural) {
                if (!m_bwd[edge.from] || p.lateFinish > s.lateFinish) {
                    p.lateFinish = s.lateFinish;
                    p.lateStart = Sub(p.lateFinish, Span(edge.from));
                    m_bwd[edge.from] = moved = true;
                }
            } else if (edge.type == 0 || edge.type == 1) {
                const double start = Sub(edge.type == 0 ? s.lateStart : s.lateFinish, edge.lag);
                if (!m_bwd[edge.from] || p.lateStart > start) {
                    p.lateFinish = Add(start, Span(edge.from));
                    p.lateStart = start;
                    m_bwd[edge.from] = moved = true;
                }
            } else if (edge.type == 2 || edge.type == 3) {
                const double finish = Sub(edge.type == 2 ? s.lateStart : s.lateFinish, edge.lag);
                if (!m_bwd[edge.from] || p.lateFinish > finish) {
                    p.lateStart = Sub(finish, Span(edge.from));
                    p.lateFinish = finish;
                    m_bwd[edge.from] = moved = true;
                }
            }
            if (moved)
                Backward(edge.from);
        }
    }

    const IGTCalendarMSGetData& m_calendar;
    const SGTCriticalPathInput& m_in;
    std::vector<SGTCriticalPathResult> m_r;
    std::vector<bool> m_fwd, m_bwd;
    std::vector<double> m_span;
    std::vector<std::vector<std::size_t>> m_out, m_into;
    double m_finish = 0.0;
    double m_start = 0.0;
};

// Two dates are the same moment of working time when no work lies between them (17:00 and
// the next day's 08:00): the order in which links of different kinds arrive may pick either.
void ExpectSameWorkingMoment(const IGTCalendarMSGetData& calendar, double a, double b, const char* what)
{
    double between = 0.0;
    WorkingTimeBetween(calendar, std::min(a, b), std::max(a, b), between, nullptr);
    EXPECT_NEAR(between, 0.0, 1e-6) << what << ": " << a << " and " << b;
}

// Random networks of leaves under phases, links of every type between leaves: the linear
// passes give every leaf the dates, slacks and flag that the depth-first passes give.
TEST_F(CriticalPath, LeavesMatchTheDepthFirstPassesOnRandomNetworks)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> hours(0, 16);
    std::uniform_int_distribution<int> lagHours(-6, 10);
    std::uniform_int_distribution<int> type(0, 3);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        in = {};
        const std::vector<std::int32_t> phases = RandomPhases(random, round % 3, 3);
        std::vector<std::int32_t> leaves;
        for (int i = 0; i < 14; ++i)
            leaves.push_back(Child(phases[random() % phases.size()], hours(random) / 24.0));
        // Links forward in the leaves' order only: the network stays acyclic.
        const int linkCount = static_cast<int>(random() % 30);
        for (int i = 0; i < linkCount; ++i) {
            const auto [a, b] = ForwardPair(random, leaves.size());
            const double lag = lagHours(random) / 24.0; // drawn apart: argument order is the compiler's
            in.AddLink(leaves[a], leaves[b], type(random), lag);
        }
        Run();
        const std::vector<SGTCriticalPathResult> expected = DepthFirstReference(m_calendar, in).Run();
        for (const std::int32_t t : leaves) {
            SCOPED_TRACE(t);
            ExpectSameWorkingMoment(m_calendar, R(t).earlyStart, expected[t].earlyStart, "early start");
            ExpectSameWorkingMoment(m_calendar, R(t).earlyFinish, expected[t].earlyFinish, "early finish");
            ExpectSameWorkingMoment(m_calendar, R(t).lateStart, expected[t].lateStart, "late start");
            ExpectSameWorkingMoment(m_calendar, R(t).lateFinish, expected[t].lateFinish, "late finish");
            EXPECT_NEAR(R(t).startSlack, expected[t].startSlack, 1e-6);
            EXPECT_NEAR(R(t).finishSlack, expected[t].finishSlack, 1e-6);
            EXPECT_EQ(R(t).critical, expected[t].critical);
        }
        for (const std::int32_t p : phases)
            EXPECT_NEAR(R(p).earlyFinish, expected[p].earlyFinish, 1e-6);
    }
}

// The engine orders the nodes by their numbers where the edges allow: numbered otherwise, the
// same network (phases, leaves, links of every type with lags before and after) is taken in
// another order and must give every task exactly the same results.
TEST_F(CriticalPath, ResultsDoNotDependOnHowTheTasksAreNumbered)
{
    std::mt19937 random(31);
    std::uniform_int_distribution<int> hours(0, 16);
    std::uniform_int_distribution<int> lagHours(-12, 20);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        in = {};
        const std::vector<std::int32_t> phases = RandomPhases(random, round % 2, 4);
        std::vector<std::int32_t> leaves;
        for (int i = 0; i < 24; ++i)
            leaves.push_back(i % 7 == 3 ? Child(phases[random() % phases.size()], 0.0, GTCriticalPathMilestone)
                                        : Child(phases[random() % phases.size()], hours(random) / 24.0));
        for (int i = 0; i < 40; ++i) {
            const auto [a, b] = ForwardPair(random, leaves.size());
            const int type = i % 4;
            const double lag = i % 3 == 0 ? 0.0 : lagHours(random) / 24.0;
            in.AddLink(leaves[a], leaves[b], type, lag);
        }
        Run();

        // Node v becomes node number[v]; the edges keep their order, so each node's lists do.
        std::vector<std::int32_t> number(in.tasks.size());
        std::iota(number.begin(), number.end(), 0);
        std::shuffle(number.begin(), number.end(), random);
        SGTCriticalPathInput renumbered = in;
        for (std::size_t v = 0; v < in.tasks.size(); ++v)
            renumbered.tasks[static_cast<std::size_t>(number[v])] = in.tasks[v];
        for (SGTCriticalPathEdge& edge : renumbered.edges) {
            edge.from = number[static_cast<std::size_t>(edge.from)];
            edge.to = number[static_cast<std::size_t>(edge.to)];
        }
        for (std::int32_t& summary : renumbered.summaries)
            summary = number[static_cast<std::size_t>(summary)];
        CGTCriticalPathEngine other;
        SGTCriticalPathOutput results;
        other.Run(m_calendar, renumbered, results);

        EXPECT_EQ(results.projectStart, out.projectStart);
        EXPECT_EQ(results.projectFinish, out.projectFinish);
        for (std::size_t v = 0; v < in.tasks.size(); ++v) {
            SCOPED_TRACE(v);
            const SGTCriticalPathResult& a = out.tasks[v];
            const SGTCriticalPathResult& b = results.tasks[static_cast<std::size_t>(number[v])];
            ASSERT_EQ(std::tie(a.earlyStart, a.earlyFinish, a.lateStart, a.lateFinish, a.startSlack, a.finishSlack, a.critical),
                      std::tie(b.earlyStart, b.earlyFinish, b.lateStart, b.lateFinish, b.startSlack, b.finishSlack, b.critical));
        }
        const auto renamed = [&](const std::vector<std::int32_t>& nodes) {
            std::set<std::int32_t> set;
            for (const std::int32_t v : nodes)
                set.insert(number[static_cast<std::size_t>(v)]);
            return set;
        };
        EXPECT_EQ(renamed(out.startTasks), std::set<std::int32_t>(results.startTasks.begin(), results.startTasks.end()));
        EXPECT_EQ(renamed(out.endTasks), std::set<std::int32_t>(results.endTasks.begin(), results.endTasks.end()));
    }
}

// One engine kept from run to run reuses its order while the edges stay and its working-time
// sums while the calendar does: each run must still give what a fresh engine gives, through
// edits of durations, a cycle coming and going, a change of lag and edits of the calendar.
TEST_F(CriticalPath, ReusedEngineAnswersAsAFreshOne)
{
    const std::int32_t s = Summary();
    const std::int32_t a = Child(s, kWorkDay);
    const std::int32_t b = Child(s, 2 * kWorkDay);
    const std::int32_t c = Child(s, kWorkDay);
    in.AddLink(a, b, GTLinkFinishStart, 0.0);
    in.AddLink(b, c, GTLinkStartStart, 0.0);
    const struct Step {
        const char* name;
        std::function<void()> edit;
    } steps[] = {
        {"first run", [] {}},
        {"longer task, same edges", [&] { in.tasks[b].designDuration = 3 * kWorkDay; }},
        {"a cycle", [&] { in.AddLink(c, a, GTLinkFinishStart, 0.0); }},
        {"the cycle again", [&] { in.tasks[a].designDuration = 2 * kWorkDay; }},
        {"cycle gone", [&] { in.edges.pop_back(); }},
        {"other lag", [&] { in.edges.back().lag = 1.0 / 24.0; }},
        // The calendar is edited where it stands: the engine's working-time sums must follow.
        {"a holiday on Tuesday", [&] { m_data.SetExceptedDay(At(1, 0), true); }},
        {"shorter Wednesdays",
         [&] {
             m_data.ClearWeekDayShifts(3);
             m_data.AddWeekDayShift(3, Hours(8), Hours(10));
         }},
        {"the holiday works 09:00-11:00",
         [&] {
             m_data.SetExceptedDayWorking(At(1, 0), true);
             m_data.AddExceptedDayShift(At(1, 0), Hours(9), Hours(11));
         }},
        // A caller that numbers its edges is trusted to change the number with them.
        {"edges numbered", [&] { in.edgesRevision = 7; }},
        {"a new lag under a new number",
         [&] {
             in.edges.back().lag = 2.0;
             in.edgesRevision = 8;
         }},
        {"every edge gone, numbered no more",
         [&] {
             in.edges.clear();
             in.edgesRevision = 0;
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.edit();
        Run();
        CGTCriticalPathEngine fresh;
        SGTCriticalPathOutput expected;
        fresh.Run(m_calendar, in, expected);
        EXPECT_EQ(out.cycleNodeCount, expected.cycleNodeCount);
        EXPECT_EQ(out.startTasks, expected.startTasks);
        EXPECT_EQ(out.endTasks, expected.endTasks);
        EXPECT_EQ(out.projectFinish, expected.projectFinish);
        for (std::size_t t = 0; t < in.tasks.size(); ++t) {
            SCOPED_TRACE(t);
            EXPECT_EQ(out.tasks[t].onCycle, expected.tasks[t].onCycle);
            EXPECT_EQ(out.tasks[t].earlyStart, expected.tasks[t].earlyStart);
            EXPECT_EQ(out.tasks[t].lateFinish, expected.tasks[t].lateFinish);
            EXPECT_EQ(out.tasks[t].startSlack, expected.tasks[t].startSlack);
        }
        KeepResults();
    }
}

// A caller that gave its edges back reads them again and keeps the engine's order where the
// engine holds them: every change a run must see (an end, a followed type, a lag, an edge
// more or less) answers false, and so does another revision.
TEST_F(CriticalPath, EngineHoldsOnlyTheEdgesItsOrderWasBuiltFrom)
{
    const std::int32_t s = Summary();
    const std::int32_t a = Child(s, kWorkDay);
    const std::int32_t b = Child(s, kWorkDay);
    const std::int32_t c = Child(s, kWorkDay);
    in.AddLink(a, b, GTLinkFinishStart, 0.0);
    in.AddLink(a, c, GTLinkStartStart, 1.0 / 24);
    in.AddLink(b, c, 7, 2.0 / 24); // never followed
    // Grouped by source, as the workspace's run reads them.
    std::stable_sort(in.edges.begin(), in.edges.end(),
                     [](const SGTCriticalPathEdge& x, const SGTCriticalPathEdge& y) { return x.from < y.from; });
    in.edgesRevision = 1;
    Run();
    const std::vector<SGTCriticalPathEdge> built = in.edges;
    const auto edge = [&](std::int32_t from, std::int32_t to) -> SGTCriticalPathEdge& {
        return *std::find_if(in.edges.begin(), in.edges.end(),
                             [&](const SGTCriticalPathEdge& e) { return e.from == from && e.to == to; });
    };
    struct Case {
        const char* name;
        std::function<void()> edit;
        bool holds;
    };
    const Case cases[] = {
        {"the same edges", [] {}, true},
        {"a link of no known type under another", [&] { edge(b, c).type = 99; }, true},
        {"a lag where no type is followed", [&] { edge(b, c).lag = 5.0 / 24; }, true},
        {"a lag", [&] { edge(a, c).lag = 2.0 / 24; }, false},
        {"a lag where there was none", [&] { edge(a, b).lag = 1.0 / 24; }, false},
        {"a type", [&] { edge(a, b).type = GTLinkFinishFinish; }, false},
        {"a link of no known type followed now", [&] { edge(b, c).type = GTLinkFinishStart; }, false},
        {"a target", [&] { edge(a, b).to = s; }, false},
        {"a link made structural", [&] { edge(a, b).structural = true; }, false},
        {"an edge gone", [&] { in.edges.erase(in.edges.begin() + 1); }, false},
        {"a source's only edge gone", [&] { in.edges.pop_back(); }, false},
        {"an edge more",
         [&] { in.edges.insert(in.edges.begin() + 3, SGTCriticalPathEdge{a, s, false, GTLinkFinishFinish, 0.0}); },
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        in.edges = built;
        k.edit();
        EXPECT_EQ(engine.HoldsEdges(in), k.holds);
    }
    in.edges = built;
    ++in.edgesRevision;
    EXPECT_FALSE(engine.HoldsEdges(in));
}

// A kept engine patches its order through leaves and links that come and go (a leaf made in a
// free node or at the end, one deleted, links made along and against the kept order, lags and
// durations changed). Whether it takes the patch or orders again, it answers as a fresh
// engine does, and its order sorts every edge of the graph as it is now.
TEST_F(CriticalPath, PatchedGraphAnswersAsAFreshEngine)
{
    std::mt19937 random(11);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const std::int32_t s = Summary();
    struct Edge {
        SGTCriticalPathEdge edge;
        std::uint32_t number; // made in this order: a node's edges keep it
    };
    std::vector<Edge> edges;
    std::uint32_t numbers = 0;
    std::vector<std::int32_t> phases;
    for (int p = 0; p < 4; ++p) {
        phases.push_back(in.AddTask(At(0, 8), 0.0, GTCriticalPathPhase));
        edges.push_back({SGTCriticalPathEdge{phases.back(), s, true}, numbers++});
    }
    // Links run from a smaller key to a larger one: the graph stays acyclic, and a new leaf's
    // key may put it anywhere in the kept order.
    std::vector<double> key(in.tasks.size(), -1.0); // < 0: no leaf
    std::vector<std::int32_t> listed, changed;
    const auto list = [&](std::int32_t v) { listed.push_back(v); };
    const auto link = [&](std::int32_t a, std::int32_t b) {
        if (a == b)
            return;
        if (key[static_cast<std::size_t>(a)] > key[static_cast<std::size_t>(b)])
            std::swap(a, b);
        for (const Edge& e : edges)
            if (e.edge.from == a && e.edge.to == b)
                return;
        const auto type = static_cast<std::int32_t>(pick(4));
        const double lag = static_cast<double>(pick(9)) / 8 - 0.25;
        edges.push_back({SGTCriticalPathEdge{a, b, false, type, lag}, numbers++});
        list(a);
        list(b);
    };
    const auto leaves = [&] {
        std::vector<std::int32_t> out;
        for (std::size_t v = 0; v < key.size(); ++v)
            if (key[v] >= 0.0)
                out.push_back(static_cast<std::int32_t>(v));
        return out;
    };
    const auto addLeaf = [&] {
        std::int32_t v = -1;
        for (std::size_t u = 0; u < in.tasks.size(); ++u)
            if (in.tasks[u].absent && pick(2))
                v = static_cast<std::int32_t>(u);
        if (v < 0) {
            v = static_cast<std::int32_t>(in.tasks.size());
            in.tasks.emplace_back();
            key.push_back(-1.0);
        }
        const std::vector<std::int32_t> before = leaves();
        in.tasks[static_cast<std::size_t>(v)] = SGTCriticalPathTask{};
        in.tasks[static_cast<std::size_t>(v)].designDuration = static_cast<double>(1 + pick(16)) / 24;
        key[static_cast<std::size_t>(v)] = static_cast<double>(random()) / random.max();
        const std::int32_t phase = phases[pick(phases.size())];
        edges.push_back({SGTCriticalPathEdge{v, phase, true}, numbers++});
        list(v);
        list(phase);
        for (std::size_t k = pick(3); k > 0 && !before.empty(); --k)
            link(v, before[pick(before.size())]);
    };
    for (int i = 0; i < 30; ++i)
        addLeaf();
    for (int i = 0; i < 40; ++i) {
        const std::vector<std::int32_t> all = leaves();
        link(all[pick(all.size())], all[pick(all.size())]);
    }
    const auto makeInput = [&] {
        std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
            return std::tie(a.edge.from, a.number) < std::tie(b.edge.from, b.number);
        });
        in.edges.clear();
        for (const Edge& e : edges)
            in.edges.push_back(e.edge);
        ++in.edgesRevision;
    };
    makeInput();
    Run();
    int patched = 0;
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        listed.clear();
        changed.clear();
        const std::vector<std::int32_t> all = leaves();
        const std::int32_t leaf = all[pick(all.size())];
        std::vector<std::int32_t> was(in.tasks.size(), -1); // the node each one was, for UpdateGraph
        for (std::size_t v = 0; v < in.tasks.size(); ++v)
            if (!in.tasks[v].absent)
                was[v] = static_cast<std::int32_t>(v);
        switch (pick(6)) {
        case 0:
            addLeaf();
            break;
        case 1:
            if (all.size() > 8) {
                in.tasks[static_cast<std::size_t>(leaf)] = SGTCriticalPathTask{};
                in.tasks[static_cast<std::size_t>(leaf)].absent = true;
                key[static_cast<std::size_t>(leaf)] = -1.0;
                list(leaf);
                std::erase_if(edges, [&](const Edge& e) {
                    if (e.edge.from != leaf && e.edge.to != leaf)
                        return false;
                    list(e.edge.from);
                    list(e.edge.to);
                    return true;
                });
            }
            break;
        case 2:
            link(leaf, all[pick(all.size())]);
            break;
        case 3:
        case 4: {
            std::vector<std::size_t> links;
            for (std::size_t e = 0; e < edges.size(); ++e)
                if (!edges[e].edge.structural)
                    links.push_back(e);
            if (links.empty())
                break;
            const std::size_t at = links[pick(links.size())];
            list(edges[at].edge.from);
            list(edges[at].edge.to);
            if (pick(2))
                edges[at].edge.lag += 0.125;
            else
                edges.erase(edges.begin() + static_cast<std::ptrdiff_t>(at));
            break;
        }
        default:
            in.tasks[static_cast<std::size_t>(leaf)].designDuration = static_cast<double>(1 + pick(16)) / 24;
            changed.push_back(leaf);
            break;
        }
        makeInput();
        std::sort(listed.begin(), listed.end());
        listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
        std::vector<SGTCriticalPathEdge> touching;
        for (const SGTCriticalPathEdge& edge : in.edges)
            if (std::binary_search(listed.begin(), listed.end(), edge.from) ||
                std::binary_search(listed.begin(), listed.end(), edge.to))
                touching.push_back(edge);
        std::vector<std::int32_t> touched;
        if (engine.PatchGraph(m_calendar, in, listed, touching, changed, out, touched)) {
            ++patched;
        } else {
            // A node made again holds another leaf: it keeps nothing of the one before.
            std::vector<std::int32_t> previous(in.tasks.size(), -1);
            for (std::size_t v = 0; v < was.size(); ++v)
                if (was[v] >= 0 && !in.tasks[v].absent &&
                    !std::binary_search(listed.begin(), listed.end(), static_cast<std::int32_t>(v)))
                    previous[v] = was[v];
            if (!engine.UpdateGraph(m_calendar, in, previous, changed, out, touched))
                Run();
        }
        ASSERT_NO_FATAL_FAILURE(ExpectAsAFreshEngine());
        KeepResults();
    }
    EXPECT_GT(patched, 100) << "the kept order was hardly ever patched";
}

// A long chain under one phase, with a short side task off it. A task made or deleted finds
// or leaves a free rank, so that every other node keeps its rank (only a new task pressed
// between two neighbours in the order may renumber); whether an edit reaches a few nodes or
// all of them, the kept engine answers as a fresh one.
class CriticalPathOfLongChain : public CriticalPath {
protected:
    static constexpr std::int32_t kLength = 300;

    CriticalPathOfLongChain()
    {
        s = Summary();
        p = Child(s, 0.0, GTCriticalPathPhase);
        for (std::int32_t i = 0; i < kLength; ++i) {
            chain.push_back(Child(p, kWorkDay));
            if (i > 0)
                in.AddLink(chain[static_cast<std::size_t>(i) - 1], chain.back(), GTLinkFinishStart, 0.0);
        }
        side = Child(p, kWorkDay / 4);
        in.AddLink(chain.front(), side, GTLinkStartStart, 0.0);
        in.edgesRevision = 1;
        Run();
        KeepResults();
    }
    std::vector<SGTCriticalPathEdge> EdgesOf(const std::vector<std::int32_t>& nodes) const
    {
        std::vector<SGTCriticalPathEdge> touching;
        for (const SGTCriticalPathEdge& x : in.edges)
            if (std::binary_search(nodes.begin(), nodes.end(), x.from) || std::binary_search(nodes.begin(), nodes.end(), x.to))
                touching.push_back(x);
        return touching;
    }

    std::int32_t s = -1, p = -1, side = -1;
    std::vector<std::int32_t> chain;
};

TEST_F(CriticalPathOfLongChain, TasksMadeAndDeletedLeaveTheOtherRanksWhereTheyWere)
{
    const std::int32_t middle = chain[150];
    const SGTCriticalPathTask middleRow = in.tasks[static_cast<std::size_t>(middle)];
    struct Edit {
        const char* name;
        bool othersKeepRanks;
        std::function<std::vector<std::int32_t>()> apply; // answers the listed nodes
    };
    const auto linksOf = [&](std::int32_t v) {
        std::vector<std::int32_t> ends{v};
        for (const SGTCriticalPathEdge& x : in.edges)
            if (x.from == v || x.to == v)
                ends.push_back(x.from == v ? x.to : x.from);
        return ends;
    };
    const Edit edits[] = {
        {"a task made under the phase", true,
         [&] {
             const std::int32_t g = Child(p, 2 * kWorkDay);
             return std::vector<std::int32_t>{p, g};
         }},
        {"a task deleted with its links", true,
         [&] {
             const std::vector<std::int32_t> listed = linksOf(middle);
             in.tasks[static_cast<std::size_t>(middle)] = SGTCriticalPathTask{};
             in.tasks[static_cast<std::size_t>(middle)].absent = true;
             std::erase_if(in.edges, [&](const SGTCriticalPathEdge& x) { return x.from == middle || x.to == middle; });
             return listed;
         }},
        {"the deleted task back with its links, as an undo puts it", true,
         [&] {
             in.tasks[static_cast<std::size_t>(middle)] = middleRow;
             in.AddStructural(middle, p);
             in.AddLink(chain[149], middle, GTLinkFinishStart, 0.0);
             in.AddLink(middle, chain[151], GTLinkFinishStart, 0.0);
             return linksOf(middle);
         }},
        {"a task pressed between two neighbours in the order", false,
         [&] {
             const std::int32_t g = Child(p, kWorkDay);
             in.AddLink(chain[10], g, GTLinkFinishStart, 0.0);
             in.AddLink(g, chain[11], GTLinkFinishStart, 0.0);
             return linksOf(g);
         }},
        {"a task made after every other", true,
         [&] {
             const std::int32_t g = in.AddTask(At(2, 8), kWorkDay);
             in.AddLink(s, g, GTLinkFinishStart, 0.0);
             return std::vector<std::int32_t>{s, g};
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        const std::vector<std::int32_t> before = Ranks();
        std::vector<std::int32_t> listed = edit.apply();
        std::sort(listed.begin(), listed.end());
        listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
        std::vector<std::int32_t> touched;
        ASSERT_TRUE(engine.PatchGraph(m_calendar, in, listed, EdgesOf(listed), {}, out, touched));
        ExpectAsAFreshEngine();
        if (edit.othersKeepRanks) {
            const std::vector<std::int32_t> after = Ranks();
            for (std::size_t v = 0; v < before.size(); ++v) {
                const bool kept = !in.tasks[v].absent && !std::binary_search(listed.begin(), listed.end(), static_cast<std::int32_t>(v));
                EXPECT_TRUE(!kept || after[v] == before[v]) << v;
            }
        }
        KeepResults();
    }
}

TEST_F(CriticalPathOfLongChain, EditsReachingAFewTasksOrAllOfThemAnswerAsAFreshEngine)
{
    const struct Edit {
        const char* name;
        std::vector<std::int32_t> changed;
        std::function<void()> apply;
    } edits[] = {
        {"the side task a little longer (it stays off the path)", {side},
         [&] { in.tasks[static_cast<std::size_t>(side)].designDuration = kWorkDay / 2; }},
        {"the last task of the chain longer", {chain.back()},
         [&] { in.tasks[static_cast<std::size_t>(chain.back())].designDuration = 2 * kWorkDay; }},
        {"the first task of the chain longer: every task follows", {chain.front()},
         [&] { in.tasks[static_cast<std::size_t>(chain.front())].designDuration = 2 * kWorkDay; }},
        {"a task in the middle shorter", {chain[kLength / 2]},
         [&] { in.tasks[static_cast<std::size_t>(chain[kLength / 2])].designDuration = kWorkDay / 8; }},
        {"every tenth task longer", {},
         [&] {
             for (std::size_t i = 0; i < chain.size(); i += 10)
                 in.tasks[static_cast<std::size_t>(chain[i])].designDuration += kWorkDay;
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        edit.apply();
        std::vector<std::int32_t> changed = edit.changed;
        if (changed.empty()) {
            for (std::size_t i = 0; i < chain.size(); i += 10)
                changed.push_back(chain[i]);
        }
        std::vector<std::int32_t> touched;
        ASSERT_TRUE(engine.Update(m_calendar, in, changed, out, touched));
        ExpectAsAFreshEngine();
        EXPECT_TRUE(std::is_sorted(touched.begin(), touched.end()));
        KeepResults();
    }
}

// An undo puts the rows back as they were before an edit; the engine puts back what its run
// for that edit computed and is handed the nodes that run was given again. It then answers
// exactly as before the edit, recomputing only those nodes and their phases, also where the
// edit moved the project finish (every late date) or changed the graph.
TEST_F(CriticalPath, PutBackUpdateAnswersAsBeforeTheEdit)
{
    const std::int32_t s = Summary();
    const std::int32_t p1 = Child(s, 0.0, GTCriticalPathPhase);
    const std::int32_t p2 = Child(s, 0.0, GTCriticalPathPhase);
    const std::int32_t a = Child(p1, kWorkDay);
    const std::int32_t b = Child(p1, 2 * kWorkDay);
    const std::int32_t c = Child(p1, kWorkDay);
    const std::int32_t d = Child(p2, kWorkDay);
    const std::int32_t e = Child(p2, 3 * kWorkDay);
    const std::int32_t f = Child(p2, kWorkDay);
    in.AddLink(a, b, GTLinkFinishStart, 0.0);
    in.AddLink(b, d, GTLinkFinishStart, 0.0);
    in.AddLink(c, e, GTLinkStartStart, 1.0 / 24);
    in.AddLink(d, f, GTLinkFinishFinish, 0.0);
    const SGTCriticalPathInput before = in;
    // Each edit: the nodes whose lists changed (none: rows only) and the nodes whose rows did.
    struct Edit {
        const char* name;
        std::vector<std::int32_t> listed, changed;
        std::function<void()> apply;
    };
    const auto addLink = [&](std::int32_t from, std::int32_t to, std::int32_t type, double lag) {
        // Each source's edges stay together, as the caller lists them.
        SGTCriticalPathEdge edge{from, to, false, type, lag};
        const auto at = std::find_if(in.edges.begin(), in.edges.end(), [&](const SGTCriticalPathEdge& x) { return x.from > from; });
        in.edges.insert(at, edge);
    };
    const Edit edits[] = {
        {"a longer task on the longest chain (the project finish moves)", {}, {b},
         [&] { in.tasks[static_cast<std::size_t>(b)].designDuration = 6 * kWorkDay; }},
        {"a shorter task off it", {}, {c}, [&] { in.tasks[static_cast<std::size_t>(c)].designDuration = kWorkDay / 2; }},
        {"a link with a lag that moves the finish", {c, f}, {},
         [&] { addLink(c, f, GTLinkFinishStart, 4.0); }},
        {"a link against the kept order", {a, e}, {}, [&] { addLink(e, a, GTLinkStartStart, 0.0); }},
        {"a link gone", {b, d}, {}, [&] { std::erase_if(in.edges, [&](const SGTCriticalPathEdge& x) { return x.from == b && x.to == d; }); }},
        {"a leaf made under a phase, after another", {p2, f, f + 1}, {},
         [&] {
             const std::int32_t g = in.AddTask(At(2, 8), 5 * kWorkDay);
             in.AddStructural(g, p2);
             addLink(f, g, GTLinkFinishStart, 0.0);
         }},
        {"a leaf deleted with its links", {a, b, p1}, {},
         [&] {
             in.tasks[static_cast<std::size_t>(a)] = SGTCriticalPathTask{};
             in.tasks[static_cast<std::size_t>(a)].absent = true;
             std::erase_if(in.edges, [&](const SGTCriticalPathEdge& x) { return x.from == a || x.to == a; });
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        in = before;
        in.edgesRevision = 1;
        CGTCriticalPathEngine kept;
        kept.Run(m_calendar, in, out);
        KeepResults();
        const SGTCriticalPathInput was = in;
        const SGTCriticalPathOutput expected = out;
        const auto edgesOf = [&](const std::vector<std::int32_t>& nodes) {
            std::vector<SGTCriticalPathEdge> touching;
            for (const SGTCriticalPathEdge& x : in.edges)
                if (std::binary_search(nodes.begin(), nodes.end(), x.from) || std::binary_search(nodes.begin(), nodes.end(), x.to))
                    touching.push_back(x);
            return touching;
        };
        std::vector<std::int32_t> touched;
        edit.apply();
        std::vector<std::int32_t> listed = edit.listed;
        std::sort(listed.begin(), listed.end());
        if (listed.empty())
            ASSERT_TRUE(kept.Update(m_calendar, in, edit.changed, out, touched));
        else
            ASSERT_TRUE(kept.PatchGraph(m_calendar, in, listed, edgesOf(listed), edit.changed, out, touched));
        ASSERT_TRUE(kept.PutBackLastUpdate(out));
        EXPECT_FALSE(kept.PutBackLastUpdate(out)) << "put back twice";

        // The undo: the rows as they were (a node made since stays, without its task).
        in = was;
        while (in.tasks.size() < out.tasks.size()) {
            in.tasks.emplace_back();
            in.tasks.back().absent = true;
        }
        std::vector<std::int32_t> given = listed;
        given.insert(given.end(), edit.changed.begin(), edit.changed.end());
        std::sort(given.begin(), given.end());
        std::erase_if(given, [&](std::int32_t v) { return in.tasks[static_cast<std::size_t>(v)].absent; });
        if (listed.empty())
            ASSERT_TRUE(kept.Update(m_calendar, in, given, out, touched));
        else
            ASSERT_TRUE(kept.PatchGraph(m_calendar, in, listed, edgesOf(listed), given, out, touched));
        EXPECT_EQ(out.projectFinish, expected.projectFinish);
        for (std::size_t t = 0; t < was.tasks.size(); ++t) {
            SCOPED_TRACE(t);
            const SGTCriticalPathResult& x = out.tasks[t];
            const SGTCriticalPathResult& y = expected.tasks[t];
            ASSERT_EQ(std::tie(x.earlyStart, x.earlyFinish, x.lateStart, x.lateFinish, x.startSlack, x.finishSlack, x.critical),
                      std::tie(y.earlyStart, y.earlyFinish, y.lateStart, y.lateFinish, y.startSlack, y.finishSlack, y.critical));
        }
        // Nothing past the given nodes and the phases above them was recomputed.
        for (const std::int32_t v : touched)
            EXPECT_TRUE(std::binary_search(given.begin(), given.end(), v) || v == p1 || v == p2 || v == s) << v;
    }
}

// Long chains: no pass may recurse along them.
TEST_F(CriticalPath, HundredThousandTaskChainRunsWithoutRecursion)
{
    constexpr std::int32_t kCount = 100000;
    const std::int32_t s = Summary();
    std::int32_t previous = Child(s, kWorkDay / 8);
    const std::int32_t first = previous;
    for (std::int32_t i = 1; i < kCount; ++i) {
        const std::int32_t t = Child(s, kWorkDay / 8);
        in.AddLink(previous, t, GTLinkFinishStart, 0.0);
        previous = t;
    }
    Run();
    // One working hour each: 100,000 hours are 12,500 working days, 2,500 weeks.
    EXPECT_NEAR(R(previous).earlyFinish, At(2500 * 7 - 3, 17), 1e-5);
    EXPECT_NEAR(R(first).lateStart, At(0, 8), 1e-5);
    EXPECT_TRUE(R(first).critical);
    EXPECT_TRUE(R(previous).critical);

    // Closing the chain into one long cycle: found without recursion too.
    in.AddLink(previous, first, GTLinkFinishStart, 0.0);
    Run();
    EXPECT_EQ(out.cycleNodeCount, kCount);
    EXPECT_EQ(out.startTasks, (std::vector<std::int32_t>{s}));
}

// Stands in for the task manager's result setters: stores into the task's record, as they
// do inside the caller's update, and keeps a line per call.
struct RecordingSetters {
    std::vector<std::string> calls;

    void Store(CGTTask* task, double CGTTaskFields::*field, double value, const char* name)
    {
        static_cast<CGTTaskFields&>(*task->GetStateT<CGTTaskProp>()).*field = value;
        calls.push_back(Narrow(task->GetName()) + "." + name);
    }
    void SetTaskEarlyStart(CGTTask* t, double v) { Store(t, &CGTTaskFields::earlyStart, v, "ES"); }
    void SetTaskEarlyFinish(CGTTask* t, double v) { Store(t, &CGTTaskFields::earlyFinish, v, "EF"); }
    void SetTaskLateStart(CGTTask* t, double v) { Store(t, &CGTTaskFields::lateStart, v, "LS"); }
    void SetTaskLateFinish(CGTTask* t, double v) { Store(t, &CGTTaskFields::lateFinish, v, "LF"); }
    void SetTaskStartSlack(CGTTask* t, double v) { Store(t, &CGTTaskFields::startSlack, v, "SS"); }
    void SetTaskFinishSlack(CGTTask* t, double v) { Store(t, &CGTTaskFields::finishSlack, v, "FS"); }
    void SetTaskCritical(CGTTask* t, bool v)
    {
        t->GetStateT<CGTTaskProp>()->critical = v;
        calls.push_back(Narrow(t->GetName()) + ".critical");
    }
};

// What a path computed afresh writes over the results the tasks hold: nothing while the kept
// path is in step.
std::vector<std::string> CallsOfAFreshRun(CQNKernel& kernel)
{
    RecordingSetters setters;
    CGTCriticalPath fresh(kernel);
    CQNUpdateBracket<CQNKernel> update(kernel);
    CGTCriticalPathResultsT<RecordingSetters> results(setters);
    EXPECT_TRUE(fresh.Run(results));
    return setters.calls;
}

// P1 { A { A1, A2 }, B, C, D }, P2 { X } with design values in place, links A -> B
// (finish-to-start, from the phase) and B -> C (start-to-start, one hour).
class CriticalPathOfWorkspace : public ::testing::Test {
protected:
    CriticalPathOfWorkspace()
    {
        EXPECT_EQ(w.Link(w.a, w.b, GTLinkFinishStart), GTLinkValid);
        EXPECT_EQ(w.Link(w.b, w.c, GTLinkStartStart, 1.0 / 24), GTLinkValid);
        {
            // The inputs written straight into the records (no events, so no recalculation and
            // no run of the task manager's own critical path), the results of its earlier runs
            // cleared.
            CQNUpdateBracket<CQNKernel> update(*w.kernel);
            for (std::size_t i = 0; i < w.tasks().GetTaskCount(); ++i) {
                auto* p = w.tasks().GetTaskAt(i)->GetStateT<CGTTaskProp>();
                p->earlyStart = p->earlyFinish = p->lateStart = p->lateFinish = 0.0;
                p->startSlack = p->finishSlack = -1.0;
                p->critical = false;
            }
            for (CGTProject* p : {w.p1, w.p2})
                p->GetSummary()->GetStateT<CGTTaskProp>()->designStart = At(0, 8);
            const std::pair<CGTTask*, double> durations[] = {{w.a1, 1}, {w.a2, 2}, {w.b, 1}, {w.c, 1}, {w.d, 1}, {w.x, 1}};
            // A design finish at the start gives no span: the engine takes these durations.
            for (const auto& [task, days] : durations) {
                task->GetStateT<CGTTaskProp>()->designDuration = days * kWorkDay;
                task->GetStateT<CGTTaskProp>()->designFinish = task->GetStateT<CGTTaskProp>()->designStart;
            }
        }
        {
            // The task manager's kept path heard of none of it: a cancelled update, which tells
            // nobody either, has it read everything at its next run.
            CQNUpdateBracket<CQNKernel> update(*w.kernel);
            update.Cancel();
        }
        w.undo.ClearAll();
    }

    bool Run()
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        CGTCriticalPathResultsT<RecordingSetters> results(setters);
        return path.Run(results);
    }

    LinkWorkspace w;
    CGTCriticalPath path{*w.kernel};
    RecordingSetters setters;
};

TEST_F(CriticalPathOfWorkspace, ComputesEveryProjectFromTheDependencyGraph)
{
    ASSERT_TRUE(Run());
    struct Expected {
        CGTTask* task;
        double earlyStart, earlyFinish;
        bool critical;
    };
    const Expected expected[] = {
        {w.a1, At(0, 8), At(0, 17), false},
        {w.a2, At(0, 8), At(1, 17), true},
        {w.a, At(0, 8), At(1, 17), true},  // the phase spans its children
        {w.b, At(2, 8), At(2, 17), true},  // the morning after the phase
        {w.c, At(2, 9), At(3, 9), true},   // an hour after B starts
        {w.d, At(0, 8), At(0, 17), false},
        {w.p1->GetSummary(), At(0, 8), At(3, 9), true},
        {w.x, At(0, 8), At(0, 17), false}, // the other project ends with the workspace's finish
        {w.p2->GetSummary(), At(0, 8), At(0, 17), false},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(Narrow(e.task->GetName()));
        EXPECT_NEAR(e.task->GetEarlyStart(), e.earlyStart, kTol);
        EXPECT_NEAR(e.task->GetEarlyFinish(), e.earlyFinish, kTol);
        EXPECT_EQ(e.task->IsCritical(), e.critical);
    }
    EXPECT_NEAR(w.x->GetLateFinish(), At(3, 9), kTol);
    EXPECT_NEAR(w.x->GetFinishSlack(), 2 * kWorkDay + 1.0 / 24, kTol);
    EXPECT_NEAR(path.GetOutput().projectFinish, At(3, 9), kTol);
}

TEST_F(CriticalPathOfWorkspace, SecondRunOverUnchangedTasksWritesNothing)
{
    ASSERT_TRUE(Run());
    EXPECT_FALSE(setters.calls.empty());
    setters.calls.clear();
    ASSERT_TRUE(Run());
    EXPECT_TRUE(setters.calls.empty());

    // One longer task: its own dates, its successors' and the flags that move.
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        w.a1->GetStateT<CGTTaskProp>()->designDuration = 3 * kWorkDay;
    }
    ASSERT_TRUE(Run());
    EXPECT_THAT(setters.calls, ::testing::IsSupersetOf({"A1.EF", "A1.critical", "A2.critical", "B.ES", "C.ES"}));
    EXPECT_THAT(setters.calls, ::testing::Not(::testing::Contains("D.ES")));
    EXPECT_THAT(setters.calls, ::testing::Not(::testing::Contains("B.critical")));
}

// The path keeps what it read of the graph between runs: each edit of a link must still show.
TEST_F(CriticalPathOfWorkspace, FollowsLinkEditsBetweenRuns)
{
    ASSERT_TRUE(Run());
    EXPECT_NEAR(w.c->GetEarlyStart(), At(2, 9), kTol);

    // A new lag leaves the graph as it was (written straight into the link's record).
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        auto* link = dynamic_cast<CGTLink*>(w.links().FindLink(w.b, w.c));
        ASSERT_NE(link, nullptr);
        link->GetStateT<CGTLinkProp>()->lag = 3.0 / 24;
    }
    ASSERT_TRUE(Run());
    EXPECT_NEAR(w.c->GetEarlyStart(), At(2, 11), kTol);

    // A new link, then its undo: the graph changes both times.
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        ASSERT_EQ(w.Link(w.a1, w.d), GTLinkValid);
    }
    ASSERT_TRUE(Run());
    // The morning after A1's finish, a Monday 17:00.
    EXPECT_NEAR(w.d->GetEarlyStart(), w.a1->GetEarlyFinish() + 15.0 / 24, kTol);
    ASSERT_TRUE(w.undo.Undo());
    ASSERT_TRUE(Run());
    EXPECT_NEAR(w.d->GetEarlyStart(), w.p1->GetSummary()->GetEarlyStart(), kTol);
    EXPECT_GT(w.a1->GetEarlyFinish(), w.d->GetEarlyStart());
}

TEST_F(CriticalPathOfWorkspace, ResultsUndoWithTheUpdateThatWroteThem)
{
    auto snapshot = [&] {
        std::vector<CGTTaskFields> fields;
        CGTTaskManager& tasks = w.tasks();
        for (std::size_t i = 0; i < tasks.GetTaskCount(); ++i)
            fields.push_back(tasks.GetTaskAt(i)->Fields());
        return fields;
    };
    const std::vector<CGTTaskFields> before = snapshot();
    ASSERT_TRUE(Run());
    const std::vector<CGTTaskFields> after = snapshot();
    ASSERT_NE(before, after);

    ASSERT_TRUE(w.undo.Undo());
    EXPECT_EQ(snapshot(), before);
    ASSERT_TRUE(w.undo.Redo());
    EXPECT_EQ(snapshot(), after);
}

// Through the task manager's own result setters: a run posts no event per result; the
// update's dates notice lists the tasks whose results moved, and a run over a workspace that
// did not change leaves no notice at all.
TEST_F(CriticalPathOfWorkspace, TaskManagerListsOnlyWhatMoved)
{
    struct Notices : CGTTaskDatesListener {
        std::vector<std::vector<CGTTask*>> lists;
        void OnTaskDatesChanged(const std::vector<CGTTask*>& tasks) override { lists.push_back(tasks); }
    } notices;
    w.kernel->GetSecondEventManager()->AddListener(&notices);
    auto run = [&] {
        w.log.ids.clear();
        w.second.ids.clear();
        notices.lists.clear();
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        CGTCriticalPathResultsT<CGTTaskManager> results(w.tasks());
        return path.Run(results);
    };
    const auto noResultEvents = [&] {
        for (std::int32_t id = CGTEventTaskUpdateDesignEarlyStart::kID;
             id <= CGTEventTaskUpdateDesignIsCriticalPath::kID; ++id)
            EXPECT_EQ(w.log.Count(id) + w.second.Count(id), 0) << std::hex << id;
    };
    ASSERT_TRUE(run());
    noResultEvents();
    ASSERT_EQ(notices.lists.size(), 1u);
    const std::set<CGTTask*> listed(notices.lists.front().begin(), notices.lists.front().end());
    // A2, A, B, C and P1's summary become critical.
    for (CGTTask* task : {w.a2, w.a, w.b, w.c, w.p1->GetSummary()}) {
        EXPECT_TRUE(task->IsCritical()) << Narrow(task->GetName());
        EXPECT_TRUE(listed.count(task)) << Narrow(task->GetName());
    }
    EXPECT_NEAR(w.c->GetEarlyStart(), At(2, 9), kTol);

    ASSERT_TRUE(run());
    noResultEvents();
    EXPECT_TRUE(notices.lists.empty());
}

// A kept path sums working time once and keeps the sums while the standard calendar stands:
// after every edit of the calendar, and after their undo and redo, it computes what a fresh
// path does.
TEST_F(CriticalPathOfWorkspace, CalendarEditsReachAKeptPath)
{
    ASSERT_TRUE(Run());
    CGTCalendarMS* standard = w.calendars().GetFirstCalendar();
    ASSERT_NE(standard, nullptr);
    double holiday = 0.0;
    const struct Edit {
        const char* name;
        std::function<void()> apply;
    } edits[] = {
        {"shorter Wednesdays",
         [&] {
             CQNUpdateBracket<CQNKernel> update(*w.kernel);
             standard->ClearWeekDayShifts(3);
             standard->AddWeekDayShift(3, 8.0 / 24, 10.0 / 24);
         }},
        {"a holiday on the day C starts",
         [&] {
             holiday = std::floor(w.c->GetEarlyStart());
             standard->SetExceptedDay(holiday, true);
         }},
        {"undo of the holiday", [&] { ASSERT_TRUE(w.undo.Undo()); }},
        {"undo of the shorter Wednesdays", [&] { ASSERT_TRUE(w.undo.Undo()); }},
        {"redo of the shorter Wednesdays", [&] { ASSERT_TRUE(w.undo.Redo()); }},
        {"redo of the holiday", [&] { ASSERT_TRUE(w.undo.Redo()); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        edit.apply();
        ASSERT_TRUE(Run());
        EXPECT_THAT(CallsOfAFreshRun(*w.kernel), ::testing::IsEmpty());
    }
    EXPECT_NE(std::floor(w.c->GetEarlyStart()), holiday);
}

// The task manager keeps its path between edits and recomputes only what an edit reaches: on a
// random linked plan, after every edit (of values, and of the graph: tasks made, deleted,
// indented and outdented, links made and deleted), undo, redo and cancelled update the
// results it leaves are the ones a fresh path finds over everything (which then has nothing
// to write).
TEST(CriticalPathKeptByTheTaskManager, EveryStepLeavesWhatAFreshRunFinds)
{
    for (unsigned seed : {3u, 4u}) {
        SCOPED_TRACE(seed);
        LinkWorkspace w;
        std::mt19937 random(seed);
        const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
        std::vector<CGTTask*> leaves;
        {
            CQNUpdateBracket<CQNKernel> update(*w.kernel);
            for (int p = 0; p < 8; ++p) {
                CGTTask* phase = w.Add(w.p1->GetSummary(), u"P");
                for (int i = 0; i < 5; ++i)
                    leaves.push_back(w.Add(phase, u"L"));
            }
            for (int l = 0; l < 60; ++l) {
                const std::size_t from = pick(leaves.size() - 1);
                const std::size_t to = from + 1 + pick(std::min<std::size_t>(8, leaves.size() - 1 - from));
                w.Link(leaves[from], leaves[to], static_cast<std::int32_t>(pick(4)), static_cast<double>(pick(3)) / 8);
            }
        }
        w.undo.ClearAll();
        for (int step = 0; step < 300; ++step) {
            // Tasks come and go (an undone insert may take its task with it): the leaves are
            // read again, in the task manager's order.
            leaves.clear();
            for (std::size_t i = 0; i < w.tasks().GetTaskCount(); ++i)
                if (CGTTask* task = w.tasks().GetTaskAt(i); !task->IsDeleted() && !task->IsPhase() && task->GetItem()
                                                            && task->GetItem()->GetParentItem()
                                                            && task->GetItem()->GetOwnerProject() == w.p1)
                    leaves.push_back(task);
            ASSERT_GE(leaves.size(), 2u);
            CGTTask* t = leaves[pick(leaves.size())];
            const auto live = [](const CGTTask* task) { return !task->IsDeleted(); };
            switch (pick(14)) {
            case 0:
                w.undo.Undo();
                break;
            case 1:
                w.undo.Redo();
                break;
            case 2: {
                // Edited, then thrown away: the records go back without a word to anybody.
                CQNUpdateBracket<CQNKernel> update(*w.kernel);
                if (live(t))
                    t->SetDurationInUnit(static_cast<double>(1 + pick(30)), GTDurationHours);
                update.Cancel();
                break;
            }
            case 3:
                if (w.links().GetLinkCount() > 0) {
                    CGTLink* link = w.links().GetLinkAt(pick(w.links().GetLinkCount()));
                    w.links().SetLinkLag(link, static_cast<double>(pick(5)) / 4, GTDurationDays);
                }
                break;
            case 4: {
                const std::size_t from = pick(leaves.size() - 1);
                CGTTask* to = leaves[from + 1 + pick(leaves.size() - 1 - from)];
                if (live(leaves[from]) && live(to))
                    w.Link(leaves[from], to, GTLinkFinishStart, 0.0);
                break;
            }
            case 5:
                if (live(t))
                    t->MoveBy(static_cast<double>(pick(5)) - 2.0);
                break;
            case 6:
                w.p1->GetSummary()->SetStart(At(static_cast<double>(pick(3)), 8));
                break;
            // The graph changes: a task made or deleted, a link deleted, a task indented or
            // outdented (which may make a phase of a leaf, or a leaf of a phase).
            case 7:
                if (live(t) && t->GetItem() && t->GetItem()->GetParentItem()) {
                    CQNUpdateBracket<CQNKernel> update(*w.kernel);
                    auto* parent = static_cast<CGTTask*>(t->GetItem()->GetParentItem()->GetTask());
                    CGTTask* made = w.Add(parent, u"N");
                    made->SetDurationInUnit(static_cast<double>(1 + pick(30)), GTDurationHours);
                }
                break;
            case 8:
                if (live(t)) {
                    CQNUpdateBracket<CQNKernel> update(*w.kernel);
                    t->Delete();
                }
                break;
            case 9:
                if (w.links().GetLinkCount() > 0) {
                    CGTLink* link = w.links().GetLinkAt(pick(w.links().GetLinkCount()));
                    w.links().DeleteLink(link->GetFromTask(), link->GetToTask(), link->GetType());
                }
                break;
            case 10:
                if (live(t) && t->GetItem()) {
                    CQNUpdateBracket<CQNKernel> update(*w.kernel);
                    if (pick(2))
                        t->GetItem()->ShiftRight();
                    else
                        t->GetItem()->ShiftLeft();
                }
                break;
            default:
                if (live(t))
                    t->SetDurationInUnit(static_cast<double>(1 + pick(40)), GTDurationHours);
                break;
            }
            ASSERT_THAT(CallsOfAFreshRun(*w.kernel), ::testing::IsEmpty()) << "step " << step;
        }
    }
}

// An undo of the last edit puts the kept path's results back with the tasks', and the tasks
// it puts back as the path has them are not noted again: edits that move every task's dates
// (a longer task on the longest chain) or the graph (indent, outdent, delete), their undo and
// redo, and the edits after them each leave what a fresh run finds.
TEST(CriticalPathKeptByTheTaskManager, EditsAfterAnUndoLeaveWhatAFreshRunFinds)
{
    LinkWorkspace w;
    w.Link(w.a1, w.b);
    w.Link(w.b, w.c);
    w.Link(w.c, w.d, GTLinkStartStart, 0.5);
    w.undo.ClearAll();
    const auto edit = [&w](const std::function<void()>& apply) {
        return [&w, apply] {
            CQNUpdateBracket<CQNKernel> update(*w.kernel);
            apply();
        };
    };
    const auto undo = [&] { ASSERT_TRUE(w.undo.Undo()); };
    const auto redo = [&] { ASSERT_TRUE(w.undo.Redo()); };
    const struct Step {
        const char* name;
        std::function<void()> apply;
    } steps[] = {
        {"B longer: every task after it moves", edit([&] { w.b->SetDurationInUnit(6.0, GTDurationDays); })},
        {"undo of B", undo},
        {"a link C>X after the undo", [&] { w.Link(w.c, w.x); }},
        {"D indented under C", edit([&] { w.d->GetItem()->ShiftRight(); })},
        {"undo of the indent", undo},
        {"A2 longer after the undo", edit([&] { w.a2->SetDurationInUnit(4.0, GTDurationDays); })},
        {"A2 outdented", edit([&] { w.a2->GetItem()->ShiftLeft(); })},
        {"undo of the outdent", undo},
        {"redo of the outdent", redo},
        {"undo of the outdent again", undo},
        {"a link A2>D after it", [&] { w.Link(w.a2, w.d); }},
        {"C deleted", edit([&] { w.c->Delete(); })},
        {"undo of the deletion", undo},
        {"undo of the link before it", undo},
        {"B shorter after two undos", edit([&] { w.b->SetDurationInUnit(1.0, GTDurationDays); })},
        {"a link B>X moving the finish", [&] { w.Link(w.b, w.x, GTLinkFinishStart, 9.0); }},
        {"undo of the link", undo},
        {"X moved after it", edit([&] { w.x->MoveBy(1.0); })},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.apply();
        EXPECT_THAT(CallsOfAFreshRun(*w.kernel), ::testing::IsEmpty());
    }
}

// The workspace settings (units, default-name counters) share the undo history with the
// tasks: after an undo puts them back, the path the task manager keeps still computes what a
// fresh one finds at the next edit, the edit of the graph included.
TEST(CriticalPathKeptByTheTaskManager, UndoneSettingsLeaveWhatAFreshRunFinds)
{
    LinkWorkspace w;
    w.Link(w.a1, w.b);
    w.Link(w.b, w.c);
    w.undo.ClearAll();
    CQNKernelProperty* settings = GTGetKernelProperty(w.kernel.get());
    ASSERT_NE(settings, nullptr);
    const struct Step {
        const char* name;
        std::function<void()> apply;
    } steps[] = {
        {"a task made under its default name",
         [&] {
             CQNUpdateBracket<CQNKernel> update(*w.kernel);
             w.p1->GetSummary()->InsertChild(-1)->SetDurationInUnit(3.0, GTDurationDays);
         }},
        {"undo of the task", [&] { ASSERT_TRUE(w.undo.Undo()); }},
        {"a link made after the undo", [&] { w.Link(w.c, w.d); }},
        {"hours per day changed",
         [&] {
             CQNUpdateBracket<CQNKernel> update(*w.kernel);
             settings->SetDouble(kGTPropHoursPerDay, 6.0);
         }},
        {"undo of the hours", [&] { ASSERT_TRUE(w.undo.Undo()); }},
        {"a duration changed after the undo", [&] { w.b->SetDurationInUnit(4.0, GTDurationDays); }},
        {"a task deleted",
         [&] {
             CQNUpdateBracket<CQNKernel> update(*w.kernel);
             w.a2->Delete();
         }},
        {"redo of the hours after the undo of the deletion",
         [&] {
             ASSERT_TRUE(w.undo.Undo());
             ASSERT_TRUE(w.undo.Undo());
             ASSERT_TRUE(w.undo.Redo());
         }},
        {"a link made after the redo", [&] { w.Link(w.a2, w.d); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.apply();
        EXPECT_THAT(CallsOfAFreshRun(*w.kernel), ::testing::IsEmpty());
    }
}

} // namespace
