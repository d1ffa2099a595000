#pragma once
// CWQNView: where framework views meet the Qt window. One lives in each host window
// (CWQNViewPlane). It turns the window's events into framework notifications and
// broadcasts them to the views attached to it (it does not route them to its own delegate
// faces); it answers its children's controller calls with the window's services; it
// paints through a back buffer with the graphics surface, scrolls, prints, and offers the
// standard drawing services (IQNViewService).
//
// Event translation (client pixels, signed; modifier bits Shift 1, Ctrl 2, Alt 4):
//   resize            -> view-delegate kind 9 (width, height), after the bars' pages follow
//   paint             -> draw kind 0 with the client rectangle, content units under a
//                        translation by minus the scroll position
//   key press         -> arrows: key-move 0-3 first; a key that yields a character: key
//                        kind 2 with it; then key kind 0 with the character or the
//                        virtual-key code. Release: key kind 1 (auto-repeat releases dropped)
//   mouse             -> 0 enter (before the first move inside), 2 move, 3 left double
//                        click, 4/6 left down/up, 7/9 right, 10/12 middle, 1 leave at (0, 0)
//   wheel             -> one line per 120 of delta (smaller deltas add up first)
//   scroll-bar action -> proposal (kind 1/2), then scrolled (kind 3/4) when it moved
//
// Leaving while a button is held: Qt holds its leave back until the release, so the
// first move outside the client area sends the leave; no enter and no moves follow while
// the pointer stays outside; the release is still sent, with its (possibly negative)
// coordinates; Qt's late leave is then ignored.

#include "graphics/TMBMContext.h"
#include "graphics/TMBrush.h"
#include "graphics/TMPen.h"
#include "framework/QNView.h"

#include <QCursor>
#include <QRegion>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CWQNViewPlane;
class QEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QPrinter;
class QWheelEvent;
class QWidget;

// One scroll bar as the view keeps it: the range is minimum .. maximum with a page, so
// the highest position is maximum - page + 1. Positions are relative to the content
// origin.
struct CWQNScrollRecord {
    std::int32_t minimum = 0;
    std::int32_t maximum = 1;
    std::int32_t page = 1;
    std::int32_t position = 0;
    std::int32_t track = 0;
};

// Scroll-bar requests, by what the user did.
enum QNScrollCodeEnum : int {
    QN_SB_LINEUP = 0,
    QN_SB_LINEDOWN = 1,
    QN_SB_PAGEUP = 2,
    QN_SB_PAGEDOWN = 3,
    QN_SB_THUMBPOSITION = 4,
    QN_SB_THUMBTRACK = 5,
    QN_SB_TOP = 6,
    QN_SB_BOTTOM = 7,
    QN_SB_ENDSCROLL = 8,
};

// The virtual-key code the views compare for a Qt key (Enter 13, Escape 27, arrows 37-40,
// Delete 46 ...), by key, never by text; 0 for keys without one.
std::int32_t WQNVirtualKeyOf(int qtKey);

// Lines scroll 10 units.
inline constexpr std::int32_t kScrollLine = 10;

// The position a request asks for, clamped to minimum .. maximum - page + 1, and its step
// (1 line, 2 page, 0 any other move). thumb: the thumb position of the thumb codes.
std::int32_t ProposeScrollPosition(const CWQNScrollRecord& bar, int code, std::int32_t thumb, std::int32_t& step);

class CWQNView : public CQNView, public IQNViewService {
public:
    explicit CWQNView(CWQNViewPlane* plane);
    ~CWQNView() override;

    // Window events, as the host window hands them over; answers whether the event was
    // handled (the host accepts mouse presses either way).
    bool HandleWindowEvent(QEvent* event);
    // A scroll-bar request on one bar (horizontal or vertical).
    void HandleScroll(bool horizontal, int code, std::int32_t thumb = 0);
    // A wheel turn, with what the pointer is over: a horizontal bar scrolls horizontally.
    void HandleWheel(QWheelEvent* event, bool overHorizontalBar);

    // Asked before each page with the page and the job's first and last: false ends the job
    // there (its end still runs; the pages printed stay, unless the printer can abort).
    using PageGate = std::function<bool(int page, int firstPage, int lastPage)>;
    // Prints the pages the children report (within the printer's page range), one print
    // notification per page. False when there is nothing to print or no painter starts.
    bool PrintPages(QPrinter& printer, const PageGate& gate = {});
    // The page count the children reported to the last PrintPages (0: nothing to print).
    int GetLastPageCount() const { return m_lastPageCount; }
    // Fills the framework application's printer information from the printer and screen.
    void ReadPrinterInfo(QPrinter& printer);

