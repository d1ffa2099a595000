#pragma once
// CNBEdit: the single-line text window of a free-text value part (CNBEditBase), a QLineEdit.
// Made hidden at (5, 5, 10, 10) inside the host view's window; Show lays it over a cell and
// gives it the focus, Hide parks it under the main window. It reports every key to the value
// part before the control handles it (OnKey), and the focus it gains and loses (OnSetFocus,
// OnKillFocus).
//
// Ownership: the value part owns this object; this object owns the QLineEdit (which Qt may
// also delete with a parent window: the QPointer notices).

#include "controls/edit/NBEditWindow.h"
#include "format/NBEditBase.h"

class CQNSubstrateInplaceEdit;

class CNBEdit : public TNBLineEditWindow<CNBEditImplement> {
public:
    CNBEdit();
    ~CNBEdit() override;

    // False when the window exists already.
    virtual bool CreateInHost(CQNSubstrateInplaceEdit* host, bool bordered, bool readOnly);

    void OnWindowFocus(bool gained) override;
};
