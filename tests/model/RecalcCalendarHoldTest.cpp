// The days a recalculation's calendar hold hands to the working-time steps answer exactly as
// the calendar itself does, for calendars with holidays, a base calendar and night shifts, and
// a hold made after an edit of the calendar sees the edit.
#include "model/GTTaskRecalcStrategy.h"

#include "model/GTCalendarMS.h"
#include "model/GTWorkingTime.h"
#include "tests/model/CalendarFixtures.h"
#include "tests/model/CalendarKernel.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace RecalcCalendarHoldTest {

// The calendar the hold serves, filled in the kernel's update; the base calendar (when the
// case wants one) is filled first.
struct HoldCase {
    const char* name;
    std::function<void(CGTCalendarMS& calendar, CGTCalendarMS& base)> fill;
};

void Holidays(CGTCalendarMS& calendar)
{
    for (int i = 0; i < 30; ++i)
        calendar.SetExceptedDay(kMonday + 3 + 11 * i, true);
    calendar.SetExceptedDay(kMonday + 12, true);
    calendar.SetExceptedDayWorking(kMonday + 12, true);
    calendar.AddExceptedDayShift(kMonday + 12, Hours(9), Hours(11));
}

void NightShifts(CGTCalendarMS& calendar)
{
    for (int day = 0; day < 7; ++day) {
        calendar.SetWeekDayWorking(day, day >= 1 && day <= 5);
        calendar.ClearWeekDayShifts(day);
        if (day >= 1 && day <= 5) {
            calendar.AddWeekDayShift(day, 0.0, Hours(6));
            calendar.AddWeekDayShift(day, Hours(22), 1.0);
        }
    }
}

const HoldCase kCases[] = {
    {"the standard week", [](CGTCalendarMS&, CGTCalendarMS&) {}},
    {"holidays and a working Saturday", [](CGTCalendarMS& calendar, CGTCalendarMS&) { Holidays(calendar); }},
    {"night shifts meeting at midnight", [](CGTCalendarMS& calendar, CGTCalendarMS&) { NightShifts(calendar); }},
    {"week days and holidays of a base calendar",
     [](CGTCalendarMS& calendar, CGTCalendarMS& base) {
         NightShifts(base);
         Holidays(base);
         calendar.SetBaseCalendar(&base);
         for (int day = 0; day < 7; ++day)
             calendar.SetWeekDayInherited(day, day != 3);
     }},
    {"no working time",
     [](CGTCalendarMS& calendar, CGTCalendarMS&) {
         for (int day = 0; day < 7; ++day)
             calendar.SetWeekDayWorking(day, false);
     }},
};

std::uint64_t Bits(double value)
{
    return std::isnan(value) ? 0x7ff8000000000000ull : std::bit_cast<std::uint64_t>(value);
}

// Every step the recalculation takes, through the held days and through the calendar, on
// dates on and between shift bounds and amounts from minutes to years; answers the count of
// differing answers (each reported).
int CompareSteps(const CGTCalendarMS& calendar, const IGTCalendarMSGetData& days, std::uint32_t seed)
{
    std::mt19937 random(seed);
    const double bounds[] = {0.0, 6.0, 9.0, 11.0, 12.0, 13.0, 17.0, 22.0};
    std::uniform_int_distribution<int> day(-20, 700);
    std::uniform_int_distribution<int> bound(0, std::size(bounds) - 1);
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    std::uniform_real_distribution<double> hours(-50.0, 3000.0);
    const auto date = [&] {
        const double d = kMonday + day(random);
        return random() % 2 ? d + Hours(bounds[bound(random)]) : d + fraction(random);
    };
    int differences = 0;
    const auto check = [&](const char* step, double a, double b, double expected, double got) {
        if (Bits(expected) != Bits(got) && ++differences <= 5)
            ADD_FAILURE() << step << "(" << a << ", " << b << "): calendar " << expected << ", held " << got;
    };
    for (int i = 0; i < 1500; ++i) {
        const double a = date();
        const double work = Hours(hours(random));
        const double b = date();
        double expected = a, got = a;
        calendar.AddWork(a, work, expected, nullptr);
        WorkingTimeAdd(days, a, work, got, nullptr);
        check("add", a, work, expected, got);
        expected = got = a;
        calendar.SubtractWork(a, work, expected, nullptr);
        WorkingTimeSubtract(days, a, work, got, nullptr);
        check("subtract", a, work, expected, got);
        expected = got = 0.0;
        calendar.GetWorkBetween(a, b, expected, nullptr);
        WorkingTimeBetween(days, a, b, got, nullptr);
        check("between", a, b, expected, got);
        check("next", a, 0.0, calendar.NextWorkingMoment(a), WorkingTimeNext(days, a));
        check("previous", a, 0.0, calendar.PrevWorkingMoment(a), WorkingTimePrev(days, a));
        check("day end", a, 0.0, calendar.GetDayEnd(a), WorkingTimeDayEnd(days, a));
    }
    return differences;
}

TEST(RecalcCalendarHold, HeldDaysAnswerEveryStepAsTheCalendar)
{
    for (const HoldCase& c : kCases) {
        SCOPED_TRACE(c.name);
        CalendarKernel k;
        CGTCalendarMS* base = nullptr;
        {
            CQNUpdateBracket<CQNKernel> update(*k.kernel);
            base = k.calendars().CreateCalendar();
            c.fill(k.standard(), *base);
        }
        CGTRecalcCalendarHold hold(*k.kernel->GetContext(), &k.standard());
        const IGTCalendarMSGetData* days = hold.GetDays();
        ASSERT_NE(days, nullptr);
        EXPECT_EQ(CompareSteps(k.standard(), *days, 11), 0);
    }
}

// The days are read at the first question of a hold: an edit made before the next hold, here
// holidays added to a calendar that had none and then the week pattern changed, is seen.
TEST(RecalcCalendarHold, AHoldAfterAnEditSeesTheEdit)
{
    CalendarKernel k;
    CGTCalendarMS& calendar = k.standard();
    const std::function<void()> edits[] = {
        [] {},
        [&] { Holidays(calendar); },
        [&] { NightShifts(calendar); },
        [&] { calendar.ClearExceptedDays(); },
    };
    std::uint32_t seed = 20;
    for (const auto& edit : edits) {
        {
            CQNUpdateBracket<CQNKernel> update(*k.kernel);
            edit();
        }
        CGTRecalcCalendarHold hold(*k.kernel->GetContext(), &calendar);
        const IGTCalendarMSGetData* days = hold.GetDays();
        ASSERT_NE(days, nullptr);
        EXPECT_EQ(CompareSteps(calendar, *days, ++seed), 0) << "after edit " << seed - 20;
    }
}

} // namespace RecalcCalendarHoldTest
