// Property sheets and wizards driven through their windows: which pages save, when the sheet
// stays open, which key is OK, how a showing ends.
#include "appdata/NBDialogController.h"
#include "appdata/NBDialogData.h"
#include "dialogs/common/GTPropertyPage.h"
#include "dialogs/common/GTPropertySheet.h"
#include "framework/QNMessageBox.h"
#include "tests/dialogs/DialogScript.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWizard>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace property_sheet_test {

using Log = std::vector<std::string>;

// The second template argument is the value's id. The branches in Get and Set, the loop in Apply
// and the GetState calls in the tests rely on these same numbers, so renumber them together.
struct SheetData : CNBDlgData {
    CValueStateT<std::u16string, 0> name{this};
    CValueStateT<std::u16string, 1> code{this};
    CValueStateT<std::u16string, 2> note{this};

    // The pages reach their value by id.
    const std::u16string& Get(int id) const { return id == 0 ? name.Get() : id == 1 ? code.Get() : note.Get(); }
    // An id other than 0 or 1 falls through to note. The text goes in through the value's own Set,
    // not Fill, so a changed text is found modified when the controller applies.
    void Set(int id, const std::u16string& value)
    {
        if (id == 0)
            name.Set(value);
        else if (id == 1)
            code.Set(value);
        else
            note.Set(value);
    }
};

// Turns the values' UTF-16 into the plain strings the log is compared in.
std::string Utf8(const std::u16string& s) { return QString::fromStdU16String(s).toStdString(); }

// Stands in for a controller with a model: it writes down the order of the apply calls and what a
// model would have received.
class SheetController : public CNBDialogController {
public:
    // One round of applying adds three entries: begin, apply, end. Tests index into it on that
    // basis, so entry 4 is the apply of the second round.
    Log log;
    std::unique_ptr<CNBDlgData> CreateData() override { return std::make_unique<SheetData>(); }
    void BeginApply() override { log.push_back("begin"); }
    void Apply() override
    {
        // What the model would get: every modified value.
        std::string applied = "apply";
        // Ids run upwards, so the entry's order does not depend on the order of editing: Build in
        // value 0 and B2 in value 1 give "apply 0=Build 1=B2". With nothing modified the entry is
        // just "apply".
        for (int id = 0; id < 3; ++id) {
            if (Data().GetState(id) == ValueStateModified)
                applied += " " + std::to_string(id) + "=" + Utf8(Data().Get(id));
        }
        log.push_back(applied);
    }
    void EndApply() override { log.push_back("end"); }
    // The cast is unchecked and holds because CreateData makes nothing but SheetData. The tests
    // call ResetData before they first come through here.
    SheetData& Data() { return *static_cast<SheetData*>(GetDlgData()); }
    // Plays the model's part of loading the values. It uses Fill rather than Set, so a value the
    // user leaves alone stays unchanged and is missing from the apply entry.
    void Fill(std::u16string name, std::u16string code, std::u16string note)
    {
        Data().name.Fill(name);
        Data().code.Fill(code);
        Data().note.Fill(note);
        Data().SetValid(true);
    }
};

// One text field bound to one value of the sheet's data.
class TextPage : public CGTPropertyPage {
public:
    TextPage(QString caption, int id) : CGTPropertyPage(std::move(caption)), m_id(id) {}

    // Makes an empty field a reason to refuse saving.
    bool refusesEmpty = false;
    // Read when the page's window is built, so it must be set before the showing starts.
    bool asksForItsOwnDefault = false;
    // Counts the calls of FillPage, which tells a page that was refilled from one that merely came
    // into view again.
    int fills = 0;
    int checks = 0;
    // Null until the page's window has been built, and null again once that window is gone.
    QLineEdit* Edit() const { return m_edit; }

