/*
 * Works in two passes over the same graph. The depth-first walk sets the rows and marks in kept
 * the edges that close no cycle, counting them per target in indegree. The second pass uses up
 * those counts to find the columns, so it can only run after the whole walk. Starts and successors
 * outside 0 .. n-1 are passed over.
 */
#include "views/netdiagram/GTNetDiagramLayout.h"

#include <algorithm>
#include <utility>

GTNetLayoutResult GTNetLayout(const GTNetLayoutGraph& graph)
{
    const std::size_t n = graph.successors.size();
    GTNetLayoutResult out;
    out.column.assign(n, 0.0);
    out.row.assign(n, 0.0);
    out.placed.assign(n, 0);

    // Rows, and the edges that stay for the columns (those that close no cycle).
    enum : std::uint8_t { kNew = 0, kOnStack = 1, kDone = 2 };
    std::vector<std::uint8_t> state(n, kNew);
    std::vector<std::vector<std::uint8_t>> kept(n);
    std::vector<std::uint32_t> indegree(n, 0);
    struct Frame {
        std::uint32_t node;
        std::size_t next;
    };
    std::vector<Frame> stack;
    double r = 0.0;
    for (std::uint32_t start : graph.starts) {
        if (start < n && state[start] == kNew) {
            state[start] = kOnStack;
            out.row[start] = r;
            out.placed[start] = 1;
            kept[start].assign(graph.successors[start].size(), 0);
            stack.push_back({start, 0});
        }
        // For 0 -> {1, 2}, 1 -> {3}, 2 -> {3} with start 0: nodes 0, 1 and 3 take row 0, node 2
        // takes row 1, and the second way into 3 only adds an edge.
        while (!stack.empty()) {
            // The push_back that ends this loop body may move the frames, so top must not be used
            // after it.
            Frame& top = stack.back();
            const std::vector<std::uint32_t>& succ = graph.successors[top.node];
            if (top.next > 0 && top.next < succ.size())
                r += 1.0; // the previous sibling is done; the next one starts below it
            if (top.next == succ.size()) {
                state[top.node] = kDone;
                stack.pop_back();
                continue;
            }
            const std::size_t i = top.next++;
            const std::uint32_t s = succ[i];
            if (s >= n || state[s] == kOnStack)
                continue; // closes a cycle
            kept[top.node][i] = 1;
            ++indegree[s];
            if (state[s] == kDone)
                continue;
            state[s] = kOnStack;
            out.row[s] = r;
            out.placed[s] = 1;
            kept[s].assign(graph.successors[s].size(), 0);
            stack.push_back({s, 0});
        }
        r += 1.0;
    }

    // Columns: longest chain, in topological order of the kept edges.
    std::vector<std::uint32_t> ready;
    // A start that another start leads to has a kept edge into it, so it waits and ends up right
    // of column 0.
    for (std::uint32_t v = 0; v < n; ++v)
        if (out.placed[v] && indegree[v] == 0)
            ready.push_back(v);
    while (!ready.empty()) {
        const std::uint32_t u = ready.back();
        ready.pop_back();
        const std::vector<std::uint32_t>& succ = graph.successors[u];
        for (std::size_t i = 0; i < succ.size(); ++i) {
            if (!kept[u][i])
                continue;
            const std::uint32_t s = succ[i];
            // u became ready only after its last incoming edge, so its column is final here. In
            // the example above, 3 gets column 2.
            out.column[s] = std::max(out.column[s], out.column[u] + 1.0);
            if (--indegree[s] == 0)
                ready.push_back(s);
        }
    }
    return out;
}
