// The report wizard's data over real reports of a small workspace: what loading puts into
// the data objects (and into the parameters), and what Finish stores back.
#include "appdata/GTDocumentOperations.h"
#include "appdata/GTReportWizardData.h"
#include "format/NBStringResDecoder.h"
#include "kernel/QNText.h"
#include "model/GTResource.h"
#include "model/GTResourceManager.h"
#include "reports/GTRParam.h"
#include "reports/GTRParamManager.h"
#include "reports/GTReport.h"
#include "reports/GTReportManager.h"
#include "tests/model/DocumentWorkspace.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <iomanip>

namespace {

using Ids = std::vector<std::int32_t>;

// The order of the members matters, since they are destroyed in reverse. The wizard goes before
// the workspace whose parameters it was bound to, and the decoder and the settings outlive the
// objects built on them.
struct ReportWizardData : ::testing::Test {
    qn::test::TempDir dir;
    qn::test::TestApplicationSettings settings;
    CNBStringResDecoder decoder;
    CGTDocumentOperations operations{qn::Utf8ToUtf16(dir.path().string()), nullptr, decoder};
    DocumentWorkspace w{settings};
    CGTReportWizardDlgController wizard;
    Ids projects;
    Ids resources;

    ReportWizardData()
    {
        wizard.ResetData();
        w.AddChain({u"a1", u"a2"});
        w.AddChain({u"b1"});
        w.AddChain({u"c1"});
        // Ids are collected in the manager's own order. The tests name projects by their index in
        // this list, and the order of the chosen ones is compared with it.
        for (auto it = w.projects().GetProjects(); !it.IsEnd(); it.Next())
            projects.push_back(it.GetCurrent()->GetID());
        auto& people = w.Manager<CGTResourceManager>(kGTClassResourceManager);
        CQNUpdateBracket<CQNKernel> update(w.kernel());
        for (const char16_t* name : {u"Ann", u"Bob"}) {
            IGTResource* resource = people.AddResource(GTResourceWorker, false);
            resource->SetName(name);
            resources.push_back(resource->GetID());
        }
    }
    // Runs before any member is destroyed, so the document still exists when the operations let go
    // of it.
    ~ReportWizardData() override { operations.ReleaseDocument(*w.doc); }

