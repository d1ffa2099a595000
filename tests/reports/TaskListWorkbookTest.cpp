// Report 2 ("All tasks") written as a workbook and as RTF, read back by independent readers:
// olefile and xlrd for the workbook, the record walk for what xlrd forgives, LibreOffice's
// CSV conversion when it is installed, and unrtf for the RTF document.

#include "reports/GTReportTaskBase.h"
#include "tests/reports/BiffWalk.h"
#include "tests/reports/PythonWorkbookReader.h"
#include "tests/reports/ReportWorkspace.h"

#include <gtest/gtest.h>

namespace qn::test {
namespace {

// Alpha: the phase "Café & bar" with "Frame" (2.5 days, 40 %, base cost 1234.5); the
// columns "#", "Name", "Duration", "Complete" and "Base Cost".
class AllTasksWorkbook : public ReportWorkspace {
protected:
    AllTasksWorkbook()
    {
        CGTProject* alpha = AddProject(u"Alpha");
        CGTTask* phase = Add(alpha->GetSummary(), u"Caf\u00e9 & bar");
        CGTTask* frame = Add(phase, u"Frame", 0.4);
        frame->SetDurationInUnit(2.5, 2);
        frame->SetBaseCost(1234.5);
        IGTReport& report = Report(2, {alpha});
        auto* columns = Param<IGTRParamColums>(report, kGTRParamColumns);
        // Sets every column, shown or hidden, so nothing depends on the defaults. The shown ones
        // close up to sheet columns 0 to 4: number, name, duration, completion, base cost.
        for (int i = 0; i < columns->GetCount(); ++i)
            columns->GetAt(i)->SetShown(i == CGTReportTaskBase::kNumber || i == CGTReportTaskBase::kName
                                        || i == CGTReportTaskBase::kDuration || i == CGTReportTaskBase::kComplete
                                        || i == CGTReportTaskBase::kBaseCost);
        m_report = &report;
    }

    // Runs whichever report m_report points at, so a test that wants another one must set the
    // pointer first. The path comes from the last call recorded by the opener and is empty when
    // there was none. A failed run is noted but does not stop the caller.
    std::filesystem::path RunAs(int kind)
    {
        m_manager.SetOutputKind(kind);
        EXPECT_TRUE(m_report->Run());
        return m_opener.calls.empty() ? std::filesystem::path() : m_opener.calls.back().path;
    }

    // The sheet row holding the cell with this text in column 0 or 1, -1 when none does.
    static int RowOf(const WorkbookFacts& facts, const std::string& json)
    {
        for (const auto& [key, fields] : facts.facts) {
            // Keys look like s0.cell.7.0, and field 1 is the value as JSON, so a text to look for
            // needs its quotes. The prefix has eight characters; from "7.0" std::stoi reads 7 and
            // stops at the dot.
            if (key.rfind("s0.cell.", 0) == 0 && fields.size() > 1 && fields[1] == json)
                return std::stoi(key.substr(8));
        }
        return -1;
    }
    static std::string Cell(int row, int column)
    {
        return "s0.cell." + std::to_string(row) + "." + std::to_string(column);
    }

