#pragma once
// The scroll view window of the frames' panes: a host window that also prints its view,
// page by page, and previews it.

#include "platform/WQNViewPlane.h"

class QPrinter;

class CWQNViewWin : public CWQNHostWindow {
public:
    explicit CWQNViewWin(QWidget* parent = nullptr);

    // The document the frame shows here (not owned); answered to the views.
    void SetFrameworkDocument(IQNDocument* document) { m_document = document; }
    IQNDocument* GetFrameworkDocument() override { return m_document; }

    // Prints every page the view reports onto the printer (a PDF file when the printer
    // has one as its output). False when there was nothing to print or printing could not
    // start; the latter says so (ReportPrintNotStarted).
    bool PrintView(QPrinter& printer);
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

protected:
    // Tab belongs to the view here, as every other key does; the plain window inside
    // dialogs keeps Tab for moving between the dialog's controls.
    bool focusNextPrevChild(bool) override { return false; }

private:
    IQNDocument* m_document = nullptr;
};
