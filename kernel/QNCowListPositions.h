#pragma once
// CQNCowListPositions: where each entry of a CQNCowList sits, found by the entry's key, for
// lists whose entries are unique by key (drawing storages, selections); a list with a repeated
// key is answered by a scan, as without the index, and so is a short list.
//
// Why: a list asked for an entry's place once per removed or reordered entry is scanned each
// time, quadratic over a batch of thousands. Here every entry owns a slot number, ascending
// in list order, and a Fenwick tree counts the slots erased since the index was built: a
// place is the slot minus the erased slots below it, O(log n) after an O(1) lookup in a flat
// key table. Erasing anywhere, appending and prepending keep the index current.
//
// Undo and redo put back an older or newer copy of the list. The index keeps a log of its
// changes and copies of the versions a restore is likely to name (where one record's run of
// changes began, and the version it left for a restore): a restore to one of them winds the
// log back or forward, at the cost of what changed in between. Any other change (an insert in
// the middle, a list built anew, a version no longer kept) is noticed, and the index is
// rebuilt in O(n) at the next lookup.
//
// The index keeps a copy of the list it describes (O(1): the copy shares the structure) and
// answers only while the list asked about still shares that structure, so a change made to
// the list behind its back never gets a wrong answer. Change the list through Erase,
// PushBack and PushFront to keep the index; any other change works as well, at the price of
// the next rebuild.
//
//     CQNCowListPositions<Ref, std::int32_t, IdOf> positions;
//     const std::int64_t at = positions.Find(list, id);      // -1 when absent
//     if (at >= 0) positions.Erase(list, static_cast<std::size_t>(at));

#include "kernel/QNCowList.h"
#include "kernel/QNProbing.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// Key -> slot by open addressing (linear probing, erasure by backward shift): one flat array,
// no node per entry, so a rebuild over hundreds of thousands of entries allocates once.
template <class Key, class Hash>
class CQNKeySlotTable {
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // Empties the table with room for count keys.
    void Reset(std::size_t count)
    {
        const std::size_t cells = std::bit_ceil(std::max<std::size_t>(16, 2 * count));
        m_cells.assign(cells, Cell{});
        m_shift = 64 - std::countr_zero(cells);
        m_count = 0;
    }
    std::uint32_t Find(const Key& key) const
    {
        if (m_cells.empty())
            return kNone;
        for (std::size_t i = Home(key);; i = Next(i)) {
            const Cell& cell = m_cells[i];
            if (cell.slot == kNone)
                return kNone;
            if (cell.key == key)
                return cell.slot;
        }
    }
    // False, and nothing changes, for a key already present.
    bool Insert(const Key& key, std::uint32_t slot)
    {
        if (2 * (m_count + 1) > m_cells.size())
            Grow();
        std::size_t i = Home(key);
        for (; m_cells[i].slot != kNone; i = Next(i))
            if (m_cells[i].key == key)
                return false;
        m_cells[i] = {key, slot};
        ++m_count;
        return true;
    }
    void Erase(const Key& key)
    {
        if (m_cells.empty())
            return;
        std::size_t hole = Home(key);
        for (;; hole = Next(hole)) {
            if (m_cells[hole].slot == kNone)
                return;
            if (m_cells[hole].key == key)
                break;
        }
        QNCloseProbeHole(m_cells, hole, [](const Cell& cell) { return cell.slot == kNone; },
                         [this](const Cell& cell) { return Home(cell.key); });
        --m_count;
    }

private:
    struct Cell {
        Key key{};
        std::uint32_t slot = kNone;
    };

    std::size_t Home(const Key& key) const
    {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(Hash{}(key)) * 0x9E3779B97F4A7C15ull) >> m_shift);
    }
    std::size_t Next(std::size_t i) const { return (i + 1) & (m_cells.size() - 1); }
    void Grow()
    {
        std::vector<Cell> old = std::move(m_cells);
        Reset(std::max<std::size_t>(m_count + 1, old.size()));
        for (const Cell& cell : old)
            if (cell.slot != kNone)
                Insert(cell.key, cell.slot);
    }

    std::vector<Cell> m_cells;
    std::size_t m_count = 0;
    int m_shift = 64;
};

