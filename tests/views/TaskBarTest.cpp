// The project views' draw kernel and a task bar: the default style, the class table, the
// drag from bar to bar, a bar's geometry and handles, the handle events and a picture.

#include "appdata/GTTimeScale.h"
#include "drawing/interaction/QNDInnerMessage.h"
#include "drawing/interaction/QNDState.h"
#include "drawing/interaction/QNDStateManager.h"
#include "drawing/kernel/QNDDrawView.h"
#include "drawing/kernel/QNDSelectionManager.h"
#include "drawing/kernel/QNDStyle.h"
#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "platform/TMGdiPlusDraw.h"
#include "tests/drawing/RecordingViewHost.h"
#include "tests/support/RecordingGraphics.h"
#include "tests/support/TestSupport.h"
#include "tests/views/GanttKernelFixture.h"
#include "views/drawings/NBDTaskDrawing.h"
#include "views/drawings/NBDrawKernel.h"
#include "views/drawings/NBGanttDrawManager.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using qn::test::GanttKernel;
using qn::test::RecordingGraphics;
using qn::test::TempDir;

TM_COLOR Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return TM_COLOR::FromArgb(1, 0, r, g, b);
}

CQNRect Rect(const CQNDActiveZone* zone)
{
    return CQNRect(zone->GetOrigin(), zone->GetSize());
}

CQNDActiveZone* Zone(const CNBDTaskDrawing* bar, const ClassID* cls)
{
    return bar->FindZoneOfClass(cls);
}

} // namespace

// ---- kernel and draw manager ---------------------------------------------------------------

TEST(NBDrawKernel, DefaultStyleCarriesTheBarColours)
{
    GanttKernel f;
    CQNDStyle* style = f.kernel.GetDefaultStyle();
    ASSERT_NE(style, nullptr);
    struct ColorCase {
        std::int32_t id;
        TM_COLOR color;
    };
    const ColorCase colors[] = {
        {QND_ATTR_SELECT_COLOR, Rgb(0, 200, 0)},          {QND_ATTR_FILL_COLOR, Rgb(0, 20, 100)},
        {QND_ATTR_FILL_BACK_COLOR, Rgb(100, 120, 255)},   {NB_ATTR_PROGRESS_COLOR2, Rgb(100, 255, 120)},
        {NB_ATTR_PROGRESS_COLOR, Rgb(0, 100, 20)},        {NB_ATTR_SUMMARY_COLOR2, Rgb(120, 120, 120)},
        {NB_ATTR_SUMMARY_COLOR, Rgb(20, 20, 20)},         {NB_ATTR_MILESTONE_LINE_COLOR, Rgb(44, 44, 44)},
        {NB_ATTR_MILESTONE_COLOR2, Rgb(230, 100, 40)},    {NB_ATTR_MILESTONE_COLOR, Rgb(255, 255, 178)},
        {NB_ATTR_DEADLINE_LINE_COLOR, Rgb(0, 0, 0)},      {NB_ATTR_DEADLINE_COLOR2, Rgb(230, 100, 40)},
        {NB_ATTR_DEADLINE_COLOR, Rgb(255, 255, 178)},
    };
    for (const ColorCase& c : colors) {
        SCOPED_TRACE(c.id);
        auto* attrib = dynamic_cast<IQNStyleAttribColor*>(style->GetAttrib(c.id, true));
        ASSERT_NE(attrib, nullptr);
        EXPECT_EQ(attrib->Get(), c.color);
    }
    const std::pair<std::int32_t, std::int32_t> kinds[] = {
        {QND_ATTR_FILL_KIND, 42},         {NB_ATTR_PROGRESS_FILL_KIND, 42}, {NB_ATTR_SUMMARY_FILL_KIND, 42},
        {NB_ATTR_MILESTONE_FILL_KIND, 41}, {NB_ATTR_DEADLINE_FILL_KIND, 41},
    };
    for (const auto& [id, kind] : kinds) {
        SCOPED_TRACE(id);
        auto* attrib = dynamic_cast<IQNStyleAttribVariant*>(style->GetAttrib(id, true));
        ASSERT_NE(attrib, nullptr);
        EXPECT_EQ(attrib->GetValue().ToInt(), kind);
    }
    // Set-up is never undone.
    EXPECT_FALSE(f.kernel.GetUndoManager().HasUndo());
}

