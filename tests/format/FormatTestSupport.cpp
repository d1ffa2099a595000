/*
 * Writes dates in one fixed form and turns calendar fields into day numbers, so that expected date
 * texts can be plain literals.
 */
#include "tests/format/FormatTestSupport.h"

#include "kernel/QNText.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fmtest {

std::u16string PinnedDateFormatter::FormatDate(const CQNDateTime& date, int style) const
{
    std::string text = std::to_string(date.day) + "." + std::to_string(date.month) + "." + std::to_string(date.year);
    if (style == QNDateStyleLong)
        text = "long " + text;
    // The extra words make a wrong request visible: a time of day that should have been dropped
    // spoils the expected text.
    if (date.hour || date.minute || date.second)
        text += " with time";
    return qn::AsciiToUtf16(text);
}

double DayNumber(int year, int month, int day, int hour, int minute)
{
    CQNDateTime date;
    date.year = year;
    date.month = month;
    date.day = day;
    date.hour = hour;
    date.minute = minute;
    return date.GetDayNumber();
}

} // namespace fmtest
