/*
 * Drives real Qt windows with synthetic key, mouse, wheel, scroll bar, paint and print events and
 * checks what the hosted view tells a child attached to it. The child turns what it hears into
 * short strings in a log, so a test compares the order and the values of notifications at once.
 * Scrolling goes through a proposal that the child may change, followed for bar and wheel actions
 * by a notice that it happened. Most tests share a fixture that shows the window, attaches the
 * child and empties the log; tests clear it again after their own setup. Events are sent
 * synchronously, while layout changes and timers need the event loop to run.
 */
#include "framework/QNApplication.h"
#include "platform/WQNResourceImages.h"
#include "platform/WQNView.h"
#include "platform/WQNViewWin.h"
#include "platform/WQNWndWin.h"
#include "tests/support/PdfPages.h"
#include "tests/support/RecordingGraphics.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPrinter>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A child view that writes down every notification it hears, then routes it as usual.
class RecordingChild : public CQNView {
public:
    std::vector<std::string> log;
    // When set, replaces the position the child answers to a proposal; kind 1 is horizontal and 2
    // vertical, the same numbers the log shows for proposals.
    std::function<double(int kind, double position)> answerProposal;
    int pages = 1;
    // Page numbers in the order PrintPage received them. The two vectors below grow in step with
    // it, one entry per call.
    std::vector<int> printed;
    std::vector<bool> printedOnPrinter;
    // Whether a rectangle far outside the 300 x 200 window passed the update region test while
    // that page was printing.
    std::vector<bool> wholeViewPrintable;
    // The rectangle of the latest Draw, in content units and so moved by the scroll position.
    CQNRect drawRect;
    TM_COLOR fill = TM_COLOR::Rgb(255, 0, 0);

    // The first cast that fits decides the line, so a notification type derived from another one
    // tested here has to come before its base. Types that match no branch leave no line but are
    // still routed.
    bool OnNotify(CQNBroadcaster* sender, CQNNotification* n) override
    {
        if (auto* m = dynamic_cast<CQNNotificationMouse*>(n))
            log.push_back("mouse " + std::to_string(m->GetKind()) + " " + Num(m->x) + "," + Num(m->y));
        else if (auto* k = dynamic_cast<CQNNotificationKey*>(n))
            log.push_back("key " + std::to_string(k->GetKind()) + " " + std::to_string(k->key));
        else if (auto* mv = dynamic_cast<CQNNotificationKeyMove*>(n))
            log.push_back("move " + std::to_string(mv->GetKind()));
        else if (auto* s = dynamic_cast<CQNNotificationScroll*>(n))
            log.push_back("scroll " + std::to_string(s->GetKind()) + " step " + std::to_string(s->step) + " at " +
                          Num(s->position));
        else if (auto* v = dynamic_cast<CQNNotificationViewDelegate*>(n))
            log.push_back("size " + Num(v->width) + "x" + Num(v->height));
        // The base class must still get the notification, because Draw, PrintPage and the scroll
        // answers are expected to be reached with this override in place.
        return CQNView::OnNotify(sender, n);
    }
    double OnHScrollProposed(std::int32_t, double position) override
    {
        return answerProposal ? answerProposal(1, position) : position;
    }
    double OnVScrollProposed(std::int32_t, double position) override
    {
        return answerProposal ? answerProposal(2, position) : position;
    }
    // The rectangle is stored before the null check, so a call without graphics still records it.
    // The square sits at the content origin, which lets a test see scrolling as a shift of its
    // edges.
    void Draw(ITMGraphics* g, const CQNRect& rect) override
    {
        drawRect = rect;
        if (!g)
            return;
        g->BeginPath();
        g->AddRectangle(0, 0, 50, 50);
        g->FillPath(CTMBrush(TM_BRUSH_SOLID, fill));
    }
    void GetPageCount(std::int32_t& count) override { count = pages; }
    void PrintPage(std::int32_t page, ITMGraphics* g) override
    {
        printed.push_back(page);
        // A null graphics counts as false here instead of being dereferenced, which keeps the
        // three vectors the same length.
        printedOnPrinter.push_back(g && g->IsPrinting());
        wholeViewPrintable.push_back(RectInUpdateRegion(CQNRect(5000, 5000, 5100, 5100)));
        if (g) {
            g->BeginPath();
            g->AddRectangle(100, 100, 400, 200);
            g->FillPath(CTMBrush(TM_BRUSH_SOLID, fill));
        }
    }

    void Clear() { log.clear(); }

private:
    // Writes whole doubles without decimals, so 10.0 becomes "10". %g keeps six significant
    // digits: 1234567 would become "1.23457e+06", so expected positions should stay below a
    // million.
    static std::string Num(double v)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }
};

using Log = std::vector<std::string>;

