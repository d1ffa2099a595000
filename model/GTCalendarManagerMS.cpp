/*
 * Keeps the ordered list of a kernel's work calendars, with the standard calendar at index 0, and
 * carries out the edits, loading and change events of those calendars. The list holds object ids,
 * so a calendar is looked up anew on each access and a deleted one answers null. Setters go
 * through Edit, which works on a copy of the data and, when that changed, stores it and posts an
 * update event. Base references read from a file are collected during the load and resolved in
 * OnEndLoad, once the calendars they name can be found. While events are dispatched, changed
 * calendars are marked, and at the end of a batch the calendars based on them are announced as
 * updated too.
 */
#include "model/GTCalendarManagerMS.h"

#include "kernel/QNArch.h"
#include "kernel/QNKernelProperty.h"
#include "model/GTModelKernel.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTEventManager.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kMarkDeleted = 1;
constexpr int kMarkUpdated = 2;

} // namespace

// Marking and following derived calendars hang on this registration: OnEvent and OnEndEvents do
// their work for the kernel's event manager.
void CGTCalendarManagerMS::Init()
{
    if (CQNKernel* kernel = GetKernel())
        if (CQNKernelEventManager* events = kernel->GetKernelEventManager())
            events->AddListener(this);
}

void CGTCalendarManagerMS::Serialize(CQNArch& archive)
{
    GTSkipOldManagerList(archive, GetKernel());
}

void CGTCalendarManagerMS::GetObjectClasses(FactoryMap& classes)
{
    classes[kGTClassCalendarMS] = &MakeModelObject<CGTCalendarMS>;
    classes[kGTClassWPCalendarMS] = &MakeModelObject<CGTWPCalendarMS>;
    if (auto* objects = GetContext().GetObjectManager())
        objects->AddManagerClass(kGTClassWPCalendarMS);
}

// Creates the standard calendar and fills it through the ordinary setters, so each step passes the
// same checks as any other edit.
void CGTCalendarManagerMS::OnRegistered()
{
    auto* objects = GetContext().GetObjectManager();
    auto* standard = objects ? dynamic_cast<CGTCalendarMS*>(objects->CreateObject(kGTClassWPCalendarMS)) : nullptr;
    if (!QN_ASSERT(standard))
        return;
    for (int i = 0; i < 7; ++i) {
        // Day 0 is Sunday, so 1 to 5 are Monday to Friday. The weekend gets the shifts as well but
        // stays not working; adding a shift also clears a day's inherited flag.
        SetWeekDayWorking(standard, i, i >= 1 && i <= 5);
        AddWeekDayShift(standard, i, 8.0 / 24.0, 12.0 / 24.0);
        AddWeekDayShift(standard, i, 13.0 / 24.0, 17.0 / 24.0);
    }
}

void CGTCalendarManagerMS::OnBeginLoad()
{
    m_loadedBases.clear();
    m_loadArchive = nullptr;
}

// A base may be read after the calendar that refers to it, so the stored id is only noted here.
// The archive is remembered even for a calendar without a base, so that OnEndLoad can report a
// failure to it.
void CGTCalendarManagerMS::NoteLoadedBase(CGTCalendarMS* calendar, std::int32_t storedBaseId, CQNArch& archive)
{
    m_loadArchive = &archive;
    if (calendar && storedBaseId != kGTNoCalendar)
        m_loadedBases.emplace_back(calendar->GetID(), storedBaseId);
}

