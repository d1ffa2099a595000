// The command channel a second start uses: where its socket may live, and that no client (gone,
// idle, flooding or broken) can hold, crash or stop the program.
#include "app/GTDdeServer.h"
#include "app/GTShellCommand.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace command_channel_test {

namespace fs = std::filesystem;

// Sets an environment variable (or clears it) for the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Runs the event loop until done answers true or the limit passed; answers done().
template <class Done>
bool PumpUntil(Done done, int limitMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// A plain client of the socket, as any local program could be.
int ConnectRaw(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = path.toLocal8Bit();
    std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST(CommandChannel, SocketLivesOnlyInAFolderOfTheUsersOwn)
{
    qn::test::TempDir dir;
    const fs::path privateFolder = dir / "private";
    const fs::path openFolder = dir / "open";
    const fs::path linkFolder = dir / "link";
    fs::create_directory(privateFolder);
    fs::create_directory(openFolder);
    ::chmod(privateFolder.c_str(), 0700);
    ::chmod(openFolder.c_str(), 0777);
    fs::create_directory_symlink(privateFolder, linkFolder);
    const std::string own = "vantrel-project-3-" + std::to_string(::geteuid());
    const fs::path tmpMade = dir / "tmp-made";
    const fs::path tmpTaken = dir / "tmp-taken";
    fs::create_directories(tmpMade);
    fs::create_directories(tmpTaken / own);
    ::chmod((tmpTaken / own).c_str(), 0777); // made first by someone else, open to all

    struct Case {
        const char* name;
        std::optional<std::string> runtime;
        fs::path temporary;
        std::string folder; // empty: no channel
    };
    const Case cases[] = {
        {"RuntimeFolder", privateFolder.string(), dir.path(), privateFolder.string()},
        {"RuntimeFolderOthersMayEnter", openFolder.string(), dir.path(), ""},
        {"RuntimeFolderIsALink", linkFolder.string(), dir.path(), ""},
        {"NoRuntimeFolderMakesAPrivateOne", std::nullopt, tmpMade, (tmpMade / own).string()},
        {"NoRuntimeFolderAndTheNameIsTaken", std::nullopt, tmpTaken, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
        ScopedEnv temporary("TMPDIR", c.temporary.string());
        const QString name = CGTDdeServer::ServerName();
        if (c.folder.empty()) {
            EXPECT_TRUE(name.isEmpty()) << name.toStdString();
            CGTDdeServer server(nullptr);
            EXPECT_FALSE(server.Listen());
            EXPECT_EQ(CGTDdeServer::Send(QStringLiteral("[open(\"x\")]"), 100), -1);
            continue;
        }
        EXPECT_EQ(QFileInfo(name).absolutePath().toStdString(), c.folder);
        struct stat info {};
        ASSERT_EQ(::lstat(c.folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    // Another user's folder, however private, is not the user's.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(privateFolder.c_str(), 65534, 65534), 0);
        ScopedEnv runtime("XDG_RUNTIME_DIR", privateFolder.string());
        EXPECT_TRUE(CGTDdeServer::ServerName().isEmpty());
    }
}

class ServedChannel : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_server = std::make_unique<CGTDdeServer>([this](const QString& text) {
            m_heard.push_back(text);
            if (m_during)
                m_during();
            return text == u"ok";
        });
        ASSERT_TRUE(m_server->Listen());
        m_name = CGTDdeServer::ServerName();
    }

    // Sends from another thread, as a second start does, while this one serves.
    int SendAside(const QString& text)
    {
        std::atomic<int> answer{-2};
        std::thread client([&] { answer = CGTDdeServer::Send(text, 5000); });
        PumpUntil([&] { return answer != -2; });
        client.join();
        return answer;
    }

    std::unique_ptr<CGTDdeServer> m_server;
    QString m_name;
    std::vector<QString> m_heard;
    std::function<void()> m_during;
};

// The client gives up while the command still runs (a message box is up): the answer goes
// nowhere and the connection is dropped only after the command is done.
TEST_F(ServedChannel, ClientGoneMidCommandIsAnsweredNowhere)
{
    QLocalSocket* client = new QLocalSocket;
    m_during = [client] {
        client->abort(); // the second start gives up
        QEventLoop nested; // as a message box runs one
        QTimer::singleShot(100, &nested, &QEventLoop::quit);
        nested.exec();
    };
    client->connectToServer(m_name);
    ASSERT_TRUE(PumpUntil([client] { return client->state() == QLocalSocket::ConnectedState; }));
    client->write("ok\n");
    client->flush();
    ASSERT_TRUE(PumpUntil([this] { return !m_heard.empty(); }));
    ASSERT_TRUE(PumpUntil([this] { return m_server->GetConnectionCount() == 0; }));
    delete client;
    // Still serving.
    m_during = nullptr;
    EXPECT_EQ(SendAside(QStringLiteral("ok")), 1);
}

// Clients that connect and say nothing are closed after the idle time; no more than the bound
// are held at once.
TEST_F(ServedChannel, IdleConnectionsCloseAndTheirNumberIsBounded)
{
    m_server->SetIdleTimeout(200);
    std::vector<int> idle;
    for (int i = 0; i < 3 * CGTDdeServer::kMaxConnections; ++i) {
        idle.push_back(ConnectRaw(m_name));
        ASSERT_GE(idle.back(), 0);
    }
    PumpUntil([this] { return m_server->GetConnectionCount() >= CGTDdeServer::kMaxConnections; }, 2000);
    EXPECT_LE(m_server->GetConnectionCount(), CGTDdeServer::kMaxConnections);
    EXPECT_TRUE(PumpUntil([this] { return m_server->GetConnectionCount() == 0; }));
    for (const int fd : idle)
        ::close(fd);
    EXPECT_EQ(SendAside(QStringLiteral("ok")), 1);
    EXPECT_TRUE(m_heard == std::vector<QString>{QStringLiteral("ok")});
}

// A flood of broken and oversized messages from other threads: each is refused unread or
// answered "0", none blocks, and a real command afterwards is served.
TEST_F(ServedChannel, FloodOfMalformedMessagesIsRefused)
{
    m_server->SetIdleTimeout(500);
    constexpr int kClients = 200;
    std::atomic<int> finished{0};
    std::thread flood([this, &finished] {
        const std::string oversized(kMaxShellCommandLength * 4 + 100, 'x');
        const std::string cases[] = {oversized, "[open(\"no-such-file\")\n", std::string("\0\xff\xfe\n", 4),
                                     std::string(kMaxShellCommandLength + 10, 'y') + "\n"};
        for (int i = 0; i < kClients; ++i) {
            const int fd = ConnectRaw(m_name);
            if (fd >= 0) {
                const std::string& bytes = cases[i % 4];
                [[maybe_unused]] const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                ::close(fd);
            }
            ++finished;
        }
    });
    const bool flooded = PumpUntil([&finished] { return finished == kClients; }, 30000);
    flood.join();
    ASSERT_TRUE(flooded);
    EXPECT_TRUE(PumpUntil([this] { return m_server->GetConnectionCount() == 0; }));
    // Nothing oversized reached the program; what did was refused.
    for (const QString& text : m_heard)
        EXPECT_LT(text.size(), kMaxShellCommandLength);
    EXPECT_EQ(SendAside(QStringLiteral("ok")), 1);
}

} // namespace command_channel_test
