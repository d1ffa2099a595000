/*
 * Keeps the temporary copies that move in place of the real drawings during a drag.
 * CQNDDrawManager empties the list when a live move begins, hands AddCopy the selected drawings
 * (or only the owner of the dragged handle), paints the copies over the layers and empties the
 * list again at the end. Ownership decides what belongs here: AddCopy makes this manager the
 * owner, and Remove and Delete refuse a zone owned elsewhere.
 */
#include "drawing/interaction/QNDWYSIWYGManager.h"

#include "drawing/interaction/QNDActiveZone.h"
#include "drawing/kernel/QNDDrawManager.h"
#include "drawing/kernel/QNDDrawing.h"
#include "kernel/QNStateUndoManager.h"

namespace {

// Every object made since firstId (the copy and whatever its cloning made: zones, children,
// own style and its attributes) leaves the undo history and the stored form.
void MarkLiveParts(CQNObjectManager_RTTIObject& table, std::int32_t firstId, CQNStateUndoManager* undo)
{
    // The table is ordered by id, so with firstId 40 and a clone that made 40 to 43 the walk
    // starts at 40 and leaves older objects alone.
    const auto& objects = table.GetObjects();
    for (auto it = objects.lower_bound(firstId); it != objects.end(); ++it)
        if (auto* object = dynamic_cast<CQNDObject*>(it->second)) {
            object->SetLivePart();
            if (undo)
                undo->UnregisterObject(object);
        }
}

} // namespace

CQNDWYSIWYGManager::CQNDWYSIWYGManager(CQNContext_RTTIObject& context) : CQNDManager(context) {}

CQNDWYSIWYGManager::~CQNDWYSIWYGManager() = default;

void CQNDWYSIWYGManager::InitManager()
{
    SetLivePart();
    if (CQNStateUndoManager* undo = GetDContext().GetUndoManager())
        undo->UnregisterObject(this);
}

CQNDDrawManager* CQNDWYSIWYGManager::GetOwnerDrawManager() const { return dynamic_cast<CQNDDrawManager*>(GetOwner()); }

void CQNDWYSIWYGManager::Clear()
{
    if (m_list.items.empty())
        return;
    CQNDDrawManager* manager = GetOwnerDrawManager();
    if (manager)
        manager->BeginUpdate();
    // Each pass has to shorten the list, since At(0) would otherwise return the same copy again.
    while (CQNDActiveZone* first = At(0))
        if (!Delete(first)) {
            // A copy that lost its owner meanwhile still leaves the list.
            CQNDDrawingStorage::Remove(first);
        }
    if (manager)
        manager->EndUpdate();
}

void CQNDWYSIWYGManager::Add(CQNDActiveZone* drawing) { AddCopy(drawing); }

bool CQNDWYSIWYGManager::Remove(CQNDActiveZone* copy)
{
    if (!copy || copy->GetOwner() != this)
        return false;
    CQNDDrawingStorage::Remove(copy);
    copy->SetOwner(nullptr);
    copy->RemoveListener(this);
    return true;
}

bool CQNDWYSIWYGManager::Delete(CQNDActiveZone* copy)
{
    if (!Remove(copy))
        return false;
    if (!copy->IsDeleted())
        copy->MarkDeleted();
    return true;
}

CQNDDrawing* CQNDWYSIWYGManager::AddCopy(CQNDActiveZone* zone)
{
    auto* drawing = dynamic_cast<CQNDDrawing*>(zone);
    if (!drawing || drawing->GetOwner() == this)
        return nullptr;
    CQNObjectManager_RTTIObject* table = GetTable();
    if (!table)
        return nullptr;
    // Taken before Clone, because the ids given out from here on are what tells the clone's parts
    // from older objects.
    const std::int32_t firstId = table->PeekNextID();
    CQNDDrawing* copy = drawing->Clone();
    if (!copy)
        return nullptr;
    // Whatever the cloning made is a part of the copy: nothing of it is recorded or stored.
    MarkLiveParts(*table, firstId, GetDContext().GetUndoManager());
    // A copy left in the layer would be painted with that layer as well as by Paint here.
    if (CQNDLayer* layer = copy->GetLayer()) {
        layer->Remove(copy);
        copy->ClearLayerRecord();
    }
    // The base Add is named because this class's own Add leads back to AddCopy and would clone the
    // copy in turn.
    CQNDDrawingStorage::Add(copy);
    copy->SetLiveCopy(true);
    copy->SetOwner(this);
    return copy;
}

void CQNDWYSIWYGManager::Paint(ITMGraphics& graphics, const CQNRect* clip)
{
    const auto items = m_list.items;
    for (const auto& ref : items)
        if (auto* drawing = dynamic_cast<CQNDDrawing*>(ref.Get()))
            drawing->Paint(graphics, clip);
}

void CQNDWYSIWYGManager::Invalidate()
{
    for (const auto& ref : m_list.items)
        if (auto* drawing = dynamic_cast<CQNDDrawing*>(ref.Get()))
            drawing->Invalidate();
}

bool CQNDWYSIWYGManager::IsLiveObject(const CQNDObject* object)
{
    for (const CQNDObject* o = object; o; o = o->GetOwner()) {
        if (o->IsLivePart() || dynamic_cast<const CQNDWYSIWYGManager*>(o))
            return true;
        // An object that owns itself would keep the loop running for ever.
        if (o->GetOwner() == o)
            break;
    }
    return false;
}
