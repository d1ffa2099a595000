// The Workspace properties dialog over a real workspace document: what it shows, what OK
// writes into the document's format manager and kernel properties, how many undo steps that
// is, and when the document counts as modified.
#include "appdata/GTWorkspasePropDlgController.h"
#include "dialogs/workspace/GTDlgWorkspaseProp.h"
#include "kernel/QNKernelProperty.h"
#include "model/GTModelKernel.h"
#include "tests/dialogs/DialogInput.h"
#include "tests/dialogs/DialogScript.h"
#include "tests/model/DocumentWorkspace.h"

#include <gtest/gtest.h>

namespace {

// Keeps a count instead of a flag, so that a test can tell one notification from several.
struct FormatLog : CNBFormatManagerListener {
    int changes = 0;
    void OnFormatChanged() override { ++changes; }
};

class WorkspaceProperties : public ::testing::Test {
protected:
    WorkspaceProperties()
    {
        // Adding the chain is itself an edit, so the undo history and the modified flag are
        // cleared after it. The tests can then put down any step or modification they find to the
        // dialog.
        w.AddChain({u"a"});
        w.doc->GetStateUndoManager()->ClearAll();
        w.doc->SetModified(false);
        Formats().AddListener(&formatLog);
        controller.ResetData();
        controller.AttachDialog(&dialog);
    }
    // The dialog is destroyed before the controller, which must not keep pointing at it.
    ~WorkspaceProperties() override { controller.AttachDialog(nullptr); }

    CNBFormatManager& Formats() { return *dynamic_cast<CNBFormatManager*>(w.doc->GetFormatManager()); }
    int Property(std::int32_t id) { return GTGetKernelProperty(&w.kernel())->GetValue(id)->ToInt(); }
    int UndoSteps() { return w.doc->GetStateUndoManager()->GetUndoCount(); }
    // Returns 1 when the dialog was closed with OK and 0 for Cancel. The document is handed over
    // on each opening, so a second call shows its current values.
    int Open(const std::function<void(QDialog&)>& step)
    {
        DialogScript script;
        script.Then(step);
        controller.SetData(w.doc.get());
        return controller.ShowModal();
    }
    // The tests use 1360 for hours per day, 1361 for hours per week, 1362 for days per month and
    // 1334 for currency digits.
    static QLineEdit& Edit(QDialog& d, int id) { return Child<QLineEdit>(d, QStringLiteral("spin%1").arg(id)); }

