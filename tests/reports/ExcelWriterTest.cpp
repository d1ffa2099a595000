/*
 * Builds report trees in the fixture's store, writes them as .xls workbooks through
 * CNBROutputExcel and checks the cells, merges, widths and formats read back. Written() does both
 * steps and keeps the result in m_content, which Sheet() then looks into, so a test calls
 * Written() before Sheet(). Number formats and font sizes are checked directly on the writer's
 * static functions. Several tests also hand the file to Python or LibreOffice, so that the result
 * does not rest on the test reader alone, and skip that part where the program is not installed.
 */
#include "reports/NBROutputExcel.h"
#include "tests/reports/PythonWorkbookReader.h"
#include "tests/reports/ReportFixture.h"
#include "tests/reports/SheetContent.h"

#include <algorithm>

namespace qn::test {
namespace {

class ExcelWriter : public ReportFixture {
protected:
    // Problems met while reading back fail the calling test, so a layout test also covers the
    // soundness of the file. The reference points at m_content, which the next call replaces.
    const WorkbookContent& Written()
    {
        m_path = WriteWith(m_writer, "report", u".xls");
        m_content = ReadWorkbookContent(m_path);
        EXPECT_TRUE(m_content.problems.empty()) << ::testing::PrintToString(m_content.problems);
        return m_content;
    }
    // A missing sheet gives an empty one, so a wrong sheet count shows up as failed comparisons
    // and not as a read past the vector. It is static because it is returned by reference.
    const SheetContent& Sheet(size_t index = 0)
    {
        static const SheetContent none;
        return index < m_content.sheets.size() ? m_content.sheets[index] : none;
    }