    qn::IGTReport& Report(int id) { return *operations.GetReportManager(*w.doc)->GetReport(id); }
    template <class Param>
    Param& ParamOf(int id, int kind)
    {
        // Both the find and the cast are dereferenced unchecked. Pass only an id obtained from
        // ReportWith for the same kind, and the interface that belongs to that kind.
        return *dynamic_cast<Param*>(Report(id).GetParamManager()->Find(kind));
    }
    // Binding also loads. After this call the wizard's data objects hold the parameters' present
    // values, so a test has to set up the parameters first.
    void Bind(int id) { wizard.SetParamManager(Report(id).GetParamManager(), &w.kernel()); }
    template <class List>
    static Ids IdsOf(const List& list)
    {
        Ids out;
        for (int i = 0; i < list.GetCount(); ++i)
            out.push_back(list.GetAt(i));
        return out;
    }
    // The first report with a parameter of the kind.
    int ReportWith(int kind)
    {
        // Searching by kind keeps the tests independent of which report number carries which
        // parameter.
        for (int id = 1; id <= 16; ++id)
            if (Report(id).GetParamManager()->Find(kind))
                return id;
        // Marks the test as failed without stopping it, so a valid report id still has to be
        // returned.
        ADD_FAILURE() << "no report has parameter kind " << kind;
        return 1;
    }
};

TEST_F(ReportWizardData, EveryReportGetsOneLoadedObjectPerParameterInItsOrder)
{
    for (int id = 1; id <= 16; ++id) {
        SCOPED_TRACE(id);
        Bind(id);
        const std::vector<int> kinds = Report(id).GetParamKinds();
        if (kinds.empty()) {
            // Nothing to ask: the wizard forgets the report and keeps the last one's data.
            EXPECT_EQ(wizard.GetParamManager(), nullptr);
            continue;
        }
        // The kinds are gathered in the order of the items, so the comparison below checks order
        // and completeness together. An extra, missing or swapped item makes the two lists differ.
        std::vector<int> made;
        for (const auto& [kind, item] : wizard.Data()->GetItems()) {
            made.push_back(kind);
            EXPECT_EQ(item->GetKind(), kind);
            EXPECT_EQ(item->GetOwner(), wizard.Data());
        }
        EXPECT_EQ(made, kinds);
        // Item gives null for a report without this parameter, and the check is then skipped.
        // Where it exists, all projects are expected, because a parameter with nothing chosen
        // means all of them.
        if (auto* chosen = wizard.Data()->Item<CGTReportParamDOProjects>(qn::kGTRParamProjects)) {
            EXPECT_EQ(chosen->GetChosen(), projects);
        }
        if (auto* chosen = wizard.Data()->Item<CGTReportParamDOResources>(qn::kGTRParamResources)) {
            EXPECT_EQ(chosen->GetChosen(), resources);
        }
    }
}

TEST_F(ReportWizardData, ChosenObjectsAreTheExistingOnesAndFinishStoresThem)
{
    const struct Case {
        const char* name;
        Ids before; // indexes into the workspace's projects, 9 for a gone one
        Ids chosen; // the same after loading
    } cases[] = {
        {"none means all", {}, {0, 1, 2}},
        {"kept in workspace order", {2, 0}, {0, 2}},
        {"a gone project drops out", {9, 1}, {1}},
        {"only gone ones mean all", {9}, {0, 1, 2}},
    };
    const int id = ReportWith(qn::kGTRParamProjects);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& param = ParamOf<qn::IGTRParamProjects>(id, qn::kGTRParamProjects);
        // The parameter outlives the loop turn and still holds what the last Apply stored, so it
        // is emptied for each case.
        param.Clear();
        // For the second case this adds the third project and then the first. Loading has to give
        // the first and then the third, so the stored order is not kept. Index 9 becomes the id
        // 999999, which no project here has.
        for (std::int32_t index : c.before)
            param.Add(index == 9 ? 999999 : projects[std::size_t(index)]);
        Bind(id);
        Ids expected;
        for (std::int32_t index : c.chosen)
            expected.push_back(projects[std::size_t(index)]);
        auto* item = wizard.Data()->Item<CGTReportParamDOProjects>(qn::kGTRParamProjects);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetChosen(), expected);
        // The entries list all the projects on offer, however few of them are chosen.
        ASSERT_EQ(item->GetEntries().size(), 3u);
        EXPECT_EQ(item->GetEntries()[1].id, projects[1]);
        // Stored on Finish although the page was never shown.
        EXPECT_TRUE(item->IsModified());
        // Writes the cleaned list back. The parameter then holds real ids even where it was empty
        // or held a gone project before.
        wizard.Apply();
        EXPECT_EQ(IdsOf(param), expected);
    }
}

TEST_F(ReportWizardData, EditsReachTheParametersOnlyOnFinish)
{
    const int id = ReportWith(qn::kGTRParamResources);
    auto& param = ParamOf<qn::IGTRParamResources>(id, qn::kGTRParamResources);
    param.Clear();
    param.Add(resources[1]);
    Bind(id);
    auto* item = wizard.Data()->Item<CGTReportParamDOResources>(qn::kGTRParamResources);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetChosen(), Ids{resources[1]});
    item->ClearChosen();
    item->AddChosen(resources[0]);
    // Added twice on purpose. The list stored at the end has this resource once, so a second add
    // must not make a duplicate.
    item->AddChosen(resources[0]);
    item->AddChosen(resources[1]);
    // Read from the parameter and not from the item, to show that the edits so far live in the
    // data object alone.
    EXPECT_EQ(IdsOf(param), Ids{resources[1]});
    EXPECT_EQ(wizard.ShowModal(), 0); // no view: nothing shown, nothing finished
    EXPECT_FALSE(wizard.IsApplied());
    EXPECT_EQ(IdsOf(param), Ids{resources[1]});
    wizard.Apply();
    EXPECT_TRUE(wizard.IsApplied());
    EXPECT_EQ(IdsOf(param), (Ids{resources[0], resources[1]}));
}

