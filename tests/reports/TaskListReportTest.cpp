/*
 * Checks the task list reports on small projects built in memory: which tasks a report id keeps,
 * how they are ordered and which cells come out. A test fetches a report by id, sets its columns,
 * sorting or period, and only then calls BuildRows or Generate, since both work from the
 * parameters as they stand. BuildRows is enough for content and order, which Names turns into one
 * comparable string. Tests of cells call Generate on the shared report store, cleared first so
 * that table indexes start at 0.
 */
#include "model/GTCalendarUnits.h"
#include "model/GTClassID.h"
#include "model/GTLink.h"
#include "model/GTLinkManager.h"
#include "model/GTTreeItem.h"
#include "reports/GTReportTaskBase.h"
#include "tests/reports/ReportWorkspace.h"

#include <gtest/gtest.h>

namespace qn::test {
namespace {

// Alpha: Build (phase, 50 %: Frame 100 %, Roof 50 %, Paint 0 %), Review 0 %, Ship 100 %,
// Plan (phase, 100 %: Zeta 100 %).
class TaskListReports : public ReportWorkspace {
protected:
    TaskListReports()
    {
        alpha = AddProject(u"Alpha");
        CGTTask* top = alpha->GetSummary();
        build = Add(top, u"Build");
        Add(build, u"Frame", 1.0);
        Add(build, u"Roof", 0.5);
        Add(build, u"Paint", 0.0);
        // The phases get their completion explicitly, after their children. For Build, 0.5 is also
        // the plain mean of 1.0, 0.5 and 0.0.
        build->SetComplete(0.5);
        review = Add(top, u"Review", 0.0);
        ship = Add(top, u"Ship", 1.0);
        plan = Add(top, u"Plan");
        Add(plan, u"Zeta", 1.0);
        plan->SetComplete(1.0);
    }

    // The cast to a reference throws std::bad_cast when the id belongs to another kind of report,
    // so a wrong id ends the test at once.
    CGTReportTaskBase& TaskReport(int id, std::initializer_list<const CGTProject*> projects)
    {
        return dynamic_cast<CGTReportTaskBase&>(Report(id, projects));
    }
    IGTRParamColums& Columns(IGTReport& report) { return *Param<IGTRParamColums>(report, kGTRParamColumns); }

    // The task names of the rows of the first table, with their tree levels.
    static std::string Names(const CGTReportTaskBase& report, size_t entry = 0)
    {
        std::string out;
        // A missing table gives its own text, because an empty string already means a table
        // without rows.
        if (entry >= report.GetRows().size())
            return "<no table>";
        // One dot per tree level, with blanks between rows: Build at level 0 and Roof at level 1
        // read "Build .Roof".
        for (const auto& row : report.GetRows()[entry].rows)
            out += (out.empty() ? "" : " ") + std::string(row.level, '.') + Narrow(row.item->GetTask()->GetName());
        return out;
    }

