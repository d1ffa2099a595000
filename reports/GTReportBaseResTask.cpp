/*
 * Lays out resource tables against periods and leaves the figures to the derived report through
 * the Include and Fill methods. Generate builds the periods and the overall record, then calls
 * AddProjectTable per project, or once with a null project for the combined table. That null
 * travels on through the blocks and the fill calls and means no filtering by project. The overall
 * record is handed to the same fill methods as a period, so derived classes need no separate code
 * for the last column.
 */
#include "reports/GTReportBaseResTask.h"

#include "kernel/QNStringManager.h"
#include "model/GTProject.h"
#include "model/GTTask.h"
#include "reports/GTRParamManager.h"
#include "reports/GTRTexts.h"
#include "reports/GTReportManager.h"
#include "reports/NBRRoot.h"
#include "reports/NBRTable.h"
#include "reports/NBRTableCell.h"
#include "reports/NBRTableRow.h"
#include "reports/NBRText.h"
#include "reports/NBReportStoreManager.h"

#include <unordered_set>

namespace qn {

namespace {

const QNStringId& s_total = GTText::ReportTotal;

} // namespace

std::vector<int> CGTReportBaseResTask::GetParamKinds() const
{
    return {kGTRParamDatePeriod, kGTRParamTimeInterval, kGTRParamProjects};
}

void CGTReportBaseResTask::OnCreated()
{
    if (auto* projects = FindParam<IGTRParamProjects>(kGTRParamProjects))
        projects->SetDivisionAllowed(true);
}

// A missing interval parameter counts as 0, just as in BuildPeriods, so the width still suits the
// daily periods made in that case.
int CGTReportBaseResTask::GetPeriodWidth()
{
    auto* interval = FindParam<IGTRParamTimeInterval>(kGTRParamTimeInterval);
    return !interval || interval->GetInterval() == 0 ? 80 : 170;
}

// A negative width asks for the default, the same one AddResourceBlock and AddTotalRow give their
// period cells, which keeps header and body columns in line.
void CGTReportBaseResTask::AddPeriodHeaderRow(INBRTable& table, int columnsPerPeriod, int rowSpan, int width)
{
    CGTReportBaseTime::AddPeriodHeaderRow(table, columnsPerPeriod, rowSpan, width < 0 ? GetPeriodWidth() : width);
}

bool CGTReportBaseResTask::IncludeResource(const GTRResource&)
{
    return true;
}

bool CGTReportBaseResTask::IncludeTask(IGTTask&)
{
    return true;
}

// Null when the report has no manager or the manager has no source, so users of the result must
// test it.
const IGTRResourceSource* CGTReportBaseResTask::GetResources() const
{
    return GetManager() ? GetManager()->GetResourceSource() : nullptr;
}

int CGTReportBaseResTask::KeyOf(IGTProject* project)
{
    return project ? project->GetID() : -1;
}

void CGTReportBaseResTask::Generate(INBRReportStoreManager& store)
{
    // The periods must exist before the overall record is set, because its limits come from the
    // first and last of them. Replacing the record also drops sums left from an earlier run.
    BuildPeriods();
    m_overall = ReportPeriod{};
    // Without periods the overall record keeps the chosen dates, so its cells still cover them.
    if (!m_periods.empty()) {
        m_overall.start = m_periods.front().start;
        m_overall.finish = m_periods.back().finish;
    } else if (IGTRParamDatePeriod* period = GetDatePeriodParam()) {
        m_overall.start = period->GetStart();
        m_overall.finish = period->GetFinish();
    }
    auto* projects = FindParam<IGTRParamProjects>(kGTRParamProjects);
    if (!projects)
        return;
    if (projects->IsCombined()) {
        AddProjectTable(store, nullptr);
        return;
    }
    // An id that finds no project is passed over before its title table is made, so no title
    // stands without a table.
    for (int i = 0; i < projects->GetCount(); ++i) {
        IGTProject* project = GTRFindProject(GetKernel(), projects->GetAt(i));
        if (!project)
            continue;
        INBRTable& title = *store.GetRoot()->AddTable(-1);
        title.SetBorder(0);
        INBRTableCell& cell = *title.AddRow(-1)->AddCell(-1);
        cell.SetText(u" " + project->GetName());
        cell.GetFirstText()->SetBold(true);
        AddProjectTable(store, project);
    }
}

void CGTReportBaseResTask::AddProjectTable(INBRReportStoreManager& store, IGTProject* project)
{
    const int key = KeyOf(project);
    // Sums are reset per table key, so the figures of tables made earlier for other projects stay
    // untouched, and a project chosen twice does not start from its first total.
    for (ReportPeriod& period : m_periods)
        period.sums[key] = 0.0;
    m_overall.sums[key] = 0.0;

    INBRTable& table = *store.GetRoot()->AddTable(-1);
    table.SetBorder(1);
    table.SetCellSpacing(0);
    table.SetCellPadding(2);
    AddPeriodHeaderRow(table, 1, 1, -1);

    const IGTRResourceSource* source = GetResources();
    if (source) {
        // The resources with an assignment in the project, gathered once from the project's
        // assignments rather than searched for every resource.
        std::unordered_set<std::int32_t> inProject;
        // For a combined table the set stays empty and is not consulted, since the test below asks
        // for a project first.
        if (project)
            for (const GTRAssignment& a : source->GetAssignmentsOfProject(*project, false))
                inProject.insert(a.resource);
        std::vector<IGTTask*> tasks;
        for (const GTRResource& resource : source->GetResources()) {
            if (project && !inProject.count(resource.id))
                continue;
            if (!IncludeResource(resource))
                continue;
            tasks.clear();
            for (const GTRAssignment& a : source->GetAssignmentsOfResource(resource.id)) {
                if (a.task && IncludeTask(*a.task) && (!project || a.task->FindTreeItemOf(project)))
                    tasks.push_back(a.task);
            }
            // The block is added even when no task passed the filters; the resource row then
            // stands alone, and its work still reaches the totals.
            AddResourceBlock(project, table, resource, tasks);
        }
    }
    AddTotalRow(project, table);
}

void CGTReportBaseResTask::AddResourceBlock(IGTProject* project, INBRTable& table, const GTRResource& resource,
                                            const std::vector<IGTTask*>& tasks)
{
    const int w = GetPeriodWidth();
    INBRTableRow& row = *table.AddRow(-1);
    INBRTableCell& name = *row.AddCell(-1);
    name.SetText(resource.name);
    name.GetFirstText()->SetBold(true);
    name.SetWidth(300);
    auto resourceCell = [&](ReportPeriod& period, int width) {
        INBRTableCell& cell = *row.AddCell(-1);
        cell.GetFirstText()->SetBold(true);
        cell.SetAlign(0);
        cell.SetWidth(width);
        FillResourceCell(period, cell, project, resource);
    };
    // Cells must follow the header's order, all periods and then the overall column, because a
    // cell's place in the row is all that ties it to its period.
    for (ReportPeriod& period : m_periods)
        resourceCell(period, w);
    resourceCell(m_overall, 70);

    for (IGTTask* task : tasks) {
        INBRTableRow& line = *table.AddRow(-1);
        INBRTableCell& taskName = *line.AddCell(-1);
        taskName.SetText(u"##SPACE## ##SPACE##" + task->GetName());
        taskName.SetWidth(300);
        for (ReportPeriod& period : m_periods) {
            INBRTableCell& cell = *line.AddCell(-1);
            cell.SetAlign(0);
            cell.SetWidth(w);
            FillTaskCell(period, cell, resource, *task);
        }
        INBRTableCell& last = *line.AddCell(-1);
        last.SetAlign(0);
        // The overall figure is asked for over the whole range instead of being added up from the
        // cells to its left.
        FillTaskCell(m_overall, last, resource, *task);
    }
}

// Must come after all resource blocks of the table, and uses the same key under which
// AddProjectTable cleared the sums. Without a source it still runs, on sums of zero.
void CGTReportBaseResTask::AddTotalRow(IGTProject* project, INBRTable& table)
{
    const int key = KeyOf(project);
    const int w = GetPeriodWidth();
    INBRTableRow& row = *table.AddRow(-1);
    INBRTableCell& first = *row.AddCell(-1);
    first.SetText(s_total.Text());
    first.GetFirstText()->SetBold(true);
    for (ReportPeriod& period : m_periods) {
        INBRTableCell& cell = *row.AddCell(-1);
        cell.GetFirstText()->SetBold(true);
        cell.SetAlign(0);
        FillTotalCell(period, key, cell);
        cell.SetWidth(w);
    }
    INBRTableCell& last = *row.AddCell(-1);
    last.GetFirstText()->SetBold(true);
    last.SetAlign(0);
    FillTotalCell(m_overall, key, last);
}

} // namespace qn
