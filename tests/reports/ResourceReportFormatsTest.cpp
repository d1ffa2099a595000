// Reports 11 to 16 written in all three formats and read back by independent readers: lxml for
// the page, unrtf for the RTF document, the record walk and xlrd for the workbook.

#include "tests/reports/BiffWalk.h"
#include "tests/reports/PythonWorkbookReader.h"
#include "tests/reports/ResourceReportFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qn::test {
namespace {

class ResourceReportFiles : public ResourceReports {
protected:
    ResourceReportFiles()
    {
        // Gives Design some progress before any report runs.
        design->SetComplete(0.5);
        Assign(kAnn, design, 100, kSunday + 1, kSunday + 6, 100);
        Assign(kAnn, build, 100, kSunday + 8, kSunday + 13, 100);
        Assign(kBob, test, 100, kSunday + 1, kSunday + 4, 50);
        Assign(kCement, pack, 3, kSunday + 8, kSunday + 11, 30, 0.0);
        m_resources.overloads.push_back({kAnn, {kSunday + 2, kSunday + 3}});
        // The double reports an overload only for units above 1, so the 1.5 makes Ann appear in
        // report 16. It is entered as 1.0 from Design plus 0.5 from Build, although the assignment
        // spans of the two do not meet.
        m_resources.loads[kAnn] = {{kSunday + 2, kSunday + 3, 1.5, {{design, 1.0}, {build, 0.5}}}};
        // The summary needs its own entry, since the double does not add up subtasks: 12 days at
        // 100 cost and 10 base cost.
        m_resources.taskCosts[alpha->GetSummary()] = {kSunday + 1, kSunday + 13, 100, 10};
        m_resources.taskCosts[design] = {kSunday + 1, kSunday + 6, 100, 10};
        for (int id = 11; id <= 16; ++id) {
            IGTReport& report = Report(id, {alpha});
            // The reports differ in the parameters they take, so each one is probed and set only
            // where it exists.
            if (auto* period = Param<IGTRParamDatePeriod>(report, kGTRParamDatePeriod)) {
                period->SetStart(kSunday);
                period->SetFinish(kSunday + 13);
            }
            if (auto* interval = Param<IGTRParamTimeInterval>(report, kGTRParamTimeInterval))
                interval->SetInterval(1);
            if (auto* level = Param<IGTRParamLevelTasks>(report, kGTRParamLevelTasks))
                level->SetLevel(4);
            if (auto* resources = Param<IGTRParamResources>(report, kGTRParamResources))
                for (std::int32_t r : {kAnn, kCement})
                    resources->Add(r);
        }
    }

    std::filesystem::path RunAs(int id, int kind)
    {
        m_manager.SetOutputKind(kind);
        // A failed run is recorded but does not stop the helper. The path comes from the opener's
        // latest call, or is empty when nothing was ever opened.
        EXPECT_TRUE(m_manager.GetReport(id)->Run()) << id;
        return m_opener.calls.empty() ? std::filesystem::path() : m_opener.calls.back().path;
    }

    struct Expected {
        int id;
        std::vector<std::string> texts;
    };
    // Texts that must appear somewhere in each report's output. Their position is not checked, so
    // these tests show that the content survives each format, not how it is laid out.
    const std::vector<Expected> m_expected = {
        {11, {"Alpha", "Ann", "Design", "Build", "Cement", "Task Name"}},
        {12, {"Alpha", "Design", "Pack", "Base Cost", "Total"}},
        {13, {"Alpha", "Inserted projects", "Resources (workers)", "Cement"}},
        {14, {"Ann", "Design", "Build", "Total"}},
        {15, {"Ann", "Cement", "Pack", "Total"}},
        {16, {"Ann", "Design", "Build", "Alpha"}},
    };
};

TEST_F(ResourceReportFiles, PagesParseAsHtmlWithTheirCells)
{
    if (!HaveProgram("/usr/bin/python3") || RunCommand("/usr/bin/python3 -c 'import lxml.html'") != 0)
        GTEST_SKIP() << "python3-lxml is not installed";
    const std::filesystem::path py = m_dir.path() / "cells.py";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before Python is started.
    std::ofstream(py) << "import sys, lxml.html\n"
                         "doc = lxml.html.parse(sys.argv[1]).getroot()\n"
                         "for td in doc.iter('td'):\n"
                         "    print(td.text_content().strip())\n";
    for (const Expected& e : m_expected) {
        const std::filesystem::path page = RunAs(e.id, INBROutput::kHtml);
        std::string cells;
        // The command's output goes into the failure message, so that a reader error can be seen.
        ASSERT_EQ(RunCommand("/usr/bin/python3 " + ShellQuoted(py.string()) + " " + ShellQuoted(page.string()), &cells), 0)
            << cells;
        for (const std::string& text : e.texts)
            EXPECT_NE(cells.find(text), std::string::npos) << e.id << ": " << text;
    }
}

TEST_F(ResourceReportFiles, RtfDocumentsKeepTheirCells)
{
    if (!HaveProgram("/usr/bin/unrtf"))
        GTEST_SKIP() << "unrtf is not installed";
    for (const Expected& e : m_expected) {
        const std::filesystem::path rtf = RunAs(e.id, INBROutput::kRtf);
        std::string html;
        // Error output is dropped to keep the reader's own warnings out of the text that is
        // searched.
        ASSERT_EQ(RunCommand("/usr/bin/unrtf --html " + ShellQuoted(rtf.string()) + " 2>/dev/null", &html), 0) << e.id;
        // Without this check the texts could pass as plain paragraphs, with the table structure
        // lost.
        EXPECT_NE(html.find("<td"), std::string::npos) << e.id;
        for (const std::string& text : e.texts)
            EXPECT_NE(html.find(text), std::string::npos) << e.id << ": " << text;
    }
}

TEST_F(ResourceReportFiles, WorkbooksPassTheRecordWalkAndReadBack)
{
    for (const Expected& e : m_expected) {
        const std::filesystem::path xls = RunAs(e.id, INBROutput::kExcel);
        CompoundFileContent content;
        std::string error;
        ASSERT_TRUE(ReadCompoundFile(xls, &content, &error)) << e.id << ": " << error;
        const std::vector<std::string> problems = WalkWorkbook(content.workbook);
        // The message is built only when the expectation fails, so front() is not reached on an
        // empty list.
        EXPECT_TRUE(problems.empty()) << e.id << ": " << problems.front();
        const WorkbookFacts facts = ReadWithPython(xls);
        // Skipping leaves the test at the first report, after its record walk; the remaining
        // reports are then not checked at all.
        if (!facts.available)
            GTEST_SKIP() << facts.message;
        ASSERT_EQ(facts.message, "") << e.id;
        std::string cells;
        for (const auto& [key, fields] : facts.facts)
            if (key.find(".cell.") != std::string::npos && fields.size() > 1)
                cells += fields[1] + "|";
        for (const std::string& text : e.texts)
            EXPECT_NE(cells.find(text), std::string::npos) << e.id << ": " << text << " in " << cells;
    }
}

} // namespace
} // namespace qn::test
