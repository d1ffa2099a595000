// Copy and paste of 10,000 tasks with 10,000 links between them: the copy writes the items
// with their tasks and links; the paste makes them anew inside the Gantt chart's undo and
// kernel updates, places them at the top of a second project and records one undo step.
#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTLinkManager.h"
#include "model/GTModelKernel.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "model/GTTaskManager.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

namespace {

// Times both halves of a clipboard round trip over one prepared kernel. The constructor fills a
// first project and keeps the item ids that Copy hands to the object manager, while target is the
// root of a second project that Paste fills from the copied bytes. The copy benchmark repeats Copy
// alone; the paste benchmark copies once ahead of its loop and undoes each paste with the clock
// stopped. The kernel is created with the address of the undo manager, so that one is declared
// first and the destructor drops the kernel while it is still there.
struct Workspace {
    CQNStateUndoManager undo;
    std::unique_ptr<CQNKernel> kernel = CreateProjectKernel(&undo);
    std::vector<std::int32_t> itemIds;
    CGTTreeItem* target = nullptr;

    explicit Workspace(std::int64_t count)
    {
        auto* objects = kernel->GetObjectManager();
        auto* projects = dynamic_cast<CGTProjectManager*>(objects->GetManagerObject(kGTClassProjectManager));
        auto* links = dynamic_cast<CGTLinkManager*>(objects->GetManagerObject(kGTClassLinkManager));
        CGTTask* summary = projects->CreateProject()->GetSummary();
        target = projects->CreateProject()->GetTree()->GetRoot();
        std::vector<CGTTask*> tasks;
        {
            CQNUpdateBracket<CQNKernel> update(*kernel);
            tasks.reserve(static_cast<std::size_t>(count));
            for (std::int64_t i = 0; i < count; ++i)
                tasks.push_back(static_cast<CGTTask*>(summary->InsertChild(-1)));
        }
        // A chain through every task, and one link across the first three: as many links as
        // tasks.
        {
            // The bracket around the inserts has closed by now, so the links are added in an
            // update of their own.
            CQNUpdateBracket<CQNKernel> update(*kernel);
            for (std::size_t i = 0; i + 1 < tasks.size(); ++i)
                links->AddLink(tasks[i], tasks[i + 1], GTLinkFinishStart, 0.0, 2, false);
            // Reads the first and third task without a check, so the workspace needs a count of at
            // least three.
            links->AddLink(tasks[0], tasks[2], GTLinkStartStart, 0.0, 2, false);
        }
        for (CGTTask* task : tasks)
            itemIds.push_back(task->GetItem()->GetID());
        // Forgets the steps of the building, so that the Undo in the paste benchmark does not
        // reach back into it.
        undo.ClearAll();
    }
    ~Workspace() { kernel.reset(); }

    std::vector<std::uint8_t> Copy()
    {
        auto file = CreateQNMemoryFile(0, 1 << 20);
        CQNArch out(*file, false);
        kernel->GetObjectManager()->CopyObjects(out, itemIds);
        // Takes the bytes up to the write position, not the whole buffer, and copies them because
        // the file goes away on return.
        return std::vector<std::uint8_t>(file->GetBuffer(), file->GetBuffer() + file->Tell());
    }
    bool Paste(const std::vector<std::uint8_t>& bytes)
    {
        CQNUpdateBracket<CQNStateUndoManager> undoUpdate(undo);
        // Opened second and therefore closed first: the kernel ends its update while the undo
        // update around it is still open. A refused paste cancels in the same order, inner before
        // outer.
        CQNUpdateBracket<CQNKernel> kernelUpdate(*kernel);
        CQNArch in(static_cast<const void*>(bytes.data()), bytes.size(), true);
        std::map<std::int32_t, std::int32_t> remap;
        const std::map<std::uint32_t, std::uint32_t> params{{0u, static_cast<std::uint32_t>(target->GetID())}, {1u, 0u}};
        if (!kernel->GetObjectManager()->PasteObjects(in, remap, params)) {
            kernelUpdate.Cancel();
            undoUpdate.Cancel();
            return false;
        }
        return true;
    }
};

void BM_CopyTasksWithLinks(benchmark::State& state)
{
    Workspace w(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = w.Copy().size();
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PasteTasksWithLinks(benchmark::State& state)
{
    Workspace w(state.range(0));
    const std::vector<std::uint8_t> bytes = w.Copy();
    for (auto _ : state) {
        if (!w.Paste(bytes))
            state.SkipWithError("paste refused");
        state.PauseTiming();
        benchmark::DoNotOptimize(w.target->GetChildCount());
        // Takes the pasted items out again so that each round meets the same second project, then
        // empties the history so that it does not build up over the rounds.
        w.undo.Undo();
        w.undo.ClearAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_CopyTasksWithLinks)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteTasksWithLinks)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
