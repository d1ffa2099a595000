// Commands given while the splash is still up, before the application's start-up has
// returned: the main window takes keys and menu clicks from the moment it shows, so each
// command it offers must already reach its own dialog or pane, never nothing and never an
// export with options nobody chose.
#include "app/GTCommandRegistry.h"
#include "app/GTDlgSplash.h"
#include "app/GTOnePaneFrames.h"
#include "app/MainFrm.h"
#include "app/VantrelProjectApp.h"
#include "app/VantrelProjectDoc.h"
#include "appdata/GTApplicationData.h"
#include "appdata/GTCommandIds.h"
#include "appdata/GTDocumentOperations.h"
#include "dialogs/common/GTDialogRegistration.h"
#include "format/NBStringResDecoder.h"
#include "model/GTClassID.h"
#include "model/GTDocument.h"
#include "model/GTResourceManager.h"
#include "tests/dialogs/DialogProgram.h"
#include "tests/dialogs/DialogScript.h"

#include <QAction>
#include <QFileDialog>
#include <QMdiArea>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWizard>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace splash_commands_test {

// The program as main() puts it together, with the documents' exports and reports writing
// into the test's folder.
struct SplashProgram {
    DialogProgram program;
    CNBStringResDecoder decoder;
    std::unique_ptr<CGTDocumentOperations> operations;
    CVantrelProjectApp app{QStringList{}};

    SplashProgram()
    {
        CVantrelProjectApp::Hooks hooks;
        hooks.makeOperations = [this](CGTApplicationData&) {
            std::filesystem::create_directories(Output());
            operations = std::make_unique<CGTDocumentOperations>(Output().u16string(), nullptr, decoder);
            return operations.get();
        };
        SetProgramDialogs(hooks, app);
        app.SetHooks(std::move(hooks));
        // The row closes the splash; its own time never runs out during the test.
        app.SetSplashTime(600000);
    }
    ~SplashProgram()
    {
        if (CVantrelProjectDoc* document = app.GetActiveDocument())
            document->GetModelDocument()->SetModified(false);
        app.ExitInstance();
    }
    // The folder of the exports and reports (the program's own holds its settings).
    std::filesystem::path Output() const { return program.Dir() / "output"; }
    std::filesystem::path At(const char* name) const { return Output() / name; }
    std::size_t Resources() const
    {
        CVantrelProjectDoc* document = app.GetActiveDocument();
        auto* resources = document ? dynamic_cast<CGTResourceManager*>(document->GetModelDocument()->GetKernel()
                                                                            ->GetObjectManager()
                                                                            ->GetManagerObject(kGTClassResourceManager))
                                   : nullptr;
        return resources ? resources->GetResourceCount() : 0;
    }
};

// The save-file dialog of an export, answered with path.
DialogScript::Step SaveTo(const std::filesystem::path& path)
{
    return [path](QDialog& d) {
        auto* files = qobject_cast<QFileDialog*>(&d);
        ASSERT_NE(files, nullptr) << d.windowTitle().toStdString();
        files->selectFile(QString::fromStdString(path.string()));
        d.accept(); // the file dialog's own accept, which takes the typed name
    };
}

// An option dialog of that title, cancelled.
DialogScript::Step CancelOptions(const char* title)
{
    return [title](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), title);
        QAbstractButton* cancel = FindButton(d, "Cancel");
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
        d.reject(); // in case the click found nothing to close
    };
}

