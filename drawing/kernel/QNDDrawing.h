#pragma once
// A drawing: the node of a diagram. It is an active zone (origin, size, angle, enabled) that
// also lists child drawings (its storage face), owns attached zones (handles and clickable
// zones, last on top), applies a style (its own, a shared one by id, or the default) and
// sits in one layer when it is top-level. Everything but the run-time flags below lives in
// the snapshot record, so it is undone with the drawing and stored with it.
//
// Coordinates: origin and size are in document units relative to the owner drawing; the
// view origin (the zone's) is the absolute position that painting and hit tests use.
//
// Areas a drawing invalidates go to the draw manager's pending list, which the outermost
// update bracket hands to the view at once (so a bracket that moves thousands of drawings
// repaints once).

#include "drawing/interaction/QNDActiveZone.h"
#include "drawing/kernel/QNDDrawingStorage.h"
#include "drawing/kernel/QNDLayer.h"
#include "drawing/kernel/QNDStyle.h"
#include "kernel/QNCowList.h"

#include <cstdint>
#include <string>
#include <vector>

class CQNCustomInplaceEdit;
class CQNInplaceEditBaseData;
class ITMGraphics;

// Every bar and link holds a record or two: the words first and the small fields together,
// with no padding between them.
struct CQNDDrawingFields : CQNDDrawingStorageFields {
    CQNObjectRefT<CQNDStyle> ownStyle;
    CQNObjectRefT<CQNDLayer> layer;
    CQNCowList<CQNObjectRefT<CQNDActiveZone>> zones; // attached zones, last on top
    // The visible flag is the zone part's drawingVisible.
    std::int32_t followsOwner = 0;
    std::int32_t styleId = 0; // a shared style's id; 0 or less: the default style
    bool operator==(const CQNDDrawingFields&) const = default;
};
using CQNDDrawingProp = TQNPropT<CQNDActiveZoneProp, CQNDDrawingFields>;
using CQNDZoneList = CQNCowList<CQNObjectRefT<CQNDActiveZone>>;

class CQNDDrawing;
// An attached zone a drawing keeps as values, with no object made for it yet: stored where
// its object would be (CQNDDrawing::StoreUnmadeZone).
struct SQNDUnmadeZone {
    std::int32_t id;
    const CQNDDrawing* drawing;
    int index;
};

