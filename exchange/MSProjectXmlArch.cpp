/*
 * Writes one project, or all projects of the workspace, as an MS Project XML file.
 * ExportMSProjectXmlFile checks that there is something to export and turns failures into results;
 * CMSProjectXmlArch opens the archive and writes project values, calendars, tasks, resources and
 * assignments in that order. Tasks have to come before assignments, because writing them builds
 * the numbers by which links and assignments refer to tasks. A task found at several places in the
 * tree has one number for each place, and its links and assignments are repeated accordingly.
 */
#include "exchange/MSProjectXmlArch.h"

#include "format/NBFormatManager.h"
#include "exchange/NewXmlArch.h"
#include "exchange/XmlValueForms.h"
#include "kernel/QNDateTime.h"
#include "kernel/QNFileSaver.h"
#include "kernel/QNKernel.h"
#include "model/GTAssignment.h"
#include "model/GTAssignmentManager.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTCalendarMS.h"
#include "model/GTClassID.h"
#include "model/GTLink.h"
#include "model/GTLinkType.h"
#include "model/GTLinkManager.h"
#include "model/GTModelKernel.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "model/GTResource.h"
#include "model/GTResourceManager.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

constexpr int kNothingToExport = 10;
constexpr const char16_t* kNamespace = u"http://schemas.microsoft.com/project";
// Written as ResourceUID when an assignment has no resource, which includes the placeholders for
// unassigned tasks.
constexpr std::int32_t kNoResourceUID = -65535;

// Fetches a manager by class id. A null kernel, a kernel without an object manager and an object
// of another type all give null, so callers have one pointer to test.
template <class T>
T* Manager(CQNKernel* kernel, nb_ClassID id)
{
    auto* objects = kernel ? kernel->GetObjectManager() : nullptr;
    return objects ? dynamic_cast<T*>(objects->GetManagerObject(id)) : nullptr;
}

// The id under which a calendar is written and referred to. A null calendar and one of another
// class both give -1, which the file uses for no calendar.
std::int32_t CalendarId(const IGTCalendarMS* calendar)
{
    const auto* object = dynamic_cast<const CGTCalendarMS*>(calendar);
    return object ? object->GetID() : -1;
}

int PropertyInt(CQNKernel* kernel, std::int32_t id, int fallback)
{
    const std::optional<double> value = GTGetPropertyDouble(kernel, id);
    if (!value || !std::isfinite(*value))
        return fallback;
    // Drops the fraction: 7.5 becomes 7. A missing, infinite or NaN property has already gone to
    // the fallback.
    return static_cast<int>(*value);
}

// DurationFormat and LagFormat of a model duration unit.
int DurationFormatOf(std::int32_t unit)
{
    switch (unit) {
    case GTDurationMinutes: return 3;
    case GTDurationHours: return 5;
    case GTDurationDays: return 7;
    case GTDurationWeeks: return 9;
    case GTDurationMonths: return 11;
    // An unknown unit is shown as days.
    default: return 7;
    }
}

// The same units as in DurationFormatOf under different codes. The fallback is hours here, which
// fits WriteResources: it leaves the cost of an unknown unit as an hourly rate.
int RateFormatOf(std::int32_t unit)
{
    switch (unit) {
    case GTDurationMinutes: return 1;
    case GTDurationHours: return 2;
    case GTDurationDays: return 3;
    case GTDurationWeeks: return 4;
    case GTDurationMonths: return 5;
    default: return 2;
    }
}

std::u16string ToU16(const std::string& ascii)
{
    // Widens each char on its own, which is right for ASCII only; the callers pass digits from
    // std::to_string.
    return std::u16string(ascii.begin(), ascii.end());
}

void WriteDate(CNewXmlArch& arch, const char16_t* name, double dayNumber)
{
    arch.WriteElement(name, qn::xml::FormatDateTime(dayNumber).c_str());
}

void WriteDuration(CNewXmlArch& arch, const char16_t* name, double days)
{
    arch.WriteElement(name, qn::xml::FormatDuration(days).c_str());
}

void WriteTime(CNewXmlArch& arch, const char16_t* name, double fraction)
{
    arch.WriteElement(name, qn::xml::FormatTimeOfDay(fraction).c_str());
}

// Days of 24 working hours as the file's tenths of a minute.
long LagTenths(double days)
{
    // A day is 24 * 60 * 10 = 14400 tenths. A lag of 8 hours is a third of a day and gives 4800;
    // rounding removes the error of the fraction. A negative lag stays negative.
    return static_cast<long>(std::llround(days * 14400.0));
}

// Leaves the element open on a line of its own; the caller has to close it with WriteEndTag under
// the same name.
void OpenContainer(CNewXmlArch& arch, const char16_t* name)
{
    arch.WriteStartTag(name);
    arch.CloseStartTag();
    arch.WriteNewLine();
}

