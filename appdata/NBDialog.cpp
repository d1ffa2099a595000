/*
 * Fills a view's controls from its controller's data, or from a temporary data object when the
 * controller has none.
 */
#include "appdata/NBDialog.h"

#include "appdata/NBDialogController.h"
#include "appdata/NBDialogData.h"

CNBDialog::~CNBDialog()
{
    // The controller may have been given another view since, so its pointer is cleared only while
    // it still names this one.
    if (m_controller && m_controller->m_dialog == this)
        m_controller->m_dialog = nullptr;
}

bool CNBDialog::UpdateFromController()
{
    if (!m_controller)
        return false;
    if (CNBDlgData* data = m_controller->GetDlgData()) {
        EnableControls(data->IsValid());
        if (data->IsValid())
            FillControls(data);
        return true;
    }
    // The controls still want values: those of a data object nobody filled.
    const std::unique_ptr<CNBDlgData> fresh = m_controller->CreateData();
    FillControls(fresh.get());
    EnableControls(false);
    return false;
}
