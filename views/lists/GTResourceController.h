#pragma once
// The resource sheet: one row per resource of the workspace (number, name, type, cost, group,
// e-mail, note), every cell but the number editable, the type and cost through list editors
// built from the document's format manager. Its own rules on top of the common list
// (GTListController.h): a cost sorts by the standard cost, a confirmed change of the
// workspace properties refills every row and rebuilds the cost editor's unit list, and its
// batches leave the document's modified flag alone.
//
// CGTResourceViewData is the file's item 360, built as the project list's item 390.

#include "model/GTResource.h"
#include "views/lists/GTProjectController.h"

class CGTResourceDataManager;

class CGTResourceController final : public CGTTableListController<IGTResource, CGTResourceData> {
public:
    // The order of the column table (the .cpp file).
    enum EColumn : int { ColumnNum, ColumnName, ColumnType, ColumnCost, ColumnGroup, ColumnEMail, ColumnNote };

    // Registered with the document's undo manager (an update must be open); the rows are the
    // document's and must outlive the controller.
    CGTResourceController(CGTDocument* document, CGTResourceDataManager* resourceRows);

    bool OnNotify(CQNBroadcaster* sender, CQNNotification* notification) override;

protected:
    std::int32_t EventObjectID(CQNEventListener::Event& event) const override;
    bool IsListObject(std::int32_t objectId) const override;
    std::vector<std::int32_t> ModelObjectIds() const override;
    CQNInplaceEditBaseData* RowDataOf(std::int32_t objectId) const override;
    void FillCells(CQNGridControlRow& row, std::int32_t objectId) override;
    EGTViewKind FilterKind() const override { return GTViewResources; }
    int PopupKind() const override { return 2; }
    void PushPanes(const std::vector<std::int32_t>& ids, bool active) override;
    std::int32_t AddModelObject() override;
    void DeleteModelObjects(const std::vector<std::int32_t>& ids) override;
    void CollectCopyIds(std::int32_t objectId, std::vector<std::int32_t>& ids) const override;
    std::uint32_t ClipboardFormat() const override;

private:
    CGTResourceDataManager* m_resourceRows; // the document's
};

class CGTResourceViewData final : public CGTListViewData {
public:
    static constexpr std::uint32_t kItemID = 360;
    // Needs an open update of the document's kernel.
    CGTResourceViewData(CGTDocument& document, CGTResourceDataManager& resourceRows);
    CGTResourceController* GetResourceController() const;
    std::uint32_t GetItemID() const override { return kItemID; }

protected:
    void AddOldFileRows() override;

private:
    CGTResourceDataManager& m_resourceRows;
};
