// Commands that make or remove connectors by the thousand (Link Tasks on every row, a paste of
// linked tasks, Select All and Delete, an update that removes some and makes others, a phase
// deleted while other tasks are linked) and their
// undo leave the chart as a chart built afresh from the plan shows
// it: every connector on the same route, every bar in the same place, and every part of the
// chart painted with the same drawings.

#include "GanttWorkspace.h"

#include "kernel/QNKernel.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTCalendarUnits.h"
#include "model/GTLink.h"
#include "model/GTLinkManager.h"
#include "platform/WQNClipboardController.h"
#include "tests/support/RecordingGraphics.h"
#include "views/drawings/NBDGanttLink.h"
#include "views/drawings/NBGanttDrawManager.h"
#include "views/gantt/GTGanttCommands.h"
#include "views/gantt/GTGanttTaskGrid.h"
#include "views/gantt/GTTaskClipboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gantt_connectors_test {

using qn::test::GanttWorkspace;

// What the chart shows, keyed by the model's ids so that a rebuilt chart compares.
struct ChartPicture {
    std::map<std::int32_t, std::vector<CQNPoint>> routes; // by link id
    std::map<std::int32_t, CQNRect> bars;                 // by tree item id
    std::vector<std::string> painted;                     // per area, every call with its numbers
};

std::string PaintOf(CNBGanttDrawManager& drawing, const CQNRect& area)
{
    qn::test::RecordingGraphics g;
    drawing.PaintDrawings(g, &area);
    return g.Transcript();
}

// Areas over the chart's content and a margin around it.
std::vector<CQNRect> AreasOver(GanttWorkspace& g)
{
    CQNRect extent;
    g.Drawing().GetDrawingsExtent(extent, false);
    std::vector<CQNRect> areas;
    for (double y = extent.top - 40.0; y < extent.bottom + 40.0; y += 150.0)
        for (double x = extent.left - 40.0; x < extent.right + 40.0; x += 230.0)
            areas.emplace_back(x, y, x + 230.0, y + 150.0);
    return areas;
}

ChartPicture Picture(GanttWorkspace& g, const std::vector<CQNRect>& areas)
{
    ChartPicture picture;
    // One paint of everything first: bars measure their labels when first painted.
    qn::test::RecordingGraphics all;
    g.Drawing().PaintDrawings(all, nullptr);
    const CGTGanttControllerFields* maps = g.controller->ReadMaps();
    for (const auto& [id, entry] : maps->links) {
        auto* link = dynamic_cast<CNBDGanttLink*>(entry.connector);
        if (!link)
            continue;
        std::vector<CQNPoint> route;
        link->GetRoute(route);
        picture.routes[entry.link->GetID()] = route;
    }
    for (const auto& [id, entry] : maps->items)
        if (auto* bar = dynamic_cast<CQNDDrawing*>(entry.bar))
            picture.bars[entry.item->GetID()] = bar->GetBoundingRect();
    for (const CQNRect& area : areas)
        picture.painted.push_back(PaintOf(g.Drawing(), area));
    return picture;
}

// The chart as it stands against the same chart built again from the plan.
void ExpectAsRebuilt(GanttWorkspace& g, const std::string& stage)
{
    SCOPED_TRACE(stage);
    const std::vector<CQNRect> areas = AreasOver(g);
    const ChartPicture kept = Picture(g, areas);
    CQNRect keptExtent, freshExtent;
    g.Drawing().GetDrawingsExtent(keptExtent, false);
    g.controller->RebuildAllItems();
    g.Drawing().GetDrawingsExtent(freshExtent, false);
    EXPECT_EQ(keptExtent, freshExtent);
    const ChartPicture fresh = Picture(g, areas);
    EXPECT_EQ(kept.routes.size(), fresh.routes.size());
    for (const auto& [id, route] : fresh.routes) {
        const auto it = kept.routes.find(id);
        ASSERT_NE(it, kept.routes.end()) << "no connector for link " << id;
        EXPECT_EQ(it->second, route) << "route of link " << id;
    }
    EXPECT_EQ(kept.bars, fresh.bars);
    ASSERT_EQ(kept.painted.size(), fresh.painted.size());
    for (std::size_t i = 0; i < kept.painted.size(); ++i)
        EXPECT_EQ(kept.painted[i], fresh.painted[i]) << "area " << i;
}

// Three phases of six tasks and eight loose tasks; each task linked to the one before it and
// every third also to the one three rows up.
std::vector<IGTTask*> BuildPlan(GanttWorkspace& g)
{
    std::vector<IGTTask*> tasks;
    for (int phase = 0; phase < 3; ++phase) {
        IGTTask* summary = g.AddTasks({u"Phase " + std::u16string(1, static_cast<char16_t>(u'A' + phase))})[0];
        tasks.push_back(summary);
        for (IGTTask* task : g.AddTasks({u"a", u"b", u"c", u"d", u"e", u"f"}, summary)) {
            task->SetDurationInUnit(1.0 + static_cast<double>(tasks.size() % 4), GTDurationDays);
            tasks.push_back(task);
        }
    }
    for (IGTTask* task : g.AddTasks({u"g", u"h", u"i", u"j", u"k", u"l", u"m", u"n"}))
        tasks.push_back(task);
    for (std::size_t i = 2; i < tasks.size(); ++i) {
        if (tasks[i]->IsPhase() || tasks[i - 1]->IsPhase())
            continue;
        g.w.links().AddLink(tasks[i - 1], tasks[i], GTLinkFinishStart, 0.0, GTDurationDays, false);
        if (i % 3 == 0 && !tasks[i - 3]->IsPhase())
            g.w.links().AddLink(tasks[i - 3], tasks[i], GTLinkStartStart, 0.0, GTDurationDays, false);
    }
    g.w.doc->GetUndoManager()->ClearAll();
    return tasks;
}

