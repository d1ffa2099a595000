/*
 * Checks the duration edit, which keeps a value, a unit and a text in step. Typed text becomes
 * value and unit when ParseText, GetValue, Commit or Step reads it, and SetValue writes the text
 * anew. If the text cannot be read, the last value and unit survive and, except by ParseText
 * alone, the text is rebuilt from them. A window, when present, holds the text, so reading and
 * writing go through it.
 */
#include "format/NBDurationEdit.h"
#include "format/NBFormatManager.h"
#include "framework/QNDurationUnit.h"
#include "kernel/QNText.h"
#include "tests/format/FormatTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace duration_edit_test {

std::string U8(const std::u16string& text)
{
    return qn::Utf16ToUtf8(text);
}

// A comma touching the number refuses the text, because stopping there would turn 1,500 d into 1
// day; after the unit it is harmless. Likewise a minus counts only directly before the digits. A
// number above the maximum is not refused but clamped, so 60000 is found and becomes 50000. Months
// must be tried before minutes, since mo begins with the symbol m.
TEST(DurationEdit, ParsesValueAndUnitFromTheText)
{
    struct Case {
        const char* name;
        const char16_t* text;
        int unitBefore;
        bool found;
        double value;
        int unit;
    } cases[] = {
        {"hours with a space", u"12 h", GTDurationDays, true, 12, GTDurationHours},
        {"months without a space", u"1.5mo", GTDurationDays, true, 1.5, GTDurationMonths},
        {"minutes", u"3 m", GTDurationDays, true, 3, GTDurationMinutes},
        {"days while the unit was weeks", u"2 d", GTDurationWeeks, true, 2, GTDurationDays},
        {"weeks", u"4w", GTDurationDays, true, 4, GTDurationWeeks},
        {"a bare number keeps the unit", u"7", GTDurationHours, true, 7, GTDurationHours},
        {"no digits", u"h", GTDurationDays, false, 1, GTDurationDays},
        {"empty", u"", GTDurationDays, false, 1, GTDurationDays},
        {"a negative duration is refused", u"-5 d", GTDurationDays, false, 1, GTDurationDays},
        {"a minus apart from the number is text", u"- 5 d", GTDurationDays, true, 5, GTDurationDays},
        {"above the maximum", u"60000 d", GTDurationDays, true, 50000, GTDurationDays},
        {"a point before the first digit", u".5 d", GTDurationDays, true, 0.5, GTDurationDays},
        {"a point after the last digit", u"5. h", GTDurationDays, true, 5, GTDurationHours},
        {"text before the number", u"about 3 w", GTDurationDays, true, 3, GTDurationWeeks},
        {"a second point ends the number", u"1.2.3 d", GTDurationDays, true, 1.2, GTDurationDays},
        {"an exponent is not read", u"1e3 h", GTDurationDays, true, 1, GTDurationHours},
        {"grouping comma is refused", u"1,500 d", GTDurationHours, false, 1, GTDurationHours},
        {"decimal comma is refused", u"1,5 d", GTDurationHours, false, 1, GTDurationHours},
        {"leading decimal comma is refused", u",5 d", GTDurationHours, false, 1, GTDurationHours},
        {"a comma after the number and unit is text", u"5 d, roughly", GTDurationHours, true, 5, GTDurationDays},
        {"month symbol wins over minute symbol", u"2 mo m", GTDurationDays, true, 2, GTDurationMonths},
    };
    for (const Case& c : cases) {
        CNBDurationEdit edit;
        // Has to come before SetText, as it overwrites the text. The value 1 and this unit are
        // what a refused text must leave behind.
        edit.SetValue(1, c.unitBefore);
        edit.SetText(c.text);
        EXPECT_EQ(edit.ParseText(), c.found) << c.name;
        EXPECT_DOUBLE_EQ(edit.GetValue(), c.value) << c.name;
        EXPECT_EQ(edit.GetUnit(), c.unit) << c.name;
    }
}

// The unit is kept along with the value: 3 weeks come back as 3.0 w, although one of the texts
// names days.
TEST(DurationEdit, CommitRewritesAnUnreadableTextFromTheOldValue)
{
    for (const char16_t* text : {u"soon", u"1,500 d", u",5"}) {
        CNBDurationEdit edit;
        edit.SetValue(3, GTDurationWeeks);
        edit.SetText(text);
        edit.Commit();
        EXPECT_EQ(U8(edit.GetText()), "3.0 w") << U8(text);
        EXPECT_DOUBLE_EQ(edit.GetValue(), 3);
    }
}

// A readable text stays as typed, 4 h and not 4.0 h, so asking for the value does not disturb
// someone typing.
TEST(DurationEdit, GetValueRewritesOnlyAnUnreadableText)
{
    CNBDurationEdit edit;
    edit.SetValue(2, GTDurationDays);
    edit.SetText(u"4 h");
    EXPECT_DOUBLE_EQ(edit.GetValue(), 4);
    EXPECT_EQ(edit.GetText(), u"4 h");
    edit.SetText(u"x");
    // The x falls back to the 4 hours read just before, not to the 2 days set at the start.
    EXPECT_DOUBLE_EQ(edit.GetValue(), 4);
    EXPECT_EQ(U8(edit.GetText()), "4.0 h");
}

