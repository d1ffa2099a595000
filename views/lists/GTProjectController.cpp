/*
 * Supplies the project side of the list grid: a column table gives each column its text, sort
 * value and cell editor, and the controller turns project events, selections and commands into
 * calls on the project manager. Model events come in as project ids, which the base class marks
 * and later resolves to rows through the lookups here. Going the other way, selected ids are
 * resolved to projects, root tree items and row styles for the dialog panes. The view data owns
 * the grid kernel and the controller, creates the kernel first and drops it last, and saves or
 * loads grid objects before the row map. Files from before the lists were stored get their rows
 * from the model after loading.
 */
#include "views/lists/GTProjectController.h"

#include "appdata/GTApplicationData.h"
#include "appdata/GTDialogControllers.h"
#include "appdata/GTProjectData.h"
#include "appdata/GTTexts.h"
#include "appdata/NBDialogFactory.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlRow.h"
#include "controls/grid/QNGridKernel.h"
#include "format/NBFormatManager.h"
#include "kernel/QNArch.h"
#include "kernel/QNSerializationManager.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTClassID.h"
#include "model/GTDocument.h"
#include "model/GTEvents.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"
#include "reports/GTRTexts.h"
#include "views/gantt/GTGanttController.h"
#include "views/gantt/GTGanttViewManager.h"

namespace {

// Files with a lower version hold no list rows, so AfterSerialize has them built from the model.
constexpr std::int64_t kFirstListVersion = 10;

// Gives null when the document or its kernel is null, or when the registered manager object is of
// another class; callers treat that as an empty model.
IGTProjectManager* ProjectManagerOf(const CGTDocument* document)
{
    CQNKernel* kernel = document ? document->GetKernel() : nullptr;
    return kernel ? dynamic_cast<IGTProjectManager*>(kernel->GetObjectManager()->GetManagerObject(kGTClassProjectManager))
                  : nullptr;
}

// Walks depth first, so a parent's id always comes before those of its children. A root 5 with
// children 6 and 7, where 6 has a child 8, gives 5, 6, 8, 7. The item itself must not be null;
// null children are skipped.
void CollectSubtreeIds(const IGTTreeItem* item, std::vector<std::int32_t>& ids)
{
    ids.push_back(item->GetID());
    for (std::int32_t i = 0; i < item->GetChildCount(); ++i)
        if (const IGTTreeItem* child = item->GetChild(i))
            CollectSubtreeIds(child, ids);
}

using P = CGTProjectData;

// One row per column, in the order of CGTProjectController::EColumn.
const CGTProjectController::ColumnRow kProjectColumns[] = {
    {GTText::ProjectGridColumnNum, 40, 2, nullptr, nullptr, nullptr, true},
    {GTText::ProjectGridColumnName, 200, 1, [](const IGTProject& p, CNBFormatManager*) { return p.GetName(); },
     nullptr,
     [](CQNSubstrateInplaceEdit* g, INBFormatManager*) -> std::unique_ptr<CNBInplaceEditBase> {
         return MakeProjectNameEditor(g, &P::GetName, &P::SetName);
     },
     false},
    {GTText::ProjectGridColumnStartDate, 100, 3,
     [](const IGTProject& p, CNBFormatManager* f) { return f ? f->FormatDate(p.GetStart()) : std::u16string(); },
     [](const P& r) { return r.GetStart(); },
     [](CQNSubstrateInplaceEdit* g, INBFormatManager*) -> std::unique_ptr<CNBInplaceEditBase> {
         return MakeProjectTimeEditor(g, &P::GetStart, &P::SetStart);
     },
     false},
    {GTText::ProjectGridColumnCompany, 150, 1, [](const IGTProject& p, CNBFormatManager*) { return p.GetCompany(); },
     nullptr,
     [](CQNSubstrateInplaceEdit* g, INBFormatManager*) -> std::unique_ptr<CNBInplaceEditBase> {
         return MakeProjectNameEditor(g, &P::GetCompany, &P::SetCompany);
     },
     false},
    {GTText::ProjectGridColumnAuthor, 150, 1, [](const IGTProject& p, CNBFormatManager*) { return p.GetAuthor(); },
     nullptr,
     [](CQNSubstrateInplaceEdit* g, INBFormatManager*) -> std::unique_ptr<CNBInplaceEditBase> {
         return MakeProjectNameEditor(g, &P::GetAuthor, &P::SetAuthor);
     },
     false},
};

// Ties the table to the column enum: the table has five rows, so ColumnAuthor must be 4. A column
// added in only one of the two places stops the build instead of shifting texts into the wrong
// cells.
static_assert(std::size(kProjectColumns) == CGTProjectController::ColumnAuthor + 1);

} // namespace

