/*
 * Turns a mouse press on either half into steps of the target spin edit. The press records the
 * held half, steps at once and starts the timer; each timeout steps again until the release stops
 * it. Painting reads the same held state to darken the pressed half.
 */
#include "controls/edit/NBSpinBut.h"

#include "controls/edit/NBSpinEdit.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

CNBSpinBut::CNBSpinBut(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus); // the edit keeps the focus while the button steps it
    m_repeat.setSingleShot(false);
    QObject::connect(&m_repeat, &QTimer::timeout, this, [this] {
        // The first timeout comes after 400 ms, later ones every 80 ms: a press held for 500 ms
        // steps at 0, 400 and 480.
        m_repeat.setInterval(kRepeat);
        StepOnce();
    });
}

CNBSpinBut::~CNBSpinBut()
{
    // The edit may have been paired with another button since; that pairing must stay.
    if (m_target && m_target->GetSpinButton() == this)
        m_target->ForgetSpinButton();
}

int CNBSpinBut::OnDeltaPos(int delta)
{
    if (m_target)
        m_target->Step(delta <= 0);
    return 0;
}

void CNBSpinBut::StepOnce()
{
    // OnDeltaPos takes 0 as a step up, so an unheld button must not reach it.
    if (m_held != 0)
        OnDeltaPos(m_held);
}

void CNBSpinBut::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    // At a height of 20, y = 9 gives -1 (up) and y = 10 gives 1 (down).
    m_held = event->position().y() < height() / 2.0 ? -1 : 1;
    StepOnce();
    m_repeat.start(kFirstRepeat);
    update();
}

void CNBSpinBut::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    m_repeat.stop();
    m_held = 0;
    update();
}

void CNBSpinBut::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    const int h = height();
    const int half = h / 2;
    const QRect up(0, 0, width(), half);
    // The lower half takes the odd pixel: a height of 21 splits into 10 and 11.
    const QRect down(0, half, width(), h - half);
    for (const QRect& r : {up, down}) {
        const bool pressed = (r == up && m_held < 0) || (r == down && m_held > 0);
        p.fillRect(r, pal.color(pressed ? QPalette::Mid : QPalette::Button));
        p.setPen(pal.color(QPalette::Dark));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.color(isEnabled() ? QPalette::ButtonText : QPalette::Mid));
    const double cx = width() / 2.0;
    auto arrow = [&](const QRect& r, bool pointsUp) {
        const double cy = r.center().y() + 0.5;
        QPainterPath path;
        // y grows downwards, so a negative dy puts the tip above the base.
        const double dy = pointsUp ? -2.0 : 2.0;
        path.moveTo(cx - 3.5, cy - dy);
        path.lineTo(cx + 3.5, cy - dy);
        path.lineTo(cx, cy + dy);
        path.closeSubpath();
        p.drawPath(path);
    };
    arrow(up, true);
    arrow(down, false);
}
