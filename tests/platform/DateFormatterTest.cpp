/*
 * Checks that a serial day number becomes the short or long date text of a given locale, and that
 * an impossible date becomes empty text. The formatter is process-wide, so a guard swaps one in
 * for each case and puts the old one back.
 */
#include "platform/WQNDateFormatter.h"

#include <gtest/gtest.h>

namespace {

// Restores the process-wide formatter a test replaced.
struct FormatterGuard {
    // SetDateFormatter hands back the formatter it replaces, and the guard owns that one until its
    // destructor installs it again.
    explicit FormatterGuard(std::unique_ptr<IQNDateFormatter> f) : previous(SetDateFormatter(std::move(f))) {}
    ~FormatterGuard() { SetDateFormatter(std::move(previous)); }
    std::unique_ptr<IQNDateFormatter> previous;
};

TEST(SystemDateFormatter, WritesTheLocalesShortAndLongDates)
{
    const struct {
        const char* locale;
        int style;
        std::u16string text;
    } cases[] = {
        {"de_DE", QNDateStyleShort, u"01.01.00"},
        {"en_US", QNDateStyleShort, u"1/1/00"},
        {"de_DE", QNDateStyleLong, u"Samstag, 1. Januar 2000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        FormatterGuard guard(std::make_unique<CWQNDateFormatter>(QLocale(QString::fromLatin1(c.locale))));
        std::u16string text;
        FormatDate(text, c.style, 36526.75); // 2000-01-01 18:00: the time is not shown
        EXPECT_EQ(text, c.text);
    }
}

TEST(SystemDateFormatter, DateOutsideTheCalendarGivesNoText)
{
    CQNDateTime invalid;
    invalid.year = 2001;
    invalid.month = 2;
    invalid.day = 30;
    // 30 February has the form of a date but no place in the calendar.
    EXPECT_TRUE(CWQNDateFormatter(QLocale::c()).FormatDate(invalid, QNDateStyleShort).empty());
}

} // namespace
