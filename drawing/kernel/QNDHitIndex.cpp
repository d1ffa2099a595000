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
            m_cells[Key(cx, cy)].push_back(index);
}

void CQNDHitIndex::Candidates(const CQNPoint& point, std::vector<Entry>& out) const
{
    out.clear();
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return;
    // A point on a cell's edge may belong to the bounds of the cell before it.
    const std::int64_t cx = CellOf(point.x), cy = CellOf(point.y);
    const bool onX = std::fmod(point.x, kCellSize) == 0.0, onY = std::fmod(point.y, kCellSize) == 0.0;
    if (!onX && !onY) {
        if (const auto it = m_cells.find(Key(cx, cy)); it != m_cells.end())
            for (std::uint32_t i : it->second)
                out.push_back(m_entries[i]);
        for (std::uint32_t i : m_large)
            out.push_back(m_entries[i]);
        return;
    }
    CandidatesIn(CQNRect(point.x, point.y, point.x, point.y), out);
}

void CQNDHitIndex::CandidatesIn(const CQNRect& rect, std::vector<Entry>& out) const
{
    out.clear();
    std::vector<std::uint32_t> found(m_large);
    const std::int64_t x1 = CellOf(rect.left - kCellSize * 1e-9), x2 = CellOf(rect.right + kCellSize * 1e-9);
    const std::int64_t y1 = CellOf(rect.top - kCellSize * 1e-9), y2 = CellOf(rect.bottom + kCellSize * 1e-9);
    if ((x2 - x1 + 1) * (y2 - y1 + 1) > static_cast<std::int64_t>(m_cells.size())) {
        // A rectangle over more cells than are filled: walk the filled cells instead.
        for (const auto& [key, list] : m_cells) {
            const std::int64_t cx = key >> 32;
            const auto cy = static_cast<std::int64_t>(static_cast<std::int32_t>(key & 0xFFFFFFFF));
            if (cx >= x1 && cx <= x2 && cy >= y1 && cy <= y2)
                found.insert(found.end(), list.begin(), list.end());
        }
    } else {
        for (std::int64_t cx = x1; cx <= x2; ++cx)
            for (std::int64_t cy = y1; cy <= y2; ++cy)
                if (const auto it = m_cells.find(Key(cx, cy)); it != m_cells.end())
                    found.insert(found.end(), it->second.begin(), it->second.end());
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    out.reserve(found.size());
    for (std::uint32_t i : found)
        out.push_back(m_entries[i]);
}
