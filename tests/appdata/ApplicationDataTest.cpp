// The application data's preferences: what is read, what is refused, what is written back.
#include "appdata/GTApplicationData.h"

#include "framework/QNAppProperty.h"
#include "framework/QNApplication.h"
#include "tests/support/MemorySettingsStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using qn::test::MemorySettingsStore;

using SharedStore = qn::test::SharedSettingsStore;

// Packs each interval as a 16-byte record in the machine's byte order, from in bytes 0 to 7 and to
// in bytes 8 to 15, so two intervals give 32 bytes.
std::vector<std::uint8_t> Intervals(std::initializer_list<SGTShift> intervals)
{
    std::vector<std::uint8_t> bytes;
    for (const SGTShift& s : intervals) {
        std::uint8_t record[16];
        std::memcpy(record, &s.from, 8);
        std::memcpy(record + 8, &s.to, 8);
        bytes.insert(bytes.end(), record, record + 16);
    }
    return bytes;
}

// Backs the preferences with m_store, which outlives the CGTApplicationData objects a test builds,
// so a second object can read what the first one wrote.
class ApplicationData : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppPropertyKey(1, u"Vantrel Project 3");
        SetSettingsStoreFactory([this](const std::u16string&) -> std::unique_ptr<IQNSettingsStore> {
            return std::make_unique<SharedStore>(m_store);
        });
    }
    void TearDown() override
    {
        // The factory captures this fixture, so it must be gone before m_store is.
        ReleaseAppProperties();
        SetSettingsStoreFactory(nullptr);
    }

    void Preset(std::u16string_view name, const QNSettingValue& value)
    {
        m_store.CreateKey({u"Preferences"});
        m_store.WriteValue({u"Preferences"}, name, value);
    }
    std::optional<QNSettingValue> Stored(std::u16string_view name) { return m_store.ReadValue({u"Preferences"}, name); }

    MemorySettingsStore m_store;
};

