/*
 * Reads and stores a resource's values and hands changes and calculations to the resource manager.
 * Getters and queries work on the record returned by Fields, while setters look the manager up on
 * each call and do nothing if there is none. Init lists the resource before anything else, since
 * the manager finds resources through its list. Serialize writes and reads the values in one fixed
 * order and checks them before they reach the record, and OnDelete takes the calendar along.
 */
#include "model/GTResource.h"

#include "kernel/QNArch.h"
#include "model/GTAssignmentManager.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTModelKernel.h"
#include "model/GTResourceManager.h"
#include "model/GTTreeItemObject.h"

#include <cmath>

namespace {

// Data of format 9 and below holds no group string. Reading one there would consume bytes that
// belong to whatever follows.
constexpr std::int32_t kFirstVersionWithGroup = 10;

} // namespace

const CGTResourceFields& CGTResource::Fields() const
{
    // One shared default record, so callers get a usable reference even without a state record: an
    // unnamed worker with a cost of 0 per day.
    static const CGTResourceFields empty;
    const auto* prop = ReadStateT<CGTResourceProp>();
    return prop ? static_cast<const CGTResourceFields&>(*prop) : empty;
}

CGTResourceManager* CGTResource::GetResourceManager() const
{
    auto* objects = GetContext().GetObjectManager();
    return objects ? dynamic_cast<CGTResourceManager*>(objects->GetManagerObject(kGTClassResourceManager)) : nullptr;
}

void CGTResource::Init()
{
    // Comes before the loading test, because loaded and pasted resources have to join the list
    // too.
    if (CGTResourceManager* manager = GetResourceManager())
        manager->RegisterResource(this);
    // A loaded or pasted resource takes its name from the data and leaves the counter alone.
    if (GTIsLoading(GetKernel()))
        return;
    // Writing the record directly skips the manager's setter, which would post an update and
    // rename the calendar. A new resource has no calendar yet, and CreateResource announces it
    // afterwards.
    if (auto* prop = GetStateT<CGTResourceProp>())
        prop->name = CGTTreeItemObject::MakeDefaultName(GetKernel(), kGTPropResourceName, kGTPropResourceCounter);
}

void CGTResource::Serialize(CQNArch& archive)
{
    auto* objects = GetContext().GetObjectManager();
    if (!objects)
        return;
    // The order of the writes is the format. It differs from the order of the fields in the
    // struct, and the reads below have to follow it exactly.
    if (archive.IsStoring()) {
        const CGTResourceFields& f = Fields();
        objects->WriteObjectRef(archive, f.calendar);
        archive.WriteDouble(f.standardCost);
        archive.WriteUInt(f.costAccrual);
        archive.WriteUInt(static_cast<std::uint32_t>(f.type));
        archive.WriteWString(f.email);
        archive.WriteWString(f.name);
        archive.WriteWString(f.note);
        archive.WriteUInt(static_cast<std::uint32_t>(f.standardCostUnit));
        archive.WriteWString(f.group);
        return;
    }
    auto* prop = GetStateT<CGTResourceProp>();
    if (!prop)
        return;
    CGTResourceFields& f = *prop;
    objects->ReadObjectRef(archive, f.calendar);
    // Apart from the calendar reference, values are read into locals and moved to the record after
    // all checks. A failed read or a bad value therefore leaves those fields as they were.
    double cost = 0.0;
    std::uint32_t accrual = 0, type = 0, unit = 0;
    std::u16string email, name, note, group;
    archive.ReadDouble(cost);
    archive.ReadUInt(accrual);
    archive.ReadUInt(type);
    archive.ReadWString(email);
    archive.ReadWString(name);
    archive.ReadWString(note);
    archive.ReadUInt(unit);
    const std::int32_t version = objects->GetStoredFormatVersion();
    // Version 9 leaves the group empty, version 10 reads it, and a negative version is treated
    // like a current one.
    if (version < 0 || version >= kFirstVersionWithGroup)
        archive.ReadWString(group);
    // Tested before the values are judged, since after a failed read the locals may not hold what
    // was stored.
    if (archive.IsFailed())
        return;
    // A rate that is not finite would carry into every cost; an unknown type or unit would
    // be read as neither worker nor material.
    if (!std::isfinite(cost) || type > GTResourceWorker || unit > GTDurationMonths) {
        archive.SetFailure(EQNArchFailure::BadValue);
        return;
    }
    f.standardCost = cost;
    f.costAccrual = accrual;
    f.type = static_cast<std::int32_t>(type);
    f.email = std::move(email);
    f.name = std::move(name);
    f.note = std::move(note);
    f.standardCostUnit = static_cast<std::int32_t>(unit);
    f.group = std::move(group);
}

void CGTResource::OnDelete()
{
    // GetCalendar gives null for a calendar that is no longer alive, so one that went first is not
    // removed again.
    CGTCalendarMS* calendar = GetCalendar();
    CGTResourceManager* manager = GetResourceManager();
    CGTCalendarManagerMS* calendars = manager ? manager->GetCalendarManager() : nullptr;
    if (calendar && calendars)
        calendars->RemoveCalendar(calendar);
}

