/*
 * Checks the copy-on-write map against std::map and then inside undo records. Edits made one at a
 * time serve as the reference for the calls that work on many entries: building from a list,
 * erasing sorted keys and inserting a batch must each give an equal map. Copies made before an
 * edit are compared again afterwards, since they share nodes with the edited map and must not
 * change. The last part undoes and redoes erasures in a map held by a state record.
 */
#include "kernel/QNCowMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using Map = CQNCowMap<std::int32_t, std::int32_t>;
using Reference = std::map<std::int32_t, std::int32_t>;

// A std::map drops a repeated key and sorts the rest, so this comparison cannot see duplicates or
// a wrong order. The tests check size() and the key order separately for that reason.
Reference Contents(const Map& map)
{
    Reference out;
    for (const auto& [key, value] : map)
        out.emplace(key, value);
    return out;
}

// Keeps the keys in the order the map walks them, which lets the caller check that the walk is
// ascending.
std::vector<std::int32_t> Keys(const Map& map)
{
    std::vector<std::int32_t> keys;
    for (const auto& entry : map)
        keys.push_back(entry.first);
    return keys;
}

TEST(CowMap, MatchesAStdMapUnderRandomEditsAndKeepsOldCopies)
{
    std::mt19937 random(4242);
    Map map;
    Reference model;
    std::vector<std::pair<Map, Reference>> snapshots;
    for (int step = 0; step < 20000; ++step) {
        // Keys run from -500 to 2499, so 20000 steps meet many of them again. With only 7 values,
        // some assignments write the value already there.
        const auto key = static_cast<std::int32_t>(random() % 3000) - 500;
        const auto value = static_cast<std::int32_t>(random() % 7);
        if (random() % 3 == 0) {
            // The map's erase returns whether the key was there, while std::map returns the number
            // erased, hence the comparison with 1.
            EXPECT_EQ(map.erase(key), model.erase(key) == 1);
        } else {
            map.insert_or_assign(key, value);
            model[key] = value;
        }
        // Takes 20 versions, at steps 0 to 19000.
        if (step % 1000 == 0)
            snapshots.emplace_back(map, model);
    }
    EXPECT_EQ(Contents(map), model);
    EXPECT_EQ(map.size(), model.size());
    for (const auto& [copy, expected] : snapshots) {
        EXPECT_EQ(Contents(copy), expected);
        EXPECT_EQ(copy.size(), expected.size());
    }
    // The probes start below the lowest possible key and end above the highest, so misses outside
    // the range are tested as well as gaps within it.
    for (std::int32_t key = -600; key < 2600; key += 13) {
        const auto it = model.find(key);
        const std::int32_t* found = map.find(key);
        ASSERT_EQ(found != nullptr, it != model.end()) << key;
        if (found) {
            EXPECT_EQ(*found, it->second);
        }
    }
    const std::vector<std::int32_t> keys = Keys(map);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

TEST(CowMap, EqualityByContentsWhateverTheHistory)
{
    std::vector<std::int32_t> keys(2000);
    std::iota(keys.begin(), keys.end(), 0);
    Map ascending;
    for (std::int32_t k : keys)
        ascending.insert_or_assign(k, k * 2);
    std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
    Map shuffled;
    for (std::int32_t k : keys)
        shuffled.insert_or_assign(k, k * 2);
    shuffled.insert_or_assign(5000, 1);
    // Adding a key and erasing it again must leave no trace that equality could notice.
    shuffled.erase(5000);
    EXPECT_TRUE(ascending == shuffled);
    // The two maps are equal without sharing, so the comparison above had to go by contents.
    EXPECT_FALSE(ascending.SharesWith(shuffled));

    Map edited = ascending;
    EXPECT_TRUE(edited.SharesWith(ascending));
    edited.insert_or_assign(700, 1400); // the value it has: nothing is copied
    EXPECT_TRUE(edited.SharesWith(ascending));
    edited.insert_or_assign(700, -1);
    EXPECT_FALSE(edited == ascending);
    // The write to edited replaced what it shared, so the original still holds 1400.
    EXPECT_EQ(*ascending.find(700), 1400);
    // Putting the old value back makes the maps equal again by contents, even though the earlier
    // write parted them.
    edited.insert_or_assign(700, 1400);
    EXPECT_TRUE(edited == ascending);
    edited.erase(3);
    EXPECT_FALSE(edited == ascending);
    EXPECT_TRUE(ascending.contains(3));

    Map a, b;
    a.insert_or_assign(1, 1);
    b.insert_or_assign(2, 1);
    EXPECT_FALSE(a == b); // same size, other key
    EXPECT_TRUE(Map() == Map());
    EXPECT_FALSE(a == Map());
}

TEST(CowMap, EmptyAndMissingKeys)
{
    Map map;
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.begin(), map.end());
    EXPECT_EQ(map.find(1), nullptr);
    EXPECT_FALSE(map.erase(1));
    map.insert_or_assign(1, 10);
    EXPECT_FALSE(map.erase(2));
    EXPECT_EQ(map.size(), 1u);
    EXPECT_TRUE(map.erase(1));
    EXPECT_TRUE(map.empty());
}

