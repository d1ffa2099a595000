#pragma once
// The per-project Gantt views of a workspace, keyed by the project's object id, and item 330
// of the native file, which stores every view's grid, drawing and row state.
//
// Calls: the document's end of batch drops the views of deleted projects (RemoveViewData)
// and then makes those of added ones (GetOrCreateViewData); the document window shows a
// project's view in a frame (GetViewData); the imports rebuild a view's rows (GetController).
// The map is undoable state: undoing a project's addition or deletion takes its view out of
// the map or puts the same view back.
//
// Item 330: count (u32), then per view in ascending project id: project id (u32), the grid
// kernel's object table, the draw kernel's object table, the controller's row view state.
// A view whose stored project does not exist is read into throwaway kernels and left out;
// a failed load leaves none of the views it made. Files older than version 10 get new views
// with default columns for every project, whatever the item held.
//
// Ownership: the manager and its views are state-undo objects of the document's undo manager,
// which owns them (RegisterGanttViews). ReleaseViews deletes every view the manager made
// while the document still stands; the document calls it first when it closes.

#include "kernel/QNCowMap.h"
#include "kernel/QNSerializationItem.h"
#include "kernel/QNStateUndoObject.h"

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

class CGTDocument;
class CGTGanttController;
class CGTGanttViewData;
class CGTProjectDataManager;
class CGTTaskDataManager;
class CNBDrawKernel;
class CQNArch;
class CQNGridKernel;
class CQNSerializationManager;
class IGTProject;

struct CGTGanttViewManagerFields {
    CQNCowMap<std::int32_t, CGTGanttViewData*> views; // project id -> view
    bool operator==(const CGTGanttViewManagerFields&) const = default;
};
using CGTGanttViewManagerProp = CQNStateRecordT<CGTGanttViewManagerFields>;

class CGTGanttViewManager final : public IQNSerializationItem, public CQNStateUndoObject {
public:
    static constexpr std::uint32_t kItemID = 330;
    // The first format version whose item 330 is read as it stands.
    static constexpr std::int64_t kFirstStoredVersion = 10;

    // Registers with the document's undo manager (an update must be open). The row managers
    // must outlive the views.
    CGTGanttViewManager(CGTDocument& document, CGTTaskDataManager& taskRows, CGTProjectDataManager& projectRows);
    ~CGTGanttViewManager() override;

    CGTGanttViewData* GetOrCreateViewData(std::int32_t projectId);
    CGTGanttViewData* GetViewData(std::int32_t projectId) const;
    // Marks the view deleted (its frame is told) and drops it from the map; false when the
    // project had none.
    bool RemoveViewData(std::int32_t projectId);
    CGTGanttController* GetController(std::int32_t projectId) const;
    CQNGridKernel* GetGridKernel(std::int32_t projectId) const;
    CNBDrawKernel* GetDrawKernel(std::int32_t projectId) const;
    // Calls visit(projectId, view) in ascending project id.
    void ForEachView(const std::function<void(std::int32_t, CGTGanttViewData&)>& visit) const;
    std::size_t GetViewCount() const;

    // Deletes every view this manager made that still exists (those in the undo history
    // too) and empties the map; nothing can be undone into them afterwards.
    void ReleaseViews();
    // A view data going away.
    void Forget(CGTGanttViewData* view) { m_made.erase(view); }

    void Serialize(CQNArch& archive) override;
    void AfterSerialize(CQNArch& archive) override;
    void OnSerializeFailed(CQNArch& archive) override;
    std::uint32_t GetItemID() const override { return kItemID; }

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CGTGanttViewManagerProp>();
    }

private:
    // A new view: controller, both kernels, attached; with setUp the columns and header are
    // made, with project the controller shows it.
    CGTGanttViewData* MakeView(bool setUp, IGTProject* project);
    IGTProject* FindProject(std::int32_t id, bool stored) const;
    void DropAll();
    void Load(CQNArch& archive);
    // The stores of a view that has no project: read and thrown away.
    static void SkipView(CQNArch& archive);

    CGTDocument& m_document;
    CGTTaskDataManager& m_taskRows;
    CGTProjectDataManager& m_projectRows;
    std::set<CGTGanttViewData*> m_made;   // every live view this manager made
    std::vector<CGTGanttViewData*> m_loaded; // made by the load under way
    std::set<CGTGanttViewData*> m_rebuild;   // loaded views whose row state did not resolve
};

// Makes the Gantt view manager of a document (its undo manager owns it) and registers it as
// item 330.
CGTGanttViewManager& RegisterGanttViews(CGTDocument& document, CGTTaskDataManager& taskRows,
                                        CGTProjectDataManager& projectRows, CQNSerializationManager& items);
