// Drawings: geometry brackets and messages, children, visibility, handles and resizing, hit
// tests, painting and the stored form.

#include "DrawKernelFixture.h"

#include "drawing/kernel/QNDDrawing.h"
#include "drawing/kernel/QNDSelectionManager.h"
#include "drawing/kernel/QNDStyleManager.h"
#include "tests/support/RecordingGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

// Tests drawings in a real kernel with a small box class, whose single painted rectangle makes
// every paint visible in recorded graphics calls. The box's factory is registered with the object
// table, so that boxes can be created by class and read back from stored bytes. Tests build a tree
// of boxes, clear the history where undo steps matter, and then change the boxes inside update
// brackets. Pending repaint areas are read while a bracket is open; messages and undo are checked
// mostly after it has closed. A child's origin counts from its parent, and the view origin adds up
// the owners above it.
QN_DECLARE_CLASS_RECORD(CTestBox);
QN_DECLARE_CLASS_RECORD(CTestBoxFactory);

namespace {

using qn::test::CTestDrawing;
using qn::test::DrawKernelFixture;

// A drawing that paints its outline as one rectangle.
class CTestBox : public CQNDDrawing {
public:
    QN_RTTI_CLASS(CTestBox)
    using CQNDDrawing::CQNDDrawing;
    // Draws from (0, 0) in the box's own frame. Paint has already moved the graphics to the box,
    // so adding the origin here would count it twice.
    void DrawContent(ITMGraphics& graphics) override
    {
        const CQNSize s = GetSize();
        graphics.AddRectangle(0.0, 0.0, s.cx, s.cy);
    }
};

class CTestBoxFactory : public CQNDManager {
public:
    QN_RTTI_CLASS(CTestBoxFactory)
    using CQNDManager::CQNDManager;
    // Maps the class record to the function that makes the object. Without this entry neither
    // CreateDrawing nor a load could produce a box.
    void RegisterClasses(FactoryMap& classes) override { classes[&QN_CLASS_RECORD(CTestBox)] = &MakeObject<CTestBox>; }
};

struct BoxKernel : DrawKernelFixture {
    BoxKernel()
    {
        {
            CQNUpdateBracket<CQNDObject> update(Manager());
            Table().RegisterManagerClass(&QN_CLASS_RECORD(CTestBoxFactory), &MakeObject<CTestBoxFactory>);
        }
        // Cleared after the bracket has closed, so that the registration is already in the history
        // and goes with it. A test then starts with nothing to undo.
        Undo().ClearAll();
    }
    // Creation, position and size share one bracket and so one undo step: a single undo takes the
    // whole box away.
    CTestBox* Box(CQNPoint origin, CQNSize size)
    {
        CQNUpdateBracket<CQNDObject> update(Manager());
        auto* box = dynamic_cast<CTestBox*>(Manager().CreateDrawing(&QN_CLASS_RECORD(CTestBox)));
        box->SetOrigin(origin);
        box->SetSize(size);
        return box;
    }
    // The box is first made at the top level like any other, and Add then moves it under the
    // parent. Its origin is not converted, so the position given here is relative to the parent.
    CTestBox* Child(CTestBox* parent, CQNPoint origin, CQNSize size)
    {
        CQNUpdateBracket<CQNDObject> update(Manager());
        CTestBox* child = Box(origin, size);
        parent->Add(child);
        return child;
    }
};

} // namespace

#define R(Name) &QN_CLASS_RECORD(Name)
QN_DEFINE_CLASS_RECORD(CTestBox, R(CQNDDrawing));
QN_DEFINE_CLASS_RECORD(CTestBoxFactory, R(CQNDManager));
#undef R

