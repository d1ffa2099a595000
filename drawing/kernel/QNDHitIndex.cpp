#include "drawing/kernel/QNDHitIndex.h"

#include <algorithm>
#include <cmath>

namespace {
// Cell numbers stay far inside 32 bits so that keys never collide.
constexpr double kMaxCell = 1.0e9;

bool IsFinite(const CQNRect& r)
{
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) && std::isfinite(r.bottom);
}
} // namespace

std::int64_t CQNDHitIndex::CellOf(double v)
{
    return static_cast<std::int64_t>(std::clamp(std::floor(v / kCellSize), -kMaxCell, kMaxCell));
}

void CQNDHitIndex::Clear()
{
    m_slots.clear();
    m_free.clear();
    m_slotOf.clear();
    m_cells.clear();
    m_large.clear();
    m_seen.clear();
}

void CQNDHitIndex::Reserve(std::size_t entries)
{
    m_slots.reserve(entries);
    m_slotOf.reserve(entries);
}

void CQNDHitIndex::Place(CQNDActiveZone* drawing, std::int32_t id, const CQNRect& bounds)
{
    if (!drawing)
        return;
    std::uint32_t slot = 0;
    if (const auto it = m_slotOf.find(drawing); it != m_slotOf.end()) {
        slot = it->second;
        Unfile(slot);
    } else if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
        m_slotOf.emplace(drawing, slot);
    } else {
        slot = static_cast<std::uint32_t>(m_slots.size());
        m_slots.emplace_back();
        m_slotOf.emplace(drawing, slot);
    }
    m_slots[slot].drawing = drawing;
    m_slots[slot].id = id;
    File(slot, bounds);
}

void CQNDHitIndex::Erase(const CQNDActiveZone* drawing, std::int32_t id)
{
    const auto it = m_slotOf.find(drawing);
    if (it == m_slotOf.end() || m_slots[it->second].id != id)
        return;
    const std::uint32_t slot = it->second;
    Unfile(slot);
    m_slots[slot] = Slot();
    m_free.push_back(slot);
    m_slotOf.erase(it);
}

void CQNDHitIndex::File(std::uint32_t slot, const CQNRect& bounds)
{
    Slot& s = m_slots[slot];
    const bool large = [&] {
        if (!IsFinite(bounds))
            return true;
        s.x1 = CellOf(bounds.left);
        s.x2 = CellOf(bounds.right);
        s.y1 = CellOf(bounds.top);
        s.y2 = CellOf(bounds.bottom);
        return (s.x2 - s.x1 + 1) * (s.y2 - s.y1 + 1) > kMaxCellsPerEntry;
    }();
    if (large) {
        s.largeAt = static_cast<std::int32_t>(m_large.size());
        m_large.push_back(slot);
        return;
    }
    s.largeAt = -1;
    // Inverted bounds file nowhere, as the walk finds them nowhere.
    for (std::int64_t cx = s.x1; cx <= s.x2; ++cx)
        for (std::int64_t cy = s.y1; cy <= s.y2; ++cy)
            m_cells[Key(cx, cy)].push_back(slot);
}

void CQNDHitIndex::Unfile(std::uint32_t slot)
{
    Slot& s = m_slots[slot];
    if (s.largeAt >= 0) {
        const auto at = static_cast<std::size_t>(s.largeAt);
        m_large[at] = m_large.back();
        m_slots[m_large[at]].largeAt = s.largeAt;
        m_large.pop_back();
        s.largeAt = -1;
        return;
    }
    for (std::int64_t cx = s.x1; cx <= s.x2; ++cx)
        for (std::int64_t cy = s.y1; cy <= s.y2; ++cy) {
            const auto cell = m_cells.find(Key(cx, cy));
            if (cell == m_cells.end())
                continue;
            std::vector<std::uint32_t>& list = cell->second;
            if (const auto it = std::find(list.begin(), list.end(), slot); it != list.end()) {
                *it = list.back();
                list.pop_back();
            }
            if (list.empty())
                m_cells.erase(cell);
        }
    s.x2 = s.x1 - 1;
}

