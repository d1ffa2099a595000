/*
 * Checks the edit controls for costs, plain text and dates. The cost functions are static and turn
 * text into an amount or a unit and back, so tables of cases suffice for them. The controls are
 * tried without a window, where they keep their own state, and with a fake window that remembers
 * what it was told. A control takes ownership of its window, so a test takes a reference first and
 * uses it only while the control lives.
 */
#include "format/NBComboEditBase.h"
#include "format/NBDateTimeBase.h"
#include "format/NBEditBase.h"
#include "format/NBFormatManager.h"
#include "kernel/QNText.h"
#include "tests/format/FormatTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using fmtest::DayNumber;

std::string U8(const std::u16string& text)
{
    return qn::Utf16ToUtf8(text);
}

// The point in a symbol must not be taken for a decimal point: read without skipping the symbol,
// Fr.12.50 would start at .12. A minus counts on either side of the symbol. A grouping comma makes
// the whole text unreadable, so that $1,500 does not pass as 1.
TEST(CostText, AmountIsReadAfterTheCurrencySymbol)
{
    struct Case {
        const char* name;
        const char16_t* text;
        const char16_t* symbol;
        bool found;
        double amount;
    } cases[] = {
        {"symbol with a point first", u"Fr.12.50", u"Fr.", true, 12.5},
        {"symbol, space, amount, rate", u"Fr. 12.50/h", u"Fr.", true, 12.5},
        {"blanks before the symbol", u"  Fr.12.5", u"Fr.", true, 12.5},
        {"symbol after the amount", u"12.50 Fr.", u"Fr.", true, 12.5},
        {"symbol directly after", u"12.500Fr.", u"Fr.", true, 12.5},
        {"bare amount", u"12.5", u"Fr.", true, 12.5},
        {"leading point", u".5", u"$", true, 0.5},
        {"combo text after a unit choice", u"$12.50 /h", u"$", true, 12.5},
        {"another symbol is just text", u"EUR 3", u"$", true, 3},
        {"no digits", u"Fr./h", u"Fr.", false, -1},
        {"grouping comma", u"$1,500", u"$", false, -1},
        {"empty", u"", u"$", false, -1},
        {"empty symbol", u"7.25", u"", true, 7.25},
        {"minus before the amount", u"-20", u"$", true, -20},
        {"minus before the symbol", u"-$20", u"$", true, -20},
        {"minus after the symbol", u"$-20", u"$", true, -20},
        {"minus before a symbol after the amount", u"-20 Fr.", u"Fr.", true, -20},
    };
    for (const Case& c : cases) {
        // No case expects -1 as a parsed amount, so finding it afterwards shows that a failed
        // parse leaves the caller's variable alone.
        double amount = -1;
        EXPECT_EQ(CNBComboEditBase::ParseCostAmount(c.text, c.symbol, amount), c.found) << c.name;
        EXPECT_DOUBLE_EQ(amount, c.amount) << c.name;
    }
}

// Two answers tell failures apart: no slash, or nothing after it, means that no unit was typed,
// while any other text that is not a rate symbol is an unknown unit. Blanks around the symbol are
// ignored, but it must match whole: hour is not read as h.
TEST(CostText, ATypedUnitIsReadAfterTheLastSlash)
{
    CNBFormatManager formats;
    struct Case {
        const char* name;
        const char16_t* text;
        int unit;
    } cases[] = {
        {"hours", u"45/h", 1},
        {"months with blanks", u"45 / mo ", 4},
        {"the list's text", u"$12.50 /d", 2},
        {"a shown rate", u"12.50 $/w", 3},
        {"no slash", u"45", CNBComboEditBase::kNoTypedUnit},
        {"nothing after the slash", u"45/", CNBComboEditBase::kNoTypedUnit},
        {"an unknown unit", u"45/x", CNBComboEditBase::kUnknownUnit},
        {"a duration word is no rate symbol", u"45/hour", CNBComboEditBase::kUnknownUnit},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CNBComboEditBase::ParseCostUnit(c.text, formats), c.unit) << c.name;
}

