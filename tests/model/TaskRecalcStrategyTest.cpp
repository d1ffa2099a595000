/*
 * Checks how task recalculation turns entered values, link bounds and child tasks into design
 * start, finish and duration, against a working calendar with a lunch break and a free weekend.
 * Some tests run a strategy directly with bounds injected through a template, with the task
 * manager disabled so that it does not recalculate again. Others go through the manager, by
 * setters or by an explicit recalculation inside an update bracket. Results are read after the
 * bracket has closed. The fixtures build a fresh plan per test or table row, so no row depends on
 * an earlier one.
 */
#include "tests/model/TaskPlan.h"

#include "model/GTLinkManager.h"
#include "model/GTTaskRecalcStrategy.h"

#include <gtest/gtest.h>

using namespace plan;

namespace {

// A strategy of kind Base that sees the link bounds it is given.
template <class Base>
struct Bounded : Base {
    // A bound counts when its flag is true; the value 0.0 alone does not mean "no bound". That is
    // why the flags travel with the values instead of being derived from them.
    double startBound = 0.0, finishBound = 0.0;
    bool hasStart = false, hasFinish = false;

    Bounded(CQNKernelContext& context, double sb, bool hs, double fb, bool hf)
        : Base(context), startBound(sb), finishBound(fb), hasStart(hs), hasFinish(hf)
    {
    }
    // Overriding this hook puts fixed bounds in place of those from real links, so the arithmetic
    // of Base can be tested without building links. All four outputs are written on each call, and
    // the result tells whether at least one bound holds.
    bool GetLinkBounds(double& sb, bool& hs, double& fb, bool& hf) const override
    {
        sb = startBound;
        hs = hasStart;
        fb = finishBound;
        hf = hasFinish;
        return hs || hf;
    }
};

// The strategy alone: the task manager, which would recalculate the task once more through
// its own strategy when the update ends, does not listen meanwhile.
void RunStrategy(CQNKernel& kernel, CGTTaskRecalcStrategyTM& strategy, CGTTask* task)
{
    auto* tasks = dynamic_cast<CGTTaskManager*>(kernel.GetObjectManager()->GetManagerObject(kGTClassTaskManager));
    tasks->Enable(false);
    {
        // The inner block matters: the bracket must close while the manager is still disabled. If
        // it closed after Enable(true), the manager could recalculate with its own strategy, which
        // does not see the injected bounds, and overwrite the result under test.
        CQNUpdateBracket<CQNKernel> update(kernel);
        strategy.SetTask(task);
        strategy.SetKeepAssignments(true);
        strategy.Recalculate();
        // The strategy may be the factory's shared instance, so it must not keep the task after
        // the run.
        strategy.SetTask(nullptr);
    }
    tasks->Enable(true);
}

// Both bounds act as lower limits: they push a task later and never pull it earlier, and the
// working time stays the same. For the fixed task, a finish bound of Wednesday 12:00 takes 4 h
// from Wednesday and 6 h from Tuesday, skipping lunch, so the start becomes Tuesday 10:00.
TEST(TaskRecalcTask, LinkBoundsMoveTheTaskByItsScheduleMode)
{
    enum Entry { StartDriven, FinishDriven, Fixed };
    const double none = 0.0;
    const struct Case {
        const char* name;
        Entry entry;
        double startBound;
        bool hasStart;
        double finishBound;
        bool hasFinish;
        double designStart, designFinish;
    } cases[] = {
        // Entered: start-driven Monday 08:00 for 8 h; finish-driven to Friday 17:00 for 8 h;
        // fixed Monday 10:00 to Tuesday 12:00 (10 h).
        {"finish-to-start bound at the end of a day", StartDriven, At(kTue, 17), true, none, false, At(kWed, 8),
         At(kWed, 17)},
        {"start bound equal to the start keeps it", StartDriven, At(kMon, 8), true, none, false, At(kMon, 8),
         At(kMon, 17)},
        {"start bound before the start keeps it", StartDriven, At(kMon, 7), true, none, false, At(kMon, 8),
         At(kMon, 17)},
        {"finish bound after the finish pulls the start", StartDriven, none, false, At(kWed, 12), true,
         At(kTue, 13), At(kWed, 12)},
        {"finish-driven: start bound pushes both", FinishDriven, At(kFri, 10), true, none, false, At(kFri, 10),
         At(kNextMon, 10)},
        {"finish-driven: finish bound", FinishDriven, none, false, At(kNextMon, 12), true, At(kFri, 13),
         At(kNextMon, 12)},
        {"fixed: start bound keeps the work", Fixed, At(kWed, 8), true, none, false, At(kWed, 8), At(kThu, 10)},
        {"fixed: finish bound keeps the work", Fixed, none, false, At(kWed, 12), true, At(kTue, 10), At(kWed, 12)},
        {"fixed: bounds already met", Fixed, At(kMon, 9), true, At(kTue, 11), true, At(kMon, 10), At(kTue, 12)},
    };
    for (const Case& c : cases) {
        TaskPlan p;
        CGTTask* task = p.NewTask();
        switch (c.entry) {
        case StartDriven:
            task->SetStartAndDuration(At(kMon, 8), kDay8h, GTDurationDays);
            break;
        case FinishDriven:
            // Eight working hours back from Friday 17:00 give a start of Friday 08:00. A start
            // bound of Friday 10:00 then leaves 6 h on Friday and 2 h on the next Monday, hence
            // the finish at 10:00.
            task->SetDuration(kDay8h, GTDurationDays);
            task->SetFinish(At(kFri, 17));
            break;
        case Fixed:
            task->SetStartAndFinish(At(kMon, 10), At(kTue, 12));
            break;
        }
        // Read before the strategy runs, so the last check compares against the entered work and
        // not against a recalculated value.
        const double work = task->GetDesignDuration();
        Bounded<CGTTaskRecalcStrategyTask> strategy(p.tasks().GetKernelContext(), c.startBound, c.hasStart,
                                                    c.finishBound, c.hasFinish);
        RunStrategy(*p.kernel, strategy, task);
        // Times are in days, so 1e-9 is under a tenth of a millisecond: enough for rounding in
        // fractions such as 8/24, too small to hide a wrong shift.
        EXPECT_NEAR(task->GetDesignStart(), c.designStart, 1e-9) << c.name;
        EXPECT_NEAR(task->GetDesignFinish(), c.designFinish, 1e-9) << c.name;
        EXPECT_NEAR(task->GetDesignDuration(), work, 1e-9) << c.name;
    }
}

TEST(TaskRecalcTask, WithoutAScheduleModeTheEnteredValuesStand)
{
    TaskPlan p;
    CGTTask* task = p.NewTask();
    {
        CQNUpdateBracket<CQNKernel> update(*p.kernel);
        auto* record = task->GetStateT<CGTTaskProp>();
        // The record is written directly because the three values must contradict each other:
        // Saturday 10:00 to Sunday 03:00 spans 17 h, on free days, while the duration says 6 h.
        // Any attempt to derive one from the others would show.
        record->lastEntered = 0; // as a damaged or foreign file may carry
        record->start = At(kSat, 10);
        record->finish = At(kSun, 3);
        record->duration = 0.25;
    }
    // Guards the premise: with a schedule mode in force, the checks below would test something
    // else.
    ASSERT_EQ(task->GetScheduleMode(), GTScheduleNone);
    {
        CQNUpdateBracket<CQNKernel> update(*p.kernel);
        p.tasks().RecalcTask(task, false);
    }
    // Exact comparison fits here, since the values must be left untouched and not computed again.
    EXPECT_DOUBLE_EQ(task->GetDesignStart(), At(kSat, 10));
    EXPECT_DOUBLE_EQ(task->GetDesignFinish(), At(kSun, 3));
    EXPECT_DOUBLE_EQ(task->GetDesignDuration(), 0.25);
}

// Two entries outside a shift stay where they are: 17:00 on a working day and 00:00 on Saturday.
// Other free times move forward to the next shift, so Sunday 10:00 becomes Monday 08:00.
TEST(TaskRecalcMilestone, SnapsToWorkingTimeUnlessAtTheEndOfAWorkingDay)
{
    const struct Case {
        const char* name;
        double entered, scheduled;
    } cases[] = {
        {"lunch break", At(kTue, 12.5), At(kTue, 13)},
        {"end of the working day stays", At(kTue, 17), At(kTue, 17)},
        {"evening", At(kTue, 19), At(kWed, 8)},
        {"inside a shift", At(kTue, 10), At(kTue, 10)},
        {"Sunday", At(kSun, 10), At(kNextMon, 8)},
        {"midnight of a day without work stays", At(kSat, 0), At(kSat, 0)},
    };
    for (const Case& c : cases) {
        TaskPlan p;
        CGTTask* task = p.NewTask();
        ASSERT_TRUE(task->SetMilestone(true));
        // No strategy is called here; the setter alone must lead to the snapped date.
        task->SetStart(c.entered);
        EXPECT_NEAR(task->GetDesignStart(), c.scheduled, 1e-9) << c.name;
        EXPECT_NEAR(task->GetDesignFinish(), c.scheduled, 1e-9) << c.name;
        EXPECT_DOUBLE_EQ(task->GetDesignDuration(), 0.0) << c.name;
    }
}

TEST(TaskRecalcMilestone, BoundsComeBeforeTheSnap)
{
    TaskPlan p;
    CGTTask* task = p.NewTask();
    ASSERT_TRUE(task->SetMilestone(true));
    task->SetStart(At(kMon, 9));
    // Tuesday 12:30 lies in the lunch break. Applying the bound first and snapping afterwards
    // gives 13:00; the opposite order would leave the milestone at 12:30.
    Bounded<CGTTaskRecalcStrategyMilstone> start(p.tasks().GetKernelContext(), At(kTue, 12.5), true, 0, false);
    RunStrategy(*p.kernel, start, task);
    EXPECT_NEAR(task->GetDesignStart(), At(kTue, 13), 1e-9);
    // With both bounds given, the later one decides: Wednesday 17:00 over Tuesday 09:00. As the
    // end of a working day it is not snapped on to Thursday 08:00.
    Bounded<CGTTaskRecalcStrategyMilstone> finish(p.tasks().GetKernelContext(), At(kTue, 9), true, At(kWed, 17),
                                                  true);
    RunStrategy(*p.kernel, finish, task);
    EXPECT_NEAR(task->GetDesignStart(), At(kWed, 17), 1e-9);
}

// A phase whose children differ on purpose: the work runs from Tuesday 09:00 to Wednesday 09:00
// and carries all the duration, while the milestone on Thursday 10:00 has none but sets the end of
// the phase.
struct PhasePlan : TaskPlan {
    CGTTask* phase = nullptr;
    CGTTask* work = nullptr;
    CGTTask* milestone = nullptr;

