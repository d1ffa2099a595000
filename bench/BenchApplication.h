#pragma once
// The one Qt application the drawing and view benchmarks need, offscreen unless the caller
// chose a platform.

#include <QApplication>

#include <cstdlib>

inline void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    // Never destroyed: an application torn down among the static destructors crashes inside Qt.
    new QApplication(argc, argv);
}
