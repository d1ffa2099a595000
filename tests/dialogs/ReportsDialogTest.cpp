// The Reports dialog and the report wizard through the document's Reports command: real
// clicks and keys, the modal runs scripted, the files written into a temporary folder and the
// shell's openings recorded.
#include "appdata/GTApplicationData.h"
#include "appdata/GTDocumentOperations.h"
#include "appdata/GTReportWizardData.h"
#include "appdata/NBDialogFactory.h"
#include "dialogs/common/GTDialogRegistration.h"
#include "dialogs/common/GTPropertyPage.h"
#include "dialogs/reports/GTReportSheet.h"
#include "format/NBStringResDecoder.h"
#include "kernel/QNText.h"
#include "model/GTResource.h"
#include "model/GTResourceManager.h"
#include "reports/GTRParam.h"
#include "reports/GTRParamManager.h"
#include "reports/GTReport.h"
#include "reports/GTReportManager.h"
#include "tests/dialogs/DialogScript.h"
#include "tests/model/DocumentWorkspace.h"
#include "tests/reports/ReportFixture.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QWizard>
#include <gtest/gtest.h>

#include <filesystem>

namespace reports_dialog_test {

using Strings = std::vector<std::string>;

// Sends a real mouse click, which a disabled control would silently ignore; hence the check that
// it is enabled. A failed assertion ends only this helper.
void ClickOn(QWidget* control)
{
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->isEnabled());
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

// A real click on a tree entry.
void ClickItem(QTreeWidget& tree, QTreeWidgetItem* item)
{
    ASSERT_NE(item, nullptr);
    // The item's rectangle is in viewport coordinates, so an entry scrolled out of view would be
    // missed by the click.
    tree.scrollToItem(item);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(item).center());
}

// Toggles a list entry's check box with the space key.
void ToggleRow(QListWidget& list, int row)
{
    list.setFocus();
    // The space key acts on the current row, so the row must be chosen first.
    list.setCurrentRow(row);
    QTest::keyClick(&list, Qt::Key_Space);
}

// Uses EXPECT because the fatal assertions need a function returning void.
QWizard& WizardOf(QDialog& d)
{
    auto* wizard = qobject_cast<QWizard*>(&d);
    EXPECT_NE(wizard, nullptr) << d.windowTitle().toStdString();
    return *wizard;
}

// Finds the button by its role, so the test does not depend on its caption.
void Press(QWizard& wizard, QWizard::WizardButton which)
{
    ClickOn(wizard.button(which));
}

// A document with two projects and two workers, wired to the real dialogs through the factory. The
// decoder and the recording opener are declared before the operations that take them, so they also
// outlive them.
struct ReportsDialog : ::testing::Test {
    qn::test::TempDir dir;
    qn::test::TestApplicationSettings settings;
    CNBStringResDecoder decoder;
    qn::test::RecordingShellOpener opener;
    CGTDocumentOperations operations{qn::Utf8ToUtf16(dir.path().string()), &opener, decoder};
    CGTApplicationData application{false};
    CNBDialogFactory factory;
    CGTDialogViews views;
    DocumentWorkspace w{settings};
    qn::CGTReportManager* manager = nullptr;
    // A fixed start keeps the runs independent of the machine's time. The clock adds one before it
    // returns, so the first reading is one second later.
    std::time_t now = 1767225600;

    ReportsDialog()
    {
        // The dialogs are registered in the factory before it is connected to the document's
        // operations, and the document gets those operations last. Its Reports command then
        // reaches the dialogs by this route.
        RegisterDialogs(factory, views, GetProgramDialogMakers(application));
        ConnectDocumentDialogs(operations, factory);
        w.doc->SetOperations(&operations);
        // Each chain makes a project of its own. The loop below names the first Alpha and the
        // second Beta, and the project page is expected to list exactly these two.
        w.AddChain({u"a1", u"a2"});
        w.AddChain({u"b1"});
        auto& people = w.Manager<CGTResourceManager>(kGTClassResourceManager);
        {
            // The block ends the update before the report manager is fetched.
            CQNUpdateBracket<CQNKernel> update(w.kernel());
            int i = 0;
            for (auto it = w.projects().GetProjects(); !it.IsEnd(); it.Next(), ++i)
                it.GetCurrent()->SetName(i == 0 ? u"Alpha" : u"Beta");
            people.AddResource(GTResourceWorker, false)->SetName(u"Ann");
            people.AddResource(GTResourceWorker, false)->SetName(u"Bob");
        }
        manager = operations.GetReportManager(*w.doc);
        // Each run a second later, so no file is written over.
        manager->SetClock([this] { return ++now; });
    }
    // Releases what the operations hold for the document while both still exist; the members are
    // destroyed only after this body.
    ~ReportsDialog() override { operations.ReleaseDocument(*w.doc); }

