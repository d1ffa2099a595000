// The Timescale dialog: which tiers fit, and the dialog through its window (unit choices
// refused at once, counts refused on OK, the count's range, what Apply writes into the scale).
#include "appdata/GTTexts.h"
#include "appdata/GTTimeScaleDlgController.h"
#include "dialogs/calendar/GTDlgTimeScale.h"
#include "tests/dialogs/DialogInput.h"
#include "tests/dialogs/DialogScript.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using qn::test::Day;

// Each limit is tried from both sides: the last count that fits and, for most pairs, the next one
// that does not. A month counts as 31 days, so 31 days fit under it and 32 do not. The two cast
// values must give false, like a bottom unit coarser than the top.
TEST(TimeScaleTiers, OneTopUnitMustHoldTheBottomUnitsOfAStep)
{
    struct Case {
        GTTimeScaleUnits top, bottom;
        int count;
        bool fits;
    } cases[] = {
        {GTTimeScaleMonth, GTTimeScaleDay, 31, true},
        {GTTimeScaleMonth, GTTimeScaleDay, 32, false},
        {GTTimeScaleYear, GTTimeScaleMonth, 12, true}, // 372 = 12 x 31
        {GTTimeScaleYear, GTTimeScaleMonth, 13, false},
        {GTTimeScaleWeek, GTTimeScaleDay, 7, true},
        {GTTimeScaleWeek, GTTimeScaleDay, 8, false},
        {GTTimeScaleQuarter, GTTimeScaleMonth, 3, true},
        {GTTimeScaleQuarter, GTTimeScaleMonth, 4, false},
        {GTTimeScaleTenDays, GTTimeScaleDay, 10, true},
        {GTTimeScaleDay, GTTimeScaleHour, 24, true},
        {GTTimeScaleDay, GTTimeScaleHour, 25, false},
        {GTTimeScaleHour, GTTimeScaleMinute, 60, true},
        {GTTimeScaleHour, GTTimeScaleMinute, 61, false},
        {GTTimeScaleYear, GTTimeScaleMinute, 100, true},
        {GTTimeScaleDay, GTTimeScaleDay, 1, true},
        {GTTimeScaleDay, GTTimeScaleDay, 2, false},
        {GTTimeScaleDay, GTTimeScaleWeek, 1, false}, // bottom coarser than top
        {GTTimeScaleUnits(-1), GTTimeScaleDay, 1, false},
        {GTTimeScaleDay, GTTimeScaleUnits(9), 1, false},
    };
    for (const Case& c : cases) {
        // The trace names the row that failed, and EXPECT lets the remaining rows still run.
        SCOPED_TRACE(testing::Message() << c.top << " over " << c.count << " x " << c.bottom);
        EXPECT_EQ(GTTimeScaleTiersFit(c.top, c.bottom, c.count), c.fits);
    }
}

// Hears the scale's changes.
struct ScaleLog : CGTTimeScaleEventListener {
    int scaleChanges = 0;
    void OnScaleChanged() override { ++scaleChanges; }
};

class TimeScaleDialog : public ::testing::Test {
protected:
    // Starts from one day per step under weeks, centred above and left-aligned below. The log
    // joins after these calls, so the setup is not counted in scaleChanges.
    TimeScaleDialog()
    {
        scale.SetMajorUnit(GTTimeScaleWeek);
        scale.SetMinorUnit(GTTimeScaleDay);
        scale.SetMajorAlign(GTTimeScaleAlignCenter);
        scale.SetMinorAlign(GTTimeScaleAlignLeft);
        scale.SetMinorCount(1);
        scale.UpdateScale();
        scale.SetOrigin(Day(2024, 3, 13));
        scale.AddListener(&log);
        controller.ResetData();
        controller.AttachDialog(&dialog);
    }
    // Members are destroyed in reverse order, the dialog before the controller, so the controller
    // has to let go of the dialog here while both still exist.
    ~TimeScaleDialog() override { controller.AttachDialog(nullptr); }

