#pragma once
// Framework views: window-independent pieces of screen (grids, calendars, drawing views,
// time scales). A view never talks to the windowing platform. It lives inside a host, the
// Windows view (CWQNView, platform layer), which is itself a CQNView: the host turns window
// events into notifications and broadcasts them to the views attached to it as listeners.
// Each child routes a notification to one of its delegate faces (converting client pixels
// to view units on the way) and then broadcasts the same notification to its own listeners
// (controllers, frames). Whatever a view needs from its window it asks through
// IQNViewController, which a child answers by forwarding to its host's controller.
//
// Units: client coordinates are pixels of the hosting window; view coordinates are
// client + scroll position, divided by the view's zoom.
//
// Ownership: a view owns nothing it is given (host, delegates, listeners). Attaching a
// child (AddListener) hands it the host's controller; detaching or destroying either side
// takes it away again, from the child's own children too.

#include "graphics/TMColor.h"
#include "kernel/QNBroadcaster.h"
#include "kernel/QNGeometry.h"
#include "kernel/QNNotification.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

class CQNPrintingProperties;
class CQNView;
class CTMBrush;
class CTMPen;
class IQNDocument;
class IQNView;
class IQNViewService;
class ITMGraphics;
class TMBMContext;

// Modifier bits of keyboard and mouse notifications.
enum QNModifierEnum : std::int32_t { QN_MOD_SHIFT = 1, QN_MOD_CTRL = 2, QN_MOD_ALT = 4 };

// Scroll-bar flags answered by GetScrollBars.
enum QNScrollBarsEnum : std::uint8_t { QN_SB_HORZ = 1, QN_SB_VERT = 2 };

class IQNDrawingDelegate {
public:
    virtual ~IQNDrawingDelegate() = default;
    // rect: the area to repaint, in view coordinates.
    virtual void Draw(ITMGraphics* graphics, const CQNRect& rect) = 0;
};

class IQNPrintingDelegate {
public:
    virtual ~IQNPrintingDelegate() = default;
    virtual void GetPageCount(std::int32_t& count) { count = 1; }
    virtual void OnBeginPrinting() {}
    virtual void OnEndPrinting() {}
    // Print steps of kinds 2 and 3, which no window sends.
    virtual void OnPreparePrintPage(std::int32_t /*page*/, ITMGraphics* /*graphics*/) {}
    virtual void OnPrintPageStep(std::int32_t /*page*/, ITMGraphics* /*graphics*/) {}
    virtual void PrintPage(std::int32_t /*page*/, ITMGraphics* /*graphics*/) {}
};

class IQNScrollDelegate {
public:
    virtual ~IQNScrollDelegate() = default;
    virtual std::uint8_t GetScrollBars() { return 1; }
    // Proposals answer the position to take (content units); the default keeps it.
    virtual double OnHScrollProposed(std::int32_t /*step*/, double position) { return position; }
    virtual double OnVScrollProposed(std::int32_t /*step*/, double position) { return position; }
    virtual void OnHScrolled(std::int32_t /*step*/, double /*position*/) {}
    virtual void OnVScrolled(std::int32_t /*step*/, double /*position*/) {}
};

// One operation per mouse kind 0-12, in view coordinates.
class IQNMouseDelegate {
public:
    virtual ~IQNMouseDelegate() = default;
    virtual std::int32_t OnMouseEnter(double, double, std::int32_t) { return 0; }
    virtual std::int32_t OnMouseLeave(double, double, std::int32_t) { return 0; }
    virtual std::int32_t OnMouseMove(double, double, std::int32_t) { return 0; }
    virtual std::int32_t OnLButtonDblClk(double, double, std::int32_t) { return 0; }
    virtual std::int32_t OnLButtonDown(double, double, std::int32_t) { return 0; }
    virtual std::int32_t OnMouseKind5(double, double, std::int32_t) { return 0; }
    virtual std::int32_t OnLButtonUp(double, double, std::int32_t) { return 0; }
    virtual std::int32_t OnRButtonDown(double, double, std::int32_t) { return 0; }
    virtual std::int32_t OnMouseKind8(double, double, std::int32_t) { return 0; }
    virtual std::int32_t OnRButtonUp(double, double, std::int32_t) { return 0; }
    virtual std::int32_t OnMButtonDown(double, double, std::int32_t) { return 0; }
    virtual std::int32_t OnMouseKind11(double, double, std::int32_t) { return 0; }
    virtual std::int32_t OnMButtonUp(double, double, std::int32_t) { return 0; }
};

