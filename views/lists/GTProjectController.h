#pragma once
// The project list: one row per project of the workspace (number, name, start date, company,
// author), the projects' Gantt charts one command away. The list's own rules on top of the
// common list (GTListController.h): its batches mark the document modified, Delete is one
// undo step named "Delete project", a copy takes each project's whole task tree, and a paste
// completes the pasted projects' Gantt charts in the same undo step.
//
// CGTProjectViewData is the file's item 390: it owns the controller and the list's grid
// kernel and stores the grid's objects followed by the project-to-row pairs.

#include "kernel/QNSerializationItem.h"
#include "model/GTProject.h"
#include "views/lists/GTListColumns.h"

#include <memory>

class CGTGanttViewManager;
class CGTProjectDataManager;

class CGTProjectController final : public CGTTableListController<IGTProject, CGTProjectData> {
public:
    // The order of the column table (the .cpp file).
    enum EColumn : int { ColumnNum, ColumnName, ColumnStart, ColumnCompany, ColumnAuthor };

    // Registered with the document's undo manager (an update must be open). The rows and the
    // Gantt views are the document's and must outlive the controller; ganttViews may be null.
    CGTProjectController(CGTDocument* document, CGTProjectDataManager* projectRows, CGTGanttViewManager* ganttViews);

    // The id of the one selected project, else -1.
    std::int32_t GetSelectedProjectID() const;
    bool CanShowProject() const;

protected:
    std::int32_t EventObjectID(CQNEventListener::Event& event) const override;
    bool IsListObject(std::int32_t objectId) const override;
    std::vector<std::int32_t> ModelObjectIds() const override;
    CQNInplaceEditBaseData* RowDataOf(std::int32_t objectId) const override;
    EGTViewKind FilterKind() const override { return GTViewProjects; }
    int PopupKind() const override { return 1; }
    void PushPanes(const std::vector<std::int32_t>& ids, bool active) override;
    std::int32_t AddModelObject() override;
    void DeleteModelObjects(const std::vector<std::int32_t>& ids) override;
    void CollectCopyIds(std::int32_t objectId, std::vector<std::int32_t>& ids) const override;
    std::uint32_t ClipboardFormat() const override;
    void OnPasted(const std::vector<std::int32_t>& objectIds) override;
    bool MarksModified() const override { return true; }

private:
    CGTProjectDataManager* m_projectRows;  // the document's
    CGTGanttViewManager* m_ganttViews;     // the document's, may be null
};

// The list's view: its controller over its own grid kernel, as long as the document lives.
// Release lets both go before the document's undo manager, which tracks them.
class CGTListViewData : public IQNSerializationItem {
public:
    ~CGTListViewData() override;
    CGTListController* GetController() const { return m_controller.get(); }
    CQNGridKernel* GetGridKernel() const { return m_gridKernel.get(); }
    void Release();

    void Serialize(CQNArch& archive) override;
    // Loading: an old file's objects get their rows first.
    void AfterSerialize(CQNArch& archive) override;

protected:
    // Makes the grid kernel on the document's undo manager and attaches the controller.
    CGTListViewData(CGTDocument& document, std::unique_ptr<CGTListController> controller);
    virtual void AddOldFileRows() = 0;

    CGTDocument& m_document;

private:
    // The controller goes before the grid it listens to.
    std::unique_ptr<CQNGridKernel> m_gridKernel;
    std::unique_ptr<CGTListController> m_controller;
};

class CGTProjectViewData final : public CGTListViewData {
public:
    static constexpr std::uint32_t kItemID = 390;
    // Needs an open update of the document's kernel.
    CGTProjectViewData(CGTDocument& document, CGTProjectDataManager& projectRows, CGTGanttViewManager* ganttViews);
    CGTProjectController* GetProjectController() const;
    std::uint32_t GetItemID() const override { return kItemID; }

protected:
    void AddOldFileRows() override;

private:
    CGTProjectDataManager& m_projectRows;
};
