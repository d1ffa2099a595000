/*
 * Builds a page's window inside a host widget, either to stay (CreatePageWindow) or only while a
 * callback measures it (MeasurePageWindow). Both run OnInitDialog before FillPage, which needs the
 * controls to exist. The controller and data are reached through the sheet pointer, so they are
 * null outside a sheet.
 */
#include "dialogs/common/GTPropertyPage.h"

#include "appdata/NBDialogController.h"
#include "dialogs/common/GTPropertySheet.h"

#include <QLayout>

CGTPropertyPage::CGTPropertyPage(QString caption) : m_caption(std::move(caption)) {}

CGTPropertyPage::~CGTPropertyPage()
{
    // Takes this page out of the sheet's list, which would otherwise keep a dangling pointer.
    if (m_sheet)
        m_sheet->RemovePage(this);
}

void CGTPropertyPage::SetModified(bool modified)
{
    m_modified = modified;
    if (m_sheet)
        m_sheet->UpdateApplyNow();
}

CNBDialogController* CGTPropertyPage::GetSheetController() const
{
    return m_sheet ? m_sheet->GetController() : nullptr;
}

CNBDlgData* CGTPropertyPage::GetSheetDlgData() const
{
    CNBDialogController* controller = GetSheetController();
    return controller ? controller->GetDlgData() : nullptr;
}

bool CGTPropertyPage::OnApply()
{
    // Reads the flag SavePage left behind, so the sheet must save the page before asking.
    if (IsPageValid())
        return true;
    if (m_sheet)
        m_sheet->SetActivePage(this);
    return false;
}

void CGTPropertyPage::MeasurePageWindow(QWidget& host, const std::function<void()>& measure)
{
    if (m_window) {
        measure();
        return;
    }
    auto* window = new QWidget(&host);
    if (QLayout* layout = host.layout())
        layout->addWidget(window);
    m_window = window;
    OnInitDialog(*window);
    // Filled, as a grid's rows or a list's lines take room; what filling marks is not the user's.
    FillPage();
    measure();
    m_window = nullptr;
    delete window;
    m_modified = false;
}

bool CGTPropertyPage::CreatePageWindow(QWidget& host)
{
    if (m_window)
        return false;
    auto* window = new QWidget(&host);
    if (QLayout* layout = host.layout())
        layout->addWidget(window);
    m_window = window;
    OnInitDialog(*window);
    FillPage();
    return true;
}
