/*
 * Applies edits to calendar data, checks it and answers what holds on a given day once base
 * calendars are taken into account. The edit methods return true only when they changed something,
 * and they refuse bad input without touching the data. The reader never changes data: it follows
 * base ids through a lookup, taking a week day from the first calendar that does not inherit it
 * and an excepted day from the nearest calendar that has it. Shift lists are kept in ascending
 * order, which insertion and validation both rely on. Setting a base id does not test for loops;
 * the two cycle functions do that separately.
 */
#include "model/GTCalendarMSData.h"

#include "kernel/QNAssert.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

bool IsWeekDay(int weekDay)
{
    return weekDay >= 0 && weekDay <= 6;
}

// Both ends of the range are allowed, so a shift may end at 1.0, the end of the day. NaN and
// infinities fail.
bool IsDayFraction(double value)
{
    return std::isfinite(value) && value >= 0.0 && value <= 1.0;
}

// Walks a chain of base calendars. Brent's cycle test (a mark that jumps ahead at powers of
// two) keeps the walk linear in the chain's length while it makes sure a loop ends it.
class BaseChain {
public:
    enum class Step { Moved, End, Loop };

    BaseChain(const CGTCalendarMSData& start, const IGTCalendarLookup* lookup)
        : m_current(&start), m_mark(&start), m_lookup(lookup)
    {
    }

    const CGTCalendarMSData& Current() const { return *m_current; }

    Step Next()
    {
        if (!m_lookup || m_current->m_baseCalendar == kGTNoCalendar)
            return Step::End;
        const CGTCalendarMSData* next = m_lookup->FindCalendarData(m_current->m_baseCalendar);
        if (!next)
            return Step::End; // deleted or unknown: as if none were set
        // Records are compared by address, so the lookup has to return the same record for the
        // same id during a walk. A calendar that is its own base is caught at the first step, as
        // the mark starts on it.
        if (next == m_mark)
            return Step::Loop;
        m_current = next;
        // The mark moves up after 1, then 2, then 4 further steps, so it ends up inside any loop
        // with enough steps to go round it. For A to B to A, two calls return Moved, and the third
        // meets the mark on B and returns Loop. A looping chain may thus visit a calendar twice
        // before it ends.
        if (++m_steps == m_power) {
            m_mark = next;
            m_power *= 2;
            m_steps = 0;
        }
        return Step::Moved;
    }

    // Moves on, treating a loop as the end of the chain (the manager never builds one).
    bool Advance()
    {
        const Step step = Next();
        QN_ASSERT(step != Step::Loop);
        return step == Step::Moved;
    }

private:
    const CGTCalendarMSData* m_current;
    const CGTCalendarMSData* m_mark;
    const IGTCalendarLookup* m_lookup;
    size_t m_steps = 0;
    size_t m_power = 1;
};

bool EqualDays(const SGTCalendarDay& a, const SGTCalendarDay& b)
{
    return a.working == b.working && a.shifts == b.shifts;
}

} // namespace

// Adds up one week in days of 24 hours, skipping the shifts a non-working day may still hold. Five
// working days of 8 hours give 5 * 8 / 24, about 1.67.
double IGTCalendarMSGetData::GetWeekWork() const
{
    double work = 0.0;
    for (int i = 0; i < 7; ++i) {
        const SGTCalendarDay& record = GetWeekPatternDay(i);
        if (record.working) {
            for (const SGTShift& s : record.shifts)
                work += s.to - s.from;
        }
    }
    return work;
}

// Expects shifts in ascending order and shift.from below shift.to, which the callers check. The
// position is the number of shifts that end before the new one begins. With 0.25-0.5 present,
// 0.6-0.8 goes in at position 1, while 0.5-0.75 is refused because it touches.
bool GTInsertShift(std::vector<SGTShift>& shifts, SGTShift shift)
{
    size_t position = 0;
    for (const SGTShift& s : shifts) {
        if (s.from <= shift.to && s.to >= shift.from)
            return false; // overlapping or touching
        if (s.to < shift.from)
            ++position;
    }
    shifts.insert(shifts.begin() + static_cast<std::ptrdiff_t>(position), shift);
    return true;
}

