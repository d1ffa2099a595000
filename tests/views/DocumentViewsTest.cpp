#include "views/GTDocumentViews.h"

#include "appdata/GTProjectData.h"
#include "appdata/GTResourceData.h"
#include "appdata/GTTaskData.h"
#include "appdata/GTTimeScaleDlgController.h"
#include "appdata/GTTimeScaleManager.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlColumnHeader.h"
#include "controls/grid/QNGridKernel.h"
#include "kernel/QNArch.h"
#include "kernel/QNDateTime.h"
#include "kernel/QNMemoryFile.h"
#include "views/gantt/GTGanttController.h"
#include "views/gantt/GTGanttViewManager.h"
#include "kernel/QNNumber.h"
#include "model/GTResource.h"
#include "model/GTResourceManager.h"
#include "tests/model/DocumentWorkspace.h"
#include "tests/views/ListItemsTail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace {

// Every project's row with its time scale's settings, every resource's and task's row. The
// range is left out on request: a project's Gantt view sets it from the rows when it opens.
std::string RowsPicture(DocumentWorkspace& w, const CGTDocumentViews& views, bool withRange = true)
{
    std::string out;
    for (auto it = w.projects().GetProjects(); !it.IsEnd(); it.Next()) {
        const CGTProjectData* row = views.GetProjectRows()->GetProjectData(it.GetCurrent());
        if (!row) {
            out += "project without a row\n";
            continue;
        }
        const std::u16string name = row->GetName();
        const CGTTimeScale& ts = row->GetAttrib().GetTimeScale();
        out += std::string(name.begin(), name.end()) + " S" + qn::FormatDouble(ts.GetStepsPerDay()) + " O" +
               qn::FormatDouble(ts.GetOrigin()) +
               (withRange ? " " + qn::FormatDouble(ts.GetRangeStart()) + ".." + qn::FormatDouble(ts.GetRangeEnd())
                          : std::string()) +
               " units " + std::to_string(ts.GetMajorUnit()) + "/" +
               std::to_string(ts.GetMinorUnit()) + " align " + std::to_string(ts.GetMajorAlign()) + "/" +
               std::to_string(ts.GetMinorAlign()) + " x" + std::to_string(ts.GetMinorCount()) + " wd" +
               std::to_string(ts.GetFirstWeekday()) + "\n";
    }
    auto& resources = w.Manager<CGTResourceManager>(kGTClassResourceManager);
    for (auto it = resources.GetResources(); !it.IsEnd(); it.Next()) {
        const CGTResourceData* row = views.GetResourceRows()->GetResourceData(it.GetCurrent());
        const std::u16string name = row ? row->GetName() : u"(no row)";
        out += "resource " + std::string(name.begin(), name.end()) + "\n";
    }
    for (auto it = w.tasks().GetTasks(false); !it.IsEnd(); it.Next()) {
        const std::u16string name = it.GetCurrent()->GetName();
        out += "task " + std::string(name.begin(), name.end()) +
               (views.GetTaskRows()->GetTaskData(it.GetCurrent()) ? "\n" : " (no row)\n");
    }
    return out;
}

// Two projects with tasks and a link, two resources, each time scale set apart from the
// defaults and from the other.
struct SavedWorkspace {
    qn::test::TestApplicationSettings settings;
    CGTDocumentViews views;
    DocumentWorkspace w{settings, &views};

    SavedWorkspace()
    {
        w.AddChain({u"Design", u"Build"});
        w.AddChain({u"Survey"});
        CQNUpdateBracket<CQNKernel> update(w.kernel());
        auto& resources = w.Manager<CGTResourceManager>(kGTClassResourceManager);
        resources.AddResource(GTResourceWorker, false)->SetName(u"Ann");
        resources.AddResource(GTResourceMaterial, false)->SetName(u"Steel");
        std::int32_t n = 0;
        for (auto it = w.projects().GetProjects(); !it.IsEnd(); it.Next(), ++n) {
            it.GetCurrent()->SetName(n == 0 ? u"Bridge" : u"Tunnel");
            CGTTimeScale& ts = views.GetProjectRows()->GetProjectAttrib(it.GetCurrent())->GetTimeScale();
            ts.SetMajorUnit(n == 0 ? GTTimeScaleMonth : GTTimeScaleDay);
            ts.SetMinorUnit(n == 0 ? GTTimeScaleWeek : GTTimeScaleHour);
            ts.SetMinorCount(2 + n);
            ts.SetFirstWeekday(3 - n);
            ts.UpdateScale();
            ts.SetRange(45000.0 + n, 45100.0);
            ts.SetOrigin(45014.0 + n);
        }
    }
};

