// The project list and the resource sheet over a workspace made as the shell makes one: rows
// follow the model batch by batch, sort and filter, act on the rows as shown, copy and paste
// through their own clipboard formats and go to the file and back.
#include "appdata/GTApplicationData.h"
#include "appdata/GTDialogControllers.h"
#include "appdata/GTViewKind.h"
#include "appdata/NBDialogFactory.h"
#include "format/NBFormatManager.h"
#include "model/GTNotificationDocumentMessage.h"
#include "appdata/GTFilterCatalogue.h"
#include "appdata/GTProjectData.h"
#include "appdata/GTResourceData.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlColumnHeader.h"
#include "controls/grid/QNGridControlNode.h"
#include "controls/grid/QNGridControlRow.h"
#include "controls/grid/QNGridKernel.h"
#include "controls/styles/QNGridControlStyle.h"
#include "framework/QNClipboardController.h"
#include "framework/QNMessageBox.h"
#include "kernel/QNMemoryFile.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTResource.h"
#include "model/GTResourceManager.h"
#include "platform/WQNClipboardController.h"
#include "tests/model/DocumentWorkspace.h"
#include "tests/support/ScopedHook.h"
#include "views/GTActiveController.h"
#include "views/GTDocumentViews.h"
#include "views/gantt/GTGanttController.h"
#include "views/gantt/GTGanttViewManager.h"
#include "views/lists/GTProjectController.h"
#include "views/lists/GTResourceController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace list_controllers_test {

// Stands in for the message box so that no test waits on a user: a box that would be shown is
// counted and answered with OK. The counter is a function-local static and outlives a single test,
// so AppScope sets it back to zero.
struct BoxCount {
    static int& Count()
    {
        static int count = 0;
        return count;
    }
    static int Present(const std::u16string&, const std::u16string&, std::uint32_t)
    {
        ++Count();
        return QN_ANSWER_OK;
    }
};

// The application data must be there before the document makes its views.
struct AppScope {
    // Runs after the member `presenter` has been initialised, so the counting presenter is already
    // in place when the application data and the clipboard controller are set up. Only the address
    // of `app` is stored here; the caller must keep the object alive longer than the scope.
    explicit AppScope(CGTApplicationData& app)
    {
        SetApplicationData(&app);
        BoxCount::Count() = 0;
        InstallClipboardController();
    }
    // In Lists this runs after the document and its views are destroyed and before `app` is, so
    // the global pointer is there while they are torn down and does not outlive the object it
    // names.
    ~AppScope() { SetApplicationData(nullptr); }
    qn::test::ScopedHook<QNMessageBoxPresenter> presenter{&SetMessageBoxPresenter, &BoxCount::Present};
};

// Turns each UTF-16 unit into one char without any encoding, so it gives readable results for
// ASCII text alone. Test data and expected strings that pass through here must stay within ASCII.
std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

// One complete workspace per test. The member order is the construction order and matters: `scope`
// publishes `app`, then `views` is made, and `w` comes last because it takes both the settings and
// the address of the views. Destruction runs the other way round. Moving `w` up would build the
// document before the application data is set.
struct Lists {
    qn::test::TestApplicationSettings settings;
    CGTApplicationData app{false};
    AppScope scope{app};
    CGTDocumentViews views;
    DocumentWorkspace w{settings, &views};

    // Starts with an empty undo history, so a later HasUndo() reports what the test did and not
    // what building the workspace may have recorded.
    Lists() { w.doc->GetUndoManager()->ClearAll(); }

    CGTProjectController& Projects() { return *views.GetProjectList()->GetProjectController(); }
    CGTResourceController& Resources() { return *views.GetResourceSheet()->GetResourceController(); }
    IGTResourceManager& ResourceManager() { return w.Manager<CGTResourceManager>(kGTClassResourceManager); }

