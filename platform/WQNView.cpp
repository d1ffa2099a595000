/*
 * Joins a host window to the framework's child views: Qt events come in, notifications with
 * numeric kinds go out through BroadcastNotification, and their fields carry the views' answers
 * back. Painting goes through a back buffer that is copied to the client widget, while printing
 * gives the views a graphics object on the printer's painter. Each scroll direction has a record
 * holding the true position; ApplyBar clamps it and copies it to the Qt bar. GetScrollPosition
 * caches its sum, so PositionChanged is called after moves. Widgets come from m_plane and can be
 * absent, hence the null tests.
 */
#include "platform/WQNView.h"

#include "graphics/TMGraphics.h"
#include "framework/QNApplication.h"
#include "platform/TMGdiPlusDraw.h"
#include "platform/TMQtImage.h"
#include "platform/WQNOLEDragDrop.h"
#include "platform/WQNPrintSetup.h"
#include "platform/WQNResourceImages.h"
#include "platform/WQNViewPlane.h"

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

std::int32_t ModifierBits(Qt::KeyboardModifiers m)
{
    std::int32_t bits = 0;
    if (m & Qt::ShiftModifier)
        bits |= QN_MOD_SHIFT;
    if (m & Qt::ControlModifier)
        bits |= QN_MOD_CTRL;
    if (m & Qt::AltModifier)
        bits |= QN_MOD_ALT;
    return bits;
}

// The UTF-16 unit a key types, as the keyboard layout gives it; 0 for keys that type
// nothing (navigation, function and modifier keys, Delete).
std::int32_t CharacterOf(const QKeyEvent& e, std::int32_t vk)
{
    switch (e.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    default: break;
    }
    // Decided by key code and not by text: 16 to 20 are the modifier, Pause and Caps Lock keys, 33
    // to 46 navigation, 112 to 135 F1 to F24. Space is 32, just below the second range, so it
    // still types.
    if ((vk >= 16 && vk <= 20) || (vk >= 33 && vk <= 46) || vk == 93 || (vk >= 112 && vk <= 135))
        return 0;
    const QString text = e.text();
    if (text.isEmpty())
        return 0;
    const char16_t c = text.at(0).unicode();
    return c == 0x7F ? 0 : c;
}

QScrollBar* BarOf(CWQNViewPlane* plane, bool horizontal)
{
    if (!plane)
        return nullptr;
    QAbstractScrollArea* area = plane->GetHostWindow();
    if (!area)
        return nullptr;
    return horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
}

QRect ToQRect(const CQNRect& r)
{
    const int l = int(r.left), t = int(r.top), rr = int(r.right), b = int(r.bottom);
    // QRect's bottom-right corner is inside the rectangle, hence the minus one: left 10 and right
    // 20 give the columns 10 to 19. Swapped corners give the same result.
    return QRect(QPoint(std::min(l, rr), std::min(t, b)), QPoint(std::max(l, rr) - 1, std::max(t, b) - 1));
}

} // namespace

// The virtual-key code the views compare, by Qt key (never by text: on X11 Delete carries
// U+007F). 0 for keys without one.
std::int32_t WQNVirtualKeyOf(int key)
{
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Menu: return 93;
    case Qt::Key_Semicolon: return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 187;
    case Qt::Key_Comma: return 188;
    case Qt::Key_Minus: return 189;
    case Qt::Key_Period: return 190;
    case Qt::Key_Slash: return 191;
    case Qt::Key_QuoteLeft: return 192;
    case Qt::Key_BracketLeft: return 219;
    case Qt::Key_Backslash: return 220;
    case Qt::Key_BracketRight: return 221;
    case Qt::Key_Apostrophe: return 222;
    default: break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key;
    return 0;
}


// Works out where a scroll code would take the bar, without changing the record. step tells the
// kind of move: 1 for a line, 2 for a page, 0 for anything else. With maximum 1000, page 200 and
// position 700, a page down reaches 900 and is cut to 801.
std::int32_t ProposeScrollPosition(const CWQNScrollRecord& bar, int code, std::int32_t thumb, std::int32_t& step)
{
    // 64 bits, so adding a line or a page near the 32-bit limits can't overflow before the clamp.
    std::int64_t pos = bar.position;
    step = 0;
    switch (code) {
    case QN_SB_LINEUP: pos -= kScrollLine; step = 1; break;
    case QN_SB_LINEDOWN: pos += kScrollLine; step = 1; break;
    case QN_SB_PAGEUP: pos -= bar.page; step = 2; break;
    case QN_SB_PAGEDOWN: pos += bar.page; step = 2; break;
    case QN_SB_TOP: pos = bar.minimum; break;
    case QN_SB_BOTTOM: pos = bar.maximum; break;
    case QN_SB_THUMBPOSITION:
    case QN_SB_THUMBTRACK: pos = thumb; break;
    default: break;
    }
    pos = std::min<std::int64_t>(pos, std::int64_t(bar.maximum) - bar.page + 1);
    // The lower bound comes last and so wins when the page is larger than the content: maximum 100
    // and page 300 give -199 above and 0 here.
    pos = std::max<std::int64_t>(pos, bar.minimum);
    return std::int32_t(pos);
}

