#include "framework/QNApplication.h"

namespace {
CQNApplication::QuitHandler g_quitHandler = nullptr;
CQNApplication* g_application = nullptr;

// Forgets the instance when the auto-release list (or an owner) deletes it, so the next
// call makes a fresh one instead of answering a dangling pointer.
class CQNAccessorApplication final : public CQNApplication {
public:
    ~CQNAccessorApplication() override
    {
        if (g_application == this)
            g_application = nullptr;
    }
};
} // namespace

void CQNPrinterInfo::SetA4Defaults()
{
    printerDpiX = 300.0;
    printerDpiY = 300.0;
    widthDots = 2480.0;
    heightDots = 3508.0;
    widthInches = 2480.0 / 300.0;
    heightInches = 3508.0 / 300.0;
}

bool CQNApplication::Start() { return InitServices() && (IsEmbedded() || RegisterDocuments()); }

bool CQNApplication::Finish()
{
    ReleaseServices();
    return true;
}

void CQNApplication::Quit()
{
    if (g_quitHandler)
        g_quitHandler();
}

void CQNApplication::SetQuitHandler(QuitHandler handler) { g_quitHandler = handler; }

CQNApplication* GetQNApplication()
{
    if (!g_application)
        g_application = new CQNAccessorApplication; // deleted by the auto-release list
    return g_application;
}
