/*
 * Checks how a tree of views passes notifications, coordinates and host queries between a host
 * controller and its child views. Adding a view as a listener of the host view hands it the host
 * pointer and removing it takes the pointer away, so tests that need scroll, graphics or update
 * regions attach first, while plain routing tests call OnNotify on a loose view. A notification
 * enters with a numeric kind, the view turns client points into its own units, and the matching
 * delegate operation runs and is logged. The fake host stores what views ask of it, so both ends
 * of a call can be compared.
 */
#include "framework/QNView.h"
#include "tests/support/RecordingGraphics.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A host window stand-in: answers fixed geometry and records what views ask of it.
class FakeHost : public IQNViewController {
public:
    IQNDocument* GetDocument() override { return nullptr; }
    IQNView* GetView() override { return nullptr; }
    IQNViewService* GetViewService() override { return nullptr; }
    ITMGraphics* GetGraphics() override { return graphics; }
    bool IsVisible() override { return true; }
    void Show(bool) override {}
    void SetFocus() override { ++focusCalls; }
    CQNRect GetClientRect() override { return client; }
    CQNRect GetContentRect() override { return {}; }
    void SetContentRect(const CQNRect&) override {}
    void SetScrollBars(bool vertical, bool horizontal) override
    {
        bars.push_back({vertical, horizontal});
    }
    void ScrollTo(double, double) override {}
    CQNPoint GetScrollPosition() override { return scroll; }
    void SetCursorPos(double, double) override {}
    std::int32_t GetCursorType() override { return 1; }
    void SetCursorType(std::int32_t) override {}
    void InvalidateRect(const CQNRect& rect) override { invalidated.push_back(rect); }
    void Invalidate() override {}
    void RedrawRect(const CQNRect&) override {}
    void UpdateWindow() override {}
    bool HasGraphics() override { return graphics != nullptr; }
    bool PtInUpdateRegion(const CQNPoint& p) override
    {
        lastPoint = p;
        // The host answers false, so a true seen by a test must come from the view itself, as it
        // does for a view without a host.
        return false;
    }
    bool RectInUpdateRegion(const CQNRect&) override { return false; }
    void StartDragDrop(const std::uint32_t*, std::int32_t) override {}
    void HideDragImage() override {}
    void ShowDragImage() override {}

    // Not empty, so the answer of an attached view differs from the empty rectangle that a
    // detached one gives.
    CQNRect client{0, 0, 200, 100};
    CQNPoint scroll;
    // Borrowed, not owned. While it is null HasGraphics answers false, so a test that draws has to
    // set it before broadcasting.
    ITMGraphics* graphics = nullptr;
    // Each pair is vertical first, then horizontal. The number of entries also shows whether a
    // view called the host at all.
    std::vector<std::pair<bool, bool>> bars;
    std::vector<CQNRect> invalidated;
    CQNPoint lastPoint;
    int focusCalls = 0;
};

// A host view whose controller face is the fake host: what a Windows view is to its
// children.
class HostView : public CQNView {
public:
    // Gives the base class its controller directly, so this view has a host without being attached
    // to a parent. It keeps the address, so the host must outlive it.
    explicit HostView(FakeHost& host) : CQNView(&host) {}
};

// A child view that logs the delegate calls it receives.
class RecordingView : public CQNView {
public:
    std::vector<std::string> log;
    CQNPoint lastMouse;
    CQNRect lastDraw;
    int scale = 0;

