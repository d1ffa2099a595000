/*
 * Builds report trees in the fixture's store, writes them through CNBROutputHTML and compares the
 * page with the expected text, down to tabs and CR LF line ends. Page() supplies the frame that
 * every page shares, so a test spells out only its title and body. Escaping is also checked
 * directly on the writer's static function. Other tests make the write fail in a missing folder,
 * on a full device and at a file size limit. The last ones let tidy and lxml parse a page shaped
 * like a real report.
 */
#include "reports/NBROutputHTML.h"
#include "tests/reports/ReportFixture.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qn::test {
namespace {

const std::string kHead = "<HTML>\r\n"
                          "<HEAD>\r\n"
                          "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\r\n";
const std::string kBodyStart = "</HEAD>\r\n<BODY bgcolor=white>\r\n";
const std::string kBodyEnd = "</BODY>\r\n</HTML>\r\n";

// Title and body go in unchanged, so the caller passes them already escaped and, for the body,
// with its tabs and line ends.
std::string Page(const std::string& title, const std::string& body)
{
    return kHead + "<TITLE>" + title + "</TITLE>\r\n" + kBodyStart + body + kBodyEnd;
}

class HtmlWriter : public ReportFixture {
protected:
    // Writes whatever the store holds at that moment, so a test that writes several pages has to
    // clear the store in between.
    std::string Written()
    {
        m_path = WriteWith(m_writer, "report", u".html");
        return ReadFileBytes(m_path);
    }

