#pragma once
// The working time of a workspace's calendars as the Edit Calendar dialog edits it: a copy of
// every calendar's week days and excepted days, changed freely and written back to the
// calendars only by ApplyToModel (which the controller runs inside one kernel update).
//
// A week day either has its own record or is inherited: it then follows the calendar's base
// calendar, and past the last base (or a base the dialog does not show) the default working
// week of the preferences. A date follows its own excepted day when it has one, else its week
// day the same way, where each base calendar's excepted days count too.

#include "appdata/NBDialogData.h"
#include "model/GTCalendarMSGetData.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CGTDefaultCalendar;
class IGTCalendarMS;

// One week day or one date.
struct SGTCalendarDayRecord {
    bool working = false;
    std::vector<SGTShift> shifts;
};

// A resolved record, with whether it differs from the default week's record of its week day
// and whether the current calendar inherits it.
struct SGTResolvedDay {
    SGTCalendarDayRecord record;
    bool differs = false;
    bool inherited = false;
};

// How the month calendar colours a day.
enum EGTDayKind : int {
    GTDayWorking = 1,        // works as the default week does
    GTDayNonWorking = 2,
    GTDayWorkingChanged = 3, // works, but not as the default week does
};

class CGTEditCalendarDlgData : public CNBDlgData {
public:
    struct Entry {
        IGTCalendarMS* calendar = nullptr; // the model's; not owned
        Entry* base = nullptr;             // the entry of the calendar's base, if shown
        std::array<bool, 7> inherited{};
        std::array<SGTCalendarDayRecord, 7> weekdays;
        std::map<std::int32_t, SGTCalendarDayRecord> excepted; // by whole day number
    };

    CGTEditCalendarDlgData() = default;

    // Copies the calendars (in dialog order) and the default working week. No calendar is
    // current afterwards.
    void Fill(const std::vector<IGTCalendarMS*>& calendars, const CGTDefaultCalendar& defaultWeek);
    // The default week as filled: each day's record holds every default interval, also on
    // the days it does not work.
    const SGTCalendarDayRecord& GetDefaultDay(int weekday) const { return m_defaultWeek[size_t(weekday)]; }

    // Nothing changes for a calendar that is not in the list.
    void SelectCalendar(const IGTCalendarMS* calendar);
    const Entry* GetCurrentEntry() const { return m_current; }
    const std::vector<std::unique_ptr<Entry>>& GetEntries() const { return m_entries; }

    // Without a current calendar these answer nothing and change nothing. weekday 0 = Sunday.
    std::optional<SGTResolvedDay> GetWeekdayRecord(int weekday) const;
    std::optional<SGTResolvedDay> GetDateRecord(double date) const;
    // A record gives the day its own; none makes a week day follow its base again (taking the
    // base's record as its own copy) and removes a date's excepted day.
    void SetWeekdayRecord(int weekday, const SGTCalendarDayRecord* record);
    void SetDateRecord(double date, const SGTCalendarDayRecord* record);
    // The colouring of a date in the current calendar.
    int GetDayKind(double date) const;

    // Writes every entry back into its calendar. The caller brackets it in one kernel update.
    void ApplyToModel() const;

private:
    const SGTCalendarDayRecord& ResolveWeekday(const Entry& entry, int weekday) const;
    bool Differs(const SGTCalendarDayRecord& record, int weekday) const;

    std::array<SGTCalendarDayRecord, 7> m_defaultWeek;
    Entry* m_current = nullptr;
    std::vector<std::unique_ptr<Entry>> m_entries;
};
