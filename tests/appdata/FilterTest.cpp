/*
 * Checks filter conditions from a single comparison up to whole filters kept in the settings. The
 * first tests call the value classes' Compare directly, then items made by the catalogue are
 * tested against real project, task and resource rows, where durations and costs also need a
 * calendar context. The settings tests put an in-memory store behind the preferences archive, let
 * a manager save or load through it, and read the entries straight from the store. Application
 * properties must be released between writing and loading, so that the next archive does not work
 * on the settings object already open.
 */
#include "appdata/GTFilterCatalogue.h"
#include "appdata/GTViewKind.h"
#include "appdata/QNFilterManager.h"
#include "framework/QNPreferencesArch.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTResource.h"
#include "tests/appdata/RowsFixture.h"
#include "tests/appdata/FilterNoticeRecorder.h"
#include "tests/support/MemorySettingsStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace filter_test {

// A value class without a row: only its comparison is under test.
template <class TBase>
struct Bare : TBase {
    // The answer is never used, because the cases call Compare directly and need no row.
    bool Test(const CQNFilterUserData&, const CQNFilterContext*) const override { return false; }
};

// Conditions are given as raw codes: 0 less, 1 greater, 2 equal, 3 not equal, 4 less or equal, 5
// greater or equal, 6 begins, 7 ends, 8 contains. The row's value stands on the left, so code 0
// with value 3 and row 2 asks whether 2 < 3.
TEST(FilterItems, CompareTable)
{
    struct Case {
        const char* name;
        std::function<bool()> test;
        bool expected;
    };
    // Text knows only begins, ends and contains; equality gives false even for identical strings.
    // Both sides are folded before comparing, but just for a-z, so an accented capital does not
    // match its small letter.
    const auto text = [](std::int32_t condition, std::u16string value, std::u16string row) {
        Bare<CQNFilterItemString> item;
        item.SetCondition(condition);
        item.SetValue(value);
        return item.Compare(row);
    };
    // Equality has a tolerance: 10.005 counts as 10 while 10.02 does not, and the "or equal"
    // conditions accept the same small overshoot. Strict less also ignores tiny differences, so a
    // row about 1e-10 below the value is not less.
    const auto number = [](std::int32_t condition, double value, double row) {
        Bare<CQNFilterItemDouble> item;
        item.SetCondition(condition);
        item.SetValue(value);
        return item.Compare(row);
    };
    // Integers compare exactly, and a text condition such as contains gives false instead of
    // falling back to equality.
    const auto integer = [](std::int32_t condition, std::int32_t value, std::int32_t row) {
        Bare<CQNFilterItemInteger> item;
        item.SetCondition(condition);
        item.SetValue(value);
        return item.Compare(row);
    };
    // Only code 2 tests for equality here. Any other code means "differs", so code 0 with true
    // against false passes.
    const auto boolean = [](std::int32_t condition, bool value, bool row) {
        Bare<CQNFilterItemBool> item;
        item.SetCondition(condition);
        item.SetValue(value);
        return item.Compare(row);
    };
    const Case cases[] = {
        {"begins ab: ABC", [&] { return text(6, u"ab", u"ABC"); }, true},
        {"begins ab: abc", [&] { return text(6, u"ab", u"abc"); }, true},
        {"begins ab: a (shorter)", [&] { return text(6, u"ab", u"a"); }, false},
        {"begins ab: cab", [&] { return text(6, u"ab", u"cab"); }, false},
        {"ends ab: cAB", [&] { return text(7, u"ab", u"cAB"); }, true},
        {"ends ab: abc", [&] { return text(7, u"ab", u"abc"); }, false},
        {"contains empty: anything", [&] { return text(8, u"", u"x"); }, true},
        {"contains empty: empty", [&] { return text(8, u"", u""); }, true},
        {"contains b: abc", [&] { return text(8, u"B", u"abc"); }, true},
        {"only a-z are folded", [&] { return text(8, u"\u00e9", u"\u00c9"); }, false},
        {"text with =", [&] { return text(2, u"abc", u"abc"); }, false},
        {"= 10: 10.005", [&] { return number(2, 10, 10.005); }, true},
        {"= 10: 10.02", [&] { return number(2, 10, 10.02); }, false},
        {"<> 10: 10.02", [&] { return number(3, 10, 10.02); }, true},
        {"<= 10: 10.005", [&] { return number(4, 10, 10.005); }, true},
        {"<= 10: 9", [&] { return number(4, 10, 9); }, true},
        {"<= 10: 11", [&] { return number(4, 10, 11); }, false},
        {">= 10: 9.995", [&] { return number(5, 10, 9.995); }, true},
        {"< date: a day earlier", [&] { return number(0, 45000.25, 44999.25); }, true},
        {"< date: same to 9 places", [&] { return number(0, 45000.2500000001, 45000.25); }, false},
        {"> 1: 2", [&] { return number(1, 1, 2); }, true},
        {"double with begins", [&] { return number(6, 1, 1); }, false},
        {"int < 3: 2", [&] { return integer(0, 3, 2); }, true},
        {"int = 1: 1", [&] { return integer(2, 1, 1); }, true},
        {"int >= 1: 0", [&] { return integer(5, 1, 0); }, false},
        {"int with contains", [&] { return integer(8, 1, 1); }, false},
        {"bool = true: true", [&] { return boolean(2, true, true); }, true},
        {"bool = true: false", [&] { return boolean(2, true, false); }, false},
        {"bool other code is inequality", [&] { return boolean(0, true, false); }, true},
    };
    // The comparisons run here and not while the table is built, so a failure is reported with the
    // name of its case.
    for (const Case& c : cases)
        EXPECT_EQ(c.test(), c.expected) << c.name;
}

