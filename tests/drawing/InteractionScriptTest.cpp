// Mouse scripts against a draw manager in a real host window: the interaction states turn
// presses, moves and releases into selection changes, live drags and draw-kernel events.

#include "HostedDrawFixture.h"

#include "drawing/interaction/QNDKernelStates.h"
#include "drawing/interaction/QNDWYSIWYGManager.h"
#include "drawing/kernel/QNDSelectionManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace qn::test;
using ::testing::ElementsAre;

namespace {

// Drives the interaction states with real mouse events and checks the drawings, the selection, the
// undo history and the posted events after each step. A press on a drawing holds it, a move beyond
// the threshold starts a live drag on a copy, and the release carries the result over to the real
// drawing; a press on free space starts a rubber band instead. Events are sent synchronously, so a
// state can be read right after the call. Setting up a box also makes history, so tests that count
// undo steps clear it before the first press.
struct InteractionScript : HostedDrawFixture, ::testing::Test {};

} // namespace

// The offset runs from the press to the release, (150, 140) - (110, 110) = (40, 30), and takes the
// origin from (100, 100) to (140, 130). The points in between only feed the live copy and its
// moving events.
TEST_F(InteractionScript, DragMovesTheDrawingAsOneUndoStepAndReportsEachStep)
{
    CPaintBox* box = FreshBox(CQNRect(100, 100, 160, 140));
    Drag({110, 110}, {{114, 114}, {130, 125}, {150, 140}});

    EXPECT_EQ(box->GetOrigin(), CQNPoint(140, 130));
    // The press selects the box, hence the selection change at the front. Ids() folds the run of
    // moving events into one, so the list does not depend on how many moves the drag had.
    EXPECT_THAT(events.Ids(), ElementsAre(DKE_CHANGE_SELECTION, DKE_MOVING_DRAWING, DKE_BEFORE_END_MOVING,
                                          DKE_MOVE_DRAWING));
    const EventLog::Entry* before = events.Last(DKE_BEFORE_END_MOVING);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->a, 40.0);
    EXPECT_EQ(before->b, 30.0);
    ASSERT_EQ(before->entries.size(), 1u);
    EXPECT_EQ(before->entries[0].x, 100.0); // the origin before the move
    const EventLog::Entry* moved = events.Last(DKE_MOVE_DRAWING);
    ASSERT_EQ(moved->entries.size(), 1u);
    EXPECT_EQ(moved->entries[0].drawing, box);
    EXPECT_EQ(moved->entries[0].x, 140.0);
    EXPECT_EQ(moved->entries[0].y, 130.0);
    EXPECT_EQ(State(), kQNDStateMouseOn); // the release hands the move to idle, which finds the box
    EXPECT_FALSE(Manager().IsLiveMoving());
    // Every update bracket opened for the drag must be closed again by the release.
    EXPECT_EQ(Manager().GetUpdateCount(), 0);

    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(box->GetOrigin(), CQNPoint(100, 100));
    EXPECT_FALSE(Undo().HasUndo()); // the whole drag was one step
    ASSERT_TRUE(Undo().Redo());
    EXPECT_EQ(box->GetOrigin(), CQNPoint(140, 130));
}

