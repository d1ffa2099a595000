// The position index of a copy-on-write list against a plain scan, through edits made through
// the index and behind its back (as an undo restoring an older list does).
#include "kernel/QNCowListPositions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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
        List list;
        for (std::size_t i = 0; i < start; ++i)
            list.push_back(static_cast<std::int32_t>(i));
        std::int32_t next = static_cast<std::int32_t>(start);
        std::vector<List> saved;
        Positions positions;
        for (int step = 0; step < 3000; ++step) {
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
            ASSERT_EQ(positions.Find(list, key), Scan(list, key)) << "key " << key;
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

} // namespace cow_list_positions_test