CWQNView::CWQNView(CWQNViewPlane* plane) : m_plane(plane)
{
    // Child views talk to this window through the view's own controller face.
    SetHostController(this);
}

CWQNView::~CWQNView() = default;

QWidget* CWQNView::GetWnd() const { return m_plane ? m_plane->GetHostWindow() : nullptr; }
QWidget* CWQNView::GetClientWnd() const { return m_plane ? m_plane->GetClientWindow() : nullptr; }

IQNDocument* CWQNView::GetDocument() { return m_plane ? m_plane->GetFrameworkDocument() : nullptr; }

bool CWQNView::IsVisible()
{
    QWidget* w = GetWnd();
    return w && w->isVisible();
}

void CWQNView::Show(bool show)
{
    if (QWidget* w = GetWnd())
        w->setVisible(show);
}

void CWQNView::SetFocus()
{
    if (QWidget* w = GetWnd())
        w->setFocus(Qt::OtherFocusReason);
}

CQNRect CWQNView::GetClientRect()
{
    QWidget* client = GetClientWnd();
    if (!client)
        return {};
    return CQNRect(0, 0, client->width(), client->height());
}

// Events.

bool CWQNView::HandleWindowEvent(QEvent* event)
{
    // True is returned for resizes, paints and middle-button presses only. Other mouse and key
    // events reach the views and still return false, so false doesn't mean that nothing happened.
    switch (event->type()) {
    case QEvent::Resize: {
        auto* e = static_cast<QResizeEvent*>(event);
        OnResize(e->size().width(), e->size().height());
        return true;
    }
    case QEvent::Paint: OnPaint(static_cast<QPaintEvent*>(event)); return true;
    case QEvent::KeyPress: OnKey(static_cast<QKeyEvent*>(event), true); return false;
    case QEvent::KeyRelease: OnKey(static_cast<QKeyEvent*>(event), false); return false;
    case QEvent::MouseMove: OnQtMouseMove(static_cast<QMouseEvent*>(event)); return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(event);
        const bool dbl = event->type() == QEvent::MouseButtonDblClick;
        switch (e->button()) {
        // Kinds come in groups per button: left sends 4 for a press, 3 for a double click and 6
        // for a release, right 7 and 9, middle 10 and 12.
        case Qt::LeftButton: OnMouse(e, dbl ? 3 : 4); return false;
        // The second click of a right or middle double click is another press.
        case Qt::RightButton: OnMouse(e, 7); return false;
        case Qt::MiddleButton: OnMouse(e, 10); return true;
        default: return false;
        }
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        switch (e->button()) {
        case Qt::LeftButton: OnMouse(e, 6); break;
        case Qt::RightButton: OnMouse(e, 9); break;
        case Qt::MiddleButton: OnMouse(e, 12); break;
        default: break;
        }
        return false;
    }
    case QEvent::Wheel: HandleWheel(static_cast<QWheelEvent*>(event), false); return false;
    case QEvent::Leave: OnQtMouseLeave(); return false;
    default: return false;
    }
}

// Kind 0 is an enter, 1 a leave and 2 a move. Coordinates go out as given, with no scroll offset
// added here.
void CWQNView::SendMouse(int kind, double x, double y, std::int32_t modifiers)
{
    CQNNotificationMouse n(kind);
    n.x = x;
    n.y = y;
    n.modifiers = modifiers;
    BroadcastNotification(&n);
}

void CWQNView::OnMouse(QMouseEvent* e, int kind)
{
    // Signed: a drag past the left or top edge gives negative coordinates.
    const QPointF p = e->position();
    SendMouse(kind, p.x(), p.y(), ModifierBits(e->modifiers()));
}

// Turns Qt's moves into the sequence enter, moves, leave, with m_mouseInside recording whether an
// enter is still open. A drag that leaves and comes back therefore gets a second enter.
void CWQNView::OnQtMouseMove(QMouseEvent* e)
{
    const QPointF p = e->position();
    const std::int32_t mods = ModifierBits(e->modifiers());
    QWidget* client = GetClientWnd();
    const bool inside = !client || client->rect().contains(p.toPoint());
    if (!inside && e->buttons() != Qt::NoButton) {
        // Qt keeps the leave until the button comes up; the views expect it now, and no
        // moves (nor an enter) while the pointer is outside.
        OnQtMouseLeave();
        return;
    }
    if (!m_mouseInside) {
        SendMouse(0, p.x(), p.y(), mods);
        m_mouseInside = true;
    }
    SendMouse(2, p.x(), p.y(), mods);
    if (m_hasCursor && client)
        client->setCursor(m_cursor);
}

