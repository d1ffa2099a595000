#pragma once
// Workspace properties (dialog 12): one workspace's currency format (its own format manager)
// and its working-time factors (the kernel properties 258 hours per day, 259 hours per week,
// 260 days per month). SetData copies them into the data; Apply writes back what the user
// changed: the currency in one batch of format changes, the factors in one kernel update, so
// one OK is one undo step. The format manager is not part of the kernel's undo history, so a
// currency change marks the document modified itself.
//
// ShowModal answers 1 after OK, else 0.

#include "appdata/GTDialogControllers.h"
#include "appdata/NBDialogData.h"
#include "format/NBFormatManager.h"

#include <string>

class CGTWorkspasePropDlgData : public CNBDlgData {
public:
    CGTWorkspasePropDlgData();

    CValueStateT<std::u16string, 0> currencySymbol{this};
    CValueStateT<ENBCostFormat, 1> costFormat{this};
    CValueStateT<int, 2> currencyDigits{this};
    CValueStateT<int, 3> hoursPerDay{this};
    CValueStateT<int, 4> hoursPerWeek{this};
    CValueStateT<int, 5> daysPerMonth{this};
};

class CGTWorkspasePropDlgController : public IGTWorkspasePropDlgController, public CValueStateListener {
public:
    // Nothing without the document's format manager and kernel.
    void SetData(CGTDocument* document) override;

    std::unique_ptr<CNBDlgData> CreateData() override;
    void Apply() override;

    CGTWorkspasePropDlgData* GetData() const { return dynamic_cast<CGTWorkspasePropDlgData*>(GetDlgData()); }

private:
    CGTDocument* m_document = nullptr; // borrowed for one showing
};
