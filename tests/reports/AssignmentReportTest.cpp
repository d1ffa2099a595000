// Report 11, "Who Does What...": per project and chosen resource the assignments in the date
// period, sorted by the columns parameter.

#include "reports/GTReport_WhoDoesWork.h"
#include "tests/reports/ResourceReportFixture.h"

#include <gtest/gtest.h>

namespace qn::test {
namespace {

// Sets up report 11 for project Alpha with three chosen resources. Some assignments are there only
// to be left out: Ship is a phase, Test belongs to another project and Pack goes to a material.
// Ann's Design and Build remain as listed rows.
class WhoDoesWhat : public ResourceReports {
protected:
    WhoDoesWhat() : report(*dynamic_cast<CGTReport_WhoDoesWork*>(&Report(11, {alpha})))
    {
        // 40 % complete splits Design's 5.0 d of work into 2.0 d actual and 3.0 d remaining. Build
        // stays at zero, so its remaining work equals its work.
        design->SetComplete(0.4);
        AssignWork(kAnn, design, 100);
        AssignWork(kAnn, ship, 100); // a phase: never listed
        AssignWork(kAnn, test, 100); // Beta's task: not in Alpha
        AssignWork(kAnn, build, 50);
        AssignWork(kCement, pack, 3);
        auto* chosen = Param<IGTRParamResources>(report, kGTRParamResources);
        for (std::int32_t id : {kAnn, kBob, kCement})
            chosen->Add(id);
        SetPeriod(report, kSunday, kSunday + 13);
        columns = Param<IGTRParamColums>(report, kGTRParamColumns);
    }
    // The worker's work spread evenly over the task's dates; by default use x scheduled
    // duration, what the model gives a worker on the task's calendar.
    void AssignWork(std::int32_t resource, CGTTask* task, double use, double days = -1.0)
    {
        // Work is in hours. A negative days value means "derive it": Build at 50 % of a 5 day
        // duration gives 2.5 days' worth. Otherwise the given days count, whatever the use.
        const double work = days < 0.0 ? use * 0.01 * task->GetDesignDuration() : days * kHoursADay;
        const double from = task->GetDesignStart();
        const double to = task->GetDesignFinish();
        // The last argument is work per day of the span between start and finish. A task of zero
        // length gets 0.0, which avoids a division by zero.
        Assign(resource, task, use, from, to, 0, to > from ? work / (to - from) : 0.0);
    }
    std::string Date(double day) const { return Utf16ToUtf8(m_formats->FormatDate(day)); }
    // Gives the text expected for a row with all eight columns shown. The dates are read from the
    // task at the time of the call, so call it after any change to the task.
    std::string Row(int n, CGTTask* task, const char* units, const char* work, const char* actual,
                    const char* remaining) const
    {
        return std::to_string(n) + "|" + Utf16ToUtf8(task->GetName()) + "|" + units + "|" + work + "|" + actual + "|"
               + remaining + "|" + Date(task->GetDesignStart()) + "|" + Date(task->GetDesignFinish());
    }
    // Runs the report anew, so parameter changes made since the last call take effect. Without a
    // table the list is empty, and callers check the size before they index into it.
    std::vector<std::string> Generated()
    {
        const std::vector<INBRTable*> tables = Generate(report);
        EXPECT_EQ(tables.size(), 1u);
        return tables.empty() ? std::vector<std::string>() : Rows(*tables[0]);
    }