void CWQNView::OnQtMouseLeave()
{
    // Also drops Qt's own leave that arrives after a release outside: it was sent already.
    if (!m_mouseInside)
        return;
    // Cleared before the broadcast, so a leave raised by a view's handler isn't sent a second
    // time.
    m_mouseInside = false;
    SendMouse(1, 0, 0, ModifierBits(QGuiApplication::keyboardModifiers()));
}

// A press sends up to three notifications in a fixed order: an arrow-key move, the typed character
// with kind 2, then key down with kind 0. A release sends only kind 1. Typing a lower-case a gives
// virtual key 65 but character 97, and both the character and the key down carry 97.
void CWQNView::OnKey(QKeyEvent* e, bool press)
{
    if (!press && e->isAutoRepeat())
        return; // a held key repeats downs only, as the views expect
    const std::int32_t mods = ModifierBits(e->modifiers());
    const std::int32_t vk = WQNVirtualKeyOf(e->key());
    if (press && vk >= 37 && vk <= 40) {
        static constexpr int kMoveKind[] = {0, 2, 1, 3}; // left, up, right, down
        CQNNotificationKeyMove move(kMoveKind[vk - 37]);
        move.modifiers = mods;
        BroadcastNotification(&move);
    }
    std::int32_t key = vk;
    if (const std::int32_t c = CharacterOf(*e, vk)) {
        if (press) {
            CQNNotificationKey character(2);
            character.key = c;
            character.modifiers = mods;
            BroadcastNotification(&character);
        }
        key = c;
    }
    CQNNotificationKey n(press ? 0 : 1);
    n.key = key;
    n.modifiers = mods;
    BroadcastNotification(&n);
}

// Painting.

void CWQNView::EnsureBackBuffer(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    // The buffer is kept as long as it covers the size asked for, so shrinking a window allocates
    // nothing. A new one gets exactly the requested size, even if the old one was larger in the
    // other direction.
    if (!m_backBuffer.IsValid() || m_backBuffer.GetWidth() < width || m_backBuffer.GetHeight() < height)
        m_backBuffer.Create(width, height, TM_PF_PARGB32);
}

// Runs one paint: record the update region, let the views draw into the back buffer, then copy the
// buffer to the client widget. The buffer is measured in device pixels, so a width of 801 at a
// ratio of 1.5 needs 1202.
void CWQNView::OnPaint(QPaintEvent* event)
{
    QWidget* client = GetClientWnd();
    if (!client || event->region().isEmpty())
        return;
    const QRect paintRect = client->rect();
    const qreal dpr = client->devicePixelRatioF();
    EnsureBackBuffer(int(std::ceil(paintRect.width() * dpr)), int(std::ceil(paintRect.height() * dpr)));
    if (!m_backBuffer.IsValid())
        return;

    // The region must be in place before the broadcast, because PtInUpdateRegion and
    // RectInUpdateRegion read it while the views draw.
    m_updateRegion = event->region();
    {
        CTMGdiPlusDraw graphics(m_backBuffer);
        graphics.SetAntiAlias(true);
        ITMGraphics* previous = m_graphics;
        m_graphics = &graphics;
        graphics.PushTransform();
        if (dpr != 1.0)
            graphics.Scale(dpr, dpr);
        // Views draw in content coordinates: at a scroll position of 300, something at y 310
        // belongs 10 below the client's top.
        const CQNPoint scroll = GetScrollPosition();
        graphics.Translate(-scroll.x, -scroll.y);
        CQNNotificationDraw draw;
        draw.left = paintRect.left();
        draw.top = paintRect.top();
        draw.right = paintRect.left() + paintRect.width();
        draw.bottom = paintRect.top() + paintRect.height();
        BroadcastNotification(&draw);
        graphics.PopTransform();
        m_graphics = previous;
    }
    // m_graphics is back to its earlier value here. It is still set when this paint came in the
    // middle of other drawing, such as a printed page, and then nothing is copied to the window.
    if (!m_graphics) {
        QImage image = WrapBitmap(static_cast<const TMBMContext&>(m_backBuffer));
        image.setDevicePixelRatio(dpr);
        QPainter painter(client);
        // Qt clips the painter to the region being painted, so buffer areas that the views skipped
        // don't reach the screen.
        painter.drawImage(paintRect.topLeft(), image);
    }
    m_updateRegion.reset();
}