    PhasePlan()
    {
        phase = NewTask();
        work = NewTask(phase);
        milestone = NewTask(phase);
        work->SetStartAndDuration(At(kTue, 9), kDay8h, GTDurationDays);
        milestone->SetMilestone(true);
        milestone->SetStart(At(kThu, 10));
        undo.ClearAll();
    }
    void Recalc()
    {
        // The bracket ends with this method, so callers read the phase after the update is
        // complete.
        CQNUpdateBracket<CQNKernel> update(*kernel);
        tasks().RecalcTask(phase, false);
    }
};

TEST(TaskRecalcPhase, SpansItsChildrenAndSumsTheirDurations)
{
    PhasePlan p;
    ASSERT_TRUE(p.phase->IsPhase());
    p.Recalc();
    EXPECT_NEAR(p.phase->GetDesignStart(), At(kTue, 9), 1e-9);
    EXPECT_NEAR(p.phase->GetDesignFinish(), At(kThu, 10), 1e-9);
    EXPECT_NEAR(p.phase->GetDesignDuration(), kDay8h, 1e-9) << "the sum, not the span";
    // Shown in its unit, a phase measures its span in working time: Tue 09-17, Wed, Thu 08-10.
    EXPECT_NEAR(p.phase->GetDesignDurationInUnit(), (7.0 + 8.0 + 2.0) / 8.0, 1e-9);
}

// Completion is (0.5 * 8 h + 1.0 * 0 h) / 8 h = 0.5; a plain average of the children would give
// 0.75.
TEST(TaskRecalcPhase, RollsUpCostsAndWeightsCompletionByDuration)
{
    PhasePlan p;
    p.work->SetBaseCost(100.0);
    p.work->SetComplete(0.5);
    p.milestone->SetBaseCost(50.0);
    p.milestone->SetComplete(1.0); // no duration: no weight
    p.phase->SetBaseCost(999.0);   // replaced by the roll-up
    p.Recalc();
    EXPECT_DOUBLE_EQ(p.phase->GetBaseCost(), 150.0);
    EXPECT_DOUBLE_EQ(p.phase->GetCost(), 0.0);
    EXPECT_NEAR(p.phase->GetComplete(), 0.5, 1e-12);

    // Children without duration give completion 0.
    p.work->SetMilestone(true);
    // Now both children have zero duration and the total weight is zero. The result must be a
    // defined 0, even though the milestone is still entered as complete.
    p.Recalc();
    EXPECT_DOUBLE_EQ(p.phase->GetComplete(), 0.0);
}

TEST(TaskRecalcStrategyFactory, OneStrategyPerKindKeptAcrossCalls)
{
    PhasePlan p;
    CGTTaskRecalcStrategyFactory& factory = p.tasks().GetRecalcStrategyFactory();
    CGTTaskRecalcStrategyTM* forPhase = factory.GetStrategy(p.phase);
    CGTTaskRecalcStrategyTM* forTask = factory.GetStrategy(p.work);
    CGTTaskRecalcStrategyTM* forMilestone = factory.GetStrategy(p.milestone);
    EXPECT_NE(dynamic_cast<CGTTaskRecalcStrategyPhase*>(forPhase), nullptr);
    EXPECT_NE(dynamic_cast<CGTTaskRecalcStrategyTask*>(forTask), nullptr);
    EXPECT_NE(dynamic_cast<CGTTaskRecalcStrategyMilstone*>(forMilestone), nullptr);
    // The summary task is served by the same object as the phase, which shows that strategies are
    // shared per kind and not created per task.
    EXPECT_EQ(factory.GetStrategy(p.summary), forPhase);
    EXPECT_EQ(factory.GetStrategy(nullptr), nullptr);
    // A strategy serves only its kind and holds no task between recalculations.
    EXPECT_EQ(forTask->GetTask(), nullptr);
    // A copy, so the comparison below is against the state before the mismatched strategy ran.
    // Running the task strategy on a milestone must change none of its fields.
    const CGTTaskFields before = p.milestone->Fields();
    RunStrategy(*p.kernel, *forTask, p.milestone);
    EXPECT_TRUE(p.milestone->Fields() == before);
}


// Incoming links bound the recalculation. The successors are recalculated here directly: the
// propagation along links is the task manager's event handling, not the strategies'.
TEST(TaskRecalcLinks, IncomingLinksBoundTheSuccessor)
{
    // Lag is counted in working time: Tuesday 17:00 plus 8 h is Wednesday 17:00, so the successor
    // starts on Thursday 08:00. Plain clock time would reach only Wednesday 01:00 and give a
    // Wednesday start.
    const struct Case {
        const char* name;
        std::int32_t type;
        double lag;
        bool intoPhase;
        double designStart, designFinish;
    } cases[] = {
        // A bound at the end of a working period starts the task when the next one begins.
        {"finish-to-start", GTLinkFinishStart, 0.0, false, At(kWed, 8), At(kWed, 17)},
        {"finish-to-start with a day of lag", GTLinkFinishStart, kDay8h, false, At(kThu, 8), At(kThu, 17)},
        {"start-to-start with four hours of lag", GTLinkStartStart, 4.0 / 24.0, false, At(kMon, 13), At(kTue, 12)},
        {"finish-to-finish", GTLinkFinishFinish, 0.0, false, At(kTue, 8), At(kTue, 17)},
        {"start-to-finish before the finish leaves it", GTLinkStartFinish, 0.0, false, At(kMon, 8), At(kMon, 17)},
        {"finish-to-start into the parent phase", GTLinkFinishStart, 0.0, true, At(kWed, 8), At(kWed, 17)},
    };
    for (const Case& c : cases) {
        TaskPlan p;
        CGTTask* predecessor = p.NewTask();
        CGTTask* phase = c.intoPhase ? p.NewTask() : nullptr;
        CGTTask* successor = p.NewTask(phase);
        predecessor->SetStartAndDuration(At(kMon, 8), 2 * kDay8h, GTDurationDays); // to Tuesday 17:00
        // Both tasks start on Monday 08:00, so a later successor can come only from the link. In
        // the start-to-finish row the bound is Monday 08:00, before the successor's own finish,
        // and nothing moves.
        successor->SetStartAndDuration(At(kMon, 8), kDay8h, GTDurationDays);
        CGTLinkManager* links = CGTLinkManager::Find(p.kernel.get());
        ASSERT_NE(links, nullptr);
        // For the phase row the link ends at the parent, yet the child is the task recalculated
        // and checked: a bound on a phase also holds for the tasks inside it.
        ASSERT_EQ(links->AddLink(predecessor, phase ? phase : successor, c.type, c.lag, GTDurationDays, false), 0)
            << c.name;
        {
            CQNUpdateBracket<CQNKernel> update(*p.kernel);
            p.tasks().RecalcTask(successor, false);
        }
        EXPECT_NEAR(successor->GetDesignStart(), c.designStart, 1e-9) << c.name;
        EXPECT_NEAR(successor->GetDesignFinish(), c.designFinish, 1e-9) << c.name;
    }
}

} // namespace
