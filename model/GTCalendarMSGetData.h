#pragma once
// The face of a work calendar that the working-time functions read (model/GTWorkingTime.h):
// whether the calendar works at all and the record of a given day, plus the effective week
// pattern and the search for excepted days, with which long spans skip whole weeks.

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

// One working interval of a day in day fractions: 0 <= from < to <= 1.
struct SGTShift {
    double from = 0.0;
    double to = 0.0;
    friend bool operator==(const SGTShift&, const SGTShift&) = default;
};

// A week day or an excepted day. Shifts are ordered by time and do not overlap. A new record
// is inherited, not working and has no shifts.
struct SGTCalendarDay {
    bool inherited = true;
    bool working = false;
    std::vector<SGTShift> shifts;
};

// Day number of a date: truncated toward zero to a 32-bit integer; nullopt when the date is
// not finite or its day does not fit. Inline: a working-time walk asks it for every day.
inline std::optional<int32_t> GTDayNumberOf(double date)
{
    if (!std::isfinite(date))
        return std::nullopt;
    const double whole = std::trunc(date);
    if (whole < -2147483648.0 || whole > 2147483647.0)
        return std::nullopt;
    return static_cast<int32_t>(whole);
}
// Week day of a day number, 0 = Sunday: the remainder by 7 takes the day number's sign, minus
// 1, plus 7 when negative. Day 0 (1899-12-30) is a Saturday.
inline int GTWeekDayOf(int32_t dayNumber)
{
    const int weekDay = dayNumber % 7 - 1;
    return weekDay < 0 ? weekDay + 7 : weekDay;
}

class IGTCalendarMSGetData {
public:
    virtual ~IGTCalendarMSGetData() = default;
    // At least one effective week day works and has a shift; excepted days do not count.
    virtual bool HasWorkingTime() const = 0;
    // The effective excepted-day record of the date's day, else the effective week-day
    // record of its week day; null for a date without a day number (not finite, too large).
    virtual const SGTCalendarDay* GetDayRecord(double date) const = 0;
    // The effective week-day record, weekDay in 0-6 (0 = Sunday).
    virtual const SGTCalendarDay& GetWeekPatternDay(int weekDay) const = 0;
    // The first effective excepted day at or after, and the last at or before, a day number.
    virtual std::optional<int32_t> NextExceptedDay(int32_t dayNumber) const = 0;
    virtual std::optional<int32_t> PrevExceptedDay(int32_t dayNumber) const = 0;
    // The work of one week of the week pattern, excepted days aside: the working days' shifts
    // summed from Sunday on. A reader that holds its pattern for many questions may keep the
    // sum; it must be this one, bit for bit.
    virtual double GetWeekWork() const;
};
