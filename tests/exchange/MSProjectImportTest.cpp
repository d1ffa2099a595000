// MS Project XML import: values, the task tree, links, notes, namespaces, resources,
// assignments, calendars, and files that are refused whole.
#include "exchange/NewXmlArch.h"
#include "exchange/PropT.h"
#include "kernel/QNUpdateBracket.h"
#include "tests/exchange/MSProjectWorkspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <sys/stat.h>

namespace {

using namespace qn::test::msp;

// These builders paste their arguments in as raw XML and escape nothing, so a case that wants an
// ampersand or a bracket in a value has to write it escaped itself.
std::string Tasks(const std::string& tasks) { return "<Tasks>" + tasks + "</Tasks>"; }
std::string TaskXml(int uid, const std::string& name, const std::string& more = "")
{
    return "<Task><UID>" + std::to_string(uid) + "</UID><Name>" + name + "</Name>" + more + "</Task>";
}
// The level goes ahead of the further elements, so a case can add an outline number that agrees or
// disagrees with it. Leveled(2, "B", 4) gives a task B whose OutlineLevel is 4.
std::string Leveled(int uid, const std::string& name, int level, const std::string& more = "")
{
    return TaskXml(uid, name, "<OutlineLevel>" + std::to_string(level) + "</OutlineLevel>" + more);
}

// Expected moments are built through the model's own date type, so tests compare day numbers and
// not text. The time is a fraction of the day: hour 8 adds a third. Seconds are not set here, so a
// moment with seconds needs another way.
double DayNumber(int year, int month, int day, int hour = 0, int minute = 0)
{
    CQNDateTime d;
    d.year = year;
    d.month = month;
    d.day = day;
    d.hour = hour;
    d.minute = minute;
    return d.GetDayNumber();
}

// ---- value parsers ----

TEST(MSProjectValues, ParsersReadTheFileFormsAndRefuseTheRest)
{
    // The day number of midnight plus 8/24 of a day, which is what 08:00:00 has to read as.
    const double date = DayNumber(2007, 3, 5) + 1.0 / 3.0;
    const struct Case {
        const char* why;
        // A factory and not a holder, because the rows use different classes behind one base type
        // and each row needs a fresh holder that no earlier text has touched.
        std::function<CPropT<double>*()> make;
        const char16_t* text;
        // What Read has to answer. Where it is false the value column is a filler and is not
        // compared. Note the rows that read as zero and still count as set: a duration without PT
        // and a number without digits.
        bool set;
        double value;
    } cases[] = {
        {"date and time", [] { return new CPropDate; }, u"2007-03-05T08:00:00", true, date},
        {"date with blanks", [] { return new CPropDate; }, u" 2007-03-05T08:00:00 ", true, date},
        {"day that does not exist", [] { return new CPropDate; }, u"2007-02-30T00:00:00", false, 0},
        {"date without time", [] { return new CPropDate; }, u"2007-03-05", false, 0},
        {"year far away", [] { return new CPropDate; }, u"9999-01-01T00:00:00", false, 0},
        {"16 hours", [] { return new CPropDuration; }, u"PT16H0M0S", true, 16.0 / 24.0},
        {"minutes and seconds", [] { return new CPropDuration; }, u"PT0H30M36S", true, 30.6 / 1440.0},
        {"negative lag form", [] { return new CPropDuration; }, u"PT-2H-30M0S", true, -2.5 / 24.0},
        {"no PT is zero", [] { return new CPropDuration; }, u"16H0M0S", true, 0.0},
        {"PT with too few fields", [] { return new CPropDuration; }, u"PT16H", false, 0},
        {"an exponent in the hours", [] { return new CPropDuration; }, u"PT1e309H0M0S", false, 0},
        {"minutes before hours", [] { return new CPropDuration; }, u"PT30M16H0S", false, 0},
        {"fraction of an hour", [] { return new CPropDuration; }, u"PT1.5H0M0S", false, 0},
        {"absurd length", [] { return new CPropDuration; }, u"PT999999999H0M0S", false, 0},
        {"time of day", [] { return new CPropTime; }, u"13:30:00", true, 13.5 / 24.0},
        {"end of day", [] { return new CPropTime; }, u"24:00:00", true, 1.0},
        {"no time", [] { return new CPropTime; }, u"noon", false, 0},
        {"cost with decimals", [] { return new CPropDouble; }, u"1500.000000", true, 1500.0},
        {"number then junk", [] { return new CPropDouble; }, u" -2.5kg", true, -2.5},
        {"no number is zero", [] { return new CPropDouble; }, u"abc", true, 0.0},
        {"infinite", [] { return new CPropDouble; }, u"1e400", false, 0},
        {"not a number", [] { return new CPropDouble; }, u"nan", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Takes ownership of the raw pointer from the factory and deletes it through the base
        // type, which relies on CPropT having a virtual destructor.
        std::unique_ptr<CPropT<double>> holder(c.make());
        EXPECT_EQ(holder->Read(c.text), c.set);
        if (c.set) {
            // The values are days, so 1e-9 is under a tenth of a millisecond: rounding passes, a
            // lost second (about 1.2e-5) does not. The row PT0H30M36S is 30.6 minutes, 30.6 / 1440
            // = 0.02125 of a day.
            EXPECT_NEAR(holder->Get(), c.value, 1e-9);
        }
    }

    // The default is -1 so that two outcomes stay apart: text without digits sets the holder to 0,
    // while a number beyond an int unsets it. One holder is used for the three reads in this
    // order, so the last check also shows that a failed read does not leave the 0 of the read
    // before it.
    CPropInt integer(-1);
    EXPECT_TRUE(integer.Read(u" 42abc"));
    EXPECT_EQ(integer.Get(), 42);
    EXPECT_TRUE(integer.Read(u"none"));
    EXPECT_EQ(integer.Get(), 0);
    EXPECT_FALSE(integer.Read(u"99999999999"));
    EXPECT_EQ(integer.Get(), -1) << "an unset holder answers its default";
}

// ---- tasks ----

TEST(MSProjectImportTasks, OutlineLevelsAndNumbersBuildTheTree)
{
    // Where a number and a level disagree by one, the level decides: A with number 1.1 and level 1
    // stands at the top. A number is followed as far as its items exist: for 1.5.1 item 1 is A, A
    // has no fifth child, so B becomes a child of A. A level too deep is cut in the same spirit:
    // level 4 straight after level 1 gives level 2.
    const struct Case {
        const char* why;
        std::string tasks;
        // The expected outline as Tree() writes it: one line for a task, indented by two blanks
        // for each level below the top.
        const char* tree;
    } cases[] = {
        {"levels 1 2 2 1",
         Leveled(1, "A", 1) + Leveled(2, "B", 2) + Leveled(3, "C", 2) + Leveled(4, "D", 1), "A\n  B\n  C\nD\n"},
        {"outline numbers",
         TaskXml(1, "A", "<OutlineNumber>1</OutlineNumber>") + TaskXml(2, "B", "<OutlineNumber>1.1</OutlineNumber>") +
             TaskXml(3, "C", "<OutlineNumber>1.2</OutlineNumber>") + TaskXml(4, "D", "<OutlineNumber>2</OutlineNumber>"),
         "A\n  B\n  C\nD\n"},
        {"a number through a missing item stops where it stands",
         TaskXml(1, "A", "<OutlineNumber>1</OutlineNumber>") + TaskXml(2, "B", "<OutlineNumber>1.5.1</OutlineNumber>"),
         "A\n  B\n"},
        {"a level deeper than any before goes under the last task",
         Leveled(1, "A", 1) + Leveled(2, "B", 4), "A\n  B\n"},
        {"a deeper level after a return to the top goes under the new branch",
         Leveled(1, "A", 1) + Leveled(2, "B", 2) + Leveled(3, "C", 3) + Leveled(4, "D", 1) + Leveled(5, "E", 3),
         "A\n  B\n    C\nD\n  E\n"},
        {"a level after numbered tasks goes under the task the numbers placed at the level above",
         TaskXml(1, "A", "<OutlineNumber>1</OutlineNumber>") + TaskXml(2, "B", "<OutlineNumber>1.1</OutlineNumber>") +
             Leveled(3, "C", 3),
         "A\n  B\n    C\n"},
        {"neither number nor level: top level", TaskXml(1, "A") + TaskXml(2, "B"), "A\nB\n"},
        {"a number one deeper than its level: the level places it",
         Leveled(1, "A", 1, "<OutlineNumber>1.1</OutlineNumber>") +
             Leveled(2, "B", 2, "<OutlineNumber>1.1.1</OutlineNumber>") +
             Leveled(3, "C", 1, "<OutlineNumber>1.2</OutlineNumber>"),
         "A\n  B\nC\n"},
        {"numbers with a trailing dot agree with their levels",
         Leveled(1, "A", 1, "<OutlineNumber>1.</OutlineNumber>") +
             Leveled(2, "B", 2, "<OutlineNumber>1.1</OutlineNumber>") +
             Leveled(3, "C", 1, "<OutlineNumber>2.</OutlineNumber>"),
         "A\n  B\nC\n"},
        {"MS Project's summary task (UID 0) and a null task are left out",
         TaskXml(0, "Summary", "<OutlineLevel>0</OutlineLevel><OutlineNumber>0</OutlineNumber>") + Leveled(1, "A", 1) +
             Leveled(2, "Gone", 1, "<IsNull>1</IsNull>") + Leveled(3, "B", 1),
         "A\nB\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new workspace for each row, since a second import adds a project to the ones already
        // there and would mix the trees.
        MSProjectWorkspace w;
        ASSERT_TRUE(w.Import(Document(Tasks(c.tasks))));
        EXPECT_EQ(w.Tree(), c.tree);
    }
}

// A number that does not read is logged and counted, and the task is placed by its level
// (last in the project without one): it is never dropped.
TEST(MSProjectImportTasks, AnOutlineNumberThatDoesNotReadPlacesTheTaskByItsLevel)
{
    // The number 4294967297 is 2^32 + 1. Cut to 32 bits it would read as 1 and place B under A
    // just as its level does, so the tree alone could not show the mistake; the count of unread
    // values does.
    const struct Case {
        const char* why;
        const char* number;
        int level; // 0: none
        const char* tree;
        // How many values the import has to report as unread. In the last row the number "1."
        // reads as 1, the place A already has, so B is put first and A moves behind it, with
        // nothing to report.
        long long unread;
    } cases[] = {
        {"no digits", "x", 2, "A\n  B\n", 1},
        {"a part that is no number", "1.x", 2, "A\n  B\n", 1},
        {"a part beyond an int", "1.4294967297", 2, "A\n  B\n", 1},
        {"blank, without level", " ", 0, "A\nB\n", 1},
        {"no digits, without level", "x", 0, "A\nB\n", 1},
        {"a trailing dot reads as without it", "1.", 0, "B\nA\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string more = std::string("<OutlineNumber>") + c.number + "</OutlineNumber>" +
                                 (c.level > 0 ? "<OutlineLevel>" + std::to_string(c.level) + "</OutlineLevel>" : "");
        MSProjectWorkspace w;
        // A comes first with a number and a level that agree, so that B has a task to go under
        // when its level is 2.
        ASSERT_TRUE(w.Import(Document(Tasks(Leveled(1, "A", 1, "<OutlineNumber>1</OutlineNumber>") +
                                            TaskXml(2, "B", more)))));
        EXPECT_EQ(w.Tree(), c.tree);
        EXPECT_EQ(w.result.unreadValues, c.unread);
        if (c.unread == 0)
            continue;
        // From here on the row has an unread value, so a log must exist. It has to name both the
        // element and the task, because a user finds the place in the plan by these.
        ASSERT_FALSE(w.result.logPath.empty());
        std::ifstream in(std::filesystem::path(U8(w.result.logPath)));
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(log.find("<OutlineNumber>"), std::string::npos) << log;
        EXPECT_NE(log.find("of the task \"B\" could not be read: the task was placed"), std::string::npos) << log;
    }
}

TEST(MSProjectImportTasks, EachTaskTakesItsValues)
{
    // The project start is given in each document because tasks fall back on it: a task without a
    // start, and a constraint without a date, have to take this moment.
    const std::string start = "<StartDate>2007-03-05T08:00:00</StartDate>";
    const double projectStart = DayNumber(2007, 3, 5, 8);
    // Base costs are read as hundredths whatever their notation: 250075 gives 2500.75, and
    // 1500.000000 gives 15.00 and not 1500. 3000000000 is above 2147483647, so a detour through an
    // int would spoil it. Baseline 0 is the one that counts: a baseline numbered 1 leaves the cost
    // at 0, and one without a number does not replace a baseline 0 read before it.
    const struct Case {
        const char* why;
        std::string more;
        // The check gets the finished task by reference. Those that need the project start capture
        // it by value, so the table does not depend on anything that changes later.
        std::function<void(IGTTask&)> check;
    } cases[] = {
        {"16 hours in hours",
         "<Duration>PT16H0M0S</Duration><DurationFormat>5</DurationFormat>",
         [](IGTTask& t) {
             // Durations are kept in days of 24 hours and not in working days, so 16 hours are
             // 0.6667 and not 2. The unit is held apart from the value and only says how the
             // duration is shown.
             EXPECT_NEAR(t.GetDuration(), 16.0 / 24.0, 1e-9);
             EXPECT_EQ(t.GetDurationUnit(), GTDurationHours);
         }},
        {"weeks", "<Duration>PT80H0M0S</Duration><DurationFormat>41</DurationFormat>",
         [](IGTTask& t) { EXPECT_EQ(t.GetDurationUnit(), GTDurationWeeks); }},
        {"start without constraint", "<Start>2007-03-06T08:00:00</Start>",
         [](IGTTask& t) { EXPECT_NEAR(t.GetStart(), DayNumber(2007, 3, 6, 8), 1e-9); }},
        {"no start at all: the project's", "",
         [=](IGTTask& t) { EXPECT_NEAR(t.GetStart(), projectStart, 1e-9); }},
        {"finish no earlier than",
         "<ConstraintType>6</ConstraintType><ConstraintDate>2007-03-09T17:00:00</ConstraintDate>"
         "<Duration>PT8H0M0S</Duration>",
         [](IGTTask& t) { EXPECT_NEAR(t.GetFinish(), DayNumber(2007, 3, 9, 17), 1e-9); }},
        {"constraint without date: the project start",
         "<ConstraintType>6</ConstraintType><Duration>PT8H0M0S</Duration>",
         [=](IGTTask& t) { EXPECT_NEAR(t.GetFinish(), projectStart, 1e-9); }},
        {"start no earlier than, started later",
         "<ConstraintType>4</ConstraintType><ConstraintDate>2007-03-06T08:00:00</ConstraintDate>"
         "<ActualStart>2007-03-07T08:00:00</ActualStart>",
         [](IGTTask& t) { EXPECT_NEAR(t.GetStart(), DayNumber(2007, 3, 7, 8), 1e-9); }},
        {"milestone and completion", "<Milestone>1</Milestone><PercentComplete>50</PercentComplete>",
         [](IGTTask& t) {
             // The file counts completion in percent and the model as a fraction, so 50 becomes
             // 0.5.
             EXPECT_TRUE(t.IsMilestone());
             EXPECT_NEAR(t.GetComplete(), 0.5, 1e-9);
         }},
        {"deadline", "<Deadline>2007-04-02T17:00:00</Deadline>",
         [](IGTTask& t) {
             EXPECT_TRUE(t.HasDeadline());
             EXPECT_NEAR(t.GetDeadline(), DayNumber(2007, 4, 2, 17), 1e-9);
         }},
        {"base cost in hundredths, cents kept", "<Baseline><Number>0</Number><Cost>250075</Cost></Baseline>",
         [](IGTTask& t) { EXPECT_DOUBLE_EQ(t.GetBaseCost(), 2500.75); }},
        {"base cost with decimals", "<Baseline><Number>0</Number><Cost>1500.000000</Cost></Baseline>",
         [](IGTTask& t) { EXPECT_DOUBLE_EQ(t.GetBaseCost(), 15.0); }},
        {"base cost above what an int holds", "<Baseline><Number>0</Number><Cost>3000000000</Cost></Baseline>",
         [](IGTTask& t) { EXPECT_DOUBLE_EQ(t.GetBaseCost(), 30000000.0); }},
        {"a later baseline only", "<Baseline><Number>1</Number><Cost>2500</Cost></Baseline>",
         [](IGTTask& t) { EXPECT_DOUBLE_EQ(t.GetBaseCost(), 0.0); }},
        {"a baseline without number after baseline 0 keeps the first",
         "<Baseline><Number>0</Number><Cost>100</Cost></Baseline><Baseline><Cost>900</Cost></Baseline>",
         [](IGTTask& t) { EXPECT_DOUBLE_EQ(t.GetBaseCost(), 1.0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MSProjectWorkspace w;
        ASSERT_TRUE(w.Import(Document(start + Tasks(TaskXml(1, "T", c.more)))));
        IGTTask* task = w.Task("T");
        // An assertion and not an expectation, because the check dereferences the task in the next
        // step.
        ASSERT_NE(task, nullptr);
        c.check(*task);
    }
}

TEST(MSProjectImportTasks, ATaskLackingAValueTakesItsDefaultNotThePreviousTasks)
{
    // The first task sets values that differ from the defaults, so anything carried over to a
    // later task shows. The null task stands between them to check that passing over it neither
    // ends the import nor shifts values to its neighbour.
    MSProjectWorkspace w;
    ASSERT_TRUE(w.Import(Document(Tasks(
        "<Task><UID>1</UID><Name>Full</Name><Milestone>1</Milestone><PercentComplete>40</PercentComplete>"
        "<Notes>n</Notes><Baseline><Number>0</Number><Cost>500</Cost></Baseline></Task>"
        "<Task><UID>2</UID><Name>Nulled</Name><IsNull>1</IsNull></Task>"
        "<Task><UID>3</UID><Duration>PT8H0M0S</Duration><DurationFormat>5</DurationFormat></Task>"
        "<Task><UID>4</UID></Task>"))));
    const std::vector<IGTTask*> tasks = w.Tasks();
    // Three of the four tasks remain, so index 1 is the task with UID 3 and index 2 the one with
    // UID 4. The checks below depend on this order.
    ASSERT_EQ(tasks.size(), 3u) << "the tasks after a null task are imported:\n" << w.Tree();
    // A task without a name element is still made and gets the name "Task".
    EXPECT_EQ(U8(tasks[1]->GetName()), "Task");
    EXPECT_FALSE(tasks[1]->IsMilestone());
    EXPECT_EQ(tasks[1]->GetComplete(), 0.0);
    EXPECT_EQ(tasks[1]->GetBaseCost(), 0.0);
    EXPECT_TRUE(tasks[1]->GetNote().empty());
    // The task before this one is shown in hours. Days here prove that the unit was reset between
    // the two.
    EXPECT_EQ(tasks[2]->GetDurationUnit(), GTDurationDays) << "no DurationFormat of its own";
    // A task without a Duration element has length zero. That differs from a Duration that is
    // there but cannot be read, which leaves the length of a new task.
    EXPECT_EQ(tasks[2]->GetDuration(), 0.0);
}

TEST(MSProjectImportTasks, NotesArePlainTextOrCdataAndArriveWhole)
{
    // Long enough that a parser handing text over in pieces would need many of them: the importer
    // has to join the pieces and not keep the last one.
    const std::string longText(300000, 'x');
    // A line feed becomes CR LF whether it stands in the text, in CDATA or as the reference &#10;.
    // CDATA cannot hold its own end mark, so a writer splits "a]]>b" into the sections "a]]" and
    // ">b"; the import has to join them with nothing in between.
    const struct Case {
        const char* why;
        std::string notes;
        std::string note;
    } cases[] = {
        {"plain text", "<Notes>Call the client</Notes>", "Call the client"},
        {"escaped plain text", "<Notes>A &amp; B &lt; C</Notes>", "A & B < C"},
        {"CDATA lines get CR LF", "<Notes><![CDATA[first\nsecond]]></Notes>", "first\r\nsecond"},
        {"plain text lines get CR LF", "<Notes>first&#10;second</Notes>", "first\r\nsecond"},
        {"blanks around CDATA are layout", "<Notes>\n\t\t<![CDATA[kept]]>\n\t</Notes>", "kept"},
        {"long CDATA in one piece", "<Notes><![CDATA[" + longText + "]]></Notes>", longText},
        {"two sections", "<Notes><![CDATA[a]]]]><![CDATA[>b]]></Notes>", "a]]>b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MSProjectWorkspace w;
        ASSERT_TRUE(w.Import(Document(Tasks(TaskXml(1, "T", c.notes)))));
        // Stops the row before the next line dereferences the task.
        ASSERT_NE(w.Task("T"), nullptr);
        EXPECT_EQ(U8(w.Task("T")->GetNote()), c.note);
    }
}

// ---- links ----

TEST(MSProjectImportLinks, TypesAndLagsBecomeTheModels)
{
    // A day of work is 8 hours: 4800 tenths of a minute, a third of a day of 24 hours.
    const struct Case {
        const char* why;
        std::string link;
        const char* expected; // "pred -> succ type lag unit"
    } cases[] = {
        {"no type: finish-to-start", "", "A -> B 2 0.0000 2\n"},
        {"MS Project 0: finish-to-finish", "<Type>0</Type>", "A -> B 3 0.0000 2\n"},
        {"MS Project 1: finish-to-start", "<Type>1</Type>", "A -> B 2 0.0000 2\n"},
        {"MS Project 2: start-to-finish", "<Type>2</Type>", "A -> B 1 0.0000 2\n"},
        {"MS Project 3: start-to-start", "<Type>3</Type>", "A -> B 0 0.0000 2\n"},
        {"one working day", "<LinkLag>4800</LinkLag><LagFormat>7</LagFormat>", "A -> B 2 0.3333 2\n"},
        {"lead of a working day", "<LinkLag>-4800</LinkLag><LagFormat>7</LagFormat>", "A -> B 2 -0.3333 2\n"},
        {"four hours shown in hours", "<LinkLag>2400</LinkLag><LagFormat>5</LagFormat>", "A -> B 2 0.1667 1\n"},
        {"a week shown in weeks", "<LinkLag>24000</LinkLag><LagFormat>9</LagFormat>", "A -> B 2 1.6667 3\n"},
        {"half the predecessor", "<LinkLag>50</LinkLag><LagFormat>19</LagFormat>", "A -> B 2 0.3333 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MSProjectWorkspace w;
        // The predecessor needs a known length for the row with a percentage lag; the other rows
        // do not depend on it.
        const std::string a = "<Duration>PT16H0M0S</Duration><DurationFormat>5</DurationFormat>";
        ASSERT_TRUE(w.Import(Document(Tasks(
            TaskXml(1, "A", a) + TaskXml(2, "B", "<PredecessorLink><PredecessorUID>1</PredecessorUID>" + c.link +
                                                     "</PredecessorLink>")))));
        EXPECT_EQ(w.Links(), c.expected);
    }
}

TEST(MSProjectImportLinks, LinksAreMadeOnceEveryTaskExists)
{
    // Links refer to tasks by UID, and the UID may belong to a task further down or, as for C,
    // stand after the link in the same task. So links can be resolved only when the tasks have
    // been read.
    MSProjectWorkspace w;
    ASSERT_TRUE(w.Import(Document(Tasks(
        // B names A, which comes later; C's link comes before its UID; D names a task that is not there.
        "<Task><UID>2</UID><Name>B</Name><PredecessorLink><PredecessorUID>1</PredecessorUID></PredecessorLink></Task>"
        "<Task><PredecessorLink><PredecessorUID>2</PredecessorUID><Type>3</Type></PredecessorLink><UID>3</UID>"
        "<Name>C</Name></Task>"
        "<Task><UID>1</UID><Name>A</Name></Task>"
        "<Task><UID>4</UID><Name>D</Name><PredecessorLink><PredecessorUID>99</PredecessorUID></PredecessorLink>"
        "<PredecessorLink><PredecessorUID>1</PredecessorUID></PredecessorLink></Task>"))));
    // The link to the missing task 99 is dropped by itself: the second link of D, to A, is still
    // made.
    EXPECT_EQ(w.Links(), "A -> B 2 0.0000 2\nB -> C 0 0.0000 2\nA -> D 2 0.0000 2\n");
}

// ---- the document ----

TEST(MSProjectImportDocument, NamespaceOrNoneReadTheSame)
{
    const std::string body =
        "<Title>Plan</Title><Company>Acme</Company><Author>Ann</Author><StartDate>2007-03-05T08:00:00</StartDate>" +
        Tasks(Leveled(1, "A", 1) + Leveled(2, "B", 2, "<PredecessorLink><PredecessorUID>1</PredecessorUID>"
                                                      "<Type>3</Type></PredecessorLink>"));
    // Empty until the first round fills it. The plan read with the first namespace is the
    // yardstick for the other two, so the test needs no written copy of the whole dump.
    std::string expected;
    for (const char* open : {"<Project xmlns=\"http://schemas.microsoft.com/project\">",
                             "<Project xmlns=\"http://schemas.microsoft.com/project/2007\">", "<Project>"}) {
        SCOPED_TRACE(open);
        MSProjectWorkspace w;
        ASSERT_TRUE(w.Import(Document(body, open)));
        if (expected.empty()) {
            expected = w.Everything();
            // Without this check three imports that all lost the project's values in the same way
            // would still agree with each other.
            EXPECT_NE(expected.find("project Plan by Ann of Acme from 2007-03-05 08:00"), std::string::npos) << expected;
        }
        EXPECT_EQ(w.Everything(), expected);
    }
}

TEST(MSProjectImportDocument, UnknownElementsAreSkippedAndEveryElementIsOptional)
{
    // The bare Task, Assignment and Calendar check that no child element is required: a missing
    // one must not get the file refused.
    MSProjectWorkspace w;
    ASSERT_TRUE(w.Import(Document(
        "<SaveVersion>14</SaveVersion><ExtendedAttributes><ExtendedAttribute><FieldID>1</FieldID>"
        "<Name>Not the project's</Name></ExtendedAttribute></ExtendedAttributes>" +
        Tasks("<Task><UID>1</UID><Name>A</Name><WBS>1</WBS><ExtendedAttribute><Value>v</Value></ExtendedAttribute>"
              "<OutlineLevel>1</OutlineLevel></Task><Task></Task>") +
        "<Resources><Resource><UID>1</UID></Resource></Resources>"
        "<Assignments><Assignment></Assignment></Assignments><Calendars><Calendar></Calendar></Calendars>")));
    // Elements without a name are made all the same, under the names "Task" and "Resource".
    EXPECT_EQ(w.Tree(), "A\nTask\n");
    // A line of Resources() holds name, type, e-mail in angle brackets, rate and rate unit, and
    // the calendar, with a dash for none. A resource without further elements gets type 1 and a
    // rate of zero.
    EXPECT_EQ(w.Resources(), "Resource 1 <> 0.00/1 cal -\n");
    EXPECT_EQ(w.projects().GetProjectCount(), 1);
}

TEST(MSProjectImportDocument, CurrencyIsTakenOnlyIntoAnEmptyWorkspace)
{
    // Three values that are told apart easily from a workspace's own settings, so it shows whether
    // they were taken.
    const std::string file = Document(
        "<CurrencyDigits>3</CurrencyDigits><CurrencySymbol>EUR</CurrencySymbol>"
        "<CurrencySymbolPosition>1</CurrencySymbolPosition>" + Tasks(TaskXml(1, "A")));
    MSProjectWorkspace empty;
    ASSERT_TRUE(empty.Import(file));
    EXPECT_EQ(empty.format.GetCurrencyDigits(), 3);
    EXPECT_EQ(U8(empty.format.GetCurrencySymbol()), "EUR");
    EXPECT_EQ(empty.format.GetCostFormat(), 1);

    // This workspace already holds a project when the currency arrives. The second import must
    // still add its project, yet leave the currency alone, since the costs already there are shown
    // with it.
    MSProjectWorkspace holding;
    ASSERT_TRUE(holding.Import(Document(Tasks(TaskXml(1, "First")))));
    // Taken after the first import, whose file names no currency, so it is the symbol that the
    // second import has to leave in place.
    const std::u16string symbol = holding.format.GetCurrencySymbol();
    ASSERT_TRUE(holding.Import(file));
    EXPECT_EQ(holding.projects().GetProjectCount(), 2);
    EXPECT_EQ(holding.format.GetCurrencySymbol(), symbol);
    EXPECT_EQ(holding.format.GetCurrencyDigits(), CNBFormatManager::kDefaultCurrencyDigits);
}

// ---- resources and assignments ----

TEST(MSProjectImportResources, ResourcesAndAssignmentsJoinTheImportedTasks)
{
    MSProjectWorkspace w;
    // Rates in the file are per hour, and the format names the unit to show them in. 10 with
    // format 3 becomes 80.00 per day of 8 hours, and 3 with format 1 becomes 3 / 60 = 0.05 per
    // minute; without a format the rate stays per hour. The resource with UID 0 is not made, and
    // one of type 2 becomes type 1.
    ASSERT_TRUE(w.Import(Document(
        "<CalendarUID>1</CalendarUID><Calendars><Calendar><UID>1</UID><Name>Standard</Name>"
        "<IsBaseCalendar>1</IsBaseCalendar></Calendar><Calendar><UID>2</UID><Name>Night</Name>"
        "<IsBaseCalendar>0</IsBaseCalendar><BaseCalendarUID>1</BaseCalendarUID></Calendar></Calendars>" +
        Tasks(TaskXml(1, "A", "<Duration>PT16H0M0S</Duration>") + TaskXml(2, "B", "<Duration>PT8H0M0S</Duration>")) +
        "<Resources>"
        "<Resource><UID>0</UID><Name>Unassigned</Name></Resource>"
        "<Resource><UID>1</UID><Name>Ann</Name><Type>1</Type><EmailAddress>ann@example.org</EmailAddress>"
        "<StandardRate>10</StandardRate><StandardRateFormat>3</StandardRateFormat><CalendarUID>2</CalendarUID>"
        "</Resource>"
        "<Resource><UID>2</UID><Name>Cost item</Name><Type>2</Type><StandardRate>12.5</StandardRate></Resource>"
        "<Resource><UID>3</UID><Name>Sand</Name><Type>0</Type><StandardRate>3</StandardRate>"
        "<StandardRateFormat>1</StandardRateFormat></Resource>"
        "<Resource><UID>4</UID></Resource>"
        "</Resources><Assignments>"
        "<Assignment><UID>1</UID><TaskUID>1</TaskUID><ResourceUID>1</ResourceUID><Units>0.5</Units>"
        "<Work>PT4H0M0S</Work></Assignment>"
        "<Assignment><UID>2</UID><TaskUID>2</TaskUID><ResourceUID>3</ResourceUID><Units>0.5</Units></Assignment>"
        "<Assignment><UID>3</UID><TaskUID>2</TaskUID><ResourceUID>-65535</ResourceUID></Assignment>"
        "<Assignment><UID>4</UID><TaskUID>9</TaskUID><ResourceUID>1</ResourceUID></Assignment>"
        "</Assignments>")));
    // A resource's calendar takes the resource's name.
    EXPECT_EQ(w.Resources(),
              "Ann 1 <ann@example.org> 80.00/2 cal Ann\n"
              "Cost item 1 <> 12.50/1 cal -\n"
              "Sand 0 <> 0.05/0 cal -\n"
              "Resource 1 <> 0.00/1 cal -\n");
    // Units of a resource of type 1 become a percentage, 0.5 to 50.00, while those of Sand, of
    // type 0, stay 0.50. Four hours of work are 0.1667 of a day. The assignments to resource
    // -65535 and to the missing task 9 leave no line.
    EXPECT_EQ(w.Assignments(), "Ann -> A 50.00 0.1667\nSand -> B 0.50 0.5000\n");
}

TEST(MSProjectImportResources, NotesAndGroupsAreKept)
{
    MSProjectWorkspace w;
    ASSERT_TRUE(w.Import(Document("<Resources><Resource><UID>1</UID><Name>Ann</Name><Group>Design</Group>"
                                  "<Notes>First line\nsecond line</Notes></Resource></Resources>")));
    IGTResource* ann = w.Resource("Ann");
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(U8(ann->GetGroup()), "Design");
    // Notes of a resource follow the same rule for line ends as notes of a task: a single line
    // feed becomes CR LF.
    EXPECT_EQ(U8(ann->GetNote()), "First line\r\nsecond line");
    // Group and notes have a place in the model, so neither may turn up in the count of elements
    // left out.
    EXPECT_EQ(w.result.leftOutElements, 0);
}

// ---- what is left out ----

TEST(MSProjectImportLeftOut, ElementsWithoutAPlaceAreCountedByKindWithTheirOwners)
{
    // The priorities run from 601 to 605, none of them the default of 500, which would not be
    // counted. Five owners also show how the log shortens its list: three names, then "and more".
    std::string tasks;
    for (int uid = 1; uid <= 5; ++uid)
        tasks += TaskXml(uid, "T" + std::to_string(uid), "<Priority>" + std::to_string(600 + uid) + "</Priority>");
    tasks += TaskXml(6, "T6", "<ExtendedAttribute><FieldID>1</FieldID><Value>x</Value>"
                              "<Duration>PT1H0M0S</Duration></ExtendedAttribute>");
    MSProjectWorkspace w;
    ASSERT_TRUE(w.Import(Document(
        "<SaveVersion>14</SaveVersion><ScheduleFromStart>0</ScheduleFromStart>" + Tasks(tasks) +
        "<Resources><Resource><UID>1</UID><Name>Ann</Name><Initials>AX</Initials></Resource></Resources>"
        "<Assignments><Assignment><UID>1</UID><TaskUID>1</TaskUID><ResourceUID>1</ResourceUID>"
        "<WorkContour>3</WorkContour></Assignment></Assignments>"
        "<Calendars><Calendar><UID>1</UID><Name>Std</Name><IsBaseCalendar>1</IsBaseCalendar><Exceptions>"
        "<Exception><Name>Holiday</Name></Exception></Exceptions></Calendar></Calendars>")));
    // A kind is an element under its parent, an element is one occurrence. The priorities give one
    // kind and five elements; the other five kinds occur once each, so 5 + 5 = 10.
    EXPECT_EQ(w.result.leftOutKinds, 6);
    EXPECT_EQ(w.result.leftOutElements, 10);
    EXPECT_EQ(w.result.unreadValues, 0);
    ASSERT_FALSE(w.result.logPath.empty());
    std::ifstream in(std::filesystem::path(U8(w.result.logPath)));
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The owner named is the one a user can find in the plan: an assignment is shown as resource
    // to task, and an exception by the calendar around it. Project settings have no owner, so
    // their line ends after the count.
    for (const char* line : {
             "<Task/Priority>, 5 times, in \"T1\", \"T2\", \"T3\" and more.",
             // What an unknown element holds is its own, not the task's: one element, not three.
             "<Task/ExtendedAttribute>, 1 time, in \"T6\".",
             "<Resource/Initials>, 1 time, in \"Ann\".",
             "<Assignment/WorkContour>, 1 time, in \"Ann to T1\".",
             "<Exceptions/Exception>, 1 time, in \"Std\".",
             "<Project/ScheduleFromStart>, 1 time.",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // The version of the file format is bookkeeping and says nothing about the plan, so it is
    // passed over without a line in the log.
    EXPECT_EQ(log.find("SaveVersion"), std::string::npos) << log;
    // The task's own Duration was not taken from the custom field.
    EXPECT_EQ(w.Task("T6")->GetDuration(), 0.0);
}

// What MS Project computes from the plan, its own bookkeeping and settings at their defaults
// are not left out: nothing of the plan is lost by passing over them.
TEST(MSProjectImportLeftOut, ValuesTheWorkspaceComputesAndDefaultSettingsAreNotLeftOut)
{
    // Whether a setting is counted depends on its value and not only on its name: priority 500 is
    // passed over and 900 is counted. The initials "A" are what the name Ann gives by itself, so
    // they lose nothing, while "B" does. The third row has four such settings, two on the task and
    // two on the resource.
    const struct Case {
        const char* why;
        std::string task;     // more of task 1
        std::string resource; // more of resource 1 (Ann)
        long long leftOut;
    } cases[] = {
        {"costs, work, earned value, slack, summary flag",
         "<Summary>0</Summary><Cost>0</Cost><Work>PT8H0M0S</Work><BCWS>0</BCWS><TotalSlack>0</TotalSlack>"
         "<EarlyStart>2026-01-05T08:00:00</EarlyStart><WBS>1</WBS><CreateDate>2026-01-01T08:00:00</CreateDate>",
         "<Cost>0</Cost><PeakUnits>1</PeakUnits><Work>PT8H0M0S</Work>", 0},
        {"settings at their defaults", "<Priority>500</Priority><FixedCost>0.00</FixedCost><Active>1</Active>",
         "<Initials>A</Initials><OvertimeRate>0</OvertimeRate><IsInactive>0</IsInactive>", 0},
        {"settings that are not", "<Priority>900</Priority><FixedCost>25</FixedCost>",
         "<Initials>B</Initials><CostPerUse>5</CostPerUse>", 4},
        {"values the workspace has no place for", "<Hyperlink>x</Hyperlink>", "<Notes2>x</Notes2>", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MSProjectWorkspace w;
        // The creation date and the views stand in the document of each row, so the rows that
        // expect 0 also prove that these two are passed over.
        ASSERT_TRUE(w.Import(Document(
            "<CreationDate>2026-01-01T08:00:00</CreationDate><Views><View><Name>x</Name></View></Views>" +
            Tasks(TaskXml(1, "T1", c.task)) + "<Resources><Resource><UID>1</UID><Name>Ann</Name>" + c.resource +
            "</Resource></Resources>")));
        EXPECT_EQ(w.result.leftOutElements, c.leftOut);
        // A log path is given exactly when something was left out: the file gets no log when there
        // is nothing to tell.
        EXPECT_EQ(w.result.logPath.empty(), c.leftOut == 0);
    }
}

TEST(MSProjectImportLeftOut, AnUnreadValueNamesItsTaskAndWhatWasDoneInstead)
{
    // Monday 08:00 to Wednesday 17:00 are three working days of 8 hours, so 24 hours of work or
    // 1.0 in the model's days. The finish is used only where the duration cannot be read.
    const std::string dates = "<Start>2026-01-05T08:00:00</Start><Finish>2026-01-07T17:00:00</Finish>";
    const struct Case {
        const char* why;
        std::string more;
        double duration; // working days of 24 h; -1: the new task's own
        double start;
        const char* logged;
    } cases[] = {
        {"a broken duration with dates takes their working time", dates + "<Duration>PT1xH0M0S</Duration>",
         24.0 / 24.0, DayNumber(2026, 1, 5, 8),
         "<Duration> \"PT1xH0M0S\" of the task \"A\" could not be read: the task takes the working time from its "
         "start to its finish."},
        {"a duration beyond any plan", dates + "<Duration>PT99999999H0M0S</Duration>", 24.0 / 24.0,
         DayNumber(2026, 1, 5, 8), "<Duration> \"PT99999999H0M0S\" of the task \"A\" could not be read"},
        {"a number beyond a double in the hours", dates + "<Duration>PT1e309H0M0S</Duration>", 24.0 / 24.0,
         DayNumber(2026, 1, 5, 8), "<Duration> \"PT1e309H0M0S\" of the task \"A\" could not be read"},
        {"a duration without PT and without dates", "<Duration>8H0M0S</Duration>", -1, -1,
         "the task keeps the duration of a new task."},
        {"a broken constraint date", dates + "<Duration>PT8H0M0S</Duration><ConstraintType>4</ConstraintType>"
                                              "<ConstraintDate>2026-13-01T08:00:00</ConstraintDate>",
         8.0 / 24.0, DayNumber(2026, 1, 5, 8),
         "<ConstraintDate> \"2026-13-01T08:00:00\" of the task \"A\" could not be read: the task starts on its "
         "start date instead."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MSProjectWorkspace w;
        // The project starts on January 1 and the task on January 5. With the two apart, a task
        // that fell back on the project start instead of its own would be noticed.
        ASSERT_TRUE(w.Import(Document("<StartDate>2026-01-01T08:00:00</StartDate>" + Tasks(TaskXml(1, "A", c.more)))));
        IGTTask* a = w.Task("A");
        ASSERT_NE(a, nullptr);
        // Exactly one: a value that fails must not be counted again when its replacement is worked
        // out.
        EXPECT_EQ(w.result.unreadValues, 1);
        if (c.duration >= 0) {
            EXPECT_NEAR(a->GetDuration(), c.duration, 1e-9);
        } else {
            // No dates are given in this row, so there is no working time to take. The length of a
            // new task is kept because a length of zero would look like a value from the file.
            EXPECT_GT(a->GetDuration(), 0.0) << "not silently a task of no length";
        }
        if (c.start >= 0) {
            EXPECT_EQ(Date(a->GetStart()), Date(c.start));
        }
        std::ifstream in(std::filesystem::path(U8(w.result.logPath)));
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The log repeats the text as the file had it and says what was done instead, so the user
        // can judge whether the result needs correcting.
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
}

// A file in a folder the user may read but not write into: the log goes to the user's own
// folder, and the result names it (the message then says where it is).
TEST(MSProjectImportLeftOut, TheLogOfAFileInAFolderTheUserCannotWriteIntoIsWrittenInHisOwn)
{
    MSProjectWorkspace w;
    const std::filesystem::path locked = w.dir.path() / "locked";
    std::filesystem::create_directory(locked);
    const std::filesystem::path file = locked / "plan.xml";
    // The stream is a temporary, so the file is written and closed at the end of this statement.
    // That has to happen before the folder loses its write permission.
    std::ofstream(file) << Document(Tasks(TaskXml(1, "A", "<Duration>PTxyzH</Duration>")));
    ::chmod(file.c_str(), 0644);
    ::chmod(locked.c_str(), 0555);
    // The test names this folder but does not create it, so the import has to be able to write its
    // log there all the same.
    const std::filesystem::path state = w.dir.path() / "state";
    // Permission bits do not stop root, so the import has to run as another user for the locked
    // folder to refuse the log. What comes back is a verdict, which is why the checks are joined
    // into one truth value and not written as expectations.
    const auto verdict = qn::test::RunAsOrdinaryUser({w.dir.path()}, [&] {
        MSProjectXmlImportOptions options;
        options.logFallbackFolder = qn::Utf8ToUtf16(state.string());
        const MSProjectXmlImportResult result =
            ImportMSProjectXmlFile(qn::Utf8ToUtf16(file.string()), w.kernel.get(), &w.format, options);
        std::ifstream in(state / "plan.xlog");
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The last condition matters as much as the log in the fallback folder: nothing may have
        // been written beside the plan.
        return result.imported && result.unreadValues == 1 && U8(result.logPath) == (state / "plan.xlog").string() &&
               log.find("<Duration> \"PTxyzH\" of the task \"A\" could not be read") != std::string::npos &&
               !std::filesystem::exists(locked / "plan.xlog");
    });
    ::chmod(locked.c_str(), 0755);
    // The folder is writable again by now. The order matters because the skip leaves the test
    // here, and the workspace's folder could otherwise not be cleared by an ordinary user.
    if (verdict == qn::test::ChildVerdict::NoOrdinaryUser)
        GTEST_SKIP() << "running as root without a user \"nobody\" to drop to";
    EXPECT_EQ(verdict, qn::test::ChildVerdict::Passed);
}

TEST(MSProjectImportLeftOut, ASplitInAnAssignmentsWorkIsLoggedForItsTask)
{
    // Runs of work as the file gives them, each "type:hours"; a run without work between two
    // with work is a split.
    const struct Case {
        const char* why;
        // Types 1 and 2 both count as work of the plan, so a gap between a run of type 2 and one
        // of type 1 is a split. Type 4 is the baseline's and does not count. Empty runs in a row
        // are one gap: 8, 0, 8, 0, 0, 8 gives two splits and not three.
        std::vector<const char*> runs;
        const char* resource; // the assignment's ResourceUID
        long long splits;
    } cases[] = {
        {"work stops for a day and resumes", {"1:8", "1:0", "1:8"}, "1", 1},
        {"two gaps are two splits", {"1:8", "1:0", "1:8", "1:0", "1:0", "1:8"}, "1", 2},
        {"done work, a gap, then remaining work", {"2:8", "1:0", "1:8"}, "1", 1},
        {"the file's unassigned work shows the split too", {"1:8", "1:0", "1:8"}, "-65535", 1},
        {"uninterrupted work", {"1:8", "1:8"}, "1", 0},
        {"no work before the first run with work", {"1:0", "1:8"}, "1", 0},
        {"no work after the last", {"1:8", "1:0"}, "1", 0},
        {"a gap in the baseline's work is not the plan's", {"4:8", "4:0", "4:8"}, "1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::string runs;
        // Turns "1:8" into a run of type 1 with the value PT8H0M0S. All runs get the same start
        // and finish, so a split can be recognised here by the order and the values of the runs
        // alone.
        for (const char* run : c.runs) {
            const std::string text = run;
            const size_t colon = text.find(':');
            runs += "<TimephasedData><Type>" + text.substr(0, colon) + "</Type><UID>1</UID>"
                    "<Start>2026-01-05T08:00:00</Start><Finish>2026-01-05T17:00:00</Finish><Unit>2</Unit>"
                    "<Value>PT" + text.substr(colon + 1) + "H0M0S</Value></TimephasedData>";
        }
        MSProjectWorkspace w;
        ASSERT_TRUE(w.Import(Document(
            Tasks(TaskXml(1, "Pour", "<Duration>PT16H0M0S</Duration>")) +
            "<Resources><Resource><UID>1</UID><Name>Ann</Name><Type>1</Type></Resource></Resources>"
            "<Assignments><Assignment><UID>1</UID><TaskUID>1</TaskUID><ResourceUID>" + std::string(c.resource) +
            "</ResourceUID>" + runs + "</Assignment></Assignments>")));
        EXPECT_EQ(w.result.leftOutElements, c.splits);
        // Two splits are one kind with two elements, which is why this count does not grow with
        // the gaps.
        EXPECT_EQ(w.result.leftOutKinds, c.splits > 0 ? 1 : 0);
        if (c.splits == 0)
            continue;
        std::ifstream in(std::filesystem::path(U8(w.result.logPath)));
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The sentence has to name the task, also where the assignment has no resource. The
        // singular is used for one split only.
        const std::string line = "Left out (the workspace has no place for it): splits of a task (its work stops "
                                 "and resumes later; the task was made one piece), " +
                                 std::to_string(c.splits) + (c.splits == 1 ? " time" : " times") + ", in \"Pour\".";
        EXPECT_NE(log.find(line), std::string::npos) << log;
    }
}

// ---- calendars ----

TEST(MSProjectImportCalendars, WeekDaysAndExceptionsFillTheCalendars)
{
    // DayType counts from 1 for Sunday, and the dump counts from 0, so DayType 2 fills day 1.
    // DayType 0 marks dates: May 1 to May 3 gives three days off, the end day included, and May 5
    // a day with its own hours. DayType 9 is no day of the week, and DayType 4 does not say
    // whether it works; neither adds anything to the dump.
    const std::string week =
        "<WeekDays><WeekDay><DayType>1</DayType><DayWorking>0</DayWorking></WeekDay>"
        "<WeekDay><DayType>2</DayType><DayWorking>1</DayWorking><WorkingTimes>"
        "<WorkingTime><FromTime>08:00:00</FromTime><ToTime>12:00:00</ToTime></WorkingTime>"
        "<WorkingTime><FromTime>13:00:00</FromTime><ToTime>17:00:00</ToTime></WorkingTime></WorkingTimes></WeekDay>"
        "<WeekDay><DayType>0</DayType><DayWorking>0</DayWorking><TimePeriod><FromDate>2007-05-01T00:00:00</FromDate>"
        "<ToDate>2007-05-03T23:59:00</ToDate></TimePeriod></WeekDay>"
        "<WeekDay><DayType>0</DayType><DayWorking>1</DayWorking><TimePeriod><FromDate>2007-05-05T00:00:00</FromDate>"
        "<ToDate>2007-05-05T23:59:00</ToDate></TimePeriod><WorkingTimes><WorkingTime><FromTime>09:00:00</FromTime>"
        "<ToTime>11:00:00</ToTime></WorkingTime></WorkingTimes></WeekDay>"
        "<WeekDay><DayType>9</DayType><DayWorking>1</DayWorking></WeekDay>"
        "<WeekDay><DayType>4</DayType></WeekDay>"
        "</WeekDays>";
    // What newer files carry beside WeekDays must not pass for the calendar's own.
    const std::string newer =
        "<Exceptions><Exception><Name>Holiday</Name><TimePeriod><FromDate>2007-06-01T00:00:00</FromDate>"
        "<ToDate>2007-06-01T23:59:00</ToDate></TimePeriod></Exception></Exceptions>"
        "<WorkWeeks><WorkWeek><Name>Summer</Name><WeekDays><WeekDay><DayType>3</DayType><DayWorking>0</DayWorking>"
        "</WeekDay></WeekDays></WorkWeek></WorkWeeks>";
    // The first row picks UID 7 although another base calendar comes before it. In the second no
    // calendar is named, so UID 6 is taken, the first one marked as a base, though a resource
    // calendar stands ahead of it. In the dump "off" is a day that does not work and a dash a day
    // left to the base. An end at 00:00 reads as 24.00: otherwise a shift from 18:00 would end
    // before it begins.
    const struct Case {
        const char* why;
        std::string projectCalendar;
        std::string calendars;
        const char* expected;
    } cases[] = {
        {"the project's calendar fills the standard calendar", "<CalendarUID>7</CalendarUID>",
         "<Calendar><UID>5</UID><Name>Other</Name><IsBaseCalendar>1</IsBaseCalendar></Calendar>"
         "<Calendar><UID>7</UID><Name>Mine</Name><IsBaseCalendar>1</IsBaseCalendar>" + week + newer + "</Calendar>",
         // A standard calendar inherits from nothing: the days it does not name do not work.
         // A new calendar is based on the standard calendar until the file names its base.
         "Mine base -: 0=off 1=8.00-12.00,13.00-17.00 2=off 3=off 4=off 5=off 6=off x2007-05-01 x2007-05-02 "
         "x2007-05-03 x2007-05-05w:9.00-11.00\n"
         "Other base Mine: 0=- 1=- 2=- 3=- 4=- 5=- 6=-\n"},
        {"without a project calendar the first base calendar does; naming no day keeps the week", "",
         "<Calendar><UID>5</UID><Name>Res</Name><IsBaseCalendar>0</IsBaseCalendar><BaseCalendarUID>6</BaseCalendarUID>"
         "</Calendar><Calendar><UID>6</UID><Name>First</Name><IsBaseCalendar>1</IsBaseCalendar></Calendar>"
         "<Calendar><UID>8</UID><IsBaseCalendar>0</IsBaseCalendar><BaseCalendarUID>6</BaseCalendarUID></Calendar>",
         "First base -: 0=off 1=8.00-12.00,13.00-17.00 2=8.00-12.00,13.00-17.00 3=8.00-12.00,13.00-17.00 "
         "4=8.00-12.00,13.00-17.00 5=8.00-12.00,13.00-17.00 6=off\n"
         "Res base First: 0=- 1=- 2=- 3=- 4=- 5=- 6=-\n"
         " base First: 0=- 1=- 2=- 3=- 4=- 5=- 6=-\n"},
        {"a shift ending at midnight runs to the end of its day", "",
         "<Calendar><UID>1</UID><Name>Round the clock</Name><IsBaseCalendar>1</IsBaseCalendar><WeekDays>"
         "<WeekDay><DayType>1</DayType><DayWorking>1</DayWorking><WorkingTimes><WorkingTime><FromTime>00:00:00"
         "</FromTime><ToTime>00:00:00</ToTime></WorkingTime></WorkingTimes></WeekDay>"
         "<WeekDay><DayType>2</DayType><DayWorking>1</DayWorking><WorkingTimes><WorkingTime><FromTime>18:00:00"
         "</FromTime><ToTime>00:00:00</ToTime></WorkingTime></WorkingTimes></WeekDay></WeekDays></Calendar>",
         "Round the clock base -: 0=0.00-24.00 1=18.00-24.00 2=off 3=off 4=off 5=off 6=off\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MSProjectWorkspace w;
        ASSERT_TRUE(w.Import(Document(c.projectCalendar + "<Calendars>" + c.calendars + "</Calendars>")));
        std::string calendars = w.Calendars();
        EXPECT_EQ(calendars, c.expected);
    }
}

TEST(MSProjectImportCalendars, ACalendarNamesItsBaseAndAResourceItsCalendar)
{
    // Calendar 42 is missing twice over: as the base of Orphan and as the calendar of Bob. The two
    // are different losses for the user, so they are logged as two kinds.
    MSProjectWorkspace w;
    ASSERT_TRUE(w.Import(Document(
        "<CalendarUID>1</CalendarUID><Calendars><Calendar><UID>1</UID><Name>Standard</Name>"
        "<IsBaseCalendar>1</IsBaseCalendar></Calendar><Calendar><UID>2</UID><Name>Ann</Name>"
        "<IsBaseCalendar>0</IsBaseCalendar><BaseCalendarUID>1</BaseCalendarUID></Calendar>"
        "<Calendar><UID>3</UID><Name>Orphan</Name><BaseCalendarUID>42</BaseCalendarUID></Calendar></Calendars>"
        "<Resources><Resource><UID>1</UID><Name>Ann</Name><CalendarUID>2</CalendarUID></Resource>"
        "<Resource><UID>2</UID><Name>Bob</Name><CalendarUID>42</CalendarUID></Resource></Resources>")));
    IGTCalendarMS* ann = w.Resource("Ann")->GetCalendarInterface();
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(U8(ann->GetName()), "Ann");
    ASSERT_NE(ann->GetBaseCalendar(), nullptr);
    // The calendar that the project names is not added beside the standard calendar but fills it,
    // so a base of UID 1 has to lead to that very object and not to a copy.
    EXPECT_EQ(ann->GetBaseCalendar(), w.calendars().GetStandardCalendar());
    // Null stands for a resource without a calendar of its own. The resource is still made, and
    // the unknown UID does not stop the import.
    EXPECT_EQ(w.Resource("Bob")->GetCalendarInterface(), nullptr);
    // A calendar the file names but does not hold is said, by resource where one uses it.
    EXPECT_EQ(w.result.leftOutElements, 2);
    std::ifstream in(std::filesystem::path(U8(w.result.logPath)));
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("resource calendars the file does not hold (the resource works by the standard calendar), "
                       "1 time, in \"Bob\"."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("base calendars the file does not hold (their resources work by the standard calendar), "
                       "1 time, in \"calendar Orphan\"."),
              std::string::npos)
        << log;
}

// MS Project writes a resource's calendar before the base calendar it inherits from: the base
// is taken once it comes, and the resource's task takes the base's hours.
TEST(MSProjectImportCalendars, ABaseCalendarAfterItsResourceCalendarIsItsBase)
{
    // Seven days from 00:00 to 00:00, where the second midnight is the end of the day: work
    // without a pause.
    std::string week;
    for (int day = 1; day <= 7; ++day)
        week += "<WeekDay><DayType>" + std::to_string(day) + "</DayType><DayWorking>1</DayWorking><WorkingTimes>"
                "<WorkingTime><FromTime>00:00:00</FromTime><ToTime>00:00:00</ToTime></WorkingTime></WorkingTimes>"
                "</WeekDay>";
    // Monday to Friday from 08:00 to 16:00, with days 1 and 7 off. It differs from the other
    // calendar in both hours and weekend, so using the wrong one moves the finish of the task.
    std::string standard;
    for (int day = 1; day <= 7; ++day)
        standard += "<WeekDay><DayType>" + std::to_string(day) + "</DayType><DayWorking>" +
                    (day == 1 || day == 7 ? "0</DayWorking>" : "1</DayWorking><WorkingTimes><WorkingTime>"
                     "<FromTime>08:00:00</FromTime><ToTime>16:00:00</ToTime></WorkingTime></WorkingTimes>") +
                    "</WeekDay>";
    MSProjectWorkspace w;
    ASSERT_TRUE(w.Import(Document(
        "<StartDate>2008-11-20T00:00:00</StartDate><CalendarUID>1</CalendarUID><Calendars>"
        "<Calendar><UID>1</UID><Name>Standard</Name><IsBaseCalendar>1</IsBaseCalendar><WeekDays>" + standard +
        "</WeekDays></Calendar>"
        "<Calendar><UID>3</UID><Name>Ann</Name><IsBaseCalendar>0</IsBaseCalendar><BaseCalendarUID>28</BaseCalendarUID>"
        "</Calendar><Calendar><UID>28</UID><Name>24 Hours</Name><IsBaseCalendar>1</IsBaseCalendar><WeekDays>" + week +
        "</WeekDays></Calendar></Calendars>" +
        Tasks(TaskXml(1, "A", "<Start>2008-11-20T00:00:00</Start><Duration>PT72H0M0S</Duration>")) +
        "<Resources><Resource><UID>1</UID><Name>Ann</Name><CalendarUID>3</CalendarUID></Resource></Resources>"
        "<Assignments><Assignment><UID>1</UID><TaskUID>1</TaskUID><ResourceUID>1</ResourceUID><Units>1</Units>"
        "<Work>PT72H0M0S</Work></Assignment></Assignments>")));
    IGTCalendarMS* ann = w.Resource("Ann")->GetCalendarInterface();
    ASSERT_NE(ann, nullptr);
    ASSERT_NE(ann->GetBaseCalendar(), nullptr);
    // The base is named by UID 28, which the file defines only after this calendar. If the
    // reference were dropped instead of kept until then, the base would be the standard calendar.
    EXPECT_EQ(U8(ann->GetBaseCalendar()->GetName()), "24 Hours");
    // 72 hours of work round the clock: three days, not nine working days of 8 hours.
    EXPECT_EQ(Date(w.Task("A")->GetDesignFinish()), "2008-11-23 00:00");
    // A base that comes late must not be reported as one the file does not hold.
    EXPECT_EQ(w.result.leftOutElements, 0);
}

TEST(MSProjectImportCalendars, AsManyExceptedDaysAsTheCapsAllowAllArrive)
{
    // Ranges of at most 3660 days, one after the other, 100000 days in all: the most a file
    // may hold. Each calendar is built once, so this reads in moments, not hours.
    std::string ranges;
    const double first = DayNumber(1901, 1, 1);
    int days = 0;
    while (days < 100000) {
        // Each range takes the longest length allowed until the rest is shorter: 27 ranges of 3660
        // days make 98820, and the last one covers the remaining 1180.
        const int length = std::min(3660, 100000 - days);
        // Date() writes a blank between day and time at position 10, where the file form wants a
        // T, and it leaves out the seconds. The end day belongs to the range, hence the - 1:
        // without it neighbouring ranges would share a day and the total would pass the bound.
        ranges += "<WeekDay><DayType>0</DayType><DayWorking>0</DayWorking><TimePeriod><FromDate>" +
                  Date(first + days).replace(10, 1, "T") + ":00</FromDate><ToDate>" +
                  Date(first + days + length - 1).replace(10, 1, "T") + ":00</ToDate></TimePeriod></WeekDay>";
        days += length;
    }
    MSProjectWorkspace w;
    ASSERT_TRUE(w.Import(Document("<Calendars><Calendar><UID>1</UID><Name>Holidays</Name><IsBaseCalendar>1"
                                  "</IsBaseCalendar><WeekDays>" + ranges + "</WeekDays></Calendar></Calendars>")));
    // The only calendar in the file is a base calendar, so it is the one that fills the standard
    // calendar.
    IGTCalendarMS* calendar = w.calendars().GetStandardCalendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->GetData().m_exceptedDays.size(), 100000u);
    EXPECT_TRUE(calendar->IsExceptedDay(first));
    // The days run from 0 to 99999 after the first. This one and the next check hold both sides of
    // the end, so a range that is a day too long or too short is caught.
    EXPECT_TRUE(calendar->IsExceptedDay(first + 99999));
    EXPECT_FALSE(calendar->IsExceptedDay(first + 100000));
    EXPECT_FALSE(calendar->IsWorkingDate(first + 50000));
}

// ---- refused files ----

TEST(MSProjectImportRefused, ARefusedFileLeavesTheWorkspaceAsItWasAndALog)
{
    // The second task has a link, and most of the files below also hold a resource, so a refusal
    // has to take back objects of several kinds and not just a project.
    const std::string tasks = Tasks(TaskXml(1, "A") + TaskXml(2, "B", "<PredecessorLink><PredecessorUID>1"
                                                                      "</PredecessorUID></PredecessorLink>"));
    const std::string resources = "<Resources><Resource><UID>1</UID><Name>R</Name></Resource></Resources>";
    // Two centuries are about 73000 days in a single range, far above the 3660 that one range may
    // have.
    std::string longRange = "<Calendars><Calendar><UID>1</UID><Name>C</Name><IsBaseCalendar>1</IsBaseCalendar>"
                            "<WeekDays><WeekDay><DayType>0</DayType><DayWorking>0</DayWorking><TimePeriod>"
                            "<FromDate>1990-01-01T00:00:00</FromDate><ToDate>2190-01-01T00:00:00</ToDate>"
                            "</TimePeriod></WeekDay></WeekDays></Calendar></Calendars>";
    std::string manyRanges = "<Calendars><Calendar><UID>1</UID><Name>C</Name><IsBaseCalendar>1</IsBaseCalendar>"
                             "<WeekDays>";
    // A range of nine years has about 3288 days and passes the bound for one range, but forty of
    // them add up to about 131500. They overlap heavily and cover only about 17500 different days,
    // so the bound of 100000 holds for the sum of the lengths and not for the days that remain.
    for (int year = 1901; year < 1901 + 40; ++year)
        manyRanges += "<WeekDay><DayType>0</DayType><DayWorking>0</DayWorking><TimePeriod><FromDate>" +
                      std::to_string(year) + "-01-01T00:00:00</FromDate><ToDate>" + std::to_string(year + 9) +
                      "-01-01T00:00:00</ToDate></TimePeriod></WeekDay>";
    manyRanges += "</WeekDays></Calendar></Calendars>";
    // The row that is damaged after everything was read is the hardest: a second outermost element
    // follows a complete document, so the parser fails when the whole plan has already been read.
    // The last two rows are well-formed XML and are refused for their outermost element alone.
    const struct Case {
        const char* why;
        std::string file;
        const char* logged;
    } cases[] = {
        {"damaged: cut short", Document("<Title>T</Title>" + tasks + resources).substr(0, 200),
         "Parsing error occures."},
        {"damaged: not XML", "<Project><Tasks><Task><Name>A</Task></Project>", "Parsing error occures."},
        {"damaged after everything was read",
         Document("<Title>T</Title><CalendarUID>1</CalendarUID><Calendars><Calendar><UID>1</UID><Name>S</Name>"
                  "<IsBaseCalendar>1</IsBaseCalendar><WeekDays><WeekDay><DayType>1</DayType><DayWorking>1"
                  "</DayWorking></WeekDay></WeekDays></Calendar></Calendars>" +
                  tasks + resources +
                  "<Assignments><Assignment><TaskUID>1</TaskUID><ResourceUID>1</ResourceUID></Assignment>"
                  "</Assignments>") +
             "<Project>",
         "Parsing error occures."},
        {"external entity",
         "<?xml version='1.0'?><!DOCTYPE Project [<!ENTITY xxe SYSTEM 'file:///etc/passwd'>]>"
         "<Project>" + tasks + resources + "<Title>&xxe;</Title></Project>",
         "Parsing error occures."},
        {"an excepted range of two centuries", Document(tasks + resources + longRange), "more than 3660 days"},
        {"excepted days beyond the whole file's bound", Document(tasks + resources + manyRanges),
         "more than 100000 excepted days"},
        {"another vendor's outermost element",
         "<?xml version='1.0'?><Schedule><Project>" + tasks + resources + "</Project></Schedule>",
         "not an MS Project XML file: its outermost element is <Schedule>."},
        {"a Project of another namespace", Document(tasks + resources, "<Project xmlns='urn:other:plan'>"),
         "its outermost element is <Project> of the namespace \"urn:other:plan\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MSProjectWorkspace w;
        // The workspace must not be empty: with a project, a resource and a currency of its own in
        // place, it shows both that nothing was added and that nothing already there was lost.
        ASSERT_TRUE(w.Import(Document("<CurrencySymbol>XX</CurrencySymbol>" + Tasks(TaskXml(1, "Kept")) +
                                      "<Resources><Resource><UID>1</UID><Name>Kept</Name></Resource></Resources>"),
                             "first.xml"));
        // The first import may have left an undo step. It is cleared here so that the check below
        // speaks of the refused import alone.
        w.undo.ClearAll();
        const std::string before = w.Everything();
        const std::u16string symbol = w.format.GetCurrencySymbol();
        // The refused file gets another name than the first one, so the log found at plan.xlog can
        // only belong to it.
        const auto path = w.Write(c.file, "plan.xml");
        EXPECT_FALSE(w.ImportFile(path));
        EXPECT_NE(w.result.error, CNewXmlArch::kErrNone);
        // Zero stands for no project; a successful import gives another number.
        EXPECT_EQ(w.result.projectId, 0);
        EXPECT_EQ(w.Everything(), before);
        EXPECT_EQ(w.projects().GetProjectCount(), 1);
        EXPECT_EQ(w.format.GetCurrencySymbol(), symbol);
        EXPECT_FALSE(w.undo.HasUndo()) << "nothing to undo of a refused import";
        // The same reason has to appear in the result, for the message to the user, and in the log
        // beside the file.
        EXPECT_NE(U8(w.result.errorText).find(c.logged), std::string::npos) << U8(w.result.errorText);
        const std::filesystem::path log = w.dir / "plan.xlog";
        EXPECT_EQ(U8(w.result.logPath), log.string());
        std::ifstream in(log);
        const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
    }
}

TEST(MSProjectImportRefused, NothingIsReadWithoutFileOrInsideAnUpdate)
{
    MSProjectWorkspace w;
    EXPECT_FALSE(w.ImportFile(w.dir / "missing.xml"));
    EXPECT_EQ(w.result.error, CNewXmlArch::kErrOpenFile);
    // An empty name and a missing kernel have to be answered with a plain refusal and not with a
    // crash.
    EXPECT_FALSE(ImportMSProjectXmlFile(u"", w.kernel.get(), &w.format).imported);
    EXPECT_FALSE(ImportMSProjectXmlFile(u"x.xml", nullptr, &w.format).imported);

    const auto path = w.Write(Document(Tasks(TaskXml(1, "A"))));
    {
        // The braces matter: the bracket closes the update when it leaves the scope, and the
        // import further down works only after that.
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        EXPECT_FALSE(w.ImportFile(path)) << "a cancel could not roll an inner update back";
    }
    EXPECT_EQ(w.projects().GetProjectCount(), 0);
    // The same file that was refused a moment ago. Its success shows that the open update was the
    // reason, and the count of 0 just before it that the refused attempt left nothing behind.
    EXPECT_TRUE(w.ImportFile(path));
    EXPECT_EQ(w.projects().GetProjectCount(), 1);
    EXPECT_NE(w.result.projectId, 0);
    EXPECT_TRUE(w.result.logPath.empty()) << "no log without an error";
    // Looks on the disk as well, since an empty path in the result would not rule out that a log
    // was written.
    EXPECT_FALSE(std::filesystem::exists(w.dir / "plan.xlog"));
}

} // namespace