class CQNDDrawing : public CQNDActiveZone, public CQNDDrawingStorage {
public:
    QN_RTTI_CLASS(CQNDDrawing)
    using Prop = CQNDDrawingProp;
    using CQNDActiveZone::CQNDActiveZone;
    CQNDDrawing* ToDrawing() override { return this; }
    // Both faces move something to the front or back: the zone face moves the drawing in its
    // layer, the storage face moves a child.
    using CQNDActiveZone::BringToFront;
    using CQNDActiveZone::SendToBack;
    using CQNDDrawingStorage::BringToFront;
    using CQNDDrawingStorage::SendToBack;
    using CQNDActiveZone::Contains;
    using CQNDDrawingStorage::Contains;

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }
    const CQNDDrawingStorageFields* ReadStorage() const override { return ReadStateT<Prop>(); }
    CQNDDrawingStorageFields* WriteStorage() override
    {
        NoteChildrenWritten();
        return GetStateT<Prop>();
    }

    // Line width 1, not selected, no live copy or highlight; listens to the default style.
    void Init() override;
    void Serialize(CQNArch& archive) override;
    void ResolveRefs() override;
    void CollectRefs(std::vector<CQNDObject*>& refs) const override;
    void OnDelete() override;
    // An undo or redo that brings the drawing back re-joins its owner: a child listens to its
    // parent again (so it follows the parent's moves) and the draw manager hears it again.
    void OnStateRestored(std::int32_t kind) override;

    // Writes the owner only: listening between parent and child is AttachChild's.
    void SetOwner(CQNDObject* owner) override;
    // Whether the draw manager, once it owns the drawing, hears it straight rather than from
    // its listener set (CQNDActiveZone::LetOwnerHearDirectly): for classes of which a chart
    // holds thousands. Made, read from a file or brought back by undo alike.
    virtual bool LetsManagerHearStraight() const { return false; }
    void MoveByNotify(const CQNPoint& delta) override;
    CQNDActiveZone* GetOwnerDrawing() const override { return const_cast<CQNDDrawing*>(this); }

    // ---- geometry: equal values are no-ops; old and new areas invalidated ----
    void SetOrigin(const CQNPoint& origin) override;
    void SetSize(const CQNSize& size) override;
    void SetAngle(double angle) override;
    // For moves of many drawings in one pass (rows shifted under the chart's bars): an origin
    // kept outside the history moves with nothing told, no notice, no repaint and no note to
    // the draw manager; the view origins of the zones and children follow. The caller notes
    // the manager once for all of them (CQNDDrawManager::NoteDrawingsShifted). False, and
    // nothing moved, for a recorded origin, a deleted drawing or an unchanged origin.
    bool SetOriginQuietly(const CQNPoint& origin);
    // The same for a size kept outside the history; the handles are the caller's to place.
    bool SetSizeQuietly(const CQNSize& size);
    // The draw manager's notes of a drawing moved quietly, one by one (hit index, extent).
    void NoteMovedQuietly() const;
    // Whether every attached zone follows the drawing by itself (SetViewFollowsOwner) and
    // there are no children: a quiet move then writes into the drawing alone.
    virtual bool ZonesFollowOrigin() const { return false; }
    virtual void ResizeTo(const CQNSize& size);
    virtual CQNSize GetMinSize() const { return {2.0, 2.0}; }

    // Within the drawing's layer (children are in no layer list: nothing).
    void BringToFront() override;
    void SendToBack() override;

    // ---- hit testing (both faces) ----
    CQNDActiveZone* HitTest(const CQNPoint& point) override;
    std::vector<CQNDActiveZone*>& CollectZonesInRect(std::vector<CQNDActiveZone*>& list, const CQNRect& rect) override;
    void ReattachListeners(CQNListener* fallback) override;

    // ---- storage face: children ----
    void Add(CQNDActiveZone* drawing) override;
    bool Remove(CQNDActiveZone* drawing) override;
    bool Delete(CQNDActiveZone* drawing) override;
    void Clear() override;
    void RemoveAll() override { OnDelete(); }
    // Adopts a drawing from wherever it is listed; nothing for null or a non-drawing.
    virtual void AddChild(CQNDActiveZone* drawing);
    virtual void AttachChild(CQNDDrawing* child);
    virtual void DetachChild(CQNDDrawing* child);
    // The parent drawing or the draw manager, else null.
    virtual CQNDDrawingStorage* GetOwnerStorage() const;
    virtual std::int32_t FollowsOwner() const;
    void SetFollowsOwner(std::int32_t value);

    // ---- layer ----
    virtual CQNDLayer* GetLayer() const;
    // Drops the layer the record names (the draw manager's Remove).
    void ClearLayerRecord();
    // Names the layer in the record of a drawing the layer's list has just taken in (the
    // draw manager's batch of new drawings), and repaints it as SetLayer does.
    void SetLayerRecord(CQNDLayer* layer);
    // -1 (and nothing) for a layer the draw manager does not list; else 0.
    virtual std::int32_t SetLayer(CQNDLayer* layer);

    // ---- selection and visibility ----
    virtual bool IsSelected() const { return m_drawingBits.selected; }
    // Through the draw manager's selection.
    virtual void Select();
    virtual void Deselect();
    // The selection manager's part: the flag only.
    void SetSelectedFlag(bool selected) { m_drawingBits.selected = selected; }
    virtual bool IsVisible() const;
    virtual void Show() { SetVisible(true); }
    virtual void Hide() { SetVisible(false); }
    void SetVisible(bool visible);
    // With the override on, visibility lives outside the history and needs no bracket.
    void SetVisibilityOverride(bool on);
    bool HasVisibilityOverride() const { return m_drawingBits.visibilityOverride; }
    virtual bool IsLiveCopy() const { return m_drawingBits.liveCopy; }
    virtual void SetLiveCopy(bool on) { m_drawingBits.liveCopy = on; }
    bool IsHighlighted() const { return m_drawingBits.highlight; }
    void SetHighlighted(bool on) { m_drawingBits.highlight = on; }

    // ---- handles ----
    // True when the handle was created; false for a class that is no handle.
    virtual bool ShowHandle(const ClassID* handleClass, std::uint32_t mask);
    virtual bool ShowHandles(std::uint32_t mask);
    virtual void HideHandles() { ShowHandles(0); }
    virtual void PlaceHandles();
    virtual void PlaceClickableZone(CQNDActiveZone*) {}
    virtual void OnClickZone(CQNDActiveZone*) {}

    // ---- resizing from a handle (document units; each step brackets itself) ----
    virtual void ResizeLeft(double dx, bool keepAspect);
    virtual void ResizeRight(double dx, bool keepAspect);
    virtual void ResizeTop(double dy, bool keepAspect);
    virtual void ResizeBottom(double dy, bool keepAspect);
    virtual void ResizeLeftTop(double dx, double dy, bool keepAspect);
    virtual void ResizeRightTop(double dx, double dy, bool keepAspect);
    virtual void ResizeLeftBottom(double dx, double dy, bool keepAspect);
    virtual void ResizeRightBottom(double dx, double dy, bool keepAspect);

    // ---- attached zones ----
    virtual CQNDActiveZone* AddZone(std::int32_t cursor, const ClassID* zoneClass);
    virtual bool HasNoZones() const { return GetZoneCount() == 0; }
    virtual std::size_t GetZoneCount() const;
    virtual CQNDActiveZone* GetZone(std::size_t index) const;
    virtual std::int32_t IndexOfZone(const CQNDActiveZone* zone) const;
    virtual CQNDActiveZone* FindZoneOfClass(const ClassID* zoneClass) const;
    void SendZoneToBack(CQNDActiveZone* zone) override;
    void BringZoneToFront(CQNDActiveZone* zone) override;
    virtual void MoveZoneTo(CQNDActiveZone* zone, std::size_t index);
    virtual void AttachZone(CQNDActiveZone* zone);
    virtual void DetachZone(CQNDActiveZone* zone);
    // Zones kept as values (see KeptZones): listed for the store, and the record of one as
    // its object would store it (class id, id, data). A plain drawing keeps none.
    virtual void CollectUnmadeZones(std::vector<SQNDUnmadeZone>&) const {}
    virtual void StoreUnmadeZone(CQNArch&, int) const {}
    // While a load reads: a zone record of this drawing (its stored id, the id the table took
    // for it, the owner's stored id) that the drawing keeps as values. False: the load makes
    // the zone.
    virtual bool KeepLoadedZone(const ClassID*, std::int32_t, std::int32_t, std::int32_t,
                                const CQNDActiveZone::SLoadedZone&)
    {
        return false;
    }

    // ---- style ----
    // The style that applies (own only: the own style or none).
    virtual CQNDStyle* GetStyle(bool ownOnly) const;
    virtual void SetOwnStyle(CQNDStyle* style);
    virtual std::int32_t GetStyleId() const;
    virtual void SetStyleId(std::int32_t id);
    // Makes an own style inheriting from the applied one when there is none.
    virtual CQNDStyle* GetOwnStyle();
    virtual void ReleaseOwnStyle();
    // Bits 0-3 of the flags attribute for n = 1..4; false for any other n.
    virtual bool GetStyleFlag(std::int32_t n) const;
    double GetLineWidth() const { return m_lineWidth; }
    // The style the drawing inherits from: its own style's parent, or without an own style
    // the style that applies. Null when none.
    virtual IQNStyle* GetParentStyleContainer() const;

    // ---- text (kept by a child of the text drawing's class) ----
    virtual std::size_t GetTextLength() const;
    // Empty without a text child.
    virtual std::u16string GetText() const;
    // Makes the text child through the draw manager when there is none; a null text erases.
    virtual void SetText(const char16_t* text);
    // The text child, or null.
    CQNDDrawing* FindTextChild() const;

    // ---- copying ----
    // A new drawing of this class made through the kernel, with this drawing's properties
    // (CopyProperties); in no storage and no layer. Null when the class has no factory.
    virtual CQNDDrawing* Clone();
    // From a drawing of the same class, in one bracket: zone part, line width, visibility,
    // selected flag, own style (a copy), style id, text, children (matched pairwise or
    // cloned anew) and attached zones (matched pairwise or made anew).
    virtual void CopyProperties(const CQNDDrawing& source);

    // ---- in-place text editing ----
    // The editor for a zone of this drawing and the object it edits; a plain drawing offers
    // none.
    virtual CQNCustomInplaceEdit* GetTextEditor(CQNDActiveZone*) { return nullptr; }
    virtual CQNInplaceEditBaseData* GetTextEditObject() { return nullptr; }

    // ---- painting and invalidation ----
    // False for a hidden drawing; else whether it is selected. Area null: no clipping.
    virtual bool Paint(ITMGraphics& graphics, const CQNRect* area);
    virtual bool IsPaintNeeded(const CQNRect* area);
    // Paints the drawing in its own coordinates (origin at 0, 0).
    virtual void DrawContent(ITMGraphics& graphics) = 0;
    virtual void WidenArea(CQNRect&) const {}
    virtual void Invalidate();
    virtual void InvalidateOwnArea();
    // Where a hit test may answer something of this drawing (its own area, its attached zones
    // and its children, with the grab margin), in document units. The draw manager's hit
    // index files the drawing under it: a drawing that answers hits farther out overrides it.
    virtual CQNRect GetHitBounds() const;

    bool OnNotify(CQNBroadcaster* broadcaster, CQNNotification* notification) override;

    // The two lines of the record a quiet move reads (the owner and the visible flag at its
    // head, the children further on): a record is larger than a cache line, and a shift of
    // thousands of bars would wait on the second line of each.
    void PrefetchMoveRecord() const
    {
        if (IsDeleted())
            return;
        if (const Prop* r = ReadD()) {
            __builtin_prefetch(r);
            __builtin_prefetch(&r->items);
        }
    }

