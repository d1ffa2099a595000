/*
 * Checks how assignments get their dates, work and periods from a task, a resource and a calendar.
 * Each case builds a fresh model, creates a task and an assignment, triggers a recalculation
 * through a setter, a task hook or a direct call, and then reads back the dates and the spread
 * periods. Workers are laid over working shifts from an entered start or finish, while materials
 * are spread over the working time of the task. Further tests cover the events posted, undo after
 * calendar changes and the managers a new kernel holds.
 */
#include "tests/model/ResourceModel.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One hour as a fraction of a day. Dates count in days, so kMonday + 13 * H is Monday 13:00, and
// work in days is hours divided by 24, not by the length of a shift.
constexpr double H = 1.0 / 24.0;

TEST(AssignmentRecalc, AWorkerSpreadsItsWorkOneShiftPerPeriodAtItsUse)
{
    // The shifts run 08:00-12:00 and 13:00-17:00, four hours or 1/6 day each. Sixteen hours at
    // full use fill four shifts and end on Tuesday at 17:00. At half use each shift yields only
    // two hours, 1/12 day, so eight shifts are needed and the end is Thursday.
    const struct Case {
        const char* name;
        double use;
        double finish;
        std::size_t periods;
        double amount;
    } cases[] = {
        {"full time", 100, kMonday + 1 + 17 * H, 4, 1.0 / 6.0},
        {"half time", 50, kMonday + 3 + 17 * H, 8, 1.0 / 12.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceModel k;
        CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 17 * H);
        CGTAssignment* a = k.assignments().CreateAssignment(k.Worker(), t, c.use);
        a->SetManHour(16, GTDurationHours); // 2/3
        EXPECT_NEAR(a->GetManHour(GTDurationDays), 2.0 / 3.0, 1e-9);
        double start = 0, finish = 0;
        a->GetStart(start);
        a->GetFinish(finish);
        EXPECT_NEAR(start, kMonday + 8 * H, 1e-9);
        EXPECT_NEAR(finish, c.finish, 1e-9);
        const auto periods = ResourceModel::Periods(*a);
        ASSERT_EQ(periods.size(), c.periods);
        for (const auto& p : periods)
            EXPECT_NEAR(p.amount, c.amount, 1e-9);
    }
}

TEST(AssignmentRecalc, EnteredDatesInsideABreakMoveToTheNearestWorkingMoment)
{
    // Eight hours are laid out from the entered date. Forward from 13:00 they take Monday
    // afternoon and Tuesday morning. Backward from 12:00 they take Monday morning and then, across
    // the weekend, Friday afternoon, so the start is kMonday - 3 at 13:00.
    const struct Case {
        const char* name;
        std::int32_t last, previous;
        double expectStart, expectFinish;
    } cases[] = {
        {"start-driven moves on to 13:00", GTEnteredStart, GTEnteredDuration, kMonday + 13 * H, kMonday + 1 + 12 * H},
        {"finish-driven moves back to 12:00", GTEnteredFinish, GTEnteredDuration, kMonday - 3 + 13 * H,
         kMonday + 12 * H},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceModel k;
        // Both dates at 12:30 so that either one is the entered one.
        CGTTask* t = k.Task(kMonday + 12.5 * H, kMonday + 12.5 * H, c.last, c.previous);
        CGTAssignment* a = k.assignments().CreateAssignment(k.Worker(), t, 100);
        a->SetManHour(8, GTDurationHours);
        double start = 0, finish = 0;
        a->GetStart(start);
        a->GetFinish(finish);
        EXPECT_NEAR(start, c.expectStart, 1e-9);
        EXPECT_NEAR(finish, c.expectFinish, 1e-9);
    }
}

TEST(AssignmentRecalc, GivenStartAndFinishSetTheWork)
{
    ResourceModel k;
    CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 1 + 17 * H);
    CGTAssignment* a = k.assignments().CreateAssignment(k.Worker(), t, 100);
    // Creating the assignment has already posted events; clearing the log leaves only those of the
    // call under test.
    k.log.ids.clear();
    // The given finish is Monday 17:00 although the task runs to Tuesday. Work follows from the
    // dates: two shifts of 1/6 day make 1/3. Each change is posted once.
    k.assignments().RecalcAssignmentSetSFD(a, true, kMonday + 8 * H, true, kMonday + 17 * H);
    EXPECT_NEAR(a->GetManHour(GTDurationDays), 1.0 / 3.0, 1e-9);
    const auto periods = ResourceModel::Periods(*a);
    ASSERT_EQ(periods.size(), 2u);
    EXPECT_NEAR(periods[0].amount, 1.0 / 6.0, 1e-9);
    EXPECT_EQ(k.log.Count(CGTEventAssignmentUpdateManHour::kID), 1);
    EXPECT_EQ(k.log.Count(CGTEventAssignmentUpdateManHourPeriods::kID), 1);
}