struct FilterRows : ::testing::Test {
    RowWorkspace ws;
    // The duration context is built on this calendar manager, which supplies the hours per day
    // used to convert units.
    const IGTCalendarManagerMS* Calendars()
    {
        return dynamic_cast<IGTCalendarManagerMS*>(ws.kernel().GetObjectManager()->GetManagerObject(kGTClassCalendarManagerMS));
    }
    // A fatal gtest assertion cannot be used in a function that returns a value, so an unknown
    // column is reported as a failure and returned as null. The guard keeps SetCondition from
    // being called on it.
    std::unique_ptr<CQNFilterItem> Item(std::int32_t type, std::int32_t column, std::int32_t condition)
    {
        std::unique_ptr<CQNFilterItem> item = GTCreateFilterItem(type, column);
        EXPECT_NE(item, nullptr);
        if (item)
            item->SetCondition(condition);
        return item;
    }
};

TEST_F(FilterRows, RequirementDecidesAFilterWithoutItems)
{
    IGTTask* task = ws.w.AddChain({u"a"})[0];
    const CGTTaskData& row = *ws.views.tasks->GetTaskData(task);
    // Requirement 0, the default, wants all conditions to hold and so passes a row when there are
    // none. Requirement 1 wants at least one, and an empty list has none to offer.
    CQNFilter all(0), any(1);
    any.SetRequirement(1);
    EXPECT_TRUE(all.Test(row, nullptr));
    EXPECT_FALSE(any.Test(row, nullptr));

    auto name = Item(1, 1, QNFilterBegins);
    static_cast<CQNFilterItemString&>(*name).SetValue(u"x");
    auto never = Item(1, 1, QNFilterBegins);
    static_cast<CQNFilterItemString&>(*never).SetValue(u"zz");
    // No text is set, and an empty text is contained in every name, so this item passes for any
    // task.
    auto always = Item(1, 1, QNFilterContains);
    all.AddItem(std::move(name));
    // The task is called "a", so "begins x" fails, and one failing condition is enough to reject
    // the row.
    EXPECT_FALSE(all.Test(row, nullptr));
    any.AddItem(std::move(never));
    any.AddItem(std::move(always));
    // One of the two conditions holds, which is enough under requirement 1.
    EXPECT_TRUE(any.Test(row, nullptr));
}