TEST(DrawingGeometry, EqualValuesAreNoOpsAndChangesAreOneStep)
{
    BoxKernel f;
    CTestBox* box = f.Box({10, 20}, {30, 40});
    CTestDrawing* listener = f.Drawing({0, 0}, {1, 1});
    box->AddListener(listener);
    // Drops the steps that created the two drawings. Otherwise the undo below would find something
    // to take back and could not show that equal values leave no step.
    f.Undo().ClearAll();
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        box->SetOrigin({10, 20});
        box->SetSize({30, 40});
        box->SetAngle(0.0);
        EXPECT_TRUE(f.Manager().GetPendingInvalidations().empty());
    }
    EXPECT_TRUE(listener->heard.empty());
    EXPECT_FALSE(f.Undo().Undo());

    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        box->SetOrigin({15, 25});
        // The old and the new area, each widened by the line width.
        const auto& pending = f.Manager().GetPendingInvalidations();
        ASSERT_EQ(pending.size(), 2u);
        // The box covers 10 to 40 across and 20 to 60 down; widened by 1 on each side this is (9,
        // 19, 41, 61). Moved by (5, 5) it gives the second area.
        EXPECT_EQ(pending[0], CQNRect(9, 19, 41, 61));
        EXPECT_EQ(pending[1], CQNRect(14, 24, 46, 66));
    }
    ASSERT_EQ(listener->moved.size(), 1u);
    // The message carries the distance moved, not the new position, and comes once for the move.
    EXPECT_EQ(listener->moved[0], CQNPoint(5, 5));
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(box->GetOrigin(), CQNPoint(10, 20));
}

TEST(DrawingGeometry, HiddenDrawingSendsNoMessagesAndInvalidatesNothing)
{
    BoxKernel f;
    CTestBox* box = f.Box({0, 0}, {10, 10});
    CTestDrawing* listener = f.Drawing({0, 0}, {1, 1});
    // Hidden before the listener is attached and the bracket opened, so that what hiding itself
    // causes is kept out of the checks below.
    box->Hide();
    box->AddListener(listener);
    CQNUpdateBracket<CQNDObject> update(f.Manager());
    box->SetOrigin({5, 5});
    EXPECT_TRUE(listener->moved.empty());
    EXPECT_TRUE(f.Manager().GetPendingInvalidations().empty());
}

TEST(DrawingGeometry, ChildrenAndHandlesFollowTheViewOrigin)
{
    BoxKernel f;
    CTestBox* parent = f.Box({100, 100}, {50, 50});
    CTestBox* child = f.Child(parent, {10, 10}, {5, 5});
    CTestBox* grandChild = f.Child(child, {1, 1}, {2, 2});
    // The handles are zones of the parent and are placed relative to it, so they have to follow it
    // without being moved themselves.
    parent->ShowHandles(kQNDHandleLeft);
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        parent->SetOrigin({200, 100});
    }
    // The parent at (200, 100) plus the child's own (10, 10). The grandchild adds its (1, 1) to
    // that and stands at (211, 111).
    EXPECT_EQ(child->GetViewOrigin(), CQNPoint(210, 110));
    EXPECT_EQ(grandChild->GetViewOrigin(), CQNPoint(211, 111));
    CQNDActiveZone* handle = parent->FindZoneOfClass(&QN_CLASS_RECORD(CQNDHLActiveZone));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->GetViewOrigin().x, 200 + handle->GetOrigin().x);
}


