#include "drawing/kernel/QNDDrawingsExtent.h"

#include "drawing/kernel/QNDConnector.h"
#include "drawing/kernel/QNDDrawing.h"

#include <algorithm>

namespace {

CQNRect RectOf(const CQNDDrawing& drawing)
{
    const CQNPoint o = drawing.GetOrigin();
    const CQNSize s = drawing.GetSize();
    return CQNRect(o.x, o.y, o.x + s.cx, o.y + s.cy);
}

void Unite(CQNRect& into, const CQNRect& rect)
{
    into.left = std::min(into.left, rect.left);
    into.top = std::min(into.top, rect.top);
    into.right = std::max(into.right, rect.right);
    into.bottom = std::max(into.bottom, rect.bottom);
}

bool Qualifies(const CQNDDrawing& drawing)
{
    return drawing.IsVisible() && !drawing.IsKindOf(&QN_CLASS_RECORD(CQNDConnector));
}

} // namespace

CQNRect CQNDDrawingsExtent::Scan(const CQNDDrawingStorageFields& fields, bool selectedOnly)
{
    CQNRect extent;
    bool first = true;
    for (const auto& ref : fields.items) {
        const auto* d = dynamic_cast<const CQNDDrawing*>(ref.Get());
        if (!d || !Qualifies(*d) || (selectedOnly && !d->IsSelected()))
            continue;
        const CQNRect rect = RectOf(*d);
        if (first) {
            extent = rect;
            first = false;
        } else if (rect.Width() != 0.0 && rect.Height() != 0.0) {
            Unite(extent, rect);
        }
    }
    extent.Normalize();
    return extent;
}

CQNDDrawingsExtent::Entry CQNDDrawingsExtent::Measure(const CQNDDrawing& drawing)
{
    Entry entry;
    entry.qualifies = Qualifies(drawing);
    if (entry.qualifies)
        entry.rect = RectOf(drawing);
    return entry;
}

void CQNDDrawingsExtent::NoteChanged(const CQNDActiveZone* zone)
{
    if (!m_valid)
        return;
    const auto it = m_entries.find(zone);
    if (it == m_entries.end() || it->second.noted)
        return;
    it->second.noted = true;
    m_noted.push_back(zone);
}

bool CQNDDrawingsExtent::ReleaseBeforeChange(const CQNDDrawingStorageFields& fields)
{
    if (!Describes(fields)) {
        Invalidate();
        return false;
    }
    m_list = {};
    return true;
}

void CQNDDrawingsExtent::NoteAppended(const CQNDDrawingStorageFields& fields, const CQNDDrawing* drawing)
{
    if (!m_valid)
        return;
    const CQNDActiveZone* zone = drawing;
    if (!drawing || fields.items.size() != m_listSize + 1 || fields.items[m_listSize].Get() != zone ||
        m_entries.count(zone) != 0) {
        Invalidate();
        return;
    }
    Describe(fields);
    Entry& entry = m_entries[zone]; // counts for nothing until measured
    entry.noted = true;
    m_noted.push_back(zone);
}

void CQNDDrawingsExtent::NoteRemoved(const CQNDDrawingStorageFields& fields, const CQNDActiveZone* zone)
{
    if (!m_valid)
        return;
    const auto it = m_entries.find(zone);
    if (it == m_entries.end() || fields.items.size() + 1 != m_listSize) {
        Invalidate();
        return;
    }
    // The entry's rectangle is the one in the union, even when a change is still noted.
    const Entry gone{CQNRect(), false, false};
    if (LeavesEdge(it->second, gone)) {
        Invalidate();
        return;
    }
    // A noted drawing stays in the noted list; Get passes over what is no longer listed.
    m_entries.erase(it);
    if (zone == m_first)
        m_firstStale = true;
    Describe(fields);
}

void CQNDDrawingsExtent::Grow(const CQNRect& rect)
{
    if (!m_hasUnion) {
        m_union = rect;
        m_hasUnion = true;
    } else {
        Unite(m_union, rect);
    }
}

bool CQNDDrawingsExtent::LeavesEdge(const Entry& old, const Entry& now) const
{
    if (!old.Counts())
        return false;
    const CQNRect& o = old.rect;
    const CQNRect& u = m_union;
    if (!now.Counts())
        return o.left == u.left || o.top == u.top || o.right == u.right || o.bottom == u.bottom;
    const CQNRect& n = now.rect;
    return (o.left == u.left && n.left > u.left) || (o.top == u.top && n.top > u.top) ||
           (o.right == u.right && n.right < u.right) || (o.bottom == u.bottom && n.bottom < u.bottom);
}

void CQNDDrawingsExtent::Walk(const CQNDDrawingStorageFields& fields)
{
    ++m_walks;
    m_entries.clear();
    m_entries.reserve(fields.items.size());
    m_noted.clear();
    m_first = nullptr;
    m_firstStale = false;
    m_hasUnion = false;
    m_union = CQNRect();
    for (const auto& ref : fields.items) {
        const auto* d = dynamic_cast<const CQNDDrawing*>(ref.Get());
        if (!d)
            continue;
        const Entry entry = Measure(*d);
        m_entries[d] = entry;
        if (entry.qualifies && !m_first)
            m_first = d;
        if (entry.Counts())
            Grow(entry.rect);
    }
    Describe(fields);
    m_valid = true;
}

void CQNDDrawingsExtent::FindFirst(const CQNDDrawingStorageFields& fields)
{
    m_first = nullptr;
    for (const auto& ref : fields.items) {
        const auto it = m_entries.find(ref.Get());
        if (it != m_entries.end() && it->second.qualifies) {
            m_first = dynamic_cast<const CQNDDrawing*>(it->first);
            break;
        }
    }
    m_firstStale = false;
}

CQNRect CQNDDrawingsExtent::Get(const CQNDDrawingStorageFields& fields, std::uint64_t rollbacks)
{
    if (!m_valid || rollbacks != m_rollbacks || !m_list.SharesWith(fields.items)) {
        m_rollbacks = rollbacks;
        Walk(fields);
        return Result();
    }
    bool walk = false;
    for (const CQNDActiveZone* zone : m_noted) {
        const auto it = m_entries.find(zone);
        if (it == m_entries.end())
            continue; // removed since it was noted
        Entry& entry = it->second;
        entry.noted = false;
        if (walk)
            continue;
        const Entry now = Measure(*dynamic_cast<const CQNDDrawing*>(zone));
        if (now.qualifies != entry.qualifies)
            m_firstStale = true;
        if (LeavesEdge(entry, now)) {
            walk = true;
            continue;
        }
        if (now.Counts())
            Grow(now.rect);
        entry.rect = now.rect;
        entry.qualifies = now.qualifies;
    }
    m_noted.clear();
    if (walk)
        Walk(fields);
    else if (m_firstStale)
        FindFirst(fields);
    return Result();
}

CQNRect CQNDDrawingsExtent::Result() const
{
    if (!m_first)
        return CQNRect();
    const auto it = m_entries.find(m_first);
    CQNRect extent = it != m_entries.end() ? it->second.rect : CQNRect();
    if (m_hasUnion)
        Unite(extent, m_union);
    extent.Normalize();
    return extent;
}
