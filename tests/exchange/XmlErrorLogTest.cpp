/*
 * Tests when the XML archive writes an error log beside a document, what name the log gets and
 * what it may overwrite. A test writes a document or opens an archive, causes an error by parsing
 * or by SetError, and then looks at the log, the path the archive reports and the rest of the
 * folder. The log name comes from OpenLog or, when that is empty or not called, from the opened
 * file, and the file is made when the first error arrives.
 */
#include "tests/exchange/XmlTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace qn::test::xml;
namespace fs = std::filesystem;

// The log line of "<Project><Tasks></Project>".
constexpr const char* kMismatch =
    "Error: Parsing error occures. Line 1, column 27: Opening and ending tag mismatch: Tasks line 0 and Project "
    "(inside <Tasks>)\n";

// The two paths are initialized from dir, so dir has to stay declared before them.
class XmlErrorLog : public ::testing::Test {
protected:
    qn::test::TempDir dir;
    fs::path plan = dir / "plan.xml";
    fs::path log = dir / "plan.xlog";

    // Counts what is in the folder, so a log under an unexpected name is noticed too. The empty
    // braces are the end iterator.
    size_t FilesInDir() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir.path()), {})); }
};

TEST_F(XmlErrorLog, ARejectedDocumentLeavesItsLogBesideIt)
{
    // The text has 26 characters, so column 27 in kMismatch is the place just behind the closing
    // tag.
    WriteFile(plan, "<Project><Tasks></Project>");
    ParseRun run;
    EXPECT_EQ(run.Run(plan, true), CNewXmlArch::kErrParsing);
    EXPECT_EQ(ReadFile(log), kMismatch);
    EXPECT_EQ(Narrow(run.archive.GetLogPath()), log.string());
    EXPECT_EQ(FilesInDir(), 2u) << "no other log, named by the time or otherwise";
}

TEST_F(XmlErrorLog, ACleanParseWritesNoLog)
{
    WriteFile(plan, "<Project><Title>t</Title></Project>");
    ParseRun run;
    EXPECT_EQ(run.Run(plan, true), 0);
    EXPECT_FALSE(fs::exists(log));
    EXPECT_TRUE(run.archive.GetLogPath().empty());
    EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(XmlErrorLog, TheLogIsMadeOnTheFirstErrorOnly)
{
    CNewXmlArch archive;
    // An empty name is accepted and leaves the name to be taken from the file opened next.
    EXPECT_TRUE(archive.OpenLog(u""));
    ASSERT_TRUE(archive.Open(Wide(plan).c_str(), CNewXmlArch::kWriting, true));
    archive.WriteElement(u"A", 1);
    EXPECT_FALSE(fs::exists(log));
    archive.SetError(CNewXmlArch::kErrCommand);
    archive.LogError(u"second line");
    // The log is read while it is still open, so each line has to reach the file at once and not
    // wait for CloseLog.
    EXPECT_EQ(ReadFile(log), "Error: Can't process command.\nError: second line\n");
    archive.CloseLog();
    archive.SetError(CNewXmlArch::kErrParsing);
    EXPECT_EQ(ReadFile(log), "Error: Can't process command.\nError: second line\n") << "closed: nothing more";
    archive.Close();
    // The errors in between have not disturbed the document: it holds the declaration and the one
    // element.
    EXPECT_EQ(ReadFile(plan), "<?xml version='1.0' encoding='utf-8'?>\n<A>1</A>\n");
}

TEST_F(XmlErrorLog, TheNameComesFromTheLastPathComponent)
{
    struct Case {
        const char* why;
        std::string name;     // given to OpenLog, relative to the test folder
        std::string expected; // the log made, relative to the test folder
    } cases[] = {
        {"extension replaced", "a.xml", "a.xlog"},
        {"only the last extension", "b.tar.xml", "b.tar.xlog"},
        {"no extension", "c", "c.xlog"},
        {"a dot in a folder name is not an extension", "d.e/f", "d.e/f.xlog"},
        {"a leading dot is kept", ".hidden", ".hidden.xlog"},
        {"a leading dot in a dotted folder", "g.h/.rc", "g.h/.rc.xlog"},
    };
    // The folders with a dot in their names have to be there first, since the logs are expected
    // inside them.
    fs::create_directories(dir / "d.e");
    fs::create_directories(dir / "g.h");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        CNewXmlArch archive;
        // No document is opened here; an absolute name given to OpenLog is enough for a log.
        archive.OpenLog(Wide(dir / c.name).c_str());
        archive.SetError(CNewXmlArch::kErrParsing);
        archive.CloseLog();
        EXPECT_EQ(Narrow(archive.GetLogPath()), (dir / c.expected).string());
        EXPECT_EQ(ReadFile(dir / c.expected), "Error: Parsing error occures.\n");
    }
    EXPECT_FALSE(fs::exists(dir / "d.xlog")) << "the name is not cut inside a folder";
}

