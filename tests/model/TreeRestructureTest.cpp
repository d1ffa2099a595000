// Changing parents, indenting and outdenting, and inserted subprojects shown as linked copies.

#include "model/GTEvents.h"
#include "model/GTLinkCycleChecker.h"
#include "tests/model/PasteWorkspace.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tree_restructure_test {

// The tree of a project as "{Name(row) ...}", without the project's name.
std::string Tree(const CGTProject* project)
{
    // Only the text after the first colon is kept, so a project name holding a colon would leave
    // part of itself in the result. An outline with no colon comes back whole, because npos + 1
    // wraps to 0.
    const std::string outline = ModelKernel::Outline(*project);
    return outline.substr(outline.find(':') + 1);
}

struct Projects : PasteWorkspace {
    CGTProject* NewProject(const char16_t* name)
    {
        CGTProject* project = projects().CreateProject();
        project->SetName(name);
        return project;
    }
    CGTTreeItem* Item(CGTTask* task) { return task->GetItem(); }
    CGTTreeItemManager* TreeOf(CGTTask* task) { return task->GetItem()->GetManager(); }
};

// P { A { B1, B2 { C }, B3 }, D }
struct Outline : Projects {
    CGTProject* p = nullptr;
    CGTTask *a, *b1, *b2, *c, *b3, *d;
    Outline()
    {
        p = NewProject(u"P");
        // All six tasks are added in one kernel update, which ends when the constructor returns,
        // so a test body first sees the tree after the update has closed.
        CQNUpdateBracket<CQNKernel> update(*kernel);
        a = Add(p->GetSummary(), u"A");
        b1 = Add(a, u"B1");
        b2 = Add(a, u"B2");
        c = Add(b2, u"C");
        b3 = Add(a, u"B3");
        d = Add(p->GetSummary(), u"D");
    }
};

TEST(TreeOutdent, SecondOfThreeChildrenBecomesNextSiblingOfItsParentAndAdoptsTheRest)
{
    Outline o;
    // The counts below are meant to cover the tested edit alone, so what building the outline
    // filed and posted is dropped first.
    o.Forget();
    ASSERT_EQ(Tree(o.p), "{A(1){B1(2) B2(3){C(4)} B3(5)} D(6)}");
    // B3 followed B2 under A, so it goes along as B2's last child, after C. The depth-first order
    // does not change: every row number is the same before and after, only the nesting differs.
    o.Item(o.b2)->ShiftLeft();
    EXPECT_EQ(Tree(o.p), "{A(1){B1(2)} B2(3){C(4) B3(5)} D(6)}");
    EXPECT_EQ(o.log.Count(CGTEventTreeItemShiftLeft::kID), 1);
    // Moving B2 and adopting B3 make up one undo step, so the single Undo below has to put back
    // both.
    EXPECT_EQ(o.undo.GetUndoCount(), 1);
    ASSERT_TRUE(o.undo.Undo());
    EXPECT_EQ(Tree(o.p), "{A(1){B1(2) B2(3){C(4)} B3(5)} D(6)}");
    ASSERT_TRUE(o.undo.Redo());
    EXPECT_EQ(Tree(o.p), "{A(1){B1(2)} B2(3){C(4) B3(5)} D(6)}");
}

TEST(TreeIndent, ItemBecomesLastChildOfItsPreviousSibling)
{
    Outline o;
    o.Forget();
    o.Item(o.b3)->ShiftRight();
    EXPECT_EQ(Tree(o.p), "{A(1){B1(2) B2(3){C(4) B3(5)}} D(6)}");
    EXPECT_EQ(o.log.Count(CGTEventTreeItemShiftRight::kID), 1);
    // B2 already holds C and B3 here, and the whole subtree goes one level deeper under B1, its
    // previous sibling.
    o.Item(o.b2)->ShiftRight();
    EXPECT_EQ(Tree(o.p), "{A(1){B1(2){B2(3){C(4) B3(5)}}} D(6)}");
    EXPECT_EQ(o.undo.GetUndoCount(), 2);
    // Takes back the second indent only; B3 stays under B2, where the first indent put it.
    ASSERT_TRUE(o.undo.Undo());
    EXPECT_EQ(Tree(o.p), "{A(1){B1(2) B2(3){C(4) B3(5)}} D(6)}");
}

