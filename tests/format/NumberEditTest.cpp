/*
 * Exercises the number edit, the refusal of negative values it shares with the duration edit, and
 * the printf-style formatter for a single double. An edit holds a value and a text side by side:
 * SetValue writes the text from the value, ParseText reads the text into the value, and Commit and
 * Step read first and then rewrite the text. Tests of refusals replace the message box presenter
 * with a hook that counts the boxes and answers at once.
 */
#include "format/NBDurationEdit.h"
#include "format/NBFormatManager.h"
#include "format/NBNumberEdit.h"
#include "format/NBNumberText.h"
#include "framework/QNMessageBox.h"
#include "kernel/QNText.h"
#include "tests/format/FormatTestSupport.h"
#include "tests/support/ScopedHook.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

namespace number_edit_test {

std::string U8(const std::u16string& text)
{
    return qn::Utf16ToUtf8(text);
}

// A step is one unit of the leading digit: 37 moves by 10 and 250 by 100. Down from a power of ten
// it is a size smaller, so 100 goes to 90. Without precision it does not fall below one: 0.5 goes
// up to 1.5, and down to -0.5, which the minimum lifts to 0. With precision 2, 0.25 moves by 0.1.
// Near the top, 899999999 plus 100000000 is held at 900000000.
TEST(NumberEdit, StepsByTheLeadingDigitAndPrecision)
{
    struct Case {
        const char* name;
        double precision;
        double value;
        bool up;
        double expected;
    } cases[] = {
        {"below one without precision steps by one", 0, 0.5, true, 1.5},
        {"below one down without precision clamps at the minimum", 0, 0.5, false, 0},
        {"first decimal with precision 2", 2, 0.25, true, 0.35},
        {"smallest step down reaches zero", 2, 0.01, false, 0},
        {"zero up with precision 2", 2, 0, true, 0.01},
        {"ten down drops a digit", 0, 10, false, 9},
        {"hundred down drops a digit", 0, 100, false, 90},
        {"tens up", 0, 37, true, 47},
        {"ones up", 0, 5, true, 6},
        {"hundreds up", 0, 250, true, 350},
        {"hundreds down", 0, 250, false, 150},
        {"one down with precision", 2, 1, false, 0.9},
        {"one down without precision", 0, 1, false, 0},
        {"rounds to three significant digits", 3, 0.123, true, 0.223},
        {"precision caps the decimals", 1, 0.05, true, 0.2}, // a step of 0.1 from 0.05, then one digit
        {"large values", 0, 123456789, true, 223456789},
        {"maximum holds", 0, 899999999, true, 900000000},
    };
    for (const Case& c : cases) {
        CNBNumberEdit edit;
        edit.m_precision = c.precision;
        edit.SetValue(c.value);
        // Step starts from the text. The text made by SetValue has one decimal and would turn 0.25
        // into 0.2, so the value is written again with six.
        edit.SetText(qn::AsciiToUtf16(std::to_string(c.value)));
        edit.Step(c.up);
        // Results such as 0.35 have no exact binary form, hence the small tolerance.
        EXPECT_NEAR(edit.GetValue(), c.expected, 1e-12) << c.name;
    }
}

TEST(NumberEdit, StepsOfOddInputsStayFiniteAndInRange)
{
    CNBNumberEdit edit;
    // Not a number must act like no precision at all, which gives the plain step from 5 to 6.
    edit.m_precision = std::numeric_limits<double>::quiet_NaN();
    edit.SetText(u"5");
    edit.Step(true);
    EXPECT_DOUBLE_EQ(edit.GetValue(), 6);

    edit.m_precision = 1e9; // more digits than a double holds
    edit.SetText(u"0");
    edit.Step(true);
    // The exact step is left open; it just has to be tiny and must not go below zero.
    EXPECT_GE(edit.GetValue(), 0.0);
    EXPECT_LE(edit.GetValue(), 1e-6);

    edit.m_precision = 0;
    edit.m_maximum = std::numeric_limits<double>::infinity();
    // 400 nines exceed the range of a double. With an infinite maximum the range does not help, so
    // the result must settle at the largest finite value.
    edit.SetText(std::u16string(400, u'9'));
    edit.Step(true);
    EXPECT_EQ(edit.GetValue(), std::numeric_limits<double>::max());
}

// Text after the number is ignored, but a comma between digits refuses the whole text: "1,500"
// must not be read as 1. A number above the maximum counts as found and is clamped.
TEST(NumberEdit, ParsesTheFirstNumberAndClamps)
{
    struct Case {
        const char* name;
        const char16_t* text;
        bool found;
        double value;
    } cases[] = {
        {"plain", u"12.5", true, 12.5},
        {"percent text", u"35 %", true, 35},
        {"cost text", u"1234.50 $", true, 1234.5},
        {"a negative value is refused", u"-5", false, 7},
        {"a negative cost text is refused", u"-5.00 $", false, 7},
        {"a minus apart from the number is text", u"- 5", true, 5},
        {"leading point", u".5", true, 0.5},
        {"above the maximum", u"2000000000", true, 900000000},
        {"no digits", u"none", false, 7},
        {"grouping comma", u"1,500", false, 7},
        {"decimal comma", u"0,5", false, 7},
    };
    for (const Case& c : cases) {
        CNBNumberEdit edit;
        // A text that is refused must leave this 7 in place, which tells it apart from one read as
        // zero.
        edit.SetValue(7);
        edit.SetText(c.text);
        EXPECT_EQ(edit.ParseText(), c.found) << c.name;
        EXPECT_DOUBLE_EQ(edit.GetValue(), c.value) << c.name;
    }
}

// A value below zero is refused with one message where the field takes none, and taken where
// its range goes below zero (a lag).
TEST(NumberEdit, ANegativeValueIsRefusedWithAMessageUnlessTheRangeTakesIt)
{
    // Static so that the hook's lambda can count without a capture.
    static int messages = 0;
    const qn::test::ScopedHook<QNMessageBoxPresenter> presenter(
        &SetMessageBoxPresenter, [](const std::u16string& text, const std::u16string& caption, std::uint32_t) {
            EXPECT_EQ(qn::Utf16ToUtf8(text), "Invalid value!");
            EXPECT_EQ(qn::Utf16ToUtf8(caption), "Vantrel Project"); // the program's title, as every box has
            ++messages;
            return int(QN_ANSWER_OK);
        });
    // The minimum decides, not the kind of edit: both edits refuse -20 with a minimum of 0 and
    // take it with one below zero.
    struct Case {
        const char* name;
        double minimum;
        bool duration;
        bool taken;
        double value;
    } cases[] = {
        {"a complete", 0.0, false, false, 7},
        {"a number that goes below zero", -100.0, false, true, -20},
        {"a duration", 0.0, true, false, 7},
        {"a lag", -CNBDurationEdit::kDefaultMaximum, true, true, -20},
    };
    for (const Case& c : cases) {
        // The static counter carries over from row to row, so it starts again here.
        messages = 0;
        double value = 0.0;
        bool read = false;
        if (c.duration) {
            CNBDurationEdit edit;
            edit.SetRange(c.minimum, CNBDurationEdit::kDefaultMaximum);
            edit.SetValue(7, 2);
            edit.SetText(u"-20 d");
            read = edit.ParseText();
            if (!read)
                edit.UpdateText(); // as the editor does before it reads the value
            value = edit.GetValue();
        } else {
            CNBNumberEdit edit;
            edit.m_minimum = c.minimum;
            edit.SetValue(7);
            edit.SetText(u"-20");
            read = edit.ParseText();
            value = edit.GetValue();
        }
        EXPECT_EQ(read, c.taken) << c.name;
        EXPECT_DOUBLE_EQ(value, c.value) << c.name;
        // A refusal shows one box and an accepted value none, so the refusal must not be reported
        // twice on its way through the edit.
        EXPECT_EQ(messages, c.taken ? 0 : 1) << c.name;
    }
}

// The box takes the focus from the edit, whose focus loss refuses the same text again while
// the box is up: that shows no second box.
TEST(NumberEdit, ARefusalWhileItsBoxIsUpShowsNoSecondBox)
{
    static int boxes = 0;
    // Set again because a static keeps its count when the test is repeated in one process.
    boxes = 0;
    const qn::test::ScopedHook<QNMessageBoxPresenter> presenter(
        &SetMessageBoxPresenter, [](const std::u16string&, const std::u16string&, std::uint32_t) {
            ++boxes;
            // Stands for the focus loss while the box is up: the value is still refused, but the
            // count must not grow.
            EXPECT_TRUE(NBRefuseNegative(-1.0, 0.0));
            return int(QN_ANSWER_OK);
        });
    EXPECT_TRUE(NBRefuseNegative(-20.0, 0.0));
    EXPECT_EQ(boxes, 1);
    // The guard against a second box must be lifted once the first is closed, or later refusals
    // would be silent.
    EXPECT_TRUE(NBRefuseNegative(-20.0, 0.0));
    EXPECT_EQ(boxes, 2) << "a later refusal has its box";
}

// Without a manager even the cost kind falls back to the plain text with one decimal. With a
// manager, a kind it does not know writes nothing.
TEST(NumberEdit, TextByKindAndFormatManager)
{
    CNBFormatManager manager;
    struct Case {
        const char* name;
        INBFormatManager* manager;
        int kind;
        double value;
        const char* expected;
    } cases[] = {
        {"plain", nullptr, NBNumberPlain, 0.5, "0.5"},
        {"plain with a manager", &manager, NBNumberPlain, 2.25, "2.2"},
        {"cost", &manager, NBNumberCost, 1234.5, "1234.50 $"},
        {"percent", &manager, NBNumberPercent, 35, "35 %"},
        {"cost without a manager is plain", nullptr, NBNumberCost, 3, "3.0"},
        {"unknown kind with a manager keeps the text", &manager, 3, 9, "unchanged"},
    };
    for (const Case& c : cases) {
        CNBNumberEdit edit;
        edit.SetFormatManager(c.manager, c.kind);
        // Set before SetValue, so a rewrite that does not take place can be seen.
        edit.SetText(u"unchanged");
        edit.SetValue(c.value);
        EXPECT_EQ(U8(edit.GetText()), c.expected) << c.name;
    }
}

// The point in "Fr." is the trap: layout 0 shows "Fr.12.50", and a parser that started at the
// first point would read .12. Each layout must give 12.5 back.
TEST(NumberEdit, CostTextsReadBackWhateverTheCurrencySymbol)
{
    for (int layout = 0; layout <= 3; ++layout) {
        CNBFormatManager manager;
        manager.SetCostFormat(layout);
        manager.SetCurrencySymbol(u"Fr.");
        CNBNumberEdit edit;
        edit.m_precision = 2;
        edit.SetFormatManager(&manager, NBNumberCost);
        edit.SetValue(12.5);
        const std::u16string shown = edit.GetText();
        edit.Commit();
        EXPECT_DOUBLE_EQ(edit.GetValue(), 12.5) << U8(shown);
        // Reading and writing again must end at the same text, so that repeated commits do not
        // drift.
        EXPECT_EQ(edit.GetText(), shown);
        edit.Step(true);
        EXPECT_DOUBLE_EQ(edit.GetValue(), 23) << U8(shown); // 22.5 to two significant digits
    }
}

TEST(NumberEdit, CommitRewritesFromTheOldValueWhenUnreadable)
{
    CNBNumberEdit edit;
    edit.SetValue(2.5);
    // A grouping comma cannot be read, so Commit keeps 2.5 and writes it over the text.
    edit.SetText(u"1,500");
    edit.Commit();
    EXPECT_EQ(U8(edit.GetText()), "2.5");
    edit.SetText(u"4");
    edit.Refresh();
    EXPECT_EQ(U8(edit.GetText()), "2.5"); // Refresh shows the value, it does not read
}

// Rounding works on the binary value: 1.005 is stored slightly below that, so two decimals give
// 1.00. 12345 is exact and lies halfway, so it goes to the even digit, 1.234e+04. A doubled
// percent sign gives one.
TEST(NumberFormat, PrintfStyleFormatsOfOneDouble)
{
    struct Case {
        const char16_t* format;
        double value;
        const char* expected;
    } cases[] = {
        {u"%.1f", 0.5, "0.5"},
        {u"%.2f", 1.005, "1.00"},
        {u"%6.1f", 2.5, "   2.5"},
        {u"%-6.1f|", 2.5, "2.5   |"},
        {u"%+.0f", 3, "+3"},
        {u"%08.3f", -1.5, "-001.500"},
        {u"%lf", 1, "1.000000"},
        {u"%.3e", 12345, "1.234e+04"},
        {u"%g", 0.0001, "0.0001"},
        {u"Done: %.0f%%", 75, "Done: 75%"},
        {u"no conversion", 1, "no conversion"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U8(NBFormatNumber(c.format, c.value)), c.expected) << U8(c.format);
}

// The first conversion for a double uses up the value; a second one is copied as text, as are
// other types, an excessive width and an unfinished conversion. None of them may reach printf,
// which would read an argument that was not passed.
TEST(NumberFormat, ConversionsThatAreNoDoubleAreWrittenAsTheyStand)
{
    struct Case {
        const char16_t* format;
        const char* expected;
    } cases[] = {
        {u"%d", "%d"},
        {u"%s", "%s"},
        {u"%.1f %.1f", "0.5 %.1f"},
        {u"%9999f", "%9999f"},
        {u"%.1", "%.1"},
        {u"100%", "100%"},
    };
    for (const Case& c : cases) {
        // One catcher for each row, so the single assertion expected below belongs to that format
        // alone.
        qn::test::SoftAssertCatcher caught;
        EXPECT_EQ(U8(NBFormatNumber(c.format, 0.5)), c.expected) << U8(c.format);
        EXPECT_EQ(caught.count(), 1) << U8(c.format);
    }
}

TEST(NumberFormat, IgnoresACommaDecimalLocale)
{
    qn::test::CommaDecimalLocale locale;
    if (!locale.active())
        GTEST_SKIP() << "no comma-decimal locale could be made";
    char plain[16];
    std::snprintf(plain, sizeof plain, "%.1f", 0.5);
    // Shows that the comma is really in effect; otherwise the expectations after it would prove
    // nothing.
    ASSERT_STREQ(plain, "0,5") << "the locale is not in effect";

    EXPECT_EQ(U8(NBFormatNumber(u"%.1f", 0.5)), "0.5");
    CNBNumberEdit edit;
    // The reading side needs the same care: strtod in a comma locale stops at the point and
    // returns 0.
    edit.SetText(u"0.5");
    ASSERT_TRUE(edit.ParseText());
    EXPECT_DOUBLE_EQ(edit.GetValue(), 0.5);
    edit.Step(true);
    EXPECT_EQ(U8(edit.GetText()), "1.5");
}

} // namespace number_edit_test
