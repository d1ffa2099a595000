/*
 * Runs one real report, the task list, through the HTML, RTF and Excel writers and checks the
 * files that come out. The fixture builds a small project and picks three columns; RunAs() then
 * chooses the writer, runs the report and returns the path that the recording opener was given.
 * The HTML page is compared byte for byte, and the formats are also read back by outside programs.
 * Those checks skip or are left out where a program is not installed, so a passing run may have
 * tested less than the whole.
 */
#include "reports/GTReportTaskBase.h"
#include "kernel/QNKernel.h"
#include "kernel/QNUpdateBracket.h"
#include "tests/reports/PythonWorkbookReader.h"
#include "tests/reports/ReportWorkspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace qn::test {
namespace {

// Report 2 over Alpha: the phase "Build & test" with "Frame" (100 %, which the phase takes
// over), and the columns "#", "Name" and "Complete".
class AllTasksPage : public ReportWorkspace {
protected:
    AllTasksPage()
    {
        CGTProject* alpha = AddProject(u"Alpha");
        CGTTask* build = Add(alpha->GetSummary(), u"Build & test");
        Add(build, u"Frame", 1.0);
        IGTReport& report = Report(2, {alpha});
        auto* columns = Param<IGTRParamColums>(report, kGTRParamColumns);
        // Sets each column's flag, so columns shown by default are switched off too. The indices
        // are positions in the parameter's list.
        for (int i = 0; i < columns->GetCount(); ++i)
            columns->GetAt(i)->SetShown(i == 0 || i == 1 || i == 5);
        m_report = &report;
    }

    // Runs the report through the writer of the kind; the written file.
    std::filesystem::path RunAs(int kind)
    {
        // The kind is set on the manager and not on the report, so it has to come before Run().
        m_manager.SetOutputKind(kind);
        EXPECT_TRUE(m_report->Run());
        // The path is the one from the latest call to the opener. If the run opened nothing, the
        // result is an empty path and the caller's check of the file fails.
        return m_opener.calls.empty() ? std::filesystem::path() : m_opener.calls.back().path;
    }

