/*
 * Checks the copy-on-write list against plain vectors and then inside undo records. A copy shares
 * its nodes with the source until one of them is edited, so the tests keep copies from before the
 * edits and compare them afterwards. They also cover building a list in one go, finding the
 * difference between two versions, and calls with indexes out of range. The last part stores a
 * list in a state record, where each history step holds its own version.
 */
#include "kernel/QNCowList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace {

using List = CQNCowList<std::int32_t>;

TEST(CowList, MatchesAVectorUnderRandomEditsAndKeepsOldCopies)
{
    // A fixed seed makes each run repeat the same edits, so a failure can be reproduced.
    std::mt19937 random(12345);
    List list;
    std::vector<std::int32_t> model;
    // Each list copy is kept with the vector it must still equal after all later edits.
    std::vector<std::pair<List, std::vector<std::int32_t>>> snapshots;
    for (int step = 0; step < 6000; ++step) {
        // Gives 0 for an empty range, since a remainder by zero is undefined.
        const auto pick = [&](std::size_t n) { return n ? random() % n : 0; };
        const int op = static_cast<int>(random() % 10);
        const auto value = static_cast<std::int32_t>(random() % 1000);
        // Of ten draws, four insert, three erase, two replace and one appends. An empty list is
        // forced to insert, so erase and set below have an entry to work on.
        if (op < 4 || model.empty()) {
            // The extra 1 allows an insert at the end, at index size().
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
        // Taken at steps 0, 500 and so on up to 5500, which makes 12 versions.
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
    // Inserting 999 down to 0 at the front gives the same sequence as appending 0 to 999, but
    // through a different run of edits. Equality must depend on the entries alone.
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
    // A value that is not found gives size(), one past the last index, so callers must compare
    // with size() and not with -1.
    EXPECT_EQ(list.IndexOf(8), list.size());
    while (!list.empty())
        list.pop_back();
    EXPECT_EQ(list.begin(), list.end());
    list.pop_back(); // empty: nothing
}

// A list built whole (a load's) holds what one built entry by entry holds, keeps each entry
// where it was written (a reference queued for re-linking there must not move), and takes
// edits at every size around the node limits like any other list.
TEST(CowList, BuiltWholeMatchesOneBuiltEntryByEntry)
{
    // The sizes step across 64 and 2048 by one on each side, and also take in the empty list and a
    // much larger one.
    for (const std::size_t count : {0u, 1u, 63u, 64u, 65u, 2047u, 2048u, 2049u, 2113u, 70000u}) {
        std::vector<std::int32_t> model(count);
        // 1009 is prime, so the values repeat only after 1009 entries and neighbours differ. An
        // entry in the wrong place shows up in the comparison.
        for (std::size_t i = 0; i < count; ++i)
            model[i] = static_cast<std::int32_t>(i * 7 % 1009);
        // The address of each entry as the callback saw it, to be compared with its address in the
        // finished list.
        std::vector<const std::int32_t*> written(count);
        List built = List::Build(count, [&](std::int32_t& entry, std::size_t i) {
            entry = model[i];
            written[i] = &entry;
        });
        List fromRange(model.begin(), model.end());
        EXPECT_EQ(built.ToVector(), model) << count;
        EXPECT_EQ(fromRange.ToVector(), model) << count;
        EXPECT_TRUE(built == fromRange) << count;
        // Takes about 50 samples from a large list and each entry of a small one. For 70000 the
        // stride is 1 + 1400 = 1401. This has to run before the edits below, which may copy nodes
        // and so move entries.
        for (std::size_t i = 0; i < count; i += 1 + count / 50)
            EXPECT_EQ(&built[i], written[i]) << count << " at " << i;

        // Shares its nodes with built at this point, so it shows whether the 400 edits reach an
        // older version.
        const List before = built;
        std::mt19937 random(static_cast<unsigned>(count));
        for (int step = 0; step < 400; ++step) {
            const std::size_t at = model.empty() ? 0 : random() % model.size();
            // Each third step erases, unless the list is empty, and the other two insert, so the
            // list grows while both kinds of edit are exercised.
            if (step % 3 != 0 || model.empty()) {
                built.insert(at, -step);
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), -step);
            } else {
                built.erase(at);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
            }
        }
        EXPECT_EQ(built.ToVector(), model) << count;
        EXPECT_EQ(before.ToVector(), fromRange.ToVector()) << count;
    }
}

