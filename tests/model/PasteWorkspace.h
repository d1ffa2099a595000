#pragma once
// A model kernel with the link, resource and assignment faces at hand, and copy and paste
// through the object store as the views do it: the Gantt chart's paste nests the store's
// update inside its own undo and kernel updates, and cancels both when the store fails.

#include "model/GTAssignmentManager.h"
#include "model/GTLinkManager.h"
#include "model/GTResourceManager.h"
#include "tests/model/ModelKernel.h"

#include <cstdint>
#include <map>
#include <vector>

struct PasteWorkspace : ModelKernel {
    using Bytes = std::vector<std::uint8_t>;
    using Params = std::map<std::uint32_t, std::uint32_t>;

    CGTLinkManager& links() { return Manager<CGTLinkManager>(kGTClassLinkManager); }
    CGTResourceManager& resources() { return Manager<CGTResourceManager>(kGTClassResourceManager); }
    CGTAssignmentManager& assignments() { return Manager<CGTAssignmentManager>(kGTClassAssignmentManager); }

    // The store's record of the listed objects and of those the managers add.
    Bytes Copy(std::vector<std::int32_t> ids)
    {
        auto file = CreateQNMemoryFile(0, 4096);
        CQNArch out(*file, false);
        if (!objects().CopyObjects(out, std::move(ids)))
            return {};
        return Bytes(file->GetBuffer(), file->GetBuffer() + file->Tell());
    }
    Bytes CopyItems(const std::vector<CGTTask*>& tasks)
    {
        std::vector<std::int32_t> ids;
        for (CGTTask* task : tasks)
            ids.push_back(task->GetItem()->GetID());
        return Copy(ids);
    }

    // The store's paste on its own.
    bool Paste(const Bytes& bytes, const Params& params = {})
    {
        CQNArch in(static_cast<const void*>(bytes.data()), bytes.size(), true);
        std::map<std::int32_t, std::int32_t> remap;
        return objects().PasteObjects(in, remap, params);
    }

    // The Gantt chart's paste: its undo update, its kernel update, the store's paste inside;
    // on failure the kernel update and then the undo update are cancelled.
    bool GanttPaste(const Bytes& bytes, const Params& params)
    {
        CQNUpdateBracket<CQNStateUndoManager> undoUpdate(undo);
        CQNUpdateBracket<CQNKernel> kernelUpdate(*kernel);
        if (!Paste(bytes, params)) {
            kernelUpdate.Cancel();
            undoUpdate.Cancel();
            return false;
        }
        kernelUpdate.End();
        return true;
    }
    static Params Under(const CGTTreeItem* parent, std::int32_t position)
    {
        return {{0u, static_cast<std::uint32_t>(parent->GetID())}, {1u, static_cast<std::uint32_t>(position)}};
    }

    void Forget()
    {
        undo.ClearAll();
        log.ids.clear();
        second.ids.clear();
    }
};
