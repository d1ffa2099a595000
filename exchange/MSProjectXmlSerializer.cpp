#include "exchange/MSProjectXmlSerializer.h"

#include "format/NBFormatManager.h"
#include "exchange/MSProjectTags.h"
#include "exchange/NewParamCell.h"
#include "exchange/NewXmlArch.h"
#include "exchange/TagTable.h"
#include "kernel/QNAssert.h"
#include "kernel/QNKernel.h"
#include "kernel/QNNumber.h"
#include "kernel/QNProgress.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNText.h"
#include "kernel/QNUpdateBracket.h"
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
#include "model/GTTaskManager.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace {

// LinkLag counts tenths of a minute: this many make a day of 24 hours.
constexpr double kLagPerDay = 14400.0;
// LagFormat of a lag given as a percentage of the predecessor's duration.
constexpr int kLagFormatPercent = 19;
// Longest currency symbol taken from a file.
constexpr size_t kMaxCurrencySymbol = 16;

// The model's duration unit of an MS Project duration or lag format.
int UnitOfFormat(int format)
{
    switch (format) {
    case 3:
    case 35:
        return GTDurationMinutes;
    case 5:
    case 37:
        return GTDurationHours;
    case 9:
    case 41:
        return GTDurationWeeks;
    case 11:
    case 43:
        return GTDurationMonths;
    default:
        return GTDurationDays;
    }
}

// MS Project's link type to the model's; a code no type has reads as finish-to-start.
int LinkTypeFromXml(int type)
{
    const SGTLinkTypeInfo* link = GTFindLinkTypeByMsProjectCode(type);
    return link ? link->type : GTLinkFinishStart;
}

// Whether an outline number reads: whole numbers of an int joined by dots ("1.2", "1.2.").
bool OutlineNumberReads(const std::u16string& number)
{
    size_t pos = 0;
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    while (pos < number.size() && blank(number[pos]))
        ++pos;
    size_t end = number.size();
    while (end > pos && blank(number[end - 1]))
        --end;
    while (end > pos && number[end - 1] == u'.')
        --end;
    if (pos == end)
        return false;
    long long component = -1;
    for (; pos < end; ++pos) {
        const char16_t c = number[pos];
        if (c == u'.') {
            if (component < 0)
                return false;
            component = -1;
        } else if (c >= u'0' && c <= u'9') {
            component = (component < 0 ? 0 : component) * 10 + (c - u'0');
            if (component > INT32_MAX)
                return false;
        } else {
            return false;
        }
    }
    return component >= 0;
}

// The components of an outline number ("1.2.3" and "1.2.3." are 3 deep).
long long OutlineNumberDepth(const std::u16string& number)
{
    long long depth = 0;
    bool inComponent = false;
    for (const char16_t c : number) {
        if (c == u'.') {
            inComponent = false;
        } else if (c != u' ' && c != u'\t' && c != u'\n' && !inComponent) {
            inComponent = true;
            ++depth;
        }
    }
    return depth;
}

template <class T>
T* Manager(CQNKernel& kernel, nb_ClassID id)
{
    CQNObjectManager_RTTITyped* objects = kernel.GetObjectManager();
    return objects ? dynamic_cast<T*>(objects->GetManagerObject(id)) : nullptr;
}

// The children of each owner element: emptied when the owner starts.
constexpr std::initializer_list<const char16_t*> kTaskCells = {
    u"UID", u"ID", u"Name", u"Notes", u"IsNull", u"Type", u"OutlineNumber", u"OutlineLevel", u"Start",
    u"Finish", u"ConstraintDate", u"ConstraintType", u"Duration", u"DurationFormat", u"ActualStart",
    u"Milestone", u"FixedCostAccrual", u"PercentComplete", u"CalendarUID", u"ActualDuration", u"Deadline",
    u"Unit", u"Value"};
constexpr std::initializer_list<const char16_t*> kLinkCells = {u"PredecessorUID", u"Type", u"CrossProject",
                                                               u"LinkLag", u"LagFormat"};
constexpr std::initializer_list<const char16_t*> kBaselineCells = {u"Number", u"Cost"};
constexpr std::initializer_list<const char16_t*> kResourceCells = {
    u"UID", u"ID", u"Name", u"IsNull", u"Type", u"EmailAddress", u"MaxUnits", u"StandardRate",
    u"StandardRateFormat", u"CalendarUID", u"Notes", u"Group"};
constexpr std::initializer_list<const char16_t*> kAssignmentCells = {u"UID", u"TaskUID", u"ResourceUID", u"Units",
                                                                     u"Work"};
constexpr std::initializer_list<const char16_t*> kCalendarCells = {u"UID", u"Name", u"IsBaseCalendar",
                                                                   u"BaseCalendarUID"};
constexpr std::initializer_list<const char16_t*> kWeekDayCells = {u"DayType", u"DayWorking", u"FromDate",
                                                                  u"ToDate"};
constexpr std::initializer_list<const char16_t*> kWorkingTimeCells = {u"FromTime", u"ToTime"};

// What a schedule computes from the plan, which the import computes anew rather than keeps:
// passing over these leaves nothing of the plan out. (An assignment's timephased data, its
// work per period, is read only for the splits it shows.)
constexpr std::string_view kDerivedElements[] = {
    "Task/Critical", "Task/EarlyStart", "Task/EarlyFinish", "Task/LateStart", "Task/LateFinish", "Task/FreeSlack",
    "Task/TotalSlack", "Task/Work", "Assignment/Start", "Assignment/Finish", "Assignment/ActualStart",
    "Assignment/ActualWork", "Assignment/RemainingWork", "Assignment/PercentWorkComplete", "Assignment/Resume",
    "Assignment/Stop"};

// What MS Project writes beside the plan that says nothing the workspace lacks: values it
// computes from the plan (costs, work, earned value, variances, slack, summary flags), the
// other program's bookkeeping and display settings. Keyed by element name, for any owner.
constexpr std::string_view kRecomputedNames[] = {
    "ACWP", "AccrueAt", "ActualCost", "ActualOvertimeCost", "ActualOvertimeWork", "ActualWork", "BCWP", "BCWS",
    "BudgetCost", "BudgetWork", "CV", "CanLevel", "Confirmed", "Cost", "CostVariance", "CreateDate", "CreationDate",
    "DisplayAsSummary", "EarnedValueMethod", "EffortDriven", "Estimated", "FinishSlack", "FinishVariance",
    "FixedMaterial", "FreeformDurationFormat", "GUID", "HasFixedRateUnits", "IsBaselineCalendar", "IsBudget",
    "IsCostResource", "IsEnterprise", "IsPublished", "LevelAssignments", "LevelingCanSplit", "LevelingDelayFormat",
    "LinkedFields", "ManualDuration", "ManualFinish", "ManualStart", "OverAllocated", "Overallocated",
    "OvertimeCost", "OvertimeRateFormat", "PeakUnits", "PercentWorkComplete", "RateScale", "Rates", "RegularWork",
    "RemainingCost", "RemainingDuration", "RemainingOvertimeCost", "RemainingOvertimeWork", "RemainingWork",
    "ResponsePending", "ResumeValid", "SV", "StartSlack", "StartVariance", "Summary", "UpdateNeeded", "VAC", "WBS",
    "Work", "WorkVariance", "Milestone",
    // How the other program draws and schedules what arrives: bars, roll-ups, a recurring
    // task's pattern (its occurrences arrive as its children), manual scheduling.
    "HideBar", "Rollup", "Recurring", "Manual"};