TEST_F(FilterRows, DurationAndCostCompareInOneScale)
{
    IGTTask* task = ws.w.AddChain({u"a"})[0];
    CGTTaskData& taskRow = *ws.views.tasks->GetTaskData(task);
    taskRow.SetDuration(8.0, 1); // 8 hours at 8 hours per day
    IGTResource* worker = ws.AddResource(GTResourceWorker);
    CGTResourceData& resourceRow = *ws.views.resources->GetResourceData(worker);
    resourceRow.SetCost(11.0, 1, true); // 11 per hour
    const CQNFilterContextDuration context(Calendars());

    auto oneDay = Item(1, 4, QNFilterEqual);
    // Unit 2 is days and unit 1 hours. The row's 8 hours make 1 day at 8 hours per day, so amounts
    // in different units compare as equal.
    static_cast<CQNFilterItemDuration&>(*oneDay).SetValue(1.0, 2);
    EXPECT_TRUE(oneDay->Test(taskRow, &context));
    EXPECT_FALSE(oneDay->Test(taskRow, nullptr)); // no calendar, no answer
    EXPECT_FALSE(oneDay->Test(resourceRow, &context)); // another kind of row

    auto rate = Item(2, 3, QNFilterGreater);
    // The row's 11 per hour become 11 * 8 = 88 per day, which is more than 80. After the change
    // below, 9 * 8 = 72 is not.
    static_cast<CQNFilterItemCost&>(*rate).SetValue(80.0, 2, true); // 80 per day
    EXPECT_TRUE(rate->Test(resourceRow, &context));
    resourceRow.SetCost(9.0, 1, true); // 72 per day
    EXPECT_FALSE(rate->Test(resourceRow, &context));
    EXPECT_FALSE(rate->Test(resourceRow, nullptr));

    // The task was never given a deadline. Column 6 then reads the marker 1e-6 in place of a date,
    // and column 9, which tells whether there is a deadline, reads false.
    auto deadline = Item(1, 6, QNFilterEqual);
    static_cast<CQNFilterItemDouble&>(*deadline).SetValue(1e-6);
    EXPECT_TRUE(deadline->Test(taskRow, &context)); // no deadline reads 1e-6
    auto hasDeadline = Item(1, 9, QNFilterEqual);
    static_cast<CQNFilterItemBool&>(*hasDeadline).SetValue(false);
    EXPECT_TRUE(hasDeadline->Test(taskRow, &context));
}

