#pragma once
// The attachment set of one side of the broadcaster/listener pairing (QNBroadcaster.h).
//
// Most objects of the grid and draw kernels have one to three peers; a few (a draw manager,
// the interaction state manager, the undo manager, a shared style) have hundreds of thousands
// after a large load. A set is one heap block, made at the first attachment: a header, the
// side's own bookkeeping (THeader) and the entries, unordered. Past kIndexFrom entries a flat
// hash index by peer joins it (open addressing, one array of 8-byte cells, no node per peer),
// so finding and removing a peer stays constant time in the large sets while a small set
// costs a single allocation. Removal moves the last entry into the gap: callers that need an
// order sort a copy.
//
// TEntry names its peer in a member `peer`. The block moves when it grows: nothing may keep
// a pointer into it across an Add.
//
// A side with no bookkeeping whose entry is its peer alone (a listener's broadcasters heard)
// keeps a set of one in place of the block's address, marked by its lowest bit: nearly every
// drawing hears its style and nothing else, and would otherwise hold a heap block for that one
// pointer. Such a side is read through Contains, Front and ForEach, not through entry
// pointers. A set that shrinks to one keeps its block until Compact.

#include "kernel/QNProbing.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

template <class TEntry, class THeader>
class CQNBroadcasterPeersT {
    static_assert(std::is_trivially_copyable_v<TEntry> && std::is_trivially_copyable_v<THeader>);

public:
    CQNBroadcasterPeersT() = default;
    CQNBroadcasterPeersT(const CQNBroadcasterPeersT&) = delete;
    CQNBroadcasterPeersT& operator=(const CQNBroadcasterPeersT&) = delete;
    ~CQNBroadcasterPeersT()
    {
        if (!IsOne())
            Free(m_block);
    }

    // A set of one held in place of the block (see the header comment).
    static constexpr bool kOneInPlace = std::is_empty_v<THeader> && sizeof(TEntry) == sizeof(void*);

    std::size_t size() const
    {
        if (IsOne())
            return 1;
        return m_block ? m_block->size : 0;
    }
    bool empty() const { return m_block == nullptr || size() == 0; }
    const TEntry* begin() const
        requires(!kOneInPlace)
    {
        return m_block ? Entries(m_block) : nullptr;
    }
    const TEntry* end() const
        requires(!kOneInPlace)
    {
        return m_block ? Entries(m_block) + m_block->size : nullptr;
    }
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

