/*
 * Tests preferences that are written and read by type through an archive, which works on nested
 * sections of a shared key store. An archive either loads (true) or stores (false) for its whole
 * life, and it releases its open sections when destroyed. Most tests therefore write in an inner
 * scope and read back with a second archive. The fixture supplies an in-memory store through a
 * factory, which also lets tests place or inspect values behind the archive's back. Later tests
 * address the property layer directly, where keys are handles that must be opened and closed.
 */
#include "framework/QNPreferencesArch.h"

#include "tests/support/MemorySettingsStore.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using qn::test::MemorySettingsStore;

// Every test gets store 1 over a fresh memory store; the store object stays observable.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Key and factory must both be in place before a test first asks for the store: the
        // factory supplies it and is called with this key.
        SetAppPropertyKey(1, u"Vantrel Project 3");
        // The lambda captures the fixture, so it may not stay installed after the fixture is
        // destroyed; TearDown removes it.
        SetSettingsStoreFactory([this](const std::u16string& appKey) -> std::unique_ptr<IQNSettingsStore> {
            m_madeFor = appKey;
            auto store = std::make_unique<MemorySettingsStore>();
            // The raw pointer is taken before ownership leaves with the return. It does not own
            // the store and is valid only while the property layer keeps it.
            m_store = store.get();
            return store;
        });
    }

    void TearDown() override
    {
        // Dropping the shared stores keeps values of one test from reaching the next.
        ReleaseAppProperties();
        SetSettingsStoreFactory(nullptr);
    }

    // The shared store, as the archives see it.
    CQNAppProperty& Property()
    {
        // Kept in a member because the returned reference must not outlive the handle it came
        // from.
        m_handle = GetAppProperty(1);
        return *AppPropertyOf(m_handle);
    }

    // Writes a value "by hand" below the root, bypassing the archive's typing.
    void WriteByHand(std::u16string_view section, std::u16string_view name, const QNSettingValue& value)
    {
        // Comes first because m_store may still be null until the property has been requested.
        CQNAppProperty& property = Property();
        const QNPropertyKey root = property.OpenRootKey();
        const QNPropertyKey key = property.CreateKey(root, section);
        ASSERT_NE(key, QNPropertyKey::Null);
        // Goes straight to the store, so the type held by the variant is exactly the type stored.
        // The path is relative to the application root.
        ASSERT_TRUE(m_store->WriteValue({std::u16string(section)}, name, value));
        property.CloseKey(key);
        property.CloseKey(root);
    }

    MemorySettingsStore* m_store = nullptr;
    std::u16string m_madeFor;
    CQNCountedHandle m_handle;
};