CQNDHitIndex::Query CQNDHitIndex::PointQuery(const CQNPoint& point)
{
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return Query();
    // A point on a cell's edge may belong to the bounds of the cell before it.
    if (std::fmod(point.x, kCellSize) == 0.0 || std::fmod(point.y, kCellSize) == 0.0)
        return RectQuery(CQNRect(point.x, point.y, point.x, point.y));
    const std::int64_t cx = CellOf(point.x), cy = CellOf(point.y);
    return Query{cx, cx, cy, cy, false};
}

CQNDHitIndex::Query CQNDHitIndex::RectQuery(const CQNRect& rect)
{
    return Query{CellOf(rect.left - kCellSize * 1e-9), CellOf(rect.right + kCellSize * 1e-9),
                 CellOf(rect.top - kCellSize * 1e-9), CellOf(rect.bottom + kCellSize * 1e-9), false};
}

bool CQNDHitIndex::Meets(const Query& query, const CQNRect& bounds)
{
    if (query.none)
        return false;
    // As File files the bounds: large ones meet every query, inverted ones none.
    if (!IsFinite(bounds))
        return true;
    const std::int64_t x1 = CellOf(bounds.left), x2 = CellOf(bounds.right);
    const std::int64_t y1 = CellOf(bounds.top), y2 = CellOf(bounds.bottom);
    if ((x2 - x1 + 1) * (y2 - y1 + 1) > kMaxCellsPerEntry)
        return true;
    if (x2 < x1 || y2 < y1)
        return false;
    return x1 <= query.x2 && query.x1 <= x2 && y1 <= query.y2 && query.y1 <= y2;
}

void CQNDHitIndex::Candidates(const Query& query, std::vector<Filed>& out) const
{
    out.clear();
    if (query.none)
        return;
    m_found.assign(m_large.begin(), m_large.end());
    const std::int64_t x1 = query.x1, x2 = query.x2, y1 = query.y1, y2 = query.y2;
    if ((x2 - x1 + 1) * (y2 - y1 + 1) > static_cast<std::int64_t>(m_cells.size())) {
        // A rectangle over more cells than are filled: walk the filled cells instead.
        for (const auto& [key, list] : m_cells) {
            const std::int64_t cx = key >> 32;
            const auto cy = static_cast<std::int64_t>(static_cast<std::int32_t>(key & 0xFFFFFFFF));
            if (cx >= x1 && cx <= x2 && cy >= y1 && cy <= y2)
                m_found.insert(m_found.end(), list.begin(), list.end());
        }
    } else {
        for (std::int64_t cx = x1; cx <= x2; ++cx)
            for (std::int64_t cy = y1; cy <= y2; ++cy)
                if (const auto cell = m_cells.find(Key(cx, cy)); cell != m_cells.end())
                    m_found.insert(m_found.end(), cell->second.begin(), cell->second.end());
    }
    // A drawing over several cells is found once per cell: a stamp per slot keeps the first.
    if (m_seen.size() < m_slots.size())
        m_seen.resize(m_slots.size(), 0);
    if (++m_query == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_query = 1;
    }
    for (std::uint32_t slot : m_found) {
        if (m_seen[slot] == m_query)
            continue;
        m_seen[slot] = m_query;
        out.push_back({m_slots[slot].drawing, m_slots[slot].id});
    }
}

void CQNDHitIndex::BeginSweep()
{
    if (++m_sweep == 0) {
        for (Slot& s : m_slots)
            s.sweep = 0;
        m_sweep = 1;
    }
}

bool CQNDHitIndex::Keep(const CQNDActiveZone* drawing, std::int32_t id)
{
    const auto it = m_slotOf.find(drawing);
    if (it == m_slotOf.end() || m_slots[it->second].id != id)
        return false;
    m_slots[it->second].sweep = m_sweep;
    return true;
}

void CQNDHitIndex::Sweep(std::vector<Filed>& out) const
{
    for (const Slot& s : m_slots)
        if (s.drawing && s.sweep != m_sweep)
            out.push_back({s.drawing, s.id});
}
