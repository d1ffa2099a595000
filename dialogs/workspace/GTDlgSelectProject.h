#pragma once
// The Select Project window (dialog 9, controller in GTSelectProjectDlgController.h): the
// candidate projects by name, the first chosen, and "Insert As SubTask", offered only when the
// controller allows a subtask and always unchecked at first. OK gives the controller the
// chosen project and the box's state as its result.

#include "dialogs/common/GTDialog.h"

#include <QPointer>

class CGTSelectProjectDlgController;
class QCheckBox;
class QComboBox;

class CGTDlgSelectProject : public CGTDialog {
public:
    CGTDlgSelectProject();

    // Hands the choice to the controller.
    bool SaveData() override;
    void EnableControls(bool on) override;
    void FillControls(CNBDlgData*) override {}

protected:
    void OnInitDialog(CGTDialogWindow& window, QBoxLayout& content) override;

private:
    CGTSelectProjectDlgController* Controller() const;

    QPointer<QComboBox> m_projects;
    QPointer<QCheckBox> m_asSubtask;
};
