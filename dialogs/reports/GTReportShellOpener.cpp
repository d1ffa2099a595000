/*
 * Chooses the folder and the paper for reports and hands a written report to the desktop. OpenFile
 * resolves both the report folder and the file to real paths, accepts a regular file below the
 * folder and passes its URL to the opener. The built-in opener answers true as soon as the request
 * is made; a later failure shows up as a message box.
 */
#include "dialogs/reports/GTReportShellOpener.h"

#include "appdata/GTTexts.h"
#include "framework/QNMessageBox.h"
#include "platform/WQNDesktopOpener.h"

#include <QDir>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <utility>

namespace {

constexpr std::uint32_t kReportNotShownStyle = 0x100; // information, OK

} // namespace

std::filesystem::path GTDefaultReportFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir().mkpath(documents))
        return std::filesystem::path(documents.toStdU16String());
    return std::filesystem::path(QDir::homePath().toStdU16String());
}

std::optional<qn::CNBROutputRTF::Paper> GTReportPaperOf(const QPageSize& size)
{
    if (!size.isValid())
        return std::nullopt;
    // Millimetres are exact for the metric sizes and for Letter (215.9 x 279.4).
    const QSizeF millimetres = size.size(QPageSize::Millimeter);
    // Sorting the sides makes the paper upright: A4 lying on its side gives 210 x 297 like A4
    // standing.
    const double shorter = std::min(millimetres.width(), millimetres.height());
    const double longer = std::max(millimetres.width(), millimetres.height());
    // Written as a negation so that a size that is not a number is refused too.
    if (!(shorter >= 100.0 && longer <= 1000.0))
        return std::nullopt;
    // An inch is 25.4 mm or 1440 twips, so A4 becomes 11906 x 16838 and Letter 12240 x 15840.
    const auto twips = [](double mm) { return static_cast<int64_t>(std::llround(mm * 1440.0 / 25.4)); };
    return qn::CNBROutputRTF::Paper{twips(shorter), twips(longer)};
}

std::optional<qn::CNBROutputRTF::Paper> GTDefaultPrinterPaper()
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull())
        return std::nullopt;
    return GTReportPaperOf(printer.defaultPageSize());
}

CGTReportShellOpener::CGTReportShellOpener(std::filesystem::path reportFolder, UrlOpener urlOpener)
    : m_reportFolder(std::move(reportFolder)), m_urlOpener(std::move(urlOpener))
{
    if (!m_urlOpener)
        m_urlOpener = [](const QUrl& url) {
            // The opener answers later; a report it could not show is named then.
            QNOpenWithDesktop(url, [path = url.toLocalFile()] {
                const QString text = QString::fromStdU16String(GTText::MessageReportNotShown.Text()).arg(path);
                ShowMessageBox(text.toStdU16String(), u"", kReportNotShownStyle);
            });
            return true;
        };
}

bool CGTReportShellOpener::OpenFile(const std::filesystem::path& path, qn::ENBRShellVerb /*verb*/)
{
    // A relative path would be resolved against the working directory, not the report folder.
    if (path.empty() || !path.is_absolute() || m_reportFolder.empty())
        return false;
    std::error_code error;
    // Resolving fails for a folder that does not exist, and then nothing is opened.
    const std::filesystem::path folder = std::filesystem::canonical(m_reportFolder, error);
    if (error)
        return false;
    const std::filesystem::path file = std::filesystem::canonical(path, error);
    if (error || !std::filesystem::is_regular_file(file, error) || error)
        return false;
    // Inside means below the folder: its relative path neither climbs out nor is the folder.
    const std::filesystem::path relative = file.lexically_relative(folder);
    // For the folder /r, /r/a.rtf gives a.rtf and /r2/a.rtf gives ../r2/a.rtf. Comparing path
    // parts keeps /r2 from passing as a part of /r.
    if (relative.empty() || *relative.begin() == ".." || relative == ".")
        return false;
    return m_urlOpener(QUrl::fromLocalFile(QString::fromStdU16String(file.u16string())));
}