    void Draw(ITMGraphics*, const CQNRect& rect) override
    {
        log.push_back("Draw");
        lastDraw = rect;
    }
    std::int32_t OnLButtonDown(double x, double y, std::int32_t) override
    {
        log.push_back("LButtonDown");
        // The base view has already converted the point, so this holds view units, not the client
        // units of the notification.
        lastMouse = {x, y};
        return 0;
    }
    std::int32_t OnMouseEnter(double, double, std::int32_t) override
    {
        log.push_back("Enter");
        return 0;
    }
    std::int32_t OnKeyDown(std::int32_t key, std::int32_t) override
    {
        log.push_back("KeyDown " + std::to_string(key));
        return 0;
    }
    std::int32_t OnChar(std::int32_t key, std::int32_t) override
    {
        log.push_back("Char " + std::to_string(key));
        return 0;
    }
    void OnArrowDown(std::int32_t) override { log.push_back("ArrowDown"); }
    double OnHScrollProposed(std::int32_t step, double position) override
    {
        log.push_back("HProposed " + std::to_string(step));
        // The offset makes the answer differ from the proposal, so a test can see that the
        // returned value was written back.
        return position + 5;
    }
    void OnSize(double w, double h) override
    {
        // The casts drop the decimals: to_string(640.0) would give "640.000000" and the log text
        // would not match.
        log.push_back("Size " + std::to_string(int(w)) + "x" + std::to_string(int(h)));
    }
    void OnAttached() override { log.push_back("Attached"); }
    void OnDetached() override { log.push_back("Detached"); }
};

// A plain listener of a view: what controllers and frames are.
class Listener : public CQNListener {
public:
    bool OnNotify(CQNBroadcaster*, CQNNotification* n) override
    {
        seen.push_back(n);
        // The coordinates are copied on arrival, because the pointer kept in seen says nothing
        // about the values at that moment.
        if (auto* mouse = dynamic_cast<CQNNotificationMouse*>(n))
            mousePoints.push_back({mouse->x, mouse->y});
        // The view's own OnNotify still answers true for a routed notification, so its result does
        // not depend on this one.
        return false;
    }
    // These point to notifications that are locals of the tests and may be gone after the call.
    // Afterwards use the count, and do not dereference them.
    std::vector<CQNNotification*> seen;
    std::vector<CQNPoint> mousePoints;
};

// Members are built in the order written and destroyed in reverse: the host exists before the host
// view takes its address, and the child goes before both. The child starts detached, and each test
// decides whether to attach it.
class FrameworkView : public ::testing::Test {
protected:
    FakeHost host;
    HostView hostView{host};
    RecordingView child;
};

} // namespace

// Going in, the scroll position is added and the sum divided by the zoom. Going out, the zoom is
// multiplied first and the scroll subtracted, so the two calls undo each other only if the order
// of steps is reversed too.
TEST_F(FrameworkView, ClientAndViewConvertThroughZoomAndScroll)
{
    hostView.AddListener(&child);
    host.scroll = {10, 20};
    *child.GetZoom() = {2, 4};
    // x is (30 + 10) / 2 = 20 and y is (60 + 20) / 4 = 20. Different factors for the axes reveal a
    // swap of x and y.
    CQNPoint p(30, 60);
    child.ClientToView(p);
    EXPECT_EQ(p, CQNPoint(20, 20));
    child.ViewToClient(p);
    EXPECT_EQ(p, CQNPoint(30, 60));

    // Both corners take the same path as a point: the right edge is (50 + 10) / 2 = 30 and the
    // bottom (100 + 20) / 4 = 30.
    CQNRect r(30, 60, 50, 100);
    child.ClientToViewRect(r);
    EXPECT_EQ(r, CQNRect(20, 20, 30, 30));
    child.ViewToClientRect(r);
    EXPECT_EQ(r, CQNRect(30, 60, 50, 100));
}

// Scaling uses the zoom alone, without scroll, so it works on a view that has no host. The flag
// true divides and false multiplies: 12 / 2 = 6 and 16 / 4 = 4, then back.
TEST_F(FrameworkView, ScaleRectInverseDividesEachAxisByItsFactor)
{
    *child.GetZoom() = {2, 4};
    CQNRect r(4, 8, 12, 16);
    child.ScaleRect(r, true);
    EXPECT_EQ(r, CQNRect(2, 2, 6, 4));
    child.ScaleRect(r, false);
    EXPECT_EQ(r, CQNRect(4, 8, 12, 16));
    CQNPoint p(3, 5);
    child.ScalePoint(p, false);
    EXPECT_EQ(p, CQNPoint(6, 20));
}

