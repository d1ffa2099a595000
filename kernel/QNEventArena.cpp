#include "kernel/QNEventArena.h"

#include <atomic>
#include <cstdint>
#include <new>

namespace {

// The head of a block; the events follow it. A block is aligned to its size, so an event's
// address gives its block.
struct Block {
    std::size_t used; // bytes from the block's start, head included
    std::size_t live; // events not yet deleted
    bool filling;     // a thread's block that new events come from
};

constexpr std::size_t kAlign = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
constexpr std::size_t RoundUp(std::size_t n)
{
    return (n + kAlign - 1) & ~(kAlign - 1);
}
constexpr std::size_t kHead = RoundUp(sizeof(Block));
constexpr std::align_val_t kBlockAlign{CQNEventArena::kBlockSize};
static_assert((CQNEventArena::kBlockSize & (CQNEventArena::kBlockSize - 1)) == 0);
static_assert(kHead + RoundUp(CQNEventArena::kMaxSize) <= CQNEventArena::kBlockSize);

std::atomic<std::size_t> g_blocks{0};
thread_local Block* t_filling = nullptr;
thread_local bool t_ended = false; // trivially destroyed: still readable while the thread ends

Block* NewBlock()
{
    auto* block = static_cast<Block*>(::operator new(CQNEventArena::kBlockSize, kBlockAlign));
    g_blocks.fetch_add(1, std::memory_order_relaxed);
    block->used = kHead;
    block->live = 0;
    block->filling = false;
    return block;
}

void DropBlock(Block* block) noexcept
{
    g_blocks.fetch_sub(1, std::memory_order_relaxed);
    ::operator delete(block, kBlockAlign);
}

// A block no thread fills any more goes with its last event.
void Retire(Block* block) noexcept
{
    block->filling = false;
    if (block->live == 0)
        DropBlock(block);
}

// Retires the thread's block when the thread ends; events made after that (while objects of
// static duration are destroyed) get a block each.
struct ThreadEnd {
    bool armed = false;
    ~ThreadEnd()
    {
        t_ended = true;
        if (Block* block = t_filling) {
            t_filling = nullptr;
            Retire(block);
        }
    }
};
thread_local ThreadEnd t_threadEnd;

} // namespace

void* CQNEventArena::Allocate(std::size_t size)
{
    if (!IsPooling() || size > kMaxSize)
        return ::operator new(size);
    size = RoundUp(size);
    Block* block = t_filling;
    if (!block || block->used + size > kBlockSize) {
        block = NewBlock();
        if (!t_ended) {
            if (t_filling)
                Retire(t_filling);
            else
                t_threadEnd.armed = true;
            block->filling = true;
            t_filling = block;
        }
    }
    void* memory = reinterpret_cast<char*>(block) + block->used;
    block->used += size;
    ++block->live;
    return memory;
}

void CQNEventArena::Free(void* memory, std::size_t size) noexcept
{
    if (!memory)
        return;
    if (!IsPooling() || size > kMaxSize) {
        ::operator delete(memory);
        return;
    }
    auto* block = reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(memory) & ~(kBlockSize - 1));
    if (--block->live != 0)
        return;
    if (block->filling)
        block->used = kHead;
    else
        DropBlock(block);
}

std::size_t CQNEventArena::GetBlockCount() noexcept
{
    return g_blocks.load(std::memory_order_relaxed);
}
