// Report 16, "Overallocated resources": the workers booked beyond full time in the date period
// and the tasks of those spans.

#include "reports/GTReportResOverload.h"
#include "tests/reports/ResourceReportFixture.h"

#include <gtest/gtest.h>

namespace qn::test {
namespace {

// Gives three workers booked spans that differ in one respect each: Ann has spans above full time,
// Bob is exactly at it, and Dan is above it but later than the default period. The tests then
// change the period, the columns or the loads and read the generated table as text rows.
class Overallocated : public ResourceReports {
protected:
    Overallocated() : report(*dynamic_cast<CGTReportResOverload*>(m_manager.GetReport(16)))
    {
        // A span holds start, finish, total units and the units of each task. The totals match
        // their tasks: 1.0 + 0.5 = 1.5 and 0.8 + 1.2 = 2.0. The task build is in two spans with
        // different units, which lets a test see which of them is printed.
        m_resources.loads[kAnn] = {
            {kSunday + 1, kSunday + 2, 1.5, {{design, 1.0}, {build, 0.5}}},
            {kSunday + 2, kSunday + 3, 1.0, {{pack, 1.0}}}, // full time is not overallocated
            {kSunday + 3, kSunday + 4, 2.0, {{build, 0.8}, {test, 1.2}}},
        };
        // Four days at exactly 1.0, so Bob must stay out of the report although his span lies
        // inside the period.
        m_resources.loads[kBob] = {{kSunday + 1, kSunday + 5, 1.0, {{design, 1.0}}}};
        m_resources.loads[kDan] = {{kSunday + 20, kSunday + 21, 1.5, {{ship, 1.5}}}}; // after the period
        SetPeriod(report, kSunday + 1, kSunday + 13);
        columns = Param<IGTRParamColums>(report, kGTRParamColumns);
    }
    // Formats the dates through the fixture's own format manager, so the expected rows hold
    // whatever date format is set.
    std::string Row(CGTTask* task, const char* units, const char* project) const
    {
        return Utf16ToUtf8(task->GetName()) + "|" + Utf16ToUtf8(m_formats->FormatDate(task->GetDesignStart())) + "|"
               + Utf16ToUtf8(m_formats->FormatDate(task->GetDesignFinish())) + "|" + units + "|" + project;
    }
    // A function that returns a value cannot use the ASSERT macros, so a wrong table count is
    // recorded with EXPECT and an empty list is returned instead of reading tables[0].
    std::vector<std::string> Generated()
    {
        const std::vector<INBRTable*> tables = Generate(report);
        EXPECT_EQ(tables.size(), 1u);
        return tables.empty() ? std::vector<std::string>() : Rows(*tables[0]);
    }

