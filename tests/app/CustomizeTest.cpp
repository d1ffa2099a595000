// The customise sheet over the real main window: its three pages and the commands page's
// categories, changes that come back on the next start, and Reset All back to the bars as
// they ship.
#include "tests/app/ShellFixture.h"

#include "app/GTCommandRegistry.h"
#include "appdata/GTCommandIds.h"
#include "platform/WQNCustomizeSheet.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace customize_test {

using qn::test::ShellFixture;

// Drives the customise sheet through its real child widgets, found by object name, and then looks
// at the toolbars of the main window for the result. A test starts the shell, hands RunSheet a
// script that works the sheet and returns its dialog result, and reads the bars back through Bar
// and Shown. AddTo builds on Choose and Click to walk the commands page as a user would. Accepted
// results must reach the bars and survive a restart, while a rejected sheet must leave them alone.
class Customize : public ShellFixture {
protected:
    // Runs Customize... with the sheet answered by the script.
    void RunSheet(std::function<int(CWQNCustomizeSheet&)> script)
    {
        // One script serves nested dialogs too: clicking NewToolbar inside the sheet's script
        // opens ToolbarNameDialog, which comes back through this same function and gets m_name.
        // Dialogs of other kinds are rejected.
        m_dialogScript = [this, script](QDialog& dialog) {
            if (auto* sheet = dynamic_cast<CWQNCustomizeSheet*>(&dialog))
                return script(*sheet);
            if (dialog.objectName() == "ToolbarNameDialog") {
                dialog.findChild<QLineEdit*>("Name")->setText(m_name);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        };
        m_app->GetCommands().Action(ID_CUSTOMIZE)->trigger();
        // The callers' scripts capture their locals by reference, so the stored copy must not
        // outlive this call.
        m_dialogScript = nullptr;
    }

    static QStringList Texts(const QListWidget& list)
    {
        QStringList texts;
        for (int i = 0; i < list.count(); ++i)
            texts << list.item(i)->text();
        return texts;
    }

    // The assertion leaves only this helper, not the test: on a missing text the failure is
    // recorded, the old selection stays and the caller carries on. With duplicate texts the first
    // one is taken.
    static void Choose(QListWidget& list, const QString& text)
    {
        const QList<QListWidgetItem*> found = list.findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        list.setCurrentItem(found.front());
    }

    // QPushButton::click does nothing on a disabled button, so the enabled check turns a click
    // without effect into a failure at its cause.
    static void Click(CWQNCustomizeSheet& sheet, const char* button)
    {
        QPushButton* push = sheet.findChild<QPushButton*>(button);
        ASSERT_NE(push, nullptr) << button;
        ASSERT_TRUE(push->isEnabled()) << button;
        push->click();
    }

    // Adds a candidate of a category to the target chosen by its text.
    static void AddTo(CWQNCustomizeSheet& sheet, const QString& target, const QString& category, const QString& command)
    {
        // The target comes first because ButtonList shows the buttons of the chosen target, and an
        // entry such as "Mine > New Menu" is found only once that menu has been added.
        auto* targets = sheet.findChild<QComboBox*>("TargetBox");
        const int at = targets->findText(target);
        ASSERT_GE(at, 0) << target.toStdString();
        targets->setCurrentIndex(at);
        auto* buttons = sheet.findChild<QListWidget*>("ButtonList");
        // With the last button current, additions follow one another in call order, which the
        // action indexes 0, 1 and 2 checked later depend on. An empty list gives row -1, meaning
        // no current row.
        buttons->setCurrentRow(buttons->count() - 1);
        // The category must be chosen before the command, since it decides what CommandList holds.
        Choose(*sheet.findChild<QListWidget*>("CategoryList"), category);
        Choose(*sheet.findChild<QListWidget*>("CommandList"), command);
        Click(sheet, "AddButton");
    }

    QToolBar* Bar(const char* name) const { return m_app->GetMainFrame()->GetToolbar(name); }
    // isVisibleTo asks whether the bar would show with the main window, so the window's own
    // visibility does not matter. A bar that does not exist counts as not shown.
    bool Shown(const char* name) const { return Bar(name) && Bar(name)->isVisibleTo(m_app->GetMainFrame()); }

    // The name typed into ToolbarNameDialog; set it before a script clicks NewToolbar.
    QString m_name;
};

TEST_F(Customize, SheetOffersToolbarsCommandsAndOptions)
{
    ASSERT_TRUE(Start());
    // The expectations sit inside the script, so without this flag the test would pass if the
    // sheet never opened.
    bool ran = false;
    RunSheet([&](CWQNCustomizeSheet& sheet) {
        ran = true;
        QTabWidget* pages = sheet.Pages();
        EXPECT_EQ(pages->count(), 3);
        EXPECT_EQ(pages->tabText(0), "Tool&bars");
        EXPECT_EQ(pages->tabText(1), "&Commands");
        EXPECT_EQ(pages->tabText(2), "&Options");

        auto* toolbars = sheet.findChild<QListWidget*>("ToolbarList");
        // The order matters beyond this check: the tests address rows by number, with 0 for
        // Default, 1 for Main and 3 for Task.
        EXPECT_EQ(Texts(*toolbars), (QStringList{"Default", "Main", "View", "Task", "Workspace", "Filters"}));
        EXPECT_EQ(toolbars->item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(toolbars->item(3)->checkState(), Qt::Unchecked);
        // The program's bars are reset, never deleted.
        toolbars->setCurrentRow(1);
        EXPECT_TRUE(sheet.findChild<QPushButton*>("ResetToolbar")->isEnabled());
        EXPECT_FALSE(sheet.findChild<QPushButton*>("DeleteToolbar")->isEnabled());

        auto* categories = sheet.findChild<QListWidget*>("CategoryList");
        EXPECT_EQ(Texts(*categories), (QStringList{"File", "Edit", "View", "Task", "Workspace", "Tools", "Window",
                                                   "Help", "All Commands", "Built-in Menus", "New Menu"}));
        auto* commands = sheet.findChild<QListWidget*>("CommandList");
        Choose(*categories, "Edit");
        EXPECT_EQ(Texts(*commands), (QStringList{"Undo", "Redo", "Cut", "Copy", "Paste", "Select All"}));
        Choose(*categories, "Window");
        EXPECT_TRUE(Texts(*commands).contains("New Vertical Tab Group"));
        Choose(*categories, "Built-in Menus");
        EXPECT_EQ(Texts(*commands),
                  (QStringList{"File", "Edit", "View", "Task", "Workspace", "Tools", "Window", "Help"}));
        Choose(*categories, "New Menu");
        EXPECT_EQ(Texts(*commands), QStringList{"New Menu"});
        Choose(*categories, "All Commands");
        EXPECT_TRUE(Texts(*commands).contains("Customize..."));
        // This text is the filter list's placeholder, not a command to put on a bar.
        EXPECT_FALSE(Texts(*commands).contains("No Filters Available"));

        for (const char* option : {"LargeIcons", "ScreenTips", "ShortcutsInTips"})
            EXPECT_NE(sheet.findChild<QCheckBox*>(option), nullptr) << option;
        EXPECT_TRUE(sheet.findChild<QCheckBox*>("ScreenTips")->isChecked());
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(ran);
}

TEST_F(Customize, ChangesComeBackOnTheNextStartUntilResetAll)
{
    ASSERT_TRUE(Start());
    m_name = "Mine";
    RunSheet([&](CWQNCustomizeSheet& sheet) {
        auto* toolbars = sheet.findChild<QListWidget*>("ToolbarList");
        toolbars->item(0)->setCheckState(Qt::Unchecked); // Default
        toolbars->item(3)->setCheckState(Qt::Checked);   // Task
        Click(sheet, "NewToolbar");
        EXPECT_EQ(Texts(*toolbars).last(), "Mine");
        AddTo(sheet, "Mine", "Edit", "Undo");
        AddTo(sheet, "Mine", "Built-in Menus", "Help");
        AddTo(sheet, "Mine", "New Menu", "New Menu");
        AddTo(sheet, "Mine > New Menu", "File", "Save");
        // A menu of the user's own holds commands, never menus.
        sheet.findChild<QComboBox*>("TargetBox")->setCurrentIndex(
            sheet.findChild<QComboBox*>("TargetBox")->findText("Mine > New Menu"));
        Choose(*sheet.findChild<QListWidget*>("CategoryList"), "Built-in Menus");
        EXPECT_FALSE(sheet.findChild<QPushButton*>("AddButton")->isEnabled());
        // Task loses its first button.
        AddTo(sheet, "Task", "Edit", "Copy");
        auto* buttons = sheet.findChild<QListWidget*>("ButtonList");
        // AddTo left Task as the target, so row 0 is Task's first button, the one for
        // ID_TASK_INSERT.
        buttons->setCurrentRow(0);
        Click(sheet, "RemoveButton");
        sheet.findChild<QCheckBox*>("LargeIcons")->setChecked(true);
        return int(QDialog::Accepted);
    });

    // Run both before and after the restart, so it looks each bar up by name again and keeps no
    // widget pointer between runs.
    const auto check = [this](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_FALSE(Shown("Default"));
        EXPECT_TRUE(Shown("Task"));
        ASSERT_TRUE(Shown("Mine"));
        QToolBar* mine = Bar("Mine");
        const QList<QAction*> actions = mine->actions();
        ASSERT_EQ(actions.size(), 3);
        // Compares pointers: the bar must carry the registry's own action, not a copy with the
        // same text.
        EXPECT_EQ(actions[0], m_app->GetCommands().Action(ID_EDIT_UNDO));
        // A menu on a bar is a tool button with a menu attached; the cast gives null for anything
        // else.
        auto* help = qobject_cast<QToolButton*>(mine->widgetForAction(actions[1]));
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->menu()->title(), "&Help");
        auto* own = qobject_cast<QToolButton*>(mine->widgetForAction(actions[2]));
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->text(), "New Menu");
        ASSERT_EQ(own->menu()->actions().size(), 1);
        EXPECT_EQ(own->menu()->actions()[0], m_app->GetCommands().Action(ID_FILE_SAVE));
        EXPECT_EQ(Bar("Task")->actions().size(), 22); // as shipped, one added, one removed
        EXPECT_FALSE(Bar("Task")->actions().contains(m_app->GetCommands().Action(ID_TASK_INSERT)));
        EXPECT_TRUE(Bar("Task")->actions().contains(m_app->GetCommands().Action(ID_EDIT_COPY)));
        EXPECT_EQ(Bar("Task")->iconSize(), QSize(32, 32));
    };
    check("applied");
    m_app->GetMainFrame()->close();
    Stop();
    // Looking at the store itself separates bars that were never written from bars that were not
    // read back.
    EXPECT_TRUE(Stored("CommandBars", "BarCount"));
    ASSERT_TRUE(Start());
    check("after a restart");

    RunSheet([&](CWQNCustomizeSheet& sheet) {
        Click(sheet, "ResetAll");
        return int(QDialog::Accepted);
    });
    const auto shipped = [this](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(Shown("Default"));
        EXPECT_FALSE(Shown("Task"));
        // Reset All removes the user's bar altogether; hiding it would not be enough.
        EXPECT_EQ(Bar("Mine"), nullptr);
        EXPECT_EQ(Bar("Task")->actions().size(), 22);
        // The changed bar also had 22 buttons (one added, one removed), so the count alone cannot
        // prove the reset; the return of this action does.
        EXPECT_TRUE(Bar("Task")->actions().contains(m_app->GetCommands().Action(ID_TASK_INSERT)));
        EXPECT_EQ(Bar("Default")->iconSize(), QSize(16, 16));
    };
    shipped("reset");
    m_app->GetMainFrame()->close();
    Stop();
    ASSERT_TRUE(Start());
    // Shows that the reset was stored as well, and that the earlier changes do not return.
    shipped("reset, after a restart");
}

TEST_F(Customize, ResetPutsBackOneBarAndCancelKeepsTheBars)
{
    ASSERT_TRUE(Start());
    // Counted at run time, so the test holds whatever number of buttons Main ships with.
    const int shipped = int(Bar("Main")->actions().size());
    RunSheet([&](CWQNCustomizeSheet& sheet) {
        AddTo(sheet, "Main", "Edit", "Select All");
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(Bar("Main")->actions().size(), shipped + 1);
    // Unticks Default but rejects the sheet, so the bar must still be shown afterwards.
    RunSheet([&](CWQNCustomizeSheet& sheet) {
        sheet.findChild<QListWidget*>("ToolbarList")->item(0)->setCheckState(Qt::Unchecked);
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(Shown("Default"));
    RunSheet([&](CWQNCustomizeSheet& sheet) {
        // ResetToolbar works on the current row, here Main, which should drop the added Select All
        // and return to the first count.
        sheet.findChild<QListWidget*>("ToolbarList")->setCurrentRow(1);
        Click(sheet, "ResetToolbar");
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(Bar("Main")->actions().size(), shipped);
}

} // namespace customize_test
