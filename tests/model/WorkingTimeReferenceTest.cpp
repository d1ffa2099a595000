// The working-time functions skip whole weeks; here they are held against the plain
// day-by-day walks, written out below step by step, over random calendars with excepted days
// and base calendars.

#include "model/GTWorkingTime.h"

#include "tests/model/CalendarFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Measured in days, so about 0.86 seconds. Work left at or below this counts as done, so an amount
// of 0.000005 moves nothing in the walks below.
constexpr double kEps = 0.00001;

// Cuts towards zero, not down: -0.5 gives day 0 and a time of -0.5 within it, where a floor would
// give day -1 and 0.5.
double Day(double x)
{
    return std::trunc(x);
}

bool RefAdd(const IGTCalendarMSGetData& c, double a, double w, double& out, TGTWorkIntervalMap* map);

// Walks back from a, last shift of a day first, taking each shift's time off w until no more than
// kEps is left. Nothing bounds the number of days, so w has to be finite.
bool RefSubtract(const IGTCalendarMSGetData& c, double a, double w, double& out, TGTWorkIntervalMap* map)
{
    if (w < 0)
        return RefAdd(c, a, -w, out, map);
    // Set before the exits below, so zero work, a refusal and an amount within kEps leave the
    // start date in out.
    out = a;
    if (w == 0)
        return true;
    if (!c.HasWorkingTime())
        return false;
    double d = Day(a);
    while (w > kEps) {
        const SGTCalendarDay* r = c.GetDayRecord(d);
        if (r && r->working) {
            // Measured from the day being looked at, t grows by one with each step back. From
            // 100.5 it is 0.5 on day 100 and 1.5 on day 99, past the end of that day, so its
            // shifts count in full.
            const double t = a - d;
            for (size_t i = r->shifts.size(); i-- > 0 && w > kEps;) {
                const SGTShift& s = r->shifts[i];
                if (t > s.from) {
                    const double e = t < s.to ? t : s.to;
                    out = d + s.from;
                    // The whole piece is taken off even when it is too long, and the surplus is
                    // paid back below. One hour back from 17:00 in a 13:00-17:00 shift leaves w at
                    // -3 hours, so out becomes 13:00 plus 3 hours, 16:00.
                    w = w - (e - s.from);
                    if (w <= kEps)
                        out = d + s.from - w;
                    if (map)
                        map->emplace(out, d + e);
                }
            }
        }
        d = d - 1;
    }
    return true;
}

// The same walk forwards, first shift first. With two hours from Friday 16:00, a 13:00-17:00 shift
// takes one hour; Monday's 08:00-12:00 shift then leaves w at -3 hours, and out is 12:00 less 3
// hours, 09:00.
bool RefAdd(const IGTCalendarMSGetData& c, double a, double w, double& out, TGTWorkIntervalMap* map)
{
    if (w < 0)
        return RefSubtract(c, a, -w, out, map);
    out = a;
    if (w == 0)
        return true;
    if (!c.HasWorkingTime())
        return false;
    double d = Day(a);
    while (w > kEps) {
        const SGTCalendarDay* r = c.GetDayRecord(d);
        if (r && r->working) {
            const double t = a - d;
            for (size_t i = 0; i < r->shifts.size() && w > kEps; ++i) {
                const SGTShift& s = r->shifts[i];
                // Strict, so a start exactly at a shift's end takes nothing from that shift. On
                // later days t is negative and shifts count from their own start.
                if (t < s.to) {
                    const double b = t > s.from ? t : s.from;
                    out = d + s.to;
                    w = w - (s.to - b);
                    if (w <= kEps)
                        out = d + s.to + w;
                    if (map)
                        map->emplace(d + b, out);
                }
            }
        }
        d = d + 1;
    }
    return true;
}

