/*
 * Exercises the conversion between day numbers and calendar fields, the stepping of a day number
 * by time units, and the formatting of dates. A day number counts days from 1899-12-30, with the
 * time of day as its fraction. Many expected values are themselves built by the code under test
 * through DayNumber, so the tables of literal numbers and the walk over the whole calendar carry
 * the rest. Two scope guards change state shared by the whole process, the TZ variable and the
 * installed formatter, and must be destroyed before the next test relies on either.
 */
#include "kernel/QNDateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace {

// dayOfWeek is not filled in here, so the number has to come out right from the other six fields.
double DayNumber(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    CQNDateTime date;
    date.year = year;
    date.month = month;
    date.day = day;
    date.hour = hour;
    date.minute = minute;
    date.second = second;
    return date.GetDayNumber();
}

// Before the origin the fraction still counts forward from midnight: -1.25 is day -1, 1899-12-29,
// at 06:00, not 18:00 of the day before. That makes -0.5 and 0.5 the same moment, noon of day 0.
// Rounding to whole seconds does not carry into the date: 0.999999 is 86399.91 seconds, which
// becomes 24:00:00 of the same day. Weekdays run from 0 for Sunday.
TEST(DateTime, SplitsDayNumbersIntoFields)
{
    const struct Case {
        const char* name;
        double dayNumber;
        int year, month, day, hour, minute, second, dayOfWeek;
    } cases[] = {
        {"origin", 0.0, 1899, 12, 30, 0, 0, 0, 6},
        {"next day", 1.0, 1899, 12, 31, 0, 0, 0, 0},
        {"first of 1900", 2.0, 1900, 1, 1, 0, 0, 0, 1},
        {"no leap day in 1900", 61.0, 1900, 3, 1, 0, 0, 0, 4},
        {"2000", 36526.0, 2000, 1, 1, 0, 0, 0, 6},
        {"leap day 2000", 36585.0, 2000, 2, 29, 0, 0, 0, 2},
        {"noon", 0.5, 1899, 12, 30, 12, 0, 0, 6},
        {"last second rounds to hour 24", 0.999999, 1899, 12, 30, 24, 0, 0, 6},
        {"before the origin", -1.25, 1899, 12, 29, 6, 0, 0, 5},
        {"fraction before the origin's day", -0.5, 1899, 12, 30, 12, 0, 0, 6},
        {"last supported day", 2958465.0, 9999, 12, 31, 0, 0, 0, 5},
        {"first supported day", -657434.0, 100, 1, 1, 0, 0, 0, 5},
        {"seconds round to the nearest", 39146.0 + (3600.0 * 9 + 60.0 * 30 + 15.6) / 86400.0, 2007, 3, 5, 9, 30, 16, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQNDateTime date;
        // A refused number ends the whole test here, so the fields below are compared only after a
        // successful split.
        ASSERT_TRUE(date.SetDayNumber(c.dayNumber));
        EXPECT_EQ(date.year, c.year);
        EXPECT_EQ(date.month, c.month);
        EXPECT_EQ(date.day, c.day);
        EXPECT_EQ(date.hour, c.hour);
        EXPECT_EQ(date.minute, c.minute);
        EXPECT_EQ(date.second, c.second);
        EXPECT_EQ(date.dayOfWeek, c.dayOfWeek);
    }
}

// On a negative day the time has to be subtracted: 1899-12-29 06:00 gives -1 - 0.25 = -1.25, while
// adding it would give -0.75, a time on day 0. Hour 24 simply counts as a full day, which turns
// 0.999999 into 1.0.
TEST(DateTime, BuildsTheDayNumberBack)
{
    CQNDateTime date;
    ASSERT_TRUE(date.SetDayNumber(-1.25));
    EXPECT_DOUBLE_EQ(date.GetDayNumber(), -1.25);
    ASSERT_TRUE(date.SetDayNumber(36526.75));
    EXPECT_DOUBLE_EQ(date.GetDayNumber(), 36526.75);
    ASSERT_TRUE(date.SetDayNumber(0.999999));
    EXPECT_DOUBLE_EQ(date.GetDayNumber(), 1.0); // 24:00 of the same day
}

// Walks every day from 0100-01-01 to 9999-12-31 with a plain calendar counter and checks that
// both directions of the Julian-day conversion agree with it.
TEST(DateTime, EveryDayOfTheSupportedRangeConvertsBothWays)
{
    const auto isLeap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
    const int monthLength[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The counter starts at 0100-01-01, a Friday, and from there on takes nothing from the code
    // under test.
    int year = 100, month = 1, day = 1, dayOfWeek = 5;
    for (int n = -657434; n <= 2958465; ++n) {
        CQNDateTime date;
        ASSERT_TRUE(date.SetDayNumber(n));
        // The fields are compared in one condition, and FAIL leaves the test at the first
        // mismatch; with over 3.6 million days, one early error would otherwise be reported again
        // and again. Whole day numbers are exact in a double, so the comparison with n needs no
        // tolerance.
        if (date.year != year || date.month != month || date.day != day || date.dayOfWeek != dayOfWeek
            || date.GetDayNumber() != n) {
            FAIL() << "day " << n << " gave " << date.year << "-" << date.month << "-" << date.day << " ("
                   << date.dayOfWeek << "), expected " << year << "-" << month << "-" << day << " (" << dayOfWeek
                   << ")";
        }
        dayOfWeek = (dayOfWeek + 1) % 7;
        // The table holds 28 for February, so the leap day is added here; 1900 gets 28 days and
        // 2000 gets 29.
        const int length = month == 2 && isLeap(year) ? 29 : monthLength[month - 1];
        if (++day > length) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
}

// NaN, the infinities and numbers too large for a 32-bit int cannot be turned into a day. The year
// is set beforehand to show that a refusal also wipes what the object held, instead of leaving a
// stale date behind.
TEST(DateTime, RefusesDayNumbersItCannotSplit)
{
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), 1e12, -3e9};
    for (double x : bad) {
        SCOPED_TRACE(x);
        CQNDateTime date;
        date.year = 2000;
        EXPECT_FALSE(date.SetDayNumber(x));
        EXPECT_EQ(date.year, 0);
        EXPECT_EQ(date.month, 0);
    }
}

TEST(DateTime, ClearZeroesEveryField)
{
    CQNDateTime date;
    ASSERT_TRUE(date.SetDayNumber(39146.5));
    date.Clear();
    // None of the fields is expected to be negative, so one sum of 0 stands for seven zeros.
    EXPECT_EQ(date.year + date.month + date.day + date.hour + date.minute + date.second + date.dayOfWeek, 0);
}

// Sets TZ for one test and puts the old value back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        // The old value is copied into a string first, because the pointer from getenv may no
        // longer be valid after setenv.
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        // The C library picks up the changed variable here; without the call, local time
        // conversions could go on using the former zone.
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was not set at all, which differs from being set to an empty string; the
    // destructor then removes the variable instead of writing one.
    std::optional<std::string> m_old;
};

