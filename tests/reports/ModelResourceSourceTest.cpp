/*
 * Checks an object that answers resource names from a model's kernel: one lookup by resource id,
 * and one list of names for the resources assigned to a task. Each test fills a fresh model, edits
 * it through its resource and assignment collections, and compares the answers before and after
 * the edits. The source is built on the kernel before any resource exists, so its answers must
 * come from the model's state at the time of the call.
 */
#include "reports/GTRModelResourceSource.h"
#include "tests/model/ResourceModel.h"

#include <gtest/gtest.h>

namespace qn::test {
namespace {

constexpr double H = 1.0 / 24.0;

struct ModelResourceSource : ::testing::Test {
    ResourceModel model;
    // Declared after model because members are initialised in declaration order, and this one
    // takes a reference to model's kernel.
    CGTRModelResourceSource source{*model.kernel};
};

TEST_F(ModelResourceSource, NamesALiveResourceByIdAndNothingElse)
{
    CGTResource* ann = model.Worker();
    ann->SetName(u"Ann");
    CGTResource* gone = model.Material();
    CGTTask* task = model.Task(kMonday + 8 * H, kMonday + 17 * H);
    model.resources().DeleteResource(gone);

    EXPECT_EQ(source.FindResourceName(ann->GetID()), std::optional<std::u16string>(u"Ann"));
    const struct Case {
        const char* name;
        std::int32_t id;
    } refused[] = {
        {"deleted resource", gone->GetID()},
        {"a task's id", task->GetID()},
        {"unknown id", 99999},
        {"no id", -1},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(source.FindResourceName(c.id).has_value());
    }
    // Renaming shows at once: the source reads the model, it keeps no copy.
    ann->SetName(u"Anna");
    EXPECT_EQ(source.FindResourceName(ann->GetID()), std::optional<std::u16string>(u"Anna"));
}

TEST_F(ModelResourceSource, AssignedNamesFollowTheAssignmentListOfTheTask)
{
    CGTResource* ann = model.Worker();
    ann->SetName(u"Ann");
    CGTResource* bob = model.Worker();
    bob->SetName(u"Bob");
    CGTResource* sand = model.Material();
    sand->SetName(u"Sand");
    CGTTask* task = model.Task(kMonday + 8 * H, kMonday + 17 * H);
    CGTTask* other = model.Task(kMonday + 8 * H, kMonday + 17 * H);
    // Assigned in the order Sand, Bob, Ann, which is neither alphabetical nor the order the
    // resources were created in, so the expected list can match only the order of assignment.
    model.assignments().CreateAssignment(sand, task, 3);
    model.assignments().CreateAssignment(bob, task, 100);
    model.assignments().CreateAssignment(ann, task, 50);
    model.assignments().CreateAssignment(ann, other, 100);

    using Names = std::vector<std::u16string>;
    EXPECT_EQ(source.GetAssignedResourceNames(*task), (Names{u"Sand", u"Bob", u"Ann"}));
    EXPECT_EQ(source.GetAssignedResourceNames(*other), (Names{u"Ann"}));

    model.assignments().DeleteAssignmentOf(bob, task);
    EXPECT_EQ(source.GetAssignedResourceNames(*task), (Names{u"Sand", u"Ann"}));
    // A deleted resource takes its assignments along.
    model.resources().DeleteResource(sand);
    EXPECT_EQ(source.GetAssignedResourceNames(*task), (Names{u"Ann"}));
    // Takes back just the last step, the deletion of Sand. Bob's earlier removal stays in force,
    // and Sand returns to its place ahead of Ann.
    model.undo.Undo();
    EXPECT_EQ(source.GetAssignedResourceNames(*task), (Names{u"Sand", u"Ann"}));

    CGTTask* bare = model.Task(kMonday + 8 * H, kMonday + 17 * H);
    EXPECT_TRUE(source.GetAssignedResourceNames(*bare).empty());
}

} // namespace
} // namespace qn::test
