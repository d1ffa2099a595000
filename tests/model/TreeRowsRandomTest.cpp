#include "tests/model/ModelKernel.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Rows must be 1, 2, 3 ... in depth-first order after every update, undo and redo, however
// the rows were shifted (inserts and deletes anywhere, moves, several edits in one update).
::testing::AssertionResult RowsAreDepthFirst(CGTProject& project)
{
    CGTTreeItemManager* tree = project.GetTree();
    if (tree->GetRoot()->GetTreePos() != 0)
        return ::testing::AssertionFailure() << "root row " << tree->GetRoot()->GetTreePos();
    std::int32_t expected = 1;
    for (auto it = tree->GetItems(nullptr, true); !it.IsEnd(); it.Next(), ++expected)
        if (it.GetCurrent()->GetTreePos() != expected)
            return ::testing::AssertionFailure() << "row " << it.GetCurrent()->GetTreePos() << " at " << expected;
    return ::testing::AssertionSuccess();
}

std::vector<CGTTask*> LiveTasks(CGTTaskManager& tasks)
{
    std::vector<CGTTask*> live;
    for (auto it = tasks.GetTaskList(false); !it.IsEnd(); it.Next())
        live.push_back(it.GetCurrent());
    return live;
}

TEST(TaskTreeRows, StayDepthFirstThroughRandomEdits)
{
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        ModelKernel k;
        CGTProject* project = k.projects().CreateProject();
        std::mt19937 rng(seed);
        auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
        for (int step = 0; step < 120; ++step) {
            const int edits = 1 + static_cast<int>(pick(4));
            {
                CQNUpdateBracket<CQNKernel> update(*k.kernel);
                for (int e = 0; e < edits; ++e) {
                    const std::vector<CGTTask*> live = LiveTasks(k.tasks());
                    CGTTask* task = live[pick(live.size())];
                    switch (pick(5)) {
                    case 0:
                    case 1:
                        task->InsertChild(static_cast<std::int32_t>(pick(task->GetChildCount() + 2)) - 1);
                        break;
                    case 2:
                        if (!task->IsProjectSummary())
                            task->Delete();
                        break;
                    case 3:
                        task->GetItem()->MoveUp();
                        break;
                    default:
                        task->GetItem()->MoveDown();
                        break;
                    }
                }
            }
            ASSERT_TRUE(RowsAreDepthFirst(*project)) << "step " << step;
            if (pick(6) == 0 && k.undo.GetUndoCount() > 0) {
                k.undo.Undo();
                ASSERT_TRUE(RowsAreDepthFirst(*project)) << "undo at step " << step;
                if (pick(2) == 0) {
                    k.undo.Redo();
                    ASSERT_TRUE(RowsAreDepthFirst(*project)) << "redo at step " << step;
                }
            }
        }
    }
}

// Rows read seldom: a row left unread keeps a number written several edits before, with the
// shifts since waiting to be applied when it is read, also past the point where the waiting
// shifts are folded in by a walk of the whole tree. A few rows are read between edits (which
// brings only those up to date), all of them now and then; indents and outdents join the mix.
TEST(TaskTreeRows, ReadSeldomStayDepthFirst)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        ModelKernel k;
        CGTProject* project = k.projects().CreateProject();
        std::mt19937 rng(seed);
        auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
        for (int i = 0; i < 40; ++i)
            project->GetSummaryTask()->InsertChild(-1);
        for (int step = 0; step < 150; ++step) {
            {
                CQNUpdateBracket<CQNKernel> update(*k.kernel);
                const std::vector<CGTTask*> live = LiveTasks(k.tasks());
                CGTTask* task = live[pick(live.size())];
                switch (pick(6)) {
                case 0:
                case 1:
                    task->InsertChild(static_cast<std::int32_t>(pick(task->GetChildCount() + 2)) - 1);
                    break;
                case 2:
                    if (!task->IsProjectSummary() && live.size() > 20)
                        task->Delete();
                    break;
                case 3:
                    task->GetItem()->ShiftRight();
                    break;
                case 4:
                    task->GetItem()->ShiftLeft();
                    break;
                default:
                    task->GetItem()->MoveDown();
                    break;
                }
            }
            if (pick(5) == 0 && k.undo.GetUndoCount() > 0) {
                k.undo.Undo();
                if (pick(2) == 0)
                    k.undo.Redo();
            }
            // The row a sampled item reads is its place in a walk that reads no row.
            const std::vector<CGTTask*> live = LiveTasks(k.tasks());
            for (int r = 0; r < 2; ++r) {
                const CGTTreeItem* item = live[pick(live.size())]->GetItem();
                std::int32_t place = item->IsRoot() ? 0 : 1;
                for (auto it = project->GetTree()->GetItems(nullptr, true); place > 0 && !it.IsEnd(); it.Next(), ++place)
                    if (it.GetCurrent() == item)
                        break;
                ASSERT_EQ(item->GetTreePos(), place) << "step " << step;
            }
            if (step % 25 == 24) {
                ASSERT_TRUE(RowsAreDepthFirst(*project)) << "step " << step;
            }
        }
        ASSERT_TRUE(RowsAreDepthFirst(*project));
    }
}

} // namespace