// Stops halfway through a drag to look at the copy. The pointer has travelled (30, 15) from the
// press, so the copy stands at (130, 115) while the box keeps its origin.
TEST_F(InteractionScript, DuringTheDragOnlyTheLiveCopyMoves)
{
    CPaintBox* box = FreshBox(CQNRect(100, 100, 160, 140));
    Move(110, 110);
    Press(110, 110);
    Move(130, 120, true);
    Move(140, 125, true);

    EXPECT_EQ(State(), kQNDStateWYSIWYG);
    EXPECT_EQ(box->GetOrigin(), CQNPoint(100, 100));
    CQNDWYSIWYGManager* live = Manager().GetWYSIWYGManager();
    ASSERT_EQ(live->Count(), 1u);
    auto* copy = dynamic_cast<CQNDDrawing*>(live->At(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsLiveCopy());
    EXPECT_EQ(copy->GetOrigin(), CQNPoint(130, 115));
    // The moving event names the real drawing and where its copy is now.
    const EventLog::Entry* moving = events.Last(DKE_MOVING_DRAWING);
    ASSERT_NE(moving, nullptr);
    EXPECT_EQ(moving->entries[0].drawing, box);
    EXPECT_EQ(moving->entries[0].x, 130.0);

    Release(140, 125);
    // The release empties the live list and marks the copy deleted, which is read here through the
    // pointer taken before.
    EXPECT_EQ(live->Count(), 0u);
    EXPECT_TRUE(copy->IsDeleted());
}

// The log vetoes while it handles DKE_BEFORE_END_MOVING, which is posted before the real drawing
// changes. The release must then drop the offset of (40, 40), leave no undo step and still close
// its brackets.
TEST_F(InteractionScript, VetoKeepsTheDrawingInPlaceAndPostsNoMove)
{
    CPaintBox* box = FreshBox(CQNRect(100, 100, 160, 140));
    events.veto = true;
    Drag({110, 110}, {{130, 130}, {150, 150}});

    EXPECT_EQ(box->GetOrigin(), CQNPoint(100, 100));
    EXPECT_EQ(events.Count(DKE_BEFORE_END_MOVING), 1);
    EXPECT_EQ(events.Count(DKE_MOVE_DRAWING), 0);
    EXPECT_FALSE(Undo().HasUndo());
    EXPECT_EQ(Manager().GetUpdateCount(), 0);
}

// The threshold is strict: a travel of 5.0 leaves the state at holding and the release counts as a
// click, while 5.01 starts the live move and shifts the box.
TEST_F(InteractionScript, DragStartsOnlyBeyondFiveUnits)
{
    struct Case {
        const char* name;
        double dx;
        bool moves;
    };
    const Case cases[] = {{"exactly five stays", 5.0, false}, {"just beyond moves", 5.01, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Move(300, 300); // leave whatever the last case hovered
        CPaintBox* box = FreshBox(CQNRect(100, 100, 160, 140));
        Move(110, 110);
        Press(110, 110);
        Move(110 + c.dx, 110, true);
        EXPECT_EQ(State(), c.moves ? kQNDStateWYSIWYG : kQNDStateHolding);
        Release(110 + c.dx, 110);
        EXPECT_EQ(box->GetOrigin().x != 100.0, c.moves);
        {
            CQNUpdateBracket<CQNDObject> update(Manager());
            // Both cases put their box at the same place, so without this the second press would
            // find two boxes under the pointer.
            box->MarkDeleted();
        }
    }
}

TEST_F(InteractionScript, HandleDragResizesAndReportsTheNewSize)
{
    CPaintBox* box = Box(CQNRect(100, 100, 160, 140));
    {
        CQNUpdateBracket<CQNDObject> update(Manager());
        box->ShowHandles(kQNDHandleRight);
    }
    // Cleared after the handle is shown, so that the single undo at the end takes back the resize
    // and nothing else.
    Undo().ClearAll();
    Manager().GetSelectionManager()->Add(box); // handles are dragged on a selected drawing
    CQNDActiveZone* handle = box->FindZoneOfClass(&QN_CLASS_RECORD(CQNDHRActiveZone));
    ASSERT_NE(handle, nullptr);
    const CQNRect h = handle->GetBoundingRect();
    // The middle of the handle is the grip. The width then follows the pointer's travel from
    // there: 60 + 20 = 80, with the height kept at 40.
    const CQNPoint grip((h.left + h.right) / 2, (h.top + h.bottom) / 2);

    Move(grip.x, grip.y);
    Press(grip.x, grip.y);
    Move(grip.x + 10, grip.y, true);
    EXPECT_EQ(box->GetSize(), CQNSize(60, 40)); // only the copy resizes while dragging
    ASSERT_EQ(Manager().GetWYSIWYGManager()->Count(), 1u);
    Move(grip.x + 20, grip.y, true);
    Release(grip.x + 20, grip.y);

    EXPECT_EQ(box->GetSize(), CQNSize(80, 40));
    const EventLog::Entry* resize = events.Last(DKE_RESIZE_DRAWING);
    ASSERT_NE(resize, nullptr);
    EXPECT_EQ(resize->drawing, box);
    EXPECT_EQ(resize->a, 80.0);
    EXPECT_EQ(resize->b, 40.0);
    // A resize is reported by its own event and must not be posted as a move as well.
    EXPECT_EQ(events.Count(DKE_MOVE_DRAWING), 0);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(box->GetSize(), CQNSize(60, 40));
    EXPECT_FALSE(Undo().HasUndo());
}

// Leaving the client area cancels the live move at once, without waiting for the button: the copy
// goes, both brackets close and the state falls back to nothing. What the owner hears is
// DKE_START_DRAG_N_DROP.
TEST_F(InteractionScript, LeavingTheWindowDuringADragEndsTheBracketWithoutAMove)
{
    CPaintBox* box = FreshBox(CQNRect(100, 100, 160, 140));
    Move(110, 110);
    Press(110, 110);
    Move(130, 130, true);
    ASSERT_EQ(Manager().GetUpdateCount(), 2); // the state's bracket and the live move's
    Move(-20, 130, true); // the host sends the leave at (0, 0)

    EXPECT_EQ(State(), kQNDStateNothing);
    EXPECT_EQ(Manager().GetUpdateCount(), 0);
    EXPECT_FALSE(Manager().IsLiveMoving());
    EXPECT_EQ(Manager().GetWYSIWYGManager()->Count(), 0u);
    EXPECT_EQ(events.Count(DKE_START_DRAG_N_DROP), 1);
    // The late release finds no drag in progress, so it must neither move the box nor add history.
    Release(-20, 130);
    EXPECT_EQ(box->GetOrigin(), CQNPoint(100, 100));
    EXPECT_EQ(events.Count(DKE_MOVE_DRAWING), 0);
    EXPECT_FALSE(Undo().HasUndo());
}

// The drag does start, since the pointer goes 20 units out each way, but it ends with an offset of
// zero. In that case the owner is not even asked through DKE_BEFORE_END_MOVING.
TEST_F(InteractionScript, ReleaseAtThePressPointMovesNothing)
{
    CPaintBox* box = FreshBox(CQNRect(100, 100, 160, 140));
    Drag({110, 110}, {{130, 130}, {110, 110}});
    EXPECT_EQ(box->GetOrigin(), CQNPoint(100, 100));
    EXPECT_EQ(events.Count(DKE_BEFORE_END_MOVING), 0);
    EXPECT_EQ(events.Count(DKE_MOVE_DRAWING), 0);
}

// An empty path makes Drag() a plain click: hover, press and release at one point. The selection
// change is posted twice for it, yet the box is in the list once.
TEST_F(InteractionScript, ClickSelectsOnceAndReportsAtPressAndRelease)
{
    CPaintBox* a = Box(CQNRect(100, 100, 160, 140));
    CPaintBox* b = Box(CQNRect(200, 100, 260, 140));
    Drag({110, 110}, {});
    EXPECT_THAT(Selected(), ElementsAre(a));
    EXPECT_THAT(events.Ids(), ElementsAre(DKE_CHANGE_SELECTION, DKE_CHANGE_SELECTION));

    // Ctrl adds, and a Ctrl click on a selected drawing takes it out again.
    Drag({210, 110}, {}, Qt::ControlModifier);
    EXPECT_THAT(Selected(), ElementsAre(a, b));
    Drag({110, 110}, {}, Qt::ControlModifier);
    EXPECT_THAT(Selected(), ElementsAre(b));
}

// A press without Ctrl on a drawing that is already selected keeps the whole group, otherwise b
// would stay behind. Both move by (10, 40), and one undo brings both back.
TEST_F(InteractionScript, DragMovesEverySelectedDrawingInSelectionOrder)
{
    CPaintBox* a = Box(CQNRect(100, 100, 160, 140));
    CPaintBox* b = Box(CQNRect(200, 100, 260, 140));
    Manager().Select(b);
    Manager().Select(a);
    Undo().ClearAll();
    Drag({110, 110}, {{120, 150}});
    EXPECT_EQ(a->GetOrigin(), CQNPoint(110, 140));
    EXPECT_EQ(b->GetOrigin(), CQNPoint(210, 140));
    const EventLog::Entry* moved = events.Last(DKE_MOVE_DRAWING);
    ASSERT_EQ(moved->entries.size(), 2u);
    EXPECT_EQ(moved->entries[0].drawing, a); // pressed on a: it became the first selected
    EXPECT_EQ(moved->entries[1].drawing, b);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(a->GetOrigin(), CQNPoint(100, 100));
    EXPECT_EQ(b->GetOrigin(), CQNPoint(200, 100));
}

// Touching the band is enough: it ends at (210, 110) while b reaches to (220, 120), and b is
// selected. The selection is worked out anew on each move, so pulling back to x = 150 drops b
// again.
TEST_F(InteractionScript, RubberBandSelectsWhatItMeetsAndDropsWhatLeavesIt)
{
    CPaintBox* a = Box(CQNRect(100, 100, 120, 120));
    CPaintBox* b = Box(CQNRect(200, 100, 220, 120));
    CPaintBox* c = Box(CQNRect(300, 100, 320, 120));
    Manager().Select(c);
    Move(50, 50);
    Press(50, 50);
    Move(210, 110, true);
    EXPECT_EQ(State(), kQNDStateSelecting);
    EXPECT_TRUE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(c->IsSelected()); // left out of the band: deselected at once
    Move(150, 110, true);
    EXPECT_FALSE(b->IsSelected());
    // The Select() call above posts nothing either, so the single event counted after the release
    // belongs to the band.
    EXPECT_EQ(events.Count(DKE_CHANGE_SELECTION), 0); // nothing posted during the drag
    EXPECT_NE(Manager().GetMarqueeRect().Width(), 0.0);
    Release(150, 110);
    EXPECT_THAT(Selected(), ElementsAre(a));
    EXPECT_EQ(events.Count(DKE_CHANGE_SELECTION), 1);
    EXPECT_EQ(Manager().GetMarqueeRect().Width(), 0.0);
    EXPECT_EQ(State(), kQNDStateNothing);
}

// With Ctrl held, c stays selected although the band never reaches it, and a is appended behind
// it. The add flag must be off after the release, or the next band would add as well.
TEST_F(InteractionScript, RubberBandWithCtrlAddsToTheSelection)
{
    CPaintBox* a = Box(CQNRect(100, 100, 120, 120));
    CPaintBox* c = Box(CQNRect(300, 100, 320, 120));
    Manager().Select(c);
    Drag({50, 50}, {{80, 80}, {130, 130}}, Qt::ControlModifier);
    EXPECT_THAT(Selected(), ElementsAre(c, a));
    EXPECT_FALSE(Manager().GetStateManagerObject().GetAddToSelection());
}

// A click on free space counts as an empty band: it selects nothing, drops what was selected and
// still posts one selection change.
TEST_F(InteractionScript, RubberBandReleasedAtThePressPointClearsTheSelection)
{
    CPaintBox* a = Box(CQNRect(100, 100, 120, 120));
    Manager().Select(a);
    Drag({50, 50}, {});
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(events.Count(DKE_CHANGE_SELECTION), 1);
}

TEST_F(InteractionScript, RightClicksReportTheDrawingUnderThePointer)
{
    CPaintBox* a = Box(CQNRect(100, 100, 160, 140));
    CPaintBox* b = Box(CQNRect(200, 100, 260, 140));
    Manager().Select(b);
    Manager().Select(a);

    RightClick(210, 110); // on a selected drawing: the selection stays, b comes first
    EXPECT_THAT(Selected(), ElementsAre(b, a));
    const EventLog::Entry* up = events.Last(DKE_MOUSE_RIGHT_UP);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->drawing, b);
    EXPECT_THAT(events.Ids(), ElementsAre(DKE_CHANGE_SELECTION, DKE_MOUSE_RIGHT_UP));

    events.Clear();
    RightClick(380, 280); // empty space: the selection goes, no drawing named
    EXPECT_TRUE(Selected().empty());
    // Emptying the selection this way posts no DKE_CHANGE_SELECTION; the right-up event is the
    // only sign of it.
    EXPECT_THAT(events.Ids(), ElementsAre(DKE_MOUSE_RIGHT_UP));
    EXPECT_EQ(events.Last(DKE_MOUSE_RIGHT_UP)->drawing, nullptr);
    EXPECT_EQ(events.Last(DKE_MOUSE_RIGHT_UP)->a, 380.0);
}

// Only the double-click event is sent, with no press or release around it, so the report must come
// from that event alone. The point is given in view units.
TEST_F(InteractionScript, DoubleClickOnFreeSpaceReportsThePoint)
{
    Move(300, 200);
    Send(QEvent::MouseButtonDblClick, 300, 200, Qt::LeftButton, Qt::LeftButton);
    const EventLog::Entry* click = events.Last(DKE_CLICK_ON_FREE_SPACE);
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->a, 300.0);
    EXPECT_EQ(click->b, 200.0);
}

