// The docked task pane driven through real Qt events: each field left writes to every selected
// task at once (one undo step per field), typed text survives a click into a chart that takes
// no focus, the enabling by kind, the layout by width, and the pane emptied when disabled.
#include "dialogs/panes/GTDlgTaskGeneralPane.h"
#include "dialogs/task/GTTaskInfoDlgController.h"
#include "tests/dialogs/DialogScript.h"
#include "tests/dialogs/TaskInfoWorkspace.h"
#include "tests/support/TestSupport.h"

#include <QDateEdit>
#include <QDockWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <string>

namespace {

class TaskPane : public ::testing::Test, public TaskInfoWorkspace {
public:
    void SetUp() override
    {
        controller.ResetData();
        chart = new QWidget(&main);
        chart->setFocusPolicy(Qt::NoFocus); // as the chart's drawing area
        chart->setObjectName(QStringLiteral("chart"));
        main.setCentralWidget(chart);
        dock = new QDockWidget(QStringLiteral("General"), &main);
        pane = new CGTDlgTaskGeneralPane(dock);
        pane->setMinimumSize(200, 350); // as the main frame sizes its panes
        dock->setWidget(pane);
        main.addDockWidget(Qt::RightDockWidgetArea, dock);
        controller.AttachDialog(pane);
        main.resize(640, 420);
        main.show();
        main.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    }
    void TearDown() override { controller.AttachDialog(nullptr); }

    // The Gantt chart's push of its selection.
    void Select(std::initializer_list<CGTTask*> tasks) { TaskInfoWorkspace::Select(controller, tasks); }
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

    CGTTaskInfoDlgController controller{true};
    QMainWindow main;
    QWidget* chart = nullptr;
    QDockWidget* dock = nullptr;
    CGTDlgTaskGeneralPane* pane = nullptr;
};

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
    dock->setFloating(true);
    pane->resize(300, 400);
    QApplication::processEvents();
    EXPECT_EQ(Control(218).geometry().right() + 1, 267);
    EXPECT_EQ(Control(219).geometry().left(), 267);
    EXPECT_EQ(Control(219).geometry().right() + 1, 285);
    EXPECT_EQ(Control(211).geometry().right() + 1, 285);
    EXPECT_EQ(Control(216).geometry().right() + 1, 285);
}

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

TEST_F(TaskPane, Screenshot)
{
    c->SetStart(qn::test::Day(2027, 3, 1));
    c->SetDurationInUnit(3.0, GTDurationDays);
    c->SetBaseCost(1250.0);
    c->SetComplete(0.4);
    Select({c});
    main.resizeDocks({dock}, {280}, Qt::Horizontal);
    SaveScreenshot(main, "task-pane-docked");
}

} // namespace
