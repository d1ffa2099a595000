// Completion of a task by date and the cost of a task in a period, on the standard calendar
// (Monday to Friday, 08:00-12:00 and 13:00-17:00).
#include "tests/model/ResourceModel.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace task_completion_test {

constexpr double H = 1.0 / 24.0;

void ExpectFinite(const CGTTask& task)
{
    const CGTTaskFields& f = task.Fields();
    for (double v : {f.designStart, f.designFinish, f.designDuration, f.complete, f.cost, f.baseCost})
        EXPECT_TRUE(std::isfinite(v));
}

TEST(TaskCompletion, WithoutWorkersTheStandardCalendarGivesTheFraction)
{
    // Two working days, Monday 08:00 to Tuesday 17:00: 16 working hours.
    const struct Case {
        const char* name;
        double date;
        double complete;
    } cases[] = {
        {"end of the first day", kMonday + 17 * H, 0.5},
        {"two hours in", kMonday + 10 * H, 0.125},
        {"the lunch break adds nothing", kMonday + 12.5 * H, 0.25},
        {"before the start", kMonday - 1, 0.0},
        {"at the start", kMonday + 8 * H, 0.0},
        {"after the finish", kMonday + 7, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceModel k;
        CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 1 + 17 * H);
        t->SetComplete(0.3); // so that 0 is a change too
        t->SetCompleteDate(c.date);
        EXPECT_NEAR(t->GetComplete(), c.complete, 1e-9);
    }
}

TEST(TaskCompletion, ATaskWithoutDurationIsDoneOnceItsMomentHasPassed)
{
    // At the end of Monday's work: the evening holds no working time, so the share of the
    // working time would be 0 / 0.
    ResourceModel k;
    CGTTask* t = k.Task(kMonday + 17 * H, kMonday + 17 * H);
    ASSERT_EQ(t->GetDesignDuration(), 0.0);
    const struct Case {
        const char* name;
        double date;
        double complete;
    } cases[] = {
        {"at its moment", kMonday + 17 * H, 0.0},
        {"the same evening, no working time between", kMonday + 20 * H, 1.0},
        {"the next morning", kMonday + 1 + 10 * H, 1.0},
        {"before", kMonday + 9 * H, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t->SetComplete(0.5);
        t->SetCompleteDate(c.date);
        EXPECT_EQ(t->GetComplete(), c.complete);
    }
}

TEST(TaskCompletion, TheCompleteDateOfNoneAllHalfAndAPhase)
{
    ResourceModel k;
    CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 1 + 17 * H);
    EXPECT_EQ(t->GetCompleteDate(), kMonday + 8 * H);
    t->SetComplete(1.0);
    EXPECT_NEAR(t->GetCompleteDate(), kMonday + 1 + 17 * H, 1e-9);
    t->SetComplete(0.5);
    EXPECT_NEAR(t->GetCompleteDate(), kMonday + 17 * H, 1e-9);
    t->SetComplete(0.25);
    EXPECT_NEAR(t->GetCompleteDate(), kMonday + 12 * H, 1e-9);

    // A phase goes by calendar time between its scheduled dates.
    CGTTask* phase = k.Task(kMonday, kMonday);
    ModelKernel::Add(phase, u"child");
    k.Place(phase, kMonday + 8 * H, kMonday + 4 + 8 * H);
    {
        CQNUpdateBracket<CQNKernel> update(*k.kernel);
        phase->GetStateT<CGTTaskProp>()->complete = 0.25;
    }
    ASSERT_TRUE(phase->IsPhase());
    EXPECT_NEAR(phase->GetCompleteDate(), kMonday + 1 + 8 * H, 1e-9);
}

// Two full-time workers from Monday 08:00: A the whole day, B only the morning. The profile
// runs at rate 2 until noon, 0 over the break and 1 in the afternoon: the task's completion follows the
// work, not the calendar.
struct TwoWorkers : ::testing::Test {
    ResourceModel k;
    CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 17 * H);
    CGTAssignment* a = k.assignments().CreateAssignment(k.Worker(), t, 100);
    CGTAssignment* b = k.assignments().CreateAssignment(k.Worker(), t, 100);

    TwoWorkers() { b->SetManHour(4, GTDurationHours); }
};

