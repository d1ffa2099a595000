/*
 * Finds the top-level drawings near a point or rectangle without going through all of them.
 * CQNDTopSlots gives drawings small numbers, reused once released; CQNDHitIndex files those
 * numbers by their bounds in a sparse grid, as one run of cells per row, with a separate list for
 * bounds that are too large or not finite. Place, Move and PlaceAll keep the filing current, and a
 * query, turned into a range of cells, gets its slots from Candidates. Unfiling finds a slot's
 * cells from its stored bounds, so these must change only together with the rows.
 */
#include "drawing/kernel/QNDHitIndex.h"

#include "drawing/interaction/QNDActiveZone.h"
#include "drawing/kernel/QNDConnector.h"
#include "drawing/kernel/QNDDrawing.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {
// Cell numbers stay far inside 32 bits.
constexpr double kMaxCell = 1.0e9;
// Fewer placements or erasures than this go one by one.
constexpr std::size_t kFewestForSweep = 64;

bool IsFinite(const CQNRect& r)
{
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) && std::isfinite(r.bottom);
}

// Bounds moved by a sum differ from a fresh measure by a few units in the last place per
// shift; this bound stays far above what kMaxShifts shifts can gather.
constexpr std::uint16_t kMaxShifts = 256;

// floor keeps the remainder at or above 0 for negative values too, and the tolerance grows with
// the value as rounding does. If cells were 100 wide, 299.9999999 would lie 1e-7 below an edge,
// inside the tolerance of about 4e-7, and so be near it.
bool NearCellEdge(double v)
{
    const double tolerance = 1e-9 * (std::fabs(v) + CQNDHitIndex::kCellSize);
    const double r = v - std::floor(v / CQNDHitIndex::kCellSize) * CQNDHitIndex::kCellSize;
    return r < tolerance || CQNDHitIndex::kCellSize - r < tolerance;
}
} // namespace

// ---- the table of top-level drawings -------------------------------------------------------

std::uint32_t CQNDTopSlots::Find(const CQNDActiveZone& zone) const
{
    // The number kept in the drawing is only a hint: Release leaves it there, and the slot may
    // since belong to another drawing. Address and id must both match.
    const std::uint32_t slot = zone.GetTopSlot();
    return slot < m_slots.size() && m_slots[slot].zone == &zone && m_slots[slot].id == zone.GetID() ? slot : kNone;
}

std::uint32_t CQNDTopSlots::Of(const CQNDActiveZone& zone)
{
    if (const std::uint32_t slot = Find(zone); slot != kNone)
        return slot;
    std::uint32_t slot = 0;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(m_slots.size());
        m_slots.emplace_back();
    }
    Slot& s = m_slots[slot];
    s = Slot();
    s.zone = const_cast<CQNDActiveZone*>(&zone);
    s.id = zone.GetID();
    s.connector = zone.IsKindOf(&QN_CLASS_RECORD(CQNDConnector));
    // Connectors take no shape number, which keeps tables by shape dense: a shape, a connector and
    // a shape in a new table get slots 0, 1, 2 and shape numbers 0, none, 1.
    if (!s.connector) {
        if (!m_freeShapes.empty()) {
            s.shape = m_freeShapes.back();
            m_freeShapes.pop_back();
        } else {
            s.shape = m_shapeCount++;
        }
    }
    zone.SetTopSlot(slot);
    return slot;
}

void CQNDTopSlots::Release(std::uint32_t slot)
{
    // Releasing a slot twice does nothing; a second entry in the free list would give one slot to
    // two drawings.
    if (slot >= m_slots.size() || !m_slots[slot].zone)
        return;
    if (m_slots[slot].shape != kNone)
        m_freeShapes.push_back(m_slots[slot].shape);
    m_slots[slot] = Slot();
    m_free.push_back(slot);
}

void CQNDTopSlots::BeginSweep()
{
    // When the counter wraps to 0 all stamps are cleared and counting restarts at 1, so that no
    // stamp of an old sweep can match the new one.
    if (++m_sweep == 0) {
        for (Slot& s : m_slots)
            s.sweep = 0;
        m_sweep = 1;
    }
}

std::uint32_t CQNDTopSlots::Keep(const CQNDActiveZone& zone, bool& wasListed)
{
    const std::uint32_t slot = Of(zone);
    Slot& s = m_slots[slot];
    wasListed = s.listed;
    s.listed = true;
    s.sweep = m_sweep;
    return slot;
}

void CQNDTopSlots::EndSweep(const std::function<void(std::uint32_t)>& gone)
{
    for (std::uint32_t slot = 0; slot < m_slots.size(); ++slot)
        if (m_slots[slot].zone && m_slots[slot].sweep != m_sweep)
            gone(slot);
}

