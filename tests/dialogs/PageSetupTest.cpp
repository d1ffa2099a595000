// The Page Setup sheet through its window over a workspace document: what each page stores
// or refuses, the print buttons, when the document counts as modified.
#include "app/GTCommandRegistry.h"
#include "app/VantrelProjectApp.h"
#include "app/VantrelProjectDoc.h"
#include "appdata/GTCommandIds.h"
#include "appdata/GTPageSetupDlgController.h"
#include "appdata/GTPrintingProperties.h"
#include "dialogs/common/GTDialogRegistration.h"
#include "dialogs/print/GTPageSetupSheet.h"
#include "framework/QNAppProperty.h"
#include "framework/QNApplication.h"
#include "platform/WQNPlatformServices.h"
#include "tests/dialogs/DialogInput.h"
#include "tests/dialogs/DialogProgram.h"
#include "tests/dialogs/DialogScript.h"
#include "tests/model/DocumentWorkspace.h"
#include "tests/support/TestSupport.h"
#include "views/GTDocumentViews.h"

#include <QCheckBox>
#include <QAction>
#include <QDateEdit>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

using qn::test::Day;

// Each test writes starting values through Printing(), drives the sheet in one or more Open calls
// and then reads the same properties back. The views object that Printing() asks is also the one
// the workspace document is built on, so what OK stores shows up there. Controller and sheet live
// for the whole test, so a later Open also shows what an earlier one left behind.
class PageSetupSheet : public ::testing::Test {
protected:
    PageSetupSheet()
    {
        // The printer info belongs to the application, not to the fixture. It is set to A4 because
        // the margin limits below are worked out from that page size.
        GetQNApplication()->GetPrinterInfo().SetA4Defaults();
        // The flag starts clear, so a later IsModified() tells only of what the test did.
        w.doc->SetModified(false);
        controller.ResetData();
        controller.AttachDialog(&sheet);
    }
    // Members are destroyed in reverse order, the sheet before the controller, so the two are
    // parted here while both still exist.
    ~PageSetupSheet() override { controller.AttachDialog(nullptr); }

    CGTPrintingProperties& Printing() { return *views.GetPrintingProperties(); }
    // Shows the sheet once and returns what ShowModal gives: 1 when OK or a print button closed
    // it, 0 for Cancel. boxes is the number of message boxes the step is expected to raise, each
    // answered with OK. The whole script has to be queued before ShowModal, which does not return
    // until the sheet has closed.
    int Open(const std::function<void(QDialog&)>& step, int boxes = 0)
    {
        DialogScript script;
        for (int i = 0; i < boxes; ++i)
            script.AnswerBox(QMessageBox::Ok);
        script.Then(step);
        controller.SetData(w.doc.get());
        const int result = controller.ShowModal();
        // The script ends with this call, so the box texts are copied out for the test to compare
        // afterwards.
        m_boxes = script.Boxes();
        return result;
    }
    // Controls are found by object name, a prefix and the numeric id: id 1443 gives "spin1443".
    static QLineEdit& Spin(QDialog& d, int id) { return Child<QLineEdit>(d, QStringLiteral("spin%1").arg(id)); }
    static QRadioButton& Radio(QDialog& d, int id) { return Child<QRadioButton>(d, QStringLiteral("radio%1").arg(id)); }
    static QDateEdit& Date(QDialog& d, int id) { return Child<QDateEdit>(d, QStringLiteral("date%1").arg(id)); }

    qn::test::TestApplicationSettings settings;
    CGTDocumentViews views;
    // Built from settings and views, so it has to be declared after them; it is then also
    // destroyed before them.
    DocumentWorkspace w{settings, &views};
    CGTPageSetupDlgController controller;
    CGTPageSetupSheet sheet;
    std::vector<QString> m_boxes;
};

