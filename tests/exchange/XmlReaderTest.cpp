/*
 * Writes small XML documents to a temporary directory, runs them through the archive with the MS
 * Project tag table, and checks the recorded handler calls, the value cells, the result code and
 * the error text. Handlers run inside Parse, so a test sets the serializer's watch list or hook
 * before parsing and copies cell texts out from within the hook. Some tests leave Parse out and
 * call the start and end callbacks directly, to look at the element stack and the skip state
 * between two tags. The XmlErrors tests at the end need no file at all, only an archive and its
 * error log.
 */
#include "exchange/NewXmlArch.h"
#include "exchange/XMLParserInterface.h"
#include "tests/exchange/XmlTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace qn::test::xml;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Name and Type each occur under several parents here, which lets the tests see which occurrence a
// cell or an event belongs to. Tests that stop a parse midway also rely on the Task, Resource and
// Assignment after the Calendar: without them, "nothing ran afterwards" would prove nothing.
constexpr const char* kPlan = R"(<?xml version="1.0" encoding="UTF-8"?>
<Project xmlns="http://schemas.microsoft.com/project">
	<Name>plan.xml</Name>
	<Title>Plan &amp; more</Title>
	<CalendarUID>1</CalendarUID>
	<Calendars>
		<Calendar>
			<UID>1</UID>
			<WeekDays>
				<WeekDay><DayType>1</DayType><DayWorking>0</DayWorking></WeekDay>
				<WeekDay><DayType>2</DayType><DayWorking>1</DayWorking>
					<WorkingTimes><WorkingTime><FromTime>08:00:00</FromTime><ToTime>12:00:00</ToTime></WorkingTime></WorkingTimes>
				</WeekDay>
			</WeekDays>
		</Calendar>
	</Calendars>
	<Tasks>
		<Task>
			<UID>1</UID>
			<Name>Write</Name>
			<Type>0</Type>
			<CalendarUID>-1</CalendarUID>
			<PredecessorLink><PredecessorUID>2</PredecessorUID><Type>1</Type></PredecessorLink>
			<Baseline><Number>0</Number><Cost>1500</Cost></Baseline>
			<TimephasedData><Type>1</Type><Start>2025-03-05T08:00:00</Start></TimephasedData>
		</Task>
	</Tasks>
	<Resources><Resource><UID>1</UID><Name>Ann</Name></Resource></Resources>
	<Assignments><Assignment><UID>1</UID><Work>PT8H0M0S</Work></Assignment></Assignments>
</Project>
)";

