/*
 * Checks the default calendar, which has one list of intervals shared by the whole week plus a
 * working flag per day, and the conversion between days and duration units. The calendar tests
 * start from the standard week of two intervals and look at what an edit accepts, refuses or
 * reorders. The conversion tests run a table of units and rates in both directions.
 */
#include "model/GTCalendarUnits.h"
#include "model/GTDefaultCalendar.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

TEST(DefaultCalendar, StartsWithTheStandardWeek)
{
    const CGTDefaultCalendar calendar;
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(calendar.IsWorkingDay(i), i >= 1 && i <= 5) << i;
    EXPECT_FALSE(calendar.IsWorkingDay(7));
    EXPECT_FALSE(calendar.IsWorkingDay(-1));
    ASSERT_EQ(calendar.GetIntervalCount(), 2);
    EXPECT_EQ(calendar.GetInterval(0), (SGTShift{8 / 24.0, 12 / 24.0}));
    EXPECT_EQ(calendar.GetInterval(1), (SGTShift{13 / 24.0, 17 / 24.0}));
    // An index outside the list, on either side, answers an empty interval instead of failing.
    EXPECT_EQ(calendar.GetInterval(2), SGTShift{});
    EXPECT_EQ(calendar.GetInterval(-1), SGTShift{});
}

TEST(DefaultCalendar, WorkingDaysOutsideTheWeekAreIgnored)
{
    CGTDefaultCalendar calendar;
    calendar.SetWorkingDay(6, true);
    calendar.SetWorkingDay(7, true);
    calendar.SetWorkingDay(-1, true);
    EXPECT_TRUE(calendar.IsWorkingDay(6));
    EXPECT_FALSE(calendar.IsWorkingDay(7));
}

TEST(DefaultCalendar, AddIntervalAllowsTouchingButNotOverlapping)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct Case {
        const char* name;
        double from, to;
        // AddInterval answers true when it refuses, the opposite of the manager's AddWeekDayShift,
        // which answers true when the shift was added.
        bool refused;
    } cases[] = {
        {"lunch touches both", 12 / 24.0, 13 / 24.0, false},
        {"evening", 18 / 24.0, 20 / 24.0, false},
        {"shorter than 1e-6", 0.9, 0.9 + 5e-7, true},
        {"overlapping the morning", 11 / 24.0, 12.5 / 24.0, true},
        {"around the afternoon", 12.5 / 24.0, 18 / 24.0, true},
        {"reversed", 20 / 24.0, 18 / 24.0, true},
        {"outside the day", 0.9, 1.2, true},
        {"not a number", nan, 0.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new calendar per case, or an accepted interval would stay and could block a later one.
        CGTDefaultCalendar calendar;
        EXPECT_EQ(calendar.AddInterval(c.from, c.to), c.refused);
        EXPECT_EQ(calendar.GetIntervalCount(), c.refused ? 2 : 3);
    }
}

TEST(DefaultCalendar, TheLunchIntervalIsPlacedFirst)
{
    // It goes after the intervals that end strictly before its start, and the morning ends
    // exactly at its start.
    CGTDefaultCalendar calendar;
    ASSERT_FALSE(calendar.AddInterval(12 / 24.0, 13 / 24.0));
    const std::vector<SGTShift> expected = {
        {12 / 24.0, 13 / 24.0}, {8 / 24.0, 12 / 24.0}, {13 / 24.0, 17 / 24.0}};
    // The list is therefore not in time order: lunch comes before the morning. The morning ends at
    // 12:00, which is not strictly before 12:00, so the new interval does not pass it.
    EXPECT_EQ(calendar.GetProp().m_intervals, expected);
    // All three intervals end before 18:00, so this one goes last, at index 3.
    ASSERT_FALSE(calendar.AddInterval(18 / 24.0, 20 / 24.0));
    EXPECT_EQ(calendar.GetInterval(3), (SGTShift{18 / 24.0, 20 / 24.0}));
}

TEST(DurationUnits, ConvertThroughHoursPerDayWeekAndDaysPerMonth)
{
    const struct Case {
        const char* name;
        // Days of 24 hours, not working days: 0.5 is 12 hours, which makes 2 working days at 6
        // hours per day.
        double days;
        int unit;
        // A rate below 1 falls back to its standard value of 8, 40 or 20, so 0 hours per day still
        // turns one day into 24 / 8 = 3. An unknown unit leaves the value unchanged.
        int hoursPerDay, hoursPerWeek, daysPerMonth;
        double value;
    } cases[] = {
        {"minutes", 1.0, GTDurationMinutes, 8, 40, 20, 1440.0},
        {"hours", 0.5, GTDurationHours, 8, 40, 20, 12.0},
        {"days of 8 hours", 1.0, GTDurationDays, 8, 40, 20, 3.0},
        {"days of 6 hours", 0.5, GTDurationDays, 6, 40, 20, 2.0},
        {"weeks of 40 hours", 5.0 / 3.0, GTDurationWeeks, 8, 40, 20, 1.0},
        {"months of 20 days", 160.0 / 24.0, GTDurationMonths, 8, 40, 20, 1.0},
        {"months of 22 days of 7 hours", 7.0 * 22.0 / 24.0, GTDurationMonths, 7, 35, 22, 1.0},
        {"unknown unit", 2.5, 5, 8, 40, 20, 2.5},
        {"hours per day 0", 1.0, GTDurationDays, 0, 40, 20, 3.0},
        {"hours per week 0", 5.0 / 3.0, GTDurationWeeks, 8, 0, 20, 1.0},
        {"days per month 0", 160.0 / 24.0, GTDurationMonths, 8, 40, 0, 1.0},
        {"negative hours per day", 1.0, GTDurationDays, -4, 40, 20, 3.0},
        {"all below 1", 160.0 / 24.0, GTDurationMonths, 0, 0, 0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double value = DaysToUnit(c.days, c.unit, c.hoursPerDay, c.hoursPerWeek, c.daysPerMonth);
        EXPECT_NEAR(value, c.value, 1e-12);
        // Converts the computed value back with the same rates, so the fallbacks must agree in
        // both directions, otherwise the first number would not return.
        EXPECT_NEAR(UnitToDays(value, c.unit, c.hoursPerDay, c.hoursPerWeek, c.daysPerMonth), c.days, 1e-12);
    }
    EXPECT_DOUBLE_EQ(UnitToDays(1.0, GTDurationMonths, 8, 40, 20), 160.0 / 24.0);
}

} // namespace
