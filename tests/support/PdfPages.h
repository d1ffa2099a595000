#pragma once
// The page count of a PDF as pdfinfo reads it, for the printing tests (Qt layers only).

#include <QProcess>
#include <QString>
#include <QStringList>

namespace qn::test {

// -1 when the file is no PDF or pdfinfo is missing.
inline int PdfPageCount(const QString& path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    if (!info.waitForFinished(30000) || info.exitCode() != 0)
        return -1;
    for (const QString& line : QString::fromLocal8Bit(info.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace qn::test