TEST(NBDrawKernel, ClassTableMakesTheApplicationDrawings)
{
    GanttKernel f;
    struct Case {
        const char* name;
        const char* base;
    };
    const Case cases[] = {
        {"CNBGanttDrawManager", "CQNDDrawManager"},
        {"CNBDTaskDrawing", "CQNDDrawing"},
        {"CNBDGanttLink", "CQNDConnector"},
        {"CNBDTaskCompleteActiveZone", "CQNDActiveZone"},
        {"CNBDTaskDeadlineActiveZone", "CQNDActiveZone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClassID* record = FindClassIDByName(c.name);
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(record->GetBases().size(), 1u);
        EXPECT_STREQ(record->GetBases()[0]->GetName(), c.base);
    }
    EXPECT_EQ(f.kernel.GetDrawManager()->GetClassID(), &QN_CLASS_RECORD(CNBGanttDrawManager));
    // Made through the object manager: the zones come from the same table.
    CNBDTaskDrawing* bar = f.Bar(10, 60, 30);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(f.Manager().At(f.Manager().Count() - 1), bar);
    EXPECT_NE(Zone(bar, &QN_CLASS_RECORD(CNBDTaskCompleteActiveZone)), nullptr);
    EXPECT_NE(Zone(bar, &QN_CLASS_RECORD(CNBDTaskDeadlineActiveZone)), nullptr);
    EXPECT_NE(Zone(bar, &QN_CLASS_RECORD(CQNDHLActiveZone)), nullptr);
    EXPECT_EQ(Zone(bar, &QN_CLASS_RECORD(CQNDVTActiveZone)), nullptr);
}

TEST(NBGanttDrawManager, BarDragSwitchesBeyondTenUnitsAndBackBelow)
{
    GanttKernel f;
    CNBDTaskDrawing* bar = f.Bar(10, 60, 30);
    CQNDState::PressPoint() = {20, 30};
    // Nothing selected: never.
    EXPECT_FALSE(f.Manager().CanUserDrag({20, 45}));
    f.Manager().Select(bar);
    CQNDStateManager& machine = f.Manager().GetStateManagerObject();
    struct Case {
        std::int32_t state;
        double y;
        bool switches;
    };
    const Case cases[] = {
        {3, 40.5, true}, {3, 40.0, false}, {3, 19.5, true}, {3, 35.0, false},
        {6, 39.5, true}, {6, 40.0, false}, {6, 45.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " at " + std::to_string(c.y));
        machine.SetState(c.state);
        EXPECT_EQ(f.Manager().CanUserDrag({20, c.y}), c.switches);
    }
    machine.SetState(0);
}

TEST(NBGanttDrawManager, TopBandKeepsPressesFromTheDrawings)
{
    GanttKernel f;
    qn::test::RecordingViewHost host;
    host.AddListener(&f.Manager().GetView());
    f.Manager().SetTopBandHeight(40.0);
    CNBDTaskDrawing* bar = f.Bar(10, 60, 45); // 40 to 50
    struct Case {
        double y;
        bool reaches;
    };
    const Case cases[] = {{40.0, false}, {40.5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        f.Manager().ClearSelection();
        f.Manager().OnViewMouse(2, {30, c.y}, 0);
        f.Manager().OnViewMouse(4, {30, c.y}, 0);
        f.Manager().OnViewMouse(6, {30, c.y}, 0);
        EXPECT_EQ(bar->IsSelected(), c.reaches);
    }
    host.RemoveListener(&f.Manager().GetView());
}

TEST(NBGanttDrawManager, DropPostsEndOfUserDragWithSourceAndTarget)
{
    GanttKernel f;
    CNBDTaskDrawing* a = f.Bar(10, 60, 30);
    CNBDTaskDrawing* b = f.Bar(10, 60, 60);
    f.Manager().Select(a);
    f.Manager().OnUserDragStart();
    EXPECT_TRUE(a->IsHighlighted());
    EXPECT_EQ(f.Manager().GetDragPoint(), CQNPoint(35, 30));
    // Over another bar it becomes the hot one; over empty space none is.
    f.Manager().OnUserDragOver({30, 60});
    EXPECT_EQ(f.Manager().GetHotDrawing(), b);
    EXPECT_TRUE(b->IsHighlighted());
    f.Manager().OnUserDragOver({30, 200});
    EXPECT_EQ(f.Manager().GetHotDrawing(), nullptr);
    EXPECT_FALSE(b->IsHighlighted());

    struct Case {
        CQNPoint at;
        CQNDDrawing* target;
    };
    const Case cases[] = {{{30, 60}, b}, {{30, 200}, nullptr}, {{30, 30}, a}};
    for (const Case& c : cases) {
        f.events.Clear();
        f.Manager().OnUserDragDrop(0, c.at);
        ASSERT_EQ(f.events.ids, std::vector<std::int32_t>{DKE_END_USER_DRAG});
        EXPECT_EQ(f.events.source, a);
        EXPECT_EQ(f.events.target, c.target);
    }
    // While dragging, a black line runs from the dragged bar's centre to the pointer.
    f.Manager().GetStateManagerObject().SetState(6); // entering starts the drag again
    f.Manager().OnUserDragOver({30, 60});
    RecordingGraphics g;
    f.Manager().OnDraw(g, CQNRect(0, 0, 400, 300));
    const auto lines = g.CallsOf("AddLine");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().args, (std::vector<double>{35, 30, 30, 60}));
    const auto strokes = g.CallsOf("StrokePath");
    ASSERT_FALSE(strokes.empty());
    EXPECT_EQ(strokes.back().pen->GetColor(), Rgb(0, 0, 0));
    f.Manager().GetStateManagerObject().SetState(0);
    f.Manager().OnUserDragStop();
    EXPECT_FALSE(a->IsHighlighted());
    EXPECT_FALSE(b->IsHighlighted());

    // The drop made a link and the selection moved to the target before the drag stopped:
    // neither bar keeps its mark.
    f.Manager().OnUserDragStart();
    f.Manager().OnUserDragOver({30, 60});
    ASSERT_TRUE(a->IsHighlighted());
    ASSERT_TRUE(b->IsHighlighted());
    f.Manager().Select(b);
    f.Manager().OnUserDragStop();
    EXPECT_FALSE(a->IsHighlighted());
    EXPECT_FALSE(b->IsHighlighted());
    EXPECT_EQ(f.Manager().GetHotDrawing(), nullptr);
}

// ---- the bar's geometry and handles --------------------------------------------------------

TEST(NBDTaskDrawing, BoundsByKindAndThroughTheTimeScale)
{
    GanttKernel f;
    struct Case {
        std::int32_t kind;
        double start, finish;
        CQNRect rect;
    };
    const Case cases[] = {
        {INBDTaskDrawing::kTask, 100, 101, {100, 45, 103, 55}},     // never under 3 wide
        {INBDTaskDrawing::kTask, 100, 80, {100, 45, 103, 55}},      // finish before start
        {INBDTaskDrawing::kTask, 100, 160, {100, 45, 160, 55}},
        {INBDTaskDrawing::kMilestone, 100, 160, {95, 45, 105, 55}}, // centred, finish ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CNBDTaskDrawing* bar = f.Bar(c.start, c.finish, 50, c.kind);
        EXPECT_EQ(bar->GetBoundingRect(), c.rect);
    }
    // Dates become x through the time scale: two days from its origin, three days long.
    CGTTimeScale scale;
    const double origin = 46100.0;
    scale.SetOrigin(origin);
    const double day = scale.DateToOffset(origin + 1.0);
    CNBDTaskDrawing* bar = f.Bar(scale.DateToOffset(origin + 2.0), scale.DateToOffset(origin + 5.0), 70);
    EXPECT_EQ(bar->GetBoundingRect(), CQNRect(2 * day, 65, 5 * day, 75));
    // Only the centre moves with a row.
    bar->SetCentreY(90);
    EXPECT_EQ(bar->GetOrigin(), CQNPoint(2 * day, 85));
}

TEST(NBDTaskDrawing, HandlesSitOnTheCompletionAndTheDeadline)
{
    GanttKernel f;
    CNBDTaskDrawing* bar = f.Bar(100, 160, 50);
    CQNDActiveZone* complete = Zone(bar, &QN_CLASS_RECORD(CNBDTaskCompleteActiveZone));
    CQNDActiveZone* deadline = Zone(bar, &QN_CLASS_RECORD(CNBDTaskDeadlineActiveZone));
    EXPECT_TRUE(complete->IsEnabled());
    EXPECT_FALSE(deadline->IsEnabled());
    EXPECT_DOUBLE_EQ(bar->GetCompleteX(), 0.0); // a new bar shows no progress
    EXPECT_EQ(complete->GetCursor(), 2);
    EXPECT_EQ(deadline->GetCursor(), 5);

    struct Case {
        double x;
        double completeX;
    };
    const Case cases[] = {{130, 30}, {90, 0}, {200, 60}, {160, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        bar->SetCompleteX(c.x, -1);
        EXPECT_DOUBLE_EQ(bar->GetCompleteX(), c.completeX);
        EXPECT_DOUBLE_EQ(complete->GetOrigin().x, c.completeX - 5);
    }
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        bar->SetCompleteX(130, -1);
        bar->SetDeadline(180, true);
    }
    EXPECT_TRUE(deadline->IsEnabled());
    EXPECT_DOUBLE_EQ(bar->GetDeadlineOffset(), 80);
    EXPECT_EQ(Rect(complete), CQNRect(25, 0, 35, 10));
    EXPECT_EQ(Rect(deadline), CQNRect(75, 0, 85, 10));
    {
        // The same completion again repaints nothing; another one repaints.
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        const std::size_t pending = f.Manager().GetPendingInvalidations().size();
        bar->SetCompleteX(130, -1);
        EXPECT_EQ(f.Manager().GetPendingInvalidations().size(), pending);
        bar->SetCompleteX(140, -1);
        EXPECT_GT(f.Manager().GetPendingInvalidations().size(), pending);
    }

    // Phases and milestones have no edge or completion handles to drag.
    for (std::int32_t kind : {INBDTaskDrawing::kSummary, INBDTaskDrawing::kMilestone, INBDTaskDrawing::kTask}) {
        SCOPED_TRACE(kind);
        bar->SetKind(kind);
        const bool on = kind == INBDTaskDrawing::kTask;
        EXPECT_EQ(Zone(bar, &QN_CLASS_RECORD(CQNDHLActiveZone))->IsEnabled(), on);
        EXPECT_EQ(Zone(bar, &QN_CLASS_RECORD(CQNDHRActiveZone))->IsEnabled(), on);
        EXPECT_EQ(complete->IsEnabled(), on);
    }
}

TEST(NBDTaskDrawing, MovesSidewaysOnlyAndTheDeadlineStays)
{
    GanttKernel f;
    CNBDTaskDrawing* bar = f.Bar(100, 160, 50);
    bar->SetDeadline(180, true);
    bar->MoveBy({30, 12});
    EXPECT_EQ(bar->GetOrigin(), CQNPoint(130, 45));
    EXPECT_DOUBLE_EQ(bar->GetOrigin().x + bar->GetDeadlineOffset(), 180);
}

// A quiet shift (rows inserted above) renews nothing in a bar that has only its handles, and
// still carries whatever a bar was given to hold.
TEST(NBDTaskDrawing, WhatABarHoldsFollowsAQuietShift)
{
    GanttKernel f;
    CNBDTaskDrawing* bar = f.Bar(100, 160, 50);
    CNBDTaskDrawing* held = f.Bar(0, 20, 10);
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        bar->Add(held);
    }
    const CQNPoint inside = held->GetOrigin();
    ASSERT_EQ(held->GetViewOrigin(), CQNPoint(bar->GetOrigin().x + inside.x, bar->GetOrigin().y + inside.y));
    ASSERT_TRUE(bar->SetOriginQuietly({100, 80}));
    EXPECT_EQ(held->GetViewOrigin(), CQNPoint(100 + inside.x, 80 + inside.y));
}