    IGTReport* m_report = nullptr;
};

TEST_F(AllTasksWorkbook, XlrdReadsTitleNumbersFormatsAndWidths)
{
    const std::filesystem::path xls = RunAs(INBROutput::kExcel);
    ASSERT_EQ(xls.extension(), ".xls");
    const WorkbookFacts facts = ReadWithPython(xls);
    // Without the Python reader the test is skipped; with it, a message means that reading went
    // wrong, and that fails the test.
    if (!facts.available)
        GTEST_SKIP() << facts.message;
    ASSERT_EQ(facts.message, "");
    EXPECT_EQ(facts.Field("sheets", 0), "1");
    EXPECT_EQ(facts.Field("s0.name", 0), "Sheet 1");

    // The project's title row spans the five shown columns as one merged range.
    const int title = RowOf(facts, "\"  Alpha\"");
    ASSERT_GE(title, 0);
    const std::string t = std::to_string(title);
    bool merged = false;
    // A range is first row, last row, first column, last column, with both ends included. The loop
    // stops at the first number without an entry.
    for (int i = 0; !facts[("s0.merged." + std::to_string(i))].empty(); ++i)
        merged = merged || facts["s0.merged." + std::to_string(i)] == std::vector<std::string>{t, t, "0", "4"};
    EXPECT_TRUE(merged) << "no merge of row " << title;
    EXPECT_EQ(facts[Cell(title, 0)][4], "1"); // bold

    const int frame = title + 3; // title, header, the phase
    ASSERT_NE(facts[Cell(frame, 1)][1].find("Frame"), std::string::npos) << facts[Cell(frame, 1)][1];
    // Values stay numbers and the unit sits in the format as a quoted literal: 2.5 days is the
    // number 2.5 shown as "2.5 d". Completion is stored in percent, 0.4 as 40.0. Frame is number 2
    // because the phase takes 1.
    struct Number {
        int column;
        const char* value;
        std::string format;
    } numbers[] = {
        {0, "2.0", JsonOf(u"0")},
        {2, "2.5", JsonOf(u"0.0\" d\"")},
        {3, "40.0", JsonOf(u"0.0\" %\"")},
        {4, "1234.5", JsonOf(u"0.00\" $\"")},
    };
    for (const Number& n : numbers) {
        const auto cell = facts[Cell(frame, n.column)];
        ASSERT_GE(cell.size(), 4u) << n.column;
        EXPECT_EQ(cell[0], "number") << n.column;
        EXPECT_EQ(cell[1], n.value) << n.column;
        EXPECT_EQ(cell[3], n.format) << n.column;
    }

    // Widths in 1/256 characters from the pixels of single-column cells; columns carry the
    // plain cell format XF 15.
    const int pixels[] = {40, 220, 70, 60, 100};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(facts["s0.width." + std::to_string(c)],
                  (std::vector<std::string>{std::to_string(pixels[c] * 536 / 11), "15"}))
            << c;
}

TEST_F(AllTasksWorkbook, AmountsAsShownDatesAsDatesAndOneUnitPerDurationColumn)
{
    CGTProject* beta = AddProject(u"Beta");
    CGTTask* noisy = Add(beta->GetSummary(), u"Noisy");
    // The excess lies far below the two decimals of the amount format, so 5400.0 is expected in
    // the cell.
    noisy->SetBaseCost(5400.00000003929);
    CGTTask* weekly = Add(beta->GetSummary(), u"Weekly");
    weekly->SetDurationInUnit(1.0, 3); // one week: five days of the summary's unit
    IGTReport& report = Report(2, {beta});
    auto* columns = Param<IGTRParamColums>(report, kGTRParamColumns);
    for (int i = 0; i < columns->GetCount(); ++i)
        columns->GetAt(i)->SetShown(i == CGTReportTaskBase::kName || i == CGTReportTaskBase::kDuration ||
                                    i == CGTReportTaskBase::kStart || i == CGTReportTaskBase::kBaseCost);
    m_report = &report;
    const WorkbookFacts facts = ReadWithPython(RunAs(INBROutput::kExcel));
    if (!facts.available)
        GTEST_SKIP() << facts.message;
    ASSERT_EQ(facts.message, "");
    const int title = RowOf(facts, "\"  Beta\"");
    ASSERT_GE(title, 0);
    const auto cell = [&](int row, int column) {
        std::vector<std::string> c = facts[Cell(row, column)];
        // Pads a missing or short entry with empty strings, so that fields 0 to 3 can be indexed.
        c.resize(4);
        return c;
    };
    // Columns: Name, Duration, Start, Base Cost; rows: title, header, Noisy, Weekly.
    EXPECT_EQ(cell(title + 2, 3)[1], "5400.0") << "the amount as the report shows it, without float noise";
    const auto start = cell(title + 2, 2);
    EXPECT_EQ(start[0], "date");
    EXPECT_EQ(start[3], JsonOf(u"yyyy-mm-dd"));
    // The date is a day count; 1e-6 of a day is about 0.09 seconds.
    EXPECT_NEAR(std::stod(start[1]), noisy->GetDesignStart(), 1e-6);
    const auto days = cell(title + 2, 1);
    const auto week = cell(title + 3, 1);
    EXPECT_EQ(days[3], JsonOf(u"0.0\" d\""));
    EXPECT_EQ(week[3], days[3]) << "one unit in the whole column";
    EXPECT_EQ(week[1], "5.0");
}

TEST_F(AllTasksWorkbook, CompoundFileAndRecordWalkAreSound)
{
    const std::filesystem::path xls = RunAs(INBROutput::kExcel);
    CompoundFileContent content;
    std::string error;
    // This reader needs no Python, so the checks up to the record walk also run where the second
    // half is skipped.
    ASSERT_TRUE(ReadCompoundFile(xls, &content, &error)) << error;
    EXPECT_EQ(content.classId, "00020820-0000-0000-C000-000000000046");
    // A compound file keeps streams under 4096 bytes in its mini stream; from that size on the
    // workbook lies in ordinary sectors, which olefile confirms below.
    EXPECT_GE(content.workbook.size(), 4096u);
    const auto problems = WalkWorkbook(content.workbook);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(problems.empty()) << problems.front();

    const WorkbookFacts facts = ReadWithPython(xls);
    if (!facts.available)
        GTEST_SKIP() << facts.message;
    EXPECT_EQ(facts.Field("ole.clsid", 0), "00020820-0000-0000-C000-000000000046");
    EXPECT_EQ(facts.Field("ole.streams", 0), "Workbook");
    EXPECT_EQ(facts.Field("ole.workbook_in_mini_stream", 0), "0");
    EXPECT_GE(std::stoi(facts.Field("ole.workbook_size", 0)), 4096);
}

TEST_F(AllTasksWorkbook, LibreOfficeConvertsTheSameCells)
{
    const char* soffice = "/usr/bin/soffice";
    if (!HaveProgram(soffice))
        GTEST_SKIP() << "LibreOffice is not installed";
    const std::filesystem::path xls = RunAs(INBROutput::kExcel);
    const std::filesystem::path out = m_dir.path() / "csv";
    std::string output;
    // The filter options are codes: 44 is the comma between fields, 34 the double quote around
    // text, 76 UTF-8, hence the two bytes expected for the accent.
    const int code =
        ConvertWithLibreOffice(xls, "csv:Text - txt - csv (StarCalc):44,34,76", out, m_dir.path(), &output);
    ASSERT_EQ(code, 0) << output;
    const std::string csv = ReadFileBytes(out / (xls.stem().string() + ".csv"));
    // The phase spans its only child and rolls up its completion and base cost.
    const std::string table = "\n  Alpha,,,,\n"
                              "#,Name,Duration,Complete,Base Cost\n"
                              "1,   Caf\xC3\xA9 & bar ,2.5 d,40.0 %,1234.50 $\n"
                              "2,     Frame ,2.5 d,40.0 %,1234.50 $\n";
    // Only the end of the file is compared, since other rows may come before the table. The size
    // check keeps the subtraction of unsigned sizes from wrapping round.
    ASSERT_GE(csv.size(), table.size()) << csv;
    EXPECT_EQ(csv.substr(csv.size() - table.size()), table) << csv;
}

TEST_F(AllTasksWorkbook, RtfKeepsTableCellsAndAccents)
{
    const std::filesystem::path rtf = RunAs(INBROutput::kRtf);
    const std::string bytes = ReadFileBytes(rtf);
    EXPECT_NE(bytes.find("{\\uc1\\u233z}"), std::string::npos);
    if (!HaveProgram("/usr/bin/unrtf"))
        GTEST_SKIP() << "unrtf is not installed";
    std::string html;
    ASSERT_EQ(RunCommand("/usr/bin/unrtf --html " + ShellQuoted(rtf.string()) + " 2>/dev/null", &html), 0);
    for (const char* text : {"Alpha", "Frame", "2.5 d", "40.0 %", "1234.50 $"})
        EXPECT_NE(html.find(text), std::string::npos) << text;
    // A named entity, a numeric one or plain UTF-8 will do, as the spelling is up to unrtf.
    EXPECT_TRUE(html.find("Caf&eacute;") != std::string::npos || html.find("Caf&#233;") != std::string::npos
                || html.find("Caf\xC3\xA9") != std::string::npos)
        << html;
    size_t cells = 0;
    // Moving on by one character takes the search past the tag just counted. The sum below is 4 +
    // 1 + 15 = 20: the title is a single spanning cell, while header, phase and Frame have five
    // each.
    for (size_t at = 0; (at = html.find("<td", at)) != std::string::npos; ++at)
        ++cells;
    // Two parameter rows of two cells, then a title, a header and two task rows.
    EXPECT_EQ(cells, 2u * 2 + 1 + 5 * 3) << html;
}

} // namespace
} // namespace qn::test
