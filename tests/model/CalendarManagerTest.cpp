/*
 * Drives the calendar manager on a small kernel built anew for each test, and checks what edits
 * leave in the calendar data, the undo history and the event log. Edits mostly go through the
 * manager, which takes the calendar as a pointer, while working time is asked of the calendar
 * itself. Where steps or events are counted, the history or the log is cleared after the
 * preparation, or the preparation would be counted too. Dates are day numbers relative to kMonday
 * and times of day are fractions of a day, so 0.25 is 06:00.
 */
#include "model/GTCalendarManagerMS.h"

#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"
#include "tests/model/CalendarFixtures.h"
#include "tests/model/CalendarKernel.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

TEST(CalendarManager, SetUpMakesTheStandardCalendarAsElementZero)
{
    CalendarKernel k;
    CGTCalendarManagerMS& m = k.calendars();
    ASSERT_EQ(m.GetCalendarCount(), 1u);
    CGTCalendarMS& standard = k.standard();
    EXPECT_EQ(m.GetStandardCalendar(), static_cast<IGTCalendarMS*>(&standard));
    EXPECT_EQ(standard.GetClassID(), kGTClassWPCalendarMS);
    EXPECT_TRUE(standard.IsKindOf(kGTClassCalendarMS));
    // Week days run from 0 to 6 with Monday as 1, so 0 and 6 are the weekend. The two days off
    // hold the same two shifts as the others: having shifts does not make a day a working one, the
    // flag decides.
    for (int day = 0; day < 7; ++day) {
        EXPECT_EQ(standard.IsWeekDayWorking(day), day >= 1 && day <= 5) << day;
        ASSERT_EQ(standard.GetWeekDayShiftCount(day), 2) << day;
        EXPECT_EQ(standard.GetWeekDayShift(day, 1), (SGTShift{13.0 / 24.0, 17.0 / 24.0}));
    }
    // The fixture clears the history after its set-up, so zero here also means that reading the
    // calendars records nothing.
    EXPECT_EQ(k.undo.GetUndoCount(), 0);
    // Single-instance: asking for another standard calendar answers the one there is.
    EXPECT_EQ(k.objects().CreateObject(kGTClassWPCalendarMS), static_cast<CQNObjectT<nb_ClassID>*>(&standard));
}

TEST(CalendarManager, StandardCalendarAnswersWorkingTimeQueries)
{
    CalendarKernel k;
    const CGTCalendarMS& c = k.standard();
    const double friday = kMonday + 4;
    double out = 0;
    // Friday 16:00 leaves one hour until the shift ends at 17:00. The second hour skips the
    // weekend and runs from 08:00 to 09:00 on the next Monday, which is kMonday + 7.
    ASSERT_TRUE(c.AddWork(friday + Hours(16), Hours(2), out, nullptr));
    EXPECT_NEAR(out, kMonday + 7 + Hours(9), kGTWorkEps);
    // Saturday 10:00 lies inside the hours of a shift, but the day is off, so the answer moves to
    // Monday 08:00.
    EXPECT_NEAR(c.NextWorkingMoment(kMonday + 5 + Hours(10)), kMonday + 7 + Hours(8), kGTWorkEps);
    ASSERT_TRUE(c.GetWorkBetween(kMonday, kMonday + 7, out, nullptr));
    // Five working days of 4 + 4 hours; the shifts kept on the two days off add nothing.
    EXPECT_NEAR(out, Hours(40), kGTWorkEps);
}

