// Workbooks written from code and read back by independent readers: olefile for the
// compound file, xlrd for the cells, and the record walk for what xlrd forgives.

#include "kernel/QNText.h"
#include "reports/workbook/QNExcelStore.h"
#include "tests/reports/BiffWalk.h"
#include "tests/reports/PythonWorkbookReader.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace qn::test {
namespace {

constexpr const char16_t* kDays = u"0.0\" d\"";
// The percent sign is quoted, so it is plain text and does not multiply by 100: the value 50 shows
// as 50.0 %.
constexpr const char16_t* kPercent = u"0.0\" %\"";
constexpr const char16_t* kCost = u"\"\u20AC \"0.00";

// A workbook laid out like a task report: a merged bold title, bordered headers, numbers
// with unit formats, a plain column, a total formula and a long note.
void WriteReport(IQNExcelStore& store)
{
    IQNExcelSheet* sheet = store.GetSheet(0);
    IQNExcelCell* title = sheet->GetCell(0, 0);
    title->SetString(u"Project costs");
    title->SetBold(true);
    title->SetFontSize(14);
    // First column, first row, last column, last row: the title covers all five report columns.
    sheet->AddMerge(0, 0, 4, 0);
    sheet->SetRowHeight(0, 20);

    const char16_t* headers[] = {u"Task", u"Duration", u"Complete", u"Cost", u"Note"};
    for (int c = 0; c < 5; ++c) {
        IQNExcelCell* cell = sheet->GetCell(c, 1);
        cell->SetString(headers[c]);
        // Side mask 15 is all four sides, line style 1 is thin.
        cell->SetBorder(15, 1, true);
        cell->SetHAlign(2);
    }
    struct Row {
        const char16_t* name;
        double days, percent, cost;
    } rows[] = {{u"Design", 1.5, 50, 1234.5}, {u"Build é", 2, 75.5, 99.99}, {u"Test", 10.25, 100, 0}};
    int r = 2;
    for (const Row& row : rows) {
        sheet->GetCell(0, r)->SetString(row.name);
        // Gives a number cell its format, value, thin border and right alignment. Cells that get
        // the same format text here end up equal in every property, which lets them share one XF.
        auto number = [&](int c, double v, const char16_t* format) {
            IQNExcelCell* cell = sheet->GetCell(c, r);
            cell->SetNumberFormat(format);
            cell->SetNumber(v);
            cell->SetBorder(15, 1, true);
            cell->SetHAlign(3);
        };
        number(1, row.days, kDays);
        number(2, row.percent, kPercent);
        number(3, row.cost, kCost);
        sheet->GetCell(4, r)->SetString(u"plain");
        ++r;
    }
    IQNExcelCell* total = sheet->GetCell(3, 5);
    total->SetNumberFormat(kCost);
    // The formula does not compute this value. It is stored as the cached result, shown by readers
    // that do not recalculate, so it must match the column: 1234.5 + 99.99 + 0.
    total->SetNumber(1334.49);
    total->SetHAlign(3);
    // First column 3, first row 2, last column 3, last row 4, then four relative flags: the range
    // D3:D5. Formula tokens are in postfix order, so the argument has to come before the function.
    total->AddFormulaToken(0x25, {3, 2, 3, 4, 1, 1, 1, 1});
    total->AddFormulaToken(0x22, {4, 1}); // SUM

    // Far beyond the 255 characters of a LABEL record, so this text goes through the shared
    // strings.
    sheet->GetCell(4, 6)->SetString(std::u16string(5000, u'n'));
    sheet->SetColumnWidth(0, 150);
    sheet->SetColumnWidth(1, 70);
    sheet->SetColumnWidth(2, 70);
}

class WorkbookReadBack : public ::testing::Test {
protected:
    // Creates a store on the test's path, lets fill write to it and closes it; only then is the
    // file complete for the two checks. The record walk runs first, so a broken stream is reported
    // even where the Python reader cannot run.
    WorkbookFacts WriteAndRead(void (*fill)(IQNExcelStore&))
    {
        auto store = CreateExcelStore(Utf8ToUtf16(m_path.string()));
        EXPECT_NE(store, nullptr);
        // EXPECT_NE does not stop the function, and ASSERT_NE cannot be used in one that returns a
        // value, so this keeps a null store from being dereferenced.
        if (!store)
            return {};
        fill(*store);
        const Result<void> closed = store->Close();
        EXPECT_TRUE(closed.ok()) << closed.error().message;

        // The walk needs no Python.
        CompoundFileContent content;
        std::string error;
        EXPECT_TRUE(ReadCompoundFile(m_path, &content, &error)) << error;
        const auto problems = WalkWorkbook(content.workbook);
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(problems.empty()) << problems.size() << " problems, first: " << problems.front();
        return ReadWithPython(m_path);
    }

