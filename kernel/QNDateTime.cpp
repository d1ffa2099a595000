#include "kernel/QNDateTime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace {

// Floor division and modulo for a positive divisor: the calendar formulas are written for
// floors, and day numbers before 1899-12-30 are negative.
int64_t FloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

int64_t FloorMod(int64_t a, int64_t b)
{
    return a - FloorDiv(a, b) * b;
}

constexpr double kMinInt32Day = -2147483648.0;
constexpr double kMaxInt32Day = 2147483647.0;

bool FitsDayRange(double dayNumber)
{
    return std::isfinite(dayNumber) && dayNumber > kMinInt32Day - 1.0 && dayNumber < kMaxInt32Day + 1.0;
}

// Day number of a calendar date; months outside 1-12 roll into neighbouring years.
int64_t DayOfDate(int64_t year, int64_t month, int64_t day)
{
    const int64_t a = FloorDiv(14 - month, 12);
    const int64_t y = year + 4800 - a;
    const int64_t m = month + 12 * a - 3;
    return day + FloorDiv(153 * m + 2, 5) + 365 * y + FloorDiv(y, 4) - FloorDiv(y, 100) + FloorDiv(y, 400)
           - 2447064;
}

// The time fields of a day number whose day is whole.
void SplitTime(double dayNumber, double whole, int& hour, int& minute, int& second)
{
    const double f = std::fabs(dayNumber - whole);
    // Rounding of 24 f can make the differences below dip under zero by an ulp.
    hour = static_cast<int>(std::floor(24.0 * f));
    minute = std::max(0, static_cast<int>(std::floor(1440.0 * f - 60.0 * hour)));
    second = std::max(0, static_cast<int>(std::floor(86400.0 * f - 3600.0 * hour - 60.0 * minute + 0.5)));
    if (second == 60) {
        second = 0;
        ++minute;
    }
    if (minute == 60) {
        minute = 0;
        ++hour;
    }
}

// The days whose calendar split is checked to build the same day back: there a day step
// needs no split.
constexpr double kFirstCheckedDay = -657434.0; // 0100-01-01
constexpr double kLastCheckedDay = 2958465.0;  // 9999-12-31

class CDefaultDateFormatter final : public IQNDateFormatter {
public:
    std::u16string FormatDate(const CQNDateTime& date, int style) const override
    {
        static constexpr std::array<const char*, 7> kDays = {
            "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
        static constexpr std::array<const char*, 12> kMonths = {
            "January", "February", "March",     "April",   "May",      "June",
            "July",    "August",   "September", "October", "November", "December"};
        std::string text;
        if (style == QNDateStyleLong && date.month >= 1 && date.month <= 12 && date.dayOfWeek >= 0
            && date.dayOfWeek <= 6) {
            text = std::string(kDays[static_cast<size_t>(date.dayOfWeek)]) + ", " + std::to_string(date.day) + " "
                   + kMonths[static_cast<size_t>(date.month - 1)] + " " + std::to_string(date.year);
        } else {
            char buffer[48];
            std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
            text = buffer;
        }
        return std::u16string(text.begin(), text.end()); // ASCII only
    }
};

std::unique_ptr<IQNDateFormatter>& Formatter()
{
    static std::unique_ptr<IQNDateFormatter> formatter = std::make_unique<CDefaultDateFormatter>();
    return formatter;
}

} // namespace

void CQNDateTime::SetToday(std::time_t now)
{
    std::tm local{};
    if (!localtime_r(&now, &local)) {
        Clear();
        return;
    }
    year = local.tm_year + 1900;
    month = local.tm_mon + 1;
    day = local.tm_mday;
    hour = minute = second = 0;
    CalcDayOfWeek();
}

void CQNDateTime::CalcDayOfWeek()
{
    const int64_t a = FloorDiv(14 - month, 12);
    const int64_t y = static_cast<int64_t>(year) - a;
    const int64_t m = month + 12 * a - 2;
    dayOfWeek = static_cast<int>(
        FloorMod(day + y + FloorDiv(y, 4) - FloorDiv(y, 100) + FloorDiv(y, 400) + FloorDiv(31 * m, 12), 7));
}

bool CQNDateTime::SetDayNumber(double dayNumber)
{
    if (!FitsDayRange(dayNumber)) {
        Clear();
        return false;
    }
    const double whole = std::trunc(dayNumber);
    SplitTime(dayNumber, whole, hour, minute, second);

    int64_t a = static_cast<int64_t>(whole) + 2447063;
    const int64_t b = FloorDiv(4 * a + 3, 146097);
    a -= FloorDiv(146097 * b, 4);
    const int64_t d = FloorDiv(4 * a + 3, 1461);
    a -= FloorDiv(1461 * d, 4);
    const int64_t m = 5 * a + 2;
    day = static_cast<int>(a - FloorDiv(153 * FloorDiv(m, 153) + 2, 5) + 1);
    month = static_cast<int>(FloorDiv(m, 153) + 3 - 12 * FloorDiv(m, 1530));
    year = static_cast<int>(100 * b + d - 4800 + FloorDiv(m, 1530));
    CalcDayOfWeek();
    return true;
}

