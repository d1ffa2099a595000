/*
 * Keeps an ordered list of zone references, back to front, inside a record that the derived class
 * hands out. Queries go through ReadStorage, which may give null and then counts as an empty list;
 * changes go through WriteStorage, called once there is something to change. An index shared by
 * the methods, m_positions, turns an object id into a place in the list. Loading takes two steps:
 * SerializeStorage reads the ids, and ResolveStorage later drops references that lead nowhere or
 * repeat.
 */
#include "drawing/kernel/QNDDrawingStorage.h"

#include "drawing/interaction/QNDActiveZone.h"
#include "kernel/QNAssert.h"

#include <algorithm>

std::size_t CQNDDrawingStorage::Count() const
{
    const CQNDDrawingStorageFields* f = ReadStorage();
    return f ? f->items.size() : 0;
}

CQNDActiveZone* CQNDDrawingStorage::At(std::size_t index) const
{
    const CQNDDrawingStorageFields* f = ReadStorage();
    return f && index < f->items.size() ? f->items[index].Get() : nullptr;
}

// Compares class ids for equality, so an object that reports a derived class's id does not match.
// The backmost match wins; null when there is none.
CQNDActiveZone* CQNDDrawingStorage::FindOfClass(const ClassID* classId) const
{
    const CQNDDrawingStorageFields* f = ReadStorage();
    if (!f)
        return nullptr;
    for (const auto& ref : f->items)
        if (ref.Get() && ref.Get()->GetClassID() == classId)
            return ref.Get();
    return nullptr;
}

std::int32_t CQNDDrawingStorage::IndexOf(const CQNDActiveZone* drawing) const
{
    return drawing ? IndexOfListed(drawing, drawing->GetID()) : -1;
}

// Takes the id apart from the object, so a caller can pass the id the drawing was listed under. An
// id the index does not find gives -1 with no scan by address.
std::int32_t CQNDDrawingStorage::IndexOfListed(const CQNDActiveZone* drawing, std::int32_t id) const
{
    const CQNDDrawingStorageFields* f = ReadStorage();
    if (!drawing || !f)
        return -1;
    const std::int64_t at = m_positions.Find(f->items, id);
    if (at < 0)
        return -1;
    if (f->items[static_cast<std::size_t>(at)].Get() == drawing)
        return static_cast<std::int32_t>(at);
    // Another item under the same id (a drawing not filed by the table): find it by address.
    for (std::size_t i = f->items.size(); i-- > 0;)
        if (f->items[i].Get() == drawing)
            return static_cast<std::int32_t>(i);
    return -1;
}

// Goes by id alone, without the address check IndexOfListed makes.
bool CQNDDrawingStorage::Contains(const CQNDActiveZone* drawing) const
{
    const CQNDDrawingStorageFields* f = ReadStorage();
    return drawing && f && m_positions.Contains(f->items, drawing->GetID());
}

void CQNDDrawingStorage::Clear()
{
    const CQNDDrawingStorageFields* r = ReadStorage();
    if (!r || r->items.empty())
        return;
    if (CQNDDrawingStorageFields* f = WriteStorage())
        f->items.clear();
}

// A new drawing goes on top. Null and an id already listed are ignored, so adding twice keeps the
// first place.
void CQNDDrawingStorage::Add(CQNDActiveZone* drawing)
{
    if (!drawing || Contains(drawing))
        return;
    CQNDDrawingStorageFields* f = WriteStorage();
    if (!f)
        return;
    m_positions.PushBack(f->items, MakeObjectRef(drawing));
}

// Adds a batch under one WriteStorage call. The caller must pass no null and nothing already
// listed, since only debug builds check this.
void CQNDDrawingStorage::AppendNew(const std::vector<CQNDActiveZone*>& drawings)
{
    CQNDDrawingStorageFields* f = drawings.empty() ? nullptr : WriteStorage();
    if (!f)
        return;
    for (CQNDActiveZone* drawing : drawings) {
#ifdef QN_DEBUG_CHECKS
        QN_ASSERT(drawing && !Contains(drawing));
#endif
        m_positions.PushBack(f->items, MakeObjectRef(drawing));
    }
}

bool CQNDDrawingStorage::Remove(CQNDActiveZone* drawing)
{
    const std::int32_t at = IndexOf(drawing);
    if (at < 0)
        return false;
    CQNDDrawingStorageFields* f = WriteStorage();
    if (!f)
        return false;
    // The place was found in the record as read, so WriteStorage must hand back a record with the
    // same list.
    m_positions.Erase(f->items, static_cast<std::size_t>(at));
    return true;
}

