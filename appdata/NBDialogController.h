#pragma once
// The controller half of a dialog: it knows the model side, owns the dialog's data and is the
// face through which the shell and the views drive the dialog (fill it, run it modally, let it
// write back). The dialog factory owns every controller; the view that shows it is attached
// by the dialog layer (AttachDialog) and borrowed.
//
// A modal dialog is used in this order: the command fills the controller (its own SetData or
// SetSelection), runs ShowModal; on OK the view saves its controls into the data and calls
// Apply, which writes every modified value into the model. A property sheet brackets its
// pages' saves and the Apply with BeginApply and EndApply.

#include "appdata/NBDialogData.h"

#include <memory>

class CNBDialog;

class CNBDialogController {
public:
    CNBDialogController() = default;
    virtual ~CNBDialogController();
    CNBDialogController(const CNBDialogController&) = delete;
    CNBDialogController& operator=(const CNBDialogController&) = delete;

    // Runs the dialog modally and answers its result (each dialog says how to read it); 0
    // without a dialog.
    virtual int ShowModal();
    // Writes the data into the model (a modal dialog's OK).
    virtual void Apply() {}
    // The dialog's UpdateFromController, when there is a dialog.
    virtual void RefreshDialog();
    virtual void BeginApply() {}
    virtual void EndApply() {}
    // A new data object of the controller's own data class; a listening controller sets
    // itself as its listener. The base makes data without values, which stays not valid.
    virtual std::unique_ptr<CNBDlgData> CreateData();
    // Replaces the data with a new one; the factory calls it when the controller is
    // registered, so a registered controller always has data.
    virtual CNBDlgData* ResetData();
    // Binds the view both ways (a null view only unbinds this side). Answers the view.
    virtual CNBDialog* AttachDialog(CNBDialog* view);
    CNBDlgData* GetDlgData() const { return m_data.get(); }
    CNBDialog* GetDialog() const { return m_dialog; }

    // Marks the data not valid and lets the dialog show that (disabled, emptied where the
    // view empties its controls). Nothing without data.
    virtual void InvalidateData();

private:
    friend class CNBDialog;
    std::unique_ptr<CNBDlgData> m_data;
    // Borrowed. Whichever of the two halves goes first unbinds the other, so that neither a
    // replaced controller nor a pane view that died with its docking pane is called later.
    CNBDialog* m_dialog = nullptr;
};