// Without a manager the control uses its own symbols, and a unit it does not know leaves the blank
// with no symbol after it. The value shown has one decimal: 0.04 becomes 0.0, and 1.25, an exact
// tie, goes to the even digit and becomes 1.2.
TEST(DurationEdit, TextWithAndWithoutFormatManager)
{
    CNBFormatManager manager;
    struct Case {
        const char* name;
        INBFormatManager* manager;
        double value;
        int unit;
        const char* expected;
    } cases[] = {
        {"fixed symbol", nullptr, 2.5, GTDurationDays, "2.5 d"},
        {"fixed month symbol", nullptr, 3, GTDurationMonths, "3.0 mo"},
        {"unknown unit", nullptr, 1, 9, "1.0 "},
        {"manager", &manager, 0.04, GTDurationHours, "0.0 h"},
        {"manager months", &manager, 1.25, GTDurationMonths, "1.2 mo"},
    };
    for (const Case& c : cases) {
        CNBDurationEdit edit;
        // Must precede SetValue, because a new manager alone does not rewrite the text.
        edit.SetFormatManager(c.manager);
        edit.SetValue(c.value, c.unit);
        EXPECT_EQ(U8(edit.GetText()), c.expected) << c.name;
    }
}

// A text still being typed must survive the change of manager.
TEST(DurationEdit, SettingTheFormatManagerKeepsTheText)
{
    CNBFormatManager manager;
    CNBDurationEdit edit;
    edit.SetText(u"typed");
    edit.SetFormatManager(&manager);
    EXPECT_EQ(edit.GetText(), u"typed");
}

TEST(DurationEdit, StepsOneUnitWithinTheRange)
{
    struct Case {
        const char* name;
        const char16_t* text;
        bool up;
        const char* expected;
    } cases[] = {
        {"up", u"2 d", true, "3.0 d"},
        {"down", u"2 d", false, "1.0 d"},
        {"reads the typed unit first", u"5 h", true, "6.0 h"},
        {"down stops at the minimum", u"0.5 d", false, "0.0 d"},
        {"up stops at the maximum", u"49999.5 d", true, "50000.0 d"},
        {"unreadable text steps the old value", u"?", true, "2.0 w"},
    };
    for (const Case& c : cases) {
        CNBDurationEdit edit;
        edit.SetValue(1, GTDurationWeeks);
        edit.SetText(c.text);
        edit.Step(c.up);
        EXPECT_EQ(U8(edit.GetText()), c.expected) << c.name;
    }
}

// Clamping is not a failure: ParseText answers true, and 0.5 becomes the lower bound, 11 the upper
// one.
TEST(DurationEdit, RangeClampsParsedValues)
{
    CNBDurationEdit edit;
    edit.SetRange(1, 10);
    edit.SetText(u"0.5 d");
    ASSERT_TRUE(edit.ParseText());
    EXPECT_DOUBLE_EQ(edit.GetValue(), 1);
    edit.SetText(u"11 d");
    ASSERT_TRUE(edit.ParseText());
    EXPECT_DOUBLE_EQ(edit.GetValue(), 10);
}

TEST(DurationEdit, DrivesItsWindow)
{
    auto owned = std::make_unique<fmtest::FakeSpinWindow>();
    // Refers to an object that the edit below owns and destroys at the end of the inner block, so
    // it is used only inside that block.
    fmtest::FakeSpinWindow& window = *owned;
    {
        CNBDurationEdit edit(std::move(owned));
        EXPECT_EQ(window.GetValuePart(), &edit);
        edit.SetValue(2, GTDurationHours);
        EXPECT_EQ(U8(window.m_text), "2.0 h");
        // Stands for typing: the text changes in the window without the control being told, so
        // Commit has to fetch it from there.
        window.m_text = u"5 d";
        edit.Commit();
        EXPECT_EQ(U8(window.m_text), "5.0 d");

        // Rectangles arrive normalised.
        CQNRect flipped;
        flipped.left = 200;
        flipped.top = 40;
        flipped.right = 100;
        flipped.bottom = 20;
        edit.Show(flipped, nullptr);
        EXPECT_TRUE(window.visible);
        EXPECT_EQ(window.shownAt.left, 100);
        EXPECT_EQ(window.shownAt.top, 20);
        // Placing the window normalises the rectangle just as showing it does, so the right edge
        // is the larger 200.
        edit.SetPosition(flipped);
        EXPECT_EQ(window.position.right, 200);
        // The -1 has to reach the window unchanged and not be clamped to a position in the text.
        edit.SetSel(0, -1);
        EXPECT_EQ(window.selection, (std::pair<int, int>{0, -1}));
        edit.ClickAt(3, 4);
        EXPECT_EQ(window.clicks.size(), 1u);
        edit.SetFont(CTMFont(u"Tahoma", 9));
        EXPECT_EQ(window.font.GetFace(), u"Tahoma");
        edit.Hide();
        EXPECT_FALSE(window.visible);
    }
}

} // namespace duration_edit_test
