/*
 * Exports a small workspace to MS Project XML and compares the text written with expected names,
 * numbers, dates and durations. The fixture builds the workspace, a test changes it where needed,
 * Export returns the bytes of the file, and TaskNamed, ValuesOf and the readers of the shared
 * header pick elements out by plain text search, so expected texts are in their escaped form. One
 * test sends the file through an XSLT stylesheet and reads the result back as a tree of tasks with
 * links and allocations. The last tests make the export fail and check what is left on disk.
 */
#include "tests/exchange/ExportWorkspace.h"

#include "tests/support/CommaDecimalLocale.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/stat.h>

namespace qn::test::xml {
namespace {

// The Task block whose Name is name.
std::string TaskNamed(const std::string& xml, const std::string& name)
{
    // The name has to be given with its escapes, as the file has it. Without a match an empty
    // block comes back, which Value reads as an absent element, so the caller's comparison fails.
    for (const std::string& task : Blocks(xml, "Task"))
        if (Value(task, "Name") == name)
            return task;
    return {};
}

std::vector<std::string> ValuesOf(const std::vector<std::string>& blocks, const std::string& name)
{
    std::vector<std::string> out;
    for (const std::string& block : blocks)
        out.push_back(Value(block, name));
    return out;
}

using Strings = std::vector<std::string>;

class MSProjectExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tasks come first, since BuildResources assigns resources to the tasks BuildAlpha
        // made. GoogleTest makes a new fixture object for every test, so a test may change w
        // freely.
        w.BuildAlpha();
        w.BuildResources();
    }
    ExportWorkspace w;
};

