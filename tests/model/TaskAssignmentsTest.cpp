// The task side of assignments: worker assignments drive a task's dates through the edit
// hooks and the model events, materials are spread over the task, and both cost it.
#include "model/GTLinkManager.h"
#include "tests/model/ResourceModel.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace task_assignments_test {

constexpr double H = 1.0 / 24.0;

struct Dates {
    double start, finish, duration;
};

void ExpectDates(const CGTTask& t, const Dates& d)
{
    EXPECT_NEAR(t.GetDesignStart(), d.start, 1e-9);
    EXPECT_NEAR(t.GetDesignFinish(), d.finish, 1e-9);
    EXPECT_NEAR(t.GetDesignDuration(), d.duration, 1e-9);
}

void ExpectSpan(const CGTAssignment& a, double start, double finish)
{
    double s = 0, f = 0;
    a.GetStart(s);
    a.GetFinish(f);
    EXPECT_NEAR(s, start, 1e-9);
    EXPECT_NEAR(f, finish, 1e-9);
}

TEST(TaskAssignments, AWorkerDrivesTheTaskDatesThroughEveryEdit)
{
    // One working day from Monday 08:00, the duration entered last (start-driven), one
    // full-time worker.
    const struct Case {
        const char* name;
        std::function<void(CGTTask&)> edit;
        Dates expect;
        double work;
    } cases[] = {
        {"start", [](CGTTask& t) { t.SetStart(kMonday + 1 + 8 * H); },
         {kMonday + 1 + 8 * H, kMonday + 1 + 17 * H, 8 * H}, 8 * H},
        {"finish", [](CGTTask& t) { t.SetFinish(kMonday + 2 + 17 * H); },
         {kMonday + 2 + 8 * H, kMonday + 2 + 17 * H, 8 * H}, 8 * H},
        {"duration", [](CGTTask& t) { t.SetDuration(16 * H, GTDurationDays); },
         {kMonday + 8 * H, kMonday + 1 + 17 * H, 16 * H}, 16 * H},
        {"start and duration", [](CGTTask& t) { t.SetStartAndDuration(kMonday + 2 + 8 * H, 16 * H, GTDurationDays); },
         {kMonday + 2 + 8 * H, kMonday + 3 + 17 * H, 16 * H}, 16 * H},
        {"start and finish", [](CGTTask& t) { t.SetStartAndFinish(kMonday + 1 + 8 * H, kMonday + 2 + 17 * H); },
         {kMonday + 1 + 8 * H, kMonday + 2 + 17 * H, 16 * H}, 16 * H},
        {"move by two days", [](CGTTask& t) { t.MoveBy(2); }, {kMonday + 2 + 8 * H, kMonday + 2 + 17 * H, 8 * H},
         8 * H},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceModel k;
        CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 17 * H, GTEnteredDuration, GTEnteredStart);
        CGTAssignment* a = k.assignments().CreateAssignment(k.Worker(), t, 100);
        ExpectDates(*t, {kMonday + 8 * H, kMonday + 17 * H, 8 * H});
        k.undo.ClearAll();

        c.edit(*t);
        ExpectDates(*t, c.expect);
        ExpectSpan(*a, c.expect.start, c.expect.finish);
        EXPECT_NEAR(a->GetManHour(GTDurationDays), c.work, 1e-9);

        // The edit, the assignment's move and the task's recalculation are one step.
        EXPECT_EQ(k.undo.GetUndoCount(), 1);
        k.undo.Undo();
        ExpectDates(*t, {kMonday + 8 * H, kMonday + 17 * H, 8 * H});
        ExpectSpan(*a, kMonday + 8 * H, kMonday + 17 * H);
    }
}

TEST(TaskAssignments, ALinkBoundPushesTheWorkerAndTheTaskFollows)
{
    // A (two days from Monday) finish-to-start into B (one day, one worker): B's worker may
    // not start before Tuesday 17:00, so it works Wednesday.
    ResourceModel k;
    CGTTask* a = k.Task(kMonday + 8 * H, kMonday + 1 + 17 * H);
    CGTTask* b = k.Task(kMonday + 8 * H, kMonday + 17 * H);
    CGTAssignment* w = k.assignments().CreateAssignment(k.Worker(), b, 100);
    auto& links = k.Manager<CGTLinkManager>(kGTClassLinkManager);
    ASSERT_EQ(links.AddLink(a, b, GTLinkFinishStart, 0.0, GTDurationDays, false), 0);

    k.assignments().RecalcAssignment(w, true, true);
    ExpectSpan(*w, kMonday + 2 + 8 * H, kMonday + 2 + 17 * H);
    ExpectDates(*b, {kMonday + 2 + 8 * H, kMonday + 2 + 17 * H, 8 * H});

    // The task's own recalculation re-places the worker within the same bounds.
    k.tasks().RecalcTask(b, false);
    ExpectSpan(*w, kMonday + 2 + 8 * H, kMonday + 2 + 17 * H);
    ExpectDates(*b, {kMonday + 2 + 8 * H, kMonday + 2 + 17 * H, 8 * H});
}

