#pragma once
// In-place editor of a resource type: a list of the two types (0 material, 1 worker) in the
// format manager's words. Typing a type's first letter picks it.

#include "controls/edit/NBComboEdit.h"
#include "controls/edit/NBInplaceEditBase.h"
#include "controls/format/NBFormatManager.h"

#include <memory>

template <class TRow>
class CNBInplaceEditForType : public CNBInplaceEditBase, public CNBComboEditBase {
public:
    using Getter = int (TRow::*)() const;
    using Setter = void (TRow::*)(int);

    CNBInplaceEditForType(CQNSubstrateInplaceEdit* host, Getter getter, Setter setter, bool bordered = true)
        : CNBComboEditBase(MakeWindow(host, bordered)), m_getter(getter), m_setter(setter)
    {
        SetHost(host);
    }

    void SetFormatManager(INBFormatManager* formatManager) override
    {
        ResetContent();
        if (!formatManager)
            return;
        const std::u16string material = formatManager->FormatResourceType(0);
        const std::u16string worker = formatManager->FormatResourceType(1);
        AddItem(0, material);
        AddItem(1, worker);
        m_materialLetter = material.empty() ? u'\0' : NBUpperCase(material[0]);
        m_workerLetter = worker.empty() ? u'\0' : NBUpperCase(worker[0]);
    }
    void SetFont(const CTMFont& font) override { CNBComboEditBase::SetFont(font); }
    void ShowAtPoint(const CQNRect& cell, const CQNPoint&) override { Show(cell, HostView()); }
    // The worker's first letter picks the worker, the material's the material; any other key
    // keeps the entry of the current value.
    void ShowWithKey(const CQNRect& cell, std::int32_t key) override
    {
        Show(cell, HostView());
        const char16_t letter = key > 0 && key <= 0xFFFF ? NBUpperCase(static_cast<char16_t>(key)) : u'\0';
        if (letter && letter == m_workerLetter)
            SelectByData(1);
        else if (letter && letter == m_materialLetter)
            SelectByData(0);
        else
            LoadValue();
    }
    void HideEditor() override { Hide(); }
    void LoadValue() override
    {
        if (TRow* row = EditedRow<TRow>())
            SelectByData((row->*m_getter)());
    }
    // With nothing selected there is no type to store: the row keeps its own.
    void StoreValue() override
    {
        TRow* row = EditedRow<TRow>();
        const int type = GetSelectedData();
        if (row && type >= 0)
            (row->*m_setter)(type);
    }
    void OnKillFocus() override { CommitOnFocusLoss(); }
    bool OnKey(int key) override { return OnEditKey(0, key); }

private:
    static std::unique_ptr<CNBComboEditImplement> MakeWindow(CQNSubstrateInplaceEdit* host, bool bordered)
    {
        auto window = std::make_unique<CNBComboEdit>();
        window->CreateInHost(host, bordered, false, NBComboList);
        return window;
    }

    Getter m_getter;
    Setter m_setter;
    char16_t m_materialLetter = u'\0';
    char16_t m_workerLetter = u'\0';
};
