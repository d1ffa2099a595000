#pragma once
// Active zones: the hit-testable rectangles of the draw kernel. A zone has an origin
// (relative to its owner's origin), a size, a rotation angle about its origin (radians), an
// enabled flag and a cursor number (1 arrow, 2 and 3 the two sizing cursors, 4 size-all,
// 5 hand, 6 I-beam). Every drawing is a zone; a drawing also owns attached zones: the eight
// resize handles, clickable zones (trigger and edit-text) and the application's own handles.
// A zone tells its listeners (normally its owner) of moves and clicks through inner messages.
//
// Geometry lives in the snapshot record, so undo restores it, except while one of the two
// unrecorded flags is set: then the origin (or the size) lives in a run-time field that undo
// never touches. Drawings whose geometry is recomputed from the model set them in their Init.
//
// The view origin is the origin in view coordinates: the zone's origin plus the origins of
// its owner chain for as long as the owners are zones. It is kept where the origin is (the
// record, so undo puts it back with the origin, or the run-time field) and recomputed by
// UpdateViewOrigin after every origin change. A zone with an unrecorded origin may instead
// follow its owner (SetViewFollowsOwner): its view origin is then summed up from the owner
// chain when read, so moving the owner writes nothing into the zone.

#include "drawing/kernel/QNDConnectorChain.h"
#include "drawing/kernel/QNDObject.h"
#include "kernel/QNGeometry.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CQNDActiveZone;
class CQNDDrawing;

struct CQNDActiveZoneFields {
    std::int32_t cursor = 1;
    bool enabled = true;
    // A drawing's visible flag (CQNDDrawing::IsVisible), kept in the room after enabled: in
    // the drawing's own fields it would take every bar's record a size class up.
    bool drawingVisible = true;
    CQNPoint origin{0.0, 0.0};
    CQNSize size{2.0, 2.0};
    double angle = 0.0;
    CQNPoint viewOrigin{0.0, 0.0};
    bool operator==(const CQNDActiveZoneFields&) const = default;
};
using CQNDActiveZoneProp = TQNPropT<CQNDObjectProp, CQNDActiveZoneFields>;
using CQNDClicableActiveZoneProp = CQNDActiveZoneProp;
using CQNDEditTextActiveZoneProp = CQNDActiveZoneProp;

struct CQNDTriggerActiveZoneFields {
    std::int32_t value = 0;
    bool operator==(const CQNDTriggerActiveZoneFields&) const = default;
};
using CQNDTriggerActiveZoneProp = TQNPropT<CQNDActiveZoneProp, CQNDTriggerActiveZoneFields>;

// ---- resize handles ------------------------------------------------------------------------

// Mask bits of the eight handles, as a drawing's ShowHandle takes them.
enum QNDHandleBit : std::uint32_t {
    kQNDHandleLeft = 1,        // CQNDHLActiveZone
    kQNDHandleRight = 2,       // CQNDHRActiveZone
    kQNDHandleTop = 4,         // CQNDVTActiveZone
    kQNDHandleBottom = 8,      // CQNDVBActiveZone
    kQNDHandleRightTop = 16,   // CQNDRTActiveZone
    kQNDHandleRightBottom = 32,// CQNDRBActiveZone
    kQNDHandleLeftBottom = 64, // CQNDLBActiveZone
    kQNDHandleLeftTop = 128,   // CQNDLTActiveZone
};

struct CQNDHandleBox {
    CQNPoint origin;
    CQNSize size;
    friend bool operator==(const CQNDHandleBox&, const CQNDHandleBox&) = default;
};

// Where a handle sits relative to the drawing's origin, for a drawing of the given size that
// has the handles of present (a mask). Handles are 8 units across, centred on the outline;
// the side handles leave room for the left-top and left-bottom corner handles when present.
CQNDHandleBox QNDHandleBox(std::uint32_t handleBit, const CQNSize& drawingSize, std::uint32_t present);
// The class record of a handle bit (null for anything else) and back (0 for a class that is
// no handle); the cursor a handle shows (2 for the left and right edges, 3 for the others).
const ClassID* QNDHandleClass(std::uint32_t handleBit);
std::uint32_t QNDHandleBitOf(const ClassID* handleClass);
std::int32_t QNDHandleCursor(std::uint32_t handleBit);

