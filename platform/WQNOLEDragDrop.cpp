/*
 * Carries drags between Qt and the framework's views in both directions. For a drop,
 * CWQNOLEDropTarget translates the Qt events: entering asks the delegate whether it accepts the
 * offered formats, moving asks about the position, and dropping lets it choose a format that
 * ReadDropData then hands over. For a drag out, StartViewDrag has BuildDragData collect the
 * contents from the view by notifications and runs a QDrag with them. Both directions use the same
 * format table and the same mime types, so what one view offers another can read.
 */
#include "platform/WQNOLEDragDrop.h"

#include "framework/QNClpBrdFormatManager.h"
#include "platform/QNClipboardMime.h"
#include "platform/QNDib.h"
#include "platform/TMQtImage.h"

#include <QDrag>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>

// Control is looked at before Shift, and a key that asks for an action the source does not allow
// is passed over: Control over a source that allows only moving gives a move. Without keys a move
// is preferred to a copy.
Qt::DropAction ChooseDropEffect(Qt::KeyboardModifiers keys, Qt::DropActions allowed)
{
    if ((keys & Qt::ControlModifier) && (allowed & Qt::CopyAction))
        return Qt::CopyAction;
    if ((keys & Qt::ShiftModifier) && (allowed & Qt::MoveAction))
        return Qt::MoveAction;
    if (allowed & Qt::MoveAction)
        return Qt::MoveAction;
    if (allowed & Qt::CopyAction)
        return Qt::CopyAction;
    return Qt::IgnoreAction;
}

// Hands the data to the one delegate method that fits the format. False means that the delegate
// was not called at all.
bool ReadDropData(const QMimeData& data, std::uint32_t format, const CQNPoint& point, IQNDragNDropDelegate& delegate)
{
    const CQNClpBrdFormatManager* table = GetClipboardFormatManager();
    if (format == 0 || format == table->GetRtfFormat())
        return false;
    if (format == table->GetTextFormat()) {
        if (!data.hasText())
            return false;
        const QString text = data.text();
        // Up to the first zero unit, as the text format carries it.
        const qsizetype end = text.indexOf(QChar(0));
        // Five units "ab", zero, "cd" reach the delegate as "ab".
        const QString upToZero = end < 0 ? text : text.left(end);
        delegate.DropText(std::u16string(reinterpret_cast<const char16_t*>(upToZero.utf16()),
                                         static_cast<size_t>(upToZero.size())),
                          point, nullptr);
        return true;
    }
    if (format == table->GetImageFormat()) {
        TMBMContext image;
        // The DIB form takes precedence. If it is offered but cannot be decoded the read fails;
        // Qt's own image is tried only when no DIB is offered.
        if (data.hasFormat(kQNMimeDib)) {
            const QByteArray dib = data.data(kQNMimeDib);
            if (!DecodeDib(reinterpret_cast<const uint8_t*>(dib.constData()), static_cast<size_t>(dib.size()), image))
                return false;
        } else if (!data.hasImage() || !CopyImageToBitmap(qvariant_cast<QImage>(data.imageData()), image)) {
            return false;
        }
        // The image is a local of this function, so the pointer is good only during the call.
        delegate.DropImage(&image, point, nullptr);
        return true;
    }
    const std::vector<std::uint32_t> platform = table->GetWindowsFormats(format);
    // Only the first platform format counts. BuildDragData names its data by the same first entry,
    // so both sides arrive at the same mime type.
    const QString mime = platform.empty() ? QString() : MimeTypeOfPlatformFormat(platform.front());
    if (mime.isEmpty() || !data.hasFormat(mime))
        return false;
    const QByteArray bytes = data.data(mime);
    // The delegate takes the size in 32 bits; larger data is refused rather than passed with a
    // truncated size.
    if (bytes.size() > static_cast<qsizetype>(UINT32_MAX))
        return false;
    delegate.DropData(bytes.constData(), static_cast<std::uint32_t>(bytes.size()), format, point, nullptr);
    return true;
}

CWQNOLEDropTarget::CWQNOLEDropTarget(QWidget* window, DelegateSource delegate)
    : m_window(window), m_delegate(std::move(delegate))
{
}

