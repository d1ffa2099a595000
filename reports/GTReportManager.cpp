/*
 * Keeps the objects the report side works with: the report groups, the cached reports, the report
 * store, the parameter factory and the output writers lent by the caller. A request for a report
 * passes from the manager to its factory, which returns the cached object or makes one, links it
 * to the manager, fills in its texts and caches it. Store and factories are made on first use, so
 * the format manager and the decoder have to be set before the first call that needs them. Groups
 * and the writer map hold plain pointers, so teardown order and the lifetime of the writers
 * matter.
 */
#include "reports/GTReportManager.h"

#include "format/NBStringResDecoder.h"
#include "kernel/QNStringManager.h"
#include "reports/GTReport.h"
#include "reports/GTReportFactory.h"
#include "reports/GTReportCostPeriod.h"
#include "reports/GTReportOverviewPrj.h"
#include "reports/GTReportResCostPeriod.h"
#include "reports/GTReportResOverload.h"
#include "reports/GTReportTaskBase.h"
#include "reports/GTReport_WhoDoesWhatThen.h"
#include "reports/GTReport_WhoDoesWork.h"
#include "reports/GTReport_Test.h"
#include "reports/GTRParamFactory.h"
#include "reports/NBROutputExcel.h"
#include "reports/NBROutputHTML.h"
#include "reports/NBROutputRTF.h"
#include "reports/NBReportStoreManager.h"

#include <algorithm>