std::string Repeat(std::string_view piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

class XmlReader : public ::testing::Test {
protected:
    // Has to stay above path, whose initializer uses it; members are built in declaration order.
    qn::test::TempDir dir;
    std::filesystem::path path = dir / "plan.xml";
    ParseRun run;

    // Overwrites the same file on each call, but run keeps its recorded events, so a second call
    // in one test would append to the first one's list. Tests that loop over cases create their
    // own ParseRun instead.
    int Parse(std::string_view document)
    {
        WriteFile(path, document);
        return run.Run(path);
    }
};

TEST_F(XmlReader, EveryKnownElementReachesItsHandlersInDocumentOrder)
{
    // The order of this list sets the order of the recorded texts: Title comes before Name in each
    // group below, although the document has Name first.
    run.serializer.watch = {u"Title", u"Name"};
    EXPECT_EQ(Parse(kPlan), 0);
    // There is one cell per element name, and a later element overwrites it: Name reads plan.xml,
    // then Write, then Ann, while Title keeps its value because nothing else writes it. Start
    // events carry no texts, since the recorder adds them only to other events. PredecessorLink,
    // Baseline and WorkingTime show only an end because the recorder overrides only their end
    // handlers.
    EXPECT_THAT(run.serializer.events,
                ElementsAre("value 60", "Title=Plan & more", "Name=plan.xml",
                            "value 10", "Title=Plan & more", "Name=plan.xml",
                            "start Calendar", "start WeekDay", "end WeekDay", "Title=Plan & more", "Name=plan.xml",
                            "start WeekDay", "end WorkingTime", "Title=Plan & more", "Name=plan.xml",
                            "end WeekDay", "Title=Plan & more", "Name=plan.xml",
                            "end Calendar", "Title=Plan & more", "Name=plan.xml",
                            "start Task", "end Type", "Title=Plan & more", "Name=Write",
                            "end Type", "Title=Plan & more", "Name=Write",  // Type inside PredecessorLink
                            "end PredecessorLink", "Title=Plan & more", "Name=Write",
                            "end Baseline", "Title=Plan & more", "Name=Write",
                            "start TimephasedData",
                            "end Type", "Title=Plan & more", "Name=Write",  // Type inside TimephasedData
                            "end Task", "Title=Plan & more", "Name=Write",
                            "end Resource", "Title=Plan & more", "Name=Ann",
                            "end Assignment", "Title=Plan & more", "Name=Ann"));
    // The error code and text stay readable after Parse has closed the archive.
    EXPECT_EQ(run.archive.GetError(), 0);
    EXPECT_EQ(std::u16string(run.archive.GetErrorText()), u"");
    EXPECT_FALSE(run.archive.IsOpen()) << "Parse closes the archive";
    EXPECT_FALSE(run.archive.IsParsing());
}

TEST_F(XmlReader, AMisplacedElementIsSkippedWithAllItContains)
{
    run.serializer.watch = {u"UID", u"Name"};
    EXPECT_EQ(Parse(R"(<Project><Tasks><Task><UID>1</UID>
        <Calendar><UID>9</UID><WeekDays><WeekDay><DayType>1</DayType></WeekDay></WeekDays></Calendar>
        <Name>After</Name></Task></Tasks></Project>)"),
              0);
    // Calendar and WeekDay are known names, but Calendar may not stand inside a Task, so neither
    // gives an event. UID=1 shows that the inner UID 9 did not overwrite the cell, and Name=After
    // shows that reading resumes right after the skipped element's end tag.
    EXPECT_THAT(run.serializer.events, ElementsAre("start Task", "end Task", "UID=1", "Name=After"));
}

TEST_F(XmlReader, AnOutermostElementWithParentsIsSkipped)
{
    // Tasks is known but needs a parent, so as the root it is skipped and the whole document with
    // it. That is not an error: the result stays 0.
    EXPECT_EQ(Parse("<Tasks><Task><UID>1</UID></Task></Tasks>"), 0);
    EXPECT_TRUE(run.serializer.events.empty());
}

TEST_F(XmlReader, AnUnknownElementIsSkippedWithAllItContains)
{
    std::u16string taskText;
    // The event string is built from the recorder's word and the element name, so a hook picks its
    // moment by comparing text such as "end Task".
    run.serializer.hook = [&](CNewXmlArch& archive, const std::string& event) {
        if (event == "end Task")
            taskText = archive.GetValueCell(u"Task")->GetText();
    };
    run.serializer.watch = {u"Name"};
    // Known names inside the unknown element (Name, a PredecessorLink) are not the task's.
    EXPECT_EQ(Parse("<Project><Tasks><Task><Name>N</Name><Extra a='1'>abc<Name>inner</Name><Deeper>def"
                    "<PredecessorLink/></Deeper></Extra></Task></Tasks></Project>"),
              0);
    // Neither abc nor def may end up in the text of the enclosing task.
    EXPECT_EQ(taskText, u"");
    EXPECT_THAT(run.serializer.events, ElementsAre("start Task", "end Task", "Name=N"));
}

TEST_F(XmlReader, TextAndCdataAcrossChunksArriveJoined)
{
    // Longer than the parser's 64 KiB pieces, with private-use controls and a split section.
    std::string longName(100000, 'n');
    // These bytes are U+E00A and U+E001 in UTF-8. The reader turns them back into the control
    // characters 0x0A and 0x01, as the expected name below shows.
    longName += "\xEE\x80\x8A|\xEE\x80\x81";
    std::string note(150000, 'c');
    std::u16string name, cdata;
    run.serializer.hook = [&](CNewXmlArch& archive, const std::string& event) {
        if (event == "end Task") {
            name = archive.GetValueCell(u"Name")->GetText();
            cdata = archive.GetValueCell(u"Notes")->GetCdata().GetText();
        }
    };
    // A CDATA section cannot contain its own terminator, so "]]>" is split: the first section ends
    // with "]]" and the next one begins with ">". Joined, they give the three characters back.
    EXPECT_EQ(Parse("<Project><Tasks><Task><Name>" + longName + "</Name><Notes><![CDATA[" + note +
                    "]]]]><![CDATA[>" + note + "]]></Notes></Task></Tasks></Project>"),
              0);
    EXPECT_EQ(name, std::u16string(100000, u'n') + u"\n|\x01");
    // 150000 + 3 + 150000 units: both notes and the rejoined "]]>" between them.
    EXPECT_EQ(cdata.size(), 300003u);
    // Looks at the seam: units 149998 and 149999 are the last two of the first note, 150000 to
    // 150002 are "]]>", and 150003 starts the second note.
    EXPECT_EQ(cdata.substr(149998, 6), u"cc]]>c");
}

TEST_F(XmlReader, WrittenTextsComeBackAsTheyWere)
{
    // Each text has something plain XML output would lose or reject: markup characters, control
    // characters that XML 1.0 forbids, a carriage return, a character needing a surrogate pair,
    // and blanks at both ends.
    const std::u16string texts[] = {
        u"A & B < C > D ' \" E",
        std::u16string(u"ctl \x01\x02\x1F\x0B end"),
        u"cr\r\nlf\nend",
        u"\u00E4\u00F6\U0001F600",
        u"  padded  ",
    };
    {
        CNewXmlArch writer;
        ASSERT_TRUE(writer.Open(Wide(path).c_str(), CNewXmlArch::kWriting, false));
        writer.WriteStartTag(u"Project");
        writer.CloseStartTag();
        writer.WriteNewLine();
        writer.WriteStartTag(u"Tasks");
        writer.CloseStartTag();
        writer.WriteNewLine();
        for (const auto& text : texts) {
            writer.WriteStartTag(u"Task");
            writer.CloseStartTag();
            writer.WriteNewLine();
            writer.WriteElement(u"Name", text);
            // Putting "]]>" in the middle forces the writer to deal with a terminator inside
            // CDATA, which it must do without changing the text that is read back.
            writer.WriteCdataElement(u"Notes", (text + u"]]>" + text).c_str());
            writer.WriteEndTag(u"Task");
        }
        writer.WriteEndTag(u"Tasks");
        writer.WriteEndTag(u"Project");
        // The file has to be closed before the same path is parsed below. The error code is read
        // after Close, so it also covers a failure during closing.
        writer.Close();
        ASSERT_EQ(writer.GetError(), 0);
    }
    std::vector<std::u16string> names, notes;
    run.serializer.hook = [&](CNewXmlArch& archive, const std::string& event) {
        if (event == "end Task") {
            names.push_back(archive.GetValueCell(u"Name")->GetText());
            notes.push_back(archive.GetValueCell(u"Notes")->GetCdata().GetText());
        }
    };
    ASSERT_EQ(run.Run(path), 0);
    // Stops the test on a mismatch, because the loop uses the index of names to read texts, and a
    // surplus name would run past the array.
    ASSERT_EQ(names.size(), std::size(texts));
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(names[i], texts[i]);
        std::u16string withoutCr = texts[i] + u"]]>" + texts[i];
        // Name keeps its carriage return, but Notes does not: CDATA has no character references to
        // protect one from XML's line-end handling. So "cr\r\nlf" is expected back as "cr\nlf"
        // there.
        std::erase(withoutCr, u'\r');
        EXPECT_EQ(notes[i], withoutCr) << "CDATA drops carriage returns";
    }
}

