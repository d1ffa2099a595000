#pragma once
// Hears the end of the program from outside: SIGTERM (a plain kill, shutdown), SIGHUP (the
// terminal went), SIGINT (Ctrl+C) and the desktop session manager's logout. The handler only
// writes the signal's number to a socket pair; a QSocketNotifier on the other end calls onEnd
// on the window thread, where everything may be done. The session manager's commit request
// calls onCommit, which must ask nothing: the session may end right after it.
//
//     CGTSessionEnd watcher(/*onEnd*/ [&] { app.EndSession(); }, /*onCommit*/ [&] { app.KeepWork(); });
//
// The handlers are installed while the watcher lives and the ones before it are put back when
// it goes; after the first signal a second one ends the program the system's way.

#include <QObject>

#include <csignal>
#include <functional>
#include <memory>

class QSessionManager;
class QSocketNotifier;

class CGTSessionEnd : public QObject {
public:
    CGTSessionEnd(std::function<void()> onEnd, std::function<void()> onCommit);
    ~CGTSessionEnd() override;
    CGTSessionEnd(const CGTSessionEnd&) = delete;
    CGTSessionEnd& operator=(const CGTSessionEnd&) = delete;

private:
    void OnSignal();
    void RestoreHandlers();

    std::function<void()> m_onEnd;
    std::function<void()> m_onCommit;
    int m_sockets[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_previous[3] {};
    bool m_installed = false;
};