// The last path component: the name must not carry the writer's folders.
std::u16string BaseName(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

void WriteShifts(CNewXmlArch& arch, const std::vector<SGTShift>& shifts)
{
    // A day off has no shifts, and then the WorkingTimes element is left out altogether.
    if (shifts.empty())
        return;
    OpenContainer(arch, u"WorkingTimes");
    for (const SGTShift& shift : shifts) {
        OpenContainer(arch, u"WorkingTime");
        WriteTime(arch, u"FromTime", shift.from);
        WriteTime(arch, u"ToTime", shift.to);
        arch.WriteEndTag(u"WorkingTime");
    }
    arch.WriteEndTag(u"WorkingTimes");
}

} // namespace

// Answers success, or kNothingToExport when there is no kernel, file name, project or project of
// the given id, or else the reason why the file could not be saved. A projectId of 0 asks for the
// whole workspace.
qn::Result<void> ExportMSProjectXmlFile(const std::u16string& fileName, CQNKernel* kernel,
                                        const INBFormatManager* formatManager, const MSProjectXmlExportOptions& options)
{
    const auto nothing = [] { return qn::Fail(kNothingToExport, "The workspace has no project to export."); };
    if (!kernel || fileName.empty())
        return nothing();
    auto* projects = Manager<CGTProjectManager>(kernel, kGTClassProjectManager);
    if (!projects || projects->GetProjectCount() == 0)
        return nothing();
    IGTProject* project = nullptr;
    if (options.projectId != 0) {
        auto* objects = kernel->GetObjectManager();
        // The cast makes the id of any other kind of object count as no project. The object
        // manager needs no test, since the project manager was just found through it.
        project = dynamic_cast<IGTProject*>(objects->FindObject(options.projectId));
        if (!project)
            return nothing();
    }
    CMSProjectXmlArch arch;
    arch.SetTitle(options.title);
    arch.SetIncludeSubprojects(options.includeSubprojects);
    if (arch.Export(kernel, project, formatManager, fileName))
        return {};
    // The archive's own error says more, so it goes first; the general one covers a failure that
    // left no code.
    if (arch.GetSaveError().code != 0)
        return arch.GetSaveError();
    return qn::FileSaveError(qn::kSaveWriteFailed, fileName, "the export failed");
}

CMSProjectXmlArch::CMSProjectXmlArch() = default;
CMSProjectXmlArch::~CMSProjectXmlArch() = default;

int CMSProjectXmlArch::LinkTypeToXml(int modelType)
{
    // A type no row has is written as finish-to-start.
    const SGTLinkTypeInfo* link = GTFindLinkType(modelType);
    // The fallback row is dereferenced without a test, so the link type table has to keep its
    // finish-to-start row.
    return (link ? *link : *GTFindLinkType(GTLinkFinishStart)).msProjectCode;
}

// Runs one export from open to close. True is answered only when the file was opened and the
// archive reports no error after closing.
bool CMSProjectXmlArch::Export(CQNKernel* kernel, IGTProject* project, const INBFormatManager* formatManager,
                               const std::u16string& fileName)
{
    if (!kernel || fileName.empty())
        return false;
    CNewXmlArch arch;
    if (m_logFlag)
        arch.OpenLog(m_logName.c_str());
    bool opened = arch.Open(fileName.c_str(), CNewXmlArch::kWriting, m_logFlag);
    if (opened) {
        m_kernel = kernel;
        m_format = formatManager;
        m_fileName = fileName;
        m_project = project;
        m_textProject = project;
        // m_project says what is walked, and null there means every project; m_textProject
        // supplies the title, company, author and dates. When no project was asked for, the first
        // one supplies the text. If it is also the only one it becomes m_project, so its tasks are
        // written without a summary row and without a leading project number.
        if (!project) {
            if (auto* projects = Manager<CGTProjectManager>(kernel, kGTClassProjectManager)) {
                auto it = projects->GetProjects();
                m_textProject = it.GetCurrent();
                if (projects->GetProjectCount() == 1)
                    m_project = m_textProject;
            }
        }
        WriteDocument(arch);
    }
    if (m_logFlag)
        arch.CloseLog();
    // Closed before the error is read, so that a failure while closing counts as well.
    arch.Close();
    // A write that failed after the open (disk full) leaves the old file and reports it.
    const bool written = opened && arch.GetError() == CNewXmlArch::kErrNone;
    // The archive ends with this call, so its error, texts and log path are copied out for the
    // caller to ask for afterwards.
    m_error = arch.GetError();
    m_errorText = arch.GetErrorText();
    m_saveError = arch.GetSaveError();
    m_logPath = arch.GetLogPath();
    m_kernel = nullptr;
    m_project = m_textProject = nullptr;
    m_format = nullptr;
    return written;
}

