#pragma once
// The base of the modal dialog views. The view object lives from start-up to exit; its window
// is made for each showing, set up by OnInitDialog, filled from the controller's data, run
// through the dialog runner and destroyed again.
//
// OK (the OK button, or Enter where OK is the default) runs OnOK: the view checks its
// controls (a refused value: the view says why and the dialog stays open), saves them into
// the data and lets the controller apply; then the window closes with GTIdOk. Cancel, Escape
// and the close button close with GTIdCancel and save nothing.
//
// What DoModal answers depends on the dialog; its caller reads it by that kind.

#include "appdata/NBDialog.h"
#include "dialogs/common/GTDialogWindow.h"

#include <QPointer>
#include <QString>

class QBoxLayout;
class QDialogButtonBox;

enum class EGTModalResultKind {
    PlatformResult,         // GTIdOk or GTIdCancel as the window ended
    AcceptedFlag,           // 1 after OK, otherwise 0
    FillThenPlatformResult, // FillControls before the window exists, then as PlatformResult
};

class CGTDialog : public CNBDialog {
public:
    CGTDialog(QString caption, EGTModalResultKind resultKind);
    ~CGTDialog() override;

    int DoModal() override;

    // The window while the dialog is shown, else null.
    CGTDialogWindow* GetWindow() const { return m_window; }
    // Ends the showing with a code (what the OK and Cancel buttons do with GTIdOk, GTIdCancel).
    void EndDialog(int code);

    // OK's work; public so that a view's own buttons (and keys) can run it.
    void OnOK();

protected:
    // Builds the controls into the window's content layout, above the OK and Cancel buttons.
    // The base then fills them from the controller's data.
    virtual void OnInitDialog(CGTDialogWindow& window, QBoxLayout& content) = 0;
    // False refuses the controls' values; the view has said why.
    virtual bool CheckControls() { return true; }

    QDialogButtonBox* GetButtons() const { return m_buttons; }

private:
    QString m_caption;
    EGTModalResultKind m_resultKind;
    QPointer<CGTDialogWindow> m_window;
    QDialogButtonBox* m_buttons = nullptr; // owned by the window
};