// Each pair is a drawing and the id it is listed under. Pairs that match nothing are passed over.
// Removing 10 drawings from 200 erases them singly, as 160 < 200; removing 10 from 160 builds a
// new list.
void CQNDDrawingStorage::RemoveListed(const std::vector<std::pair<CQNDActiveZone*, std::int32_t>>& drawings)
{
    const CQNDDrawingStorageFields* r = ReadStorage();
    if (!r || r->items.empty() || drawings.empty())
        return;
    // A new list costs the whole list here and in the undo record, an erase a path of it.
    if (drawings.size() * 16 < r->items.size()) {
        // Each place is looked up afresh because the erase before it may have shifted the later
        // items.
        for (const auto& [drawing, id] : drawings)
            if (const std::int32_t at = IndexOfListed(drawing, id); at >= 0)
                if (CQNDDrawingStorageFields* f = WriteStorage())
                    m_positions.Erase(f->items, static_cast<std::size_t>(at));
        return;
    }
    // Ids are table slots: the drawing removed under each id, in a flat table.
    std::vector<const CQNDActiveZone*> goneById;
    for (const auto& [drawing, id] : drawings) {
        if (id < 0)
            continue;
        const auto at = static_cast<std::size_t>(id);
        // Grows to fit the id or to double the size, whichever is larger: id 5 in an empty table
        // gives 6 cells, then id 6 gives 12.
        if (at >= goneById.size())
            goneById.resize(std::max(at + 1, 2 * goneById.size()));
        goneById[at] = drawing;
    }
    const auto gone = [&goneById](const CQNObjectRefT<CQNDActiveZone>& ref) {
        const std::int32_t id = ref.GetID();
        // Id and address must both match. The last test keeps a null reference from matching a
        // cell that was never filled, which is null too.
        return id >= 0 && static_cast<std::size_t>(id) < goneById.size() &&
               goneById[static_cast<std::size_t>(id)] == ref.Get() && ref.Get();
    };
    CQNCowList<CQNObjectRefT<CQNDActiveZone>> kept;
    bool any = false;
    for (const auto& ref : r->items) {
        if (gone(ref))
            any = true;
        else
            kept.push_back(ref);
    }
    if (!any)
        return;
    if (CQNDDrawingStorageFields* f = WriteStorage())
        f->items = std::move(kept);
}

// Only takes the drawing off the list here; a derived class overrides this to do more.
bool CQNDDrawingStorage::Delete(CQNDActiveZone* drawing)
{
    return Remove(drawing);
}

void CQNDDrawingStorage::SendToBack(CQNDActiveZone* drawing)
{
    MoveTo(drawing, 0);
}

void CQNDDrawingStorage::BringToFront(CQNDActiveZone* drawing)
{
    const std::size_t count = Count();
    if (count > 0)
        MoveTo(drawing, count - 1);
}

// The index is the place the drawing ends up at, counted with it already taken out. In A B C D,
// moving A to 2 leaves B C D after the erase, then gives B C A D. An unlisted drawing, an index
// past the end or an unchanged place does nothing.
void CQNDDrawingStorage::MoveTo(CQNDActiveZone* drawing, std::size_t index)
{
    const std::int32_t at = IndexOf(drawing);
    if (at < 0 || index >= Count() || static_cast<std::size_t>(at) == index)
        return;
    CQNDDrawingStorageFields* f = WriteStorage();
    if (!f)
        return;
    // Copied before the erase, which removes the list's own reference.
    const CQNObjectRefT<CQNDActiveZone> ref = f->items[static_cast<std::size_t>(at)];
    m_positions.Erase(f->items, static_cast<std::size_t>(at));
    // Sending to the back or bringing to the front keeps the index; a move between rebuilds it.
    if (index == 0)
        m_positions.PushFront(f->items, ref);
    else if (index == f->items.size())
        m_positions.PushBack(f->items, ref);
    else
        f->items.insert(index, ref);
}

std::vector<CQNDActiveZone*>& CQNDDrawingStorage::CollectZonesInRect(std::vector<CQNDActiveZone*>& list,
                                                                     const CQNRect& rect)
{
    const CQNDDrawingStorageFields* f = ReadStorage();
    if (!f)
        return list;
    // A copy shares the structure (O(1)) and stays valid if a zone edits the list.
    const auto items = f->items;
    // Goes from front to back, so zones on top come first in the caller's list. Testing before the
    // decrement keeps the unsigned index from wrapping on an empty list.
    for (std::size_t i = items.size(); i-- > 0;)
        if (CQNDActiveZone* zone = items[i].Get())
            zone->CollectZonesInRect(list, rect);
    return list;
}

