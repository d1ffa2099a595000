/*
 * Holds a default week as seven working flags and one list of shift intervals, both kept in
 * m_prop. AddInterval checks a new interval against the whole list before inserting it. Serialize
 * writes the list and then the flags, and when loading it validates the intervals in a local copy
 * before that copy replaces m_prop. Times are fractions of a day, so 0.5 is noon.
 */
#include "model/GTDefaultCalendar.h"

#include "kernel/QNArch.h"
#include "model/GTCalendarMSData.h"

#include <algorithm>
#include <cmath>

void CGTDefaultCalendar::SetWorkingDay(int weekDay, bool working)
{
    if (weekDay >= 0 && weekDay <= 6)
        m_prop.m_working[static_cast<size_t>(weekDay)] = working;
}

bool CGTDefaultCalendar::IsWorkingDay(int weekDay) const
{
    return weekDay >= 0 && weekDay <= 6 && m_prop.m_working[static_cast<size_t>(weekDay)];
}

bool CGTDefaultCalendar::AddInterval(double from, double to)
{
    const auto isFraction = [](double v) { return std::isfinite(v) && v >= 0.0 && v <= 1.0; };
    if (!isFraction(from) || !isFraction(to) || from > to || std::fabs(from - to) <= 1e-6)
        return true;
    size_t position = 0;
    for (const SGTShift& i : m_prop.m_intervals) {
        // Strict comparisons let neighbours touch: 12:00-13:00 against 08:00-12:00 fails from <
        // i.to, so it is no overlap.
        if (to > i.from && from < i.to)
            return true;
        if (i.to < from)
            ++position;
    }
    m_prop.m_intervals.insert(m_prop.m_intervals.begin() + static_cast<std::ptrdiff_t>(position), {from, to});
    return false;
}

SGTShift CGTDefaultCalendar::GetInterval(int index) const
{
    if (index < 0 || index >= GetIntervalCount())
        return {};
    return m_prop.m_intervals[static_cast<size_t>(index)];
}

void CGTDefaultCalendar::Serialize(CQNArch& archive)
{
    if (archive.IsStoring()) {
        archive.WriteUInt(static_cast<uint32_t>(m_prop.m_intervals.size()));
        for (const SGTShift& i : m_prop.m_intervals) {
            archive.WriteDouble(i.from);
            archive.WriteDouble(i.to);
        }
        for (bool working : m_prop.m_working)
            archive.WriteBool(working);
        return;
    }
    uint32_t count = 0;
    // 16 is the size of one stored interval, two doubles of 8 bytes.
    if (!archive.ReadCount(count, 16))
        return;
    // Reading into a separate object means that a failure at any later step leaves m_prop
    // untouched.
    CGTDefaultCalendarProp loaded;
    loaded.m_intervals.assign(count, SGTShift{});
    for (SGTShift& i : loaded.m_intervals) {
        archive.ReadDouble(i.from);
        archive.ReadDouble(i.to);
    }
    for (bool& working : loaded.m_working)
        archive.ReadBool(working);
    if (archive.IsFailed())
        return;
    // The intervals become every working day's shifts: checked in time order.
    const bool finite = std::all_of(loaded.m_intervals.begin(), loaded.m_intervals.end(),
                                    [](const SGTShift& i) { return std::isfinite(i.from) && std::isfinite(i.to); });
    // Only this copy is sorted for the check; loaded keeps the stored order, which GetInterval's
    // indexes follow.
    SGTCalendarDay day;
    day.shifts = loaded.m_intervals;
    if (finite) // a NaN would break the sort's ordering
        std::sort(day.shifts.begin(), day.shifts.end(), [](const SGTShift& a, const SGTShift& b) { return a.from < b.from; });
    if (!finite || !GTIsValidCalendarDay(day)) {
        archive.SetFailure(EQNArchFailure::BadValue);
        return;
    }
    m_prop = std::move(loaded);
}