// ---- zone ----------------------------------------------------------------------------------

class CQNDActiveZone : public CQNDObject {
public:
    QN_RTTI_CLASS(CQNDActiveZone)
    using Prop = CQNDActiveZoneProp;
    using CQNDObject::CQNDObject;
    CQNDActiveZone* AsActiveZone() override { return this; }
    // The zone as a drawing, or null: asked for each of the thousands a block deletes or
    // restores, where a dynamic_cast would cost more than the rest of the step.
    virtual CQNDDrawing* ToDrawing() { return nullptr; }
    const CQNDDrawing* ToDrawing() const { return const_cast<CQNDActiveZone*>(this)->ToDrawing(); }

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }
    // Cursor 1, enabled, origin (0, 0), size (2, 2), angle 0.
    void Init() override;
    void Serialize(CQNArch& archive) override;
    void ResolveRefs() override;
    // What Serialize stores after the owner: the zone's values and its listeners' ids. For
    // a zone stored from values its owner holds (no object made).
    struct SStoredZone {
        std::int32_t cursor;
        bool enabled;
        CQNPoint origin;
        CQNSize size;
        double angle;
        CQNPoint view;
    };
    static void StoreZonePart(CQNArch& archive, const SStoredZone& zone, const std::vector<std::int32_t>& listeners);
    // The same read back, the listeners as stored ids; and taken by a zone as Serialize takes
    // it (references queued with the load). For a load that keeps zone records as values
    // where it can and makes the zone from the record read where it cannot.
    struct SLoadedZone : SStoredZone {
        std::vector<std::int32_t> listeners;
    };
    static void ReadZonePart(CQNArch& archive, SLoadedZone& zone);
    void TakeLoadedZone(const SLoadedZone& zone);
    void TakeLoadedOwner(std::int32_t storedOwner);

    // Moves the owner's listener face from the old owner to the new one.
    void SetOwner(CQNDObject* owner) override;
    // Enabled flag, origin, size and angle of another zone, with its run-time origin, size
    // and unrecorded flags; not the cursor or the owner.
    virtual void Assign(const CQNDActiveZone& other);
    // Moves by delta, then tells the listeners (CQNDInnerMessageAZChangeOrigin) unless this
    // zone is already broadcasting. Nothing for (0, 0).
    virtual void MoveByNotify(const CQNPoint& delta);
    // Nothing here; trigger and edit-text zones count or report the click.
    virtual void OnClick(const CQNPoint& point);
    virtual std::int32_t GetCursor() const;
    virtual void SetCursor(std::int32_t cursor);
    // The owner when it is a drawing (a drawing answers itself), else null.
    virtual CQNDActiveZone* GetOwnerDrawing() const;
    virtual bool IsEnabled() const;
    virtual void SetEnabled(bool enabled);
    void Enable() { SetEnabled(true); }
    void Disable() { SetEnabled(false); }
    virtual CQNRect GetBoundingRect() const;
    virtual CQNPoint GetOrigin() const;
    virtual CQNPoint GetViewOrigin() const;
    virtual CQNSize GetSize() const;
    virtual double GetAngle() const;
    virtual void SetOrigin(const CQNPoint& origin);
    virtual void SetSize(const CQNSize& size);
    virtual void SetAngle(double angle);
    virtual void ResizeBy(const CQNSize& delta);
    virtual void MoveBy(const CQNPoint& delta);
    // Within the owner drawing's attached zones (the drawing overrides both to move itself
    // within its layer). Nothing without an owner drawing.
    virtual void BringToFront();
    virtual void SendToBack();
    // An enabled zone whose unturned rectangle meets rect (edges included) appends itself.
    virtual std::vector<CQNDActiveZone*>& CollectZonesInRect(std::vector<CQNDActiveZone*>& list, const CQNRect& rect);
    // The zone itself when the point lies in it (edges and 1e-8 outside them included), else
    // null. A turned zone is tested by turning the point back into the zone's frame.
    virtual CQNDActiveZone* HitTest(const CQNPoint& point);
    virtual bool Contains(const CQNPoint& point) const;
    virtual bool Intersects(const CQNRect& rect) const;
    virtual bool IsOn() const { return false; }
    virtual std::int32_t GetValue() const { return 0; }
    // After a load: each stored listener reference joins the zone's broadcaster again; an
    // empty one stands for the fallback (the interaction state manager), when given. The
    // zone's own only: the load visits each zone it read once.
    virtual void ReattachListeners(CQNListener* fallback);

    // Recomputes the view origin from the owner chain (public: owners call it after they
    // move, and the application's drawings after they set unrecorded origins).
    void UpdateViewOrigin();
    // The same, for a zone whose owner is a zone at the top of its chain, from the owner's
    // origin: the sum UpdateViewOrigin makes, without walking the chain.
    void UpdateViewOriginUnder(const CQNPoint& ownerOrigin);
    // With an unrecorded origin, the view origin is the owner chain's sum at every read (the
    // same sum UpdateViewOrigin keeps), not a kept copy. Refused (false) unless the kept copy
    // is that sum now, so that the zone reads and stores as it did before.
    bool SetViewFollowsOwner(bool on);
    bool IsViewFollowingOwner() const { return m_viewFollowsOwner && m_originUnrecorded; }

    // The origin and the size outside the undo history (see the header comment).
    bool IsOriginUnrecorded() const { return m_originUnrecorded; }
    bool IsSizeUnrecorded() const { return m_sizeUnrecorded; }
    void SetOriginUnrecorded(bool on);
    void SetSizeUnrecorded(bool on);

    // The number the draw manager gave this zone as a top-level drawing: where its records
    // in the hit index and the extent are, found without a lookup. Only the manager reads it,
    // and checks it against its own table.
    std::uint32_t GetTopSlot() const { return m_topSlot; }
    void SetTopSlot(std::uint32_t slot) const { m_topSlot = slot; }

    // A zone whose values its owner drawing held until something asked for it (see
    // CQNDDrawing::KeptZones) takes them here, right after it is made: cursor and enabled
    // flag into its record, origin and size outside the history, its view origin read
    // through the owner, which hears it straight (as LetOwnerHearDirectly leaves it). No
    // bracket, nothing told: the zone stands as if it had been there all along.
    void TakeHeldValues(CQNDObject& owner, std::int32_t cursor, bool enabled, const CQNPoint& origin,
                        const CQNSize& size);
    // A zone made so lives as long as its owner: made after the owner, it is not taken away
    // with it when an undo takes the owner's making back, so it is stored only while the
    // owner is alive. The owner tells it when it goes for good.
    bool IsAlive() const override;
    void LoseOwner() { m_ownerGone = true; }
    // The view origin of a zone at origin under owner: origin plus the origins of the owner
    // chain for as long as the owners are zones (what UpdateViewOrigin keeps).
    static CQNPoint ViewOriginUnder(const CQNPoint& origin, const CQNDObject* owner, const CQNDObject* self = nullptr);

    // The listener references read by the last load, until ReattachListeners.
    const std::vector<CQNObjectRefT<CQNDObject>>& GetStoredListeners() const;

    // Each current listener in the order they joined (the stored form keeps that order),
    // without sending anything. f must not add or remove listeners.
    template <class F>
    void ForEachListener(F&& f) const
    {
        if (m_ownerHearsDirectly)
            if (CQNDObject* owner = GetOwner())
                f(static_cast<CQNListener*>(owner));
        if (HasChainedListeners())
            ForEachChained(f);
        else
            ForEachListenerInJoinOrder(std::forward<F>(f));
    }
    // The set's listeners and the chained connectors, in no order, without sending anything;
    // f must neither add nor remove listeners.
    template <class F>
    void ForEachListenerUnordered(F&& f) const
    {
        ForEachChained(f);
        CQNBroadcaster::ForEachListenerUnordered(f);
    }
    // In the set or chained.
    bool HasListener(const CQNListener* listener) const
    {
        if (CQNBroadcaster::HasListener(listener))
            return true;
        const CQNDConnectorChain* chain = ConnectorChain();
        return chain && chain->Contains(listener);
    }
    // The connectors that hear this zone as one of their ends, for a zone that chains them
    // (QNDConnectorChain.h): a chart's bar, one of thousands. Null: they join the set.
    virtual CQNDConnectorChain* ConnectorChain() const { return nullptr; }
    bool HasChainedListeners() const
    {
        const CQNDConnectorChain* chain = ConnectorChain();
        return chain && !chain->empty();
    }

    // A zone whose first listener is its owner (a bar's handles, thousands of them; a chart's
    // bars and links, whose owner is the draw manager) need not keep its owner in a listener
    // set: the owner then hears the zone's sendings straight, before the set's listeners, and
    // counts as the zone's first listener wherever listeners are read (the stored form).
    // Listeners joining later go into the set. Refused (false) unless the owner joined first
    // of the listeners now, or comes first in the stored listeners a load has yet to attach.
    // GetListenerCount sees the set alone.
    bool LetOwnerHearDirectly();
    // The same, and with no listener yet (none stored either) the owner joins as the first,
    // heard straight.
    bool LetOwnerHearFirst();
    void AddListener(CQNListener* listener) override;
    void RemoveListener(CQNListener* listener) override;
    bool SendNotification(CQNNotification* notification) override;
    void BroadcastNotification(CQNNotification* notification) override;
    bool IsSending() const { return m_sendingToOwner || m_sendingToChained || CQNBroadcaster::IsSending(); }
    // A move of thousands of zones in one pass waits on memory for each in turn: these ask
    // for what a quiet move reads ahead of it. PrefetchSelf some zones ahead, PrefetchParts
    // nearer (it reads what PrefetchSelf brought in: the record and listener list addresses).
    void PrefetchSelf() const
    {
        __builtin_prefetch(this);
        __builtin_prefetch(&m_liveOrigin);
        __builtin_prefetch(static_cast<const CQNBroadcaster*>(this)); // where the listener set is
    }
    void PrefetchParts() const
    {
        if (IsDeleted())
            return;
        __builtin_prefetch(ReadState());
        PrefetchListeners();
    }

