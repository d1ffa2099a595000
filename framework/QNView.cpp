/*
 * Sits between a host controller and a tree of listening views. Notifications come in through
 * OnNotify, which picks a handler by exact class; the handler calls the view's own methods or its
 * delegates, and the notification then goes on to the listeners. Calls in the other direction,
 * such as for focus, scrolling or redrawing, are forwarded to m_host and do nothing or give a
 * default when there is none. AddListener and RemoveListener keep the parent and child sets in
 * step and hand the host down to the views below.
 */
#include "framework/QNView.h"

#include "graphics/TMGraphics.h"

#include <vector>

// The view starts as its own printing and drag-and-drop delegate, so m_printing and m_dragNDrop
// can be used without a null check.
CQNView::CQNView()
    : m_printing(this), m_dragNDrop(this), m_zoom(std::make_unique<CQNZoom>())
{
}

CQNView::CQNView(IQNViewController* host) : CQNView() { m_host = host; }

CQNView::~CQNView()
{
    // Children lose their host (it may be this view's own face); parents forget us.
    for (CQNView* child : m_children) {
        // Erases from the child's set, not from m_children, so the loop's iterator stays valid.
        child->m_parents.erase(this);
        child->m_host = nullptr;
        child->PropagateHost();
    }
    for (CQNView* parent : m_parents)
        parent->m_children.erase(this);
}

void CQNView::SetHostController(IQNViewController* host)
{
    m_host = host;
    PropagateHost();
}

void CQNView::PropagateHost()
{
    // Walks the descendants with an explicit stack. A view may be reached through several parents,
    // or even lead back here, so seen lets each one be handled once; it starts with this so that a
    // loop of listeners ends.
    std::vector<CQNView*> pending(m_children.begin(), m_children.end());
    std::set<CQNView*> seen{this};
    while (!pending.empty()) {
        CQNView* view = pending.back();
        pending.pop_back();
        if (!seen.insert(view).second)
            continue;
        // A Windows view hosts itself and keeps doing so.
        if (view->m_host != static_cast<IQNViewController*>(view))
            view->m_host = m_host;
        pending.insert(pending.end(), view->m_children.begin(), view->m_children.end());
    }
}

void CQNView::AddListener(CQNListener* listener)
{
    // Asked before the base class adds the listener, because afterwards a new one could not be
    // told from an old one. A repeated add must not run OnAttach again.
    const bool wasAttached = listener && HasListener(listener);
    CQNResponder::AddListener(listener);
    if (!listener || wasAttached)
        return;
    auto* child = dynamic_cast<CQNView*>(listener);
    if (!child || child == this)
        return;
    m_children.insert(child);
    child->m_parents.insert(this);
    // The host comes before OnAttach, which sends the scroll bar settings to it.
    child->SetHostController(m_host);
    child->OnAttach();
}

void CQNView::RemoveListener(CQNListener* listener)
{
    if (listener && HasListener(listener)) {
        auto* child = dynamic_cast<CQNView*>(listener);
        if (child && m_children.erase(child)) {
            child->m_parents.erase(this);
            // OnDetach runs while the child still has its host; only afterwards is the host
            // cleared.
            child->OnDetach();
            child->SetHostController(nullptr);
        }
    }
    CQNResponder::RemoveListener(listener);
}

void CQNView::OnAttach()
{
    // SetScrollBars stores its flags even without a host, so a choice made before attaching, or in
    // OnAttached, takes effect here.
    OnAttached();
    if (m_host)
        m_host->SetScrollBars(m_wantVertical, m_wantHorizontal);
}

void CQNView::OnDetach() { OnDetached(); }

void CQNView::ClientToView(CQNPoint& point)
{
    // Scroll is counted in zoomed pixels, so it is added before dividing by the zoom. With
    // scroll.x 30 and zoom 2, client x 10 becomes (10 + 30) / 2 = 20.
    const CQNPoint scroll = GetScrollPosition();
    point.x = (point.x + scroll.x) / m_zoom->x;
    point.y = (point.y + scroll.y) / m_zoom->y;
}

void CQNView::ViewToClient(CQNPoint& point)
{
    // Undoes ClientToView: zoom first, then scroll, so with the same scroll and zoom x 20 gives 20
    // * 2 - 30 = 10 again.
    const CQNPoint scroll = GetScrollPosition();
    point.x = point.x * m_zoom->x - scroll.x;
    point.y = point.y * m_zoom->y - scroll.y;
}

void CQNView::ClientToViewRect(CQNRect& rect)
{
    const CQNPoint scroll = GetScrollPosition();
    rect.left = (rect.left + scroll.x) / m_zoom->x;
    rect.right = (rect.right + scroll.x) / m_zoom->x;
    rect.top = (rect.top + scroll.y) / m_zoom->y;
    rect.bottom = (rect.bottom + scroll.y) / m_zoom->y;
}

