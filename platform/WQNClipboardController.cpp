/*
 * Moves text, images and raw bytes between the framework's numeric clipboard formats and the
 * QMimeData of Qt's clipboard. An id goes through the format manager to platform formats, and from
 * there to a MIME type or to Qt's own text and image slots. Reads and queries take their data from
 * Source; writes fill the QMimeData from Pending and then call Changed, which marks it for Close
 * to hand to QClipboard. Writes and the reads that deliver data need an open bracket, whereas the
 * queries and GetDataSize also answer outside one.
 */
#include "platform/WQNClipboardController.h"

#include "framework/QNClpBrdFormatManager.h"
#include "platform/QNClipboardMime.h"
#include "platform/QNDib.h"
#include "platform/QNQtText.h"
#include "platform/TMQtImage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The length counts the terminator, so "Hi" gives 6 bytes and an empty text still gives 2, enough
// to pass SetData's refusal of size 0.
QByteArray TextBytes(const QString& text)
{
    // UTF-16 units and a terminating zero, as the text format has always carried them.
    QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), (text.size() + 1) * 2);
    return bytes;
}

QString TextOfBytes(const void* data, std::size_t size)
{
    // Up to the first zero unit, never beyond the data; an odd last byte is no unit.
    const auto* bytes = static_cast<const unsigned char*>(data);
    QString text;
    // With size 5 the pairs at 0 and 2 are read and the byte at 4 is left; size 0 reads nothing.
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        // Low byte first, so 0x41 0x00 is 'A'. Going byte by byte asks no alignment of the
        // caller's buffer.
        const char16_t unit = char16_t(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0)
            break;
        text += QChar(unit);
    }
    return text;
}

std::uint32_t FirstPlatformFormat(std::uint32_t id)
{
    const std::vector<std::uint32_t> formats = GetClipboardFormatManager()->GetWindowsFormats(id);
    return formats.empty() ? 0 : formats.front();
}

} // namespace

CQNClipboardController::CQNClipboardController() = default;
CQNClipboardController::~CQNClipboardController() = default;

// The pointer is borrowed: Empty and Close can end the life of what it points to, so callers fetch
// it anew and don't store it.
const QMimeData* CQNClipboardController::Source() const
{
    if (m_open && m_pending)
        return m_pending.get();
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}

bool CQNClipboardController::IsFormatAvailable(std::uint32_t id)
{
    const QMimeData* data = Source();
    if (!data)
        return false;
    for (std::uint32_t format : GetClipboardFormatManager()->GetWindowsFormats(id))
        if (OffersPlatformFormat(*data, format))
            return true;
    return false;
}

// The order of ids is the order of preference. The answer is mapped back from the platform format
// that matched, and 0 means that none did.
std::uint32_t CQNClipboardController::GetPriorityFormat(const std::uint32_t* ids, std::int32_t count)
{
    const QMimeData* data = Source();
    if (!data || !ids || count <= 0)
        return 0;
    const CQNClpBrdFormatManager* table = GetClipboardFormatManager();
    for (std::int32_t i = 0; i < count; ++i)
        for (std::uint32_t format : table->GetWindowsFormats(ids[i]))
            if (OffersPlatformFormat(*data, format))
                return table->FrameworkFormatOf(format);
    return 0;
}

std::int32_t CQNClipboardController::CountFormats()
{
    const QMimeData* data = Source();
    return data ? static_cast<std::int32_t>(data->formats().size()) : 0;
}

// Brackets don't nest: a second Open fails until Close. With keep, m_pending stays null, so reads
// see the clipboard until the first write.
bool CQNClipboardController::Open(bool keep)
{
    if (m_open || !QGuiApplication::clipboard())
        return false;
    m_open = true;
    m_cache.clear();
    m_pending.reset();
    m_dirty = false;
    // Empty refuses to work while m_open is false, so it has to come after the flag is set. It
    // also marks the bracket dirty: closing without a write then leaves the clipboard empty.
    if (!keep)
        Empty();
    return true;
}

bool CQNClipboardController::Close()
{
    if (!m_open)
        return true;
    // The state is settled before the hand-over, so a slot that runs from setMimeData and asks
    // this controller finds the bracket closed.
    m_open = false;
    m_cache.clear();
    if (m_dirty) {
        m_dirty = false;
        // QClipboard takes ownership of the object, hence release and not get.
        QGuiApplication::clipboard()->setMimeData(m_pending.release());
    }
    m_pending.reset();
    return true;
}

bool CQNClipboardController::Empty()
{
    if (!m_open)
        return false;
    m_pending = std::make_unique<QMimeData>();
    Changed();
    return true;
}

QMimeData& CQNClipboardController::Pending()
{
    if (!m_pending) {
        auto pending = std::make_unique<QMimeData>();
        // m_pending is still null here, so Source gives the system clipboard. For the same reason
        // the copy is assigned to m_pending only once it is complete.
        if (const QMimeData* current = Source()) {
            for (const QString& mime : current->formats())
                pending->setData(mime, current->data(mime));
            // A plain QMimeData answers hasImage only for an image set as such; the encoded bytes
            // copied above would not do.
            if (current->hasImage())
                pending->setImageData(current->imageData());
        }
        m_pending = std::move(pending);
    }
    return *m_pending;
}

// Has to follow each write: cached answers, including "not there", describe the data before it.
void CQNClipboardController::Changed()
{
    m_dirty = true;
    m_cache.clear();
}

