/*
 * Writes an overview of each chosen project that can be found: its dates, inserted projects,
 * costs, task counts and the names of its resources. The Gather methods first read the figures
 * from the model and the resource source into plain structures, then Generate lays them out as one
 * table per project. The Add methods share a cursor made of the current table, row, cell and grid
 * column, so a table must be set before NewRow and a row started before a cell is added. PlaceCell
 * moves the cursor along and keeps the gap between the left and right halves of the grid.
 */
#include "reports/GTReportOverviewPrj.h"

#include "format/NBFormatManager.h"
#include "format/NBFormatTexts.h"
#include "kernel/QNStringManager.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTClassID.h"
#include "model/GTModelKernel.h"
#include "model/GTProject.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"
#include "reports/GTRParamManager.h"
#include "reports/GTRResourceSource.h"
#include "reports/GTRTexts.h"
#include "reports/GTReportManager.h"
#include "reports/NBRRoot.h"
#include "reports/NBRTable.h"
#include "reports/NBRTableCell.h"
#include "reports/NBRTableRow.h"
#include "reports/NBRText.h"
#include "reports/NBReportStoreManager.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace qn {

namespace {

const QNStringId s_name("ReportOverviewPrjName", u"Project overview");
const QNStringId s_shortName("ReportOverviewPrjShortName", u"project_overview");
const QNStringId s_description("ReportOverviewPrjDescription", u"Overview");
const QNStringId& s_author = GTText::ProjectGridColumnAuthor;
const QNStringId& s_company = GTText::ProjectGridColumnCompany;
const QNStringId s_inserted("ReportOverviewPrjInsertedProjects", u"Inserted projects");
const QNStringId& s_projectName = GTText::ProjectGridColumnName;
const QNStringId s_costs("ReportOverviewPrjCosts", u"Costs");
const QNStringId& s_cost = GTText::GanttGridColumnCost;
const QNStringId& s_baseCost = GTText::GanttGridColumnBaseCost;
const QNStringId s_taskStatus("ReportOverviewPrjTaskOverview", u"Tasks Status");
const QNStringId s_resourceStatus("ReportOverviewPrjResourceStatus", u"Resources Status");
const QNStringId s_toAll("ReportOverviewPrjToAll", u"Total");
const QNStringId s_unstarted("ReportOverviewPrjToUnstarted", u"Not yet started");
const QNStringId s_processed("ReportOverviewPrjToProcessed", u"In progress");
const QNStringId s_completed("ReportOverviewPrjToCompleted", u"Completed");
const QNStringId s_firstLevel("ReportOverviewPrjToFirstLevel", u"First level");
const QNStringId& s_worker = GTText::FormatManagerResourceTypeWorker;
const QNStringId& s_material = GTText::FormatManagerResourceTypeMaterial;
const QNStringId s_workers("ReportOverviewPrjResourceWorker", u"Resources (workers)");
const QNStringId s_materials("ReportOverviewPrjResourceMaterial", u"Resources (materials)");
const QNStringId s_startDate("ReportOverviewPrjStartDate", u"Start Date");
const QNStringId s_finishDate("ReportOverviewPrjFinishDate", u"Finish Date");
const QNStringId s_durationComplete("ReportOverviewPrjDurationComplete", u"Duration / Complete");
const QNStringId s_totalDuration("ReportOverviewPrjTotalDurationComplete", u"Total duration / Days complete");

// Widths of the five grid columns; the third is the narrow gap between the two halves. Callers
// count spans over the other four, so a span of 4 means the full width of 660.
constexpr int kGridWidths[5] = {200, 120, 20, 200, 120};
constexpr int kSpacer = 2;
// Slack for comparing the completion fraction with 0 and 1: 0.9999995 still counts as completed,
// 0.999 as in progress.
constexpr double kEpsilon = 1e-6;
enum { kRight = 0, kLeft = 1, kCentre = 2 };

} // namespace

