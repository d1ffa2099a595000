/*
 * Turns the state of a kernel into plain strings, so that a test can compare a whole import with
 * one expected text. WorkspaceText only reads: it goes from a kernel it does not own to the
 * managers and writes their objects out in the order the managers give them. It therefore serves
 * the source of an export as well as the result of an import. MSProjectWorkspace adds a kernel of
 * its own; bytes go to a file, the file into the kernel, the outcome into a result, and the text
 * methods are read after that. Tests hold these texts as literals, so a changed separator, order
 * or number of decimals changes what they must expect.
 */
#pragma once
// A workspace for the MS Project XML import tests: a model kernel with a format manager, a
// temporary folder for the files, the import of a document given as text, and the whole
// workspace written out as lines of text (tasks, links, resources, assignments, calendars)
// for comparisons.

#include "format/NBFormatManager.h"
#include "exchange/MSProjectXmlImport.h"
#include "kernel/QNDateTime.h"
#include "kernel/QNKernel.h"
#include "kernel/QNNumber.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNText.h"
#include "model/GTAssignment.h"
#include "model/GTAssignmentManager.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTCalendarMS.h"
#include "model/GTClassID.h"
#include "model/GTLink.h"
#include "model/GTLinkManager.h"
#include "model/GTModelKernel.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "model/GTResource.h"
#include "model/GTResourceManager.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qn::test::msp {

inline std::string U8(const std::u16string& text) { return qn::Utf16ToUtf8(text); }

inline std::string Num(double value, int decimals = 4)
{
    std::string text = qn::FormatFixed(value, decimals);
    // A tiny negative value, say -0.00001 at 4 decimals, can format as "-0.0000"; dropping the
    // sign makes it compare equal to a plain "0.0000".
    if (text == "-" + qn::FormatFixed(0.0, decimals))
        text = text.substr(1);
    return text;
}

// Text to the minute, as "2025-03-03 08:00"; seconds are dropped, so two moments within the same
// minute read alike.
inline std::string Date(double dayNumber)
{
    CQNDateTime d;
    // A day number that cannot be turned into a date shows as "?" and so appears in the compared
    // text instead of stopping the test.
    if (!d.SetDayNumber(dayNumber))
        return "?";
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", d.year, d.month, d.day, d.hour, d.minute);
    return text;
}

// A plain MS Project document around the given children of Project.
inline std::string Document(const std::string& children,
                            const std::string& open = "<Project xmlns=\"http://schemas.microsoft.com/project\">")
{
    // The children go in as they are, without escaping, so the caller passes finished XML. A
    // replaced opening tag must still open an element named Project, because the closing tag is
    // fixed.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + open + children + "</Project>\n";
}

// The workspace of a kernel written out as text, through the model's interfaces.
struct WorkspaceText {
    // Not owned, and must outlive this object's use of it. It has to be set before any method
    // below is called, as they all reach the model through it.
    CQNKernel* viewed = nullptr;

    explicit WorkspaceText(CQNKernel* kernel = nullptr) : viewed(kernel) {}

    // The id must belong to a manager that implements T: the cast's result is dereferenced at
    // once, so a wrong pair ends in a null dereference and not in a failed expectation.
    template <class T>
    T& Manager(nb_ClassID id)
    {
        return *dynamic_cast<T*>(viewed->GetObjectManager()->GetManagerObject(id));
    }
    IGTProjectManager& projects() { return Manager<IGTProjectManager>(kGTClassProjectManager); }
    IGTLinkManager& links() { return Manager<IGTLinkManager>(kGTClassLinkManager); }
    IGTResourceManager& resources() { return Manager<IGTResourceManager>(kGTClassResourceManager); }
    IGTAssignmentManager& assignments() { return Manager<IGTAssignmentManager>(kGTClassAssignmentManager); }
    IGTCalendarManagerMS& calendars() { return Manager<IGTCalendarManagerMS>(kGTClassCalendarManagerMS); }

