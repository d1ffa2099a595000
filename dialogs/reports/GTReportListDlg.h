#pragma once
// The Reports dialog's window: the report groups and reports as a tree, the chosen entry's
// picture and text, the output format, "Generate..." and "Close". Each showing rebuilds the
// tree (groups and reports in the reverse of the manager's order, the last group selected)
// and starts with HTML. The dialog stays open after a report was generated; a report that
// could not be made is told with its folder.

#include "dialogs/common/GTDialog.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CGTReportListDlg : public CGTDialog {
public:
    CGTReportListDlg();

    bool SaveData() override;
    void EnableControls(bool on) override;
    void FillControls(CNBDlgData* data) override;

    // What "Generate..." does.
    void OnGenerate();

protected:
    void OnInitDialog(CGTDialogWindow& window, QBoxLayout& content) override;

private:
    void OnSelectionChanged(QTreeWidgetItem* item);

    QPointer<QTreeWidget> m_tree;
    QPointer<QLabel> m_picture;
    QPointer<QLabel> m_description;
    QPointer<QComboBox> m_formats;
    QPointer<QPushButton> m_generate;
};
