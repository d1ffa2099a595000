#pragma once
// A coarse grid over the hit bounds of a diagram's top-level drawings, so that a paint or a
// hit test looks at the few drawings near its area instead of every drawing. The draw manager
// keeps it current drawing by drawing: it files a drawing again (Place) when that drawing
// changed and takes it out (Erase) when it left the list, so an edit of a few drawings among
// thirty thousand costs those few; only a load or a rolled-back update makes it file every
// drawing anew.
//
// Drawings are known by their slot in the draw manager's table (CQNDTopSlots), so that a
// drawing's record is found by index, not looked up. Cells are kCellSize document units
// square, kept row by row: each row lists the slots filed in it with their columns. A drawing
// whose bounds cover more than kMaxCellsPerEntry cells (or are not finite), or whose slot
// lies beyond kRowSlots, goes to a list every query looks at.
//
// The index never reads a drawing: the draw manager checks that a candidate is still listed
// before it touches it.

#include "kernel/QNGeometry.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

class CQNDActiveZone;
class CQNDDrawing;

// The draw manager's table of its top-level drawings: each gets a small number (kept on the
// zone, GetTopSlot) under which the hit index and the extent keep its records in plain
// vectors. An entry holds the zone by address and id and is trusted only while both match,
// so a number read from a zone of another manager, or a reused address, gets a new entry.
class CQNDTopSlots {
public:
    static constexpr std::uint32_t kNone = ~0u;
    // A slot per top-level drawing (thousands): the zone as a drawing is asked of the zone
    // (ToDrawing) where needed, not kept here.
    struct Slot {
        CQNDActiveZone* zone = nullptr; // null: free
        std::int32_t id = -1;
        bool connector = false;
        bool listed = false; // in the top-level list, as the manager last saw it
        bool noted = false;  // waiting to be filed again
        std::uint32_t sweep = 0;
        // A second, denser number that only drawings other than connectors get, for what is
        // kept of those alone (the extent's rectangles): a chart has two links a bar.
        std::uint32_t shape = kNone;
    };

    // The zone's slot; a zone without one gets one (not listed, not noted).
    std::uint32_t Of(const CQNDActiveZone& zone);
    // The slot the zone holds here, or kNone; the zone is read, so it must be alive.
    std::uint32_t Find(const CQNDActiveZone& zone) const;
    Slot& operator[](std::uint32_t slot) { return m_slots[slot]; }
    const Slot& operator[](std::uint32_t slot) const { return m_slots[slot]; }
    std::uint32_t size() const { return static_cast<std::uint32_t>(m_slots.size()); }
    // One past the highest shape number given so far.
    std::uint32_t ShapeCount() const { return m_shapeCount; }
    // Room for the slots of a list of count drawings, before a pass that gives each its slot:
    // a load's first pass sizes the table to the load instead of doubling up to it.
    void Reserve(std::size_t count) { m_slots.reserve(std::max(count, m_slots.size())); }
    void Release(std::uint32_t slot);
    // Compares the table with a list in one pass: Keep each listed zone (answers its slot
    // and whether it was listed before), then every slot not kept is handed to gone.
    void BeginSweep();
    std::uint32_t Keep(const CQNDActiveZone& zone, bool& wasListed);
    void EndSweep(const std::function<void(std::uint32_t)>& gone);

private:
    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_free;
    std::vector<std::uint32_t> m_freeShapes;
    std::uint32_t m_shapeCount = 0;
    std::uint32_t m_sweep = 0;
};

class CQNDHitIndex {
public:
    static constexpr double kCellSize = 128.0;
    static constexpr std::int64_t kMaxCellsPerEntry = 256;
    // Slots below this are filed in rows (a row's entry keeps the slot in 24 bits).
    static constexpr std::uint32_t kRowSlots = 1u << 24;

    // One top-level drawing: its place in its layer (layer -1: in none) and in the top-level
    // list. Larger numbers are nearer the top.
    struct Entry {
        CQNDActiveZone* drawing = nullptr;
        std::int32_t layer = -1;
        std::int32_t layerPos = -1;
        std::int32_t listPos = -1;
    };

    // The cells a query looks at.
    struct Query {
        std::int64_t x1 = 0, x2 = -1, y1 = 0, y2 = -1;
        bool none = true; // a point that is not finite meets nothing
    };
    static Query PointQuery(const CQNPoint& point);
    static Query RectQuery(const CQNRect& rect);
    // Whether a drawing filed under the bounds is a candidate of the query (the plain walk
    // the index must agree with).
    static bool Meets(const Query& query, const CQNRect& bounds);

