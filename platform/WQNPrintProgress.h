#pragma once
// The printing dialog of a print job. While it is up the main window is disabled (and keeps
// its window open), and the dialog names the job, shows "Page %u" as each page goes and
// offers Cancel, which ends the job once the page under way is done. Made by the print host
// when the job's first page starts; going, it enables the main window again and gives the
// keyboard back, however the job ended.
//
//     CWQNPrintProgress progress(window(), jobName, first, last);
//     for (int page = first; page <= last && progress.Continue(page); ++page)
//         ...print the page...

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QDialog;
class QLabel;
class QProgressBar;
class QWidget;

class CWQNPrintProgress : public QObject {
public:
    // The dialog's object name, and its page label's.
    static constexpr char kDialogName[] = "PrintingDialog";
    static constexpr char kPageLabelName[] = "PrintingPage";

    CWQNPrintProgress(QWidget* mainWindow, const QString& jobName, int firstPage, int lastPage);
    ~CWQNPrintProgress() override;
    CWQNPrintProgress(const CWQNPrintProgress&) = delete;
    CWQNPrintProgress& operator=(const CWQNPrintProgress&) = delete;

    // Before page: first handles what came meanwhile (a Cancel pressed while the last page
    // printed), then shows the page. False once Cancel was pressed: the page is not printed.
    bool Continue(int page);
    bool IsCancelled() const { return m_cancelled; }

protected:
    // Holds off closing the main window while the job runs.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_mainWindow;
    QPointer<QWidget> m_focus; // had the keyboard before the job
    bool m_wasEnabled = true;
    // Without a parent: the disabled main window would disable it too.
    std::unique_ptr<QDialog> m_dialog;
    QLabel* m_page = nullptr;        // owned by the dialog
    QProgressBar* m_bar = nullptr;   // owned by the dialog
    bool m_cancelled = false;
};
