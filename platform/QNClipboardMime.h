#pragma once
// The one rule between the platform clipboard formats of the format table and MIME types,
// shared by the clipboard controller and drag and drop.
//
//   13 Unicode text      <-> "text/plain" (QMimeData's text; other programs' UTF-8 too)
//    2 bitmap            <-> an image QMimeData can hand out (its image data; any image/*)
//    8 DIB               <-> "application/x-vantrel-dib": the clipboard image layout, bytes
//   14 enhanced metafile <-> nothing: no program here writes one
//   registered formats   <-> "application/x-vantrel-" + the name in lower case with "_" as
//                            "-" ("CBF_GT_TASK" -> "application/x-vantrel-cbf-gt-task");
//                            characters outside a-z, 0-9, "." and "+" are %XX-escaped UTF-8
//
// "QN_RTF_TEXT" has no platform format and so no MIME type.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

class QMimeData;

inline const QString kQNMimeText = QStringLiteral("text/plain");
inline const QString kQNMimeDib = QStringLiteral("application/x-vantrel-dib");
inline const QString kQNMimeImage = QStringLiteral("application/x-qt-image");

QString MimeTypeOfFormatName(const std::u16string& name);
// Empty for formats that have none (the metafile, unknown numbers).
QString MimeTypeOfPlatformFormat(std::uint32_t format);
// 0 for a MIME type that maps to no platform format.
std::uint32_t PlatformFormatOfMimeType(const QString& mime);
// Whether data offers the platform format.
bool OffersPlatformFormat(const QMimeData& data, std::uint32_t format);
// The framework ids that data offers, each once, in the order of its MIME types.
std::vector<std::uint32_t> GetOfferedFormats(const QMimeData& data);