TEST(DocumentViews, TimeScaleItemIsPartOfTheDocumentsFile)
{
    qn::test::TestApplicationSettings settings;
    CGTDocumentViews views;
    DocumentWorkspace w(settings, &views);
    ASSERT_NE(views.GetTimeScaleManager(), nullptr);
    EXPECT_EQ(w.doc->GetSerializationManager()->FindItem(90), views.GetTimeScaleManager());

    w.AddChain({u"Design", u"Build"});
    const std::vector<std::uint8_t> bytes = w.Save();
    ASSERT_FALSE(bytes.empty());

    // A current file holds no time scales in item 90, and reads back whole.
    CGTDocumentViews readViews;
    DocumentWorkspace read(settings, &readViews);
    ASSERT_TRUE(read.Load(bytes));
    EXPECT_EQ(read.Picture(), w.Picture());
    for (auto it = read.projects().GetProjects(); !it.IsEnd(); it.Next())
        EXPECT_EQ(readViews.GetTimeScaleManager()->GetTimeScale(it.GetCurrent()->GetID()), nullptr);
    // The Gantt view sets the time scale's range when it opens: bytes are compared from the
    // reopened file on.
    const std::vector<std::uint8_t> reopened = read.Save();
    CGTDocumentViews againViews;
    DocumentWorkspace again(settings, &againViews);
    ASSERT_TRUE(again.Load(reopened));
    EXPECT_EQ(again.Save(), reopened);
}

TEST(DocumentViews, RowsAndTimeScalesSurviveSaveAndReopen)
{
    SavedWorkspace saved;
    for (std::uint32_t id : {240u, 270u, 300u})
        EXPECT_NE(saved.w.doc->GetSerializationManager()->FindItem(id), nullptr) << id;
    const std::string picture = RowsPicture(saved.w, saved.views);
    ASSERT_EQ(picture.find("no row"), std::string::npos) << picture;
    const std::vector<std::uint8_t> bytes = saved.w.Save();
    ASSERT_FALSE(bytes.empty());

    CGTDocumentViews readViews;
    DocumentWorkspace read(saved.settings, &readViews);
    ASSERT_TRUE(read.Load(bytes));
    EXPECT_EQ(RowsPicture(read, readViews, false), RowsPicture(saved.w, saved.views, false));
    EXPECT_EQ(readViews.GetProjectRows()->GetRowCount(), 2u);

    // The model still adds to a workspace with resources when it is first reopened, and the
    // Gantt views set the ranges, so the bytes are compared from the reopened file on.
    const std::vector<std::uint8_t> reopened = read.Save();
    CGTDocumentViews againViews;
    DocumentWorkspace again(saved.settings, &againViews);
    ASSERT_TRUE(again.Load(reopened));
    EXPECT_EQ(RowsPicture(again, againViews), RowsPicture(read, readViews));
    EXPECT_EQ(again.Save(), reopened);
}

