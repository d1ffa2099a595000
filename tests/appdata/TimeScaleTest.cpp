/*
 * Checks the chart's time scale: conversion between dates and positions, zoom levels, alignment of
 * dates to unit boundaries, the search for the step around a date, header labels, listeners,
 * snapping to working time and the stored record. Much of it hangs on one chain: the minor unit
 * and count fix the step length, the origin is aligned to that step, and ticks and offsets are
 * then measured from the origin. Expected dates are mostly compared as text, but the tick search
 * is compared double for double with a slow stepwise version kept here.
 */
#include "appdata/GTTimeScale.h"

#include "kernel/QNArch.h"
#include "kernel/QNDateTime.h"
#include "kernel/QNMemoryFile.h"
#include "kernel/QNText.h"
#include "tests/model/ModelKernel.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

using qn::test::Day;

std::string Text(const std::u16string& text)
{
    return qn::Utf16ToUtf8(text);
}

// Shows the date to whole seconds, so a failed comparison reads as a date and differences below a
// second do not appear.
std::string DateText(double date)
{
    CQNDateTime t;
    t.SetDayNumber(date);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buffer;
}

// Units, count and first weekday, then the origin, as the Timescale dialog applies them.
void Configure(CGTTimeScale& ts, GTTimeScaleUnits major, GTTimeScaleUnits minor, int count, int firstWeekday,
               double origin)
{
    // SetOrigin comes last because it rounds the date to a boundary of the unit, count and first
    // weekday in force at that moment. With day steps, 09:00 on 16 March becomes 00:00.
    ts.SetFirstWeekday(firstWeekday);
    ts.SetMajorUnit(major);
    ts.SetMinorUnit(minor);
    ts.SetMinorCount(count);
    ts.UpdateScale();
    ts.SetOrigin(origin);
}

// The tick search as one step at a time from the aligned origin: the reference for the
// arithmetic one.
void WalkTick(const CGTTimeScale& ts, double date, double& start, double& end)
{
    const int unit = ts.GetMinorUnit();
    const int count = ts.GetMinorCount();
    // Aligning again leaves an aligned origin where it is. Counts that cannot be aligned, such as
    // five hours, keep the origin itself as the start of the grid.
    double a = ts.AlignDate(unit, count, ts.GetOrigin());
    // The strict comparison decides what happens at the origin itself: a date equal to it goes to
    // the second branch and ends its step. Each loop condition holds on entry, so start or end is
    // set at least once; count must be positive or the loops would not finish.
    if (a < date) {
        // Passes over boundaries up to and including the date, so a date on a boundary after the
        // origin becomes the start of its step.
        while (a <= date) {
            start = a;
            ts.ShiftDate(unit, count, a);
        }
        end = start;
        ts.ShiftDate(unit, count, end);
    } else {
        // The mirror image: walking back, a date on a boundary becomes the end of its step.
        while (a >= date) {
            end = a;
            ts.ShiftDate(unit, -count, a);
        }
        start = end;
        ts.ShiftDate(unit, -count, start);
    }
}

// Writes the notifications down in the order they arrive. The origin message carries the previous
// origin; the new one has to be read from the time scale.
struct Recorder : CGTTimeScaleEventListener {
    std::vector<std::string> calls;
    void OnScaleChanged() override { calls.push_back("scale"); }
    void OnOriginChanged(double previous) override { calls.push_back("origin from " + DateText(previous)); }
};

// ---- geometry and zoom levels ----

TEST(TimeScaleGeometry, ZoomLevelsHaveTheirUnitsAndSteps)
{
    struct Case {
        GTTimeScaleUnits major, minor;
        int count;
        double stepsPerDay;
    };
    // The index in this table is the zoom level, from coarsest to finest, so it must keep one
    // entry per level. Long units count at their greatest length: a month is 31 days, a quarter
    // 93, a half-year 186. For short ones the count divides the day: six-hour steps give 24 / 6 =
    // 4, and 15-minute steps give 1440 / 15 = 96.
    const Case cases[] = {
        {GTTimeScaleYear, GTTimeScaleHalfYear, 1, 1.0 / 186}, {GTTimeScaleYear, GTTimeScaleQuarter, 1, 1.0 / 93},
        {GTTimeScaleQuarter, GTTimeScaleMonth, 1, 1.0 / 31},  {GTTimeScaleMonth, GTTimeScaleWeek, 1, 1.0 / 7},
        {GTTimeScaleMonth, GTTimeScaleDay, 3, 1.0 / 3},       {GTTimeScaleWeek, GTTimeScaleDay, 1, 1.0},
        {GTTimeScaleDay, GTTimeScaleHour, 6, 4.0},            {GTTimeScaleDay, GTTimeScaleHour, 2, 12.0},
        {GTTimeScaleHour, GTTimeScaleMinute, 15, 96.0},
    };
    for (int level = 0; level < kGTTimeScaleZoomLevelCount; ++level) {
        SCOPED_TRACE(level);
        const Case& c = cases[level];
        CGTTimeScale ts;
        ts.ApplyZoomLevel(level);
        EXPECT_EQ(ts.GetMajorUnit(), c.major);
        EXPECT_EQ(ts.GetMinorUnit(), c.minor);
        EXPECT_EQ(ts.GetMinorCount(), c.count);
        EXPECT_DOUBLE_EQ(ts.GetStepsPerDay(), c.stepsPerDay);
        // A level's own step rate must lead back to that level, or zooming from it would start at
        // a neighbour.
        EXPECT_EQ(CGTTimeScale::FindNearestZoomLevel(ts.GetStepsPerDay()), level);
    }
}

