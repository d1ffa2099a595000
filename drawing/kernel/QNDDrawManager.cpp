#include "drawing/kernel/QNDDrawManager.h"

#include "drawing/interaction/QNDActiveZone.h"
#include "drawing/kernel/QNDDrawing.h"
#include "drawing/kernel/QNDSelectionManager.h"
#include "drawing/kernel/QNDStyleManager.h"
#include "drawing/vector/QNDVectorDrawing.h"
#include "kernel/QNStateUndoManager.h"

CQNDDrawManager::CQNDDrawManager(CQNContext_RTTIObject& context) : CQNDLayerManager(context) {}

CQNDDrawManager::~CQNDDrawManager()
{
    if (GetDContext().GetDrawManager() == this)
        GetDContext().SetDrawManager(nullptr);
}

void CQNDDrawManager::OnBeginUpdate()
{
    m_extentDirty = false;
    if (CQNStateUndoManager* undo = GetDContext().GetUndoManager())
        undo->BeginUpdate();
}

void CQNDDrawManager::OnEndUpdate()
{
    FlushInvalidations();
    if (m_extentDirty)
        UpdateDocumentSize();
    if (CQNStateUndoManager* undo = GetDContext().GetUndoManager())
        undo->EndUpdate();
}

void CQNDDrawManager::OnCancelUpdate()
{
    // The pending rectangles stay for the next end step.
    if (CQNStateUndoManager* undo = GetDContext().GetUndoManager())
        undo->CancelUpdate();
}

void CQNDDrawManager::InvalidateDocRect(const CQNRect& rect)
{
    AddPendingInvalidation(rect);
    if (GetUpdateCount() == 0 && !IsInEnd())
        FlushInvalidations();
}

CQNDDrawing* CQNDDrawManager::CreateDrawing(const ClassID* drawingClass)
{
    CQNDUpdate update(*this);
    CQNDObject* object = CreateKernelObject(drawingClass);
    auto* drawing = dynamic_cast<CQNDDrawing*>(object);
    if (!drawing) {
        if (object)
            object->MarkDeleted();
        return nullptr;
    }
    CQNDDrawingStorage::Add(drawing);
    drawing->SetOwner(this);
    // Every draw manager keeps a current layer; a drawing made before one exists (while the
    // kernel is being set up) gets it from the first layer.
    CQNDLayer* layer = GetCurrentLayer();
    if (!layer && HasNoLayers())
        SetCurrentLayer(layer = NewLayer());
    if (layer)
        drawing->SetLayer(layer);
    return drawing;
}

bool CQNDDrawManager::Delete(CQNDActiveZone* drawing)
{
    if (!drawing || drawing->GetOwner() != this)
        return false;
    drawing->MarkDeleted();
    return true;
}

void CQNDDrawManager::PaintDrawings(ITMGraphics& graphics, const CQNRect* area)
{
    for (std::size_t i = 0; i < GetLayerCount(); ++i) {
        CQNDLayer* layer = GetLayer(i);
        if (!layer || !layer->IsVisible())
            continue;
        const CQNDDrawingStorageFields* r = layer->ReadStorage();
        if (!r)
            continue;
        for (const auto& ref : r->items)
            if (auto* drawing = dynamic_cast<CQNDDrawing*>(ref.Get()))
                drawing->Paint(graphics, area);
    }
}

void CQNDDrawManager::DropFromInteraction(CQNDActiveZone* drawing) { Deselect(drawing); }

CQNDSelectionManager* CQNDDrawManager::GetSelectionManager() const
{
    CQNObjectManager_RTTIObject* table = GetTable();
    return table ? dynamic_cast<CQNDSelectionManager*>(table->GetManagerObject(&QN_CLASS_RECORD(CQNDSelectionManager)))
                 : nullptr;
}

void CQNDDrawManager::Select(CQNDActiveZone* drawing)
{
    if (CQNDSelectionManager* selection = GetSelectionManager())
        selection->Add(drawing);
}

void CQNDDrawManager::Deselect(CQNDActiveZone* drawing)
{
    if (CQNDSelectionManager* selection = GetSelectionManager())
        selection->Remove(drawing);
}

void CQNDDrawManager::ClearSelection()
{
    CQNDSelectionManager* selection = GetSelectionManager();
    if (!selection)
        return;
    // Each deselected drawing repaints; DeselectAll alone would leave their handles drawn.
    while (CQNDActiveZone* first = selection->At(0))
        if (!selection->Remove(first))
            break;
    selection->DeselectAll();
}

void CQNDDrawManager::SelectAll()
{
    ClearSelection();
    CQNDSelectionManager* selection = GetSelectionManager();
    const CQNDDrawingStorageFields* r = ReadStorage();
    if (!selection || !r)
        return;
    for (const auto& ref : r->items)
        selection->Add(ref.Get());
}

