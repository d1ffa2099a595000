#include "framework/QNTableWalk.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

struct WalkBase {
    virtual ~WalkBase() = default;
};
struct WalkWanted : virtual WalkBase {};

// Half the classes are the wanted kind, half not: more classes than the cast keeps answers
// for, so some share a place in its table and must be cast again rather than answered wrong.
template <int N>
struct WalkKind : std::conditional_t<N % 2 == 0, WalkWanted, WalkBase> {};

template <int... N>
std::vector<std::unique_ptr<WalkBase>> OneOfEach(std::integer_sequence<int, N...>)
{
    std::vector<std::unique_ptr<WalkBase>> objects;
    (objects.push_back(std::make_unique<WalkKind<N>>()), ...);
    return objects;
}

TEST(TableWalk, CastByClassAnswersAsDynamicCastForManyClassesInAnyOrder)
{
    std::vector<std::unique_ptr<WalkBase>> objects = OneOfEach(std::make_integer_sequence<int, 80>());
    std::mt19937 random(5);
    TQNCastByClass<WalkWanted> asWanted;
    EXPECT_EQ(asWanted(static_cast<WalkBase*>(nullptr)), nullptr);
    for (int step = 0; step < 4000; ++step) {
        WalkBase* object = objects[random() % objects.size()].get();
        ASSERT_EQ(asWanted(object), dynamic_cast<WalkWanted*>(object)) << step;
    }
}

} // namespace
