// The network diagram's placing step against the plain recursive walk it replaces, on small
// random graphs, and on the graphs that walk could not finish: a cycle and a long chain.

#include "views/netdiagram/GTNetDiagramLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

// The recursive walk: the first visit of a node sets its row, siblings take consecutive rows
// from the counter it carries, and a visit with a larger column raises the node's column and
// passes it on to its successors (touching no row). A node on the walk's own path is not
// entered again, so a cycle ends here too.
struct Reference {
    const GTNetLayoutGraph& g;
    GTNetLayoutResult out;
    std::vector<bool> rowSet, onPath;

    explicit Reference(const GTNetLayoutGraph& graph) : g(graph)
    {
        const std::size_t n = g.successors.size();
        out.column.assign(n, 0.0);
        out.row.assign(n, 0.0);
        out.placed.assign(n, 0);
        rowSet.assign(n, false);
        onPath.assign(n, false);
        double r = 0.0;
        for (std::uint32_t s : g.starts) {
            Place(s, 0.0, r);
            r += 1.0;
        }
    }

    void Place(std::uint32_t u, double c, double& r)
    {
        if (onPath[u] || (out.placed[u] && out.column[u] >= c))
            return;
        const bool again = out.placed[u] != 0;
        out.column[u] = again ? std::max(out.column[u], c) : c;
        out.placed[u] = 1;
        if (!rowSet[u]) {
            out.row[u] = r;
            rowSet[u] = true;
        }
        onPath[u] = true;
        const auto& succ = g.successors[u];
        for (std::size_t i = 0; i < succ.size(); ++i) {
            if (again) {
                double unused = 0.0;
                Place(succ[i], c + 1.0, unused);
                continue;
            }
            Place(succ[i], c + 1.0, r);
            if (i + 1 < succ.size())
                r += 1.0;
        }
        onPath[u] = false;
    }
};

// n nodes; each edge joins a random pair, from the lower to the higher rank of a random
// order unless cycles are allowed; successors in random order; starts: the nodes nothing
// enters, in random order, and now and then another node.
GTNetLayoutGraph RandomGraph(std::mt19937& rng, bool cycles)
{
    const std::uint32_t n = std::uniform_int_distribution<std::uint32_t>(1, 12)(rng);
    std::vector<std::uint32_t> rank(n);
    std::iota(rank.begin(), rank.end(), 0u);
    std::shuffle(rank.begin(), rank.end(), rng);
    GTNetLayoutGraph g;
    g.successors.resize(n);
    std::vector<bool> entered(n, false);
    const std::uint32_t edges = std::uniform_int_distribution<std::uint32_t>(0, 2 * n)(rng);
    std::uniform_int_distribution<std::uint32_t> pick(0, n - 1);
    for (std::uint32_t e = 0; e < edges; ++e) {
        std::uint32_t a = pick(rng);
        std::uint32_t b = pick(rng);
        if (a == b)
            continue;
        if (!cycles && rank[a] > rank[b])
            std::swap(a, b);
        if (std::find(g.successors[a].begin(), g.successors[a].end(), b) != g.successors[a].end())
            continue;
        g.successors[a].push_back(b);
        entered[b] = true;
    }
    for (std::uint32_t v = 0; v < n; ++v)
        if (!entered[v] || pick(rng) == 0)
            g.starts.push_back(v);
    std::shuffle(g.starts.begin(), g.starts.end(), rng);
    return g;
}

} // namespace

TEST(NetDiagramLayout, MatchesTheRecursiveWalkOnRandomGraphs)
{
    std::mt19937 rng(20261215);
    for (int round = 0; round < 3000; ++round) {
        const bool cycles = round % 3 == 2;
        const GTNetLayoutGraph g = RandomGraph(rng, cycles);
        const Reference ref(g);
        const GTNetLayoutResult got = GTNetLayout(g);
        ASSERT_EQ(got.placed, ref.out.placed) << "round " << round;
        for (std::size_t v = 0; v < g.successors.size(); ++v) {
            if (!got.placed[v])
                continue;
            ASSERT_EQ(got.row[v], ref.out.row[v]) << "round " << round << " node " << v;
            // With a cycle the column depends on where the walk broke it: only its ends.
            if (!cycles) {
                ASSERT_EQ(got.column[v], ref.out.column[v]) << "round " << round << " node " << v;
            }
        }
    }
}

TEST(NetDiagramLayout, ACycleEndsWithEveryNodePlaced)
{
    // 0 -> 1 -> 2 -> 0 and 2 -> 3.
    GTNetLayoutGraph g;
    g.successors = {{1}, {2}, {0, 3}, {}};
    g.starts = {0};
    const GTNetLayoutResult got = GTNetLayout(g);
    EXPECT_EQ(got.placed, (std::vector<std::uint8_t>{1, 1, 1, 1}));
    EXPECT_EQ(got.column, (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(got.row, (std::vector<double>{0, 0, 0, 1}));
}

TEST(NetDiagramLayout, AChainOfAHundredThousandLaysOut)
{
    constexpr std::uint32_t n = 100000;
    GTNetLayoutGraph g;
    g.successors.resize(n);
    for (std::uint32_t v = 0; v + 1 < n; ++v)
        g.successors[v].push_back(v + 1);
    g.starts = {0};
    const GTNetLayoutResult got = GTNetLayout(g);
    EXPECT_EQ(got.column[n - 1], n - 1.0);
    EXPECT_EQ(got.row[n - 1], 0.0);
}
