/*
 * Names the lock file of a workspace, removes one whose process has died and describes the holder
 * to the user. Takeover goes from checks on the recorded host and pid to a flock and an identity
 * check on the file itself, and unlinks only when they all agree.
 */
#include "app/GTWorkspaceLock.h"

#include "kernel/QNFileSaver.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct LockHolder {
    qint64 pid = 0;
    QString host;
    QString program;
};

bool ReadHolder(const QString& lockPath, LockHolder& holder)
{
    // Constructing a QLockFile takes no lock; it serves only to parse the file.
    QLockFile reader(lockPath);
    return reader.getLockInfo(&holder.pid, &holder.host, &holder.program);
}

QString UserName(uid_t uid)
{
    char buffer[1024];
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

} // namespace

QString GTLockPathOf(const QString& path)
{
    const QFileInfo info(path);
    // Resolving links gives a file one lock whichever link it is opened through. canonicalFilePath
    // is empty for a file that does not exist yet, hence the other branch.
    const QFileInfo real(info.exists() ? info.canonicalFilePath() : info.absoluteFilePath());
    const std::string name = qn::SiblingFileName(("." + real.fileName()).toStdString(), ".lock");
    return real.dir().filePath(QString::fromStdString(name));
}

bool GTTakeOverStaleLock(const QString& lockPath)
{
    LockHolder holder;
    // A pid means something only on its own host, and kill would take zero or a negative number as
    // a process group.
    if (!ReadHolder(lockPath, holder) || holder.host != QSysInfo::machineHostName() || holder.pid <= 0 ||
        holder.pid > 0x7fffffff)
        return false;
    // Signal 0 only probes. EPERM means the process exists under another user, so ESRCH alone
    // counts as gone.
    if (!(::kill(static_cast<pid_t>(holder.pid), 0) != 0 && errno == ESRCH))
        return false;
    const QByteArray name = QFile::encodeName(lockPath);
    // Read access is enough for the flock a holder keeps on its lock file.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat opened {};
    struct stat named {};
    bool removed = false;
    // Another program may have replaced the file between open and flock; equal inode and device
    // show that the locked file is still the one the path names.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && ::lstat(name.constData(), &named) == 0 &&
        opened.st_ino == named.st_ino && opened.st_dev == named.st_dev)
        removed = ::unlink(name.constData()) == 0;
    ::close(fd);
    return removed;
}

QString GTDescribeLockHolder(const QString& lockPath)
{
    LockHolder holder;
    ReadHolder(lockPath, holder);
    struct stat info {};
    QString owner;
    QString since;
    if (::stat(QFile::encodeName(lockPath).constData(), &info) == 0) {
        owner = UserName(info.st_uid);
        since = QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec).toString(QStringLiteral("d MMM yyyy 'at' HH:mm"));
    }
    QString text = QStringLiteral("process %1 on %2").arg(holder.pid).arg(holder.host);
    if (!owner.isEmpty())
        text += QStringLiteral(", user %1, since %2").arg(owner, since);
    return text;
}
