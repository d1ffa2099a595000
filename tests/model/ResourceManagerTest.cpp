/*
 * Runs a resource's life inside a small in-memory project: naming, setters, deletion, load, cost,
 * storing and pasting. Each test builds its own ResourceModel, which ties the resource, task,
 * assignment and calendar managers to an undo stack and an event log. Changes go in through the
 * resource or its manager, and are then judged by the state they leave, the event ids logged and
 * the number of undo steps. Tests that count events or undo steps for a single action first clear
 * the log or the stack, because creating the fixtures fills them too. The load and cost tests
 * share one pair of overlapping assignments, so their expected figures can be worked out from the
 * same shifts.
 */
#include "tests/model/ResourceModel.h"

#include "kernel/QNKernelProperty.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace resource_manager_test {

// One hour as a fraction of a day. Dates and amounts of work are both counted in days, so kMonday
// + 8 * H is Monday 08:00 and a result of 16 * H is sixteen hours of work.
constexpr double H = 1.0 / 24.0;

// The material resource is created directly with false as the second argument and has no calendar,
// while the worker has one named after it and based on the standard calendar. Numbering runs
// across both types, so the material one is Resource2.
TEST(Resources, NewResourcesTakeDefaultNamesAndCalendarsNamedAfterThem)
{
    ResourceModel k;
    CGTResource* r1 = k.Worker();
    CGTResource* r2 = k.resources().CreateResource(GTResourceMaterial, false);
    EXPECT_EQ(r1->GetName(), u"Resource1");
    EXPECT_EQ(r2->GetName(), u"Resource2");
    EXPECT_EQ(r2->GetType(), GTResourceMaterial);
    EXPECT_EQ(r2->GetCalendar(), nullptr);
    ASSERT_NE(r1->GetCalendar(), nullptr);
    EXPECT_EQ(r1->GetCalendar()->GetName(), u"Resource1");
    EXPECT_EQ(r1->GetCalendar()->GetBaseCalendar(), k.calendars().GetStandardCalendar());
    EXPECT_EQ(r1->GetIndex(), 0);
    EXPECT_EQ(r2->GetIndex(), 1);
    auto forward = k.resources().GetResources();
    auto backward = k.resources().GetResourcesReverse();
    EXPECT_EQ(forward.GetCurrent(), r1);
    EXPECT_EQ(backward.GetCurrent(), r2);
    forward.Next();
    forward.Next();
    EXPECT_TRUE(forward.IsEnd());

    // Renaming the resource carries over to its calendar. It must not count as another addition,
    // so the log still holds two add events, one for each creation.
    r1->SetName(u"Ann");
    EXPECT_EQ(r1->GetCalendar()->GetName(), u"Ann");
    EXPECT_EQ(k.log.Count(CGTEventResourceAdd::kID), 2);
}

TEST(Resources, AWorkspaceTextNamesThemWithASpaceBeforeTheNumber)
{
    ResourceModel k;
    // The property text is used as it stands, with the number put straight after it. The space
    // therefore has to be part of the text.
    GTGetKernelProperty(k.kernel.get())->SetString(kGTPropResourceName, u"Resource ");
    EXPECT_EQ(k.Worker()->GetName(), u"Resource 1");
    EXPECT_EQ(k.Worker()->GetName(), u"Resource 2");
}

