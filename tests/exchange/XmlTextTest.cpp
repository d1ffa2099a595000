/*
 * Checks, through tables of cases, how text and values are turned into XML: markup escaping, CDATA
 * sections, control characters carried in the private use area, and the forms for durations, times
 * of day and date-times. The escaper and the CDATA appender add to a string that belongs to the
 * caller, so each case begins with an empty one, while the formatters answer their text. Days are
 * doubles whose fraction is the time, and many cases pick fractions that binary cannot hold
 * exactly, where cutting off instead of rounding could lose a second.
 */
#include "exchange/XmlText.h"
#include "exchange/XmlValueForms.h"
#include "kernel/QNDateTime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace xml_text_test {

using qn::xml::EscapeMode;

// A control character that XML 1.0 forbids is carried as U+E000 plus its code: 0x1F becomes
// U+E01F, in UTF-8 the bytes EE 80 9F. Lone surrogates and the two non-characters become U+FFFD
// (EF BF BD), so which one stood there is lost.
TEST(XmlText, EscapesMarkupAndKeepsWhatXmlCannotCarry)
{
    struct Case {
        const char* why;
        // A string object rather than a pointer, because the NUL case needs its length of 3; read
        // as a terminated string, that text would end after the a.
        std::u16string text;
        EscapeMode mode;
        std::string expected;
    } cases[] = {
        {"plain", u"Plan A", EscapeMode::Text, "Plan A"},
        {"all five markup characters", u"a&b<c>d\"e'f", EscapeMode::Text, "a&amp;b&lt;c&gt;d&quot;e&apos;f"},
        {"an entity-looking text stays text", u"&amp;", EscapeMode::Text, "&amp;amp;"},
        {"CR survives as a reference", u"a\r\nb", EscapeMode::Text, "a&#13;\nb"},
        {"TAB and LF stay raw in text", u"a\tb\nc", EscapeMode::Text, "a\tb\nc"},
        {"TAB and LF are references in attributes", u"a\tb\nc", EscapeMode::Attribute, "a&#9;b&#10;c"},
        {"control character to private use", u"a\x01z", EscapeMode::Text, "a\xEE\x80\x81z"},
        {"NUL to private use", std::u16string(u"a\0z", 3), EscapeMode::Text, "a\xEE\x80\x80z"},
        {"unit separator", u"\x1F", EscapeMode::Text, "\xEE\x80\x9F"},
        {"non-characters replaced", u"\xFFFE\xFFFF", EscapeMode::Text, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"lone high surrogate replaced", u"a\xD800z", EscapeMode::Text, "a\xEF\xBF\xBDz"},
        {"lone low surrogate replaced", u"\xDC00", EscapeMode::Text, "\xEF\xBF\xBD"},
        {"pair to four bytes", u"\xD83D\xDE00", EscapeMode::Text, "\xF0\x9F\x98\x80"},
        {"umlaut", u"\u00E4", EscapeMode::Text, "\xC3\xA4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::string out;
        qn::xml::AppendEscaped(out, c.text, c.mode);
        EXPECT_EQ(out, c.expected);
    }
}

// CDATA knows no escapes, so a terminator is broken up by closing the section after its two
// brackets and opening another before the >. The a]]>b case becomes a]], then ]]>, then the new
// opening, then >b. The outermost opening and closing are not part of the output.
TEST(XmlText, CdataDropsCarriageReturnsAndSplitsItsTerminator)
{
    struct Case {
        const char* why;
        std::vector<std::u16string> pieces; // appended one after another in one section
        std::string expected;
    } cases[] = {
        {"CR LF becomes LF, nothing escaped", {u"one\r\ntwo <&>"}, "one\ntwo <&>"},
        {"terminator split", {u"a]]>b"}, "a]]]]><![CDATA[>b"},
        {"three brackets", {u"]]]>"}, "]]]]]><![CDATA[>"},
        {"two terminators", {u"]]>]]>"}, "]]]]><![CDATA[>]]]]><![CDATA[>"},
        {"brackets alone are fine", {u"]] > ]"}, "]] > ]"},
        {"terminator across two pieces", {u"x]]", u">y"}, "x]]]]><![CDATA[>y"},
        {"CR between brackets is dropped, so they join", {u"]\r]>"}, "]]]]><![CDATA[>"},
        {"control character", {u"\x07"}, "\xEE\x80\x87"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::string out;
        // One counter goes with all pieces of a section and begins at 0 for a new one. It lets the
        // > of the second piece be recognised as the end of a terminator whose brackets came in
        // the first.
        int brackets = 0;
        for (const auto& piece : c.pieces)
            qn::xml::AppendCdata(out, piece, brackets);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(XmlText, PrivateUseControlsMapBack)
{
    // The z after the last escape also ends it: a letter from a to f would be read as a further
    // hex digit.
    std::u16string text = u"a\xE001\xE01F\xE00E\xE020\xE000z";
    qn::xml::MapBackControls(text);
    // Taking 0xE000 away gives 0x01, 0x1F and NUL; U+E00E is the exception to that sum. The length
    // of 7 keeps the NUL and the z behind it in the comparison.
    EXPECT_EQ(text, std::u16string(u"a\x01\x1F\n\xE020\0z", 7))
        << "U+E00E is a line feed; U+E020 is beyond the range and stays";
}

// Hours are not carried into days, so 2.5 days are 60 hours. A negative duration splits with the
// sign on each part: -9000 seconds give -2 hours and -30 minutes. A value that is not finite reads
// as zero here, whereas FormatDateTime answers an empty text.
TEST(XmlValueForms, DurationsAreRoundedToWholeSecondsBeforeTheyAreSplit)
{
    struct Case {
        const char* why;
        double days;
        const char* expected;
    } cases[] = {
        {"zero", 0.0, "PT0H0M0S"},
        {"a working day", 8.0 / 24.0, "PT8H0M0S"},
        {"two minutes, not 1M59S", 2.0 / 1440.0, "PT0H2M0S"},
        {"a second short of an hour rounds up", (3600.0 - 0.4) / 86400.0, "PT1H0M0S"},
        {"one second", 1.0 / 86400.0, "PT0H0M1S"},
        {"several days in hours", 2.5, "PT60H0M0S"},
        {"hours, minutes and seconds", (3600.0 * 16 + 60 * 5 + 7) / 86400.0, "PT16H5M7S"},
        {"negative: each part signed", -(2.5 / 24.0), "PT-2H-30M0S"},
        {"not finite", std::numeric_limits<double>::quiet_NaN(), "PT0H0M0S"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(qn::xml::FormatDuration(c.days), c.expected);
    }
}

// Values outside 0 to 1 are clamped, not wrapped: 1.5 gives 24:00:00 and not noon. The end of the
// day therefore stays distinct from midnight at its start.
TEST(XmlValueForms, TimesOfDayAreRoundedToWholeSeconds)
{
    struct Case {
        const char* why;
        double fraction;
        const char* expected;
    } cases[] = {
        {"midnight", 0.0, "00:00:00"},
        {"09:05, not 09:04:59", (9 * 60 + 5) / 1440.0, "09:05:00"},
        {"08:00", 1.0 / 3.0, "08:00:00"},
        {"17:30", 17.5 / 24.0, "17:30:00"},
        {"end of day", 1.0, "24:00:00"},
        {"23:59", 1.0 - 1.0 / 1440.0, "23:59:00"},
        {"below 0 clamps", -0.25, "00:00:00"},
        {"above 1 clamps", 1.5, "24:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(qn::xml::FormatTimeOfDay(c.fraction), c.expected);
    }
}

// Gives the cases a whole day to which they add a fraction as the time.
double DayNumber(int year, int month, int day)
{
    CQNDateTime date;
    date.year = year;
    date.month = month;
    date.day = day;
    return date.GetDayNumber();
}

// Rounding comes first so that 23:59:59.6 can carry into the date as well. Below zero the whole
// part is cut toward zero: -1.25 is day -1 at 06:00, where rounding down would give day -2 at
// 18:00.
TEST(XmlValueForms, DateTimesAreRoundedToWholeSecondsBeforeTheyAreSplit)
{
    const double march5 = DayNumber(2025, 3, 5);
    struct Case {
        const char* why;
        double dayNumber;
        const char* expected;
    } cases[] = {
        {"a morning", march5 + 1.0 / 3.0, "2025-03-05T08:00:00"},
        {"09:05, not 09:04:59", march5 + (9 * 60 + 5) / 1440.0, "2025-03-05T09:05:00"},
        {"midnight", march5, "2025-03-05T00:00:00"},
        {"an excepted day's last minute", march5 + 1.0 - 1.0 / 1440.0, "2025-03-05T23:59:00"},
        {"half a second before midnight carries into the next day", march5 + 1.0 - 0.4 / 86400.0,
         "2025-03-06T00:00:00"},
        {"the day numbers' origin", 0.0, "1899-12-30T00:00:00"},
        {"before the origin the fraction is still the time", -1.25, "1899-12-29T06:00:00"},
        {"a leap day", DayNumber(2024, 2, 29) + 0.5, "2024-02-29T12:00:00"},
        {"year 100", kQNMinDayNumber, "0100-01-01T00:00:00"},
        {"not finite", std::numeric_limits<double>::infinity(), ""},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), ""},
        {"no date", 1e12, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(qn::xml::FormatDateTime(c.dayNumber), c.expected);
    }
}

TEST(XmlValueForms, EveryMinuteOfTheDayKeepsItsMinute)
{
    for (int minute = 0; minute < 24 * 60; ++minute) {
        const double fraction = minute / 1440.0;
        char expected[16];
        std::snprintf(expected, sizeof expected, "%02d:%02d:00", minute / 60, minute % 60);
        ASSERT_EQ(qn::xml::FormatTimeOfDay(fraction), expected) << minute;
        const std::string duration = "PT" + std::to_string(minute / 60) + "H" + std::to_string(minute % 60) + "M0S";
        ASSERT_EQ(qn::xml::FormatDuration(fraction), duration) << minute;
        // The whole part 45000 takes bits from the fraction, so the same minute arrives here with
        // a larger rounding error than in the two checks above.
        ASSERT_EQ(qn::xml::FormatDateTime(45000.0 + fraction), "2023-03-15T" + std::string(expected)) << minute;
    }
}

} // namespace xml_text_test
