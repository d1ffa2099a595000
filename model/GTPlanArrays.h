#pragma once
// Growth of arrays as long as the plan (a slot per task, per link or per rank) that grow a
// task or a link at a time: where one must move it takes an eighth more room, not twice its
// length. Doubled, the first task made after an open kept room for as many again.

#include <cstddef>
#include <vector>

inline std::size_t GTGrownRoom(std::size_t count)
{
    return count + count / 8 + 16;
}

// Room for one more element, an eighth more where it must move.
template <class T>
void GTRoomForOneMore(std::vector<T>& list)
{
    if (list.size() == list.capacity())
        list.reserve(GTGrownRoom(list.size()));
}

// Resized to n, with an eighth more room where it must move; exactly n when it was empty, as
// at an open.
template <class T, class... Value>
void GTGrowTo(std::vector<T>& list, std::size_t n, const Value&... value)
{
    if (n > list.capacity() && !list.empty())
        list.reserve(GTGrownRoom(n));
    list.resize(n, value...);
}
