/*
 * Runs a scrolling view's printing and its middle-button scrolling. PrintView and the preview both
 * draw through PaintPages, but only PrintView hands it a gate, which shows progress and lets the
 * user cancel. For the scrolling, a set m_anchor means that it is running: each timer tick moves
 * the view by the gap between m_anchorAt and m_pointer. viewportEvent starts, feeds and ends it
 * before the host window sees the event.
 */
#include "platform/WQNViewWin.h"

#include "framework/QNMessageBox.h"
#include "platform/WQNDialogRunner.h"
#include "platform/WQNPrintProgress.h"
#include "platform/WQNPrintSetup.h"
#include "platform/WQNResourceImages.h"
#include "platform/WQNView.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <memory>

CWQNViewWin::CWQNViewWin(QWidget* parent) : CWQNHostWindow(parent)
{
    m_autoScroll.setInterval(kAutoScrollTickMs);
    connect(&m_autoScroll, &QTimer::timeout, this, [this] { AutoScrollTick(); });
}

bool CWQNViewWin::PrintView(QPrinter& printer)
{
    const QString job = GetJobName();
    printer.setDocName(job);
    // Made at the first page: a job refused before it (no pages, no printer) shows nothing.
    std::unique_ptr<CWQNPrintProgress> progress;
    // The progress object lives outside the gate because IsCancelled is still asked after the last
    // page.
    const bool printed = PaintPages(printer, [&](int page, int first, int last) {
        if (!progress)
            progress = std::make_unique<CWQNPrintProgress>(window(), job, first, last);
        return progress->Continue(page);
    });
    // A cancel counts as failure even when PaintPages answers true. Without a progress object no
    // page was reached, so there was nothing to cancel.
    return printed && !(progress && progress->IsCancelled());
}

QString CWQNViewWin::GetJobName() const
{
    return QCoreApplication::applicationName();
}

bool CWQNViewWin::PaintPages(QPrinter& printer, const std::function<bool(int, int, int)>& gate)
{
    CWQNView* view = GetView();
    if (view->PrintPages(printer, gate))
        return true;
    // No pages: the view has said why, or there was nothing to print.
    if (view->GetLastPageCount() > 0)
        ReportPrintNotStarted();
    return false;
}

void CWQNViewWin::ReportPrintNotStarted()
{
    ShowMessageBox(u"Could not start print job.", QCoreApplication::applicationName().toStdU16String(), 0x301);
}

bool CWQNViewWin::PrintWithDialog()
{
    QPrinter printer(QPrinter::HighResolution);
    // The setup goes onto the printer before the dialog is built on it, so the dialog opens with
    // these settings and leaves the user's choices in the printer that PrintView then uses.
    ApplyPrintSetup(printer);
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (RunDialog(dialog) != QDialog::Accepted)
        return false;
    return PrintView(printer);
}

void CWQNViewWin::PrintPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrintSetup(printer);
    QPrintPreviewDialog preview(&printer, this);
    // Connected before the dialog runs, because the preview asks for its pages as it is shown.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
        // Every page is drawn before the preview shows: a long view takes a while.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        PaintPages(*p, {});
        QGuiApplication::restoreOverrideCursor();
    });
    RunDialog(preview);
}

bool CWQNViewWin::OnScrollBy(int dx, int dy)
{
    // The move starts from the view's present position, not from a sum kept here, so a move that
    // the view corrected leaves no error for the next one.
    CWQNView* view = GetView();
    const CQNPoint at = view->GetScrollPosition();
    view->ScrollTo(at.x + dx, at.y + dy);
    return true;
}

// ---- automatic scrolling ---------------------------------------------------------------------

