/*
 * Checks the format manager from several sides: the texts it builds from numbers, units and dates,
 * the notices it sends to its listeners, what a copy takes over, and the bytes it stores as item
 * 60 of a serialization manager. The text tests hold a result against a table of expected strings.
 * The item tests run one Serialize call in two directions through Store and Load, and Item builds
 * the expected bytes by hand so that storing is not checked against itself. A short last test
 * covers the string resource decoder.
 */
#include "format/NBFormatManager.h"
#include "format/NBStringResDecoder.h"
#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"
#include "kernel/QNSerializationManager.h"
#include "kernel/QNStringManager.h"
#include "kernel/QNText.h"
#include "tests/format/FormatTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace format_manager_test {

using fmtest::DayNumber;

// Results are UTF-16 and the tables hold narrow literals, so both sides are compared as UTF-8,
// which also prints readably when an expectation fails.
std::string U8(const std::u16string& text)
{
    return qn::Utf16ToUtf8(text);
}

// The count is not reset between checks, so an expectation on it is a total since the listener was
// created.
class CountingListener : public CNBFormatManagerListener {
public:
    void OnFormatChanged() override { ++calls; }
    int calls = 0;
};

TEST(FormatManager, CostLayoutsDigitsAndSymbol)
{
    struct Case {
        const char* name;
        int layout;
        const char16_t* symbol;
        int digits;
        double value;
        const char* expected;
    } cases[] = {
        {"defaults", CNBFormatManager::kDefaultCostFormat, u"$", 2, 1234.5, "1234.50 $"},
        {"symbol then value", 0, u"XYZ", 3, 12.5, "XYZ12.500"},
        {"value then symbol", 1, u"XYZ", 3, 12.5, "12.500XYZ"},
        {"symbol, space, value", 2, u"XYZ", 3, 12.5, "XYZ 12.500"},
        {"value, space, symbol", 3, u"XYZ", 3, 12.5, "12.500 XYZ"},
        {"no decimals", 3, u"$", 0, 12.5, "12 $"}, // ties go to even, as printf does
        {"layout above the range", 4, u"$", 2, 12.5, ""},
        {"negative layout", -1, u"$", 2, 12.5, ""},
        {"huge digit count formats as many as a file may hold", 3, u"$", 1000000000, 0.5, "0.50000000 $"},
        {"negative digits", 3, u"$", -3, 12.25, "12 $"},
        {"long values are not cut", 1, u"$", 8, 1e20, "100000000000000000000.00000000$"},
    };
    for (const Case& c : cases) {
        // A fresh manager for each row keeps the settings of one case out of the next.
        CNBFormatManager manager;
        manager.SetCostFormat(c.layout);
        manager.SetCurrencySymbol(c.symbol);
        manager.SetCurrencyDigits(c.digits);
        EXPECT_EQ(U8(manager.FormatCost(c.value)), c.expected) << c.name;
    }
}

