// The Page Setup sheet's checks as plain functions, in the units its pages show.
#include "appdata/GTPageSetupDlgController.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace page_setup_dlg_controller_test {

using qn::test::Day;

// Everything before the first digit is skipped, a minus sign included, so -3 reads as 3. Text
// after the number is ignored. No digit, or a number too large for an int, gives no value.
TEST(PageSetupChecks, FirstPageNumberStartsAtTheFirstDigit)
{
    const struct {
        std::u16string text;
        std::optional<int> number;
    } cases[] = {
        {u"7", 7},           {u"No. 7", 7},   {u"-3", 3},      {u"12th", 12}, {u" 0", 0},
        {u"", std::nullopt}, {u"none", std::nullopt},          {u"99999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GTReadFirstPageNumber(c.text), c.number) << std::string(c.text.begin(), c.text.end());
}

// The page length is dots / dpi * 2.54. For 2480 dots at 300 dpi that is about 20.997 cm, and 5 cm
// opposite leave 15.997. A negative rest, as with 25 cm, becomes 0, and so does a resolution of 0.
TEST(PageSetupChecks, AMarginLeavesTheOppositeOneOnThePage)
{
    const struct {
        const char* name;
        double dots, dpi, opposite, max;
    } cases[] = {
        {"A4 across, 5 cm left", 2480, 300, 5.0, 2480 / 300.0 * 2.54 - 5.0},
        {"A4 down, no margin", 3508, 300, 0.0, 3508 / 300.0 * 2.54},
        {"opposite past the page", 2480, 300, 25.0, 0.0},
        {"no printer resolution", 2480, 0, 1.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(GTMaxMarginCm(GTPageLengthCm(c.dots, c.dpi), c.opposite), c.max, 1e-9);
    }
    // As the edit shows it: 16.0 cm.
    EXPECT_GT(GTMaxMarginCm(GTPageLengthCm(2480, 300), 5.0), 15.95);
    // The limit lies just under 16, though one decimal shows 16.0.
    EXPECT_LT(GTMaxMarginCm(GTPageLengthCm(2480, 300), 5.0), 16.0);
}

TEST(PageSetupChecks, HiddenDatesDoNotMakeSettingsDiffer)
{
    SGTPageSetup a;
    SGTPageSetup b;
    b.fromDate = Day(2024, 3, 1);
    EXPECT_FALSE(GTPageSetupsDiffer(a, b)); // time range 2 reads no dates
    a.timeRange = b.timeRange = 1;
    EXPECT_TRUE(GTPageSetupsDiffer(a, b));
    // Starts again from equal settings, so only the title can make the difference.
    b = a;
    b.titleText = u"Plan";
    EXPECT_TRUE(GTPageSetupsDiffer(a, b));
}

} // namespace page_setup_dlg_controller_test
