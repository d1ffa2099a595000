/*
 * Carries out the print commands of a view pane and makes the printers for printing without a
 * dialog. A direct print runs from OnPrintCommand through PrintDirect to CreatePrinter, which uses
 * the installed factory or else the system's printers, applies the print setup and hands the
 * printer back for PrintView. The factory and the direct printer name are shared by all panes, and
 * both stay in force until they are set again.
 */
#include "app/VantrelProjectView.h"

#include "app/MainFrm.h"
#include "app/VantrelProjectDoc.h"
#include "appdata/GTCommandIds.h"
#include "framework/QNDocument.h"
#include "platform/WQNPrintSetup.h"

#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// Starts empty, which CreatePrinter takes as the choice of the system's printers.
GTPrinterFactory& Factory()
{
    static GTPrinterFactory factory;
    return factory;
}

QString& DirectPrinterName()
{
    static QString name;
    return name;
}

std::unique_ptr<QPrinter> SystemPrinter(const QString& printerName, const QString& documentPath)
{
    const QStringList names = QPrinterInfo::availablePrinterNames();
    // A named printer must exist, even when the system has none at all: the PDF fallback below
    // serves only an empty name.
    if (!printerName.isEmpty() && !names.contains(printerName))
        return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!printerName.isEmpty()) {
        printer->setPrinterName(printerName);
    } else if (names.isEmpty()) {
        // No printer at all: the pages go to a PDF file named after the workspace.
        const QFileInfo file(documentPath.isEmpty() ? QStringLiteral("Output") : documentPath);
        // Only the last suffix is replaced: /home/ann/plan.v2.vnp prints to /home/ann/plan.v2.pdf.
        // A workspace without a path gives Output.pdf in the current directory.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(file.absolutePath() + QLatin1Char('/') + file.completeBaseName() +
                                   QStringLiteral(".pdf"));
    }
    return printer;
}

} // namespace

GTPrinterFactory SetPrinterFactory(GTPrinterFactory factory)
{
    // Moving out leaves the stored factory in an unspecified state, so the new one must be
    // assigned before anything calls it.
    GTPrinterFactory previous = std::move(Factory());
    Factory() = std::move(factory);
    return previous;
}

std::unique_ptr<QPrinter> CreatePrinter(const QString& printerName, const QString& documentPath)
{
    std::unique_ptr<QPrinter> printer =
        Factory() ? Factory()(printerName, documentPath) : SystemPrinter(printerName, documentPath);
    // Applied to printers from either source, so a replaced factory need not do it.
    if (printer)
        ApplyPrintSetup(*printer);
    return printer;
}

void SetDirectPrinterName(const QString& name) { DirectPrinterName() = name; }

CVantrelProjectView::CVantrelProjectView(QWidget* parent) : CWQNViewWin(parent) {}

// The print commands answer whether they succeeded; the preview answers true once it returns.
// False also stands for a command that is not a print command.
bool CVantrelProjectView::OnPrintCommand(int commandId)
{
    switch (commandId) {
    case ID_FILE_PRINT: return PrintWithDialog();
    case ID_FILE_PRINT_DIRECT: return PrintDirect(DirectPrinterName());
    case ID_FILE_PRINT_PREVIEW:
        PrintPreview();
        return true;
    default: return false;
    }
}

// Climbs the parents until a child frame has a document with a title; without one the base class
// names the job.
QString CVantrelProjectView::GetJobName() const
{
    for (const QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (const auto* frame = dynamic_cast<const IGTChildFrame*>(w))
            if (const CVantrelProjectDoc* document = frame->GetDocument(); document && !document->GetTitle().isEmpty())
                return document->GetTitle();
    return CWQNViewWin::GetJobName();
}

bool CVantrelProjectView::PrintDirect(const QString& printerName)
{
    IQNDocument* document = GetFrameworkDocument();
    const char16_t* path = document ? document->GetPath() : nullptr;
    std::unique_ptr<QPrinter> printer = CreatePrinter(printerName, path ? QString::fromStdU16String(path) : QString());
    // Only a missing printer is reported here; a failure while printing comes back as the result
    // of PrintView.
    if (!printer) {
        ReportPrintNotStarted();
        return false;
    }
    return PrintView(*printer);
}
