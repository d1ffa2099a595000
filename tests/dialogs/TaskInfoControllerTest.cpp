// The task information controller over a model: filling from a selection (mixed fields keep
// the first task's value and say they differ), writing each stored value at once, applying the
// sheet as one undo step, and the two working copies (links into the task, assignments).
#include "appdata/GTTexts.h"
#include "framework/QNMessageBox.h"
#include "model/GTLink.h"
#include "tests/dialogs/TaskInfoWorkspace.h"
#include "tests/support/ScopedHook.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

namespace {

using ::testing::ElementsAre;

// Kept free of the test framework's base class so that a table-driven test can build a new model
// for each of its cases; the two test classes below add that base.
struct TaskInfoFixture : TaskInfoWorkspace {
    // The sheet's OK around what the pages store: one outer update.
    void ApplyAsSheet(const std::function<void(CGTTaskInfoDlgData&)>& store = {})
    {
        // The pages' values go in after BeginApply and before Apply, so those writes and the
        // controller's own fall into the same outer update. AnEditOfTwoTasksIsOneUndoStep depends
        // on this order.
        sheet.controller.BeginApply();
        if (store)
            store(sheet.Data());
        sheet.controller.Apply();
        sheet.controller.EndApply();
    }

    // The reference points into the rows of the current selection. Ask for it again after each
    // Select, which fills the rows anew.
    SGTTaskResourceRow& Row(CGTResource* resource)
    {
        for (auto& row : sheet.Data().resourceRows)
            if (row->resourceId == resource->GetID())
                return *row;
        // ADD_FAILURE records the failure but does not leave the function, so some row must still
        // be returned; this needs at least one row to exist.
        ADD_FAILURE() << "no row";
        return *sheet.Data().resourceRows.front();
    }
    // "units/hours" of the assignment, "-" without one.
    std::string Assignment(CGTTask* task, CGTResource* resource)
    {
        IGTAssignment* found = assignments().FindAssignment(resource, task);
        if (!found)
            return "-";
        // Both numbers are rounded to whole ones, so 50 units with 4 hours of work reads "50/4".
        return std::to_string(std::lround(found->GetUse())) + "/"
               + std::to_string(std::lround(found->GetManHour(GTDurationHours)));
    }