    CGTProject* alpha = nullptr;
    CGTTask* build = nullptr;
    CGTTask* review = nullptr;
    CGTTask* ship = nullptr;
    CGTTask* plan = nullptr;
};

// With the fixture's numbers, 4 keeps completion 0, 6 keeps completion 1 and 8 keeps what lies
// between; 10 lists the top level only and 2 lists everything. A phase that fails the test is
// still listed when a child passes, so no child appears without its parent.
TEST_F(TaskListReports, EachReportListsItsTasksInTreeOrder)
{
    struct Case {
        int id;
        const char* rows;
    } const cases[] = {
        {2, "Build .Frame .Roof .Paint Review Ship Plan .Zeta"},
        // Build is half done but listed above its unstarted Paint.
        {4, "Build .Paint Review"},
        // Build fails the test itself and comes in with Frame.
        {6, "Build .Frame Ship Plan .Zeta"},
        {8, "Build .Roof"},
        {10, "Build Review Ship Plan"},
    };
    for (const Case& c : cases) {
        CGTReportTaskBase& report = TaskReport(c.id, {alpha});
        report.BuildRows();
        EXPECT_EQ(Names(report), c.rows) << "report " << c.id;
    }
}

TEST_F(TaskListReports, CompletionBoundsUseTheTolerance)
{
    // The tolerance lies between 5e-7 and 2e-6 at both ends: 5e-7 still counts as 0, 2e-6 is
    // already in progress. Exactly one of the three flags is true in each row, and values beyond
    // the ends, 1.2 and -0.1, fall to the nearer one.
    struct Case {
        double complete;
        bool unstarted, inProgress, completed;
    } const cases[] = {
        {0.0, true, false, false},           {5e-7, true, false, false},  {2e-6, false, true, false},
        {0.5, false, true, false},           {1.0 - 5e-7, false, false, true}, {1.0 - 2e-6, false, true, false},
        {1.0, false, false, true},           {1.2, false, false, true},   {-0.1, true, false, false},
    };
    for (const Case& c : cases) {
        review->SetComplete(c.complete);
        EXPECT_EQ(CGTReportTaskBase::IsTaskUnstarted(*review), c.unstarted) << c.complete;
        EXPECT_EQ(CGTReportTaskBase::IsTaskInProgress(*review), c.inProgress) << c.complete;
        EXPECT_EQ(CGTReportTaskBase::IsTaskCompleted(*review), c.completed) << c.complete;
    }
}

TEST_F(TaskListReports, PeriodReportsKeepTasksOverlappingTheWholeDays)
{
    // The period is given as two moments inside days 200 and 202: whole days count.
    CGTProject* beta = AddProject(u"Beta");
    // Days 200 to 202 cover the moments from 200.0 up to 203.0. As entered, Touching ends at
    // 200.25 and is in, LastDay starts at 202.9 and is in although the period is set to end at
    // 202.3, and After starts at 203.25 and is out.
    struct Task {
        const char16_t* name;
        double start, finish;
    } const tasks[] = {
        {u"Before", 197.25, 199.75}, {u"Touching", 199.5, 200.25}, {u"Inside", 201.25, 201.5},
        {u"LastDay", 202.9, 204.5},  {u"After", 203.25, 203.5},
    };
    for (const Task& t : tasks) {
        CGTTask* task = Add(beta->GetSummary(), t.name);
        task->SetStartAndFinish(t.start, t.finish);
    }
    std::string expected;
    for (const Task& t : tasks) {
        const CGTTask* task = nullptr;
        // Finds the task by name, so the names in the table above must be distinct.
        for (std::int32_t i = 0; i < beta->GetSummary()->GetChildCount(); ++i)
            if (beta->GetSummary()->GetChild(i)->GetName() == t.name)
                task = static_cast<const CGTTask*>(beta->GetSummary()->GetChild(i));
        // The calendar may move the times; the report must agree with the scheduled ones.
        if (task->GetDesignStart() < 203.0 && task->GetDesignFinish() > 200.0)
            expected += (expected.empty() ? "" : " ") + Narrow(t.name);
    }
    CGTReportTaskBase& report = TaskReport(3, {beta});
    auto* period = Param<IGTRParamDatePeriod>(report, kGTRParamDatePeriod);
    period->SetStart(200.6);
    period->SetFinish(202.3);
    report.BuildRows();
    EXPECT_EQ(Names(report), expected);
    // Fixed points for the computed expectation: if scheduling moved everything out of the period,
    // an empty list would match an empty report.
    EXPECT_NE(expected.find("Inside"), std::string::npos);
    EXPECT_EQ(expected.find("Before"), std::string::npos);
}

TEST_F(TaskListReports, SortingKeepsTheTreeAndOrdersSiblings)
{
    review->SetHasDeadline(true);
    review->SetDeadline(110);
    ship->SetHasDeadline(true);
    ship->SetDeadline(105);
    // Column 1 is the name, 5 the completion, 6 the deadline. With column 5, Plan and Ship are
    // both at 1.0, and Plan, the later one in the tree, comes first.
    struct Case {
        int column;
        bool descending;
        const char* rows;
    } const cases[] = {
        {1, false, "Build .Frame .Paint .Roof Plan .Zeta Review Ship"},
        {1, true, "Ship Review Plan .Zeta Build .Roof .Paint .Frame"},
        // Without a deadline first (in tree order) when ascending, last when descending.
        {6, false, "Build .Frame .Roof .Paint Plan .Zeta Ship Review"},
        {6, true, "Review Ship Build .Frame .Roof .Paint Plan .Zeta"},
        {5, false, "Review Build .Paint .Roof .Frame Plan .Zeta Ship"},
    };
    for (const Case& c : cases) {
        CGTReportTaskBase& report = TaskReport(2, {alpha});
        Columns(report).SetSortColumn(c.column);
        Columns(report).SetDescending(c.descending);
        report.BuildRows();
        EXPECT_EQ(Names(report), c.rows) << "column " << c.column << (c.descending ? " descending" : "");
    }
}

TEST_F(TaskListReports, EqualKeysPutTheLaterTaskFirst)
{
    CGTProject* beta = AddProject(u"Beta");
    CGTTask* first = Add(beta->GetSummary(), u"Twin");
    CGTTask* second = Add(beta->GetSummary(), u"Twin");
    CGTReportTaskBase& report = TaskReport(2, {beta});
    Columns(report).SetSortColumn(1);
    // Changing the direction does not turn ties around: second stays ahead of first both ways, so
    // a descending list is not simply the ascending one reversed.
    for (bool descending : {false, true}) {
        Columns(report).SetDescending(descending);
        report.BuildRows();
        const auto& rows = report.GetRows()[0].rows;
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].item->GetTask(), second) << descending;
        EXPECT_EQ(rows[1].item->GetTask(), first) << descending;
    }
}

