#include "kernel/QNStringManager.h"
#include "model/GTProject.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"
#include "reports/GTRParamManager.h"
#include "reports/GTRResourceSource.h"
#include "reports/GTReportCostPeriod.h"
#include "reports/GTReportManager.h"
#include "reports/GTReportResCostPeriod.h"
#include "reports/NBRRoot.h"
#include "reports/NBRTable.h"
#include "reports/NBRTableCell.h"
#include "reports/NBRTableRow.h"
#include "reports/NBRText.h"
#include "reports/NBReportStoreManager.h"

namespace qn {

namespace {

const QNStringId s_taskName("ReportCostPeriodName", u"Cash flow on tasks");
const QNStringId s_taskShortName("ReportCostPeriodShortName", u"cash_flow_task");
const QNStringId s_taskDescription("ReportCostPeriodDescription", u"Cash flow on tasks");
const QNStringId s_resName("ReportResCostPeriodName", u"Cash flow on resources");
const QNStringId s_resShortName("ReportResCostPeriodShortName", u"cash_flow_res");
const QNStringId s_resDescription("ReportResCostPeriodDescription", u"Cash flow on resources");
const QNStringId s_total("ReportTotal", u"Total");
const QNStringId s_cost("GanttGridColumnCost", u"Cost");
const QNStringId s_baseCost("GanttGridColumnBaseCost", u"Base Cost");

const std::u16string kIndent = u"##SPACE## ##SPACE##";

void SetCostOrBlank(INBRTableCell& cell, double amount)
{
    if (amount == 0.0)
        cell.SetText(u" ");
    else
        cell.GetFirstText()->GetValue().SetCost(amount);
}

} // namespace

// ---- report 12 ----

int CGTReportCostPeriod::GetShortNameKey() const { return s_taskShortName; }
int CGTReportCostPeriod::GetNameKey() const { return s_taskName; }
int CGTReportCostPeriod::GetDescriptionKey() const { return s_taskDescription; }

std::vector<int> CGTReportCostPeriod::GetParamKinds() const
{
    return {kGTRParamDatePeriod, kGTRParamTimeInterval, kGTRParamLevelTasks, kGTRParamProjects};
}

double CGTReportCostPeriod::GetTaskCostInPeriod(const ReportPeriod& period, IGTTask& task, bool base) const
{
    const IGTRResourceSource* source = GetManager() ? GetManager()->GetResourceSource() : nullptr;
    return source ? source->GetTaskCostInPeriod(task, period.start, PeriodEnd(period), base) : 0.0;
}

void CGTReportCostPeriod::AddMoneyPair(INBRTableRow& row, double cost, double baseCost, bool bold)
{
    for (double amount : {cost, baseCost}) {
        INBRTableCell& cell = *row.AddCell(-1);
        cell.SetAlign(0);
        cell.SetWidth(m_columnWidth);
        cell.GetFirstText()->SetBold(bold);
        if (amount > 0.0)
            cell.GetFirstText()->GetValue().SetCost(amount);
        else
            cell.SetText(u" ");
    }
}

void CGTReportCostPeriod::AddHeaderRows(INBRTable& table)
{
    AddPeriodHeaderRow(table, 2, 2, 2 * m_columnWidth);
    INBRTableRow& row = *table.AddRow(-1);
    for (size_t i = 0; i <= m_periods.size(); ++i) {
        for (const QNStringId* caption : {&s_cost, &s_baseCost}) {
            INBRTableCell& cell = *row.AddCell(-1);
            cell.SetAlign(2);
            cell.SetWidth(m_columnWidth);
            cell.SetText(caption->Text());
            cell.GetFirstText()->SetBold(true);
        }
    }
}

void CGTReportCostPeriod::AddProjectRows(IGTProject& project, INBRTable& table)
{
    auto* levelParam = FindParam<IGTRParamLevelTasks>(kGTRParamLevelTasks);
    const int level = levelParam ? levelParam->GetLevel() : 0;
    const int nameWidth = static_cast<int>(m_dpi / 96.0 * 300.0);
    IGTTreeItemManager* tree = project.GetTreeItemManager();
    IGTTask* summary = project.GetSummaryTask();

    INBRTableRow& row = *table.AddRow(-1);
    INBRTableCell& name = *row.AddCell(-1);
    name.SetWidth(nameWidth);
    name.SetText(project.GetName());
    name.GetFirstText()->SetBold(level != 0);
    double rowCost = 0.0, rowBase = 0.0;
    for (ReportPeriod& period : m_periods) {
        const double cost = summary ? GetTaskCostInPeriod(period, *summary, false) : 0.0;
        const double base = summary ? GetTaskCostInPeriod(period, *summary, true) : 0.0;
        period.sum1 += cost;
        period.sum2 += base;
        rowCost += cost;
        rowBase += base;
        AddMoneyPair(row, cost, base, false);
    }
    AddMoneyPair(row, rowCost, rowBase, true);

    if (level == 0 || !tree)
        return;
    for (IteratorT<IGTTreeItem> it = tree->GetItems(nullptr, true); !it.IsEnd(); it.Next()) {
        IGTTreeItem* item = it.GetCurrent();
        IGTTask* task = item ? item->GetTask() : nullptr;
        const int itemLevel = item ? item->GetLevel() : 0;
        if (!task || (level != 4 && itemLevel >= level))
            continue;
        const bool phase = task->IsPhase();
        INBRTableRow& line = *table.AddRow(-1);
        INBRTableCell& taskName = *line.AddCell(-1);
        taskName.SetWidth(nameWidth);
        std::u16string text;
        for (int i = 0; i <= itemLevel; ++i)
            text += kIndent;
        taskName.SetText(text + task->GetName());
        taskName.GetFirstText()->SetBold(phase);
        double lineCost = 0.0, lineBase = 0.0;
        for (ReportPeriod& period : m_periods) {
            const double cost = GetTaskCostInPeriod(period, *task, false);
            const double base = GetTaskCostInPeriod(period, *task, true);
            lineCost += cost;
            lineBase += base;
            AddMoneyPair(line, cost, base, phase);
        }
        AddMoneyPair(line, lineCost, lineBase, true);
    }
}

void CGTReportCostPeriod::Generate(INBRReportStoreManager& store)
{
    auto* projects = FindParam<IGTRParamProjects>(kGTRParamProjects);
    INBRTable& table = *store.GetRoot()->AddTable(-1);
    table.SetBorder(1);
    table.SetCellSpacing(0);
    table.SetCellPadding(2);
    m_dpi = GetManager() ? GetManager()->GetScreenDpi() : 96;
    m_columnWidth = m_dpi * 5 / 6;
    BuildPeriods();
    AddHeaderRows(table);
    for (int i = 0; projects && i < projects->GetCount(); ++i)
        if (IGTProject* project = GTRFindProject(GetKernel(), projects->GetAt(i)))
            AddProjectRows(*project, table);

    INBRTableRow& row = *table.AddRow(-1);
    INBRTableCell& first = *row.AddCell(-1);
    first.SetWidth(m_columnWidth);
    first.SetText(s_total.Text());
    first.GetFirstText()->SetBold(true);
    auto totalCell = [&](double amount) {
        INBRTableCell& cell = *row.AddCell(-1);
        cell.SetAlign(0);
        cell.SetWidth(m_columnWidth);
        cell.GetFirstText()->SetBold(true);
        cell.GetFirstText()->GetValue().SetCost(amount);
    };
    double allCost = 0.0, allBase = 0.0;
    for (const ReportPeriod& period : m_periods) {
        totalCell(period.sum1);
        totalCell(period.sum2);
        allCost += period.sum1;
        allBase += period.sum2;
    }
    totalCell(allCost);
    totalCell(allBase);
}

// ---- report 15 ----

int CGTReportResCostPeriod::GetShortNameKey() const { return s_resShortName; }
int CGTReportResCostPeriod::GetNameKey() const { return s_resName; }
int CGTReportResCostPeriod::GetDescriptionKey() const { return s_resDescription; }

void CGTReportResCostPeriod::FillResourceCell(ReportPeriod& period, INBRTableCell& cell, IGTProject* project,
                                              const GTRResource& resource)
{
    const IGTRResourceSource* source = GetResources();
    const double cost = source ? source->GetCost(resource.id, period.start, PeriodEnd(period), project) : 0.0;
    period.sums[KeyOf(project)] += cost;
    SetCostOrBlank(cell, cost);
}

void CGTReportResCostPeriod::FillTaskCell(ReportPeriod& period, INBRTableCell& cell, const GTRResource& resource,
                                          IGTTask& task)
{
    const IGTRResourceSource* source = GetResources();
    SetCostOrBlank(cell, source ? source->GetCostForTask(resource.id, period.start, PeriodEnd(period), task) : 0.0);
}

void CGTReportResCostPeriod::FillTotalCell(ReportPeriod& period, int key, INBRTableCell& cell)
{
    SetCostOrBlank(cell, period.sums[key]);
}

} // namespace qn
