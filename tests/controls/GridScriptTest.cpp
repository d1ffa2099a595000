// Scripts that drive a grid in its host window with the keyboard: typed editors over task-like
// rows, their commits as the owner hears them, focus moves and selections. Screenshots of
// each edit window over its cell go to $VANTREL_SCREENSHOT_DIR when it is set.
#include "GridEditFixture.h"

#include "controls/edit/NBInplaceEditForCost.h"
#include "controls/edit/NBInplaceEditForDuration.h"
#include "controls/edit/NBInplaceEditForName.h"
#include "controls/edit/NBInplaceEditForNumber.h"
#include "controls/edit/NBInplaceEditForStringList.h"
#include "controls/edit/NBInplaceEditForTime.h"
#include "controls/edit/NBInplaceEditForType.h"
#include "format/NBFormatManager.h"
#include "framework/QNView.h"
#include "platform/WQNView.h"
#include "platform/WQNWndWin.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QKeyEvent>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace qn::test;
using ::testing::ElementsAre;

namespace {

using Row = FakeRowData;

// The values are cell positions in a row as well as indexes into the width, caption and editor
// tables in SetUp, so all of them must keep the same order. kColumnCount stays last because it
// sizes those tables.
enum Column { kId, kName, kDuration, kStart, kType, kCost, kDone, kCondition, kColumnCount };

// Puts a grid into a real window and drives it with Qt events. Keys go to the widget that has the
// focus, the grid opens the editor set on the column, and a commit calls the setter of the row's
// data object. The owner and the rows write to one shared log, so a test can check the order of
// notifications and stores as well as their values.
class GridScript : public ::testing::Test {
public:
    void SetUp() override
    {
        formats.SetCurrencySymbol(u"CHF");
        formats.SetCostFormat(NBCostSymbolValue);
        hostWindow = new CWQNWndWin(&main);
        hostWindow->setFrameShape(QFrame::NoFrame);
        main.setCentralWidget(hostWindow);
        main.resize(760, 150);
        // The window has to be shown and active, with the events for that processed, before a
        // widget in it can hold the keyboard focus that Key depends on.
        main.show();
        main.activateWindow();
        QApplication::processEvents();

        CQNGridControl& g = grid.Grid();
        static const double widths[kColumnCount] = {30, 110, 80, 100, 80, 110, 70, 110};
        static const char16_t* captions[kColumnCount] = {u"",     u"Name",  u"Duration", u"Start",
                                                         u"Type", u"Cost",  u"Done",     u"Condition"};
        g.BeginUpdate();
        g.ShowHeader(true);
        g.SetFixedColumnCount(1);
        for (int c = 0; c < kColumnCount; ++c)
            g.AddColumn(widths[c], captions[c]);
        static const char16_t* names[] = {u"Design", u"Build", u"Test", u"Ship"};
        for (int r = 0; r < 4; ++r) {
            // The rows live in a deque because the grid keeps the address given to SetDataObject
            // below; adding at the end of a deque does not move the elements already there.
            rows.emplace_back(&log);
            rows.back().name = names[r];
            rows.back().durationUnit = 1;
            // Durations run from 4 to 7, while type and cost kind alternate, so grid row 2, which
            // is rows[1], has duration 5 and a cost rate.
            rows.back().duration = 4.0 + r;
            rows.back().type = r % 2;
            rows.back().costIsRate = r % 2 == 1;
            CQNGridControlNode* node = g.InsertNode(g.GetRoot(), -1);
            node->GetRow()->SetDataObject(&rows.back());
            // New cells are read-only, so the flag is cleared for each column that has an editor.
            // The loop starts at 1 and leaves the number column locked.
            for (int c = 1; c < kColumnCount; ++c)
                GridEditFixture::Cell(node, c)->SetFlags(kGridCellReadOnly, false);
        }
        g.EndUpdate();
        RefreshTexts();

        // Each editor is bound to one getter and setter pair of the row type and serves its whole
        // column; the same edit window is reused from cell to cell.
        name = std::make_unique<CNBInplaceEditForName<Row>>(&g, &Row::GetName, &Row::SetName, false);
        duration = std::make_unique<CNBInplaceEditForDuration<Row>>(&g, &Row::GetDuration, &Row::SetDuration, false);
        duration->SetFormatManager(&formats);
        start = std::make_unique<CNBInplaceEditForTime<Row>>(&g, &Row::GetDate, &Row::SetDate, false);
        type = std::make_unique<CNBInplaceEditForType<Row>>(&g, &Row::GetType, &Row::SetType, false);
        type->SetFormatManager(&formats);
        cost = std::make_unique<CNBInplaceEditForCost<Row>>(&g, &Row::GetCost, &Row::SetCost, false);
        cost->SetFormatManager(&formats);
        done = std::make_unique<CNBInplaceEditForNumber<Row>>(&g, &Row::GetNumber, &Row::SetNumber, false);
        done->SetFormatManager(&formats, NBNumberPercent);
        condition = std::make_unique<CNBInplaceEditForStringList<Row>>(&g, &Row::GetChoice, &Row::SetChoice, false);
        condition->ResetAndInsert(0, u"less than", 0);
        condition->AddItem(1, u"greater than");
        condition->AddItem(2, u"equal to");
        // The table is indexed by column, and its null entry keeps the place of the number column,
        // which the loop below skips.
        CNBInplaceEditBase* editors[kColumnCount] = {nullptr,     name.get(), duration.get(), start.get(),
                                                     type.get(),  cost.get(), done.get(),     condition.get()};
        for (int c = 1; c < kColumnCount; ++c)
            g.GetColumn(c)->SetInplaceEdit(editors[c]);

        g.AddListener(&owner);
        g.SetExtendedDataHub(&owner);
        // Links the host window's view to the grid's view, so that what the window receives
        // reaches the grid.
        hostWindow->GetView()->AddListener(&g.GetFrameworkView());
        // The anchor cell is static and so shared by all grids in the process; without the reset,
        // a selection could start from a cell that an earlier test left behind.
        CQNGridControlCustom::SetAnchorCell(-1, -1);
        FocusGrid();
    }
    // An open edit is dropped and the listeners are detached while all objects still exist, before
    // the members are destroyed.
    void TearDown() override
    {
        grid.Grid().CancelEdit();
        hostWindow->GetView()->RemoveListener(&grid.Grid().GetFrameworkView());
        grid.Grid().RemoveListener(&owner);
    }

