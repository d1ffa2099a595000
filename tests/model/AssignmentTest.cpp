/*
 * Checks what assignments of workers and materials to tasks do when created, changed, deleted,
 * costed, walked and stored. A test gets tasks and resources from a fresh ResourceModel, joins
 * them through k.assignments(), and compares work, periods, events and undo steps with figures
 * worked out by hand. Work is held as a fraction of a 24-hour day, so eight working hours count as
 * 1/3. Several tests clear the undo stack or the event log after their set-up, because the counts
 * that follow must cover just the action under test.
 */
#include "tests/model/ResourceModel.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace assignment_test {

// One hour on the day-based date scale: kMonday + 8 * H is Monday 08:00, kMonday + 1 + 17 * H is
// Tuesday 17:00.
constexpr double H = 1.0 / 24.0;

// A resource and a task share at most one assignment. A second add answers the existing pointer,
// keeps the use of 50 although 80 is asked for, and records no undo step.
TEST(Assignments, AddingTheSameResourceTwiceAnswersTheFirstAssignmentUnchanged)
{
    ResourceModel k;
    CGTResource* r = k.Worker();
    CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 1 + 17 * H);
    IGTAssignment* a = k.assignments().AddAssignment(r, t, 50);
    ASSERT_NE(a, nullptr);
    k.undo.ClearAll();
    EXPECT_EQ(k.assignments().AddAssignment(r, t, 80), a);
    EXPECT_EQ(a->GetUse(), 50);
    EXPECT_EQ(k.undo.GetUndoCount(), 0);
    EXPECT_EQ(k.assignments().FindAssignment(r, t), a);
    EXPECT_EQ(k.assignments().AddAssignment(nullptr, t, 50), nullptr);
    EXPECT_EQ(k.assignments().AddAssignment(r, nullptr, 50), nullptr);
    EXPECT_EQ(a->GetResource(), r);
    EXPECT_EQ(a->GetTask(), t);
}

// A worker starts with the task's working time times its use in percent: 16 hours are 2/3 day, and
// half of that is 1/3 day or 8 hours. A material takes the use itself, 12, as its quantity,
// whatever duration unit is asked for.
TEST(Assignments, NewWorkStartsFromTheTaskDurationForAWorkerAndTheUseForAMaterial)
{
    ResourceModel k;
    CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 1 + 17 * H); // 2 working days = 2/3
    CGTAssignment* worker = k.assignments().CreateAssignment(k.Worker(), t, 50);
    CGTAssignment* material = k.assignments().CreateAssignment(k.Material(), t, 12);
    EXPECT_NEAR(worker->GetManHour(GTDurationDays), 1.0 / 3.0, 1e-9);
    EXPECT_NEAR(worker->GetManHour(GTDurationHours), 8.0, 1e-9);
    EXPECT_NEAR(material->GetManHour(GTDurationDays), 12.0, 1e-9);
    EXPECT_EQ(material->GetManHour(GTDurationHours), material->GetManHour(GTDurationDays)); // a quantity
    EXPECT_EQ(k.log.Count(CGTEventAssignmentAdd::kID), 2);
}

// The setter counts a day as 8 working hours, while the getter answers in 24-hour days. Setting 1
// day therefore reads back as 8 / 24 = 1/3, and 12 hours as 12 / 24 = 0.5.
TEST(Assignments, SetManHourConvertsAWorkersValueToDays)
{
    ResourceModel k;
    CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 1 + 17 * H);
    CGTAssignment* worker = k.assignments().CreateAssignment(k.Worker(), t, 100);
    worker->SetManHour(1, GTDurationDays);
    EXPECT_NEAR(worker->GetManHour(GTDurationDays), 1.0 / 3.0, 1e-9);
    worker->SetManHour(12, GTDurationHours);
    EXPECT_NEAR(worker->GetManHour(GTDurationDays), 0.5, 1e-9);
    EXPECT_NEAR(worker->GetManHour(GTDurationHours), 12, 1e-9);
}