TEST_F(XmlErrorLog, NoLogWithoutAnAbsolutePath)
{
    const fs::path previous = fs::current_path();
    // Relative names now resolve into the test folder, so a log made by mistake would land where
    // the loop at the end looks for it.
    fs::current_path(dir.path());
    struct Case {
        const char* why;
        const char16_t* logName;
        const char16_t* fileName;
    } cases[] = {
        {"relative file", u"", u"plan.xml"},
        {"relative log name", u"plan.xml", nullptr},
        {"no name at all", u"", nullptr},
        {"a folder", u"/", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        CNewXmlArch archive;
        archive.OpenLog(c.logName);
        if (c.fileName)
            archive.Open(c.fileName, CNewXmlArch::kWriting, true);
        archive.SetError(CNewXmlArch::kErrParsing);
        archive.Close();
        EXPECT_TRUE(archive.GetLogPath().empty());
        // The error text ends its lines with CR LF, whereas the log file uses LF.
        EXPECT_EQ(Narrow(archive.GetErrorText()), "Error: Parsing error occures.\r\n") << "the error text has it";
    }
    // The old folder is set again before the fixture removes the temporary one, which would
    // otherwise still be the current folder.
    fs::current_path(previous);
    EXPECT_FALSE(fs::exists(dir / "plan.xlog"));
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_NE(entry.path().extension(), ".xlog") << entry.path();
}

TEST_F(XmlErrorLog, AForeignFileIsNeverReplacedAndALinkNeverFollowed)
{
    const fs::path target = dir / "elsewhere.txt";
    WriteFile(target, "precious");
    // Each case puts something else in the log's place and then checks that it is untouched. The
    // link to an earlier log matters because such a file would be replaced if it stood there
    // itself; behind a link it must stay.
    struct Case {
        const char* why;
        std::function<void()> prepare;
        std::function<void()> check;
    } cases[] = {
        {"a file of the user's",
         [&] { WriteFile(log, "my own notes"); },
         [&] { EXPECT_EQ(ReadFile(log), "my own notes"); }},
        {"a link to a file",
         [&] { fs::create_symlink(target, log); },
         [&] {
             EXPECT_TRUE(fs::is_symlink(log));
             EXPECT_EQ(ReadFile(target), "precious");
         }},
        {"a link to an earlier log",
         [&] {
             WriteFile(target, "Error: old\n");
             fs::create_symlink(target, log);
         },
         [&] {
             EXPECT_TRUE(fs::is_symlink(log));
             EXPECT_EQ(ReadFile(target), "Error: old\n");
         }},
        {"a dangling link",
         [&] { fs::create_symlink(dir / "nothing-here", log); },
         [&] { EXPECT_FALSE(fs::exists(dir / "nothing-here")); }},
        {"a folder", [&] { fs::create_directory(log); }, [&] { EXPECT_TRUE(fs::is_directory(log)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Removing a link takes away the link and not its target, so elsewhere.txt lasts through
        // the cases.
        fs::remove_all(log);
        c.prepare();
        WriteFile(plan, "<Project><Tasks></Project>");
        ParseRun run;
        // A log that cannot be written does not change the outcome: the parse still returns its
        // own error, and the empty path tells the caller that there is no log.
        EXPECT_EQ(run.Run(plan, true), CNewXmlArch::kErrParsing);
        EXPECT_TRUE(run.archive.GetLogPath().empty());
        c.check();
    }
}

TEST_F(XmlErrorLog, AnEarlierLogIsReplaced)
{
    // The old content consists of "Error: " lines, unlike the user's notes in the test above. The
    // new log must replace them and not be added behind them.
    WriteFile(log, "Error: Can't open file.\nError: Can't open file.\n");
    WriteFile(plan, "<Project><Tasks></Project>");
    ParseRun run;
    EXPECT_EQ(run.Run(plan, true), CNewXmlArch::kErrParsing);
    EXPECT_EQ(ReadFile(log), kMismatch);
}

TEST_F(XmlErrorLog, AnExplicitNameOutlivesOpen)
{
    // The extension of a chosen name is replaced as well, so the log becomes import-errors.xlog.
    const fs::path chosen = dir / "import-errors.txt";
    WriteFile(plan, "<Project><Tasks></Project>");
    ParseRun run;
    run.tags.RegisterTags();
    // The name is given before Open, which must not put plan.xlog in its place.
    run.archive.OpenLog(Wide(chosen).c_str());
    run.archive.Open(Wide(plan).c_str(), CNewXmlArch::kReading, true);
    run.archive.SetHandler(&run.tags);
    EXPECT_EQ(run.archive.Parse(), CNewXmlArch::kErrParsing);
    run.archive.CloseLog();
    EXPECT_EQ(ReadFile(dir / "import-errors.xlog"), kMismatch);
    EXPECT_FALSE(fs::exists(log));
}

} // namespace
