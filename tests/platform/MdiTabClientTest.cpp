// The document area's tab groups: made, moved between and closed through the four commands,
// each enabled only where it can act, with the windows laid out in their groups and put back
// as they were when one group is left.
#include "platform/WQNMdiTabClient.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QTabBar>
#include <gtest/gtest.h>

#include <map>

namespace mdi_tab_client_test {

using Client = CWQNMdiTabClient;

// Each test starts with the windows A, B and C in one group, C being the current one. Groups() and
// Enabled() turn the client's state into short strings that the tests compare.
class TabGroups : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_area = new Client;
        m_window.setCentralWidget(m_area);
        m_window.resize(900, 700);
        m_window.show();
        m_window.activateWindow();
        // Activation arrives through events, so they are processed until it does, for at most 100
        // rounds; the assertion then stops the test before any window is added.
        for (int i = 0; i < 100 && !m_window.isActiveWindow(); ++i)
            QApplication::processEvents();
        ASSERT_TRUE(m_window.isActiveWindow());
        for (const char* title : {"A", "B", "C"})
            Add(title);
    }

    // Adds a window and makes it current. The position comes from the number of windows added
    // before: A at 0,0, B at 40,30, C at 80,60. WA_DeleteOnClose deletes a closed window but
    // leaves its pointer in m_windows, so a test must not use that entry after closing it.
    QMdiSubWindow* Add(const char* title)
    {
        auto* window = m_area->addSubWindow(new QLabel(QString::fromLatin1(title)));
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QString::fromLatin1(title));
        window->setGeometry(40 * int(m_windows.size()), 30 * int(m_windows.size()), 300, 200);
        window->show();
        m_area->setActiveSubWindow(window);
        QApplication::processEvents();
        m_windows[title] = window;
        return window;
    }

    // The enabled commands, as "PNHV" letters for previous, next, horizontal, vertical.
    std::string Enabled() const
    {
        // The letters come in the fixed order P, N, H, V, so one string describes each set of
        // commands.
        std::string letters;
        for (auto [command, letter] : {std::pair{Client::MoveToPreviousGroup, 'P'}, {Client::MoveToNextGroup, 'N'},
                                       {Client::NewHorizontalGroup, 'H'}, {Client::NewVerticalGroup, 'V'}})
            if (m_area->CanDo(command))
                letters += letter;
        return letters;
    }

    // Joins the window titles in group order with '|' between groups: "AB|C" is A and B in the
    // first group and C in the second.
    std::string Groups() const
    {
        std::string text;
        for (int g = 0; g < m_area->GroupCount(); ++g) {
            if (g > 0)
                text += '|';
            for (QMdiSubWindow* window : m_area->GroupWindows(g))
                text += window->windowTitle().toStdString();
        }
        return text;
    }

    void Activate(const char* title)
    {
        m_area->setActiveSubWindow(m_windows[title]);
        QApplication::processEvents();
    }

    // Closed windows go, and the area catches up.
    static void Settle()
    {
        // processEvents() leaves deferred deletions pending, so they are sent by hand; without
        // this a closed window would still exist when the test counts windows.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // Returns the client's own answer, after the events that the command caused have been handled.
    bool Do(int command)
    {
        const bool done = m_area->Do(command);
        QApplication::processEvents();
        return done;
    }

    QMainWindow m_window;
    // Owned by m_window once it is the central widget.
    Client* m_area = nullptr;
    std::map<std::string, QMdiSubWindow*> m_windows;
};