TEST_F(ReportWizardData, UntouchedColumnsAreNotWrittenBack)
{
    const int id = ReportWith(qn::kGTRParamColumns);
    auto& param = ParamOf<qn::IGTRParamColums>(id, qn::kGTRParamColumns);
    // The test works on column 1, so a report with a single column would not do. ASSERT stops
    // before GetAt(1) is used.
    ASSERT_GT(param.GetCount(), 1);
    Bind(id);
    auto* item = wizard.Data()->Item<CGTReportParamDOColumns>(qn::kGTRParamColumns);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(int(item->GetEntries().size()), param.GetCount());
    EXPECT_EQ(item->GetEntries()[1].name, param.GetAt(1)->GetName());
    EXPECT_FALSE(item->IsModified());
    // Values set again as they were, or out of range, change nothing.
    item->SetColumnShown(1, item->GetEntries()[1].shown);
    // The two indexes lie just outside either end. The second call passes the opposite of what
    // column 0 shows, so an index wrapped round to 0 would be noticed as a change.
    item->SetColumnShown(-1, true);
    item->SetColumnShown(param.GetCount(), !item->GetEntries()[0].shown);
    item->SetSortColumn(item->GetSortColumn());
    EXPECT_FALSE(item->IsModified());
    // A change made behind the wizard's back survives a Finish that did not touch the columns.
    const bool shown = param.GetAt(1)->IsShown();
    // Done after loading, so the item still holds the old value. Writing untouched columns back
    // would undo this flip, which is what the check after Apply would catch.
    param.GetAt(1)->SetShown(!shown);
    wizard.Apply();
    EXPECT_EQ(param.GetAt(1)->IsShown(), !shown);

    Bind(id);
    // Fetched again after the new binding, since the old pointer belongs to the earlier load.
    item = wizard.Data()->Item<CGTReportParamDOColumns>(qn::kGTRParamColumns);
    // The parameter now holds the flipped value and the item has loaded it, so setting the
    // original one is a real change and marks the item.
    item->SetColumnShown(1, shown);
    item->SetDescending(!param.IsDescending());
    // Remembered before Apply, because the parameter's own answer is turned round by it.
    const bool descending = !param.IsDescending();
    EXPECT_TRUE(item->IsModified());
    wizard.Apply();
    EXPECT_EQ(param.GetAt(1)->IsShown(), shown);
    EXPECT_EQ(param.IsDescending(), descending);
}

TEST_F(ReportWizardData, AnEmptyPeriodIsProposedAndWrittenAtOnce)
{
    const int id = ReportWith(qn::kGTRParamDatePeriod);
    auto& param = ParamOf<qn::IGTRParamDatePeriod>(id, qn::kGTRParamDatePeriod);
    {
        // The last project runs longest.
        CQNUpdateBracket<CQNKernel> update(w.kernel());
        // Makes the latest finish come from the last project, so a proposal taken from the first
        // project alone would fail. The bracket closes before the dates are read below.
        w.projects().GetProjectAt(2)->GetSummaryTask()->GetChild(0)->SetDuration(4, GTDurationDays);
    }
    double start = 0;
    double finish = 0;
    bool any = false;
    for (auto it = w.projects().GetProjects(); !it.IsEnd(); it.Next(), any = true) {
        const IGTTask* summary = it.GetCurrent()->GetSummaryTask();
        // The first project sets both dates and later ones only widen the span. Starting the
        // minimum from 0 would leave it at 0 for good. The flag turns true in the loop's
        // increment, after the first pass.
        start = any ? std::min(start, summary->GetDesignStart()) : summary->GetDesignStart();
        finish = any ? std::max(finish, summary->GetDesignFinish()) : summary->GetDesignFinish();
    }
    // The proposed start has to be clearly different from day 0, else the first two cases could
    // not tell a proposal from an empty period left alone.
    ASSERT_GT(start, 1.0);
    ASSERT_LT(start, finish) << std::setprecision(10) << start << " " << finish;
    const struct Case {
        const char* name;
        double start, finish;
        // With 0.25 to 0.75 both dates lie within day 0 and count as not set, so the projects'
        // span is proposed. With 0 to 45010 the finish is real, so the period stays as it is,
        // start included.
        double loadedStart, loadedFinish;
    } cases[] = {
        {"nothing set", 0, 0, start, finish},
        {"within day 0", 0.25, 0.75, start, finish},
        {"a period kept", 45000, 45010.5, 45000, 45010.5},
        {"only a finish kept", 0, 45010, 0, 45010},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        param.SetStart(c.start);
        param.SetFinish(c.finish);
        // Bound again for each case, after the dates are set, because the proposal is made while
        // loading.
        Bind(id);
        auto* item = wizard.Data()->Item<CGTReportParamDODatePeriod>(qn::kGTRParamDatePeriod);
        ASSERT_NE(item, nullptr);
        EXPECT_DOUBLE_EQ(item->GetStart(), c.loadedStart);
        EXPECT_DOUBLE_EQ(item->GetFinish(), c.loadedFinish);
        // Marked in all four cases, also where the period was kept unchanged.
        EXPECT_TRUE(item->IsModified());
        // Written although the wizard was not finished.
        EXPECT_DOUBLE_EQ(param.GetStart(), c.loadedStart);
        EXPECT_DOUBLE_EQ(param.GetFinish(), c.loadedFinish);
    }
}