// Looser than GTInsertShift: neighbours may touch, so 0.25-0.5 followed by 0.5-0.75 is valid here.
// Empty or reversed shifts are not, and a day without shifts is valid whether or not it is
// working.
bool GTIsValidCalendarDay(const SGTCalendarDay& day)
{
    for (size_t i = 0; i < day.shifts.size(); ++i) {
        const SGTShift& s = day.shifts[i];
        if (!IsDayFraction(s.from) || !IsDayFraction(s.to) || !(s.from < s.to))
            return false;
        if (i > 0 && day.shifts[i - 1].to > s.from)
            return false;
    }
    return true;
}

bool CGTCalendarMSData::IsEqual(const CGTCalendarMSData& other) const
{
    // The sizes must be known to match before the std::equal below, which steps through the other
    // map without testing for its end.
    if (m_name != other.m_name || m_exceptedDays.size() != other.m_exceptedDays.size()
        || m_baseCalendar != other.m_baseCalendar)
        return false;
    for (size_t i = 0; i < m_week.size(); ++i) {
        if (!EqualDays(m_week[i], other.m_week[i]))
            return false;
    }
    // Dates count too: moving an excepted day to another date is a change.
    return std::equal(m_exceptedDays.begin(), m_exceptedDays.end(), other.m_exceptedDays.begin(),
                      [](const auto& a, const auto& b) { return a.first == b.first && EqualDays(a.second, b.second); });
}

bool CGTCalendarMSData::IsValid() const
{
    return std::all_of(m_week.begin(), m_week.end(), GTIsValidCalendarDay)
           && std::all_of(m_exceptedDays.begin(), m_exceptedDays.end(),
                          [](const auto& entry) { return GTIsValidCalendarDay(entry.second); });
}

bool CGTCalendarMSData::SetName(std::u16string_view name)
{
    if (m_name == name)
        return false;
    m_name = name;
    return true;
}

bool CGTCalendarMSData::SetBaseCalendar(int32_t calendarId)
{
    // All negative ids become the one value for no base, so replacing one by another is not
    // reported as a change.
    if (calendarId < 0)
        calendarId = kGTNoCalendar;
    if (m_baseCalendar == calendarId)
        return false;
    m_baseCalendar = calendarId;
    return true;
}

bool CGTCalendarMSData::SetWeekDayInherited(int weekDay, bool inherited)
{
    if (!IsWeekDay(weekDay) || m_week[weekDay].inherited == inherited)
        return false;
    // Only the flag changes. The day's own working state and shifts stay stored and apply again
    // when inheritance is turned off.
    m_week[weekDay].inherited = inherited;
    return true;
}

bool CGTCalendarMSData::SetWeekDayWorking(int weekDay, bool working)
{
    if (!IsWeekDay(weekDay) || m_week[weekDay].working == working)
        return false;
    m_week[weekDay].working = working;
    // Once a day's own values are changed it must stop inheriting, or the reader would go on
    // returning the base's record and hide the edit. The shift edits below do the same.
    m_week[weekDay].inherited = false;
    return true;
}

bool CGTCalendarMSData::ClearWeekDayShifts(int weekDay)
{
    if (!IsWeekDay(weekDay) || m_week[weekDay].shifts.empty())
        return false;
    m_week[weekDay].shifts.clear();
    m_week[weekDay].inherited = false;
    return true;
}

bool CGTCalendarMSData::AddWeekDayShift(int weekDay, double from, double to)
{
    // An end of 0 means the end of the day: 0.75 to 0 is stored as 0.75 to 1. Without this the
    // from < to test would refuse it.
    if (to == 0.0)
        to = 1.0;
    if (!IsWeekDay(weekDay) || !IsDayFraction(from) || !IsDayFraction(to) || !(from < to))
        return false;
    if (!GTInsertShift(m_week[weekDay].shifts, {from, to}))
        return false;
    m_week[weekDay].inherited = false;
    return true;
}

