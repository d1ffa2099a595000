#include "views/lists/GTResourceController.h"

#include "appdata/GTApplicationData.h"
#include "appdata/GTDialogControllers.h"
#include "appdata/GTResourceData.h"
#include "appdata/GTTexts.h"
#include "appdata/NBDialogFactory.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlNode.h"
#include "controls/grid/QNGridControlRow.h"
#include "format/NBFormatManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTClassID.h"
#include "model/GTDocument.h"
#include "model/GTEvents.h"
#include "model/GTNotificationDocumentMessage.h"
#include "model/GTResource.h"
#include "model/GTResourceManager.h"

namespace {

IGTResourceManager* ResourceManagerOf(const CGTDocument* document)
{
    CQNKernel* kernel = document ? document->GetKernel() : nullptr;
    return kernel ? dynamic_cast<IGTResourceManager*>(
                        kernel->GetObjectManager()->GetManagerObject(kGTClassResourceManager))
                  : nullptr;
}

std::vector<CGTListController::Column> ResourceColumns()
{
    return {
        {40, 2, GTText::ResourceGridColumnNum.Text()},   {200, 1, GTText::ResourceGridColumnName.Text()},
        {100, 3, GTText::ResourceGridColumnType.Text()}, {100, 3, GTText::ResourceGridColumnCost.Text()},
        {200, 1, GTText::ResourceGridColumnGroup.Text()}, {200, 1, GTText::ResourceGridColumnEMail.Text()},
        {200, 1, GTText::ResourceGridColumnNote.Text()},
    };
}

} // namespace

CGTResourceController::CGTResourceController(CGTDocument* document, CGTResourceDataManager* resourceRows)
    : CGTListController(document, ResourceColumns(),
                        {{CGTEventResourceAdd::kID, kAdded},
                         {CGTEventResourceDel::kID, kDeleted},
                         {CGTEventResourceUpdate::kID, kChanged},
                         {CGTEventResourceUpdateStdCost::kID, 8},
                         {CGTEventResourceUpdateType::kID, 16},
                         {CGTEventResourceUpdateCostAccrual::kID, 32}}),
      m_resourceRows(resourceRows)
{
}

std::int32_t CGTResourceController::EventObjectID(CQNEventListener::Event& event) const
{
    CGTResource* resource = static_cast<CGTEventResource&>(event).GetResource();
    return resource ? resource->GetID() : 0;
}

bool CGTResourceController::IsListObject(std::int32_t objectId) const
{
    auto* resource = dynamic_cast<IGTResource*>(FindModelObject(objectId));
    return resource && !resource->IsDeleted();
}

std::vector<std::int32_t> CGTResourceController::ModelObjectIds() const
{
    std::vector<std::int32_t> ids;
    if (IGTResourceManager* resources = ResourceManagerOf(m_document))
        for (IteratorT<IGTResource> it = resources->GetResources(); !it.IsEnd(); it.Next())
            ids.push_back(it.GetCurrent()->GetID());
    return ids;
}

CQNInplaceEditBaseData* CGTResourceController::RowDataOf(std::int32_t objectId) const
{
    auto* resource = dynamic_cast<IGTResource*>(FindModelObject(objectId));
    return m_resourceRows ? m_resourceRows->GetResourceData(resource) : nullptr;
}

void CGTResourceController::FillCells(CQNGridControlRow& row, std::int32_t objectId)
{
    auto* resource = dynamic_cast<IGTResource*>(FindModelObject(objectId));
    CNBFormatManager* formats = Formats();
    if (!resource || !formats)
        return;
    const double cost = resource->GetStandardCost();
    SetCellText(row, ColumnName, resource->GetName());
    SetCellText(row, ColumnType, formats->FormatResourceType(resource->GetType()));
    SetCellText(row, ColumnCost, resource->GetType() == GTResourceMaterial
                                     ? formats->FormatCost(cost)
                                     : formats->FormatCostRate(cost, resource->GetStandardCostUnit()));
    SetCellText(row, ColumnGroup, resource->GetGroup());
    SetCellText(row, ColumnEMail, resource->GetEMail());
    SetCellText(row, ColumnNote, resource->GetNote());
}

GTCellEditorMap CGTResourceController::MakeEditors(CQNGridControl& grid)
{
    using R = CGTResourceData;
    GTCellEditorMap editors;
    editors[ColumnName] = MakeResourceNameEditor(&grid, &R::GetName, &R::SetName);
    editors[ColumnType] = MakeResourceTypeEditor(&grid, &R::GetType, &R::SetType, Formats());
    editors[ColumnCost] = MakeResourceCostEditor(&grid, &R::GetCost, &R::SetCost, Formats());
    editors[ColumnGroup] = MakeResourceNameEditor(&grid, &R::GetGroup, &R::SetGroup);
    editors[ColumnEMail] = MakeResourceNameEditor(&grid, &R::GetEMail, &R::SetEMail);
    editors[ColumnNote] = MakeResourceNameEditor(&grid, &R::GetNote, &R::SetNote);
    return editors;
}

