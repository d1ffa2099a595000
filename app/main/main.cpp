// Start-up of the application: the platform services, then the application object, which
// starts everything else. What lies above the shell (documents, dialogs) is handed over here,
// before the start, through the application's hooks, which wire it before the main window takes
// input: this is the one place that puts the program together. VANTREL_EXIT_AFTER_START=1 answers every start-up dialog with
// Cancel and closes the main window as soon as the event loop runs (smoke test).

#include "QNVersion.h"
#include "app/GTCommandIcons.h"
#include "app/VantrelProjectApp.h"
#include "appdata/GTApplicationData.h"
#include "appdata/GTDocumentOperations.h"
#include "dialogs/common/GTDialogRegistration.h"
#include "dialogs/common/GTDlgAbout.h"
#include "dialogs/reports/GTReportShellOpener.h"
#include "format/NBStringResDecoder.h"
#include "platform/WQNDialogRunner.h"
#include "platform/WQNMessageBox.h"
#include "platform/WQNPlatformServices.h"

#include <QApplication>
#include <QIcon>
#include <QStandardPaths>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QN_MAKER_NAME);
    QApplication::setApplicationName(QN_PRODUCT_NAME);
    QApplication::setApplicationVersion(QN_VERSION_STRING);
    QApplication::setWindowIcon(ApplicationIcon());
    InstallFrameworkPlatformServices();

    const char* exitAfterStart = std::getenv("VANTREL_EXIT_AFTER_START");
    const bool smokeTest = exitAfterStart && std::strcmp(exitAfterStart, "1") == 0;
    if (smokeTest) {
        SetDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
        SetMessageBoxRunner([](QMessageBox&) { return QMessageBox::Cancel; });
    }

    // The documents' imports, exports and reports; made once the preferences are read and
    // kept past the application object's exit, which closes the documents.
    CNBStringResDecoder decoder;
    std::unique_ptr<CGTReportShellOpener> opener;
    std::unique_ptr<CGTDocumentOperations> operations;
    CVantrelProjectApp::Hooks hooks;
    hooks.makeOperations = [&](CGTApplicationData& data) {
        std::u16string folder = data.GetReportPath();
        if (folder.empty())
            folder = GTDefaultReportFolder().u16string();
        opener = std::make_unique<CGTReportShellOpener>(std::filesystem::path(folder));
        operations = std::make_unique<CGTDocumentOperations>(folder, opener.get(), decoder);
        if (const std::optional<qn::CNBROutputRTF::Paper> paper = GTDefaultPrinterPaper())
            operations->SetRtfPaper(*paper);
        // A folder chosen in the preferences takes effect at once, also in open workspaces.
        data.SetReportPathHook([&opener, &operations](const std::u16string& path) {
            opener->SetReportFolder(std::filesystem::path(path));
            operations->SetReportFolder(path);
        });
        return operations.get();
    };

    CVantrelProjectApp application(QApplication::arguments().mid(1));
    SetProgramDialogs(hooks, application);
    hooks.showAbout = [&application] {
        CGTDlgAbout about([&application](const std::u16string& address) { application.OpenWebPage(address); });
        about.DoModal();
    };
    application.SetHooks(std::move(hooks));
    if (!application.InitInstance())
        return application.ExitInstance();
    if (smokeTest) {
        QTimer::singleShot(0, &app, [&application] {
            if (QWidget* main = application.GetMainFrame())
                main->close();
        });
    }
    QApplication::exec();
    return application.ExitInstance();
}
