// What the program keeps when it is ended from outside (a signal), what auto-save keeps, and
// what the next start offers of it; the lock a program of another user left behind.
#include "tests/app/ShellFixture.h"

#include "app/GTRecovery.h"
#include "app/GTWorkspaceLock.h"
#include "app/VantrelProjectDoc.h"
#include "appdata/GTApplicationData.h"
#include "kernel/QNKernel.h"
#include "model/GTClassID.h"
#include "model/GTDocument.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "platform/QNQtText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QSysInfo>
#include <QTimer>
#include <QEventLoop>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using qn::test::ShellFixture;

// Set in the child that is ended: the parent's folder.
constexpr const char* kEndedChildFolder = "VANTREL_RECOVERY_CHILD_FOLDER";

IGTProject* FirstProjectOf(CVantrelProjectDoc& document)
{
    CQNKernel* kernel = document.GetModelDocument()->GetKernel();
    auto* projects =
        dynamic_cast<CGTProjectManager*>(kernel->GetObjectManager()->GetManagerObject(kGTClassProjectManager));
    IteratorT<IGTProject> it = projects->GetProjects();
    return it.IsEnd() ? nullptr : it.GetCurrent();
}

QByteArray ContentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class Recovery : public ShellFixture {
protected:
    QString At(const QString& name) const { return QString::fromStdString((m_dir / name.toStdString()).string()); }

    // A workspace file holding one project of that name.
    void MakeWorkspace(const QString& path, const char16_t* projectName)
    {
        CVantrelProjectDoc* made = m_app->NewDocument();
        ASSERT_NE(made, nullptr);
        FirstProjectOf(*made)->SetName(projectName);
        made->SaveToPath(ToU16(path));
        ASSERT_TRUE(QFileInfo(path).isFile());
        ASSERT_TRUE(m_app->CloseDocument(made));
    }

    // The offers of recovery copies, answered by whether their text names what to open.
    void AnswerOffers(const QString& open)
    {
        m_dialogScript = [this, open](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            if (!box || dialog.objectName() != u"RecoveryPrompt")
                return int(QDialog::Rejected);
            m_offers << box->text();
            return int(box->text().contains(open) ? QMessageBox::Open : QMessageBox::Discard);
        };
    }

    QStringList m_offers;
};

