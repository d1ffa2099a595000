// The program started as a separate process: a second start hands its file to the running one,
// register and unregister write only our desktop files, and preferences written by one process
// are read by the next.
#include "tests/app/ShellFixture.h"

#include "app/GTDdeServer.h"
#include "app/VantrelProjectDoc.h"
#include "appdata/GTApplicationData.h"
#include "framework/QNAppProperty.h"
#include "framework/QNPreferencesArch.h"
#include "platform/QNQtSettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace {

using qn::test::ShellFixture;

// Runs a program with extra environment while this process keeps serving its event loop;
// answers the exit code, -1 when it did not end normally in time.
int RunProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& extra)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (const QString& key : extra.keys())
        env.insert(key, extra.value(key));
    process.setProcessEnvironment(env);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString Program()
{
    return QCoreApplication::applicationDirPath() + "/vantrel-project";
}

void Touch(const std::filesystem::path& path)
{
    std::ofstream(path) << "x";
}

class ShellProcess : public ShellFixture {};

TEST_F(ShellProcess, SecondStartHandsOnlyOpenableFilesToTheRunningProgram)
{
    std::vector<QString> opened;
    m_hooks.openDocument = [&opened](const QString& path) {
        opened.push_back(path);
        return true;
    };
    ASSERT_TRUE(Start());

    Touch(m_dir / "plan.vnp");
    Touch(m_dir / "letter.doc");
    ASSERT_EQ(::mkfifo((m_dir / "pipe.vnp").c_str(), 0600), 0);
    const std::string longName = std::string(560, 'a') + ".vnp";
    struct Case {
        const char* name;
        QString path;
        int exitCode;
    };
    auto at = [this](const std::string& name) { return QString::fromStdString((m_dir / name).string()); };
    const Case cases[] = {
        {"MissingFile", at("gone.vnp"), 1},
        {"WrongSuffix", at("letter.doc"), 1},
        {"Fifo", at("pipe.vnp"), 1},
        {"TextOf520OrMore", at(longName), 1},
        {"Workspace", at("plan.vnp"), 0},
    };
    // The second program finds the first through the runtime folder this process uses.
    QProcessEnvironment env;
    env.insert("XDG_RUNTIME_DIR", QString::fromLocal8Bit(std::getenv("XDG_RUNTIME_DIR")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunProgram(Program(), {c.path}, env), c.exitCode);
    }
    EXPECT_EQ(opened, (std::vector<QString>{at("plan.vnp")}));
    // The running program took the file and keeps running.
    EXPECT_NE(m_app->GetMainFrame(), nullptr);
    EXPECT_EQ(m_app->GetRecentFiles().value(0), at("plan.vnp"));
}

TEST_F(ShellProcess, SecondStartOpensTheWorkspaceHereAndAnswersWithTheResult)
{
    ASSERT_TRUE(Start());
    const QString plan = QString::fromStdString((m_dir / "plan.vnp").string());
    CVantrelProjectDoc* made = m_app->NewDocument();
    ASSERT_NE(made, nullptr);
    made->SaveToPath(plan.toStdU16String());
    ASSERT_TRUE(m_app->CloseDocument(made));
    const QString damaged = QString::fromStdString((m_dir / "damaged.vnp").string());
    QFile::copy(plan, damaged);
    QFile::resize(damaged, QFileInfo(plan).size() / 2);

    QProcessEnvironment env;
    env.insert("XDG_RUNTIME_DIR", QString::fromLocal8Bit(std::getenv("XDG_RUNTIME_DIR")));
    // Refused: the running program said why, and opened nothing.
    EXPECT_EQ(RunProgram(Program(), {damaged}, env), 1);
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_app->GetDocuments().empty());
    EXPECT_EQ(RunProgram(Program(), {plan}, env), 0);
    ASSERT_EQ(m_app->GetDocuments().size(), 1u);
    EXPECT_EQ(m_app->GetActiveDocument()->GetPathName(), plan.toStdU16String());
    EXPECT_EQ(m_app->GetRecentFiles().value(0), plan);
}

