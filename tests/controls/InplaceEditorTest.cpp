// The typed in-place editors over their edit windows: what each kind loads, shows when a key
// starts it, and stores, and how Enter, Escape and focus loss end an edit.
#include "controls/edit/NBInplaceEditForCost.h"
#include "controls/edit/NBInplaceEditForDuration.h"
#include "controls/edit/NBInplaceEditForName.h"
#include "controls/edit/NBInplaceEditForNumber.h"
#include "controls/edit/NBInplaceEditForStringList.h"
#include "controls/edit/NBInplaceEditForTime.h"
#include "controls/edit/NBInplaceEditForType.h"
#include "format/NBFormatManager.h"
#include "framework/QNMessageBox.h"
#include "framework/QNView.h"
#include "kernel/QNDateTime.h"
#include "platform/WQNView.h"
#include "platform/WQNWndWin.h"
#include "tests/support/FakeRowData.h"
#include "tests/support/ScopedHook.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace qn::test;
using ::testing::ElementsAre;

namespace inplace_editor_test {

using Log = std::vector<std::string>;
using Row = FakeRowData;

std::string Utf8(const QString& s) { return s.toStdString(); }

// An edit host that is a view of the window, as the grid is: it writes the commit brackets
// down and counts the editor's closing calls (an editor that ends its own edit calls it, and
// so does the focus loss of a window being hidden).
class LoggingHost : public CQNView, public CQNSubstrateInplaceEdit {
public:
    explicit LoggingHost(Log& log) : m_log(log) {}
    void OnCommitting(CQNCustomInplaceEdit*) override { m_log.push_back("committing"); }
    void OnCommitted(CQNCustomInplaceEdit*) override { m_log.push_back("committed"); }
    void RestoreFocus() override { ++closed; }
    // Grows over the whole test and is not reset, so tests compare it with 0 or with a value taken
    // earlier.
    int closed = 0;

private:
    // Borrowed from the fixture, which declares the log before the host so that it is there first
    // and goes last.
    Log& m_log;
};

class InplaceEditor : public ::testing::Test {
public:
    // The window has to be shown and active before a test opens an editor, because Type sends its
    // keys to whichever widget has the focus.
    void SetUp() override
    {
        window.resize(320, 200);
        window.show();
        window.activateWindow();
        QApplication::processEvents();
        window.GetView()->AddListener(&host);
        // Somewhere else for the focus to go. It sits below the edited cell, so the editor does
        // not cover it.
        other = new QLineEdit(window.viewport());
        other->setGeometry(0, 150, 50, 20);
        other->show();
        formats.SetCurrencySymbol(u"CHF");
        // Puts the symbol ahead of the amount, as in "Fr.12.50".
        formats.SetCostFormat(NBCostSymbolValue);
    }
    // The host is destroyed before the window, being declared after it, so it must leave the
    // view's listeners first.
    void TearDown() override { window.GetView()->RemoveListener(&host); }

    // Static, so that the free function TypeText can use it too. With no focused widget the
    // assertion fails the test but returns only from here.
    static void Type(int key, const QString& text = QString())
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        // The release goes to the widget that got the press, even if the press ended the edit and
        // moved the focus.
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }
    void FocusElsewhere()
    {
        other->setFocus(Qt::MouseFocusReason);
        // Runs the events that the focus change has posted, so the commit is complete when the
        // test reads the log.
        QApplication::processEvents();
    }
    // The log without the editor's own entries before the edit ended.
    void Open(CQNCustomInplaceEdit& editor, CQNInplaceEditBaseData& data, std::int32_t key)
    {
        // Key 0 opens the editor on the loaded value. A character code opens it as if that key had
        // been typed, replacing the text.
        host.BeginEdit(&editor, &data, cell, key);
        QApplication::processEvents();
    }

    CWQNWndWin window;
    Log log;
    LoggingHost host{log};
    QLineEdit* other = nullptr; // owned by the window
    CNBFormatManager formats;
    const CQNRect cell{100, 20, 200, 40};
    // The row writes its setter calls to the same log as the host, so one list shows that a value
    // is stored between "committing" and "committed".
    Row row{&log};
};

