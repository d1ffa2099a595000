// Links between task bars: the route of each link type, following the ends, what undo
// keeps, how the draw manager makes them and what a link paints.

#include "drawing/kernel/QNDStyle.h"
#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"
#include "tests/support/RecordingGraphics.h"
#include "tests/views/GanttKernelFixture.h"
#include "views/drawings/NBDGanttLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using qn::test::GanttKernel;
using qn::test::GraphicsCall;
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

// The kernel of from stored and read into the fresh kernel into.
bool StoreAndRead(LinkKernel& from, LinkKernel& into)
{
    auto file = CQNMemoryFile::MakeGrowable(4096, 1 << 20);
    {
        CQNArch archive(*file, false);
        if (!from.kernel.SerializeObjects(archive))
            return false;
        archive.Flush();
    }
    CQNArch archive(static_cast<const void*>(file->GetBuffer()), static_cast<std::size_t>(file->Tell()), true);
    return into.kernel.SerializeObjects(archive);
}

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

TEST(NBDGanttLink, FollowsItsEndsAtOnceAndHidesWithThem)
{
    LinkKernel f;
    CNBDTaskDrawing* a = f.BarOver({0, 0, 100, 10});
    CNBDTaskDrawing* b = f.BarOver({130, 20, 200, 30});
    CNBDGanttLink* link = f.Link(INBDGanttLink::kFinishToStart, a, b);
    f.kernel.GetUndoManager().ClearAll();
    EXPECT_TRUE(a->HasListener(link));
    EXPECT_TRUE(b->HasListener(link));

    b->SetBounds(150, 220, 45); // the end moves down and right
    EXPECT_FALSE(link->IsRouteStale());
    EXPECT_EQ(Route(*link), (Points{{100, 5}, {110, 5}, {110, 45}, {150, 45}}));
    a->SetBounds(0, 145, 5); // the start grows to within 20 of the end: the detour
    EXPECT_EQ(Route(*link), (Points{{145, 5}, {155, 5}, {155, 15}, {140, 15}, {140, 45}, {150, 45}}));
    EXPECT_EQ(link->GetBoundingRect(), CQNRect(140, 5, 155, 45));

    // Hidden with either end; shown again with both, routed to where the end went meanwhile.
    b->SetShown(false);
    EXPECT_FALSE(link->IsVisible());
    b->SetBounds(300, 360, 65);
    a->SetShown(false);
    b->SetShown(true);
    EXPECT_FALSE(link->IsVisible());
    a->SetShown(true);
    EXPECT_TRUE(link->IsVisible());
    EXPECT_EQ(Route(*link), (Points{{145, 5}, {155, 5}, {155, 65}, {300, 65}}));
    // None of it is the link's undo history: undoing whatever was recorded leaves it as it is.
    const CQNRect where = link->GetBoundingRect();
    while (f.kernel.GetUndoManager().HasUndo())
        ASSERT_TRUE(f.kernel.GetUndoManager().Undo());
    EXPECT_TRUE(link->IsVisible());
    EXPECT_EQ(link->GetBoundingRect(), where);
    EXPECT_EQ(link->GetLinkType(), INBDGanttLink::kFinishToStart);
}

