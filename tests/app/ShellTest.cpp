// The shell started in this process: its window, commands, layouts, exit and context menus.
#include "tests/app/ShellFixture.h"
#include "tests/support/NullDialogControllers.h"

#include "app/GTCommandRegistry.h"
#include "app/GTDlgSplash.h"
#include "app/StartupScreenDlg.h"
#include "app/WGTPopupMenuController.h"
#include "appdata/GTApplicationData.h"
#include "appdata/GTCommandIds.h"
#include "appdata/GTDialogControllers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QDockWidget>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <fstream>
#include <sys/stat.h>

namespace {

using qn::test::ShellFixture;

class Shell : public ShellFixture {};

QStringList MenuTitles(QMainWindow& window)
{
    // The "&" that marks a menu's underlined letter is removed, so the titles compare the same
    // whichever letter is marked.
    QStringList titles;
    for (QAction* action : window.menuBar()->actions())
        titles << action->text().remove(u'&');
    return titles;
}

TEST_F(Shell, StartsWithMenusToolbarsAndBothPaneGroups)
{
    // Starts as false, so the check after Start also fails when no dialog was run at all.
    bool splashGoneFirst = false;
    m_dialogScript = [&splashGoneFirst](QDialog&) {
        // Start-up waits for the splash before it offers the start-up screen.
        splashGoneFirst = CGTDlgSplash::Current() == nullptr;
        // Rejecting the screen lets Start go on without a workspace.
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(Start());
    EXPECT_TRUE(splashGoneFirst);
    CMainFrame* frame = m_app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), "Vantrel Project");
    EXPECT_EQ(MenuTitles(*frame),
              (QStringList{"File", "Edit", "View", "Task", "Workspace", "Tools", "Window", "Help"}));
    for (const char* name : CMainFrame::kToolbars) {
        QToolBar* toolbar = frame->GetToolbar(name);
        ASSERT_NE(toolbar, nullptr) << name;
        // isVisibleTo asks whether the toolbar itself was hidden, whatever the state of the frame.
        // On fresh settings only "Default" is shown.
        EXPECT_EQ(toolbar->isVisibleTo(frame), std::string(name) == "Default") << name;
    }
    // Task group: General, Format, Assign Resources; resource group: Resource, Notes, Project.
    auto group = [frame](int pane) {
        // tabifiedDockWidgets leaves out the dock it is asked about, so that one is put in first.
        // The titles are sorted because the order of the tabs is not what is tested.
        std::vector<QDockWidget*> docks{frame->GetPane(pane)};
        for (QDockWidget* dock : frame->tabifiedDockWidgets(frame->GetPane(pane)))
            docks.push_back(dock);
        std::vector<QString> titles;
        for (QDockWidget* dock : docks)
            titles.push_back(dock->windowTitle());
        std::sort(titles.begin(), titles.end());
        return titles;
    };
    EXPECT_EQ(group(CMainFrame::PaneGeneral), (std::vector<QString>{"Assign Resources", "Format", "General"}));
    EXPECT_EQ(group(CMainFrame::PaneResource), (std::vector<QString>{"Notes", "Project", "Resource"}));
    // One pane is enough here, since docks tabbed together share one area.
    EXPECT_EQ(frame->dockWidgetArea(frame->GetPane(CMainFrame::PaneGeneral)), Qt::RightDockWidgetArea);
    // Offscreen nobody can tell the lock keys' state: the indicators stay blank, never lit.
    for (const char* indicator : {"IndicatorCAP", "IndicatorNUM", "IndicatorSCRL"}) {
        auto* label = frame->findChild<QLabel*>(indicator);
        ASSERT_NE(label, nullptr) << indicator;
        EXPECT_TRUE(label->text().isEmpty()) << indicator;
    }
    // The start-up screen was offered, since no file was named.
    EXPECT_EQ(m_dialogs, (std::vector<QString>{"StartupScreen"}));

    const QString shot = QString::fromStdString((m_dir / "main-window.png").string());
    frame->resize(1280, 800);
    // grab paints the whole window into a picture, which runs the paint code of all visible parts.
    // save answers false if the picture is empty or cannot be written.
    EXPECT_TRUE(frame->grab().save(shot));
}

