#pragma once
// The snapshot records one state-undo object owns, ascending by snapshot id.
//
// Nearly every object holds one or two records (committed and current, shared after a load),
// so those sit inline: a loaded object costs no allocation here. A longer history (an object
// edited again and again with its undo steps kept) moves every record to a heap array.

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

    std::size_t size() const { return m_count; }

    // Takes a record whose id is larger than every id held.
    void push_back(std::unique_ptr<TRecord> record)
    {
        if (m_count == Capacity()) {
            const std::uint32_t capacity = 2 * m_count;
            auto** heap = new TRecord*[capacity];
            std::copy(Data(), Data() + m_count, heap);
            if (m_capacity)
                delete[] m_heap;
            m_heap = heap;
            m_capacity = capacity;
        }
        Data()[m_count++] = record.release();
    }
    // The record with the id, or null.
    TRecord* find(std::int32_t id) const
    {
        TRecord* const* first = Data();
        TRecord* const* last = first + m_count;
        TRecord* const* it = std::lower_bound(first, last, id, [](const TRecord* r, std::int32_t v) {
            return r->GetSnapshotID() < v;
        });
        return it != last && (*it)->GetSnapshotID() == id ? *it : nullptr;
    }
    // Deletes the record with the id, if held.
    void erase(std::int32_t id)
    {
        TRecord** first = Data();
        TRecord** last = first + m_count;
        TRecord** it = std::lower_bound(first, last, id, [](const TRecord* r, std::int32_t v) {
            return r->GetSnapshotID() < v;
        });
        if (it == last || (*it)->GetSnapshotID() != id)
            return;
        TRecord* record = *it;
        std::move(it + 1, last, it);
        --m_count;
        delete record;
    }
    void clear()
    {
        TRecord** first = Data();
        for (std::uint32_t i = 0; i < m_count; ++i)
            delete first[i];
        if (m_capacity)
            delete[] m_heap;
        m_inline[0] = m_inline[1] = nullptr;
        m_count = 0;
        m_capacity = 0;
    }

private:
    static constexpr std::uint32_t kInline = 2;

    std::uint32_t Capacity() const { return m_capacity ? m_capacity : kInline; }
    TRecord** Data() { return m_capacity ? m_heap : m_inline; }
    TRecord* const* Data() const { return m_capacity ? m_heap : m_inline; }

    union {
        TRecord* m_inline[kInline] = {};
        TRecord** m_heap; // once more than kInline were held at once
    };
    std::uint32_t m_count = 0;
    std::uint32_t m_capacity = 0; // of m_heap; 0 while the records sit inline
};

using CQNStateRecordList = CQNStateRecordListT<CQNStateUndoObjectData>;
