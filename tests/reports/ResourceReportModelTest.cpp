// The resource, assignment and cash-flow reports over a real workspace: one project with
// assignments over two weeks from Sunday 2007-03-04, read through the model's resource source.
// Ann works on Design (Mon-Fri of week 1, full time) and Review (Tue-Wed of week 1, half
// time): overallocated there. Bob works on Review (half time) and Build (Mon-Wed of week 2).
// Cement goes into Build.

#include "reports/GTReportBaseResTask.h"
#include "reports/GTReportCostPeriod.h"
#include "reports/GTReportOverviewPrj.h"
#include "reports/GTRModelReportSource.h"
#include "tests/model/ResourceModel.h"
#include "tests/reports/BiffWalk.h"
#include "tests/reports/PythonWorkbookReader.h"
#include "tests/reports/ReportFixture.h"

#include "format/NBStringResDecoder.h"
#include "reports/GTReportManager.h"
#include "reports/GTRParamManager.h"

#include <gtest/gtest.h>

namespace qn::test {
namespace resource_report_model_test {

// One hour as a fraction of a day, the unit in which dates and spans are counted here.
constexpr double H = 1.0 / 24.0;
constexpr double kSundayBefore = kMonday - 1.0;

// Unlike the fixture with the resource double, this one answers the reports from the model itself,
// so most tests compute the expected values by asking the model the same question and formatting
// the answer as the report would.
class ModelReports : public ::testing::Test {
protected:
    ModelReports()
        : m_formats(MakeTestFormatManager()),
          m_manager(model.kernel.get(), Utf8ToUtf16(m_dir.path().string()), &m_opener, &m_decoder, &m_source)
    {
        m_manager.SetFormatManager(m_formats.get());
        m_manager.InitGroups();
        m_outputs.RegisterWith(m_manager);
        model.project->SetName(u"Alpha");
        // Monday 08:00 to Friday 17:00; the whole number is the day offset and the H term the time
        // of day.
        design = Named(model.Task(kMonday + 8 * H, kMonday + 4 + 17 * H), u"Design");
        review = Named(model.Task(kMonday + 1 + 8 * H, kMonday + 2 + 17 * H), u"Review");
        build = Named(model.Task(kMonday + 7 + 8 * H, kMonday + 9 + 17 * H), u"Build");
        ann = Resource(model.Worker(), u"Ann", 10);
        bob = Resource(model.Worker(), u"Bob", 20);
        cement = Resource(model.Material(), u"Cement", 5);
        // On Tuesday and Wednesday of week 1 Ann has 100 + 50 = 150 percent, the only overload in
        // the data. Bob's two tasks lie in different weeks.
        model.assignments().CreateAssignment(ann, design, 100);
        model.assignments().CreateAssignment(ann, review, 50);
        model.assignments().CreateAssignment(bob, review, 50);
        model.assignments().CreateAssignment(bob, build, 100);
        model.assignments().CreateAssignment(cement, build, 4);
        // The tasks are placed, not scheduled: the summary gets its span the same way.
        model.Place(model.project->GetSummary(), kMonday + 8 * H, kMonday + 9 + 17 * H);
        for (int id = 11; id <= 16; ++id) {
            IGTReport& report = *m_manager.GetReport(id);
            // Parameters are probed, since the reports do not all take the same ones.
            if (auto* projects = Param<IGTRParamProjects>(report, kGTRParamProjects))
                projects->Add(model.project->GetID());
            if (auto* resources = Param<IGTRParamResources>(report, kGTRParamResources))
                for (CGTResource* r : {ann, bob, cement})
                    resources->Add(r->GetID());
            Period(report, 1);
            if (auto* level = Param<IGTRParamLevelTasks>(report, kGTRParamLevelTasks))
                level->SetLevel(4);
        }
    }

