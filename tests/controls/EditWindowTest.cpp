/*
 * Opens text, spin, combo and date editors over a cell of a host view and checks their geometry,
 * text, focus handling and stepping by sending them Qt events. A test creates a control in the
 * host, hands it to a value part that owns it from then on, and calls Show, after which the
 * control holds the focus and receives the keys. The value parts are logging subclasses that write
 * into one log shared through the fixture, so the order of keys, refreshes and commits can be
 * compared as plain strings. Since Show and focus changes add entries too, tests that compare the
 * log exactly clear it just before the step they examine.
 */
#include "controls/edit/NBComboEdit.h"
#include "controls/edit/NBDateTimeCtrl.h"
#include "controls/edit/NBEdit.h"
#include "controls/edit/NBSpinBut.h"
#include "controls/edit/NBSpinEdit.h"
#include "controls/edit/NBSpinEditDuration.h"
#include "controls/edit/NBSpinEditNumber.h"
#include "format/NBDurationEdit.h"
#include "format/NBFormatManager.h"
#include "graphics/TMBrush.h"
#include "graphics/TMGraphics.h"
#include "graphics/TMPen.h"
#include "framework/QNSubstrateInplaceEdit.h"
#include "framework/QNView.h"
#include "kernel/QNDateTime.h"
#include "platform/WQNView.h"
#include "platform/WQNWndWin.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Gives the log UTF-8 strings, so entries can be compared with ordinary literals.
std::string Utf8(const std::u16string& s) { return QString::fromStdU16String(s).toStdString(); }

using qn::test::Day;

// A view of the host window that hosts in-place edits, as a grid view does.
// It paints a white page with the outlines of the cells the tests open editors over.
class EditHostView : public CQNView, public CQNSubstrateInplaceEdit {
public:
    // Empty, so a call here moves no focus and adds nothing to a test's log.
    void RestoreFocus() override {}
    void Draw(ITMGraphics* g, const CQNRect&) override
    {
        if (!g)
            return;
        // Larger than the 320 by 200 test window, so the whole viewport turns white.
        CQNRect page(0, 0, 2000, 2000);
        g->BeginPath();
        g->AddRectangle(page);
        g->FillPath(CTMBrush(TM_BRUSH_SOLID, TM_COLOR::Rgb(255, 255, 255)));
        for (CQNRect r : cells) {
            // A new path for each cell keeps the page rectangle and earlier cells out of this
            // stroke.
            g->BeginPath();
            g->AddRectangle(r);
            g->StrokePath(CTMPen(TM_COLOR::Rgb(160, 160, 160), 1.0));
        }
    }
    // Only painting uses these outlines; the editors take their position from the rectangle given
    // to Show. Changing the list needs a viewport update to become visible.
    std::vector<CQNRect> cells;
};

// Value parts that write down what they hear, with the window's text at that moment.
class LoggingName : public CNBEditBase {
public:
    // Takes over the window but only refers to the log, so the log must outlive the part. The
    // fixture's log does, as the parts are locals of the tests.
    LoggingName(std::unique_ptr<CNBEditImplement> w, Log& log) : CNBEditBase(std::move(w)), m_log(log) {}
    bool OnKey(int key) override
    {
        m_log.push_back("key " + std::to_string(key) + " [" + Utf8(GetText()) + "]");
        // False lets the key go on to the control. The entry above therefore holds the text before
        // the key took effect, and the character still arrives afterwards.
        return false;
    }
    void OnSetFocus() override { m_log.push_back("focus in"); }
    void OnKillFocus() override { m_log.push_back("focus out"); }

private:
    Log& m_log;
};

// Wraps either the duration or the number part. It logs Refresh and Commit instead of focus calls,
// since those are what a focus change sets off in a spin edit.
template <class Base>
class LoggingSpin : public Base {
public:
    LoggingSpin(std::unique_ptr<CNBSpinEditImplement> w, Log& log) : Base(std::move(w)), m_log(log) {}
    bool OnKey(int key) override
    {
        // The base depends on the template parameter, so GetText is found only through this->.
        m_log.push_back("key " + std::to_string(key) + " [" + Utf8(this->GetText()) + "]");
        return false;
    }
    void Refresh() override
    {
        m_log.push_back("refresh");
        Base::Refresh();
    }
    void Commit() override
    {
        m_log.push_back("commit");
        // The real commit must still run: it is what turns typed text such as "4w" into "4.0 w".
        Base::Commit();
    }

private:
    Log& m_log;
};

