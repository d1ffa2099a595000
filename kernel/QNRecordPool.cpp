#include "kernel/QNRecordPool.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <new>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr std::size_t kStep = 16;
static_assert(kStep >= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
constexpr std::size_t kSizes = CQNRecordPool::kMaxSize / kStep;

// A free place holds the next free place of its chunk.
struct FreePlace {
    FreePlace* next;
};

// The head of a chunk; the places follow it. A chunk with free places that is not being
// filled sits in its size's list, so that those places are found again.
struct Chunk {
    FreePlace* free;
    std::size_t used; // bytes cut so far, head included
    std::size_t live;
    std::size_t size; // of each place
    Chunk* prev;
    Chunk* next;
    bool listed;
};

constexpr std::size_t kHead = (sizeof(Chunk) + kStep - 1) & ~(kStep - 1);
constexpr std::align_val_t kChunkAlign{CQNRecordPool::kChunkSize};
static_assert((CQNRecordPool::kChunkSize & (CQNRecordPool::kChunkSize - 1)) == 0);

struct Size {
    Chunk* filling = nullptr;
    Chunk* withRoom = nullptr; // chunks with free places, newest first
};

std::array<Size, kSizes> g_sizes;
std::size_t g_chunks = 0;

Chunk* ChunkOf(void* memory)
{
    return reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(memory) & ~(CQNRecordPool::kChunkSize - 1));
}

bool IsFull(const Chunk& chunk)
{
    return !chunk.free && chunk.used + chunk.size > CQNRecordPool::kChunkSize;
}

void Link(Size& size, Chunk* chunk)
{
    chunk->prev = nullptr;
    chunk->next = size.withRoom;
    if (size.withRoom)
        size.withRoom->prev = chunk;
    size.withRoom = chunk;
    chunk->listed = true;
}

void Unlink(Size& size, Chunk* chunk)
{
    (chunk->prev ? chunk->prev->next : size.withRoom) = chunk->next;
    if (chunk->next)
        chunk->next->prev = chunk->prev;
    chunk->listed = false;
}

// Chunks are cut from slabs that stay with the pool: an empty chunk waits in the spare list
// for the next size that needs one, its pages still mapped, so the records of the next large
// edit after a cleared history land in memory already touched. A chunk asked of the heap on
// its own would take a mapping of its own, and each return would give its pages back.
constexpr std::size_t kSlabChunks = 8;
struct SpareChunk {
    SpareChunk* next;
};
SpareChunk* g_spare = nullptr;
std::size_t g_spareCount = 0;
std::vector<char*> g_slabs; // ascending by address
int g_users = 0;
// Written by the kernel's thread only; relaxed, so that a sampler may read them.
std::atomic<std::size_t> g_slabBytes{0};
std::atomic<std::size_t> g_liveBytes{0};

void Add(std::atomic<std::size_t>& counter, std::size_t bytes)
{
    counter.store(counter.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
}

Chunk* NewChunk(std::size_t placeSize)
{
    if (!g_spare) {
        auto* slab = static_cast<char*>(::operator new(kSlabChunks * CQNRecordPool::kChunkSize, kChunkAlign));
        g_slabs.insert(std::upper_bound(g_slabs.begin(), g_slabs.end(), slab), slab);
        Add(g_slabBytes, kSlabChunks * CQNRecordPool::kChunkSize);
        for (std::size_t i = kSlabChunks; i-- > 0;)
            g_spare = new (slab + i * CQNRecordPool::kChunkSize) SpareChunk{g_spare};
        g_spareCount += kSlabChunks;
    }
    void* memory = g_spare;
    g_spare = g_spare->next;
    --g_spareCount;
    ++g_chunks;
    return new (memory) Chunk{nullptr, kHead, 0, placeSize, nullptr, nullptr, false};
}

void DropChunk(Chunk* chunk)
{
    --g_chunks;
    g_spare = new (chunk) SpareChunk{g_spare};
    ++g_spareCount;
}

// The spare chunks of slabs wholly spare go back to the heap with their slabs.
void ReleaseSpareSlabs()
{
    std::vector<char*> spare;
    spare.reserve(g_spareCount);
    for (SpareChunk* chunk = g_spare; chunk; chunk = chunk->next)
        spare.push_back(reinterpret_cast<char*>(chunk));
    std::sort(spare.begin(), spare.end());
    constexpr std::size_t kSlabBytes = kSlabChunks * CQNRecordPool::kChunkSize;
    // Every allocation before the first slab goes, so that running out of memory leaves all as it was.
    std::vector<char*> kept;
    kept.reserve(spare.size());
    std::vector<char*> keptSlabs;
    keptSlabs.reserve(g_slabs.size());
    auto next = spare.begin();
    for (char* slab : g_slabs) {
        const auto first = next;
        while (next != spare.end() && *next < slab + kSlabBytes)
            ++next;
        if (static_cast<std::size_t>(next - first) == kSlabChunks) {
            ::operator delete(slab, kChunkAlign);
            Add(g_slabBytes, 0 - kSlabBytes);
        } else {
            kept.insert(kept.end(), first, next);
            keptSlabs.push_back(slab);
        }
    }
    g_slabs = std::move(keptSlabs);
    g_spare = nullptr;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        g_spare = new (*it) SpareChunk{g_spare};
    g_spareCount = kept.size();
}

} // namespace

