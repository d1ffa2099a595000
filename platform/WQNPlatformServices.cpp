/*
 * Hands the framework layers their Qt-backed services: message boxes, the quit action that ends
 * the event loop, bitmap loading and date formatting.
 */
#include "platform/WQNPlatformServices.h"

#include "framework/QNApplication.h"
#include "platform/TMQtImage.h"
#include "platform/WQNDateFormatter.h"
#include "platform/WQNMessageBox.h"

#include <QCoreApplication>

namespace {
void QuitEventLoop() { QCoreApplication::quit(); }
} // namespace

void InstallFrameworkPlatformServices()
{
    InstallMessageBoxPresenter();
    CQNApplication::SetQuitHandler(&QuitEventLoop);
    InstallBitmapResourceLoader();
    InstallSystemDateFormatter();
}