    // Returning false is the refusal that keeps the sheet open. Data of another type is refused
    // too, without a message.
    bool SavePage(CNBDlgData* data) override
    {
        auto* sheetData = dynamic_cast<SheetData*>(data);
        if (!sheetData)
            return false;
        if (refusesEmpty) {
            // The page is marked invalid before the box appears and stays so after a refusal. Only
            // a later save with text, such as "C3", reaches the line that makes it valid again.
            SetPageValid(false);
            if (m_edit->text().isEmpty()) {
                ShowMessageBox(u"Enter a code.", u"Sample", 0x300);
                return false;
            }
            SetPageValid(true);
        }
        sheetData->Set(m_id, m_edit->text().toStdU16String());
        return true;
    }
    void FillPage() override
    {
        ++fills;
        // Filling uses setText, which does not emit textEdited, so loading a value does not mark
        // the page as modified.
        if (auto* data = dynamic_cast<SheetData*>(GetSheetDlgData()))
            m_edit->setText(QString::fromStdU16String(data->Get(m_id)));
    }

protected:
    // Builds the controls anew for each window. They are children of the window and are destroyed
    // with it.
    void OnInitDialog(QWidget& window) override
    {
        auto* form = new QFormLayout(&window);
        m_edit = new QLineEdit(&window);
        form->addRow(QStringLiteral("&Value:"), m_edit);
        auto* check = new QPushButton(QStringLiteral("C&heck"), &window);
        form->addRow(check);
        QObject::connect(check, &QPushButton::clicked, [this] { ++checks; });
        // This is what enables Apply in the sheet: the button is disabled until the first edit.
        QObject::connect(m_edit, &QLineEdit::textEdited, [this] { SetModified(); });
        // Competes with the sheet's OK button for the Enter key.
        if (asksForItsOwnDefault)
            check->setDefault(true);
    }

private:
    int m_id;
    // A guarded pointer, because the page object outlives its window: it turns null when the
    // window deletes the field.
    QPointer<QLineEdit> m_edit;
};

// Three text pages, used either as a tabbed sheet or as a wizard. The pages are members, so their
// counters and flags last from one showing to the next.
class SampleSheet : public CGTPropertySheet {
public:
    explicit SampleSheet(bool wizard = false) : CGTPropertySheet(QStringLiteral("Sample Sheet"))
    {
        SetWizardMode(wizard);
        // The order of adding makes a page's index equal to the id of its value: index 1 is Codes
        // and value 1 is code.
        for (TextPage* page : {&general, &codes, &notes})
            AddPage(page);
        codes.refusesEmpty = true;
        if (wizard) {
            // Only the two ends are marked; Codes in the middle keeps the default position. The
            // last page is the one that shows Finish in place of Next.
            general.SetWizardPosition(GTWizardFirst);
            notes.SetWizardPosition(GTWizardLast);
        }
    }

    TextPage general{QStringLiteral("General"), 0};
    TextPage codes{QStringLiteral("Codes"), 1};
    TextPage notes{QStringLiteral("Notes"), 2};
};

struct SheetFixture : ::testing::Test {
    DialogScript script;
    SheetController controller;
    SampleSheet sheet;

    // ResetData comes first because Fill writes into the controller's data. Attaching the sheet is
    // what lets the controller's ShowModal run it.
    SheetFixture()
    {
        controller.ResetData();
        controller.AttachDialog(&sheet);
        controller.Fill(u"Design", u"D1", u"keep");
    }
    // For the tabbed form only, as the result of the search is dereferenced unchecked.
    QTabWidget& Tabs(QDialog& d) { return *d.findChild<QTabWidget*>(); }
    // Replaces the whole text; an empty string clears the field. It is static so that the wizard
    // test can use it without the fixture. A failed assertion leaves only this helper, not the
    // calling test.
    static void Type(QLineEdit* edit, const QString& text)
    {
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        edit->insert(text);
        // Emitted explicitly so that the page's edit handler runs whatever insert itself signals;
        // running it twice does no harm.
        emit edit->textEdited(edit->text());
    }
};

TEST_F(SheetFixture, OkSavesOnlyTheVisitedPagesAndTheNextShowingFillsAfresh)
{
    // Queued before ShowModal, because that call blocks until the sheet closes and the step runs
    // inside it.
    script.Then([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Sample Sheet"));
        EXPECT_EQ(sheet.general.Edit()->text(), QStringLiteral("Design"));
        EXPECT_EQ(sheet.codes.GetWindow(), nullptr); // made on first activation only
        Type(sheet.general.Edit(), QStringLiteral("Build"));
        Tabs(d).setCurrentIndex(1);
        Type(sheet.codes.Edit(), QStringLiteral("B2"));
        SaveScreenshot(d, "property_sheet");
        Click(d, QStringLiteral("OK"));
    });
    EXPECT_EQ(controller.ShowModal(), 1);
    // The inner parentheses keep the preprocessor from splitting the list at its commas into
    // several macro arguments.
    EXPECT_EQ(controller.log, (Log{"begin", "apply 0=Build 1=B2", "end"}));
    EXPECT_EQ(controller.Data().GetState(2), ValueStateUnchanged);
    EXPECT_EQ(controller.Data().note.Get(), u"keep");
    // Filled once to be measured before the showing, never shown nor saved.
    EXPECT_EQ(sheet.notes.fills, 1);
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_EQ(sheet.general.GetWindow(), nullptr); // windows go with the showing

    controller.Fill(u"Build", u"B2", u"keep");
    script.Then([&](QDialog& d) {
        EXPECT_EQ(sheet.general.Edit()->text(), QStringLiteral("Build"));
        // One fill for each of the two showings; the count is kept by the page, not by its window.
        EXPECT_EQ(sheet.general.fills, 2);
        Click(d, QStringLiteral("Cancel"));
    });
    EXPECT_EQ(controller.ShowModal(), 0);
}