// A task is a phase while its item has children. Each step reads the kinds before it changes
// the tree (so that any kept answer is the old one), and a cancelled update reads them halfway,
// when they differ from what the rollback puts back.
TEST(TaskKind, FollowsTheChildrenThroughUndoRedoAndCancelledUpdates)
{
    Outline o;
    CGTTask* e = nullptr;
    // Runs the edit inside an undo bracket with a kernel bracket nested in it, checks the kind
    // while the edit still stands, then cancels the inner bracket before the outer one.
    const auto inCancelledUpdate = [&](const std::function<void()>& edit, CGTTask* task, EGTTaskKind halfway) {
        CQNUpdateBracket<CQNStateUndoManager> undoUpdate(o.undo);
        CQNUpdateBracket<CQNKernel> update(*o.kernel);
        edit();
        EXPECT_EQ(task->GetKind(), halfway);
        update.Cancel();
        undoUpdate.Cancel();
    };
    const auto inUpdate = [&](const std::function<void()>& edit) {
        CQNUpdateBracket<CQNKernel> update(*o.kernel);
        edit();
    };
    // The steps form one story and cannot be reordered: each undo or redo acts on the step before
    // it, and the expected kinds of D and B1 depend on all that ran earlier. The first step sets e
    // and a later one deletes through that same pointer, so the redo in between must bring back
    // the same task object.
    const struct Step {
        const char* name;
        std::function<void()> run;
        EGTTaskKind d, b1;
    } steps[] = {
        {"a child added to D", [&] { inUpdate([&] { e = Outline::Add(o.d, u"E"); }); },
         GTTaskKindPhase, GTTaskKindTask},
        {"undone", [&] { ASSERT_TRUE(o.undo.Undo()); }, GTTaskKindTask, GTTaskKindTask},
        {"redone", [&] { ASSERT_TRUE(o.undo.Redo()); }, GTTaskKindPhase, GTTaskKindTask},
        {"the child deleted", [&] { inUpdate([&] { e->Delete(); }); }, GTTaskKindTask, GTTaskKindTask},
        {"deletion undone", [&] { ASSERT_TRUE(o.undo.Undo()); }, GTTaskKindPhase, GTTaskKindTask},
        {"deleted in a cancelled update", [&] { inCancelledUpdate([&] { e->Delete(); }, o.d, GTTaskKindTask); },
         GTTaskKindPhase, GTTaskKindTask},
        {"a child of B1 in a cancelled update",
         [&] { inCancelledUpdate([&] { Outline::Add(o.b1, u"F"); }, o.b1, GTTaskKindPhase); }, GTTaskKindPhase,
         GTTaskKindTask},
        {"C outdented, B2 left without children", [&] { o.Item(o.c)->ShiftLeft(); }, GTTaskKindPhase,
         GTTaskKindTask},
    };
    for (const Step& step : steps) {
        (void)o.d->GetKind(), (void)o.b1->GetKind(), (void)o.b2->GetKind();
        step.run();
        EXPECT_EQ(o.d->GetKind(), step.d) << step.name;
        EXPECT_EQ(o.b1->GetKind(), step.b1) << step.name;
    }
    // C was B2's only child, so the last step of the table turned B2 into a plain task. The table
    // has no column for B2, hence the separate check here and after the undo.
    EXPECT_EQ(o.b2->GetKind(), GTTaskKindTask);
    ASSERT_TRUE(o.undo.Undo());
    EXPECT_EQ(o.b2->GetKind(), GTTaskKindPhase);
}

