#include "app/GTShellRegistration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

bool WriteText(const QString& path, const QString& text)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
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
    return QLatin1Char('"') + quoted.replace(u'%', QStringLiteral("%%")) + QLatin1Char('"');
}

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

bool RegisterShellFileTypes(const QString& dataHome, const QString& executable)
{
    if (dataHome.isEmpty() || executable.isEmpty())
        return false;
    const QString desktop = QStringLiteral("[Desktop Entry]\n"
                                           "Type=Application\n"
                                           "Name=Vantrel Project\n"
                                           "Comment=Plan projects, tasks and resources\n"
                                           "Exec=%1 %f\n"
                                           "Terminal=false\n"
                                           "Categories=Office;ProjectManagement;\n"
                                           "MimeType=application/x-vantrel-project;application/x-vantrel-project-gtr;\n")
                                .arg(QuoteExec(executable));
    const QString mime = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"application/x-vantrel-project\">\n"
        "    <comment>Vantrel Project workspace</comment>\n"
        "    <glob pattern=\"*.vnp\"/>\n"
        "  </mime-type>\n"
        "  <mime-type type=\"application/x-vantrel-project-gtr\">\n"
        "    <comment>Vantrel Project workspace (older format)</comment>\n"
        "    <glob pattern=\"*.gtr\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n");
    const bool desktopWritten = WriteText(ShellDesktopFile(dataHome), desktop);
    const bool mimeWritten = WriteText(ShellMimeFile(dataHome), mime);
    return desktopWritten && mimeWritten;
}

bool UnregisterShellFileTypes(const QString& dataHome)
{
    if (dataHome.isEmpty())
        return false;
    const bool desktopGone = RemoveIfThere(ShellDesktopFile(dataHome));
    const bool mimeGone = RemoveIfThere(ShellMimeFile(dataHome));
    return desktopGone && mimeGone;
}