TEST(TimeScaleGeometry, MinorStepWidthWidensUntilAMajorUnitFillsItsWidth)
{
    struct Case {
        const char* name;
        GTTimeScaleUnits major, minor;
        int count;
        double width;
    };
    // What matters is how many minor steps fit into one major unit. A week holds seven one-day
    // steps, 7 x 70 = 490, and needs no widening; with a count of 7 it holds a single step, which
    // must then be wide enough alone and grows to 220.
    const Case cases[] = {
        {"week over days: 7 x 70 is wide enough", GTTimeScaleWeek, GTTimeScaleDay, 1, 70.0},
        {"month over 3 days: 10 steps", GTTimeScaleMonth, GTTimeScaleDay, 3, 70.0},
        {"year over half-years", GTTimeScaleYear, GTTimeScaleHalfYear, 1, 80.0},
        {"year over 2 half-years: one step, widened", GTTimeScaleYear, GTTimeScaleHalfYear, 2, 120.0},
        {"week over 7 days: one step, widened", GTTimeScaleWeek, GTTimeScaleDay, 7, 220.0},
        {"day over day: the major width", GTTimeScaleDay, GTTimeScaleDay, 1, 230.0},
        {"month over 2 weeks", GTTimeScaleMonth, GTTimeScaleWeek, 2, 120.0},
        {"hour over 15 minutes", GTTimeScaleHour, GTTimeScaleMinute, 15, 70.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGTTimeScale ts;
        Configure(ts, c.major, c.minor, c.count, 0, Day(2026, 3, 16));
        EXPECT_DOUBLE_EQ(ts.GetMinorStepWidth(), c.width);
    }
}

TEST(TimeScaleGeometry, DefaultDayIs28Wide)
{
    CGTTimeScale ts;
    EXPECT_EQ(ts.GetMajorUnit(), GTTimeScaleWeek);
    EXPECT_EQ(ts.GetMinorUnit(), GTTimeScaleDay);
    // The step width and the offsets below are different measures: a one-day step is 70 wide here,
    // yet a day covers 28 in offsets.
    EXPECT_DOUBLE_EQ(ts.GetMinorStepWidth(), 70.0);
    ts.SetOrigin(Day(2026, 3, 16));
    // Offsets count from the origin: one day after it is 28, half a day before it is -14, and 98
    // (28 x 3.5) leads to noon on the 19th.
    EXPECT_DOUBLE_EQ(ts.DateToOffset(Day(2026, 3, 17)), 28.0);
    EXPECT_DOUBLE_EQ(ts.DateToOffset(Day(2026, 3, 15, 12)), -14.0);
    EXPECT_DOUBLE_EQ(ts.OffsetToDate(28.0 * 3.5), Day(2026, 3, 19, 12));
    // DateToX and XToDate scale a length in days and leave the origin out: 10 days are 280
    // although the origin is in 2026.
    EXPECT_DOUBLE_EQ(ts.DateToX(10.0), 280.0);
    EXPECT_DOUBLE_EQ(ts.XToDate(280.0), 10.0);
    EXPECT_STREQ(ts.GetClassID()->GetName(), "CQNView");

    // A count below one would divide by zero.
    ts.SetMinorCount(0);
    EXPECT_EQ(ts.GetMinorCount(), 1);
}

TEST(TimeScaleZoom, NearestLevelTakesTheFinerOfTwoEquallyNear)
{
    struct Case {
        const char* name;
        double stepsPerDay;
        int level;
    };
    // Nearness is the plain difference in steps per day, not a ratio. 2.5 is 1.5 away from both 1
    // and 4, so the finer level 6 wins. 2.4 is 1.4 from 1 and 1.6 from 4 and goes to level 5,
    // whereas a comparison of ratios would have chosen 4.
    const Case cases[] = {
        {"between days (1) and quarter days (4)", 2.5, 6},
        {"between quarter days (4) and two-hour steps (12)", 8.0, 7},
        {"nearer the days", 2.4, 5},
        {"finer than the finest", 500.0, 8},
        {"coarser than the coarsest", 1e-6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CGTTimeScale::FindNearestZoomLevel(c.stepsPerDay), c.level);
    }
}

TEST(TimeScaleZoom, ZoomStopsAtTheEndsAndStartsFromTheNearestLevel)
{
    CGTTimeScale ts;
    ts.ApplyZoomLevel(8);
    int level = -1;
    EXPECT_FALSE(ts.CanZoomIn(level));
    // At the finest level this does nothing, so the rate stays at 96. ZoomOut at level 0 below
    // behaves the same way.
    ts.ZoomIn();
    EXPECT_DOUBLE_EQ(ts.GetStepsPerDay(), 96.0);

    ts.ApplyZoomLevel(0);
    EXPECT_FALSE(ts.CanZoomOut(level));
    ts.ZoomOut();
    EXPECT_DOUBLE_EQ(ts.GetStepsPerDay(), 1.0 / 186);

    // Five hours a step lies between levels 6 (4.8 is nearer 4) and 7.
    Configure(ts, GTTimeScaleDay, GTTimeScaleHour, 5, 0, Day(2026, 3, 16));
    // 24 / 5 = 4.8 steps per day, 0.8 away from level 6 and 7.2 away from level 7.
    ASSERT_DOUBLE_EQ(ts.GetStepsPerDay(), 4.8);
    EXPECT_TRUE(ts.CanZoomIn(level));
    EXPECT_EQ(level, 7);
    // The zoom counts from the nearest level, 6, and so lands on level 5 with one-day steps. It
    // does not stop at level 6, although that is already coarser than five-hour steps.
    ts.ZoomOut();
    EXPECT_EQ(ts.GetMinorUnit(), GTTimeScaleDay);
    EXPECT_EQ(ts.GetMinorCount(), 1);
}

TEST(TimeScaleZoom, ApplyingALevelRealignsTheOriginAndTellsTheListeners)
{
    CGTTimeScale ts;
    ts.ApplyZoomLevel(8);
    ts.SetOrigin(Day(2026, 3, 18, 10, 20)); // nearest quarter hour: 10:15
    EXPECT_EQ(DateText(ts.GetOrigin()), "2026-03-18 10:15:00");
    Recorder recorder;
    // Added only now, so the changes made while setting up are not recorded.
    ts.AddListener(&recorder);
    // Level 5 has day steps, and the midnight nearest to 10:15 on the 18th is that of the same
    // day.
    ts.ApplyZoomLevel(5);
    EXPECT_EQ(DateText(ts.GetOrigin()), "2026-03-18 00:00:00");
    // The origin message must come before the scale message, and each comes once.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"origin from 2026-03-18 10:15:00", "scale"}));
}

// ---- alignment and stepping ----

TEST(TimeScaleAlign, DatesGoToTheirPeriodStart)
{
    struct Case {
        const char* name;
        int unit, count, firstWeekday;
        double date;
        const char* aligned;
    };
    // Years, months and ten-day periods go back to the start of the period; weeks, days, hours and
    // minutes go to the nearest boundary, and an exact half goes up (21:00 with six-hour steps).
    // Half-years and quarters can go either way, and the quarter cases fit a choice by month:
    // February goes back and March forward, although 20 February is 40 days from 1 April and 50
    // from 1 January. Counts that do not divide the day or the hour evenly leave the date alone.
    const Case cases[] = {
        {"year: the year that holds the date", GTTimeScaleYear, 1, 0, Day(2026, 11, 30), "2026-01-01 00:00:00"},
        {"two years: even years", GTTimeScaleYear, 2, 0, Day(2027, 5, 1), "2026-01-01 00:00:00"},
        {"half-year: the nearest start", GTTimeScaleHalfYear, 1, 0, Day(2026, 4, 2), "2026-07-01 00:00:00"},
        {"quarter: the nearest start", GTTimeScaleQuarter, 1, 0, Day(2026, 3, 10), "2026-04-01 00:00:00"},
        {"quarter: back to the nearer start", GTTimeScaleQuarter, 1, 0, Day(2026, 2, 20), "2026-01-01 00:00:00"},
        {"month: the month that holds it", GTTimeScaleMonth, 1, 0, Day(2026, 3, 30), "2026-03-01 00:00:00"},
        {"ten days: day 15 is in the second period", GTTimeScaleTenDays, 1, 0, Day(2026, 3, 15), "2026-03-11 00:00:00"},
        {"ten days: day 31 is in the third period", GTTimeScaleTenDays, 1, 0, Day(2026, 3, 31), "2026-03-21 00:00:00"},
        {"week from Monday: the nearest Monday", GTTimeScaleWeek, 1, 1, Day(2026, 3, 20), "2026-03-23 00:00:00"},
        {"week from Sunday", GTTimeScaleWeek, 1, 0, Day(2026, 3, 17), "2026-03-15 00:00:00"},
        {"day: the nearest midnight", GTTimeScaleDay, 1, 0, Day(2026, 3, 17, 13), "2026-03-18 00:00:00"},
        {"six hours: the nearest quarter day", GTTimeScaleHour, 6, 0, Day(2026, 3, 17, 20, 50), "2026-03-17 18:00:00"},
        {"six hours round up into the next day", GTTimeScaleHour, 6, 0, Day(2026, 3, 17, 21), "2026-03-18 00:00:00"},
        {"five hours do not divide a day", GTTimeScaleHour, 5, 0, Day(2026, 3, 17, 7, 20), "2026-03-17 07:20:00"},
        {"fifteen minutes", GTTimeScaleMinute, 15, 0, Day(2026, 3, 17, 7, 22), "2026-03-17 07:15:00"},
        {"seven minutes do not divide an hour", GTTimeScaleMinute, 7, 0, Day(2026, 3, 17, 7, 22), "2026-03-17 07:22:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGTTimeScale ts;
        ts.SetFirstWeekday(c.firstWeekday);
        EXPECT_EQ(DateText(ts.AlignDate(c.unit, c.count, c.date)), c.aligned);
    }
}

TEST(TimeScaleTicks, BoundaryBelongsToTheStepOnTheFarSideOfTheOrigin)
{
    CGTTimeScale ts;
    Configure(ts, GTTimeScaleWeek, GTTimeScaleDay, 1, 0, Day(2026, 3, 16));
    struct Case {
        const char* name;
        double date;
        const char* start;
        const char* end;
    };
    // With the origin on the 16th, the 20th begins the step 20-21, but the 12th ends the step
    // 11-12. The origin counts with the earlier side and ends 15-16. This is the rule that
    // WalkTick spells out.
    const Case cases[] = {
        {"a boundary after the origin starts its step", Day(2026, 3, 20), "2026-03-20 00:00:00", "2026-03-21 00:00:00"},
        {"a boundary before the origin ends its step", Day(2026, 3, 12), "2026-03-11 00:00:00", "2026-03-12 00:00:00"},
        {"the origin itself ends its step", Day(2026, 3, 16), "2026-03-15 00:00:00", "2026-03-16 00:00:00"},
        {"inside a step", Day(2026, 3, 18, 9), "2026-03-18 00:00:00", "2026-03-19 00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double start = 0.0;
        double end = 0.0;
        EXPECT_TRUE(ts.FindTick(c.date, start, end));
        EXPECT_EQ(DateText(start), c.start);
        EXPECT_EQ(DateText(end), c.end);
    }
}

// The arithmetic search must land on exactly the doubles that stepping lands on: on every
// boundary, a hair and half a second either side, mid-step, and far from the origin.
TEST(TimeScaleTicks, ArithmeticSearchMatchesTheStepwiseWalk)
{
    struct Config {
        const char* name;
        GTTimeScaleUnits major, minor;
        int count, firstWeekday;
    };
    std::vector<Config> configs;
    for (int level = 0; level < kGTTimeScaleZoomLevelCount; ++level) {
        // Read from the zoom table itself, so a changed level is tested without an edit here.
        const TimeScaleZoomLevel& z = GetTimeScaleZoomLevel(level);
        configs.push_back({"zoom level", z.major, z.minor, z.count, 0});
    }
    // Five hours do not divide a day, so the steps hang on the origin's own time of day and cross
    // midnight unevenly.
    configs.push_back({"five hours (origin left unaligned)", GTTimeScaleDay, GTTimeScaleHour, 5, 0});
    configs.push_back({"seven minutes", GTTimeScaleHour, GTTimeScaleMinute, 7, 0});
    configs.push_back({"two weeks from Monday", GTTimeScaleMonth, GTTimeScaleWeek, 2, 1});
    configs.push_back({"weeks from Saturday", GTTimeScaleMonth, GTTimeScaleWeek, 1, 6});
    configs.push_back({"two ten-day periods", GTTimeScaleMonth, GTTimeScaleTenDays, 2, 0});
    configs.push_back({"three months", GTTimeScaleYear, GTTimeScaleMonth, 3, 0});
    configs.push_back({"two years", GTTimeScaleYear, GTTimeScaleYear, 2, 0});
    configs.push_back({"two half-years", GTTimeScaleYear, GTTimeScaleHalfYear, 2, 0});
    // Chosen for awkward places: a time off the boundaries, a leap day and the last quarter hour
    // of a year.
    const double origins[] = {Day(2026, 3, 17, 10, 30), Day(2024, 2, 29), Day(1999, 12, 31, 23, 45)};
    constexpr double kSecond = 1.0 / 86400.0;

    int compared = 0;
    for (const Config& config : configs) {
        for (double origin : origins) {
            CGTTimeScale ts;
            Configure(ts, config.major, config.minor, config.count, config.firstWeekday, origin);
            SCOPED_TRACE(std::string(config.name) + " unit " + std::to_string(config.minor) + " x"
                         + std::to_string(config.count) + " origin " + DateText(ts.GetOrigin()));
            const int unit = ts.GetMinorUnit();
            std::vector<double> dates;
            const double a0 = ts.AlignDate(unit, config.count, ts.GetOrigin());
            // Walks 40 steps to each side of the aligned origin, since the boundary rule differs
            // between the sides.
            for (int sign : {1, -1}) {
                double b = a0;
                for (int i = 0; i < 40; ++i) {
                    // The next boundary is made by ShiftDate, as in the walk, so the test dates
                    // sit on the exact doubles and not on a computed approximation.
                    const double next = [&] {
                        double n = b;
                        ts.ShiftDate(unit, sign * config.count, n);
                        return n;
                    }();
                    // 1e-9 days is under a tenth of a millisecond. The offsets of 0.4 and 0.6
                    // seconds lie on either side of half a second, where rounding to whole seconds
                    // would change its result.
                    for (double d : {b, b + 1e-9, b - 1e-9, b + 0.4 * kSecond, b - 0.4 * kSecond,
                                     b + 0.6 * kSecond, b - 0.6 * kSecond, (b + next) / 2})
                        dates.push_back(d);
                    b = next;
                }
            }
            // The nominal step length, 31 days for a month, so 300 steps reach about 305 real
            // months away. An estimate based on nominal lengths is then several steps off and has
            // to be corrected.
            const double stepDays = 1.0 / ts.GetStepsPerDay();
            for (double f : {-300.0, -123.4, 77.7, 300.0})
                dates.push_back(a0 + f * stepDays);

            for (double d : dates) {
                double start = 0.0;
                double end = 0.0;
                double wantStart = 0.0;
                double wantEnd = 0.0;
                ts.FindTick(d, start, end);
                WalkTick(ts, d, wantStart, wantEnd);
                // Compared without a tolerance on purpose: a tick that differs in its last bit
                // would already be a different boundary.
                ASSERT_EQ(start, wantStart) << "date " << DateText(d) << " (" << d << ")";
                ASSERT_EQ(end, wantEnd) << "date " << DateText(d) << " (" << d << ")";
                ++compared;
            }
        }
    }
    // Keeps the test from passing with empty lists. Each pairing of a configuration and an origin
    // gives 2 x 40 x 8 + 4 = 644 dates.
    EXPECT_GT(compared, 0);
}

TEST(TimeScaleTicks, ADateThatIsNoDayNumberComesBackAsItsOwnStep)
{
    CGTTimeScale ts;
    // No calendar step can be worked out for these values, so the search must return at once with
    // the date as its own start and not try to step towards it.
    for (double d : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300}) {
        double start = 0.0;
        double end = 0.0;
        EXPECT_TRUE(ts.FindTick(d, start, end));
        // NaN is unequal to itself, so that case needs the separate check.
        EXPECT_TRUE(start == d || (std::isnan(start) && std::isnan(d)));
    }
}

// ---- labels ----

TEST(TimeScaleLabels, TextsOfEveryUnit)
{
    struct Case {
        int unit;
        double date;
        const char* shortText;
        const char* longText;
    };
    // The short year keeps two digits, with a leading zero and a leading space. Ten-day periods
    // show a letter in the short form and their first day in the long form.
    const Case cases[] = {
        {GTTimeScaleYear, Day(2005, 1, 1), " '05", "2005"},
        {GTTimeScaleYear, Day(2010, 1, 1), " '10", "2010"},
        {GTTimeScaleHalfYear, Day(2026, 1, 1), "H1", "1st Half 2026"},
        {GTTimeScaleHalfYear, Day(2026, 7, 1), "H2", "2nd Half 2026"},
        {GTTimeScaleQuarter, Day(2026, 1, 1), "Qtr 1", "1st Quarter 2026"},
        {GTTimeScaleQuarter, Day(2026, 10, 1), "Qtr 4", "4th Quarter 2026"},
        {GTTimeScaleMonth, Day(2026, 3, 1), "Mar", "March 2026"},
        {GTTimeScaleTenDays, Day(2026, 3, 1), "B", "01 March"},
        {GTTimeScaleTenDays, Day(2026, 3, 11), "M", "11 March"},
        {GTTimeScaleTenDays, Day(2026, 3, 21), "E", "21 March"},
        {GTTimeScaleWeek, Day(2026, 3, 9), "09.03", "09 Mar 2026"},
        {GTTimeScaleDay, Day(2026, 3, 9), "09", "Mon 09 Mar"},
        {GTTimeScaleDay, Day(2026, 3, 15), "15", "Sun 15 Mar"},
        {GTTimeScaleHour, Day(2026, 3, 9, 14), "14", "14:00"},
        {GTTimeScaleMinute, Day(2026, 3, 9, 14, 45), "45", "14:45"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longText);
        EXPECT_EQ(Text(FormatTimeScaleLabel(c.date, c.unit, false)), c.shortText);
        EXPECT_EQ(Text(FormatTimeScaleLabel(c.date, c.unit, true)), c.longText);
    }
    // A unit past the last known one and a date that is not a number both give an empty text.
    EXPECT_TRUE(FormatTimeScaleLabel(Day(2026, 3, 9), 9, true).empty());
    EXPECT_TRUE(FormatTimeScaleLabel(std::numeric_limits<double>::quiet_NaN(), GTTimeScaleDay, true).empty());
}

TEST(TimeScaleLabels, TenDayPeriodsStartOnDays1And11And21)
{
    CGTTimeScale ts;
    Configure(ts, GTTimeScaleMonth, GTTimeScaleTenDays, 1, 0, Day(2026, 3, 1));
    GTTimeScaleLabelRow row;
    // The view runs from the origin, 1 March at offset 0, to 5 April. The row extends past both
    // ends, from 21 February to 11 April.
    ts.BuildLabelRow(row, GTTimeScaleTenDays, 1, 0.0, ts.DateToOffset(Day(2026, 4, 5)));
    std::vector<std::string> got;
    for (const GTTimeScaleLabel& label : row) {
        got.push_back(DateText(label.date).substr(0, 10) + " " + Text(label.text));
        // The x of a label must belong to its date even outside the view; 21 February therefore
        // has a negative x.
        EXPECT_DOUBLE_EQ(label.x, ts.DateToOffset(label.date));
    }
    // The first date is cut down to whole periods of the units' nominal length, so the row
    // may start left of the view.
    EXPECT_EQ(got, (std::vector<std::string>{"2026-02-21 E", "2026-03-01 B", "2026-03-11 M", "2026-03-21 E",
                                             "2026-04-01 B", "2026-04-11 M"}));
}

TEST(TimeScaleLabels, HeaderHasLongMajorAndShortMinorLabels)
{
    CGTTimeScale ts;
    Configure(ts, GTTimeScaleWeek, GTTimeScaleDay, 1, 1, Day(2026, 3, 18));
    GTTimeScaleLabelRow majorRow;
    GTTimeScaleLabelRow minorRow;
    // The view is eight days wide, from Wednesday the 18th to the 26th, with weeks that start on
    // Monday.
    ts.BuildHeaderLabels(majorRow, minorRow, 0.0, 28.0 * 8);
    std::vector<std::string> majors;
    for (const GTTimeScaleLabel& label : majorRow)
        majors.push_back(Text(label.text));
    // The first week starts left of the view: whole weeks from day 0, then back to a Monday.
    EXPECT_EQ(majors, (std::vector<std::string>{"09 Mar 2026", "16 Mar 2026", "23 Mar 2026", "30 Mar 2026"}));
    // Monday the 9th is nine days before the origin, so its label begins at -252.
    EXPECT_DOUBLE_EQ(majorRow.front().x, -9 * 28.0);
    std::vector<std::string> minors;
    for (const GTTimeScaleLabel& label : minorRow)
        minors.push_back(Text(label.text));
    // Nine labels for eight days, because the boundary at the right edge is labelled too.
    EXPECT_EQ(minors, (std::vector<std::string>{"18", "19", "20", "21", "22", "23", "24", "25", "26"}));

    // Six-hour steps label their hours, cut down to a multiple of six.
    Configure(ts, GTTimeScaleDay, GTTimeScaleHour, 6, 0, Day(2026, 3, 18, 6));
    // The view from 08:00 to 20:00 gets labels from 06 to the following midnight. The row still
    // holds the nine day labels from above, so the four expected ones also show that building
    // starts from an empty row.
    ts.BuildLabelRow(minorRow, GTTimeScaleHour, 6, ts.DateToOffset(Day(2026, 3, 18, 8)),
                     ts.DateToOffset(Day(2026, 3, 18, 20)));
    minors.clear();
    for (const GTTimeScaleLabel& label : minorRow)
        minors.push_back(Text(label.text));
    EXPECT_EQ(minors, (std::vector<std::string>{"06", "12", "18", "00"}));
}

// ---- origin, range, listeners ----

TEST(TimeScaleOrigin, ListenersHearAMovedOriginOnce)
{
    CGTTimeScale ts;
    Recorder a;
    Recorder silent;
    // A disabled listener stays attached but hears nothing.
    silent.Enable(false);
    ts.AddListener(&a);
    // Adding the same listener twice must not make it hear things twice.
    ts.AddListener(&a);
    ts.AddListener(&silent);
    ts.SetOrigin(Day(2026, 3, 16, 9)); // aligns to the 16th
    // 10:00 aligns to the same midnight as 09:00 did, so the origin does not move and nobody is
    // told.
    ts.SetOrigin(Day(2026, 3, 16, 10));
    EXPECT_EQ(a.calls.size(), 1u);
    EXPECT_TRUE(silent.calls.empty());
    EXPECT_EQ(DateText(ts.GetOrigin()), "2026-03-16 00:00:00");

    // Moving to another time scale detaches from the first.
    CGTTimeScale other;
    other.AddListener(&a);
    EXPECT_EQ(a.GetTimeScale(), &other);
    // Only the silent listener is left on the first time scale.
    EXPECT_EQ(ts.GetListeners().size(), 1u);
}

TEST(TimeScaleOrigin, ListenerAndTimeScaleForgetEachOther)
{
    Recorder kept;
    {
        CGTTimeScale ts;
        ts.SetOrigin(Day(2026, 3, 16));
        {
            // Destroyed before the time scale, so the listener has to take itself off the list or
            // a dangling pointer would remain there.
            Recorder gone;
            ts.AddListener(&gone);
        }
        EXPECT_TRUE(ts.GetListeners().empty());
        ts.AddListener(&kept);
        EXPECT_DOUBLE_EQ(kept.DateToX(1.0), 28.0);
    }
    // The opposite order: the time scale went first and must have cleared the listener's pointer.
    EXPECT_EQ(kept.GetTimeScale(), nullptr);
    double start = 0.0;
    double end = 0.0;
    // Without a time scale the listener's calls fall back to neutral results: no tick is found,
    // dates and positions pass through unchanged, and the origin is 0.
    EXPECT_FALSE(kept.FindTick(5.0, start, end));
    EXPECT_EQ(kept.DateToX(5.0), 5.0);
    EXPECT_EQ(kept.GetOrigin(), 0.0);
    EXPECT_EQ(kept.SnapStart(5.5), 5.5);
}

TEST(TimeScaleOrigin, ScrollingPastTheRangeGrowsIt)
{
    CGTTimeScale ts;
    ts.SetOrigin(Day(2026, 3, 16));
    ts.SetRange(Day(2026, 3, 16), Day(2026, 3, 17));
    // False moves by one minor step, a day. The new origin equals the end of the range, so the
    // range need not grow.
    ts.ScrollForward(false);
    EXPECT_EQ(DateText(ts.GetOrigin()), "2026-03-17 00:00:00");
    EXPECT_EQ(ts.GetRangeEnd(), Day(2026, 3, 17));
    // True moves by the major unit. Seven days on from Tuesday the 17th is the 24th, but the
    // origin ends at the start of a week, Sunday the 22nd, and takes the end of the range with it.
    ts.ScrollForward(true); // a week
    EXPECT_EQ(DateText(ts.GetOrigin()), "2026-03-22 00:00:00");
    EXPECT_EQ(ts.GetRangeEnd(), ts.GetOrigin());
    // Two weeks back, by way of the 15th to the 8th, which now also becomes the start of the
    // range.
    ts.ScrollBackward(true);
    ts.ScrollBackward(true);
    EXPECT_EQ(DateText(ts.GetOrigin()), "2026-03-08 00:00:00");
    EXPECT_EQ(ts.GetRangeStart(), ts.GetOrigin());
    // A position scroll moves the origin by the position's days.
    ts.AdjustScroll(0, 28.0 * 2);
    // 56 / 28 is two days, from the 8th to the 10th.
    EXPECT_EQ(DateText(ts.GetOrigin()), "2026-03-10 00:00:00");
}

// ---- working-time snapping ----

TEST(TimeScaleSnap, DatesSnapToWorkingTime)
{
    ModelKernel k;
    CGTTimeScale ts;
    Configure(ts, GTTimeScaleWeek, GTTimeScaleDay, 1, 0, Day(2026, 3, 16));
    const double monday7 = Day(2026, 3, 16, 7);
    EXPECT_EQ(ts.SnapStart(monday7), monday7) << "without a calendar nothing snaps";
    ts.SetCalendar(k.calendars().GetStandardCalendar());

    struct Case {
        const char* name;
        bool start;
        double date;
        const char* snapped;
    };
    // With day steps the step is the whole day. A start with no work before it in the step falls
    // back to midnight; an end with no work after it moves on to the next midnight.
    const Case days[] = {
        {"start before the shift: midnight", true, monday7, "2026-03-16 00:00:00"},
        {"start inside the shifts stays", true, Day(2026, 3, 16, 10), "2026-03-16 10:00:00"},
        {"end after the last shift: next midnight", false, Day(2026, 3, 16, 17, 30), "2026-03-17 00:00:00"},
        {"end inside the shifts stays", false, Day(2026, 3, 16, 16), "2026-03-16 16:00:00"},
    };
    for (const Case& c : days) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DateText(c.start ? ts.SnapStart(c.date) : ts.SnapEnd(c.date)), c.snapped);
    }

    ts.ApplyZoomLevel(7); // two-hour steps
    // The same rule with steps from even hour to even hour. At 12:30 no work has been done since
    // 12:00, so the start goes back to 12:00; at 13:30 some has, so the start stays. A step wholly
    // without work is skipped instead: from 18:30 the start goes forward to 20:00, and an end at
    // 19:00 goes back to 18:00.
    const Case hours[] = {
        {"start in a step without work: its end", true, Day(2026, 3, 16, 18, 30), "2026-03-16 20:00:00"},
        {"start with no work before it in its step: step start", true, Day(2026, 3, 16, 12, 30),
         "2026-03-16 12:00:00"},
        {"start after work in its step stays", true, Day(2026, 3, 16, 13, 30), "2026-03-16 13:30:00"},
        {"end in a step without work: its start", false, Day(2026, 3, 16, 19), "2026-03-16 18:00:00"},
        {"end with no work after it in its step: step end", false, Day(2026, 3, 16, 17, 30),
         "2026-03-16 18:00:00"},
        {"end before work in its step stays", false, Day(2026, 3, 16, 16, 30), "2026-03-16 16:30:00"},
    };
    for (const Case& c : hours) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DateText(c.start ? ts.SnapStart(c.date) : ts.SnapEnd(c.date)), c.snapped);
    }
    // Saturday to late Sunday holds no work. The range that begins on Friday the 20th does, and
    // one working stretch is enough to make the answer false.
    EXPECT_TRUE(ts.IsNonWorking(Day(2026, 3, 21), Day(2026, 3, 22, 23)));
    EXPECT_FALSE(ts.IsNonWorking(Day(2026, 3, 20), Day(2026, 3, 21)));
}

