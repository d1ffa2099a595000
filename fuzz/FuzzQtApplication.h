#pragma once
// Targets whose code paints or measures text need Qt's application object: one for the life
// of the process, on the offscreen platform unless the caller chose another.

#include <cstdlib>

namespace fuzz {

template <class TApplication>
void StartQtApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static TApplication app(argc, argv);
}

} // namespace fuzz