class LoggingCombo : public CNBComboEditBase {
public:
    LoggingCombo(std::unique_ptr<CNBComboEditImplement> w, Log& log) : CNBComboEditBase(std::move(w)), m_log(log) {}
    bool OnKey(int key) override
    {
        m_log.push_back("key " + std::to_string(key) + " [" + Utf8(GetText()) + "]");
        return false;
    }
    void OnSetFocus() override { m_log.push_back("focus in"); }
    void OnKillFocus() override { m_log.push_back("focus out"); }

private:
    Log& m_log;
};

class LoggingDate : public CNBDateTimeBase {
public:
    LoggingDate(std::unique_ptr<CNBDateTimeImplement> w, Log& log) : CNBDateTimeBase(std::move(w)), m_log(log) {}
    bool OnKey(int key) override
    {
        // The cast drops any fraction, so the entry holds a plain day number that a test can
        // rebuild from Day().
        m_log.push_back("key " + std::to_string(key) + " [" + std::to_string(int(GetTime())) + "]");
        return false;
    }
    void OnSetFocus() override { m_log.push_back("focus in"); }
    void OnKillFocus() override { m_log.push_back("focus out"); }

private:
    Log& m_log;
};

// Supplies a shown window, a host view attached to it, a second widget to take the focus away, and
// the log. The Make functions return parts that are not yet shown; a test calls Show itself, often
// after setting a value.
class EditWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(320, 200);
        window.show();
        // Key events go to the application's focus widget, so the window has to be active, and the
        // activation processed, before a test types.
        window.activateWindow();
        QApplication::processEvents();
        // The only link between the host and the window. It has to exist before an editor is
        // created with &host, since the tests expect shown editors to be children of this window's
        // viewport.
        window.GetView()->AddListener(&host);
        // Lies below the standard cell, so it is never covered by an editor there.
        other = new QLineEdit(window.viewport());
        other->setGeometry(0, 150, 50, 20);
        other->show();
    }

    std::unique_ptr<LoggingName> MakeName()
    {
        auto w = std::make_unique<CNBEdit>();
        w->CreateInHost(&host, true, false);
        return std::make_unique<LoggingName>(std::move(w), log);
    }
    // Base is the value part under test; the control beneath it is the same CNBSpinEdit in both
    // uses.
    template <class Base>
    std::unique_ptr<LoggingSpin<Base>> MakeSpin()
    {
        auto w = std::make_unique<CNBSpinEdit>();
        w->CreateInHost(&host, true, true, false);
        return std::make_unique<LoggingSpin<Base>>(std::move(w), log);
    }
    // The mode decides between a list and a cost combo, and with it what the selected data falls
    // back on.
    std::unique_ptr<LoggingCombo> MakeCombo(int mode)
    {
        auto w = std::make_unique<CNBComboEdit>();
        w->CreateInHost(&host, true, false, mode);
        return std::make_unique<LoggingCombo>(std::move(w), log);
    }
    std::unique_ptr<LoggingDate> MakeDate()
    {
        auto w = std::make_unique<CNBDateTimeCtrl>();
        w->CreateInHost(&host, true);
        return std::make_unique<LoggingDate>(std::move(w), log);
    }

    // A key press and release at the focus widget, as the keyboard delivers them.
    static void Type(int key, const QString& text = QString())
    {
        QWidget* target = QApplication::focusWidget();
        // A failed assertion returns from this helper only; the calling test carries on with its
        // next statement.
        ASSERT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        // sendEvent delivers at once, so text and log can be checked right after the call without
        // running the event loop.
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }
    // Takes the focus from the open editor, which is how the tests set off a commit.
    void FocusElsewhere()
    {
        other->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }
    void Screenshot(const char* name)
    {
        // The window is rendered on each run, so the painting code is exercised even when no
        // directory is set and nothing is saved.
        const QImage shot = window.grab().toImage();
        if (const char* dir = std::getenv("VANTREL_SCREENSHOT_DIR"))
            shot.save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
    }

    CWQNWndWin window;
    EditHostView host;
    QLineEdit* other = nullptr; // owned by the window
    Log log;
    // Left, top, right and bottom, unlike QRect, which takes a width and height: this cell is
    // QRect(100, 20, 100, 20).
    const CQNRect cell{100, 20, 200, 40};
};

