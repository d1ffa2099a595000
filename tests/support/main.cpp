/*
 * Prepares the process's folders and assertion handler, then runs the tests.
 */
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    qn::test::SetUpTestProcess();
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