protected:
    const Prop* Read() const { return ReadStateT<Prop>(); }
    Prop* Write() { return GetStateT<Prop>(); }
    // An unrecorded origin moved where no zone above adds to it (the view origin is the
    // origin): both are written without a walk up the owner chain, whose first step reads the
    // record. False, and nothing written, otherwise.
    bool MoveLiveOriginAtTop(const CQNPoint& origin)
    {
        if (!m_originUnrecorded || m_viewFollowsOwner || !(m_liveViewOrigin == m_liveOrigin))
            return false;
        m_liveOrigin = origin;
        m_liveViewOrigin = origin;
        return true;
    }
    // The owner drawing's part in moving attached zones (overridden by drawings).
    virtual void BringZoneToFront(CQNDActiveZone*) {}
    virtual void SendZoneToBack(CQNDActiveZone*) {}

private:
    void SetViewOrigin(const CQNPoint& view);
    // The sending of a zone its owner hears straight.
    bool SendToOwner(CQNNotification* notification, bool stopAtFirstHandled);
    // The sending to the chained connectors, as the set's sending tells its listeners.
    bool SendToChained(const CQNDConnectorChain& chain, CQNNotification* notification, bool stopAtFirstHandled);
    // The chained connectors move into the set, in their order (another listener joins).
    void MoveChainIntoSet(CQNDConnectorChain& chain);
    template <class F>
    void ForEachChained(F& f) const
    {
        if (const CQNDConnectorChain* chain = ConnectorChain())
            for (CQNDConnectorChain::Place place = chain->First(); place != 0; place = CQNDConnectorChain::Next(place))
                f(CQNDConnectorChain::ListenerAt(place));
    }
    CQNPoint ChainViewOrigin() const;

    // Bits first: they fill the two bytes the object part leaves before the first word, so
    // that the room below costs no word of its own.
    bool m_originUnrecorded : 1 = false;
    bool m_sizeUnrecorded : 1 = false;
    bool m_viewFollowsOwner : 1 = false;
    bool m_ownerHearsDirectly : 1 = false;
    bool m_sendingToOwner : 1 = false;
    bool m_livesWithOwner : 1 = false;
    bool m_ownerGone : 1 = false;
    bool m_sendingToChained : 1 = false;