// A quiet move (rows shifted under a chart's bars) writes the view origin without a walk up
// the owners where none of them adds to it: a drawing under a group that stands away from
// the corner, or moved there since, still reads the group's place.
TEST(DrawingGeometry, AQuietMoveKeepsTheOwnersInTheViewOrigin)
{
    // The group is made at groupAt and then set to groupMovedTo. Where both are equal the second
    // call changes nothing.
    struct Case {
        const char* name;
        bool nested;
        CQNPoint groupAt;
        CQNPoint groupMovedTo;
    };
    const Case cases[] = {
        {"top level", false, {0, 0}, {0, 0}},
        {"in a group at the corner", true, {0, 0}, {0, 0}},
        {"in a group away from the corner", true, {15, 25}, {15, 25}},
        {"in a group moved off the corner since", true, {0, 0}, {15, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxKernel f;
        CTestBox* group = f.Box(c.groupAt, {100, 100});
        CTestBox* box = c.nested ? f.Child(group, {10, 20}, {5, 5}) : f.Box({10, 20}, {5, 5});
        {
            CQNUpdateBracket<CQNDObject> update(f.Manager());
            group->SetOrigin(c.groupMovedTo);
        }
        // Switched on first: the quiet move below is expected to succeed for a drawing whose
        // origin is kept out of the history.
        box->SetOriginUnrecorded(true);
        ASSERT_TRUE(box->SetOriginQuietly({12, 40}));
        EXPECT_EQ(box->GetOrigin(), CQNPoint(12, 40));
        // What the owner must add. In the last row the group has gone to (15, 25), so the box
        // moved to (12, 40) has to read (27, 65), although the group stood at the corner when the
        // box joined it.
        const CQNPoint above = c.nested ? c.groupMovedTo : CQNPoint(0, 0);
        EXPECT_EQ(box->GetViewOrigin(), CQNPoint(12 + above.x, 40 + above.y));
    }
}
TEST(DrawingChildren, FollowerMovesWithItsOwnerUntilRemoved)
{
    BoxKernel f;
    CTestBox* parent = f.Box({0, 0}, {50, 50});
    CTestBox* child = f.Child(parent, {10, 10}, {5, 5});
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        child->SetFollowsOwner(1);
        parent->SetOrigin({20, 0});
    }
    // Following changes the child's own origin, 10 + 20 = 30. A child that does not follow keeps
    // its origin and moves in the view alone.
    EXPECT_EQ(child->GetOrigin(), CQNPoint(30, 10));
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        // Removing also ends the following, so the parent's next move from 20 to 40 leaves the
        // child at 30.
        ASSERT_TRUE(parent->Remove(child));
        EXPECT_EQ(child->FollowsOwner(), 0);
        parent->SetOrigin({40, 0});
    }
    EXPECT_EQ(child->GetOrigin(), CQNPoint(30, 10));
    EXPECT_EQ(child->GetOwner(), nullptr);
}

TEST(DrawingChildren, AdoptingTakesTheDrawingOutOfTheTopLevelAndItsLayer)
{
    BoxKernel f;
    CTestBox* parent = f.Box({0, 0}, {50, 50});
    CTestBox* other = f.Box({0, 0}, {5, 5});
    CQNDLayer* layer = f.Manager().GetCurrentLayer();
    ASSERT_TRUE(layer->Contains(other));
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        parent->AddChild(other);
    }
    // The qualified name asks the manager's own top-level list, whatever Contains the manager may
    // offer besides.
    EXPECT_FALSE(f.Manager().CQNDDrawingStorage::Contains(other));
    EXPECT_FALSE(layer->Contains(other));
    EXPECT_EQ(other->GetLayer(), layer); // a child answers its parent's layer
    // A drawing never becomes a child of its own descendant.
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        // This would close a circle of owners. The call is refused without an error, so the owners
        // are compared afterwards.
        other->Add(parent);
    }
    EXPECT_EQ(parent->GetOwner(), &f.Manager());
    EXPECT_EQ(other->GetOwner(), parent);
}

TEST(DrawingLifecycle, DeleteWithChildrenHandlesAndOwnStyleThenUndo)
{
    BoxKernel f;
    CTestBox* parent = f.Box({0, 0}, {50, 50});
    CTestBox* child = f.Child(parent, {10, 10}, {5, 5});
    CQNDStyle* own = nullptr;
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        // The mask 255 asks for all eight handles, which are deleted with the drawing and must
        // come back with it.
        parent->ShowHandles(255);
        own = parent->GetOwnStyle();
    }
    ASSERT_NE(own, nullptr);
    // Leaves the deletion as the one step in the history, so a single undo has to restore
    // everything.
    f.Undo().ClearAll();
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        parent->MarkDeleted();
    }
    EXPECT_TRUE(parent->IsDeleted());
    EXPECT_TRUE(child->IsDeleted());
    EXPECT_TRUE(own->IsDeleted());
    EXPECT_EQ(f.Manager().CQNDDrawingStorage::IndexOf(parent), -1);

    ASSERT_TRUE(f.Undo().Undo());
    ASSERT_FALSE(parent->IsDeleted());
    EXPECT_FALSE(child->IsDeleted());
    // The style that returns is the same object as before, not a new one with equal values.
    EXPECT_EQ(parent->GetStyle(true), own);
    EXPECT_EQ(parent->GetZoneCount(), 8u);
    EXPECT_EQ(parent->At(0), child);
    EXPECT_GE(f.Manager().CQNDDrawingStorage::IndexOf(parent), 0);
}

