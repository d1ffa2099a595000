/*
 * Answers the bounding rectangle of the top-level drawings from kept rectangles, so that a few
 * changed drawings cost a few measurements. The Note methods keep the entries in step with the
 * list or queue slots; Get then measures the queued ones, unites the kept rectangles again if an
 * edge may have moved in, looks for the first drawing again if that is in doubt, and lets Result
 * combine the two. Whatever does not fit the list described before clears m_valid, and the next
 * Get rebuilds everything through Walk.
 */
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

// The first drawing that counts is taken whatever its size, later ones only with width and height.
// A line (5, 5, 5, 15) followed by a bar (10, 0, 20, 10) gives (5, 0, 20, 15); with the bar first
// the line is passed over and the extent is (10, 0, 20, 10).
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

CQNDDrawingsExtent::Entry CQNDDrawingsExtent::Measure(std::uint32_t slot) const
{
    Entry entry;
    entry.listed = true;
    const CQNDTopSlots::Slot& s = m_slots[slot];
    const CQNDDrawing* drawing = s.zone && !s.connector ? s.zone->ToDrawing() : nullptr;
    entry.qualifies = drawing && drawing->IsVisible();
    if (entry.qualifies)
        entry.rect = RectOf(*drawing);
    return entry;
}

// Only queues the slot, and only once: a drawing changed a hundred times before the next Get is
// measured once. Without a valid description nothing is queued, since Walk measures everything.
void CQNDDrawingsExtent::NoteChanged(std::uint32_t slot)
{
    if (Flags* flags = m_valid ? Listed(slot) : nullptr; flags && !flags->noted) {
        flags->noted = true;
        m_noted.push_back(slot);
    }
}

bool CQNDDrawingsExtent::ReleaseBeforeChange(const CQNDDrawingStorageFields& fields)
{
    if (!Describes(fields)) {
        Invalidate();
        return false;
    }
    // m_valid and m_listSize stay as they are: the Note call after the change needs the old length
    // to check what was done.
    m_list = {};
    return true;
}

void CQNDDrawingsExtent::NoteAppended(const CQNDDrawingStorageFields& fields, std::uint32_t slot)
{
    NoteAppended(fields, std::span<const std::uint32_t>(&slot, 1));
}

void CQNDDrawingsExtent::NoteAppended(const CQNDDrawingStorageFields& fields, std::span<const std::uint32_t> appended)
{
    if (!m_valid)
        return;
    // The new items sit at the end of the list, in the order given.
    bool atEnd = fields.items.size() == m_listSize + appended.size();
    // With 10 items described and 2 appended, items 10 and 11 must be the given slots' drawings.
    // The size is tested first, so that no index runs past the list, and kNone before the slot is
    // looked up.
    for (std::size_t i = 0; atEnd && i < appended.size(); ++i)
        atEnd = appended[i] != CQNDTopSlots::kNone && fields.items[m_listSize + i].Get() == m_slots[appended[i]].zone &&
                !Listed(appended[i]);
    if (!atEnd) {
        Invalidate();
        return;
    }
    Describe(fields);
    // Reach must come first, since SetNoted writes the slot's flags. The drawing counts for
    // nothing until Get measures it, and Take then sees it begin to qualify.
    for (const std::uint32_t slot : appended) {
        Reach(slot);
        SetNoted(slot);
        m_noted.push_back(slot);
    }
}

void CQNDDrawingsExtent::NoteRemoved(const CQNDDrawingStorageFields& fields, std::uint32_t slot)
{
    if (!m_valid)
        return;
    if (!Listed(slot) || fields.items.size() + 1 != m_listSize) {
        Invalidate();
        return;
    }
    // The entry's rectangle is the one in the union, even when a change is still noted.
    if (LeavesEdge(EntryAt(slot), Entry()))
        m_unite = true;
    // A noted drawing stays in the noted list; Get passes over what is no longer listed.
    SetRect(slot, CQNRect());
    m_flags[slot] = Flags();
    if (slot == m_first)
        m_firstStale = true;
    Describe(fields);
}

void CQNDDrawingsExtent::NoteRestored(const CQNDDrawingStorageFields& before, const CQNDDrawingStorageFields& after,
                                      std::span<const std::uint32_t> went, std::span<const std::uint32_t> came)
{
    // Asked during the restore already: it walked the list put back.
    if (Describes(after))
        return;
    if (!Describes(before)) {
        Invalidate();
        return;
    }
    // The slots that went are cleared before those that came are checked. Giving up halfway leaves
    // the entries half changed, which does no harm: Walk sets every one anew.
    for (const std::uint32_t slot : went) {
        if (!Listed(slot)) {
            Invalidate();
            return;
        }
        if (LeavesEdge(EntryAt(slot), Entry()))
            m_unite = true;
        SetRect(slot, CQNRect());
        m_flags[slot] = Flags();
    }
    for (const std::uint32_t slot : came) {
        Reach(slot);
        if (m_flags[slot].listed) {
            Invalidate();
            return;
        }
        SetNoted(slot);
        m_noted.push_back(slot);
    }
    // The order may have changed too, and with it the first drawing.
    m_firstStale = true;
    Describe(after);
}

