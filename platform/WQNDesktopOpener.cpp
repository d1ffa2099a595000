/*
 * Starts the opener as a process object that deletes itself once its run has ended or failed to
 * start. The failure callback lives in shared state that both signal handlers reach, and it runs
 * at most once.
 */
#include "platform/WQNDesktopOpener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>
#include <utility>

void QNOpenWithDesktop(const QUrl& url, std::function<void()> failed)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        // Qt's own launcher then; its answer is all there is to go by.
        if (!QDesktopServices::openUrl(url) && failed)
            QTimer::singleShot(0, std::move(failed));
        return;
    }
    // No parent: a parent's end would stop the opener and the browser it waits for.
    auto* process = new QProcess;
    // The handlers hold copies of the lambda, so the callback is shared: emptying it in one copy
    // empties it for the other.
    auto report = std::make_shared<std::function<void()>>(std::move(failed));
    const auto fail = [process, report] {
        if (*report)
            std::exchange(*report, nullptr)();
        process->deleteLater();
    };
    // A crash also raises finished, which reports it below; only a failed start never gets that
    // far.
    QObject::connect(process, &QProcess::errorOccurred, process, [fail](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fail();
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, fail](int exitCode, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || exitCode != 0)
                             return fail();
                         process->deleteLater();
                     });
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    // A local file goes as a plain path, a web address percent-encoded.
    process->start(opener, {url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
}