void CMSProjectXmlArch::WriteDocument(CNewXmlArch& arch)
{
    arch.WriteStartTag(u"Project");
    arch.WriteAttribute(u"xmlns", kNamespace);
    arch.CloseStartTag();
    // Name follows on the start tag's line, as MS Project writes it.
    arch.WriteElement(u"Name", BaseName(m_fileName));
    // Without a project or its summary task the elements that depend on them are left out, not
    // written empty.
    IGTTask* summary = m_textProject ? m_textProject->GetSummaryTask() : nullptr;
    if (m_textProject) {
        arch.WriteElement(u"Title", m_textProject->GetName());
        arch.WriteElement(u"Company", m_textProject->GetCompany());
        arch.WriteElement(u"Author", m_textProject->GetAuthor());
    }
    if (summary) {
        // The start itself: readers take StartDate as the project's start.
        WriteDate(arch, u"StartDate", summary->GetDesignStart());
        WriteDate(arch, u"FinishDate", summary->GetDesignFinish());
    }
    // Without a format manager the file gets two digits, a dollar sign and position 0. A cost
    // format outside 0 to 3 is written as position 0 too.
    const int digits = m_format ? m_format->GetCurrencyDigits() : 2;
    const std::u16string symbol = m_format ? m_format->GetCurrencySymbol() : std::u16string(u"$");
    const int costFormat = m_format ? m_format->GetCostFormat() : 0;
    arch.WriteElement(u"CurrencyDigits", digits);
    arch.WriteElement(u"CurrencySymbol", symbol);
    arch.WriteElement(u"CurrencySymbolPosition", costFormat >= 0 && costFormat <= 3 ? costFormat : 0);

    // The defaults give 8 * 60 = 480 minutes a day, 40 * 60 = 2400 minutes a week and 20 days a
    // month.
    const int hoursPerDay = PropertyInt(m_kernel, kGTPropHoursPerDay, 8);
    const int hoursPerWeek = PropertyInt(m_kernel, kGTPropHoursPerWeek, 40);
    const int daysPerMonth = PropertyInt(m_kernel, kGTPropDaysPerMonth, 20);
    // Integers in the schema.
    arch.WriteElement(u"MinutesPerDay", hoursPerDay * 60);
    arch.WriteElement(u"MinutesPerWeek", hoursPerWeek * 60);
    arch.WriteElement(u"DaysPerMonth", daysPerMonth);

    auto* calendars = Manager<CGTCalendarManagerMS>(m_kernel, kGTClassCalendarManagerMS);
    arch.WriteElement(u"CalendarUID", calendars ? CalendarId(calendars->GetStandardCalendar()) : -1);
    CQNDateTime today;
    today.SetToday();
    WriteDate(arch, u"CurrentDate", today.GetDayNumber());

    WriteCalendars(arch);
    WriteTasks(arch);
    WriteResources(arch);
    WriteAssignments(arch);
    arch.WriteEndTag(u"Project");
}

void CMSProjectXmlArch::WriteCalendars(CNewXmlArch& arch)
{
    auto* calendars = Manager<CGTCalendarManagerMS>(m_kernel, kGTClassCalendarManagerMS);
    OpenContainer(arch, u"Calendars");
    int index = 0;
    // Without a calendar manager an empty iterator takes the place of the list, and Calendars is
    // written with nothing inside.
    for (auto it = calendars ? calendars->GetCalendars() : IteratorT<IGTCalendarMS>(); !it.IsEnd(); it.Next(), ++index) {
        IGTCalendarMS& calendar = *it.GetCurrent();
        OpenContainer(arch, u"Calendar");
        arch.WriteElement(u"UID", CalendarId(&calendar));
        arch.WriteElement(u"Name", calendar.GetName());
        arch.WriteElement(u"IsBaseCalendar", index == 0 ? 1 : 0);
        arch.WriteElement(u"BaseCalendarUID", calendar.GetBaseCalendar() ? CalendarId(calendar.GetBaseCalendar()) : -1);

        // WeekDays is written only if it will have content: at least one weekday that is not
        // inherited, or one excepted date.
        bool allInherited = true;
        for (int day = 0; day < 7; ++day)
            allInherited = allInherited && calendar.IsWeekDayInherited(day);
        auto excepted = calendar.GetExceptedDays();
        if (!allInherited || !excepted.IsEnd()) {
            OpenContainer(arch, u"WeekDays");
            for (int day = 0; day < 7; ++day) {
                // An inherited day is left out, so that it still comes from the calendar named in
                // BaseCalendarUID.
                if (calendar.IsWeekDayInherited(day))
                    continue;
                const bool working = calendar.IsWeekDayWorking(day);
                OpenContainer(arch, u"WeekDay");
                // The model counts weekdays from 0 and the file from 1. A DayType of 0 is kept for
                // the excepted dates below, which carry a TimePeriod.
                arch.WriteElement(u"DayType", day + 1);
                arch.WriteElement(u"DayWorking", working ? 1 : 0);
                std::vector<SGTShift> shifts;
                if (working)
                    for (int s = 0; s < calendar.GetWeekDayShiftCount(day); ++s)
                        shifts.push_back(calendar.GetWeekDayShift(day, s));
                WriteShifts(arch, shifts);
                arch.WriteEndTag(u"WeekDay");
            }
            for (; !excepted.IsEnd(); excepted.Next()) {
                const double date = *excepted.GetCurrent();
                const bool working = calendar.IsExceptedDayWorking(date);
                OpenContainer(arch, u"WeekDay");
                arch.WriteElement(u"DayType", 0);
                arch.WriteElement(u"DayWorking", working ? 1 : 0);
                OpenContainer(arch, u"TimePeriod");
                WriteDate(arch, u"FromDate", date);
                // Ends one minute before the next midnight. An exception on day 100 runs from
                // 100.0 to about 100.9993, which is 23:59, and so does not reach into day 101.
                WriteDate(arch, u"ToDate", date + 1.0 - 1.0 / 1440.0);
                arch.WriteEndTag(u"TimePeriod");
                std::vector<SGTShift> shifts;
                if (working)
                    for (int s = 0; s < calendar.GetExceptedDayShiftCount(date); ++s)
                        shifts.push_back(calendar.GetExceptedDayShift(date, s));
                WriteShifts(arch, shifts);
                arch.WriteEndTag(u"WeekDay");
            }
            arch.WriteEndTag(u"WeekDays");
        }
        arch.WriteEndTag(u"Calendar");
    }
    arch.WriteEndTag(u"Calendars");
}

