#include "model/GTExactCast.h"

#include <gtest/gtest.h>

namespace ExactCastTest {

// A second base ahead of the one cast from, as tasks have, so a wrong cast shows as a wrong
// address.
struct Face {
    virtual ~Face() = default;
    int face = 0;
};
struct Base {
    virtual ~Base() = default;
};
struct Exact : Face, Base {};
struct Derived : Exact {};
struct Other : Base {};

template <class T>
void ExpectSameAsDynamicCast(Base* object, const char* name)
{
    EXPECT_EQ(GTExactCast<T>(object), dynamic_cast<T*>(object)) << name;
}

TEST(ExactCast, AnswersAsDynamicCastForEveryDynamicType)
{
    Exact exact;
    Derived derived;
    Other other;
    const struct {
        const char* name;
        Base* object;
    } cases[] = {
        {"none", nullptr},
        {"exact", &exact},
        {"derived", &derived},
        {"other", &other},
    };
    for (const auto& c : cases) {
        ExpectSameAsDynamicCast<Exact>(c.object, c.name);
        ExpectSameAsDynamicCast<Derived>(c.object, c.name);
        ExpectSameAsDynamicCast<Other>(c.object, c.name);
    }
    EXPECT_EQ(GTExactCast<Exact>(static_cast<Base*>(&exact)), &exact);
}

} // namespace ExactCastTest
