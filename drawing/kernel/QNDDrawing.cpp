/*
 * Implements a node of the drawing tree: a box with origin, size and angle that has child
 * drawings, attached zones such as resize handles, a layer and a style. A typical change opens an
 * update, invalidates the old area, changes the record, marks the manager's hit and extent data,
 * tells listeners and invalidates the new area. A dragged handle reports back through OnNotify,
 * which turns its move into a resize that places the handles again. Children are painted after
 * their parent's content and hit before it. Loading needs Serialize, then ResolveRefs, then
 * ReattachListeners.
 */
#include "drawing/kernel/QNDDrawing.h"

#include "graphics/TMGraphics.h"
#include "drawing/interaction/QNDInnerMessage.h"
#include "drawing/kernel/QNDDrawManager.h"
#include "drawing/kernel/QNDStyleManager.h"

#include <algorithm>
#include <utility>

namespace {

// Angles are kept in radians while RotateAt is given degrees, so Paint multiplies by this: pi/2
// becomes 90.
constexpr double kDegreesPerRadian = 57.29577951308232;

// Answers null both for a null zone and for a zone that is no drawing, such as a handle, so
// callers need only test the result.
CQNDDrawing* AsDrawing(CQNDActiveZone* zone) { return dynamic_cast<CQNDDrawing*>(zone); }

// Handle classes in the order ShowHandles creates them.
constexpr std::uint32_t kHandleOrder[] = {kQNDHandleLeft,        kQNDHandleRight,      kQNDHandleTop,
                                          kQNDHandleBottom,      kQNDHandleRightTop,   kQNDHandleRightBottom,
                                          kQNDHandleLeftBottom,  kQNDHandleLeftTop};

} // namespace

void CQNDDrawing::Init()
{
    CQNDActiveZone::Init();
    m_lineWidth = 1.0;
    m_drawingBits.selected = false;
    m_drawingBits.liveCopy = false;
    m_drawingBits.highlight = false;
    // A drawing being loaded has no usable style yet, as its references and style id are stored
    // ids until ResolveRefs. ReattachListeners joins the style for it afterwards.
    if (!IsKernelLoading())
        Relisten(nullptr, GetStyle(false));
}

// ---- stored form ---------------------------------------------------------------------------

void CQNDDrawing::Serialize(CQNArch& archive)
{
    // Base part, storage part, then the fields below. Reading takes them in exactly the order of
    // writing, so a field added to one branch has to go in the same place in the other.
    CQNDActiveZone::Serialize(archive);
    SerializeStorage(archive, *this);
    if (archive.IsStoring()) {
        const Prop* r = ReadD();
        if (!r)
            return;
        archive.WriteBool(r->drawingVisible);
        archive.WriteInt(r->followsOwner);
        WriteRef(archive, r->ownStyle);
        // A shared style is written as its id; a style id naming nothing is written as 0.
        CQNDStyle* shared = r->styleId > 0 ? dynamic_cast<CQNDStyle*>(FindKernelObject(r->styleId)) : nullptr;
        archive.WriteInt(shared && !shared->IsDeleted() ? r->styleId : 0);
        WriteRef(archive, r->layer);
        StoreZoneRefs(archive);
        return;
    }
    Prop* p = WriteD();
    if (!p)
        return;
    archive.ReadBool(p->drawingVisible);
    archive.ReadInt(p->followsOwner);
    ReadRef(archive, p->ownStyle);
    // The shared style's stored id until ResolveRefs renumbers it (-1: none).
    std::int32_t storedStyle = -1;
    archive.ReadInt(storedStyle);
    ReadRef(archive, p->layer);
    std::int32_t count = 0;
    archive.ReadInt(count);
    // Emptied first, so that loading does not add to zones already there. The failure check ends
    // the loop when the archive fails, however large the count that was read; a negative count
    // reads none.
    p->zones.clear();
    for (std::int32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        CQNObjectRefT<CQNDActiveZone> ref;
        ReadRef(archive, ref);
        p->zones.push_back(ref);
    }
    // A failed read leaves -1, which ResolveRefs does not look up but turns into 0, the value
    // under which the manager's default style applies.
    p->styleId = archive.IsFailed() ? -1 : storedStyle;
}

void CQNDDrawing::StoreZoneRefs(CQNArch& archive) const
{
    const CQNDZoneList& zones = Zones();
    archive.WriteInt(static_cast<std::int32_t>(zones.size()));
    for (const auto& zone : zones)
        WriteRef(archive, zone);
}

// A list answered by KeptZones takes the place of the record's. Without a record the shared empty
// list is returned, so callers can loop with no null test. The result refers to the live list,
// which is why loops that may change zones copy it first.
const CQNDZoneList& CQNDDrawing::Zones() const
{
    static const CQNDZoneList none;
    const Prop* r = ReadD();
    if (!r)
        return none;
    const CQNDZoneList* kept = KeptZones();
    return kept ? *kept : r->zones;
}

// Must choose the same list as Zones, or an edit would go where no reader looks. Null means there
// is nothing to write to.
CQNDZoneList* CQNDDrawing::EditZones()
{
    if (KeptZones())
        return EditKeptZones();
    Prop* p = WriteD();
    return p ? &p->zones : nullptr;
}

void CQNDDrawing::ResolveRefs()
{
    CQNDActiveZone::ResolveRefs();
    ResolveStorage(*this);
    Prop* p = WriteD();
    if (!p)
        return;
    ResolveRef(p->ownStyle);
    ResolveRef(p->layer);
    // The style id is renumbered with the style it names; one naming nothing loaded is 0.
    // Only the load's remap knows the stored id, and only until the next load.
    CQNObjectManager_RTTIObject* table = p->styleId != -1 ? GetTable() : nullptr;
    const auto* style = table ? dynamic_cast<CQNDStyle*>(table->FindStoredObject(p->styleId)) : nullptr;
    p->styleId = style ? style->GetID() : 0;
    // Unresolved zones leave the list: a null zone would reach every hit test. A list that
    // lost none stays as it was read.
    std::vector<CQNObjectRefT<CQNDActiveZone>> zones;
    zones.reserve(p->zones.size());
    for (auto ref : p->zones)
        if (ResolveRef(ref))
            zones.push_back(ref);
    if (zones.size() != p->zones.size())
        p->zones = CQNCowList<CQNObjectRefT<CQNDActiveZone>>(zones.begin(), zones.end());
}

// Lists the objects this drawing refers to, after those of the base and storage parts, and leaves
// null references out. Zones are read through Zones so that a kept list counts too.
void CQNDDrawing::CollectRefs(std::vector<CQNDObject*>& refs) const
{
    CQNDActiveZone::CollectRefs(refs);
    CollectStorageRefs(refs);
    const Prop* r = ReadD();
    if (!r)
        return;
    if (r->ownStyle.Get())
        refs.push_back(r->ownStyle.Get());
    if (r->layer.Get())
        refs.push_back(r->layer.Get());
    if (CQNDStyle* shared = GetStyle(false); shared && r->styleId > 0)
        refs.push_back(shared);
    for (const auto& zone : Zones())
        if (zone.Get())
            refs.push_back(zone.Get());
}

// ---- lifecycle -----------------------------------------------------------------------------