    // Column `column` of the shown data rows, "|"-separated.
    static std::string Column(CGTListController& list, int column)
    {
        CQNGridControl& grid = *list.GetGridControl();
        std::string out;
        // Starts behind the fixed rows, so the header is left out, and walks the layout rows, so
        // the result has the order on screen after sorting and filtering. With no data rows the
        // result is an empty string.
        for (int i = grid.GetFixedRowCount(); i < grid.GetLayoutRowCount(); ++i) {
            CQNGridControlRow* row = grid.GetLayoutRow(i);
            auto* cell = row ? dynamic_cast<CQNGridControlCell*>(row->GetChild(column)) : nullptr;
            // A missing row or a child that is not a cell becomes "?", while an empty cell adds
            // nothing between the bars. "|ACME" therefore means two rows, the first with a blank
            // cell. The bar goes before each row but the first.
            out += (i > grid.GetFixedRowCount() ? "|" : "") + (cell ? Narrow(cell->GetText()) : std::string("?"));
        }
        return out;
    }

    // Creates all the projects in one update batch, with start dates ten days apart: three names
    // give 45000, 45010 and 45020. The bracket closes on return, so the rows are in the list by
    // the time the caller reads it. The result has the order of `names`, whatever order the list
    // shows.
    std::vector<CGTProject*> AddProjects(const std::vector<std::u16string>& names, double start = 45000.0)
    {
        std::vector<CGTProject*> out;
        CQNUpdateBracket<CQNKernel> update(w.kernel());
        for (const auto& name : names) {
            CGTProject* project = w.projects().CreateProject();
            project->SetName(name);
            project->SetStart(start);
            start += 10.0;
            out.push_back(project);
        }
        return out;
    }
    // The same single batch as AddProjects, for resources. They are made as materials, so the cost
    // is a plain amount; a test that needs a worker's rate goes through AddNew() of the resource
    // list.
    std::vector<IGTResource*> AddResources(const std::vector<std::pair<std::u16string, double>>& named)
    {
        std::vector<IGTResource*> out;
        CQNUpdateBracket<CQNKernel> update(w.kernel());
        for (const auto& [name, cost] : named) {
            IGTResource* resource = ResourceManager().AddResource(GTResourceMaterial, false);
            resource->SetName(name);
            resource->SetStandardCost(cost);
            out.push_back(resource);
        }
        return out;
    }
    // Selects the shown rows at these positions (from 1, the header being 0).
    static void Select(CGTListController& list, const std::vector<int>& rows)
    {
        CQNGridControl& grid = *list.GetGridControl();
        // Drops the earlier selection first, since the ranges below are added to what is there.
        // Each row gets a one-cell range of its own, which lets a test pick rows that are not
        // neighbours, such as {1, 3}.
        grid.ClearSelection();
        for (int row : rows)
            grid.AddRange(CQNGridSelectionRange{row, 1, row, 1, true});
    }
    // Reads the raw bytes of one format. The buffer is sized from the clipboard's own answer while
    // it is open, and an empty vector comes back when it cannot be opened.
    std::vector<std::uint8_t> Clipboard(std::uint32_t format)
    {
        IQNClipboardController& clipboard = *GetClipboardController();
        std::vector<std::uint8_t> bytes;
        if (clipboard.Open(true)) {
            bytes.resize(clipboard.GetDataSize(format));
            clipboard.GetData(format, bytes.data(), bytes.size());
            clipboard.Close();
        }
        return bytes;
    }
    // Returns void because the ASSERT macros need it. A failed assertion here leaves this helper,
    // not the calling test, which runs on with the failure recorded.
    void SetClipboard(std::uint32_t format, const std::vector<std::uint8_t>& bytes)
    {
        IQNClipboardController& clipboard = *GetClipboardController();
        ASSERT_TRUE(clipboard.Open(false));
        ASSERT_TRUE(clipboard.SetData(format, bytes.data(), bytes.size()));
        clipboard.Close();
    }
};

