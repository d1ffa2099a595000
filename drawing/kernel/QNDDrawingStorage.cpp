#include "drawing/kernel/QNDDrawingStorage.h"

#include "drawing/interaction/QNDActiveZone.h"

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
    const CQNDDrawingStorageFields* f = ReadStorage();
    if (!drawing || !f || !Contains(drawing))
        return -1;
    // Items are unique, so the last match is the only one; recent items are found first.
    for (std::size_t i = f->items.size(); i-- > 0;)
        if (f->items[i].Get() == drawing)
            return static_cast<std::int32_t>(i);
    return -1;
}

bool CQNDDrawingStorage::Contains(const CQNDActiveZone* drawing) const
{
    return drawing && Members().ids.count(drawing->GetID()) != 0;
}

void CQNDDrawingStorage::Clear()
{
    const CQNDDrawingStorageFields* r = ReadStorage();
    if (!r || r->items.empty())
        return;
    if (CQNDDrawingStorageFields* f = WriteStorage())
        f->items.clear();
    Forget();
}

void CQNDDrawingStorage::Add(CQNDActiveZone* drawing)
{
    if (!drawing || Contains(drawing))
        return;
    CQNDDrawingStorageFields* f = WriteStorage();
    if (!f)
        return;
    f->items.push_back(MakeObjectRef(drawing));
    Remember(*f, drawing->GetID());
}

bool CQNDDrawingStorage::Remove(CQNDActiveZone* drawing)
{
    const std::int32_t at = IndexOf(drawing);
    if (at < 0)
        return false;
    CQNDDrawingStorageFields* f = WriteStorage();
    if (!f)
        return false;
    f->items.erase(static_cast<std::size_t>(at));
    if (m_members.valid) {
        m_members.ids.erase(drawing->GetID());
        m_members.list = f->items;
    }
    return true;
}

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

void CQNDDrawingStorage::MoveTo(CQNDActiveZone* drawing, std::size_t index)
{
    const std::int32_t at = IndexOf(drawing);
    if (at < 0 || index >= Count() || static_cast<std::size_t>(at) == index)
        return;
    CQNDDrawingStorageFields* f = WriteStorage();
    if (!f)
        return;
    const CQNObjectRefT<CQNDActiveZone> ref = f->items[static_cast<std::size_t>(at)];
    f->items.erase(static_cast<std::size_t>(at));
    f->items.insert(index, ref);
    // Same members, new structure: keep the ids, take the new list.
    Remember(*f, -1);
}

std::vector<CQNDActiveZone*>& CQNDDrawingStorage::CollectZonesInRect(std::vector<CQNDActiveZone*>& list,
                                                                     const CQNRect& rect)
{
    const CQNDDrawingStorageFields* f = ReadStorage();
    if (!f)
        return list;
    // A copy shares the structure (O(1)) and stays valid if a zone edits the list.
    const auto items = f->items;
    for (std::size_t i = items.size(); i-- > 0;)
        if (CQNDActiveZone* zone = items[i].Get())
            zone->CollectZonesInRect(list, rect);
    return list;
}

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
    CQNDDrawingStorageFields* f = WriteStorage();
    std::int32_t count = 0;
    archive.ReadInt(count);
    if (!f || archive.IsFailed())
        return;
    f->items.clear();
    Forget();
    if (count <= 0 || !archive.CheckCount(static_cast<std::uint64_t>(count), 4))
        return;
    for (std::int32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        CQNObjectRefT<CQNDActiveZone> ref;
        container.ReadRef(archive, ref);
        f->items.push_back(ref);
    }
}

void CQNDDrawingStorage::ResolveStorage(CQNDObject& container)
{
    const CQNDDrawingStorageFields* r = ReadStorage();
    if (!r || r->items.empty())
        return;
    CQNCowList<CQNObjectRefT<CQNDActiveZone>> kept;
    std::unordered_set<std::int32_t> seen;
    for (CQNObjectRefT<CQNDActiveZone> ref : r->items)
        if (container.ResolveRef(ref) && seen.insert(ref.GetID()).second)
            kept.push_back(ref);
    if (CQNDDrawingStorageFields* f = WriteStorage())
        f->items = kept;
    Forget();
}

void CQNDDrawingStorage::CollectStorageRefs(std::vector<CQNDObject*>& refs) const
{
    if (const CQNDDrawingStorageFields* f = ReadStorage())
        for (const auto& ref : f->items)
            if (ref.Get())
                refs.push_back(ref.Get());
}

const CQNDDrawingStorage::MembershipCache& CQNDDrawingStorage::Members() const
{
    const CQNDDrawingStorageFields* f = ReadStorage();
    if (!f) {
        m_members.ids.clear();
        m_members.list = {};
        m_members.valid = false;
        return m_members;
    }
    if (!m_members.valid || !m_members.list.SharesWith(f->items)) {
        m_members.ids.clear();
        m_members.ids.reserve(f->items.size());
        for (const auto& ref : f->items)
            m_members.ids.insert(ref.GetID());
        m_members.list = f->items;
        m_members.valid = true;
    }
    return m_members;
}

void CQNDDrawingStorage::Remember(const CQNDDrawingStorageFields& fields, std::int32_t addedId) const
{
    if (!m_members.valid) {
        Members();
        return;
    }
    if (addedId != -1)
        m_members.ids.insert(addedId);
    m_members.list = fields.items;
}