TEST(Resources, EverySetterPostsItsEventOnceAndAnUnchangedValueRecordsNothing)
{
    // Each row pairs a setter with the event it must post. The value has to differ from what a new
    // worker holds, or the first call would already count as unchanged and post nothing.
    const struct Case {
        const char* name;
        std::function<void(CGTResource&)> set;
        std::int32_t event;
    } cases[] = {
        {"name", [](CGTResource& r) { r.SetName(u"N"); }, CGTEventResourceUpdate::kID},
        {"note", [](CGTResource& r) { r.SetNote(u"x"); }, CGTEventResourceUpdate::kID},
        {"group", [](CGTResource& r) { r.SetGroup(u"g"); }, CGTEventResourceUpdate::kID},
        {"e-mail", [](CGTResource& r) { r.SetEMail(u"a@b"); }, CGTEventResourceUpdate::kID},
        {"type", [](CGTResource& r) { r.SetType(GTResourceMaterial); }, CGTEventResourceUpdateType::kID},
        {"cost", [](CGTResource& r) { r.SetStandardCost(2.5); }, CGTEventResourceUpdateStdCost::kID},
        {"cost unit", [](CGTResource& r) { r.SetStandardCostUnit(GTDurationHours); },
         CGTEventResourceUpdateStdCost::kID},
        {"accrual", [](CGTResource& r) { r.SetCostAccrual(3); }, CGTEventResourceUpdateCostAccrual::kID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceModel k;
        CGTResource* r = k.Worker();
        // Creating the worker has already logged events and may have left undo steps, so both are
        // emptied to leave the setter's own traces.
        k.undo.ClearAll();
        k.log.ids.clear();
        c.set(*r);
        EXPECT_EQ(k.log.Count(c.event), 1);
        EXPECT_EQ(k.undo.GetUndoCount(), 1);
        const std::size_t posted = k.log.ids.size(); // a new name also renames the calendar
        c.set(*r);
        EXPECT_EQ(k.log.ids.size(), posted);
        EXPECT_EQ(k.undo.GetUndoCount(), 1);
    }
}

TEST(Resources, StandardCostComparesExactlyAndRefusesValuesThatAreNotFinite)
{
    ResourceModel k;
    CGTResource* r = k.Worker();
    r->SetStandardCost(0.1);
    k.undo.ClearAll();
    r->SetStandardCost(0.1);
    EXPECT_EQ(k.undo.GetUndoCount(), 0);
    // The next representable double above 0.1 must count as a change. A comparison with a
    // tolerance would swallow it and leave the undo count at 0.
    r->SetStandardCost(std::nextafter(0.1, 1.0));
    EXPECT_EQ(k.undo.GetUndoCount(), 1);
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        r->SetStandardCost(bad);
        // A refused value leaves the last accepted cost in place, and the undo count below stays
        // at 1.
        EXPECT_EQ(r->GetStandardCost(), std::nextafter(0.1, 1.0));
    }
    EXPECT_EQ(k.undo.GetUndoCount(), 1);
}

// Deleted objects are still read through their old pointers here, and undo must bring back those
// same objects rather than equal copies: the assignments found afterwards are compared by address
// with ra and rb. Code that holds such pointers across delete and undo relies on this.
TEST(Resources, DeletingOneRemovesItsCalendarAndAssignmentsInOneUndoStep)
{
    ResourceModel k;
    CGTResource* r = k.Worker();
    CGTTask* a = k.Task(kMonday + 8 * H, kMonday + 17 * H);
    CGTTask* b = k.Task(kMonday + 1 + 8 * H, kMonday + 1 + 17 * H);
    CGTAssignment* ra = k.assignments().CreateAssignment(r, a, 100);
    CGTAssignment* rb = k.assignments().CreateAssignment(r, b, 50);
    CGTCalendarMS* calendar = r->GetCalendar();
    const std::size_t calendarsBefore = k.calendars().GetCalendarCount();
    // Taken before the deletion so that undo can be shown to restore the assignment's periods as
    // well as the assignment itself. Their number is compared, not their contents.
    const auto periodsBefore = ResourceModel::Periods(*rb);
    k.undo.ClearAll();

    k.resources().DeleteResource(r);
    EXPECT_TRUE(r->IsDeleted());
    EXPECT_TRUE(ra->IsDeleted());
    EXPECT_TRUE(rb->IsDeleted());
    EXPECT_TRUE(calendar->IsDeleted());
    EXPECT_EQ(k.calendars().GetCalendarCount(), calendarsBefore - 1);
    EXPECT_EQ(k.resources().GetResourceCount(), 0u);
    EXPECT_EQ(k.assignments().GetAssignmentCount(), 0u);
    EXPECT_EQ(k.undo.GetUndoCount(), 1);

    k.undo.Undo();
    EXPECT_FALSE(r->IsDeleted());
    EXPECT_EQ(r->GetCalendar(), calendar);
    EXPECT_EQ(k.calendars().GetCalendarCount(), calendarsBefore);
    EXPECT_EQ(k.assignments().FindAssignmentOf(r, a), ra);
    EXPECT_EQ(k.assignments().FindAssignmentOf(r, b), rb);
    EXPECT_EQ(ResourceModel::Periods(*rb).size(), periodsBefore.size());

    // Redo has to take the assignments away again along with the resource, although the deletion
    // was asked for on the resource alone.
    k.undo.Redo();
    EXPECT_EQ(k.assignments().FindAssignmentOf(r, a), nullptr);
    EXPECT_EQ(k.assignments().GetAssignmentCount(), 0u);
}

