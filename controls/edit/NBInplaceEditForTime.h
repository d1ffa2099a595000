#pragma once
// In-place editor of a date. The date window reports no focus loss, so the edit ends only by
// Enter, Escape or the host. The typed text is read whole when the edit ends.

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
    // Opened by a click or without a key, the whole date is selected: a typed date replaces it.
    void ShowAtPoint(const CQNRect& cell, const CQNPoint&) override { ShowWithKey(cell, 0); }
    void ShowWithKey(const CQNRect& cell, std::int32_t key) override
    {
        Show(cell, HostView());
        if (CNBDateTimeCtrl* window = DateWindow())
            window->StartWithKey(key);
    }
    void HideEditor() override { Hide(); }
    void LoadValue() override
    {
        if (TRow* row = EditedRow<TRow>())
            SetTime((row->*m_getter)());
    }
    // A text that is no date is refused with a message; the row keeps its date.
    void StoreValue() override
    {
        TRow* row = EditedRow<TRow>();
        if (!row)
            return;
        double date = GetTime();
        if (CNBDateTimeCtrl* window = DateWindow(); window && !window->ReadTime(date))
            return;
        (row->*m_setter)(date);
    }
    bool OnKey(int key) override { return OnEditKey(0, key); }

private:
    CNBDateTimeCtrl* DateWindow() const { return dynamic_cast<CNBDateTimeCtrl*>(GetWindow()); }
    static std::unique_ptr<CNBDateTimeImplement> MakeWindow(CQNSubstrateInplaceEdit* host, bool bordered)
    {
        auto window = std::make_unique<CNBDateTimeCtrl>();
        window->CreateInHost(host, bordered);
        return window;
    }

    Getter m_getter;
    Setter m_setter;
};