void CQNDDrawingsExtent::NoteMoved(std::uint32_t slot)
{
    // A noted drawing is measured by the next Get.
    if (const Flags* flags = m_valid ? Listed(slot) : nullptr; flags && !flags->noted)
        Take(slot, Measure(slot));
}

// A slot let go may be given to another drawing, which would inherit the old rectangle; an
// unlisted slot has nothing that counts.
void CQNDDrawingsExtent::Forget(std::uint32_t slot)
{
    if (Listed(slot))
        Invalidate();
}

void CQNDDrawingsExtent::Grow(const CQNRect& rect)
{
    // Without the flag the first rectangle would be united with the zero one: (10, 10, 20, 20)
    // would become (0, 0, 20, 20).
    if (!m_hasUnion) {
        m_union = rect;
        m_hasUnion = true;
    } else {
        Unite(m_union, rect);
    }
}

// Compares with the kept entry before overwriting it. Growing is enough while no edge of the union
// was given up; otherwise UniteKept has to find the edges again, and growing can be left out.
void CQNDDrawingsExtent::Take(std::uint32_t slot, const Entry& now)
{
    if (now.qualifies != m_flags[slot].qualifies)
        m_firstStale = true;
    if (LeavesEdge(EntryAt(slot), now))
        m_unite = true;
    else if (now.Counts())
        Grow(now.rect);
    SetRect(slot, now.rect);
    m_flags[slot].qualifies = now.qualifies;
}

bool CQNDDrawingsExtent::LeavesEdge(const Entry& old, const Entry& now) const
{
    if (!old.Counts())
        return false;
    // Comparing for equality is exact, since the union's edges are copies of rectangle edges. With
    // a union from 0 to 100, a drawing at left 0 moving to 5 calls for a new union, one moving to
    // -5 only grows it.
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
    // A load's first walk gives every drawing its slot here: the table and the entries take
    // the list's size at once, with an eighth more for the drawings the next edits add. The
    // slots come first, so that the rectangles are sized to the drawings that are no
    // connectors.
    m_slots.Reserve(fields.items.size() + fields.items.size() / 8);
    for (const auto& ref : fields.items)
        if (const CQNDActiveZone* zone = ref.Get())
            m_slots.Of(*zone);
    const std::size_t most = std::max<std::size_t>(m_slots.size(), fields.items.size() + fields.items.size() / 8);
    m_flags.reserve(most);
    m_rects.reserve(m_slots.ShapeCount() + m_slots.ShapeCount() / 8);
    m_rects.assign(m_slots.ShapeCount(), CQNRect());
    m_flags.assign(m_slots.size(), Flags());
    m_noted.clear();
    m_first = CQNDTopSlots::kNone;
    m_firstStale = false;
    for (const auto& ref : fields.items) {
        const CQNDActiveZone* zone = ref.Get();
        if (!zone)
            continue;
        const std::uint32_t slot = m_slots.Of(*zone);
        Reach(slot);
        const Entry entry = Measure(slot);
        SetRect(slot, entry.rect);
        m_flags[slot] = Flags{entry.listed, entry.qualifies, entry.noted};
        if (entry.qualifies && m_first == CQNDTopSlots::kNone)
            m_first = slot;
    }
    UniteKept();
    Describe(fields);
    m_valid = true;
}

void CQNDDrawingsExtent::UniteKept()
{
    ++m_walks;
    m_unite = false;
    m_hasUnion = false;
    m_union = CQNRect();
    // Goes by slot, not by list order, which a union does not depend on; slots no longer listed
    // are skipped.
    for (std::uint32_t slot = 0; slot < m_flags.size(); ++slot)
        if (const Flags f = m_flags[slot]; f.listed && f.qualifies) {
            const CQNRect rect = RectAt(slot);
            if (rect.Width() != 0.0 && rect.Height() != 0.0)
                Grow(rect);
        }
}

void CQNDDrawingsExtent::FindFirst(const CQNDDrawingStorageFields& fields)
{
    m_first = CQNDTopSlots::kNone;
    for (const auto& ref : fields.items) {
        if (!ref.Get())
            continue;
        const std::uint32_t slot = m_slots.Find(*ref.Get());
        if (const Flags* flags = slot == CQNDTopSlots::kNone ? nullptr : Listed(slot); flags && flags->qualifies) {
            m_first = slot;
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
    // A slot removed and appended again before this call is queued twice; the first taking clears
    // noted, and the second is passed over. The loop runs before the two checks below because Take
    // can raise both flags.
    for (const std::uint32_t slot : m_noted) {
        Flags* flags = Listed(slot);
        if (!flags || !flags->noted)
            continue; // removed since it was noted, or already taken
        flags->noted = false;
        Take(slot, Measure(slot));
    }
    m_noted.clear();
    if (m_unite)
        UniteKept();
    if (m_firstStale)
        FindFirst(fields);
    return Result();
}

CQNRect CQNDDrawingsExtent::Result() const
{
    if (m_first == CQNDTopSlots::kNone || m_first >= m_flags.size())
        return CQNRect();
    // The first drawing may have no width or height and then is not in m_union, so it is united
    // here separately.
    CQNRect extent = RectAt(m_first);
    if (m_hasUnion)
        Unite(extent, m_union);
    extent.Normalize();
    return extent;
}
