/*
 * Holds the choices offered to the dialog and the answer it gives back. SetData comes before
 * ShowModal, which wipes the previous answer but keeps the candidates, so a result has to be read
 * before the next showing.
 */
#include "appdata/GTSelectProjectDlgController.h"

void CGTSelectProjectDlgController::SetData(const std::vector<IGTProject*>& candidates, bool subtaskAllowed)
{
    m_candidates = candidates;
    m_subtaskAllowed = subtaskAllowed;
    if (CNBDlgData* data = GetDlgData())
        data->SetValid(true);
}

int CGTSelectProjectDlgController::ShowModal()
{
    // A window closed without OK (Cancel, Escape, the close button) answers nothing chosen.
    SetResult(nullptr, false, false);
    return CNBDialogController::ShowModal();
}

void CGTSelectProjectDlgController::SetResult(IGTProject* project, bool asSubtask, bool accepted)
{
    m_project = project;
    m_asSubtask = asSubtask;
    m_accepted = accepted;
}

std::unique_ptr<CNBDlgData> CGTSelectProjectDlgController::CreateData()
{
    auto data = std::make_unique<CGTSelectProjectDlgData>();
    data->SetListener(this);
    return data;
}
