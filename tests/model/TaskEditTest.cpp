/*
 * Checks what a single edit on a task does: which values it stores, where the scheduling then
 * places the task, which events it posts and what it leaves in the undo history. Each test builds
 * its own plan, makes tasks through NewTask, which clears the history and the first event log, and
 * then calls setters, so that the counts read afterwards belong to those edits alone. A setter
 * writes the entered values; the scheduling derives the design dates from them and from the last
 * two entered fields, all within the same undo step. Where several edits must count as one, or be
 * cancelled, an update bracket surrounds them, and the results are read after it closes.
 */
#include "tests/model/TaskPlan.h"

#include "model/GTEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

using namespace plan;

namespace {

constexpr std::int32_t kEvStart = CGTEventTaskUpdateStartDate::kID;
constexpr std::int32_t kEvFinish = CGTEventTaskUpdateFinishDate::kID;
constexpr std::int32_t kEvDuration = CGTEventTaskUpdateDuration::kID;
constexpr std::int32_t kEvDesignStart = CGTEventTaskUpdateDesignStartDate::kID;
constexpr std::int32_t kEvNote = CGTEventTaskUpdateNote::kID;
constexpr std::int32_t kEvCritical = CGTEventTaskUpdateDesignIsCriticalPath::kID;

// The entered start stays at the project's Monday 00:00; only the design dates are put on working
// time. Start entered last and duration before it is the pair that makes a new task start-driven.
TEST(TaskEdit, NewChildIsOneWorkingDayAtTheProjectStart)
{
    TaskPlan p;
    CGTTask* task = p.NewTask();
    ASSERT_NE(task, nullptr);
    EXPECT_NEAR(task->GetDuration(), kDay8h, 1e-12);
    EXPECT_EQ(task->GetDurationUnit(), GTDurationDays);
    EXPECT_DOUBLE_EQ(task->GetDurationInUnit(), 1.0);
    EXPECT_DOUBLE_EQ(task->GetStart(), p.project->GetStart());
    EXPECT_EQ(task->GetLastEnteredField(), GTEnteredStart);
    EXPECT_EQ(task->GetPreviousEnteredField(), GTEnteredDuration);
    EXPECT_EQ(task->GetScheduleMode(), GTScheduleStartDriven);
    // The project starts on Monday 00:00: the task works Monday 08:00-17:00.
    EXPECT_NEAR(task->GetDesignStart(), At(kMon, 8), 1e-9);
    EXPECT_NEAR(task->GetDesignFinish(), At(kMon, 17), 1e-9);
    EXPECT_NEAR(task->GetDesignDuration(), kDay8h, 1e-9);
}

// The child takes its parent's design start, 13:00, not the 12:30 that was entered. Its one day is
// then four hours on Tuesday until 17:00 and four on Wednesday from 08:00 to 12:00.
TEST(TaskEdit, ChildOfATaskStartsAtItsDesignStartAndTheParentLosesItsMilestoneFlag)
{
    TaskPlan p;
    CGTTask* parent = p.NewTask();
    parent->SetStart(At(kTue, 12.5)); // the lunch break: scheduled at 13:00
    ASSERT_TRUE(parent->SetMilestone(true));
    ASSERT_TRUE(parent->IsMilestone());
    // Clears the steps of the two setters above, so that the count of 1 below shows that inserting
    // the child and dropping the parent's milestone flag are undone together.
    p.undo.ClearAll();

    auto* child = static_cast<CGTTask*>(parent->InsertChild(-1));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(p.undo.GetUndoCount(), 1);
    EXPECT_FALSE(parent->Fields().milestone);
    EXPECT_TRUE(parent->IsPhase());
    EXPECT_NEAR(child->GetStart(), At(kTue, 13), 1e-9);
    EXPECT_NEAR(child->GetDesignStart(), At(kTue, 13), 1e-9);
    EXPECT_NEAR(child->GetDesignFinish(), At(kWed, 12), 1e-9);
}

// The mode depends on which two fields were entered last, not on their order: start and duration
// give start-driven, finish and duration finish-driven, start and finish fixed. A new entry pushes
// the last field to previous: a new task holds (1, 3), a duration makes it (3, 1) and a finish
// after that (2, 3), which is finish-driven.
TEST(TaskEdit, EnteredFieldPairsGiveTheScheduleMode)
{
    using Edit = std::function<void(CGTTask&)>;
    const Edit start = [](CGTTask& t) { t.SetStart(At(kTue, 9)); };
    const Edit finish = [](CGTTask& t) { t.SetFinish(At(kWed, 15)); };
    const Edit duration = [](CGTTask& t) { t.SetDuration(2 * kDay8h, GTDurationDays); };
    // The setters of two values fix the whole pair whatever was entered before: this one always
    // leaves duration last and start previous, the next one start last and finish previous.
    const Edit startAndDuration = [](CGTTask& t) { t.SetStartAndDuration(At(kTue, 9), kDay8h, GTDurationDays); };
    const Edit startAndFinish = [](CGTTask& t) { t.SetStartAndFinish(At(kTue, 9), At(kWed, 15)); };
    const struct Case {
        const char* name;
        std::vector<Edit> edits;
        // Field numbers as the task stores them: 1 is the start, 2 the finish, 3 the duration.
        std::int32_t last, previous;
        EGTScheduleMode mode;
    } cases[] = {
        {"new task", {}, 1, 3, GTScheduleStartDriven},
        {"finish", {finish}, 2, 1, GTScheduleFixed},
        {"duration then finish", {duration, finish}, 2, 3, GTScheduleFinishDriven},
        {"finish then duration", {finish, duration}, 3, 2, GTScheduleFinishDriven},
        {"finish then start", {finish, start}, 1, 2, GTScheduleFixed},
        {"start and duration after finish", {finish, startAndDuration}, 3, 1, GTScheduleStartDriven},
        {"start and duration after duration", {duration, finish, startAndDuration}, 3, 1, GTScheduleStartDriven},
        {"start and finish", {startAndFinish}, 1, 2, GTScheduleFixed},
        {"start and finish after duration", {duration, startAndFinish}, 1, 2, GTScheduleFixed},
    };
    for (const Case& c : cases) {
        // A new plan for each case, since the pair left by one case would change the mode of the
        // next.
        TaskPlan p;
        CGTTask* task = p.NewTask();
        for (const Edit& edit : c.edits)
            edit(*task);
        EXPECT_EQ(task->GetLastEnteredField(), c.last) << c.name;
        EXPECT_EQ(task->GetPreviousEnteredField(), c.previous) << c.name;
        EXPECT_EQ(task->GetScheduleMode(), c.mode) << c.name;
    }
}

TEST(TaskEdit, ScheduleModesPlaceTheTaskOnWorkingTime)
{
    using Edit = std::function<void(CGTTask&)>;
    // Expected dates follow from counting working hours. Tuesday 15:00 leaves two hours that day,
    // so the other six end on Wednesday at 15:00, past the lunch break. Monday 10:00 to Wednesday
    // 12:00 holds 6 + 8 + 4 = 18 hours. Saturday 10:00 and the next Monday 07:00 both snap to that
    // Monday 08:00, which leaves no work between them.
    const struct Case {
        const char* name;
        Edit edit;
        double designStart, designFinish, designDuration;
    } cases[] = {
        {"start-driven from Saturday 10:00 moves to Monday",
         [](CGTTask& t) { t.SetStartAndDuration(At(kSat, 10), kDay8h, GTDurationDays); }, At(kNextMon, 8),
         At(kNextMon, 17), kDay8h},
        {"start entered on Saturday 10:00 moves to Monday", [](CGTTask& t) { t.SetStart(At(kSat, 10)); },
         At(kNextMon, 8), At(kNextMon, 17), kDay8h},
        {"start-driven across the night", [](CGTTask& t) { t.SetStart(At(kTue, 15)); }, At(kTue, 15),
         At(kWed, 15), kDay8h},
        {"finish-driven from Sunday goes back to Friday",
         [](CGTTask& t) {
             // The duration has to be entered first. A finish alone on a new task pairs with the
             // start and gives the fixed mode; after a duration it gives the finish-driven one,
             // which counts back from Sunday to Friday 17:00.
             t.SetDuration(kDay8h, GTDurationDays);
             t.SetFinish(At(kSun, 10));
         },
         At(kFri, 8), At(kFri, 17), kDay8h},
        {"start and finish fixed take the work between",
         [](CGTTask& t) { t.SetStartAndFinish(At(kMon, 10), At(kWed, 12)); }, At(kMon, 10), At(kWed, 12),
         (6.0 + 8.0 + 4.0) / 24.0},
        {"start and finish snap to working time",
         [](CGTTask& t) { t.SetStartAndFinish(At(kSat, 10), At(kNextMon, 7)); }, At(kNextMon, 8),
         At(kNextMon, 8), 0.0},
        {"finish before start becomes the start",
         [](CGTTask& t) { t.SetStartAndFinish(At(kWed, 10), At(kMon, 10)); }, At(kWed, 10), At(kWed, 10), 0.0},
    };
    for (const Case& c : cases) {
        TaskPlan p;
        CGTTask* task = p.NewTask();
        c.edit(*task);
        EXPECT_NEAR(task->GetDesignStart(), c.designStart, 1e-9) << c.name;
        EXPECT_NEAR(task->GetDesignFinish(), c.designFinish, 1e-9) << c.name;
        EXPECT_NEAR(task->GetDesignDuration(), c.designDuration, 1e-9) << c.name;
    }
}

// The correction is made in the entered values themselves, not only in the design dates: the
// Monday finish is replaced by the Wednesday start and is not kept.
TEST(TaskEdit, FinishBeforeStartStoresBothAsTheStart)
{
    TaskPlan p;
    CGTTask* task = p.NewTask();
    task->SetStartAndFinish(At(kWed, 10), At(kMon, 10));
    EXPECT_DOUBLE_EQ(task->GetStart(), At(kWed, 10));
    EXPECT_DOUBLE_EQ(task->GetFinish(), At(kWed, 10));
}

TEST(TaskEdit, EachSetterIsOneUndoStepAndUndoRedoRestoreBothSides)
{
    using Edit = std::function<void(CGTTask&)>;
    // Each edit must differ from what a new task holds, or there is nothing to undo. SetDuration
    // takes days of 24 working hours and SetDurationInUnit takes the unit's own days, so 1.0 in
    // the first and 3.0 in the second both mean three working days of eight hours.
    const struct Case {
        const char* name;
        Edit edit;
    } cases[] = {
        {"name", [](CGTTask& t) { t.SetName(u"Dig"); }},
        {"note", [](CGTTask& t) { t.SetNote(u"by hand"); }},
        {"hyperlink", [](CGTTask& t) { t.SetHyperlink(u"https://example.org", 1); }},
        {"start", [](CGTTask& t) { t.SetStart(At(kWed, 9)); }},
        {"finish", [](CGTTask& t) { t.SetFinish(At(kWed, 15)); }},
        {"duration", [](CGTTask& t) { t.SetDuration(1.0, GTDurationDays); }},
        {"duration in unit", [](CGTTask& t) { t.SetDurationInUnit(3.0, GTDurationDays); }},
        {"start and duration", [](CGTTask& t) { t.SetStartAndDuration(At(kWed, 9), 0.5, GTDurationDays); }},
        {"start and finish", [](CGTTask& t) { t.SetStartAndFinish(At(kTue, 9), At(kWed, 15)); }},
        {"move", [](CGTTask& t) { t.MoveBy(2.0); }},
        {"milestone", [](CGTTask& t) { t.SetMilestone(true); }},
        {"complete", [](CGTTask& t) { t.SetComplete(0.5); }},
        {"base cost", [](CGTTask& t) { t.SetBaseCost(120.0); }},
        {"has deadline", [](CGTTask& t) { t.SetHasDeadline(true); }},
        {"deadline", [](CGTTask& t) { t.SetDeadline(At(kFri, 17)); }},
    };
    for (const Case& c : cases) {
        TaskPlan p;
        CGTTask* task = p.NewTask();
        // The whole field record is compared, design dates and critical path results included, so
        // undo and redo must restore what the scheduling derived as well as the value that was
        // set.
        const CGTTaskFields before = task->Fields();
        c.edit(*task);
        const CGTTaskFields after = task->Fields();
        EXPECT_FALSE(after == before) << c.name << ": nothing changed";
        EXPECT_EQ(p.undo.GetUndoCount(), 1) << c.name;
        ASSERT_TRUE(p.undo.Undo()) << c.name;
        EXPECT_TRUE(task->Fields() == before) << c.name;
        ASSERT_TRUE(p.undo.Redo()) << c.name;
        EXPECT_TRUE(task->Fields() == after) << c.name;
    }
}

TEST(TaskEdit, UnchangedValueWritesOnlyWhenTheEnteredPairMoves)
{
    TaskPlan p;
    CGTTask* task = p.NewTask();
    // A difference of 1e-7 day, about 9 milliseconds, lies within the tolerance and counts as the
    // same value.
    task->SetStart(task->GetStart() + 1e-7); // start is already the last entered field
    EXPECT_EQ(p.undo.GetUndoCount(), 0);
    EXPECT_TRUE(p.log.ids.empty());

    // This first call changes both the value and the entered pair. Only the repeat after the
    // history is cleared has nothing left to write.
    task->SetDuration(2 * kDay8h, GTDurationDays);
    p.undo.ClearAll();
    task->SetDuration(2 * kDay8h, GTDurationDays);
    EXPECT_EQ(p.undo.GetUndoCount(), 0);
    task->SetDuration(2 * kDay8h, GTDurationHours);
    EXPECT_EQ(p.undo.GetUndoCount(), 1) << "a new unit alone is an edit";

    // Makes finish the last entered field and duration the previous one, so the task is
    // finish-driven. Entering the start again with the same value then moves the pair to start and
    // finish and the mode to fixed, which is why it must be written and undoable.
    task->SetFinish(At(kWed, 15));
    p.undo.ClearAll();
    p.log.ids.clear();
    task->SetStart(task->GetStart()); // same value, but finish was entered last
    EXPECT_EQ(p.undo.GetUndoCount(), 1);
    EXPECT_EQ(p.log.Count(kEvStart), 1);
    EXPECT_EQ(task->GetLastEnteredField(), GTEnteredStart);
    EXPECT_EQ(task->GetScheduleMode(), GTScheduleFixed);
}

// The events of the entered values come first, in the order start, duration or start, finish,
// ahead of the design date events that the scheduling adds. Listeners therefore hear of the entry
// before its consequences.
TEST(TaskEdit, EditsPostTheirEventsInOrder)
{
    TaskPlan p;
    CGTTask* task = p.NewTask();
    task->SetStartAndDuration(At(kWed, 9), kDay8h * 2, GTDurationDays);
    // Stops the test before the indexing below could read past the end of the log.
    ASSERT_GE(p.log.ids.size(), 2u);
    EXPECT_EQ(p.log.ids[0], kEvStart);
    EXPECT_EQ(p.log.ids[1], kEvDuration);
    EXPECT_EQ(p.log.Count(kEvDesignStart), 2); // the task's, then its summary task's
    p.log.ids.clear();
    task->SetStartAndFinish(At(kWed, 9), At(kFri, 12));
    ASSERT_GE(p.log.ids.size(), 2u);
    EXPECT_EQ(p.log.ids[0], kEvStart);
    EXPECT_EQ(p.log.ids[1], kEvFinish);
}

// Both setters that take a duration directly raise a negative one to zero instead of refusing it,
// so the task shrinks to a point where start and finish meet. This holds for small values; one far
// out of range is refused outright, as a later test checks.
TEST(TaskEdit, NegativeDurationIsStoredAsZero)
{
    TaskPlan p;
    CGTTask* task = p.NewTask();
    task->SetDuration(-2.0, GTDurationDays);
    EXPECT_DOUBLE_EQ(task->GetDuration(), 0.0);
    EXPECT_NEAR(task->GetDesignStart(), task->GetDesignFinish(), 1e-9);
    task->SetStartAndDuration(At(kTue, 9), -1.0, GTDurationDays);
    EXPECT_DOUBLE_EQ(task->GetDuration(), 0.0);
}

TEST(TaskEdit, MoveByShiftsTheScheduledStartAndKeepsTheScheduledDuration)
{
    TaskPlan p;
    CGTTask* task = p.NewTask();
    // Monday 10:00 to 17:00 without lunch is six hours and Tuesday morning four. The fixed mode
    // gives these ten hours as the design duration, while the entered duration is still the new
    // task's eight.
    task->SetStartAndFinish(At(kMon, 10), At(kTue, 12)); // 10 h of work
    const double duration = task->GetDesignDuration();
    p.undo.ClearAll();
    task->MoveBy(0.0);
    EXPECT_EQ(p.undo.GetUndoCount(), 0);

    // The move turns the fixed task into a start-driven one and stores the ten scheduled hours as
    // its entered duration. Two days on, they run from Wednesday 10:00 for six hours and end on
    // Thursday at 12:00.
    task->MoveBy(2.0);
    EXPECT_EQ(p.undo.GetUndoCount(), 1);
    EXPECT_NEAR(task->GetStart(), At(kWed, 10), 1e-9);
    EXPECT_NEAR(task->GetDuration(), duration, 1e-9);
    EXPECT_EQ(task->GetScheduleMode(), GTScheduleStartDriven);
    EXPECT_NEAR(task->GetDesignStart(), At(kWed, 10), 1e-9);
    EXPECT_NEAR(task->GetDesignFinish(), At(kThu, 12), 1e-9);
}


// The cases run in sequence on one task, each starting from the note the one before it left, so
// their order matters.
TEST(TaskNote, EveryChangeIsItsOwnUndoStepWithItsEvent)
{
    const struct Case {
        const char16_t* from;
        const char16_t* to;
    } cases[] = {{u"", u"first"}, {u"first", u"second"}, {u"second", u""}};
    TaskPlan p;
    CGTTask* task = p.NewTask();
    for (const Case& c : cases) {
        ASSERT_EQ(task->GetNote(), c.from);
        p.undo.ClearAll();
        p.log.ids.clear();
        task->SetNote(c.to);
        EXPECT_EQ(task->GetNote(), c.to);
        EXPECT_EQ(p.undo.GetUndoCount(), 1) << Narrow(c.to);
        EXPECT_EQ(p.log.Count(kEvNote), 1) << Narrow(c.to);
    }
    // Sets again what the last case set. The history has not been cleared since, so the count of 1
    // is still that case's step.
    task->SetNote(u"");
    EXPECT_EQ(p.undo.GetUndoCount(), 1) << "an unchanged note is no edit";
}

// A note replaced by another note must close its own step at once. Left open, it would be taken
// back with the cancelled rename or be undone together with the later one.
TEST(TaskNote, TextToTextChangeNeitherJoinsALaterStepNorIsRevertedByACancel)
{
    TaskPlan p;
    CGTTask* task = p.NewTask();
    task->SetNote(u"first");
    task->SetNote(u"second");
    {
        CQNUpdateBracket<CQNKernel> update(*p.kernel);
        task->SetName(u"renamed");
        // Cancelling takes back what was done inside the bracket, here the rename, and must stop
        // there.
        update.Cancel();
    }
    EXPECT_EQ(task->GetNote(), u"second");
    task->SetName(u"renamed");
    ASSERT_TRUE(p.undo.Undo()); // the rename alone
    EXPECT_EQ(task->GetNote(), u"second");
    // The second undo reaches the change from one text to the other, which shows that it had a
    // step of its own below the rename.
    ASSERT_TRUE(p.undo.Undo());
    EXPECT_EQ(task->GetNote(), u"first");
}

TEST(TaskPlainSetters, RefusalsAndUnchangedValuesLeaveNoTrace)
{
    TaskPlan p;
    CGTTask* phase = p.NewTask();
    CGTTask* child = p.NewTask(phase);
    ASSERT_TRUE(phase->IsPhase());
    // A task with children cannot become a milestone: the setter answers false and writes nothing.
    EXPECT_FALSE(phase->SetMilestone(true));
    // The answer tells whether the task now has the asked state, not whether anything was written.
    EXPECT_TRUE(child->SetMilestone(false)) << "already so";
    child->SetComplete(child->GetComplete() + 1e-7);
    child->SetBaseCost(child->GetBaseCost());
    child->SetHasDeadline(child->HasDeadline());
    child->SetHyperlink(child->GetHyperlink(), child->GetHyperlinkType());
    child->SetName(child->GetName());
    // One check serves for all the calls above, because a trace left by any of them would stay in
    // the history or the log.
    EXPECT_EQ(p.undo.GetUndoCount(), 0);
    EXPECT_TRUE(p.log.ids.empty());
    EXPECT_FALSE(phase->IsMilestone());
}

// Unlike a negative duration, a completion above one is stored as it is given, so code reading it
// cannot count on a range of 0 to 1.
TEST(TaskPlainSetters, CompletionIsNotClamped)
{
    TaskPlan p;
    CGTTask* task = p.NewTask();
    task->SetComplete(1.5);
    EXPECT_DOUBLE_EQ(task->GetComplete(), 1.5);
}

// The critical flag too: every view would otherwise repaint every row after every run.
TEST(TaskResultSetters, SkipUnchangedValues)
{
    TaskPlan p;
    CGTTask* task = p.NewTask();
    // NewTask empties the history and the first log but not the second one, where the notices of
    // creating the task may still stand.
    p.second.ids.clear();
    {
        CQNUpdateBracket<CQNKernel> update(*p.kernel);
        task->SetDesignStart(task->GetDesignStart() + 1e-7);
        task->SetEarlyStart(task->GetEarlyStart());
        task->SetStartSlack(task->GetStartSlack());
        task->SetCritical(task->IsCritical());
    }
    EXPECT_TRUE(p.log.ids.empty());
    EXPECT_TRUE(p.second.ids.empty());

    // A critical-path result posts no event of its own: the update's dates notice tells.
    const bool flag = !task->IsCritical();
    {
        // The bracket must close before the checks, since the dates notice is posted at the end of
        // the update.
        CQNUpdateBracket<CQNKernel> update(*p.kernel);
        task->SetCritical(flag);
    }
    // The flag set by hand is the opposite of the computed one and still stands after the update,
    // so setting a result does not make the critical path run and overwrite it.
    EXPECT_EQ(task->IsCritical(), flag);
    EXPECT_EQ(p.log.Count(kEvCritical) + p.second.Count(kEvCritical), 0);
    EXPECT_EQ(p.second.Count(static_cast<std::int32_t>(CGTEventTaskDatesChanged::kID)), 1);
}

// Code may still hold a pointer to a task after its deletion. Recalculating or editing through it
// must do nothing: an undo step or an event here would concern a task no longer in the plan.
TEST(TaskRecalc, DeletedTaskIsLeftAlone)
{
    TaskPlan p;
    CGTTask* task = p.NewTask();
    {
        CQNUpdateBracket<CQNKernel> update(*p.kernel);
        task->Delete();
    }
    ASSERT_TRUE(task->IsDeleted());
    p.undo.ClearAll();
    p.log.ids.clear();
    task->RecalcIfAlive(false);
    task->SetStart(At(kWed, 9));
    EXPECT_EQ(p.undo.GetUndoCount(), 0);
    EXPECT_TRUE(p.log.ids.empty());
}


TEST(TaskCopyPaste, CopiedItemsCarryTheirTasksAndPastedTasksJoinTheList)
{
    TaskPlan p;
    CGTTask* task = p.NewTask();
    task->SetName(u"Dig");
    task->SetDuration(2 * kDay8h, GTDurationDays);
    // The pasted task is appended to the list, so the count before the paste is also its index
    // afterwards.
    const std::size_t before = p.tasks().GetTaskCount();

    auto file = CreateQNMemoryFile(0, 4096);
    {
        CQNArch out(*file, false);
        ASSERT_TRUE(p.objects().CopyObjects(out, {task->GetItem()->GetID()}));
    }
    // Copies only the bytes written so far, up to the file's position, once the writing archive
    // has gone out of scope.
    const std::vector<std::uint8_t> bytes(file->GetBuffer(), file->GetBuffer() + file->Tell());
    p.undo.ClearAll();
    p.log.ids.clear();
    {
        // The bracket makes the paste a single undo step, and the one undo at the end takes the
        // pasted task out of the list again.
        CQNUpdateBracket<CQNKernel> update(*p.kernel);
        CQNArch in(static_cast<const void*>(bytes.data()), bytes.size(), true);
        std::map<std::int32_t, std::int32_t> remap;
        const std::map<std::uint32_t, std::uint32_t> params{
            {0u, static_cast<std::uint32_t>(p.summary->GetItem()->GetID())}};
        ASSERT_TRUE(p.objects().PasteObjects(in, remap, params));
    }
    ASSERT_EQ(p.tasks().GetTaskCount(), before + 1);
    CGTTask* pasted = p.tasks().GetTaskAt(before);
    ASSERT_NE(pasted, task);
    EXPECT_EQ(pasted->GetName(), u"Dig");
    EXPECT_NEAR(pasted->GetDuration(), 2 * kDay8h, 1e-12);
    EXPECT_EQ(p.log.Count(CGTEventTaskAdd::kID), 1);
    EXPECT_EQ(p.undo.GetUndoCount(), 1);
    ASSERT_TRUE(p.undo.Undo());
    EXPECT_EQ(p.tasks().GetTaskCount(), before);
}


// Dates and spans outside the range the scheduling accepts are refused like NaN; amounts only
// need to be finite.
TEST(TaskEdit, NonFiniteAndOutOfRangeEntriesAreRefused)
{
    using Edit = std::function<void(CGTTask&, double)>;
    // In the setters of two values the other value is a valid one, so these cases also show that
    // the edit is refused as a whole and the valid half is not stored.
    const struct Case {
        const char* name;
        Edit edit;
        bool ranged; // a date or a span
    } cases[] = {
        {"start", [](CGTTask& t, double x) { t.SetStart(x); }, true},
        {"finish", [](CGTTask& t, double x) { t.SetFinish(x); }, true},
        {"duration", [](CGTTask& t, double x) { t.SetDuration(x, GTDurationDays); }, true},
        {"duration in unit", [](CGTTask& t, double x) { t.SetDurationInUnit(x, GTDurationHours); }, true},
        {"start and duration", [](CGTTask& t, double x) { t.SetStartAndDuration(At(kWed, 9), x, GTDurationDays); },
         true},
        {"start and finish", [](CGTTask& t, double x) { t.SetStartAndFinish(x, At(kWed, 9)); }, true},
        {"move", [](CGTTask& t, double x) { t.MoveBy(x); }, true},
        {"complete", [](CGTTask& t, double x) { t.SetComplete(x); }, false},
        {"base cost", [](CGTTask& t, double x) { t.SetBaseCost(x); }, false},
        {"deadline", [](CGTTask& t, double x) { t.SetDeadline(x); }, true},
    };
    for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e9, -1e9}) {
        for (const Case& c : cases) {
            // A finite 1e9 is too large for a date or a span but is an acceptable amount, so
            // completion and base cost meet only NaN and the infinities.
            if (std::isfinite(bad) && !c.ranged)
                continue;
            TaskPlan p;
            CGTTask* task = p.NewTask();
            const CGTTaskFields before = task->Fields();
            c.edit(*task, bad);
            // For the durations this also separates -1e9, which leaves the task untouched, from a
            // small negative value such as -2.0, which is stored as zero.
            EXPECT_TRUE(task->Fields() == before) << c.name << " " << bad;
            EXPECT_EQ(p.undo.GetUndoCount(), 0) << c.name << " " << bad;
        }
    }
}