TEST(TreeMove, RefusalsChangeNothingAndPostNothing)
{
    // Each entry tries one move the tree must refuse. The calls that return an item are also
    // checked for null; the others can be judged only by the unchanged tree, history and log.
    const struct Case {
        const char* name;
        std::function<void(Outline&)> act;
    } cases[] = {
        {"indent the first child", [](Outline& o) { o.Item(o.b1)->ShiftRight(); }},
        {"outdent a child of the root", [](Outline& o) { o.Item(o.a)->ShiftLeft(); }},
        {"outdent the root", [](Outline& o) { o.p->GetTree()->GetRoot()->ShiftLeft(); }},
        {"move the root", [](Outline& o) { EXPECT_FALSE(o.TreeOf(o.a)->MoveItemTo(o.p->GetTree()->GetRoot(), o.Item(o.d), 0)); }},
        {"move under itself", [](Outline& o) { EXPECT_FALSE(o.TreeOf(o.a)->MoveItemTo(o.Item(o.a), o.Item(o.a), 0)); }},
        {"move under a descendant", [](Outline& o) { EXPECT_FALSE(o.TreeOf(o.a)->MoveItemTo(o.Item(o.a), o.Item(o.c), 0)); }},
        {"move to another project",
         [](Outline& o) {
             // The second project is created after the loop has called Forget, so Forget is needed
             // again; otherwise the traces of creating Q could be taken for traces of the refused
             // move.
             CGTProject* other = o.NewProject(u"Q");
             o.Forget();
             EXPECT_FALSE(o.TreeOf(o.a)->MoveItemTo(o.Item(o.b1), other->GetTree()->GetRoot(), 0));
         }},
        {"change parent to none", [](Outline& o) { o.Item(o.b1)->ChangeParent(nullptr, 0); }},
    };
    // Every case gets an outline of its own, so a refusal that wrongly changes the tree cannot
    // disturb the cases after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outline o;
        o.Forget();
        c.act(o);
        EXPECT_EQ(Tree(o.p), "{A(1){B1(2) B2(3){C(4)} B3(5)} D(6)}");
        EXPECT_EQ(o.undo.GetUndoCount(), 0);
        EXPECT_TRUE(o.log.ids.empty());
    }
}

TEST(TreeMove, ChangeParentPlacesTheItemWithItsSubtreeAtThePosition)
{
    Outline o;
    o.Forget();
    // C travels with B2. A's subtree shrinks from five rows to three, so D moves up from row 6 to
    // row 4, and B2 and C take rows 5 and 6 below it.
    o.Item(o.b2)->ChangeParent(o.Item(o.d), 0);
    EXPECT_EQ(Tree(o.p), "{A(1){B1(2) B3(3)} D(4){B2(5){C(6)}}}");
    EXPECT_EQ(o.log.Count(CGTEventTreeItemChangeParent::kID), 1);
    EXPECT_EQ(o.undo.GetUndoCount(), 1);
}

// P1 { T1, T2 }, P2 { X { X1 }, Y }; P2 shown under T1.
struct Subproject : Projects {
    CGTProject *p1, *p2;
    CGTTask *t1, *t2, *x, *x1, *y;
    CGTTask* shown = nullptr;
    Subproject()
    {
        p1 = NewProject(u"P1");
        p2 = NewProject(u"P2");
        {
            // The inner block ends the update before Forget runs, so whatever closing the update
            // files or posts is forgotten too.
            CQNUpdateBracket<CQNKernel> update(*kernel);
            t1 = Add(p1->GetSummary(), u"T1");
            t2 = Add(p1->GetSummary(), u"T2");
            x = Add(p2->GetSummary(), u"X");
            x1 = Add(x, u"X1");
            y = Add(p2->GetSummary(), u"Y");
        }
        Forget();
    }
    // Kept out of the constructor so that a test can insert P2 elsewhere, or check a refusal on
    // projects that are not yet linked.
    void Insert() { shown = tasks().InsertSubproject(t1, 0, p2); }
    // The copy of a P2 item inside P1.
    CGTTreeItem* CopyOf(CGTTask* task) { return Item(task)->GetLinkedItem(0); }
};

TEST(Subprojects, EveryItemOfTheInsertedTreeGetsOneLinkedCopyCarryingTheSameTask)
{
    Subproject s;
    s.Insert();
    // The insertion returns P2's own summary task, not a new one: the copies are extra tree items
    // for existing tasks.
    EXPECT_EQ(s.shown, s.p2->GetSummary());
    // Rows are counted per tree, so the same task X is on row 3 in P1 and on row 1 in P2.
    EXPECT_EQ(Tree(s.p1), "{T1(1){P2(2){X(3){X1(4)} Y(5)}} T2(6)}");
    EXPECT_EQ(Tree(s.p2), "{X(1){X1(2)} Y(3)}");
    // The root counts as an item of the inserted tree as well, so P2 has four masters to check.
    // The linked count is asserted first because the loop then takes the copy at index 0.
    for (CGTTreeItem* master : {s.p2->GetTree()->GetRoot(), s.Item(s.x), s.Item(s.x1), s.Item(s.y)}) {
        ASSERT_EQ(master->GetLinkedCount(), 1);
        CGTTreeItem* copy = master->GetLinkedItem(0);
        EXPECT_EQ(copy->GetMaster(), master);
        EXPECT_EQ(copy->GetTask(), master->GetTask());
        EXPECT_EQ(copy->GetOwnerProject(), s.p1);
    }
    EXPECT_EQ(s.undo.GetUndoCount(), 1);
    ASSERT_TRUE(s.undo.Undo());
    EXPECT_EQ(Tree(s.p1), "{T1(1) T2(2)}");
    // Undo must also detach the copies from their masters in P2, not just remove the rows from P1.
    EXPECT_EQ(s.Item(s.x)->GetLinkedCount(), 0);
}

