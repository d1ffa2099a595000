#pragma once
// Process-wide numbers for what every object of a kernel points at (its context, its undo
// manager). Each grid cell, drawing and model object keeps the 32-bit number in room its
// layout leaves free instead of an 8-byte pointer: that takes a size class of the allocator
// off most kernel objects.
//
//     class CHolder { CQNHandleT<CHolder> m_handle{this}; };   // numbered for its lifetime
//     CHolder* holder = CQNHandleRegistryT<CHolder>::Get(number);
//
// Number 0 is none; a number given back is handed out again. Get takes no lock: entries sit
// in chunks that never move, and an object only looks up the number of a holder that
// outlives it. Take and Release lock.

#include "kernel/QNAssert.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

template <class T>
class CQNHandleRegistryT {
public:
    static T* Get(std::uint32_t number)
    {
        const Chunk* chunk = s_chunks[number >> kChunkBits].load(std::memory_order_acquire);
        return chunk ? chunk->entries[number & kChunkMask].load(std::memory_order_acquire) : nullptr;
    }

    // 0 once every number is taken (four million holders at once).
    static std::uint32_t Take(T* holder)
    {
        std::lock_guard lock(s_mutex);
        if (!s_free)
            s_free = new std::vector<std::uint32_t>(); // never freed: holders may outlive static destruction
        std::uint32_t number;
        if (!s_free->empty()) {
            number = s_free->back();
            s_free->pop_back();
        } else {
            if (!QN_ASSERT(s_next < kChunks << kChunkBits))
                return 0;
            number = s_next++;
        }
        std::atomic<Chunk*>& slot = s_chunks[number >> kChunkBits];
        Chunk* chunk = slot.load(std::memory_order_relaxed);
        if (!chunk) {
            chunk = new Chunk();
            slot.store(chunk, std::memory_order_release);
        }
        chunk->entries[number & kChunkMask].store(holder, std::memory_order_release);
        return number;
    }
    static void Release(std::uint32_t number)
    {
        if (number == 0)
            return;
        std::lock_guard lock(s_mutex);
        s_chunks[number >> kChunkBits].load(std::memory_order_relaxed)->entries[number & kChunkMask].store(
            nullptr, std::memory_order_release);
        s_free->push_back(number);
    }

private:
    static constexpr unsigned kChunkBits = 10;
    static constexpr std::uint32_t kChunkMask = (1u << kChunkBits) - 1;
    static constexpr std::uint32_t kChunks = 4096;
    struct Chunk {
        std::atomic<T*> entries[std::size_t{1} << kChunkBits] = {};
    };
    // Constant-initialised, so a lookup needs no guard and static holders may use them.
    static inline std::atomic<Chunk*> s_chunks[kChunks] = {};
    static inline std::mutex s_mutex;
    static inline std::vector<std::uint32_t>* s_free = nullptr;
    static inline std::uint32_t s_next = 1;
};

// A holder's number, taken when the holder is made and given back when it is destroyed.
template <class T>
class CQNHandleT {
public:
    explicit CQNHandleT(T* holder) : m_number(CQNHandleRegistryT<T>::Take(holder)) {}
    CQNHandleT(const CQNHandleT&) = delete;
    CQNHandleT& operator=(const CQNHandleT&) = delete;
    ~CQNHandleT() { CQNHandleRegistryT<T>::Release(m_number); }

    std::uint32_t Get() const { return m_number; }

private:
    std::uint32_t m_number;
};