double CQNDateTime::GetDayNumber() const
{
    const int64_t whole = DayOfDate(year, month, day);
    const double time = (3600.0 * hour + 60.0 * minute + second) / 86400.0;
    return whole < 0 ? static_cast<double>(whole) - time : static_cast<double>(whole) + time;
}

void CQNDateTime::Clear()
{
    year = month = day = hour = minute = second = dayOfWeek = 0;
}

bool QNTimeOfDay(double dayNumber, double& time)
{
    if (!FitsDayRange(dayNumber))
        return false;
    int hour = 0;
    int minute = 0;
    int second = 0;
    SplitTime(dayNumber, std::trunc(dayNumber), hour, minute, second);
    time = (3600.0 * hour + 60.0 * minute + second) / 86400.0;
    return true;
}

void AddTimeUnits(int unit, int count, double& dayNumber, int firstDayOfWeek)
{
    // A day step is the day's midnight moved by whole days: no calendar fields needed (the
    // bars of a chart by days snap each start and finish so).
    if (unit == QNTimeUnitDay && dayNumber >= kFirstCheckedDay && dayNumber < kLastCheckedDay + 1.0) {
        const double result = std::trunc(dayNumber) + static_cast<double>(count);
        if (FitsDayRange(result))
            dayNumber = result;
        return;
    }
    CQNDateTime date;
    if (!date.SetDayNumber(dayNumber))
        return;
    date.second = 0;
    const int64_t n = count;
    double result = 0.0;
    switch (unit) {
    case QNTimeUnitYear:
        result = static_cast<double>(DayOfDate(date.year + n, 1, 1));
        break;
    case QNTimeUnitHalfYear:
    case QNTimeUnitQuarter:
    case QNTimeUnitMonth: {
        const int64_t length = unit == QNTimeUnitHalfYear ? 6 : unit == QNTimeUnitQuarter ? 3 : 1;
        int64_t i = date.month - 1;
        i = i - FloorMod(i, length) + n * length;
        result = static_cast<double>(DayOfDate(date.year + FloorDiv(i, 12), FloorMod(i, 12) + 1, 1));
        break;
    }
    case QNTimeUnitTenDays: {
        // Every month has exactly three periods, so stepping n periods one by one (day 21
        // forward to the next month's day 1, day 1 back to the previous month's day 21) is
        // the same as stepping a running period index.
        const int64_t start = (date.day == 30 || date.day == 31) ? 21 : date.day - FloorMod(date.day - 1, 10);
        const int64_t period = ((static_cast<int64_t>(date.year) * 12 + (date.month - 1)) * 3) + (start - 1) / 10 + n;
        const int64_t monthIndex = FloorDiv(period, 3);
        result = static_cast<double>(
            DayOfDate(FloorDiv(monthIndex, 12), FloorMod(monthIndex, 12) + 1, 1 + 10 * FloorMod(period, 3)));
        break;
    }
    case QNTimeUnitWeek: {
        const int64_t back = FloorMod(static_cast<int64_t>(date.dayOfWeek) - firstDayOfWeek, 7);
        result = static_cast<double>(DayOfDate(date.year, date.month, date.day) - back + 7 * n);
        break;
    }
    case QNTimeUnitDay:
        result = static_cast<double>(DayOfDate(date.year, date.month, date.day) + n);
        break;
    case QNTimeUnitHour:
    case QNTimeUnitMinute: {
        if (unit == QNTimeUnitHour)
            date.minute = 0;
        const int64_t minutes = unit == QNTimeUnitHour ? 60 * n : n;
        const double step = static_cast<double>(minutes) / 1440.0;
        const int64_t whole = DayOfDate(date.year, date.month, date.day);
        result = date.GetDayNumber() + step;
        if (whole < 0 || result < 0.0) {
            // Before 1899-12-30 the fraction runs backwards within the day, so adding to
            // the day number would step the wrong way: step whole minutes on the time line.
            const int64_t moment = whole * 1440 + 60 * date.hour + date.minute + minutes;
            const int64_t day = FloorDiv(moment, 1440);
            const double time = static_cast<double>(FloorMod(moment, 1440)) / 1440.0;
            result = day < 0 ? static_cast<double>(day) - time : static_cast<double>(day) + time;
        }
        break;
    }
    default:
        return;
    }
    if (FitsDayRange(result))
        dayNumber = result;
}

std::unique_ptr<IQNDateFormatter> SetDateFormatter(std::unique_ptr<IQNDateFormatter> formatter)
{
    if (!formatter)
        formatter = std::make_unique<CDefaultDateFormatter>();
    return std::exchange(Formatter(), std::move(formatter));
}

void FormatDate(std::u16string& text, int style, double dayNumber)
{
    text.clear();
    CQNDateTime date;
    if (!date.SetDayNumber(dayNumber))
        return;
    date.hour = date.minute = date.second = 0;
    text = Formatter()->FormatDate(date, style == QNDateStyleLong ? QNDateStyleLong : QNDateStyleShort);
}
