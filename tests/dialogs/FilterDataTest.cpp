// The Filters dialog without its window: the working copy (keys, names of new and copied
// filters, deletions), the condition rows (a column change resets operator and value), and
// the controller's save through the program's own settings file, read back by the manager's
// reader (the controller alone: tests/appdata/FilterDlgControllerTest.cpp).
#include "appdata/GTFilterCatalogue.h"
#include "appdata/GTFilterDlgController.h"
#include "appdata/GTFilterGridData.h"
#include "appdata/GTFilterWorkingCopy.h"
#include "appdata/QNFilterManager.h"
#include "dialogs/view/GTFilterGridController.h"
#include "format/NBFormatManager.h"
#include "framework/QNAppProperty.h"
#include "framework/QNPreferencesArch.h"
#include "kernel/QNDateTime.h"
#include "platform/QNQtSettingsStore.h"
#include "tests/support/CommaDecimalLocale.h"
#include "tests/support/TestSupport.h"

#include <QSettings>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

using qn::test::Day;

// Leaves the conditions and flags at their defaults. An id of -1 marks a filter that has not been
// saved yet.
SGTFilterRecord Record(std::int32_t id, std::u16string name, std::int32_t type)
{
    SGTFilterRecord record;
    record.id = id;
    record.name = std::move(name);
    record.type = type;
    return record;
}

// Keys are pairs of type and position within that type, not filter ids. Loading gives A the key
// (tasks, 0), R (resources, 0) and B (tasks, 1), although their ids are 0, 1 and 2.
TEST(FilterWorkingCopy, KeysCountPerTypeAndNamesFollowTheRun)
{
    CGTFilterDlgData data;
    data.GetFilters()[0] = Record(0, u"A", GTViewTasks);
    data.GetFilters()[1] = Record(1, u"R", GTViewResources);
    data.GetFilters()[2] = Record(2, u"B", GTViewTasks);
    data.GetFilters()[2].apply = true; // a flag left over from a save is not carried
    CGTFilterWorkingCopy copy;
    copy.Load(data);

    std::optional<GTFilterKey> key = copy.FirstKey(GTViewTasks);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(copy.Find(*key)->name, u"A");
    // Moves the key forward in place and stays within its type, so it goes from A straight to B
    // and passes over R. After B it returns false.
    ASSERT_TRUE(copy.NextKey(*key));
    EXPECT_EQ(*key, GTFilterKey(GTViewTasks, 1));
    EXPECT_EQ(copy.Find(*key)->name, u"B");
    EXPECT_FALSE(copy.Find(*key)->apply);
    EXPECT_FALSE(copy.NextKey(*key));
    EXPECT_EQ(copy.FirstKey(GTViewResources), GTFilterKey(GTViewResources, 0));
    // A type without filters gives an empty optional, which callers have to test before using the
    // key.
    EXPECT_FALSE(copy.FirstKey(GTViewProjects).has_value());

    const GTFilterKey added = copy.AddFilter(GTViewTasks);
    // The new filter goes behind the two loaded task filters, and has id -1 because it has not
    // been saved.
    EXPECT_EQ(added, GTFilterKey(GTViewTasks, 2));
    EXPECT_EQ(copy.Find(added)->name, u"New Filter 1");
    EXPECT_EQ(copy.Find(added)->id, -1);

    // Copying a copy nests the quoted names.
    const std::optional<GTFilterKey> first = copy.AddCopy(added);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(copy.Find(*first)->name, u"Copy of \"New Filter 1\"");
    const std::optional<GTFilterKey> second = copy.AddCopy(*first);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(copy.Find(*second)->name, u"Copy of \"Copy of \"New Filter 1\"\"");
    // Positions 0 and 1 were loaded, 2 is the new filter and 3 its first copy, so the second copy
    // gets 4.
    EXPECT_EQ(*second, GTFilterKey(GTViewTasks, 4));

    // A saved filter is held for the save; one made in this showing leaves no trace.
    copy.Delete({GTViewTasks, 0});
    copy.Delete(added);
    // The deleted filter moves to a group of its own, where numbering starts at 0 again. It keeps
    // its id, which tells the saved filter it stands for.
    ASSERT_NE(copy.Find({GTFilterDeleted, 0}), nullptr);
    EXPECT_TRUE(copy.Find({GTFilterDeleted, 0})->deleted);
    EXPECT_EQ(copy.Find({GTFilterDeleted, 0})->id, 0);
    EXPECT_EQ(copy.Find(added), nullptr);
    // Three loaded, one added and two copied make six; only the unsaved filter is really gone,
    // which leaves five.
    EXPECT_EQ(copy.GetRecords().size(), 5u); // R, B, the two copies, and the deleted A

    // The counter lasts the run: later showings go on counting, deletions notwithstanding.
    for (int showing = 0; showing < 2; ++showing) {
        // Loading replaces the filters but leaves the counter alone. Number 1 was used above and
        // the two showings take 2 and 3, so the next name is number 4, whatever the type of the
        // filter. Copies do not use up a number.
        copy.Load(data);
        copy.AddFilter(GTViewProjects);
    }
    copy.Load(data);
    EXPECT_EQ(copy.Find(copy.AddFilter(GTViewResources))->name, u"New Filter 4");
}

