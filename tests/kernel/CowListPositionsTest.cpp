// The position index of a copy-on-write list against a plain scan, through edits made through
// the index and behind its back (as an undo restoring an older list does).
#include "kernel/QNCowListPositions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace cow_list_positions_test {

using List = CQNCowList<std::int32_t>;
struct Self {
    std::int32_t operator()(std::int32_t v) const { return v; }
};
using Positions = CQNCowListPositions<std::int32_t, std::int32_t, Self>;

std::int64_t Scan(const List& list, std::int32_t key)
{
    for (std::size_t i = list.size(); i-- > 0;)
        if (list[i] == key)
            return static_cast<std::int64_t>(i);
    return -1;
}

TEST(CowListPositions, AnswersAsAScanThroughRandomEditsAndRestoredCopies)
{
    std::mt19937 random(20261215);
    for (const std::size_t start : {0u, 5u, 300u}) {
        SCOPED_TRACE("start " + std::to_string(start));
        // Each committed version goes on in a new list object, as a record's copy does after
        // an update; older ones are put back into the current object, as undo and redo do.
        std::deque<List> records(1);
        for (std::size_t i = 0; i < start; ++i)
            records.back().push_back(static_cast<std::int32_t>(i));
        std::int32_t next = static_cast<std::int32_t>(start);
        std::vector<List> saved;
        Positions positions;
        for (int step = 0; step < 3000; ++step) {
            List& list = records.back();
            const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
            const int op = static_cast<int>(random() % 16);
            if (op < 5 && !list.empty()) {
                positions.Erase(list, pick(list.size()));
            } else if (op < 8) {
                positions.PushBack(list, next++);
            } else if (op < 10) {
                positions.PushFront(list, next++);
            } else if (op == 10 && !list.empty()) {
                // Behind the index's back: an insert in the middle.
                list.insert(pick(list.size()), next++);
            } else if (op == 11) {
                saved.push_back(list);
                records.push_back(list);
            } else if (op == 12 && !saved.empty()) {
                list = saved[pick(saved.size())]; // a restored record
            } else if (op == 13 && !list.empty()) {
                list.erase(pick(list.size())); // behind its back
            }
            // A sample of keys, present and absent, asked after each step.
            for (int k = 0; k < 4; ++k) {
                const auto key = static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(next + 2));
                ASSERT_EQ(positions.Find(list, key), Scan(list, key)) << "step " << step << " key " << key;
                ASSERT_EQ(positions.Contains(list, key), Scan(list, key) >= 0) << "step " << step << " key " << key;
            }
        }
        for (std::int32_t key = 0; key < next; ++key)
            ASSERT_EQ(positions.Find(records.back(), key), Scan(records.back(), key)) << "key " << key;
    }
}

void ExpectAnswersAsAScan(const Positions& positions, const List& list)
{
    // Every key the cases list, and some never listed.
    std::vector<std::int32_t> keys = {-1, 3000, 3001, 5000, 5001};
    for (std::int32_t key = 0; key < 310; ++key)
        keys.insert(keys.end(), {key, 1000 + key / 8, 2000 + key / 8});
    for (const std::int32_t key : keys) {
        ASSERT_EQ(positions.Find(list, key), Scan(list, key)) << "key " << key;
        ASSERT_EQ(positions.Contains(list, key), Scan(list, key) >= 0) << "key " << key;
    }
}