void CQNView::ViewToClientRect(CQNRect& rect)
{
    const CQNPoint scroll = GetScrollPosition();
    rect.left = rect.left * m_zoom->x - scroll.x;
    rect.right = rect.right * m_zoom->x - scroll.x;
    rect.top = rect.top * m_zoom->y - scroll.y;
    rect.bottom = rect.bottom * m_zoom->y - scroll.y;
}

void CQNView::ScalePoint(CQNPoint& point, bool inverse) const
{
    // Leaves out the scroll offset, which suits sizes and distances rather than positions. With
    // zoom 2, a 10 becomes 20, or 5 when inverse is set.
    if (inverse) {
        point.x /= m_zoom->x;
        point.y /= m_zoom->y;
    } else {
        point.x *= m_zoom->x;
        point.y *= m_zoom->y;
    }
}

void CQNView::ScaleRect(CQNRect& rect, bool inverse) const
{
    if (inverse) {
        rect.left /= m_zoom->x;
        rect.right /= m_zoom->x;
        rect.top /= m_zoom->y;
        rect.bottom /= m_zoom->y;
    } else {
        rect.left *= m_zoom->x;
        rect.right *= m_zoom->x;
        rect.top *= m_zoom->y;
        rect.bottom *= m_zoom->y;
    }
}

// Takes view units, unlike InvalidateRect, which hands its rectangle to the host as it is.
void CQNView::InvalidateViewRect(const CQNRect& rect)
{
    CQNRect r = rect; // normalised by the copy
    ViewToClientRect(r);
    if (m_host)
        m_host->InvalidateRect(r);
}

// Null puts the view itself back in charge, so m_printing is never null; OnNotifyPrint calls
// through it unchecked.
void CQNView::SetPrintingDelegate(IQNPrintingDelegate* delegate) { m_printing = delegate ? delegate : this; }

void CQNView::SetDragNDropDelegate(IQNDragNDropDelegate* delegate)
{
    m_dragNDrop = delegate ? delegate : this;
}

bool CQNView::OnNotify(CQNBroadcaster*, CQNNotification* notification)
{
    if (!notification)
        return false;
    // The exact class decides, not a base: a class derived from a window notification
    // is somebody else's message.
    const ClassID* cls = notification->GetClassID();
    // The class identifiers are compared as pointers, and a match means the object has exactly
    // that class, which makes each static_cast valid. A class not listed here returns false and is
    // not broadcast.
    if (cls == CQNNotificationDraw::StaticClassID())
        OnNotifyDraw(static_cast<CQNNotificationDraw&>(*notification));
    else if (cls == CQNNotificationPrint::StaticClassID())
        OnNotifyPrint(static_cast<CQNNotificationPrint&>(*notification));
    else if (cls == CQNNotificationKey::StaticClassID())
        OnNotifyKey(static_cast<CQNNotificationKey&>(*notification));
    else if (cls == CQNNotificationKeyMove::StaticClassID())
        OnNotifyKeyMove(static_cast<CQNNotificationKeyMove&>(*notification));
    else if (cls == CQNNotificationMouse::StaticClassID())
        OnNotifyMouse(static_cast<CQNNotificationMouse&>(*notification));
    else if (cls == CQNNotificationScroll::StaticClassID())
        OnNotifyScroll(static_cast<CQNNotificationScroll&>(*notification));
    else if (cls == CQNNotificationDragNDrop::StaticClassID())
        OnNotifyDragNDrop(static_cast<CQNNotificationDragNDrop&>(*notification));
    else if (cls == CQNNotificationViewDelegate::StaticClassID())
        OnNotifyViewDelegate(static_cast<CQNNotificationViewDelegate&>(*notification));
    else
        return false;
    // Sent on after the view's own handling, so the listeners see whatever answers the handler
    // wrote into the notification.
    BroadcastNotification(notification);
    return true;
}

void CQNView::OnNotifyDraw(CQNNotificationDraw& n)
{
    if (n.GetKind() != 0)
        return;
    ITMGraphics* graphics = GetGraphics();
    CQNRect rect(n.left, n.top, n.right, n.bottom);
    ClientToViewRect(rect);
    rect.Normalize();
    if (!graphics)
        return; // nothing to draw on outside a paint or print
    // The zoom applies to this view only: siblings painting after it get the host's
    // transform back, not this view's scale on top of theirs.
    graphics->PushTransform();
    graphics->Scale(m_zoom->x, m_zoom->y);
    Draw(graphics, rect);
    graphics->PopTransform();
}