// Each edit is one undo step: undo gives back the data before, redo the data after.
TEST(CalendarManager, EditsAreUndoneAndRedoneOneStepEach)
{
    // The edit receives the manager, a calendar made for the case and the standard calendar, in
    // that order. The unnamed parameter in each lambda is the calendar that edit leaves alone.
    const struct Case {
        const char* name;
        std::function<void(CGTCalendarManagerMS&, CGTCalendarMS&, CGTCalendarMS&)> edit;
    } cases[] = {
        {"name", [](auto& m, auto& c, auto&) { m.SetCalendarName(&c, u"Night shift"); }},
        {"base", [](auto& m, auto& c, auto&) { m.SetCalendarBase(&c, nullptr); }},
        {"week day working", [](auto& m, auto& c, auto&) { m.SetWeekDayWorking(&c, 6, true); }},
        {"week day shifts cleared", [](auto& m, auto&, auto& s) { m.ClearWeekDayShifts(&s, 3); }},
        {"week day shift", [](auto& m, auto&, auto& s) { EXPECT_TRUE(m.AddWeekDayShift(&s, 2, 0.75, 0)); }},
        {"excepted day", [](auto& m, auto& c, auto&) { m.SetExceptedDay(&c, kMonday, true); }},
        {"excepted days cleared", [](auto& m, auto&, auto& s) { m.ClearExceptedDays(&s); }},
        {"excepted day working", [](auto& m, auto&, auto& s) { m.SetExceptedDayWorking(&s, kMonday + 1, true); }},
        {"excepted day shift", [](auto& m, auto&, auto& s) { EXPECT_TRUE(m.AddExceptedDayShift(&s, kMonday + 1, 0.5, 0.6)); }},
        {"excepted shifts cleared", [](auto& m, auto&, auto& s) { m.ClearExceptedDayShifts(&s, kMonday + 2); }},
    };
    // A fresh kernel for each case keeps one edit from changing the starting data of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalendarKernel k;
        CGTCalendarManagerMS& m = k.calendars();
        CGTCalendarMS& standard = k.standard();
        CGTCalendarMS* own = m.CreateCalendar();
        {
            // Prepares the dates that the excepted day cases need: kMonday + 1 is a day off
            // without shifts, and kMonday + 2 is a working day from 06:00 to 12:00. The order
            // matters, since working state and shifts are refused for a date that has no record
            // yet.
            CQNUpdateBracket<CQNKernel> update(*k.kernel);
            m.SetExceptedDay(&standard, kMonday + 1, true);
            m.SetExceptedDay(&standard, kMonday + 2, true);
            m.SetExceptedDayWorking(&standard, kMonday + 2, true);
            m.AddExceptedDayShift(&standard, kMonday + 2, 0.25, 0.5);
        }
        // Drops the steps of the preparation, so that the count of 1 below belongs to the edit
        // alone.
        k.undo.ClearAll();
        // Copies, not references: the calendars change under the edit, the undo and the redo, and
        // are compared with these afterwards.
        const CGTCalendarMSData ownBefore = own->GetData();
        const CGTCalendarMSData standardBefore = standard.GetData();

        c.edit(m, *own, standard);
        const CGTCalendarMSData ownAfter = own->GetData();
        const CGTCalendarMSData standardAfter = standard.GetData();
        // An edit may touch either calendar, so at least one must differ. Without this check an
        // edit that did nothing would pass the comparisons after undo and redo.
        EXPECT_FALSE(ownAfter == ownBefore && standardAfter == standardBefore);
        ASSERT_EQ(k.undo.GetUndoCount(), 1);

        ASSERT_TRUE(k.undo.Undo());
        EXPECT_TRUE(own->GetData() == ownBefore);
        EXPECT_TRUE(standard.GetData() == standardBefore);
        ASSERT_TRUE(k.undo.Redo());
        EXPECT_TRUE(own->GetData() == ownAfter);
        EXPECT_TRUE(standard.GetData() == standardAfter);
    }
}

TEST(CalendarManager, EditsThatChangeNothingPostNothingAndRecordNothing)
{
    CalendarKernel k;
    CGTCalendarManagerMS& m = k.calendars();
    CGTCalendarMS& s = k.standard();
    m.SetWeekDayWorking(&s, 1, true);         // already working
    m.ClearExceptedDays(&s);                  // none there
    m.SetExceptedDay(&s, kMonday, false);     // none there
    m.SetExceptedDayWorking(&s, kMonday, true); // no record of the date
    // The range is 12:00 to 16:48, so it also runs into the afternoon shift that starts at 13:00.
    EXPECT_FALSE(m.AddWeekDayShift(&s, 1, 0.5, 0.7));  // touches the morning shift
    EXPECT_FALSE(m.AddWeekDayShift(&s, 7, 0.1, 0.2));  // no such week day
    EXPECT_FALSE(m.AddExceptedDayShift(&s, kMonday, 0.1, 0.2)); // no record of the date
    // A null calendar is ignored, without an event or an undo step.
    m.SetCalendarName(nullptr, u"x");
    EXPECT_TRUE(k.log.ids.empty());
    EXPECT_EQ(k.undo.GetUndoCount(), 0);
}

TEST(CalendarManager, InheritedFlagAloneIsNoUndoStep)
{
    CalendarKernel k;
    CGTCalendarMS* c = k.calendars().CreateCalendar();
    k.undo.ClearAll();
    k.log.ids.clear();
    // Called on the calendar itself, not through the manager. The change is announced by an update
    // event, yet the history stays empty, so undo cannot bring the flag back.
    c->SetWeekDayInherited(2, false);
    EXPECT_FALSE(c->IsWeekDayInherited(2));
    EXPECT_EQ(k.log.ids, std::vector<std::int32_t>{CGTEventCalendarMSUpdate::kID});
    EXPECT_EQ(k.undo.GetUndoCount(), 0);
}