TEST_F(SheetFixture, RefusingPageKeepsTheSheetOpenOnItAfterTheOthersApplied)
{
    // The answer must be waiting before OK is clicked, since the message box opens within that
    // click.
    script.AnswerBox(QMessageBox::Ok);
    script.Then([&](QDialog& d) {
        Tabs(d).setCurrentIndex(1);
        Type(sheet.codes.Edit(), QString());
        Tabs(d).setCurrentIndex(2);
        Type(sheet.notes.Edit(), QStringLiteral("late"));
        // Leaves the refusing page, so that the active index of 1 after OK proves the sheet went
        // there by itself.
        Tabs(d).setCurrentIndex(0);
        Click(d, QStringLiteral("OK"));
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_FALSE(sheet.codes.IsPageValid());
        ASSERT_EQ(script.Boxes().size(), 1u);
        EXPECT_EQ(script.Boxes()[0], QStringLiteral("Enter a code."));
        // The controller applied what the other pages held; the refused value stayed out.
        EXPECT_EQ(controller.log, (Log{"begin", "apply 2=late", "end"}));

        // No tab change is needed, since the sheet has already moved to Codes.
        Type(sheet.codes.Edit(), QStringLiteral("C3"));
        Click(d, QStringLiteral("OK"));
    });
    EXPECT_EQ(controller.ShowModal(), 1);
    EXPECT_TRUE(sheet.codes.IsPageValid());
    EXPECT_EQ(controller.log.back(), "end");
    // Entries 0 to 2 belong to the refused OK and 3 to 5 to this one. Value 2 is applied again
    // because nothing has refilled the data in between, so it still counts as modified.
    EXPECT_EQ(controller.log[4], "apply 1=C3 2=late");
}

TEST_F(SheetFixture, EnterIsOkEvenAfterAPageAskedForAnotherDefault)
{
    sheet.general.asksForItsOwnDefault = true;
    script.Then([&](QDialog&) {
        ASSERT_NE(sheet.general.Edit(), nullptr);
        Type(sheet.general.Edit(), QStringLiteral("Entered"));
        PressKey(*sheet.general.Edit(), Qt::Key_Return);
    });
    EXPECT_EQ(controller.ShowModal(), 1);
    // Had Enter gone to the page's own Check button, this would be 1 and the sheet would still be
    // open.
    EXPECT_EQ(sheet.general.checks, 0);
    EXPECT_EQ(controller.log, (Log{"begin", "apply 0=Entered", "end"}));
}