bool CGTCalendarMSData::SetExceptedDay(double date, bool excepted)
{
    const auto day = GTDayNumberOf(date);
    if (!day)
        return false;
    // An existing entry is left as it is, so marking a day twice keeps its shifts and returns
    // false. A new entry starts with the default day record.
    if (excepted)
        return m_exceptedDays.try_emplace(*day).second;
    return m_exceptedDays.erase(*day) != 0;
}

bool CGTCalendarMSData::ClearExceptedDays()
{
    if (m_exceptedDays.empty())
        return false;
    m_exceptedDays.clear();
    return true;
}

// Works only on a day that SetExceptedDay has already added. It does not create the entry, and
// neither do the two shift methods below.
bool CGTCalendarMSData::SetExceptedDayWorking(double date, bool working)
{
    const auto day = GTDayNumberOf(date);
    if (!day)
        return false;
    const auto it = m_exceptedDays.find(*day);
    if (it == m_exceptedDays.end() || it->second.working == working)
        return false;
    it->second.working = working;
    return true;
}

bool CGTCalendarMSData::ClearExceptedDayShifts(double date)
{
    const auto day = GTDayNumberOf(date);
    if (!day)
        return false;
    const auto it = m_exceptedDays.find(*day);
    if (it == m_exceptedDays.end() || it->second.shifts.empty())
        return false;
    it->second.shifts.clear();
    return true;
}

bool CGTCalendarMSData::AddExceptedDayShift(double date, double from, double to)
{
    const auto day = GTDayNumberOf(date);
    if (!day)
        return false;
    const auto it = m_exceptedDays.find(*day);
    if (it == m_exceptedDays.end() || !IsDayFraction(from) || !IsDayFraction(to) || !(from < to))
        return false;
    return GTInsertShift(it->second.shifts, {from, to});
}

// Follows the bases upward from baseId and looks for calendarId. If 3 is based on 2 and 2 on 1,
// giving 1 the base 3 visits 3, 2, 1 and returns true. A calendar as its own base is found at
// once, while a negative baseId or a missing calendar on the way gives false.
bool GTBaseCalendarWouldCycle(const IGTCalendarLookup& lookup, int32_t calendarId, int32_t baseId)
{
    // Brent's test on ids, so that a loop elsewhere in the chain also ends the walk.
    int32_t id = baseId;
    int32_t mark = baseId;
    size_t steps = 0;
    size_t power = 1;
    while (id >= 0) {
        if (id == calendarId)
            return true;
        const CGTCalendarMSData* data = lookup.FindCalendarData(id);
        if (!data)
            return false;
        id = data->m_baseCalendar;
        // The walk has come round without meeting calendarId. The answer is still true, so a
        // calendar is not hung onto a chain that never ends.
        if (id == mark)
            return true;
        if (++steps == power) {
            mark = id;
            power *= 2;
            steps = 0;
        }
    }
    return false;
}

// Follows the bases from each given id and remembers every id met, so each one is looked up at
// most once however many chains share it.
bool GTBaseCalendarsHaveCycle(const IGTCalendarLookup& lookup, std::span<const int32_t> calendarIds)
{
    enum : unsigned char { OnPath = 1, Done = 2 };
    std::unordered_map<int32_t, unsigned char> state;
    state.reserve(calendarIds.size());
    std::vector<int32_t> path;
    for (const int32_t start : calendarIds) {
        path.clear();
        bool cycle = false;
        for (int32_t id = start; id >= 0;) {
            auto [it, added] = state.try_emplace(id, OnPath);
            if (!added) {
                // An id still on the current path means the walk has returned to itself. An id
                // that is Done belongs to a chain already found to end: with 1 and 3 both based on
                // 2, the walk from 3 stops at 2 without reporting a cycle.
                cycle = it->second == OnPath;
                break;
            }
            path.push_back(id);
            const CGTCalendarMSData* data = lookup.FindCalendarData(id);
            if (!data)
                break;
            id = data->m_baseCalendar;
        }
        if (cycle)
            return true;
        // Must happen before the next start, or a later chain joining this one would find its ids
        // still OnPath and be taken for a loop.
        for (const int32_t id : path)
            state[id] = Done;
    }
    return false;
}

