#pragma once
// CNBSpinEditNumber: a dialog's number, cost or percent control, a spin edit that is its own
// value part. The window operations of both bases meet here and go to the window.

#include "controls/edit/NBSpinEdit.h"
#include "format/NBNumberEdit.h"

class CNBSpinEditNumber : public CNBSpinEdit, public CNBNumberEdit {
public:
    CNBSpinEditNumber();
    ~CNBSpinEditNumber() override;

    void SetText(std::u16string_view text) override { CNBSpinEdit::SetText(text); }
    std::u16string GetText() const override { return CNBSpinEdit::GetText(); }
    void Show(const CQNRect& rect, CQNView* hostView) override { CNBSpinEdit::Show(rect, hostView); }
    void Hide() override { CNBSpinEdit::Hide(); }
    void SetPosition(const CQNRect& rect) override { CNBSpinEdit::SetPosition(rect); }
    void ClickAt(int x, int y) override { CNBSpinEdit::ClickAt(x, y); }
    void SetSel(int start, int end) override { CNBSpinEdit::SetSel(start, end); }
    void SetFont(const CTMFont& font) override { CNBSpinEdit::SetFont(font); }
    void Step(bool up) override { CNBNumberEdit::Step(up); }
};
