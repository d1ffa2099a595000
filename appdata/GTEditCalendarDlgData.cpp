/*
 * Keeps an editable copy of several calendars and answers what a week day or a date looks like in
 * the selected one. Fill copies the model and links each entry to the entry of its base;
 * SelectCalendar picks the entry that the getters and setters work on. Inheritance is resolved at
 * each lookup by walking the base links, so an edit to a base shows at the next lookup in the
 * entries that inherit from it. Edits stay here until ApplyToModel writes back all entries, not
 * just the selected one.
 */
#include "appdata/GTEditCalendarDlgData.h"

#include "appdata/GTWorkingTimeText.h"
#include "model/GTCalendarMS.h"
#include "model/GTDefaultCalendar.h"

#include <algorithm>

namespace {

std::optional<std::int32_t> DayKey(double date)
{
    return GTDayNumberOf(date);
}

} // namespace

void CGTEditCalendarDlgData::Fill(const std::vector<IGTCalendarMS*>& calendars, const CGTDefaultCalendar& defaultWeek)
{
    // m_current points into m_entries, so it is cleared before the entries are destroyed.
    m_current = nullptr;
    m_entries.clear();
    for (IGTCalendarMS* calendar : calendars) {
        if (!calendar)
            continue;
        // Entries live on the heap because base and m_current hold their addresses, which must
        // survive the growth of m_entries.
        auto entry = std::make_unique<Entry>();
        entry->calendar = calendar;
        for (int w = 0; w < 7; ++w) {
            entry->inherited[size_t(w)] = calendar->IsWeekDayInherited(w);
            SGTCalendarDayRecord& day = entry->weekdays[size_t(w)];
            day.working = calendar->IsWeekDayWorking(w);
            for (int i = 0; i < calendar->GetWeekDayShiftCount(w); ++i)
                day.shifts.push_back(calendar->GetWeekDayShift(w, i));
        }
        for (IteratorT<const double> it = calendar->GetExceptedDays(); !it.IsEnd(); it.Next()) {
            const double date = *it.GetCurrent();
            const std::optional<std::int32_t> key = DayKey(date);
            if (!key)
                continue;
            SGTCalendarDayRecord& day = entry->excepted[*key];
            day.working = calendar->IsExceptedDayWorking(date);
            for (int i = 0; i < calendar->GetExceptedDayShiftCount(date); ++i)
                day.shifts.push_back(calendar->GetExceptedDayShift(date, i));
        }
        m_entries.push_back(std::move(entry));
    }
    // The links need a second pass, since a base may stand later in the list than the calendar
    // built on it. A base that is not in the list leaves the link null, and lookups then end in
    // the default week.
    for (const auto& entry : m_entries) {
        const IGTCalendarMS* base = entry->calendar->GetBaseCalendar();
        for (const auto& other : m_entries) {
            if (base && other->calendar == base && other.get() != entry.get())
                entry->base = other.get();
        }
    }
    std::vector<SGTShift> intervals;
    for (int i = 0; i < defaultWeek.GetIntervalCount(); ++i)
        intervals.push_back(defaultWeek.GetInterval(i));
    for (int w = 0; w < 7; ++w)
        m_defaultWeek[size_t(w)] = {defaultWeek.IsWorkingDay(w), intervals};
}

void CGTEditCalendarDlgData::SelectCalendar(const IGTCalendarMS* calendar)
{
    for (const auto& entry : m_entries) {
        if (entry->calendar == calendar)
            m_current = entry.get();
    }
}

// If a worker's calendar inherits Monday and its base has its own, the first step passes over the
// worker and the second returns the base's record. The result refers into an entry or the default
// week, so it lasts only as long as they do.
const SGTCalendarDayRecord& CGTEditCalendarDlgData::ResolveWeekday(const Entry& entry, int weekday) const
{
    // The model refuses base cycles; the count guards the walk all the same.
    const Entry* at = &entry;
    for (size_t steps = 0; at && steps <= m_entries.size(); ++steps, at = at->base) {
        if (!at->inherited[size_t(weekday)])
            return at->weekdays[size_t(weekday)];
    }
    return m_defaultWeek[size_t(weekday)];
}

bool CGTEditCalendarDlgData::Differs(const SGTCalendarDayRecord& record, int weekday) const
{
    const SGTCalendarDayRecord& standard = m_defaultWeek[size_t(weekday)];
    // Default days off carry the default intervals too, so equal shifts cannot show a change from
    // rest to work. With Saturday off by default, a working Saturday with exactly the default
    // intervals skips this comparison and counts as different.
    if (standard.working || !record.working)
        return !GTSameShifts(record.shifts, standard.shifts);
    return true;
}