// Adds up the overlap of the span from a to b with the shifts of each working day. From 10:00 to
// 15:00 over 08:00-12:00 and 13:00-17:00 that is 2 + 2 = 4 hours.
bool RefBetween(const IGTCalendarMSGetData& c, double a, double b, double& out, TGTWorkIntervalMap* map)
{
    out = 0;
    const double diff = a - b;
    // Tested before the order of the dates, so an a later than b by no more than kEps still gives
    // true with zero work instead of a refusal.
    if (diff >= -kEps && diff <= kEps)
        return true;
    if (diff > kEps)
        return false;
    if (!c.HasWorkingTime())
        return false;
    for (double d = Day(a); d <= b; d = d + 1) {
        const SGTCalendarDay* r = c.GetDayRecord(d);
        if (!r || !r->working)
            continue;
        const double ta = a - d;
        const double tb = b - d;
        for (const SGTShift& s : r->shifts) {
            if (ta >= s.to)
                continue;
            // Leaving the loop here relies on the shifts being in ascending order: once one starts
            // at or after b, so do the rest.
            if (tb <= s.from)
                break;
            const double start = ta > s.from ? ta : s.from;
            const double end = tb < s.to ? tb : s.to;
            if (map)
                map->emplace(d + start, d + end);
            out = out + (end - start);
        }
    }
    return true;
}

// Random calendars: a base calendar with a random week and excepted days, and a derived one
// that inherits some week days and adds excepted days of its own.
class RandomCalendars {
public:
    // The seed fixes the engine's numbers, but the standard leaves the distributions' results to
    // the library, so a round is sure to repeat only with the same standard library.
    explicit RandomCalendars(unsigned seed) : m_random(seed) {}

    // Starts from an empty table, so readers are taken after each call.
    void Build(double firstDay, double lastDay)
    {
        m_table = CalendarTable();
        // Excepted days either spread thin or packed around the middle.
        if (Int(0, 1)) {
            const double middle = (firstDay + lastDay) / 2;
            firstDay = middle - 500;
            lastDay = middle + 500;
        }
        CGTCalendarMSData& base = m_table.Add(1);
        FillWeek(base, 1.0);
        AddExceptedDays(base, firstDay, lastDay);
        CGTCalendarMSData& derived = m_table.Add(2);
        derived.m_baseCalendar = 1;
        FillWeek(derived, 0.5); // the other days stay inherited
        AddExceptedDays(derived, firstDay, lastDay);
    }

    const CalendarTable& Table() const { return m_table; }
    std::mt19937& Random() { return m_random; }

    double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_random); }
    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

private:
    void FillShifts(SGTCalendarDay& day)
    {
        // Up to four shifts on a 15-minute grid or at random moments, some touching.
        const int count = Int(1, 4);
        double t = Int(0, 1) ? 0.0 : Uniform(0.0, 0.3);
        for (int i = 0; i < count && t < 0.95; ++i) {
            const double from = t;
            const double to = std::min(1.0, from + (Int(0, 1) ? Int(1, 16) / 96.0 : Uniform(0.001, 0.3)));
            day.shifts.push_back({from, to});
            t = to + (Int(0, 3) == 0 ? 0.0 : Uniform(0.0, 0.1));
        }
        ASSERT_TRUE(GTIsValidCalendarDay(day));
    }

    void FillWeek(CGTCalendarMSData& data, double ownShare)
    {
        for (SGTCalendarDay& day : data.m_week) {
            if (Uniform(0.0, 1.0) >= ownShare)
                continue;
            day.inherited = false;
            // Days off get shifts too, so a walk that looked at the shifts without the working
            // flag would give wrong sums.
            day.working = Int(0, 3) != 0;
            FillShifts(day);
        }
        data.m_week[static_cast<size_t>(Int(0, 6))] = {false, true, {{0.3, 0.6}}}; // never without work
    }

    void AddExceptedDays(CGTCalendarMSData& data, double firstDay, double lastDay)
    {
        const int count = Int(0, 3) == 0 ? 0 : Int(1, 60);
        for (int i = 0; i < count; ++i) {
            SGTCalendarDay& day = data.m_exceptedDays[static_cast<int32_t>(Uniform(firstDay, lastDay))];
            // The same date can be drawn twice, and its entry then still holds the earlier shifts;
            // without the reset FillShifts would append to them.
            day = SGTCalendarDay();
            day.working = Int(0, 2) == 0;
            if (day.working)
                FillShifts(day);
        }
    }

    std::mt19937 m_random;
    CalendarTable m_table;
};

double WeekWork(const IGTCalendarMSGetData& calendar)
{
    double work = 0;
    for (int i = 0; i < 7; ++i) {
        const SGTCalendarDay& day = calendar.GetWeekPatternDay(i);
        for (const SGTShift& s : day.shifts)
            work += day.working ? s.to - s.from : 0.0;
    }
    return work;
}

