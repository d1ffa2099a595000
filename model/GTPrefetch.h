#pragma once
// Cache prefetches for passes over many model objects (tasks, links) in an order their memory
// does not follow: at 100,000 tasks each object, and then its record, is a cache miss of its
// own. A pass asks for an object some steps ahead and for its record (whose address only the
// object knows) a few steps later, when the object has arrived.
//
//     for (std::size_t i = 0; i < tasks.size(); ++i) {
//         GTPrefetchAhead(i, tasks.size(), [&](std::size_t j) { return tasks[j]; });
//         ... tasks[i] ...
//     }

#include "kernel/QNStateUndoObject.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

inline constexpr std::size_t kGTPrefetchAhead = 8;

// The object's first line (its type) and its undo part (record pointers, deleted mark).
template <class T>
void GTPrefetchObject(const T* object)
{
    if (!object)
        return;
    __builtin_prefetch(object);
    __builtin_prefetch(static_cast<const CQNStateUndoObject*>(object));
}

// The first lines of the object's current record (a task's dates and results lie there).
template <class T>
void GTPrefetchRecord(const T* object)
{
    const CQNStateUndoObjectData* record =
        object ? static_cast<const CQNStateUndoObject*>(object)->GetCurrentRecord() : nullptr;
    if (!record)
        return;
    const auto* bytes = reinterpret_cast<const char*>(record);
    for (std::size_t line = 0; line < 5; ++line)
        __builtin_prefetch(bytes + 64 * line);
}

// At step i of a pass over n objects, where at(j) answers the j-th: the object some steps
// ahead, and the record of one nearer, whose object has arrived by then.
template <class TAt>
void GTPrefetchAhead(std::size_t i, std::size_t n, TAt&& at)
{
    if (i + 2 * kGTPrefetchAhead < n)
        GTPrefetchObject(at(i + 2 * kGTPrefetchAhead));
    if (i + kGTPrefetchAhead < n)
        GTPrefetchRecord(at(i + kGTPrefetchAhead));
}

// The steps 0 .. n - 1 of a pass ordered by the address at(i) answers. A pass whose steps do
// not depend on each other walks a batch's objects forwards through memory that way, where
// the batch's own order sends each step to lines of its own.
template <class TAt>
std::vector<std::uint32_t> GTOrderByAddress(std::size_t n, TAt&& at)
{
    std::vector<std::pair<std::uintptr_t, std::uint32_t>> keyed(n);
    for (std::size_t i = 0; i < n; ++i)
        keyed[i] = {reinterpret_cast<std::uintptr_t>(at(i)), static_cast<std::uint32_t>(i)};
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = keyed[i].second;
    return order;
}
