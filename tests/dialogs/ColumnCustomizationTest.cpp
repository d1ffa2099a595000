// Column Customization over a grid: the list offers the optional columns with their ticks,
// the two buttons are enabled only where they would change something, and OK shows the ticked
// columns after the fixed two in index order, in one grid update.
#include "dialogs/view/GTDlgGridColumnsCustomize.h"
#include "dialogs/view/GTGridColumnsCustomizeDlgController.h"
#include "tests/controls/GridFixture.h"
#include "tests/dialogs/DialogInput.h"
#include "tests/dialogs/DialogScript.h"
#include "tests/support/TestSupport.h"

#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace column_customization_test {

// Counts the grid's outermost updates: each opens one update of its undo manager.
struct CountingUndo : CQNStateUndoManager {
    using CQNStateUndoManager::BeginUpdate;
    // The using declaration keeps any other BeginUpdate overloads of the base visible, which this
    // override would otherwise hide. The call is counted and then passed on, so the grid's undo
    // works as usual.
    void BeginUpdate() override
    {
        ++opened;
        CQNStateUndoManager::BeginUpdate();
    }
    int opened = 0;
};

QListWidget& List(QDialog& d)
{
    return Child<QListWidget>(d, "c1080");
}
// Two buttons are asked about by object name: c1474 is Select All, enabled while some item is
// unticked, and c1493 is Deselect All, enabled while some item is ticked.
bool Enabled(QDialog& d, const char* name)
{
    return Child<QPushButton>(d, name).isEnabled();
}
// Writes each item as its text plus a sign for its tick, so a ticked C2 reads "  C2+" with the two
// leading spaces the list gives it.
std::vector<QString> Items(QDialog& d)
{
    std::vector<QString> out;
    for (int i = 0; i < List(d).count(); ++i)
        out.push_back(List(d).item(i)->text() + (List(d).item(i)->checkState() == Qt::Checked ? "+" : "-"));
    return out;
}
// A click on the item's tick, as the user makes it.
void ClickTick(QDialog& d, int row)
{
    QListWidget& list = List(d);
    const QRect rect = list.visualItemRect(list.item(row));
    // The tick sits at the left end of the row, so half a row height in from the left lands on it.
    // The rectangle is in viewport coordinates, which is why the click goes to the viewport and
    // not to the list.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(rect.left() + rect.height() / 2, rect.center().y()));
}

class ColumnDialog : public ::testing::Test {
public:
    void SetUp() override
    {
        controller.ResetData();
        controller.AttachDialog(&view);
    }
    // view is declared after controller and is therefore destroyed first; detaching here keeps the
    // controller from holding a dialog that is gone.
    void TearDown() override { controller.AttachDialog(nullptr); }

    // A new grid of columns C0..C(n-1), the optional ones shown in the order given.
    CQNGridControl& MakeGrid(int columns, std::vector<int> order, std::vector<int> hidden = {})
    {
        // A second call in the same test replaces the grid, but the undo manager and its count
        // carry on, so updates are measured as a difference.
        grid = std::make_unique<qn::test::GridFixture>(&undo);
        grid->AddColumns(columns, 1);
        for (int index : hidden)
            grid->Grid().MoveColumn(index, -1);
        // C0 and C1 are the fixed columns at positions 0 and 1, so the optional ones start at 2.
        // The order {4, 2, 3} puts C4 at 2, C2 at 3 and C3 at 4, giving 0, 1, 4, 2, 3.
        int position = 2;
        for (int index : order)
            grid->Grid().MoveColumn(index, position++);
        return grid->Grid();
    }
    // Hidden columns are missing from this list, so one comparison checks both order and
    // visibility.
    std::vector<int> Shown() { return grid->Grid().GetDisplayOrder(); }
    // Runs the dialog on the grid with a scripted step; answers the grid updates it made.
    int Run(DialogScript::Step step)
    {
        DialogScript script;
        script.Then(std::move(step));
        controller.SetGrid(&grid->Grid(), 0);
        // Read after the grid is built and handed over, so the moves made by MakeGrid do not
        // count.
        const int before = undo.opened;
        controller.ShowModal();
        return undo.opened - before;
    }

    // Declared before the grid, which uses it, so that it is destroyed after the grid.
    CountingUndo undo;
    std::unique_ptr<qn::test::GridFixture> grid;
    CGTGridColumnsCustomizeDlgController controller;
    CGTDlgGridColumnsCustomize view;
};