// Alt and a menu's underlined letter open that menu and no other: two menus sharing a letter
// leave one of them out of reach.
TEST_F(Shell, AltAndEachMenusOwnLetterOpensThatMenu)
{
    ASSERT_TRUE(Start());
    CMainFrame* frame = m_app->GetMainFrame();
    // Keys reach a window's shortcuts only while it is active, so the test waits for that before
    // it sends any.
    QApplication::setActiveWindow(frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    // Workspace answers to R and Tools to O, because W and T belong to Window and Task.
    const struct {
        Qt::Key key;
        const char* menu;
    } cases[] = {
        {Qt::Key_F, "File"}, {Qt::Key_E, "Edit"},      {Qt::Key_V, "View"},   {Qt::Key_T, "Task"},
        {Qt::Key_R, "Workspace"}, {Qt::Key_O, "Tools"}, {Qt::Key_W, "Window"}, {Qt::Key_H, "Help"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        QTest::keyClick(frame, c.key, Qt::AltModifier);
        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->title().remove(u'&'), c.menu);
        // The first Escape closes the menu, the second takes the keyboard focus off the menu bar.
        // Without a clean state the next Alt key could act on the menu left from this case.
        QTest::keyClick(open, Qt::Key_Escape);
        QTest::keyClick(frame->menuBar(), Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

TEST_F(Shell, FactoryAnswersEveryDialogIdAfterStart)
{
    // Start hands the fixture's makeController hook to the application. The controllers it makes
    // are real objects that do nothing, so a null pointer below means an id that was never served.
    ASSERT_TRUE(Start());
    CNBDialogFactory& factory = m_app->GetData()->GetDialogFactory();
    for (int id = 0; id < kGTDialogIdCount; ++id)
        EXPECT_NE(factory.GetController(id), nullptr) << id;
}

// The preferences dialog the layer above would register; records what it is asked.
class RecordingSettings : public IGTSettingsDlgController {
public:
    // The pointer is only kept for comparison; the application goes on owning the data.
    void SetData(CGTApplicationData* data) override { given = data; }
    // Answers at once without a dialog, so the command that asks for the page returns immediately.
    int ShowPage(int page) override
    {
        pages.push_back(page);
        return 1;
    }
    CGTApplicationData* given = nullptr;
    std::vector<int> pages;
};

TEST_F(Shell, CtrlSSavesAndPreferencesRunsItsController)
{
    auto settings = std::make_unique<RecordingSettings>();
    // Taken before the hook moves the object away. Afterwards the application side owns the
    // controller, and this pointer is the test's only way to read what was recorded.
    RecordingSettings* recorded = settings.get();
    // Must be set before Start, which passes the hooks on. The object can be moved out only once:
    // a second request for GTDlgSettings would get null.
    m_hooks.makeController = [&settings](int id) -> std::unique_ptr<CNBDialogController> {
        if (id == GTDlgSettings)
            return std::move(settings);
        return qn::test::MakeNullDialogController(id);
    };
    ASSERT_TRUE(Start());
    CMainFrame* frame = m_app->GetMainFrame();
    int saves = 0;
    // Replaces the command's own handler, so the key press is counted and nothing is saved.
    m_app->GetCommands().SetHandler(ID_FILE_SAVE, [&saves] { ++saves; });
    // As if a workspace were open: Save is enabled.
    m_app->GetCommands().SetUpdateHandler(ID_FILE_SAVE, [](QAction& action) { action.setEnabled(true); });
    // Applies the update handler now. A disabled action ignores its shortcut, and the key press
    // below would count nothing.
    m_app->GetCommands().UpdateAll();
    QApplication::setActiveWindow(frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(recorded->pages.empty());
    // A key serves one command: Ins and Del are the task commands', the others only show them.
    CGTCommandRegistry& commands = m_app->GetCommands();
    EXPECT_EQ(commands.Action(ID_TASK_INSERT)->shortcut(), QKeySequence(Qt::Key_Insert));
    EXPECT_EQ(commands.Action(ID_TASK_DELETE)->shortcut(), QKeySequence(Qt::Key_Delete));
    // Qt treats a shortcut held by two enabled actions as ambiguous and triggers neither, so these
    // commands must have none of their own.
    for (int id : {ID_PROJECT_INSERT, ID_PROJECT_DELETE, ID_RESOURCE_ADD, ID_RESOURCE_DELETE, ID_RESASSIGN_UNASSIGN})
        EXPECT_TRUE(commands.Action(id)->shortcut().isEmpty()) << id;
    EXPECT_TRUE(commands.Action(ID_PREFERENCES)->shortcut().isEmpty());

    m_app->GetCommands().Action(ID_PREFERENCES)->trigger();
    EXPECT_EQ(recorded->given, m_app->GetData());
    // One entry with the value 0: the command asked for the first page, and asked once.
    EXPECT_EQ(recorded->pages, (std::vector<int>{0}));
}

TEST_F(Shell, ExitWritesLayoutsAndPreferencesBeforeTheSavePrompt)
{
    bool answer = false;
    int prompts = 0;
    // Captures by reference, so changing answer later changes the reply of the same running
    // application.
    m_hooks.closeAllDocuments = [&] {
        ++prompts;
        return answer;
    };
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Stored("Preferences", "ShowStartupDialog")); // written by the start-up screen at once
    CMainFrame* frame = m_app->GetMainFrame();
    // Cancelled: the program runs on, and the layouts are already written.
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(Stored("NormalLayout", "State"));
    EXPECT_TRUE(Stored("CommandBars", "Default"));
    EXPECT_TRUE(Stored("Settings", "Window Position"));
    // Preferences wait until the exit goes through: HoursPerDay is missing after the cancelled
    // close and must be there after the second close and Stop.
    EXPECT_FALSE(Stored("Preferences", "HoursPerDay"));

    answer = true;
    EXPECT_TRUE(m_app->GetMainFrame()->close());
    // Stop also releases the preferences store, which flushes it. Only then does the fresh
    // QSettings inside Stored see the last values.
    Stop();
    for (const char* name : {"CurrencySymbol", "CurrencyDigits", "CostFormat", "HoursPerDay", "WorkingTime"})
        EXPECT_TRUE(Stored("Preferences", name)) << name;
}

TEST_F(Shell, SavedToolbarsAndLayoutComeBackOnTheNextStart)
{
    // The same script answers both starts and the customize command, so it tells dialogs apart by
    // object name and rejects the start-up screen.
    m_dialogScript = [](QDialog& dialog) {
        if (dialog.objectName() != "CustomizeDialog")
            return int(QDialog::Rejected);
        auto* toolbars = dialog.findChild<QListWidget*>("ToolbarList");
        toolbars->findItems("Task", Qt::MatchExactly).front()->setCheckState(Qt::Checked);
        toolbars->findItems("Default", Qt::MatchExactly).front()->setCheckState(Qt::Unchecked);
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(Start());
    // The runner answers the dialog inside this call, so the toolbars have already changed when it
    // returns.
    m_app->GetCommands().Action(ID_CUSTOMIZE)->trigger();
    CMainFrame* frame = m_app->GetMainFrame();
    EXPECT_TRUE(frame->GetToolbar("Task")->isVisibleTo(frame));
    EXPECT_FALSE(frame->GetToolbar("Default")->isVisibleTo(frame));
    // Closed before the frame, because closing the frame writes the layout and the closed pane has
    // to be part of it.
    frame->GetPane(CMainFrame::PaneNotes)->close();
    frame->close();
    Stop();

    ASSERT_TRUE(Start());
    // The first frame went with the application in Stop, so the pointer must be fetched again. The
    // settings folder is unchanged, and that is where the second start finds the layout.
    frame = m_app->GetMainFrame();
    EXPECT_TRUE(frame->GetToolbar("Task")->isVisibleTo(frame));
    EXPECT_FALSE(frame->GetToolbar("Default")->isVisibleTo(frame));
    EXPECT_FALSE(frame->GetPane(CMainFrame::PaneNotes)->isVisibleTo(frame));
    // The pane command opens a closed pane again.
    QAction* notes = m_app->GetCommands().Action(ID_VIEW_NOTES_PANE);
    notes->trigger();
    EXPECT_TRUE(frame->GetPane(CMainFrame::PaneNotes)->isVisibleTo(frame));
    // Refreshes the command states, so the check mark is judged against the pane as it now stands.
    m_app->GetCommands().UpdateAll();
    EXPECT_TRUE(notes->isChecked());
}

TEST_F(Shell, StartupScreenChoicesAndItsFlag)
{
    struct Case {
        const char* name;
        // Acts on the screen as a user would and returns the dialog's result, which the runner
        // passes back to the start-up code.
        std::function<int(CStartupScreenDlg&)> act;
        int news;
        bool shownNextTime;
    };
    // The last two cases both clear the box and differ in the way out: reject stores the cleared
    // box, so the flag becomes false, while accept with the focus on the box stores nothing and
    // the flag stays true. Only the button asks for a new document.
    const Case cases[] = {
        {"NewButton", [](CStartupScreenDlg& d) { d.NewButton()->click(); return d.result(); }, 1, true},
        {"EscapeStoresTheBox",
         [](CStartupScreenDlg& d) {
             d.ShowBox()->setChecked(false);
             d.reject();
             return d.result();
         },
         0, false},
        {"EnterOnTheBoxDoesNothingAndKeepsShowing",
         [](CStartupScreenDlg& d) {
             d.ShowBox()->setChecked(false);
             d.ShowBox()->setFocus();
             d.accept();
             return d.result();
         },
         0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int news = 0;
        m_hooks.newDocument = [&news] { ++news; };
        m_dialogScript = [&c](QDialog& dialog) {
            auto* screen = dynamic_cast<CStartupScreenDlg*>(&dialog);
            return screen ? c.act(*screen) : int(QDialog::Rejected);
        };
        qn::test::TempDir settings; // a first run for every case
        // Has to come before Start: QSettings::setPath has no effect on settings objects that
        // already exist.
        UseSettingsFolder(settings.path());
        ASSERT_TRUE(Start());
        EXPECT_EQ(news, c.news);
        EXPECT_EQ(m_app->GetData()->GetShowStartupDialog(), c.shownNextTime);
        // With a fresh folder there are no recent files, so their first menu entry must be hidden.
        EXPECT_FALSE(m_app->GetCommands().Action(ID_FILE_MRU_FIRST)->isVisible());
        // Ends the application while news and the settings folder still exist: the hook refers to
        // the one, and the last flush writes into the other.
        Stop();
    }
}

TEST_F(Shell, EachKindOfContextMenuIsOneMenuObject)
{
    ASSERT_TRUE(Start());
    IQNPopupMenuController* popups = GetPopupMenuController();
    ASSERT_NE(popups, nullptr);
    // The interface only shows menus; the concrete class is needed for GetMenu below.
    auto* controller = dynamic_cast<CWGTPopupMenuController*>(popups);
    ASSERT_NE(controller, nullptr);
    for (int kind = 0; kind <= 5; ++kind) {
        SCOPED_TRACE(kind);
        // Returns while the menu is still open, so the active popup can be read on the next line.
        popups->ShowPopupMenu(kind, nullptr, 0, 0);
        QMenu* first = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(first, nullptr);
        EXPECT_FALSE(first->actions().isEmpty());
        first->close();
        popups->ShowPopupMenu(kind, nullptr, 0, 0);
        // The same pointer on the second showing means the menu object was kept and not built
        // anew.
        EXPECT_EQ(QApplication::activePopupWidget(), first);
        first->close();
    }
    // Kinds run from 0 to 5, so 6 is the first one outside: it must open nothing and have no menu.
    popups->ShowPopupMenu(6, nullptr, 0, 0);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(controller->GetMenu(6), nullptr);
    // The grid's menu carries the task commands of the menu bar, the same actions.
    EXPECT_TRUE(controller->GetMenu(0)->actions().contains(m_app->GetCommands().Action(ID_TASK_INSERT)));
}

TEST_F(Shell, DynamicListsAreRebuiltAtEachOpening)
{
    ASSERT_TRUE(Start());
    CGTCommandRegistry& commands = m_app->GetCommands();
    std::vector<QString> projects{"Alpha", "Beta"};
    std::vector<int> chosen;
    // The first function supplies the texts at each rebuild, the second receives the choice. Both
    // refer to the local vectors, so a change to projects shows at the next rebuild.
    commands.SetList(ID_GANTT_VIEW_LIST, ID_PROJECT_VIEW_FIRST, [&] { return projects; },
                     [&](int index) { chosen.push_back(index); });
    QMenu menu;
    // The menu starts with just the command that marks the list's place.
    menu.addAction(commands.Action(ID_GANTT_VIEW_LIST));
    auto entries = [&menu] {
        QStringList texts;
        // Hidden actions are skipped, so only what a user would see is compared, each entry as its
        // text and its id.
        for (QAction* action : menu.actions())
            if (action->isVisible())
                texts << action->text() + "=" + action->data().toString();
        return texts;
    };
    commands.RebuildLists(&menu);
    // An entry's id is the list's first id plus its position: Alpha is 40000 + 0, Beta 40000 + 1.
    EXPECT_EQ(entries(), (QStringList{"Alpha=40000", "Beta=40001"}));
    projects = {"Gamma"};
    commands.RebuildLists(&menu);
    EXPECT_EQ(entries(), (QStringList{"Gamma=40000"}));
    menu.actions().last()->trigger();
    // The handler gets the position in the list, 0 for Gamma, and not the id 40000.
    EXPECT_EQ(chosen, (std::vector<int>{0}));
    projects.clear();
    commands.RebuildLists(&menu);
    // When the list is empty the placeholder command shows again, under its own text and id.
    EXPECT_EQ(entries(), (QStringList{"Gantt Chart=32790"}));
}

TEST_F(Shell, AutosaveIntervalDrivesTheMainFrameTimer)
{
    ASSERT_TRUE(Start());
    CMainFrame* frame = m_app->GetMainFrame();
    // Fresh settings leave auto-save off. Below, 5 starts the timer and 0 stops it, each at once
    // and without a restart.
    EXPECT_FALSE(frame->IsAutosaveRunning());
    m_app->GetData()->SetAutosaveTime(5);
    EXPECT_TRUE(frame->IsAutosaveRunning());
    m_app->GetData()->SetAutosaveTime(0);
    EXPECT_FALSE(frame->IsAutosaveRunning());
}

TEST_F(Shell, EmbeddingIsRefused)
{
    // Start answers false, but the application object stays, so its exit code can still be read.
    // No main window was made.
    EXPECT_FALSE(Start({"/Embedding"}));
    EXPECT_EQ(m_app->ExitCode(), 1);
    EXPECT_EQ(m_app->GetMainFrame(), nullptr);
}

TEST_F(Shell, CommandLineFileOpensWithoutWaitingForTheSplash)
{
    bool splashUp = false;
    // The comma expression notes whether the splash is up at the moment of the open, then answers
    // true, as if the file had opened.
    m_hooks.openDocument = [&splashUp](const QString&) { return splashUp = CGTDlgSplash::Current() != nullptr, true; };
    const std::string file = (m_dir / "plan.vnp").string();
    // The content does not matter, since the hook takes the open. The file only has to exist with
    // the right suffix.
    std::ofstream(file) << "x";
    // Ten minutes: a start that waited for the splash would be plain to see, and the splash cannot
    // run out before the open.
    m_splashMs = 600000;
    ASSERT_TRUE(Start({QString::fromStdString(file)}));
    EXPECT_TRUE(splashUp);
}

// Its time counts from the program's start, so it may run out before the main window is up:
// the splash then stays until that window stands on screen.
TEST_F(Shell, ASplashWhoseTimeRanOutWaitsForTheMainWindow)
{
    // A bare widget stands in for the main window, so the test decides when it appears. The
    // application is not started.
    QWidget main;
    main.resize(400, 300);
    // A time of 0 has run out from the beginning, so only the missing window can keep the splash
    // up.
    CGTDlgSplash::Show(&main, true, true, 0);
    ASSERT_NE(CGTDlgSplash::Current(), nullptr);
    // Serves the event loop for a while, giving the splash the chance to close too early.
    QTest::qWait(100);
    EXPECT_NE(CGTDlgSplash::Current(), nullptr);
    main.show();
    QTRY_VERIFY_WITH_TIMEOUT(CGTDlgSplash::Current() == nullptr, 5000);
    // The window handle exists only once the native window was made, so it is checked before it is
    // asked. Exposed means the window system really shows the window.
    EXPECT_TRUE(main.windowHandle() && main.windowHandle()->isExposed());
}

TEST_F(Shell, CommandLineFileMustBeAnOpenableWorkspace)
{
    int opens = 0;
    m_hooks.openDocument = [&opens](const QString&) { return ++opens, true; };
    // The suffix is the right one, so the refusal must come from the kind of file and not from its
    // name.
    const std::string fifo = (m_dir / "pipe.vnp").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO would block the open: it is refused, and the start ends with the message.
    EXPECT_FALSE(Start({QString::fromStdString(fifo)}));
    EXPECT_EQ(opens, 0);
    // The user is told once, in a message box, which the fixture answers and records.
    EXPECT_EQ(m_messages.size(), 1u);
}

} // namespace