TEST(CalendarManager, MovingAnExceptedDayIsAnUndoStep)
{
    CalendarKernel k;
    CGTCalendarManagerMS& m = k.calendars();
    CGTCalendarMS& s = k.standard();
    m.SetExceptedDay(&s, kMonday, true);
    k.undo.ClearAll();
    {
        // The bracket joins both edits into one undo step. The calendar has one excepted day
        // before and after it, so only the date tells the two states apart.
        CQNUpdateBracket<CQNKernel> update(*k.kernel);
        m.SetExceptedDay(&s, kMonday, false);
        m.SetExceptedDay(&s, kMonday + 1, true);
    }
    ASSERT_EQ(k.undo.GetUndoCount(), 1);
    k.undo.Undo();
    EXPECT_TRUE(s.IsExceptedDay(kMonday));
    EXPECT_FALSE(s.IsExceptedDay(kMonday + 1));
}

TEST(CalendarManager, NewCalendarIsBasedOnTheStandardCalendarAndAnnounced)
{
    CalendarKernel k;
    CGTCalendarManagerMS& m = k.calendars();
    // AddCalendar answers the interface pointer, hence the cast to reach the class.
    CGTCalendarMS* c = static_cast<CGTCalendarMS*>(m.AddCalendar());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetClassID(), kGTClassCalendarMS);
    EXPECT_FALSE(c->IsKindOf(kGTClassWPCalendarMS));
    EXPECT_EQ(c->GetBaseCalendar(), static_cast<IGTCalendarMS*>(&k.standard()));
    EXPECT_EQ(m.GetCalendarAt(1), c);
    // Inherited week days read the base calendar.
    EXPECT_TRUE(c->IsWeekDayInherited(1));
    EXPECT_TRUE(c->IsWeekDayWorking(1));
    EXPECT_EQ(c->GetWeekDayShiftCount(1), 2);
    // The update event of the new calendar is delivered before the event that announces its
    // addition.
    EXPECT_EQ(k.log.ids, (std::vector<std::int32_t>{CGTEventCalendarMSUpdate::kID, CGTEventCalendarMSAdd::kID}));
    ASSERT_EQ(k.undo.GetUndoCount(), 1);
    k.undo.Undo();
    EXPECT_EQ(m.GetCalendarCount(), 1u);
    // Undoing the creation marks the object as deleted but does not free it, so the pointer can
    // still be read here.
    EXPECT_TRUE(c->IsDeleted());
}

TEST(CalendarManager, BaseThatWouldCloseACycleIsRefused)
{
    CalendarKernel k;
    CGTCalendarManagerMS& m = k.calendars();
    CGTCalendarMS& s = k.standard();
    CGTCalendarMS* a = m.CreateCalendar();
    CGTCalendarMS* b = m.CreateCalendar();
    // Both calendars start on the standard one; after this the chain is b, a, standard.
    m.SetCalendarBase(b, a);
    ASSERT_EQ(b->GetBaseCalendar(), a);
    k.undo.ClearAll();
    k.log.ids.clear();

    m.SetCalendarBase(a, b); // a -> b -> a
    m.SetCalendarBase(a, a);
    m.SetCalendarBase(&s, b); // standard -> b -> a -> standard
    // A refused base leaves the old one in place instead of clearing it.
    EXPECT_EQ(a->GetBaseCalendar(), &s);
    EXPECT_EQ(s.GetBaseCalendar(), nullptr);
    EXPECT_TRUE(k.log.ids.empty());
    EXPECT_EQ(k.undo.GetUndoCount(), 0);
    // Queries still end.
    EXPECT_TRUE(b->IsWeekDayWorking(1));
}

TEST(CalendarManager, RemovedBaseCountsAsNone)
{
    CalendarKernel k;
    CGTCalendarManagerMS& m = k.calendars();
    CGTCalendarMS* a = m.CreateCalendar();
    CGTCalendarMS* b = m.CreateCalendar();
    // Gives the base a working Sunday from 06:00 to 12:00, which the standard week lacks, so that
    // b can only have it from a.
    m.SetWeekDayWorking(a, 0, true);
    m.AddWeekDayShift(a, 0, 0.25, 0.5);
    m.SetCalendarBase(b, a);
    ASSERT_TRUE(b->IsWeekDayWorking(0));
    k.undo.ClearAll();

    m.RemoveCalendar(a);
    EXPECT_TRUE(a->IsDeleted());
    EXPECT_EQ(m.GetCalendarCount(), 2u);
    EXPECT_EQ(b->GetBaseCalendar(), nullptr);
    EXPECT_FALSE(b->IsWeekDayWorking(0)); // its own (hidden) record, not the deleted base's
    EXPECT_FALSE(b->HasWorkingTime());

    // One undo restores the calendar and, with it, what b reads through its base; b was not edited
    // in between.
    k.undo.Undo();
    EXPECT_EQ(m.GetCalendarCount(), 3u);
    EXPECT_EQ(b->GetBaseCalendar(), a);
    EXPECT_TRUE(b->IsWeekDayWorking(0));
}