    CGTReport_WhoDoesWork& report;
    IGTRParamColums* columns = nullptr;
};

const char* const kHeader = "#|Task Name|Units|Work|Actual|Remaining|Start|Finish";

TEST_F(WhoDoesWhat, ListsEachChosenResourcesAssignmentsInTheProject)
{
    // Row 0 is the project, row 1 the resource, row 2 the column header and row 3 the first
    // assignment; the tests below rely on these positions.
    const std::vector<std::string> expected = {
        "Alpha",
        "   Ann",
        kHeader,
        Row(1, design, "100.0 %", "5.0 d", "2.0 d", "3.0 d"),
        Row(2, build, "50.0 %", "2.5 d", "0.0 d", "2.5 d"),
        "   Bob", // nothing assigned: the header row still follows
        kHeader,
        "   Cement", // a material: no assignment rows
        kHeader,
    };
    EXPECT_EQ(Generated(), expected);
    EXPECT_EQ(report.GetParamKinds(),
              (std::vector<int>{kGTRParamProjects, kGTRParamResources, kGTRParamColumns, kGTRParamDatePeriod}));
}

TEST_F(WhoDoesWhat, SortsByTheChosenColumnAndKeepsTheListOrderWithout)
{
    struct Case {
        const char* name;
        int column;
        bool descending;
    } const cases[] = {
        {"units descending", CGTReport_WhoDoesWork::kUnits, true},
        {"units ascending", CGTReport_WhoDoesWork::kUnits, false},
        {"name ascending", CGTReport_WhoDoesWork::kTaskName, false},
        {"name descending", CGTReport_WhoDoesWork::kTaskName, true},
        {"row number: list order", CGTReport_WhoDoesWork::kNumber, true},
        {"start ascending", CGTReport_WhoDoesWork::kStart, false},
    };
    // Design: 100 %, starts first, listed first; Build: 50 %.
    CGTTask* const firsts[] = {design, build, build, design, design, design};
    // cases and firsts run in parallel, so a new case needs its expected first task at the same
    // index.
    for (size_t i = 0; i < std::size(cases); ++i) {
        columns->SetSortColumn(cases[i].column);
        columns->SetDescending(cases[i].descending);
        const std::vector<std::string> rows = Generated();
        ASSERT_GE(rows.size(), 4u) << cases[i].name;
        // Row numbers are given after sorting: whichever task comes first is number 1.
        EXPECT_EQ(rows[3].substr(0, 2), "1|") << cases[i].name;
        EXPECT_NE(rows[3].find("|" + Utf16ToUtf8(firsts[i]->GetName()) + "|"), std::string::npos)
            << cases[i].name << ": " << rows[3];
    }
    // The sort column's header is bold.
    columns->SetSortColumn(CGTReport_WhoDoesWork::kUnits);
    // Row 2 is the header; cell 2 is Units, the sort column, and cell 1 is Task Name.
    INBRTable& table = *Generate(report)[0];
    EXPECT_TRUE(table.GetRow(2)->GetCell(2)->GetFirstText()->GetBold());
    EXPECT_FALSE(table.GetRow(2)->GetCell(1)->GetFirstText()->GetBold());
}

TEST_F(WhoDoesWhat, WorkIsTheWorkersOwnWorkWhereItDiffersFromUseTimesDuration)
{
    // Bob works Design on a shorter calendar than the one that spans it: 2 of its 5 days.
    AssignWork(kBob, design, 100, 2.0);
    AssignWork(kBob, build, 50);
    const auto bobsRows = [this] {
        const std::vector<std::string> rows = Generated();
        // If Bob is missing, find yields the end and first becomes size + 2, so the check below
        // returns an empty list instead of stepping past the end. Otherwise the result runs to the
        // end of the table, Cement's rows included.
        const size_t first = std::find(rows.begin(), rows.end(), "   Bob") - rows.begin() + 2; // after the header
        return first <= rows.size() ? std::vector<std::string>(rows.begin() + first, rows.end())
                                    : std::vector<std::string>();
    };
    const std::vector<std::string> listed = {
        Row(1, design, "100.0 %", "2.0 d", "0.8 d", "1.2 d"),
        Row(2, build, "50.0 %", "2.5 d", "0.0 d", "2.5 d"),
        "   Cement",
        kHeader,
    };
    EXPECT_EQ(bobsRows(), listed);

    // By use x duration Design would have 5.0 d of work and 3.0 d remaining.
    struct Case {
        const char* name;
        int column;
        bool descending;
        CGTTask* first;
    } const cases[] = {
        {"work descending", CGTReport_WhoDoesWork::kWork, true, build},
        {"work ascending", CGTReport_WhoDoesWork::kWork, false, design},
        {"remaining descending", CGTReport_WhoDoesWork::kRemaining, true, build},
    };
    for (const Case& c : cases) {
        columns->SetSortColumn(c.column);
        columns->SetDescending(c.descending);
        const std::vector<std::string> rows = bobsRows();
        ASSERT_FALSE(rows.empty()) << c.name;
        // The search from position 2 skips the "|" after the row number and finds the one after
        // the name, so the compared prefix is "1|Design|" or "1|Build|".
        EXPECT_EQ(rows[0].substr(0, rows[0].find('|', 2) + 1), "1|" + Utf16ToUtf8(c.first->GetName()) + "|")
            << c.name << ": " << rows[0];
    }
}

TEST_F(WhoDoesWhat, WorkColumnsHoldOneUnitWhateverEachTasksOwn)
{
    // Build is entered as one week; its work is still counted in the project's days, so that a
    // workbook's Work column holds numbers of one unit.
    build->SetDurationInUnit(1.0, 3);
    // One week at 50 % is 2.5 d, the same work as before the change of unit.
    const std::vector<std::string> rows = Generated();
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[3], Row(1, design, "100.0 %", "5.0 d", "2.0 d", "3.0 d"));
    EXPECT_EQ(rows[4], Row(2, build, "50.0 %", "2.5 d", "0.0 d", "2.5 d"));
}

TEST_F(WhoDoesWhat, HidingAColumnNarrowsTheTableAndItsTitleSpan)
{
    INBRTable* table = Generate(report)[0];
    // The shown column widths add up: 25 + 300 + 50 + 50 + 4 x 70 = 705. Hiding the number (25)
    // and actual (70) columns leaves 610.
    EXPECT_EQ(table->GetWidth(), 705);
    EXPECT_EQ(table->GetRow(0)->GetCell(0)->GetColSpan(), 8);
    columns->GetAt(CGTReport_WhoDoesWork::kNumber)->SetShown(false);
    columns->GetAt(CGTReport_WhoDoesWork::kActual)->SetShown(false);
    table = Generate(report)[0];
    EXPECT_EQ(table->GetWidth(), 705 - 25 - 70);
    // Project and resource rows span the shown columns, not a fixed eight.
    EXPECT_EQ(table->GetRow(0)->GetCell(0)->GetColSpan(), 6);
    EXPECT_EQ(table->GetRow(1)->GetCell(0)->GetColSpan(), 6);
    EXPECT_EQ(table->GetRow(0)->GetCell(0)->GetWidth(), 705 - 25 - 70);
    // Row() writes all eight columns, so the six remaining ones are spelled out here.
    EXPECT_EQ(Rows(*table)[3], "Design|100.0 %|5.0 d|3.0 d|" + Date(design->GetDesignStart()) + "|"
                                   + Date(design->GetDesignFinish()));
    EXPECT_EQ(Widths(*table->GetRow(3)), (std::vector<int>{300, 50, 50, 70, 70, 70}));
    // With the number column hidden, the task name moves to cell 0 and must keep its wrapping.
    EXPECT_TRUE(table->GetRow(3)->GetCell(0)->GetWrap());
}

TEST_F(WhoDoesWhat, DatePeriodIsComparedAsStored)
{
    struct Case {
        const char* name;
        double finish;
        // The period's finish is inclusive, down to the time of day: 1e-4 of a day, under nine
        // seconds, is enough to drop Build. Design starts earlier and stays.
        size_t rowsOfAnn;
    } const cases[] = {
        {"finish on Build's start keeps it", build->GetDesignStart(), 2},
        {"finish just before Build's start drops it", build->GetDesignStart() - 1e-4, 1},
    };
    for (const Case& c : cases) {
        SetPeriod(report, kSunday, c.finish);
        const std::vector<std::string> rows = Generated();
        const size_t bob = std::find(rows.begin(), rows.end(), "   Bob") - rows.begin();
        // Ann's assignments begin at row 3 and Bob's heading follows them directly, so its index
        // minus 3 is their number.
        EXPECT_EQ(bob - 3, c.rowsOfAnn) << c.name;
    }
}

TEST_F(WhoDoesWhat, UnknownIdsAreSkipped)
{
    Param<IGTRParamResources>(report, kGTRParamResources)->Add(999);
    Param<IGTRParamProjects>(report, kGTRParamProjects)->Add(998);
    const std::vector<std::string> rows = Generated();
    // Nine rows is the size of the full list without the unknown ids: they add no heading of their
    // own either.
    EXPECT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows.back(), kHeader);
}

} // namespace
} // namespace qn::test
