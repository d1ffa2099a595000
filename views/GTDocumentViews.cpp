#include "views/GTDocumentViews.h"

#include "appdata/GTProjectData.h"
#include "appdata/GTResourceData.h"
#include "appdata/GTTaskData.h"
#include "appdata/GTTimeScaleManager.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridKernel.h"
#include "kernel/QNAssert.h"
#include "views/GTGanttController.h"
#include "views/GTGanttViewData.h"
#include "views/GTGanttViewManager.h"
#include "views/GTNetDiagramController.h"

CGTDocumentViews::CGTDocumentViews() = default;

// Each item leaves the file's manager as it goes.
CGTDocumentViews::~CGTDocumentViews() = default;

void CGTDocumentViews::RegisterItems(CGTDocument& document, CQNSerializationManager& manager)
{
    if (!QN_ASSERT(m_items.empty()) || !QN_ASSERT(document.GetKernel()))
        return;
    CQNKernel& kernel = *document.GetKernel();
    m_timeScales = Add<CGTTimeScaleManager>(manager, kernel);
    m_printing = Add<CGTPrintingProperties>(manager, &document);
    m_taskRows = &RegisterTaskRows(kernel, manager);
    m_resourceRows = &RegisterResourceRows(kernel, manager);
    m_projectRows = &RegisterProjectRows(kernel, manager);
    m_ganttViews = &RegisterGanttViews(document, *m_taskRows, *m_projectRows, manager);
    m_netDiagram = std::make_unique<CGTNetDiagramViewData>(document);
}

void CGTDocumentViews::CancelInplaceEdits()
{
    if (m_ganttViews)
        m_ganttViews->ForEachView([](std::int32_t, CGTGanttViewData& view) {
            if (CQNGridControl* grid = view.GetGridKernel()->GetGridControl())
                grid->CancelInplaceEdit();
        });
}

void CGTDocumentViews::RebuildAll()
{
    if (m_ganttViews)
        m_ganttViews->ForEachView([](std::int32_t, CGTGanttViewData& view) { view.GetController()->RebuildAllItems(); });
}

void CGTDocumentViews::RebuildProject(std::int32_t projectId)
{
    if (CGTGanttController* controller = m_ganttViews ? m_ganttViews->GetController(projectId) : nullptr)
        controller->RebuildAllItems();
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
    m_netDiagram.reset();
    if (m_ganttViews)
        m_ganttViews->ReleaseViews();
}