// A wish made before attaching is stored and sent once when the host arrives. After removal the
// getters must fall back to fixed answers instead of reaching through a host pointer that is no
// longer valid for the view.
TEST_F(FrameworkView, AttachPushesScrollBarWishesAndDetachTakesTheHostAway)
{
    child.SetScrollBars(true, false); // no host yet: kept for later
    EXPECT_TRUE(host.bars.empty());
    hostView.AddListener(&child);
    ASSERT_EQ(host.bars.size(), 1u);
    EXPECT_EQ(host.bars[0], std::make_pair(true, false));
    EXPECT_EQ(child.GetClientRect(), host.client);
    EXPECT_TRUE(child.IsVisible());

    hostView.RemoveListener(&child);
    EXPECT_EQ(child.GetHostController(), nullptr);
    EXPECT_EQ(child.GetClientRect(), CQNRect());
    EXPECT_FALSE(child.IsVisible());
    EXPECT_EQ(child.GetCursorType(), 1);
    EXPECT_EQ(child.GetScrollPosition(), CQNPoint());
    // The whole log is compared, so attaching and detaching must each report once and trigger no
    // other logged operation.
    EXPECT_EQ(child.log, (std::vector<std::string>{"Attached", "Detached"}));
}

// The host is handed down in both orders: to a subtree built before it is attached, and to a view
// added below a parent that already has a host.
TEST_F(FrameworkView, GrandchildrenFollowTheHostAndLoseItWithTheirParent)
{
    RecordingView grandchild;
    child.AddListener(&grandchild);
    EXPECT_EQ(grandchild.GetHostController(), nullptr);
    hostView.AddListener(&child);
    EXPECT_EQ(grandchild.GetHostController(), &host) << "attaching a subtree hands down the host";
    {
        auto parent = std::make_unique<RecordingView>();
        hostView.AddListener(parent.get());
        RecordingView* raw = parent.get();
        raw->AddListener(&grandchild);
        // Destroying the parent clears the host of the grandchild as well, even though the
        // grandchild is still a listener of the child, which remains attached.
        parent.reset();
    }
    EXPECT_EQ(grandchild.GetHostController(), nullptr) << "no host pointer outlives the parent";
    EXPECT_FALSE(grandchild.IsVisible());
}

// The delegate gets (30 + 10) / 2 = 20 and (60 + 20) / 4 = 20, while the listener below still
// reads 30 and 60. The conversion must therefore work on copies and not write into the mouse
// notification.
TEST_F(FrameworkView, MouseReachesDelegateInViewUnitsAndListenersUnchanged)
{
    hostView.AddListener(&child);
    Listener controller;
    child.AddListener(&controller);
    host.scroll = {10, 20};
    *child.GetZoom() = {2, 4};

    CQNNotificationMouse down(4);
    down.x = 30;
    down.y = 60;
    hostView.BroadcastNotification(&down);
    EXPECT_EQ(child.log.back(), "LButtonDown");
    EXPECT_EQ(child.lastMouse, CQNPoint(20, 20));
    ASSERT_EQ(controller.mousePoints.size(), 1u);
    EXPECT_EQ(controller.mousePoints[0], CQNPoint(30, 60));
}

// A true result means that the notification type was recognised. Other types and null give false
// and do not reach the view's listeners.
TEST_F(FrameworkView, OnlyTheEightWindowNotificationsAreRoutedAndPassedOn)
{
    Listener controller;
    child.AddListener(&controller);
    CQNNotificationMessage message(7);
    EXPECT_FALSE(child.OnNotify(nullptr, &message));
    EXPECT_TRUE(controller.seen.empty());
    EXPECT_FALSE(child.OnNotify(nullptr, nullptr));

    CQNNotificationKey key(2);
    key.key = 'A';
    EXPECT_TRUE(child.OnNotify(nullptr, &key));
    EXPECT_EQ(controller.seen.size(), 1u);
}