// One filter carries a condition of each value type, each with all value fields filled. Saving
// must keep the fields that belong to the type and put the others back to their defaults, so that
// nothing stale from an earlier column is stored.
TEST(FilterWorkingCopy, SaveKeepsTheValueOfEachTypeOnlyAndDropsNegativeColumns)
{
    SGTFilterCondition full;
    full.columnId = 1;
    full.condition = 3;
    full.integer = 7;
    full.number = 1.5;
    full.text = u"x";
    full.durationAmount = 2;
    full.durationUnit = 3;
    full.durationExtra = 1;
    full.costAmount = 9;
    full.costUnit = 4;
    full.costFlag = true;
    using Keep = void (*)(SGTFilterCondition&);
    struct Case {
        // Several types share a field: yes/no and resource type keep the integer, while date, cost
        // and percentage keep the number. The unknown type 42 keeps its column, operator and type
        // but no value.
        std::int32_t valueType;
        Keep kept; // sets the fields that survive on a condition of defaults
    } cases[] = {
        {GTFilterValueInteger, [](SGTFilterCondition& c) { c.integer = 7; }},
        {GTFilterValueNumber, [](SGTFilterCondition& c) { c.number = 1.5; }},
        {GTFilterValueText, [](SGTFilterCondition& c) { c.text = u"x"; }},
        {GTFilterValueDate, [](SGTFilterCondition& c) { c.number = 1.5; }},
        {GTFilterValueDuration, [](SGTFilterCondition& c) { c.durationAmount = 2, c.durationUnit = 3, c.durationExtra = 1; }},
        {GTFilterValueYesNo, [](SGTFilterCondition& c) { c.integer = 7; }},
        {GTFilterValueResourceType, [](SGTFilterCondition& c) { c.integer = 7; }},
        {GTFilterValueCostRate, [](SGTFilterCondition& c) { c.costAmount = 9, c.costUnit = 4, c.costFlag = true; }},
        {GTFilterValueCost, [](SGTFilterCondition& c) { c.number = 1.5; }},
        {GTFilterValuePercentage, [](SGTFilterCondition& c) { c.number = 1.5; }},
        {42, [](SGTFilterCondition&) {}},
    };
    CGTFilterDlgData data;
    SGTFilterRecord record = Record(3, u"all kinds", GTViewTasks);
    for (const Case& c : cases) {
        full.valueType = c.valueType;
        record.conditions.push_back(full);
    }
    SGTFilterCondition dropped = full;
    dropped.columnId = -1;
    // Placed second and not last, so that if it survived, the count and the position of each later
    // condition would be wrong too.
    record.conditions.insert(record.conditions.begin() + 1, dropped);
    data.GetFilters()[3] = record;
    CGTFilterWorkingCopy copy;
    copy.Load(data);
    copy.Save(data);

    ASSERT_EQ(data.GetFilters().size(), 1u);
    // The filter was stored under 3 and is found under 0 after the save: the map is numbered
    // afresh, while the record's own id stays 3.
    const SGTFilterRecord& saved = data.GetFilters().at(0);
    EXPECT_EQ(saved.id, 3);
    ASSERT_EQ(saved.conditions.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].valueType);
        // Starts from a default condition, so each field that the case does not set is checked for
        // having been cleared.
        SGTFilterCondition expected;
        cases[i].kept(expected);
        expected.columnId = 1;
        expected.condition = 3;
        expected.valueType = cases[i].valueType;
        EXPECT_EQ(saved.conditions[i], expected);
    }
}