// Settings that lose nothing while they hold MS Project's default ("Owner/Name", value).
constexpr std::pair<std::string_view, std::string_view> kDefaultSettings[] = {
    {"Task/Priority", "500"}, {"Task/ExternalTask", "0"}, {"Task/IsSubproject", "0"},
    {"Task/IsSubprojectReadOnly", "0"}, {"Task/FixedCost", "0"}, {"Task/LevelingDelay", "0"},
    {"Task/IgnoreResourceCalendar", "0"}, {"Task/PhysicalPercentComplete", "0"}, {"Task/Active", "1"},
    {"Task/CommitmentType", "0"}, {"Task/OvertimeWork", "PT0H0M0S"}, {"Resource/OvertimeRate", "0"},
    {"Resource/CostPerUse", "0"},
    {"Resource/IsGeneric", "0"}, {"Resource/IsInactive", "0"}, {"Resource/WorkGroup", "0"},
    {"Resource/BookingType", "0"}, {"Resource/OvertimeWork", "PT0H0M0S"},
    {"Assignment/Delay", "0"}, {"Assignment/LevelingDelay", "0"}, {"Assignment/WorkContour", "0"},
    {"Assignment/CostRateTable", "0"}, {"Assignment/BookingType", "0"}, {"Assignment/OvertimeWork", "PT0H0M0S"},
    {"Project/ScheduleFromStart", "1"}};

// A number compares by its value ("0.00" is "0"), anything else as it stands.
bool SameValue(std::string_view text, std::string_view value)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    if (text == value)
        return true;
    double a = 0.0;
    double b = 0.0;
    const auto [endA, errorA] = std::from_chars(text.data(), text.data() + text.size(), a);
    const auto [endB, errorB] = std::from_chars(value.data(), value.data() + value.size(), b);
    return errorA == std::errc() && errorB == std::errc() && endA == text.data() + text.size() &&
           endB == value.data() + value.size() && a == b;
}

// The kinds of timephased data that hold an assignment's work: remaining and actual.
constexpr int kTimephasedRemainingWork = 1;
constexpr int kTimephasedActualWork = 2;

// The log names this many tasks or resources per kind of element left out, and this many
// unread values one by one (the rest are counted).
constexpr size_t kNamedOwners = 3;
constexpr long long kLoggedUnreadValues = 100;

// A note's line ends as the model keeps them (CR LF).
std::u16string NoteText(const std::u16string& note)
{
    std::u16string text;
    text.reserve(note.size() + note.size() / 16);
    for (size_t i = 0; i < note.size(); ++i) {
        const char16_t c = note[i];
        if (c == u'\n' && (i == 0 || note[i - 1] != u'\r'))
            text += u'\r';
        text += c;
    }
    return text;
}

std::u16string CellText(CNewXmlArch& archive, const char16_t* name)
{
    const CNewParamCell* cell = archive.GetValueCell(name);
    if (!cell || !cell->HasContent())
        return {};
    std::u16string text = cell->GetText();
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    size_t first = 0;
    while (first < text.size() && blank(text[first]))
        ++first;
    return text.substr(first);
}

} // namespace

CMSProjectXmlSerializer::CMSProjectXmlSerializer() = default;
CMSProjectXmlSerializer::~CMSProjectXmlSerializer() = default;

// --- the run ---

bool CMSProjectXmlSerializer::Import(CNewXmlArch& archive, CQNKernel& kernel, INBFormatManager* formatManager,
                                     CTagTable& table)
{
    if (!archive.IsReading() || archive.IsParsing() || table.GetBucketCount() == 0)
        return false;
    // Only the outermost update can be cancelled whole.
    if (!QN_ASSERT(kernel.GetUpdateCount() == 0))
        return false;
    m_kernel = &kernel;
    m_format = formatManager;
    m_projects = Manager<IGTProjectManager>(kernel, kGTClassProjectManager);
    m_resources = Manager<IGTResourceManager>(kernel, kGTClassResourceManager);
    m_assignments = Manager<IGTAssignmentManager>(kernel, kGTClassAssignmentManager);
    m_calendars = Manager<IGTCalendarManagerMS>(kernel, kGTClassCalendarManagerMS);
    m_links = Manager<IGTLinkManager>(kernel, kGTClassLinkManager);
    if (!m_projects || !m_resources || !m_assignments || !m_calendars || !m_links)
        return false;

    table.SetSerializer(this);
    BeginImport();
    bool kept = false;
    {
        CQNUpdateBracket<CQNKernel> update(kernel);
        // An import files no undo step: the workspace's history ends at it (into an empty
        // workspace undoing it would only empty it again). Recorded, every object it makes,
        // the views' rows and bars among them, would keep a second copy of its record.
        if (CQNStateUndoManager* undo = kernel.GetUndoManager())
            undo->CommitWithoutHistory();
        archive.SetHandler(&table);
        archive.SetUnusedElementFilter([this, &archive](std::string_view key, std::string_view text, bool children) {
            return NothingLost(archive, key, text, children);
        });
        const int error = archive.Parse();
        archive.SetUnusedElementFilter({});
        if (error == CNewXmlArch::kErrNone && !m_refused)
            RefuseForeignRoot(archive);
        if (error == CNewXmlArch::kErrNone && !m_refused) {
            FinishImport(archive);
            // The update's end fills the views, where an import's heap peaks: the lookup
            // tables are done with by then.
            ReleaseTables();
            update.End();
            kept = true;
        } else {
            update.Cancel();
        }
    }
    table.SetSerializer(nullptr);
    if (!kept)
        m_project = nullptr;
    m_kernel = nullptr;
    m_format = nullptr;
    return kept;
}

void CMSProjectXmlSerializer::ReleaseTables()
{
    m_levels = {};
    m_tasks = {};
    m_resourceMap = {};
    m_calendarMap = {};
    m_linkRecords = {};
    m_taskLinks = {};
    m_pendingBases = {};
    m_pendingCalendars = {};
}