using NameEditor = CNBInplaceEditForName<Row>;
using DurationEditor = CNBInplaceEditForDuration<Row>;
using NumberEditor = CNBInplaceEditForNumber<Row>;
using TimeEditor = CNBInplaceEditForTime<Row>;
using TypeEditor = CNBInplaceEditForType<Row>;
using CostEditor = CNBInplaceEditForCost<Row>;
using ListEditor = CNBInplaceEditForStringList<Row>;

TEST_F(InplaceEditor, TypedDigitAndEnterStoreADurationInItsUnit)
{
    // An editor is tied to its row class by a getter and a setter, the first for loading and the
    // second for storing.
    DurationEditor editor(&host, &Row::GetDuration, &Row::SetDuration);
    editor.SetFormatManager(&formats);
    row.durationUnit = 1; // hours
    Open(editor, row, '5');
    auto* line = static_cast<CNBSpinEdit*>(editor.GetWindow())->GetWidget();
    // The typed digit replaces the loaded text, and the cursor stands behind it so that the next
    // key appends.
    EXPECT_EQ(Utf8(line->text()), "5");
    EXPECT_EQ(line->cursorPosition(), 1);
    Type(Qt::Key_Return, "\r");
    // The value 5 is stored with the row's own unit 1, since the typed text names no unit.
    EXPECT_THAT(log, ElementsAre("committing", "SetDuration 5 1 0", "committed"));
    EXPECT_GT(host.closed, 0) << "the editor that ended its edit gives the host its focus back";
    EXPECT_EQ(host.GetEdit(), nullptr);
    EXPECT_FALSE(line->isVisible());
}

TEST_F(InplaceEditor, DurationTextWithoutANumberStoresTheLoadedValue)
{
    DurationEditor editor(&host, &Row::GetDuration, &Row::SetDuration);
    Open(editor, row, 0);
    // The text has no digits to read. The expected 3 with unit 2 is what the row held when the
    // editor opened, not a zero.
    static_cast<CNBSpinEdit*>(editor.GetWindow())->GetWidget()->setText("soon");
    host.EndEdit();
    EXPECT_THAT(log, ElementsAre("committing", "SetDuration 3 2 0", "committed"));
}

