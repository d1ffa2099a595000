#pragma once
// The window of a modal dialog or property sheet while it is shown. It ends with the codes the
// dialogs read (GTIdOk 1, GTIdCancel 2, or a code of the dialog's own): Escape and the window's
// close button cancel with GTIdCancel, never with Qt's Rejected (0), because a property sheet
// counts an end code of 0 as accepted.
//
// Every window runs through RunDialog (platform/WQNDialogRunner.h), so tests drive it without a
// nested event loop.

#include <QDialog>

enum EGTDialogResult : int {
    GTIdOk = 1,
    GTIdCancel = 2,
};

class CGTDialogWindow : public QDialog {
public:
    explicit CGTDialogWindow(QWidget* parent);

    void reject() override;

    // The parent of a dialog about to be shown: the modal window on top, else the active
    // window, else none.
    static QWidget* ParentForNewDialog();
};