TEST(DocumentViews, ADamagedTimeScaleInTheProjectRowsRefusesTheFile)
{
    SavedWorkspace saved;
    const std::vector<std::uint8_t> bytes = saved.w.Save();
    // The Gantt views (item 330: its id, then its data) and the two lists follow the project rows.
    std::unique_ptr<CQNMemoryFile> file = CreateQNMemoryFile(4096, 4096);
    CQNArch item(*file, false);
    saved.views.GetGanttViews()->Serialize(item);
    item.Flush();
    const std::size_t after = 4 + static_cast<std::size_t>(item.Tell()) + qn::test::ListItemsTailBytes(saved.views);
    // The project rows end with the last time scale:
    // S, origin, range start and end (doubles), then six int32 of which the minor unit is
    // 20 bytes, the count 8 and the first weekday 4 before the end.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::size_t fromEnd;
        std::int32_t value;
        bool nanOrigin;
        std::size_t cut;
    } cases[] = {
        {"unknown minor unit", 20, 99, false, 0},
        {"minor count below one", 8, 0, false, 0},
        {"first weekday past Saturday", 4, 7, false, 0},
        {"origin not a date", 48, 0, true, 0},
        {"record cut short", 0, 0, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> damaged = bytes;
        if (c.nanOrigin)
            std::memcpy(damaged.data() + damaged.size() - after - c.fromEnd, &nan, sizeof nan);
        else if (c.fromEnd)
            std::memcpy(damaged.data() + damaged.size() - after - c.fromEnd, &c.value, sizeof c.value);
        else
            damaged.resize(damaged.size() - after);
        damaged.resize(damaged.size() - c.cut);
        CGTDocumentViews readViews;
        DocumentWorkspace read(saved.settings, &readViews);
        EXPECT_FALSE(read.Load(damaged));
    }
    // The same bytes undamaged read back.
    CGTDocumentViews readViews;
    DocumentWorkspace read(saved.settings, &readViews);
    EXPECT_TRUE(read.Load(bytes));
}

