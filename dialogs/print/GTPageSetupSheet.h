#pragma once
// The Page Setup sheet (dialog 18, controller in GTPageSetupDlgController.h) and its pages, in
// tab order: Page (time range, dates, scaling), Margins (margins, borders) and Legend (title,
// legend, page numbers). It has OK and Cancel but no Apply Now; beside them Print..., Preview...
// and Options... save every opened page, let the controller apply and close the sheet as
// accepted, leaving their command for the caller to run.

#include "controls/edit/NBDateTimeCtrl.h"
#include "dialogs/common/GTPropertyPage.h"
#include "dialogs/common/GTPropertySheet.h"
#include "dialogs/common/GTSpinCount.h"

#include <QPointer>

#include <array>
#include <memory>

class CGTPageSetupDlgData;
class QCheckBox;
class QLineEdit;
class QRadioButton;

// The date edit of the dialogs, made inside a dialog's window.
class CGTDateEdit : public CNBDateTimeCtrl {
public:
    // Object name "date<controlId>".
    QDateEdit* Build(QWidget& parent, int controlId);
};

class CGTPageSetupPageBase : public CGTPropertyPage {
public:
    using CGTPropertyPage::CGTPropertyPage;

protected:
    CGTPageSetupDlgData* Data() const;
};

class CGTPageSetupPage : public CGTPageSetupPageBase {
public:
    CGTPageSetupPage();
    ~CGTPageSetupPage() override;
    // Refuses a to date before the from date, whichever time range is chosen.
    bool SavePage(CNBDlgData* data) override;
    void FillPage() override;

protected:
    void OnInitDialog(QWidget& window) override;

private:
    void FollowChoices();

    QPointer<QRadioButton> m_all;
    QPointer<QRadioButton> m_dates;
    QPointer<QRadioButton> m_columnsOnly;
    std::unique_ptr<CGTDateEdit> m_from;
    std::unique_ptr<CGTDateEdit> m_to;
    QPointer<QRadioButton> m_actualSize;
    QPointer<QRadioButton> m_fitTo;
    std::unique_ptr<CGTSpinCount> m_pagesWide;
    std::unique_ptr<CGTSpinCount> m_pagesTall;
};

class CGTPageSetupMarginsPage : public CGTPageSetupPageBase {
public:
    CGTPageSetupMarginsPage();
    ~CGTPageSetupMarginsPage() override;
    bool SavePage(CNBDlgData* data) override;
    void FillPage() override;

protected:
    void OnInitDialog(QWidget& window) override;

private:
    enum Side { Top, Left, Right, Bottom };
    // Each margin may take what the page leaves beside the opposite one as shown now.
    void LimitMargins();
    // Reads every margin's text (an unreadable one reverts), then limits them again.
    void ReadMargins();

    std::array<std::unique_ptr<CGTSpinNumber>, 4> m_margins; // by Side, in cm
    std::unique_ptr<CGTSpinNumber> m_borderWidth;           // mm
    QPointer<QRadioButton> m_everyPage;
    QPointer<QRadioButton> m_outerPages;
    QPointer<QRadioButton> m_noBorders;
};

class CGTPageSetupLegendPage : public CGTPageSetupPageBase {
public:
    CGTPageSetupLegendPage();
    ~CGTPageSetupLegendPage() override;
    bool SavePage(CNBDlgData* data) override;
    void FillPage() override;

protected:
    void OnInitDialog(QWidget& window) override;

private:
    void FollowChoices();

    std::array<QPointer<QRadioButton>, 3> m_title;  // by placement
    std::array<QPointer<QRadioButton>, 3> m_legend; // by placement
    QPointer<QLineEdit> m_titleText;
    QPointer<QCheckBox> m_pageNumbers;
    QPointer<QLineEdit> m_firstPageNumber;
};

class CGTPageSetupSheet : public CGTPropertySheet {
public:
    CGTPageSetupSheet();
    ~CGTPageSetupSheet() override;

protected:
    void OnInitSheet(QDialog& window, QDialogButtonBox& buttons) override;

private:
    void OnPrintButton(int command);

    CGTPageSetupPage m_page;
    CGTPageSetupMarginsPage m_margins;
    CGTPageSetupLegendPage m_legend;
};
