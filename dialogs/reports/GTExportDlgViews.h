#pragma once
// The windows of the two export option dialogs (controllers in GTExportDlgControllers.h).
// Both answer the platform's result (GTIdOk, GTIdCancel); the export reads the controller's
// confirmed flag instead.

#include "dialogs/common/GTDialog.h"

#include <QPointer>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QRadioButton;

class CGTDlgExportOutline : public CGTDialog {
public:
    CGTDlgExportOutline();

    bool SaveData() override;
    void EnableControls(bool on) override;
    void FillControls(CNBDlgData* data) override;

protected:
    void OnInitDialog(CGTDialogWindow& window, QBoxLayout& content) override;

private:
    QPointer<QRadioButton> m_tabs;
    QPointer<QRadioButton> m_blanks;
    QPointer<QCheckBox> m_subprojects;
};

class CGTDlgExportMSProjectXML : public CGTDialog {
public:
    CGTDlgExportMSProjectXML();

    bool SaveData() override;
    void EnableControls(bool on) override;
    void FillControls(CNBDlgData* data) override;

protected:
    void OnInitDialog(CGTDialogWindow& window, QBoxLayout& content) override;

private:
    QPointer<QRadioButton> m_all;
    QPointer<QRadioButton> m_named;
    QPointer<QComboBox> m_projects;
    QPointer<QCheckBox> m_subprojects;
};
