// The workspace windows as a desktop program keeps them: the Window menu lists them, a
// maximised window stays maximised and fills the area, each window reopens as the user left it,
// a new workspace does not hide the open one, a toolbar's drop-down opens under its button, and
// a calendar edit repaints the chart.
#include "tests/app/GanttShellFixture.h"

#include "app/GTFramePlacement.h"
#include "app/GTOnePaneFrames.h"
#include "platform/WQNMdiTabClient.h"
#include "appdata/GTCommandIds.h"
#include "views/GTViewController.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTCalendarManagerMS.h"

#include <QDialog>
#include <QStyle>
#include <QtEndian>
#include <QMenu>
#include <QImage>
#include <QMenuBar>
#include <QPaintEvent>
#include <QRegion>
#include <QTabBar>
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
    void Run(int command)
    {
        m_app->GetCommands().UpdateAll();
        m_app->GetCommands().Action(command)->trigger();
        QApplication::processEvents();
    }
    // Exit from the menu, as a user does, and start again on the same settings.
    void Restart()
    {
        Run(ID_APP_EXIT);
        Stop();
        ASSERT_TRUE(Start());
        m_app->GetMainFrame()->resize(1400, 800);
        QApplication::processEvents();
    }
    // A drag of the window's title bar by an offset, as the user moves it.
    static void DragTitleBar(QMdiSubWindow& window, const QPoint& by)
    {
        const QPoint grip(window.width() / 3, window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window) / 2);
        QTest::mouseMove(&window, grip); // the window learns from the hover what a press starts
        QTest::mousePress(&window, Qt::LeftButton, {}, grip);
        QTest::mouseMove(&window, grip + by);
        // The window has moved under the pointer.
        QTest::mouseRelease(&window, Qt::LeftButton, {}, grip);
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

// The tab-group commands reach the document area from the Window menu: enabled where they can
// act, splitting the area beside the current window's group, and joining it again; the tabs
// activate their windows, and the active view follows.
TEST_F(Windows, TabGroupCommandsSplitTheAreaAndJoinItAgain)
{
    auto* area = dynamic_cast<CWQNMdiTabClient*>(Area());
    ASSERT_NE(area, nullptr);
    const auto enabled = [this](int id) {
        m_app->GetCommands().UpdateAll();
        return m_app->GetCommands().Action(id)->isEnabled();
    };
    const int commands[] = {ID_MOVE_TO_PREVIOUS_TAB_GROUP, ID_MOVE_TO_NEXT_TAB_GROUP, ID_NEW_HORIZONTAL_TAB_GROUP,
                            ID_NEW_VERTICAL_TAB_GROUP};
    QMenu* menu = WindowMenu();
    for (int id : commands) {
        EXPECT_TRUE(menu->actions().contains(m_app->GetCommands().Action(id))) << id;
        EXPECT_FALSE(enabled(id)) << id; // no window yet
    }
    NewWorkspace();
    QMdiSubWindow* first = ActiveWindow();
    first->showMaximized();
    NewWorkspace();
    QMdiSubWindow* second = ActiveWindow();
    EXPECT_TRUE(enabled(ID_NEW_VERTICAL_TAB_GROUP));
    EXPECT_TRUE(enabled(ID_NEW_HORIZONTAL_TAB_GROUP));
    EXPECT_FALSE(enabled(ID_MOVE_TO_NEXT_TAB_GROUP));

    Run(ID_NEW_VERTICAL_TAB_GROUP);
    ASSERT_EQ(area->GroupCount(), 2);
    EXPECT_EQ(area->GroupOf(second), 1);
    EXPECT_EQ(ActiveWindow(), second);
    EXPECT_FALSE(second->isMaximized());
    EXPECT_GT(second->geometry().left(), first->geometry().right());
    EXPECT_TRUE(enabled(ID_MOVE_TO_PREVIOUS_TAB_GROUP));
    EXPECT_FALSE(enabled(ID_NEW_VERTICAL_TAB_GROUP));
    menu = WindowMenu();
    for (QAction* action : menu->actions()) {
        if (action->text() == "&Cascade" || action->text() == "&Tile") {
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        }
    }

    // A tab brings its window to the front and makes its view the active one.
    area->GroupTabs(0)->setCurrentIndex(-1);
    emit area->GroupTabs(0)->tabBarClicked(0);
    QApplication::processEvents();
    EXPECT_EQ(ActiveWindow(), first);
    EXPECT_EQ(m_app->GetMainFrame()->GetActiveChildFrame(), dynamic_cast<IGTChildFrame*>(first));

    // Back into the first group: one group again, maximised as before the split.
    Area()->setActiveSubWindow(second);
    Run(ID_MOVE_TO_PREVIOUS_TAB_GROUP);
    EXPECT_EQ(area->GroupCount(), 1);
    EXPECT_EQ(ActiveWindow(), second);
    EXPECT_TRUE(second->isMaximized());
    EXPECT_EQ(second->geometry(), Area()->viewport()->rect());
    for (int id : {ID_MOVE_TO_PREVIOUS_TAB_GROUP, ID_MOVE_TO_NEXT_TAB_GROUP})
        EXPECT_FALSE(enabled(id)) << id;
}