    CGTReportResOverload& report;
    IGTRParamColums* columns = nullptr;
};

TEST_F(Overallocated, ListsTheTasksOfOverallocatedSpansOnceInFirstSeenOrder)
{
    const std::vector<std::string> expected = {
        "Name|Start|Finish|Units|Project Name",
        "Ann",
        Row(design, "100.0 %", "Alpha"),
        Row(build, "50.0 %", "Alpha"), // the units of the earlier span
        Row(test, "120.0 %", "Beta"),
    };
    EXPECT_EQ(Generated(), expected);
    // Row 0 is the header, row 1 Ann's title across the five columns, and row 2 her first task,
    // design.
    INBRTable& table = *Generate(report)[0];
    INBRTableCell& title = *table.GetRow(1)->GetCell(0);
    EXPECT_EQ(title.GetColSpan(), 5);
    EXPECT_EQ(title.GetFirstText()->GetColor(), 255);
    EXPECT_EQ(table.GetRow(2)->GetCell(0)->GetFirstText()->GetColor(), -1);
    EXPECT_EQ(Widths(*table.GetRow(2)), (std::vector<int>{220, 90, 90, 70, 220}));
    EXPECT_EQ(table.GetRow(2)->GetCell(1)->GetAlign(), 2);
    EXPECT_EQ(table.GetRow(2)->GetCell(3)->GetAlign(), 0);
    EXPECT_EQ(table.GetRow(0)->GetCell(4)->GetAlign(), 2);
}

TEST_F(Overallocated, DatePeriodDecidesWhichSpansCount)
{
    // Both ends of the period are inclusive. In the first case Ann's span from day 1 to day 2
    // touches the start at day 2, giving the header, Ann, design and build: 2 + 2 rows. A result
    // of 1 is the header alone, and 3 is the header, Dan and ship.
    struct Case {
        const char* name;
        double start, finish;
        size_t rows;
    } const cases[] = {
        {"a span ending on the period's start counts", kSunday + 2, kSunday + 2.5, 2 + 2},
        {"a span starting on the period's finish counts", kSunday - 5, kSunday + 1, 2 + 2},
        {"only the full-time span", kSunday + 2.2, kSunday + 2.8, 1},
        {"after everything", kSunday + 30, kSunday + 40, 1},
        {"Dan's span alone", kSunday + 20, kSunday + 20.5, 3},
    };
    for (const Case& c : cases) {
        SetPeriod(report, c.start, c.finish);
        const std::vector<std::string> rows = Generated();
        EXPECT_EQ(rows.size(), c.rows) << c.name;
    }
    // The row count does not tell whose rows they are, so the last case is generated again to
    // check the name.
    SetPeriod(report, kSunday + 20, kSunday + 20.5);
    EXPECT_EQ(Generated()[1], "Dan");
}

TEST_F(Overallocated, SortsByTheChosenColumn)
{
    // The rows being sorted are design 1.0, build 0.5 and test 1.2, the first two in Alpha and
    // test in Beta. Descending by project therefore puts test first and leaves design and build
    // equal, and they come out in reverse of their first-seen order.
    struct Case {
        const char* name;
        int column;
        bool descending;
        std::vector<CGTTask*> order;
    } const cases[] = {
        {"units descending", CGTReportResOverload::kUnits, true, {test, design, build}},
        {"units ascending", CGTReportResOverload::kUnits, false, {build, design, test}},
        {"name ascending", CGTReportResOverload::kName, false, {build, design, test}},
        {"project descending: equal rows go before earlier ones", CGTReportResOverload::kProject, true, {test, build, design}},
    };
    for (const Case& c : cases) {
        columns->SetSortColumn(c.column);
        columns->SetDescending(c.descending);
        const std::vector<std::string> rows = Generated();
        // Must stop the test here, since the loop below reads up to rows[4].
        ASSERT_EQ(rows.size(), 5u) << c.name;
        // Rows 0 and 1 are the header and Ann's title, so the tasks begin at row 2. The text
        // before the first bar is the name column.
        for (size_t i = 0; i < c.order.size(); ++i)
            EXPECT_EQ(rows[2 + i].substr(0, rows[2 + i].find('|')), Utf16ToUtf8(c.order[i]->GetName())) << c.name;
    }
}

TEST_F(Overallocated, HiddenColumnsLeaveNoCellsAndTheSortHeaderStaysBold)
{
    // The sort column is set by its enumerator, not by its visible position. With the name hidden,
    // Units moves from cell 3 to cell 2, so the bold header is expected there, and the worker's
    // title spans four columns instead of five.
    columns->GetAt(CGTReportResOverload::kName)->SetShown(false);
    columns->SetSortColumn(CGTReportResOverload::kUnits);
    INBRTable& table = *Generate(report)[0];
    EXPECT_EQ(Rows(table)[0], "Start|Finish|Units|Project Name");
    EXPECT_TRUE(table.GetRow(0)->GetCell(2)->GetFirstText()->GetBold());
    EXPECT_FALSE(table.GetRow(0)->GetCell(3)->GetFirstText()->GetBold());
    EXPECT_EQ(table.GetRow(1)->GetCell(0)->GetColSpan(), 4);
    EXPECT_EQ(table.GetRow(2)->GetCellCount(), 4);
}

TEST_F(Overallocated, NobodyOverallocatedLeavesTheHeaderOnly)
{
    // With no loads there is no title row either, so one header row is left.
    m_resources.loads.clear();
    EXPECT_EQ(Generated(), std::vector<std::string>{"Name|Start|Finish|Units|Project Name"});
    EXPECT_EQ(report.GetParamKinds(), (std::vector<int>{kGTRParamDatePeriod, kGTRParamColumns}));
}

} // namespace
} // namespace qn::test
