// Active zones and handles: geometry, hit tests, messages, unrecorded geometry and the
// stored form.
#include "DrawKernelFixture.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>
#include <numbers>

using qn::test::CTestDrawing;
using qn::test::DrawKernelFixture;

namespace {

TEST(DrawHandles, BoxesOfADrawingWithEveryHandle)
{
    const std::uint32_t all = 0xFF;
    struct Case {
        std::uint32_t bit;
        CQNDHandleBox box;
    } cases[] = {
        {kQNDHandleLeft, {{-4, 4}, {8, 2}}},
        {kQNDHandleRight, {{16, 4}, {8, 2}}},
        {kQNDHandleTop, {{4, -4}, {12, 8}}},
        {kQNDHandleBottom, {{4, 6}, {12, 8}}},
        {kQNDHandleRightTop, {{16, -4}, {8, 8}}},
        {kQNDHandleRightBottom, {{16, 6}, {8, 8}}},
        {kQNDHandleLeftBottom, {{-4, 6}, {8, 8}}},
        {kQNDHandleLeftTop, {{-4, -4}, {8, 8}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QNDHandleBox(c.bit, {20, 10}, all), c.box) << c.bit;
}

TEST(DrawHandles, SideHandlesLeaveRoomOnlyForTheLeftCornersPresent)
{
    struct Case {
        const char* name;
        std::uint32_t present;
        CQNDHandleBox left;
    } cases[] = {
        {"edges only", kQNDHandleLeft | kQNDHandleRight, {{-4, 0}, {8, 10}}},
        {"left-top", kQNDHandleLeft | kQNDHandleLeftTop, {{-4, 4}, {8, 6}}},
        {"left-bottom", kQNDHandleLeft | kQNDHandleLeftBottom, {{-4, 0}, {8, 6}}},
        // The right-hand corners do not shorten the side handles.
        {"right corners", kQNDHandleLeft | kQNDHandleRightTop | kQNDHandleRightBottom, {{-4, 0}, {8, 10}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QNDHandleBox(kQNDHandleLeft, {20, 10}, c.present), c.left) << c.name;
        CQNDHandleBox right = c.left;
        right.origin.x = 16;
        EXPECT_EQ(QNDHandleBox(kQNDHandleRight, {20, 10}, c.present), right) << c.name;
    }
}

TEST(DrawHandles, ClassesBitsAndCursorsAgree)
{
    DrawKernelFixture f;
    CQNUpdateBracket<CQNDObject> update(f.Manager());
    for (std::uint32_t bit = 1; bit <= 128; bit <<= 1) {
        const ClassID* record = QNDHandleClass(bit);
        ASSERT_NE(record, nullptr) << bit;
        EXPECT_EQ(QNDHandleBitOf(record), bit);
        auto* handle = f.Create<CQNDActiveZone>(record);
        ASSERT_NE(handle, nullptr) << record->GetName();
        EXPECT_EQ(handle->GetCursor(), QNDHandleCursor(bit)) << record->GetName();
    }
    EXPECT_EQ(QNDHandleClass(3), nullptr);
    EXPECT_EQ(QNDHandleBitOf(&QN_CLASS_RECORD(CQNDActiveZone)), 0u);
}

TEST(DrawZones, NewZoneHasTheDefaults)
{
    DrawKernelFixture f;
    CQNUpdateBracket<CQNDObject> update(f.Manager());
    auto* zone = f.Create<CQNDActiveZone>(&QN_CLASS_RECORD(CQNDActiveZone));
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->GetCursor(), 1);
    EXPECT_TRUE(zone->IsEnabled());
    EXPECT_EQ(zone->GetOrigin(), CQNPoint(0, 0));
    EXPECT_EQ(zone->GetSize(), CQNSize(2, 2));
    EXPECT_EQ(zone->GetAngle(), 0.0);
    EXPECT_EQ(zone->GetOwnerDrawing(), nullptr);
    EXPECT_FALSE(zone->IsOn());
}

TEST(DrawZones, BoundingRectTurnsOnlyBeyondTheAngleTolerance)
{
    DrawKernelFixture f;
    auto* zone = f.Drawing({10, 20}, {4, 2});
    const CQNRect flat(10, 20, 14, 22);
    struct Case {
        double angle;
        bool turned;
    } cases[] = {{0.0, false}, {1e-6, false}, {-1e-6, false}, {1.1e-6, true}, {-1.1e-6, true}};
    for (const Case& c : cases) {
        {
            CQNUpdateBracket<CQNDObject> update(f.Manager());
            zone->SetAngle(c.angle);
        }
        EXPECT_EQ(zone->GetBoundingRect() == flat, !c.turned) << c.angle;
    }
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        zone->SetAngle(std::numbers::pi / 2);
    }
    const CQNRect r = zone->GetBoundingRect();
    EXPECT_NEAR(r.left, 8, 1e-9);
    EXPECT_NEAR(r.top, 20, 1e-9);
    EXPECT_NEAR(r.right, 10, 1e-9);
    EXPECT_NEAR(r.bottom, 24, 1e-9);
}

TEST(DrawZones, HitTestIncludesEdgesWithinTolerance)
{
    DrawKernelFixture f;
    auto* zone = f.Drawing({10, 10}, {10, 5});
    struct Case {
        CQNPoint point;
        bool hit;
    } cases[] = {
        {{15, 12}, true},        {{10, 10}, true},          {{20, 15}, true},
        {{20 + 5e-9, 12}, true}, {{20 + 1e-7, 12}, false},  {{10 - 5e-9, 15 + 5e-9}, true},
        {{9.99, 12}, false},     {{15, 15.01}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zone->HitTest(c.point) == zone, c.hit) << c.point.x << ", " << c.point.y;
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        zone->Disable();
    }
    EXPECT_EQ(zone->HitTest({15, 12}), nullptr);
}

// The turned zone is hit where GetBoundingRect puts it, not mirrored across its origin.
TEST(DrawZones, TurnedZoneIsHitWhereItIsDrawn)
{
    DrawKernelFixture f;
    auto* zone = f.Drawing({0, 0}, {10, 2});
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        zone->SetAngle(std::numbers::pi / 2); // now spans x -2..0, y 0..10
    }
    struct Case {
        CQNPoint point;
        bool hit;
    } cases[] = {{{-1, 5}, true}, {{-1.9, 9.9}, true}, {{1, 5}, false}, {{-1, -5}, false}, {{5, 1}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(zone->HitTest(c.point) == zone, c.hit) << c.point.x << ", " << c.point.y;
        EXPECT_EQ(zone->GetBoundingRect().PtInRect(c.point.x, c.point.y), c.hit);
    }
}

TEST(DrawZones, ShapeDrawingZonesAreHitWithAMargin)
{
    DrawKernelFixture f;
    CTestDrawing* shape = f.Drawing({100, 100}, {20, 10}, &QN_CLASS_RECORD(CTestShapeDrawing));
    CTestDrawing* plain = f.Drawing({100, 100}, {20, 10});
    CQNDActiveZone* shapeHandle;
    CQNDActiveZone* plainHandle;
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        shapeHandle = f.Create<CQNDActiveZone>(&QN_CLASS_RECORD(CQNDRBActiveZone));
        plainHandle = f.Create<CQNDActiveZone>(&QN_CLASS_RECORD(CQNDRBActiveZone));
        shapeHandle->SetOwner(shape);
        plainHandle->SetOwner(plain);
        const CQNDHandleBox box = QNDHandleBox(kQNDHandleRightBottom, {20, 10}, 0xFF);
        for (CQNDActiveZone* h : {shapeHandle, plainHandle}) {
            h->SetOrigin(box.origin);
            h->SetSize(box.size);
        }
    }
    // The handle spans view (116, 106)-(124, 114).
    EXPECT_EQ(shapeHandle->GetViewOrigin(), CQNPoint(116, 106));
    EXPECT_EQ(shapeHandle->HitTest({131.5, 121.5}), shapeHandle);
    EXPECT_EQ(shapeHandle->HitTest({132.5, 110}), nullptr);
    EXPECT_EQ(plainHandle->HitTest({124, 114}), plainHandle);
    EXPECT_EQ(plainHandle->HitTest({125, 110}), nullptr);
}

TEST(DrawZones, ViewOriginSumsTheOwnerChain)
{
    DrawKernelFixture f;
    CTestDrawing* drawing = f.Drawing({100, 50}, {40, 40});
    CQNDActiveZone* middle;
    CQNDActiveZone* inner;
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        middle = f.Create<CQNDActiveZone>(&QN_CLASS_RECORD(CQNDClicableActiveZone));
        inner = f.Create<CQNDActiveZone>(&QN_CLASS_RECORD(CQNDActiveZone));
        middle->SetOwner(drawing);
        middle->SetOrigin({10, 5});
        inner->SetOwner(middle);
        inner->SetOrigin({1, 2});
    }
    EXPECT_EQ(inner->GetViewOrigin(), CQNPoint(111, 57));
    EXPECT_EQ(inner->GetOwnerDrawing(), nullptr); // its owner is a zone, not a drawing
    EXPECT_EQ(middle->GetOwnerDrawing(), drawing);
    std::vector<CQNDActiveZone*> found;
    inner->CollectZonesInRect(found, CQNRect(113, 59, 120, 60)); // touches the corner
    EXPECT_EQ(found.size(), 1u);
}

