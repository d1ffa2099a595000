/*
 * Keeps a layer's two flags and the bottom-to-top list of layers in undoable state, read through
 * ReadStateT and written through GetStateT, either of which may answer null. The setters and list
 * edits check the read side first, so a call that changes nothing asks for no writable state.
 * Loading takes two steps: Serialize reads the references, then ResolveRefs connects them and
 * thins out the layer list.
 */
#include "drawing/kernel/QNDLayer.h"

// ---- layer ---------------------------------------------------------------------------------

bool CQNDLayer::IsEnabled() const
{
    // A layer with no state to read counts as disabled, although the field itself starts as true;
    // IsVisible answers the same way.
    const Prop* p = ReadStateT<Prop>();
    return p && p->enabled;
}

bool CQNDLayer::IsVisible() const
{
    const Prop* p = ReadStateT<Prop>();
    return p && p->visible;
}

void CQNDLayer::SetVisible(bool visible)
{
    const Prop* r = ReadStateT<Prop>();
    if (!r || r->visible == visible)
        return;
    // Opened only after the early return, so setting the value a flag already has starts no
    // update.
    CQNUpdateBracket<CQNDObject> update(*this);
    if (Prop* p = GetStateT<Prop>())
        p->visible = visible;
}

void CQNDLayer::SetEnabled(bool enabled)
{
    const Prop* r = ReadStateT<Prop>();
    if (!r || r->enabled == enabled)
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    if (Prop* p = GetStateT<Prop>())
        p->enabled = enabled;
}

void CQNDLayer::Serialize(CQNArch& archive)
{
    CQNDObject::Serialize(archive);
    SerializeStorage(archive, *this);
    // Nothing in the archive names the two flags, so both branches must keep visible before
    // enabled, or a loaded layer would get them exchanged.
    if (archive.IsStoring()) {
        archive.WriteBool(IsVisible());
        archive.WriteBool(IsEnabled());
    } else if (Prop* p = GetStateT<Prop>()) {
        archive.ReadBool(p->visible);
        archive.ReadBool(p->enabled);
    }
}

void CQNDLayer::ResolveRefs()
{
    CQNDObject::ResolveRefs();
    ResolveStorage(*this);
}

void CQNDLayer::CollectRefs(std::vector<CQNDObject*>& refs) const
{
    CQNDObject::CollectRefs(refs);
    CollectStorageRefs(refs);
}

// ---- layer manager -------------------------------------------------------------------------

std::size_t CQNDLayerManager::GetLayerCount() const
{
    const CQNDLayerListFields* f = ReadLayers();
    return f ? f->layers.size() : 0;
}

CQNDLayer* CQNDLayerManager::GetLayer(std::size_t index) const
{
    const CQNDLayerListFields* f = ReadLayers();
    return f && index < f->layers.size() ? f->layers[index].Get() : nullptr;
}

std::int32_t CQNDLayerManager::IndexOfLayer(const CQNDLayer* layer) const
{
    const CQNDLayerListFields* f = ReadLayers();
    if (!layer || !f)
        return -1;
    // A diagram has a handful of layers: a scan is the fastest lookup.
    for (std::size_t i = 0; i < f->layers.size(); ++i)
        if (f->layers[i].Get() == layer)
            return static_cast<std::int32_t>(i);
    return -1;
}

void CQNDLayerManager::ClearLayers()
{
    const CQNDLayerListFields* r = ReadLayers();
    if (!r || r->layers.empty())
        return;
    if (CQNDLayerListFields* f = WriteLayers())
        f->layers.clear();
}

void CQNDLayerManager::AddLayer(CQNDLayer* layer)
{
    // A layer already listed keeps its place; a new one goes to the end, which is the top of the
    // painting order.
    if (!layer || IndexOfLayer(layer) >= 0)
        return;
    if (CQNDLayerListFields* f = WriteLayers())
        f->layers.push_back(MakeObjectRef(layer));
}