// Guards the pair of formatter and parser: whatever layout the manager uses, its text must be
// readable again. The symbol that is itself a point is the hardest, as it looks like the decimal
// separator beside it.
TEST(CostText, EveryLayoutReadsBackItsOwnCost)
{
    for (int layout = 0; layout <= 3; ++layout) {
        for (const char16_t* symbol : {u"$", u"Fr.", u"kr.", u"."}) {
            CNBFormatManager m;
            m.SetCostFormat(layout);
            m.SetCurrencySymbol(symbol);
            double amount = 0;
            // Both amounts, 12.5 and 0.75, are exact in binary and within two decimals, so the
            // round trip loses nothing.
            ASSERT_TRUE(CNBComboEditBase::ParseCostAmount(m.FormatCostRate(12.5, 1), symbol, amount));
            EXPECT_DOUBLE_EQ(amount, 12.5) << layout << " " << U8(symbol);
            ASSERT_TRUE(CNBComboEditBase::ParseCostAmount(m.FormatCost(0.75), symbol, amount));
            EXPECT_DOUBLE_EQ(amount, 0.75) << layout << " " << U8(symbol);
        }
    }
}

// The prefix is the number of characters of the entry that go before the amount; the rest follows
// after a blank. With $/h and 1 that gives $, 12.50, a blank and /h. A prefix of 10 is cut to the
// entry's length, leaving the blank at the end, and -1 counts as 0.
TEST(CostText, ComposedFromTheChosenEntryAndTheAmount)
{
    struct Case {
        const char16_t* entry;
        int prefix;
        double amount;
        const char* expected;
    } cases[] = {
        {u"$/h", 1, 12.5, "$12.50 /h"},
        {u"XYZ/mo", 3, 12.5, "XYZ12.50 /mo"},
        {u"$ /d", 2, 3, "$ 3.00 /d"},
        {u" $/h", 0, 1, "1.00  $/h"},
        {u"$/h", 10, 2, "$/h2.00 "},
        {u"$/h", -1, 2, "2.00 $/h"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U8(CNBComboEditBase::ComposeCostText(c.entry, c.prefix, c.amount)), c.expected) << U8(c.entry);
}

// Calls that change the list or the look go into the log in their order; rectangles, selection and
// text are merely stored, so they never show up there.
class FakeCombo : public CNBComboEditImplement {
public:
    int AddItem(int data, std::u16string_view text) override
    {
        log.push_back("add " + std::to_string(data) + " " + qn::Utf16ToUtf8(text));
        // The length of the log serves as an answer that a control without a window would not
        // give, which proves that the result is passed on.
        return static_cast<int>(log.size());
    }
    int InsertItem(int index, int data, std::u16string_view) override
    {
        log.push_back("insert " + std::to_string(index) + " " + std::to_string(data));
        return index;
    }
    void ResetContent() override { log.push_back("reset"); }
    void Show(const CQNRect& rect, CQNView*) override { shown = rect; }
    void Hide() override { log.push_back("hide"); }
    void SetPosition(const CQNRect& rect) override { shown = rect; }
    void SetFont(const CTMFont&) override { log.push_back("font"); }
    void SelectByData(int data) override { selected = data; }
    int GetSelectedData() const override { return selected; }
    void SetText(std::u16string_view t) override { text = t; }
    std::u16string GetText() const override { return text; }
    void SetPrefixLength(int count) override { log.push_back("prefix " + std::to_string(count)); }

    std::vector<std::string> log;
    CQNRect shown;
    int selected = -1;
    std::u16string text;
};

TEST(ComboEdit, ForwardsToItsWindow)
{
    auto owned = std::make_unique<FakeCombo>();
    // Taken before the move, which hands over the pointer but leaves the object where it is.
    FakeCombo& window = *owned;
    CNBComboEditBase combo(std::move(owned));
    // The constructor must introduce the control to its window.
    EXPECT_EQ(window.GetValuePart(), &combo);
    EXPECT_EQ(combo.AddItem(4, u"Worker"), 1);
    EXPECT_EQ(combo.InsertItem(0, 5, u"Material"), 0);
    combo.SetPrefixLength(2);
    combo.ResetContent();
    combo.SelectByData(4);
    EXPECT_EQ(combo.GetSelectedData(), 4);
    combo.SetText(u"12");
    EXPECT_EQ(combo.GetText(), u"12");
    // Left and right are swapped on purpose: the window has to receive them in order, with left at
    // 1.
    CQNRect flipped;
    flipped.left = 9;
    flipped.right = 1;
    combo.Show(flipped, nullptr);
    EXPECT_EQ(window.shown.left, 1);
    // Compares order as well as content.
    EXPECT_EQ(window.log, (std::vector<std::string>{"add 4 Worker", "insert 0 5", "prefix 2", "reset"}));
}

// Items and selection exist only in a window, so both answer -1 here, even after SelectByData. The
// text is kept by the control itself.
TEST(ComboEdit, WithoutAWindowNothingIsSelected)
{
    CNBComboEditBase combo;
    EXPECT_EQ(combo.AddItem(1, u"one"), -1);
    combo.SelectByData(1);
    EXPECT_EQ(combo.GetSelectedData(), -1);
    combo.SetText(u"typed");
    EXPECT_EQ(combo.GetText(), u"typed");
}

TEST(EditBase, KeepsItsTextWithoutAWindow)
{
    CNBEditBase edit;
    edit.SetText(u"Name");
    EXPECT_EQ(edit.GetText(), u"Name");
    EXPECT_FALSE(edit.OnKey(13));
}

// The time of day is dropped by cutting toward zero, because the fraction is the time on both
// sides of the epoch: -1.25 becomes -1, where rounding down would give -2. Values that are no date
// leave the earlier one standing.
TEST(DateEdit, ShowsAndAnswersDatesAtMidnight)
{
    struct Case {
        const char* name;
        double given;
        double expected;
    } cases[] = {
        {"afternoon", DayNumber(2026, 12, 14, 15, 30), DayNumber(2026, 12, 14)},
        {"midnight", DayNumber(2026, 12, 14), DayNumber(2026, 12, 14)},
        {"before the epoch", -1.25, -1.0},
        {"not a date keeps the shown one", std::numeric_limits<double>::quiet_NaN(), DayNumber(2000, 1, 1)},
        {"beyond the day range keeps the shown one", 1e300, DayNumber(2000, 1, 1)},
    };
    for (const Case& c : cases) {
        CNBDateTimeBase plain;
        // A known date comes first, so that a refused value can be told from one that was never
        // set.
        plain.SetTime(DayNumber(2000, 1, 1));
        plain.SetTime(c.given);
        EXPECT_DOUBLE_EQ(plain.GetTime(), c.expected) << c.name;

        auto owned = std::make_unique<fmtest::FakeDateWindow>();
        fmtest::FakeDateWindow& window = *owned;
        CNBDateTimeBase windowed(std::move(owned));
        windowed.SetTime(DayNumber(2000, 1, 1));
        windowed.SetTime(c.given);
        EXPECT_DOUBLE_EQ(window.shown, c.expected) << c.name;
        // A window that hands back a time of day (away from zero: the fraction is the time).
        window.shown += window.shown < 0 ? -0.75 : 0.75;
        // The control must cut the time off again when reading. For day -1 the window now holds
        // -1.75, which goes back to -1; had 0.75 been added instead, -0.25 would end up as day 0.
        EXPECT_DOUBLE_EQ(windowed.GetTime(), c.expected) << c.name;
    }
}

} // namespace
