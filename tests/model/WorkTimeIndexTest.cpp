/*
 * Holds a work-time index to the answers of the plain calendar walk, for adding and subtracting
 * work, measuring it between two dates and finding the next working start. A set of awkward
 * calendars is crossed with seeded random questions and fixed edge cases, and each question goes
 * to both sides through the same calendar reader. The other tests cover an index that outlives its
 * calendar's state: Reset must drop the earlier calendar, and Refresh must bring a kept index
 * level with a newly built one. Dates and amounts are in days, with hours as fractions of a day.
 */
#include "model/GTWorkTimeIndex.h"

#include "model/GTWorkingTime.h"
#include "tests/model/CalendarFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace {

// Calendars whose bounds make the index's searches differ from a plain day walk: holidays and a
// long shutdown, a working Saturday, shifts that meet across midnight, a week with one hour.
struct CalendarCase {
    const char* name;
    std::function<void(CGTCalendarMSData&)> fill;
};

const CalendarCase kCalendars[] = {
    {"standard", [](CGTCalendarMSData& data) { GTFillStandardCalendar(data); }},
    {"holidays, a shutdown and a working Saturday",
     [](CGTCalendarMSData& data) {
         GTFillStandardCalendar(data);
         // A step of 11 days moves each holiday four weekdays on, so they fall on Thursday,
         // Monday, Friday and so forth, at times on a weekend. The last is day 432 after the first
         // Monday, and two of them (102 and 113) lie inside the shutdown of days 100 to 116.
         for (int i = 0; i < 40; ++i)
             data.SetExceptedDay(kMonday + 3 + 11 * i, true);
         for (int i = 0; i < 17; ++i)
             data.SetExceptedDay(kMonday + 100 + i, true);
         data.SetExceptedDay(kMonday + 12, true);
         data.SetExceptedDayWorking(kMonday + 12, true);
         data.AddExceptedDayShift(kMonday + 12, Hours(9), Hours(11));
     }},
    {"night shifts meeting at midnight",
     [](CGTCalendarMSData& data) {
         for (int day = 0; day < 7; ++day) {
             // Weekday 0 is Sunday, so days 1 to 5 are Monday to Friday.
             data.SetWeekDayWorking(day, day >= 1 && day <= 5);
             data.ClearWeekDayShifts(day);
             if (day >= 1 && day <= 5) {
                 data.AddWeekDayShift(day, 0.0, Hours(6));
                 // An end of 0.0 means the midnight that closes the day. Monday's 22:00 shift thus
                 // runs on into Tuesday's until 06:00, eight hours without a gap, while Friday's
                 // stops at midnight because Saturday is off.
                 data.AddWeekDayShift(day, Hours(22), 0.0);
             }
         }
     }},
    {"one hour a week",
     [](CGTCalendarMSData& data) {
         for (int day = 0; day < 7; ++day) {
             data.SetWeekDayWorking(day, day == 3);
             data.ClearWeekDayShifts(day);
         }
         // With one hour on Wednesdays, an amount of 2000 hours spans 2000 weeks, about 38 years,
         // so the searches have to cross long stretches with hardly any work.
         data.AddWeekDayShift(3, Hours(9), Hours(10));
     }},
};

struct Question {
    int kind; // 0 add, 1 subtract, 2 between
    // For kinds 0 and 1, a is the date and b the amount of work; for kind 2 both are dates, in
    // either order.
    double a, b;
};