TEST_F(FilterRows, EachFieldReadsItsOwnValue)
{
    CGTProject* project = nullptr;
    // The project is created inside Edit, and the pointer is carried out through the captured
    // reference because its row is looked up afterwards.
    ws.Edit([&] { project = ws.w.projects().CreateProject(); });
    CGTProjectData& projectRow = *ws.views.projects->GetProjectData(project);
    projectRow.SetName(u"Bridge");
    projectRow.SetCompany(u"Works Ltd");
    projectRow.SetAuthor(u"Kim");
    IGTTask* task = ws.w.AddChain({u"Pour"})[0];
    CGTTaskData& taskRow = *ws.views.tasks->GetTaskData(task);
    taskRow.SetBaseCost(120.0);
    taskRow.SetComplete(40.0);
    IGTResource* resource = ws.AddResource(GTResourceWorker);
    CGTResourceData& resourceRow = *ws.views.resources->GetResourceData(resource);
    resourceRow.SetName(u"Crane");
    resourceRow.SetGroup(u"Site");
    resourceRow.SetEMail(u"crane@example.org");
    resourceRow.SetNote(u"hired");
    const CQNFilterContextDuration context(Calendars());

    // Each case pairs one catalogue field with a value its row is known to hold. Task columns 4, 6
    // and 9 and resource column 3 are left out because the test above covers them.
    struct Case {
        std::int32_t type, column, condition;
        std::u16string text; // text items
        double number;       // the other items
        const CQNFilterUserData* row;
    } cases[] = {
        {0, 1, QNFilterBegins, u"bri", 0, &projectRow},
        {0, 2, QNFilterEqual, u"", project->GetStart(), &projectRow},
        {0, 3, QNFilterEnds, u"ltd", 0, &projectRow},
        {0, 4, QNFilterContains, u"im", 0, &projectRow},
        {1, 1, QNFilterBegins, u"po", 0, &taskRow},
        // Start and finish are whole days.
        {1, 2, QNFilterEqual, u"", std::trunc(task->GetDesignStart()), &taskRow},
        {1, 3, QNFilterEqual, u"", std::trunc(task->GetDesignFinish()), &taskRow},
        {1, 5, QNFilterEqual, u"", 40.0, &taskRow},
        {1, 7, QNFilterEqual, u"", task->GetCost(), &taskRow},
        {1, 8, QNFilterEqual, u"", 120.0, &taskRow},
        {2, 1, QNFilterContains, u"ran", 0, &resourceRow},
        {2, 2, QNFilterEqual, u"", 1, &resourceRow},
        {2, 4, QNFilterBegins, u"si", 0, &resourceRow},
        {2, 5, QNFilterEnds, u".org", 0, &resourceRow},
        {2, 6, QNFilterContains, u"IRE", 0, &resourceRow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " column " << c.column);
        std::unique_ptr<CQNFilterItem> item = Item(c.type, c.column, c.condition);
        ASSERT_NE(item, nullptr);
        // The class to cast to follows from the item's value kind. Duration, cost and bool items
        // have no case here, so adding such a column to the table fails the test instead of
        // casting to the wrong class.
        switch (item->GetValueKind()) {
        case EQNFilterValueKind::String: static_cast<CQNFilterItemString&>(*item).SetValue(c.text); break;
        case EQNFilterValueKind::Double: static_cast<CQNFilterItemDouble&>(*item).SetValue(c.number); break;
        case EQNFilterValueKind::Integer: static_cast<CQNFilterItemInteger&>(*item).SetValue(static_cast<std::int32_t>(c.number)); break;
        default: FAIL();
        }
        EXPECT_TRUE(item->Test(*c.row, &context));
        // A value the field does not hold fails on the same row, so the item read this field.
        if (item->GetValueKind() == EQNFilterValueKind::String)
            static_cast<CQNFilterItemString&>(*item).SetValue(u"#");
        else
            item->SetCondition(QNFilterNotEqual);
        // No text in these rows contains "#", and each case that is not text uses equality, so
        // turning it into "not equal" must reject the very value that just passed.
        EXPECT_FALSE(item->Test(*c.row, &context));
    }
}

TEST(FilterCatalogue, FieldsInDialogOrderAndUnknownColumns)
{
    const auto columns = [](std::int32_t type) {
        std::vector<std::int32_t> ids;
        for (const SGTFilterField& field : GTGetFilterFields(type))
            ids.push_back(field.columnId);
        return ids;
    };
    EXPECT_EQ(columns(0), (std::vector<std::int32_t>{1, 2, 3, 4}));
    // The order is the dialog's and not that of the ids: column 9, whether there is a deadline,
    // comes just before column 6, its date.
    EXPECT_EQ(columns(1), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 9, 6, 7, 8}));
    EXPECT_EQ(columns(2), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
    // A type outside the three known ones yields an empty list and no error.
    EXPECT_TRUE(columns(3).empty());
    // A column the type does not have gives null, so callers have to check before using the item.
    // Project columns end at 4 and resource columns at 6.
    EXPECT_EQ(GTCreateFilterItem(0, 5), nullptr);
    EXPECT_EQ(GTCreateFilterItem(2, 7), nullptr);
    ASSERT_NE(GTCreateFilterItem(2, 3), nullptr);
    EXPECT_EQ(GTCreateFilterItem(2, 3)->GetValueKind(), EQNFilterValueKind::Cost);
    EXPECT_EQ(GTCreateFilterItem(1, 9)->GetColumnID(), 9);
}

