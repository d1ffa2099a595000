/*
 * Shows a small progress dialog during a print job and blocks the main window meanwhile. The
 * constructor disables the main window and filters its close events, Continue runs the event loop
 * briefly between pages, and the destructor undoes the blocking. Cancel only sets a flag, which
 * the next Continue call turns into false, so the print loop has to call it before each page.
 */
#include "platform/WQNPrintProgress.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

CWQNPrintProgress::CWQNPrintProgress(QWidget* mainWindow, const QString& jobName, int firstPage, int lastPage)
    : m_mainWindow(mainWindow), m_focus(QApplication::focusWidget())
{
    // A title bar without a close box: Cancel is the one way out.
    m_dialog = std::make_unique<QDialog>(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_dialog->setObjectName(kDialogName);
    m_dialog->setWindowTitle(QStringLiteral("Printing"));
    auto* layout = new QVBoxLayout(m_dialog.get());
    auto* job = new QLabel(jobName, m_dialog.get());
    job->setTextFormat(Qt::PlainText);
    layout->addWidget(job);
    m_page = new QLabel(m_dialog.get());
    m_page->setObjectName(kPageLabelName);
    layout->addWidget(m_page);
    m_bar = new QProgressBar(m_dialog.get());
    // With lastPage below firstPage the range shrinks to the single value firstPage.
    m_bar->setRange(firstPage, std::max(firstPage, lastPage));
    m_bar->setValue(firstPage);
    m_bar->setTextVisible(false);
    m_bar->setMinimumWidth(260);
    layout->addWidget(m_bar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, m_dialog.get());
    layout->addWidget(buttons);
    // Cancel and Escape both end the job after the page under way.
    connect(buttons, &QDialogButtonBox::rejected, m_dialog.get(), &QDialog::reject);
    connect(m_dialog.get(), &QDialog::rejected, this, [this] { m_cancelled = true; });

    if (m_mainWindow) {
        // Remembered so that the destructor doesn't enable a window that was already disabled.
        m_wasEnabled = m_mainWindow->isEnabled();
        m_mainWindow->installEventFilter(this);
        m_mainWindow->setEnabled(false);
        m_dialog->adjustSize();
        m_dialog->move(m_mainWindow->geometry().center() - m_dialog->rect().center());
        // winId() makes the native window; before that windowHandle() would be null.
        m_dialog->winId();
        if (QWindow* main = m_mainWindow->windowHandle())
            m_dialog->windowHandle()->setTransientParent(main);
    }
    m_dialog->show();
}

CWQNPrintProgress::~CWQNPrintProgress()
{
    // The dialog goes first, so activation and focus are handed back with it gone.
    m_dialog.reset();
    if (m_mainWindow) {
        m_mainWindow->removeEventFilter(this);
        m_mainWindow->setEnabled(m_wasEnabled);
        // The dialog had the activation: the main window takes it back with its keyboard.
        if (m_mainWindow->isVisible())
            m_mainWindow->activateWindow();
    }
    if (m_focus)
        m_focus->setFocus();
}

bool CWQNPrintProgress::Continue(int page)
{
    // A click on Cancel is delivered here and sets m_cancelled before the test below.
    QCoreApplication::processEvents();
    if (m_cancelled)
        return false;
    m_page->setText(QStringLiteral("Page %1").arg(page));
    m_bar->setValue(page);
    // Painted now: the next events are handled only once the page is done.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
}

bool CWQNPrintProgress::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_mainWindow && event->type() == QEvent::Close) {
        // Refusing the event keeps the window open, and returning true stops it from reaching the
        // window's own handler.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
