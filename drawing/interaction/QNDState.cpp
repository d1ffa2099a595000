/*
 * Lets the interaction states work through their manager: the hot zone, state changes and events
 * all pass through it or on to its draw manager. The helpers look these up at each call and cache
 * nothing, so a state sees a change at once.
 */
#include "drawing/interaction/QNDState.h"

#include "drawing/interaction/QNDStateManager.h"
#include "drawing/kernel/QNDDrawManager.h"
#include "drawing/kernel/QNDDrawView.h"
#include "drawing/kernel/QNDDrawing.h"

CQNPoint& CQNDState::PressPoint()
{
    // One object serves every state, so a press point stored in one state can still be read after
    // SetState.
    static CQNPoint press;
    return press;
}

CQNDDrawManager& CQNDState::GetDrawManager() const { return m_manager.GetDrawManager(); }
CQNDActiveZone* CQNDState::GetHotZone() const { return m_manager.GetHotZone(); }

CQNDDrawing* CQNDState::GetHotDrawing() const
{
    CQNDActiveZone* zone = m_manager.GetHotZone();
    return zone ? dynamic_cast<CQNDDrawing*>(zone->GetOwnerDrawing()) : nullptr;
}

void CQNDState::SetHotZone(CQNDActiveZone* zone) { m_manager.SetHotZone(zone); }
void CQNDState::SetState(std::int32_t number) { m_manager.SetState(number); }

void CQNDState::HandOnMouseMove(std::int32_t modifiers, const CQNPoint& point)
{
    // Looks the current state up again, so after SetState the move reaches the new state; without
    // a change it would re-enter the caller's own MouseMove.
    m_manager.GetState()->MouseMove(modifiers, point);
}

void CQNDState::Post(std::unique_ptr<CQNDDrawKernelEvent> event)
{
    CQNDDrawKernelEventQueue& queue = GetDrawManager().GetEventQueue();
    const bool flushNow = !queue.IsFlushing();
    queue.PostEvent(std::move(event), flushNow);
}

void CQNDState::PostAndFlush(std::unique_ptr<CQNDDrawKernelEvent> event)
{
    GetDrawManager().GetEventQueue().PostEvent(std::move(event), true);
}

bool CQNDState::IsSelected(const CQNDDrawing* drawing) const { return drawing && drawing->IsSelected(); }

void CQNDState::InvalidateView() { GetDrawManager().InvalidateRect(nullptr); }

CQNPoint CQNDStateDrawingTool::ToUnitPoint(const CQNPoint& point, const CQNRect& rect) const
{
    const double w = rect.right - rect.left;
    const double h = rect.bottom - rect.top;
    // For left 10 and right 30, x 25 gives 0.75. Points outside the rectangle are not clamped, and
    // a zero width or height gives 0 instead of a division by zero.
    return CQNPoint(w != 0.0 ? (point.x - rect.left) / w : 0.0, h != 0.0 ? (point.y - rect.top) / h : 0.0);
}

CQNRect CQNDStateDrawingTool::GetToolRect() const
{
    CQNRect rect = m_toolRect;
    rect.Normalize();
    return rect;
}
