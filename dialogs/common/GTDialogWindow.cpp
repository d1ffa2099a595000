#include "dialogs/common/GTDialogWindow.h"

#include <QApplication>

CGTDialogWindow::CGTDialogWindow(QWidget* parent) : QDialog(parent)
{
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