// The button takes the last 15 pixels of the 100-pixel cell, leaving 85 for the text and putting
// the button at x = 185. It starts one pixel above the cell and is 21 tall, so both end at y = 40.
TEST_F(EditWindow, SpinEditGivesItsButtonAStripAtTheRight)
{
    auto part = MakeSpin<CNBDurationEdit>();
    part->Show(cell, nullptr);
    auto* spin = static_cast<CNBSpinEdit*>(part->GetWindow());
    EXPECT_EQ(spin->GetWidget()->geometry(), QRect(100, 20, 85, 20));
    ASSERT_NE(spin->GetSpinButton(), nullptr);
    EXPECT_EQ(spin->GetSpinButton()->geometry(), QRect(185, 19, 15, 21));
    EXPECT_EQ(spin->GetWidget()->parentWidget(), window.viewport());
    EXPECT_EQ(spin->GetControlId(), 1234);
    part->Hide();
    EXPECT_FALSE(spin->GetWidget()->isVisible());
    EXPECT_FALSE(spin->GetSpinButton()->isVisible());
    // Hiding also takes the control out of the viewport, so a hidden editor is no longer a child
    // of the host window.
    EXPECT_NE(spin->GetWidget()->parentWidget(), window.viewport());
}

// The three editors lie over the same cell at once, which does not matter here as only their
// geometry is read. The combo keeps the cell's height but moves up a pixel, covering y from 19 to
// 39.
TEST_F(EditWindow, WindowsSitOverTheCellAsEachControlNeeds)
{
    auto name = MakeName();
    auto combo = MakeCombo(NBComboList);
    auto date = MakeDate();
    name->Show(cell, nullptr);
    combo->Show(cell, nullptr);
    date->Show(cell, nullptr);
    EXPECT_EQ(static_cast<CNBEdit*>(name->GetWindow())->GetWidget()->geometry(), QRect(100, 20, 100, 20));
    EXPECT_EQ(static_cast<CNBComboEdit*>(combo->GetWindow())->GetWidget()->geometry(), QRect(100, 19, 100, 20));
    // The date is one pixel higher and two taller, and wider where the whole date needs it.
    QDateEdit* picker = static_cast<CNBDateTimeCtrl*>(date->GetWindow())->GetWidget();
    EXPECT_EQ(picker->geometry().topLeft(), QPoint(100, 19));
    EXPECT_EQ(picker->height(), 22);
    EXPECT_EQ(picker->width(), std::max(100, picker->sizeHint().width()));
    // Showing an open editor again moves it. At 200 pixels the cell is wide enough for the date,
    // so the size hint no longer counts.
    date->Show(CQNRect(100, 20, 300, 40), nullptr);
    EXPECT_EQ(picker->geometry(), QRect(100, 19, 200, 22)) << "a wide cell is covered exactly";
}

// Each block destroys its part before the next opens, so one editor at a time takes the keys.
TEST_F(EditWindow, KeysReachTheValuePartBeforeTheControl)
{
    {
        auto part = MakeName();
        part->Show(cell, nullptr);
        Type(Qt::Key_5, "5");
        EXPECT_EQ(part->GetText(), u"5");
    }
    {
        auto part = MakeSpin<CNBNumberEdit>();
        part->Show(cell, nullptr);
        // Clears the number's initial text, so that the logged text before the key is empty.
        part->SetText(u"");
        Type(Qt::Key_7, "7");
        EXPECT_EQ(part->GetText(), u"7");
    }
    {
        auto part = MakeCombo(NBComboCost);
        part->Show(cell, nullptr);
        Type(Qt::Key_9, "9");
        EXPECT_EQ(part->GetText(), u"9");
    }
    // Each value part heard its key while the text was still without it.
    const Log keys(log.begin(), log.end());
    // Counts single entries instead of comparing the whole log, which also holds focus and refresh
    // entries from the three parts. 53, 55 and 57 are the key codes of the digits 5, 7 and 9.
    for (const char* heard : {"key 53 []", "key 55 []", "key 57 []"})
        EXPECT_EQ(std::count(keys.begin(), keys.end(), heard), 1) << heard;
}