// The new page lengths go in first, then ApplyBar brings range, position and visibility in line,
// and only then are the views told with kind 9, so they see the settled scroll position.
void CWQNView::OnResize(int width, int height)
{
    QWidget* client = GetClientWnd();
    const qreal dpr = client ? client->devicePixelRatioF() : 1.0;
    EnsureBackBuffer(int(std::ceil(width * dpr)), int(std::ceil(height * dpr)));
    m_hbar.page = width;
    m_vbar.page = height;
    ApplyBar(true);
    ApplyBar(false);
    PositionChanged();
    CQNNotificationViewDelegate n(9);
    n.width = width;
    n.height = height;
    BroadcastNotification(&n);
}

bool CWQNView::PtInUpdateRegion(const CQNPoint& point)
{
    // With no region recorded, as outside a paint, every point passes.
    if (!m_updateRegion)
        return true;
    // Floor, not a cast: -0.5 belongs to pixel -1, where a cast would give 0.
    return m_updateRegion->contains(QPoint(int(std::floor(point.x)), int(std::floor(point.y))));
}

bool CWQNView::RectInUpdateRegion(const CQNRect& rect)
{
    if (!m_updateRegion)
        return true;
    CQNRect r = rect;
    r.Normalize();
    // Errs on the large side: 10 to 20 tests the pixels 10 to 20 inclusive, and a rectangle
    // without width still covers at least one column, so thin lines aren't missed.
    const QRect q(QPoint(int(std::floor(r.left)), int(std::floor(r.top))),
                  QPoint(int(std::ceil(r.right)), int(std::ceil(r.bottom))));
    return m_updateRegion->intersects(q);
}

void CWQNView::InvalidateRect(const CQNRect& rect)
{
    if (QWidget* client = GetClientWnd())
        client->update(ToQRect(rect));
}

void CWQNView::Invalidate()
{
    if (QWidget* client = GetClientWnd())
        client->update();
}

void CWQNView::RedrawRect(const CQNRect& rect)
{
    if (QWidget* client = GetClientWnd())
        client->repaint(ToQRect(rect));
}

void CWQNView::UpdateWindow()
{
    if (QWidget* client = GetClientWnd())
        client->repaint();
}

// Cursor.

void CWQNView::SetCursorType(std::int32_t type)
{
    if (type == m_cursorType)
        return;
    m_cursorType = type;
    switch (type) {
    case 1: m_cursor = QCursor(Qt::ArrowCursor); break;
    case 2:
    case 3: {
        QPixmap pixmap;
        const auto bytes = FindResourceImage(type == 2 ? 30980 : 30981);
        pixmap.loadFromData(bytes.data(), uint(bytes.size()), "PNG");
        // The hot spot is pixel 15,15 of the picture; if the PNG can't be loaded the arrow takes
        // its place.
        m_cursor = pixmap.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(pixmap, 15, 15);
        break;
    }
    case 4: m_cursor = QCursor(Qt::SizeAllCursor); break;
    case 5: m_cursor = QCursor(Qt::PointingHandCursor); break;
    case 6: m_cursor = QCursor(Qt::IBeamCursor); break;
    default:
        break; // an unknown number keeps the cursor as it is
    }
    m_hasCursor = true;
    if (QWidget* client = GetClientWnd())
        client->setCursor(m_cursor);
}

void CWQNView::SetCursorPos(double x, double y)
{
    if (QWidget* client = GetClientWnd())
        QCursor::setPos(client->mapToGlobal(QPoint(int(x), int(y))));
}

void CWQNView::StartDragDrop(const std::uint32_t* formats, std::int32_t count)
{
    StartViewDrag(*this, GetClientWnd(), formats, count);
}

// The drop delegate calls from here to DropData work alike: each becomes a broadcast with its own
// kind from 0 to 7, and answers are read back from the notification's fields. The view argument
// plays no part.
std::uint32_t CWQNView::ChooseDropFormat(const std::uint32_t* formats, std::int32_t count, CQNView*)
{
    CQNNotificationDragNDrop n(0);
    n.formats = formats;
    n.formatCount = count;
    BroadcastNotification(&n);
    return n.format;
}

bool CWQNView::AcceptDrag(const std::uint32_t* formats, std::int32_t count, const CQNPoint& point, CQNView*)
{
    CQNNotificationDragNDrop n(1);
    n.formats = formats;
    n.formatCount = count;
    n.x = point.x;
    n.y = point.y;
    BroadcastNotification(&n);
    return n.answer;
}

bool CWQNView::DragOver(const CQNPoint& point, CQNView*)
{
    CQNNotificationDragNDrop n(2);
    n.x = point.x;
    n.y = point.y;
    BroadcastNotification(&n);
    return n.answer;
}

void CWQNView::DragLeave(CQNView*)
{
    CQNNotificationDragNDrop n(3);
    BroadcastNotification(&n);
}