protected:
    // A drawing's run-time flags (CQNDDrawing's): in the drawing they would take every bar
    // and link a word larger.
    struct SDrawingBits {
        bool selected : 1 = false;
        bool liveCopy : 1 = false;
        bool highlight : 1 = false;
        bool visibilityOverride : 1 = false;
        bool overrideVisible : 1 = true;
        bool childrenWritten : 1 = false; // not undone: set once, for the drawing's life
    };
    SDrawingBits m_drawingBits;

private:
    CQNPoint m_liveOrigin{0.0, 0.0};
    CQNPoint m_liveViewOrigin{0.0, 0.0};
    CQNSize m_liveSize{2.0, 2.0};

protected:
    // Room, before the slot, where a class of which a chart holds thousands keeps run-time
    // state of its own (a link's route): as members of that class they would take each
    // object a word larger. Nothing here reads them.
    std::uint8_t m_classBits = 0;
    std::uint16_t m_classStamp = 0;

private:
    mutable std::uint32_t m_topSlot = ~0u; // bookkeeping of the manager, not the zone's state
    // Held only from a load's read to ReattachListeners: a pointer keeps every zone of a
    // large diagram (four handles a bar) two words smaller.
    std::unique_ptr<std::vector<CQNObjectRefT<CQNDObject>>> m_storedListeners;
};

