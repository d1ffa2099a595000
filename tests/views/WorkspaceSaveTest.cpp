// A save writes the workspace as it stands and leaves it so: the rows of the task grids that
// no paint has read stay unfilled, the undo history keeps its steps, and the bytes are those
// the workspace writes once every row is filled.

#include "appdata/GTApplicationData.h"
#include "appdata/GTDocumentOperations.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlRow.h"
#include "format/NBStringResDecoder.h"
#include "kernel/QNRecordPool.h"
#include "kernel/QNText.h"
#include "tests/model/DocumentWorkspace.h"
#include "tests/support/TestSupport.h"
#include "views/GTDocumentViews.h"
#include "views/gantt/GTGanttController.h"
#include "views/gantt/GTGanttViewManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

std::u16string WideOf(const std::filesystem::path& path)
{
    return qn::Utf8ToUtf16(path.string());
}

struct WorkspaceSave : ::testing::Test {
    qn::test::TempDir dir;
    qn::test::TestApplicationSettings settings;
    CNBStringResDecoder decoder;
    CGTDocumentOperations operations{WideOf(dir.path()), nullptr, decoder};
    CGTApplicationData app{false};

    void SetUp() override { SetApplicationData(&app); }
    void TearDown() override { SetApplicationData(nullptr); }

    // A plan of a phase over a linked chain, written as MS Project XML and as an outline.
    void WritePlanFiles()
    {
        DocumentWorkspace source(settings);
        source.doc->SetOperations(&operations);
        const std::vector<IGTTask*> chain = source.AddChain({u"design", u"build", u"test", u"ship", u"support"});
        {
            CQNUpdateBracket<CQNKernel> update(source.kernel());
            chain[1]->SetDuration(3.0, GTDurationDays);
        }
        ASSERT_TRUE(source.doc->ExportMSProjectXML(WideOf(dir / "plan.xml")));
        ASSERT_TRUE(source.doc->ExportOutline(WideOf(dir / "plan.txt")));
    }

    // The rows of every task grid of the workspace, and how many of them are unfilled.
    static std::vector<CQNGridControl*> Grids(DocumentWorkspace& w, CGTDocumentViews& views)
    {
        std::vector<CQNGridControl*> grids;
        for (auto it = w.projects().GetProjects(); !it.IsEnd(); it.Next())
            if (CGTGanttController* chart = views.GetGanttViews()->GetController(it.GetCurrent()->GetID()))
                if (CQNGridControl* grid = chart->GetGridControl())
                    grids.push_back(grid);
        return grids;
    }
    static int StaleRows(const std::vector<CQNGridControl*>& grids)
    {
        int stale = 0;
        for (CQNGridControl* grid : grids)
            for (int i = 0; i < grid->GetFullRowCount(); ++i)
                if (CQNGridControlRow* row = grid->GetRow(i); row && row->GetDataObject() && grid->IsRowStale(*row))
                    ++stale;
        return stale;
    }
    // Reads a cell of every row, as a paint of the whole grid would.
    static void ReadEveryRow(const std::vector<CQNGridControl*>& grids)
    {
        for (CQNGridControl* grid : grids)
            for (int i = 0; i < grid->GetFullRowCount(); ++i)
                if (CQNGridControlRow* row = grid->GetRow(i))
                    (void)row->GetCell(1);
    }
};

struct History {
    bool undo;
    bool redo;
    std::int32_t redoCount;
    std::u16string undoName;
    bool modified;
    bool operator==(const History&) const = default;
};

History HistoryOf(CGTDocument& doc)
{
    IQNUndoManager* undo = doc.GetUndoManager();
    const char16_t* name = undo->GetUndoName();
    return {undo->HasUndo(), undo->HasRedo(), undo->GetRedoCount(), name ? name : u"", doc.IsModified()};
}

