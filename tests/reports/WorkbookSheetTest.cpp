/*
 * Checks the records of a single sheet: rows, cells, widths, heights, merges, formulas and long
 * texts, and the input a sheet refuses. A test fills cells, builds the stream, picks records by id
 * and compares fields at offsets in their bodies. Where record positions or sizes matter,
 * WalkWorkbook also goes through the whole stream and must return no problems. Tables of cases
 * that describe whole sheets use a new store per case, so one case cannot affect the next. Calls
 * take the column first, while cell records store the row first.
 */
#include "reports/workbook/BiffRecords.h"
#include "tests/reports/WorkbookFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qn::test {
namespace {

using WorkbookSheet = WorkbookFixture;

TEST_F(WorkbookSheet, ABlankCellMakesItsRowDimensionsAndBlankRecord)
{
    // Merely asking for a cell creates it; without a value it is written as BLANK.
    Sheet().GetCell(2, 5);
    const auto sheet = SheetRecords();
    EXPECT_EQ(IdsOf(sheet), (std::vector<uint16_t>{biff::kBof, biff::kDimensions, biff::kRow, biff::kBlank,
                                                   biff::kDbCell, biff::kWindow2, biff::kEof}));
    const BiffRecord& dim = *FirstOf(sheet, biff::kDimensions);
    EXPECT_EQ(dim.U32(0), 5u);
    // The end of the range is exclusive: last row 5 is stored as 6, and last column 2 as 3 below.
    EXPECT_EQ(dim.U32(4), 6u);
    // The column range starts at 0 although the only cell is in column 2. The ROW record below
    // does the same.
    EXPECT_EQ(dim.U16(8), 0);
    EXPECT_EQ(dim.U16(10), 3);
    const BiffRecord& row = *FirstOf(sheet, biff::kRow);
    EXPECT_EQ(row.U16(0), 5);
    EXPECT_EQ(row.U16(2), 0);
    EXPECT_EQ(row.U16(4), 3);
    // Bit 15 marks the default height; no height was set for this row.
    EXPECT_EQ(row.U16(6), 0x8000);
    EXPECT_EQ(row.U32(12), 0x100u);
    const BiffRecord& blank = *FirstOf(sheet, biff::kBlank);
    EXPECT_EQ(blank.U16(0), 5);
    EXPECT_EQ(blank.U16(2), 2);
    EXPECT_EQ(blank.U16(4), 15);
}

TEST_F(WorkbookSheet, CellsKeepTheirValues)
{
    IQNExcelCell* number = Sheet().GetCell(0, 0);
    number->SetNumber(2.5);
    IQNExcelCell* text = Sheet().GetCell(1, 0);
    text->SetString(u"Task é");
    EXPECT_TRUE(number->IsNumber());
    EXPECT_FALSE(number->IsString());
    EXPECT_EQ(number->GetNumber(), 2.5);
    EXPECT_TRUE(text->IsString());
    EXPECT_EQ(text->GetString(), u"Task é");
    // The last column is inclusive here, whereas DIMENSIONS and ROW store one more.
    EXPECT_EQ(Sheet().GetRow(0)->GetLastColumn(), 1);
    EXPECT_EQ(Sheet().GetRow(0)->GetFirstColumn(), 0);
    EXPECT_EQ(Sheet().GetCell(1, 0), text);

    const auto sheet = SheetRecords();
    const BiffRecord& n = *FirstOf(sheet, biff::kNumber);
    EXPECT_EQ(n.U16(4), 15);
    EXPECT_EQ(n.Double(6), 2.5);
    const BiffRecord& label = *FirstOf(sheet, biff::kLabel);
    // Row, column, XF, length and flag take 9 bytes, followed by two bytes for each of the 6
    // characters.
    EXPECT_EQ(label.body.size(), 9u + 2 * 6);
    EXPECT_EQ(label.U16(6), 6);
    EXPECT_EQ(label.body[8], 1);
    // The sixth character starts at 9 + 10 = 19. A letter outside ASCII shows that the text is
    // stored as UTF-16.
    EXPECT_EQ(label.U16(9 + 2 * 5), u'é');
}

TEST_F(WorkbookSheet, NumbersThatAreNotFiniteBecomeNumErrors)
{
    Sheet().GetCell(0, 0)->SetNumber(std::numeric_limits<double>::quiet_NaN());
    Sheet().GetCell(1, 0)->SetNumber(std::numeric_limits<double>::infinity());
    const auto errors = Only(SheetRecords(), biff::kBoolErr);
    ASSERT_EQ(errors.size(), 2u);
    for (const auto& e : errors) {
        // 0x24 is the code of #NUM!; the byte after it is 1 for an error and 0 for a boolean.
        EXPECT_EQ(e.body[6], 0x24);
        EXPECT_EQ(e.body[7], 1);
    }
    // A NaN or infinity must not reach a NUMBER record as well.
    EXPECT_EQ(CountOf(SheetRecords(), biff::kNumber), 0u);
}

TEST_F(WorkbookSheet, CellsOutsideTheSheetLimitsAreRefused)
{
    IQNExcelSheet& sheet = Sheet();
    // The last valid corner, so the refusals below start exactly one step outside.
    EXPECT_NE(sheet.GetCell(255, 65535), nullptr);
    EXPECT_EQ(sheet.GetCell(256, 0), nullptr);
    EXPECT_EQ(sheet.GetCell(-1, 0), nullptr);
    EXPECT_EQ(sheet.GetCell(0, 65536), nullptr);
    EXPECT_EQ(sheet.GetCell(0, -1), nullptr);
    EXPECT_EQ(sheet.GetRow(65536), nullptr);
    EXPECT_EQ(sheet.GetRow(0)->GetCell(256), nullptr);
    // A range that is only partly outside is refused as a whole, not clipped.
    EXPECT_FALSE(sheet.AddMerge(250, 0, 256, 0));
    EXPECT_FALSE(sheet.AddMerge(0, 65535, 0, 65536));
    // Ranges with the last column or row before the first are refused too.
    EXPECT_FALSE(sheet.AddMerge(2, 0, 1, 0));
    EXPECT_FALSE(sheet.AddMerge(0, 2, 0, 1));
    EXPECT_FALSE(sheet.SetColumnWidth(256, 90));
    EXPECT_FALSE(sheet.SetRowHeight(70000, 20));
    // A refused merge must leave no entry behind, or the stream would name cells that cannot
    // exist.
    EXPECT_TRUE(Sheet().Merges().empty());
    EXPECT_TRUE(WalkWorkbook(Stream()).empty());
}

TEST_F(WorkbookSheet, MergedRangeIsFilledWithTheTopLeftFormat)
{
    IQNExcelCell* title = Sheet().GetCell(0, 0);
    title->SetString(u"Title");
    title->SetBorder(15, 1, false);
    ASSERT_TRUE(Sheet().AddMerge(0, 0, 2, 1));
    const std::vector<uint8_t> stream = Stream();
    const auto sheet = SheetsOf(SplitRecords(stream))[0];
    const uint16_t titleXF = FirstOf(sheet, biff::kLabel)->U16(4);
    EXPECT_EQ(titleXF, 21);

    // The title has its own record, so row 0 is filled from column 1 and row 1 from column 0.
    const auto fills = Only(sheet, biff::kMulBlank);
    ASSERT_EQ(fills.size(), 2u);
    struct Expected {
        uint16_t row, first, last;
    } expected[] = {{0, 1, 2}, {1, 0, 2}};
    for (size_t i = 0; i < 2; ++i) {
        const BiffRecord& m = fills[i];
        EXPECT_EQ(m.U16(0), expected[i].row);
        EXPECT_EQ(m.U16(2), expected[i].first);
        EXPECT_EQ(m.U16(m.body.size() - 2), expected[i].last);
        // Row, first and last column take 6 bytes, and each filled cell adds a two-byte XF: three
        // cells in row 1 make 12.
        EXPECT_EQ(m.body.size(), 2u * (expected[i].last - expected[i].first + 1) + 6);
        // The XF list starts at 4 and ends before the last two bytes, which hold the last column.
        for (size_t at = 4; at + 2 < m.body.size(); at += 2)
            EXPECT_EQ(m.U16(at), titleXF);
    }
    const BiffRecord& merged = *FirstOf(sheet, biff::kMergedCells);
    // The count comes first, then each range as first row, last row, first column, last column.
    EXPECT_EQ(merged.U16(0), 1);
    EXPECT_EQ(merged.U16(2), 0);
    EXPECT_EQ(merged.U16(4), 1);
    EXPECT_EQ(merged.U16(6), 0);
    EXPECT_EQ(merged.U16(8), 2);
    EXPECT_EQ(FirstOf(sheet, biff::kDimensions)->U16(10), 3);
    EXPECT_TRUE(WalkWorkbook(stream).empty());
}

TEST_F(WorkbookSheet, MergeFillStaysInItsOwnRowBlockAndSkipsCellsThatExist)
{
    // A range far below the first block, with a cell of its own inside it.
    Sheet().GetCell(0, 0)->SetNumber(1);
    Sheet().GetCell(0, 40)->SetString(u"Wide");
    Sheet().GetCell(1, 41)->SetNumber(7);
    ASSERT_TRUE(Sheet().AddMerge(0, 40, 2, 41));
    const std::vector<uint8_t> stream = Stream();
    const auto problems = WalkWorkbook(stream);
    EXPECT_TRUE(problems.empty()) << problems.front();

    const auto sheet = SheetsOf(SplitRecords(stream))[0];
    // Row 0 is in the first block of 32 rows. Rows 40 and 41 share the second, which also has to
    // hold the fill cells of the merge.
    EXPECT_EQ(CountOf(sheet, biff::kDbCell), 2u);
    // Row 41: BLANK at column 0, the number at 1, BLANK at 2.
    std::vector<std::pair<uint16_t, uint16_t>> row41; // (record, column)
    for (const auto& r : sheet) {
        if ((r.id == biff::kBlank || r.id == biff::kNumber || r.id == biff::kMulBlank) && r.U16(0) == 41)
            row41.push_back({r.id, r.U16(2)});
    }
    // The number splits the fill of row 41 into two single cells, and a run of one is written as
    // BLANK, not MULBLANK.
    EXPECT_EQ(row41, (std::vector<std::pair<uint16_t, uint16_t>>{
                         {biff::kBlank, 0}, {biff::kNumber, 1}, {biff::kBlank, 2}}));
}

TEST_F(WorkbookSheet, ManyMergedRangesAreSplitAcrossRecords)
{
    for (int r = 0; r < 2000; ++r)
        ASSERT_TRUE(Sheet().AddMerge(0, r, 1, r));
    const std::vector<uint8_t> stream = Stream();
    const auto merged = Only(SheetsOf(SplitRecords(stream))[0], biff::kMergedCells);
    ASSERT_EQ(merged.size(), 2u);
    // A record takes at most 1026 ranges, so 2000 merges leave 974 for a second one.
    EXPECT_EQ(merged[0].U16(0), 1026);
    EXPECT_EQ(merged[0].body.size(), 2u + 8 * 1026);
    EXPECT_EQ(merged[1].U16(0), 2000 - 1026);
    EXPECT_EQ(merged[1].U16(2), 1026); // first row of its first range
    EXPECT_TRUE(WalkWorkbook(stream).empty());
}

TEST_F(WorkbookSheet, RowsAreWrittenInBlocksOf32WithDbCells)
{
    struct Case {
        const char* name;
        std::vector<int> rows;
        // A block covers 32 rows from the first used row, so with row 3 as the first, 34 is its
        // last row and 35 opens the next. Blocks without cells are left out: rows 0, 1000 and
        // 65535 give three, not the 2048 that the sheet could have.
        size_t blocks;
    } cases[] = {
        {"rows 0 and 40", {0, 40}, 2},
        {"one full block", {3, 10, 34}, 1}, // counted from the first row: 3..34
        {"next block starts at 35", {3, 35}, 2},
        {"far apart", {0, 1000, 65535}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        CQNExcelStore store(Utf8ToUtf16((dir / "b.xls").string()));
        for (int r : c.rows) {
            // Two cells per row, a number in column 0 and a text in column 3, so the first cell
            // record of the sheet is a NUMBER.
            store.GetSheet(0)->GetCell(0, r)->SetNumber(r);
            store.GetSheet(0)->GetCell(3, r)->SetString(u"x");
        }
        const std::vector<uint8_t> stream = store.BuildStream();
        const auto sheet = SheetsOf(SplitRecords(stream))[0];
        EXPECT_EQ(CountOf(sheet, biff::kDbCell), c.blocks);
        EXPECT_EQ(CountOf(sheet, biff::kRow), c.rows.size());
        const auto problems = WalkWorkbook(stream);
        EXPECT_TRUE(problems.empty()) << problems.front();
        // The first DBCELL's first offset counts from the end of the first ROW record.
        const BiffRecord& db = *FirstOf(sheet, biff::kDbCell);
        const BiffRecord& firstRow = *FirstOf(sheet, biff::kRow);
        // DBCELL's first field is the distance back from itself to the first ROW of its block.
        EXPECT_EQ(db.position - db.U32(0), firstRow.position);
        const BiffRecord& firstCell = *FirstOf(sheet, biff::kNumber);
        // 20 is the length of a ROW record: a 4-byte header and a 16-byte body.
        EXPECT_EQ(db.U16(4), firstCell.position - (firstRow.position + 20));
    }
}

TEST_F(WorkbookSheet, ColumnWidthsBecomeColInfoRuns)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> widths; // column, pixels
        // Widths are in 1/256 of a character, pixels x 536 / 11 with the fraction cut off: 90
        // gives 4385. Neighbours of equal width share one record, and a column without a width
        // ends the run. The upper limit is 255 x 256 = 65280.
        std::vector<std::array<uint16_t, 3>> records; // first, last, width units
    } cases[] = {
        {"none", {}, {}},
        {"90 90 70", {{0, 90}, {1, 90}, {2, 70}}, {{0, 1, 4385}, {2, 2, 3410}}},
        {"gap splits a run", {{0, 50}, {2, 50}}, {{0, 0, 2436}, {2, 2, 2436}}},
        {"too wide is cut to 255 characters", {{4, 5000}}, {{4, 4, 65280}}},
        {"negative is zero", {{1, -3}}, {{1, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        CQNExcelStore store(Utf8ToUtf16((dir / "b.xls").string()));
        store.GetSheet(0);
        for (auto [column, width] : c.widths)
            EXPECT_TRUE(store.GetSheet(0)->SetColumnWidth(column, width));
        const auto infos = Only(SheetsOf(SplitRecords(store.BuildStream()))[0], biff::kColInfo);
        ASSERT_EQ(infos.size(), c.records.size());
        for (size_t i = 0; i < infos.size(); ++i) {
            EXPECT_EQ(infos[i].U16(0), c.records[i][0]);
            EXPECT_EQ(infos[i].U16(2), c.records[i][1]);
            EXPECT_EQ(infos[i].U16(4), c.records[i][2]);
            EXPECT_EQ(infos[i].U16(6), 15); // the default cell format
        }
    }
}

TEST_F(WorkbookSheet, RowHeightsInTwips)
{
    struct Case {
        int points;
        uint16_t height;
        // Bit 0x40 marks a height that was set explicitly. It tells a height of 0, a
        // hidden-looking row, from -1, which keeps the default.
        uint32_t flags;
    } cases[] = {
        {-1, 0x8000, 0x100}, {15, 300, 0x140}, {0, 0, 0x140}, {409, 8180, 0x140}, {2000, 8180, 0x140},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Cases are 20 twips to the point, up to 409 points: 15 gives 300, and 2000 is cut to
        // 8180.
        ASSERT_TRUE(Sheet().SetRowHeight(int(i), cases[i].points));
        // A cell makes its row appear in the stream, so each case has a ROW record to compare.
        Sheet().GetCell(0, int(i));
    }
    const auto rows = Only(SheetRecords(), biff::kRow);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases[i].points);
        EXPECT_EQ(rows[i].U16(6), cases[i].height);
        EXPECT_EQ(rows[i].U32(12), cases[i].flags);
    }
}

TEST_F(WorkbookSheet, TextsBeyondLabelLengthGoThroughTheSharedStringTable)
{
    const std::u16string label(255, u'a');
    const std::u16string shared(256, u'b');
    std::u16string tooLong(40000, u'c');
    tooLong[32766] = u'\xD83D'; // a pair straddling the cut is dropped whole
    tooLong[32767] = u'\xDE00';
    Sheet().GetCell(0, 0)->SetString(label);
    Sheet().GetCell(1, 0)->SetString(shared);
    Sheet().GetCell(2, 0)->SetString(tooLong);
    Sheet().GetCell(3, 0)->SetString(shared);

    const std::vector<uint8_t> stream = Stream();
    const auto records = SplitRecords(stream);
    const auto problems = WalkWorkbook(stream);
    EXPECT_TRUE(problems.empty()) << problems.front();
    const auto sheet = SheetsOf(records)[0];
    EXPECT_EQ(CountOf(sheet, biff::kLabel), 1u);
    const auto labelSst = Only(sheet, biff::kLabelSst);
    ASSERT_EQ(labelSst.size(), 3u);
    // Entries are numbered at first use: the 256-character text gets 0, the long one 1, and the
    // repeat in column 3 points to 0 again.
    EXPECT_EQ(labelSst[0].U32(6), 0u);
    EXPECT_EQ(labelSst[1].U32(6), 1u);
    EXPECT_EQ(labelSst[2].U32(6), 0u);

    const auto globals = GlobalsOf(records);
    const BiffRecord& sst = *FirstOf(globals, biff::kSst);
    EXPECT_EQ(sst.U32(0), 3u); // uses
    EXPECT_EQ(sst.U32(4), 2u); // texts
    // At two bytes a character the texts take 2 x (256 + 32766) = 66044 bytes, while one record
    // body holds at most 8224.
    EXPECT_GE(CountOf(globals, biff::kContinue), 7u);
    EXPECT_NE(FirstOf(globals, biff::kExtSst), nullptr);
    std::string problem;
    const auto strings = ReadSharedStrings(globals, &problem);
    EXPECT_EQ(problem, "");
    ASSERT_EQ(strings.size(), 2u);
    EXPECT_EQ(strings[0], shared);
    // 40000 characters are first cut to 32767. The last one left is then half of a surrogate pair,
    // so it goes too and 32766 remain.
    EXPECT_EQ(strings[1], tooLong.substr(0, 32766));
}

TEST_F(WorkbookSheet, SharedStringsSplitAtEveryRecordBoundary)
{
    // Texts of many lengths so that a split falls inside a text, right after a header and
    // at a header boundary somewhere in the table.
    std::vector<std::u16string> texts;
    for (int i = 0; i < 300; ++i) {
        // Lengths run from 256 upwards, so no text fits a LABEL record and all of them reach the
        // shared table.
        std::u16string t(size_t(256 + (i * 37) % 700), char16_t(u'A' + i % 26));
        // The number at the end makes each text unique; equal texts would share an entry and
        // shorten the list.
        t += AsciiToUtf16(std::to_string(i));
        texts.push_back(t);
        // Texts 0 to 199 fill row 0, and 200 to 299 go to row 1.
        Sheet().GetCell(i % 200, i / 200)->SetString(t);
    }
    const std::vector<uint8_t> stream = Stream();
    const auto problems = WalkWorkbook(stream);
    EXPECT_TRUE(problems.empty()) << problems.front();
    std::string problem;
    const auto strings = ReadSharedStrings(GlobalsOf(SplitRecords(stream)), &problem);
    EXPECT_EQ(problem, "");
    // Texts are numbered in row, then column order.
    std::vector<std::u16string> expected;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 200; ++column) {
            const int i = row * 200 + column;
            // Row 1 ends after 100 columns.
            if (i < 300)
                expected.push_back(texts[size_t(i)]);
        }
    }
    EXPECT_EQ(strings, expected);
}

