// Report 13, "Project overview": one form-like sheet per chosen project.

#include "model/GTModelKernel.h"
#include "kernel/QNKernelProperty.h"
#include "reports/GTReportOverviewPrj.h"
#include "tests/reports/ResourceReportFixture.h"

#include <gtest/gtest.h>

namespace qn::test {
namespace {

// Sets up Alpha so that each count on the sheet has its own source: tasks in different stages of
// completion, one milestone, base costs, and resources of both kinds assigned out of name order.
class ProjectOverview : public ResourceReports {
protected:
    ProjectOverview() : report(*dynamic_cast<CGTReportOverviewPrj*>(&Report(13, {alpha})))
    {
        // These values sit on both sides of the limit for a completed task. With plan left
        // untouched, the four counted tasks split into one not started (plan), two in progress
        // (design and build) and one completed (pack).
        design->SetComplete(0.4);
        build->SetComplete(0.999);
        pack->SetComplete(0.9999995);
        plan = AddTask(alpha->GetSummary(), u"Plan", kSunday + 1, 1);
        CGTTask* go = AddTask(alpha->GetSummary(), u"Go", kSunday + 12, 0);
        // As a milestone, Go is left out of the total of 4 but is the fifth task of the first
        // level.
        go->SetMilestone(true);
        design->SetBaseCost(100);
        pack->SetBaseCost(50);
        // Bob comes before Ann, and Ann is assigned twice, so the sheet has to sort by name and
        // drop the repeat. That leaves the workers Ann, Bob and Dan and the material Cement, four
        // resources in total.
        Assign(kBob, design, 100, 0, 0, 0);
        Assign(kAnn, build, 100, 0, 0, 0);
        Assign(kAnn, design, 100, 0, 0, 0);
        Assign(kDan, pack, 100, 0, 0, 0);
        Assign(kCement, pack, 3, 0, 0, 0);
    }
    std::vector<std::string> Sheet(size_t index = 0)
    {
        const std::vector<INBRTable*> tables = Generate(report);
        EXPECT_GT(tables.size(), index);
        return tables.size() > index ? Rows(*tables[index]) : std::vector<std::string>();
    }