// Differences come only from rounding: the skipping walk subtracts a week's work at once.
constexpr double kTolerance = 1e-8;

TEST(WorkingTimeReference, AddAndSubtractMatchTheDayByDayWalk)
{
    RandomCalendars calendars(20261214);
    for (int round = 0; round < 300; ++round) {
        // Mostly recent dates; some around 1899-12-30, where days before it behave oddly.
        const double centre = round % 5 == 0 ? 0.0 : 45000.0;
        // Ten to the power 2.7 is about 501 weeks, or 3,508 days. With a start up to 400 days off
        // the centre, the longest walks reach close to the 4,000 days on each side over which
        // excepted days can be spread.
        calendars.Build(centre - 4000, centre + 4000);
        for (int i = 0; i < 10; ++i) {
            const int32_t id = calendars.Int(1, 2);
            const auto calendar = calendars.Table().Reader(id);
            const double start = centre + calendars.Uniform(-400.0, 400.0);
            // Up to about ten years of the week's work.
            const double scale = WeekWork(calendar) * std::pow(10.0, calendars.Uniform(-2.0, 2.7));
            // Drawn one by one: the order of evaluating operands is the compiler's.
            const int sign = calendars.Int(0, 1) ? 1 : -1;
            const double work = sign * calendars.Uniform(0.0, scale);
            SCOPED_TRACE(testing::Message() << "round " << round << " calendar " << id << " start " << start
                                            << " work " << work);
            double expected = 0, out = 0;
            ASSERT_EQ(WorkingTimeAdd(calendar, start, work, out, nullptr),
                      RefAdd(calendar, start, work, expected, nullptr));
            EXPECT_NEAR(out, expected, kTolerance);
            ASSERT_EQ(WorkingTimeSubtract(calendar, start, work, out, nullptr),
                      RefSubtract(calendar, start, work, expected, nullptr));
            EXPECT_NEAR(out, expected, kTolerance);
        }
    }
}

TEST(WorkingTimeReference, BetweenMatchesTheDayByDayWalk)
{
    RandomCalendars calendars(7);
    for (int round = 0; round < 300; ++round) {
        const double centre = round % 5 == 0 ? 0.0 : 45000.0;
        calendars.Build(centre - 4000, centre + 4000);
        for (int i = 0; i < 10; ++i) {
            const int32_t id = calendars.Int(1, 2);
            const auto calendar = calendars.Table().Reader(id);
            const double from = centre + calendars.Uniform(-3000.0, 3000.0);
            // A negative direction puts the end before the start, which is refused with zero work
            // unless the gap is within kEps; the smallest scale, 0.0001 days, can bring such gaps
            // in.
            const double direction = calendars.Uniform(-1.0, 1.0);
            const double to = from + direction * std::pow(10.0, calendars.Uniform(-4.0, 3.5));
            SCOPED_TRACE(testing::Message() << "round " << round << " calendar " << id << " from " << from << " to "
                                            << to);
            double expected = 0, out = 0;
            ASSERT_EQ(WorkingTimeBetween(calendar, from, to, out, nullptr),
                      RefBetween(calendar, from, to, expected, nullptr));
            EXPECT_NEAR(out, expected, kTolerance);
        }
    }
}

