#pragma once
// The shell's command channel of a running program: a per-user local socket that takes the
// command texts of GTShellCommand.h, one per connection, runs each and answers the result
// ("1" done, "0" refused or failed) after it ran. A second start with a file connects first
// and hands its open over, so one program serves the user.
//
// Wire form: the command text in UTF-8 ending in a line feed; the answer likewise. A text of
// kMaxShellCommandLength characters or more is refused unread.
//
// Only the user reaches it: the socket lives in XDG_RUNTIME_DIR, or else in a folder of its
// own under the temporary folder made with mode 0700; either is used only while it is a real
// folder owned by the user that no one else may enter. Both ends check the other's user id
// (SO_PEERCRED). Connections that stay idle kIdleMs are closed and at most kMaxConnections are
// served at once, so a flood of slow or broken clients never holds the program.

#include <QLocalServer>
#include <QObject>

#include <functional>

class QLocalSocket;

class CGTDdeServer : public QObject {
public:
    using Executor = std::function<bool(const QString& commandText)>;

    static constexpr int kMaxConnections = 8;
    static constexpr int kIdleMs = 5000;

    explicit CGTDdeServer(Executor execute, QObject* parent = nullptr);
    ~CGTDdeServer() override;

    // A stale socket of an ended program is removed first; false when another program listens
    // or the socket cannot be made (also when no safe folder exists for it).
    bool Listen();
    // The socket's path; empty when no folder of the user's own is at hand.
    static QString ServerName();
    // Sends a command text to the running program: 1 done, 0 refused, -1 when none of this
    // user listens.
    static int Send(const QString& commandText, int timeoutMs = 30000);

    // Connections open now.
    int GetConnectionCount() const { return m_connections; }
    void SetIdleTimeout(int ms) { m_idleMs = ms; }

private:
    void Serve();
    void Handle(QLocalSocket* socket);

    Executor m_execute;
    QLocalServer m_server;
    int m_connections = 0;
    int m_idleMs = kIdleMs;
};
