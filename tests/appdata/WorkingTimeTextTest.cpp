// Times of day typed by the user and rows of shifts read into working intervals.
#include "appdata/GTWorkingTimeText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace working_time_text_test {

// Times are fractions of a day, so a minute is 1/1440 and 7:30 becomes 450 * kMinute = 0.3125.
constexpr double kMinute = 1.0 / 1440.0;

TEST(TimeOfDayText, ParsesHoursAndMinutesWithBlanksAndRefusesTheRest)
{
    // Minutes stay whole numbers in the table and are scaled by kMinute only in the comparison, so
    // 23:59 is simply 1439 here.
    struct Case {
        const char16_t* text;
        std::optional<int> minutes; // nullopt: refused
    } cases[] = {
        {u"7.30", 7 * 60 + 30},
        {u"7 : 30", 7 * 60 + 30},
        {u" 07:30 ", 7 * 60 + 30},
        {u"\t7.\t30", 7 * 60 + 30},
        {u"7:5", 7 * 60 + 5},
        {u"7.5", 7 * 60 + 5}, // a minute, not a half hour
        {u"0:00", 0},
        {u"23:59", 23 * 60 + 59},
        {u"24:00", std::nullopt},
        {u"7:60", std::nullopt},
        {u"730", std::nullopt},
        {u"7:30pm", std::nullopt},
        {u"", std::nullopt},
        {u" ", std::nullopt},
        {u"7:", std::nullopt},
        {u":30", std::nullopt},
        {u"123:00", std::nullopt},
        {u"7:300", std::nullopt},
        {u"7,30", std::nullopt},
        {u"-7:30", std::nullopt},
        {u"7:30:00", std::nullopt},
        {u"7 30", std::nullopt},
    };
    for (const Case& c : cases) {
        // Narrows each char16_t to char for the trace, which keeps the ASCII characters of this
        // table intact.
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        const std::optional<double> time = GTParseTimeOfDay(c.text);
        // Ends the test on a mismatch, because the comparison below dereferences both optionals
        // after testing only one of them.
        ASSERT_EQ(time.has_value(), c.minutes.has_value());
        if (time) {
            EXPECT_DOUBLE_EQ(*time, *c.minutes * kMinute);
        }
    }
}

TEST(TimeOfDayText, ShowsTwoDigitHoursAndMinutesRoundingSeconds)
{
    struct Case {
        // Days with the time as the fraction: 45000.0 + 13.5 / 24.0 shows as 13:30, so the whole
        // days drop out. 7:29:59.6 shows as 07:30, so seconds are rounded, not cut off.
        double date;
        const char16_t* text;
    } cases[] = {
        {7 * 60 * kMinute + 5 * kMinute, u"07:05"},
        {45000.0 + 13.5 / 24.0, u"13:30"},
        {(7 * 60 + 29) * kMinute + 59.6 / 86400.0, u"07:30"},
        {0.0, u"00:00"},
        {23 * 60 * kMinute + 59 * kMinute, u"23:59"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GTFormatTimeOfDay(c.date), c.text) << c.date;
}

// Turns clock hours into fractions of a day: Hours(6, 12) is {0.25, 0.5}.
SGTShift Hours(double from, double to)
{
    return {from / 24.0, to / 24.0};
}

// Within a row the end must lie after the start, otherwise the error is Period. Rising also wants
// each start after the previous end, while Disjoint accepts any order as long as the shifts
// neither touch nor overlap. An overlap counts as a Start error even when it is the end that runs
// into the earlier shift, as 6:00 to 9:00 does against 8:00 to 12:00.
TEST(ShiftRows, EachRuleTakesOrRefusesTheRows)
{
    using Rows = std::vector<SGTShiftRowText>;
    using Shifts = std::vector<SGTShift>;
    constexpr EGTShiftRule kRising = EGTShiftRule::Rising;
    constexpr EGTShiftRule kDisjoint = EGTShiftRule::Disjoint;
    struct Case {
        const char* name;
        EGTShiftRule rule;
        Rows rows;
        EGTShiftError error;
        // Zero-based index of the refused row, or -1 when the rows are accepted.
        int row;
        // Empty in each refused case: rows that passed before the bad one are not handed back.
        Shifts shifts;
    } cases[] = {
        {"two shifts with a break", kDisjoint, {{u"8:00", u"12:00"}, {u"13:00", u"17:00"}}, EGTShiftError::None, -1,
         {Hours(8, 12), Hours(13, 17)}},
        {"end before start", kDisjoint, {{u"12:00", u"8:00"}}, EGTShiftError::Period, 0, {}},
        {"empty shift", kRising, {{u"8:00", u"8:00"}}, EGTShiftError::Period, 0, {}},
        {"touching the previous end", kDisjoint, {{u"8:00", u"12:00"}, {u"12:00", u"17:00"}}, EGTShiftError::Start, 1,
         {}},
        {"touching, rising", kRising, {{u"8:00", u"12:00"}, {u"12:00", u"17:00"}}, EGTShiftError::Start, 1, {}},
        {"enclosing an earlier one", kDisjoint, {{u"8:00", u"12:00"}, {u"7:00", u"13:00"}}, EGTShiftError::Start, 1,
         {}},
        {"ending inside an earlier one", kDisjoint, {{u"8:00", u"12:00"}, {u"6:00", u"9:00"}}, EGTShiftError::Start, 1,
         {}},
        {"wholly before an earlier one", kDisjoint, {{u"13:00", u"17:00"}, {u"8:00", u"12:00"}}, EGTShiftError::None,
         -1, {Hours(13, 17), Hours(8, 12)}},
        {"before an earlier one, rising", kRising, {{u"13:00", u"17:00"}, {u"8:00", u"12:00"}}, EGTShiftError::Start,
         1, {}},
        {"an empty end ends the list", kDisjoint, {{u"8:00", u"12:00"}, {u"13:00", u""}, {u"14:00", u"15:00"}},
         EGTShiftError::None, -1, {Hours(8, 12)}},
        {"rows after the end are not read", kDisjoint, {{u"", u""}, {u"bad", u"12:00"}}, EGTShiftError::None, -1, {}},
        {"rising reads every row's text first", kRising, {{u"", u""}, {u"bad", u"12:00"}}, EGTShiftError::Format, 1,
         {}},
        {"a bad end names the end", kDisjoint, {{u"8:00", u"24:00"}}, EGTShiftError::Format, 0, {}},
        {"five rows at most", kRising,
         {{u"1:00", u"2:00"}, {u"3:00", u"4:00"}, {u"5:00", u"6:00"}, {u"7:00", u"8:00"}, {u"9:00", u"10:00"},
          {u"11:00", u"12:00"}},
         EGTShiftError::None, -1, {Hours(1, 2), Hours(3, 4), Hours(5, 6), Hours(7, 8), Hours(9, 10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SGTShiftCheck check = GTCheckShiftRows(c.rows, c.rule);
        EXPECT_EQ(check.error, c.error);
        EXPECT_EQ(check.row, c.row);
        ASSERT_EQ(check.shifts.size(), c.shifts.size());
        EXPECT_TRUE(GTSameShifts(check.shifts, c.shifts));
    }
    // The table has no columns for the failing field, so this row runs again to check that atEnd
    // marks the end and text carries the refused input.
    const SGTShiftCheck badEnd = GTCheckShiftRows({{u"8:00", u"24:00"}}, kDisjoint);
    EXPECT_TRUE(badEnd.atEnd);
    EXPECT_EQ(badEnd.text, u"24:00");
}

} // namespace working_time_text_test
