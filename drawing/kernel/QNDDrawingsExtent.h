#pragma once
// The content extent of the draw manager's top-level drawings, kept from one question to the
// next so that a batch which moved a few of thirty thousand bars costs those few.
//
// The extent is the union of the visible drawings that are no connectors; only the first of
// them in the list may have no width or height (Scan, the plain walk, is the reference).
// The draw manager tells the tracker what it cannot see by itself:
//     NoteChanged(d)       a drawing's origin, size or visibility changed, it was deleted, or
//                          undo put its record back;
//     NoteAppended(f, d)   the manager appended d to the list it described (Describes)
//                          just before;
// and asks Get(fields, rollbacks). Get grows the union by each changed drawing; only a
// drawing that lay on the union's edge and moved inward (or stopped counting) makes it unite
// the kept rectangles again (no drawing is read). A list it did not see change (any other
// insertion, removal, reordering, undo not told by NoteRestored, load) and a rollback of the undo manager, which puts
// records back without telling anybody, make it measure every drawing again: the caller
// hands in the manager's rollback count.
//
// Entries are kept by the drawings' slots in the draw manager's table (CQNDTopSlots), their
// rectangles by the slots' shape numbers: a connector never counts, so it keeps none. The
// drawings noted are only looked at while they are listed, and the list holds only live
// drawings, so a noted drawing that went meanwhile is never touched.

#include "drawing/kernel/QNDDrawingStorage.h"
#include "drawing/kernel/QNDHitIndex.h"
#include "kernel/QNGeometry.h"

#include <cstdint>
#include <span>
#include <vector>

class CQNDActiveZone;
class CQNDDrawing;

class CQNDDrawingsExtent {
public:
    explicit CQNDDrawingsExtent(CQNDTopSlots& table) : m_slots(table) {}

    // The union as described above, walking every item; selectedOnly counts selected
    // drawings only. (0, 0, 0, 0) when nothing counts; normalized.
    static CQNRect Scan(const CQNDDrawingStorageFields& fields, bool selectedOnly);

    void NoteChanged(std::uint32_t slot);
    // Whether the entries describe this very list.
    bool Describes(const CQNDDrawingStorageFields& fields) const { return m_valid && m_list.SharesWith(fields.items); }
    // Right before the manager appends to or removes from the list: the tracker lets go of
    // its share of the list, so that the change writes in place instead of copying the list's
    // path (a batch of thousands would copy a leaf per item), and answers whether it
    // described the list. NoteAppended or NoteRemoved follows the change; Invalidate when
    // none was made.
    bool ReleaseBeforeChange(const CQNDDrawingStorageFields& fields);
    // Right after appending the slot's drawing as the last item of the list released before.
    void NoteAppended(const CQNDDrawingStorageFields& fields, std::uint32_t slot);
    // The same for the slots' drawings appended in that order as the last items.
    void NoteAppended(const CQNDDrawingStorageFields& fields, std::span<const std::uint32_t> appended);
    // Right after taking the slot's drawing out of the list released before. Only a drawing
    // that lay on the union's edge makes the next Get unite the rest again.
    void NoteRemoved(const CQNDDrawingStorageFields& fields, std::uint32_t slot);
    // Undo or redo put back the list (after) over the one described (before): the slots'
    // drawings in went left it, those in came joined it (not listed before), the others may
    // have changed places. Call it before the slots of went are let go. A list not described
    // makes the next Get walk.
    void NoteRestored(const CQNDDrawingStorageFields& before, const CQNDDrawingStorageFields& after,
                      std::span<const std::uint32_t> went, std::span<const std::uint32_t> came);
    // The slot's listed drawing has just moved: measured now, not at the next Get.
    void NoteMoved(std::uint32_t slot);
    // The draw manager let the slot go without telling how (the list changed behind it).
    void Forget(std::uint32_t slot);
    // Room for the entries of slots up to count (see CQNDDrawManager::ReserveDrawings); the
    // rectangles take the room they need at the first walk, when it is known how many of the
    // drawings are connectors.
    void Reserve(std::size_t count) { m_flags.reserve(count); }
    // Forget everything: the next Get walks the list.
    void Invalidate() { m_valid = false; }