// Flattens the trees into m_items, whose order decides the numbers in the file: the position plus
// 1 is a task's UID and ID. m_taskNumbers maps a task's model id to all its numbers, and
// m_writtenTasks holds each task once, in the order of first appearance.
void CMSProjectXmlArch::CollectItems()
{
    m_items.clear();
    m_taskNumbers.clear();
    m_writtenTasks.clear();
    std::vector<IGTProject*> trees;
    if (m_project) {
        trees.push_back(m_project);
    } else if (auto* projects = Manager<CGTProjectManager>(m_kernel, kGTClassProjectManager)) {
        for (auto it = projects->GetProjects(); !it.IsEnd(); it.Next())
            trees.push_back(it.GetCurrent());
    }
    int projectIndex = 0;
    for (IGTProject* project : trees) {
        IGTTreeItemManager* tree = project->GetTreeItemManager();
        // A project without a tree is passed over before projectIndex is raised, so it leaves no
        // gap in the outline numbers.
        if (!tree)
            continue;
        IGTTreeItem* root = tree->GetRootItem();
        // The index -1 marks the export of a single project, whose outline numbers have no project
        // part.
        const int index = m_project ? -1 : projectIndex;
        // With several projects each root becomes a row of its own, the summary above that
        // project's tasks. For a single project the root is not written.
        if (!m_project && root && root->GetTask())
            m_items.push_back({root, index, true});
        for (auto it = tree->GetItems(root, m_includeSubprojects); !it.IsEnd(); it.Next())
            if (it.GetCurrent()->GetTask())
                m_items.push_back({it.GetCurrent(), index, false});
        ++projectIndex;
    }
    std::unordered_map<const IGTTask*, bool> seen;
    for (size_t i = 0; i < m_items.size(); ++i) {
        IGTTask* task = m_items[i].item->GetTask();
        // A task met at positions 2 and 5 of the list gets the numbers 3 and 6.
        m_taskNumbers[task->GetID()].push_back(static_cast<int>(i) + 1);
        // emplace reports false for a task already seen, which keeps repeated tasks out of
        // m_writtenTasks.
        if (seen.emplace(task, true).second)
            m_writtenTasks.push_back(task);
    }
}

void CMSProjectXmlArch::WriteTasks(CNewXmlArch& arch)
{
    CollectItems();
    OpenContainer(arch, u"Tasks");
    // Outline positions by level, kept as the depth-first walk goes so a deep tree stays linear.
    std::vector<int> positions;
    std::u16string outline;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const Item& entry = m_items[i];
        outline.clear();
        // In an export of several projects the outline starts with the project's number; for a
        // summary row this is the whole outline number.
        if (entry.projectIndex >= 0)
            outline = ToU16(std::to_string(entry.projectIndex + 1));
        if (!entry.summary) {
            const int level = std::max(0, static_cast<int>(entry.item->GetLevel()));
            // Cuts off deeper levels when the walk climbs back up, and fills a level it has not
            // met with 1. An item of level 1 and index 2 below the first top item makes the
            // positions 1 and 3: outline "1.3", or "2.1.3" in the second of several projects.
            positions.resize(static_cast<size_t>(level) + 1, 1);
            positions[static_cast<size_t>(level)] = entry.item->GetIndex() + 1;
            for (int l = 0; l <= level; ++l) {
                if (!outline.empty())
                    outline += u'.';
                outline += ToU16(std::to_string(positions[static_cast<size_t>(l)]));
            }
        }
        WriteTask(arch, entry, static_cast<int>(i) + 1, outline);
    }
    arch.WriteEndTag(u"Tasks");
}