bool CWQNView::AcceptDragAgain(const std::uint32_t* formats, std::int32_t count, const CQNPoint& point, CQNView*)
{
    CQNNotificationDragNDrop n(4);
    n.formats = formats;
    n.formatCount = count;
    n.x = point.x;
    n.y = point.y;
    BroadcastNotification(&n);
    return n.answer;
}

void CWQNView::DropText(const std::u16string& text, const CQNPoint& point, CQNView*)
{
    CQNNotificationDragNDrop n(5);
    n.text = text;
    n.x = point.x;
    n.y = point.y;
    BroadcastNotification(&n);
}

void CWQNView::DropImage(TMBMContext* image, const CQNPoint& point, CQNView*)
{
    CQNNotificationDragNDrop n(6);
    n.image = image;
    n.x = point.x;
    n.y = point.y;
    BroadcastNotification(&n);
}

void CWQNView::DropData(const void* data, std::uint32_t size, std::uint32_t format, const CQNPoint& point, CQNView*)
{
    CQNNotificationDragNDrop n(7);
    n.data = data;
    n.size = size;
    n.format = format;
    n.x = point.x;
    n.y = point.y;
    BroadcastNotification(&n);
}

// Scrolling.

void CWQNView::SetScrollBars(bool vertical, bool horizontal)
{
    // Not the view face's version: that forwards to the host, which is this window.
    m_wantV = vertical;
    m_wantH = horizontal;
}

// Gives the scroll position in content coordinates: a bar at 80 over content that starts at -50
// gives 30. The sum is kept until m_scrollCached is cleared.
CQNPoint CWQNView::GetScrollPosition()
{
    if (!m_scrollCached) {
        m_scrollPosition = CQNPoint(m_hbar.position + m_content.left, m_vbar.position + m_content.top);
        m_scrollCached = true;
    }
    return m_scrollPosition;
}

// Brings the Qt bar in line with the record after a change to it. The largest position is maximum
// - page + 1, so maximum 1000 and page 200 cut a position of 900 to 801. The record is clamped
// even when there is no Qt bar.
void CWQNView::ApplyBar(bool horizontal)
{
    QScrollBar* bar = BarOf(m_plane, horizontal);
    CWQNScrollRecord& rec = horizontal ? m_hbar : m_vbar;
    // The platform clamps the position into the range, as it always has.
    const std::int32_t top = std::max(rec.minimum, rec.maximum - rec.page + 1);
    const std::int32_t clamped = std::clamp(rec.position, rec.minimum, top);
    if (clamped != rec.position) {
        rec.position = clamped;
        PositionChanged();
    }
    if (!bar)
        return;
    // Range before value: QScrollBar clamps a value to the range it has at that moment.
    bar->setRange(rec.minimum, top);
    bar->setPageStep(std::max(1, rec.page));
    bar->setSingleStep(kScrollLine);
    bar->setValue(rec.position);
    // Shown only when wanted and the content does not fit. Showing or hiding resizes the
    // client, which comes back here: the nested pass only updates the range.
    if (m_applyingBars > 0)
        return;
    // Strictly smaller, so content exactly as long as the page gets no bar.
    const bool visible = WantsBar(horizontal) && rec.page < rec.maximum - rec.minimum;
    const Qt::ScrollBarPolicy policy = visible ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    // Needs no null test: a bar was found above, so the plane and its host window exist.
    QAbstractScrollArea* area = m_plane->GetHostWindow();
    ++m_applyingBars;
    if (horizontal && area->horizontalScrollBarPolicy() != policy)
        area->setHorizontalScrollBarPolicy(policy);
    else if (!horizontal && area->verticalScrollBarPolicy() != policy)
        area->setVerticalScrollBarPolicy(policy);
    --m_applyingBars;
}

// Takes new content bounds while keeping the same content in sight. If the top edge goes from 0 to
// -100, a bar at 50 moves to 150, and bar plus origin stays 50. When the new bounds don't allow
// that, the position is limited and the whole client repainted.
void CWQNView::SetContentRect(const CQNRect& rect)
{
    if (!GetClientWnd())
        return;
    const int dx = int(rect.left - m_content.left);
    const int dy = int(rect.top - m_content.top);
    m_content = rect;
    const CQNRect client = GetClientRect();
    bool clamped = false;
    for (bool horizontal : {true, false}) {
        CWQNScrollRecord& rec = horizontal ? m_hbar : m_vbar;
        const int move = horizontal ? dx : dy;
        rec.minimum = 0;
        rec.maximum = int(horizontal ? rect.Width() : rect.Height());
        rec.page = int(horizontal ? client.Width() : client.Height());
        const std::int32_t wanted = rec.position - move;
        std::int32_t pos = std::max(0, wanted);
        if (rec.page < rec.maximum)
            pos = std::min(pos, rec.maximum - rec.page);
        rec.position = pos;
        ApplyBar(horizontal);
        // Compared after ApplyBar, so its clamping counts as well.
        if (rec.position != wanted)
            clamped = true;
    }
    if (clamped)
        Invalidate();
    PositionChanged();
}

