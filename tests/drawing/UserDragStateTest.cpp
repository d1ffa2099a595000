// A draw manager that lets drags leave the live move for a drag onto another drawing (as
// the Gantt chart does past 10 units up or down): the machine switches between the live
// move and the user drag, and a release in the user drag drops instead of moving.

#include "DrawManagerFixture.h"

#include "drawing/interaction/QNDStateManager.h"
#include "drawing/interaction/QNDWYSIWYGManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

QN_DECLARE_CLASS_RECORD(CDragDrawManager);

namespace {

using namespace qn::test;

class CDragDrawManager : public CQNDDrawManager {
public:
    QN_RTTI_CLASS(CDragDrawManager)
    using CQNDDrawManager::CQNDDrawManager;
    // In the live move: beyond 10 units up or down; elsewhere: back within 10.
    bool CanUserDrag(const CQNPoint& point) override
    {
        const double dy = std::abs(point.y - CQNDState::PressPoint().y);
        return GetStateManagerObject().GetStateNumber() == kQNDStateWYSIWYG ? dy > 10 : dy < 10;
    }
    void OnUserDragStart() override { hooks.push_back("start"); }
    void OnUserDragStop() override { hooks.push_back("stop"); }
    void OnUserDragOver(const CQNPoint&) override { hooks.push_back("over"); }
    void OnUserDragDrop(std::int32_t, const CQNPoint& point) override
    {
        hooks.push_back("drop");
        dropAt = point;
    }
    std::vector<std::string> hooks;
    CQNPoint dropAt;
};

class CDragKernel : public CQNDrawKernel {
public:
    bool RegisterDrawManagerClass() override
    {
        return !GetDrawManager() && GetObjectManager().RegisterManagerClass(&QN_CLASS_RECORD(CDragDrawManager),
                                                                            &MakeObject<CDragDrawManager>);
    }
};

struct UserDrag : ::testing::Test {
    UserDrag()
    {
        kernel.InitDefaultStyle();
        {
            CQNUpdateBracket<CQNDObject> update(Manager());
            kernel.GetObjectManager().RegisterManagerClass(&QN_CLASS_RECORD(CPaintBoxFactory),
                                                           &MakeObject<CPaintBoxFactory>);
            box = dynamic_cast<CPaintBox*>(Manager().CreateDrawing(&QN_CLASS_RECORD(CPaintBox)));
            box->SetOrigin({100, 100});
            box->SetSize({60, 40});
        }
        kernel.GetUndoManager().ClearAll();
        host.AddListener(&Manager().GetView());
    }
    ~UserDrag() override { host.RemoveListener(&Manager().GetView()); }
    CDragDrawManager& Manager() { return *dynamic_cast<CDragDrawManager*>(kernel.GetDrawManager()); }
    void Mouse(std::int32_t kind, double x, double y) { Manager().OnViewMouse(kind, {x, y}, 0); }
    std::int32_t State() { return Manager().GetStateManagerObject().GetStateNumber(); }

    CDragKernel kernel;
    RecordingViewHost host;
    CPaintBox* box = nullptr;
};

} // namespace

QN_DEFINE_CLASS_RECORD(CDragDrawManager, &QN_CLASS_RECORD(CQNDDrawManager));

TEST_F(UserDrag, DragSwitchesBetweenLiveMoveAndUserDragAndDropsOnRelease)
{
    Mouse(2, 110, 110);
    Mouse(4, 110, 110);
    Mouse(2, 130, 112);
    ASSERT_EQ(State(), kQNDStateWYSIWYG);

    Mouse(2, 130, 140); // beyond 10 down: the live move gives way
    EXPECT_EQ(State(), kQNDStateUserDrag);
    EXPECT_FALSE(Manager().IsLiveMoving());
    EXPECT_EQ(Manager().GetWYSIWYGManager()->Count(), 0u);
    EXPECT_EQ(Manager().GetUpdateCount(), 0);
    Mouse(2, 130, 150);
    Mouse(2, 130, 112); // back within 10: live again
    EXPECT_EQ(State(), kQNDStateWYSIWYG);
    EXPECT_TRUE(Manager().IsLiveMoving());
    Mouse(2, 130, 150);
    ASSERT_EQ(State(), kQNDStateUserDrag);
    Mouse(6, 135, 155);

    EXPECT_EQ(Manager().hooks, (std::vector<std::string>{"start", "over", "stop", "start", "drop", "stop"}));
    EXPECT_EQ(Manager().dropAt, CQNPoint(135, 155));
    EXPECT_EQ(box->GetOrigin(), CQNPoint(100, 100)); // a drop moves nothing itself
    EXPECT_EQ(State(), kQNDStateNothing);
    EXPECT_EQ(Manager().GetUpdateCount(), 0);
    EXPECT_FALSE(kernel.GetUndoManager().HasUndo());
}