int CGTReportOverviewPrj::GetShortNameKey() const { return s_shortName; }
int CGTReportOverviewPrj::GetNameKey() const { return s_name; }
int CGTReportOverviewPrj::GetDescriptionKey() const { return s_description; }

// Null without a kernel or object manager, or when the managed object is not of this class; the
// callers fall back to 8 hours a day and to no working time.
CGTCalendarManagerMS* CGTReportOverviewPrj::GetCalendars() const
{
    CQNKernel* kernel = GetKernel();
    return kernel && kernel->GetObjectManager()
               ? dynamic_cast<CGTCalendarManagerMS*>(
                     kernel->GetObjectManager()->GetManagerObject(kGTClassCalendarManagerMS))
               : nullptr;
}

int CGTReportOverviewPrj::GetHoursPerDay() const
{
    CGTCalendarManagerMS* calendars = GetCalendars();
    const int hours = calendars ? calendars->GetHoursPerDay() : 8;
    // 0 from the preferences would divide by zero.
    return hours < 1 ? 8 : hours;
}

// Reads everything from the project's summary task; without one the dates come back as
// default-constructed. Serves the chosen project and its inserted projects alike.
CGTReportOverviewPrj::OverviewDates CGTReportOverviewPrj::GatherDates(IGTProject& project) const
{
    OverviewDates d;
    IGTTask* summary = project.GetSummaryTask();
    if (!summary)
        return d;
    d.start = summary->GetDesignStart();
    d.finish = summary->GetDesignFinish();
    d.duration = summary->GetDesignDurationInUnit();
    d.durationUnit = summary->GetDurationUnit();
    d.percent = summary->GetComplete() * 100.0;
    CGTCalendarManagerMS* calendars = GetCalendars();
    // Working time is measured on the first calendar of the manager for whichever project is
    // passed in.
    const CGTCalendarMS* standard = calendars ? calendars->GetFirstCalendar() : nullptr;
    double work = 0.0;
    // A failed calculation counts as no work, whatever it may have left in the variable.
    if (!standard || !standard->GetWorkBetween(d.start, d.finish, work, nullptr))
        work = 0.0;
    // Work is taken in days of 24 hours and turned into working days: 40 hours are 1.667, times 24
    // and divided by 8 gives 5 days. At a completion of 0.4, 2 of them are done.
    d.workingDays = work * 24.0 / GetHoursPerDay();
    d.daysDone = d.workingDays * summary->GetComplete();
    return d;
}

// Clears the three results before filling them, so nothing is carried over from an earlier
// project. The cost is read from the summary task, while the base cost is added up over the tasks
// met in the walk. Without a tree the counts stay 0, but the cost is kept.
void CGTReportOverviewPrj::GatherTasks(IGTProject& project, OverviewTaskCounts& counts, OverviewCosts& costs,
                                       std::vector<IGTProject*>& inserted) const
{
    counts = {};
    costs = {};
    inserted.clear();
    if (IGTTask* summary = project.GetSummaryTask())
        costs.cost = summary->GetCost();
    IGTTreeItemManager* tree = project.GetTreeItemManager();
    if (!tree)
        return;
    for (IteratorT<IGTTreeItem> it = tree->GetItems(nullptr, true); !it.IsEnd(); it.Next()) {
        IGTTreeItem* item = it.GetCurrent();
        if (!item)
            continue;
        // Counted before the task test below, so an item that is not a task can add to the first
        // level without adding to the total.
        if (item->GetLevel() == 0)
            ++counts.firstLevel;
        if (item->IsProjectRoot())
            if (IGTProject* p = item->GetProject())
                inserted.push_back(p);
        IGTTask* task = item->GetTask();
        if (!task || !task->IsTask())
            continue;
        ++counts.total;
        costs.baseCost += task->GetBaseCost();
        // Each task falls into exactly one of the three states, so they add up to the total; the
        // first-level count stands apart from that sum.
        const double c = task->GetComplete();
        if (std::fabs(c) <= kEpsilon)
            ++counts.notStarted;
        else if (std::fabs(c - 1.0) <= kEpsilon)
            ++counts.completed;
        else
            ++counts.inProgress;
    }
}

