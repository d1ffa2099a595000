#pragma once
// CQNCowListPositions: where each entry of a CQNCowList sits, found by the entry's key, for
// lists whose entries are unique by key (drawing storages, selections); a list with a repeated
// key is answered by a scan, as without the index, and so is a short list.
//
// Why: a list asked for an entry's place once per removed or reordered entry is scanned each
// time, quadratic over a batch of thousands. Here every entry owns a slot number, ascending
// in list order, and a Fenwick tree counts the slots erased since the index was built: a
// place is the slot minus the erased slots below it, O(log n) after an O(1) hash lookup.
// Erasing anywhere, appending and prepending keep the index current; any other change
// (an insert in the middle, a list restored by undo, a list built anew) is noticed and the
// index is rebuilt in O(n) at the next lookup.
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

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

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
        const auto it = m_slots.find(key);
        return it == m_slots.end() ? -1 : PlaceOf(it->second);
    }
    bool Contains(const CQNCowList<T>& list, const Key& key) const
    {
        if (list.size() < kScanBelow)
            return Scan(list, key) >= 0;
        Sync(list);
        return m_repeats ? Scan(list, key) >= 0 : m_slots.count(key) != 0;
    }

    // list.erase(index), the index kept.
    void Erase(CQNCowList<T>& list, std::size_t index)
    {
        if (index >= list.size())
            return;
        const bool kept = IsCurrent(list) && !m_repeats;
        const Key key = KeyOf{}(list[index]);
        // Drop the shared copy first: the erase then writes in place where the list may.
        m_list = {};
        list.erase(index);
        if (!kept) {
            m_valid = false;
            return;
        }
        const auto it = m_slots.find(key);
        MarkErased(it->second);
        m_slots.erase(it);
        m_list = list;
    }
    void PushBack(CQNCowList<T>& list, T value)
    {
        const bool kept = IsCurrent(list) && !m_repeats && m_back < m_erased.size();
        const Key key = KeyOf{}(value);
        m_list = {};
        list.push_back(std::move(value));
        Note(kept, list, key, kept ? m_back++ : 0);
    }
    void PushFront(CQNCowList<T>& list, T value)
    {
        const bool kept = IsCurrent(list) && !m_repeats && m_front > 0;
        const Key key = KeyOf{}(value);
        m_list = {};
        list.insert(0, std::move(value));
        Note(kept, list, key, kept ? --m_front : 0);
    }

    // Short lists (most drawings' own zones) are scanned: no index is built or allocated.
    static constexpr std::size_t kScanBelow = 16;

private:

    bool IsCurrent(const CQNCowList<T>& list) const { return m_valid && m_list.SharesWith(list); }

    void Sync(const CQNCowList<T>& list) const
    {
        if (IsCurrent(list))
            return;
        const std::size_t n = list.size();
        // Room to append and prepend half the list again before a rebuild.
        m_front = n / 2 + 16;
        m_back = m_front;
        m_erased.assign(m_front + n + n / 2 + 16, 0);
        m_slots.clear();
        m_slots.reserve(n);
        m_repeats = false;
        for (const T& entry : list)
            m_repeats |= !m_slots.emplace(KeyOf{}(entry), m_back++).second;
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

    void Note(bool kept, const CQNCowList<T>& list, const Key& key, std::size_t slot)
    {
        if (!kept || !m_slots.emplace(key, slot).second) {
            m_valid = false;
            return;
        }
        m_list = list;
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
    void MarkErased(std::size_t slot)
    {
        for (std::size_t i = slot + 1; i <= m_erased.size(); i += i & (~i + 1))
            ++m_erased[i - 1];
    }

    mutable CQNCowList<T> m_list;
    mutable std::unordered_map<Key, std::size_t, Hash> m_slots;
    mutable std::vector<std::uint32_t> m_erased; // Fenwick tree over the slots
    mutable std::size_t m_front = 0;             // lowest slot in use
    mutable std::size_t m_back = 0;              // next slot to append at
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