TEST_F(TaskListReports, TablesPerProjectWithTitleHeaderAndCells)
{
    CGTProject* empty = AddProject(u"Empty");
    // Review is at 0 % and so is absent from report 8; its resources and deadline are for report 2
    // further down.
    m_resources.assigned[review] = {u"Ann", u"Bob"};
    review->SetHasDeadline(true);
    // Day 46370 is 2026-12-14, counted from 1899-12-30: 46023 is 2026-01-01, and 347 days follow.
    review->SetDeadline(46370);
    CGTReportTaskBase& report = TaskReport(8, {alpha, empty});
    Param<IGTRParamProjects>(report, kGTRParamProjects)->Add(alpha->GetID() + 100000);
    Columns(report).SetSortColumn(1);

    INBRReportStoreManager& store = *m_manager.GetReportStore();
    store.Clear();
    report.Generate(store);
    // A dead id gives no table; a project without passing tasks keeps title and header.
    ASSERT_EQ(store.GetRoot()->GetCount(), 2);
    INBRTable& table = *store.GetRoot()->GetAt(0)->AsTable();
    EXPECT_EQ(table.GetCellSpacing(), 2);
    ASSERT_EQ(table.GetRowCount(), 4);
    INBRTableCell& title = *table.GetRow(0)->GetCell(0);
    EXPECT_EQ(title.GetText(), u"  Alpha");
    EXPECT_TRUE(title.GetFirstText()->GetBold());
    EXPECT_EQ(title.GetColSpan(), 10);
    INBRTableRow& header = *table.GetRow(1);
    ASSERT_EQ(header.GetCellCount(), 10);
    EXPECT_EQ(header.GetCell(1)->GetText(), u"Name");
    EXPECT_TRUE(header.GetCell(1)->GetFirstText()->GetBold());
    EXPECT_FALSE(header.GetCell(2)->GetFirstText()->GetBold());
    EXPECT_EQ(header.GetCell(9)->GetText(), u"Resource Name");
    EXPECT_EQ(header.GetCell(4)->GetWidth(), 90);
    EXPECT_EQ(header.GetCell(4)->GetAlign(), 2);

    INBRTableRow& phase = *table.GetRow(2);
    EXPECT_TRUE(phase.GetCell(1)->GetFirstText()->GetBold());
    // After a leading blank, the group ##SPACE## ##SPACE## stands once for level 0 and twice for
    // level 1, as in the Roof row below.
    EXPECT_EQ(phase.GetCell(1)->GetText(), u" ##SPACE## ##SPACE##Build ");
    EXPECT_EQ(phase.GetCell(6)->GetText(), u"--");
    INBRTableRow& child = *table.GetRow(3);
    EXPECT_FALSE(child.GetCell(1)->GetFirstText()->GetBold());
    // Numbers count the listed rows, not the project's tasks: Roof is third in the tree but second
    // here.
    EXPECT_EQ(child.GetCell(0)->GetText(), u"2");
    EXPECT_EQ(child.GetCell(1)->GetText(), u" ##SPACE## ##SPACE####SPACE## ##SPACE##Roof ");
    EXPECT_EQ(child.GetCell(5)->GetFirstText()->GetValue().GetNumber(), 50.0);
    EXPECT_EQ(child.GetCell(0)->GetAlign(), 0);
    EXPECT_EQ(child.GetCell(1)->GetAlign(), 1);
    EXPECT_EQ(child.GetCell(9)->GetWidth(), 200);

    INBRTable& second = *store.GetRoot()->GetAt(1)->AsTable();
    EXPECT_EQ(second.GetRowCount(), 2);
    EXPECT_EQ(second.GetRow(0)->GetCell(0)->GetText(), u"  Empty");

    // Only "Name" shown: titles span one column; resources and deadlines read through.
    CGTReportTaskBase& all = TaskReport(2, {alpha});
    // Hidden columns give no cells, so the indexes close up: cell 1 is column 6 and cell 2 is
    // column 9.
    for (int i = 0; i < 10; ++i)
        Columns(all).GetAt(i)->SetShown(i == 1 || i == 6 || i == 9);
    store.Clear();
    all.Generate(store);
    INBRTable& narrow = *store.GetRoot()->GetAt(0)->AsTable();
    EXPECT_EQ(narrow.GetRow(0)->GetCell(0)->GetColSpan(), 3);
    // Two rows for title and header, then Build and its three children.
    INBRTableRow& reviewRow = *narrow.GetRow(2 + 4);
    EXPECT_EQ(reviewRow.GetCell(0)->GetText(), u" ##SPACE## ##SPACE##Review ");
    EXPECT_EQ(reviewRow.GetCell(1)->GetText(), u"2026-12-14");
    EXPECT_EQ(reviewRow.GetCell(2)->GetText(), u" Ann; Bob ");
}

