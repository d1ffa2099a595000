#pragma once
// The data of a work calendar: seven week days, the calendar's own excepted days and its base
// calendar, with the edits the calendar's setters make and the equality that decides whether
// an edit is an undo step. CGTCalendarMSData is a plain value; the calendar object keeps it
// as its snapshot record's content, and the calendar manager validates it when it is loaded.
//
// Dates are day numbers (days since 1899-12-30, fraction = time of day); times of day and
// shift bounds are day fractions (08:00 is 1/3).
//
// Effective records: a week day whose own record is marked inherited reads its base
// calendar's record, and excepted days of base calendars belong to the derived calendar
// unless it has its own record for that day. CGTCalendarMSDataReader answers these queries;
// it finds base calendars by id through an IGTCalendarLookup, which answers null for a
// deleted or unknown calendar, so a deleted base counts as none.

#include "model/GTCalendarMSGetData.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int32_t kGTNoCalendar = -1;

// Inserts a shift into a day's time-ordered shifts. Refused (false) when it overlaps or
// touches a shift already there; otherwise it goes in after every shift that ends before it.
bool GTInsertShift(std::vector<SGTShift>& shifts, SGTShift shift);

// Loaded shifts must be finite, inside [0, 1], non-empty, ordered and free of overlaps
// (touching is accepted). Anything else would have the working-time walks count negative or
// no work, and wander to the end of the supported dates.
bool GTIsValidCalendarDay(const SGTCalendarDay& day);

class CGTCalendarMSData {
public:
    std::u16string m_name;
    std::array<SGTCalendarDay, 7> m_week; // 0 = Sunday
    std::map<int32_t, SGTCalendarDay> m_exceptedDays; // by day number
    int32_t m_baseCalendar = kGTNoCalendar; // object id of the base calendar

    // Undo equality: names, excepted-day count, per week day the working flags and shifts,
    // the excepted days pairwise in date order (dates, working flags and shifts), and the
    // base calendar ids. Inherited flags take no part: changing one alone is no undo step.
    bool IsEqual(const CGTCalendarMSData& other) const;
    friend bool operator==(const CGTCalendarMSData& a, const CGTCalendarMSData& b) { return a.IsEqual(b); }

    // True when every week day and excepted day passes GTIsValidCalendarDay.
    bool IsValid() const;

    // The edits of the calendar's setters on its own data. Each answers whether the data
    // changed (the shift adders: whether the shift was added); a refused or idle edit leaves
    // the data untouched. Week days outside 0-6 and dates without a day number are refused.
    bool SetName(std::u16string_view name);
    bool SetBaseCalendar(int32_t calendarId);
    // Only the own record's flag.
    bool SetWeekDayInherited(int weekDay, bool inherited);
    // Compares the own record's working flag; a change also clears inherited.
    bool SetWeekDayWorking(int weekDay, bool working);
    // A change also clears inherited.
    bool ClearWeekDayShifts(int weekDay);
    // A 'to' of exactly 0 means midnight at the end of the day (1.0). The shift must lie in
    // [0, 1] with from < to and may not touch another; on success inherited is cleared.
    bool AddWeekDayShift(int weekDay, double from, double to);
    // Adds a new record (inherited, not working, no shifts) or removes the own record.
    bool SetExceptedDay(double date, bool excepted);
    bool ClearExceptedDays();
    // Needs an own record of the date; its inherited flag stays.
    bool SetExceptedDayWorking(double date, bool working);
    bool ClearExceptedDayShifts(double date);
    // Needs an own record of the date; a 'to' of 0 is refused here.
    bool AddExceptedDayShift(double date, double from, double to);
};

// Finds calendars by object id for base-calendar references.
class IGTCalendarLookup {
public:
    virtual ~IGTCalendarLookup() = default;
    // The current data of the calendar, or null when there is none with that id or it is
    // marked deleted. The same calendar always answers the same address while it lives.
    virtual const CGTCalendarMSData* FindCalendarData(int32_t calendarId) const = 0;
};

// Whether making baseId the base calendar of calendarId would make a base chain that never
// ends: one that comes back to calendarId, or runs into a cycle already there.
bool GTBaseCalendarWouldCycle(const IGTCalendarLookup& lookup, int32_t calendarId, int32_t baseId);
// Whether the base chains of the given calendars (as after a load) hold a cycle; linear in
// the number of calendars.
bool GTBaseCalendarsHaveCycle(const IGTCalendarLookup& lookup, std::span<const int32_t> calendarIds);

// The standard calendar's content: Monday to Friday working, every week day with the shifts
// 08:00-12:00 and 13:00-17:00 (Saturday and Sunday carry them but do not work).
void GTFillStandardCalendar(CGTCalendarMSData& data);

// The effective view of one calendar's data: what the calendar's query operations answer and
// what the working-time functions read. Observes the data and the lookup, which must outlive
// it. A base chain that loops (which the manager refuses to build) is cut where it comes
// back, with a soft assertion.
class CGTCalendarMSDataReader final : public IGTCalendarMSGetData {
public:
    CGTCalendarMSDataReader(const CGTCalendarMSData& data, const IGTCalendarLookup* lookup);

    const CGTCalendarMSData& GetData() const { return m_data; }
    // The base calendar's data; null when none is set or it is deleted.
    const CGTCalendarMSData* GetBaseCalendarData() const;

    // The own record when its inherited flag is clear, when ownOnly is set or when there is
    // no base calendar; otherwise the base calendar's effective record. weekDay in 0-6.
    const SGTCalendarDay& GetWeekDayRecord(int weekDay, bool ownOnly) const;
    // The own excepted-day record of the date, else (unless ownOnly) the base calendar's.
    const SGTCalendarDay* FindExceptedDay(double date, bool ownOnly) const;

    // Week-day queries; a week day outside 0-6 answers false, 0 or {0, 0}.
    bool IsWeekDayInherited(int weekDay) const;
    bool IsWeekDayWorking(int weekDay) const;
    int GetWeekDayShiftCount(int weekDay) const;
    SGTShift GetWeekDayShift(int weekDay, int index) const;
    // Excepted-day queries over the effective records.
    bool IsExceptedDay(double date) const;
    bool IsExceptedDayWorking(double date) const;
    int GetExceptedDayShiftCount(double date) const; // 0 unless working
    SGTShift GetExceptedDayShift(double date, int index) const;
    // The day record of a date (excepted day, else week day).
    bool IsWorkingDate(double date) const;
    int GetDateShiftCount(double date) const; // 0 unless working
    SGTShift GetDateShift(double date, int index) const;

    // IGTCalendarMSGetData
    bool HasWorkingTime() const override;
    const SGTCalendarDay* GetDayRecord(double date) const override;
    const SGTCalendarDay& GetWeekPatternDay(int weekDay) const override;
    std::optional<int32_t> NextExceptedDay(int32_t dayNumber) const override;
    std::optional<int32_t> PrevExceptedDay(int32_t dayNumber) const override;

private:
    const CGTCalendarMSData& m_data;
    const IGTCalendarLookup* m_lookup;
};
