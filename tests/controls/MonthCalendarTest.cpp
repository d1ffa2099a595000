/*
 * Drives a month calendar control inside a real host window and checks its paging, selection, hit
 * testing and painting. A recording listener stands between each test and the calendar: it grants
 * or refuses changes and keeps a log that shows what was asked and in what order. The fixture
 * leaves March 2024 on show with the 15th focused and selected, and the expected dates are worked
 * out from that page. Most tests call the calendar's mouse handlers directly with points taken
 * from its own cell rectangles, while the drag-leave test sends Qt events through the window so
 * that the host's handling takes part.
 */
#include "controls/calendar/QNCalendarCtrl.h"
#include "kernel/QNDateTime.h"
#include "platform/WQNView.h"
#include "platform/WQNWndWin.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using qn::test::Day;

// Answers as told and writes down what it was asked.
class RecordingListener : public IQNCalendarCtrlListener {
public:
    // The three answers start as yes, so a test sets only the one it wants refused.
    bool allowSelection = true;
    bool allowMonth = true;
    bool allowYear = true;
    std::vector<std::string> log;
    // Holds what the latest selection question carried, so a later question overwrites it, whereas
    // the log keeps growing.
    std::vector<double> previousDates;
    std::vector<std::int32_t> previousWeekdays;

    // Each date gets kind 1, which the painting test counts on for a white background behind an
    // unselected day.
    std::int32_t GetDayKind(CQNCalendarCtrl*, double) override { return 1; }
    bool CanChangeSelection(CQNCalendarCtrl*, const std::vector<std::int32_t>& weekdays,
                            const std::vector<double>& dates) override
    {
        log.push_back("can select");
        previousWeekdays = weekdays;
        previousDates = dates;
        return allowSelection;
    }
    void OnSelectionChanged(CQNCalendarCtrl*) override { log.push_back("selected"); }
    bool CanChangeMonth(CQNCalendarCtrl*, std::int32_t from, std::int32_t to) override
    {
        log.push_back("can month " + std::to_string(from) + "->" + std::to_string(to));
        return allowMonth;
    }
    void OnMonthChanged(CQNCalendarCtrl*) override { log.push_back("month"); }
    bool CanChangeYear(CQNCalendarCtrl*, std::int32_t from, std::int32_t to) override
    {
        log.push_back("can year " + std::to_string(from) + "->" + std::to_string(to));
        return allowYear;
    }
    void OnYearChanged(CQNCalendarCtrl*) override { log.push_back("year"); }
};

// A calendar in a dialog's host window, 7 columns of 30 and 6 rows of 20 units.
class MonthCalendar : public ::testing::Test {
protected:
    // The window is shown and its events are processed before the calendar is attached, so
    // geometry is settled by then. ShowMonthOf also selects the day it is given, which makes Mar
    // 15 the starting selection, and the log is emptied last so that tests see only the calls they
    // cause.
    void SetUp() override
    {
        window.resize(213, 165);
        window.show();
        QApplication::processEvents();
        calendar.SetListener(&listener);
        window.GetView()->AddListener(&calendar);
        client = window.viewport();
        calendar.ClearSelection();
        calendar.SetFirstDayOfWeek(0);
        calendar.ShowMonthOf(Day(2024, 3, 15));
        listener.log.clear();
    }