// Expects week days without shifts, since overlapping ones would make the inserts fail. Days 0 and
// 6 receive the same 8-12 and 13-17 shifts but are non-working, so they add no time until they are
// switched to working.
void GTFillStandardCalendar(CGTCalendarMSData& data)
{
    for (int i = 0; i < 7; ++i) {
        data.SetWeekDayWorking(i, i >= 1 && i <= 5);
        data.AddWeekDayShift(i, 8.0 / 24.0, 12.0 / 24.0);
        data.AddWeekDayShift(i, 13.0 / 24.0, 17.0 / 24.0);
    }
}

// The lookup may be null; every walk then ends at this calendar, as if it had no base.
CGTCalendarMSDataReader::CGTCalendarMSDataReader(const CGTCalendarMSData& data, const IGTCalendarLookup* lookup)
    : m_data(data), m_lookup(lookup)
{
}

// Gives the direct base only, not the end of the chain. Null covers no base set, no lookup and an
// id the lookup does not find.
const CGTCalendarMSData* CGTCalendarMSDataReader::GetBaseCalendarData() const
{
    BaseChain chain(m_data, m_lookup);
    return chain.Advance() ? &chain.Current() : nullptr;
}

const SGTCalendarDay& CGTCalendarMSDataReader::GetWeekDayRecord(int weekDay, bool ownOnly) const
{
    QN_ASSERT(IsWeekDay(weekDay));
    // Keeps the array index in range even where the assertion does not stop the program.
    weekDay = std::clamp(weekDay, 0, 6);
    const SGTCalendarDay* record = &m_data.m_week[weekDay];
    if (ownOnly)
        return *record;
    BaseChain chain(m_data, m_lookup);
    // Goes on only while the record just reached is itself inherited. If the chain ends first, the
    // last record reached is used, so an inherited day without a reachable base falls back on its
    // own values.
    while (record->inherited && chain.Advance())
        record = &chain.Current().m_week[weekDay];
    return *record;
}

const SGTCalendarDay* CGTCalendarMSDataReader::FindExceptedDay(double date, bool ownOnly) const
{
    const auto day = GTDayNumberOf(date);
    if (!day)
        return nullptr;
    BaseChain chain(m_data, m_lookup);
    // The own days are searched first and the bases only after that, so a calendar's own entry
    // hides one for the same date further up the chain.
    do {
        const auto& days = chain.Current().m_exceptedDays;
        const auto it = days.find(*day);
        if (it != days.end())
            return &it->second;
    } while (!ownOnly && chain.Advance());
    return nullptr;
}

bool CGTCalendarMSDataReader::IsWeekDayInherited(int weekDay) const
{
    // The flag alone is not enough: with the base gone the day reports as not inherited, which
    // agrees with GetWeekDayRecord returning the own record.
    return IsWeekDay(weekDay) && m_data.m_week[weekDay].inherited && GetBaseCalendarData() != nullptr;
}

bool CGTCalendarMSDataReader::IsWeekDayWorking(int weekDay) const
{
    return IsWeekDay(weekDay) && GetWeekDayRecord(weekDay, false).working;
}

int CGTCalendarMSDataReader::GetWeekDayShiftCount(int weekDay) const
{
    return IsWeekDay(weekDay) ? static_cast<int>(GetWeekDayRecord(weekDay, false).shifts.size()) : 0;
}

SGTShift CGTCalendarMSDataReader::GetWeekDayShift(int weekDay, int index) const
{
    if (!IsWeekDay(weekDay))
        return {};
    const auto& shifts = GetWeekDayRecord(weekDay, false).shifts;
    return index >= 0 && static_cast<size_t>(index) < shifts.size() ? shifts[static_cast<size_t>(index)] : SGTShift{};
}

bool CGTCalendarMSDataReader::IsExceptedDay(double date) const
{
    return FindExceptedDay(date, false) != nullptr;
}

