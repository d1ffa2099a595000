/*
 * Owns a dialog's data and passes calls on to the attached view, doing nothing when there is none.
 */
#include "appdata/NBDialogController.h"

#include "appdata/NBDialog.h"
#include "appdata/NBDialogData.h"

CNBDialogController::~CNBDialogController()
{
    if (m_dialog && m_dialog->m_controller == this)
        m_dialog->m_controller = nullptr;
}

int CNBDialogController::ShowModal()
{
    return m_dialog ? m_dialog->DoModal() : 0;
}

void CNBDialogController::RefreshDialog()
{
    if (m_dialog)
        m_dialog->UpdateFromController();
}

std::unique_ptr<CNBDlgData> CNBDialogController::CreateData()
{
    return std::make_unique<CNBDlgData>();
}

CNBDlgData* CNBDialogController::ResetData()
{
    // The previous data object is destroyed here, so pointers taken earlier from GetDlgData must
    // not be used afterwards.
    m_data = CreateData();
    return m_data.get();
}

CNBDialog* CNBDialogController::AttachDialog(CNBDialog* view)
{
    // The replaced view is released only if it still belongs to this controller.
    if (m_dialog && m_dialog != view && m_dialog->m_controller == this)
        m_dialog->m_controller = nullptr;
    m_dialog = view;
    if (view)
        view->m_controller = this;
    return view;
}

void CNBDialogController::InvalidateData()
{
    if (!m_data)
        return;
    // The flag must drop first, since UpdateFromController reads it to disable the controls.
    m_data->SetValid(false);
    if (m_dialog)
        m_dialog->UpdateFromController();
}
