#include "views/gantt/GTGanttViewData.h"

#include "controls/grid/QNGridKernel.h"
#include "kernel/QNStateUndoManager.h"
#include "views/gantt/GTGanttController.h"
#include "views/gantt/GTGanttViewManager.h"
#include "views/drawings/NBDrawKernel.h"

CGTGanttViewData::CGTGanttViewData(CQNStateUndoManager& undo, CGTGanttViewManager* manager)
    : CQNStateUndoObject(&undo), m_manager(manager)
{
}

CGTGanttViewData::~CGTGanttViewData()
{
    if (m_manager)
        m_manager->Forget(this);
    // Taking the controller off its grid writes to the grid's objects, which go next anyway:
    // inside a cancelled update that records nothing, and nothing the history still holds is
    // deleted from under this destructor.
    CQNStateUndoManager* undo = GetUndoManager();
    const bool quiet = undo && undo->GetPhase() == CQNStateUndoManager::Phase::Idle && !undo->IsMacroOpen();
    if (quiet)
        undo->BeginUpdate(nullptr);
    m_controller.reset();
    m_gridKernel.reset();
    m_drawKernel.reset();
    if (quiet)
        undo->CancelUpdate();
}

void CGTGanttViewData::Adopt(std::unique_ptr<CGTGanttController> controller, std::unique_ptr<CQNGridKernel> gridKernel,
                             std::unique_ptr<CNBDrawKernel> drawKernel)
{
    m_controller.reset();
    m_gridKernel = std::move(gridKernel);
    m_drawKernel = std::move(drawKernel);
    m_controller = std::move(controller);
}

// The frame lets go first; it may close its window in the call.
void CGTGanttViewData::Release()
{
    if (IGTGanttViewDataListener* listener = m_listener) {
        m_listener = nullptr;
        listener->OnGanttViewDataReleased();
    }
}

void CGTGanttViewData::OnDelete()
{
    Release();
    if (m_controller && !m_controller->IsDeleted())
        m_controller->MarkDeleted();
}

void CGTGanttViewData::OnStateRestored(std::int32_t kind)
{
    if (kind == kRestoredDeleted)
        Release();
}