std::optional<QByteArray> CQNClipboardController::ReadBytes(std::uint32_t id)
{
    const std::uint32_t format = FirstPlatformFormat(id);
    if (format == 0)
        return std::nullopt;
    // Outside a bracket nothing is cached, as another program may change the clipboard between two
    // calls.
    if (m_open) {
        if (const auto it = m_cache.find(format); it != m_cache.end())
            return it->second;
    }
    std::optional<QByteArray> bytes;
    const QMimeData* data = Source();
    if (data) {
        if (format == QN_CF_UNICODETEXT) {
            if (data->hasText())
                bytes = TextBytes(data->text());
        } else if (format != QN_CF_BITMAP && format != QN_CF_ENHMETAFILE) {
            const QString mime = MimeTypeOfPlatformFormat(format);
            if (!mime.isEmpty() && data->hasFormat(mime))
                bytes = data->data(mime);
        }
    }
    // An absent format is cached too, as nullopt, so that asking again costs no second trip.
    if (m_open)
        m_cache.emplace(format, bytes);
    return bytes;
}

// 0 stands both for an absent format and for one with no bytes. Text counts its terminator.
std::size_t CQNClipboardController::GetDataSize(std::uint32_t id)
{
    const auto bytes = ReadBytes(id);
    return bytes ? static_cast<std::size_t>(bytes->size()) : 0;
}

// Copies at most size bytes: a short buffer gets the beginning and the call still succeeds, and
// the rest of a longer one is left as it was.
bool CQNClipboardController::GetData(std::uint32_t id, void* buffer, std::size_t size)
{
    if (!m_open || !buffer)
        return false;
    const auto bytes = ReadBytes(id);
    if (!bytes || bytes->isEmpty())
        return false;
    std::memcpy(buffer, bytes->constData(), std::min(size, static_cast<std::size_t>(bytes->size())));
    return true;
}

bool CQNClipboardController::SetData(std::uint32_t id, const void* data, std::size_t size)
{
    if (!m_open || !data || size == 0)
        return false;
    const std::uint32_t format = FirstPlatformFormat(id);
    if (format == QN_CF_UNICODETEXT) {
        Pending().setText(TextOfBytes(data, size));
    } else {
        // A bitmap has no byte form; the metafile and unknown formats no MIME type.
        const QString mime = format == QN_CF_BITMAP ? QString() : MimeTypeOfPlatformFormat(format);
        // Refused before Pending is called, so a failed write changes nothing in the bracket. The
        // size check keeps the cast to qsizetype from turning negative.
        if (mime.isEmpty() || size > static_cast<std::size_t>(std::numeric_limits<qsizetype>::max()))
            return false;
        Pending().setData(mime, QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(size)));
    }
    Changed();
    return true;
}

// QImage::copy gives the clipboard pixels of its own, which it needs because it keeps the data
// after the caller's bitmap may be gone.
bool CQNClipboardController::SetImage(const TMBMContext& image)
{
    if (!m_open || !image.IsValid())
        return false;
    const std::vector<uint8_t> dib = EncodeDib(image);
    QMimeData& pending = Pending();
    pending.setData(kQNMimeDib, QByteArray(reinterpret_cast<const char*>(dib.data()), static_cast<qsizetype>(dib.size())));
    // Other programs read images, not our layout.
    pending.setImageData(WrapBitmap(image).copy());
    Changed();
    return true;
}

// The caller's image is replaced only on success. A DIB that is present but can't be decoded fails
// the call, without a try at the QImage.
bool CQNClipboardController::GetImage(std::unique_ptr<TMBMContext>& image)
{
    if (!m_open)
        return false;
    const QMimeData* data = Source();
    if (!data)
        return false;
    auto bitmap = std::make_unique<TMBMContext>();
    if (data->hasFormat(kQNMimeDib)) {
        const QByteArray dib = data->data(kQNMimeDib);
        if (!DecodeDib(reinterpret_cast<const uint8_t*>(dib.constData()), static_cast<size_t>(dib.size()), *bitmap))
            return false;
    } else if (data->hasImage()) {
        const QImage qimage = qvariant_cast<QImage>(data->imageData());
        if (!CopyImageToBitmap(qimage, *bitmap))
            return false;
    } else {
        return false;
    }
    image = std::move(bitmap);
    return true;
}

// Asks for the size, then for the bytes; the second read comes from the cache. An empty text has 2
// bytes and so succeeds, and on failure text is left alone.
bool CQNClipboardController::GetText(std::u16string& text)
{
    const std::uint32_t id = GetClipboardFormatManager()->GetTextFormat();
    const std::size_t size = GetDataSize(id);
    if (size == 0)
        return false;
    std::vector<unsigned char> buffer(size);
    if (!GetData(id, buffer.data(), size))
        return false;
    const QString read = TextOfBytes(buffer.data(), size);
    text = ToU16(read);
    return true;
}

bool CQNClipboardController::SetText(const std::u16string& text)
{
    const QByteArray bytes = TextBytes(FromU16(text));
    return SetData(GetClipboardFormatManager()->GetTextFormat(), bytes.constData(), static_cast<size_t>(bytes.size()));
}

CQNClipboardController& InstallClipboardController()
{
    static CQNClipboardController controller;
    SetClipboardController(&controller);
    return controller;
}
