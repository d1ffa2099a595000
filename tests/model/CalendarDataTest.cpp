/*
 * Checks calendar data on its own, without a kernel: day numbers, shifts, edits, equality,
 * validity and the inheritance between calendars. A calendar has seven week day records and a map
 * of excepted days keyed by day number, and shifts are fractions of a day. CGTCalendarMSData holds
 * and edits one calendar, while CGTCalendarMSDataReader answers questions by falling back to the
 * base calendar, which it finds through a lookup. The inheritance tests supply that lookup with
 * CalendarTable, where calendars can be added, linked into chains or loops, and deleted.
 */
#include "model/GTCalendarMSData.h"

#include "tests/model/CalendarFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Week day 0 is Sunday, and the expected values follow (n + 6) mod 7: 39146 gives 1, a Monday.
// Negative days need care, because % keeps the sign in C++: for -8 it yields -2, which has to
// become 5.
TEST(CalendarDates, WeekDayTakesTheDayNumbersSign)
{
    const struct Case {
        int32_t dayNumber;
        int weekDay;
    } cases[] = {{0, 6}, {1, 0}, {-1, 5}, {-6, 0}, {-7, 6}, {-8, 5}, {36526, 6}, {39146, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(GTWeekDayOf(c.dayNumber), c.weekDay) << c.dayNumber;
}

// Dropping the fraction is not rounding down: -1.25 gives -1, not -2, and -0.5 lands on day 0. A
// value with no day number gives no result at all, be it NaN, infinite or, like 3e9, beyond the
// range of int32_t.
TEST(CalendarDates, DayNumberTruncatesTowardZero)
{
    EXPECT_EQ(GTDayNumberOf(39146.75), 39146);
    EXPECT_EQ(GTDayNumberOf(-0.5), 0);
    EXPECT_EQ(GTDayNumberOf(-1.25), -1);
    EXPECT_EQ(GTDayNumberOf(kNaN), std::nullopt);
    EXPECT_EQ(GTDayNumberOf(kInf), std::nullopt);
    EXPECT_EQ(GTDayNumberOf(3e9), std::nullopt);
}

// A new shift must leave a gap to its neighbours; sharing an end point is already refused. One
// that fits is put in its place by time, so 0.1 to 0.2 ends up first although it is added last.
TEST(CalendarShifts, InsertionKeepsTimeOrderAndRefusesTouching)
{
    std::vector<SGTShift> shifts;
    ASSERT_TRUE(GTInsertShift(shifts, {1.0 / 3.0, 0.5}));
    EXPECT_FALSE(GTInsertShift(shifts, {0.5, 0.7}));  // touches the end
    EXPECT_FALSE(GTInsertShift(shifts, {0.2, 1.0 / 3.0})); // touches the start
    EXPECT_FALSE(GTInsertShift(shifts, {0.4, 0.45}));  // inside
    EXPECT_FALSE(GTInsertShift(shifts, {0.1, 0.9}));   // around
    ASSERT_TRUE(GTInsertShift(shifts, {0.5417, 0.7}));
    ASSERT_TRUE(GTInsertShift(shifts, {0.1, 0.2}));
    const std::vector<SGTShift> expected = {{0.1, 0.2}, {1.0 / 3.0, 0.5}, {0.5417, 0.7}};
    EXPECT_EQ(shifts, expected);
}

// Both kinds of day go through the same arguments, with the expected answer for each. They differ
// on an end of 0: a week day takes it as midnight and stores 1.0, an excepted day sees an end
// before the start and refuses.
TEST(CalendarShifts, WeekDayAndExceptedDayShiftArguments)
{
    const struct Case {
        const char* name;
        double from, to;
        bool weekDay, exceptedDay;
    } cases[] = {
        {"ordinary", 0.25, 0.5, true, true},
        {"to 0 is midnight for a week day only", 0.75, 0.0, true, false},
        {"whole day", 0.0, 1.0, true, true},
        {"empty", 0.5, 0.5, false, false},
        {"reversed", 0.6, 0.5, false, false},
        {"from below 0", -0.1, 0.5, false, false},
        {"to above 1", 0.5, 1.1, false, false},
        {"from not a number", kNaN, 0.5, false, false},
        {"to not a number", 0.25, kNaN, false, false},
        {"infinite", 0.25, kInf, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGTCalendarMSData data;
        EXPECT_EQ(data.AddWeekDayShift(2, c.from, c.to), c.weekDay);
        EXPECT_EQ(data.m_week[2].shifts.size(), c.weekDay ? 1u : 0u);
        // Adding a shift makes the week day the calendar's own. A refused shift must leave the
        // flag at its default, inherited.
        EXPECT_EQ(data.m_week[2].inherited, !c.weekDay);
        ASSERT_TRUE(data.SetExceptedDay(kMonday, true));
        // The time of day is dropped to find the record, so Monday at 0.3 reaches the entry of day
        // 39146.
        EXPECT_EQ(data.AddExceptedDayShift(kMonday + 0.3, c.from, c.to), c.exceptedDay);
        EXPECT_EQ(data.m_exceptedDays.at(39146).shifts.size(), c.exceptedDay ? 1u : 0u);
    }
    CGTCalendarMSData data;
    ASSERT_TRUE(data.AddWeekDayShift(1, 0.75, 0.0));
    EXPECT_EQ(data.m_week[1].shifts.front(), (SGTShift{0.75, 1.0}));
    EXPECT_FALSE(data.AddWeekDayShift(7, 0.1, 0.2));
    EXPECT_FALSE(data.AddWeekDayShift(-1, 0.1, 0.2));
    EXPECT_FALSE(data.AddExceptedDayShift(kMonday + 7, 0.1, 0.2)); // no such excepted day
}

// An edit answers true just when it altered something. Setting a value that is already there, or
// naming a week day or date that does not exist, answers false and must leave the data untouched.
TEST(CalendarEdits, ReportWhetherTheyChangedAnything)
{
    using Edit = std::function<bool(CGTCalendarMSData&)>;
    const struct Case {
        const char* name;
        Edit edit;
        bool changes;
    } cases[] = {
        {"same name", [](auto& d) { return d.SetName(u"Standard"); }, false},
        {"new name", [](auto& d) { return d.SetName(u"Night shift"); }, true},
        {"same base", [](auto& d) { return d.SetBaseCalendar(4); }, false},
        {"no base", [](auto& d) { return d.SetBaseCalendar(kGTNoCalendar); }, true},
        {"working flag already so", [](auto& d) { return d.SetWeekDayWorking(1, true); }, false},
        {"working flag", [](auto& d) { return d.SetWeekDayWorking(1, false); }, true},
        {"week day out of range", [](auto& d) { return d.SetWeekDayWorking(7, true); }, false},
        {"inherited flag", [](auto& d) { return d.SetWeekDayInherited(1, true); }, true},
        {"clear shifts", [](auto& d) { return d.ClearWeekDayShifts(1); }, true},
        {"clear no shifts", [](auto& d) { return d.ClearWeekDayShifts(3); }, false},
        {"excepted day already there", [](auto& d) { return d.SetExceptedDay(kMonday + 0.5, true); }, false},
        {"new excepted day", [](auto& d) { return d.SetExceptedDay(kMonday + 1, true); }, true},
        {"remove excepted day", [](auto& d) { return d.SetExceptedDay(kMonday, false); }, true},
        {"remove missing excepted day", [](auto& d) { return d.SetExceptedDay(kMonday + 1, false); }, false},
        {"excepted day of no date", [](auto& d) { return d.SetExceptedDay(kNaN, true); }, false},
        {"clear excepted days", [](auto& d) { return d.ClearExceptedDays(); }, true},
        {"excepted working", [](auto& d) { return d.SetExceptedDayWorking(kMonday, true); }, true},
        {"excepted working without day", [](auto& d) { return d.SetExceptedDayWorking(kMonday + 1, true); }, false},
        {"clear excepted shifts", [](auto& d) { return d.ClearExceptedDayShifts(kMonday); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGTCalendarMSData data;
        // The cases depend on this state: \"same name\" and \"same base\" repeat these values, and
        // the cases on excepted days count on 39146 being the one entry.
        data.m_name = u"Standard";
        data.m_baseCalendar = 4;
        data.m_week[1].working = true;
        data.m_week[1].inherited = false;
        data.m_week[1].shifts = {{0.25, 0.5}};
        data.m_exceptedDays[39146].shifts = {{0.25, 0.5}};
        CGTCalendarMSData before = data;
        EXPECT_EQ(c.edit(data), c.changes);
        if (!c.changes) {
            EXPECT_TRUE(data.IsEqual(before));
            // IsEqual does not look at the inherited flag, so a stray change of it has to be
            // checked separately.
            EXPECT_EQ(data.m_week[1].inherited, before.m_week[1].inherited);
        }
    }
}

// Setting a flag to the value it already has does not detach the day from the base calendar. A
// real change does, and so does clearing shifts that were present, even if the working flag stays
// as it was.
TEST(CalendarEdits, WorkingFlagOfAnInheritedDayThatAlreadyMatchesStaysInherited)
{
    CGTCalendarMSData data; // every week day inherited, not working
    EXPECT_FALSE(data.SetWeekDayWorking(0, false));
    EXPECT_TRUE(data.m_week[0].inherited);
    EXPECT_TRUE(data.SetWeekDayWorking(0, true));
    EXPECT_FALSE(data.m_week[0].inherited);
    data.m_week[3].shifts = {{0.25, 0.5}};
    EXPECT_TRUE(data.ClearWeekDayShifts(3));
    EXPECT_FALSE(data.m_week[3].inherited);
}

// Two calendars that differ in their inherited flags alone count as equal. Any other difference
// tried here, in name, base, working flags, shifts or excepted days, makes them unequal, whichever
// side is asked.
TEST(CalendarEquality, DecidesWhatIsAnUndoStep)
{
    using Edit = std::function<void(CGTCalendarMSData&)>;
    const struct Case {
        const char* name;
        Edit edit;
        bool equal;
    } cases[] = {
        {"nothing", [](auto&) {}, true},
        {"week day inherited flag", [](auto& d) { d.m_week[2].inherited = !d.m_week[2].inherited; }, true},
        {"excepted day inherited flag", [](auto& d) { d.m_exceptedDays.at(39146).inherited = false; }, true},
        {"name", [](auto& d) { d.m_name = u"Other"; }, false},
        {"week day working", [](auto& d) { d.m_week[2].working = false; }, false},
        {"week day shift end", [](auto& d) { d.m_week[2].shifts[0].to = 0.55; }, false},
        {"week day shift count", [](auto& d) { d.m_week[2].shifts.push_back({0.6, 0.7}); }, false},
        {"excepted day moved to another date",
         [](auto& d) {
             // The record is copied to the next day before the old entry goes. Count and content
             // stay the same, so the date alone makes the difference.
             d.m_exceptedDays[39147] = d.m_exceptedDays.at(39146);
             d.m_exceptedDays.erase(39146);
         },
         false},
        {"excepted day working", [](auto& d) { d.m_exceptedDays.at(39146).working = true; }, false},
        {"excepted day shifts", [](auto& d) { d.m_exceptedDays.at(39146).shifts.clear(); }, false},
        {"excepted day count", [](auto& d) { d.m_exceptedDays[39200]; }, false},
        {"base calendar", [](auto& d) { d.m_baseCalendar = 9; }, false},
    };
    CGTCalendarMSData original;
    original.m_name = u"Standard";
    original.m_baseCalendar = 3;
    GTFillStandardCalendar(original);
    original.m_exceptedDays[39146].shifts = {{0.25, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGTCalendarMSData changed = original;
        c.edit(changed);
        EXPECT_EQ(changed.IsEqual(original), c.equal);
        EXPECT_EQ(original.IsEqual(changed), c.equal);
        EXPECT_EQ(changed == original, c.equal);
    }
}

// Shifts must lie within 0 to 1, have a length and follow each other in time. Touching shifts are
// valid here although GTInsertShift refuses to create them, so data that did not come through the
// insertion may hold them.
TEST(CalendarValidation, RefusesShiftsThatTheArithmeticCannotWalk)
{
    const struct Case {
        const char* name;
        std::vector<SGTShift> shifts;
        bool valid;
    } cases[] = {
        {"no shifts", {}, true},
        {"standard day", {{8 / 24.0, 12 / 24.0}, {13 / 24.0, 17 / 24.0}}, true},
        {"touching", {{0.25, 0.5}, {0.5, 0.75}}, true},
        {"whole day", {{0.0, 1.0}}, true},
        {"overlapping", {{0.25, 0.5}, {0.4, 0.75}}, false},
        {"not in time order", {{0.6, 0.75}, {0.25, 0.5}}, false},
        {"empty", {{0.5, 0.5}}, false},
        {"reversed", {{0.5, 0.25}}, false},
        {"below 0", {{-0.1, 0.25}}, false},
        {"above 1", {{0.5, 1.5}}, false},
        {"not a number", {{kNaN, 0.5}}, false},
        {"infinite", {{0.25, kInf}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SGTCalendarDay day;
        day.working = true;
        day.shifts = c.shifts;
        EXPECT_EQ(GTIsValidCalendarDay(day), c.valid);

        CGTCalendarMSData weekDay;
        weekDay.m_week[4] = day;
        EXPECT_EQ(weekDay.IsValid(), c.valid);
        // A second object, so that a bad excepted day is found by itself and not through the bad
        // week day. The key -20 shows that negative day numbers are allowed.
        CGTCalendarMSData exceptedDay;
        exceptedDay.m_exceptedDays[-20] = day;
        EXPECT_EQ(exceptedDay.IsValid(), c.valid);
    }
}

// Saturday and Sunday carry the same two shifts as the other days; the working flag alone makes
// them free. Code that counts shifts without reading the flag would take them for working days.
TEST(StandardCalendarContent, WorksMondayToFridayWithTwoShiftsOnEveryDay)
{
    CGTCalendarMSData data;
    GTFillStandardCalendar(data);
    const std::vector<SGTShift> shifts = {{8 / 24.0, 12 / 24.0}, {13 / 24.0, 17 / 24.0}};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(data.m_week[i].working, i >= 1 && i <= 5);
        EXPECT_FALSE(data.m_week[i].inherited);
        EXPECT_EQ(data.m_week[i].shifts, shifts);
    }
    EXPECT_TRUE(data.m_exceptedDays.empty());
    EXPECT_EQ(data.m_baseCalendar, kGTNoCalendar);
    EXPECT_TRUE(CGTCalendarMSDataReader(data, nullptr).HasWorkingTime());
}

// Calendar 1 is a standard calendar with Monday 39146 and the day after as holidays; calendar 2
// derives from it and has no values of its own. Add answers the existing record for a known id, so
// the tests call it again to edit a calendar.
class BaseCalendars : public ::testing::Test {
protected:
    void SetUp() override
    {
        CGTCalendarMSData& base = m_table.Add(1);
        GTFillStandardCalendar(base);
        base.SetExceptedDay(kMonday, true); // a holiday of the base calendar
        base.SetExceptedDay(kMonday + 1, true);
        m_table.Add(2).m_baseCalendar = 1; // every week day inherited
    }

    CalendarTable m_table;
};

// The reader was made once, yet it sees the later edit of calendar 2, because it reads the data in
// place. Indexes out of range answer false, 0 or an empty shift.
TEST_F(BaseCalendars, InheritedWeekDaysAnswerWithTheBaseValues)
{
    const auto derived = m_table.Reader(2);
    ASSERT_EQ(derived.GetBaseCalendarData(), m_table.FindCalendarData(1));
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(derived.IsWeekDayInherited(i));
        EXPECT_EQ(derived.IsWeekDayWorking(i), i >= 1 && i <= 5);
        EXPECT_EQ(derived.GetWeekDayShiftCount(i), 2);
        EXPECT_EQ(derived.GetWeekDayShift(i, 1), (SGTShift{13 / 24.0, 17 / 24.0}));
        // With true the reader hands out the calendar's own record even while the day is
        // inherited, hence the comparison of addresses.
        EXPECT_EQ(&derived.GetWeekDayRecord(i, true), &m_table.FindCalendarData(2)->m_week[i]);
    }
    EXPECT_FALSE(derived.IsWeekDayWorking(7));
    EXPECT_EQ(derived.GetWeekDayShiftCount(-1), 0);
    EXPECT_EQ(derived.GetWeekDayShift(1, 2), SGTShift{});
    EXPECT_TRUE(derived.HasWorkingTime());

    // An own record overrides once its inherited flag is clear.
    m_table.Add(2).SetWeekDayWorking(6, true);
    EXPECT_TRUE(derived.IsWeekDayWorking(6));
    EXPECT_FALSE(derived.IsWeekDayInherited(6));
    // A record overrides as a whole. Saturday now works but has no shifts of its own, and the two
    // of the base do not fill the gap.
    EXPECT_EQ(derived.GetWeekDayShiftCount(6), 0);
}

// Excepted days are looked up in the calendar itself, then in its base, and go before the week
// day. That is why Monday has no shifts here, while Wednesday, which is no excepted day, gets two
// from the base's week.
TEST_F(BaseCalendars, ExceptedDaysOfTheBaseBelongToTheDerivedCalendar)
{
    const auto derived = m_table.Reader(2);
    EXPECT_TRUE(derived.IsExceptedDay(kMonday + 0.4));
    EXPECT_FALSE(derived.IsWorkingDate(kMonday + 0.4));
    EXPECT_EQ(derived.FindExceptedDay(kMonday, true), nullptr);
    EXPECT_EQ(derived.GetDateShiftCount(kMonday), 0);
    EXPECT_TRUE(derived.IsWorkingDate(kMonday + 2));
    EXPECT_EQ(derived.GetDateShiftCount(kMonday + 2), 2);
    EXPECT_EQ(derived.GetDateShift(kMonday + 2, 0), (SGTShift{8 / 24.0, 12 / 24.0}));

    // Its own record of the day wins.
    CGTCalendarMSData& own = m_table.Add(2);
    own.SetExceptedDay(kMonday, true);
    own.SetExceptedDayWorking(kMonday, true);
    own.AddExceptedDayShift(kMonday, 0.25, 0.5);
    EXPECT_TRUE(derived.IsExceptedDayWorking(kMonday));
    EXPECT_EQ(derived.GetExceptedDayShiftCount(kMonday), 1);
    EXPECT_EQ(derived.GetExceptedDayShift(kMonday, 0), (SGTShift{0.25, 0.5}));
    EXPECT_EQ(derived.GetExceptedDayShift(kMonday, 1), SGTShift{});
    EXPECT_TRUE(derived.IsWorkingDate(kMonday));
    // The search includes the day it starts from and merges both calendars: 39146 is in both,
    // 39147 in the base alone.
    EXPECT_EQ(derived.NextExceptedDay(39146), 39146);
    EXPECT_EQ(derived.NextExceptedDay(39147), 39147); // the base's
    EXPECT_EQ(derived.NextExceptedDay(39148), std::nullopt);
    EXPECT_EQ(derived.PrevExceptedDay(39200), 39147);
    EXPECT_EQ(derived.PrevExceptedDay(39145), std::nullopt);
}

// The lookup answers null for a deleted calendar, so the derived one stands alone. Its week days
// then count as not inherited although their flags are still set, and the default records leave it
// without working time.
TEST_F(BaseCalendars, ADeletedBaseCountsAsNone)
{
    m_table.Delete(1);
    const auto derived = m_table.Reader(2);
    EXPECT_EQ(derived.GetBaseCalendarData(), nullptr);
    EXPECT_FALSE(derived.IsWeekDayInherited(1));
    EXPECT_FALSE(derived.IsWeekDayWorking(1)); // the own, default record
    EXPECT_FALSE(derived.IsExceptedDay(kMonday));
    EXPECT_FALSE(derived.HasWorkingTime());
    EXPECT_EQ(derived.NextExceptedDay(0), std::nullopt);
}

// Asks whether giving a calendar this base would make a chain without end. A loop further up
// counts too: 4 on top of 5 is refused because 5 and 6 point at each other, though 4 is not part
// of that loop.
TEST_F(BaseCalendars, ChainsThatWouldNeverEndAreRefused)
{
    m_table.Add(3).m_baseCalendar = 2; // 3 -> 2 -> 1
    m_table.Add(4);
    m_table.Add(5).m_baseCalendar = 6; // 5 <-> 6, a loop already there
    m_table.Add(6).m_baseCalendar = 5;
    // The record of 8 points back to 4, which would close a loop with 4 on top of 7. As 8 is
    // deleted the chain stops at 7, so the case expects no cycle.
    m_table.Add(7).m_baseCalendar = 8; // 8 is deleted
    m_table.Add(8).m_baseCalendar = 4;
    m_table.Delete(8);
    const struct Case {
        const char* name;
        int32_t calendar, base;
        bool cycle;
    } cases[] = {
        {"itself", 1, 1, true},
        {"its own derived calendar", 1, 2, true},
        {"two steps up the chain", 1, 3, true},
        {"another root", 1, 4, false},
        {"its base again", 2, 1, false},
        {"none", 1, kGTNoCalendar, false},
        {"a calendar whose chain loops", 4, 5, true},
        {"through a deleted calendar", 4, 7, false},
        {"an unknown calendar", 4, 99, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GTBaseCalendarWouldCycle(m_table, c.calendar, c.base), c.cycle);
    }
}

TEST_F(BaseCalendars, LoadedChainsAreCheckedForLoops)
{
    m_table.Add(3).m_baseCalendar = 2;
    const std::vector<int32_t> sound = {1, 2, 3};
    EXPECT_FALSE(GTBaseCalendarsHaveCycle(m_table, sound));

    m_table.Add(1).m_baseCalendar = 3; // 1 -> 3 -> 2 -> 1
    EXPECT_TRUE(GTBaseCalendarsHaveCycle(m_table, sound));
    // One id is enough to find the loop, since the walk follows bases that are not in the list.
    const std::vector<int32_t> one = {2};
    EXPECT_TRUE(GTBaseCalendarsHaveCycle(m_table, one));

    m_table.Add(1).m_baseCalendar = 1;
    const std::vector<int32_t> self = {1};
    EXPECT_TRUE(GTBaseCalendarsHaveCycle(m_table, self));
}

// Walking the chain anew for each calendar would take about 20,000 * 20,000 / 2 = 200 million
// steps. The last one, 20009, at first names a base that is not in the table, which ends the chain
// without a loop.
TEST_F(BaseCalendars, LongChainsAreWalkedInLinearTime)
{
    // 20,000 calendars in one chain: each check must not walk the chain once per calendar.
    constexpr int32_t kCount = 20000;
    for (int32_t id = 10; id < 10 + kCount; ++id)
        m_table.Add(id).m_baseCalendar = id + 1;
    std::vector<int32_t> ids;
    for (int32_t id = 10; id < 10 + kCount; ++id)
        ids.push_back(id);
    EXPECT_FALSE(GTBaseCalendarsHaveCycle(m_table, ids));
    // From 10 the walk has to go through the whole chain before it meets 20009, the calendar that
    // is to get the new base.
    EXPECT_TRUE(GTBaseCalendarWouldCycle(m_table, 10 + kCount - 1, 10));
    m_table.Add(10 + kCount).m_baseCalendar = 1;
    m_table.Add(10 + kCount).SetWeekDayWorking(2, true);
    EXPECT_TRUE(m_table.Reader(10).IsWeekDayWorking(2));
}

// The week day and Monday are found in calendar 1 before the chain repeats. The Monday a week
// later is in neither calendar, so the search would go round for ever if the reader did not stop
// and answer false.
TEST_F(BaseCalendars, AReaderStopsAtALoopItWasHanded)
{
    m_table.Add(1).m_baseCalendar = 2; // 1 <-> 2, bypassing the refusal
    // Set up before the reader, so that a soft assertion raised by any later step is counted here;
    // the test expects at least one.
    qn::test::SoftAssertCatcher catcher;
    const auto derived = m_table.Reader(2);
    EXPECT_TRUE(derived.IsWeekDayWorking(1));
    EXPECT_TRUE(derived.IsExceptedDay(kMonday));
    EXPECT_FALSE(derived.IsExceptedDay(kMonday + 7));
    EXPECT_GT(catcher.count(), 0);
}

} // namespace