    // Dereferenced unchecked, so it is for use only while the wizard controller has its sheet as
    // its dialog.
    CGTReportSheet& Sheet() { return *dynamic_cast<CGTReportSheet*>(factory.GetController(GTDlgReportWizard)->GetDialog()); }
    Strings Files() const
    {
        Strings names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        // A directory is read in no particular order, so the names are sorted to be comparable.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The report entry named so in the dialog's tree.
    static QTreeWidgetItem* Entry(QTreeWidget& tree, const QString& name)
    {
        // Reports sit below their groups, so the search has to be recursive. Where several entries
        // share a name, the first is taken.
        const auto found = tree.findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // In the Reports dialog: picks the report and the format, presses Generate.
    static void Generate(QDialog& d, const QString& report, int format)
    {
        auto* tree = d.findChild<QTreeWidget*>();
        ClickItem(*tree, Entry(*tree, report));
        auto* formats = d.findChild<QComboBox*>();
        formats->setFocus();
        // Steps with the arrow keys as a user would: from index 0 to index 2 takes two presses of
        // Down, and back again two of Up. The format must exist in the list, or the loop would not
        // end.
        while (formats->currentIndex() != format)
            QTest::keyClick(formats, formats->currentIndex() < format ? Qt::Key_Down : Qt::Key_Up);
        ClickOn(FindButton(d, "Generate..."));
    }
    // In the wizard: Next to the last page, then Finish.
    static void Finish(QDialog& d)
    {
        // Takes only the dialog, so it can be handed to the script as a step without a lambda
        // around it.
        QWizard& wizard = WizardOf(d);
        // Works for any number of pages, since Next is hidden on the last one.
        while (wizard.button(QWizard::NextButton)->isVisible())
            Press(wizard, QWizard::NextButton);
        Press(wizard, QWizard::FinishButton);
    }
    // The name is read from report 2 itself, so the tests hold no copy of its wording.
    std::string AllTasks() { return qn::Utf16ToUtf8(manager->GetReport(2)->GetName()); }
};

TEST_F(ReportsDialog, ListsTheGroupsReversedAndGeneratesIntoEachFormat)
{
    const QString allTasks = QString::fromStdString(AllTasks());
    DialogScript script;
    // This step is still running when the later ones are used: each Generate opens a wizard inside
    // it, and that wizard takes the next step in the queue. The steps must therefore stand in the
    // order in which the windows open.
    script.Then([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Reports");
        auto* tree = d.findChild<QTreeWidget*>();
        ASSERT_EQ(tree->topLevelItemCount(), manager->GetGroupCount());
        // The last group on top and selected; a group cannot be generated.
        const QString last = QString::fromStdU16String(manager->GetGroup(manager->GetGroupCount() - 1)->GetName());
        EXPECT_EQ(tree->topLevelItem(0)->text(0), last);
        EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
        // The current entry is a group at this point, which is why the button is still disabled.
        EXPECT_FALSE(FindButton(d, "Generate...")->isEnabled());
        auto* formats = d.findChild<QComboBox*>();
        EXPECT_EQ(formats->currentText(), "HTML");
        ASSERT_EQ(formats->count(), 3);
        // Report 1 is no entry; the reports of a group are reversed too.
        EXPECT_TRUE(tree->findItems(QString::fromStdU16String(manager->GetReport(1)->GetName()),
                                    Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
        // With both levels reversed, the first report of the first group ends up as the last child
        // of the last top-level entry.
        QTreeWidgetItem* tasks = tree->topLevelItem(tree->topLevelItemCount() - 1);
        EXPECT_EQ(tasks->child(tasks->childCount() - 1)->text(0), allTasks);

        ClickItem(*tree, Entry(*tree, allTasks));
        EXPECT_TRUE(FindButton(d, "Generate...")->isEnabled());
        const auto labels = d.findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](QLabel* l) {
            return l->text() == QString::fromStdU16String(manager->GetReport(2)->GetDescription());
        }));
        SaveScreenshot(d, "reports-dialog");
        Generate(d, allTasks, 0);
        Generate(d, allTasks, 1);
        Generate(d, allTasks, 2);
        // Still open after three runs.
        EXPECT_TRUE(d.isVisible());
        ClickOn(FindButton(d, "Close"));
    });
    script.Then(Finish);
    script.Then(Finish);
    script.AnswerBox(QMessageBox::Yes); // RTF asks first
    script.Then(Finish);
    // Blocks until Close is clicked, so all the steps and the box answer are queued before it.
    w.doc->OnReports();

    const Strings files = Files();
    // One file for each run: the clock moves on between them, so the names differ.
    ASSERT_EQ(files.size(), 3u);
    Strings extensions;
    // The opener's calls keep the order of the runs, unlike the sorted file names.
    for (const auto& call : opener.calls)
        extensions.push_back(call.path.extension().string());
    EXPECT_EQ(extensions, (Strings{".html", ".xls", ".rtf"}));
    for (const auto& call : opener.calls)
        EXPECT_TRUE(std::filesystem::exists(call.path)) << call.path;
    // The format of the last finished run is the one the manager keeps.
    EXPECT_EQ(manager->GetOutputKind(), qn::INBROutput::kRtf);
}

TEST_F(ReportsDialog, NoFileWithoutAYesToRtfOrAFinishedWizard)
{
    const QString allTasks = QString::fromStdString(AllTasks());
    // A starting value other than the two formats tried first, so that a change made by either
    // abandoned run can be noticed.
    manager->SetOutputKind(qn::INBROutput::kExcel);
    DialogScript script;
    script.Then([&](QDialog& d) {
        Generate(d, allTasks, 2); // RTF: No ends it
        Generate(d, allTasks, 0); // the wizard cancelled
        Generate(d, allTasks, 1); // the wizard closed by Escape
        ClickOn(FindButton(d, "Close"));
    });
    script.AnswerBox(QMessageBox::No);
    // Three runs need only two wizard steps, because the No to RTF ends the first run before a
    // wizard opens.
    script.Then([](QDialog& d) { Press(WizardOf(d), QWizard::CancelButton); });
    script.Then([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    w.doc->OnReports();
    EXPECT_EQ(Files(), Strings{});
    EXPECT_TRUE(opener.calls.empty());
    EXPECT_EQ(manager->GetOutputKind(), qn::INBROutput::kExcel);
    // The single box is the RTF question; giving up the wizard brings no message.
    EXPECT_EQ(script.Boxes().size(), 1u);
}

TEST_F(ReportsDialog, ARunThatWritesNothingSaysWhereAndStaysOpen)
{
    const QString allTasks = QString::fromStdString(AllTasks());
    // Only named, not created, so writing the report there has to fail.
    const std::filesystem::path missing = dir / "gone";
    manager->SetReportFolder(qn::Utf8ToUtf16(missing.string()));
    DialogScript script;
    script.Then([&](QDialog& d) {
        Generate(d, allTasks, 0);
        EXPECT_TRUE(d.isVisible());
        ClickOn(FindButton(d, "Close"));
    });
    // The wizard still finishes normally; the failure shows only afterwards, when the file is
    // written, and the answer below is for that message.
    script.Then(Finish);
    script.AnswerBox(QMessageBox::Ok);
    w.doc->OnReports();
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_TRUE(script.Boxes()[0].contains(QString::fromStdString(missing.string()))) << script.Boxes()[0].toStdString();
    EXPECT_TRUE(opener.calls.empty());
}

TEST_F(ReportsDialog, AReportNoProgramCanShowIsStillReportedAsWrittenWithItsPath)
{
    const QString allTasks = QString::fromStdString(AllTasks());
    // The recorder now reports that opening failed, although the file has been written.
    opener.accept = false;
    DialogScript script;
    script.Then([&](QDialog& d) {
        Generate(d, allTasks, 0);
        ClickOn(FindButton(d, "Close"));
    });
    script.Then(Finish);
    script.AnswerBox(QMessageBox::Ok);
    w.doc->OnReports();
    ASSERT_EQ(Files().size(), 1u);
    ASSERT_EQ(script.Boxes().size(), 1u);
    const std::string told = script.Boxes()[0].toStdString();
    // The message must quote the full path, folder and file name together, so that the user can
    // find the report without a program to show it.
    EXPECT_NE(told.find("was written to \"" + (dir / Files()[0]).string() + "\""), std::string::npos) << told;
    EXPECT_NE(told.find("No program is set up to show it."), std::string::npos) << told;
    // Guards against the wording for a failed write, which would be untrue here.
    EXPECT_EQ(told.find("could not"), std::string::npos) << told;
}

TEST_F(ReportsDialog, WizardPagesFollowEachReportsParameters)
{
    const QString C = "Column list", P = "Select Project(s)", R = "Select Resource(s)", D = "Period of date",
                  I = "Time interval", L = "Level tasks";
    // Indexed by report id. Ids start at 1, so entry 0 is an empty filler. Report 12, for example,
    // shows period, interval, level and projects, in that order.
    const std::vector<QStringList> pages = {
        {},           {C, P, R, D}, {P, C},       {D, P, C}, {P, C}, {D, P, C}, {P, C}, {D, P, C}, {P, C},
        {D, P, C},    {P, C},       {P, R, C, D}, {D, I, L, P}, {P},  {D, I, P}, {D, I, P}, {D, C},
    };
    auto* wizard = factory.Get<CGTReportWizardDlgController>(GTDlgReportWizard);
    for (int id = 1; id <= 16; ++id) {
        SCOPED_TRACE(id);
        // The same wizard controller serves all reports; the parameters set here decide which
        // pages the next showing has.
        wizard->SetParamManager(manager->GetReport(id)->GetParamManager(), &w.kernel());
        QStringList shown;
        DialogScript script;
        script.Then([&](QDialog& d) {
            QWizard& window = WizardOf(d);
            // Notes the caption and checks the page before looking at Next, so the last page is
            // checked too.
            for (;;) {
                shown << Sheet().GetPage(Sheet().GetActiveIndex())->GetCaption();
                if (shown.back() == P) {
                    // Only the resource-by-period reports may be divided, and are by default.
                    QAbstractButton* divide = FindButton(*window.currentPage(), "Divide report by projects");
                    const bool byPeriod = id == 14 || id == 15;
                    EXPECT_EQ(divide->isEnabled(), byPeriod);
                    EXPECT_EQ(divide->isChecked(), byPeriod);
                }
                // Back everywhere but on the first page; Finish only on the last.
                EXPECT_EQ(window.button(QWizard::BackButton)->isEnabled(), shown.size() > 1);
                if (!window.button(QWizard::NextButton)->isVisible())
                    break;
                Press(window, QWizard::NextButton);
            }
            EXPECT_TRUE(window.button(QWizard::FinishButton)->isVisible());
            // Cancelling keeps the walk from changing the report's parameters.
            Press(window, QWizard::CancelButton);
        });
        EXPECT_EQ(wizard->ShowModal(), 0);
        EXPECT_FALSE(wizard->IsApplied());
        EXPECT_EQ(shown, pages[std::size_t(id)]);
    }
}

TEST_F(ReportsDialog, WizardKeepsEditsAcrossPagesAndCancelKeepsTheParameters)
{
    // All tasks: projects, then columns.
    qn::IGTReport& report = *manager->GetReport(2);
    auto* projects = dynamic_cast<qn::IGTRParamProjects*>(report.GetParamManager()->Find(qn::kGTRParamProjects));
    auto* columns = dynamic_cast<qn::IGTRParamColums*>(report.GetParamManager()->Find(qn::kGTRParamColumns));
    // Taken before either showing, as the measure for both outcomes.
    const int shownBefore = columns->CountShown();
    auto* wizard = factory.Get<CGTReportWizardDlgController>(GTDlgReportWizard);
    // Reads the stored ids anew at each call. An empty list goes together with both projects
    // checked on the page.
    auto projectIds = [&] {
        std::vector<std::int32_t> ids;
        for (int i = 0; i < projects->GetCount(); ++i)
            ids.push_back(projects->GetAt(i));
        return ids;
    };

    // Cancel has to come first: it leaves the parameters alone, so the finishing run starts from
    // the same state and the same checks hold for both.
    for (bool finish : {false, true}) {
        SCOPED_TRACE(finish ? "finish" : "cancel");
        wizard->SetParamManager(report.GetParamManager(), &w.kernel());
        DialogScript script;
        script.Then([&](QDialog& d) {
            QWizard& window = WizardOf(d);
            // Used again after Next and Back, which relies on the wizard keeping its pages while
            // it is open.
            auto* list = window.currentPage()->findChild<QListWidget*>();
            ASSERT_EQ(list->count(), 2);
            EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
            EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
            // "Divide report by projects" is a period report's choice only.
            EXPECT_FALSE(FindButton(*window.currentPage(), "Divide report by projects")->isEnabled());
            ToggleRow(*list, 0);
            ToggleRow(*list, 1); // the last checked one stays checked
            EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
            EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
            Press(window, QWizard::NextButton);
            auto* shown = window.currentPage()->findChild<QListWidget*>();
            auto* sort = window.currentPage()->findChild<QComboBox*>();
            EXPECT_EQ(sort->itemText(0), "-----");
            EXPECT_EQ(sort->findText("#"), -1);
            // Flips the first column, whatever its stored state is.
            ToggleRow(*shown, 0);
            Press(window, QWizard::BackButton);
            EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
            Press(window, QWizard::NextButton);
            // The parameter itself is unchanged until Finish, so the box on the page must show the
            // opposite of what is stored.
            EXPECT_EQ(shown->item(0)->checkState(), columns->GetAt(0)->IsShown() ? Qt::Unchecked : Qt::Checked);
            SaveScreenshot(d, "wizard-columns");
            Press(window, finish ? QWizard::FinishButton : QWizard::CancelButton);
        });
        wizard->ShowModal();
        EXPECT_EQ(wizard->IsApplied(), finish);
        if (finish) {
            // Alpha was unchecked, so only the id of the project at index 1 is stored.
            EXPECT_EQ(projectIds(), std::vector<std::int32_t>{w.projects().GetProjectAt(1)->GetID()});
            // Exactly one column was flipped, so the count must differ, in whichever direction.
            EXPECT_NE(columns->CountShown(), shownBefore);
        } else {
            EXPECT_EQ(projectIds(), std::vector<std::int32_t>{});
            EXPECT_EQ(columns->CountShown(), shownBefore);
        }
    }
}

TEST_F(ReportsDialog, APeriodPageVisitKeepsTheTimesOfUnchangedDates)
{
    // Cash flow on tasks: period, interval, level, projects.
    qn::IGTReport& report = *manager->GetReport(12);
    // The times are doubles with the day in the whole part and the time of day in the fraction:
    // 46000.25 is six in the morning of 9 December 2025, and 46003.75 is six in the evening three
    // days later.
    auto* period = dynamic_cast<qn::IGTRParamDatePeriod*>(report.GetParamManager()->Find(qn::kGTRParamDatePeriod));
    auto* wizard = factory.Get<CGTReportWizardDlgController>(GTDlgReportWizard);
    // A date changed on the page loses its time, so 46000.25 moved by a day becomes 46001 and not
    // 46001.25. The finish date is not touched and keeps its .75.
    const struct Case {
        const char* name;
        int beginDays; // days the begin date is moved on the page
        double start, finish;
    } cases[] = {
        {"untouched", 0, 46000.25, 46003.75},
        {"begin moved a day", 1, 46001, 46003.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Finishing writes into these parameters, so both are set again for each case.
        period->SetStart(46000.25);
        period->SetFinish(46003.75);
        wizard->SetParamManager(report.GetParamManager(), &w.kernel());
        DialogScript script;
        script.Then([&](QDialog& d) {
            QWizard& window = WizardOf(d);
            // The first date field found on the page is the one for the beginning, as the check of
            // its date confirms.
            auto* begin = window.currentPage()->findChild<QDateEdit*>();
            ASSERT_NE(begin, nullptr);
            EXPECT_EQ(begin->date(), QDate(2025, 12, 9));
            begin->setFocus();
            // Makes each press of Up add one day, not a month or a year.
            begin->setCurrentSection(QDateTimeEdit::DaySection);
            for (int i = 0; i < c.beginDays; ++i)
                QTest::keyClick(begin, Qt::Key_Up);
            // Goes through the remaining pages as well, since the period is stored only when the
            // wizard is finished.
            Finish(d);
        });
        wizard->ShowModal();
        EXPECT_TRUE(wizard->IsApplied());
        EXPECT_DOUBLE_EQ(period->GetStart(), c.start);
        EXPECT_DOUBLE_EQ(period->GetFinish(), c.finish);
    }
}

// Holds no expectations of its own; it walks the wizard and leaves pictures to look at.
TEST_F(ReportsDialog, ScreenshotsOfEveryPageKind)
{
    auto* wizard = factory.Get<CGTReportWizardDlgController>(GTDlgReportWizard);
    // Resources and columns, then period, interval and level.
    for (int id : {11, 12}) {
        wizard->SetParamManager(manager->GetReport(id)->GetParamManager(), &w.kernel());
        DialogScript script;
        script.Then([&](QDialog& d) {
            QWizard& window = WizardOf(d);
            // The page number becomes part of the picture's name, from wizard-11-0 upwards, so no
            // picture replaces another.
            for (int page = 0;; ++page) {
                SaveScreenshot(d, "wizard-" + std::to_string(id) + "-" + std::to_string(page));
                if (!window.button(QWizard::NextButton)->isVisible())
                    break;
                Press(window, QWizard::NextButton);
            }
            // Leaves the parameters as they were for the next report.
            Press(window, QWizard::CancelButton);
        });
        wizard->ShowModal();
    }
}

} // namespace reports_dialog_test