TEST(DrawingVisibility, HiddenDrawingIsNeitherPaintedHitNorCollectedNorAreItsChildren)
{
    BoxKernel f;
    CTestBox* parent = f.Box({0, 0}, {50, 50});
    CTestBox* child = f.Child(parent, {10, 10}, {5, 5});
    // Children are asked before the parent: (12, 12) lies in both and the child, covering 10 to
    // 15, wins. At (40, 40) there is just the parent.
    EXPECT_EQ(parent->HitTest({12, 12}), child);
    EXPECT_EQ(parent->HitTest({40, 40}), parent);
    parent->Hide();
    // The child was never hidden itself; it answers for its owners too, and so is visible again as
    // soon as the parent is.
    EXPECT_FALSE(child->IsVisible());
    EXPECT_EQ(parent->HitTest({12, 12}), nullptr);
    std::vector<CQNDActiveZone*> list;
    parent->CollectZonesInRect(list, CQNRect(0, 0, 100, 100));
    EXPECT_TRUE(list.empty());
    qn::test::RecordingGraphics g;
    // Paint reports that nothing was drawn, and the recording confirms that not even a transform
    // was set.
    EXPECT_FALSE(parent->Paint(g, nullptr));
    EXPECT_TRUE(g.Calls().empty());
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_TRUE(parent->IsVisible());
    EXPECT_TRUE(child->IsVisible());
}

TEST(DrawingVisibility, OverrideKeepsVisibilityOutOfTheHistory)
{
    BoxKernel f;
    CTestBox* box = f.Box({0, 0}, {10, 10});
    // Set before the history is cleared, so that the empty history below speaks of Hide alone.
    box->SetVisibilityOverride(true);
    f.Undo().ClearAll();
    box->Hide();
    EXPECT_FALSE(box->IsVisible());
    EXPECT_FALSE(f.Undo().Undo());
    EXPECT_FALSE(box->IsVisible());
}

TEST(DrawingHandles, ShowHideAndEnableByMask)
{
    BoxKernel f;
    CTestBox* box = f.Box({0, 0}, {40, 20});
    CQNUpdateBracket<CQNDObject> update(f.Manager());
    // True on the call that makes the handles. The later call answers false, as it finds them
    // there and just enables one.
    EXPECT_TRUE(box->ShowHandles(255));
    ASSERT_EQ(box->GetZoneCount(), 8u);
    box->HideHandles();
    // Hiding disables the handles but keeps the zones, so showing them again needs no new objects.
    EXPECT_EQ(box->GetZoneCount(), 8u);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_FALSE(box->GetZone(i)->IsEnabled());
    EXPECT_FALSE(box->ShowHandles(kQNDHandleLeft));
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(box->GetZone(i)->IsEnabled(), box->GetZone(i)->GetClassID() == &QN_CLASS_RECORD(CQNDHLActiveZone));
    // A class that is no handle is turned down, whatever the mask says.
    EXPECT_FALSE(box->ShowHandle(&QN_CLASS_RECORD(CQNDLayer), 255));
    // Placed as the handle table has them, relative to the drawing.
    CQNDActiveZone* right = box->FindZoneOfClass(&QN_CLASS_RECORD(CQNDHRActiveZone));
    const CQNDHandleBox expected = QNDHandleBox(kQNDHandleRight, {40, 20}, 255);
    EXPECT_EQ(right->GetOrigin(), expected.origin);
    EXPECT_EQ(right->GetSize(), expected.size);
}

