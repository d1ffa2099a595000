#include "kernel/QNCowList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using List = CQNCowList<std::int32_t>;

TEST(CowList, MatchesAVectorUnderRandomEditsAndKeepsOldCopies)
{
    std::mt19937 random(12345);
    List list;
    std::vector<std::int32_t> model;
    std::vector<std::pair<List, std::vector<std::int32_t>>> snapshots;
    for (int step = 0; step < 6000; ++step) {
        const auto pick = [&](std::size_t n) { return n ? random() % n : 0; };
        const int op = static_cast<int>(random() % 10);
        const auto value = static_cast<std::int32_t>(random() % 1000);
        if (op < 4 || model.empty()) {
            const std::size_t at = pick(model.size() + 1);
            list.insert(at, value);
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), value);
        } else if (op < 7) {
            const std::size_t at = pick(model.size());
            list.erase(at);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (op < 9) {
            const std::size_t at = pick(model.size());
            list.set(at, value);
            model[at] = value;
        } else {
            list.push_back(value);
            model.push_back(value);
        }
        if (step % 500 == 0)
            snapshots.emplace_back(list, model);
    }
    EXPECT_EQ(list.ToVector(), model);
    for (const auto& [copy, expected] : snapshots)
        EXPECT_EQ(copy.ToVector(), expected);
    for (std::size_t i = 0; i < model.size(); i += 97)
        EXPECT_EQ(list[i], model[i]);
}

TEST(CowList, EqualityByContentsWhateverTheShape)
{
    List built;
    for (int i = 0; i < 1000; ++i)
        built.push_back(i);
    List inserted;
    for (int i = 999; i >= 0; --i)
        inserted.insert(0, i);
    EXPECT_TRUE(built == inserted);
    List edited = built;
    EXPECT_TRUE(edited.SharesWith(built));
    edited.set(500, -1);
    EXPECT_FALSE(edited == built);
    EXPECT_FALSE(edited.SharesWith(built));
    edited.set(500, 500); // same values again, different nodes
    EXPECT_TRUE(edited == built);
    EXPECT_FALSE((List{1, 2} == List{1, 2, 3}));
    EXPECT_TRUE(List{} == List{});
}

TEST(CowList, EdgeIndexes)
{
    List list{1, 2, 3};
    list.erase(7);  // out of range: nothing
    list.set(3, 9); // out of range: nothing
    list.insert(99, 4); // past the end appends
    EXPECT_EQ(list.ToVector(), (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(list.IndexOf(3), 2u);
    EXPECT_EQ(list.IndexOf(8), list.size());
    while (!list.empty())
        list.pop_back();
    EXPECT_EQ(list.begin(), list.end());
    list.pop_back(); // empty: nothing
}

} // namespace

#include "kernel/QNStateUndoManager.h"

namespace {

struct ListFields {
    CQNCowList<std::int32_t> items;
    bool operator==(const ListFields&) const = default;
};
using ListProp = CQNStateRecordT<ListFields>;

class ListHolder : public CQNStateUndoObject {
public:
    using CQNStateUndoObject::CQNStateUndoObject;
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<ListProp>(); }
};

TEST(CowListRecord, HistoryStepsShareTheListAndRestoreIt)
{
    CQNStateUndoManager undo;
    undo.BeginUpdate();
    auto* holder = new ListHolder(&undo); // the manager destroys what it still tracks
    for (std::int32_t i = 0; i < 1000; ++i)
        holder->GetStateT<ListProp>()->items.push_back(i);
    undo.EndUpdate();
    // The fresh current record shares the committed record's list until it is written.
    EXPECT_TRUE(static_cast<const ListProp*>(holder->GetCommittedRecord())->items.SharesWith(
        holder->ReadStateT<ListProp>()->items));
    for (std::int32_t step = 0; step < 3; ++step) {
        undo.BeginUpdate();
        holder->GetStateT<ListProp>()->items.push_back(-step);
        undo.EndUpdate();
    }
    EXPECT_EQ(undo.GetUndoCount(), 4);
    undo.Undo();
    undo.Undo();
    EXPECT_EQ(holder->ReadStateT<ListProp>()->items.size(), 1001u);
    EXPECT_EQ(holder->ReadStateT<ListProp>()->items.back(), 0);
    undo.Redo();
    EXPECT_EQ(holder->ReadStateT<ListProp>()->items.back(), -1);
}

} // namespace
