// The docked task pane driven through real Qt events: each field left writes to every selected
// task at once (one undo step per field), typed text survives a click into a chart that takes
// no focus, the enabling by kind, the layout by width, and the pane emptied when disabled.
#include "dialogs/panes/GTDlgTaskGeneralPane.h"
#include "dialogs/task/GTTaskInfoDlgController.h"
#include "framework/QNDurationUnit.h"
#include "tests/dialogs/DialogScript.h"
#include "tests/dialogs/TaskInfoWorkspace.h"
#include "framework/QNMessageBox.h"
#include "tests/support/ScopedHook.h"
#include "tests/support/TestSupport.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QDockWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class TaskPane : public ::testing::Test, public TaskInfoWorkspace {
public:
    void SetUp() override
    {
        controller.ResetData();
        // The chart, the dock and the pane get Qt parents, so the main window deletes them and the
        // fixture keeps plain pointers.
        chart = new QWidget(&main);
        chart->setFocusPolicy(Qt::NoFocus); // as the chart's drawing area
        chart->setObjectName(QStringLiteral("chart"));
        main.setCentralWidget(chart);
        dock = new QDockWidget(QStringLiteral("General"), &main);
        pane = new CGTDlgTaskGeneralPane(dock);
        pane->setMinimumSize(200, 350); // as the main frame sizes its panes
        dock->setWidget(pane);
        main.addDockWidget(Qt::RightDockWidgetArea, dock);
        // The pane is attached before a test selects tasks, so the first selection already has a
        // dialog to fill.
        controller.AttachDialog(pane);
        main.resize(640, 420);
        main.show();
        main.activateWindow();
        // Qt gives the keyboard focus to widgets of the active window alone. Without this wait,
        // the checks of hasFocus and the writes on leaving a field would depend on timing.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    }
    // The main window is declared after the controller and takes the pane with it when destroyed,
    // so the controller lets go of the pane first.
    void TearDown() override { controller.AttachDialog(nullptr); }

    // The Gantt chart's push of its selection.
    void Select(std::initializer_list<CGTTask*> tasks) { TaskInfoWorkspace::Select(controller, tasks); }
    // Same naming as in the sheet, the letter c and the id, but searched under the pane, whose ids
    // are in the 200s.
    template <class T = QWidget>
    T& Control(int id)
    {
        auto* widget = pane->findChild<T*>(QStringLiteral("c%1").arg(id));
        EXPECT_NE(widget, nullptr) << id;
        return *widget;
    }
    // Leaves the field as Tab does.
    void Leave(QWidget& field)
    {
        field.clearFocus();
        QApplication::processEvents();
    }
    // Sends press and release straight to the chart. As the chart accepts no focus, the field
    // being edited gets no focus-out event, which is the situation the pane has to cope with.
    void ClickChart()
    {
        const QPointF p(20, 20);
        QMouseEvent press(QEvent::MouseButtonPress, p, chart->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(chart, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, chart->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(chart, &release);
        QApplication::processEvents();
    }

    // The argument true makes this the controller of a pane and not of the sheet.
    CGTTaskInfoDlgController controller{true};
    QMainWindow main;
    QWidget* chart = nullptr;
    QDockWidget* dock = nullptr;
    CGTDlgTaskGeneralPane* pane = nullptr;
};

// The name is written by losing the focus and the base cost by Return, each to both tasks. That
// makes two undo steps: the first Undo takes back the cost and leaves the name "Q", the second
// restores both names.
TEST_F(TaskPane, EachFieldLeftIsWrittenAtOnceAsItsOwnUndoStep)
{
    Select({b, c});
    TypeText(Control<QLineEdit>(211), "Q");
    Leave(Control(211));
    EXPECT_EQ(b->GetName(), u"Q");
    EXPECT_EQ(c->GetName(), u"Q");
    TypeText(Control<QLineEdit>(222), "120");
    PressKey(Control(222), Qt::Key_Return);
    EXPECT_EQ(b->GetBaseCost(), 120.0);
    EXPECT_EQ(c->GetBaseCost(), 120.0);

    EXPECT_TRUE(undo.Undo());
    EXPECT_EQ(c->GetBaseCost(), 0.0);
    EXPECT_EQ(c->GetName(), u"Q");
    EXPECT_TRUE(undo.Undo());
    EXPECT_EQ(b->GetName(), u"B");
    EXPECT_EQ(c->GetName(), u"C");
}

// The name is still unsaved when the new selection arrives. The pane has to write it to B before
// it loads C. In the other order the text would be lost or would rename C.
TEST_F(TaskPane, TypedTextSurvivesAClickIntoTheChart)
{
    Select({b});
    auto& name = Control<QLineEdit>(211);
    TypeText(name, "Renamed");
    ClickChart();
    EXPECT_TRUE(name.hasFocus()) << "the chart takes no focus";
    // The click selected C: the chart pushes its new selection.
    Select({c});
    EXPECT_EQ(b->GetName(), u"Renamed");
    EXPECT_EQ(c->GetName(), u"C");
    EXPECT_EQ(name.text(), "C");
}

TEST_F(TaskPane, ANewSelectionWithoutTypingWritesNothing)
{
    // Both values have more digits than their fields show, so writing the shown text back would
    // change them. Return on the untouched duration and the change of selection must both leave
    // them alone.
    b->SetDurationInUnit(1.23456, GTDurationDays);
    b->SetBaseCost(1.005);
    undo.ClearAll();
    Select({b});
    PressKey(Control(218), Qt::Key_Return);
    Select({c});
    EXPECT_EQ(b->GetDesignDurationInUnit(), 1.23456) << "the rounded text is not written back";
    EXPECT_EQ(b->GetBaseCost(), 1.005);
    EXPECT_FALSE(undo.Undo());
}

// The Duration field reads its unit as the grid's Duration cell does (the duration edit's one
// reading): the typed unit wins, a bare number keeps the task's.
TEST_F(TaskPane, DurationTakesTheUnitTyped)
{
    struct Case {
        const char* name;
        int shownUnit; // the task's unit before
        const char* typed;
        double value;
        int unit;
    };
    const Case cases[] = {
        {"HoursOnADayTask", GTDurationDays, "16h", 16, GTDurationHours},
        {"WeeksOnADayTask", GTDurationDays, "2w", 2, GTDurationWeeks},
        {"MonthsWithASpace", GTDurationDays, "1 mo", 1, GTDurationMonths},
        {"DaysOnAnHourTask", GTDurationHours, "2d", 2, GTDurationDays},
        {"MinutesOnAWeekTask", GTDurationWeeks, "90 m", 90, GTDurationMinutes},
        {"BareNumberKeepsTheUnit", GTDurationHours, "5", 5, GTDurationHours},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        b->SetDurationInUnit(3, row.shownUnit);
        // B may still be selected from the row before. Going to C and back makes the pane load B
        // again, with the duration and unit just set.
        Select({c});
        Select({b});
        auto& duration = Control<QLineEdit>(218);
        TypeText(duration, QString::fromLatin1(row.typed));
        PressKey(duration, Qt::Key_Return);
        // In the first row, 3 days are shown and "16h" is typed, which gives 16 in hours and not
        // 16 days. The last row types a bare 5 on an hour task and gets 5 hours. Note that "m"
        // means minutes and "mo" months.
        EXPECT_EQ(b->GetDurationUnit(), row.unit);
        EXPECT_DOUBLE_EQ(b->GetDesignDurationInUnit(), row.value);
    }
}

// Unlike the sheet, the pane treats the two dates of a milestone differently: its start stays
// enabled and its finish does not.
TEST_F(TaskPane, TheKindDecidesWhatIsEnabled)
{
    b->SetMilestone(true);
    struct Case {
        const char* name;
        CGTTask* task;
        bool milestoneBox, start, finish, durationAndComplete, baseCost;
    };
    const Case cases[] = {
        {"milestone", b, true, true, false, false, true},
        {"phase", a, false, false, false, false, false},
        {"task", c, true, true, true, true, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Select({test.task});
        EXPECT_EQ(Control(212).isEnabled(), test.milestoneBox);
        EXPECT_EQ(Control(213).isEnabled(), test.start);
        EXPECT_EQ(Control(214).isEnabled(), test.finish);
        EXPECT_EQ(Control(218).isEnabled(), test.durationAndComplete);
        EXPECT_EQ(Control(219).isEnabled(), test.durationAndComplete);
        EXPECT_EQ(Control(220).isEnabled(), test.durationAndComplete);
        EXPECT_EQ(Control(222).isEnabled(), test.baseCost);
        EXPECT_TRUE(Control(211).isEnabled());
    }
}

TEST_F(TaskPane, TheDeadlineBoxGivesEachTaskADeadlineAfterItsFinish)
{
    // Moves C by three days so that the two finishes differ. One deadline shared by both tasks
    // would then fail the check.
    c->MoveBy(3.0);
    Select({b, c});
    Control<QCheckBox>(215).click();
    for (CGTTask* task : {b, c}) {
        ASSERT_TRUE(task->HasDeadline());
        EXPECT_DOUBLE_EQ(task->GetDeadline(), task->GetDesignFinish() + 0.703);
    }
}

TEST_F(TaskPane, TheFieldsFollowThePanesWidth)
{
    Select({b});
    // A floating dock can take the size asked for, while a docked one is sized by the main
    // window's layout.
    dock->setFloating(true);
    pane->resize(300, 400);
    QApplication::processEvents();
    // With the pane 300 wide the fields end at 285, 15 short of its edge. Control 219 takes the
    // last 18, from 267 to 285, and 218 ends where it begins. The 1 is added because right() of a
    // QRect is the last pixel inside.
    EXPECT_EQ(Control(218).geometry().right() + 1, 267);
    EXPECT_EQ(Control(219).geometry().left(), 267);
    EXPECT_EQ(Control(219).geometry().right() + 1, 285);
    EXPECT_EQ(Control(211).geometry().right() + 1, 285);
    EXPECT_EQ(Control(216).geometry().right() + 1, 285);
}

// The milestone and deadline boxes are set first so that their clearing can be seen. After the
// texts are emptied, a save has to succeed without giving the task an empty name.
TEST_F(TaskPane, DisablingEmptiesTheTextsAndBoxes)
{
    b->SetMilestone(true);
    b->SetHasDeadline(true);
    Select({b});
    EXPECT_TRUE(Control<QCheckBox>(212).isChecked());
    controller.InvalidateData();
    for (int id : {211, 218, 220, 222, 217}) {
        EXPECT_EQ(Control<QLineEdit>(id).text(), "") << id;
        EXPECT_FALSE(Control(id).isEnabled()) << id;
    }
    EXPECT_FALSE(Control<QCheckBox>(212).isChecked());
    EXPECT_FALSE(Control<QCheckBox>(215).isChecked());
    // No day of the task shown before stays in view: start, finish, deadline.
    for (int id : {213, 214, 216})
        EXPECT_EQ(Control<QDateEdit>(id).text().trimmed(), "") << id;
    // A disabled pane stores nothing.
    EXPECT_TRUE(pane->SaveData());
    EXPECT_EQ(b->GetName(), u"B");
}

// The start field, clicked into or tabbed to, takes a typed date whole (it replaces the date
// shown) or refuses it with a message and keeps the start.
TEST_F(TaskPane, ATypedStartIsStoredWholeOrRefused)
{
    // Static because the hook takes a plain function, and a lambda that captures nothing can still
    // reach a static variable.
    static int boxes = 0;
    // Replaces the message box while the test runs: it counts the call and answers OK at once, so
    // a refused date does not wait for a user.
    qn::test::ScopedHook<QNMessageBoxPresenter> presenter{
        &SetMessageBoxPresenter, [](const std::u16string&, const std::u16string&, std::uint32_t) -> int {
            ++boxes;
            return QN_ANSWER_OK;
        }};
    const double old = qn::test::Day(2026, 12, 18);
    struct Case {
        const char* typed;
        double stored; // 0: refused
    } cases[] = {
        {"4 Jan 2027", qn::test::Day(2027, 1, 4)},
        {"4 January 2027", qn::test::Day(2027, 1, 4)},
        {"January 4, 2027", qn::test::Day(2027, 1, 4)},
        {"4 Jnu 2027", 0.0},
    };
    enum class Opener { Click, Tab };
    for (const Opener opener : {Opener::Click, Opener::Tab})
        for (const Case& c : cases) {
            // Inside this loop c is the case of the table and hides the workspace's task C. The
            // task edited is B.
            SCOPED_TRACE(std::string(opener == Opener::Click ? "click, " : "tab, ") + c.typed);
            // Puts the old start back, since a case before may have stored 4 January 2027 and a
            // refusal could then not be told from a success.
            b->SetStart(old);
            undo.ClearAll();
            Select({b});
            Control(211).setFocus(); // the name, so that the start gains the focus anew
            QApplication::processEvents();
            auto& start = Control<QDateEdit>(213);
            QLineEdit* text = start.findChild<QLineEdit*>();
            ASSERT_NE(text, nullptr);
            // Tab and mouse give the focus in different ways. The click lands 4 pixels from the
            // right end, behind the date, yet the typed text still has to replace the whole date
            // and not be added to it.
            if (opener == Opener::Tab)
                start.setFocus(Qt::TabFocusReason);
            else
                QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() - 4, text->height() / 2));
            QApplication::processEvents();
            ASSERT_TRUE(start.hasFocus());
            for (const char* k = c.typed; *k; ++k) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar::fromLatin1(*k)));
                QApplication::sendEvent(&start, &press);
            }
            if (c.stored != 0.0) {
                EXPECT_EQ(start.text(), c.typed) << "the whole typed text is shown";
            }
            // The counter runs on through all cases, so each one compares with its value just
            // before Return.
            const int before = boxes;
            PressKey(start, Qt::Key_Return);
            // The start may carry a time of day, so its whole day is compared: the typed date when
            // accepted, otherwise 18 December 2026. A refusal shows exactly one message, a stored
            // date none.
            EXPECT_EQ(std::floor(b->GetDesignStart()), c.stored != 0.0 ? c.stored : old);
            EXPECT_EQ(boxes, before + (c.stored != 0.0 ? 0 : 1));
        }
}

TEST_F(TaskPane, Screenshot)
{
    c->SetStart(qn::test::Day(2027, 3, 1));
    c->SetDurationInUnit(3.0, GTDurationDays);
    c->SetBaseCost(1250.0);
    c->SetComplete(0.4);
    Select({c});
    // The dock gets a fixed width so that the picture does not depend on the default layout.
    main.resizeDocks({dock}, {280}, Qt::Horizontal);
    SaveScreenshot(main, "task-pane-docked");
}

} // namespace