    static CGTTask* Named(CGTTask* task, const char16_t* name)
    {
        task->SetName(name);
        return task;
    }
    static CGTResource* Resource(CGTResource* r, const char16_t* name, double cost)
    {
        r->SetName(name);
        r->SetStandardCost(cost);
        // The rate counts per hour, so the costs follow the hours worked.
        r->SetStandardCostUnit(GTDurationHours);
        return r;
    }
    template <class T>
    static T* Param(IGTReport& report, int kind)
    {
        return dynamic_cast<T*>(report.GetParamManager()->Find(kind));
    }
    static void Period(IGTReport& report, int interval)
    {
        if (auto* period = Param<IGTRParamDatePeriod>(report, kGTRParamDatePeriod)) {
            period->SetStart(kSundayBefore);
            // The finish is the second Saturday and belongs to the period, giving 14 days.
            period->SetFinish(kSundayBefore + 13);
        }
        if (auto* each = Param<IGTRParamTimeInterval>(report, kGTRParamTimeInterval))
            each->SetInterval(interval);
    }
    // Generates the report afresh on every call and clears the store first, so finish with one
    // table before asking for another. The index counts tables only and skips other items in the
    // root. Parameters changed since the last call take effect here.
    INBRTable& Table(int id, int index = 0)
    {
        INBRReportStoreManager& store = *m_manager.GetReportStore();
        store.Clear();
        m_manager.GetReport(id)->Generate(store);
        int seen = 0;
        for (int i = 0; i < store.GetRoot()->GetCount(); ++i)
            if (INBRTable* table = store.GetRoot()->GetAt(i)->AsTable(); table && seen++ == index)
                return *table;
        // A reference must be returned even on failure, so an empty table is added; reading cells
        // from it is not expected to work.
        ADD_FAILURE() << "no table " << index;
        return *store.GetRoot()->AddTable();
    }
    std::string Cell(INBRTable& table, int row, int column)
    {
        return Utf16ToUtf8(table.GetRow(row)->GetCell(column)->GetText());
    }
    std::string Cost(double amount) const
    {
        CNBRValue value(m_formats.get());
        value.SetCost(amount);
        return Utf16ToUtf8(value.ToString());
    }
    std::string Hours(double days) const
    {
        CNBRValue value(m_formats.get());
        // Takes days, as the model's work figures do, and converts them to hours: 5 * 8 * H comes
        // back as 40 hours.
        value.SetDuration(days * 24.0, 1);
        return Utf16ToUtf8(value.ToString());
    }
    // The periods are built while generating, so call Table for the same id first. The cast result
    // is used unchecked: the id must be that of a report with periods, such as 12, 14 or 15.
    const std::vector<ReportPeriod>& Periods(int id)
    {
        return dynamic_cast<CGTReportBaseTime*>(m_manager.GetReport(id))->GetPeriods();
    }