void CGTResource::SetCalendarObject(IGTCalendarMS* calendar)
{
    // A null argument fails the cast and is ignored, so this call cannot take the calendar away.
    // SetCalendar passes null on to the manager and can.
    if (auto* c = dynamic_cast<CGTCalendarMS*>(calendar))
        SetCalendar(c);
}

IGTCalendarMS* CGTResource::GetCalendarInterface() const
{
    return GetCalendar();
}

CGTCalendarMS* CGTResource::GetCalendar() const
{
    CGTCalendarMS* calendar = Fields().calendar.Get();
    // A calendar that is no longer alive is reported as none. The manager's AddMissingCalendars
    // relies on this to give such a resource a new one.
    return calendar && calendar->IsAlive() ? calendar : nullptr;
}

void CGTResource::SetCalendar(CGTCalendarMS* calendar)
{
    if (CGTResourceManager* m = GetResourceManager())
        m->SetResourceCalendar(this, calendar);
}

void CGTResource::SetName(std::u16string name)
{
    // Without a manager the new value is silently dropped; this holds for the other setters as
    // well.
    if (CGTResourceManager* m = GetResourceManager())
        m->SetResourceName(this, std::move(name));
}

void CGTResource::SetNote(std::u16string note)
{
    if (CGTResourceManager* m = GetResourceManager())
        m->SetResourceNote(this, std::move(note));
}

void CGTResource::SetGroup(std::u16string group)
{
    if (CGTResourceManager* m = GetResourceManager())
        m->SetResourceGroup(this, std::move(group));
}

void CGTResource::SetEMail(std::u16string email)
{
    if (CGTResourceManager* m = GetResourceManager())
        m->SetResourceEMail(this, std::move(email));
}

void CGTResource::SetType(EGTResourceType type)
{
    if (CGTResourceManager* m = GetResourceManager())
        m->SetResourceType(this, type);
}

void CGTResource::SetStandardCost(double cost)
{
    // The manager ignores a cost that is not finite, just as it ignores an unknown type or unit,
    // so the old value can remain after the call.
    if (CGTResourceManager* m = GetResourceManager())
        m->SetResourceStandardCost(this, cost);
}

void CGTResource::SetStandardCostUnit(EGTDurationUnit unit)
{
    if (CGTResourceManager* m = GetResourceManager())
        m->SetResourceStandardCostUnit(this, unit);
}

void CGTResource::SetCostAccrual(std::uint32_t accrual)
{
    if (CGTResourceManager* m = GetResourceManager())
        m->SetResourceCostAccrual(this, accrual);
}

std::int32_t CGTResource::GetIndex() const
{
    CGTResourceManager* m = GetResourceManager();
    return m ? m->GetResourceIndex(this) : -1;
}

double CGTResource::GetCostForTasks(double from, double to, IGTProject* project, bool linkedCopies) const
{
    CGTResourceManager* m = GetResourceManager();
    // A null project gives 0, not the resource's total. The total over all assignments comes from
    // GetCost.
    return project && m ? m->GetCostForTasks(this, from, to, project, linkedCopies) : 0.0;
}

double CGTResource::GetCostForTask(double from, double to, IGTTask* task) const
{
    CGTResourceManager* m = GetResourceManager();
    return task && m ? m->GetCostForTask(this, from, to, task) : 0.0;
}

double CGTResource::GetCost(double from, double to) const
{
    CGTResourceManager* m = GetResourceManager();
    return m ? m->GetCost(this, from, to) : 0.0;
}

double CGTResource::GetWorkForTasks(double from, double to, IGTProject* project, bool linkedCopies) const
{
    CGTResourceManager* m = GetResourceManager();
    return project && m ? m->GetWorkForTasks(this, from, to, project, linkedCopies) : 0.0;
}

double CGTResource::GetWorkForTask(double from, double to, IGTTask* task) const
{
    CGTResourceManager* m = GetResourceManager();
    return task && m ? m->GetWorkForTask(this, from, to, task) : 0.0;
}

double CGTResource::GetWork(double from, double to) const
{
    CGTResourceManager* m = GetResourceManager();
    return m ? m->GetWork(this, from, to) : 0.0;
}

bool CGTResource::IsOverloaded(double from, double to) const
{
    CGTResourceManager* m = GetResourceManager();
    return m && m->IsOverloaded(this, from, to);
}

bool CGTResource::GetLoadPeriods(std::vector<SGTLoadPeriod>& periods) const
{
    CGTResourceManager* m = GetResourceManager();
    if (!m) {
        // Cleared here as well, so the caller is not left with periods of an earlier call. The
        // result tells whether the resource is overloaded, not whether periods were found.
        periods.clear();
        return false;
    }
    return m->GetLoadPeriods(this, periods);
}
