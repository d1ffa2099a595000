#include "drawing/kernel/QNDHitIndex.h"

#include <algorithm>
#include <cmath>

namespace {
// Cell numbers stay far inside 32 bits so that keys never collide.
constexpr double kMaxCell = 1.0e9;
} // namespace

void CQNDHitIndex::Reset()
{
    m_entries.clear();
    m_cells.clear();
    m_large.clear();
    m_stale = true;
}

std::int64_t CQNDHitIndex::CellOf(double v)
{
    return static_cast<std::int64_t>(std::clamp(std::floor(v / kCellSize), -kMaxCell, kMaxCell));
}

void CQNDHitIndex::Reserve(std::size_t entries)
{
    m_entries.reserve(entries);
    m_cells.reserve(entries * 2);
}

void CQNDHitIndex::MarkBuilt()
{
    std::sort(m_cells.begin(), m_cells.end());
    m_stale = false;
}

void CQNDHitIndex::AppendCell(std::int64_t key, std::vector<std::uint32_t>& found) const
{
    auto it = std::lower_bound(m_cells.begin(), m_cells.end(), Cell{key, 0});
    for (; it != m_cells.end() && it->key == key; ++it)
        found.push_back(it->entry);
}

void CQNDHitIndex::Insert(const Entry& entry, const CQNRect& bounds)
{
    const auto index = static_cast<std::uint32_t>(m_entries.size());
    m_entries.push_back(entry);
    const bool finite = std::isfinite(bounds.left) && std::isfinite(bounds.top) && std::isfinite(bounds.right) &&
                        std::isfinite(bounds.bottom);
    if (!finite) {
        m_large.push_back(index);
        return;
    }
    const std::int64_t x1 = CellOf(bounds.left), x2 = CellOf(bounds.right);
    const std::int64_t y1 = CellOf(bounds.top), y2 = CellOf(bounds.bottom);
    if ((x2 - x1 + 1) * (y2 - y1 + 1) > kMaxCellsPerEntry) {
        m_large.push_back(index);
        return;
    }
    for (std::int64_t cx = x1; cx <= x2; ++cx)
        for (std::int64_t cy = y1; cy <= y2; ++cy)
            m_cells.push_back({Key(cx, cy), index});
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
    // As Insert files the bounds: large ones meet every query, inverted ones none.
    const bool finite = std::isfinite(bounds.left) && std::isfinite(bounds.top) && std::isfinite(bounds.right) &&
                        std::isfinite(bounds.bottom);
    if (!finite)
        return true;
    const std::int64_t x1 = CellOf(bounds.left), x2 = CellOf(bounds.right);
    const std::int64_t y1 = CellOf(bounds.top), y2 = CellOf(bounds.bottom);
    if ((x2 - x1 + 1) * (y2 - y1 + 1) > kMaxCellsPerEntry)
        return true;
    if (x2 < x1 || y2 < y1)
        return false;
    return x1 <= query.x2 && query.x1 <= x2 && y1 <= query.y2 && query.y1 <= y2;
}

void CQNDHitIndex::Candidates(const Query& query, std::vector<Entry>& out) const
{
    out.clear();
    if (query.none)
        return;
    std::vector<std::uint32_t> found(m_large);
    const std::int64_t x1 = query.x1, x2 = query.x2, y1 = query.y1, y2 = query.y2;
    if ((x2 - x1 + 1) * (y2 - y1 + 1) > static_cast<std::int64_t>(m_cells.size())) {
        // A rectangle over more cells than are filled: walk the filled cells instead.
        for (const Cell& cell : m_cells) {
            const std::int64_t cx = cell.key >> 32;
            const auto cy = static_cast<std::int64_t>(static_cast<std::int32_t>(cell.key & 0xFFFFFFFF));
            if (cx >= x1 && cx <= x2 && cy >= y1 && cy <= y2)
                found.push_back(cell.entry);
        }
    } else {
        for (std::int64_t cx = x1; cx <= x2; ++cx)
            for (std::int64_t cy = y1; cy <= y2; ++cy)
                AppendCell(Key(cx, cy), found);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    out.reserve(found.size());
    for (std::uint32_t i : found)
        out.push_back(m_entries[i]);
}