// The second call passes a resource that is already deleted, and the third passes null. Both must
// return without an event or an undo step, so callers need not check first.
TEST(Resources, DeletingAnUnlistedResourceDoesNothing)
{
    ResourceModel k;
    CGTResource* r = k.Worker();
    k.resources().DeleteResource(r);
    k.undo.ClearAll();
    k.log.ids.clear();
    k.resources().DeleteResource(r);
    k.resources().DeleteResource(nullptr);
    EXPECT_TRUE(k.log.ids.empty());
    EXPECT_EQ(k.undo.GetUndoCount(), 0);
}

// Two full-time assignments of one worker: A on Monday 08:00-17:00, B from Monday 16:00 for
// one working day, so the two overlap from 16:00 to 17:00.
struct TwoAssignments : ResourceModel {
    // The base model is built before these members, and they are initialised in the order written,
    // so the worker and both tasks exist when the constructor body assigns them.
    CGTResource* r = Worker();
    CGTTask* a = Task(kMonday + 8 * H, kMonday + 17 * H);
    CGTTask* b = Task(kMonday + 16 * H, kMonday + 1 + 16 * H);
    TwoAssignments()
    {
        assignments().CreateAssignment(r, a, 100);
        assignments().CreateAssignment(r, b, 100);
        // The summary is placed over Monday and Tuesday. B ends on Tuesday at 16:00, yet the load
        // periods are expected to run on to kMonday + 2, where the summary ends.
        Place(project->GetSummary(), kMonday, kMonday + 2);
    }
};