// A drawing that moves its zone by (1, 1) from inside the first message it hears.
struct Mover : CTestDrawing {
    using CTestDrawing::CTestDrawing;
    CQNDActiveZone* zone = nullptr;
    bool OnNotify(CQNBroadcaster* b, CQNNotification* n) override
    {
        CTestDrawing::OnNotify(b, n);
        if (zone && moved.size() == 1)
            zone->MoveByNotify({1, 1});
        return false;
    }
};

TEST(DrawZones, MoveByNotifyTellsListenersUnlessAlreadyBroadcasting)
{
    DrawKernelFixture f;
    CTestDrawing* owner = f.Drawing({0, 0}, {50, 50});
    CQNDActiveZone* handle;
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        handle = f.Create<CQNDActiveZone>(&QN_CLASS_RECORD(CQNDHRActiveZone));
        handle->SetOwner(owner);
    }
    handle->MoveByNotify({0, 0});
    EXPECT_TRUE(owner->moved.empty());
    handle->MoveByNotify({3, -1});
    ASSERT_EQ(owner->moved.size(), 1u);
    EXPECT_EQ(owner->moved[0], CQNPoint(3, -1));
    EXPECT_EQ(handle->GetOrigin(), CQNPoint(3, -1));

    // A listener that moves the zone from inside the zone's own broadcast: moved, no echo.
    Mover* mover;
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        mover = new Mover(f.kernel.GetContext()); // filed in the table, which owns it
        mover->zone = handle;
        handle->AddListener(mover);
    }
    handle->MoveByNotify({1, 0});
    EXPECT_EQ(handle->GetOrigin(), CQNPoint(5, 0));
    EXPECT_EQ(mover->moved.size(), 1u);
    EXPECT_EQ(owner->moved.size(), 2u);
}

