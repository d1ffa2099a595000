// A project's task grid and drawing hosted in two view windows (offscreen), edited in place
// with real mouse clicks and key presses: each commit is one undo step that moves the bar,
// Escape records nothing, and the read-only columns open no editor.

#include "GanttWorkspace.h"

#include "controls/edit/NBEdit.h"
#include "controls/edit/NBSpinEdit.h"
#include "drawing/kernel/QNDDrawView.h"
#include "platform/WQNView.h"
#include "platform/WQNViewWin.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using qn::test::GanttWorkspace;

// Input goes to real widgets through sendEvent: ClickCell picks the cell, then Key sends to
// whichever widget holds the focus, so a click has to come before the keys meant for its cell. Row
// 0 of the grid is the header, which puts tasks[0], "Design", on layout row 1.
class GanttEditScript : public ::testing::Test {
public:
    void SetUp() override
    {
        tasks = g.AddTasks({u"Design", u"Build", u"Test"});
        // Adding the tasks may leave steps in the history; clearing it here lets HasUndo in the
        // tests speak for the edit under test alone.
        g.w.doc->GetUndoManager()->ClearAll();
        auto* layout = new QHBoxLayout(&main);
        gridWindow = new CWQNViewWin;
        drawWindow = new CWQNViewWin;
        layout->addWidget(gridWindow, 1);
        layout->addWidget(drawWindow, 1);
        main.resize(1400, 300);
        main.show();
        main.activateWindow();
        QApplication::processEvents();
        gridWindow->GetView()->AddListener(&g.Grid().GetFrameworkView());
        drawWindow->GetView()->AddListener(&g.Drawing().GetView());
        // The anchor cell is static, shared by the grids of the whole process, so a value set by
        // an earlier test would still be there.
        CQNGridControlCustom::SetAnchorCell(-1, -1);
        gridWindow->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // An assertion that fails in mid-edit leaves the editor open; it is cancelled while the
        // grid's view is still attached to its window.
        g.Grid().CancelEdit();
        gridWindow->GetView()->RemoveListener(&g.Grid().GetFrameworkView());
        drawWindow->GetView()->RemoveListener(&g.Drawing().GetView());
    }

    // A left click on the cell (layout row, column) of the grid's window.
    void ClickCell(int row, int column)
    {
        // The cell's rectangle is in scrolled content coordinates, the mouse event in those of the
        // viewport, hence the subtraction. A cell from 500 to 580 in a grid scrolled by 300 is
        // clicked at 540 - 300 = 240.
        CQNRect rect;
        ASSERT_TRUE(g.Grid().GetCellRect(row, column, rect));
        const CQNPoint scroll = gridWindow->GetView()->GetScrollPosition();
        const QPointF at((rect.left + rect.right) / 2 - scroll.x, (rect.top + rect.bottom) / 2 - scroll.y);
        QWidget* client = gridWindow->viewport();
        auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent e(type, at, client->mapToGlobal(at), button, held, Qt::NoModifier);
            QApplication::sendEvent(client, &e);
        };
        // Qt reports the buttons held after the event: the left one is in the set for its press
        // and already gone from it for its release.
        send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    static void Key(int key, const QString& text = QString())
    {
        // The focus is looked up again for each key, because the first typed character can open an
        // editor that takes it. For the same reason the release goes to the widget focused after
        // the press, and is dropped if there is none.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        if (QWidget* now = QApplication::focusWidget()) {
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QApplication::sendEvent(now, &release);
        }
        QApplication::processEvents();
    }
    static void Type(const char* text)
    {
        // Qt's codes for letters are those of the capitals, while the text keeps its case: 'w' is
        // sent as key 0x57 with the text "w".
        for (const char* c = text; *c; ++c)
            Key(QChar(*c).toUpper().unicode(), QString(QChar(*c)));
    }
    static void Enter() { Key(Qt::Key_Return, "\r"); }
    bool EditOpen() { return g.Grid().GetEdit() != nullptr; }
    QLineEdit* NameLine()
    {
        // Gives null when the editor at index 1 is of another type, so the caller has to check
        // before using the line.
        auto* editor = dynamic_cast<CNBInplaceEditForName<CGTTaskData>*>(g.controller->GetCellEditors().at(1).get());
        return editor ? static_cast<CNBEdit*>(editor->GetWindow())->GetWidget() : nullptr;
    }
    // Goes to $VANTREL_SCREENSHOT_DIR when it is set.
    void Screenshot(const char* file)
    {
        QApplication::processEvents();
        if (const char* dir = std::getenv("VANTREL_SCREENSHOT_DIR"))
            main.grab().toImage().save(QString::fromLocal8Bit(dir) + "/" + file + ".png");
    }
    double BarRight(IGTTask* task)
    {
        // A task without a bar gives -1. If the bar is missing both before and after an edit, the
        // test for growth compares -1 with 0 and fails, as it should.
        CNBDTaskDrawing* bar = g.Bar(task);
        return bar ? bar->GetOrigin().x + bar->GetSize().cx : -1.0;
    }

    // Declared before main and so destroyed after it: the windows go first, while the grid and the
    // drawing still exist.
    GanttWorkspace g;
    std::vector<IGTTask*> tasks;
    QWidget main;
    CWQNViewWin* gridWindow = nullptr; // owned by main
    CWQNViewWin* drawWindow = nullptr; // owned by main
};