TEST(Assignments, ValuesThatAreNotFiniteOrNegativeAreRefused)
{
    ResourceModel k;
    CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 17 * H);
    CGTResource* r = k.Worker();
    CGTAssignment* a = k.assignments().CreateAssignment(r, t, 100);
    k.undo.ClearAll();
    // NaN compares false with everything, so a check for values below zero alone would let it
    // through, and infinity as well.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1.0}) {
        a->SetUse(bad);
        a->SetManHour(bad, GTDurationDays);
        // A new worker each time, so the refusal cannot come from a pair that is already assigned.
        EXPECT_EQ(k.assignments().CreateAssignment(k.Worker(), t, bad), nullptr);
    }
    EXPECT_EQ(a->GetUse(), 100);
    EXPECT_NEAR(a->GetManHour(GTDurationDays), 1.0 / 3.0, 1e-9);
    EXPECT_EQ(k.assignments().AssignmentsOfTask(t).size(), 1u);
}

// Besides posting its event, a change of task or resource must move the assignment in the lookup
// by pair and in the lists by resource. Undo takes the changes back in reverse, the resource first
// and then the task.
TEST(Assignments, SettersPostTheirEventWithTheOldValueAndRespread)
{
    ResourceModel k;
    CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 17 * H);
    CGTTask* t2 = k.Task(kMonday + 1 + 8 * H, kMonday + 1 + 17 * H);
    CGTResource* r = k.Worker();
    CGTResource* r2 = k.Worker();
    CGTAssignment* a = k.assignments().CreateAssignment(r, t, 100);
    k.log.ids.clear();
    a->SetUse(50);
    EXPECT_EQ(k.log.Count(CGTEventAssignmentUpdateUse::kID), 1);
    EXPECT_EQ(k.log.Count(CGTEventAssignmentUpdateManHourPeriods::kID), 1);
    a->SetTask(t2);
    EXPECT_EQ(k.log.Count(CGTEventAssignmentUpdateTask::kID), 1);
    EXPECT_EQ(k.assignments().FindAssignmentOf(r, t), nullptr);
    EXPECT_EQ(k.assignments().FindAssignmentOf(r, t2), a);
    double start = 0;
    a->GetStart(start);
    EXPECT_NEAR(start, kMonday + 1 + 8 * H, 1e-9); // spread anew on the new task's dates
    a->SetResource(r2);
    EXPECT_EQ(k.log.Count(CGTEventAssignmentUpdateResource::kID), 1);
    EXPECT_EQ(k.assignments().AssignmentsOfResource(r).size(), 0u);
    EXPECT_EQ(k.assignments().AssignmentsOfResource(r2).size(), 1u);
    // The task gives 1/3 day at 100 percent. Starting afresh at the present use of 50 would give
    // 1/6, so 1/3 shows that the work outlived the setters.
    EXPECT_NEAR(a->GetManHour(GTDurationDays), 1.0 / 3.0, 1e-9); // work kept, not reinitialised

    k.undo.Undo(); // the resource back: the index follows
    EXPECT_EQ(k.assignments().FindAssignmentOf(r, t2), a);
    EXPECT_EQ(k.assignments().AssignmentsOfResource(r2).size(), 0u);
    k.undo.Undo();
    EXPECT_EQ(k.assignments().FindAssignmentOf(r, t), a);
    EXPECT_EQ(k.assignments().FindAssignmentOf(r, t2), nullptr);
}

