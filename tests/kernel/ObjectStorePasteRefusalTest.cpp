// A paste refused by a manager after the objects were made fails as damaged data does, and
// leaves nothing behind in every nesting its callers use.

#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"
#include "kernel/QNUpdateBracket.h"
#include "tests/support/NodeModel.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using qn::test::Node;
using qn::test::NodeModel;

enum class Nesting { Alone, KernelUpdate, UndoAndKernelUpdates };

// Pastes the bytes as the caller of each nesting does: on failure every bracket the caller
// opened is cancelled, innermost first.
bool PasteAs(NodeModel& m, const std::vector<std::uint8_t>& bytes, Nesting nesting,
             std::map<std::int32_t, std::int32_t>& remap)
{
    const auto paste = [&] {
        CQNArch in(static_cast<const void*>(bytes.data()), bytes.size(), true);
        return m.objects().PasteObjects(in, remap, {{0u, 1u}});
    };
    if (nesting == Nesting::Alone)
        return paste();
    std::unique_ptr<CQNUpdateBracket<CQNStateUndoManager>> undoUpdate;
    if (nesting == Nesting::UndoAndKernelUpdates)
        undoUpdate = std::make_unique<CQNUpdateBracket<CQNStateUndoManager>>(m.undo);
    CQNUpdateBracket<CQNKernel> kernelUpdate(*m.kernel);
    if (paste())
        return true;
    kernelUpdate.Cancel();
    if (undoUpdate)
        undoUpdate->Cancel();
    return false;
}

TEST(ObjectStorePaste, AManagersRefusalRollsThePasteBackInEveryNesting)
{
    for (const Nesting nesting : {Nesting::Alone, Nesting::KernelUpdate, Nesting::UndoAndKernelUpdates}) {
        SCOPED_TRACE(static_cast<int>(nesting));
        NodeModel m;
        Node* a = m.Add(1, u"a");
        Node* b = m.Add(2, u"b");
        {
            CQNUpdateBracket<CQNKernel> update(*m.kernel);
            a->Edit().next = b;
        }
        auto file = CreateQNMemoryFile(0, 256);
        {
            CQNArch out(*file, false);
            ASSERT_TRUE(m.objects().CopyObjects(out, {a->GetID(), b->GetID()}));
        }
        const std::vector<std::uint8_t> bytes(file->GetBuffer(), file->GetBuffer() + file->Tell());
        m.undo.ClearAll();
        m.manager().log.clear();
        const std::size_t before = m.objects().GetObjectCount();

        // The manager cannot place what it reads.
        m.manager().duringNodeLoad = [&] { m.objects().RefuseLoad(); };
        std::map<std::int32_t, std::int32_t> remap{{-5, -5}};
        EXPECT_FALSE(PasteAs(m, bytes, nesting, remap));
        EXPECT_EQ(remap, (std::map<std::int32_t, std::int32_t>{{-5, -5}}));
        EXPECT_EQ(m.objects().GetObjectCount(), before);
        EXPECT_EQ(m.kernel->GetUpdateCount(), 0);
        EXPECT_EQ(m.undo.GetUpdateCount(), 0);
        EXPECT_FALSE(m.undo.HasUndo());
        EXPECT_FALSE(m.objects().IsLoading());
        EXPECT_EQ(m.manager().log.front(), "begin");
        EXPECT_EQ(m.manager().log.back(), "end");

        // The next paste starts afresh.
        m.manager().duringNodeLoad = nullptr;
        EXPECT_TRUE(PasteAs(m, bytes, nesting, remap));
        EXPECT_EQ(m.objects().GetObjectCount(), before + 2);
        EXPECT_EQ(remap.size(), 2u);
        EXPECT_FALSE(m.objects().IsLoadRefused());
        EXPECT_EQ(m.undo.GetUndoCount(), 1);
    }
}

} // namespace