// Ctrl+N on the main window, then the command: Ctrl+key, or its menu entry when key is 0.
void GiveCommand(SplashProgram& p, int key, int command)
{
    CMainFrame* main = p.app.GetMainFrame();
    QApplication::setActiveWindow(main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    QTest::keyClick(main, Qt::Key_N, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_NE(p.app.GetActiveDocument(), nullptr);
    if (key) {
        QTest::keyClick(main, Qt::Key(key), Qt::ControlModifier);
    } else {
        p.app.GetCommands().UpdateAll();
        QAction* action = p.app.GetCommands().Action(command);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isEnabled());
        action->trigger();
    }
    QApplication::processEvents();
}

TEST(SplashCommands, ReachTheirDialogsAndPanesBeforeTheStartReturns)
{
    struct Row {
        const char* name;
        int key;     // Ctrl+key on the main window; 0: the command's menu entry
        int command; // for a menu entry
        std::function<void(SplashProgram&, DialogScript&)> expect;
        std::function<void(SplashProgram&)> check;
    } rows[] = {
        {"Reports, then the wizard from Generate", Qt::Key_E, 0,
         [](SplashProgram&, DialogScript& script) {
             script.Then([](QDialog& d) {
                 EXPECT_EQ(d.windowTitle(), "Reports");
                 auto* tree = d.findChild<QTreeWidget*>();
                 ASSERT_NE(tree, nullptr);
                 ASSERT_GT(tree->topLevelItemCount(), 0);
                 tree->setCurrentItem(tree->topLevelItem(0)->child(0));
                 Click(d, "Generate...");
                 Click(d, "Close");
             });
             script.Then([](QDialog& d) {
                 auto* wizard = qobject_cast<QWizard*>(&d);
                 ASSERT_NE(wizard, nullptr) << d.windowTitle().toStdString();
                 wizard->button(QWizard::CancelButton)->click();
             });
         },
         [](SplashProgram& p) { EXPECT_TRUE(std::filesystem::is_empty(p.Output())); }},
        {"Export to Outline asks its options", 0, ID_EXPORT_OUTLINE,
         [](SplashProgram& p, DialogScript& script) {
             script.Then(SaveTo(p.At("plan.txt")));
             script.Then(CancelOptions("Export to Outline"));
         },
         [](SplashProgram& p) { EXPECT_FALSE(std::filesystem::exists(p.At("plan.txt"))); }},
        {"Export to MS Project XML asks its options", 0, ID_EXPORT_XML,
         [](SplashProgram& p, DialogScript& script) {
             script.Then(SaveTo(p.At("plan.xml")));
             script.Then(CancelOptions("Export to XML"));
         },
         [](SplashProgram& p) { EXPECT_FALSE(std::filesystem::exists(p.At("plan.xml"))); }},
        {"the assignment pane adds a worker", 0, ID_RESASSIGN_ADD_WORKER, {},
         [](SplashProgram& p) { EXPECT_EQ(p.Resources(), 1u); }},
        {"the assignment pane opens the resource sheet", 0, ID_RESASSIGN_OPEN_SHEET, {},
         [](SplashProgram& p) {
             QMdiSubWindow* window = p.app.GetMainFrame()->GetMdiArea()->activeSubWindow();
             EXPECT_NE(dynamic_cast<CGTResourceFrame*>(window), nullptr);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SplashProgram p;
        DialogScript script;
        if (row.expect)
            row.expect(p, script);
        script.Then([](QDialog& d) { d.reject(); }); // the start-up screen, once the splash is gone
        bool ran = false;
        QObject inPump;
        std::function<void()> runRow = [&] {
            // Waits for the pump: the splash up and the main window shown.
            CMainFrame* main = p.app.GetMainFrame();
            if (!CGTDlgSplash::Current() || !main || !main->isVisible()) {
                QTimer::singleShot(0, &inPump, runRow);
                return;
            }
            ran = true;
            GiveCommand(p, row.key, row.command);
            row.check(p);
            EXPECT_NE(CGTDlgSplash::Current(), nullptr) << "still before the start-up screen";
            // Whatever the row did, the splash goes so that the start-up goes on.
            if (CGTDlgSplash* splash = CGTDlgSplash::Current())
                splash->close();
        };
        QTimer::singleShot(0, &inPump, runRow);
        ASSERT_TRUE(p.app.InitInstance());
        EXPECT_TRUE(ran);
    }
}

} // namespace splash_commands_test
