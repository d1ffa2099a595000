#include "platform/WQNViewWin.h"

#include "framework/QNMessageBox.h"
#include "platform/WQNDialogRunner.h"
#include "platform/WQNView.h"

#include <QCoreApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

CWQNViewWin::CWQNViewWin(QWidget* parent) : CWQNHostWindow(parent) {}

bool CWQNViewWin::PrintView(QPrinter& printer)
{
    CWQNView* view = GetView();
    if (view->PrintPages(printer))
        return true;
    // No pages: the view has said why, or there was nothing to print.
    if (view->GetLastPageCount() > 0)
        ReportPrintNotStarted();
    return false;
}

void CWQNViewWin::ReportPrintNotStarted()
{
    ShowMessageBox(u"Could not start print job.", QCoreApplication::applicationName().toStdU16String(), 0x301);
}

bool CWQNViewWin::PrintWithDialog()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (RunDialog(dialog) != QDialog::Accepted)
        return false;
    return PrintView(printer);
}

void CWQNViewWin::PrintPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { PrintView(*p); });
    RunDialog(preview);
}

bool CWQNViewWin::OnScrollBy(int dx, int dy)
{
    CWQNView* view = GetView();
    const CQNPoint at = view->GetScrollPosition();
    view->ScrollTo(at.x + dx, at.y + dy);
    return true;
}