double CMSProjectXmlArch::FreeSlackOf(IGTTask& task) const
{
    // How far the task may slip before a successor's early dates move; a task that drives
    // nothing has its total slack (the caller takes the smaller of the two).
    auto* links = Manager<CGTLinkManager>(m_kernel, kGTClassLinkManager);
    auto* calendars = Manager<CGTCalendarManagerMS>(m_kernel, kGTClassCalendarManagerMS);
    IGTCalendarMS* standard = calendars ? calendars->GetStandardCalendar() : nullptr;
    // Infinity is neutral in a minimum. It is what the caller gets when there are no usable links,
    // no link manager or no standard calendar, and its total slack then wins.
    double slack = std::numeric_limits<double>::infinity();
    if (!links || !standard)
        return slack;
    // Working time with a sign: GetWorkBetween is given the earlier moment first, and the result
    // is negated if the two were swapped. A failed call counts as 0.
    const auto workBetween = [standard](double from, double to) {
        double work = 0.0;
        if (from <= to)
            return standard->GetWorkBetween(from, to, work, nullptr) ? work : 0.0;
        return standard->GetWorkBetween(to, from, work, nullptr) ? -work : 0.0;
    };
    for (auto it = links->GetLinksFrom(&task); !it.IsEnd(); it.Next()) {
        const IGTLink& link = *it.GetCurrent();
        const IGTTask* successor = link.GetTo();
        if (!successor)
            continue;
        const SGTLinkTypeInfo* row = GTFindLinkType(link.GetType());
        if (!row)
            continue;
        // The link type decides which end of this task drives the successor and which end of the
        // successor is bound, so the matching pair of early dates is compared.
        const bool fromStart = row->reads == GTLinkEndStart;
        const bool toFinish = row->binds == GTLinkEndFinish;
        const double driving = fromStart ? task.GetEarlyStart() : task.GetEarlyFinish();
        const double driven = toFinish ? successor->GetEarlyFinish() : successor->GetEarlyStart();
        // Three days of working time between the two ends less a lag of one day leave a slack of
        // 2. A lag of four days would give -1, which is held at 0. The tightest link decides.
        slack = std::min(slack, std::max(0.0, workBetween(driving, driven) - link.GetLag()));
    }
    return slack;
}