void CQNDDrawing::OnDelete()
{
    // During a sweep only the base step runs: nothing is announced or repainted, and the owner,
    // layer, style, zones and children are left alone here.
    if (IsSweeping()) {
        CQNDActiveZone::OnDelete();
        return;
    }
    NoteExtentChange();
    {
        // The order matters. Interaction, repaint and message come while the drawing still has its
        // owner, style and children; then the parts it owns are deleted; last it leaves its
        // owner's storage and its layer.
        CQNUpdateBracket<CQNDObject> update(*this);
        if (CQNDDrawManager* manager = GetDrawManager())
            manager->DropFromInteraction(this);
        Invalidate();
        CQNDInnerMessageDeleteDrawing message(this);
        BroadcastNotification(&message);
        // A copy, because deleting a zone may change the list under the loop.
        const auto zones = Zones();
        for (const auto& zone : zones)
            if (zone.Get() && !zone.Get()->IsDeleted())
                zone.Get()->MarkDeleted();
        ReleaseOwnStyleQuietly();
        Clear();
        if (CQNDDrawingStorage* holder = GetOwnerStorage())
            holder->Remove(this);
        if (CQNDLayer* layer = ReadD() ? ReadD()->layer.Get() : nullptr)
            layer->Remove(this);
    }
    // The inner scope has closed the update by the time the base step runs.
    CQNDActiveZone::OnDelete();
}

void CQNDDrawing::SetOwner(CQNDObject* owner)
{
    if (GetOwner() == owner)
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    CQNDObject::SetOwner(owner);
    // Both calls need the new owner already set, since view origins are worked out through it.
    // RenewSubtreeViewOrigins leaves this drawing's own view origin alone, hence the separate call
    // before it.
    UpdateViewOrigin();
    RenewSubtreeViewOrigins();
    if (owner && owner == GetDrawManager() && LetsManagerHearStraight())
        LetOwnerHearFirst();
}

void CQNDDrawing::MoveByNotify(const CQNPoint& delta)
{
    // Tested before the bracket, so that an empty move opens no update.
    if (delta.x == 0.0 && delta.y == 0.0)
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    MoveBy(delta);
}

// ---- geometry ------------------------------------------------------------------------------

void CQNDDrawing::SetOrigin(const CQNPoint& origin)
{
    if (IsDeleted())
        return;
    const CQNPoint old = GetOrigin();
    if (old == origin)
        return;
    // A move opens its own update unless the origin is unrecorded. Only an unrecorded move can be
    // quiet as well; a recorded one repaints whatever the manager answers.
    const bool bracket = !IsOriginUnrecorded();
    // The handles sit relative to the origin: a quiet move leaves them where they are.
    const bool quiet = !bracket && IsQuietMove();
    if (bracket)
        BeginUpdate();
    // The old area is marked before the origin changes and the new one after it. With either
    // alone, part of the picture would stay stale.
    if (!quiet)
        Invalidate();
    CQNDActiveZone::SetOrigin(origin);
    MarkHitIndexStale();
    NoteExtentChange();
    RenewSubtreeViewOrigins();
    if (!quiet)
        PlaceHandles();
    // Listeners get the step, not the new position: a move from (10, 20) to (15, 18) sends (5,
    // -2). A drawing that follows its owner adds the step to its own origin in OnNotify.
    if (IsVisible() && !IsSending()) {
        CQNDInnerMessageAZChangeOrigin message(this, origin.x - old.x, origin.y - old.y);
        BroadcastNotification(&message);
    }
    if (!quiet)
        Invalidate();
    if (bracket)
        EndUpdate();
}

// Moves without repaint, message, handle placing or marks for the manager; NoteMovedQuietly sets
// those marks. No update is opened either, so a drawing whose origin is recorded is refused.
// Answers true only when the origin was changed.
bool CQNDDrawing::SetOriginQuietly(const CQNPoint& origin)
{
    if (IsDeleted() || !IsOriginUnrecorded() || GetOrigin() == origin)
        return false;
    // The short way may decline, and then the base setter makes the move.
    if (!MoveLiveOriginAtTop(origin))
        CQNDActiveZone::SetOrigin(origin);
    if (!ZonesFollowOrigin())
        RenewSubtreeViewOrigins();
    return true;
}

// The counterpart of SetOriginQuietly for the size. Handles stay at the old edges until
// PlaceHandles runs, and nothing is repainted or announced.
bool CQNDDrawing::SetSizeQuietly(const CQNSize& size)
{
    if (IsDeleted() || !IsSizeUnrecorded() || GetSize() == size)
        return false;
    CQNDActiveZone::SetSize(size);
    return true;
}

void CQNDDrawing::NoteMovedQuietly() const
{
    NoteExtentChange();
    if (CQNDDrawManager* manager = GetDrawManager())
        manager->SetExtentDirty();
}

void CQNDDrawing::SetSize(const CQNSize& size)
{
    if (IsDeleted())
        return;
    const CQNSize old = GetSize();
    if (old == size)
        return;
    const bool bracket = !IsSizeUnrecorded();
    const bool quiet = !bracket && IsQuietMove();
    if (bracket)
        BeginUpdate();
    if (!quiet)
        Invalidate();
    CQNDActiveZone::SetSize(size);
    MarkHitIndexStale();
    NoteExtentChange();
    // Unlike in SetOrigin, this runs for a quiet change too: handle places are worked out from the
    // size, so without it they would stay at the old edges.
    PlaceHandles();
    if (IsVisible() && !IsSending()) {
        // Sends the difference: going from 100 x 50 to 90 x 45 gives (-10, -5).
        CQNDInnerMessageAZChangeSize message(this, size.cx - old.cx, size.cy - old.cy);
        BroadcastNotification(&message);
    }
    if (!quiet)
        Invalidate();
    if (bracket)
        EndUpdate();
    if (CQNDDrawManager* manager = GetDrawManager())
        manager->SetExtentDirty();
}

void CQNDDrawing::SetAngle(double angle)
{
    if (IsDeleted())
        return;
    const double old = GetAngle();
    if (old == angle)
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    Invalidate();
    CQNDActiveZone::SetAngle(angle);
    // A turned box covers a different area, so the hit data is stale although origin and size are
    // the same.
    MarkHitIndexStale();
    PlaceHandles();
    if (IsVisible() && !IsSending()) {
        // The turn is sent as a difference in radians: from 0.5 to 0.75 gives 0.25.
        CQNDInnerMessageAZChangeAngle message(this, angle - old);
        BroadcastNotification(&message);
    }
    Invalidate();
}

void CQNDDrawing::ResizeTo(const CQNSize& size)
{
    // Only a size of 0 x 0 is dropped; a size with one zero side goes through to SetSize.
    if (size.cx == 0.0 && size.cy == 0.0)
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    SetSize(size);
}

void CQNDDrawing::RenewSubtreeViewOrigins()
{
    const Prop* own = ReadD();
    if (own && own->items.empty()) {
        // No children (a bar, a connector): its zones only, without a walk's list; at the
        // top of its chain, without a walk up it either.
        const CQNDObject* owner = own->owner.Get();
        const bool top = !owner || !const_cast<CQNDObject*>(owner)->AsActiveZone();
        const CQNPoint origin = GetOrigin();
        for (const auto& zone : Zones())
            if (zone.Get()) {
                // At the top no owner adds to this origin, so it can be handed down directly. A
                // zone that has another owner does not count from this origin and takes the full
                // way.
                if (top && zone.Get()->GetOwner() == this)
                    zone.Get()->UpdateViewOriginUnder(origin);
                else
                    zone.Get()->UpdateViewOrigin();
            }
        return;
    }
    // Iterative: a deep chain of children must not exhaust the stack.
    std::vector<CQNDDrawing*> pending{this};
    while (!pending.empty()) {
        CQNDDrawing* d = pending.back();
        pending.pop_back();
        // The starting drawing is skipped, so a caller that changed what its own view origin
        // depends on has to renew that first, as SetOwner and CopyProperties do.
        if (d != this)
            d->UpdateViewOrigin();
        const Prop* r = d->ReadD();
        if (!r)
            continue;
        for (const auto& zone : d->Zones())
            if (zone.Get())
                zone.Get()->UpdateViewOrigin();
        for (const auto& child : r->items)
            if (CQNDDrawing* c = AsDrawing(child.Get()); c && c != this)
                pending.push_back(c);
    }
}

