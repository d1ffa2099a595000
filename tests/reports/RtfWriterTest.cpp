/*
 * Builds small report trees, writes them as RTF and checks the bytes, whole for the simplest
 * reports and by searched fragments for the others. A test fills the tree through Root() and then
 * calls Written(), which writes the file and reads it back, so the content has to be complete
 * before that call. HalfPoints and EscapeText are static and are checked without a file. Widths go
 * in as screen pixels and come out as twips, 16 to the pixel and 1440 to the inch. The last test
 * hands the file to unrtf, if that is installed, to see that another reader finds the same cells.
 */
#include "reports/NBROutputRTF.h"
#include "tests/reports/ReportFixture.h"

namespace qn::test {
namespace {

// The part that depends on neither colours nor paper. The font table has the single entry \f0,
// which the text groups below refer to.
const std::string kStart = "{\\rtf1\\ansi\\deff0\r\n"
                           "{\\fonttbl\r\n"
                           "{\\f0\\froman\\fprq2\\fcharset1 Arial;}\r\n"
                           "}\r\n";
// What follows when no text sets a colour. The empty entry before the first semicolon is index 0,
// so black is index 1 and the first colour a report uses becomes \cf2. The paper is 8.5 by 11
// inches in twips with margins of one inch, which leaves 12240 - 2 * 1440 = 9360 for a table. The
// 1 in the footer is just the stored result of the PAGE field; a reader puts the real number
// there.
const std::string kBlackOnly = "{\\colortbl;\\red0\\green0\\blue0;}\r\n"
                               "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440\r\n"
                               "{\\footer\\pard\\plain\\qc{\\f0\\fs16 {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}}\\par}\r\n";
// Top, left, bottom and right, each a single line of 20 twips (one point) in colour 1, black. The
// exact comparisons rely on this order of the sides.
const std::string kBorders = "\\clbrdrt\\brdrs\\brdrw20\\brdrcf1\\clbrdrl\\brdrs\\brdrw20\\brdrcf1"
                             "\\clbrdrb\\brdrs\\brdrw20\\brdrcf1\\clbrdrr\\brdrs\\brdrw20\\brdrcf1";

class RtfWriter : public ReportFixture {
protected:
    // The bytes come back unconverted, so the expected strings spell out \r\n. The path stays in
    // m_path for a test that passes the file to another program.
    std::string Written()
    {
        m_path = WriteWith(m_writer, "report", u".rtf");
        return ReadFileBytes(m_path);
    }

    // Letter unless a test says otherwise: the widths below are the Letter page's.
    RtfWriter() { m_writer.SetPaper(CNBROutputRTF::kLetter); }