protected:
    const Prop* ReadD() const { return ReadStateT<Prop>(); }
    Prop* WriteD() { return GetStateT<Prop>(); }
    // The attached zones made so far, last on top: the record's list, or the one the drawing
    // keeps apart from its record (KeptZones). EditZones writes it (the record's marks the
    // drawing written; a kept list has every zone made first).
    const CQNDZoneList& Zones() const;
    CQNDZoneList* EditZones();
    // Whether its list of children was ever written (children added, read from a file or
    // pasted): one never written is empty in every record it had, so whoever only asks
    // whether there are children need not read the record.
    bool MayHaveChildren() const { return m_drawingBits.childrenWritten; }
    // Every WriteStorage says so first.
    void NoteChildrenWritten() { m_drawingBits.childrenWritten = true; }
    // A drawing whose attached zones never change with undo may keep them outside its
    // record, some of them as values until something asks for their objects (a bar's
    // handles: thousands of them, hardly ever touched). It answers the zones made so far here
    // (null: the record keeps them), and the whole list, every zone made, in EditKeptZones.
    // Whoever reads zones as objects asks the drawing for them (GetZone, FindZoneOfClass, hit
    // tests): the drawing makes them there.
    virtual const CQNDZoneList* KeptZones() const { return nullptr; }
    virtual CQNDZoneList* EditKeptZones() { return nullptr; }
    // What Serialize stores for the attached zones: their count and ids.
    virtual void StoreZoneRefs(CQNArch& archive) const;
    // Handles stick out of the drawing and shape drawings are grabbed with a margin: the hit
    // bounds take a zone's rectangle widened by it.
    static constexpr double kGrabMargin = 8.0;
    static void AddZoneToHitBounds(CQNRect& bounds, CQNRect zone);
    void Relisten(CQNDStyle* from, CQNDStyle* to);
    void RecomputeLineWidth(CQNDStyle* style);
    // Children and attached zones follow a moved origin in view coordinates.
    void RenewSubtreeViewOrigins();
    // Takes the own style out of the style manager and deletes it, without repainting.
    void ReleaseOwnStyleQuietly();
    // The draw manager files this drawing again in its hit index before the next query.
    void MarkHitIndexStale() const;
    // The draw manager moves drawings quietly (CQNDDrawManager::BeginQuietMoves).
    bool IsQuietMove() const;
    // The draw manager's content extent may have to take this drawing's new place.
    void NoteExtentChange() const;
    // The width invalidation adds around the drawing, for drawings whose content sticks out
    // of their frame (a style change computes it afresh).
    void SetLineWidthField(double width)
    {
        if (width == m_lineWidth)
            return;
        m_lineWidth = width;
        MarkHitIndexStale();
    }

private:
    double m_lineWidth = 1.0;
    // The selected, live-copy, highlight, visibility-override and children-written flags
    // are the zone's m_drawingBits.
};