// Ends moved many times inside one update of the drawing (as an edit that moves every task
// moves them): after the update every link lies where routing it at once puts it.
// Inside an update the routes are laid at its end; in a bulk move (rows inserted above
// thousands of bars) at the move's end, with the handles left on their bars.
TEST(NBDGanttLink, EndsMovedInsideAnUpdateOrInBulkLeaveEachLinkWhereRoutingAtOncePutsIt)
{
    for (const bool bulk : {false, true}) {
        SCOPED_TRACE(bulk ? "bulk move" : "update");
        LinkKernel f;
        std::mt19937 random(20261215);
        std::uniform_real_distribution<double> x(0.0, 400.0);
        std::uniform_real_distribution<double> width(0.0, 60.0);
        std::uniform_int_distribution<int> pick(0, 11);
        std::uniform_int_distribution<int> type(INBDGanttLink::kFinishToStart, INBDGanttLink::kStartToFinish);
        const auto rowY = [](int row) { return 5.0 + 20.0 * row; };
        std::vector<CNBDTaskDrawing*> bars;
        for (int i = 0; i < 12; ++i) {
            const double start = x(random);
            bars.push_back(f.Bar(start, start + width(random), rowY(i)));
        }
        std::vector<CNBDGanttLink*> links;
        for (int i = 0; i < 30; ++i) {
            const int a = pick(random);
            links.push_back(f.Link(type(random), bars[a], bars[(a + 1 + pick(random) % 11) % 12]));
        }
        {
            CQNUpdateBracket<CQNDObject> update(bulk ? nullptr : &f.Manager());
            const CNBGanttBulkMove move(bulk ? &f.Manager() : nullptr);
            for (int i = 0; i < 60; ++i) {
                CNBDTaskDrawing* bar = bars[pick(random)];
                if (i % 2 == 0) {
                    bar->SetCentreY(rowY(pick(random)));
                    continue;
                }
                const double start = x(random);
                bar->SetBounds(start, start + width(random), rowY(pick(random)));
            }
            EXPECT_EQ(f.Manager().AreMovesQuiet(), bulk);
        }
        EXPECT_FALSE(f.Manager().AreMovesQuiet());
        for (CNBDGanttLink* link : links) {
            EXPECT_FALSE(link->IsRouteStale());
            const Points laid = Route(*link);
            const CQNRect box = link->GetBoundingRect();
            link->RecalcRoute();
            EXPECT_EQ(laid, Route(*link));
            EXPECT_EQ(box, link->GetBoundingRect());
        }
        // The handles sit where placing them again puts them.
        for (CNBDTaskDrawing* bar : bars) {
            const auto zones = [bar] {
                std::vector<CQNRect> boxes;
                for (std::size_t i = 0; i < bar->GetZoneCount(); ++i)
                    boxes.push_back(bar->GetZone(i)->GetBoundingRect());
                return boxes;
            };
            const std::vector<CQNRect> before = zones();
            bar->PlaceHandles();
            EXPECT_EQ(before, zones());
        }
    }
}

TEST(NBDGanttLink, UndoRestoresTypeAndEndsAndTheRouteFollows)
{
    LinkKernel f;
    CNBDTaskDrawing* a = f.BarOver({0, 0, 100, 10});
    CNBDTaskDrawing* b = f.BarOver({130, 20, 200, 30});
    CNBDTaskDrawing* c = f.BarOver({130, 40, 200, 50});
    CNBDGanttLink* link = f.Link(INBDGanttLink::kFinishToStart, a, b);
    f.kernel.GetUndoManager().ClearAll();
    const Points toB{{100, 5}, {110, 5}, {110, 25}, {130, 25}};

    struct Case {
        const char* name;
        std::function<void()> change;
        Points changed;
    };
    const Case cases[] = {
        {"type", [&] { link->SetLinkType(INBDGanttLink::kFinishToFinish); },
         {{100, 5}, {210, 5}, {210, 25}, {200, 25}}},
        {"end", [&] { link->SetEndDrawing(c); }, {{100, 5}, {110, 5}, {110, 45}, {130, 45}}},
        {"all at once", [&] { link->SetLink(INBDGanttLink::kStartToStart, c, b); },
         {{130, 45}, {120, 45}, {120, 25}, {130, 25}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        {
            CQNUpdateBracket<CQNDObject> update(f.Manager());
            k.change();
        }
        EXPECT_EQ(Route(*link), k.changed);
        ASSERT_TRUE(f.kernel.GetUndoManager().Undo());
        EXPECT_EQ(link->GetLinkType(), INBDGanttLink::kFinishToStart);
        EXPECT_EQ(link->GetStartDrawing(), a);
        EXPECT_EQ(link->GetEndDrawing(), b);
        EXPECT_EQ(Route(*link), toB);
        // Listening came back with the ends: moving b re-routes, moving c does not.
        EXPECT_FALSE(c->HasListener(link));
        ASSERT_TRUE(f.kernel.GetUndoManager().Redo());
        EXPECT_EQ(Route(*link), k.changed);
        ASSERT_TRUE(f.kernel.GetUndoManager().Undo());
        f.kernel.GetUndoManager().ClearRedo();
    }
}

TEST(NBDGanttLink, NeverHitAndMadeOnlyBetweenDrawings)
{
    LinkKernel f;
    CNBDTaskDrawing* a = f.BarOver({0, 0, 100, 10});
    CNBDTaskDrawing* b = f.BarOver({130, 20, 200, 30});
    CNBDGanttLink* link = f.Link(INBDGanttLink::kFinishToStart, a, b);
    EXPECT_FALSE(link->IsEnabled());
    EXPECT_EQ(f.Manager().HitTest({110, 15}), nullptr); // on the link's vertical segment

    const std::size_t count = f.Manager().Count();
    CQNDActiveZone* handle = a->FindZoneOfClass(&QN_CLASS_RECORD(CNBDTaskCompleteActiveZone));
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        EXPECT_EQ(f.Manager().CreateGanttLinkInterface(1, a, nullptr), nullptr);
        EXPECT_EQ(f.Manager().CreateGanttLinkInterface(1, handle, b), nullptr);
    }
    EXPECT_EQ(f.Manager().Count(), count);
    INBDGanttLink* made = nullptr;
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        made = f.Manager().CreateGanttLinkInterface(2, b, a);
    }
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetLinkType(), 2);
    EXPECT_EQ(made->GetStartDrawing(), b);
    EXPECT_EQ(made->GetEndDrawing(), a);

    // A link with one end is made but routes and paints nothing.
    CNBDGanttLink* loose = f.Link(INBDGanttLink::kFinishToStart, a, nullptr);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->GetRoutePoints(nullptr, 0), 0);
    RecordingGraphics g;
    loose->Paint(g, nullptr);
    EXPECT_EQ(g.Count("AddLines"), 0);
}

