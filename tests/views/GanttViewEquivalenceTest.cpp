// The chart after a command and after its undo and redo shows what a chart built from scratch
// over the same plan shows: every bar's rectangle and every connector's route. The chart
// follows edits and restores incrementally (only the rows and bars they name), so a bar or
// route left behind shows here, not in the model.

#include "GanttWorkspace.h"

#include "drawing/kernel/QNDDrawView.h"
#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"
#include "tests/support/RecordingGraphics.h"
#include "views/drawings/NBDGanttLink.h"
#include "views/gantt/GTGanttBars.h"
#include "views/gantt/GTGanttCommands.h"
#include "views/gantt/GTGanttTaskGrid.h"
#include "views/gantt/GTGanttViewManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qn::test::GanttWorkspace;

// What the chart shows, keyed by model ids so that two charts compare.
struct ChartPicture {
    struct Bar {
        CQNRect rect;
        bool shown = false;
        // What a press finds at the bar's middle and at its right end: the class of the zone
        // hit when it is this bar's, "elsewhere" when another drawing's, empty when none.
        std::string hitMiddle;
        std::string hitEnd;
        // Where the bar shows its deadline marker (chart x, 0 when none), and what a press
        // finds there.
        double deadlineX = 0.0;
        std::string hitDeadline;
        bool operator==(const Bar&) const = default;
    };
    std::map<std::int32_t, Bar> bars;                         // task id
    std::map<std::int32_t, std::vector<CQNPoint>> routes;     // link id, chart coordinates
    CQNRect extent;
    bool operator==(const ChartPicture&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ChartPicture& p)
{
    out.precision(17); // two pictures may differ in the last digits only
    for (const auto& [id, bar] : p.bars)
        out << "\n bar " << id << (bar.shown ? "" : " hidden") << " (" << bar.rect.left << "," << bar.rect.top
            << "," << bar.rect.right << "," << bar.rect.bottom << ") hit " << bar.hitMiddle << " " << bar.hitEnd << " deadline "
            << bar.deadlineX << " " << bar.hitDeadline;
    for (const auto& [id, route] : p.routes) {
        out << "\n link " << id << ":";
        for (const CQNPoint& at : route)
            out << " (" << at.x << "," << at.y << ")";
    }
    out << "\n extent (" << p.extent.left << "," << p.extent.top << "," << p.extent.right << "," << p.extent.bottom << ")";
    return out;
}

std::string HitAt(CNBGanttDrawManager& drawing, const CNBDTaskDrawing& bar, const CQNPoint& at)
{
    CQNDActiveZone* zone = drawing.HitTest(at);
    if (!zone)
        return {};
    return zone->GetOwnerDrawing() == &bar ? zone->GetClassID()->GetName() : "elsewhere";
}

ChartPicture Picture(CGTGanttController& chart)
{
    ChartPicture picture;
    const CGTGanttControllerFields* maps = chart.ReadMaps();
    CNBGanttDrawManager* drawing = chart.GetDrawManager();
    if (!maps || !drawing)
        return picture;
    for (const auto& [id, entry] : maps->items)
        if (auto* bar = dynamic_cast<CNBDTaskDrawing*>(entry.bar); bar && entry.item && entry.item->GetTask()) {
            const CQNRect rect = bar->GetBoundingRect();
            ChartPicture::Bar& shown = picture.bars[entry.item->GetTask()->GetID()];
            shown = {rect, bar->IsVisible(), {}, {}, 0.0, {}};
            // A hidden bar's height is not shown: its row places it when the row shows.
            if (!shown.shown)
                shown.rect.top = shown.rect.bottom = 0.0;
            if (shown.shown) {
                const double middle = (rect.top + rect.bottom) / 2.0;
                shown.hitMiddle = HitAt(*drawing, *bar, {(rect.left + rect.right) / 2.0, middle});
                shown.hitEnd = HitAt(*drawing, *bar, {rect.right - 1.0, middle});
                if (bar->IsDeadlineShown()) {
                    shown.deadlineX = bar->GetOrigin().x + bar->GetDeadlineOffset();
                    shown.hitDeadline = HitAt(*drawing, *bar, {shown.deadlineX, middle});
                }
            }
        }
    drawing->GetDrawingsExtent(picture.extent, false);
    for (const auto& [id, entry] : maps->links) {
        auto* link = dynamic_cast<CNBDGanttLink*>(entry.connector);
        if (!link || !link->IsVisible())
            continue;
        std::vector<CQNPoint> route;
        link->GetRoute(route);
        const CQNPoint origin = link->GetOrigin();
        for (CQNPoint& at : route)
            at = {at.x + origin.x, at.y + origin.y};
        picture.routes[id] = route;
    }
    return picture;
}

// A second chart of the project built from the model as an opened plan builds it, with the
// phases of collapsed closed and the rows of tall as high as in the chart the test drives.
ChartPicture FreshPicture(DocumentWorkspace& w, CGTDocumentViews& views, CGTProject* project,
                          const std::vector<IGTTask*>& collapsed = {}, const std::map<IGTTask*, double>& tall = {})
{
    CQNStateUndoManager* undo = w.doc->GetStateUndoManager();
    auto gridKernel = std::make_unique<CQNGridKernel>(undo);
    gridKernel->Init();
    auto drawKernel = std::make_unique<CNBDrawKernel>(undo);
    drawKernel->InitDefaultStyle();
    std::unique_ptr<CGTGanttController> chart;
    {
        CQNUpdateBracket<CQNKernel> update(w.kernel());
        chart = std::make_unique<CGTGanttController>(w.doc.get(), views.GetTaskRows(), views.GetProjectRows());
        chart->AttachKernels(drawKernel.get(), gridKernel.get());
        chart->SetupView();
        chart->SetProject(project);
        chart->RebuildAllItems();
        for (const auto& [task, height] : tall)
            if (const SGTGanttItemEntry* entry = chart->FindItemEntry(task)) // not when deleted
                entry->node->GetRow()->SetHeight(height);
        for (IGTTask* phase : collapsed)
            gridKernel->GetGridControl()->SetNodeExpanded(chart->FindItemEntry(phase)->node, false);
    }
    ChartPicture picture = Picture(*chart);
    chart.reset();
    // The fresh chart's making is no step of the history the test walks.
    w.doc->GetUndoManager()->ClearAll();
    return picture;
}

ChartPicture FreshPicture(GanttWorkspace& g, const std::vector<IGTTask*>& collapsed = {},
                          const std::map<IGTTask*, double>& tall = {})
{
    return FreshPicture(g.w, g.views, g.project, collapsed, tall);
}

// Phases (three unless asked) of four tasks; each task after the first of the plan follows
// the one before it, and every third also an earlier one two rows up, so links span the rows
// a command moves.
struct Plan {
    GanttWorkspace g;
    std::vector<IGTTask*> phases;
    std::vector<IGTTask*> tasks; // in row order, phases left out

