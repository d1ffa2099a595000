/*
 * Owns the view of a host window and feeds it that window's Qt events. The view is created on the
 * first GetView call; the event handlers ask HasView first, so an event does not bring one into
 * being. Paint, mouse and key events go to HandleWindowEvent, scroll-bar actions to HandleScroll,
 * and wheel turns over a bar or the frame to HandleWheel. Qt's own scrolling is switched off
 * throughout, so the view alone decides what moves.
 */
#include "platform/WQNViewPlane.h"

#include "platform/WQNView.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

CWQNViewPlane::CWQNViewPlane() = default;

CWQNViewPlane::~CWQNViewPlane() = default;

std::unique_ptr<CWQNView> CWQNViewPlane::CreateView() { return std::make_unique<CWQNView>(this); }

// The view is stored before OnCreated runs, so a GetView call made from inside OnCreated gets the
// same view instead of creating a second one.
CWQNView* CWQNViewPlane::GetView()
{
    if (!m_view) {
        m_view = CreateView();
        if (m_view)
            m_view->OnCreated();
    }
    return m_view.get();
}

// Pointers obtained from GetView dangle after this, and the next GetView call creates a fresh
// view.
void CWQNViewPlane::DestroyView() { m_view.reset(); }

namespace {

// Answers -1 for an action without a scroll code, which the caller drops.
int ScrollCodeOf(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return QN_SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return QN_SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return QN_SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return QN_SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return QN_SB_TOP;
    case QAbstractSlider::SliderToMaximum: return QN_SB_BOTTOM;
    case QAbstractSlider::SliderMove: return QN_SB_THUMBTRACK;
    default: return -1;
    }
}

} // namespace

CWQNHostWindow::CWQNHostWindow(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports moves only while a button is held, and the view would miss the
    // enter and hover moves.
    viewport()->setMouseTracking(true);
    setMouseTracking(true);
    // The view paints every pixel of the client area from its back buffer.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        const bool horizontal = bar == horizontalScrollBar();
        bar->installEventFilter(this);
        // The view decides every move: the proposal runs before the bar takes the value.
        connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar, horizontal](int action) {
            const int code = ScrollCodeOf(action);
            if (code < 0 || !HasView())
                return;
            // Qt has already moved sliderPosition but not yet value, so a drag to 40 arrives as
            // QN_SB_THUMBTRACK with thumb 40.
            GetView()->HandleScroll(horizontal, code, bar->sliderPosition());
            // A click on an arrow or the groove is complete at once and ends here; a drag goes on
            // until sliderReleased ends it.
            if (action != QAbstractSlider::SliderMove)
                GetView()->HandleScroll(horizontal, QN_SB_ENDSCROLL);
        });
        connect(bar, &QAbstractSlider::sliderReleased, this, [this, horizontal] {
            if (HasView())
                GetView()->HandleScroll(horizontal, QN_SB_ENDSCROLL);
        });
    }
}

CWQNHostWindow::~CWQNHostWindow()
{
    // The view goes while its window still exists.
    DestroyView();
}

bool CWQNHostWindow::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint:
    case QEvent::Resize:
        if (HasView())
            GetView()->HandleWindowEvent(event);
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::Leave:
        if (HasView())
            GetView()->HandleWindowEvent(event);
        // Every press is accepted: an ignored one hands the grab to the parent.
        event->accept();
        // True keeps the scroll area from handling the event too, so a wheel turn over the
        // viewport does not also reach wheelEvent.
        return true;
    default: return QAbstractScrollArea::viewportEvent(event);
    }
}

void CWQNHostWindow::keyPressEvent(QKeyEvent* event)
{
    // Never the scroll area's own arrow-key scrolling.
    if (HasView())
        GetView()->HandleWindowEvent(event);
    event->accept();
}

void CWQNHostWindow::keyReleaseEvent(QKeyEvent* event)
{
    if (HasView())
        GetView()->HandleWindowEvent(event);
    event->accept();
}

void CWQNHostWindow::wheelEvent(QWheelEvent* event)
{
    if (HasView())
        GetView()->HandleWheel(event, false);
    event->accept();
}

void CWQNHostWindow::scrollContentsBy(int, int)
{
    // The view moves the pixels itself when a scroll is decided.
}

bool CWQNHostWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && (watched == horizontalScrollBar() || watched == verticalScrollBar())) {
        if (HasView())
            GetView()->HandleWheel(static_cast<QWheelEvent*>(event), watched == horizontalScrollBar());
        event->accept();
        // Stops the bar from applying the wheel turn to its own value as well.
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}
