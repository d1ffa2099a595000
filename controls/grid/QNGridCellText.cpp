#include "controls/grid/QNGridCellText.h"

#include "kernel/QNRecordPool.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <utility>
#include <vector>

// One block per distinct text: the header, then the characters. Most texts of a task grid
// are four to twelve characters (numbers, names, dates): with an 8-byte header and the record
// pool's 16-byte places, without the heap's word per block, they take 16 or 32 bytes instead
// of 32 or 48. The hash and the handle live in the pool's slot and in the cells instead.
struct CQNGridCellText::Entry {
    std::uint32_t refs;
    std::uint32_t size;
    const char16_t* Chars() const { return reinterpret_cast<const char16_t*>(this + 1); }
    char16_t* Chars() { return reinterpret_cast<char16_t*>(this + 1); }
    std::u16string_view View() const { return {Chars(), size}; }
    static std::size_t BlockSize(std::size_t chars) { return sizeof(Entry) + chars * sizeof(char16_t); }
};

namespace {

using Entry = CQNGridCellText::Entry;
static_assert(sizeof(Entry) == 8);

std::uint32_t HashOf(std::u16string_view text)
{
    return static_cast<std::uint32_t>(std::hash<std::u16string_view>()(text));
}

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

    // The handle of the text, 0 when it is not held.
    std::uint32_t Find(std::u16string_view text, std::uint32_t hash) const
    {
        if (m_slots.empty())
            return 0;
        for (std::size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (!slot.handle)
                return 0;
            if (slot.hash == hash && At(slot.handle)->View() == text)
                return slot.handle;
        }
    }
    // The entry's text (of the hash) is not held yet; answers the entry's handle.
    std::uint32_t Insert(Entry* entry, std::uint32_t hash)
    {
        if (4 * (m_size + 1) > 3 * m_slots.size())
            Grow();
        std::uint32_t handle;
        if (!m_free.empty()) {
            handle = m_free.back();
            m_free.pop_back();
            m_entries[handle - 1] = entry;
        } else {
            m_entries.push_back(entry);
            handle = static_cast<std::uint32_t>(m_entries.size());
        }
        Place(Slot{hash, handle});
        ++m_size;
        return handle;
    }
    void Erase(std::uint32_t handle)
    {
        if (m_slots.empty())
            return;
        std::size_t gap = HashOf(At(handle)->View()) & m_mask;
        while (m_slots[gap].handle != handle) {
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
        m_entries[handle - 1] = nullptr;
        m_free.push_back(handle);
        --m_size;
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t handle = 0; // 0: free
    };

    void Place(Slot slot)
    {
        std::size_t i = slot.hash & m_mask;
        while (m_slots[i].handle)
            i = (i + 1) & m_mask;
        m_slots[i] = slot;
    }
    void Grow()
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(std::max<std::size_t>(1024, 2 * m_slots.size())));
        m_mask = m_slots.size() - 1;
        for (const Slot& slot : old)
            if (slot.handle)
                Place(slot);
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
    const std::uint32_t hash = HashOf(text);
    if (const std::uint32_t found = pool.Find(text, hash)) {
        ++pool.At(found)->refs;
        return found;
    }
    void* block = CQNRecordPool::Allocate(Entry::BlockSize(text.size()));
    auto* entry = new (block) Entry{1, static_cast<std::uint32_t>(text.size())};
    std::memcpy(entry->Chars(), text.data(), text.size() * sizeof(char16_t));
    return pool.Insert(entry, hash);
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
    pool.Erase(handle);
    const std::size_t bytes = Entry::BlockSize(entry->size);
    entry->~Entry();
    CQNRecordPool::Free(entry, bytes);
}
