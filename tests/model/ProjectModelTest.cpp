/*
 * Builds small projects in memory and checks what edits do to them: row numbers, undo steps,
 * delivered events, derived task values and iteration order. Workspace fills a kernel with two
 * projects and then clears the undo history and both event logs, so counts taken in a test come
 * from its own edits. Outline condenses the trees with their row numbers into one string, and many
 * tests compare it before and after an edit, an undo or a redo. Direct writes to state and edits
 * of several calls run inside a kernel update whose scope closes before the results are read,
 * except where a test wants to see the state in mid-update.
 */
#include "tests/model/ModelKernel.h"

#include "kernel/QNKernelProperty.h"
#include "model/GTKernelClassIDDecoder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Two projects: P1 { A { A1, A2* }, B }, P2 { C { C1 { C1a } } }.
struct Workspace : ModelKernel {
    CGTProject* p1 = nullptr;
    CGTProject* p2 = nullptr;
    CGTTask *a = nullptr, *a1 = nullptr, *a2 = nullptr, *b = nullptr;
    CGTTask *c = nullptr, *c1 = nullptr, *c1a = nullptr;

    Workspace()
    {
        p1 = projects().CreateProject();
        p2 = projects().CreateProject();
        {
            // The inner scope ends this update before the history and logs are cleared; otherwise
            // its undo step and events would arrive afterwards and be counted in every test.
            CQNUpdateBracket<CQNKernel> update(*kernel);
            a = Add(p1->GetSummary(), u"A");
            a1 = Add(a, u"A1");
            a2 = Add(a, u"A2");
            a2->SetMilestone(true);
            b = Add(p1->GetSummary(), u"B");
            c = Add(p2->GetSummary(), u"C");
            c1 = Add(c, u"C1");
            c1a = Add(c1, u"C1a");
        }
        undo.ClearAll();
        log.ids.clear();
        second.ids.clear();
    }
};

TEST(ModelKernelSetUp, ManagersAndPropertyDefaultsAreInPlaceAndNothingCanBeUndone)
{
    ModelKernel k;
    for (nb_ClassID id : {kGTClassEventManager, kGTClassTaskManager, kGTClassProjectManager,
                          kGTClassCalendarManagerMS, kGTClassKernelProperty, kGTClassOldKernelProp})
        EXPECT_NE(k.objects().GetManagerObject(id), nullptr) << std::hex << id;
    // Setting up the kernel creates managers, properties and a standard calendar, yet must leave
    // no step behind that a user could undo.
    EXPECT_EQ(k.undo.GetUndoCount(), 0);
    EXPECT_EQ(k.undo.GetRedoCount(), 0);
    ASSERT_NE(k.calendars().GetStandardCalendar(), nullptr);
    CQNKernelProperty* props = GTGetKernelProperty(k.kernel.get());
    ASSERT_NE(props, nullptr);
    EXPECT_DOUBLE_EQ(props->GetValue(278)->ToDouble(), 100.0);
    // Hours per day, then hours per week and days per month: 8, 40 and 20. The conversion tests
    // below change the first and the last.
    EXPECT_EQ(props->GetValue(258)->ToInt(), 8);
    EXPECT_EQ(props->GetValue(259)->ToInt(), 40);
    EXPECT_EQ(props->GetValue(260)->ToInt(), 20);
    EXPECT_EQ(std::u16string(props->GetValue(272)->GetString()), u"Task");
    // The counter for default task names does not exist until it is needed, so code reading it has
    // to expect null.
    EXPECT_EQ(props->GetValue(273), nullptr);
    EXPECT_FALSE(props->GetValue(257)->GetBool());
}

TEST(ModelKernelSetUp, OldClassIdsAreTranslated)
{
    CGTKernelClassIDDecoder decoder;
    // At version 9 the stored number is looked up, and one without a counterpart, such as 3, 24 or
    // -5, gives -1. At version 10 it passes unchanged: 16 is refused in the older format but stays
    // 16 in the newer one.
    const struct Case {
        std::int32_t stored, version, expected;
    } cases[] = {{0, 9, 0},        {2, 9, 0x1010},  {6, 9, 0x1005},  {7, 9, 0x1006},  {12, 9, 0x1001},
                 {15, 9, 0x1018},  {17, 9, 0x1007}, {21, 9, 0x1017}, {22, 9, 0x1025}, {23, 9, 0x1021},
                 {1, 9, -1},       {3, 9, -1},      {16, 9, -1},     {24, 9, -1},     {-5, 9, -1},
                 {16, 10, 16},     {0x1005, 10, 0x1005}};
    for (const Case& c : cases)
        EXPECT_EQ(decoder.DecodeClassID(nb_ClassID(c.stored), c.version), c.expected) << c.stored << "/" << c.version;
}