TEST(TaskAssignments, ALinkAddedInTheUpdateOfAnAssignmentStillPushesTheTask)
{
    // As an import builds a plan: the worker and the link into B arrive in one update, in
    // either order. A (two days from Monday) finish-to-start into B (one day).
    for (const bool assignmentFirst : {true, false}) {
        SCOPED_TRACE(assignmentFirst ? "assignment first" : "link first");
        ResourceModel k;
        CGTTask* a = k.Task(kMonday + 8 * H, kMonday + 1 + 17 * H);
        CGTTask* b = k.Task(kMonday + 8 * H, kMonday + 17 * H);
        CGTResource* worker = k.Worker();
        auto& links = k.Manager<CGTLinkManager>(kGTClassLinkManager);
        CGTAssignment* w = nullptr;
        {
            CQNUpdateBracket<CQNKernel> update(*k.kernel);
            if (assignmentFirst)
                w = k.assignments().CreateAssignment(worker, b, 100);
            ASSERT_EQ(links.AddLink(a, b, GTLinkFinishStart, 0.0, GTDurationDays, false), 0);
            if (!assignmentFirst)
                w = k.assignments().CreateAssignment(worker, b, 100);
        }
        ASSERT_NE(w, nullptr);
        ExpectDates(*b, {kMonday + 2 + 8 * H, kMonday + 2 + 17 * H, 8 * H});
        ExpectSpan(*w, kMonday + 2 + 8 * H, kMonday + 2 + 17 * H);
    }
}

TEST(TaskAssignments, MovingATaskWithoutWorkersKeepsItsScheduledDuration)
{
    ResourceModel k;
    CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 1 + 17 * H);
    t->MoveBy(2);
    ExpectDates(*t, {kMonday + 2 + 8 * H, kMonday + 3 + 17 * H, 16 * H});
    t->MoveBy(0);
    ExpectDates(*t, {kMonday + 2 + 8 * H, kMonday + 3 + 17 * H, 16 * H});
}

TEST(TaskAssignments, AssignmentEditsRescheduleTheirTasks)
{
    ResourceModel k;
    CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 17 * H);
    CGTTask* other = k.Task(kMonday + 2 + 8 * H, kMonday + 2 + 17 * H);
    CGTAssignment* a = k.assignments().CreateAssignment(k.Worker(), t, 100);

    // Half time: the same work takes two days.
    a->SetUse(50);
    ExpectDates(*t, {kMonday + 8 * H, kMonday + 1 + 17 * H, 16 * H});
    // More work: longer still.
    a->SetManHour(12, GTDurationHours);
    ExpectDates(*t, {kMonday + 8 * H, kMonday + 2 + 17 * H, 24 * H});

    // Moved to the other task: it follows the other task's entered start, and the first task
    // is scheduled from its own entered values again.
    a->SetTask(other);
    ExpectDates(*other, {kMonday + 2 + 8 * H, kMonday + 4 + 17 * H, 24 * H});
    ExpectDates(*t, {kMonday + 8 * H, kMonday + 17 * H, 8 * H});

    // Deleted: the task keeps the entered duration, not the assignment's.
    k.assignments().RemoveAssignment(a);
    ExpectDates(*other, {kMonday + 2 + 8 * H, kMonday + 2 + 17 * H, 8 * H});
}

TEST(TaskAssignments, DeletingAWorkerReschedulesItsTaskInTheSameUndoStep)
{
    ResourceModel k;
    CGTResource* r = k.Worker();
    CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 17 * H);
    CGTAssignment* a = k.assignments().CreateAssignment(r, t, 100);
    a->SetUse(25); // a day's work over four days
    ExpectDates(*t, {kMonday + 8 * H, kMonday + 3 + 17 * H, 32 * H});
    k.undo.ClearAll();

    k.resources().DeleteResource(r);
    EXPECT_TRUE(a->IsDeleted());
    ExpectDates(*t, {kMonday + 8 * H, kMonday + 17 * H, 8 * H});
    EXPECT_EQ(k.undo.GetUndoCount(), 1);

    k.undo.Undo();
    EXPECT_FALSE(r->IsDeleted());
    EXPECT_FALSE(a->IsDeleted());
    ExpectDates(*t, {kMonday + 8 * H, kMonday + 3 + 17 * H, 32 * H});
    k.undo.Redo();
    EXPECT_TRUE(a->IsDeleted());
    ExpectDates(*t, {kMonday + 8 * H, kMonday + 17 * H, 8 * H});
}

