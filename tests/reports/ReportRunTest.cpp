/*
 * Covers what reports say about their parameters and what a run produces: a file in the report
 * folder, named from the short name and a time stamp, which the shell opener is then asked to
 * open. Runs go through the manager, which supplies the writer, the folder and the clock, so the
 * tests change those and look at the files and at the recorded open calls. Other tests skip the
 * file and read the report store directly after the header or the body has been generated into it.
 */
#include "reports/GTRParamFactory.h"
#include "reports/NBROutputHTML.h"
#include "tests/reports/ReportWorkspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace qn::test {
namespace {

using ReportParams = ReportWorkspace;
using ReportRun = ReportWorkspace;

// A day number whose fraction is the time of day, so adding 0.75 means 18:00 on the same date.
constexpr double k2026Dec14 = 46370.0;

// A summary is the one-line text of a parameter's current state. Four parameters come from report
// 1; the interval and the level come straight from the factory.
TEST_F(ReportParams, SummariesOfEveryKind)
{
    IGTReport& report = *m_manager.GetReport(1);
    CGTProject* alpha = AddProject(u"Alpha");
    CGTProject* beta = AddProject(u"Beta");
    m_resources.names = {{501, u"Ann"}, {502, u"Bob"}};
    CGTRParamFactory& factory = *m_manager.GetParamFactory();

    auto* columns = Param<IGTRParamColums>(report, kGTRParamColumns);
    EXPECT_EQ(columns->GetSummary(), u"Column1; Column2; Column3; Column4");
    // Hidden columns drop out of the summary together with their separator, so hiding positions 0
    // and 2 leaves the second and fourth names.
    columns->GetAt(0)->SetShown(false);
    columns->GetAt(2)->SetShown(false);
    EXPECT_EQ(columns->GetSummary(), u"Column2; Column4");

    // An id that leads nowhere leaves no separator behind, first or in the middle.
    auto* projects = Param<IGTRParamProjects>(report, kGTRParamProjects);
    for (std::int32_t id : {alpha->GetID() + 100000, alpha->GetID(), alpha->GetID() + 100001, beta->GetID()})
        projects->Add(id);
    EXPECT_EQ(projects->GetSummary(), u"Alpha; Beta");

    auto* resources = Param<IGTRParamResources>(report, kGTRParamResources);
    // 499 has no name and is left out. The others appear in the order in which they were added,
    // not by id or by name.
    for (std::int32_t id : {499, 502, 501})
        resources->Add(id);
    EXPECT_EQ(resources->GetSummary(), u"Bob; Ann");

    auto* period = Param<IGTRParamDatePeriod>(report, kGTRParamDatePeriod);
    // The start is later in the day than the finish, yet the summary shows only dates, so both
    // ends read the same. Unlike a period label, the summary does not shorten a single day to one
    // date.
    period->SetStart(k2026Dec14 + 0.75);
    period->SetFinish(k2026Dec14);
    EXPECT_EQ(period->GetSummary(), u"2026-12-14 - 2026-12-14");
    // 18 days after 14 December is 1 January, which takes the range over the year end.
    period->SetFinish(k2026Dec14 + 18);
    EXPECT_EQ(period->GetSummary(), u"2026-12-14 - 2027-01-01");

    auto* interval = dynamic_cast<IGTRParamTimeInterval*>(factory.CreateParam(kGTRParamTimeInterval));
    auto* level = dynamic_cast<IGTRParamLevelTasks*>(factory.CreateParam(kGTRParamLevelTasks));
    // One value drives both parameters. The intervals run from 0 to 5 and the levels from 0 to 4,
    // so 5 gives "Years" but no level; values outside a range give an empty summary.
    struct Case {
        int value;
        const char16_t* interval;
        const char16_t* level;
    } const cases[] = {
        {-1, u"", u""},          {0, u"Days", u"Projects only"}, {1, u"Weeks", u"Level 1"},
        {2, u"Months", u"Level 2"}, {3, u"Quarters", u"Level 3"}, {4, u"Half Years", u"All tasks"},
        {5, u"Years", u""},      {6, u"", u""},
    };
    for (const Case& c : cases) {
        interval->SetInterval(c.value);
        level->SetLevel(c.value);
        EXPECT_EQ(interval->GetSummary(), c.interval) << c.value;
        EXPECT_EQ(level->GetSummary(), c.level) << c.value;
    }
}

TEST_F(ReportRun, WritesTheFileInTheFolderAndOpensIt)
{
    CGTProject* project = AddProject(u"Alpha");
    Add(project->GetSummary(), u"Design");
    IGTReport& report = Report(2, {project});
    ASSERT_TRUE(report.Run());

    const auto files = WrittenFiles();
    ASSERT_EQ(files.size(), 1u);
    // The stamp has fourteen digits, "20" and twelve more. Only its shape is checked, since this
    // test sets no clock of its own.
    EXPECT_TRUE(std::regex_match(files[0].filename().string(), std::regex(R"(all_tasks_20\d{12}\.html)")))
        << files[0];
    ASSERT_EQ(m_opener.calls.size(), 1u);
    EXPECT_EQ(m_opener.calls[0].path, files[0]);
    EXPECT_EQ(m_opener.calls[0].verb, ENBRShellVerb::Open);
    const std::string page = ReadFileBytes(files[0]);
    EXPECT_NE(page.find("Design"), std::string::npos);
    // The parameter header is part of the written page, not only the task list.
    EXPECT_NE(page.find("Projects parameter: "), std::string::npos);
}

TEST_F(ReportRun, TheManagersClockStampsTheFile)
{
    CGTProject* project = AddProject(u"Alpha");
    Add(project->GetSummary(), u"Design");
    IGTReport& report = Report(2, {project});
    std::time_t now = 1767225600; // 2026-01-01 00:00:00 UTC
    // The lambda refers to the local variable, so adding to it moves the manager's clock. The
    // variable must therefore outlive the last run.
    m_manager.SetClock([&now] { return now; });
    ASSERT_TRUE(report.Run());
    now += 1;
    ASSERT_TRUE(report.Run());
    // The same second again names the same file.
    ASSERT_TRUE(report.Run());
    std::vector<std::string> names;
    for (const auto& file : WrittenFiles())
        names.push_back(file.filename().string());
    // Sorting keeps the comparison independent of the order in which the files are listed.
    std::sort(names.begin(), names.end());
    // Three runs leave two files, because the last one wrote over the file of the same second. The
    // opener was still asked three times, once for each run.
    EXPECT_EQ(names, (std::vector<std::string>{"all_tasks_20260101000000.html", "all_tasks_20260101000001.html"}));
    EXPECT_EQ(m_opener.calls.size(), 3u);
}

TEST_F(ReportRun, EachWriterAddsItsExtension)
{
    CGTProject* project = AddProject(u"Alpha");
    Add(project->GetSummary(), u"Design");
    IGTReport& report = Report(2, {project});
    // The report object stays the same while the kind changes between runs, so the writer has to
    // be looked up anew at each run.
    for (int kind : {INBROutput::kExcel, INBROutput::kRtf}) {
        m_manager.SetOutputKind(kind);
        ASSERT_TRUE(report.Run()) << kind;
    }
    ASSERT_EQ(m_opener.calls.size(), 2u);
    EXPECT_EQ(m_opener.calls[0].path.extension(), ".xls");
    EXPECT_EQ(m_opener.calls[1].path.extension(), ".rtf");
}

TEST_F(ReportRun, FailsAndOpensNothingWhenNothingCanBeWritten)
{
    IGTReport& report = *m_manager.GetReport(2);
    // Each case spoils one condition and keeps the other usable, so a failed run can be put down
    // to that condition.
    struct Case {
        const char* name;
        int kind;
        std::u16string folder;
    } const cases[] = {
        {"no writer for the kind", 0, Utf8ToUtf16(m_dir.path().string())},
        {"folder missing", INBROutput::kHtml, Utf8ToUtf16((m_dir / "missing").string())},
        {"no folder given", INBROutput::kHtml, u""},
    };
    for (const Case& c : cases) {
        m_manager.SetOutputKind(c.kind);
        m_manager.SetReportFolder(c.folder);
        EXPECT_FALSE(report.Run()) << c.name;
    }
    // Checked once after the loop, so these lines cover all three cases together.
    EXPECT_TRUE(m_opener.calls.empty());
    EXPECT_TRUE(WrittenFiles().empty());
}

TEST_F(ReportRun, ShortNameStaysInsideTheFolder)
{
    // Separators and runs of dots are removed and the rest is joined up: "../../etc/passwd"
    // becomes "etcpasswd". When nothing remains, as with "/", the stem falls back to "report".
    struct Case {
        const char16_t* shortName;
        const char16_t* stem;
    } const cases[] = {
        {u"all_tasks", u"all_tasks"},
        {u"../../etc/passwd", u"etcpasswd"},
        {u"..\\up", u"up"},
        {u"a....b", u"ab"},
        {u"/", u"report"},
        {u"", u"report"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGTReport::SafeFileStem(c.shortName), c.stem) << Utf16ToUtf8(c.shortName);

    // A cast to a reference throws if the report is of another class, so the test fails here
    // instead of going on with a null pointer.
    auto& report = dynamic_cast<CGTReport&>(*m_manager.GetReport(2));
    report.SetShortName(u"../escape");
    const std::time_t moment = 1797255045; // 2026-12-14 13:30:45 UTC
    // The stamp is the moment in UTC, giving 20261214133045. The name has no extension yet; the
    // writer adds its own.
    EXPECT_EQ(report.MakeFileName(moment), m_dir.path() / "escape_20261214133045");
}

TEST_F(ReportRun, HeaderListsNameAndParameters)
{
    CGTProject* project = AddProject(u"Alpha");
    IGTReport& report = Report(2, {project});
    auto& base = dynamic_cast<CGTReport&>(report);
    INBRReportStoreManager& store = *m_manager.GetReportStore();
    store.Clear();
    base.AddReportHeader(store);
    INBRRoot& root = *store.GetRoot();
    // The header puts four objects in the root: the heading, a blank text, the parameter table and
    // another blank text. Whatever a report generates afterwards follows them.
    ASSERT_EQ(root.GetCount(), 4);
    EXPECT_EQ(root.GetAt(0)->AsText()->GetText(), u"All tasks");
    EXPECT_EQ(root.GetAt(0)->AsText()->GetHeading(), 2);
    EXPECT_EQ(root.GetAt(1)->AsText()->GetText(), u" ");
    INBRTable& table = *root.GetAt(2)->AsTable();
    EXPECT_EQ(table.GetBorder(), 0);
    // One row for each parameter of report 2, projects first and then columns.
    ASSERT_EQ(table.GetRowCount(), 2);
    EXPECT_EQ(table.GetRow(0)->GetCell(0)->GetText(), u"Projects parameter: ");
    EXPECT_TRUE(table.GetRow(0)->GetCell(0)->GetFirstText()->GetBold());
    EXPECT_EQ(table.GetRow(0)->GetCell(1)->GetText(), u" - Alpha");
    EXPECT_EQ(table.GetRow(1)->GetCell(1)->GetFirstText()->GetSize(), 2);
    EXPECT_EQ(root.GetAt(3)->AsText()->GetText(), u" ");
}

TEST_F(ReportRun, ParameterListingShowsWhatTheParametersHold)
{
    CGTProject* project = AddProject(u"Alpha");
    m_resources.names = {{501, u"Ann"}};
    IGTReport& report = Report(1, {project});
    // An id with no project behind it. The summary would skip it without a trace, but this listing
    // prints a line for it, and the same goes for resource 777 below.
    Param<IGTRParamProjects>(report, kGTRParamProjects)->Add(project->GetID() + 100000);
    Param<IGTRParamResources>(report, kGTRParamResources)->Add(501);
    Param<IGTRParamResources>(report, kGTRParamResources)->Add(777);
    Param<IGTRParamDatePeriod>(report, kGTRParamDatePeriod)->SetStart(k2026Dec14);
    Param<IGTRParamDatePeriod>(report, kGTRParamDatePeriod)->SetFinish(k2026Dec14 + 1);

    INBRReportStoreManager& store = *m_manager.GetReportStore();
    store.Clear();
    report.Generate(store);
    // The listing is spread over several texts in the root, so they are joined before comparing.
    // AsText is used unchecked because report 1 puts only texts there.
    std::u16string text;
    for (int i = 0; i < store.GetRoot()->GetCount(); ++i)
        text += store.GetRoot()->GetAt(i)->AsText()->GetText();
    const std::u16string dashes(66, u'-');
    EXPECT_EQ(text, dashes + u"\n------ Column parameters:\nX Column1\nX Column2\nX Column3\nX Column4\nUnsorted\nDescent: -\n"
                        u"\n" + dashes + u"\n------ Projects:\nAlpha\npPrj == NULL!!!\n"
                        u"\n" + dashes + u"\n------ Resources:\nAnn\npRes == NULL!!!\n"
                        u"\n" + dashes + u"\n------ DatePeriod:\nMonday, 14 December 2026\nTuesday, 15 December 2026\n");

    auto* columns = Param<IGTRParamColums>(report, kGTRParamColumns);
    columns->GetAt(1)->SetShown(false);
    columns->SetSortColumn(2);
    columns->SetDescending(true);
    // Without this the second listing would be added behind the first, and the joined text would
    // hold both.
    store.Clear();
    report.Generate(store);
    text.clear();
    for (int i = 0; i < store.GetRoot()->GetCount(); ++i)
        text += store.GetRoot()->GetAt(i)->AsText()->GetText();
    // A hidden column keeps its line and changes its mark from X to a dash. Sort position 2 is
    // shown by name, which is Column3 because positions start at 0.
    EXPECT_NE(text.find(u"X Column1\n- Column2\nX Column3\nX Column4\nSorted by: Column3\nDescent: X\n"), std::u16string::npos);
}

} // namespace
} // namespace qn::test