TEST_F(PreferencesTest, EveryTypeRoundTripsThroughSerialize)
{
    int32_t hours = 8, negative = -5;
    // Doubles are stored with six decimals. 0.375 is exact in that form, so it can be compared for
    // equality after the round trip.
    double ratio = 0.375;
    // Includes accented letters and a character above U+FFFF, which takes two UTF-16 units; both
    // units must survive.
    std::u16string path = u"/home/\u00E9t\u00E9 \U0001F4C5";
    // Zero and high bytes show that the block is not cut or converted as text would be.
    uint8_t block[5] = {0, 1, 0xFE, 0xFF, 7};
    {
        CQNPreferencesArch arch(false);
        ASSERT_TRUE(arch.IsStoring());
        ASSERT_TRUE(arch.OpenSection(u"Preferences"));
        EXPECT_TRUE(arch.SerializeInt(u"HoursPerDay", hours));
        EXPECT_TRUE(arch.SerializeInt(u"Negative", negative));
        EXPECT_TRUE(arch.SerializeDouble(u"Ratio", ratio));
        EXPECT_TRUE(arch.SerializeString(u"ReportPath", path));
        EXPECT_EQ(arch.SerializeBinary(u"WorkingTime", block, sizeof block), sizeof block);
        ASSERT_TRUE(arch.OpenSection(u"Nested"));
        // A name and text pair is stored like a string, so ReadString can fetch it below.
        EXPECT_TRUE(arch.WriteValue({u"Inner", u"text"}));
    }
    EXPECT_EQ(m_madeFor, u"Vantrel Project 3");

    int32_t hoursRead = 0, negativeRead = 0;
    double ratioRead = 0;
    std::u16string pathRead, innerRead;
    // Larger than the stored block on purpose: the call must return the 5 bytes stored, not the 8
    // available.
    uint8_t blockRead[8] = {};
    CQNPreferencesArch arch(true);
    ASSERT_TRUE(arch.IsLoading());
    ASSERT_TRUE(arch.OpenSection(u"Preferences"));
    EXPECT_TRUE(arch.SerializeInt(u"HoursPerDay", hoursRead));
    EXPECT_TRUE(arch.SerializeInt(u"Negative", negativeRead));
    EXPECT_TRUE(arch.SerializeDouble(u"Ratio", ratioRead));
    EXPECT_TRUE(arch.SerializeString(u"ReportPath", pathRead));
    EXPECT_EQ(arch.SerializeBinary(u"WorkingTime", blockRead, sizeof blockRead), sizeof block);
    ASSERT_TRUE(arch.OpenSection(u"Nested"));
    EXPECT_TRUE(arch.ReadString(u"Inner", innerRead));

    EXPECT_EQ(hoursRead, 8);
    EXPECT_EQ(negativeRead, -5);
    EXPECT_EQ(ratioRead, 0.375);
    EXPECT_EQ(pathRead, path);
    EXPECT_EQ(std::memcmp(blockRead, block, sizeof block), 0);
    EXPECT_EQ(innerRead, u"text");
}

TEST_F(PreferencesTest, DoublesAreTextWithSixDecimals)
{
    {
        CQNPreferencesArch arch(false);
        ASSERT_TRUE(arch.OpenSection(u"Preferences"));
        arch.WriteDouble(u"Half", 2.5);
        // Below half of the sixth decimal, so the digits are lost and only the sign survives.
        arch.WriteDouble(u"Small", -0.0000004);
    }
    CQNPreferencesArch arch(true);
    ASSERT_TRUE(arch.OpenSection(u"Preferences"));
    std::u16string text;
    // Reading the value as a string exposes the stored form, which ReadDouble would hide.
    EXPECT_TRUE(arch.ReadString(u"Half", text));
    EXPECT_EQ(text, u"2.500000");
    EXPECT_TRUE(arch.ReadString(u"Small", text));
    EXPECT_EQ(text, u"-0.000000");
}