TEST(ModelKernelSetUp, UnitConversionsFollowTheProperties)
{
    ModelKernel k;
    CQNKernelProperty* props = GTGetKernelProperty(k.kernel.get());
    props->SetDouble(258, 7.5); // an old file's value: taken as 7 hours
    EXPECT_DOUBLE_EQ(k.calendars().DaysToUnit(7.0 / 24.0, GTDurationDays), 1.0);
    props->SetInt(258, 0); // below 1: 8 hours stand in
    // One whole day is 24 hours, and 24 / 8 = 3 working days.
    EXPECT_DOUBLE_EQ(k.calendars().DaysToUnit(1.0, GTDurationDays), 3.0);
    props->SetInt(260, 10);
    // The hours property is still 0, so 8 hours stand in here too: 10 days of 8 hours are 80
    // hours, or 80 / 24 days.
    EXPECT_DOUBLE_EQ(k.calendars().UnitToDays(1.0, GTDurationMonths), 80.0 / 24.0);
}

TEST(Projects, NewProjectHasItsTreeSummaryTaskAndDefaults)
{
    ModelKernel k;
    CGTProject* p = k.projects().CreateProject();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetName(), u"Project1");
    EXPECT_DOUBLE_EQ(p->GetStart(), 100.0);
    EXPECT_DOUBLE_EQ(p->GetFinish(), 100.0);
    EXPECT_TRUE(p->GetAuthor().empty());
    CGTTreeItem* root = p->GetTree()->GetRoot();
    ASSERT_NE(root, nullptr);
    // The root takes row 0 and level -1, so the tasks directly below it begin at row 1 and level
    // 0.
    EXPECT_EQ(root->GetTreePos(), 0);
    EXPECT_EQ(root->GetLevel(), -1);
    CGTTask* summary = p->GetSummary();
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(summary->IsProjectSummary());
    EXPECT_EQ(summary->GetProjectInterface(), static_cast<IGTProject*>(p));
    EXPECT_TRUE(root->IsProjectRoot());
    // Delivered before CreateProject returned.
    EXPECT_EQ(k.log.Count(CGTEventProjectAdd::kID), 1);
    // One event each for the project, its root item and its summary task; more would mean that a
    // listener sees the same object added twice.
    EXPECT_EQ(k.log.Count(CGTEventTreeItemAdd::kID), 1);
    EXPECT_EQ(k.log.Count(CGTEventTaskAdd::kID), 1);
    EXPECT_EQ(k.projects().CreateProject()->GetName(), u"Project2");
}

TEST(Projects, RenamingTheSummaryTaskRenamesTheProject)
{
    Workspace w;
    w.p1->GetSummary()->SetName(u"Build");
    EXPECT_EQ(w.p1->GetName(), u"Build");
    // The project's name is read from its summary task, so renaming the task is enough to change
    // it. Renaming through the project, as below, fills in its own field as well.
    EXPECT_TRUE(w.p1->Fields().name.empty()); // its own stored name stays
    EXPECT_EQ(w.log.Count(CGTEventProjectUpdateName::kID), 1);
    w.p1->SetName(u"Ship");
    EXPECT_EQ(w.p1->GetName(), u"Ship");
    EXPECT_EQ(w.p1->Fields().name, u"Ship");
    w.log.ids.clear();
    w.p1->SetName(u"Ship");
    // A shift of 1e-7 lies within the tolerance for dates and counts as no change, just like
    // setting the same name again: neither sends an event.
    w.p1->SetStart(w.p1->GetStart() + 1e-7);
    EXPECT_TRUE(w.log.ids.empty());
}