    // Row -1 is the row of weekday headings above the days; rows 0 to 5 are the weeks.
    CQNPoint CellCentre(int column, int row)
    {
        const CQNRect r = calendar.GetCellRect(column, row);
        return CQNPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void Press(int column, int row, std::int32_t modifiers = 0)
    {
        const CQNPoint p = CellCentre(column, row);
        calendar.OnLButtonDown(p.x, p.y, modifiers);
    }
    void MoveTo(int column, int row)
    {
        const CQNPoint p = CellCentre(column, row);
        calendar.OnMouseMove(p.x, p.y, 0);
    }
    // The default point lies outside the day cells. Ending a day drag there leaves the selection
    // alone, so tests need not say where the button came up.
    void Release(double x = 0, double y = 0) { calendar.OnLButtonUp(x, y, 0); }
    std::vector<double> Selected()
    {
        std::vector<double> dates;
        calendar.GetSelectedDates(dates);
        return dates;
    }
    // button is the one that changed and buttons the set still held, so a drag move passes
    // NoButton with LeftButton, and a release passes LeftButton with NoButton.
    void QtMouse(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, p, client->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(client, &e);
    }

    CWQNWndWin window;
    QWidget* client = nullptr;
    RecordingListener listener;
    CQNCalendarCtrl calendar;
};

// The days shown before the 1st are (weekday of the 1st - first weekday + 7) % 7, counting Sunday
// as 0. For September 2024 with Monday first that is (0 - 1 + 7) % 7 = 6, so the page opens on Aug
// 26.
TEST_F(MonthCalendar, FirstShownDayFollowsTheFirstWeekday)
{
    // September 2024 starts on a Sunday, March 2024 on a Friday.
    struct Case {
        const char* name;
        int firstWeekday;
        double monthStart;
        int daysBefore;
        int shownFirstWeekday;
    } cases[] = {
        {"sunday first, sunday start", 0, Day(2024, 9, 1), 0, 0},
        {"monday first, sunday start", 1, Day(2024, 9, 1), 6, 1},
        {"saturday first, sunday start", 6, Day(2024, 9, 1), 1, 6},
        {"monday first, friday start", 1, Day(2024, 3, 1), 4, 1},
        {"above six clamps to saturday", 9, Day(2024, 9, 1), 1, 6},
        {"below zero clamps to sunday", -3, Day(2024, 9, 1), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calendar.SetFirstDayOfWeek(c.firstWeekday);
        calendar.ShowMonthOf(c.monthStart);
        EXPECT_EQ(calendar.GetFirstDayOfWeek(), c.shownFirstWeekday);
        EXPECT_EQ(calendar.GetCell(0, 0).date, c.monthStart - c.daysBefore);
        // The page has 7 x 6 = 42 cells whatever the month, so the last cell is 41 days after the
        // first.
        EXPECT_EQ(calendar.GetCell(6, 5).date, c.monthStart - c.daysBefore + 41);
    }
}

TEST_F(MonthCalendar, SaturdayFirstShowsSaturdayInTheFirstColumn)
{
    // 9 is clamped to 6, Saturday.
    calendar.SetFirstDayOfWeek(9);
    EXPECT_EQ(calendar.GetWeekdayCell(0).text, u"S");
    EXPECT_EQ(calendar.GetWeekdayCell(1).text, u"S");
    // Saturday and Sunday both read S, so only the M in the third column proves that the row
    // starts on Saturday.
    EXPECT_EQ(calendar.GetWeekdayCell(2).text, u"M");
    const CQNPoint p = CellCentre(0, -1);
    calendar.OnLButtonDown(p.x, p.y, 0);
    std::vector<std::int32_t> weekdays;
    calendar.GetSelectedWeekdays(weekdays);
    // The selection holds weekday numbers and not column numbers: the click was on column 0, the
    // answer is 6.
    EXPECT_EQ(weekdays, std::vector<std::int32_t>({6}));
}

TEST_F(MonthCalendar, TitleReadsMonthDashYear)
{
    EXPECT_EQ(calendar.GetTitleText(), u"3-2024");
    calendar.NextMonth();
    EXPECT_EQ(calendar.GetTitleText(), u"4-2024");
}

// The focus is either a day or a weekday column. For a day the weekday comes back as -1; for a
// column the date comes back as 0.
TEST_F(MonthCalendar, ShowMonthOfFocusesTheDay)
{
    std::int32_t weekday = 0;
    double date = 0;
    ASSERT_TRUE(calendar.GetFocusItem(weekday, date));
    EXPECT_EQ(weekday, -1);
    EXPECT_EQ(date, Day(2024, 3, 15));
    EXPECT_EQ(Selected(), std::vector<double>({Day(2024, 3, 15)}));
}

TEST_F(MonthCalendar, PressDragAndModifiersSelectDays)
{
    // March 2024, Sunday first: row 0 is Feb 25 .. Mar 2.
    Press(1, 1); // Mar 4
    // Row 1 runs from Mar 3 to Mar 9, so column 3 is Mar 6 and the drag covers three days.
    MoveTo(3, 1);
    Release();
    EXPECT_EQ(Selected(), std::vector<double>({Day(2024, 3, 4), Day(2024, 3, 5), Day(2024, 3, 6)}));
    EXPECT_EQ(calendar.GetState(), 0);

    // Shift extends from the anchor through the days in between, not over a rectangle of cells:
    // Mar 4 to Mar 12 is nine days, where columns 1 to 2 of rows 1 to 2 would be four.
    Press(2, 2, QN_MOD_SHIFT); // the anchor stays at Mar 4
    Release();
    EXPECT_EQ(Selected().size(), 9u); // Mar 4 .. Mar 12 in reading order

    Press(0, 0, QN_MOD_CTRL); // Feb 25, another month's day, toggles in
    Release();
    // The day toggled in last comes first, because the dates are listed in calendar order and not
    // in the order of clicking.
    EXPECT_EQ(Selected().front(), Day(2024, 2, 25));
    EXPECT_EQ(Selected().size(), 10u);
}

TEST_F(MonthCalendar, ListenerHearsThePreviousSelection)
{
    Press(1, 1);
    Release();
    // The question comes before the notice, and the release adds no entry of its own.
    EXPECT_EQ(listener.log, std::vector<std::string>({"can select", "selected"}));
    EXPECT_EQ(listener.previousDates, std::vector<double>({Day(2024, 3, 15)}));
}

TEST_F(MonthCalendar, VetoedChangeKeepsTheSelection)
{
    listener.allowSelection = false;
    const std::vector<double> before = Selected();
    Press(1, 1);
    EXPECT_EQ(calendar.GetState(), 0); // the refusal ends the drag too
    // With the drag already over, this move must not select anything or ask again.
    MoveTo(4, 2);
    Release();
    EXPECT_EQ(Selected(), before);
    // A weekday heading goes through the same question, so the refusal also keeps the column
    // unselected and the old date in place.
    const CQNPoint p = CellCentre(2, -1);
    calendar.OnLButtonDown(p.x, p.y, 0);
    std::vector<std::int32_t> weekdays;
    calendar.GetSelectedWeekdays(weekdays);
    EXPECT_TRUE(weekdays.empty());
    EXPECT_EQ(Selected(), before);
}

// A selection change needs a listener's consent; with no listener to give it, a press leaves Mar
// 15 selected.
TEST_F(MonthCalendar, WithoutListenerTheSelectionNeverChanges)
{
    calendar.SetListener(nullptr);
    const std::vector<double> before = Selected();
    Press(1, 1);
    Release();
    EXPECT_EQ(Selected(), before);
}

// Dragging along the headings from Tuesday to Thursday selects weekdays 2, 3 and 4 and drops the
// selected date. The cells below draw as selected, yet GetSelectedDates does not report them.
TEST_F(MonthCalendar, WeekdayColumnShowsSelectedButListsNoDates)
{
    const CQNPoint p = CellCentre(2, -1); // Tuesday
    calendar.OnLButtonDown(p.x, p.y, 0);
    const CQNPoint q = CellCentre(4, -1);
    calendar.OnMouseMove(q.x, q.y, 0);
    calendar.OnLButtonUp(q.x, q.y, 0);
    std::vector<std::int32_t> weekdays;
    calendar.GetSelectedWeekdays(weekdays);
    EXPECT_EQ(weekdays, std::vector<std::int32_t>({2, 3, 4}));
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(calendar.GetCell(3, 4).IsSelected());
    EXPECT_FALSE(calendar.GetCell(5, 4).IsSelected());
    // Both start with values that the answer must replace, so an output left unwritten would fail
    // the checks below.
    std::int32_t weekday = -1;
    double date = 1;
    ASSERT_TRUE(calendar.GetFocusItem(weekday, date));
    EXPECT_EQ(weekday, 4);
    EXPECT_EQ(date, 0.0);
}

TEST_F(MonthCalendar, LeavingTheWindowEndsADragSelection)
{
    const CQNPoint a = CellCentre(1, 1);
    const CQNPoint b = CellCentre(2, 1);
    QtMouse(QEvent::MouseMove, QPointF(a.x, a.y), Qt::NoButton, Qt::NoButton);
    QtMouse(QEvent::MouseButtonPress, QPointF(a.x, a.y), Qt::LeftButton, Qt::LeftButton);
    QtMouse(QEvent::MouseMove, QPointF(b.x, b.y), Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(calendar.GetState(), 1);
    QtMouse(QEvent::MouseMove, QPointF(-20, b.y), Qt::NoButton, Qt::LeftButton); // out: the host's leave
    EXPECT_EQ(calendar.GetState(), 0);
    // Taken right after the leave: the later move to Mar 22, with the button still held, must not
    // take the drag up again.
    const std::vector<double> atLeave = Selected();
    const CQNPoint c = CellCentre(5, 3);
    QtMouse(QEvent::MouseMove, QPointF(c.x, c.y), Qt::NoButton, Qt::LeftButton);
    QtMouse(QEvent::MouseButtonRelease, QPointF(c.x, c.y), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Selected(), atLeave);
    EXPECT_EQ(atLeave, std::vector<double>({Day(2024, 3, 4), Day(2024, 3, 5)}));
}

// The month and the year are asked about separately. Crossing a year end with the month refused
// still moves the year, so January 2024 going back becomes January 2023, while a refusal within a
// year changes nothing.
TEST_F(MonthCalendar, MonthAndYearSteps)
{
    struct Case {
        const char* name;
        double shown;
        bool allowMonth;
        bool next;
        int month;
        int year;
    } cases[] = {
        {"back within a year", Day(2024, 3, 1), true, false, 2, 2024},
        {"back from january steps the year", Day(2024, 1, 1), true, false, 12, 2023},
        {"refused january step still steps the year", Day(2024, 1, 1), false, false, 1, 2023},
        {"refused step within a year", Day(2024, 3, 1), false, false, 3, 2024},
        {"on from december steps the year", Day(2024, 12, 1), true, true, 1, 2025},
        {"refused december step still steps the year", Day(2024, 12, 1), false, true, 12, 2025},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts each case on its own starting month. The refusal left over from the case before
        // does not hold this call back.
        calendar.ShowMonthOf(c.shown);
        listener.allowMonth = c.allowMonth;
        if (c.next)
            calendar.NextMonth();
        else
            calendar.PrevMonth();
        EXPECT_EQ(calendar.GetMonth(), c.month);
        EXPECT_EQ(calendar.GetYear(), c.year);
    }
    // The last case ended in December 2025, so a refused year step must leave 2025.
    listener.allowYear = false;
    calendar.NextYear();
    EXPECT_EQ(calendar.GetYear(), 2025);
}

// A step button acts on release, and only if the pointer is still over it. Dragging off before
// letting go cancels the step, which keeps March; a press and release in place moves on to April.
TEST_F(MonthCalendar, StepButtonStepsOnlyWhenReleasedOverIt)
{
    const CQNRect next = calendar.GetPartRect(QNCalPartNextMonth);
    const double x = (next.left + next.right) / 2;
    const double y = (next.top + next.bottom) / 2;
    calendar.OnLButtonDown(x, y, 0);
    // GetHotPart tells a held button from a hovered one: this button gives 8 while pressed and 4
    // once released with the pointer still on it.
    EXPECT_EQ(calendar.GetHotPart(), 8);
    calendar.OnMouseMove(100, 100, 0);
    calendar.OnLButtonUp(100, 100, 0);
    EXPECT_EQ(calendar.GetMonth(), 3);
    calendar.OnLButtonDown(x, y, 0);
    calendar.OnLButtonUp(x, y, 0);
    EXPECT_EQ(calendar.GetMonth(), 4);
    EXPECT_EQ(calendar.GetHotPart(), 4);
    EXPECT_EQ(calendar.GetState(), 0);
}

TEST_F(MonthCalendar, SelectionStaysWithItsDaysAcrossMonthSteps)
{
    // Mar 15 is selected; April's page (Mar 31 .. May 11) shows Apr 19 in its place, which
    // must not inherit the selection. A day that leaves the page leaves the selection.
    Press(0, 5, QN_MOD_CTRL); // Mar 31, on both pages
    calendar.NextMonth();
    EXPECT_EQ(Selected(), std::vector<double>({Day(2024, 3, 31)}));
    EXPECT_EQ(calendar.GetCell(0, 0).date, Day(2024, 3, 31));
    EXPECT_FALSE(calendar.GetCell(5, 2).IsSelected()); // Apr 19
    calendar.PrevMonth();
    // Mar 15 left the selection when April's page came up, so going back does not restore it.
    EXPECT_EQ(Selected(), std::vector<double>({Day(2024, 3, 31)}));
}

// Column and row are outputs: x = 100 falls in column 3 and x = 200 in column 6, at 30 units a
// column. Days of a neighbouring month are a part of their own, though they can be selected like
// the rest.
TEST_F(MonthCalendar, HitTestFindsEachPart)
{
    std::int32_t column = 0;
    std::int32_t row = 0;
    EXPECT_EQ(calendar.HitTest(5, 5, column, row), QNCalPartPrevYear);
    EXPECT_EQ(calendar.HitTest(20, 5, column, row), QNCalPartPrevMonth);
    EXPECT_EQ(calendar.HitTest(100, 5, column, row), QNCalPartTitle);
    EXPECT_EQ(calendar.HitTest(100, 30, column, row), QNCalPartWeekday);
    EXPECT_EQ(column, 3);
    EXPECT_EQ(calendar.HitTest(5, 45, column, row), QNCalPartOtherDay); // Feb 25
    EXPECT_EQ(calendar.HitTest(200, 45, column, row), QNCalPartDay);    // Mar 2
    EXPECT_EQ(column, 6);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(calendar.HitTest(500, 500, column, row), QNCalPartNone);
}

TEST_F(MonthCalendar, HoveredStepButtonLightsItsArrows)
{
    // grab renders the viewport at once, so the pixel shows the current hover state without
    // waiting for a paint event.
    auto arrowPixel = [&] {
        window.viewport()->update();
        // Inside the first left-pointing triangle of the previous-year button.
        return window.viewport()->grab().toImage().pixelColor(8, 9);
    };
    const QColor idle = arrowPixel();
    calendar.OnMouseMove(5, 5, 0);
    EXPECT_EQ(calendar.GetHotPart(), 1);
    const QColor hot = arrowPixel();
    // A lit arrow is told by strong green with little red, an idle one by channels that lie close
    // together, so the test does not depend on an exact shade.
    EXPECT_GT(hot.green(), 200);
    EXPECT_LT(hot.red(), 100);
    EXPECT_LT(idle.green() - idle.red(), 30); // grey
    calendar.OnMouseLeave(0, 0, 0);
    EXPECT_EQ(calendar.GetHotPart(), 0);
}

TEST_F(MonthCalendar, PaintsSelectedDayInHighlightColours)
{
    window.viewport()->update();
    const QImage shot = window.viewport()->grab().toImage();
    // The picture is written only when the variable is set; the checks below run either way.
    if (const char* dir = std::getenv("VANTREL_SCREENSHOT_DIR"))
        shot.save(QString::fromLocal8Bit(dir) + "/month-calendar.png");
    // Column 5 of row 2 is 19 days after Feb 25, which is Mar 15, the day the fixture selected.
    const CQNRect cell = calendar.GetCellRect(5, 2);
    const QColor highlight = window.viewport()->palette().color(QPalette::Highlight);
    // Three pixels in from the corner the cell shows its background and not its number.
    EXPECT_EQ(shot.pixelColor(int(cell.left) + 3, int(cell.top) + 3), highlight);
    const CQNRect plain = calendar.GetCellRect(1, 2); // Mar 11, day kind 1: white
    EXPECT_EQ(shot.pixelColor(int(plain.left) + 3, int(plain.top) + 3), QColor(255, 255, 255));
}

} // namespace