// The load reaches 2 between 16:00 and 17:00. Windows that merely touch that hour, ending at 16:00
// or starting at 17:00, must not count it, while a window of six minutes inside it must.
TEST(ResourceLoad, TwoFullTimeAssignmentsOverlappingOneHourAreOverloadedOnlyOverThatHour)
{
    TwoAssignments k;
    const struct Case {
        const char* name;
        double from, to;
        bool overloaded;
    } cases[] = {
        {"whole days", kMonday, kMonday + 2, true},
        {"the hour", kMonday + 16 * H, kMonday + 17 * H, true},
        {"part of the hour", kMonday + 16.5 * H, kMonday + 16.6 * H, true},
        {"before it", kMonday + 8 * H, kMonday + 16 * H, false},
        {"after it", kMonday + 17 * H, kMonday + 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(k.r->IsOverloaded(c.from, c.to), c.overloaded) << c.name;

    TwoAssignments single;
    single.assignments().DeleteAssignmentOf(single.r, single.b);
    EXPECT_FALSE(single.r->IsOverloaded(kMonday, kMonday + 2)); // a load of exactly 1
}

TEST(ResourceLoad, LoadPeriodsCoverTheSpanFromTheFirstWorkWithoutGaps)
{
    TwoAssignments k;
    std::vector<SGTLoadPeriod> periods;
    EXPECT_TRUE(k.r->GetLoadPeriods(periods));
    ASSERT_FALSE(periods.empty());
    EXPECT_NEAR(periods.front().from, kMonday + 8 * H, 1e-9);
    EXPECT_NEAR(periods.back().to, kMonday + 2, 1e-9);
    // Neighbouring bounds are compared exactly, without a tolerance: each period has to start at
    // the very value on which the one before it ended.
    for (std::size_t i = 1; i < periods.size(); ++i)
        EXPECT_EQ(periods[i].from, periods[i - 1].to);
    // Periods without work stay in the list with load 0 and no tasks. At 12:00 A is in its lunch
    // break, and at 17:00 B still has Tuesday's work ahead, but neither counts as a task of that
    // period.
    const struct Expect {
        double at, load;
        std::size_t tasks;
    } expected[] = {
        {kMonday + 8 * H, 1, 1},  {kMonday + 12 * H, 0, 0}, {kMonday + 13 * H, 1, 1},
        {kMonday + 16 * H, 2, 2}, {kMonday + 17 * H, 0, 0}, {kMonday + 1 + 8 * H, 1, 1},
        {kMonday + 1 + 16 * H, 0, 0},
    };
    for (const Expect& e : expected) {
        const auto it = std::find_if(periods.begin(), periods.end(),
                                     [&](const SGTLoadPeriod& p) { return std::fabs(p.from - e.at) < 1e-9; });
        ASSERT_NE(it, periods.end()) << e.at;
        EXPECT_NEAR(it->load, e.load, 1e-9) << e.at;
        EXPECT_EQ(it->tasks.size(), e.tasks) << e.at;
    }

    // A worker without assignments and a material resource with one both answer false and leave
    // the list empty. Load is thus a matter for workers, and a material amount of 5 is no
    // overload.
    std::vector<SGTLoadPeriod> none;
    EXPECT_FALSE(k.Worker()->GetLoadPeriods(none));
    EXPECT_TRUE(none.empty());
    CGTResource* material = k.Material();
    k.assignments().CreateAssignment(material, k.a, 5);
    EXPECT_FALSE(material->GetLoadPeriods(none));
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(material->IsOverloaded(kMonday, kMonday + 2));
}

// The gap between the shifts is 5e-7 of a day, about 0.04 seconds. Taken literally it would add a
// fourth entry, with load 0 at 12:00 and load 1 just after. Grouped, the two moments become one
// entry whose load stays 1.
TEST(ResourceLoad, PeriodsThatTouchWithinTheToleranceShowNoDip)
{
    ResourceModel k;
    CGTResource* r = k.Worker();
    // Monday's shifts on the worker's calendar: 08:00-12:00, then from a moment after noon
    // well inside the grouping tolerance.
    CGTCalendarMS* calendar = r->GetCalendar();
    // Day 1 stops inheriting and loses its shifts before the new ones are added, so that the two
    // shifts below alone shape Monday.
    k.calendars().SetWeekDayInherited(calendar, 1, false);
    k.calendars().SetWeekDayWorking(calendar, 1, true);
    k.calendars().ClearWeekDayShifts(calendar, 1);
    ASSERT_TRUE(k.calendars().AddWeekDayShift(calendar, 1, 8 * H, 12 * H));
    ASSERT_TRUE(k.calendars().AddWeekDayShift(calendar, 1, 12 * H + 5e-7, 17 * H));
    k.assignments().CreateAssignment(r, k.Task(kMonday + 8 * H, kMonday + 17 * H), 100);
    TGTLoadMap map;
    EXPECT_FALSE(k.resources().CalcOverload(r, kMonday, kMonday + 1, &map));
    ASSERT_EQ(map.size(), 3u); // 08:00, the seam at noon, the end
    // Each entry holds the load from its key to the next key. The loop stops before the last
    // entry, which closes the span with load 0 and is checked separately.
    for (auto it = map.begin(); std::next(it) != map.end(); ++it) {
        EXPECT_NEAR(it->second.load, 1.0, 1e-9) << (it->first - kMonday) * 24;
        EXPECT_EQ(it->second.tasks.size(), 1u); // the task stays in the set across the seam
    }
    EXPECT_NEAR(map.rbegin()->second.load, 0.0, 1e-9);
}

// A gives eight hours on Monday. B gives one hour on Monday and seven on Tuesday, 08:00-12:00 and
// 13:00-16:00. That makes 16 hours, or 160 at 10 an hour, with 80 for A alone and 9 hours within
// Monday.
TEST(ResourceCost, CostAndWorkSumOverTheResourcesAssignments)
{
    TwoAssignments k;
    k.r->SetStandardCost(10);
    k.r->SetStandardCostUnit(GTDurationHours);
    EXPECT_NEAR(k.r->GetWork(kMonday, kMonday + 2), 16 * H, 1e-9);
    EXPECT_NEAR(k.r->GetCost(kMonday, kMonday + 2), 160, 1e-6);
    EXPECT_NEAR(k.r->GetCostForTask(kMonday, kMonday + 2, k.a), 80, 1e-6);
    EXPECT_NEAR(k.r->GetWorkForTask(kMonday + 16 * H, kMonday + 17 * H, k.b), H, 1e-9);
    EXPECT_NEAR(k.r->GetCostForTasks(kMonday, kMonday + 2, k.project, false), 160, 1e-6);
    EXPECT_NEAR(k.r->GetWorkForTasks(kMonday, kMonday + 1, k.project, true), 9 * H, 1e-9);
    // A null task and a task the resource is not assigned to both give exactly 0 instead of
    // failing.
    EXPECT_EQ(k.r->GetCostForTask(kMonday, kMonday + 2, nullptr), 0.0);
    EXPECT_EQ(k.r->GetCostForTasks(kMonday, kMonday + 2, nullptr, true), 0.0);
    CGTTask* other = k.Task(kMonday, kMonday + 1);
    EXPECT_EQ(k.r->GetWorkForTask(kMonday, kMonday + 2, other), 0.0);
}

TEST(ResourceStore, FieldsAndCalendarSurviveAStoreAndLoad)
{
    ResourceModel k;
    CGTResource* r = k.Worker();
    r->SetName(u"Ann");
    r->SetNote(u"note");
    r->SetGroup(u"crew");
    r->SetEMail(u"ann@example.org");
    r->SetStandardCost(12.5);
    r->SetStandardCostUnit(GTDurationHours);
    r->SetCostAccrual(2);
    CGTResource* bare = k.Material();
    bare->SetCalendar(nullptr);
    const auto bytes = k.Store();
    ASSERT_FALSE(bytes.empty());

    ResourceModel loaded;
    ASSERT_TRUE(loaded.Load(bytes));
    ASSERT_EQ(loaded.resources().GetResourceCount(), 2u);
    CGTResource* l = loaded.resources().GetResourceAt(0);
    EXPECT_EQ(l->GetName(), u"Ann");
    EXPECT_EQ(l->GetNote(), u"note");
    EXPECT_EQ(l->GetGroup(), u"crew");
    EXPECT_EQ(l->GetEMail(), u"ann@example.org");
    EXPECT_EQ(l->GetStandardCost(), 12.5);
    EXPECT_EQ(l->GetStandardCostUnit(), GTDurationHours);
    EXPECT_EQ(l->GetCostAccrual(), 2u);
    ASSERT_NE(l->GetCalendar(), nullptr);
    EXPECT_EQ(l->GetCalendar()->GetName(), u"Ann");
    // Loading a resource without a calendar gives it one.
    CGTResource* lb = loaded.resources().GetResourceAt(1);
    EXPECT_EQ(lb->GetType(), GTResourceMaterial);
    ASSERT_NE(lb->GetCalendar(), nullptr);
    EXPECT_EQ(lb->GetCalendar()->GetName(), lb->GetName());
}

TEST(ResourceStore, APastedResourceBringsItsOwnCopyOfItsCalendarAndIsAnnounced)
{
    ResourceModel k;
    CGTResource* r = k.Worker();
    r->SetName(u"Ann");
    auto file = CreateQNMemoryFile(0, 4096);
    {
        // The writing archive goes out of scope before the file's buffer and position are read.
        // The position after writing then serves as the length of the data to paste.
        CQNArch out(*file, false);
        ASSERT_TRUE(k.objects().CopyObjects(out, {r->GetID()}));
    }
    k.log.ids.clear();
    k.undo.ClearAll();
    CQNArch in(static_cast<const void*>(file->GetBuffer()), static_cast<std::size_t>(file->Tell()), true);
    std::map<std::int32_t, std::int32_t> remap;
    ASSERT_TRUE(k.objects().PasteObjects(in, remap, {}));
    ASSERT_EQ(k.resources().GetResourceCount(), 2u);
    CGTResource* copy = k.resources().GetResourceAt(1);
    EXPECT_EQ(copy->GetName(), u"Ann");
    ASSERT_NE(copy->GetCalendar(), nullptr);
    // The copy must not share the source's calendar, or an edit to one resource's working time
    // would change the other's.
    EXPECT_NE(copy->GetCalendar(), r->GetCalendar());
    EXPECT_EQ(k.log.Count(CGTEventResourceAdd::kID), 1);
    // Resource and calendar arrive in a single undo step, so one undo removes the pasted resource
    // and leaves the source.
    EXPECT_EQ(k.undo.GetUndoCount(), 1);
    k.undo.Undo();
    EXPECT_EQ(k.resources().GetResourceCount(), 1u);
}

} // namespace resource_manager_test