TEST(Subprojects, CopiesFollowEditsOfTheirMasters)
{
    Subproject s;
    s.Insert();
    s.x->SetName(u"Xn");
    EXPECT_EQ(Tree(s.p1), "{T1(1){P2(2){Xn(3){X1(4)} Y(5)}} T2(6)}");
    // A child added under a master shows under its copy at the same index.
    ModelKernel::Add(s.x, u"X0", 0);
    EXPECT_EQ(Tree(s.p1), "{T1(1){P2(2){Xn(3){X0(4) X1(5)} Y(6)}} T2(7)}");
    // Y moves above Xn in P2, and the copy of Xn must bring its two children along in P1, where
    // the three rows 3 to 5 become 4 to 6.
    s.Item(s.y)->MoveUp();
    EXPECT_EQ(Tree(s.p1), "{T1(1){P2(2){Y(3) Xn(4){X0(5) X1(6)}}} T2(7)}");
    EXPECT_EQ(Tree(s.p2), "{Y(1) Xn(2){X0(3) X1(4)}}");
    // Indenting a copy acts on the master, like an ordinary item.
    s.CopyOf(s.x)->ShiftRight();
    // Y is Xn's previous sibling since the MoveUp above, so Xn becomes its child in P2 first of
    // all, and P1 shows the same nesting.
    EXPECT_EQ(Tree(s.p2), "{Y(1){Xn(2){X0(3) X1(4)}}}");
    EXPECT_EQ(Tree(s.p1), "{T1(1){P2(2){Y(3){Xn(4){X0(5) X1(6)}}}} T2(7)}");
    // Moving a copy moves its master, and the change shows in the copy.
    CGTTreeItem* copyX1 = s.CopyOf(s.x1);
    // Both arguments are copies in P1, yet X1 leaves Xn in P2 and lands at index 0 under Y, ahead
    // of Xn. The call returns the very copy it was given, so a caller's pointer to it still names
    // the moved item.
    EXPECT_EQ(s.TreeOf(s.t1)->MoveItemTo(copyX1, s.CopyOf(s.y), 0), copyX1);
    EXPECT_EQ(Tree(s.p2), "{Y(1){X1(2) Xn(3){X0(4)}}}");
    EXPECT_EQ(Tree(s.p1), "{T1(1){P2(2){Y(3){X1(4) Xn(5){X0(6)}}}} T2(7)}");
}

TEST(Subprojects, ChildrenOfTheCopiedRootCannotBeOutdented)
{
    Subproject s;
    s.Insert();
    s.Forget();
    // X is a direct child of P2's root, and an ordinary item there cannot be outdented. Its copy
    // obeys the same limit instead of leaving P2 and landing under T1.
    s.CopyOf(s.x)->ShiftLeft();
    EXPECT_EQ(Tree(s.p1), "{T1(1){P2(2){X(3){X1(4)} Y(5)}} T2(6)}");
    EXPECT_EQ(s.undo.GetUndoCount(), 0);
}

