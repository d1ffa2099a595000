#pragma once
// Memory of the kernel's change events. An edit of a large plan posts tens of thousands of
// small events (and a clone of each for the view side) and deletes them together when its
// dispatch ends. They are cut one after the other from blocks of kBlockSize bytes; a block
// goes back to the heap when its last event is deleted, and the block still being filled
// starts over from its beginning instead, ready for the next update. An event kept for long
// holds only its own block.
//
// An event is made and deleted on one thread at a time (the kernel's); each thread fills its
// own block, and an event may outlive the thread that made it. Larger sizes, and every size in
// a build with the address sanitizer (which must see each event's lifetime), come from the
// global heap.

#include "kernel/QNAddressSanitizer.h"

#include <cstddef>

class CQNEventArena {
public:
    static constexpr std::size_t kBlockSize = 64 * 1024;
    static constexpr std::size_t kMaxSize = 256;

    // As the global operator new and delete; Free takes the size Allocate was given.
    static void* Allocate(std::size_t size);
    static void Free(void* memory, std::size_t size) noexcept;

    static constexpr bool IsPooling() { return QN_ADDRESS_SANITIZER == 0; }
    // Blocks held by the process now.
    static std::size_t GetBlockCount() noexcept;
};