bool CGTResourceController::SortValue(const CQNGridControlRow& row, int column, double& value) const
{
    const auto* data = dynamic_cast<const CGTResourceData*>(row.GetDataObject());
    if (column != ColumnCost || !data)
        return false;
    value = data->GetResource().GetStandardCost();
    return true;
}

void CGTResourceController::PushPanes(const std::vector<std::int32_t>& ids, bool active)
{
    CGTApplicationData* app = GetApplicationData();
    if (!app || !m_document)
        return;
    std::vector<IGTResource*> resources;
    std::vector<IQNStyleContainer*> rows;
    for (std::int32_t id : ids) {
        auto* resource = dynamic_cast<IGTResource*>(FindModelObject(id));
        if (!resource || !RowDataOf(id))
            continue;
        resources.push_back(resource);
        if (CQNGridControlNode* node = NodeOf(id))
            if (auto* holder = dynamic_cast<IQNStyleContainer*>(node->GetRow()))
                rows.push_back(holder);
    }
    CNBDialogFactory& factory = app->GetDialogFactory();
    IQNKernel* kernel = m_document->GetKernel();
    if (auto* pane = factory.Get<IGTResourcePaneDlgController>(GTDlgResourcePane))
        pane->SetSelection(resources, Formats());
    if (auto* pane = factory.Get<IGTNoteDlgController>(GTDlgNotePane))
        pane->SetResourceSelection(resources, kernel);
    if (auto* pane = factory.Get<IGTLineDlgController>(GTDlgLineFormat))
        pane->SetSelection(m_document, rows);
    if (active)
        if (auto* pane = factory.Get<IGTResourceAssignmentDlgController>(GTDlgResourceAssignment))
            pane->SetSelection({}, kernel, true, true);
}

std::int32_t CGTResourceController::AddModelObject()
{
    IGTResourceManager* resources = ResourceManagerOf(m_document);
    IGTResource* resource = resources ? resources->AddResource(GTResourceWorker, true) : nullptr;
    return resource ? resource->GetID() : 0;
}

void CGTResourceController::DeleteModelObjects(const std::vector<std::int32_t>& ids)
{
    IGTResourceManager* resources = ResourceManagerOf(m_document);
    if (!resources)
        return;
    CQNUpdateBracket<CQNKernel> update(*m_document->GetKernel());
    for (std::int32_t id : ids)
        if (auto* resource = dynamic_cast<IGTResource*>(FindModelObject(id)); resource && !resource->IsDeleted())
            resources->DeleteResource(resource);
    if (CQNGridControl* grid = GetGridControl())
        grid->ClearSelection();
}

void CGTResourceController::CollectCopyIds(std::int32_t objectId, std::vector<std::int32_t>& ids) const
{
    if (IsListObject(objectId))
        ids.push_back(objectId);
}

std::uint32_t CGTResourceController::ClipboardFormat() const
{
    return RegisterResourceClipboardFormat();
}

bool CGTResourceController::OnNotify(CQNBroadcaster* sender, CQNNotification* notification)
{
    if (notification && notification->IsKindOf(&QN_CLASS_RECORD(CGTNotificationDocumentMessage)) &&
        static_cast<CQNNotificationMessage*>(notification)->GetCode() ==
            CGTNotificationDocumentMessage::kPropertiesChanged) {
        RefreshAllRows();
        // The currency or the cost layout may have changed.
        const GTCellEditorMap& editors = GetCellEditors();
        if (const auto it = editors.find(ColumnCost); it != editors.end())
            it->second->SetFormatManager(Formats());
        return false;
    }
    return CGTListController::OnNotify(sender, notification);
}

CGTResourceViewData::CGTResourceViewData(CGTDocument& document, CGTResourceDataManager& resourceRows)
    : CGTListViewData(document, std::make_unique<CGTResourceController>(&document, &resourceRows)),
      m_resourceRows(resourceRows)
{
}

CGTResourceController* CGTResourceViewData::GetResourceController() const
{
    return static_cast<CGTResourceController*>(GetController());
}

void CGTResourceViewData::AddOldFileRows()
{
    if (IGTResourceManager* resources = ResourceManagerOf(&m_document))
        for (IteratorT<IGTResource> it = resources->GetResources(); !it.IsEnd(); it.Next())
            m_resourceRows.AddRow(it.GetCurrent());
}