TEST(DrawingResize, EdgesStopAtTheMinimumSize)
{
    // The origin and size are those expected after the call on a box of 10 by 10 at (0, 0).
    struct Case {
        const char* name;
        void (*resize)(CQNDDrawing&);
        CQNPoint origin;
        CQNSize size;
    };
    // No side gets smaller than 2. Left by 9.5 would leave 0.5, and the whole move is dropped; top
    // by 20 is cut to 8, which leaves a height of 2. An edge that keeps the aspect spreads the
    // other side evenly: right by 4 makes the height 14 and moves the top to -2. A corner keeps
    // its opposite corner in place, so the origin stays.
    const Case cases[] = {
        {"left beyond the minimum changes nothing", [](CQNDDrawing& d) { d.ResizeLeft(9.5, false); }, {0, 0}, {10, 10}},
        {"left within", [](CQNDDrawing& d) { d.ResizeLeft(4, false); }, {4, 0}, {6, 10}},
        {"right stops at 2", [](CQNDDrawing& d) { d.ResizeRight(-20, false); }, {0, 0}, {2, 10}},
        {"top moves only as far as allowed", [](CQNDDrawing& d) { d.ResizeTop(20, false); }, {0, 8}, {10, 2}},
        {"bottom stops at 2", [](CQNDDrawing& d) { d.ResizeBottom(-20, false); }, {0, 0}, {10, 2}},
        {"right keeping the aspect", [](CQNDDrawing& d) { d.ResizeRight(4, true); }, {0, -2}, {14, 14}},
        {"corner keeping the aspect", [](CQNDDrawing& d) { d.ResizeRightBottom(4, 2, true); }, {0, 0}, {14, 14}},
        {"corner without the aspect", [](CQNDDrawing& d) { d.ResizeRightBottom(4, 2, false); }, {0, 0}, {14, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxKernel f;
        CTestBox* box = f.Box({0, 0}, {10, 10});
        c.resize(*box);
        EXPECT_EQ(box->GetOrigin(), c.origin);
        EXPECT_EQ(box->GetSize(), c.size);
    }
}

TEST(DrawingResize, DraggedHandlesKeepTheAspectByModifier)
{
    struct Case {
        std::uint32_t handle;
        std::uint32_t modifiers;
        CQNSize size;
    };
    const Case cases[] = {
        {kQNDHandleRightBottom, 0, {14, 14}}, // a corner keeps it unless a key is held
        {kQNDHandleRightBottom, 1, {14, 12}},
        {kQNDHandleRight, 0, {14, 10}},       // an edge keeps it only with a key
        {kQNDHandleRight, 1, {14, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle * 10 + c.modifiers);
        BoxKernel f;
        CTestBox* box = f.Box({0, 0}, {10, 10});
        {
            CQNUpdateBracket<CQNDObject> update(f.Manager());
            // Shows just the handle under test, so that it can be found by its class.
            box->ShowHandles(c.handle);
        }
        // Must be set before the handle moves: the resize looks up the held keys in the manager at
        // that moment.
        f.Manager().SetLastModifiers(c.modifiers);
        CQNDActiveZone* handle = box->FindZoneOfClass(QNDHandleClass(c.handle));
        ASSERT_NE(handle, nullptr);
        {
            CQNUpdateBracket<CQNDObject> update(f.Manager());
            // The handle moves and tells its drawing, which then resizes itself. The right edge
            // takes only the 4 across and ignores the 2 down; the corner uses both unless it keeps
            // the aspect.
            handle->MoveByNotify({4, 2});
        }
        EXPECT_EQ(box->GetSize(), c.size);
    }
}

TEST(DrawingPaint, SkipsContentOutsideTheAreaButVisitsChildren)
{
    BoxKernel f;
    CTestBox* parent = f.Box({0, 0}, {50, 50});
    f.Child(parent, {100, 100}, {10, 10}); // sticks out of the parent, at (100, 100)
    qn::test::RecordingGraphics g;
    // The parent ends at 50 and lies outside this area, while the child covers 100 to 110 and lies
    // inside.
    const CQNRect area(90, 90, 120, 120);
    parent->Paint(g, &area);
    const auto rects = g.CallsOf("AddRectangle");
    // The one rectangle is the child's with 10 by 10; the parent's would be 50 by 50. Skipping a
    // parent must not skip its children, as they may stick out of it.
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].args, (std::vector<double>{0, 0, 10, 10}));
    const auto moves = g.CallsOf("Translate");
    ASSERT_EQ(moves.size(), 2u); // the parent's frame, then the child's inside it
    EXPECT_EQ(moves[1].args, (std::vector<double>{100, 100}));

    // A childless drawing outside the area pushes no transform at all.
    CTestBox* lone = f.Box({0, 0}, {5, 5});
    qn::test::RecordingGraphics none;
    const CQNRect away(500, 500, 600, 600);
    lone->Paint(none, &away);
    EXPECT_TRUE(none.Calls().empty());
}

TEST(DrawingStyle, StyleIdNamingNoStyleAnswersNoneAndFlagsReadTheStyle)
{
    BoxKernel f;
    CTestBox* box = f.Box({0, 0}, {10, 10});
    EXPECT_EQ(box->GetStyle(false), f.Manager().GetStyleManager()->GetDefaultStyle());
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        // The box's own id exists but names no style. The answer is then null and not the default
        // style, which only id 0 gives.
        box->SetStyleId(box->GetID());
    }
    EXPECT_EQ(box->GetStyle(false), nullptr);
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        box->SetStyleId(0);
        CQNDStyle* own = box->GetOwnStyle();
        ASSERT_NE(own, nullptr);
        // Asked with create, because a fresh own style need not have a flags attribute yet.
        auto* flags = dynamic_cast<IQNStyleAttribVariant*>(own->GetAttrib(QND_ATTR_FLAGS, true, true));
        ASSERT_NE(flags, nullptr);
        CQNVariant v;
        v.SetInt(0b0101);
        flags->SetValue(v);
    }
    // Flags count from 1, so flag n reads bit n - 1. The value 0b0101 has bits 0 and 2 set, which
    // are flags 1 and 3; 0 lies outside the range and answers false.
    const bool expected[] = {false, true, false, true, false, false};
    for (int n = 0; n <= 5; ++n)
        EXPECT_EQ(box->GetStyleFlag(n), expected[n]) << n;
}