// ---- the manager and the "Filters" section ----

using SharedStore = qn::test::SharedSettingsStore;

struct FilterSettings : ::testing::Test {
    qn::test::MemorySettingsStore store;
    CQNFilterManager manager;
    qn::test::FilterNoticeRecorder listener;

    void SetUp() override
    {
        SetAppPropertyKey(1, u"Vantrel Project 3");
        // Each archive may ask for its own store, yet all of them share the fixture's one. That is
        // how a second manager can load what the first one saved.
        SetSettingsStoreFactory([this](const std::u16string&) -> std::unique_ptr<IQNSettingsStore> {
            return std::make_unique<SharedStore>(store);
        });
        manager.AddListener(&listener);
    }
    // The factory's lambda points into this fixture and must not stay installed once the fixture
    // is gone.
    void TearDown() override
    {
        ReleaseAppProperties();
        SetSettingsStoreFactory(nullptr);
    }
    // The next archive sees a store made afresh.
    static void FreshSettings() { ReleaseAppProperties(); }

    std::optional<QNSettingValue> Value(const QNSettingsPath& key, std::u16string_view name)
    {
        return store.ReadValue(key, name);
    }

    // Builds an edit without conditions that is not marked as removed. An id of -1 asks Save for a
    // new filter, any other id names an existing one.
    static SQNFilterEdit Edit(std::int32_t id, std::u16string name, std::int32_t type, std::int32_t requirement)
    {
        SQNFilterEdit edit;
        edit.id = id;
        edit.name = std::move(name);
        edit.type = type;
        edit.requirement = requirement;
        return edit;
    }
};