void CMSProjectXmlSerializer::BeginImport()
{
    m_project = nullptr;
    m_workspaceWasEmpty = m_projects->GetProjectCount() == 0;
    m_levels.clear();
    m_baseCost.Unset();
    m_hasTimephased = false;
    m_inAssignment = false;
    m_tasks.clear();
    m_resourceMap.clear();
    m_calendarMap.clear();
    m_linkRecords.clear();
    m_taskLinks.clear();
    m_workingTimes.clear();
    m_weekDays.clear();
    m_pendingBases.clear();
    m_pendingCalendars.clear();
    m_projectCalendarUID = -1;
    m_exceptedDays = 0;
    m_refused = false;
    m_skippedLinks = 0;
    m_leftOut.clear();
    m_unread.clear();
    m_unreadValues = 0;
    m_currencyDigits.reset();
    m_currencySymbol.reset();
    m_costFormat.reset();
}

void CMSProjectXmlSerializer::SkipLink(CNewXmlArch& archive, const LinkRecord& record, const char16_t* why)
{
    ++m_skippedLinks;
    const std::u16string successor = record.successor ? record.successor->GetName() : std::u16string(u"?");
    const std::u16string text = u"The link from the task of UID " +
                                qn::AsciiToUtf16(qn::FormatInt(record.predecessorUID)) + u" to \"" + successor +
                                u"\" was skipped: " + why;
    archive.LogNotice(text.c_str());
}

long long CMSProjectXmlSerializer::GetLeftOutElementCount() const
{
    long long count = 0;
    for (const auto& [kind, leftOut] : m_leftOut)
        count += leftOut.count;
    return count;
}

void CMSProjectXmlSerializer::SetUnreadInstead(std::u16string_view element, std::u16string_view instead)
{
    for (UnreadValue& value : m_unread)
        if (value.element == element)
            value.instead = instead;
}

void CMSProjectXmlSerializer::NoteLeftOut(CNewXmlArch& archive, std::u16string_view ownerKind,
                                          const std::u16string& owner)
{
    NoteSkipped(archive, ownerKind, owner);
    for (const UnreadValue& value : m_unread) {
        if (++m_unreadValues > kLoggedUnreadValues)
            continue;
        std::u16string text = u"<" + value.element + u"> \"" + value.text + u"\"";
        if (!ownerKind.empty())
            text += u" of the " + std::u16string(ownerKind) + u" \"" + owner + u"\"";
        text += u" could not be read: " + value.instead + u".";
        archive.LogNotice(text.c_str());
    }
    m_unread.clear();
}

void CMSProjectXmlSerializer::CountLeftOut(LeftOutKind& leftOut, long long count, const std::u16string* owner)
{
    leftOut.count += count;
    if (!owner || std::find(leftOut.owners.begin(), leftOut.owners.end(), *owner) != leftOut.owners.end())
        return;
    if (leftOut.owners.size() < kNamedOwners)
        leftOut.owners.push_back(*owner);
    else
        leftOut.moreOwners = true;
}

bool CMSProjectXmlSerializer::NothingLost(CNewXmlArch& archive, std::string_view key, std::string_view text,
                                          bool hasChildren) const
{
    if (std::find(std::begin(kDerivedElements), std::end(kDerivedElements), key) != std::end(kDerivedElements))
        return true;
    const size_t slash = key.find('/');
    const std::string_view owner = key.substr(0, slash);
    const std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
    if (std::find(std::begin(kRecomputedNames), std::end(kRecomputedNames), name) != std::end(kRecomputedNames))
        return true;
    for (const auto& [setting, value] : kDefaultSettings)
        if (setting == key)
            return !hasChildren && SameValue(text, value);
    // The project's own elements are the other program's settings and views; its
    // definitions of custom fields say nothing until a task or resource holds a value.
    if (owner == "Project")
        return true;
    if (key == "Resource/Initials" && !hasChildren) {
        // MS Project's initials are the name's first letter unless someone typed others.
        const std::u16string resource = CellText(archive, u"Name");
        const std::u16string initials = qn::Utf8ToUtf16(std::string(text));
        return !resource.empty() && initials.size() == 1 && initials[0] == resource[0];
    }
    return false;
}

void CMSProjectXmlSerializer::NoteSkipped(CNewXmlArch& archive, std::u16string_view ownerKind,
                                          const std::u16string& owner)
{
    for (const auto& [kind, count] : archive.TakeSkippedElements()) {
        if (NothingLost(archive, kind, {}, false))
            continue;
        CountLeftOut(m_leftOut[kind], count, ownerKind.empty() ? nullptr : &owner);
    }
}

void CMSProjectXmlSerializer::NoteSplits(const std::u16string& task)
{
    // The model keeps a task as one piece: its work runs on through the gap, so its finish
    // can come earlier than the file's.
    LeftOutKind& leftOut = m_leftOut["Task split"];
    leftOut.label = u"splits of a task (its work stops and resumes later; the task was made one piece)";
    CountLeftOut(leftOut, m_splits, &task);
}

void CMSProjectXmlSerializer::LogLeftOut(CNewXmlArch& archive)
{
    // What lay outside every task, resource, assignment and calendar: the project's own.
    NoteLeftOut(archive, {}, {});
    if (m_unreadValues > kLoggedUnreadValues)
        archive.LogNotice((qn::AsciiToUtf16(qn::FormatInt(m_unreadValues - kLoggedUnreadValues)) +
                           u" more values could not be read.").c_str());
    for (const auto& [kind, leftOut] : m_leftOut) {
        const std::u16string what = leftOut.label.empty() ? u"<" + qn::Utf8ToUtf16(kind) + u">" : leftOut.label;
        std::u16string text = u"Left out (the workspace has no place for it): " + what + u", " +
                              qn::AsciiToUtf16(qn::FormatInt(leftOut.count)) +
                              (leftOut.count == 1 ? u" time" : u" times");
        for (size_t i = 0; i < leftOut.owners.size(); ++i)
            text += (i == 0 ? u", in \"" : u", \"") + leftOut.owners[i] + u"\"";
        if (leftOut.moreOwners)
            text += u" and more";
        archive.LogNotice((text + u".").c_str());
    }
}