// The same for whole-number keys that are mostly small and dense (object ids are slots of
// their table): the slot of key k sits at k in a flat array, so a rebuild over hundreds of
// thousands of entries writes one small array in place of probing a table four times its
// size. Keys that would spread the array too thin (negative, or far beyond the count) move
// everything into a CQNKeySlotTable.
template <class Key, class Hash>
class CQNIdSlotTable {
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // Empties the table for count keys to come.
    void Reset(std::size_t count)
    {
        m_hashed = false;
        m_hash = {};
        m_direct.assign(std::max<std::size_t>(count, 16), kNone);
        m_count = 0;
        m_expected = count;
    }
    std::uint32_t Find(const Key& key) const
    {
        if (m_hashed)
            return m_hash.Find(key);
        return InRange(key) ? m_direct[static_cast<std::size_t>(key)] : kNone;
    }
    bool Insert(const Key& key, std::uint32_t slot)
    {
        if (!m_hashed && !InRange(key) && !GrowFor(key))
            ToHashed();
        if (m_hashed) {
            const bool inserted = m_hash.Insert(key, slot);
            m_count += inserted ? 1 : 0;
            return inserted;
        }
        std::uint32_t& cell = m_direct[static_cast<std::size_t>(key)];
        if (cell != kNone)
            return false;
        cell = slot;
        ++m_count;
        return true;
    }
    void Erase(const Key& key)
    {
        if (m_hashed) {
            if (m_hash.Find(key) != kNone) {
                m_hash.Erase(key);
                --m_count;
            }
            return;
        }
        if (InRange(key) && m_direct[static_cast<std::size_t>(key)] != kNone) {
            m_direct[static_cast<std::size_t>(key)] = kNone;
            --m_count;
        }
    }

private:
    bool InRange(const Key& key) const
    {
        if constexpr (std::is_signed_v<Key>)
            if (key < 0)
                return false;
        return static_cast<std::uint64_t>(key) < m_direct.size();
    }
    // The array grows to hold key while it stays within a few cells per key held or to come:
    // a list filled in an order other than by id meets a high id before the low ones.
    bool GrowFor(const Key& key)
    {
        if constexpr (std::is_signed_v<Key>)
            if (key < 0)
                return false;
        const auto wanted = static_cast<std::uint64_t>(key) + 1;
        if (wanted > 4 * (static_cast<std::uint64_t>(std::max(m_count, m_expected)) + 1) + 1024)
            return false;
        m_direct.resize(static_cast<std::size_t>(std::max<std::uint64_t>(wanted, 2 * m_direct.size())), kNone);
        return true;
    }
    void ToHashed()
    {
        m_hashed = true;
        m_hash.Reset(m_count);
        for (std::size_t k = 0; k < m_direct.size(); ++k)
            if (m_direct[k] != kNone)
                m_hash.Insert(static_cast<Key>(k), m_direct[k]);
        m_direct = {};
    }

    std::vector<std::uint32_t> m_direct; // slot by key, kNone where no key
    CQNKeySlotTable<Key, Hash> m_hash;   // once a key did not fit the array
    std::size_t m_count = 0;
    std::size_t m_expected = 0; // the count Reset was told
    bool m_hashed = false;
};

// The index itself; CQNCowListPositions below makes it for the first long list asked about.
template <class T, class Key, class KeyOf, class Hash = std::hash<Key>>
class CQNCowListPositionsIndex {
public:
    // The place of the entry with that key, or -1.
    std::int64_t Find(const CQNCowList<T>& list, const Key& key) const
    {
        if (list.size() < kScanBelow)
            return Scan(list, key);
        Sync(list);
        if (m_repeats)
            return Scan(list, key);
        return PlaceOf(m_slots.Find(key));
    }
    bool Contains(const CQNCowList<T>& list, const Key& key) const
    {
        if (list.size() < kScanBelow)
            return Scan(list, key) >= 0;
        Sync(list);
        return m_repeats ? Scan(list, key) >= 0 : m_slots.Find(key) != Slots::kNone;
    }

    // list.erase(index), the index kept.
    void Erase(CQNCowList<T>& list, std::size_t index)
    {
        if (index >= list.size())
            return;
        const bool kept = BeginChange(list);
        const Key key = KeyOf{}(list[index]);
        // Drop the shared copy first: the erase then writes in place where the list may.
        if (kept)
            m_list = {};
        list.erase(index);
        if (kept)
            EndChange(list, {key, m_slots.Find(key), Op::kErase});
    }
    void PushBack(CQNCowList<T>& list, T value)
    {
        const Key key = KeyOf{}(value);
        const bool kept = BeginChange(list);
        if (kept)
            m_list = {};
        list.push_back(std::move(value));
        if (kept)
            EndChange(list, {key, static_cast<std::uint32_t>(m_back), Op::kPushBack});
    }
    void PushFront(CQNCowList<T>& list, T value)
    {
        const Key key = KeyOf{}(value);
        const bool kept = BeginChange(list);
        if (kept)
            m_list = {};
        list.insert(0, std::move(value));
        if (kept)
            EndChange(list, {key, static_cast<std::uint32_t>(m_front - 1), Op::kPushFront});
    }

