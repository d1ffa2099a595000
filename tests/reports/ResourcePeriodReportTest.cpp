// Reports 14 (work per period) and 15 (cost per period) on the resource-by-period frame.

#include "reports/GTReportBaseResTask.h"
#include "reports/NBROutputRTF.h"
#include "tests/reports/ResourceReportFixture.h"

#include <gtest/gtest.h>

namespace qn::test {
namespace {

class ResourcePeriods : public ResourceReports {
protected:
    ResourcePeriods()
    {
        // Spans end at midnight after the last working day: day 1 to day 6 is Monday to Friday,
        // five days, giving 40 hours and a cost of 500.
        Assign(kAnn, design, 100, kSunday + 1, kSunday + 6, 100);
        Assign(kAnn, build, 100, kSunday + 8, kSunday + 13, 100);
        // The 50 here is only the use; the hours still run at 8 a day, so Bob gets 2 * 8 = 16
        // hours on Design and 3 * 8 = 24 on Test.
        Assign(kBob, design, 50, kSunday + 1, kSunday + 3, 50);
        Assign(kBob, test, 100, kSunday + 1, kSunday + 4, 50);
        // The zero work rate leaves the material with cost alone, 3 * 30 = 90.
        Assign(kCement, pack, 3, kSunday + 8, kSunday + 11, 30, 0.0);
        Assign(kDan, ship, 100, kSunday + 8, kSunday + 8, 0); // a phase: never a task row
        // Tuesday of week 1 only, so week 2 must stay unmarked.
        m_resources.overloads.push_back({kAnn, {kSunday + 2, kSunday + 3}});
    }
    IGTReport& Weekly(IGTReport& report)
    {
        // The finish is the second Saturday and counts as a whole day, so the span is 14 days or
        // two full weeks.
        SetPeriod(report, kSunday, kSunday + 13, 1);
        return report;
    }
    static std::string Hours(const char* h) { return std::string(h) + " h"; }
};

TEST_F(ResourcePeriods, CombinedWorkTableListsEveryWorkerAndTotalsTheResourceRows)
{
    const std::vector<INBRTable*> tables = Generate(Weekly(Combined(14)));
    ASSERT_EQ(tables.size(), 1u);
    // The periods are read after generating, from the same report object, so the expected header
    // uses the labels the report itself built.
    auto* report = dynamic_cast<CGTReportBaseResTask*>(m_manager.GetReport(14));
    ASSERT_EQ(report->GetPeriods().size(), 2u);
    const std::string week1 = Utf16ToUtf8(report->GetPeriods()[0].label);
    const std::string week2 = Utf16ToUtf8(report->GetPeriods()[1].label);
    // Total adds the resource rows alone: 40 + 40 = 80 in week 1. Adding the task rows as well
    // would count the same hours twice. Blank cells hold a single space.
    const std::vector<std::string> expected = {
        " |" + week1 + "|" + week2 + "|All period",
        "Ann|40.0 h|40.0 h|80.0 h",
        "##SPACE## ##SPACE##Design|40.0 h| |40.0 h",
        "##SPACE## ##SPACE##Build| |40.0 h|40.0 h",
        "Bob|40.0 h| |40.0 h",
        "##SPACE## ##SPACE##Design|16.0 h| |16.0 h",
        "##SPACE## ##SPACE##Test|24.0 h| |24.0 h",
        "Dan| | | ", // a worker whose only task is a phase keeps his row
        "Total|80.0 h|40.0 h|120.0 h",
    };
    EXPECT_EQ(Rows(*tables[0]), expected);
    // The material has no block in the work report.
}

TEST_F(ResourcePeriods, DividedByProjectsGivesTitleAndFrameForEachWithItsOwnResources)
{
    // Two projects give four tables in the order title, frame, title, frame, so the frames sit at
    // indexes 1 and 3.
    const std::vector<INBRTable*> tables = Generate(Weekly(Report(14, {alpha, beta})));
    ASSERT_EQ(tables.size(), 4u);
    EXPECT_EQ(Rows(*tables[0]), std::vector<std::string>{" Alpha"});
    EXPECT_EQ(tables[0]->GetBorder(), 0);
    EXPECT_TRUE(tables[0]->GetRow(0)->GetCell(0)->GetFirstText()->GetBold());
    const std::vector<std::string> alphaRows = Rows(*tables[1]);
    // Header, Ann with two tasks, Bob with one, Dan without any, and the total make eight rows.
    ASSERT_EQ(alphaRows.size(), 8u);
    EXPECT_EQ(alphaRows[1], "Ann|40.0 h|40.0 h|80.0 h");
    EXPECT_EQ(alphaRows[4], "Bob|16.0 h| |16.0 h"); // Beta's work stays out of Alpha
    EXPECT_EQ(alphaRows[5], "##SPACE## ##SPACE##Design|16.0 h| |16.0 h");
    EXPECT_EQ(alphaRows[6].substr(0, 4), "Dan|");
    EXPECT_EQ(Rows(*tables[2]), std::vector<std::string>{" Beta"});
    const std::vector<std::string> betaRows = Rows(*tables[3]);
    // The header row is compared with itself, leaving the period labels out of this check. Ann and
    // Dan must be missing, as they have no assignment in Beta.
    EXPECT_EQ(betaRows, (std::vector<std::string>{betaRows[0], "Bob|24.0 h| |24.0 h",
                                                   "##SPACE## ##SPACE##Test|24.0 h| |24.0 h", "Total|24.0 h| |24.0 h"}));
}

// By days over a quarter the period reports hold hundreds of columns: as RTF each table is a
// page wide, its first column (the row headings) repeated in front of its share of the
// periods, and its heading rows marked to repeat on every page.
TEST_F(ResourcePeriods, RtfTablesByDaysAreAPageWideAndRepeatTheirRowHeadings)
{
    // In twips, 1440 to the inch: 16838 - 2880 = 13958 is the furthest right a cell may end.
    constexpr int64_t kPrintable = 16838 - 2 * 1440; // A4 turned, one-inch margins
    for (const int id : {12, 14, 15}) {
        SCOPED_TRACE("report " + std::to_string(id));
        IGTReport& report = Report(id, {alpha});
        // The finish day is included, so an offset of 90 gives 91 columns.
        SetPeriod(report, kSunday, kSunday + 90, 0); // 91 days
        Generate(report);
        CNBROutputRTF writer;
        writer.SetPaper(CNBROutputRTF::kA4);
        const std::filesystem::path base = m_dir / ("period" + std::to_string(id));
        writer.SetFileName(Utf8ToUtf16(base.string()));
        ASSERT_TRUE(m_manager.GetReportStore()->Write(writer).ok());
        const std::string rtf = ReadFileBytes(INBROutput::PathOf(writer.GetFileName(), u".rtf"));
        ASSERT_NE(rtf.find("\\landscape"), std::string::npos);

        int headings = 0;
        int totals = 0;
        // Each piece runs from one row definition to the next, the last one to the end of the
        // document. The search starts at + 1 so that it does not find the same row again.
        for (size_t at = rtf.find("\\trowd"); at != std::string::npos;) {
            const size_t next = rtf.find("\\trowd", at + 1);
            const std::string row = rtf.substr(at, next == std::string::npos ? std::string::npos : next - at);
            // Cell edges are measured from the left and the last one closes the row, so its
            // number, six characters after the start of the control word, is the right edge of the
            // whole row.
            const size_t edge = row.rfind("\\cellx");
            ASSERT_NE(edge, std::string::npos);
            EXPECT_LE(std::stoll(row.substr(edge + 6)), kPrintable) << row.substr(0, 200);
            // The first row of every band is a heading row, the period labels bold above.
            headings += row.starts_with("\\trowd\\trhdr") ? 1 : 0;
            totals += row.find(" Total}") != std::string::npos ? 1 : 0;
            at = next;
        }
        // 91 day columns of at least 80 pixels: several bands, each with its total row and
        // its heading rows.
        EXPECT_GE(totals, 5);
        // Every band has one total row, so the totals count the bands. Report 12 has two heading
        // rows in each band, the others one.
        EXPECT_EQ(headings, totals * (id == 12 ? 2 : 1));
    }
}

TEST_F(ResourcePeriods, FrameTotalRowFollowsItsResources)
{
    const std::vector<INBRTable*> tables = Generate(Weekly(Report(14, {alpha})));
    ASSERT_EQ(tables.size(), 2u);
    // Only Alpha's work counts: 40 + 16 = 56 in week 1 and 40 in week 2, without Bob's 24 hours on
    // Test.
    EXPECT_EQ(Rows(*tables[1]).back(), "Total|56.0 h|40.0 h|96.0 h");
}

TEST_F(ResourcePeriods, OnlyOverallocatedResourceCellsAreRed)
{
    INBRTable& table = *Generate(Weekly(Combined(14)))[0];
    EXPECT_EQ(table.GetRow(1)->GetCell(1)->GetFirstText()->GetColor(), 255); // Ann, week 1
    EXPECT_EQ(table.GetRow(1)->GetCell(2)->GetFirstText()->GetColor(), -1);  // Ann, week 2
    // The whole period contains the overloaded Tuesday, so its cell is marked although week 2
    // alone is not. A colour of -1 means none was set.
    EXPECT_EQ(table.GetRow(1)->GetCell(3)->GetFirstText()->GetColor(), 255); // Ann, all period
    EXPECT_EQ(table.GetRow(2)->GetCell(1)->GetFirstText()->GetColor(), -1);  // her task row
    EXPECT_EQ(table.GetRow(4)->GetCell(1)->GetFirstText()->GetColor(), -1);  // Bob
}

TEST_F(ResourcePeriods, ResourceRowsAreBoldAndPeriodCellsTakeTheIntervalsWidth)
{
    struct Case {
        const char* name;
        int interval;
        int width;
        // The added 2 stands for the row heading column and the whole-period column. All 14 days
        // lie in January, so the month split yields one period.
        size_t columns;
    } const cases[] = {
        {"days", 0, 80, 14 + 2},
        {"weeks", 1, 170, 2 + 2},
        {"months", 2, 170, 1 + 2},
    };
    for (const Case& c : cases) {
        IGTReport& report = Combined(14);
        SetPeriod(report, kSunday, kSunday + 13, c.interval);
        INBRTable& table = *Generate(report)[0];
        const std::vector<int> resource = Widths(*table.GetRow(1));
        ASSERT_EQ(resource.size(), c.columns) << c.name;
        EXPECT_EQ(resource.front(), 300) << c.name;
        EXPECT_EQ(resource[1], c.width) << c.name;
        EXPECT_EQ(resource.back(), 70) << c.name;
        // The whole-period cell has a width of 70 in a resource row but none set in a task row.
        EXPECT_EQ(Widths(*table.GetRow(2)).back(), -1) << c.name;
        EXPECT_EQ(Widths(*table.GetRow(0))[1], c.width) << c.name;
        EXPECT_TRUE(table.GetRow(1)->GetCell(1)->GetFirstText()->GetBold()) << c.name;
        EXPECT_FALSE(table.GetRow(2)->GetCell(1)->GetFirstText()->GetBold()) << c.name;
        EXPECT_EQ(table.GetRow(1)->GetCell(1)->GetAlign(), 0) << c.name;
    }
}

TEST_F(ResourcePeriods, APeriodCoversItsLastDayWhole)
{
    // Daily periods: Ann's Saturday-morning work falls in Saturday's own period.
    m_resources.assignments.clear();
    // A quarter of a day at 8 hours a day is 2 hours. The work starts at 06:00 on the finish date,
    // so it would be lost if the last period ended at that day's midnight start.
    Assign(kAnn, design, 100, kSunday + 6.25, kSunday + 6.5, 0);
    IGTReport& report = Combined(14);
    SetPeriod(report, kSunday, kSunday + 6, 0);
    INBRTable& table = *Generate(report)[0];
    const std::vector<std::string> rows = Rows(table);
    // Six blank days, then Saturday, then the whole period.
    EXPECT_EQ(rows[1], "Ann| | | | | | |2.0 h|2.0 h");
}

TEST_F(ResourcePeriods, CashFlowOnResourcesCostsEachResourceAndItsTasks)
{
    const std::vector<INBRTable*> tables = Generate(Weekly(Combined(15)));
    ASSERT_EQ(tables.size(), 1u);
    const std::vector<std::string> rows = Rows(*tables[0]);
    // Unlike the work report, this one lists the material and gives the phase Ship a row, blank
    // because its span has no length. Week 1 totals 500 + 250 = 750 and week 2 500 + 90 = 590.
    const std::vector<std::string> expected = {
        rows[0],
        "Ann|" + Cost(500) + "|" + Cost(500) + "|" + Cost(1000),
        "##SPACE## ##SPACE##Design|" + Cost(500) + "| |" + Cost(500),
        "##SPACE## ##SPACE##Build| |" + Cost(500) + "|" + Cost(500),
        "Bob|" + Cost(250) + "| |" + Cost(250),
        "##SPACE## ##SPACE##Design|" + Cost(100) + "| |" + Cost(100),
        "##SPACE## ##SPACE##Test|" + Cost(150) + "| |" + Cost(150),
        "Cement| |" + Cost(90) + "|" + Cost(90),
        "##SPACE## ##SPACE##Pack| |" + Cost(90) + "|" + Cost(90),
        "Dan| | | ",
        "##SPACE## ##SPACE##Ship| | | ",
        "Total|" + Cost(750) + "|" + Cost(590) + "|" + Cost(1340),
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(ResourcePeriods, CashFlowTotalsAreKeptPerProjectTable)
{
    const std::vector<INBRTable*> tables = Generate(Weekly(Report(15, {alpha, beta})));
    ASSERT_EQ(tables.size(), 4u);
    // Alpha's first week is Ann's 500 plus Bob's 100 on Design; his 150 on Test belongs to Beta. A
    // total carried over from the first table would show up in the second.
    EXPECT_EQ(Rows(*tables[1]).back(), "Total|" + Cost(600) + "|" + Cost(590) + "|" + Cost(1190));
    EXPECT_EQ(Rows(*tables[3]).back(), "Total|" + Cost(150) + "| |" + Cost(150));
    auto* report = dynamic_cast<CGTReportBaseResTask*>(m_manager.GetReport(15));
    // The sums are keyed by project id, and at() throws on a missing key, so a project that was
    // not summed fails the test too.
    EXPECT_DOUBLE_EQ(report->GetOverall().sums.at(beta->GetID()), 150.0);
    EXPECT_DOUBLE_EQ(report->GetOverall().sums.at(alpha->GetID()), 1190.0);
}

TEST_F(ResourcePeriods, FrameAsksForPeriodIntervalAndProjectsAndAllowsDivision)
{
    for (int id : {14, 15}) {
        IGTReport& report = *m_manager.GetReport(id);
        // The vectors are compared element by element, so the order of the parameters is checked
        // as well.
        EXPECT_EQ(report.GetParamKinds(), (std::vector<int>{kGTRParamDatePeriod, kGTRParamTimeInterval, kGTRParamProjects}));
        EXPECT_TRUE(report.GetColumnSetup().empty());
        EXPECT_TRUE(Param<IGTRParamProjects>(report, kGTRParamProjects)->IsDivisionAllowed()) << id;
    }
}

TEST_F(ResourcePeriods, AFinishBeforeTheStartGivesOnlyTheWholePeriodColumn)
{
    IGTReport& report = Combined(14);
    // With the dates swapped no period is built, which leaves the heading column and a
    // whole-period column with nothing in it.
    SetPeriod(report, kSunday + 13, kSunday, 1);
    const std::vector<std::string> rows = Rows(*Generate(report)[0]);
    EXPECT_EQ(rows.front(), " |All period");
    EXPECT_EQ(rows.back(), "Total| ");
}

} // namespace
} // namespace qn::test