// Takes back a range that is longer than the content, but never below what is now visible. With
// extent 500, maximum 900, page 200 and position 400 the maximum becomes 600, so the view doesn't
// jump when scrolling ends.
void CWQNView::EndScroll(bool horizontal)
{
    CWQNScrollRecord& rec = horizontal ? m_hbar : m_vbar;
    const std::int32_t extent = int(horizontal ? m_content.Width() : m_content.Height());
    if (extent < rec.maximum) {
        rec.minimum = 0;
        rec.maximum = std::max(extent, rec.page + rec.position);
        ApplyBar(horizontal);
    }
}

void CWQNView::ScrollWindow(int dx, int dy)
{
    if (QWidget* client = GetClientWnd())
        client->scroll(dx, dy);
}

// Carries out one scroll command in steps: propose a position, let the views change it (kind 1
// horizontal, 2 vertical), apply it, report the result (kind 3 or 4), then shift the pixels. The
// views get content coordinates, which are the bar position plus the content's origin.
void CWQNView::HandleScroll(bool horizontal, int code, std::int32_t thumb)
{
    CWQNScrollRecord& rec = horizontal ? m_hbar : m_vbar;
    QScrollBar* bar = BarOf(m_plane, horizontal);
    if (code == QN_SB_ENDSCROLL) {
        EndScroll(horizontal);
        return;
    }
    std::int32_t step = 0;
    const std::int32_t proposed = ProposeScrollPosition(rec, code, thumb, step);
    const double origin = horizontal ? m_content.left : m_content.top;
    const double oldPos = rec.position + origin;
    double newPos = proposed + origin;
    auto keepBar = [&] {
        if (bar)
            bar->setValue(rec.position); // undo the slider's own move
    };
    if (newPos == oldPos) {
        keepBar();
        return;
    }
    CQNNotificationScroll proposal(horizontal ? 1 : 2);
    proposal.step = step;
    proposal.position = newPos;
    proposal.result = newPos;
    BroadcastNotification(&proposal);
    newPos = std::trunc(proposal.result);
    // NaN or infinity from a view counts as no move.
    if (newPos == oldPos || !std::isfinite(newPos)) {
        keepBar();
        return;
    }
    // Clamped before the cast because converting a double outside the 32-bit range is undefined.
    // ApplyBar then narrows it to the bar's range.
    rec.position = std::int32_t(std::clamp(newPos - origin, -2147483648.0, 2147483647.0));
    ApplyBar(horizontal);
    // Read back from the record, since ApplyBar may have changed the position; the views must hear
    // the real one.
    newPos = rec.position + origin;
    PositionChanged();

    CQNNotificationScroll scrolled(horizontal ? 3 : 4);
    scrolled.step = step;
    scrolled.position = newPos;
    scrolled.result = newPos;
    BroadcastNotification(&scrolled);

    // Opposite in sign to the scroll: going from 300 to 340 gives -40, and the picture moves up by
    // 40.
    const int delta = int(oldPos - newPos);
    if (delta == 0)
        return;
    ScrollWindow(horizontal ? delta : 0, horizontal ? 0 : delta);
    // The uncovered strip, one pixel wider towards the inside.
    const CQNRect client = GetClientRect();
    // For a delta of -40 in a client 500 high the strip runs from 459 to 500.
    const int n = std::abs(delta) + 1;
    if (horizontal) {
        if (delta > 0)
            InvalidateRect(CQNRect(0, 0, n, client.bottom));
        else
            InvalidateRect(CQNRect(client.right - n, 0, client.right, client.bottom));
    } else {
        if (delta > 0)
            InvalidateRect(CQNRect(0, 0, client.right, n));
        else
            InvalidateRect(CQNRect(0, client.bottom - n, client.right, client.bottom));
    }
}

