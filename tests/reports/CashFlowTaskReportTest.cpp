// Report 12, "Cash flow on tasks": cost and base cost of projects and tasks per period.

#include "reports/GTReportCostPeriod.h"
#include "tests/reports/ResourceReportFixture.h"

#include <gtest/gtest.h>

namespace qn::test {
namespace {

class CashFlowOnTasks : public ResourceReports {
protected:
    // The report is a reference and has to be bound in the initializer list. The level parameter
    // is fetched last, since it comes from the finished report.
    CashFlowOnTasks() : report(*dynamic_cast<CGTReportCostPeriod*>(&Report(12, {alpha})))
    {
        // Phases and projects sum the tasks below them.
        m_resources.taskCosts[design] = {kSunday + 1, kSunday + 6, 100, 10};
        // Each entry holds start, finish, cost per day and base cost per day, with the finish not
        // counted. Here that is 5 days at -10, or -50.
        m_resources.taskCosts[build] = {kSunday + 8, kSunday + 13, -10, 0}; // a credit
        m_resources.taskCosts[ship] = {kSunday + 8, kSunday + 10, 1000, 1000}; // never asked: a phase
        m_resources.taskCosts[pack] = {kSunday + 8, kSunday + 10, 100, 0};
        m_resources.taskCosts[test] = {kSunday + 1, kSunday + 3, -50, 0};
        // These 14 days come out as two periods, so design falls in the first and build, ship and
        // pack in the second.
        SetPeriod(report, kSunday, kSunday + 13, 1);
        level = Param<IGTRParamLevelTasks>(report, kGTRParamLevelTasks);
    }
    // Without a table this returns no rows after the failed check, instead of reaching into an
    // empty vector.
    std::vector<std::string> Generated()
    {
        const std::vector<INBRTable*> tables = Generate(report);
        EXPECT_EQ(tables.size(), 1u);
        return tables.empty() ? std::vector<std::string>() : Rows(*tables[0]);
    }
    // A row's money cells after its name: amounts, blank for 0.
    std::string Money(std::initializer_list<double> amounts) const
    {
        std::string text;
        // The test is for amounts above 0, so a credit turns blank just like a zero.
        for (double a : amounts)
            text += "|" + (a > 0 ? Cost(a) : std::string(" "));
        return text;
    }