// A handle its owner hears straight (no listener set) is heard, stored and joined by other
// listeners exactly as one holding its owner in its set: the same script run both ways tells
// every listener the same moves, stores the same bytes and lists the listeners in the same
// order.
TEST(DrawZones, AZoneItsOwnerHearsStraightActsAsOneListingItsOwner)
{
    // The owner moves the handle again from inside the handle's first message: no echo.
    struct Run {
        std::vector<std::uint8_t> storedAlone;
        std::vector<std::vector<CQNPoint>> ownerMoved; // after each step
        std::vector<std::vector<CQNPoint>> otherMoved;
        std::vector<std::string> listeners; // after each step, by x / 10 of each listener
    };
    const auto run = [](bool straight) {
        Run r;
        DrawKernelFixture f;
        Mover* owner;
        CQNDActiveZone* handle;
        {
            CQNUpdateBracket<CQNDObject> update(f.Manager());
            owner = new Mover(f.kernel.GetContext()); // filed in the table, which owns it
            owner->SetOrigin({10, 0});
            handle = f.Create<CQNDActiveZone>(&QN_CLASS_RECORD(CQNDHRActiveZone));
            handle->SetOwner(owner);
            owner->zone = handle;
        }
        CTestDrawing* other = f.Drawing({20, 0}, {5, 5});
        if (straight) {
            EXPECT_TRUE(handle->LetOwnerHearDirectly());
            EXPECT_EQ(handle->GetListenerCount(), 0u);
        }
        r.storedAlone = qn::test::StoreKernel(f.kernel);
        const std::function<void()> steps[] = {
            [&] { handle->MoveByNotify({3, -1}); },
            [&] { handle->AddListener(owner); }, // already listening
            [&] {
                handle->AddListener(other);
                handle->MoveByNotify({2, 0});
            },
            [&] {
                handle->RemoveListener(owner);
                handle->MoveByNotify({0, 4});
            },
            [&] {
                handle->AddListener(owner);
                handle->MoveByNotify({-1, 0});
            },
        };
        for (const auto& step : steps) {
            step();
            r.ownerMoved.push_back(owner->moved);
            r.otherMoved.push_back(other->moved);
            std::string listeners;
            handle->ForEachListener([&](CQNListener* listener) {
                auto* drawing = dynamic_cast<CTestDrawing*>(listener);
                listeners += drawing ? std::to_string(static_cast<int>(drawing->GetOrigin().x / 10.0)) : "?";
            });
            r.listeners.push_back(listeners);
        }
        return r;
    };
    const Run listed = run(false);
    const Run straight = run(true);
    EXPECT_EQ(straight.storedAlone, listed.storedAlone);
    EXPECT_EQ(straight.ownerMoved, listed.ownerMoved);
    EXPECT_EQ(straight.otherMoved, listed.otherMoved);
    EXPECT_EQ(straight.listeners, listed.listeners);
    // What both runs hear: the echo moved the handle without a second message.
    const std::vector<std::string> listeners = {"1", "1", "12", "2", "21"};
    EXPECT_EQ(listed.listeners, listeners);
    ASSERT_EQ(listed.ownerMoved.size(), 5u);
    EXPECT_EQ(listed.ownerMoved[0], std::vector<CQNPoint>({{3, -1}}));
    EXPECT_EQ(listed.ownerMoved[4].size(), 3u);
    EXPECT_EQ(listed.otherMoved[4].size(), 3u);
}

