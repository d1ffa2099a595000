/*
 * Drives CNewXmlArch as a writer and compares the resulting file byte for byte. The fixture opens
 * the archive on a file in a temporary folder; the tests write tags and elements, then close the
 * archive, mostly through Written, which also strips the declaration. The content reaches the
 * target path at Close, so reading it earlier shows the old state. Two helpers change settings of
 * the whole process, the file size limit and the locale, and put them back in their destructors.
 */
#include "exchange/NewXmlArch.h"
#include "tests/exchange/XmlTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <csignal>
#include <sys/resource.h>

namespace {

using namespace qn::test::xml;
// Limits the size of files this process writes while alive.
class FileSizeLimit {
public:
    // The signal is ignored before the limit drops, since by default SIGXFSZ ends the process at
    // the first write past the limit.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        // Lowers the soft limit alone. The hard limit stays as it was, so an unprivileged process
        // may raise the soft one again in the destructor.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the steps in reverse: the limit goes first, so no write meets the low limit with the
    // old signal handler back in place.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_previous{};
    void (*m_handler)(int) = nullptr;
};

constexpr const char* kDeclaration = "<?xml version='1.0' encoding='utf-8'?>\n";

class XmlWriter : public ::testing::Test {
protected:
    // The order of these members matters: path is built from dir, and archive, declared last, is
    // destroyed first, while dir still exists.
    qn::test::TempDir dir;
    std::filesystem::path path = dir / "out.xml";
    CNewXmlArch archive;