    explicit Plan(int phaseCount = 3)
    {
        std::vector<std::u16string> names;
        for (int i = 1; i <= phaseCount; ++i)
            names.push_back(u"P" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
        phases = g.AddTasks(names);
        for (IGTTask* phase : phases)
            for (IGTTask* task : g.AddTasks({u"a", u"b", u"c", u"d"}, phase))
                tasks.push_back(task);
        CQNUpdateBracket<CQNKernel> update(g.w.kernel());
        for (std::size_t i = 1; i < tasks.size(); ++i) {
            g.w.links().AddLink(tasks[i - 1], tasks[i], GTLinkFinishStart, 0.0, GTDurationDays, false);
            if (i % 3 == 0 && i >= 2)
                g.w.links().AddLink(tasks[i - 2], tasks[i], GTLinkStartStart, 1.0, GTDurationDays, false);
        }
        for (std::size_t i = 0; i < tasks.size(); ++i)
            tasks[i]->SetDurationInUnit(1.0 + static_cast<double>(i % 3), GTDurationDays);
    }

    // Phases closed before the command, in the chart and in the fresh one.
    std::vector<IGTTask*> collapsed;
    void Collapse(IGTTask* phase)
    {
        g.Grid().SetNodeExpanded(g.Entry(phase)->node, false);
        collapsed.push_back(phase);
    }

    // Rows made as high, in the chart and in the fresh one.
    std::map<IGTTask*, double> tall;
    void SetRowHeight(IGTTask* task, double height)
    {
        CQNUpdateBracket<CQNKernel> update(g.w.kernel());
        g.Entry(task)->node->GetRow()->SetHeight(height);
        tall[task] = height;
    }

    void Select(const std::vector<IGTTask*>& selected)
    {
        std::vector<CGTTreeItem*> items;
        for (IGTTask* task : selected)
            items.push_back(g.controller->ItemOfTask(task));
        g.Grid().RebuildRowsNow();
        g.controller->TaskGrid().SelectItems(items, items.empty() ? nullptr : items.back());
    }
};

TEST(GanttViewEquivalence, AfterEachCommandAndItsUndoAndRedoTheChartIsWhatAFreshChartShows)
{
    struct Case {
        const char* name;
        std::function<void(Plan&)> command;
        std::function<void(Plan&)> before = nullptr; // the chart's state the command meets
        // More than a few dozen bars moved at once are placed in bulk, quietly.
        int phaseCount = 3;
    };
    // A deadline shown on a bar far below: its marker keeps its date while the bar moves.
    const auto deadlineOnTheLast = [](Plan& p) {
        CQNUpdateBracket<CQNKernel> update(p.g.w.kernel());
        p.tasks.back()->SetDeadline(p.tasks.back()->GetDesignFinish() + 2.0);
        p.tasks.back()->SetHasDeadline(true);
    };
    // Half done, a task below a duration edit: its completion handle rides on a bar that
    // moves and is laid out again in bulk.
    const auto deadlineAndProgressBelow = [&](Plan& p) {
        deadlineOnTheLast(p);
        CQNUpdateBracket<CQNKernel> update(p.g.w.kernel());
        p.tasks[p.tasks.size() / 2]->SetComplete(0.5);
    };
    const auto closeFirstPhase = [](Plan& p) { p.Collapse(p.phases[0]); };
    const auto closeMiddlePhase = [](Plan& p) { p.Collapse(p.phases[1]); };
    // Heights with fractions: the bars below a change move by a distance with a fraction
    // and across the hit index's cell edges. (Binary fractions: rows summed in another order
    // still meet a fresh layout exactly.)
    const auto oddHeights = [](Plan& p) {
        for (std::size_t i = 0; i < p.tasks.size(); ++i)
            p.SetRowHeight(p.tasks[i], 19.25 + 0.75 * static_cast<double>(i % 4));
    };
    const Case cases[] = {
        {"insert", [](Plan& p) { p.Select({p.tasks[1]}); p.g.controller->Commands().InsertTask(); }},
        {"insert at the top", [](Plan& p) { p.Select({p.phases[0]}); p.g.controller->Commands().InsertTask(); }},
        {"insert at the end", [](Plan& p) { p.Select({p.tasks.back()}); p.g.controller->Commands().InsertTask(); }},
        {"delete the last", [](Plan& p) { p.Select({p.tasks.back()}); p.g.controller->Commands().DeleteSelectedTasks(); }},
        {"delete a phase", [](Plan& p) { p.Select({p.phases[1]}); p.g.controller->Commands().DeleteSelectedTasks(); }},
        {"delete", [](Plan& p) { p.Select({p.tasks[1]}); p.g.controller->Commands().DeleteSelectedTasks(); }},
        {"indent", [](Plan& p) { p.Select({p.tasks[2]}); p.g.controller->Commands().Indent(); }},
        {"outdent", [](Plan& p) { p.Select({p.tasks[5]}); p.g.controller->Commands().Outdent(); }},
        {"outdent a phase's last task", [](Plan& p) { p.Select({p.tasks[3]}); p.g.controller->Commands().Outdent(); }},
        {"link two", [](Plan& p) { p.Select({p.tasks[0], p.tasks[9]}); p.g.controller->Commands().LinkTasks(); }},
        {"milestone", [](Plan& p) { p.Select({p.tasks[1]}); p.g.controller->Commands().ToggleMilestone(); }},
        {"typed duration",
         [](Plan& p) {
             CQNUpdateBracket<CQNKernel> update(p.g.w.kernel());
             p.tasks[0]->SetDurationInUnit(6.0, GTDurationDays);
         }},
        {"insert in the middle below a closed phase",
         [](Plan& p) { p.Select({p.tasks[5]}); p.g.controller->Commands().InsertTask(); }, closeFirstPhase},
        {"delete above a closed phase",
         [](Plan& p) { p.Select({p.tasks[1]}); p.g.controller->Commands().DeleteSelectedTasks(); }, closeMiddlePhase},
        {"indent above a closed phase",
         [](Plan& p) { p.Select({p.tasks[2]}); p.g.controller->Commands().Indent(); }, closeMiddlePhase},
        {"outdent below a closed phase",
         [](Plan& p) { p.Select({p.tasks[9]}); p.g.controller->Commands().Outdent(); }, closeFirstPhase},
        {"delete a row of a height with a fraction",
         [](Plan& p) { p.Select({p.tasks[2]}); p.g.controller->Commands().DeleteSelectedTasks(); }, oddHeights},
        {"insert above rows of heights with fractions",
         [](Plan& p) { p.Select({p.tasks[2]}); p.g.controller->Commands().InsertTask(); }, oddHeights},
        {"outdent among rows of heights with fractions",
         [](Plan& p) { p.Select({p.tasks[3]}); p.g.controller->Commands().Outdent(); }, oddHeights},
        {"delete below a closed phase, the rows of heights with fractions",
         [](Plan& p) {
             p.Select({p.tasks[6]});
             p.g.controller->Commands().DeleteSelectedTasks();
         },
         [&](Plan& p) {
             oddHeights(p);
             closeFirstPhase(p);
         }},
        {"typed duration above a closed phase",
         [](Plan& p) {
             CQNUpdateBracket<CQNKernel> update(p.g.w.kernel());
             p.tasks[1]->SetDurationInUnit(5.0, GTDurationDays);
         },
         closeMiddlePhase},
        {"typed duration that moves every bar below in bulk",
         [](Plan& p) {
             CQNUpdateBracket<CQNKernel> update(p.g.w.kernel());
             p.tasks[0]->SetDurationInUnit(9.0, GTDurationDays);
         },
         deadlineOnTheLast, 16},
        {"outdent early in a large plan", [](Plan& p) { p.Select({p.tasks[1]}); p.g.controller->Commands().Outdent(); },
         deadlineOnTheLast, 16},
        // The dates of nearly every task below move: their undo finds most of the plan's items.
        {"indent early in a large plan", [](Plan& p) { p.Select({p.tasks[2]}); p.g.controller->Commands().Indent(); },
         deadlineAndProgressBelow, 16},
        // Shifts of many bars at once, with links whose ends move together or apart.
        {"insert early in a large plan", [](Plan& p) { p.Select({p.tasks[1]}); p.g.controller->Commands().InsertTask(); },
         deadlineOnTheLast, 16},
        {"delete early in a large plan",
         [](Plan& p) { p.Select({p.tasks[2]}); p.g.controller->Commands().DeleteSelectedTasks(); }, deadlineOnTheLast, 16},
        {"delete a phase early in a large plan",
         [](Plan& p) { p.Select({p.phases[1]}); p.g.controller->Commands().DeleteSelectedTasks(); }, deadlineOnTheLast, 16},
        // Blocks deleted at once: their drawings leave the lists and the hit index in one sweep.
        {"delete every phase but the first of a large plan",
         [](Plan& p) {
             p.Select({p.phases.begin() + 1, p.phases.end()});
             p.g.controller->Commands().DeleteSelectedTasks();
         },
         nullptr, 16},
        {"delete every phase of a large plan",
         [](Plan& p) {
             p.Select(p.phases);
             p.g.controller->Commands().DeleteSelectedTasks();
         },
         nullptr, 16},
        // Items that only change their place in the tree (every item below a row inserted or
        // removed) keep their bars; rows that close and open with them still show or hide them.
        {"indent a phase under the closed phase above it",
         [](Plan& p) { p.Select({p.phases[2]}); p.g.controller->Commands().Indent(); }, closeMiddlePhase},
        {"a date move below bars shifted before",
         [](Plan& p) {
             CQNUpdateBracket<CQNKernel> update(p.g.w.kernel());
             p.tasks[20]->SetDurationInUnit(4.0, GTDurationDays);
         },
         [](Plan& p) {
             p.Select({p.tasks[1]});
             p.g.controller->Commands().InsertTask();
         },
         16},
        {"typed duration in bulk above a half done task",
         [](Plan& p) {
             CQNUpdateBracket<CQNKernel> update(p.g.w.kernel());
             p.tasks[0]->SetDurationInUnit(4.0, GTDurationDays);
         },
         deadlineAndProgressBelow, 16},
        // The marker moves beyond its bar, which stays: the bar's hit bounds grow with it.
        {"deadline moved later",
         [](Plan& p) {
             CQNUpdateBracket<CQNKernel> update(p.g.w.kernel());
             p.tasks.back()->SetDeadline(p.tasks.back()->GetDeadline() + 5.0);
         },
         deadlineOnTheLast},
        // The bars a date move laid out in bulk, then shifted a row by an insert above them.
        {"insert after a typed duration in bulk",
         [](Plan& p) { p.Select({p.tasks[1]}); p.g.controller->Commands().InsertTask(); },
         [&](Plan& p) {
             deadlineAndProgressBelow(p);
             CQNUpdateBracket<CQNKernel> update(p.g.w.kernel());
             p.tasks[0]->SetDurationInUnit(9.0, GTDurationDays);
         },
         16},
        // The rows below a row made taller move in one shift, each bar centred on a row
        // whose height it does not read again.
        {"a row made taller above rows of heights with fractions",
         [](Plan& p) { p.SetRowHeight(p.tasks[2], 37.5); }, oddHeights, 16},
        {"typed duration in bulk above a closed phase",
         [](Plan& p) {
             CQNUpdateBracket<CQNKernel> update(p.g.w.kernel());
             p.tasks[1]->SetDurationInUnit(7.0, GTDurationDays);
         },
         closeMiddlePhase, 16},
        // A bar without a deadline keeps its hidden marker's chart x through the bulk move
        // before: given a deadline now, the marker shows on its date, and undo hides it again.
        {"deadline given to a bar a bulk move moved",
         [](Plan& p) {
             CQNUpdateBracket<CQNKernel> update(p.g.w.kernel());
             p.tasks[20]->SetDeadline(p.tasks[20]->GetDesignFinish() + 3.0);
             p.tasks[20]->SetHasDeadline(true);
         },
         [](Plan& p) {
             CQNUpdateBracket<CQNKernel> update(p.g.w.kernel());
             p.tasks[0]->SetDurationInUnit(9.0, GTDurationDays);
         },
         16},
        // The marker hidden before the move stays hidden after the move and its undo.
        {"typed duration in bulk above a task whose deadline was taken away",
         [](Plan& p) {
             CQNUpdateBracket<CQNKernel> update(p.g.w.kernel());
             p.tasks[0]->SetDurationInUnit(9.0, GTDurationDays);
         },
         [&](Plan& p) {
             deadlineOnTheLast(p);
             CQNUpdateBracket<CQNKernel> update(p.g.w.kernel());
             p.tasks.back()->SetHasDeadline(false);
         },
         16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plan p(c.phaseCount);
        if (c.before)
            c.before(p);
        p.g.w.doc->GetUndoManager()->ClearAll();
        const ChartPicture before = Picture(*p.g.controller);
        ASSERT_EQ(before, FreshPicture(p.g, p.collapsed, p.tall));
        ASSERT_FALSE(before.routes.empty());

        c.command(p);
        ASSERT_TRUE(p.g.w.doc->CanUndo());
        const ChartPicture after = Picture(*p.g.controller);
        EXPECT_NE(after, before);

        ASSERT_TRUE(p.g.w.doc->Undo());
        EXPECT_EQ(Picture(*p.g.controller), before);
        ASSERT_TRUE(p.g.w.doc->Redo());
        EXPECT_EQ(Picture(*p.g.controller), after);
        EXPECT_EQ(after, FreshPicture(p.g, p.collapsed, p.tall));
    }
}

// What a paint of each part of the chart draws, call by call. A paint takes its drawings from
// the hit index, so a bar or connector filed where it no longer lies shows here.
std::vector<std::string> PaintedAreas(CNBGanttDrawManager& drawing)
{
    qn::test::RecordingGraphics all;
    drawing.PaintDrawings(all, nullptr); // bars measure their labels when first painted
    CQNRect extent;
    drawing.GetDrawingsExtent(extent, false);
    std::vector<std::string> painted;
    for (double y = extent.top - 40.0; y < extent.bottom + 40.0; y += 150.0)
        for (double x = extent.left - 40.0; x < extent.right + 40.0; x += 230.0) {
            const CQNRect area(x, y, x + 230.0, y + 150.0);
            qn::test::RecordingGraphics g;
            drawing.PaintDrawings(g, &area);
            painted.push_back(g.Transcript());
        }
    return painted;
}

// Rows inserted or removed above linked bars move the bars below, and the connectors between
// two of them along with them, without routing those again. Every part of the chart then
// paints as the chart rebuilt from the plan paints it, and after the undo as it painted before.
TEST(GanttViewEquivalence, EveryPartOfTheChartPaintsAsARebuiltChartAfterRowsMoveBelowAnEdit)
{
    struct Case {
        const char* name;
        std::function<void(Plan&)> command;
        std::function<void(Plan&)> before = nullptr;
    };
    // The bars below move by distances with fractions, across the hit index's cell edges.
    const auto oddHeights = [](Plan& p) {
        for (std::size_t i = 0; i < p.tasks.size(); ++i)
            p.SetRowHeight(p.tasks[i], 19.25 + 0.75 * static_cast<double>(i % 4));
    };
    const Case cases[] = {
        {"insert", [](Plan& p) { p.Select({p.tasks[1]}); p.g.controller->Commands().InsertTask(); }},
        {"delete", [](Plan& p) { p.Select({p.tasks[2]}); p.g.controller->Commands().DeleteSelectedTasks(); }},
        {"delete a phase", [](Plan& p) { p.Select({p.phases[1]}); p.g.controller->Commands().DeleteSelectedTasks(); }},
        {"insert above rows of heights with fractions",
         [](Plan& p) { p.Select({p.tasks[2]}); p.g.controller->Commands().InsertTask(); }, oddHeights},
        {"delete above rows of heights with fractions",
         [](Plan& p) { p.Select({p.tasks[5]}); p.g.controller->Commands().DeleteSelectedTasks(); }, oddHeights},
        {"insert below a closed phase",
         [](Plan& p) { p.Select({p.tasks[5]}); p.g.controller->Commands().InsertTask(); },
         [](Plan& p) { p.Collapse(p.phases[0]); }},
        {"a row made taller above rows of heights with fractions", [](Plan& p) { p.SetRowHeight(p.tasks[3], 37.5); },
         oddHeights},
        {"delete every phase but the first at once",
         [](Plan& p) {
             p.Select({p.phases.begin() + 1, p.phases.end()});
             p.g.controller->Commands().DeleteSelectedTasks();
         }},
    };
    const char* const stages[] = {"done", "undone", "redone"};
    for (const Case& c : cases)
        for (int stage = 0; stage < 3; ++stage) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(stages[stage]);
            Plan p(16);
            if (c.before)
                c.before(p);
            p.g.w.doc->GetUndoManager()->ClearAll();
            const std::vector<std::string> before = PaintedAreas(p.g.Drawing());
            c.command(p);
            for (int step = 1; step <= stage; ++step)
                ASSERT_TRUE(step == 1 ? p.g.w.doc->Undo() : p.g.w.doc->Redo());
            const std::vector<std::string> kept = PaintedAreas(p.g.Drawing());
            if (stage == 1) {
                EXPECT_EQ(kept, before);
                continue;
            }
            EXPECT_NE(kept, before);
            {
                CQNUpdateBracket<CQNKernel> update(p.g.w.kernel());
                p.g.controller->RebuildAllItems();
                for (const auto& [task, height] : p.tall)
                    if (const SGTGanttItemEntry* entry = p.g.Entry(task)) // not when deleted
                        entry->node->GetRow()->SetHeight(height);
                for (IGTTask* phase : p.collapsed)
                    p.g.Grid().SetNodeExpanded(p.g.Entry(phase)->node, false);
            }
            EXPECT_EQ(kept, PaintedAreas(p.g.Drawing()));
        }
}

// The file of a workspace holding a chain of count tasks, changed by edit before it is saved.
std::vector<std::uint8_t> WrittenChain(IGTApplicationSettings& settings, std::size_t count,
                                       const std::function<void(DocumentWorkspace&, const std::vector<IGTTask*>&)>& edit = {})
{
    CGTDocumentViews views;
    DocumentWorkspace written(settings, &views);
    const std::vector<IGTTask*> chain = written.AddChain(std::vector<std::u16string>(count, u"t"));
    if (edit)
        edit(written, chain);
    return written.Save();
}

// A workspace read back from its file, its project's chart and top-level tasks.
struct ReadChart {
    CGTDocumentViews views;
    std::unique_ptr<DocumentWorkspace> w;
    CGTProject* project = nullptr;
    CGTGanttController* chart = nullptr;
    std::vector<IGTTask*> tasks;

