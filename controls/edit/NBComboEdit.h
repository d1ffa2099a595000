#pragma once
// CNBComboEdit: the window of a combo value part (CNBComboEditBase), a QComboBox: a drop-down
// list (mode 0) or, in cost mode (mode 1), an editable amount over a list of units whose
// entries read a currency part of prefix-length characters and a unit part ("$/h").
//
// Cost mode: picking a unit keeps the amount typed so far. The pick reads the amount from the
// text as it stood before the pick, remembers the unit's data, and posts the rewrite of the
// text ("$12.50 /h") to a later turn of the event loop (a zero-delay timer), because the
// control sets the entry's own text first.
//
// Keys go to the value part before the control; the focus gained and lost are reported
// (OnSetFocus, OnKillFocus), not while the list pops up.

#include "controls/edit/NBEditWindow.h"
#include "format/NBComboEditBase.h"

#include <QComboBox>

class CQNSubstrateInplaceEdit;
class INBFormatManager;

class CNBComboEdit : public TNBControlWindow<CNBComboEditImplement, QComboBox> {
public:
    CNBComboEdit();
    ~CNBComboEdit() override;

    int AddItem(int data, std::u16string_view text) override;
    int InsertItem(int index, int data, std::u16string_view text) override;
    void ResetContent() override;
    void SelectByData(int data) override;
    int GetSelectedData() const override;
    void SetText(std::u16string_view text) override;
    std::u16string GetText() const override;
    void SetPrefixLength(int count) override;

    // mode: ENBComboMode. False when the window exists already.
    virtual bool CreateInHost(CQNSubstrateInplaceEdit* host, bool bordered, bool disabled, int mode);
    // The selected entry's data, -1 with nothing selected (no cost-mode fallback).
    virtual int GetSelectedItemData() const;

    // Cost mode: one entry per time unit (data = unit 0-4), CNBComboEditBase::CostUnitEntry
    // of the unit's rate symbol. After a pick the field shows the amount as the format manager
    // writes that rate. The format manager is borrowed until ResetContent.
    void FillCostUnits(const INBFormatManager& formatManager);

    int GetMode() const { return m_mode; }
    // The amount the last unit pick read (cost mode).
    double GetAmount() const { return m_amount; }

    void OnWindowFocus(bool gained) override;

protected:
    // One pixel higher than the cell.
    QRect ControlRect(const CQNRect& rect) const override;

private:
    // Cost mode: the user picked the entry at index.
    void OnPicked(int index);
    // Cost mode: the posted rewrite after a pick.
    void OnEditChangeAfterPick();

    int m_mode = NBComboList;
    bool m_amountPending = false;
    double m_amount = 0.0;
    int m_rememberedData = -1;
    int m_prefixLength = 0;
    std::u16string m_editText; // the cost text as typed or set, before a pick replaces it
    const INBFormatManager* m_costFormats = nullptr; // of the unit entries; borrowed
};