// One undo has to bring back the task with both assignments, in their old list order. The same
// pointers are used before and after, so a deleted assignment stays in memory, marked as deleted.
TEST(Assignments, DeletingATaskDeletesItsAssignmentsInTheSameUndoStep)
{
    ResourceModel k;
    CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 1 + 17 * H);
    CGTAssignment* a = k.assignments().CreateAssignment(k.Worker(), t, 100);
    CGTAssignment* m = k.assignments().CreateAssignment(k.Material(), t, 4);
    const auto periods = ResourceModel::Periods(*a);
    k.undo.ClearAll();
    k.project->GetSummary()->DeleteChild(0); // t
    EXPECT_TRUE(a->IsDeleted());
    EXPECT_TRUE(m->IsDeleted());
    EXPECT_EQ(k.undo.GetUndoCount(), 1);
    k.undo.Undo();
    ASSERT_FALSE(a->IsDeleted());
    EXPECT_EQ(ResourceModel::Periods(*a).size(), periods.size());
    std::vector<CGTAssignment*> list;
    k.assignments().CollectAssignments(t, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], a);
    EXPECT_EQ(list[1], m);
}

// A worker's use is a percentage and a material's a quantity, so neither can be carried over. A
// material restarts at use 1 and work 1, a worker at use 100 and the full 2/3 day. The first use
// of 50 does not return when the type is switched back.
TEST(Assignments, ChangingAResourceFromWorkerToMaterialAndBackResetsUseAndWork)
{
    ResourceModel k;
    CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 1 + 17 * H);
    CGTResource* r = k.Worker();
    CGTAssignment* a = k.assignments().CreateAssignment(r, t, 50);
    k.undo.ClearAll();
    r->SetType(GTResourceMaterial);
    EXPECT_EQ(a->GetUse(), 1.0);
    EXPECT_NEAR(a->GetManHour(GTDurationDays), 1.0, 1e-9);
    // The new type and the reset of the assignment form one step, so undo cannot leave a material
    // with a worker's values.
    EXPECT_EQ(k.undo.GetUndoCount(), 1);
    r->SetType(GTResourceWorker);
    EXPECT_EQ(a->GetUse(), 100.0);
    EXPECT_NEAR(a->GetManHour(GTDurationDays), 2.0 / 3.0, 1e-9);
    // Two days with two shifts each give four periods, as a period does not run across the midday
    // break.
    EXPECT_EQ(ResourceModel::Periods(*a).size(), 4u);
    k.undo.Undo();
    EXPECT_EQ(a->GetUse(), 1.0);
}

// The task fills one four-hour shift, which makes one period of 4 / 24 = 1/6 day. The hour from
// 10:00 to 11:00 is a quarter of it, so 1/24 day of work, and at 10 per hour it costs 10.
TEST(AssignmentCost, APeriodAskedForPartOfAShiftGivesItsShare)
{
    ResourceModel k;
    CGTResource* r = k.Worker();
    r->SetStandardCost(10);
    r->SetStandardCostUnit(GTDurationHours);
    CGTAssignment* a = k.assignments().CreateAssignment(r, k.Task(kMonday + 8 * H, kMonday + 12 * H), 100);
    ASSERT_EQ(ResourceModel::Periods(*a).size(), 1u);
    EXPECT_NEAR(ResourceModel::Periods(*a)[0].amount, 1.0 / 6.0, 1e-9);
    const double from = kMonday + 10 * H, to = kMonday + 11 * H;
    EXPECT_NEAR(k.assignments().GetWorkInPeriod(a, from, to), 1.0 / 24.0, 1e-9);
    EXPECT_NEAR(k.assignments().GetCostInPeriod(a, from, to), 10.0, 1e-6);
    EXPECT_EQ(k.assignments().GetCostInPeriod(nullptr, from, to), 0.0);
}

// The whole cost is quantity times unit cost, 10 * 3 = 30. Monday and Tuesday have equal working
// time, so Monday alone holds 5 of the 10 units and costs 15.
TEST(AssignmentCost, AMaterialSharesItsCostOutByWork)
{
    ResourceModel k;
    CGTResource* m = k.Material();
    m->SetStandardCost(3);
    CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 1 + 17 * H);
    CGTAssignment* a = k.assignments().CreateAssignment(m, t, 10);
    EXPECT_NEAR(k.assignments().GetCostInPeriod(a, kMonday, kMonday + 2), 30, 1e-9);
    EXPECT_NEAR(k.assignments().GetCostInPeriod(a, kMonday, kMonday + 1), 15, 1e-9);
    EXPECT_EQ(a->GetUseCost(), 30);
}