// The five update events share one mark bit, so a project whose name and start date change in the
// same batch is refilled once. An event not listed here has no mark bit to set. Both pointers are
// borrowed.
CGTProjectController::CGTProjectController(CGTDocument* document, CGTProjectDataManager* projectRows,
                                           CGTGanttViewManager* ganttViews)
    : CGTTableListController(document, kProjectColumns,
                        {{CGTEventProjectAdd::kID, kAdded},
                         {CGTEventProjectDel::kID, kDeleted},
                         {CGTEventProjectUpdate::kID, kChanged},
                         {CGTEventProjectUpdateStartDate::kID, kChanged},
                         {CGTEventProjectUpdateName::kID, kChanged},
                         {CGTEventProjectUpdateAutor::kID, kChanged},
                         {CGTEventProjectUpdateCompany::kID, kChanged}}),
      m_projectRows(projectRows), m_ganttViews(ganttViews)
{
}

// A delete event carries the id itself, so no project object is needed for it. The other cast is
// unchecked: any further event id added to the constructor's list must belong to a class derived
// from CGTEventProject.
std::int32_t CGTProjectController::EventObjectID(CQNEventListener::Event& event) const
{
    if (auto* deleted = dynamic_cast<CGTEventProjectDel*>(&event))
        return deleted->GetProjectID();
    CGTProject* project = static_cast<CGTEventProject&>(event).GetProject();
    return project ? project->GetID() : 0;
}

// An id can still resolve to a project flagged as deleted, so finding the object is not enough. An
// id of another kind of object fails the cast and gives false.
bool CGTProjectController::IsListObject(std::int32_t objectId) const
{
    auto* project = dynamic_cast<IGTProject*>(FindModelObject(objectId));
    return project && !project->IsDeleted();
}

std::vector<std::int32_t> CGTProjectController::ModelObjectIds() const
{
    std::vector<std::int32_t> ids;
    if (IGTProjectManager* projects = ProjectManagerOf(m_document))
        for (IteratorT<IGTProject> it = projects->GetProjects(); !it.IsEnd(); it.Next())
            ids.push_back(it.GetCurrent()->GetID());
    return ids;
}

CQNInplaceEditBaseData* CGTProjectController::RowDataOf(std::int32_t objectId) const
{
    auto* project = dynamic_cast<IGTProject*>(FindModelObject(objectId));
    return m_projectRows ? m_projectRows->GetProjectData(project) : nullptr;
}

