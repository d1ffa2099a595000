/*
 * Writes and removes the per-user desktop entry, MIME package and icon that tie the file types to
 * this program. Registering reads templates from the program's resources, puts the given
 * executable into the entry and writes the results below dataHome; unregistering deletes them
 * again. Both directions get their paths from the same three functions, so changing a path there
 * leaves files behind that were registered under the old one.
 */
#include "app/GTShellRegistration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Creates missing folders first, since QSaveFile does not. The result of write needs no test here:
// after a failed write, commit returns false and leaves an older file at path as it was.
bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

QByteArray ReadResource(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A desktop entry's Exec argument: quoted, with the reserved characters escaped.
QString QuoteExec(const QString& path)
{
    QString quoted;
    for (QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // Percent signs are doubled because Exec reads a single one as a field code: /opt/a%b becomes
    // "/opt/a%%b".
    return QLatin1Char('"') + quoted.replace(u'%', QStringLiteral("%%")) + QLatin1Char('"');
}

// A file that is already gone counts as success, so unregistering twice still returns true.
bool RemoveIfThere(const QString& path)
{
    return !QFileInfo::exists(path) || QFile::remove(path);
}

} // namespace

QString ShellDataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString ShellDesktopFile(const QString& dataHome)
{
    return QDir(dataHome).filePath(QStringLiteral("applications/vantrel-project.desktop"));
}

QString ShellMimeFile(const QString& dataHome)
{
    return QDir(dataHome).filePath(QStringLiteral("mime/packages/vantrel-project.xml"));
}

QString ShellIconFile(const QString& dataHome)
{
    return QDir(dataHome).filePath(QStringLiteral("icons/hicolor/scalable/apps/vantrel-project.svg"));
}

bool RegisterShellFileTypes(const QString& dataHome, const QString& executable)
{
    if (dataHome.isEmpty() || executable.isEmpty())
        return false;
    // The same entry, MIME package and icon an install puts under share/, with the entry
    // starting this very executable.
    QString desktop = QString::fromUtf8(ReadResource(QStringLiteral(":/app/shell/vantrel-project.desktop")));
    const QString exec = QStringLiteral("\nExec=vantrel-project ");
    // Without this line there is no place for the executable, so the call fails before any file is
    // written. A resource that could not be read ends here too.
    if (!desktop.contains(exec))
        return false;
    desktop.replace(exec, QStringLiteral("\nExec=%1 ").arg(QuoteExec(executable)));
    const QByteArray mime = ReadResource(QStringLiteral(":/app/shell/vantrel-project.xml"));
    const QByteArray icon = ReadResource(QStringLiteral(":/app/icons/vantrel-project.svg"));
    // Each write is tried even when an earlier one failed; the results are joined only at the end.
    const bool desktopWritten = WriteBytes(ShellDesktopFile(dataHome), desktop.toUtf8());
    const bool mimeWritten = !mime.isEmpty() && WriteBytes(ShellMimeFile(dataHome), mime);
    const bool iconWritten = !icon.isEmpty() && WriteBytes(ShellIconFile(dataHome), icon);
    return desktopWritten && mimeWritten && iconWritten;
}

bool UnregisterShellFileTypes(const QString& dataHome)
{
    if (dataHome.isEmpty())
        return false;
    const bool desktopGone = RemoveIfThere(ShellDesktopFile(dataHome));
    const bool mimeGone = RemoveIfThere(ShellMimeFile(dataHome));
    const bool iconGone = RemoveIfThere(ShellIconFile(dataHome));
    return desktopGone && mimeGone && iconGone;
}
