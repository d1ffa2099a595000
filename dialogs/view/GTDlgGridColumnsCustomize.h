#pragma once
// The Column Customization window (dialog 0, controller in
// GTGridColumnsCustomizeDlgController.h): a list of the optional columns, each with a tick
// when it is shown, and "Select All" and "Deselect All", each enabled only while it would
// change something.

#include "dialogs/common/GTDialog.h"

#include <QPointer>

class CGTGridColumnsCustomizeDlgController;
class QListWidget;
class QPushButton;

class CGTDlgGridColumnsCustomize : public CGTDialog {
public:
    CGTDlgGridColumnsCustomize();

    // The ticks into the controller's data; false without data.
    bool SaveData() override;
    void EnableControls(bool) override {}
    // Reads the controller's data, whatever is passed.
    void FillControls(CNBDlgData*) override;

protected:
    void OnInitDialog(CGTDialogWindow& window, QBoxLayout& content) override;

private:
    CGTGridColumnsCustomizeDlgController* Controller() const;
    void TickAll(bool ticked);
    void UpdateButtons();

    QPointer<QListWidget> m_list;
    QPointer<QPushButton> m_selectAll;
    QPointer<QPushButton> m_deselectAll;
};
