/*
 * Carries a report from its parameter choices to a written file. Run checks the surroundings and
 * records the outcome, while WriteReport rebuilds the store and can also be called directly with
 * another writer. The writer, store, folder and clock come from the manager, so SetManager must
 * precede a run.
 */
#include "reports/GTReport.h"

#include "kernel/QNText.h"
#include "reports/GTReportManager.h"
#include "reports/GTRParamManager.h"
#include "reports/NBROutput.h"
#include "reports/NBRRoot.h"
#include "reports/NBRTable.h"
#include "reports/NBRTableCell.h"
#include "reports/NBRTableRow.h"
#include "reports/NBRText.h"
#include "reports/NBReportStoreManager.h"

#include <cstdio>

namespace qn {

CGTReport::CGTReport() = default;
CGTReport::~CGTReport() = default;

IGTRParamManager* CGTReport::GetParamManager()
{
    if (!m_params) {
        // Without a manager the factory is null, and the object made here is still kept, so
        // setting a manager later does not refill it. m_params is assigned only after Fill; a
        // GetParamManager call from within Fill would start over and recurse.
        auto params = std::make_unique<CGTRParamManager>(m_manager ? m_manager->GetParamFactory() : nullptr);
        params->Fill(*this);
        m_params = std::move(params);
    }
    return m_params.get();
}

// Kept out of the header because the FindParam template there sees IGTRParamManager only as a
// forward declaration and cannot call its methods.
IGTRParam* CGTReport::FindParamIn(IGTRParamManager& params, int kind)
{
    return params.Find(kind);
}

INBRReportStoreManager* CGTReport::GetReportStore() const
{
    return m_manager ? m_manager->GetReportStore() : nullptr;
}

CQNKernel* CGTReport::GetKernel() const
{
    return m_manager ? m_manager->GetKernel() : nullptr;
}

IGTRParamDatePeriod* CGTReport::GetDatePeriodParam()
{
    return FindParam<IGTRParamDatePeriod>(kGTRParamDatePeriod);
}

std::u16string CGTReport::TimeStamp(std::time_t now)
{
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    // tm_year counts from 1900 and tm_mon from 0, so 124, 2, 5 at 07:08:09 becomes
    // _20240305070809.
    std::snprintf(text, sizeof text, "_%04d%02d%02d%02d%02d%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    return AsciiToUtf16(text);
}

std::u16string CGTReport::SafeFileStem(std::u16string_view shortName)
{
    // The short name is a user-overridable text: it must not reach outside the folder.
    std::u16string stem;
    for (char16_t c : shortName)
        if (c != u'/' && c != u'\\' && c != u'\0')
            stem += c;
    // Must follow the removal of separators, which can bring dots together: "./." becomes ".."
    // above, is erased here, and the empty stem falls back to "report".
    for (size_t at = stem.find(u".."); at != std::u16string::npos; at = stem.find(u".."))
        stem.erase(at, 2);
    return stem.empty() ? std::u16string(u"report") : stem;
}

std::filesystem::path CGTReport::MakeFileName(std::time_t now) const
{
    const std::filesystem::path folder(Utf16ToUtf8(m_manager ? m_manager->GetReportFolder() : std::u16string()));
    return folder / Utf16ToUtf8(SafeFileStem(m_shortName) + TimeStamp(now));
}

bool CGTReport::WriteReport(INBROutput& writer, std::time_t now)
{
    m_lastError.clear();
    INBRReportStoreManager* store = GetReportStore();
    if (!store) {
        m_lastError = "The report has no store to write from";
        return false;
    }
    writer.SetFileName(Utf8ToUtf16(MakeFileName(now).string()));
    // The store belongs to the manager and may still hold an earlier report, so it is emptied
    // before anything is added.
    store->Clear();
    store->GetRoot()->SetTitle(m_name);
    AddReportHeader(*store);
    Generate(*store);
    const Result<void> written = store->Write(writer);
    if (!written)
        m_lastError = written.error().message;
    return written.ok();
}

bool CGTReport::Run()
{
    // Reset before the early returns, so a failed run cannot show the path of an earlier one.
    m_lastError.clear();
    m_lastWritten.clear();
    m_lastShown = false;
    INBROutput* writer = m_manager ? m_manager->GetOutput() : nullptr;
    // An empty folder would put the file wherever the process happens to run.
    if (!writer || m_manager->GetReportFolder().empty()) {
        m_lastError = "No report folder or writer is set";
        return false;
    }
    if (!WriteReport(*writer, m_manager->Now()))
        return false;
    // Asked of the writer, since MakeFileName lacks the extension.
    m_lastWritten = writer->GetPath();
    INBRShellOpener* opener = m_manager->GetShellOpener();
    m_lastShown = opener && writer->OpenInShell(*opener);
    return true;
}

void CGTReport::AddReportHeader(INBRReportStoreManager& store)
{
    INBRRoot& root = *store.GetRoot();
    INBRText* title = root.AddText(-1);
    title->SetText(m_name);
    title->SetHeading(2);
    root.AddText(-1)->SetText(u" ");

    // On a first run this call may be what makes and fills the parameters; Generate then finds the
    // same objects.
    IGTRParamManager* params = GetParamManager();
    if (!params || params->GetCount() == 0)
        return;
    INBRTable* table = root.AddTable(-1);
    table->SetBorder(0);
    for (int i = 0; i < params->GetCount(); ++i) {
        IGTRParam* param = params->GetAt(i);
        INBRTableRow* row = table->AddRow(-1);
        INBRTableCell* name = row->AddCell(-1);
        name->SetText(param->GetName() + u": ");
        name->GetFirstText()->SetBold(true);
        name->GetFirstText()->SetSize(2);
        INBRTableCell* summary = row->AddCell(-1);
        summary->SetText(u" - " + param->GetSummary());
        summary->GetFirstText()->SetSize(2);
    }
    root.AddText(-1)->SetText(u" ");
}

} // namespace qn