    // Controller face.
    IQNDocument* GetDocument() override;
    IQNView* GetView() override { return this; }
    IQNViewService* GetViewService() override { return this; }
    ITMGraphics* GetGraphics() override { return m_graphics; }
    bool IsVisible() override;
    using CQNView::Show;
    void Show(bool show) override;
    void SetFocus() override;
    CQNRect GetClientRect() override;
    CQNRect GetContentRect() override { return m_content; }
    void SetContentRect(const CQNRect& rect) override;
    void SetScrollBars(bool vertical, bool horizontal) override;
    void ScrollTo(double x, double y) override;
    CQNPoint GetScrollPosition() override;
    void SetCursorPos(double x, double y) override;
    std::int32_t GetCursorType() override { return m_cursorType; }
    void SetCursorType(std::int32_t type) override;
    void InvalidateRect(const CQNRect& rect) override;
    void Invalidate() override;
    void RedrawRect(const CQNRect& rect) override;
    void UpdateWindow() override;
    bool HasGraphics() override { return m_graphics != nullptr; }
    bool PtInUpdateRegion(const CQNPoint& point) override;
    bool RectInUpdateRegion(const CQNRect& rect) override;
    // Runs a drag of the children's data (platform/WQNOLEDragDrop.h). QDrag draws the drag
    // image itself: it cannot be hidden and shown while the drag runs.
    void StartDragDrop(const std::uint32_t* formats, std::int32_t count) override;
    void HideDragImage() override {}
    void ShowDragImage() override {}

    // Drag-and-drop face, what the window's drop target calls: each builds the
    // notification of its kind (0-7), broadcasts it to the children and answers its answer.
    std::uint32_t ChooseDropFormat(const std::uint32_t* formats, std::int32_t count, CQNView* view) override;
    bool AcceptDrag(const std::uint32_t* formats, std::int32_t count, const CQNPoint& point, CQNView* view) override;
    bool DragOver(const CQNPoint& point, CQNView* view) override;
    void DragLeave(CQNView* view) override;
    bool AcceptDragAgain(const std::uint32_t* formats, std::int32_t count, const CQNPoint& point,
                         CQNView* view) override;
    void DropText(const std::u16string& text, const CQNPoint& point, CQNView* view) override;
    void DropImage(TMBMContext* image, const CQNPoint& point, CQNView* view) override;
    void DropData(const void* data, std::uint32_t size, std::uint32_t format, const CQNPoint& point,
                  CQNView* view) override;

    // View service.
    TM_COLOR GetSystemColor(std::int32_t index) override;
    void DrawMarkerRect(ITMGraphics& graphics, const CQNRect& rect, const CTMPen* pen,
                        const CTMBrush* brush) override;
    void DrawDottedRect(ITMGraphics& graphics, const CQNRect& rect) override;
    void DrawDragMark(ITMGraphics& graphics, const CQNRect& rect, std::int32_t frame) override;
    void DrawExpander(ITMGraphics& graphics, const CQNRect& rect, bool expanded) override;
    void DrawRaisedFrame(ITMGraphics& graphics, const CQNRect& rect) override;

    // Own operations.
    virtual void OnCreated() {}
    void SetGraphics(ITMGraphics* graphics) { m_graphics = graphics; }
    QWidget* GetWnd() const;
    QWidget* GetClientWnd() const;
    const CWQNScrollRecord& GetScrollRecord(bool horizontal) const { return horizontal ? m_hbar : m_vbar; }
    bool IsMouseInside() const { return m_mouseInside; }
    const TMBMContext& GetBackBuffer() const { return m_backBuffer; }

private:
    void OnPaint(QPaintEvent* event);
    void OnResize(int width, int height);
    void OnMouse(QMouseEvent* event, int kind);
    // Named apart from the delegate's OnMouseMove and OnMouseLeave, which they must not hide.
    void OnQtMouseMove(QMouseEvent* event);
    void OnQtMouseLeave();
    void OnKey(QKeyEvent* event, bool press);
    void SendMouse(int kind, double x, double y, std::int32_t modifiers);
    void EnsureBackBuffer(int width, int height);
    // Pushes a record into its Qt bar and shows or hides the bar.
    void ApplyBar(bool horizontal);
    void EndScroll(bool horizontal);
    void ScrollWindow(int dx, int dy);
    bool WantsBar(bool horizontal) const { return horizontal ? m_wantH : m_wantV; }
    // The cached scroll position is stale.
    void PositionChanged() { m_scrollCached = false; }

    CWQNViewPlane* m_plane; // not owned: the plane owns the view
    std::int32_t m_cursorType = 1;
    QCursor m_cursor;
    bool m_hasCursor = false;
    bool m_mouseInside = false;
    ITMGraphics* m_graphics = nullptr; // being painted or printed on
    TMBMContext m_backBuffer;
    std::optional<QRegion> m_updateRegion; // while a paint or print runs
    CQNRect m_content;
    CWQNScrollRecord m_hbar;
    CWQNScrollRecord m_vbar;
    bool m_wantV = true;
    bool m_wantH = true;
    bool m_scrollCached = false;
    CQNPoint m_scrollPosition;
    int m_wheelRemainder = 0; // high-resolution wheel deltas not yet worth a line
    int m_applyingBars = 0;   // bar visibility changes resize the client: no ping-pong
    std::optional<CTMPen> m_markerPen;
    std::optional<CTMBrush> m_markerBrush;
    TMBMContext m_dragMark;
    int m_lastPageCount = 0;
};