TEST_F(ApplicationData, ValuesOutsideTheirRangeKeepTheDefaults)
{
    using Check = std::function<bool(CGTApplicationData&)>;
    // The stored value fixes a type as well as a content: the text 4 is refused for CurrencyDigits
    // and the digits stay at 2.
    struct Case {
        const char* name;
        std::u16string value;
        QNSettingValue stored;
        Check check;
    };
    // Limits are probed from both sides: 8 digits are taken and 9 leave the default 2, an autosave
    // time of 120 is taken and 121 leaves 0. One interval past the end of the day refuses the
    // whole working time, so {0.2, 0.3} is lost along with {0.5, 1.5}. Eight bytes are half a
    // record and leave the two default intervals.
    const Case cases[] = {
        {"DigitsNineIgnored", u"CurrencyDigits", 9u, [](auto& d) { return d.GetFormatManager().GetCurrencyDigits() == 2; }},
        {"DigitsEightTaken", u"CurrencyDigits", 8u, [](auto& d) { return d.GetFormatManager().GetCurrencyDigits() == 8; }},
        {"DigitsAsTextIgnored", u"CurrencyDigits", u"4", [](auto& d) { return d.GetFormatManager().GetCurrencyDigits() == 2; }},
        {"CostFormatFourIgnored", u"CostFormat", 4u, [](auto& d) { return d.GetFormatManager().GetCostFormat() == 3; }},
        {"CostFormatZeroTaken", u"CostFormat", 0u, [](auto& d) { return d.GetFormatManager().GetCostFormat() == 0; }},
        {"SymbolTaken", u"CurrencySymbol", u"EUR", [](auto& d) { return d.GetFormatManager().GetCurrencySymbol() == u"EUR"; }},
        {"AutosaveTooLongIgnored", u"AutosaveTime", 121u, [](auto& d) { return d.GetAutosaveTime() == 0; }},
        {"AutosaveTaken", u"AutosaveTime", 120u, [](auto& d) { return d.GetAutosaveTime() == 120; }},
        {"HoursPerDayZeroTaken", u"HoursPerDay", 0u, [](auto& d) { return d.GetHoursPerDay() == 0; }},
        {"HoursPerDayTooManyIgnored", u"HoursPerDay", 25u, [](auto& d) { return d.GetHoursPerDay() == 8; }},
        {"HoursPerWeekTooManyIgnored", u"HoursPerWeek", 169u, [](auto& d) { return d.GetHoursPerWeek() == 40; }},
        {"DaysPerMonthTooManyIgnored", u"DaysPerMonth", 32u, [](auto& d) { return d.GetDaysPerMonth() == 20; }},
        {"WeekStartSevenIgnored", u"WeekStartOn", 7u, [](auto& d) { return d.GetWeekStartOn() == 0; }},
        {"WeekStartTaken", u"WeekStartOn", 1u, [](auto& d) { return d.GetWeekStartOn() == 1; }},
        {"StartViewAnyNonZeroIsOne", u"StartView", 5u, [](auto& d) { return d.GetStartView(); }},
        {"StartupDialogOff", u"ShowStartupDialog", 0u, [](auto& d) { return !d.GetShowStartupDialog(); }},
        {"WeekdaysTooManyIgnored", u"WorkingWeekdays", 128u,
         [](auto& d) { return d.GetDefaultCalendar().IsWorkingDay(1) && !d.GetDefaultCalendar().IsWorkingDay(0); }},
        {"NoWorkingWeekday", u"WorkingWeekdays", 0u,
         [](auto& d) {
             // Zero is a value in its own right: all seven days must come out as non-working
             // instead of falling back to the default week.
             for (int day = 0; day < 7; ++day)
                 if (d.GetDefaultCalendar().IsWorkingDay(day))
                     return false;
             return true;
         }},
        {"ReversedIntervalKeepsDefaults", u"WorkingTime", Intervals({{0.6, 0.4}}),
         [](auto& d) { return d.GetDefaultCalendar().GetProp().m_intervals == CGTDefaultCalendarProp().m_intervals; }},
        {"IntervalPastTheDayKeepsDefaults", u"WorkingTime", Intervals({{0.2, 0.3}, {0.5, 1.5}}),
         [](auto& d) { return d.GetDefaultCalendar().GetIntervalCount() == 2 && d.GetDefaultCalendar().GetInterval(0).from == 8.0 / 24; }},
        {"OverlapKeepsOnlyTheFirst", u"WorkingTime", Intervals({{0.25, 0.5}, {0.4, 0.6}}),
         [](auto& d) {
             // The second interval starts at 0.4, before the first ends at 0.5, so it is dropped
             // alone and the first is kept.
             return d.GetDefaultCalendar().GetIntervalCount() == 1 && d.GetDefaultCalendar().GetInterval(0) == SGTShift{0.25, 0.5};
         }},
        {"HalfARecordIsNoRecord", u"WorkingTime", std::vector<std::uint8_t>(8, 0),
         [](auto& d) { return d.GetDefaultCalendar().GetIntervalCount() == 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's object wrote its preferences back when it was destroyed, so the
        // store is emptied and the cached properties are released; otherwise one case would read
        // what another left.
        m_store = MemorySettingsStore();
        ReleaseAppProperties();
        Preset(c.value, c.stored);
        CGTApplicationData data(true);
        EXPECT_TRUE(c.check(data));
    }
}

TEST_F(ApplicationData, ExitWritesEveryPreferenceButTheStartupFlag)
{
    {
        // The inner scope makes the destructor run, and with it the writing, before the store is
        // inspected.
        CGTApplicationData data(true);
        data.SetHoursPerDay(7);
        data.SetShowStartupDialog(false);
        CGTDefaultCalendar calendar;
        calendar.GetProp().m_intervals.clear();
        // Seven separate intervals go in, from 0 to 0.05 up to 0.6 to 0.65; five of them are
        // stored, which makes the 80 bytes checked below.
        for (int i = 0; i < 7; ++i)
            calendar.AddInterval(i / 10.0, i / 10.0 + 0.05);
        data.SetDefaultCalendar(calendar);
    }
    for (const char16_t* name : {u"CurrencySymbol", u"CurrencyDigits", u"CostFormat", u"StartView", u"HoursPerDay",
                                 u"HoursPerWeek", u"DaysPerMonth", u"WeekStartOn", u"AutosaveTime",
                                 u"AutosaveAllProjects", u"AutosaveRename", u"ReportPath", u"WorkingWeekdays",
                                 u"WorkingTime"})
        EXPECT_TRUE(Stored(name).has_value()) << std::string(name, name + std::char_traits<char16_t>::length(name));
    EXPECT_FALSE(Stored(u"ShowStartupDialog").has_value());
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(*Stored(u"WorkingTime")).size(), 5u * 16u);

    // Without this the second object could be answered from cached properties instead of the
    // store.
    ReleaseAppProperties();
    CGTApplicationData again(true);
    EXPECT_EQ(again.GetHoursPerDay(), 7);
    ASSERT_EQ(again.GetDefaultCalendar().GetIntervalCount(), 5);
    // Index 4 is the last interval kept, added above as 4 / 10.0 = 0.4 and 0.4 + 0.05 = 0.45.
    EXPECT_EQ(again.GetDefaultCalendar().GetInterval(4), (SGTShift{0.4, 0.45}));
    // The false set on the first object was not stored at exit, so the default is back until
    // SaveShowStartupDialog writes the flag.
    EXPECT_TRUE(again.GetShowStartupDialog());
    again.SetShowStartupDialog(false);
    again.SaveShowStartupDialog();
    EXPECT_EQ(Stored(u"ShowStartupDialog"), QNSettingValue(0u));
}

// Counts the week-start notifications it hears.
class WeekListener : public CQNListener {
public:
    bool OnNotify(CQNBroadcaster*, CQNNotification* notification) override
    {
        auto* message = dynamic_cast<CGTNotificationApplicationMessage*>(notification);
        // A notification of another class makes the cast yield null and is skipped, as are
        // messages of a kind other than 0.
        if (message && message->GetKind() == 0)
            days.push_back(message->GetValue());
        return false;
    }
    std::vector<int> days;
};

// The two setters follow opposite rules. SetWeekStartOn notifies even when the day stays the same,
// so setting 1 twice gives {1, 1}. SetAutosaveTime calls its hook on a change alone: from the
// default 0, the calls 10, 10, 0 give {10, 0}, and the final 0 is passed on as well.
TEST_F(ApplicationData, SameWeekStartTellsTwiceSameAutosaveRestartsOnce)
{
    CGTApplicationData data(false);
    WeekListener listener;
    data.AddListener(&listener);
    data.SetWeekStartOn(1);
    data.SetWeekStartOn(1);
    EXPECT_EQ(listener.days, (std::vector<int>{1, 1}));

    std::vector<int> timer;
    data.SetAutosaveTimerHook([&](int minutes) { timer.push_back(minutes); });
    data.SetAutosaveTime(10);
    data.SetAutosaveTime(10);
    data.SetAutosaveTime(0);
    EXPECT_EQ(timer, (std::vector<int>{10, 0}));
}

// Like the week start, the report path is passed on at each call, even when it repeats the current
// one.
TEST_F(ApplicationData, ANewReportFolderReachesTheReportWriters)
{
    CGTApplicationData data(false);
    std::vector<std::u16string> folders;
    data.SetReportPathHook([&](const std::u16string& path) { folders.push_back(path); });
    data.SetReportPath(u"/reports");
    data.SetReportPath(u"/reports");
    EXPECT_EQ(folders, (std::vector<std::u16string>{u"/reports", u"/reports"}));
}

TEST_F(ApplicationData, NewWorkspacesGetACopyOfTheFormatsAndTheA4Printer)
{
    CGTApplicationData data(false);
    // Setting a symbol first shows that the copy carries the present settings; the address check
    // below shows that it is a separate object.
    data.GetFormatManager().SetCurrencySymbol(u"kr");
    auto copy = data.CreateFormatManager();
    auto* formats = dynamic_cast<CNBFormatManager*>(copy.get());
    ASSERT_NE(formats, nullptr);
    EXPECT_EQ(formats->GetCurrencySymbol(), u"kr");
    EXPECT_NE(formats, &data.GetFormatManager());
    EXPECT_EQ(GetQNApplication()->GetPrinterInfo().widthDots, 2480.0);
    EXPECT_EQ(data.GetFontSource().GetFontName(), u"Arial");
    EXPECT_EQ(data.GetFontSource().GetFontSize(true), 8.0);
}

TEST_F(ApplicationData, SavedFiltersAreThereFromStartUp)
{
    {
        CGTApplicationData first(false);
        std::vector<SQNFilterEdit> list(1);
        list[0].name = u"Everything";
        list[0].type = 1;
        ASSERT_TRUE(first.GetFilterManager().Save(list));
    }
    ReleaseAppProperties(); // a fresh process reads the section anew
    CGTApplicationData second;
    // No load call comes first: the filters have to be there as soon as the object is built.
    const CQNFilter* filter = second.GetFilterManager().GetFirstFilter();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetName(), u"Everything");
    EXPECT_EQ(second.GetFilterManager().GetFiltersOfType(1).size(), 1u);
}

} // namespace
