#include "app/GTLoadProgress.h"

#include "model/GTDocument.h"

#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QStatusBar>

#include <algorithm>
#include <utility>

namespace {
int g_showAfter = 1000;
} // namespace

CGTLoadProgress::CGTLoadProgress(CGTDocument& document, QStatusBar* status, const QString& fileName)
    : m_document(document), m_status(status), m_fileName(fileName)
{
    m_clock.start();
    m_document.SetLoadProgress(this);
}

CGTLoadProgress::~CGTLoadProgress()
{
    m_document.SetLoadProgress(nullptr);
    // Taken off the status bar as they go.
    delete m_meter;
    delete m_text;
}

int CGTLoadProgress::SetShowAfter(int milliseconds)
{
    return std::exchange(g_showAfter, milliseconds);
}

void CGTLoadProgress::Report(std::int64_t done, std::int64_t total)
{
    if (!m_status || m_clock.elapsed() < g_showAfter)
        return;
    const int percent = total > 0 ? static_cast<int>(std::clamp<std::int64_t>(done * 100 / total, 0, 100)) : 0;
    if (m_meter && m_meter->value() == percent)
        return;
    if (!m_meter) {
        m_status->clearMessage(); // a message would hide them
        m_text = new QLabel(QStringLiteral("Opening \"%1\"...").arg(m_fileName), m_status);
        m_text->setObjectName("LoadProgressText");
        m_meter = new QProgressBar(m_status);
        m_meter->setRange(0, 100);
        m_meter->setMaximumWidth(200);
        m_status->addWidget(m_text);
        m_status->addWidget(m_meter);
        // Shown and laid out now: no event loop turns before the paint.
        m_text->show();
        m_meter->show();
        if (QLayout* layout = m_status->layout())
            layout->activate();
    }
    m_meter->setValue(percent);
    m_status->repaint();
}