// Writes one row of the task list. The item is known to have a task, because CollectItems takes no
// others.
void CMSProjectXmlArch::WriteTask(CNewXmlArch& arch, const Item& entry, int number, const std::u16string& outline)
{
    IGTTask& task = *entry.item->GetTask();
    const bool milestone = task.IsMilestone();
    const bool phase = task.IsPhase();
    const double start = task.GetDesignStart();
    // A milestone ends where it starts, and its duration stays 0.
    const double finish = milestone ? start : task.GetDesignFinish();
    double duration = 0.0;
    // A phase's duration is the working time between its start and finish on the standard
    // calendar; it is 0 if that cannot be found.
    if (phase) {
        auto* calendars = Manager<CGTCalendarManagerMS>(m_kernel, kGTClassCalendarManagerMS);
        IGTCalendarMS* standard = calendars ? calendars->GetStandardCalendar() : nullptr;
        if (!standard || !standard->GetWorkBetween(start, task.GetDesignFinish(), duration, nullptr))
            duration = 0.0;
    } else if (!milestone) {
        duration = task.GetDesignDuration();
    }

    OpenContainer(arch, u"Task");
    // The number in the file is used and not the model id, since one task may be written at
    // several places and each needs a UID of its own.
    arch.WriteElement(u"UID", number);
    arch.WriteElement(u"ID", number);
    arch.WriteElement(u"Name", task.GetName());
    const std::u16string note = task.GetNote();
    if (!note.empty())
        arch.WriteCdataElement(u"Notes", note.c_str());
    arch.WriteElement(u"Type", phase ? 1 : 0);
    arch.WriteElement(u"OutlineNumber", outline);
    // Model levels start at 0, so a top task is written as level 1, which leaves 0 for a project's
    // summary.
    arch.WriteElement(u"OutlineLevel", entry.summary ? 0 : entry.item->GetLevel() + 1);
    WriteDate(arch, u"Start", start);
    WriteDate(arch, u"Finish", finish);
    WriteDuration(arch, u"Duration", duration);
    arch.WriteElement(u"DurationFormat", DurationFormatOf(task.GetDurationUnit()));
    WriteDuration(arch, u"Work", duration);
    arch.WriteElement(u"Critical", task.IsCritical() ? 1 : 0);
    // The critical path's own dates; before it ran (slack -1) the design dates stand in.
    const bool computed = task.GetStartSlack() >= 0.0 && task.GetFinishSlack() >= 0.0;
    WriteDate(arch, u"EarlyStart", computed ? task.GetEarlyStart() : start);
    WriteDate(arch, u"EarlyFinish", computed ? task.GetEarlyFinish() : finish);
    WriteDate(arch, u"LateStart", computed ? task.GetLateStart() : start);
    WriteDate(arch, u"LateFinish", computed ? task.GetLateFinish() : finish);
    if (computed) {
        // The smaller of the two slacks is the total, and free slack is capped by it. The cap also
        // replaces the infinity FreeSlackOf may answer, before it is turned into an integer. A
        // total of 2 days and a free slack of half a day are written as 28800 and 7200.
        const double total = std::min(task.GetStartSlack(), task.GetFinishSlack());
        arch.WriteElement(u"FreeSlack", LagTenths(std::min(total, FreeSlackOf(task))));
        arch.WriteElement(u"TotalSlack", LagTenths(total));
    }
    arch.WriteElement(u"Milestone", milestone ? 1 : 0);
    arch.WriteElement(u"FixedCostAccrual", 3);
    // Rounds to the nearest whole percent: 0.456 gives 46.
    arch.WriteElement(u"PercentComplete", static_cast<int>(task.GetComplete() * 100.0 + 0.5));
    arch.WriteElement(u"CalendarUID", -1);
    if (task.HasDeadline())
        WriteDate(arch, u"Deadline", task.GetDeadline());
    // Constraint code 4 goes together with a ConstraintDate, taken from GetStart and not from the
    // design start written above. A phase gets code 0 and no date.
    arch.WriteElement(u"ConstraintType", phase ? 0 : 4);
    if (!phase)
        WriteDate(arch, u"ConstraintDate", task.GetStart());
    if (task.GetBaseCost() > 0.0) {
        OpenContainer(arch, u"Baseline");
        arch.WriteElement(u"Number", 0);
        // MS Project XML stores costs in hundredths.
        arch.WriteElement(u"Cost", task.GetBaseCost() * 100.0);
        arch.WriteEndTag(u"Baseline");
    }
    if (auto* links = Manager<CGTLinkManager>(m_kernel, kGTClassLinkManager)) {
        for (auto it = links->GetLinksTo(&task); !it.IsEnd(); it.Next()) {
            IGTLink& link = *it.GetCurrent();
            IGTTask* from = link.GetFrom();
            // A predecessor that is not among the written tasks has no number, and its link is
            // left out, so no PredecessorUID points at a task the file lacks.
            const auto numbers = from ? m_taskNumbers.find(from->GetID()) : m_taskNumbers.end();
            if (numbers == m_taskNumbers.end())
                continue;
            // A predecessor written under the numbers 3 and 6 yields two PredecessorLink elements,
            // one for each.
            for (int predecessor : numbers->second) {
                OpenContainer(arch, u"PredecessorLink");
                arch.WriteElement(u"PredecessorUID", predecessor);
                arch.WriteElement(u"Type", LinkTypeToXml(link.GetType()));
                arch.WriteElement(u"CrossProject", 0);
                // Tenths of a minute.
                arch.WriteElement(u"LinkLag", LagTenths(link.GetLag()));
                arch.WriteElement(u"LagFormat", DurationFormatOf(link.GetLagUnit()));
                arch.WriteEndTag(u"PredecessorLink");
            }
        }
    }
    arch.WriteEndTag(u"Task");
}

void CMSProjectXmlArch::WriteResources(CNewXmlArch& arch)
{
    auto* resources = Manager<CGTResourceManager>(m_kernel, kGTClassResourceManager);
    // Held to at least 1, because these values are divisors below.
    const double hoursPerDay = std::max(1, PropertyInt(m_kernel, kGTPropHoursPerDay, 8));
    const double hoursPerWeek = std::max(1, PropertyInt(m_kernel, kGTPropHoursPerWeek, 40));
    const double daysPerMonth = std::max(1, PropertyInt(m_kernel, kGTPropDaysPerMonth, 20));
    OpenContainer(arch, u"Resources");
    int id = 1;
    for (auto it = resources ? resources->GetResources() : IteratorT<IGTResource>(); !it.IsEnd(); it.Next(), ++id) {
        IGTResource& resource = *it.GetCurrent();
        const double cost = resource.GetStandardCost();
        const EGTDurationUnit unit = resource.GetStandardCostUnit();
        // The rate is written per hour whatever its unit, while StandardRateFormat keeps the unit.
        // With 8 hours a day, 80 a day becomes 10; with 20 such days a month, 3200 a month becomes
        // 3200 / 160 = 20.
        double perHour = cost;
        switch (unit) {
        case GTDurationMinutes: perHour = cost * 60.0; break;
        case GTDurationHours: perHour = cost; break;
        case GTDurationDays: perHour = cost / hoursPerDay; break;
        case GTDurationWeeks: perHour = cost / hoursPerWeek; break;
        case GTDurationMonths: perHour = cost / (daysPerMonth * hoursPerDay); break;
        }
        OpenContainer(arch, u"Resource");
        // UID is the model id, which the assignments use as ResourceUID. ID is only the running
        // position, counted from 1.
        arch.WriteElement(u"UID", resource.GetID());
        arch.WriteElement(u"ID", id);
        arch.WriteElement(u"Name", resource.GetName());
        arch.WriteElement(u"Type", resource.GetType() == GTResourceWorker ? 1 : 0);
        if (const std::u16string group = resource.GetGroup(); !group.empty())
            arch.WriteElement(u"Group", group);
        arch.WriteElement(u"EmailAddress", resource.GetEMail());
        arch.WriteElement(u"MaxUnits", 1);
        arch.WriteElement(u"StandardRate", perHour);
        arch.WriteElement(u"StandardRateFormat", RateFormatOf(unit));
        arch.WriteElement(u"CalendarUID", resource.GetCalendarInterface() ? CalendarId(resource.GetCalendarInterface()) : -1);
        if (const std::u16string note = resource.GetNote(); !note.empty())
            arch.WriteCdataElement(u"Notes", note.c_str());
        arch.WriteEndTag(u"Resource");
    }
    arch.WriteEndTag(u"Resources");
}

