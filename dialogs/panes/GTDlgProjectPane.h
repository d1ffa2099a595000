#pragma once
// The docked project pane (dialog 5): name, start date, company and author of the projects
// selected in the project list (CGTProjectDlgController). Every field is stored when it is
// left, all of them on Enter, and whatever was typed before a new selection refills the
// pane. The fields stretch with the pane's width.

#include "dialogs/panes/GTPaneView.h"

#include <QLineEdit>
#include <QPointer>

#include <array>
#include <memory>

class CNBDateTimeCtrl;

class CGTDlgProjectPane : public CGTPaneView {
public:
    explicit CGTDlgProjectPane(QWidget* parent = nullptr);
    ~CGTDlgProjectPane() override;

    // CNBDialog
    bool SaveData() override;
    void EnableControls(bool on) override;
    void FillControls(CNBDlgData* data) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Name, start, company, author.
    std::array<QWidget*, 4> Fields() const;
    void Layout(int width);

    QPointer<QLineEdit> m_name;
    std::unique_ptr<CNBDateTimeCtrl> m_start;
    QPointer<QLineEdit> m_company;
    QPointer<QLineEdit> m_author;
};