    // A test changes the scale and queues its script before this call, because ShowModal returns
    // only once the dialog has closed.
    int Open()
    {
        controller.SetData(&scale);
        return controller.ShowModal();
    }
    // The tests use 1119 for the top unit, 1120 for its alignment and 1121 for the bottom unit.
    static QComboBox& List(QDialog& d, int id) { return Child<QComboBox>(d, QStringLiteral("combo%1").arg(id)); }
    static QLineEdit& Count(QDialog& d) { return Child<QLineEdit>(d, QStringLiteral("spin1123")); }
    // Compared with script.Boxes(), this checks the text of the message boxes and their number
    // together.
    static std::vector<QString> Mismatch(int times)
    {
        return std::vector<QString>(size_t(times), QString::fromStdU16String(GTText::MessageTimescaleError.Text()));
    }

    CGTTimeScale scale;
    ScaleLog log;
    CGTTimeScaleDlgController controller;
    CGTDlgTimeScale dialog;
};

TEST_F(TimeScaleDialog, AUnitChoiceThatPutsTheFinerTierOnTopSnapsBackAtOnce)
{
    DialogScript script;
    // Both answers are queued ahead of the step because the boxes come up while the step is still
    // running, inside StepTo.
    script.AnswerBox(QMessageBox::Ok);
    script.AnswerBox(QMessageBox::Ok);
    script.Then([&](QDialog& d) {
        EXPECT_EQ(List(d, 1119).currentText(), "Weeks");
        EXPECT_EQ(List(d, 1121).currentText(), "Days");
        // Days, then Weeks below Weeks are fine; Thirds Of Months below Weeks is not.
        EXPECT_EQ(StepTo(List(d, 1121), GTTimeScaleMonth), GTTimeScaleWeek);
        // StepTo was asked for months but ended on weeks: the refused choice on the way stopped
        // it, with a single box.
        EXPECT_EQ(script.Boxes(), Mismatch(1));
        // On top, Days over a bottom of Weeks is refused the same way.
        EXPECT_EQ(StepTo(List(d, 1119), GTTimeScaleDay), GTTimeScaleWeek);
        // Boxes() keeps the earlier box too, hence two. The bottom unit is still the weeks chosen
        // above, which is why days on top are refused.
        EXPECT_EQ(script.Boxes(), Mismatch(2));
        SaveScreenshot(d, "timescale");
        Click(d, "Cancel");
    });
    EXPECT_EQ(Open(), GTIdCancel);
    // The dialog showed weeks at the bottom when it was cancelled, so days here show that nothing
    // was written to the scale.
    EXPECT_EQ(scale.GetMinorUnit(), GTTimeScaleDay);
    EXPECT_EQ(log.scaleChanges, 0);
}

TEST_F(TimeScaleDialog, ACountTheTopUnitCannotHoldIsRefusedOnOk)
{
    DialogScript script;
    script.AnswerBox(QMessageBox::Ok);
    script.Then([&](QDialog& d) {
        ASSERT_EQ(StepTo(List(d, 1119), GTTimeScaleMonth), GTTimeScaleMonth);
        TypeOver(Count(d), "32");
        Click(d, "OK");
        // The refusal leaves the dialog open with its input, so the same step can correct the
        // count and press OK again.
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(script.Boxes(), Mismatch(1));
        TypeOver(Count(d), "31");
        Click(d, "OK");
    });
    EXPECT_EQ(Open(), GTIdOk);
    EXPECT_EQ(scale.GetMajorUnit(), GTTimeScaleMonth);
    EXPECT_EQ(scale.GetMinorUnit(), GTTimeScaleDay);
    EXPECT_EQ(scale.GetMinorCount(), 31);
    // One step now covers 31 days, so a day is 1/31 of a step.
    EXPECT_DOUBLE_EQ(scale.GetStepsPerDay(), 1.0 / 31);
}