// Typed into a cell and committed with Enter: the value reaches the task as one undo step.
TEST_F(GanttEditScript, TypedValuesCommitAsOneUndoStep)
{
    struct Case {
        const char* name;
        int column;
        const char* typed;
        std::function<bool(IGTTask&)> holds;
    } cases[] = {
        {"duration 3w", GTTaskColumnDuration, "3w",
         [](IGTTask& t) { return t.GetDurationUnit() == GTDurationWeeks && t.GetDesignDurationInUnit() == 3.0; }},
        {"duration 2mo is months", GTTaskColumnDuration, "2mo",
         [](IGTTask& t) { return t.GetDurationUnit() == GTDurationMonths && t.GetDesignDurationInUnit() == 2.0; }},
        {"complete 150 is 100", GTTaskColumnComplete, "150", [](IGTTask& t) { return t.GetComplete() == 1.0; }},
        {"name x", GTTaskColumnName, "x", [](IGTTask& t) { return t.GetName() == u"x"; }},
        // Last: it scrolls the grid sideways.
        {"base cost beyond the range", GTTaskColumnBaseCost, "9999999999",
         [](IGTTask& t) { return t.GetBaseCost() == 9000000000.0; }},
    };
    // The cases share one workspace. Each takes its edit back and clears the history, so the next
    // one finds the task and an empty history as the first did.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IGTTask& task = *tasks[1];
        const std::string before = g.w.Picture();
        const double right = BarRight(&task);
        ClickCell(2, c.column);
        Type(c.typed);
        ASSERT_TRUE(EditOpen());
        Enter();
        EXPECT_FALSE(EditOpen());
        EXPECT_TRUE(c.holds(task));
        // A new duration moves the finish and with it the bar's right end; the margin of 1.0 keeps
        // a rounding difference from passing as growth.
        if (c.column == GTTaskColumnDuration) {
            EXPECT_GT(BarRight(&task), right + 1.0) << "the bar follows the new finish";
        }
        ASSERT_TRUE(g.w.doc->HasUndo());
        // One Undo has to use up the history and restore both picture and bar; a commit split into
        // two steps would leave HasUndo true.
        ASSERT_TRUE(g.w.doc->Undo());
        EXPECT_FALSE(g.w.doc->HasUndo()) << "one edit, one step";
        EXPECT_EQ(g.w.Picture(), before);
        EXPECT_DOUBLE_EQ(BarRight(&task), right);
        g.w.doc->GetUndoManager()->ClearAll();
    }
}

TEST_F(GanttEditScript, EscapeLeavesTheTaskAndTheHistoryAlone)
{
    const std::string before = g.w.Picture();
    ClickCell(1, GTTaskColumnDuration);
    // The digit opens the editor, so that Escape has typed text to throw away.
    Type("9");
    ASSERT_TRUE(EditOpen());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(EditOpen());
    EXPECT_EQ(g.w.Picture(), before);
    EXPECT_FALSE(g.w.doc->HasUndo());
}

TEST_F(GanttEditScript, TypingReplacesTheNameAndF2SelectsAllOfIt)
{
    ClickCell(1, GTTaskColumnName);
    Key(Qt::Key_F2);
    QLineEdit* line = NameLine();
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->isVisible());
    EXPECT_EQ(line->selectedText(), "Design");
    Screenshot("gantt-name-f2");
    Key(Qt::Key_Escape);
    // Typing opens the editor again on the same cell, and the text is "x", not "Designx". The
    // pointer taken after F2 is read here too, which relies on the editor keeping its line widget
    // between edits.
    Type("x");
    EXPECT_EQ(line->text(), "x");
    EXPECT_EQ(line->cursorPosition(), 1);
    Enter();
    EXPECT_EQ(tasks[0]->GetName(), u"x");
}

TEST_F(GanttEditScript, ReadOnlyColumnsOpenNoEditor)
{
    // Both ways into an editor are tried on each column: F2 and a typed character.
    for (int column : {GTTaskColumnCost, GTTaskColumnEarlyStart}) {
        SCOPED_TRACE(column);
        ClickCell(1, column);
        Key(Qt::Key_F2);
        Type("5");
        EXPECT_FALSE(EditOpen());
    }
    EXPECT_FALSE(g.w.doc->HasUndo());
}

} // namespace
