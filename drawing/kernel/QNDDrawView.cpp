/*
 * Passes the view's drawing, printing, attach and input calls on to the draw manager it refers to,
 * and adds no state of its own. Null graphics are dropped here, because the manager takes them by
 * reference. Mouse events share one OnViewMouse call and key events one OnViewKey call, told apart
 * by the number in the first argument, so these numbers must agree with the ones the manager
 * expects.
 */
#include "drawing/kernel/QNDDrawView.h"

#include "drawing/kernel/QNDDrawManager.h"

QN_DEFINE_CLASS_RECORD(CQNDDrawView, &QN_CLASS_RECORD(CQNView));

void CQNDDrawView::Draw(ITMGraphics* graphics, const CQNRect& rect)
{
    if (graphics)
        m_manager.OnDraw(*graphics, rect);
}

void CQNDDrawView::OnAttach()
{
    // The base step comes first: the manager reads zoom and scroll through this view, so the
    // document size is worked out on an attached one.
    CQNView::OnAttach();
    m_manager.UpdateDocumentSize();
}

void CQNDDrawView::GetPageCount(std::int32_t& count) { m_manager.GetPageCount(count); }
void CQNDDrawView::OnBeginPrinting() { m_manager.OnBeginPrinting(); }
void CQNDDrawView::OnEndPrinting() { m_manager.OnEndPrinting(); }

void CQNDDrawView::PrintPage(std::int32_t page, ITMGraphics* graphics)
{
    if (graphics)
        m_manager.PrintPage(page, *graphics);
}

// The point goes on just as received, and the manager's answer is returned unchanged to the
// framework.
std::int32_t CQNDDrawView::OnMouseEnter(double x, double y, std::int32_t m) { return m_manager.OnViewMouse(0, {x, y}, m); }
std::int32_t CQNDDrawView::OnMouseLeave(double x, double y, std::int32_t m) { return m_manager.OnViewMouse(1, {x, y}, m); }
std::int32_t CQNDDrawView::OnMouseMove(double x, double y, std::int32_t m) { return m_manager.OnViewMouse(2, {x, y}, m); }
std::int32_t CQNDDrawView::OnLButtonDblClk(double x, double y, std::int32_t m)
{
    return m_manager.OnViewMouse(3, {x, y}, m);
}
std::int32_t CQNDDrawView::OnLButtonDown(double x, double y, std::int32_t m) { return m_manager.OnViewMouse(4, {x, y}, m); }
std::int32_t CQNDDrawView::OnLButtonUp(double x, double y, std::int32_t m) { return m_manager.OnViewMouse(6, {x, y}, m); }
std::int32_t CQNDDrawView::OnRButtonDown(double x, double y, std::int32_t m) { return m_manager.OnViewMouse(7, {x, y}, m); }
std::int32_t CQNDDrawView::OnRButtonUp(double x, double y, std::int32_t m) { return m_manager.OnViewMouse(9, {x, y}, m); }
std::int32_t CQNDDrawView::OnKeyDown(std::int32_t key, std::int32_t m) { return m_manager.OnViewKey(0, key, m); }
std::int32_t CQNDDrawView::OnKeyRelease(std::int32_t key, std::int32_t m) { return m_manager.OnViewKey(1, key, m); }
std::int32_t CQNDDrawView::OnChar(std::int32_t character, std::int32_t m) { return m_manager.OnViewKey(2, character, m); }