// ---- the index -----------------------------------------------------------------------------

std::int32_t CQNDHitIndex::CellOf(double v)
{
    // floor puts negative values in the cell below: half a cell left of 0 is cell -1, not 0. The
    // clamp comes before the cast, which is undefined for values outside 32 bits; callers keep NaN
    // out.
    return static_cast<std::int32_t>(std::clamp(std::floor(v / kCellSize), -kMaxCell, kMaxCell));
}

void CQNDHitIndex::Clear()
{
    m_slots.clear();
    m_rows.clear();
    m_large.clear();
    m_seen.clear();
    m_filed = 0;
}

// Rows stand in ascending order of y, which every binary search here relies on. Inserting a row
// moves others, so iterators taken before the call must not be used after it.
std::vector<CQNDHitIndex::Row>::iterator CQNDHitIndex::RowAt(std::int32_t y)
{
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), y, [](const Row& row, std::int32_t v) { return row.y < v; });
    if (it == m_rows.end() || it->y != y)
        it = m_rows.insert(it, Row{y, {}});
    return it;
}

void CQNDHitIndex::Place(std::uint32_t slot, const CQNRect& bounds)
{
    if (slot >= m_slots.size())
        m_slots.resize(static_cast<std::size_t>(slot) + 1);
    Slot& s = m_slots[slot];
    if (s.filed && s.largeAt < 0 && IsFinite(bounds)) {
        // Most moves stay inside the cells the drawing was filed in.
        if (CellsOf(bounds) == CellsOf(s)) {
            s.left = bounds.left;
            s.top = bounds.top;
            s.right = bounds.right;
            s.bottom = bounds.bottom;
            s.shifts = 0;
            return;
        }
    }
    if (s.filed)
        Unfile(slot);
    File(slot, bounds);
}

void CQNDHitIndex::Erase(std::uint32_t slot)
{
    if (slot >= m_slots.size() || !m_slots[slot].filed)
        return;
    Unfile(slot);
    m_slots[slot] = Slot();
}

void CQNDHitIndex::EraseAll(const std::vector<std::uint32_t>& slots)
{
    // The sweep is kept for a large share of the entries: 100 slots of 1000 filed go one by one
    // (800 < 1000), 200 go in one sweep.
    if (slots.size() < kFewestForSweep || slots.size() * 8 < m_filed) {
        for (const std::uint32_t slot : slots)
            Erase(slot);
        return;
    }
    std::vector<bool> leaving(m_slots.size(), false);
    std::int32_t leaveY1 = std::numeric_limits<std::int32_t>::max();
    std::int32_t leaveY2 = std::numeric_limits<std::int32_t>::min();
    for (const std::uint32_t slot : slots) {
        if (slot >= m_slots.size() || !m_slots[slot].filed)
            continue;
        Slot& s = m_slots[slot];
        if (const CellSpan c = s.largeAt < 0 ? CellsOf(s) : CellSpan(); c.InRows()) {
            leaving[slot] = true;
            leaveY1 = std::min(leaveY1, c.y1);
            leaveY2 = std::max(leaveY2, c.y2);
            --m_filed;
        } else {
            Unfile(slot);
        }
        s = Slot();
    }
    if (leaveY1 > leaveY2)
        return;
    auto row = std::lower_bound(m_rows.begin(), m_rows.end(), leaveY1, [](const Row& r, std::int32_t v) { return r.y < v; });
    for (; row != m_rows.end() && row->y <= leaveY2; ++row)
        std::erase_if(row->cells, [&leaving](const Cells& c) { return leaving[c.Owner()]; });
}

