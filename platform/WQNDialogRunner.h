#pragma once
// The one seam through which every modal dialog of the program runs (file dialogs, the shell's
// own dialogs, later every dialog and print dialog), beside SetMessageBoxRunner for message
// boxes. The program runs exec(); tests install a runner that inspects the dialog, sets its
// answer (a file dialog's selection, a button) and returns a result code without blocking.

#include <QDialog>

#include <functional>

// Runs the configured dialog and answers its result code (QDialog::Accepted, Rejected or the
// dialog's own done() value).
using QNDialogRunner = std::function<int(QDialog& dialog)>;
// Returns the previous runner; an empty one restores exec().
QNDialogRunner SetDialogRunner(QNDialogRunner runner);
int RunDialog(QDialog& dialog);
