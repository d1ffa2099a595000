#include "tests/support/TestSupport.h"

#include <QApplication>
#include <gmock/gmock.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // CTest may run the binary without the test environment; never open a real display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qn::test::SetUpTestProcess();
    ::testing::InitGoogleMock(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Tessmark");
    QApplication::setApplicationName("Vantrel Project 3");
    return RUN_ALL_TESTS();
}
