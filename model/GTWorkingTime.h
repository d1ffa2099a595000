#pragma once
// Working-time arithmetic over a work calendar: adding and subtracting work, the work between
// two dates, the next and previous working moments, a day's first and last working moment and
// the work inside one day. The calendar is read only through IGTCalendarMSGetData.
//
// Units: dates are day numbers (fraction = time of day); work is counted in days of 24 hours,
// so an 8-hour working day is 1/3. Amounts closer than kGTWorkEps (0.864 s) count as equal.
//
// Each day's shifts are walked in time order; a moment exactly at the end of a shift is still
// working for NextWorkingMoment, one exactly at its start for PrevWorkingMoment. When add
// and subtract cross a day number they compute the position in that day from the original
// date, so before 1899-12-30 a day is entered at the point the original date's fraction
// names. Long amounts skip whole weeks of the week pattern between excepted days; the result
// is the one the day-by-day walk gives.
//
// Refusals: dates or amounts that are not finite, dates outside kQNMinDayNumber to
// kQNMaxDayNumber, and amounts whose walk would leave that range make add, subtract and
// between answer false with the out value at its start (date, date, 0), and make next and
// previous answer their argument. So does a calendar without any working week day.

#include "model/GTCalendarMSGetData.h"

#include <map>

inline constexpr double kGTWorkEps = 0.00001;

// Working intervals passed by add, subtract and between: start date -> end date. Inserting a
// start that is already a key leaves the map unchanged. The caller owns the map.
using TGTWorkIntervalMap = std::map<double, double>;

// The date reached by working 'work' from 'start'. A negative amount subtracts.
bool WorkingTimeAdd(const IGTCalendarMSGetData& calendar, double start, double work, double& out,
                    TGTWorkIntervalMap* intervals);
// The date from which working 'work' ends at 'date'. A negative amount adds.
bool WorkingTimeSubtract(const IGTCalendarMSGetData& calendar, double date, double work, double& out,
                         TGTWorkIntervalMap* intervals);
// The work from 'from' to 'to'; false (and 0) when 'from' is later than 'to' by more than the
// tolerance; dates within the tolerance give 0 and true.
bool WorkingTimeBetween(const IGTCalendarMSGetData& calendar, double from, double to, double& out,
                        TGTWorkIntervalMap* intervals);
// The first working moment at or after, and the last at or before, a date.
double WorkingTimeNext(const IGTCalendarMSGetData& calendar, double date);
double WorkingTimePrev(const IGTCalendarMSGetData& calendar, double date);
// Where work that starts at or after a date begins: as WorkingTimeNext, except that a moment
// at the end of a shift (within kGTWorkEps) does no work there and is carried to the start of
// the next shift. Friday 17:00 is a finish; what starts then starts on Monday at 08:00.
double WorkingTimeNextStart(const IGTCalendarMSGetData& calendar, double date);
// The same within one working day (day number 'day'): true, with the start, when one of its
// shifts still has work after 'date'.
bool WorkingTimeStartInDay(const SGTCalendarDay& record, double day, double date, double& start);
// The mirror for a finish: as WorkingTimePrev, except that a moment at the start of a shift
// (within kGTWorkEps) has done no work there and is carried back to the end of the previous
// shift. What finishes before a Monday 08:00 start finished on Friday at 17:00.
double WorkingTimePrevFinish(const IGTCalendarMSGetData& calendar, double date);
// The same within one working day: true, with the finish, when one of its shifts has work
// before 'date'.
bool WorkingTimeFinishInDay(const SGTCalendarDay& record, double day, double date, double& finish);
// The first shift's start and the last shift's end of the date's day, as day fractions; 0
// (and *hasWork false) when the day does not work or has no shift.
double WorkingTimeDayStart(const IGTCalendarMSGetData& calendar, double date, bool* hasWork = nullptr);
double WorkingTimeDayEnd(const IGTCalendarMSGetData& calendar, double date, bool* hasWork = nullptr);
// The work of the date's day, cut below at 'low' when useLow and above at 'high' when useHigh
// (both dates).
double WorkingTimeInDay(const IGTCalendarMSGetData& calendar, double date, double low, double high, bool useLow,
                        bool useHigh);