TEST_F(FilterSettings, SaveWritesTheLayoutAndLoadReadsItBack)
{
    std::vector<SQNFilterEdit> list;
    list.push_back(Edit(-1, u"Late tasks", 1, 0));
    {
        auto name = GTCreateFilterItem(1, 1);
        name->SetCondition(QNFilterBegins);
        static_cast<CQNFilterItemString&>(*name).SetValue(u"Pour");
        auto duration = GTCreateFilterItem(1, 4);
        duration->SetCondition(QNFilterGreaterOrEqual);
        static_cast<CQNFilterItemDuration&>(*duration).SetValue(2.5, 3);
        auto deadline = GTCreateFilterItem(1, 9);
        deadline->SetCondition(QNFilterEqual);
        static_cast<CQNFilterItemBool&>(*deadline).SetValue(true);
        // Items are owned by the edit from here on, and their order in the list decides their Item
        // numbers in the settings.
        list[0].items.push_back(std::move(name));
        list[0].items.push_back(std::move(duration));
        list[0].items.push_back(std::move(deadline));
    }
    list.push_back(Edit(-1, u"Dear workers", 2, 1));
    {
        auto cost = GTCreateFilterItem(2, 3);
        cost->SetCondition(QNFilterGreater);
        static_cast<CQNFilterItemCost&>(*cost).SetValue(80.0, 2, true);
        auto type = GTCreateFilterItem(2, 2);
        type->SetCondition(QNFilterEqual);
        static_cast<CQNFilterItemInteger&>(*type).SetValue(1);
        list[1].items.push_back(std::move(cost));
        list[1].items.push_back(std::move(type));
    }
    list.push_back(Edit(-1, u"Empty", 0, 0));
    ASSERT_TRUE(manager.Save(list));

    // The layout, key by key.
    const QNSettingsPath root{u"Filters"};
    // Numbers are written as ints but stored unsigned, hence the u suffix on the expected values.
    EXPECT_EQ(Value(root, u"AmountOfFilters"), QNSettingValue(3u));
    const QNSettingsPath first{u"Filters", u"Filter0"};
    EXPECT_EQ(Value(first, u"FilterName"), QNSettingValue(std::u16string(u"Late tasks")));
    EXPECT_EQ(Value(first, u"Requirement"), QNSettingValue(0u));
    EXPECT_EQ(Value(first, u"FilterType"), QNSettingValue(1u));
    EXPECT_EQ(Value(first, u"AmountOfItems"), QNSettingValue(3u));
    EXPECT_EQ(Value({u"Filters", u"Filter0", u"Item0"}, u"StrValue"), QNSettingValue(std::u16string(u"Pour")));
    EXPECT_EQ(Value({u"Filters", u"Filter0", u"Item0"}, u"Condition"), QNSettingValue(6u));
    EXPECT_EQ(Value({u"Filters", u"Filter0", u"Item1"}, u"ColumnID"), QNSettingValue(4u));
    // A duration is split over two entries: its unit goes into IntValue, here 3, apart from the
    // amount 2.5.
    EXPECT_EQ(Value({u"Filters", u"Filter0", u"Item1"}, u"IntValue"), QNSettingValue(3u));
    // The third argument of the cost's SetValue, true here, is stored as 1.
    EXPECT_EQ(Value({u"Filters", u"Filter1", u"Item0"}, u"BoolValue"), QNSettingValue(1u));
    EXPECT_EQ(Value({u"Filters", u"Filter2"}, u"AmountOfItems"), QNSettingValue(0u));

    FreshSettings();
    // A second manager is used so that nothing left in the first can stand in for what was read.
    CQNFilterManager loaded;
    ASSERT_TRUE(loaded.Load());
    std::vector<std::u16string> names;
    for (CQNFilter* f = loaded.GetFirstFilter(); f; f = loaded.GetNextFilter(f))
        names.push_back(f->GetName());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Late tasks", u"Dear workers", u"Empty"}));
    const CQNFilter& tasks = *loaded.GetFilter(0);
    EXPECT_EQ(tasks.GetType(), 1);
    ASSERT_EQ(tasks.GetItems().size(), 3u);
    // The cast holds only if loading picked the item class from the filter type and column, here
    // type 1 and column 4, and kept the items in order.
    const auto& duration = static_cast<const CQNFilterItemDuration&>(*tasks.GetItems()[1]);
    EXPECT_EQ(duration.GetAmount(), 2.5);
    EXPECT_EQ(duration.GetUnit(), 3);
    EXPECT_EQ(duration.GetCondition(), QNFilterGreaterOrEqual);
    const CQNFilter& workers = *loaded.GetFilter(1);
    EXPECT_EQ(workers.GetRequirement(), 1);
    const auto& cost = static_cast<const CQNFilterItemCost&>(*workers.GetItems()[0]);
    EXPECT_EQ(cost.GetAmount(), 80.0);
    EXPECT_TRUE(cost.GetWorker());
    EXPECT_EQ(static_cast<const CQNFilterItemInteger&>(*workers.GetItems()[1]).GetValue(), 1);
    EXPECT_EQ(loaded.GetFiltersOfType(2).size(), 1u);
    EXPECT_EQ(loaded.GetFiltersOfType(2)[0], &workers);
}