TEST_F(WorkbookSheet, FormulaTokensAreEncodedByTokenClass)
{
    struct Case {
        const char* name;
        int ptg;
        // A reference takes column, row and two relative flags, but is written row first: {2, 7,
        // 1, 1} becomes 07 00, then 02 C0, where the top two bits of the column word hold the
        // flags. A function takes its number first, but its argument count is written before the
        // number.
        std::vector<int> operands;
        std::vector<uint8_t> bytes; // empty: refused
    } cases[] = {
        {"operator", 0x03, {}, {0x03}},
        {"integer", 0x1E, {5}, {0x1E, 0x05, 0x00}},
        {"bool", 0x1D, {1}, {0x1D, 0x01}},
        {"function", 0x41, {4}, {0x41, 0x04, 0x00}},
        {"function with argument count", 0x22, {4, 3}, {0x22, 0x03, 0x04, 0x00}},
        {"cell reference, both relative", 0x24, {2, 7, 1, 1}, {0x24, 0x07, 0x00, 0x02, 0xC0}},
        {"cell reference, absolute", 0x44, {255, 65535, 0, 0}, {0x44, 0xFF, 0xFF, 0xFF, 0x00}},
        {"area", 0x25, {0, 1, 0, 3, 1, 1, 1, 1}, {0x25, 0x01, 0x00, 0x03, 0x00, 0x00, 0xC0, 0x00, 0xC0}},
        {"unknown token", 0x17, {}, {}},
        {"operator with an operand", 0x03, {1}, {}},
        {"integer out of range", 0x1E, {70000}, {}},
        {"reference past column 255", 0x24, {256, 0, 1, 1}, {}},
        {"area past the last row", 0x25, {0, 0, 0, 65536, 1, 1, 1, 1}, {}},
    };
    int column = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        CQNExcelStore store(Utf8ToUtf16((dir / "b.xls").string()));
        IQNExcelCell* cell = store.GetSheet(0)->GetCell(column++, 0);
        bool added = false;
        // A braced list has a fixed length in the source, so each operand count in the table needs
        // its own call. The default branch reads eight operands; a case with another count needs a
        // branch of its own.
        switch (c.operands.size()) {
        case 0: added = cell->AddFormulaToken(c.ptg); break;
        case 1: added = cell->AddFormulaToken(c.ptg, {c.operands[0]}); break;
        case 2: added = cell->AddFormulaToken(c.ptg, {c.operands[0], c.operands[1]}); break;
        case 4: added = cell->AddFormulaToken(c.ptg, {c.operands[0], c.operands[1], c.operands[2], c.operands[3]}); break;
        default:
            added = cell->AddFormulaToken(c.ptg, {c.operands[0], c.operands[1], c.operands[2], c.operands[3],
                                                  c.operands[4], c.operands[5], c.operands[6], c.operands[7]});
        }
        EXPECT_EQ(added, !c.bytes.empty());
        const auto sheet = SheetsOf(SplitRecords(store.BuildStream()))[0];
        const BiffRecord* formula = FirstOf(sheet, biff::kFormula);
        if (c.bytes.empty()) {
            // A refused token must leave no trace: the cell has no FORMULA record at all.
            EXPECT_EQ(formula, nullptr);
            continue;
        }
        ASSERT_NE(formula, nullptr);
        // Offset 20 holds the length of the token bytes, which start at 22 and run to the end of
        // the body.
        EXPECT_EQ(formula->U16(20), c.bytes.size());
        EXPECT_EQ(std::vector<uint8_t>(formula->body.begin() + 22, formula->body.end()), c.bytes);
    }
}