TEST_F(PageSetupSheet, TheRightMarginStopsWhereTheLeftOneLeavesThePage)
{
    // Margins are kept in hundredths of a centimetre: 500.0 here reads "5.0" in the edit.
    Printing().leftMargin = 500.0;
    EXPECT_EQ(Open([&](QDialog& d) {
                  EXPECT_EQ(FindButton(d, "Apply"), nullptr);
                  ClickTab(d, 1);
                  EXPECT_EQ(Spin(d, 1443).text(), "5.0");
                  TypeOver(Spin(d, 1444), "20", &Spin(d, 1445));
                  // The limit acts on the edit itself, before OK. The page is 2480 / 300 * 2.54 =
                  // 20.997 cm wide, and the left margin leaves 15.997 of it, shown as 16.0.
                  EXPECT_EQ(Spin(d, 1444).text(), "16.0");
                  SaveScreenshot(d, "page-setup-margins");
                  Click(d, "OK");
              }),
              1);
    // The stored margin is the exact remainder, about 1599.73, and not the 1600 that the rounded
    // text would give.
    EXPECT_NEAR(Printing().rightMargin, (2480 / 300.0 * 2.54 - 5.0) * 100.0, 1e-6);
    EXPECT_EQ(Printing().leftMargin, 500.0);
    EXPECT_TRUE(w.doc->IsModified());
}

TEST_F(PageSetupSheet, AMarginTypedFirstLimitsTheOppositeOne)
{
    EXPECT_EQ(Open([&](QDialog& d) {
                  ClickTab(d, 1);
                  // The order of typing decides which margin gives way: the top is entered first
                  // and keeps its 20 cm, the bottom is then cut down.
                  TypeOver(Spin(d, 1442), "20", &Spin(d, 1445)); // top
                  TypeOver(Spin(d, 1445), "20", &Spin(d, 1442)); // bottom
                  Click(d, "OK");
              }),
              1);
    // The bottom takes what the top leaves (9.701 cm), as the edit shows it.
    EXPECT_DOUBLE_EQ(Printing().topMargin, 2000.0);
    // The tolerance is tight enough to tell the shown 9.70 cm, stored as 970.0, from the unrounded
    // 970.1.
    EXPECT_NEAR(Printing().bottomMargin, 970.0, 1e-9);
}

TEST_F(PageSetupSheet, PageCountsOutsideOneToAThousandKeepThePreviousCount)
{
    Printing().pagesAcross = 3;
    Printing().pagesDown = 2;
    EXPECT_EQ(Open([&](QDialog& d) {
                  EXPECT_FALSE(Spin(d, 1440).isEnabled()); // actual size: no counts
                  // Choosing this radio button enables the counts and is what stores scaling mode
                  // 1.
                  Radio(d, 1439).click();
                  EXPECT_TRUE(Spin(d, 1440).isEnabled());
                  // One count lies just below the range and the other just above it, so both ends
                  // are tested in one pass.
                  TypeOver(Spin(d, 1440), "0");
                  TypeOver(Spin(d, 1441), "1001", &Spin(d, 1440));
                  SaveScreenshot(d, "page-setup-page");
                  Click(d, "OK");
              }),
              1);
    EXPECT_EQ(Printing().pagesAcross, 3);
    EXPECT_EQ(Printing().pagesDown, 2);
    EXPECT_EQ(Printing().scalingMode, 1);
    // The radio button is not clicked again: this step relies on the scaling mode 1 stored by the
    // first opening. 1000 itself still belongs to the range.
    EXPECT_EQ(Open([&](QDialog& d) {
                  TypeOver(Spin(d, 1440), "1000", &Spin(d, 1441));
                  Click(d, "OK");
              }),
              1);
    EXPECT_EQ(Printing().pagesAcross, 1000);
}