TEST(AssignmentRecalc, TaskDateHooksMoveOnlyWorkerAssignments)
{
    ResourceModel k;
    CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 17 * H);
    CGTAssignment* worker = k.assignments().CreateAssignment(k.Worker(), t, 100);
    CGTAssignment* material = k.assignments().CreateAssignment(k.Material(), t, 4);
    const auto materialBefore = ResourceModel::Periods(*material);
    double start = 0, finish = 0;
    {
        // Inside the update: the task's own recalculation, which spreads the material over
        // the new dates, runs when the update closes.
        CQNUpdateBracket<CQNKernel> update(*k.kernel);
        EXPECT_TRUE(k.assignments().OnTaskStartSet(t, kMonday + 1 + 8 * H));
        worker->GetStart(start);
        worker->GetFinish(finish);
        EXPECT_NEAR(start, kMonday + 1 + 8 * H, 1e-9);
        EXPECT_NEAR(finish, kMonday + 1 + 17 * H, 1e-9);
        EXPECT_EQ(ResourceModel::Periods(*material).size(), materialBefore.size());
        EXPECT_NEAR(ResourceModel::Periods(*material)[0].start, materialBefore[0].start, 1e-12);
    }

    // From the task's scheduled start, which followed its worker to Tuesday.
    EXPECT_NEAR(t->GetDesignStart(), kMonday + 1 + 8 * H, 1e-9);
    // Two thirds of a day is sixteen hours, which is two working days from Tuesday 08:00, so the
    // finish is Wednesday 17:00 and the work becomes 2/3.
    k.assignments().OnTaskDurationSet(t, 2.0 / 3.0);
    worker->GetFinish(finish);
    EXPECT_NEAR(finish, kMonday + 2 + 17 * H, 1e-9);
    EXPECT_NEAR(worker->GetManHour(GTDurationDays), 2.0 / 3.0, 1e-9);

    CGTTask* bare = k.Task(kMonday + 8 * H, kMonday + 17 * H);
    // A task without assignments gives the hook nothing to move, which it reports as false.
    EXPECT_FALSE(k.assignments().OnTaskStartSet(bare, kMonday + 2));
}

TEST(AssignmentRecalc, ALinkBoundOnlyEverMovesAnAssignmentLater)
{
    // The bound is a lower limit on the start. Tuesday 08:00 pushes the assignment a day on, while
    // the preceding Friday lies before the present start and changes nothing.
    const struct Case {
        const char* name;
        double bound;
        double expectStart, expectFinish;
    } cases[] = {
        {"later bound", kMonday + 1 + 8 * H, kMonday + 1 + 8 * H, kMonday + 1 + 17 * H},
        {"earlier bound", kMonday - 3, kMonday + 8 * H, kMonday + 17 * H},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceModel k;
        CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 17 * H);
        CGTAssignment* a = k.assignments().CreateAssignment(k.Worker(), t, 100);
        EXPECT_TRUE(k.assignments().RecalcWorkerAssignmentWithin(a, false, c.bound, true, 0, false));
        double start = 0, finish = 0;
        a->GetStart(start);
        a->GetFinish(finish);
        EXPECT_NEAR(start, c.expectStart, 1e-9);
        EXPECT_NEAR(finish, c.expectFinish, 1e-9);
    }
    ResourceModel k;
    CGTAssignment* m = k.assignments().CreateAssignment(k.Material(), k.Task(kMonday, kMonday + 1), 1);
    // A material is refused even though the bound lies later than its task.
    EXPECT_FALSE(k.assignments().RecalcWorkerAssignmentWithin(m, false, kMonday + 5, true, 0, false));
}