    // Built without an argument it acts as the sheet; tests that want the pane build their own
    // with true. The workspace is a base class, so it exists before this member and outlives it.
    RegisteredController sheet;
};

class TaskInfoController : public ::testing::Test, public TaskInfoFixture {};
// Assignments: the rows of the resources for the selected tasks, and what OK writes.
class TaskInfoAssignments : public ::testing::Test, public TaskInfoFixture {};

TEST_F(TaskInfoController, MixedNameShowsTheFirstAndApplyLeavesBoth)
{
    // The order counts: B is given first, so its name is the one shown.
    Select(sheet.controller, {b, c});
    EXPECT_EQ(sheet.Data().name.Get(), u"B");
    EXPECT_EQ(sheet.Data().GetState(1), ValueStateSelectionDiffers);
    // The page stores the name it shows; nothing changes.
    ApplyAsSheet([](CGTTaskInfoDlgData& d) { d.name.Set(d.name.Get()); });
    EXPECT_EQ(b->GetName(), u"B");
    // Had the shown value been written to the whole selection, C would now be called B.
    EXPECT_EQ(c->GetName(), u"C");
    EXPECT_FALSE(undo.Undo()) << "nothing was written";
}

TEST_F(TaskInfoController, AnEditOfTwoTasksIsOneUndoStep)
{
    Select(sheet.controller, {b, c});
    ApplyAsSheet([](CGTTaskInfoDlgData& d) {
        d.name.Set(u"Z");
        d.baseCost.Set(250.0);
    });
    EXPECT_EQ(b->GetName(), u"Z");
    EXPECT_EQ(c->GetName(), u"Z");
    EXPECT_EQ(c->GetBaseCost(), 250.0);
    // A single undo has to take back two fields on two tasks. The second call further down returns
    // false, which shows that no other step was left, not even from building the model.
    EXPECT_TRUE(undo.Undo());
    EXPECT_EQ(b->GetName(), u"B");
    EXPECT_EQ(c->GetName(), u"C");
    EXPECT_EQ(b->GetBaseCost(), 0.0);
    EXPECT_FALSE(undo.Undo());
}

// The second task (named as the first) differs in one field: that field is marked, with the
// fields the model moves along with it.
TEST_F(TaskInfoController, EachDifferingFieldIsMarked)
{
    // The ids are the numbers GetState takes. The loop below asks for 1 to 12 in every case, so a
    // missing mark fails and so does an extra one.
    struct Case {
        const char* name;
        std::function<void(TaskInfoFixture&)> change;
        std::set<int> ids;
    };
    const Case cases[] = {
        {"name", [](TaskInfoFixture& t) { t.c->SetName(u"X"); }, {1}},
        {"note", [](TaskInfoFixture& t) { t.c->SetNote(u"n"); }, {12}},
        {"same number in another unit",
         [](TaskInfoFixture& t) {
             // Both tasks show the number 8, but 8 hours and 8 days are different lengths, so 7 is
             // marked along with 2. The next case is the reverse: the length is equal and only the
             // unit differs, which marks 2 alone.
             t.b->SetDurationInUnit(8.0, GTDurationHours);
             t.c->SetDurationInUnit(8.0, GTDurationDays);
         },
         {2, 7}},
        {"same length in another unit",
         [](TaskInfoFixture& t) { t.c->SetDuration(t.b->GetDesignDuration(), GTDurationHours); },
         {2}},
        {"completion", [](TaskInfoFixture& t) { t.c->SetComplete(0.5); }, {4}},
        {"kind", [](TaskInfoFixture& t) { t.c->SetMilestone(true); }, {2, 5}},
        {"start", [](TaskInfoFixture& t) { t.c->MoveBy(3.0); }, {6, 7}},
        {"deadline flag", [](TaskInfoFixture& t) { t.c->SetHasDeadline(true); }, {8, 9}},
        {"base cost", [](TaskInfoFixture& t) { t.c->SetBaseCost(10.0); }, {10}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A model for each case, so that one case's change cannot add marks to the next.
        TaskInfoFixture fresh;
        // With equal names id 1 stays unmarked unless the case itself renames C, as the first one
        // does.
        fresh.c->SetName(u"B");
        test.change(fresh);
        fresh.Select(fresh.sheet.controller, {fresh.b, fresh.c});
        for (int id = 1; id <= 12; ++id)
            EXPECT_EQ(fresh.sheet.Data().GetState(id), test.ids.count(id) ? ValueStateSelectionDiffers : ValueStateUnchanged)
                << "id " << id;
    }
}

TEST_F(TaskInfoController, APhaseTakesNoDurationFinishOrMilestone)
{
    Select(sheet.controller, {a});
    CGTTaskInfoDlgData& d = sheet.Data();
    EXPECT_EQ(d.kind.Get(), StateTaskPhase);
    // Read from the model before the edits. The controller is active, so each Set below would
    // reach the task at once, and no apply is needed to see whether it was refused.
    const double duration = a->GetDesignDuration();
    const double finish = a->GetDesignFinish();
    // The offsets make the new values differ from the current ones; storing equal values would
    // prove nothing.
    d.duration.Set(d.duration.Get() + 5.0);
    d.finish.Set(d.finish.Get() + 9.0);
    d.kind.Set(StateTaskMilestone);
    EXPECT_EQ(a->GetDesignDuration(), duration);
    EXPECT_EQ(a->GetDesignFinish(), finish);
    EXPECT_FALSE(a->IsMilestone());
}

TEST_F(TaskInfoController, StartAndDurationTogetherLeaveTheFinishUnwritten)
{
    Select(sheet.controller, {b});
    const double start = sheet.Data().start.Get();
    // While active, each Set would write on its own and the finish, stored last, would win. Held
    // back, all three values meet in one Apply, which has to choose between them.
    sheet.controller.SetActive(false); // only Apply writes
    sheet.Data().start.Set(start + 2.0);
    sheet.Data().duration.Set(3.0);
    // Contradicts the other two on purpose: a duration of 3 from start + 2 ends long before start
    // + 20.
    sheet.Data().finish.Set(start + 20.0);
    ApplyAsSheet();
    // Duration, then start: the finish follows from them.
    EXPECT_EQ(b->GetLastEnteredField(), GTEnteredStart);
    // The two entered fields record the order of the writes. A finish written as well would have
    // taken one of these places.
    EXPECT_EQ(b->GetPreviousEnteredField(), GTEnteredDuration);
    EXPECT_NEAR(b->GetDesignDurationInUnit(), 3.0, 1e-9);
    EXPECT_LT(b->GetDesignFinish(), start + 20.0);
}

TEST_F(TaskInfoController, AFinishDateEndsAtTheLastSecondOfTheDay)
{
    Select(sheet.controller, {b});
    // Dates count in days, and the sheet's finish is a whole day without a time, which the sums
    // below rely on.
    const double day = sheet.Data().finish.Get() + 4.0;
    sheet.Data().finish.Set(day);
    // 1.0 / 86400.0 is one second, so the task ends at 23:59:59 of the chosen day and not at its
    // first moment.
    EXPECT_DOUBLE_EQ(b->GetFinish(), day + 1.0 - 1.0 / 86400.0);
    // 0.75 is 18:00. The result is the same as for the bare day, so a time already present is
    // dropped and not added to.
    EXPECT_DOUBLE_EQ(CGTTaskInfoDlgController::EndOfDay(day + 0.75), day + 1.0 - 1.0 / 86400.0);
}

TEST_F(TaskInfoController, ADeadlineBoxGivesEachTaskItsOwnDeadline)
{
    // As a pane the controller writes each Set straight to the model; no apply follows in this
    // test.
    RegisteredController pane(true);
    // Moves C so that the two tasks do not share one finish; a single deadline copied to both
    // would then fail the check in the loop.
    c->MoveBy(2.0);
    Select(pane.controller, {b, c});
    pane.Data().hasDeadline.Set(true);
    for (CGTTask* task : {b, c}) {
        EXPECT_TRUE(task->HasDeadline());
        EXPECT_DOUBLE_EQ(task->GetDeadline(), task->GetDesignFinish() + 0.703);
    }
    EXPECT_TRUE(undo.Undo());
    EXPECT_FALSE(b->HasDeadline()) << "the pane's change is one undo step";
}

// Three flags are checked together because severalSelected really says "not exactly one": it is
// also true for an empty selection. Only IsValid tells none from two.
TEST_F(TaskInfoController, PredecessorsNeedExactlyOneTaskWithSomethingToLink)
{
    struct Case {
        const char* name;
        std::vector<CGTTask*> tasks;
        bool unavailable;
        bool several;
    };
    // A1 alone under A: A2, B and C can precede it.
    const Case cases[] = {
        {"one task", {a1}, false, false},
        {"two tasks", {b, c}, true, true},
        {"none", {}, true, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<IGTTreeItem*> items;
        for (CGTTask* task : test.tasks)
            items.push_back(task->GetTreeItem());
        // Called directly because the selection may be empty here; it takes tree items, not tasks.
        sheet.controller.SetSelection(items, kernel.get(), &formats);
        EXPECT_EQ(sheet.Data().linksUnavailable, test.unavailable);
        EXPECT_EQ(sheet.Data().severalSelected, test.several);
        EXPECT_EQ(sheet.Data().IsValid(), !test.tasks.empty());
    }
}

TEST_F(TaskInfoController, ALoneTaskHasNothingToLink)
{
    // This workspace has its own A, B and C, but the single task goes into a project of its own.
    // The empty candidate list therefore also shows that tasks of other projects are not offered.
    TaskInfoWorkspace lone;
    CGTProject* other = lone.projects().CreateProject();
    CGTTask* only = nullptr;
    {
        // The block ends the update before the task is selected.
        CQNUpdateBracket<CQNKernel> update(*lone.kernel);
        only = Add(other->GetSummary(), u"Only");
    }
    RegisteredController controller;
    lone.Select(controller.controller, {only});
    EXPECT_TRUE(controller.Data().linksUnavailable);
    // Links are unavailable here for want of candidates, not because of the number selected, and
    // the two flags keep these reasons apart.
    EXPECT_FALSE(controller.Data().severalSelected);
    EXPECT_TRUE(controller.Data().linkCandidates.empty());
}

TEST_F(TaskInfoController, APhaseIsOfferedNeitherItsSubtasksNorItsAncestors)
{
    Select(sheet.controller, {a});
    std::vector<std::string> offered;
    for (const SGTLinkCandidate& candidate : sheet.Data().linkCandidates)
        offered.push_back(std::to_string(candidate.position) + " " + Narrow(candidate.name));
    // A's subtasks A1 and A2 are left out but still count in the numbering, so B keeps position 4
    // and C position 5.
    EXPECT_THAT(offered, ElementsAre("4 B", "5 C"));

    Select(sheet.controller, {a1});
    offered.clear();
    for (const SGTLinkCandidate& candidate : sheet.Data().linkCandidates)
        offered.push_back(Narrow(candidate.name));
    // Seen from A1, its parent A is missing, while its sibling A2 is offered.
    EXPECT_THAT(offered, ElementsAre("A2", "B", "C"));
}

TEST_F(TaskInfoController, LinkRowsApplyDeletionsChangesAndAdditions)
{
    // The rows come in the order the links were made: rows[0] is A1 > C and rows[1] is A2 > C.
    ASSERT_EQ(links().AddLink(a1, c, GTLinkFinishStart, 0.0, GTDurationDays, false), 0);
    ASSERT_EQ(links().AddLink(a2, c, GTLinkStartStart, 0.0, GTDurationDays, false), 0);
    undo.ClearAll();
    Select(sheet.controller, {c});
    auto& rows = sheet.Data().linkRows;
    ASSERT_EQ(rows.size(), 2u);
    // The first row is retyped and then deleted: its link still goes.
    rows[0]->type = GTLinkFinishFinish;
    rows[0]->deleted = true;
    // The second is re-pointed to the predecessor the first one had; only the deletion
    // before it makes room.
    rows[1]->predecessorId = a1->GetID();
    // Saved before applying, to tell a link that was changed from one deleted and made again.
    const std::int32_t keptId = rows[1]->linkId;
    // A new row from B, and a new row deleted again, which makes nothing.
    rows.push_back(std::make_unique<SGTTaskLinkRow>(SGTTaskLinkRow{-1, b->GetID(), GTLinkStartStart, 2.0, 2}));
    // A link id of -1 marks a row that has no link in the model yet; the last value sets deleted.
    rows.push_back(std::make_unique<SGTTaskLinkRow>(SGTTaskLinkRow{-1, a2->GetID(), 2, 0.0, 2, 0, true}));
    // ApplyLinks returns the refusals as text, and an empty text means there were none. Called
    // directly, it lets the test read that text without a message box.
    EXPECT_EQ(sheet.controller.ApplyLinks(), u"");
    // The number after the colon is the link type, 0 being start to start. A1>C:0 is thus the
    // re-pointed second row, which kept its type; the first row's link was finish to start, 2 in
    // this list, and is gone.
    EXPECT_THAT(LinkList(), ElementsAre("A1>C:0", "B>C:0"));
    EXPECT_EQ(links().FindLink(a1, c)->GetID(), keptId) << "a changed link keeps its id";
    EXPECT_NEAR(links().FindLink(b, c)->GetLagInUnit(), 2.0, 1e-9);
}

TEST_F(TaskInfoController, RefusedLinksAreListedInOneMessage)
{
    // Of these three links only A2 > C leads into C, so the selection gets one row. C > B is what
    // turns any link from B to C into a cycle.
    ASSERT_EQ(links().AddLink(c, b, GTLinkFinishStart, 0.0, GTDurationDays, false), 0);
    ASSERT_EQ(links().AddLink(a1, b, GTLinkFinishStart, 0.0, GTDurationDays, false), 0);
    ASSERT_EQ(links().AddLink(a2, c, GTLinkFinishStart, 0.0, GTDurationDays, false), 0);
    Select(sheet.controller, {c});
    ASSERT_EQ(sheet.Data().linkRows.size(), 1u);
    // Editing the row A2 > C into B > C closes the cycle B > C > B.
    sheet.Data().linkRows[0]->predecessorId = b->GetID();
    // A new link from B again, and one from C's own successor... a link that exists.
    sheet.Data().linkRows.push_back(std::make_unique<SGTTaskLinkRow>(SGTTaskLinkRow{-1, a2->GetID()}));
    // The order matters for the second message: the refused edit leaves A2 > C in place, so the
    // new row from A2 asks for a link that is still there. Had the edit gone through, the pair
    // would have been free.
    const std::u16string text = sheet.controller.ApplyLinks();
    EXPECT_EQ(text, u"Following errors occured while creating links to this task \"5 - C\" :\n\n"
                    u"From task \"4 - B\" : You are trying to create a cycle of tasks. Try to select another link type.\n"
                    u"From task \"3 - A2\" : This link already exists.\n"
                    u"\nThese links were not created");
    // The same three links as at the start: a refusal neither removes the link being edited nor
    // touches those of other tasks.
    EXPECT_THAT(LinkList(), ElementsAre("C>B:2", "A1>B:2", "A2>C:2"));
}

TEST_F(TaskInfoController, OneRefusalMakesAFiveLineMessageBox)
{
    ASSERT_EQ(links().AddLink(c, b, GTLinkFinishStart, 0.0, GTDurationDays, false), 0);
    Select(sheet.controller, {c});
    sheet.Data().linkRows.push_back(std::make_unique<SGTTaskLinkRow>(SGTTaskLinkRow{-1, b->GetID()}));
    std::vector<std::u16string> boxes;
    // The presenter below captures nothing, so that it can serve as a plain function, and reaches
    // the list through this static pointer. It is set in a separate statement because a static's
    // initializer runs only once, while the list is local to each run.
    static std::vector<std::u16string>* shown = nullptr;
    shown = &boxes;
    {
        const qn::test::ScopedHook<QNMessageBoxPresenter> presenter(
            &SetMessageBoxPresenter, [](const std::u16string& text, const std::u16string& caption, std::uint32_t style) {
                // Each box becomes one string: caption, one digit, text. The digit is the style
                // shifted right by 8 bits, so a style from 0x100 to 0x1FF gives 1; values above 9
                // would not come out as digits.
                shown->push_back(caption + u"|" + std::u16string(1, char16_t(u'0' + (style >> 8))) + u"|" + text);
                return int(QN_ANSWER_OK);
            });
        // Goes through the whole apply, unlike the test before, since it is this path that shows
        // the refusals in a box.
        ApplyAsSheet();
    }
    ASSERT_EQ(boxes.size(), 1u);
    // The five lines are the heading, an empty line, the one refusal, another empty line and the
    // closing sentence.
    EXPECT_EQ(boxes[0], u"Link error|1|Following errors occured while creating links to this task \"5 - C\" :\n\n"
                        u"From task \"4 - B\" : You are trying to create a cycle of tasks. Try to select another "
                        u"link type.\n\nThese links were not created");
}

// The model answers a type change that went ahead with "exists": no refusal.
TEST_F(TaskInfoController, ARetypedLinkIsNoRefusal)
{
    ASSERT_EQ(links().AddLink(b, c, GTLinkStartStart, 0.0, GTDurationDays, false), 0);
    Select(sheet.controller, {c});
    sheet.Data().linkRows[0]->type = GTLinkFinishFinish;
    sheet.Data().linkRows[0]->lag = 1.0;
    EXPECT_EQ(sheet.controller.ApplyLinks(), u"");
    // Type 3 is finish to finish, so the change did reach the model, and the empty text above is
    // not hiding a refusal.
    EXPECT_THAT(LinkList(), ElementsAre("B>C:3"));
    EXPECT_NEAR(links().FindLink(b, c)->GetLagInUnit(), 1.0, 1e-9);
}

TEST_F(TaskInfoAssignments, RowsShowWhatEverySelectedTaskShares)
{
    assignments().AddAssignment(worker, b, 100.0);
    assignments().AddAssignment(worker, c, 100.0);
    assignments().AddAssignment(material, b, 3.0);
    // With one task selected nothing can differ, so the row shows that task's own units and work.
    Select(sheet.controller, {b});
    EXPECT_TRUE(Row(worker).assigned);
    EXPECT_FALSE(Row(worker).differs);
    EXPECT_EQ(Row(worker).units, 100.0);
    EXPECT_EQ(Row(worker).manHour, assignments().FindAssignment(worker, b)->GetManHour(GTDurationHours));
    EXPECT_TRUE(Row(material).material);

    Select(sheet.controller, {b, c});
    EXPECT_FALSE(Row(worker).differs) << "same units and work on both";
    EXPECT_EQ(Row(worker).count, 2);
    EXPECT_TRUE(Row(material).differs) << "only one of the two has it";

    // A change made in the model does not reach rows already filled; the selection is made again
    // so that 50 against 100 units shows up.
    assignments().FindAssignment(worker, c)->SetUse(50.0);
    Select(sheet.controller, {b, c});
    EXPECT_TRUE(Row(worker).differs);
}

// Each expected text is units/hours as Assignment writes it. A first assignment takes its work
// from the units: 50 units give 4 hours where 100 give 8. Changing the units of an existing one
// keeps its work, so 200 units still show 8 hours.
TEST_F(TaskInfoAssignments, OnlyEditedRowsApply)
{
    struct Case {
        const char* name;
        std::function<void(TaskInfoFixture&)> before;
        std::function<void(SGTTaskResourceRow&)> edit;
        const char* b;
        const char* c;
    };
    // Besides its value, each edit sets manHourEdited, which decides between units and work when
    // both were changed: the later edit wins. So work 2 and then units 50 gives "50/8", while
    // units 50 and then work 2 gives "100/2". A rowState of 3 marks the row as edited; without it
    // the last case's 0 units would unassign the worker.
    auto units = [](double v) { return [v](SGTTaskResourceRow& r) { r.units = v, r.assigned = true, r.manHourEdited = false, r.rowState = 3; }; };
    auto work = [](double v) { return [v](SGTTaskResourceRow& r) { r.manHour = v, r.manHourUnit = 1, r.manHourEdited = true, r.rowState = 3; }; };
    auto both = [](TaskInfoFixture& t) {
        t.assignments().AddAssignment(t.worker, t.b, 100.0);
        t.assignments().AddAssignment(t.worker, t.c, 100.0);
    };
    const Case cases[] = {
        {"units for an unassigned resource assign it to both", nullptr, units(50.0), "50/4", "50/4"},
        {"0 units unassign it from both", both, units(0.0), "-", "-"},
        {"new units change both", both, units(200.0), "200/8", "200/8"},
        {"work then units: the units win", both, [&](SGTTaskResourceRow& r) { work(2.0)(r), units(50.0)(r); }, "50/8", "50/8"},
        {"units then work: the work wins", both, [&](SGTTaskResourceRow& r) { units(50.0)(r), work(2.0)(r); }, "100/2", "100/2"},
        {"work alone for an unassigned resource assigns nothing", nullptr, work(5.0), "-", "-"},
        {"a row not edited writes nothing", both, [](SGTTaskResourceRow& r) { r.units = 0.0; }, "100/8", "100/8"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TaskInfoFixture t;
        // Cases without a preparation hold an empty function, and calling one would throw.
        if (test.before)
            test.before(t);
        t.Select(t.sheet.controller, {t.b, t.c});
        // The edit has to follow the selection, which would otherwise replace the row.
        test.edit(t.Row(t.worker));
        t.ApplyAsSheet();
        EXPECT_EQ(t.Assignment(t.b, t.worker), test.b);
        EXPECT_EQ(t.Assignment(t.c, t.worker), test.c);
    }
}

TEST_F(TaskInfoAssignments, TheRowsFollowEachNewSelection)
{
    Select(sheet.controller, {b});
    // These two lines are an edit that would assign the worker with 50 units if it were applied,
    // as the first case of the previous table does.
    Row(worker).units = 50.0;
    Row(worker).rowState = 3;
    // The sheet was cancelled: a new selection drops the edit.
    Select(sheet.controller, {b, c});
    ApplyAsSheet();
    // "50/4" here would mean that the dropped edit had survived the new selection.
    EXPECT_EQ(Assignment(b, worker), "-");
    EXPECT_EQ(Assignment(c, worker), "-");
}

TEST_F(TaskInfoController, ThePaneFillsNeitherLinksNorResources)
{
    RegisteredController pane(true);
    Select(pane.controller, {a1});
    // The same task on the sheet is offered A2, B and C, so the list is empty because this is the
    // pane and not for want of candidates. The plain fields are still filled, as the name shows.
    EXPECT_TRUE(pane.Data().linkCandidates.empty());
    EXPECT_TRUE(pane.Data().resourceRows.empty());
    EXPECT_EQ(pane.Data().name.Get(), u"A1");
    EXPECT_TRUE(pane.Data().IsValid());
}

} // namespace
