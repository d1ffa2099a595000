#include "model/GTDefaultCalendar.h"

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
