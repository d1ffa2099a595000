#pragma once
// Erasure by backward shift for the flat key tables (open addressing, linear probing, a
// power-of-two number of cells): with no tombstones a lookup still stops at the first empty
// cell however many erasures came before.

#include <cstddef>
#include <vector>

// Empties the cell at hole and moves back each later cell of its run whose home does not lie
// between the hole and it (cyclically), so every cell stays reachable from its home.
// empty(cell): the cell is free; home(cell): where the cell's probe starts.
template <class Cell, class Empty, class Home>
void QNCloseProbeHole(std::vector<Cell>& cells, std::size_t hole, Empty empty, Home home)
{
    const std::size_t mask = cells.size() - 1;
    for (std::size_t i = (hole + 1) & mask; !empty(cells[i]); i = (i + 1) & mask) {
        const std::size_t h = home(cells[i]);
        const bool stays = hole < i ? hole < h && h <= i : hole < h || h <= i;
        if (!stays) {
            cells[hole] = cells[i];
            hole = i;
        }
    }
    cells[hole] = Cell{};
}