// Collects the names of the resources assigned in the project, split into workers and materials.
// Without a resource source both lists are empty, which the table shows as counts of 0 and a dash
// entry.
CGTReportOverviewPrj::OverviewResources CGTReportOverviewPrj::GatherResources(IGTProject& project) const
{
    OverviewResources out;
    const IGTRResourceSource* source = GetManager() ? GetManager()->GetResourceSource() : nullptr;
    if (!source)
        return out;
    std::unordered_set<std::int32_t> seen;
    std::vector<GTRResource> workers, materials;
    for (const GTRAssignment& a : source->GetAssignmentsOfProject(project, true)) {
        // A resource with several assignments is listed once. Its id is noted before the lookup,
        // so one that cannot be found is skipped without being looked up again.
        if (!seen.insert(a.resource).second)
            continue;
        // Type 1 goes to the workers, any other type to the materials.
        if (std::optional<GTRResource> resource = source->FindResource(a.resource))
            (resource->type == 1 ? workers : materials).push_back(std::move(*resource));
    }
    // Each newcomer goes before the first name not less than its own: sorted by name, and of
    // equal names the later one first.
    auto sorted = [](std::vector<GTRResource>& list, std::vector<std::u16string>& names) {
        // Reversing first makes the stable sort put later arrivals ahead among equal names: B1, A,
        // B2 with both B named alike becomes B2, A, B1 and then A, B2, B1. Names compare by
        // character code, so "Z" comes before "a".
        std::reverse(list.begin(), list.end());
        std::stable_sort(list.begin(), list.end(),
                         [](const GTRResource& a, const GTRResource& b) { return a.name < b.name; });
        for (GTRResource& r : list)
            names.push_back(std::move(r.name));
    };
    sorted(workers, out.workers);
    sorted(materials, out.materials);
    return out;
}

// Resets the column as well, since PlaceCell derives widths and the place of the gap from it.
void CGTReportOverviewPrj::NewRow()
{
    m_row = m_table->AddRow(-1);
    m_column = 0;
}

// Finishes the cell just added: span, width, weight and alignment, then moves the column on. The
// cell must already be in m_cell, as the Add methods see to.
void CGTReportOverviewPrj::PlaceCell(int span, int alignment, bool bold)
{
    // A cell that crosses the gap has to cover it too. A span of 3 from column 1 becomes 4 and is
    // 120 + 20 + 200 + 120 = 460 wide; a span of 2 from column 0 ends at the gap and stays 2.
    if (m_column < kSpacer && m_column + span > kSpacer)
        ++span; // the spacer is not one of the cell's columns
    m_cell->SetColSpan(span);
    int width = 0;
    for (int c = m_column; c < m_column + span && c < 5; ++c)
        width += kGridWidths[c];
    m_cell->SetWidth(width);
    m_cell->GetFirstText()->SetBold(bold);
    m_cell->SetAlign(alignment);
    m_column += span;
    // The left half is full, so the gap gets an empty cell of its own and the next cell starts at
    // column 3. Callers therefore add left and right cells one after the other without minding the
    // gap.
    if (m_column == kSpacer) {
        INBRTableCell& spacer = *m_row->AddCell(-1);
        spacer.SetWidth(kGridWidths[kSpacer]);
        m_column = kSpacer + 1;
    }
}

void CGTReportOverviewPrj::AddTextCell(const std::u16string& text, int span, int alignment, bool bold)
{
    m_cell = m_row->AddCell(-1);
    m_cell->SetText(text);
    PlaceCell(span, alignment, bold);
}

