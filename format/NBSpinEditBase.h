#pragma once
// The value part of a numeric edit with an optional spin button: base of the duration and the
// number parts. The text shows the value; ParseText reads the text back into the value and
// UpdateText rewrites the text from it, so a text that reads as nothing is replaced by the
// last good value when the edit commits.
//
// The window (CNBSpinEditImplement, built in the Qt layer) calls OnKey and then Step for the
// up and down arrows, Refresh when it gains the focus and Commit when it loses it.

#include "format/NBValuePart.h"

class CNBSpinEditBase;

// What a spin edit window does for its value part (the value part may be null for a dialog
// control that has one built in).
class CNBSpinEditImplement : public TNBLineWindowImplement<CNBSpinEditBase> {};

class CNBSpinEditBase : public TNBLineValuePart<CNBSpinEditImplement> {
public:
    CNBSpinEditBase() = default;
    explicit CNBSpinEditBase(std::unique_ptr<CNBSpinEditImplement> window);
    ~CNBSpinEditBase() override;

    // One step up or down from the value the text shows.
    virtual void Step(bool up) = 0;
    // The text from the value.
    virtual void UpdateText() = 0;
    // The value from the text; false, with the value unchanged, when the text holds no
    // readable number.
    virtual bool ParseText() = 0;
    // Reads the text, then rewrites it in its canonical form whether or not it read.
    virtual void Commit();
    virtual void Refresh();
    virtual bool OnKey(int /*key*/) { return false; }
};
