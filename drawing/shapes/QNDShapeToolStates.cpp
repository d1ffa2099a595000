/*
 * Turns a press, its moves and its release into a new shape drawing or into moved points of an
 * existing one. CQNDStateBeginDraw chooses the next state at the first move and hands that move
 * on; the box and curve states then collect input, draw a preview and build the drawing at the
 * release. Point dragging instead passes its data through the shared QNDActivePoints, filled by
 * the begin state and cleared by the drag state. The release handlers go back to the idle state
 * and hand the mouse position on to it.
 */
#include "drawing/shapes/QNDShapeToolStates.h"

#include "graphics/TMGraphics.h"
#include "graphics/TMPen.h"
#include "drawing/interaction/QNDStateManager.h"
#include "drawing/kernel/QNDDrawManager.h"
#include "drawing/kernel/QNDSelectionManager.h"
#include "drawing/shapes/QNDShapeDrawing.h"

#include <cmath>

namespace {

// Tested as a bit mask, so other modifiers held at the same time make no difference.
constexpr std::int32_t kShift = 1;

double Distance(const CQNPoint& a, const CQNPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The rectangle only ever grows during a drag. When the right edge goes from 200 back to 150 it
// stays at 200, so the repaint also covers places where the earlier, larger preview was drawn.
void GrowToolRect(CQNRect& toolRect, CQNRect area)
{
    toolRect.left = std::min(toolRect.left, area.left);
    toolRect.top = std::min(toolRect.top, area.top);
    toolRect.right = std::max(toolRect.right, area.right);
    toolRect.bottom = std::max(toolRect.bottom, area.bottom);
}

// The new drawing becomes the only selected one, and listeners hear of it at once.
void SelectAlone(CQNDDrawManager& dm, CQNDShapeDrawing* drawing)
{
    dm.ClearSelection();
    dm.Select(drawing);
    dm.GetEventQueue().PostEvent(std::make_unique<CQNDDrawKernelEventChangeSelection>(), true);
    drawing->Invalidate();
}

CTMPen OverlayPen() { return CTMPen(TM_COLOR(), 1.0, TM_DASH_SOLID); }

// T needs a constructor taking only the manager. The factory makes a new state on each call and
// passes its ownership to the caller.
template <class T>
void Register(std::int32_t number)
{
    CQNDStateManager::RegisterStateFactory(
        number, [](CQNDStateManager& manager) -> std::unique_ptr<CQNDState> { return std::make_unique<T>(manager); });
}

} // namespace

void QNDRegisterShapeToolStates()
{
    // These numbers are the ones the SetState calls below use, so a state added there needs a line
    // here too.
    Register<CQNDStateBeginDraw>(kQNDStateBeginDraw);
    Register<CQNDStateLineTo>(kQNDStateLineTo);
    Register<CQNDStateEllipseTo>(kQNDStateEllipseTo);
    Register<CQNDStateRectTo>(kQNDStateRectTo);
    Register<CQNDStateSplineTo>(kQNDStateSplineTo);
    Register<CQNDStateActivePointDrag>(kQNDStateActivePointDrag);
}

QNDActivePoints& QNDActivePoints::Get()
{
    // Created at the first call and then shared for the life of the program, so whatever is left
    // in it is seen by the next press.
    static QNDActivePoints points;
    return points;
}

// ---- 8: press with a tool armed ------------------------------------------------------------

void CQNDStateBeginDraw::MouseMove(std::int32_t modifiers, const CQNPoint& point)
{
    CQNDDrawManager& dm = GetDrawManager();
    QNDActivePoints& active = QNDActivePoints::Get();
    // Points from an earlier press must not survive into this one, since the drawing is held by a
    // plain pointer.
    active.Clear();
    const CQNPoint press = PressPoint();
    // The test uses the press point, not the current one, because the mouse has already moved away
    // from what was pressed.
    CQNDActiveZone* hit = dm.HitTest(press);
    auto* shape = hit ? dynamic_cast<CQNDShapeDrawing*>(hit->GetOwnerDrawing()) : nullptr;
    if (shape && shape->IsSelected()) {
        active.drawing = shape;
        active.points = shape->HitPoints(press)->entries;
        // Dragging starts with several points at once, such as the end and start that meet in a
        // joint, or with a single control point. Any other single point falls through to the armed
        // tool.
        const bool control = active.points.size() == 1 && (active.points[0].kind == kQNDPointControl1 ||
                                                            active.points[0].kind == kQNDPointControl2);
        if (active.points.size() > 1 || control) {
            SetState(kQNDStateActivePointDrag);
            return;
        }
    }
    std::int32_t next = -1;
    switch (dm.GetPendingToolMode()) {
    case kQNDToolLine: next = kQNDStateLineTo; break;
    case kQNDToolRectangle: next = kQNDStateRectTo; break;
    case kQNDToolEllipse: next = kQNDStateEllipseTo; break;
    case kQNDToolCurve: next = kQNDStateSplineTo; break;
    default: return;
    }
    // The new state also gets the move that selected it, so its preview starts with this point and
    // not with the next one.
    SetState(next);
    HandOnMouseMove(modifiers, point);
}

void CQNDStateBeginDraw::LButtonUp(std::int32_t modifiers, const CQNPoint& point)
{
    CQNDDrawManager& dm = GetDrawManager();
    CQNDActiveZone* hit = dm.HitTest(PressPoint());
    auto* drawing = hit ? dynamic_cast<CQNDDrawing*>(hit->GetOwnerDrawing()) : nullptr;
    // A release on a drawing that is already selected, or on empty space, leaves the selection as
    // it is.
    if (drawing && !drawing->IsSelected()) {
        CQNDSelectionManager* selection = dm.GetSelectionManager();
        if (selection && selection->Count() > 0)
            dm.ClearSelection();
        dm.Select(drawing);
        PostAndFlush(std::make_unique<CQNDDrawKernelEventChangeSelection>());
        InvalidateView();
    }
    SetState(kQNDStateNothing);
    HandOnMouseMove(modifiers, point);
}

// ---- 9, 10, 11: line, ellipse, rectangle ---------------------------------------------------

void CQNDStateBoxTool::Enter()
{
    const CQNPoint press = PressPoint();
    // The drag starts as an empty box at the press. Setting m_lastPoint too makes a move that
    // stays on the press point count as no move.
    m_toolRect = CQNRect(press, press);
    m_end = press;
    m_lastPoint = press;
}

void CQNDStateBoxTool::MouseMove(std::int32_t, const CQNPoint& point)
{
    // A repeated point returns early, so pressing or releasing Shift changes the end only with the
    // next real move.
    if (point == m_lastPoint)
        return;
    m_lastPoint = point;
    CQNDDrawManager& dm = GetDrawManager();
    const CQNPoint press = PressPoint();
    m_end = point;
    if ((dm.GetLastModifiers() & kShift) != 0)
        m_end = m_tool == kQNDToolLine ? QNDSnapLineEnd(press, point) : QNDSquareCorner(press, point);
    // The margin leaves room for the pen, which paints beyond the geometry itself.
    GrowToolRect(m_toolRect, CQNRect(press, m_end).Inflate(4.0));
    const CQNRect area = GetToolRect();
    dm.InvalidateRect(&area);
}

void CQNDStateBoxTool::DrawOverlay(ITMGraphics& g)
{
    const CQNPoint press = PressPoint();
    const CQNRect box(press, m_end);
    g.BeginPath();
    if (m_tool == kQNDToolLine)
        g.AddLine(press, m_end);
    else if (m_tool == kQNDToolRectangle)
        g.AddRectangle(box.left, box.top, box.Width(), box.Height());
    else
        g.AddEllipse(box.left, box.top, box.Width(), box.Height());
    g.StrokePath(OverlayPen());
}

void CQNDStateBoxTool::LButtonUp(std::int32_t modifiers, const CQNPoint& point)
{
    CQNDDrawManager& dm = GetDrawManager();
    const CQNRect area = GetToolRect();
    // This tests the raw point, but the drawing is built with m_end, which Shift can make shorter:
    // an offset of (10, 4) is 10.77 long and snaps to (10, 0). The builder therefore checks the
    // length again and may return null.
    if (Distance(point, PressPoint()) >= kQNDToolMinDrag) {
        CQNUpdateBracket<CQNDObject> update(dm);
        // Brings m_end up to the release point before building. If the last move was already
        // there, this does nothing.
        MouseMove(modifiers, point);
        if (CQNDShapeDrawing* d = QNDBuildToolShape(dm, m_tool, PressPoint(), m_end, QNDDefaultToolStyle()))
            SelectAlone(dm, d);
    }
    dm.InvalidateRect(&area);
    SetState(kQNDStateNothing);
    HandOnMouseMove(modifiers, point);
}

// ---- 12: curve -----------------------------------------------------------------------------

void CQNDStateSplineTo::Enter()
{
    const CQNPoint press = PressPoint();
    m_stroke.Start(press);
    m_toolRect = CQNRect(press, press);
    m_lastPoint = press;
}

void CQNDStateSplineTo::ClearStroke() { m_stroke = CQNDStrokeFitter(); }

void CQNDStateSplineTo::MouseMove(std::int32_t, const CQNPoint& point)
{
    if (point == m_lastPoint)
        return;
    m_lastPoint = point;
    m_stroke.Add(point);
    GrowToolRect(m_toolRect, CQNRect(point, point));
    CQNRect area = GetToolRect();
    // The margin is wider than a pen needs because the fitted curve can bulge beyond the points it
    // passes through.
    area.Inflate(8.0);
    GetDrawManager().InvalidateRect(&area);
}

void CQNDStateSplineTo::DrawOverlay(ITMGraphics& g)
{
    g.BeginPath();
    // Fitted segments reach up to the last joint. The raw points after it are not fitted yet, so
    // they follow as straight lines and the preview reaches the mouse.
    for (const auto& s : m_stroke.GetSegments())
        g.AddBezier(s.start.x, s.start.y, s.control1.x, s.control1.y, s.control2.x, s.control2.y, s.end.x, s.end.y);
    const auto& raw = m_stroke.GetRawStroke();
    for (std::size_t i = 1; i < raw.size(); ++i)
        g.AddLine(raw[i - 1], raw[i]);
    g.StrokePath(OverlayPen());
}

void CQNDStateSplineTo::LButtonUp(std::int32_t modifiers, const CQNPoint& point)
{
    CQNDDrawManager& dm = GetDrawManager();
    // The last move has usually added this point already; adding it again would put a duplicate
    // into the stroke. Finish must follow, or the tail after the last joint would be missing from
    // the curve.
    if (!(point == m_lastPoint))
        m_stroke.Add(point);
    m_stroke.Finish();
    {
        CQNUpdateBracket<CQNDObject> update(dm);
        if (CQNDShapeDrawing* d = QNDBuildCurve(dm, m_stroke, QNDDefaultToolStyle()))
            SelectAlone(dm, d);
    }
    CQNRect area = GetToolRect();
    area.Inflate(8.0);
    dm.InvalidateRect(&area);
    // The stroke may go only after the drawing has been built from it.
    ClearStroke();
    SetState(kQNDStateNothing);
    HandOnMouseMove(modifiers, point);
}

// ---- 13: dragging points -------------------------------------------------------------------

void CQNDStateActivePointDrag::LButtonUp(std::int32_t modifiers, const CQNPoint& point)
{
    QNDActivePoints& active = QNDActivePoints::Get();
    // The drawing can be deleted between press and release, so it is checked again here. The
    // points move just once, straight to the release point.
    if (active.drawing && !active.drawing->IsDeleted())
        QNDMoveActivePoints(*active.drawing, active.points, point);
    active.Clear();
    SetState(kQNDStateNothing);
    HandOnMouseMove(modifiers, point);
}