    // Counts in the project manager's order from 0. An index past the last project gives null,
    // which Everything uses as its end of loop.
    IGTProject* Project(int index = 0)
    {
        int i = 0;
        for (auto it = projects().GetProjects(); !it.IsEnd(); it.Next(), ++i)
            if (i == index)
                return it.GetCurrent();
        return nullptr;
    }
    // The tasks of a project in tree order (summary task left out).
    std::vector<IGTTask*> Tasks(int project = 0)
    {
        std::vector<IGTTask*> tasks;
        IGTProject* p = Project(project);
        // Without such a project the list is empty, so the texts built from it are empty too.
        if (!p)
            return tasks;
        IGTTreeItemManager* tree = p->GetTreeItemManager();
        for (auto it = tree->GetItems(nullptr, false); !it.IsEnd(); it.Next())
            tasks.push_back(it.GetCurrent()->GetTask());
        return tasks;
    }
    // The first match in tree order, or null. Names need not be unique: of several tasks called
    // "Task 1" only the first can be reached this way.
    IGTTask* Task(const std::string& name, int project = 0)
    {
        for (IGTTask* t : Tasks(project))
            if (U8(t->GetName()) == name)
                return t;
        return nullptr;
    }
    IGTResource* Resource(const std::string& name)
    {
        for (auto it = resources().GetResources(); !it.IsEnd(); it.Next())
            if (U8(it.GetCurrent()->GetName()) == name)
                return it.GetCurrent();
        return nullptr;
    }

    // "name" per task, indented two blanks per level.
    std::string Tree(int project = 0)
    {
        std::string out;
        for (IGTTask* t : Tasks(project))
            out += std::string(static_cast<size_t>(2 * t->GetTreeItem()->GetLevel()), ' ') + U8(t->GetName()) + "\n";
        return out;
    }
    // "pred -> succ type lag-days unit" for every link into the project's tasks, in tree order.
    std::string Links(int project = 0)
    {
        std::string out;
        // Going by the successor lists a link once, under the task it leads to. The type and the
        // lag unit are written as the numbers of their enums.
        for (IGTTask* t : Tasks(project))
            for (auto it = links().GetLinksTo(t); !it.IsEnd(); it.Next()) {
                IGTLink* l = it.GetCurrent();
                out += U8(l->GetFrom()->GetName()) + " -> " + U8(t->GetName()) + " " + std::to_string(l->GetType()) +
                       " " + Num(l->GetLag()) + " " + std::to_string(l->GetLagUnit()) + "\n";
            }
        return out;
    }
    // Every task with the values the import sets. A phase's duration is the one it shows, the
    // working time of its span: the duration entered before it had children no longer counts.
    std::string TaskValues(int project = 0)
    {
        std::string out;
        for (IGTTask* t : Tasks(project)) {
            const double duration = t->IsPhase() ? t->GetDesignDurationInUnit() : t->GetDuration();
            out += U8(t->GetName()) + ": start " + Date(t->GetDesignStart()) + " finish " + Date(t->GetDesignFinish()) +
                   " dur " + Num(duration) + "/" + std::to_string(t->GetDurationUnit()) + " done " +
                   Num(t->GetComplete(), 2) + (t->IsMilestone() ? " milestone" : "") + " base " +
                   Num(t->GetBaseCost(), 2);
            // The deadline and the note are written only when present, so one lost on import shows
            // as missing text. A note keeps its own line ends, and a task's entry may then span
            // several lines.
            if (t->HasDeadline())
                out += " deadline " + Date(t->GetDeadline());
            if (!t->GetNote().empty())
                out += " note [" + U8(t->GetNote()) + "]";
            out += "\n";
        }
        return out;
    }
    // "name type email cost/unit calendar" per resource.
    std::string Resources()
    {
        std::string out;
        for (auto it = resources().GetResources(); !it.IsEnd(); it.Next()) {
            IGTResource* r = it.GetCurrent();
            // An empty e-mail leaves "<>" and a missing calendar "-", so the fields keep their
            // places in the line.
            out += U8(r->GetName()) + " " + std::to_string(r->GetType()) + " <" + U8(r->GetEMail()) + "> " +
                   Num(r->GetStandardCost(), 2) + "/" + std::to_string(r->GetStandardCostUnit()) + " cal " +
                   (r->GetCalendarInterface() ? U8(r->GetCalendarInterface()->GetName()) : "-") + "\n";
        }
        return out;
    }
    // "resource -> task use work-days" per assignment.
    std::string Assignments()
    {
        std::string out;
        for (auto it = assignments().GetAssignments(); !it.IsEnd(); it.Next()) {
            IGTAssignment* a = it.GetCurrent();
            out += (a->GetResource() ? U8(a->GetResource()->GetName()) : "-") + " -> " +
                   (a->GetTask() ? U8(a->GetTask()->GetName()) : "-") + " " + Num(a->GetUse(), 2) + " " +
                   Num(a->GetManHour(GTDurationDays)) + "\n";
        }
        return out;
    }
    // Per calendar: name, base, each week day ("-" inherited, "off", or its shifts), and the
    // excepted days.
    std::string Calendars()
    {
        std::string out;
        for (auto it = calendars().GetCalendars(); !it.IsEnd(); it.Next()) {
            IGTCalendarMS* c = it.GetCurrent();
            out += U8(c->GetName()) + " base " + (c->GetBaseCalendar() ? U8(c->GetBaseCalendar()->GetName()) : "-") +
                   ":";
            for (int day = 0; day < 7; ++day) {
                out += " " + std::to_string(day) + "=";
                // Asked first, so that a day taken from the base calendar reads "-" whatever its
                // working state; "off" is left for days the calendar itself declares free.
                if (c->IsWeekDayInherited(day))
                    out += "-";
                else if (!c->IsWeekDayWorking(day))
                    out += "off";
                else
                    for (int i = 0; i < c->GetWeekDayShiftCount(day); ++i) {
                        // Shift ends are fractions of a day, and times 24 they become decimal
                        // hours: 0.5 gives 12.00, and half past eight reads 8.50, not 8.30.
                        const SGTShift s = c->GetWeekDayShift(day, i);
                        out += (i ? "," : "") + Num(s.from * 24, 2) + "-" + Num(s.to * 24, 2);
                    }
            }
            for (auto d = c->GetExceptedDays(); !d.IsEnd(); d.Next()) {
                const double day = *d.GetCurrent();
                // A working day with two shifts reads " x2025-03-05w:8.00-12.00,13.00-17.00", a
                // free day without shifts just " x2025-03-05". The cut at 10 characters removes
                // the time of day.
                out += " x" + Date(day).substr(0, 10) + (c->IsExceptedDayWorking(day) ? "w" : "");
                for (int i = 0; i < c->GetExceptedDayShiftCount(day); ++i) {
                    const SGTShift s = c->GetExceptedDayShift(day, i);
                    out += (i ? "," : ":") + Num(s.from * 24, 2) + "-" + Num(s.to * 24, 2);
                }
            }
            out += "\n";
        }
        return out;
    }
    std::string Everything()
    {
        std::string out;
        for (int p = 0; Project(p); ++p) {
            IGTProject* project = Project(p);
            // The project's line comes first and ends at the first line break, which lets a test
            // cut it off the whole text.
            out += "project " + U8(project->GetName()) + " by " + U8(project->GetAuthor()) + " of " +
                   U8(project->GetCompany()) + " from " + Date(project->GetStart()) + "\n" + Tree(p) + TaskValues(p) +
                   Links(p);
        }
        // Resources, assignments and calendars belong to the kernel and not to one project, so
        // they follow once, after the loop.
        return out + Resources() + Assignments() + Calendars();
    }
};

