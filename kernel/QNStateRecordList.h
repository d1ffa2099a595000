#pragma once
// The snapshot records one state-undo object owns, ascending by snapshot id.
//
// Nearly every object holds one or two records (committed and current, shared after a load),
// so those sit inline, in two words: a loaded object costs no allocation here. A longer
// history (an object edited again and again with its undo steps kept) moves every record to a
// heap block, named by the first word with its lowest bit set (records are at least 2-aligned).

#include "kernel/QNRecordPool.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

class CQNStateUndoObjectData;

template <class TRecord>
class CQNStateRecordListT {
public:
    CQNStateRecordListT() = default;
    CQNStateRecordListT(const CQNStateRecordListT&) = delete;
    CQNStateRecordListT& operator=(const CQNStateRecordListT&) = delete;
    ~CQNStateRecordListT() { clear(); }

    std::size_t size() const
    {
        if (Block* block = Heap())
            return block->count;
        return (m_words[0] != 0) + (m_words[1] != 0);
    }

    // Takes a record whose id is larger than every id held.
    void push_back(std::unique_ptr<TRecord> record)
    {
        const auto word = reinterpret_cast<std::uintptr_t>(record.get());
        Block* block = Heap();
        if (!block) {
            if (m_words[0] == 0) {
                m_words[0] = word;
            } else if (m_words[1] == 0) {
                m_words[1] = word;
            } else {
                block = Allocate(4);
                Records(block)[0] = Inline(0);
                Records(block)[1] = Inline(1);
                block->count = 2;
                SetHeap(block);
            }
        } else if (block->count == block->capacity) {
            Block* grown = Allocate(2 * block->capacity);
            std::copy(Records(block), Records(block) + block->count, Records(grown));
            grown->count = block->count;
            Deallocate(block);
            SetHeap(block = grown);
        }
        if (block)
            Records(block)[block->count++] = record.get();
        record.release();
    }
    // The record with the id, or null.
    TRecord* find(std::int32_t id) const
    {
        if (Block* block = Heap()) {
            TRecord* const* first = Records(block);
            TRecord* const* last = first + block->count;
            TRecord* const* it = std::lower_bound(first, last, id, IdLess);
            return it != last && (*it)->GetSnapshotID() == id ? *it : nullptr;
        }
        for (int i = 0; i < 2; ++i)
            if (TRecord* record = Inline(i); record && record->GetSnapshotID() == id)
                return record;
        return nullptr;
    }
    // Deletes the record with the id, if held.
    void erase(std::int32_t id)
    {
        TRecord* record = nullptr;
        if (Block* block = Heap()) {
            TRecord** first = Records(block);
            TRecord** last = first + block->count;
            TRecord** it = std::lower_bound(first, last, id, IdLess);
            if (it == last || (*it)->GetSnapshotID() != id)
                return;
            record = *it;
            std::move(it + 1, last, it);
            --block->count;
        } else if (Inline(0) && Inline(0)->GetSnapshotID() == id) {
            record = Inline(0);
            m_words[0] = m_words[1]; // the later id stays second
            m_words[1] = 0;
        } else if (Inline(1) && Inline(1)->GetSnapshotID() == id) {
            record = Inline(1);
            m_words[1] = 0;
        } else {
            return;
        }
        delete record;
    }
    void clear()
    {
        if (Block* block = Heap()) {
            for (std::uint32_t i = 0; i < block->count; ++i)
                delete Records(block)[i];
            Deallocate(block);
        } else {
            delete Inline(0);
            delete Inline(1);
        }
        m_words[0] = m_words[1] = 0;
    }

private:
    // Followed by room for capacity records.
    struct Block {
        std::uint32_t count;
        std::uint32_t capacity;
    };
    static_assert(sizeof(Block) % alignof(TRecord*) == 0);

    static bool IdLess(const TRecord* r, std::int32_t v) { return r->GetSnapshotID() < v; }
    static Block* Allocate(std::uint32_t capacity)
    {
        void* raw = CQNRecordPool::Allocate(BlockBytes(capacity));
        Block* block = static_cast<Block*>(raw);
        block->count = 0;
        block->capacity = capacity;
        return block;
    }
    static void Deallocate(Block* block) { CQNRecordPool::Free(block, BlockBytes(block->capacity)); }
    static std::size_t BlockBytes(std::uint32_t capacity) { return sizeof(Block) + capacity * sizeof(TRecord*); }
    static TRecord** Records(Block* block) { return reinterpret_cast<TRecord**>(block + 1); }
    Block* Heap() const { return m_words[0] & 1 ? reinterpret_cast<Block*>(m_words[0] & ~std::uintptr_t{1}) : nullptr; }
    void SetHeap(Block* block)
    {
        m_words[0] = reinterpret_cast<std::uintptr_t>(block) | 1;
        m_words[1] = 0;
    }
    TRecord* Inline(int i) const { return reinterpret_cast<TRecord*>(m_words[i]); }

    // Inline: up to two records, the smaller id first, 0 for none. Heap: the block | 1.
    std::uintptr_t m_words[2] = {0, 0};
};

using CQNStateRecordList = CQNStateRecordListT<CQNStateUndoObjectData>;