// Escape closes every kind without storing; leaving the window commits every kind but the
// date, whose window reports no focus loss.
TEST_F(InplaceEditor, EscapeStoresNothingAndFocusLossCommits)
{
    struct Case {
        const char* name;
        // Builds the editor inside the loop, since each kind has its own class and some need a
        // format manager or entries before they can be opened.
        std::function<std::unique_ptr<CNBInplaceEditBase>(InplaceEditor&)> make;
        const char* stored; // on focus loss; "" for nothing
    } cases[] = {
        {"name", [](InplaceEditor& t) { return std::make_unique<NameEditor>(&t.host, &Row::GetName, &Row::SetName); },
         "SetName Design"},
        {"duration",
         [](InplaceEditor& t) {
             return std::make_unique<DurationEditor>(&t.host, &Row::GetDuration, &Row::SetDuration);
         },
         "SetDuration 3 2 0"},
        {"number",
         [](InplaceEditor& t) { return std::make_unique<NumberEditor>(&t.host, &Row::GetNumber, &Row::SetNumber); },
         "SetNumber 40"},
        {"type",
         [](InplaceEditor& t) {
             auto e = std::make_unique<TypeEditor>(&t.host, &Row::GetType, &Row::SetType);
             // The format manager supplies the entries of the type list; without it nothing could
             // be selected and nothing stored.
             e->SetFormatManager(&t.formats);
             return e;
         },
         "SetType 0"},
        {"cost",
         [](InplaceEditor& t) {
             auto e = std::make_unique<CostEditor>(&t.host, &Row::GetCost, &Row::SetCost);
             e->SetFormatManager(&t.formats);
             return e;
         },
         "SetCost 10 1 sum"},
        {"list",
         [](InplaceEditor& t) {
             auto e = std::make_unique<ListEditor>(&t.host, &Row::GetChoice, &Row::SetChoice);
             // The first number is the position and the last one the entry's data. The data is
             // what gets stored, hence "SetChoice 0".
             e->ResetAndInsert(0, u"less", 0);
             return e;
         },
         "SetChoice 0"},
        {"date", [](InplaceEditor& t) { return std::make_unique<TimeEditor>(&t.host, &Row::GetDate, &Row::SetDate); },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CNBInplaceEditBase> editor = c.make(*this);
        log.clear();
        Open(*editor, row, 0);
        // Escape must also tell the host to take its focus back. The same editor is then opened
        // again, so a cancelled edit has to leave it usable.
        Type(Qt::Key_Escape);
        EXPECT_TRUE(log.empty());
        EXPECT_GT(host.closed, 0);
        EXPECT_EQ(host.GetEdit(), nullptr);

        log.clear();
        Open(*editor, row, 0);
        // Taken after opening, to show that a commit by focus loss does not call RestoreFocus.
        // Such a call would pull the focus back from the widget the user went to.
        const int closed = host.closed;
        FocusElsewhere();
        EXPECT_EQ(host.closed, closed) << "the focus stays where it went";
        if (*c.stored) {
            EXPECT_THAT(log, ElementsAre("committing", c.stored, "committed"));
            EXPECT_EQ(host.GetEdit(), nullptr);
        } else {
            EXPECT_TRUE(log.empty());
            EXPECT_EQ(host.GetEdit(), editor.get()) << "the edit stays open";
            // The date edit is still open here, so it is cancelled while its editor exists; the
            // editor is destroyed at the end of this pass.
            host.CancelEdit();
        }
    }
}

TEST_F(InplaceEditor, NameStartsSelectedOrWithTheTypedCharacter)
{
    NameEditor editor(&host, &Row::GetName, &Row::SetName);
    // The window and its line edit exist from construction on, so the pointer can be taken before
    // the first edit and serves both.
    QLineEdit* line = static_cast<CNBEdit*>(editor.GetWindow())->GetWidget();
    Open(editor, row, 0);
    // With everything selected, the first key typed by the user would replace the old name.
    EXPECT_EQ(Utf8(line->selectedText()), "Design");
    host.CancelEdit();
    Open(editor, row, 'A');
    EXPECT_EQ(Utf8(line->text()), "A");
    // Nothing may be selected after a key start, or the "b" below would replace the "A" and the
    // row would get "b" instead of "Ab".
    EXPECT_FALSE(line->hasSelectedText());
    EXPECT_EQ(line->cursorPosition(), 1);
    Type(Qt::Key_B, "b");
    Type(Qt::Key_Return, "\r");
    EXPECT_EQ(row.name, u"Ab");
}

TEST_F(InplaceEditor, TypeLetterPicksTheType)
{
    struct Case {
        const char* name;
        int current;
        // The letter is accepted in either case. The first two rows start from the other type, so
        // the stored number shows that the key made the choice.
        std::int32_t key;
        const char* stored;
    } cases[] = {
        {"W picks the worker", 0, 'w', "SetType 1"},
        {"M picks material", 1, 'M', "SetType 0"},
        {"another letter keeps the type", 1, 'x', "SetType 1"},
    };
    TypeEditor editor(&host, &Row::GetType, &Row::SetType);
    editor.SetFormatManager(&formats);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        row.type = c.current;
        log.clear();
        Open(editor, row, c.key);
        // Ends the edit from the host's side, which commits just as Enter does.
        host.EndEdit();
        EXPECT_THAT(log, ElementsAre("committing", c.stored, "committed"));
    }
}

// A list with nothing selected has no type to give: the row keeps its own rather than -1.
TEST_F(InplaceEditor, TypeWithNothingSelectedStoresNothing)
{
    TypeEditor editor(&host, &Row::GetType, &Row::SetType); // no format manager: an empty list
    row.type = 1;
    Open(editor, row, 0);
    host.EndEdit();
    // The commit still runs with both of its brackets; only the setter call between them is left
    // out.
    EXPECT_THAT(log, ElementsAre("committing", "committed"));
    EXPECT_EQ(row.type, 1);
}

