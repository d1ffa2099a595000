#pragma once
// In-place editor of a number (a completion, a cost, a count) in a spin edit; the builder
// sets kind, format manager, precision and range on the value part.

#include "controls/edit/NBInplaceEditBase.h"
#include "controls/edit/NBSpinEdit.h"
#include "format/NBNumberEdit.h"

#include <memory>

template <class TRow>
class CNBInplaceEditForNumber : public CNBInplaceEditBase, public CNBNumberEdit {
public:
    using Getter = double (TRow::*)() const;
    using Setter = void (TRow::*)(double);

    CNBInplaceEditForNumber(CQNSubstrateInplaceEdit* host, Getter getter, Setter setter, bool bordered = true,
                            bool withSpin = true)
        : CNBNumberEdit(MakeWindow(host, bordered, withSpin)), m_getter(getter), m_setter(setter)
    {
        SetHost(host);
    }

    // The value part's own: kind and format manager together.
    using CNBNumberEdit::SetFormatManager;
    void SetFont(const CTMFont& font) override { CNBNumberEdit::SetFont(font); }
    void ShowAtPoint(const CQNRect& cell, const CQNPoint&) override
    {
        Show(cell, HostView());
        SetSel(0, -1);
    }
    void ShowWithKey(const CQNRect& cell, std::int32_t key) override
    {
        Show(cell, HostView());
        NBStartNumberWithKey(*this, key);
    }
    void HideEditor() override { Hide(); }
    void LoadValue() override
    {
        if (TRow* row = EditedRow<TRow>())
            SetValue((row->*m_getter)());
    }
    void StoreValue() override
    {
        if (!ParseText())
            UpdateText();
        if (TRow* row = EditedRow<TRow>())
            (row->*m_setter)(GetValue());
    }
    // The spin edit's focus loss.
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