    qn::test::TestApplicationSettings settings;
    // Built from settings, which therefore has to be declared above it.
    DocumentWorkspace w{settings};
    FormatLog formatLog;
    CGTWorkspasePropDlgController controller;
    CGTDlgWorkspaseProp dialog;
};

TEST_F(WorkspaceProperties, HoursPerDayAndPerWeekAreOneUndoStep)
{
    const int stepsBefore = UndoSteps();
    EXPECT_EQ(Open([&](QDialog& d) {
                  EXPECT_EQ(Edit(d, 1360).text(), "8");
                  EXPECT_EQ(Edit(d, 1361).text(), "40");
                  EXPECT_EQ(Edit(d, 1362).text(), "20");
                  TypeOver(Edit(d, 1360), "6");
                  TypeOver(Edit(d, 1361), "30", &Edit(d, 1362));
                  SaveScreenshot(d, "workspace-properties");
                  Click(d, "OK");
              }),
              1);
    EXPECT_EQ(Property(kGTPropHoursPerDay), 6);
    EXPECT_EQ(Property(kGTPropHoursPerWeek), 30);
    EXPECT_EQ(Property(kGTPropDaysPerMonth), 20);
    // Two properties changed, yet the count grows by one, and the single Undo below brings back
    // both 8 and 40.
    EXPECT_EQ(UndoSteps(), stepsBefore + 1);
    EXPECT_TRUE(w.doc->IsModified());
    // These values live in the kernel properties, so the format manager has nothing to report.
    EXPECT_EQ(formatLog.changes, 0);

    ASSERT_TRUE(w.doc->Undo());
    EXPECT_EQ(Property(kGTPropHoursPerDay), 8);
    EXPECT_EQ(Property(kGTPropHoursPerWeek), 40);
}

// Covers a number above the range, one below it and text that is no number. Each field returns to
// its earlier value, so OK finds nothing changed and the document stays unmodified.
TEST_F(WorkspaceProperties, NumbersOutsideTheirRangesRevert)
{
    EXPECT_EQ(Open([&](QDialog& d) {
                  TypeOver(Edit(d, 1360), "25");
                  TypeOver(Edit(d, 1361), "0");
                  TypeOver(Edit(d, 1362), "x", &Edit(d, 1334));
                  TypeOver(Edit(d, 1334), "9", &Edit(d, 1360));
                  Click(d, "OK");
              }),
              1);
    EXPECT_EQ(Property(kGTPropHoursPerDay), 8);
    EXPECT_EQ(Property(kGTPropHoursPerWeek), 40);
    EXPECT_EQ(Property(kGTPropDaysPerMonth), 20);
    EXPECT_EQ(Formats().GetCurrencyDigits(), 2);
    EXPECT_FALSE(w.doc->IsModified());
}

TEST_F(WorkspaceProperties, ACurrencyChangeMarksTheDocumentModifiedAndIsHeardOnce)
{
    const int stepsBefore = UndoSteps();
    EXPECT_EQ(Open([&](QDialog& d) {
                  auto& symbol = Child<QLineEdit>(d, "edit1332");
                  auto& placement = Child<QComboBox>(d, "combo1333");
                  TypeOver(symbol, QStringLiteral("kr"), &placement);
                  // The placement samples are rebuilt from the symbol just typed, before OK is
                  // pressed.
                  EXPECT_EQ(placement.itemText(0), "kr1.23");
                  EXPECT_EQ(placement.itemText(1), "1.23kr");
                  EXPECT_EQ(placement.itemText(2), "kr 1.23");
                  EXPECT_EQ(placement.itemText(3), "1.23 kr");
                  StepTo(placement, 3);
                  TypeOver(Edit(d, 1334), "0", &symbol);
                  // With no decimals the sample 1.23 shrinks to 1. Rewriting the list's texts must
                  // not lose the chosen entry, which the next check covers.
                  EXPECT_EQ(placement.itemText(3), "1 kr");
                  EXPECT_EQ(placement.currentIndex(), 3);
                  Click(d, "OK");
              }),
              1);
    EXPECT_EQ(Formats().GetCurrencySymbol(), u"kr");
    EXPECT_EQ(Formats().GetCostFormat(), NBCostValueSpaceSymbol);
    EXPECT_EQ(Formats().GetCurrencyDigits(), 0);
    // Symbol, placement and digits all changed, but listeners hear of them together, once.
    EXPECT_EQ(formatLog.changes, 1);
    EXPECT_TRUE(w.doc->IsModified());
    // Currency settings go to the format manager without an undo step, so the modified flag is the
    // only trace of them in the document's state.
    EXPECT_EQ(UndoSteps(), stepsBefore);
}

// Both openings run on the same document, so the checks at the end cover an OK with nothing edited
// and a Cancel after edits of both kinds, currency and hours.
TEST_F(WorkspaceProperties, OkWithoutChangesAndCancelLeaveTheDocumentAlone)
{
    EXPECT_EQ(Open([&](QDialog& d) { Click(d, "OK"); }), 1);
    EXPECT_EQ(Open([&](QDialog& d) {
                  TypeOver(Child<QLineEdit>(d, "edit1332"), "kr");
                  TypeOver(Edit(d, 1360), "6");
                  Click(d, "Cancel");
              }),
              0);
    EXPECT_FALSE(w.doc->IsModified());
    EXPECT_EQ(formatLog.changes, 0);
    EXPECT_EQ(Property(kGTPropHoursPerDay), 8);
    // The document still has the symbol of the application settings, not the one typed before
    // Cancel.
    EXPECT_EQ(Formats().GetCurrencySymbol(), settings.formats.GetCurrencySymbol());
}

} // namespace
