// The workspace windows as a desktop program keeps them: the Window menu lists them, a
// maximised window stays maximised and fills the area, a new workspace does not hide the open
// one, a toolbar's drop-down opens under its button, and a calendar edit repaints the chart.
#include "tests/app/GanttShellFixture.h"

#include "appdata/GTCommandIds.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTCalendarManagerMS.h"

#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace windows_test {

using qn::test::GanttShellFixture;

class Windows : public GanttShellFixture {
protected:
    QMdiArea* Area() const { return m_app->GetMainFrame()->GetMdiArea(); }
    QMdiSubWindow* ActiveWindow() const { return Area()->activeSubWindow(); }
    void NewWorkspace()
    {
        OpenChart();
        QApplication::processEvents();
    }
    // The Window menu as it shows when opened.
    QMenu* WindowMenu() const
    {
        for (QAction* action : m_app->GetMainFrame()->menuBar()->actions())
            if (action->menu() && action->text().remove(u'&') == QStringLiteral("Window")) {
                emit action->menu()->aboutToShow();
                return action->menu();
            }
        return nullptr;
    }
    // The items after the menu's last separator: the open windows.
    static std::vector<QAction*> WindowItems(QMenu& menu)
    {
        std::vector<QAction*> items;
        for (QAction* action : menu.actions()) {
            if (action->isSeparator())
                items.clear();
            else
                items.push_back(action);
        }
        return items;
    }
};

TEST_F(Windows, WindowMenuListsTheOpenWindowsWithTheActiveOneChecked)
{
    NewWorkspace();
    QMdiSubWindow* first = ActiveWindow();
    NewWorkspace();
    QMdiSubWindow* second = ActiveWindow();
    ASSERT_NE(first, second);

    QMenu* menu = WindowMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<QAction*> items = WindowItems(*menu);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0]->text().startsWith(QStringLiteral("&1 ")));
    EXPECT_TRUE(items[0]->text().endsWith(first->windowTitle()));
    EXPECT_TRUE(items[1]->text().endsWith(second->windowTitle()));
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_TRUE(items[1]->isChecked());

    // Choosing the first brings it to the front; opened again, the menu checks it.
    items[0]->trigger();
    QApplication::processEvents();
    EXPECT_EQ(ActiveWindow(), first);
    items = WindowItems(*WindowMenu());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_FALSE(items[1]->isChecked());

    // A closed window leaves the list.
    second->close();
    QApplication::processEvents();
    EXPECT_EQ(WindowItems(*WindowMenu()).size(), 1u);
}

TEST_F(Windows, MaximisedFramesFillTheAreaAndStayMaximised)
{
    NewWorkspace();
    ActiveWindow()->showMaximized();
    QApplication::processEvents();
    const QRect area = Area()->viewport()->rect();
    EXPECT_EQ(ActiveWindow()->geometry(), area);

    // The next workspace opens maximised too, filling the area, not 85 % of it.
    NewWorkspace();
    EXPECT_TRUE(ActiveWindow()->isMaximized());
    EXPECT_EQ(ActiveWindow()->geometry(), area);

    // Closed maximised, a window of its kind opens maximised again.
    for (QMdiSubWindow* window : Area()->subWindowList())
        window->close();
    QApplication::processEvents();
    ASSERT_TRUE(Area()->subWindowList().isEmpty());
    NewWorkspace();
    EXPECT_TRUE(ActiveWindow()->isMaximized());
    EXPECT_EQ(ActiveWindow()->geometry(), area);
}

// A placement kept from the last window would put every new one exactly over the open one.
TEST_F(Windows, ANewWorkspaceOpensBesideTheOpenOne)
{
    NewWorkspace();
    const QRect fits(30, 40, 500, 300);
    ActiveWindow()->setGeometry(fits);
    ActiveWindow()->close();
    QApplication::processEvents();
    NewWorkspace();
    QMdiSubWindow* first = ActiveWindow();
    EXPECT_EQ(first->geometry(), fits);
    NewWorkspace();
    QMdiSubWindow* second = ActiveWindow();
    ASSERT_NE(first, second);
    EXPECT_NE(second->geometry().topLeft(), first->geometry().topLeft());
    EXPECT_EQ(second->size(), fits.size());
    EXPECT_TRUE(Area()->viewport()->rect().contains(second->geometry()));
}

TEST_F(Windows, GanttChartDropDownOpensUnderTheClickedButton)
{
    NewWorkspace();
    // The selector on the first toolbar that shows.
    QToolButton* button = nullptr;
    for (QToolBar* toolbar : m_app->GetMainFrame()->findChildren<QToolBar*>())
        for (QToolButton* b : toolbar->findChildren<QToolButton*>())
            if (!button && b->isVisible() && b->defaultAction() == m_app->GetCommands().Action(ID_GANTT_VIEW_SELECTOR))
                button = b;
    ASSERT_NE(button, nullptr);
    QPoint opened(-1, -1);
    QTimer::singleShot(0, [&] {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            opened = popup->geometry().topLeft();
            popup->close();
        }
    });
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    QApplication::processEvents();
    const QPoint under = button->mapToGlobal(QPoint(0, button->height()));
    EXPECT_LE((opened - under).manhattanLength(), 4) << opened.x() << "," << opened.y();
}

TEST_F(Windows, ACalendarEditRepaintsTheChart)
{
    NewWorkspace();
    QWidget* chart = frame->GetDrawingPane()->viewport();
    QApplication::processEvents();
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    chart->installEventFilter(&counter);
    // Whatever the new window still had to paint comes first.
    for (int quiet = 0; quiet < 3;) {
        counter.paints = 0;
        QTest::qWait(50);
        quiet = counter.paints == 0 ? quiet + 1 : 0;
    }
    auto& calendars = Manager<CGTCalendarManagerMS>(kGTClassCalendarManagerMS);
    // A holiday a week after the plan's one-day task: no task moves, only the shading changes.
    calendars.SetExceptedDay(calendars.GetFirstCalendar(), std::floor(project->GetSummaryTask()->GetDesignFinish()) + 8.0,
                             true);
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
    chart->removeEventFilter(&counter);
}

} // namespace windows_test
