#pragma once
// Opens a written report with the desktop's application for its type. Only regular files
// inside the report folder (links resolved) are handed over: a path from anywhere else is
// refused, so that nothing the program did not write gets run through the desktop. Printing
// through the desktop opens the file instead.
//
// The application makes one with the report folder and installs it in the document
// operations; tests give their own URL opener so that nothing is really opened.

#include "reports/NBROutputRTF.h"
#include "reports/NBRShellOpener.h"

#include <QPageSize>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <optional>

// Where reports go while the preferences name no folder: the desktop's documents folder,
// made when missing (a fresh account may have none, and every report would fail there), else
// the home folder.
std::filesystem::path GTDefaultReportFolder();

// A page size as the RTF reports declare their paper: upright, in twips. Nothing for an
// invalid size or one no report fits on, so that the locale's paper stays.
std::optional<qn::CNBROutputRTF::Paper> GTReportPaperOf(const QPageSize& size);
// The default page size of the system's default printer; nothing where there is none.
std::optional<qn::CNBROutputRTF::Paper> GTDefaultPrinterPaper();

class CGTReportShellOpener final : public qn::INBRShellOpener {
public:
    using UrlOpener = std::function<bool(const QUrl&)>;

    // Without an URL opener the desktop's opener opens (QNOpenWithDesktop); when it then
    // fails, a message names the report's file.
    explicit CGTReportShellOpener(std::filesystem::path reportFolder, UrlOpener urlOpener = {});

    bool OpenFile(const std::filesystem::path& path, qn::ENBRShellVerb verb) override;
    // Reports go to another folder from now on.
    void SetReportFolder(std::filesystem::path folder) { m_reportFolder = std::move(folder); }

private:
    std::filesystem::path m_reportFolder;
    UrlOpener m_urlOpener;
};
