/*
 * Builds two cash flow tables, one by task and one by resource. For tasks, Generate fixes the
 * column width, builds the periods, writes the headers and lets AddProjectRows add up each project
 * in a single walk over its tree; the project amounts gather in sum1 and sum2 of the periods,
 * which the last row prints. For resources, the base class lays out the table and the methods here
 * fill its cells, with totals kept in the sums map instead.
 */
#include "kernel/QNStringManager.h"
#include "model/GTProject.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"
#include "reports/GTRParamManager.h"
#include "reports/GTRResourceSource.h"
#include "reports/GTRTexts.h"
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
const QNStringId& s_total = GTText::ReportTotal;
const QNStringId& s_cost = GTText::GanttGridColumnCost;
const QNStringId& s_baseCost = GTText::GanttGridColumnBaseCost;

const std::u16string kIndent = u"##SPACE## ##SPACE##";

// Only an exact zero is left blank; a negative amount is still written as a cost.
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

// Passes the start of the day after the period, so that costs of its last day are included.
// Without a manager or source the cost is 0.
double CGTReportCostPeriod::GetTaskCostInPeriod(const ReportPeriod& period, IGTTask& task, bool base) const
{
    const IGTRResourceSource* source = GetManager() ? GetManager()->GetResourceSource() : nullptr;
    return source ? source->GetTaskCostInPeriod(task, period.start, PeriodEnd(period), base) : 0.0;
}

// The order, cost and then base cost, must match the captions in AddHeaderRows. Generate must have
// set the column width before.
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