TEST_F(TabGroups, CommandsActOnlyWhereTheyCan)
{
    // The groups and enabled strings describe the state after the command.
    struct Step {
        const char* name;
        const char* activate;
        int command; // 0: none
        bool done;
        const char* groups;
        const char* enabled;
    };
    // The steps share one area, so each starts from the groups the last one left and their order
    // matters. A moved window goes to the end of its new group: from "B|A|C", moving A on gives
    // "B|CA", and the emptied middle group disappears. H and V need a second window in the current
    // group, and once the groups form a row only V remains.
    const Step steps[] = {
        {"OneGroupOffersOnlyNewGroups", "C", 0, false, "ABC", "HV"},
        {"MoveWithoutGroupsDoesNothing", "C", Client::MoveToNextGroup, false, "ABC", "HV"},
        {"NewVerticalGroupTakesTheCurrentWindow", "C", Client::NewVerticalGroup, true, "AB|C", "P"},
        {"ALoneWindowMakesNoNewGroup", "C", Client::NewVerticalGroup, false, "AB|C", "P"},
        {"TheFirstGroupMovesOnlyForward", "A", 0, false, "AB|C", "NV"},
        {"GroupsStayInOneRow", "A", Client::NewHorizontalGroup, false, "AB|C", "NV"},
        {"SecondSplitInTheSameRow", "A", Client::NewVerticalGroup, true, "B|A|C", "PN"},
        {"MoveToNext", "A", Client::MoveToNextGroup, true, "B|CA", "PV"},
        {"MoveToPreviousEmptiesAndDropsAGroup", "B", Client::MoveToNextGroup, true, "CAB", "HV"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Activate(step.activate);
        // 0 can mean "no command" only as long as no command of the client has that value.
        if (step.command != 0) {
            EXPECT_EQ(Do(step.command), step.done);
        }
        EXPECT_EQ(Groups(), step.groups);
        EXPECT_EQ(Enabled(), step.enabled);
        // The window acted on stays current, whether the command was carried out or refused.
        EXPECT_EQ(m_area->currentSubWindow(), m_windows[step.activate]);
    }
}

TEST_F(TabGroups, GroupsShareTheAreaEachWindowUnderItsTabs)
{
    Activate("B");
    ASSERT_TRUE(Do(Client::NewHorizontalGroup));
    // A new horizontal group stacks the groups one above the other, hence the vertical
    // orientation.
    EXPECT_EQ(m_area->GroupOrientation(), Qt::Vertical);
    const QRect top = m_area->GroupRect(0);
    const QRect bottom = m_area->GroupRect(1);
    EXPECT_GT(bottom.top(), top.bottom());
    EXPECT_EQ(top.width(), m_area->viewport()->width());
    // The tolerance leaves room for a height that does not divide evenly.
    EXPECT_NEAR(top.height(), bottom.height(), 2);
    for (int g = 0; g < 2; ++g) {
        QTabBar* tabs = m_area->GroupTabs(g);
        ASSERT_TRUE(tabs->isVisible());
        for (QMdiSubWindow* window : m_area->GroupWindows(g)) {
            SCOPED_TRACE(window->windowTitle().toStdString());
            // A window fills its group's rectangle except for the tab strip: the top moves down by
            // the strip's height and the other edges stay.
            EXPECT_EQ(window->geometry(), m_area->GroupRect(g).adjusted(0, tabs->height(), 0, 0));
            EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
            EXPECT_TRUE(window->isVisible());
        }
    }
    EXPECT_EQ(m_area->GroupTabs(0)->count(), 2);
    EXPECT_EQ(m_area->GroupTabs(0)->tabText(1), "C");
    EXPECT_EQ(m_area->GroupTabs(1)->tabText(0), "B");

    // A tab brings its window to the front of its group; a new window joins the current group.
    m_area->GroupTabs(0)->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_EQ(m_area->currentSubWindow(), m_windows["A"]);
    QMdiSubWindow* d = Add("D");
    // A was made current through its tab, so D joins the first group, at its end.
    EXPECT_EQ(Groups(), "ACD|B");
    EXPECT_EQ(d->geometry(), m_area->GroupRect(0).adjusted(0, m_area->GroupTabs(0)->height(), 0, 0));

    // The window's title follows into its tab.
    m_windows["B"]->setWindowTitle("B2");
    EXPECT_EQ(m_area->GroupTabs(1)->tabText(0), "B2");
}

TEST_F(TabGroups, ClosingTheLastWindowOfAGroupPutsTheWindowsBack)
{
    // Read before the split, which gives A another geometry.
    const QRect before = m_windows["A"]->geometry();
    Activate("C");
    m_windows["C"]->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(Do(Client::NewVerticalGroup));
    EXPECT_FALSE(m_windows["C"]->isMaximized());
    EXPECT_TRUE(Client::IsPlacedByGroups(*m_windows["A"]));

    // The tab's close button closes its window; the emptied group goes.
    QTabBar* tabs = m_area->GroupTabs(1);
    // C is the only window of the second group, so its tab has index 0. From here on
    // m_windows["C"] must not be used.
    emit tabs->tabCloseRequested(0);
    Settle();
    EXPECT_EQ(Groups(), "AB");
    EXPECT_EQ(m_area->subWindowList().size(), 2);
    EXPECT_FALSE(Client::IsPlacedByGroups(*m_windows["A"]));
    EXPECT_FALSE(m_windows["A"]->windowFlags().testFlag(Qt::FramelessWindowHint));
    // A maximised window before the split: the current one is maximised again.
    EXPECT_TRUE(m_area->currentSubWindow()->isMaximized());
    // A maximised window has the area's size, so the state is left before A's old rectangle is
    // compared.
    m_area->currentSubWindow()->showNormal();
    EXPECT_EQ(m_windows["A"]->geometry(), before);
    EXPECT_EQ(Enabled(), "HV");
}

TEST_F(TabGroups, OneGroupShowsItsWindowsAsTabsOverTheArea)
{
    QTabBar* tabs = m_area->GroupTabs(0);
    ASSERT_TRUE(tabs->isVisible());
    EXPECT_EQ(tabs->count(), 3);
    // C was added last and is current, so the third tab is selected.
    EXPECT_EQ(tabs->currentIndex(), 2);
    // The tabs sit above the windows, never over them.
    EXPECT_LE(tabs->geometry().bottom(), m_area->viewport()->geometry().top());
    tabs->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_EQ(m_area->currentSubWindow(), m_windows["A"]);
    // subWindowList() returns a list of its own, so closing windows does not disturb the loop.
    for (QMdiSubWindow* window : m_area->subWindowList())
        window->close();
    Settle();
    // The tab bar outlives the last window and is only hidden, so the pointer taken at the start
    // is still valid.
    EXPECT_FALSE(tabs->isVisible());
    EXPECT_EQ(Enabled(), "");
}

} // namespace mdi_tab_client_test