TEST_F(XmlReader, AttributesReachTheValueCell)
{
    std::u16string value;
    run.serializer.hook = [&](CNewXmlArch& archive, const std::string& event) {
        if (event == "end Task") {
            const CNewParamCell* cell = archive.GetValueCell(u"Task");
            value = *cell->GetAttribute(u"a") + u"|" + *cell->GetAttribute(u"F");
        }
    };
    // A literal line break in an attribute would be normalized to a blank by the parser, while the
    // reference &#10; survives as a newline. The comma in F comes back as a semicolon.
    EXPECT_EQ(Parse("<Project><Tasks><Task a='x &amp; &#10;y' F='1,2'/></Tasks></Project>"), 0);
    EXPECT_EQ(value, u"x & \ny|1;2");
}

TEST_F(XmlReader, DroppedElementIsSkippedAndLosesItsCell)
{
    int timephased = 0;
    std::vector<std::u16string> starts;
    run.serializer.hook = [&](CNewXmlArch& archive, const std::string& event) {
        // The name is compared first, so the counter moves only for TimephasedData. The first one
        // is kept and the second is dropped from its own start handler, before its Start child is
        // read.
        if (event == "start TimephasedData" && ++timephased > 1) {
            EXPECT_TRUE(archive.DropElement(u"TimephasedData"));
        }
        if (event == "end Task")
            starts.push_back(archive.GetValueCell(u"Start")->GetText());
    };
    // Start is written by the task, then by the first TimephasedData, and both use the same cell,
    // so "first" replaces "task". Had the second block not been dropped, the cell would hold
    // "second" at the end of the task.
    EXPECT_EQ(Parse("<Project><Tasks><Task><Start>task</Start>"
                    "<TimephasedData><Start>first</Start></TimephasedData>"
                    "<TimephasedData><Start>second</Start></TimephasedData>"
                    "</Task></Tasks></Project>"),
              0);
    EXPECT_THAT(starts, ElementsAre(u"first")) << "one cell for Start, the dropped one never wrote it";
    // The start handler does run for the dropped element; dropping affects only what follows.
    EXPECT_EQ(timephased, 2);
}