TEST_F(MSProjectExport, OneProjectIsWrittenWithoutItsSummaryTask)
{
    const std::string xml = w.Export();
    const auto tasks = Blocks(xml, "Task");
    EXPECT_EQ(ValuesOf(tasks, "Name"), (Strings{"Design", "Sketch &amp; &lt;draft&gt;",
                                                 "Review &apos;it&apos; ]]&gt; \xEE\x80\x81 now", "Build", "Done"}));
    EXPECT_EQ(ValuesOf(tasks, "UID"), (Strings{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(ValuesOf(tasks, "OutlineNumber"), (Strings{"1", "1.1", "1.2", "2", "3"}));
    // Without a summary task above them the top tasks are at level 1, so the level equals the
    // number of parts in the outline number: 1.2 is at level 2.
    EXPECT_EQ(ValuesOf(tasks, "OutlineLevel"), (Strings{"1", "2", "2", "1", "1"}));
    EXPECT_EQ(ValuesOf(tasks, "Type"), (Strings{"1", "0", "0", "0", "0"}));
}

TEST_F(MSProjectExport, ProjectValuesAreWrittenAsTheSchemaTypesThem)
{
    const std::string xml = w.Export({}, "plan.xml");
    // Cut before the calendars, because Value takes the first match: a project element that was
    // not written could otherwise be answered by a Name further down.
    const std::string head = xml.substr(0, xml.find("<Calendars>"));
    struct Case {
        const char* element;
        const char* value;
    } cases[] = {
        {"Name", "plan.xml"}, // the file's name, not the writer's folders
        {"Title", "Alpha &amp; &lt;Co&gt;"},
        {"Company", "Tessmark &apos;Works&apos;"},
        {"StartDate", "2025-03-05T08:00:00"}, // the start itself, not a day before
        {"MinutesPerDay", "480"},
        {"MinutesPerWeek", "2400"},
        {"DaysPerMonth", "20"},
        {"CurrencyDigits", "2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Value(head, c.element), c.value) << c.element;
    EXPECT_EQ(xml.find("<Project xmlns='http://schemas.microsoft.com/project'>"), xml.find("<Project"));
}

TEST_F(MSProjectExport, TaskAndLinkValueForms)
{
    const std::string xml = w.Export();
    const std::string sketch = TaskNamed(xml, "Sketch &amp; &lt;draft&gt;");
    const std::string review = TaskNamed(xml, "Review &apos;it&apos; ]]&gt; \xEE\x80\x81 now");
    const std::string build = TaskNamed(xml, "Build");
    const std::string done = TaskNamed(xml, "Done");
    // Sketch ends on Wednesday at 17:00. The lag of 12 hours runs in working time, eight on
    // Thursday and four on Friday, so Review starts after Friday 12:00. Its own eight hours are
    // Friday afternoon and Monday morning, which puts Done at Monday 12:00.
    struct Case {
        const char* name;
        const std::string& block;
        const char* element;
        const char* value;
    } cases[] = {
        {"start", sketch, "Start", "2025-03-05T08:00:00"},
        {"duration of a working day", sketch, "Duration", "PT8H0M0S"},
        {"constraint is the entered start", sketch, "ConstraintDate", "2025-03-05T08:00:00"},
        // Review (pushed to Friday 12:00 by its lag) finish-to-finish into Done: Monday 12:00.
        {"milestone pushed by its links", done, "Start", "2025-03-10T12:00:00"},
        {"milestone finish is its start", done, "Finish", "2025-03-10T12:00:00"},
        {"milestone duration", done, "Duration", "PT0H0M0S"},
        {"milestone flag", done, "Milestone", "1"},
        {"base cost in hundredths", build, "Cost", "150025.000000"},
        {"days duration format", build, "DurationFormat", "7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Value(c.block, c.element), c.value) << c.name;
    for (const std::string& task : Blocks(xml, "Task"))
        EXPECT_EQ(Count(task, "<DurationFormat>"), 1) << task;

    // Links: type table and lags in tenths of a minute of 24-hour days.
    struct LinkCase {
        const char* name;
        const std::string& to;
        const char* predecessor;
        const char* type;
        // Half a day is 720 minutes, so 7200 tenths; a third of a day is 480 minutes, so 4800; two
        // hours are 1200. A working day's lag is entered as a third of a 24-hour day, so no
        // calendar comes into these numbers.
        const char* lag;
        const char* format;
    } links[] = {
        {"finish-to-start, half a day", review, "2", "1", "7200", "7"},
        {"start-to-start, a working day", build, "2", "3", "4800", "7"},
        {"finish-to-finish", done, "3", "0", "0", "7"},
        {"start-to-finish, two hours", done, "4", "2", "1200", "5"},
    };
    for (const LinkCase& c : links) {
        SCOPED_TRACE(c.name);
        // Done has two predecessors, so the link is picked by its PredecessorUID. Without the
        // flag, a link that was never written would skip the checks and pass.
        bool found = false;
        for (const std::string& link : Blocks(c.to, "PredecessorLink")) {
            if (Value(link, "PredecessorUID") != c.predecessor)
                continue;
            found = true;
            EXPECT_EQ(Value(link, "Type"), c.type);
            EXPECT_EQ(Value(link, "LinkLag"), c.lag);
            EXPECT_EQ(Value(link, "LagFormat"), c.format);
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(MSProjectExport, CalendarsWithWeekDaysAndExceptedDays)
{
    const std::string xml = w.Export();
    const auto calendars = Blocks(xml, "Calendar");
    ASSERT_GE(calendars.size(), 2u);
    EXPECT_EQ(Value(calendars[0], "IsBaseCalendar"), "1");
    EXPECT_EQ(Value(calendars[0], "BaseCalendarUID"), "-1");
    EXPECT_EQ(Count(calendars[0], "<WeekDay>"), 8); // seven days and the holiday
    // The line break and tabs are part of the expected text, so this pins the layout as well as
    // the dates. The day ends at 23:59, not at the next midnight.
    EXPECT_NE(calendars[0].find("<FromDate>2025-03-12T00:00:00</FromDate>\n"
                                "\t\t\t\t\t\t<ToDate>2025-03-12T23:59:00</ToDate>"),
              std::string::npos);

    // One WeekDay is expected here, the worked Saturday, so the first DayType, FromTime and ToTime
    // in the block are its own. 13 hours and 5/1440 of a day make 13:05.
    const std::string shift = calendars[1];
    EXPECT_EQ(Value(shift, "Name"), "Shift");
    EXPECT_EQ(Value(shift, "IsBaseCalendar"), "0");
    EXPECT_EQ(Value(shift, "BaseCalendarUID"), Value(calendars[0], "UID"));
    EXPECT_EQ(Count(shift, "<WeekDay>"), 1); // inherited days are not written
    EXPECT_EQ(Value(shift, "DayType"), "0");
    EXPECT_EQ(Value(shift, "DayWorking"), "1");
    EXPECT_EQ(Value(shift, "FromTime"), "09:00:00");
    EXPECT_EQ(Value(shift, "ToTime"), "13:05:00");

    // A calendar that inherits everything and has no excepted day has no WeekDays.
    for (size_t i = 2; i < calendars.size(); ++i)
        EXPECT_EQ(calendars[i].find("<WeekDays>"), std::string::npos) << calendars[i];
}

TEST_F(MSProjectExport, ResourcesWithHourlyRates)
{
    const std::string xml = w.Export();
    const auto resources = Blocks(xml, "Resource");
    EXPECT_EQ(ValuesOf(resources, "Name"), (Strings{"Ann", "Bob", "Steel"}));
    EXPECT_EQ(ValuesOf(resources, "ID"), (Strings{"1", "2", "3"}));
    EXPECT_EQ(ValuesOf(resources, "Type"), (Strings{"1", "1", "0"}));
    EXPECT_EQ(Value(resources[0], "StandardRate"), "10.000000"); // 80 a day of 8 hours
    EXPECT_EQ(Value(resources[0], "StandardRateFormat"), "3");
    EXPECT_EQ(Value(resources[1], "EmailAddress"), "bob@example.org");
    EXPECT_EQ(Value(resources[1], "UID"), std::to_string(w.bob->GetID()));
}

TEST_F(MSProjectExport, AssignmentsOneForEveryTaskButMilestonesAndPhases)
{
    const std::string xml = w.Export();
    const auto assignments = Blocks(xml, "Assignment");
    std::map<std::string, std::vector<std::string>> byTask; // TaskUID -> ResourceUIDs
    for (const std::string& a : assignments)
        byTask[Value(a, "TaskUID")].push_back(Value(a, "ResourceUID"));
    EXPECT_EQ(byTask.count("1"), 0u); // the phase: its work is its children's
    EXPECT_EQ(byTask["2"], (Strings{std::to_string(w.ann->GetID())}));
    // Review has no assignment in the workspace and gets a made-up one, with -65535 as its
    // resource and one full unit.
    EXPECT_EQ(byTask["3"], (Strings{"-65535"}));
    EXPECT_EQ(byTask["4"], (Strings{std::to_string(w.bob->GetID()), std::to_string(w.steel->GetID())}));
    EXPECT_EQ(byTask.count("5"), 0u); // the milestone

    for (const std::string& a : assignments) {
        const std::string task = Value(a, "TaskUID");
        const std::string resource = Value(a, "ResourceUID");
        // Nothing has started yet: no work has an actual start.
        EXPECT_EQ(a.find("<ActualStart>"), std::string::npos) << a;
        if (resource == "-65535") {
            EXPECT_EQ(Value(a, "Units"), "1.000000");
        } else if (resource == std::to_string(w.bob->GetID())) {
            EXPECT_EQ(Value(a, "Units"), "0.500000");
        } else if (resource == std::to_string(w.steel->GetID())) {
            EXPECT_EQ(Value(a, "Units"), "12.000000");
            EXPECT_EQ(Value(a, "Work"), "PT12H0M0S"); // a material's quantity as hours
        }
    }
    // Unique UIDs, the ones made up counted on after the largest assignment id in task order.
    std::vector<int> uids;
    for (const std::string& a : assignments)
        uids.push_back(std::atoi(Value(a, "UID").c_str()));
    std::vector<int> sorted = uids;
    // A copy is sorted, so that equal ids stand side by side for adjacent_find while uids keeps
    // the file order for the last check.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_LT(uids[uids.size() - 2], uids.back());
}

TEST_F(MSProjectExport, PartlyCompletedWorkStopsAndSplitsItsTimephasedData)
{
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        w.sketch->SetComplete(0.25);
    }
    const std::string xml = w.Export();
    std::string sketch;
    for (const std::string& a : Blocks(xml, "Assignment"))
        if (Value(a, "TaskUID") == "2")
            sketch = a;
    // A quarter of eight hours is two, so work stops at 10:00 with six hours left. The break from
    // 12:00 to 13:00 splits the rest into two hours and four, which gives one period of type 2 for
    // the work done and two of type 1 for what remains.
    EXPECT_EQ(Value(sketch, "ActualStart"), "2025-03-05T08:00:00");
    EXPECT_EQ(Value(sketch, "Stop"), "2025-03-05T10:00:00");
    EXPECT_EQ(Value(sketch, "Resume"), "2025-03-05T10:00:00");
    EXPECT_EQ(Value(sketch, "ActualWork"), "PT2H0M0S");
    EXPECT_EQ(Value(sketch, "RemainingWork"), "PT6H0M0S");
    EXPECT_EQ(Value(sketch, "PercentWorkComplete"), "25");
    const auto periods = Blocks(sketch, "TimephasedData");
    EXPECT_EQ(ValuesOf(periods, "Type"), (Strings{"2", "1", "1"}));
    EXPECT_EQ(ValuesOf(periods, "Start"), (Strings{"2025-03-05T08:00:00", "2025-03-05T10:00:00", "2025-03-05T13:00:00"}));
    EXPECT_EQ(ValuesOf(periods, "Value"), (Strings{"PT2H0M0S", "PT2H0M0S", "PT4H0M0S"}));
}

TEST_F(MSProjectExport, TimesAreRoundedToWholeSecondsBeforeTheyAreSplit)
{
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        // Nine hours and five minutes are not an exact binary fraction of a day, so the stored
        // time can lie a hair under 09:05:00. Splitting it unrounded could then give 09:04:59.
        ExportWorkspace::Task(w.alpha->GetSummary(), u"Odd", kWed + 9 * kHour + 5.0 / 1440.0, 2.0 / 1440.0);
    }
    const std::string task = TaskNamed(w.Export(), "Odd");
    EXPECT_EQ(Value(task, "Start"), "2025-03-05T09:05:00");
    EXPECT_EQ(Value(task, "Duration"), "PT0H2M0S");
    EXPECT_EQ(Value(task, "Finish"), "2025-03-05T09:07:00");
}

TEST_F(MSProjectExport, TextsThatAreNotPlainXmlStayReadable)
{
    const std::string xml = w.Export();
    // A note's "]]>" is split between two sections; its line break stays.
    EXPECT_NE(xml.find("<Notes><![CDATA[line one\nend]]]]><![CDATA[>here]]></Notes>"), std::string::npos);
    // A control character is written as U+E000 + c, never raw.
    EXPECT_EQ(xml.find('\x01'), std::string::npos);
    if (!HaveXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    const auto path = w.dir / "lint.xml";
    WriteFile(path, xml);
    EXPECT_EQ(XmllintErrors(path), "");
}

TEST_F(MSProjectExport, NumbersDoNotFollowTheLocale)
{
    const std::string plain = w.Export();
    std::string underComma;
    bool commaActive = false;
    {
        CommaDecimalLocale comma;
        commaActive = comma.active();
        underComma = w.Export();
    }
    if (!commaActive)
        GTEST_SKIP() << "no comma-decimal locale";
    EXPECT_EQ(underComma, plain);
    // Equal texts alone would also fit a comma in both, so the decimal point is checked by itself.
    EXPECT_NE(plain.find("<StandardRate>10.000000</StandardRate>"), std::string::npos);
}

TEST_F(MSProjectExport, TheSameWorkspaceGivesTheSameBytes)
{
    // The same name is used twice, since the file's name is written into the Name element and
    // would make the bytes differ.
    EXPECT_EQ(w.Export({}, "a.xml"), w.Export({}, "a.xml"));
}

TEST_F(MSProjectExport, TwoProjectsAreWrittenWithTheirSummaryTasks)
{
    w.AddBeta();
    const std::string xml = w.Export();
    const auto tasks = Blocks(xml, "Task");
    EXPECT_EQ(ValuesOf(tasks, "Name"), (Strings{"Alpha &amp; &lt;Co&gt;", "Design", "Sketch &amp; &lt;draft&gt;",
                                                 "Review &apos;it&apos; ]]&gt; \xEE\x80\x81 now", "Build", "Done",
                                                 "Beta", "Beta one"}));
    // The summary tasks are now numbered too, so Design moves from 1 to 1.1 and the UIDs of
    // Alpha's tasks go up by one. Levels start at 0, one less than the number of parts: 1.1.2 is
    // at level 2.
    EXPECT_EQ(ValuesOf(tasks, "OutlineNumber"), (Strings{"1", "1.1", "1.1.1", "1.1.2", "1.2", "1.3", "2", "2.1"}));
    EXPECT_EQ(ValuesOf(tasks, "OutlineLevel"), (Strings{"0", "1", "2", "2", "1", "1", "0", "1"}));
    EXPECT_EQ(ValuesOf(tasks, "UID"), (Strings{"1", "2", "3", "4", "5", "6", "7", "8"}));
}

TEST_F(MSProjectExport, AChosenProjectIsWrittenAlone)
{
    CGTProject* beta = w.AddBeta();
    MSProjectXmlExportOptions options;
    options.projectId = beta->GetID();
    const std::string xml = w.Export(options);
    const auto tasks = Blocks(xml, "Task");
    // Beta is written as a single project would be, without its summary task and numbered from 1,
    // although the workspace holds two.
    EXPECT_EQ(ValuesOf(tasks, "Name"), (Strings{"Beta one"}));
    EXPECT_EQ(ValuesOf(tasks, "OutlineNumber"), (Strings{"1"}));
    EXPECT_EQ(Value(xml, "Title"), "Beta");
    // Resources are the workspace's; assignments only those of written tasks.
    EXPECT_EQ(Blocks(xml, "Resource").size(), 3u);
    EXPECT_EQ(Blocks(xml, "Assignment").size(), 1u);
}

// What another reader makes of the file: GNOME Planner's stylesheet turns it into Planner's
// own format, read here as the task tree, the links, the resources and the allocations.
struct PlannerView {
    // Names in file order with children in braces, as in "A{B C} D".
    std::string tree;
    Strings links;       // "task<-predecessor type lag-seconds"
    Strings resources;   // "id name type"
    Strings allocations; // "task resource units"
};

std::string Attr(const std::string& tag, const std::string& name)
{
    // The space before the name keeps "id" from matching inside "task-id" or "resource-id". The
    // value is returned with its escapes.
    const std::string key = " " + name + "=\"";
    const size_t at = tag.find(key);
    if (at == std::string::npos)
        return {};
    const size_t end = tag.find('"', at + key.size());
    return tag.substr(at + key.size(), end - at - key.size());
}

PlannerView ReadPlanner(const std::string& xml)
{
    PlannerView view;
    std::string task;
    // One entry for each open task, the innermost last, telling whether a child has been seen yet.
    std::vector<bool> hasChild;
    // A tag is read up to the next ">", which holds as long as that sign is escaped inside
    // attribute values.
    for (size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
        const std::string tag = xml.substr(at, xml.find('>', at) - at);
        if (tag.starts_with("<task ")) {
            // The first child opens a brace and later ones are parted by a space; a top task needs
            // only the space, and not before the very first. Design, Sketch, Review, the end of
            // Design, then Build give "Design{Sketch Review} Build".
            if (!hasChild.empty())
                view.tree += hasChild.back() ? " " : "{";
            if (!hasChild.empty())
                hasChild.back() = true;
            else if (!view.tree.empty())
                view.tree += " ";
            hasChild.push_back(false);
            // Predecessors that follow belong to this task. The id is not set back when a child
            // closes, so a parent's own links have to come before its children.
            task = Attr(tag, "id");
            view.tree += Attr(tag, "name");
        } else if (tag == "</task") {
            if (hasChild.back())
                view.tree += "}";
            hasChild.pop_back();
        } else if (tag.starts_with("<predecessor ")) {
            view.links.push_back(task + "<-" + Attr(tag, "predecessor-id") + " " + Attr(tag, "type") + " "
                                 + Attr(tag, "lag"));
        } else if (tag.starts_with("<resource ")) {
            view.resources.push_back(Attr(tag, "id") + " " + Attr(tag, "name") + " " + Attr(tag, "type"));
        } else if (tag.starts_with("<allocation ")) {
            view.allocations.push_back(Attr(tag, "task-id") + " " + Attr(tag, "resource-id") + " "
                                       + Attr(tag, "units"));
        }
    }
    return view;
}

TEST_F(MSProjectExport, PlannersStylesheetReadsTheSameTasksLinksAndResources)
{
    const char* stylesheet = "/usr/share/planner/stylesheets/msp2planner.xsl";
    if (std::system("command -v xsltproc >/dev/null 2>&1") != 0 || !std::filesystem::exists(stylesheet))
        GTEST_SKIP() << "xsltproc or Planner's stylesheet (Debian planner-data) is not installed";
    // Lags are in seconds here, six times the tenths of a minute in the export: 7200 becomes
    // 43200. Units are per cent, so Bob's 0.5 is 50 and twelve units of steel are 1200. Review's
    // made-up assignment leaves no allocation.
    struct Case {
        const char* name;
        bool twoProjects;
        const char* tree;
        Strings links;
        Strings allocations;
    } cases[] = {
        {"one project", false,
         "Design{Sketch &amp; &lt;draft&gt; Review 'it' ]]&gt; &#xE001; now} Build Done",
         {"3<-2 FS 43200", "4<-2 SS 28800", "5<-3 FF 0", "5<-4 SF 7200"},
         {"2 1 100", "4 2 50", "4 3 1200"}},
        // Summary tasks (level 0) are not Planner tasks; their projects' tasks still are.
        {"two projects", true,
         "Design{Sketch &amp; &lt;draft&gt; Review 'it' ]]&gt; &#xE001; now} Build Done Beta one",
         {"4<-3 FS 43200", "5<-3 SS 28800", "6<-4 FF 0", "6<-5 SF 7200"},
         {"3 1 100", "5 2 50", "5 3 1200"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a workspace of its own, because the project AddBeta adds would otherwise
        // stay for the cases after it.
        ExportWorkspace x;
        x.BuildAlpha();
        x.BuildResources();
        if (c.twoProjects)
            x.AddBeta();
        const auto in = x.dir / "msp.xml";
        const auto out = x.dir / "planner.xml";
        WriteFile(in, x.Export());
        ASSERT_EQ(std::system(("xsltproc --nonet -o '" + out.string() + "' " + stylesheet + " '" + in.string() + "'").c_str()), 0);
        const PlannerView view = ReadPlanner(ReadFile(out));
        EXPECT_EQ(view.tree, c.tree);
        EXPECT_EQ(view.links, c.links);
        // Type 1 is a worker in both formats, but a material is 0 in the export and 2 here.
        EXPECT_EQ(view.resources, (Strings{"1 Ann 1", "2 Bob 1", "3 Steel 2"}));
        EXPECT_EQ(view.allocations, c.allocations);
    }
}

TEST(MSProjectExportFailures, NothingIsWrittenWithoutAWorkspace)
{
    // The workspace starts without a project. BuildAlpha comes only after the first two refusals,
    // so that the unknown id and the empty path are then the one thing wrong in their calls.
    ExportWorkspace empty;
    const auto path = empty.dir / "none.xml";
    EXPECT_FALSE(ExportMSProjectXmlFile(Wide(path), nullptr, &empty.formats));
    EXPECT_FALSE(ExportMSProjectXmlFile(Wide(path), empty.kernel.get(), &empty.formats)); // no project
    empty.BuildAlpha();
    MSProjectXmlExportOptions unknown;
    unknown.projectId = 999999;
    EXPECT_FALSE(ExportMSProjectXmlFile(Wide(path), empty.kernel.get(), &empty.formats, unknown));
    EXPECT_FALSE(ExportMSProjectXmlFile(u"", empty.kernel.get(), &empty.formats));
    EXPECT_FALSE(std::filesystem::exists(path));
}

// No new file can be made beside the target (a folder the user may not write): the export is
// refused with the reason and the old file is left whole, never written in place.
TEST(MSProjectExportFailures, AReadOnlyFolderLeavesTheOldFileWhole)
{
    ExportWorkspace w;
    w.BuildAlpha();
    const auto folder = w.dir / "shared";
    std::filesystem::create_directory(folder);
    const auto path = folder / "plan.xml";
    // The unnamed stream closes at the end of the statement, so the text is written before the
    // modes are set. The file itself stays writable for everyone: an export that wrote in place
    // would get through and be noticed by the changed text.
    std::ofstream(path) << "the old export";
    ::chmod(path.c_str(), 0666);
    ::chmod(folder.c_str(), 0555);
    // Permission bits do not hold root back, so the export has to run as an ordinary user. The
    // lambda joins its checks into one bool, from which the verdict comes.
    const auto verdict = qn::test::RunAsOrdinaryUser({w.dir.path()}, [&] {
        const qn::Result<void> exported = ExportMSProjectXmlFile(Wide(path), w.kernel.get(), &w.formats);
        std::ifstream in(path);
        const std::string left((std::istreambuf_iterator<char>(in)), {});
        return !exported.ok() &&
               exported.error().message ==
                   "The file \"" + path.string() + "\" could not be saved: Permission denied." &&
               left == "the old export";
    });
    ::chmod(folder.c_str(), 0755);
    if (verdict == qn::test::ChildVerdict::NoOrdinaryUser)
        GTEST_SKIP() << "running as root without a user \"nobody\" to drop to";
    EXPECT_EQ(verdict, qn::test::ChildVerdict::Passed);
}

TEST(MSProjectExportFailures, AFileThatCannotBeMadeFailsWithoutALog)
{
    ExportWorkspace w;
    w.BuildAlpha();
    CMSProjectXmlArch arch;
    // BuildAlpha has supplied a project and only the folder is missing, so the refusal comes from
    // opening the file.
    const auto path = w.dir / "missing" / "out.xml";
    EXPECT_FALSE(arch.Export(w.kernel.get(), nullptr, &w.formats, Wide(path)));
    EXPECT_EQ(arch.GetError(), CNewXmlArch::kErrOpenFile);
    EXPECT_TRUE(arch.GetLogPath().empty());
    // Neither the missing folder nor a log or partial file may have been made.
    EXPECT_TRUE(std::filesystem::is_empty(w.dir.path()));
}

} // namespace
} // namespace qn::test::xml