    // The source is built from the kernel, and the manager from the source and the members above
    // it, so this order of declaration must be kept.
    ResourceModel model;
    TempDir m_dir;
    std::unique_ptr<INBFormatManager> m_formats;
    RecordingShellOpener m_opener;
    CNBStringResDecoder m_decoder;
    CGTRModelReportSource m_source{*model.kernel};
    CGTReportOutputs m_outputs;
    CGTReportManager m_manager;
    CGTTask* design = nullptr;
    CGTTask* review = nullptr;
    CGTTask* build = nullptr;
    CGTResource* ann = nullptr;
    CGTResource* bob = nullptr;
    CGTResource* cement = nullptr;
};

TEST_F(ModelReports, PeriodsSplitByDayWeekAndMonth)
{
    struct Case {
        const char* name;
        int interval;
        size_t periods;
    } const cases[] = {{"days", 0, 14}, {"weeks", 1, 2}, {"months", 2, 1}};
    for (const Case& c : cases) {
        Period(*m_manager.GetReport(14), c.interval);
        // Index 1, because the table at 0 is the project's title.
        INBRTable& table = Table(14, 1);
        EXPECT_EQ(Periods(14).size(), c.periods) << c.name;
        // One column per period plus the row headings and the whole-period column, so 16, 4 and 3
        // cells.
        EXPECT_EQ(table.GetRow(0)->GetCellCount(), static_cast<int>(c.periods) + 2) << c.name;
    }
}

TEST_F(ModelReports, WorkPerWeekIsTheModelsWorkAndRedWhereOverallocated)
{
    INBRTable& table = Table(14, 1);
    const auto& periods = Periods(14);
    ASSERT_EQ(periods.size(), 2u);
    // Rows: header, Ann, Design, Review, Bob, Review, Build, Total.
    ASSERT_EQ(table.GetRowCount(), 8);
    // Only resource rows are listed, since their sum must equal the total row; the task rows
    // repeat the same hours.
    struct Row {
        int row;
        CGTResource* resource;
    } const rows[] = {{1, ann}, {4, bob}};
    double total[2] = {0, 0};
    for (const Row& r : rows) {
        for (int p = 0; p < 2; ++p) {
            // PeriodEnd gives the end that the report itself uses, so the model is asked about
            // exactly the same span.
            const double work = r.resource->GetWork(periods[p].start, CGTReportBaseTime::PeriodEnd(periods[p]));
            total[p] += work;
            // A period without work shows a single space, not a zero, as for Ann in week 2.
            EXPECT_EQ(Cell(table, r.row, 1 + p), work > 0 ? Hours(work) : " ") << r.row << " " << p;
        }
    }
    // A figure worked out by hand, so that the test does not rest on the model agreeing with
    // itself.
    EXPECT_EQ(Cell(table, 1, 1), Hours(5 * 8 * H + 2 * 4 * H)); // 40 + 8 hours in week 1
    EXPECT_EQ(Cell(table, 7, 1), Hours(total[0]));
    EXPECT_EQ(Cell(table, 7, 2), Hours(total[1]));
    EXPECT_EQ(table.GetRow(1)->GetCell(1)->GetFirstText()->GetColor(), 255);
    // Bob and Ann's own task row stay uncoloured: the mark belongs to the overallocated worker's
    // row, not to the tasks behind it.
    EXPECT_EQ(table.GetRow(4)->GetCell(1)->GetFirstText()->GetColor(), -1);
    EXPECT_EQ(table.GetRow(2)->GetCell(1)->GetFirstText()->GetColor(), -1);
}

TEST_F(ModelReports, CostsPerPeriodAgreeWithTheModel)
{
    INBRTable& resources = Table(15, 1);
    const auto& periods = Periods(15);
    // Rows: header, Ann (2 tasks), Bob (2 tasks), Cement (1 task), Total.
    ASSERT_EQ(resources.GetRowCount(), 1 + 3 + 3 + 2 + 1);
    double sums[2] = {0, 0};
    struct Row {
        int row;
        // Cement has a row here, unlike in the work report, because a material has a cost though
        // no working hours.
        CGTResource* resource;
    } const rows[] = {{1, ann}, {4, bob}, {7, cement}};
    for (const Row& r : rows) {
        for (int p = 0; p < 2; ++p) {
            const double cost = r.resource->GetCostForTasks(periods[p].start, CGTReportBaseTime::PeriodEnd(periods[p]),
                                                            model.project, false);
            sums[p] += cost;
            EXPECT_EQ(Cell(resources, r.row, 1 + p), cost != 0 ? Cost(cost) : " ") << r.row << " " << p;
        }
    }
    // If both sides were zero, the blank cells would match and the comparison above would prove
    // nothing.
    EXPECT_GT(sums[0], 0.0);
    EXPECT_GT(sums[1], 0.0);
    EXPECT_EQ(Cell(resources, 9, 1), Cost(sums[0]));
    EXPECT_EQ(Cell(resources, 9, 2), Cost(sums[1]));

    // The project row of the cash flow on tasks sums its tasks as the summary task does.
    INBRTable& tasks = Table(12);
    const auto& taskPeriods = Periods(12);
    CGTTask* summary = model.project->GetSummary();
    for (int p = 0; p < 2; ++p) {
        const double cost = summary->GetResourceCostInPeriod(taskPeriods[p].start,
                                                             CGTReportBaseTime::PeriodEnd(taskPeriods[p]));
        // Two routes to the same money: summed over the resources and summed over the tasks. The
        // additions may run in a different order, hence a tolerance instead of equality.
        EXPECT_NEAR(cost, sums[p], 1e-6) << p;
        // Each period takes two columns in this report, so the cost of period p is in column 1 + 2
        // * p, that is 1 and 3. The project row comes after two heading rows.
        EXPECT_EQ(Cell(tasks, 2, 1 + 2 * p), Cost(cost)) << p;
    }
    // With a single project the total row must repeat the project row.
    EXPECT_EQ(Cell(tasks, tasks.GetRowCount() - 1, 1), Cost(summary->GetResourceCostInPeriod(
                                                            taskPeriods[0].start, CGTReportBaseTime::PeriodEnd(taskPeriods[0]))));
}

TEST_F(ModelReports, OverallocatedListNamesExactlyTheOverallocatedWorkers)
{
    INBRTable& table = Table(16);
    // Header, Ann and her two overlapping tasks. The count proves that Bob is left out, as he
    // never exceeds 100 percent.
    ASSERT_EQ(table.GetRowCount(), 4);
    EXPECT_EQ(Cell(table, 1, 0), "Ann");
    EXPECT_EQ(table.GetRow(1)->GetCell(0)->GetFirstText()->GetColor(), 255);
    EXPECT_EQ(Cell(table, 2, 0), "Design");
    // Each task shows its own share; only together do 100 and 50 percent exceed what Ann can give.
    EXPECT_EQ(Cell(table, 2, 3), "100.0 %");
    EXPECT_EQ(Cell(table, 3, 0), "Review");
    EXPECT_EQ(Cell(table, 3, 3), "50.0 %");
    EXPECT_EQ(Cell(table, 3, 4), "Alpha");
}

TEST_F(ModelReports, AssignmentsOfEachChosenResource)
{
    INBRTable& table = Table(11);
    // Alpha; Ann, header, Design, Review; Bob, header, Review, Build; Cement, header.
    ASSERT_EQ(table.GetRowCount(), 1 + 4 + 4 + 2);
    EXPECT_EQ(Cell(table, 3, 1), "Design");
    EXPECT_EQ(Cell(table, 4, 1), "Review");
    EXPECT_EQ(Cell(table, 4, 2), "50.0 %");
    EXPECT_EQ(Cell(table, 9, 0), "   Cement");
}

TEST_F(ModelReports, OverviewCountsDatesAndCosts)
{
    // Set before Table generates the sheet: Design is complete, Review half done and Build
    // untouched, so each of the three states counts one task.
    design->SetComplete(1.0);
    review->SetComplete(0.5);
    INBRTable& sheet = Table(13);
    CGTTask* summary = model.project->GetSummary();
    EXPECT_EQ(Cell(sheet, 5, 1), Utf16ToUtf8(m_formats->FormatDate(summary->GetDesignStart())));
    EXPECT_EQ(Cell(sheet, 5, 4), Utf16ToUtf8(m_formats->FormatDate(summary->GetDesignFinish())));
    EXPECT_EQ(Cell(sheet, 12, 1), Cost(summary->GetCost()));
    // Label and value are joined so that a shifted row fails on its label and not just on a number
    // that might match by chance.
    const std::pair<int, std::string> counts[] = {
        {15, "Total|3"}, {16, "Not yet started|1"}, {17, "In progress|1"}, {18, "Completed|1"}, {19, "First level|3"}};
    for (const auto& [row, text] : counts)
        EXPECT_EQ(Cell(sheet, row, 0) + "|" + Cell(sheet, row, 1), text) << row;
    // Workers and materials are listed side by side, in columns 0 and 2, so Ann shares her row
    // with Cement.
    EXPECT_EQ(Cell(sheet, 22, 0) + "|" + Cell(sheet, 22, 2), "Ann|Cement");
    EXPECT_EQ(Cell(sheet, 23, 0), "Bob");
}

TEST_F(ModelReports, EveryReportWritesEveryFormat)
{
    for (int id = 11; id <= 16; ++id) {
        for (int kind : {INBROutput::kHtml, INBROutput::kRtf, INBROutput::kExcel}) {
            m_manager.SetOutputKind(kind);
            ASSERT_TRUE(m_manager.GetReport(id)->Run()) << id << " " << kind;
            const std::filesystem::path file = m_opener.calls.back().path;
            const std::string bytes = ReadFileBytes(file);
            // One name per report from 11 to 16, picked by id - 11, that must be found in the raw
            // bytes of the page or the RTF document.
            const char* const texts[] = {"Ann", "Design", "Cement", "Ann", "Cement", "Ann"};
            // A workbook keeps its text in binary records, so here only the signature of a
            // compound file is looked for; the record walk below checks the content.
            EXPECT_NE(bytes.find(kind == INBROutput::kExcel ? std::string("\xD0\xCF\x11\xE0") : texts[id - 11]),
                      std::string::npos)
                << id << " " << kind;
            if (kind != INBROutput::kExcel)
                continue;
            CompoundFileContent content;
            std::string error;
            ASSERT_TRUE(ReadCompoundFile(file, &content, &error)) << error;
            const std::vector<std::string> problems = WalkWorkbook(content.workbook);
            EXPECT_TRUE(problems.empty()) << id << ": " << problems.front();
            const WorkbookFacts facts = ReadWithPython(file);
            // Without the Python reader the test goes on with the record walk alone and is not
            // skipped, so every report is still written in every format.
            if (facts.available) {
                EXPECT_EQ(facts.message, "") << id;
            }
        }
    }
}

} // namespace resource_report_model_test
} // namespace qn::test