bool CWQNViewWin::StartAutoScroll(const QMouseEvent& press)
{
    // The view shows a bar exactly when it set the bar's policy to always on.
    m_scrollH = horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    m_scrollV = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    if ((press.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) || !(m_scrollH || m_scrollV))
        return false;
    // Both points start at the press, so nothing scrolls until the pointer has left the dead zone.
    m_anchorAt = m_pointer = press.position().toPoint();
    const unsigned image = m_scrollH && m_scrollV ? 31009 : m_scrollV ? 31010 : 31011;
    QPixmap pixmap;
    const auto bytes = FindResourceImage(image);
    pixmap.loadFromData(bytes.data(), uint(bytes.size()), "PNG");
    // On the host window, not the viewport: scrolling the viewport would carry it along.
    m_anchor = new QLabel(this);
    // The label lies right under the pointer and would otherwise take the mouse events meant for
    // the viewport.
    m_anchor->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_anchor->setPixmap(pixmap);
    m_anchor->resize(pixmap.size());
    // The press is in viewport pixels but the label is placed in the host window, so the
    // viewport's origin is added. With the viewport at (2, 2) and a press at (100, 60) the label
    // goes to (87, 47), which puts its point (15, 15), also the cursor's hot spot, on the press.
    m_anchor->move(viewport()->geometry().topLeft() + m_anchorAt - QPoint(15, 15));
    m_anchor->show();
    m_anchor->raise();
    viewport()->setCursor(pixmap.isNull() ? QCursor(Qt::SizeAllCursor) : QCursor(pixmap, 15, 15));
    // Moves and the ending click come here wherever the pointer is (the offscreen platform
    // cannot grab and warns at every try).
    if (viewport()->isVisible() && QGuiApplication::platformName() != QLatin1String("offscreen"))
        viewport()->grabMouse();
    m_autoScroll.start();
    return true;
}

void CWQNViewWin::EndAutoScroll()
{
    if (!m_anchor)
        return;
    m_autoScroll.stop();
    // No grab was taken on the offscreen platform or for a hidden viewport, and another widget may
    // hold the mouse by now.
    if (QWidget::mouseGrabber() == viewport())
        viewport()->releaseMouse();
    viewport()->unsetCursor();
    delete m_anchor;
    m_anchor = nullptr;
}

void CWQNViewWin::AutoScrollTick()
{
    // The dead zone is subtracted, not just tested, so the speed grows from nothing: 5 gives 0, 9
    // gives 1, 20 gives 12 and -20 gives -12.
    const auto beyond = [](int d) {
        return d > kAutoScrollDeadZone ? d - kAutoScrollDeadZone : d < -kAutoScrollDeadZone ? d + kAutoScrollDeadZone : 0;
    };
    const QPoint d = m_pointer - m_anchorAt;
    const int dx = m_scrollH ? beyond(d.x()) : 0;
    const int dy = m_scrollV ? beyond(d.y()) : 0;
    if (dx != 0 || dy != 0)
        OnScrollBy(dx, dy);
}

bool CWQNViewWin::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (IsAutoScrolling()) {
            EndAutoScroll();
        } else if (press->button() != Qt::MiddleButton || !StartAutoScroll(*press)) {
            break;
        }
        // Kept by button because the release can come after the scrolling has ended: when a left
        // press ends it with the middle button still down, both releases find their own flag.
        m_swallowed |= press->button();
        event->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* release = static_cast<QMouseEvent*>(event);
        if (!m_swallowed.testFlag(release->button()))
            break;
        m_swallowed &= ~release->button();
        event->accept();
        return true;
    }
    case QEvent::MouseMove:
        if (!IsAutoScrolling())
            break;
        // Only the position is noted; the tick does the scrolling, so a pointer held still away
        // from the anchor scrolls on.
        m_pointer = static_cast<QMouseEvent*>(event)->position().toPoint();
        event->accept();
        return true;
    default: break;
    }
    return CWQNHostWindow::viewportEvent(event);
}

void CWQNViewWin::hideEvent(QHideEvent* event)
{
    // A hidden window must not keep the mouse nor scroll on.
    EndAutoScroll();
    CWQNHostWindow::hideEvent(event);
}