// The share of a period is its work over the whole work, here 0 / 0, which would be NaN and spoil
// every sum it entered.
TEST(AssignmentCost, AMaterialWithoutWorkCostsNothingInsteadOfDividingByZero)
{
    ResourceModel k;
    CGTResource* m = k.Material();
    m->SetStandardCost(3);
    CGTAssignment* a = k.assignments().CreateAssignment(m, k.Task(kMonday + 8 * H, kMonday + 1 + 17 * H), 0);
    // Makes sure the case is the intended one: with any work at all there would be no zero to
    // divide by.
    ASSERT_EQ(a->GetManHour(GTDurationDays), 0.0);
    const double cost = k.assignments().GetCostInPeriod(a, kMonday, kMonday + 2);
    EXPECT_TRUE(std::isfinite(cost));
    EXPECT_EQ(cost, 0.0);
}

// The digits in the names are resource, then task: a21 joins r2 and t1. List order is the order of
// creation, and the narrower walks pick from it without reordering. Undoing a deletion puts the
// assignment back in its old place.
TEST(AssignmentWalks, TaskResourceAndProjectWalksGiveTheirAssignmentsInListOrder)
{
    ResourceModel k;
    CGTTask* t1 = k.Task(kMonday + 8 * H, kMonday + 17 * H);
    CGTTask* t2 = k.Task(kMonday + 8 * H, kMonday + 17 * H);
    CGTResource* r1 = k.Worker();
    CGTResource* r2 = k.Worker();
    CGTAssignment* a11 = k.assignments().CreateAssignment(r1, t1, 100);
    CGTAssignment* a21 = k.assignments().CreateAssignment(r2, t1, 100);
    CGTAssignment* a12 = k.assignments().CreateAssignment(r1, t2, 100);
    const auto walk = [](IteratorT<IGTAssignment> it) {
        std::vector<IGTAssignment*> out;
        for (; !it.IsEnd(); it.Next())
            out.push_back(it.GetCurrent());
        return out;
    };
    using V = std::vector<IGTAssignment*>;
    EXPECT_EQ(walk(k.assignments().GetAssignments()), (V{a11, a21, a12}));
    EXPECT_EQ(walk(k.assignments().GetAssignmentsReverse()), (V{a12, a21, a11}));
    EXPECT_EQ(walk(k.assignments().GetAssignmentsOfTask(t1)), (V{a11, a21}));
    EXPECT_EQ(walk(k.assignments().GetAssignmentsOfTaskReverse(t1)), (V{a21, a11}));
    EXPECT_EQ(walk(k.assignments().GetAssignmentsOfResource(r1)), (V{a11, a12}));
    EXPECT_EQ(walk(k.assignments().GetAssignmentsOfProject(k.project, false)), (V{a11, a21, a12}));
    EXPECT_TRUE(walk(k.assignments().GetAssignmentsOfTask(nullptr)).empty());
    CGTProject* other = k.projects().CreateProject();
    EXPECT_TRUE(walk(k.assignments().GetAssignmentsOfProject(other, true)).empty());

    k.assignments().DeleteAssignment(r2, t1);
    EXPECT_EQ(walk(k.assignments().GetAssignmentsOfTask(t1)), (V{a11}));
    k.undo.Undo();
    EXPECT_EQ(walk(k.assignments().GetAssignmentsOfTask(t1)), (V{a11, a21}));
}