// Without a deadline the hidden marker keeps chart x 0 while relayouts move the bar: the offset
// the file stores is measured from where the bar stands (to the bit, as one written at each
// move), its handle placed during a move goes by the offset the bar had before the move, and a
// bar read back keeps its offset and measures it from where its next move puts it.
TEST(NBDTaskDrawing, HiddenDeadlineFollowsTheBarIntoTheFile)
{
    const auto place = [](GanttKernel& k, CNBDTaskDrawing* bar, double x, double width) {
        CQNUpdateBracket<CQNDObject> update(k.Manager());
        bar->SetSpan(x, x + width);
        bar->SetDeadline(0, false);
    };
    const auto stored = [](GanttKernel& k) {
        auto file = CQNMemoryFile::MakeGrowable(4096, 1 << 20);
        {
            CQNArch archive(*file, false);
            EXPECT_TRUE(k.kernel.SerializeObjects(archive));
            archive.Flush();
        }
        return std::vector<std::uint8_t>(file->GetBuffer(), file->GetBuffer() + file->Tell());
    };
    GanttKernel f;
    CNBDTaskDrawing* bar = f.Bar(100, 160, 50);
    place(f, bar, 100, 60);
    struct Case {
        double x;
        double width;
    };
    // A fraction, a bar left of chart x 0, one back at 0, widths that change with the move.
    const Case cases[] = {{130, 60}, {0.1 + 0.2, 60}, {-40.5, 75}, {1e6 / 3.0, 75}, {0, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const double before = bar->GetDeadlineOffset();
        const bool resized = bar->GetSize().cx != c.width;
        place(f, bar, c.x, c.width);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(bar->GetDeadlineOffset()), std::bit_cast<std::uint64_t>(0.0 - c.x));
        if (resized) {
            EXPECT_DOUBLE_EQ(Zone(bar, &QN_CLASS_RECORD(CNBDTaskDeadlineActiveZone))->GetOrigin().x,
                             before - CNBDTaskDrawing::kHandleWidth / 2.0);
        }
    }

    const std::vector<std::uint8_t> bytes = stored(f);
    GanttKernel loaded;
    {
        CQNArch archive(static_cast<const void*>(bytes.data()), bytes.size(), true);
        ASSERT_TRUE(loaded.kernel.SerializeObjects(archive));
    }
    CNBDTaskDrawing* again = nullptr;
    for (std::size_t i = 0; i < loaded.Manager().Count(); ++i)
        if (auto* b = dynamic_cast<CNBDTaskDrawing*>(loaded.Manager().At(i)))
            again = b;
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(again->GetDeadlineOffset()), std::bit_cast<std::uint64_t>(bar->GetDeadlineOffset()));
    place(loaded, again, 217.25, 45);
    EXPECT_EQ(again->GetDeadlineOffset(), -217.25);
}