void CQNDDrawManager::RegisterClasses(FactoryMap& classes)
{
    classes[&QN_CLASS_RECORD(CQNDActiveZone)] = &MakeObject<CQNDActiveZone>;
    classes[&QN_CLASS_RECORD(CQNDHLActiveZone)] = &MakeObject<CQNDHLActiveZone>;
    classes[&QN_CLASS_RECORD(CQNDHRActiveZone)] = &MakeObject<CQNDHRActiveZone>;
    classes[&QN_CLASS_RECORD(CQNDVTActiveZone)] = &MakeObject<CQNDVTActiveZone>;
    classes[&QN_CLASS_RECORD(CQNDVBActiveZone)] = &MakeObject<CQNDVBActiveZone>;
    classes[&QN_CLASS_RECORD(CQNDRTActiveZone)] = &MakeObject<CQNDRTActiveZone>;
    classes[&QN_CLASS_RECORD(CQNDRBActiveZone)] = &MakeObject<CQNDRBActiveZone>;
    classes[&QN_CLASS_RECORD(CQNDLBActiveZone)] = &MakeObject<CQNDLBActiveZone>;
    classes[&QN_CLASS_RECORD(CQNDLTActiveZone)] = &MakeObject<CQNDLTActiveZone>;
    classes[&QN_CLASS_RECORD(CQNDTriggerActiveZone)] = &MakeObject<CQNDTriggerActiveZone>;
    classes[&QN_CLASS_RECORD(CQNDClicableActiveZone)] = &MakeObject<CQNDClicableActiveZone>;
    classes[&QN_CLASS_RECORD(CQNDEditTextActiveZone)] = &MakeObject<CQNDEditTextActiveZone>;
    classes[&QN_CLASS_RECORD(CQNDLayer)] = &MakeObject<CQNDLayer>;
    classes[&QN_CLASS_RECORD(CQNDVectorDrawing)] = &MakeObject<CQNDVectorDrawing>;
}

void CQNDDrawManager::ResetInteraction()
{
    GetDContext().SetDrawManager(this);
    CQNDUpdate update(*this);
    CQNDLayer* layer = NewLayer();
    SetCurrentLayer(layer);
}

void CQNDDrawManager::AttachStateManager()
{
    // Every zone the load read (top-level drawings, their children and attached zones) takes
    // its listeners back; zones that kept their listeners hold no stored list.
    CQNObjectManager_RTTIObject* table = GetTable();
    if (!table)
        return;
    for (const auto& [id, object] : table->GetObjects())
        if (auto* zone = dynamic_cast<CQNDActiveZone*>(object); zone && zone->IsAlive())
            zone->ReattachListeners(nullptr);
}

CQNDLayer* CQNDDrawManager::NewLayer()
{
    auto* layer = dynamic_cast<CQNDLayer*>(CreateKernelObject(&QN_CLASS_RECORD(CQNDLayer)));
    AddLayer(layer);
    return layer;
}

bool CQNDDrawManager::SetCurrentLayer(CQNDLayer* layer)
{
    if (IndexOfLayer(layer) < 0)
        return false;
    m_currentLayer = MakeObjectRef(layer);
    return true;
}

CQNDLayer* CQNDDrawManager::GetCurrentLayer() const
{
    CQNDLayer* layer = m_currentLayer.Get();
    return layer && IndexOfLayer(layer) >= 0 ? layer : nullptr;
}

CQNDStyleManager* CQNDDrawManager::GetStyleManager() const
{
    CQNObjectManager_RTTIObject* table = GetTable();
    return table ? dynamic_cast<CQNDStyleManager*>(table->GetManagerObject(&QN_CLASS_RECORD(CQNDStyleManager)))
                 : nullptr;
}

void CQNDDrawManager::RemoveAll()
{
    if (const CQNDDrawingStorageFields* r = ReadStorage()) {
        const auto items = r->items;
        for (const auto& ref : items)
            if (ref.Get() && !ref.Get()->IsDeleted())
                ref.Get()->MarkDeleted();
        if (CQNDDrawingStorageFields* f = WriteStorage())
            f->items.clear();
    }
    while (CQNDLayer* layer = GetLayer(0))
        DiscardLayer(layer);
}

void CQNDDrawManager::OnDelete()
{
    RemoveAll();
    CQNDLayerManager::OnDelete();
}

void CQNDDrawManager::Serialize(CQNArch& archive)
{
    SerializeStorage(archive, *this);
    SerializeLayers(archive);
    if (archive.IsStoring())
        WriteRef(archive, m_currentLayer);
    else
        ReadRef(archive, m_loadedCurrentLayer);
}

void CQNDDrawManager::ResolveRefs()
{
    CQNDLayerManager::ResolveRefs();
    ResolveStorage(*this);
    // A current layer that did not load falls back to the bottom layer.
    m_currentLayer = m_loadedCurrentLayer;
    m_loadedCurrentLayer.Reset();
    if (!ResolveRef(m_currentLayer) || IndexOfLayer(m_currentLayer.Get()) < 0)
        m_currentLayer = MakeObjectRef(GetLayer(0));
}

void CQNDDrawManager::CollectRefs(std::vector<CQNDObject*>& refs) const
{
    CQNDLayerManager::CollectRefs(refs);
    CollectStorageRefs(refs);
}