void CGTReportOverviewPrj::AddNumberCell(int n, int span, int alignment, bool bold)
{
    m_cell = m_row->AddCell(-1);
    m_cell->GetFirstText()->GetValue().SetInteger(n, {}, 3);
    PlaceCell(span, alignment, bold);
}

// The amount is stored as a cost value and not as ready text, unlike the durations in
// AddDatesBlock. One column wide, it takes the place beside its label.
void CGTReportOverviewPrj::AddMoneyCell(double amount)
{
    m_cell = m_row->AddCell(-1);
    m_cell->GetFirstText()->GetValue().SetCost(amount);
    PlaceCell(1, kRight, false);
}

void CGTReportOverviewPrj::AddDateCell(double date)
{
    m_cell = m_row->AddCell(-1);
    m_cell->GetFirstText()->GetValue().SetDate(date);
    PlaceCell(1, kRight, false);
}

// Acts on a row that has no cell yet; a row already begun is left as it is.
void CGTReportOverviewPrj::FillEmptyRow()
{
    if (m_column == 0)
        AddTextCell(u"", 4, kLeft, false);
}

void CGTReportOverviewPrj::AddBlankRow()
{
    NewRow();
    AddTextCell(u"", 4, kLeft, false);
}

void CGTReportOverviewPrj::AddLabel(const std::u16string& text)
{
    AddTextCell(text, 1, kLeft, false);
}

void CGTReportOverviewPrj::AddNumber(int n)
{
    AddNumberCell(n, 1, kRight, false);
}

// Adds two rows of label and value pairs: start and finish, then duration with percent complete
// and working days with days done. The duration keeps the summary task's own unit, and the
// percentage is passed as 0 to 100, so 0.4 arrives as 40.
void CGTReportOverviewPrj::AddDatesBlock(const OverviewDates& d)
{
    const INBFormatManager* formats = GetManager() ? GetManager()->GetFormatManager() : nullptr;
    // Without a format manager the parts are empty and the cell shows just the slash between them.
    auto duration = [&](double value, int unit) {
        return formats ? formats->FormatDuration(value, unit) : std::u16string();
    };
    NewRow();
    AddLabel(s_startDate.Text());
    AddDateCell(d.start);
    AddLabel(s_finishDate.Text());
    AddDateCell(d.finish);
    NewRow();
    AddLabel(s_durationComplete.Text());
    AddTextCell(duration(d.duration, d.durationUnit) + u" / " + (formats ? formats->FormatPercent(d.percent) : std::u16string()), 1,
                kRight, false);
    AddLabel(s_totalDuration.Text());
    AddTextCell(duration(d.workingDays, 2) + u" / " + duration(d.daysDone, 2), 1, kRight, false);
}