    // A failed ASSERT leaves just this helper, so the test body runs on with a closed archive.
    void OpenForWriting() { ASSERT_TRUE(archive.Open(Wide(path).c_str(), CNewXmlArch::kWriting, false)); }
    // Closes the archive and answers what it wrote after the declaration.
    std::string Written()
    {
        // Closing comes before reading because the target does not hold the new content until
        // then.
        archive.Close();
        const std::string text = ReadFile(path);
        EXPECT_EQ(text.substr(0, std::string(kDeclaration).size()), kDeclaration);
        // The check above does not stop the test; a file shorter than the declaration makes this
        // substr throw, which also counts as a failure.
        return text.substr(std::string(kDeclaration).size());
    }
};

TEST_F(XmlWriter, NewFileStartsWithTheDeclarationLine)
{
    OpenForWriting();
    EXPECT_TRUE(archive.IsOpen());
    EXPECT_TRUE(archive.IsWriting());
    EXPECT_EQ(Written(), "");
    // Written has closed the archive by now, so this covers errors from closing too.
    EXPECT_EQ(archive.GetError(), 0);
}

// A start tag raises the depth, and an end tag or an empty tag's close lowers it. Tabs are written
// only where a line has just ended, one for each level. Elements, end tags and empty tags end
// their line themselves, while CloseStartTag leaves it open.
TEST_F(XmlWriter, ContainersIndentTheirChildrenOneTabPerLevel)
{
    OpenForWriting();
    archive.WriteStartTag(u"Project");
    archive.WriteAttribute(u"xmlns", u"http://schemas.microsoft.com/project");
    archive.CloseStartTag();
    archive.WriteElement(u"Name", u"plan.xml"); // on the start tag's line
    archive.WriteStartTag(u"Tasks");
    archive.CloseStartTag();
    // Without this call the first child would follow on the line of its start tag, as Name does
    // above.
    archive.WriteNewLine();
    archive.WriteStartTag(u"Task");
    archive.CloseStartTag();
    archive.WriteNewLine();
    archive.WriteElement(u"UID", 1);
    archive.WriteCdataElement(u"Notes", u"line one\r\nline two");
    // The depth drops before the indent is written: Notes sits at three tabs, this end tag at two.
    archive.WriteEndTag(u"Task");
    // The empty tag gives its level back on closing, so the end tag of Tasks lands at one tab.
    archive.WriteStartTag(u"Empty");
    archive.CloseEmptyTag();
    archive.WriteEndTag(u"Tasks");
    archive.WriteEndTag(u"Project");
    EXPECT_EQ(Written(),
              "<Project xmlns='http://schemas.microsoft.com/project'><Name>plan.xml</Name>\n"
              "\t<Tasks>\n"
              "\t\t<Task>\n"
              "\t\t\t<UID>1</UID>\n"
              "\t\t\t<Notes><![CDATA[line one\nline two]]></Notes>\n"
              "\t\t</Task>\n"
              "\t\t<Empty/>\n"
              "\t</Tasks>\n"
              "</Project>\n");
}

// The indent follows the depth, not the number of lines: B shares a line with A, yet its child
// gets two tabs.
TEST_F(XmlWriter, ValueAtDepthTwoAfterALineEnd)
{
    OpenForWriting();
    archive.WriteStartTag(u"A");
    archive.CloseStartTag();
    archive.WriteStartTag(u"B");
    archive.CloseStartTag();
    archive.WriteNewLine();
    archive.WriteElement(u"C", u"v");
    EXPECT_EQ(Written(), "<A><B>\n\t\t<C>v</C>\n");
}

TEST_F(XmlWriter, EachValueTypeHasItsForm)
{
    OpenForWriting();
    // Four bytes make one full base64 group of three and one byte left over, hence the two padding
    // signs in Zm9vYg==.
    const uint8_t block[] = {'f', 'o', 'o', 'b'};
    archive.WriteElement(u"WideObject", std::u16string(u"a<b&c"));
    archive.WriteElement(u"Wide", u"\u00E4'\"");
    archive.WriteElement(u"Narrow", "x>y \xC3\xA4");
    archive.WriteElement(u"Colour", CNewXmlArch::Colour{255, 0, 128});
    archive.WriteElement(u"Double", 480.0);
    // Six decimals round this to zero, but the sign stays.
    archive.WriteElement(u"DoubleSmall", -0.0000004);
    archive.WriteElement(u"Float", 0.1f);
    archive.WriteElement(u"Long", -7L);
    // The cast picks the overload for short; the bare literal would be an int.
    archive.WriteElement(u"Short", static_cast<short>(-32768));
    archive.WriteElement(u"Int", 2147483647);
    // Written as a character and therefore escaped, not as its number 60.
    archive.WriteElement(u"Char", '<');
    archive.WriteElement(u"True", true);
    archive.WriteElement(u"False", false);
    archive.WriteElement(u"Block", block, 4);
    // Infinity has no decimal form, so the writer puts zero in its place.
    archive.WriteElement(u"NotFinite", std::numeric_limits<double>::infinity());
    EXPECT_EQ(Written(),
              "<WideObject>a&lt;b&amp;c</WideObject>\n"
              "<Wide>\xC3\xA4&apos;&quot;</Wide>\n"
              "<Narrow>x&gt;y \xC3\xA4</Narrow>\n"
              "<Colour>RGB(255,0,128)</Colour>\n"
              "<Double>480.000000</Double>\n"
              "<DoubleSmall>-0.000000</DoubleSmall>\n"
              "<Float>0.100000</Float>\n"
              "<Long>-7</Long>\n"
              "<Short>-32768</Short>\n"
              "<Int>2147483647</Int>\n"
              "<Char>&lt;</Char>\n"
              "<True>TRUE</True>\n"
              "<False>FALSE</False>\n"
              "<Block>Zm9vYg==</Block>\n"
              "<NotFinite>0.000000</NotFinite>\n");
}

// Switches the C runtime to a locale with a decimal comma while alive: an installed one, or
// one compiled into the test's folder.
class DecimalCommaLocale {
public:
    // The name of the current locale is copied into a string at once, because a later setlocale
    // call may overwrite the buffer that the returned pointer refers to.
    explicit DecimalCommaLocale(const std::filesystem::path& folder) : m_previous(std::setlocale(LC_ALL, nullptr))
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
            if (Use(name))
                return;
        const std::string command = "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() +
                                    "' >/dev/null 2>&1";
        // localedef can answer a non-zero status for mere warnings although it wrote the locale,
        // so the compiled LC_NUMERIC file counts as success too. LOCPATH has to be set before Use,
        // as the C library looks there when setlocale runs.
        if (std::system(command.c_str()) == 0 || std::filesystem::exists(folder / "de_DE.UTF-8" / "LC_NUMERIC")) {
            ::setenv("LOCPATH", folder.c_str(), 1);
            m_setPath = true;
            Use("de_DE.UTF-8");
        }
    }
    ~DecimalCommaLocale()
    {
        std::setlocale(LC_ALL, m_previous.c_str());
        if (m_setPath)
            ::unsetenv("LOCPATH");
    }
    bool Active() const { return m_active; }

private:
    // Being able to set a locale is not enough: 0.5 must really print as 0,5. A locale that fails
    // this check remains set until the next attempt or the destructor.
    bool Use(const char* name)
    {
        char text[16];
        m_active = std::setlocale(LC_ALL, name) && std::snprintf(text, sizeof text, "%.1f", 0.5) > 0 &&
                   std::string(text) == "0,5";
        return m_active;
    }
    std::string m_previous;
    bool m_setPath = false;
    bool m_active = false;
};