// Closing a maximised workspace, by its window or by closing the workspace: the other
// workspace's window that comes up stays maximised, as the area was.
TEST_F(Windows, ClosingAMaximisedWorkspaceLeavesTheOtherMaximised)
{
    for (const bool byWindow : {true, false}) {
        SCOPED_TRACE(byWindow ? "window closed" : "workspace closed");
        NewWorkspace();
        QMdiSubWindow* first = ActiveWindow();
        first->showMaximized();
        NewWorkspace();
        QMdiSubWindow* second = ActiveWindow();
        ASSERT_NE(first, second);
        ASSERT_TRUE(second->isMaximized());
        ASSERT_FALSE(first->isMaximized());
        if (byWindow)
            second->close();
        else
            ASSERT_TRUE(m_app->CloseDocument(m_app->GetActiveDocument()));
        QApplication::processEvents();
        ASSERT_EQ(Area()->subWindowList().size(), 1);
        EXPECT_EQ(ActiveWindow(), first);
        EXPECT_TRUE(first->isMaximized());
        EXPECT_EQ(first->geometry(), Area()->viewport()->rect());
        ASSERT_TRUE(m_app->CloseAllDocuments());
        QApplication::processEvents();
    }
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

// The area puts a maximised window back to its normal size when another opens over it; that
// was never the user's choice.
TEST_F(Windows, AMaximisedChartReopensMaximisedAfterAnExitFromAnotherWindow)
{
    NewWorkspace();
    const QRect normal = ActiveWindow()->geometry();
    ActiveWindow()->showMaximized();
    QApplication::processEvents();
    Run(ID_VIEW_RESOURCE_SHEET);
    ASSERT_NE(dynamic_cast<CGTResourceFrame*>(ActiveWindow()), nullptr);
    Restart();
    NewWorkspace();
    EXPECT_TRUE(ActiveWindow()->isMaximized());
    EXPECT_EQ(ActiveWindow()->geometry(), Area()->viewport()->rect());

    // Restored by the user, it comes back at its normal size, and so it opens next time.
    ActiveWindow()->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(ActiveWindow()->geometry(), normal);
    Restart();
    NewWorkspace();
    EXPECT_FALSE(ActiveWindow()->isMaximized());
    EXPECT_EQ(ActiveWindow()->geometry(), normal);
}

TEST_F(Windows, WindowsReopenWhereTheUserPutThem)
{
    NewWorkspace();
    const QRect opened = ActiveWindow()->geometry();
    DragTitleBar(*ActiveWindow(), QPoint(40, 30));
    const QRect chart = ActiveWindow()->geometry();
    ASSERT_EQ(chart, opened.translated(40, 30));
    Run(ID_VIEW_RESOURCE_SHEET);
    const QRect sheet(300, 200, 600, 350); // where a drag of its edges ends
    ActiveWindow()->setGeometry(sheet);
    QApplication::processEvents();
    // Opened, never moved: no placement of the user's to keep.
    Run(ID_VIEW_PROJECTS);
    Restart();
    EXPECT_FALSE(Stored("Settings", "Project Frame Position"));

    NewWorkspace();
    EXPECT_FALSE(ActiveWindow()->isMaximized());
    EXPECT_EQ(ActiveWindow()->geometry(), chart);
    Run(ID_VIEW_RESOURCE_SHEET);
    EXPECT_EQ(ActiveWindow()->geometry(), sheet);
    // Reopened where it was kept, a window saves nothing new: the next start is the same.
    Restart();
    NewWorkspace();
    EXPECT_EQ(ActiveWindow()->geometry(), chart);
}

TEST_F(Windows, ChoosingAMinimisedWindowsViewAgainBringsItBackWhereItWas)
{
    NewWorkspace();
    QMdiSubWindow* chart = ActiveWindow();
    Run(ID_VIEW_RESOURCE_SHEET);
    QMdiSubWindow* sheet = ActiveWindow();
    const QRect placed(100, 80, 640, 360);
    sheet->setGeometry(placed);
    QApplication::processEvents();
    sheet->showMinimized();
    Area()->setActiveSubWindow(chart);
    QApplication::processEvents();

    Run(ID_VIEW_RESOURCE_SHEET);
    EXPECT_EQ(ActiveWindow(), sheet);
    EXPECT_FALSE(sheet->isMinimized());
    EXPECT_EQ(sheet->geometry(), placed);
}

// The settings file is the user's to edit: only a whole record with a sound rectangle places
// a window.
TEST(FramePlacementRecord, ReadsWhatItWroteAndNothingElse)
{
    for (const SGTFramePlacement& placement :
         {SGTFramePlacement{false, QRect(10, 20, 300, 200)}, SGTFramePlacement{true, QRect(-5, 0, 1, 1)}}) {
        const QByteArray record = placement.ToRecord();
        EXPECT_EQ(record.size(), 44);
        EXPECT_EQ(SGTFramePlacement::FromRecord(record), placement);
    }
    const QByteArray good = SGTFramePlacement{false, QRect(10, 20, 300, 200)}.ToRecord();
    const auto withField = [&](int field, std::int32_t value) {
        QByteArray record = good;
        qToLittleEndian(value, record.data() + 4 * field);
        return record;
    };
    const struct {
        const char* what;
        QByteArray record;
    } refused[] = {
        {"empty", QByteArray()},
        {"cut short", good.left(40)},
        {"too long", good + QByteArray(4, '\0')},
        {"another length", withField(0, 48)},
        {"minimised", withField(2, 2)},
        {"no width", withField(9, 10)},
        {"upside down", withField(10, 0)},
        {"far off any screen", withField(9, 1 << 30)},
        {"a placement of the toolkit's own", QByteArray::fromHex("01d9d0cb00030000000000000000000000000466000003040000"
                                                                "000000000000ffffffffffffffff0000000000000000064000")},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(SGTFramePlacement::FromRecord(c.record).has_value()) << c.what;
}

// The area maximises a window it opens while another is maximised; restored, that window
// had only its first layout's size (a strip some 220 pixels high), which an exit then kept.
TEST_F(Windows, AWindowOpenedMaximisedRestoresToAFullSize)
{
    NewWorkspace();
    const QSize normal = ActiveWindow()->size();
    ActiveWindow()->showMaximized();
    QApplication::processEvents();
    Run(ID_VIEW_RESOURCE_SHEET);
    QMdiSubWindow* sheet = ActiveWindow();
    ASSERT_TRUE(sheet->isMaximized());
    EXPECT_EQ(sheet->geometry(), Area()->viewport()->rect());
    sheet->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(sheet->size(), normal);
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

// The chart's shading of days off changes with the calendar: the edit itself repaints every
// pixel it changed. The active chart is repainted whole after every change anyway, so the
// edit comes while no window of the area is active, as when Change Working Time has the focus.
TEST_F(Windows, ACalendarEditRepaintsWhatItChanged)
{
    NewWorkspace();
    QWidget* chart = frame->GetDrawingPane()->viewport();
    Area()->setActiveSubWindow(nullptr);
    ASSERT_NE(m_app->GetMainFrame()->GetActiveController().Get(), controller);
    struct PaintRecorder : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } recorder;
    chart->installEventFilter(&recorder);
    // Whatever the windows still had to paint comes first.
    for (int quiet = 0; quiet < 3;) {
        recorder.painted = QRegion();
        QTest::qWait(50);
        quiet = recorder.painted.isEmpty() ? quiet + 1 : 0;
    }
    chart->removeEventFilter(&recorder);
    const QImage before = chart->grab().toImage();

    chart->installEventFilter(&recorder);
    auto& calendars = Manager<CGTCalendarManagerMS>(kGTClassCalendarManagerMS);
    // A holiday a week after the plan's one-day task: no task moves, only the shading changes.
    calendars.SetExceptedDay(calendars.GetFirstCalendar(), std::floor(project->GetSummaryTask()->GetDesignFinish()) + 8.0,
                             true);
    QApplication::processEvents();
    chart->removeEventFilter(&recorder);
    const QImage after = chart->grab().toImage();

    ASSERT_EQ(before.size(), after.size());
    QRegion changed;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width();) {
            int end = x;
            while (end < after.width() && before.pixel(end, y) != after.pixel(end, y))
                ++end;
            if (end > x)
                changed += QRect(x, y, end - x, 1);
            x = end + 1;
        }
    ASSERT_FALSE(changed.isEmpty()) << "the holiday is shaded";
    const QRect missed = changed.subtracted(recorder.painted).boundingRect();
    EXPECT_TRUE(missed.isEmpty()) << "not repainted: " << missed.width() << "x" << missed.height() << " at "
                                  << missed.x() << "," << missed.y();
}

} // namespace windows_test
