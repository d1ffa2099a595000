// Links between task bars: the route of each link type, following the ends, what undo
// keeps, how the draw manager makes them and what a link paints.

#include "drawing/kernel/QNDStyle.h"
#include "tests/support/RecordingGraphics.h"
#include "tests/views/GanttKernelFixture.h"
#include "views/NBDGanttLink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qn::test::GanttKernel;
using qn::test::RecordingGraphics;

using Points = std::vector<CQNPoint>;

// The route in chart coordinates.
Points Route(CNBDGanttLink& link)
{
    std::vector<CQNPoint> route;
    link.GetRoute(route);
    const CQNPoint o = link.GetOrigin();
    for (CQNPoint& p : route)
        p = {p.x + o.x, p.y + o.y};
    return route;
}

struct LinkKernel : GanttKernel {
    // A bar over the rectangle's x, 10 high and centred on its middle line.
    CNBDTaskDrawing* BarOver(const CQNRect& r) { return Bar(r.left, r.right, (r.top + r.bottom) / 2); }
    CNBDGanttLink* Link(std::int32_t type, CQNDDrawing* start, CQNDDrawing* end)
    {
        CQNUpdateBracket<CQNDObject> update(Manager());
        return Manager().CreateGanttLink(type, start, end);
    }
};

} // namespace

TEST(NBDGanttLink, RouteByTypeAndPlace)
{
    struct Case {
        const char* name;
        std::int32_t type;
        CQNRect start, end;
        Points route;
        CQNSize size;
    };
    const Case cases[] = {
        {"finish to start, gap 30", 1, {0, 0, 100, 10}, {130, 20, 200, 30},
         {{100, 5}, {110, 5}, {110, 25}, {130, 25}}, {30, 20}},
        {"finish to start, gap 10: detour down", 1, {0, 0, 100, 10}, {110, 20, 200, 30},
         {{100, 5}, {110, 5}, {110, 15}, {100, 15}, {100, 25}, {110, 25}}, {10, 20}},
        {"finish to start, end above: detour up", 1, {0, 40, 100, 50}, {110, 0, 200, 10},
         {{100, 45}, {110, 45}, {110, 35}, {100, 35}, {100, 5}, {110, 5}}, {10, 40}},
        {"finish to start, overlapping", 1, {0, 0, 100, 10}, {50, 20, 90, 30},
         {{100, 5}, {110, 5}, {110, 15}, {40, 15}, {40, 25}, {50, 25}}, {70, 20}},
        {"finish to finish beyond the start", 2, {0, 0, 100, 10}, {20, 20, 80, 30},
         {{100, 5}, {110, 5}, {110, 25}, {80, 25}}, {30, 20}},
        {"finish to finish beyond the end", 2, {0, 0, 60, 10}, {20, 20, 80, 30},
         {{60, 5}, {90, 5}, {90, 25}, {80, 25}}, {30, 20}},
        {"finish to finish, one middle line and right edge", 2, {0, 0, 100, 10}, {50, 0, 100, 10},
         {{100, 5}, {110, 5}, {110, 5}, {100, 5}}, {10, 1}},
        {"start to start before the start", 3, {20, 0, 100, 10}, {50, 20, 90, 30},
         {{20, 5}, {10, 5}, {10, 25}, {50, 25}}, {40, 20}},
        {"start to start before the end", 3, {60, 0, 100, 10}, {50, 20, 90, 30},
         {{60, 5}, {40, 5}, {40, 25}, {50, 25}}, {20, 20}},
        {"start to finish, gap 40", 4, {100, 0, 150, 10}, {0, 20, 60, 30},
         {{100, 5}, {90, 5}, {90, 25}, {60, 25}}, {40, 20}},
        {"start to finish, gap 10: detour", 4, {100, 0, 150, 10}, {0, 20, 90, 30},
         {{100, 5}, {90, 5}, {90, 15}, {100, 15}, {100, 25}, {90, 25}}, {10, 20}},
        {"no type", 0, {0, 0, 100, 10}, {130, 20, 200, 30}, {}, {}},
        {"unknown type", 7, {0, 0, 100, 10}, {130, 20, 200, 30}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkKernel f;
        CNBDGanttLink* link = f.Link(c.type, f.BarOver(c.start), f.BarOver(c.end));
        ASSERT_NE(link, nullptr);
        EXPECT_FALSE(link->IsRouteStale());
        EXPECT_EQ(Route(*link), c.route);
        EXPECT_EQ(link->GetRoutePoints(nullptr, 0), static_cast<int>(c.route.size()));
        if (!c.route.empty()) {
            EXPECT_EQ(link->GetSize(), c.size);
        }
    }
}
