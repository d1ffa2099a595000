#pragma once
// In-place editor of a resource type: a list of the two types (0 material, 1 worker) in the
// format manager's words. Typing a type's first letter picks it.

#include "controls/edit/NBInplaceEditForStringList.h"
#include "format/NBFormatManager.h"

template <class TRow>
class CNBInplaceEditForType : public CNBInplaceEditForStringList<TRow> {
    using Base = CNBInplaceEditForStringList<TRow>;

public:
    using typename Base::Getter;
    using typename Base::Setter;

    CNBInplaceEditForType(CQNSubstrateInplaceEdit* host, Getter getter, Setter setter, bool bordered = true)
        : Base(host, getter, setter, bordered)
    {
    }

    void SetFormatManager(INBFormatManager* formatManager) override
    {
        this->ResetContent();
        if (!formatManager)
            return;
        const std::u16string material = formatManager->FormatResourceType(0);
        const std::u16string worker = formatManager->FormatResourceType(1);
        this->AddItem(0, material);
        this->AddItem(1, worker);
        m_materialLetter = material.empty() ? u'\0' : NBUpperCase(material[0]);
        m_workerLetter = worker.empty() ? u'\0' : NBUpperCase(worker[0]);
    }
    // The worker's first letter picks the worker, the material's the material; any other key
    // keeps the entry of the current value.
    void ShowWithKey(const CQNRect& cell, std::int32_t key) override
    {
        Base::ShowWithKey(cell, key);
        const char16_t letter = key > 0 && key <= 0xFFFF ? NBUpperCase(static_cast<char16_t>(key)) : u'\0';
        if (letter && letter == m_workerLetter)
            this->SelectByData(1);
        else if (letter && letter == m_materialLetter)
            this->SelectByData(0);
        else
            this->LoadValue();
    }

private:
    char16_t m_materialLetter = u'\0';
    char16_t m_workerLetter = u'\0';
};