// A 16-hour task A worked by Ann on the standard day (8-12, 13-17) and by Bob on a late
// calendar (13-21), and B after it, from Monday 2025-03-03.
inline std::string TwoCalendarPlan()
{
    const auto weekDays = [](const std::string& shifts) {
        std::string days = "<WeekDays>";
        for (int day = 1; day <= 7; ++day) {
            // Day types run from 1 for Sunday to 7 for Saturday, so 2 to 6 are Monday to Friday.
            // The other two days get no working times.
            const bool working = day >= 2 && day <= 6;
            days += "<WeekDay><DayType>" + std::to_string(day) + "</DayType><DayWorking>" + (working ? "1" : "0") +
                    "</DayWorking>" + (working ? shifts : "") + "</WeekDay>";
        }
        return days + "</WeekDays>";
    };
    const auto shift = [](const char* from, const char* to) {
        return std::string("<WorkingTime><FromTime>") + from + "</FromTime><ToTime>" + to + "</ToTime></WorkingTime>";
    };
    // Both calendars have 8 hours a day but share only 13:00 to 17:00. Sixteen hours from Monday
    // morning end on Tuesday at 17:00 on the first and on Tuesday at 21:00 on the second.
    const std::string calendars =
        "<Calendars><Calendar><UID>1</UID><Name>Standard</Name><IsBaseCalendar>1</IsBaseCalendar>" +
        weekDays("<WorkingTimes>" + shift("08:00:00", "12:00:00") + shift("13:00:00", "17:00:00") + "</WorkingTimes>") +
        "</Calendar><Calendar><UID>2</UID><Name>Late</Name><IsBaseCalendar>1</IsBaseCalendar>" +
        weekDays("<WorkingTimes>" + shift("13:00:00", "21:00:00") + "</WorkingTimes>") + "</Calendar></Calendars>";
    // B is written with the same start as A; only its link, type 1 for finish to start, says that
    // it comes after A.
    const std::string tasks =
        "<Tasks><Task><UID>1</UID><Name>A</Name><Start>2025-03-03T08:00:00</Start><Duration>PT16H0M0S</Duration>"
        "</Task><Task><UID>2</UID><Name>B</Name><Start>2025-03-03T08:00:00</Start><Duration>PT8H0M0S</Duration>"
        "<PredecessorLink><PredecessorUID>1</PredecessorUID><Type>1</Type></PredecessorLink></Task></Tasks>";
    // Ann names no calendar, while Bob points to calendar 2 by its UID. The assignments find tasks
    // and resources by UID as well, so the numbers here and above must agree.
    const std::string resources =
        "<Resources><Resource><UID>1</UID><Name>Ann</Name><Type>1</Type></Resource><Resource><UID>2</UID>"
        "<Name>Bob</Name><Type>1</Type><CalendarUID>2</CalendarUID></Resource></Resources>"
        "<Assignments><Assignment><TaskUID>1</TaskUID><ResourceUID>1</ResourceUID><Units>1</Units></Assignment>"
        "<Assignment><TaskUID>1</TaskUID><ResourceUID>2</ResourceUID><Units>1</Units></Assignment></Assignments>";
    return Document("<StartDate>2025-03-03T08:00:00</StartDate><CalendarUID>1</CalendarUID>" + calendars + tasks +
                    resources);
}

