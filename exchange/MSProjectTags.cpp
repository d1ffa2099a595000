/*
 * Lists the XML elements the import knows under each parent, and passes the start or end of those
 * that matter on to the serializer. RegisterTags walks one table in order and registers each row,
 * with a delegate bound to this object where the row asks for one. The delegates lead to the On
 * members, which fetch the archive and the serializer and do nothing unless both are there.
 * Structural elements go to a serializer method of the same name; single project values share one
 * call and are told apart by an id.
 */
#include "exchange/MSProjectTags.h"

#include "exchange/NewXmlArch.h"
#include "exchange/XmlSerializer.h"

namespace {

using Member = CTagDelegate<CMSProjectTags>::Member;

// How a registration is delegated: a first registration gets a delegate (whose members may
// both be null); a registration that only adds a parent, and Work, get none.
enum class Delegate { Yes, No };

// One row of the table: an element name under one parent, the kinds of value it takes, and how it
// is handled. start and end reach a delegate only in a row marked Yes; in a row marked No they are
// not read.
struct Registration {
    const char* name;
    const char* parent;
    int kinds;
    Delegate delegate;
    Member start;
    Member end;
};

// The only kind of value the table uses. A row with kind 0 is a container, or a further parent of
// a name whose earlier row has already settled its kind; Work is the exception, with a single row
// that has neither a kind nor a delegate.
constexpr int T = CNewParamCell::kText;
// Marks the first row of a name. Such a row gets a delegate even if both of its handlers are null,
// as Name under Project does.
constexpr auto Y = Delegate::Yes;
// Marks a row that only adds a parent. UID, for example, is set up under Calendar, and its rows
// under Task, TimephasedData, Resource and Assignment just widen where it may stand. Moving such a
// row above the first one would leave the name without its kind and handlers.
constexpr auto N = Delegate::No;
using M = CMSProjectTags;

// In this order: a name's first registration fixes its handlers.
const Registration kRegistrations[CMSProjectTags::kRegistrationCount] = {
    {"Project", "NULL", 0, Y, nullptr, nullptr},
    {"Name", "Project", T, Y, nullptr, nullptr},
    {"Title", "Project", T, Y, nullptr, &M::OnTitleEnd},
    {"Company", "Project", T, Y, nullptr, &M::OnCompanyEnd},
    {"Author", "Project", T, Y, nullptr, &M::OnAuthorEnd},
    {"StartDate", "Project", T, Y, nullptr, &M::OnStartDateEnd},
    {"FinishDate", "Project", T, Y, nullptr, &M::OnFinishDateEnd},
    {"CurrencyDigits", "Project", T, Y, nullptr, &M::OnCurrencyDigitsEnd},
    {"CurrencySymbol", "Project", T, Y, nullptr, &M::OnCurrencySymbolEnd},
    {"CurrencySymbolPosition", "Project", T, Y, nullptr, &M::OnCurrencySymbolPositionEnd},
    {"DaysPerMonth", "Project", T, Y, nullptr, &M::OnDaysPerMonthEnd},
    {"MinutesPerDay", "Project", T, Y, nullptr, &M::OnMinutesPerDayEnd},
    {"MinutesPerWeek", "Project", T, Y, nullptr, &M::OnMinutesPerWeekEnd},
    {"CalendarUID", "Project", T, Y, nullptr, &M::OnCalendarUIDEnd},
    {"CurrentDate", "Project", T, Y, nullptr, nullptr},
    {"Calendars", "Project", 0, Y, nullptr, nullptr},
    {"Calendar", "Calendars", 0, Y, &M::OnCalendarStart, &M::OnCalendarEnd},
    {"UID", "Calendar", T, Y, nullptr, nullptr},
    {"Name", "Calendar", 0, N, nullptr, nullptr},
    {"IsBaseCalendar", "Calendar", T, Y, nullptr, nullptr},
    {"BaseCalendarUID", "Calendar", T, Y, nullptr, nullptr},
    {"WeekDays", "Calendar", 0, Y, nullptr, nullptr},
    {"WeekDay", "WeekDays", 0, Y, &M::OnWeekDayStart, &M::OnWeekDayEnd},
    {"DayType", "WeekDay", T, Y, nullptr, nullptr},
    {"DayWorking", "WeekDay", T, Y, nullptr, nullptr},
    {"TimePeriod", "WeekDay", 0, Y, nullptr, nullptr},
    {"FromDate", "TimePeriod", T, Y, nullptr, nullptr},
    {"ToDate", "TimePeriod", T, Y, nullptr, nullptr},
    {"WorkingTimes", "WeekDay", 0, Y, nullptr, nullptr},
    {"WorkingTime", "WorkingTimes", 0, Y, &M::OnWorkingTimeStart, &M::OnWorkingTimeEnd},
    {"FromTime", "WorkingTime", T, Y, nullptr, nullptr},
    {"ToTime", "WorkingTime", T, Y, nullptr, nullptr},
    {"Tasks", "Project", 0, Y, nullptr, nullptr},
    {"Task", "Tasks", 0, Y, &M::OnTaskStart, &M::OnTaskEnd},
    {"UID", "Task", 0, N, nullptr, nullptr},
    {"ID", "Task", T, Y, nullptr, nullptr},
    {"Name", "Task", 0, N, nullptr, nullptr},
    {"Notes", "Task", T, Y, nullptr, nullptr},
    {"IsNull", "Task", T, Y, nullptr, nullptr},
    {"Type", "Task", T, Y, nullptr, &M::OnTypeEnd},
    {"OutlineNumber", "Task", T, Y, nullptr, nullptr},
    {"OutlineLevel", "Task", T, Y, nullptr, nullptr},
    {"Start", "Task", T, Y, nullptr, nullptr},
    {"Finish", "Task", T, Y, nullptr, nullptr},
    {"ConstraintDate", "Task", T, Y, nullptr, nullptr},
    {"ConstraintType", "Task", T, Y, nullptr, nullptr},
    {"Duration", "Task", T, Y, nullptr, nullptr},
    {"DurationFormat", "Task", T, Y, nullptr, nullptr},
    {"ActualStart", "Task", T, Y, nullptr, nullptr},
    {"Milestone", "Task", T, Y, nullptr, nullptr},
    {"FixedCostAccrual", "Task", T, Y, nullptr, nullptr},
    {"PercentComplete", "Task", T, Y, nullptr, nullptr},
    {"CalendarUID", "Task", 0, N, nullptr, nullptr},
    {"Baseline", "Task", 0, Y, &M::OnBaselineStart, &M::OnBaselineEnd},
    {"ActualDuration", "Task", T, Y, nullptr, nullptr},
    {"Deadline", "Task", T, Y, nullptr, nullptr},
    {"TimephasedData", "Task", 0, Y, &M::OnTimephasedDataStart, &M::OnTimephasedDataEnd},
    {"Type", "TimephasedData", 0, N, nullptr, nullptr},
    {"UID", "TimephasedData", 0, N, nullptr, nullptr},
    {"Start", "TimephasedData", 0, N, nullptr, nullptr},
    {"Finish", "TimephasedData", 0, N, nullptr, nullptr},
    {"Unit", "TimephasedData", T, Y, nullptr, nullptr},
    {"Value", "TimephasedData", T, Y, nullptr, nullptr},
    {"Number", "Baseline", T, Y, nullptr, nullptr},
    {"Cost", "Baseline", T, Y, nullptr, nullptr},
    {"PredecessorLink", "Task", 0, Y, &M::OnPredecessorLinkStart, &M::OnPredecessorLinkEnd},
    {"PredecessorUID", "PredecessorLink", T, Y, nullptr, nullptr},
    {"Type", "PredecessorLink", 0, N, nullptr, nullptr},
    {"CrossProject", "PredecessorLink", T, Y, nullptr, nullptr},
    {"LinkLag", "PredecessorLink", T, Y, nullptr, nullptr},
    {"LagFormat", "PredecessorLink", T, Y, nullptr, nullptr},
    {"Resources", "Project", 0, Y, nullptr, nullptr},
    {"Resource", "Resources", 0, Y, &M::OnResourceStart, &M::OnResourceEnd},
    {"UID", "Resource", 0, N, nullptr, nullptr},
    {"ID", "Resource", 0, N, nullptr, nullptr},
    {"Name", "Resource", 0, N, nullptr, nullptr},
    {"IsNull", "Resource", 0, N, nullptr, nullptr},
    {"Type", "Resource", 0, N, nullptr, nullptr},
    {"EmailAddress", "Resource", T, Y, nullptr, nullptr},
    {"MaxUnits", "Resource", T, Y, nullptr, nullptr},
    {"StandardRate", "Resource", T, Y, nullptr, nullptr},
    {"StandardRateFormat", "Resource", T, Y, nullptr, nullptr},
    {"CalendarUID", "Resource", 0, N, nullptr, nullptr},
    {"Group", "Resource", T, Y, nullptr, nullptr},
    {"Notes", "Resource", 0, N, nullptr, nullptr},
    {"Assignments", "Project", 0, Y, nullptr, nullptr},
    {"Assignment", "Assignments", 0, Y, &M::OnAssignmentStart, &M::OnAssignmentEnd},
    {"UID", "Assignment", 0, N, nullptr, nullptr},
    {"TaskUID", "Assignment", T, Y, nullptr, nullptr},
    {"ResourceUID", "Assignment", T, Y, nullptr, nullptr},
    {"Units", "Assignment", T, Y, nullptr, nullptr},
    {"Work", "Assignment", 0, N, nullptr, nullptr},
    {"TimephasedData", "Assignment", 0, N, nullptr, nullptr},
    // Known only so that what newer files nest in them (the exceptions' and work weeks' own
    // Name, TimePeriod and WeekDays) is skipped instead of being taken for the calendar's.
    {"Exceptions", "Calendar", 0, Y, nullptr, nullptr},
    {"WorkWeeks", "Calendar", 0, Y, nullptr, nullptr},
};

} // namespace