TEST_F(TwoWorkers, TheProfileSumsTheirRates)
{
    TGTWorkProfile profile;
    EXPECT_NEAR(k.tasks().BuildWorkProfile(t, profile), 0.5, 1e-9); // 12 hours of work
    ASSERT_EQ(profile.size(), 4u);
    const double expect[][2] = {
        {kMonday + 8 * H, 2.0}, {kMonday + 12 * H, -2.0}, {kMonday + 13 * H, 1.0}, {kMonday + 17 * H, -1.0}};
    auto it = profile.begin();
    for (const auto& e : expect) {
        EXPECT_NEAR(it->first, e[0], 1e-9);
        EXPECT_NEAR(it->second, e[1], 1e-9);
        ++it;
    }
    // The task spans the periods; its duration is the time somebody works on it.
    EXPECT_NEAR(t->GetDesignStart(), kMonday + 8 * H, 1e-9);
    EXPECT_NEAR(t->GetDesignFinish(), kMonday + 17 * H, 1e-9);
    EXPECT_NEAR(t->GetDesignDuration(), 8 * H, 1e-9);
}

TEST_F(TwoWorkers, CompletionAtADateAndTheDateOfACompletion)
{
    const struct Case {
        const char* name;
        double date;
        double complete;
    } cases[] = {
        {"two hours at rate 2", kMonday + 10 * H, 1.0 / 3.0},
        {"noon", kMonday + 12 * H, 2.0 / 3.0},
        {"the afternoon at rate 1", kMonday + 15 * H, 5.0 / 6.0},
        {"the end", kMonday + 17 * H, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t->SetComplete(0.0);
        t->SetCompleteDate(c.date);
        EXPECT_NEAR(t->GetComplete(), c.complete, 1e-9);
        // And back: the date is where the work of that completion is done.
        EXPECT_NEAR(t->GetCompleteDate(), c.date, 1e-9);
    }
    t->SetCompleteDate(kMonday + 12.5 * H); // nobody works in the break
    EXPECT_NEAR(t->GetComplete(), 2.0 / 3.0, 1e-9);
    t->SetCompleteDate(kMonday - 2);
    EXPECT_EQ(t->GetComplete(), 0.0);
}

TEST(TaskCompletion, AGapBetweenPeriodsEndsTheFirstHalf)
{
    // One worker, one day: 08:00-12:00 and 13:00-17:00 of equal work.
    ResourceModel k;
    CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 17 * H);
    k.assignments().CreateAssignment(k.Worker(), t, 100);
    t->SetComplete(0.5);
    EXPECT_NEAR(t->GetCompleteDate(), kMonday + 12 * H, 1e-9);
    t->SetComplete(0.75);
    EXPECT_NEAR(t->GetCompleteDate(), kMonday + 15 * H, 1e-9);
}

TEST(TaskCompletion, AnEmptyPeriodAtTheFinishLeavesEveryAnswerFinite)
{
    // Finish-driven to 13:00 with four hours of work: 08:00-12:00 and an empty period at
    // 13:00, the shift that begins at the finish. Its rate would be 0 / 0.
    ResourceModel k;
    CGTResource* r = k.Worker();
    r->SetStandardCost(10);
    r->SetStandardCostUnit(GTDurationHours);
    CGTTask* t = k.Task(kMonday + 13 * H, kMonday + 13 * H, GTEnteredFinish, GTEnteredDuration);
    CGTAssignment* a = k.assignments().CreateAssignment(r, t, 100);
    a->SetManHour(4, GTDurationHours);
    const auto periods = ResourceModel::Periods(*a);
    ASSERT_EQ(periods.size(), 2u);
    ASSERT_EQ(periods[1].start, periods[1].end);

    TGTWorkProfile profile;
    EXPECT_NEAR(k.tasks().BuildWorkProfile(t, profile), 4 * H, 1e-9);
    for (const auto& [date, change] : profile)
        EXPECT_TRUE(std::isfinite(change));
    // The finish is read from the empty period.
    EXPECT_NEAR(t->GetDesignStart(), kMonday + 8 * H, 1e-9);
    EXPECT_NEAR(t->GetDesignFinish(), kMonday + 13 * H, 1e-9);
    EXPECT_NEAR(t->GetDesignDuration(), 4 * H, 1e-9);

    t->SetCompleteDate(kMonday + 10 * H);
    EXPECT_NEAR(t->GetComplete(), 0.5, 1e-9);
    EXPECT_NEAR(t->GetCompleteDate(), kMonday + 10 * H, 1e-9);
    t->SetCompleteDate(kMonday + 13 * H);
    EXPECT_NEAR(t->GetComplete(), 1.0, 1e-9);
    EXPECT_NEAR(t->GetResourceCostInPeriod(kMonday, kMonday + 1), 40.0, 1e-6);
    EXPECT_NEAR(t->GetCost(), 40.0, 1e-6);
    ExpectFinite(*t);
}

