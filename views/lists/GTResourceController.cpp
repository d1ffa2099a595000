/*
 * Runs the grid that lists the resources: a static column table gives the common table controller
 * the text, the sort value and the editor of a column, and the overrides supply what is particular
 * to resources. Model events come in through the id list of the constructor, EventObjectID turns
 * them into resource ids, and the other overrides look the resource up again by id instead of
 * holding pointers. Cell edits go through the document's CGTResourceData rows, not straight to the
 * model. The selection goes out to the dialog panes in PushPanes. The view data at the end pairs
 * the controller with its grid and gives the resources of an old file their rows.
 */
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

// Null when the document, its kernel or a manager of this type is missing. Callers treat that as a
// workspace without resources, so the result has to be tested before use.
IGTResourceManager* ResourceManagerOf(const CGTDocument* document)
{
    CQNKernel* kernel = document ? document->GetKernel() : nullptr;
    return kernel ? dynamic_cast<IGTResourceManager*>(
                        kernel->GetObjectManager()->GetManagerObject(kGTClassResourceManager))
                  : nullptr;
}

using R = CGTResourceData;

// One row per column, in the order of CGTResourceController::EColumn. The texts are written
// only with a format manager (see FillCells).
const CGTResourceController::ColumnRow kResourceColumns[] = {
    {GTText::ResourceGridColumnNum, 40, 2, nullptr, nullptr, nullptr, true},
    {GTText::ResourceGridColumnName, 200, 1, [](const IGTResource& r, CNBFormatManager*) { return r.GetName(); },
     nullptr,
     [](CQNSubstrateInplaceEdit* g, INBFormatManager*) -> std::unique_ptr<CNBInplaceEditBase> {
         // The same editor serves name, group, e-mail and note; only the getter and setter differ.
         // It takes no format manager, unlike the type and cost editors.
         return MakeResourceNameEditor(g, &R::GetName, &R::SetName);
     },
     false},
    {GTText::ResourceGridColumnType, 100, 3,
     [](const IGTResource& r, CNBFormatManager* f) { return f->FormatResourceType(r.GetType()); }, nullptr,
     [](CQNSubstrateInplaceEdit* g, INBFormatManager* f) -> std::unique_ptr<CNBInplaceEditBase> {
         return MakeResourceTypeEditor(g, &R::GetType, &R::SetType, f);
     },
     false},
    {GTText::ResourceGridColumnCost, 100, 3,
     [](const IGTResource& r, CNBFormatManager* f) {
         // A material's cost is written as a plain amount, that of any other type as a rate in the
         // resource's own cost unit. A change of type therefore changes this text even when the
         // number stays the same.
         const double cost = r.GetStandardCost();
         return r.GetType() == GTResourceMaterial ? f->FormatCost(cost)
                                                  : f->FormatCostRate(cost, r.GetStandardCostUnit());
     },
     [](const R& row) { return row.GetResource().GetStandardCost(); },
     [](CQNSubstrateInplaceEdit* g, INBFormatManager* f) -> std::unique_ptr<CNBInplaceEditBase> {
         // Editing uses the row's GetCost and SetCost, while the text and the sort value read the
         // standard cost of the model. Whoever changes one of the three has to keep the others in
         // step.
         return MakeResourceCostEditor(g, &R::GetCost, &R::SetCost, f);
     },
     false},
    {GTText::ResourceGridColumnGroup, 200, 1, [](const IGTResource& r, CNBFormatManager*) { return r.GetGroup(); },
     nullptr,
     [](CQNSubstrateInplaceEdit* g, INBFormatManager*) -> std::unique_ptr<CNBInplaceEditBase> {
         return MakeResourceNameEditor(g, &R::GetGroup, &R::SetGroup);
     },
     false},
    {GTText::ResourceGridColumnEMail, 200, 1, [](const IGTResource& r, CNBFormatManager*) { return r.GetEMail(); },
     nullptr,
     [](CQNSubstrateInplaceEdit* g, INBFormatManager*) -> std::unique_ptr<CNBInplaceEditBase> {
         return MakeResourceNameEditor(g, &R::GetEMail, &R::SetEMail);
     },
     false},
    {GTText::ResourceGridColumnNote, 200, 1, [](const IGTResource& r, CNBFormatManager*) { return r.GetNote(); },
     nullptr,
     [](CQNSubstrateInplaceEdit* g, INBFormatManager*) -> std::unique_ptr<CNBInplaceEditBase> {
         return MakeResourceNameEditor(g, &R::GetNote, &R::SetNote);
     },
     false},
};

// ColumnNote is 6, so the table must have seven entries. This catches a missing or surplus entry
// but not two swapped ones; their order has to be kept equal to the enum by hand.
static_assert(std::size(kResourceColumns) == CGTResourceController::ColumnNote + 1);

} // namespace

// Pairs the id of a resource event with the change value the common controller gets for it; 8, 16
// and 32 are single bits and so distinct from one another. The column table is a constant of this
// file and outlives any controller that refers to it.
CGTResourceController::CGTResourceController(CGTDocument* document, CGTResourceDataManager* resourceRows)
    : CGTTableListController(document, kResourceColumns,
                        {{CGTEventResourceAdd::kID, kAdded},
                         {CGTEventResourceDel::kID, kDeleted},
                         {CGTEventResourceUpdate::kID, kChanged},
                         {CGTEventResourceUpdateStdCost::kID, 8},
                         {CGTEventResourceUpdateType::kID, 16},
                         {CGTEventResourceUpdateCostAccrual::kID, 32}}),
      m_resourceRows(resourceRows)
{
}

