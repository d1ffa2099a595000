// Entering a plan in the running shell the way a new user does, every key and click through
// the real windows: the program's shortcuts never edit the text of an open cell editor, a
// selection made with the mouse enables the selection commands at once, and looking around a
// workspace never marks it modified.
#include "tests/app/GanttShellFixture.h"

#include "app/VantrelProjectDoc.h"
#include "appdata/GTCommandIds.h"
#include "controls/grid/QNGridControlRow.h"
#include "kernel/QNUpdateBracket.h"
#include "platform/WQNViewWin.h"
#include "views/GTCellEditors.h"
#include "drawing/kernel/QNDDrawView.h"
#include "views/drawings/NBGanttDrawManager.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

namespace gantt_entry_test {

using qn::test::GanttShellFixture;

// A new workspace's chart with three tasks, saved state: nothing modified, nothing to undo.
class GanttEntry : public GanttShellFixture {
protected:
    void SetUp() override
    {
        GanttShellFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenChart());
        {
            CQNUpdateBracket<CQNKernel> update(*Kernel());
            IGTTask* root = project->GetSummaryTask();
            while (root->GetChildCount() < 3)
                root->InsertChild(-1);
        }
        Settle();
        model->GetStateUndoManager()->ClearAll();
        m_app->GetActiveDocument()->SetModifiedFlag(false);
        model->SetModified(false);
        m_dialogs.clear();
    }

    IGTTask* Task(int index) const { return project->GetSummaryTask()->GetChild(index); }
    int RowOf(IGTTask* task) const
    {
        CQNGridControlNode* node = Node(task);
        return node && node->GetRow() ? node->GetRow()->GetIndex() : -1;
    }
    void ClickCell(IGTTask* task, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        CQNRect cell;
        ASSERT_TRUE(grid->GetCellRect(RowOf(task), column, cell));
        const QPoint at(int(cell.left + cell.Width() / 2 - grid->GetScrollX()),
                        int(cell.top + cell.Height() / 2 - grid->GetScrollY()));
        QTest::mouseClick(frame->GetGridPane()->viewport(), Qt::LeftButton, modifiers, at);
        QApplication::processEvents();
    }
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QApplication::processEvents();
    }
    static void Type(const char* text)
    {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(QApplication::focusWidget(), *c);
        QApplication::processEvents();
    }
    // The open name editor's text; empty when no line edit has the keyboard.
    static QString EditorText()
    {
        auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return line ? line->text() : QString();
    }
};

// Ctrl+K (Task Notes) and Ctrl+U (Predecessors) are the program's: with the name editor open
// they leave the typed name whole, where the line edit would delete the rest of the line or
// all of it. The editor's own keys keep working.
TEST_F(GanttEntry, TheProgramsShortcutsNeverEditTheTypedName)
{
    IGTTask* task = Task(0);
    ClickCell(task, GTTaskColumnName);
    Press(Qt::Key_F2);
    ASSERT_TRUE(grid->IsInplaceEditOpen());
    Type("Foundation");
    Press(Qt::Key_Home);
    Press(Qt::Key_K, Qt::ControlModifier);
    if (grid->IsInplaceEditOpen()) {
        EXPECT_EQ(EditorText(), "Foundation");
        Press(Qt::Key_Return);
    }
    EXPECT_EQ(task->GetName(), u"Foundation");

    ClickCell(task, GTTaskColumnName);
    frame->GetGridPane()->setFocus();
    Press(Qt::Key_F2);
    ASSERT_TRUE(grid->IsInplaceEditOpen());
    Press(Qt::Key_End);
    Press(Qt::Key_U, Qt::ControlModifier);
    if (grid->IsInplaceEditOpen()) {
        EXPECT_EQ(EditorText(), "Foundation");
    }
    grid->CancelInplaceEdit();
    EXPECT_EQ(task->GetName(), u"Foundation");

    // The editor's own keys: Backspace, then Ctrl+A and Ctrl+C copy the text.
    QApplication::setActiveWindow(m_app->GetMainFrame());
    frame->GetGridPane()->setFocus();
    Press(Qt::Key_F2);
    ASSERT_TRUE(grid->IsInplaceEditOpen());
    Press(Qt::Key_End);
    Press(Qt::Key_Backspace);
    Press(Qt::Key_A, Qt::ControlModifier);
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Foundatio");
    Press(Qt::Key_Return);
    EXPECT_EQ(task->GetName(), u"Foundatio");
}

// Rows picked with Ctrl+click enable Link Tasks with no menu opened in between.
TEST_F(GanttEntry, ACtrlClickedSelectionEnablesLinkTasksAtOnce)
{
    QAction* link = m_app->GetCommands().Action(ID_TASK_LINK);
    ASSERT_NE(link, nullptr);
    ClickCell(Task(0), GTTaskColumnName);
    EXPECT_FALSE(link->isEnabled()) << "one task cannot be linked";
    ClickCell(Task(2), GTTaskColumnName, Qt::ControlModifier);
    EXPECT_TRUE(link->isEnabled());
    ClickCell(Task(1), GTTaskColumnName);
    EXPECT_FALSE(link->isEnabled());
}

// Selecting, moving the focus and Go To Selected Task leave a just-saved workspace unmodified.
TEST_F(GanttEntry, LookingAroundLeavesTheWorkspaceUnmodified)
{
    CVantrelProjectDoc* document = m_app->GetActiveDocument();
    ASSERT_FALSE(document->IsModified());
    ClickCell(Task(1), GTTaskColumnName);
    EXPECT_FALSE(document->IsModified()) << "a row selected";
    Press(Qt::Key_Down);
    EXPECT_FALSE(document->IsModified()) << "the focus moved";
    QAction* goTo = Action(ID_TASK_GOTO);
    ASSERT_TRUE(goTo && goTo->isEnabled());
    goTo->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(document->IsModified()) << "Go To Selected Task";
    EXPECT_EQ(UndoSteps(), 0);
}

