// Edit Calendar: the copy of the workspace's calendars the dialog edits (resolution through
// base calendars to the default week, colouring, writing back as one undo step) and the dialog
// driven through its window with real mouse and key events.
#include "appdata/GTApplicationData.h"
#include "appdata/GTEditCalendarDlgController.h"
#include "appdata/GTEditCalendarDlgData.h"
#include "appdata/GTSettingsDlgController.h"
#include "appdata/NBDialogFactory.h"
#include "dialogs/common/GTDialogRegistration.h"
#include "dialogs/calendar/GTDlgEditCalendar.h"
#include "dialogs/workspace/GTSettingsSheet.h"
#include "kernel/QNDateTime.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "platform/WQNWndWin.h"
#include "tests/appdata/RowsFixture.h"
#include "tests/dialogs/DialogScript.h"
#include "tests/support/NullDialogControllers.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qn::test::Day;

SGTShift Hours(double from, double to)
{
    return {from / 24.0, to / 24.0};
}

// March 2024: the 1st is a Friday.
const double kMon11 = Day(2024, 3, 11);
const double kThu14 = Day(2024, 3, 14);
const double kFri15 = Day(2024, 3, 15);
const double kSat16 = Day(2024, 3, 16);
const double kSun17 = Day(2024, 3, 17);
const double kWed20 = Day(2024, 3, 20);

// A workspace with the standard calendar (Monday to Friday, 8-12 and 13-17, from the default
// week) and one worker whose calendar is based on it; a material resource has no calendar
// the dialog shows.
class EditCalendarFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        worker = ws.AddResource(GTResourceWorker);
        ws.AddResource(GTResourceMaterial);
        ws.undo().ClearAll();
        controller.ResetData();
        controller.SetData(&ws.kernel());
    }
    IGTCalendarMS& Standard() { return *controller.GetCalendars().at(0); }
    IGTCalendarMS& Worker() { return *controller.GetCalendars().at(1); }
    CGTEditCalendarDlgData& Data() { return *controller.GetData(); }

    RowWorkspace ws;
    IGTResource* worker = nullptr;
    CGTEditCalendarDlgController controller{ws.settings};
};

TEST_F(EditCalendarFixture, ListsTheStandardCalendarThenTheWorkers)
{
    ASSERT_EQ(controller.GetCalendars().size(), 2u);
    EXPECT_EQ(&Worker(), worker->GetCalendarInterface());
    EXPECT_TRUE(Data().IsValid());
    EXPECT_EQ(Data().GetCurrentEntry(), nullptr);
    EXPECT_FALSE(Data().GetDateRecord(kMon11).has_value()); // nothing current, nothing answered
}