// A row owner that only dates and counts.
struct RowOwner : IGTFilterGridRowOwner {
    // Counting the calls lets the test tell a real change of column from choosing the same column
    // again.
    void OnColumnChanged(CGTFilterGridData&) override { ++changes; }
    // A fixed day makes the starting value of a date condition predictable.
    double GetToday() const override { return 45000.0; }
    int changes = 0;
};

// A fresh row starts on the name column with typed values, then moves to another column. The
// operator and value editor have to follow the new column's type, and nothing typed for the old
// one may remain.
TEST(FilterConditionRow, ChangingTheColumnResetsOperatorAndValue)
{
    const CGTFilterDlgData data;
    struct Case {
        const char* name;
        std::int32_t type;
        std::int32_t column;
        // The operator a column starts with: "<" for columns that compare, "=" for those that only
        // test equality and "Begins" for text. Column 9 exists for tasks but not for projects;
        // there the row falls back to an integer value with no editor and an empty column text.
        const char16_t* operation;
        std::int32_t valueType;
        EGTFilterValueEditor editor;
        const char16_t* columnText;
    } cases[] = {
        {"task start: comparison, today", GTViewTasks, 2, u"<", GTFilterValueDate, EGTFilterValueEditor::Date, u"Start"},
        {"have deadline: equality, yes/no", GTViewTasks, 9, u"=", GTFilterValueYesNo, EGTFilterValueEditor::YesNo, u"Have deadline?"},
        {"task complete: percentage", GTViewTasks, 5, u"<", GTFilterValuePercentage, EGTFilterValueEditor::Percentage, u"Complete"},
        {"task duration", GTViewTasks, 4, u"<", GTFilterValueDuration, EGTFilterValueEditor::Duration, u"Duration"},
        {"task base cost", GTViewTasks, 8, u"<", GTFilterValueCost, EGTFilterValueEditor::Cost, u"Base Cost"},
        {"resource type: equality", GTViewResources, 2, u"=", GTFilterValueResourceType, EGTFilterValueEditor::ResourceType, u"Type"},
        {"resource cost rate", GTViewResources, 3, u"<", GTFilterValueCostRate, EGTFilterValueEditor::CostRate, u"Cost"},
        {"resource note: text", GTViewResources, 6, u"Begins", GTFilterValueText, EGTFilterValueEditor::Text, u"Note"},
        {"project start date", GTViewProjects, 2, u"<", GTFilterValueDate, EGTFilterValueEditor::Date, u"Start Date"},
        {"a column the group lacks", GTViewProjects, 9, u"=", GTFilterValueInteger, EGTFilterValueEditor::None, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowOwner owner;
        SGTFilterCondition start = GTNewFilterCondition();
        // Both values differ from what a reset leaves behind, so the reset can be seen.
        start.text = u"typed";
        start.number = 3.0;
        CGTFilterGridData row(start, c.type, nullptr, &data.GetGroups(), &owner, nullptr);
        EXPECT_EQ(row.GetText(0), c.type == GTViewProjects ? u"Project Name" : u"Name");
        EXPECT_EQ(row.GetText(1), u"Begins");
        EXPECT_EQ(row.GetText(2), u"typed");

        row.SetColumnId(c.column);
        EXPECT_EQ(owner.changes, 1);
        const SGTFilterCondition& now = row.GetCondition();
        EXPECT_EQ(row.GetText(0), c.columnText);
        EXPECT_EQ(row.GetText(1), c.operation);
        EXPECT_EQ(now.valueType, c.valueType);
        EXPECT_EQ(GTFilterValueEditor(now.valueType), c.editor);
        EXPECT_EQ(now.text, u"");
        // A date condition starts at the owner's today, 45000; for the other types the earlier 3.0
        // has to become 0.
        EXPECT_EQ(now.number, c.valueType == GTFilterValueDate ? 45000.0 : 0.0);
        // The units and the flag return to these defaults whatever the new type is, so a later
        // change to a duration or cost rate column starts from them.
        EXPECT_EQ(now.durationUnit, 2);
        EXPECT_EQ(now.costUnit, 1);
        EXPECT_TRUE(now.costFlag);

        // Committing the list on the column it shows keeps the user's value.
        row.SetTextValue(u"kept");
        // Choosing the column already shown must neither reset the value nor notify the owner, so
        // the count stays at 1.
        row.SetColumnId(c.column);
        EXPECT_EQ(owner.changes, 1);
        EXPECT_EQ(row.GetCondition().text, u"kept");
    }
}

// One condition holds a value in each field and only its type changes between cases, so a wrong
// text means that the wrong field or the wrong formatter was picked. Where the format manager does
// the work, the expected text comes from it directly.
TEST(FilterConditionRow, ValueTextsByType)
{
    CNBFormatManager formats;
    SGTFilterCondition c;
    struct Case {
        const char* name;
        std::int32_t valueType;
        std::u16string expected;
    } cases[] = {
        {"integer", GTFilterValueInteger, u"-4"},
        {"number", GTFilterValueNumber, u" 2.50"},
        {"text", GTFilterValueText, u"abc"},
        {"yes", GTFilterValueYesNo, u"Yes"},
        {"duration", GTFilterValueDuration, formats.FormatDuration(1.5, 3)},
        {"resource type", GTFilterValueResourceType, formats.FormatResourceType(1)},
        {"cost rate", GTFilterValueCostRate, formats.FormatCostRate(11.0, 1)},
        {"cost", GTFilterValueCost, formats.FormatCost(2.5)},
        {"percentage", GTFilterValuePercentage, formats.FormatPercent(2.5)},
        {"unknown type", 17, u""},
    };
    c.integer = -4;
    c.number = 2.5;
    c.text = u"abc";
    c.durationAmount = 1.5;
    c.durationUnit = 3;
    c.costAmount = 11.0;
    c.costUnit = 1;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c.valueType = k.valueType;
        // These two types read the integer as a code, so it becomes 1 for them. It is set back to
        // -4 after the check, which keeps the cases independent of their order.
        if (k.valueType == GTFilterValueResourceType || k.valueType == GTFilterValueYesNo)
            c.integer = 1;
        EXPECT_EQ(GTFilterValueCellText(c, &formats), k.expected);
        c.integer = -4;
    }
    c.valueType = GTFilterValueDate;
    c.number = Day(2024, 3, 11);
    std::u16string shortDate;
    FormatDate(shortDate, QNDateStyleShort, c.number);
    // Dates are tested apart, with no format manager at all: their text must equal the short date
    // style and must not need one.
    EXPECT_EQ(GTFilterValueCellText(c, nullptr), shortDate);
}