TEST_F(EditWindow, ArrowKeysStepASpinEditAfterTheValuePartSawThem)
{
    auto part = MakeSpin<CNBDurationEdit>();
    // Two in unit 2, which is days, hence "2.0 d".
    part->SetValue(2, 2);
    part->Show(cell, nullptr);
    log.clear();
    Type(Qt::Key_Up);
    // The part hears 38, the Windows code of the up arrow, not Qt's own key value, and still sees
    // the text before the step.
    EXPECT_EQ(log, Log({"key 38 [2.0 d]"}));
    EXPECT_EQ(part->GetText(), u"3.0 d");
    Type(Qt::Key_Down);
    Type(Qt::Key_Down);
    EXPECT_EQ(part->GetText(), u"1.0 d");
}

TEST_F(EditWindow, ArrowKeysOnlyMoveTheCaretInAPlainEdit)
{
    auto part = MakeName();
    part->SetText(u"abc");
    part->Show(cell, nullptr);
    Type(Qt::Key_Up);
    EXPECT_EQ(part->GetText(), u"abc");
}

TEST_F(EditWindow, DateKeysReachTheValuePartBeforeTheControl)
{
    auto part = MakeDate();
    part->SetTime(Day(2024, 3, 15));
    part->Show(cell, nullptr);
    auto* edit = static_cast<CNBDateTimeCtrl*>(part->GetWindow())->GetWidget();
    // Up changes the section the cursor is in, so the day must be current for the 15th to become
    // the 16th.
    edit->setCurrentSection(QDateTimeEdit::DaySection);
    log.clear();
    Type(Qt::Key_Up);
    ASSERT_FALSE(log.empty());
    // Only the first entry is compared: it must carry the old date, which shows that the part
    // heard the key before the picker stepped.
    EXPECT_EQ(log.front(), "key 38 [" + std::to_string(int(Day(2024, 3, 15))) + "]");
    EXPECT_EQ(part->GetTime(), Day(2024, 3, 16));
}

