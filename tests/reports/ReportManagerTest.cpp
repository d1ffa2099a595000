/*
 * Checks the report manager of the workspace: how it groups reports, makes them on request by id,
 * picks a writer by output kind and hands out report parameters. Reports and groups lead to the
 * same objects, so the tests compare pointers as well as texts. Parameters are reached through a
 * report's parameter manager and keep their changes between lookups. The tests alter the output
 * kind and the parameters in place and count on googletest building a new fixture object for each
 * test.
 */
#include "reports/GTReportFactory.h"
#include "reports/GTRParamFactory.h"
#include "reports/NBROutputHTML.h"
#include "tests/reports/ReportWorkspace.h"

#include <gtest/gtest.h>

namespace qn::test {
namespace {

using ReportManager = ReportWorkspace;

// The id lists are the contract here: a group must return the very objects that the manager gives
// for these ids, in this order. Report 1 stands in no group and can be reached by id alone.
TEST_F(ReportManager, KeepsFourGroupsWithTheirReportsInOrder)
{
    struct Case {
        const char16_t* name;
        int bitmap;
        std::vector<int> ids;
    } const cases[] = {
        {u"Current Activities...", 1143, {2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {u"Assignments...", 1144, {11, 14}},
        {u"Costs...", 1146, {12, 15}},
        {u"Overview...", 1148, {13, 16}},
    };
    // A fatal check, because the loop below dereferences each group and a missing one would crash
    // the test.
    ASSERT_EQ(m_manager.GetGroupCount(), 4);
    for (int g = 0; g < 4; ++g) {
        const Case& c = cases[g];
        IGTReportGroup* group = m_manager.GetGroup(g);
        EXPECT_EQ(group->GetName(), c.name);
        EXPECT_EQ(group->GetBitmapId(), c.bitmap);
        ASSERT_EQ(group->GetReportCount(), static_cast<int>(c.ids.size()));
        for (size_t i = 0; i < c.ids.size(); ++i)
            EXPECT_EQ(group->GetReport(static_cast<int>(i)), m_manager.GetReport(c.ids[i])) << "group " << g << " #" << i;
        // Valid positions run from 0 to the count minus one. "Costs..." holds two reports, so 0
        // and 1 answer and 2 already gives null.
        EXPECT_EQ(group->GetReport(-1), nullptr);
        EXPECT_EQ(group->GetReport(group->GetReportCount()), nullptr);
    }
    EXPECT_EQ(m_manager.GetGroup(-1), nullptr);
    EXPECT_EQ(m_manager.GetGroup(4), nullptr);
}

// Reports are built lazily and then cached, so a pointer from GetReport can be compared with a
// later one for the same id.
TEST_F(ReportManager, MakesEachReportOnceAndOnlyKnownIds)
{
    // Ids run from 1 to 16; 0 and 17 are the nearest misses on either side.
    EXPECT_EQ(m_manager.GetReport(0), nullptr);
    EXPECT_EQ(m_manager.GetReport(17), nullptr);
    // The groups made the task lists; report 1 waits until it is asked for.
    const size_t afterGroups = m_manager.GetReportFactory()->GetCachedCount();
    IGTReport* test = m_manager.GetReport(1);
    ASSERT_NE(test, nullptr);
    // The count grows by exactly one, which proves that report 1 was not in the cache before. The
    // next lookup must return the same object, not a second one.
    EXPECT_EQ(m_manager.GetReportFactory()->GetCachedCount(), afterGroups + 1);
    EXPECT_EQ(m_manager.GetReport(1), test);
    for (int id = 1; id <= 16; ++id) {
        IGTReport* report = m_manager.GetReport(id);
        ASSERT_NE(report, nullptr) << id;
        EXPECT_EQ(report->GetId(), id);
        EXPECT_FALSE(report->GetShortName().empty()) << id;
    }
}

// Short names become the stem of the written file name, so changing one here also renames the
// files that the report produces. Their spelling is not uniform: ids 14 and 16 contain capitals.
TEST_F(ReportManager, ReportsCarryTheirTexts)
{
    struct Case {
        int id;
        const char16_t* name;
        const char16_t* shortName;
        int bitmap;
    } const cases[] = {
        {1, u"Resource report", u"ppr_resource_report", 1302},
        {2, u"All tasks", u"all_tasks", 1134},
        {3, u"Tasks for period", u"period_tasks", 1138},
        {4, u"Unstarted tasks", u"unstarted_tasks", 1135},
        {5, u"Unstarted tasks for period", u"unstarted_period_tasks", 1139},
        {6, u"Completed tasks", u"completed_tasks", 1136},
        {7, u"Completed tasks for period", u"completed_period_tasks", 1140},
        {8, u"Tasks In Progress", u"process_tasks", 1137},
        {9, u"Tasks In Progress for period", u"progress_period_tasks", 1141},
        {10, u"Top Level Tasks", u"top_level_tasks", 1142},
        {11, u"Who Does What...", u"who_does_what", 1145},
        {12, u"Cash flow on tasks", u"cash_flow_task", 1147},
        {13, u"Project overview", u"project_overview", 1149},
        {14, u"Who Does What When...", u"WhoDoesWhatWhen", 1150},
        {15, u"Cash flow on resources", u"cash_flow_res", 1151},
        {16, u"Overallocated resources", u"Overallocated_resources", 1152},
    };
    for (const Case& c : cases) {
        IGTReport& report = *m_manager.GetReport(c.id);
        EXPECT_EQ(report.GetName(), c.name) << c.id;
        EXPECT_EQ(report.GetShortName(), c.shortName) << c.id;
        EXPECT_EQ(report.GetBitmapId(), c.bitmap) << c.id;
    }
    EXPECT_EQ(m_manager.GetReport(2)->GetDescription(), u"Show list of all tasks without any filters");
}

TEST_F(ReportManager, AnswersTheWriterOfTheCurrentKindOnly)
{
    // HTML is the kind in force before anyone calls SetOutputKind.
    EXPECT_EQ(m_manager.GetOutput(), &m_outputs.Get(INBROutput::kHtml));
    EXPECT_NE(dynamic_cast<CNBROutputHTML*>(m_manager.GetOutput()), nullptr);
    m_manager.SetOutputKind(INBROutput::kExcel);
    EXPECT_EQ(m_manager.GetOutput(), &m_outputs.Get(INBROutput::kExcel));
    m_manager.SetOutputKind(INBROutput::kRtf);
    EXPECT_EQ(m_manager.GetOutput(), &m_outputs.Get(INBROutput::kRtf));
    // The kind was RTF just before. An unknown kind must give no writer at all rather than leave
    // the last good one in place, and 4 behaves as 0 does.
    m_manager.SetOutputKind(0);
    EXPECT_EQ(m_manager.GetOutput(), nullptr);
    m_manager.SetOutputKind(4);
    EXPECT_EQ(m_manager.GetOutput(), nullptr);

    // Kind 0 is no kind: registering under it changes nothing.
    CNBROutputHTML other;
    m_manager.RegisterOutput(0, &other);
    m_manager.SetOutputKind(0);
    EXPECT_EQ(m_manager.GetOutput(), nullptr);
    // Registering under a kind that already has a writer replaces it, so the lookup now gives the
    // new object and not the one from m_outputs.
    m_manager.RegisterOutput(INBROutput::kHtml, &other);
    m_manager.SetOutputKind(INBROutput::kHtml);
    EXPECT_EQ(m_manager.GetOutput(), &other);
}

TEST_F(ReportManager, ParameterFactoryMakesKnownKindsWithTheirNames)
{
    CGTRParamFactory& factory = *m_manager.GetParamFactory();
    // The position in this array is the kind number, so the order of the names must follow the
    // parameter kinds from 0 to 5.
    const char16_t* names[] = {u"Columns parameter",       u"Projects parameter",      u"Resources parameter",
                               u"Date period parameter",   u"Time interval parameter", u"Level tasks parameter"};
    for (int kind = 0; kind < 6; ++kind) {
        IGTRParam* param = factory.CreateParam(kind);
        ASSERT_NE(param, nullptr) << kind;
        EXPECT_EQ(param->GetKind(), kind);
        EXPECT_EQ(param->GetName(), names[kind]);
    }
    // Taken after the six good calls, so that the two refused kinds below can be shown to add
    // nothing to the count.
    const size_t made = factory.GetMadeCount();
    EXPECT_EQ(factory.CreateParam(6), nullptr);
    EXPECT_EQ(factory.CreateParam(-1), nullptr);
    EXPECT_EQ(factory.GetMadeCount(), made);

    // A factory built on two null pointers still makes parameters; they just have an empty name.
    CGTRParamFactory bare(nullptr, nullptr);
    EXPECT_EQ(bare.CreateParam(0)->GetName(), u"");
}

TEST_F(ReportManager, ReportParametersFollowTheReportKindsAndPersist)
{
    IGTReport& all = *m_manager.GetReport(2);
    IGTRParamManager& params = *all.GetParamManager();
    ASSERT_EQ(params.GetCount(), 2);
    // The order counts as well as the set: the report header lists parameters in this order,
    // projects before columns.
    EXPECT_EQ(params.GetAt(0)->GetKind(), kGTRParamProjects);
    EXPECT_EQ(params.GetAt(1)->GetKind(), kGTRParamColumns);
    EXPECT_EQ(params.GetAt(2), nullptr);
    EXPECT_EQ(params.Find(kGTRParamDatePeriod), nullptr);

    IGTRParamManager& period = *m_manager.GetReport(3)->GetParamManager();
    ASSERT_EQ(period.GetCount(), 3);
    // Report 3 covers a period, so it has three parameters, with the date period in front.
    EXPECT_EQ(period.GetAt(0)->GetKind(), kGTRParamDatePeriod);

    auto* columns = Param<IGTRParamColums>(all, kGTRParamColumns);
    ASSERT_EQ(columns->GetCount(), 10);
    EXPECT_EQ(columns->CountShown(), 10);
    // -1 stands for no sort column; 0 would mean the first column.
    EXPECT_EQ(columns->GetSortColumn(), -1);
    EXPECT_FALSE(columns->IsDescending());
    // Being sortable is a property of the single column: the first of the ten is not, the last is.
    EXPECT_FALSE(columns->GetAt(0)->IsSortable());
    EXPECT_TRUE(columns->GetAt(9)->IsSortable());
    EXPECT_EQ(columns->GetAt(10), nullptr);

    // Changes made through this pointer must show up when the parameter is looked up again below.
    // That holds only if the report keeps one parameter manager and does not rebuild it on each
    // call.
    columns->GetAt(3)->SetShown(false);
    columns->SetSortColumn(1);
    EXPECT_EQ(all.GetParamManager(), &params);
    EXPECT_FALSE(Param<IGTRParamColums>(all, kGTRParamColumns)->GetAt(3)->IsShown());
    EXPECT_EQ(Param<IGTRParamColums>(all, kGTRParamColumns)->GetSortColumn(), 1);
}

TEST_F(ReportManager, IdListsKeepEachIdOnce)
{
    IGTReport& report = *m_manager.GetReport(1);
    auto* projects = Param<IGTRParamProjects>(report, kGTRParamProjects);
    auto* resources = Param<IGTRParamResources>(report, kGTRParamResources);
    // The second 5 is ignored, leaving 5, 7, 9. Hence a count of three, with 9 at position 2.
    for (int id : {5, 7, 5, 9})
        projects->Add(id), resources->Add(id);
    ASSERT_EQ(projects->GetCount(), 3);
    EXPECT_EQ(projects->IndexOf(9), 2);
    EXPECT_EQ(projects->IndexOf(8), -1);
    projects->RemoveAt(0);
    // The argument is a position, not an id. After the first removal the list is 7, 9, so position
    // 7 is past the end and nothing happens; the project with id 7 stays.
    projects->RemoveAt(7);
    EXPECT_EQ(projects->GetAt(0), 7);
    // Misses: -1 for a project, 0 for a resource.
    EXPECT_EQ(projects->GetAt(5), -1);
    // The two lists differ in what they answer for a bad position, so a caller cannot test both
    // against the same value.
    EXPECT_EQ(resources->GetAt(5), 0);
    EXPECT_EQ(resources->GetCount(), 3);
    resources->Clear();
    EXPECT_EQ(resources->GetCount(), 0);
}

} // namespace
} // namespace qn::test
