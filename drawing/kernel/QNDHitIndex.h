#pragma once
// A coarse grid over the hit bounds of a diagram's top-level drawings, so that a paint or a
// hit test looks at the few drawings near its area instead of every drawing. The draw manager
// keeps it current drawing by drawing: it files a drawing again (Place) when that drawing
// changed and takes it out (Erase) when it left the list, so an edit of a few drawings among
// thirty thousand costs those few; only a load or a rolled-back update makes it file every
// drawing anew.
//
// Cells are kCellSize document units square. A drawing whose bounds cover more than
// kMaxCellsPerEntry cells (or are not finite) goes to a list every query looks at.
//
// The index holds drawings by address and id and never reads them: the draw manager checks
// that a candidate is still listed (by id, then address) before it touches it.

#include "kernel/QNGeometry.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class CQNDActiveZone;

class CQNDHitIndex {
public:
    static constexpr double kCellSize = 128.0;
    static constexpr std::int64_t kMaxCellsPerEntry = 256;

    // One top-level drawing: its place in its layer (layer -1: in none) and in the top-level
    // list. Larger numbers are nearer the top.
    struct Entry {
        CQNDActiveZone* drawing = nullptr;
        std::int32_t layer = -1;
        std::int32_t layerPos = -1;
        std::int32_t listPos = -1;
    };
    // A filed drawing as a query answers it.
    struct Filed {
        CQNDActiveZone* drawing = nullptr;
        std::int32_t id = -1;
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
    void Reserve(std::size_t entries);
    // Files the drawing under the bounds, replacing where it was filed before.
    void Place(CQNDActiveZone* drawing, std::int32_t id, const CQNRect& bounds);
    // Takes the drawing out when it is filed under that id (an address may have been reused).
    void Erase(const CQNDActiveZone* drawing, std::int32_t id);

    // Every drawing filed where the query looks, each once, in no particular order.
    void Candidates(const Query& query, std::vector<Filed>& out) const;
    // Compares the index with a list in one pass: Keep each listed drawing (false: not
    // filed under that id), then Sweep hands out every filed drawing not kept since.
    void BeginSweep();
    bool Keep(const CQNDActiveZone* drawing, std::int32_t id);
    void Sweep(std::vector<Filed>& out) const;
    std::size_t GetEntryCount() const { return m_slotOf.size(); }

private:
    static std::int64_t Key(std::int64_t cx, std::int64_t cy) { return (cx << 32) ^ (cy & 0xFFFFFFFF); }
    static std::int64_t CellOf(double v);

    struct Slot {
        CQNDActiveZone* drawing = nullptr; // null: free
        std::int32_t id = -1;
        std::int32_t largeAt = -1; // its place in m_large, or -1: filed in its cells
        std::int64_t x1 = 0, x2 = -1, y1 = 0, y2 = -1; // the cells it is filed in
        std::uint32_t sweep = 0; // the last sweep that kept it
    };
    void Unfile(std::uint32_t slot);
    void File(std::uint32_t slot, const CQNRect& bounds);

    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_free;
    std::unordered_map<const CQNDActiveZone*, std::uint32_t> m_slotOf;
    std::unordered_map<std::int64_t, std::vector<std::uint32_t>> m_cells; // no empty cell kept
    std::vector<std::uint32_t> m_large;
    mutable std::vector<std::uint32_t> m_found; // scratch of Candidates
    mutable std::vector<std::uint32_t> m_seen;  // per slot: the query that last found it
    mutable std::uint32_t m_query = 0;
    std::uint32_t m_sweep = 0;
};