TEST(AssignmentRecalc, AMaterialIsSpreadAtItsRateOverTheTasksWorkingTime)
{
    ResourceModel k;
    CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 1 + 17 * H);
    CGTAssignment* a = k.assignments().CreateAssignment(k.Material(), t, 12);
    auto* strategy =
        dynamic_cast<CGTAssignmentRecalcStrategyMT*>(k.assignments().GetStrategyFactory().GetStrategy(a));
    ASSERT_NE(strategy, nullptr);
    k.assignments().RecalcAssignment(a, false, false);
    // The task has four shifts, 2/3 day of working time, so 12 units give a rate of 12 / (2/3) =
    // 18 per day. Each shift of 1/6 day then receives 3, and the four add up to 12 again.
    EXPECT_NEAR(strategy->GetRate(), 18.0, 1e-9);
    const auto periods = ResourceModel::Periods(*a);
    ASSERT_EQ(periods.size(), 4u);
    for (const auto& p : periods)
        EXPECT_NEAR(p.amount, 3.0, 1e-9);
    EXPECT_NEAR(a->GetManHour(GTDurationDays), 12.0, 1e-9); // the use again
}

TEST(AssignmentRecalc, AMaterialOnATaskWithoutWorkingTimeGetsNoRateAndKeepsItsWork)
{
    ResourceModel k;
    CGTTask* t = k.Task(kMonday + 5, kMonday + 6.5); // Saturday to Sunday noon
    CGTAssignment* a = k.assignments().CreateAssignment(k.Material(), t, 12);
    EXPECT_TRUE(ResourceModel::Periods(*a).empty());
    // With no working time there is nothing to divide the amount by, so the entered 12 stays and
    // only the periods, and with them the cost, are missing.
    EXPECT_EQ(a->GetManHour(GTDurationDays), 12.0);
    EXPECT_EQ(k.assignments().GetCostInPeriod(a, kMonday, kMonday + 7), 0.0);
}

TEST(AssignmentRecalc, AShiftThatBeginsAtTheFinishLeavesAnEmptyPeriodThatCountsNothing)
{
    ResourceModel k;
    CGTResource* r = k.Worker();
    r->SetStandardCost(10);
    // Finish-driven, finishing at 13:00, four hours of work: 08:00-12:00 and the empty 13:00.
    CGTTask* t = k.Task(kMonday + 13 * H, kMonday + 13 * H, GTEnteredFinish, GTEnteredDuration);
    CGTAssignment* a = k.assignments().CreateAssignment(r, t, 100);
    a->SetManHour(4, GTDurationHours);
    const auto periods = ResourceModel::Periods(*a);
    ASSERT_EQ(periods.size(), 2u);
    // The finish at 13:00 is also the first moment of the afternoon shift, so that shift is kept
    // with no length. It must stay harmless in sums: the work on Monday is still the 1/6 day of
    // the morning.
    EXPECT_EQ(periods[1].start, periods[1].end);
    EXPECT_EQ(periods[1].amount, 0.0);
    double finish = 0;
    a->GetFinish(finish);
    EXPECT_NEAR(finish, kMonday + 13 * H, 1e-9);
    const double work = k.assignments().GetWorkInPeriod(a, kMonday, kMonday + 1);
    // Both the range asked for and the period have zero length, so a share taken as part over
    // whole would be 0/0. The finite checks here and on the loads catch a NaN.
    const double cost = k.assignments().GetCostInPeriod(a, kMonday + 13 * H, kMonday + 13 * H);
    EXPECT_NEAR(work, 1.0 / 6.0, 1e-9);
    EXPECT_TRUE(std::isfinite(cost));
    EXPECT_FALSE(r->IsOverloaded(kMonday, kMonday + 1));
    std::vector<SGTLoadPeriod> load;
    k.Place(k.project->GetSummary(), kMonday, kMonday + 1);
    r->GetLoadPeriods(load);
    for (const SGTLoadPeriod& p : load)
        EXPECT_TRUE(std::isfinite(p.load));
}