    void Prefetch() const
    {
        if (!IsOne())
            __builtin_prefetch(m_block);
    }
    const TEntry* Find(const void* peer) const
        requires(!kOneInPlace)
    {
        return FindInBlock(peer);
    }
    bool Contains(const void* peer) const
    {
        if (IsOne())
            return OnePeer() == peer;
        return FindInBlock(peer) != nullptr;
    }
    // The first entry; the set must not be empty.
    TEntry Front() const
    {
        if (IsOne())
            return TEntry{static_cast<decltype(TEntry::peer)>(OnePeer())};
        return Entries(m_block)[0];
    }
    // f on each entry, in no order; f must neither add nor remove.
    template <class F>
    void ForEach(F&& f) const
    {
        if (IsOne()) {
            f(Front());
            return;
        }
        if (!m_block)
            return;
        const TEntry* entries = Entries(m_block);
        for (std::uint32_t i = 0; i < m_block->size; ++i)
            f(entries[i]);
    }
    // Takes an entry whose peer is not held yet.
    void Add(const TEntry& entry)
    {
        if constexpr (kOneInPlace) {
            if (!m_block) {
                SetOne(entry.peer);
                return;
            }
            if (IsOne())
                m_block = BlockOfOne(kFirstCapacity);
        }
        MakeHeader();
        if (m_block->size == m_block->capacity) {
            Block* grown = Allocate(2 * m_block->capacity, m_block);
            m_block->index = nullptr; // moved to the grown block
            Free(m_block);
            m_block = grown;
        }
        const std::uint32_t at = m_block->size++;
        TEntry* entries = Entries(m_block);
        entries[at] = entry;
        if (m_block->index)
            m_block->index->Insert(entry.peer, at, entries);
        else if (m_block->size > kIndexFrom)
            m_block->index = new Index(entries, m_block->size);
    }
    // Room for count entries in all, so that a pass attaching many at once neither grows the
    // block step by step nor rebuilds its index on the way.
    void Reserve(std::size_t count)
    {
        if (count <= size() || count > UINT32_MAX / 2)
            return;
        if constexpr (kOneInPlace) {
            if (count <= 1)
                return;
            if (IsOne())
                m_block = BlockOfOne(static_cast<std::uint32_t>(count));
        }
        if (m_block && count <= m_block->capacity)
            return;
        Block* grown = Allocate(static_cast<std::uint32_t>(count), m_block);
        if (m_block) {
            m_block->index = nullptr; // moved to the grown block
            Free(m_block);
        }
        m_block = grown;
        if (count > kIndexFrom) {
            if (!m_block->index)
                m_block->index = new Index(Entries(m_block), m_block->size, m_block->capacity);
            else
                m_block->index->Make(Entries(m_block), m_block->size, m_block->capacity);
        }
    }
    // Gives the block back when it holds no entry (its bookkeeping goes with it).
    void ReleaseIfEmpty()
    {
        if (m_block && !IsOne() && m_block->size == 0) {
            Free(m_block);
            m_block = nullptr;
        }
    }
    // A small set left in a block grown for more moves into one its size fits.
    void Compact()
    {
        if (!m_block || IsOne() || m_block->index)
            return;
        if constexpr (kOneInPlace) {
            if (m_block->size <= 1) {
                Block* block = m_block;
                m_block = nullptr;
                if (block->size == 1)
                    SetOne(Entries(block)[0].peer);
                Free(block);
                return;
            }
        }
        if (m_block->capacity <= kFirstCapacity || 2 * m_block->size > m_block->capacity)
            return;
        const std::uint32_t capacity = std::max(kFirstCapacity, std::bit_ceil(m_block->size));
        Block* fitted = Allocate(capacity, m_block);
        Free(m_block);
        m_block = fitted;
    }
    // False when the peer was not held.
    bool Remove(const void* peer)
    {
        if (IsOne()) {
            if (OnePeer() != peer)
                return false;
            m_block = nullptr;
            return true;
        }
        const TEntry* found = FindInBlock(peer);
        if (!found)
            return false;
        TEntry* entries = Entries(m_block);
        const auto at = static_cast<std::uint32_t>(found - entries);
        const std::uint32_t last = --m_block->size;
        if (m_block->index)
            m_block->index->Erase(peer, entries);
        if (at != last) {
            if (m_block->index)
                m_block->index->Renumber(entries[last].peer, last, at);
            entries[at] = entries[last];
        }
        return true;
    }

private:
    // Peer -> place in the entries, by linear probing with erasure by backward shift. A cell
    // holds the place and the upper half of the peer's hash, so a probe reads the entries only
    // on a matching hash and a cell's home is known without reading its entry.
    class Index {
    public:
        static constexpr std::uint32_t kNone = UINT32_MAX;