bool CQNDLayerManager::RemoveLayer(CQNDLayer* layer)
{
    const std::int32_t at = IndexOfLayer(layer);
    if (at < 0)
        return false;
    if (CQNDLayerListFields* f = WriteLayers())
        f->layers.erase(static_cast<std::size_t>(at));
    return true;
}

bool CQNDLayerManager::DiscardLayer(CQNDLayer* layer)
{
    // A null or unlisted layer fails here, so the call on the pointer below is reached only with a
    // listed layer.
    if (!RemoveLayer(layer))
        return false;
    layer->MarkDeleted();
    return true;
}

void CQNDLayerManager::SendLayerToBack(CQNDLayer* layer)
{
    MoveLayerTo(layer, 0);
}

void CQNDLayerManager::BringLayerToFront(CQNDLayer* layer)
{
    const std::size_t count = GetLayerCount();
    if (count > 0)
        MoveLayerTo(layer, count - 1);
}

// The index is the layer's final place, counted once it has been taken out. With layers A, B, C,
// moving A to 2 erases it, leaving B, C, then inserts at 2 for B, C, A. An index below the old
// count is thus at most the size of the shortened list.
void CQNDLayerManager::MoveLayerTo(CQNDLayer* layer, std::size_t index)
{
    const std::int32_t at = IndexOfLayer(layer);
    if (at < 0 || index >= GetLayerCount() || static_cast<std::size_t>(at) == index)
        return;
    CQNDLayerListFields* f = WriteLayers();
    if (!f)
        return;
    // Held by value, because the erase removes the element it is copied from.
    const CQNObjectRefT<CQNDLayer> ref = f->layers[static_cast<std::size_t>(at)];
    f->layers.erase(static_cast<std::size_t>(at));
    f->layers.insert(index, ref);
}

void CQNDLayerManager::SerializeLayers(CQNArch& archive)
{
    if (archive.IsStoring()) {
        const CQNDLayerListFields* f = ReadLayers();
        archive.WriteInt(f ? static_cast<std::int32_t>(f->layers.size()) : 0);
        if (f)
            for (const auto& ref : f->layers)
                WriteRef(archive, ref);
        return;
    }
    CQNDLayerListFields* f = WriteLayers();
    if (!f)
        return;
    // The old layers are marked deleted from a copy, so the loop does not depend on the list
    // staying unchanged meanwhile.
    const auto old = f->layers;
    for (const auto& ref : old)
        if (ref.Get())
            ref.Get()->MarkDeleted();
    f->layers.clear();
    std::int32_t count = 0;
    archive.ReadInt(count);
    // A count that is zero, negative or refused leaves the list empty, as the old layers are gone
    // by now.
    if (archive.IsFailed() || count <= 0 || !archive.CheckCount(static_cast<std::uint64_t>(count), 4))
        return;
    for (std::int32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        CQNObjectRefT<CQNDLayer> ref;
        ReadRef(archive, ref);
        f->layers.push_back(ref);
    }
}

void CQNDLayerManager::ResolveRefs()
{
    CQNDManager::ResolveRefs();
    const CQNDLayerListFields* r = ReadLayers();
    if (!r || r->layers.empty())
        return;
    // Rebuilds the list from the references that resolve, keeping the first of any duplicates and
    // the painting order. Ids 5, 7, 5, 9 with 9 unresolvable become 5, 7.
    CQNCowList<CQNObjectRefT<CQNDLayer>> kept;
    // Taken by value, since ResolveRef fills in the reference and r is the read-only state.
    for (CQNObjectRefT<CQNDLayer> ref : r->layers)
        if (ResolveRef(ref) && !kept.Contains(ref))
            kept.push_back(ref);
    if (CQNDLayerListFields* f = WriteLayers())
        f->layers = kept;
}

void CQNDLayerManager::CollectRefs(std::vector<CQNDObject*>& refs) const
{
    CQNDManager::CollectRefs(refs);
    if (const CQNDLayerListFields* f = ReadLayers())
        for (const auto& ref : f->layers)
            if (ref.Get())
                refs.push_back(ref.Get());
}
