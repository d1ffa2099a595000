/*
 * Presents each resource as a row object whose getters and setters go straight to the resource, so
 * a row holds no copy that could go stale. The manager adds and removes rows as the kernel's add
 * and delete events arrive, and Serialize rebuilds them from stored ids. Rows and manager belong
 * to the undo manager, so nobody here deletes them.
 */
#include "appdata/GTResourceData.h"

#include "kernel/QNUpdateBracket.h"
#include "model/GTResource.h"

CGTResourceData::CGTResourceData(CQNKernel& kernel, IGTResource& resource)
    : CQNStateUndoObject(kernel.GetUndoManager()), m_resource(resource)
{
}

std::int32_t CGTResourceData::GetObjectID() const
{
    return m_resource.GetID();
}

std::u16string CGTResourceData::GetName() const
{
    return m_resource.GetName();
}

void CGTResourceData::SetName(const std::u16string& name)
{
    m_resource.SetName(name);
}

int CGTResourceData::GetType() const
{
    return m_resource.GetType();
}

void CGTResourceData::SetType(int type)
{
    m_resource.SetType(static_cast<EGTResourceType>(type));
}

SGTResourceCostValue CGTResourceData::GetCost() const
{
    SGTResourceCostValue value;
    GetCost(value.cost, value.unit, value.rate);
    return value;
}

void CGTResourceData::GetCost(double& cost, int& unit, bool& rate) const
{
    cost = m_resource.GetStandardCost();
    unit = m_resource.GetStandardCostUnit();
    // The rate flag is derived from the type and not stored, so SetCost ignores the one it is
    // given.
    rate = m_resource.GetType() == GTResourceWorker;
}

void CGTResourceData::SetCost(double cost, int unit, bool /*rate*/)
{
    m_resource.SetStandardCost(cost);
    // For any other type the unit passed in is dropped and the stored one stays. When both type
    // and cost change, SetType must come first, since the current type decides here.
    if (m_resource.GetType() == GTResourceWorker)
        m_resource.SetStandardCostUnit(static_cast<EGTDurationUnit>(unit));
}

std::u16string CGTResourceData::GetGroup() const
{
    return m_resource.GetGroup();
}

void CGTResourceData::SetGroup(const std::u16string& group)
{
    m_resource.SetGroup(group);
}

std::u16string CGTResourceData::GetEMail() const
{
    return m_resource.GetEMail();
}

void CGTResourceData::SetEMail(const std::u16string& email)
{
    m_resource.SetEMail(email);
}

std::u16string CGTResourceData::GetNote() const
{
    return m_resource.GetNote();
}

void CGTResourceData::SetNote(const std::u16string& note)
{
    m_resource.SetNote(note);
}

// ---- manager ----------------------------------------------------------------------------

CGTResourceDataManager::CGTResourceDataManager(CQNKernel& kernel)
    : CGTRowDataManagerT(kernel, CGTEventResourceAdd::kID, CGTEventResourceDel::kID)
{
}

bool CGTResourceDataManager::AddRow(IGTResource* resource)
{
    // Turning down a resource that already has a row keeps it to one row, whether it comes from an
    // event or from Serialize.
    if (!resource || Find(resource))
        return false;
    return Insert(resource, new CGTResourceData(m_kernel, *resource)); // the undo manager owns the row
}

void CGTResourceDataManager::OnObjectAdded(Event& event)
{
    AddRow(static_cast<CGTEventResource&>(event).GetResource());
}

void CGTResourceDataManager::OnObjectDeleted(Event& event)
{
    RemoveRow(static_cast<CGTEventResource&>(event).GetResource());
}

void CGTResourceDataManager::Serialize(CQNArch& archive)
{
    if (archive.IsStoring()) {
        StoreIDs(archive);
        return;
    }
    std::uint32_t count = 0;
    // Returns before RemoveAll, so a count that cannot be read leaves the present rows alone.
    if (!archive.ReadCount(count, 4))
        return;
    RemoveAll();
    for (std::uint32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        std::uint32_t id = 0;
        archive.ReadUInt(id);
        // The read may have just failed, and then id means nothing. A null from FindStored is
        // turned down by AddRow.
        if (!archive.IsFailed())
            AddRow(FindStored(id));
    }
}

CGTResourceDataManager& RegisterResourceRows(CQNKernel& kernel, CQNSerializationManager& items)
{
    // Opened before the manager is created, so its creation falls inside the update.
    CQNUpdateBracket<CQNKernel> update(kernel); // nests inside the document's own
    auto* manager = new CGTResourceDataManager(kernel); // the undo manager owns it
    items.AddItem(*manager);
    return *manager;
}
