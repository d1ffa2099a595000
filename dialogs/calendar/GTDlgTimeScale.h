#pragma once
// The Timescale dialog's window (dialog 8, controller in GTTimeScaleDlgController.h): unit and
// alignment of the top tier, unit, alignment and count of the bottom tier.
//
// A unit choice that puts a finer unit on top than below is refused at once: the message
// shows and the box goes back to the last accepted unit. A count the top unit cannot hold is
// refused on OK, and the dialog stays open. The count goes up to 365 for days, else to 100.

#include "dialogs/common/GTDialog.h"

#include <QPointer>

#include <memory>

class CGTSpinCount;
class QComboBox;

class CGTDlgTimeScale : public CGTDialog {
public:
    CGTDlgTimeScale();
    ~CGTDlgTimeScale() override;

    bool SaveData() override;
    void EnableControls(bool) override {}
    void FillControls(CNBDlgData* data) override;

protected:
    void OnInitDialog(CGTDialogWindow& window, QBoxLayout& content) override;
    bool CheckControls() override;

private:
    void OnTopUnitChosen(int index);
    void OnBottomUnitChosen(int index);
    void SetCountRange(int bottomUnit);

    QPointer<QComboBox> m_topUnit;
    QPointer<QComboBox> m_topAlign;
    QPointer<QComboBox> m_bottomUnit;
    QPointer<QComboBox> m_bottomAlign;
    std::unique_ptr<CGTSpinCount> m_count;
    int m_acceptedTop = 0;
    int m_acceptedBottom = 0;
};
