/*
 * Opens a report file through a replaceable URL opener, by default the desktop's, but only if it
 * is an existing regular file below the report folder.
 */
#include "dialogs/GTReportShellOpener.h"

#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>
#include <QString>

#include <system_error>
#include <utility>

// Falls back to the home folder when no documents location is known or it cannot be created.
std::filesystem::path GTDefaultReportFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir().mkpath(documents))
        return std::filesystem::path(documents.toStdU16String());
    return std::filesystem::path(QDir::homePath().toStdU16String());
}

CGTReportShellOpener::CGTReportShellOpener(std::filesystem::path reportFolder, UrlOpener urlOpener)
    : m_reportFolder(std::move(reportFolder)), m_urlOpener(std::move(urlOpener))
{
    if (!m_urlOpener)
        m_urlOpener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

bool CGTReportShellOpener::OpenFile(const std::filesystem::path& path, qn::ENBRShellVerb /*verb*/)
{
    if (path.empty() || !path.is_absolute() || m_reportFolder.empty())
        return false;
    // Both paths are made canonical, which resolves links and ".." and fails for missing files, so
    // real locations are compared. With the folder /r, /r/../x/a becomes ../x/a and is refused.
    // The error_code overloads report failures without throwing.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::canonical(m_reportFolder, error);
    if (error)
        return false;
    const std::filesystem::path file = std::filesystem::canonical(path, error);
    if (error || !std::filesystem::is_regular_file(file, error) || error)
        return false;
    // Inside means below the folder: its relative path neither climbs out nor is the folder.
    const std::filesystem::path relative = file.lexically_relative(folder);
    if (relative.empty() || *relative.begin() == ".." || relative == ".")
        return false;
    return m_urlOpener(QUrl::fromLocalFile(QString::fromStdU16String(file.u16string())));
}
