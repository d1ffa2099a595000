/*
 * Lists the report manager's groups and reports for a dialog and runs the one chosen.
 * SetReportManager copies names, descriptions and ids into the data, and Apply goes back to the
 * manager with the chosen id. The wizard edits the report's parameters in between, and the outcome
 * stays in the last-run members until the next Apply; a new manager resets only the result code.
 */
#include "appdata/GTReportListDlgController.h"

#include "appdata/GTReportWizardData.h"
#include "reports/GTReport.h"
#include "reports/GTReportGroup.h"
#include "reports/GTReportManager.h"

const CGTReportObjectItem* CGTReportListDlgData::FindEntry(int reportId, int groupIndex) const
{
    // A group index of 0 or more takes precedence over the report id, and one past the end gives
    // null without trying the id. A search by report id therefore needs a negative index.
    if (groupIndex >= 0)
        return groupIndex < int(groups.size()) ? &groups[std::size_t(groupIndex)] : nullptr;
    for (const CGTReportObjectGroup& group : groups) {
        for (const CGTReportObject& report : group.reports) {
            if (report.reportId == reportId)
                return &report;
        }
    }
    return nullptr;
}

std::unique_ptr<CNBDlgData> CGTReportListDlgController::CreateData()
{
    auto data = std::make_unique<CGTReportListDlgData>();
    data->SetListener(this);
    return data;
}

void CGTReportListDlgController::SetData(CGTDocument*, qn::CGTReportManager* reports)
{
    SetReportManager(reports);
}

void CGTReportListDlgController::SetReportManager(qn::IGTReportManager* manager)
{
    m_manager = manager;
    m_lastRun = NotRun;
    CGTReportListDlgData* data = Data();
    if (!data)
        return;
    data->groups.clear();
    // The test on manager is inside the loop condition, so null leaves the list empty and still
    // reaches SetValid.
    for (int i = 0; manager && i < manager->GetGroupCount(); ++i) {
        const qn::IGTReportGroup* source = manager->GetGroup(i);
        if (!source)
            continue;
        CGTReportObjectGroup group;
        group.name = source->GetName();
        // A group shows its own name as its text.
        group.description = source->GetName();
        group.bitmapId = source->GetBitmapId();
        for (int r = 0; r < source->GetReportCount(); ++r) {
            qn::IGTReport* report = source->GetReport(r);
            if (!report)
                continue;
            CGTReportObject entry;
            entry.name = report->GetName();
            entry.description = report->GetDescription();
            entry.bitmapId = report->GetBitmapId();
            entry.reportId = report->GetId();
            group.reports.push_back(std::move(entry));
        }
        data->groups.push_back(std::move(group));
    }
    data->SetValid(manager != nullptr);
}

void CGTReportListDlgController::Apply()
{
    // Cleared ahead of the early returns, so an Apply that runs nothing does not show the error or
    // path of an earlier run.
    m_lastRun = NotRun;
    m_lastError.clear();
    m_lastWritten.clear();
    CGTReportListDlgData* data = Data();
    if (!data || data->chosenReportId == 0 || !m_manager || !m_wizard)
        return;
    qn::IGTReport* report = m_manager->GetReport(data->chosenReportId);
    if (!report)
        return;
    m_wizard->SetParamManager(report->GetParamManager(), m_manager->GetKernel());
    m_wizard->ShowModal();
    // The wizard's applied flag decides, not the result of ShowModal; without it the result stays
    // NotRun.
    if (!m_wizard->IsApplied())
        return;
    m_manager->SetOutputKind(data->outputKind);
    // Shown state, path and error text are read from the concrete class. A report of another class
    // that succeeds counts as Written, with an empty path.
    auto* run = dynamic_cast<qn::CGTReport*>(report);
    if (report->Run()) {
        m_lastRun = !run || run->WasLastShown() ? Written : WrittenNotShown;
        if (run)
            m_lastWritten = run->GetLastWrittenPath();
        return;
    }
    m_lastRun = Failed;
    if (run)
        m_lastError = run->GetLastError();
}

std::u16string CGTReportListDlgController::GetReportFolder() const
{
    auto* manager = dynamic_cast<qn::CGTReportManager*>(m_manager);
    return manager ? manager->GetReportFolder() : std::u16string();
}