TEST(ListControllers, ColumnsOfBothLists)
{
    Lists l;
    struct Case {
        const char* name;
        CGTListController* list;
        std::vector<std::pair<std::string, double>> columns;
    } cases[] = {
        {"projects", &l.Projects(),
         {{"#", 40}, {"Project Name", 200}, {"Start Date", 100}, {"Company", 150}, {"Author", 150}}},
        {"resources", &l.Resources(),
         {{"#", 40}, {"Name", 200}, {"Type", 100}, {"Cost", 100}, {"Group", 200}, {"E-Mail", 200}, {"Note", 200}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQNGridControl& grid = *c.list->GetGridControl();
        // Must stop the test on a mismatch: the loop below indexes the expected columns by the
        // grid's count and would read past their end if the grid had more.
        ASSERT_EQ(grid.GetColumnCount(), static_cast<int>(c.columns.size()));
        for (int i = 0; i < grid.GetColumnCount(); ++i) {
            EXPECT_EQ(Narrow(grid.GetColumn(i)->GetCaption()), c.columns[i].first);
            EXPECT_DOUBLE_EQ(grid.GetColumn(i)->GetWidth(), c.columns[i].second);
        }
        // Column 0 holds the running number, which is given by position and so is no key to sort
        // by.
        EXPECT_FALSE(c.list->IsSortable(0));
        EXPECT_TRUE(c.list->IsSortable(1));
    }
}

TEST(ListControllers, RowsFollowTheModelAndAreNumberedAfterEachBatch)
{
    Lists l;
    const auto projects = l.AddProjects({u"Alpha", u"Beta", u"Gamma"});
    EXPECT_EQ(Lists::Column(l.Projects(), 1), "Alpha|Beta|Gamma");
    EXPECT_EQ(Lists::Column(l.Projects(), 0), "1|2|3");
    {
        // Added and deleted in one batch: no row; the deletion renumbers the rest.
        CQNUpdateBracket<CQNKernel> update(l.w.kernel());
        // These edits share one batch with the deletion of Alpha. The list sees the outcome at the
        // end of the bracket: `passing` leaves no trace, Beta moves from number 2 to 1 and Gamma
        // from 3 to 2, and the company set on Gamma still reaches its row.
        CGTProject* passing = l.w.projects().CreateProject();
        l.w.projects().DeleteProject(passing);
        l.w.projects().DeleteProject(projects[0]);
        projects[2]->SetCompany(u"ACME");
    }
    EXPECT_EQ(Lists::Column(l.Projects(), 1), "Beta|Gamma");
    EXPECT_EQ(Lists::Column(l.Projects(), 0), "1|2");
    EXPECT_EQ(Lists::Column(l.Projects(), 3), "|ACME");
    l.AddResources({{u"Steel", 12.5}});
    EXPECT_EQ(Lists::Column(l.Resources(), 1), "Steel");
}

// A new resource is a worker whose cost reads as a rate; a material's cost as an amount.
TEST(ListControllers, AddResourceGivesAWorkerWithARate)
{
    Lists l;
    // Called without a bracket around it: the new row must be there as soon as AddNew() returns.
    l.Resources().AddNew();
    ASSERT_EQ(Lists::Column(l.Resources(), 0), "1");
    EXPECT_EQ(Lists::Column(l.Resources(), 2), "Worker");
    const std::string cost = Lists::Column(l.Resources(), 3);
    EXPECT_NE(cost.find('/'), std::string::npos) << cost;
    // Layout row 0 is the header, so 1 is the row just added.
    EXPECT_EQ(l.Resources().GetGridControl()->GetFocusRow(), 1);

    l.AddResources({{u"Sand", 12.5}});
    const std::string material = Lists::Column(l.Resources(), 3);
    // The column now reads worker cost, bar, material cost. The slash of the worker's rate is
    // expected, so the search starts behind the bar and looks at the material alone.
    EXPECT_EQ(material.substr(material.find('|') + 1).find('/'), std::string::npos) << material;
}

// Sorting goes by the values, not the texts: start dates and standard costs.
TEST(ListControllers, SortingByDateAndCostUsesTheValues)
{
    Lists l;
    auto projects = l.AddProjects({u"Late", u"Early", u"Middle"});
    {
        CQNUpdateBracket<CQNKernel> update(l.w.kernel());
        // Replaces the ascending dates given by AddProjects, so that creation order (Late, Early,
        // Middle) differs from date order: 44000, 45001, 45300.
        projects[0]->SetStart(45300.0); // a text that sorts first as text in some formats
        projects[1]->SetStart(44000.0);
        projects[2]->SetStart(45001.0);
    }
    // The costs have one, two and three digits before the point. Compared as text, 100 would come
    // before 80 and 80 before 9, the reverse of the order expected below.
    l.AddResources({{u"Nine", 9.0}, {u"Eighty", 80.0}, {u"Hundred", 100.0}});
    struct Case {
        const char* name;
        CGTListController* list;
        int column;
        const char* order;
    } cases[] = {
        {"projects by start", &l.Projects(), 2, "Early|Middle|Late"},
        {"resources by cost", &l.Resources(), 3, "Nine|Eighty|Hundred"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.list->GetGridControl()->SortByColumn(c.column);
        EXPECT_EQ(Lists::Column(*c.list, 1), c.order);
    }
}

// The project pane as the list fills it.
class RecordingProjectPane : public IGTProjectDlgController {
public:
    // Keeps the latest selection alone, replacing the one before it. An empty vector is a
    // meaningful call: it is how the pane learns that nothing is selected any more.
    void SetSelection(const std::vector<IGTProject*>& projects, IQNKernel*) override { shown = projects; }
    std::vector<IGTProject*> shown;
};

// With the list sorted, the selection names the rows as shown: Show Project, the panes, Copy
// and Delete.
TEST(ListControllers, SelectionActsOnTheRowsAsShown)
{
    Lists l;
    // The factory takes ownership; `pane` is a borrowed pointer that stays usable while `l` lives.
    // The cast down is right because the object returned is the one registered in the same call.
    auto* pane = static_cast<RecordingProjectPane*>(
        l.app.GetDialogFactory().Register(GTDlgProjectPane, std::make_unique<RecordingProjectPane>()));
    auto projects = l.AddProjects({u"C", u"A", u"B"});
    CGTActiveController active;
    active.Activate(&l.Projects());
    // Creation order is C, A, B and the shown order A, B, C. Row 1 is therefore projects[1]; code
    // that took the row position for a model position would pick C.
    l.Projects().GetGridControl()->SortByColumn(1);
    ASSERT_EQ(Lists::Column(l.Projects(), 1), "A|B|C");
    Lists::Select(l.Projects(), {1});
    EXPECT_EQ(l.Projects().GetSelectedProjectID(), projects[1]->GetID());
    EXPECT_EQ(pane->shown, std::vector<IGTProject*>{projects[1]});
    l.Projects().Copy();
    ASSERT_TRUE(l.Projects().Paste());
    // The copy carries the same name and takes its place by the sort, next to the original and not
    // at the end.
    EXPECT_EQ(Lists::Column(l.Projects(), 1), "A|A|B|C");
    l.Projects().Deactivate();
    EXPECT_TRUE(pane->shown.empty());
    {
        CQNUpdateBracket<CQNKernel> update(l.w.kernel());
        // The reverse list begins with the project added last, the pasted copy. Removing it brings
        // the list back to A, B, C for the steps below.
        l.w.projects().DeleteProject(l.w.projects().GetProjectsReverse().GetCurrent());
    }
    Lists::Select(l.Projects(), {1, 3});
    // Two rows are selected, so there is no single project to name: the ID is -1 and Show Project
    // is not available.
    EXPECT_EQ(l.Projects().GetSelectedProjectID(), -1);
    EXPECT_FALSE(l.Projects().CanShowProject());
    l.Projects().DeleteSelected();
    // Shown rows 1 and 3 are A and C, which leaves B. Taken as creation positions they would have
    // been C and B, leaving A.
    EXPECT_EQ(Lists::Column(l.Projects(), 1), "B");
}

// Confirmed workspace properties (another currency) refill every cost.
TEST(ListControllers, WorkspacePropertiesRefreshTheCosts)
{
    Lists l;
    l.AddResources({{u"Sand", 2.0}});
    // Adds a worker beside the material, so both forms of cost, rate and amount, have to be
    // written again.
    l.Resources().AddNew();
    auto* formats = dynamic_cast<CNBFormatManager*>(l.w.doc->GetFormatManager());
    ASSERT_NE(formats, nullptr);
    formats->SetCurrencySymbol(u"EUR");
    CGTNotificationDocumentMessage changed;
    // The refill hangs on this broadcast, sent after the symbol is changed so that the cells are
    // formatted with the new one.
    l.w.doc->BroadcastNotification(&changed);
    const std::string costs = Lists::Column(l.Resources(), 3);
    // The text covers both rows, so a single cost still written with the dollar sign fails here.
    // The next check alone would be content with one refreshed row.
    EXPECT_EQ(costs.find('$'), std::string::npos) << costs;
    EXPECT_NE(costs.find("EUR"), std::string::npos) << costs;
}

// Two of three new projects fail the filter in the same batch, and the user is told once, not once
// per hidden row.
TEST(ListControllers, HiddenInsertionShowsOneFilterMessage)
{
    Lists l;
    CQNFilter& filter = l.app.GetFilterManager().CreateFilter();
    // The type ties the filter to one kind of view. The project list accepts it because of this,
    // and the resource sheet refuses it at the end of the test.
    filter.SetType(GTViewProjects);
    auto item = GTCreateFilterItem(0, 1);
    ASSERT_NE(item, nullptr);
    // The item is set up before it is handed over: AddItem() takes the unique_ptr, and `item` is
    // null afterwards.
    item->SetCondition(QNFilterContains);
    static_cast<CQNFilterItemString*>(item.get())->SetValue(u"KEEP");
    filter.AddItem(std::move(item));
    l.Projects().SetFilter(filter.GetID());
    ASSERT_EQ(l.Projects().GetFilter(), filter.GetID());
    l.AddProjects({u"KEEP", u"drop1", u"drop2"});
    // The count was zeroed when `l` was built, so the 1 belongs wholly to this test.
    EXPECT_EQ(BoxCount::Count(), 1);
    EXPECT_EQ(Lists::Column(l.Projects(), 1), "KEEP");
    // A filter of another view's kind is refused.
    EXPECT_FALSE(l.Resources().AcceptsFilter(filter.GetID()));
}

// Deleting two projects is one step; undo brings both rows back with numbers and styles.
TEST(ListControllers, DeletingTwoProjectsUndoesInOneStep)
{
    Lists l;
    l.AddProjects({u"A", u"B", u"C"});
    CQNGridControl& grid = *l.Projects().GetGridControl();
    // Row 2 is B. GetOwnStyle() gives a style that belongs to the row and can be renamed without
    // touching other rows; the name serves as a mark to recognise it after the undo.
    IQNStyle* style = grid.GetLayoutRow(2)->GetOwnStyle();
    ASSERT_NE(style, nullptr);
    style->SetName(u"marked");
    l.w.doc->GetUndoManager()->ClearAll();
    Lists::Select(l.Projects(), {1, 2});
    l.Projects().DeleteSelected();
    EXPECT_EQ(Lists::Column(l.Projects(), 1), "C");
    EXPECT_EQ(Lists::Column(l.Projects(), 0), "1");
    ASSERT_TRUE(l.w.doc->Undo());
    // An empty history after one Undo() proves that both deletions were recorded as a single step.
    EXPECT_FALSE(l.w.doc->HasUndo());
    EXPECT_EQ(Lists::Column(l.Projects(), 1), "A|B|C");
    EXPECT_EQ(Lists::Column(l.Projects(), 0), "1|2|3");
    EXPECT_EQ(grid.GetLayoutRow(2)->GetStyle()->GetName(), u"marked");
}

// Deleting resources keeps the focus where the first deleted row was, or on the new last row.
TEST(ListControllers, DeletingResourcesKeepsAFocusRow)
{
    Lists l;
    l.AddResources({{u"R1", 1}, {u"R2", 2}, {u"R3", 3}, {u"R4", 4}, {u"R5", 5}});
    Lists::Select(l.Resources(), {4, 5});
    l.Resources().DeleteSelected();
    EXPECT_EQ(Lists::Column(l.Resources(), 1), "R1|R2|R3");
    // The first deleted row stood at 4, but three rows are left, so the focus falls back to the
    // last one, R3 at position 3.
    EXPECT_EQ(l.Resources().GetGridControl()->GetFocusRow(), 3);
    // Nothing selected: nothing happens and no step is recorded.
    l.w.doc->GetUndoManager()->ClearAll();
    l.Resources().GetGridControl()->ClearSelection();
    l.Resources().DeleteSelected();
    EXPECT_FALSE(l.w.doc->HasUndo());
}

// Copy and paste of a project: one row more, with the row's style and a complete Gantt chart,
// in one undo step. Resources likewise.
TEST(ListControllers, CopyAndPasteAddOneRowWithItsStyle)
{
    Lists l;
    auto projects = l.AddProjects({u"Plan"});
    {
        CQNUpdateBracket<CQNKernel> update(l.w.kernel());
        // The tasks give the chart check at the end something to count; a pasted project without
        // its tasks would still pass the row checks.
        projects[0]->GetSummary()->InsertChild(-1)->SetName(u"Task 1");
        projects[0]->GetSummary()->InsertChild(-1)->SetName(u"Task 2");
    }
    l.AddResources({{u"Crane", 250.0}});
    // Both elements are cast to the common base because the braced list must have one element
    // type. The same steps then hold for either list.
    for (CGTListController* list : {static_cast<CGTListController*>(&l.Projects()),
                                    static_cast<CGTListController*>(&l.Resources())}) {
        CQNGridControl& grid = *list->GetGridControl();
        IQNStyle* style = grid.GetLayoutRow(1)->GetOwnStyle();
        ASSERT_NE(style, nullptr);
        style->SetName(u"copied style");
        l.w.doc->GetUndoManager()->ClearAll();
        Lists::Select(*list, {1});
        list->Copy();
        ASSERT_TRUE(list->CanPaste());
        ASSERT_TRUE(list->Paste());
        // The header, the original and the pasted row.
        ASSERT_EQ(grid.GetLayoutRowCount(), 3);
        EXPECT_EQ(Lists::Column(*list, 0), "1|2");
        EXPECT_EQ(grid.GetLayoutRow(2)->GetStyle()->GetName(), u"copied style");
        // Equal names but different objects: the pasted row has a style of its own, so a later
        // change to one row does not show in the other.
        EXPECT_NE(grid.GetLayoutRow(2)->GetStyle(), grid.GetLayoutRow(1)->GetStyle());
        ASSERT_TRUE(l.w.doc->Undo());
        EXPECT_FALSE(l.w.doc->HasUndo());
        EXPECT_EQ(grid.GetLayoutRowCount(), 2);
        // Redo is checked and also needed: it leaves the pasted project in place, and the chart
        // check after the loop selects it at row 2.
        ASSERT_TRUE(l.w.doc->Redo());
        EXPECT_EQ(grid.GetLayoutRowCount(), 3);
    }
    // The pasted project's chart shows its two tasks.
    const std::vector<std::int32_t> ids = [&] {
        Lists::Select(l.Projects(), {2});
        return l.Projects().GetSelectedIds();
    }();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_NE(ids.front(), projects[0]->GetID());
    // Chart controllers are looked up by project ID, so the ID of the pasted project, which must
    // differ from the original's, leads to its own chart.
    CGTGanttController* chart = l.views.GetGanttViews()->GetController(ids.front());
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(chart->ReadMaps(), nullptr);
    EXPECT_EQ(chart->ReadMaps()->items.size(), 2u);
}

// A damaged payload changes nothing: cut short anywhere, or with style pairs whose count runs
// past the data. Pairs naming ids outside the pasted set are skipped.
TEST(ListControllers, MalformedPayloadsAreRefusedWhole)
{
    Lists l;
    l.AddProjects({u"Plan"});
    CQNGridControl& grid = *l.Projects().GetGridControl();
    // Gives the row a style so that the payload ends with one style pair. The cases below count
    // bytes back from that end: the pair count at 12, the object ID at 8 and the style reference
    // at 4.
    grid.GetLayoutRow(1)->GetOwnStyle()->SetName(u"styled");
    Lists::Select(l.Projects(), {1});
    l.Projects().Copy();
    const std::uint32_t format = RegisterProjectClipboardFormat();
    const std::vector<std::uint8_t> good = l.Clipboard(format);
    ASSERT_GT(good.size(), 16u);
    const std::size_t projectsBefore = l.w.projects().GetProjectCount();
    // Clears the step left by adding the project, so that HasUndo() below can tell whether a
    // refused paste recorded anything.
    l.w.doc->GetUndoManager()->ClearAll();

    struct Case {
        const char* name;
        // Keeping size - 12 drops the pair count along with the pair; size - 4 keeps the count of
        // 1 and the ID but loses the last word of the pair.
        std::size_t keep;          // bytes kept from the start
        std::int64_t pairCount;    // replaces the pair count when not negative
    } cases[] = {
        {"half the objects", good.size() / 2, -1},
        {"no pairs", good.size() - 12, -1},
        {"a pair cut short", good.size() - 4, -1},
        {"count past the data", good.size(), 0x10000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c.keep));
        if (c.pairCount >= 0) {
            const auto count = static_cast<std::uint32_t>(c.pairCount);
            // Overwrites the count in place, so the data keeps its full length but promises
            // 0x10000000 pairs where a single one follows.
            std::memcpy(bytes.data() + bytes.size() - 12, &count, 4);
        }
        l.SetClipboard(format, bytes);
        // The cases share one workspace, so each refusal must leave it exactly as it was, or the
        // counts are off for the next case too.
        EXPECT_FALSE(l.Projects().Paste());
        EXPECT_EQ(l.w.projects().GetProjectCount(), projectsBefore);
        EXPECT_EQ(grid.GetLayoutRowCount(), 2);
        EXPECT_FALSE(l.w.doc->HasUndo());
    }
    // A pair naming an object that was not pasted is skipped; the paste itself stands.
    std::vector<std::uint8_t> stray = good;
    const std::int32_t strayId = 0x7FFF0000;
    std::memcpy(stray.data() + stray.size() - 8, &strayId, 4);
    l.SetClipboard(format, stray);
    EXPECT_TRUE(l.Projects().Paste());
    ASSERT_EQ(grid.GetLayoutRowCount(), 3);
    // The paste goes through, but the style pair no longer names the pasted project, so the new
    // row falls back to the kernel's default style. Pointers are compared, not names.
    EXPECT_EQ(grid.GetLayoutRow(2)->GetStyle(), l.Projects().GetGridKernel()->GetDefaultStyle());
}

// Items 360 and 390 go to the file and back: rows, order, widths, styles.
TEST(ListControllers, BothListsRoundTripThroughTheFile)
{
    Lists l;
    l.AddProjects({u"B", u"A"});
    l.AddResources({{u"Sand", 3.0}, {u"Clay", 4.0}});
    // Column 3 starts at 150, so 321 cannot be mistaken for the default width after loading.
    l.Projects().GetGridControl()->GetColumn(3)->SetWidth(321.0);
    l.Resources().GetGridControl()->GetLayoutRow(2)->GetOwnStyle()->SetName(u"clay row");
    const std::vector<std::uint8_t> bytes = l.w.Save();
    ASSERT_FALSE(bytes.empty());

    // A second workspace, which also takes over the global application data. From here on `l` is
    // no longer used; the saved bytes are all that passes between the two.
    Lists read;
    ASSERT_TRUE(read.w.Load(bytes));
    // B before A is the stored order. Loading neither sorts the rows nor builds them afresh by
    // name.
    EXPECT_EQ(Lists::Column(read.Projects(), 1), "B|A");
    EXPECT_EQ(Lists::Column(read.Projects(), 0), "1|2");
    EXPECT_EQ(Lists::Column(read.Resources(), 1), "Sand|Clay");
    EXPECT_DOUBLE_EQ(read.Projects().GetGridControl()->GetColumn(3)->GetWidth(), 321.0);
    EXPECT_EQ(read.Resources().GetGridControl()->GetLayoutRow(2)->GetStyle()->GetName(), u"clay row");
    // The rows are bound again: they edit and follow the model.
    auto* data = dynamic_cast<CGTProjectData*>(read.Projects().GetGridControl()->GetLayoutRow(1)->GetDataObject());
    ASSERT_NE(data, nullptr);
    {
        CQNUpdateBracket<CQNKernel> update(read.w.kernel());
        // Writes through the data object of the row, and the check below reads the cell: the
        // change has to go to the project and come back to the list.
        data->SetName(u"Renamed");
    }
    EXPECT_EQ(Lists::Column(read.Projects(), 1), "Renamed|A");
}

// A stored pair whose object or node does not resolve is dropped; its node goes, and the
// object gets a new row.
TEST(ListControllers, UnresolvedStoredPairsAreDropped)
{
    struct Case {
        const char* name;
        // Distance of the overwritten word from the end of the saved bytes. The closing pair is an
        // object ID followed by a node reference, four bytes each, so 8 hits the ID and 4 the
        // node.
        std::size_t fromEnd;
        std::uint32_t value;
    } cases[] = {
        {"project missing", 8, 0x7FFF0000u},
        {"node missing", 4, 0x7FFF0000u},
        {"node of another class", 4, 1u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lists l;
        l.AddProjects({u"Only"});
        std::vector<std::uint8_t> bytes = l.w.Save();
        // Item 390 is the last: its one pair ends the file.
        std::memcpy(bytes.data() + bytes.size() - c.fromEnd, &c.value, 4);
        Lists read;
        ASSERT_TRUE(read.w.Load(bytes));
        EXPECT_EQ(Lists::Column(read.Projects(), 1), "Only");
        // One row means that the stored node was removed when its pair was dropped. Had it stayed
        // beside the newly made row, the root would have two children.
        EXPECT_EQ(read.Projects().GetGridControl()->GetRoot()->GetChildCount(), 1);
        auto* row = read.Projects().GetGridControl()->GetLayoutRow(1);
        EXPECT_NE(dynamic_cast<CGTProjectData*>(row->GetDataObject()), nullptr);
    }
}

// A file older than version 10 (no items 360 and 390) gets every row.
TEST(ListControllers, AVersionNineFileBuildsEveryRow)
{
    Lists l;
    l.AddProjects({u"P1", u"P2"});
    l.AddResources({{u"R1", 1.0}});
    std::vector<std::uint8_t> bytes;
    // Builds a file of just three words: the signature, version 9 and a zero. Nothing follows
    // them, so there is no stored row to read for either list.
    for (std::uint32_t word : {static_cast<std::uint32_t>(CQNSerializationManager::kDefaultSignature), 9u, 0u})
        bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(&word),
                     reinterpret_cast<const std::uint8_t*>(&word) + 4);
    CQNSerializationManager old;
    // The manager itself is at version 10 while the data says 9, which is what makes both items
    // count as absent from the file.
    old.SetVersion(10);
    old.AddItem(*l.views.GetResourceSheet());
    old.AddItem(*l.views.GetProjectList());
    // The old file's rows come from the model as it stands.
    {
        CQNUpdateBracket<CQNKernel> update(l.w.kernel());
        // Empties both lists first, so that the rows found afterwards can only have been made by
        // the load. Removal and loading share one batch, and the checks come after it has closed.
        l.Projects().GetGridControl()->GetRoot()->RemoveAllChildren();
        l.Resources().GetGridControl()->GetRoot()->RemoveAllChildren();
        CQNArch in(static_cast<const void*>(bytes.data()), bytes.size(), true);
        ASSERT_TRUE(old.Serialize(in));
    }
    // Both views were added to `old`, which is destroyed before `l`, so they are added to the
    // document's own manager again.
    l.w.doc->GetSerializationManager()->AddItem(*l.views.GetResourceSheet());
    l.w.doc->GetSerializationManager()->AddItem(*l.views.GetProjectList());
    EXPECT_EQ(Lists::Column(l.Projects(), 1), "P1|P2");
    EXPECT_EQ(Lists::Column(l.Resources(), 1), "R1");
    // Counts the nodes under the root, which would show a project that had been given two rows.
    EXPECT_EQ(l.Projects().GetGridControl()->GetRoot()->GetChildCount(), 2);
}

} // namespace list_controllers_test