// Sets TZ for its scope.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        // The old value is copied into a string at once, because the pointer from getenv may no
        // longer be valid after setenv.
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        // The C library keeps the zone it has worked out, so it must be told to read TZ again,
        // here and after the old value is restored.
        tzset();
    }
    // A variable that was not set is removed and not set to an empty text, since the C library
    // treats the two differently.
    ~ScopedTimeZone()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_old;
};

// Turns a day number into seconds since the start of 1970, which is day 25569: for 25570.5 this
// gives 1.5 days, or 129600 seconds. Rounding matters because times such as 23:30 are fractions of
// a day, and cutting off could lose a second.
std::time_t UtcMoment(double dayNumber)
{
    return static_cast<std::time_t>(std::llround((dayNumber - 25569.0) * 86400.0));
}

TEST(FilterConditionRow, TodayIsTheUsersCalendarDayNearMidnightUtc)
{
    struct Case {
        // In TZ strings the sign is the reverse of the usual one: a minus means ahead of UTC. So
        // 23:30 on the 10th becomes 09:30 on the 11th in the first case, and 00:30 on the 11th
        // becomes 14:30 on the 10th in the second.
        const char* zone;
        double utc;
        double expected;
    } cases[] = {
        {"XST-10", Day(2024, 3, 10, 23, 30), Day(2024, 3, 11)}, // ten hours ahead: already the 11th
        {"XST+10", Day(2024, 3, 11, 0, 30), Day(2024, 3, 10)},  // ten hours behind: still the 10th
        {"UTC0", Day(2024, 3, 11, 0, 30), Day(2024, 3, 11)},
    };
    CGTFilterGridController owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        ScopedTimeZone zone(c.zone);
        // The clock refers to the current case, so it is replaced in each round before today is
        // asked for. The result must be a whole day number without the time.
        owner.SetClock([&] { return UtcMoment(c.utc); });
        EXPECT_EQ(owner.GetToday(), c.expected);
    }
}