// Dates on and between shift bounds, amounts from a few minutes to years of work, some
// exactly whole shifts; a few near day 0, where subtracting must leave the index.
std::vector<Question> Questions(std::mt19937& random)
{
    const double bounds[] = {0.0, 6.0, 8.0, 9.0, 10.0, 11.0, 12.0, 13.0, 17.0, 22.0, 23.5};
    std::uniform_int_distribution<int> day(-30, 900);
    std::uniform_int_distribution<int> bound(0, std::size(bounds) - 1);
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    std::uniform_int_distribution<int> kind(0, 2);
    std::uniform_real_distribution<double> hours(0.0, 2000.0);
    std::uniform_int_distribution<int> wholeHours(1, 300);
    const auto date = [&]() {
        // Half of the dates fall exactly on an hour from the list, where choosing the wrong side
        // of a shift bound would show; the others fall anywhere in the day.
        const double d = kMonday + day(random);
        return random() % 2 ? d + Hours(bounds[bound(random)]) : d + fraction(random);
    };
    std::vector<Question> questions;
    for (int i = 0; i < 3000; ++i) {
        const int k = kind(random);
        // A third of the amounts are whole hours, which can use up a shift exactly: 16 hours fill
        // two standard days and must stop at the shift's end, not at the next start.
        const double work = random() % 3 ? Hours(hours(random)) : Hours(wholeHours(random));
        questions.push_back(k == 2 ? Question{k, date(), date()} : Question{k, date(), work});
    }
    questions.push_back({0, 3.5, Hours(30)});
    questions.push_back({1, 3.5, Hours(30)});
    // Five standard days back from day 20 stay above day 0, but with one hour a week the same 40
    // hours reach 40 weeks back, far below it.
    questions.push_back({1, 20.0 + Hours(9), Hours(40)});
    questions.push_back({2, 1.25, 9.0});
    questions.push_back({0, -4.5, Hours(12)});
    questions.push_back({1, -4.5, Hours(12)});
    // From here on come the odd inputs: negative, tiny and zero amounts, one of 4000 days (96000
    // hours, some 46 years of standard weeks), a NaN date, an infinite amount, an end before its
    // start, and a span of about 9 milliseconds.
    questions.push_back({0, kMonday, -Hours(5)});
    questions.push_back({1, kMonday, -Hours(5)});
    questions.push_back({0, kMonday, Hours(0.0001)});
    questions.push_back({0, kMonday, 0.0});
    questions.push_back({0, kMonday, 4000.0});
    questions.push_back({0, std::numeric_limits<double>::quiet_NaN(), 1.0});
    questions.push_back({1, kMonday, std::numeric_limits<double>::infinity()});
    questions.push_back({2, kMonday, kMonday - 3.0});
    questions.push_back({2, kMonday + Hours(9), kMonday + Hours(9) + 1e-7});
    return questions;
}

TEST(WorkTimeIndex, AnswersAsTheWorkingTimeWalk)
{
    for (const CalendarCase& c : kCalendars) {
        SCOPED_TRACE(c.name);
        CGTCalendarMSData data;
        c.fill(data);
        const CGTCalendarMSDataReader calendar(data, nullptr);
        CGTWorkTimeIndex index;
        index.Reset(calendar);
        // Seeded anew for each calendar, so all of them are asked the same questions and a failure
        // repeats from run to run.
        std::mt19937 random(7);
        int differences = 0;
        for (const Question& q : Questions(random)) {
            double expected = 0.0;
            double got = 0.0;
            switch (q.kind) {
            case 0:
                // Starting from the date itself means that a walk that writes no result is
                // compared as "date unchanged", which is also what the index returns when it
                // refuses.
                expected = q.a;
                WorkingTimeAdd(calendar, q.a, q.b, expected, nullptr);
                got = index.Add(q.a, q.b);
                break;
            case 1:
                expected = q.a;
                WorkingTimeSubtract(calendar, q.a, q.b, expected, nullptr);
                got = index.Subtract(q.a, q.b);
                break;
            default:
                WorkingTimeBetween(calendar, q.a, q.b, expected, nullptr);
                got = index.Between(q.a, q.b);
                break;
            }
            // Both sum shift by shift, in different order: over decades rounding drifts apart.
            const double amount = q.kind == 2 ? std::fabs(q.b - q.a) : std::fabs(q.b);
            // Up to 10 days of work the tolerance is 1e-9 days, under a tenth of a millisecond;
            // beyond that it grows with the amount, to 4e-7 for 4000 days. An infinite amount
            // would make it infinite and let any finite answer pass, so it counts as 1.
            const double tolerance = 1e-9 * std::max(1.0, std::isfinite(amount) ? amount / 10.0 : 1.0);
            // NaN never compares as close, so it has to be matched separately. Two equal
            // infinities would still count as a difference, since their difference is NaN.
            const bool same = std::isnan(expected) ? std::isnan(got) : std::fabs(got - expected) <= tolerance;
            // Every mismatch is counted but only the first five are printed; the next-start check
            // below shares the counter, and the final expectation shows the total.
            if (!same && ++differences <= 5)
                ADD_FAILURE() << "question " << q.kind << " (" << q.a << ", " << q.b << "): walk " << expected
                              << ", index " << got;
            const double start = WorkingTimeNextStart(calendar, q.a);
            const double indexStart = index.NextStart(q.a);
            if (!(start == indexStart || (std::isnan(start) && std::isnan(indexStart))) && ++differences <= 5)
                ADD_FAILURE() << "next start of " << q.a << ": walk " << start << ", index " << indexStart;
        }
        EXPECT_EQ(differences, 0);
    }
}