void CGTCalendarManagerMS::OnEndLoad()
{
    // Both members are emptied before the early return below, so no entry or archive pointer
    // outlives this load. The clear after the move is needed because a moved-from vector has no
    // guaranteed content.
    const auto loaded = std::move(m_loadedBases);
    m_loadedBases.clear();
    CQNArch* archive = m_loadArchive;
    m_loadArchive = nullptr;
    auto* objects = GetContext().GetObjectManager();
    if (loaded.empty() || !objects)
        return;
    // Stored ids are the file's; FindObject takes them through the load's remap table.
    std::vector<std::int32_t> ids;
    ids.reserve(loaded.size());
    for (const auto& [calendarId, storedBase] : loaded) {
        CGTCalendarMS* calendar = FindCalendar(calendarId);
        auto* base = dynamic_cast<CGTCalendarMS*>(objects->FindObject(storedBase));
        // A base that cannot be found or is deleted does not fail the load; the calendar is passed
        // over and takes no part in the cycle check.
        if (!calendar || !base || base->IsDeleted())
            continue;
        // Written straight into the state instead of through SetCalendarBase, so no update event
        // is posted and no cycle check runs per calendar. One check over all of them follows, when
        // the chains are complete.
        if (auto* prop = calendar->GetStateT<CGTCalendarMSProp>())
            prop->m_baseCalendar = base->GetID();
        ids.push_back(calendarId);
    }
    // A cycle of base calendars would make every lookup of those calendars loop.
    if (GTBaseCalendarsHaveCycle(*this, ids)) {
        // The bases of all calendars resolved above are dropped, not just those on the cycle, and
        // the load is marked as failed.
        for (std::int32_t id : ids)
            if (CGTCalendarMS* calendar = FindCalendar(id))
                if (auto* prop = calendar->GetStateT<CGTCalendarMSProp>())
                    prop->m_baseCalendar = kGTNoCalendar;
        if (archive)
            archive->SetFailure(EQNArchFailure::BadValue);
    }
    // Files before version 5 base every calendar on the standard calendar.
    if (objects->GetStoredFormatVersion() >= 0 && objects->GetStoredFormatVersion() < 5) {
        CGTCalendarMS* first = GetFirstCalendar();
        // Starts at 1 because index 0 is the base itself; the standard calendar cannot be its own
        // base.
        for (std::size_t i = 1; i < GetCalendarCount(); ++i)
            SetCalendarBase(GetCalendarAt(i), first);
    }
}

void CGTCalendarManagerMS::OnObjectsPasted(const std::vector<std::int32_t>& newIds,
                                           const std::map<std::uint32_t, std::uint32_t>&)
{
    auto* objects = GetContext().GetObjectManager();
    CGTEventManager* events = CGTEventManager::Find(GetKernel());
    if (!objects)
        return;
    std::set<std::int32_t> pasted;
    for (std::int32_t id : newIds) {
        auto* calendar = dynamic_cast<CGTCalendarMS*>(objects->FindObject(id));
        if (!calendar || !calendar->IsKindOf(kGTClassCalendarMS))
            continue;
        // Noted before the deleted check, so that the entries of deleted pasted calendars are
        // removed from m_loadedBases below as well.
        pasted.insert(calendar->GetID());
        // The calendar of a pasted duplicate resource went with it.
        if (calendar->IsDeleted())
            continue;
        if (events)
            events->PostCalendarMSAdd(calendar);
        SetCalendarBase(calendar, GetFirstCalendar());
    }
    // Their stored bases named calendars of another workspace: the standard calendar stands.
    std::erase_if(m_loadedBases, [&](const auto& entry) { return pasted.count(entry.first) != 0; });
}

// ---- events ----

int CGTCalendarManagerMS::OnBeginEvents(const EventList&)
{
    m_marks.clear();
    return 0;
}

void CGTCalendarManagerMS::Mark(CGTCalendarMS* calendar, int bits)
{
    if (!calendar)
        return;
    if (calendar->IsDeleted())
        bits += 1;
    m_marks[calendar] |= bits;
}

int CGTCalendarManagerMS::OnEvent(CQNEventT<CQNEventEnum>* event)
{
    if (!event)
        return 0;
    switch (static_cast<std::int32_t>(event->GetID())) {
    case CGTEventCalendarMSDel::kID:
        Mark(static_cast<CGTEventCalendarMSDel*>(event)->GetCalendar(), kMarkDeleted);
        break;
    case CGTEventCalendarMSUpdate::kID:
        Mark(static_cast<CGTEventCalendarMSUpdate*>(event)->GetCalendar(), kMarkUpdated);
        break;
    default:
        break;
    }
    return 0;
}

