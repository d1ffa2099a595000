#include "platform/WQNDialogRunner.h"

namespace {

QNDialogRunner& Runner()
{
    static QNDialogRunner runner;
    return runner;
}

} // namespace

QNDialogRunner SetDialogRunner(QNDialogRunner runner)
{
    QNDialogRunner previous = std::move(Runner());
    Runner() = std::move(runner);
    return previous;
}

int RunDialog(QDialog& dialog)
{
    if (Runner()) {
        // A copy: the runner may install another one while it runs.
        const QNDialogRunner runner = Runner();
        return runner(dialog);
    }
    return dialog.exec();
}