TEST_F(XmlWriter, NumbersIgnoreTheUsersLocale)
{
    // Lives until the end of the test, so both the element calls and the closing in Written run
    // under the decimal comma.
    const DecimalCommaLocale comma(dir.path());
    if (!comma.Active())
        GTEST_SKIP() << "no locale with a decimal comma could be installed or compiled";
    OpenForWriting();
    archive.WriteElement(u"MinutesPerDay", 480.0);
    archive.WriteElement(u"Rate", 12.5f);
    archive.WriteElement(u"Big", 1234567L);
    EXPECT_EQ(Written(), "<MinutesPerDay>480.000000</MinutesPerDay>\n<Rate>12.500000</Rate>\n<Big>1234567</Big>\n");
}

// Elements and attributes differ here: a null value drops an attribute altogether but leaves an
// element with empty content. A null name drops either one. A block of length 0 drops its
// attribute even though its pointer is valid.
TEST_F(XmlWriter, NullNamesAndNullValuesWriteNothing)
{
    OpenForWriting();
    archive.WriteStartTag(u"E");
    archive.WriteAttribute(nullptr, 1);
    // The casts choose the overload, which a bare nullptr would leave ambiguous.
    archive.WriteAttribute(u"w", static_cast<const char16_t*>(nullptr));
    archive.WriteAttribute(u"n", static_cast<const char*>(nullptr));
    archive.WriteAttribute(u"b", static_cast<const uint8_t*>(nullptr), 3);
    archive.WriteAttribute(u"b0", reinterpret_cast<const uint8_t*>("x"), 0);
    // The TAB must become a reference, because an XML parser turns a raw one in an attribute into
    // a space.
    archive.WriteAttribute(u"a", u"it's \"x\"\t<y>");
    archive.WriteAttribute(u"i", 3);
    archive.CloseEmptyTag();
    archive.WriteElement(nullptr, u"lost");
    archive.WriteElement(nullptr, 5);
    archive.WriteCdataElement(nullptr, u"lost");
    archive.WriteElement(u"NullText", static_cast<const char16_t*>(nullptr));
    archive.WriteElement(u"NullBlock", static_cast<const uint8_t*>(nullptr), 4);
    EXPECT_EQ(Written(),
              "<E a='it&apos;s &quot;x&quot;&#9;&lt;y&gt;' i='3'/>\n"
              "<NullText></NullText>\n"
              "<NullBlock></NullBlock>\n");
}

// The unmatched closings are still written, but the depth stays at 0. If each of them lowered it,
// the depth would be -2 before B and -1 after its start tag, and C would lose its tab.
TEST_F(XmlWriter, DepthNeverGoesBelowZero)
{
    OpenForWriting();
    archive.WriteStartTag(u"A");
    archive.CloseEmptyTag();
    archive.CloseEmptyTag(); // at depth 0 already
    archive.WriteEndTag(u"Stray");
    archive.WriteStartTag(u"B");
    archive.CloseStartTag();
    archive.WriteNewLine();
    archive.WriteElement(u"C", 1);
    EXPECT_EQ(Written(), "<A/>\n/>\n</Stray>\n<B>\n\t<C>1</C>\n") << "B's child sits one level in";
}

// The argument is the level wanted, whatever the current depth is. A line end arms the indent for
// one call, so asking twice gives tabs and then nothing.
TEST_F(XmlWriter, IndentStopsAt256Tabs)
{
    OpenForWriting();
    EXPECT_STREQ(archive.GetIndent(3), "") << "no indent unless a line just ended";
    archive.WriteNewLine();
    EXPECT_STREQ(archive.GetIndent(3), "\t\t\t");
    EXPECT_STREQ(archive.GetIndent(3), "") << "the indent is used up";
    archive.WriteNewLine();
    EXPECT_EQ(std::string(archive.GetIndent(1000)), std::string(256, '\t'));
}