TEST_F(XmlReader, AHandlerThatThrowsStopsTheParse)
{
    // Exceptions do not leave Parse but turn into its result. A thrown ErrCode from the table is
    // returned as it is; anything else, including an ErrCode such as 99 that the table lacks,
    // becomes 13.
    struct Case {
        const char* why;
        std::function<void()> raise;
        int code;
    } cases[] = {
        {"an archive error code", [] { throw CNewXmlArch::kErrTypeMismatch; }, 9},
        {"any other exception", [] { throw std::runtime_error("boom"); }, 13},
        {"a code outside the table", [] { throw static_cast<CNewXmlArch::ErrCode>(99); }, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ParseRun local;
        local.serializer.hook = [&](CNewXmlArch&, const std::string& event) {
            if (event == "start Task")
                c.raise();
        };
        WriteFile(path, kPlan);
        EXPECT_EQ(local.Run(path), c.code);
        EXPECT_EQ(local.serializer.events.back(), "start Task") << "nothing runs after the failure";
        EXPECT_THAT(Narrow(local.archive.GetErrorText()), HasSubstr(Narrow(CNewXmlArch::GetErrorMessage(c.code))));
    }
}

TEST_F(XmlReader, HandlersCanEndTheParse)
{
    // Each action is taken at the end of the Calendar, with the tasks still to come, and each
    // stops the parse there. Only StopParser does so with result 0. A nested Parse is refused, and
    // its code 7 also becomes the result of the outer one.
    struct Case {
        const char* why;
        std::function<void(CNewXmlArch&)> act;
        int code;
    } cases[] = {
        {"terminate", [](CNewXmlArch& a) { a.Terminate(); }, 1},
        {"stop without an error", [](CNewXmlArch& a) { a.StopParser(); }, 0},
        {"an error of the handler", [](CNewXmlArch& a) { a.SetError(CNewXmlArch::kErrMisplaced); }, 11},
        {"a reported error", [](CNewXmlArch& a) { a.ReportError("bad value %d", 7); }, 13},
        {"a nested parse", [](CNewXmlArch& a) { a.Parse(); }, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ParseRun local;
        local.serializer.hook = [&](CNewXmlArch& archive, const std::string& event) {
            if (event == "end Calendar")
                c.act(archive);
        };
        WriteFile(path, kPlan);
        EXPECT_EQ(local.Run(path), c.code);
        EXPECT_EQ(local.serializer.events.back(), "end Calendar");
    }
}

TEST_F(XmlReader, ReportedErrorsKeepTheirText)
{
    run.serializer.hook = [&](CNewXmlArch& archive, const std::string& event) {
        if (event == "end Calendar")
            archive.ReportError("Calendar %s has no %d", "Standard", 7);
    };
    WriteFile(path, kPlan);
    EXPECT_EQ(run.Run(path), 13);
    // The formatted text stands alone between the "Error: " prefix and the line end; the fixed
    // message for code 13 is not added to it.
    EXPECT_EQ(std::u16string(run.archive.GetErrorText()), u"Error: Calendar Standard has no 7\r\n");
}

TEST_F(XmlReader, DocumentsThatAreNotWellFormedFailWithCodeEight)
{
    // The fixed text comes first; where the parser stopped and why follow it.
    struct Case {
        const char* why;
        std::string document;
        // Columns count from the start of the line and point just past what was read: the cut
        // short document has 34 characters and stops at column 35. The 64 KiB case has 15
        // characters of tags and 70000 of text, giving 70016, so the count runs on across pieces.
        // Where only "column" is given, the number is left open.
        std::string where;  // line and column
        std::string reason; // the end of the line, after the position
    } cases[] = {
        {"empty file", "", "", "The document holds no element"},
        {"blanks only", "  \n ", "Line 2, column 2:", "The document holds no element"},
        {"mismatched end tag", "<Project><Tasks></Project></Tasks>", "Line 1, column 27:",
         "Opening and ending tag mismatch: Tasks line 0 and Project (inside <Tasks>)"},
        {"cut short", "<Project><Tasks><Task><UID>1</UID>", "Line 1, column 35:",
         "The document ends before its elements are closed (inside <Task>)"},
        {"cut short after 64 KiB", "<Project><Name>" + std::string(70000, 'x'), "Line 1, column 70016:",
         "(inside <Name>)"},
        {"two roots", "<Project/><Project/>", "Line 1, column 11:", "Extra content at the end of the document"},
        {"undeclared entity", "<Project><Name>&nbsp;</Name></Project>", "Line 1, column 22:",
         "Entity 'nbsp' not defined (inside <Name>)"},
        {"bad UTF-8", "<Project><Name>\xC3\x28</Name></Project>", "Line 1, column", "(inside <Name>)"},
        {"nested deeper than the parser allows", Repeat("<a>", 300), "Line 1, column", "(inside <a>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ParseRun local;
        WriteFile(path, c.document);
        EXPECT_EQ(local.Run(path), CNewXmlArch::kErrParsing);
        const std::string text = Narrow(local.archive.GetErrorText());
        // Searching backwards from position 0 can match only there, so this is a starts-with
        // check. The next check includes the line end, which pins the reason to the end of a line.
        EXPECT_EQ(text.rfind("Error: Parsing error occures. " + c.where, 0), 0u) << text;
        EXPECT_NE(text.find(c.reason + "\r\n"), std::string::npos) << text;
    }
}

TEST_F(XmlReader, ParseRefusesWhatItCannotDo)
{
    {
        SCOPED_TRACE("missing file");
        ParseRun local;
        // Run does not look at what Open returns, so the missing file is reported by Parse. The
        // exact comparison also shows that it is logged once, not by both calls.
        EXPECT_EQ(local.Run(dir / "missing.xml"), CNewXmlArch::kErrOpenFile);
        EXPECT_EQ(std::u16string(local.archive.GetErrorText()), u"Error: Can't open file.\r\n");
    }
    WriteFile(path, kPlan);
    {
        SCOPED_TRACE("no handler");
        CNewXmlArch archive;
        ASSERT_TRUE(archive.Open(Wide(path).c_str(), CNewXmlArch::kReading, false));
        EXPECT_EQ(archive.Parse(), CNewXmlArch::kErrInitialization);
    }
    {
        SCOPED_TRACE("a handler without serializer");
        CMSProjectTags tags(nullptr, nullptr);
        tags.RegisterTags();
        CNewXmlArch archive;
        ASSERT_TRUE(archive.Open(Wide(path).c_str(), CNewXmlArch::kReading, false));
        // Attaching succeeds and links the tag table to the archive; the missing serializer is
        // noticed only by Parse.
        EXPECT_TRUE(archive.SetHandler(&tags));
        EXPECT_EQ(tags.GetArchive(), &archive);
        EXPECT_EQ(archive.Parse(), CNewXmlArch::kErrInitialization);
    }
    {
        SCOPED_TRACE("a writing archive");
        CNewXmlArch archive;
        RecordingSerializer serializer;
        CMSProjectTags tags(nullptr, &serializer);
        ASSERT_TRUE(archive.Open(Wide(dir / "out.xml").c_str(), CNewXmlArch::kWriting, false));
        // A writing archive refuses the handler, and Parse then fails with its own code, not with
        // the one for a missing handler.
        EXPECT_FALSE(archive.SetHandler(&tags));
        EXPECT_EQ(archive.Parse(), CNewXmlArch::kErrCommand);
    }
    {
        SCOPED_TRACE("reopened by Parse after a Close");
        ParseRun local;
        local.tags.RegisterTags();
        local.archive.Open(Wide(path).c_str(), CNewXmlArch::kReading, false);
        // The archive remembers its file after Close, so Parse can open it again by itself.
        local.archive.Close();
        local.archive.SetHandler(&local.tags);
        EXPECT_EQ(local.archive.Parse(), 0);
        EXPECT_FALSE(local.serializer.events.empty());
    }
}

TEST_F(XmlReader, ALibraryWithoutTheParserEntryPointsIsAFailure)
{
    WriteFile(path, kPlan);
    // One library exists without the XML functions, the other cannot be found. Both must end in
    // the same error code.
    for (const char* library : {"libm.so.6", "libno-such-xml-library.so.2"}) {
        SCOPED_TRACE(library);
        CXMLParserInterface binding(library);
        EXPECT_FALSE(binding.ResolveEntryPoints());
        EXPECT_FALSE(binding.GetMissingEntryPoints().empty());
        RecordingSerializer serializer;
        CMSProjectTags tags(nullptr, &serializer);
        tags.RegisterTags();
        CNewXmlArch archive(binding);
        // Open does not need the parser library, so the failure first shows in Parse, before a
        // handler has run.
        ASSERT_TRUE(archive.Open(Wide(path).c_str(), CNewXmlArch::kReading, false));
        archive.SetHandler(&tags);
        EXPECT_EQ(archive.Parse(), CNewXmlArch::kErrLoadLibrary);
        EXPECT_EQ(std::u16string(archive.GetErrorText()), u"Error: Can't load parser's library.\r\n");
        EXPECT_TRUE(serializer.events.empty());
    }
    EXPECT_TRUE(CXMLParserInterface::Shared().ResolveEntryPoints()) << "libxml2.so.2 has them all";
}

TEST_F(XmlReader, EndTagsThatDoNotCloseTheTopChangeNothing)
{
    RecordingSerializer serializer;
    CMSProjectTags tags(nullptr, &serializer);
    tags.RegisterTags();
    WriteFile(path, kPlan);
    CNewXmlArch archive;
    ASSERT_TRUE(archive.Open(Wide(path).c_str(), CNewXmlArch::kReading, false));
    archive.SetHandler(&tags);
    // Calls the parser's callbacks by hand, with a null attribute list for elements without
    // attributes. This way the depth can be checked between single tags.
    archive.OnStartElement("Project", nullptr);
    archive.OnStartElement("Tasks", nullptr);
    archive.OnStartElement("Unknown", nullptr);
    EXPECT_EQ(archive.GetDepth(), 2) << "unknown elements are not pushed";
    // None of these three names is on top of the stack: Project is open but lies under Tasks,
    // Unknown was never pushed, and Task is not open. Only the matching end of Tasks then pops a
    // level.
    archive.OnEndElement("Project");
    archive.OnEndElement("Unknown");
    archive.OnEndElement("Task");
    EXPECT_EQ(archive.GetDepth(), 2);
    archive.OnEndElement("Tasks");
    EXPECT_EQ(archive.GetDepth(), 1);
}

TEST_F(XmlReader, SkipsNestOnlyOutward)
{
    RecordingSerializer serializer;
    CMSProjectTags tags(nullptr, &serializer);
    tags.RegisterTags();
    WriteFile(path, kPlan);
    CNewXmlArch archive;
    ASSERT_TRUE(archive.Open(Wide(path).c_str(), CNewXmlArch::kReading, false));
    archive.SetHandler(&tags);
    for (const char* e : {"Project", "Tasks", "Task", "Baseline"})
        archive.OnStartElement(e, nullptr);
    // A null name asks whether a skip is running at all; a name asks whether the skip belongs to
    // that element.
    EXPECT_FALSE(archive.IsSkipping(nullptr));
    EXPECT_FALSE(archive.StartSkipping(u"Calendar")) << "not open";
    EXPECT_TRUE(archive.StartSkipping(u"Task"));
    EXPECT_TRUE(archive.IsSkipping(nullptr));
    EXPECT_TRUE(archive.IsSkipping(u"Task"));
    EXPECT_FALSE(archive.IsSkipping(u"Baseline"));
    EXPECT_FALSE(archive.StartSkipping(u"Baseline")) << "inside the running skip";
    EXPECT_TRUE(archive.StartSkipping(u"Tasks")) << "around it";
    EXPECT_TRUE(archive.IsSkipping(u"Tasks"));
    // The skip was widened from Task to Tasks, so closing Task no longer ends it. It lasts until
    // Tasks itself closes.
    for (const char* e : {"Baseline", "Task"})
        archive.OnEndElement(e);
    EXPECT_TRUE(archive.IsSkipping(nullptr));
    archive.OnEndElement("Tasks");
    EXPECT_FALSE(archive.IsSkipping(nullptr));
    EXPECT_THAT(serializer.events, ElementsAre("start Task")) << "no handler ran for skipped ends";
}

TEST(XmlErrors, CodesLogTheirFixedMessages)
{
    struct Case {
        int code;
        int becomes;
        const char16_t* logged;
    } cases[] = {
        {0, 0, nullptr},
        {1, 1, u"The parser is terminated."},
        {6, 6, u"Can't open file."},
        {8, 8, u"Parsing error occures."},
        {10, 10, u"This file contains a duplicate of an element that can exist only once. Vantrel has ignored the duplicate element."},
        {11, 11, u"This file contains an element that exists not on it's place. Vantrel has ignored the missplaced element."},
        {12, 12, u"Required attribute is missing"},
        {13, 13, u"An unknown error occures."},
        {42, 13, u"An unknown error occures."},
        {-1, 13, u"An unknown error occures."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        CNewXmlArch archive;
        // Leaves an earlier error and its text behind, so each case shows that a new message is
        // appended and not put in place of the old one. Code 0 resets GetError but adds nothing to
        // the text.
        archive.SetError(5);
        const std::u16string before = archive.GetErrorText();
        EXPECT_EQ(archive.SetError(c.code), c.becomes);
        EXPECT_EQ(archive.GetError(), c.becomes);
        const std::u16string added = std::u16string(archive.GetErrorText()).substr(before.size());
        EXPECT_EQ(added, c.logged ? u"Error: " + std::u16string(c.logged) + u"\r\n" : u"");
    }
    CNewXmlArch archive;
    EXPECT_EQ(archive.LogError(u"own text"), 13);
    EXPECT_EQ(archive.LogError(nullptr), 13) << "a null text changes nothing";
    EXPECT_EQ(std::u16string(archive.GetErrorText()), u"Error: own text\r\n");
    archive.SetWarning(8);
    archive.ReportWarning("%s", "dropped");
    EXPECT_EQ(std::u16string(archive.GetWarningText()), u"") << "warnings are not kept";
    EXPECT_EQ(archive.GetLineNumber(), -1);
}

TEST(XmlErrors, ALoggedLineHoldsAtMost1024Units)
{
    CNewXmlArch archive;
    const std::u16string longText(3000, u'x');
    archive.LogError(longText.c_str());
    const std::u16string text = archive.GetErrorText();
    // The limit includes the 7 units of "Error: " and the 2 of the line end, which leaves 1015 for
    // the message.
    EXPECT_EQ(text.size(), 1024u);
    EXPECT_EQ(text.substr(0, 7), u"Error: ");
    EXPECT_EQ(text.substr(1022), u"\r\n");

    CNewXmlArch pairs;
    std::u16string emoji;
    // 600 emoji are 1200 units. The 1015 units of room are an odd number, so a plain cut would
    // split a pair; 507 whole pairs fit, and the line may therefore be shorter than 1024.
    for (int i = 0; i < 600; ++i)
        emoji += u"\U0001F600";
    pairs.LogError(emoji.c_str());
    const std::u16string cut = pairs.GetErrorText();
    EXPECT_LE(cut.size(), 1024u);
    // The last unit before the line end must be a low surrogate, the second half of a pair.
    const char16_t last = cut[cut.size() - 3];
    EXPECT_TRUE(last >= 0xDC00 && last <= 0xDFFF) << "no half pair at the cut";
}

} // namespace
