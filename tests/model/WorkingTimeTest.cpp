/*
 * Checks the working-time functions against dates and amounts worked out by hand, from adding and
 * subtracting work to the dates and amounts that are refused. Most tests share a fixture with a
 * calendar and a reader over it; a test may change the calendar, and the same reader then answers
 * by the change. Tests with many cases keep them in a table and run it through one loop that names
 * the failing case. The last two tests build their own calendars, one without work in its week and
 * one derived from a base.
 */
#include "model/GTWorkingTime.h"

#include "kernel/QNDateTime.h"
#include "tests/model/CalendarFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace working_time_test {

// Whole numbers are midnights and the fraction is the time of day, so D + 1 + Hours(9) is Tuesday
// 09:00 and D - 3 the Friday before.
constexpr double D = kMonday;
constexpr double kFriday = D + 4;
constexpr double kSaturday = D + 5;
constexpr double kSunday = D + 6;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The standard calendar: Monday to Friday, 08:00-12:00 and 13:00-17:00.
class StandardCalendar : public ::testing::Test {
protected:
    StandardCalendar() { GTFillStandardCalendar(m_data); }

    CGTCalendarMSData m_data;
    // Declared after m_data, which it reads, and made before the constructor's body fills it. It
    // has to see the data as it is at each call, not as it was when the reader was made.
    CGTCalendarMSDataReader m_calendar{m_data, nullptr};
};

