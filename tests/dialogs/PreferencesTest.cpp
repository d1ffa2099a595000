// The Preferences sheet driven through its window: what each page stores, what refuses, what
// reaches the application data and the preferences store, and when.
#include "appdata/GTApplicationData.h"
#include "appdata/GTSettingsDlgController.h"
#include "dialogs/reports/GTReportShellOpener.h"
#include "dialogs/workspace/GTSettingsSheet.h"
#include "framework/QNAppProperty.h"
#include "platform/QNQtSettingsStore.h"
#include "tests/dialogs/DialogScript.h"
#include "tests/support/MemorySettingsStore.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QSettings>
#include <QTabBar>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <cstdio>
#include <utility>
#include <vector>

namespace preferences_test {

using Shifts = std::vector<SGTShift>;

// Shifts are stored as fractions of a day: 8 to 12 hours becomes 1/3 to 1/2, and 7.5 stands for
// 7:30.
SGTShift Hours(double from, double to)
{
    return {from / 24.0, to / 24.0};
}

// Changes the page the way a user does, with a mouse press and release in the middle of the tab.
// An ASSERT that fails here leaves only this function; the calling step goes on.
void ShowTab(QDialog& d, int index)
{
    QTabBar* bar = d.findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    const QPointF p = bar->tabRect(index).center();
    QMouseEvent press(QEvent::MouseButtonPress, p, bar->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, bar->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(bar, &release);
    ASSERT_EQ(bar->currentIndex(), index);
    QApplication::processEvents(); // a page made now shows its controls from the event loop
}
QLineEdit& Edit(QDialog& d, const QString& name)
{
    auto* edit = d.findChild<QLineEdit*>(name);
    EXPECT_NE(edit, nullptr) << name.toStdString();
    return *edit;
}
// Fills all five rows and blanks those not given. With one row "9:00" to "12:00", the default
// afternoon shift is therefore cleared as well, and a single interval is left.
void TypeRows(QDialog& d, const std::vector<std::pair<QString, QString>>& rows)
{
    for (int row = 0; row < 5; ++row) {
        const bool given = row < int(rows.size());
        TypeText(Edit(d, QStringLiteral("start%1").arg(row)), given ? rows[size_t(row)].first : QString());
        TypeText(Edit(d, QStringLiteral("end%1").arg(row)), given ? rows[size_t(row)].second : QString());
    }
}

// Runs the sheet against application data whose preferences live in memory. Tests open it with
// Open(), then look in three places: the application data through App(), the raw values through
// Stored(), and the autosave minutes collected in timer.
class Preferences : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppPropertyKey(1, u"Vantrel Project 3");
        // Each store handed out is a view of the same m_store, so a second CGTApplicationData made
        // in a test reads what the first one wrote. The factory has to be in place before the
        // application data is made.
        SetSettingsStoreFactory([this](const std::u16string&) -> std::unique_ptr<IQNSettingsStore> {
            return std::make_unique<qn::test::SharedSettingsStore>(m_store);
        });
        m_app = std::make_unique<CGTApplicationData>();
        m_app->SetReportPath(Folder());
        // Records each number of minutes passed to the hook instead of running a real timer.
        m_app->SetAutosaveTimerHook([this](int minutes) { timer.push_back(minutes); });
        controller.ResetData();
        controller.AttachDialog(&sheet);
    }
    void TearDown() override
    {
        // The order matters: the sheet is detached first, then the application data goes while the
        // properties and the store factory it was made with are still in place.
        controller.AttachDialog(nullptr);
        m_app.reset();
        ReleaseAppProperties();
        // The factory captured this fixture, so it must not stay installed after the fixture is
        // gone.
        SetSettingsStoreFactory(nullptr);
    }

    std::u16string Folder() const { return m_dir.path().u16string(); }
    CGTApplicationData& App() { return *m_app; }
    // Reads past the application data, straight from the store. The result is empty when no such
    // value was written.
    std::optional<QNSettingValue> Stored(std::u16string_view name) { return m_store.ReadValue({u"Preferences"}, name); }
    // Returns 1 after OK and 0 after Cancel. page is the tab shown first.
    int Open(int page = 0)
    {
        controller.SetData(m_app.get());
        return controller.ShowPage(page);
    }

    // Returns a copy, so a list taken before the sheet opens is not changed by it.
    Shifts Intervals() { return App().GetDefaultCalendarObject().GetProp().m_intervals; }

