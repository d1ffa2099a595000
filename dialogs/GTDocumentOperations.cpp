/*
 * Runs a document's imports, exports and reports against its kernel. Imports and exports build
 * their helpers per call and return false at once for a document without a kernel; exports first
 * ask an optional callback for their options. Report managers are kept instead, one per document
 * address in m_reports, made on the first request and reused until the kernel differs or
 * ReleaseDocument drops them.
 */
#include "dialogs/GTDocumentOperations.h"

#include "controls/format/NBFormatManager.h"
#include "exchange/GTOutlineArch.h"
#include "exchange/MSProjectXmlImport.h"
#include "kernel/QNKernel.h"
#include "model/GTAssignment.h"
#include "model/GTAssignmentManager.h"
#include "model/GTClassID.h"
#include "model/GTResource.h"
#include "reports/GTRResourceSource.h"
#include "reports/GTReportManager.h"

namespace {

// Null when the document has no format manager or it does not offer this interface; the callers
// below pass the result on without a check.
INBFormatManager* FormatManagerOf(const CGTDocument& document)
{
    return dynamic_cast<INBFormatManager*>(document.GetFormatManager());
}

// Resource names for the reports, read from the workspace when asked.
class CGTKernelResourceSource final : public qn::IGTRResourceSource {
public:
    explicit CGTKernelResourceSource(CQNKernel& kernel) : m_kernel(kernel) {}

    std::optional<std::u16string> FindResourceName(std::int32_t id) const override
    {
        auto* objects = m_kernel.GetObjectManager();
        // The id may belong to another kind of object; the cast then gives null and the caller
        // gets nullopt, as for an unknown id.
        auto* resource = objects ? dynamic_cast<IGTResource*>(objects->FindObject(id)) : nullptr;
        if (!resource)
            return std::nullopt;
        return resource->GetName();
    }
    std::vector<std::u16string> GetAssignedResourceNames(const IGTTask& task) const override
    {
        std::vector<std::u16string> names;
        auto* objects = m_kernel.GetObjectManager();
        auto* assignments =
            objects ? dynamic_cast<IGTAssignmentManager*>(objects->GetManagerObject(kGTClassAssignmentManager)) : nullptr;
        if (!assignments)
            return names;
        // Assignments without a resource are skipped, so there can be fewer names than
        // assignments. Repeats are not filtered: a resource reached through two assignments is
        // listed twice.
        for (auto it = assignments->GetAssignmentsOfTask(const_cast<IGTTask*>(&task)); !it.IsEnd(); it.Next())
            if (IGTResource* resource = it.GetCurrent()->GetResource())
                names.push_back(resource->GetName());
        return names;
    }

private:
    CQNKernel& m_kernel;
};

} // namespace

// What a document keeps for its reports. The manager borrows the writers and the resource
// source, so it is declared last and goes first.
struct CGTDocumentOperations::Reports {
    // Not owned. Kept only to compare with the document's present kernel, which reveals a record
    // left by an earlier document at the same address.
    CQNKernel* kernel = nullptr;
    std::unique_ptr<CGTKernelResourceSource> resources;
    qn::CGTReportOutputs outputs;
    std::unique_ptr<qn::CGTReportManager> manager;
};

CGTDocumentOperations::CGTDocumentOperations(std::u16string reportFolder, qn::INBRShellOpener* opener,
                                             const INBStringResDecoder& decoder)
    : m_reportFolder(std::move(reportFolder)), m_opener(opener), m_decoder(decoder)
{
}

// Defined here, where Reports is a complete type, because the unique_ptrs in m_reports need that
// to delete their records.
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
    if (!document.GetKernel())
        return false;
    // Only the imported flag of the result reaches the caller.
    return ImportMSProjectXmlFile(std::u16string(path), document.GetKernel(), FormatManagerOf(document)).imported;
}

bool CGTDocumentOperations::ExportOutline(CGTDocument& document, std::u16string_view path)
{
    if (!document.GetKernel())
        return false;
    GTOutlineExportOptions options;
    // Without a callback the default options apply. An empty answer leaves before the exporter is
    // made, so nothing is written; the caller sees the same false as for a failed export.
    if (m_outlineOptions) {
        const std::optional<GTOutlineExportOptions> chosen = m_outlineOptions(document);
        if (!chosen)
            return false;
        options = *chosen;
    }
    CGTOutlineArch arch(document.GetKernel());
    // Has to come before Export, which receives only the path and the subproject choice.
    arch.SetIndentChar(options.indentChar);
    return arch.Export(path, options.includeSubprojects);
}

bool CGTDocumentOperations::ExportMSProjectXML(CGTDocument& document, std::u16string_view path)
{
    if (!document.GetKernel())
        return false;
    MSProjectXmlExportOptions options;
    if (m_xmlOptions) {
        const std::optional<MSProjectXmlExportOptions> chosen = m_xmlOptions(document);
        if (!chosen)
            return false;
        options = *chosen;
    }
    return ExportMSProjectXmlFile(std::u16string(path), document.GetKernel(), FormatManagerOf(document), options);
}

qn::CGTReportManager* CGTDocumentOperations::GetReportManager(CGTDocument& document)
{
    // Checked before the map is touched, so a document without a kernel leaves no empty entry
    // behind.
    CQNKernel* kernel = document.GetKernel();
    if (!kernel)
        return nullptr;
    // The map inserts an empty entry for a new document, and the reference lets the code below
    // replace or fill it in place.
    std::unique_ptr<Reports>& reports = m_reports[&document];
    // A document made at the address of a released one has a kernel of its own.
    if (reports && reports->kernel != kernel)
        reports.reset();
    if (!reports) {
        reports = std::make_unique<Reports>();
        reports->kernel = kernel;
        reports->resources = std::make_unique<CGTKernelResourceSource>(*kernel);
        // The manager takes a raw pointer to the resource source, which is why that is made first
        // and stored in the same record.
        reports->manager = std::make_unique<qn::CGTReportManager>(kernel, m_reportFolder, m_opener, &m_decoder,
                                                                   reports->resources.get());
        reports->manager->SetFormatManager(FormatManagerOf(document));
        reports->manager->InitGroups();
        reports->outputs.RegisterWith(*reports->manager);
    }
    // The record keeps ownership. The pointer dangles after ReleaseDocument, or after a later call
    // that finds another kernel, so fetch it again instead of storing it.
    return reports->manager.get();
}

void CGTDocumentOperations::ShowReports(CGTDocument& document)
{
    // The manager is made even when no callback is set; in that case nothing is shown.
    qn::CGTReportManager* manager = GetReportManager(document);
    if (manager && m_showReports)
        m_showReports(document, *manager);
}

// The document serves only as a key, so releasing one that never asked for reports does nothing.
// Manager pointers handed out for it become invalid.
void CGTDocumentOperations::ReleaseDocument(const CGTDocument& document)
{
    m_reports.erase(&document);
}
