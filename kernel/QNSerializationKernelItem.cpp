/*
 * Stores or loads the kernel's object table, then one integer with the undo limit. A load runs
 * inside a scope committed only once both are read and the references between objects are
 * re-linked; an earlier return leaves it uncommitted.
 */
#include "kernel/QNSerializationKernelItem.h"

#include "kernel/QNArch.h"
#include "kernel/QNKernel.h"
#include "kernel/QNSerializationManager.h"
#include "kernel/QNStateUndoManager.h"

void CQNSerializationKernelItem::Serialize(CQNArch& archive)
{
    CQNObjectManager_RTTITyped* objects = m_kernel.GetObjectManager();
    if (!QN_ASSERT(objects))
        return;
    const CQNSerializationManager* container = GetSerializationManager();
    if (container)
        objects->SetFormatVersion(static_cast<std::int32_t>(container->GetVersion()));
    CQNStateUndoManager* undo = m_kernel.GetUndoManager();

    if (archive.IsStoring()) {
        if (!objects->StoreObjects(archive))
            return;
        // A kernel with no undo manager writes 0, so a reader finds the integer either way.
        archive.WriteInt(undo ? undo->GetLimit() : 0);
        return;
    }

    objects->GetIDRemap().clear();
    CQNObjectManager_RTTITyped::LoadScope load(*objects);
    const std::int64_t newest = container ? std::int64_t(container->GetVersion()) : -1;
    if (!objects->LoadObjects(archive, newest))
        return;
    // Read before the bracket closes, so that a table cut short here still fails the load.
    std::int32_t limit = 0;
    archive.ReadInt(limit);
    if (archive.IsFailed())
        return;
    // Waits until the whole table is loaded, since a reference may name an object stored further
    // on.
    objects->ResolveObjectPtrs();
    load.Commit();
    // A negative limit is read but not applied, and the load still succeeds.
    if (undo && limit >= 0)
        undo->SetLimit(limit);
}

void CQNSerializationKernelItem::BeforeSerialize(CQNArch& archive)
{
    if (archive.IsLoading())
        if (CQNObjectManager_RTTITyped* objects = m_kernel.GetObjectManager())
            objects->GetIDRemap().clear();
}

void CQNSerializationKernelItem::AfterSerialize(CQNArch& archive)
{
    if (archive.IsLoading())
        if (CQNObjectManager_RTTITyped* objects = m_kernel.GetObjectManager())
            objects->GetIDRemap().clear();
}
