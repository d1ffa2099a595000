#pragma once
// Calendars for the model tests: a table of calendar data by id standing in for the object
// manager (deleted calendars answer null, as the manager's lookup does), and the standard
// calendar's dates.

#include "model/GTCalendarMSData.h"

#include <map>
#include <set>

class CalendarTable final : public IGTCalendarLookup {
public:
    CGTCalendarMSData& Add(int32_t id) { return m_calendars[id]; }
    void Delete(int32_t id) { m_deleted.insert(id); }

    const CGTCalendarMSData* FindCalendarData(int32_t id) const override
    {
        const auto it = m_calendars.find(id);
        return it == m_calendars.end() || m_deleted.count(id) ? nullptr : &it->second;
    }

    CGTCalendarMSDataReader Reader(int32_t id) const { return CGTCalendarMSDataReader(m_calendars.at(id), this); }

private:
    std::map<int32_t, CGTCalendarMSData> m_calendars;
    std::set<int32_t> m_deleted;
};

// Monday 2007-03-05.
inline constexpr double kMonday = 39146.0;

inline constexpr double Hours(double h)
{
    return h / 24.0;
}