class IQNKeyboardDelegate {
public:
    virtual ~IQNKeyboardDelegate() = default;
    // key: the UTF-16 character, or the virtual-key code when the key produces none.
    virtual std::int32_t OnKeyDown(std::int32_t /*key*/, std::int32_t /*modifiers*/) { return 0; }
    virtual std::int32_t OnKeyRelease(std::int32_t /*key*/, std::int32_t /*modifiers*/) { return 0; }
    virtual std::int32_t OnChar(std::int32_t /*character*/, std::int32_t /*modifiers*/) { return 0; }
    virtual void OnArrowLeft(std::int32_t /*modifiers*/) {}
    virtual void OnArrowRight(std::int32_t /*modifiers*/) {}
    virtual void OnArrowUp(std::int32_t /*modifiers*/) {}
    virtual void OnArrowDown(std::int32_t /*modifiers*/) {}
};

// Formats are framework clipboard format ids; points are in view coordinates; view is the
// view on whose behalf the delegate is called (null when the platform calls directly).
class IQNDragNDropDelegate {
public:
    virtual ~IQNDragNDropDelegate() = default;
    virtual std::uint32_t ChooseDropFormat(const std::uint32_t*, std::int32_t, CQNView*) { return 0; }
    virtual bool AcceptDrag(const std::uint32_t*, std::int32_t, const CQNPoint&, CQNView*) { return false; }
    virtual bool DragOver(const CQNPoint&, CQNView*) { return false; }
    virtual void DragLeave(CQNView*) {}
    virtual bool AcceptDragAgain(const std::uint32_t*, std::int32_t, const CQNPoint&, CQNView*) { return false; }
    virtual void DropText(const std::u16string&, const CQNPoint&, CQNView*) {}
    // The image belongs to the receiver for the call only; keep a copy to keep it.
    virtual void DropImage(TMBMContext*, const CQNPoint&, CQNView*) {}
    virtual void DropData(const void*, std::uint32_t /*size*/, std::uint32_t /*format*/, const CQNPoint&,
                          CQNView*)
    {
    }
    virtual bool GetDragText(std::u16string& /*text*/, CQNView*) { return false; }
    // The delegate keeps the image; it stays valid until the delegate's next drag.
    virtual const TMBMContext* GetDragImage(CQNView*) { return nullptr; }
    // The delegate keeps the bytes; they stay valid until the delegate's next drag.
    virtual const void* GetDragData(std::uint32_t& /*size*/, CQNView*) { return nullptr; }
};

class IQNViewDelegate : public IQNDrawingDelegate,
                        public IQNPrintingDelegate,
                        public IQNScrollDelegate,
                        public IQNMouseDelegate,
                        public IQNKeyboardDelegate,
                        public IQNDragNDropDelegate,
                        public virtual RTTIObject {
public:
    QN_RTTI_CLASS(IQNViewDelegate)
    // The view behind the delegate; null for a plain delegate.
    virtual IQNView* GetView() { return nullptr; }
    virtual void OnAttach() {}
    virtual void OnDetach() {}
    // View-delegate notification kind 8 and kinds 0-5: routed, but no window sends them.
    virtual bool OnViewFlag(std::int32_t /*flag*/) { return true; }
    virtual void OnViewHook(std::int32_t /*kind*/) {}
    // The client area was resized (pixels).
    virtual void OnSize(double /*width*/, double /*height*/) {}
};

