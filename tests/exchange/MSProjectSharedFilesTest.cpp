// The files written by MS Project itself (shared test data, read in place; skipped when
// absent): names, the tree, links with their types and lags, resources and assignments as
// the files hold them.
#include "tests/exchange/ExportWorkspace.h"
#include "tests/exchange/MSProjectWorkspace.h"

#include "model/GTWorkingTime.h"

#include <gtest/gtest.h>

namespace {

using namespace qn::test::msp;
namespace sharedxml = qn::test::xml;

// The import writes its log beside the file: the shared files are read from a copy in the
// test's folder, so that nothing is written among them.
std::filesystem::path CopiedBeside(const MSProjectWorkspace& w, const std::filesystem::path& shared)
{
    const std::filesystem::path copy = w.dir.path() / shared.filename();
    std::filesystem::copy_file(shared, copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
}

struct SharedFile {
    const char* file;
    const char* project; // "name by author of company from start"
    const char* tree;
    const char* links;
    const char* resources;
    const char* assignments;
    // What the workspace has no place for: sample.xml's resources have costs per use and
    // overtime rates and initials of their own, and two tasks a leveling priority.
    long long leftOut = 0;
};

// Lags: 4800 tenths of a minute are one 8-hour working day, a third of a model day; format 9
// shows the lag in weeks. The resource with UID 0 and the assignments without resource
// (-65535) are MS Project's placeholders and are not imported. A resource's calendar carries
// the resource's name.
const SharedFile kFiles[] = {
    {"sample.xml", "project sample by  of  from 2003-01-07 08:00",
     "First Task\n  Second Task\n  Third task\nRecurring Task\n  Recurring Task 1\n  Recurring Task 2\n"
     "Task Relationships\n  Related Task 1a\n  Related Task 1b\n  Related Task 2a\n  Related Task 2b\n"
     "  Related Task 3a\n  Related Task 3b\n  Related Task 4a\n  Related Task 4b\n  Related Task 5a\n"
     "  Related Task 5b\n  Related Task 6a\n  Related Task 6b\n",
     "Related Task 1a -> Related Task 1b 2 0.0000 2\n"
     "Related Task 2a -> Related Task 2b 2 0.3333 2\n"
     "Related Task 3a -> Related Task 3b 2 -0.3333 2\n"
     "Related Task 4a -> Related Task 4b 0 0.0000 2\n"
     "Related Task 5a -> Related Task 5b 3 0.0000 2\n"
     "Related Task 6a -> Related Task 6b 1 0.0000 2\n",
     "First Resource 1 <> 10.00/1 cal First Resource\nSecond Resource 1 <> 5.00/1 cal Second Resource\n",
     "First Resource -> Second Task 50.00\nSecond Resource -> Second Task 75.00\n", 8},
    {"task-links-project2019-mspdi.xml", "project Project1 by  of  from 2018-10-18 08:00",
     "Task 1\nTask 2\nTask 1\nTask 2\nTask 1\nTask 2\nTask 1\nTask 2\nTask 1\nTask 2\nTask 1\nTask 2\nTask 1\n"
     "Task 2\nTask 1\nTask 2\n",
     "Task 1 -> Task 2 2 0.0000 2\nTask 1 -> Task 2 2 0.3333 2\nTask 1 -> Task 2 2 0.6667 2\n"
     "Task 1 -> Task 2 2 1.6667 3\nTask 1 -> Task 2 2 3.3333 3\nTask 1 -> Task 2 1 0.6667 2\n"
     "Task 1 -> Task 2 0 0.6667 2\nTask 1 -> Task 2 3 0.6667 2\n",
     "", ""},
    {"resource-type-project2016-mspdi.xml", "project Project1 by  of  from 2018-10-20 08:00", "", "",
     "Cost Resource 1 0 <> 0.00/1 cal Cost Resource 1\nCost Resource 2 0 <> 0.00/1 cal Cost Resource 2\nCost Resource 3 0 <> 0.00/1 cal Cost Resource 3\n"
     "Cost Resource 4 0 <> 0.00/1 cal Cost Resource 4\nCost Resource 5 0 <> 0.00/1 cal Cost Resource 5\n"
     "Material Resource 1 0 <> 0.00/1 cal Material Resource 1\nMaterial Resource 2 0 <> 0.00/1 cal Material Resource 2\n"
     "Material Resource 3 0 <> 0.00/1 cal Material Resource 3\nMaterial Resource 4 0 <> 0.00/1 cal Material Resource 4\n"
     "Material Resource 5 0 <> 0.00/1 cal Material Resource 5\nWork Resource 1 1 <> 0.00/1 cal Work Resource 1\n"
     "Work Resource 2 1 <> 0.00/1 cal Work Resource 2\nWork Resource 3 1 <> 0.00/1 cal Work Resource 3\n"
     "Work Resource 4 1 <> 0.00/1 cal Work Resource 4\nWork Resource 5 1 <> 0.00/1 cal Work Resource 5\n",
     ""},
    {"calendar-calendars-project2019-mspdi.xml", "project Project1 by  of  from 2018-10-18 08:00", "", "",
     "Resource One 1 <> 0.00/1 cal Resource One\nResource Two 1 <> 0.00/1 cal Resource Two\n", ""},
};

// "resource -> task use" without the work, which the model recomputes from the schedule.
std::string AssignmentsWithoutWork(MSProjectWorkspace& w)
{
    std::string out;
    for (auto it = w.assignments().GetAssignments(); !it.IsEnd(); it.Next()) {
        IGTAssignment* a = it.GetCurrent();
        out += U8(a->GetResource()->GetName()) + " -> " + U8(a->GetTask()->GetName()) + " " + Num(a->GetUse(), 2) + "\n";
    }
    return out;
}

TEST(MSProjectSharedFiles, FilesWrittenByMSProjectImportAsTheyRead)
{
    for (const SharedFile& f : kFiles) {
        SCOPED_TRACE(f.file);
        const std::filesystem::path path = SharedMSProjectFile(f.file);
        if (!std::filesystem::exists(path)) {
            GTEST_SKIP() << "shared MS Project files not found at " << path.parent_path();
        }
        MSProjectWorkspace w;
        ASSERT_TRUE(w.ImportFile(CopiedBeside(w, path))) << U8(w.result.errorText);
        // Costs, earned value, slack, early and late dates, summary flags and the other
        // program's settings are not left out: the workspace computes them itself.
        EXPECT_EQ(w.result.unreadValues, 0);
        EXPECT_EQ(w.result.leftOutElements, f.leftOut);
        EXPECT_EQ(w.result.logPath.empty(), w.result.leftOutElements == 0 && w.result.skippedLinks == 0);
        ASSERT_EQ(w.projects().GetProjectCount(), 1);
        const std::string everything = w.Everything();
        EXPECT_EQ(everything.substr(0, everything.find('\n')), f.project);
        EXPECT_EQ(w.Tree(), f.tree);
        EXPECT_EQ(w.Links(), f.links);
        EXPECT_EQ(w.Resources(), f.resources);
        EXPECT_EQ(AssignmentsWithoutWork(w), f.assignments);
    }
}

// MS Project starts a successor when its first work begins, the next working morning after its
// predecessor's finish, and so does the schedule made on import: every task's start and finish
// are the file's own.
TEST(MSProjectSharedFiles, TasksKeepTheFilesDates)
{
    for (const char* file : {"sample.xml", "task-links-project2019-mspdi.xml"}) {
        SCOPED_TRACE(file);
        const std::filesystem::path path = SharedMSProjectFile(file);
        if (!std::filesystem::exists(path)) {
            GTEST_SKIP() << "shared MS Project files not found at " << path.parent_path();
        }
        MSProjectWorkspace w;
        ASSERT_TRUE(w.ImportFile(CopiedBeside(w, path))) << U8(w.result.errorText);
        std::string inFile, imported;
        const auto line = [](const std::string& name, std::string start, std::string finish) {
            return name + " " + start + " - " + finish + "\n";
        };
        for (const std::string& block : sharedxml::Blocks(sharedxml::ReadFile(path), "Task")) {
            if (sharedxml::Value(block, "UID") == "0")
                continue; // the project's own summary
            const auto date = [&block](const char* name) {
                std::string text = sharedxml::Value(block, name).substr(0, 16);
                text[10] = ' ';
                return text;
            };
            inFile += line(sharedxml::Value(block, "Name"), date("Start"), date("Finish"));
        }
        for (IGTTask* t : w.Tasks())
            imported += line(U8(t->GetName()), Date(t->GetDesignStart()), Date(t->GetDesignFinish()));
        EXPECT_EQ(imported, inFile);
    }
}

// MS Project's own late dates: every task's, summaries' included (a phase's are its tasks'),
// is the file's moment of working time (a milestone at the project's 08:00 finish reads at
// the evening before, where its slack ends). A late finish that MS Project writes at the next
// morning's 08:00 (its successor's late start) reads here at the end of the working period
// before it, where the work ends, unless the early finish lies at that morning too.
TEST(MSProjectSharedFiles, LateDatesAreTheFilesMomentsOfWorkingTime)
{
    for (const char* file : {"sample.xml", "task-links-project2019-mspdi.xml"}) {
        SCOPED_TRACE(file);
        const std::filesystem::path path = SharedMSProjectFile(file);
        if (!std::filesystem::exists(path)) {
            GTEST_SKIP() << "shared MS Project files not found at " << path.parent_path();
        }
        MSProjectWorkspace w;
        ASSERT_TRUE(w.ImportFile(CopiedBeside(w, path))) << U8(w.result.errorText);
        const auto* standard = dynamic_cast<const CGTCalendarMS*>(w.calendars().GetStandardCalendar());
        ASSERT_NE(standard, nullptr);
        const auto sameMoment = [standard](double a, double b) {
            double work = 0.0;
            WorkingTimeBetween(*standard, std::min(a, b), std::max(a, b), work, nullptr);
            return work < 1e-6;
        };
        const auto parse = [](const std::string& text) {
            CQNDateTime d;
            d.year = std::stoi(text.substr(0, 4));
            d.month = std::stoi(text.substr(5, 2));
            d.day = std::stoi(text.substr(8, 2));
            d.hour = std::stoi(text.substr(11, 2));
            d.minute = std::stoi(text.substr(14, 2));
            return d.GetDayNumber();
        };
        std::map<std::string, std::vector<std::string>> byName; // late start, late finish as written
        for (const std::string& block : sharedxml::Blocks(sharedxml::ReadFile(path), "Task"))
            if (sharedxml::Value(block, "UID") != "0")
                byName[sharedxml::Value(block, "Name")].push_back(sharedxml::Value(block, "LateStart") + " " +
                                                                   sharedxml::Value(block, "LateFinish"));
        std::map<std::string, std::size_t> seen;
        int compared = 0;
        for (IGTTask* t : w.Tasks()) {
            const std::string name = U8(t->GetName());
            SCOPED_TRACE(name);
            const std::vector<std::string>& written = byName[name];
            const std::size_t k = seen[name]++;
            ASSERT_LT(k, written.size());
            // MS Project does not pull a task's late dates back by its start-to-start and
            // start-to-finish successors; the critical path here does.
            bool startLinked = false;
            for (auto it = w.links().GetLinksFrom(t); !it.IsEnd(); it.Next())
                startLinked |= it.GetCurrent()->GetType() == GTLinkStartStart || it.GetCurrent()->GetType() == GTLinkStartFinish;
            if (startLinked)
                continue;
            const double lateStart = parse(written[k].substr(0, 19));
            const double lateFinish = parse(written[k].substr(20, 19));
            EXPECT_TRUE(sameMoment(t->GetLateStart(), lateStart))
                << Date(t->GetLateStart()) << " against " << Date(lateStart);
            EXPECT_TRUE(sameMoment(t->GetLateFinish(), lateFinish))
                << Date(t->GetLateFinish()) << " against " << Date(lateFinish);
            // Never at the start of a working period, but where the early finish is.
            if (WorkingTimePrevFinish(*standard, t->GetLateFinish()) < t->GetLateFinish()) {
                EXPECT_LE(t->GetLateFinish(), t->GetEarlyFinish() + 1e-6) << Date(t->GetLateFinish());
            }
            ++compared;
        }
        EXPECT_GE(compared, 14);
    }
}

TEST(MSProjectSharedFiles, CalendarsOfAFileWithSeveral)
{
    const std::filesystem::path path = SharedMSProjectFile("calendar-calendars-project2019-mspdi.xml");
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << "shared MS Project files not found at " << path.parent_path();
    }
    MSProjectWorkspace w;
    ASSERT_TRUE(w.ImportFile(CopiedBeside(w, path))) << U8(w.result.errorText);
    // The project calendar (UID 1) fills the standard calendar; the resource calendars are
    // based on it.
    const std::string week = "0=off 1=8.00-12.00,13.00-17.00 2=8.00-12.00,13.00-17.00 3=8.00-12.00,13.00-17.00 "
                             "4=8.00-12.00,13.00-17.00 5=8.00-12.00,13.00-17.00 6=off";
    EXPECT_EQ(w.Calendars(), "Standard base -: " + week + "\nCalendar1 base Standard: " + week +
                                 "\nCalendar2 base Standard: " + week +
                                 "\nResource One base Standard: 0=- 1=- 2=- 3=- 4=- 5=- 6=-\n"
                                 "Resource Two base Standard: 0=- 1=- 2=- 3=- 4=- 5=- 6=-\n");
}

} // namespace
