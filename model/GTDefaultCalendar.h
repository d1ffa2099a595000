#pragma once
// The application's default working week, kept in the preferences and carried by every
// workspace file: which week days work and one list of intervals shared by all working days.
// A new workspace's standard calendar is filled from it. Not a kernel object; the
// application data owns it.

#include "model/GTCalendarMSGetData.h"

#include <array>

class CQNArch;
#include <vector>

class CGTDefaultCalendarProp {
public:
    std::array<bool, 7> m_working = {false, true, true, true, true, true, false}; // 0 = Sunday
    // In the order they were added (see AddInterval), which is not always time order.
    std::vector<SGTShift> m_intervals = {{8.0 / 24.0, 12.0 / 24.0}, {13.0 / 24.0, 17.0 / 24.0}};
};

class CGTDefaultCalendar {
public:
    CGTDefaultCalendarProp& GetProp() { return m_prop; }
    const CGTDefaultCalendarProp& GetProp() const { return m_prop; }

    // Week days outside 0-6 are ignored (set) or not working (query).
    void SetWorkingDay(int weekDay, bool working);
    bool IsWorkingDay(int weekDay) const;

    // Answers true when refused: an interval shorter than 1e-6, reversed, not finite or
    // outside [0, 1], or one that overlaps an interval (touching is allowed). It goes in
    // after the intervals that end strictly before its start, so [12:00, 13:00] added to
    // [08:00, 12:00], [13:00, 17:00] lands first.
    bool AddInterval(double from, double to);
    // {0, 0} for an index out of range.
    SGTShift GetInterval(int index) const;
    int GetIntervalCount() const { return static_cast<int>(m_prop.m_intervals.size()); }

    // u32 interval count, per interval f64 from and to, then the seven working flags (Sunday
    // first). Intervals load in the order stored; a list the working-time walks cannot use
    // (outside the day, empty, reversed, overlapping, not finite) fails the archive and
    // leaves the calendar as it was.
    void Serialize(CQNArch& archive);

private:
    CGTDefaultCalendarProp m_prop;
};