TEST(NBDGanttLink, PaintsItsRouteAndAnArrowHeadIntoTheEnd)
{
    struct Case {
        std::int32_t type;
        double arrowBase; // x of the arrow head's back, relative to the link's origin
    };
    // Into the end's left edge the head points right, into its right edge left.
    const Case cases[] = {{1, 5}, {2, 5}, {3, 5}, {4, 45}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        LinkKernel f;
        CNBDTaskDrawing* a = f.BarOver({100, 0, 150, 10});
        CNBDTaskDrawing* b = f.BarOver({60, 20, 130, 30});
        CNBDGanttLink* link = f.Link(k.type, a, b);
        std::vector<CQNPoint> route;
        link->GetRoute(route);
        RecordingGraphics g;
        link->Paint(g, nullptr);
        const auto lines = g.CallsOf("AddLines");
        ASSERT_EQ(lines.size(), 2u);
        std::vector<double> expected;
        for (const CQNPoint& p : route) {
            expected.push_back(p.x);
            expected.push_back(p.y);
        }
        EXPECT_EQ(lines[0].args, expected);
        const CQNPoint tip = route.back();
        EXPECT_EQ(lines[1].args, (std::vector<double>{tip.x, tip.y, k.arrowBase, tip.y - 5, k.arrowBase, tip.y + 5,
                                                      tip.x, tip.y}));
        const auto strokes = g.CallsOf("StrokePath");
        ASSERT_EQ(strokes.size(), 1u);
        const auto heads = g.CallsOf("FillAndStrokePath");
        ASSERT_EQ(heads.size(), 1u);
        EXPECT_EQ(heads[0].pen->GetColor(), strokes[0].pen->GetColor());
        EXPECT_EQ(heads[0].brush->GetType(), TM_BRUSH_SOLID); // a filled head
    }
}

TEST(NBDGanttLink, DeletedEndLeavesNothingPaintedUntilUndone)
{
    LinkKernel f;
    CNBDTaskDrawing* a = f.BarOver({0, 0, 100, 10});
    CNBDTaskDrawing* b = f.BarOver({130, 20, 200, 30});
    CNBDGanttLink* link = f.Link(INBDGanttLink::kFinishToStart, a, b);
    f.kernel.GetUndoManager().ClearAll();
    const CQNRect where = link->GetBoundingRect();
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        ASSERT_TRUE(f.Manager().Delete(b));
    }
    RecordingGraphics g;
    const CQNRect area(0, 0, 400, 300);
    f.Manager().Paint(g, &area);
    EXPECT_EQ(g.Count("AddLines"), 0);
    EXPECT_TRUE(link->IsRouteStale());
    EXPECT_EQ(link->GetBoundingRect(), where); // kept until the end is back
    ASSERT_TRUE(f.kernel.GetUndoManager().Undo());
    EXPECT_EQ(Route(*link), (Points{{100, 5}, {110, 5}, {110, 25}, {130, 25}}));
}

