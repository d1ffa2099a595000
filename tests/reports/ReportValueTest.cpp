/*
 * Checks how a report value turns into text for each kind it can hold: number, cost, percent,
 * duration, integer, date, text or nothing. Each value is built over the fixture's format manager,
 * which decides how costs are shown. A setter fixes the kind along with precision, unit and
 * placement, and ToString puts them together.
 */
#include "tests/reports/ReportFixture.h"

namespace qn::test {
namespace {

class ReportValue : public ReportFixture {
protected:
    CNBRValue Value() { return CNBRValue(m_formats.get()); }
};

TEST_F(ReportValue, NumbersReadWithTheirUnit)
{
    // Placement 0 puts the unit before the number and 2 after it; 1 and 3 do the same with a blank
    // between. Without a unit the blank is dropped too, so 12.3 with placement 3 reads "12.30"
    // with nothing behind it.
    struct Case {
        const char* name;
        double number;
        int precision;
        std::u16string unit;
        int placement;
        std::u16string expected;
    } cases[] = {
        {"no unit", 12.3, 2, u"", 3, u"12.30"},
        {"no decimals", 7, 0, u"", 3, u"7"},
        {"unit before", 5, 1, u"$", 0, u"$5.0"},
        {"unit before with blank", 5, 1, u"$", 1, u"$ 5.0"},
        {"unit after", 5, 1, u"€", 2, u"5.0€"},
        {"unit after with blank", 5, 1, u"d", 3, u"5.0 d"},
        {"negative", -0.25, 2, u"", 3, u"-0.25"},
        {"an exact half rounds to even, as printf does", 2.5, 0, u"", 3, u"2"},
    };
    for (const Case& c : cases) {
        CNBRValue v = Value();
        v.SetNumber(c.number, c.precision, c.unit, c.placement);
        EXPECT_EQ(v.ToString(), c.expected) << c.name;
        // Precision affects only the text; the stored number is not rounded, so 2.5 stays 2.5
        // while it reads as "2".
        EXPECT_EQ(v.GetNumber(), c.number) << c.name;
        EXPECT_EQ(v.GetUnit(), c.unit) << c.name;
    }
}

TEST_F(ReportValue, CostsFollowTheFormatManager)
{
    // The cost format and the placement are numbered differently: format 1 is placement 2 and
    // format 2 is placement 1. An unknown format such as 9 is treated like 3.
    struct Case {
        int costFormat;
        int placement;
        std::u16string expected;
    } cases[] = {
        {0, 0, u"$1234.50"},
        {1, 2, u"1234.50$"},
        {2, 1, u"$ 1234.50"},
        {3, 3, u"1234.50 $"},
        {9, 3, u"1234.50 $"},
    };
    for (const Case& c : cases) {
        // Both settings are made before SetCost, so the value's placement and precision come from
        // them and not from arguments.
        m_formats->SetCostFormat(c.costFormat);
        m_formats->SetCurrencyDigits(2);
        CNBRValue v = Value();
        v.SetCost(1234.5);
        EXPECT_EQ(v.GetPlacement(), c.placement) << c.costFormat;
        EXPECT_EQ(v.GetPrecision(), 2) << c.costFormat;
        EXPECT_EQ(v.ToString(), c.expected) << c.costFormat;
    }
}

TEST_F(ReportValue, PercentDurationIntegerAndDate)
{
    CNBRValue percent = Value();
    percent.SetPercent(50, 0);
    EXPECT_EQ(percent.ToString(), u"50 %");

    CNBRValue duration = Value();
    // The second argument is not a precision, as it is for SetPercent: a duration is shown with
    // one decimal whatever stands here as 2.
    duration.SetDuration(3, 2);
    EXPECT_EQ(duration.ToString(), u"3.0 d");
    EXPECT_EQ(duration.GetPrecision(), 1);

    CNBRValue integer = Value();
    integer.SetInteger(7, u"", 3);
    EXPECT_EQ(integer.ToString(), u"7");

    CNBRValue date = Value();
    date.SetDate(46000.75);
    EXPECT_EQ(date.GetKind(), CNBRValue::kDate);
    // The locale-free short date (the tests install no user format); the time is dropped.
    EXPECT_EQ(date.ToString(), u"2025-12-09");
    // A date is not available as a number; callers get 0, not the day number.
    EXPECT_EQ(date.GetNumber(), 0.0);
}

TEST_F(ReportValue, TextAndEmptyValuesHaveNoNumber)
{
    CNBRValue empty = Value();
    EXPECT_EQ(empty.ToString(), u"");

    CNBRValue text = Value();
    text.SetText(u"Design");
    EXPECT_EQ(text.ToString(), u"Design");
    // The numeric getters may be called on a text too and answer with fixed values, so a caller
    // must look at the kind to tell a text from a real zero.
    EXPECT_EQ(text.GetNumber(), 0.0);
    EXPECT_EQ(text.GetPlacement(), 3);
    EXPECT_EQ(text.GetPrecision(), 0);
    EXPECT_EQ(text.GetUnit(), u"");
}

} // namespace
} // namespace qn::test