    // The cells show the rows' values, as an owner refreshes them after a commit.
    void RefreshTexts()
    {
        CQNGridControl& g = grid.Grid();
        g.BeginUpdate();
        // Layout row 0 is the visible header, so data starts at 1; that index also serves as the
        // text of the number column.
        for (int r = 1; r < g.GetLayoutRowCount(); ++r) {
            CQNGridControlRow* gridRow = g.GetLayoutRow(r);
            // Rows without a data object of this type are passed over, so the header or a foreign
            // row does no harm.
            auto* data = dynamic_cast<Row*>(gridRow->GetDataObject());
            if (!data)
                continue;
            auto set = [&](int c, const std::u16string& text) {
                static_cast<CQNGridControlCell*>(gridRow->GetChild(c))->SetText(text);
            };
            set(kId, GridFixture::Utf16Number(r));
            set(kName, data->name);
            set(kDuration, formats.FormatDuration(data->duration, data->durationUnit));
            set(kStart, formats.FormatDate(data->date));
            set(kType, formats.FormatResourceType(data->type));
            set(kCost, data->costIsRate ? formats.FormatCostRate(data->cost, data->costUnit) : formats.FormatCost(data->cost));
            set(kDone, formats.FormatPercent(data->number));
            set(kCondition, u"less than");
        }
        g.EndUpdate();
    }
    void FocusGrid()
    {
        hostWindow->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    void FocusCell(int row, int position) { grid.Grid().SetFocusCell(row, position, true, true); }
    // A key at whatever has the focus, as the keyboard sends it.
    static void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString())
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &press);
        // The press may open or close an editor and so move the focus. The release goes to
        // whatever has the focus by then, as it would with a real keyboard.
        if (QWidget* now = QApplication::focusWidget()) {
            QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
            QApplication::sendEvent(now, &release);
        }
        QApplication::processEvents();
    }
    static void Char(char c)
    {
        // Qt names letter keys by their capital, so 'a' is sent with key code 'A' while the text
        // keeps the small letter that is to be typed.
        const QChar upper = QChar(c).toUpper();
        Key(upper.unicode(), Qt::NoModifier, QString(QChar(c)));
    }
    // Gives the cell as "row,position", with -1 for anything the grid does not fill in.
    std::string Focus()
    {
        int row = -1;
        int position = -1;
        grid.Grid().GetFocusCell(row, position);
        return std::to_string(row) + "," + std::to_string(position);
    }
    void Screenshot(const char* file)
    {
        QApplication::processEvents();
        // The first round of events settles layout and focus, and the second lets the requested
        // repaint happen before the picture is taken.
        hostWindow->viewport()->update();
        QApplication::processEvents();
        const QImage shot = main.grab().toImage();
        // The picture is grabbed in any case but saved only when the variable is set, so a normal
        // run writes no files.
        if (const char* dir = std::getenv("VANTREL_SCREENSHOT_DIR"))
            shot.save(QString::fromLocal8Bit(dir) + "/" + file + ".png");
    }

    // Declared ahead of the owner and the rows, which write to it: members are destroyed in
    // reverse order, so the log outlives both.
    EditLog log;
    CNBFormatManager formats;
    QMainWindow main;
    CWQNWndWin* hostWindow = nullptr; // owned by main
    GridFixture grid;
    LoggingOwner owner{log};
    std::deque<Row> rows;
    // The editors come last and are destroyed first, while the grid and the window that they sit
    // in still exist.
    std::unique_ptr<CNBInplaceEditForName<Row>> name;
    std::unique_ptr<CNBInplaceEditForDuration<Row>> duration;
    std::unique_ptr<CNBInplaceEditForTime<Row>> start;
    std::unique_ptr<CNBInplaceEditForType<Row>> type;
    std::unique_ptr<CNBInplaceEditForCost<Row>> cost;
    std::unique_ptr<CNBInplaceEditForNumber<Row>> done;
    std::unique_ptr<CNBInplaceEditForStringList<Row>> condition;
};