// True means that the event was one of the four drag events, even if there was no delegate to
// receive it. The casts hold because Qt's enter and move events derive from QDropEvent; a leave
// event does not and carries no position.
bool CWQNOLEDropTarget::HandleEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter: OnDragEnter(static_cast<QDropEvent*>(event)); return true;
    case QEvent::DragMove: OnDragMove(static_cast<QDropEvent*>(event)); return true;
    case QEvent::DragLeave:
        if (IQNDragNDropDelegate* delegate = m_delegate())
            delegate->DragLeave(nullptr);
        return true;
    case QEvent::Drop: OnDrop(static_cast<QDropEvent*>(event)); return true;
    default: return false;
    }
}

namespace {

CQNPoint ClientPoint(const QDropEvent* event)
{
    // Drag events arrive in the coordinates of the window that receives them: the client area.
    return CQNPoint(event->position().x(), event->position().y());
}

void SetEffect(QDropEvent* event, Qt::DropAction effect)
{
    event->setDropAction(effect);
    if (effect == Qt::IgnoreAction)
        event->ignore();
    else
        event->accept();
}

} // namespace

void CWQNOLEDropTarget::OnDragEnter(QDropEvent* event)
{
    const std::vector<std::uint32_t> formats = event->mimeData() ? GetOfferedFormats(*event->mimeData())
                                                                 : std::vector<std::uint32_t>{};
    // Kept for OnDragMove, which relies on it instead of reading the offered formats again at each
    // move.
    m_accept = !formats.empty();
    IQNDragNDropDelegate* delegate = m_delegate();
    Qt::DropAction effect = Qt::IgnoreAction;
    if (m_accept && delegate &&
        delegate->AcceptDrag(formats.data(), static_cast<std::int32_t>(formats.size()), ClientPoint(event), nullptr)) {
        effect = ChooseDropEffect(event->modifiers(), event->possibleActions());
        if (m_window)
            m_window->setFocus();
    }
    SetEffect(event, effect);
    // Qt sends moves only after an accepted enter; the effect above still says whether a drop
    // would be taken here.
    if (m_accept)
        event->accept();
}

void CWQNOLEDropTarget::OnDragMove(QDropEvent* event)
{
    IQNDragNDropDelegate* delegate = m_delegate();
    Qt::DropAction effect = Qt::IgnoreAction;
    if (m_accept && delegate && delegate->DragOver(ClientPoint(event), nullptr))
        effect = ChooseDropEffect(event->modifiers(), event->possibleActions());
    SetEffect(event, effect);
}

void CWQNOLEDropTarget::OnDrop(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    const std::vector<std::uint32_t> formats = data ? GetOfferedFormats(*data) : std::vector<std::uint32_t>{};
    // Worked out afresh from the dropped data rather than taken from the enter event.
    m_accept = !formats.empty();
    IQNDragNDropDelegate* delegate = m_delegate();
    Qt::DropAction effect = Qt::IgnoreAction;
    if (m_accept && delegate) {
        const std::uint32_t format =
            delegate->ChooseDropFormat(formats.data(), static_cast<std::int32_t>(formats.size()), nullptr);
        // Format 0 is the delegate's refusal: nothing is read and the effect stays IgnoreAction.
        if (format != 0) {
            // Data that cannot be read hands nothing over but the drop still takes its effect.
            ReadDropData(*data, format, ClientPoint(event), *delegate);
            effect = ChooseDropEffect(event->modifiers(), event->possibleActions());
        }
    }
    SetEffect(event, effect);
}

void RegisterViewDropTarget(QWidget* window, std::unique_ptr<CWQNOLEDropTarget>& holder,
                            CWQNOLEDropTarget::DelegateSource delegate)
{
    // A second registration changes nothing: the first target and its delegate source stay until
    // RevokeViewDropTarget empties the holder.
    if (holder || !window)
        return;
    holder = std::make_unique<CWQNOLEDropTarget>(window, std::move(delegate));
    window->setAcceptDrops(true);
}

void RevokeViewDropTarget(QWidget* window, std::unique_ptr<CWQNOLEDropTarget>& holder)
{
    if (!holder)
        return;
    if (window)
        window->setAcceptDrops(false);
    holder.reset();
}