TEST_F(XmlWriter, NotesKeepEveryCharacterThroughXmllint)
{
    OpenForWriting();
    // The two control characters are not allowed in XML 1.0 even as references, so xmllint would
    // complain if they reached the file unchanged.
    const std::u16string nasty = u"A & B < C > D ' \" ]]> E \x01\x1B tab\there \u00E4\U0001F600";
    archive.WriteStartTag(u"Project");
    archive.WriteAttribute(u"title", nasty);
    archive.CloseStartTag();
    archive.WriteNewLine();
    archive.WriteElement(u"Name", nasty);
    archive.WriteCdataElement(u"Notes", nasty.c_str());
    // Ends in two brackets, which then stand directly before the section's own terminator.
    archive.WriteCdataElement(u"Brackets", u"]]]]>>]]");
    archive.WriteEndTag(u"Project");
    // xmllint reads the file by its path, so the archive must be closed first. The error check
    // below runs even where xmllint is absent.
    archive.Close();
    ASSERT_EQ(archive.GetError(), 0);
    if (!HaveXmllint())
        GTEST_SKIP() << "xmllint is not installed (package libxml2-utils)";
    EXPECT_EQ(XmllintErrors(path), "");
}

TEST_F(XmlWriter, FailedOpenSetsErrorSixAndWritesNothing)
{
    const std::filesystem::path missing = dir / "no-such-folder" / "out.xml";
    EXPECT_FALSE(archive.Open(Wide(missing).c_str(), CNewXmlArch::kWriting, true));
    EXPECT_EQ(archive.GetError(), CNewXmlArch::kErrOpenFile);
    EXPECT_EQ(Narrow(archive.GetErrorText()), "") << "not logged";
    EXPECT_FALSE(archive.IsOpen());
    archive.WriteElement(u"A", 1); // on a closed archive: nothing, no crash
    EXPECT_FALSE(std::filesystem::exists(missing));

    EXPECT_FALSE(archive.Open(nullptr, CNewXmlArch::kWriting, false));
    EXPECT_FALSE(archive.Open(u"", CNewXmlArch::kReading, false));
    EXPECT_FALSE(archive.Open(Wide(path).c_str(), 7, false)) << "an unknown mode";
    EXPECT_EQ(archive.GetError(), CNewXmlArch::kErrOpenFile);
}

TEST_F(XmlWriter, TheOldFileStaysUntilTheNewOneIsComplete)
{
    WriteFile(path, "old contents");
    OpenForWriting();
    archive.WriteElement(u"A", 1);
    EXPECT_EQ(ReadFile(path), "old contents") << "nothing replaces the target before Close";
    archive.Close();
    EXPECT_EQ(ReadFile(path), std::string(kDeclaration) + "<A>1</A>\n");
    // Counts the entries of the folder; the one that may remain is the target itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "no temporary file is left beside it";
}

TEST_F(XmlWriter, LargeDocumentsArriveWhole)
{
    OpenForWriting();
    archive.WriteStartTag(u"Tasks");
    archive.CloseStartTag();
    archive.WriteNewLine();
    for (int i = 0; i < 20000; ++i)
        archive.WriteElement(u"UID", i);
    archive.WriteEndTag(u"Tasks");
    const std::string text = Written();
    // The searched tail is 27 characters long: 18 for the last element with its tab and line end,
    // 9 for the end tag. Finding it at that distance from the end shows that nothing follows.
    EXPECT_EQ(text.find("\t<UID>19999</UID>\n</Tasks>\n"), text.size() - 27);
    // 20000 elements, the line end after the start tag and the end tag's own; the declaration's
    // line has been cut off already.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20002);
}

TEST_F(XmlWriter, AFailedWriteIsReportedAndLeavesTheTargetAlone)
{
    WriteFile(path, "old contents");
    OpenForWriting();
    // Each line has at least 13 characters, so the document exceeds 130000 bytes, far above the
    // limit set below.
    for (int i = 0; i < 10000; ++i)
        archive.WriteElement(u"UID", i);
    {
        // Files may not grow past 4 KiB while the archive writes (EFBIG, not a signal).
        const FileSizeLimit limit(4096);
        // The limit covers only the closing. It ends with this block, before the checks read files
        // and report their results.
        archive.Close();
    }
    EXPECT_EQ(archive.GetError(), CNewXmlArch::kErrUnknown);
    EXPECT_NE(Narrow(archive.GetErrorText()).find("An unknown error occures."), std::string::npos);
    EXPECT_EQ(ReadFile(path), "old contents");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

} // namespace