// Rows inserted or deleted above bars shift them quietly: a link between two shifted bars
// moves along without being laid again, one with an end left behind is laid again. Either
// way it paints (and answers) the route that laying it afresh gives, inside its own box.
TEST(NBDGanttLink, BarsShiftedWithTheirRowsCarryTheirLinksAlong)
{
    struct Case {
        const char* name;
        int fromRow; // this row and every row below shift
        double dy;
    } const cases[] = {
        {"all rows down", 0, 20.0},
        {"lower rows down", 3, 20.0},
        {"lower rows up", 4, -20.0},
        {"last row down by a fraction", 7, 7.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkKernel f;
        std::mt19937 random(20261217);
        std::uniform_real_distribution<double> x(0.0, 300.0);
        const auto rowY = [](int row) { return 5.0 + 20.0 * row; };
        std::vector<CNBDTaskDrawing*> bars;
        for (int row = 0; row < 8; ++row) {
            const double start = x(random);
            bars.push_back(f.Bar(start, start + 40.0, rowY(row)));
        }
        std::vector<CNBDGanttLink*> links;
        for (int i = 0; i < 8; ++i)
            for (const std::int32_t type : {INBDGanttLink::kFinishToStart, INBDGanttLink::kFinishToFinish,
                                            INBDGanttLink::kStartToStart, INBDGanttLink::kStartToFinish})
                links.push_back(f.Link(type, bars[static_cast<std::size_t>(i)],
                                       bars[static_cast<std::size_t>((i + 1 + type) % 8)]));
        std::vector<CNBGanttDrawManager::SBarTop> shifted;
        for (int row = c.fromRow; row < 8; ++row) {
            CNBDTaskDrawing* bar = bars[static_cast<std::size_t>(row)];
            shifted.push_back({bar, bar->GetOrigin().y + c.dy});
        }
        f.Manager().ShiftBars(shifted, c.dy);
        for (CNBDGanttLink* link : links) {
            const Points laid = Route(*link);
            const CQNRect box = link->GetBoundingRect();
            ASSERT_FALSE(laid.empty());
            for (const CQNPoint& p : laid)
                EXPECT_TRUE(box.PtInRect(p.x, p.y)) << p.x << ", " << p.y;
            RecordingGraphics g;
            link->Paint(g, nullptr);
            const auto lines = g.CallsOf("AddLines");
            ASSERT_EQ(lines.size(), 2u); // the route and the arrow head
            link->RecalcRoute();
            EXPECT_EQ(laid, Route(*link));
            EXPECT_EQ(box, link->GetBoundingRect());
            std::vector<CQNPoint> route;
            link->GetRoute(route);
            std::vector<double> painted;
            for (const CQNPoint& p : route) {
                painted.push_back(p.x);
                painted.push_back(p.y);
            }
            EXPECT_EQ(lines[0].args, painted);
        }
    }
}

// A link keeps the number of the shift pass that laid it in 16 bits. When the count comes
// round, a link laid in the first pass is laid again in the pass that carries its number: its
// box follows its end.
TEST(NBDGanttLink, ALinkLaidWhenTheShiftCountLastCameRoundIsLaidAgain)
{
    LinkKernel f;
    CNBDTaskDrawing* start = f.Bar(0.0, 40.0, 5.0);
    CNBDTaskDrawing* end = f.Bar(100.0, 140.0, 25.0);
    CNBDTaskDrawing* unlinked = f.Bar(0.0, 40.0, 45.0);
    CNBDGanttLink* link = f.Link(INBDGanttLink::kFinishToStart, start, end);
    ASSERT_FALSE(Route(*link).empty());
    auto shift = [&](CNBDTaskDrawing* bar, double dy) {
        f.Manager().ShiftBars({{bar, bar->GetOrigin().y + dy}}, dy);
    };
    shift(end, 1.0); // the first pass lays the link
    for (int pass = 2; pass < 0x10000; ++pass)
        shift(unlinked, pass % 2 == 0 ? 1.0 : -1.0);
    shift(end, 1.0); // the count came round: the first pass's number again
    const CQNRect box = link->GetBoundingRect();
    link->RecalcRoute();
    EXPECT_EQ(box, link->GetBoundingRect());
}

// The screen paint asks only the drawings filed near the area; it must paint what the
// kernel's walk over every drawing paints, in the same order (links of a layer first).
TEST(NBGanttDrawManager, ScreenPaintMatchesTheWalkOverEveryDrawing)
{
    LinkKernel f;
    std::vector<CNBDTaskDrawing*> bars;
    std::vector<CNBDGanttLink*> links;
    unsigned seed = 7;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 1000; };
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        for (int i = 0; i < 300; ++i) {
            const double start = next() * 2.0;
            CNBDTaskDrawing* bar = f.Bar(start, start + 20 + next() % 200, 49 + 20 * i, i % 7 == 0 ? 2 : 0);
            bar->SetLabel(u"Task");
            if (i % 5 == 0)
                bar->SetDeadline(start + next() % 300, true);
            bars.push_back(bar);
        }
        for (int i = 0; i < 600; ++i)
            links.push_back(f.Manager().CreateGanttLink(1 + i % 4, bars[next() % 300], bars[next() % 300]));
        links.push_back(f.Manager().CreateGanttLink(1, bars[3], bars[10]));
        CQNDLayer* top = f.Manager().NewLayer();
        f.Manager().SetCurrentLayer(top);
        for (int i = 0; i < 30; ++i)
            f.Bar(next() * 2.0, next() * 2.0 + 40, 49 + 20 * (next() % 300));
    }
    // The labels measured, as after a first paint; then an end hidden, moved and shown again
    // leaves its links to be routed at the next paint.
    RecordingGraphics first;
    f.Manager().PaintDrawings(first, nullptr);
    bars[10]->SetShown(false);
    bars[10]->SetBounds(1500, 1600, 49 + 20 * 250);
    bars[10]->SetShown(true);
    // Its links are routed to it before the first paint there.
    const CQNRect there(1400, 49 + 20 * 250 - 30, 1700, 49 + 20 * 250 + 30);
    RecordingGraphics moved;
    f.Manager().PaintDrawings(moved, &there);
    std::vector<CQNPoint> drawn;
    for (const GraphicsCall& c : moved.CallsOf("Translate"))
        drawn.push_back({c.args[0], c.args[1]});
    for (CNBDGanttLink* link : links)
        if (link->GetStartDrawing() == bars[10] || link->GetEndDrawing() == bars[10]) {
            EXPECT_FALSE(link->IsRouteStale());
            EXPECT_NE(std::find(drawn.begin(), drawn.end(), link->GetOrigin()), drawn.end());
        }

    auto painted = [](const RecordingGraphics& g) {
        std::vector<double> origins;
        for (const GraphicsCall& c : g.CallsOf("Translate"))
            origins.insert(origins.end(), c.args.begin(), c.args.end());
        return origins;
    };
    for (int i = 0; i < 40; ++i) {
        const double x = next() * 2.0 - 200.0;
        const double y = next() * 6.0;
        const CQNRect area(x, y, x + 50 + next(), y + 20 + next() / 2);
        SCOPED_TRACE(std::to_string(area.left) + ", " + std::to_string(area.top));
        RecordingGraphics screen;
        f.Manager().PaintDrawings(screen, &area);
        RecordingGraphics walk;
        f.Manager().CQNDDrawManager::PaintDrawings(walk, &area);
        EXPECT_EQ(painted(screen), painted(walk));
        EXPECT_EQ(screen.Ops(), walk.Ops());
    }
}

