#include "appdata/GTPaneRefill.h"

#include "appdata/NBDialog.h"
#include "appdata/NBDialogController.h"
#include "appdata/NBDialogData.h"

void RefillPane(CNBDialogController& controller, CValueStateListener& listener, const std::function<void()>& fill)
{
    // Only a live pane's text belongs to the old selection; a save during a fill would write
    // half-filled data.
    if (listener.IsActive())
        if (auto* pending = dynamic_cast<IGTPendingEdits*>(controller.GetDialog()))
            pending->SavePendingEdits();
    listener.SetActive(false);
    fill();
    if (CNBDialog* dialog = controller.GetDialog())
        dialog->UpdateFromController();
    listener.SetActive(true);
}
