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

INBFormatManager* FormatManagerOf(const CGTDocument& document)
{
    return dynamic_cast<INBFormatManager*>(document.GetFormatManager());
}

} // namespace

// What a document keeps for its reports. The manager borrows the writers and the resource
// source, so it is declared last and goes first.
struct CGTDocumentOperations::Reports {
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

CGTDocumentOperations::~CGTDocumentOperations() = default;

bool CGTDocumentOperations::ImportOutline(CGTDocument& document, std::u16string_view path, int depthMode)
{
    if (!document.GetKernel())
        return false;
    CGTOutlineArch arch(document.GetKernel());
    return arch.Import(path, depthMode);
}

bool CGTDocumentOperations::ImportMSProjectXML(CGTDocument& document, std::u16string_view path)
{
    m_importMessage.clear();
    if (!document.GetKernel())
        return false;
    const MSProjectXmlImportResult result =
        ImportMSProjectXmlFile(std::u16string(path), document.GetKernel(), FormatManagerOf(document));
    if (!result.imported) {
        m_importMessage = result.errorText.empty() ? u"The file could not be imported.\r\n" : result.errorText;
    } else if (result.skippedLinks > 0) {
        m_importMessage = qn::AsciiToUtf16(qn::FormatInt(result.skippedLinks)) +
                          (result.skippedLinks == 1 ? u" link" : u" links") +
                          u" of the file could not be made and " + (result.skippedLinks == 1 ? u"was" : u"were") +
                          u" skipped.\r\n";
    }
    if (!m_importMessage.empty() && !result.logPath.empty())
        m_importMessage += u"See the log " + result.logPath + u".";
    return result.imported;
}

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
        if (!chosen)
            return qn::Cancelled();
        options = *chosen;
    }
    return ExportMSProjectXmlFile(std::u16string(path), document.GetKernel(), FormatManagerOf(document), options);
}

qn::CGTReportManager* CGTDocumentOperations::GetReportManager(CGTDocument& document)
{
    CQNKernel* kernel = document.GetKernel();
    if (!kernel)
        return nullptr;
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

void CGTDocumentOperations::ShowReports(CGTDocument& document)
{
    qn::CGTReportManager* manager = GetReportManager(document);
    if (manager && m_showReports)
        m_showReports(document, *manager);
}

void CGTDocumentOperations::ReleaseDocument(const CGTDocument& document)
{
    m_reports.erase(&document);
}