TEST_F(ShellProcess, ChannelRefusesPrintAndCommandsButKeepsOpensWhileAModalDialogRuns)
{
    std::vector<QString> opened;
    m_hooks.openDocument = [&opened](const QString& path) { return opened.push_back(path), true; };
    ASSERT_TRUE(Start());
    Touch(m_dir / "plan.vnp");
    const QString path = QString::fromStdString((m_dir / "plan.vnp").string());
    EXPECT_FALSE(m_app->ExecuteShellCommand(QStringLiteral("[print(\"%1\")]").arg(path)));
    EXPECT_FALSE(m_app->ExecuteShellCommand(QStringLiteral("[open(\"%1\")][open(\"x\")]").arg(path)));
    EXPECT_FALSE(m_app->ExecuteShellCommand(QStringLiteral("[open(%1)]").arg(path)));
    opened.clear(); // the print opened the file before it found nothing to print
    m_app->GetMainFrame()->setEnabled(false);
    EXPECT_FALSE(m_app->ExecuteShellCommand(QStringLiteral("[print(\"%1\")]").arg(path)));
    EXPECT_FALSE(m_app->ExecuteShellCommand(QStringLiteral("[open(\"%1\")]").arg(QString::fromStdString((m_dir / "letter.doc").string()))));
    // The open waits for the dialog, and comes once it has closed.
    EXPECT_TRUE(m_app->ExecuteShellCommand(QStringLiteral("[open(\"%1\")]").arg(path)));
    QTest::qWait(300);
    EXPECT_TRUE(opened.empty());
    m_app->GetMainFrame()->setEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&opened] { return !opened.empty(); }, 5000));
    EXPECT_EQ(opened, (std::vector<QString>{path}));
}