TEST(DrawingStore, RoundTripKeepsTreeZonesStyleAndLayer)
{
    std::vector<std::uint8_t> bytes;
    {
        // The first kernel is gone before the second one loads, so everything found there must
        // come from the bytes.
        BoxKernel f;
        CTestBox* parent = f.Box({1, 2}, {30, 40});
        f.Child(parent, {3, 4}, {5, 6});
        {
            CQNUpdateBracket<CQNDObject> update(f.Manager());
            parent->ShowHandles(255);
            parent->GetOwnStyle();
        }
        bytes = qn::test::StoreKernel(f.kernel);
    }
    BoxKernel g;
    ASSERT_TRUE(qn::test::LoadKernel(g.kernel, bytes));
    CQNDDrawManager& m = g.Manager();
    // Only the parent is at the top level; the child has to come back under it and not beside it.
    ASSERT_EQ(m.CQNDDrawingStorage::Count(), 1u);
    auto* parent = dynamic_cast<CTestBox*>(m.At(0));
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->GetOrigin(), CQNPoint(1, 2));
    EXPECT_EQ(parent->GetSize(), CQNSize(30, 40));
    EXPECT_EQ(parent->GetZoneCount(), 8u);
    EXPECT_NE(parent->GetStyle(true), nullptr);
    EXPECT_EQ(parent->GetLayer(), m.GetCurrentLayer());
    ASSERT_EQ(parent->Count(), 1u);
    // The parent's (1, 2) plus the child's (3, 4): the view origin is right again after the load.
    EXPECT_EQ(parent->At(0)->GetViewOrigin(), CQNPoint(4, 6));
}

TEST(DrawingSelection, SelectingIsOutsideTheHistoryAndListsADrawingOnce)
{
    BoxKernel f;
    CTestBox* a = f.Box({0, 0}, {10, 10});
    CTestBox* b = f.Box({20, 0}, {10, 10});
    f.Undo().ClearAll();
    CQNDSelectionManager* selection = f.Manager().GetSelectionManager();
    ASSERT_NE(selection, nullptr);
    b->Select();
    a->Select();
    // Selecting b a second time neither adds it again nor moves it behind a.
    b->Select();
    ASSERT_EQ(selection->Count(), 2u);
    EXPECT_EQ(selection->At(0), b); // in selection order
    EXPECT_TRUE(a->IsSelected());
    EXPECT_FALSE(f.Undo().Undo());
    // An undo that finds no step leaves the selection alone, unlike one that does something.
    EXPECT_EQ(selection->Count(), 2u);
}

