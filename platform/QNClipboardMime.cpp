/*
 * Translates clipboard format numbers to MIME types and back, and works out which formats a
 * QMimeData offers. Fixed formats are matched by case; a registered one goes through its name in
 * the format manager's table. A name cannot be recovered from its MIME type, so the way back
 * converts the table's names until one matches.
 */
#include "platform/QNClipboardMime.h"

#include "framework/QNClpBrdFormatManager.h"

#include <QMimeData>

#include <algorithm>

namespace {

const QString kOwnPrefix = QStringLiteral("application/x-vantrel-");

} // namespace

QString MimeTypeOfFormatName(const std::u16string& name)
{
    QString mime = kOwnPrefix;
    const QByteArray utf8 = QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size())).toUtf8();
    for (char raw : utf8) {
        const auto c = static_cast<unsigned char>(raw);
        // Letter case is folded here, and "_" becomes "-" below, so different names can give one
        // MIME type. A space becomes "%20".
        if (c >= 'A' && c <= 'Z')
            mime += QChar(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-')
            mime += QChar(c);
        else if (c == '_')
            mime += u'-';
        else
            mime += QStringLiteral("%%1").arg(static_cast<uint>(c), 2, 16, QChar(u'0')).toUpper();
    }
    return mime;
}

QString MimeTypeOfPlatformFormat(std::uint32_t format)
{
    switch (format) {
    case QN_CF_UNICODETEXT: return kQNMimeText;
    case QN_CF_BITMAP: return kQNMimeImage;
    case QN_CF_DIB: return kQNMimeDib;
    case QN_CF_ENHMETAFILE: return {};
    default: break;
    }
    const std::u16string name = GetClipboardFormatManager()->GetPlatformFormatName(format);
    return name.empty() ? QString() : MimeTypeOfFormatName(name);
}

std::uint32_t PlatformFormatOfMimeType(const QString& mime)
{
    if (mime == kQNMimeText || mime.startsWith(QLatin1String("text/plain;")))
        return QN_CF_UNICODETEXT;
    // Tested before the own prefix, because this type begins with it too and would otherwise be
    // looked for among the registered names.
    if (mime == kQNMimeDib)
        return QN_CF_DIB;
    if (mime == kQNMimeImage || mime.startsWith(QLatin1String("image/")))
        return QN_CF_BITMAP;
    if (!mime.startsWith(kOwnPrefix))
        return 0;
    // Registered formats are numbered from the first one up without gaps.
    const CQNClpBrdFormatManager* table = GetClipboardFormatManager();
    // The lowest number wins when two names give the same MIME type.
    for (std::uint32_t format = QN_CF_FIRST_REGISTERED; format <= 0xFFFF; ++format) {
        const std::u16string name = table->GetPlatformFormatName(format);
        if (name.empty())
            break;
        if (MimeTypeOfFormatName(name) == mime)
            return format;
    }
    return 0;
}

bool OffersPlatformFormat(const QMimeData& data, std::uint32_t format)
{
    switch (format) {
    case QN_CF_UNICODETEXT: return data.hasText();
    // DIB bytes alone are enough to offer a bitmap; the DIB format itself goes through its MIME
    // type below.
    case QN_CF_BITMAP: return data.hasImage() || data.hasFormat(kQNMimeDib);
    case QN_CF_ENHMETAFILE: return false;
    default: break;
    }
    const QString mime = MimeTypeOfPlatformFormat(format);
    return !mime.isEmpty() && data.hasFormat(mime);
}

std::vector<std::uint32_t> GetOfferedFormats(const QMimeData& data)
{
    const CQNClpBrdFormatManager* table = GetClipboardFormatManager();
    std::vector<std::uint32_t> ids;
    QStringList mimes = data.formats();
    // QMimeData lists an image it holds as an object under no MIME type of its own.
    if (data.hasImage() && !mimes.contains(kQNMimeImage))
        mimes.append(kQNMimeImage);
    for (const QString& mime : mimes) {
        // Several types can lead to one id: "image/png" and "image/jpeg" both map to QN_CF_BITMAP,
        // and only the first adds it. Id 0 is skipped.
        const std::uint32_t id = table->FrameworkFormatOf(PlatformFormatOfMimeType(mime));
        if (id != 0 && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
    return ids;
}