// The project, note and line panes are set from the ids whatever the active flag says, so it is an
// empty list that empties them.
void CGTProjectController::PushPanes(const std::vector<std::int32_t>& ids, bool active)
{
    CGTApplicationData* app = GetApplicationData();
    if (!app || !m_document)
        return;
    std::vector<IGTProject*> projects;
    std::vector<IGTTreeItem*> items;
    std::vector<IQNStyleContainer*> rows;
    for (std::int32_t id : ids) {
        auto* project = dynamic_cast<IGTProject*>(FindModelObject(id));
        // A project without a row object is left out of all three lists, so the panes never get a
        // project they could not edit through its row.
        if (!project || !RowDataOf(id))
            continue;
        projects.push_back(project);
        // A project may lack a root item or a grid row, so the three lists can differ in length
        // and must not be matched by index.
        if (IGTTreeItemManager* tree = project->GetTreeItemManager(); tree && tree->GetRootItem())
            items.push_back(tree->GetRootItem());
        if (CQNGridControlNode* node = NodeOf(id))
            if (CQNGridControlRow* row = node->GetRow())
                rows.push_back(&row->GetStyleContainer());
    }
    CNBDialogFactory& factory = app->GetDialogFactory();
    IQNKernel* kernel = m_document->GetKernel();
    if (auto* pane = factory.Get<IGTProjectDlgController>(GTDlgProjectPane))
        pane->SetSelection(projects, kernel);
    if (auto* pane = factory.Get<IGTNoteDlgController>(GTDlgNotePane))
        pane->SetSelection(items, kernel);
    if (auto* pane = factory.Get<IGTLineDlgController>(GTDlgLineFormat))
        pane->SetSelection(m_document, rows);
    // The assignment pane gets an empty selection while this list is active, since projects are
    // not what it works on; on deactivation it is left as it is.
    if (active)
        if (auto* pane = factory.Get<IGTResourceAssignmentDlgController>(GTDlgResourceAssignment))
            pane->SetSelection({}, kernel, true, true);
}

// Returns 0, the same value as for an event without an object, when there is no manager or no
// project was made.
std::int32_t CGTProjectController::AddModelObject()
{
    IGTProjectManager* projects = ProjectManagerOf(m_document);
    IGTProject* project = projects ? projects->AddProject() : nullptr;
    return project ? project->GetID() : 0;
}

void CGTProjectController::DeleteModelObjects(const std::vector<std::int32_t>& ids)
{
    IGTProjectManager* projects = ProjectManagerOf(m_document);
    CQNStateUndoManager* undo = m_document ? m_document->GetStateUndoManager() : nullptr;
    if (!projects || !undo)
        return;
    // The macro joins the model deletions and the selection change into one undo step.
    undo->BeginMacro(u"Delete project");
    {
        // The inner block closes the update before the selection is cleared, so the deletions are
        // handled as one batch first.
        CQNUpdateBracket<CQNKernel> update(*m_document->GetKernel());
        // Each id is looked up again right before its deletion, so a repeated id, or one whose
        // project is already deleted, is skipped.
        for (std::int32_t id : ids)
            if (auto* project = dynamic_cast<IGTProject*>(FindModelObject(id)); project && !project->IsDeleted())
                projects->DeleteProject(project);
    }
    if (CQNGridControl* grid = GetGridControl())
        grid->ClearSelection();
    undo->EndMacro();
}

// The project's id comes first, then its tree from the root item down. A project without a root
// item adds just its own id, and an unknown id adds nothing.
void CGTProjectController::CollectCopyIds(std::int32_t objectId, std::vector<std::int32_t>& ids) const
{
    auto* project = dynamic_cast<IGTProject*>(FindModelObject(objectId));
    if (!project)
        return;
    ids.push_back(objectId);
    if (IGTTreeItemManager* tree = project->GetTreeItemManager(); tree && tree->GetRootItem())
        CollectSubtreeIds(tree->GetRootItem(), ids);
}

std::uint32_t CGTProjectController::ClipboardFormat() const
{
    return RegisterProjectClipboardFormat();
}

// A project for which the view manager has no chart controller is passed over.
void CGTProjectController::OnPasted(const std::vector<std::int32_t>& objectIds)
{
    if (m_ganttViews)
        for (std::int32_t id : objectIds)
            if (CGTGanttController* chart = m_ganttViews->GetController(id))
                chart->RebuildAllItems();
}

// Returns -1 unless exactly one grid row is selected and it leads to one project with a row
// object. The second check matters because a selected row need not yield an id.
std::int32_t CGTProjectController::GetSelectedProjectID() const
{
    CQNGridControl* grid = GetGridControl();
    std::vector<int> rows;
    if (!grid || !grid->GetSelectedRows(rows) || rows.size() != 1)
        return -1;
    const std::vector<std::int32_t> ids = GetSelectedIds();
    return ids.size() == 1 && RowDataOf(ids.front()) ? ids.front() : -1;
}