// A zone goes without its owner's place in its set only when the owner joined first (the
// stored order puts it first either way); the listeners after it keep the set. A zone that
// another listener joined before its owner, or one with no owner, keeps its set whole.
TEST(DrawZones, AZoneKeepsItsSetUnlessItsOwnerJoinedFirst)
{
    struct Case {
        const char* name;
        bool owned;
        bool ownerFirst;
        bool straight;
        std::size_t setAfter;
    };
    const Case cases[] = {
        {"owner, then another", true, true, true, 1},
        {"another, then the owner", true, false, false, 2},
        {"no owner", false, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawKernelFixture f;
        CTestDrawing* owner = f.Drawing({0, 0}, {50, 50});
        CTestDrawing* other = f.Drawing({20, 0}, {5, 5});
        CQNDActiveZone* zone;
        {
            CQNUpdateBracket<CQNDObject> update(f.Manager());
            zone = f.Create<CQNDActiveZone>(&QN_CLASS_RECORD(CQNDHRActiveZone));
            if (!c.ownerFirst)
                zone->AddListener(other);
            if (c.owned)
                zone->SetOwner(owner);
            if (c.ownerFirst)
                zone->AddListener(other);
        }
        EXPECT_EQ(zone->LetOwnerHearDirectly(), c.straight);
        EXPECT_EQ(zone->GetListenerCount(), c.setAfter);
        std::vector<CQNListener*> joined;
        zone->ForEachListener([&](CQNListener* l) { joined.push_back(l); });
        std::vector<CQNListener*> expected;
        if (c.ownerFirst)
            expected = {owner, other};
        else if (c.owned)
            expected = {other, owner};
        else
            expected = {other};
        EXPECT_EQ(joined, expected);
        // Every listener hears a move once, the owner heard straight or not.
        zone->MoveByNotify({1, 0});
        EXPECT_EQ(other->moved.size(), 1u);
        EXPECT_EQ(owner->moved.size(), c.owned ? 1u : 0u);
    }
}

TEST(DrawZones, TriggerCountsClicksAndToggles)
{
    DrawKernelFixture f;
    CTestDrawing* owner = f.Drawing({0, 0}, {50, 50});
    CQNDTriggerActiveZone* trigger;
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        trigger = f.Create<CQNDTriggerActiveZone>(&QN_CLASS_RECORD(CQNDTriggerActiveZone));
        trigger->SetOwner(owner);
    }
    EXPECT_EQ(trigger->GetValue(), 0);
    trigger->OnClick({1, 1});
    EXPECT_TRUE(trigger->IsOn());
    trigger->OnClick({1, 1});
    EXPECT_FALSE(trigger->IsOn());
    EXPECT_EQ(trigger->GetValue(), 2);
    EXPECT_EQ(owner->clicks, 2);
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        trigger->Disable();
    }
    trigger->OnClick({1, 1});
    EXPECT_EQ(trigger->GetValue(), 2);
    EXPECT_EQ(owner->clicks, 2);
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        trigger->SetOn(true);
    }
    EXPECT_EQ(trigger->GetValue(), 1);
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(trigger->GetValue(), 2);
}

