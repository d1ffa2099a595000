/*
 * Checks the task rows: one row for each task, values converted between the row's form and the
 * task's, and rows that survive undo, redo, saving and loading. The tests change tasks through
 * kernel updates and compare the row manager with the task manager's own iteration, which is the
 * reference for how many rows there should be. The end of the code holds compile-time checks on
 * the member signatures that the cell editors rely on.
 */
#include "tests/appdata/RowsFixture.h"

#include "kernel/QNText.h"
#include "model/GTCalendarManagerMS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

struct TaskRows : ::testing::Test {
    RowWorkspace ws;
    CGTTaskDataManager& rows() { return *ws.views.tasks; }
    std::size_t LiveTaskCount()
    {
        // Counted by walking the tasks, independently of the row manager, so that it can serve as
        // the expected row count.
        std::size_t n = 0;
        for (auto it = ws.w.tasks().GetTasks(false); !it.IsEnd(); it.Next())
            ++n;
        return n;
    }
};

TEST_F(TaskRows, EveryTaskGetsOneRowThatForwardsToIt)
{
    std::vector<IGTTask*> tasks = ws.w.AddChain({u"a", u"b"});
    EXPECT_EQ(rows().GetRowCount(), LiveTaskCount()); // the summary task too
    CGTTaskData* row = rows().GetTaskData(tasks[0]);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(&row->GetTask(), tasks[0]);
    EXPECT_EQ(row->GetName(), u"a");
    row->SetName(u"renamed");
    EXPECT_EQ(tasks[0]->GetName(), u"renamed");
    EXPECT_EQ(row->GetStart(), tasks[0]->GetDesignStart());

    // One task of 8 hours at 8 hours per day, shown in hours.
    row->SetDuration(8.0, 1);
    const SGTDurationValue duration = row->GetDuration();
    EXPECT_DOUBLE_EQ(duration.value, 8.0);
    EXPECT_EQ(duration.unit, 1);
    ASSERT_NE(duration.calendars, nullptr);
    // Unit 1 is hours and unit 2 is days, so 8 hours must convert to the same number of days as 1
    // day. The conversion uses the calendars delivered with the value.
    EXPECT_DOUBLE_EQ(duration.calendars->UnitToDays(duration.value, duration.unit), duration.calendars->UnitToDays(1.0, 2));
    double value = 0;
    int unit = 0;
    // The overload with output parameters must agree with the one that returns a struct.
    row->GetDuration(value, unit);
    EXPECT_EQ(value, duration.value);
    EXPECT_EQ(unit, duration.unit);
}