TEST_F(FilterSettings, SaveAnnouncesOncePerFilterEvenWithoutConditions)
{
    // Neither creating a filter directly nor setting its type sends a notice, so the three
    // expected below all come from Save.
    CQNFilter& existing = manager.CreateFilter(); // id 0
    CQNFilter& removed = manager.CreateFilter();  // id 1
    existing.SetType(GTViewTasks);
    removed.SetType(GTViewTasks);
    std::vector<SQNFilterEdit> list;
    list.push_back(Edit(0, u"Changed, no conditions", 1, 0));
    list.push_back(Edit(1, u"", 1, 0));
    list.back().removed = true;
    list.push_back(Edit(-1, u"New, no conditions", 1, 0));
    ASSERT_TRUE(manager.Save(list));
    // One notice per edit, in list order: 2 for changed, 1 for deleted, 0 for new. The new filter
    // is announced with id -1.
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {{2, 0}, {1, 1}, {0, -1}};
    EXPECT_EQ(listener.heard, expected);
    // The removed filter is not counted: three edits leave two filters in the settings.
    EXPECT_EQ(Value({u"Filters"}, u"AmountOfFilters"), QNSettingValue(2u));
    EXPECT_EQ(manager.GetFilter(1), nullptr);
    ASSERT_NE(manager.GetFilter(2), nullptr);
    // Save writes the new id back into the caller's list, so the caller can tell which filter its
    // -1 became.
    EXPECT_EQ(list[2].id, 2);

    listener.heard.clear();
    manager.DeleteFilter(1); // already gone
    EXPECT_TRUE(listener.heard.empty());
}

TEST_F(FilterSettings, ADamagedSectionLoadsNoFilterAtAll)
{
    struct Case {
        const char* name;
        // Called with Filter1 open and its name and requirement written, so each case decides how
        // the rest of that section looks.
        std::function<void(CQNPreferencesArch&)> damage; // in the section of the second filter
    } cases[] = {
        {"no FilterType", [](CQNPreferencesArch&) {}},
        {"unknown column", [](CQNPreferencesArch& a) {
             a.WriteInt(u"FilterType", 0);
             a.WriteInt(u"AmountOfItems", 1);
             a.OpenSection(u"Item0");
             // Filter type 0 has columns 1 to 4, so 7 names no field even though the rest of the
             // item is complete.
             a.WriteInt(u"ColumnID", 7);
             a.WriteInt(u"Condition", 2);
             a.WriteDouble(u"DoubleValue", 1.0);
         }},
        {"missing value", [](CQNPreferencesArch& a) {
             a.WriteInt(u"FilterType", 0);
             a.WriteInt(u"AmountOfItems", 1);
             a.OpenSection(u"Item0");
             // Column 1 of type 0 is a text field, and its StrValue is left out on purpose.
             a.WriteInt(u"ColumnID", 1);
             a.WriteInt(u"Condition", 6);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in place, because the factory's lambda refers to this very object.
        store = qn::test::MemorySettingsStore();
        FreshSettings();
        {
            // The inner block ends the archive's life before the settings are released and read
            // again, even though the damaged sections are still open at that point.
            CQNPreferencesArch a(false);
            ASSERT_TRUE(a.OpenSection(u"Filters"));
            a.WriteInt(u"AmountOfFilters", 2);
            ASSERT_TRUE(a.OpenSection(u"Filter0"));
            a.WriteString(u"FilterName", u"good");
            a.WriteInt(u"Requirement", 0);
            a.WriteInt(u"FilterType", 1);
            // Filter0 is complete, so a load that kept what it had read before the damage would
            // leave this filter behind.
            a.WriteInt(u"AmountOfItems", 0);
            a.CloseSection();
            ASSERT_TRUE(a.OpenSection(u"Filter1"));
            a.WriteString(u"FilterName", u"bad");
            a.WriteInt(u"Requirement", 0);
            c.damage(a);
        }
        FreshSettings();
        // Gives the manager a filter beforehand, so the checks below also show that a failed load
        // discards what was there.
        manager.CreateFilter();
        EXPECT_FALSE(manager.Load());
        EXPECT_EQ(manager.GetFirstFilter(), nullptr);
        EXPECT_EQ(manager.CreateFilter().GetID(), 0); // ids start again
    }
}

TEST_F(FilterSettings, NoSectionNoFilters)
{
    // A missing section is not damage: loading succeeds and leaves the manager empty, as on a
    // first start.
    EXPECT_TRUE(manager.Load());
    EXPECT_EQ(manager.GetFirstFilter(), nullptr);
}

} // namespace filter_test