TEST_F(InplaceEditor, CostUnitListFollowsTheRateFlag)
{
    CostEditor editor(&host, &Row::GetCost, &Row::SetCost);
    editor.SetFormatManager(&formats);
    QComboBox* combo = static_cast<CNBComboEdit*>(editor.GetWindow())->GetWidget();
    // The list is filled as soon as the format manager is set, before any edit has begun.
    ASSERT_EQ(combo->count(), 5);
    // An entry is the currency symbol, a slash and the unit's symbol, and its position in the list
    // is the unit number.
    EXPECT_EQ(Utf8(combo->itemText(0)), "CHF/" + Utf8(QString::fromStdU16String(formats.GetUnitSymbol(0, false))));

    row.costIsRate = false;
    host.BeginEditAt(&editor, &row, cell, CQNPoint(5, 5)); // a key start would replace the text
    EXPECT_EQ(combo->count(), 0) << "a fixed cost shows no units";
    EXPECT_EQ(combo->currentText().toStdU16String(), formats.FormatCost(10.0));
    host.CancelEdit();

    row.costIsRate = true;
    // The unit differs from the first entry, so index 1 below shows that the row's unit was
    // selected and not just the top of the list.
    row.costUnit = 1;
    host.BeginEditAt(&editor, &row, cell, CQNPoint(5, 5));
    ASSERT_EQ(combo->count(), 5) << "a rate rebuilds the list";
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(combo->currentText().toStdU16String(), formats.FormatCostRate(10.0, 1));

    // Typing 12.5 and choosing the day unit: the rate reads as everywhere else.
    combo->setEditText("12.5");
    // Qt sends textEdited for user input only, not for setEditText, so the signal is sent by hand.
    emit combo->lineEdit()->textEdited("12.5");
    combo->setCurrentIndex(2);
    // setCurrentIndex does not send activated either. It also puts the entry's own text into the
    // edit field, so the 12.5 has to be remembered from the edit before and written back with the
    // new unit.
    emit combo->activated(2);
    QApplication::processEvents();
    EXPECT_EQ(combo->currentText().toStdU16String(), formats.FormatCostRate(12.5, 2));
    log.clear();
    host.EndEdit();
    // Amount and unit both come from this edit; the row was loaded with 10 and unit 1.
    EXPECT_THAT(log, ElementsAre("committing", "SetCost 12.5 2 rate", "committed"));
}

// The workspace's currency set after the editor was made (an import sets the file's): the
// next edit's list and text are in the new currency.
TEST_F(InplaceEditor, CostUnitListFollowsACurrencySetAfterTheEditorWasMade)
{
    CostEditor editor(&host, &Row::GetCost, &Row::SetCost);
    editor.SetFormatManager(&formats);
    // Changed after the editor received the format manager, so a list built at that moment would
    // still show CHF.
    formats.SetCurrencySymbol(u"\u00a3");
    formats.SetCostFormat(NBCostValueSpaceSymbol);
    QComboBox* combo = static_cast<CNBComboEdit*>(editor.GetWindow())->GetWidget();
    row.costIsRate = true;
    row.costUnit = 1;
    host.BeginEditAt(&editor, &row, cell, CQNPoint(5, 5));
    ASSERT_EQ(combo->count(), 5);
    // In this format the symbol follows the amount after a space, so the entry itself begins with
    // that space.
    EXPECT_EQ(combo->itemText(2).toStdU16String(), u" \u00a3/" + formats.GetUnitSymbol(2, false));
    EXPECT_EQ(combo->currentText().toStdU16String(), formats.FormatCostRate(10.0, 1));
    host.CancelEdit();
}