// An update's changes to a record's list, then undo and redo in turn as the undo manager puts
// records back (into the one current record), each read right after the restore; a change
// after an undo drops the newer version, which is then put back once more.
TEST(CowListPositions, UndoAndRedoOfAnUpdateAnswerAsAScan)
{
    struct Case {
        const char* name;
        std::function<void(Positions&, List&)> change;
    };
    const Case cases[] = {
        {"erased in the middle",
         [](Positions& p, List& l) {
             for (std::size_t i = 0; i < 40; ++i)
                 p.Erase(l, 100 + i);
         }},
        {"erased to nothing",
         [](Positions& p, List& l) {
             while (!l.empty())
                 p.Erase(l, l.size() / 2);
         }},
        {"both ends grown and erased",
         [](Positions& p, List& l) {
             for (std::int32_t i = 0; i < 30; ++i) {
                 p.PushBack(l, 1000 + i);
                 p.PushFront(l, 2000 + i);
                 p.Erase(l, static_cast<std::size_t>(7 * i) % l.size());
             }
         }},
        {"moved to the front and back",
         [](Positions& p, List& l) {
             p.Erase(l, 150);
             p.PushFront(l, 150);
             p.Erase(l, 20);
             p.PushBack(l, 19); // index 20 held 19 after the move
         }},
        {"inserted in the middle behind its back",
         [](Positions& p, List& l) {
             p.Erase(l, 10);
             l.insert(50, 3000);
             p.Erase(l, 60);
         }},
        {"a repeated key appended", [](Positions& p, List& l) { p.PushBack(l, 42); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        List before;
        for (std::int32_t i = 0; i < 300; ++i)
            before.push_back(i);
        Positions positions;
        List current = before;
        ExpectAnswersAsAScan(positions, current);
        c.change(positions, current);
        const List after = current;
        for (int round = 0; round < 2; ++round) {
            current = before;
            ExpectAnswersAsAScan(positions, current);
            current = after;
            ExpectAnswersAsAScan(positions, current);
        }
        current = before;
        positions.PushBack(current, 5000);
        positions.Erase(current, 3);
        ExpectAnswersAsAScan(positions, current);
        current = after;
        ExpectAnswersAsAScan(positions, current);
        current = before;
        ExpectAnswersAsAScan(positions, current);
    }
}

TEST(CowListPositions, RepeatedKeysAnswerTheLastAndEditsStayRight)
{
    List list;
    for (std::int32_t i = 0; i < 20; ++i)
        list.push_back(i);
    list.push_back(7);
    Positions positions;
    EXPECT_EQ(positions.Find(list, 7), 20);
    EXPECT_EQ(positions.Find(list, 9), 9);
    positions.Erase(list, 7); // the first 7
    EXPECT_EQ(positions.Find(list, 7), 19);
    EXPECT_EQ(positions.Find(list, 9), 8);
    positions.PushBack(list, 3); // repeats 3
    EXPECT_EQ(positions.Find(list, 3), 20);
    positions.Erase(list, 20);
    EXPECT_EQ(positions.Find(list, 3), 3);
    EXPECT_EQ(positions.Find(list, 9), 8);
    EXPECT_TRUE(positions.Contains(list, 19));
    EXPECT_FALSE(positions.Contains(list, 20));
}

// Whole-number keys are placed in a flat array while they stay dense; keys that are negative
// or far beyond the rest, met when the index is built or pushed later, move it to hashing
// (a high id met first while the list is built is not far beyond the ids to come).
// Either way it answers as a scan, through erasures and pushes on both ends.
TEST(CowListPositions, SparseAndNegativeKeysAnswerAsAScan)
{
    struct Case {
        const char* name;
        std::vector<std::int32_t> built;  // the list the index is first built over
        std::vector<std::int32_t> pushed; // pushed at the back, then at the front, in turn
    };
    const auto range = [](std::int32_t from, std::int32_t count, std::int32_t step) {
        std::vector<std::int32_t> keys;
        for (std::int32_t i = 0; i < count; ++i)
            keys.push_back(from + i * step);
        return keys;
    };
    const auto join = [](std::vector<std::int32_t> a, const std::vector<std::int32_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"dense from zero", range(0, 400, 1), range(400, 40, 1)},
        {"dense, pushed far beyond the array", range(0, 400, 1), {100000, 400, 1 << 30, 401}},
        {"a negative key when built", join(range(0, 200, 1), {-7}), range(200, 20, 1)},
        {"a negative key pushed", range(0, 200, 1), {-1, 200, -2, 201}},
        {"sparse from the start", range(5, 300, 100003), range(3, 20, 7)},
        {"dense ids far from zero", range(1 << 20, 300, 1), range((1 << 20) + 300, 20, 1)},
        {"dense, the highest ids first", range(1999, 2000, -1), range(2000, 20, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        List list;
        for (const std::int32_t key : c.built)
            list.push_back(key);
        Positions positions;
        std::vector<std::int32_t> asked = join(c.built, c.pushed);
        asked.insert(asked.end(), {-3, 0, 99999, 1 << 29});
        const auto expectAsScan = [&] {
            for (const std::int32_t key : asked) {
                ASSERT_EQ(positions.Find(list, key), Scan(list, key)) << "key " << key;
                ASSERT_EQ(positions.Contains(list, key), Scan(list, key) >= 0) << "key " << key;
            }
        };
        expectAsScan();
        for (std::size_t i = 0; i < c.pushed.size(); ++i) {
            if (i % 2 == 0)
                positions.PushBack(list, c.pushed[i]);
            else
                positions.PushFront(list, c.pushed[i]);
            if (list.size() > 3)
                positions.Erase(list, list.size() / 3);
            expectAsScan();
        }
    }
}

} // namespace cow_list_positions_test