void* CQNRecordPool::Allocate(std::size_t size)
{
    if (!IsPooling() || size == 0 || size > kMaxSize)
        return ::operator new(size);
    const std::size_t index = (size - 1) / kStep;
    Size& pool = g_sizes[index];
    Chunk* chunk = pool.filling;
    if (!chunk || IsFull(*chunk)) {
        // A full chunk leaves no trace: the first place freed in it lists it again.
        if ((chunk = pool.withRoom))
            Unlink(pool, chunk);
        else
            chunk = NewChunk((index + 1) * kStep);
        pool.filling = chunk;
    }
    void* memory;
    if (FreePlace* place = chunk->free) {
        chunk->free = place->next;
        memory = place;
    } else {
        memory = reinterpret_cast<char*>(chunk) + chunk->used;
        chunk->used += chunk->size;
    }
    ++chunk->live;
    Add(g_liveBytes, chunk->size);
    return memory;
}

void CQNRecordPool::Free(void* memory, std::size_t size) noexcept
{
    if (!memory)
        return;
    if (!IsPooling() || size == 0 || size > kMaxSize) {
        ::operator delete(memory);
        return;
    }
    Chunk* chunk = ChunkOf(memory);
    Size& pool = g_sizes[(chunk->size - 1) / kStep];
    auto* place = static_cast<FreePlace*>(memory);
    place->next = chunk->free;
    chunk->free = place;
    --chunk->live;
    Add(g_liveBytes, 0 - chunk->size);
    if (chunk == pool.filling)
        return;
    if (chunk->live == 0) {
        if (chunk->listed)
            Unlink(pool, chunk);
        DropChunk(chunk);
    } else if (!chunk->listed) {
        Link(pool, chunk);
    }
}

std::size_t CQNRecordPool::GetChunkCount() noexcept
{
    return g_chunks;
}

std::size_t CQNRecordPool::GetSpareChunkCount() noexcept
{
    return g_spareCount;
}

void CQNRecordPool::Release() noexcept
{
    if (IsPooling()) {
        // A size's chunk being filled goes too once it holds no record.
        for (Size& pool : g_sizes)
            if (Chunk* chunk = pool.filling; chunk && chunk->live == 0) {
                pool.filling = nullptr;
                DropChunk(chunk);
            }
        try {
            ReleaseSpareSlabs();
        } catch (const std::bad_alloc&) {
            return; // the slabs stay until the next release
        }
    }
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

CQNRecordPoolUser::CQNRecordPoolUser() noexcept
{
    ++g_users;
}

CQNRecordPoolUser::~CQNRecordPoolUser()
{
    if (--g_users == 0)
        CQNRecordPool::Release();
}

std::size_t CQNRecordPool::GetIdleBytes() noexcept
{
    const std::size_t live = g_liveBytes.load(std::memory_order_relaxed);
    const std::size_t held = g_slabBytes.load(std::memory_order_relaxed);
    return held > live ? held - live : 0;
}
