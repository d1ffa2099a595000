/*
 * Checks how a date range is cut into labelled periods and how a table header is built from them.
 * A stub report supplies just the two parameters that the split depends on, the date period and
 * the time interval. The Periods helper fills them, has the report build its periods and returns
 * the labels. The header test needs that call first, since the header row is made from the periods
 * stored in the report.
 */
#include "reports/GTReportBaseTime.h"
#include "tests/reports/ReportWorkspace.h"

#include <gtest/gtest.h>

namespace qn::test {
namespace {

// The smallest report that can be instantiated. GetParamKinds is the part that matters: it gives
// the report the two parameters which Periods() looks up and sets.
class PeriodReport final : public CGTReportBaseTime {
public:
    int GetId() const override { return 0; }
    int GetBitmapId() const override { return 0; }
    int GetShortNameKey() const override { return 0; }
    int GetNameKey() const override { return 0; }
    int GetDescriptionKey() const override { return 0; }
    void Generate(INBRReportStoreManager&) override {}
    std::vector<int> GetParamKinds() const override { return {kGTRParamDatePeriod, kGTRParamTimeInterval}; }
    ReportColumnSetup GetColumnSetup() const override { return {}; }
};

class ReportPeriods : public ReportWorkspace {
protected:
    // The report is a plain member and does not come from the manager, so it has to be tied to it
    // by hand before a test body runs.
    ReportPeriods() { m_report.SetManager(&m_manager); }

    // Sets all three inputs on each call, so nothing is left over from an earlier case when
    // BuildPeriods runs.
    std::vector<std::string> Periods(double start, double finish, int interval)
    {
        Param<IGTRParamDatePeriod>(m_report, kGTRParamDatePeriod)->SetStart(start);
        Param<IGTRParamDatePeriod>(m_report, kGTRParamDatePeriod)->SetFinish(finish);
        Param<IGTRParamTimeInterval>(m_report, kGTRParamTimeInterval)->SetInterval(interval);
        m_report.BuildPeriods();
        std::vector<std::string> labels;
        for (const ReportPeriod& p : m_report.GetPeriods())
            labels.push_back(Utf16ToUtf8(p.label));
        return labels;
    }

    PeriodReport m_report;
};

constexpr double kDec15 = 46371.0; // 2026-12-15, a Tuesday
// 57 days after kDec15, so the range crosses two month ends and one year end.
constexpr double kFeb10 = 46428.0; // 2027-02-10

// Both ends of the range are included, and the first and last periods are cut short to fit it.
// From Tuesday the 15th, a weekly split over seven more days ends its first period on Saturday the
// 19th and starts the next on Sunday the 20th, stopping at the 22nd. A period of one day shows a
// single date.
TEST_F(ReportPeriods, SplitsThePeriodAtUnitBoundaries)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* name;
        double start, finish;
        int interval;
        V labels;
    } const cases[] = {
        {"months", kDec15, kFeb10, 2, V{"2026-12-15 - 2026-12-31", "2027-01-01 - 2027-01-31", "2027-02-01 - 2027-02-10"}},
        {"one day, weekly", kDec15, kDec15, 1, V{"2026-12-15"}},
        {"weeks start on Sunday", kDec15, kDec15 + 7, 1, V{"2026-12-15 - 2026-12-19", "2026-12-20 - 2026-12-22"}},
        {"days", kDec15, kDec15 + 2, 0, V{"2026-12-15", "2026-12-16", "2026-12-17"}},
        {"unknown interval is days", kDec15, kDec15 + 1, 9, V{"2026-12-15", "2026-12-16"}},
        {"years", kDec15, kFeb10, 5, V{"2026-12-15 - 2026-12-31", "2027-01-01 - 2027-02-10"}},
        {"finish before start", kDec15, kDec15 - 1, 2, V{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Periods(c.start, c.finish, c.interval), c.labels) << c.name;
}

TEST_F(ReportPeriods, HeaderRowNamesEveryPeriodAndTheWhole)
{
    // Called for its effect on m_report, not for the labels: it leaves three monthly periods
    // behind.
    Periods(kDec15, kFeb10, 2);
    INBRReportStoreManager& store = *m_manager.GetReportStore();
    store.Clear();
    INBRTable& table = *store.GetRoot()->AddTable();
    // The arguments are the column span of a period cell, the row span of the corner cell and the
    // width of a period cell.
    m_report.AddPeriodHeaderRow(table, 2, 3, 80);
    INBRTableRow& row = *table.GetRow(0);
    // One corner cell, three months and the closing cell for the whole range.
    ASSERT_EQ(row.GetCellCount(), 5);
    EXPECT_EQ(row.GetCell(0)->GetRowSpan(), 3);
    EXPECT_EQ(row.GetCell(0)->GetText(), u" ");
    EXPECT_EQ(row.GetCell(1)->GetText(), u"2026-12-15 - 2026-12-31");
    EXPECT_EQ(row.GetCell(1)->GetColSpan(), 2);
    EXPECT_EQ(row.GetCell(1)->GetWidth(), 80);
    EXPECT_EQ(row.GetCell(1)->GetAlign(), 2);
    EXPECT_TRUE(row.GetCell(3)->GetFirstText()->GetBold());
    EXPECT_EQ(row.GetCell(4)->GetText(), u"All period");
    EXPECT_EQ(row.GetCell(4)->GetWidth(), -1);
}

} // namespace
} // namespace qn::test