// Two versions of a list of unique entries, one edited from the other by a run of inserts,
// erasures, replacements and moves: the difference skips what they share and answers the
// plain set difference, whichever version it starts from.
TEST(CowList, DifferenceOfTwoVersionsIsThePlainSetDifference)
{
    struct Case {
        const char* name;
        int size;  // entries of the first version
        int edits; // edits made to a copy of it
        bool apart = false; // the copy is made anew from the entries: it shares no node
    };
    const Case cases[] = {
        {"both empty", 0, 0},
        {"the same version", 300, 0},
        {"one edit in a single leaf", 40, 1},
        {"one edit among thousands", 5000, 1},
        {"a few edits among thousands", 5000, 6},
        {"many edits: leaves split and merged", 3000, 2500},
        {"from empty", 0, 90},
        {"a single leaf grown by levels", 50, 3000},
        {"the same entries built apart", 5000, 0, true},
        {"built apart, then edited", 5000, 6, true},
    };
    const auto keyOf = [](std::int32_t v) { return v; };
    // The order in which the difference is reported is not part of the check, so both sides are
    // sorted first.
    const auto sorted = [](std::vector<std::int32_t> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    // The expected answer, worked out without the list: the entries of a that are not in b, in
    // ascending order.
    const auto minus = [](const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b) {
        const std::set<std::int32_t> drop(b.begin(), b.end());
        std::vector<std::int32_t> out;
        for (std::int32_t v : a)
            if (!drop.contains(v))
                out.push_back(v);
        std::sort(out.begin(), out.end());
        return out;
    };
    std::mt19937 random(17);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        List from;
        // Inserts and replacements take their values from this counter, so no value is used twice
        // and the entries stay unique.
        std::int32_t next = 0;
        for (; next < c.size; ++next)
            from.push_back(next);
        List to = c.apart ? List(from.begin(), from.end()) : from;
        for (int i = 0; i < c.edits; ++i) {
            const std::size_t at = to.empty() ? 0 : random() % to.size();
            // An empty list can only take the insert, as the other cases need an entry at index 0.
            switch (to.empty() ? 0 : random() % 4) {
            case 0: to.insert(at, next++); break;
            case 1: to.erase(at); break;
            case 2: to.set(at, next++); break;
            default: { // a move: the entry stays, elsewhere
                const std::int32_t moved = to[at];
                to.erase(at);
                // The size is read after the erase, so adding 1 allows each position including the
                // end.
                to.insert(random() % (to.size() + 1), moved);
            }
            }
        }
        const std::vector<std::int32_t> a = from.ToVector(), b = to.ToVector();
        // No version holds -1, so if it were left in the output the comparison would fail.
        std::vector<std::int32_t> gone{-1}, came{-1}; // emptied first
        List::Difference(from, to, keyOf, gone, came);
        EXPECT_EQ(sorted(gone), minus(a, b));
        EXPECT_EQ(sorted(came), minus(b, a));
        // Swapping the versions swaps the two answers. The vectors still hold the first result, so
        // this also checks that they are emptied.
        List::Difference(to, from, keyOf, gone, came);
        EXPECT_EQ(sorted(gone), minus(b, a));
        EXPECT_EQ(sorted(came), minus(a, b));
    }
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
    // Makes the kind of record that GetStateT and ReadStateT are asked for below. The types must
    // match.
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
    // The three updates append 0, -1 and -2, each as a step of its own.
    for (std::int32_t step = 0; step < 3; ++step) {
        undo.BeginUpdate();
        holder->GetStateT<ListProp>()->items.push_back(-step);
        undo.EndUpdate();
    }
    // One step for creating and filling the holder, and three for the appends.
    EXPECT_EQ(undo.GetUndoCount(), 4);
    undo.Undo();
    undo.Undo();
    // Two undos take back -2 and then -1, leaving the 1000 first entries and the appended 0.
    EXPECT_EQ(holder->ReadStateT<ListProp>()->items.size(), 1001u);
    EXPECT_EQ(holder->ReadStateT<ListProp>()->items.back(), 0);
    undo.Redo();
    EXPECT_EQ(holder->ReadStateT<ListProp>()->items.back(), -1);
}

} // namespace
