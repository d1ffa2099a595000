/*
 * Connects a link's record to the archive, the undo machinery and the link manager. Loading fills
 * the record directly, without the manager's checks, while edits look up the manager on each call
 * and leave the record to it. Reads work without a manager, and also once the record is gone.
 */
#include "model/GTLink.h"

#include "kernel/QNArch.h"
#include "kernel/QNDateTime.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTLinkManager.h"

#include <cmath>

namespace {

constexpr std::int32_t kFirstVersionWithLagUnit = 3;

CGTCalendarManagerMS* Calendars(const CQNKernelObject& object)
{
    auto* objects = object.GetContext().GetObjectManager();
    return objects ? dynamic_cast<CGTCalendarManagerMS*>(objects->GetManagerObject(kGTClassCalendarManagerMS))
                   : nullptr;
}

} // namespace

const CGTLinkFields& CGTLink::Fields() const
{
    // Static because callers receive a reference that must outlive the call; a link without a
    // record thus reads as type -1, lag 0, no tasks.
    static const CGTLinkFields empty;
    const auto* prop = ReadStateT<CGTLinkProp>();
    return prop ? static_cast<const CGTLinkFields&>(*prop) : empty;
}

CGTLinkManager* CGTLink::GetLinkManager() const
{
    return CGTLinkManager::Find(GetKernel());
}

void CGTLink::OnStateRestored(std::int32_t kind)
{
    // A restore changes the record without passing through the setters, so the manager must be
    // told: the link may still be filed under its former task ids.
    CQNKernelObject::OnStateRestored(kind);
    if (CGTLinkManager* manager = GetLinkManager())
        manager->FollowRestoredLink(this);
}

void CGTLink::Init()
{
    if (CGTLinkManager* manager = GetLinkManager())
        manager->AddToList(this);
}

void CGTLink::Serialize(CQNArch& archive)
{
    auto* objects = GetContext().GetObjectManager();
    if (!objects)
        return;
    if (archive.IsStoring()) {
        // The order written here is the file format; the reading half below must match it field by
        // field.
        const CGTLinkFields& f = Fields();
        objects->WriteObjectRef(archive, f.from);
        objects->WriteObjectRef(archive, f.to);
        archive.WriteDouble(f.lag);
        archive.WriteUInt(static_cast<std::uint32_t>(f.lagUnit));
        archive.WriteUInt(static_cast<std::uint32_t>(f.type));
        return;
    }
    auto* prop = GetStateT<CGTLinkProp>();
    if (!prop)
        return;
    objects->ReadObjectRef(archive, prop->from);
    objects->ReadObjectRef(archive, prop->to);
    double lag = 0.0;
    archive.ReadDouble(lag);
    std::uint32_t unit = 2;
    const std::int32_t version = objects->GetStoredFormatVersion();
    // Version 2 goes straight from lag to type: reading a unit there would swallow the type. The
    // unit then stays 2 (days). A negative version is read like a current one.
    if (version < 0 || version >= kFirstVersionWithLagUnit)
        archive.ReadUInt(unit);
    std::uint32_t type = 0;
    archive.ReadUInt(type);
    if (archive.IsFailed())
        return;
    // A lag that is not a number (or longer than the date range) would poison every date
    // computed from it.
    if (!IsQNDaySpan(lag)) {
        archive.SetFailure(EQNArchFailure::BadValue);
        return;
    }
    prop->lag = lag;
    prop->lagUnit = static_cast<std::int32_t>(unit);
    prop->type = static_cast<std::int32_t>(type);
}

std::int32_t CGTLink::SetFrom(IGTTask* task)
{
    CGTLinkManager* manager = GetLinkManager();
    // The cast gives null for a null task or another implementation of the interface, and the
    // manager receives that null.
    return manager ? manager->SetLinkFrom(this, dynamic_cast<CGTTask*>(task)) : GTLinkMissingTask;
}

std::int32_t CGTLink::SetTo(IGTTask* task)
{
    CGTLinkManager* manager = GetLinkManager();
    return manager ? manager->SetLinkTo(this, dynamic_cast<CGTTask*>(task)) : GTLinkMissingTask;
}

std::int32_t CGTLink::SetType(std::int32_t type)
{
    CGTLinkManager* manager = GetLinkManager();
    return manager ? manager->SetLinkType(this, type) : GTLinkValid;
}

void CGTLink::SetLag(double days, std::int32_t unit)
{
    if (CGTLinkManager* manager = GetLinkManager())
        manager->SetLinkLag(this, days, unit);
}

void CGTLink::SetLagInUnit(double value, std::int32_t unit)
{
    if (CGTLinkManager* manager = GetLinkManager())
        manager->SetLinkLagInUnit(this, value, unit);
}

double CGTLink::GetLagInUnit() const
{
    const CGTCalendarManagerMS* calendars = Calendars(*this);
    // Without calendars the lag comes back in days, whatever the unit: 8 working hours give 1/3.
    return calendars ? calendars->DaysToUnit(Fields().lag, Fields().lagUnit) : Fields().lag;
}