    CGTReportCostPeriod& report;
    IGTRParamLevelTasks* level = nullptr;
};

TEST_F(CashFlowOnTasks, LevelChoosesTheTaskRowsUnderEachProject)
{
    const std::string indent = "##SPACE## ##SPACE##";
    // Design gives 5 days of 100 and 10, so 500 and 50. The second period is Build's -50 plus
    // Pack's 200, so 150, and the last pair adds both periods to 650 and 50.
    const std::string alphaRow = "Alpha" + Money({500, 50, 150, 0, 650, 50});
    const std::string designRow = indent + "Design" + Money({500, 50, 0, 0, 500, 50});
    const std::string buildRow = indent + "Build" + Money({0, 0, 0, 0, 0, 0}); // negative amounts are blank
    // Ship shows Pack's 2 days of 100. Its own entry of 1000 a day would give 2000 if the report
    // asked for the phase itself.
    const std::string shipRow = indent + "Ship" + Money({0, 0, 200, 0, 200, 0});
    const std::string packRow = indent + indent + "Pack" + Money({0, 0, 200, 0, 200, 0});
    // Level 0 leaves the project row alone and not bold. The tasks end at the second level, so
    // level 4 adds nothing to level 2.
    struct Case {
        int level;
        std::vector<std::string> rows;
        bool boldProject;
    } const cases[] = {
        {0, {alphaRow}, false},
        {1, {alphaRow, designRow, buildRow, shipRow}, true},
        {2, {alphaRow, designRow, buildRow, shipRow, packRow}, true},
        {4, {alphaRow, designRow, buildRow, shipRow, packRow}, true},
    };
    for (const Case& c : cases) {
        level->SetLevel(c.level);
        INBRTable& table = *Generate(report)[0];
        std::vector<std::string> rows = Rows(table);
        // The three extra rows are the two header rows and the total, which the next line strips
        // off.
        ASSERT_EQ(rows.size(), c.rows.size() + 3) << c.level;
        EXPECT_EQ(std::vector<std::string>(rows.begin() + 2, rows.end() - 1), c.rows) << c.level;
        // The total row writes a zero amount out, where the rows above leave it blank.
        EXPECT_EQ(rows.back(), "Total|" + Cost(500) + "|" + Cost(50) + "|" + Cost(150) + "|" + Cost(0) + "|"
                                   + Cost(650) + "|" + Cost(50))
            << c.level;
        EXPECT_EQ(table.GetRow(2)->GetCell(0)->GetFirstText()->GetBold(), c.boldProject) << c.level;
        if (c.level == 1) {
            // Rows 0 and 1 are headers and row 2 is Alpha, so Design is row 3 and Ship row 5. Cell
            // 5 is the first after the name and two pairs of period amounts.
            EXPECT_TRUE(table.GetRow(5)->GetCell(1)->GetFirstText()->GetBold()); // the phase
            EXPECT_FALSE(table.GetRow(3)->GetCell(1)->GetFirstText()->GetBold());
            EXPECT_TRUE(table.GetRow(3)->GetCell(5)->GetFirstText()->GetBold()); // the row's own sums
        }
    }
}

TEST_F(CashFlowOnTasks, HeaderRowsNameThePeriodsAndTheirTwoAmounts)
{
    const std::vector<std::string> rows = Generated();
    const auto& periods = report.GetPeriods();
    ASSERT_EQ(periods.size(), 2u);
    EXPECT_EQ(rows[0], " |" + Utf16ToUtf8(periods[0].label) + "|" + Utf16ToUtf8(periods[1].label) + "|All period");
    // The first header cell spans both rows, so this row has no name cell and starts with an
    // amount.
    EXPECT_EQ(rows[1], "Cost|Base Cost|Cost|Base Cost|Cost|Base Cost");
    INBRTable& table = *Generate(report)[0];
    EXPECT_EQ(table.GetRow(0)->GetCell(0)->GetRowSpan(), 2);
    EXPECT_EQ(table.GetRow(0)->GetCell(1)->GetColSpan(), 2);
    EXPECT_EQ(table.GetRow(0)->GetCell(3)->GetColSpan(), 2);
    // A caption is as wide as the two money columns of 80 below it.
    EXPECT_EQ(table.GetRow(0)->GetCell(1)->GetWidth(), 160);
}

TEST_F(CashFlowOnTasks, OnlyProjectRowsFeedTheTotalsAndNegativeTotalsAreShown)
{
    Param<IGTRParamProjects>(report, kGTRParamProjects)->Add(beta->GetID());
    level->SetLevel(4);
    const std::vector<std::string> rows = Generated();
    // The last three rows are Beta, its one task and the total. The task's 2 days of -50 make
    // -100, which is blank here.
    EXPECT_EQ(rows[rows.size() - 3], "Beta" + Money({0, 0, 0, 0, 0, 0}));
    // Beta's credit of 100 enters the total once, through Beta's row.
    EXPECT_EQ(rows.back(), "Total|" + Cost(400) + "|" + Cost(50) + "|" + Cost(150) + "|" + Cost(0) + "|"
                               + Cost(550) + "|" + Cost(50));
}

// Widths scale from 96 dpi: at 120 dpi, 80 becomes 80 * 120 / 96 = 100 and 300 becomes 375.
TEST_F(CashFlowOnTasks, ColumnWidthsFollowTheScreenResolution)
{
    level->SetLevel(1);
    struct Case {
        int dpi;
        int money;
        int name;
    } const cases[] = {{96, 80, 300}, {120, 100, 375}, {144, 120, 450}};
    for (const Case& c : cases) {
        m_manager.SetScreenDpi(c.dpi);
        INBRTable& table = *Generate(report)[0];
        EXPECT_EQ(report.GetColumnWidth(), c.money) << c.dpi;
        EXPECT_EQ(Widths(*table.GetRow(1)), std::vector<int>(6, c.money)) << c.dpi;
        EXPECT_EQ(Widths(*table.GetRow(2)), (std::vector<int>{c.name, c.money, c.money, c.money, c.money, c.money, c.money}))
            << c.dpi;
        EXPECT_EQ(Widths(*table.GetRow(3))[0], c.name) << c.dpi;
        // The total row's first cell takes the money width, unlike the project and task rows,
        // whose first cell takes the name width.
        EXPECT_EQ(Widths(*table.GetRow(table.GetRowCount() - 1))[0], c.money) << c.dpi;
    }
}

// A reversed range yields no periods, so the name is followed by the whole-period pair alone,
// blank for Alpha and written as zeros in the total. The level stays unset, which leaves out the
// task rows.
TEST_F(CashFlowOnTasks, AFinishBeforeTheStartLeavesOnlyTheWholePeriodPair)
{
    SetPeriod(report, kSunday + 13, kSunday, 1);
    const std::vector<std::string> rows = Generated();
    EXPECT_EQ(rows, (std::vector<std::string>{" |All period", "Cost|Base Cost", "Alpha| | ",
                                              "Total|" + Cost(0) + "|" + Cost(0)}));
}

TEST_F(CashFlowOnTasks, AsksForPeriodIntervalLevelAndProjects)
{
    // The comparison covers the order of the parameters as well as their kinds.
    EXPECT_EQ(report.GetParamKinds(),
              (std::vector<int>{kGTRParamDatePeriod, kGTRParamTimeInterval, kGTRParamLevelTasks, kGTRParamProjects}));
    EXPECT_TRUE(report.GetColumnSetup().empty());
}

} // namespace
} // namespace qn::test