// Without a projects parameter nothing is written, and a chosen project that is no longer found is
// skipped.
void CGTReportOverviewPrj::Generate(INBRReportStoreManager& store)
{
    auto* projects = FindParam<IGTRParamProjects>(kGTRParamProjects);
    for (int i = 0; projects && i < projects->GetCount(); ++i) {
        IGTProject* project = GTRFindProject(GetKernel(), projects->GetAt(i));
        if (!project)
            continue;
        const OverviewDates dates = GatherDates(*project);
        OverviewTaskCounts counts;
        OverviewCosts costs;
        std::vector<IGTProject*> inserted;
        GatherTasks(*project, counts, costs, inserted);
        const OverviewResources resources = GatherResources(*project);

        // From here to the end of the loop body the Add methods write into this table through the
        // members, so the table comes before the first NewRow.
        m_table = store.GetRoot()->AddTable(-1);
        m_table->SetCellSpacing(0);
        NewRow();
        AddTextCell(project->GetName(), 4, kCentre, true);
        AddBlankRow();
        NewRow();
        AddTextCell(s_author.Text(), 2, kLeft, false);
        AddTextCell(s_company.Text(), 2, kLeft, false);
        NewRow();
        const std::u16string author = project->GetAuthor();
        const std::u16string company = project->GetCompany();
        AddTextCell(author.empty() ? u"--" : author, 2, kLeft, false);
        AddTextCell(company.empty() ? u"--" : company, 2, kLeft, false);
        AddBlankRow();
        AddDatesBlock(dates);
        AddBlankRow();
        NewRow();
        AddTextCell(s_inserted.Text(), 4, kLeft, true);
        if (inserted.empty()) {
            NewRow();
            AddTextCell(u"--", 4, kLeft, false);
        }
        // Inserted projects get a name row and the same dates block as the main project; their
        // costs and counts get no rows of their own.
        for (IGTProject* p : inserted) {
            NewRow();
            AddTextCell(s_projectName.Text(), 1, kLeft, true);
            AddTextCell(p->GetName(), 3, kLeft, false);
            AddDatesBlock(GatherDates(*p));
        }
        AddBlankRow();
        NewRow();
        AddTextCell(s_costs.Text(), 4, kLeft, true);
        NewRow();
        AddLabel(s_cost.Text());
        AddMoneyCell(costs.cost);
        AddLabel(s_baseCost.Text());
        AddMoneyCell(costs.baseCost);
        AddBlankRow();
        NewRow();
        AddTextCell(s_taskStatus.Text(), 2, kLeft, true);
        AddTextCell(s_resourceStatus.Text(), 2, kLeft, true);
        const int workers = static_cast<int>(resources.workers.size());
        const int materials = static_cast<int>(resources.materials.size());
        NewRow();
        AddLabel(s_toAll.Text());
        AddNumber(counts.total);
        AddLabel(s_toAll.Text());
        AddNumber(workers + materials);
        NewRow();
        AddLabel(s_unstarted.Text());
        AddNumber(counts.notStarted);
        AddLabel(s_worker.Text());
        AddNumber(workers);
        NewRow();
        AddLabel(s_processed.Text());
        AddNumber(counts.inProgress);
        AddLabel(s_material.Text());
        AddNumber(materials);
        NewRow();
        AddLabel(s_completed.Text());
        AddNumber(counts.completed);
        // The left half has five task rows and the right half three resource rows, so the last two
        // rows are filled up with an empty cell over both right columns.
        AddTextCell(u"", 2, kLeft, false);
        NewRow();
        AddLabel(s_firstLevel.Text());
        AddNumber(counts.firstLevel);
        AddTextCell(u"", 2, kLeft, false);
        NewRow();
        // The row was started just above and is still at column 0, so this makes it a blank row.
        FillEmptyRow();
        NewRow();
        AddTextCell(s_workers.Text(), 2, kLeft, true);
        AddTextCell(s_materials.Text(), 2, kLeft, true);
        // Runs to the longer list, and at least once so that empty lists still get their dashes.
        // With three workers and no materials there are three rows, whose right cells hold the
        // dashes, then nothing, then nothing.
        for (int r = 0; r < workers || r < materials || r == 0; ++r) {
            NewRow();
            auto name = [&](const std::vector<std::u16string>& list) -> std::u16string {
                if (r == 0 && list.empty())
                    return u"--";
                return r < static_cast<int>(list.size()) ? list[static_cast<size_t>(r)] : std::u16string();
            };
            AddTextCell(name(resources.workers), 2, kLeft, false);
            AddTextCell(name(resources.materials), 2, kLeft, false);
        }

        // A borderless table with one empty cell sets this project apart from whatever follows;
        // the last project gets one too.
        INBRTable& separator = *store.GetRoot()->AddTable(-1);
        separator.SetBorder(0);
        separator.AddRow(-1)->AddCell(-1)->SetText(u"");
        // The cursor points at objects of this store, so it is cleared and does not outlast the
        // project it was used for.
        m_table = nullptr;
        m_row = nullptr;
        m_cell = nullptr;
    }
}

} // namespace qn