// ---- stored form ----

std::vector<std::uint8_t> Store(CGTTimeScale& ts)
{
    std::unique_ptr<CQNMemoryFile> file = CreateQNMemoryFile(256, 256);
    CQNArch archive(*file, false);
    ts.Serialize(archive);
    archive.Flush();
    return std::vector<std::uint8_t>(file->GetBuffer(), file->GetBuffer() + archive.Tell());
}

// The fields stand in the order of the stored record: four doubles, then six 32-bit integers.
struct Stored {
    double stepsPerDay, origin, rangeStart, rangeEnd;
    std::int32_t major, minor, majorAlign, minorAlign, count, firstWeekday;
};

std::vector<std::uint8_t> Bytes(const Stored& s)
{
    std::unique_ptr<CQNMemoryFile> file = CreateQNMemoryFile(256, 256);
    CQNArch archive(*file, false);
    // Writes the record directly, which allows values the setters would not keep; SetMinorCount,
    // for one, turns 0 into 1.
    for (double d : {s.stepsPerDay, s.origin, s.rangeStart, s.rangeEnd})
        archive.WriteDouble(d);
    for (std::int32_t i : {s.major, s.minor, s.majorAlign, s.minorAlign, s.count, s.firstWeekday})
        archive.WriteInt(i);
    archive.Flush();
    return std::vector<std::uint8_t>(file->GetBuffer(), file->GetBuffer() + archive.Tell());
}

