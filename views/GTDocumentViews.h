#pragma once
// The view side of one workspace document: it makes and owns the view items of the native
// file and answers the document's view steps (in-place edits, rebuilds, per-project views).
//
// Life: the shell makes one per document and installs it (CGTDocument::SetViews) before
// CreateContent, which calls RegisterItems once; it outlives the document's content or is
// taken out with SetViews(nullptr) first. Items are made in the order 90, 150, 240, 270, 300,
// 330, 360, 390: each is one line of RegisterItems.

#include "appdata/GTPrintingProperties.h"
#include "kernel/QNSerializationManager.h"
#include "model/GTDocument.h"

#include <memory>
#include <utility>
#include <vector>

class CGTGanttViewManager;
class CGTNetDiagramViewData;
class CGTProjectDataManager;
class CGTProjectViewData;
class CGTResourceDataManager;
class CGTResourceViewData;
class CGTTaskDataManager;
class CGTTimeScaleManager;

class CGTDocumentViews final : public IGTDocumentViews {
public:
    CGTDocumentViews();
    ~CGTDocumentViews() override;

    void RegisterItems(CGTDocument& document, CQNSerializationManager& manager) override;
    // The resource sheet, the projects' Gantt views (item 330), then the project list.
    void CancelInplaceEdits() override;
    void RebuildAll() override;
    void CreateProjectViews(std::int32_t projectId) override;
    bool DropProjectViews(std::int32_t projectId) override;
    void ReleaseViews() override;
    // Item 150: the page settings, owned here.
    CGTPrintingProperties* GetPrintingProperties() override { return m_printing; }
    std::unique_ptr<IGTDocumentViews> CreateReaderViews() const override { return std::make_unique<CGTDocumentViews>(); }

    // Item 90: the time scales of old files, until the project rows take them over.
    CGTTimeScaleManager* GetTimeScaleManager() const { return m_timeScales; }
    // Items 240, 270, 300: owned by the document's undo manager, they live and stay in the file
    // as long as its content.
    CGTTaskDataManager* GetTaskRows() const { return m_taskRows; }
    CGTResourceDataManager* GetResourceRows() const { return m_resourceRows; }
    CGTProjectDataManager* GetProjectRows() const { return m_projectRows; }
    // Item 330: owned by the document's undo manager like the rows.
    CGTGanttViewManager* GetGanttViews() const { return m_ganttViews; }
    // Items 360 and 390: the resource sheet and the project list, owned here.
    CGTResourceViewData* GetResourceSheet() const { return m_resourceSheet; }
    CGTProjectViewData* GetProjectList() const { return m_projectList; }
    // The network diagram (no item of the file: it is laid out from the model).
    CGTNetDiagramViewData* GetNetDiagram() const { return m_netDiagram.get(); }

private:
    // Makes an item, keeps it and registers it with the file.
    template <class TItem, class... TArgs>
    TItem* Add(CQNSerializationManager& manager, TArgs&&... args)
    {
        auto item = std::make_unique<TItem>(std::forward<TArgs>(args)...);
        TItem* observed = item.get();
        manager.AddItem(*observed);
        m_items.push_back(std::move(item));
        return observed;
    }

    std::vector<std::unique_ptr<IQNSerializationItem>> m_items; // in order of making
    CGTTimeScaleManager* m_timeScales = nullptr;
    CGTPrintingProperties* m_printing = nullptr;
    CGTTaskDataManager* m_taskRows = nullptr;
    CGTResourceDataManager* m_resourceRows = nullptr;
    CGTProjectDataManager* m_projectRows = nullptr;
    CGTGanttViewManager* m_ganttViews = nullptr;
    CGTResourceViewData* m_resourceSheet = nullptr;
    CGTProjectViewData* m_projectList = nullptr;
    std::unique_ptr<CGTNetDiagramViewData> m_netDiagram;
};
