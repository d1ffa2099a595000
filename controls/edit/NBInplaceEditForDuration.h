#pragma once
// In-place editor of a duration: a value in a unit 0-4 in a spin edit. The setter's third
// argument is always 0.

#include "controls/edit/NBInplaceEditBase.h"
#include "controls/edit/NBSpinEdit.h"
#include "format/NBDurationEdit.h"

#include <memory>

template <class TRow>
class CNBInplaceEditForDuration : public CNBInplaceEditBase, public CNBDurationEdit {
public:
    using Getter = void (TRow::*)(double& value, int& unit) const;
    using Setter = void (TRow::*)(double value, int unit, int zero);

    CNBInplaceEditForDuration(CQNSubstrateInplaceEdit* host, Getter getter, Setter setter, bool bordered = true,
                              bool withSpin = true)
        : CNBDurationEdit(MakeWindow(host, bordered, withSpin)), m_getter(getter), m_setter(setter)
    {
        SetHost(host);
    }

    // Both faces (the editor's and the value part's) take the workspace's format manager.
    void SetFormatManager(INBFormatManager* formatManager) override
    {
        CNBDurationEdit::SetFormatManager(formatManager);
    }
    void SetFont(const CTMFont& font) override { CNBDurationEdit::SetFont(font); }
    void ShowAtPoint(const CQNRect& cell, const CQNPoint&) override
    {
        Show(cell, HostView());
        SetSel(0, -1);
    }
    // A digit or a minus replaces the text, the caret after it; any other key selects the
    // whole text.
    void ShowWithKey(const CQNRect& cell, std::int32_t key) override
    {
        Show(cell, HostView());
        NBStartNumberWithKey(*this, key);
    }
    void HideEditor() override { Hide(); }
    // A row of another class shows 0 days.
    void LoadValue() override
    {
        double value = 0.0;
        int unit = 2;
        if (TRow* row = EditedRow<TRow>())
            (row->*m_getter)(value, unit);
        SetValue(value, unit);
    }
    // A text without a number stores the value the edit started with.
    void StoreValue() override
    {
        if (!ParseText())
            UpdateText();
        if (TRow* row = EditedRow<TRow>())
            (row->*m_setter)(m_value, m_unit, 0);
    }
    // The spin edit commits its value part when it loses the focus: that ends the edit.
    void Commit() override { CommitOnFocusLoss(); }
    bool OnKey(int key) override { return OnEditKey(0, key); }

private:
    static std::unique_ptr<CNBSpinEditImplement> MakeWindow(CQNSubstrateInplaceEdit* host, bool bordered,
                                                            bool withSpin)
    {
        auto window = std::make_unique<CNBSpinEdit>();
        window->CreateInHost(host, bordered, withSpin, false);
        return window;
    }

    Getter m_getter;
    Setter m_setter;
};