TEST(NBDGanttLink, StoredWithItsTypeAndEnds)
{
    LinkKernel f;
    CNBDTaskDrawing* a = f.BarOver({0, 0, 100, 10});
    CNBDTaskDrawing* b = f.BarOver({130, 20, 200, 30});
    f.Link(INBDGanttLink::kStartToFinish, a, b);
    LinkKernel loaded;
    ASSERT_TRUE(StoreAndRead(f, loaded));
    std::vector<CNBDGanttLink*> links;
    std::vector<CNBDTaskDrawing*> bars;
    for (std::size_t i = 0; i < loaded.Manager().Count(); ++i) {
        if (auto* link = dynamic_cast<CNBDGanttLink*>(loaded.Manager().At(i)))
            links.push_back(link);
        if (auto* bar = dynamic_cast<CNBDTaskDrawing*>(loaded.Manager().At(i)))
            bars.push_back(bar);
    }
    ASSERT_EQ(links.size(), 1u);
    ASSERT_EQ(bars.size(), 2u);
    CNBDGanttLink* link = links[0];
    EXPECT_EQ(link->GetLinkType(), INBDGanttLink::kStartToFinish);
    EXPECT_EQ(link->GetStartDrawing(), bars[0]);
    EXPECT_EQ(link->GetEndDrawing(), bars[1]);
    EXPECT_FALSE(link->IsEnabled());
    // The route is never stored: it is routed afresh before its first use, and the link
    // listens to the loaded bars again.
    EXPECT_TRUE(link->IsRouteStale());
    EXPECT_EQ(Route(*link), (Points{{0, 5}, {-10, 5}, {-10, 15}, {210, 15}, {210, 25}, {200, 25}}));
    bars[1]->SetBounds(130, 200, 45);
    EXPECT_FALSE(link->IsRouteStale());
    EXPECT_EQ(Route(*link), (Points{{0, 5}, {-10, 5}, {-10, 15}, {210, 15}, {210, 45}, {200, 45}}));
}

