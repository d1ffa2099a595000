#include "platform/WQNViewWin.h"

#include "platform/WQNView.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

CWQNViewWin::CWQNViewWin(QWidget* parent) : CWQNHostWindow(parent) {}

bool CWQNViewWin::PrintView(QPrinter& printer) { return GetView()->PrintPages(printer); }

bool CWQNViewWin::PrintWithDialog()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return PrintView(printer);
}

void CWQNViewWin::PrintPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { PrintView(*p); });
    preview.exec();
}

bool CWQNViewWin::OnScrollBy(int dx, int dy)
{
    CWQNView* view = GetView();
    const CQNPoint at = view->GetScrollPosition();
    view->ScrollTo(at.x + dx, at.y + dy);
    return true;
}
