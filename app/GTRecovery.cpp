/*
 * Keeps recovery copies findable through small JSON entries in one folder. A CGTRecoveryCopy
 * writes the copy first and its entry after, and the entry carries the pid, host and program name
 * of the writer. FindRecoveryCopies reads the entries back and drops those whose copy is gone or
 * whose writer still runs. Adopting an entry rewrites it under the present process, which takes it
 * out of that search while the process lives.
 */
#include "app/GTRecovery.h"

#include "kernel/QNFileSaver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

constexpr qint64 kMaxEntryBytes = 64 * 1024;
const QString kEntrySuffix = QStringLiteral(".recovery");

QString ProgramName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// Whether the program that wrote an entry still runs: on this host, a live process of the same
// program name (a pid taken over by another program does not count).
bool WriterRuns(const QJsonObject& entry)
{
    // A pid means nothing on another host, so such an entry counts as ended and is offered.
    if (entry.value("host").toString() != QSysInfo::machineHostName())
        return false;
    // A missing pid becomes -1 and is refused here. Zero and negative numbers must not reach kill,
    // which would take them as process groups, and larger ones would not fit pid_t.
    const qint64 pid = entry.value("pid").toInteger(-1);
    if (pid <= 0 || pid > 0x7fffffff)
        return false;
    if (pid == QCoreApplication::applicationPid())
        return true;
    // Signal 0 only tests for existence. Just ESRCH proves the process gone; EPERM means it lives
    // under another user.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return false;
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    // An unreadable link leaves the program unknown, and the writer then counts as running, so its
    // copy is not offered.
    return exe.isEmpty() || QFileInfo(exe).fileName() == entry.value("program").toString();
}

} // namespace

QString GTRecoveryFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/vantrel-project/Recovery");
}

std::vector<GTRecoveryEntry> FindRecoveryCopies()
{
    std::vector<GTRecoveryEntry> found;
    const QDir folder(GTRecoveryFolder());
    for (const QFileInfo& info : folder.entryInfoList({QStringLiteral("*") + kEntrySuffix}, QDir::Files)) {
        QFile file(info.filePath());
        if (info.size() > kMaxEntryBytes || !file.open(QIODevice::ReadOnly))
            continue;
        // Text that is not a JSON object gives an empty object, hence an empty copy path, and is
        // skipped below.
        const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
        GTRecoveryEntry entry;
        entry.entry = info.filePath();
        entry.copy = json.value("copy").toString();
        entry.workspace = json.value("workspace").toString();
        entry.title = json.value("title").toString();
        const QFileInfo copy(entry.copy);
        if (entry.copy.isEmpty() || !copy.isFile() || WriterRuns(json))
            continue;
        entry.written = copy.lastModified();
        found.push_back(std::move(entry));
    }
    std::sort(found.begin(), found.end(),
              [](const GTRecoveryEntry& a, const GTRecoveryEntry& b) { return a.written < b.written; });
    return found;
}

void DiscardRecoveryCopy(const GTRecoveryEntry& entry)
{
    // The copy goes first: if only the entry is left behind, FindRecoveryCopies passes over it.
    QFile::remove(entry.copy);
    QFile::remove(entry.entry);
}

qn::Result<void> CGTRecoveryCopy::Write(const QString& workspace, bool beside, const QString& title,
                                        const std::function<bool(CQNArch&)>& store)
{
    // The entry name is chosen once and kept for later writes, so each workspace has one entry
    // however often it is saved.
    if (m_entry.isEmpty())
        m_entry = GTRecoveryFolder() + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) + kEntrySuffix;
    QString target;
    if (beside && !workspace.isEmpty()) {
        const QFileInfo file(workspace);
        // "/home/u/plan.vnp" gives "/home/u/C_plan.vnp".
        target = file.dir().filePath(QStringLiteral("C_") + file.fileName());
    } else {
        // The copy shares the entry's id: "<id>.recovery" becomes "<id>.vnp".
        target = m_entry.chopped(kEntrySuffix.size()) + QStringLiteral(".vnp");
    }
    // A workspace saved under another name since: its old copy goes.
    if (!m_copy.isEmpty() && m_copy != target)
        QFile::remove(m_copy);
    // Needed even for a copy beside its workspace, since the entry always goes here.
    QDir().mkpath(GTRecoveryFolder());
    const qn::Result<void> written = StoreToPath(target.toStdU16String(), store);
    if (!written.ok())
        return written;
    // Set only after the store succeeded, so WriteEntry never lists a copy that failed to write.
    m_copy = target;
    m_workspace = workspace;
    m_title = title;
    if (!WriteEntry())
        return qn::Error{0, "The recovery copy could not be listed in \"" +
                                QDir::toNativeSeparators(GTRecoveryFolder()).toStdString() + "\"."};
    return {};
}

bool CGTRecoveryCopy::WriteEntry() const
{
    QJsonObject json;
    json.insert("copy", m_copy);
    json.insert("workspace", m_workspace);
    json.insert("title", m_title);
    json.insert("pid", QCoreApplication::applicationPid());
    json.insert("host", QSysInfo::machineHostName());
    json.insert("program", ProgramName());
    // QSaveFile replaces the entry only on commit, so a reader finds the old or the new one, never
    // half. A failed write also makes commit return false.
    QSaveFile file(m_entry);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(json).toJson());
    return file.commit();
}

void CGTRecoveryCopy::Discard()
{
    if (m_entry.isEmpty())
        return;
    // The copy path is still empty when the first store failed after the entry name was chosen.
    if (!m_copy.isEmpty())
        QFile::remove(m_copy);
    QFile::remove(m_entry);
    // With the name cleared, a later Write starts a new entry under a new id.
    m_entry.clear();
    m_copy.clear();
}

void CGTRecoveryCopy::Adopt(const GTRecoveryEntry& entry)
{
    m_entry = entry.entry;
    m_copy = entry.copy;
    m_workspace = entry.workspace;
    m_title = entry.title;
    WriteEntry();
}
