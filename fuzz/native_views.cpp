// A native workspace file read with the view items registered as the program registers them
// (time scales, page settings, task, resource and project rows, Gantt views, resource sheet,
// project list), so that their readers see the damaged bytes too.
#include "fuzz/FuzzNativeWorkspace.h"
#include "fuzz/FuzzQtApplication.h"
#include "views/GTDocumentViews.h"

#include <QApplication>

namespace {

struct RegisteredViews {
    // The Gantt views settle their time scales' ranges when a file is first reopened.
    static constexpr bool kFirstStoreSettles = false;
    CGTDocumentViews views;
    IGTDocumentViews* get() { return &views; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The views' grids and drawings reach Qt's painting and fonts, as in the program.
    fuzz::StartQtApplication<QApplication>();
    return fuzz::native::LoadEditAndSchedule<RegisteredViews>(data, size);
}
