// Files as MS Project writes them, through import, scheduling and export: nested tables that
// reuse a known element's name, links that cannot be made, a project without tasks, the
// computed dates and slacks in the written file, and where a refused file says it failed.
#include "exchange/MSProjectXmlArch.h"
#include "exchange/NewXmlArch.h"
#include "tests/exchange/ExportWorkspace.h"
#include "tests/exchange/MSProjectWorkspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

using namespace qn::test::msp;
using qn::test::xml::Blocks;
using qn::test::xml::Count;
using qn::test::xml::Value;

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The import's workspace written back as MS Project XML.
std::string ExportOf(MSProjectWorkspace& w)
{
    const auto path = w.dir / "out.xml";
    if (!ExportMSProjectXmlFile(qn::Utf8ToUtf16(path.string()), w.kernel.get(), &w.format))
        return {};
    return ReadText(path);
}

std::string TaskBlock(const std::string& xml, const std::string& name)
{
    for (const std::string& task : Blocks(xml, "Task"))
        if (Value(task, "Name") == name)
            return task;
    return {};
}

constexpr const char* kStart = "<StartDate>2025-03-03T08:00:00</StartDate>"; // a Monday

TEST(MSProjectFidelity, NestedTablesNeverFillTheElementAroundThem)
{
    // A rate table repeats StandardRate, a custom field DurationFormat, and unknown text sits
    // inside a known value: none of it may reach the resource's or the task's own values.
    MSProjectWorkspace w;
    ASSERT_TRUE(w.Import(Document(
        std::string(kStart) +
        "<Tasks><Task><UID>1</UID><Name>A<Tag>gone</Tag></Name><Duration>PT16H0M0S</Duration>"
        "<DurationFormat>5</DurationFormat><ExtendedAttribute><FieldID>188743783</FieldID>"
        "<DurationFormat>53</DurationFormat></ExtendedAttribute><OutlineCode><Name>x</Name></OutlineCode>"
        "</Task></Tasks>"
        "<Resources><Resource><UID>1</UID><Name>Ann</Name><StandardRate>33</StandardRate>"
        "<StandardRateFormat>2</StandardRateFormat><Rates><Rate><RatesFrom>1984-01-01T00:00:00</RatesFrom>"
        "<RateTable>0</RateTable><StandardRate>33</StandardRate><StandardRateFormat>2</StandardRateFormat>"
        "</Rate><Rate><RateTable>1</RateTable><StandardRate>34</StandardRate><StandardRateFormat>3"
        "</StandardRateFormat></Rate></Rates><AvailabilityPeriods><AvailabilityPeriod><MaxUnits>0.5"
        "</MaxUnits></AvailabilityPeriod></AvailabilityPeriods></Resource></Resources>")))
        << U8(w.result.errorText);
    EXPECT_EQ(w.Resources(), "Ann 1 <> 33.00/1 cal -\n");
    ASSERT_EQ(w.Tasks().size(), 1u);
    IGTTask* task = w.Tasks().front();
    EXPECT_EQ(U8(task->GetName()), "A");
    EXPECT_EQ(task->GetDurationUnit(), GTDurationHours);
}