TEST(TaskAssignments, MaterialsAreSpreadOverTheTaskWhereverItGoes)
{
    // Two working days: a material of 12 at 3 each runs at 18 a working day, 3 a shift.
    const struct Case {
        const char* name;
        bool withWorker;
    } cases[] = {{"with a worker", true}, {"material only", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceModel k;
        CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 1 + 17 * H);
        if (c.withWorker)
            k.assignments().CreateAssignment(k.Worker(), t, 100);
        CGTResource* m = k.Material();
        m->SetStandardCost(3);
        CGTAssignment* a = k.assignments().CreateAssignment(m, t, 12);
        auto periods = ResourceModel::Periods(*a);
        ASSERT_EQ(periods.size(), 4u);
        for (const auto& p : periods)
            EXPECT_NEAR(p.amount, 3.0, 1e-9);
        EXPECT_NEAR(t->GetCost(), 36.0, 1e-6);

        t->SetStart(kMonday + 2 + 8 * H);
        ExpectSpan(*a, kMonday + 2 + 8 * H, kMonday + 3 + 17 * H);
        EXPECT_NEAR(t->GetResourceCostInPeriod(kMonday + 2, kMonday + 3), 18.0, 1e-6);
        EXPECT_EQ(t->GetResourceCostInPeriod(kMonday, kMonday + 2), 0.0);
        EXPECT_NEAR(a->GetManHour(GTDurationDays), 12.0, 1e-9);
    }
}

TEST(TaskAssignments, AMilestoneEmptiesItsAssignmentsAndAPhaseKeepsTheirWork)
{
    ResourceModel k;
    CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 17 * H);
    CGTAssignment* a = k.assignments().CreateAssignment(k.Worker(), t, 100);
    t->SetMilestone(true);
    EXPECT_TRUE(ResourceModel::Periods(*a).empty());
    EXPECT_EQ(a->GetManHour(GTDurationDays), 0.0);
    EXPECT_EQ(t->GetDesignDuration(), 0.0);
    EXPECT_EQ(t->GetCost(), 0.0);

    CGTTask* u = k.Task(kMonday + 8 * H, kMonday + 17 * H);
    CGTAssignment* b = k.assignments().CreateAssignment(k.Worker(), u, 100);
    CGTTask* child = ModelKernel::Add(u, u"child");
    k.Place(child, kMonday + 1 + 8 * H, kMonday + 1 + 17 * H);
    k.tasks().RecalcTask(u, false);
    ASSERT_TRUE(u->IsPhase());
    EXPECT_TRUE(ResourceModel::Periods(*b).empty());
    EXPECT_NEAR(b->GetManHour(GTDurationDays), 8 * H, 1e-9);
    EXPECT_NEAR(u->GetDesignStart(), kMonday + 1 + 8 * H, 1e-9);
}

TEST(TaskAssignments, AResourceRateChangeRecostsItsTasksOnly)
{
    ResourceModel k;
    CGTResource* r = k.Worker();
    r->SetStandardCost(10);
    r->SetStandardCostUnit(GTDurationHours);
    CGTResource* other = k.Worker();
    other->SetStandardCost(10);
    other->SetStandardCostUnit(GTDurationHours);
    CGTTask* t1 = k.Task(kMonday + 8 * H, kMonday + 17 * H);
    CGTTask* t2 = k.Task(kMonday + 1 + 8 * H, kMonday + 1 + 12 * H);
    CGTTask* t3 = k.Task(kMonday + 8 * H, kMonday + 17 * H);
    k.assignments().CreateAssignment(r, t1, 100);
    k.assignments().CreateAssignment(r, t2, 100);
    k.assignments().CreateAssignment(other, t3, 100);
    EXPECT_NEAR(t1->GetCost(), 80, 1e-6);
    EXPECT_NEAR(t2->GetCost(), 40, 1e-6);
    k.undo.ClearAll();

    r->SetStandardCost(20);
    EXPECT_NEAR(t1->GetCost(), 160, 1e-6);
    EXPECT_NEAR(t2->GetCost(), 80, 1e-6);
    EXPECT_NEAR(t3->GetCost(), 80, 1e-6);
    // A rate per day: 8 hours are a day at 8 hours a day.
    r->SetStandardCostUnit(GTDurationDays);
    EXPECT_NEAR(t1->GetCost(), 20, 1e-6);
    k.undo.Undo();
    k.undo.Undo();
    EXPECT_NEAR(t1->GetCost(), 80, 1e-6);
}

} // namespace task_assignments_test
