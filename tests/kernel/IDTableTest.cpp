// The object table's id pages against a plain map, over fills and removals that cross page
// edges and the sizes at which a page's object array is moved.
#include "kernel/QNIDTable.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <random>
#include <vector>

namespace {

// Compares table and map for each id below upTo, held or not, then compares a full walk. The
// assertions here end this helper alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop at
// the first difference.
void ExpectSameAs(const CQNIDTableT<int>& table, const std::map<std::size_t, int*>& reference, std::size_t upTo)
{
    for (std::size_t id = 0; id < upTo; ++id) {
        const auto it = reference.find(id);
        ASSERT_EQ(table.Find(id), it == reference.end() ? nullptr : it->second) << "id " << id;
        // Next counts the id it is given: with 3 and 7 held, Next(3) is 3, Next(4) is 7 and
        // Next(8) is npos.
        const auto next = reference.lower_bound(id);
        ASSERT_EQ(table.Next(id), next == reference.end() ? CQNIDTableT<int>::npos : next->first) << "id " << id;
    }
    std::vector<std::size_t> walked;
    // The step is to id + 1, since Next(id) would answer the same held id again and the loop would
    // not end.
    for (std::size_t id = table.Next(0); id != CQNIDTableT<int>::npos; id = table.Next(id + 1))
        walked.push_back(id);
    std::vector<std::size_t> expected;
    for (const auto& [id, object] : reference)
        expected.push_back(id);
    EXPECT_EQ(walked, expected);
}

TEST(IDTable, AgreesWithAMapThroughFillsAndRemovals)
{
    constexpr std::size_t kIds = 300; // a few pages, the last one partly used
    std::vector<int> objects(kIds);
    struct Case {
        const char* name;
        std::vector<std::size_t> (*fill)(std::mt19937&); // the ids filed, in this order
        bool removeInFillOrder;                           // else in a shuffled order
    };
    const Case cases[] = {
        {"ascending, every id",
         [](std::mt19937&) {
             std::vector<std::size_t> ids(kIds);
             for (std::size_t i = 0; i < kIds; ++i)
                 ids[i] = i;
             return ids;
         },
         true},
        {"descending, every third id",
         [](std::mt19937&) {
             std::vector<std::size_t> ids;
             // The test reads i before lowering it, so the body sees 299 down to 0 and the
             // unsigned index does not wrap inside it. The first id filed is 297.
             for (std::size_t i = kIds; i-- > 0;)
                 if (i % 3 == 0)
                     ids.push_back(i);
             return ids;
         },
         false},
        {"random ids, some twice",
         [](std::mt19937& random) {
             // 200 draws from 300 ids, so repeats are expected. A repeated id is also erased twice
             // below, and the second Erase must change nothing.
             std::vector<std::size_t> ids(2 * kIds / 3);
             for (std::size_t& id : ids)
                 id = std::uniform_int_distribution<std::size_t>(0, kIds - 1)(random);
             return ids;
         },
         false},
        {"the last id of each page",
         [](std::mt19937&) {
             std::vector<std::size_t> ids;
             // Gives 63, 127, 191 and 255; the next, 319, is beyond kIds, so the partly used page
             // stays empty here.
             for (std::size_t i = 63; i < kIds; i += 64)
                 ids.push_back(i);
             return ids;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeded anew for each case, so a case's ids do not depend on the cases before it.
        std::mt19937 random(7);
        CQNIDTableT<int> table;
        std::map<std::size_t, int*> reference;
        std::vector<std::size_t> ids = c.fill(random);
        for (std::size_t id : ids) {
            table.Set(id, &objects[id]);
            reference[id] = &objects[id];
            ASSERT_NO_FATAL_FAILURE(ExpectSameAs(table, reference, kIds));
        }
        // Filing again under a held id replaces the object.
        if (!ids.empty()) {
            // The neighbour's address differs from the one filed; the modulo turns id 299's
            // neighbour into 0, inside the vector.
            table.Set(ids.front(), &objects[(ids.front() + 1) % kIds]);
            reference[ids.front()] = &objects[(ids.front() + 1) % kIds];
            ASSERT_NO_FATAL_FAILURE(ExpectSameAs(table, reference, kIds));
        }
        if (!c.removeInFillOrder)
            std::shuffle(ids.begin(), ids.end(), random);
        for (std::size_t id : ids) {
            table.Erase(id);
            reference.erase(id);
            ASSERT_NO_FATAL_FAILURE(ExpectSameAs(table, reference, kIds));
        }
        table.Erase(kIds + 1000); // beyond every page: nothing happens
        EXPECT_EQ(table.Next(0), CQNIDTableT<int>::npos);
    }
}

} // namespace
