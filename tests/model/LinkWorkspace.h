#pragma once
// A workspace for link and graph tests: P1 { A { A1, A2 }, B, C, D }, P2 { X }, with the link,
// dependency and cycle-check faces at hand, and the graph as names for comparisons.

#include "tests/model/ModelKernel.h"

#include "model/GTDependencyManager.h"
#include "model/GTLinkCycleChecker.h"
#include "model/GTLinkManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

struct LinkWorkspace : ModelKernel {
    CGTProject* p1 = nullptr;
    CGTProject* p2 = nullptr;
    CGTTask *a = nullptr, *a1 = nullptr, *a2 = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *x = nullptr;

    LinkWorkspace()
    {
        p1 = projects().CreateProject();
        p2 = projects().CreateProject();
        {
            CQNUpdateBracket<CQNKernel> update(*kernel);
            a = Add(p1->GetSummary(), u"A");
            a1 = Add(a, u"A1");
            a2 = Add(a, u"A2");
            b = Add(p1->GetSummary(), u"B");
            c = Add(p1->GetSummary(), u"C");
            d = Add(p1->GetSummary(), u"D");
            x = Add(p2->GetSummary(), u"X");
        }
        undo.ClearAll();
        log.ids.clear();
    }

    CGTLinkManager& links() { return Manager<CGTLinkManager>(kGTClassLinkManager); }
    CGTDependencyManager& deps() { return Manager<CGTDependencyManager>(kGTClassDependencyManager); }

    std::int32_t Link(CGTTask* from, CGTTask* to, std::int32_t type = GTLinkFinishStart, double lag = 0.0)
    {
        return links().AddLink(from, to, type, lag, GTDurationDays, false);
    }

    static std::string Name(const CGTTask* task) { return task ? Narrow(task->GetName()) : "-"; }

    // "S>T:F>S" per edge (link as its from>to, "-" for structural), sorted.
    static std::vector<std::string> Edges(const CGTDependencyGraph& graph)
    {
        std::vector<std::string> out;
        for (std::uint32_t e = 0; e < graph.GetEdgeSlotCount(); ++e) {
            const CGTGraphItem& edge = graph.GetEdge(e);
            if (!edge.alive)
                continue;
            std::string link = edge.link ? Name(edge.link->GetFromTask()) + ">" + Name(edge.link->GetToTask()) : "-";
            out.push_back(Name(graph.GetSource(edge)) + ">" + Name(graph.GetTarget(edge)) + ":" + link);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // The graph as the manager keeps it, step by step (no build first).
    std::vector<std::string> KeptEdges()
    {
        EXPECT_TRUE(deps().IsGraphCurrent());
        return Edges(deps().GetGraph());
    }
    std::vector<std::string> FreshEdges()
    {
        deps().BuildGraph(true);
        return Edges(deps().GetGraph());
    }
};
