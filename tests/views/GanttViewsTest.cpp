// The per-project Gantt views of a workspace document: made and dropped with their projects
// (also by undo and redo, telling the frame that shows them), item 330 of the native file and
// the repairs of what it reads.

#include "GanttWorkspace.h"

#include "appdata/GTProjectData.h"

#include "controls/grid/QNGridControlColumnHeader.h"
#include "controls/styles/QNGridControlStyleManager.h"
#include "drawing/kernel/QNDStyle.h"
#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"
#include "kernel/QNSerializationManager.h"
#include "model/GTTreeItemManager.h"
#include "tests/support/ScopedHook.h"
#include "views/gantt/GTGanttViewData.h"
#include "views/gantt/GTGanttViewManager.h"
#include "tests/views/ListItemsTail.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>

namespace {

using qn::test::MessageBoxCount;

struct CountingListener : IGTGanttViewDataListener {
    int released = 0;
    void OnGanttViewDataReleased() override { ++released; }
};

// A workspace document with its views, as the shell makes it.
struct ViewsWorkspace {
    qn::test::TestApplicationSettings settings;
    CGTApplicationData app{false};
    CGTDocumentViews views;
    DocumentWorkspace w{settings, &views};
    qn::test::ScopedHook<QNMessageBoxPresenter> presenter{&SetMessageBoxPresenter, &MessageBoxCount::Present};

    ViewsWorkspace()
    {
        SetApplicationData(&app);
        MessageBoxCount::Count() = 0;
    }
    ~ViewsWorkspace()
    {
        w.doc.reset();
        SetApplicationData(nullptr);
    }

