/*
 * Checks the workbook-wide records: fonts, number formats, XFs, styles, the palette and the list
 * of sheets. The tests set cell properties, serialize the store and compare fields at fixed
 * offsets in the record bodies. Added entries follow the built-in ones, so the expected indices
 * rest on five default fonts, 21 default XFs and eight fixed colours. A change to one of these
 * default tables shifts the numbers in several tests at once.
 */
#include "reports/workbook/BiffRecords.h"
#include "tests/reports/WorkbookFixture.h"

#include <gtest/gtest.h>

namespace qn::test {
namespace {

using WorkbookGlobals = WorkbookFixture;

TEST_F(WorkbookGlobals, OneEmptySheetWritesTheStandardTablesAndPointsAtTheSheet)
{
    // Called for its side effect: a missing sheet is created, so there is one to write.
    Store().GetSheet(0);
    const std::vector<uint8_t> stream = Stream();
    const auto records = SplitRecords(stream);
    const auto globals = GlobalsOf(records);

    std::vector<uint16_t> expected = {biff::kBof, biff::kWindow1};
    expected.insert(expected.end(), 5, biff::kFont);
    expected.insert(expected.end(), 8, biff::kFormat);
    expected.insert(expected.end(), 21, biff::kXF);
    expected.insert(expected.end(), 6, biff::kStyle);
    expected.push_back(biff::kBoundSheet);
    expected.push_back(biff::kEof);
    EXPECT_EQ(IdsOf(globals), expected);

    const BiffRecord& bound = *FirstOf(globals, biff::kBoundSheet);
    const auto sheets = SheetsOf(records);
    ASSERT_EQ(sheets.size(), 1u);
    // BOUNDSHEET begins with the stream position of the sheet's BOF. Readers jump there, so it
    // must equal the place where that record really landed.
    EXPECT_EQ(bound.U32(0), sheets[0].front().position);
    EXPECT_EQ(IdsOf(sheets[0]),
              (std::vector<uint16_t>{biff::kBof, biff::kDimensions, biff::kWindow2, biff::kEof}));
    // Sheet name "Sheet 1" in UTF-16.
    EXPECT_EQ(bound.body[6], 7);
    // Flag 1 means two bytes per character, so the low byte of the first letter is at offset 8.
    EXPECT_EQ(bound.body[7], 1);
    EXPECT_EQ(bound.body[8], 'S');

    EXPECT_GE(stream.size(), CQNExcelStore::kMinStreamSize);
    EXPECT_TRUE(WalkWorkbook(stream).empty());
}

TEST_F(WorkbookGlobals, StandardXFRecordsAndStyles)
{
    Store().GetSheet(0);
    const auto xfs = Only(Globals(), biff::kXF);
    ASSERT_EQ(xfs.size(), 21u);
    struct Case {
        size_t index;
        // In type, 0xFFF5 is locked (bit 0), style (bit 2) and parent 0xFFF, meaning none; 0x0001
        // is a locked cell format whose parent is XF 0.
        uint16_t font, format, type;
        uint8_t used;
    } cases[] = {
        {0, 0, 0, 0xFFF5, 0x00},  {1, 1, 0, 0xFFF5, 0xF4},  {3, 2, 0, 0xFFF5, 0xF4},
        {14, 0, 0, 0xFFF5, 0xF4}, {15, 0, 0, 0x0001, 0x00}, {16, 1, 43, 0xFFF5, 0xF8},
        {17, 1, 41, 0xFFF5, 0xF8}, {18, 1, 44, 0xFFF5, 0xF8}, {19, 1, 42, 0xFFF5, 0xF8},
        {20, 1, 9, 0xFFF5, 0xF8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const BiffRecord& xf = xfs[c.index];
        EXPECT_EQ(xf.U16(0), c.font);
        EXPECT_EQ(xf.U16(2), c.format);
        EXPECT_EQ(xf.U16(4), c.type);
        // Horizontal alignment 0 (general) in the low three bits, vertical alignment 2 (bottom)
        // from bit 4.
        EXPECT_EQ(xf.body[6], 0x20);
        EXPECT_EQ(xf.body[9], c.used);
        // Two 7-bit fill colours in one word: automatic foreground 64 below, automatic background
        // 65 above, together 8384.
        EXPECT_EQ(xf.U16(18), 64 | (65 << 7));
    }
    const auto styles = Only(Globals(), biff::kStyle);
    // Pairs of XF index and built-in style number in the order of writing, which is sorted by
    // neither.
    const uint16_t expected[][2] = {{16, 3}, {17, 6}, {18, 4}, {19, 7}, {0, 0}, {20, 5}};
    ASSERT_EQ(styles.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        // Bit 15 marks a built-in style; the bits below hold the XF index.
        EXPECT_EQ(styles[i].U16(0), 0x8000 | expected[i][0]);
        EXPECT_EQ(styles[i].body[2], expected[i][1]);
        // The outline level has a meaning only for row and column level styles, so it is 0xFF
        // here.
        EXPECT_EQ(styles[i].body[3], 0xFF);
    }
}

TEST_F(WorkbookGlobals, SheetsAreFoundByIndexAndByName)
{
    IQNExcelSheet* first = Store().GetSheet(0);
    EXPECT_EQ(Store().GetSheet(0), first);
    EXPECT_EQ(first->GetName(), u"Sheet 1");
    EXPECT_EQ(Store().GetSheetByName(u"Sheet 1"), first);

    IQNExcelSheet* costs = Store().GetSheetByName(u"Costs");
    EXPECT_EQ(Store().GetSheet(1), costs);
    // A name that is already taken adds nothing, so the count stays at 2.
    Store().AddSheet(u"Costs");
    EXPECT_EQ(Store().GetSheetCount(), 2);

    // A missing index makes "Sheet <index + 1>" under the next creation index.
    IQNExcelSheet* fifth = Store().GetSheet(4);
    EXPECT_EQ(fifth->GetName(), u"Sheet 5");
    EXPECT_EQ(Store().GetSheet(2), fifth);
    EXPECT_EQ(Store().GetSheetCount(), 3);
}

TEST_F(WorkbookGlobals, SheetsAreWrittenInCreationOrderAndOnlyTheFirstIsSelected)
{
    Store().GetSheetByName(u"One")->GetCell(0, 0)->SetNumber(1);
    Store().GetSheetByName(u"Two")->GetCell(0, 0)->SetNumber(2);
    Store().GetSheetByName(u"Three")->GetCell(0, 0)->SetNumber(3);
    const std::vector<uint8_t> stream = Stream();
    const auto sheets = SheetsOf(SplitRecords(stream));
    ASSERT_EQ(sheets.size(), 3u);
    // The two option words checked below differ by 0x0600, the selected and the displayed bit of
    // WINDOW2.
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The double follows row, column and XF, two bytes each. The values 1, 2, 3 were stored in
        // creation order, so they prove the order of the sheets.
        EXPECT_EQ(FirstOf(sheets[i], biff::kNumber)->Double(6), double(i + 1));
        // Several selected sheets would open grouped, where one edit changes them all.
        EXPECT_EQ(FirstOf(sheets[i], biff::kWindow2)->U16(0), i == 0 ? 0x06B6 : 0x00B6);
    }
    EXPECT_TRUE(WalkWorkbook(stream).empty());
}

TEST_F(WorkbookGlobals, LongSheetNamesAreCutToWhatReadersAccept)
{
    Store().GetSheetByName(std::u16string(40, u'x'));
    const auto globals = Globals();
    const BiffRecord& bound = *FirstOf(globals, biff::kBoundSheet);
    EXPECT_EQ(bound.body[6], CQNExcelSheet::kMaxNameLength);
    // Position, options, length and flag take 8 bytes; the name follows at two bytes per
    // character. The stored length and the body must shrink together.
    EXPECT_EQ(bound.body.size(), 8 + 2 * CQNExcelSheet::kMaxNameLength);
}

TEST_F(WorkbookGlobals, PaletteKeepsFixedColoursAndAddsOthers)
{
    IQNExcelSheet& sheet = Sheet();
    sheet.GetCell(0, 0)->SetFontColor(255, 0, 0);
    EXPECT_EQ(Store().GetPalette().size(), 8u) << "pure red is fixed colour 2";
    // As long as just the fixed colours are in use, no PALETTE record is written.
    EXPECT_EQ(CountOf(Globals(), biff::kPalette), 0u);

    sheet.GetCell(1, 0)->SetPatternColor(0x12, 0x34, 0x56);
    // The pattern colour above already took index 8, the first one after the fixed colours 0 to 7,
    // so this call finds it.
    EXPECT_EQ(Store().FindOrAddColor(0x12, 0x34, 0x56), 8);
    const auto globals = Globals();
    const BiffRecord* palette = FirstOf(globals, biff::kPalette);
    ASSERT_NE(palette, nullptr);
    // A two-byte count and 56 entries of four bytes: 2 + 224 = 226. The record has its full size
    // even with one colour added.
    ASSERT_EQ(palette->body.size(), 226u);
    EXPECT_EQ(palette->U16(0), 56);
    EXPECT_EQ(palette->body[2], 0x12);
    EXPECT_EQ(palette->body[3], 0x34);
    EXPECT_EQ(palette->body[4], 0x56);
    // The first entry ends at offset 5, so the 55 unused entries start at 6 and must be zero.
    for (size_t i = 6; i < 226; ++i)
        ASSERT_EQ(palette->body[i], 0) << i;
}

TEST_F(WorkbookGlobals, FullPaletteAnswersTheNearestColourInsteadOfOverflowing)
{
    // Takes all 56 free places, indices 8 to 63.
    for (int i = 0; i < 56; ++i)
        EXPECT_EQ(Store().FindOrAddColor(i, 100, 200), 8 + i);
    // Entry 10 is (10, 100, 200), off by one in green and one in blue. Its neighbours 9 and 11 are
    // off by one in red as well.
    EXPECT_EQ(Store().FindOrAddColor(10, 101, 199), 8 + 10);
    // The fixed colours take part in the search for the nearest one too.
    EXPECT_EQ(Store().FindOrAddColor(250, 5, 5), 2); // red
    EXPECT_EQ(Store().GetPalette().size(), CQNExcelStore::kMaxPaletteColors);
    // One more colour on a full palette must not lengthen the record.
    Sheet().GetCell(0, 0)->SetFontColor(1, 2, 3);
    const auto globals = Globals();
    const BiffRecord* palette = FirstOf(globals, biff::kPalette);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->body.size(), 226u);
}

TEST_F(WorkbookGlobals, FontRecordsCarryHeightWeightAndName)
{
    IQNExcelCell* cell = Sheet().GetCell(0, 0);
    cell->SetFontSize(14);
    cell->SetBold(true);
    cell->SetItalic(true);
    cell->SetFontName(u"Liberation Serif");
    const auto fonts = Only(Globals(), biff::kFont);
    // Five defaults; then size 14, then bold, italic and the name each make one more.
    ASSERT_EQ(fonts.size(), 9u);
    const BiffRecord& last = fonts.back();
    // Heights are in twips, twenty to a point: 14 points give 280.
    EXPECT_EQ(last.U16(0), 14 * 20);
    EXPECT_EQ(last.U16(2), 0x03); // bold and italic
    // 0x7FFF is the automatic font colour.
    EXPECT_EQ(last.U16(4), 0x7FFF);
    EXPECT_EQ(last.U16(6), 700);
    EXPECT_EQ(last.body[14], 16);
    // 16 fixed bytes, with the name length at 14 and the character flag at 15, then two bytes for
    // each of the 16 letters: 48.
    EXPECT_EQ(last.body.size(), 16u + 2 * 16);
    const BiffRecord& first = fonts.front();
    EXPECT_EQ(first.U16(0), 200);
    EXPECT_EQ(first.U16(6), 400);
    EXPECT_EQ(first.body[14], 5); // "Arial"
}

TEST_F(WorkbookGlobals, FontHeightsInTwips)
{
    CQNExcelFont font;
    font.m_size = 10.5;
    Store().GetFontTable().FindOrAdd(font); // truncated: 210
    struct Case {
        int points;
        uint16_t twips;
    } cases[] = {{8, 160}, {28, 560}, {0, 20}, {-5, 20}, {409, 8180}, {5000, 8180}};
    int column = 0;
    for (const Case& c : cases)
        Sheet().GetCell(column++, 0)->SetFontSize(c.points);
    std::vector<uint16_t> heights;
    for (const auto& f : Only(Globals(), biff::kFont))
        heights.push_back(f.U16(0));
    // Five defaults, then 210 from the direct call. Sizes are held between 1 and 409 points, so 0
    // and -5 share the font of 20 twips, and 409 and 5000 share the one of 8180: six cases add
    // four fonts.
    EXPECT_EQ(heights, (std::vector<uint16_t>{200, 200, 200, 200, 200, 210, 160, 560, 20, 8180}));
}

TEST_F(WorkbookGlobals, NumberFormatsReuseExistingTextsAndNumberNewOnesFrom164)
{
    IQNExcelSheet& sheet = Sheet();
    struct Case {
        const char16_t* format;
        int index;
    } cases[] = {
        {u"0.00", 2},
        {u"0.0\" d\"", 164},
        {u"0.0\" %\"", 165},
        {u"0.0\" d\"", 164},
        {u"\"$\"#,##0_);(\"$\"#,##0)", 5}, // also 41: the lowest wins
        {u"General", 0},
    };
    int column = 0;
    for (const Case& c : cases) {
        IQNExcelCell* cell = sheet.GetCell(column++, 0);
        EXPECT_TRUE(cell->SetNumberFormat(c.format));
        EXPECT_EQ(cell->GetNumberFormat(), c.format);
        // The column is already advanced here, so this looks at columns 21 to 26, clear of the
        // formatted columns 0 to 5.
        EXPECT_EQ(sheet.GetCell(column + 20, 0)->GetNumberFormat(), u"General") << "an unformatted cell";
        // The setter has stored the text before, so this must find it and not number it again.
        EXPECT_EQ(Store().GetFormats().FindOrAdd(c.format), c.index);
    }
    const auto formats = Only(Globals(), biff::kFormat);
    std::vector<uint16_t> indices;
    for (const auto& f : formats)
        indices.push_back(f.U16(0));
    // The formats with index 0 and 2 are built in and get no record, although cells use them. The
    // repeated text leaves 164 and 165 as the two additions.
    EXPECT_EQ(indices, (std::vector<uint16_t>{5, 6, 7, 8, 41, 42, 43, 44, 164, 165}));
    const BiffRecord& added = formats[8];
    EXPECT_EQ(added.U16(2), 7);
    EXPECT_EQ(added.body[4], 1);
    // Index, length and flag take 5 bytes; the text 0.0" d" has 7 characters, hence 19 in all.
    EXPECT_EQ(added.body.size(), 5u + 2 * 7);
}

TEST_F(WorkbookGlobals, NumberFormatsThatCannotBeStoredAreRefused)
{
    IQNExcelCell* cell = Sheet().GetCell(0, 0);
    EXPECT_FALSE(cell->SetNumberFormat(u""));
    // One character over the limit; the next call shows that 255 still fit.
    EXPECT_FALSE(cell->SetNumberFormat(std::u16string(256, u'0')));
    EXPECT_TRUE(cell->SetNumberFormat(std::u16string(255, u'0')));
    EXPECT_EQ(cell->GetNumberFormat().size(), 255u);
}

TEST_F(WorkbookGlobals, EqualCellFormatsShareOneNewXFRecord)
{
    IQNExcelSheet& sheet = Sheet();
    sheet.GetCell(0, 0)->SetHAlign(2);
    sheet.GetCell(1, 0)->SetHAlign(2);
    sheet.GetCell(2, 0)->SetNumber(1.0);
    sheet.GetCell(3, 0)->SetHAlign(3);
    const auto records = Records();
    // 21 defaults, one for the two centred cells and one for the right-aligned cell.
    EXPECT_EQ(Only(GlobalsOf(records), biff::kXF).size(), 23u);
    const auto cells = SheetsOf(records)[0];
    std::vector<uint16_t> xfs;
    for (const auto& r : cells) {
        if (r.id == biff::kBlank || r.id == biff::kNumber)
            xfs.push_back(r.U16(4));
    }
    // The centred cells share XF 21, the plain number keeps the default cell format 15, and right
    // alignment gets 22.
    EXPECT_EQ(xfs, (std::vector<uint16_t>{21, 21, 15, 22}));
}

TEST_F(WorkbookGlobals, BoldCopiesTheDefaultCellFormatWithANewFont)
{
    Sheet().GetCell(0, 0)->SetBold(true);
    const auto globals = Globals();
    const auto xfs = Only(globals, biff::kXF);
    ASSERT_EQ(xfs.size(), 22u);
    EXPECT_EQ(xfs[21].U16(0), 6); // font record index 6: there is no index 4
    EXPECT_EQ(xfs[21].U16(4), 0x0001);
    // Compares the whole byte, so alignment, border and fill must stay unflagged when just the
    // font changes.
    EXPECT_EQ(xfs[21].body[9], kXFUsedFont);
    EXPECT_EQ(Only(globals, biff::kFont).back().U16(6), 700);
}

TEST_F(WorkbookGlobals, BorderSetsLineStylesAndAutomaticColours)
{
    struct Case {
        const char* name;
        // A mask of sides: 1 left, 2 right, 4 top, 8 bottom. Each side has its own four-bit style
        // in lines, left lowest, so left and bottom with style 5 give 0x5005.
        int sides, style;
        // With true the new style is OR-ed into the old lines: medium 2 and thin 1 on top give 3,
        // hence 0x2322. With false all four sides are cleared first, which leaves 0x0100.
        bool keep;
        uint32_t before; // lines set by an earlier call (all sides medium)
        uint16_t lines;
    } cases[] = {
        {"all thin", 15, 1, true, 0, 0x1111},
        {"left and bottom thick", 0x1 | 0x8, 5, true, 0, 0x5005},
        {"kept lines are OR-ed", 0x4, 1, true, 0x2222, 0x2322},
        {"cleared first", 0x4, 1, false, 0x2222, 0x0100},
    };
    int column = 0;
    for (const Case& c : cases) {
        IQNExcelCell* cell = Sheet().GetCell(column++, 0);
        if (c.before)
            cell->SetBorder(15, 2, false);
        cell->SetBorder(c.sides, c.style, c.keep);
    }
    const auto xfs = Only(Globals(), biff::kXF);
    // The medium borders that two cases set first leave no XF behind; only the final format of
    // each cell is written, so four cases make 25.
    ASSERT_EQ(xfs.size(), 21u + 4);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].name);
        const BiffRecord& xf = xfs[21 + i];
        EXPECT_EQ(xf.U32(10) & 0xFFFF, cases[i].lines);
        // Left and right line colours, 7 bits each; the next check covers top and bottom. Sides
        // without a line get the automatic colour 64 too.
        EXPECT_EQ(xf.U32(10) >> 16, 64u | (64u << 7));
        EXPECT_EQ(xf.U32(14) & 0x3FFF, 64u | (64u << 7));
        EXPECT_EQ(xf.body[9], kXFUsedBorder);
    }
}

TEST_F(WorkbookGlobals, AlignmentAndFillAreMaskedIntoTheirFields)
{
    IQNExcelCell* cell = Sheet().GetCell(0, 0);
    cell->SetHAlign(3);
    cell->SetVAlign(1);
    cell->SetFillPattern(1);
    cell->SetPatternColorIndex(10);
    cell->SetPatternBackColorIndex(0x1FF); // masked to 7 bits
    const auto xfs = Only(Globals(), biff::kXF);
    const BiffRecord& xf = xfs.back();
    // Horizontal alignment 3 (right) in the low bits and vertical alignment 1 (centre) from bit 4.
    EXPECT_EQ(xf.body[6], 0x13);
    // The fill pattern sits in the top six bits, above the line colours.
    EXPECT_EQ(xf.U32(14) >> 26, 1u);
    EXPECT_EQ(xf.U16(18), 10 | (0x7F << 7));
    EXPECT_EQ(xf.body[9], kXFUsedAlignment | kXFUsedFill);
}

} // namespace
} // namespace qn::test