TEST(MSProjectFidelity, LinksThatCannotBeMadeAreCountedAndLogged)
{
    const auto link = [](int predecessor) {
        return "<PredecessorLink><PredecessorUID>" + std::to_string(predecessor) + "</PredecessorUID></PredecessorLink>";
    };
    MSProjectWorkspace w;
    ASSERT_TRUE(w.Import(Document(std::string(kStart) + "<Tasks>" +
                                  "<Task><UID>1</UID><Name>A</Name>" + link(2) + "</Task>" +
                                  "<Task><UID>2</UID><Name>B</Name>" + link(1) + "</Task>" +
                                  "<Task><UID>3</UID><Name>C</Name>" + link(99) + link(3) + link(1) + "</Task>" +
                                  "</Tasks>")))
        << U8(w.result.errorText);
    EXPECT_EQ(w.Links(), "B -> A 2 0.0000 2\nA -> C 2 0.0000 2\n");
    EXPECT_EQ(w.result.skippedLinks, 3);
    EXPECT_TRUE(w.result.errorText.empty()) << "skipped links refuse nothing";
    ASSERT_EQ(U8(w.result.logPath), (w.dir / "plan.xlog").string());
    const std::string log = ReadText(w.dir / "plan.xlog");
    EXPECT_EQ(Count(log, "Notice: "), 3) << log;
    for (const char* reason : {"UID 1 to \"B\" was skipped: it would close a cycle",
                               "UID 99 to \"C\" was skipped: the file holds no such task.",
                               "UID 3 to \"C\" was skipped: a task cannot follow itself."})
        EXPECT_NE(log.find(reason), std::string::npos) << reason << "\n" << log;

}

TEST(MSProjectFidelity, AProjectWithoutTasksKeepsTheFilesStart)
{
    MSProjectWorkspace w;
    ASSERT_TRUE(w.Import(Document("<Title>Empty</Title><StartDate>2031-06-02T08:00:00</StartDate>")));
    IGTProject* project = w.Project();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(Date(project->GetStart()), "2031-06-02 08:00");
    // The summary task is what the overview report and the export read.
    EXPECT_EQ(Date(project->GetSummaryTask()->GetDesignStart()), "2031-06-02 08:00");
    const std::string xml = ExportOf(w);
    EXPECT_EQ(Value(xml, "StartDate"), "2031-06-02T08:00:00");
}

TEST(MSProjectFidelity, TheExportCarriesTheComputedDatesAndSlacks)
{
    // A (2 days) and B (1 day) both lead to C: B may slip one working day, A none.
    const auto task = [](int uid, const std::string& name, const std::string& duration, const std::string& more) {
        return "<Task><UID>" + std::to_string(uid) + "</UID><Name>" + name + "</Name><Start>2025-03-03T08:00:00"
               "</Start><Duration>" + duration + "</Duration>" + more + "</Task>";
    };
    const std::string after = "<PredecessorLink><PredecessorUID>1</PredecessorUID><Type>1</Type></PredecessorLink>"
                              "<PredecessorLink><PredecessorUID>2</PredecessorUID><Type>1</Type></PredecessorLink>";
    MSProjectWorkspace w;
    ASSERT_TRUE(w.Import(Document(std::string(kStart) + "<Tasks>" + task(1, "A", "PT16H0M0S", "") +
                                  task(2, "B", "PT8H0M0S", "") + task(3, "C", "PT8H0M0S", after) + "</Tasks>")));
    const std::string xml = ExportOf(w);
    ASSERT_FALSE(xml.empty());

    // The project's name follows its start tag on the same line.
    EXPECT_NE(xml.find("<Project xmlns='http://schemas.microsoft.com/project'><Name>out.xml</Name>\n"),
              std::string::npos)
        << xml.substr(0, 200);

    const struct Case {
        const char* task;
        const char* earlyStart;
        const char* lateStart;
        const char* lateFinish;
        const char* totalSlack; // tenths of a minute: a working day is 4800
        const char* freeSlack;
        const char* critical;
    } cases[] = {
        // A start reads where its work begins, the morning after its predecessors' finish; a
        // late finish where the work ends, the evening before its successor's late start.
        {"A", "2025-03-03T08:00:00", "2025-03-03T08:00:00", "2025-03-04T17:00:00", "0", "0", "1"},
        {"B", "2025-03-03T08:00:00", "2025-03-04T08:00:00", "2025-03-04T17:00:00", "4800", "4800", "0"},
        {"C", "2025-03-05T08:00:00", "2025-03-05T08:00:00", "2025-03-05T17:00:00", "0", "0", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task);
        const std::string block = TaskBlock(xml, c.task);
        ASSERT_FALSE(block.empty());
        EXPECT_EQ(Value(block, "EarlyStart"), c.earlyStart);
        EXPECT_EQ(Value(block, "LateStart"), c.lateStart);
        EXPECT_EQ(Value(block, "LateFinish"), c.lateFinish);
        EXPECT_EQ(Value(block, "TotalSlack"), c.totalSlack);
        EXPECT_EQ(Value(block, "FreeSlack"), c.freeSlack);
        EXPECT_EQ(Value(block, "Critical"), c.critical);
    }

    // Read back, the same network comes out.
    MSProjectWorkspace back;
    ASSERT_TRUE(back.Import(xml)) << U8(back.result.errorText);
    EXPECT_EQ(back.TaskValues(), w.TaskValues());
    EXPECT_EQ(back.Links(), w.Links());
}