// A second start while the start-up screen is up: the running program opens the file when the
// screen closes, and the second start ends as the open went.
TEST_F(ShellProcess, FileSentDuringTheStartupScreenOpensWhenItCloses)
{
    Touch(m_dir / "plan.vnp");
    const QString path = QString::fromStdString((m_dir / "plan.vnp").string());
    std::vector<QString> opened;
    m_hooks.openDocument = [&opened](const QString& file) { return opened.push_back(file), true; };
    int answer = -2;
    m_dialogScript = [&](QDialog& dialog) {
        if (dialog.objectName() == u"StartupScreen") {
            QProcessEnvironment env;
            env.insert("XDG_RUNTIME_DIR", QString::fromLocal8Bit(std::getenv("XDG_RUNTIME_DIR")));
            // The screen runs modally here: the sender waits for the answer.
            dialog.setModal(true);
            dialog.show();
            answer = RunProgram(Program(), {path}, env);
            dialog.hide();
        }
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(Start());
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(QTest::qWaitFor([&opened] { return !opened.empty(); }, 5000));
    EXPECT_EQ(opened, (std::vector<QString>{path}));
}

TEST_F(ShellProcess, RegisterAndUnregisterTouchOnlyOurFiles)
{
    qn::test::TempDir data;
    QProcessEnvironment env;
    env.insert("XDG_DATA_HOME", QString::fromStdString(data.path().string()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((data / "config").string()));
    auto files = [&data] {
        QStringList found;
        QDirIterator it(QString::fromStdString(data.path().string()), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(QString::fromStdString(data.path().string())).relativeFilePath(it.next());
        found.sort();
        return found;
    };
    EXPECT_EQ(RunProgram(Program(), {"/register"}, env), 0);
    EXPECT_EQ(files(), (QStringList{"applications/vantrel-project.desktop",
                                    "icons/hicolor/scalable/apps/vantrel-project.svg",
                                    "mime/packages/vantrel-project.xml"}));
    QFile desktop(QString::fromStdString((data / "applications/vantrel-project.desktop").string()));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QByteArray entry = desktop.readAll();
    EXPECT_TRUE(entry.contains("MimeType=application/x-vantrel-project;"));
    // The entry starts this build's program, with the icon written beside it.
    EXPECT_TRUE(entry.contains("\nExec=\"" + Program().toUtf8() + "\" %f\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nIcon=vantrel-project\n"));

    Touch(data / "applications/other.desktop");
    EXPECT_EQ(RunProgram(Program(), {"-unregister"}, env), 0);
    EXPECT_EQ(files(), (QStringList{"applications/other.desktop"}));
}

// Set in the child process that reads what the parent wrote: the settings folder.
constexpr const char* kReaderFolder = "VANTREL_SHELL_PREFERENCES_READER";

void WriteRaw(const char16_t* name, const QNSettingValue& value)
{
    CQNPreferencesArch arch(false);
    ASSERT_TRUE(arch.OpenSection(u"Preferences"));
    switch (value.index()) {
    case 0: arch.WriteInt(name, static_cast<std::int32_t>(std::get<0>(value))); break;
    case 2: {
        const auto& bytes = std::get<2>(value);
        arch.WriteBinary(name, bytes.data(), bytes.size());
        break;
    }
    default: break;
    }
    arch.CloseSection();
}

std::vector<std::uint8_t> Interval(double from, double to)
{
    std::vector<std::uint8_t> bytes(16);
    std::memcpy(bytes.data(), &from, 8);
    std::memcpy(bytes.data() + 8, &to, 8);
    return bytes;
}

// The reading half, run in a fresh process: what the parent's case left must read back so.
TEST(ShellPreferencesReader, ReadsWhatTheParentLeft)
{
    const char* folder = std::getenv(kReaderFolder);
    if (!folder)
        GTEST_SKIP() << "runs as the child of ShellProcess.PreferencesReachAFreshProcess";
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromLocal8Bit(folder));
    SetAppPropertyKey(1, u"Vantrel Project 3");
    InstallQtSettingsStore();
    CGTApplicationData data(false);
    data.LoadPreferences();
    const std::string expected = std::getenv("VANTREL_SHELL_EXPECT");
    if (expected == "refused") {
        EXPECT_EQ(data.GetFormatManager().GetCurrencyDigits(), 2);
        EXPECT_EQ(data.GetDefaultCalendar().GetProp().m_intervals, CGTDefaultCalendarProp().m_intervals);
    } else {
        ASSERT_EQ(data.GetDefaultCalendar().GetIntervalCount(), 5);
        EXPECT_EQ(data.GetDefaultCalendar().GetInterval(4), (SGTShift{4 / 10.0 + 0.1, 4 / 10.0 + 0.15}));
    }
    ReleaseAppProperties();
    SetSettingsStoreFactory(nullptr);
}

TEST_F(ShellProcess, PreferencesReachAFreshProcess)
{
    SetAppPropertyKey(1, u"Vantrel Project 3");
    QProcessEnvironment env;
    env.insert(kReaderFolder, QString::fromStdString(m_dir.path().string()));
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList filter{"--gtest_filter=ShellPreferencesReader.ReadsWhatTheParentLeft"};

    // "CurrencyDigits" 9 and a reversed working interval are both ignored.
    WriteRaw(u"CurrencyDigits", 9u);
    WriteRaw(u"WorkingTime", Interval(0.6, 0.4));
    ReleaseAppProperties();
    env.insert("VANTREL_SHELL_EXPECT", "refused");
    EXPECT_EQ(RunProgram(self, filter, env), 0);

    // Seven intervals: five are saved.
    {
        CGTApplicationData data(true);
        CGTDefaultCalendar calendar;
        calendar.GetProp().m_intervals.clear();
        for (int i = 0; i < 7; ++i)
            calendar.AddInterval(i / 10.0 + 0.1, i / 10.0 + 0.15);
        data.SetDefaultCalendar(calendar);
    }
    ReleaseAppProperties();
    env.insert("VANTREL_SHELL_EXPECT", "five");
    EXPECT_EQ(RunProgram(self, filter, env), 0);
}

} // namespace