TEST_F(TaskRows, ValueConversions)
{
    IGTTask* task = ws.w.AddChain({u"a"})[0];
    CGTTaskData& row = *rows().GetTaskData(task);

    // The task stores completion as a fraction and the row shows a percentage: 0.25 reads as 25,
    // and writing 50 stores 0.5.
    task->SetComplete(0.25);
    EXPECT_DOUBLE_EQ(row.GetComplete(), 25.0);
    row.SetComplete(50.0);
    EXPECT_DOUBLE_EQ(task->GetComplete(), 0.5);

    // The row reports a task without a deadline as exactly 1e-6, not as zero, so code that reads
    // the row has to know this value.
    EXPECT_EQ(row.GetDeadline(), 1e-6); // no deadline
    ws.Edit([&] {
        task->SetHasDeadline(true);
        task->SetDeadline(45000.0);
    });
    EXPECT_EQ(row.GetDeadline(), 45000.0);

    struct Case {
        const char* name;
        double given;
        double day; // the finish lands in the last second of this day
    } cases[] = {
        {"midday", task->GetDesignStart() + 10.5, std::floor(task->GetDesignStart()) + 10.0},
        {"midnight", std::floor(task->GetDesignStart()) + 12.0, std::floor(task->GetDesignStart()) + 12.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The time of day given is dropped and replaced by the day's last second. With a design
        // start of 46000.25, midday gives 46010.75, which becomes 46011 less one second. A finish
        // at exact midnight counts as the day it begins: 46012.0 becomes 46013 less one second.
        row.SetFinish(c.given);
        // The term 1/86400 is one second in days; the tolerance of 1e-9 days is under a tenth of a
        // millisecond.
        EXPECT_NEAR(task->GetFinish(), c.day + 1.0 - 1.0 / 86400.0, 1e-9);
    }
}

TEST_F(TaskRows, UndoAndRedoBringBackTheSameRow)
{
    ws.w.AddChain({u"a"});
    CGTProject* project = ws.w.projects().CreateProject();
    IGTTask* task = nullptr;
    ws.Edit([&] { task = project->GetSummary()->InsertChild(-1); });
    CGTTaskData* row = rows().GetTaskData(task);
    ASSERT_NE(row, nullptr);
    const std::size_t count = rows().GetRowCount();

    ASSERT_TRUE(ws.w.doc->Undo());
    EXPECT_EQ(rows().GetTaskData(task), nullptr);
    EXPECT_TRUE(row->IsDeleted());
    // Undo takes back only the inserted task, since the insertion was one kernel update of its
    // own.
    EXPECT_EQ(rows().GetRowCount(), count - 1);
    ASSERT_TRUE(ws.w.doc->Redo());
    EXPECT_EQ(rows().GetTaskData(task), row);
    EXPECT_FALSE(row->IsDeleted());

    // Deleting the task drops its row; undo restores the same object.
    ws.Edit([&] { project->GetSummary()->DeleteChild(0); });
    // Child 0 is the inserted task, because the summary of the new project had no other child.
    EXPECT_EQ(rows().GetTaskData(task), nullptr);
    EXPECT_TRUE(row->IsDeleted());
    ASSERT_TRUE(ws.w.doc->Undo());
    EXPECT_EQ(rows().GetTaskData(task), row);
    EXPECT_FALSE(row->IsDeleted());
    EXPECT_EQ(rows().GetRowCount(), LiveTaskCount());
}

TEST_F(TaskRows, DeletingAPhaseDropsTheRowOfEachTaskInIt)
{
    CGTProject* project = ws.w.projects().CreateProject();
    IGTTask* phase = nullptr;
    std::vector<IGTTask*> children;
    ws.Edit([&] {
        phase = project->GetSummary()->InsertChild(-1);
        // Giving the task children is what turns it into a phase, as the assertion after the
        // update confirms.
        for (int i = 0; i < 3; ++i)
            children.push_back(phase->InsertChild(-1));
    });
    ASSERT_TRUE(phase->IsPhase());
    const std::size_t before = rows().GetRowCount();
    ws.Edit([&] { project->GetSummary()->DeleteChild(0); });
    // Four rows go with one delete call: the phase and its three children.
    EXPECT_EQ(rows().GetRowCount(), before - 4);
    for (IGTTask* child : children)
        EXPECT_EQ(rows().GetTaskData(child), nullptr);
}

TEST_F(TaskRows, SavedRowsLoadAndASecondSaveIsTheSameBytes)
{
    ws.w.AddChain({u"a", u"b", u"c"});
    ws.AddResource(GTResourceWorker);
    const std::vector<std::uint8_t> first = ws.w.Save();
    ASSERT_FALSE(first.empty());

    RowWorkspace loaded;
    ASSERT_TRUE(loaded.w.Load(first));
    EXPECT_EQ(loaded.views.tasks->GetRowCount(), rows().GetRowCount());
    EXPECT_EQ(loaded.views.resources->GetRowCount(), 1u);
    EXPECT_EQ(loaded.views.projects->GetRowCount(), 1u);
    for (auto it = loaded.w.tasks().GetTasks(false); !it.IsEnd(); it.Next())
        EXPECT_NE(loaded.views.tasks->GetTaskData(it.GetCurrent()), nullptr);
    // Equal bytes mean that loading kept the order of the rows as well as their contents. The
    // check after it shows that saving did not alter the source document.
    EXPECT_EQ(loaded.w.Save(), first);
    EXPECT_EQ(ws.w.Save(), first);
}

TEST_F(TaskRows, AFileThatListsATaskTwiceAndLeavesOneOutGivesEveryTaskOneRow)
{
    ws.w.AddChain({u"a", u"b", u"c"});
    std::vector<std::uint8_t> bytes = ws.w.Save();
    // Item 240 as stored: its id, the count, the ids in order.
    std::vector<std::uint32_t> words = {240, static_cast<std::uint32_t>(rows().GetRowCount())};
    // Relies on ForEachRow visiting the rows in the order in which they are stored; otherwise the
    // search below finds nothing.
    rows().ForEachRow([&](const CGTTaskData& row) { words.push_back(static_cast<std::uint32_t>(row.GetObjectID())); });
    // Four bytes per word, so n rows give a pattern of 4 * (n + 2) bytes. The first row's id is
    // words[2], after the item id and the count.
    std::vector<std::uint8_t> needle(words.size() * 4);
    std::memcpy(needle.data(), words.data(), needle.size());
    const auto at = std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end());
    // Without a match there would be nothing to overwrite, so the test must stop here.
    ASSERT_NE(at, bytes.end());
    // The last id becomes the first one again: listed twice, the last task left out.
    std::memcpy(&*(at + static_cast<std::ptrdiff_t>(needle.size()) - 4), &words[2], 4);

    RowWorkspace loaded;
    ASSERT_TRUE(loaded.w.Load(bytes));
    std::size_t live = 0;
    for (auto it = loaded.w.tasks().GetTasks(false); !it.IsEnd(); it.Next(), ++live)
        EXPECT_NE(loaded.views.tasks->GetTaskData(it.GetCurrent()), nullptr) << qn::Utf16ToUtf8(it.GetCurrent()->GetName());
    // The repeated id must not produce a second row, and the task that was left out must still
    // receive one, so both counts agree.
    EXPECT_EQ(loaded.views.tasks->GetRowCount(), live);
    EXPECT_EQ(live, rows().GetRowCount());
}

