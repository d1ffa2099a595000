#include "app/GTDdeServer.h"

#include "app/GTShellCommand.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

// UTF-8 bytes of the longest text taken, plus its line feed.
constexpr qint64 kMaxLineBytes = kMaxShellCommandLength * 4 + 1;

} // namespace

CGTDdeServer::CGTDdeServer(Executor execute, QObject* parent) : QObject(parent), m_execute(std::move(execute))
{
    connect(&m_server, &QLocalServer::newConnection, this, &CGTDdeServer::Serve);
}

CGTDdeServer::~CGTDdeServer() = default;

QString CGTDdeServer::ServerName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("vantrel-project-3.dde"));
}

bool CGTDdeServer::Listen()
{
    const QString name = ServerName();
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500))
            return false; // a running program already serves the user
    }
    QLocalServer::removeServer(name);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    return m_server.listen(name);
}

void CGTDdeServer::Serve()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxLineBytes)
                    socket->disconnectFromServer();
                return;
            }
            const QString text = QString::fromUtf8(socket->readLine(kMaxLineBytes + 1)).chopped(1);
            // Runs first, then answers what happened.
            const bool done = text.size() < kMaxShellCommandLength && m_execute && m_execute(text);
            socket->write(done ? "1\n" : "0\n");
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}

int CGTDdeServer::Send(const QString& commandText, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(1000))
        return -1;
    socket.write(commandText.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return 0;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return 0;
    }
    return socket.readLine().startsWith('1') ? 1 : 0;
}