void CQNDDrawing::BringToFront()
{
    // For a child, GetLayer answers the layer of the drawing above it, which need not list the
    // child itself. The Contains test keeps such a call from touching the layer's order.
    if (CQNDLayer* layer = GetLayer(); layer && layer->Contains(this)) {
        CQNUpdateBracket<CQNDObject> update(*this);
        layer->BringToFront(this);
        Invalidate();
    }
}

void CQNDDrawing::SendToBack()
{
    if (CQNDLayer* layer = GetLayer(); layer && layer->Contains(this)) {
        CQNUpdateBracket<CQNDObject> update(*this);
        layer->SendToBack(this);
        Invalidate();
    }
}

// ---- hit testing ---------------------------------------------------------------------------

CQNDActiveZone* CQNDDrawing::HitTest(const CQNPoint& point)
{
    if (!IsVisible())
        return nullptr;
    // Most drawings of a large diagram are far from the point: without children or attached
    // zones only the drawing's own box can answer, so its widened bounds decide cheaply
    // (the margin covers the grab margin that shape drawings add).
    if (const Prop* r = ReadD(); r && r->items.empty() && Zones().empty()) {
        CQNRect bounds = GetBoundingRect();
        bounds.Inflate(kGrabMargin);
        if (point.x < bounds.left || point.x > bounds.right || point.y < bounds.top || point.y > bounds.bottom)
            return nullptr;
    }
    // Children come first, as they are painted over this drawing. They can answer even when this
    // drawing is disabled; its zones and its own box cannot.
    if (CQNDActiveZone* hit = CQNDDrawingStorage::HitTest(point))
        return hit;
    if (!IsEnabled())
        return nullptr;
    const CQNDZoneList& zones = Zones();
    // Runs backwards because the last zone is the front one, where BringZoneToFront puts it.
    // Testing before the decrement ends the loop at 0 without using a wrapped unsigned index.
    for (std::size_t i = zones.size(); i-- > 0;)
        if (CQNDActiveZone* zone = zones[i].Get())
            if (CQNDActiveZone* hit = zone->HitTest(point))
                return hit;
    return CQNDActiveZone::HitTest(point);
}

std::vector<CQNDActiveZone*>& CQNDDrawing::CollectZonesInRect(std::vector<CQNDActiveZone*>& list,
                                                              const CQNRect& rect)
{
    if (!IsVisible())
        return list;
    // Fills the list in the order HitTest asks: children, zones from last to first, then the
    // drawing itself. A hidden drawing adds nothing, and a disabled one only what its children
    // add.
    CQNDDrawingStorage::CollectZonesInRect(list, rect);
    if (!IsEnabled())
        return list;
    const CQNDZoneList& zones = Zones();
    for (std::size_t i = zones.size(); i-- > 0;)
        if (CQNDActiveZone* zone = zones[i].Get())
            zone->CollectZonesInRect(list, rect);
    return CQNDActiveZone::CollectZonesInRect(list, rect);
}

void CQNDDrawing::ReattachListeners(CQNListener* fallback)
{
    // Stored first, the manager is heard straight; the rest join the set.
    if (LetsManagerHearStraight() && GetOwner() && GetOwner() == GetDrawManager())
        LetOwnerHearDirectly();
    CQNDActiveZone::ReattachListeners(fallback);
    // Relies on ResolveRefs having run, because GetStyle looks a shared style up by its renumbered
    // id.
    if (CQNDStyle* style = GetStyle(false))
        style->AddListener(this);
}

// ---- children ------------------------------------------------------------------------------

void CQNDDrawing::Add(CQNDActiveZone* zone)
{
    CQNDDrawing* drawing = AsDrawing(zone);
    if (!drawing || drawing == this || drawing->GetOwner() == this)
        return;
    // A drawing cannot become a child of its own descendant: the tree would close a loop.
    for (CQNDObject* up = GetOwner(); up; up = up->GetOwner()) {
        // If A holds B, then B->Add(A) meets A on the way up from B and is dropped. The walk ends
        // at the first owner that is no drawing, since no loop can close above it.
        if (up == drawing)
            return;
        if (!dynamic_cast<CQNDDrawing*>(up))
            break;
    }
    CQNUpdateBracket<CQNDObject> update(*this);
    if (CQNDDrawingStorage* holder = drawing->GetOwnerStorage())
        holder->Remove(drawing);
    // The drawing has to leave its old owner and layer before it joins here, or it would be listed
    // twice. As a child it needs no layer record, because GetLayer asks the parent.
    if (CQNDLayer* layer = drawing->ReadD() ? drawing->ReadD()->layer.Get() : nullptr) {
        layer->Remove(drawing);
        if (Prop* p = drawing->WriteD())
            p->layer.Reset();
    }
    CQNDDrawingStorage::Add(drawing);
    AttachChild(drawing);
    // The repaint comes after the owner is set, since the place where the child is drawn depends
    // on its owner.
    drawing->SetOwner(this);
    drawing->Invalidate();
}

bool CQNDDrawing::Remove(CQNDActiveZone* zone)
{
    CQNDDrawing* drawing = AsDrawing(zone);
    if (!drawing || drawing->GetOwner() != this)
        return false;
    CQNUpdateBracket<CQNDObject> update(*this);
    // Marked while the drawing still stands under this owner, so the area it covered there is the
    // one repainted.
    drawing->Invalidate();
    CQNDDrawingStorage::Remove(drawing);
    DetachChild(drawing);
    // Without an owner there is nothing to follow. Clearing the value also keeps the drawing from
    // following its next owner unasked.
    drawing->SetFollowsOwner(0);
    drawing->SetOwner(nullptr);
    return true;
}

bool CQNDDrawing::Delete(CQNDActiveZone* zone)
{
    CQNDDrawing* drawing = AsDrawing(zone);
    if (!drawing || drawing->GetOwner() != this)
        return false;
    // Nothing is taken out of the list here: the child's OnDelete finds this drawing through
    // GetOwnerStorage and has itself removed.
    drawing->MarkDeleted();
    return true;
}

void CQNDDrawing::Clear()
{
    if (IsEmpty())
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    // Each deletion takes the child out of the list; a child that stays would loop.
    while (CQNDActiveZone* first = At(0)) {
        first->MarkDeleted();
        if (At(0) == first)
            CQNDDrawingStorage::Remove(first);
    }
}

void CQNDDrawing::AddChild(CQNDActiveZone* drawing)
{
    if (AsDrawing(drawing))
        Add(drawing);
}

void CQNDDrawing::AttachChild(CQNDDrawing* child)
{
    if (!child)
        return;
    // Each listens to the other: the child must hear the parent's moves to be able to follow them,
    // and the parent hears the child. DetachChild has to undo both.
    child->AddListener(this);
    AddListener(child);
}

void CQNDDrawing::DetachChild(CQNDDrawing* child)
{
    if (!child)
        return;
    child->RemoveListener(this);
    RemoveListener(child);
}

CQNDDrawingStorage* CQNDDrawing::GetOwnerStorage() const
{
    // A top-level drawing's owner is the draw manager: no cast across the hierarchy.
    CQNDObject* owner = GetOwner();
    if (CQNDDrawManager* manager = owner ? GetDrawManager() : nullptr; manager && owner == manager)
        return manager;
    return dynamic_cast<CQNDDrawingStorage*>(owner);
}

std::int32_t CQNDDrawing::FollowsOwner() const
{
    const Prop* r = ReadD();
    return r ? r->followsOwner : 0;
}

// Any value other than 0 makes the drawing repeat its owner's moves in OnNotify. Setting the value
// it already has opens no update.
void CQNDDrawing::SetFollowsOwner(std::int32_t value)
{
    const Prop* r = ReadD();
    if (!r || r->followsOwner == value)
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    if (Prop* p = WriteD())
        p->followsOwner = value;
}

// ---- layer ---------------------------------------------------------------------------------

namespace {

// The owner when it is a drawing. Most owners are the draw manager, which a zone's own answer
// tells apart without a cast that fails.
CQNDDrawing* ParentDrawing(CQNDObject* owner)
{
    return owner && owner->AsActiveZone() ? dynamic_cast<CQNDDrawing*>(owner) : nullptr;
}

} // namespace