// A bar keeps its handles as values: what reaches a handle (a hit, a rectangle over it, a
// lookup of a zone, a change of an enabled flag an undo step must take back) makes their
// objects; what only passes by the bar (a hit on its body or far off, a count, a store, a
// placement, a change in the update that made the bar) leaves them values.
TEST(NBDTaskDrawing, HandlesBecomeObjectsOnlyWhenSomethingReachesThem)
{
    struct Case {
        const char* name;
        std::function<void(GanttKernel&, CNBDTaskDrawing&)> ask;
        bool made;
    };
    // The bar runs from 100 to 160 on the row centred at 50 (45 to 55).
    const Case cases[] = {
        {"a hit on the body", [](GanttKernel&, CNBDTaskDrawing& bar) { EXPECT_EQ(bar.HitTest({130, 50}), &bar); }, false},
        {"a hit far off", [](GanttKernel& f, CNBDTaskDrawing&) { EXPECT_EQ(f.Manager().HitTest({500, 300}), nullptr); }, false},
        {"a hit on the right edge",
         [](GanttKernel& f, CNBDTaskDrawing&) {
             const CQNDActiveZone* hit = f.Manager().HitTest({161, 50});
             ASSERT_NE(hit, nullptr);
             EXPECT_EQ(hit->GetClassID(), &QN_CLASS_RECORD(CQNDHRActiveZone));
         },
         true},
        {"a rectangle over the body",
         [](GanttKernel&, CNBDTaskDrawing& bar) {
             std::vector<CQNDActiveZone*> zones;
             bar.CollectZonesInRect(zones, CQNRect(120, 40, 140, 60));
             EXPECT_EQ(zones, std::vector<CQNDActiveZone*>{&bar});
         },
         false},
        {"a rectangle over the left end",
         [](GanttKernel&, CNBDTaskDrawing& bar) {
             std::vector<CQNDActiveZone*> zones;
             bar.CollectZonesInRect(zones, CQNRect(90, 40, 102, 60));
             EXPECT_EQ(zones.size(), 3u); // the completion and left edge handles, the bar
         },
         true},
        {"the zone count", [](GanttKernel&, CNBDTaskDrawing& bar) { EXPECT_EQ(bar.GetZoneCount(), 4u); }, false},
        {"a zone by class",
         [](GanttKernel&, CNBDTaskDrawing& bar) {
             EXPECT_NE(bar.FindZoneOfClass(&QN_CLASS_RECORD(CNBDTaskDeadlineActiveZone)), nullptr);
         },
         true},
        {"a store",
         [](GanttKernel& f, CNBDTaskDrawing&) {
             auto file = CQNMemoryFile::MakeGrowable(4096, 1 << 16);
             CQNArch archive(*file, false);
             EXPECT_TRUE(f.kernel.SerializeObjects(archive));
         },
         false},
        {"a placement and a completion",
         [](GanttKernel& f, CNBDTaskDrawing& bar) {
             CQNUpdateBracket<CQNDObject> update(f.Manager());
             bar.SetBounds(90, 170, 50);
             bar.SetCompleteX(120, -1);
         },
         false},
        {"a kind change in the update that made the bar",
         [](GanttKernel& f, CNBDTaskDrawing&) {
             CQNUpdateBracket<CQNDObject> update(f.Manager());
             CNBDTaskDrawing* other = f.Manager().CreateTaskDrawing();
             other->SetKind(INBDTaskDrawing::kSummary);
             other->SetBounds(10, 60, 90);
             EXPECT_TRUE(other->AreHandlesUnmade());
         },
         false},
        {"a kind change in a later update",
         [](GanttKernel& f, CNBDTaskDrawing& bar) {
             {
                 CQNUpdateBracket<CQNDObject> update(f.Manager());
                 bar.SetKind(INBDTaskDrawing::kSummary);
             }
             const CQNDActiveZone* right = bar.FindZoneOfClass(&QN_CLASS_RECORD(CQNDHRActiveZone));
             ASSERT_NE(right, nullptr);
             EXPECT_FALSE(right->IsEnabled());
             ASSERT_TRUE(f.kernel.GetUndoManager().Undo());
             EXPECT_TRUE(right->IsEnabled()) << "the undo left the handle switched off";
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GanttKernel f;
        CNBDTaskDrawing* bar = f.Bar(100, 160, 50);
        f.kernel.GetUndoManager().ClearAll();
        ASSERT_TRUE(bar->AreHandlesUnmade());
        c.ask(f, *bar);
        EXPECT_EQ(!bar->AreHandlesUnmade(), c.made);
    }
}

// A load that files no undo step keeps each handle record that stands as placing the bar
// would leave it as values, and makes the others from their records, and the kept ones of
// their bar with them: the chart then stores what a load that made every handle stores.
TEST(NBDTaskDrawing, BarsReadWithoutHistoryStoreAsBarsReadWithTheirHandles)
{
    const auto store = [](CNBDrawKernel& kernel) {
        auto file = CQNMemoryFile::MakeGrowable(4096, 1 << 20);
        {
            CQNArch archive(*file, false);
            EXPECT_TRUE(kernel.SerializeObjects(archive));
            archive.Flush();
        }
        return std::vector<std::uint8_t>(file->GetBuffer(), file->GetBuffer() + file->Tell());
    };
    const auto load = [](GanttKernel& into, const std::vector<std::uint8_t>& bytes, bool withoutHistory) {
        CQNStateUndoManager& undo = into.kernel.GetUndoManager();
        undo.BeginUpdate();
        if (withoutHistory)
            undo.CommitWithoutHistory();
        CQNArch archive(static_cast<const void*>(bytes.data()), bytes.size(), true);
        EXPECT_TRUE(into.kernel.SerializeObjects(archive));
        undo.EndUpdate();
    };
    struct Case {
        const char* name;
        std::function<void(GanttKernel&, CNBDTaskDrawing&)> change;
        bool kept; // the changed bar's handles stay values
    };
    const Case cases[] = {
        {"as placed", [](GanttKernel&, CNBDTaskDrawing&) {}, true},
        {"handles made", [](GanttKernel&, CNBDTaskDrawing& bar) { bar.MakeHandles(); }, true},
        {"completion and deadline moved",
         [](GanttKernel& f, CNBDTaskDrawing& bar) {
             CQNUpdateBracket<CQNDObject> update(f.Manager());
             bar.SetCompleteX(125, -1);
             bar.SetDeadline(190, true);
         },
         true},
        {"a deadline handle another drawing hears",
         [](GanttKernel& f, CNBDTaskDrawing& bar) {
             CQNUpdateBracket<CQNDObject> update(f.Manager());
             CNBDTaskDrawing* other = f.Bar(10, 40, 90);
             bar.FindZoneOfClass(&QN_CLASS_RECORD(CNBDTaskDeadlineActiveZone))->AddListener(other);
         },
         false},
        {"a zone more",
         [](GanttKernel& f, CNBDTaskDrawing& bar) {
             CQNUpdateBracket<CQNDObject> update(f.Manager());
             bar.AddZone(5, &QN_CLASS_RECORD(CQNDClicableActiveZone));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes;
        {
            GanttKernel f;
            f.Bar(100, 160, 30);
            CNBDTaskDrawing* bar = f.Bar(100, 160, 50);
            f.Bar(20, 80, 70, INBDTaskDrawing::kMilestone);
            c.change(f, *bar);
            bytes = store(f.kernel);
        }
        GanttKernel kept;
        GanttKernel made;
        load(kept, bytes, true);
        load(made, bytes, false);
        EXPECT_TRUE(store(kept.kernel) == store(made.kernel));
        std::vector<bool> unmade;
        for (std::size_t i = 0; i < kept.Manager().Count(); ++i)
            if (auto* bar = dynamic_cast<CNBDTaskDrawing*>(kept.Manager().At(i)))
                unmade.push_back(bar->AreHandlesUnmade());
        // The changed bar is the second; every other bar keeps its handles.
        ASSERT_GE(unmade.size(), 3u);
        EXPECT_EQ(unmade[1], c.kept);
        unmade.erase(unmade.begin() + 1);
        EXPECT_EQ(std::count(unmade.begin(), unmade.end(), false), 0);
    }
}

TEST(NBDTaskDrawing, HandleDragsPostTheirEvent)
{
    GanttKernel f;
    CNBDTaskDrawing* bar = f.Bar(100, 160, 50);
    bar->SetCompleteX(120, -1);
    bar->SetDeadline(180, true);
    CQNDActiveZone* complete = Zone(bar, &QN_CLASS_RECORD(CNBDTaskCompleteActiveZone));
    CQNDActiveZone* deadline = Zone(bar, &QN_CLASS_RECORD(CNBDTaskDeadlineActiveZone));

    deadline->MoveByNotify({15, 4});
    EXPECT_DOUBLE_EQ(bar->GetDeadlineOffset(), 95);
    EXPECT_EQ(deadline->GetOrigin(), CQNPoint(90, 0));
    EXPECT_EQ(f.events.ids, std::vector<std::int32_t>{DKE_TASK_DEADLINE_UPDATE});
    EXPECT_EQ(f.events.task, bar);

    // The completion is clamped back onto the bar.
    f.events.Clear();
    complete->MoveByNotify({100, 3});
    EXPECT_DOUBLE_EQ(bar->GetCompleteX(), 60);
    EXPECT_EQ(complete->GetOrigin(), CQNPoint(55, 0));
    EXPECT_EQ(f.events.ids, std::vector<std::int32_t>{DKE_TASK_COMPLETE_UPDATE});

    // A vertical drag changes nothing; a live copy posts nothing.
    f.events.Clear();
    complete->MoveByNotify({0, 7});
    bar->SetLiveCopy(true);
    deadline->MoveByNotify({-200, 0});
    EXPECT_TRUE(f.events.ids.empty());
    EXPECT_DOUBLE_EQ(bar->GetDeadlineOffset(), -105); // no bound on the deadline
}

TEST(NBDTaskDrawing, LabelAndDeadlineWidenRepaintsAndHits)
{
    GanttKernel f;
    CNBDTaskDrawing* bar = f.Bar(100, 160, 50);
    bar->SetLabel(u"Design");
    // Unmeasured: painted wherever the clip is, so the paint can measure it.
    const CQNRect far(1000, 1000, 1010, 1010);
    EXPECT_TRUE(bar->IsPaintNeeded(&far));
    QImage image(300, 100, QImage::Format_ARGB32_Premultiplied);
    {
        CTMGdiPlusDraw g(&image);
        bar->Paint(g, nullptr);
    }
    ASSERT_TRUE(bar->IsLabelMeasured());
    EXPECT_GT(bar->GetLabelWidth(), 5.0);
    EXPECT_FALSE(bar->IsPaintNeeded(&far));
    // A press on the label or on a marker left of the bar reaches the bar.
    const double labelX = 160 + CNBDTaskDrawing::kLabelGap + bar->GetLabelWidth() - 1;
    EXPECT_TRUE(bar->GetHitBounds().PtInRect(labelX, 50));
    bar->SetDeadline(70, true);
    EXPECT_TRUE(bar->GetHitBounds().PtInRect(66, 50));
    EXPECT_EQ(f.Manager().HitTest({70, 47}), Zone(bar, &QN_CLASS_RECORD(CNBDTaskDeadlineActiveZone)));
}

// ---- a picture -----------------------------------------------------------------------------

TEST(NBDTaskDrawingPicture, BarPhaseMilestoneAndDeadline)
{
    TempDir temp;
    GanttKernel f;
    CNBDTaskDrawing* task = f.Bar(20, 120, 20);
    CNBDTaskDrawing* phase = f.Bar(20, 120, 45, INBDTaskDrawing::kSummary);
    CNBDTaskDrawing* milestone = f.Bar(180, 180, 20, INBDTaskDrawing::kMilestone);
    task->SetCompleteX(60, -1);
    task->SetDeadline(150, true);
    task->SetCritical(true);
    task->SetLabel(u"Build");
    phase->SetLabel(u"Never shown");
    milestone->SetLabel(u"Go");
    QImage image(3 * 220, 3 * 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        CTMGdiPlusDraw g(&image);
        g.SetAntiAlias(true);
        g.Scale(3, 3);
        for (CNBDTaskDrawing* d : {task, phase, milestone})
            d->Paint(g, nullptr);
    }
    // VANTREL_VIEW_PICTURES keeps the picture for a look.
    const char* keep = std::getenv("VANTREL_VIEW_PICTURES");
    const std::filesystem::path folder = keep && *keep ? std::filesystem::path(keep) : temp.path();
    const std::string file = (folder / "task_bars.png").string();
    ASSERT_TRUE(image.save(QString::fromStdString(file)));
    auto at = [&](double x, double y) { return QColor(image.pixel(int(3 * x), int(3 * y))); };
    // Progress part greenish, remainder bluish, the phase dark, the milestone diamond warm.
    const QColor progress = at(40, 20);
    EXPECT_GT(progress.green(), progress.blue());
    const QColor remainder = at(90, 20);
    EXPECT_GT(remainder.blue(), remainder.green());
    const QColor summary = at(70, 42);
    EXPECT_LT(summary.red(), 140);
    EXPECT_EQ(at(70, 49).rgb(), QColor(Qt::white).rgb()); // below the phase's bar, between its ends
    const QColor diamond = at(180, 20);
    EXPECT_GT(diamond.red(), diamond.blue());
    EXPECT_EQ(at(176, 16).rgb(), QColor(Qt::white).rgb()); // outside the diamond's corner
    // The critical outline just outside the bar.
    const QColor outline = at(70, 14.2);
    EXPECT_GT(outline.red(), outline.blue());
}
