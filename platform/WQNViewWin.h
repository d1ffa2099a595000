#pragma once
// The scroll view window of the frames' panes: a host window that also prints its view,
// page by page, and previews it.

#include "platform/WQNViewPlane.h"

#include <QPoint>
#include <QString>
#include <QTimer>

#include <functional>

class QLabel;
class QMouseEvent;
class QPrinter;

class CWQNViewWin : public CWQNHostWindow {
public:
    explicit CWQNViewWin(QWidget* parent = nullptr);

    // The document the frame shows here (not owned); answered to the views.
    void SetFrameworkDocument(IQNDocument* document) { m_document = document; }
    IQNDocument* GetFrameworkDocument() override { return m_document; }

    // Prints every page the view reports onto the printer (a PDF file when the printer
    // has one as its output) as a job named GetJobName(), with the printing dialog
    // (platform/WQNPrintProgress.h) while it runs. False when there was nothing to print,
    // printing could not start (which it says: ReportPrintNotStarted) or the job was cancelled.
    bool PrintView(QPrinter& printer);
    // The name of a print job (also a PDF's title): the application's name unless the
    // window knows its document's.
    virtual QString GetJobName() const;
    // Asks for a printer with the print dialog, then prints; false when cancelled. Both
    // dialogs run through the dialog runner (platform/WQNDialogRunner.h).
    bool PrintWithDialog();
    // Shows the print preview dialog; the preview paints in printer units itself, each
    // repaint one whole print run.
    void PrintPreview();
    // "Could not start print job." in a warning box.
    static void ReportPrintNotStarted();

    // Automatic scrolling (a drag near the edge): scrolls by the offsets through the view's
    // ScrollTo, so the children may correct the move; always answers that it scrolled.
    bool OnScrollBy(int dx, int dy);

    // Automatic scrolling with the middle button. A middle press without Shift or Ctrl while
    // a scroll bar shows puts up an anchor at the pointer (its image by the bars: 31009 both,
    // 31010 vertical, 31011 horizontal) instead of reaching the view. While it is up, every
    // tick scrolls the view by the pointer's distance from the anchor beyond the dead zone,
    // along the axes that have a bar, and the pointer's moves go nowhere else. The next press
    // of any button ends it; that press and its release reach nothing else either. Any other
    // middle press goes to the view as usual.
    static constexpr int kAutoScrollTickMs = 50;
    static constexpr int kAutoScrollDeadZone = 8; // pixels each way
    bool IsAutoScrolling() const { return m_anchor != nullptr; }
    void EndAutoScroll();

protected:
    bool viewportEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Tab belongs to the view here, as every other key does; the plain window inside
    // dialogs keeps Tab for moving between the dialog's controls.
    bool focusNextPrevChild(bool) override { return false; }

private:
    // The pages through the view; gate as CWQNView::PrintPages takes it.
    bool PaintPages(QPrinter& printer, const std::function<bool(int, int, int)>& gate);
    bool StartAutoScroll(const QMouseEvent& press);
    void AutoScrollTick();

    IQNDocument* m_document = nullptr;
    QLabel* m_anchor = nullptr; // the anchor's image while it is up (a child of this window)
    QPoint m_anchorAt;          // viewport pixels
    QPoint m_pointer;
    bool m_scrollH = false;
    bool m_scrollV = false;
    Qt::MouseButtons m_swallowed; // presses taken here whose releases must not reach the view
    QTimer m_autoScroll;
};