CQNDLayer* CQNDDrawing::GetLayer() const
{
    // The question goes up to the topmost drawing, so a child's own layer record is not consulted
    // while it has a parent drawing.
    if (CQNDDrawing* parent = ParentDrawing(GetOwner()))
        return parent->GetLayer();
    const Prop* r = ReadD();
    return r ? r->layer.Get() : nullptr;
}

// Answers -1 for a null layer, a missing manager or record, or a layer the manager does not list.
// Answers 0 once the drawing is on the layer, also when it was there already.
std::int32_t CQNDDrawing::SetLayer(CQNDLayer* layer)
{
    CQNDDrawManager* manager = GetDrawManager();
    if (!layer || !manager || manager->IndexOfLayer(layer) < 0)
        return -1;
    const Prop* r = ReadD();
    if (!r)
        return -1;
    // Both sides are tested: if the record names the layer but the layer does not list the
    // drawing, the full steps below still run.
    if (r->layer.Get() == layer && layer->Contains(this))
        return 0;
    CQNUpdateBracket<CQNDObject> update(*this);
    if (r->layer.Get())
        r->layer.Get()->Remove(this);
    layer->Add(this);
    if (Prop* p = WriteD())
        p->layer = MakeObjectRef(layer);
    Invalidate();
    return 0;
}

// ---- selection and visibility ------------------------------------------------------------

void CQNDDrawing::Select()
{
    if (CQNDDrawManager* manager = GetDrawManager())
        manager->Select(this);
}

void CQNDDrawing::Deselect()
{
    if (CQNDDrawManager* manager = GetDrawManager())
        manager->Deselect(this);
}

bool CQNDDrawing::IsVisible() const
{
    // While the override is on, the stored flag is neither read nor written. SetVisible then
    // changes the override bit alone and opens no update of its own.
    if (m_drawingBits.visibilityOverride)
        return m_drawingBits.overrideVisible;
    const Prop* r = ReadD();
    return r && r->drawingVisible;
}

void CQNDDrawing::SetVisible(bool visible)
{
    if (IsDeleted() || IsVisible() == visible)
        return;
    const bool bracket = !m_drawingBits.visibilityOverride;
    if (bracket)
        BeginUpdate();
    // Hiding invalidates while still visible, so the area it covered repaints.
    if (!visible)
        InvalidateOwnArea();
    MarkHitIndexStale();
    NoteExtentChange();
    if (m_drawingBits.visibilityOverride)
        m_drawingBits.overrideVisible = visible;
    else if (Prop* p = WriteD())
        p->drawingVisible = visible;
    if (const Prop* r = ReadD()) {
        // The new state is pushed down to the child drawings, so a child that was hidden by itself
        // shows again once its parent has been hidden and shown. The list is copied in case these
        // calls change it.
        const auto children = r->items;
        for (const auto& child : children)
            if (CQNDDrawing* c = AsDrawing(child.Get()))
                c->SetVisible(visible);
    }
    CQNDInnerMessageChangeVisible message(this);
    BroadcastNotification(&message);
    if (visible)
        InvalidateOwnArea();
    if (bracket)
        EndUpdate();
}

// ---- handles -------------------------------------------------------------------------------

bool CQNDDrawing::ShowHandle(const ClassID* handleClass, std::uint32_t mask)
{
    const std::uint32_t bit = QNDHandleBitOf(handleClass);
    if (bit == 0)
        return false;
    const ClassID* exact = QNDHandleClass(bit);
    CQNDActiveZone* handle = FindZoneOfClass(exact);
    bool created = false;
    // Handles are not taken away here. An existing one is enabled or disabled by its bit in the
    // mask, and a missing one is made only when its bit is set. The answer is true just for a new
    // handle, which still has to be placed.
    if (!handle) {
        if ((mask & bit) == 0)
            return false;
        handle = AddZone(QNDHandleCursor(bit), exact);
        created = handle != nullptr;
    }
    if (handle)
        handle->SetEnabled((mask & bit) != 0);
    return created;
}

bool CQNDDrawing::ShowHandles(std::uint32_t mask)
{
    CQNUpdateBracket<CQNDObject> update(*this);
    bool created = false;
    // The call stands before the ||. The other way round, the first handle created would keep the
    // remaining bits from being looked at.
    for (std::uint32_t bit : kHandleOrder)
        created = ShowHandle(QNDHandleClass(bit), mask) || created;
    if (created)
        PlaceHandles();
    return created;
}

void CQNDDrawing::PlaceHandles()
{
    if (Zones().empty())
        return;
    MarkHitIndexStale();
    std::uint32_t present = 0;
    // The whole set is gathered before anything is placed, because QNDHandleBox is given all
    // handles present when it works out the box of each one.
    for (std::uint32_t bit : kHandleOrder)
        if (FindZoneOfClass(QNDHandleClass(bit)))
            present |= bit;
    const CQNSize size = GetSize();
    for (std::uint32_t bit : kHandleOrder) {
        if ((present & bit) == 0)
            continue;
        CQNDActiveZone* handle = FindZoneOfClass(QNDHandleClass(bit));
        const CQNDHandleBox box = QNDHandleBox(bit, size, present);
        handle->SetOrigin(box.origin);
        handle->SetSize(box.size);
    }
    // Clickable zones are placed after the handles, from a copy of the list in case placing one
    // changes it.
    const auto zones = Zones();
    for (const auto& zone : zones)
        if (zone.Get() && zone.Get()->IsKindOf(&QN_CLASS_RECORD(CQNDClicableActiveZone)))
            PlaceClickableZone(zone.Get());
}

// ---- resizing ------------------------------------------------------------------------------

void CQNDDrawing::ResizeLeft(double dx, bool keepAspect)
{
    if (dx == 0.0)
        return;
    const CQNSize s = GetSize();
    // The matching height change is split between top and bottom, so the box keeps its vertical
    // middle. For 100 x 50 and dx 10, c is 5: top and bottom each come in by 2.5, then the left
    // edge by 10, giving 90 x 45. The inner calls pass false, or the edge methods would call each
    // other without end.
    if (keepAspect && s.cx != 0.0) {
        const double c = dx * s.cy / s.cx;
        ResizeTop(c / 2, false);
        ResizeBottom(-c / 2, false);
        ResizeLeft(dx, false);
        return;
    }
    const CQNSize m = GetMinSize();
    // A step that would go under the minimum width is dropped whole, whereas ResizeTop shortens
    // it.
    if (s.cx - dx < m.cx)
        return;
    const CQNPoint o = GetOrigin();
    // The width gives up what the origin gains, so for an unturned box the right edge stays where
    // it is.
    ResizeTo({s.cx - dx, s.cy});
    SetOrigin({o.x + dx, o.y});
}

void CQNDDrawing::ResizeRight(double dx, bool keepAspect)
{
    if (dx == 0.0)
        return;
    const CQNSize s = GetSize();
    if (keepAspect && s.cx != 0.0) {
        // Growing to the right moves the top up and the bottom down: 100 x 50 with dx 10 gives c =
        // 5, 2.5 on each side, and ends at 110 x 55.
        const double c = dx * s.cy / s.cx;
        ResizeTop(-c / 2, false);
        ResizeBottom(c / 2, false);
        ResizeRight(dx, false);
        return;
    }
    // The origin is untouched, so the right edge alone moves, and shrinking stops at the minimum
    // width.
    ResizeTo({std::max(s.cx + dx, GetMinSize().cx), s.cy});
}