// Asks from front to back, and the first zone that answers hides those below it.
CQNDActiveZone* CQNDDrawingStorage::HitTest(const CQNPoint& point)
{
    const CQNDDrawingStorageFields* f = ReadStorage();
    if (!f)
        return nullptr;
    const auto items = f->items;
    for (std::size_t i = items.size(); i-- > 0;)
        if (CQNDActiveZone* zone = items[i].Get())
            if (CQNDActiveZone* hit = zone->HitTest(point))
                return hit;
    return nullptr;
}

// The stored form is a count followed by one reference per item, null ones included, so the count
// always matches what follows.
void CQNDDrawingStorage::SerializeStorage(CQNArch& archive, CQNDObject& container)
{
    if (archive.IsStoring()) {
        const CQNDDrawingStorageFields* f = ReadStorage();
        archive.WriteInt(f ? static_cast<std::int32_t>(f->items.size()) : 0);
        if (f)
            for (const auto& ref : f->items)
                container.WriteRef(archive, ref);
        return;
    }
    std::int32_t count = 0;
    archive.ReadInt(count);
    if (archive.IsFailed())
        return;
    // An empty list read over an empty one is not written: a drawing whose children were
    // never written is known to have none without reading its record.
    if (const CQNDDrawingStorageFields* r = ReadStorage(); count <= 0 && (!r || r->items.empty()))
        return;
    CQNDDrawingStorageFields* f = WriteStorage();
    if (!f)
        return;
    // The old items go first, so a stored count of 0, a refused count or a short read leaves the
    // list empty.
    f->items.clear();
    // Checked at 4 bytes per id before the count sizes the vector below.
    if (count <= 0 || !archive.CheckCount(static_cast<std::uint64_t>(count), 4))
        return;
    // The ids as one block (each as ReadInt reads it), then the list built whole, each
    // reference queued for re-linking where it stays.
    std::vector<std::int32_t> ids(static_cast<std::size_t>(count));
    if (archive.Read(ids.data(), ids.size() * sizeof(std::int32_t), kQNSize4) != ids.size() * sizeof(std::int32_t))
        return;
    CQNObjectManager_RTTIObject* table = container.GetTable();
    f->items = CQNCowList<CQNObjectRefT<CQNDActiveZone>>::Build(
        ids.size(), [&](CQNObjectRefT<CQNDActiveZone>& ref, std::size_t i) {
            if (table)
                table->TakeStoredRef(ids[i], ref);
        });
}

// Runs after loading, once the references can be linked. The first of several equal ids keeps its
// place: with ids 4, 7, 4 and 7 unresolved, one reference to 4 remains.
void CQNDDrawingStorage::ResolveStorage(CQNDObject& container)
{
    const CQNDDrawingStorageFields* r = ReadStorage();
    if (!r || r->items.empty())
        return;
    std::vector<CQNObjectRefT<CQNDActiveZone>> kept;
    kept.reserve(r->items.size());
    // Ids are table slots: a bit per id finds a repeat without a node per drawing.
    std::vector<bool> seen;
    // Taken by value, because resolving may change the reference and the record is only being
    // read.
    for (CQNObjectRefT<CQNDActiveZone> ref : r->items) {
        if (!container.ResolveRef(ref) || ref.GetID() < 0)
            continue;
        const auto id = static_cast<std::size_t>(ref.GetID());
        if (id >= seen.size())
            seen.resize(std::max(id + 1, 2 * seen.size()));
        if (!seen[id]) {
            seen[id] = true;
            kept.push_back(ref);
        }
    }
    // A list that lost nothing stays as it was read.
    if (kept.size() == r->items.size())
        return;
    if (CQNDDrawingStorageFields* f = WriteStorage())
        f->items = CQNCowList<CQNObjectRefT<CQNDActiveZone>>(kept.begin(), kept.end());
}

// Appends to the caller's list, skipping null references.
void CQNDDrawingStorage::CollectStorageRefs(std::vector<CQNDObject*>& refs) const
{
    if (const CQNDDrawingStorageFields* f = ReadStorage())
        for (const auto& ref : f->items)
            if (ref.Get())
                refs.push_back(ref.Get());
}
