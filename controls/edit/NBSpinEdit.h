#pragma once
// CNBSpinEdit: the text window of a numeric value part (CNBSpinEditBase), a QLineEdit with
// an optional spin button (CNBSpinBut) in a 15-pixel strip at its right. It reports every key
// to the value part before the control handles it, and then steps for the up and down
// arrows; gaining the focus refreshes the text from the value, losing it commits the text.
//
// The value part may be null: a dialog control with its value part built in
// (CNBSpinEditDuration, CNBSpinEditNumber) is its own value part. A dialog may also pair the
// edit with a separate spin button (SetBuddy): the two are enabled together.
//
// Ownership: the value part owns this object; this object owns its QLineEdit and the spin
// button it created, never a buddy it was given.

#include "controls/edit/NBEditWindow.h"
#include "format/NBSpinEditBase.h"

class CNBSpinBut;
class CQNSubstrateInplaceEdit;

class CNBSpinEdit : public TNBLineEditWindow<CNBSpinEditImplement> {
public:
    // Width of the spin button's strip (pixels).
    static constexpr int kSpinWidth = 15;

    CNBSpinEdit();
    ~CNBSpinEdit() override;

    void Hide() override;
    void SetPosition(const CQNRect& rect) override;

    // One step of the value part.
    virtual void Step(bool up);
    // Enables or disables the edit together with its spin button.
    virtual void Enable(bool enable);
    // Makes the window inside parent (hidden); false when it exists already.
    virtual bool CreateIn(QWidget* parent, int controlId, bool bordered, bool withSpin, bool readOnly);
    // Inside the host view's window (the main window without one), with the id 1234.
    virtual bool CreateInHost(CQNSubstrateInplaceEdit* host, bool bordered, bool withSpin, bool readOnly);

    // Pairs the edit with a button it does not own and makes itself the button's target.
    void SetBuddy(CNBSpinBut* button);
    CNBSpinBut* GetSpinButton() const;
    // The button is going away.
    void ForgetSpinButton();
    int GetControlId() const { return m_controlId; }

    void OnWindowKey(int key) override;
    void OnWindowFocus(bool gained) override;

protected:
    // The text beside the spin button's strip.
    QRect ControlRect(const CQNRect& rect) const override;
    // The spin button goes along and is enabled with the edit.
    void MoveInto(QWidget* parent) override;
    void EnableForEdit() override { Enable(true); }
    // Stops the window's reports: a class that is its own value part calls it first thing in
    // its destructor, while that part still exists.
    void DetachWindow();

private:
    QPointer<CNBSpinBut> m_spin;
    bool m_ownsSpin = false;
    int m_controlId = 0;
};