void CQNDDrawing::ResizeTop(double dy, bool keepAspect)
{
    if (dy == 0.0)
        return;
    const CQNSize s = GetSize();
    if (keepAspect && s.cy != 0.0) {
        // The same split as in ResizeLeft, sideways: 100 x 50 with dy 5 gives c = 10, so left and
        // right each come in by 5 and the box ends at 90 x 45.
        const double c = dy * s.cx / s.cy;
        ResizeLeft(c / 2, false);
        ResizeRight(-c / 2, false);
        ResizeTop(dy, false);
        return;
    }
    const CQNSize m = GetMinSize();
    // Shortens the step so that the height ends at the minimum: a height of 50, a minimum of 40
    // and dy 20 leave dy 10. A box already at its minimum does not shrink, and the zero test below
    // then skips the update.
    if (s.cy - dy < m.cy) {
        dy = s.cy - m.cy;
        if (dy <= 0.0)
            dy = 0.0;
    }
    if (dy == 0.0)
        return;
    const CQNPoint o = GetOrigin();
    ResizeTo({s.cx, s.cy - dy});
    SetOrigin({o.x, o.y + dy});
}

void CQNDDrawing::ResizeBottom(double dy, bool keepAspect)
{
    if (dy == 0.0)
        return;
    const CQNSize s = GetSize();
    if (keepAspect && s.cy != 0.0) {
        // Growing downwards widens both sides: 100 x 50 with dy 5 gives c = 10, 5 on each side,
        // and ends at 110 x 55.
        const double c = dy * s.cx / s.cy;
        ResizeLeft(-c / 2, false);
        ResizeRight(c / 2, false);
        ResizeBottom(dy, false);
        return;
    }
    ResizeTo({s.cx, std::max(s.cy + dy, GetMinSize().cy)});
}

void CQNDDrawing::ResizeLeftTop(double dx, double dy, bool keepAspect)
{
    const CQNSize s = GetSize();
    if (keepAspect && s.cy != 0.0) {
        // A corner drag brings two steps but a fixed aspect has room for one; the one that leaves
        // the larger box wins. For 100 x 50, f is 2. With dx 10 and dy 10, the new width 90 is
        // more than 2 * 40, so dx stands, dy becomes 5 and the box ends at 90 x 45.
        const double f = s.cx / s.cy;
        if (s.cx - dx <= f * (s.cy - dy))
            dx = f * dy;
        else
            dy = dx / f;
    }
    // The aspect is already worked into both steps, so the edges move freely; passing true would
    // apply it a second time.
    ResizeLeft(dx, false);
    ResizeTop(dy, false);
}

void CQNDDrawing::ResizeRightTop(double dx, double dy, bool keepAspect)
{
    const CQNSize s = GetSize();
    if (keepAspect && s.cy != 0.0) {
        // A positive dx widens the box while a positive dy lowers its height, hence the minus
        // signs. For 100 x 50 with dx 10 and dy 10, 110 is more than 2 * 40, so dy becomes -5 and
        // the box ends at 110 x 55.
        const double f = s.cx / s.cy;
        if (s.cx + dx <= f * (s.cy - dy))
            dx = -(dy * f);
        else
            dy = -(dx / f);
    }
    ResizeRight(dx, false);
    ResizeTop(dy, false);
}

void CQNDDrawing::ResizeLeftBottom(double dx, double dy, bool keepAspect)
{
    const CQNSize s = GetSize();
    if (keepAspect && s.cy != 0.0) {
        // The signs are opposite here too. For 100 x 50 with dx -10 and dy 20, 110 is not more
        // than 2 * 70, so dx becomes -40 and the box ends at 140 x 70.
        const double f = s.cx / s.cy;
        if (s.cx - dx <= f * (s.cy + dy))
            dx = -(dy * f);
        else
            dy = -(dx / f);
    }
    ResizeLeft(dx, false);
    ResizeBottom(dy, false);
}

void CQNDDrawing::ResizeRightBottom(double dx, double dy, bool keepAspect)
{
    const CQNSize s = GetSize();
    if (keepAspect && s.cy != 0.0) {
        // Positive steps grow both sides, so no sign turns. For 100 x 50 with dx 10 and dy 20, 110
        // is not more than 140, so dx becomes 40 and the box ends at 140 x 70.
        const double f = s.cx / s.cy;
        if (s.cx + dx <= f * (s.cy + dy))
            dx = f * dy;
        else
            dy = dx / f;
    }
    ResizeRight(dx, false);
    ResizeBottom(dy, false);
}

// ---- attached zones ------------------------------------------------------------------------

CQNDActiveZone* CQNDDrawing::AddZone(std::int32_t cursor, const ClassID* zoneClass)
{
    CQNUpdateBracket<CQNDObject> update(*this);
    CQNDObject* object = CreateKernelObject(zoneClass);
    auto* zone = dynamic_cast<CQNDActiveZone*>(object);
    // A class that makes some other kernel object would leave a stray one behind, so it is marked
    // deleted before null is returned.
    if (!QN_ASSERT(zone && "AddZone takes a zone class with a factory")) {
        if (object)
            object->MarkDeleted();
        return nullptr;
    }
    zone->SetCursor(cursor);
    // Appended at the end, which makes the new zone the front one in hit tests. AttachZone must
    // follow: without the owner, IndexOfZone would not find the zone and OnNotify would ignore its
    // moves.
    if (CQNDZoneList* zones = EditZones())
        zones->push_back(MakeObjectRef(zone));
    AttachZone(zone);
    MarkHitIndexStale(); // the zones count in the hit bounds
    return zone;
}

std::size_t CQNDDrawing::GetZoneCount() const
{
    return Zones().size();
}

CQNDActiveZone* CQNDDrawing::GetZone(std::size_t index) const
{
    const CQNDZoneList& zones = Zones();
    return index < zones.size() ? zones[index].Get() : nullptr;
}

std::int32_t CQNDDrawing::IndexOfZone(const CQNDActiveZone* zone) const
{
    // The owner rules out a foreign zone without a search. The answer -1 also covers null and an
    // owned zone that is not in the list.
    if (!zone || zone->GetOwner() != this)
        return -1;
    const CQNDZoneList& zones = Zones();
    for (std::size_t i = 0; i < zones.size(); ++i)
        if (zones[i].Get() == zone)
            return static_cast<std::int32_t>(i);
    return -1;
}

CQNDActiveZone* CQNDDrawing::FindZoneOfClass(const ClassID* zoneClass) const
{
    // Only the exact class matches, so a zone of a derived class is passed over. The first match
    // in list order is returned.
    for (const auto& zone : Zones())
        if (zone.Get() && zone.Get()->GetClassID() == zoneClass)
            return zone.Get();
    return nullptr;
}

void CQNDDrawing::SendZoneToBack(CQNDActiveZone* zone) { MoveZoneTo(zone, 0); }

void CQNDDrawing::BringZoneToFront(CQNDActiveZone* zone)
{
    // On an empty list count - 1 would wrap round to a huge index, so the count is tested first.
    const std::size_t count = GetZoneCount();
    if (count > 0)
        MoveZoneTo(zone, count - 1);
}

void CQNDDrawing::MoveZoneTo(CQNDActiveZone* zone, std::size_t index)
{
    const std::int32_t at = IndexOfZone(zone);
    if (at < 0 || index >= GetZoneCount() || static_cast<std::size_t>(at) == index)
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    if (CQNDZoneList* zones = EditZones()) {
        // The reference is copied out before the erase drops it from the list. The index is the
        // zone's final place: with A, B, C and A moved to 2, the list becomes B, C and then B, C,
        // A.
        const auto ref = (*zones)[static_cast<std::size_t>(at)];
        zones->erase(static_cast<std::size_t>(at));
        zones->insert(index, ref);
    }
}

void CQNDDrawing::AttachZone(CQNDActiveZone* zone)
{
    if (!zone)
        return;
    zone->AddListener(this);
    zone->SetOwner(this);
}

void CQNDDrawing::DetachZone(CQNDActiveZone* zone)
{
    if (!zone)
        return;
    // The zone stays in the list; the caller has to take it out, as CopyProperties does by
    // clearing the list.
    zone->SetOwner(nullptr);
    zone->RemoveListener(this);
    MarkHitIndexStale();
}