// The amount is read after the currency symbol, so a symbol with a point in it is no
// decimal point; a text without digits keeps the amount.
TEST_F(InplaceEditor, CostAmountIsReadAfterTheCurrencySymbol)
{
    struct Case {
        const char* symbol;
        const char* text;
        const char* stored;
    } cases[] = {
        {"Fr.", "Fr.12.50", "SetCost 12.5 1 sum"},
        {"$", "$7", "SetCost 7 1 sum"},
        {"$", "none", "SetCost 10 1 sum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        formats.SetCurrencySymbol(QString(c.symbol).toStdU16String());
        CostEditor editor(&host, &Row::GetCost, &Row::SetCost);
        editor.SetFormatManager(&formats);
        row.costIsRate = false;
        // The row is shared by the cases, so its amount is set again before each edit.
        row.cost = 10.0;
        Open(editor, row, 0);
        static_cast<CNBComboEdit*>(editor.GetWindow())->GetWidget()->setEditText(c.text);
        // Cleared after the text is in place, so the log holds the commit and nothing from before
        // it.
        log.clear();
        host.EndEdit();
        EXPECT_THAT(log, ElementsAre("committing", c.stored, "committed"));
    }
}

// A rate whose unit is not in the list has no unit chosen: the row keeps its unit rather
// than receiving -1.
TEST_F(InplaceEditor, CostRateWithoutAChosenUnitKeepsTheRowsUnit)
{
    CostEditor editor(&host, &Row::GetCost, &Row::SetCost);
    editor.SetFormatManager(&formats);
    row.costIsRate = true;
    // The list has five entries, 0 to 4, so unit 9 matches none of them.
    row.costUnit = 9;
    host.BeginEditAt(&editor, &row, cell, CQNPoint(5, 5));
    static_cast<CNBComboEdit*>(editor.GetWindow())->GetWidget()->setCurrentIndex(-1);
    host.EndEdit();
    // The amount is still stored, together with the row's own 9; a missing choice does not stop
    // the commit.
    EXPECT_THAT(log, ElementsAre("committing", "SetCost 10 9 rate", "committed"));
}

TEST_F(InplaceEditor, CostStartsWithTheTypedCharacter)
{
    CostEditor editor(&host, &Row::GetCost, &Row::SetCost);
    editor.SetFormatManager(&formats);
    row.costIsRate = true;
    row.costUnit = 3;
    Open(editor, row, '4');
    QComboBox* combo = static_cast<CNBComboEdit*>(editor.GetWindow())->GetWidget();
    // Only the typed character is shown, without currency or unit, yet the row's unit 3 is still
    // the one stored below.
    EXPECT_EQ(Utf8(combo->currentText()), "4");
    log.clear();
    Type(Qt::Key_Return, "\r");
    EXPECT_THAT(log, ElementsAre("committing", "SetCost 4 3 rate", "committed"));
}

TEST_F(InplaceEditor, DateStoresOnEnterOnly)
{
    TimeEditor editor(&host, &Row::GetDate, &Row::SetDate);
    // A date is a day number with the time of day as its fraction. Two days added to 46000.75
    // store 46002, without the .75.
    row.date = 46000.75; // the time of day does not come back
    Open(editor, row, 0);
    auto* date = static_cast<CNBDateTimeCtrl*>(editor.GetWindow())->GetWidget();
    // Changes the date first, so that a commit on focus loss would show up in the log.
    date->setDate(date->date().addDays(2));
    FocusElsewhere();
    EXPECT_TRUE(log.empty());
    // Enter goes to the focused widget, so the focus has to return to the date before it is typed.
    date->setFocus();
    QApplication::processEvents();
    Type(Qt::Key_Return, "\r");
    EXPECT_THAT(log, ElementsAre("committing", "SetDate 46002", "committed"));
}

// Typed text, one real key a character, into the focused window.
void TypeText(const char* text)
{
    // Qt's codes for letter and digit keys equal the upper-case character code, while the text
    // keeps the case as typed: 'h' goes out as Qt::Key_H with "h".
    for (const char* c = text; *c; ++c)
        InplaceEditor::Type(QChar(*c).toUpper().unicode(), QString(QChar(*c)));
}

// The counted message boxes of one test.
struct RefusalBoxes {
    // The list is static and outlives the object, so each test starts by emptying it.
    RefusalBoxes() { texts().clear(); }
    // Static because Present is handed over as a plain function pointer and has no object in which
    // to keep the texts.
    static std::vector<std::string>& texts()
    {
        static std::vector<std::string> shown;
        return shown;
    }
    // Takes the place of the real box: it notes the text and answers OK at once, so no test waits
    // for a click.
    static int Present(const std::u16string& text, const std::u16string&, std::uint32_t)
    {
        texts().push_back(QString::fromStdU16String(text).toStdString());
        return QN_ANSWER_OK;
    }
    // Held as a member, so the replacement lasts as long as the RefusalBoxes object of the test.
    qn::test::ScopedHook<QNMessageBoxPresenter> presenter{&SetMessageBoxPresenter, &Present};
};

// A date typed into a cell is stored as typed (the first key opens the editor), in the short
// date order of the locale (day, month, year here), or refused with a message and the old
// date kept.
TEST_F(InplaceEditor, ATypedDateIsStoredAsTypedOrRefused)
{
    RefusalBoxes boxes;
    const QLocale previous = window.locale();
    // Fixes the order of day and month: "4/1/2027" has to mean 4 January whatever the locale of
    // the machine.
    window.setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    auto dayNumber = [](int y, int m, int d) {
        CQNDateTime date;
        date.year = y;
        date.month = m;
        date.day = d;
        return date.GetDayNumber();
    };
    // Writes the day number as the row does in its log, so the expected entry can be compared as
    // text.
    auto day = [&](int y, int m, int d) { return Row::Number(dayNumber(y, m, d)); };
    struct Case {
        const char* typed;
        // Empty when the text must be refused: 31 February does not exist, "Jnu" is no month name,
        // there is no month 13, and "4/1" lacks a year.
        std::string stored;
    } cases[] = {
        {"4 Jan 2027", day(2027, 1, 4)},
        {"4/1/2027", day(2027, 1, 4)},
        {"04.01.27", day(2027, 1, 4)},
        {"15 march 2027", day(2027, 3, 15)},
        {"March 15, 2027", day(2027, 3, 15)},
        {"29-2-2028", day(2028, 2, 29)},
        {"31/2/2027", ""},
        {"4 Jnu 2027", ""},
        {"4/13/2027", ""},
        {"4/1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TimeEditor editor(&host, &Row::GetDate, &Row::SetDate);
        row.date = 46000;
        log.clear();
        // The first character opens the editor and the others follow as keys: for "4/1/2027" that
        // is '4' and then "/1/2027".
        Open(editor, row, c.typed[0]);
        TypeText(c.typed + 1);
        auto* date = static_cast<CNBDateTimeCtrl*>(editor.GetWindow())->GetWidget();
        // The field must not reformat or complete the text while it is being typed.
        EXPECT_EQ(Utf8(date->text()), c.typed);
        boxes.texts().clear();
        Type(Qt::Key_Return, "\r");
        if (c.stored.empty()) {
            // A refusal still ends the edit with both commit brackets, but the setter is not
            // called, so the row keeps its date.
            EXPECT_THAT(log, ElementsAre("committing", "committed"));
            EXPECT_THAT(boxes.texts(), ElementsAre("Invalid value!"));
        } else {
            EXPECT_THAT(log, ElementsAre("committing", "SetDate " + c.stored, "committed"));
            EXPECT_TRUE(boxes.texts().empty());
        }
    }
    // The editor shows the whole year.
    TimeEditor editor(&host, &Row::GetDate, &Row::SetDate);
    // Opened without a key this time, so the text is the editor's own rendering of the loaded
    // date.
    row.date = dayNumber(2027, 1, 4);
    Open(editor, row, 0);
    EXPECT_TRUE(static_cast<CNBDateTimeCtrl*>(editor.GetWindow())->GetWidget()->text().contains("2027"));
    host.CancelEdit();
    window.setLocale(previous);
}

// A minus typed into a field that takes no negative value is refused with a message and the
// old value kept; a lag takes it.
TEST_F(InplaceEditor, ATypedMinusIsRefusedWithAMessageOrKept)
{
    RefusalBoxes boxes;
    {
        NumberEditor editor(&host, &Row::GetNumber, &Row::SetNumber);
        Open(editor, row, '-');
        TypeText("20");
        Type(Qt::Key_Return, "\r");
        // After the refusal the number editor stores the loaded 40 again. The cost editor in the
        // next block differs: it calls no setter.
        EXPECT_THAT(log, ElementsAre("committing", "SetNumber 40", "committed"));
        EXPECT_THAT(boxes.texts(), ElementsAre("Invalid value!"));
    }
    {
        log.clear();
        boxes.texts().clear();
        CostEditor editor(&host, &Row::GetCost, &Row::SetCost);
        editor.SetFormatManager(&formats);
        Open(editor, row, '-');
        TypeText("20");
        Type(Qt::Key_Return, "\r");
        EXPECT_THAT(log, ElementsAre("committing", "committed"));
        EXPECT_THAT(boxes.texts(), ElementsAre("Invalid value!"));
    }
    {
        log.clear();
        boxes.texts().clear();
        DurationEditor lag(&host, &Row::GetDuration, &Row::SetDuration);
        // A range that reaches below zero is what makes this duration a lag, so "-2" is stored and
        // no message appears.
        lag.SetRange(-CNBDurationEdit::kDefaultMaximum, CNBDurationEdit::kDefaultMaximum);
        Open(lag, row, '-');
        TypeText("2");
        Type(Qt::Key_Return, "\r");
        EXPECT_THAT(log, ElementsAre("committing", "SetDuration -2 2 0", "committed"));
        EXPECT_TRUE(boxes.texts().empty());
    }
}

// A unit typed after a cost rate is the one stored; an unknown one is refused with a message.
TEST_F(InplaceEditor, ATypedRateUnitIsStoredOrRefused)
{
    RefusalBoxes boxes;
    struct Case {
        const char* typed;
        Log stored;
        int messages;
    } cases[] = {
        {"45/h", {"committing", "SetCost 45 1 rate", "committed"}, 0},
        {"45 /w", {"committing", "SetCost 45 3 rate", "committed"}, 0},
        {"45", {"committing", "SetCost 45 2 rate", "committed"}, 0},
        {"45/x", {"committing", "committed"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CostEditor editor(&host, &Row::GetCost, &Row::SetCost);
        editor.SetFormatManager(&formats);
        row.costIsRate = true;
        // Neither of the units typed above is 2, so a stored 1 or 3 can only come from the text.
        row.costUnit = 2;
        log.clear();
        boxes.texts().clear();
        Open(editor, row, c.typed[0]);
        TypeText(c.typed + 1);
        Type(Qt::Key_Return, "\r");
        EXPECT_EQ(log, c.stored);
        EXPECT_EQ(int(boxes.texts().size()), c.messages);
    }
}

// A click on the arrow of an open list cell opens its list, and the focus the combo loses
// then (to the popup, and with the window's activation under a window manager) keeps the edit.
TEST_F(InplaceEditor, AClickOnAListCellsArrowOpensTheList)
{
    ListEditor editor(&host, &Row::GetChoice, &Row::SetChoice);
    // The data values 2 and 5 differ from the positions 0 and 1, so the stored number shows which
    // of the two was used.
    editor.AddItem(2, u"equal");
    editor.AddItem(5, u"greater or equal");
    row.choice = 2;
    host.BeginEditAt(&editor, &row, cell, CQNPoint(5, 5));
    QApplication::processEvents();
    QComboBox* combo = static_cast<CNBComboEdit*>(editor.GetWindow())->GetWidget();
    // Six pixels in from the right edge and halfway down, which is on the arrow button.
    const QPoint arrow(combo->width() - 6, combo->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, arrow, combo->mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(combo, &press);
    QApplication::processEvents();
    ASSERT_TRUE(combo->view()->isVisible());
    // Sent directly, so that the loss of window activation is tested even where no window manager
    // would cause it.
    QFocusEvent deactivated(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(combo, &deactivated);
    EXPECT_TRUE(log.empty());
    // Had this loss of focus ended the edit, the list would close before an entry could be picked.
    EXPECT_NE(host.GetEdit(), nullptr);
    combo->hidePopup();
    combo->setCurrentIndex(1);
    host.EndEdit();
    EXPECT_THAT(log, ElementsAre("committing", "SetChoice 5", "committed"));
}

TEST_F(InplaceEditor, ListStoresTheChosenEntrysDataOnly)
{
    ListEditor editor(&host, &Row::GetChoice, &Row::SetChoice);
    // Starts the list with a single entry at position 0 with data 2; AddItem then appends at
    // position 1.
    editor.ResetAndInsert(0, u"equal", 2);
    editor.AddItem(5, u"greater or equal");
    row.choice = 5;
    Open(editor, row, 0);
    QComboBox* combo = static_cast<CNBComboEdit*>(editor.GetWindow())->GetWidget();
    // Loading looks the row's value up among the data: 5 belongs to the second entry.
    EXPECT_EQ(combo->currentIndex(), 1);
    combo->setCurrentIndex(0);
    host.EndEdit();
    EXPECT_THAT(log, ElementsAre("committing", "SetChoice 2", "committed"));

    editor.ResetAndInsert(0, u"less", 0);
    // The reset drops both earlier entries, and the editor is used again for a second edit.
    ASSERT_EQ(combo->count(), 1);
    combo->setCurrentIndex(-1);
    log.clear();
    host.BeginEdit(&editor, &row, cell, 0);
    // Cleared again because starting an edit loads the row and may change the selection.
    combo->setCurrentIndex(-1);
    host.EndEdit();
    EXPECT_THAT(log, ElementsAre("committing", "committed"));
}

TEST_F(InplaceEditor, RowOfAnotherClassIsLeftAlone)
{
    // A row of a class that the getters and setters do not belong to, so the editors can neither
    // load from it nor store to it.
    OtherRowData other;
    DurationEditor duration(&host, &Row::GetDuration, &Row::SetDuration);
    NameEditor name(&host, &Row::GetName, &Row::SetName);
    // Shown once and cancelled first, so the 0 expected below proves that the earlier row's 8 is
    // not left in the editor.
    row.duration = 8.0;
    Open(duration, row, 0);
    host.CancelEdit();
    Open(duration, other, 0);
    EXPECT_EQ(duration.GetValue(), 0.0) << "shows 0 days";
    EXPECT_EQ(duration.GetUnit(), 2);
    host.EndEdit();
    Open(name, other, 0);
    host.EndEdit();
    // Both edits commit with their brackets and without a setter between them.
    EXPECT_THAT(log, ElementsAre("committing", "committed", "committing", "committed"));
}

TEST_F(InplaceEditor, NumberLoadsFormatsAndStoresTheTypedValue)
{
    NumberEditor editor(&host, &Row::GetNumber, &Row::SetNumber);
    // With the percent kind the loaded 40 is shown as a formatted percentage.
    editor.SetFormatManager(&formats, NBNumberPercent);
    Open(editor, row, 0);
    QLineEdit* line = static_cast<CNBSpinEdit*>(editor.GetWindow())->GetWidget();
    EXPECT_EQ(line->text().toStdU16String(), formats.FormatPercent(40.0));
    EXPECT_EQ(line->selectedText(), line->text());
    // The step changes only the edit window; cancelling then discards it.
    Type(Qt::Key_Up); // the spin edit steps
    host.CancelEdit();
    // The second edit starts with '7', and the 5 is appended to it, so Enter stores 75 without a
    // percent sign having been typed.
    Open(editor, row, '7');
    Type(Qt::Key_5, "5");
    Type(Qt::Key_Return, "\r");
    EXPECT_GT(host.closed, 0);
    EXPECT_EQ(row.number, 75.0);
}

} // namespace inplace_editor_test