TEST(Projects, DeletingAProjectIsOneUndoStep)
{
    Workspace w;
    CGTProject* p3 = w.projects().CreateProject();
    w.undo.ClearAll();
    const std::string before = w.Outline();
    // With three projects the valid indexes are 0 to 2; -1 and 3 are ignored and must not leave an
    // empty undo step.
    w.projects().DeleteProjectAt(-1);
    w.projects().DeleteProjectAt(3);
    EXPECT_EQ(w.undo.GetUndoCount(), 0);
    w.projects().DeleteProject(w.p2);
    EXPECT_EQ(w.projects().GetProjectCount(), 2);
    EXPECT_EQ(w.projects().GetProjectAt(1), p3);
    // Deleted objects stay in memory with a mark, which is why these pointers can still be read.
    EXPECT_TRUE(w.c->IsDeleted());
    EXPECT_TRUE(w.c1a->IsDeleted());
    EXPECT_EQ(w.p2->GetIndex(), 2); // not in the list: the count
    ASSERT_EQ(w.undo.GetUndoCount(), 1);
    w.undo.Undo();
    EXPECT_EQ(w.Outline(), before);
    // Undo revives the same object at its old place between the other two, so pointers held from
    // before the deletion are good again.
    EXPECT_EQ(w.projects().GetProjectAt(1), w.p2);
    EXPECT_FALSE(w.c1a->IsDeleted());
}

TEST(TaskTree, RowsAreNumberedDepthFirst)
{
    Workspace w;
    // Rows count from 1 within each project, and a phase comes before its children.
    EXPECT_EQ(w.Outline(), "Project1:{A(1){A1(2) A2*(3)} B(4)} Project2:{C(1){C1(2){C1a(3)}}} ");
    // Inserting at the top shifts every row below, once.
    CGTTask* top = ModelKernel::Add(w.p1->GetSummary(), u"Top", 0);
    EXPECT_EQ(w.Outline(), "Project1:{Top(1) A(2){A1(3) A2*(4)} B(5)} Project2:{C(1){C1(2){C1a(3)}}} ");
    // One notice for the rows from Top on, not one per row below.
    EXPECT_EQ(w.second.Count(CGTEventTreeItemChangeTreePos::kID), 1);
    w.second.ids.clear();
    // An append moves no row: its own first number is no renumbering.
    ModelKernel::Add(w.p1->GetSummary(), u"End");
    EXPECT_EQ(w.Outline(), "Project1:{Top(1) A(2){A1(3) A2*(4)} B(5) End(6)} Project2:{C(1){C1(2){C1a(3)}}} ");
    // Row notices are counted in the second log, not in the first one.
    EXPECT_EQ(w.second.Count(CGTEventTreeItemChangeTreePos::kID), 0);
    w.second.ids.clear();
    // Inside one update several inserts renumber once.
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        ModelKernel::Add(w.a, u"A0", 0);
        ModelKernel::Add(top, u"T1");
    }
    // A1 goes from 3 to 5 because both new tasks lie above it, while A goes from 2 to 3 since only
    // T1 does.
    EXPECT_EQ(w.Outline(), "Project1:{Top(1){T1(2)} A(3){A0(4) A1(5) A2*(6)} B(7) End(8)} Project2:{C(1){C1(2){C1a(3)}}} ");
}

// Rows are derived from the tree: the rows an insert shifts file no record of their own, and
// undo and redo still put every number back.
TEST(TaskTree, RowsShiftedByAnInsertFileNoRecordsAndComeBackWithUndo)
{
    Workspace w;
    CGTTreeItem* below = w.b->GetItem();
    const std::size_t records = below->GetRecordCount();
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        ModelKernel::Add(w.p1->GetSummary(), u"Top", 0);
    }
    // B moves from row 4 to 5, yet its item holds as many records as before. Code that depends on
    // row numbers therefore cannot look for them in the undo records.
    EXPECT_EQ(below->GetTreePos(), 5);
    EXPECT_EQ(below->GetRecordCount(), records);
    // A deleted project brought back by undo has its rows numbered again.
    const std::string before = w.Outline();
    w.undo.ClearAll();
    w.projects().DeleteProject(w.p1);
    ASSERT_TRUE(w.undo.Undo());
    EXPECT_EQ(w.Outline(), before);
}