void CMSProjectXmlSerializer::FinishImport(CNewXmlArch& archive)
{
    LogUnresolvedCalendars();
    LogLeftOut(archive);
    IQNProgress* progress = archive.GetProgress();
    // The links are the import's own share of the build; the schedule follows at the update's end.
    const auto steps = static_cast<std::int64_t>(m_linkRecords.size()) + 1;
    std::int64_t step = 0;
    for (const LinkRecord& record : m_linkRecords) {
        if (progress && step % 1024 == 0)
            progress->Report(EQNLoadStage::Build, step, steps);
        ++step;
        const auto found = m_tasks.find(record.predecessorUID);
        if (!record.successor)
            continue;
        if (found == m_tasks.end()) {
            SkipLink(archive, record, u"the file holds no such task.");
            continue;
        }
        IGTTask* predecessor = found->second;
        // The lag arrives as working time: tenths of a minute are days of 24 hours of work
        // already, so it is stored as it is; the format only chooses the unit it is shown in.
        double lag = record.lag / kLagPerDay;
        int unit = UnitOfFormat(record.lagFormat);
        if (record.lagFormat == kLagFormatPercent) {
            lag = predecessor->GetDesignDuration() * record.lag * 0.01;
            unit = predecessor->GetDurationUnit();
        }
        if (!std::isfinite(lag)) {
            SkipLink(archive, record, u"its lag is not a number.");
            continue;
        }
        if (predecessor == record.successor) {
            SkipLink(archive, record, u"a task cannot follow itself.");
            continue;
        }
        switch (m_links->AddLink(predecessor, record.successor, record.type, lag, unit, false)) {
        case GTLinkValid:
            break;
        case GTLinkCycle:
            SkipLink(archive, record, u"it would close a cycle or link a task with its own summary task.");
            break;
        case GTLinkExists:
            SkipLink(archive, record, u"the two tasks are linked already.");
            break;
        default:
            SkipLink(archive, record, u"the two tasks cannot be linked.");
            break;
        }
    }
    if (progress)
        progress->Report(EQNLoadStage::Build, steps - 1, steps);

    if (m_format && m_workspaceWasEmpty && (m_currencyDigits || m_currencySymbol || m_costFormat)) {
        m_format->BeginChange();
        if (m_currencyDigits)
            m_format->SetCurrencyDigits(*m_currencyDigits);
        if (m_currencySymbol)
            m_format->SetCurrencySymbol(*m_currencySymbol);
        if (m_costFormat)
            m_format->SetCostFormat(*m_costFormat);
        m_format->EndChange();
    }

    if (m_project) {
        // Without tasks nothing moves the summary task to the file's start: it would keep the
        // moment the project was made.
        IGTTask* summary = m_project->GetSummaryTask();
        IGTTreeItem* root = summary ? summary->GetTreeItem() : nullptr;
        if (root && root->GetChildCount() == 0)
            summary->SetStart(m_project->GetStart());
        // The tasks made ask for the critical path: it runs once, when the import's update
        // ends, after every task has been scheduled with its links.
    }
}

IGTProject* CMSProjectXmlSerializer::EnsureProject()
{
    if (!m_project && m_projects)
        m_project = m_projects->AddProject();
    return m_project;
}

void CMSProjectXmlSerializer::RefuseForeignRoot(CNewXmlArch& archive)
{
    const std::string& root = archive.GetRootName();
    const std::string& space = archive.GetRootNamespace();
    // MS Project writes its own namespace (with a version suffix in some releases) or none.
    constexpr std::string_view kProjectNamespace = "http://schemas.microsoft.com/project";
    if (root == "Project" && (space.empty() || space.starts_with(kProjectNamespace)))
        return;
    std::u16string text = u"The file is not an MS Project XML file: its outermost element is <" +
                          qn::Utf8ToUtf16(root) + u">";
    if (root == "Project")
        text += u" of the namespace \"" + qn::Utf8ToUtf16(space) + u"\"";
    Refuse(archive, text + u".");
}

void CMSProjectXmlSerializer::Refuse(CNewXmlArch& archive, const std::u16string& text)
{
    if (m_refused)
        return;
    m_refused = true;
    archive.LogError(text.c_str());
    archive.StopParser();
}

template <typename Holder>
void CMSProjectXmlSerializer::ReadValue(CNewXmlArch& archive, const char16_t* name, Holder& holder, bool clear)
{
    holder.Unset();
    CNewParamCell* cell = archive.GetValueCell(name);
    if (!cell)
        return;
    if (cell->HasContent() && !holder.Read(cell->GetText())) {
        constexpr size_t kShownText = 60;
        std::u16string text = CellText(archive, name);
        if (text.size() > kShownText)
            text = text.substr(0, kShownText) + u"...";
        m_unread.push_back({name, std::move(text), u"the default was taken"});
    }
    if (clear)
        cell->Clear();
}

void CMSProjectXmlSerializer::ClearCells(CNewXmlArch& archive, std::initializer_list<const char16_t*> names)
{
    for (const char16_t* name : names)
        if (CNewParamCell* cell = archive.GetValueCell(name))
            cell->Clear();
}

std::optional<std::u16string> CMSProjectXmlSerializer::ReadNote(CNewXmlArch& archive)
{
    const CNewParamCell* cell = archive.GetValueCell(u"Notes");
    if (!cell)
        return std::nullopt;
    const std::u16string& text = cell->GetText();
    const CXMLCdataBlock& cdata = cell->GetCdata();
    if (!cdata.IsSet())
        return text.empty() ? std::nullopt : std::optional<std::u16string>(text);
    // Blanks around a CDATA section are the file's layout, not the note.
    const bool blankText = std::all_of(text.begin(), text.end(), [](char16_t c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
    });
    return blankText ? cdata.GetText() : text + cdata.GetText();
}

// --- project values ---

void CMSProjectXmlSerializer::OnProjectValue(CNewXmlArch& archive, int valueId)
{
    IGTProject* project = EnsureProject();
    const char16_t* element = nullptr;
    switch (valueId) {
    case CMSProjectTags::kValueAuthor: element = u"Author"; break;
    case CMSProjectTags::kValueCalendarUID: element = u"CalendarUID"; break;
    case CMSProjectTags::kValueCompany: element = u"Company"; break;
    case CMSProjectTags::kValueCurrencyDigits: element = u"CurrencyDigits"; break;
    case CMSProjectTags::kValueCurrencySymbol: element = u"CurrencySymbol"; break;
    case CMSProjectTags::kValueCurrencySymbolPosition: element = u"CurrencySymbolPosition"; break;
    case CMSProjectTags::kValueFinishDate: element = u"FinishDate"; break;
    case CMSProjectTags::kValueStartDate: element = u"StartDate"; break;
    case CMSProjectTags::kValueTitle: element = u"Title"; break;
    default: return; // days per month, minutes per day and week: read, not applied
    }
    const CNewParamCell* cell = archive.GetValueCell(element);
    if (!project || !cell || !cell->HasContent())
        return;
    const std::u16string& text = cell->GetText();
    switch (valueId) {
    case CMSProjectTags::kValueAuthor:
        project->SetAuthor(text);
        break;
    case CMSProjectTags::kValueCompany:
        project->SetCompany(text);
        break;
    case CMSProjectTags::kValueTitle:
        project->SetName(text);
        break;
    case CMSProjectTags::kValueCalendarUID: {
        CPropInt uid(-1);
        uid.Read(text);
        m_projectCalendarUID = uid.Get();
        break;
    }
    case CMSProjectTags::kValueCurrencyDigits: {
        CPropInt digits;
        if (digits.Read(text) && digits.Get() >= 0 && digits.Get() <= CNBFormatManager::kMaxCurrencyDigits)
            m_currencyDigits = digits.Get();
        break;
    }
    case CMSProjectTags::kValueCurrencySymbol:
        if (text.size() <= kMaxCurrencySymbol)
            m_currencySymbol = text;
        break;
    case CMSProjectTags::kValueCurrencySymbolPosition: {
        CPropInt position;
        position.Read(text);
        m_costFormat = position.Get() >= 0 && position.Get() <= 3 ? position.Get() : 0;
        break;
    }
    case CMSProjectTags::kValueStartDate:
    case CMSProjectTags::kValueFinishDate: {
        CPropDate date;
        if (date.Read(text)) {
            if (valueId == CMSProjectTags::kValueStartDate)
                project->SetStart(date.Get());
            else
                project->SetFinish(date.Get());
        }
        break;
    }
    default:
        break;
    }
}

