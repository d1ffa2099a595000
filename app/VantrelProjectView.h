#pragma once
// The view window of the child frames' panes and the host of printing: Print (ID_FILE_PRINT)
// asks for a printer in the print dialog, print direct (ID_FILE_PRINT_DIRECT) prints without a
// dialog on the printer of the shell's print or print-to command, Print Preview
// (ID_FILE_PRINT_PREVIEW) shows the pages.
// Each runs the view's page count, begin, pages and end through the printing delegate of the
// view the pane shows (the active view controller), which keeps the document busy meanwhile.
//
// The printer of a print without dialog comes from one factory: the named printer or the
// system's default one; with no printer on the system, a PDF file beside the workspace.
// Tests point it at a PDF file of their own.

#include "platform/WQNViewWin.h"

#include <QString>

#include <functional>
#include <memory>

class CVantrelProjectView : public CWQNViewWin {
public:
    explicit CVantrelProjectView(QWidget* parent = nullptr);

    // ID_FILE_PRINT, ID_FILE_PRINT_DIRECT or ID_FILE_PRINT_PREVIEW; true when pages were
    // printed or the preview was shown.
    bool OnPrintCommand(int commandId);
    // Prints without a dialog on the printer named (empty: the default one). An unknown name
    // prints nothing and says that the job could not start.
    bool PrintDirect(const QString& printerName);
    // The title of the workspace whose window holds this pane.
    QString GetJobName() const override;
};

// printerName empty: the default printer. Null when no such printer exists.
using GTPrinterFactory = std::function<std::unique_ptr<QPrinter>(const QString& printerName,
                                                                 const QString& documentPath)>;
// Returns the previous factory; an empty one restores the system's printers.
GTPrinterFactory SetPrinterFactory(GTPrinterFactory factory);
std::unique_ptr<QPrinter> CreatePrinter(const QString& printerName, const QString& documentPath);

// The printer the next print direct uses: the shell's print-to command holds it around the
// command, as the command line's record of printer, driver and port.
void SetDirectPrinterName(const QString& name);
