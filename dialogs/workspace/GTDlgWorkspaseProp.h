#pragma once
// The Workspace properties window (dialog 12, controller in GTWorkspasePropDlgController.h):
// currency symbol, placement and digits, and the working-time factors of one workspace. The
// placement list shows a sample amount in each placement with the symbol and digits typed so
// far, rebuilt when either edit loses the focus. Numbers stay within their spin ranges;
// nothing else is checked.

#include "dialogs/common/GTDialog.h"

#include <QPointer>

#include <memory>

class CGTSpinCount;
class QComboBox;
class QLineEdit;

class CGTDlgWorkspaseProp : public CGTDialog {
public:
    CGTDlgWorkspaseProp();
    ~CGTDlgWorkspaseProp() override;

    bool SaveData() override;
    void EnableControls(bool) override {}
    void FillControls(CNBDlgData* data) override;

protected:
    void OnInitDialog(CGTDialogWindow& window, QBoxLayout& content) override;

private:
    void RebuildPlacements();

    QPointer<QLineEdit> m_symbol;
    QPointer<QComboBox> m_placement;
    std::unique_ptr<CGTSpinCount> m_digits;
    std::unique_ptr<CGTSpinCount> m_hoursPerDay;
    std::unique_ptr<CGTSpinCount> m_hoursPerWeek;
    std::unique_ptr<CGTSpinCount> m_daysPerMonth;
};