// False leaves the entry untouched, so the caller can still Place freshly measured bounds, which
// sets the shift count back to 0.
bool CQNDHitIndex::Move(std::uint32_t slot, double dx, double dy)
{
    if (slot >= m_slots.size())
        return false;
    Slot& s = m_slots[slot];
    if (!s.filed || s.largeAt >= 0 || s.shifts >= kMaxShifts)
        return false;
    const CellSpan was = CellsOf(s);
    if (was.x2 < was.x1)
        return false;
    const double left = s.left + dx, top = s.top + dy, right = s.right + dx, bottom = s.bottom + dy;
    // An edge that does not move stays in its cell; one that moves must land clear of a
    // cell's edge.
    auto unsure = [](double v, double d) { return d != 0.0 && (!std::isfinite(v) || NearCellEdge(v)); };
    if (unsure(left, dx) || unsure(right, dx) || unsure(top, dy) || unsure(bottom, dy))
        return false;
    // An axis without movement keeps its cells unasked, so a drawing resting on a cell's edge can
    // still slide along it.
    const CellSpan now{dx != 0.0 ? CellOf(left) : was.x1, dx != 0.0 ? CellOf(right) : was.x2,
                       dy != 0.0 ? CellOf(top) : was.y1, dy != 0.0 ? CellOf(bottom) : was.y2};
    const bool refile = !(now == was);
    if (refile) {
        if ((std::int64_t{now.x2} - now.x1 + 1) * (std::int64_t{now.y2} - now.y1 + 1) > kMaxCellsPerEntry)
            return false;
        // Unfile needs the old bounds, so it runs before they are overwritten, and FileRows after.
        // It also clears filed and lowers m_filed, which are put back here because Settle is not
        // called.
        Unfile(slot);
        s.filed = true;
        ++m_filed;
    }
    s.left = left;
    s.top = top;
    s.right = right;
    s.bottom = bottom;
    ++s.shifts;
    if (refile)
        FileRows(slot);
    return true;
}