    CNBROutputHTML m_writer;
    std::filesystem::path m_path;
};

TEST_F(HtmlWriter, TitleOnlyGivesHeadAndBody)
{
    Root().SetTitle(u"All tasks");
    EXPECT_EQ(Written(), Page("All tasks", ""));
}

// Spells out the defaults of a table and cell that were given no settings. Each level adds one
// tab, and the text after the table is back at a single tab, which shows that all levels were
// closed.
TEST_F(HtmlWriter, TableLinesAreIndentedAndClosedInOrder)
{
    Root().SetTitle(u"T");
    INBRTableCell& cell = *Root().AddTable()->AddRow()->AddCell();
    cell.SetText(u"Design");
    Root().AddText()->SetText(u"after");
    EXPECT_EQ(Written(),
              Page("T", "\t<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" width=\"1\">\r\n"
                        "\t\t<tr>\r\n"
                        "\t\t\t<td rowspan=\"1\" colspan=\"1\" align=\"left\" valign=\"middle\" nowrap >\r\n"
                        "\t\t\t\tDesign\r\n"
                        "\t\t\t</td>\r\n"
                        "\t\t</tr>\r\n"
                        "\t</table>\r\n"
                        "\tafter\r\n"));
}

// Alignment 0 is right and 2 is centre, vertical 0 is top and 2 is bottom; left and middle are the
// defaults seen above. A wrapping cell has no nowrap and a cell without a width has no width
// attribute.
TEST_F(HtmlWriter, SecondCellClosesTheFirst)
{
    INBRTable& table = *Root().AddTable();
    table.SetBorder(0);
    table.SetCellPadding(2);
    table.SetCellSpacing(3);
    table.SetWidth(100);
    INBRTableRow& row = *table.AddRow();
    row.SetHeight(20);
    INBRTableCell& a = *row.AddCell();
    a.SetText(u"a");
    a.SetWidth(90);
    a.SetAlign(0);
    a.SetVAlign(0);
    INBRTableCell& b = *row.AddCell();
    b.SetText(u"b");
    b.SetWrap(true);
    b.SetAlign(2);
    b.SetVAlign(2);
    b.SetColSpan(2);
    b.SetRowSpan(3);
    // A height of 0 writes no attribute, and a row without cells still gets its opening and
    // closing tags.
    table.AddRow()->SetHeight(0);
    EXPECT_EQ(Written(),
              Page("", "\t<table border=\"0\" cellpadding=\"2\" cellspacing=\"3\" width=\"100\">\r\n"
                       "\t\t<tr height=\"20\">\r\n"
                       "\t\t\t<td rowspan=\"1\" colspan=\"1\" align=\"right\" valign=\"top\" width=\"90\" nowrap >\r\n"
                       "\t\t\t\ta\r\n"
                       "\t\t\t</td>\r\n"
                       "\t\t\t<td rowspan=\"3\" colspan=\"2\" align=\"center\" valign=\"bottom\">\r\n"
                       "\t\t\t\tb\r\n"
                       "\t\t\t</td>\r\n"
                       "\t\t</tr>\r\n"
                       "\t\t<tr>\r\n"
                       "\t\t</tr>\r\n"
                       "\t</table>\r\n"));
}

// The nested table belongs to the first cell, after its text and one tab deeper than the cell tag.
// Its cell, row and table must all be closed before the outer cell, or the next cell would end up
// inside it.
TEST_F(HtmlWriter, ANestedTableIsClosedBeforeTheNextOuterCell)
{
    INBRTableRow& row = *Root().AddTable()->AddRow();
    INBRTableCell& outer = *row.AddCell();
    outer.SetText(u"outer");
    INBRTable& nested = *outer.GetListObject()->AddTable();
    nested.SetBorder(0);
    nested.AddRow()->AddCell()->SetText(u"inner");
    row.AddCell()->SetText(u"next");
    const std::string td = "<td rowspan=\"1\" colspan=\"1\" align=\"left\" valign=\"middle\" nowrap >";
    EXPECT_EQ(Written(),
              Page("", "\t<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" width=\"1\">\r\n"
                       "\t\t<tr>\r\n"
                       "\t\t\t" + td + "\r\n"
                       "\t\t\t\touter\r\n"
                       "\t\t\t\t<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"1\">\r\n"
                       "\t\t\t\t\t<tr>\r\n"
                       "\t\t\t\t\t\t" + td + "\r\n"
                       "\t\t\t\t\t\t\tinner\r\n"
                       "\t\t\t\t\t\t</td>\r\n"
                       "\t\t\t\t\t</tr>\r\n"
                       "\t\t\t\t</table>\r\n"
                       "\t\t\t</td>\r\n"
                       "\t\t\t" + td + "\r\n"
                       "\t\t\t\tnext\r\n"
                       "\t\t\t</td>\r\n"
                       "\t\t</tr>\r\n"
                       "\t</table>\r\n"));
}

// The & has to be escaped without touching the entities made for the other characters, or a<b
// would end as a&amp;lt;b. For the same reason a typed &nbsp; stays visible text, while the blank
// marker becomes a real one. Text that is empty or only blanks gives a single &nbsp;, and half a
// marker is left alone.
TEST_F(HtmlWriter, TextsAreEscapedInOrder)
{
    struct Case {
        const char* name;
        std::u16string text;
        std::u16string expected;
    } cases[] = {
        {"empty", u"", u"&nbsp;"},
        {"blanks only", u"   ", u"&nbsp;"},
        {"less than", u"a<b", u"a&lt;b"},
        {"markup", u"<b>&\"x\"", u"&lt;b&gt;&amp;&quot;x&quot;"},
        {"CR LF is one break", u"a\r\nb", u"a<br>b"},
        {"LF and CR", u"a\nb\rc", u"a<br>b<br>c"},
        {"blank marker", u"##SPACE####SPACE##Task", u"&nbsp;&nbsp;Task"},
        {"half a marker", u"##SPACE#", u"##SPACE#"},
        {"entity text stays text", u"&nbsp;", u"&amp;nbsp;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CNBROutputHTML::EscapeText(c.text), c.expected) << c.name;
}

// Strong is innermost, then italic, font and the heading outside. A heading n gives h(n - 1), held
// between h1 and h6, so 1 and 2 both give h1 and 12 gives h6. Size 0, colour -1 and heading 0
// write no tag.
TEST_F(HtmlWriter, TextLookNestsStrongItalicFontHeading)
{
    struct Case {
        const char* name;
        int size;
        bool bold, italic;
        int color, heading;
        // Colours hold red in the lowest byte, so 0x123456 is written as #563412 with its bytes
        // reversed.
        std::string expected;
    } cases[] = {
        {"plain", 0, false, false, -1, 0, "x"},
        {"all", 3, true, true, 0x0000FF, 0, "<font size=\"3\" color=#ff0000><i><strong>x</strong></i></font>"},
        {"colour bytes", 0, false, false, 0x123456, 0, "<font color=#563412>x</font>"},
        {"title heading", 0, false, false, -1, 2, "<h1>x</h1>"},
        {"level 1 stays h1", 0, false, false, -1, 1, "<h1>x</h1>"},
        {"deep level stays h6", 0, false, false, -1, 12, "<h6>x</h6>"},
        {"heading outside font", 5, true, false, -1, 3, "<h2><font size=\"5\"><strong>x</strong></font></h2>"},
    };
    for (const Case& c : cases) {
        // Without this the page would still hold the texts of the cases before.
        Store().Clear();
        INBRText& text = *Root().AddText();
        text.SetText(u"x");
        text.SetSize(c.size);
        text.SetBold(c.bold);
        text.SetItalic(c.italic);
        text.SetColor(c.color);
        text.SetHeading(c.heading);
        EXPECT_EQ(Written(), Page("", "\t" + c.expected + "\r\n")) << c.name;
    }
}

// The title cannot hold markup, so its line break becomes a single blank and not the <br> used in
// the body.
TEST_F(HtmlWriter, TitleIsEscapedLikeEveryText)
{
    Root().SetTitle(u"R&D <plan>\r\n\"Q1\"");
    EXPECT_EQ(Written(), Page("R&amp;D &lt;plan&gt; &quot;Q1&quot;", ""));
}

// The emoji is a surrogate pair in UTF-16 and has to become one sequence of four bytes, not two
// halves encoded apart.
TEST_F(HtmlWriter, NonAsciiReachesTheFileAsUtf8WithoutBom)
{
    Root().SetTitle(u"Café");
    Root().AddText()->SetText(u"Ärger € 😀");
    const std::string page = Written();
    EXPECT_EQ(page, Page("Caf\xC3\xA9", "\t\xC3\x84rger \xE2\x82\xAC \xF0\x9F\x98\x80\r\n"));
    EXPECT_NE(page.substr(0, 3), "\xEF\xBB\xBF");
}

TEST_F(HtmlWriter, NumbersAndDatesGoThroughTheirValue)
{
    INBRTableRow& row = *Root().AddTable()->AddRow();
    // With no digits 49.6 is rounded, not cut, and so shows as 50.
    row.AddCell()->GetFirstText()->GetValue().SetPercent(49.6, 0);
    row.AddCell()->GetFirstText()->GetValue().SetDate(46000);
    const std::string page = Written();
    // Tabs and line end are part of the search, so the value must be the whole line and not a
    // piece of a longer one.
    EXPECT_NE(page.find("\t\t\t\t50 %\r\n"), std::string::npos) << page;
    EXPECT_NE(page.find("\t\t\t\t" + Utf16ToUtf8(m_formats->FormatDate(46000)) + "\r\n"), std::string::npos) << page;
}

TEST_F(HtmlWriter, AFileThatCannotBeCreatedIsReported)
{
    Root().AddText()->SetText(u"lost");
    m_writer.SetFileName(Utf8ToUtf16((m_dir / "missing-folder" / "report").string()));
    const Result<void> written = Store().Write(m_writer);
    ASSERT_FALSE(written.ok());
    // The message has to name the path, so that a user can see which file could not be written.
    EXPECT_NE(written.error().message.find("missing-folder"), std::string::npos);

    RecordingShellOpener opener;
    EXPECT_FALSE(m_writer.OpenInShell(opener));
    // A page that was not written must not reach the shell.
    EXPECT_TRUE(opener.calls.empty());

    // The writer recovers for the next report.
    m_writer.SetFileName(Utf8ToUtf16((m_dir / "report").string()));
    EXPECT_TRUE(Store().Write(m_writer).ok());
}

// The device accepts the open but refuses the data. A page this short can wait in a buffer until
// the file is closed, so the failure may show only then and must still reach the result.
TEST_F(HtmlWriter, AFullDiskIsReportedByClose)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "/dev/full is not available";
    Root().AddText()->SetText(u"lost");
    // The page is written through a link to a device that accepts no byte.
    std::filesystem::create_symlink("/dev/full", m_dir / "full.html");
    m_writer.SetFileName(Utf8ToUtf16((m_dir / "full").string()));
    const Result<void> written = Store().Write(m_writer);
    EXPECT_FALSE(written.ok());
}

// The disk fills midway (a file size limit stands in for it): the report written before stays
// whole, no cut-off page and no temporary file are left, and the reason is the system's.
TEST_F(HtmlWriter, AFailedWriteLeavesThePreviousReportWhole)
{
    const std::filesystem::path page = m_dir / "report.html";
    std::ofstream(page, std::ios::binary) << "the previous report";
    // 2000 lines of 66 characters come to some 132,000 bytes, far past the limit of 8192, so the
    // write breaks off midway.
    for (int i = 0; i < 2000; ++i)
        Root().AddText()->SetText(u"a line of the report that is long enough to fill the limit quickly");
    m_writer.SetFileName(Utf8ToUtf16((m_dir / "report").string()));
    // The fork copies unwritten stdio buffers into the child, so they are emptied first and cannot
    // be printed twice.
    std::fflush(nullptr);
    // The size limit and the ignored signal stay in the child, so the test process can go on
    // writing files of any length.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exceeding the limit raises this signal, which would end the child. With it ignored the
        // write call returns an error that the writer can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8192, 8192};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The child gives its verdict through the exit code, 0 only if the write failed with the
        // system's reason. Leaving by _exit skips destructors and the remaining tests, which
        // belong to the parent.
        const Result<void> written = Store().Write(m_writer);
        ::_exit(!written.ok() && written.error().message.find("File too large") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(page, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the previous report");
    // The single entry is the old report itself, so a leftover temporary file would raise the
    // count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.path()), {}), 1);
}

// Both calls get the path of the page just written, and here, unlike for a workbook, printing has
// a verb of its own.
TEST_F(HtmlWriter, OpenAndPrintHandTheWrittenPageToTheOpener)
{
    Written();
    RecordingShellOpener opener;
    EXPECT_TRUE(m_writer.OpenInShell(opener));
    EXPECT_TRUE(m_writer.PrintInShell(opener));
    ASSERT_EQ(opener.calls.size(), 2u);
    EXPECT_EQ(opener.calls[0].path, m_path);
    EXPECT_EQ(opener.calls[0].verb, ENBRShellVerb::Open);
    EXPECT_EQ(opener.calls[1].verb, ENBRShellVerb::Print);
}

// A page with the shapes reports give: a title heading, a header row with a spanning cell,
// marked blanks, markup characters.
class HtmlPageParses : public HtmlWriter {
protected:
    // Name spans two rows and Dates two columns, so the second row holds only Start and Finish and
    // the third has three cells again. The tests parse the file written at the end.
    void SetUp() override
    {
        Root().SetTitle(u"Tasks & <costs>");
        INBRText& title = *Root().AddText();
        title.SetText(u"Tasks & <costs>");
        title.SetHeading(2);
        INBRTable& table = *Root().AddTable();
        INBRTableRow& header = *table.AddRow();
        INBRTableCell& name = *header.AddCell();
        name.SetText(u"Name");
        name.SetRowSpan(2);
        header.AddCell()->SetText(u"Dates");
        header.GetCell(1)->SetColSpan(2);
        INBRTableRow& sub = *table.AddRow();
        sub.AddCell()->SetText(u"Start");
        sub.AddCell()->SetText(u"Finish");
        INBRTableRow& row = *table.AddRow();
        row.AddCell()->SetText(u"##SPACE####SPACE##Café \"A\"");
        row.AddCell()->GetFirstText()->GetValue().SetDuration(2.5, 2);
        row.AddCell()->SetText(u"   ");
        Root().AddText()->SetText(u"Line one\r\nline two");
        m_page = Written();
    }
    std::string m_page;
};

TEST_F(HtmlPageParses, TidyFindsNoErrors)
{
    if (!HaveProgram("/usr/bin/tidy"))
        GTEST_SKIP() << "tidy is not installed";
    std::string output;
    const int code = RunCommand("/usr/bin/tidy -q -e " + ShellQuoted(m_path.string()), &output);
    // tidy exits with 1 for warnings and 2 for errors, so warnings about the old markup are
    // accepted.
    EXPECT_LT(code, 2) << output;
}

TEST_F(HtmlPageParses, LxmlReadsTheTable)
{
    // Importing the module is tried as well, because Python may be there without lxml, and that
    // should skip the test rather than fail it.
    if (!HaveProgram("/usr/bin/python3") || RunCommand("/usr/bin/python3 -c 'import lxml.html'") != 0)
        GTEST_SKIP() << "python3-lxml is not installed";
    // Prints the title, the first h1 and one line per table row. The parser turns entities back
    // into characters, so the output shows the texts as they were before escaping.
    const std::string script = "import sys, lxml.html\n"
                               "doc = lxml.html.parse(sys.argv[1]).getroot()\n"
                               "print(doc.findtext('.//title'))\n"
                               "print(doc.findtext('.//h1'))\n"
                               "for tr in doc.iter('tr'):\n"
                               "    print('|'.join(td.text_content().strip() for td in tr.iter('td')))\n";
    const std::filesystem::path py = m_dir / "read.py";
    std::ofstream(py) << script;
    std::string output;
    ASSERT_EQ(RunCommand("/usr/bin/python3 " + ShellQuoted(py.string()) + " " + ShellQuoted(m_path.string()), &output), 0)
        << output;
    // strip() also removes non-breaking spaces, so the marked blanks before Café are gone and the
    // cell of blanks is empty, leaving the last row to end in a bar.
    EXPECT_EQ(output, "Tasks & <costs>\n"
                      "Tasks & <costs>\n"
                      "Name|Dates\n"
                      "Start|Finish\n"
                      "Caf\xC3\xA9 \"A\"|2.5 d|\n");
}

} // namespace
} // namespace qn::test
