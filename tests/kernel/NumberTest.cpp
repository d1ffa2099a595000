/*
 * Checks the kernel's conversions between numbers and text: a formatted double parses back to the
 * same value, the output does not follow the process locale, and a parser takes the whole text as
 * one number in range or returns an empty optional. Most tests walk a table of inputs and compare
 * against a written-out result, so a new edge case is usually one more row.
 */
#include "kernel/QNNumber.h"
#include "tests/support/CommaDecimalLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

TEST(NumberText, DoublesRoundTripExactly)
{
    const double values[] = {0.0, -0.0, 0.1, 1.0 / 3.0, 36526.5, -1e-300, 1e300,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min()};
    for (double v : values) {
        SCOPED_TRACE(v);
        const auto text = qn::FormatDouble(v);
        const auto back = qn::ParseDouble(text);
        ASSERT_TRUE(back.has_value()) << text;
        // -0.0 == 0.0 holds, so only the sign bit shows that a negative zero kept its sign.
        EXPECT_EQ(std::signbit(*back), std::signbit(v));
        EXPECT_EQ(*back, v);
    }
}

TEST(NumberText, FormattingIgnoresTheLocale)
{
    // A comma-decimal locale must not leak into file formats.
    const qn::test::CommaDecimalLocale locale;
    if (!locale.active())
        GTEST_SKIP() << "no comma-decimal locale could be installed or compiled";
    EXPECT_EQ(qn::FormatDouble(2.5), "2.5");
    EXPECT_EQ(qn::FormatFixed(2.5, 6), "2.500000");
    EXPECT_EQ(qn::ParseDouble("2.5"), 2.5);
}

TEST(NumberText, FixedFormatting)
{
    // 1e20 must come out as plain digits, not with an exponent.
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0.0, 6, "0.000000"}, {8.0, 6, "8.000000"}, {-1.5, 2, "-1.50"},
        {2.675, 0, "3"},      {1e20, 1, "100000000000000000000.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qn::FormatFixed(c.value, c.decimals), c.text) << c.value;
}

TEST(NumberText, ParsersRefuseWhatIsNotWhollyANumber)
{
    // 99999999999999999999 fits a double but no 64-bit integer; 1e999 overflows even a double and
    // is refused, not read as infinity.
    const struct {
        const char* text;
        bool isDouble;
        bool isInt;
    } cases[] = {
        {"12", true, true},     {"+12", true, true},   {"-12", true, true},
        {"1.5", true, false},   {"1e3", true, false},  {"", false, false},
        {" 12", false, false},  {"12 ", false, false}, {"12abc", false, false},
        {"1,5", false, false},  {"inf", false, false}, {"nan", false, false},
        {"1e999", false, false}, {"+-1", false, false}, {"+", false, false},
        {"99999999999999999999", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(qn::ParseDouble(c.text).has_value(), c.isDouble);
        EXPECT_EQ(qn::ParseInt(c.text).has_value(), c.isInt);
    }
}

TEST(NumberText, IntegerRangesAreChecked)
{
    EXPECT_EQ(qn::ParseInt32("2147483647"), 2147483647);
    EXPECT_FALSE(qn::ParseInt32("2147483648").has_value());
    EXPECT_EQ(qn::ParseInt32("-2147483648"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(qn::ParseUInt32("4294967295"), 4294967295u);
    EXPECT_FALSE(qn::ParseUInt32("4294967296").has_value());
    // A minus sign is refused, not wrapped round to 4294967295.
    EXPECT_FALSE(qn::ParseUInt32("-1").has_value());
    // The lowest value has no positive counterpart in int64_t, so it cannot be formatted by
    // negating it first.
    EXPECT_EQ(qn::FormatInt(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(qn::FormatUInt(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
}

} // namespace