    TempDir m_dir;
    std::filesystem::path m_path = m_dir / "report.xls";
};

// A macro because GTEST_SKIP and ASSERT_EQ return from the function they stand in: in a helper
// they would end the helper, and the test would go on with facts it does not have. The do-while
// makes it a single statement.
#define SKIP_WITHOUT_READER(facts)                         \
    do {                                                   \
        if (!(facts).available)                            \
            GTEST_SKIP() << (facts).message;               \
        ASSERT_EQ((facts).message, "") << "reader failed"; \
    } while (0)

TEST_F(WorkbookReadBack, CompoundFileHasTheWorksheetClassAndARegularWorkbookStream)
{
    const WorkbookFacts facts = WriteAndRead(WriteReport);
    SKIP_WITHOUT_READER(facts);
    EXPECT_EQ(facts.Field("ole.clsid", 0), "00020820-0000-0000-C000-000000000046");
    EXPECT_EQ(facts.Field("ole.streams", 0), "Workbook");
    EXPECT_EQ(facts.Field("ole.sector_size", 0), "512");
    // Compound files keep streams below 4096 bytes in the mini stream. The note of 5000 characters
    // alone takes this workbook past that size.
    EXPECT_GE(std::stoi(facts.Field("ole.workbook_size", 0)), 4096);
    EXPECT_EQ(facts.Field("ole.workbook_in_mini_stream", 0), "0");
}

TEST_F(WorkbookReadBack, ReportCellsKeepValuesFormatsMergesAndWidths)
{
    const WorkbookFacts facts = WriteAndRead(WriteReport);
    SKIP_WITHOUT_READER(facts);
    EXPECT_EQ(facts.Field("sheets", 0), "1");
    EXPECT_EQ(facts.Field("s0.name", 0), "Sheet 1");

    // Fields: kind, value, XF, format, bold, font height, horizontal alignment, top border.
    const auto title = facts["s0.cell.0.0"];
    // Stops here on a short answer, since the lines below index the fields directly.
    ASSERT_EQ(title.size(), 8u);
    EXPECT_EQ(title[0], "text");
    EXPECT_EQ(title[1], "\"Project costs\"");
    EXPECT_EQ(title[4], "1");
    // 14 points x 20 twips.
    EXPECT_EQ(title[5], "280");
    EXPECT_EQ(facts.Field("s0.merged.0", 0) + facts.Field("s0.merged.0", 1) + facts.Field("s0.merged.0", 2)
                  + facts.Field("s0.merged.0", 3),
              "0004");
    // The merge fill carries the title's format across the range.
    EXPECT_EQ(facts.Field("s0.cell.0.4", 0), "blank");
    // The same XF number, not just equal properties: the fill reuses the title's format.
    EXPECT_EQ(facts.Field("s0.cell.0.4", 2), title[2]);
    EXPECT_EQ(facts.Field("s0.height.0", 0), "400");

    const auto header = facts["s0.cell.1.1"];
    ASSERT_EQ(header.size(), 8u);
    EXPECT_EQ(header[1], "\"Duration\"");
    EXPECT_EQ(header[6], "2");
    EXPECT_EQ(header[7], "1");

    struct Case {
        // Row before column, the reverse of GetCell: s0.cell.2.3 is column 3 of row 2, the cost of
        // "Design".
        const char* key;
        const char* value;
        std::u16string format;
    } cases[] = {
        {"s0.cell.2.1", "1.5", kDays},      {"s0.cell.3.1", "2.0", kDays},
        {"s0.cell.4.1", "10.25", kDays},    {"s0.cell.2.2", "50.0", kPercent},
        {"s0.cell.3.2", "75.5", kPercent},  {"s0.cell.2.3", "1234.5", kCost},
        {"s0.cell.3.3", "99.99", kCost},    {"s0.cell.4.3", "0.0", kCost},
        {"s0.cell.5.3", "1334.49", kCost}, // the formula's cached result
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const auto cell = facts[c.key];
        ASSERT_EQ(cell.size(), 8u);
        EXPECT_EQ(cell[0], "number");
        // Compared as text, so whole numbers carry a decimal point: 2 reads back as 2.0.
        EXPECT_EQ(cell[1], c.value);
        EXPECT_EQ(cell[3], JsonOf(c.format));
        EXPECT_EQ(cell[6], "3");
    }
    // Equal formats share an XF; plain cells use XF 15.
    EXPECT_EQ(facts.Field("s0.cell.2.1", 2), facts.Field("s0.cell.4.1", 2));
    EXPECT_EQ(facts.Field("s0.cell.2.4", 2), "15");
    EXPECT_EQ(facts.Field("s0.cell.2.0", 2), "15");
    EXPECT_EQ(facts.Field("s0.cell.3.0", 1), JsonOf(u"Build é"));
    EXPECT_EQ(facts.Field("s0.cell.6.4", 1), JsonOf(std::u16string(5000, u'n')));

    // Widths: pixels x 536 / 11.
    EXPECT_EQ(facts.Field("s0.width.0", 0), "7309");
    // 70 x 536 / 11 is 3410.9, so the fraction is cut off, not rounded.
    EXPECT_EQ(facts.Field("s0.width.1", 0), "3410");
    EXPECT_EQ(facts.Field("s0.width.2", 0), "3410");
    EXPECT_EQ(facts.Field("s0.width.0", 1), "15");
}

void WriteLongTexts(IQNExcelStore& store)
{
    IQNExcelSheet* sheet = store.GetSheet(0);
    std::u16string mixed;
    // Each pass adds 16 UTF-16 units, so the text ends at 9008. At two bytes each that is more
    // than the 8224 bytes a record may hold, and it has to continue in another one.
    while (mixed.size() < 9000)
        mixed += u"Zeitplan \u00E9t\u00E9 \U0001F600 ";
    sheet->GetCell(0, 0)->SetString(mixed);
    // Exactly the cell limit; the next text is longer and must come back cut to this length.
    sheet->GetCell(0, 1)->SetString(std::u16string(32767, u'x'));
    sheet->GetCell(0, 2)->SetString(std::u16string(40000, u'y'));
    sheet->GetCell(0, 3)->SetString(std::u16string(255, u'z'));
    sheet->GetCell(0, 4)->SetString(mixed); // shared with row 0
    // A row too wide for LABEL records under DBCELL's 16-bit offsets.
    for (int c = 0; c < 256; ++c)
        sheet->GetCell(c, 5)->SetString(std::u16string(255, char16_t(u'a' + c % 26)));
    // A plain row after the wide one shows that reading goes on correctly behind it.
    sheet->GetCell(0, 6)->SetNumber(6);
}

TEST_F(WorkbookReadBack, LongTextsReadBackWholeUpToTheCellLimit)
{
    const WorkbookFacts facts = WriteAndRead(WriteLongTexts);
    SKIP_WITHOUT_READER(facts);
    std::u16string mixed;
    // Must build the same text as WriteLongTexts, or the comparison fails.
    while (mixed.size() < 9000)
        mixed += u"Zeitplan \u00E9t\u00E9 \U0001F600 ";
    EXPECT_EQ(facts.Field("s0.cell.0.0", 1), JsonOf(mixed));
    EXPECT_EQ(facts.Field("s0.cell.1.0", 1), JsonOf(std::u16string(32767, u'x')));
    EXPECT_EQ(facts.Field("s0.cell.2.0", 1), JsonOf(std::u16string(32767, u'y')));
    EXPECT_EQ(facts.Field("s0.cell.3.0", 1), JsonOf(std::u16string(255, u'z')));
    EXPECT_EQ(facts.Field("s0.cell.4.0", 1), JsonOf(mixed));
    // 255 % 26 is 21, so the last column holds the letter v.
    EXPECT_EQ(facts.Field("s0.cell.5.255", 1), JsonOf(std::u16string(255, u'a' + 255 % 26)));
    EXPECT_EQ(facts.Field("s0.cell.6.0", 1), "6.0");
}

void WriteBandedSheets(IQNExcelStore& store)
{
    // 300 report columns in bands of 256 sheet columns, the first column repeated.
    for (int band = 0; band < 2; ++band) {
        IQNExcelSheet* sheet = store.GetSheet(band);
        for (int r = 0; r < 3; ++r) {
            sheet->GetCell(0, r)->SetString(u"Task " + AsciiToUtf16(std::to_string(r)));
            // The first band starts at report column 1, the second at 256.
            const int first = 1 + band * 255;
            // Sheet 0 gets the values 1 to 255. Sheet 1 gets 256 to 299 in columns 1 to 44, where
            // the limit of 300 ends the loop.
            for (int c = 1; c < 256 && first + c - 1 < 300; ++c)
                sheet->GetCell(c, r)->SetNumber(first + c - 1);
        }
    }
    store.GetSheet(1)->GetCell(0, 65535)->SetString(u"last row");
}

TEST_F(WorkbookReadBack, SheetsFilledToTheColumnAndRowLimitsReadBack)
{
    const WorkbookFacts facts = WriteAndRead(WriteBandedSheets);
    SKIP_WITHOUT_READER(facts);
    EXPECT_EQ(facts.Field("sheets", 0), "2");
    EXPECT_EQ(facts.Field("s0.name", 0), "Sheet 1");
    EXPECT_EQ(facts.Field("s1.name", 0), "Sheet 2");
    EXPECT_EQ(facts.Field("s0.size", 0), "3");
    EXPECT_EQ(facts.Field("s0.size", 1), "256");
    EXPECT_EQ(facts.Field("s0.cell.2.255", 1), "255.0");
    EXPECT_EQ(facts.Field("s1.cell.0.1", 1), "256.0");
    EXPECT_EQ(facts.Field("s1.cell.2.44", 1), "299.0");
    EXPECT_EQ(facts.Field("s1.size", 1), "45");
    // The single text in row 65535 stretches the sheet to its full height, although the band fills
    // three rows.
    EXPECT_EQ(facts.Field("s1.size", 0), "65536");
    EXPECT_EQ(facts.Field("s1.cell.65535.0", 1), "\"last row\"");
}

} // namespace
} // namespace qn::test
