#pragma once
// In-place editor of a date. The date window reports no focus loss, so the edit ends only by
// Enter, Escape or the host.

#include "controls/edit/NBDateTimeCtrl.h"
#include "controls/edit/NBInplaceEditBase.h"

#include <memory>

template <class TRow>
class CNBInplaceEditForTime : public CNBInplaceEditBase, public CNBDateTimeBase {
public:
    using Getter = double (TRow::*)() const;
    using Setter = void (TRow::*)(double);

    CNBInplaceEditForTime(CQNSubstrateInplaceEdit* host, Getter getter, Setter setter, bool bordered = true)
        : CNBDateTimeBase(MakeWindow(host, bordered)), m_getter(getter), m_setter(setter)
    {
        SetHost(host);
    }

    void SetFont(const CTMFont& font) override { CNBDateTimeBase::SetFont(font); }
    void ShowAtPoint(const CQNRect& cell, const CQNPoint&) override { Show(cell, HostView()); }
    void ShowWithKey(const CQNRect& cell, std::int32_t key) override
    {
        Show(cell, HostView());
        if (auto* window = dynamic_cast<CNBDateTimeCtrl*>(GetWindow()))
            window->StartWithKey(key);
    }
    void HideEditor() override { Hide(); }
    void LoadValue() override
    {
        if (TRow* row = EditedRow<TRow>())
            SetTime((row->*m_getter)());
    }
    void StoreValue() override
    {
        if (TRow* row = EditedRow<TRow>())
            (row->*m_setter)(GetTime());
    }
    bool OnKey(int key) override { return OnEditKey(0, key); }

private:
    static std::unique_ptr<CNBDateTimeImplement> MakeWindow(CQNSubstrateInplaceEdit* host, bool bordered)
    {
        auto window = std::make_unique<CNBDateTimeCtrl>();
        window->CreateInHost(host, bordered);
        return window;
    }

    Getter m_getter;
    Setter m_setter;
};
