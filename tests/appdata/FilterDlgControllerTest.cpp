// The Filters dialog's controller without Qt: it fills its records from the filter manager,
// saves them into the manager and the "Filters" section, read back by the manager's own
// reader, and applies the marked filter to its view.
#include "appdata/GTFilterCatalogue.h"
#include "appdata/GTFilterDlgController.h"
#include "appdata/GTFilterGridData.h"
#include "appdata/GTViewKind.h"
#include "appdata/QNFilterManager.h"
#include "framework/QNAppProperty.h"
#include "tests/appdata/FilterNoticeRecorder.h"
#include "tests/support/MemorySettingsStore.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace filter_dlg_controller_test {

// A view that records the filters it is given.
struct Target : IGTFilterTarget {
    void SetFilter(std::int32_t filterId) override { applied.push_back(filterId); }
    std::vector<std::int32_t> applied;
};

// The members are declared so that the store outlives the manager and controller, which are
// destroyed first.
struct FilterController : ::testing::Test {
    qn::test::MemorySettingsStore store;
    CQNFilterManager manager;
    CGTFilterDlgController controller;
    qn::test::FilterNoticeRecorder listener;

    void SetUp() override
    {
        SetAppPropertyKey(1, u"Vantrel Project 3");
        // Every store the factory makes is a new wrapper over the fixture's one store, so what a
        // save writes can still be read through it afterwards. The lambda captures this, so
        // TearDown has to remove it before the fixture goes away.
        SetSettingsStoreFactory([this](const std::u16string&) -> std::unique_ptr<IQNSettingsStore> {
            return std::make_unique<qn::test::SharedSettingsStore>(store);
        });
        controller.ResetData();
        manager.AddListener(&listener);
    }
    void TearDown() override
    {
        ReleaseAppProperties();
        SetSettingsStoreFactory(nullptr);
    }
    // The returned reference is to the manager's own filter. Tests keep using it after adding more
    // filters, so a filter must not move when others are created.
    CQNFilter& Add(std::u16string name, std::int32_t type)
    {
        CQNFilter& filter = manager.CreateFilter();
        filter.SetName(std::move(name));
        filter.SetType(type);
        return filter;
    }
    // Hands out the controller's own map, keyed by filter id, so an edit made through it is
    // exactly what SaveFilters sees.
    std::map<std::int32_t, SGTFilterRecord>& Records() { return controller.GetData()->GetFilters(); }
    // A missing entry comes back as an empty optional, which equals no value, so a plain EXPECT_EQ
    // also catches it.
    std::optional<QNSettingValue> Value(const QNSettingsPath& key, std::u16string_view name)
    {
        return store.ReadValue(key, name);
    }
};

TEST_F(FilterController, FillsOneRecordPerFilterWithItsConditions)
{
    CQNFilter& late = Add(u"Late", GTViewTasks);
    late.SetRequirement(1);
    auto duration = GTCreateFilterItem(GTViewTasks, 4);
    duration->SetCondition(QNFilterGreater);
    // The cast is unchecked: it relies on the catalogue making a duration item for task column 4.
    // The other casts in this test rest on their type and column in the same way.
    static_cast<CQNFilterItemDuration&>(*duration).SetValue(2.0, 3);
    late.AddItem(std::move(duration));
    CQNFilter& workers = Add(u"Workers", GTViewResources);
    auto cost = GTCreateFilterItem(GTViewResources, 3);
    cost->SetCondition(QNFilterLess);
    static_cast<CQNFilterItemCost&>(*cost).SetValue(80.0, 2, true);
    workers.AddItem(std::move(cost));
    auto type = GTCreateFilterItem(GTViewResources, 2);
    type->SetCondition(QNFilterEqual);
    static_cast<CQNFilterItemInteger&>(*type).SetValue(1);
    workers.AddItem(std::move(type));

    controller.SetFilters(&manager);
    ASSERT_TRUE(controller.GetData()->IsValid());
    ASSERT_EQ(Records().size(), 2u);
    const SGTFilterRecord& first = Records().at(late.GetID());
    EXPECT_EQ(first.name, u"Late");
    EXPECT_EQ(first.requirement, 1);
    ASSERT_EQ(first.conditions.size(), 1u);
    EXPECT_EQ(first.conditions[0].valueType, GTFilterValueDuration);
    EXPECT_EQ(first.conditions[0].durationAmount, 2.0);
    EXPECT_EQ(first.conditions[0].durationUnit, 3);
    const SGTFilterRecord& second = Records().at(workers.GetID());
    ASSERT_EQ(second.conditions.size(), 2u);
    // The record's value type says more than the item's class: a cost item becomes a cost rate,
    // and the integer item of resource column 2 becomes a resource type. Conditions keep the order
    // in which the items were added.
    EXPECT_EQ(second.conditions[0].valueType, GTFilterValueCostRate);
    EXPECT_EQ(second.conditions[0].costAmount, 80.0);
    EXPECT_TRUE(second.conditions[0].costFlag);
    EXPECT_EQ(second.conditions[1].valueType, GTFilterValueResourceType);
    EXPECT_EQ(second.conditions[1].integer, 1);
}