TEST(AssignmentRecalc, APhaseOrMilestoneLeavesNoPeriodsAndKeepsTheWork)
{
    ResourceModel k;
    CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 17 * H);
    CGTAssignment* a = k.assignments().CreateAssignment(k.Worker(), t, 100);
    t->SetMilestone(true);
    k.assignments().RecalcAssignment(a, true, true);
    EXPECT_TRUE(ResourceModel::Periods(*a).empty());
    // The milestone's own recalculation took the work away; the assignment's adds none.
    EXPECT_EQ(a->GetManHour(GTDurationDays), 0.0);
    t->SetMilestone(false);
    // The work has to be entered again, because the milestone had reduced it to zero.
    a->SetManHour(8, GTDurationHours);
    // Read before the child is added, so that it can be compared after the task has become a
    // phase.
    const double work = a->GetManHour(GTDurationDays);
    ModelKernel::Add(t, u"child"); // a phase now
    k.assignments().RecalcAssignment(a, true, true);
    EXPECT_TRUE(ResourceModel::Periods(*a).empty());
    EXPECT_EQ(a->GetManHour(GTDurationDays), work);
    // Work within a range is summed from the periods, so it is zero here although the assignment
    // still holds its total.
    EXPECT_EQ(k.assignments().GetWorkInPeriod(a, kMonday, kMonday + 1), 0.0);
}

TEST(AssignmentRecalc, TheSameResultPostsNothing)
{
    ResourceModel k;
    CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 17 * H);
    CGTAssignment* a = k.assignments().CreateAssignment(k.Worker(), t, 100);
    // Cleared after creation, so that any entry left at the end was posted by the repeated
    // recalculation, whose dates and work have not changed.
    k.log.ids.clear();
    k.assignments().RecalcAssignment(a, true, true);
    EXPECT_TRUE(k.log.ids.empty());
}

TEST(AssignmentRecalc, ChangingAWorkersCalendarRespreadsItsAssignments)
{
    ResourceModel k;
    CGTResource* r = k.Worker();
    CGTResource* other = k.Worker();
    CGTTask* t = k.Task(kMonday + 8 * H, kMonday + 17 * H);
    CGTAssignment* a = k.assignments().CreateAssignment(r, t, 100);
    CGTAssignment* b = k.assignments().CreateAssignment(other, t, 100);
    const auto otherBefore = ResourceModel::Periods(*b);
    // Starting from an empty history, the count of 1 below proves that the calendar change and the
    // respreading it causes form a single undo step.
    k.undo.ClearAll();
    k.calendars().SetExceptedDay(r->GetCalendar(), kMonday, true); // Monday off
    double start = 0;
    a->GetStart(start);
    EXPECT_NEAR(start, kMonday + 1 + 8 * H, 1e-9);
    // The second worker has the same task and dates but another calendar, and must not move when
    // the first one's Monday is taken away.
    b->GetStart(start);
    EXPECT_NEAR(start, kMonday + 8 * H, 1e-9);
    EXPECT_EQ(k.undo.GetUndoCount(), 1);

    // A change of the standard calendar reaches the calendars based on it.
    k.calendars().SetExceptedDay(k.calendars().GetFirstCalendar(), kMonday, true);
    b->GetStart(start);
    EXPECT_NEAR(start, kMonday + 1 + 8 * H, 1e-9);
    // One undo takes back both the day off and the dates that followed from it.
    k.undo.Undo();
    b->GetStart(start);
    EXPECT_NEAR(start, kMonday + 8 * H, 1e-9);
}

TEST(ModelKernelSetUp, ANewKernelHoldsItsTwelveManagersWithIdsZeroToElevenInOrder)
{
    ModelKernel k;
    // Ten managers are looked up by class and need only have rising ids. The complete list of ids
    // further down accounts for all twelve.
    const nb_ClassID order[] = {kGTClassEventManager,     kGTClassLinkManager,       kGTClassDependencyManager,
                                kGTClassTaskManager,      kGTClassProjectManager,    kGTClassResourceManager,
                                kGTClassAssignmentManager, kGTClassCalendarManagerMS, kGTClassKernelProperty,
                                kGTClassOldKernelProp};
    std::int32_t last = -1;
    for (nb_ClassID id : order) {
        auto* manager = dynamic_cast<CQNKernelObject*>(k.objects().GetManagerObject(id));
        // ASSERT ends the test here, since the next line uses the pointer.
        ASSERT_NE(manager, nullptr) << std::hex << id;
        EXPECT_GT(manager->GetID(), last) << std::hex << id;
        last = manager->GetID();
    }
    std::vector<std::int32_t> ids;
    for (const auto& [id, object] : k.objects().GetObjects())
        ids.push_back(id);
    // The exact comparison also fails if a new kernel holds an extra object or lists its objects
    // out of id order.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

} // namespace