// Loads into a second model, so no answer can come from the objects of the first. The doubles are
// compared without tolerance, since storing must not alter them.
TEST(AssignmentStore, AssignmentsSurviveAStoreAndLoadWithTheirPeriods)
{
    ResourceModel k;
    CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 1 + 17 * H);
    CGTResource* r = k.Worker();
    CGTAssignment* a = k.assignments().CreateAssignment(r, t, 50);
    const auto periods = ResourceModel::Periods(*a);
    const auto bytes = k.Store();

    ResourceModel loaded;
    ASSERT_TRUE(loaded.Load(bytes));
    ASSERT_EQ(loaded.assignments().GetAssignmentCount(), 1u);
    CGTAssignment* l = loaded.assignments().GetAssignmentAt(0);
    // The stored references must resolve to objects of the loaded model. This is asserted first
    // because the index lookups below start from them.
    ASSERT_NE(l->GetTask(), nullptr);
    ASSERT_NE(l->GetResource(), nullptr);
    EXPECT_EQ(l->GetUse(), 50);
    EXPECT_EQ(l->GetManHour(GTDurationDays), a->GetManHour(GTDurationDays));
    const auto lp = ResourceModel::Periods(*l);
    ASSERT_EQ(lp.size(), periods.size());
    for (std::size_t i = 0; i < lp.size(); ++i) {
        EXPECT_EQ(lp[i].start, periods[i].start);
        EXPECT_EQ(lp[i].end, periods[i].end);
        EXPECT_EQ(lp[i].amount, periods[i].amount);
    }
    // The index is made from the loaded data.
    EXPECT_EQ(loaded.assignments().AssignmentsOfTask(l->GetTaskObject()).size(), 1u);
    EXPECT_EQ(loaded.assignments().FindAssignmentOf(l->GetResourceObject(), l->GetTaskObject()), l);
}

// A load is all or nothing: one bad value refuses it and leaves the target model as it was. The
// other values of a case stay plausible, so the refusal can be put down to the damaged one.
TEST(AssignmentStore, PeriodsOrValuesThatAreNotFiniteOrUnorderedRefuseTheLoad)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct Case {
        const char* name;
        double start, end, amount, use;
    } cases[] = {
        {"start NaN", nan, kMonday, 0.1, 100}, {"end infinite", kMonday, inf, 0.1, 100},
        {"amount NaN", kMonday, kMonday + 0.1, nan, 100}, {"end before start", kMonday + 0.2, kMonday + 0.1, 0.1, 100},
        {"use NaN", kMonday, kMonday + 0.1, 0.1, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceModel k;
        CGTAssignment* a = k.assignments().CreateAssignment(k.Worker(), k.Task(kMonday + 8 * H, kMonday + 17 * H), 100);
        {
            // Damaged data written straight into the record: no setter lets it through.
            CQNUpdateBracket<CQNKernel> update(*k.kernel);
            auto* p = a->GetStateT<CGTAssignmentProp>();
            p->periods.clear();
            // A period is keyed by its start and holds its end and amount. The container was
            // emptied just before, so this is its sole entry.
            p->periods[c.start] = SGTManHourSpan{c.end, c.amount};
            p->use = c.use;
        }
        const auto bytes = k.Store();
        ResourceModel loaded;
        // The target holds a resource without a calendar before the load. If the load gave it one
        // and then met the damage, the checks below would notice it on the resource or in the
        // calendar count.
        CGTResource* bare = loaded.resources().CreateResource(GTResourceMaterial, false);
        const std::size_t calendars = loaded.calendars().GetCalendarCount();
        loaded.undo.ClearAll();
        EXPECT_FALSE(loaded.Load(bytes));
        EXPECT_EQ(loaded.assignments().GetAssignmentCount(), 0u);
        // The failed load leaves nothing behind, not even a calendar for a resource without one.
        EXPECT_EQ(loaded.resources().GetResourceCount(), 1u);
        EXPECT_EQ(bare->GetCalendar(), nullptr);
        EXPECT_EQ(loaded.calendars().GetCalendarCount(), calendars);
        EXPECT_EQ(loaded.undo.GetUndoCount(), 0);
    }
}

} // namespace assignment_test
