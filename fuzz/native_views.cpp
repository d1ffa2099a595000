// A native workspace file read with the view items registered as the program registers them
// (time scales, page settings, task, resource and project rows, Gantt views, resource sheet,
// project list), so that their readers see the damaged bytes too.
#include "fuzz/FuzzNativeWorkspace.h"
#include "views/GTDocumentViews.h"

#include <QApplication>

#include <cstdlib>

namespace {

struct RegisteredViews {
    // The Gantt views settle their time scales' ranges when a file is first reopened.
    static constexpr bool kFirstStoreSettles = false;
    CGTDocumentViews views;
    IGTDocumentViews* get() { return &views; }
};

// The views' grids and drawings reach Qt's painting and fonts: one application for the
// process, as in the program.
void StartApplication()
{
    static int argc = 1;
    static char name[] = "native_views";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(argc, argv);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartApplication();
    return fuzz::native::LoadEditAndSchedule<RegisteredViews>(data, size);
}