// Durations have one decimal, and ties go to even: 1.25 weeks shows as 1.2. A cost rate is the
// cost text, a slash and the unit symbol, so an unknown unit leaves the slash bare, just as an
// unknown duration unit leaves its space.
TEST(FormatManager, DurationsRatesAndPercentages)
{
    CNBFormatManager m;
    struct Case {
        const char* name;
        // Computed while the table is built, so one manager with default settings serves all rows
        // and the loop does nothing but compare.
        std::u16string actual;
        const char* expected;
    } cases[] = {
        {"days with one decimal", m.FormatDuration(2.5, 2), "2.5 d"},
        {"small hours round to zero", m.FormatDuration(0.04, 1), "0.0 h"},
        {"months", m.FormatDuration(3, 4), "3.0 mo"},
        {"minutes", m.FormatDuration(90, 0), "90.0 m"},
        {"weeks", m.FormatDuration(1.25, 3), "1.2 w"},
        {"unknown unit keeps the space", m.FormatDuration(1, 7), "1.0 "},
        {"large duration is not cut", m.FormatDuration(1e30, 2), "1000000000000000019884624838656.0 d"},
        {"cost rate", m.FormatCostRate(12.5, 1), "12.50 $/h"},
        {"cost rate of months", m.FormatCostRate(3, 4), "3.00 $/mo"},
        {"cost rate of an unknown unit", m.FormatCostRate(12.5, 5), "12.50 $/"},
        {"percent rounds", m.FormatPercent(49.6), "50 %"},
        {"percent whole", m.FormatPercent(35), "35 %"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U8(c.actual), c.expected) << c.name;
}

// The flag picks one of two forms, and both must give the same symbols for units 0 to 4. The units
// just outside, -1 and 5, give an empty symbol, which is what leaves the bare space or slash in
// the texts of unknown units.
TEST(FormatManager, UnitSymbolsOfBothForms)
{
    CNBFormatManager m;
    const char* expected[] = {"m", "h", "d", "w", "mo"};
    for (int unit = 0; unit < 5; ++unit) {
        EXPECT_EQ(U8(m.GetUnitSymbol(unit, true)), expected[unit]);
        EXPECT_EQ(U8(m.GetUnitSymbol(unit, false)), expected[unit]);
    }
    EXPECT_EQ(m.GetUnitSymbol(-1, true), u"");
    EXPECT_EQ(m.GetUnitSymbol(5, false), u"");
}

// The two kinds treat unknown values differently: resource types 7 and -1 fall back to "Worker",
// while link types outside 0 to 3 give an empty text.
TEST(FormatManager, ResourceAndLinkTypes)
{
    CNBFormatManager m;
    struct Case {
        std::u16string actual;
        const char* expected;
    } cases[] = {
        {m.FormatResourceType(0), "Material"},   {m.FormatResourceType(1), "Worker"},
        {m.FormatResourceType(7), "Worker"},     {m.FormatResourceType(-1), "Worker"},
        {m.FormatLinkType(0), "Start to Start"}, {m.FormatLinkType(1), "Start to Finish"},
        {m.FormatLinkType(2), "Finish to Start"}, {m.FormatLinkType(3), "Finish to Finish"},
        {m.FormatLinkType(4), ""},               {m.FormatLinkType(-1), ""},
    };
    // The rows have no names, so the expected text labels a failure; for the rows that expect an
    // empty text the label is empty as well.
    for (const Case& c : cases)
        EXPECT_EQ(U8(c.actual), c.expected) << c.expected;
}

// The pinned formatter adds "long " for the long style and " with time" when a time of day is set.
// A plain "14.12.2026" therefore proves that the manager asked for another style than the long one
// and dropped the 15:30.
TEST(FormatManager, DatesAreTheUsersShortDateWithoutTime)
{
    // Must be in place before the first FormatDate call; the previous formatter comes back at the
    // end of the test.
    fmtest::ScopedDateFormatter pinned(std::make_unique<fmtest::PinnedDateFormatter>());
    CNBFormatManager m;
    EXPECT_EQ(U8(m.FormatDate(DayNumber(2026, 12, 14, 15, 30))), "14.12.2026");
    // Below zero the whole part still names the day: with day 0 on 30.12.1899, as in OLE dates, -1
    // is 29.12.1899 and .25 is a time of day. Rounding down to -2 would show the 28th.
    EXPECT_EQ(U8(m.FormatDate(-1.25)), "29.12.1899");
    // Not a number has no calendar day, so the text is empty.
    EXPECT_EQ(m.FormatDate(std::numeric_limits<double>::quiet_NaN()), u"");
}

// The printf family takes its decimal point from the current C locale, so a direct call would give
// "0,50 $" here. The texts must keep the point whatever the locale is.
TEST(FormatManager, NumbersIgnoreACommaDecimalLocale)
{
    qn::test::CommaDecimalLocale locale;
    // Without such a locale the expectations would pass and prove nothing, so the test is skipped.
    if (!locale.active())
        GTEST_SKIP() << "no comma-decimal locale could be made";
    CNBFormatManager m;
    EXPECT_EQ(U8(m.FormatCost(0.5)), "0.50 $");
    EXPECT_EQ(U8(m.FormatDuration(0.5, 2)), "0.5 d");
    EXPECT_EQ(U8(m.FormatPercent(12.4)), "12 %");
}

// --- change notification ---

TEST(FormatManagerChange, OnlyRealChangesNotify)
{
    CNBFormatManager m;
    CountingListener listener;
    m.AddListener(&listener);

    // Storing a value the manager already holds must stay silent, whether it is set once or twice.
    m.SetCurrencySymbol(u"$"); // the default
    m.SetCurrencySymbol(u"$");
    m.SetCostFormat(CNBFormatManager::kDefaultCostFormat);
    m.SetCurrencyDigits(CNBFormatManager::kDefaultCurrencyDigits);
    EXPECT_EQ(listener.calls, 0);

    // Outside a batch each setter that changes something sends its own notice, hence three calls
    // and not one.
    m.SetCurrencySymbol(u"EUR");
    m.SetCostFormat(1);
    m.SetCurrencyDigits(4);
    EXPECT_EQ(listener.calls, 3);
}

// While a CNBFormatManagerChange lives, notices are held back; its end sends one if anything
// changed. What counts is that a change happened, not where the settings end up: layout 3 to 0 and
// back to 3 still gives one notice.
TEST(FormatManagerChange, ABatchNotifiesAtMostOnceAtItsEnd)
{
    struct Case {
        const char* name;
        // A lambda without captures converts to this plain function pointer, so each row can carry
        // its own changes.
        void (*change)(CNBFormatManager&);
        int expected;
    } cases[] = {
        {"nothing", [](CNBFormatManager&) {}, 0},
        {"same values", [](CNBFormatManager& m) { m.SetCostFormat(3); m.SetCurrencySymbol(u"$"); }, 0},
        {"three changes", [](CNBFormatManager& m) { m.SetCostFormat(0); m.SetCurrencyDigits(0); m.SetCurrencySymbol(u"F"); }, 1},
        {"changed and set back", [](CNBFormatManager& m) { m.SetCostFormat(0); m.SetCostFormat(3); }, 1},
    };
    for (const Case& c : cases) {
        CNBFormatManager m;
        CountingListener listener;
        m.AddListener(&listener);
        {
            // The inner scope is what ends the batch: the count after it includes the notice sent
            // by the destructor, the count inside must still be zero.
            CNBFormatManagerChange batch(m);
            c.change(m);
            EXPECT_EQ(listener.calls, 0) << c.name << ": told inside the batch";
        }
        EXPECT_EQ(listener.calls, c.expected) << c.name;
    }
}

// The second adding of first and the null pointer must both have no effect: the order is 1, 2 and
// not 1, 2, 1.
TEST(FormatManagerChange, ListenersAddedOnceToldInOrder)
{
    CNBFormatManager m;
    std::vector<int> order;
    struct Recording : CNBFormatManagerListener {
        Recording(std::vector<int>& o, int i) : order(o), id(i) {}
        void OnFormatChanged() override { order.push_back(id); }
        // Both listeners write to the same vector, which shows the order between them and not just
        // how often each was told.
        std::vector<int>& order;
        int id;
    } first(order, 1), second(order, 2);
    m.AddListener(&first);
    m.AddListener(&second);
    m.AddListener(&first);
    m.AddListener(nullptr);
    m.SetCurrencyDigits(5);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// One listener destroys the next one in the list while the manager is still telling them. The walk
// must neither call the destroyed object nor skip the one behind it.
TEST(FormatManagerChange, AListenerThatLeavesWhileToldDoesNotDisturbTheOthers)
{
    // Declared first and so destroyed last: the listeners leave a manager that still exists.
    CNBFormatManager m;
    CountingListener last;
    struct Leaving : CNBFormatManagerListener {
        // Destroying the listener takes it out of the manager's list in the middle of the round.
        void OnFormatChanged() override { other.reset(); }
        std::unique_ptr<CountingListener> other;
    } leaving;
    leaving.other = std::make_unique<CountingListener>();
    m.AddListener(&leaving);
    m.AddListener(leaving.other.get());
    m.AddListener(&last);
    m.SetCostFormat(0);
    EXPECT_EQ(last.calls, 1);
    // Left are leaving and last; the destroyed listener removed itself.
    EXPECT_EQ(m.GetObservers().size(), 2u);
}

// Here the listener outlives the manager. Its back pointer must be null afterwards, as it would
// otherwise point into a destroyed object.
TEST(FormatManagerChange, DestroyingTheManagerFreesItsListeners)
{
    CountingListener listener;
    {
        CNBFormatManager m;
        m.AddListener(&listener);
        EXPECT_NE(listener.GetObserverList(), nullptr);
    }
    EXPECT_EQ(listener.GetObserverList(), nullptr);
}

// A copy takes the settings and the unit symbols but none of the ties to other objects. It starts
// without listeners and without a serialization manager, and item 60 of the file remains the
// original, so that the file does not store or fill the wrong object.
TEST(FormatManagerCopy, CopiesSettingsButNotListenersOrItsFile)
{
    // Declared before the manager it refers to, so the manager is destroyed first and can take
    // itself out.
    CQNSerializationManager file;
    CNBFormatManager application;
    CountingListener listener;
    application.AddListener(&listener);
    file.AddItem(application);
    application.SetCostFormat(0);
    application.SetCurrencyDigits(4);
    application.SetCurrencySymbol(u"CHF");
    // The three changes made before copying are the baseline for the check below that a change to
    // the copy adds none.
    ASSERT_EQ(listener.calls, 3);

    CNBFormatManager workspace(application);
    EXPECT_EQ(workspace.GetCostFormat(), 0);
    EXPECT_EQ(workspace.GetCurrencyDigits(), 4);
    EXPECT_EQ(workspace.GetCurrencySymbol(), u"CHF");
    EXPECT_EQ(workspace.GetUnitSymbol(4, true), u"mo");
    EXPECT_TRUE(workspace.GetObservers().empty());
    EXPECT_EQ(workspace.GetSerializationManager(), nullptr);
    EXPECT_EQ(file.FindItem(60), &application);

    // A change to the copy must not reach the original: its listener stays at three calls and its
    // symbol at CHF.
    workspace.SetCurrencySymbol(u"EUR");
    EXPECT_EQ(listener.calls, 3);
    EXPECT_EQ(application.GetCurrencySymbol(), u"CHF");
}

// --- item 60 ---

using Bytes = std::vector<uint8_t>;

// Writes the manager's item to a memory file and returns a copy of the bytes. The false given to
// the archive selects storing; Load passes true.
Bytes Store(CNBFormatManager& m)
{
    auto file = CreateQNMemoryFile(0, 64);
    CQNArch archive(*file, false);
    m.Serialize(archive);
    EXPECT_FALSE(archive.IsFailed());
    // Tell is the write position, so the copy ends where the data ends and not at the end of the
    // buffer. The archive is still open here, so its writes must already have reached the file.
    return Bytes(file->GetBuffer(), file->GetBuffer() + file->Tell());
}

// The stored form is layout, digits and the symbol's length as 32-bit values, low byte first, then
// the symbol as UTF-16 units, low byte first. Layout 0, 4 digits and the euro sign give 00 00 00
// 00, 04 00 00 00, 02 00 00 00, AC 20.
Bytes Item(uint32_t layout, uint32_t digits, std::u16string_view symbol)
{
    Bytes bytes;
    // Shifting the bytes out one by one keeps the expected data the same on hosts of either byte
    // order.
    auto put32 = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put32(layout);
    put32(digits);
    // The length counts bytes, not characters: "abc" writes 6.
    put32(static_cast<uint32_t>(symbol.size() * 2));
    for (char16_t c : symbol) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
}

// Returns whether the archive got through without failing. The manager can be examined either way,
// which the tests of damaged data rely on. An empty vector is a valid input and reads as a file
// with nothing in it.
bool Load(CNBFormatManager& m, const Bytes& bytes)
{
    CQNArch archive(static_cast<const void*>(bytes.data()), bytes.size(), true);
    m.Serialize(archive);
    return !archive.IsFailed();
}

TEST(FormatManagerItem, StoresLayoutDigitsAndSymbol)
{
    CNBFormatManager m;
    EXPECT_EQ(m.GetItemID(), 60u);
    m.SetCostFormat(0);
    m.SetCurrencyDigits(4);
    // A symbol outside ASCII has a high byte that is not zero, so a lost or swapped byte would
    // show.
    m.SetCurrencySymbol(u"\u20AC");
    EXPECT_EQ(Store(m), Item(0, 4, u"\u20AC"));
}

// The loaded manager starts as a copy with layout 2 and one digit, so values left over from the
// preferences would be noticed. All three settings change during the load, yet the listener must
// not hear of it.
TEST(FormatManagerItem, LoadKeepsTheFilesSettingsAndTellsNobody)
{
    CNBFormatManager saved;
    saved.SetCostFormat(0);
    saved.SetCurrencyDigits(4);
    saved.SetCurrencySymbol(u"kr");
    const Bytes bytes = Store(saved);

    CNBFormatManager application; // as the preferences would fill it
    application.SetCostFormat(2);
    application.SetCurrencyDigits(1);
    CNBFormatManager loaded(application);
    CountingListener listener;
    // Added before the load; a listener added afterwards could not tell whether loading is silent.
    loaded.AddListener(&listener);
    ASSERT_TRUE(Load(loaded, bytes));
    EXPECT_EQ(loaded.GetCostFormat(), 0);
    EXPECT_EQ(loaded.GetCurrencyDigits(), 4);
    EXPECT_EQ(loaded.GetCurrencySymbol(), u"kr");
    EXPECT_EQ(listener.calls, 0);
}

// Odd values are bounded, not refused: layout 9 becomes 3, and a digit count of 9 or 0xFFFFFFFF
// becomes 8. A read that fails leaves all three settings alone. In the truncated case layout 0 was
// readable, but the manager keeps 3, so nothing may be taken over before the whole item has been
// read.
TEST(FormatManagerItem, LoadBoundsWhatTheFileSays)
{
    Bytes truncated = Item(0, 2, u"abc");
    // The length still says six bytes while five follow.
    truncated.pop_back();
    struct Case {
        const char* name;
        // The row with the count beyond the data announces 0xFFFF bytes and has none; the one with
        // missing digits stops after two of their four bytes.
        Bytes bytes;
        bool ok;
        int layout;
        int digits;
        std::u16string symbol;
    } cases[] = {
        {"layout above the range", Item(9, 2, u"$"), true, 3, 2, u"$"},
        {"huge digit count", Item(1, 0xFFFFFFFFu, u"$"), true, 1, 8, u"$"},
        {"nine digits", Item(1, 9, u"$"), true, 1, 8, u"$"},
        {"empty symbol", Item(0, 2, u""), true, 0, 2, u""},
        {"truncated symbol", truncated, false, 3, 2, u"$"},
        {"symbol count beyond the data", Bytes{0, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0, 0}, false, 3, 2, u"$"},
        {"missing digits", Bytes{1, 0, 0, 0, 2, 0}, false, 3, 2, u"$"},
        {"nothing", Bytes{}, false, 3, 2, u"$"},
    };
    for (const Case& c : cases) {
        CNBFormatManager m; // defaults: layout 3, digits 2, "$"
        EXPECT_EQ(Load(m, c.bytes), c.ok) << c.name;
        EXPECT_EQ(m.GetCostFormat(), c.layout) << c.name;
        EXPECT_EQ(m.GetCurrencyDigits(), c.digits) << c.name;
        EXPECT_EQ(m.GetCurrencySymbol(), c.symbol) << c.name;
    }
}

// Goes through the whole container instead of calling the item directly, so the item must also be
// found again when the file is read.
TEST(FormatManagerItem, RoundTripsInsideTheNativeContainer)
{
    Bytes file;
    {
        CQNSerializationManager manager;
        CNBFormatManager m;
        m.SetCostFormat(1);
        m.SetCurrencyDigits(3);
        m.SetCurrencySymbol(u"Fr.");
        manager.AddItem(m);
        auto memory = CreateQNMemoryFile(0, 64);
        CQNArch archive(*memory, false);
        ASSERT_TRUE(manager.Serialize(archive));
        // The memory file ends with this block, so its bytes are copied out for the second manager
        // to read.
        file.assign(memory->GetBuffer(), memory->GetBuffer() + memory->Tell());
    }
    CQNSerializationManager manager;
    CNBFormatManager m;
    manager.AddItem(m);
    CQNArch archive(static_cast<const void*>(file.data()), file.size(), true);
    ASSERT_TRUE(manager.Serialize(archive));
    // One text proves all three settings: layout 1 puts the symbol last without a space, three
    // digits give 12.500, and the symbol is the stored one.
    EXPECT_EQ(U8(m.FormatCost(12.5)), "12.500Fr.");
}

// A destroyed item must take itself out, or FindItem would return a dangling pointer.
TEST(FormatManagerItem, DestroyedManagerLeavesItsSerializationManager)
{
    CQNSerializationManager manager;
    {
        CNBFormatManager m;
        manager.AddItem(m);
        EXPECT_EQ(manager.FindItem(60), &m);
    }
    EXPECT_EQ(manager.FindItem(60), nullptr);
}

// Decode also accepts plain numbers, so ids that belong to no string, here a negative and a very
// large one, must give an empty text.
TEST(StringResDecoder, KnownIdsGiveTheirTextUnknownOnesNothing)
{
    static const QNStringId id("FormatTestDecoderKey", u"Decoded");
    CNBStringResDecoder decoder;
    EXPECT_EQ(decoder.Decode(id), u"Decoded");
    EXPECT_EQ(decoder.Decode(-5), u"");
    EXPECT_EQ(decoder.Decode(1 << 30), u"");
}

} // namespace format_manager_test