void CMSProjectXmlArch::WriteAssignments(CNewXmlArch& arch)
{
    auto* assignments = Manager<CGTAssignmentManager>(m_kernel, kGTClassAssignmentManager);
    OpenContainer(arch, u"Assignments");
    // The keys are the written tasks, so a lookup also tells whether a task is in the file at all.
    // True means that no assignment has been met for it yet.
    std::unordered_map<const IGTTask*, bool> unassigned;
    for (IGTTask* task : m_writtenTasks)
        unassigned.emplace(task, true);
    // UIDs past the largest assignment id: copies of an assignment under a task's further
    // numbers and the assignments of unassigned tasks take the next ones, in writing order.
    m_nextNullUID = 0;
    // A pass of its own before anything is written: new UIDs given out while the ids are still
    // being read could meet a larger id later on. If the largest id is 40, assignment 12 of a task
    // numbered 3 and 6 is written with the UIDs 12 and 41.
    for (auto it = assignments ? assignments->GetAssignments() : IteratorT<IGTAssignment>(); !it.IsEnd(); it.Next())
        m_nextNullUID = std::max(m_nextNullUID, it.GetCurrent()->GetID());
    for (auto it = assignments ? assignments->GetAssignments() : IteratorT<IGTAssignment>(); !it.IsEnd(); it.Next()) {
        IGTAssignment& assignment = *it.GetCurrent();
        IGTTask* task = assignment.GetTask();
        const auto found = task ? unassigned.find(task) : unassigned.end();
        if (found == unassigned.end())
            continue;
        // Cleared before the milestone test, so the task counts as assigned even where nothing is
        // written for it.
        found->second = false;
        if (task->IsMilestone())
            continue;
        const std::vector<int>& numbers = m_taskNumbers[task->GetID()];
        for (size_t n = 0; n < numbers.size(); ++n)
            WriteAssignment(arch, &assignment, *task, numbers[n], n == 0 ? assignment.GetID() : ++m_nextNullUID);
    }
    // Unassigned tasks in the order they were written, so the UIDs do not depend on memory.
    // A phase's work is its children's: a placeholder of its own would count it twice.
    for (IGTTask* task : m_writtenTasks) {
        if (!unassigned[task] || task->IsMilestone() || task->IsPhase())
            continue;
        // A null assignment makes WriteAssignment write a placeholder with no resource and full
        // units over the task's own dates.
        for (int number : m_taskNumbers[task->GetID()])
            WriteAssignment(arch, nullptr, *task, number, ++m_nextNullUID);
    }
    arch.WriteEndTag(u"Assignments");
}