// ---- style ---------------------------------------------------------------------------------

CQNDStyle* CQNDDrawing::GetStyle(bool ownOnly) const
{
    const Prop* r = ReadD();
    if (!r)
        return nullptr;
    // The own style wins, then the shared one by id, then the manager's default for an id of 0 or
    // less. A positive id whose style is missing or deleted answers null and not the default, so
    // callers have to test the result.
    if (r->ownStyle.Get())
        return r->ownStyle.Get();
    if (ownOnly)
        return nullptr;
    if (r->styleId <= 0) {
        CQNDDrawManager* manager = GetDrawManager();
        CQNDStyleManager* styles = manager ? manager->GetStyleManager() : nullptr;
        return styles ? styles->GetDefaultStyle() : nullptr;
    }
    auto* style = dynamic_cast<CQNDStyle*>(FindKernelObject(r->styleId));
    return style && !style->IsDeleted() ? style : nullptr;
}

void CQNDDrawing::Relisten(CQNDStyle* from, CQNDStyle* to)
{
    // Keeps the drawing listening to the style that applies to it. A caller has to fetch the old
    // style before it changes the record, because GetStyle answers the new one afterwards. Either
    // argument may be null.
    if (from)
        from->RemoveListener(this);
    if (to)
        to->AddListener(this);
}

void CQNDDrawing::SetOwnStyle(CQNDStyle* style)
{
    const Prop* r = ReadD();
    if (!r || r->ownStyle.Get() == style)
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    CQNDStyle* before = GetStyle(false);
    if (Prop* p = WriteD())
        p->ownStyle = MakeObjectRef(style);
    Relisten(before, GetStyle(false));
    RecomputeLineWidth(GetStyle(false));
    Invalidate();
}

std::int32_t CQNDDrawing::GetStyleId() const
{
    const Prop* r = ReadD();
    return r ? r->styleId : 0;
}

void CQNDDrawing::SetStyleId(std::int32_t id)
{
    const Prop* r = ReadD();
    if (!r || r->styleId == id)
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    // With an own style set, the id does not change which style applies: the old and the new
    // answer are the same, and Relisten takes the listener off and puts it back.
    CQNDStyle* before = GetStyle(false);
    if (Prop* p = WriteD())
        p->styleId = id;
    Relisten(before, GetStyle(false));
    Invalidate();
}

CQNDStyle* CQNDDrawing::GetOwnStyle()
{
    // The own style is made at the first request, with the style that applies now handed to
    // CreateStyle. Later calls return the same one. A deleted drawing, or one without a style
    // manager, gets null.
    if (CQNDStyle* own = GetStyle(true))
        return own;
    CQNDDrawManager* manager = GetDrawManager();
    CQNDStyleManager* styles = manager ? manager->GetStyleManager() : nullptr;
    if (!styles || IsDeleted())
        return nullptr;
    CQNUpdateBracket<CQNDObject> update(*this);
    CQNDStyle* applied = GetStyle(false);
    // The drawing must let go of the applied style, or changes to a shared style would still reach
    // it after the own one has taken over.
    Relisten(applied, nullptr);
    CQNDStyle* own = styles->CreateStyle(applied, true);
    if (Prop* p = WriteD())
        p->ownStyle = MakeObjectRef(own);
    Relisten(nullptr, own);
    RecomputeLineWidth(own);
    return own;
}

void CQNDDrawing::ReleaseOwnStyle()
{
    CQNDStyle* own = GetStyle(true);
    if (!own)
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    ReleaseOwnStyleQuietly();
    // Back on the style that applies without an own one.
    Relisten(nullptr, GetStyle(false));
    Invalidate();
}

void CQNDDrawing::ReleaseOwnStyleQuietly()
{
    CQNDStyle* own = GetStyle(true);
    if (!own)
        return;
    // Listening ends first, so that whatever the style sends while it is removed does not come
    // back here as a change to measure and repaint.
    own->RemoveListener(this);
    CQNDDrawManager* manager = GetDrawManager();
    if (CQNDStyleManager* styles = manager ? manager->GetStyleManager() : nullptr)
        styles->RemoveStyle(own);
    // RemoveStyle may already have deleted the style, so this is tested. Without a style manager
    // this is the step that deletes it.
    if (!own->IsDeleted())
        own->MarkDeleted();
    if (Prop* p = WriteD())
        p->ownStyle.Reset();
}

void CQNDDrawing::RecomputeLineWidth(CQNDStyle* style)
{
    // The width is the stroke plus the shadow offset: 2 and 3 give 5. A null style gives 0, and a
    // missing attribute adds nothing.
    double width = 0.0;
    if (style) {
        if (auto* a = dynamic_cast<IQNStyleAttribVariant*>(style->GetAttrib(QND_ATTR_LINE_WIDTH)))
            width += a->GetValue().ToDouble();
        if (auto* a = dynamic_cast<IQNStyleAttribVariant*>(style->GetAttrib(QND_ATTR_SHADOW_OFFSET)))
            width += a->GetValue().ToDouble();
    }
    SetLineWidthField(width);
}

bool CQNDDrawing::GetStyleFlag(std::int32_t n) const
{
    // Flags are numbered from 1 and sit in successive bits: with flags equal to 4, n = 3 shifts by
    // 2 and answers true, while 1, 2 and 4 answer false. Other numbers answer false too, which
    // also keeps the shift in range.
    if (n < 1 || n > 4)
        return false;
    CQNDStyle* style = GetStyle(false);
    auto* a = style ? dynamic_cast<IQNStyleAttribVariant*>(style->GetAttrib(QND_ATTR_FLAGS)) : nullptr;
    const std::int32_t flags = a ? a->GetValue().ToInt() : 0;
    return (flags >> (n - 1) & 1) != 0;
}

// ---- painting and invalidation -------------------------------------------------------------

bool CQNDDrawing::Paint(ITMGraphics& graphics, const CQNRect* area)
{
    if (!IsVisible())
        return false;
    // The bounds are tested before any transform is pushed: most drawings of a large
    // diagram lie outside the repainted area. Children are still visited.
    const bool own = IsPaintNeeded(area);
    const Prop* r = ReadD();
    const bool hasChildren = r && !r->items.empty();
    // The answer tells whether the drawing is selected, not whether anything was painted. A hidden
    // drawing answers false even when it is selected.
    if (!own && !hasChildren)
        return IsSelected();
    graphics.PushTransform();
    const CQNPoint p = GetOrigin();
    // The origin is moved first and the turn is made about it, so the content is drawn in the
    // drawing's own coordinates. Children are painted before the transform is popped, and so their
    // origins count from this one.
    graphics.Translate(p.x, p.y);
    graphics.RotateAt(GetAngle() * kDegreesPerRadian, 0.0, 0.0);
    if (own)
        DrawContent(graphics);
    if (hasChildren) {
        const auto children = r->items;
        for (const auto& child : children)
            if (CQNDDrawing* c = AsDrawing(child.Get()))
                c->Paint(graphics, area);
    }
    graphics.PopTransform();
    return IsSelected();
}

bool CQNDDrawing::IsPaintNeeded(const CQNRect* area)
{
    CQNRect r = GetBoundingRect();
    if (r.Width() == 0.0 || r.Height() == 0.0)
        return false;
    // The same widening as InvalidateOwnArea: a repaint that reaches only the stroke outside
    // the outline must still repaint it.
    r.Inflate(m_lineWidth);
    WidenArea(r);
    // Null asks for everything. Otherwise touching edges count as overlap, so a right edge at 10
    // meets an area starting at 10, but an area without width or height needs no painting.
    if (!area)
        return true;
    return r.left <= area->right && r.right >= area->left && r.top <= area->bottom && r.bottom >= area->top &&
           area->Width() > 0.0 && area->Height() > 0.0;
}

