/*
 * Checks that the row objects for resources and projects act as a front for the model objects
 * behind them. A test makes a resource or project inside a kernel update and then asks the row
 * manager for the matching row, which is there without the test having added it. Setters called on
 * the row must show up in the model object. Deleting, undoing and redoing must hide and restore
 * the very same row object, which is why the tests keep raw row pointers and compare addresses.
 */
#include "tests/appdata/RowsFixture.h"

#include "model/GTResource.h"

#include <gtest/gtest.h>

namespace {

struct ResourceRows : ::testing::Test {
    RowWorkspace ws;
    CGTResourceDataManager& rows() { return *ws.views.resources; }
};

// The call to SetCost is the same for both types, so a difference in the outcome can come only
// from the type of the resource.
TEST_F(ResourceRows, EditingTheCostSetsTheRateUnitOfAWorkerOnly)
{
    struct Case {
        const char* name;
        EGTResourceType type;
        std::int32_t unitAfter; // the resource starts with unit 2 (days)
        bool rate;
    } cases[] = {
        {"material keeps its unit", GTResourceMaterial, 2, false},
        {"worker takes the hour unit", GTResourceWorker, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IGTResource* resource = ws.AddResource(c.type);
        // Days (2) is set first so that the two outcomes can be told apart: the material must
        // still have 2 afterwards, the worker must have moved to 1.
        ws.Edit([&] { resource->SetStandardCostUnit(GTDurationDays); });
        CGTResourceData* row = rows().GetResourceData(resource);
        ASSERT_NE(row, nullptr);
        // Passes unit 1 and rate false. The material ignores the 1 and stays at 2; the worker
        // takes the 1 and later reports rate true, although false was passed.
        row->SetCost(25.0, 1, false);
        EXPECT_EQ(resource->GetStandardCost(), 25.0);
        EXPECT_EQ(resource->GetStandardCostUnit(), c.unitAfter);
        const SGTResourceCostValue cost = row->GetCost();
        EXPECT_EQ(cost.cost, 25.0);
        EXPECT_EQ(cost.unit, c.unitAfter);
        EXPECT_EQ(cost.rate, c.rate);
    }
}

TEST_F(ResourceRows, FieldsForwardToTheResource)
{
    IGTResource* resource = ws.AddResource(GTResourceMaterial);
    CGTResourceData& row = *rows().GetResourceData(resource);
    row.SetName(u"Crane");
    row.SetGroup(u"Site");
    row.SetEMail(u"crane@example.org");
    row.SetNote(u"hired");
    // SetType takes a plain int, and 1 is the worker. The resource starts as a material, so the
    // change can be seen.
    row.SetType(1);
    EXPECT_EQ(resource->GetName(), u"Crane");
    EXPECT_EQ(row.GetGroup(), u"Site");
    EXPECT_EQ(row.GetEMail(), u"crane@example.org");
    EXPECT_EQ(row.GetNote(), u"hired");
    EXPECT_EQ(resource->GetType(), GTResourceWorker);
    EXPECT_EQ(row.GetType(), 1);
}

TEST_F(ResourceRows, DeleteAndUndoBringBackTheSameRow)
{
    IGTResource* resource = ws.AddResource(GTResourceWorker);
    CGTResourceData* row = rows().GetResourceData(resource);
    ASSERT_NE(row, nullptr);
    ws.Edit([&] { ws.resourceManager().DeleteResource(resource); });
    EXPECT_EQ(rows().GetResourceData(resource), nullptr);
    // The row is read after its resource was deleted. The object has to outlive its removal from
    // the manager, because undo must hand back this same pointer.
    EXPECT_TRUE(row->IsDeleted());
    ASSERT_TRUE(ws.w.doc->Undo());
    EXPECT_EQ(rows().GetResourceData(resource), row);
    EXPECT_FALSE(row->IsDeleted());
    ASSERT_TRUE(ws.w.doc->Redo());
    EXPECT_EQ(rows().GetResourceData(resource), nullptr);
}

struct ProjectRows : ::testing::Test {
    RowWorkspace ws;
    CGTProjectDataManager& rows() { return *ws.views.projects; }
};

TEST_F(ProjectRows, AddUndoRedoKeepTheRowAndItsAttributes)
{
    CGTProject* project = nullptr;
    ws.Edit([&] { project = ws.w.projects().CreateProject(); });
    CGTProjectData* row = rows().GetProjectData(project);
    ASSERT_NE(row, nullptr);
    CGTProjectAttrib* attributes = rows().GetProjectAttrib(project);
    // The attributes are reached through the row, so keeping the row object also keeps their
    // address.
    EXPECT_EQ(attributes, &row->GetAttrib());

    ASSERT_TRUE(ws.w.doc->Undo());
    EXPECT_EQ(rows().GetProjectData(project), nullptr);
    ASSERT_TRUE(ws.w.doc->Redo());
    EXPECT_EQ(rows().GetProjectData(project), row);
    EXPECT_EQ(rows().GetProjectAttrib(project), attributes);

    // A second cycle: above, the creation was undone and redone; here a deletion is undone.
    ws.Edit([&] { ws.w.projects().DeleteProject(project); });
    EXPECT_EQ(rows().GetProjectData(project), nullptr);
    EXPECT_TRUE(row->IsDeleted());
    ASSERT_TRUE(ws.w.doc->Undo());
    EXPECT_EQ(rows().GetProjectData(project), row);
    EXPECT_FALSE(attributes->IsDeleted());
}

TEST_F(ProjectRows, FieldsForwardToTheProject)
{
    CGTProject* project = nullptr;
    ws.Edit([&] { project = ws.w.projects().CreateProject(); });
    CGTProjectData& row = *rows().GetProjectData(project);
    row.SetName(u"Bridge");
    row.SetCompany(u"Works Ltd");
    row.SetAuthor(u"M. K.");
    row.SetStart(45000.0);
    EXPECT_EQ(project->GetName(), u"Bridge");
    EXPECT_EQ(row.GetCompany(), u"Works Ltd");
    EXPECT_EQ(row.GetAuthor(), u"M. K.");
    // Compared with the project's own start, not with 45000.0, so the test does not depend on the
    // project keeping that number unchanged.
    EXPECT_EQ(row.GetStart(), project->GetStart());
}

TEST_F(ProjectRows, AddRowTwiceKeepsTheFirstRow)
{
    CGTProject* project = nullptr;
    ws.Edit([&] { project = ws.w.projects().CreateProject(); });
    CGTProjectData* row = rows().GetProjectData(project);
    // Starts as true, so the false checked below must come from AddRow.
    bool added = true;
    ws.Edit([&] { added = rows().AddRow(project); });
    EXPECT_FALSE(added);
    EXPECT_EQ(rows().GetProjectData(project), row);
}

TEST_F(ProjectRows, AProjectTheFileLeavesOutStillGetsARow)
{
    ws.w.AddChain({u"a"});
    ws.w.AddChain({u"b"});
    IGTProject* left = nullptr;
    // Ends with the last project of the iteration in left.
    for (auto it = ws.w.projects().GetProjects(); !it.IsEnd(); it.Next())
        left = it.GetCurrent();
    // Takes away the row but leaves the project, so the saved file has two projects and a row for
    // only one of them.
    ws.Edit([&] { rows().RemoveRow(left); });
    const std::vector<std::uint8_t> bytes = ws.w.Save();

    RowWorkspace loaded;
    ASSERT_TRUE(loaded.w.Load(bytes));
    std::size_t live = 0;
    for (auto it = loaded.w.projects().GetProjects(); !it.IsEnd(); it.Next(), ++live) {
        ASSERT_NE(loaded.views.projects->GetProjectData(it.GetCurrent()), nullptr);
        EXPECT_NE(loaded.views.projects->GetProjectAttrib(it.GetCurrent()), nullptr);
    }
    EXPECT_EQ(live, 2u);
    // Exactly two: the absent row was added on loading, and the stored one was not doubled.
    EXPECT_EQ(loaded.views.projects->GetRowCount(), 2u);
}

} // namespace