// Spans that hold less than a week's work (add, subtract), or fewer than seven days (between),
// have no week to skip: the result is the walk's bit for bit, so that dates the model stores
// stay exactly what the walk gives, excepted days near or not.
TEST(WorkingTimeReference, SpansShorterThanAWeekAreTheWalkBitForBit)
{
    CalendarTable table;
    CGTCalendarMSData& data = table.Add(1);
    // Index 0 is Sunday and 6 Saturday, so the week's work comes to 5 times 8 hours, 40 hours.
    for (int day = 0; day < 7; ++day)
        data.m_week[static_cast<size_t>(day)] = {false, day != 0 && day != 6, {{Hours(8), Hours(12)}, {Hours(13), Hours(17)}}};
    // A holiday week two weeks after kMonday, and a short working Saturday before it.
    for (int day = 14; day < 21; ++day)
        data.m_exceptedDays[static_cast<int32_t>(kMonday) + day] = {false, false, {}};
    data.m_exceptedDays[static_cast<int32_t>(kMonday) + 12] = {false, true, {{Hours(9), Hours(11)}}};
    const auto calendar = table.Reader(1);
    const double week = WeekWork(calendar);
    // Exact, since the cases below place amounts on this figure and above it by as little as 0.9
    // of kEps.
    ASSERT_EQ(calendar.GetWeekWork(), week);

    struct Case {
        const char* name;
        double start;
        double work;
    };
    // The case into the holiday week, traced: 32 hours from Wednesday 16:00 take 1 + 8 + 8 hours
    // up to Friday, 2 on the Saturday, none in the holiday week and 8 on the Monday after it; the
    // last 5 end on Tuesday at 14:00.
    const Case cases[] = {
        {"an hour from a shift's start", kMonday + Hours(8), Hours(1)},
        {"a day from midnight", kMonday, Hours(8)},
        {"a week's work from midnight", kMonday, week},
        {"a week's work and a little of the tolerance", kMonday + Hours(10), week + kEps * 0.9},
        {"just over a week's work", kMonday + Hours(10), week + kEps * 2},
        {"a week and a half", kMonday + Hours(15), week * 1.5},
        {"into the holiday week", kMonday + 9 + Hours(16), week * 0.8},
        {"across the holiday week", kMonday + 11 + Hours(9.5), week * 0.99},
        {"back from after the holiday week", kMonday + 22 + Hours(11), week * 0.99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const double work : {c.work, -c.work}) {
            double out = 0, expected = 0;
            ASSERT_TRUE(RefAdd(calendar, c.start, work, expected, nullptr));
            ASSERT_TRUE(WorkingTimeAdd(calendar, c.start, work, out, nullptr));
            EXPECT_EQ(out, expected) << "add " << work;
            ASSERT_TRUE(RefSubtract(calendar, c.start, work, expected, nullptr));
            ASSERT_TRUE(WorkingTimeSubtract(calendar, c.start, work, out, nullptr));
            EXPECT_EQ(out, expected) << "subtract " << work;
        }
        // Each is short of seven days, 6.99 by only 0.01, so the span cannot hold a whole week.
        for (const double days : {0.5, 6.5, 6.99}) {
            double out = 0, expected = 0;
            ASSERT_TRUE(RefBetween(calendar, c.start, c.start + days, expected, nullptr));
            ASSERT_TRUE(WorkingTimeBetween(calendar, c.start, c.start + days, out, nullptr));
            EXPECT_EQ(out, expected) << "between over " << days << " days";
        }
    }
}

// With an interval map nothing is skipped: the map and the result are those of the walk, bit
// for bit.
TEST(WorkingTimeReference, IntervalMapsAreThoseOfTheWalk)
{
    RandomCalendars calendars(99);
    for (int round = 0; round < 100; ++round) {
        calendars.Build(44000, 46000);
        const auto calendar = calendars.Table().Reader(calendars.Int(1, 2));
        // Starts fall in the middle 1,000 days, the same stretch into which Build packs the
        // excepted days when it does not spread them.
        const double start = calendars.Uniform(44500, 45500);
        const double work = calendars.Uniform(-30.0, 30.0);
        SCOPED_TRACE(testing::Message() << "round " << round << " start " << start << " work " << work);
        TGTWorkIntervalMap intervals, expectedIntervals;
        double out = 0, expected = 0;
        ASSERT_EQ(WorkingTimeAdd(calendar, start, work, out, &intervals),
                  RefAdd(calendar, start, work, expected, &expectedIntervals));
        EXPECT_EQ(out, expected);
        EXPECT_EQ(intervals, expectedIntervals);

        // Both maps have to be emptied: an entry keeps its first end, so intervals left from the
        // add would hide those found from the same start here.
        intervals.clear();
        expectedIntervals.clear();
        // The sign is dropped because a span that runs backwards would be refused and leave no
        // intervals to compare.
        const double to = start + std::fabs(work) * 3;
        ASSERT_EQ(WorkingTimeBetween(calendar, start, to, out, &intervals),
                  RefBetween(calendar, start, to, expected, &expectedIntervals));
        EXPECT_EQ(out, expected);
        EXPECT_EQ(intervals, expectedIntervals);
    }
}

} // namespace