void CQNView::OnNotifyPrint(CQNNotificationPrint& n)
{
    // Kinds outside 0 to 5 do nothing here, yet OnNotify still broadcasts them and returns true.
    switch (n.GetKind()) {
    case 0: m_printing->OnBeginPrinting(); break;
    case 1: m_printing->OnEndPrinting(); break;
    case 2: m_printing->OnPreparePrintPage(n.page, n.graphics); break;
    case 3: m_printing->OnPrintPageStep(n.page, n.graphics); break;
    case 4: m_printing->PrintPage(n.page, n.graphics); break;
    case 5: m_printing->GetPageCount(n.page); break;
    default: break;
    }
}

void CQNView::OnNotifyKey(CQNNotificationKey& n)
{
    switch (n.GetKind()) {
    case 0: OnKeyDown(n.key, n.modifiers); break;
    case 1: OnKeyRelease(n.key, n.modifiers); break;
    case 2: OnChar(n.key, n.modifiers); break;
    default: break;
    }
}

void CQNView::OnNotifyKeyMove(CQNNotificationKeyMove& n)
{
    switch (n.GetKind()) {
    case 0: OnArrowLeft(n.modifiers); break;
    case 1: OnArrowRight(n.modifiers); break;
    case 2: OnArrowUp(n.modifiers); break;
    case 3: OnArrowDown(n.modifiers); break;
    default: break;
    }
}

void CQNView::OnNotifyMouse(CQNNotificationMouse& n)
{
    // The notification goes on to the listeners in client pixels, unchanged.
    CQNPoint p(n.x, n.y);
    // The conversion works on a local copy. The handlers get view units, so with zoom 2 and no
    // scroll a click at pixel 50 arrives as 25.
    ClientToView(p);
    const std::int32_t m = n.modifiers;
    switch (n.GetKind()) {
    case 0: OnMouseEnter(p.x, p.y, m); break;
    case 1: OnMouseLeave(p.x, p.y, m); break;
    case 2: OnMouseMove(p.x, p.y, m); break;
    case 3: OnLButtonDblClk(p.x, p.y, m); break;
    case 4: OnLButtonDown(p.x, p.y, m); break;
    case 5: OnMouseKind5(p.x, p.y, m); break;
    case 6: OnLButtonUp(p.x, p.y, m); break;
    case 7: OnRButtonDown(p.x, p.y, m); break;
    case 8: OnMouseKind8(p.x, p.y, m); break;
    case 9: OnRButtonUp(p.x, p.y, m); break;
    case 10: OnMButtonDown(p.x, p.y, m); break;
    case 11: OnMouseKind11(p.x, p.y, m); break;
    case 12: OnMButtonUp(p.x, p.y, m); break;
    default: break;
    }
}

void CQNView::OnNotifyScroll(CQNNotificationScroll& n)
{
    switch (n.GetKind()) {
    // Merged with |= so that bits already set stay; the two proposals below assign their result
    // instead, replacing any earlier one.
    case 0: n.bars |= GetScrollBars(); break;
    case 1: n.result = OnHScrollProposed(n.step, n.position); break;
    case 2: n.result = OnVScrollProposed(n.step, n.position); break;
    case 3: OnHScrolled(n.step, n.position); break;
    case 4: OnVScrolled(n.step, n.position); break;
    default: break;
    }
}

void CQNView::OnNotifyDragNDrop(CQNNotificationDragNDrop& n)
{
    const std::int32_t kind = n.GetKind();
    if (kind < 0 || kind > 10)
        return;
    // These are the kinds whose delegate call takes a point. The others skip the conversion, as
    // their x and y are not used here.
    if (kind == 1 || kind == 2 || (kind >= 4 && kind <= 7)) {
        CQNPoint p(n.x, n.y);
        ClientToView(p);
        n.x = p.x;
        n.y = p.y;
    }
    const CQNPoint point(n.x, n.y);
    IQNDragNDropDelegate& d = *m_dragNDrop;
    switch (kind) {
    case 0: n.format = d.ChooseDropFormat(n.formats, n.formatCount, this); break;
    case 1: n.answer = d.AcceptDrag(n.formats, n.formatCount, point, this); break;
    case 2: n.answer = d.DragOver(point, this); break;
    case 3: d.DragLeave(this); break;
    case 4: n.answer = d.AcceptDragAgain(n.formats, n.formatCount, point, this); break;
    case 5: d.DropText(n.text, point, this); break;
    case 6: d.DropImage(n.image, point, this); break;
    case 7: d.DropData(n.data, n.size, n.format, point, this); break;
    case 8: n.answer = d.GetDragText(n.text, this); break;
    case 9:
        // The image is passed on by pointer, not copied. Without one, answer is false and
        // imageAnswer keeps its old value, so a receiver has to look at answer first. Kind 10 does
        // the same with dataAnswer.
        if (const TMBMContext* image = d.GetDragImage(this)) {
            n.imageAnswer = const_cast<TMBMContext*>(image);
            n.answer = true;
        } else {
            n.answer = false;
        }
        break;
    case 10:
        if (const void* data = d.GetDragData(n.size, this)) {
            n.dataAnswer = data;
            n.answer = true;
        } else {
            n.answer = false;
        }
        break;
    default: break;
    }
}

