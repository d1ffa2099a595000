#pragma once
// Memory of snapshot records and of the blocks that list them. A large edit copies a record
// for every object it writes into the undo history, and a cleared history deletes as many:
// from the general heap each such allocation searched its free lists and each new one landed
// in a fresh page. Here each size (16-byte steps up to kMaxSize) is cut from chunks of
// kChunkSize bytes, aligned to their size so that a record's address gives its chunk. A freed
// record's place serves the next record of its size. A chunk whose last record goes (except
// the one each size is being filled from) becomes a spare for any size: chunks are cut from
// slabs the pool keeps while a workspace is open, so it holds at most what the records held at
// their most; when the last workspace closes, the slabs no record uses go back to the system.
//
// Records are made and deleted on the kernel's thread, one thread at a time, as the kernel
// objects that own them. Larger sizes, and every size in a build with the address sanitizer
// (which must see each record's lifetime), come from the global heap.

#include "kernel/QNAddressSanitizer.h"

#include <cstddef>

class CQNRecordPool {
public:
    static constexpr std::size_t kChunkSize = 64 * 1024;
    static constexpr std::size_t kMaxSize = 512;

    // As the global operator new and delete; Free takes the size Allocate was given.
    static void* Allocate(std::size_t size);
    static void Free(void* memory, std::size_t size) noexcept;

    static constexpr bool IsPooling() { return QN_ADDRESS_SANITIZER == 0; }
    // Chunks held by the process now.
    static std::size_t GetChunkCount() noexcept;
    // Bytes the pool holds from the heap that no record uses (spare chunks, freed places,
    // chunk heads and what is not cut yet): the heap counts them as in use, as it does not
    // its own free lists. Safe to read from another thread, if not exact there.
    static std::size_t GetIdleBytes() noexcept;
    // Chunks that hold no record, waiting for the next size that needs one.
    static std::size_t GetSpareChunkCount() noexcept;

    // Gives back to the heap every slab none of whose chunks holds a record, and the heap then
    // gives its free pages back to the system.
    static void Release() noexcept;
};

// A workspace while it uses the pool: when the last one goes, the pool is released (a closed
// plan would otherwise leave its undo history's memory idle in the process).
class CQNRecordPoolUser {
public:
    CQNRecordPoolUser() noexcept;
    ~CQNRecordPoolUser();
    CQNRecordPoolUser(const CQNRecordPoolUser&) = delete;
    CQNRecordPoolUser& operator=(const CQNRecordPoolUser&) = delete;
};