    // Empties the index.
    void Clear();
    // Files the slot under the bounds, replacing where it was filed before (nothing moves
    // when the bounds cover the same cells).
    void Place(std::uint32_t slot, const CQNRect& bounds);
    // Files many slots, each as Place would; a slot named twice ends where its last
    // placement says. A block command's thousands (an eighth of what is filed or more) sweep
    // the rows they leave once and fill the rows they join in order, instead of a search per
    // slot and row; fewer are placed one by one, so that a small batch costs what it moves.
    struct Placement {
        std::uint32_t slot = 0;
        CQNRect bounds;
    };
    void PlaceAll(const std::vector<Placement>& placements);
    // Takes the slot out; nothing when it is not filed.
    void Erase(std::uint32_t slot);
    // Takes many slots out, each as Erase would (a slot may be named twice). Thousands (an
    // eighth of what is filed or more) sweep the rows they leave once instead of searching
    // each row per slot.
    void EraseAll(const std::vector<std::uint32_t>& slots);
    // The slot's drawing moved by (dx, dy), all of it: its bounds as last filed move along
    // without the drawing being read. False, with nothing changed, where the moved bounds
    // might round into other cells than a fresh measure (an edge next to a cell's edge, or
    // many moves since the last measure) or are not filed in cells: the caller measures it
    // and places it then.
    bool Move(std::uint32_t slot, double dx, double dy);
    bool Shift(std::uint32_t slot, double dy) { return Move(slot, 0.0, dy); }

    // Whether the slot is filed in cells (not in the list every query looks at), each row of
    // them meeting the y range [top, bottom].
    bool IsFiledWithin(std::uint32_t slot, double top, double bottom) const;

    // Every slot filed where the query looks, each once, in no particular order.
    void Candidates(const Query& query, std::vector<std::uint32_t>& out) const;
    std::size_t GetEntryCount() const { return m_filed; }

private:
    static std::int32_t CellOf(double v);

    // The cells a slot filed in rows lies in are those of its bounds (CellsOf): every filing
    // and every Move keeps the two in step, so a slot of thirty thousand keeps no copy.
    struct Slot {
        double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0; // of the bounds filed, moved along by Move
        std::int32_t largeAt = -1; // its place in m_large, or -1: filed in its cells
        std::uint16_t shifts = 0; // moves since the bounds were last measured
        bool filed = false;
    };
    struct CellSpan {
        std::int32_t x1 = 0, x2 = -1, y1 = 0, y2 = -1;
        bool InRows() const { return x2 >= x1 && y2 >= y1; }
        bool operator==(const CellSpan&) const = default;
    };
    // Of finite bounds; inverted bounds give an empty span.
    static CellSpan CellsOf(double left, double top, double right, double bottom)
    {
        return {CellOf(left), CellOf(right), CellOf(top), CellOf(bottom)};
    }
    static CellSpan CellsOf(const Slot& s) { return CellsOf(s.left, s.top, s.right, s.bottom); }
    static CellSpan CellsOf(const CQNRect& r) { return CellsOf(r.left, r.top, r.right, r.bottom); }
    // A slot's columns in one row, three or so per drawing: the slot in the low 24 bits and
    // the columns past the first above them (an entry in rows covers at most
    // kMaxCellsPerEntry cells), then the first column.
    struct Cells {
        std::uint32_t packed = 0;
        std::int32_t x1 = 0;
        Cells() = default;
        Cells(std::uint32_t slot, std::int32_t first, std::int32_t last)
            : packed(slot | static_cast<std::uint32_t>(last - first) << 24), x1(first)
        {
        }
        std::uint32_t Owner() const { return packed & (kRowSlots - 1); }
        std::int32_t X2() const { return x1 + static_cast<std::int32_t>(packed >> 24); }
    };
    static_assert(kMaxCellsPerEntry <= 256, "the columns past the first must fit 8 bits");
    struct Row {
        std::int32_t y;
        std::vector<Cells> cells;
    };
    // Rows are sorted by y; a row that empties stays (the rows of a diagram rarely change).
    std::vector<Row>::iterator RowAt(std::int32_t y);
    void Unfile(std::uint32_t slot);
    void File(std::uint32_t slot, const CQNRect& bounds);
    // File without the rows: true when the slot goes into rows (not large, not inverted).
    bool Settle(std::uint32_t slot, const CQNRect& bounds);
    // The rows of the diagram with one for each of the sorted ys.
    void AddRows(const std::vector<std::int32_t>& ys);
    void FileRows(std::uint32_t slot);

    std::vector<Slot> m_slots;
    std::vector<Row> m_rows;
    std::vector<std::uint32_t> m_large;
    std::size_t m_filed = 0;
    // Per slot: the query that last found it. A byte: a slot of thousands costs one, and the
    // stamps are cleared once in 255 queries.
    mutable std::vector<std::uint8_t> m_seen;
    mutable std::uint8_t m_query = 0;
};