// The list is in index order even though the grid shows C4 first. OK with no tick changed still
// puts the columns into that order, and the moves are bundled into a single update.
TEST_F(ColumnDialog, ColumnsShownAs423ComeBackAs234InOneGridUpdate)
{
    MakeGrid(5, {4, 2, 3});
    ASSERT_EQ(Shown(), (std::vector<int>{0, 1, 4, 2, 3}));
    const int updates = Run([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Column Customization");
        EXPECT_EQ(Items(d), (std::vector<QString>{"  C2+", "  C3+", "  C4+"}));
        EXPECT_FALSE(Enabled(d, "c1474"));
        EXPECT_TRUE(Enabled(d, "c1493"));
        Click(d, "OK");
    });
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(updates, 1);
}

TEST_F(ColumnDialog, TicksDecideWhatIsShown)
{
    // tick acts on the open dialog and shown is the display order expected after OK. Row 1 of the
    // list is C3 in each case that clicks a tick, also where the grid shows C3 before C2.
    struct Case {
        const char* name;
        std::vector<int> order, hidden;
        std::function<void(QDialog&)> tick;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {"a hidden column ticked goes into its index place", {2, 4}, {3}, [](QDialog& d) { ClickTick(d, 1); },
         {0, 1, 2, 3, 4}},
        {"a shown column unticked is hidden", {3, 2, 4}, {}, [](QDialog& d) { ClickTick(d, 1); }, {0, 1, 2, 4}},
        {"Deselect All leaves the two fixed columns", {2, 3, 4}, {}, [](QDialog& d) { Click(d, "Deselect All"); },
         {0, 1}},
        {"Select All shows every column", {}, {2, 3, 4}, [](QDialog& d) { Click(d, "Select All"); },
         {0, 1, 2, 3, 4}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        MakeGrid(5, test.order, test.hidden);
        Run([&test](QDialog& d) {
            test.tick(d);
            Click(d, "OK");
        });
        EXPECT_EQ(Shown(), test.shown);
    }
}

// Ticks changed before Cancel stay in the dialog: the grid opens no update and keeps its order.
TEST_F(ColumnDialog, CancelChangesNothing)
{
    MakeGrid(5, {4, 2, 3});
    EXPECT_EQ(Run([](QDialog& d) {
                  Click(d, "Deselect All");
                  Click(d, "Cancel");
              }),
              0);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 4, 2, 3}));
}

TEST_F(ColumnDialog, TheButtonsFollowEveryTickMouseOrKeyboard)
{
    MakeGrid(4, {2, 3});
    Run([](QDialog& d) {
        EXPECT_FALSE(Enabled(d, "c1474"));
        // One item off and one still on: now both buttons have something to change.
        ClickTick(d, 0);
        EXPECT_TRUE(Enabled(d, "c1474"));
        EXPECT_TRUE(Enabled(d, "c1493"));
        // The space bar on the second item: no mouse release follows to tell the buttons.
        QListWidget& list = List(d);
        // The key goes to the current item of the list, so both the focus and row 1 are set first.
        list.setFocus();
        list.setCurrentRow(1);
        QTest::keyClick(&list, Qt::Key_Space);
        // Makes sure that the key really cleared the tick; otherwise the button checks below would
        // say nothing about the keyboard.
        ASSERT_EQ(list.item(1)->checkState(), Qt::Unchecked);
        EXPECT_TRUE(Enabled(d, "c1474"));
        EXPECT_FALSE(Enabled(d, "c1493"));
        Click(d, "Select All");
        EXPECT_FALSE(Enabled(d, "c1474"));
        EXPECT_TRUE(Enabled(d, "c1493"));
        Click(d, "Cancel");
    });
}

// Only columns from C2 on are offered, so the list is empty and neither button has work to do. C1
// is hidden beforehand, and OK brings it back because the two fixed columns are always shown.
TEST_F(ColumnDialog, AGridOfTwoColumnsOffersNothingAndOkShowsBoth)
{
    MakeGrid(2, {}, {1});
    Run([](QDialog& d) {
        EXPECT_EQ(List(d).count(), 0);
        EXPECT_FALSE(Enabled(d, "c1474"));
        EXPECT_FALSE(Enabled(d, "c1493"));
        Click(d, "OK");
    });
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1}));
}

TEST_F(ColumnDialog, WithoutAGridApplyChangesNothing)
{
    MakeGrid(5, {4, 2, 3});
    controller.SetGrid(&grid->Grid(), 0);
    // Setting a grid first and then null shows that the entries of the former grid are dropped,
    // leaving Apply nothing to act on.
    controller.SetGrid(nullptr, 0);
    EXPECT_TRUE(controller.GetData()->entries.empty());
    controller.Apply();
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 4, 2, 3}));
}

TEST_F(ColumnDialog, Screenshot)
{
    // C4 is hidden so that the picture shows ticked and unticked items together.
    MakeGrid(6, {2, 5, 3}, {4});
    Run([](QDialog& d) {
        SaveScreenshot(d, "column-customization-dialog");
        Click(d, "Cancel");
    });
}

} // namespace column_customization_test