TEST(DrawZones, EditTextClickReportsThePointInsideTheZone)
{
    DrawKernelFixture f;
    CTestDrawing* owner = f.Drawing({100, 200}, {50, 50});
    CQNDEditTextActiveZone* text;
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        text = f.Create<CQNDEditTextActiveZone>(&QN_CLASS_RECORD(CQNDEditTextActiveZone));
        text->SetOwner(owner);
        text->SetOrigin({5, 5});
    }
    text->OnClick({110, 207});
    ASSERT_EQ(owner->textAt.size(), 1u);
    EXPECT_EQ(owner->textAt[0], CQNPoint(5, 2));
}

TEST(DrawZones, UnrecordedOriginAndSizeStayOutOfUndo)
{
    DrawKernelFixture f;
    CTestDrawing* bar = f.Drawing({10, 10}, {30, 8});
    bar->SetOriginUnrecorded(true);
    bar->SetSizeUnrecorded(true);
    const auto steps = f.Undo().GetUndoCount();
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        bar->SetOrigin({50, 60});
        bar->SetSize({70, 9});
        bar->SetCursor(4); // recorded as usual
    }
    EXPECT_EQ(f.Undo().GetUndoCount(), steps + 1);
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(bar->GetCursor(), 1);
    EXPECT_EQ(bar->GetOrigin(), CQNPoint(50, 60));
    EXPECT_EQ(bar->GetViewOrigin(), CQNPoint(50, 60));
    EXPECT_EQ(bar->GetSize(), CQNSize(70, 9));
}

// A zone that follows its owner is read where the owner's chain puts it, also after the
// owner moved without renewing it; it takes the follow only when what it keeps is that sum
// already, so that what it stores stays what it stored before.
TEST(DrawZones, ZoneFollowingItsOwnerIsReadWhereTheOwnerStands)
{
    DrawKernelFixture f;
    CTestDrawing* bar = f.Drawing({10, 20}, {30, 8});
    bar->SetOriginUnrecorded(true);
    CQNDActiveZone* handle = nullptr;
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        handle = f.Create<CQNDActiveZone>(&QN_CLASS_RECORD(CQNDClicableActiveZone));
        ASSERT_NE(handle, nullptr);
        handle->SetOwner(bar);
        handle->SetOrigin({4, 1});
    }
    EXPECT_FALSE(handle->SetViewFollowsOwner(true)); // a recorded origin keeps its own copy
    handle->SetOriginUnrecorded(true);
    ASSERT_TRUE(handle->SetViewFollowsOwner(true));
    EXPECT_TRUE(handle->IsViewFollowingOwner());

    bar->SetOrigin({10, 57.25}); // a zone's move renews nothing under it
    EXPECT_EQ(handle->GetViewOrigin(), CQNPoint(14, 58.25));
    // Let go, it keeps the place it was read at until it is renewed.
    ASSERT_TRUE(handle->SetViewFollowsOwner(false));
    bar->SetOrigin({10, 30});
    EXPECT_EQ(handle->GetViewOrigin(), CQNPoint(14, 58.25));
    handle->UpdateViewOrigin();
    EXPECT_EQ(handle->GetViewOrigin(), CQNPoint(14, 31));
    // A kept place that is no longer the sum stays kept (a file stores it as it was read).
    bar->SetOrigin({10, 40});
    EXPECT_FALSE(handle->SetViewFollowsOwner(true));
    EXPECT_EQ(handle->GetViewOrigin(), CQNPoint(14, 31));
}

TEST(DrawZones, AssignCopiesGeometryButNotCursorOrOwner)
{
    DrawKernelFixture f;
    CTestDrawing* owner = f.Drawing({0, 0}, {5, 5});
    CTestDrawing* a = f.Drawing({1, 2}, {3, 4});
    CTestDrawing* b = f.Drawing({0, 0}, {1, 1});
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        a->SetAngle(0.5);
        a->SetEnabled(false);
        a->SetCursor(5);
        a->SetOwner(owner);
        b->Assign(*a);
    }
    EXPECT_EQ(b->GetOrigin(), CQNPoint(1, 2));
    EXPECT_EQ(b->GetSize(), CQNSize(3, 4));
    EXPECT_EQ(b->GetAngle(), 0.5);
    EXPECT_FALSE(b->IsEnabled());
    EXPECT_EQ(b->GetCursor(), 1);
    EXPECT_EQ(b->GetOwner(), nullptr);
}

} // namespace