    qn::test::TempDir m_dir;
    qn::test::MemorySettingsStore m_store;
    std::unique_ptr<CGTApplicationData> m_app;
    std::vector<int> timer;
    CGTSettingsDlgController controller;
    CGTSettingsSheet sheet;
};

TEST_F(Preferences, GeneralAndCalendarPagesApplyWhatChanged)
{
    DialogScript script;
    script.Then([&](QDialog& d) {
        TypeText(Edit(d, "symbol"), QStringLiteral("EUR"));
        TypeText(Edit(d, "spin1339"), QStringLiteral("3"));
        Edit(d, "symbol").setFocus(); // leaving the digits rebuilds the list
        auto* placement = d.findChild<QComboBox*>(QStringLiteral("placement"));
        // The list offers its samples in the symbol and digits just typed, here three decimals,
        // before anything has been applied.
        EXPECT_EQ(placement->itemText(2), QStringLiteral("EUR 1.235"));
        d.findChild<QCheckBox*>()->click(); // Show startup dialog off
        ShowTab(d, 1);
        TypeText(Edit(d, "spin1380"), QStringLiteral("0")); // out of range: reverts
        TypeText(Edit(d, "spin1381"), QStringLiteral("45"));
        // Moving the focus away finishes the edits, and only then can the reverted value be
        // checked.
        Edit(d, "start0").setFocus();
        EXPECT_EQ(Edit(d, "spin1380").text(), QStringLiteral("8"));
        // The button toggles Saturday, which is day 6; Sunday is day 0.
        FindButton(d, QStringLiteral("Saturday"))->click();
        SaveScreenshot(d, "preferences-calendar");
        Click(d, QStringLiteral("OK"));
    });
    EXPECT_EQ(Open(), 1);
    EXPECT_EQ(App().GetFormatManager().GetCurrencySymbol(), u"EUR");
    EXPECT_EQ(App().GetFormatManager().GetCurrencyDigits(), 3);
    EXPECT_EQ(App().GetHoursPerDay(), 8);
    EXPECT_EQ(App().GetHoursPerWeek(), 45);
    EXPECT_TRUE(App().GetDefaultCalendarObject().IsWorkingDay(6));
    // The shift rows were left alone, so OK has to give back the default hours exactly.
    EXPECT_EQ(Intervals(), (Shifts{Hours(8, 12), Hours(13, 17)}));
    // Everything applied is in the store at once: a program killed now loses none of it.
    EXPECT_FALSE(App().GetShowStartupDialog());
    EXPECT_EQ(Stored(u"ShowStartupDialog"), std::optional<QNSettingValue>(std::uint32_t(0)));
    EXPECT_EQ(Stored(u"CurrencySymbol"), std::optional<QNSettingValue>(std::u16string(u"EUR")));
    EXPECT_EQ(Stored(u"HoursPerWeek"), std::optional<QNSettingValue>(std::uint32_t(45)));
    {
        // Made while m_app is still alive, so what it loads can only have been written by OK and
        // not by a clean exit.
        CGTApplicationData afterAKill(false);
        afterAKill.LoadPreferences();
        EXPECT_EQ(afterAKill.GetHoursPerWeek(), 45);
        EXPECT_TRUE(afterAKill.GetDefaultCalendar().IsWorkingDay(6));
    }

    // A restart reads back what the sheet set.
    m_app.reset();
    // The old object is gone before this one is made, as in a real restart. Nothing is loaded
    // explicitly here: making the object is enough.
    m_app = std::make_unique<CGTApplicationData>();
    EXPECT_EQ(App().GetFormatManager().GetCurrencySymbol(), u"EUR");
    EXPECT_EQ(App().GetHoursPerWeek(), 45);
    EXPECT_TRUE(App().GetDefaultCalendarObject().IsWorkingDay(6));
    EXPECT_FALSE(App().GetShowStartupDialog());
    EXPECT_EQ(App().GetReportPath(), Folder());
}

