#include "drawing/kernel/QNDrawKernel.h"

#include "drawing/kernel/QNDDrawManager.h"
#include "kernel/QNArch.h"
#include "kernel/QNAssert.h"
#include "kernel/QNStateUndoManager.h"

#include <unordered_set>
#include <vector>

CQNDrawKernel::CQNDrawKernel(CQNStateUndoManager* undo)
{
    if (!undo) {
        m_ownUndo = std::make_unique<CQNStateUndoManager>();
        undo = m_ownUndo.get();
    }
    m_undo = undo;
    m_context = std::make_unique<CQNDContext>();
    m_context->SetUndoManager(undo);
    m_table = std::make_unique<CQNObjectManager_RTTIObject>();
    m_table->SetContext(m_context.get());
    m_table->SetFormatVersion(kFormatVersion);
    // Objects register with the undo manager only inside an update; InitDefaultStyle closes
    // this one, so everything made while the kernel is set up is tracked.
    m_undo->BeginUpdate();
}

CQNDrawKernel::~CQNDrawKernel()
{
    if (!m_initDone)
        m_undo->CancelUpdate(); // the constructor's update: what it made goes with it
    m_table.reset();
    m_context.reset();
    m_ownUndo.reset();
}

bool CQNDrawKernel::RegisterDrawManagerClass()
{
    if (GetDrawManager())
        return false;
    return m_table->RegisterManagerClass(&QN_CLASS_RECORD(CQNDDrawManager), &MakeObject<CQNDDrawManager>);
}

CQNDDrawManager* CQNDrawKernel::GetDrawManager() const
{
    return m_context->GetDrawManager();
}

void CQNDrawKernel::InitDefaultStyle()
{
    if (!QN_ASSERT(!m_initDone && "InitDefaultStyle runs once"))
        return;
    m_initDone = true;
    RegisterDrawManagerClass();
    CQNDDrawManager* manager = GetDrawManager();
    if (manager)
        manager->BeginUpdate();
    FillDefaultStyle();
    if (manager)
        manager->EndUpdate();
    m_undo->EndUpdate();
    // Setting up a diagram is never undoable; with the document's undo manager this empties
    // the document's history too.
    m_undo->ClearAll();
}

void CQNDrawKernel::FillDefaultStyle() {}

CQNDObject* CQNDrawKernel::FindStoredObject(std::int32_t storedId) const
{
    const auto& remap = m_table->GetIDRemap();
    const auto it = remap.find(storedId);
    if (it == remap.end())
        return nullptr;
    const auto& objects = m_table->GetObjects();
    const auto found = objects.find(it->second);
    return found == objects.end() ? nullptr : dynamic_cast<CQNDObject*>(found->second);
}

bool CQNDrawKernel::SerializeObjects(CQNArch& archive)
{
    if (archive.IsStoring())
        return m_table->StoreObjects(archive);
    if (archive.IsFailed())
        return false;
    m_table->GetIDRemap().clear();
    // Opens the context's update; a refused table cancels it, so nothing of it stays.
    CQNObjectManager_RTTIObject::LoadScope load(*m_table);
    std::vector<std::int32_t> newIds;
    if (!m_table->LoadObjects(archive, kFormatVersion, &newIds))
        return false;
    std::vector<CQNDObject*> loaded;
    loaded.reserve(newIds.size());
    std::unordered_set<const CQNDObject*> listed;
    const auto& objects = m_table->GetObjects();
    for (std::int32_t id : newIds) {
        const auto it = objects.find(id);
        auto* object = it == objects.end() ? nullptr : dynamic_cast<CQNDObject*>(it->second);
        if (object && listed.insert(object).second)
            loaded.push_back(object);
    }
    // Re-link through the ids this load re-assigned, while they are still recorded.
    for (CQNDObject* object : loaded)
        object->ResolveRefs();
    m_table->ResolveObjectPtrs();
    AfterLoad(loaded);
    load.Commit();
    return true;
}

void CQNDrawKernel::AfterLoad(const std::vector<CQNDObject*>&) {}
