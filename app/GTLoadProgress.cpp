#include "app/GTLoadProgress.h"

#include "model/GTDocument.h"

#include <QFileInfo>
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
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    m_workspaceFile = suffix == u"vnp" || suffix == u"gtr";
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

CGTLoadProgress::Band CGTLoadProgress::BandOf(bool workspaceFile, EQNLoadStage stage)
{
    // Shares of the time measured at 10,000 tasks, in percent of the bar. A workspace file's
    // objects are made as they are read and its views come stored, so it has no build of its
    // own; an import spends half its time filling the chart.
    static constexpr Band kNative[] = {{0, 90}, {90, 90}, {90, 100}};
    static constexpr Band kImport[] = {{0, 25}, {25, 40}, {40, 100}};
    return (workspaceFile ? kNative : kImport)[static_cast<int>(stage)];
}

void CGTLoadProgress::Report(EQNLoadStage stage, std::int64_t done, std::int64_t total)
{
    const Band band = BandOf(m_workspaceFile, stage);
    const std::int64_t part = total > 0 ? std::clamp<std::int64_t>(done, 0, total) * (band.to - band.from) / total : 0;
    // A stage that reports late (a view filled before the model's last step) never moves it back.
    m_percent = std::max(m_percent, band.from + static_cast<int>(part));
    if (!m_status || m_clock.elapsed() < g_showAfter)
        return;
    if (m_meter && m_meter->value() == m_percent)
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
    m_meter->setValue(m_percent);
    m_status->repaint();
}