// The state manager keeps the hovered drawing as its hot zone. Deleting that drawing must clear it
// and return to idle without any mouse event, so that no state goes on holding a deleted drawing.
TEST_F(InteractionScript, DeletingTheHoveredDrawingReturnsToIdle)
{
    CPaintBox* box = FreshBox(CQNRect(100, 100, 160, 140));
    {
        CQNUpdateBracket<CQNDObject> update(Manager());
        box->SetOrigin(CQNPoint(100, 100)); // nothing: only a history step to undo below
    }
    Undo().ClearAll();
    Move(110, 110);
    ASSERT_EQ(State(), kQNDStateMouseOn);
    ASSERT_EQ(Manager().GetStateManagerObject().GetHotZone(), box);
    {
        CQNUpdateBracket<CQNDObject> update(Manager());
        box->MarkDeleted();
    }
    EXPECT_EQ(State(), kQNDStateNothing);
    EXPECT_EQ(Manager().GetStateManagerObject().GetHotZone(), nullptr);
    // An undo brings it back; the pointer finds it again.
    ASSERT_TRUE(Undo().Undo());
    // Undoing the deletion does not restore the hover by itself here; a new mouse move makes the
    // state manager search under the pointer again.
    Move(111, 111);
    EXPECT_EQ(State(), kQNDStateMouseOn);
}

// Over the box the view takes the cursor number set on the box, 4; back on free space it returns
// to 1, so the box's cursor must not stick after the pointer leaves.
TEST_F(InteractionScript, CursorFollowsTheState)
{
    CPaintBox* box = Box(CQNRect(100, 100, 160, 140));
    {
        CQNUpdateBracket<CQNDObject> update(Manager());
        box->SetCursor(4);
    }
    Move(110, 110);
    EXPECT_EQ(window.GetView()->GetCursorType(), 4);
    Move(300, 300);
    EXPECT_EQ(window.GetView()->GetCursorType(), 1);
}
