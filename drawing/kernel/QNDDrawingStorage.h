#pragma once
// An ordered list of drawings in z-order (index 0 at the bottom, the last item on top): the
// children of a drawing, the top-level drawings of the draw manager, the drawings of a layer,
// the selection and the drawings being moved live. The list is a part of the containing
// object's snapshot record, so every change is undone with that object and stored with it;
// the storage itself has no field but a position index (lookups, removals and moves to either
// end in O(log n), so that removing thousands of drawings is not quadratic).
//
// A storage lists references only; owning a drawing is a matter of the drawing's owner. The
// operations do not open an update bracket: callers change storages inside their own.
// Every drawing is an active zone, so items are held by their zone face.

#include "drawing/kernel/QNDObject.h"
#include "kernel/QNCowList.h"
#include "kernel/QNCowListPositions.h"
#include "kernel/QNGeometry.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class CQNDActiveZone;

struct CQNDDrawingStorageFields {
    CQNCowList<CQNObjectRefT<CQNDActiveZone>> items; // compared by count and ids in order
    bool operator==(const CQNDDrawingStorageFields&) const = default;
};

class CQNDDrawingStorage : public virtual RTTIObject {
public:
    QN_RTTI_CLASS(CQNDDrawingStorage)
    CQNDDrawingStorage() = default;
    CQNDDrawingStorage(const CQNDDrawingStorage&) = delete;
    CQNDDrawingStorage& operator=(const CQNDDrawingStorage&) = delete;

    // The storage part of the containing object's current record (null once it is deleted).
    virtual const CQNDDrawingStorageFields* ReadStorage() const = 0;
    virtual CQNDDrawingStorageFields* WriteStorage() = 0;

    // Nothing here; the containers that own what they list override it.
    virtual void RemoveAll() {}
    virtual std::size_t Count() const;
    virtual bool IsEmpty() const { return Count() == 0; }
    // Null at or beyond Count.
    virtual CQNDActiveZone* At(std::size_t index) const;
    // The first item, from the bottom, of exactly that class (not a derived one).
    virtual CQNDActiveZone* FindOfClass(const ClassID* classId) const;
    // -1 for null and for a drawing not listed.
    virtual std::int32_t IndexOf(const CQNDActiveZone* drawing) const;
    // The same for a drawing known by address and id, which may be gone: it is never read.
    std::int32_t IndexOfListed(const CQNDActiveZone* drawing, std::int32_t id) const;
    virtual bool Contains(const CQNDActiveZone* drawing) const;
    virtual void Clear();
    // Appends on top; nothing for null or a drawing already listed.
    virtual void Add(CQNDActiveZone* drawing);
    // Appends on top, in order, drawings just made (none null, none listed anywhere yet),
    // without asking the list for each whether it holds it: a batch of new drawings.
    void AppendNew(const std::vector<CQNDActiveZone*>& drawings);
    virtual bool Remove(CQNDActiveZone* drawing);
    // Takes out the listed ones of the drawings, each known by address and id (it may be gone:
    // it is never read). Few against the list are erased one by one; many make the list anew
    // in one pass, so that a batch of thousands is not a search and an erase each.
    void RemoveListed(const std::vector<std::pair<CQNDActiveZone*, std::int32_t>>& drawings);
    // The same as Remove here; drawings and the draw manager mark the drawing deleted.
    virtual bool Delete(CQNDActiveZone* drawing);
    virtual void SendToBack(CQNDActiveZone* drawing);
    virtual void BringToFront(CQNDActiveZone* drawing);
    // Nothing when index >= Count, the drawing is absent or already there.
    virtual void MoveTo(CQNDActiveZone* drawing, std::size_t index);
    // From the top item down, each item's zones in rect, appended to one list.
    virtual std::vector<CQNDActiveZone*>& CollectZonesInRect(std::vector<CQNDActiveZone*>& list, const CQNRect& rect);
    // The first zone an item answers, from the top item down; null when none.
    virtual CQNDActiveZone* HitTest(const CQNPoint& point);

    // Stored form: the count (int32), then each item's id (-1 for one no longer filed).
    // Loading queues the ids for ResolveStorage, which the container runs after the load.
    void SerializeStorage(CQNArch& archive, CQNDObject& container);
    // Items whose id names no loaded drawing leave the list (a null item would reach every
    // painter and hit test).
    void ResolveStorage(CQNDObject& container);
    void CollectStorageRefs(std::vector<CQNDObject*>& refs) const;

private:
    struct IdOf {
        std::int32_t operator()(const CQNObjectRefT<CQNDActiveZone>& ref) const { return ref.GetID(); }
    };
    // Places of the listed items by id; it notices a record restored or copied under it.
    mutable CQNCowListPositions<CQNObjectRefT<CQNDActiveZone>, std::int32_t, IdOf> m_positions;
};