void CQNDDrawing::Invalidate()
{
    if (!IsVisible())
        return;
    // Iterative over the subtree; a hidden child hides its own children.
    std::vector<CQNDDrawing*> pending{this};
    while (!pending.empty()) {
        CQNDDrawing* d = pending.back();
        pending.pop_back();
        if (!d->IsVisible())
            continue;
        d->InvalidateOwnArea();
        // Pushed from the last child, so that they come off the stack in list order.
        if (const Prop* r = d->ReadD())
            for (std::size_t i = r->items.size(); i-- > 0;)
                if (CQNDDrawing* c = AsDrawing(r->items[i].Get()); c && c != this)
                    pending.push_back(c);
    }
}

void CQNDDrawing::InvalidateOwnArea()
{
    CQNRect r = GetBoundingRect();
    if (r.Width() == 0.0 || r.Height() == 0.0)
        return;
    // What is drawn can reach past the box, so each side grows by the line width: a box from 10 to
    // 20 with a width of 2 marks 8 to 22, before WidenArea adds its part.
    r.left -= m_lineWidth;
    r.top -= m_lineWidth;
    r.right += m_lineWidth;
    r.bottom += m_lineWidth;
    WidenArea(r);
    if (CQNDDrawManager* manager = GetDrawManager())
        manager->InvalidateDocRect(r);
}

// ---- notifications -------------------------------------------------------------------------

bool CQNDDrawing::OnNotify(CQNBroadcaster* broadcaster, CQNNotification* notification)
{
    // Zones first: they are nearly every sender (a connector hears both its ends move), and
    // no style is a zone, so the style's failing cast is spared.
    auto* zone = dynamic_cast<CQNDActiveZone*>(broadcaster);
    if (!zone) {
        if (auto* style = dynamic_cast<CQNDStyle*>(broadcaster)) {
            // A style's notification is not looked at, so a null one will do here; the zone
            // branches below need it.
            RecomputeLineWidth(style);
            Invalidate();
            return true;
        }
        return false;
    }
    if (!notification)
        return false;
    if (auto* move = dynamic_cast<CQNDInnerMessageAZChangeOrigin*>(notification)) {
        // The owner has moved, and a follower repeats the step. Its own SetOrigin announces that
        // step in turn while it is visible, so following carries on down the tree.
        if (zone == GetOwner() && FollowsOwner() != 0) {
            const CQNPoint o = GetOrigin();
            SetOrigin({o.x + move->GetDX(), o.y + move->GetDY()});
        } else if (zone->GetOwner() == this && !dynamic_cast<CQNDDrawing*>(zone)) {
            CQNDDrawManager* manager = GetDrawManager();
            // Nonzero modifiers turn the aspect rule round. Edge handles keep the aspect only with
            // a modifier, corner handles only without one, so a plain edge drag stretches the box
            // and a plain corner drag scales it.
            const bool keep = manager && manager->GetLastModifiers() != 0;
            const double dx = move->GetDX();
            const double dy = move->GetDY();
            switch (QNDHandleBitOf(zone->GetClassID())) {
            case kQNDHandleLeft: ResizeLeft(dx, keep); break;
            case kQNDHandleRight: ResizeRight(dx, keep); break;
            case kQNDHandleTop: ResizeTop(dy, keep); break;
            case kQNDHandleBottom: ResizeBottom(dy, keep); break;
            case kQNDHandleRightTop: ResizeRightTop(dx, dy, !keep); break;
            case kQNDHandleRightBottom: ResizeRightBottom(dx, dy, !keep); break;
            case kQNDHandleLeftBottom: ResizeLeftBottom(dx, dy, !keep); break;
            case kQNDHandleLeftTop: ResizeLeftTop(dx, dy, !keep); break;
            default: break;
            }
        }
        return true;
    }
    if (notification->IsKindOf(&QN_CLASS_RECORD(CQNDInnerMessageClickZone))) {
        // Only a click on a clickable zone of this drawing is acted on. A click message from
        // another zone still counts as handled.
        if (zone->GetOwner() == this && zone->IsKindOf(&QN_CLASS_RECORD(CQNDClicableActiveZone)) &&
            !dynamic_cast<CQNDDrawing*>(zone))
            OnClickZone(zone);
        return true;
    }
    return false;
}

// ---- restoring, hit bounds, parent style, text ---------------------------------------------

bool CQNDDrawing::IsQuietMove() const
{
    const CQNDDrawManager* manager = GetDrawManager();
    return manager && manager->AreMovesQuiet();
}

void CQNDDrawing::MarkHitIndexStale() const
{
    // Reports the hit bounds alone; NoteExtentChange reports the drawing itself as changed as
    // well.
    if (CQNDDrawManager* manager = GetDrawManager())
        manager->NoteHitBoundsChanged(this);
}

void CQNDDrawing::NoteExtentChange() const
{
    if (CQNDDrawManager* manager = GetDrawManager()) {
        manager->NoteDrawingChanged(this);
        manager->NoteHitBoundsChanged(this);
    }
}

void CQNDDrawing::SetVisibilityOverride(bool on)
{
    if (on == m_drawingBits.visibilityOverride)
        return;
    // Switching may change what IsVisible answers.
    NoteExtentChange();
    m_drawingBits.visibilityOverride = on;
}

void CQNDDrawing::OnStateRestored(std::int32_t kind)
{
    CQNDActiveZone::OnStateRestored(kind);
    // Comes before the early return, because a drawing restored as deleted changes the extent too.
    NoteExtentChange();
    if (kind == kRestoredDeleted || IsDeleted())
        return;
    // Removing or deleting a drawing cut the listening between it and its owner; the record
    // comes back with the owner, the listening has to be renewed here.
    if (CQNDDrawing* parent = ParentDrawing(GetOwner()))
        parent->AttachChild(this);
    else if (CQNDDrawManager* manager = GetDrawManager(); manager && GetOwner() == manager) {
        AddListener(manager);
        if (LetsManagerHearStraight())
            LetOwnerHearDirectly();
    }
}

void CQNDDrawing::ClearLayerRecord()
{
    const Prop* r = ReadD();
    if (!r || !r->layer.Get())
        return;
    // Drops the reference only and does not call the layer, so the layer's own list has to be
    // dealt with by the caller.
    CQNUpdateBracket<CQNDObject> update(*this);
    if (Prop* p = WriteD())
        p->layer.Reset();
}

void CQNDDrawing::SetLayerRecord(CQNDLayer* layer)
{
    // Unlike SetLayer, this neither adds the drawing to the layer nor checks that the manager
    // lists it. The caller has to keep the layer's list in step with the record.
    CQNUpdateBracket<CQNDObject> update(*this);
    if (Prop* p = WriteD())
        p->layer = MakeObjectRef(layer);
    Invalidate();
}

void CQNDDrawing::AddZoneToHitBounds(CQNRect& bounds, CQNRect zone)
{
    // The rectangle was taken by value because it is widened here. The bounds can only grow.
    zone.Inflate(kGrabMargin);
    bounds.left = std::min(bounds.left, zone.left);
    bounds.top = std::min(bounds.top, zone.top);
    bounds.right = std::max(bounds.right, zone.right);
    bounds.bottom = std::max(bounds.bottom, zone.bottom);
}

