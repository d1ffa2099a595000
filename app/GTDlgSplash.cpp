/*
 * Shows a start-up picture in a frameless window on top and closes it by timer. Show draws the
 * picture, centres the window and, for a timed splash, starts the timer; timerEvent then closes
 * the window, or tries again in short steps while the parent is not yet exposed. s_current tracks
 * the one splash, and closing it also deletes it.
 */
#include "app/GTDlgSplash.h"

#include "QNVersion.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>
#include <QWindow>

QPointer<CGTDlgSplash> CGTDlgSplash::s_current;

CGTDlgSplash::CGTDlgSplash(QWidget* parent, QImage picture)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_picture(std::move(picture))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("Splash");
    setFixedSize(m_picture.size());
}

void CGTDlgSplash::Show(QWidget* parent, bool showSplash, bool timed, int closeAfterMs)
{
    if (!showSplash || Current())
        return;
    QImage picture = MakePicture();
    if (picture.isNull())
        return;
    auto* splash = new CGTDlgSplash(parent, std::move(picture));
    s_current = splash;
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QApplication::primaryScreen();
    // On a free area of 1920 x 1040 at 0, 0 the centres are 959, 519 and 208, 249, which puts the
    // corner at 751, 270.
    if (screen)
        splash->move(screen->availableGeometry().center() - splash->rect().center());
    // Without the timer nothing in this class closes the splash, so the caller has to.
    if (timed)
        splash->startTimer(closeAfterMs);
    splash->show();
    // Paints now; an update would wait for the event loop.
    splash->repaint();
}

CGTDlgSplash* CGTDlgSplash::Current()
{
    // A closed splash is gone for start-up even before its deferred deletion runs.
    return s_current && s_current->isVisible() ? s_current.data() : nullptr;
}

QImage CGTDlgSplash::MakePicture()
{
    QImage image(418, 500, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 500);
    sky.setColorAt(0, QColor(28, 52, 96));
    sky.setColorAt(1, QColor(117, 140, 182));
    painter.fillRect(image.rect(), sky);
    // A few bars of a plan, staggered like a schedule.
    const QColor bars[] = {QColor(240, 190, 80), QColor(120, 200, 140), QColor(230, 110, 90), QColor(150, 170, 230)};
    // The last bar, i = 7, starts at 236, 404 and is 120 wide, so it ends at x 356 and y 418,
    // inside the picture and above the maker's name at 460.
    for (int i = 0; i < 8; ++i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(bars[i % 4]);
        painter.drawRoundedRect(QRectF(40 + i * 28, 250 + i * 22, 90 + (i % 3) * 30, 14), 4, 4);
    }
    painter.setPen(Qt::white);
    QFont title = painter.font();
    title.setPixelSize(38);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(0, 80, 418, 50), Qt::AlignCenter, QStringLiteral("Vantrel Project"));
    QFont small = painter.font();
    small.setPixelSize(16);
    small.setBold(false);
    painter.setFont(small);
    painter.drawText(QRect(0, 135, 418, 30), Qt::AlignCenter, QStringLiteral("Version " QN_VERSION_STRING));
    painter.drawText(QRect(0, 460, 418, 24), Qt::AlignCenter, QStringLiteral(QN_MAKER_NAME));
    return image;
}

void CGTDlgSplash::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}

void CGTDlgSplash::timerEvent(QTimerEvent* event)
{
    QWidget* main = parentWidget();
    // Counted from the program's start, the time may run out before the main window has
    // been placed: the windows opened next would be laid out in an area not yet final.
    const QWindow* window = main ? main->windowHandle() : nullptr;
    // Timers repeat, so the one that fired is stopped before a wait step starts or the window
    // closes.
    killTimer(event->timerId());
    // Only rounds with the parent not ready are counted. The 200th no longer waits, which makes at
    // most 199 steps of 10 ms; a splash without a parent closes at once.
    if (main && (!main->isVisible() || !window || !window->isExposed()) && ++m_waits < kMaxWaits) {
        startTimer(kWaitStepMs);
        return;
    }
    QCoreApplication::sendPostedEvents();
    close();
    if (main)
        main->update();
}