// --- tasks and links ---

void CMSProjectXmlSerializer::OnTaskStart(CNewXmlArch& archive, const char16_t*)
{
    NoteSkipped(archive, {}, {}); // the project's, passed over before this element
    m_baseCost.Unset();
    m_hasTimephased = false;
    m_taskLinks.clear();
    ClearCells(archive, kTaskCells);
    ClearCells(archive, kBaselineCells);
}

void CMSProjectXmlSerializer::OnTimephasedDataStart(CNewXmlArch& archive, const char16_t* name)
{
    if (m_inAssignment) {
        ClearCells(archive, {u"Type", u"Value"});
        return;
    }
    // The first TimephasedData of a task is read; later ones are skipped whole.
    if (m_hasTimephased)
        archive.DropElement(name);
    m_hasTimephased = true;
}

void CMSProjectXmlSerializer::OnTimephasedDataEnd(CNewXmlArch& archive, const char16_t*)
{
    // An assignment's work periods come in order: a period without work between two with
    // work is a split of its task.
    if (!m_inAssignment)
        return;
    const CNewParamCell* typeCell = archive.GetValueCell(u"Type");
    const CNewParamCell* valueCell = archive.GetValueCell(u"Value");
    CPropInt type;
    CPropDuration work;
    if (!typeCell || !typeCell->HasContent() || !type.Read(typeCell->GetText()) || !valueCell ||
        !valueCell->HasContent() || !work.Read(valueCell->GetText()))
        return;
    if (type.Get() != kTimephasedRemainingWork && type.Get() != kTimephasedActualWork)
        return;
    if (work.Get() > 0.0) {
        if (m_workStopped)
            ++m_splits;
        m_workStarted = true;
        m_workStopped = false;
    } else if (m_workStarted) {
        m_workStopped = true;
    }
}

void CMSProjectXmlSerializer::OnBaselineStart(CNewXmlArch& archive, const char16_t*)
{
    ClearCells(archive, kBaselineCells);
}

void CMSProjectXmlSerializer::OnBaselineEnd(CNewXmlArch& archive, const char16_t*)
{
    CPropInt number;
    // Costs are hundredths of the currency; read whole, cents included.
    CPropDouble cost;
    ReadValue(archive, u"Number", number, true);
    ReadValue(archive, u"Cost", cost, true);
    if (number.IsSet() && number.Get() == 0 && cost.IsSet())
        m_baseCost.Set(cost.Get() * 0.01);
}

void CMSProjectXmlSerializer::OnPredecessorLinkStart(CNewXmlArch& archive, const char16_t*)
{
    ClearCells(archive, kLinkCells);
}

void CMSProjectXmlSerializer::OnPredecessorLinkEnd(CNewXmlArch& archive, const char16_t*)
{
    CPropInt predecessor(0);
    CPropInt type(1);
    CPropDouble lag(0.0);
    CPropInt lagFormat(7);
    ReadValue(archive, u"PredecessorUID", predecessor);
    ReadValue(archive, u"Type", type);
    ReadValue(archive, u"LinkLag", lag);
    ReadValue(archive, u"LagFormat", lagFormat);
    LinkRecord record;
    record.predecessorUID = predecessor.Get();
    record.lag = lag.Get();
    record.lagFormat = lagFormat.Get();
    record.type = LinkTypeFromXml(type.Get());
    // The successor is the enclosing task, known once it is made.
    m_taskLinks.push_back(record);
}

bool CMSProjectXmlSerializer::FindParentByOutlineNumber(const std::u16string& number, IGTTask*& parent,
                                                        int& position, int& parentLevel) const
{
    parentLevel = -1;
    IGTTreeItemManager* tree = m_project->GetTreeItemManager();
    IGTTreeItem* item = tree ? tree->GetRootItem() : nullptr;
    if (!item)
        return false;
    // Each component but the last picks a child; the last is the position under the item
    // reached. A component that does not exist ends the walk where it stands.
    size_t pos = 0;
    long long last = 0;
    while (true) {
        while (pos < number.size() && (number[pos] == u' ' || number[pos] == u'\t' || number[pos] == u'\n'))
            ++pos;
        size_t end = pos;
        if (end < number.size() && (number[end] == u'-' || number[end] == u'+'))
            ++end;
        while (end < number.size() && number[end] >= u'0' && number[end] <= u'9')
            ++end;
        CPropInt component;
        if (end == pos || !component.Read(std::u16string_view(number).substr(pos, end - pos)))
            return false;
        last = component.Get();
        pos = end;
        if (pos >= number.size() || number[pos] != u'.')
            break; // the last component
        while (pos < number.size() && number[pos] == u'.')
            ++pos;
        if (pos >= number.size())
            break; // a trailing dot ends the number ("1." is "1")
        if (last < 1 || item->GetChildCount() < last)
            break;
        item = item->GetChild(static_cast<std::int32_t>(last - 1));
        if (!item)
            return false;
        ++parentLevel;
    }
    parent = item->GetTask();
    position = last < 0 ? 0 : static_cast<int>(last - 1);
    return parent != nullptr;
}

void CMSProjectXmlSerializer::RecordLevel(IGTTask& task, int level)
{
    if (level < 0)
        return;
    const auto index = static_cast<size_t>(level);
    // Deeper entries belonged to an earlier branch: a later deeper task must not go under them.
    if (index < m_levels.size()) {
        m_levels.resize(index + 1);
        m_levels[index] = &task;
    } else if (index == m_levels.size()) {
        m_levels.push_back(&task);
    }
}

void CMSProjectXmlSerializer::OnTaskEnd(CNewXmlArch& archive, const char16_t*)
{
    std::u16string name;
    ReadTask(archive, name);
    NoteLeftOut(archive, u"task", name);
}