// The child: a changed workspace file and a changed new workspace, then it waits to be ended.
TEST_F(Recovery, EndedChildKeepsItsWork)
{
    const char* folder = std::getenv(kEndedChildFolder);
    if (!folder)
        GTEST_SKIP() << "runs as the child of Recovery.SigtermKeepsTheWorkAndTheNextStartOffersIt";
    const QString root = QString::fromLocal8Bit(folder);
    UseSettingsFolder((root + "/settings").toStdString());
    qputenv("XDG_DATA_HOME", (root + "/data").toLocal8Bit());
    ASSERT_TRUE(Start());
    ASSERT_TRUE(m_app->OpenDocument(root + "/plan.vnp"));
    FirstProjectOf(*m_app->GetActiveDocument())->SetName(u"Changed");
    CVantrelProjectDoc* sketch = m_app->NewDocument();
    ASSERT_NE(sketch, nullptr);
    FirstProjectOf(*sketch)->SetName(u"Sketch");
    QFile ready(root + "/ready");
    ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
    ready.close();
    // Ended by the signal: the loop ends at once. Left alone it ends after a minute.
    QEventLoop loop;
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST_F(Recovery, SigtermKeepsTheWorkAndTheNextStartOffersIt)
{
    ASSERT_TRUE(Start());
    const QString plan = At("plan.vnp");
    MakeWorkspace(plan, u"Bridge");
    Stop();
    const QByteArray saved = ContentOf(plan);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert(kEndedChildFolder, QString::fromStdString(m_dir.path().string()));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=Recovery.EndedChildKeepsItsWork"});
    ASSERT_TRUE(child.waitForStarted());
    for (int i = 0; i < 600 && !QFileInfo::exists(At("ready")); ++i)
        child.waitForFinished(100);
    ASSERT_TRUE(QFileInfo::exists(At("ready"))) << child.readAllStandardOutput().toStdString();
    const QString lock = GTLockPathOf(plan);
    EXPECT_TRUE(QFileInfo::exists(lock));
    ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), SIGTERM), 0);
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();

    // The workspace file is untouched, its copy lies beside it, and the lock is gone.
    EXPECT_FALSE(QFileInfo::exists(lock));
    EXPECT_EQ(ContentOf(plan), saved);
    EXPECT_TRUE(QFileInfo(At("C_plan.vnp")).isFile());
    UseSettingsFolder(m_dir / "settings");
    EXPECT_EQ(QSettings(IniFile(), QSettings::IniFormat).value("Recent File List/File1").toString(),
              QStringLiteral("sz:") + plan);

    // The next start offers both: the workspace's copy opens as the workspace, changed; the
    // new workspace's copy is discarded.
    qputenv("XDG_DATA_HOME", QFile::encodeName(At("data")));
    ASSERT_EQ(FindRecoveryCopies().size(), 2u);
    AnswerOffers(plan);
    m_dialogs.clear();
    ASSERT_TRUE(Start());
    ASSERT_EQ(m_offers.size(), 2);
    EXPECT_EQ(m_offers.filter("plan.vnp").size(), 1);
    EXPECT_EQ(m_offers.filter("VantrelProject").size(), 1);
    EXPECT_EQ(std::count(m_dialogs.begin(), m_dialogs.end(), QStringLiteral("StartupScreen")), 0);
    ASSERT_EQ(m_app->GetDocuments().size(), 1u);
    CVantrelProjectDoc& recovered = *m_app->GetActiveDocument();
    EXPECT_EQ(recovered.GetPathName(), ToU16(plan));
    EXPECT_EQ(recovered.GetTitle(), QStringLiteral("plan.vnp"));
    EXPECT_TRUE(recovered.IsModified());
    EXPECT_EQ(FirstProjectOf(recovered)->GetName(), u"Changed");
    EXPECT_TRUE(QFileInfo::exists(lock));
    // Until it is saved the copy stays (a second crash loses nothing); saved, it goes.
    EXPECT_TRUE(FindRecoveryCopies().empty()); // ours now, not offered to another start
    recovered.OnFileSave();
    EXPECT_FALSE(recovered.IsModified());
    EXPECT_NE(ContentOf(plan), saved);
    EXPECT_FALSE(QFileInfo::exists(At("C_plan.vnp")));
    EXPECT_TRUE(QDir(GTRecoveryFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(Recovery, AutoSaveKeepsACopyOfEveryChangedWorkspaceUntilItIsSavedOrClosed)
{
    ASSERT_TRUE(Start());
    const QString plan = At("plan.vnp");
    MakeWorkspace(plan, u"Bridge");
    ASSERT_TRUE(m_app->OpenDocument(plan));
    CVantrelProjectDoc* file = m_app->GetActiveDocument();
    FirstProjectOf(*file)->SetName(u"Tunnel");
    CVantrelProjectDoc* fresh = m_app->NewDocument();
    FirstProjectOf(*fresh)->SetName(u"Quay");
    m_app->GetData()->SetAutosaveAllProjects(true);
    m_app->GetData()->SetAutosaveRename(true);
    m_app->AutosaveDocuments();
    EXPECT_TRUE(m_messages.empty());
    EXPECT_TRUE(QFileInfo(At("C_plan.vnp")).isFile());
    const QStringList kept = QDir(GTRecoveryFolder()).entryList({"*.vnp"}, QDir::Files);
    EXPECT_EQ(kept.size(), 1); // the new workspace's; the file's lies beside it
    EXPECT_TRUE(file->IsModified());
    EXPECT_TRUE(fresh->IsModified());

    // A crash now: the copies are listed, but only a program that has ended leaves them to
    // be offered.
    EXPECT_TRUE(FindRecoveryCopies().empty());
    file->OnFileSave();
    EXPECT_FALSE(QFileInfo::exists(At("C_plan.vnp")));
    m_dialogScript = [](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        return box ? int(QMessageBox::No) : int(QDialog::Rejected);
    };
    ASSERT_TRUE(m_app->CloseDocument(fresh));
    EXPECT_TRUE(QDir(GTRecoveryFolder()).entryList(QDir::Files).isEmpty());
}

// The lock of a program of another user that has ended is taken over by anyone who may write
// the folder; one of a running program is not.
TEST_F(Recovery, StaleLockOfAnotherUserIsTakenOver)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to leave a lock owned by another user";
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        GTEST_SKIP() << "no user \"nobody\" to take the lock over as";
    // A folder both may write, outside the test's private folder nobody cannot enter.
    char pattern[] = "/tmp/vantrel-lock-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const QString shared = QString::fromLocal8Bit(pattern);
    ::chmod(pattern, 0777);
    const QString plan = shared + "/plan.vnp";
    const QString lockPath = GTLockPathOf(plan);

    // An ended program's lock: the pid of a child reaped already, on this host, owned by root.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    struct Case {
        const char* name;
        pid_t holder; // the pid the lock names
        bool takenOver;
    };
    const Case cases[] = {{"RunningProgram", ::getpid(), false}, {"EndedProgram", ended, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile lock(lockPath);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write(QByteArray::number(c.holder) + "\nvantrel-project\n" + QSysInfo::machineHostName().toUtf8() + "\n\n");
        lock.close();
        const pid_t user = ::fork();
        if (user == 0) {
            if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
                ::_exit(3);
            const bool removed = GTTakeOverStaleLock(lockPath);
            QLockFile taken(lockPath);
            ::_exit(removed && taken.tryLock(0) ? 0 : 1);
        }
        int status = 0;
        ::waitpid(user, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.takenOver ? 0 : 1);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(lockPath).constData(), &info), 0);
        EXPECT_EQ(info.st_uid, c.takenOver ? nobody->pw_uid : 0u);
        if (c.takenOver) {
            EXPECT_TRUE(GTDescribeLockHolder(lockPath).contains(QStringLiteral("user ") + nobody->pw_name));
        }
    }
    QDir(shared).removeRecursively();
}

} // namespace