TEST_F(FilterController, SaveCreatesRenamesAndDeletesAndWritesNoGaps)
{
    CQNFilter& keep = Add(u"Keep", GTViewTasks);      // id 0
    Add(u"Drop", GTViewTasks);                         // id 1
    CQNFilter& gone = Add(u"Gone meanwhile", GTViewProjects); // id 2
    controller.SetFilters(&manager);
    // Deleted after the records were filled, so record 2 now names a filter the manager no longer
    // has. Saving must skip it without a notice.
    manager.DeleteFilter(gone.GetID());
    // Drops the notice of the deletion above, leaving only those of the save.
    listener.heard.clear();

    Records().at(0).name = u"Kept";
    SGTFilterCondition name = GTNewFilterCondition();
    name.text = u"Pour";
    SGTFilterCondition unknown = GTNewFilterCondition();
    unknown.columnId = 42; // no such task column: never reaches the settings
    // The unknown condition sits in the middle so that a gap would show: the two good ones must be
    // stored as Item0 and Item1, not Item0 and Item2.
    Records().at(0).conditions = {name, unknown, name};
    Records().at(1).deleted = true;
    SGTFilterRecord added;
    // An id of -1 marks a filter that does not exist yet. The manager gives it id 3 at the save,
    // because 0 to 2 were handed out and deleted ids are not used again.
    added.id = -1;
    added.name = u"New Filter 1";
    added.type = GTViewResources;
    added.apply = true;
    Records()[3] = added;

    controller.SaveFilters(manager);

    // The same object is changed in place, so references to it survive a save.
    EXPECT_EQ(manager.GetFilter(0), &keep);
    EXPECT_EQ(keep.GetName(), u"Kept");
    EXPECT_EQ(keep.GetItems().size(), 2u);
    EXPECT_EQ(manager.GetFilter(1), nullptr);
    EXPECT_EQ(manager.GetFilter(2), nullptr) << "a filter that left the manager is not made again";
    ASSERT_NE(manager.GetFilter(3), nullptr);
    EXPECT_EQ(manager.GetFilter(3)->GetType(), GTViewResources);
    EXPECT_EQ(controller.GetApplyId(), 3) << "the new filter's id, given at the save";
    // Pairs of code and id in record order: 2 for the changed filter 0, 1 for the deleted filter
    // 1, and 0 for the new one, announced with -1 and not with its id 3.
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {{2, 0}, {1, 1}, {0, -1}};
    EXPECT_EQ(listener.heard, expected);

    // Apply makes the marked filter the view's and announces it.
    Target view;
    // Without a view this call gives no filter to anyone; the single 3 in view.applied comes from
    // the second call.
    controller.Apply();
    controller.SetViewController(&view);
    controller.Apply();
    EXPECT_EQ(view.applied, (std::vector<std::int32_t>{3}));
    EXPECT_EQ(listener.heard.back(), (std::pair<std::int32_t, std::int32_t>{2, 3}));

    EXPECT_EQ(Value({u"Filters"}, u"AmountOfFilters"), QNSettingValue(2u));
    EXPECT_EQ(Value({u"Filters", u"Filter0"}, u"FilterName"), QNSettingValue(std::u16string(u"Kept")));
    EXPECT_EQ(Value({u"Filters", u"Filter0"}, u"AmountOfItems"), QNSettingValue(2u));
    // Section numbers count the filters written, not their ids, so the filter with id 3 lands in
    // Filter1.
    EXPECT_EQ(Value({u"Filters", u"Filter1"}, u"FilterName"), QNSettingValue(std::u16string(u"New Filter 1")));
    std::vector<std::u16string> entries;
    ASSERT_TRUE(store.ValueNames({u"Filters", u"Filter0", u"Item1"}, entries));
    EXPECT_EQ(entries, (std::vector<std::u16string>{u"ColumnID", u"Condition", u"StrValue"}));

    // The reader takes every filter back.
    ReleaseAppProperties();
    // Loading numbers the filters from 0 again, so the filter saved under id 3 comes back as 1.
    // Ids do not last beyond one manager.
    CQNFilterManager loaded;
    ASSERT_TRUE(loaded.Load());
    ASSERT_NE(loaded.GetFilter(0), nullptr);
    EXPECT_EQ(loaded.GetFilter(0)->GetName(), u"Kept");
    ASSERT_NE(loaded.GetFilter(1), nullptr);
    EXPECT_EQ(loaded.GetFilter(1)->GetName(), u"New Filter 1");
}

TEST_F(FilterController, SavingNoFiltersWritesZero)
{
    Add(u"Only", GTViewTasks);
    controller.SetFilters(&manager);
    Records().at(0).deleted = true;
    controller.SaveFilters(manager);
    EXPECT_EQ(Value({u"Filters"}, u"AmountOfFilters"), QNSettingValue(0u));
    // With a count of zero no filter section is written at all, and with no record marked the
    // apply id stays -1.
    EXPECT_FALSE(store.HasKey({u"Filters", u"Filter0"}));
    EXPECT_EQ(manager.GetFirstFilter(), nullptr);
    EXPECT_EQ(controller.GetApplyId(), -1);
}

} // namespace filter_dlg_controller_test
