#pragma once
// The value part of a free-text edit: the text is the value. Every edit control is split in
// two: a value part (plain C++, here) and a window (a platform control, in the Qt layer) that
// implements the value part's mix-in interface (NBValuePart.h).
//
// A value part made without a window keeps its text itself; a dialog control that has the
// value part built in overrides SetText and GetText to use its own text instead.

#include "format/NBValuePart.h"

class CNBEditBase;

// What a free-text edit window does for its value part.
class CNBEditImplement : public TNBLineWindowImplement<CNBEditBase> {};

class CNBEditBase : public TNBLineValuePart<CNBEditImplement> {
public:
    CNBEditBase() = default;
    explicit CNBEditBase(std::unique_ptr<CNBEditImplement> window);
    ~CNBEditBase() override;

    // Hooks the window calls; the in-place editors fill them.
    virtual void OnKillFocus() {}
    virtual void OnSetFocus() {}
    // Answers whether the key was handled; the key goes on to the window either way.
    virtual bool OnKey(int /*key*/) { return false; }
};
