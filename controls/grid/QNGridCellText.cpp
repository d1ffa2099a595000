#include "controls/grid/QNGridCellText.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <utility>
#include <vector>

// One block per distinct text: the header, then the characters.
struct CQNGridCellText::Entry {
    std::uint32_t hash;
    std::uint32_t refs;
    std::uint32_t size;
    std::uint32_t handle;
    const char16_t* Chars() const { return reinterpret_cast<const char16_t*>(this + 1); }
    char16_t* Chars() { return reinterpret_cast<char16_t*>(this + 1); }
    std::u16string_view View() const { return {Chars(), size}; }
};

namespace {

using Entry = CQNGridCellText::Entry;

// The distinct texts: a table that a handle indexes (places of dropped texts serve the next
// ones), and a hash index over it by open addressing with linear probing. A slot keeps its
// entry's hash beside the handle, so a probe reads an entry only when the hashes match (a
// large plan's load looks up a text per cell, over hundreds of thousands of distinct texts).
// At most 3/4 full; erasure shifts the rest of the run back, so no slot is ever marked as
// deleted.
class CTextPool {
public:
    std::size_t size() const { return m_size; }
    Entry* At(std::uint32_t handle) const { return m_entries[handle - 1]; }

    Entry* Find(std::u16string_view text, std::uint32_t hash) const
    {
        if (m_slots.empty())
            return nullptr;
        for (std::size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (!slot.handle)
                return nullptr;
            if (slot.hash == hash && At(slot.handle)->View() == text)
                return At(slot.handle);
        }
    }
    // The entry's text is not held yet; gives the entry its handle.
    void Insert(Entry* entry)
    {
        if (4 * (m_size + 1) > 3 * m_slots.size())
            Grow();
        if (!m_free.empty()) {
            entry->handle = m_free.back();
            m_free.pop_back();
            m_entries[entry->handle - 1] = entry;
        } else {
            m_entries.push_back(entry);
            entry->handle = static_cast<std::uint32_t>(m_entries.size());
        }
        Place(*entry);
        ++m_size;
    }
    void Erase(const Entry* entry)
    {
        if (m_slots.empty())
            return;
        std::size_t gap = entry->hash & m_mask;
        while (m_slots[gap].handle != entry->handle) {
            if (!m_slots[gap].handle)
                return;
            gap = (gap + 1) & m_mask;
        }
        // Each later slot of the run whose home is not between the gap and itself moves in.
        for (std::size_t i = (gap + 1) & m_mask; m_slots[i].handle; i = (i + 1) & m_mask) {
            const std::size_t home = m_slots[i].hash & m_mask;
            if (((i - home) & m_mask) >= ((i - gap) & m_mask)) {
                m_slots[gap] = m_slots[i];
                gap = i;
            }
        }
        m_slots[gap] = Slot{};
        m_entries[entry->handle - 1] = nullptr;
        m_free.push_back(entry->handle);
        --m_size;
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t handle = 0; // 0: free
    };

    void Place(const Entry& entry)
    {
        std::size_t i = entry.hash & m_mask;
        while (m_slots[i].handle)
            i = (i + 1) & m_mask;
        m_slots[i] = Slot{entry.hash, entry.handle};
    }
    void Grow()
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(std::max<std::size_t>(1024, 2 * m_slots.size())));
        m_mask = m_slots.size() - 1;
        for (const Slot& slot : old)
            if (slot.handle)
                Place(*At(slot.handle));
    }

    std::vector<Slot> m_slots; // a power of two long
    std::size_t m_mask = 0;
    std::size_t m_size = 0;
    std::vector<Entry*> m_entries; // by handle - 1; null where a text was dropped
    std::vector<std::uint32_t> m_free;
};

// Never destroyed: records may be freed by objects that outlive the statics.
CTextPool& ThePool()
{
    static CTextPool* pool = new CTextPool;
    return *pool;
}

} // namespace

std::u16string_view CQNGridCellText::View() const
{
    return m_handle ? ThePool().At(m_handle)->View() : std::u16string_view();
}

std::size_t CQNGridCellText::GetPoolSize()
{
    return ThePool().size();
}

std::uint32_t CQNGridCellText::Acquire(std::u16string_view text)
{
    if (text.empty())
        return 0;
    CTextPool& pool = ThePool();
    const auto hash = static_cast<std::uint32_t>(std::hash<std::u16string_view>()(text));
    if (Entry* found = pool.Find(text, hash)) {
        ++found->refs;
        return found->handle;
    }
    void* block = ::operator new(sizeof(Entry) + text.size() * sizeof(char16_t));
    auto* entry = new (block) Entry{hash, 1, static_cast<std::uint32_t>(text.size()), 0};
    std::memcpy(entry->Chars(), text.data(), text.size() * sizeof(char16_t));
    pool.Insert(entry);
    return entry->handle;
}

void CQNGridCellText::AddRef(std::uint32_t handle)
{
    if (handle)
        ++ThePool().At(handle)->refs;
}

void CQNGridCellText::Release(std::uint32_t handle)
{
    if (!handle)
        return;
    CTextPool& pool = ThePool();
    Entry* entry = pool.At(handle);
    if (--entry->refs > 0)
        return;
    pool.Erase(entry);
    entry->~Entry();
    ::operator delete(entry);
}