// Fills the tag table from kRegistrations, top to bottom. The rows name parents that stand higher
// up, so the order matters for parents as well as for handlers.
bool CMSProjectTags::RegisterTags()
{
    bool all = true;
    for (const Registration& r : kRegistrations) {
        // Stays null for a row marked No.
        std::unique_ptr<CTagDelegateVoid> delegate;
        if (r.delegate == Delegate::Yes)
            delegate = std::make_unique<CTagDelegate<CMSProjectTags>>(*this, r.start, r.end);
        // The call stands to the left of &&, so the remaining rows are still registered after one
        // has failed; the answer is true only when all were accepted.
        all = RegisterTag(r.name, r.parent, std::move(delegate), r.kinds, nullptr, nullptr, 0) && all;
    }
    return all;
}

// Each member forwards to the serializer with the table's archive; without either nothing
// happens.
#define QN_FORWARD(Member, Call)                                    \
    void CMSProjectTags::Member(const char16_t* name)               \
    {                                                               \
        CNewXmlArch* archive = GetArchive();                        \
        CXmlSerializer* serializer = GetSerializer();               \
        if (archive && serializer)                                  \
            serializer->Call(*archive, name);                       \
    }

// The first argument is the member defined here, the second the serializer method it calls. The
// element name is passed on unchanged. A handler added to the table needs a line here, a
// declaration in the header and a serializer method that takes the archive and the name.
QN_FORWARD(OnCalendarStart, OnCalendarStart)
QN_FORWARD(OnCalendarEnd, OnCalendarEnd)
QN_FORWARD(OnWeekDayStart, OnWeekDayStart)
QN_FORWARD(OnWeekDayEnd, OnWeekDayEnd)
QN_FORWARD(OnWorkingTimeEnd, OnWorkingTimeEnd)
QN_FORWARD(OnTaskStart, OnTaskStart)
QN_FORWARD(OnTaskEnd, OnTaskEnd)
QN_FORWARD(OnTypeEnd, OnTypeEnd)
QN_FORWARD(OnTimephasedDataStart, OnTimephasedDataStart)
QN_FORWARD(OnTimephasedDataEnd, OnTimephasedDataEnd)
QN_FORWARD(OnBaselineEnd, OnBaselineEnd)
QN_FORWARD(OnPredecessorLinkEnd, OnPredecessorLinkEnd)
QN_FORWARD(OnResourceEnd, OnResourceEnd)
QN_FORWARD(OnAssignmentEnd, OnAssignmentEnd)
QN_FORWARD(OnWorkingTimeStart, OnWorkingTimeStart)
QN_FORWARD(OnBaselineStart, OnBaselineStart)
QN_FORWARD(OnPredecessorLinkStart, OnPredecessorLinkStart)
QN_FORWARD(OnResourceStart, OnResourceStart)
QN_FORWARD(OnAssignmentStart, OnAssignmentStart)