TEST_F(EditWindow, FocusInRefreshesAndFocusOutCommitsExceptForDates)
{
    struct Case {
        const char* name;
        // The returned closure is never called. Its captured shared_ptr is what keeps the part
        // alive after open() returns; without it the editor would be gone before the focus could
        // leave it.
        std::function<std::function<void()>()> open; // answers the closer that keeps the part alive
        Log expected;
    } cases[] = {
        {"name",
         [&] {
             auto p = std::shared_ptr<CNBEditBase>(MakeName());
             p->Show(cell, nullptr);
             return std::function<void()>([p] {});
         },
         {"focus in", "focus out"}},
        {"duration",
         [&] {
             auto p = std::shared_ptr<CNBSpinEditBase>(MakeSpin<CNBDurationEdit>());
             p->Show(cell, nullptr);
             return std::function<void()>([p] {});
         },
         {"refresh", "commit"}},
        {"number",
         [&] {
             auto p = std::shared_ptr<CNBSpinEditBase>(MakeSpin<CNBNumberEdit>());
             p->Show(cell, nullptr);
             return std::function<void()>([p] {});
         },
         {"refresh", "commit"}},
        {"list",
         [&] {
             auto p = std::shared_ptr<CNBComboEditBase>(MakeCombo(NBComboList));
             p->AddItem(1, u"one");
             p->Show(cell, nullptr);
             return std::function<void()>([p] {});
         },
         {"focus in", "focus out"}},
        {"cost",
         [&] {
             auto p = std::shared_ptr<CNBComboEditBase>(MakeCombo(NBComboCost));
             p->Show(cell, nullptr);
             return std::function<void()>([p] {});
         },
         {"focus in", "focus out"}},
        {"time",
         [&] {
             auto p = std::shared_ptr<CNBDateTimeBase>(MakeDate());
             p->Show(cell, nullptr);
             return std::function<void()>([p] {});
         },
         {"focus in"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with the focus outside any editor and an empty log, so leftovers of the
        // previous case, including its destruction, are not counted.
        FocusElsewhere();
        log.clear();
        // Show alone brings the focus in; the test makes no focus call of its own here.
        auto keep = c.open();
        QApplication::processEvents();
        FocusElsewhere();
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(EditWindow, SpinEditCommitRewritesTheTypedTextOnFocusLoss)
{
    auto part = MakeSpin<CNBDurationEdit>();
    part->SetValue(2, 2);
    part->Show(cell, nullptr);
    // Selects the whole text, so the typed 4 replaces "2.0 d" instead of being inserted into it.
    part->SetSel(0, -1);
    Type(Qt::Key_4, "4");
    Type(Qt::Key_W, "w");
    EXPECT_EQ(part->GetText(), u"4w");
    FocusElsewhere();
    // The typed text stays as it is until the focus leaves. The commit then reads "4w" as 4 in
    // unit 3, replacing the former days, and writes it back with one decimal.
    EXPECT_EQ(part->GetText(), u"4.0 w");
    EXPECT_EQ(part->GetUnit(), 3);
}

TEST_F(EditWindow, CostEntriesFollowTheCostLayoutAndAPickShowsTheRateAsTheFormatsWriteIt)
{
    // Per layout: the hour's entry, and the text after 12.5 was typed and hours, then days
    // were picked (the second pick reads the amount back past the symbol).
    const struct Case {
        int layout;
        const char16_t* hourEntry;
        const char16_t* afterHours;
        const char16_t* afterDays;
    } cases[] = {
        {NBCostSymbolValue, u"Fr./h", u"Fr.12.50/h", u"Fr.12.50/d"},
        {NBCostValueSymbol, u"Fr./h", u"12.50Fr./h", u"12.50Fr./d"},
        {NBCostSymbolSpaceValue, u"Fr. /h", u"Fr. 12.50/h", u"Fr. 12.50/d"},
        {NBCostValueSpaceSymbol, u" Fr./h", u"12.50 Fr./h", u"12.50 Fr./d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        // Declared before the part, so it outlives the combo that is filled from it.
        CNBFormatManager formats;
        formats.SetCurrencySymbol(u"Fr.");
        formats.SetCostFormat(c.layout);
        auto part = MakeCombo(NBComboCost);
        auto* combo = static_cast<CNBComboEdit*>(part->GetWindow());
        combo->FillCostUnits(formats);
        QComboBox* box = combo->GetWidget();
        ASSERT_EQ(box->count(), 5);
        EXPECT_EQ(box->itemText(1).toStdU16String(), c.hourEntry);

        part->Show(cell, nullptr);
        // For digits and the point, Qt's key values equal the Latin-1 codes, so the character
        // itself serves as the key.
        for (const char* key : {"1", "2", ".", "5"})
            Type(Qt::Key(QChar::fromLatin1(key[0]).unicode()), key);
        // Picking a unit: the control shows the entry's own text first, the amount comes back
        // on the next turn of the event loop.
        box->setCurrentIndex(1);
        // Setting the index in code does not emit activated, which Qt sends for a choice by the
        // user, so the signal is raised by hand.
        emit box->activated(1);
        // Needed before the text is read: until the loop has run, the combo shows the bare entry
        // without the amount.
        QApplication::processEvents();
        EXPECT_EQ(part->GetText(), c.afterHours);
        // Ties the literal from the table to the formatter, so the combo and the formats cannot
        // drift apart unnoticed.
        EXPECT_EQ(part->GetText(), formats.FormatCostRate(12.5, 1));
        EXPECT_EQ(part->GetSelectedData(), 1);
        box->setCurrentIndex(2);
        emit box->activated(2);
        QApplication::processEvents();
        EXPECT_EQ(part->GetText(), c.afterDays);
        part->Hide();
    }
}

TEST_F(EditWindow, ComboSelectionByData)
{
    auto list = MakeCombo(NBComboList);
    list->AddItem(10, u"ten");
    list->AddItem(20, u"twenty");
    // The answer is the position of the new entry. Selection goes by data, so the shift of the
    // later entries does not affect the next call.
    EXPECT_EQ(list->InsertItem(0, 5, u"five"), 0);
    list->SelectByData(20);
    EXPECT_EQ(list->GetSelectedData(), 20);
    list->SelectByData(99); // no such entry: the selection stays
    EXPECT_EQ(list->GetSelectedData(), 20);
    EXPECT_EQ(list->GetText(), u"twenty");

    auto cost = MakeCombo(NBComboCost);
    cost->AddItem(1, u"$/h");
    cost->SelectByData(1);
    auto* combo = static_cast<CNBComboEdit*>(cost->GetWindow());
    // Clears the selection behind the part's back. The control then reports -1, while the part
    // still knows unit 1.
    combo->GetWidget()->setCurrentIndex(-1);
    EXPECT_EQ(combo->GetSelectedItemData(), -1);
    EXPECT_EQ(cost->GetSelectedData(), 1); // cost mode falls back on the remembered unit
    list->ResetContent();
    // List mode has no remembered value to fall back on, so an emptied list reports -1.
    EXPECT_EQ(list->GetSelectedData(), -1);
}

TEST_F(EditWindow, SpinButtonStepsItsTargetByTheDeltaSign)
{
    CNBSpinEditNumber edit;
    edit.CreateIn(window.viewport(), 7, true, false, false);
    CNBSpinBut button(window.viewport());
    EXPECT_EQ(button.OnDeltaPos(-1), 0); // no target yet: nothing happens
    // Links both ways: the button learns its target, and the edit passes its enabled state on to
    // the button.
    edit.SetBuddy(&button);
    EXPECT_EQ(button.GetTarget(), &edit);
    edit.SetValue(5);
    struct Case {
        int delta;
        const char16_t* text;
    } cases[] = {{-1, u"6.0"}, {1, u"5.0"}, {0, u"6.0"}, {3, u"5.0"}};
    // The cases build on each other, starting from 5. Only the sign counts: 3 lowers the value by
    // one step, not three, and 0 steps up like a negative delta.
    for (const Case& c : cases) {
        EXPECT_EQ(button.OnDeltaPos(c.delta), 0);
        EXPECT_EQ(edit.GetText(), c.text) << c.delta;
    }
    edit.Enable(false);
    EXPECT_FALSE(edit.GetWidget()->isEnabled());
    EXPECT_FALSE(button.isEnabled());
    edit.Enable(true);
    EXPECT_TRUE(button.isEnabled());
}

TEST_F(EditWindow, SpinButtonClickStepsUpOnItsUpperHalf)
{
    auto part = MakeSpin<CNBNumberEdit>();
    part->SetValue(5);
    part->Show(cell, nullptr);
    CNBSpinBut* button = static_cast<CNBSpinEdit*>(part->GetWindow())->GetSpinButton();
    // Takes y in the button's own coordinates. The button is 21 pixels tall over this cell, so 3
    // lies in the upper half and 18 in the lower: 5 becomes 6, then two lower clicks give 4.
    auto click = [&](int y) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(7, y), button->mapToGlobal(QPointF(7, y)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(7, y), button->mapToGlobal(QPointF(7, y)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &release);
    };
    click(3);
    EXPECT_EQ(part->GetText(), u"6.0");
    click(18);
    click(18);
    EXPECT_EQ(part->GetText(), u"4.0");
}

TEST_F(EditWindow, DatePickerHandsBackWholeDays)
{
    auto part = MakeDate();
    auto* picker = static_cast<CNBDateTimeCtrl*>(part->GetWindow());
    // The added 0.75 is 18:00; the picker keeps only the day, so the time does not come back.
    picker->SetDate(Day(2024, 2, 29) + 0.75);
    EXPECT_EQ(picker->GetDate(), Day(2024, 2, 29));
    EXPECT_EQ(part->GetTime(), Day(2024, 2, 29));
    // An early date has to survive the round trip too, not be clamped to a later minimum.
    part->SetTime(Day(1899, 12, 29));
    EXPECT_EQ(part->GetTime(), Day(1899, 12, 29));
}

TEST_F(EditWindow, ScreenshotOfEachWindowOverACell)
{
    CNBFormatManager formats;
    // The same rectangles are passed to Show below, so the picture reveals how each editor sits on
    // its cell's outline. Keep both in step.
    host.cells = {CQNRect(10, 10, 150, 30), CQNRect(160, 10, 300, 30), CQNRect(10, 60, 150, 82),
                  CQNRect(160, 60, 300, 82), CQNRect(10, 110, 150, 130), CQNRect(160, 110, 300, 130)};
    window.viewport()->update();
    auto name = MakeName();
    name->SetText(u"Design review");
    name->Show(CQNRect(10, 10, 150, 30), nullptr);
    auto duration = MakeSpin<CNBDurationEdit>();
    duration->SetValue(2.5, 2);
    duration->Show(CQNRect(160, 10, 300, 30), nullptr);
    auto cost = MakeCombo(NBComboCost);
    static_cast<CNBComboEdit*>(cost->GetWindow())->FillCostUnits(formats);
    cost->SelectByData(1);
    // Comes after the selection, since selecting an entry puts that entry's own text into the
    // combo.
    cost->SetText(formats.FormatCostRate(12.5, 1));
    cost->Show(CQNRect(10, 60, 150, 82), nullptr);
    auto list = MakeCombo(NBComboList);
    list->AddItem(0, u"Finish-Start");
    list->AddItem(1, u"Start-Start");
    list->SelectByData(1);
    list->Show(CQNRect(160, 60, 300, 82), nullptr);
    auto date = MakeDate();
    date->SetTime(Day(2024, 3, 15));
    date->Show(CQNRect(10, 110, 150, 130), nullptr);
    QApplication::processEvents();
    // The casts give the list a single element type, as the controls wrap different widget
    // classes.
    for (QWidget* w : {static_cast<QWidget*>(static_cast<CNBEdit*>(name->GetWindow())->GetWidget()),
                       static_cast<QWidget*>(static_cast<CNBSpinEdit*>(duration->GetWindow())->GetWidget()),
                       static_cast<QWidget*>(static_cast<CNBComboEdit*>(cost->GetWindow())->GetWidget()),
                       static_cast<QWidget*>(static_cast<CNBComboEdit*>(list->GetWindow())->GetWidget()),
                       static_cast<QWidget*>(static_cast<CNBDateTimeCtrl*>(date->GetWindow())->GetWidget())}) {
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->parentWidget(), window.viewport());
    }
    Screenshot("edit-windows");
}

} // namespace

namespace {

// The dialog variant needs no separate part: value, unit, keys and commit are all reached through
// the one object. An 8 typed without a unit keeps the hours set before.
TEST_F(EditWindow, DialogSpinEditIsItsOwnValuePart)
{
    CNBSpinEditDuration edit;
    ASSERT_TRUE(edit.CreateIn(window.viewport(), 1001, true, true, false));
    edit.SetValue(3, 1);
    EXPECT_EQ(edit.GetText(), u"3.0 h");
    edit.Show(cell, nullptr);
    Type(Qt::Key_Up);
    EXPECT_EQ(edit.GetText(), u"4.0 h");
    edit.SetSel(0, -1);
    Type(Qt::Key_8, "8");
    FocusElsewhere(); // commits through its own value part
    EXPECT_EQ(edit.GetText(), u"8.0 h");
    EXPECT_EQ(edit.GetValue(), 8.0);
}

// The part owns the control object, but the Qt widgets belong to the window and die with it. The
// calls afterwards must cope with the missing widgets: setting a value leaves the text empty, and
// Hide and Show only have to return.
TEST_F(EditWindow, ValuePartOutlivesAClosedHostWindow)
{
    auto hostWindow = std::make_unique<CWQNWndWin>();
    // Declared after the window, but the window is reset early, so this view is still alive while
    // the window goes down.
    EditHostView otherHost;
    hostWindow->GetView()->AddListener(&otherHost);
    auto w = std::make_unique<CNBSpinEdit>();
    w->CreateInHost(&otherHost, true, true, false);
    CNBDurationEdit part(std::move(w));
    part.Show(cell, nullptr);
    hostWindow.reset(); // Qt deletes the child controls with their window
    part.SetValue(2, 2);
    EXPECT_EQ(part.GetText(), u"");
    part.Hide();
    part.Show(cell, nullptr);
}

TEST_F(EditWindow, ClickAtPutsTheCaretWhereItClicks)
{
    auto part = MakeName();
    part->SetText(u"0123456789");
    part->Show(cell, nullptr);
    QLineEdit* line = static_cast<CNBEdit*>(part->GetWindow())->GetWidget();
    line->setCursorPosition(0);
    // The position is relative to the edit, not the viewport. At x = 95 of 100 it lies beyond the
    // last of the ten digits, so the caret lands at the end.
    part->ClickAt(95, 10);
    EXPECT_EQ(line->cursorPosition(), 10);
    // The end is exclusive: 2 to 5 selects the characters at 2, 3 and 4. An end of -1 stands for
    // the end of the text.
    part->SetSel(2, 5);
    EXPECT_EQ(line->selectedText(), "234");
    part->SetSel(0, -1);
    EXPECT_EQ(line->selectedText(), "0123456789");
}

} // namespace