TEST(MSProjectFidelity, ATaskOfWorkersOnTwoCalendarsKeepsItsSpanOnTheCriticalPath)
{
    // Ann works the standard day, Bob the afternoon and evening: A's working time is counted
    // on both calendars, yet its early dates must span its design dates, and B follows it.
    MSProjectWorkspace w;
    ASSERT_TRUE(w.Import(TwoCalendarPlan())) << U8(w.result.errorText);
    IGTCalendarMS* standard = w.calendars().GetStandardCalendar();
    const auto sameMoment = [standard](double a, double b) {
        double work = 0.0;
        standard->GetWorkBetween(std::min(a, b), std::max(a, b), work, nullptr);
        return std::fabs(work) < 1e-6;
    };
    IGTTask* a = w.Task("A");
    IGTTask* b = w.Task("B");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(sameMoment(a->GetEarlyStart(), a->GetDesignStart())) << Date(a->GetEarlyStart());
    EXPECT_TRUE(sameMoment(a->GetEarlyFinish(), a->GetDesignFinish()))
        << Date(a->GetEarlyFinish()) << " against " << Date(a->GetDesignFinish());
    EXPECT_TRUE(sameMoment(b->GetEarlyStart(), b->GetDesignStart()))
        << Date(b->GetEarlyStart()) << " against " << Date(b->GetDesignStart());
    EXPECT_TRUE(a->IsCritical());
    EXPECT_TRUE(b->IsCritical());
    const std::string xml = ExportOf(w);
    EXPECT_EQ(Value(TaskBlock(xml, "A"), "TotalSlack"), "0");
    EXPECT_EQ(Value(TaskBlock(xml, "B"), "TotalSlack"), "0");
}

TEST(MSProjectFidelity, AParseErrorNamesItsLineColumnAndReason)
{
    MSProjectWorkspace w;
    EXPECT_FALSE(w.Import("<?xml version=\"1.0\"?>\n<Project>\n<Tasks><Task><Name>A</Task>\n</Project>\n"));
    const std::string text = U8(w.result.errorText);
    EXPECT_EQ(w.result.error, CNewXmlArch::kErrParsing);
    EXPECT_NE(text.find("Parsing error occures. Line 3, column "), std::string::npos) << text;
    EXPECT_NE(text.find("Name"), std::string::npos) << "the reason names the element: " << text;
    EXPECT_NE(ReadText(w.dir / "plan.xlog").find("Line 3"), std::string::npos);
}

TEST(MSProjectFidelity, ARelativeFileNameGetsItsLogBesideTheFile)
{
    MSProjectWorkspace w;
    w.Write("<Project><Tasks>", "cut.xml");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(w.dir.path());
    const MSProjectXmlImportResult result = ImportMSProjectXmlFile(u"cut.xml", w.kernel.get(), &w.format);
    std::filesystem::current_path(before);
    EXPECT_FALSE(result.imported);
    EXPECT_EQ(U8(result.logPath), (w.dir / "cut.xlog").string());
    EXPECT_NE(ReadText(w.dir / "cut.xlog").find("Parsing error occures."), std::string::npos);
}

} // namespace