        Index(const TEntry* entries, std::uint32_t size, std::uint32_t expected = 0) { Make(entries, size, expected); }
        std::uint32_t Find(const void* peer, const TEntry* entries) const
        {
            const std::uint32_t tag = Tag(peer);
            for (std::size_t i = Home(tag);; i = Next(i)) {
                const Cell cell = m_cells[i];
                if (cell.place == kNone)
                    return kNone;
                if (cell.tag == tag && entries[cell.place].peer == peer)
                    return cell.place;
            }
        }
        // entries[place] is the peer, not held yet; entries holds size entries up to it.
        void Insert(const void* peer, std::uint32_t place, const TEntry* entries)
        {
            if (2 * (std::size_t{place} + 1) > m_cells.size()) {
                Rebuild(entries, place + 1);
                return;
            }
            Put(Tag(peer), place);
        }
        void Erase(const void* peer, const TEntry* entries)
        {
            const std::uint32_t tag = Tag(peer);
            std::size_t hole = Home(tag);
            for (;; hole = Next(hole)) {
                if (m_cells[hole].place == kNone)
                    return;
                if (m_cells[hole].tag == tag && entries[m_cells[hole].place].peer == peer)
                    break;
            }
            QNCloseProbeHole(m_cells, hole, [](const Cell& cell) { return cell.place == kNone; },
                             [this](const Cell& cell) { return Home(cell.tag); });
        }
        // The peer's entry moves from place from to place to.
        void Renumber(const void* peer, std::uint32_t from, std::uint32_t to)
        {
            const std::uint32_t tag = Tag(peer);
            for (std::size_t i = Home(tag); m_cells[i].place != kNone; i = Next(i))
                if (m_cells[i].place == from) {
                    m_cells[i].place = to;
                    return;
                }
        }

        // Filled from the entries, with cells for expected entries without a rebuild.
        void Make(const TEntry* entries, std::uint32_t size, std::uint32_t expected)
        {
            const std::size_t cells =
                std::bit_ceil(std::max({std::size_t{64}, 2 * std::size_t{size} + 2, 2 * std::size_t{expected}}));
            if (cells > m_cells.size())
                Fill(entries, size, cells);
        }

    private:
        struct Cell {
            std::uint32_t place = kNone;
            std::uint32_t tag = 0;
        };
        static std::uint32_t Tag(const void* peer)
        {
            return static_cast<std::uint32_t>((reinterpret_cast<std::uintptr_t>(peer) * 0x9E3779B97F4A7C15ull) >> 32);
        }
        std::size_t Home(std::uint32_t tag) const { return tag >> m_shift; }
        std::size_t Next(std::size_t i) const { return (i + 1) & (m_cells.size() - 1); }
        void Put(std::uint32_t tag, std::uint32_t place)
        {
            std::size_t i = Home(tag);
            while (m_cells[i].place != kNone)
                i = Next(i);
            m_cells[i] = Cell{place, tag};
        }
        // At least twice the cells, filled at most half (a probe meets a free cell within a few
        // steps), so a set that keeps growing rebuilds once per doubling. A shared style heard
        // by every bar and link of a chart keeps one cell per entry or two, not four.
        void Rebuild(const TEntry* entries, std::uint32_t size)
        {
            Fill(entries, size, std::bit_ceil(std::max<std::size_t>(64, 2 * std::size_t{size} + 2)));
        }
        void Fill(const TEntry* entries, std::uint32_t size, std::size_t cells)
        {
            m_cells.assign(cells, Cell{});
            m_shift = 32 - std::countr_zero(cells);
            for (std::uint32_t i = 0; i < size; ++i)
                Put(Tag(entries[i].peer), i);
        }

        std::vector<Cell> m_cells;
        int m_shift = 0;
    };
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
    bool IsOne() const
    {
        if constexpr (kOneInPlace)
            return (reinterpret_cast<std::uintptr_t>(m_block) & 1u) != 0;
        return false;
    }
    void* OnePeer() const { return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(m_block) & ~std::uintptr_t{1}); }
    void SetOne(const void* peer)
    {
        m_block = reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(peer) | 1u);
    }
    // A block for capacity entries holding the set of one.
    Block* BlockOfOne(std::uint32_t capacity) const
    {
        const TEntry one = Front();
        Block* block = Allocate(capacity, nullptr);
        Entries(block)[0] = one;
        block->size = 1;
        return block;
    }
    const TEntry* FindInBlock(const void* peer) const
    {
        if (!m_block)
            return nullptr;
        const TEntry* entries = Entries(m_block);
        if (m_block->index) {
            const std::uint32_t at = m_block->index->Find(peer, entries);
            return at == Index::kNone ? nullptr : entries + at;
        }
        for (std::uint32_t i = 0; i < m_block->size; ++i)
            if (entries[i].peer == peer)
                return entries + i;
        return nullptr;
    }
    Block* m_block = nullptr;
};