// Member order matters: members are destroyed in reverse, so child goes before the window it
// listens to. The opposite order has its own test at the end.
class ViewHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(300, 200);
        window.show();
        // Lets the first show and layout events arrive before the child listens; sizes read later
        // are then the settled ones.
        QApplication::processEvents();
        view = window.GetView();
        view->AddListener(&child);
        // The viewport is the widget inside the scroll bars. Mouse positions in these tests are
        // relative to it, whereas keys go to the window itself.
        client = window.viewport();
        // Drops whatever attaching the child may have logged, so each test starts with an empty
        // log.
        child.Clear();
    }

    // The text is passed separately from the key code because the host reads both: text "a" yields
    // 97, while Qt::Key_A itself is 65.
    void Key(QEvent::Type type, int key, const QString& text, bool autoRepeat = false,
             Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(type, key, mods, text, autoRepeat);
        QApplication::sendEvent(&window, &e);
    }
    bool Mouse(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent e(type, p, client->mapToGlobal(p), button, buttons, mods);
        // A new QMouseEvent starts out accepted. Without this the result would be true even if
        // nobody handled the event.
        e.ignore();
        QApplication::sendEvent(client, &e);
        return e.isAccepted();
    }
    void Leave()
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(client, &e);
    }
    void Wheel(QWidget* target, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The pixel delta stays empty and the turn is given as an angle delta, where 120 is one
        // notch and a negative value turns the wheel down.
        QWheelEvent e(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    }

    CWQNViewWin window;
    CWQNView* view = nullptr;
    QWidget* client = nullptr;
    RecordingChild child;
};

} // namespace

// A key that types something gives kind 2 and then kind 0, both with the character; one that types
// nothing gives kind 0 with a key code. Arrows put a move in front. Tab needs the host's help,
// since QWidget normally spends it on moving the focus before keyPressEvent is reached.
TEST_F(ViewHost, KeysSendTheirNotificationsInOrder)
{
    struct Case {
        const char* name;
        int key;
        QString text;
        Log expected;
    };
    const Case cases[] = {
        {"character: kind 2, then kind 0 with the character", Qt::Key_A, "a", {"key 2 97", "key 0 97"}},
        {"arrow: the move, then kind 0 with the key code", Qt::Key_Down, "", {"move 3", "key 0 40"}},
        {"left arrow", Qt::Key_Left, "", {"move 0", "key 0 37"}},
        {"right arrow", Qt::Key_Right, "", {"move 1", "key 0 39"}},
        {"up arrow", Qt::Key_Up, "", {"move 2", "key 0 38"}},
        {"Delete carries U+007F on X11 and types nothing", Qt::Key_Delete, QString(QChar(0x7F)), {"key 0 46"}},
        {"Enter types a carriage return", Qt::Key_Return, "\r", {"key 2 13", "key 0 13"}},
        {"Escape", Qt::Key_Escape, QString(QChar(27)), {"key 2 27", "key 0 27"}},
        {"F2 has no character", Qt::Key_F2, "", {"key 0 113"}},
        {"Insert", Qt::Key_Insert, "", {"key 0 45"}},
        {"Tab goes to the view, not to the next widget", Qt::Key_Tab, "\t", {"key 2 9", "key 0 9"}},
    };
    for (const Case& c : cases) {
        child.Clear();
        Key(QEvent::KeyPress, c.key, c.text);
        EXPECT_EQ(child.log, c.expected) << c.name;
    }
}

// Three releases go in and two lines come out. The third differs from the first just by its
// auto-repeat flag, so the flag alone must be what drops it.
TEST_F(ViewHost, ReleasesSendKindOneAndAutoRepeatReleasesAreDropped)
{
    Key(QEvent::KeyRelease, Qt::Key_A, "a");
    Key(QEvent::KeyRelease, Qt::Key_Left, "");
    Key(QEvent::KeyRelease, Qt::Key_A, "a", true);
    EXPECT_EQ(child.log, (Log{"key 1 97", "key 1 37"}));
}

TEST_F(ViewHost, ArrowsNeverScrollTheWindowByThemselves)
{
    // Content larger than the window gives the keys room to scroll. With content that fits, a
    // position of 0,0 would prove nothing.
    view->SetContentRect(CQNRect(0, 0, 2000, 2000));
    Key(QEvent::KeyPress, Qt::Key_Down, "");
    Key(QEvent::KeyPress, Qt::Key_PageDown, "");
    EXPECT_EQ(view->GetScrollPosition(), CQNPoint(0, 0));
}

