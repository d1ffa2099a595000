#pragma once
// The splash window: a picture over the main window while the application starts, closed by
// its own timer once its time has run and the main window stands at its place (clicks do not
// close it). At most one exists; the start-up screen waits until it is gone
// (CVantrelProjectApp::PumpMessages), a file named on the command line does not.

#include <QImage>
#include <QPointer>
#include <QWidget>

class CGTDlgSplash : public QWidget {
public:
    static constexpr int kCloseAfterMs = 2500;

    // Does nothing when a splash exists or showSplash is off. A timed splash closes after
    // closeAfterMs, but never before its parent is shown on screen with its events handled.
    static void Show(QWidget* parent, bool showSplash, bool timed, int closeAfterMs = kCloseAfterMs);
    // The splash on screen, or null.
    static CGTDlgSplash* Current();

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    CGTDlgSplash(QWidget* parent, QImage picture);

    // Our own art, 418 x 500.
    static QImage MakePicture();

    // How long the time run out waits for the main window: steps of 10 ms, 2 s at most.
    static constexpr int kWaitStepMs = 10;
    static constexpr int kMaxWaits = 200;

    QImage m_picture;
    int m_waits = 0;
    static QPointer<CGTDlgSplash> s_current;
};