TEST_F(SheetFixture, HowAShowingEndsDecidesTheAnswerAndWhatIsApplied)
{
    // The answer is what ShowModal returns; applies counts rounds of begin, apply and end, not log
    // entries.
    struct Case {
        const char* name;
        std::function<void(SheetFixture&, QDialog&)> end;
        int answer;
        size_t applies;
    };
    // The answer and the applying are independent: end code 0 answers 1 with nothing applied,
    // while Apply Now followed by Cancel answers 0 although one round was applied.
    const Case cases[] = {
        {"OK", [](SheetFixture&, QDialog& d) { Click(d, QStringLiteral("OK")); }, 1, 1},
        {"Cancel", [](SheetFixture&, QDialog& d) { Click(d, QStringLiteral("Cancel")); }, 0, 0},
        {"Escape", [](SheetFixture& f, QDialog&) { PressKey(*f.sheet.general.Edit(), Qt::Key_Escape); }, 0, 0},
        {"close button", [](SheetFixture&, QDialog& d) { d.close(); }, 0, 0},
        {"end code 0", [](SheetFixture& f, QDialog&) { f.sheet.EndDialog(0); }, 1, 0},
        {"Apply Now, then Cancel",
         [](SheetFixture& f, QDialog& d) {
             QAbstractButton* apply = FindButton(d, QStringLiteral("Apply"));
             ASSERT_NE(apply, nullptr);
             EXPECT_FALSE(apply->isEnabled());
             Type(f.sheet.general.Edit(), QStringLiteral("Now"));
             EXPECT_TRUE(apply->isEnabled());
             apply->click();
             EXPECT_TRUE(d.isVisible());
             // Applying uses up the modification, so the button is disabled again while the sheet
             // stays open.
             EXPECT_FALSE(apply->isEnabled());
             Click(d, QStringLiteral("Cancel"));
         },
         0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller.log.clear();
        // Starts each case from the same unmodified values, whatever the case before it stored.
        controller.Fill(u"Design", u"D1", u"keep");
        script.Then([&](QDialog& d) { c.end(*this, d); });
        EXPECT_EQ(controller.ShowModal(), c.answer);
        EXPECT_EQ(controller.log.size(), c.applies * 3);
    }
}

TEST(Wizard, KeepsEditsAcrossBackAndNext)
{
    DialogScript script;
    SheetController controller;
    // Built here and not in the fixture, because wizard mode is chosen in the sheet's constructor.
    SampleSheet wizard(true);
    controller.ResetData();
    controller.AttachDialog(&wizard);
    controller.Fill(u"", u"W1", u"");

    script.Then([&](QDialog& d) {
        auto& w = static_cast<QWizard&>(d);
        EXPECT_EQ(wizard.GetActiveIndex(), 0);
        SheetFixture::Type(wizard.general.Edit(), QStringLiteral("Plan"));
        w.next();
        SheetFixture::Type(wizard.codes.Edit(), QStringLiteral("P1"));
        w.back();
        EXPECT_EQ(wizard.general.Edit()->text(), QStringLiteral("Plan"));
        w.next();
        EXPECT_EQ(wizard.codes.Edit()->text(), QStringLiteral("P1"));
        // Going back and forth does not fill a page again, which would have replaced the typed
        // text with W1.
        EXPECT_EQ(wizard.codes.fills, 1);
        w.next();
        EXPECT_EQ(wizard.GetActiveIndex(), 2);
        EXPECT_TRUE(w.button(QWizard::FinishButton)->isVisible());
        EXPECT_FALSE(w.button(QWizard::NextButton)->isVisible());
        SheetFixture::Type(wizard.notes.Edit(), QStringLiteral("done"));
        SaveScreenshot(d, "wizard");
        w.button(QWizard::FinishButton)->click();
    });
    EXPECT_EQ(controller.ShowModal(), 1);
    EXPECT_EQ(controller.log, (Log{"begin", "apply 0=Plan 1=P1 2=done", "end"}));

    // A new showing fills its pages again; Escape ends it without saving.
    controller.log.clear();
    script.Then([&](QDialog&) {
        // The data still holds what the first showing applied, so the new window starts from Plan,
        // not from the empty string.
        EXPECT_EQ(wizard.general.Edit()->text(), QStringLiteral("Plan"));
        PressKey(*wizard.general.Edit(), Qt::Key_Escape);
    });
    EXPECT_EQ(controller.ShowModal(), 0);
    EXPECT_TRUE(controller.log.empty());

    // Finish with a refusing page applies the rest and goes back to that page.
    controller.Fill(u"Plan", u"P1", u"done");
    script.AnswerBox(QMessageBox::Ok);
    script.Then([&](QDialog& d) {
        auto& w = static_cast<QWizard&>(d);
        w.next();
        SheetFixture::Type(wizard.codes.Edit(), QString());
        w.next();
        SheetFixture::Type(wizard.notes.Edit(), QStringLiteral("again"));
        w.button(QWizard::FinishButton)->click();
        EXPECT_TRUE(d.isVisible());
        // Finish was pressed on page 2; the refusal by Codes brings the wizard back to index 1.
        EXPECT_EQ(wizard.GetActiveIndex(), 1);
        EXPECT_EQ(controller.log, (Log{"begin", "apply 2=again", "end"}));
        SheetFixture::Type(wizard.codes.Edit(), QStringLiteral("P2"));
        w.next();
        w.button(QWizard::FinishButton)->click();
    });
    EXPECT_EQ(controller.ShowModal(), 1);
    EXPECT_EQ(controller.log.back(), "end");
    // The log was cleared before the cancelled showing, which added nothing, so entry 4 is again
    // the apply of the second round.
    EXPECT_EQ(controller.log[4], "apply 1=P2 2=again");
}

} // namespace property_sheet_test