    // Short lists (most drawings' own zones) are scanned: no index is built or allocated.
    static constexpr std::size_t kScanBelow = 16;

private:
    using Slots = std::conditional_t<std::is_integral_v<Key>, CQNIdSlotTable<Key, Hash>, CQNKeySlotTable<Key, Hash>>;

    struct Op {
        enum Kind : std::uint8_t { kErase, kPushBack, kPushFront };
        Key key;
        std::uint32_t slot;
        Kind kind;
    };
    // A version of the list a restore may name, and the length of the log that leads to it.
    struct Mark {
        CQNCowList<T> list;
        std::size_t at;
    };
    // Versions kept beyond which the oldest goes; the log is dropped once it outgrows the list.
    static constexpr std::size_t kMarks = 8;
    static constexpr std::size_t kLogFloor = 4096;

    bool IsCurrent(const CQNCowList<T>& list) const { return m_valid && m_list.SharesWith(list); }

    // Whether the coming change to list can be kept; a change to the list the index describes
    // that cannot be kept (a repeated key, no room left) drops the index.
    bool BeginChange(const CQNCowList<T>& list)
    {
        if (!IsCurrent(list) && !Restore(list))
            return false; // the index still describes the version it holds
        if (m_repeats) {
            Invalidate();
            return false;
        }
        // A change after a restore to an older version: the newer ones cannot come back.
        if (m_cursor < m_log.size()) {
            m_log.resize(m_cursor);
            while (!m_marks.empty() && m_marks.back().at > m_cursor)
                m_marks.pop_back();
        }
        // A run of changes to another record begins: a restore may name where it began.
        if (&list != m_lastWritten) {
            KeepMark();
            m_lastWritten = &list;
        }
        return true;
    }
    void EndChange(const CQNCowList<T>& list, Op op)
    {
        const bool room = op.kind == Op::kErase ? op.slot != Slots::kNone
                          : op.kind == Op::kPushBack ? m_back < m_erased.size()
                                                     : m_front > 0;
        if (!room || (op.kind != Op::kErase && m_slots.Find(op.key) != Slots::kNone)) {
            Invalidate();
            return;
        }
        Apply(op);
        if (m_log.size() >= std::max(kLogFloor, list.size())) {
            m_log.clear();
            m_marks.clear();
        } else {
            m_log.push_back(op);
        }
        m_cursor = m_log.size();
        m_list = list;
    }

    void Apply(const Op& op) const
    {
        switch (op.kind) {
        case Op::kErase:
            m_slots.Erase(op.key);
            AddErased(op.slot, 1);
            break;
        case Op::kPushBack:
            m_slots.Insert(op.key, op.slot);
            m_back = op.slot + std::size_t{1};
            break;
        case Op::kPushFront:
            m_slots.Insert(op.key, op.slot);
            m_front = op.slot;
            break;
        }
    }
    void Unapply(const Op& op) const
    {
        switch (op.kind) {
        case Op::kErase:
            m_slots.Insert(op.key, op.slot);
            AddErased(op.slot, -1);
            break;
        case Op::kPushBack:
            m_slots.Erase(op.key);
            m_back = op.slot;
            break;
        case Op::kPushFront:
            m_slots.Erase(op.key);
            m_front = op.slot + std::size_t{1};
            break;
        }
    }

    // Keeps the version the index describes, unless one is kept for its place in the log.
    void KeepMark() const
    {
        const auto at = std::find_if(m_marks.begin(), m_marks.end(), [&](const Mark& m) { return m.at >= m_cursor; });
        if (at != m_marks.end() && at->at == m_cursor)
            return;
        m_marks.insert(at, Mark{m_list, m_cursor});
        if (m_marks.size() > kMarks)
            m_marks.erase(m_marks.begin());
    }