// What a view asks of its window. A child view forwards every call to its host.
class IQNViewController : public virtual RTTIObject {
public:
    QN_RTTI_CLASS(IQNViewController)
    virtual IQNDocument* GetDocument() = 0;
    virtual IQNView* GetView() = 0;
    virtual IQNViewService* GetViewService() = 0;
    // The graphics being painted or printed on; null otherwise.
    virtual ITMGraphics* GetGraphics() = 0;
    virtual bool IsVisible() = 0;
    virtual void Show(bool show) = 0;
    virtual void SetFocus() = 0;
    virtual CQNRect GetClientRect() = 0;
    // Content rectangle in content units; setting it recomputes both scroll bars.
    virtual CQNRect GetContentRect() = 0;
    virtual void SetContentRect(const CQNRect& rect) = 0;
    virtual void SetScrollBars(bool vertical, bool horizontal) = 0;
    virtual void ScrollTo(double x, double y) = 0;
    virtual CQNPoint GetScrollPosition() = 0;
    virtual void SetCursorPos(double x, double y) = 0;
    // Cursor numbers: 1 arrow, 2 and 3 the program's two drag cursors, 4 size-all, 5 hand,
    // 6 text beam.
    virtual std::int32_t GetCursorType() = 0;
    virtual void SetCursorType(std::int32_t type) = 0;
    virtual void InvalidateRect(const CQNRect& rect) = 0;
    virtual void Invalidate() = 0;
    virtual void RedrawRect(const CQNRect& rect) = 0;
    virtual void UpdateWindow() = 0;
    virtual bool HasGraphics() = 0;
    virtual bool PtInUpdateRegion(const CQNPoint& point) = 0;
    virtual bool RectInUpdateRegion(const CQNRect& rect) = 0;
    virtual void StartDragDrop(const std::uint32_t* formats, std::int32_t count) = 0;
    virtual void HideDragImage() = 0;
    virtual void ShowDragImage() = 0;
};

class IQNView : public IQNViewDelegate, public IQNViewController {
public:
    QN_RTTI_CLASS(IQNView)
    IQNView* GetView() override = 0;
    virtual void OnAttached() {}
    virtual void OnDetached() {}
    using IQNViewController::Show;
    void Show() { Show(true); }
    void Hide() { Show(false); }
};

struct CQNZoom {
    double x = 1.0;
    double y = 1.0;
};

class IQNViewTool {
public:
    virtual ~IQNViewTool() = default;
    virtual CQNZoom* GetZoom() = 0;
};

// Standard drawing services of the Windows view.
class IQNViewService {
public:
    virtual ~IQNViewService() = default;
    // 0 window, 1 highlight, 2 window text, 3 highlight text; any other index comes back as
    // the packed colour value it is.
    virtual TM_COLOR GetSystemColor(std::int32_t index) = 0;
    // Null pen or brush: the translucent defaults.
    virtual void DrawMarkerRect(ITMGraphics& graphics, const CQNRect& rect, const CTMPen* pen,
                                const CTMBrush* brush) = 0;
    virtual void DrawDottedRect(ITMGraphics& graphics, const CQNRect& rect) = 0;
    virtual void DrawDragMark(ITMGraphics& graphics, const CQNRect& rect, std::int32_t frame) = 0;
    virtual void DrawExpander(ITMGraphics& graphics, const CQNRect& rect, bool expanded) = 0;
    virtual void DrawRaisedFrame(ITMGraphics& graphics, const CQNRect& rect) = 0;
};

class CQNView : public IQNView, public CQNResponder, public IQNViewTool {
public:
    QN_RTTI_CLASS(CQNView)
    CQNView();
    explicit CQNView(IQNViewController* host);
    ~CQNView() override;

    // Drawing does nothing by default.
    void Draw(ITMGraphics*, const CQNRect&) override {}
    IQNView* GetView() override { return this; }
    void OnAttach() override;
    void OnDetach() override;

