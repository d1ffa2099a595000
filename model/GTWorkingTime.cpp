#include "model/GTWorkingTime.h"

#include "kernel/QNDateTime.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

bool InDayRange(double date)
{
    return std::isfinite(date) && date > kQNMinDayNumber - 1.0 && date < kQNMaxDayNumber + 1.0;
}

// The day of a date in InDayRange, as a double.
double DayOf(double date)
{
    return std::trunc(date);
}

// A date written as day + time of day rounds to the nearest double, which for present-day
// day numbers can lie a few 1e-12 on either side of a shift bound: next and previous treat
// moments that close to a bound as on it, or Monday + 13:00 would snap back to 12:00.
constexpr double kBoundTolerance = 1e-9;

const SGTCalendarDay* WorkingRecord(const IGTCalendarMSGetData& calendar, double day)
{
    const SGTCalendarDay* record = calendar.GetDayRecord(day);
    return record && record->working ? record : nullptr;
}

// Whether a WeekSkipper may pass anything for a walk of add or subtract that starts with this
// work, a week's work being weekWork. Skip passes a week only where the work it may pass
// (the work less the tolerance and a week's work) holds that week's work, which is never
// below zero by more than a week's sum can round to; the work only shrinks along the walk.
// Where it cannot, the walk goes day by day with no skipper at all: the same steps, the same
// result. Most tasks last less than a week's work.
bool MaySkip(double work, double weekWork)
{
    constexpr double kWeekSumRounding = 1e-9;
    return weekWork > 0.0 && work - kGTWorkEps - weekWork >= -kWeekSumRounding;
}

double DayWork(const SGTCalendarDay& record)
{
    double work = 0.0;
    if (record.working) {
        for (const SGTShift& s : record.shifts)
            work += s.to - s.from;
    }
    return work;
}

// Moves a walk over whole weeks at once. Every day passed must be worked in full (the walk's
// position in the day lies outside it), which the caller makes sure of for the first day and
// which then holds for all later ones. A week without excepted days holds the week pattern's
// work; a week with some holds that corrected by their records. Work only grows along the way,
// so a walk that still has work left after a week would not have stopped inside it.
class WeekSkipper {
public:
    WeekSkipper(const IGTCalendarMSGetData& calendar, double weekWork, int direction)
        : m_calendar(calendar), m_weekWork(weekWork), m_direction(direction)
    {
    }

    // Moves d by whole weeks, at most maxDays days and at most maxWork work; answers the work
    // passed.
    double Skip(double& d, double maxWork, double maxDays)
    {
        double passed = 0.0;
        for (;;) {
            // Plain weeks up to the next excepted day.
            double weeks = std::floor(std::min(maxDays, DistanceToExcepted(d)) / 7.0);
            weeks = std::min(weeks, std::floor((maxWork - passed) / m_weekWork));
            if (weeks >= 1.0) {
                d += m_direction * 7.0 * weeks;
                passed += weeks * m_weekWork;
                maxDays -= 7.0 * weeks;
            }
            // Then the week that holds it, if the work and the days allow.
            if (maxDays < 7.0 || DistanceToExcepted(d) >= 7.0)
                return passed;
            double work = m_weekWork;
            const double last = d + m_direction * 6.0;
            std::optional<int32_t> e = m_excepted;
            for (; e && (m_direction > 0 ? *e <= last : *e >= last); e = After(*e)) {
                const SGTCalendarDay* record = m_calendar.GetDayRecord(*e);
                work += (record ? DayWork(*record) : 0.0) - DayWork(m_calendar.GetWeekPatternDay(GTWeekDayOf(*e)));
            }
            if (passed + work > maxWork)
                return passed;
            d += m_direction * 7.0;
            passed += work;
            maxDays -= 7.0;
            m_excepted = e; // the first beyond the week, so the nearest from the new d
        }
    }

private:
    std::optional<int32_t> From(int32_t day) const
    {
        return m_direction > 0 ? m_calendar.NextExceptedDay(day) : m_calendar.PrevExceptedDay(day);
    }
    std::optional<int32_t> After(int32_t day) const { return From(day + m_direction); }

    // Days from d to the nearest excepted day in the walk's direction (infinity when there is
    // none), looked up again only once the walk has passed the one it knows.
    double DistanceToExcepted(double d)
    {
        if (m_stale || (m_excepted && (m_direction > 0 ? d > *m_excepted : d < *m_excepted))) {
            m_excepted = From(static_cast<int32_t>(d));
            m_stale = false;
        }
        if (!m_excepted)
            return std::numeric_limits<double>::infinity();
        return m_direction > 0 ? *m_excepted - d : d - *m_excepted;
    }

    const IGTCalendarMSGetData& m_calendar;
    double m_weekWork;
    int m_direction;
    bool m_stale = true;
    std::optional<int32_t> m_excepted;
};

} // namespace

