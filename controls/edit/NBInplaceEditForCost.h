#pragma once
// In-place editor of a cost: an amount typed into an editable combo whose list offers the
// five time units when the cost is a rate ("$/h"), and is empty when it is not.
//
// The amount is read after the currency symbol when the text starts with it, so a symbol
// with a point in it ("Fr.") never makes the amount start at that point.

#include "controls/edit/NBComboEdit.h"
#include "controls/edit/NBInplaceEditBase.h"
#include "format/NBFormatManager.h"
#include "format/NBNumberText.h"

#include <memory>

template <class TRow>
class CNBInplaceEditForCost : public CNBInplaceEditBase, public CNBComboEditBase {
public:
    using Getter = void (TRow::*)(double& amount, int& unit, bool& rate) const;
    using Setter = void (TRow::*)(double amount, int unit, bool rate);

    CNBInplaceEditForCost(CQNSubstrateInplaceEdit* host, Getter getter, Setter setter, bool bordered = true)
        : CNBComboEditBase(MakeWindow(host, bordered)), m_getter(getter), m_setter(setter)
    {
        SetHost(host);
    }

    // The unit list: per unit 0-4 the currency part laid out as the cost layout places it,
    // "/" and the unit's rate symbol.
    void SetFormatManager(INBFormatManager* formatManager) override
    {
        ResetContent();
        m_formatManager = formatManager;
        m_rateList = true;
        if (formatManager)
            static_cast<CNBComboEdit*>(GetWindow())->FillCostUnits(*formatManager);
    }
    INBFormatManager* GetFormatManager() const { return m_formatManager; }
    bool IsRateList() const { return m_rateList; }

    void SetFont(const CTMFont& font) override { CNBComboEditBase::SetFont(font); }
    void ShowAtPoint(const CQNRect& cell, const CQNPoint&) override { Show(cell, HostView()); }
    // The key becomes the whole text (no key: an empty text); the unit stays.
    void ShowWithKey(const CQNRect& cell, std::int32_t key) override
    {
        Show(cell, HostView());
        if (key > 0 && key <= 0xFFFF)
            SetText(std::u16string(1, static_cast<char16_t>(key)));
        else
            SetText(u"");
    }
    void HideEditor() override { Hide(); }
    void LoadValue() override
    {
        TRow* row = EditedRow<TRow>();
        if (!row)
            return;
        double amount = 0.0;
        int unit = 0;
        bool rate = false;
        (row->*m_getter)(amount, unit, rate);
        // Made anew at each start: the currency may have changed since (an import sets the
        // file's into the workspace whose sheet made this editor).
        if (rate)
            SetFormatManager(m_formatManager);
        else if (m_rateList)
            ResetContent();
        m_rateList = rate;
        if (rate) {
            SelectByData(unit);
            SetText(m_formatManager ? m_formatManager->FormatCostRate(amount, unit) : NBFormatPlain(amount));
        } else {
            SetText(m_formatManager ? m_formatManager->FormatCost(amount) : NBFormatPlain(amount));
        }
    }
    // A text without a number keeps the old amount; a negative amount or a typed unit no
    // rate has keeps the old value whole, with a message. A typed unit ("45/h") wins over
    // the list's.
    void StoreValue() override
    {
        TRow* row = EditedRow<TRow>();
        if (!row)
            return;
        double amount = 0.0;
        int unit = 0;
        bool rate = false;
        (row->*m_getter)(amount, unit, rate);
        const std::u16string text = GetText();
        if (text.find_first_of(u"0123456789.") != std::u16string::npos) {
            const std::u16string symbol = m_formatManager ? m_formatManager->GetCurrencySymbol() : std::u16string();
            double typed = amount;
            if (CNBComboEditBase::ParseCostAmount(text, symbol, typed)) {
                if (NBRefuseNegative(typed, 0.0))
                    return;
                amount = typed;
            }
        }
        // A rate list with no unit chosen keeps the row's unit rather than storing -1.
        if (const int chosen = GetSelectedData(); rate && chosen >= 0)
            unit = chosen;
        if (rate && m_formatManager) {
            const int typedUnit = CNBComboEditBase::ParseCostUnit(text, *m_formatManager);
            if (typedUnit == CNBComboEditBase::kUnknownUnit) {
                NBShowInvalidValue();
                return;
            }
            if (typedUnit != CNBComboEditBase::kNoTypedUnit)
                unit = typedUnit;
        }
        (row->*m_setter)(amount, unit, rate);
    }
    void OnKillFocus() override { CommitOnFocusLoss(); }
    bool OnKey(int key) override { return OnEditKey(0, key); }

private:
    static std::unique_ptr<CNBComboEditImplement> MakeWindow(CQNSubstrateInplaceEdit* host, bool bordered)
    {
        auto window = std::make_unique<CNBComboEdit>();
        window->CreateInHost(host, bordered, false, NBComboCost);
        return window;
    }
    static std::u16string NBFormatPlain(double amount) { return NBFormatNumber(u"%.2f", amount); }

    Getter m_getter;
    Setter m_setter;
    INBFormatManager* m_formatManager = nullptr; // not owned
    bool m_rateList = true;
};
