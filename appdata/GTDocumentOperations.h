#pragma once
// The workspace document's foreign formats and reports: the outline and MS Project XML
// imports and exports, and the report list with the document's report manager.
//
// The application makes one object, installs it on every document (CGTDocument::
// SetOperations) and calls ReleaseDocument when it closes a document. The document wraps
// each call (views, history); these only read or write. The export dialogs and the report
// list dialog hook in through the callbacks below; without them an MS Project XML export
// writes every project, an outline export indents with TABs, and the report list is not
// shown (the manager is still made).

#include "exchange/MSProjectXmlArch.h"
#include "model/GTDocument.h"
#include "reports/NBROutputRTF.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace qn {
class CGTReportManager;
class INBRShellOpener;
} // namespace qn
class INBStringResDecoder;

// The choices of the Export to Outline dialog.
struct GTOutlineExportOptions {
    int indentChar = 0; // 0 one TAB, 1 one blank
    bool includeSubprojects = false;
};

class CGTDocumentOperations final : public IGTDocumentOperations {
public:
    // Each answers the dialog's choices, or nothing when the user cancelled.
    using MSProjectXmlOptionsProvider = std::function<std::optional<MSProjectXmlExportOptions>(CGTDocument&)>;
    using OutlineOptionsProvider = std::function<std::optional<GTOutlineExportOptions>(CGTDocument&)>;
    // Shows the report list over the document's report manager.
    using ReportListShower = std::function<void(CGTDocument&, qn::CGTReportManager&)>;

    // The report services are borrowed and must outlive this object; opener may be null.
    CGTDocumentOperations(std::u16string reportFolder, qn::INBRShellOpener* opener, const INBStringResDecoder& decoder);
    ~CGTDocumentOperations() override;
    CGTDocumentOperations(const CGTDocumentOperations&) = delete;
    CGTDocumentOperations& operator=(const CGTDocumentOperations&) = delete;

    void SetMSProjectXmlOptionsProvider(MSProjectXmlOptionsProvider provider) { m_xmlOptions = std::move(provider); }
    void SetOutlineOptionsProvider(OutlineOptionsProvider provider) { m_outlineOptions = std::move(provider); }
    void SetReportListShower(ReportListShower shower) { m_showReports = std::move(shower); }
    // Every report manager writes there from now on, the made ones too: an open workspace's
    // next report lands in the new folder.
    void SetReportFolder(std::u16string folder);
    // The paper of every RTF report from now on, the made managers' too: the default
    // printer's, which the application reads; without it the locale's.
    void SetRtfPaper(qn::CNBROutputRTF::Paper paper);

    GTImportResult ImportOutline(CGTDocument& document, std::u16string_view path, int depthMode) override;
    // Refused: why, with the log's path; imported with anything left out, skipped or unread:
    // what, with the log's path; imported whole: empty.
    GTImportResult ImportMSProjectXML(CGTDocument& document, std::u16string_view path) override;
    qn::Result<void> ExportOutline(CGTDocument& document, std::u16string_view path) override;
    qn::Result<void> ExportMSProjectXML(CGTDocument& document, std::u16string_view path) override;
    void ShowReports(CGTDocument& document) override;

    // The document's report manager, made on first use; null without a kernel.
    qn::CGTReportManager* GetReportManager(CGTDocument& document);
    // Drops what was kept for the document (its report manager and writers). Call before the
    // document is destroyed.
    void ReleaseDocument(const CGTDocument& document);

private:
    struct Reports;

    std::u16string m_reportFolder;
    std::optional<qn::CNBROutputRTF::Paper> m_rtfPaper;
    qn::INBRShellOpener* m_opener;       // borrowed, may be null
    const INBStringResDecoder& m_decoder; // borrowed
    MSProjectXmlOptionsProvider m_xmlOptions;
    OutlineOptionsProvider m_outlineOptions;
    ReportListShower m_showReports;
    std::map<const CGTDocument*, std::unique_ptr<Reports>> m_reports;
};
