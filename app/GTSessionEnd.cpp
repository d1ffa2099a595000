#include "app/GTSessionEnd.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// A signal handler reaches nothing but process-wide state: the one socket it writes to.
volatile sig_atomic_t g_writeEnd = -1;

extern "C" void OnEndSignal(int signal)
{
    const int saved = errno;
    const char number = static_cast<char>(signal);
    if (g_writeEnd >= 0) {
        // A full socket already holds a wake-up: nothing is lost when this one is not written.
        [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &number, 1);
    }
    errno = saved;
}

} // namespace

CGTSessionEnd::CGTSessionEnd(std::function<void()> onEnd, std::function<void()> onCommit)
    : m_onEnd(std::move(onEnd)), m_onCommit(std::move(onCommit))
{
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Logout: keep the work now, without a question; the session ends the program after.
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
            if (m_onCommit)
                m_onCommit();
        });
    }
    // One watcher at a time: the handlers write to one socket.
    if (g_writeEnd >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_sockets) != 0)
        return;
    ::fcntl(m_sockets[0], F_SETFL, O_NONBLOCK);
    ::fcntl(m_sockets[1], F_SETFL, O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(m_sockets[1], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { OnSignal(); });
    g_writeEnd = m_sockets[0];
    struct sigaction action {};
    action.sa_handler = &OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &action, &m_previous[i]);
    m_installed = true;
}

CGTSessionEnd::~CGTSessionEnd()
{
    RestoreHandlers();
    m_notifier.reset();
    for (int& socket : m_sockets)
        if (socket >= 0)
            ::close(socket), socket = -1;
}

void CGTSessionEnd::RestoreHandlers()
{
    if (!m_installed)
        return;
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &m_previous[i], nullptr);
    g_writeEnd = -1;
    m_installed = false;
}

void CGTSessionEnd::OnSignal()
{
    char numbers[16];
    while (::read(m_sockets[1], numbers, sizeof numbers) > 0) {
    }
    if (!m_installed)
        return;
    // A second signal while the work is kept ends the program at once.
    RestoreHandlers();
    if (m_onEnd)
        m_onEnd();
}