TEST(DrawingSelection, UndoAndRedoEmptyTheSelection)
{
    BoxKernel f;
    CTestBox* a = f.Box({0, 0}, {10, 10});
    CTestBox* b = f.Box({20, 0}, {10, 10});
    f.Manager().SelectAll();
    ASSERT_EQ(f.Manager().GetSelectionManager()->Count(), 2u);
    // Takes back only b, yet a loses its selection as well: the selection is emptied as a whole,
    // not just cleared of what vanished.
    ASSERT_TRUE(f.Undo().Undo()); // b's creation
    EXPECT_TRUE(f.Manager().GetSelectionManager()->IsEmpty());
    EXPECT_FALSE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());
    a->Select();
    // The selection is emptied on the way forward too, although a is not touched by b's return.
    ASSERT_TRUE(f.Undo().Redo());
    EXPECT_FALSE(a->IsSelected());
}

TEST(DrawingSelection, RemoveRepaintsAndDeselectAllDoesNot)
{
    BoxKernel f;
    CTestBox* a = f.Box({0, 0}, {10, 10});
    CTestBox* b = f.Box({20, 0}, {10, 10});
    CQNDSelectionManager* selection = f.Manager().GetSelectionManager();
    a->Select();
    b->Select();
    // Opened after the two selections, so that the list of pending areas starts without theirs.
    CQNUpdateBracket<CQNDObject> update(f.Manager());
    EXPECT_FALSE(selection->Remove(nullptr));
    EXPECT_TRUE(selection->Remove(a));
    EXPECT_FALSE(selection->Remove(a));
    // The one area comes from removing a. The null and the repeated removal answered false and
    // added none.
    EXPECT_EQ(f.Manager().GetPendingInvalidations().size(), 1u);
    selection->DeselectAll();
    EXPECT_EQ(f.Manager().GetPendingInvalidations().size(), 1u);
    EXPECT_FALSE(b->IsSelected());
    EXPECT_TRUE(selection->IsEmpty());
}

TEST(DrawingSelection, DeletingASelectedDrawingDeselectsItAndLoadStartsEmpty)
{
    std::vector<std::uint8_t> bytes;
    {
        BoxKernel f;
        CTestBox* a = f.Box({0, 0}, {10, 10});
        CTestBox* b = f.Box({20, 0}, {10, 10});
        a->Select();
        b->Select();
        {
            CQNUpdateBracket<CQNDObject> update(f.Manager());
            a->MarkDeleted();
        }
        ASSERT_EQ(f.Manager().GetSelectionManager()->Count(), 1u);
        EXPECT_EQ(f.Manager().GetSelectionManager()->At(0), b);
        // Stored while b is still selected, so the empty selection after the load shows that it is
        // not carried over.
        bytes = qn::test::StoreKernel(f.kernel);
    }
    BoxKernel g;
    ASSERT_TRUE(qn::test::LoadKernel(g.kernel, bytes));
    ASSERT_EQ(g.Manager().CQNDDrawingStorage::Count(), 1u);
    EXPECT_TRUE(g.Manager().GetSelectionManager()->IsEmpty());
    auto* b = dynamic_cast<CTestBox*>(g.Manager().At(0));
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->IsSelected());
}

TEST(DrawingHitTest, EdgesCountTurnedDrawingsAndFarPointsMiss)
{
    struct Case {
        CQNPoint point;
        double angle;
        bool hit;
    };
    // The box covers 20 to 40 across and 20 to 30 down. Turned a quarter about (20, 20) it covers
    // 10 to 20 across and 20 to 40 down, so (15, 30) is now inside and (35, 25) outside, the
    // reverse of the unturned box.
    const Case cases[] = {
        {{40, 30}, 0.0, true},   // the far corner, edges included
        {{41, 30}, 0.0, false},
        {{25, 25}, 0.0, true},
        {{15, 30}, 1.5707963267948966, true}, // turned a quarter about its origin
        {{35, 25}, 1.5707963267948966, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point.x * 1000 + c.point.y + c.angle);
        BoxKernel f;
        CTestBox* box = f.Box({20, 20}, {20, 10});
        box->SetAngle(c.angle);
        // A miss answers something other than the box, so one comparison serves both outcomes.
        EXPECT_EQ(box->HitTest(c.point) == box, c.hit);
    }
}
