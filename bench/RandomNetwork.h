#pragma once
// Random forward links over a row of leaves, the network the scheduling benchmarks share: each
// leaf links to one up to 300 places on, with a random link type, so the graph is acyclic and
// its chains run through phases.

#include "model/GTCalendarUnits.h"
#include "model/GTTask.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

struct RandomLink {
    std::int32_t from;
    std::int32_t to;
    int type;
    bool operator<(const RandomLink& o) const { return from != o.from ? from < o.from : to != o.to ? to < o.to : type < o.type; }
};

// Sorted by predecessor, so that each link's cycle check stays short when they are added.
inline std::vector<RandomLink> RandomForwardLinks(std::int32_t leafCount, std::int64_t count, std::mt19937& random)
{
    std::uniform_int_distribution<std::int32_t> from(0, leafCount - 2);
    std::uniform_int_distribution<std::int32_t> step(1, 300);
    std::uniform_int_distribution<int> type(0, 3);
    std::vector<RandomLink> links;
    links.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int32_t a = from(random);
        links.push_back({a, std::min(leafCount - 1, a + step(random)), type(random)});
    }
    std::sort(links.begin(), links.end());
    return links;
}

// Fills a project of `count` tasks (its summary counted) with phases of nine leaves of one to
// forty hours each, inside the caller's update; answers the leaves in order.
inline std::vector<CGTTask*> AddPhasesOfNine(CGTTask* summary, std::int64_t count, std::mt19937& random)
{
    std::uniform_int_distribution<int> hours(1, 40);
    std::vector<CGTTask*> leaves;
    for (std::int64_t made = 1; made < count;) {
        auto* phase = static_cast<CGTTask*>(summary->InsertChild(-1));
        ++made;
        for (int i = 0; i < 9 && made < count; ++i, ++made) {
            auto* leaf = static_cast<CGTTask*>(phase->InsertChild(-1));
            leaf->SetDurationInUnit(hours(random), GTDurationHours);
            leaves.push_back(leaf);
        }
    }
    return leaves;
}