TEST(TimeScaleStore, StoredTimeScaleRoundTrips)
{
    CGTTimeScale ts;
    Configure(ts, GTTimeScaleMonth, GTTimeScaleWeek, 2, 1, Day(2026, 3, 18));
    ts.SetMajorAlign(GTTimeScaleAlignRight);
    ts.SetMinorAlign(GTTimeScaleAlignLeft);
    ts.SetRange(Day(2026, 1, 5, 8), Day(2026, 9, 30, 17));
    const std::vector<std::uint8_t> bytes = Store(ts);
    // 32 bytes of doubles and 24 of integers, 56 in all; older files depend on this size.
    EXPECT_EQ(bytes.size(), 4u * 8 + 6 * 4);

    CGTTimeScale loaded;
    Recorder recorder;
    loaded.AddListener(&recorder);
    CQNArch in(static_cast<const void*>(bytes.data()), bytes.size(), true);
    loaded.Serialize(in);
    ASSERT_FALSE(in.IsFailed());
    EXPECT_EQ(loaded.GetStepsPerDay(), ts.GetStepsPerDay());
    EXPECT_EQ(loaded.GetOrigin(), ts.GetOrigin());
    EXPECT_EQ(loaded.GetRangeStart(), ts.GetRangeStart());
    EXPECT_EQ(loaded.GetRangeEnd(), ts.GetRangeEnd());
    EXPECT_EQ(loaded.GetMajorUnit(), GTTimeScaleMonth);
    EXPECT_EQ(loaded.GetMinorUnit(), GTTimeScaleWeek);
    EXPECT_EQ(loaded.GetMajorAlign(), GTTimeScaleAlignRight);
    EXPECT_EQ(loaded.GetMinorAlign(), GTTimeScaleAlignLeft);
    EXPECT_EQ(loaded.GetMinorCount(), 2);
    EXPECT_EQ(loaded.GetFirstWeekday(), 1);
    EXPECT_EQ(Store(loaded), bytes);
    // Loading replaces the unit, the origin and the range without a word to the listeners, so
    // whoever loads has to refresh what depends on them.
    EXPECT_TRUE(recorder.calls.empty());
}