void CMSProjectXmlSerializer::ReadTask(CNewXmlArch& archive, std::u16string& owner)
{
    IGTProject* project = EnsureProject();
    std::vector<LinkRecord> links = std::move(m_taskLinks);
    m_taskLinks.clear();
    if (!project)
        return;
    IGTTreeItemManager* tree = project->GetTreeItemManager();
    IGTTreeItem* root = tree ? tree->GetRootItem() : nullptr;
    IGTTask* summary = root ? root->GetTask() : nullptr;
    if (!summary)
        return;

    CPropInt uid;
    CPropInt isNull(0);
    CPropString name(u"Task");
    CPropDate start(project->GetStart());
    CPropDate actualStart(0.0);
    CPropDate constraintDate(project->GetStart());
    CPropInt constraintType(0);
    CPropDuration duration(0.0);
    CPropInt durationFormat(7);
    CPropString outlineNumber;
    CPropInt outlineLevel(0);
    CPropInt milestone(0);
    CPropDouble percentComplete(0.0);
    CPropDate deadline;
    ReadValue(archive, u"UID", uid);
    ReadValue(archive, u"IsNull", isNull);
    ReadValue(archive, u"Name", name);
    const std::optional<std::u16string> note = ReadNote(archive);
    owner = name.Get();
    ReadValue(archive, u"Start", start);
    ReadValue(archive, u"ActualStart", actualStart);
    const bool constraintDateUnread = !CellText(archive, u"ConstraintDate").empty();
    ReadValue(archive, u"ConstraintDate", constraintDate, true);
    ReadValue(archive, u"ConstraintType", constraintType, true);
    const std::u16string durationText = CellText(archive, u"Duration");
    ReadValue(archive, u"Duration", duration);
    // A duration without its "PT" reads as 0 (the file's form): a task would silently lose
    // its length.
    if (duration.IsSet() && !durationText.starts_with(u"PT")) {
        duration.Unset();
        m_unread.push_back({u"Duration", durationText, {}});
    }
    const bool durationUnread = !durationText.empty() && !duration.IsSet();
    ReadValue(archive, u"DurationFormat", durationFormat);
    ReadValue(archive, u"OutlineNumber", outlineNumber, true);
    ReadValue(archive, u"OutlineLevel", outlineLevel, true);
    ReadValue(archive, u"Milestone", milestone);
    ReadValue(archive, u"PercentComplete", percentComplete);
    ReadValue(archive, u"Deadline", deadline, true);

    if (isNull.Get() != 0)
        return;

    IGTTask* parent = summary;
    int parentLevel = -1;
    int position = -1;
    // UID 0 is MS Project's project summary task: the project's own summary stands for it.
    if (uid.IsSet() && uid.Get() == 0)
        return;
    // The level decides where a number of another depth disagrees with it ("1.1" at level 1).
    const bool numberReads = outlineNumber.IsSet() && OutlineNumberReads(outlineNumber.Get());
    const bool byNumber = numberReads && (!outlineLevel.IsSet() || outlineLevel.Get() < 1 ||
                                          OutlineNumberDepth(outlineNumber.Get()) == outlineLevel.Get());
    bool byLevel = !byNumber;
    if (outlineNumber.IsSet() &&
        (!numberReads || (byNumber && !FindParentByOutlineNumber(outlineNumber.Get(), parent, position, parentLevel)))) {
        // A number that does not read places nothing: the level does, or the task goes last.
        parent = summary;
        parentLevel = -1;
        position = -1;
        byLevel = true;
        m_unread.push_back({u"OutlineNumber", outlineNumber.Get().substr(0, 60),
                            outlineLevel.Get() >= 1 ? u"the task was placed by its outline level"
                                                    : u"the task was placed last in the project"});
    }
    if (byLevel && outlineLevel.Get() >= 1) {
        const long long k = std::min<long long>(outlineLevel.Get() - 1, static_cast<long long>(m_levels.size()));
        if (k >= 1) {
            parent = m_levels[static_cast<size_t>(k - 1)];
            parentLevel = static_cast<int>(k - 1);
        }
    }
    // Inserting a child under a milestone makes it a task again, recalculated before the child
    // takes its start; done first, so that only the new task waits for the setters below.
    parent->SetMilestone(false);
    // The new task is recalculated once, with every value of the file in place, not after
    // each setter.
    CGTDeferredRecalc deferred(Manager<CGTTaskManager>(*m_kernel, kGTClassTaskManager));
    IGTTask* task = parent->InsertChild(position);
    if (!task)
        return;
    RecordLevel(*task, parentLevel + 1);

    const bool constraintLost = constraintDateUnread && !constraintDate.IsSet();
    if (constraintLost)
        SetUnreadInstead(u"ConstraintDate", u"the task starts on its start date instead");
    if (m_hasTimephased || !constraintType.IsSet() || constraintLost) {
        task->SetStart(start.Get());
    } else {
        const double c = constraintDate.Get();
        switch (constraintType.Get()) {
        case 4:
            task->SetStart(actualStart.IsSet() && actualStart.Get() > c ? actualStart.Get() : c);
            break;
        case 3:
        case 6:
        case 7:
            task->SetFinish(c);
            break;
        default:
            task->SetStart(c);
            break;
        }
    }
    if (!durationUnread) {
        task->SetDuration(duration.Get(), UnitOfFormat(durationFormat.Get()));
    } else {
        // The rest of the task is the file's; its length comes from its dates where they read.
        CPropDate finish;
        ReadValue(archive, u"Finish", finish);
        double work = 0.0;
        IGTCalendarMS* standard = m_calendars->GetStandardCalendar();
        if (start.IsSet() && finish.IsSet() && finish.Get() > start.Get() && standard &&
            standard->GetWorkBetween(start.Get(), finish.Get(), work, nullptr)) {
            task->SetDuration(work, UnitOfFormat(durationFormat.Get()));
            SetUnreadInstead(u"Duration", u"the task takes the working time from its start to its finish");
        } else {
            SetUnreadInstead(u"Duration", u"the task keeps the duration of a new task");
        }
    }
    if (uid.IsSet())
        m_tasks[uid.Get()] = task;
    task->SetName(name.Get());
    if (note)
        task->SetNote(NoteText(*note));
    const double complete = percentComplete.Get() * 0.01;
    task->SetComplete(std::clamp(complete, 0.0, 1.0));
    task->SetMilestone(milestone.Get() != 0);
    if (m_baseCost.IsSet())
        task->SetBaseCost(m_baseCost.Get());
    if (deadline.IsSet()) {
        task->SetHasDeadline(true);
        task->SetDeadline(deadline.Get());
    }

    for (LinkRecord& link : links) {
        link.successor = task;
        m_linkRecords.push_back(link);
    }
}

// --- resources and assignments ---

int CMSProjectXmlSerializer::HoursPerDay() const
{
    const int value = static_cast<int>(GTGetPropertyDouble(m_kernel, kGTPropHoursPerDay).value_or(8.0));
    return value < 1 ? 8 : value;
}

int CMSProjectXmlSerializer::HoursPerWeek() const
{
    const int value = static_cast<int>(GTGetPropertyDouble(m_kernel, kGTPropHoursPerWeek).value_or(40.0));
    return value < 1 ? 40 : value;
}

int CMSProjectXmlSerializer::DaysPerMonth() const
{
    const int value = static_cast<int>(GTGetPropertyDouble(m_kernel, kGTPropDaysPerMonth).value_or(20.0));
    return value < 1 ? 20 : value;
}

