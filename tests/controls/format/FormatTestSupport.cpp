/*
 * Gives the formatting tests input and surroundings that do not vary with the machine: dates in a
 * fixed wording, day numbers made from calendar parts, and a scope in which numbers use a decimal
 * comma. The scope takes the German locale from the system or, failing that, builds one in the
 * temp directory, and its destructor puts the former numeric locale back.
 */
#include "tests/controls/format/FormatTestSupport.h"

#include "kernel/QNText.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fmtest {

// Mar 5 2024 at 08:00 in the long style gives "long 5.3.2024 with time"; at exactly midnight the
// ending is left off.
std::u16string PinnedDateFormatter::FormatDate(const CQNDateTime& date, int style) const
{
    std::string text = std::to_string(date.day) + "." + std::to_string(date.month) + "." + std::to_string(date.year);
    if (style == QNDateStyleLong)
        text = "long " + text;
    if (date.hour || date.minute || date.second)
        text += " with time";
    return qn::AsciiToUtf16(text);
}

namespace {

// Built once per test process; empty when it cannot be built.
const std::string& BuiltLocalePath()
{
    static const std::string path = [] {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "fm-locales";
        std::filesystem::create_directories(dir);
        const std::string command = "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() +
                                    "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0 ? dir.string() : std::string();
    }();
    return path;
}

} // namespace

CommaDecimalLocale::CommaDecimalLocale()
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    m_saved = old ? old : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        m_ok = true;
        return;
    }
    // No locale could be built, so m_ok is not set and the numeric locale stays as it was.
    if (BuiltLocalePath().empty())
        return;
    // The C library looks in LOCPATH for locales, so it has to be set before the second try.
    setenv("LOCPATH", BuiltLocalePath().c_str(), 1);
    m_ok = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

CommaDecimalLocale::~CommaDecimalLocale()
{
    std::setlocale(LC_NUMERIC, m_saved.c_str());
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
