#pragma once
// The controller half of a dialog: it keeps the dialog's data and is the face through which the
// shell and the views drive the dialog (fill it, run it modally, let it write back). The dialog
// factory owns every controller; the window that shows it is attached by the dialog layer.
//
// The base does nothing: a controller of a pane answers 0 to ShowModal, and a controller whose
// dialog has no data yet has nothing to reset or refresh.

class CNBDialogController {
public:
    CNBDialogController() = default;
    virtual ~CNBDialogController() = default;
    CNBDialogController(const CNBDialogController&) = delete;
    CNBDialogController& operator=(const CNBDialogController&) = delete;

    // Runs the dialog modally and answers its result; 0 without a dialog.
    virtual int ShowModal() { return 0; }
    // Writes the data into the model (a modal dialog's OK).
    virtual void Apply() {}
    // Makes the data afresh; the factory calls it when the controller is registered.
    virtual void ResetData() {}
    // Marks the data as not valid and lets a shown dialog empty itself.
    virtual void InvalidateData() {}
    // Lets a shown dialog fill itself from the data again.
    virtual void RefreshDialog() {}
};