    bool Read(IGTApplicationSettings& settings, const std::vector<std::uint8_t>& bytes)
    {
        w = std::make_unique<DocumentWorkspace>(settings, &views);
        if (!w->Load(bytes))
            return false;
        project = dynamic_cast<CGTProject*>(w->projects().GetProjects().GetCurrent());
        chart = project ? views.GetGanttViews()->GetController(project->GetID()) : nullptr;
        if (!chart)
            return false;
        for (std::int32_t i = 0; i < project->GetSummary()->GetChildCount(); ++i)
            tasks.push_back(project->GetSummary()->GetChild(i));
        return true;
    }
    // Every bar of the chart, in the chart's list.
    std::vector<CNBDTaskDrawing*> Bars() const
    {
        std::vector<CNBDTaskDrawing*> bars;
        CNBGanttDrawManager& drawing = *chart->GetDrawManager();
        for (std::size_t i = 0; i < drawing.Count(); ++i)
            if (auto* bar = dynamic_cast<CNBDTaskDrawing*>(drawing.At(i)))
                bars.push_back(bar);
        return bars;
    }
};

// A chart read back from its file holds the bars and handles it stored. A row inserted above
// them moves them along outside the history, as it moves bars placed since the file was read:
// the undo puts back nothing of the bars below, and the chart after the command, its undo and
// its redo shows what a fresh chart shows.
TEST(GanttViewEquivalence, BarsReadFromTheFileMoveBelowAnInsertedRowOutsideTheHistory)
{
    qn::test::TestApplicationSettings settings;
    CGTApplicationData app{false};
    SetApplicationData(&app);
    const std::vector<std::uint8_t> bytes = WrittenChain(settings, 24);
    ASSERT_FALSE(bytes.empty());
    ReadChart read;
    ASSERT_TRUE(read.Read(settings, bytes));
    DocumentWorkspace& w = *read.w;
    CGTDocumentViews& views = read.views;
    CGTProject* project = read.project;
    CGTGanttController* chart = read.chart;
    const std::vector<IGTTask*>& tasks = read.tasks;
    ASSERT_EQ(tasks.size(), 24u);
    std::vector<const CQNDActiveZone*> below;
    for (std::size_t i = 2; i < tasks.size(); ++i)
        below.push_back(CNBDTaskDrawing::Of(chart->FindItemEntry(tasks[i])->bar));

    w.doc->GetUndoManager()->ClearAll();
    const ChartPicture before = Picture(*chart);
    ASSERT_EQ(before, FreshPicture(w, views, project));
    ASSERT_FALSE(before.routes.empty());

    CGTGanttTaskGrid& grid = chart->TaskGrid();
    chart->GetGridControl()->RebuildRowsNow();
    grid.SelectItems({chart->ItemOfTask(tasks[2])}, chart->ItemOfTask(tasks[2]));
    chart->Commands().InsertTask();
    const ChartPicture after = Picture(*chart);
    EXPECT_NE(after, before);

    ASSERT_TRUE(w.doc->Undo());
    EXPECT_EQ(Picture(*chart), before);
    for (const auto& [kind, object] : w.doc->GetStateUndoManager()->GetRestoreList()) {
        const auto* zone = object && object->GetFamily() == CQNStateUndoObject::EFamily::kDraw
                               ? static_cast<CQNDObject*>(object)->AsActiveZone()
                               : nullptr;
        const CQNDActiveZone* bar = zone ? zone->GetOwnerDrawing() : nullptr;
        EXPECT_EQ(std::find(below.begin(), below.end(), bar), below.end())
            << zone->GetClassID()->GetName() << " of a bar below the new row was put back";
    }
    ASSERT_TRUE(w.doc->Redo());
    EXPECT_EQ(Picture(*chart), after);
    EXPECT_EQ(after, FreshPicture(w, views, project));
    SetApplicationData(nullptr);
}

// A bar read from its file, or made by an edit, keeps its handles as values until something
// asks for them. Whenever they are asked for (right after the open, after an edit, after its
// undo or its redo), the workspace stores after every step what a copy whose handles nobody
// asked for stores. The edits: a typed duration
// (bars resized), an indent (a bar turns into a phase: its handles switch off, which its undo
// must take back), an inserted row (a new bar, whose handles asked for after the insert must
// go with its undo) and a drag of a completion handle (a press on it finds the handle by a
// hit test).
TEST(GanttViewEquivalence, HandlesStoreAlikeWhetherAskedForOrLeftAsValues)
{
    qn::test::TestApplicationSettings settings;
    CGTApplicationData app{false};
    SetApplicationData(&app);
    const std::vector<std::uint8_t> bytes =
        WrittenChain(settings, 12, [](DocumentWorkspace& written, const std::vector<IGTTask*>& chain) {
            CQNUpdateBracket<CQNKernel> update(written.kernel());
            chain[5]->SetDeadline(chain[5]->GetDesignFinish() + 3.0);
            chain[5]->SetHasDeadline(true);
            chain[7]->SetComplete(0.4);
        });
    ASSERT_FALSE(bytes.empty());
    const auto select = [](ReadChart& o, IGTTask* task) {
        o.chart->GetGridControl()->RebuildRowsNow();
        o.chart->TaskGrid().SelectItems({o.chart->ItemOfTask(task)}, o.chart->ItemOfTask(task));
    };
    struct Command {
        const char* name;
        std::function<void(ReadChart&)> run;
    };
    const Command commands[] = {
        {"typed duration",
         [](ReadChart& o) {
             CQNUpdateBracket<CQNKernel> update(o.w->kernel());
             o.tasks[1]->SetDurationInUnit(6.0, GTDurationDays);
         }},
        {"indent", [&](ReadChart& o) { select(o, o.tasks[4]); o.chart->Commands().Indent(); }},
        {"insert", [&](ReadChart& o) { select(o, o.tasks[2]); o.chart->Commands().InsertTask(); }},
        {"completion dragged",
         [](ReadChart& o) {
             CNBDTaskDrawing* bar = CNBDTaskDrawing::Of(o.chart->FindItemEntry(o.tasks[7])->bar);
             const CQNPoint at{bar->GetViewOrigin().x + bar->GetCompleteX(), bar->GetViewOrigin().y + 2.0};
             CQNDActiveZone* handle = o.chart->GetDrawManager()->HitTest(at);
             ASSERT_NE(handle, nullptr);
             ASSERT_TRUE(handle->IsKindOf(&QN_CLASS_RECORD(CNBDTaskCompleteActiveZone)));
             CQNUpdateBracket<CQNKernel> update(o.w->kernel());
             handle->MoveByNotify({-12.0, 0.0});
         }},
    };
    enum Step { kOpened, kEdited, kUndone, kRedone };
    for (const Command& command : commands)
        for (const Step askedAt : {kOpened, kEdited, kUndone, kRedone}) {
            SCOPED_TRACE(command.name);
            SCOPED_TRACE(askedAt);
            ReadChart kept;
            ReadChart asked;
            ASSERT_TRUE(kept.Read(settings, bytes));
            ASSERT_TRUE(asked.Read(settings, bytes));
            kept.w->doc->GetUndoManager()->ClearAll();
            asked.w->doc->GetUndoManager()->ClearAll();
            const auto unmade = [&] {
                const std::vector<CNBDTaskDrawing*> bars = kept.Bars();
                return std::count_if(bars.begin(), bars.end(), [](const CNBDTaskDrawing* b) { return b->AreHandlesUnmade(); });
            };
            EXPECT_EQ(unmade(), 12) << "a bar read from the file made its handles";
            for (const Step step : {kOpened, kEdited, kUndone, kRedone}) {
                SCOPED_TRACE(step);
                if (step == kEdited) {
                    command.run(kept);
                    command.run(asked);
                } else if (step == kUndone) {
                    ASSERT_TRUE(kept.w->doc->Undo());
                    ASSERT_TRUE(asked.w->doc->Undo());
                } else if (step == kRedone) {
                    ASSERT_TRUE(kept.w->doc->Redo());
                    ASSERT_TRUE(asked.w->doc->Redo());
                }
                if (step == askedAt)
                    for (CNBDTaskDrawing* bar : asked.Bars()) {
                        bar->MakeHandles();
                        EXPECT_FALSE(bar->AreHandlesUnmade());
                    }
                EXPECT_TRUE(kept.w->Save() == asked.w->Save());
            }
            EXPECT_GT(unmade(), 6) << "the edits asked for every bar's handles";
        }
    SetApplicationData(nullptr);
}

// The window the chart shows in: a fixed client size and a scroll position the test sets.
class ChartWindow : public IQNViewController {
public:
    IQNDocument* GetDocument() override { return nullptr; }
    IQNView* GetView() override { return nullptr; }
    IQNViewService* GetViewService() override { return nullptr; }
    ITMGraphics* GetGraphics() override { return nullptr; }
    bool IsVisible() override { return true; }
    void Show(bool) override {}
    void SetFocus() override {}
    CQNRect GetClientRect() override { return client; }
    CQNRect GetContentRect() override { return content; }
    void SetContentRect(const CQNRect& rect) override { content = rect; }
    void SetScrollBars(bool, bool) override {}
    void ScrollTo(double, double) override {}
    CQNPoint GetScrollPosition() override { return scroll; }
    void SetCursorPos(double, double) override {}
    std::int32_t GetCursorType() override { return 1; }
    void SetCursorType(std::int32_t) override {}
    void InvalidateRect(const CQNRect&) override {}
    void Invalidate() override {}
    void RedrawRect(const CQNRect&) override {}
    void UpdateWindow() override {}
    bool HasGraphics() override { return false; }
    bool PtInUpdateRegion(const CQNPoint&) override { return false; }
    bool RectInUpdateRegion(const CQNRect&) override { return false; }
    void StartDragDrop(const std::uint32_t*, std::int32_t) override {}
    void HideDragImage() override {}
    void ShowDragImage() override {}