// One filter of each type with every kind of value, through the program's settings file, a
// fresh settings object and the manager's reader: the dialog fills the same records again,
// also while the C library writes numbers with a decimal comma.
TEST(FilterSettingsRoundTrip, EveryValueKindComesBackThroughTheSettingsFile)
{
    // The plain pass runs first, so it has been checked even where no locale with a decimal comma
    // exists and the second pass is skipped.
    for (bool comma : {false, true}) {
        SCOPED_TRACE(comma ? "decimal comma" : "decimal point");
        // Ends with each pass, so the changed locale does not reach the code after it.
        std::optional<qn::test::CommaDecimalLocale> locale;
        if (comma) {
            locale.emplace();
            if (!locale->active())
                GTEST_SKIP() << "no locale with a decimal comma";
        }
        qn::test::TempDir dir;
        // The path has to be set before the store is installed, because QSettings objects that
        // already exist do not follow a later change.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(dir.path().string()));
        SetAppPropertyKey(1, u"Vantrel Project 3");
        InstallQtSettingsStore();

        // Builds a condition from its column and operator code; the function passed in sets the
        // type and only the fields that type uses, which matches what a save keeps.
        auto condition = [](std::int32_t column, std::int32_t code, auto set) {
            SGTFilterCondition c;
            c.columnId = column;
            c.condition = code;
            set(c);
            return c;
        };
        SGTFilterRecord tasks = Record(-1, u"Tasks, all kinds", GTViewTasks);
        tasks.requirement = 1;
        // The values are chosen to break easily: a text with a letter outside ASCII and a space,
        // and fractions such as 2.75 and 1234.56 that a decimal comma could spoil.
        tasks.conditions = {
            condition(1, 8, [](auto& c) { c.valueType = GTFilterValueText, c.text = u"Fü r"; }),
            condition(2, 4, [](auto& c) { c.valueType = GTFilterValueDate, c.number = 45361.0; }),
            condition(4, 1, [](auto& c) { c.valueType = GTFilterValueDuration, c.durationAmount = 2.75, c.durationUnit = 3; }),
            condition(5, 5, [](auto& c) { c.valueType = GTFilterValuePercentage, c.number = 37.5; }),
            condition(8, 0, [](auto& c) { c.valueType = GTFilterValueCost, c.number = 1234.56; }),
            condition(9, 2, [](auto& c) { c.valueType = GTFilterValueYesNo, c.integer = 1; }),
        };
        SGTFilterRecord resources = Record(-1, u"Resources", GTViewResources);
        resources.conditions = {
            condition(2, 3, [](auto& c) { c.valueType = GTFilterValueResourceType, c.integer = 1; }),
            condition(3, 4, [](auto& c) { c.valueType = GTFilterValueCostRate, c.costAmount = 12.5, c.costUnit = 1, c.costFlag = true; }),
        };
        SGTFilterRecord projects = Record(-1, u"Projects", GTViewProjects);
        // The half day in 45000.5 shows that the time part of a date survives as well.
        projects.conditions = {condition(2, 1, [](auto& c) { c.valueType = GTFilterValueDate, c.number = 45000.5; })};

        {
            // The inner block destroys the writing manager and controller before the file is read,
            // so nothing can be passed on in memory.
            CQNFilterManager manager;
            CGTFilterDlgController controller;
            controller.ResetData();
            controller.SetFilters(&manager);
            // Puts the records straight into the controller's data, in place of what the still
            // empty manager supplied.
            controller.GetData()->GetFilters() = {{0, tasks}, {1, resources}, {2, projects}};
            controller.SaveFilters(manager);
        }
        ReleaseAppProperties(); // a fresh settings object reads the file
        CQNFilterManager loaded;
        ASSERT_TRUE(loaded.Load());
        CGTFilterDlgController reader;
        reader.ResetData();
        reader.SetFilters(&loaded);
        const auto& records = reader.GetData()->GetFilters();
        ASSERT_EQ(records.size(), 3u);
        std::size_t i = 0;
        for (const SGTFilterRecord* original : {&tasks, &resources, &projects}) {
            SGTFilterRecord expected = *original;
            // The records were saved with id -1 and come back numbered by position, 0 to 2. All
            // other fields must equal the original.
            expected.id = static_cast<std::int32_t>(i);
            EXPECT_EQ(records.at(expected.id), expected) << i;
            ++i;
        }
        // Drops the settings object tied to this pass's temporary directory and then the store
        // itself, so neither the next pass nor a later test goes on using them. The skip above
        // happens before the store is installed and leaves nothing to undo.
        ReleaseAppProperties();
        SetSettingsStoreFactory(nullptr);
    }
}

} // namespace