// Kind numbers are counted separately for each notification class, so 0 means key down for a key
// but enter for a mouse. The class has to be matched before the number is looked up.
TEST_F(FrameworkView, KindsRouteToTheirDelegateOperations)
{
    struct Case {
        const char* name;
        std::function<void(CQNView&)> send;
        std::string expected;
    };
    const Case cases[] = {
        {"key down", [](CQNView& v) { CQNNotificationKey n(0); n.key = 37; v.OnNotify(nullptr, &n); }, "KeyDown 37"},
        {"character", [](CQNView& v) { CQNNotificationKey n(2); n.key = 'a'; v.OnNotify(nullptr, &n); }, "Char 97"},
        {"down arrow", [](CQNView& v) { CQNNotificationKeyMove n(3); v.OnNotify(nullptr, &n); }, "ArrowDown"},
        {"enter", [](CQNView& v) { CQNNotificationMouse n(0); v.OnNotify(nullptr, &n); }, "Enter"},
        {"size", [](CQNView& v) { CQNNotificationViewDelegate n(9); n.width = 640; n.height = 480; v.OnNotify(nullptr, &n); }, "Size 640x480"},
        {"horizontal proposal", [](CQNView& v) { CQNNotificationScroll n(1); n.step = 2; v.OnNotify(nullptr, &n); }, "HProposed 2"},
    };
    for (const Case& c : cases) {
        child.log.clear();
        c.send(child);
        // Exactly one entry is required, so a kind that triggers a second operation fails as well.
        ASSERT_EQ(child.log.size(), 1u) << c.name;
        EXPECT_EQ(child.log[0], c.expected) << c.name;
    }
}

// An unknown kind must not index past a routing table, and -1 covers the lower end. The class is
// still recognised, so the result is true and the listener gets it: three kinds times three
// classes make nine.
TEST_F(FrameworkView, KindsOutsideATableAreIgnoredButStillPassedOn)
{
    Listener controller;
    child.AddListener(&controller);
    for (int kind : {-1, 13, 99}) {
        CQNNotificationMouse mouse(kind);
        EXPECT_TRUE(child.OnNotify(nullptr, &mouse));
        CQNNotificationDragNDrop drop(kind);
        EXPECT_TRUE(child.OnNotify(nullptr, &drop));
        CQNNotificationViewDelegate vd(kind);
        EXPECT_TRUE(child.OnNotify(nullptr, &vd));
    }
    EXPECT_TRUE(child.log.empty());
    EXPECT_EQ(controller.seen.size(), 9u);
}

// Results travel back in the notification itself. The bar flags are merged, 2 | 1 = 3, so bits set
// by others survive, while the proposed position is replaced by the delegate's answer, 40 + 5 =
// 45.
TEST_F(FrameworkView, ScrollAnswersLandInTheNotification)
{
    CQNNotificationScroll bars(0);
    bars.bars = 2;
    child.OnNotify(nullptr, &bars);
    EXPECT_EQ(bars.bars, 3) << "the default answer 1 is or-ed in";

    CQNNotificationScroll proposal(1);
    proposal.position = proposal.result = 40;
    child.OnNotify(nullptr, &proposal);
    EXPECT_EQ(proposal.result, 45);
}

TEST_F(FrameworkView, PageCountQueryAnswersOneForTheViewItself)
{
    CQNNotificationPrint count(5);
    child.OnNotify(nullptr, &count);
    EXPECT_EQ(count.page, 1);

    struct ThreePages : IQNPrintingDelegate {
        void GetPageCount(std::int32_t& n) override { n = 3; }
        void PrintPage(std::int32_t page, ITMGraphics*) override { printed.push_back(page); }
        std::vector<int> printed;
    } delegate;
    child.SetPrintingDelegate(&delegate);
    // The same notification is used again with page still at 1, so the 3 must come from the new
    // delegate.
    child.OnNotify(nullptr, &count);
    EXPECT_EQ(count.page, 3);
    CQNNotificationPrint page(4);
    page.page = 2;
    child.OnNotify(nullptr, &page);
    EXPECT_EQ(delegate.printed, std::vector<int>{2});
    child.SetPrintingDelegate(nullptr);
    child.OnNotify(nullptr, &count);
    EXPECT_EQ(count.page, 1) << "null restores the view's own face";
}

