#pragma once
// The Task Information sheet (dialog 1) and its General and Notes pages. Tab order: General,
// Resources, Predecessors, Notes, so that the controller's start page (0 to 3) is the tab
// index. The pages store into the controller's CGTTaskInfoDlgData when the sheet applies;
// each value that changes reaches the controller at once, inside the sheet's one update.

#include "dialogs/task/GTTaskInfoPage.h"
#include "dialogs/common/GTPropertySheet.h"
#include "dialogs/panes/GTTaskGeneralFields.h"
#include "dialogs/task/GTTaskLinkPage.h"
#include "dialogs/task/GTTaskResourcePage.h"

#include <QPointer>

class QTextEdit;

class CGTTaskGeneralPage : public CGTTaskInfoPageBase {
public:
    CGTTaskGeneralPage();
    ~CGTTaskGeneralPage() override;
    bool SavePage(CNBDlgData* data) override;
    void FillPage() override;
    CGTTaskGeneralFields& Fields() { return m_fields; }

protected:
    void OnInitDialog(QWidget& window) override;

private:
    CGTTaskGeneralFields m_fields;
};

class CGTTaskNotePage : public CGTTaskInfoPageBase {
public:
    CGTTaskNotePage();
    ~CGTTaskNotePage() override;
    bool SavePage(CNBDlgData* data) override;
    void FillPage() override;

protected:
    void OnInitDialog(QWidget& window) override;

private:
    QPointer<QTextEdit> m_note;
    bool m_filling = false;
};

class CGTDlgTaskInfo : public CGTPropertySheet {
public:
    CGTDlgTaskInfo();
    ~CGTDlgTaskInfo() override;
    // Opens on the controller's start page.
    void PreparePages() override;

private:
    CGTTaskGeneralPage m_general;
    CGTTaskResourcePage m_resources;
    CGTTaskLinkPage m_links;
    CGTTaskNotePage m_notes;
};