TEST_F(WorkspaceSave, ASaveAfterAnImportFillsNoRowAndKeepsTheHistory)
{
    WritePlanFiles();
    struct Case {
        const char* name;
        std::function<bool(CGTDocument&)> import;
    };
    const Case cases[] = {
        {"MS Project XML", [&](CGTDocument& doc) { return doc.ImportMSProjectXML(WideOf(dir / "plan.xml")).ok(); }},
        {"outline", [&](CGTDocument& doc) { return doc.ImportOutline(WideOf(dir / "plan.txt"), 0).ok(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGTDocumentViews views;
        DocumentWorkspace w(settings, &views);
        w.doc->SetOperations(&operations);
        ASSERT_TRUE(c.import(*w.doc));
        const std::vector<CQNGridControl*> grids = Grids(w, views);
        ASSERT_FALSE(grids.empty());
        const int stale = StaleRows(grids);
        ASSERT_GT(stale, 0);
        History imported = HistoryOf(*w.doc);
        imported.modified = false; // the one thing a save changes

        const std::vector<std::uint8_t> first = w.Save();
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(StaleRows(grids), stale);
        EXPECT_EQ(HistoryOf(*w.doc), imported);
        EXPECT_EQ(w.Save(), first);

        // What the save wrote for the unfilled rows is what their filling makes.
        ReadEveryRow(grids);
        EXPECT_EQ(StaleRows(grids), 0);
        EXPECT_EQ(w.Save(), first);
    }
}

TEST_F(WorkspaceSave, ASaveBetweenAnEditAndItsUndoLeavesBothStacksAsTheyWere)
{
    WritePlanFiles();
    CGTDocumentViews views;
    DocumentWorkspace w(settings, &views);
    w.doc->SetOperations(&operations);
    ASSERT_TRUE(w.doc->ImportMSProjectXML(WideOf(dir / "plan.xml")).ok());
    const std::vector<CQNGridControl*> grids = Grids(w, views);
    ASSERT_FALSE(grids.empty());
    IGTTask* task = nullptr;
    for (IteratorT<IGTTask> it = w.tasks().GetTasks(false); !it.IsEnd() && !task; it.Next())
        if (it.GetCurrent()->GetName() == u"build")
            task = it.GetCurrent();
    ASSERT_TRUE(task);
    for (const bool undone : {false, true}) {
        SCOPED_TRACE(undone ? "after the undo" : "after the edit");
        {
            CQNUpdateBracket<CQNKernel> update(w.kernel());
            task->SetName(u"assemble");
        }
        w.doc->SetModified(true);
        if (undone) {
            ASSERT_TRUE(w.doc->Undo());
        }
        const int stale = StaleRows(grids);
        const History before = HistoryOf(*w.doc);
        const std::vector<std::uint8_t> bytes = w.Save();
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(StaleRows(grids), stale);
        History expected = before;
        expected.modified = false;
        EXPECT_EQ(HistoryOf(*w.doc), expected);
        EXPECT_EQ(w.Save(), bytes);
        ReadEveryRow(grids);
        EXPECT_EQ(w.Save(), bytes);
        // The step the save left alone still takes the edit back (or puts it again).
        ASSERT_TRUE(undone ? w.doc->Redo() : w.doc->Undo());
        EXPECT_EQ(task->GetName(), undone ? u"assemble" : u"build");
        w.doc->GetUndoManager()->ClearAll();
    }
}

// The record pool gives back what the workspace's records held once the workspace closes:
// only chunks of slabs that records living on still use stay spare.
TEST_F(WorkspaceSave, ClosingTheWorkspaceGivesItsRecordsChunksBack)
{
    if (!CQNRecordPool::IsPooling())
        GTEST_SKIP() << "records come from the heap in this build";
    WritePlanFiles();
    CQNRecordPool::Release();
    const std::size_t spareBefore = CQNRecordPool::GetSpareChunkCount();
    const std::size_t chunksBefore = CQNRecordPool::GetChunkCount();
    {
        CGTDocumentViews views;
        DocumentWorkspace w(settings, &views);
        w.doc->SetOperations(&operations);
        ASSERT_TRUE(w.doc->ImportMSProjectXML(WideOf(dir / "plan.xml")).ok());
        for (int i = 0; i < 3; ++i)
            w.AddChain(std::vector<std::u16string>(400, u"t"));
        ASSERT_GT(CQNRecordPool::GetChunkCount(), chunksBefore);
    }
    EXPECT_LE(CQNRecordPool::GetSpareChunkCount(), spareBefore);
    EXPECT_LE(CQNRecordPool::GetChunkCount(), chunksBefore);
}

} // namespace