// The cast is unchecked: an event id added to the constructor's list must belong to a class
// derived from CGTEventResource. An event without a resource gives 0.
std::int32_t CGTResourceController::EventObjectID(CQNEventListener::Event& event) const
{
    CGTResource* resource = static_cast<CGTEventResource&>(event).GetResource();
    return resource ? resource->GetID() : 0;
}

// Being found by id is not enough, since a resource marked deleted can still turn up in the
// lookup.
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

// PushPanes takes a null result as the reason to leave a resource out of the selection.
CQNInplaceEditBaseData* CGTResourceController::RowDataOf(std::int32_t objectId) const
{
    auto* resource = dynamic_cast<IGTResource*>(FindModelObject(objectId));
    return m_resourceRows ? m_resourceRows->GetResourceData(resource) : nullptr;
}

void CGTResourceController::FillCells(CQNGridControlRow& row, std::int32_t objectId)
{
    // The type and cost texts need the format manager: without one the row is left as it is.
    if (Formats())
        CGTTableListController::FillCells(row, objectId);
}

void CGTResourceController::PushPanes(const std::vector<std::int32_t>& ids, bool active)
{
    CGTApplicationData* app = GetApplicationData();
    if (!app || !m_document)
        return;
    // The two lists are not parallel: a resource whose node has no grid row enters the first but
    // not the second, so they must not be paired by index.
    std::vector<IGTResource*> resources;
    std::vector<IQNStyleContainer*> rows;
    for (std::int32_t id : ids) {
        auto* resource = dynamic_cast<IGTResource*>(FindModelObject(id));
        if (!resource || !RowDataOf(id))
            continue;
        resources.push_back(resource);
        if (CQNGridControlNode* node = NodeOf(id))
            if (CQNGridControlRow* row = node->GetRow())
                rows.push_back(&row->GetStyleContainer());
    }
    CNBDialogFactory& factory = app->GetDialogFactory();
    IQNKernel* kernel = m_document->GetKernel();
    if (auto* pane = factory.Get<IGTResourcePaneDlgController>(GTDlgResourcePane))
        pane->SetSelection(resources, Formats());
    if (auto* pane = factory.Get<IGTNoteDlgController>(GTDlgNotePane))
        pane->SetResourceSelection(resources, kernel);
    if (auto* pane = factory.Get<IGTLineDlgController>(GTDlgLineFormat))
        pane->SetSelection(m_document, rows);
    // The net diagram pushes to this same pane when activated, so a list that is not active keeps
    // away from it.
    if (active)
        if (auto* pane = factory.Get<IGTResourceAssignmentDlgController>(GTDlgResourceAssignment))
            pane->SetSelection({}, kernel, true, true);
}

// A new resource starts as a worker. The result is 0 when there is no manager or nothing was
// added.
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
    // One bracket around the loop makes the deletions a single update. It stays open to the end of
    // the method, so the selection is cleared before the update closes.
    CQNUpdateBracket<CQNKernel> update(*m_document->GetKernel());
    for (std::int32_t id : ids)
        if (auto* resource = dynamic_cast<IGTResource*>(FindModelObject(id)); resource && !resource->IsDeleted())
            resources->DeleteResource(resource);
    if (CQNGridControl* grid = GetGridControl())
        grid->ClearSelection();
}

void CGTResourceController::CollectCopyIds(std::int32_t objectId, std::vector<std::int32_t>& ids) const
{
    // A resource brings nothing else along: copying 7 and 9 collects just these two ids, and a
    // deleted one adds none.
    if (IsListObject(objectId))
        ids.push_back(objectId);
}

std::uint32_t CGTResourceController::ClipboardFormat() const
{
    return RegisterResourceClipboardFormat();
}

bool CGTResourceController::OnNotify(CQNBroadcaster* sender, CQNNotification* notification)
{
    // The code may be read only after IsKindOf has confirmed the class, so the order of the two
    // tests matters. Other notifications go on to the common list.
    if (notification && notification->IsKindOf(&QN_CLASS_RECORD(CGTNotificationDocumentMessage)) &&
        static_cast<CQNNotificationMessage*>(notification)->GetCode() ==
            CGTNotificationDocumentMessage::kPropertiesChanged) {
        RefreshAllRows();
        // The currency or the cost layout may have changed.
        const GTCellEditorMap& editors = GetCellEditors();
        // The entry is missing when no cost editor has been made; then there is nothing to bring
        // up to date.
        if (const auto it = editors.find(ColumnCost); it != editors.end())
            it->second->SetFormatManager(Formats());
        return false;
    }
    return CGTListController::OnNotify(sender, notification);
}

// The controller is built as an argument of the base constructor, before the base has made the
// grid kernel, so its own constructor cannot rely on a grid.
CGTResourceViewData::CGTResourceViewData(CGTDocument& document, CGTResourceDataManager& resourceRows)
    : CGTListViewData(document, std::make_unique<CGTResourceController>(&document, &resourceRows)),
      m_resourceRows(resourceRows)
{
}

CGTResourceController* CGTResourceViewData::GetResourceController() const
{
    // The cast holds because the constructor above hands the base a CGTResourceController and the
    // base keeps it in a private member.
    return static_cast<CGTResourceController*>(GetController());
}

void CGTResourceViewData::AddOldFileRows()
{
    if (IGTResourceManager* resources = ResourceManagerOf(&m_document))
        for (IteratorT<IGTResource> it = resources->GetResources(); !it.IsEnd(); it.Next())
            m_resourceRows.AddRow(it.GetCurrent());
}