// Seconds since 1970 are the days since then times 86400: 2026-12-14 is day 46370, so 46370 -
// 25569 = 20801 days, or 1797206400 seconds, before the hour is added.
std::time_t UtcMoment(int year, int month, int day, int hour)
{
    const double unixEpoch = 25569.0; // 1970-01-01
    return static_cast<std::time_t>(std::llround((DayNumber(year, month, day) - unixEpoch) * 86400.0)) + hour * 3600;
}

// At 12:00 UTC it is 02:00 on the 15th in the eastern zone, and at 05:00 UTC it is 19:00 on the
// 13th in the western one. The hour is set to 7 beforehand to show that SetToday also clears the
// time.
TEST(DateTime, TodayIsTheLocalDate)
{
    const struct Case {
        const char* zone;
        int utcHour;
        int year, month, day, dayOfWeek;
    } cases[] = {
        {"UTC0", 12, 2026, 12, 14, 1},
        {"UTC-14", 12, 2026, 12, 15, 2}, // 14 hours east of UTC: already tomorrow
        {"UTC+10", 5, 2026, 12, 13, 0},  // 10 hours west: still yesterday
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        // Lives for one pass of the loop, so the former zone is back before the next case sets its
        // own.
        ScopedTimeZone zone(c.zone);
        CQNDateTime today;
        today.hour = 7;
        today.SetToday(UtcMoment(2026, 12, 14, c.utcHour));
        EXPECT_EQ(today.year, c.year);
        EXPECT_EQ(today.month, c.month);
        EXPECT_EQ(today.day, c.day);
        EXPECT_EQ(today.dayOfWeek, c.dayOfWeek);
        EXPECT_EQ(today.hour + today.minute + today.second, 0);
    }
}