TEST(CowMap, SortedKeysAtScale)
{
    // Ascending ids are what the row maps see; with priorities taken from the key order the
    // tree would be a list and the recursive walks would run 200,000 deep.
    Map map;
    for (std::int32_t k = 0; k < 200000; ++k)
        map.insert_or_assign(k, k);
    Map copy = map;
    // The same key is erased from the copy and from the original separately, so the maps differ
    // after the first erase and are equal again after the second.
    copy.erase(100000);
    EXPECT_EQ(copy.size() + 1, map.size());
    EXPECT_FALSE(copy == map);
    map.erase(100000);
    EXPECT_TRUE(copy == map);
}

// A map built at once from a load's entries is the one inserting them one by one gives: the
// same entries, the last of a repeated key, and the same shape (equality walks it node by node,
// sizes included), so later edits and comparisons with edited copies behave alike.
TEST(CowMap, BuiltFromEntriesEqualsInsertingThemOneByOne)
{
    std::mt19937 random(99);
    std::vector<std::pair<std::int32_t, std::int32_t>> ascending, shuffledWithRepeats, descending;
    for (std::int32_t k = 0; k < 3000; ++k)
        ascending.emplace_back(k * 3, k);
    // 3000 draws from 1000 keys must repeat at least 2000 times. The value is the draw number, so
    // it tells which of the repeated entries was kept.
    for (int i = 0; i < 3000; ++i)
        shuffledWithRepeats.emplace_back(static_cast<std::int32_t>(random() % 1000), i);
    descending.assign(ascending.rbegin(), ascending.rend());
    const std::vector<std::pair<std::int32_t, std::int32_t>> cases[] = {
        {}, {{5, 1}}, {{5, 1}, {5, 2}}, ascending, shuffledWithRepeats, descending};
    for (const auto& entries : cases) {
        SCOPED_TRACE(entries.size());
        Map expected;
        for (const auto& [key, value] : entries)
            expected.insert_or_assign(key, value);
        Map built = Map::FromEntries(entries);
        EXPECT_TRUE(built == expected);
        EXPECT_EQ(Contents(built), Contents(expected));
        EXPECT_EQ(built.size(), expected.size());
        // The edits go on from both maps to show that a built one behaves like the other
        // afterwards. Key -1 is new in each case and lies below all the rest, while key 3 is
        // present in some cases and absent in others.
        built.insert_or_assign(-1, 0);
        expected.insert_or_assign(-1, 0);
        built.erase(3);
        expected.erase(3);
        EXPECT_TRUE(built == expected);
    }
}

// Erasing a sorted list of keys in one walk leaves what erasing them one at a time leaves,
// and the map it was copied from keeps every entry.
TEST(CowMap, ErasingSortedKeysAtOnceEqualsErasingEachInTurn)
{
    // Holds the even keys 0 to 4998, which makes 2500 entries, so each odd key is known to be
    // absent.
    Map map;
    for (std::int32_t k = 0; k < 5000; k += 2)
        map.insert_or_assign(k, k + 1);
    std::vector<std::int32_t> every;
    for (std::int32_t k = -10; k < 5010; ++k)
        every.push_back(k);
    std::vector<std::int32_t> random;
    // Keys are visited in ascending order and about one in five is kept, so the list is sorted as
    // erase_sorted needs it.
    std::mt19937 draw(99);
    for (std::int32_t k = 0; k < 5000; ++k)
        if (draw() % 5 == 0)
            random.push_back(k);
    // The keys of each case are in ascending order, which the call under test relies on.
    struct Case {
        const char* name;
        std::vector<std::int32_t> keys;
    } const cases[] = {
        {"none", {}},
        {"absent keys only", {-3, 1, 4999, 7001}},
        {"one", {2500}},
        {"first and last", {0, 4998}},
        {"a fifth at random, present or not", random},
        {"every key and more", every},
    };
    const Reference before = Contents(map);
    for (const Case& c : cases) {
        Map oneByOne = map;
        // Counts the keys that were really there, as erase_sorted must return that number and not
        // the length of the list. For the absent keys it is 0.
        std::size_t present = 0;
        for (std::int32_t k : c.keys)
            present += oneByOne.erase(k) ? 1 : 0;
        Map atOnce = map;
        EXPECT_EQ(atOnce.erase_sorted(c.keys), present) << c.name;
        EXPECT_TRUE(atOnce == oneByOne) << c.name;
        EXPECT_EQ(Contents(atOnce), Contents(oneByOne)) << c.name;
        EXPECT_EQ(atOnce.size(), oneByOne.size()) << c.name;
        // When no key is present, nothing may be copied and the map must still share with its
        // source. One real erase is enough to part them.
        EXPECT_EQ(atOnce.SharesWith(map), present == 0) << c.name;
        EXPECT_EQ(Contents(map), before) << c.name;
    }
}

