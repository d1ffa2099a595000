#pragma once
// One step of the random tests of a small list type against a plain vector: list i is moved
// into list j (by assignment or through a moved-to temporary, at random) and left empty, as a
// table that grows moves its lists. The expected vectors follow.

#include <cstddef>
#include <random>
#include <utility>
#include <vector>

template <class List, class Plain>
void MoveListInto(std::vector<List>& lists, std::vector<Plain>& expected, std::size_t i, std::size_t j, std::mt19937& random)
{
    if (j == i)
        return;
    if (random() % 2) {
        lists[j] = std::move(lists[i]);
    } else {
        List moved(std::move(lists[i]));
        lists[j] = std::move(moved);
    }
    expected[j] = std::move(expected[i]);
    lists[i] = List();
    expected[i].clear();
}