    // Conversions between client pixels and view units, in place.
    void ClientToView(CQNPoint& point);
    void ViewToClient(CQNPoint& point);
    void ClientToViewRect(CQNRect& rect);
    void ViewToClientRect(CQNRect& rect);
    void ScalePoint(CQNPoint& point, bool inverse) const;
    void ScaleRect(CQNRect& rect, bool inverse) const;
    // rect in view units; normalised, converted and handed to the host's InvalidateRect.
    void InvalidateViewRect(const CQNRect& rect);

    // Null restores the view's own face.
    void SetPrintingDelegate(IQNPrintingDelegate* delegate);
    void SetDragNDropDelegate(IQNDragNDropDelegate* delegate);
    IQNPrintingDelegate* GetPrintingDelegate() const { return m_printing; }
    IQNDragNDropDelegate* GetDragNDropDelegate() const { return m_dragNDrop; }

    // Routing of the eight window notifications; any other class is not handled.
    bool OnNotify(CQNBroadcaster* sender, CQNNotification* notification) override;
    virtual void OnNotifyDraw(CQNNotificationDraw& n);
    virtual void OnNotifyPrint(CQNNotificationPrint& n);
    virtual void OnNotifyKey(CQNNotificationKey& n);
    virtual void OnNotifyKeyMove(CQNNotificationKeyMove& n);
    virtual void OnNotifyMouse(CQNNotificationMouse& n);
    virtual void OnNotifyScroll(CQNNotificationScroll& n);
    virtual void OnNotifyDragNDrop(CQNNotificationDragNDrop& n);
    virtual void OnNotifyViewDelegate(CQNNotificationViewDelegate& n);

    // Attaching a CQNView listener makes it a child: it gets this view's host.
    void AddListener(CQNListener* listener) override;
    void RemoveListener(CQNListener* listener) override;

    CQNZoom* GetZoom() override { return m_zoom.get(); }
    IQNViewController* GetHostController() const { return m_host; }
    bool WantsVerticalBar() const { return m_wantVertical; }
    bool WantsHorizontalBar() const { return m_wantHorizontal; }

    // Controller face: forwarded to the host (neutral answers without one).
    IQNDocument* GetDocument() override;
    IQNViewService* GetViewService() override;
    ITMGraphics* GetGraphics() override;
    bool IsVisible() override;
    using IQNView::Show;
    void Show(bool show) override;
    void SetFocus() override;
    CQNRect GetClientRect() override;
    CQNRect GetContentRect() override;
    void SetContentRect(const CQNRect& rect) override;
    void SetScrollBars(bool vertical, bool horizontal) override;
    void ScrollTo(double x, double y) override;
    CQNPoint GetScrollPosition() override;
    void SetCursorPos(double x, double y) override;
    std::int32_t GetCursorType() override;
    void SetCursorType(std::int32_t type) override;
    void InvalidateRect(const CQNRect& rect) override;
    void Invalidate() override;
    void RedrawRect(const CQNRect& rect) override;
    void UpdateWindow() override;
    bool HasGraphics() override;
    // View coordinates.
    bool PtInUpdateRegion(const CQNPoint& point) override;
    bool RectInUpdateRegion(const CQNRect& rect) override;
    void StartDragDrop(const std::uint32_t* formats, std::int32_t count) override;
    void HideDragImage() override;
    void ShowDragImage() override;

protected:
    // The Windows view makes itself its own host.
    void SetHostController(IQNViewController* host);

private:
    // Hands the host to this view's children, grandchildren and so on (without recursion).
    void PropagateHost();

    IQNViewController* m_host = nullptr;
    IQNPrintingDelegate* m_printing;
    IQNDragNDropDelegate* m_dragNDrop;
    std::unique_ptr<CQNZoom> m_zoom;
    bool m_wantVertical = true;
    bool m_wantHorizontal = true;
    std::set<CQNView*> m_children;  // attached CQNView listeners
    std::set<CQNView*> m_parents;   // views this one is attached to
};