TEST_F(WorkbookSheet, FormulaRecordCarriesTheCachedNumberAndRecalculates)
{
    IQNExcelCell* sum = Sheet().GetCell(0, 3);
    sum->SetNumber(6);
    // The range A1:A3, above the cell that holds the sum.
    ASSERT_TRUE(sum->AddFormulaToken(0x25, {0, 0, 0, 2, 1, 1, 1, 1}));
    ASSERT_TRUE(sum->AddFormulaToken(0x22, {4, 1})); // SUM with one argument
    const auto sheet = SheetRecords();
    const BiffRecord& f = *FirstOf(sheet, biff::kFormula);
    EXPECT_EQ(f.U16(0), 3);
    EXPECT_EQ(f.U16(2), 0);
    EXPECT_EQ(f.U16(4), 15);
    EXPECT_EQ(f.Double(6), 6.0);
    // This flag asks the reader to recalculate when it loads the file, so the cached 6 is only a
    // starting value.
    EXPECT_EQ(f.U16(14), 0x0002);
    EXPECT_EQ(f.U32(16), 0u);
    // The area token takes 9 bytes and the function with argument count 4.
    EXPECT_EQ(f.U16(20), 9 + 4);
    EXPECT_EQ(f.body.size(), 22u + 13);
}

TEST_F(WorkbookSheet, FormulasStopGrowingAtTheTokenLimit)
{
    IQNExcelCell* cell = Sheet().GetCell(0, 0);
    int added = 0;
    // Runs until the first refusal, so the test would not end if the limit were missing.
    while (cell->AddFormulaToken(0x1E, {1}))
        ++added;
    // An integer token is one token byte and a two-byte value. The division rounds down, since a
    // token that does not fit whole is refused.
    EXPECT_EQ(added, int(CQNHaveFormula::kMaxTokenBytes / 3));
    EXPECT_TRUE(WalkWorkbook(Stream()).empty());
}

TEST_F(WorkbookSheet, WideAndTallSheetStaysWithinTheLimits)
{
    for (int c = 0; c < kExcelMaxColumns; ++c) {
        // Each LABEL would take 4 + 9 + 510 = 523 bytes, about 134000 for the row, more than the
        // 16-bit offsets in DBCELL can span.
        Sheet().GetCell(c, 0)->SetString(std::u16string(255, u'w'));
        Sheet().GetCell(c, 65535)->SetNumber(c);
    }
    // Touches the last column, so the fill has to cover all 256 cells of an otherwise empty row.
    ASSERT_TRUE(Sheet().AddMerge(0, 1, 255, 1));
    const std::vector<uint8_t> stream = Stream();
    const auto problems = WalkWorkbook(stream);
    EXPECT_TRUE(problems.empty()) << problems.front();
    const auto sheet = SheetsOf(SplitRecords(stream))[0];
    const BiffRecord& dim = *FirstOf(sheet, biff::kDimensions);
    // Both limits are stored as one past the last index, which makes 65536 too large for 16 bits;
    // the row fields have 32.
    EXPECT_EQ(dim.U32(4), 65536u);
    EXPECT_EQ(dim.U16(10), 256);
}

} // namespace
} // namespace qn::test