// Random entered-value and plain edits over a small plan: every edit is one undo step, and
// undoing and redoing walks back and forth through exactly the states the edits left.
TEST(TaskEdit, RandomEditsUndoAndRedoThroughEveryState)
{
    TaskPlan p;
    std::vector<CGTTask*> tasks;
    for (int i = 0; i < 4; ++i)
        tasks.push_back(p.NewTask());
    tasks.push_back(p.NewTask(tasks[0])); // tasks[0] becomes a phase
    p.undo.ClearAll();
    // Takes the fields of all five tasks, since an edit of the child also moves the phase above
    // it.
    const auto state = [&] {
        std::vector<CGTTaskFields> all;
        for (CGTTask* t : tasks)
            all.push_back(t->Fields());
        return all;
    };
    std::uint32_t seed = 12345;
    const auto next = [&](std::uint32_t n) {
        // Unsigned arithmetic wraps by definition, and the fixed seed repeats the same numbers in
        // every run. The low eight bits are dropped because they repeat soonest in such a
        // generator; the lowest one merely alternates.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    std::vector<std::vector<CGTTaskFields>> states{state()};
    for (int step = 0; step < 200; ++step) {
        CGTTask* t = tasks[next(static_cast<std::uint32_t>(tasks.size()))];
        // Covers two weeks in half-hour steps, nights and weekends included, so many dates have to
        // be snapped to working time.
        const double date = At(kMon + next(14), next(48) / 2.0);
        // Multiples of four working hours, from 0 to 11/6 days; zero gives tasks without length.
        const double days = next(12) / 6.0;
        switch (next(9)) {
        case 0: t->SetStart(date); break;
        case 1: t->SetFinish(date); break;
        case 2: t->SetDuration(days, GTDurationDays); break;
        case 3: t->SetStartAndDuration(date, days, GTDurationHours); break;
        case 4: t->SetStartAndFinish(date, date + days); break;
        // Moves by -1 to +5/6 day, and by exactly zero when days is 1, which is no edit.
        case 5: t->MoveBy(days - 1.0); break;
        case 6: t->SetMilestone(next(2) == 0); break;
        case 7: t->SetNote(next(3) == 0 ? u"" : (next(2) ? u"a" : u"b")); break;
        default: t->SetComplete(days / 2.0); break;
        }
        const auto now = state();
        // Some steps change nothing, such as a zero move, a repeated value or a milestone refused
        // by the phase. They add no state and must add no undo step either: one that did would
        // make the count too high at the next real change.
        if (now != states.back()) {
            states.push_back(now);
            ASSERT_EQ(p.undo.GetUndoCount(), static_cast<std::int32_t>(states.size() - 1)) << "step " << step;
        }
    }
    // Guards the test itself: with few real changes, the walks below would prove little.
    ASSERT_GT(states.size(), 100u) << "the edits should mostly change something";
    // Stops at 1 because state 0 is the plan before the first edit, with no step behind it; the
    // index is unsigned and i - 1 would wrap there.
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(p.undo.Undo());
        ASSERT_TRUE(state() == states[i - 1]) << "undo to state " << i - 1;
    }
    for (std::size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(p.undo.Redo());
        ASSERT_TRUE(state() == states[i]) << "redo to state " << i;
    }
}

} // namespace