    CNBROutputExcel m_writer;
    std::filesystem::path m_path;
    WorkbookContent m_content;
};

// Placements 0 and 1 put the unit before the number, 2 and 3 after it, and the odd ones add a
// blank inside the quotes. An empty unit adds nothing even with placement 3, and 70 digits are cut
// to 61. A quote cannot stand inside a quoted literal, so the literal is closed, an escaped quote
// written and a new literal opened.
TEST_F(ExcelWriter, NumberFormatsFollowPrecisionUnitAndPlacement)
{
    struct Case {
        const char* name;
        int precision;
        std::u16string unit;
        int placement;
        std::u16string expected;
    } cases[] = {
        {"two digits", 2, u"", 3, u"0.00"},
        {"no digits", 0, u"", 3, u"0"},
        {"digits are capped", 70, u"", 3, u"0." + std::u16string(61, u'0')},
        {"unit before", 2, u"$", 0, u"\"$\"0.00"},
        {"unit before with blank", 2, u"$", 1, u"\"$ \"0.00"},
        {"unit after", 0, u"€", 2, u"0\"€\""},
        {"unit after with blank", 1, u"%", 3, u"0.0\" %\""},
        {"quote inside the unit", 0, u"in\"", 3, u"0\" in\"\\\"\"\""},
    };
    for (const Case& c : cases) {
        CNBRValue value(m_formats.get());
        value.SetNumber(1, c.precision, c.unit, c.placement);
        EXPECT_EQ(CNBROutputExcel::NumberFormat(value), c.expected) << c.name;
    }
    // A text has no number format even when it looks like a number.
    CNBRValue text(m_formats.get());
    text.SetText(u"12");
    EXPECT_EQ(CNBROutputExcel::NumberFormat(text), u"");
}

// A size above 0 picks the points and anything past 7 stays at 28. With size 0 the heading
// decides, and -1 comes back when neither gives a size, as for heading 5.
TEST_F(ExcelWriter, FontPointsFromSizeOrHeading)
{
    struct Case {
        int size, heading, expected;
    } cases[] = {{1, 0, 8}, {7, 0, 28}, {9, 0, 28}, {0, 2, 20}, {0, 1, 24}, {0, 4, 14}, {0, 5, -1}, {0, 0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(CNBROutputExcel::FontPoints(c.size, c.heading), c.expected) << c.size << " " << c.heading;
}

// The title takes sheet row 0, so the table's row r lands on sheet row r + 1.
TEST_F(ExcelWriter, TitleThenTableRows)
{
    Root().AddText()->SetText(u"Title");
    AddGrid(2, 2);
    Written();
    ASSERT_EQ(m_content.sheets.size(), 1u);
    EXPECT_EQ(Sheet().name, u"Sheet 1");
    EXPECT_EQ(Sheet().TextAt(0, 0), u"Title");
    EXPECT_EQ(Sheet().TextAt(1, 0), u"r0c0");
    EXPECT_EQ(Sheet().TextAt(1, 1), u"r0c1");
    EXPECT_EQ(Sheet().TextAt(2, 1), u"r1c1");
}

TEST_F(ExcelWriter, SpanningCellsAreMergedAndShiftTheirNeighbours)
{
    // Row 0: A (2 rows) | B (2 columns)      | C
    // Row 1:            | D | E (2 rows)     | F
    // Row 2: G          | H |                | I
    // Row 3: covered positions only under nothing: J alone
    INBRTable& table = *Root().AddTable();
    auto add = [](INBRTableRow* row, const char16_t* text, int colSpan, int rowSpan) {
        INBRTableCell* cell = row->AddCell();
        cell->SetText(text);
        cell->SetColSpan(colSpan);
        cell->SetRowSpan(rowSpan);
    };
    INBRTableRow* r0 = table.AddRow();
    add(r0, u"A", 1, 2);
    add(r0, u"B", 2, 1);
    add(r0, u"C", 1, 1);
    INBRTableRow* r1 = table.AddRow();
    add(r1, u"D", 1, 1);
    add(r1, u"E", 1, 2);
    add(r1, u"F", 1, 1);
    INBRTableRow* r2 = table.AddRow();
    add(r2, u"G", 1, 1);
    add(r2, u"H", 1, 1);
    add(r2, u"I", 1, 1);
    Written();
    struct Expected {
        int row, column;
        std::u16string text;
    } expected[] = {
        {0, 0, u"A"}, {0, 1, u"B"}, {0, 3, u"C"}, {1, 1, u"D"}, {1, 2, u"E"},
        {1, 3, u"F"}, {2, 0, u"G"}, {2, 1, u"H"}, {2, 3, u"I"},
    };
    for (const Expected& e : expected)
        EXPECT_EQ(Sheet().TextAt(e.row, e.column), e.text) << e.row << "," << e.column;
    std::vector<std::vector<int>> merges = Sheet().merges;
    // Each merge holds first row, last row, first column, last column, so B is {0, 0, 1, 2}.
    // Sorting keeps the order in which the writer emits merges out of the test.
    std::sort(merges.begin(), merges.end());
    EXPECT_EQ(merges, (std::vector<std::vector<int>>{{0, 0, 1, 2}, {0, 1, 0, 0}, {1, 2, 2, 2}}));
}

// The first cell covers column 0 for three rows, so the second row's only cell starts in column 1.
// Its span of 5 rows reaches beyond the two rows the table has.
TEST_F(ExcelWriter, OverlappingSpansAreCutSoMergesNeverOverlap)
{
    INBRTable& table = *Root().AddTable();
    INBRTableCell* tall = table.AddRow()->AddCell();
    tall->SetText(u"tall");
    tall->SetRowSpan(3);
    table.GetRow(0)->AddCell()->SetText(u"x");
    INBRTableRow* second = table.AddRow();
    INBRTableCell* wide = second->AddCell();
    wide->SetText(u"wide");
    wide->SetColSpan(1);
    wide->SetRowSpan(5); // runs past the table's rows
    Written();
    EXPECT_EQ(Sheet().TextAt(1, 1), u"wide");
    for (size_t i = 0; i < Sheet().merges.size(); ++i) {
        for (size_t j = i + 1; j < Sheet().merges.size(); ++j) {
            const auto& a = Sheet().merges[i];
            const auto& b = Sheet().merges[j];
            // Two ranges are apart when one ends before the other begins, either in rows or in
            // columns.
            const bool apart = a[1] < b[0] || b[1] < a[0] || a[3] < b[2] || b[3] < a[2];
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
}

// Column 3 takes 90 and not the 60 of the row below, and the 500 of the spanning cell counts for
// no column. Columns 0 and 2 have no width set, so the map has no entry for them.
TEST_F(ExcelWriter, ColumnWidthsComeFromSingleColumnCells)
{
    INBRTable& table = AddGrid(2, 4);
    table.GetRow(0)->GetCell(3)->SetWidth(90);
    table.GetRow(1)->GetCell(3)->SetWidth(60);
    table.GetRow(0)->GetCell(1)->SetWidth(40);
    INBRTableCell* spanning = table.AddRow()->AddCell();
    spanning->SetColSpan(3);
    spanning->SetWidth(500);
    Written();
    // The division is in whole numbers: 40 * 536 / 11 gives 1949 and 90 * 536 / 11 gives 4385.
    EXPECT_EQ(Sheet().widths, (std::map<int, int>{{1, 40 * 536 / 11}, {3, 90 * 536 / 11}}));
}

// Each table row takes as many sheet rows as its tallest cell. The two lines in the first row push
// the second down to sheet row 2, where the nested table adds sheet row 3.
TEST_F(ExcelWriter, ACellWithSeveralLinesGetsTheRowsItNeeds)
{
    INBRTable& table = AddGrid(2, 2);
    INBRTableCell* cell = table.GetRow(0)->GetCell(0);
    cell->GetListObject()->AddText()->SetText(u"second line");
    INBRTable& nested = *table.GetRow(1)->GetCell(1)->GetListObject()->AddTable();
    nested.AddRow()->AddCell()->SetText(u"n0");
    nested.GetRow(0)->AddCell()->SetText(u"n1");
    Written();
    EXPECT_EQ(Sheet().TextAt(0, 0), u"r0c0");
    EXPECT_EQ(Sheet().TextAt(1, 0), u"second line");
    EXPECT_EQ(Sheet().TextAt(2, 0), u"r1c0"); // not over the second line
    EXPECT_EQ(Sheet().TextAt(2, 1), u"r1c1");
    EXPECT_EQ(Sheet().TextAt(3, 1), u"n0");
    // The nested table starts in its cell's own column and runs on to the right, so its second
    // cell lands beyond the outer table's two columns.
    EXPECT_EQ(Sheet().TextAt(3, 2), u"n1");
}

TEST_F(ExcelWriter, ValuesKeepTheirKind)
{
    INBRTableRow& row = *Root().AddTable()->AddRow();
    row.AddCell()->SetText(u"##SPACE## ##SPACE##Design");
    // The unit belongs to the cell's format, so the cell itself must hold the plain number 2.5.
    row.AddCell()->GetFirstText()->GetValue().SetDuration(2.5, 2);
    row.AddCell()->GetFirstText()->GetValue().SetDate(46000);
    row.AddCell();
    Written();
    EXPECT_EQ(Sheet().TextAt(0, 0), u"  Design");
    // At() gives null where the sheet has no cell, so the test stops here before it is
    // dereferenced.
    ASSERT_NE(Sheet().At(0, 1), nullptr);
    EXPECT_EQ(Sheet().At(0, 1)->kind, SheetCell::kNumber);
    EXPECT_EQ(Sheet().At(0, 1)->number, 2.5);
    // A date is a date number a spreadsheet can reckon with.
    ASSERT_NE(Sheet().At(0, 2), nullptr);
    EXPECT_EQ(Sheet().At(0, 2)->kind, SheetCell::kNumber);
    EXPECT_EQ(Sheet().At(0, 2)->number, 46000.0);
    EXPECT_EQ(Sheet().At(0, 3), nullptr); // a cell without texts writes nothing
}

// A sheet holds 256 columns. The second one repeats column 0 and then carries columns 256 to 299
// as 1 to 44, so column c lands at c - 255.
TEST_F(ExcelWriter, WideReportsContinueOnFurtherSheetsWithTheFirstColumnRepeated)
{
    INBRTable& table = AddGrid(3, 300);
    // The title row is inserted at index 0 after the grid was built, which moves grid row r to
    // sheet row r + 1.
    INBRTableCell* title = table.AddRow(0)->AddCell();
    title->SetText(u"spans everything");
    title->SetColSpan(300);
    table.GetRow(1)->GetCell(0)->SetWidth(120);
    table.GetRow(1)->GetCell(299)->SetWidth(70);
    Written();
    ASSERT_EQ(m_content.sheets.size(), 2u);
    EXPECT_EQ(Sheet(1).name, u"Sheet 2");
    EXPECT_EQ(Sheet(0).TextAt(1, 255), u"r0c255");
    EXPECT_EQ(Sheet(1).TextAt(1, 0), u"r0c0");
    EXPECT_EQ(Sheet(1).TextAt(1, 1), u"r0c256");
    EXPECT_EQ(Sheet(1).TextAt(3, 44), u"r2c299");
    // The repeated first column keeps its width of 120 on the second sheet too.
    EXPECT_EQ(Sheet(1).widths.at(0), 120 * 536 / 11);
    EXPECT_EQ(Sheet(1).widths.at(44), 70 * 536 / 11);
    // The title's span of 300 columns is cut at each sheet's edge: 256 columns on the first sheet
    // and 45 on the second, counting the repeated column.
    EXPECT_EQ(Sheet(0).merges, (std::vector<std::vector<int>>{{0, 0, 0, 255}}));
    EXPECT_EQ(Sheet(1).merges, (std::vector<std::vector<int>>{{0, 0, 0, 44}}));

    const WorkbookFacts facts = ReadWithPython(m_path);
    // The checks above have already run, so a machine without the Python reader skips only this
    // second reading.
    if (!facts.available)
        GTEST_SKIP() << facts.message;
    // A reader that is there but reports a message is a failure, not a reason to skip.
    ASSERT_TRUE(facts.message.empty()) << facts.message;
    EXPECT_EQ(facts.Field("sheets", 0), "2");
    // Field 1 holds the value as JSON, hence the quotes around the text.
    EXPECT_EQ(facts.Field("s1.cell.3.44", 1), "\"r2c299\"");
}

TEST_F(ExcelWriter, ColumnBandsKeepCaptionsWholeAndRepeatTheHead)
{
    // A period report's shape: a title, the parameter values, then a name column and 150
    // periods of two columns under a caption each (301 columns).
    Root().AddText()->SetText(u"Work per period");
    // The title is sheet row 0 and this one-row table row 1, so the captions follow in row 2 and
    // the values in row 3.
    INBRTableRow& parameter = *Root().AddTable()->AddRow();
    parameter.AddCell()->SetText(u"Period: ");
    parameter.AddCell()->SetText(u" - Week");
    INBRTable& table = *Root().AddTable();
    INBRTableRow& captions = *table.AddRow();
    INBRTableRow& values = *table.AddRow();
    captions.AddCell()->SetText(u"Name");
    values.AddCell()->SetText(u"Ann");
    // Period p takes columns 1 + 2p and 2 + 2p, which puts P126 at 253 and 254, the last pair that
    // fits.
    for (int p = 0; p < 150; ++p) {
        INBRTableCell* caption = captions.AddCell();
        caption->SetText(u"P" + Utf8ToUtf16(std::to_string(p)));
        caption->SetColSpan(2);
        values.AddCell()->SetText(u"w" + Utf8ToUtf16(std::to_string(p)));
        values.AddCell()->SetText(u"c" + Utf8ToUtf16(std::to_string(p)));
    }
    Written();
    ASSERT_EQ(m_content.sheets.size(), 2u);
    // Period 127 would start at column 255 and end on the next sheet: the band ends before it.
    EXPECT_EQ(Sheet(0).TextAt(2, 253), u"P126");
    EXPECT_EQ(Sheet(0).TextAt(2, 255), u"<none>");
    const auto merged = [](const SheetContent& sheet, std::vector<int> range) {
        return std::find(sheet.merges.begin(), sheet.merges.end(), range) != sheet.merges.end();
    };
    EXPECT_TRUE(merged(Sheet(0), {2, 2, 253, 254}));
    EXPECT_FALSE(merged(Sheet(0), {2, 2, 255, 255}));
    EXPECT_EQ(Sheet(1).TextAt(2, 0), u"Name");
    EXPECT_EQ(Sheet(1).TextAt(2, 1), u"P127");
    EXPECT_EQ(Sheet(1).TextAt(3, 1), u"w127");
    EXPECT_EQ(Sheet(1).TextAt(3, 2), u"c127");
    EXPECT_TRUE(merged(Sheet(1), {2, 2, 1, 2}));
    // The second sheet starts again at column 1 with P127, so P149 comes 22 pairs later, at 1 + 44
    // = 45.
    EXPECT_EQ(Sheet(1).TextAt(2, 45), u"P149");
    // The head on every sheet: the title and the parameter with its value.
    for (size_t sheet : {0u, 1u}) {
        SCOPED_TRACE(sheet);
        EXPECT_EQ(Sheet(sheet).TextAt(0, 0), u"Work per period");
        EXPECT_EQ(Sheet(sheet).TextAt(1, 0), u"Period: ");
        EXPECT_EQ(Sheet(sheet).TextAt(1, 1), u" - Week");
    }
}

// A sheet holds 65536 rows. The table has ten more, and with no title above it nothing is
// repeated, so row 65545 lands at 65545 - 65536 = 9 on the second sheet.
TEST_F(ExcelWriter, LongReportsContinueOnFurtherSheets)
{
    INBRTable& table = *Root().AddTable();
    for (int r = 0; r < 65536 + 10; ++r)
        table.AddRow()->AddCell()->GetFirstText()->GetValue().SetInteger(r, u"", 3);
    Written();
    ASSERT_EQ(m_content.sheets.size(), 2u);
    ASSERT_NE(Sheet(0).At(65535, 0), nullptr);
    EXPECT_EQ(Sheet(0).At(65535, 0)->number, 65535);
    ASSERT_NE(Sheet(1).At(9, 0), nullptr);
    EXPECT_EQ(Sheet(1).At(9, 0)->number, 65545);
}

// The last character differs from the rest, so the comparison shows that the end of the text
// arrives and not just its length.
TEST_F(ExcelWriter, LongTextsReachTheSheetWhole)
{
    const std::u16string longText(5000, u'x');
    AddGrid(1, 2).GetRow(0)->GetCell(1)->SetText(longText + u"é");
    Written();
    EXPECT_EQ(Sheet().TextAt(0, 1), longText + u"é");

    const WorkbookFacts facts = ReadWithPython(m_path);
    if (!facts.available)
        GTEST_SKIP() << facts.message;
    ASSERT_TRUE(facts.message.empty()) << facts.message;
    EXPECT_EQ(facts.Field("s0.cell.0.1", 1), JsonOf(longText + u"é"));
}

// The folder in the path does not exist, so the file cannot be created. The writer must then
// refuse to open a workbook it never wrote.
TEST_F(ExcelWriter, AWorkbookThatCannotBeCreatedIsReported)
{
    m_writer.SetFileName(Utf8ToUtf16((m_dir / "missing-folder" / "report").string()));
    EXPECT_FALSE(Store().Write(m_writer).ok());
    RecordingShellOpener opener;
    EXPECT_FALSE(m_writer.OpenInShell(opener));
}

TEST_F(ExcelWriter, PrintOpensTheWorkbook)
{
    Written();
    RecordingShellOpener opener;
    EXPECT_TRUE(m_writer.PrintInShell(opener));
    ASSERT_EQ(opener.calls.size(), 1u);
    // Printing a workbook asks the shell to open it. The HTML writer passes the Print verb
    // instead.
    EXPECT_EQ(opener.calls[0].verb, ENBRShellVerb::Open);
    EXPECT_EQ(opener.calls[0].path, m_path);
}

// A task list as the reports build it: a title, a bordered table with a header row whose
// first cell spans the title columns, and rows of names, durations, completion, costs and
// dates, read back through xlrd.
class ExcelTaskList : public ExcelWriter {
protected:
    // The rows come out as 0 for the title, 1 for the spanning caption, 2 for the header and 3 for
    // the values. The file is written and read by Python here, so each test starts from finished
    // facts and only has to check whether the reader was available.
    void SetUp() override
    {
        INBRText& title = *Root().AddText();
        title.SetText(u"All tasks");
        title.SetHeading(2);
        INBRTable& table = *Root().AddTable();
        INBRTableRow& caption = *table.AddRow();
        INBRTableCell& span = *caption.AddCell();
        span.SetText(u"Project Apollo");
        span.SetColSpan(5);
        span.GetFirstText()->SetBold(true);
        INBRTableRow& header = *table.AddRow();
        for (const char16_t* name : {u"Name", u"Duration", u"Complete", u"Cost", u"Start"}) {
            INBRTableCell* cell = header.AddCell();
            cell->SetText(name);
            cell->SetAlign(2);
            cell->GetFirstText()->SetBold(true);
            cell->SetWidth(80);
        }
        // Has to come after the loop, which gave the name column the same 80 as the others.
        header.GetCell(0)->SetWidth(200);
        INBRTableRow& row = *table.AddRow();
        row.AddCell()->SetText(u"##SPACE####SPACE##Design");
        row.AddCell()->GetFirstText()->GetValue().SetDuration(2.5, 2);
        row.AddCell()->GetFirstText()->GetValue().SetPercent(40, 1);
        row.AddCell()->GetFirstText()->GetValue().SetCost(1234.5);
        row.AddCell()->GetFirstText()->GetValue().SetDate(46000);
        // Starts at 1 so that the name keeps its default alignment. The value cells get 0, which
        // the tests below read back as right aligned.
        for (int i = 1; i < 5; ++i)
            row.GetCell(i)->SetAlign(0);
        Written();
        m_facts = ReadWithPython(m_path);
    }
    WorkbookFacts m_facts;
};

TEST_F(ExcelTaskList, XlrdReadsCellsFormatsMergesAndWidths)
{
    if (!m_facts.available)
        GTEST_SKIP() << m_facts.message;
    ASSERT_TRUE(m_facts.message.empty()) << m_facts.message;
    EXPECT_EQ(m_facts.Field("s0.name", 0), "Sheet 1");
    // kind, value, xf, format, bold, height (twips), horizontal alignment, top border
    EXPECT_EQ(m_facts["s0.cell.0.0"][0], "text");
    // Heights are in twips, 20 to a point, so 20 points read as 400.
    EXPECT_EQ(m_facts["s0.cell.0.0"][5], "400"); // heading 2: 20 points
    // The title stands outside the table and so gets no border, unlike the header cell checked
    // below.
    EXPECT_EQ(m_facts["s0.cell.0.0"][7], "0");
    EXPECT_EQ(m_facts["s0.cell.1.0"][1], "\"Project Apollo\"");
    EXPECT_EQ(m_facts["s0.cell.1.0"][4], "1");
    EXPECT_EQ(m_facts["s0.cell.2.2"][6], "2"); // centred
    EXPECT_EQ(m_facts["s0.cell.2.2"][7], "1"); // thin border
    EXPECT_EQ(m_facts["s0.cell.3.0"][1], "\"  Design\"");
    // The value stays a bare number, and the unit and digits live in the format alone: one digit
    // for the duration and percentage, two for the cost.
    struct Number {
        const char* cell;
        const char* value;
        std::string format;
    } numbers[] = {
        {"s0.cell.3.1", "2.5", JsonOf(u"0.0\" d\"")},
        {"s0.cell.3.2", "40.0", JsonOf(u"0.0\" %\"")},
        {"s0.cell.3.3", "1234.5", JsonOf(u"0.00\" $\"")},
    };
    for (const Number& n : numbers) {
        EXPECT_EQ(m_facts[n.cell][0], "number") << n.cell;
        EXPECT_EQ(m_facts[n.cell][1], n.value) << n.cell;
        EXPECT_EQ(m_facts[n.cell][3], n.format) << n.cell;
        EXPECT_EQ(m_facts[n.cell][6], "3") << n.cell; // right
    }
    // A date is stored as a number like the others; xlrd calls it a date because of the cell's
    // date format.
    EXPECT_EQ(m_facts["s0.cell.3.4"][0], "date");
    EXPECT_EQ(m_facts["s0.cell.3.4"][1], "46000.0");
    EXPECT_EQ(m_facts["s0.cell.3.4"][3], JsonOf(u"yyyy-mm-dd"));
    // Merges read first row, last row, first column, last column, both ends included: the
    // caption's row 1 over columns 0 to 4.
    EXPECT_EQ(m_facts["s0.merged.0"], (std::vector<std::string>{"1", "1", "0", "4"}));
    // Column widths in 1/256 characters, and the plain cell format XF 15 for columns.
    EXPECT_EQ(m_facts["s0.width.0"], (std::vector<std::string>{std::to_string(200 * 536 / 11), "15"}));
    EXPECT_EQ(m_facts["s0.width.1"], (std::vector<std::string>{std::to_string(80 * 536 / 11), "15"}));
}

TEST_F(ExcelTaskList, CompoundFileHasTheWorkbookClassAndAFullStream)
{
    if (!m_facts.available)
        GTEST_SKIP() << m_facts.message;
    EXPECT_EQ(m_facts.Field("ole.clsid", 0), "00020820-0000-0000-C000-000000000046");
    // Compound files keep streams below 4096 bytes in the mini stream. This small task list must
    // therefore still reach that size to be stored as a regular stream.
    EXPECT_EQ(m_facts.Field("ole.workbook_in_mini_stream", 0), "0");
    EXPECT_GE(std::stoi(m_facts.Field("ole.workbook_size", 0)), 4096);
}

TEST_F(ExcelTaskList, LibreOfficeConvertsTheSameCells)
{
    const char* soffice = "/usr/bin/soffice";
    if (!HaveProgram(soffice))
        GTEST_SKIP() << "LibreOffice is not installed";
    const std::filesystem::path out = m_dir / "csv";
    std::string output;
    const int code =
        ConvertWithLibreOffice(m_path, "csv:Text - txt - csv (StarCalc):44,34,76", out, m_dir.path(), &output);
    ASSERT_EQ(code, 0) << output;
    const std::string csv = ReadFileBytes(out / "report.csv");
    // The title and the merged caption fill only their first column, so four empty fields follow.
    // The numbers appear as their formats show them, and the date must match what the fixture's
    // own formatter gives for 46000.
    EXPECT_EQ(csv, "All tasks,,,,\n"
                   "Project Apollo,,,,\n"
                   "Name,Duration,Complete,Cost,Start\n"
                   "  Design,2.5 d,40.0 %,1234.50 $,"
                       + Utf16ToUtf8(m_formats->FormatDate(46000)) + "\n");
}

} // namespace
} // namespace qn::test