// Works one level of derivation per pass. If B is based on A and C on B, an update of A marks A
// and announces B; the pass for that announcement marks B and announces C. Calendars already
// marked are skipped, since they had their own event in this batch.
int CGTCalendarManagerMS::OnEndEvents(const EventList&)
{
    if (m_marks.empty())
        return 0;
    // A calendar whose base changed or went away in this batch is announced as updated, so
    // that what is scheduled over it follows. Each calendar at most once per dispatch, so the
    // further passes this starts always end.
    CGTEventManager* events = CGTEventManager::Find(GetKernel());
    std::vector<CGTCalendarMS*> follow;
    for (std::size_t i = 0; i < GetCalendarCount(); ++i) {
        CGTCalendarMS* calendar = GetCalendarAt(i);
        if (!calendar || m_marks.count(calendar) || m_followed.count(calendar->GetID()))
            continue;
        const std::int32_t baseId = calendar->GetData().m_baseCalendar;
        if (baseId == kGTNoCalendar)
            continue;
        auto* objects = GetContext().GetObjectManager();
        // The object table is read directly because FindCalendar answers null for a deleted
        // calendar, and a deleted base is one of the cases that must be noticed here.
        const auto& table = objects->GetObjects();
        const auto it = table.find(baseId);
        auto* base = it == table.end() ? nullptr : dynamic_cast<CGTCalendarMS*>(it->second);
        if (base && m_marks.count(base))
            follow.push_back(calendar);
    }
    // The marks are used up before the new events are posted, so a further pass starts from its
    // own events alone. The calendars to announce were collected first, which keeps posting out of
    // the walk over the list.
    m_marks.clear();
    for (CGTCalendarMS* calendar : follow) {
        m_followed.insert(calendar->GetID());
        if (events)
            events->PostCalendarMSUpdate(calendar);
    }
    return 0;
}

// m_followed lasts for a whole dispatch, across its passes, unlike m_marks, which is emptied per
// batch. Clearing it here lets the next dispatch announce the same calendars again.
int CGTCalendarManagerMS::OnEndDispatch()
{
    m_followed.clear();
    return CQNEventListener::OnEndDispatch();
}

// ---- list ----

std::size_t CGTCalendarManagerMS::GetCalendarCount() const
{
    const auto* prop = ReadStateT<CGTCalendarManagerMSProp>();
    return prop ? prop->calendars.size() : 0;
}

// Null for an index past the end and also for a listed calendar that is deleted, so callers that
// walk the list must test each result.
CGTCalendarMS* CGTCalendarManagerMS::GetCalendarAt(std::size_t index) const
{
    const auto* prop = ReadStateT<CGTCalendarManagerMSProp>();
    if (!prop || index >= prop->calendars.size())
        return nullptr;
    return FindCalendar(prop->calendars[index]);
}

CGTCalendarMS* CGTCalendarManagerMS::FindCalendar(std::int32_t calendarId) const
{
    // Covers kGTNoCalendar (-1), so a base id can be passed in without a check.
    if (calendarId < 0)
        return nullptr;
    // A current id, never a stored one (FindObject looks it up as it is, also during a load);
    // every recalculation asks this, so no descent through the whole table.
    const auto* objects = GetContext().GetObjectManager();
    if (!objects)
        return nullptr;
    auto* calendar = dynamic_cast<CGTCalendarMS*>(objects->FindObject(calendarId));
    return calendar && !calendar->IsDeleted() ? calendar : nullptr;
}

// The lookup through which the cycle checks follow base chains; they are given this manager as
// their IGTCalendarLookup.
const CGTCalendarMSData* CGTCalendarManagerMS::FindCalendarData(std::int32_t calendarId) const
{
    const CGTCalendarMS* calendar = FindCalendar(calendarId);
    return calendar ? &calendar->GetData() : nullptr;
}

CGTCalendarMS* CGTCalendarManagerMS::GetFirstCalendar() const
{
    return GetCalendarAt(0);
}

void CGTCalendarManagerMS::AttachCalendar(CGTCalendarMS* calendar)
{
    // Init runs once per object, so a calendar is never attached twice; the standard
    // calendar, read by a load into the existing object, does not run it again.
    if (!calendar)
        return;
    if (auto* prop = GetStateT<CGTCalendarManagerMSProp>())
        prop->calendars.push_back(calendar->GetID());
}

CGTCalendarMS* CGTCalendarManagerMS::CreateCalendar()
{
    auto* objects = GetContext().GetObjectManager();
    CQNKernel* kernel = GetKernel();
    if (!objects || !kernel)
        return nullptr;
    // One bracket spans creation, base and event; the bracket that Edit opens for the base closes
    // inside it.
    CQNUpdateBracket<CQNKernel> update(*kernel);
    auto* calendar = dynamic_cast<CGTCalendarMS*>(objects->CreateObject(kGTClassCalendarMS));
    if (!calendar)
        return nullptr;
    SetCalendarBase(calendar, GetFirstCalendar());
    if (CGTEventManager* events = CGTEventManager::Find(kernel))
        events->PostCalendarMSAdd(calendar);
    return calendar;
}