namespace qn {

namespace {

const QNStringId s_taskGroup("ReportTaskGroupName", u"Current Activities...");
const QNStringId s_assignedGroup("ReportAssignedGroupName", u"Assignments...");
const QNStringId s_costsGroup("ReportCostsGroupName", u"Costs...");
const QNStringId s_overviewGroup("ReportOverviewGroupName", u"Overview...");

} // namespace

// Duplicates are found by comparing pointers, which is enough because the factory hands out one
// cached object per report id.
void CGTReportGroup::AddReport(IGTReport* report)
{
    // A missing report keeps its place, so the group still counts it.
    if (!report || std::find(m_reports.begin(), m_reports.end(), report) == m_reports.end())
        m_reports.push_back(report);
}

CGTReportManager::CGTReportManager(CQNKernel* kernel, std::u16string reportFolder, INBRShellOpener* opener,
                                   const INBStringResDecoder* decoder, const IGTRResourceSource* resources)
    : m_decoder(decoder), m_kernel(kernel), m_reportFolder(std::move(reportFolder)), m_opener(opener),
      m_resources(resources)
{
}

CGTReportManager::~CGTReportManager()
{
    // Groups borrow the reports; the reports borrow the parameters.
    m_groups.clear();
    // Implicit destruction would run in reverse order of declaration and free the reports before
    // the groups that point to them, so the order is set by hand here.
    m_reportFactory.reset();
    m_store.reset();
    m_paramFactory.reset();
    m_reportFolder.clear();
    m_writers.clear();
}

void CGTReportManager::RegisterOutput(int kind, INBROutput* writer)
{
    if (kind != 0)
        m_writers[kind] = writer;
}

// Null both for kind 0, the value before SetOutputKind is called, and for a kind without a
// registered writer, so callers have to test the result.
INBROutput* CGTReportManager::GetOutput() const
{
    if (m_outputKind == 0)
        return nullptr;
    const auto it = m_writers.find(m_outputKind);
    return it == m_writers.end() ? nullptr : it->second;
}

IGTReport* CGTReportManager::GetReport(int id)
{
    return GetReportFactory()->CreateReport(id);
}

// The groups come from InitGroups; before that call the count is 0 and any index gives null.
IGTReportGroup* CGTReportManager::GetGroup(int i) const
{
    return i >= 0 && i < GetGroupCount() ? m_groups[static_cast<size_t>(i)].get() : nullptr;
}

INBRReportStoreManager* CGTReportManager::GetReportStore()
{
    if (!m_store)
        m_store = std::make_unique<CNBReportStoreManager>(m_formatManager);
    return m_store.get();
}

CGTRParamFactory* CGTReportManager::GetParamFactory()
{
    // The decoder is handed over just once, when the factory is made; a later SetStringDecoder on
    // the manager does not reach it.
    if (!m_paramFactory) {
        m_paramFactory = std::make_unique<CGTRParamFactory>(m_kernel, m_resources);
        m_paramFactory->SetStringDecoder(m_decoder);
    }
    return m_paramFactory.get();
}

CGTReportFactory* CGTReportManager::GetReportFactory()
{
    if (!m_reportFactory)
        m_reportFactory = std::make_unique<CGTReportFactory>(this);
    return m_reportFactory.get();
}

// The order of these calls fixes the indexes of GetGroup: 0 current activities, 1 assignments, 2
// costs, 3 overview. Groups are appended without clearing the list, so call this once per manager,
// after the decoder is set.
void CGTReportManager::InitGroups()
{
    AddGroup(s_taskGroup, 1143,
             {GTReportTaskAll, GTReportTaskAllPeriod, GTReportTaskBegin, GTReportTaskBeginPeriod, GTReportTaskEnd,
              GTReportTaskEndPeriod, GTReportTaskProcess, GTReportTaskProcessPeriod, GTReportTaskFirstLevel});
    AddGroup(s_assignedGroup, 1144, {GTReportWhoDoesWork, GTReportWhoDoesWhatThen});
    AddGroup(s_costsGroup, 1146, {GTReportCostPeriod, GTReportResCostPeriod});
    AddGroup(s_overviewGroup, 1148, {GTReportOverviewPrj, GTReportResOverload});
}

void CGTReportManager::AddGroup(int nameKey, int bitmapId, std::initializer_list<EGTReportId> reportIds)
{
    // The name is decoded once and stored, so without a decoder at this moment the group's name
    // stays empty. GetReport below makes the reports that are not cached yet.
    auto group = std::make_unique<CGTReportGroup>(m_decoder ? m_decoder->Decode(nameKey) : std::u16string(), bitmapId);
    for (EGTReportId id : reportIds)
        group->AddReport(GetReport(id));
    m_groups.push_back(std::move(group));
}

// Defined here, where CGTReport is a complete type, because destroying the cache deletes the
// reports.
CGTReportFactory::~CGTReportFactory() = default;

// The one place that ties an id to its class; a new report needs a case here, and a place in
// InitGroups if a group is to show it.
std::unique_ptr<CGTReport> CGTReportFactory::MakeReport(int id)
{
    switch (id) {
    case GTReportTest: return std::make_unique<CGTReport_Test>();
    case GTReportTaskAll: return std::make_unique<CGTReportTaskAll>();
    case GTReportTaskAllPeriod: return std::make_unique<CGTReportTaskAllPeriod>();
    case GTReportTaskBegin: return std::make_unique<CGTReportTaskBegin>();
    case GTReportTaskBeginPeriod: return std::make_unique<CGTReportTaskBeginPeriod>();
    case GTReportTaskEnd: return std::make_unique<CGTReportTaskEnd>();
    case GTReportTaskEndPeriod: return std::make_unique<CGTReportTaskEndPeriod>();
    case GTReportTaskProcess: return std::make_unique<CGTReportTaskProcess>();
    case GTReportTaskProcessPeriod: return std::make_unique<CGTReportTaskProcessPeriod>();
    case GTReportTaskFirstLevel: return std::make_unique<CGTReportTaskFirstLevel>();
    case GTReportWhoDoesWork: return std::make_unique<CGTReport_WhoDoesWork>();
    case GTReportCostPeriod: return std::make_unique<CGTReportCostPeriod>();
    case GTReportOverviewPrj: return std::make_unique<CGTReportOverviewPrj>();
    case GTReportWhoDoesWhatThen: return std::make_unique<CGTReport_WhoDoesWhatThen>();
    case GTReportResCostPeriod: return std::make_unique<CGTReportResCostPeriod>();
    case GTReportResOverload: return std::make_unique<CGTReportResOverload>();
    default: return nullptr;
    }
}

IGTReport* CGTReportFactory::CreateReport(int id)
{
    if (const auto it = m_cache.find(id); it != m_cache.end())
        return it->second.get();
    std::unique_ptr<CGTReport> report = MakeReport(id);
    if (!report)
        return nullptr;
    report->SetManager(m_manager);
    // Texts are decoded once, at creation; a decoder set later does not change the reports already
    // cached.
    if (const INBStringResDecoder* decoder = m_manager ? m_manager->GetStringDecoder() : nullptr) {
        report->SetShortName(decoder->Decode(report->GetShortNameKey()));
        report->SetName(decoder->Decode(report->GetNameKey()));
        report->SetDescription(decoder->Decode(report->GetDescriptionKey()));
    }
    CGTReport* made = report.get();
    // The key is the report's own GetId, while the lookup above uses the requested id. The two
    // must agree: otherwise the lookup would miss and a repeated request would replace, and so
    // destroy, a report already handed out.
    m_cache[made->GetId()] = std::move(report);
    // Called last, when the manager, the texts and the cache entry are in place, so a request for
    // the same id from inside it finds this object.
    made->OnCreated();
    return made;
}

CGTReportOutputs::CGTReportOutputs()
    : m_html(std::make_unique<CNBROutputHTML>()), m_excel(std::make_unique<CNBROutputExcel>()),
      m_rtf(std::make_unique<CNBROutputRTF>())
{
}

CGTReportOutputs::~CGTReportOutputs() = default;

// The manager receives plain pointers, so this object has to live as long as the manager may use a
// writer.
void CGTReportOutputs::RegisterWith(IGTReportManager& manager)
{
    manager.RegisterOutput(INBROutput::kHtml, m_html.get());
    manager.RegisterOutput(INBROutput::kExcel, m_excel.get());
    manager.RegisterOutput(INBROutput::kRtf, m_rtf.get());
    manager.SetOutputKind(INBROutput::kHtml);
}

// A kind that is neither Excel nor RTF gives the HTML writer, 0 included, whereas the manager's
// GetOutput returns null for kind 0.
INBROutput& CGTReportOutputs::Get(int kind)
{
    if (kind == INBROutput::kExcel)
        return *m_excel;
    if (kind == INBROutput::kRtf)
        return *m_rtf;
    return *m_html;
}

void CGTReportOutputs::SetRtfPaper(CNBROutputRTF::Paper paper) { m_rtf->SetPaper(paper); }

} // namespace qn