bool WorkingTimeAdd(const IGTCalendarMSGetData& calendar, double start, double work, double& out,
                    TGTWorkIntervalMap* intervals)
{
    out = start;
    if (!std::isfinite(work) || !InDayRange(start))
        return false;
    if (work < 0.0)
        return WorkingTimeSubtract(calendar, start, -work, out, intervals);
    if (work == 0.0)
        return true;
    if (!calendar.HasWorkingTime())
        return false;
    double d = DayOf(start);
    // No day holds more than one day of work.
    if (work > kQNMaxDayNumber - d + 1.0)
        return false;
    // With an interval map every interval is wanted, so there is nothing to skip; a walk
    // without the map first makes sure the amount is reachable before any interval is
    // handed out.
    double reached = start;
    if (intervals && !WorkingTimeAdd(calendar, start, work, reached, nullptr))
        return false;
    const double weekWork = intervals ? 0.0 : calendar.GetWeekWork();
    const bool skips = MaySkip(work, weekWork);
    WeekSkipper skipper(calendar, weekWork, +1);
    double result = start;
    while (work > kGTWorkEps) {
        // Keep a week's work more than the tolerance for the walk: rounding differs.
        if (skips && start - d <= 0.0)
            work -= skipper.Skip(d, work - kGTWorkEps - weekWork, kQNMaxDayNumber - d);
        if (d > kQNMaxDayNumber)
            return false;
        if (const SGTCalendarDay* record = WorkingRecord(calendar, d)) {
            const double t = start - d;
            for (const SGTShift& s : record->shifts) {
                if (work <= kGTWorkEps)
                    break;
                if (t >= s.to)
                    continue;
                const double from = t > s.from ? t : s.from;
                result = d + s.to;
                work -= s.to - from;
                if (work <= kGTWorkEps)
                    result = d + s.to + work; // hand back what the shift gave too much
                if (intervals)
                    intervals->emplace(d + from, result);
            }
        }
        d += 1.0;
    }
    out = result;
    return true;
}

bool WorkingTimeSubtract(const IGTCalendarMSGetData& calendar, double date, double work, double& out,
                         TGTWorkIntervalMap* intervals)
{
    out = date;
    if (!std::isfinite(work) || !InDayRange(date))
        return false;
    if (work < 0.0)
        return WorkingTimeAdd(calendar, date, -work, out, intervals);
    if (work == 0.0)
        return true;
    if (!calendar.HasWorkingTime())
        return false;
    double d = DayOf(date);
    if (work > d - kQNMinDayNumber + 1.0)
        return false;
    double reached = date;
    if (intervals && !WorkingTimeSubtract(calendar, date, work, reached, nullptr))
        return false;
    const double weekWork = intervals ? 0.0 : calendar.GetWeekWork();
    const bool skips = MaySkip(work, weekWork);
    WeekSkipper skipper(calendar, weekWork, -1);
    double result = date;
    while (work > kGTWorkEps) {
        if (skips && date - d >= 1.0)
            work -= skipper.Skip(d, work - kGTWorkEps - weekWork, d - kQNMinDayNumber);
        if (d < kQNMinDayNumber)
            return false;
        if (const SGTCalendarDay* record = WorkingRecord(calendar, d)) {
            const double t = date - d;
            for (auto s = record->shifts.rbegin(); s != record->shifts.rend(); ++s) {
                if (work <= kGTWorkEps)
                    break;
                if (t <= s->from)
                    continue;
                const double to = t < s->to ? t : s->to;
                result = d + s->from;
                work -= to - s->from;
                if (work <= kGTWorkEps)
                    result = d + s->from - work;
                if (intervals)
                    intervals->emplace(result, d + to);
            }
        }
        d -= 1.0;
    }
    out = result;
    return true;
}

bool WorkingTimeBetween(const IGTCalendarMSGetData& calendar, double from, double to, double& out,
                        TGTWorkIntervalMap* intervals)
{
    out = 0.0;
    if (!InDayRange(from) || !InDayRange(to))
        return false;
    const double diff = from - to;
    if (diff >= -kGTWorkEps && diff <= kGTWorkEps)
        return true;
    if (diff > kGTWorkEps)
        return false;
    if (!calendar.HasWorkingTime())
        return false;
    // A span of less than a week from its first day has no whole week to skip (Skip passes
    // none with fewer than seven days left).
    const double weekWork = intervals || to - DayOf(from) < 7.0 ? 0.0 : calendar.GetWeekWork();
    WeekSkipper skipper(calendar, weekWork, +1);
    double work = 0.0;
    for (double d = DayOf(from); d <= to; d += 1.0) {
        // Days that lie wholly inside the span count their full shifts.
        if (weekWork > 0.0 && from - d <= 0.0)
            work += skipper.Skip(d, std::numeric_limits<double>::infinity(), to - d);
        const SGTCalendarDay* record = WorkingRecord(calendar, d);
        if (!record)
            continue;
        const double ta = from - d;
        const double tb = to - d;
        for (const SGTShift& s : record->shifts) {
            if (ta >= s.to)
                continue;
            if (tb <= s.from)
                break;
            const double start = ta > s.from ? ta : s.from;
            const double end = tb < s.to ? tb : s.to;
            if (intervals)
                intervals->emplace(d + start, d + end);
            work += end - start;
        }
    }
    out = work;
    return true;
}