TEST(CalendarManager, StandardCalendarCannotBeRemoved)
{
    CalendarKernel k;
    CGTCalendarManagerMS& m = k.calendars();
    m.RemoveCalendar(&k.standard());
    // Removing null is ignored in the same way as removing the standard calendar.
    m.RemoveCalendar(nullptr);
    EXPECT_EQ(m.GetCalendarCount(), 1u);
    EXPECT_FALSE(k.standard().IsDeleted());
    EXPECT_EQ(k.undo.GetUndoCount(), 0);
}

TEST(CalendarManager, CalendarsOnAnUpdatedBaseAreAnnouncedOnce)
{
    CalendarKernel k;
    CGTCalendarManagerMS& m = k.calendars();
    CGTCalendarMS* a = m.CreateCalendar();
    CGTCalendarMS* b = m.CreateCalendar();
    m.SetCalendarBase(b, a);
    // Setting the base above has already announced b, so both lists are emptied before the edit
    // under test.
    k.log.ids.clear();
    k.log.objects.clear();

    m.SetWeekDayWorking(&k.standard(), 6, true);
    // The standard calendar, then a (based on it), then b (based on a), in later passes.
    EXPECT_EQ(k.log.objects, (std::vector<const void*>{&k.standard(), a, b}));
}

TEST(CalendarManager, CalendarsAreWalkedForwardAndBackward)
{
    CalendarKernel k;
    CGTCalendarManagerMS& m = k.calendars();
    CGTCalendarMS* a = m.CreateCalendar();
    CGTCalendarMS* b = m.CreateCalendar();
    std::vector<IGTCalendarMS*> forward, backward;
    for (auto it = m.GetCalendars(); !it.IsEnd(); it.Next())
        forward.push_back(it.GetCurrent());
    // The reverse walk is driven by the same IsEnd and Next calls; Next then moves towards element
    // zero.
    for (auto it = m.GetCalendarsReverse(); !it.IsEnd(); it.Next())
        backward.push_back(it.GetCurrent());
    EXPECT_EQ(forward, (std::vector<IGTCalendarMS*>{&k.standard(), a, b}));
    EXPECT_EQ(backward, (std::vector<IGTCalendarMS*>{b, a, &k.standard()}));

    auto it = m.GetCalendars();
    // The postfix step answers the old position and moves the iterator itself on to a.
    auto before = it++;
    EXPECT_EQ(before.GetCurrent(), &k.standard());
    EXPECT_EQ(it.GetCurrent(), a);
    // From a, the first step back reaches the standard calendar and the second leaves the list at
    // the front, which counts as the end too and gives null.
    it.Prev();
    it.Prev();
    EXPECT_TRUE(it.IsEnd());
    EXPECT_EQ(it.GetCurrent(), nullptr);
}

TEST(CalendarManager, ExceptedDaysAreWalkedInDateOrderOwnOnly)
{
    CalendarKernel k;
    CGTCalendarManagerMS& m = k.calendars();
    CGTCalendarMS* c = m.CreateCalendar();
    m.SetExceptedDay(&k.standard(), kMonday + 9, true);
    m.SetExceptedDay(c, kMonday + 3, true);
    // Added after the later date on purpose: the walk must sort by date, not by order of adding.
    m.SetExceptedDay(c, kMonday - 2, true);
    std::vector<double> days;
    for (auto it = c->GetExceptedDays(); !it.IsEnd(); it.Next())
        days.push_back(*it.GetCurrent());
    EXPECT_EQ(days, (std::vector<double>{kMonday - 2, kMonday + 3}));
    EXPECT_TRUE(c->IsExceptedDay(kMonday + 9)); // inherited from the base, but not walked
}

TEST(CalendarUnitsOfTheManager, ConvertThroughTheWorkspaceRates)
{
    CalendarKernel k;
    CGTCalendarManagerMS& m = k.calendars();
    // A day here is 24 hours, and at 8 hours per working day that makes 3. A month is 20 days of 8
    // hours, so 160 hours, and two weeks of 40 hours are 80.
    EXPECT_DOUBLE_EQ(m.DaysToUnit(1.0, GTDurationDays), 3.0);
    EXPECT_DOUBLE_EQ(m.UnitToDays(1.0, GTDurationMonths), 160.0 / 24.0);
    EXPECT_DOUBLE_EQ(m.UnitToDays(2.0, GTDurationWeeks), 80.0 / 24.0);
}

} // namespace
