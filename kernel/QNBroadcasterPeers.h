#pragma once
// The attachment set of one side of the broadcaster/listener pairing (QNBroadcaster.h).
//
// Most objects of the grid and draw kernels have one to three peers; a few (a draw manager,
// the undo manager, a shared style) have tens of thousands. A set is one heap block, made at
// the first attachment: a header, the side's own bookkeeping (THeader) and the entries,
// unordered. Past kIndexFrom entries a hash index by peer joins it, so finding and removing a
// peer stays constant time in the large sets while a small set costs a single allocation.
// Removal moves the last entry into the gap: callers that need an order sort a copy.
//
// TEntry names its peer in a member `peer`. The block moves when it grows: nothing may keep
// a pointer into it across an Add.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <unordered_map>

template <class TEntry, class THeader>
class CQNBroadcasterPeersT {
    static_assert(std::is_trivially_copyable_v<TEntry> && std::is_trivially_copyable_v<THeader>);

public:
    CQNBroadcasterPeersT() = default;
    CQNBroadcasterPeersT(const CQNBroadcasterPeersT&) = delete;
    CQNBroadcasterPeersT& operator=(const CQNBroadcasterPeersT&) = delete;
    ~CQNBroadcasterPeersT() { Free(m_block); }

    std::size_t size() const { return m_block ? m_block->size : 0; }
    bool empty() const { return size() == 0; }
    const TEntry* begin() const { return m_block ? Entries(m_block) : nullptr; }
    const TEntry* end() const { return m_block ? Entries(m_block) + m_block->size : nullptr; }
    // The side's bookkeeping; null before the first attachment.
    THeader* Header() { return m_block ? &m_block->header : nullptr; }
    const THeader* Header() const { return m_block ? &m_block->header : nullptr; }
    // Makes the block (empty) when there is none yet.
    THeader& MakeHeader()
    {
        if (!m_block)
            m_block = Allocate(kFirstCapacity, nullptr);
        return m_block->header;
    }

    const TEntry* Find(const void* peer) const
    {
        if (!m_block)
            return nullptr;
        const TEntry* entries = Entries(m_block);
        if (m_block->index) {
            const auto it = m_block->index->find(peer);
            return it == m_block->index->end() ? nullptr : entries + it->second;
        }
        for (std::uint32_t i = 0; i < m_block->size; ++i)
            if (entries[i].peer == peer)
                return entries + i;
        return nullptr;
    }
    // Takes an entry whose peer is not held yet.
    void Add(const TEntry& entry)
    {
        MakeHeader();
        if (m_block->size == m_block->capacity) {
            Block* grown = Allocate(2 * m_block->capacity, m_block);
            m_block->index = nullptr; // moved to the grown block
            Free(m_block);
            m_block = grown;
        }
        const std::uint32_t at = m_block->size++;
        Entries(m_block)[at] = entry;
        if (m_block->index)
            m_block->index->emplace(entry.peer, at);
        else if (m_block->size > kIndexFrom)
            BuildIndex();
    }
    // False when the peer was not held.
    bool Remove(const void* peer)
    {
        const TEntry* found = Find(peer);
        if (!found)
            return false;
        TEntry* entries = Entries(m_block);
        const auto at = static_cast<std::uint32_t>(found - entries);
        const std::uint32_t last = --m_block->size;
        if (m_block->index)
            m_block->index->erase(peer);
        if (at != last) {
            entries[at] = entries[last];
            if (m_block->index)
                (*m_block->index)[entries[at].peer] = at;
        }
        return true;
    }

private:
    using Index = std::unordered_map<const void*, std::uint32_t>;
    static constexpr std::uint32_t kFirstCapacity = 2;
    static constexpr std::uint32_t kIndexFrom = 32;

    struct Block {
        THeader header;
        std::uint32_t size;
        std::uint32_t capacity;
        Index* index; // null while the set is small
    };
    static constexpr std::size_t kEntriesAt = (sizeof(Block) + alignof(TEntry) - 1) / alignof(TEntry) * alignof(TEntry);

    static TEntry* Entries(Block* block) { return reinterpret_cast<TEntry*>(reinterpret_cast<char*>(block) + kEntriesAt); }
    static const TEntry* Entries(const Block* block)
    {
        return reinterpret_cast<const TEntry*>(reinterpret_cast<const char*>(block) + kEntriesAt);
    }
    // A block for capacity entries, with the header, entries and index of from (if any).
    static Block* Allocate(std::uint32_t capacity, const Block* from)
    {
        void* raw = ::operator new(kEntriesAt + capacity * sizeof(TEntry));
        Block* block = ::new (raw) Block{from ? from->header : THeader{}, from ? from->size : 0, capacity,
                                         from ? from->index : nullptr};
        if (from)
            std::memcpy(static_cast<void*>(Entries(block)), Entries(from), from->size * sizeof(TEntry));
        return block;
    }
    static void Free(Block* block)
    {
        if (!block)
            return;
        delete block->index;
        block->~Block();
        ::operator delete(block);
    }
    void BuildIndex()
    {
        auto index = std::make_unique<Index>();
        index->reserve(2 * m_block->size);
        const TEntry* entries = Entries(m_block);
        for (std::uint32_t i = 0; i < m_block->size; ++i)
            index->emplace(entries[i].peer, i);
        m_block->index = index.release();
    }

    Block* m_block = nullptr;
};
