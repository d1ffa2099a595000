// The Task Information sheet driven through its window: which page it opens on, what the
// General and Notes pages store, the Predecessors and Resources grids edited in place, one
// undo step per OK, Cancel dropping the grids' edits, Apply Now showing what the model made.
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlRow.h"
#include "dialogs/task/GTDlgTaskInfo.h"
#include "dialogs/task/GTTaskInfoDlgController.h"
#include "kernel/QNDateTime.h"
#include "model/GTLink.h"
#include "tests/dialogs/DialogScript.h"
#include "tests/dialogs/TaskInfoWorkspace.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest/QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using ::testing::ElementsAre;

// Looks a control up by its object name, the letter c followed by the id, so 1007 searches for
// "c1007". T has to be the widget's own class or a base of it. The default QWidget is enough for
// checks of enabling and visibility, while reading a text or a date needs the concrete class.
template <class T = QWidget>
T& Control(QDialog& d, int id)
{
    auto* widget = d.findChild<T*>(QStringLiteral("c%1").arg(id));
    EXPECT_NE(widget, nullptr) << id;
    return *widget;
}

// Turns the model's UTF-16 text into UTF-8 so that gtest can compare it with plain literals and
// print it when a check fails.
std::string Utf8(const std::u16string& s)
{
    return QString::fromStdU16String(s).toStdString();
}

// Each test gets a new workspace, controller and sheet. A test first queues a lambda with
// script.Then and then calls Show, which blocks while the sheet runs. The lambda acts as the user
// inside that call and has to press a button or key that closes the sheet. Checks on the model
// after Show therefore see what OK or Cancel left behind, while checks inside the lambda see the
// sheet before it closes.
class TaskInfoSheet : public ::testing::Test, public TaskInfoWorkspace {
public:
    void SetUp() override
    {
        // The data object has to exist before the sheet is attached and before a selection fills
        // it.
        controller.ResetData();
        controller.AttachDialog(&sheet);
    }
    // Detaches while both objects still exist. The sheet is declared after the controller and so
    // is destroyed first, and without this the controller would still be attached to a sheet that
    // is gone.
    void TearDown() override { controller.AttachDialog(nullptr); }

    // What the Task Information commands do: fill, listen while the sheet runs, show.
    int Show(std::initializer_list<CGTTask*> tasks, int page)
    {
        // The selection comes before ShowPage because the pages show the selected tasks. It
        // replaces what an earlier Show in the same test had left.
        Select(controller, tasks);
        kernel->GetSecondEventManager()->AddListener(controller.GetEventListener());
        // Blocks until the sheet closes, so the listener is registered for exactly that time. The
        // result is 1 after OK and 0 after Cancel or Escape.
        const int result = controller.ShowPage(page);
        kernel->GetSecondEventManager()->RemoveListener(controller.GetEventListener());
        return result;
    }

    static QTabWidget& Tabs(QDialog& d) { return *d.findChild<QTabWidget*>(); }
    // Switches the page as a click on its tab would, then lets the pending layout and resize
    // events run, so that sizes and cells read next are those of the new page.
    static void ShowTab(QDialog& d, int index)
    {
        Tabs(d).setCurrentIndex(index);
        QApplication::processEvents();
    }
    // Both grids are reached through their pages. The page numbers are those of the tabs: 0
    // General, 1 Resources, 2 Predecessors, 3 Notes. The casts below are unchecked and depend on
    // that order.
    CQNGridControl& LinkGrid() { return *PageLinks().Grid().GetGrid(); }
    CQNGridControl& ResourceGrid() { return *PageResources().Grid().GetGrid(); }
    CGTTaskLinkPage& PageLinks() { return *static_cast<CGTTaskLinkPage*>(sheet.GetPage(2)); }
    CGTTaskResourcePage& PageResources() { return *static_cast<CGTTaskResourcePage*>(sheet.GetPage(1)); }

