#include "app/GTDdeServer.h"

#include "app/GTShellCommand.h"

#include <QDir>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <cstdlib>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// UTF-8 bytes of the longest text taken, plus its line feed.
constexpr qint64 kMaxLineBytes = kMaxShellCommandLength * 4 + 1;

// A real folder (not a link) of this user that no one else may enter or write.
bool IsPrivateFolder(const QByteArray& path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

// Whether the other end of a connected local socket runs as this user.
bool PeerIsThisUser(qintptr descriptor)
{
    ucred peer {};
    socklen_t size = sizeof peer;
    return descriptor >= 0 &&
           ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::geteuid();
}

// Marks a connection whose command is running: it is deleted only after the handler is done.
constexpr const char* kRunning = "vantrelRunning";

} // namespace

CGTDdeServer::CGTDdeServer(Executor execute, QObject* parent) : QObject(parent), m_execute(std::move(execute))
{
    connect(&m_server, &QLocalServer::newConnection, this, &CGTDdeServer::Serve);
}

CGTDdeServer::~CGTDdeServer() = default;

QString CGTDdeServer::ServerName()
{
    QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    if (folder.isEmpty()) {
        // A name of the user's own, made private before use; one made by someone else fails
        // the check below and leaves the program without a channel.
        folder = QDir(QDir::tempPath()).filePath(QStringLiteral("vantrel-project-3-%1").arg(::geteuid())).toLocal8Bit();
        ::mkdir(folder.constData(), 0700);
    }
    if (!IsPrivateFolder(folder))
        return {};
    return QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("vantrel-project-3.dde"));
}

bool CGTDdeServer::Listen()
{
    const QString name = ServerName();
    if (name.isEmpty())
        return false;
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500))
            return false; // a running program already serves the user
    }
    QLocalServer::removeServer(name);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.setMaxPendingConnections(kMaxConnections);
    return m_server.listen(name);
}

void CGTDdeServer::Serve()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        if (m_connections >= kMaxConnections || !PeerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_connections;
        connect(socket, &QObject::destroyed, this, [this] { --m_connections; });
        socket->setReadBufferSize(kMaxLineBytes + 2);
        connect(socket, &QLocalSocket::disconnected, socket, [socket] {
            if (!socket->property(kRunning).toBool())
                socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Handle(socket); });
        // One command per connection, sent at once: a connection still open after the idle
        // time is dropped, unless its command runs.
        QTimer::singleShot(m_idleMs, socket, [socket] {
            if (!socket->property(kRunning).toBool())
                socket->abort();
        });
    }
}

void CGTDdeServer::Handle(QLocalSocket* socket)
{
    if (socket->property(kRunning).toBool())
        return; // one command per connection; the rest is ignored
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxLineBytes)
            socket->abort();
        return;
    }
    const QString text = QString::fromUtf8(socket->readLine(kMaxLineBytes + 1)).chopped(1);
    // The command may show a message box: its nested event loop may see the client go.
    socket->setProperty(kRunning, true);
    const QPointer<QLocalSocket> guard(socket);
    const bool done = text.size() < kMaxShellCommandLength && m_execute && m_execute(text);
    if (!guard)
        return;
    socket->setProperty(kRunning, false);
    if (socket->state() != QLocalSocket::ConnectedState) {
        socket->deleteLater(); // the client left while the command ran: answered nowhere
        return;
    }
    // Runs first, then answers what happened; the disconnect deletes the connection.
    socket->write(done ? "1\n" : "0\n");
    socket->flush();
    socket->disconnectFromServer();
}

int CGTDdeServer::Send(const QString& commandText, int timeoutMs)
{
    const QString name = ServerName();
    if (name.isEmpty())
        return -1;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(1000))
        return -1;
    // A server of another user never learns the file names of this one.
    if (!PeerIsThisUser(socket.socketDescriptor()))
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