bool CGTCalendarMSDataReader::IsExceptedDayWorking(double date) const
{
    const SGTCalendarDay* record = FindExceptedDay(date, false);
    return record && record->working;
}

int CGTCalendarMSDataReader::GetExceptedDayShiftCount(double date) const
{
    const SGTCalendarDay* record = FindExceptedDay(date, false);
    return record && record->working ? static_cast<int>(record->shifts.size()) : 0;
}

SGTShift CGTCalendarMSDataReader::GetExceptedDayShift(double date, int index) const
{
    const SGTCalendarDay* record = FindExceptedDay(date, false);
    if (!record || index < 0 || static_cast<size_t>(index) >= record->shifts.size())
        return {};
    return record->shifts[static_cast<size_t>(index)];
}

bool CGTCalendarMSDataReader::IsWorkingDate(double date) const
{
    const SGTCalendarDay* record = GetDayRecord(date);
    return record && record->working;
}

int CGTCalendarMSDataReader::GetDateShiftCount(double date) const
{
    const SGTCalendarDay* record = GetDayRecord(date);
    // A non-working day counts as having no shifts even if its record holds some: in the standard
    // calendar a date on week day 0 gives 0, while GetWeekDayShiftCount(0) gives 2.
    return record && record->working ? static_cast<int>(record->shifts.size()) : 0;
}

SGTShift CGTCalendarMSDataReader::GetDateShift(double date, int index) const
{
    const SGTCalendarDay* record = GetDayRecord(date);
    if (!record || !record->working || index < 0 || static_cast<size_t>(index) >= record->shifts.size())
        return {};
    return record->shifts[static_cast<size_t>(index)];
}

// Only the week pattern decides. A calendar whose sole working days are excepted ones returns
// false.
bool CGTCalendarMSDataReader::HasWorkingTime() const
{
    for (int i = 0; i < 7; ++i) {
        const SGTCalendarDay& record = GetWeekDayRecord(i, false);
        if (record.working && !record.shifts.empty())
            return true;
    }
    return false;
}

const SGTCalendarDay* CGTCalendarMSDataReader::GetDayRecord(double date) const
{
    const auto day = GTDayNumberOf(date);
    if (!day)
        return nullptr;
    // An excepted day takes precedence over the week pattern, even when it comes from a base
    // calendar and the week day is the calendar's own.
    if (const SGTCalendarDay* excepted = FindExceptedDay(date, false))
        return excepted;
    return &GetWeekDayRecord(GTWeekDayOf(*day), false);
}

const SGTCalendarDay& CGTCalendarMSDataReader::GetWeekPatternDay(int weekDay) const
{
    return GetWeekDayRecord(weekDay, false);
}

// The result may be dayNumber itself, so a caller moving forward has to pass the day after the
// last one found. The whole chain is searched and the smallest match kept: with own days 10 and 20
// and a base day 15, asking from 11 gives 15.
std::optional<int32_t> CGTCalendarMSDataReader::NextExceptedDay(int32_t dayNumber) const
{
    std::optional<int32_t> best;
    BaseChain chain(m_data, m_lookup);
    do {
        const auto& days = chain.Current().m_exceptedDays;
        const auto it = days.lower_bound(dayNumber);
        if (it != days.end() && (!best || it->first < *best))
            best = it->first;
    } while (chain.Advance());
    return best;
}

std::optional<int32_t> CGTCalendarMSDataReader::PrevExceptedDay(int32_t dayNumber) const
{
    std::optional<int32_t> best;
    BaseChain chain(m_data, m_lookup);
    do {
        const auto& days = chain.Current().m_exceptedDays;
        auto it = days.upper_bound(dayNumber);
        // upper_bound points just past dayNumber, so the entry before it is the latest day at or
        // before dayNumber. If it is the first entry, this calendar has no such day and std::prev
        // must not be called.
        if (it != days.begin() && (!best || std::prev(it)->first > *best))
            best = std::prev(it)->first;
    } while (chain.Advance());
    return best;
}