// Each period heading spans two columns, and the empty first cell spans two rows, so the caption
// row starts directly with the first pair and has no cell for the names.
void CGTReportCostPeriod::AddHeaderRows(INBRTable& table)
{
    AddPeriodHeaderRow(table, 2, 2, 2 * m_columnWidth);
    INBRTableRow& row = *table.AddRow(-1);
    row.SetHeading(true);
    // Runs one step past the periods to caption the overall column too: 3 periods give 4 pairs, 8
    // cells.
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

// The project row is added first so that it stands above its tasks, but its amounts are known only
// after the walk. The row is therefore held by reference while further rows are added to the
// table.
void CGTReportCostPeriod::AddProjectRows(IGTProject& project, INBRTable& table)
{
    auto* levelParam = FindParam<IGTRParamLevelTasks>(kGTRParamLevelTasks);
    const int level = levelParam ? levelParam->GetLevel() : 0;
    // The width grows with the screen resolution: 300 at 96 dpi, 375 at 120.
    const int nameWidth = static_cast<int>(m_dpi / 96.0 * 300.0);
    const size_t periods = m_periods.size();

    INBRTableRow& projectRow = *table.AddRow(-1);
    INBRTableCell& name = *projectRow.AddCell(-1);
    name.SetWidth(nameWidth);
    name.SetText(project.GetName());
    name.GetFirstText()->SetBold(level != 0);

    // One walk over the tree: a task that is not a phase is asked for its amounts; a phase,
    // and the project, sum the tasks below them as they close. Asking the source for every
    // phase and the summary would walk the tree below each of them once per period.
    struct Frame {
        IGTTreeItem* item;
        INBRTableRow* row; // null when the level leaves the task out
        bool phase;
        std::vector<double> cost, base;
    };
    Frame top{nullptr, nullptr, true, std::vector<double>(periods, 0.0), std::vector<double>(periods, 0.0)};
    std::vector<Frame> open;
    // Passes a finished frame's amounts up to its parent and completes its row, if it has one. The
    // parent is credited even without a row, so the chosen level changes what is listed but not
    // the sums.
    auto close = [&](Frame& frame, Frame& parent) {
        double rowCost = 0.0, rowBase = 0.0;
        for (size_t p = 0; p < periods; ++p) {
            parent.cost[p] += frame.cost[p];
            parent.base[p] += frame.base[p];
            if (frame.row)
                AddMoneyPair(*frame.row, frame.cost[p], frame.base[p], frame.phase);
            rowCost += frame.cost[p];
            rowBase += frame.base[p];
        }
        if (frame.row)
            AddMoneyPair(*frame.row, rowCost, rowBase, true);
    };
    // Closes frames until the given parent is on top. Say phase A holds tasks of 10 and 20,
    // followed by B at the top level: the second task closes the first into A, and B closes the
    // second and then A, which passes 30 to the project. A null parent closes everything.
    auto closeUntil = [&](IGTTreeItem* parent) {
        while (!open.empty() && open.back().item != parent) {
            // The frame is moved out before the pop, which would destroy it, so that its parent is
            // then the last one open.
            Frame frame = std::move(open.back());
            open.pop_back();
            close(frame, open.empty() ? top : open.back());
        }
    };
    IGTTreeItemManager* tree = project.GetTreeItemManager();
    // The sums depend on items arriving with each parent before its children and one branch
    // finished before the next. The test of tree comes first, so an empty iterator is not asked
    // for its end.
    for (IteratorT<IGTTreeItem> it = tree ? tree->GetItems(nullptr, true) : IteratorT<IGTTreeItem>(); tree && !it.IsEnd();
         it.Next()) {
        IGTTreeItem* item = it.GetCurrent();
        IGTTask* task = item ? item->GetTask() : nullptr;
        if (!task)
            continue;
        closeUntil(item->GetParent());
        const int itemLevel = item->GetLevel();
        Frame frame{item, nullptr, task->IsPhase(), std::vector<double>(periods, 0.0), std::vector<double>(periods, 0.0)};
        // Level 0 lists no tasks and level 4 lists all of them; otherwise level 2, for instance,
        // lists items of level 0 and 1.
        if (level != 0 && (level == 4 || itemLevel < level)) {
            frame.row = table.AddRow(-1);
            INBRTableCell& taskName = *frame.row->AddCell(-1);
            taskName.SetWidth(nameWidth);
            std::u16string text;
            for (int i = 0; i <= itemLevel; ++i)
                text += kIndent;
            taskName.SetText(text + task->GetName());
            taskName.GetFirstText()->SetBold(frame.phase);
        }
        // A phase starts at zero and gets its amounts only from the children that close into it;
        // asking for its own as well would count them twice.
        if (!frame.phase) {
            for (size_t p = 0; p < periods; ++p) {
                frame.cost[p] = GetTaskCostInPeriod(m_periods[p], *task, false);
                frame.base[p] = GetTaskCostInPeriod(m_periods[p], *task, true);
            }
        }
        open.push_back(std::move(frame));
    }
    // Frames still open at the end of the walk have not reached the project yet, so this must
    // precede any reading of its sums.
    closeUntil(nullptr);

    double rowCost = 0.0, rowBase = 0.0;
    for (size_t p = 0; p < periods; ++p) {
        // Added, not assigned, because the periods are shared by all projects of the report and
        // carry the grand total.
        m_periods[p].sum1 += top.cost[p];
        m_periods[p].sum2 += top.base[p];
        rowCost += top.cost[p];
        rowBase += top.base[p];
        AddMoneyPair(projectRow, top.cost[p], top.base[p], false);
    }
    AddMoneyPair(projectRow, rowCost, rowBase, true);
}

void CGTReportCostPeriod::Generate(INBRReportStoreManager& store)
{
    auto* projects = FindParam<IGTRParamProjects>(kGTRParamProjects);
    INBRTable& table = *store.GetRoot()->AddTable(-1);
    table.SetBorder(1);
    table.SetCellSpacing(0);
    table.SetCellPadding(2);
    m_dpi = GetManager() ? GetManager()->GetScreenDpi() : 96;
    // Integer arithmetic: 96 dpi gives 80, 120 gives 100. The header and amount cells use this
    // width, so it is set before any row is made.
    m_columnWidth = m_dpi * 5 / 6;
    // Makes new period records, whose sum1 and sum2 start at 0, so a second run does not add to
    // the first.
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
    // Unlike the rows above, the total row writes zero amounts as costs, not as blanks.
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

// Also called with the overall record, so the total of the last column gathers in that record's
// own sums under the same key.
void CGTReportResCostPeriod::FillResourceCell(ReportPeriod& period, INBRTableCell& cell, IGTProject* project,
                                              const GTRResource& resource)
{
    const IGTRResourceSource* source = GetResources();
    const double cost = source ? source->GetCost(resource.id, period.start, PeriodEnd(period), project) : 0.0;
    period.sums[KeyOf(project)] += cost;
    SetCostOrBlank(cell, cost);
}

// Leaves the sums alone, since the resource cell already feeds them for the total row.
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