TEST_F(PreferencesTest, HandWrittenTextReadsAsDoubleOnlyWhenItIsAFiniteNumber)
{
    // The whole text must be a finite number, with blanks allowed around it. "3.25abc" is refused
    // instead of read as 3.25, and 1e400 lies beyond the largest double, about 1.8e308.
    const struct {
        const char* name;
        std::u16string text;
        bool reads;
        double value;
    } cases[] = {
        {"Plain", u"3.25", true, 3.25},
        {"Integer", u"7", true, 7},
        {"Blanks", u" 1.5 ", true, 1.5},
        {"Exponent", u"1e3", true, 1000},
        {"Junk", u"3.25abc", false, 0},
        {"Empty", u"", false, 0},
        {"NotANumber", u"nan", false, 0},
        {"Overflow", u"1e400", false, 0},
        {"LocaleComma", u"3,25", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteByHand(u"Preferences", u"Value", c.text);
        CQNPreferencesArch arch(true);
        ASSERT_TRUE(arch.OpenSection(u"Preferences"));
        // No row expects -1, so finding it afterwards shows that a failed read left the target
        // alone.
        double value = -1;
        EXPECT_EQ(arch.ReadDouble(u"Value", value), c.reads);
        EXPECT_EQ(value, c.reads ? c.value : -1);
    }
}

TEST_F(PreferencesTest, ReadsOfAnotherTypeFailAndKeepTheTarget)
{
    // The argument types matter: they select the text, integer and byte alternatives of the
    // setting value.
    WriteByHand(u"Preferences", u"TextInt", std::u16string(u"8"));
    WriteByHand(u"Preferences", u"Dword", uint32_t{8});
    WriteByHand(u"Preferences", u"Bytes", std::vector<uint8_t>{1, 2});

    CQNPreferencesArch arch(true);
    ASSERT_TRUE(arch.OpenSection(u"Preferences"));
    int32_t i = 42;
    double d = 4.5;
    std::u16string s = u"keep";
    uint8_t buffer[4] = {9, 9, 9, 9};

    EXPECT_FALSE(arch.ReadInt(u"TextInt", i)); // an integer written as text is not an integer
    EXPECT_FALSE(arch.ReadInt(u"Bytes", i));
    EXPECT_FALSE(arch.ReadInt(u"Missing", i));
    EXPECT_EQ(i, 42);

    // A stored integer is not converted, although 8 would fit a double, because doubles are kept
    // as text.
    EXPECT_FALSE(arch.ReadDouble(u"Dword", d));
    EXPECT_FALSE(arch.ReadDouble(u"Missing", d));
    EXPECT_EQ(d, 4.5);

    EXPECT_FALSE(arch.ReadString(u"Dword", s));
    EXPECT_FALSE(arch.ReadString(u"Bytes", s));
    EXPECT_EQ(s, u"keep");

    // Binary reads report failure as a length of zero, since they return a size and not a bool.
    EXPECT_EQ(arch.ReadBinary(u"TextInt", buffer, sizeof buffer), 0u);
    EXPECT_EQ(arch.ReadBinary(u"Dword", buffer, sizeof buffer), 0u);
    EXPECT_EQ(buffer[0], 9);
}

TEST_F(PreferencesTest, BinaryReadsOnlyWhenItFitsTheBuffer)
{
    const uint8_t data[4] = {1, 2, 3, 4};
    {
        CQNPreferencesArch arch(false);
        ASSERT_TRUE(arch.OpenSection(u"Settings"));
        EXPECT_TRUE(arch.WriteBinary(u"Block", data, sizeof data));
        // Null data is accepted only with length zero, which writes an empty block; null with
        // length 3 is refused.
        EXPECT_TRUE(arch.WriteBinary(u"Empty", nullptr, 0));
        EXPECT_FALSE(arch.WriteBinary(u"NoData", nullptr, 3));
    }
    CQNPreferencesArch arch(true);
    ASSERT_TRUE(arch.OpenSection(u"Settings"));
    uint8_t small[3] = {0, 0, 0};
    // Four bytes do not fit in three, so nothing is copied, not even the part that would fit.
    EXPECT_EQ(arch.ReadBinary(u"Block", small, sizeof small), 0u);
    EXPECT_EQ(small[0], 0);
    uint8_t exact[4] = {};
    EXPECT_EQ(arch.ReadBinary(u"Block", exact, sizeof exact), 4u);
    EXPECT_EQ(exact[3], 4);
    // An empty block and a missing value both answer 0, so a caller cannot tell them apart by this
    // result.
    EXPECT_EQ(arch.ReadBinary(u"Empty", exact, sizeof exact), 0u);
    EXPECT_EQ(arch.ReadBinary(u"NoData", exact, sizeof exact), 0u);
}

TEST_F(PreferencesTest, ReadingAMissingSectionFailsAndCreatesNothing)
{
    {
        CQNPreferencesArch arch(true);
        EXPECT_FALSE(arch.OpenSection(u"Filters"));
        // The root counts as one level, so a depth of 1 means that no section is open.
        EXPECT_EQ(arch.GetSectionDepth(), 1u);
        // The failed open left the root current: a close would have nothing to close.
        EXPECT_FALSE(arch.CloseSection());
    }
    EXPECT_FALSE(m_store->HasKey({u"Filters"}));

    {
        CQNPreferencesArch arch(false);
        EXPECT_TRUE(arch.OpenSection(u"Filters")); // writing creates it, even left empty
    }
    CQNPreferencesArch arch(true);
    EXPECT_TRUE(arch.OpenSection(u"Filters"));
    EXPECT_EQ(arch.GetSectionDepth(), 2u);
}

TEST_F(PreferencesTest, SectionsNestAndCloseBackToTheirParent)
{
    {
        CQNPreferencesArch arch(false);
        EXPECT_FALSE(arch.CloseSection()); // only the root
        ASSERT_TRUE(arch.OpenSection(u"Filters"));
        ASSERT_TRUE(arch.OpenSection(u"Filter0"));
        arch.WriteInt(u"FilterType", 1);
        EXPECT_TRUE(arch.CloseSection());
        // Lands in Filters only if the close above went back exactly one level.
        arch.WriteInt(u"AmountOfFilters", 1);
        // A path of names opens several levels as one section.
        ASSERT_TRUE(arch.OpenSection(u"Filter1\\Item0"));
        arch.WriteInt(u"ColumnID", 3);
        EXPECT_TRUE(arch.CloseSection());
        // One close must undo both levels of the path. Had it left Filter1 open, this value would
        // be missing from Filters below.
        arch.WriteInt(u"Back", 1);
    }
    int32_t value = 0;
    CQNPreferencesArch arch(true);
    ASSERT_TRUE(arch.OpenSection(u"Filters"));
    EXPECT_TRUE(arch.ReadInt(u"AmountOfFilters", value));
    EXPECT_TRUE(arch.ReadInt(u"Back", value));
    // FilterType was written in Filter0, and a lookup does not descend into subsections.
    EXPECT_FALSE(arch.ReadInt(u"FilterType", value));
    // The section written through a combined path can also be reached one name at a time.
    ASSERT_TRUE(arch.OpenSection(u"Filter1"));
    ASSERT_TRUE(arch.OpenSection(u"Item0"));
    EXPECT_TRUE(arch.ReadInt(u"ColumnID", value));
    EXPECT_EQ(value, 3);
}

TEST_F(PreferencesTest, ModeDecidesWhatReadsAndWritesDo)
{
    WriteByHand(u"Preferences", u"Kept", uint32_t{5});
    {
        CQNPreferencesArch reading(true);
        ASSERT_TRUE(reading.OpenSection(u"Preferences"));
        // Kept exists and has the right type, so only the loading mode can be the reason for the
        // refusal.
        EXPECT_FALSE(reading.WriteInt(u"Kept", 6));
        EXPECT_FALSE(reading.WriteString(u"New", u"x"));
        EXPECT_FALSE(reading.WriteDouble(u"New", 1));
        EXPECT_FALSE(reading.WriteBinary(u"New", "x", 1));
        EXPECT_FALSE(reading.WriteValue({u"New", u"x"}));
    }
    CQNPreferencesArch writing(false);
    ASSERT_TRUE(writing.OpenSection(u"Preferences"));
    int32_t value = 0;
    std::u16string text;
    double d = 0;
    uint8_t byte = 0;
    QNPreferencePair pair;
    // The reverse case: a storing archive answers no reads, even for a value that is present.
    EXPECT_FALSE(writing.ReadInt(u"Kept", value));
    EXPECT_FALSE(writing.ReadString(u"Kept", text));
    EXPECT_FALSE(writing.ReadDouble(u"Kept", d));
    EXPECT_EQ(writing.ReadBinary(u"Kept", &byte, 1), 0u);
    EXPECT_FALSE(writing.NextValue(pair));
    EXPECT_EQ(value, 0);
    // Asks the store directly, because the storing archive could not read the value back.
    EXPECT_EQ(m_store->ReadValue({u"Preferences"}, u"Kept"), QNSettingValue(uint32_t{5}));
    EXPECT_FALSE(m_store->ReadValue({u"Preferences"}, u"New"));
}

TEST_F(PreferencesTest, NextValueWalksTheSectionThenLeavesThePairAlone)
{
    {
        CQNPreferencesArch arch(false);
        ASSERT_TRUE(arch.OpenSection(u"Recent"));
        arch.WriteValue({u"File1", u"a.vnp"});
        arch.WriteValue({u"File2", u"b.vnp"});
        arch.WriteInt(u"Count", 2);
    }
    CQNPreferencesArch arch(true);
    ASSERT_TRUE(arch.OpenSection(u"Recent"));
    std::vector<QNPreferencePair> seen;
    // Filled in so that leftover text would show if NextValue failed to overwrite a member.
    QNPreferencePair pair{u"start", u"start"};
    while (arch.NextValue(pair))
        seen.push_back(pair);
    // Names come back in sorted order, not in the order written: Count was written last and is
    // first here. Its value is an integer, so the pair carries empty text.
    const std::vector<QNPreferencePair> expected = {{u"Count", u""}, {u"File1", u"a.vnp"}, {u"File2", u"b.vnp"}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(pair, expected.back());
    // Asking again after the end fails again instead of starting over.
    EXPECT_FALSE(arch.NextValue(pair));
    EXPECT_EQ(pair, expected.back());
}

TEST_F(PreferencesTest, ClosingReleasesEveryKeyAndFlushesAfterWriting)
{
    // Fetched before the archives are made, so the counts below watch the same shared property
    // that they use.
    CQNAppProperty& property = Property();
    {
        CQNPreferencesArch arch(false);
        ASSERT_TRUE(arch.OpenSection(u"A"));
        ASSERT_TRUE(arch.OpenSection(u"B"));
        // The root, A and B make three open keys, and nothing has been flushed while the archive
        // is still open.
        EXPECT_EQ(property.CountOpenKeys(), 3u);
        EXPECT_EQ(m_store->CountFlushes(), 0);
    }
    EXPECT_EQ(property.CountOpenKeys(), 0u);
    // One flush for the archive as a whole, not one for each section closed.
    EXPECT_EQ(m_store->CountFlushes(), 1);
    {
        CQNPreferencesArch arch(true);
        ASSERT_TRUE(arch.OpenSection(u"A"));
    }
    EXPECT_EQ(property.CountOpenKeys(), 0u);
    // Still 1, because the loading archive released its keys without flushing.
    EXPECT_EQ(m_store->CountFlushes(), 1);
}

TEST_F(PreferencesTest, StoreActsOnlyOnKeysItOpened)
{
    CQNAppProperty& property = Property();
    const QNPropertyKey root = property.OpenRootKey();
    ASSERT_NE(root, QNPropertyKey::Null);
    const QNPropertyKey closed = property.CreateKey(root, u"Closed");
    ASSERT_NE(closed, QNPropertyKey::Null);
    EXPECT_TRUE(property.CloseKey(closed));
    // Closing a key makes it invalid at once, so a second close is refused.
    EXPECT_FALSE(property.CloseKey(closed));

    // Four kinds of key that are not open: null, already closed, never handed out, and the
    // predefined user key, which stands for a starting point and not for an opened key.
    const QNPropertyKey foreign[] = {QNPropertyKey::Null, closed, static_cast<QNPropertyKey>(12345),
                                     QNPropertyKey::CurrentUser};
    for (QNPropertyKey key : foreign) {
        SCOPED_TRACE(static_cast<uint32_t>(key));
        int32_t value = 0;
        // Starts with an entry so the check can show that a failed enumeration still empties the
        // list.
        std::vector<std::u16string> names{u"old"};
        EXPECT_FALSE(property.WriteInt(key, u"X", 1));
        EXPECT_FALSE(property.ReadInt(key, u"X", value));
        EXPECT_EQ(property.CreateKey(key, u"Sub"), QNPropertyKey::Null);
        EXPECT_FALSE(property.EnumValueNames(key, names));
        EXPECT_TRUE(names.empty());
    }
    // None of the refused CreateKey calls may leave a key behind in the store.
    EXPECT_FALSE(m_store->HasKey({u"Sub"}));
    property.CloseKey(root);
}

TEST_F(PreferencesTest, TheUserHiveReachesOnlyTheApplicationRoot)
{
    CQNAppProperty& property = Property();
    const QNPropertyKey root = property.OpenRootKey();
    const QNPropertyKey prefs = property.CreateKey(root, u"Preferences");
    // Written through the root key and read at the end through the full user path, which proves
    // that both lead to the same place.
    property.WriteInt(prefs, u"WeekStartOn", 1);

    // The path must name the application root or an existing section below it. Letter case is
    // ignored, but a neighbouring product or a parent of the root does not open.
    const struct {
        const char* name;
        std::u16string path;
        bool opens;
    } cases[] = {
        {"Section", u"Software\\Tessmark\\Vantrel Project 3\\Preferences", true},
        {"RootOtherCase", u"software\\TESSMARK\\Vantrel Project 3", true},
        {"MissingSection", u"Software\\Tessmark\\Vantrel Project 3\\Filters", false},
        {"OtherProduct", u"Software\\Tessmark\\VNLaunch", false},
        {"AboveTheRoot", u"Software\\Tessmark", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QNPropertyKey key = property.OpenKey(QNPropertyKey::CurrentUser, c.path);
        EXPECT_EQ(key != QNPropertyKey::Null, c.opens);
        if (key != QNPropertyKey::Null)
            property.CloseKey(key);
    }
    const QNPropertyKey key = property.OpenKey(QNPropertyKey::CurrentUser, cases[0].path);
    int32_t value = 0;
    EXPECT_TRUE(property.ReadInt(key, u"WeekStartOn", value));
    EXPECT_EQ(value, 1);
}

TEST_F(PreferencesTest, EnumeratesValueAndKeyNames)
{
    {
        CQNPreferencesArch arch(false);
        ASSERT_TRUE(arch.OpenSection(u"Settings"));
        // Written as b, then a, so the sorted result below cannot come from insertion order.
        arch.WriteInt(u"b", 1);
        arch.WriteInt(u"a", 1);
        ASSERT_TRUE(arch.OpenSection(u"Frame"));
    }
    CQNAppProperty& property = Property();
    const QNPropertyKey key = property.OpenKey(property.OpenRootKey(), u"Settings");
    // The old entry must vanish, since enumeration replaces the list and does not append to it.
    std::vector<std::u16string> names{u"stale"};
    EXPECT_TRUE(property.EnumValueNames(key, names));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"a", u"b"}));
    // Subkeys are listed apart from values: Frame appears only here, and a and b do not.
    EXPECT_TRUE(property.EnumKeyNames(key, names));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Frame"}));
}

