#pragma once
// The status bar's account of a long open or import. Once a load has run for a second, the
// main window's status bar shows "Opening "<file>"..." and one bar for the whole load: its
// stages (reading the file, building the model, filling the views) each move the bar through
// their own band of it, and it never goes back. Each change is painted at once (a repaint,
// not a turn of the event loop), so nothing the user does reaches the half-loaded workspace.
// Both go when this object does.

#include "kernel/QNProgress.h"

#include <QElapsedTimer>
#include <QString>

class CGTDocument;
class QLabel;
class QProgressBar;
class QStatusBar;

class CGTLoadProgress final : public IQNProgress {
public:
    // Told by the document's loads while it lives; status may be null (nothing is shown).
    CGTLoadProgress(CGTDocument& document, QStatusBar* status, const QString& fileName);
    ~CGTLoadProgress() override;
    CGTLoadProgress(const CGTLoadProgress&) = delete;
    CGTLoadProgress& operator=(const CGTLoadProgress&) = delete;

    void Report(EQNLoadStage stage, std::int64_t done, std::int64_t total) override;

    // The part of the bar (in percent) a stage moves through, by the share of the load's time
    // it takes: a workspace file is mostly read, an import mostly built and filled.
    struct Band {
        int from = 0;
        int to = 0;
    };
    static Band BandOf(bool workspaceFile, EQNLoadStage stage);

    // A load shorter than this shows nothing (1000 ms; the tests set 0). Answers the one before.
    static int SetShowAfter(int milliseconds);

private:
    CGTDocument& m_document;
    QStatusBar* m_status;
    QString m_fileName;
    bool m_workspaceFile = false;
    QElapsedTimer m_clock;
    int m_percent = 0;
    QLabel* m_text = nullptr;
    QProgressBar* m_meter = nullptr;
};
