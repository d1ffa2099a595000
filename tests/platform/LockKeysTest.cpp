// The lock keys' state: unknown and off where the platform cannot tell it (the status bar then
// leaves its indicators blank), and on an X display read from the server and followed as a
// lock key is pressed (this test runs itself again under xvfb-run and presses Caps Lock with
// xdotool; without those tools it is skipped).
#include "platform/WQNLockKeys.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace lock_keys_test {

constexpr const char* kRoleVariable = "VANTREL_LOCK_KEYS_ROLE";
constexpr const char* kTestFilter = "--gtest_filter=LockKeys.FollowTheServerOnAnXDisplay";

// Runs a program to its end while the event loop runs; its exit code, -1 when it did not end.
int RunProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
               std::string& output)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    loop.exec();
    output = process.readAll().toStdString();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Presses Caps Lock and waits until the keys report the state (or a generous while).
bool PressCapsLockAndWait(CWQNLockKeys& keys, bool wanted)
{
    std::string output;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (RunProgram(QStringLiteral("xdotool"), {"key", "Caps_Lock"}, env, output) != 0)
        return false;
    const QDeadlineTimer deadline(10000);
    while (keys.IsOn(EQNLockKey::Caps) != wanted && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return keys.IsOn(EQNLockKey::Caps) == wanted;
}

TEST(LockKeys, UnknownWithoutAnX11Display)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "runs on the offscreen platform";
    CWQNLockKeys keys;
    int changes = 0;
    keys.SetChangeHandler([&changes] { ++changes; });
    keys.Refresh();
    for (EQNLockKey key : {EQNLockKey::Caps, EQNLockKey::Num, EQNLockKey::Scroll}) {
        EXPECT_FALSE(keys.IsKnown(key));
        EXPECT_FALSE(keys.IsOn(key));
    }
    EXPECT_EQ(changes, 0);
}

TEST(LockKeys, FollowTheServerOnAnXDisplay)
{
    const char* role = std::getenv(kRoleVariable);
    if (role && std::string(role) == "display") {
        CWQNLockKeys keys;
        int changes = 0;
        keys.SetChangeHandler([&changes] { ++changes; });
        for (EQNLockKey key : {EQNLockKey::Caps, EQNLockKey::Num, EQNLockKey::Scroll})
            EXPECT_TRUE(keys.IsKnown(key));
        const bool before = keys.IsOn(EQNLockKey::Caps);
        ASSERT_TRUE(PressCapsLockAndWait(keys, !before));
        EXPECT_EQ(changes, 1);
        ASSERT_TRUE(PressCapsLockAndWait(keys, before));
        EXPECT_EQ(changes, 2);
        return;
    }
    const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
    if (xvfb.isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "needs xvfb-run and xdotool";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kRoleVariable, "display");
    env.insert("QT_QPA_PLATFORM", "xcb");
    std::string output;
    const int code = RunProgram(xvfb, {"-a", QCoreApplication::applicationFilePath(), kTestFilter}, env, output);
    if (code != 0 && output.find("[ RUN      ]") == std::string::npos)
        GTEST_SKIP() << "no X display could be started under xvfb-run:\n" << output;
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

} // namespace lock_keys_test
