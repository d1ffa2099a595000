#include "dialogs/common/GTDialogWindow.h"

#include <QApplication>

CGTDialogWindow::CGTDialogWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    // A dialog has a title and a close button; the desktop adds no minimise or maximise.
    // Modal also when a test runner shows it instead of exec(): nested dialogs find it on top.
    setModal(true);
}

void CGTDialogWindow::reject()
{
    done(GTIdCancel);
}

QWidget* CGTDialogWindow::ParentForNewDialog()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}