    // The same rectangle as Scan(fields, false).
    CQNRect Get(const CQNDDrawingStorageFields& fields, std::uint64_t rollbacks);

    // How many times the last Get calls had to go over every drawing (a walk of the list or
    // a union of the kept rectangles).
    std::uint64_t GetWalkCount() const { return m_walks; }

private:
    struct Entry {
        CQNRect rect;
        bool listed = false;
        bool qualifies = false; // visible and no connector
        bool noted = false;
        // Inside the union of the drawings with width and height.
        bool Counts() const { return qualifies && rect.Width() != 0.0 && rect.Height() != 0.0; }
    };
    // An entry is kept as its rectangle (by shape number, none for a connector) and its flags
    // (by slot) apart: together they would take 40 bytes of every drawing, apart 33 of a
    // drawing and 1 of a connector.
    struct Flags {
        bool listed : 1 = false;
        bool qualifies : 1 = false;
        bool noted : 1 = false;
    };
    Entry Measure(std::uint32_t slot) const;
    Flags* Listed(std::uint32_t slot) { return slot < m_flags.size() && m_flags[slot].listed ? &m_flags[slot] : nullptr; }
    Entry EntryAt(std::uint32_t slot) const
    {
        const Flags f = m_flags[slot];
        return {RectAt(slot), f.listed, f.qualifies, f.noted};
    }
    // The slot's kept rectangle; empty for a connector.
    CQNRect RectAt(std::uint32_t slot) const
    {
        const std::uint32_t shape = m_slots[slot].shape;
        return shape < m_rects.size() ? m_rects[shape] : CQNRect();
    }
    void SetRect(std::uint32_t slot, const CQNRect& rect)
    {
        if (const std::uint32_t shape = m_slots[slot].shape; shape < m_rects.size())
            m_rects[shape] = rect;
    }
    // Room for entries up to the slot; a new entry is not listed.
    void Reach(std::uint32_t slot)
    {
        if (slot >= m_flags.size())
            m_flags.resize(static_cast<std::size_t>(slot) + 1);
        if (const std::uint32_t shape = m_slots[slot].shape; shape != CQNDTopSlots::kNone && shape >= m_rects.size())
            m_rects.resize(static_cast<std::size_t>(shape) + 1);
    }
    // Listed and noted, counting for nothing until measured.
    void SetNoted(std::uint32_t slot)
    {
        SetRect(slot, CQNRect());
        m_flags[slot] = Flags{true, false, true};
    }
    void Walk(const CQNDDrawingStorageFields& fields);
    void UniteKept();
    void FindFirst(const CQNDDrawingStorageFields& fields);
    void Grow(const CQNRect& rect);
    // Takes the measured rectangle into the slot's entry and the union.
    void Take(std::uint32_t slot, const Entry& now);
    // Whether old lay on an edge of the union that now may lie further in.
    bool LeavesEdge(const Entry& old, const Entry& now) const;
    CQNRect Result() const;

    void Describe(const CQNDDrawingStorageFields& fields)
    {
        m_list = fields.items;
        m_listSize = m_list.size();
    }

    CQNDTopSlots& m_slots;
    bool m_valid = false;
    bool m_unite = false; // an edge drawing moved in or left: unite the entries again
    std::uint64_t m_rollbacks = 0;
    CQNCowList<CQNObjectRefT<CQNDActiveZone>> m_list; // the list the entries describe
    std::size_t m_listSize = 0; // its length, also while released for a change
    std::vector<CQNRect> m_rects; // by shape number
    std::vector<Flags> m_flags;   // by slot
    std::vector<std::uint32_t> m_noted;
    std::uint32_t m_first = CQNDTopSlots::kNone; // the first qualifying drawing
    bool m_firstStale = false;
    bool m_hasUnion = false;
    CQNRect m_union; // of the drawings that count
    std::uint64_t m_walks = 0;
};