// The cast is unchecked and relies on the duration editor using a spin edit as its window.
QLineEdit* LineOf(CNBDurationEdit& part) { return static_cast<CNBSpinEdit*>(part.GetWindow())->GetWidget(); }

TEST_F(GridScript, TypedDurationAndEnterStoreBetweenTheNotifications)
{
    FocusCell(1, kDuration);
    // The first character both opens the editor and becomes its text, so the old value of 4 is
    // replaced and not extended.
    Char('5');
    QLineEdit* line = LineOf(*duration);
    ASSERT_TRUE(line->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), line);
    EXPECT_EQ(line->parentWidget(), hostWindow->viewport()) << "the editor lives in the grid's window";
    EXPECT_EQ(line->text(), "5");
    Screenshot("grid-duration-typed");
    Key(Qt::Key_Return, Qt::NoModifier, "\r");
    // The numbers after the code are row and column. The setter must run between code 1 and code
    // 2, so an owner can act before and after the value changes.
    EXPECT_THAT(log, ElementsAre("code 1 1 2", "SetDuration 5 1 0", "code 2 1 2"));
    EXPECT_FALSE(line->isVisible());
    EXPECT_EQ(rows[0].duration, 5.0);
    // Either widget is accepted, since the host is a scroll area and its viewport may hold the
    // focus in its place.
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == hostWindow || focus == hostWindow->viewport()) << "the grid has the keyboard again";
}

TEST_F(GridScript, EscapeStoresNothing)
{
    FocusCell(2, kDuration);
    Char('9');
    Key(Qt::Key_Escape);
    EXPECT_TRUE(log.empty());
    // The second data row starts at 4 + 1 = 5, so the typed 9 has left no trace.
    EXPECT_EQ(rows[1].duration, 5.0);
    EXPECT_EQ(grid.Grid().GetEdit(), nullptr);
}

TEST_F(GridScript, FocusLossCommits)
{
    // The field belongs to the same main window, so the focus moves within one active window and
    // no second window has to be activated.
    auto* elsewhere = new QLineEdit(&main);
    elsewhere->setGeometry(700, 120, 40, 20);
    elsewhere->show();
    FocusCell(3, kName);
    Char('Q');
    Char('a');
    elsewhere->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    // The second letter went into the editor opened by the first, and the loss of focus stores the
    // whole text once.
    EXPECT_THAT(log, ElementsAre("code 1 3 1", "SetName Qa", "code 2 3 1"));
    EXPECT_EQ(grid.Grid().GetEdit(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), elsewhere) << "the field the user chose keeps the focus";
}

// The anchor stays at row 1 while the focus moves down two rows, so rows 1 to 3 are selected and
// row 4 is not.
TEST_F(GridScript, ShiftDownExtendsTheSelection)
{
    FocusCell(1, kName);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Focus(), "3,1");
    EXPECT_TRUE(grid.Grid().IsCellSelected(1, kName));
    EXPECT_TRUE(grid.Grid().IsCellSelected(2, kName));
    EXPECT_TRUE(grid.Grid().IsCellSelected(3, kName));
    EXPECT_FALSE(grid.Grid().IsCellSelected(4, kName));
    Screenshot("grid-shift-down");
}

TEST_F(GridScript, F2AndTypingStartAnEdit)
{
    FocusCell(2, kName);
    Key(Qt::Key_F2);
    auto* line = static_cast<CNBEdit*>(name->GetWindow())->GetWidget();
    ASSERT_TRUE(line->isVisible());
    // F2 opens the editor with the old text, all of it selected, whereas typing below opens it
    // with nothing but the typed character.
    EXPECT_EQ(line->selectedText(), "Build");
    Key(Qt::Key_Escape);
    Char('x'); // the grid took the focus back

    // The same line edit is shown again for the second edit, so the pointer taken above is still
    // the right one.
    ASSERT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), "x");
    Key(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(rows[1].name, u"x");
}