TEST_F(PageSetupSheet, AToDateBeforeTheFromDateIsRefusedEvenWhenHidden)
{
    EXPECT_EQ(Open(
                  [&](QDialog& d) {
                      EXPECT_TRUE(Radio(d, 1220).isChecked()); // "All": the dates are hidden
                      EXPECT_FALSE(Date(d, 1436).isEnabled());
                      // setDate works on a disabled edit too, which lets the test plant a wrong
                      // pair of dates while "All" is chosen.
                      Date(d, 1436).setDate(QDate(2024, 3, 10));
                      Date(d, 1437).setDate(QDate(2024, 3, 9));
                      // The refusal raises the one expected box and leaves the sheet open, so the
                      // same step can correct the date and go on.
                      Click(d, "OK");
                      EXPECT_TRUE(d.isVisible());
                      Date(d, 1437).setDate(QDate(2024, 3, 10)); // the same day passes
                      Radio(d, 1434).click();
                      EXPECT_TRUE(Date(d, 1436).isEnabled());
                      Click(d, "OK");
                  },
                  1),
              1);
    // OK was clicked twice but only one text is here, so the second click passed without a box.
    EXPECT_EQ(m_boxes, std::vector<QString>{"Finish date must be later than start date"});
    EXPECT_EQ(Printing().GetPrintRange(), CGTPrintingProperties::RangeDates);
    EXPECT_EQ(Printing().GetRangeFrom(), Day(2024, 3, 10));
    EXPECT_EQ(Printing().GetRangeTo(), Day(2024, 3, 10));

    // Back to "All": the dates are written first, the range last.
    EXPECT_EQ(Open([&](QDialog& d) {
                  EXPECT_EQ(Date(d, 1436).date(), QDate(2024, 3, 10));
                  Radio(d, 1220).click();
                  Click(d, "OK");
              }),
              1);
    EXPECT_EQ(Printing().GetPrintRange(), CGTPrintingProperties::RangeAll);
    // The sheet still held 10 March when OK was clicked, yet with the range set to all the start
    // reads 0.
    EXPECT_EQ(Printing().GetRangeFrom(), 0.0);
}

TEST_F(PageSetupSheet, TheLegendPageReadsTheFirstPageNumberFromItsFirstDigit)
{
    // Characters before the first digit are skipped, a minus sign included, so "-3" gives 3. Text
    // without a digit gives 1, which is also the number set before each round.
    const struct {
        const char* typed;
        int number;
    } cases[] = {{"No. 7", 7}, {"-3", 3}, {"none", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The step ends with the title and the page numbers switched off, so each round has to put
        // all three values back before the sheet opens.
        Printing().SetFirstPageNumber(1);
        Printing().SetPrintPageNumbers(true);
        Printing().SetTitleMode(CGTPrintingProperties::PartEveryPage);
        EXPECT_EQ(Open([&](QDialog& d) {
                      ClickTab(d, 2);
                      auto& first = Child<QLineEdit>(d, "edit1458");
                      EXPECT_EQ(first.text(), "1");
                      EXPECT_EQ(Child<QLineEdit>(d, "edit1453").text(), "Vantrel Project");
                      TypeOver(first, c.typed);
                      Radio(d, 1452).click(); // no title: its text is disabled
                      EXPECT_FALSE(Child<QLineEdit>(d, "edit1453").isEnabled());
                      d.findChild<QCheckBox*>()->click(); // page numbers off
                      EXPECT_FALSE(first.isEnabled());
                      SaveScreenshot(d, "page-setup-legend");
                      Click(d, "OK");
                  }),
                  1);
        // The number typed is stored although its edit was disabled by the time OK was clicked.
        EXPECT_EQ(Printing().GetFirstPageNumber(), c.number);
        EXPECT_EQ(Printing().GetTitleMode(), CGTPrintingProperties::PartNone);
        EXPECT_FALSE(Printing().GetPrintPageNumbers());
    }
}

TEST_F(PageSetupSheet, APrintButtonAppliesClosesAndLeavesItsCommand)
{
    const struct {
        QString button;
        int command;
    } cases[] = {{"Print...", 57607}, {"Preview...", 57609}, {"Options...", 57606}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button.toStdString());
        // Put back to 1 cm in each round, so that 250 afterwards can only come from this round's
        // button.
        Printing().topMargin = 100.0;
        EXPECT_EQ(Open([&](QDialog& d) {
                      ClickTab(d, 1);
                      TypeOver(Spin(d, 1442), "2.5", &Spin(d, 1443));
                      Click(d, c.button);
                  }),
                  1);
        EXPECT_EQ(controller.GetFollowUpCommand(), c.command);
        EXPECT_DOUBLE_EQ(Printing().topMargin, 250.0);
    }
    // OK leaves no command behind.
    EXPECT_EQ(Open([&](QDialog& d) { Click(d, "OK"); }), 1);
    // The controller is the same one that held 57606 after the last round, so 0 shows that the
    // command is cleared and not just unset.
    EXPECT_EQ(controller.GetFollowUpCommand(), 0);
}