TEST(WorkTimeIndex, ResetForgetsTheCalendar)
{
    CGTCalendarMSData standard;
    GTFillStandardCalendar(standard);
    CGTCalendarMSData idle;
    for (int day = 0; day < 7; ++day)
        idle.SetWeekDayWorking(day, false);
    const CGTCalendarMSDataReader working(standard, nullptr);
    const CGTCalendarMSDataReader none(idle, nullptr);
    CGTWorkTimeIndex index;
    index.Reset(working);
    // Eight hours of work from 08:00 end at 17:00, because the standard day has an hour's break.
    EXPECT_NEAR(index.Add(kMonday + Hours(8), Hours(8)), kMonday + Hours(17), 1e-9);
    // A calendar without working time refuses: the date comes back.
    index.Reset(none);
    EXPECT_EQ(index.Add(kMonday + Hours(8), Hours(8)), kMonday + Hours(8));
    EXPECT_EQ(index.Between(kMonday, kMonday + 7), 0.0);
}

// An index kept from run to run must see every edit of the calendar it summed, also one made
// in place (same object, same address) and one of a base calendar only.
TEST(WorkTimeIndex, RefreshFollowsEveryEditOfTheCalendar)
{
    // The reader for calendar 2 reaches its base, calendar 1, through the table. Both references
    // are used after the second Add, so the table must keep its calendars where they are.
    CalendarTable table;
    CGTCalendarMSData& base = table.Add(1);
    GTFillStandardCalendar(base);
    CGTCalendarMSData& derived = table.Add(2);
    derived.SetBaseCalendar(1);
    const CGTCalendarMSDataReader calendar = table.Reader(2);
    // The edits add up: each is applied on top of the earlier ones, so their order matters. The
    // first changes nothing, to show that a needless Refresh leaves the answers alone.
    const struct Edit {
        const char* name;
        std::function<void()> apply;
    } edits[] = {
        {"unchanged", [] {}},
        {"a holiday", [&] { derived.SetExceptedDay(kMonday + 1, true); }},
        {"the holiday works 09:00-11:00",
         [&] {
             derived.SetExceptedDayWorking(kMonday + 1, true);
             derived.AddExceptedDayShift(kMonday + 1, Hours(9), Hours(11));
         }},
        {"a holiday of the base only", [&] { base.SetExceptedDay(kMonday + 9, true); }},
        {"shorter Wednesdays in the base",
         [&] {
             base.ClearWeekDayShifts(3);
             base.AddWeekDayShift(3, Hours(8), Hours(10));
         }},
        {"own Wednesdays again", [&] { derived.AddWeekDayShift(3, Hours(8), Hours(12)); }},
        {"holidays cleared", [&] {
             derived.ClearExceptedDays();
             base.ClearExceptedDays();
         }},
        {"no working time", [&] {
             for (int day = 0; day < 7; ++day) {
                 derived.SetWeekDayWorking(day, false);
                 base.SetWeekDayWorking(day, false);
             }
         }},
        {"Mondays only", [&] { derived.SetWeekDayWorking(1, true); }},
    };
    // Reset once, before any edit; from then on only Refresh may bring it up to date.
    CGTWorkTimeIndex kept;
    kept.Reset(calendar);
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        edit.apply();
        kept.Refresh(calendar);
        CGTWorkTimeIndex fresh;
        fresh.Reset(calendar);
        // Three weeks take in the edited days 1 and 9 and several Wednesdays. Thirteen hours are
        // more than one standard day, so an answer also depends on the days around its date.
        for (int day = 0; day < 21; ++day) {
            const double date = kMonday + day + Hours(9);
            // Compared without a tolerance, unlike the check against the walk: a refreshed index
            // must give the same numbers as a new one, with no rounding difference left over from
            // its history.
            EXPECT_EQ(kept.Add(date, Hours(13)), fresh.Add(date, Hours(13))) << "day " << day;
            EXPECT_EQ(kept.Subtract(date, Hours(13)), fresh.Subtract(date, Hours(13))) << "day " << day;
            EXPECT_EQ(kept.Between(kMonday, date), fresh.Between(kMonday, date)) << "day " << day;
        }
    }
}

} // namespace