// Left, right, top and bottom edge handles and the four corner handles.
#define QND_HANDLE_CLASS(Name, Cursor)                                      \
    class Name : public CQNDActiveZone {                                    \
    public:                                                                 \
        QN_RTTI_CLASS(Name)                                                 \
        using CQNDActiveZone::CQNDActiveZone;                               \
        void Init() override                                                \
        {                                                                   \
            CQNDActiveZone::Init();                                         \
            SetCursor(Cursor);                                              \
        }                                                                   \
    };
QND_HANDLE_CLASS(CQNDHLActiveZone, 2)
QND_HANDLE_CLASS(CQNDHRActiveZone, 2)
QND_HANDLE_CLASS(CQNDVTActiveZone, 3)
QND_HANDLE_CLASS(CQNDVBActiveZone, 3)
QND_HANDLE_CLASS(CQNDRTActiveZone, 3)
QND_HANDLE_CLASS(CQNDRBActiveZone, 3)
QND_HANDLE_CLASS(CQNDLBActiveZone, 3)
QND_HANDLE_CLASS(CQNDLTActiveZone, 3)
#undef QND_HANDLE_CLASS

// A zone the interaction states click; its own click does nothing.
class CQNDClicableActiveZone : public CQNDActiveZone {
public:
    QN_RTTI_CLASS(CQNDClicableActiveZone)
    using CQNDActiveZone::CQNDActiveZone;
};

// Counts its clicks; the lowest bit of the count is an on/off state.
class CQNDTriggerActiveZone : public CQNDClicableActiveZone {
public:
    QN_RTTI_CLASS(CQNDTriggerActiveZone)
    using Prop = CQNDTriggerActiveZoneProp;
    using CQNDClicableActiveZone::CQNDClicableActiveZone;

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }
    void Serialize(CQNArch& archive) override;
    // Enabled: counts the click, then sends CQNDInnerMessageClickZone unless already
    // broadcasting. A disabled trigger ignores the click.
    void OnClick(const CQNPoint& point) override;
    bool IsOn() const override { return (GetValue() & 1) != 0; }
    std::int32_t GetValue() const override;
    virtual void SetOn(bool on) { SetValue(on ? 1 : 0); }
    virtual void SetValue(std::int32_t value);
};

// A click asks the owner drawing to edit its text in place at the point.
class CQNDEditTextActiveZone : public CQNDClicableActiveZone {
public:
    QN_RTTI_CLASS(CQNDEditTextActiveZone)
    using CQNDClicableActiveZone::CQNDClicableActiveZone;
    // Enabled and not already broadcasting: sends CQNDInnerMessageTextZone with the point
    // relative to the zone's view origin.
    void OnClick(const CQNPoint& point) override;
};
