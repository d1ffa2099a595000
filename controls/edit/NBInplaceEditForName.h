#pragma once
// In-place editor of a free text (a task's, project's or resource's name).

#include "controls/edit/NBEdit.h"
#include "controls/edit/NBInplaceEditBase.h"

#include <memory>

template <class TRow>
class CNBInplaceEditForName : public CNBInplaceEditBase, public CNBEditBase {
public:
    using Getter = std::u16string (TRow::*)() const;
    using Setter = void (TRow::*)(const std::u16string&);

    CNBInplaceEditForName(CQNSubstrateInplaceEdit* host, Getter getter, Setter setter, bool bordered = true)
        : CNBEditBase(MakeWindow(host, bordered)), m_getter(getter), m_setter(setter)
    {
        SetHost(host);
    }

    void SetFont(const CTMFont& font) override { CNBEditBase::SetFont(font); }
    void ShowAtPoint(const CQNRect& cell, const CQNPoint&) override
    {
        Show(cell, HostView());
        SetSel(0, -1);
    }
    // A typed character ("-" and "#" too) replaces the text, the caret after it; no key or a
    // space selects the whole text.
    void ShowWithKey(const CQNRect& cell, std::int32_t key) override
    {
        Show(cell, HostView());
        NBStartTextWithKey(*this, key, u'!', 0xFFFF);
    }
    void HideEditor() override { Hide(); }
    void LoadValue() override
    {
        if (TRow* row = EditedRow<TRow>())
            SetText((row->*m_getter)());
    }
    void StoreValue() override
    {
        if (TRow* row = EditedRow<TRow>())
            (row->*m_setter)(GetText());
    }
    void OnKillFocus() override { CommitOnFocusLoss(); }
    bool OnKey(int key) override { return OnEditKey(0, key); }

private:
    static std::unique_ptr<CNBEditImplement> MakeWindow(CQNSubstrateInplaceEdit* host, bool bordered)
    {
        auto window = std::make_unique<CNBEdit>();
        window->CreateInHost(host, bordered, false);
        return window;
    }

    Getter m_getter;
    Setter m_setter;
};