TEST_F(TaskRows, AnEmptyWorkspaceStoresACountOfZero)
{
    const std::vector<std::uint8_t> bytes = ws.w.Save();
    RowWorkspace loaded;
    ASSERT_TRUE(loaded.w.Load(bytes));
    // A stored count of zero must load without failing and leave each manager empty.
    EXPECT_EQ(loaded.views.tasks->GetRowCount(), 0u);
    EXPECT_EQ(loaded.views.resources->GetRowCount(), 0u);
    EXPECT_EQ(loaded.views.projects->GetRowCount(), 0u);
}

} // namespace

// The cell editors bind these member shapes; a row without them would not compile there.
template <auto>
constexpr bool kBinds = true;
// The cast picks one overload by its exact signature, so changing a parameter type or dropping a
// const stops the build here. The value of kBinds is true for whatever it is given.
static_assert(kBinds<static_cast<void (CGTTaskData::*)(double&, int&) const>(&CGTTaskData::GetDuration)>);
static_assert(kBinds<static_cast<void (CGTTaskData::*)(double, int, int)>(&CGTTaskData::SetDuration)>);
static_assert(kBinds<static_cast<void (CGTTaskData::*)(const std::u16string&)>(&CGTTaskData::SetName)>);
static_assert(kBinds<static_cast<double (CGTTaskData::*)() const>(&CGTTaskData::GetStart)>);
static_assert(kBinds<static_cast<void (CGTTaskData::*)(double)>(&CGTTaskData::SetFinish)>);
static_assert(kBinds<static_cast<void (CGTResourceData::*)(double&, int&, bool&) const>(&CGTResourceData::GetCost)>);
static_assert(kBinds<static_cast<void (CGTResourceData::*)(double, int, bool)>(&CGTResourceData::SetCost)>);
static_assert(kBinds<static_cast<int (CGTResourceData::*)() const>(&CGTResourceData::GetType)>);
static_assert(kBinds<static_cast<void (CGTResourceData::*)(int)>(&CGTResourceData::SetType)>);
