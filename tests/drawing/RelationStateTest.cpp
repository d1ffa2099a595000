// Drawing a connector between two drawings with the connector tool (states 14 and 15): the
// owner accepts or refuses each end; a connector drawn to another drawing is reported.

#include "DrawManagerFixture.h"

#include "drawing/interaction/QNDDrawKernelEvent.h"
#include "drawing/interaction/QNDStateManager.h"

#include <gtest/gtest.h>

#include <set>

using namespace qn::test;

namespace {

// Accepts every drawing as an end except the refused ones; logs the relations reported.
class RelationOwner : public CQNListener, public CQNDDrawKernelEventListener {
public:
    // Only code 1 is a question about an end. Accepting sets the answer to 1; for a refused
    // drawing the answer is left untouched. Other notifications pass through without effect.
    bool OnNotify(CQNBroadcaster*, CQNNotification* n) override
    {
        auto* m = dynamic_cast<CQNDrawKernelNotificationMessage*>(n);
        if (m && m->GetCode() == 1) {
            ++asked;
            if (!refused.count(static_cast<CQNDDrawing*>(m->GetSubject())))
                m->SetAnswer(1);
        }
        return false;
    }
    // Keeps the event's values rather than the event, since tests read them after the mouse call
    // has returned.
    int OnEvent(Event* event) override
    {
        if (auto* r = dynamic_cast<CQNDDrawKernelEventAddRelation*>(event))
            relations.push_back({r->GetStart(), r->GetEnd(), r->GetKind()});
        return 0;
    }
    struct Relation {
        CQNDDrawing* start;
        CQNDDrawing* end;
        std::int32_t kind;
    };
    // Empty by default, so every drawing is accepted unless a test inserts it.
    std::set<CQNDDrawing*> refused;
    std::vector<Relation> relations;
    int asked = 0;
};

struct RelationTool : DrawManagerFixture, ::testing::Test {
    RelationTool()
    {
        a = Box("a", {10, 10, 50, 50});
        b = Box("b", {100, 10, 150, 50});
        c = Box("c", {200, 10, 250, 50});
        Manager().AddListener(&owner);
        // The owner listens in two places: the manager asks it about the ends, and the event queue
        // delivers the finished connector.
        Manager().GetEventQueue().AddListener(&owner);
        Manager().GetStateManagerObject().SetState(kQNDStatePrepareRelation);
    }
    // The owner is a member and is destroyed before the fixture base that holds the manager, so it
    // is taken off the manager's list first.
    ~RelationTool() override { Manager().RemoveListener(&owner); }
    // In the tests below kind 4 is the press and 6 the release; 2 is sent for the positions in
    // between.
    void Mouse(std::int32_t kind, double x, double y) { Manager().OnViewMouse(kind, {x, y}, 0); }
    std::int32_t State() { return Manager().GetStateManagerObject().GetStateNumber(); }

    CPaintBox* a = nullptr;
    CPaintBox* b = nullptr;
    CPaintBox* c = nullptr;
    RelationOwner owner;
};

} // namespace

TEST_F(RelationTool, ConnectorDrawnBetweenTwoAcceptedDrawingsIsReported)
{
    Mouse(2, 20, 20);
    EXPECT_TRUE(a->IsHighlighted());
    EXPECT_EQ(host.cursor, 5);
    Mouse(4, 20, 20);
    EXPECT_EQ(State(), kQNDStateProcessRelation);
    // This point lies in the gap between the first two boxes, which end at x 50 and start at x
    // 100, so the drag crosses empty space before reaching its end.
    Mouse(2, 60, 30);
    Mouse(2, 110, 20);
    EXPECT_TRUE(b->IsHighlighted());
    Mouse(6, 110, 20);

    ASSERT_EQ(owner.relations.size(), 1u);
    EXPECT_EQ(owner.relations[0].start, a);
    EXPECT_EQ(owner.relations[0].end, b);
    EXPECT_EQ(owner.relations[0].kind, 1);
    EXPECT_FALSE(a->IsHighlighted());
    EXPECT_FALSE(b->IsHighlighted());
    // One finished connector disarms the tool; drawing another needs the state set again.
    EXPECT_EQ(State(), kQNDStateNothing);
}

TEST_F(RelationTool, RefusedStartKeepsTheToolArmed)
{
    owner.refused.insert(c);
    Mouse(2, 210, 20);
    EXPECT_FALSE(c->IsHighlighted());
    Mouse(4, 210, 20);
    EXPECT_EQ(State(), kQNDStatePrepareRelation);
    // No box covers (300, 200), so this differs from the refused press above, which left the tool
    // armed.
    Mouse(4, 300, 200); // a press on empty space disarms it
    EXPECT_EQ(State(), kQNDStateNothing);
    EXPECT_TRUE(owner.relations.empty());
}

TEST_F(RelationTool, ReleaseOnTheStartOrOnEmptySpaceReportsNothing)
{
    struct Case {
        const char* name;
        CQNPoint release;
    };
    // The point (30, 30) is still inside the first box, where the press happened.
    const Case cases[] = {{"on the start", {30, 30}}, {"on empty space", {300, 200}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round ends in the idle state, so the tool is armed afresh. The relations list is
        // not cleared between rounds and must stay empty through both.
        Manager().GetStateManagerObject().SetState(kQNDStatePrepareRelation);
        Mouse(2, 20, 20);
        Mouse(4, 20, 20);
        Mouse(2, c.release.x, c.release.y);
        Mouse(6, c.release.x, c.release.y);
        EXPECT_TRUE(owner.relations.empty());
        EXPECT_EQ(State(), kQNDStateNothing);
        EXPECT_FALSE(a->IsHighlighted());
    }
}