// One update that drops the chain of the first phase and links every second loose task to
// the one two rows up: the chart removes and makes connectors in the same batch.
void MixedLinkBatch(GanttWorkspace& g, const std::vector<IGTTask*>& tasks)
{
    CQNUpdateBracket<CQNKernel> update(*g.w.doc->GetKernel());
    for (std::size_t i = 2; i < 7; ++i)
        g.w.links().DeleteLink(tasks[i - 1], tasks[i], GTLinkFinishStart);
    for (std::size_t i = 23; i < tasks.size(); i += 2)
        g.w.links().AddLink(tasks[i - 2], tasks[i], GTLinkFinishFinish, 0.0, GTDurationDays, false);
}

std::vector<CGTTreeItem*> ItemsOf(GanttWorkspace& g, const std::vector<IGTTask*>& tasks)
{
    std::vector<CGTTreeItem*> items;
    for (IGTTask* task : tasks)
        items.push_back(g.controller->ItemOfTask(task));
    return items;
}

TEST(GanttConnectors, BlockCommandsAndTheirUndoLeaveTheChartAsARebuildShowsIt)
{
    struct Case {
        const char* name;
        std::function<void(GanttWorkspace&, const std::vector<IGTTask*>&)> run;
    };
    const Case cases[] = {
        {"Link Tasks on every row",
         [](GanttWorkspace& g, const std::vector<IGTTask*>&) {
             g.controller->TaskGrid().SelectAll();
             g.controller->Commands().LinkTasks();
         }},
        {"paste of a linked phase above the second",
         [](GanttWorkspace& g, const std::vector<IGTTask*>& tasks) {
             g.controller->TaskGrid().SelectItems(ItemsOf(g, {tasks[0]}), g.controller->ItemOfTask(tasks[0]));
             g.controller->Clipboard().CopyTasks();
             g.controller->TaskGrid().SelectItems(ItemsOf(g, {tasks[7]}), g.controller->ItemOfTask(tasks[7]));
             ASSERT_TRUE(g.controller->Clipboard().PasteTasks());
         }},
        {"Select All then Delete",
         [](GanttWorkspace& g, const std::vector<IGTTask*>&) {
             g.controller->TaskGrid().SelectAll();
             g.controller->Commands().DeleteSelectedTasks();
         }},
        {"links removed and made in one update", MixedLinkBatch},
        // The second phase goes with the links into and out of it, in the same update that
        // links loose tasks: bars and connectors leave in a batch while others are made.
        {"a phase deleted with its links while other tasks are linked",
         [](GanttWorkspace& g, const std::vector<IGTTask*>& tasks) {
             CQNUpdateBracket<CQNKernel> update(g.w.kernel());
             g.project->GetSummary()->DeleteChild(1);
             for (std::size_t i = 23; i < tasks.size(); i += 2)
                 g.w.links().AddLink(tasks[i - 2], tasks[i], GTLinkFinishFinish, 0.0, GTDurationDays, false);
         }},
        // The chart's bulk move is open around the whole batch, as around a first fill.
        {"the same inside a bulk move of the chart",
         [](GanttWorkspace& g, const std::vector<IGTTask*>& tasks) {
             const CNBGanttBulkMove bulk(&g.Drawing());
             MixedLinkBatch(g, tasks);
         }},
    };
    InstallClipboardController();
    // Undo and redo in turn reuse the records the first undo put back.
    const char* const stages[] = {"done", "undone", "redone", "undone again"};
    for (const Case& c : cases)
        for (int stage = 0; stage < 4; ++stage) {
            SCOPED_TRACE(c.name);
            GanttWorkspace g;
            const std::vector<IGTTask*> tasks = BuildPlan(g);
            const auto linkIds = [&] {
                std::vector<std::int32_t> ids;
                for (const auto& [id, entry] : g.controller->ReadMaps()->links)
                    ids.push_back(id);
                return ids;
            };
            const std::vector<std::int32_t> before = linkIds();
            const std::size_t linksBefore = before.size();
            c.run(g, tasks);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_NE(linkIds(), before) << "the command changed no connector";
            const std::vector<std::int32_t> after = linkIds();
            for (int step = 1; step <= stage; ++step)
                ASSERT_TRUE(step % 2 == 1 ? g.w.doc->Undo() : g.w.doc->Redo()) << stages[step];
            if (stage % 2 == 1) {
                EXPECT_EQ(g.controller->ReadMaps()->links.size(), linksBefore);
            } else {
                EXPECT_EQ(linkIds(), after);
            }
            ExpectAsRebuilt(g, stages[stage]);
        }
}

} // namespace gantt_connectors_test
