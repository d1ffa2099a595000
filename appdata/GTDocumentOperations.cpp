/*
 * Runs the exchange and report commands of a document against its kernel. An import or export
 * checks for a kernel, gathers options, calls the exchange code and returns a result the caller
 * can show. Reports keep state between calls: GetReportManager builds a manager on first use and
 * holds it under the document's address until ReleaseDocument or a change of kernel drops it. The
 * report folder and RTF paper are remembered too, so a setting reaches both existing managers and
 * those made later.
 */
#include "appdata/GTDocumentOperations.h"

#include "format/NBFormatManager.h"
#include "kernel/QNFileSaver.h"
#include "exchange/GTOutlineArch.h"
#include "exchange/MSProjectXmlImport.h"
#include "kernel/QNKernel.h"
#include "kernel/QNNumber.h"
#include "kernel/QNText.h"
#include "reports/GTRModelReportSource.h"
#include "reports/GTReportManager.h"

namespace {

// The cast gives null both for a document without a format manager and for one whose manager lacks
// this interface.
INBFormatManager* FormatManagerOf(const CGTDocument& document)
{
    return dynamic_cast<INBFormatManager*>(document.GetFormatManager());
}

} // namespace

// What a document keeps for its reports. The manager borrows the writers and the resource
// source, so it is declared last and goes first.
struct CGTDocumentOperations::Reports {
    // Not owned; kept to notice that a document now has another kernel.
    CQNKernel* kernel = nullptr;
    std::unique_ptr<qn::CGTRModelReportSource> resources;
    qn::CGTReportOutputs outputs;
    std::unique_ptr<qn::CGTReportManager> manager;
};

CGTDocumentOperations::CGTDocumentOperations(std::u16string reportFolder, qn::INBRShellOpener* opener,
                                             const INBStringResDecoder& decoder)
    : m_reportFolder(std::move(reportFolder)), m_opener(opener), m_decoder(decoder)
{
}

// Defaulted here because deleting the Reports objects in the map needs their complete type, which
// this source file defines.
CGTDocumentOperations::~CGTDocumentOperations() = default;

GTImportResult CGTDocumentOperations::ImportOutline(CGTDocument& document, std::u16string_view path, int depthMode)
{
    if (!document.GetKernel())
        return qn::Fail(1, "There is no workspace to import into.");
    CGTOutlineArch arch(document.GetKernel());
    const qn::Result<void> imported = arch.Import(path, depthMode);
    if (!imported)
        return imported.error();
    return std::string();
}

GTImportResult CGTDocumentOperations::ImportMSProjectXML(CGTDocument& document, std::u16string_view path)
{
    if (!document.GetKernel())
        return qn::Fail(1, "There is no workspace to import into.");
    MSProjectXmlImportOptions options;
    options.progress = document.GetLoadProgress();
    const MSProjectXmlImportResult result =
        ImportMSProjectXmlFile(std::u16string(path), document.GetKernel(), FormatManagerOf(document), options);
    const std::string log = result.logPath.empty() ? std::string() : "See the log " + qn::Utf16ToUtf8(result.logPath) + ".";
    if (!result.imported) {
        std::string why = result.reason.empty() ? "The file could not be imported.\r\n" : qn::Utf16ToUtf8(result.reason);
        // The log sentence starts on a line of its own: a break is added unless the reason already
        // ends in one.
        if (!log.empty())
            why += (why.ends_with('\n') ? "" : "\r\n") + log;
        // A failure that came with code 0 is given 1, so that the error does not carry a zero.
        return qn::Fail(result.error == 0 ? 1 : result.error, why);
    }
    // Said once, after the import: what of the file is not in the workspace.
    std::string told;
    // Picks the noun by number: 1 gives "1 link", 0 or 3 give the plural. With 3 elements of 1
    // kind the second sentence begins "3 elements of the file (1 kind)".
    const auto count = [](long long n, const char* one, const char* many) {
        return qn::FormatInt(n) + " " + (n == 1 ? one : many);
    };
    if (result.skippedLinks > 0)
        told += count(result.skippedLinks, "link", "links") + " of the file could not be made and " +
                (result.skippedLinks == 1 ? "was" : "were") + " skipped.\r\n";
    if (result.leftOutElements > 0)
        told += count(result.leftOutElements, "element", "elements") + " of the file (" +
                count(result.leftOutKinds, "kind", "kinds") + ") hold what the workspace has no place for and " +
                (result.leftOutElements == 1 ? "was" : "were") + " left out.\r\n";
    if (result.unreadValues > 0)
        told += count(result.unreadValues, "value", "values") + " of the file could not be read; " +
                (result.unreadValues == 1 ? "its task or resource" : "their tasks and resources") +
                " took defaults or their dates instead.\r\n";
    // With all three counts at zero the text stays empty, even if there is a log, and the caller
    // has nothing to tell.
    if (!told.empty())
        told = "The file was imported, but not all of it:\r\n" + told + log;
    return told;
}