    CQNRect client;
    CQNRect content;
    CQNPoint scroll;
};

// The window's own view: the chart's drawing view joins it as its child.
class ChartWindowView : public CQNView {
public:
    explicit ChartWindowView(ChartWindow& window) : CQNView(&window) {}
};

// The drawings as the file stores them.
std::vector<std::uint8_t> StoredDrawings(CNBDrawKernel& kernel)
{
    auto file = CQNMemoryFile::MakeGrowable(4096, 1 << 24);
    {
        CQNArch archive(*file, false);
        EXPECT_TRUE(kernel.SerializeObjects(archive));
        archive.Flush();
    }
    return std::vector<std::uint8_t>(file->GetBuffer(), file->GetBuffer() + file->Tell());
}

// An edit that moves every bar below it (a reschedule sideways, a row inserted or deleted up
// or down), most of them out of the window's sight: those take their new rectangles at once
// and leave their handles, hit-index filing or links to whatever reaches them. Whatever reads the chart then (a paint band after band down
// the chart, the window scrolled to the end, hit tests on every bar, a print, the stored
// drawings) reads what a chart in a window showing every row reads, after the edit, its undo
// and its redo, and what a chart rebuilt from the plan shows.
TEST(GanttViewEquivalence, BarsOutOfTheWindowsSightReadAsInAWindowShowingEveryRow)
{
    struct Command {
        const char* name;
        std::function<void(Plan&)> run;
        std::function<void(Plan&)> before = nullptr; // in both windows, ahead of the history
    };
    const auto insertAt = [](std::size_t task) {
        return [task](Plan& p) {
            p.Select({p.tasks[task]});
            p.g.controller->Commands().InsertTask();
        };
    };
    // One step: the reschedule and the command on the phase.
    const auto rescheduleAnd = [](std::size_t phase, void (*command)(CGTGanttCommands&)) {
        return [phase, command](Plan& p) {
            p.Select({p.phases[phase]});
            CQNUpdateBracket<CQNKernel> update(p.g.w.kernel());
            p.tasks[0]->SetDurationInUnit(9.0, GTDurationDays);
            command(p.g.controller->Commands());
        };
    };
    const Command commands[] = {
        {"typed duration at the top",
         [](Plan& p) {
             CQNUpdateBracket<CQNKernel> update(p.g.w.kernel());
             p.tasks[0]->SetDurationInUnit(9.0, GTDurationDays);
         }},
        {"outdent early", [](Plan& p) { p.Select({p.tasks[1]}); p.g.controller->Commands().Outdent(); }},
        // New links made in one block, most of them out of sight, each spanning more rows
        // than a paint band holds.
        {"link every phase", [](Plan& p) { p.Select(p.phases); p.g.controller->Commands().LinkTasks(); }},
        // Rows inserted or removed near the top shift every bar below; the links of those out
        // of sight follow them only when something reads their rows.
        {"insert early", insertAt(1)},
        {"delete early", [](Plan& p) { p.Select({p.tasks[2]}); p.g.controller->Commands().DeleteSelectedTasks(); }},
        // Each insert shifts fewer rows than the one before, out of sight: none of them takes
        // in the rows an earlier one left waiting.
        {"insert after others further up", insertAt(55),
         [&](Plan& p) {
             for (const std::size_t task : {1, 12, 23, 34, 45})
                 insertAt(task)(p);
         }},
        // Rows far below an insert, still filed where they stood, swap places out of sight.
        {"move up far below an insert",
         [](Plan& p) {
             p.Select({p.tasks[57]});
             p.g.controller->Commands().MoveUp();
         },
         insertAt(1)},
        // Inserts and deletes one after another, each shifting the bars the ones before left
        // waiting, up and down by turns.
        {"delete after inserts and deletes",
         [](Plan& p) { p.Select({p.tasks[1]}); p.g.controller->Commands().DeleteSelectedTasks(); },
         [&](Plan& p) {
             insertAt(1)(p);
             p.Select({p.tasks[5]});
             p.g.controller->Commands().DeleteSelectedTasks();
             insertAt(3)(p);
             p.Select({p.tasks[8]});
             p.g.controller->Commands().DeleteSelectedTasks();
         }},
        // Bars whose shift still waits move sideways: their filing moves from where it stood.
        {"typed duration far below an insert",
         [](Plan& p) {
             CQNUpdateBracket<CQNKernel> update(p.g.w.kernel());
             p.tasks[50]->SetDurationInUnit(5.0, GTDurationDays);
         },
         insertAt(1)},
        // A far bar whose shift still waits is hit and dragged by its completion.
        {"completion of a far bar dragged after an insert",
         [](Plan& p) {
             CNBDTaskDrawing* bar = CNBDTaskDrawing::Of(p.g.Entry(p.tasks[50])->bar);
             const CQNPoint at{bar->GetViewOrigin().x + bar->GetCompleteX(), bar->GetViewOrigin().y + 2.0};
             CQNDActiveZone* handle = p.g.Drawing().HitTest(at);
             ASSERT_NE(handle, nullptr);
             ASSERT_TRUE(handle->IsKindOf(&QN_CLASS_RECORD(CNBDTaskCompleteActiveZone)));
             CQNUpdateBracket<CQNKernel> update(p.g.w.kernel());
             handle->MoveByNotify({-12.0, 0.0});
         },
         [&](Plan& p) {
             {
                 CQNUpdateBracket<CQNKernel> update(p.g.w.kernel());
                 p.tasks[50]->SetComplete(0.5);
             }
             insertAt(1)(p);
         }},
        // Bars and links the reschedule leaves waiting below the window come into it as rows
        // move up or down by more than a hit cell (or as an undo puts them back), while the
        // rest still waits.
        {"move a phase down with a reschedule", rescheduleAnd(0, [](CGTGanttCommands& c) { c.MoveDown(); })},
        {"move a phase up with a reschedule", rescheduleAnd(2, [](CGTGanttCommands& c) { c.MoveUp(); })},
        // A far bar left waiting by one reschedule is moved again by the next, after a paint
        // laid a link of it that crosses the window: that link's route is stale again.
        {"reschedule again after a paint laid a far bar's link",
         [](Plan& p) {
             CQNUpdateBracket<CQNKernel> update(p.g.w.kernel());
             p.tasks[0]->SetDurationInUnit(4.0, GTDurationDays);
         },
         [](Plan& p) {
             {
                 CQNUpdateBracket<CQNKernel> update(p.g.w.kernel());
                 p.g.w.links().AddLink(p.tasks[1], p.tasks[60], GTLinkStartStart, 0.0, GTDurationDays, false);
             }
             {
                 CQNUpdateBracket<CQNKernel> update(p.g.w.kernel());
                 p.tasks[0]->SetDurationInUnit(9.0, GTDurationDays);
             }
             qn::test::RecordingGraphics g;
             p.g.Drawing().Paint(g, nullptr);
         }},
    };
    struct Reader {
        const char* name;
        std::function<std::string(Plan&, ChartWindow&)> read;
    };
    const Reader readers[] = {
        {"paint band after band",
         [](Plan& p, ChartWindow&) {
             CQNRect extent;
             p.g.Drawing().GetDrawingsExtent(extent, false);
             std::string painted;
             for (double y = extent.top - 40.0; y < extent.bottom + 40.0; y += 90.0)
                 for (double x = extent.left - 40.0; x < extent.right + 40.0; x += 230.0) {
                     const CQNRect area(x, y, x + 230.0, y + 90.0);
                     qn::test::RecordingGraphics g;
                     p.g.Drawing().PaintDrawings(g, &area);
                     painted += g.Transcript() + "\n";
                 }
             return painted;
         }},
        {"window scrolled to the end",
         [](Plan& p, ChartWindow& window) {
             CQNRect extent;
             p.g.Drawing().GetDrawingsExtent(extent, false);
             window.client = CQNRect(0.0, 0.0, 400.0, 120.0); // the same window for both
             window.scroll = {0.0, extent.bottom - window.client.Height()};
             std::string painted;
             for (double x = 0.0; x < extent.right; x += window.client.Width()) {
                 window.scroll.x = x;
                 qn::test::RecordingGraphics g;
                 p.g.Drawing().Paint(g, nullptr);
                 painted += g.Transcript() + "\n";
             }
             return painted;
         }},
        {"hit tests",
         [](Plan& p, ChartWindow&) {
             std::ostringstream out;
             out << Picture(*p.g.controller);
             return out.str();
         }},
        {"print",
         [](Plan& p, ChartWindow&) {
             qn::test::RecordingGraphics g;
             g.SetPrinting(true);
             p.g.Drawing().PaintDrawings(g, nullptr);
             return g.Transcript();
         }},
        {"stored drawings",
         [](Plan& p, ChartWindow&) {
             const std::vector<std::uint8_t> bytes = StoredDrawings(*p.g.drawKernel);
             return std::string(bytes.begin(), bytes.end());
         }},
    };
    const char* const stages[] = {"done", "undone", "redone"};
    for (const Command& command : commands)
        for (const Reader& reader : readers)
            for (int stage = 0; stage < 3; ++stage) {
                SCOPED_TRACE(command.name);
                SCOPED_TRACE(reader.name);
                SCOPED_TRACE(stages[stage]);
                // A window of a few rows, and one that shows every row of the same plan.
                Plan lazy(16);
                Plan shown(16);
                ChartWindow small;
                small.client = CQNRect(0.0, 0.0, 400.0, 120.0);
                ChartWindow tall;
                tall.client = CQNRect(0.0, 0.0, 1.0e5, 1.0e5);
                ChartWindowView smallView(small);
                ChartWindowView tallView(tall);
                smallView.AddListener(&lazy.g.Drawing().GetView());
                tallView.AddListener(&shown.g.Drawing().GetView());
                for (Plan* p : {&lazy, &shown}) {
                    if (command.before)
                        command.before(*p);
                    p->g.w.doc->GetUndoManager()->ClearAll();
                }
                // Read from the window showing every row: what the edits ahead left waiting in
                // the other stays waiting when the command runs.
                const ChartPicture before = Picture(*shown.g.controller);

                command.run(lazy);
                command.run(shown);
                EXPECT_GT(lazy.g.Drawing().GetWaitingCount(), 0u);
                EXPECT_EQ(shown.g.Drawing().GetWaitingCount(), 0u);
                for (int step = 1; step <= stage; ++step)
                    for (Plan* p : {&lazy, &shown})
                        ASSERT_TRUE(step == 1 ? p->g.w.doc->Undo() : p->g.w.doc->Redo());
                const std::string read = reader.read(lazy, small);
                const std::string expected = reader.read(shown, tall);
                EXPECT_TRUE(read == expected) << "they part at " << std::distance(read.begin(), std::mismatch(read.begin(), read.end(), expected.begin(), expected.end()).first)
                                              << " of " << read.size() << " and " << expected.size();
                const ChartPicture now = Picture(*lazy.g.controller);
                EXPECT_EQ(now, stage == 1 ? before : FreshPicture(lazy.g));
                smallView.RemoveListener(&lazy.g.Drawing().GetView());
                tallView.RemoveListener(&shown.g.Drawing().GetView());
            }
}

// A bulk move writes a bar's record only where the record changes: a bar without a deadline
// (its hidden marker keeps its chart x) writes none, a bar whose shown marker stays on its
// date while the bar moves writes one.
TEST(GanttViewEquivalence, ABulkMoveWritesRecordsOnlyForBarsWhoseMarkerMovesAgainstThem)
{
    Plan p(16);
    {
        CQNUpdateBracket<CQNKernel> update(p.g.w.kernel());
        p.tasks.back()->SetDeadline(p.tasks.back()->GetDesignFinish() + 2.0);
        p.tasks.back()->SetHasDeadline(true);
    }
    p.g.w.doc->GetUndoManager()->ClearAll();
    const auto barOf = [&](IGTTask* task) { return CNBDTaskDrawing::Of(p.g.Entry(task)->bar); };
    std::map<IGTTask*, std::size_t> records;
    std::map<IGTTask*, double> xs;
    for (IGTTask* task : p.tasks) {
        records[task] = barOf(task)->GetRecordCount();
        xs[task] = barOf(task)->GetOrigin().x;
    }
    {
        CQNUpdateBracket<CQNKernel> update(p.g.w.kernel());
        p.tasks[0]->SetDurationInUnit(9.0, GTDurationDays);
    }
    int moved = 0;
    for (IGTTask* task : p.tasks) {
        if (task == p.tasks[0] || barOf(task)->GetOrigin().x == xs[task])
            continue;
        ++moved;
        SCOPED_TRACE(moved);
        if (task->HasDeadline()) {
            EXPECT_GT(barOf(task)->GetRecordCount(), records[task]);
        } else {
            EXPECT_EQ(barOf(task)->GetRecordCount(), records[task]);
        }
    }
    EXPECT_GT(moved, 40);
}

// A hidden deadline marker's handle is placed with its bar's other handles when the bar is
// resized, and where it goes depends on where the bar stood before. Undo takes every bar back
// to where it stood: the drawings then store as before the edits, and after the redos as after
// them, whether the bars were placed at once or left out of the window's sight, and however
// many edits in a row are undone.
TEST(GanttViewEquivalence, AnEditUndoneStoresTheDrawingsAsBeforeItAndRedoneAsAfterIt)
{
    struct Command {
        const char* name;
        std::function<void(Plan&)> run;
        // The undo steps the command files.
        int steps = 1;
    };
    const auto typedDuration = [](std::size_t task, double days) {
        return [task, days](Plan& p) {
            CQNUpdateBracket<CQNKernel> update(p.g.w.kernel());
            p.tasks[task]->SetDurationInUnit(days, GTDurationDays);
        };
    };
    const Command commands[] = {
        {"typed duration at the top", typedDuration(0, 9.0)},
        {"typed duration shorter on a linked task", typedDuration(1, 1.0)},
        {"outdent early", [](Plan& p) { p.Select({p.tasks[1]}); p.g.controller->Commands().Outdent(); }},
        {"insert early", [](Plan& p) { p.Select({p.tasks[1]}); p.g.controller->Commands().InsertTask(); }},
        {"two typed durations in a row",
         [&](Plan& p) {
             typedDuration(1, 4.0)(p);
             typedDuration(1, 7.0)(p);
         },
         2},
    };
    for (const Command& command : commands)
        for (const bool fewRows : {false, true}) {
            SCOPED_TRACE(command.name);
            SCOPED_TRACE(fewRows ? "a window of a few rows" : "no window");
            Plan p(16);
            ChartWindow window;
            window.client = CQNRect(0.0, 0.0, 400.0, 120.0);
            ChartWindowView view(window);
            if (fewRows)
                view.AddListener(&p.g.Drawing().GetView());
            p.g.w.doc->GetUndoManager()->ClearAll();
            const std::vector<std::uint8_t> before = StoredDrawings(*p.g.drawKernel);

            command.run(p);
            const std::vector<std::uint8_t> after = StoredDrawings(*p.g.drawKernel);
            EXPECT_NE(after, before);
            for (int step = 0; step < command.steps; ++step)
                ASSERT_TRUE(p.g.w.doc->Undo());
            EXPECT_TRUE(StoredDrawings(*p.g.drawKernel) == before);
            for (int step = 0; step < command.steps; ++step)
                ASSERT_TRUE(p.g.w.doc->Redo());
            EXPECT_TRUE(StoredDrawings(*p.g.drawKernel) == after);
            for (int step = 0; step < command.steps; ++step)
                ASSERT_TRUE(p.g.w.doc->Undo());
            EXPECT_TRUE(StoredDrawings(*p.g.drawKernel) == before) << "undone again";
            if (fewRows)
                view.RemoveListener(&p.g.Drawing().GetView());
        }
}

} // namespace