    // The report RunAs() runs. A test with a project of its own points it elsewhere.
    IGTReport* m_report = nullptr;
};

TEST_F(AllTasksPage, HtmlPageMatchesByteForByte)
{
    // The first table repeats the parameters, the second holds the tasks. The project's row spans
    // 3 columns because three are shown. The phase is bold and takes its 100.0 % from its only
    // task, "Frame" is indented one step deeper, and the "&" of the name has to appear as &amp;.
    const std::string expected =
        "<HTML>\r\n"
        "<HEAD>\r\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\r\n"
        "<TITLE>All tasks</TITLE>\r\n"
        "</HEAD>\r\n"
        "<BODY bgcolor=white>\r\n"
        "\t<h1>All tasks</h1>\r\n"
        "\t&nbsp;\r\n"
        "\t<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"1\">\r\n"
        "\t\t<tr>\r\n"
        "\t\t\t<td rowspan=\"1\" colspan=\"1\" align=\"left\" valign=\"middle\" nowrap >\r\n"
        "\t\t\t\t<font size=\"2\"><strong>Projects parameter: </strong></font>\r\n"
        "\t\t\t</td>\r\n"
        "\t\t\t<td rowspan=\"1\" colspan=\"1\" align=\"left\" valign=\"middle\" nowrap >\r\n"
        "\t\t\t\t<font size=\"2\"> - Alpha</font>\r\n"
        "\t\t\t</td>\r\n"
        "\t\t</tr>\r\n"
        "\t\t<tr>\r\n"
        "\t\t\t<td rowspan=\"1\" colspan=\"1\" align=\"left\" valign=\"middle\" nowrap >\r\n"
        "\t\t\t\t<font size=\"2\"><strong>Columns parameter: </strong></font>\r\n"
        "\t\t\t</td>\r\n"
        "\t\t\t<td rowspan=\"1\" colspan=\"1\" align=\"left\" valign=\"middle\" nowrap >\r\n"
        "\t\t\t\t<font size=\"2\"> - #; Name; Complete</font>\r\n"
        "\t\t\t</td>\r\n"
        "\t\t</tr>\r\n"
        "\t</table>\r\n"
        "\t&nbsp;\r\n"
        "\t<table border=\"1\" cellpadding=\"0\" cellspacing=\"2\" width=\"1\">\r\n"
        "\t\t<tr>\r\n"
        "\t\t\t<td rowspan=\"1\" colspan=\"3\" align=\"left\" valign=\"middle\" nowrap >\r\n"
        "\t\t\t\t<strong>  Alpha</strong>\r\n"
        "\t\t\t</td>\r\n"
        "\t\t</tr>\r\n"
        "\t\t<tr>\r\n"
        "\t\t\t<td rowspan=\"1\" colspan=\"1\" align=\"center\" valign=\"middle\" width=\"40\" nowrap >\r\n"
        "\t\t\t\t#\r\n"
        "\t\t\t</td>\r\n"
        "\t\t\t<td rowspan=\"1\" colspan=\"1\" align=\"center\" valign=\"middle\" width=\"220\" nowrap >\r\n"
        "\t\t\t\tName\r\n"
        "\t\t\t</td>\r\n"
        "\t\t\t<td rowspan=\"1\" colspan=\"1\" align=\"center\" valign=\"middle\" width=\"60\" nowrap >\r\n"
        "\t\t\t\tComplete\r\n"
        "\t\t\t</td>\r\n"
        "\t\t</tr>\r\n"
        "\t\t<tr>\r\n"
        "\t\t\t<td rowspan=\"1\" colspan=\"1\" align=\"right\" valign=\"middle\" width=\"40\" nowrap >\r\n"
        "\t\t\t\t<strong>1</strong>\r\n"
        "\t\t\t</td>\r\n"
        "\t\t\t<td rowspan=\"1\" colspan=\"1\" align=\"left\" valign=\"middle\" width=\"220\" nowrap >\r\n"
        "\t\t\t\t<strong> &nbsp; &nbsp;Build &amp; test </strong>\r\n"
        "\t\t\t</td>\r\n"
        "\t\t\t<td rowspan=\"1\" colspan=\"1\" align=\"right\" valign=\"middle\" width=\"60\" nowrap >\r\n"
        "\t\t\t\t<strong>100.0 %</strong>\r\n"
        "\t\t\t</td>\r\n"
        "\t\t</tr>\r\n"
        "\t\t<tr>\r\n"
        "\t\t\t<td rowspan=\"1\" colspan=\"1\" align=\"right\" valign=\"middle\" width=\"40\" nowrap >\r\n"
        "\t\t\t\t2\r\n"
        "\t\t\t</td>\r\n"
        "\t\t\t<td rowspan=\"1\" colspan=\"1\" align=\"left\" valign=\"middle\" width=\"220\" nowrap >\r\n"
        "\t\t\t\t &nbsp; &nbsp;&nbsp; &nbsp;Frame \r\n"
        "\t\t\t</td>\r\n"
        "\t\t\t<td rowspan=\"1\" colspan=\"1\" align=\"right\" valign=\"middle\" width=\"60\" nowrap >\r\n"
        "\t\t\t\t100.0 %\r\n"
        "\t\t\t</td>\r\n"
        "\t\t</tr>\r\n"
        "\t</table>\r\n"
        "</BODY>\r\n"
        "</HTML>\r\n";
    EXPECT_EQ(ReadFileBytes(RunAs(INBROutput::kHtml)), expected);
}

TEST_F(AllTasksPage, HtmlPageParsesWithTidyAndLxml)
{
    const std::filesystem::path page = RunAs(INBROutput::kHtml);
    // tidy exits with 1 for warnings and 2 for errors, so warnings about the old-style markup are
    // let through. If tidy is missing, the test goes on to the second parser.
    if (HaveProgram("/usr/bin/tidy")) {
        std::string output;
        EXPECT_LT(RunCommand("/usr/bin/tidy -q -e " + ShellQuoted(page.string()), &output), 2) << output;
    }
    // Python may be there without the module, so the import itself is tried.
    if (!HaveProgram("/usr/bin/python3") || RunCommand("/usr/bin/python3 -c 'import lxml.html'") != 0)
        GTEST_SKIP() << "python3-lxml is not installed";
    const std::filesystem::path py = m_dir / "read.py";
    // The stream is a temporary and closes at the end of this statement, so the script is complete
    // on disk before Python starts.
    std::ofstream(py) << "import sys, lxml.html\n"
                         "doc = lxml.html.parse(sys.argv[1]).getroot()\n"
                         "for tr in doc.iter('tr'):\n"
                         "    print('|'.join(td.text_content().strip() for td in tr.iter('td')))\n";
    std::string output;
    ASSERT_EQ(RunCommand("/usr/bin/python3 " + ShellQuoted(py.string()) + " " + ShellQuoted(page.string()), &output), 0)
        << output;
    // Parsing has turned &amp; back into "&", and strip() has removed the indentation, which
    // includes the non-breaking blanks.
    EXPECT_EQ(output, "Projects parameter:|- Alpha\n"
                      "Columns parameter:|- #; Name; Complete\n"
                      "Alpha\n"
                      "#|Name|Complete\n"
                      "1|Build & test|100.0 %\n"
                      "2|Frame|100.0 %\n");
}

TEST_F(AllTasksPage, RtfKeepsTheTableCells)
{
    const std::filesystem::path rtf = RunAs(INBROutput::kRtf);
    ASSERT_EQ(rtf.extension(), ".rtf");
    const std::string bytes = ReadFileBytes(rtf);
    // Finding the text at position 0 makes this a test of the prefix. It stands before the skip,
    // so it runs without unrtf as well.
    EXPECT_EQ(bytes.rfind("{\\rtf1", 0), 0u);
    if (!HaveProgram("/usr/bin/unrtf"))
        GTEST_SKIP() << "unrtf is not installed";
    std::string html;
    ASSERT_EQ(RunCommand("/usr/bin/unrtf --html " + ShellQuoted(rtf.string()) + " 2>/dev/null", &html), 0);
    // unrtf writes HTML, so the "&" of the task name is expected as an entity again.
    for (const char* text : {"Alpha", "Build &amp; test", "Frame", "100.0 %", "Projects parameter"})
        EXPECT_NE(html.find(text), std::string::npos) << text;
}

TEST_F(AllTasksPage, EveryColumnHeadingOfAnRtfTaskListIsOnTheLibreOfficePage)
{
    if (!HaveProgram("/usr/bin/soffice") || !HaveProgram("/usr/bin/pdftotext"))
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    // The fixture shows three columns; here all of them are switched on, which makes the table
    // much wider than the page.
    auto* columns = Param<IGTRParamColums>(*m_report, kGTRParamColumns);
    // Each heading word is on the page twice (the columns parameter and the heading row) per
    // heading that holds it; a column cut off at the page's edge loses its heading.
    std::map<std::string, int> expected;
    for (int i = 0; i < columns->GetCount(); ++i) {
        columns->GetAt(i)->SetShown(true);
        // Headings are counted word by word because a narrow column may wrap them over several
        // lines. "Base Cost" adds 2 to "Base" and 2 to "Cost", and a word that occurs in several
        // headings collects 2 from each.
        std::istringstream words(Narrow(columns->GetAt(i)->GetName()));
        for (std::string word; words >> word;)
            expected[word] += 2;
    }
    const std::filesystem::path rtf = RunAs(INBROutput::kRtf);
    const std::filesystem::path folder = rtf.parent_path();
    // A profile of its own in the test's folder: nothing of the user's is read or written.
    ASSERT_EQ(ConvertWithLibreOffice(rtf, "pdf", folder, folder), 0);
    std::filesystem::path pdf = rtf;
    pdf.replace_extension(".pdf");
    std::string text;
    ASSERT_EQ(RunCommand("/usr/bin/pdftotext " + ShellQuoted(pdf.string()) + " - 2>/dev/null", &text), 0);
    // The columns parameter lists the names as "#; Name; Complete".
    std::replace(text.begin(), text.end(), ';', ' ');
    std::map<std::string, int> found;
    std::istringstream words(text);
    for (std::string word; words >> word;)
        if (expected.count(word))
            ++found[word];
    // At least, not exactly: a word may also occur elsewhere on the page. A word that was never
    // found reads as 0 here.
    for (const auto& [word, count] : expected)
        EXPECT_GE(found[word], count) << word << " in\n" << text;
}

TEST_F(AllTasksPage, ALongRtfTaskListReadsWellOnEveryLibreOfficePage)
{
    if (!HaveProgram("/usr/bin/soffice") || !HaveProgram("/usr/bin/pdftotext"))
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    CGTProject* long_ = AddProject(u"Long");
    {
        // Held open around the 2000 additions; the inner braces close it before the report runs.
        CQNUpdateBracket<CQNKernel> update(*model.kernel);
        for (int i = 1; i <= 2000; ++i)
            Add(long_->GetSummary(), u"Task")->SetBaseCost(123456.78);
    }
    IGTReport& report = Report(2, {long_});
    auto* columns = Param<IGTRParamColums>(report, kGTRParamColumns);
    for (int i = 0; i < columns->GetCount(); ++i)
        columns->GetAt(i)->SetShown(true);
    // From here RunAs() runs the long report in place of the fixture's.
    m_report = &report;
    const std::filesystem::path rtf = RunAs(INBROutput::kRtf);
    const std::filesystem::path folder = rtf.parent_path();
    ASSERT_EQ(ConvertWithLibreOffice(rtf, "pdf", folder, folder), 0);
    std::filesystem::path pdf = rtf;
    pdf.replace_extension(".pdf");
    std::string text;
    // -layout keeps what stands side by side on one line, which the checks of the footer and of
    // the amounts depend on.
    ASSERT_EQ(RunCommand("/usr/bin/pdftotext -layout " + ShellQuoted(pdf.string()) + " - 2>/dev/null", &text), 0);
    // One picture of a later page, to look at.
    (void)RunCommand("/usr/bin/pdftoppm -f 2 -l 2 -r 60 -png " + ShellQuoted(pdf.string()) + " " +
                     ShellQuoted((folder / "page").string()) + " 2>/dev/null");
    std::vector<std::string> pages;
    // pdftotext ends each page with a form feed. The last page is taken even without one, and the
    // empty rest after the final form feed yields no page.
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\f', start);
        if (end == std::string::npos)
            end = text.size();
        // If there is nothing but blanks up to the end, the search gives npos or a place at or
        // after the form feed, and the page is left out. A page with just its number still counts.
        if (text.find_first_not_of(" \n", start) < end)
            pages.push_back(text.substr(start, end - start));
    }
    // Makes sure that the loop below has later pages to look at.
    ASSERT_GT(pages.size(), 10u);
    // Formatted by the same formats object as the fixture's, so the search does not depend on how
    // a currency is spelled here.
    const std::string amount = Narrow(m_formats->FormatCost(123456.78));
    size_t amounts = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const std::string& page = pages[p];
        // (The heading rows are marked to repeat on every page, \trhdr on each row from the
        // table's top. LibreOffice 7.4 takes no repeated heading rows from RTF and writes
        // none into it either, so only the first page shows them here.)
        if (p == 0) {
            EXPECT_NE(page.find("Base Cost"), std::string::npos) << page.substr(0, 600);
        }
        // The page number alone on the page's last line.
        const size_t last = page.find_last_not_of(" \n");
        // If the page is a single line, rfind gives npos and adding 1 makes it 0, the start of the
        // page.
        const size_t lineStart = page.rfind('\n', last) + 1;
        std::string footer = page.substr(lineStart, last + 1 - lineStart);
        // Removes the blanks that -layout puts before the centred number.
        footer.erase(0, footer.find_first_not_of(' '));
        EXPECT_EQ(footer, std::to_string(p + 1));
        // An amount broken over two lines does not match and is missing from the count, which has
        // to reach the number of tasks.
        for (size_t at = page.find(amount); at != std::string::npos; at = page.find(amount, at + 1))
            ++amounts;
    }
    // Every amount on one line: none is cut by a wrap inside its cell.
    EXPECT_GE(amounts, 2000u) << amount;
}

TEST_F(AllTasksPage, WorkbookHoldsTheRows)
{
    const std::filesystem::path xls = RunAs(INBROutput::kExcel);
    ASSERT_EQ(xls.extension(), ".xls");
    // Reading needs a Python module; when it is not available the test skips with the reader's own
    // message.
    const WorkbookFacts facts = ReadWithPython(xls);
    if (!facts.available)
        GTEST_SKIP() << facts.message;
    // All fields are joined, so the search does not depend on where a text landed. The bar keeps
    // the end of one field and the start of the next from matching together.
    std::string cells;
    for (const auto& [key, fields] : facts.facts)
        for (const std::string& field : fields)
            cells += field + "|";
    for (const char* text : {"Alpha", "Build & test", "Frame"})
        EXPECT_NE(cells.find(text), std::string::npos) << text << " in " << cells;
}

} // namespace
} // namespace qn::test