// Writes one assignment of a task under one of the task's numbers. uid is repeated in the
// assignment's TimephasedData blocks, so they stay tied to this copy of it.
void CMSProjectXmlArch::WriteAssignment(CNewXmlArch& arch, IGTAssignment* assignment, IGTTask& task, int taskNumber,
                                        std::int32_t uid)
{
    IGTResource* resource = assignment ? assignment->GetResource() : nullptr;
    const bool material = resource && resource->GetType() == GTResourceMaterial;
    const double use = assignment ? assignment->GetUse() : 100.0;
    // The task's dates are the starting values, and an assignment can put its own in their place.
    double s = task.GetDesignStart();
    double f = task.GetDesignFinish();
    if (assignment) {
        assignment->GetStart(s);
        assignment->GetFinish(f);
    }

    // The moment the task's completed share of its work is reached on the standard calendar.
    const double complete = std::clamp(task.GetComplete(), 0.0, 1.0);
    // At 0 the point is the task's start and at 1 its finish, both without the calendar. A quarter
    // of a task of 4 days lies one day of work after the start. If the calendar is missing or
    // AddWork fails, the point stays at the start.
    double c = task.GetDesignStart();
    if (complete >= 1.0) {
        c = task.GetDesignFinish();
    } else if (complete > 0.0) {
        auto* calendars = Manager<CGTCalendarManagerMS>(m_kernel, kGTClassCalendarManagerMS);
        IGTCalendarMS* standard = calendars ? calendars->GetStandardCalendar() : nullptr;
        double out = c;
        if (standard && standard->AddWork(c, task.GetDesignDuration() * complete, out, nullptr))
            c = out;
    }

    OpenContainer(arch, u"Assignment");
    arch.WriteElement(u"UID", uid);
    arch.WriteElement(u"TaskUID", taskNumber);
    arch.WriteElement(u"ResourceUID", resource ? resource->GetID() : kNoResourceUID);
    // A person's use is a percentage and is written as a fraction, 50 becoming 0.5; a material's
    // use is a quantity and is written as it is.
    arch.WriteElement(u"Units", material ? use : use * 0.01);
    // Only work that has begun has an actual start.
    if (complete > 0.0)
        WriteDate(arch, u"ActualStart", s);
    WriteDate(arch, u"Start", s);
    WriteDate(arch, u"Finish", f);
    // Stop and Resume are written only if the completed point lies strictly inside the
    // assignment's own dates.
    const bool stopped = s < c && c < f;
    if (stopped) {
        WriteDate(arch, u"Stop", c);
        WriteDate(arch, u"Resume", c);
    }
    // A material's quantity is written as hours, like its timephased amounts.
    double work = assignment && resource ? assignment->GetManHour(GTDurationDays) : task.GetDesignDuration();
    // Durations count in days of 24 hours, so a quantity of 12 becomes half a day and is written
    // as 12 hours.
    if (material)
        work /= 24.0;
    // The completed share is the task's, unless the resource has a calendar and the completed
    // point lies after the assignment's start. Then it is measured on that calendar: 2 days of
    // work done out of 5 give 0.4, whatever the task's percentage. If the calendar gives no answer
    // or no work at all, the task's share stays.
    double r = complete;
    IGTCalendarMS* calendar = resource ? resource->GetCalendarInterface() : nullptr;
    if (resource && !material && calendar && c > s) {
        if (c >= f) {
            r = 1.0;
        } else {
            double done = 0.0;
            double all = 0.0;
            if (calendar->GetWorkBetween(s, c, done, nullptr) && calendar->GetWorkBetween(s, f, all, nullptr) && all > 0.0)
                r = done / all;
        }
    }
    WriteDuration(arch, u"Work", work);
    WriteDuration(arch, u"ActualWork", work * r);
    // Taken as the difference, so that actual and remaining work add up to Work.
    WriteDuration(arch, u"RemainingWork", work - work * r);
    arch.WriteElement(u"PercentWorkComplete", static_cast<int>(r * 100.0 + 0.5));

    if (assignment) {
        // For a stopped assignment the periods before the completed point are written as type 2
        // and those after it as type 1. Nothing sets the type back to 2, so the periods have to
        // come in order of time.
        int type = stopped ? 2 : 1;
        auto writePeriod = [&](int kind, double a, double b, double amount) {
            OpenContainer(arch, u"TimephasedData");
            arch.WriteElement(u"Type", kind);
            arch.WriteElement(u"UID", uid);
            WriteDate(arch, u"Start", a);
            WriteDate(arch, u"Finish", b);
            arch.WriteElement(u"Unit", 2);
            // A material's quantity is written as hours.
            WriteDuration(arch, u"Value", material ? amount / 24.0 : amount);
            arch.WriteEndTag(u"TimephasedData");
        };
        for (auto it = assignment->GetPeriods(); !it.IsEnd(); it.Next()) {
            double a = it.GetCurrent()->start;
            const double b = it.GetCurrent()->end;
            double v = it.GetCurrent()->amount;
            if (c < a) {
                type = 1;
            } else if (type == 2) {
                // A period that starts at the completed point, give or take 1e-6 days (under a
                // tenth of a second), is taken whole as type 1; splitting it would leave a sliver
                // of no real length.
                if (std::fabs(c - a) <= 1e-6) {
                    type = 1;
                } else if (a < c && c < b) {
                    // Splits the amount evenly over the period. For a period from 10 to 14 with an
                    // amount of 8 and the completed point at 11, the part is 8 * 1 / 4 = 2,
                    // written as type 2; the remaining 6 follow from 11 to 14 as type 1.
                    const double part = v * (c - a) / (b - a);
                    writePeriod(2, a, c, part);
                    v -= part;
                    a = c;
                    type = 1;
                }
            }
            writePeriod(type, a, b, v);
        }
    }
    arch.WriteEndTag(u"Assignment");
}