// A link read from the file waits for its first use; laid by a read of its route, it follows
// an end moved inside an update at the update's end, as a link never read then follows it
// when read.
TEST(NBDGanttLink, ReadLinkFollowsAnEndMovedInsideAnUpdate)
{
    for (const bool laidFirst : {true, false}) {
        SCOPED_TRACE(laidFirst ? "route read before the move" : "route first read after it");
        LinkKernel f;
        f.Link(INBDGanttLink::kStartToFinish, f.BarOver({0, 0, 100, 10}), f.BarOver({130, 20, 200, 30}));
        LinkKernel loaded;
        ASSERT_TRUE(StoreAndRead(f, loaded));
        CNBDGanttLink* link = nullptr;
        for (std::size_t i = 0; i < loaded.Manager().Count(); ++i)
            if (auto* l = dynamic_cast<CNBDGanttLink*>(loaded.Manager().At(i)))
                link = l;
        ASSERT_NE(link, nullptr);
        auto* end = dynamic_cast<CNBDTaskDrawing*>(link->GetEndDrawing());
        ASSERT_NE(end, nullptr);
        if (laidFirst)
            Route(*link);
        {
            CQNUpdateBracket<CQNDObject> update(loaded.Manager());
            end->SetBounds(130, 200, 45);
        }
        if (laidFirst) {
            EXPECT_FALSE(link->IsRouteStale());
        }
        EXPECT_EQ(Route(*link), (Points{{0, 5}, {-10, 5}, {-10, 15}, {210, 15}, {210, 45}, {200, 45}}));
    }
}

namespace {

// Each listener of the drawing as the file stores them, in the order they joined, by name.
std::vector<std::string> StoredListeners(const CQNDDrawing& drawing, const std::vector<std::string>& names,
                                         const std::vector<const CQNListener*>& listeners)
{
    std::vector<std::string> named;
    drawing.ForEachListener([&](CQNListener* l) {
        const auto at = std::find(listeners.begin(), listeners.end(), l);
        named.push_back(at == listeners.end() ? "?" : names[static_cast<std::size_t>(at - listeners.begin())]);
    });
    return named;
}

} // namespace

// The draw manager hears bars and links straight, without a place in a listener set of each,
// yet counts as the listener that joined first wherever the listeners are read: made one by
// one or in a batch, after undone deletions (a bar brought back has its links' listening
// already, so the manager joins after them) and read back from the file.
TEST(NBDGanttLink, TheDrawManagerHearsBarsAndLinksStraightYetJoinedFirst)
{
    LinkKernel f;
    CNBDTaskDrawing* a = f.BarOver({0, 0, 100, 10});
    CNBDTaskDrawing* b = f.BarOver({130, 20, 200, 30});
    CNBDTaskDrawing* c = f.BarOver({230, 40, 300, 50});
    CNBDGanttLink* ab = f.Link(INBDGanttLink::kFinishToStart, a, b);
    std::vector<CNBDGanttLink*> batch;
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        batch = f.Manager().CreateGanttLinks({{INBDGanttLink::kFinishToStart, b, c}, {INBDGanttLink::kStartToStart, a, c}});
    }
    ASSERT_EQ(batch.size(), 2u);
    CNBDGanttLink* bc = batch[0];
    CNBDGanttLink* ac = batch[1];
    auto& undo = f.kernel.GetUndoManager();
    for (CQNDDrawing* gone : std::initializer_list<CQNDDrawing*>{bc, a}) {
        {
            CQNUpdateBracket<CQNDObject> update(f.Manager());
            f.Manager().Delete(gone);
        }
        ASSERT_TRUE(undo.Undo());
    }

    using Names = std::vector<std::string>;
    const Names names{"manager", "a", "b", "c", "ab", "bc", "ac"};
    const std::vector<std::pair<const char*, Names>> expected{
        {"a", {"ab", "ac", "manager"}}, {"b", {"manager", "ab", "bc"}}, {"c", {"manager", "bc", "ac"}},
        {"ab", {"manager"}},           {"bc", {"manager"}},            {"ac", {"manager"}}};
    auto check = [&](LinkKernel& k, const std::vector<CQNDDrawing*>& drawings) {
        ASSERT_EQ(drawings.size(), 6u);
        std::vector<const CQNListener*> listeners{&k.Manager()};
        listeners.insert(listeners.end(), drawings.begin(), drawings.end());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].first);
            EXPECT_EQ(StoredListeners(*drawings[i], names, listeners), expected[i].second);
        }
    };
    {
        SCOPED_TRACE("made");
        check(f, {a, b, c, ab, bc, ac});
    }

    LinkKernel loaded;
    ASSERT_TRUE(StoreAndRead(f, loaded));
    // Bars by their left edges, links by their ends.
    std::vector<CQNDDrawing*> bars(3, nullptr);
    std::vector<CQNDDrawing*> links(3, nullptr);
    for (std::size_t i = 0; i < loaded.Manager().Count(); ++i) {
        if (auto* bar = dynamic_cast<CNBDTaskDrawing*>(loaded.Manager().At(i)))
            bars[static_cast<std::size_t>(bar->GetOrigin().x / 100.0 + 0.5)] = bar;
    }
    for (std::size_t i = 0; i < loaded.Manager().Count(); ++i)
        if (auto* link = dynamic_cast<CNBDGanttLink*>(loaded.Manager().At(i))) {
            const bool fromA = link->GetStartDrawing() == bars[0];
            const bool toB = link->GetEndDrawing() == bars[1];
            links[fromA ? (toB ? 0 : 2) : 1] = link;
        }
    SCOPED_TRACE("read back");
    check(loaded, {bars[0], bars[1], bars[2], links[0], links[1], links[2]});
}

