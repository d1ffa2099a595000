#pragma once
// A coarse grid over the hit bounds of a diagram's top-level drawings, so that a hit test
// near the pointer looks at the few drawings of one cell instead of every drawing. The draw
// manager fills it from its lists and marks it stale whenever anything may have moved
// (every bracket's end, undo, invalidation, adding and removing); a query on a stale index
// is the caller's error. The draw manager answers the first few queries after a change by a
// walk over its drawings (the paints after an edit need no sorted index) and builds the
// index when more come before the next change.
//
// Cells are kCellSize document units square. A drawing whose bounds cover more than
// kMaxCellsPerEntry cells (or are not finite) goes to a list every query looks at.

#include "kernel/QNGeometry.h"

#include <cstdint>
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

    // The cells a query looks at. A stale index's query is answered by testing each drawing's
    // bounds with Meets, which finds what the built index would find.
    struct Query {
        std::int64_t x1 = 0, x2 = -1, y1 = 0, y2 = -1;
        bool none = true; // a point that is not finite meets nothing
    };
    static Query PointQuery(const CQNPoint& point);
    static Query RectQuery(const CQNRect& rect);
    static bool Meets(const Query& query, const CQNRect& bounds);

    bool IsStale() const { return m_stale; }
    void MarkStale() { m_stale = true; }
    // Empties the index; it is current again once the caller has inserted everything.
    void Reset();
    void Reserve(std::size_t entries);
    void Insert(const Entry& entry, const CQNRect& bounds);
    // Sorts the cells; the index answers queries from here on.
    void MarkBuilt();

    // Every entry whose bounds may hold the point, in no particular order (each once).
    void Candidates(const CQNPoint& point, std::vector<Entry>& out) const { Candidates(PointQuery(point), out); }
    // Every entry whose bounds may meet the rectangle (each once).
    void CandidatesIn(const CQNRect& rect, std::vector<Entry>& out) const { Candidates(RectQuery(rect), out); }
    void Candidates(const Query& query, std::vector<Entry>& out) const;
    std::size_t GetEntryCount() const { return m_entries.size(); }

private:
    static std::int64_t Key(std::int64_t cx, std::int64_t cy) { return (cx << 32) ^ (cy & 0xFFFFFFFF); }
    static std::int64_t CellOf(double v);

    struct Cell {
        std::int64_t key;
        std::uint32_t entry;
        bool operator<(const Cell& other) const { return key < other.key; }
    };
    // Appends the entries filed under one cell.
    void AppendCell(std::int64_t key, std::vector<std::uint32_t>& found) const;

    std::vector<Entry> m_entries;
    std::vector<Cell> m_cells; // sorted by key once built: one flat array, no list per cell
    std::vector<std::uint32_t> m_large;
    bool m_stale = true;
};