    CGTGanttViewManager& Gantt() { return *views.GetGanttViews(); }
    CGTGanttViewData* View(const IGTProject* project) { return Gantt().GetViewData(project->GetID()); }
    CQNGridControl& Grid(const IGTProject* project) { return *View(project)->GetGridKernel()->GetGridControl(); }
    IGTProject* Project(int index)
    {
        IteratorT<IGTProject> it = w.projects().GetProjects();
        for (; index > 0 && !it.IsEnd(); --index)
            it.Next();
        return it.IsEnd() ? nullptr : it.GetCurrent();
    }
    // The bars the project's drawing holds, deleted ones left out.
    int LiveBars(const IGTProject* project)
    {
        int bars = 0;
        for (const auto& [id, object] : View(project)->GetDrawKernel()->GetObjectManager().GetObjects())
            if (auto* bar = dynamic_cast<CNBDTaskDrawing*>(object); bar && !bar->IsDeleted())
                ++bars;
        return bars;
    }
    // Every task of the project has a row and a bar in its view.
    bool EveryTaskShown(const IGTProject* project)
    {
        CGTGanttController* controller = View(project)->GetController();
        IGTTreeItemManager* tree = project->GetTreeItemManager();
        for (IteratorT<IGTTreeItem> it = tree->GetItems(tree->GetRootItem(), true); !it.IsEnd(); it.Next()) {
            const SGTGanttItemEntry* entry = controller->FindItemEntry(it.GetCurrent()->GetTask());
            if (!entry || !entry->bar || !entry->node || !entry->node->GetRow())
                return false;
        }
        return true;
    }
};

std::vector<std::uint8_t> ItemBytes(CGTGanttViewManager& manager)
{
    std::unique_ptr<CQNMemoryFile> file = CreateQNMemoryFile(4096, 4096);
    CQNArch archive(*file, false);
    manager.Serialize(archive);
    archive.Flush();
    return std::vector<std::uint8_t>(file->GetBuffer(), file->GetBuffer() + archive.Tell());
}

TEST(GanttViews, AProjectGetsItsViewWithTheTaskGridColumns)
{
    ViewsWorkspace v;
    v.w.AddChain({u"Design", u"Build"});
    IGTProject* project = v.Project(0);
    ASSERT_NE(v.View(project), nullptr);
    CGTGanttController* controller = v.View(project)->GetController();
    EXPECT_EQ(controller->GetProject(), project);
    EXPECT_EQ(v.Grid(project).GetColumnCount(), 16);
    EXPECT_EQ(v.Gantt().GetOrCreateViewData(project->GetID()), v.View(project));
    EXPECT_EQ(v.Gantt().GetViewData(project->GetID() + 1000), nullptr);
    EXPECT_FALSE(v.Gantt().RemoveViewData(project->GetID() + 1000));
}

// Deleting a project closes its frame; undoing brings back the same view, a redo tells the
// frame again, and undoing a project's creation tells the frame too.
TEST(GanttViews, ProjectDeletionAndUndoTellTheFrame)
{
    ViewsWorkspace v;
    v.w.AddChain({u"Design"});
    v.w.doc->GetUndoManager()->ClearAll();
    IGTProject* project = v.Project(0);
    const std::int32_t id = project->GetID();
    CGTGanttViewData* view = v.View(project);
    CountingListener frame;
    view->SetListener(&frame);
    {
        CQNUpdateBracket<CQNKernel> update(v.w.kernel());
        v.w.projects().DeleteProject(project);
    }
    EXPECT_EQ(frame.released, 1);
    EXPECT_EQ(v.Gantt().GetViewData(id), nullptr);
    EXPECT_EQ(view->GetListener(), nullptr);

    ASSERT_TRUE(v.w.doc->Undo());
    EXPECT_EQ(v.Gantt().GetViewData(id), view);
    view->SetListener(&frame);
    ASSERT_TRUE(v.w.doc->Redo());
    EXPECT_EQ(frame.released, 2);
    EXPECT_EQ(v.Gantt().GetViewData(id), nullptr);

    CGTProject* added = nullptr;
    {
        CQNUpdateBracket<CQNKernel> update(v.w.kernel());
        added = v.w.projects().CreateProject();
    }
    CGTGanttViewData* addedView = v.Gantt().GetViewData(added->GetID());
    ASSERT_NE(addedView, nullptr);
    CountingListener other;
    addedView->SetListener(&other);
    ASSERT_TRUE(v.w.doc->Undo());
    EXPECT_EQ(other.released, 1);
    EXPECT_EQ(v.Gantt().GetViewData(added->GetID()), nullptr);
}

// Making a new project's view is part of that edit's undo step: the edits before it stay
// undoable.
TEST(GanttViews, AddingAProjectKeepsTheEarlierUndoSteps)
{
    ViewsWorkspace v;
    IGTTask* design = v.w.AddChain({u"Design"})[0];
    v.w.doc->GetUndoManager()->ClearAll();
    {
        CQNUpdateBracket<CQNKernel> update(v.w.kernel());
        design->SetName(u"Plan");
    }
    CGTProject* added = nullptr;
    {
        CQNUpdateBracket<CQNKernel> update(v.w.kernel());
        added = v.w.projects().CreateProject();
    }
    const std::int32_t id = added->GetID();
    ASSERT_NE(v.Gantt().GetViewData(id), nullptr);
    ASSERT_TRUE(v.w.doc->Undo());
    EXPECT_EQ(v.Gantt().GetViewData(id), nullptr);
    ASSERT_TRUE(v.w.doc->Undo());
    EXPECT_EQ(design->GetName(), u"Design");
    ASSERT_TRUE(v.w.doc->Redo());
    ASSERT_TRUE(v.w.doc->Redo());
    EXPECT_NE(v.Gantt().GetViewData(id), nullptr);
    EXPECT_TRUE(v.EveryTaskShown(v.Project(0)));
}

// A view whose creation was undone goes when a new edit drops the redo history, and the
// document closes cleanly after.
TEST(GanttViews, AViewWhoseCreationCanNoLongerBeRedoneGoes)
{
    ViewsWorkspace v;
    v.w.AddChain({u"Design"});
    v.w.doc->GetUndoManager()->ClearAll();
    CGTProject* added = nullptr;
    {
        CQNUpdateBracket<CQNKernel> update(v.w.kernel());
        added = v.w.projects().CreateProject();
    }
    const std::int32_t id = added->GetID();
    ASSERT_NE(v.Gantt().GetViewData(id), nullptr);
    ASSERT_TRUE(v.w.doc->Undo());
    EXPECT_EQ(v.Gantt().GetViewData(id), nullptr);
    {
        CQNUpdateBracket<CQNKernel> update(v.w.kernel());
        v.Project(0)->SetName(u"Renamed");
    }
    EXPECT_FALSE(v.w.doc->CanRedo());
    EXPECT_EQ(v.Gantt().GetViewCount(), 1u);
}

// Two projects: the count, ascending project ids, and each grid's widths, expanded rows and
// bar styles after reopening.
TEST(GanttViews, ItemRoundTripKeepsWidthsExpandedRowsAndBarStyles)
{
    ViewsWorkspace v;
    std::vector<IGTTask*> first = v.w.AddChain({u"Phase", u"Later"});
    v.w.AddChain({u"Survey"});
    {
        CQNUpdateBracket<CQNKernel> update(v.w.kernel());
        first[0]->InsertChild(-1)->SetName(u"Inner");
    }
    IGTProject* p0 = v.Project(0);
    IGTProject* p1 = v.Project(1);
    v.Grid(p0).GetColumn(1)->SetWidth(333.0);
    v.Grid(p1).GetColumn(4)->SetWidth(111.0);
    const SGTGanttItemEntry* phase = v.View(p0)->GetController()->FindItemEntry(first[0]);
    ASSERT_NE(phase, nullptr);
    v.Grid(p0).SetNodeExpanded(phase->node, false);
    auto* bar = dynamic_cast<CNBDTaskDrawing*>(v.View(p0)->GetController()->FindItemEntry(first[1])->bar);
    ASSERT_NE(bar, nullptr);
    {
        CQNUpdateBracket<CQNDObject> update(*v.View(p0)->GetController()->GetDrawManager());
        auto* width = dynamic_cast<IQNStyleAttribVariant*>(bar->GetOwnStyle()->GetAttrib(QND_ATTR_LINE_WIDTH, true, true));
        ASSERT_NE(width, nullptr);
        width->SetDouble(3.5);
    }

    const std::vector<std::uint8_t> item = ItemBytes(v.Gantt());
    std::uint32_t count = 0;
    std::uint32_t firstId = 0;
    std::memcpy(&count, item.data(), 4);
    std::memcpy(&firstId, item.data() + 4, 4);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(static_cast<std::int32_t>(firstId), std::min(p0->GetID(), p1->GetID()));

    const std::vector<std::uint8_t> bytes = v.w.Save();
    ViewsWorkspace read;
    ASSERT_TRUE(read.w.Load(bytes));
    ASSERT_EQ(read.Gantt().GetViewCount(), 2u);
    IGTProject* r0 = read.Project(0);
    IGTProject* r1 = read.Project(1);
    EXPECT_EQ(read.Grid(r0).GetColumnCount(), 16);
    EXPECT_DOUBLE_EQ(read.Grid(r0).GetColumn(1)->GetWidth(), 333.0);
    EXPECT_DOUBLE_EQ(read.Grid(r1).GetColumn(4)->GetWidth(), 111.0);
    EXPECT_TRUE(read.EveryTaskShown(r0));
    EXPECT_TRUE(read.EveryTaskShown(r1));
    CGTGanttController* controller = read.View(r0)->GetController();
    IGTTask* readPhase = nullptr;
    IGTTask* readLater = nullptr;
    for (IteratorT<IGTTask> it = read.w.tasks().GetTasks(false); !it.IsEnd(); it.Next()) {
        if (it.GetCurrent()->GetName() == u"Phase")
            readPhase = it.GetCurrent();
        if (it.GetCurrent()->GetName() == u"Later")
            readLater = it.GetCurrent();
    }
    ASSERT_TRUE(readPhase && readLater);
    EXPECT_FALSE(controller->FindItemEntry(readPhase)->node->IsExpanded());
    auto* readBar = dynamic_cast<CNBDTaskDrawing*>(controller->FindItemEntry(readLater)->bar);
    ASSERT_NE(readBar, nullptr);
    auto* width = dynamic_cast<IQNStyleAttribVariant*>(readBar->GetStyle(true)->GetAttrib(QND_ATTR_LINE_WIDTH, true));
    ASSERT_NE(width, nullptr);
    EXPECT_DOUBLE_EQ(width->GetValue().GetDouble(), 3.5);
    EXPECT_EQ(read.LiveBars(r0), 3);
}

// The line width of a grid style, the mark the round trip below gives each style; -1 for none.
double GanttViewsLineWidth(IQNStyle* style)
{
    auto* width = style ? dynamic_cast<IQNStyleAttribVariant*>(style->GetAttrib(QND_ATTR_LINE_WIDTH)) : nullptr;
    return width ? width->GetValue().GetDouble() : -1.0;
}

// Every row of the task grid in order: its node's expansion, its style, then each cell's
// text, flags and the style it paints with. (Whether a row shows is left out: that follows
// the window's layout, which the two workspaces do not share.)
std::string GanttViewsGridPicture(CQNGridControl& grid)
{
    std::string out;
    for (int c = 0; c < grid.GetColumnCount(); ++c)
        out += "w" + std::to_string(grid.GetColumn(c)->GetWidth()) + " ";
    out += "\n";
    for (int r = 0; r < grid.GetFullRowCount(); ++r) {
        CQNGridControlRow* row = grid.GetRow(r);
        auto* node = dynamic_cast<CQNGridControlNode*>(row->GetOwner());
        out += node && node->IsExpanded() ? "+ " : "- ";
        out += std::to_string(GanttViewsLineWidth(row->GetStyle())) + " |";
        for (int c = 0; c < row->GetChildCount(); ++c) {
            CQNGridControlCell* cell = row->GetCell(c);
            const std::u16string text = cell->GetText();
            out += std::string(text.begin(), text.end()) + "/" + std::to_string(cell->GetFlags()) + "/" +
                   std::to_string(GanttViewsLineWidth(cell->GetStyle())) + "|";
        }
        out += "\n";
    }
    return out;
}

// A random plan with collapsed phases, shared and own styles on rows and cells and odd
// column widths reopens with the same grid, row by row and cell by cell, twice over.
TEST(GanttViews, ARandomPlanReopensCellByCell)
{
    ViewsWorkspace v;
    std::mt19937 random(20261215);
    CGTProject* project = v.w.projects().CreateProject();
    std::vector<IGTTask*> tasks;
    {
        CQNUpdateBracket<CQNKernel> update(v.w.kernel());
        for (int i = 0; i < 80; ++i) {
            IGTTask* parent = tasks.empty() || random() % 4 == 0 ? project->GetSummary()
                                                                  : tasks[random() % tasks.size()];
            IGTTask* task = parent->InsertChild(-1);
            task->SetName(u"Task " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                          std::u16string(1, static_cast<char16_t>(u'a' + random() % 26)));
            task->SetDuration(static_cast<double>(random() % 9) / 2.0, GTDurationDays);
            tasks.push_back(task);
        }
    }
    CGTGanttViewData* view = v.View(project);
    ASSERT_NE(view, nullptr);
    CQNGridControl& grid = v.Grid(project);
    CQNGridControlStyleManager* styles = view->GetGridKernel()->GetStyleManager();
    ASSERT_NE(styles, nullptr);
    {
        CQNUpdateBracket<CQNGridControl> update(grid);
        std::vector<CQNGridControlStyle*> shared;
        for (int i = 0; i < 3; ++i) {
            shared.push_back(styles->CreateStyle(styles->GetDefaultStyle(), true));
            auto* width = dynamic_cast<IQNStyleAttribVariant*>(shared.back()->GetAttrib(QND_ATTR_LINE_WIDTH, true, true));
            ASSERT_NE(width, nullptr);
            width->SetDouble(10.0 + i);
        }
        double own = 100.0;
        for (int r = 1; r < grid.GetFullRowCount(); ++r) {
            CQNGridControlRow* row = grid.GetRow(r);
            if (random() % 5 == 0)
                row->SetStyleId(shared[random() % shared.size()]->GetID());
            for (int c = 0; c < row->GetChildCount(); ++c) {
                CQNGridControlCell* cell = row->GetCell(c);
                const unsigned pick = random() % 12;
                if (pick == 0)
                    cell->SetStyleId(shared[random() % shared.size()]->GetID());
                else if (pick == 1)
                    if (auto* width = dynamic_cast<IQNStyleAttribVariant*>(
                            cell->GetOwnStyle()->GetAttrib(QND_ATTR_LINE_WIDTH, true, true)))
                        width->SetDouble(own += 1.0);
            }
        }
        for (int c = 0; c < grid.GetColumnCount(); ++c)
            grid.GetColumn(c)->SetWidth(40.0 + static_cast<double>(random() % 200));
    }
    for (IGTTask* task : tasks)
        if (task->IsPhase() && random() % 3 == 0)
            grid.SetNodeExpanded(view->GetController()->FindItemEntry(task)->node, false);
    const std::string saved = GanttViewsGridPicture(grid);
    ASSERT_GT(grid.GetFullRowCount(), 80);

    ViewsWorkspace read;
    ASSERT_TRUE(read.w.Load(v.w.Save()));
    ASSERT_EQ(read.Gantt().GetViewCount(), 1u);
    EXPECT_EQ(GanttViewsGridPicture(read.Grid(read.Project(0))), saved);
    EXPECT_TRUE(read.EveryTaskShown(read.Project(0)));

    ViewsWorkspace again;
    ASSERT_TRUE(again.w.Load(read.w.Save()));
    EXPECT_EQ(GanttViewsGridPicture(again.Grid(again.Project(0))), saved);
}

// An edit that moves the dates of the tasks after it leaves their rows to be written when
// read: storing the workspace writes them as a read does, and neither files an undo step.
TEST(GanttViews, RowsAnEditLeftUnreadAreStoredAsTheyRead)
{
    ViewsWorkspace v;
    const std::vector<IGTTask*> chain = v.w.AddChain({u"Dig", u"Pour", u"Frame", u"Roof"});
    CQNGridControl& grid = v.Grid(v.Project(0));
    const std::string unchanged = GanttViewsGridPicture(grid);
    v.w.doc->GetUndoManager()->ClearAll();
    chain[0]->SetDurationInUnit(5.0, GTDurationDays);
    const std::vector<std::uint8_t> stored = v.w.Save();
    const std::string edited = GanttViewsGridPicture(grid);
    EXPECT_NE(edited, unchanged);
    EXPECT_EQ(v.w.Save(), stored);

    ViewsWorkspace read;
    ASSERT_TRUE(read.w.Load(stored));
    EXPECT_EQ(GanttViewsGridPicture(read.Grid(read.Project(0))), edited);

    ASSERT_TRUE(v.w.doc->Undo());
    EXPECT_FALSE(v.w.doc->CanUndo());
    EXPECT_EQ(GanttViewsGridPicture(grid), unchanged);
}

// Rows whose number cell differs from their item's row number, as "row: shown/number".
std::string WrongNumbers(CQNGridControl& grid, CGTGanttController& chart)
{
    std::string wrong;
    for (int r = 1; r < grid.GetFullRowCount(); ++r) {
        CQNGridControlRow* row = grid.GetRow(r);
        const CGTTreeItem* item = chart.TaskGrid().ItemOfTaskRow(row);
        const CQNGridControlCell* cell = row->GetCell(GTTaskColumnNum);
        const std::u16string text = cell ? cell->GetText() : u"-";
        const std::string shown(text.begin(), text.end());
        const std::string number = item ? std::to_string(item->GetTreePos()) : "none";
        if (shown != number)
            wrong += std::to_string(r) + ": " + shown + "/" + number + " ";
    }
    return wrong;
}

// An insert or delete near the top renumbers every row below, which writes its number when
// read: stored unread or read first, and after undo and redo, each row shows its item's number,
// the bytes are the same either way and reopen with the same numbers.
TEST(GanttViews, RowsRenumberedByAnEditStoreTheSameBytesReadOrNot)
{
    const auto insertAtTop = [](ViewsWorkspace& v) {
        CQNUpdateBracket<CQNKernel> update(v.w.kernel());
        v.Project(0)->GetSummaryTask()->InsertChild(0)->SetName(u"New");
    };
    const struct Case {
        const char* name;
        std::function<void(ViewsWorkspace&)> edit;
    } cases[] = {
        {"insert at the top", insertAtTop},
        {"delete the first task",
         [](ViewsWorkspace& v) {
             CQNUpdateBracket<CQNKernel> update(v.w.kernel());
             v.Project(0)->GetSummaryTask()->DeleteChild(0);
         }},
        {"insert at the top, undone",
         [&](ViewsWorkspace& v) {
             insertAtTop(v);
             ASSERT_TRUE(v.w.doc->Undo());
         }},
        {"insert at the top, undone and redone",
         [&](ViewsWorkspace& v) {
             insertAtTop(v);
             ASSERT_TRUE(v.w.doc->Undo());
             ASSERT_TRUE(v.w.doc->Redo());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> stored[2];
        for (const bool readFirst : {false, true}) {
            SCOPED_TRACE(readFirst ? "read before the store" : "first read by the store");
            ViewsWorkspace v;
            v.w.AddChain({u"Dig", u"Pour", u"Frame", u"Roof", u"Paint"});
            CQNGridControl& grid = v.Grid(v.Project(0));
            CGTGanttController& chart = *v.View(v.Project(0))->GetController();
            EXPECT_EQ(WrongNumbers(grid, chart), "");
            c.edit(v);
            if (readFirst) {
                EXPECT_EQ(WrongNumbers(grid, chart), "");
            }
            stored[readFirst ? 1 : 0] = v.w.Save();
            EXPECT_EQ(WrongNumbers(grid, chart), "");
        }
        EXPECT_TRUE(stored[0] == stored[1]);
        ViewsWorkspace read;
        ASSERT_TRUE(read.w.Load(stored[0]));
        EXPECT_EQ(WrongNumbers(read.Grid(read.Project(0)), *read.View(read.Project(0))->GetController()), "");
    }
}

// An edit that moves the tasks after it widens the time scale's range for the bars it moved;
// its undo puts the bars back, and the range follows them back whichever of the draw manager
// and the controller hears the undo first: every workspace saves the same bytes, with the
// range the plan had before the edit.
TEST(GanttViews, UndoingADurationEditPutsTheRangeBackInEveryWorkspace)
{
    ViewsWorkspace source;
    source.w.AddChain({u"Dig", u"Pour", u"Frame", u"Roof", u"Paint"});
    const std::vector<std::uint8_t> plan = source.w.Save();
    const auto secondTask = [](ViewsWorkspace& v) {
        IteratorT<IGTTask> it = v.w.tasks().GetTasks(false);
        for (int skip = 0; skip < 2 && !it.IsEnd(); ++skip)
            it.Next();
        return it.IsEnd() ? nullptr : it.GetCurrent();
    };
    const auto range = [](ViewsWorkspace& v) {
        const CGTTimeScale& scale = v.views.GetProjectRows()->GetProjectData(v.Project(0))->GetAttrib().GetTimeScale();
        return std::pair(scale.GetRangeStart(), scale.GetRangeEnd());
    };
    // Which listener hears first differs from one pair of workspaces to the next (about
    // half of them went wrong): a few pairs make the fault show.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        ViewsWorkspace a;
        ViewsWorkspace b;
        for (ViewsWorkspace* v : {&a, &b}) {
            ASSERT_TRUE(v->w.Load(plan));
            // An opened plan keeps the range it was stored with until its drawing is sized:
            // sized here, the range before the edit is the one its bars give.
            v->View(v->Project(0))->GetController()->GetDrawManager()->UpdateDocumentSize();
        }
        const auto before = range(a);
        ASSERT_EQ(a.w.Save(), b.w.Save());
        for (ViewsWorkspace* v : {&a, &b}) {
            IGTTask* task = secondTask(*v);
            ASSERT_NE(task, nullptr);
            task->SetDurationInUnit(4.0, GTDurationDays);
        }
        ASSERT_EQ(a.w.Save(), b.w.Save());
        ASSERT_GT(range(a).second, before.second);
        ASSERT_TRUE(a.w.doc->Undo());
        ASSERT_TRUE(b.w.doc->Undo());
        EXPECT_EQ(a.w.Save(), b.w.Save());
        EXPECT_EQ(range(a), before);
        EXPECT_EQ(range(b), before);
    }
}

// A plan opened keeps the grid cells that hold only a flag word and a text in their rows and
// makes one when it is first asked for. Saved after an edit, its undo and its redo, it gives
// the bytes the same plan gives with every cell made.
TEST(GanttViews, AnOpenedPlanSavesAsWithEveryCellMadeThroughAnEditItsUndoAndRedo)
{
    struct Case {
        const char* name;
        void (*edit)(ViewsWorkspace& v, IGTTask& task);
    };
    const Case cases[] = {
        {"renamed",
         [](ViewsWorkspace& v, IGTTask& task) {
             CQNUpdateBracket<CQNKernel> update(v.w.kernel());
             task.SetName(u"Renamed");
         }},
        {"duration moving the tasks after it",
         [](ViewsWorkspace&, IGTTask& task) { task.SetDurationInUnit(4.0, GTDurationDays); }},
        {"own style of a cell",
         [](ViewsWorkspace& v, IGTTask&) {
             CQNGridControl& grid = v.Grid(v.Project(0));
             CQNUpdateBracket<CQNGridControl> update(grid);
             grid.GetRow(2)->GetCell(1)->GetOwnStyle();
         }},
    };
    ViewsWorkspace source;
    source.w.AddChain({u"Dig", u"Pour", u"Frame", u"Roof", u"Paint"});
    const std::vector<std::uint8_t> plan = source.w.Save();
    const auto unmadeCells = [](CQNGridControl& grid) {
        int unmade = 0;
        for (int r = 1; r < grid.GetFullRowCount(); ++r)
            for (int c = 0; c < grid.GetRow(r)->GetChildCount(); ++c)
                unmade += grid.GetRow(r)->GetUnmadeCell(c) != nullptr;
        return unmade;
    };
    // The view's grid table as the file stores it.
    const auto gridTable = [](ViewsWorkspace& v) {
        auto file = CQNMemoryFile::MakeGrowable(4096, 1 << 20);
        CQNArch archive(*file, false);
        EXPECT_TRUE(v.View(v.Project(0))->GetGridKernel()->SerializeObjects(archive));
        archive.Flush();
        return std::vector<std::uint8_t>(file->GetBuffer(), file->GetBuffer() + file->Tell());
    };
    const auto secondTask = [](ViewsWorkspace& v) {
        IteratorT<IGTTask> it = v.w.tasks().GetTasks(false);
        for (int skip = 0; skip < 2 && !it.IsEnd(); ++skip)
            it.Next();
        return it.IsEnd() ? nullptr : it.GetCurrent();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewsWorkspace kept;
        ViewsWorkspace made;
        ASSERT_TRUE(kept.w.Load(plan));
        ASSERT_TRUE(made.w.Load(plan));
        const std::string picture = GanttViewsGridPicture(made.Grid(made.Project(0)));
        EXPECT_EQ(unmadeCells(made.Grid(made.Project(0))), 0);
        const int unmade = unmadeCells(kept.Grid(kept.Project(0)));
        EXPECT_GT(unmade, 40);
        EXPECT_EQ(kept.w.Save(), made.w.Save());
        for (ViewsWorkspace* v : {&kept, &made}) {
            IGTTask* task = secondTask(*v);
            ASSERT_NE(task, nullptr);
            c.edit(*v, *task);
        }
        EXPECT_EQ(kept.w.Save(), made.w.Save());
        EXPECT_GT(unmadeCells(kept.Grid(kept.Project(0))), unmade / 2) << "an edit makes the cells it changes";
        // Only the grids keep their cells differently: from here their tables are compared.
        ASSERT_TRUE(kept.w.doc->Undo());
        ASSERT_TRUE(made.w.doc->Undo());
        EXPECT_EQ(gridTable(kept), gridTable(made));
        ASSERT_TRUE(kept.w.doc->Redo());
        ASSERT_TRUE(made.w.doc->Redo());
        EXPECT_EQ(gridTable(kept), gridTable(made));
        ASSERT_TRUE(kept.w.doc->Undo());
        ASSERT_TRUE(made.w.doc->Undo());
        EXPECT_EQ(GanttViewsGridPicture(kept.Grid(kept.Project(0))), picture);
    }
}

// A phase collapsed in a view that had shown its tasks hides them there as in the reopened
// view: their rows count as not shown in both.
TEST(GanttViews, TasksOfACollapsedPhaseAreHiddenBeforeAndAfterReopening)
{
    ViewsWorkspace v;
    CGTProject* project = v.w.projects().CreateProject();
    IGTTask* phase = nullptr;
    {
        CQNUpdateBracket<CQNKernel> update(v.w.kernel());
        phase = project->GetSummary()->InsertChild(-1);
        phase->InsertChild(-1)->InsertChild(-1);
        phase->InsertChild(-1);
        project->GetSummary()->InsertChild(-1);
    }
    CQNGridControl& grid = v.Grid(project);
    grid.RebuildRowsNow();
    grid.SetNodeExpanded(v.View(project)->GetController()->FindItemEntry(phase)->node, false);
    const auto shown = [](CQNGridControl& g) {
        std::string out;
        for (int r = 1; r < g.GetFullRowCount(); ++r)
            out += g.GetRow(r)->IsVisible() ? "1" : "0";
        return out;
    };
    EXPECT_EQ(shown(grid), "10001");

    ViewsWorkspace read;
    ASSERT_TRUE(read.w.Load(v.w.Save()));
    CQNGridControl& reopened = read.Grid(read.Project(0));
    reopened.RebuildRowsNow();
    EXPECT_EQ(shown(reopened), "10001");
}

// A view naming a project the workspace lacks is read past; the project whose id it was
// keeps a view of its own made fresh.
TEST(GanttViews, AViewOfAMissingProjectIsReadPast)
{
    ViewsWorkspace v;
    v.w.AddChain({u"Design"});
    v.w.AddChain({u"Survey", u"Dig"});
    v.Grid(v.Project(0)).GetColumn(2)->SetWidth(155.0);
    v.Grid(v.Project(1)).GetColumn(2)->SetWidth(166.0);
    std::vector<std::uint8_t> bytes = v.w.Save();
    const std::size_t item = bytes.size() - qn::test::ListItemsTailBytes(v.views) - ItemBytes(v.Gantt()).size();
    const std::uint32_t missing = 0x7FFF0000u;
    std::memcpy(bytes.data() + item + 4, &missing, 4);

    ViewsWorkspace read;
    ASSERT_TRUE(read.w.Load(bytes));
    IGTProject* r0 = read.Project(0);
    IGTProject* r1 = read.Project(1);
    ASSERT_NE(read.View(r1), nullptr);
    EXPECT_DOUBLE_EQ(read.Grid(r1).GetColumn(2)->GetWidth(), 166.0);
    EXPECT_TRUE(read.EveryTaskShown(r1));
    // The unread view's project got a new one with the default widths.
    ASSERT_NE(read.View(r0), nullptr);
    EXPECT_DOUBLE_EQ(read.Grid(r0).GetColumn(2)->GetWidth(), 90.0);
}

// A damaged item 330 refuses the file and leaves no view behind.
TEST(GanttViews, ADamagedItemRefusesTheFileWithoutViews)
{
    ViewsWorkspace v;
    v.w.AddChain({u"Design", u"Build"});
    const std::vector<std::uint8_t> bytes = v.w.Save();
    const std::size_t item = ItemBytes(v.Gantt()).size();
    struct Case {
        const char* name;
        std::size_t keep; // bytes of the item kept
    } cases[] = {
        {"cut inside the grid store", 40},
        {"cut inside the row state", item - 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> damaged(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(item - c.keep));
        ViewsWorkspace read;
        EXPECT_FALSE(read.w.Load(damaged));
        EXPECT_EQ(read.Gantt().GetViewCount(), 0u);
    }
}

// Row view state entries that do not resolve, or resolve to the wrong kind of object, are
// dropped and the rows built again: every task keeps one row and one bar.
TEST(GanttViews, UnresolvedRowStateEntriesAreRebuilt)
{
    struct Case {
        const char* name;
        std::size_t fromEnd; // the field of the last record, counted back from the file's end
        std::uint32_t value;
    } cases[] = {
        {"item missing", 16, 0x7FFF0000u},
        {"bar missing", 12, 0x7FFF0000u},
        {"node missing", 8, 0x7FFF0000u},
        {"bar of another class", 12, 1u},
        {"node of another class", 8, 1u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewsWorkspace v;
        v.w.AddChain({u"Design", u"Build", u"Test"});
        std::vector<std::uint8_t> bytes = v.w.Save();
        // Item 330 ends with the last view's row state: its item records, then no links.
        const std::size_t end = bytes.size() - qn::test::ListItemsTailBytes(v.views);
        std::memcpy(bytes.data() + end - c.fromEnd, &c.value, 4);
        ViewsWorkspace read;
        ASSERT_TRUE(read.w.Load(bytes));
        IGTProject* project = read.Project(0);
        ASSERT_NE(read.View(project), nullptr);
        EXPECT_TRUE(read.EveryTaskShown(project));
        EXPECT_EQ(read.LiveBars(project), 3);
        EXPECT_EQ(read.Grid(project).GetRoot()->GetChildCount(), 3);
    }
}

// A file older than version 10 gets new views with default columns whatever item 330 held.
TEST(GanttViews, AVersionNineFileGetsNewViews)
{
    ViewsWorkspace v;
    v.w.AddChain({u"Design", u"Build"});
    IGTProject* project = v.Project(0);
    v.Grid(project).GetColumn(1)->SetWidth(333.0);
    CGTGanttViewData* before = v.View(project);
    // The item alone in a file of version 9.
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t word : {static_cast<std::uint32_t>(CQNSerializationManager::kDefaultSignature), 9u, 1u, 330u, 0u})
        bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(&word),
                     reinterpret_cast<const std::uint8_t*>(&word) + 4);
    CQNSerializationManager old;
    old.SetVersion(10);
    old.AddItem(v.Gantt());
    {
        CQNUpdateBracket<CQNKernel> update(v.w.kernel());
        CQNArch in(static_cast<const void*>(bytes.data()), bytes.size(), true);
        ASSERT_TRUE(old.Serialize(in));
    }
    v.w.doc->GetSerializationManager()->AddItem(v.Gantt());
    ASSERT_NE(v.View(project), nullptr);
    EXPECT_NE(v.View(project), before);
    EXPECT_EQ(v.Grid(project).GetColumnCount(), 16);
    EXPECT_DOUBLE_EQ(v.Grid(project).GetColumn(1)->GetWidth(), 220.0);
    EXPECT_TRUE(v.EveryTaskShown(project));
    EXPECT_EQ(v.LiveBars(project), 2);
}

} // namespace
