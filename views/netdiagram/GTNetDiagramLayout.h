#pragma once
// The placing step of the network diagram's layout over a plain graph: nodes 0 .. n-1, each
// with its successors in the order they are visited, and the start nodes in order.
//
// Column: the longest chain of edges from a start node (starts are 0), by one pass in
// topological order. Row: a depth-first walk from each start in turn with a row counter that
// the walk carries: the first visit of a node gives it the counter, siblings take consecutive
// rows (the counter goes up by one after every successor but the last, whether that successor
// was new or not), a node already visited is not walked again, and the next start takes the
// counter plus one. The walk keeps its own stack, so a chain of any length lays out, and it
// never enters a node on its stack: an edge that closes a cycle is left out of the columns
// too, so a cyclic graph still ends. O(nodes + edges).
//
// A node reachable from no start is not placed.

#include <cstdint>
#include <vector>

struct GTNetLayoutGraph {
    std::vector<std::vector<std::uint32_t>> successors; // per node, in visiting order
    std::vector<std::uint32_t> starts;
};

struct GTNetLayoutResult {
    std::vector<double> column;
    std::vector<double> row;
    std::vector<std::uint8_t> placed;
};

GTNetLayoutResult GTNetLayout(const GTNetLayoutGraph& graph);