TEST(Subprojects, AnInsertedSubprojectIndentsAndOutdentsAsAWhole)
{
    Subproject s;
    // Index 1 under P1's summary puts P2 between T1 and T2, so it has a previous sibling to be
    // indented under.
    s.shown = s.tasks().InsertSubproject(s.p1->GetSummary(), 1, s.p2);
    ASSERT_NE(s.shown, nullptr);
    ASSERT_EQ(Tree(s.p1), "{T1(1) P2(2){X(3){X1(4)} Y(5)} T2(6)}");
    s.Forget();
    // The next sibling cannot go under an inserted subproject of another project.
    s.Item(s.t2)->ShiftRight();
    EXPECT_EQ(s.undo.GetUndoCount(), 0);
    // This is P2's own root, which stays put while its copy in P1 moves. The copy is looked up
    // through it again before each move, so the test does not depend on one copy item surviving
    // them.
    CGTTreeItem* root = s.p2->GetTree()->GetRoot();
    root->GetLinkedItem(0)->ShiftRight();
    EXPECT_EQ(Tree(s.p1), "{T1(1){P2(2){X(3){X1(4)} Y(5)}} T2(6)}");
    ASSERT_EQ(root->GetLinkedCount(), 1);
    root->GetLinkedItem(0)->ShiftLeft();
    EXPECT_EQ(Tree(s.p1), "{T1(1) P2(2){X(3){X1(4)} Y(5)} T2(6)}");
    ASSERT_EQ(root->GetLinkedCount(), 1);
    // Indenting or outdenting a whole subproject posts neither of the ordinary shift events,
    // although each of the two files an undo step.
    EXPECT_EQ(s.log.Count(CGTEventTreeItemShiftLeft::kID) + s.log.Count(CGTEventTreeItemShiftRight::kID), 0);
    EXPECT_EQ(s.undo.GetUndoCount(), 2);
    // Moved to another task as a whole.
    EXPECT_NE(s.TreeOf(s.t1)->MoveItemTo(root->GetLinkedItem(0), s.Item(s.t2), 0), nullptr);
    EXPECT_EQ(Tree(s.p1), "{T1(1) T2(2){P2(3){X(4){X1(5)} Y(6)}}}");
    ASSERT_EQ(root->GetLinkedCount(), 1);
}

TEST(Subprojects, AProjectIsNeverInsertedIntoOneThatContainsIt)
{
    Projects w;
    CGTProject* a = w.NewProject(u"A");
    CGTProject* b = w.NewProject(u"B");
    CGTProject* c = w.NewProject(u"C");
    CGTTask* ta = ModelKernel::Add(a->GetSummary(), u"a");
    CGTTask* tb = ModelKernel::Add(b->GetSummary(), u"b");
    CGTTask* tc = ModelKernel::Add(c->GetSummary(), u"c");
    // The two insertions build a chain, C holding B and B holding A. Putting C under a task of A
    // would close the loop through two levels, which looking at A's direct contents alone would
    // not show.
    ASSERT_NE(w.tasks().InsertSubproject(tb, 0, a), nullptr); // A in B
    ASSERT_NE(w.tasks().InsertSubproject(tc, 0, b), nullptr); // B in C
    w.Forget();
    const std::string before = w.Outline();
    // The check reports the loop as 1 without inserting anything; the insertion after it must
    // refuse for the same pair.
    EXPECT_EQ(w.links().CheckSubproject(c, ta, 0), 1);
    EXPECT_EQ(w.tasks().InsertSubproject(ta, 0, c), nullptr);
    EXPECT_EQ(w.tasks().InsertSubproject(ta, 0, a), nullptr); // into itself
    EXPECT_EQ(w.Outline(), before);
    EXPECT_EQ(w.undo.GetUndoCount(), 0);
    EXPECT_TRUE(w.log.ids.empty());
}

TEST(Subprojects, MissingTaskOrProjectIsRefused)
{
    Subproject s;
    EXPECT_EQ(s.tasks().InsertSubproject(nullptr, 0, s.p2), nullptr);
    EXPECT_EQ(s.tasks().InsertSubproject(s.t1, 0, nullptr), nullptr);
    EXPECT_EQ(s.Item(s.t1)->InsertSubtreeLink(0, s.Item(s.x)), nullptr); // not a root
    EXPECT_EQ(s.undo.GetUndoCount(), 0);
}

TEST(Subprojects, PositionsAreClampedToTheChildren)
{
    // T1 has the one child K, so the usable positions are 0 and 1. -5 acts as 0 and puts P2 before
    // K; 99 acts as 1 and puts it after K.
    for (const std::int32_t position : {-5, 0, 1, 99}) {
        SCOPED_TRACE(position);
        Subproject s;
        ModelKernel::Add(s.t1, u"K");
        s.shown = s.tasks().InsertSubproject(s.t1, position, s.p2);
        ASSERT_NE(s.shown, nullptr);
        EXPECT_EQ(Tree(s.p1), position <= 0 ? "{T1(1){P2(2){X(3){X1(4)} Y(5)} K(6)} T2(7)}"
                                             : "{T1(1){K(2) P2(3){X(4){X1(5)} Y(6)}} T2(7)}");
    }
}

} // namespace tree_restructure_test