void CQNView::OnNotifyViewDelegate(CQNNotificationViewDelegate& n)
{
    // Kinds 0 to 5 share one hook that receives the number; 6 and 7 run the same OnAttach and
    // OnDetach as AddListener and RemoveListener, without touching the parent and child sets.
    // Other unknown kinds are ignored.
    const std::int32_t kind = n.GetKind();
    if (kind >= 0 && kind <= 5)
        OnViewHook(kind);
    else if (kind == 6)
        OnAttach();
    else if (kind == 7)
        OnDetach();
    else if (kind == 8)
        OnViewFlag(n.flag);
    else if (kind == 9)
        OnSize(n.width, n.height);
}

// Controller face: forwarding to the host.

IQNDocument* CQNView::GetDocument() { return m_host ? m_host->GetDocument() : nullptr; }
// The forwarding methods here call the same method on m_host. A view that is its own host must
// override them, or the call would come straight back to itself without end.
IQNViewService* CQNView::GetViewService() { return m_host ? m_host->GetViewService() : nullptr; }
ITMGraphics* CQNView::GetGraphics() { return m_host ? m_host->GetGraphics() : nullptr; }
bool CQNView::IsVisible() { return m_host ? m_host->IsVisible() : false; }
void CQNView::Show(bool show)
{
    if (m_host)
        m_host->Show(show);
}
void CQNView::SetFocus()
{
    if (m_host)
        m_host->SetFocus();
}
CQNRect CQNView::GetClientRect() { return m_host ? CQNRect(m_host->GetClientRect()) : CQNRect(); }
CQNRect CQNView::GetContentRect() { return m_host ? CQNRect(m_host->GetContentRect()) : CQNRect(); }
void CQNView::SetContentRect(const CQNRect& rect)
{
    if (m_host)
        m_host->SetContentRect(rect);
}
void CQNView::SetScrollBars(bool vertical, bool horizontal)
{
    m_wantVertical = vertical;
    m_wantHorizontal = horizontal;
    if (m_host)
        m_host->SetScrollBars(vertical, horizontal);
}
void CQNView::ScrollTo(double x, double y)
{
    if (m_host)
        m_host->ScrollTo(x, y);
}
CQNPoint CQNView::GetScrollPosition() { return m_host ? m_host->GetScrollPosition() : CQNPoint(); }
void CQNView::SetCursorPos(double x, double y)
{
    if (m_host)
        m_host->SetCursorPos(x, y);
}
std::int32_t CQNView::GetCursorType() { return m_host ? m_host->GetCursorType() : 1; }
void CQNView::SetCursorType(std::int32_t type)
{
    if (m_host)
        m_host->SetCursorType(type);
}
void CQNView::InvalidateRect(const CQNRect& rect)
{
    if (m_host)
        m_host->InvalidateRect(rect);
}
void CQNView::Invalidate()
{
    if (m_host)
        m_host->Invalidate();
}
void CQNView::RedrawRect(const CQNRect& rect)
{
    if (m_host)
        m_host->RedrawRect(rect);
}
void CQNView::UpdateWindow()
{
    if (m_host)
        m_host->UpdateWindow();
}
bool CQNView::HasGraphics() { return m_host ? m_host->HasGraphics() : false; }
bool CQNView::PtInUpdateRegion(const CQNPoint& point)
{
    // With no host to ask, the answer is true, so a caller that skips what lies outside the update
    // region skips nothing.
    if (!m_host)
        return true;
    CQNPoint p = point;
    ViewToClient(p);
    return m_host->PtInUpdateRegion(p);
}
bool CQNView::RectInUpdateRegion(const CQNRect& rect)
{
    if (!m_host)
        return true;
    // The host is asked in client pixels, so a copy of the view rectangle is converted and its
    // edges put in order first.
    CQNRect r = rect;
    ViewToClientRect(r);
    r.Normalize();
    return m_host->RectInUpdateRegion(r);
}
void CQNView::StartDragDrop(const std::uint32_t* formats, std::int32_t count)
{
    if (m_host)
        m_host->StartDragDrop(formats, count);
}
void CQNView::HideDragImage()
{
    if (m_host)
        m_host->HideDragImage();
}
void CQNView::ShowDragImage()
{
    if (m_host)
        m_host->ShowDragImage();
}