TEST_F(StandardCalendar, AddAndSubtractWork)
{
    // Friday 16:00 plus two hours uses one hour up to 17:00 and the other on Monday from 08:00,
    // giving D + 7 at 09:00. Work of 10/3 days is 80 hours, ten working days, so from Monday 08:00
    // it ends on D + 11, the Friday of the second week. Work used up exactly at a shift's end
    // stays at that end.
    const struct Case {
        const char* name;
        bool add;
        double date, work, expected;
    } cases[] = {
        {"one working day from Monday morning", true, D + Hours(8), 1.0 / 3.0, D + Hours(17)},
        {"past the end of Monday", true, D + Hours(17), Hours(1), D + 1 + Hours(9)},
        {"Friday 16:00 plus one hour", true, kFriday + Hours(16), Hours(1), kFriday + Hours(17)},
        {"Friday 16:00 plus two hours", true, kFriday + Hours(16), Hours(2), D + 7 + Hours(9)},
        {"across lunch", true, D + Hours(11), Hours(2), D + Hours(14)},
        {"from a weekend", true, kSaturday + Hours(10), Hours(1), D + 7 + Hours(9)},
        {"two weeks", true, D + Hours(8), 10.0 / 3.0, D + 11 + Hours(17)},
        {"within the tolerance is nothing", true, D + Hours(9), 0.000005, D + Hours(9)},
        {"Monday 08:00 minus one hour", false, D + Hours(8), Hours(1), D - 3 + Hours(16)},
        {"back to the morning's start", false, D + Hours(12), Hours(4), D + Hours(8)},
        {"back across lunch", false, D + Hours(14), Hours(2), D + Hours(11)},
        {"back two weeks", false, D + 14 + Hours(17), 10.0 / 3.0, D + 1 + Hours(8)},
        {"negative work subtracts", true, D + Hours(8), -Hours(1), D - 3 + Hours(16)},
        {"negative work adds", false, kFriday + Hours(16), -Hours(2), D + 7 + Hours(9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double out = 0.0;
        const bool ok = c.add ? WorkingTimeAdd(m_calendar, c.date, c.work, out, nullptr)
                              : WorkingTimeSubtract(m_calendar, c.date, c.work, out, nullptr);
        EXPECT_TRUE(ok);
        // Fine enough for the tolerance case: 1e-9 days is about 0.09 milliseconds, while adding
        // its 0.000005 days of work would move the date by 0.43 seconds.
        EXPECT_NEAR(out, c.expected, 1e-9);
    }
}

TEST_F(StandardCalendar, IntervalsPassedAreHandedToTheMap)
{
    TGTWorkIntervalMap intervals;
    double out = 0.0;
    ASSERT_TRUE(WorkingTimeAdd(m_calendar, D + Hours(8), 1.0 / 3.0, out, &intervals));
    ASSERT_EQ(intervals.size(), 2u);
    EXPECT_NEAR(intervals.begin()->first, D + Hours(8), 1e-9);
    EXPECT_NEAR(intervals.begin()->second, D + Hours(12), 1e-9);
    EXPECT_NEAR(intervals.rbegin()->first, D + Hours(13), 1e-9);
    EXPECT_NEAR(intervals.rbegin()->second, D + Hours(17), 1e-9);

    // Subtracting walks backwards and ends its last interval where the work runs out.
    intervals.clear();
    ASSERT_TRUE(WorkingTimeSubtract(m_calendar, D + Hours(14), Hours(2), out, &intervals));
    // The map is ordered by start, so begin() is 11:00-12:00 although the walk backwards meets
    // 13:00-14:00 first.
    ASSERT_EQ(intervals.size(), 2u);
    EXPECT_NEAR(intervals.begin()->first, D + Hours(11), 1e-9);
    EXPECT_NEAR(intervals.begin()->second, D + Hours(12), 1e-9);
    EXPECT_NEAR(intervals.rbegin()->first, D + Hours(13), 1e-9);
    EXPECT_NEAR(intervals.rbegin()->second, D + Hours(14), 1e-9);

    // A start already in the map keeps its first end.
    intervals = {{D + Hours(8), D + Hours(9)}};
    ASSERT_TRUE(WorkingTimeBetween(m_calendar, D + Hours(8), D + Hours(10), out, &intervals));
    EXPECT_NEAR(intervals.at(D + Hours(8)), D + Hours(9), 1e-9);
}

TEST_F(StandardCalendar, WorkBetweenTwoDates)
{
    // Friday 16:00 to Monday 09:00 holds one hour on each side of the weekend. Ten weeks at 5/3
    // days each give 50/3. An end earlier than the start by 0.000005 counts as equal and is
    // accepted; one an hour earlier is refused.
    const struct Case {
        const char* name;
        double from, to;
        bool ok;
        double work;
    } cases[] = {
        {"one working day", D + Hours(8), D + Hours(17), true, 1.0 / 3.0},
        {"inside the lunch break", D + Hours(12.5), D + Hours(12.7), true, 0.0},
        {"equal within the tolerance", D + Hours(9), D + Hours(9) - 0.000005, true, 0.0},
        {"later than the end", D + Hours(10), D + Hours(9), false, 0.0},
        {"a whole week", D, D + 7, true, 5.0 / 3.0},
        {"over a weekend", kFriday + Hours(16), D + 7 + Hours(9), true, Hours(2)},
        {"ten weeks and a bit", D + Hours(10), D + 70 + Hours(10), true, 50.0 / 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at -1 so that the zeros have to be written by the call, also in the refused case.
        double out = -1.0;
        EXPECT_EQ(WorkingTimeBetween(m_calendar, c.from, c.to, out, nullptr), c.ok);
        EXPECT_NEAR(out, c.work, 1e-9);
    }
}

TEST_F(StandardCalendar, NextAndPreviousWorkingMoments)
{
    // Both ends of a shift count as working: 12:00 stays when looking forward and 13:00 when
    // looking back. A moment 1e-11 days off, under a microsecond, is still taken as the end
    // itself, while a full second off goes to the other shift.
    const struct Case {
        const char* name;
        bool next;
        double date, expected;
    } cases[] = {
        {"Saturday 10:00", true, kSaturday + Hours(10), D + 7 + Hours(8)},
        {"end of the morning shift is working", true, D + Hours(12), D + Hours(12)},
        {"lunch goes to the afternoon", true, D + Hours(12.5), D + Hours(13)},
        {"before work", true, D + Hours(6), D + Hours(8)},
        {"after work", true, D + Hours(18), D + 1 + Hours(8)},
        {"Sunday 10:00 back", false, kSunday + Hours(10), kFriday + Hours(17)},
        {"start of the afternoon shift is working", false, D + Hours(13), D + Hours(13)},
        {"lunch goes back to the morning", false, D + Hours(12.5), D + Hours(12)},
        {"just before the afternoon shift, by rounding", false, D + Hours(13) - 1e-11, D + Hours(13) - 1e-11},
        {"just after the morning shift, by rounding", true, D + Hours(12) + 1e-11, D + Hours(12) + 1e-11},
        {"a second before the afternoon shift", false, D + Hours(13) - 1.0 / 86400, D + Hours(12)},
        {"a second after the morning shift", true, D + Hours(12) + 1.0 / 86400, D + Hours(13)},
        {"before work back", false, D + Hours(7), kFriday - 7 + Hours(17)},
        // -0.5 belongs to day 0, a Saturday, not to the Friday before it.
        {"negative date uses the truncated day", true, -0.5, 2 + Hours(8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double out = c.next ? WorkingTimeNext(m_calendar, c.date) : WorkingTimePrev(m_calendar, c.date);
        // Exact, so the moments off by rounding must come back unchanged and not be drawn to the
        // shift's end.
        EXPECT_EQ(out, c.expected);
    }
}

// Where work that starts at a moment begins: a shift's end belongs to the next shift.
TEST_F(StandardCalendar, NextStartCarriesTheEndOfAShiftToTheNextShift)
{
    // Where WorkingTimeNext leaves 12:00 alone, this function moves it to 13:00. A moment 1e-11
    // days before 17:00 already counts as the end of the day and goes to the next morning; a
    // minute before it does not.
    const struct Case {
        const char* name;
        double date, expected;
    } cases[] = {
        {"Friday 17:00 goes to Monday", kFriday + Hours(17), D + 7 + Hours(8)},
        {"end of the morning shift goes to the afternoon", D + Hours(12), D + Hours(13)},
        {"just before the day's end, by rounding", D + Hours(17) - 1e-11, D + 1 + Hours(8)},
        {"a minute before the day's end still works", D + Hours(17) - 1.0 / 1440, D + Hours(17) - 1.0 / 1440},
        {"inside a shift stays", D + Hours(10), D + Hours(10)},
        {"start of a shift stays", D + Hours(13), D + Hours(13)},
        {"lunch goes to the afternoon", D + Hours(12.5), D + Hours(13)},
        {"Saturday goes to Monday", kSaturday + Hours(10), D + 7 + Hours(8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WorkingTimeNextStart(m_calendar, c.date), c.expected);
    }
    m_data.SetExceptedDay(D + 7, true); // the next Monday off
    EXPECT_EQ(WorkingTimeNextStart(m_calendar, kFriday + Hours(17)), D + 8 + Hours(8));
}

TEST_F(StandardCalendar, DayStartEndAndWorkInDay)
{
    bool works = true;
    // The result is a time of day, not a date, and 0.0 for a day off; the flag tells that apart
    // from a shift that begins at midnight.
    EXPECT_EQ(WorkingTimeDayStart(m_calendar, kSaturday + 0.5, &works), 0.0);
    EXPECT_FALSE(works);
    EXPECT_EQ(WorkingTimeDayEnd(m_calendar, kSaturday + 0.5, &works), 0.0);
    EXPECT_FALSE(works);
    EXPECT_DOUBLE_EQ(WorkingTimeDayStart(m_calendar, D + 0.9, &works), 1.0 / 3.0);
    EXPECT_TRUE(works);
    EXPECT_DOUBLE_EQ(WorkingTimeDayEnd(m_calendar, D + 0.1), Hours(17));
    EXPECT_EQ(WorkingTimeDayStart(m_calendar, kNaN, &works), 0.0);
    EXPECT_FALSE(works);

    // A bound counts only when its flag is set, so the zeros beside false are ignored. From 10:00
    // to 15:00 there are 2 hours before lunch and 2 after it. Bounds outside the day cut nothing
    // off.
    const struct Case {
        const char* name;
        double low, high;
        bool useLow, useHigh;
        double work;
    } cases[] = {
        {"whole day", 0, 0, false, false, Hours(8)},
        {"10:00 to 15:00", D + Hours(10), D + Hours(15), true, true, Hours(4)},
        {"from 10:00", D + Hours(10), 0, true, false, Hours(6)},
        {"until 09:00", 0, D + Hours(9), false, true, Hours(1)},
        {"lunch only", D + Hours(12), D + Hours(13), true, true, 0.0},
        {"bounds of other days", D - 1, D + 2, true, true, Hours(8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(WorkingTimeInDay(m_calendar, D + 0.5, c.low, c.high, c.useLow, c.useHigh), c.work, 1e-9);
    }
    EXPECT_EQ(WorkingTimeInDay(m_calendar, kSunday, 0, 0, false, false), 0.0);
}

TEST_F(StandardCalendar, ExceptedNonWorkingDaysAreSkipped)
{
    m_data.SetExceptedDay(D + 1, true); // Tuesday off
    double out = 0.0;
    ASSERT_TRUE(WorkingTimeAdd(m_calendar, D + Hours(17), Hours(1), out, nullptr));
    EXPECT_NEAR(out, D + 2 + Hours(9), 1e-9);
    ASSERT_TRUE(WorkingTimeSubtract(m_calendar, D + 2 + Hours(8), Hours(1), out, nullptr));
    EXPECT_NEAR(out, D + Hours(16), 1e-9);
    ASSERT_TRUE(WorkingTimeBetween(m_calendar, D + Hours(8), D + 2 + Hours(17), out, nullptr));
    EXPECT_NEAR(out, 2.0 / 3.0, 1e-9);
    EXPECT_NEAR(WorkingTimeNext(m_calendar, D + 1 + Hours(10)), D + 2 + Hours(8), 1e-9);
    EXPECT_NEAR(WorkingTimePrev(m_calendar, D + 1 + Hours(10)), D + Hours(17), 1e-9);

    // A working excepted day on a Saturday, with its own hours.
    m_data.SetExceptedDay(kSaturday, true);
    // SetExceptedDay alone makes a day off, as with Tuesday above; it takes the flag and a shift
    // to give the day work. Friday then supplies one hour and Saturday's 09:00-11:00 the other,
    // ending at 10:00.
    m_data.SetExceptedDayWorking(kSaturday, true);
    m_data.AddExceptedDayShift(kSaturday, Hours(9), Hours(11));
    ASSERT_TRUE(WorkingTimeAdd(m_calendar, kFriday + Hours(16), Hours(2), out, nullptr));
    EXPECT_NEAR(out, kSaturday + Hours(10), 1e-9);
    EXPECT_NEAR(WorkingTimeDayStart(m_calendar, kSaturday), Hours(9), 1e-9);
}

TEST_F(StandardCalendar, RefusesAmountsAndDatesItCannotWalk)
{
    // An amount can be finite and still too large: 2e6 days of work at 5/3 a week would take 1.2
    // million weeks, some 8.4 million days, far past the year 9999.
    const struct Case {
        const char* name;
        double date, work;
    } cases[] = {
        {"work not a number", D + Hours(9), kNaN},
        {"infinite work", D + Hours(9), kInf},
        {"minus infinite work", D + Hours(9), -kInf},
        {"more work than days are left", D + Hours(9), 1e12},
        {"more work back than days are left", D + Hours(9), -1e12},
        {"work that runs past 9999", D + Hours(9), 2e6},
        {"date not a number", kNaN, Hours(1)},
        {"infinite date", kInf, Hours(1)},
        {"date beyond 9999", 1e12, Hours(1)},
        {"date before year 100", -1e7, Hours(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool add : {true, false}) {
            // A value that no case expects, so the start date found in out afterwards must have
            // been put there by the refused call.
            double out = 12345.0;
            const bool ok = add ? WorkingTimeAdd(m_calendar, c.date, c.work, out, nullptr)
                                : WorkingTimeSubtract(m_calendar, c.date, c.work, out, nullptr);
            EXPECT_FALSE(ok);
            if (std::isnan(c.date))
                EXPECT_TRUE(std::isnan(out));
            else
                EXPECT_EQ(out, c.date);
        }
        // A refused walk hands no intervals out, however far it would have gone.
        TGTWorkIntervalMap intervals;
        double out = 0.0;
        EXPECT_FALSE(WorkingTimeAdd(m_calendar, c.date, c.work, out, &intervals));
        EXPECT_FALSE(WorkingTimeSubtract(m_calendar, c.date, c.work, out, &intervals));
        EXPECT_TRUE(intervals.empty());
    }
    double work = -1.0;
    EXPECT_FALSE(WorkingTimeBetween(m_calendar, D, kNaN, work, nullptr));
    EXPECT_EQ(work, 0.0);
    EXPECT_FALSE(WorkingTimeBetween(m_calendar, -kInf, D, work, nullptr));
    // These two return only a date and have no flag to report a refusal with, so they hand back
    // the date they were given.
    EXPECT_TRUE(std::isnan(WorkingTimeNext(m_calendar, kNaN)));
    EXPECT_EQ(WorkingTimePrev(m_calendar, 1e12), 1e12);
}

TEST(WorkingTime, ACalendarWithoutWorkingTimeAnswersFalse)
{
    CGTCalendarMSData data;
    GTFillStandardCalendar(data);
    for (int i = 0; i < 7; ++i)
        data.SetWeekDayWorking(i, false);
    // A working excepted day does not give the calendar working time.
    data.SetExceptedDay(D, true);
    data.SetExceptedDayWorking(D, true);
    data.AddExceptedDayShift(D, 0.25, 0.5);
    const CGTCalendarMSDataReader calendar(data, nullptr);
    ASSERT_FALSE(calendar.HasWorkingTime());
    double out = 0.0;
    EXPECT_FALSE(WorkingTimeAdd(calendar, D, 0.1, out, nullptr));
    EXPECT_EQ(out, D);
    EXPECT_FALSE(WorkingTimeSubtract(calendar, D, 0.1, out, nullptr));
    EXPECT_EQ(out, D);
    EXPECT_FALSE(WorkingTimeBetween(calendar, D, D + 1, out, nullptr));
    EXPECT_EQ(out, 0.0);
    // The excepted day's shift begins at 0.25, later on the same day, yet the date comes back as
    // it was: with no work in the week, that shift is left out of account here too.
    EXPECT_EQ(WorkingTimeNext(calendar, D + 0.1), D + 0.1);
    EXPECT_EQ(WorkingTimePrev(calendar, D + 0.1), D + 0.1);
    // Zero work needs no working time.
    EXPECT_TRUE(WorkingTimeAdd(calendar, D, 0.0, out, nullptr));
}

TEST(WorkingTime, ADerivedCalendarWorksByItsBase)
{
    CalendarTable table;
    GTFillStandardCalendar(table.Add(1));
    // The second Add(1) has to hand back the calendar already filled: the Wednesday 09:00 expected
    // below needs the base's hours as well as its holiday.
    table.Add(1).SetExceptedDay(D + 1, true);
    CGTCalendarMSData& derived = table.Add(2);
    derived.m_baseCalendar = 1;
    derived.SetWeekDayWorking(6, true); // Saturday works 09:00-12:00
    derived.AddWeekDayShift(6, Hours(9), Hours(12));
    const auto calendar = table.Reader(2);
    double out = 0.0;
    ASSERT_TRUE(WorkingTimeAdd(calendar, D + Hours(17), Hours(1), out, nullptr));
    EXPECT_NEAR(out, D + 2 + Hours(9), 1e-9); // the base's Tuesday holiday
    ASSERT_TRUE(WorkingTimeAdd(calendar, kFriday + Hours(16), Hours(2), out, nullptr));
    EXPECT_NEAR(out, kSaturday + Hours(10), 1e-9);

    // The reader made before the deletion is used again, so the base has to be looked up at the
    // time of the call. From Monday 17:00 the next work is then Saturday from 09:00, and one hour
    // ends at 10:00.
    table.Delete(1); // now only Saturday's own hours remain
    ASSERT_TRUE(WorkingTimeAdd(calendar, D + Hours(17), Hours(1), out, nullptr));
    EXPECT_NEAR(out, kSaturday + Hours(10), 1e-9);
}

} // namespace working_time_test
