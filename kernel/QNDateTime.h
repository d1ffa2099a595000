#pragma once
// Dates and times. Every date of the program is a day number: a double counting days since
// 1899-12-30 00:00 whose fraction is the time of day. The integer part is the day truncated
// toward zero and the absolute value of the fraction is the time, so -1.25 is 1899-12-29
// 06:00 (and -0.5 is the same moment as 0.5).
//
// CQNDateTime splits a day number into calendar fields and builds one back, through Julian
// day numbers in integer arithmetic, exact for every Gregorian date. AddTimeUnits steps a
// day number by whole time-scale units; FormatDate writes the date in the user's format
// through a formatter that the platform layer installs (the kernel has no locale of its own).

#include <cmath>
#include <ctime>
#include <memory>
#include <string>

// Day numbers that the scheduling arithmetic accepts: 0100-01-01 to 9999-12-31 (whole days;
// any time of 9999-12-31 is inside).
inline constexpr double kQNMinDayNumber = -657434.0;
inline constexpr double kQNMaxDayNumber = 2958465.0;

// What a file, a paste or an entry may hand the model. A value outside these (NaN and the
// infinities included) never compares equal to itself again and poisons every date computed
// from it. A day's slack on either side leaves room for times computed at the edges.
inline bool IsQNDayNumber(double date)
{
    return date >= kQNMinDayNumber - 1.0 && date <= kQNMaxDayNumber + 1.0;
}
// A duration, lag or slack in days: at most the distance between two such dates.
inline constexpr double kQNMaxDaySpan = kQNMaxDayNumber - kQNMinDayNumber + 2.0;
inline bool IsQNDaySpan(double days)
{
    return std::fabs(days) <= kQNMaxDaySpan;
}

// Time-scale units, as the time scale stores them.
enum EQNTimeUnit {
    QNTimeUnitYear = 0,
    QNTimeUnitHalfYear = 1,
    QNTimeUnitQuarter = 2,
    QNTimeUnitMonth = 3,
    QNTimeUnitTenDays = 4, // days 1, 11 and 21; the third period runs to the month's end
    QNTimeUnitWeek = 5,
    QNTimeUnitDay = 6,
    QNTimeUnitHour = 7,
    QNTimeUnitMinute = 8,
};

// A broken-down date: plain fields, filled by SetDayNumber or SetToday, read back by
// GetDayNumber. dayOfWeek is 0 for Sunday to 6 for Saturday.
class CQNDateTime {
public:
    int year = 0;
    int month = 0; // 1-12
    int day = 0;   // 1-31
    int hour = 0;  // 0-23, or 24 when the seconds of the last minute of a day round up
    int minute = 0;
    int second = 0;
    int dayOfWeek = 0;

    // The local date (not UTC) of the given moment, with the time 00:00:00.
    void SetToday(std::time_t now = std::time(nullptr));
    // From year, month and day.
    void CalcDayOfWeek();
    // Fills every field. Seconds are rounded half up, a second of 60 carries into the minute
    // and a minute of 60 into the hour (0.999999 is 1899-12-30 24:00:00). A day number that
    // is not finite or whose day does not fit a 32-bit integer clears the fields and gives
    // false.
    bool SetDayNumber(double dayNumber);
    // The time of day is added, or subtracted when the day lies before 1899-12-30.
    double GetDayNumber() const;
    void Clear();
};

// The time of day SetDayNumber splits from dayNumber (hour, minute and rounded second) as a
// fraction of a day; false where SetDayNumber would fail. No calendar fields are worked out.
bool QNTimeOfDay(double dayNumber, double& time);

// Moves dayNumber to the start of its unit (an EQNTimeUnit) and then by count units; count
// may be 0 or negative; firstDayOfWeek (0 = Sunday) aligns weeks. The seconds are dropped.
// An unknown unit, or a day number that CQNDateTime cannot split, leaves dayNumber unchanged,
// and so does a step that would leave the 32-bit day range.
void AddTimeUnits(int unit, int count, double& dayNumber, int firstDayOfWeek);

// Date text styles of FormatDate.
enum EQNDateStyle {
    QNDateStyleLong = 0,
    QNDateStyleShort = 1,
};

// Turns a date into the user's text. The platform layer installs one made from the system
// locale; until then a locale-free one writes "2026-12-14" and "Monday, 14 December 2026".
class IQNDateFormatter {
public:
    virtual ~IQNDateFormatter() = default;
    // style is QNDateStyleLong or QNDateStyleShort; the time fields are to be ignored.
    virtual std::u16string FormatDate(const CQNDateTime& date, int style) const = 0;
};

// Installs the process-wide formatter and hands back the previous one (null restores the
// locale-free default, which is what is handed back the first time).
std::unique_ptr<IQNDateFormatter> SetDateFormatter(std::unique_ptr<IQNDateFormatter> formatter);

// The date part of dayNumber in the user's format: style 0 the long date, any other style
// the short date. An unsplittable day number gives an empty text.
void FormatDate(std::u16string& text, int style, double dayNumber);
