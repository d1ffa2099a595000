#pragma once
// The whole program with its dialogs, for the tests of a command or pane in place: settings in
// a folder of the test's own, the program started as main() starts it (the start-up screen
// dismissed through the test's script), and a new workspace whose Gantt chart is the current
// window.
//
//     DialogProgram program;
//     DialogScript script;
//     CVantrelProjectApp app({});
//     CGTGanttFrame* chart = program.Start(app, script);

#include "app/GTCommandRegistry.h"
#include "app/GTGanttFrame.h"
#include "app/MainFrm.h"
#include "app/VantrelProjectApp.h"
#include "appdata/GTApplicationData.h"
#include "appdata/GTCommandIds.h"
#include "dialogs/common/GTDialogRegistration.h"
#include "framework/QNAppProperty.h"
#include "platform/WQNPlatformServices.h"
#include "tests/dialogs/DialogScript.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QSettings>

class DialogProgram {
public:
    DialogProgram()
    {
        ReleaseAppProperties();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(m_dir.path().string()));
        InstallFrameworkPlatformServices();
        QApplication::setQuitOnLastWindowClosed(false);
    }
    ~DialogProgram() { ReleaseAppProperties(); }
    DialogProgram(const DialogProgram&) = delete;
    DialogProgram& operator=(const DialogProgram&) = delete;

    const qn::test::TempDir& Dir() const { return m_dir; }

    // Null when the program did not start or opened no chart.
    static CGTGanttFrame* Start(CVantrelProjectApp& app, DialogScript& script)
    {
        script.Then([](QDialog& d) { d.reject(); }); // the start-up screen
        CVantrelProjectApp::Hooks hooks;
        SetProgramDialogs(hooks, app); // as the program's start does
        app.SetHooks(std::move(hooks));
        app.SetSplashTime(20);
        if (!app.InitInstance())
            return nullptr;
        app.GetCommands().Action(ID_FILE_NEW)->trigger();
        QApplication::processEvents();
        return dynamic_cast<CGTGanttFrame*>(app.GetMainFrame()->GetMdiArea()->activeSubWindow());
    }

private:
    qn::test::TempDir m_dir;
};