TEST_F(Preferences, CalendarRowsAreReadOrRefusedWithTheirMessage)
{
    using Rows = std::vector<std::pair<QString, QString>>;
    // Accepted rows give the intervals in order of time, whatever order they were typed in. A
    // point separates like a colon, blanks are ignored and a single minute digit counts as it
    // stands, so " 17:5 " is 17:05, or 1025 / 1440 of a day. A shift that starts exactly when
    // another ends is refused, since the start has to be later.
    struct Case {
        const char* name;
        Rows rows;
        QString message; // empty: accepted
        // Left empty in the refused cases, where the intervals from before the sheet opened are
        // expected instead.
        Shifts intervals;
    } cases[] = {
        {"break between shifts", {{"8:00", "12:00"}, {"13:00", "17:00"}}, "", {Hours(8, 12), Hours(13, 17)}},
        {"point and blanks", {{"7.30", "12:00"}, {"13 : 00", " 17:5 "}}, "",
         {Hours(7.5, 12), {13 / 24.0, (17 * 60 + 5) / 1440.0}}},
        {"a later row before an earlier one", {{"13:00", "17:00"}, {"8:00", "12:00"}}, "",
         {Hours(8, 12), Hours(13, 17)}},
        {"an empty end drops the rows after it", {{"8:00", "12:00"}, {"13:00", ""}, {"14:00", "15:00"}}, "",
         {Hours(8, 12)}},
        {"touching shifts", {{"8:00", "12:00"}, {"12:00", "17:00"}},
         "The start of a shift must be later than the end of a previous shift", {}},
        {"enclosing an earlier shift", {{"8:00", "12:00"}, {"7:00", "13:00"}},
         "The start of a shift must be later than the end of a previous shift", {}},
        {"reversed", {{"12:00", "8:00"}}, "The end of a shift must be later than the start", {}},
        {"hour 24", {{"8:00", "24:00"}}, "Incorrect time format: 24:00", {}},
        {"minute 60", {{"7:60", "12:00"}}, "Incorrect time format: 7:60", {}},
        {"no separator", {{"730", "12:00"}}, "Incorrect time format: 730", {}},
        {"trailing text", {{"7:30pm", "12:00"}}, "Incorrect time format: 7:30pm", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An accepted case changes the shared calendar, so each case starts again from the default
        // shifts.
        App().GetDefaultCalendarObject().GetProp() = CGTDefaultCalendarProp();
        const Shifts before = Intervals();
        DialogScript script;
        const bool refused = !c.message.isEmpty();
        if (refused)
            script.AnswerBox(QMessageBox::Ok);
        script.Then([&](QDialog& d) {
            TypeRows(d, c.rows);
            Click(d, QStringLiteral("OK"));
            EXPECT_EQ(d.isVisible(), refused);
            // A refused sheet stays open, and Open() would not return unless the step closed it.
            if (refused)
                Click(d, QStringLiteral("Cancel"));
        });
        EXPECT_EQ(Open(1), refused ? 0 : 1);
        EXPECT_EQ(script.Boxes(), refused ? std::vector<QString>{c.message} : std::vector<QString>{});
        // A refusal has to leave all the shifts as they were, including those from rows that were
        // valid.
        EXPECT_EQ(Intervals(), refused ? before : c.intervals);
    }
}

TEST_F(Preferences, TheSavePageRefusesAFolderItCannotWriteInto)
{
    // A plain file stands at this path. It exists but is no folder, so it gets the same message as
    // a missing one.
    const std::filesystem::path file = m_dir.path() / "a file";
    std::ofstream(file) << "x";
    const QString missing = QStringLiteral("Reports folder does not exist");
    std::vector<std::pair<QString, QString>> cases = {
        {QString(), missing}, {QString::fromStdString(file.string()), missing}, {QStringLiteral("/no/such/folder"), missing}};
    // A folder that is there but takes no files is refused as such. Its file system takes none
    // whoever asks, root too, whose writes no mode stops.
    if (std::error_code error; std::filesystem::is_directory("/sys/kernel", error)) {
        // Added only where the folder exists, because elsewhere the answer would be the message
        // for a missing folder.
        cases.emplace_back(QStringLiteral("/sys/kernel"),
                           QStringLiteral("No report can be written in the folder \"/sys/kernel\".\n"
                                          "Choose a folder you can write to."));
    } else {
        // Puts the gap in the test output, so a run with fewer cases is not taken for a full one.
        std::printf("no /sys/kernel here: the case of a folder that takes no files is left out\n");
    }
    for (const auto& [folder, message] : cases) {
        SCOPED_TRACE(folder.toStdString());
        DialogScript script;
        script.AnswerBox(QMessageBox::Ok);
        script.Then([&](QDialog& d) {
            // The page has to be opened, since one that was not shown takes no part in the check.
            ShowTab(d, 2);
            TypeText(Edit(d, "folder"), folder);
            Click(d, QStringLiteral("OK"));
            EXPECT_TRUE(d.isVisible());
            Click(d, QStringLiteral("Cancel"));
        });
        EXPECT_EQ(Open(), 0);
        EXPECT_EQ(script.Boxes(), std::vector<QString>{message});
        EXPECT_EQ(App().GetReportPath(), Folder());
    }

    // Never shown, the page refuses nothing.
    App().SetReportPath(u"");
    DialogScript script;
    script.Then([&](QDialog& d) { Click(d, QStringLiteral("OK")); });
    EXPECT_EQ(Open(), 1);
    EXPECT_TRUE(script.Boxes().empty());

    // A fresh account chose no folder yet: the page shows the one reports go to, and OK keeps it.
    App().SetReportPath(u"");
    DialogScript shown;
    shown.Then([&](QDialog& d) {
        ShowTab(d, 2);
        Click(d, QStringLiteral("OK"));
    });
    EXPECT_EQ(Open(), 1);
    EXPECT_TRUE(shown.Boxes().empty());
    // The path was empty before, so OK has stored the default folder that the page showed,
    // although nothing was typed.
    EXPECT_EQ(App().GetReportPath(), GTDefaultReportFolder().u16string());
}

TEST_F(Preferences, TheCalendarPageWritesEvenWhenTheSavePageRefuses)
{
    DialogScript script;
    script.AnswerBox(QMessageBox::Ok);
    script.Then([&](QDialog& d) {
        ShowTab(d, 1);
        // Replaces both default shifts with a single one, so a write by this page is easy to tell.
        TypeRows(d, {{"9:00", "12:00"}});
        ShowTab(d, 2);
        // An empty folder is enough to make the last page refuse.
        TypeText(Edit(d, "folder"), QString());
        Click(d, QStringLiteral("OK"));
        EXPECT_TRUE(d.isVisible());
        Click(d, QStringLiteral("Cancel"));
    });
    EXPECT_EQ(Open(), 0);
    // The sheet returned 0, yet the new shift is there: the calendar page had been written when OK
    // was refused, and Cancel does not take that back.
    EXPECT_EQ(Intervals(), Shifts{Hours(9, 12)});
}

TEST_F(Preferences, AutosaveOffStoresNoMinutesAndKeepsTheChoices)
{
    App().SetAutosaveTime(15);
    App().SetAutosaveAllProjects(true);
    // Drops whatever the two calls above reported, so that only what the sheet causes is left to
    // compare.
    timer.clear();
    const std::u16string moved = (m_dir.path() / "reports").u16string();
    // The folder has to exist before OK, or the page would refuse it and stay open.
    std::filesystem::create_directory(m_dir.path() / "reports");
    DialogScript script;
    script.Then([&](QDialog& d) {
        ShowTab(d, 2);
        EXPECT_EQ(Edit(d, "spin1372").text(), QStringLiteral("15"));
        // The other choice is made first, because switching autosave off disables these buttons.
        Click(d, QStringLiteral("Active only"));
        Click(d, QStringLiteral("Autosave every"));
        EXPECT_FALSE(FindButton(d, QStringLiteral("All unsaved"))->isEnabled());
        TypeText(Edit(d, "folder"), QString::fromStdU16String(moved));
        SaveScreenshot(d, "preferences-save");
        Click(d, QStringLiteral("OK"));
    });
    EXPECT_EQ(Open(), 1);
    EXPECT_EQ(App().GetAutosaveTime(), 0);
    // The hook is called exactly once, with 0 for off.
    EXPECT_EQ(timer, std::vector<int>{0});
    // "Active only" was clicked but is not stored while autosave is off, so the earlier choice of
    // all projects stands.
    EXPECT_TRUE(App().GetAutosaveAllProjects());
    EXPECT_EQ(App().GetReportPath(), moved);
}

TEST_F(Preferences, CancelChangesNothing)
{
    DialogScript script;
    script.Then([&](QDialog& d) {
        TypeText(Edit(d, "symbol"), QStringLiteral("EUR"));
        ShowTab(d, 1);
        TypeRows(d, {{"9:00", "12:00"}});
        FindButton(d, QStringLiteral("Sunday"))->click();
        Click(d, QStringLiteral("Cancel"));
    });
    EXPECT_EQ(Open(), 0);
    // A newly made format manager supplies the default symbol, so the test does not have to spell
    // it out.
    EXPECT_EQ(App().GetFormatManager().GetCurrencySymbol(), CNBFormatManager().GetCurrencySymbol());
    EXPECT_EQ(Intervals(), (Shifts{Hours(8, 12), Hours(13, 17)}));
    EXPECT_FALSE(App().GetDefaultCalendarObject().IsWorkingDay(0));
    // No value at all is stored, so neither the start of the application data nor the cancelled
    // sheet has written this one.
    EXPECT_EQ(Stored(u"ShowStartupDialog"), std::nullopt);
}

// The same preferences read by a fresh process after a clean exit, through the program's own
// settings file.
constexpr const char* kRestartFolder = "VANTREL_PREFERENCES_FOLDER";

// The child half of the pair below: it loads the settings file in a process that shares no memory
// with the one that wrote it.
TEST(PreferencesRestart, ReadsWhatTheParentLeft)
{
    // Only the parent sets this variable. An ordinary run of all the tests finds it missing and
    // skips here.
    const char* folder = std::getenv(kRestartFolder);
    if (!folder)
        GTEST_SKIP() << "runs as the child of PreferencesRestart.SettingsSurviveACleanExit";
    // The path applies to QSettings objects made after this call, so it has to come before the
    // store is installed. The parent does the same with the same folder and property key.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromLocal8Bit(folder));
    SetAppPropertyKey(1, u"Vantrel Project 3");
    InstallQtSettingsStore();
    {
        // Kept in a block of its own so that the data is destroyed before the properties are
        // released.
        CGTApplicationData data(false);
        data.LoadPreferences();
        EXPECT_EQ(data.GetFormatManager().GetCurrencySymbol(), u"EUR");
        EXPECT_EQ(data.GetHoursPerWeek(), 45);
        EXPECT_TRUE(data.GetDefaultCalendar().IsWorkingDay(6));
        EXPECT_EQ(data.GetDefaultCalendar().GetProp().m_intervals, Shifts{Hours(9, 12)});
        EXPECT_FALSE(data.GetShowStartupDialog());
    }
    ReleaseAppProperties();
    SetSettingsStoreFactory(nullptr);
}

// Writes preferences through the sheet into a settings file in a temporary folder, ends the
// application data, then starts this same test program again to read them. dir lives to the end of
// the test, so the file is still there for the child.
TEST(PreferencesRestart, SettingsSurviveACleanExit)
{
    qn::test::TempDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(dir.path().string()));
    SetAppPropertyKey(1, u"Vantrel Project 3");
    InstallQtSettingsStore();
    {
        // Declared first in the block and so destroyed last, after the controller and sheet that
        // work on it.
        auto application = std::make_unique<CGTApplicationData>();
        CGTSettingsDlgController controller;
        CGTSettingsSheet sheet;
        controller.ResetData();
        controller.AttachDialog(&sheet);
        DialogScript script;
        script.Then([&](QDialog& d) {
            TypeText(Edit(d, "symbol"), QStringLiteral("EUR"));
            d.findChild<QCheckBox*>()->click();
            ShowTab(d, 1);
            TypeText(Edit(d, "spin1381"), QStringLiteral("45"));
            FindButton(d, QStringLiteral("Saturday"))->click();
            // The same shift, symbol, hours and Saturday are what the child test expects, so the
            // two tests have to be changed together.
            TypeRows(d, {{"9:00", "12:00"}});
            Click(d, QStringLiteral("OK"));
        });
        controller.SetData(application.get());
        EXPECT_EQ(controller.ShowPage(0), 1);
        // Done before the block ends, where the sheet is destroyed ahead of the controller.
        controller.AttachDialog(nullptr);
    } // the exit writes the preferences
    ReleaseAppProperties();
    SetSettingsStoreFactory(nullptr);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets the child run without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert(kRestartFolder, QString::fromStdString(dir.path().string()));
    child.setProcessEnvironment(env);
    // The filter picks the one child test, and the folder variable in the environment keeps it
    // from skipping.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PreferencesRestart.ReadsWhatTheParentLeft"});
    // Waits at most a minute, so a child that hangs fails the test instead of blocking it.
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    const std::string output = child.readAllStandardOutput().toStdString();
    // An exit code of 0 is not enough by itself, because a skipped test ends with 0 too.
    EXPECT_EQ(child.exitCode(), 0) << output;
    // It ran, rather than skipped.
    EXPECT_NE(output.find("[       OK ] PreferencesRestart.ReadsWhatTheParentLeft"), std::string::npos) << output;
}

} // namespace preferences_test
