/*
 * Edits a cell by choosing from a drop-down list. LoadValue selects the entry whose data equals
 * the getter's value, and StoreValue passes the selected entry's data back to the setter. The
 * entry's text is only for display, so the data must tell the entries apart.
 */
#pragma once
// In-place editor of a choice from a list the builder fills (AddItem, or ResetAndInsert);
// the setter receives the chosen entry's data.

#include "controls/edit/NBComboEdit.h"
#include "controls/edit/NBInplaceEditBase.h"

#include <memory>

template <class TRow>
class CNBInplaceEditForStringList : public CNBInplaceEditBase, public CNBComboEditBase {
public:
    using Getter = int (TRow::*)() const;
    using Setter = void (TRow::*)(int);

    CNBInplaceEditForStringList(CQNSubstrateInplaceEdit* host, Getter getter, Setter setter, bool bordered = true)
        : CNBComboEditBase(MakeWindow(host, bordered)), m_getter(getter), m_setter(setter)
    {
        SetHost(host);
    }

    // Empties the list first, so a second call leaves only its own entry; further ones go in
    // through AddItem.
    void ResetAndInsert(int index, std::u16string_view text, int data) override
    {
        ResetContent();
        InsertItem(index, data, text);
    }
    void SetFont(const CTMFont& font) override { CNBComboEditBase::SetFont(font); }
    void ShowAtPoint(const CQNRect& cell, const CQNPoint&) override { Show(cell, HostView()); }
    // The key is ignored here; a derived editor may use it to pick an entry once the list is
    // shown.
    void ShowWithKey(const CQNRect& cell, std::int32_t) override { Show(cell, HostView()); }
    void HideEditor() override { Hide(); }
    void LoadValue() override
    {
        if (TRow* row = EditedRow<TRow>())
            SelectByData((row->*m_getter)());
    }
    void StoreValue() override
    {
        // Data 0 is a valid choice; with negative data the setter is not called and the row keeps
        // its value.
        TRow* row = EditedRow<TRow>();
        const int data = GetSelectedData();
        if (row && data >= 0)
            (row->*m_setter)(data);
    }
    void OnKillFocus() override { CommitOnFocusLoss(); }
    bool OnKey(int key) override { return OnEditKey(0, key); }

private:
    // Static because it runs while the base class is still being constructed, before any member
    // exists.
    static std::unique_ptr<CNBComboEditImplement> MakeWindow(CQNSubstrateInplaceEdit* host, bool bordered)
    {
        auto window = std::make_unique<CNBComboEdit>();
        window->CreateInHost(host, bordered, false, NBComboList);
        return window;
    }

    Getter m_getter;
    Setter m_setter;
};