void CMSProjectXmlSerializer::OnResourceStart(CNewXmlArch& archive, const char16_t*)
{
    NoteSkipped(archive, {}, {}); // the project's, passed over before this element
    ClearCells(archive, kResourceCells);
}

void CMSProjectXmlSerializer::OnResourceEnd(CNewXmlArch& archive, const char16_t*)
{
    std::u16string name;
    ReadResource(archive, name);
    NoteLeftOut(archive, u"resource", name);
}

void CMSProjectXmlSerializer::ReadResource(CNewXmlArch& archive, std::u16string& owner)
{
    CPropInt uid;
    CPropInt isNull(0);
    ReadValue(archive, u"UID", uid);
    ReadValue(archive, u"IsNull", isNull);
    // UID 0 is MS Project's unassigned resource.
    if (!uid.IsSet() || uid.Get() == 0 || isNull.Get() != 0)
        return;
    CPropString name(u"Resource");
    CPropInt type(1);
    CPropString email;
    CPropDouble rate(0.0);
    CPropInt rateFormat(2);
    CPropInt calendarUID(-1);
    ReadValue(archive, u"Name", name);
    ReadValue(archive, u"Type", type);
    ReadValue(archive, u"EmailAddress", email);
    ReadValue(archive, u"StandardRate", rate);
    ReadValue(archive, u"StandardRateFormat", rateFormat);
    ReadValue(archive, u"CalendarUID", calendarUID);
    CPropString group;
    ReadValue(archive, u"Group", group);
    const std::optional<std::u16string> note = ReadNote(archive);
    owner = name.Get();

    IGTResource* resource = m_resources->AddResource(type.Get() != 0 ? GTResourceWorker : GTResourceMaterial, false);
    if (!resource)
        return;
    resource->SetName(name.Get());
    if (email.IsSet())
        resource->SetEMail(email.Get());
    if (group.IsSet())
        resource->SetGroup(group.Get());
    if (note)
        resource->SetNote(NoteText(*note));

    // The file's rate is per hour; the model keeps it per its unit.
    EGTDurationUnit unit = GTDurationHours;
    double cost = rate.Get();
    switch (rateFormat.Get()) {
    case 1:
        unit = GTDurationMinutes;
        cost = rate.Get() / 60.0;
        break;
    case 3:
        unit = GTDurationDays;
        cost = rate.Get() * HoursPerDay();
        break;
    case 4:
        unit = GTDurationWeeks;
        cost = rate.Get() * HoursPerWeek();
        break;
    case 5:
        unit = GTDurationMonths;
        cost = rate.Get() * DaysPerMonth() * HoursPerDay();
        break;
    default:
        break;
    }
    resource->SetStandardCost(cost);
    resource->SetStandardCostUnit(unit);
    m_resourceMap[uid.Get()] = resource;
    if (calendarUID.Get() > 0) {
        const auto found = m_calendarMap.find(calendarUID.Get());
        if (found != m_calendarMap.end())
            resource->SetCalendarObject(found->second);
        else
            m_pendingCalendars.push_back({resource, calendarUID.Get()});
    }
}

void CMSProjectXmlSerializer::OnAssignmentStart(CNewXmlArch& archive, const char16_t*)
{
    NoteSkipped(archive, {}, {}); // the project's, passed over before this element
    ClearCells(archive, kAssignmentCells);
    m_inAssignment = true;
    m_workStarted = false;
    m_workStopped = false;
    m_splits = 0;
}

void CMSProjectXmlSerializer::OnAssignmentEnd(CNewXmlArch& archive, const char16_t*)
{
    m_inAssignment = false;
    std::u16string name;
    ReadAssignment(archive, name);
    NoteLeftOut(archive, u"assignment of", name);
    // Also where no resource is named: the file's "unassigned" work shows the split as well.
    const CNewParamCell* taskCell = archive.GetValueCell(u"TaskUID");
    CPropInt taskUID(0);
    if (m_splits > 0 && taskCell && taskCell->HasContent() && taskUID.Read(taskCell->GetText()))
        if (const auto task = m_tasks.find(taskUID.Get()); task != m_tasks.end())
            NoteSplits(task->second->GetName());
}

void CMSProjectXmlSerializer::ReadAssignment(CNewXmlArch& archive, std::u16string& owner)
{
    CPropInt taskUID(0);
    CPropInt resourceUID(0);
    CPropDouble units(1.0);
    CPropDuration work(0.0);
    ReadValue(archive, u"TaskUID", taskUID);
    ReadValue(archive, u"ResourceUID", resourceUID);
    ReadValue(archive, u"Units", units);
    ReadValue(archive, u"Work", work);
    if (resourceUID.Get() <= 0 || taskUID.Get() <= 0)
        return;
    const auto resource = m_resourceMap.find(resourceUID.Get());
    const auto task = m_tasks.find(taskUID.Get());
    if (resource == m_resourceMap.end() || task == m_tasks.end())
        return;
    owner = resource->second->GetName() + u" to " + task->second->GetName();
    const bool worker = resource->second->GetType() == GTResourceWorker;
    IGTAssignment* assignment =
        m_assignments->AddAssignment(resource->second, task->second, worker ? units.Get() * 100.0 : units.Get());
    if (!assignment)
        return;
    if (worker && work.IsSet())
        assignment->SetManHour(m_calendars->DaysToUnit(work.Get(), GTDurationDays), GTDurationDays);
}

// --- calendars ---

void CMSProjectXmlSerializer::OnCalendarStart(CNewXmlArch& archive, const char16_t*)
{
    NoteSkipped(archive, {}, {}); // the project's, passed over before this element
    m_weekDays.clear();
    m_workingTimes.clear();
    ClearCells(archive, kCalendarCells);
}

void CMSProjectXmlSerializer::OnWeekDayStart(CNewXmlArch& archive, const char16_t*)
{
    m_workingTimes.clear();
    ClearCells(archive, kWeekDayCells);
}

void CMSProjectXmlSerializer::OnWorkingTimeStart(CNewXmlArch& archive, const char16_t*)
{
    ClearCells(archive, kWorkingTimeCells);
}

void CMSProjectXmlSerializer::OnWorkingTimeEnd(CNewXmlArch& archive, const char16_t*)
{
    CPropTime from;
    CPropTime to;
    ReadValue(archive, u"FromTime", from, true);
    ReadValue(archive, u"ToTime", to, true);
    if (!from.IsSet() || !to.IsSet())
        return;
    if (m_workingTimes.size() >= static_cast<size_t>(kMaxWorkingTimesPerDay)) {
        Refuse(archive, u"A calendar day holds more than " +
                            qn::AsciiToUtf16(qn::FormatInt(kMaxWorkingTimesPerDay)) + u" working times.");
        return;
    }
    // A shift ending at "00:00:00" runs to the end of its day (a 24-hour day is 00:00-00:00).
    const double end = to.Get() <= 0.0 ? 1.0 : to.Get();
    m_workingTimes.push_back({from.Get(), end});
}