// Calendars based on the removed one keep its id in their data. FindCalendarData answers null for
// that id, so they then count as having no base, and OnEndEvents announces them as updated.
void CGTCalendarManagerMS::RemoveCalendar(CGTCalendarMS* calendar)
{
    if (!calendar || calendar->IsDeleted())
        return;
    const auto* prop = ReadStateT<CGTCalendarManagerMSProp>();
    if (!prop)
        return;
    const std::size_t index = prop->calendars.IndexOf(calendar->GetID());
    if (index == 0 || index >= prop->calendars.size())
        return; // the standard calendar stays; a calendar not in the list is not ours
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    // The state is read through ReadStateT for the checks above and asked for with GetStateT only
    // here, inside the bracket, when the removal is certain.
    GetStateT<CGTCalendarManagerMSProp>()->calendars.erase(index);
    if (CGTEventManager* events = CGTEventManager::Find(GetKernel()))
        events->PostCalendarMSDel(calendar);
    calendar->MarkDeleted();
}

IteratorT<IGTCalendarMS> CGTCalendarManagerMS::GetCalendars() const
{
    return IteratorT<IGTCalendarMS>(std::make_unique<CGTInterfaceAlgT<IGTCalendarMS, CCalendarAlgFull>>(
        CCalendarAlgFull(this, GTIterForward)));
}

IteratorT<IGTCalendarMS> CGTCalendarManagerMS::GetCalendarsReverse() const
{
    return IteratorT<IGTCalendarMS>(std::make_unique<CGTInterfaceAlgT<IGTCalendarMS, CCalendarAlgFull>>(
        CCalendarAlgFull(this, GTIterBackward)));
}

// ---- setters ----

template <class TEdit>
bool CGTCalendarManagerMS::Edit(CGTCalendarMS* calendar, TEdit&& edit)
{
    if (!calendar || calendar->IsDeleted() || !GetKernel())
        return false;
    CGTCalendarMSData data = calendar->GetData();
    if (!edit(data))
        return false;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    // The cast assigns just the CGTCalendarMSData part of the record; whatever else the record
    // holds stays as it is.
    if (auto* prop = calendar->GetStateT<CGTCalendarMSProp>())
        static_cast<CGTCalendarMSData&>(*prop) = std::move(data);
    if (CGTEventManager* events = CGTEventManager::Find(GetKernel()))
        events->PostCalendarMSUpdate(calendar);
    return true;
}

void CGTCalendarManagerMS::SetCalendarName(CGTCalendarMS* calendar, std::u16string_view name)
{
    Edit(calendar, [&](CGTCalendarMSData& d) { return d.SetName(name); });
}

// A null base removes the reference. A refused base is dropped silently, with no event, so a
// caller that must know has to read the base back.
void CGTCalendarManagerMS::SetCalendarBase(CGTCalendarMS* calendar, CGTCalendarMS* base)
{
    if (!calendar)
        return;
    std::int32_t baseId = kGTNoCalendar;
    if (base) {
        // Looking the id up and comparing addresses rejects both a deleted calendar and one from
        // another kernel that happens to have the same id here.
        if (FindCalendar(base->GetID()) != base)
            return; // deleted, or of another kernel
        baseId = base->GetID();
        // A cycle would make every lookup of the calendars on it loop.
        if (GTBaseCalendarWouldCycle(*this, calendar->GetID(), baseId))
            return;
    }
    Edit(calendar, [&](CGTCalendarMSData& d) { return d.SetBaseCalendar(baseId); });
}

void CGTCalendarManagerMS::SetWeekDayInherited(CGTCalendarMS* calendar, int weekDay, bool inherited)
{
    Edit(calendar, [&](CGTCalendarMSData& d) { return d.SetWeekDayInherited(weekDay, inherited); });
}

void CGTCalendarManagerMS::SetWeekDayWorking(CGTCalendarMS* calendar, int weekDay, bool working)
{
    Edit(calendar, [&](CGTCalendarMSData& d) { return d.SetWeekDayWorking(weekDay, working); });
}