// A plan several pages long: the page keys, Home and End move the focus cell and the view
// follows, the chart with the grid.
class GanttKeys : public GanttEntry {
protected:
    void SetUp() override
    {
        GanttEntry::SetUp();
        {
            CQNUpdateBracket<CQNKernel> update(*Kernel());
            IGTTask* root = project->GetSummaryTask();
            while (root->GetChildCount() < 120)
                root->InsertChild(-1);
        }
        Settle();
        model->GetStateUndoManager()->ClearAll();
    }

    int FocusRow() const { return grid->GetFocusRow(); }
    int FocusColumn() const
    {
        int row = -1;
        int column = -1;
        grid->GetFocusCell(row, column);
        return column;
    }
    // Where the focus row's top is on the screen, below the header.
    double FocusOnScreen() const
    {
        double top = 0.0;
        grid->GetLayoutRowAt(FocusRow(), top);
        return top - grid->GetScrollY();
    }
    double ChartScrollY() const { return controller->GetDrawManager()->GetView().GetScrollPosition().y; }
};

TEST_F(GanttKeys, PageKeysHomeAndEndMoveTheFocusAndTheViewFollows)
{
    const int firstRow = grid->GetFixedRowCount();
    const int lastRow = grid->GetLayoutRowCount() - 1;
    const int lastColumn = GTTaskColumnCount - 1;
    ASSERT_NE(grid->GetLayoutRow(firstRow), nullptr);
    const double rowHeight = grid->GetLayoutRow(firstRow)->GetHeight();
    ASSERT_GT(rowHeight, 0.0);
    // A page is the rows wholly shown under the header.
    const int page = int((grid->GetClientViewRect().Height() - grid->GetFixedRowsHeight()) / rowHeight);
    ASSERT_GT(page, 2);
    ASSERT_GT(lastRow - firstRow, 3 * page) << "the plan is several pages long";

    struct Step {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int row;
        int column;
        bool keepsScreenPlace; // the view scrolled by as much as the focus moved
        int selectedFrom;      // with Shift, the range from this row; otherwise -1
    };
    const Step steps[] = {
        {"page down", Qt::Key_PageDown, Qt::NoModifier, firstRow + page, GTTaskColumnName, true, -1},
        {"page down again", Qt::Key_PageDown, Qt::NoModifier, firstRow + 2 * page, GTTaskColumnName, true, -1},
        {"page up", Qt::Key_PageUp, Qt::NoModifier, firstRow + page, GTTaskColumnName, true, -1},
        {"end", Qt::Key_End, Qt::NoModifier, firstRow + page, lastColumn, false, -1},
        // '$' has the code of Home, '!' of Page Up.
        {"a typed $", Qt::Key_Dollar, Qt::NoModifier, firstRow + page, lastColumn, false, -1},
        {"a typed !", Qt::Key_Exclam, Qt::NoModifier, firstRow + page, lastColumn, false, -1},
        {"home", Qt::Key_Home, Qt::NoModifier, firstRow + page, GTTaskColumnName, false, -1},
        {"ctrl+end", Qt::Key_End, Qt::ControlModifier, lastRow, lastColumn, false, -1},
        {"page down on the last row", Qt::Key_PageDown, Qt::NoModifier, lastRow, lastColumn, false, -1},
        {"ctrl+home", Qt::Key_Home, Qt::ControlModifier, firstRow, GTTaskColumnName, false, -1},
        {"page up on the first row", Qt::Key_PageUp, Qt::NoModifier, firstRow, GTTaskColumnName, false, -1},
        {"shift+page down", Qt::Key_PageDown, Qt::ShiftModifier, firstRow + page, GTTaskColumnName, true, firstRow},
        {"ctrl+end again", Qt::Key_End, Qt::ControlModifier, lastRow, lastColumn, false, -1},
        {"page up from the last row", Qt::Key_PageUp, Qt::NoModifier, lastRow - page, lastColumn, true, -1},
    };
    ClickCell(Task(0), GTTaskColumnName);
    ASSERT_EQ(FocusRow(), firstRow);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const double before = FocusOnScreen();
        Press(step.key, step.modifiers);
        EXPECT_EQ(FocusRow(), step.row);
        EXPECT_EQ(FocusColumn(), step.column);
        std::vector<int> selected;
        for (int row = step.selectedFrom < 0 ? step.row : step.selectedFrom; row <= step.row; ++row)
            selected.push_back(row);
        EXPECT_EQ(SelectedRows(), selected);
        // The focus cell is shown whole below the header, and the chart shows the same rows.
        CQNRect cell;
        ASSERT_TRUE(grid->GetCellRect(FocusRow(), FocusColumn(), cell));
        const CQNRect client = grid->GetClientViewRect();
        EXPECT_GE(cell.top, client.top + grid->GetFixedRowsHeight());
        EXPECT_LE(cell.bottom, client.bottom);
        EXPECT_EQ(ChartScrollY(), grid->GetScrollY());
        if (step.keepsScreenPlace) {
            EXPECT_EQ(FocusOnScreen(), before);
        }
    }
    EXPECT_EQ(UndoSteps(), 0);
}

} // namespace gantt_entry_test