    CNBROutputRTF m_writer;
    // Empty until Written() has run.
    std::filesystem::path m_path;
};

// The \\cellx edges of every row, in order.
std::string CellEdges(const std::string& rtf)
{
    // The edges of all rows run together without a mark between rows, so this suits reports of one
    // row. Edges are measured from the table's left side: a cell's width is its edge less the one
    // before it.
    std::string edges;
    for (size_t at = rtf.find("\\cellx"); at != std::string::npos; at = rtf.find("\\cellx", at + 1)) {
        // The word is six characters long, so its number starts at at + 6. "\cell" without the x,
        // which ends a cell's content, is not matched. If the digits ran to the end of the text,
        // end would be npos and substr would stop at the end by itself.
        const size_t end = rtf.find_first_not_of("0123456789", at + 6);
        edges += (edges.empty() ? "" : " ") + rtf.substr(at + 6, end - at - 6);
    }
    return edges;
}

TEST_F(RtfWriter, RootTextIsAParagraph)
{
    // Heading 2 without a size gives 40 half-points, 20 points. The blank after \b ends the
    // control word and is not part of the text.
    INBRText& text = *Root().AddText();
    text.SetText(u"Report");
    text.SetHeading(2);
    text.SetBold(true);
    EXPECT_EQ(Written(), kStart + kBlackOnly
                             + "\\pard\\plain\r\n"
                               "{\\f0\\fs40\\b Report}\r\n"
                               "\\par\r\n"
                               "}");
}

TEST_F(RtfWriter, ColoursGetIndicesInOrderOfFirstUse)
{
    // Colour values hold red in the low byte and blue in the high one: 0x0000FF must come out as
    // \red255 and 0xFF0000 as \blue255. The blue text sits in a table cell between the two red
    // ones, so indices have to follow document order through tables as well, and the second red
    // has to reuse index 2 instead of adding an entry.
    INBRText& red = *Root().AddText();
    red.SetText(u"red");
    red.SetColor(0x0000FF);
    INBRTableCell& cell = *Root().AddTable()->AddRow()->AddCell();
    cell.SetText(u"blue");
    cell.GetFirstText()->SetColor(0xFF0000);
    INBRText& again = *Root().AddText();
    again.SetText(u"red again");
    again.SetColor(0x0000FF);
    const std::string rtf = Written();
    EXPECT_NE(rtf.find("{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"),
              std::string::npos)
        << rtf;
    EXPECT_NE(rtf.find("{\\f0\\fs16\\cf2 red}"), std::string::npos);
    EXPECT_NE(rtf.find("{\\f0\\fs16\\cf3 blue}"), std::string::npos);
    EXPECT_NE(rtf.find("{\\f0\\fs16\\cf2 red again}"), std::string::npos);
}

TEST_F(RtfWriter, FontSizesInHalfPoints)
{
    // A size from 1 to 7 wins over the heading: {2, 1} gives 20, not the 48 of heading 1. Size 0
    // leaves the choice to the heading, and heading 5 is no larger than plain text, 16. The sizes
    // outside the range, 9 and -1, get the 56 of size 7.
    struct Case {
        int size, heading, expected;
    } cases[] = {
        {1, 0, 16}, {3, 0, 24}, {7, 0, 56}, {9, 0, 56}, {-1, 0, 56}, {0, 1, 48},
        {0, 2, 40}, {0, 3, 34}, {0, 4, 28}, {0, 5, 16}, {0, 0, 16}, {2, 1, 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CNBROutputRTF::HalfPoints(c.size, c.heading), c.expected) << c.size << " " << c.heading;
}

TEST_F(RtfWriter, TextsAreEscaped)
{
    struct Case {
        const char* name;
        std::u16string text;
        std::string expected;
    } cases[] = {
        {"control characters", u"a\\b{c}d", "a\\\\b\\{c\\}d"},
        {"tab", u"a\tb", "a\\tab b"},
        {"CR LF is one paragraph", u"a\r\nb", "a\\par b"},
        {"LF and CR", u"a\nb\rc", "a\\par b\\par c"},
        {"one accent", u"é", "{\\uc1\\u233z}"},
        {"accents share a group", u"éü!", "{\\uc1\\u233z\\u252z}!"},
        {"above 32767 is negative", u"\uFF01", "{\\uc1\\u-255z}"},
        {"surrogate pair as two units", u"😀", "{\\uc1\\u-10179z\\u-8704z}"},
        {"blank markers", u"##SPACE## ##SPACE##x", "  x"},
        {"placeholder-like text stays text", u"*INSERT_ROW_0*", "*INSERT_ROW_0*"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CNBROutputRTF::EscapeText(c.text), c.expected) << c.name;
}

TEST_F(RtfWriter, TableRowsCarryTheirDefinitionsFirst)
{
    // RTF wants the definitions of a whole row before the content of its first cell. Cell a is 100
    // * 16 = 1600 twips wide; b has no width and gets 5000, so its edge is 6600. Alignment 0 is
    // right and 2 is centred; vertical 0 is top and 2 is bottom. Cell b has no text and so no
    // border words, but it still needs its own \cell to match its \cellx.
    INBRTable& table = *Root().AddTable();
    INBRTableRow& row = *table.AddRow();
    INBRTableCell& a = *row.AddCell();
    a.SetText(u"a");
    a.SetWidth(100);
    a.SetAlign(0);
    a.SetVAlign(0);
    INBRTableCell& b = *row.AddCell();
    b.SetAlign(2);
    b.SetVAlign(2);
    EXPECT_EQ(Written(), kStart + kBlackOnly
                             + "\\trowd" + kBorders + "\\clvertalt\\clftsWidth3\\clwWidth1600\\cellx1600"
                             + "\\clvertalb\\clftsWidth3\\clwWidth5000\\cellx6600\r\n"
                               "\\pard\\plain\\intbl\\qr\r\n"
                               "{\\f0\\fs16 a}\r\n"
                               "\\cell\r\n"
                               "\\pard\\plain\\intbl\\qc\r\n"
                               "{\\f0\\fs16 }\r\n"
                               "\\cell\r\n"
                               "\\row\r\n"
                               "}");
}

TEST_F(RtfWriter, BorderZeroHasNoBorderWords)
{
    // The grid's cell has a text, so the missing borders come from SetBorder(0) and not from the
    // rule for empty cells.
    INBRTable& table = AddGrid(1, 1);
    table.SetBorder(0);
    const std::string rtf = Written();
    EXPECT_EQ(rtf.find("\\clbrdr"), std::string::npos);
    EXPECT_NE(rtf.find("\\trowd\\clvertalc\\clftsWidth3\\clwWidth5000\\cellx5000\r\n"), std::string::npos) << rtf;
}

TEST_F(RtfWriter, ARowSpanMergesDownwards)
{
    // The grid has three columns, of 50 * 16 = 800 twips and twice the default 5000. "Name" covers
    // the first column in both rows, "Dates" the other two in the first row.
    INBRTable& table = *Root().AddTable();
    INBRTableRow& header = *table.AddRow();
    INBRTableCell& name = *header.AddCell();
    name.SetText(u"Name");
    name.SetRowSpan(2);
    name.SetWidth(50);
    INBRTableCell& dates = *header.AddCell();
    dates.SetText(u"Dates");
    dates.SetColSpan(2);
    INBRTableRow& sub = *table.AddRow();
    sub.AddCell()->SetText(u"Start");
    sub.AddCell()->SetText(u"Finish");
    const std::string rtf = Written();

    // 800 + 5000 + 5000 twips: too wide for the upright page, it fits the turned one as it is.
    EXPECT_NE(rtf.find("\\landscape\\paperw15840\\paperh12240"), std::string::npos);
    // \clvmgf opens the downward merge. "Dates" has one definition for both its columns: 5000 +
    // 5000 wide, with its edge at 10800.
    const std::string firstRow = "\\trowd\\clvmgf" + kBorders + "\\clvertalc\\clftsWidth3\\clwWidth800\\cellx800"
        + kBorders + "\\clvertalc\\clftsWidth3\\clwWidth10000\\cellx10800\r\n";
    // The tree holds two cells in this row, the file needs three. The covered position gets a
    // definition with \clvmrg, as wide as "Name", and an empty \cell; without them "Start" would
    // slide into the first column.
    const std::string secondRow = "\\trowd\\clvmrg" + kBorders + "\\clvertalc\\clftsWidth3\\clwWidth800\\cellx800"
        + kBorders + "\\clvertalc\\clftsWidth3\\clwWidth5000\\cellx5800"
        + kBorders + "\\clvertalc\\clftsWidth3\\clwWidth5000\\cellx10800\r\n"
        + "\\cell\r\n" // the covered position comes first
        + "\\pard\\plain\\intbl\\ql\r\n{\\f0\\fs16 Start}\r\n\\cell\r\n";
    EXPECT_NE(rtf.find(firstRow), std::string::npos) << rtf;
    EXPECT_NE(rtf.find(secondRow), std::string::npos) << rtf;
}

TEST_F(RtfWriter, TablesFitThePrintableWidth)
{
    // Widths in screen pixels (16 twips each); the upright page leaves 9360 twips between its
    // margins, the turned one 12960.
    const struct Case {
        const char* why;
        std::vector<int> widths;
        bool landscape;
        // Shrinking scales the edges, not the single widths, so rounding does not add up. The
        // twelve columns want 1140 * 16 = 18240 twips and get 12960: the first edge is 640 * 12960
        // / 18240 = 455, the second 4160 * 12960 / 18240 = 2956, and the last lands exactly on the
        // margin.
        std::string edges; // every \\cellx of the row
    } cases[] = {
        {"narrower than the page: as given", {100, 200}, false, "1600 4800"},
        {"exactly the upright page", {585}, false, "9360"},
        {"wider: the page turns", {300, 300}, true, "4800 9600"},
        {"a task list of twelve columns: turned and shrunk",
         {40, 220, 80, 80, 80, 80, 80, 80, 80, 80, 80, 160}, true,
         "455 2956 3865 4775 5684 6594 7503 8413 9322 10232 11141 12960"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The cases share one store; tables left from an earlier case would put their edges in
        // front of this one's.
        Store().Clear();
        INBRTableRow& row = *Root().AddTable()->AddRow();
        for (int width : c.widths)
            row.AddCell()->SetWidth(width);
        const std::string rtf = Written();
        EXPECT_EQ(rtf.find("\\landscape") != std::string::npos, c.landscape);
        EXPECT_EQ(CellEdges(rtf), c.edges);
    }
}

// Far too wide to shrink readably: tables a page wide, each with the first column in front
// and whole pairs of columns under each two-column caption.
TEST_F(RtfWriter, ATableTooWideToShrinkIsSplitWithoutCuttingACaption)
{
    INBRTable& table = *Root().AddTable();
    INBRTableRow& captions = *table.AddRow();
    captions.SetHeading(true);
    INBRTableCell& corner = *captions.AddCell();
    corner.SetText(u" ");
    corner.SetRowSpan(2);
    // 300 pixels are 4800 twips, and the 80 columns below want 1280 each: 107200 in all, more than
    // eight times the turned page.
    corner.SetWidth(300);
    for (int pair = 0; pair < 40; ++pair)
        captions.AddCell()->SetColSpan(2);
    // The captions have no widths of their own; the widths of the paired columns are given in this
    // row. It has no cell for the first column, which the corner covers.
    INBRTableRow& amounts = *table.AddRow();
    amounts.SetHeading(true);
    for (int column = 0; column < 80; ++column)
        amounts.AddCell()->SetWidth(80);
    INBRTableRow& body = *table.AddRow();
    body.AddCell()->SetText(u"Ann");
    for (int column = 0; column < 80; ++column)
        body.AddCell()->SetText(u"1");
    const std::string rtf = Written();

    // Each piece runs from one \trowd to the next, so it holds a row's definitions and the content
    // of its cells.
    std::vector<std::string> rows;
    for (size_t at = rtf.find("\\trowd"); at != std::string::npos;) {
        const size_t next = rtf.find("\\trowd", at + 1);
        rows.push_back(rtf.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    ASSERT_GT(rows.size(), 6u);
    // A band is two heading rows and one body row. The indexing below relies on this, hence the
    // ASSERT.
    ASSERT_EQ(rows.size() % 3, 0u);
    // Summed over the bands, to show at the end that no column was lost or written twice.
    int columns = 0;
    for (size_t band = 0; band < rows.size() / 3; ++band) {
        SCOPED_TRACE("band " + std::to_string(band));
        const std::string& first = rows[3 * band];
        const auto count = [](const std::string& row, const char* word) {
            int n = 0;
            for (size_t at = row.find(word); at != std::string::npos; at = row.find(word, at + 1))
                ++n;
            return n;
        };
        EXPECT_TRUE(first.starts_with("\\trowd\\trhdr"));
        EXPECT_TRUE(rows[3 * band + 1].starts_with("\\trowd\\trhdr\\clvmrg"));
        EXPECT_NE(rows[3 * band + 2].find(" Ann}"), std::string::npos);
        // The first edge belongs to the repeated first column, each other one to a caption. A band
        // of three captions has 4 edges here and 1 + 2 * 3 = 7 in the rows below; a caption cut in
        // half would upset that count.
        const int pairs = count(first, "\\cellx") - 1;
        EXPECT_EQ(count(rows[3 * band + 1], "\\cellx"), 1 + 2 * pairs);
        EXPECT_EQ(count(rows[3 * band + 2], "\\cellx"), 1 + 2 * pairs);
        columns += 2 * pairs;
        for (size_t r = 3 * band; r < 3 * band + 3; ++r) {
            // Edges grow from left to right, so the last one is the table's right side.
            const size_t edge = rows[r].rfind("\\cellx");
            EXPECT_LE(std::stoll(rows[r].substr(edge + 6)), 12960);
        }
    }
    EXPECT_EQ(columns, 80);
}

TEST_F(RtfWriter, AmountsKeepTheWidthTheyNeedWhenATableShrinks)
{
    // Eleven columns of 80 pixels and a wide name: shrunk to the turned page, the cost column
    // would be 810 twips, too narrow for "$1234567.89" in 8 points, which then wraps.
    INBRTableRow& row = *Root().AddTable()->AddRow();
    row.AddCell()->SetWidth(400);
    for (int i = 0; i < 11; ++i)
        row.AddCell()->SetWidth(80);
    // Cell 11 is the last of the twelve. Rounded to two decimals the value reads "$1234567.89", 11
    // characters.
    row.GetCell(11)->GetFirstText()->GetValue().SetNumber(1234567.891, 2, u"$", CNBRValue::kUnitBefore);
    const std::string rtf = Written();
    const std::string edges = CellEdges(rtf);
    const size_t lastGap = edges.rfind(' ');
    ASSERT_NE(lastGap, std::string::npos) << edges;
    const int last = std::stoi(edges.substr(lastGap + 1));
    // stoi stops at the blank after the number, so this reads the last edge but one.
    const int before = std::stoi(edges.substr(edges.rfind(' ', lastGap - 1) + 1));
    // 11 characters of 6 twips per half-point at 16 half-points, and the padding.
    EXPECT_GE(last - before, 11 * 6 * 16 + 240) << edges;
    EXPECT_EQ(last, 12960) << "the other columns gave way: " << edges;
}

TEST_F(RtfWriter, LeadingHeadingRowsRepeatOnEveryPage)
{
    INBRTable& table = *Root().AddTable();
    // Four rows of one cell, three of them marked as headings. The last mark comes after a body
    // row and must have no effect.
    for (const char16_t* text : {u"Alpha", u"Name", u"Design", u"Later heading"}) {
        INBRTableRow& row = *table.AddRow();
        row.AddCell()->SetText(text);
        row.SetHeading(text == std::u16string_view(u"Alpha") || text == std::u16string_view(u"Name") ||
                       text == std::u16string_view(u"Later heading"));
    }
    const std::string rtf = Written();
    size_t rows = 0;
    std::string marks;
    // "\trowd\trhdr" is 12 characters long, and \trhdr counts only directly behind \trowd.
    for (size_t at = rtf.find("\\trowd"); at != std::string::npos; at = rtf.find("\\trowd", at + 1), ++rows)
        marks += rtf.compare(at, 12, "\\trowd\\trhdr") == 0 ? "H" : "-";
    // Only the rows above the first body row repeat: a reader repeats a table's top rows.
    EXPECT_EQ(marks, "HH--");
}

TEST_F(RtfWriter, ThePaperIsTheLocalesAndEveryPageIsNumbered)
{
    const char* old = std::getenv("LC_ALL");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string kept = old ? old : "";
    setenv("LC_ALL", "C", 1);
    // The C locale's paper is A4, as in most of the world.
    const CNBROutputRTF::Paper paper = CNBROutputRTF::LocalePaper();
    // Made and asked while LC_ALL is still "C"; the fixture's own writer is no use here, as its
    // paper was set to Letter.
    CNBROutputRTF fresh;
    const CNBROutputRTF::Paper chosen = fresh.GetPaper();
    // Put back before the checks. A variable that was not set is removed again, since an empty one
    // would not be the same state.
    if (old)
        setenv("LC_ALL", kept.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_EQ(paper.width, CNBROutputRTF::kA4.width);
    EXPECT_EQ(paper.height, CNBROutputRTF::kA4.height);
    EXPECT_EQ(chosen.width, CNBROutputRTF::kA4.width);

    m_writer.SetPaper(CNBROutputRTF::kA4);
    Root().AddText()->SetText(u"x");
    const std::string rtf = Written();
    EXPECT_NE(rtf.find("\\paperw11906\\paperh16838\\margl1440"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\footer\\pard\\plain\\qc{\\f0\\fs16 {\\field{\\*\\fldinst PAGE}"), std::string::npos) << rtf;
}

TEST_F(RtfWriter, AnEmptyCellInABorderedTableHasNoBorders)
{
    // The table keeps its default border, which draws lines around a cell with text; this cell
    // never gets one.
    INBRTableRow& row = *Root().AddTable()->AddRow();
    row.AddCell();
    EXPECT_NE(Written().find("\\trowd\\clvertalc\\clftsWidth3\\clwWidth5000\\cellx5000\r\n"), std::string::npos);
}

TEST_F(RtfWriter, PlaceholderLikeTaskNamesDoNotInjectRows)
{
    INBRTable& table = AddGrid(2, 1);
    // The text looks like a marker for the grid's second row. It has to reach the file as it is,
    // and the count of rows has to stay at two.
    table.GetRow(0)->GetCell(0)->SetText(u"*INSERT_ROW_1*");
    const std::string rtf = Written();
    EXPECT_NE(rtf.find("{\\f0\\fs16 *INSERT_ROW_1*}"), std::string::npos) << rtf;
    size_t rows = 0;
    for (size_t at = 0; (at = rtf.find("\\trowd", at)) != std::string::npos; ++at)
        ++rows;
    EXPECT_EQ(rows, 2u);
}

TEST_F(RtfWriter, NestedTablesBecomeParagraphsOfTheirCell)
{
    // RTF of this kind has no table inside a cell: the inner text follows the outer one as a
    // paragraph with its own \pard. \cell comes once, after both, because it would end the outer
    // cell.
    INBRTableCell& cell = *AddGrid(1, 1).GetRow(0)->GetCell(0);
    INBRTable& nested = *cell.GetListObject()->AddTable();
    nested.AddRow()->AddCell()->SetText(u"inner");
    const std::string rtf = Written();
    EXPECT_NE(rtf.find("{\\f0\\fs16 r0c0}\r\n\\pard\\plain\\intbl\\ql\r\n{\\f0\\fs16 inner}\r\n\\cell\r\n\\row\r\n"),
              std::string::npos)
        << rtf;
}

TEST_F(RtfWriter, AFileThatCannotBeCreatedIsReported)
{
    // The folder does not exist and the writer must not pretend otherwise. After the failed write,
    // printing has to fail too, without handing the shell a file that is not there.
    m_writer.SetFileName(Utf8ToUtf16((m_dir / "missing-folder" / "report").string()));
    EXPECT_FALSE(Store().Write(m_writer).ok());
    RecordingShellOpener opener;
    EXPECT_FALSE(m_writer.PrintInShell(opener));
    EXPECT_TRUE(opener.calls.empty());
}

TEST_F(RtfWriter, UnrtfKeepsCellsAndAccents)
{
    if (!HaveProgram("/usr/bin/unrtf"))
        GTEST_SKIP() << "unrtf is not installed";
    Root().AddText()->SetText(u"Résumé");
    INBRTable& table = *Root().AddTable();
    INBRTableRow& row = *table.AddRow();
    row.AddCell()->SetText(u"Café");
    row.AddCell()->SetText(u"Tea");
    table.AddRow()->AddCell()->SetText(u"Cake");
    // Called for the file it leaves at m_path; the bytes are not needed.
    Written();
    std::string html;
    ASSERT_EQ(RunCommand("/usr/bin/unrtf --html " + ShellQuoted(m_path.string()), &html), 0) << html;
    EXPECT_NE(html.find("<td"), std::string::npos) << html;
    // "Caf" and "sum" leave out the accented letters, whose spelling is checked separately below.
    for (const char* expected : {"Caf", "Tea", "Cake", "sum"})
        EXPECT_NE(html.find(expected), std::string::npos) << expected << "\n" << html;
    // unrtf writes é as an entity or as UTF-8, by version.
    EXPECT_TRUE(html.find("&eacute;") != std::string::npos || html.find("&#233;") != std::string::npos
                || html.find("\xC3\xA9") != std::string::npos)
        << html;
    size_t cells = 0;
    for (size_t at = 0; (at = html.find("<td", at)) != std::string::npos; ++at)
        ++cells;
    // Two cells in the first row and one in the second: the short row is not filled up.
    EXPECT_EQ(cells, 3u) << html;
}

} // namespace
} // namespace qn::test
