#pragma once
// The whole program for one test: its settings in a temporary folder, the platform services,
// the program's dialogs registered, the start-up screen dismissed through the test's script
// (which must outlive the run). The program exits when the run ends, or earlier through Exit.
//
//     DialogScript script;
//     ProgramRun run(script);
//     ASSERT_TRUE(run.Started());
//     run.App().GetCommands().Action(ID_FILE_NEW)->trigger();

#include "app/VantrelProjectApp.h"
#include "dialogs/GTDialogRegistration.h"
#include "framework/QNAppProperty.h"
#include "platform/WQNPlatformServices.h"
#include "tests/dialogs/DialogScript.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QSettings>

#include <memory>

class ProgramRun {
public:
    explicit ProgramRun(DialogScript& script, CVantrelProjectApp::Hooks hooks = {})
    {
        ReleaseAppProperties();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(m_dir.path().string()));
        InstallFrameworkPlatformServices();
        QApplication::setQuitOnLastWindowClosed(false);
        script.Then([](QDialog& d) { d.reject(); }); // the start-up screen
        m_app = std::make_unique<CVantrelProjectApp>(QStringList());
        m_app->SetSplashTime(20);
        m_app->SetHooks(std::move(hooks));
        m_started = m_app->InitInstance();
        if (m_started)
            RegisterDialogs(*m_app);
    }
    ~ProgramRun()
    {
        Exit();
        m_app.reset();
        ReleaseAppProperties();
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool Started() const { return m_started; }
    CVantrelProjectApp& App() { return *m_app; }
    const std::filesystem::path& Folder() const { return m_dir.path(); }
    // Closes the documents and the main frame once.
    void Exit()
    {
        if (m_started)
            m_app->ExitInstance();
        m_started = false;
    }

private:
    qn::test::TempDir m_dir;
    std::unique_ptr<CVantrelProjectApp> m_app;
    bool m_started = false;
};