#undef QN_FORWARD

void CMSProjectTags::ProjectValue(int id)
{
    // Passes an id and the archive but no text, so the serializer has to get the value itself. The
    // callers are end handlers, which run once the element's content has been read.
    CNewXmlArch* archive = GetArchive();
    CXmlSerializer* serializer = GetSerializer();
    if (archive && serializer)
        serializer->OnProjectValue(*archive, id);
}

// The element name is not needed here, because each member serves one element and its id already
// tells which. A further project value takes a row in the table, a member like these and an id
// that the serializer knows.
void CMSProjectTags::OnTitleEnd(const char16_t*) { ProjectValue(kValueTitle); }
void CMSProjectTags::OnCompanyEnd(const char16_t*) { ProjectValue(kValueCompany); }
void CMSProjectTags::OnAuthorEnd(const char16_t*) { ProjectValue(kValueAuthor); }
void CMSProjectTags::OnStartDateEnd(const char16_t*) { ProjectValue(kValueStartDate); }
void CMSProjectTags::OnFinishDateEnd(const char16_t*) { ProjectValue(kValueFinishDate); }
void CMSProjectTags::OnCurrencyDigitsEnd(const char16_t*) { ProjectValue(kValueCurrencyDigits); }
void CMSProjectTags::OnCurrencySymbolEnd(const char16_t*) { ProjectValue(kValueCurrencySymbol); }
void CMSProjectTags::OnCurrencySymbolPositionEnd(const char16_t*) { ProjectValue(kValueCurrencySymbolPosition); }
void CMSProjectTags::OnDaysPerMonthEnd(const char16_t*) { ProjectValue(kValueDaysPerMonth); }
void CMSProjectTags::OnMinutesPerDayEnd(const char16_t*) { ProjectValue(kValueMinutesPerDay); }
void CMSProjectTags::OnMinutesPerWeekEnd(const char16_t*) { ProjectValue(kValueMinutesPerWeek); }

void CMSProjectTags::OnCalendarUIDEnd(const char16_t*)
{
    // The end handler runs after the element left the stack: Project alone remains.
    CNewXmlArch* archive = GetArchive();
    // CalendarUID is one tag under Project, Task and Resource, so this handler is reached from all
    // three. After Project's own CalendarUID the depth is 1; after one in Project, Tasks, Task it
    // is 3 and the call is dropped. Without the test a task's or resource's calendar would replace
    // the project's.
    if (archive && archive->GetDepth() == 1)
        ProjectValue(kValueCalendarUID);
}
