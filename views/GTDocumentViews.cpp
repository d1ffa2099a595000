/*
 * Builds the view items of one document and forwards the document's view steps to them.
 * RegisterItems fills the pointers once; before that they are null, so the later steps test them
 * and do nothing. Items made through Add are owned by m_items, while the row managers and Gantt
 * views are observed only. ReleaseViews lets go of the views but keeps the items.
 */
#include "views/GTDocumentViews.h"

#include "appdata/GTProjectData.h"
#include "appdata/GTResourceData.h"
#include "appdata/GTTaskData.h"
#include "appdata/GTTimeScaleManager.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridKernel.h"
#include "kernel/QNAssert.h"
#include "kernel/QNUpdateBracket.h"
#include "views/gantt/GTGanttController.h"
#include "views/gantt/GTGanttViewData.h"
#include "views/gantt/GTGanttViewManager.h"
#include "views/netdiagram/GTNetDiagramController.h"
#include "views/lists/GTProjectController.h"
#include "views/lists/GTResourceController.h"

// Defined here because the header only forward declares CGTNetDiagramViewData, and the unique_ptr
// holding it needs the complete type.
CGTDocumentViews::CGTDocumentViews() = default;

// Each item leaves the file's manager as it goes.
CGTDocumentViews::~CGTDocumentViews() = default;

void CGTDocumentViews::RegisterItems(CGTDocument& document, CQNSerializationManager& manager)
{
    // A second call would register the items twice; a document without a kernel has nothing to
    // build them on.
    if (!QN_ASSERT(m_items.empty()) || !QN_ASSERT(document.GetKernel()))
        return;
    CQNKernel& kernel = *document.GetKernel();
    m_timeScales = Add<CGTTimeScaleManager>(manager, kernel);
    m_printing = Add<CGTPrintingProperties>(manager, &document);
    // The rows come before their users: the Gantt views take the task and project rows by
    // reference, and the two lists below take theirs.
    m_taskRows = &RegisterTaskRows(kernel, manager);
    m_resourceRows = &RegisterResourceRows(kernel, manager);
    m_projectRows = &RegisterProjectRows(kernel, manager);
    m_ganttViews = &RegisterGanttViews(document, *m_taskRows, *m_projectRows, manager);
    {
        CQNUpdateBracket<CQNKernel> update(kernel); // the controllers join the undo manager
        m_resourceSheet = Add<CGTResourceViewData>(manager, document, *m_resourceRows);
        m_projectList = Add<CGTProjectViewData>(manager, document, *m_projectRows, m_ganttViews);
    }
    // Kept outside m_items, since it is not registered with the file.
    m_netDiagram = std::make_unique<CGTNetDiagramViewData>(document);
}

void CGTDocumentViews::CancelInplaceEdits()
{
    // Each link of the chain may be missing: the list before RegisterItems, its controller or grid
    // while no view is shown.
    auto cancel = [](CGTListViewData* list) {
        if (CGTListController* controller = list ? list->GetController() : nullptr)
            if (CQNGridControl* grid = controller->GetGridControl())
                grid->CancelInplaceEdit();
    };
    cancel(m_resourceSheet);
    if (m_ganttViews)
        m_ganttViews->ForEachView([](std::int32_t, CGTGanttViewData& view) {
            if (CQNGridControl* grid = view.GetGridKernel()->GetGridControl())
                grid->CancelInplaceEdit();
        });
    cancel(m_projectList);
}

void CGTDocumentViews::RebuildAll()
{
    // The casts give both pointers the common base type that the braced list needs.
    for (CGTListViewData* list : {static_cast<CGTListViewData*>(m_resourceSheet), static_cast<CGTListViewData*>(m_projectList)})
        if (CGTListController* controller = list ? list->GetController() : nullptr)
            controller->RebuildRows();
    if (m_ganttViews)
        m_ganttViews->ForEachView([](std::int32_t, CGTGanttViewData& view) { view.GetController()->RebuildAllItems(); });
}

void CGTDocumentViews::CreateProjectViews(std::int32_t projectId)
{
    if (m_ganttViews)
        m_ganttViews->GetOrCreateViewData(projectId);
}

bool CGTDocumentViews::DropProjectViews(std::int32_t projectId)
{
    return m_ganttViews && m_ganttViews->RemoveViewData(projectId);
}

void CGTDocumentViews::ReleaseViews()
{
    // The project list was given the Gantt views when it was made, so it lets go first and they go
    // last.
    if (m_projectList)
        m_projectList->Release();
    if (m_resourceSheet)
        m_resourceSheet->Release();
    m_netDiagram.reset();
    if (m_ganttViews)
        m_ganttViews->ReleaseViews();
}