TEST_F(GridScript, EnterThenFiveOpensAnEditorHoldingFive)
{
    FocusCell(1, kDuration);
    Key(Qt::Key_Return, Qt::NoModifier, "\r");
    // With no edit open, Enter moves the focus one row down in the same column, so the 5 typed
    // next belongs to row 2.
    EXPECT_EQ(Focus(), "2,2");
    Char('5');
    QLineEdit* line = LineOf(*duration);
    ASSERT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), "5");
    int row = -1;
    int position = -1;
    grid.Grid().GetEditCell(row, position);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(position, kDuration);
}

// The mouse states open an editor through the grid: a click selects the cell, a second
// click on its text edits it.
TEST_F(GridScript, SecondClickOnTheSelectedTextEditsTheCell)
{
    QWidget* client = hostWindow->viewport();
    // Events go to the viewport, which is where a Qt scroll area receives its mouse input. Qt
    // reports the buttons held after the event: the left one for a press, none for a release or a
    // plain move.
    auto send = [&](QEvent::Type type, QPoint at) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, client->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(client, &event);
    };
    // The number column is 30 wide and the name column 110, so x = 60 lies between 30 and 140. At
    // 20 per row below the header, y = 50 lies between 40 and 60.
    const QPoint at(60, 50); // row 2, the name column
    auto* line = static_cast<CNBEdit*>(name->GetWindow())->GetWidget();
    // A move precedes each press, as with a real mouse, so the grid has seen the pointer over the
    // cell before the button goes down.
    send(QEvent::MouseMove, at);
    send(QEvent::MouseButtonPress, at);
    send(QEvent::MouseButtonRelease, at);
    QApplication::processEvents();
    EXPECT_EQ(Focus(), "2,1");
    EXPECT_FALSE(line->isVisible()) << "the first click only selects";
    send(QEvent::MouseMove, at);
    send(QEvent::MouseButtonPress, at);
    send(QEvent::MouseButtonRelease, at);
    QApplication::processEvents();
    ASSERT_TRUE(line->isVisible());
    int row = -1;
    int position = -1;
    grid.Grid().GetEditCell(row, position);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(position, kName);
    // The new text replaces the old name only because the editor opens with all of it selected;
    // otherwise the result would still contain "Build".
    Char('s');
    Key(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(rows[1].name, u"s") << "the editor opened with the whole name selected";
}

// The rows vary so that the placement is tested at different heights. The cost case uses row 2,
// whose value is a rate and not a plain cost.
TEST_F(GridScript, EveryEditWindowOverItsCell)
{
    struct Case {
        const char* file;
        int row;
        int column;
        QWidget* window;
    } cases[] = {
        {"grid-edit-name", 1, kName, static_cast<CNBEdit*>(name->GetWindow())->GetWidget()},
        {"grid-edit-duration", 2, kDuration, LineOf(*duration)},
        {"grid-edit-date", 3, kStart, static_cast<CNBDateTimeCtrl*>(start->GetWindow())->GetWidget()},
        {"grid-edit-type", 1, kType, static_cast<CNBComboEdit*>(type->GetWindow())->GetWidget()},
        {"grid-edit-cost", 2, kCost, static_cast<CNBComboEdit*>(cost->GetWindow())->GetWidget()},
        {"grid-edit-number", 3, kDone, static_cast<CNBSpinEdit*>(done->GetWindow())->GetWidget()},
        {"grid-edit-list", 4, kCondition, static_cast<CNBComboEdit*>(condition->GetWindow())->GetWidget()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        FocusCell(c.row, c.column);
        Key(Qt::Key_F2);
        ASSERT_TRUE(c.window->isVisible());
        CQNRect cell;
        ASSERT_TRUE(grid.Grid().GetCellRect(c.row, c.column, cell));
        // The window sits on its cell (the date and combo windows reach a pixel above it).
        const QRect placed = c.window->geometry();
        // The window may start 1 to 3 pixels right of the cell's left edge and from 1 pixel above
        // its top to 3 below.
        EXPECT_NEAR(placed.left(), cell.left + 2, 1);
        EXPECT_NEAR(placed.top(), cell.top + 1, 2);
        Screenshot(c.file);
        // Cancelling stores nothing, so the cases do not affect each other.
        grid.Grid().CancelEdit();
        // The next F2 goes to the focused widget, which has to be the grid again and not the edit
        // window just closed.
        FocusGrid();
    }
}

} // namespace
