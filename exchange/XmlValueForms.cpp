#include "exchange/XmlValueForms.h"

#include "kernel/QNDateTime.h"
#include "kernel/QNNumber.h"

#include <cmath>
#include <cstdio>

namespace qn::xml {
namespace {

constexpr double kSecondsPerDay = 86400.0;

} // namespace

long long RoundToSeconds(double days)
{
    const double seconds = std::round(days * kSecondsPerDay);
    // Beyond this the value has no meaning as a duration; keep the arithmetic defined.
    constexpr double kLimit = 1e15;
    if (!std::isfinite(seconds))
        return 0;
    if (seconds > kLimit)
        return static_cast<long long>(kLimit);
    if (seconds < -kLimit)
        return -static_cast<long long>(kLimit);
    return static_cast<long long>(seconds);
}

std::string FormatDuration(double days)
{
    const long long total = RoundToSeconds(days);
    const long long sign = total < 0 ? -1 : 1;
    const long long magnitude = total * sign;
    const long long hours = magnitude / 3600;
    const long long minutes = magnitude % 3600 / 60;
    const long long seconds = magnitude % 60;
    return "PT" + FormatInt(sign * hours) + "H" + FormatInt(sign * minutes) + "M" + FormatInt(sign * seconds) + "S";
}

std::string FormatDateTime(double dayNumber)
{
    if (!std::isfinite(dayNumber))
        return {};
    // The day is the integer part (toward zero) and the time its distance from it, as day
    // numbers are read; the time is rounded first and may carry into the next day.
    double day = std::trunc(dayNumber);
    long long seconds = RoundToSeconds(std::fabs(dayNumber - day));
    if (seconds >= 86400) {
        seconds -= 86400;
        day += 1.0;
    }
    CQNDateTime date;
    if (!date.SetDayNumber(day))
        return {};
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", date.year, date.month, date.day,
                  static_cast<int>(seconds / 3600), static_cast<int>(seconds % 3600 / 60), static_cast<int>(seconds % 60));
    return text;
}

std::string FormatTimeOfDay(double dayFraction)
{
    long long total = RoundToSeconds(dayFraction);
    if (total < 0)
        total = 0;
    if (total > 86400)
        total = 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(total / 3600),
                  static_cast<int>(total % 3600 / 60), static_cast<int>(total % 60));
    return text;
}

} // namespace qn::xml