// Entering a batch at once leaves what inserting each entry in turn leaves, whether the batch
// is small against the map (entered one by one) or large (the map made anew), and the map it
// was copied from keeps its entries.
TEST(CowMap, InsertingManyAtOnceEqualsInsertingEachInTurn)
{
    Map map;
    for (std::int32_t k = 0; k < 5000; k += 2)
        map.insert_or_assign(k, k + 1);
    std::vector<std::pair<std::int32_t, std::int32_t>> fresh, mixed;
    // The odd keys 5001 to 7999, 1500 entries that all lie above the keys of the map.
    for (std::int32_t k = 5001; k < 8000; k += 2)
        fresh.emplace_back(k, -k);
    std::mt19937 draw(7);
    // Keys run from -100 to 5899, so some fall outside the map on either side, some hit its even
    // keys and some its odd gaps. The draw number as value shows which repeat was entered last.
    for (int i = 0; i < 2000; ++i)
        mixed.emplace_back(static_cast<std::int32_t>(draw() % 6000) - 100, i);
    struct Case {
        const char* name;
        std::vector<std::pair<std::int32_t, std::int32_t>> entries;
    } const cases[] = {
        {"none", {}},
        {"one new key", {{5001, 1}}},
        {"one present key given another value", {{2500, -1}}},
        {"a key twice: the last counts", {{7, 1}, {7, 2}}},
        {"many new keys above the map", fresh},
        {"many keys at random, present, new and repeated", mixed},
    };
    // Each case runs twice, since a batch that is small against the 2500 entries is large against
    // an empty map.
    for (const bool empty : {false, true}) {
        const Map start = empty ? Map() : map;
        const Reference before = Contents(start);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (empty ? ", into an empty map" : ""));
            Map oneByOne = start;
            for (const auto& [key, value] : c.entries)
                oneByOne.insert_or_assign(key, value);
            Map atOnce = start;
            // Entries count in the order given, so the batch {7, 1}, {7, 2} must leave 2 under key
            // 7, as the loop above does.
            atOnce.insert_many(c.entries);
            EXPECT_TRUE(atOnce == oneByOne);
            EXPECT_EQ(Contents(atOnce), Contents(oneByOne));
            EXPECT_EQ(atOnce.size(), oneByOne.size());
            EXPECT_EQ(Contents(start), before);
        }
    }
}

} // namespace

#include "kernel/QNStateUndoManager.h"

namespace {

struct MapFields {
    CQNCowMap<std::int32_t, std::int32_t> items;
    bool operator==(const MapFields&) const = default;
};
using MapProp = CQNStateRecordT<MapFields>;

class MapHolder : public CQNStateUndoObject {
public:
    using CQNStateUndoObject::CQNStateUndoObject;
    // Makes the kind of record that GetStateT and ReadStateT are asked for below. The types must
    // match.
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<MapProp>(); }
};

TEST(CowMapRecord, UndoAndRedoRestoreTheMap)
{
    CQNStateUndoManager undo;
    undo.BeginUpdate();
    auto* holder = new MapHolder(&undo); // the manager destroys what it still tracks
    for (std::int32_t i = 0; i < 1000; ++i)
        holder->GetStateT<MapProp>()->items.insert_or_assign(i, i);
    undo.EndUpdate();
    // After the update ends, the current record and the committed one hold the same map without a
    // copy of its entries.
    EXPECT_TRUE(static_cast<const MapProp*>(holder->GetCommittedRecord())->items.SharesWith(
        holder->ReadStateT<MapProp>()->items));
    // Erases keys 0, 1 and 2, each in an update of its own, so each can be undone alone.
    for (std::int32_t step = 0; step < 3; ++step) {
        undo.BeginUpdate();
        holder->GetStateT<MapProp>()->items.erase(step);
        undo.EndUpdate();
    }
    undo.Undo();
    undo.Undo();
    // Two undos bring back key 2 and then key 1. Only key 0 is still missing, which leaves 1000 -
    // 1 = 999 entries.
    EXPECT_EQ(holder->ReadStateT<MapProp>()->items.size(), 999u);
    EXPECT_TRUE(holder->ReadStateT<MapProp>()->items.contains(1));
    // Redo repeats the earliest undone step, the erasure of key 1.
    undo.Redo();
    EXPECT_FALSE(holder->ReadStateT<MapProp>()->items.contains(1));
}

} // namespace