TEST(TaskCompletion, DatesThatAreNotFiniteChangeNothing)
{
    ResourceModel k;
    CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 1 + 17 * H);
    t->SetComplete(0.25);
    for (double date : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        t->SetCompleteDate(date);
        EXPECT_EQ(t->GetComplete(), 0.25);
    }
}

TEST(TaskCost, TheFixedCostIsSharedOutByWorkingTime)
{
    const struct Case {
        const char* name;
        double from, to;
        double share;
    } cases[] = {
        {"the whole span", kMonday - 1, kMonday + 7, 160},
        {"the first day", kMonday, kMonday + 1, 80},
        {"two hours", kMonday + 8 * H, kMonday + 10 * H, 20},
        {"the lunch break", kMonday + 12 * H, kMonday + 13 * H, 0},
        {"before", kMonday - 7, kMonday, 0},
        {"after", kMonday + 2, kMonday + 3, 0},
        {"reversed", kMonday + 1, kMonday, 0},
    };
    ResourceModel k;
    CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 1 + 17 * H);
    t->SetBaseCost(160);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(t->GetBaseCostInPeriod(c.from, c.to), c.share, 1e-6);
    }
    // Without duration there is no share to take.
    CGTTask* moment = k.Task(kMonday + 10 * H, kMonday + 10 * H);
    moment->SetBaseCost(50);
    EXPECT_EQ(moment->GetBaseCostInPeriod(kMonday, kMonday + 7), 0.0);
}

TEST(TaskCost, ResourceCostInAPeriodSumsTheAssignmentsShares)
{
    // 08:00-12:00: a worker at 10 an hour and a material of 10 at 3 each, spread over the
    // same four hours.
    ResourceModel k;
    CGTResource* r = k.Worker();
    r->SetStandardCost(10);
    r->SetStandardCostUnit(GTDurationHours);
    CGTResource* m = k.Material();
    m->SetStandardCost(3);
    CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 12 * H);
    k.assignments().CreateAssignment(r, t, 100);
    k.assignments().CreateAssignment(m, t, 10);
    const struct Case {
        const char* name;
        double from, to;
        double cost;
    } cases[] = {
        {"10:00-11:00, part of a shift", kMonday + 10 * H, kMonday + 11 * H, 10 + 7.5},
        {"the whole task", kMonday, kMonday + 1, 40 + 30},
        {"after it", kMonday + 1, kMonday + 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(t->GetResourceCostInPeriod(c.from, c.to), c.cost, 1e-6);
    }
    EXPECT_NEAR(t->GetCost(), 70.0, 1e-6);
}

TEST(TaskCost, APhaseSumsTheTasksBelowItAndPassesOverPhases)
{
    // P { A, Q { B } }: A and B carry the costs.
    ResourceModel k;
    CGTResource* r = k.Worker();
    r->SetStandardCost(10);
    r->SetStandardCostUnit(GTDurationHours);
    CGTTask* p = k.Task(kMonday, kMonday);
    CGTTask* a = ModelKernel::Add(p, u"A");
    CGTTask* q = ModelKernel::Add(p, u"Q");
    CGTTask* b = ModelKernel::Add(q, u"B");
    k.Place(a, kMonday + 8 * H, kMonday + 17 * H);
    k.Place(b, kMonday + 1 + 8 * H, kMonday + 1 + 17 * H);
    a->SetBaseCost(100);
    b->SetBaseCost(50);
    k.assignments().CreateAssignment(r, a, 100);
    k.assignments().CreateAssignment(r, b, 100);
    // The phases' own values are roll-ups and must not count again.
    {
        CQNUpdateBracket<CQNKernel> update(*k.kernel);
        for (CGTTask* phase : {p, q})
            phase->GetStateT<CGTTaskProp>()->baseCost = 999;
    }
    ASSERT_TRUE(p->IsPhase() && q->IsPhase());
    EXPECT_NEAR(p->GetBaseCostInPeriod(kMonday, kMonday + 7), 150, 1e-6);
    EXPECT_NEAR(p->GetResourceCostInPeriod(kMonday, kMonday + 7), 160, 1e-6);
    EXPECT_NEAR(p->GetResourceCostInPeriod(kMonday + 1, kMonday + 7), 80, 1e-6);
    EXPECT_NEAR(q->GetBaseCostInPeriod(kMonday, kMonday + 7), 50, 1e-6);
}

} // namespace task_completion_test