// A Gantt bar stands at its task's dates: one moved past every date the time scale can show
// refuses the file, one moved a little reopens, and what it saves reopens again.
TEST(DocumentViews, ABarBeyondEveryDateRefusesTheFile)
{
    SavedWorkspace saved;
    const std::vector<std::uint8_t> bytes = saved.w.Save();
    // The first bar's record: its class name, its id, its owner, the cursor, the enabled
    // flag, then the left edge.
    const std::string name = "CNBDTaskDrawing";
    const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(at, bytes.end());
    const std::size_t left = static_cast<std::size_t>(at - bytes.begin()) + name.size() + 4 + 4 + 4 + 1;
    double was = 0.0;
    std::memcpy(&was, bytes.data() + left, sizeof was);
    const double largest = std::numeric_limits<double>::max();
    const struct {
        double left;
        bool loads;
    } cases[] = {{largest, false}, {-largest, false}, {was + 40.0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        std::vector<std::uint8_t> moved = bytes;
        std::memcpy(moved.data() + left, &c.left, sizeof c.left);
        CGTDocumentViews readViews;
        DocumentWorkspace read(saved.settings, &readViews);
        ASSERT_EQ(read.Load(moved), c.loads);
        if (!c.loads)
            continue;
        CGTDocumentViews againViews;
        DocumentWorkspace again(saved.settings, &againViews);
        EXPECT_TRUE(again.Load(read.Save()));
    }
}

// Every stored setting of a project's view at its limits, a project per case: the time scale
// at the coarsest and the finest unit with its largest count, zoomed fully out and in, its
// dates on the first and the last day; the columns at their narrowest and widest, one hidden;
// the last column's sort in each of its states. What is saved reopens and, once the views
// settled, saves the same bytes. The splitter and the filter are not kept in the file.
// With VANTREL_VIEWS_CORPUS naming a folder (tests/data/fuzz/native_views) it is written there
// as the fuzz seed "views_at_limits".
TEST(DocumentViews, ViewsAtTheirLimitsSaveAndReopen)
{
    struct Case {
        const char* name;
        GTTimeScaleUnits major, minor;
        bool maxCount, zoomIn;
        double origin, start, end;
        bool widest;
        int hidden; // column index hidden, -1 none
        int sortClicks;
    };
    const Case cases[] = {
        {"years, first day, zoomed out, narrowest", GTTimeScaleYear, GTTimeScaleYear, true, false, kQNMinDayNumber,
         kQNMinDayNumber, kQNMinDayNumber + 7, false, 2, 1},
        {"minutes, last day, zoomed in, widest", GTTimeScaleHour, GTTimeScaleMinute, true, true, kQNMaxDayNumber,
         kQNMaxDayNumber - 7, kQNMaxDayNumber, true, -1, 2},
        {"days, whole span", GTTimeScaleWeek, GTTimeScaleDay, false, false, kQNMinDayNumber, kQNMinDayNumber,
         kQNMaxDayNumber, true, 1, 3},
    };
    qn::test::TestApplicationSettings settings;
    CGTDocumentViews views;
    DocumentWorkspace w(settings, &views);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        w.AddChain({u"First", u"Second", u"Third"});
    std::size_t n = 0;
    for (auto it = w.projects().GetProjects(); !it.IsEnd(); it.Next(), ++n) {
        ASSERT_LT(n, std::size(cases));
        const Case& c = cases[n];
        SCOPED_TRACE(c.name);
        const std::int32_t id = it.GetCurrent()->GetID();
        CGTGanttController* controller = views.GetGanttViews()->GetController(id);
        CQNGridKernel* gridKernel = views.GetGanttViews()->GetGridKernel(id);
        ASSERT_TRUE(controller && gridKernel);
        CQNUpdateBracket<CQNKernel> update(w.kernel());
        CGTTimeScale& ts = views.GetProjectRows()->GetProjectAttrib(it.GetCurrent())->GetTimeScale();
        ts.SetMajorUnit(c.major);
        ts.SetMinorUnit(c.minor);
        ts.SetMinorCount(c.maxCount ? GTTimeScaleMaxCount(c.minor) : 1);
        ts.SetFirstWeekday(c.zoomIn ? 6 : 0);
        ts.UpdateScale();
        ts.SetRange(c.start, c.end);
        ts.SetOrigin(c.origin);
        for (int guard = 0; guard < 64 && (c.zoomIn ? controller->Commands().CanZoomIn() : controller->Commands().CanZoomOut()); ++guard)
            c.zoomIn ? controller->Commands().ZoomIn() : controller->Commands().ZoomOut();
        EXPECT_FALSE(c.zoomIn ? controller->Commands().CanZoomIn() : controller->Commands().CanZoomOut());
        CQNGridControl& grid = *gridKernel->GetGridControl();
        for (int i = 0; i < grid.GetColumnCount(); ++i)
            if (CQNGridControlColumnHeader* column = grid.GetColumn(i))
                column->SetWidth(c.widest ? column->GetMaxWidth() : column->GetMinWidth());
        if (c.hidden >= 0 && grid.GetColumn(c.hidden))
            grid.GetColumn(c.hidden)->MoveToPosition(-1);
        for (int click = 0; click < c.sortClicks; ++click)
            grid.SortByColumn(grid.GetColumnCount() - 1);
    }
    const std::vector<std::uint8_t> saved = w.Save();
    ASSERT_FALSE(saved.empty());
    if (const char* folder = std::getenv("VANTREL_VIEWS_CORPUS")) {
        std::ofstream out(std::filesystem::path(folder) / "views_at_limits", std::ios::binary);
        out.write(reinterpret_cast<const char*>(saved.data()), static_cast<std::streamsize>(saved.size()));
    }

    CGTDocumentViews readViews;
    DocumentWorkspace read(settings, &readViews);
    ASSERT_TRUE(read.Load(saved));
    EXPECT_EQ(RowsPicture(read, readViews, false), RowsPicture(w, views, false));
    // The views settle their ranges on the first reopen: bytes are compared from there on.
    const std::vector<std::uint8_t> settled = read.Save();
    CGTDocumentViews againViews;
    DocumentWorkspace again(settings, &againViews);
    ASSERT_TRUE(again.Load(settled));
    EXPECT_EQ(again.Save(), settled);
}

TEST(DocumentViews, ItemsLeaveTheFileWithTheViews)
{
    qn::test::TestApplicationSettings settings;
    auto views = std::make_unique<CGTDocumentViews>();
    DocumentWorkspace w(settings, views.get());
    w.doc->SetViews(nullptr);
    views.reset();
    EXPECT_EQ(w.doc->GetSerializationManager()->FindItem(90), nullptr);
    EXPECT_FALSE(w.Save().empty());
}

} // namespace