// Looks at the row count alone, so true does not promise that GetSelectedProjectID finds a
// project.
bool CGTProjectController::CanShowProject() const
{
    CQNGridControl* grid = GetGridControl();
    std::vector<int> rows;
    return grid && grid->GetSelectedRows(rows) && rows.size() == 1;
}

// ---------------------------------------------------------------------------------------
// The view data of the lists

CGTListViewData::CGTListViewData(CGTDocument& document, std::unique_ptr<CGTListController> controller)
    : m_document(document)
{
    // The grid kernel records into the document's own undo manager, which lets grid and model
    // changes share undo steps.
    m_gridKernel = std::make_unique<CQNGridKernel>(document.GetStateUndoManager());
    m_gridKernel->Init();
    m_controller = std::move(controller);
    m_controller->AttachGridKernel(m_gridKernel.get());
    m_controller->SetupView();
}

CGTListViewData::~CGTListViewData()
{
    Release();
}

// Can be called before the destructor; a second call finds both pointers empty and returns at
// once.
void CGTListViewData::Release()
{
    if (!m_controller && !m_gridKernel)
        return;
    // Taking the controller off its grid writes to the grid's objects, which go next anyway:
    // inside a cancelled update that records nothing.
    CQNStateUndoManager* undo = m_document.GetStateUndoManager();
    // An update is opened only when none is running and no macro is open. Otherwise the one in
    // progress belongs to a caller, and cancelling here must not touch it.
    const bool quiet = undo && undo->GetPhase() == CQNStateUndoManager::Phase::Idle && !undo->IsMacroOpen();
    if (quiet)
        undo->BeginUpdate(nullptr);
    // The controller borrows the grid kernel, so it has to go first.
    m_controller.reset();
    m_gridKernel.reset();
    if (quiet)
        undo->CancelUpdate();
}

void CGTListViewData::Serialize(CQNArch& archive)
{
    if (!m_controller || !m_gridKernel) {
        archive.SetFailure(EQNArchFailure::BadValue);
        return;
    }
    // Grid objects come before the row map, because the map refers to nodes by id and a load can
    // resolve those ids only once the nodes exist.
    if (!m_gridKernel->SerializeObjects(archive)) {
        archive.SetFailure(EQNArchFailure::BadValue);
        return;
    }
    m_controller->SerializeRows(archive);
}

void CGTListViewData::AfterSerialize(CQNArch& archive)
{
    if (!archive.IsLoading() || !m_controller || !m_gridKernel)
        return;
    const CQNSerializationManager* items = GetSerializationManager();
    // Version 9 counts as old and version 10 does not; a negative version is not taken as old
    // either.
    const bool old = items && items->GetFileVersion() >= 0 && items->GetFileVersion() < kFirstListVersion;
    // The row objects must exist before AfterLoad builds the grid rows and binds them.
    if (old)
        AddOldFileRows();
    m_gridKernel->GetObjectManager().GetIDRemap().clear();
    m_controller->AfterLoad(old);
}

// The base constructor already attaches and sets up the controller, before m_projectRows is bound,
// so the controller gets the parameter and not the member.
CGTProjectViewData::CGTProjectViewData(CGTDocument& document, CGTProjectDataManager& projectRows,
                                       CGTGanttViewManager* ganttViews)
    : CGTListViewData(document, std::make_unique<CGTProjectController>(&document, &projectRows, ganttViews)),
      m_projectRows(projectRows)
{
}

// The unchecked cast holds because the constructor hands the base a CGTProjectController.
CGTProjectController* CGTProjectViewData::GetProjectController() const
{
    return static_cast<CGTProjectController*>(GetController());
}

// Makes one row object per project in the manager's order; without a project manager nothing is
// added.
void CGTProjectViewData::AddOldFileRows()
{
    if (IGTProjectManager* projects = ProjectManagerOf(&m_document))
        for (IteratorT<IGTProject> it = projects->GetProjects(); !it.IsEnd(); it.Next())
            m_projectRows.AddRow(it.GetCurrent());
}