// Scrolls both directions to a content position in one go. Each direction asks the views first,
// even when the position wouldn't change, and unlike in HandleScroll no kind 3 or 4 follows.
void CWQNView::ScrollTo(double x, double y)
{
    int moved[2] = {0, 0};
    for (bool horizontal : {true, false}) {
        CWQNScrollRecord& rec = horizontal ? m_hbar : m_vbar;
        const double origin = horizontal ? m_content.left : m_content.top;
        const double target = (horizontal ? x : y) - origin;
        const double top = std::max(rec.minimum, rec.maximum - rec.page + 1);
        const double wanted = std::isfinite(target) ? std::clamp(std::trunc(target), double(rec.minimum), top)
                                                    : double(rec.position);
        CQNNotificationScroll proposal(horizontal ? 1 : 2);
        proposal.step = 0;
        proposal.position = wanted + origin;
        proposal.result = proposal.position;
        BroadcastNotification(&proposal);
        const double answer = std::trunc(proposal.result);
        const double current = rec.position + origin;
        if (answer != current && std::isfinite(answer)) {
            rec.position = std::int32_t(std::clamp(answer - origin, -2147483648.0, 2147483647.0));
            ApplyBar(horizontal);
            // Measured after ApplyBar, so it's the distance really moved and not the one asked
            // for.
            moved[horizontal ? 0 : 1] = int(rec.position + origin - current);
            PositionChanged();
        }
    }
    if (moved[0] || moved[1])
        ScrollWindow(-moved[0], -moved[1]);
}

void CWQNView::HandleWheel(QWheelEvent* event, bool overHorizontalBar)
{
    int delta = event->angleDelta().y();
    if (delta == 0)
        delta = event->angleDelta().x();
    if (delta == 0)
        return;
    // One line per 120; high-resolution wheels send small deltas that add up first. A turn
    // the other way starts counting afresh.
    if ((delta > 0) != (m_wheelRemainder > 0) && m_wheelRemainder != 0)
        m_wheelRemainder = 0;
    m_wheelRemainder += delta;
    const bool horizontal = overHorizontalBar || (event->modifiers() & Qt::ShiftModifier);
    // Deltas of 50, 50 and 50 make 150: one line is scrolled and 30 stays for the next event. A
    // delta of -240 scrolls two lines down.
    while (std::abs(m_wheelRemainder) >= 120) {
        const bool down = m_wheelRemainder < 0;
        m_wheelRemainder += down ? 120 : -120;
        HandleScroll(horizontal, down ? QN_SB_LINEDOWN : QN_SB_LINEUP);
    }
}

// Printing.

void CWQNView::ReadPrinterInfo(QPrinter& printer)
{
    CQNPrinterInfo& info = GetQNApplication()->GetPrinterInfo();
    ReadPrinterDots(printer, info);
    QScreen* screen = nullptr;
    if (QWidget* w = GetWnd())
        screen = w->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    info.screenDpiX = screen ? screen->logicalDotsPerInchX() : 96.0;
    info.screenDpiY = screen ? screen->logicalDotsPerInchY() : 96.0;
}

// Prints the pages the views report, within the range chosen in the printer. The painter starts
// the first page itself, so newPage is called only between pages. Returns false only if printing
// never started; a job stopped by the gate returns true.
bool CWQNView::PrintPages(QPrinter& printer, const PageGate& gate)
{
    ReadPrinterInfo(printer);
    // The count starts at 1 and stays so unless a view writes another number. Printer information
    // was read first, so the views can count with this printer's page size.
    CQNNotificationPrint count(5);
    count.page = 1;
    BroadcastNotification(&count);
    m_lastPageCount = count.page;
    int first = 1;
    int last = count.page;
    // With 10 pages, a range of 3 to 20 prints 3 to 10, and a range starting at 12 leaves last
    // below first and prints nothing.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(first, printer.fromPage());
        if (printer.toPage() > 0)
            last = std::min(last, printer.toPage());
    }
    if (last < first)
        return false;

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    CQNNotificationPrint begin(0);
    BroadcastNotification(&begin);
    for (int page = first; page <= last; ++page) {
        if (gate && !gate(page, first, last)) {
            printer.abort();
            break;
        }
        if (page != first)
            printer.newPage();
        ITMGraphics* previous = m_graphics;
        std::optional<QRegion> previousRegion = std::move(m_updateRegion);
        // No update region while printing: every update-region test passes, for the whole
        // view and not only the part the window shows.
        m_updateRegion.reset();
        {
            CTMGdiPlusDraw graphics(painter, true);
            m_graphics = &graphics;
            CQNNotificationPrint print(4);
            print.page = page;
            print.graphics = &graphics;
            BroadcastNotification(&print);
        }
        m_graphics = previous;
        m_updateRegion = std::move(previousRegion);
    }
    // Sent after an abort as well, so each begin of kind 0 is matched by an end of kind 1.
    CQNNotificationPrint end(1);
    BroadcastNotification(&end);
    painter.end();
    return true;
}

// View service.