// A refused entry goes back to the 7 set before opening, with no message box expected. Years on
// top hold 372 days, so 366 passes the tier rule and only the count's own range can turn it down.
TEST_F(TimeScaleDialog, TheCountGoesTo365ForDaysAndTo100ForOtherUnits)
{
    struct Case {
        GTTimeScaleUnits bottom;
        const char* typed;
        int count; // after OK
    } cases[] = {
        {GTTimeScaleDay, "365", 365},
        {GTTimeScaleDay, "366", 7},
        {GTTimeScaleHour, "100", 100},
        {GTTimeScaleHour, "101", 7},
        {GTTimeScaleMonth, "0", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // OK in the previous round wrote its unit and count into the scale, so every round sets
        // them again.
        scale.SetMajorUnit(GTTimeScaleYear);
        scale.SetMinorUnit(GTTimeScaleDay);
        scale.SetMinorCount(7);
        DialogScript script;
        script.Then([&](QDialog& d) {
            // The unit is chosen before the count is typed, since the upper limit depends on it.
            ASSERT_EQ(StepTo(List(d, 1121), c.bottom), c.bottom);
            TypeOver(Count(d), c.typed, &List(d, 1122));
            Click(d, "OK");
        });
        EXPECT_EQ(Open(), GTIdOk);
        EXPECT_EQ(scale.GetMinorUnit(), c.bottom);
        EXPECT_EQ(scale.GetMinorCount(), c.count);
    }
}

// 200 is a valid count for days. Switching to hours lowers the limit to 100, and the count becomes
// 100 instead of going back to an earlier value as a typed one does.
TEST_F(TimeScaleDialog, ACountLeftAboveTheRangeOfANewBottomUnitIsBroughtIntoIt)
{
    scale.SetMajorUnit(GTTimeScaleYear);
    scale.SetMinorCount(200);
    DialogScript script;
    script.Then([&](QDialog& d) {
        ASSERT_EQ(StepTo(List(d, 1121), GTTimeScaleHour), GTTimeScaleHour);
        Click(d, "OK");
    });
    EXPECT_EQ(Open(), GTIdOk);
    EXPECT_EQ(scale.GetMinorUnit(), GTTimeScaleHour);
    EXPECT_EQ(scale.GetMinorCount(), 100);
}

TEST_F(TimeScaleDialog, AnAlignmentAloneStillRecomputesTheScaleAndSnapsTheOrigin)
{
    // Weeks below months, the origin on a Sunday; then the weeks start on Monday, which
    // leaves the origin off the grid until something snaps it.
    scale.SetMajorUnit(GTTimeScaleMonth);
    scale.SetMinorUnit(GTTimeScaleWeek);
    scale.UpdateScale();
    scale.SetOrigin(Day(2024, 3, 10));
    // If the origin had not stayed on this Sunday, the last check of the test would prove nothing.
    ASSERT_EQ(scale.GetOrigin(), Day(2024, 3, 10));
    scale.SetFirstWeekday(1);
    // Drops whatever the setup above reported, so that only the changes made by OK are counted.
    log.scaleChanges = 0;
    DialogScript script;
    script.Then([&](QDialog& d) {
        StepTo(List(d, 1120), GTTimeScaleAlignRight);
        Click(d, "OK");
    });
    EXPECT_EQ(Open(), GTIdOk);
    EXPECT_EQ(scale.GetMajorAlign(), GTTimeScaleAlignRight);
    EXPECT_EQ(scale.GetMinorAlign(), GTTimeScaleAlignLeft);
    EXPECT_EQ(scale.GetMajorUnit(), GTTimeScaleMonth);
    EXPECT_EQ(scale.GetMinorUnit(), GTTimeScaleWeek);
    EXPECT_EQ(scale.GetMinorCount(), 1);
    // OK must report one change for the whole dialog, not one for each value it writes.
    EXPECT_EQ(log.scaleChanges, 1);
    // The origin moves forward one day to the nearest Monday, not back six days to March 4.
    EXPECT_EQ(scale.GetOrigin(), Day(2024, 3, 11));
}

} // namespace
