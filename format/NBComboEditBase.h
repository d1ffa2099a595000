#pragma once
// The value part of a combo edit: a choice from a list (list mode), or an amount typed beside
// a list of units (cost mode, where each entry reads a currency part of a fixed length and a
// unit part, "$/h"). The value is the item data of the selected entry; the list itself and the
// selection live in the window.

#include "format/NBValuePart.h"

class CNBComboEditBase;
class INBFormatManager;

enum ENBComboMode : int {
    NBComboList = 0, // a drop-down list, no typing
    NBComboCost = 1, // an editable amount with a list of units
};

// What a combo window does for its value part. SetText puts the caret after the last
// character.
class CNBComboEditImplement : public TNBTextWindowImplement<CNBComboEditBase> {
public:
    // Both answer the new entry's index.
    virtual int AddItem(int data, std::u16string_view text) = 0;
    virtual int InsertItem(int index, int data, std::u16string_view text) = 0;
    virtual void ResetContent() = 0;
    // Selects the first entry with the data and remembers the data; no such entry changes
    // nothing.
    virtual void SelectByData(int data) = 0;
    // The selected entry's data; with nothing selected, in cost mode the remembered data,
    // else -1.
    virtual int GetSelectedData() const = 0;
    // Cost mode: the length of the currency part of every entry text.
    virtual void SetPrefixLength(int count) = 0;
};

class CNBComboEditBase : public TNBTextValuePart<CNBComboEditImplement> {
public:
    CNBComboEditBase() = default;
    explicit CNBComboEditBase(std::unique_ptr<CNBComboEditImplement> window);
    ~CNBComboEditBase() override;

    // Without a window there is no list: adding answers -1 and nothing is ever selected.
    virtual int AddItem(int data, std::u16string_view text);
    virtual int InsertItem(int index, int data, std::u16string_view text);
    virtual void ResetContent();
    virtual void SelectByData(int data);
    virtual int GetSelectedData() const;
    virtual void SetPrefixLength(int count);

    virtual void OnKillFocus() {}
    virtual void OnSetFocus() {}
    virtual bool OnKey(int /*key*/) { return false; }

    // The amount in a cost text, shown ("Fr.12.50/h", "12.50 Fr.") or typed ("12.5"): after
    // leading blanks and the currency symbol when the text starts with it, the first number
    // (NBScanNumber), so a symbol with a point is never read as a decimal point; a '-' before
    // the symbol or the number makes it negative ("-$20", "$-20"). False, with
    // amount unchanged, when there is no number or a ',' makes it ambiguous.
    static bool ParseCostAmount(std::u16string_view text, std::u16string_view currencySymbol, double& amount);
    // The unit of a typed rate ("45/h", "12.50 $/d"): the text after its last '/', blanks
    // trimmed, matched against the five rate symbols. kNoTypedUnit when no unit follows a '/',
    // kUnknownUnit for a symbol no unit has.
    static constexpr int kNoTypedUnit = -1;
    static constexpr int kUnknownUnit = -2;
    static int ParseCostUnit(std::u16string_view text, const INBFormatManager& formats);
    // Cost mode, after a unit entry was chosen: the entry's first prefixLength characters, the
    // amount with two decimals, a space, and the rest of the entry ("$12.50 /h").
    static std::u16string ComposeCostText(std::u16string_view entryText, int prefixLength, double amount);
    // A unit entry of a cost list: the currency part placed as the cost layout places it
    // beside the amount, "/" and the unit ("$/h"; " $/h" beside "12.50"; "$ /h" after "$ ").
    // The prefix is the part that stands in front of the amount.
    static std::u16string CostUnitEntry(const INBFormatManager& formats, std::u16string_view unit);
    static int CostEntryPrefixLength(const INBFormatManager& formats);
};
