#pragma once
// The shell's command channel of a running program: a per-user local socket that takes the
// command texts of GTShellCommand.h, one per connection, runs each and answers the result
// ("1" done, "0" refused or failed) after it ran. A second start with a file connects first
// and hands its open over, so one program serves the user.
//
// Wire form: the command text in UTF-8 ending in a line feed; the answer likewise. A text of
// kMaxShellCommandLength characters or more is refused unread.

#include <QLocalServer>
#include <QObject>

#include <functional>

class CGTDdeServer : public QObject {
public:
    using Executor = std::function<bool(const QString& commandText)>;

    explicit CGTDdeServer(Executor execute, QObject* parent = nullptr);
    ~CGTDdeServer() override;

    // A stale socket of an ended program is removed first; false when another program listens
    // or the socket cannot be made.
    bool Listen();
    // The socket's path, in the user's runtime folder.
    static QString ServerName();
    // Sends a command text to the running program: 1 done, 0 refused, -1 when none listens.
    static int Send(const QString& commandText, int timeoutMs = 30000);

private:
    void Serve();

    Executor m_execute;
    QLocalServer m_server;
};