TEST_F(PageSetupSheet, OnlyAChangedValueMarksTheDocumentModified)
{
    // OK over unchanged pages, every one of them opened.
    EXPECT_EQ(Open([&](QDialog& d) {
                  ClickTab(d, 1);
                  ClickTab(d, 2);
                  Click(d, "OK");
              }),
              1);
    EXPECT_FALSE(w.doc->IsModified());
    // Cancel after a change.
    EXPECT_EQ(Open([&](QDialog& d) {
                  ClickTab(d, 1);
                  TypeOver(Spin(d, 1443), "3", &Spin(d, 1444));
                  Click(d, "Cancel");
              }),
              0);
    EXPECT_FALSE(w.doc->IsModified());
    // The 3 typed before Cancel would have been stored as 300.
    EXPECT_EQ(Printing().leftMargin, 100.0);
}


// The whole program's Page Setup command with the program's dialogs: Print... on the sheet
// applies and closes it, and only then does the chart print (here to a PDF).
TEST(PageSetupCommand, PrintOnTheSheetPrintsTheChartOnceTheSheetHasClosed)
{
    // Declared outside the inner block, so its folder is still there when the PDF is checked after
    // the application has gone.
    DialogProgram program;
    const QString pdf = QString::fromStdString((program.Dir().path() / "chart.pdf").string());
    // Starts as true so that the test fails if the print dialog never appears and its step never
    // runs.
    bool sheetOpenWhilePrinting = true;
    {
        DialogScript script;
        CVantrelProjectApp app({});
        ASSERT_NE(program.Start(app, script), nullptr);
        CGTDocument* document = app.GetActiveDocument()->GetModelDocument();
        auto& settings = *dynamic_cast<CGTPrintingProperties*>(document->GetPrintingProperties());
        document->SetModified(false);

        script.Then([](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Page Setup");
            ClickTab(d, 2);
            Child<QLineEdit>(d, "edit1453").setText("Site plan");
            Click(d, "Print...");
        });
        // The second dialog to open has to be the print dialog. Its step looks for a visible
        // window titled "Page Setup" among all top-level windows, which catches a sheet that is
        // still open behind it.
        script.Then([&](QDialog& d) {
            auto* print = qobject_cast<QPrintDialog*>(&d);
            ASSERT_NE(print, nullptr) << d.windowTitle().toStdString();
            sheetOpenWhilePrinting = false;
            for (QWidget* window : QApplication::topLevelWidgets())
                sheetOpenWhilePrinting |= window->isVisible() && window->windowTitle() == "Page Setup";
            // Output goes to a file, so the test needs no real printer.
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(pdf);
            d.done(QDialog::Accepted);
        });
        // The checks that follow count on trigger() returning only after both dialogs have opened
        // and closed.
        app.GetCommands().Action(ID_PAGE_SETUP)->trigger();
        EXPECT_EQ(settings.GetTitleText(), u"Site plan");
        EXPECT_TRUE(document->IsModified());
        app.ExitInstance();
    }
    EXPECT_FALSE(sheetOpenWhilePrinting);
    EXPECT_TRUE(QFileInfo(pdf).isFile());
    EXPECT_GT(QFileInfo(pdf).size(), 0);
}

} // namespace