TEST_F(EditCalendarFixture, DaysResolveThroughTheBaseCalendarToTheDefaultWeek)
{
    ws.Edit([&] {
        Standard().SetWeekDayWorking(6, true);
        Standard().ClearWeekDayShifts(6);
        Standard().AddWeekDayShift(6, Hours(9, 13).from, Hours(9, 13).to);
        Standard().SetExceptedDay(kWed20, true);
        Standard().SetExceptedDayWorking(kWed20, false);
        Worker().SetWeekDayInherited(5, false);
        Worker().SetWeekDayWorking(5, false);
        Worker().ClearWeekDayShifts(5);
    });
    controller.SetData(&ws.kernel());
    struct Case {
        const char* name;
        bool worker;
        double date;
        int kind;
        bool inherited;
    } cases[] = {
        {"standard Monday works as the default", false, kMon11, GTDayWorking, false},
        {"standard Saturday works at its own times", false, kSat16, GTDayWorkingChanged, false},
        {"standard Sunday does not work", false, kSun17, GTDayNonWorking, false},
        {"standard excepted Wednesday", false, kWed20, GTDayNonWorking, false},
        {"worker takes the base's excepted day", true, kWed20, GTDayNonWorking, true},
        {"worker takes the base's Saturday", true, kSat16, GTDayWorkingChanged, true},
        {"worker's own Friday", true, kFri15, GTDayNonWorking, false},
        {"worker's inherited Thursday", true, kThu14, GTDayWorking, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Data().SelectCalendar(c.worker ? &Worker() : &Standard());
        EXPECT_EQ(Data().GetDayKind(c.date), c.kind);
        ASSERT_TRUE(Data().GetDateRecord(c.date).has_value());
        EXPECT_EQ(Data().GetDateRecord(c.date)->inherited, c.inherited);
    }

    // Without the base calendar in the list the worker's inherited days follow the default
    // week: its Saturday does not work there.
    Data().Fill({&Worker()}, ws.settings.calendar);
    Data().SelectCalendar(&Worker());
    EXPECT_EQ(Data().GetDayKind(kSat16), GTDayNonWorking);
    EXPECT_EQ(Data().GetDayKind(kThu14), GTDayWorking);
}

TEST_F(EditCalendarFixture, DefaultOnAWeekdayOrDateGivesItsRecordUp)
{
    Data().SelectCalendar(&Worker());
    const SGTCalendarDayRecord off{};
    Data().SetDateRecord(kThu14, &off);
    EXPECT_EQ(Data().GetDayKind(kThu14), GTDayNonWorking);
    Data().SetDateRecord(kThu14, nullptr);
    EXPECT_EQ(Data().GetCurrentEntry()->excepted.count(*GTDayNumberOf(kThu14)), 0u);
    EXPECT_TRUE(Data().GetDateRecord(kThu14)->inherited);

    // A week day made the worker's own and given back copies the base's record again.
    Data().SetWeekdayRecord(4, &off);
    EXPECT_FALSE(Data().GetWeekdayRecord(4)->inherited);
    Data().SetWeekdayRecord(4, nullptr);
    const SGTResolvedDay thursday = *Data().GetWeekdayRecord(4);
    EXPECT_TRUE(thursday.inherited);
    EXPECT_TRUE(thursday.record.working);
    EXPECT_FALSE(thursday.differs);
}

TEST_F(EditCalendarFixture, ApplyWritesEveryCalendarAsOneUndoStep)
{
    const SGTCalendarDayRecord off{};
    const SGTCalendarDayRecord morning{true, {Hours(9, 13)}};
    Data().SelectCalendar(&Standard());
    Data().SetWeekdayRecord(6, &morning);
    Data().SetDateRecord(kWed20, &off);
    Data().SelectCalendar(&Worker());
    Data().SetWeekdayRecord(1, &morning);

    controller.Apply();
    EXPECT_EQ(ws.undo().GetUndoCount(), 1);
    EXPECT_TRUE(Standard().IsWeekDayWorking(6));
    EXPECT_EQ(Standard().GetWeekDayShiftCount(6), 1);
    EXPECT_TRUE(Standard().IsExceptedDay(kWed20));
    EXPECT_FALSE(Standard().IsWorkingDate(kWed20));
    EXPECT_FALSE(Worker().IsWeekDayInherited(1));
    EXPECT_EQ(Worker().GetDateShiftCount(kMon11), 1);
    EXPECT_TRUE(Worker().IsWeekDayInherited(2)); // untouched days keep following the base

    ASSERT_TRUE(ws.undo().Undo());
    EXPECT_FALSE(Standard().IsWeekDayWorking(6));
    EXPECT_FALSE(Standard().IsExceptedDay(kWed20));
    EXPECT_TRUE(Worker().IsWeekDayInherited(1));
    EXPECT_EQ(Worker().GetDateShiftCount(kMon11), 2);
}

// --- The dialog through its window ---

class EditCalendarWindow : public EditCalendarFixture {
protected:
    void SetUp() override
    {
        EditCalendarFixture::SetUp();
        controller.AttachDialog(&view);
    }
    void TearDown() override { controller.AttachDialog(nullptr); }

    // Shows March 2024 and selects the date with a click.
    void ClickDate(double date)
    {
        CQNCalendarCtrl& calendar = *view.GetCalendarCtrl();
        if (calendar.GetMonth() != 3)
            calendar.ShowMonthOf(Day(2024, 3, 1));
        for (int column = 0; column < 7; ++column) {
            for (int row = 0; row < 6; ++row) {
                if (calendar.GetCell(column, row).date == date)
                    return ClickCell(column, row);
            }
        }
        ADD_FAILURE() << "date not shown";
    }
    void ClickWeekday(int weekday)
    {
        ClickCell((weekday - view.GetCalendarCtrl()->GetFirstDayOfWeek() + 7) % 7, -1);
    }
    void ClickCell(int column, int row)
    {
        const CQNRect r = view.GetCalendarCtrl()->GetCellRect(column, row);
        const QPointF p((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        QWidget* client = view.GetCalendarWindow()->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, p, client->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(client, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, client->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(client, &release);
    }
    static QLineEdit& Edit(QDialog& d, const char* name)
    {
        auto* edit = d.findChild<QLineEdit*>(QString::fromLatin1(name));
        EXPECT_NE(edit, nullptr) << name;
        return *edit;
    }
    static QRadioButton& Radio(QDialog& d, const char* text)
    {
        auto* radio = dynamic_cast<QRadioButton*>(FindButton(d, QString::fromLatin1(text)));
        EXPECT_NE(radio, nullptr) << text;
        return *radio;
    }

    CGTDlgEditCalendar view;
};

// The month calendar opens on the plan's month, however far it lies from today.
TEST_F(EditCalendarWindow, OpensOnThePlansMonth)
{
    {
        CQNUpdateBracket<CQNKernel> update(ws.kernel());
        IGTProject* project = ws.w.projects().CreateProject();
        project->GetSummaryTask()->InsertChild(-1)->SetStart(Day(2031, 6, 10) + 8.0 / 24.0);
    }
    controller.SetData(&ws.kernel());
    DialogScript script;
    script.Then([&](QDialog& d) {
        EXPECT_EQ(view.GetCalendarCtrl()->GetYear(), 2031);
        EXPECT_EQ(view.GetCalendarCtrl()->GetMonth(), 6);
        Click(d, QStringLiteral("Cancel"));
    });
    controller.ShowModal();
}

TEST_F(EditCalendarWindow, NonworkingDateIsCommittedWhenTheSelectionMovesAndOkApplies)
{
    DialogScript script;
    script.Then([&](QDialog& d) {
        EXPECT_EQ(view.GetCalendarCtrl()->GetFirstDayOfWeek(), 1); // the settings' week start
        ClickDate(kMon11);
        EXPECT_TRUE(Radio(d, "Default").isChecked());
        EXPECT_EQ(Edit(d, "start0").text(), QStringLiteral("08:00"));
        EXPECT_EQ(Edit(d, "end1").text(), QStringLiteral("17:00"));
        Radio(d, "Nonworking day").click();
        EXPECT_FALSE(Edit(d, "start0").isEnabled());
        EXPECT_TRUE(FindButton(d, QStringLiteral("Apply"))->isEnabled());
        ClickDate(kThu14);
        EXPECT_EQ(view.GetDayKind(nullptr, kMon11), GTDayNonWorking);
        EXPECT_EQ(ws.undo().GetUndoCount(), 0); // nothing applied yet
        SaveScreenshot(d, "edit-calendar");
        Click(d, QStringLiteral("OK"));
    });
    EXPECT_EQ(controller.ShowModal(), GTIdOk);
    EXPECT_FALSE(Standard().IsWorkingDate(kMon11));
    EXPECT_TRUE(Standard().IsWorkingDate(kThu14));
    EXPECT_EQ(ws.undo().GetUndoCount(), 1);
}

TEST_F(EditCalendarWindow, TypedTimeIsRewrittenAndApplyKeepsTheDialogOpen)
{
    DialogScript script;
    script.Then([&](QDialog& d) {
        ClickWeekday(6);
        EXPECT_TRUE(Radio(d, "Nonworking day").isChecked());
        Radio(d, "Nondefault times").click();
        TypeText(Edit(d, "start0"), QStringLiteral("7.5"));
        TypeText(Edit(d, "end0"), QStringLiteral(" 11 : 30 "));
        TypeText(Edit(d, "start1"), QString());
        TypeText(Edit(d, "end1"), QString());
        Edit(d, "start2").setFocus();
        EXPECT_EQ(Edit(d, "start0").text(), QStringLiteral("07:05"));
        EXPECT_EQ(Edit(d, "end0").text(), QStringLiteral("11:30"));
        EXPECT_TRUE(Radio(d, "Nondefault times").isChecked());
        Click(d, QStringLiteral("Apply"));
        EXPECT_FALSE(FindButton(d, QStringLiteral("Apply"))->isEnabled());
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Standard().GetWeekDayShiftCount(6), 1);
        EXPECT_EQ(view.GetDayKind(nullptr, kSat16), GTDayWorkingChanged);
        Click(d, QStringLiteral("Cancel"));
    });
    EXPECT_EQ(controller.ShowModal(), GTIdCancel);
    // Cancel keeps what Apply wrote.
    ASSERT_TRUE(Standard().IsWeekDayWorking(6));
    EXPECT_NEAR(Standard().GetWeekDayShift(6, 0).from, (7 * 60 + 5) / 1440.0, 1e-9);
    EXPECT_EQ(ws.undo().GetUndoCount(), 1);
}

TEST_F(EditCalendarWindow, RefusedRowsKeepTheSelectionAndTheCalendar)
{
    struct Case {
        const char* name;
        QString start0, end0, start1, end1;
        QString message;
    } cases[] = {
        {"bad time", "7:60", "", "", "", "Incorrect time format"},
        {"reversed shift", "12:00", "8:00", "", "", "The end of a shift must be later than the start"},
        {"shift starting at the previous end", "8:00", "12:00", "12:00", "17:00",
         "The start of a shift must be later than the end of a previous shift"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogScript script;
        script.AnswerBox(QMessageBox::Ok);
        script.AnswerBox(QMessageBox::Ok);
        script.Then([&](QDialog& d) {
            ClickDate(kMon11);
            Radio(d, "Nondefault times").click();
            TypeText(Edit(d, "start0"), c.start0);
            TypeText(Edit(d, "end0"), c.end0);
            TypeText(Edit(d, "start1"), c.start1);
            TypeText(Edit(d, "end1"), c.end1);
            // Another calendar: refused, the standard calendar stays chosen.
            auto* combo = d.findChild<QComboBox*>(QStringLiteral("calendar"));
            combo->setFocus();
            PressKey(*combo, Qt::Key_Down);
            EXPECT_EQ(combo->currentIndex(), 0);
            // Another day: refused, Monday stays selected.
            ClickDate(kThu14);
            std::vector<double> dates;
            view.GetCalendarCtrl()->GetSelectedDates(dates);
            EXPECT_EQ(dates, std::vector<double>{kMon11});
            Click(d, QStringLiteral("Cancel"));
        });
        EXPECT_EQ(controller.ShowModal(), GTIdCancel);
        EXPECT_EQ(script.Boxes(), std::vector<QString>(2, c.message));
        EXPECT_EQ(ws.undo().GetUndoCount(), 0);
    }
}

TEST_F(EditCalendarWindow, DefaultTimesTypedOnAWorkingWeekdayFollowTheDefault)
{
    DialogScript script;
    script.Then([&](QDialog& d) {
        auto* combo = d.findChild<QComboBox*>(QStringLiteral("calendar"));
        combo->setFocus();
        PressKey(*combo, Qt::Key_Down);
        ASSERT_EQ(combo->currentIndex(), 1);
        for (int weekday : {1, 0}) {
            ClickWeekday(weekday);
            Radio(d, "Nondefault times").click();
            TypeText(Edit(d, "start0"), QStringLiteral("8:00"));
            TypeText(Edit(d, "end0"), QStringLiteral("12:00"));
            TypeText(Edit(d, "start1"), QStringLiteral("13:00"));
            TypeText(Edit(d, "end1"), QStringLiteral("17:00"));
        }
        ClickDate(kWed20);
        Click(d, QStringLiteral("OK"));
    });
    EXPECT_EQ(controller.ShowModal(), GTIdOk);
    // Monday still follows the standard calendar; Sunday, which the default week does not
    // work, has the typed shifts of its own.
    EXPECT_TRUE(Worker().IsWeekDayInherited(1));
    EXPECT_FALSE(Worker().IsWeekDayInherited(0));
    EXPECT_TRUE(Worker().IsWeekDayWorking(0));
    EXPECT_EQ(Worker().GetWeekDayShiftCount(0), 2);
    EXPECT_FALSE(Standard().IsWeekDayWorking(0));
}

TEST_F(EditCalendarWindow, DefaultOnAnExceptedDateGivesItUpAndInheritedDaysShowDefault)
{
    ws.Edit([&] {
        Standard().SetExceptedDay(kWed20, true);
        Standard().SetExceptedDayWorking(kWed20, false);
    });
    ws.undo().ClearAll();
    controller.SetData(&ws.kernel());
    DialogScript script;
    script.Then([&](QDialog& d) {
        ClickDate(kWed20);
        EXPECT_TRUE(Radio(d, "Nonworking day").isChecked());
        Radio(d, "Default").click();
        ClickDate(kThu14);
        EXPECT_EQ(view.GetDayKind(nullptr, kWed20), GTDayWorking);

        // The worker's Saturday follows the standard calendar: "Default", coloured as not working.
        auto* combo = d.findChild<QComboBox*>(QStringLiteral("calendar"));
        combo->setFocus();
        PressKey(*combo, Qt::Key_Down);
        ClickDate(kSat16);
        EXPECT_TRUE(Radio(d, "Default").isChecked());
        EXPECT_FALSE(Edit(d, "start0").isEnabled());
        EXPECT_EQ(view.GetDayKind(nullptr, kSat16), GTDayNonWorking);
        Click(d, QStringLiteral("OK"));
    });
    EXPECT_EQ(controller.ShowModal(), GTIdOk);
    EXPECT_FALSE(Standard().IsExceptedDay(kWed20));
    EXPECT_TRUE(Standard().IsWorkingDate(kWed20));
}

TEST(ProgramDialogs, EditCalendarAndPreferencesReplaceNullControllers)
{
    CGTApplicationData application(false);
    CNBDialogFactory& factory = application.GetDialogFactory();
    for (int id : {GTDlgEditCalendar, GTDlgSettings})
        factory.Register(id, qn::test::MakeNullDialogController(id));
    auto views = std::make_unique<CGTDialogViews>();
    RegisterDialogs(factory, *views, GetProgramDialogMakers(application));
    auto* calendar = factory.Get<CGTEditCalendarDlgController>(GTDlgEditCalendar);
    auto* settings = factory.Get<CGTSettingsDlgController>(GTDlgSettings);
    ASSERT_NE(calendar, nullptr);
    ASSERT_NE(settings, nullptr);
    EXPECT_NE(dynamic_cast<CGTDlgEditCalendar*>(calendar->GetDialog()), nullptr);
    EXPECT_NE(dynamic_cast<CGTSettingsSheet*>(settings->GetDialog()), nullptr);
    EXPECT_NE(calendar->GetData(), nullptr);
    EXPECT_NE(settings->GetData(), nullptr);
    views.reset();
}

} // namespace