// The kernel's unique_ptr rules out copying, so the inherited pointer cannot end up aimed at
// another object's kernel.
struct MSProjectWorkspace : WorkspaceText {
    // Declared before the kernel because the kernel's initializer takes its address, and members
    // are built in the order of declaration.
    CQNStateUndoManager undo;
    std::unique_ptr<CQNKernel> kernel = CreateProjectKernel(&undo);
    CNBFormatManager format;
    TempDir dir;
    // Outcome of the latest import, replaced by each one; tests read the error text, the log path
    // and the counts from it.
    MSProjectXmlImportResult result;

    // Set here and not through the base's constructor, since the base is built before the kernel
    // exists.
    MSProjectWorkspace() { viewed = kernel.get(); }
    // Ends the kernel while the format manager, the folder and the undo manager still live. Left
    // to the reverse order of members, the format manager and the folder would go first.
    ~MSProjectWorkspace() { kernel.reset(); }

    std::filesystem::path Write(const std::string& bytes, const std::string& name = "plan.xml")
    {
        const std::filesystem::path path = dir / name;
        // Binary mode keeps the line ends exactly as the test gave them. The temporary stream
        // closes at the end of the statement, so the file is complete before an import opens it.
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    bool ImportFile(const std::filesystem::path& path)
    {
        // The whole result is kept, so a test that gets false can still print the reason.
        result = ImportMSProjectXmlFile(qn::Utf8ToUtf16(path.string()), kernel.get(), &format);
        return result.imported;
    }
    bool Import(const std::string& bytes, const std::string& name = "plan.xml") { return ImportFile(Write(bytes, name)); }
};

// The shared files written by MS Project: VANTREL_SHARED_TESTDATA_DIR, when set, else the
// shared test data beside the repository.
inline std::filesystem::path SharedMSProjectFile(const std::string& name)
{
    // An empty variable counts as unset. With it set to /data, sample.xml is looked up as
    // /data/mspdi/sample.xml. Whether the file exists is left to the caller, which skips its test
    // when it does not.
    if (const char* base = std::getenv("VANTREL_SHARED_TESTDATA_DIR"); base && *base)
        return std::filesystem::path(base) / "mspdi" / name;
    return SharedTestDataPath("mspdi/" + name);
}

} // namespace qn::test::msp
