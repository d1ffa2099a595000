#pragma once
// A tabbed property sheet or a wizard: the view of one dialog controller, made of pages
// (CGTPropertyPage) that save into and fill from that controller's data. Sheet and pages live
// from start-up to exit; the window is made for each showing (DoModal) and destroyed after it.
//
// A tabbed sheet shows its pages as tabs with OK, Cancel and, where the sheet has it, Apply
// Now (enabled while a page is modified). A page's window is made and filled when the page is
// first activated in a showing. Enter presses OK, whatever default button a page asked for.
// A wizard shows one page at a time with Back, Next or Finish by the page's wizard position;
// each page is filled once per showing, so Back and Next keep what the user typed.
//
// OK, Apply Now and Finish run ApplyPages: BeginApply, every page's SavePage, Apply, EndApply.
// The controller applies even when a page refused; the sheet then stays open on the first
// refusing page. Cancel and Escape save nothing. DoModal answers 1 unless the sheet was
// cancelled, so a sheet ended with code 0 (EndDialog) counts as accepted.

#include "appdata/NBDialog.h"
#include "dialogs/common/GTDialogWindow.h"

#include <QPointer>
#include <QSize>
#include <QString>

#include <vector>

class CGTPropertyPage;
class QDialogButtonBox;
class QPushButton;
class QTabWidget;
class QWizard;

class CGTPropertySheet : public CNBDialog {
public:
    // Apply Now button id, as the OK (GTIdOk) and Finish ids are.
    static constexpr int kIdApplyNow = 0x3021;
    static constexpr int kIdFinish = 0x3025;

    explicit CGTPropertySheet(QString caption = {}, int startPage = 0);
    ~CGTPropertySheet() override;

    // Pages are borrowed (members of the concrete sheet, or owned by it); tab order is the
    // order of adding.
    void AddPage(CGTPropertyPage* page);
    void RemovePage(CGTPropertyPage* page);
    int GetPageCount() const { return int(m_pages.size()); }
    CGTPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CGTPropertyPage* page) const;

    void SetWizardMode(bool wizard) { m_wizard = wizard; }
    void SetHasApplyNow(bool has) { m_hasApplyNow = has; }
    void SetCaption(QString caption) { m_caption = std::move(caption); }

    // Runs at the start of every showing: a sheet picks its start page, a wizard builds pages.
    virtual void PreparePages() {}
    // Saves every page into the controller's data and lets the controller apply.
    void ApplyPages();

    // The page shown first, or (while shown) the page to show now.
    void SetActivePage(int index);
    void SetActivePage(CGTPropertyPage* page);
    int GetActiveIndex() const;
    // Ends the showing with a code; 0 counts as accepted.
    void EndDialog(int code);
    // The window while the sheet is shown, else null.
    QDialog* GetWindow() const;
    // Presses a sheet button (GTIdOk, kIdApplyNow, kIdFinish) as a click would.
    void PressButton(int id);

    // CNBDialog: the pages save and fill themselves.
    bool SaveData() override { return true; }
    int DoModal() override;
    void EnableControls(bool) override {}
    void FillControls(CNBDlgData* data) override;

protected:
    // Runs in every showing of a tabbed sheet once its window and buttons exist, before the
    // first page is made: a sheet may add buttons of its own to the row of OK and Cancel.
    virtual void OnInitSheet(QDialog& /*window*/, QDialogButtonBox& /*buttons*/) {}

private:
    friend class CGTPropertyPage;
    int RunTabbed();
    int RunWizard();
    // The sheet's part of OK, Apply Now and Finish; false keeps the sheet open.
    bool ApplyAndCheckPages();
    void ActivateTab(int index);
    void MeasurePages(int start);
    void FitLargestPage();
    void UpdateApplyNow();

    QString m_caption;
    std::vector<CGTPropertyPage*> m_pages;
    int m_startPage;
    bool m_wizard = false;
    bool m_hasApplyNow = true;
    QSize m_largest; // the largest window a showing of the tabbed sheet has needed

    // The current showing.
    QPointer<QDialog> m_window;
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_applyNow = nullptr;
    QWizard* m_wizardWindow = nullptr;
};