    CGTReportOverviewPrj& report;
    CGTTask* plan = nullptr;
};

TEST_F(ProjectOverview, SheetListsNamesCountsAndResources)
{
    const std::vector<std::string> rows = Sheet();
    // The cases below index rows up to 24, so a shorter sheet must end the test here.
    ASSERT_EQ(rows.size(), 25u);
    struct Case {
        size_t row;
        std::string text;
    } const cases[] = {
        {0, "Alpha"},
        {1, ""},
        {2, "Author||Company"},
        {3, "--||--"},
        {8, "Inserted projects"},
        {9, "--"},
        {11, "Costs"},
        {14, "Tasks Status||Resources Status"},
        // Milestones are counted only on the first level; 0.999 is in progress, 0.9999995 done.
        {15, "Total|4||Total|4"},
        {16, "Not yet started|1||Worker|3"},
        {17, "In progress|2||Material|1"},
        {18, "Completed|1||"},
        {19, "First level|5||"},
        {20, ""},
        {21, "Resources (workers)||Resources (materials)"},
        // Each resource once, by name.
        {22, "Ann||Cement"},
        {23, "Bob||"},
        {24, "Dan||"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rows[c.row], c.text) << c.row;
    // The base cost is the sum set in the fixture, 100 for design and 50 for pack. The cost is
    // read from the summary task, so the check does not depend on how it is worked out.
    EXPECT_EQ(rows[12], "Cost|" + Cost(alpha->GetSummary()->GetCost()) + "||Base Cost|" + Cost(150));
}

TEST_F(ProjectOverview, CellsSpanTheGridAroundTheSpacer)
{
    INBRTable& sheet = *Generate(report)[0];
    EXPECT_EQ(sheet.GetCellSpacing(), 0);
    INBRTableCell& title = *sheet.GetRow(0)->GetCell(0);
    EXPECT_EQ(title.GetColSpan(), 5);
    EXPECT_EQ(title.GetWidth(), 660);
    EXPECT_EQ(title.GetAlign(), 2);
    EXPECT_TRUE(title.GetFirstText()->GetBold());
    // The grid has five columns, 200 + 120 + 20 + 200 + 120 = 660. A cell of 320 covers a 200 and
    // a 120 column, and the 20 between the halves is the empty spacer.
    EXPECT_EQ(Widths(*sheet.GetRow(2)), (std::vector<int>{320, 20, 320}));
    EXPECT_EQ(Widths(*sheet.GetRow(5)), (std::vector<int>{200, 120, 20, 200, 120}));
    EXPECT_EQ(sheet.GetRow(5)->GetCell(1)->GetAlign(), 0);
    EXPECT_EQ(sheet.GetRow(2)->GetCell(1)->GetText(), u"");
}

TEST_F(ProjectOverview, NoResourcesGiveOneRowOfDashes)
{
    m_resources.assignments.clear();
    const std::vector<std::string> rows = Sheet();
    EXPECT_EQ(rows.back(), "--||--");
    EXPECT_EQ(rows[rows.size() - 2], "Resources (workers)||Resources (materials)");
}

TEST_F(ProjectOverview, AuthorAndCompanyAreShown)
{
    alpha->SetAuthor(u"Ada");
    alpha->SetCompany(u"Acme");
    EXPECT_EQ(Sheet()[3], "Ada||Acme");
}

TEST_F(ProjectOverview, TwoProjectsGiveTwoSheetsEachWithItsSeparator)
{
    // Beta joins the alpha chosen in the constructor. Each sheet is followed by its separator, so
    // the sheets are at 0 and 2 and the separators at 1 and 3.
    Param<IGTRParamProjects>(report, kGTRParamProjects)->Add(beta->GetID());
    const std::vector<INBRTable*> tables = Generate(report);
    ASSERT_EQ(tables.size(), 4u);
    EXPECT_EQ(Rows(*tables[0])[0], "Alpha");
    EXPECT_EQ(Rows(*tables[2])[0], "Beta");
    for (INBRTable* separator : {tables[1], tables[3]}) {
        EXPECT_EQ(separator->GetBorder(), 0);
        EXPECT_EQ(Rows(*separator), std::vector<std::string>{""});
    }
}

TEST_F(ProjectOverview, HoursPerDayBelowOneCountsAsEight)
{
    // Taken before the property is changed. It must equal the text for a setting of 0, which shows
    // that both are worked out with eight hours.
    const std::string eight = Sheet()[6];
    GTGetKernelProperty(model.kernel.get())->SetInt(kGTPropHoursPerDay, 0);
    EXPECT_EQ(report.GetHoursPerDay(), 8);
    EXPECT_EQ(Sheet()[6], eight);
    // A division by zero hours would print as infinity.
    EXPECT_EQ(eight.find("inf"), std::string::npos) << eight;
    GTGetKernelProperty(model.kernel.get())->SetInt(kGTPropHoursPerDay, 6);
    EXPECT_EQ(report.GetHoursPerDay(), 6);
    const CGTReportOverviewPrj::OverviewDates dates = report.GatherDates(*alpha);
    // Ten days of 8 hours are 80 hours, which makes 80 / 6, about 13.33 days of six hours.
    EXPECT_NEAR(dates.workingDays, 10 * 8.0 / 6.0, 1e-9) << "ten days of eight hours are days of six";
}

TEST_F(ProjectOverview, TotalDurationIsTheProjectsWorkingSpanNotItsTasksSum)
{
    // Monday 5 to Friday 16 January: ten working days, though the tasks sum to thirteen
    // (the summary's own duration, which weights its completion).
    const std::vector<std::string> rows = Sheet();
    ASSERT_GT(rows.size(), 6u);
    EXPECT_NE(rows[6].find("Total duration / Days complete|10.0 d / "), std::string::npos) << rows[6];
    const CGTReportOverviewPrj::OverviewDates dates = report.GatherDates(*alpha);
    // The days done are the ten-day span times the summary's completion, so a half-complete
    // project would show 5.
    EXPECT_NEAR(dates.daysDone, 10.0 * alpha->GetSummary()->GetComplete(), 1e-9);
}

} // namespace
} // namespace qn::test