double WorkingTimeNext(const IGTCalendarMSGetData& calendar, double date)
{
    if (!InDayRange(date) || !calendar.HasWorkingTime())
        return date;
    for (double d = DayOf(date); d <= kQNMaxDayNumber; d += 1.0) {
        const SGTCalendarDay* record = WorkingRecord(calendar, d);
        if (!record)
            continue;
        const double t = date - d;
        for (const SGTShift& s : record->shifts) {
            if (t <= s.to + kBoundTolerance)
                return t < s.from - kBoundTolerance ? d + s.from : date;
        }
    }
    return date;
}

bool WorkingTimeStartInDay(const SGTCalendarDay& record, double day, double date, double& start)
{
    const double t = date - day;
    for (const SGTShift& s : record.shifts) {
        if (t < s.to - kGTWorkEps) {
            start = t < s.from - kBoundTolerance ? day + s.from : date;
            return true;
        }
    }
    return false;
}

double WorkingTimeNextStart(const IGTCalendarMSGetData& calendar, double date)
{
    if (!InDayRange(date) || !calendar.HasWorkingTime())
        return date;
    double start = date;
    for (double d = DayOf(date); d <= kQNMaxDayNumber; d += 1.0) {
        const SGTCalendarDay* record = WorkingRecord(calendar, d);
        if (record && WorkingTimeStartInDay(*record, d, date, start))
            return start;
    }
    return date;
}

bool WorkingTimeFinishInDay(const SGTCalendarDay& record, double day, double date, double& finish)
{
    const double t = date - day;
    for (auto s = record.shifts.rbegin(); s != record.shifts.rend(); ++s) {
        if (t > s->from + kGTWorkEps) {
            finish = t > s->to + kBoundTolerance ? day + s->to : date;
            return true;
        }
    }
    return false;
}

double WorkingTimePrevFinish(const IGTCalendarMSGetData& calendar, double date)
{
    if (!InDayRange(date) || !calendar.HasWorkingTime())
        return date;
    double finish = date;
    for (double d = DayOf(date); d >= kQNMinDayNumber; d -= 1.0) {
        const SGTCalendarDay* record = WorkingRecord(calendar, d);
        if (record && WorkingTimeFinishInDay(*record, d, date, finish))
            return finish;
    }
    return date;
}

double WorkingTimePrev(const IGTCalendarMSGetData& calendar, double date)
{
    if (!InDayRange(date) || !calendar.HasWorkingTime())
        return date;
    for (double d = DayOf(date); d >= kQNMinDayNumber; d -= 1.0) {
        const SGTCalendarDay* record = WorkingRecord(calendar, d);
        if (!record)
            continue;
        const double t = date - d;
        for (auto s = record->shifts.rbegin(); s != record->shifts.rend(); ++s) {
            if (t >= s->from - kBoundTolerance)
                return t > s->to + kBoundTolerance ? d + s->to : date;
        }
    }
    return date;
}

double WorkingTimeDayStart(const IGTCalendarMSGetData& calendar, double date, bool* hasWork)
{
    const SGTCalendarDay* record = calendar.GetDayRecord(date);
    const bool works = record && record->working && !record->shifts.empty();
    if (hasWork)
        *hasWork = works;
    return works ? record->shifts.front().from : 0.0;
}

double WorkingTimeDayEnd(const IGTCalendarMSGetData& calendar, double date, bool* hasWork)
{
    const SGTCalendarDay* record = calendar.GetDayRecord(date);
    const bool works = record && record->working && !record->shifts.empty();
    if (hasWork)
        *hasWork = works;
    return works ? record->shifts.back().to : 0.0;
}

double WorkingTimeInDay(const IGTCalendarMSGetData& calendar, double date, double low, double high, bool useLow,
                        bool useHigh)
{
    const SGTCalendarDay* record = calendar.GetDayRecord(date);
    if (!record || !record->working)
        return 0.0;
    const double d = DayOf(date);
    double work = 0.0;
    for (const SGTShift& s : record->shifts) {
        double start = s.from;
        double end = s.to;
        if (useLow) {
            const double l = low - d;
            if (l >= s.to)
                continue;
            if (s.from <= l)
                start = l;
        }
        if (useHigh) {
            const double h = high - d;
            if (h <= start)
                continue;
            if (s.to >= h)
                end = h;
        }
        work += end - start;
    }
    return work;
}