// The host remembers whether the pointer is inside. The first move logs kind 0 and then kind 2
// with the same position, the next one just kind 2. Leaving logs kind 1 at 0,0 and resets the
// memory, so the move to 20,22 enters again.
TEST_F(ViewHost, FirstMoveAfterLeavingSendsEnterFirst)
{
    Mouse(QEvent::MouseMove, {10, 12}, Qt::NoButton, Qt::NoButton);
    Mouse(QEvent::MouseMove, {11, 12}, Qt::NoButton, Qt::NoButton);
    Leave();
    Leave(); // a second leave is nothing new
    Mouse(QEvent::MouseMove, {20, 22}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(child.log, (Log{"mouse 0 10,12", "mouse 2 10,12", "mouse 2 11,12", "mouse 1 0,0", "mouse 0 20,22",
                              "mouse 2 20,22"}));
}

// The widget accepts each of these events, but HandleWindowEvent answers true just for the middle
// press and middle double click. A double click of the right or middle button is reported as a
// plain press, while the left button has a kind of its own. No content rect is set, so no bar
// shows and the middle press reaches the view.
TEST_F(ViewHost, ButtonsMapToTheirKindsAndEveryPressIsAccepted)
{
    struct Case {
        QEvent::Type type;
        Qt::MouseButton button;
        const char* expected;
        bool handled;
    };
    const Case cases[] = {
        {QEvent::MouseButtonPress, Qt::LeftButton, "mouse 4 5,6", false},
        {QEvent::MouseButtonDblClick, Qt::LeftButton, "mouse 3 5,6", false},
        {QEvent::MouseButtonRelease, Qt::LeftButton, "mouse 6 5,6", false},
        {QEvent::MouseButtonPress, Qt::RightButton, "mouse 7 5,6", false},
        {QEvent::MouseButtonDblClick, Qt::RightButton, "mouse 7 5,6", false},
        {QEvent::MouseButtonDblClick, Qt::MiddleButton, "mouse 10 5,6", true},
        {QEvent::MouseButtonRelease, Qt::RightButton, "mouse 9 5,6", false},
        {QEvent::MouseButtonPress, Qt::MiddleButton, "mouse 10 5,6", true},
        {QEvent::MouseButtonRelease, Qt::MiddleButton, "mouse 12 5,6", false},
    };
    for (const Case& c : cases) {
        child.Clear();
        EXPECT_TRUE(Mouse(c.type, {5, 6}, c.button, c.button)) << c.expected;
        // Stops the test before log[0] is read from an empty log, and also shows that no enter or
        // move was added to the button's line.
        ASSERT_EQ(child.log.size(), 1u) << c.expected;
        EXPECT_EQ(child.log[0], c.expected);
        // Asks the view directly, past the widget, for its own answer. This comes after the log
        // checks so that anything it logs cannot disturb them.
        QMouseEvent direct(c.type, QPointF(5, 6), QPointF(5, 6), c.button, c.button, Qt::NoModifier);
        EXPECT_EQ(view->HandleWindowEvent(&direct), c.handled) << c.expected;
    }
}

// While a button is held Qt keeps sending moves from outside the widget, with negative coordinates
// here. The first one outside becomes a leave, the second is silent, and the release still arrives
// at -30,-4. The late Leave adds nothing because the pointer already counts as gone.
TEST_F(ViewHost, DragPastTheEdgeLeavesOnceAndReleasesWithSignedCoordinates)
{
    Mouse(QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    child.Clear();
    Mouse(QEvent::MouseMove, {-20, 5}, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, {-30, -4}, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, {-30, -4}, Qt::LeftButton, Qt::NoButton);
    Leave(); // Qt's late leave after the release
    EXPECT_EQ(child.log, (Log{"mouse 1 0,0", "mouse 6 -30,-4"}));

    child.Clear();
    // Shows that the drag left the host in the outside state: the next move must enter again.
    Mouse(QEvent::MouseMove, {15, 15}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(child.log, (Log{"mouse 0 15,15", "mouse 2 15,15"}));
}

TEST_F(ViewHost, ComingBackWhileDraggingSendsEnterThenMoves)
{
    Mouse(QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    // x 400 lies beyond the 300 wide window, so this move counts as leaving; 290 is back inside.
    // The leave itself is cleared from the log.
    Mouse(QEvent::MouseMove, {400, 10}, Qt::NoButton, Qt::LeftButton);
    child.Clear();
    Mouse(QEvent::MouseMove, {290, 10}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(child.log, (Log{"mouse 0 290,10", "mouse 2 290,10"}));
}

TEST_F(ViewHost, SetCursorTypeFollowsItsNumbers)
{
    struct Case {
        int type;
        Qt::CursorShape shape;
    };
    const Case cases[] = {
        {2, Qt::BitmapCursor}, {3, Qt::BitmapCursor}, {4, Qt::SizeAllCursor}, {5, Qt::PointingHandCursor},
        {6, Qt::IBeamCursor},  {1, Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        view->SetCursorType(c.type);
        EXPECT_EQ(view->GetCursorType(), c.type);
        EXPECT_EQ(client->cursor().shape(), c.shape) << c.type;
    }
    // The table ended on type 1, so this is a real change and puts the I-beam in place. Repeating
    // 6 after the widget's cursor was swapped then shows whether an equal number touches the
    // widget.
    view->SetCursorType(6);
    client->setCursor(Qt::WaitCursor); // somebody else changed it
    view->SetCursorType(6);
    EXPECT_EQ(client->cursor().shape(), Qt::WaitCursor) << "the current number does nothing";
    // The unknown number is stored and the view's last cursor is applied again: the shape goes
    // from WaitCursor back to the I-beam of type 6.
    view->SetCursorType(7);
    EXPECT_EQ(view->GetCursorType(), 7);
    EXPECT_EQ(client->cursor().shape(), Qt::IBeamCursor) << "an unknown number keeps the cursor";
    EXPECT_EQ(child.GetCursorType(), 7) << "children ask the host";
}

TEST_F(ViewHost, ResizeSetsPagesThenTellsTheChildren)
{
    window.resize(320, 240);
    QApplication::processEvents();
    ASSERT_FALSE(child.log.empty());
    // This rectangle hides the fixture's client widget of the same name for the rest of the test.
    // The last log line is compared, since one resize may report more than one size.
    const CQNRect client = view->GetClientRect();
    EXPECT_EQ(child.log.back(), "size " + std::to_string(int(client.Width())) + "x" +
                                    std::to_string(int(client.Height())));
    EXPECT_EQ(view->GetScrollRecord(true).page, int(client.Width()));
    EXPECT_EQ(view->GetScrollRecord(false).page, int(client.Height()));
}

TEST_F(ViewHost, PaintDrawsChildrenThroughTheBackBufferInContentUnits)
{
    view->SetContentRect(CQNRect(0, 0, 1000, 1000));
    // The content rect has to be set first, because scroll positions are clamped to it. At
    // position 10 the square covering content 0 to 50 shows at client -10 to 40, so pixel 5 is red
    // and pixel 45 is not.
    view->ScrollTo(10, 0);
    const QImage shot = client->grab().toImage();
    const CQNRect c = view->GetClientRect();
    EXPECT_EQ(child.drawRect, CQNRect(10, 0, 10 + c.Width(), c.Height()));
    EXPECT_GE(view->GetBackBuffer().GetWidth(), int(c.Width()));
    // The child's 50 x 50 square at the content origin shows 10 pixels to the left.
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(255, 0, 0));
    EXPECT_NE(shot.pixelColor(45, 5), QColor(255, 0, 0));
}

// The scroll position belongs to the host and the zoom to the child, and ClientToView combines
// them: (30 + 10) / 2 = 20 and (60 + 20) / 4 = 20. ViewToClient goes back by 20 * 2 - 10 = 30 and
// 20 * 4 - 20 = 60.
TEST_F(ViewHost, ChildConvertsClientAndViewAtZoomAndScroll)
{
    view->SetContentRect(CQNRect(0, 0, 2000, 2000));
    view->ScrollTo(10, 20);
    EXPECT_EQ(view->GetScrollPosition(), CQNPoint(10, 20));
    *child.GetZoom() = {2, 4};
    CQNPoint p(30, 60);
    child.ClientToView(p);
    EXPECT_EQ(p, CQNPoint(20, 20));
    child.ViewToClient(p);
    EXPECT_EQ(p, CQNPoint(30, 60));
}

// The last reachable position is maximum - page + 1, here 1000 - 100 + 1 = 901. Page down from 950
// asks for 1050 and ends at 901, which is even a step back. With maximum 50 and page 100 the
// formula gives -49, so the lower end 0 must win. A line is 10 units, and the thumb value counts
// just for the two thumb codes.
TEST(ScrollProposal, RequestsClampToTheLastPage)
{
    struct Case {
        const char* name;
        CWQNScrollRecord bar;
        int code;
        int thumb;
        int position;
        int step;
    };
    const Case cases[] = {
        {"page down near the end", {0, 1000, 100, 950, 0}, QN_SB_PAGEDOWN, 0, 901, 2},
        {"line up at the top", {0, 1000, 100, 0, 0}, QN_SB_LINEUP, 0, 0, 1},
        {"line down", {0, 1000, 100, 0, 0}, QN_SB_LINEDOWN, 0, 10, 1},
        {"page up", {0, 1000, 100, 150, 0}, QN_SB_PAGEUP, 0, 50, 2},
        {"bottom", {0, 1000, 100, 0, 0}, QN_SB_BOTTOM, 0, 901, 0},
        {"top", {0, 1000, 100, 500, 0}, QN_SB_TOP, 0, 0, 0},
        {"thumb", {0, 1000, 100, 0, 0}, QN_SB_THUMBTRACK, 333, 333, 0},
        {"thumb beyond the end", {0, 1000, 100, 0, 0}, QN_SB_THUMBPOSITION, 5000, 901, 0},
        {"page larger than the content", {0, 50, 100, 0, 0}, QN_SB_PAGEDOWN, 0, 0, 2},
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so a call that forgets to write the step fails. Lines
        // give 1, pages 2, and jumps to an end or by the thumb 0.
        std::int32_t step = -1;
        EXPECT_EQ(ProposeScrollPosition(c.bar, c.code, c.thumb, step), c.position) << c.name;
        EXPECT_EQ(step, c.step) << c.name;
    }
}

TEST_F(ViewHost, LineUpAtTheTopSendsNothing)
{
    view->SetContentRect(CQNRect(0, 0, 1000, 1000));
    child.Clear();
    // The clamped proposal equals the current position 0, so the child is not even asked.
    view->HandleScroll(false, QN_SB_LINEUP);
    EXPECT_TRUE(child.log.empty());
}

// Kind 2 is the vertical proposal and kind 4 the notice after scrolling. Qt's bar, the scroll
// position and both notifications must agree on the same 10.
TEST_F(ViewHost, BarActionsProposeThenScroll)
{
    view->SetContentRect(CQNRect(0, 0, 1000, 1000));
    child.Clear();
    window.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(child.log, (Log{"scroll 2 step 1 at 10", "scroll 4 step 1 at 10"}));
    EXPECT_EQ(window.verticalScrollBar()->value(), 10);
    EXPECT_EQ(view->GetScrollPosition(), CQNPoint(0, 10));
}

TEST_F(ViewHost, AProposalAnswerDecidesWhereTheBarGoes)
{
    view->SetContentRect(CQNRect(0, 0, 1000, 1000));
    // A fraction shows how answers are converted: 77.6 is cut to 77, not rounded to 78. The
    // proposal is logged with the position first asked for, one page from 0, and the later notice
    // carries the child's answer.
    child.answerProposal = [](int, double) { return 77.6; };
    child.Clear();
    window.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    const int page = view->GetScrollRecord(true).page;
    EXPECT_EQ(child.log, (Log{"scroll 1 step 2 at " + std::to_string(page), "scroll 3 step 2 at 77"}));
    EXPECT_EQ(window.horizontalScrollBar()->value(), 77);
    EXPECT_EQ(view->GetScrollRecord(true).position, 77);
}

TEST_F(ViewHost, ARefusedProposalLeavesTheBarWhereItWas)
{
    view->SetContentRect(CQNRect(0, 0, 1000, 1000));
    // The child refuses by answering the current position, 0. Nothing changes then, so the
    // proposal is logged without a notice after it.
    child.answerProposal = [](int, double) { return 0.0; };
    child.Clear();
    window.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(child.log, (Log{"scroll 2 step 2 at " + std::to_string(view->GetScrollRecord(false).page)}));
    EXPECT_EQ(window.verticalScrollBar()->value(), 0);
}

TEST_F(ViewHost, ScrollToProposesWithStepZeroAndSendsNoScrolled)
{
    view->SetContentRect(CQNRect(0, 0, 1000, 1000));
    child.Clear();
    view->ScrollTo(40, 5000);
    const CWQNScrollRecord& v = view->GetScrollRecord(false);
    // The request for 5000 is clamped before the child is asked. With a page of 180, for example,
    // last is 1000 - 180 + 1 = 821.
    const int last = v.maximum - v.page + 1;
    EXPECT_EQ(child.log, (Log{"scroll 1 step 0 at 40", "scroll 2 step 0 at " + std::to_string(last)}));
    EXPECT_EQ(view->GetScrollPosition(), CQNPoint(40, last));
}

TEST_F(ViewHost, ScrollByMovesFromTheCurrentPositionThroughProposals)
{
    view->SetContentRect(CQNRect(0, 0, 1000, 1000));
    view->ScrollTo(30, 40);
    child.Clear();
    // Offsets are added to the current position: 30 - 10 = 20 and 40 + 25 = 65. The later -500
    // would give -480 and stops at 0, with y left at 65.
    EXPECT_TRUE(window.OnScrollBy(-10, 25));
    EXPECT_EQ(view->GetScrollPosition(), CQNPoint(20, 65));
    EXPECT_EQ(child.log, (Log{"scroll 1 step 0 at 20", "scroll 2 step 0 at 65"}));
    EXPECT_TRUE(window.OnScrollBy(-500, 0)) << "answers that it scrolled even at the edge";
    EXPECT_EQ(view->GetScrollPosition(), CQNPoint(0, 65));
}

TEST_F(ViewHost, ContentRectShowsBarsOnlyWhenTheContentDoesNotFit)
{
    view->SetContentRect(CQNRect(0, 0, 1000, 1000));
    QApplication::processEvents();
    EXPECT_EQ(window.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(window.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    const CWQNScrollRecord& h = view->GetScrollRecord(true);
    EXPECT_EQ(h.maximum, 1000);
    // The view's record keeps the full extent and a page, while Qt's maximum is the highest value
    // the bar may take. Passing 1000 straight to Qt would let the bar run a page too far.
    EXPECT_EQ(window.horizontalScrollBar()->maximum(), h.maximum - h.page + 1) << "Qt's maximum is the last page";

    view->SetContentRect(CQNRect(0, 0, 50, 1000));
    QApplication::processEvents();
    EXPECT_EQ(window.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff) << "narrower than the client";

    // The first flag concerns the vertical bar. Content 1000 high would call for it, so the bar is
    // off purely because it is not wanted.
    view->SetScrollBars(false, true);
    view->SetContentRect(CQNRect(0, 0, 1000, 1000));
    EXPECT_EQ(window.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff) << "not wanted";
}

namespace view_host_test {

// Runs the event loop (timers included) until done answers true or ms have passed.
template <class Done>
bool WaitUntil(Done done, int ms)
{
    // The condition is tested before the clock, so one that already holds succeeds even with ms at
    // 0. The short sleep keeps the wait from using a whole core, and the total may run slightly
    // past ms.
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The condition cannot come true, so this runs for the full time with timers firing, unlike a
// plain sleep.
void Pause(int ms)
{
    WaitUntil([] { return false; }, ms);
}

} // namespace view_host_test

// A middle press puts up the anchor when a bar shows and neither Shift nor Ctrl is held; its
// image says which bars scroll. Otherwise the press is the view's.
TEST_F(ViewHost, MiddlePressAnchorsOnlyWithABarAndNoShiftOrCtrl)
{
    struct Case {
        const char* name;
        CQNRect content;
        Qt::KeyboardModifiers mods;
        unsigned anchor; // 0: the view gets the press
    };
    const Case cases[] = {
        {"both bars", CQNRect(0, 0, 2000, 2000), Qt::NoModifier, 31009},
        {"vertical bar", CQNRect(0, 0, 50, 2000), Qt::NoModifier, 31010},
        {"horizontal bar", CQNRect(0, 0, 2000, 50), Qt::NoModifier, 31011},
        {"Alt held", CQNRect(0, 0, 2000, 2000), Qt::AltModifier, 31009},
        {"no bars", CQNRect(0, 0, 50, 50), Qt::NoModifier, 0},
        {"Shift held", CQNRect(0, 0, 2000, 2000), Qt::ShiftModifier, 0},
        {"Ctrl held", CQNRect(0, 0, 2000, 2000), Qt::ControlModifier, 0},
    };
    for (const Case& c : cases) {
        view->SetContentRect(c.content);
        // Lets the bars appear or vanish for the new content before the press, since the press
        // depends on which of them show.
        QApplication::processEvents();
        child.Clear();
        EXPECT_TRUE(Mouse(QEvent::MouseButtonPress, {100, 90}, Qt::MiddleButton, Qt::MiddleButton, c.mods)) << c.name;
        Mouse(QEvent::MouseButtonRelease, {100, 90}, Qt::MiddleButton, Qt::NoButton, c.mods);
        EXPECT_EQ(window.IsAutoScrolling(), c.anchor != 0) << c.name;
        if (c.anchor == 0) {
            EXPECT_EQ(child.log, (Log{"mouse 10 100,90", "mouse 12 100,90"})) << c.name;
            continue;
        }
        EXPECT_TRUE(child.log.empty()) << c.name << ": neither the press nor its release is the view's";
        auto* anchor = window.findChild<QLabel*>();
        ASSERT_NE(anchor, nullptr) << c.name;
        QImage expected;
        const auto bytes = FindResourceImage(c.anchor);
        ASSERT_TRUE(expected.loadFromData(bytes.data(), int(bytes.size()), "PNG"));
        // Both pictures are brought to one pixel format first, as the pixmap may store its pixels
        // differently from the decoded PNG.
        EXPECT_EQ(anchor->pixmap().toImage().convertToFormat(expected.format()), expected) << c.name;
        // The press is in viewport coordinates and the label's geometry in its parent's, so the
        // viewport's offset is added. With the viewport at 1,1 the centre is expected at 101,91.
        EXPECT_EQ(anchor->geometry().center(), client->geometry().topLeft() + QPoint(100, 90)) << c.name;
        Mouse(QEvent::MouseButtonPress, {100, 90}, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, {100, 90}, Qt::LeftButton, Qt::NoButton);
        EXPECT_FALSE(window.IsAutoScrolling()) << c.name;
        // The event loop has not run since the click, so the label must have left the window
        // during the click itself. The next case also relies on finding no old anchor.
        EXPECT_EQ(window.findChild<QLabel*>(), nullptr) << c.name;
    }
}

// While the anchor is up each tick scrolls by the pointer's distance beyond the dead zone,
// along the bars that show; moves and the ending click (and its release) reach nothing else.
TEST_F(ViewHost, AnchorScrollsByThePointersDistanceUntilAClick)
{
    const int tick = CWQNViewWin::kAutoScrollTickMs;
    const int dead = CWQNViewWin::kAutoScrollDeadZone;
    view->SetContentRect(CQNRect(0, 0, 5000, 5000));
    QApplication::processEvents();
    const QPoint anchor(120, 80);
    ASSERT_TRUE(Mouse(QEvent::MouseButtonPress, anchor, Qt::MiddleButton, Qt::MiddleButton));
    Mouse(QEvent::MouseButtonRelease, anchor, Qt::MiddleButton, Qt::NoButton);
    ASSERT_TRUE(window.IsAutoScrolling());
    child.Clear();

    // Exactly the dead zone's size on both axes, so the border still counts as inside. Four ticks
    // leave time for any wrong scrolling to show.
    Mouse(QEvent::MouseMove, anchor + QPoint(dead, -dead), Qt::NoButton, Qt::NoButton);
    view_host_test::Pause(4 * tick);
    EXPECT_EQ(view->GetScrollPosition(), CQNPoint(0, 0)) << "inside the dead zone";
    EXPECT_TRUE(child.log.empty()) << "the moves are the anchor's";

    struct Step {
        QPoint offset;
        bool horizontal; // which coordinate moves
        int perTick;
    } steps[] = {
        {{dead + 30, 0}, true, 30},
        {{-dead - 5, dead}, true, -5},
        {{3, dead + 40}, false, 40},
    };
    // The order of the steps matters: the first moves at least 90 to the right, which gives the
    // second room for its 15 back to the left before it would reach 0.
    for (const Step& s : steps) {
        Mouse(QEvent::MouseMove, anchor + s.offset, Qt::NoButton, Qt::NoButton);
        // Read after the pointer move and before the event loop runs again, so no tick can slip in
        // between.
        const CQNPoint from = view->GetScrollPosition();
        const auto moved = [&] {
            const CQNPoint at = view->GetScrollPosition();
            return s.horizontal ? at.x - from.x : at.y - from.y;
        };
        // Waits for a distance instead of a time, so a slow machine may be late without failing.
        // Three ticks of 30 need 90, and five seconds is the limit.
        ASSERT_TRUE(view_host_test::WaitUntil([&] { return std::abs(moved()) >= 3 * std::abs(s.perTick); }, 5000))
            << s.offset.x() << "," << s.offset.y();
        const CQNPoint at = view->GetScrollPosition();
        EXPECT_EQ(s.horizontal ? at.y : at.x, s.horizontal ? from.y : from.x) << "the other axis stays";
        // The number of ticks is not known, just that it is whole: 90 or 120 passes for 30 per
        // tick and 95 fails. A negative tick may give -0.0, which compares equal to 0.0.
        EXPECT_EQ(std::fmod(moved(), s.perTick), 0.0) << "whole ticks of the distance beyond the dead zone";
    }

    child.Clear();
    Mouse(QEvent::MouseButtonPress, anchor, Qt::RightButton, Qt::RightButton);
    Mouse(QEvent::MouseButtonRelease, anchor, Qt::RightButton, Qt::NoButton);
    EXPECT_FALSE(window.IsAutoScrolling());
    const CQNPoint stopped = view->GetScrollPosition();
    view_host_test::Pause(4 * tick);
    EXPECT_EQ(view->GetScrollPosition(), stopped);
    EXPECT_EQ(child.log, (Log{})) << "the ending click is nobody else's";
    // The earlier moves went to the anchor, so for the view the pointer was outside and this move
    // enters first.
    Mouse(QEvent::MouseMove, anchor, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(child.log, (Log{"mouse 0 120,80", "mouse 2 120,80"})) << "moves are the view's again";
}

// The scroll position is the content's origin plus the bar's position. It begins as 0 + 50; with
// the origin at 20 the bar must drop to 30 for the sum to stay 50.
TEST_F(ViewHost, MovingTheContentOriginKeepsTheContentInPlace)
{
    view->SetContentRect(CQNRect(0, 0, 1000, 1000));
    view->ScrollTo(50, 0);
    view->SetContentRect(CQNRect(20, 0, 1020, 1000));
    EXPECT_EQ(view->GetScrollRecord(true).position, 30);
    EXPECT_EQ(view->GetScrollPosition(), CQNPoint(50, 0));
}

// Turns are collected until they reach 120: two of -40 make -80 and scroll nothing, the third
// completes a line of 10. A turn of -240 makes two separate lines, each with its own proposal and
// notice.
TEST_F(ViewHost, WheelScrollsOneLinePer120)
{
    view->SetContentRect(CQNRect(0, 0, 1000, 1000));
    struct Case {
        const char* name;
        std::vector<int> deltas;
        Qt::KeyboardModifiers mods;
        bool overHorizontalBar;
        Log expected;
    };
    const Case cases[] = {
        {"one notch down", {-120}, Qt::NoModifier, false, {"scroll 2 step 1 at 10", "scroll 4 step 1 at 10"}},
        {"small deltas add up", {-40, -40}, Qt::NoModifier, false, {}},
        {"the third small delta makes a line", {-40, -40, -40}, Qt::NoModifier, false,
         {"scroll 2 step 1 at 10", "scroll 4 step 1 at 10"}},
        {"two notches at once", {-240}, Qt::NoModifier, false,
         {"scroll 2 step 1 at 10", "scroll 4 step 1 at 10", "scroll 2 step 1 at 20", "scroll 4 step 1 at 20"}},
        {"shift scrolls sideways", {-120}, Qt::ShiftModifier, false, {"scroll 1 step 1 at 10", "scroll 3 step 1 at 10"}},
        {"over the horizontal bar", {-120}, Qt::NoModifier, true, {"scroll 1 step 1 at 10", "scroll 3 step 1 at 10"}},
    };
    for (const Case& c : cases) {
        view->ScrollTo(0, 0);
        // A fresh count per case: a turn the other way resets what was left over.
        Wheel(client, 1);
        // The leftover +1 must be dropped when a case turns down, or -120 would count as -119 and
        // scroll nothing. Clearing here also removes what going back to 0,0 logged.
        child.Clear();
        for (int d : c.deltas)
            Wheel(c.overHorizontalBar ? static_cast<QWidget*>(window.horizontalScrollBar()) : client, d, c.mods);
        EXPECT_EQ(child.log, c.expected) << c.name;
    }
}

TEST_F(ViewHost, PrintingThreePagesWritesThreePdfPages)
{
    qn::test::TempDir dir;
    const std::string path = (dir / "three.pdf").string();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    child.pages = 3;
    ASSERT_TRUE(window.PrintView(printer));
    EXPECT_EQ(child.printed, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(child.printedOnPrinter, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(child.wholeViewPrintable, (std::vector<bool>{true, true, true}))
        << "parts of the view beyond the window's client area print too";
    EXPECT_EQ(view->GetGraphics(), nullptr) << "the printer graphics is gone afterwards";
    // Counts the pages in the finished file, which catches a missing or extra page break that the
    // child's list of calls cannot show.
    EXPECT_EQ(qn::test::PdfPageCount(path), 3);

    // Printing fills the application's printer info, which is read here after the job. Inches are
    // dots divided by resolution, so 9600 dots at 1200 per inch would be 8.
    const CQNPrinterInfo& info = GetQNApplication()->GetPrinterInfo();
    EXPECT_EQ(info.printerDpiX, printer.resolution());
    EXPECT_EQ(info.widthDots, printer.width());
    EXPECT_NEAR(info.widthInches, double(printer.width()) / printer.resolution(), 1e-9);
    EXPECT_GT(info.screenDpiX, 0);
}

TEST_F(ViewHost, PrintingAPageRangePrintsOnlyThosePages)
{
    qn::test::TempDir dir;
    const std::string path = (dir / "range.pdf").string();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    printer.setPrintRange(QPrinter::PageRange);
    // The range ends past the four pages there are, so it is cut to 2 to 4. The child gets the
    // real page numbers, not numbers counted from 1 within the range.
    printer.setFromTo(2, 9);
    child.pages = 4;
    ASSERT_TRUE(window.PrintView(printer));
    EXPECT_EQ(child.printed, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(qn::test::PdfPageCount(path), 3);
}

TEST_F(ViewHost, PaintingTellsWhatLiesInTheUpdateRegion)
{
    struct RegionProbe : CQNView {
        void Draw(ITMGraphics*, const CQNRect&) override
        {
            inside = RectInUpdateRegion(CQNRect(1, 1, 5, 5));
            outside = RectInUpdateRegion(CQNRect(200, 150, 210, 160));
        }
        // Both flags start opposite to what is expected, so the test fails if Draw is not called
        // at all.
        bool inside = false;
        bool outside = true;
    } probe;
    view->AddListener(&probe);
    // repaint paints before it returns, so the flags can be read right after. The second rectangle
    // lies within the 300 x 200 window but outside the 20 x 20 region, which separates the region
    // from the client area.
    client->repaint(QRect(0, 0, 20, 20));
    EXPECT_TRUE(probe.inside);
    EXPECT_FALSE(probe.outside);
}

// With no paint in progress there is no region to limit anything, so even points far outside the
// view pass, asked of the host or of a child.
TEST_F(ViewHost, UpdateRegionTestsPassOutsidePaintingAndPrinting)
{
    EXPECT_TRUE(view->PtInUpdateRegion({5000, 5000}));
    EXPECT_TRUE(child.RectInUpdateRegion({-100, -100, -50, -50}));
}

// The same child works under a window class other than the fixture's. It is declared after the
// window and therefore destroyed first.
TEST(ViewHostPlain, PlainWindowHostsChildrenToo)
{
    CWQNWndWin window;
    window.resize(120, 80);
    window.show();
    QApplication::processEvents();
    RecordingChild child;
    window.GetView()->AddListener(&child);
    EXPECT_TRUE(child.IsVisible());
    EXPECT_EQ(child.GetClientRect(), window.GetView()->GetClientRect());
    EXPECT_EQ(child.GetDocument(), nullptr);
}

// The inner block destroys the window while the child still exists. The child must lose its host
// at that moment and then answer with an empty client rectangle instead of reaching for the old
// view.
TEST(ViewHostPlain, ChildrenOutliveTheirWindowSafely)
{
    RecordingChild child;
    {
        CWQNViewWin window;
        window.GetView()->AddListener(&child);
        EXPECT_NE(child.GetHostController(), nullptr);
    }
    EXPECT_EQ(child.GetHostController(), nullptr);
    EXPECT_EQ(child.GetClientRect(), CQNRect());
}