    // Opens the cell's editor as a click does; rows count from 0 under the header.
    static void OpenCell(CQNGridControl& grid, int row, int column)
    {
        // The header is grid row 0, so data row 0 is grid row 1. The focus moves first and the
        // editor opens on the same cell. The events are then processed so that the editor has the
        // keyboard focus, by which TypeInCell and PickInCell find it.
        grid.SetFocusCell(row + 1, column, true, true);
        grid.BeginInplaceEditAt(row + 1, column, 0, 0);
        QApplication::processEvents();
    }
    static std::string CellText(CQNGridControl& grid, int row, int column)
    {
        // Takes the same zero-based data row as OpenCell and adds one for the header. The cell's
        // position in its row is the column number.
        auto* cell = static_cast<CQNGridControlCell*>(grid.GetLayoutRow(row + 1)->GetChild(column));
        return Utf8(cell->GetText());
    }
    // Types into the open line editor and presses Enter.
    static void TypeInCell(const QString& text)
    {
        // The editor is found by focus and not by name, so OpenCell has to come directly before
        // this call. A failed assertion leaves this helper but not the test that called it.
        auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(line, nullptr);
        // The selection makes the first typed character replace the old value instead of adding to
        // it.
        line->selectAll();
        for (QChar c : text) {
            // The event carries the character as its text and 0 as its key code. The text is what
            // a line edit inserts, so no key mapping is needed.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(line, &press);
        }
        PressKey(*line, Qt::Key_Return);
    }
    // Picks the list entry with the text in the open list editor and ends the edit.
    static void PickInCell(CQNGridControl& grid, const QString& text)
    {
        auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
        ASSERT_NE(combo, nullptr);
        // The match is exact and case sensitive, leading blank included: the entry for B is " 4 -
        // B", and "4 - B" would give -1.
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        grid.EndInplaceEdit();
    }

    // The declaration order matters: members are destroyed in reverse, the script first, then the
    // sheet, then the controller, and the workspace base with its model last.
    CGTTaskInfoDlgController controller;
    CGTDlgTaskInfo sheet;
    DialogScript script;
};

TEST_F(TaskInfoSheet, OpensOnTheCommandsPage)
{
    const char* const names[] = {"General", "Resources", "Predecessors", "Notes"};
    for (int page = 0; page < 4; ++page) {
        // The lambda may capture the loop's page by reference because Show runs it before the
        // iteration ends.
        script.Then([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Task Information");
            EXPECT_EQ(Tabs(d).currentIndex(), page);
            EXPECT_EQ(Tabs(d).tabText(page), names[page]);
            Click(d, "Cancel");
        });
        EXPECT_EQ(Show({b}, page), 0);
    }
}

// Opened first on the Notes page (as Ctrl+K opens another page than Ctrl+I), the sheet comes
// up as large as it does on the General page, every tab in view. It grows to every page it
// then shows, and opens next time as large as the largest of them.
TEST_F(TaskInfoSheet, OpensAsLargeOnAnyPageAndKeepsItsLargestSize)
{
    // Pages that come out too small are collected and checked once at the end, so one failure
    // names each of them with its size and the size it needed.
    std::vector<std::string> tooSmall;
    QSize largest;
    // A page is too small when either side of the window is below the size hint, which is taken
    // anew because it can change with the page shown.
    const auto check = [&](QDialog& d, const char* when) {
        const QSize need = d.sizeHint();
        if (d.width() < need.width() || d.height() < need.height())
            tooSmall.push_back(std::string(when) + " " + std::to_string(d.width()) + "x" + std::to_string(d.height()) +
                               " < " + std::to_string(need.width()) + "x" + std::to_string(need.height()));
    };
    script.Then([&](QDialog& d) {
        // The size is read after the window is shown and its events have run, since the layout is
        // not settled before that.
        d.show();
        QApplication::processEvents();
        const QSize first = d.size();
        check(d, "Notes");
        const QTabBar& bar = *Tabs(d).tabBar();
        // The right edge of a QRect is its last pixel, so a last tab with right() at 299 needs a
        // bar 300 wide.
        EXPECT_GE(bar.width(), bar.tabRect(bar.count() - 1).right() + 1);
        // The General page, which Ctrl+I opens on, needs no more.
        ShowTab(d, 0);
        // Equality is meant: going from Notes to General must neither grow nor shrink the window.
        EXPECT_EQ(d.size(), first);
        for (int page = 0; page < Tabs(d).count(); ++page) {
            ShowTab(d, page);
            check(d, Utf8(Tabs(d).tabText(page).toStdU16String()).c_str());
        }
        // Read after the walk through the pages, so it holds the size the window has grown to by
        // then. The second showing compares itself with this value.
        largest = d.size();
        Click(d, "Cancel");
    });
    Show({b}, 3);
    // The same sheet object is shown again, on Notes, the page it first opened on. It has to start
    // at the grown size without visiting the other pages.
    script.Then([&](QDialog& d) {
        d.show();
        QApplication::processEvents();
        EXPECT_GE(d.width(), largest.width());
        EXPECT_GE(d.height(), largest.height());
        Click(d, "Cancel");
    });
    Show({b}, 3);
    EXPECT_THAT(tooSmall, ::testing::IsEmpty());
}