    // Winds the log to a kept version that list shares; false when none does.
    bool Restore(const CQNCowList<T>& list) const
    {
        if (!m_valid || m_repeats)
            return false;
        const auto mark = std::find_if(m_marks.begin(), m_marks.end(), [&](const Mark& m) { return m.list.SharesWith(list); });
        if (mark == m_marks.end())
            return false;
        const std::size_t target = mark->at;
        KeepMark(); // the way back, for a redo after an undo
        while (m_cursor > target)
            Unapply(m_log[--m_cursor]);
        while (m_cursor < target)
            Apply(m_log[m_cursor++]);
        m_list = list;
        m_lastWritten = nullptr;
        return true;
    }

    void Invalidate() const
    {
        m_valid = false;
        m_list = {};
        m_log.clear();
        m_marks.clear();
        m_cursor = 0;
        m_lastWritten = nullptr;
    }

    void Sync(const CQNCowList<T>& list) const
    {
        if (IsCurrent(list) || Restore(list))
            return;
        Invalidate();
        const std::size_t n = list.size();
        // Room to append and prepend half the list again before a rebuild.
        m_front = n / 2 + 16;
        m_back = m_front;
        m_erased.assign(m_front + n + n / 2 + 16, 0);
        m_slots.Reset(n);
        m_repeats = false;
        for (const T& entry : list)
            m_repeats |= !m_slots.Insert(KeyOf{}(entry), static_cast<std::uint32_t>(m_back++));
        m_list = list;
        m_valid = true;
    }

    // A list that breaks the unique-key rule is answered as before the index: the last entry
    // with the key.
    static std::int64_t Scan(const CQNCowList<T>& list, const Key& key)
    {
        for (std::size_t i = list.size(); i-- > 0;)
            if (KeyOf{}(list[i]) == key)
                return static_cast<std::int64_t>(i);
        return -1;
    }

    // Live slots below slot: those from the front one up, less the erased among them.
    std::int64_t PlaceOf(std::size_t slot) const
    {
        if (slot >= m_erased.size() || slot < m_front)
            return -1;
        std::int64_t erased = 0;
        for (std::size_t i = slot; i > 0; i -= i & (~i + 1))
            erased += m_erased[i - 1];
        return static_cast<std::int64_t>(slot - m_front) - erased;
    }
    void AddErased(std::size_t slot, int delta) const
    {
        for (std::size_t i = slot + 1; i <= m_erased.size(); i += i & (~i + 1))
            m_erased[i - 1] += static_cast<std::uint32_t>(delta);
    }

    mutable CQNCowList<T> m_list;
    mutable Slots m_slots;
    mutable std::vector<std::uint32_t> m_erased; // Fenwick tree over the slots
    mutable std::size_t m_front = 0;             // lowest slot in use
    mutable std::size_t m_back = 0;              // next slot to append at
    mutable std::vector<Op> m_log;               // the changes since the index was built
    mutable std::size_t m_cursor = 0;            // how many of them m_list has
    mutable std::vector<Mark> m_marks;           // ascending by at
    mutable const void* m_lastWritten = nullptr; // the list the last kept change wrote
    mutable bool m_valid = false;
    mutable bool m_repeats = false;
};

// Every drawing has a storage, and nearly every one lists a few children or none: the index
// is made only for the first list of Positions::kScanBelow entries or more, so a short list costs one
// pointer. Without an index the operations work on the list alone.
template <class T, class Key, class KeyOf, class Hash = std::hash<Key>>
class CQNCowListPositions {
public:
    std::int64_t Find(const CQNCowList<T>& list, const Key& key) const { return Index(list).Find(list, key); }
    bool Contains(const CQNCowList<T>& list, const Key& key) const { return Index(list).Contains(list, key); }
    void Erase(CQNCowList<T>& list, std::size_t index)
    {
        if (m_index)
            m_index->Erase(list, index);
        else
            list.erase(index);
    }
    void PushBack(CQNCowList<T>& list, T value)
    {
        if (m_index)
            m_index->PushBack(list, std::move(value));
        else
            list.push_back(std::move(value));
    }
    void PushFront(CQNCowList<T>& list, T value)
    {
        if (m_index)
            m_index->PushFront(list, std::move(value));
        else
            list.insert(0, std::move(value));
    }

private:
    using Positions = CQNCowListPositionsIndex<T, Key, KeyOf, Hash>;

    const Positions& Index(const CQNCowList<T>& list) const
    {
        static const Positions scanning; // answers short lists by a scan, keeps nothing
        if (!m_index && list.size() < Positions::kScanBelow)
            return scanning;
        if (!m_index)
            m_index = std::make_unique<Positions>();
        return *m_index;
    }

    mutable std::unique_ptr<Positions> m_index;
};
