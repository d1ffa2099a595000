#pragma once
// The view half of a dialog, as a mix-in: every dialog window, pane and property sheet derives
// from its widget class and from CNBDialog. The view moves values between its controls and the
// controller's data; the controller moves them between the data and the model.
//
// A modal view lives from start-up to exit, its window only while it is shown; a pane view
// lives in its docking pane. CNBDialogController::AttachDialog binds the two halves.

class CNBDialogController;
class CNBDlgData;

class CNBDialog {
public:
    CNBDialog() = default;
    virtual ~CNBDialog();
    CNBDialog(const CNBDialog&) = delete;
    CNBDialog& operator=(const CNBDialog&) = delete;

    // Reads the controls into the controller's data through the value states' Set; false when
    // there is no data.
    virtual bool SaveData() = 0;
    // Shows the controller's data: enabled and filled while the data is valid, disabled
    // otherwise. Without data the controls show a fresh data object's values and are disabled
    // (answer false); without a controller nothing changes (false).
    virtual bool UpdateFromController();
    // Runs the view modally; a pane answers 0.
    virtual int DoModal() { return 0; }
    virtual void EnableControls(bool on) = 0;
    // Sets the controls from the data, when the window exists.
    virtual void FillControls(CNBDlgData* data) = 0;

    CNBDialogController* GetController() const { return m_controller; }

private:
    friend class CNBDialogController;
    CNBDialogController* m_controller = nullptr; // borrowed; set by AttachDialog
};