TM_COLOR CWQNView::GetSystemColor(std::int32_t index)
{
    QWidget* w = GetClientWnd();
    const QPalette palette = w ? w->palette() : QGuiApplication::palette();
    QColor c;
    switch (index) {
    case 0: c = palette.color(QPalette::Base); break;
    case 1: c = palette.color(QPalette::Highlight); break;
    case 2: c = palette.color(QPalette::Text); break;
    case 3: c = palette.color(QPalette::HighlightedText); break;
    default: return TM_COLOR(static_cast<std::uint32_t>(index));
    }
    return TM_COLOR::Rgb(std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue()));
}

void CWQNView::DrawMarkerRect(ITMGraphics& g, const CQNRect& rect, const CTMPen* pen, const CTMBrush* brush)
{
    // The default pen and brush are made at first use and kept; a pen or brush from the caller
    // takes precedence.
    if (!m_markerPen)
        m_markerPen = CTMPen(TM_COLOR::FromArgb(2, 70, 0, 0, 50), 1.0, TM_DASH_SOLID);
    if (!m_markerBrush)
        m_markerBrush = CTMBrush(TM_BRUSH_SOLID, TM_COLOR::FromArgb(2, 70, 0, 0, 150));
    CQNRect r = rect;
    g.BeginPath();
    g.AddRectangle(r);
    g.FillAndStrokePath(pen ? *pen : *m_markerPen, brush ? *brush : *m_markerBrush);
}

void CWQNView::DrawDottedRect(ITMGraphics& g, const CQNRect& rect)
{
    CQNRect r = rect;
    g.BeginPath();
    g.AddRectangle(r);
    g.StrokePath(CTMPen(TM_COLOR::Rgb(200, 200, 200), 1.0, TM_DASH_DOT));
}

void CWQNView::DrawDragMark(ITMGraphics& g, const CQNRect& rect, std::int32_t frame)
{
    if (!m_dragMark.IsValid() && !LoadBitmapResource(30996, m_dragMark))
        return;
    if (frame < 0 || frame > 1)
        return;
    const double frameWidth = m_dragMark.GetWidth() / 2;
    const double frameHeight = m_dragMark.GetHeight();
    CQNRect r = rect;
    const double x = r.left + std::max(0.0, r.Width() - frameWidth) / 2;
    const double y = r.top + std::max(0.0, r.Height() - frameHeight) / 2;
    // The strip holds two frames side by side, and the clip shows one of them. With a strip 32
    // wide, frame 1 and a rectangle 40 wide from 100, x is 112: the strip is drawn from 96 and
    // shows from 112 to 128.
    const CQNRect clip(x, y, x + frameWidth, y + frameHeight);
    g.DrawImage(x - frame * frameWidth, y, m_dragMark, &clip);
}

// Draws a box of at most 8 units with a horizontal line, and a vertical one when collapsed, making
// a minus or a plus. In a box of 8 the lines run from 2 to 6.
void CWQNView::DrawExpander(ITMGraphics& g, const CQNRect& rect, bool expanded)
{
    CQNRect r = rect;
    const double size = std::min({8.0, r.Width(), r.Height()});
    const CQNPoint c = r.GetCenter();
    const double left = c.x - size / 2, top = c.y - size / 2;
    const CTMPen black(TM_COLOR::Rgb(0, 0, 0), 1.0, TM_DASH_SOLID);
    g.BeginPath();
    g.AddRectangle(left, top, size, size);
    g.StrokePath(black);
    g.BeginPath();
    g.AddLine(left + size / 4, c.y, left + size * 3 / 4, c.y);
    g.StrokePath(black);
    if (!expanded) {
        g.BeginPath();
        g.AddLine(c.x, top + size / 4, c.x, top + size * 3 / 4);
        g.StrokePath(black);
    }
}

void CWQNView::DrawRaisedFrame(ITMGraphics& g, const CQNRect& rect)
{
    CQNRect r = rect;
    // Puts the light lines on the real left and top edges even if the caller's corners are
    // swapped.
    r.Normalize();
    QWidget* w = GetClientWnd();
    const QColor face = (w ? w->palette() : QGuiApplication::palette()).color(QPalette::Button);
    g.BeginPath();
    g.AddRectangle(r);
    g.FillPath(CTMBrush(TM_BRUSH_SOLID, TM_COLOR::Rgb(std::uint8_t(face.red()), std::uint8_t(face.green()),
                                                       std::uint8_t(face.blue()))));
    const CTMPen light(TM_COLOR::Rgb(250, 250, 250), 1.0);
    const CTMPen dark(TM_COLOR::Rgb(100, 100, 100), 1.0);
    g.BeginPath();
    g.AddLine(r.left, r.bottom, r.left, r.top);
    g.AddLine(r.left, r.top, r.right, r.top);
    g.StrokePath(light);
    g.BeginPath();
    g.AddLine(r.right, r.top, r.right, r.bottom);
    g.AddLine(r.right, r.bottom, r.left, r.bottom);
    g.StrokePath(dark);
}