TEST_F(ReportWizardData, IntervalAndLevelRoundTrip)
{
    for (int kind : {int(qn::kGTRParamTimeInterval), int(qn::kGTRParamLevelTasks)}) {
        SCOPED_TRACE(kind);
        const int id = ReportWith(kind);
        Bind(id);
        auto* item = wizard.Data()->Item<CGTReportParamDOIntValue>(kind);
        ASSERT_NE(item, nullptr);
        // Unlike the projects and the period, loading an interval or level does not mark the item,
        // so a Finish without an edit has nothing to store here.
        EXPECT_FALSE(item->IsModified());
        item->SetValue(3);
        wizard.Apply();
        qn::IGTRParam* param = Report(id).GetParamManager()->Find(kind);
        // Both kinds share one data class but store through different interfaces. Only the cast
        // that fits the kind of this turn succeeds, and the other check is passed over.
        if (auto* interval = dynamic_cast<qn::IGTRParamTimeInterval*>(param)) {
            EXPECT_EQ(interval->GetInterval(), 3);
        }
        if (auto* level = dynamic_cast<qn::IGTRParamLevelTasks*>(param)) {
            EXPECT_EQ(level->GetLevel(), 3);
        }
        // Loading again proves the other direction: the value comes back from the parameter and
        // not from the item that was edited.
        Bind(id);
        EXPECT_EQ(wizard.Data()->Item<CGTReportParamDOIntValue>(kind)->GetValue(), 3);
    }
}

TEST_F(ReportWizardData, ItemsAreMadeOncePerKnownKind)
{
    CGTReportWizardDlgData& data = *wizard.Data();
    // Starts from no items, so the count at the end covers only what this test made.
    data.ClearItems();
    // Kinds outside the known ones give null, and the size check below shows that they leave no
    // entry behind.
    EXPECT_EQ(data.GetOrMakeItem(-1), nullptr);
    EXPECT_EQ(data.GetOrMakeItem(6), nullptr);
    CGTReportParamDOItem* first = data.GetOrMakeItem(qn::kGTRParamDatePeriod);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(data.GetOrMakeItem(qn::kGTRParamDatePeriod), first);
    // Finding never creates, in contrast to GetOrMakeItem.
    EXPECT_EQ(data.FindItem(qn::kGTRParamColumns), nullptr);
    EXPECT_EQ(data.GetItems().size(), 1u);
    // A parameter of another kind is not touched by a data object.
    qn::IGTRParam* columns = Report(ReportWith(qn::kGTRParamColumns)).GetParamManager()->Find(qn::kGTRParamColumns);
    // A period item is given a columns parameter. Loading a real period marks the item as
    // modified, as the period test shows, so an unmarked item here means that the load turned the
    // parameter down.
    first->Load(columns, &w.kernel());
    first->Store(columns);
    EXPECT_FALSE(first->IsModified());
}

} // namespace
