/*
 * Checks that a failed QN_ASSERT lets its caller take a recovery path, and that qn::Result holds
 * either a value or an error.
 */
#include "kernel/QNAssert.h"
#include "kernel/QNResult.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

int Checked(const int* p)
{
    if (!QN_ASSERT(p != nullptr))
        return -1;
    return *p;
}

TEST(SoftAssertion, RecoversAndIsCounted)
{
    // Must exist before the failing check; of the two calls only the null one is counted.
    qn::test::SoftAssertCatcher catcher;
    EXPECT_EQ(Checked(nullptr), -1);
    const int v = 7;
    EXPECT_EQ(Checked(&v), 7);
    EXPECT_EQ(catcher.count(), 1);
}

qn::Result<int> ParsePositive(int v)
{
    if (v <= 0)
        return qn::Fail(3, "The value must be positive.");
    return v;
}

TEST(Result, CarriesValueOrError)
{
    const auto good = ParsePositive(5);
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(*good, 5);
    const auto bad = ParsePositive(0);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().code, 3);
    EXPECT_EQ(bad.error().message, "The value must be positive.");
    EXPECT_EQ(bad.value_or(9), 9);

    qn::Result<std::unique_ptr<int>> owned(std::make_unique<int>(4));
    // Calling value() on an rvalue moves the pointer out, since a unique_ptr cannot be copied.
    auto p = std::move(owned).value();
    EXPECT_EQ(*p, 4);

    const qn::Result<void> done;
    EXPECT_TRUE(done.ok());
    const qn::Result<void> failed = qn::Fail(1, "no");
    EXPECT_FALSE(failed.ok());
}

} // namespace
