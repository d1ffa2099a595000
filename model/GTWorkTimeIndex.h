#pragma once
// Working-time arithmetic for many questions against one calendar that does not change while
// they are asked (one scheduling run). The work of every day in a window of days is summed
// once, so that adding, subtracting and measuring work is a search in those sums and a walk
// over one day's shifts, instead of a walk over every day passed.
//
// The answers are the out values of WorkingTimeAdd, WorkingTimeSubtract and WorkingTimeBetween
// (model/GTWorkingTime.h), with their rules for shift bounds, the tolerance and refusals, up to
// rounding (about 1e-11 days, since the sums run from the window's first day). Dates before
// day 0, windows that would grow beyond some 2,800 years and every refusal are answered by
// those functions themselves.
//
// The index keeps its own copy of the calendar's effective day records, so that its sums can
// outlive one run: Refresh keeps them while the calendar still answers the same records.

#include "model/GTCalendarMSGetData.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class CGTWorkTimeIndex {
public:
    // Forgets every sum. The calendar must outlive the questions and stay unchanged.
    void Reset(const IGTCalendarMSGetData& calendar);
    // Keeps the sums while the calendar's working time (week pattern and excepted days, compared
    // by value) is the one they were summed from; else as Reset. Costs a look at every
    // excepted day, not at the days summed. True when the sums were kept.
    bool Refresh(const IGTCalendarMSGetData& calendar);

    double Add(double date, double work);
    double Subtract(double date, double work);
    double Between(double from, double to);
    // WorkingTimeNextStart over the copied records.
    double NextStart(double date) const;
    // WorkingTimePrevFinish over the copied records.
    double PrevFinish(double date) const;

private:
    // Extends the window to hold the days; false where it may not.
    bool Cover(std::int64_t firstDay, std::int64_t lastDay);
    bool SameWorkingTime(const IGTCalendarMSGetData& calendar) const;
    // The copied record of a day.
    const SGTCalendarDay* DayRecord(std::int64_t day) const;
    // Work from the window's first day to the date, which must lie in the window.
    double Position(double date) const;
    std::size_t IndexOf(double date) const { return static_cast<std::size_t>(static_cast<std::int64_t>(date) - m_first); }

    const IGTCalendarMSGetData* m_calendar = nullptr;
    bool m_hasWorkingTime = false;
    // The calendar's effective records as the sums read them (m_records points into these).
    std::array<SGTCalendarDay, 7> m_week;
    std::vector<std::pair<std::int32_t, SGTCalendarDay>> m_excepted; // ascending day numbers
    std::int64_t m_first = 0;
    // By window index: the day's record when it works (else null), and the work before the
    // day; m_before holds one more entry, the work up to the window's end.
    std::vector<const SGTCalendarDay*> m_records;
    std::vector<double> m_before;
};