// The kernel is checked before the question, so nobody picks options for an export that cannot
// run. Without m_outlineOptions the defaults apply; with it, an empty answer is a cancel, returned
// as Cancelled rather than as a failure and before the export starts.
qn::Result<void> CGTDocumentOperations::ExportOutline(CGTDocument& document, std::u16string_view path)
{
    if (!document.GetKernel())
        return qn::Fail(qn::kSaveWriteFailed, "There is no workspace to export.");
    GTOutlineExportOptions options;
    if (m_outlineOptions) {
        const std::optional<GTOutlineExportOptions> chosen = m_outlineOptions(document);
        if (!chosen)
            return qn::Cancelled();
        options = *chosen;
    }
    CGTOutlineArch arch(document.GetKernel());
    arch.SetIndentChar(options.indentChar);
    return arch.Export(path, options.includeSubprojects);
}

qn::Result<void> CGTDocumentOperations::ExportMSProjectXML(CGTDocument& document, std::u16string_view path)
{
    if (!document.GetKernel())
        return qn::Fail(qn::kSaveWriteFailed, "There is no workspace to export.");
    MSProjectXmlExportOptions options;
    if (m_xmlOptions) {
        const std::optional<MSProjectXmlExportOptions> chosen = m_xmlOptions(document);
        // The export has not started at this point, so a cancel leaves a file already at path as
        // it was.
        if (!chosen)
            return qn::Cancelled();
        options = *chosen;
    }
    return ExportMSProjectXmlFile(std::u16string(path), document.GetKernel(), FormatManagerOf(document), options);
}

// Repeated calls return the same manager while document and kernel stay the same. m_reports owns
// it, so callers must not delete it or use it after ReleaseDocument.
qn::CGTReportManager* CGTDocumentOperations::GetReportManager(CGTDocument& document)
{
    CQNKernel* kernel = document.GetKernel();
    if (!kernel)
        return nullptr;
    // Indexing adds an empty entry for a new document, and the reference lets the steps below fill
    // it in place. A document without a kernel has returned already and adds none.
    std::unique_ptr<Reports>& reports = m_reports[&document];
    // A document made at the address of a released one has a kernel of its own.
    if (reports && reports->kernel != kernel)
        reports.reset();
    if (!reports) {
        reports = std::make_unique<Reports>();
        reports->kernel = kernel;
        reports->resources = std::make_unique<qn::CGTRModelReportSource>(*kernel);
        reports->manager = std::make_unique<qn::CGTReportManager>(kernel, m_reportFolder, m_opener, &m_decoder,
                                                                   reports->resources.get());
        reports->manager->SetFormatManager(FormatManagerOf(document));
        reports->manager->InitGroups();
        reports->outputs.RegisterWith(*reports->manager);
        // A paper chosen before this manager existed is applied now; without a choice the writers
        // keep their own.
        if (m_rtfPaper)
            reports->outputs.SetRtfPaper(*m_rtfPaper);
    }
    return reports->manager.get();
}

void CGTDocumentOperations::SetReportFolder(std::u16string folder)
{
    m_reportFolder = std::move(folder);
    for (auto& [document, reports] : m_reports) {
        if (reports && reports->manager)
            reports->manager->SetReportFolder(m_reportFolder);
    }
}

void CGTDocumentOperations::SetRtfPaper(qn::CNBROutputRTF::Paper paper)
{
    m_rtfPaper = paper;
    for (auto& [document, reports] : m_reports) {
        if (reports)
            reports->outputs.SetRtfPaper(paper);
    }
}

void CGTDocumentOperations::ShowReports(CGTDocument& document)
{
    qn::CGTReportManager* manager = GetReportManager(document);
    if (manager && m_showReports)
        m_showReports(document, *manager);
}

void CGTDocumentOperations::ReleaseDocument(const CGTDocument& document)
{
    // Finds the entry by address alone, so the document itself is not read, and one that never had
    // reports is ignored.
    m_reports.erase(&document);
}