std::optional<SGTResolvedDay> CGTEditCalendarDlgData::GetWeekdayRecord(int weekday) const
{
    if (!m_current || weekday < 0 || weekday > 6)
        return std::nullopt;
    SGTResolvedDay day;
    day.record = ResolveWeekday(*m_current, weekday);
    day.inherited = m_current->inherited[size_t(weekday)];
    day.differs = Differs(day.record, weekday);
    return day;
}

std::optional<SGTResolvedDay> CGTEditCalendarDlgData::GetDateRecord(double date) const
{
    const std::optional<std::int32_t> key = DayKey(date);
    if (!m_current || !key)
        return std::nullopt;
    const int weekday = GTWeekDayOf(*key);
    SGTResolvedDay day;
    // The calendar's own excepted day wins, then its own week day; only an inherited week day
    // looks at the bases. A holiday in the base on a Wednesday thus reaches a calendar that
    // inherits Wednesdays, but not one with its own Wednesday record.
    if (auto own = m_current->excepted.find(*key); own != m_current->excepted.end()) {
        day.record = own->second;
    } else if (!m_current->inherited[size_t(weekday)]) {
        day.record = m_current->weekdays[size_t(weekday)];
    } else {
        day.inherited = true;
        // The default week stands unless a base supplies a record. In each base the excepted day
        // is tried before the week day, and the nearest base with either ends the walk.
        day.record = m_defaultWeek[size_t(weekday)];
        const Entry* at = m_current->base;
        for (size_t steps = 0; at && steps <= m_entries.size(); ++steps, at = at->base) {
            if (auto excepted = at->excepted.find(*key); excepted != at->excepted.end()) {
                day.record = excepted->second;
                break;
            }
            if (!at->inherited[size_t(weekday)]) {
                day.record = at->weekdays[size_t(weekday)];
                break;
            }
        }
    }
    day.differs = Differs(day.record, weekday);
    return day;
}

void CGTEditCalendarDlgData::SetWeekdayRecord(int weekday, const SGTCalendarDayRecord* record)
{
    if (!m_current || weekday < 0 || weekday > 6)
        return;
    const size_t w = size_t(weekday);
    if (record) {
        m_current->inherited[w] = false;
        m_current->weekdays[w] = *record;
    } else if (!m_current->inherited[w]) {
        // The flag is set first, so that ResolveWeekday passes over this entry's old record and
        // returns the base's or the default one.
        m_current->inherited[w] = true;
        m_current->weekdays[w] = ResolveWeekday(*m_current, weekday);
    }
}

void CGTEditCalendarDlgData::SetDateRecord(double date, const SGTCalendarDayRecord* record)
{
    const std::optional<std::int32_t> key = DayKey(date);
    if (!m_current || !key)
        return;
    if (record)
        m_current->excepted[*key] = *record;
    else
        m_current->excepted.erase(*key);
}

int CGTEditCalendarDlgData::GetDayKind(double date) const
{
    const std::optional<SGTResolvedDay> day = GetDateRecord(date);
    // No current calendar, or a date without a day number, also counts as non-working.
    if (!day || !day->record.working)
        return GTDayNonWorking;
    return day->differs ? GTDayWorkingChanged : GTDayWorking;
}

void CGTEditCalendarDlgData::ApplyToModel() const
{
    for (const auto& entry : m_entries) {
        IGTCalendarMS* calendar = entry->calendar;
        const bool hasBase = calendar->GetBaseCalendar() != nullptr;
        for (int w = 0; w < 7; ++w) {
            // Without a base there is nothing to inherit, so such a calendar gets the entry's
            // record written as its own even when the day is flagged inherited.
            if (hasBase && entry->inherited[size_t(w)]) {
                calendar->SetWeekDayInherited(w, true);
                continue;
            }
            const SGTCalendarDayRecord& day = entry->weekdays[size_t(w)];
            calendar->SetWeekDayInherited(w, false);
            calendar->SetWeekDayWorking(w, day.working);
            calendar->ClearWeekDayShifts(w);
            for (const SGTShift& shift : day.shifts)
                calendar->AddWeekDayShift(w, shift.from, shift.to);
        }
        // Clearing every excepted day first drops the dates removed in the dialog, as the loop
        // below visits only those that remain.
        calendar->ClearExceptedDays();
        for (const auto& [key, day] : entry->excepted) {
            const double date = key;
            calendar->SetExceptedDay(date, true);
            calendar->SetExceptedDayWorking(date, day.working);
            calendar->ClearExceptedDayShifts(date);
            for (const SGTShift& shift : day.shifts)
                calendar->AddExceptedDayShift(date, shift.from, shift.to);
        }
    }
}