TEST_F(PreferencesTest, OneSharedStorePerId)
{
    CQNCountedHandle first = GetAppProperty(1);
    CQNCountedHandle second = GetAppProperty(1);
    // Equal pointers mean that holders of the same id share one object, so a change made through
    // one is seen by the other.
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(AppPropertyOf(first)->GetStoreId(), 1);
    EXPECT_NE(GetAppProperty(2).Get(), first.Get());
}

// Uses no fixture, because SetUp would install the store factory that has to be absent here.
TEST(PreferencesWithoutStore, EverythingFailsQuietly)
{
    // A property created earlier could still hold a working store, so it is released before the
    // factory is removed.
    ReleaseAppProperties();
    SetSettingsStoreFactory(nullptr);
    SetAppPropertyKey(1, u"Vantrel Project 3");
    {
        CQNPreferencesArch arch(false);
        // Not even the root opens without a store, so the depth is 0 and not the usual 1. The
        // calls below then fail for want of an open key.
        EXPECT_EQ(arch.GetSectionDepth(), 0u);
        EXPECT_FALSE(arch.OpenSection(u"Preferences"));
        EXPECT_FALSE(arch.WriteInt(u"X", 1));
        EXPECT_FALSE(arch.CloseSection());
    }
    {
        CQNPreferencesArch arch(true);
        int32_t value = 3;
        EXPECT_FALSE(arch.ReadInt(u"X", value));
        EXPECT_EQ(value, 3);
    }
    // Drops the property made without a store, so a later test does not pick it up.
    ReleaseAppProperties();
}

} // namespace
