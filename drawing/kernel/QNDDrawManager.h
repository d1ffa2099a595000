#pragma once
// The draw manager: the view of one diagram. This part holds what every write of the
// drawing kernel needs: the update bracket (an updater over the kernel's undo manager), the
// top-level drawing storage, the layer manager with its current layer, the class table the
// manager registers and the stored form. The view, painting, input and editing build on it.
//
// Update bracket: CQNDContext::BeginUpdate/EndUpdate/CancelUpdate (or the object's own)
// count levels here. The first level opens an update of the undo manager; when the count
// returns to 0 the end step flushes the rectangles invalidated meanwhile, recomputes the
// document size when a drawing changed it, and closes the undo update, so the whole bracket
// is one undo step; a bracket cancelled at any level runs the cancel step instead, which
// rolls the snapshot records back. The cancel mark is cleared when the outermost level
// closes, so only that bracket rolls back.

#include "drawing/kernel/QNDDrawingStorage.h"
#include "drawing/kernel/QNDLayer.h"
#include "kernel/QNGeometry.h"
#include "kernel/QNUpdaterBase.h"

#include <cstdint>
#include <vector>

class CQNDDrawing;
class CQNDSelectionManager;
class CQNDStyleManager;
class ITMGraphics;

struct CQNDDrawManagerFields : CQNDDrawingStorageFields {
    bool operator==(const CQNDDrawManagerFields&) const = default;
};
// The layer list and the top-level drawings.
using CQNDDrawManagerProp = TQNPropT<CQNDLayerManagerProp, CQNDDrawManagerFields>;

class CQNDDrawManager : public CQNDLayerManager, public CQNDDrawingStorage, public CQNUpdaterBase {
public:
    QN_RTTI_CLASS(CQNDDrawManager)
    using Prop = CQNDDrawManagerProp;

    explicit CQNDDrawManager(CQNContext_RTTIObject& context);
    ~CQNDDrawManager() override;

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }
    const CQNDDrawingStorageFields* ReadStorage() const override { return ReadStateT<Prop>(); }
    CQNDDrawingStorageFields* WriteStorage() override { return GetStateT<Prop>(); }

    // ---- update bracket (both the object face and the updater face) ----
    void BeginUpdate() override { UpdaterBegin(); }
    void EndUpdate() override { UpdaterEnd(); }
    void CancelUpdate() override { UpdaterCancel(); }
    // A view rectangle to repaint when the outermost bracket ends.
    void AddPendingInvalidation(const CQNRect& rect) { m_pendingInvalidations.push_back(rect); }
    const std::vector<CQNRect>& GetPendingInvalidations() const { return m_pendingInvalidations; }
    // A document rectangle to repaint: collected while a bracket is open (the end step hands
    // them over at once), handed over at once otherwise.
    void InvalidateDocRect(const CQNRect& rect);
    // Shift, Ctrl or Alt held at the last mouse move (0: none); handles keep the aspect by it.
    std::uint32_t GetLastModifiers() const { return m_lastModifiers; }
    void SetLastModifiers(std::uint32_t modifiers) { m_lastModifiers = modifiers; }
    // A drawing being deleted leaves the interaction parts (hot drawing, selection).
    virtual void DropFromInteraction(CQNDActiveZone* drawing);
    // The document size is recomputed at most once per outermost bracket.
    void SetExtentDirty() { m_extentDirty = true; }
    bool IsExtentDirty() const { return m_extentDirty; }

    // ---- manager face ----
    // The classes this manager makes (each with the factory of its own class).
    void RegisterClasses(FactoryMap& classes) override;
    // ResetInteraction.
    void InitManager() override { ResetInteraction(); }
    // AttachStateManager.
    void OnLoadEnded() override { AttachStateManager(); }

    // Creates the first layer and makes it current; the interaction parts start afresh.
    virtual void ResetInteraction();
    // After a load: every loaded zone re-attaches its stored listeners (the interaction
    // state manager stands in for empty references once it exists).
    virtual void AttachStateManager();

    // ---- drawings ----
    // A new drawing of the class, on top of the top-level list and in the current layer;
    // null (and nothing made) for a class that is no drawing.
    virtual CQNDDrawing* CreateDrawing(const ClassID* drawingClass);
    // A top-level drawing is marked deleted (its deletion takes it out of the list).
    bool Delete(CQNDActiveZone* drawing) override;
    // Layer by layer from the bottom, each visible layer's drawings from the bottom up. Area
    // null: everything.
    virtual void PaintDrawings(ITMGraphics& graphics, const CQNRect* area);

    // ---- selection (outside the undo history) ----
    CQNDSelectionManager* GetSelectionManager() const;
    virtual void Select(CQNDActiveZone* drawing);
    virtual void Deselect(CQNDActiveZone* drawing);
    virtual void ClearSelection();
    // Clears, then selects every top-level drawing in list order.
    virtual void SelectAll();

    // ---- layers ----
    // A new layer, appended on top of the list.
    virtual CQNDLayer* NewLayer();
    // False for a layer not in the list.
    virtual bool SetCurrentLayer(CQNDLayer* layer);
    virtual CQNDLayer* GetCurrentLayer() const;

    // The kernel's style manager, looked up each time.
    CQNDStyleManager* GetStyleManager() const;

    // The top-level drawings, then the layers: marked deleted (also when the draw manager
    // itself is deleted).
    void RemoveAll() override;
    void OnDelete() override;

    // Top-level storage, layer list, current layer (id, -1 for none).
    void Serialize(CQNArch& archive) override;
    void ResolveRefs() override;
    void CollectRefs(std::vector<CQNDObject*>& refs) const override;

protected:
    void OnBeginUpdate() override;
    void OnEndUpdate() override;
    void OnCancelUpdate() override;
    // End step: hands the pending rectangles to the view (none here) and empties the list.
    virtual void FlushInvalidations() { m_pendingInvalidations.clear(); }
    // End step, when a drawing changed the extent: the view recomputes its content size.
    virtual void UpdateDocumentSize() {}

private:
    std::vector<CQNRect> m_pendingInvalidations;
    CQNObjectRefT<CQNDLayer> m_currentLayer; // outside the record: undo never changes it
    // Read by a load; becomes current only when the load succeeds.
    CQNObjectRefT<CQNDLayer> m_loadedCurrentLayer;
    bool m_extentDirty = false;
    std::uint32_t m_lastModifiers = 0;
};