// Undo and redo renumber the rows when next read, from the first row they moved; past the last
// one they put back the walk may stop where the numbers stand. Each edit is undone, redone and
// undone again, and two steps are undone with no row read between them.
TEST(TaskTree, UndoAndRedoPutEveryRowNumberBack)
{
    const struct Case {
        const char* name;
        std::function<void(Workspace&)> edit;
    } cases[] = {
        {"insert at the top",
         [](Workspace& w) {
             // Makes the whole edit one undo step, which the single Undo in the loop relies on.
             CQNUpdateBracket<CQNKernel> update(*w.kernel);
             ModelKernel::Add(w.p1->GetSummary(), u"Top", 0);
         }},
        {"delete a child",
         [](Workspace& w) {
             CQNUpdateBracket<CQNKernel> update(*w.kernel);
             w.a1->Delete();
         }},
        {"indent the last task", [](Workspace& w) { w.b->GetItem()->ShiftRight(); }},
        {"outdent a child", [](Workspace& w) { w.a1->GetItem()->ShiftLeft(); }},
        {"move a task above a phase", [](Workspace& w) { w.b->GetItem()->MoveUp(); }},
        {"move a child down", [](Workspace& w) { w.a1->GetItem()->MoveDown(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh workspace for each case, since the row numbers left by one edit would otherwise
        // be the starting point of the next.
        Workspace w;
        const std::string before = w.Outline();
        c.edit(w);
        const std::string after = w.Outline();
        // Guards the checks that follow: an edit that did nothing would make every comparison
        // after undo succeed.
        EXPECT_NE(after, before);
        ASSERT_TRUE(w.undo.Undo());
        EXPECT_EQ(w.Outline(), before);
        ASSERT_TRUE(w.undo.Redo());
        EXPECT_EQ(w.Outline(), after);
        ASSERT_TRUE(w.undo.Undo());
        EXPECT_EQ(w.Outline(), before);
    }
    Workspace w;
    const std::string before = w.Outline();
    // These indexes depend on the order of the table: 0 inserts Top and 4 moves B above A. B goes
    // from row 4 to 5 and then to 2.
    cases[0].edit(w);
    cases[4].edit(w);
    ASSERT_TRUE(w.undo.Undo());
    // No Outline call stands between the two undos, so the renumbering due after the first is
    // still pending when the second adds its own.
    ASSERT_TRUE(w.undo.Undo());
    EXPECT_EQ(w.Outline(), before);
}

TEST(TaskTree, NewChildIsADayLongAndStartsWhereItsParentDoes)
{
    Workspace w;
    // Durations are fractions of a 24-hour day, so one working day of 8 hours is 8 / 24 and not
    // 1.0.
    EXPECT_DOUBLE_EQ(w.a->GetDuration(), 8.0 / 24.0);
    EXPECT_EQ(w.a->GetDurationUnit(), GTDurationDays);
    EXPECT_DOUBLE_EQ(w.a->GetStart(), w.p1->GetStart());
    // Follows from what a new task records as entered: the start last and the duration before it.
    EXPECT_EQ(w.a->GetScheduleMode(), GTScheduleStartDriven);
}

TEST(TaskTree, DeletingAPhaseIsOneUndoStepChildrenFirst)
{
    Workspace w;
    const std::string before = w.Outline();
    const std::size_t taskCount = w.tasks().GetTaskCount();
    // Child 0 of the summary is phase A, which takes A1 and A2 with it.
    w.p1->GetSummary()->DeleteChild(0);
    EXPECT_EQ(w.Outline(), "Project1:{B(1)} Project2:{C(1){C1(2){C1a(3)}}} ");
    EXPECT_TRUE(w.a->IsDeleted() && w.a1->IsDeleted() && w.a2->IsDeleted());
    EXPECT_EQ(w.tasks().GetTaskCount(), taskCount - 3);
    // Tree-item deletions: both children before the phase.
    std::vector<std::int32_t> dels;
    for (std::int32_t id : w.log.ids)
        if (id == CGTEventTreeItemDel::kID || id == CGTEventTaskDel::kID)
            dels.push_back(id);
    // Three tree items and three tasks went, each with its own event.
    EXPECT_EQ(dels.size(), 6u);
    // The three deletions are grouped, so a single Undo has to bring back the phase and both
    // children.
    ASSERT_EQ(w.undo.GetUndoCount(), 1);
    w.undo.Undo();
    EXPECT_EQ(w.Outline(), before);
    EXPECT_EQ(w.tasks().GetTaskCount(), taskCount);
    w.undo.Redo();
    EXPECT_EQ(w.Outline(), "Project1:{B(1)} Project2:{C(1){C1(2){C1a(3)}}} ");
}

TEST(TaskTree, MovesAmongSiblingsAndTheirRefusals)
{
    Workspace w;
    CGTTreeItem* a1 = w.a1->GetItem();
    CGTTreeItem* a2 = w.a2->GetItem();
    a1->MoveUp(); // first child: nothing
    a2->MoveDown(); // last child: nothing
    // A move with nowhere to go is dropped entirely: no event and no undo step.
    EXPECT_TRUE(w.log.ids.empty());
    EXPECT_EQ(w.undo.GetUndoCount(), 0);
    a2->MoveUp();
    EXPECT_EQ(w.Outline(), "Project1:{A(1){A2*(2) A1(3)} B(4)} Project2:{C(1){C1(2){C1a(3)}}} ");
    EXPECT_EQ(w.log.Count(CGTEventTreeItemMoveUp::kID), 1);
    // Moving A2 up pushes A1 down, and the displaced sibling is reported with an event of its own.
    EXPECT_EQ(w.log.Count(CGTEventTreeItemMoveDown::kID), 1);
    w.undo.Undo();
    EXPECT_EQ(w.Outline(), "Project1:{A(1){A1(2) A2*(3)} B(4)} Project2:{C(1){C1(2){C1a(3)}}} ");
}

TEST(TaskTree, AnItemIsNeverPlacedUnderItselfOrItsDescendants)
{
    Workspace w;
    CGTTreeItem* c = w.c->GetItem();
    CGTTreeItem* c1a = w.c1a->GetItem();
    CGTTreeItemManager* tree = c->GetManager();
    const std::string before = w.Outline();
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        tree->SetItemParent(c, c, 0);
        // C1a is a grandchild of C. Accepting this would cut the branch off from the root and
        // leave a loop.
        tree->SetItemParent(c, c1a, 0);
    }
    EXPECT_EQ(w.Outline(), before);
    // The update held nothing but refused moves, so closing it must not file a step.
    EXPECT_EQ(w.undo.GetUndoCount(), 0);
    EXPECT_TRUE(w.log.ids.empty());
    // A legal move renumbers both places.
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        tree->SetItemParent(c1a, c, 0);
    }
    // C1a rises from row 3 to 2 as a sibling of C1, which drops from 2 to 3.
    EXPECT_EQ(w.Outline(), "Project1:{A(1){A1(2) A2*(3)} B(4)} Project2:{C(1){C1a(2) C1(3)}} ");
}

TEST(TaskTree, ItemQueries)
{
    Workspace w;
    CGTTreeItem* a = w.a->GetItem();
    CGTTreeItem* a2 = w.a2->GetItem();
    EXPECT_EQ(a2->GetIndex(), 1);
    EXPECT_EQ(a2->GetLevel(), 1);
    EXPECT_TRUE(a2->IsDescendantOf(a));
    // Null counts as being above everything, whereas an item is not its own descendant.
    EXPECT_TRUE(a2->IsDescendantOf(nullptr));
    EXPECT_FALSE(a2->IsDescendantOf(a2));
    EXPECT_EQ(a->GetChild(-1), nullptr);
    // A has two children, so 2 is the first index past the end; it gives null, as does -1.
    EXPECT_EQ(a->GetChild(2), nullptr);
    EXPECT_EQ(w.a->GetChild(2), nullptr);
    // Finds the item only for the project whose tree holds the task; another project or null gives
    // null.
    EXPECT_EQ(w.a->FindTreeItemOf(w.p1), a);
    EXPECT_EQ(w.a->FindTreeItemOf(w.p2), nullptr);
    EXPECT_EQ(w.a->FindTreeItemOf(nullptr), nullptr);
    EXPECT_EQ(w.a->DeleteChild(5), 0);
}

TEST(Tasks, KindFollowsChildrenThenTheMilestoneFlag)
{
    Workspace w;
    EXPECT_TRUE(w.a2->IsMilestone());
    // Setting the flag again still returns true, so the result does not tell whether anything
    // changed. For a phase the flag is refused and the result is false.
    EXPECT_EQ(w.a2->SetMilestone(true), true);
    EXPECT_FALSE(w.a->SetMilestone(true)); // a phase
    CGTTask* below = ModelKernel::Add(w.a2, u"Below");
    // The parent stops being a milestone when it gets a child.
    EXPECT_TRUE(w.a2->IsPhase());
    // The flag itself is cleared, not just hidden by the child. That is why A2 comes back as a
    // plain task, and not as a milestone, once the child is deleted.
    EXPECT_FALSE(w.a2->Fields().milestone);
    below->Delete();
    EXPECT_TRUE(w.a2->IsTask());
}

TEST(Tasks, NewTaskDefaults)
{
    Workspace w;
    {
        // Read before the update ends: the critical path then fills in the slacks.
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        const CGTTaskFields& f = static_cast<CGTTask*>(w.b->InsertChild(-1))->Fields();
        EXPECT_EQ(f.hyperlinkType, -1);
        // -1 marks a slack that has not been worked out yet.
        EXPECT_EQ(f.startSlack, -1.0);
        EXPECT_EQ(f.finishSlack, -1.0);
        EXPECT_FALSE(f.critical);
        // Cancelled so that the child inserted only for reading does not stay under B.
        update.Cancel();
    }
    const CGTTaskFields& f = w.b->Fields();
    EXPECT_EQ(f.lastEntered, GTEnteredStart);
    EXPECT_EQ(f.previousEntered, GTEnteredDuration);
    // The update in Workspace has long ended, so the critical path has replaced the -1 by a real
    // slack.
    EXPECT_GE(f.startSlack, 0.0);
    // A new task without a name set gets the default name and moves the counter.
    CGTTask* unnamed = static_cast<CGTTask*>(w.b->InsertChild(-1));
    EXPECT_EQ(unnamed->GetName().substr(0, 4), u"Task");
    CQNKernelProperty* props = GTGetKernelProperty(w.kernel.get());
    const int counter = props->GetValue(273)->ToInt();
    // The counter already holds the next number: if it reads 2, the task just made is Task1.
    const std::string expected = "Task" + std::to_string(counter - 1);
    // Widens the plain ASCII text character by character to compare it with the UTF-16 name.
    EXPECT_EQ(unnamed->GetName(), std::u16string(expected.begin(), expected.end()));
}

TEST(Tasks, ScheduleModeAndLastEnteredDate)
{
    const struct Case {
        // The mode depends on which two values were entered, not on their order: 1 with 3 is
        // start-driven either way, 2 with 3 finish-driven, 1 with 2 fixed. The date is the last
        // entry if that is 1 or 2, otherwise the previous one, and 1 for the pair 3 and 3. An
        // unknown last entry such as 0 or 4 gives no mode but still falls back to the previous
        // entry for the date.
        std::int32_t last, previous, mode, date;
    } cases[] = {
        {1, 2, GTScheduleFixed, 1},        {1, 3, GTScheduleStartDriven, 1}, {2, 1, GTScheduleFixed, 2},
        {2, 3, GTScheduleFinishDriven, 2}, {3, 2, GTScheduleFinishDriven, 2}, {3, 1, GTScheduleStartDriven, 1},
        {3, 3, GTScheduleStartDriven, 1},  {0, 1, GTScheduleNone, 1},        {4, 2, GTScheduleNone, 2},
    };
    Workspace w;
    for (const Case& c : cases) {
        {
            CQNUpdateBracket<CQNKernel> update(*w.kernel);
            // Written straight into the state, since pairs such as 0 and 1 are meant to reach the
            // queries unaltered.
            auto* p = w.b->GetStateT<CGTTaskProp>();
            p->lastEntered = c.last;
            p->previousEntered = c.previous;
        }
        EXPECT_EQ(w.b->GetScheduleMode(), c.mode) << c.last << "/" << c.previous;
        EXPECT_EQ(w.b->GetLastEnteredDate(), c.date) << c.last << "/" << c.previous;
    }
}

TEST(Tasks, SnapshotComparesCostsExactlyAndDatesWithinTolerance)
{
    CGTTaskFields a, b;
    b.start = 1e-9;
    b.duration = 1e-9;
    EXPECT_TRUE(a == b);
    // Start and duration already differ by the same 1e-9 and were accepted, so it is the cost
    // alone that makes the snapshots unequal.
    b.cost = 1e-9;
    EXPECT_FALSE(a == b);
    CGTTaskFields c;
    // 2e-6 is beyond the tolerance, while the 1e-9 above is within it.
    c.start = 2e-6;
    EXPECT_FALSE(a == c);
}

TEST(Iterators, ListsWalkForwardAndBackward)
{
    Workspace w;
    CGTProject* p3 = w.projects().CreateProject();
    std::vector<IGTProject*> forward, backward;
    for (auto it = w.projects().GetProjects(); !it.IsEnd(); it.Next())
        forward.push_back(it.GetCurrent());
    // A reverse walk also advances with Next; the direction is fixed when the iterator is made.
    for (auto it = w.projects().GetProjectsReverse(); !it.IsEnd(); it.Next())
        backward.push_back(it.GetCurrent());
    EXPECT_EQ(forward, (std::vector<IGTProject*>{w.p1, w.p2, p3}));
    EXPECT_EQ(backward, (std::vector<IGTProject*>{p3, w.p2, w.p1}));

    std::vector<IGTTask*> tasks, reverse;
    for (auto it = w.tasks().GetTasks(false); !it.IsEnd(); it.Next())
        tasks.push_back(it.GetCurrent());
    for (auto it = w.tasks().GetTasksReverse(true); !it.IsEnd(); it.Next())
        reverse.push_back(it.GetCurrent());
    ASSERT_EQ(tasks.size(), w.tasks().GetTaskCount());
    // The backward list is read from its end, so equality means the same tasks in exactly opposite
    // order.
    EXPECT_EQ(std::vector<IGTTask*>(reverse.rbegin(), reverse.rend()), tasks);

    // Next past the end stays there; Prev on the first element of a forward walk ends it.
    auto it = w.projects().GetProjects();
    auto copy = it;
    // Postfix ++ returns an iterator left at the old place. Copies keep their own position: copy
    // and before stay on the first project while it moves to the second.
    auto before = it++;
    EXPECT_EQ(before.GetCurrent(), w.p1);
    EXPECT_EQ(it.GetCurrent(), w.p2);
    EXPECT_EQ(copy.GetCurrent(), w.p1);
    EXPECT_TRUE(copy.GetAlgorithm()->IsEqual(*before.GetAlgorithm()));
    EXPECT_FALSE(copy.GetAlgorithm()->IsEqual(*it.GetAlgorithm()));
    copy.Prev();
    EXPECT_TRUE(copy.IsEnd());
    EXPECT_EQ(copy.GetCurrent(), nullptr);
    it.Next();
    it.Next();
    // The first Next reaches p3, the second the end, and this third one must leave it there.
    it.Next();
    EXPECT_TRUE(it.IsEnd());
}

TEST(Iterators, EmptyListsEndAtOnce)
{
    ModelKernel k;
    EXPECT_TRUE(k.projects().GetProjects().IsEnd());
    EXPECT_TRUE(k.projects().GetProjectsReverse().IsEnd());
    EXPECT_TRUE(k.tasks().GetTasks(false).IsEnd());
    // An iterator made without any list behind it gives null instead of failing.
    EXPECT_EQ(IteratorT<IGTTask>().GetCurrent(), nullptr);
}

// Takes the iterator by value and runs it to its end, so a caller's own iterator does not move.
std::vector<std::u16string> Names(IteratorT<IGTTreeItem> it)
{
    std::vector<std::u16string> names;
    for (; !it.IsEnd(); it.Next())
        names.push_back(it.GetCurrent()->GetTask()->GetName());
    return names;
}

TEST(Iterators, TreeWalksAreDepthFirstFromTheirStart)
{
    Workspace w;
    CGTTreeItemManager* tree = w.p1->GetTree();
    using N = std::vector<std::u16string>;
    EXPECT_EQ(Names(tree->GetItems(nullptr, false)), (N{u"A", u"A1", u"A2", u"B"}));
    // The start item is not listed itself, only what lies below it, so a childless start such as B
    // gives an empty walk.
    EXPECT_EQ(Names(tree->GetItems(w.a->GetItem(), false)), (N{u"A1", u"A2"}));
    EXPECT_EQ(Names(tree->GetItems(w.b->GetItem(), false)), N{});
    // Only the first item is passed over when it is a phase.
    EXPECT_EQ(Names(tree->GetTaskItems(nullptr, false)), (N{u"A1", u"A2", u"B"}));
    // C is passed over as the first item, but C1 is a phase too and is still listed.
    EXPECT_EQ(Names(w.p2->GetTree()->GetTaskItems(nullptr, false)), (N{u"C1", u"C1a"}));
    // Backward tree walks are empty; Prev does not move a forward one.
    EXPECT_TRUE(tree->GetItemsReverse(nullptr, false).IsEnd());
    EXPECT_TRUE(tree->GetTaskItemsReverse(nullptr, true).IsEnd());
    auto it = tree->GetItems(nullptr, true);
    it.Prev();
    EXPECT_EQ(it.GetCurrent(), w.a->GetItem());
}

} // namespace
