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
// drawing that lay on the union's edge and moved inward (or stopped counting) makes it walk
// the whole list again. So does a list it did not see change (any other insertion, removal,
// reordering, undo, load) and a rollback of the undo manager, which puts records back
// without telling anybody: the caller hands in the manager's rollback count.
//
// The drawings noted are only looked at while they are listed, and the list holds only live
// drawings, so a noted drawing that went meanwhile is never touched.

#include "drawing/kernel/QNDDrawingStorage.h"
#include "kernel/QNGeometry.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class CQNDActiveZone;
class CQNDDrawing;

class CQNDDrawingsExtent {
public:
    // The union as described above, walking every item; selectedOnly counts selected
    // drawings only. (0, 0, 0, 0) when nothing counts; normalized.
    static CQNRect Scan(const CQNDDrawingStorageFields& fields, bool selectedOnly);

    void NoteChanged(const CQNDActiveZone* zone);
    // Whether the entries describe this very list.
    bool Describes(const CQNDDrawingStorageFields& fields) const { return m_valid && m_list.SharesWith(fields.items); }
    // Right before the manager appends to or removes from the list: the tracker lets go of
    // its share of the list, so that the change writes in place instead of copying the list's
    // path (a batch of thousands would copy a leaf per item), and answers whether it
    // described the list. NoteAppended or NoteRemoved follows the change; Invalidate when
    // none was made.
    bool ReleaseBeforeChange(const CQNDDrawingStorageFields& fields);
    // Right after appending drawing as the last item of the list released before.
    void NoteAppended(const CQNDDrawingStorageFields& fields, const CQNDDrawing* drawing);
    // Right after taking zone out of the list released before. Only a drawing that lay on
    // the union's edge makes the next Get walk the list.
    void NoteRemoved(const CQNDDrawingStorageFields& fields, const CQNDActiveZone* zone);
    // Forget everything: the next Get walks the list.
    void Invalidate() { m_valid = false; }

    // The same rectangle as Scan(fields, false).
    CQNRect Get(const CQNDDrawingStorageFields& fields, std::uint64_t rollbacks);

    // How many times the last Get calls had to walk the whole list.
    std::uint64_t GetWalkCount() const { return m_walks; }

private:
    struct Entry {
        CQNRect rect;
        bool qualifies = false; // visible and no connector
        bool noted = false;
        // Inside the union of the drawings with width and height.
        bool Counts() const { return qualifies && rect.Width() != 0.0 && rect.Height() != 0.0; }
    };
    static Entry Measure(const CQNDDrawing& drawing);
    void Walk(const CQNDDrawingStorageFields& fields);
    void FindFirst(const CQNDDrawingStorageFields& fields);
    void Grow(const CQNRect& rect);
    // Whether old lay on an edge of the union that now may lie further in.
    bool LeavesEdge(const Entry& old, const Entry& now) const;
    CQNRect Result() const;

    void Describe(const CQNDDrawingStorageFields& fields)
    {
        m_list = fields.items;
        m_listSize = m_list.size();
    }

    bool m_valid = false;
    std::uint64_t m_rollbacks = 0;
    CQNCowList<CQNObjectRefT<CQNDActiveZone>> m_list; // the list the entries describe
    std::size_t m_listSize = 0; // its length, also while released for a change
    std::unordered_map<const CQNDActiveZone*, Entry> m_entries; // every listed drawing
    std::vector<const CQNDActiveZone*> m_noted;
    const CQNDDrawing* m_first = nullptr; // the first qualifying drawing
    bool m_firstStale = false;
    bool m_hasUnion = false;
    CQNRect m_union; // of the drawings that count
    std::uint64_t m_walks = 0;
};