namespace {

// By y, counted where the rows span little more than the entries (a diagram's rows lie close
// together), compared otherwise.
template <typename T>
void SortByRow(std::vector<T>& items)
{
    if (items.empty())
        return;
    const auto [low, high] = std::minmax_element(items.begin(), items.end(), [](const T& a, const T& b) { return a.y < b.y; });
    const std::int64_t y0 = low->y;
    const auto span = static_cast<std::uint64_t>(std::int64_t{high->y} - y0) + 1;
    if (span > items.size() * 4 + 4096) {
        std::sort(items.begin(), items.end(), [](const T& a, const T& b) { return a.y < b.y; });
        return;
    }
    std::vector<std::uint32_t> start(static_cast<std::size_t>(span) + 1, 0);
    // Counts go one place up, so that the running sum turns them into first positions: rows 5, 7,
    // 5 give 0, 2, 0, 1 and then 0, 2, 2, 3, and row 7 starts at index 2.
    for (const T& item : items)
        ++start[static_cast<std::size_t>(item.y - y0) + 1];
    for (std::size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    std::vector<T> sorted(items.size());
    for (const T& item : items)
        sorted[start[static_cast<std::size_t>(item.y - y0)]++] = item;
    items = std::move(sorted);
}

} // namespace

// Files what a Place for each in turn would, but takes the old cells out in one sweep and adds the
// new ones row by row.
void CQNDHitIndex::PlaceAll(const std::vector<Placement>& placements)
{
    if (placements.size() < kFewestForSweep || placements.size() * 8 < m_filed) {
        for (const Placement& p : placements)
            Place(p.slot, p.bounds);
        return;
    }
    std::uint32_t top = 0;
    for (const Placement& p : placements)
        top = std::max(top, p.slot);
    if (top >= m_slots.size()) {
        // A load files every drawing here: an eighth more room, so that the first drawing an
        // edit adds does not copy the whole table.
        if (top >= m_slots.capacity())
            m_slots.reserve(static_cast<std::size_t>(top) + 1 + top / 8);
        m_slots.resize(static_cast<std::size_t>(top) + 1);
    }
    // Per slot: its cells in the rows are to be swept out; it waits to be filed in rows.
    constexpr std::uint8_t kLeaving = 1, kJoining = 2;
    std::vector<std::uint8_t> marks(m_slots.size(), 0);
    std::int32_t leaveY1 = std::numeric_limits<std::int32_t>::max();
    std::int32_t leaveY2 = std::numeric_limits<std::int32_t>::min();
    std::vector<std::uint32_t> joining;
    joining.reserve(placements.size());
    for (const Placement& p : placements) {
        Slot& s = m_slots[p.slot];
        if (s.filed && s.largeAt < 0 && IsFinite(p.bounds) && CellsOf(p.bounds) == CellsOf(s)) {
            s.left = p.bounds.left;
            s.top = p.bounds.top;
            s.right = p.bounds.right;
            s.bottom = p.bounds.bottom;
            s.shifts = 0;
            continue;
        }
        if (const CellSpan c = s.filed && s.largeAt < 0 ? CellsOf(s) : CellSpan(); c.InRows()) {
            // Its cells in the rows go in one sweep; one placed earlier in this batch has
            // none there yet.
            if (!(marks[p.slot] & kJoining)) {
                marks[p.slot] |= kLeaving;
                leaveY1 = std::min(leaveY1, c.y1);
                leaveY2 = std::max(leaveY2, c.y2);
            }
            s.filed = false;
            --m_filed;
        } else if (s.filed) {
            Unfile(p.slot); // large or inverted: nothing in the rows
        }
        // Settle stores the bounds at once, while the cells in the rows wait. A slot placed twice
        // in the batch joins once and files with its last bounds.
        if (Settle(p.slot, p.bounds) && !(marks[p.slot] & kJoining)) {
            marks[p.slot] |= kJoining;
            joining.push_back(p.slot);
        }
    }
    // The sweep goes by owner, so it has to finish before new cells are added, or it would take
    // those out too.
    if (leaveY1 <= leaveY2) {
        auto row = std::lower_bound(m_rows.begin(), m_rows.end(), leaveY1, [](const Row& r, std::int32_t v) { return r.y < v; });
        for (; row != m_rows.end() && row->y <= leaveY2; ++row)
            std::erase_if(row->cells, [&marks](const Cells& c) { return (marks[c.Owner()] & kLeaving) != 0; });
    }
    // The cells joining, by row; a slot placed again meanwhile files where it ended.
    struct Joined {
        std::int32_t y;
        Cells cells;
    };
    std::vector<Joined> joined;
    joined.reserve(joining.size() * 2);
    for (const std::uint32_t slot : joining) {
        const Slot& s = m_slots[slot];
        if (const CellSpan c = s.filed && s.largeAt < 0 ? CellsOf(s) : CellSpan(); c.x2 >= c.x1)
            for (std::int32_t cy = c.y1; cy <= c.y2; ++cy)
                joined.push_back({cy, Cells(slot, c.x1, c.x2)});
    }
    SortByRow(joined);
    std::vector<std::int32_t> ys;
    for (const Joined& j : joined)
        if (ys.empty() || ys.back() != j.y)
            ys.push_back(j.y);
    // After this a row exists for every y in joined, so the search below lands on the right one;
    // with both in ascending order it can go on from the last row found.
    AddRows(ys);
    auto row = m_rows.begin();
    for (std::size_t i = 0; i < joined.size();) {
        std::size_t end = i;
        while (end < joined.size() && joined[end].y == joined[i].y)
            ++end;
        row = std::lower_bound(row, m_rows.end(), joined[i].y, [](const Row& r, std::int32_t v) { return r.y < v; });
        row->cells.reserve(row->cells.size() + (end - i));
        for (; i < end; ++i)
            row->cells.push_back(joined[i].cells);
    }
}

// ys must be ascending and without duplicates. The missing rows are merged in one pass, where
// inserting each would shift the rows behind it every time.
void CQNDHitIndex::AddRows(const std::vector<std::int32_t>& ys)
{
    std::vector<Row> missing;
    auto row = m_rows.begin();
    for (const std::int32_t y : ys) {
        row = std::lower_bound(row, m_rows.end(), y, [](const Row& r, std::int32_t v) { return r.y < v; });
        if (row == m_rows.end() || row->y != y)
            missing.push_back(Row{y, {}});
    }
    if (missing.empty())
        return;
    std::vector<Row> merged;
    merged.reserve(m_rows.size() + missing.size());
    std::merge(std::make_move_iterator(m_rows.begin()), std::make_move_iterator(m_rows.end()),
               std::make_move_iterator(missing.begin()), std::make_move_iterator(missing.end()), std::back_inserter(merged),
               [](const Row& a, const Row& b) { return a.y < b.y; });
    m_rows = std::move(merged);
}

void CQNDHitIndex::File(std::uint32_t slot, const CQNRect& bounds)
{
    if (Settle(slot, bounds))
        FileRows(slot);
}

// Stores the bounds and decides where the slot belongs; true means its cells in the rows are still
// to be added. The slot must not be filed already, or m_filed would count it twice.
bool CQNDHitIndex::Settle(std::uint32_t slot, const CQNRect& bounds)
{
    Slot& s = m_slots[slot];
    s.filed = true;
    ++m_filed;
    s.left = bounds.left;
    s.top = bounds.top;
    s.right = bounds.right;
    s.bottom = bounds.bottom;
    s.shifts = 0;
    CellSpan c;
    const bool large = [&] {
        if (!IsFinite(bounds) || slot >= kRowSlots)
            return true;
        c = CellsOf(bounds);
        return (std::int64_t{c.x2} - c.x1 + 1) * (std::int64_t{c.y2} - c.y1 + 1) > kMaxCellsPerEntry;
    }();
    if (large) {
        s.largeAt = static_cast<std::int32_t>(m_large.size());
        m_large.push_back(slot);
        return false;
    }
    s.largeAt = -1;
    // Inverted bounds file nowhere, as the walk finds them nowhere.
    return c.InRows();
}

void CQNDHitIndex::FileRows(std::uint32_t slot)
{
    const CellSpan c = CellsOf(m_slots[slot]);
    // Inverted bounds file nowhere, as the walk finds them nowhere.
    if (!c.InRows())
        return;
    auto row = RowAt(c.y1);
    // One run per row: columns 2 to 4 over rows 1 and 2 make two entries. RowAt may insert and so
    // returns a fresh iterator; the break comes before the step, so that no row past y2 is made.
    for (std::int32_t cy = c.y1;;) {
        row->cells.emplace_back(slot, c.x1, c.x2);
        if (++cy > c.y2)
            break;
        ++row;
        if (row == m_rows.end() || row->y != cy)
            row = RowAt(cy);
    }
}

void CQNDHitIndex::Unfile(std::uint32_t slot)
{
    Slot& s = m_slots[slot];
    s.filed = false;
    --m_filed;
    if (s.largeAt >= 0) {
        const auto at = static_cast<std::size_t>(s.largeAt);
        // The last entry fills the gap and learns its new place. When the slot is itself the last,
        // that writes its own largeAt, so it is set to -1 only afterwards.
        m_large[at] = m_large.back();
        m_slots[m_large[at]].largeAt = s.largeAt;
        m_large.pop_back();
        s.largeAt = -1;
        return;
    }
    if (const CellSpan c = CellsOf(s); c.InRows()) {
        // Filing made every row from y1 to y2, and emptied rows stay, so stepping the iterator
        // goes through them without a check of y.
        auto row = RowAt(c.y1);
        for (std::int32_t cy = c.y1; cy <= c.y2; ++cy, ++row) {
            std::vector<Cells>& cells = row->cells;
            const auto it = std::find_if(cells.begin(), cells.end(), [slot](const Cells& c) { return c.Owner() == slot; });
            if (it != cells.end()) {
                *it = cells.back();
                cells.pop_back();
            }
        }
    }
}

bool CQNDHitIndex::IsFiledWithin(std::uint32_t slot, double top, double bottom) const
{
    if (slot >= m_slots.size() || !m_slots[slot].filed || m_slots[slot].largeAt >= 0)
        return false;
    // Row r holds y from r to r + 1 cell heights.
    const Slot& s = m_slots[slot];
    // True when all the rows it is filed in touch the band. With cells 100 high and a band from
    // 150 to 350, a drawing from 120 to 390 lies in rows 1 to 3 and passes; one reaching 410 is
    // also in row 4, which begins at 400, and fails.
    return static_cast<double>(CellOf(s.bottom)) * kCellSize <= bottom &&
           static_cast<double>(CellOf(s.top) + 1) * kCellSize >= top;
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
    // An edge that is no number meets nothing, as a point that is not finite.
    if (std::isnan(rect.left) || std::isnan(rect.right) || std::isnan(rect.top) || std::isnan(rect.bottom))
        return Query();
    // Widened by a billionth of a cell, so that an edge exactly on a cell boundary also takes in
    // the cell beyond it. Infinite edges end at CellOf's clamp.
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
    // Tested before the inversion check, as in Settle: bounds inverted both ways can have two
    // negative factors and so a large product as well.
    if ((x2 - x1 + 1) * (y2 - y1 + 1) > kMaxCellsPerEntry)
        return true;
    if (x2 < x1 || y2 < y1)
        return false;
    return x1 <= query.x2 && query.x1 <= x2 && y1 <= query.y2 && query.y1 <= y2;
}

// Gives slots in no useful order, and some may only share a cell with the query, so the caller
// still has to test them. It writes m_seen and m_query although const, so two calls must not run
// at once.
void CQNDHitIndex::Candidates(const Query& query, std::vector<std::uint32_t>& out) const
{
    out.clear();
    if (query.none)
        return;
    // A drawing over several rows is found once per row: a stamp per slot keeps the first.
    if (m_seen.size() < m_slots.size())
        m_seen.resize(m_slots.size(), 0);
    if (++m_query == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_query = 1;
    }
    out.assign(m_large.begin(), m_large.end());
    auto row = std::lower_bound(m_rows.begin(), m_rows.end(), query.y1,
                                [](const Row& r, std::int64_t v) { return r.y < v; });
    for (; row != m_rows.end() && row->y <= query.y2; ++row)
        for (const Cells& c : row->cells) {
            if (c.x1 > query.x2 || c.X2() < query.x1)
                continue;
            const std::uint32_t slot = c.Owner();
            if (m_seen[slot] == m_query)
                continue;
            m_seen[slot] = m_query;
            out.push_back(slot);
        }
}