// Asks the view for each format in turn and gathers the answers. Returns null when no format was
// asked for, when none was answered, or when one other than RTF has no platform format. If image
// is given, it also receives the picture for the drag cursor.
std::unique_ptr<QMimeData> BuildDragData(CQNView& host, const std::uint32_t* formats, std::int32_t count,
                                         TMBMContext* image)
{
    if (!formats || count <= 0)
        return nullptr;
    const CQNClpBrdFormatManager* table = GetClipboardFormatManager();
    auto data = std::make_unique<QMimeData>();
    bool any = false;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint32_t format = formats[i];
        // Skipped before the platform check, so RTF in the list neither adds data nor stops the
        // drag.
        if (format == table->GetRtfFormat())
            continue;
        const std::vector<std::uint32_t> platform = table->GetWindowsFormats(format);
        if (platform.empty())
            return nullptr; // a format no program can receive: no drag at all
        if (format == table->GetTextFormat()) {
            // The notification carries the question out and the answer back: the fields of n are
            // read after the broadcast has returned.
            CQNNotificationDragNDrop n(8);
            host.BroadcastNotification(&n);
            if (n.answer) {
                data->setText(QString::fromUtf16(n.text.data(), static_cast<qsizetype>(n.text.size())));
                any = true;
            }
        } else if (format == table->GetImageFormat()) {
            CQNNotificationDragNDrop n(9);
            host.BroadcastNotification(&n);
            if (n.answer && n.imageAnswer && n.imageAnswer->IsValid()) {
                const std::vector<uint8_t> dib = EncodeDib(*n.imageAnswer);
                // The picture is offered twice, as the DIB that ReadDropData looks for first and
                // as a Qt image for other receivers. The copy() gives the mime data its own
                // pixels, independent of the view's bitmap.
                data->setData(kQNMimeDib, QByteArray(reinterpret_cast<const char*>(dib.data()),
                                                     static_cast<qsizetype>(dib.size())));
                data->setImageData(WrapBitmap(*n.imageAnswer).copy());
                if (image)
                    image->CreateFromBuffer(n.imageAnswer->GetWidth(), n.imageAnswer->GetHeight(), TM_PF_ARGB32,
                                            n.imageAnswer->GetBits());
                any = true;
            }
        } else {
            CQNNotificationDragNDrop n(10);
            host.BroadcastNotification(&n);
            const QString mime = MimeTypeOfPlatformFormat(platform.front());
            // An answer without bytes, or a format without a mime type, is left out; the formats
            // already gathered still go.
            if (n.answer && n.dataAnswer && n.size > 0 && !mime.isEmpty()) {
                data->setData(mime, QByteArray(static_cast<const char*>(n.dataAnswer), static_cast<qsizetype>(n.size)));
                any = true;
            }
        }
    }
    return any ? std::move(data) : nullptr;
}

void StartViewDrag(CQNView& host, QWidget* source, const std::uint32_t* formats, std::int32_t count)
{
    TMBMContext image;
    std::unique_ptr<QMimeData> data = BuildDragData(host, formats, count, &image);
    if (!data || !source)
        return;
    auto* drag = new QDrag(source); // Qt deletes it after the drag
    // The drag takes ownership of the mime data, hence the release(). On the early return above,
    // the unique_ptr still frees it.
    drag->setMimeData(data.release());
    if (image.IsValid()) {
        // The picture on white, centred on the cursor.
        QPixmap pixmap(image.GetWidth(), image.GetHeight());
        pixmap.fill(Qt::white);
        QPainter painter(&pixmap);
        painter.drawImage(0, 0, WrapBitmap(image));
        painter.end();
        drag->setPixmap(pixmap);
        // For a picture of 200 by 100 the cursor holds it at (100, 50).
        drag->setHotSpot(QPoint(image.GetWidth() / 2, image.GetHeight() / 2));
    }
    // Only copying is offered, so ChooseDropEffect in a receiving view answers a copy even with
    // Shift held, and the source has nothing to delete afterwards.
    drag->exec(Qt::CopyAction);
}