// Each view pushes a transform, scales, draws and pops. Without the pop the sibling would draw at
// 2 * 2 = 4 times the size.
TEST_F(FrameworkView, DrawScalesByZoomForThisViewOnlyAndConvertsTheRectangle)
{
    qn::test::RecordingGraphics graphics;
    host.graphics = &graphics;
    RecordingView sibling;
    hostView.AddListener(&child);
    hostView.AddListener(&sibling);
    *child.GetZoom() = {2, 2};
    *sibling.GetZoom() = {2, 2};
    host.scroll = {10, 0};

    CQNNotificationDraw draw;
    // The edges are given in reverse and must come out ordered: x runs from (10 + 10) / 2 = 10 to
    // (90 + 10) / 2 = 50, y from 0 / 2 = 0 to 40 / 2 = 20.
    draw.left = 90;
    draw.top = 40;
    draw.right = 10;
    draw.bottom = 0;
    hostView.BroadcastNotification(&draw);
    EXPECT_EQ(child.lastDraw, CQNRect(10, 0, 50, 20));
    const auto scales = graphics.CallsOf("Scale");
    ASSERT_EQ(scales.size(), 2u);
    EXPECT_EQ(graphics.TransformDepth(), 0) << "each view's zoom is popped after it draws";
    EXPECT_EQ(graphics.Count("PushTransform"), 2);
}

TEST_F(FrameworkView, DropPointsAreConvertedInTheNotification)
{
    hostView.AddListener(&child);
    *child.GetZoom() = {2, 2};
    struct Drops : IQNDragNDropDelegate {
        bool DragOver(const CQNPoint& p, CQNView*) override
        {
            point = p;
            return true;
        }
        std::uint32_t ChooseDropFormat(const std::uint32_t* formats, std::int32_t count, CQNView*) override
        {
            return count > 1 ? formats[1] : 0;
        }
        CQNPoint point;
    } delegate;
    child.SetDragNDropDelegate(&delegate);
    CQNNotificationDragNDrop over(2);
    over.x = 20;
    over.y = 40;
    child.OnNotify(nullptr, &over);
    EXPECT_TRUE(over.answer);
    EXPECT_EQ(delegate.point, CQNPoint(10, 20));
    // Unlike mouse points, drop points are overwritten in place, so whoever reads this
    // notification after the view sees view units.
    EXPECT_EQ(over.x, 10);

    const std::uint32_t formats[] = {4, 9};
    CQNNotificationDragNDrop choose(0);
    choose.formats = formats;
    choose.formatCount = 2;
    child.OnNotify(nullptr, &choose);
    // The delegate picks the second of the two formats, which shows that the count arrives
    // together with the array.
    EXPECT_EQ(choose.format, 9u);

    CQNNotificationDragNDrop image(9);
    child.OnNotify(nullptr, &image);
    EXPECT_FALSE(image.answer);
}

// These calls go from view to host, so the zoom is applied first and the scroll subtracted: 10 * 2
// - 5 = 15.
TEST_F(FrameworkView, UpdateRegionTestsAndInvalidationTakeViewCoordinates)
{
    hostView.AddListener(&child);
    *child.GetZoom() = {2, 2};
    host.scroll = {5, 5};
    child.PtInUpdateRegion({10, 10});
    EXPECT_EQ(host.lastPoint, CQNPoint(15, 15));
    child.InvalidateViewRect(CQNRect(10, 10, 0, 0));
    ASSERT_EQ(host.invalidated.size(), 1u);
    // The corner at 0 becomes 0 * 2 - 5 = -5. Negative client coordinates are passed on without
    // clipping.
    EXPECT_EQ(host.invalidated[0], CQNRect(-5, -5, 15, 15));

    RecordingView loose;
    EXPECT_TRUE(loose.PtInUpdateRegion({1, 1})) << "no host: everything needs painting";
    EXPECT_TRUE(loose.RectInUpdateRegion({0, 0, 1, 1}));
}