// Whatever dates the chart is given (a task may lie a day past either limit), the time scale
// saves into a file its load takes back.
TEST(TimeScaleStore, DatesAtTheLimitsSaveIntoWhatTheLoadTakes)
{
    struct Case {
        const char* name;
        double origin, start, end;
    };
    const Case cases[] = {
        {"FirstDay", kQNMinDayNumber, kQNMinDayNumber, kQNMinDayNumber + 7},
        {"DayBeforeTheFirst", kQNMinDayNumber - 1, kQNMinDayNumber - 1, kQNMinDayNumber},
        {"LastDay", kQNMaxDayNumber, kQNMaxDayNumber - 7, kQNMaxDayNumber},
        {"DayAfterTheLast", kQNMaxDayNumber + 1, kQNMaxDayNumber, kQNMaxDayNumber + 2},
        {"WholeSpan", kQNMaxDayNumber + 1, kQNMinDayNumber - 1, kQNMaxDayNumber + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unit matters because SetOrigin aligns: with years the origin goes back to 1 January,
        // which may lie well before the date given.
        for (const GTTimeScaleUnits unit : {GTTimeScaleYear, GTTimeScaleWeek, GTTimeScaleDay}) {
            CGTTimeScale ts;
            ts.SetMinorUnit(unit);
            ts.SetOrigin(c.origin);
            ts.SetRange(c.start, c.end);
            const std::vector<std::uint8_t> bytes = Store(ts);
            CGTTimeScale loaded;
            CQNArch in(static_cast<const void*>(bytes.data()), bytes.size(), true);
            loaded.Serialize(in);
            EXPECT_FALSE(in.IsFailed()) << "unit " << unit;
        }
    }
}

TEST(TimeScaleStore, DamagedValuesAreRefusedOrMended)
{
    const double today = Day(2026, 3, 16);
    // A valid record; each case below changes one field of it, or two in the case with a count of
    // 2.
    const Stored good{1.0 / 7, today, today, today + 28, GTTimeScaleMonth, GTTimeScaleWeek, 0, 1, 1, 0};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Stored stored;
        bool refused;
        double stepsPerDay; // when read
    };
    auto with = [&](auto change) {
        Stored s = good;
        change(s);
        return s;
    };
    // The two kinds of damage are treated differently. Steps per day can be worked out again from
    // the unit and count, so zero, negative and NaN values are replaced: one week gives 1/7, two
    // weeks 1/14. A positive value is kept even when it disagrees with the units. Units, count,
    // weekday, origin and range cannot be recovered, so a bad one fails the archive.
    const Case cases[] = {
        {"as written", good, false, 1.0 / 7},
        {"steps per day kept as stored", with([](Stored& s) { s.stepsPerDay = 0.5; }), false, 0.5},
        {"zero steps per day: from the units", with([](Stored& s) { s.stepsPerDay = 0.0; }), false, 1.0 / 7},
        {"negative steps per day", with([](Stored& s) { s.stepsPerDay = -3.0; }), false, 1.0 / 7},
        {"steps per day not a number", with([&](Stored& s) { s.stepsPerDay = nan; }), false, 1.0 / 7},
        {"steps per day over a count of 2", with([](Stored& s) {
             s.stepsPerDay = 0.0;
             s.count = 2;
         }), false,
         1.0 / 14},
        {"minor unit 9", with([](Stored& s) { s.minor = 9; }), true, 0},
        {"major unit -1", with([](Stored& s) { s.major = -1; }), true, 0},
        {"count 0", with([](Stored& s) { s.count = 0; }), true, 0},
        {"first weekday 7", with([](Stored& s) { s.firstWeekday = 7; }), true, 0},
        {"origin not a number", with([&](Stored& s) { s.origin = nan; }), true, 0},
        {"range end far past the day numbers", with([](Stored& s) { s.rangeEnd = 1e12; }), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = Bytes(c.stored);
        CGTTimeScale ts;
        const double origin = ts.GetOrigin();
        CQNArch in(static_cast<const void*>(bytes.data()), bytes.size(), true);
        ts.Serialize(in);
        EXPECT_EQ(in.IsFailed(), c.refused);
        if (c.refused) {
            EXPECT_EQ(ts.GetOrigin(), origin) << "a refused time scale keeps its values";
            // The records hold a week or an invalid unit, so the default day unit shows that
            // nothing was applied before the refusal.
            EXPECT_EQ(ts.GetMinorUnit(), GTTimeScaleDay);
        } else {
            EXPECT_DOUBLE_EQ(ts.GetStepsPerDay(), c.stepsPerDay);
        }
    }
    // A short record fails the archive too.
    const std::vector<std::uint8_t> bytes = Bytes(good);
    CGTTimeScale ts;
    // One byte short of the full record, so the last integer cannot be read completely.
    CQNArch in(static_cast<const void*>(bytes.data()), bytes.size() - 1, true);
    ts.Serialize(in);
    EXPECT_TRUE(in.IsFailed());
}

} // namespace
