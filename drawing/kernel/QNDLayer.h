#pragma once
// Layers and the layer manager. A layer is a kernel object that lists drawings (a storage)
// with two flags: a layer that is not visible is neither painted nor hit; a visible layer
// that is not enabled is painted but not hit. The layer manager, a part of the draw manager,
// keeps the layers in painting order (index 0 at the bottom). Every top-level drawing is
// listed in the draw manager's own storage and in exactly one layer.

#include "drawing/kernel/QNDDrawingStorage.h"
#include "drawing/kernel/QNDObject.h"

#include <cstddef>
#include <cstdint>

struct CQNDLayerFields : CQNDDrawingStorageFields {
    bool visible = true;
    bool enabled = true; // the layer's drawings can be hit
    bool operator==(const CQNDLayerFields&) const = default;
};
using CQNDLayerProp = TQNPropT<CQNDObjectProp, CQNDLayerFields>;

class CQNDLayer : public CQNDObject, public CQNDDrawingStorage {
public:
    QN_RTTI_CLASS(CQNDLayer)
    using Prop = CQNDLayerProp;
    using CQNDObject::CQNDObject;

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }
    // A deleted layer keeps listening (nothing else changes).
    void OnDelete() override {}

    const CQNDDrawingStorageFields* ReadStorage() const override { return ReadStateT<Prop>(); }
    CQNDDrawingStorageFields* WriteStorage() override { return GetStateT<Prop>(); }

    virtual bool IsEnabled() const;
    virtual bool IsVisible() const;
    virtual void SetVisible(bool visible);
    virtual void SetEnabled(bool enabled);

    // The object part, the drawings, then visible and enabled (one byte each).
    void Serialize(CQNArch& archive) override;
    void ResolveRefs() override;
    void CollectRefs(std::vector<CQNDObject*>& refs) const override;
};

struct CQNDLayerListFields {
    CQNCowList<CQNObjectRefT<CQNDLayer>> layers; // painting order, bottom first
    bool operator==(const CQNDLayerListFields&) const = default;
};
using CQNDLayerManagerProp = TQNPropT<CQNDObjectProp, CQNDLayerListFields>;

class CQNDLayerManager : public CQNDManager {
public:
    QN_RTTI_CLASS(CQNDLayerManager)
    using Prop = CQNDLayerManagerProp;
    using CQNDManager::CQNDManager;

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }

    virtual std::size_t GetLayerCount() const;
    virtual bool HasNoLayers() const { return GetLayerCount() == 0; }
    // Null at or beyond the count.
    virtual CQNDLayer* GetLayer(std::size_t index) const;
    // -1 for null and for a layer not listed.
    virtual std::int32_t IndexOfLayer(const CQNDLayer* layer) const;
    // Empties the list; the layers themselves stay.
    virtual void ClearLayers();
    virtual void AddLayer(CQNDLayer* layer);
    virtual bool RemoveLayer(CQNDLayer* layer);
    // RemoveLayer, then the layer is marked deleted.
    virtual bool DiscardLayer(CQNDLayer* layer);
    virtual void SendLayerToBack(CQNDLayer* layer);
    virtual void BringLayerToFront(CQNDLayer* layer);
    virtual void MoveLayerTo(CQNDLayer* layer, std::size_t index);

    // The layer list alone (the owner is not written): count, then each layer's id.
    // Loading first discards every layer listed (a new draw manager's first layer).
    void Serialize(CQNArch& archive) override { SerializeLayers(archive); }
    void ResolveRefs() override;
    void CollectRefs(std::vector<CQNDObject*>& refs) const override;

protected:
    void SerializeLayers(CQNArch& archive);
    const CQNDLayerListFields* ReadLayers() const { return ReadStateT<Prop>(); }
    CQNDLayerListFields* WriteLayers() { return GetStateT<Prop>(); }
};