void CMSProjectXmlSerializer::OnWeekDayEnd(CNewXmlArch& archive, const char16_t*)
{
    CPropInt dayType;
    CPropInt dayWorking;
    ReadValue(archive, u"DayType", dayType, true);
    ReadValue(archive, u"DayWorking", dayWorking, true);
    if (!dayType.IsSet() || !dayWorking.IsSet())
        return;
    WeekDayRecord record;
    record.working = dayWorking.Get() != 0;
    record.dayType = dayType.Get();
    if (record.dayType == 0) {
        CPropDate from;
        CPropDate to;
        ReadValue(archive, u"FromDate", from, true);
        ReadValue(archive, u"ToDate", to, true);
        if (!from.IsSet() || !to.IsSet())
            return;
        record.fromDate = from.Get();
        record.toDate = to.Get();
        const double days = std::floor(record.toDate) - std::floor(record.fromDate) + 1.0;
        if (days > kMaxExceptionRangeDays) {
            Refuse(archive, u"A calendar exception spans more than " +
                                qn::AsciiToUtf16(qn::FormatInt(kMaxExceptionRangeDays)) + u" days.");
            return;
        }
        if (days > 0.0)
            m_exceptedDays += static_cast<long long>(days);
        if (m_exceptedDays > kMaxExceptedDays) {
            Refuse(archive, u"The calendars hold more than " + qn::AsciiToUtf16(qn::FormatInt(kMaxExceptedDays)) +
                                u" excepted days.");
            return;
        }
    }
    record.workingTimes = m_workingTimes;
    m_weekDays.push_back(std::move(record));
}

void CMSProjectXmlSerializer::OnCalendarEnd(CNewXmlArch& archive, const char16_t*)
{
    CPropInt uid;
    CPropString name;
    CPropInt isBase(0);
    CPropInt baseUID(0);
    ReadValue(archive, u"UID", uid);
    ReadValue(archive, u"Name", name);
    ReadValue(archive, u"IsBaseCalendar", isBase);
    ReadValue(archive, u"BaseCalendarUID", baseUID);
    NoteLeftOut(archive, u"calendar", name.Get());

    IGTCalendarMS* calendar = nullptr;
    if (m_projectCalendarUID < 1) {
        if (isBase.Get() == 0) {
            calendar = m_calendars->AddCalendar();
        } else {
            // The first base calendar is the project's: it fills the standard calendar.
            calendar = m_calendars->GetStandardCalendar();
            if (uid.IsSet())
                m_projectCalendarUID = uid.Get();
        }
    } else if (uid.IsSet() && uid.Get() == m_projectCalendarUID) {
        calendar = m_calendars->GetStandardCalendar();
    } else {
        calendar = m_calendars->AddCalendar();
    }
    if (!calendar)
        return;
    if (uid.IsSet())
        m_calendarMap[uid.Get()] = calendar;
    calendar->SetName(name.Get());
    if (baseUID.Get() > 0 && (!uid.IsSet() || baseUID.Get() != uid.Get())) {
        const auto found = m_calendarMap.find(baseUID.Get());
        if (found == m_calendarMap.end())
            m_pendingBases.push_back({calendar, baseUID.Get()});
        else if (found->second != calendar)
            calendar->SetBaseCalendar(found->second);
    }
    ApplyCalendar(*calendar);
    if (uid.IsSet())
        ResolvePending(uid.Get(), *calendar);
}

void CMSProjectXmlSerializer::ResolvePending(int uid, IGTCalendarMS& calendar)
{
    std::erase_if(m_pendingBases, [&](const PendingBase& pending) {
        if (pending.baseUID != uid)
            return false;
        if (pending.calendar != &calendar)
            pending.calendar->SetBaseCalendar(&calendar);
        return true;
    });
    std::erase_if(m_pendingCalendars, [&](const PendingCalendar& pending) {
        if (pending.calendarUID != uid)
            return false;
        pending.resource->SetCalendarObject(&calendar);
        return true;
    });
}

void CMSProjectXmlSerializer::LogUnresolvedCalendars()
{
    // Named by resource: a calendar is the working time of the resources that use it.
    const auto resourcesOf = [this](const IGTCalendarMS* calendar, const std::u16string& fallback) {
        std::vector<std::u16string> names;
        for (const auto& [uid, resource] : m_resourceMap)
            if (resource->GetCalendarInterface() == calendar)
                names.push_back(resource->GetName());
        std::sort(names.begin(), names.end());
        if (names.empty())
            names.push_back(fallback);
        return names;
    };
    for (const PendingBase& pending : m_pendingBases) {
        LeftOutKind& leftOut = m_leftOut["Calendar base"];
        leftOut.label = u"base calendars the file does not hold (their resources work by the standard calendar)";
        for (const std::u16string& name :
             resourcesOf(pending.calendar, u"calendar " + pending.calendar->GetName()))
            CountLeftOut(leftOut, 1, &name);
    }
    for (const PendingCalendar& pending : m_pendingCalendars) {
        LeftOutKind& leftOut = m_leftOut["Resource calendar"];
        leftOut.label = u"resource calendars the file does not hold (the resource works by the standard calendar)";
        const std::u16string name = pending.resource->GetName();
        CountLeftOut(leftOut, 1, &name);
    }
}

void CMSProjectXmlSerializer::ApplyCalendar(IGTCalendarMS& calendar)
{
    // Built on a copy and set in one edit: an edit per day would copy the calendar per day.
    CGTCalendarMSData days = calendar.GetData();
    days.ClearExceptedDays();
    // A calendar that names no week day keeps its week: the standard calendar, which has no
    // base to inherit from, would otherwise have no working time at all.
    const bool namesWeekDays = std::any_of(m_weekDays.begin(), m_weekDays.end(), [](const WeekDayRecord& r) {
        return r.dayType >= 1 && r.dayType <= 7;
    });
    for (int day = 0; namesWeekDays && day < 7; ++day) {
        days.SetWeekDayInherited(day, true);
        days.SetWeekDayWorking(day, false);
        days.ClearWeekDayShifts(day);
    }
    for (const WeekDayRecord& record : m_weekDays) {
        if (record.dayType <= 0) {
            for (double d = std::floor(record.fromDate); d <= record.toDate; d += 1.0) {
                days.SetExceptedDay(d, true);
                days.SetExceptedDayWorking(d, record.working);
                for (const WorkingTime& shift : record.workingTimes)
                    days.AddExceptedDayShift(d, shift.from, shift.to);
            }
        } else if (record.dayType <= 7) {
            // Day types above 7 name no week day and are left out.
            const int day = record.dayType - 1;
            days.SetWeekDayInherited(day, false);
            days.SetWeekDayWorking(day, record.working);
            if (record.workingTimes.empty() || !record.working)
                days.ClearWeekDayShifts(day);
            for (const WorkingTime& shift : record.workingTimes)
                days.AddWeekDayShift(day, shift.from, shift.to);
        }
    }
    calendar.SetDays(days);
}
