// Start-up of the application. Until the application object exists this opens the empty
// main window; VANTREL_EXIT_AFTER_START=1 quits as soon as the event loop runs (smoke test).

#include "QNVersion.h"
#include "platform/WQNPlatformServices.h"

#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QTimer>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QN_MAKER_NAME);
    QApplication::setApplicationName(QN_PRODUCT_NAME);
    QApplication::setApplicationVersion(QN_VERSION_STRING);
    QApplication::setWindowIcon(QIcon(":/app/vantrel.png"));
    InstallFrameworkPlatformServices();

    QMainWindow window;
    window.setWindowTitle(QN_PRODUCT_NAME);
    window.resize(1024, 720);
    window.show();

    const char* exitAfterStart = std::getenv("VANTREL_EXIT_AFTER_START");
    if (exitAfterStart && std::strcmp(exitAfterStart, "1") == 0)
        QTimer::singleShot(0, &app, &QApplication::quit);

    return QApplication::exec();
}