// One bar with several links at either end: whatever an edit, its undo or a cleared history
// leaves of them, each link still standing between two bars follows a move of either as a
// link laid afresh between them lies, and none is told of a bar it no longer joins.
TEST(NBDGanttLink, LinksOfOneBarFollowItThroughDeletesUndoAndClearedHistory)
{
    struct Bars {
        CNBDTaskDrawing *hub, *x, *y, *z, *w;
    };
    struct Links {
        CNBDGanttLink *hx, *hy, *hz, *wh;
    };
    struct Case {
        const char* name;
        std::function<void(LinkKernel&, const Bars&, const Links&)> edit;
    };
    const auto deleted = [](LinkKernel& f, std::initializer_list<CQNDDrawing*> gone) {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        for (CQNDDrawing* d : gone)
            ASSERT_TRUE(f.Manager().Delete(d));
    };
    const Case cases[] = {
        {"a link in the middle deleted", [&](LinkKernel& f, const Bars&, const Links& l) { deleted(f, {l.hy}); }},
        {"the first and the last link deleted, then undone",
         [&](LinkKernel& f, const Bars&, const Links& l) {
             deleted(f, {l.hx, l.wh});
             ASSERT_TRUE(f.kernel.GetUndoManager().Undo());
         }},
        {"the bar deleted with two of its links, then undone",
         [&](LinkKernel& f, const Bars& b, const Links& l) {
             deleted(f, {l.hy, l.hx, b.hub});
             ASSERT_TRUE(f.kernel.GetUndoManager().Undo());
         }},
        {"the bar deleted alone, undone and redone, then undone again",
         [&](LinkKernel& f, const Bars& b, const Links&) {
             deleted(f, {b.hub});
             ASSERT_TRUE(f.kernel.GetUndoManager().Undo());
             ASSERT_TRUE(f.kernel.GetUndoManager().Redo());
             ASSERT_TRUE(f.kernel.GetUndoManager().Undo());
         }},
        {"a link moved off the bar, undone and redone",
         [&](LinkKernel& f, const Bars& b, const Links& l) {
             {
                 CQNUpdateBracket<CQNDObject> update(f.Manager());
                 l.hy->SetStartDrawing(b.w);
             }
             ASSERT_TRUE(f.kernel.GetUndoManager().Undo());
             ASSERT_TRUE(f.kernel.GetUndoManager().Redo());
         }},
        {"a deleted link gone for good", [&](LinkKernel& f, const Bars&, const Links& l) {
             deleted(f, {l.hz});
             f.kernel.GetUndoManager().ClearAll();
         }},
        {"the bar and all its links deleted and gone for good", [&](LinkKernel& f, const Bars& b, const Links& l) {
             deleted(f, {l.hx, l.hy, l.hz, l.wh, b.hub});
             f.kernel.GetUndoManager().ClearAll();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkKernel f;
        const Bars b{f.BarOver({200, 40, 300, 50}), f.BarOver({400, 80, 500, 90}), f.BarOver({420, 100, 520, 110}),
                     f.BarOver({440, 120, 540, 130}), f.BarOver({0, 0, 100, 10})};
        const Links l{f.Link(INBDGanttLink::kFinishToStart, b.hub, b.x), f.Link(INBDGanttLink::kStartToStart, b.hub, b.y),
                      f.Link(INBDGanttLink::kFinishToFinish, b.hub, b.z), f.Link(INBDGanttLink::kFinishToStart, b.w, b.hub)};
        f.kernel.GetUndoManager().ClearAll();
        c.edit(f, b, l);
        // What a cleared history took is read through nothing but the manager's list.
        std::vector<CNBDGanttLink*> standing;
        std::vector<CNBDTaskDrawing*> bars;
        for (std::size_t i = 0; i < f.Manager().Count(); ++i) {
            if (auto* link = dynamic_cast<CNBDGanttLink*>(f.Manager().At(i)))
                standing.push_back(link);
            if (auto* bar = dynamic_cast<CNBDTaskDrawing*>(f.Manager().At(i)))
                bars.push_back(bar);
        }
        for (CNBDTaskDrawing* bar : bars) {
            const CQNRect was = bar->GetBoundingRect();
            bar->SetBounds(was.left + 35, was.right + 60, was.top + 5 + 17);
            for (CNBDGanttLink* link : standing) {
                CQNDDrawing* start = link->GetStartDrawing();
                CQNDDrawing* end = link->GetEndDrawing();
                EXPECT_EQ(start == bar || end == bar, bar->HasListener(link));
                if (!start || !end || start->IsDeleted() || end->IsDeleted())
                    continue;
                CNBDGanttLink* fresh = f.Link(link->GetLinkType(), start, end);
                EXPECT_EQ(Route(*link), Route(*fresh)) << link->GetID();
                CQNUpdateBracket<CQNDObject> update(f.Manager());
                f.Manager().Delete(fresh);
            }
        }
    }
}

TEST(NBDGanttLink, CopyIsRoutedLikeItsSourceAndListedNowhere)
{
    LinkKernel f;
    CNBDTaskDrawing* a = f.BarOver({0, 0, 100, 10});
    CNBDTaskDrawing* b = f.BarOver({110, 20, 200, 30});
    CNBDGanttLink* link = f.Link(INBDGanttLink::kFinishToStart, a, b);
    const std::size_t count = f.Manager().Count();
    CNBDGanttLink* copy = nullptr;
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        copy = dynamic_cast<CNBDGanttLink*>(link->Clone());
    }
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(f.Manager().Count(), count); // the live move lists its copies itself
    EXPECT_EQ(copy->GetLinkType(), link->GetLinkType());
    EXPECT_EQ(copy->GetStartDrawing(), a);
    EXPECT_EQ(copy->GetEndDrawing(), b);
    EXPECT_FALSE(copy->IsRouteStale());
    EXPECT_EQ(Route(*copy), Route(*link));
    EXPECT_FALSE(copy->IsEnabled());
}

TEST(NBDGanttLink, ReroutingRepaintsTheOldAndTheNewRouteWithTheArrowHead)
{
    LinkKernel f;
    CNBDTaskDrawing* a = f.BarOver({0, 0, 100, 10});
    CNBDTaskDrawing* b = f.BarOver({130, 20, 200, 30});
    f.Link(INBDGanttLink::kFinishToStart, a, b);
    auto covered = [&](const CQNRect& route) {
        // The arrow head reaches 5 beyond the route's box.
        const CQNRect need(route.left - 5, route.top - 5, route.right + 5, route.bottom + 5);
        for (const CQNRect& r : f.Manager().GetPendingInvalidations())
            if (r.left <= need.left && r.top <= need.top && r.right >= need.right && r.bottom >= need.bottom)
                return true;
        return false;
    };
    CQNUpdateBracket<CQNDObject> update(f.Manager());
    b->SetBounds(150, 220, 45);
    EXPECT_TRUE(covered({100, 5, 130, 25}));
    EXPECT_TRUE(covered({100, 5, 150, 45}));
}