CQNRect CQNDDrawing::GetHitBounds() const
{
    if (const Prop* r = ReadD(); r && r->items.empty()) {
        // Most drawings of a large diagram: no children, at most a few handles, measured
        // without a list of drawings to visit (a bar of a block command is measured again).
        CQNRect own = GetBoundingRect();
        // Grown in two stages: line width and WidenArea cover what is painted, then the grab
        // margin covers how far off the drawing can still be hit.
        own.Inflate(m_lineWidth);
        WidenArea(own);
        own.Inflate(kGrabMargin);
        for (const auto& zone : Zones())
            if (const CQNDActiveZone* z = zone.Get())
                AddZoneToHitBounds(own, z->GetBoundingRect());
        return own;
    }
    CQNRect bounds = GetBoundingRect();
    bool first = true;
    auto unite = [&](CQNRect r) {
        r.Inflate(kGrabMargin);
        // Until now the bounds hold the plain box, so the first widened rectangle replaces them
        // and later ones are united with it.
        if (first) {
            bounds = r;
            first = false;
            return;
        }
        bounds.left = std::min(bounds.left, r.left);
        bounds.top = std::min(bounds.top, r.top);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    };
    std::vector<const CQNDDrawing*> pending{this};
    while (!pending.empty()) {
        const CQNDDrawing* d = pending.back();
        pending.pop_back();
        CQNRect own = d->GetBoundingRect();
        own.Inflate(d->m_lineWidth);
        d->WidenArea(own);
        unite(own);
        const Prop* r = d->ReadD();
        if (!r)
            continue;
        for (const auto& zone : d->Zones())
            if (zone.Get())
                unite(zone.Get()->GetBoundingRect());
        // Visibility is not asked, so hidden children count in the bounds as well.
        for (const auto& child : r->items)
            if (const CQNDDrawing* c = dynamic_cast<const CQNDDrawing*>(child.Get()); c && c != this)
                pending.push_back(c);
    }
    return bounds;
}

IQNStyle* CQNDDrawing::GetParentStyleContainer() const
{
    // With an own style the answer is that style's parent; without one it is the style that
    // applies now, which may be null.
    if (CQNDStyle* own = GetStyle(true))
        return own->GetParent();
    return GetStyle(false);
}

CQNDDrawing* CQNDDrawing::FindTextChild() const
{
    return AsDrawing(FindOfClass(&QN_CLASS_RECORD(CQNDTextDrawing)));
}

std::size_t CQNDDrawing::GetTextLength() const
{
    // A drawing without a text child answers 0 here and an empty string in GetText.
    const CQNDDrawing* text = FindTextChild();
    return text ? text->GetTextLength() : 0;
}

std::u16string CQNDDrawing::GetText() const
{
    const CQNDDrawing* text = FindTextChild();
    return text ? text->GetText() : std::u16string();
}

void CQNDDrawing::SetText(const char16_t* text)
{
    if (IsDeleted())
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    // The text child is made at the first call and reused afterwards. The text goes on to it as
    // given, null included.
    CQNDDrawing* child = FindTextChild();
    if (!child) {
        child = dynamic_cast<CQNDDrawing*>(CreateKernelObject(&QN_CLASS_RECORD(CQNDTextDrawing)));
        if (!child)
            return;
        Add(child);
    }
    child->SetText(text);
}

// ---- copying -------------------------------------------------------------------------------

CQNDDrawing* CQNDDrawing::Clone()
{
    CQNUpdateBracket<CQNDObject> update(*this);
    CQNDObject* object = CreateKernelObject(GetClassID());
    auto* copy = dynamic_cast<CQNDDrawing*>(object);
    if (!copy) {
        if (object)
            object->MarkDeleted();
        return nullptr;
    }
    // Nothing here adds the copy to an owner; the caller has to do that, as CopyProperties does
    // for cloned children.
    copy->CopyProperties(*this);
    return copy;
}

void CQNDDrawing::CopyProperties(const CQNDDrawing& source)
{
    const Prop* from = source.ReadD();
    if (&source == this || !from || IsDeleted())
        return;
    CQNUpdateBracket<CQNDObject> update(*this);
    NoteExtentChange();
    Assign(source);
    m_lineWidth = source.m_lineWidth;
    m_drawingBits.visibilityOverride = source.m_drawingBits.visibilityOverride;
    m_drawingBits.overrideVisible = source.m_drawingBits.overrideVisible;
    if (Prop* p = WriteD())
        p->drawingVisible = from->drawingVisible;
    m_drawingBits.selected = source.m_drawingBits.selected;
    if (CQNDStyle* own = from->ownStyle.Get()) {
        CQNDDrawManager* manager = GetDrawManager();
        CQNDStyleManager* styles = manager ? manager->GetStyleManager() : nullptr;
        if (styles) {
            // The copy gets a style of its own made from the source's. Two drawings must not share
            // an own style, because releasing it in one deletes it for both.
            ReleaseOwnStyleQuietly();
            SetOwnStyle(styles->CreateStyle(own, false));
        }
    }
    SetStyleId(from->styleId);
    if (source.FindTextChild())
        SetText(source.GetText().c_str());

    // Children: matched pairwise by class, else replaced by clones (text children stay).
    const auto mine = ReadD() ? ReadD()->items : decltype(from->items)();
    // Both lists are copies, as the steps below change the originals. They are read after SetText,
    // which may have added a text child here.
    const auto theirs = from->items;
    bool same = mine.size() == theirs.size();
    for (std::size_t i = 0; same && i < mine.size(); ++i)
        same = mine[i].Get() && theirs[i].Get() && mine[i].Get()->GetClassID() == theirs[i].Get()->GetClassID();
    const ClassID* textClass = &QN_CLASS_RECORD(CQNDTextDrawing);
    // With equal numbers and classes at each place, the children are kept and take over the
    // properties one by one, which goes down the whole subtree.
    if (same) {
        for (std::size_t i = 0; i < mine.size(); ++i)
            if (CQNDDrawing* c = AsDrawing(mine[i].Get()))
                if (const CQNDDrawing* s = AsDrawing(theirs[i].Get()); s && s->GetClassID() == c->GetClassID())
                    c->CopyProperties(*s);
    } else {
        // If a text and one shape stand here against a text and two shapes in the source, the
        // counts differ: the one shape is deleted, the text stays, and both source shapes are
        // cloned.
        for (const auto& ref : mine)
            if (CQNDDrawing* c = AsDrawing(ref.Get()); c && c->GetClassID() != textClass) {
                Remove(c);
                c->MarkDeleted();
            }
        for (const auto& ref : theirs)
            if (CQNDDrawing* s = AsDrawing(ref.Get()); s && s->GetClassID() != textClass)
                if (CQNDDrawing* clone = s->Clone())
                    Add(clone);
    }

    // Attached zones: matched pairwise by class, else made anew.
    const auto myZones = Zones();
    const auto theirZones = source.Zones();
    bool sameZones = myZones.size() == theirZones.size();
    for (std::size_t i = 0; sameZones && i < myZones.size(); ++i)
        sameZones = myZones[i].Get() && theirZones[i].Get() &&
                    myZones[i].Get()->GetClassID() == theirZones[i].Get()->GetClassID();
    if (sameZones) {
        for (std::size_t i = 0; i < myZones.size(); ++i)
            myZones[i].Get()->Assign(*theirZones[i].Get());
    } else {
        for (const auto& ref : myZones)
            if (CQNDActiveZone* zone = ref.Get()) {
                // Detached before it is deleted, so that this drawing no longer listens when the
                // zone goes. The list itself is cleared in one step after the loop.
                DetachZone(zone);
                zone->MarkDeleted();
            }
        if (CQNDZoneList* zones = EditZones())
            zones->clear();
        for (const auto& ref : theirZones) {
            CQNDActiveZone* other = ref.Get();
            if (!other)
                continue;
            auto* zone = dynamic_cast<CQNDActiveZone*>(CreateKernelObject(other->GetClassID()));
            if (!zone)
                continue;
            zone->SetCursor(other->GetCursor());
            zone->Assign(*other);
            // Added in the source's order, which keeps the same zone in front for hit tests.
            if (CQNDZoneList* zones = EditZones())
                zones->push_back(MakeObjectRef(zone));
            AttachZone(zone);
        }
    }
    // RenewSubtreeViewOrigins leaves this drawing's own view origin out, so it is renewed first.
    UpdateViewOrigin();
    RenewSubtreeViewOrigins();
    InvalidateOwnArea();
}