// Duration, start and finish show the schedule, not what was entered: a phase spans its
// children, and a linked task starts where its link puts it (and sorts there).
TEST_F(TaskListReports, CellsAndSortingFollowTheSchedule)
{
    CGTProject* beta = AddProject(u"Beta");
    CGTTask* phase = Add(beta->GetSummary(), u"Phase");
    CGTTask* first = Add(phase, u"First");
    CGTTask* second = Add(phase, u"Second");
    first->SetDuration(2.0, GTDurationDays);
    model.Manager<CGTLinkManager>(kGTClassLinkManager).AddLink(first, second, GTLinkFinishStart, 0.0, GTDurationDays, false);
    // Both guards demand that scheduled and entered values differ; if they were equal, the cell
    // checks below would pass whichever of them the report used.
    ASSERT_GT(second->GetDesignStart(), second->GetStart());
    ASSERT_NE(phase->GetDesignDurationInUnit(), phase->GetDurationInUnit());

    CGTReportTaskBase& report = TaskReport(2, {beta});
    Columns(report).SetSortColumn(3);
    Columns(report).SetDescending(true);
    report.BuildRows();
    EXPECT_EQ(Names(report), "Phase .Second .First");

    INBRReportStoreManager& store = *m_manager.GetReportStore();
    store.Clear();
    report.Generate(store);
    INBRTable& table = *store.GetRoot()->GetAt(0)->AsTable();
    ASSERT_EQ(table.GetRowCount(), 5);
    // Sorting puts Second above First, so row 2 is Phase and row 3 is Second.
    auto value = [&](int row, int column) { return table.GetRow(row)->GetCell(column)->GetFirstText()->GetValue(); };
    EXPECT_DOUBLE_EQ(value(2, 2).GetNumber(), phase->GetDesignDurationInUnit());
    EXPECT_DOUBLE_EQ(value(3, 3).GetDate(), second->GetDesignStart());
    EXPECT_DOUBLE_EQ(value(3, 4).GetDate(), second->GetDesignFinish());
}

} // namespace
} // namespace qn::test