// The date first drops to the start of the unit it lies in, then moves by count units, so a count
// of 0 only finds that start. Two quarters back from 2007-02-15 go by way of 2007-01-01 to
// 2006-07-01. Ten-day periods start on the 1st, 11th and 21st, the third one running to the
// month's end. An hour after -1.25 is 07:00 of the same day, about -1.2917: later in time, yet the
// smaller number. An unknown unit or a step out of range leaves the date untouched, its time
// included.
TEST(AddTimeUnits, MovesToTheUnitStartAndSteps)
{
    const double noDate = std::numeric_limits<double>::quiet_NaN();
    const struct Case {
        const char* name;
        int unit, count, firstDayOfWeek;
        double from, expected;
    } cases[] = {
        {"month back over a year", QNTimeUnitMonth, -3, 0, DayNumber(2007, 2, 15, 10), DayNumber(2006, 11, 1)},
        {"month forward over a year", QNTimeUnitMonth, 13, 0, DayNumber(2007, 12, 31), DayNumber(2009, 1, 1)},
        {"quarter start", QNTimeUnitQuarter, 0, 0, DayNumber(2007, 5, 15), DayNumber(2007, 4, 1)},
        {"quarter back", QNTimeUnitQuarter, -2, 0, DayNumber(2007, 2, 15), DayNumber(2006, 7, 1)},
        {"half-year", QNTimeUnitHalfYear, 1, 0, DayNumber(2007, 8, 10), DayNumber(2008, 1, 1)},
        {"half-year back", QNTimeUnitHalfYear, -1, 0, DayNumber(2007, 8, 10), DayNumber(2007, 1, 1)},
        {"year", QNTimeUnitYear, 1, 0, DayNumber(2007, 7, 4, 10, 30), DayNumber(2008, 1, 1)},
        {"year back", QNTimeUnitYear, -8, 0, DayNumber(2007, 1, 1), DayNumber(1999, 1, 1)},
        {"ten days into the next month", QNTimeUnitTenDays, 1, 0, DayNumber(2007, 1, 25), DayNumber(2007, 2, 1)},
        {"ten days back into the previous month", QNTimeUnitTenDays, -1, 0, DayNumber(2007, 3, 5),
         DayNumber(2007, 2, 21)},
        {"day 31 belongs to the third period", QNTimeUnitTenDays, 0, 0, DayNumber(2007, 1, 31), DayNumber(2007, 1, 21)},
        {"ten days back over a year", QNTimeUnitTenDays, -4, 0, DayNumber(2007, 1, 15), DayNumber(2006, 12, 1)},
        {"week from Sunday, weeks start Monday", QNTimeUnitWeek, 0, 1, DayNumber(2007, 3, 11, 15),
         DayNumber(2007, 3, 5)},
        {"week, weeks start Sunday", QNTimeUnitWeek, 1, 0, DayNumber(2007, 3, 7), DayNumber(2007, 3, 11)},
        {"day", QNTimeUnitDay, 2, 0, DayNumber(2007, 3, 11, 18), DayNumber(2007, 3, 13)},
        {"day back", QNTimeUnitDay, -1, 0, DayNumber(2007, 3, 1, 18), DayNumber(2007, 2, 28)},
        {"day start before 1899-12-30", QNTimeUnitDay, 0, 0, -1.25, -1.0},
        {"day forward from a time before 1899-12-30", QNTimeUnitDay, 1, 0, -1.75, 0.0},
        {"day from the last second, which rounds to 24:00", QNTimeUnitDay, 1, 0, 0.999999, 1.0},
        {"day past the last supported day", QNTimeUnitDay, 1, 0, DayNumber(9999, 12, 31, 20), 2958466.0},
        {"day before the first supported day", QNTimeUnitDay, -1, 0, -657434.5, -657435.0},
        {"day far beyond the supported days", QNTimeUnitDay, 3, 0, 4000000.5, 4000003.0},
        {"hour", QNTimeUnitHour, 1, 0, DayNumber(2007, 3, 11, 18, 45, 30), DayNumber(2007, 3, 11, 19)},
        {"hour back", QNTimeUnitHour, -2, 0, DayNumber(2007, 3, 11, 18, 45, 30), DayNumber(2007, 3, 11, 16)},
        {"minute drops the seconds", QNTimeUnitMinute, 30, 0, DayNumber(2007, 3, 11, 18, 45, 30),
         DayNumber(2007, 3, 11, 19, 15)},
        {"hour before 1899-12-30 moves later", QNTimeUnitHour, 1, 0, -1.25, DayNumber(1899, 12, 29, 7)},
        {"hour across 1899-12-30 backwards", QNTimeUnitHour, -1, 0, DayNumber(1899, 12, 30, 0, 30),
         DayNumber(1899, 12, 29, 23)},
        {"minute just before 1899-12-30", QNTimeUnitMinute, 1, 0, DayNumber(1899, 12, 29, 23, 59),
         DayNumber(1899, 12, 30)},
        {"unknown unit", 9, 3, 0, DayNumber(2007, 3, 11, 18, 45, 30), DayNumber(2007, 3, 11, 18, 45, 30)},
        {"unsplittable date", QNTimeUnitDay, 1, 0, noDate, noDate},
        {"a step beyond the day range", QNTimeUnitYear, 2000000000, 0, DayNumber(2007, 3, 11, 18),
         DayNumber(2007, 3, 11, 18)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double x = c.from;
        AddTimeUnits(c.unit, c.count, x, c.firstDayOfWeek);
        // NaN never compares equal, not even to itself, so this case needs its own check. The
        // tolerance for the others, 1e-9 of a day, is under a tenth of a millisecond.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(x));
        else
            EXPECT_NEAR(x, c.expected, 1e-9);
    }
}

// The time of day alone must be the one the full split gives, rounding and refusals included.
TEST(DateTime, TimeOfDayIsTheSplitsTime)
{
    const double cases[] = {0.0, 0.5, 0.999999, -1.25, -0.5, 36526.75, 2958465.999999, -657434.25,
                            39146.0 + (3600.0 * 9 + 60.0 * 30 + 15.6) / 86400.0, 1e12, -3e9,
                            std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    for (double x : cases) {
        SCOPED_TRACE(x);
        CQNDateTime date;
        const bool split = date.SetDayNumber(x);
        // No time of day is negative, so a call that reports success without writing a result
        // would show up in the comparison below.
        double time = -1.0;
        ASSERT_EQ(QNTimeOfDay(x, time), split);
        if (split) {
            // The comparison is exact, so both ways must round to the same second. For 0.999999
            // the result is 1.0, since hour 24 is kept, and for -1.25 it is 0.25.
            EXPECT_EQ(time, (3600.0 * date.hour + 60.0 * date.minute + date.second) / 86400.0);
        }
    }
}

// Ten-day periods are stepped as a running index; stepping n at once must land where n single
// steps do.
TEST(AddTimeUnits, TenDayStepsAddUp)
{
    for (double start : {DayNumber(2007, 1, 5), DayNumber(2007, 2, 28, 12), DayNumber(2008, 12, 31)}) {
        for (int n = -40; n <= 40; ++n) {
            double once = start;
            AddTimeUnits(QNTimeUnitTenDays, n, once, 0);
            double stepwise = start;
            // Moves to the start of the period without stepping. With n at 0 the loop below does
            // nothing, and the unmoved start date would differ from the result of the single call.
            AddTimeUnits(QNTimeUnitTenDays, 0, stepwise, 0);
            for (int i = 0; i < std::abs(n); ++i)
                AddTimeUnits(QNTimeUnitTenDays, n > 0 ? 1 : -1, stepwise, 0);
            EXPECT_EQ(once, stepwise) << "start " << start << " n " << n;
        }
    }
}

// Copies the date it is handed into a variable of the test, which has to outlive the formatter.
class RecordingFormatter final : public IQNDateFormatter {
public:
    explicit RecordingFormatter(CQNDateTime* seen) : m_seen(seen) {}
    std::u16string FormatDate(const CQNDateTime& date, int style) const override
    {
        *m_seen = date;
        return style == QNDateStyleLong ? u"long" : u"short";
    }

private:
    CQNDateTime* m_seen;
};

// Installs a formatter for one test and puts the previous one back.
class ScopedFormatter {
public:
    // Takes over the formatter that was installed until now and holds it until the destructor
    // hands it back. A null pointer selects the built-in formatter.
    explicit ScopedFormatter(std::unique_ptr<IQNDateFormatter> formatter)
        : m_previous(SetDateFormatter(std::move(formatter)))
    {
    }
    ~ScopedFormatter() { SetDateFormatter(std::move(m_previous)); }

private:
    std::unique_ptr<IQNDateFormatter> m_previous;
};

TEST(FormatDate, HandsTheDateWithoutTimeToTheInstalledFormatter)
{
    // Declared ahead of the guard and so destroyed after it; the formatter's pointer stays valid
    // for as long as it is installed.
    CQNDateTime seen;
    ScopedFormatter scope(std::make_unique<RecordingFormatter>(&seen));
    std::u16string text;
    FormatDate(text, QNDateStyleShort, DayNumber(2026, 12, 14, 15, 20));
    EXPECT_EQ(text, u"short");
    EXPECT_EQ(seen.year, 2026);
    EXPECT_EQ(seen.month, 12);
    EXPECT_EQ(seen.day, 14);
    EXPECT_EQ(seen.dayOfWeek, 1);
    // The day number carried 15:20, so the time must have been removed before the formatter was
    // called.
    EXPECT_EQ(seen.hour + seen.minute + seen.second, 0);

    FormatDate(text, QNDateStyleLong, 0.0);
    EXPECT_EQ(text, u"long");
    FormatDate(text, 7, 0.0); // any style but the long one is the short date
    EXPECT_EQ(text, u"short");

    // Old text in the output shows that a number which cannot be split empties it rather than
    // leaving it as it was.
    text = u"old";
    FormatDate(text, QNDateStyleShort, std::numeric_limits<double>::infinity());
    EXPECT_TRUE(text.empty());
}

TEST(FormatDate, WithoutAPlatformFormatterWritesLocaleFreeDates)
{
    ScopedFormatter scope(nullptr); // the built-in one
    std::u16string text;
    FormatDate(text, QNDateStyleShort, DayNumber(2026, 12, 14, 9));
    EXPECT_EQ(text, u"2026-12-14");
    FormatDate(text, QNDateStyleLong, DayNumber(2026, 12, 14, 9));
    EXPECT_EQ(text, u"Monday, 14 December 2026");
    // Day -1 with a quarter day of time is still the 29th; rounding the number down to -2 would
    // name the 28th.
    FormatDate(text, QNDateStyleShort, -1.25);
    EXPECT_EQ(text, u"1899-12-29");
}

} // namespace