void CGTCalendarManagerMS::ClearWeekDayShifts(CGTCalendarMS* calendar, int weekDay)
{
    Edit(calendar, [&](CGTCalendarMSData& d) { return d.ClearWeekDayShifts(weekDay); });
}

// False covers a missing or deleted calendar as well as a refused shift. A shift from 22:00 to 0
// is stored as 22/24 to 1.0, the end of the day.
bool CGTCalendarManagerMS::AddWeekDayShift(CGTCalendarMS* calendar, int weekDay, double from, double to)
{
    return Edit(calendar, [&](CGTCalendarMSData& d) { return d.AddWeekDayShift(weekDay, from, to); });
}

void CGTCalendarManagerMS::SetExceptedDay(CGTCalendarMS* calendar, double date, bool excepted)
{
    Edit(calendar, [&](CGTCalendarMSData& d) { return d.SetExceptedDay(date, excepted); });
}

void CGTCalendarManagerMS::ClearExceptedDays(CGTCalendarMS* calendar)
{
    Edit(calendar, [&](CGTCalendarMSData& d) { return d.ClearExceptedDays(); });
}

// Needs the date's own record, so SetExceptedDay(date, true) comes first; for a day that only the
// base calendar excepts, this changes nothing.
void CGTCalendarManagerMS::SetExceptedDayWorking(CGTCalendarMS* calendar, double date, bool working)
{
    Edit(calendar, [&](CGTCalendarMSData& d) { return d.SetExceptedDayWorking(date, working); });
}

void CGTCalendarManagerMS::ClearExceptedDayShifts(CGTCalendarMS* calendar, double date)
{
    Edit(calendar, [&](CGTCalendarMSData& d) { return d.ClearExceptedDayShifts(date); });
}

// Unlike the week-day version, a 'to' of 0 is refused here; a shift that ends at midnight must be
// passed with 1.0.
bool CGTCalendarManagerMS::AddExceptedDayShift(CGTCalendarMS* calendar, double date, double from, double to)
{
    return Edit(calendar, [&](CGTCalendarMSData& d) { return d.AddExceptedDayShift(date, from, to); });
}

// Replaces week and excepted days in one edit, hence one copy and one event. The days are checked
// as a whole first, so nothing is taken over from invalid data. Name and base calendar of the
// target stay, and an update is posted even when the new days equal the old.
bool CGTCalendarManagerMS::SetCalendarDays(CGTCalendarMS* calendar, const CGTCalendarMSData& days)
{
    if (!days.IsValid())
        return false;
    return Edit(calendar, [&](CGTCalendarMSData& d) {
        d.m_week = days.m_week;
        d.m_exceptedDays = days.m_exceptedDays;
        return true;
    });
}

// ---- units ----

int CGTCalendarManagerMS::ReadIntProperty(int id, int fallback) const
{
    const CQNKernelProperty* props = GTGetKernelProperty(GetKernel());
    const CQNVariant* value = props ? props->GetValue(id) : nullptr;
    if (!value)
        return fallback;
    // Old files store doubles: the integer part counts (7.5 hours per day are 7).
    const double v = value->ToDouble();
    // The range is checked before the cast because converting a double that does not fit an int is
    // undefined. NaN needs the isfinite test, as it passes both comparisons.
    if (!std::isfinite(v) || v < 0.0 || v > 1e6)
        return 0; // the conversions put their stand-in values in place of this
    return static_cast<int>(v);
}

int CGTCalendarManagerMS::GetHoursPerDay() const
{
    return ReadIntProperty(258, 8);
}
int CGTCalendarManagerMS::GetHoursPerWeek() const
{
    return ReadIntProperty(259, 40);
}
int CGTCalendarManagerMS::GetDaysPerMonth() const
{
    return ReadIntProperty(260, 20);
}

double CGTCalendarManagerMS::DaysToUnit(double days, int unit) const
{
    // The leading :: is needed: inside the class the plain name would find this two-argument
    // member instead of the free function. The three settings are read on each call, so a changed
    // property takes effect at once.
    return ::DaysToUnit(days, unit, GetHoursPerDay(), GetHoursPerWeek(), GetDaysPerMonth());
}

double CGTCalendarManagerMS::UnitToDays(double value, int unit) const
{
    return ::UnitToDays(value, unit, GetHoursPerDay(), GetHoursPerWeek(), GetDaysPerMonth());
}