// With B and C selected the name field shows the first task's name although the names differ. The
// first pass proves that OK does not write that shown "B" to C. The second types into two fields
// and proves that both tasks take both values in a single undo step.
TEST_F(TaskInfoSheet, MixedNamesStayAndARealEditIsOneUndoStep)
{
    script.Then([&](QDialog& d) {
        EXPECT_EQ(Control<QLineEdit>(d, 1007).text(), "B");
        Click(d, "OK");
    });
    EXPECT_EQ(Show({b, c}, 0), 1);
    EXPECT_EQ(b->GetName(), u"B");
    EXPECT_EQ(c->GetName(), u"C");
    // The workspace cleared the undo list after building its tasks, so a successful Undo here
    // could come from nothing but the sheet.
    EXPECT_FALSE(undo.Undo()) << "an untouched sheet writes nothing";

    script.Then([&](QDialog& d) {
        TypeText(Control<QLineEdit>(d, 1007), "Z");
        TypeText(Control<QLineEdit>(d, 1090), "50");
        Click(d, "OK");
    });
    EXPECT_EQ(Show({b, c}, 0), 1);
    EXPECT_EQ(b->GetName(), u"Z");
    EXPECT_EQ(c->GetName(), u"Z");
    EXPECT_EQ(c->GetComplete(), 0.5) << "50 typed is stored times 0.01";
    // One Undo has to bring back the names and the completion of both tasks. The failing Undo at
    // the end proves that no second step was recorded.
    EXPECT_TRUE(undo.Undo());
    EXPECT_EQ(b->GetName(), u"B");
    EXPECT_EQ(c->GetName(), u"C");
    EXPECT_EQ(c->GetComplete(), 0.0);
    EXPECT_FALSE(undo.Undo());
}

// A phase is a task with children, here A. Its General page leaves the name and the deadline box
// enabled and locks the other fields checked. In a mixed selection the ordinary task decides: A
// and C together enable what C alone enables.
TEST_F(TaskInfoSheet, TheKindDecidesWhatGeneralEnables)
{
    // Makes B the milestone of the table below. It keeps its dates and base cost enabled but loses
    // duration and completion.
    b->SetMilestone(true);
    struct Case {
        const char* name;
        std::vector<CGTTask*> tasks;
        bool milestoneBox, dates, durationAndComplete, baseCost;
    };
    const Case cases[] = {
        {"phase", {a}, false, false, false, false},
        {"milestone", {b}, true, true, false, true},
        {"task", {c}, true, true, true, true},
        {"phase and task", {a, c}, true, true, true, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        script.Then([&](QDialog& d) {
            EXPECT_EQ(Control(d, 1010).isEnabled(), test.milestoneBox);
            EXPECT_EQ(Control(d, 1012).isEnabled(), test.dates);
            EXPECT_EQ(Control(d, 1013).isEnabled(), test.dates);
            EXPECT_EQ(Control(d, 1008).isEnabled(), test.durationAndComplete);
            EXPECT_EQ(Control(d, 1091).isEnabled(), test.durationAndComplete);
            EXPECT_EQ(Control(d, 1090).isEnabled(), test.durationAndComplete);
            EXPECT_EQ(Control(d, 1020).isEnabled(), test.baseCost);
            EXPECT_TRUE(Control(d, 1007).isEnabled());
            EXPECT_TRUE(Control(d, 1014).isEnabled());
            Click(d, "Cancel");
        });
        // Show takes an initializer list, which cannot be built from the case's vector, so the
        // controller is filled directly. Each case ends with Cancel, so no listener is needed for
        // a write to the model.
        std::vector<IGTTreeItem*> items;
        for (CGTTask* task : test.tasks)
            items.push_back(task->GetTreeItem());
        controller.SetSelection(items, kernel.get(), &formats);
        controller.ShowPage(0);
    }
}

// One click toggles the box, so the same script sets the milestone in the first showing and clears
// it in the second, which starts from the stored kind. The duration field has to be disabled right
// after the click, before OK writes anything.
TEST_F(TaskInfoSheet, TheMilestoneBoxSetsTheKind)
{
    script.Then([&](QDialog& d) {
        Control<QCheckBox>(d, 1010).click();
        EXPECT_FALSE(Control(d, 1008).isEnabled());
        Click(d, "OK");
    });
    Show({c}, 0);
    EXPECT_TRUE(c->IsMilestone());
    script.Then([&](QDialog& d) {
        Control<QCheckBox>(d, 1010).click();
        Click(d, "OK");
    });
    Show({c}, 0);
    EXPECT_FALSE(c->IsMilestone());
}

TEST_F(TaskInfoSheet, AnUncheckedDeadlineStoresNoDate)
{
    script.Then([&](QDialog& d) {
        EXPECT_FALSE(Control(d, 1015).isEnabled());
        // Setting the date from code works on a disabled picker. It therefore holds 1 January 2031
        // while its box is off, and OK must not store that date.
        Control<QDateEdit>(d, 1015).setDate(QDate(2031, 1, 1));
        Click(d, "OK");
    });
    Show({c}, 0);
    EXPECT_FALSE(c->HasDeadline());
    EXPECT_EQ(controller.GetData()->GetState(9), ValueStateUnchanged);
}

// Ticking the deadline box and pressing OK gives the task a deadline after its finish, as the
// task pane's box does, and the picker shows the finish: not the picker's empty date, nor a
// date an earlier deadline left.
TEST_F(TaskInfoSheet, ATickedDeadlineBoxGivesADeadlineAfterTheFinish)
{
    struct Case {
        const char* name;
        std::function<void()> before;
    };
    const Case cases[] = {
        {"a task that never had one", [] {}},
        {"a task whose deadline was turned off",
         [this] {
             // The deadline is turned on, dated and turned off again, which leaves 1 January 2020
             // behind as an old date that the sheet must not offer.
             c->SetHasDeadline(true);
             c->SetDeadline(qn::test::Day(2020, 1, 1));
             c->SetHasDeadline(false);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The case before this one has given C a deadline, so it is turned off first to start both
        // cases alike.
        c->SetHasDeadline(false);
        test.before();
        script.Then([&](QDialog& d) {
            // Checked before the box is ticked: the picker already shows the finish day while the
            // deadline is off.
            EXPECT_EQ(Control<QDateEdit>(d, 1015).date(), Control<QDateEdit>(d, 1013).date());
            Control<QCheckBox>(d, 1014).click();
            Click(d, "OK");
        });
        Show({c}, 0);
        ASSERT_TRUE(c->HasDeadline());
        // Dates are day numbers with the time as a fraction, so a finish of 100.5 gives a deadline
        // of 101.203.
        EXPECT_DOUBLE_EQ(c->GetDeadline(), c->GetDesignFinish() + 0.703);
    }
}

// OK follows the last key directly, with no change of page or field in between, so the note must
// not depend on such a step to be stored.
TEST_F(TaskInfoSheet, ANoteTypedIsStoredByAnImmediateOK)
{
    script.Then([&](QDialog& d) {
        auto& note = Control<QTextEdit>(d, 1002);
        note.setFocus();
        QTest::keyClicks(&note, "call the supplier");
        Click(d, "OK");
    });
    Show({b}, 3);
    EXPECT_EQ(b->GetNote(), u"call the supplier");
}

TEST_F(TaskInfoSheet, ApplyNowShowsWhatTheModelComputed)
{
    // The whole start day is kept from before the edit, as the fixed point for the check on the
    // new finish.
    const double start = std::trunc(c->GetDesignStart());
    script.Then([&](QDialog& d) {
        TypeText(Control<QLineEdit>(d, 1008), "4");
        sheet.PressButton(CGTPropertySheet::kIdApplyNow);
        QApplication::processEvents();
        EXPECT_NEAR(c->GetDesignDurationInUnit(), 4.0, 1e-9);
        // The sheet's data holds the finish as a whole day, so the model's value is cut to its day
        // before the two are compared.
        EXPECT_EQ(controller.GetData()->finish.Get(), std::trunc(c->GetDesignFinish()));
        // The day number is turned into year, month and day because the picker can be compared by
        // calendar date alone.
        CQNDateTime finish;
        finish.SetDayNumber(std::trunc(c->GetDesignFinish()));
        EXPECT_EQ(Control<QDateEdit>(d, 1013).date(), QDate(finish.year, finish.month, finish.day))
            << "the sheet was filled again from the model";
        // Four days of work from start day 100 cover at least days 100 to 103, so the finish day
        // has to lie above 102.
        EXPECT_GT(std::trunc(c->GetDesignFinish()), start + 2);
        Click(d, "Cancel");
    });
    Show({c}, 0);
}

// Apply Now fills the sheet again from the model. Here the retyped name equals the old one, so the
// model has nothing to report, and the row of the link B to C still has to be in the grid
// afterwards.
TEST_F(TaskInfoSheet, ApplyNowWithNothingChangedKeepsThePredecessorsShown)
{
    links().AddLink(b, c, GTLinkFinishStart, 0.0, GTDurationDays, false);
    script.Then([&](QDialog& d) {
        ShowTab(d, 0);
        TypeText(Control<QLineEdit>(d, 1007), "C"); // the name it had: Apply Now, and nothing changes
        Click(d, "Apply");
        QApplication::processEvents();
        EXPECT_EQ(PageLinks().Grid().GetRowCount(), 1);
        Click(d, "Cancel");
    });
    Show({c}, 2);
}

// The sheet opens directly on Predecessors because isVisible is false for widgets on a page that
// is not the current one. With two tasks selected, the message takes the place of the grid.
TEST_F(TaskInfoSheet, PredecessorsSayWhyTheyCannotBeEdited)
{
    script.Then([&](QDialog& d) {
        auto& message = Control<QLabel>(d, 1476);
        EXPECT_TRUE(message.isVisible());
        EXPECT_EQ(message.text(), "Several tasks selected. Select only one task to choose predecessors.");
        EXPECT_FALSE(Control(d, 1475).isVisible());
        EXPECT_FALSE(Control(d, 1003).isVisible());
        Click(d, "Cancel");
    });
    Show({b, c}, 2);
}

// C has no predecessor, so New creates the row itself and fills it with the first task of the
// list, A. In the list written by LinkList the number after the colon is the link type, and 2 is
// Finish to Start.
TEST_F(TaskInfoSheet, NewMakesAFinishToStartLinkFromTheFirstCandidate)
{
    script.Then([&](QDialog& d) {
        EXPECT_FALSE(Control(d, 1004).isEnabled());
        Click(d, "New");
        EXPECT_EQ(CellText(LinkGrid(), 0, 0), " 1 - A");
        EXPECT_EQ(CellText(LinkGrid(), 0, 1), "Finish to Start");
        Click(d, "OK");
    });
    Show({c}, 2);
    EXPECT_THAT(LinkList(), ElementsAre("A>C:2"));
    EXPECT_EQ(links().FindLink(a, c)->GetLagInUnit(), 0.0);
}

TEST_F(TaskInfoSheet, ARetypedRowThatIsDeletedDeletesItsLink)
{
    links().AddLink(b, c, GTLinkStartStart, 0.0, GTDurationDays, false);
    // Drops what adding the link may have recorded, so the Undo below takes back the sheet's OK
    // and not the setup.
    undo.ClearAll();
    script.Then([&](QDialog& d) {
        OpenCell(LinkGrid(), 0, 1);
        PickInCell(LinkGrid(), "Finish to Finish");
        EXPECT_EQ(CellText(LinkGrid(), 0, 1), "Finish to Finish");
        // Delete works on the focused row, so the focus is put on grid row 1, the first one under
        // the header, after the list editor has closed.
        LinkGrid().SetFocusCell(1, 0, true, true);
        QApplication::processEvents();
        Click(d, "Delete");
        EXPECT_EQ(PageLinks().Grid().GetRowCount(), 0);
        Click(d, "OK");
    });
    Show({c}, 2);
    EXPECT_TRUE(LinkList().empty());
    EXPECT_TRUE(undo.Undo());
    // The link returns with its stored type 0, Start to Start. The type picked in the grid before
    // the deletion never reached the model.
    EXPECT_THAT(LinkList(), ElementsAre("B>C:0"));
}

TEST_F(TaskInfoSheet, DeletingTheLastRowFocusesTheNewLastRow)
{
    for (CGTTask* from : {a1, a2, b})
        links().AddLink(from, c, GTLinkFinishStart, 0.0, GTDurationDays, false);
    script.Then([&](QDialog& d) {
        // Grid row 3 is the third link, from B. Deleting it leaves no row at the focused position,
        // so the focus has to move up.
        LinkGrid().SetFocusCell(3, 0, true, true);
        QApplication::processEvents();
        Click(d, "Delete");
        // Neither value is a valid position, so a call that fills in nothing makes the check fail.
        int row = -1;
        int position = -1;
        LinkGrid().GetFocusCell(row, position);
        EXPECT_EQ(row, 2) << "the second of the two rows left (the header is row 0)";
        // CellText counts from 0, so row 1 is the second link. Tasks are numbered through the
        // outline: A is 1, A1 2, A2 3, B 4 and C 5.
        EXPECT_EQ(CellText(LinkGrid(), 1, 0), " 3 - A2");
        Click(d, "OK");
    });
    Show({c}, 2);
    EXPECT_THAT(LinkList(), ElementsAre("A1>C:2", "A2>C:2"));
}

// C already leads to B, so changing the row's predecessor from A2 to B would close the circle C,
// B, C. OK has to refuse that row, name it in a single message and still create the link from A
// that the new row asks for.
TEST_F(TaskInfoSheet, ACycleMadeByEditingARowIsRefusedAndListed)
{
    links().AddLink(c, b, GTLinkFinishStart, 0.0, GTDurationDays, false);
    links().AddLink(a2, c, GTLinkFinishStart, 0.0, GTDurationDays, false);
    script.Then([&](QDialog& d) {
        OpenCell(LinkGrid(), 0, 0);
        PickInCell(LinkGrid(), " 4 - B");
        Click(d, "New"); // from A: fine
        Click(d, "OK");
    });
    // The answer is queued before Show because the message box appears while OK is being handled,
    // inside that call.
    script.AnswerBox(QMessageBox::Ok);
    Show({c}, 2);
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].toStdString(),
              "Following errors occured while creating links to this task \"5 - C\" :\n\n"
              "From task \"4 - B\" : You are trying to create a cycle of tasks. Try to select another link type.\n\n"
              "These links were not created");
    // The refused edit leaves the old link from A2 in place. A>C comes last because it is the one
    // newly created.
    EXPECT_THAT(LinkList(), ElementsAre("C>B:2", "A2>C:2", "A>C:2"));
}

TEST_F(TaskInfoSheet, CancelLeavesLinksAndAssignmentsAsTheyWere)
{
    links().AddLink(b, c, GTLinkFinishStart, 0.0, GTDurationDays, false);
    assignments().AddAssignment(worker, c, 100.0);
    script.Then([&](QDialog& d) {
        // The edits cover both grids: a link row is deleted, another is added, the assigned worker
        // gets 0 units and the unassigned material gets 7. Cancel has to drop them all.
        LinkGrid().SetFocusCell(1, 0, true, true);
        Click(d, "Delete");
        Click(d, "New");
        ShowTab(d, 1);
        OpenCell(ResourceGrid(), 0, 2);
        TypeInCell("0");
        OpenCell(ResourceGrid(), 1, 2);
        TypeInCell("7");
        Click(d, "Cancel");
    });
    Show({c}, 2);
    // The next showing starts from the model again; OK without edits changes nothing.
    script.Then([&](QDialog& d) {
        // If the 7 typed before had stayed in the grid, this cell would show it and the OK below
        // would assign the material.
        ShowTab(d, 1);
        EXPECT_EQ(CellText(ResourceGrid(), 1, 2), "");
        Click(d, "OK");
    });
    Show({c}, 2);
    EXPECT_THAT(LinkList(), ElementsAre("B>C:2"));
    EXPECT_NE(assignments().FindAssignment(worker, c), nullptr);
    EXPECT_EQ(assignments().FindAssignment(material, c), nullptr);
}

// The worker is assigned to B but not to C, so its units differ and show as dashes. The 5 units
// typed for the material go to both tasks, while OK must leave the worker's difference as it is.
TEST_F(TaskInfoSheet, ResourcesShowDifferingRowsAndAssignOnOK)
{
    assignments().AddAssignment(worker, b, 100.0);
    script.Then([&](QDialog& d) {
        EXPECT_EQ(CellText(ResourceGrid(), 0, 0), "W");
        EXPECT_EQ(CellText(ResourceGrid(), 0, 2), "---");
        auto* units = static_cast<CQNGridControlCell*>(ResourceGrid().GetLayoutRow(1)->GetChild(2));
        EXPECT_TRUE(units->IsReadOnly()) << "a differing row's units cannot be edited";
        EXPECT_EQ(CellText(ResourceGrid(), 1, 3), "") << "a material has no work";
        OpenCell(ResourceGrid(), 1, 2);
        TypeInCell("5");
        EXPECT_EQ(CellText(ResourceGrid(), 1, 2), "5");
        Click(d, "OK");
    });
    Show({b, c}, 1);
    ASSERT_NE(assignments().FindAssignment(material, b), nullptr);
    ASSERT_NE(assignments().FindAssignment(material, c), nullptr);
    EXPECT_EQ(assignments().FindAssignment(material, c)->GetUse(), 5.0);
    EXPECT_EQ(assignments().FindAssignment(worker, c), nullptr);
}

// The key is sent to the grid's host widget with no cell being edited, and it has to close the
// sheet as Cancel does, hence the result 0. The window is already hidden when PressKey returns.
TEST_F(TaskInfoSheet, EscapeInTheGridClosesTheSheet)
{
    links().AddLink(b, c, GTLinkFinishStart, 0.0, GTDurationDays, false);
    script.Then([&](QDialog& d) {
        auto& host = Control(d, 1475);
        host.setFocus();
        PressKey(host, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(Show({c}, 2), 0);
}

// Gives each page something to show, then saves one picture per page. Apart from finding its
// widgets it checks nothing, and Cancel leaves the model as it was set up.
TEST_F(TaskInfoSheet, Screenshots)
{
    links().AddLink(a2, c, GTLinkFinishStart, 1.0, GTDurationDays, true);
    links().AddLink(b, c, GTLinkStartStart, 0.0, GTDurationDays, false);
    assignments().AddAssignment(worker, c, 100.0);
    assignments().AddAssignment(material, c, 3.0);
    c->SetNote(u"Order the parts before the start.");
    c->SetStart(qn::test::Day(2027, 3, 1));
    c->SetHasDeadline(true);
    c->SetDeadline(qn::test::Day(2027, 3, 12));
    script.Then([&](QDialog& d) {
        const char* const names[] = {"task-info-general", "task-info-resources", "task-info-predecessors",
                                     "task-info-notes"};
        for (int page = 0; page < 4; ++page) {
            ShowTab(d, page);
            SaveScreenshot(d, names[page]);
        }
        Click(d, "Cancel");
    });
    Show({c}, 0);
}

} // namespace
